// The target host: follows the selection and makes the target's frame.

#include "Vara/Ui/Widgets/AgentStatus/AsTarget.h"

#include "Vara/Ui/Services/AnchorPoint/AnchorPoint.h"
#include "Vara/Ui/Widgets/AgentStatus/AsEnv.h"

namespace Ui::AgentStatus {

namespace {

// Keeps at most one child frame, for the environment's target or, failing that, its locked agent.
// Creation registers for selection notices and calls Refresh, which picks the agent; ShowAgent
// reads its facts, derives the kind and swaps the child. m_agent holds the id last taken, and the
// anchor is switched on once a child exists and off when it goes. The update message drops the
// child when the agent's facts can no longer be read.
constexpr uint32_t AS_TARGET_FRAME_STYLE = 0x30;
void (*s_opened)(uint32_t, AsTargetKind) = nullptr;

}  // namespace

// A plain gadget needs health or a name to get a frame, while an attack target falls back to
// GADGET even without either. The boss test comes first, so a nameless boss prop still gives BOSS.
AsTargetKind AsTargetKindOf(const AsAgentFacts& facts) {
    switch (facts.type) {
    case AS_AGENT_CHAR: return AsTargetKind::CHARACTER;
    case AS_AGENT_GADGET:
        if (facts.gadgetRecord && facts.gadgetKind == AS_GADGET_KIND_PROP_BOSS)
            return AsTargetKind::BOSS;
        return facts.gadgetHealth || facts.gadgetName ? AsTargetKind::GADGET : AsTargetKind::NONE;
    case AS_AGENT_ATTACK_TARGET:
        return facts.gadgetRecord && facts.gadgetKind == AS_GADGET_KIND_PROP_BOSS ? AsTargetKind::BOSS
                                                                                  : AsTargetKind::GADGET;
    default: return AsTargetKind::NONE;
    }
}

void CAsTargetHost::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, 0);
    if (AgentSelection::CContext* selection = AgentSelection::AgentSelectionContext()) {
        selection->RegisterNotify(this);
        m_registered = true;
    }
    Refresh();
}

void CAsTargetHost::OnDestroy() {
    // Unregisters only after a registration; the context is fetched again because it may be gone
    // by now.
    if (m_registered)
        if (AgentSelection::CContext* selection = AgentSelection::AgentSelectionContext())
            selection->UnregisterNotify(this);
    m_registered = false;
    AnchorPointSetFlags(AS_TARGET_ANCHOR, 0);
    m_agent = 0;
}

uint32_t CAsTargetHost::GetFrame() const { return FrameGetChild(m_frameId, 0); }

void CAsTargetHost::Refresh() {
    IAsEnv& env = AsEnv();
    const uint32_t target = env.Target();
    ShowAgent(target ? target : env.Locked());
}

void CAsTargetHost::ShowAgent(uint32_t agentId) {
    IAsEnv& env = AsEnv();
    AsAgentFacts facts;
    // An attack target stands for its gadget.
    if (agentId && env.Facts(agentId, &facts) && facts.type == AS_AGENT_ATTACK_TARGET) {
        // The facts are read again so that they describe the gadget; if that fails, id 0 empties
        // the host.
        agentId = facts.gadgetAgent;
        if (!agentId || !env.Facts(agentId, &facts))
            agentId = 0;
    }
    // Compared after the swap above, so going from a gadget to its own attack target keeps the
    // frame.
    if (agentId == m_agent)
        return;
    m_agent = agentId;
    FrameDestroyChildren(m_frameId);
    AnchorPointSetFlags(AS_TARGET_ANCHOR, 0);
    FrameInvalidateMeasure(m_frameId);
    if (!agentId || !env.Facts(agentId, &facts))
        return;
    FrameProc proc = nullptr;
    const AsTargetKind kind = AsTargetKindOf(facts);
    switch (kind) {
    case AsTargetKind::CHARACTER: proc = AsTargetCharacterProc; break;
    case AsTargetKind::GADGET: proc = AsTargetGadgetProc; break;
    case AsTargetKind::BOSS: proc = AsTargetPropBossProc; break;
    case AsTargetKind::NONE: return;
    }
    // The id itself travels in the pointer value, so there is nothing to free.
    auto* param = reinterpret_cast<void*>(uintptr_t{agentId});
    if (!FrameCreate(m_frameId, AS_TARGET_FRAME_STYLE, 0, proc, param))
        return;
    // Reached only with a frame made, so neither the anchor nor the hook reports an agent that has
    // none.
    AnchorPointSetFlags(AS_TARGET_ANCHOR, 1);
    if (s_opened)
        s_opened(agentId, kind);
}

void AsTargetHostSetOpenedHook(void (*opened)(uint32_t agentId, AsTargetKind kind)) { s_opened = opened; }

void CAsTargetHost::OnMeasure(FrameMeasureRecord* record) {
    const uint32_t frame = GetFrame();
    *record->nativeSize = frame ? FrameGetNativeSizeOrZero(frame) : Coord2f{0, 0};
}

void CAsTargetHost::OnArrange(FrameArrangeRecord* record) {
    (void)record;
    if (const uint32_t frame = GetFrame())
        FrameSetPosSize(frame, Coord2f{0, 0}, FrameGetNativeSizeOrZero(frame));
}

void CAsTargetHost::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)in, (void)out;
    switch (msgId) {
    case FRAME_MSG_MOVED: {
        const Coord2f size = FrameGetSize(m_frameId);
        // The rectangle is local to the host: its corner is 0, 0 and its far corner the host's
        // size.
        AnchorPointSetRectFromFrame(m_frameId, AS_TARGET_ANCHOR, Rect2f{0, 0, size.x, size.y});
        break;
    }
    case FRAME_MSG_UPDATE: {
        // The shown agent left the world: its frame goes with it.
        AsAgentFacts facts;
        if (m_agent && !AsEnv().Facts(m_agent, &facts)) {
            // Cleared so that the same id can be shown again if it returns.
            m_agent = 0;
            FrameDestroyChildren(m_frameId);
            AnchorPointSetFlags(AS_TARGET_ANCHOR, 0);
            FrameInvalidateMeasure(m_frameId);
        }
        break;
    }
    default: break;
    }
}

void AsTargetHostProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CAsTargetHost>::Proc(hdr, in, out); }

}  // namespace Ui::AgentStatus
