// The attack-target floaters.

#include "Vara/Ui/Widgets/AgentStatus/AsPropBossTarget.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBang.h"
#include "Vara/Ui/Widgets/AgentStatus/AsEnv.h"

namespace Ui::AgentStatus {

// Keeps one mark frame per attack target under the floater manager's frame and draws, scales and
// places it. The manager's Rescan, run from Init and from each OnUpdate, creates marks at child
// code first code plus agent id and hands each its agent by message. The mark frame holds that id,
// and the manager asks for it back whenever it needs the agent's facts. PlaceChild then projects
// the agent's position and sizes the mark by depth: 250 gives 1.75, anything negative gives 2.
float AsPropBossScale(float depth) { return 2 - std::clamp(depth / 1000.0f, 0.0f, 1.0f); }

void CAsPropBossTarget::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, 0);
}

void CAsPropBossTarget::OnDestroy() { CtlArtForget(m_frameId); }

void CAsPropBossTarget::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = AS_PROP_BOSS_DIMS; }

void CAsPropBossTarget::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    switch (hdr->msgId) {
    case PROP_BOSS_MSG_SET_AGENT: {
        // The id travels in the pointer value itself, so in is never dereferenced.
        const auto agent = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(in));
        if (agent != m_agent) {
            m_agent = agent;
            FrameInvalidateMeasure(m_frameId);
            FrameInvalidateArrange(m_frameId);
        }
        break;
    }
    case PROP_BOSS_MSG_GET_AGENT:
        ASSERTMSG(out, "agent");
        if (out)
            *static_cast<uint32_t*>(out) = m_agent;
        break;
    default: ASSERTMSG(false, "No valid case for switch variable 'hdr.msgId'"); break;
    }
}

void CAsPropBossTarget::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    case FRAME_MSG_UPDATE:
        // The highlight follows the selection: drawn anew every frame.
        if (m_agent)
            FrameInvalidate(m_frameId);
        break;
    case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)->rect); break;
    default: break;
    }
}

void CAsPropBossTarget::Draw(const Rect2f& rect) {
    CtlArtBeginContent(m_frameId);
    // Cleared before the checks, so a mark that returns early reports 0 instead of the art of an
    // earlier draw.
    m_drawn = 0;
    IAsEnv& env = AsEnv();
    AsAgentFacts facts;
    if (!m_agent || !env.Facts(m_agent, &facts) || facts.type != AS_AGENT_ATTACK_TARGET || !facts.targetable)
        return;
    m_drawn = m_agent == env.Target() || m_agent == env.Hover() ? AS_PROP_BOSS_ART_HIGHLIGHT : AS_PROP_BOSS_ART;
    AsDrawArtWhole(m_frameId, 0, rect, 0xFFFFFFFF, m_drawn, AS_PROP_BOSS_DIMS);
}

void AsPropBossTargetProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CAsPropBossTarget>::Proc(hdr, in, out);
}

// ---- the manager ----

void CAsPropBossTargetManager::Init(uint32_t managerFrameId, uint32_t firstCode, uint32_t termCode) {
    // A second Init needs a Shutdown first, which zeroes the frame id.
    ASSERTMSG(!m_managerFrameId, "!m_floaterManagerFrameId");
    ASSERTMSG(managerFrameId, "floaterManagerFrameId");
    m_managerFrameId = managerFrameId;
    m_firstCode = firstCode;
    m_termCode = termCode;
    // Comes last because Rescan does nothing without the frame id and needs both codes for its
    // range.
    Rescan();
}

uint32_t CAsPropBossTargetManager::GetTarget(uint32_t agentId) const {
    // The term code is exclusive: with codes 1000 to 1500, agent 499 maps to 1499 and agent 500
    // has no mark.
    if (!m_managerFrameId || agentId >= m_termCode - m_firstCode)
        return 0;
    return FrameGetChild(m_managerFrameId, m_firstCode + agentId);
}

uint32_t CAsPropBossTargetManager::AgentOf(uint32_t childFrameId) const {
    // Starts at 0 so that a frame which leaves the message unanswered reads as no agent.
    uint32_t agent = 0;
    FrameSendMsg(childFrameId, PROP_BOSS_MSG_GET_AGENT, nullptr, &agent);
    return agent;
}

