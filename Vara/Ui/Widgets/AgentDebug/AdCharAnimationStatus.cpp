// The animation panel of the agent debug floater.

#include "Vara/Ui/Widgets/AgentDebug/AdCharAnimationStatus.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelAnimControl.h"
#include "Services/Token/Token.h"
#include "Vara/AgentView/AvAnimSeam.h"
#include "Vara/AgentView/AvCharModel.h"
#include "Vara/AgentView/AvCharacter.h"
#include "Vara/AgentView/AvModelPort.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/World/Combat/CombatGeometry.h"

namespace Ui::AgentDebug {

namespace AdAnimFile {

// Turns the animation state of one agent's character into the text of a debug panel. A set message
// stores the agent, and from then on each update, like each click on the toggle, runs Refresh.
// Refresh has ReadFacts copy what the view, its animator and its model report into a fresh facts
// struct, AdAnimationText formats that struct, and ShowText hands the result to the text child.
// Formatting touches no live object, so it depends on the facts alone. The agent id and one shared
// text buffer are what outlives a refresh.
constexpr unsigned ANIM_MAX_LAYERS = 32;

// Widens byte by byte. The detour through unsigned char keeps a byte above 127 from being
// sign-extended: 0xE9 becomes 0x00E9, not 0xFFE9.
void Narrow(TArray<char16_t>* out, const char* text) {
    out->Clear();
    for (; text && *text; ++text)
        out->Add(static_cast<char16_t>(static_cast<unsigned char>(*text)));
    // The terminator counts as an element, so even null or empty text leaves Count() at 1. Tests
    // for "has text" therefore compare with 1, not 0.
    out->Add(0);
}

void Copy(TArray<char16_t>* out, const char16_t* text) {
    out->Clear();
    for (; text && *text; ++text)
        out->Add(*text);
    out->Add(0);
}

// An array that was never filled has no terminator to print, so it is replaced by an empty
// literal.
const char16_t* Str(const TArray<char16_t>& text) { return text.Count() ? text.Data() : u""; }

void TokenName(TArray<char16_t>* out, uint64_t token) {
    char name[32] = {};
    Token64::ToString(name, sizeof name, Token64(token));
    Narrow(out, name);
}

// What the character's view and its engine model offer.
void ReadFacts(uint32_t agent, AdAnimationViewFacts* f) {
    const CharClient::CContext* characters = CharClientContext();
    const CharClient::CCharacter* character = characters && agent ? characters->CharacterGet(agent) : nullptr;
    // The character leads to its view through the agent's outer object. A character without an
    // agent counts as having no view.
    const AgentView::CAvCharacter* view = character ? (character->GetAgent() ? AgentView::AvCharacterFromAgent(character->GetAgent()->GetOuter()) : nullptr) : nullptr;
    f->agentId = agent;
    if (!view)
        return;
    // Read before the animation check, because the text for a view that is not animated still
    // prints the LOD name.
    Copy(&f->lodName, view->GetLodName());
    Copy(&f->file, view->GetSpeciesModelFile());
    const AgentView::IAvCharAnimator* animator = view->GetAnimator();
    const AgentView::IAvModel* shown = view->GetModelComponent().GetShownModel();
    IModel* model = shown ? shown->GetEngineModel() : nullptr;
    // Both are needed: the animator supplies the state name and tokens, the model the layers.
    f->animated = animator != nullptr && model != nullptr;
    if (!f->animated)
        return;
    f->model = model;
    Copy(&f->state, animator->GetStateName());
    // One slot is enough, as the collapsed panel names a single animation. A zero token leaves the
    // name unfilled, which shows as "(Not animating)".
    uint64_t tokens[1] = {};
    if (animator->GetAnimationTokens(tokens, 1) && tokens[0])
        TokenName(&f->current, tokens[0]);
    float velocity[3] = {};
    view->GetVelocity(velocity);
    // Horizontal speed leaves out z, which gets its own slot: a velocity of (3, 4, 2) gives 5 and
    // 2. Slots 0 and 1 are not filled here and stay 0.
    f->speeds[2] = std::sqrt(velocity[0] * velocity[0] + velocity[1] * velocity[1]);
    f->speeds[3] = velocity[2];
    SectionPoint at;
    view->GetPosition(&at);
    f->position[0] = at.x, f->position[1] = at.y, f->position[2] = at.z;
    view->GetFacing(f->facing);
    uint32_t ids[ANIM_MAX_LAYERS];
    // The clamp keeps the loop inside ids even if the model reports more layers than there is room
    // for.
    const uint32_t count = std::min<uint32_t>(model->GetLayerIds(ANIM_MAX_LAYERS, ids), ANIM_MAX_LAYERS);
    TArray<IModelAnimControl*> controls;
    for (uint32_t i = 0; i < count; ++i) {
        // The reference stays good for the whole pass because no further layer is added until the
        // next one.
        AdAnimationLayerFacts& layer = f->layers.New();
        layer.id = ids[i];
        layer.weight = model->GetLayerWeight(ids[i]);
        // One array serves all layers, so it is emptied before each to keep the previous layer's
        // controls out.
        controls.Clear();
        model->GetLayerControls(ids[i], &controls);
        for (const IModelAnimControl* control : controls) {
            AdAnimationFacts& a = layer.animations.New();
            TokenName(&a.name, control->Token());
            a.lod = control->PlaysLodAnimation();
            a.flags = control->GetRequestFlags();
            a.easing = control->GetEaseFactor();
            a.time = static_cast<float>(control->GetLocalTime(false));
            a.duration = static_cast<float>(control->GetTotalDuration());
            a.speed = control->GetRate();
            a.weight = control->GetWeight();
            a.effectiveWeight = control->GetEffectiveWeight();
        }
    }
}

}  // namespace AdAnimFile
using namespace AdAnimFile;

void AdAnimationFlags(uint32_t flags, TArray<char16_t>* out) {
    if (!flags)
        return;
    static const struct {
        uint32_t bit;
        const char16_t* name;
    } NAMES[] = {{4, u"LoopIfCompound"}, {1, u"NoDeath"}, {2, u"TrackMasks"}, {64, u"HoldAtEnd"}};
    out->AppendPrintf(u"%s", u" (");
    // Bits are struck off as they are named, so the closing bracket can follow the last one
    // directly. Flags 5 give " (LoopIfCompound, NoDeath)"; flags 12 name bit 4, still have 8 left
    // at the end of the table and give " (LoopIfCompound, ?)".
    uint32_t left = flags;
    for (const auto& n : NAMES) {
        if (!(left & n.bit))
            continue;
        left &= ~n.bit;
        if (!left) {
            out->AppendPrintf(u"%s)", n.name);
            return;
        }
        out->AppendPrintf(u"%s, ", n.name);
    }
    out->AppendPrintf(u"%s", u"?)");
}

void AdAnimationText(const AdAnimationViewFacts& f, bool expanded, TArray<char16_t>* out) {
    out->Clear();
    // Tested ahead of the expanded state, so a view without a model shows its LOD line either way.
    if (!f.animated) {
        out->AppendPrintf(u"AvLod: %s\n", Str(f.lodName));
        return;
    }
    if (!expanded) {
        out->AppendPrintf(u"%s", f.current.Count() > 1 ? f.current.Data() : u"(Not animating)");
        return;
    }
    // The client keeps no completion value, aim or IK chains of its own:
    // 0 and empty lists stand for them.
    out->AppendPrintf(u"Model: %p  File: %s\nAgentId: %u  AgentCharState: %s  Completion: %u\n", f.model, Str(f.file),
                      f.agentId, Str(f.state), 0u);
    out->AppendPrintf(u"%.2f / %.2f / %.2f / %.2f in/s (run/desired/currXY/currZ)\n", double(f.speeds[0]),
                      double(f.speeds[1]), double(f.speeds[2]), double(f.speeds[3]));
    out->AppendPrintf(u"Pos: (%.2f, %.2f, %.2f) Face: (%.2f, %.2f, %.2f)\n", double(f.position[0]),
                      double(f.position[1]), double(f.position[2]), double(f.facing[0]), double(f.facing[1]),
                      double(f.facing[2]));
    out->AppendPrintf(u"AimIK: %s\nIK Chains: %s\nAvLod: %s\n", u"", u"", Str(f.lodName));
    for (const AdAnimationLayerFacts& layer : f.layers) {
        out->AppendPrintf(u"Layer %u (W: %.2f):\n", layer.id, double(layer.weight));
        // Numbering restarts at #0 in each layer.
        uint32_t index = 0;
        for (const AdAnimationFacts& a : layer.animations) {
            out->AppendPrintf(u"  #%u %s %s ", index++, Str(a.name), a.lod ? u"(LOD)" : u"");
            AdAnimationFlags(a.flags, out);
            if (a.easing != 1)
                out->AppendPrintf(u"%s", u"Easing ");
            out->AppendPrintf(u"(T: %.2f/%.2f %.2fx) (W: %.2f, %.2f)\n", double(a.time), double(a.duration),
                              double(a.speed), double(a.weight), double(a.effectiveWeight));
        }
    }
}

void CAdCharAnimationStatus::OnMsgEx(const FrameMsgHeader* hdr, void* in, void*) {
    ASSERTMSG(hdr->msgId == AD_PANEL_MSG_SET, "No valid case for switch variable 'hdr.msgId'");
    if (hdr->msgId != AD_PANEL_MSG_SET)
        return;
    // The id travels in the pointer value itself and is never dereferenced.
    m_agent = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(in));
    if (m_agent)
        FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
    else
        FrameUnsubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
    // Runs for agent 0 as well, so the old agent's text is replaced although no further update
    // will come.
    Refresh();
}

void CAdCharAnimationStatus::OnFrameMsg(uint32_t msgId, void*, void*) {
    if (msgId == FRAME_MSG_UPDATE)
        Refresh();
}

// Switches the text at once instead of waiting for the next update.
void CAdCharAnimationStatus::OnToggle(uint32_t) { Refresh(); }

void CAdCharAnimationStatus::Refresh() {
    AdAnimationViewFacts facts;
    ReadFacts(m_agent, &facts);
    // One text buffer for every panel of the kind.
    static TArray<char16_t> s_text;
    AdAnimationText(facts, IsExpanded(), &s_text);
    // The text ends without a line feed of its own.
    while (s_text.Count() > 1 && s_text[s_text.Count() - 2] == u'\n') {
        // The last element is the terminator, so the line feed sits one before it. With "a\n" the
        // count is 3; it drops to 2 and the freed last slot becomes the new terminator.
        s_text.SetCount(s_text.Count() - 1);
        s_text[s_text.Count() - 1] = 0;
    }
    ShowText(s_text.Count() ? s_text.Data() : u"");
}

}  // namespace Ui::AgentDebug
