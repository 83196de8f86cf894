// The floater manager's info bars.

#include "Vara/Ui/Widgets/AgentStatus/AsInfoBarFloatingManager.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Vara/AgentView/AvCharacter.h"
#include "Vara/Ui/Widgets/AgentStatus/AsInfoBarFloating.h"
#include "Vara/World/AgentSelection/AsConst.h"

namespace Ui::AgentStatus {

// Keeps one info bar frame per agent under the floater manager's frame. A bar's child code is the
// first code plus the agent id, so a bar is found by arithmetic and no table of bars is held. Bars
// come from the scan in Init, from the view callback and from the repeating timer, which share
// CreateInfoBar and its test against duplicates. They go when their view is destroyed or when a
// rescan finds that the agent no longer qualifies. To place a bar, its agent id is asked back by
// message and the agent's head position is projected onto the screen.
bool AgentShouldHaveInfoBar(const AsAgentFacts& facts) {
    switch (facts.type) {
    // A character whose record has not arrived gets its bar once it has.
    case AS_AGENT_CHAR: return facts.hasCharacter && (facts.isPlayer || !facts.hiddenFloater);
    case AS_AGENT_GADGET: return facts.gadgetHealth;
    case AS_AGENT_ITEM: return true;
    default: return false;
    }
}

CAsInfoBarFloatingManager::~CAsInfoBarFloatingManager() { Shutdown(); }

// Expects no earlier Init without a Shutdown between them. The frame id and the code range are
// stored before the first Rescan because CreateInfoBar and GetBar work from them.
void CAsInfoBarFloatingManager::Init(uint32_t managerFrameId, uint32_t firstCode, uint32_t termCode) {
    ASSERTMSG(!m_managerFrameId, "!m_floaterManagerFrameId");
    ASSERTMSG(managerFrameId, "floaterManagerFrameId");
    m_managerFrameId = managerFrameId;
    m_firstCode = firstCode;
    m_termCode = termCode;
    Rescan();
    ASSERTMSG(!m_agentView, "!m_agentView");
    if (AgentView::CContext* views = AgentView::AgentViewContextGet()) {
        views->AddNotify(this);
        m_agentView = views;
    }
    FrameSetTimer(m_managerFrameId, AS_FLOATER_TIMER_INFO_BARS, AS_INFO_BAR_RESCAN_SECONDS);
}

// The destructor calls this too, so a second call must do nothing: the null view pointer skips
// RemoveNotify. The zero frame id then turns GetBar, CreateInfoBar, Rescan and OnTimer into
// no-ops.
void CAsInfoBarFloatingManager::Shutdown() {
    if (m_agentView)
        m_agentView->RemoveNotify(this);
    m_agentView = nullptr;
    m_managerFrameId = 0;
}

uint32_t CAsInfoBarFloatingManager::GetBar(uint32_t agentId) const {
    // The end code is exclusive: with codes 100 to 164, agent ids 0 to 63 have a slot and id 64
    // gives 0.
    if (!m_managerFrameId || agentId >= m_termCode - m_firstCode)
        return 0;
    return FrameGetChild(m_managerFrameId, m_firstCode + agentId);
}

void CAsInfoBarFloatingManager::CreateInfoBar(uint32_t agentId) {
    IAsEnv& env = AsEnv();
    AsAgentFacts facts;
    if (!m_managerFrameId || !env.Facts(agentId, &facts) || !AgentShouldHaveInfoBar(facts))
        return;
    // Agent ids are the server's: one past the range gets no bar.
    if (agentId >= m_termCode - m_firstCode || GetBar(agentId))
        return;
    // Distance is measured from the controlled agent. While there is none no bar is made, and a
    // later rescan tries again.
    AsAgentFacts reference;
    if (!AsControlledFacts(&reference))
        return;
    const Coord3f a = facts.position, b = reference.position;
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    const float d2 = dx * dx + dy * dy + dz * dz;
    // Squares are compared, so no root is needed. The negated form also turns away a NaN distance,
    // which a plain greater-than test would let through.
    if (!(d2 <= AS_INFO_BAR_MAX_DISTANCE * AS_INFO_BAR_MAX_DISTANCE))
        return;
    // The bar is created without its agent, which follows at once by message.
    const uint32_t bar = FrameCreate(m_managerFrameId, 0, m_firstCode + agentId, AsInfoBarFloatingProc, nullptr);
    FrameSendMsg(bar, INFO_BAR_MSG_SET_AGENT, reinterpret_cast<void*>(uintptr_t{agentId}), nullptr);
}

void CAsInfoBarFloatingManager::DestroyInfoBar(uint32_t agentId) {
    if (const uint32_t bar = GetBar(agentId))
        FrameDestroy(bar);
}

void CAsInfoBarFloatingManager::Rescan() {
    if (!m_managerFrameId)
        return;
    IAsEnv& env = AsEnv();
    TArray<uint32_t> agents;
    env.Agents(&agents);
    for (uint32_t agent : agents)
        CreateInfoBar(agent);
    // Bars whose agent went, or should no longer have one.
    TArray<uint32_t> gone;
    // The bars to end are collected first and destroyed after the walk, since the next sibling is
    // looked up from the current child. Distance is not tested here: a bar made within range stays
    // when its agent moves beyond it.
    for (uint32_t child = FrameGetRelated(m_managerFrameId, FRAME_REL_FIRST_CHILD, 0); child;
         child = FrameGetRelated(m_managerFrameId, FRAME_REL_NEXT_CHILD, child)) {
        if (!OwnsChild(child))
            continue;
        AsAgentFacts facts;
        if (!env.Facts(AgentOf(child), &facts) || !AgentShouldHaveInfoBar(facts))
            gone.Add(child);
    }
    for (uint32_t child : gone)
        FrameDestroy(child);
}

void CAsInfoBarFloatingManager::OnTimer(uint32_t timerId) {
    if (timerId != AS_FLOATER_TIMER_INFO_BARS || !m_managerFrameId)
        return;
    Rescan();
    // Set again after each scan, which keeps the rescans coming.
    FrameSetTimer(m_managerFrameId, AS_FLOATER_TIMER_INFO_BARS, AS_INFO_BAR_RESCAN_SECONDS);
}

void CAsInfoBarFloatingManager::OnCharacterViewCreated(AgentView::CAvCharacter* view) {
    if (view)
        CreateInfoBar(view->GetAgentId());
}

void CAsInfoBarFloatingManager::OnCharacterViewDestroyed(AgentView::CAvCharacter* view) {
    if (view)
        DestroyInfoBar(view->GetAgentId());
}

// Gives 0 when the bar does not answer the message.
uint32_t CAsInfoBarFloatingManager::AgentOf(uint32_t childFrameId) const {
    uint32_t agent = 0;
    FrameSendMsg(childFrameId, INFO_BAR_MSG_GET_AGENT, nullptr, &agent);
    return agent;
}

bool CAsInfoBarFloatingManager::GetChildPosition(uint32_t childFrameId, Coord3f* out) {
    ASSERTMSG(childFrameId, "childFrameId");
    ASSERTMSG(OwnsChild(childFrameId), "OwnsChild(childFrameId)");
    AsAgentFacts facts;
    if (!AsEnv().Facts(AgentOf(childFrameId), &facts))
        return false;
    *out = facts.position;
    return true;
}

void CAsInfoBarFloatingManager::PlaceChild(uint32_t childFrameId, const Rect2f& screen) {
    ASSERTMSG(childFrameId, "childFrameId");
    ASSERTMSG(OwnsChild(childFrameId), "OwnsChild(childFrameId)");
    uint32_t show = 0;
    // The bar decides for itself whether it is seen. A hidden one returns early and costs no
    // measuring or projection.
    FrameSendMsg(childFrameId, INFO_BAR_MSG_SHOULD_SHOW, nullptr, &show);
    FrameShow(childFrameId, show != 0);
    if (!show)
        return;
    IAsEnv& env = AsEnv();
    AsAgentFacts facts;
    if (!env.Facts(AgentOf(childFrameId), &facts))
        return;
    const Coord2f native = FrameMeasure(childFrameId, Coord2f{0, 0});
    Coord2f at, size;
    if (!env.PlaceMarker(AsHeadPosition(facts), screen, native, &at, &size))
        return;
    // The position is snapped to pixels, while the size is used just as PlaceMarker gave it.
    FrameSetPosSize(childFrameId, FrameSnapPointToPixels(at), size);
}

// Leaves both outputs untouched when the point cannot be projected. The depth travels as the third
// coordinate of the projected point.
bool IAsEnv::PlaceMarker(const Coord3f& world, const Rect2f& screen, Coord2f native, Coord2f* at, Coord2f* size) {
    Coord2f point;
    float depth = 0;
    if (!Project(world, &point, &depth))
        return false;
    *at = AgentSelection::AsConstPlaceMarker(Coord3f{point.x, point.y, depth},
                                             AgentSelection::AsScreenRect{screen.x0, screen.y0, screen.x1, screen.y1},
                                             native.x, native.y, size);
    return true;
}

}  // namespace Ui::AgentStatus