void CAsPropBossTargetManager::Rescan() {
    if (!m_managerFrameId)
        return;
    IAsEnv& env = AsEnv();
    TArray<uint32_t> agents;
    env.Agents(&agents);
    for (uint32_t agent : agents) {
        AsAgentFacts facts;
        // Agent ids come from the server: one past the range gets no mark.
        if (agent >= m_termCode - m_firstCode || GetTarget(agent) || !env.Facts(agent, &facts) ||
            facts.type != AS_AGENT_ATTACK_TARGET)
            continue;
        // The mark is created without an agent and draws nothing until the message below gives it
        // one.
        const uint32_t mark = FrameCreate(m_managerFrameId, 0, m_firstCode + agent, AsPropBossTargetProc, nullptr);
        FrameSendMsg(mark, PROP_BOSS_MSG_SET_AGENT, reinterpret_cast<void*>(uintptr_t{agent}), nullptr);
    }
    // Marks to remove are collected first and destroyed after the walk, since the walk needs the
    // current child to find its next sibling.
    TArray<uint32_t> gone;
    for (uint32_t child = FrameGetRelated(m_managerFrameId, FRAME_REL_FIRST_CHILD, 0); child;
         child = FrameGetRelated(m_managerFrameId, FRAME_REL_NEXT_CHILD, child)) {
        if (!OwnsChild(child))
            continue;
        AsAgentFacts facts;
        if (!env.Facts(AgentOf(child), &facts) || facts.type != AS_AGENT_ATTACK_TARGET)
            gone.Add(child);
    }
    for (uint32_t child : gone)
        FrameDestroy(child);
}

void CAsPropBossTargetManager::OnUpdate(float seconds) {
    (void)seconds;
    Rescan();
}

bool CAsPropBossTargetManager::GetChildPosition(uint32_t childFrameId, Coord3f* out) {
    ASSERTMSG(childFrameId, "childFrameId");
    ASSERTMSG(OwnsChild(childFrameId), "OwnsChild(childFrameId)");
    AsAgentFacts facts;
    // On failure the output is left untouched.
    if (!AsEnv().Facts(AgentOf(childFrameId), &facts))
        return false;
    *out = facts.position;
    return true;
}

void CAsPropBossTargetManager::PlaceChild(uint32_t childFrameId, const Rect2f& screen) {
    ASSERTMSG(childFrameId, "childFrameId");
    ASSERTMSG(OwnsChild(childFrameId), "OwnsChild(childFrameId)");
    IAsEnv& env = AsEnv();
    AsAgentFacts facts;
    Coord2f point;
    float depth = 0;
    // A NaN or infinity in any of the three makes the sum non-finite, so one test covers them all.
    if (!env.Facts(AgentOf(childFrameId), &facts) || !env.Project(facts.position, &point, &depth) ||
        !std::isfinite(point.x + point.y + depth)) {
        FrameShow(childFrameId, false);
        return;
    }
    // The magnitude is tested, so a mark 5000 or more behind the camera hides like one as far
    // ahead.
    FrameShow(childFrameId, std::fabs(depth) < AS_PROP_BOSS_MAX_DEPTH);
    point = AsBangClampPoint(point, depth);
    // Maps -1 to 1 onto the screen rectangle: x 0 on a span of 0 to 1920 lands at 960.
    const Coord2f at{screen.x0 + (screen.x1 - screen.x0) * (point.x + 1) / 2,
                     screen.y0 + (screen.y1 - screen.y0) * (point.y + 1) / 2};
    const float k = AsPropBossScale(depth);
    const Coord2f native = FrameMeasure(childFrameId, Coord2f{0, 0});
    const Coord2f size{native.x * k, native.y * k};
    // Centred across the point, with its y origin offset by 32 scaled units. At depth 500 the
    // scale is 1.5, so a 128 mark becomes 192 wide, starting 96 left of the point and offset 48 in
    // y.
    FrameSetPosSize(childFrameId, FrameSnapPointToPixels(Coord2f{at.x - size.x / 2, at.y + 32 * k}), size);
}

}  // namespace Ui::AgentStatus
