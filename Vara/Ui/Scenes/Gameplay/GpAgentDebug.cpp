// The gameplay scene's agent debug floaters.

#include "Vara/Ui/Scenes/Gameplay/GpAgentDebug.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Frame/Frame.h"
#include "Vara/Ui/Widgets/AgentDebug/AdFloater.h"
#include "Vara/Ui/Widgets/AgentStatus/AsEnv.h"

namespace {

using Ui::AgentStatus::AsAgentFacts;
using Ui::AgentStatus::AsEnv;

// Keeps a set of floater frames in step with the agents that qualify for one, and places them on
// the screen. Refresh matches the list to the eligible agents; Create, OnFlagChanged and Update
// lead into it. CreateFloater takes a child code and a depth per agent, and DestroyFloater hands
// the depth back for reuse. Update then runs Place. While m_sceneFrameId is 0 the part is
// inactive, so Create has to store it first.
bool FloatersShown() {
    const Development::CContext* development = DevelopmentContext();
    return development && development->GetFlag(Development::DEVELOPMENT_FLAG_AGENT_DEBUG_FLOATERS_ARE_SHOWN);
}

bool FocusOnly() {
    const Development::CContext* development = DevelopmentContext();
    return development && development->GetFlag(CGpAgentDebug::DEVELOPMENT_FLAG_FOCUS_ONLY);
}

bool FloaterKind(uint32_t type) {
    using namespace Ui::AgentStatus;
    return type == AS_AGENT_CHAR || type == AS_AGENT_GADGET || type == AS_AGENT_ATTACK_TARGET || type == AS_AGENT_ITEM;
}

// Stacked rows start here, a row's height apart, floaters 10 apart.
constexpr float STACK_X = 50, STACK_Y = 40, STACK_GAP = 10, STACK_ROW = 40;
constexpr int STACK_DEPTH = 0xFFFFFF;

}  // namespace

void CGpAgentDebug::Create(const GpFrameRanges& ranges) {
    // A scene that lends no frame or codes leaves the part inactive.
    if (!ranges.sceneFrameId || ranges.childCodeTerm <= ranges.childCodeFirst)
        return;
    m_sceneFrameId = ranges.sceneFrameId;
    m_childFirst = ranges.childCodeFirst;
    m_childTerm = ranges.childCodeTerm;
    m_nextLayer = static_cast<int>(ranges.layerFirst);
    m_layerTerm = static_cast<int>(ranges.layerTerm);
    // m_listening records whether there was a context to register with; Destroy unregisters, and
    // Update goes idle while hidden, only in that case.
    if (Development::CContext* development = DevelopmentContext()) {
        development->AddNotify(this);
        m_listening = true;
    }
    if (FloatersShown())
        Refresh();
}

void CGpAgentDebug::Destroy() {
    if (m_listening)
        if (Development::CContext* development = DevelopmentContext())
            development->RemoveNotify(this);
    m_listening = false;
    if (m_sceneFrameId)
        DestroyAll();
    m_sceneFrameId = 0;
}

uint32_t CGpAgentDebug::Floater(uint32_t agentId) const {
    for (const FloaterEntry& f : m_floaters)
        if (f.agent == agentId)
            return f.frame;
    return 0;
}

// Flag and kind exclude first. Target and locked agent then pass at whatever distance, focus-only
// admits just the controlled agent, and the distance comes last. Without facts for a controlled
// agent there is nothing to measure from, so the answer is no.
bool CGpAgentDebug::AgentShouldHaveFloater(uint32_t agentId) const {
    if (!agentId || !FloatersShown())
        return false;
    Ui::AgentStatus::IAsEnv& env = AsEnv();
    AsAgentFacts facts;
    if (!env.Facts(agentId, &facts) || !FloaterKind(facts.type))
        return false;
    if (agentId == env.Target() || agentId == env.Locked())
        return true;
    const uint32_t controlled = env.ControlledAgent();
    if (FocusOnly())
        return agentId == controlled;
    AsAgentFacts own;
    if (!controlled || !env.Facts(controlled, &own))
        return false;
    const float dx = facts.position.x - own.position.x, dy = facts.position.y - own.position.y,
                dz = facts.position.z - own.position.z;
    // Squares are compared and the limit is exclusive: offsets of 600, 800 and 0 give 360000 +
    // 640000 = 1000000, which is not less.
    return dx * dx + dy * dy + dz * dz < NEAR_SQUARED;
}

void CGpAgentDebug::Refresh() {
    if (!m_sceneFrameId)
        return;
    // Running from the end lets entry i be removed without upsetting the indices still to visit.
    // Dropping first also frees depths for new floaters.
    for (unsigned i = m_floaters.Count(); i-- > 0;)
        if (!AgentShouldHaveFloater(m_floaters[i].agent) || !FrameIsValid(m_floaters[i].frame))
            DestroyFloater(i);
    TArray<uint32_t> agents;
    AsEnv().Agents(&agents);
    for (uint32_t agent : agents)
        if (!Floater(agent) && AgentShouldHaveFloater(agent))
            CreateFloater(agent);
}

