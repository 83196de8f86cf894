/*
 * Answers the effect extras' questions about the player: positions, character flags, and the
 * controlled and selected agents. One static object reads the view, character and selection
 * contexts anew at each call and falls back to false or 0 when one is absent. Start installs the
 * extras on an effect context and gives them this object; stop removes them.
 */
#include "Vara/Main/MainEffectExtras.h"

#include "Vara/AgentView/AvAgent.h"
#include "Vara/AgentView/AvContext.h"
#include "Vara/AgentView/AvGadget.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Effect/Cli/EfxExtras.h"
#include "Vara/World/AgentSelection/AsContext.h"

namespace {

// A null view gives false and leaves the output untouched. The position is the fourth column of
// the view's transform.
bool ViewPosition(const AgentView::IAvAgent* view, Coord3f* out) {
    if (!view)
        return false;
    Matrix43 transform;
    view->GetTransform(&transform, 1.0f);
    *out = {transform.m[0][3], transform.m[1][3], transform.m[2][3]};
    return true;
}

class CPlayPlayer final : public EffectClient::IEffectPlayerWorld {
public:
    bool GetFocusPosition(Coord3f* out) override {
        AgentView::CContext* views = AgentView::AgentViewContextGet();
        return views && ViewPosition(views->GetFocusView(), out);
    }
    bool GetControlledPosition(Coord3f* out) override {
        const uint32_t controlled = AgentView::AvControlledAgentId();
        AgentView::CContext* views = AgentView::AgentViewContextGet();
        if (!controlled || !views)
            return false;
        // The focus view follows the controlled character in play.
        const AgentView::IAvAgent* focus = views->GetFocusView();
        // The focus may be on another agent: with agent 7 controlled and 9 in focus this returns
        // false instead of 9's position.
        return focus && focus->GetAgentId() == controlled && ViewPosition(focus, out);
    }
    // An unknown agent gives 0, the same as a character with no flags set.
    uint32_t GetCharacterFlags(uint32_t agentId) override {
        CharClient::CContext* characters = CharClientContext();
        const CharClient::CCharacter* character = characters ? characters->CharacterGet(agentId) : nullptr;
        return character ? character->GetFlags() : 0;
    }
    uint32_t GetControlledAgentId() override { return AgentView::AvControlledAgentId(); }
    uint32_t GetSelectedAgentId() override {
        AgentSelection::CContext* selection = AgentSelection::AgentSelectionContext();
        return selection ? selection->GetTarget() : 0;
    }
};

CPlayPlayer s_effectPlayer;
EffectClient::CEffectExtras* s_effectExtras = nullptr;

}  // namespace

void MainEffectExtrasStart(EffectClient::CContext* context) {
    // Extras already installed are kept, so a second start changes nothing.
    if (!context || s_effectExtras)
        return;
    s_effectExtras = EffectClient::EffectExtrasInstall(context);
    s_effectExtras->SetPlayer(&s_effectPlayer);
}

void MainEffectExtrasStop(EffectClient::CContext* context) {
    if (!context || !s_effectExtras)
        return;
    // Must be the context given at start, since the pointer is forgotten afterwards.
    EffectClient::EffectExtrasRemove(context);
    s_effectExtras = nullptr;
}

unsigned MainEffectExtrasAtlasRenders() { return s_effectExtras ? s_effectExtras->Atlas().GetRenderCount() : 0; }
