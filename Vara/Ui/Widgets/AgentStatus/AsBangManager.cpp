// The floater manager's marker bangs.

#include "Vara/Ui/Widgets/AgentStatus/AsBangManager.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Widgets/AgentStatus/AsEnv.h"

namespace Ui::AgentStatus {

namespace {

// Keeps a child frame, the bang, for an agent with a named marker, under the child code
// m_firstCode + agentId, so that an agent leads straight to its frame. Init makes bangs for the
// markers that already exist and then listens to the marker context, whose announcements create,
// remake, rebind or destroy bangs. OnUpdate sweeps out bangs whose marker is gone, and PlaceChild
// projects the agent's head to the screen and sets position, size and opacity. A zero
// m_managerFrameId means the manager is not running, and Init must come before bangs can be made.
bool IsTaskRegionBang(const MarkerClient::CMarker* marker) { return marker && marker->IsTaskSubRegionMarker(); }

}  // namespace

CAsBangManager::~CAsBangManager() { Shutdown(); }

void CAsBangManager::Init(uint32_t managerFrameId, uint32_t firstCode, uint32_t termCode) {
    // A second Init needs a Shutdown first, which sets the frame id back to zero.
    ASSERTMSG(!m_managerFrameId, "!m_floaterManagerFrameId");
    ASSERTMSG(managerFrameId, "floaterManagerFrameId");
    m_managerFrameId = managerFrameId;
    m_firstCode = firstCode;
    m_termCode = termCode;
    MarkerClient::CContext* markers = MarkerClientContext();
    if (!markers)
        return;
    // Markers that exist before the manager listens are picked up by this walk; later ones arrive
    // through OnBangAdded.
    uint32_t cursor = 0;
    while (MarkerClient::CMarker* bang = markers->NextAgentBang(&cursor))
        CreateOrRefreshBang(bang);
    ASSERTMSG(!m_markerContext, "!m_markerContext");
    m_markerContext = markers;
    markers->AddNotify(this);
}

// The destructor calls this too, so it has to bear a second run: the null context then skips the
// removal.
void CAsBangManager::Shutdown() {
    if (m_markerContext)
        m_markerContext->RemoveNotify(this);
    m_markerContext = nullptr;
    m_managerFrameId = 0;
}

void CAsBangManager::OnContextDestroyed() {
    ASSERTMSG(m_markerContext, "m_markerContext");
    if (m_markerContext)
        m_markerContext->RemoveNotify(this);
    m_markerContext = nullptr;
    // The bangs read the context that goes: they go with it.
    TArray<uint32_t> gone;
    // The frames are collected first and destroyed afterwards, because the walk needs the current
    // child to find the next one.
    for (uint32_t child = m_managerFrameId ? FrameGetRelated(m_managerFrameId, FRAME_REL_FIRST_CHILD, 0) : 0; child;
         child = FrameGetRelated(m_managerFrameId, FRAME_REL_NEXT_CHILD, child))
        if (OwnsChild(child))
            gone.Add(child);
    for (uint32_t child : gone)
        FrameDestroy(child);
}

uint32_t CAsBangManager::GetBang(uint32_t agentId) const {
    // The codes run from m_firstCode up to but not including m_termCode. With codes 1000 to 1500,
    // agents 0 to 499 can have a bang and agent 500 gives 0.
    if (!m_managerFrameId || agentId >= m_termCode - m_firstCode)
        return 0;
    return FrameGetChild(m_managerFrameId, m_firstCode + agentId);
}

void CAsBangManager::CreateOrRefreshBang(MarkerClient::CMarker* marker) {
    if (!m_managerFrameId || !marker || !marker->IsNamed())
        return;
    const uint32_t agentId = marker->GetAgentId();
    MarkerClient::CContext* markers = MarkerClientContext();
    // A marker that is not the context's current one for its agent is ignored, so a late call for
    // an old marker can't replace the bang of a newer one.
    if (!markers || markers->GetAgentBang(agentId) != marker)
        return;
    // Agent ids come from the server: one past the range has no bang.
    if (agentId >= m_termCode - m_firstCode)
        return;
    uint32_t bang = GetBang(agentId);
    if (bang) {
        const auto* old = static_cast<const CAsBang*>(FrameGetInstance(bang));
        const bool wasTaskRegion = old && old->IsTaskRegion();
        // The kind is fixed by the frame procedure given at creation, so a plain bang can't turn
        // into a task region's in place. The frame is destroyed and made again under the same
        // code.
        if (wasTaskRegion != IsTaskRegionBang(marker)) {
            FrameDestroy(bang);
            bang = 0;
        }
    }
    if (!bang)
        bang = FrameCreate(m_managerFrameId, 0, m_firstCode + agentId,
                           IsTaskRegionBang(marker) ? AsBangTaskRegionProc : AsBangProc, nullptr);
    FrameSendMsg(bang, AS_BANG_MSG_SET_MARKER, marker, nullptr);
}

void CAsBangManager::OnBangRemoved(MarkerClient::CMarker* marker) {
    if (!marker)
        return;
    const uint32_t agentId = marker->GetAgentId();
    const uint32_t bang = GetBang(agentId);
    if (!bang)
        return;
    // The agent may have another marker by now. Its bang is then rebound rather than destroyed; a
    // context that still returns the removed marker counts as having no successor.
    MarkerClient::CMarker* next = m_markerContext ? m_markerContext->GetAgentBang(agentId) : nullptr;
    if (next && next != marker && next->IsNamed())
        CreateOrRefreshBang(next);
    else
        FrameDestroy(bang);
}

void CAsBangManager::OnUpdate(float seconds) {
    (void)seconds;
    if (!m_managerFrameId)
        return;
    // A bang whose agent lost its bang without a word (the context's reset
    // tells no one) goes.
    TArray<uint32_t> gone;
    for (uint32_t child = FrameGetRelated(m_managerFrameId, FRAME_REL_FIRST_CHILD, 0); child;
         child = FrameGetRelated(m_managerFrameId, FRAME_REL_NEXT_CHILD, child)) {
        if (!OwnsChild(child))
            continue;
        const auto* bang = static_cast<const CAsBang*>(FrameGetInstance(child));
        // A child without an instance has no marker to read and goes as well.
        if (!bang || !bang->GetMarker())
            gone.Add(child);
    }
    for (uint32_t child : gone)
        FrameDestroy(child);
}

uint32_t CAsBangManager::AgentOf(uint32_t childFrameId) const {
    const auto* bang = static_cast<const CAsBang*>(FrameGetInstance(childFrameId));
    return bang ? bang->GetAgent() : 0;
}

bool CAsBangManager::GetChildPosition(uint32_t childFrameId, Coord3f* out) {
    ASSERTMSG(childFrameId, "childFrameId");
    ASSERTMSG(OwnsChild(childFrameId), "OwnsChild(childFrameId)");
    AsAgentFacts facts;
    // Without facts about the agent there is no position, and out is left as it was.
    if (!AsEnv().Facts(AgentOf(childFrameId), &facts))
        return false;
    *out = AsHeadPosition(facts);
    return true;
}

void CAsBangManager::PlaceChild(uint32_t childFrameId, const Rect2f& screen) {
    ASSERTMSG(childFrameId, "childFrameId");
    ASSERTMSG(OwnsChild(childFrameId), "OwnsChild(childFrameId)");
    IAsEnv& env = AsEnv();
    AsAgentFacts facts;
    Coord2f point;
    float depth = 0;
    // One NaN or infinite part makes the whole sum non-finite, so a single test covers all three
    // values. The bang is hidden rather than destroyed, and the opacity set at the end brings it
    // back once the projection works again.
    if (!env.Facts(AgentOf(childFrameId), &facts) || !env.Project(AsHeadPosition(facts), &point, &depth) ||
        !std::isfinite(point.x + point.y + depth)) {
        FrameSetOpacity(childFrameId, 0);
        return;
    }
    point = AsBangClampPoint(point, depth);
    // The projected point runs from -1 to 1 across the screen. On a screen from 0 to 1920, an x of
    // 0.5 lands at (0.5 + 1) / 2 * 1920 = 1440.
    const Coord2f at{screen.x0 + (screen.x1 - screen.x0) * (point.x + 1) / 2,
                     screen.y0 + (screen.y1 - screen.y0) * (point.y + 1) / 2};
    const float k = AsBangScale(depth);
    const Coord2f native = FrameMeasure(childFrameId, Coord2f{0, 0});
    const Coord2f size{native.x * k, native.y * k};
    // Below scale 1 the raise shrinks at three quarters of the rate of the bang: at k = 0.5 the
    // factor is 0.625, so 145 becomes about 90.6. Both branches give 1 at k = 1, so there is no
    // jump between them.
    const float raise = (facts.isPlayer ? AS_BANG_RAISE_PLAYER : AS_BANG_RAISE_OTHER) * (k < 1 ? (k - 1) * 0.75f + 1 : k);
    // The bang is centred on the point in x, and its upper y edge lies at at.y + raise whatever
    // its size.
    FrameSetPosSize(childFrameId, FrameSnapPointToPixels(Coord2f{at.x - size.x / 2, at.y - size.y + raise}), size);
    FrameSetOpacity(childFrameId, AsBangOpacity(k));
}

}  // namespace Ui::AgentStatus