void CGpAgentDebug::CreateFloater(uint32_t agentId) {
    // Child codes are the lent first code plus the agent id: an agent past
    // the range gets no floater.
    if (agentId >= m_childTerm - m_childFirst)
        return;
    // The check above compares the id with the size of the range, so this sum cannot wrap. With
    // codes 100 to 400, agent 299 gets 399.
    const uint32_t code = m_childFirst + agentId;
    if (FrameGetChild(m_sceneFrameId, code))
        return;
    int depth = 0;
    if (m_freeLayers.Count()) {
        depth = m_freeLayers[m_freeLayers.Count() - 1];
        m_freeLayers.RemoveAt(m_freeLayers.Count() - 1);
    } else if (m_nextLayer < m_layerTerm) {
        depth = m_nextLayer++;
    } else {
        return;
    }
    const uint32_t frame = FrameCreate(m_sceneFrameId, 0, code, Ui::AgentDebug::AdFloaterProc, nullptr);
    if (!frame) {
        // The depth was already taken, so a failed create must return it or it would be lost.
        m_freeLayers.Add(depth);
        return;
    }
    FrameSetDepth(frame, depth);
    FrameSendMsg(frame, Ui::AgentDebug::AD_FLOATER_MSG_SET_AGENT,
                 reinterpret_cast<void*>(static_cast<uintptr_t>(agentId)), nullptr);
    m_floaters.Add(FloaterEntry{agentId, frame, depth});
}

void CGpAgentDebug::DestroyFloater(unsigned index) {
    m_freeLayers.Add(m_floaters[index].depth);
    FrameDestroy(m_floaters[index].frame);
    m_floaters.RemoveAt(index);
}

void CGpAgentDebug::DestroyAll() {
    while (m_floaters.Count())
        DestroyFloater(m_floaters.Count() - 1);
}

void CGpAgentDebug::OnFlagChanged(uint32_t flag, bool value) {
    if (!m_sceneFrameId)
        return;
    if (flag == Development::DEVELOPMENT_FLAG_AGENT_DEBUG_FLOATERS_ARE_SHOWN) {
        if (value) {
            SetUpdates(true);
            m_sinceRefresh = 0;
            Refresh();
        } else {
            DestroyAll();
        }
    } else if (flag == DEVELOPMENT_FLAG_FOCUS_ONLY && FloatersShown()) {
        // With focus-only on, the timed refresh in Update does not run, so the other agents'
        // floaters have to be dropped here.
        Refresh();
    }
}

void CGpAgentDebug::Update(float elapsed) {
    // Without a registered listener the updates go on while hidden, because polling the flag here
    // is then how the part learns it came on.
    if (!m_sceneFrameId || !FloatersShown()) {
        // Idle while the floaters are hidden: the development context says
        // when they are shown again.
        if (!m_sceneFrameId || m_listening)
            SetUpdates(false);
        return;
    }
    Ui::AgentStatus::IAsEnv& env = AsEnv();
    // A new target or locked agent gets its floater at once; the others
    // are looked over once a second (in the player's focus only, never).
    const uint32_t target = env.Target(), locked = env.Locked();
    m_sinceRefresh += elapsed;
    const bool due = m_sinceRefresh >= REFRESH_SECONDS && !FocusOnly();
    if (target != m_target || locked != m_locked || due) {
        m_target = target;
        m_locked = locked;
        // A refresh for a new target leaves a running second alone: after a change at 0.6 seconds
        // the timed refresh still comes at 1.0.
        if (m_sinceRefresh >= REFRESH_SECONDS)
            m_sinceRefresh = 0;
        Refresh();
    }
    Place();
}

void CGpAgentDebug::Place() {
    const Coord2f screen = FrameGetSize(m_sceneFrameId);
    const float W = screen.x, H = screen.y;
    float x = STACK_X, y = STACK_Y;
    Ui::AgentStatus::IAsEnv& env = AsEnv();
    for (const FloaterEntry& f : m_floaters) {
        uint32_t agent = 0;
        FrameSendMsg(f.frame, Ui::AgentDebug::AD_FLOATER_MSG_GET_AGENT, nullptr, &agent);
        const Coord2f size = FrameGetNativeSizeOrZero(f.frame);
        if (m_stackedLayout) {
            // A floater that would cross the right margin starts a new row. On a width of 1000,
            // floaters 200 wide land at x 50, 260, 470 and 680; the fifth would end at 1090, past
            // 990, and wraps.
            if (x + size.x > W - STACK_GAP) {
                x = STACK_X;
                y += STACK_ROW;
            }
            FrameSetDepth(f.frame, STACK_DEPTH);
            FrameSetPosSize(f.frame, Coord2f{x, H - size.y - y}, size);
            if (FrameIsShown(f.frame))
                x += size.x + STACK_GAP;
            continue;
        }
        AsAgentFacts facts;
        Coord2f at{0, 0};
        float depth = 0;
        // Project needs the position that Facts fills in, so the order matters.
        const bool seen = env.Facts(agent, &facts) && env.Project(Ui::AgentStatus::AsHeadPosition(facts), &at, &depth);
        FrameShow(f.frame, seen && depth > 0);
        if (!seen || depth <= 0)
            continue;
        // Projected coordinates run from -1 to 1 across the screen: on a width of 1000, x 0
        // becomes 500, and an anchor at 60 gives 440.
        Coord2f anchor{0, 0};
        FrameSendMsg(f.frame, Ui::AgentDebug::AD_FLOATER_MSG_GET_ANCHOR, nullptr, &anchor);
        // The anchor on the agent's point, moved in just far enough that
        // the floater stays on the screen.
        Coord2f pos{(at.x + 1) * 0.5f * W - anchor.x, (at.y + 1) * 0.5f * H - anchor.y};
        // std::clamp needs an upper bound not below the lower one. A floater 300 wide on a width
        // of 200 would give -100; the inner max makes it 0.
        pos.x = std::clamp(pos.x, 0.0f, std::max(0.0f, W - size.x));
        pos.y = std::clamp(pos.y, 0.0f, std::max(0.0f, H - size.y));
        FrameSetPosSize(f.frame, pos, size);
    }
}
