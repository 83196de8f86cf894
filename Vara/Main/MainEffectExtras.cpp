#include "Vara/Main/MainEffectExtras.h"

#include "Vara/AgentView/AvAgent.h"
#include "Vara/AgentView/AvContext.h"
#include "Vara/AgentView/AvGadget.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Effect/Cli/EfxExtras.h"
#include "Vara/World/AgentSelection/AsContext.h"

namespace {

using namespace EffectClient;

bool ViewPosition(const AgentView::IAvAgent* view, Coord3f* out) {
    if (!view)
        return false;
    Matrix43 transform;
    view->GetTransform(&transform, 1.0f);
    *out = {transform.m[0][3], transform.m[1][3], transform.m[2][3]};
    return true;
}

class CPlayPlayer final : public IEffectPlayerWorld {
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
        return focus && focus->GetAgentId() == controlled && ViewPosition(focus, out);
    }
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

CPlayPlayer s_player;
CEffectExtras* s_extras = nullptr;

}  // namespace

void MainEffectExtrasStart(CContext* context) {
    if (!context || s_extras)
        return;
    s_extras = EffectExtrasInstall(context);
    s_extras->SetPlayer(&s_player);
}

void MainEffectExtrasStop(CContext* context) {
    if (!context || !s_extras)
        return;
    EffectExtrasRemove(context);
    s_extras = nullptr;
}

unsigned MainEffectExtrasAtlasRenders() { return s_extras ? s_extras->Atlas().GetRenderCount() : 0; }
