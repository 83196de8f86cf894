/*
 * Keeps a route from the controlled character to a destination over the map's navigation links and
 * draws it as a line of chevrons. A full search fills m_route with the destination's link first
 * and the character's link last, so walking on pops links off the end and a detour pushes them
 * there. MoveCharacter first mends the route, by a pop, a splice or a new search, and then shifts
 * the chevrons along the control points, which are the route in the first renderer's units.
 * Advance drives this and refills the quads' instances. Nothing is searched before the character,
 * the map bounds and a position are known.
 */
#include "Vara/WorldMapModel/WmmNavigation.h"

#include <cmath>

#include "Core/Platform/Common/Log.h"
#include "Vara/World/Layout/MlCliContext.h"
#include "Vara/World/Layout/MlCliNavigation.h"
#include "Vara/World/Layout/MlConst.h"
#include "Vara/WorldMapModel/WmmGame.h"

namespace {

using MapLayoutClient::CNavigationLink;
using MapLayoutClient::CNavigationNode;

constexpr float HALF_PI = 1.5707964f;
constexpr uint32_t NODE_TYPE_STOP = 2;

// The other end of the link from node; null when node is not one of its ends.
const CNavigationNode* Connected(const CNavigationLink* link, const CNavigationNode* node) {
    if (node == link->GetNode1())
        return link->GetNode2();
    if (node == link->GetNode2())
        return link->GetNode1();
    return nullptr;
}

float DistanceSq(const Coord3f& a, const Coord3f& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

float SegmentLength(const Coord2f& a, const Coord2f& b) {
    const float dx = b.x - a.x, dy = b.y - a.y, lengthSq = dx * dx + dy * dy;
    // Lengths below about 0.000001 count as 0, so callers must test the length before they divide
    // by it.
    return lengthSq < 1e-12f ? 0.0f : std::sqrt(lengthSq);
}

// The squared distance from p to the segment [a, b], and where on it the
// nearest point lies (0 to 1; 0 for a segment of no length).
float SegmentDistanceSq(const Coord2f& a, const Coord2f& b, const Coord2f& p, float* t) {
    const float dx = b.x - a.x, dy = b.y - a.y, lengthSq = dx * dx + dy * dy;
    float along = 0.0f;
    if (lengthSq >= 1e-12f) {
        // Projects p onto the line and clamps to the segment. For a (0, 0), b (10, 0) and p (4,
        // 3), t is 0.4 and the squared distance is 9.
        along = ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSq;
        along = along < 0.0f ? 0.0f : (along > 1.0f ? 1.0f : along);
    }
    if (t)
        *t = along;
    const float ex = a.x + along * dx - p.x, ey = a.y + along * dy - p.y;
    return ex * ex + ey * ey;
}

// The angle is 0 along +y and -pi/2 along +x.
float Heading(const Coord2f& a, const Coord2f& b) { return std::atan2(b.y - a.y, b.x - a.x) - HALF_PI; }

Coord2f Flat(const Coord3f& p) { return {p.x, p.y}; }

bool Finite(const Coord3f& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The thread's map layout.
class CLayoutGraph final : public IWmmNavigationGraph {
public:
    bool FindRoute(const Coord3f& from, const Coord3f& to, TArray<const Link*>* outRoute,
                   const Node** outStart) override {
        // The layout context is looked up on each call and not kept, so the one static graph
        // follows whatever context is current. No context, no navigation data and no path give the
        // same false.
        MapLayoutClient::CContext* layout = MapLayoutClientContext();
        return layout && layout->HasNavigation() && layout->FindNavigationPath(from, to, outRoute, outStart);
    }
    const Link* FindNearestLink(const Coord3f& position) override {
        const MapLayoutClient::CContext* layout = MapLayoutClientContext();
        return layout ? layout->FindNearestNavigationLink(position) : nullptr;
    }
    bool GetCurrentMapRect(float out[4]) override {
        MapLayoutClient::CContext* layout = MapLayoutClientContext();
        const void* layoutMap = layout ? layout->GetCurrentLayoutMap() : nullptr;
        MapLayoutRect rect;
        // The call fills both rectangles; only the map's own is used. out is written only on
        // success.
        MapLayoutRectU continent;
        if (!layoutMap || !MapLayoutMapGetRects(layoutMap, &rect, &continent))
            return false;
        out[0] = rect.x0, out[1] = rect.y0, out[2] = rect.x1, out[3] = rect.y1;
        return true;
    }
};

}  // namespace

IWmmNavigationGraph* WmmNavigationGraphGet() {
    static CLayoutGraph s_graph;
    return &s_graph;
}

// The length in three dimensions along the link's points, which run from node 1 to node 2. A link
// without points is the straight line between its nodes.
float WmmNavigationLinkLength(const CNavigationLink* link) {
    float length = 0.0f;
    Coord3f from = link->GetNode1()->GetPosition();
    for (unsigned p = 0; p < link->GetPointCount(); ++p) {
        const Coord3f to = link->GetPoint(p);
        length += std::sqrt(DistanceSq(from, to));
        from = to;
    }
    return length + std::sqrt(DistanceSq(from, link->GetNode2()->GetPosition()));
}

// ---- Life ----

WmmNavigation::WmmNavigation(IWmmGame* game, IWmmNavigationGraph* graph, const Coord3f& destination)
    : WmmModel(WORLD_MAP_MODEL_TYPE_NAVIGATION, 0), m_game(game), m_graph(graph), m_destination(destination) {
    m_arrowInfo.SetAlloc(CHEVRONS_MAX);
    SetControlledCharacter();
}

WmmNavigation::~WmmNavigation() = default;

void WmmNavigation::SetDestination(const Coord3f& destination) {
    if (destination.x == m_destination.x && destination.y == m_destination.y && destination.z == m_destination.z)
        return;
    m_destination = destination;
    RouteFromScratch();
}

void WmmNavigation::SetControlledCharacter() {
    const uint32_t agent = m_game->GetControlledAgentId();
    // The same character again changes nothing, but an id of 0 goes on and is stored, which stops
    // the position reads in Advance.
    if (agent && agent == m_controlledAgent)
        return;
    m_controlledAgent = agent;
    if (!agent)
        return;  // the character context's news brings the next one
    Coord3f at;
    if (m_game->GetAgentPosition(agent, &at) && Finite(at))
        m_characterPosition = at;
    // Without bounds the search waits for OnRendererAdded, which sets them and then searches.
    if (HasBounds())
        RouteFromScratch();
}

void WmmNavigation::OnControlledCharacterGone() { m_controlledAgent = 0; }

// Takes the new position directly and searches anew, where MoveCharacter would first try to mend
// the old route.
void WmmNavigation::OnPositionReset() {
    Coord3f at;
    if (!m_controlledAgent || !m_game->GetAgentPosition(m_controlledAgent, &at) || !Finite(at))
        return;
    m_characterPosition = at;
    RouteFromScratch();
}

// ---- Full search ----

void WmmNavigation::ClearRoute() {
    m_arrowInfo.Clear();
    m_route.Clear();
    m_controlPoints.Clear();
    m_highlight.set = false;
    m_startNavNode = m_destinationNavNode = nullptr;
}

void WmmNavigation::RouteFromScratch() {
    if (!m_controlledAgent || !HasBounds() || !HasPosition())
        return;
    // Chevrons are laid out anew after a full search. Left in place, UpdateArrows would shift the
    // ones of the old route.
    m_arrowInfo.Clear();
    m_route.Clear();
    // A full search gives the splices their whole budget back.
    m_spliceCost = 0.0f;
    ++m_fullSearches;
    const Node* start = nullptr;
    // A failed search leaves both nodes null. ConsiderReroute then returns at once, so the failure
    // is not searched again on every move.
    if (!m_graph->FindRoute(m_characterPosition, m_destination, &m_route, &start) || !start) {
        m_route.Clear();
        start = nullptr;
    }
    m_startNavNode = start;
    if (m_route.Count()) {
        // A route whose links do not chain from the start to the destination
        // is not one to walk.
        const Node* at = start;
        // Walks from the start node over the last link down to the first; Connected gives null as
        // soon as a link does not touch the node reached.
        for (unsigned i = m_route.Count(); i-- && at;)
            at = Connected(m_route[i], at);
        if (!at) {
            LogPrintfA(LOG_ERROR, "world map: a route of %u links that does not chain: no route", m_route.Count());
            ClearRoute();
            return;
        }
        // The end the chain reaches: the search's node nearest the
        // destination, which the first link's other end may lie nearer to.
        m_destinationNavNode = at;
    } else {
        // With no links the start is also the destination. PushLink accepts a first link only in
        // this state.
        m_destinationNavNode = m_startNavNode;
    }
    // The control points are in a renderer's units, so without one they wait for OnRendererAdded.
    if (GetRendererCount())
        BuildControlPoints(GetRenderer(0));
    else
        m_controlPoints.Clear();
}

// ---- The chain ----

bool WmmNavigation::PushLink(const Link* link, bool rebuild) {
    if (!link || !m_startNavNode)
        return false;
    if (!m_route.Count() && (m_destinationNavNode != m_startNavNode || !Connected(link, m_destinationNavNode)))
        return false;
    const Node* next = Connected(link, m_startNavNode);
    if (!next)
        return false;  // a link that does not touch the start would break the chain
    m_route.Add(link);
    m_startNavNode = next;
    if (rebuild && GetRendererCount())
        BuildControlPoints(GetRenderer(0));
    return true;
}

// Takes off the link at the character's end and moves the start node to that link's other end. The
// control points are trimmed at the front instead of built anew, and the chevrons are left for
// UpdateArrows.
void WmmNavigation::PopLink() {
    if (!m_route.Count())
        return;
    const Link* removed = m_route.Top();
    m_route.SetCount(m_route.Count() - 1);
    if (!m_route.Count()) {
        // Restores the state of an empty route, start equal to destination, which PushLink needs.
        m_startNavNode = m_destinationNavNode;
        m_controlPoints.Clear();
        return;
    }
    m_startNavNode = Connected(removed, m_startNavNode);
    const Node* beyond = m_startNavNode ? Connected(m_route.Top(), m_startNavNode) : nullptr;
    // A link between two stops is not drawn, so with one in front there is no line left, as in
    // BuildControlPoints.
    if (!m_startNavNode || !beyond ||
        (m_startNavNode->GetNodeType() == NODE_TYPE_STOP && beyond->GetNodeType() == NODE_TYPE_STOP)) {
        m_controlPoints.Clear();
        return;
    }
    // The old start node and the link's own points go; the new start node's point stays as the
    // first. A link with 3 points drops 4. The count is clamped because the list can be shorter
    // than that.
    unsigned drop = removed->GetPointCount() + 1;
    drop = drop < m_controlPoints.Count() ? drop : m_controlPoints.Count();
    const unsigned keep = m_controlPoints.Count() - drop;
    for (unsigned i = 0; i < keep; ++i)
        m_controlPoints[i] = m_controlPoints[i + drop];
    m_controlPoints.SetCount(keep);
}

void WmmNavigation::PopUntil(unsigned count) {
    while (m_route.Count() > count)
        PopLink();
}

// Picks the node's link nearest to the point, with the route's last two links weighted by
// ROUTE_END_WEIGHT. The weight affects only the choice: outDistanceSq gets the plain squared
// distance, which ConsiderReroute compares with its stray limit, or FLT_MAX when the node has no
// link.
const WmmNavigation::Link* WmmNavigation::FindBestLink(const Node* node, const Coord3f& point,
                                                       float* outDistanceSq) const {
    const Link* best = nullptr;
    float bestWeighted = 0.0f, bestDistance = FLT_MAX;
    const unsigned routeCount = m_route.Count();
    for (unsigned i = 0; i < node->GetLinkCount(); ++i) {
        const Link* link = node->GetLink(i);
        if (!link)
            continue;
        const bool routeEnd = routeCount && (link == m_route[routeCount - 1] ||
                                             (routeCount > 1 && link == m_route[routeCount - 2]));
        const float distance = MapLayoutLinkDistanceSquared(link, point);
        const float weighted = (routeEnd ? ROUTE_END_WEIGHT : 1.0f) * distance;
        if (!best || weighted < bestWeighted)
            best = link, bestWeighted = weighted, bestDistance = distance;
    }
    if (outDistanceSq)
        *outDistanceSq = bestDistance;
    return best;
}

// Gives how many links PopUntil must keep for the node to become the start. On a route of 3 links
// the start gives 3, the next nodes 2 and 1, and the destination 0, so a smaller index lies nearer
// the destination.
bool WmmNavigation::IndexOnPath(const Node* node, unsigned* outLinkIndex) const {
    if (node == m_startNavNode) {
        *outLinkIndex = m_route.Count();
        return true;
    }
    if (m_startNavNode == m_destinationNavNode)
        return false;
    const Node* at = m_startNavNode;
    for (unsigned i = m_route.Count(); i-- && at;) {
        at = Connected(m_route[i], at);
        if (at == node) {
            *outLinkIndex = i;
            return true;
        }
    }
    return false;
}

// Looks for a link that leads from the node to one on the route and keeps the one that joins
// nearest the destination. With none it returns null and sets the index to MAX_UNSIGNED.
const WmmNavigation::Link* WmmNavigation::FindChildLink(const Node* node, unsigned* outHookUpIndex) const {
    const Link* child = nullptr;
    unsigned best = MAX_UNSIGNED;
    for (unsigned i = 0; i < node->GetLinkCount2(); ++i) {
        const Link* link = node->GetLink2(i);
        const Node* other = link ? Connected(link, node) : nullptr;
        unsigned index;
        if (other && IndexOnPath(other, &index) && index < best)
            best = index, child = link;
    }
    *outHookUpIndex = best;
    return child;
}

// ---- The walk ----

void WmmNavigation::MoveCharacter(const Coord3f& position) {
    if (!Finite(position))
        return;
    if (position.x == m_characterPosition.x && position.y == m_characterPosition.y &&
        position.z == m_characterPosition.z)
        return;
    m_characterPosition = position;
    // The route is mended first, because the chevrons are placed on the control points this may
    // change.
    ConsiderReroute();
    if (GetRendererCount())
        UpdateArrows(GetRenderer(0));
}

void WmmNavigation::Advance(float) {
    Coord3f at;
    if (m_controlledAgent && m_game->GetAgentPosition(m_controlledAgent, &at))
        MoveCharacter(at);
    // Also done when the character stands still, since the instances carry the renderer's current
    // icon scale.
    RebuildInstances();
}

// Checks whether the character still follows the last link and mends the route if not, from the
// cheapest way to the dearest: keep it, pop or swap one link, splice in a link, search anew.
void WmmNavigation::ConsiderReroute() {
    if (!m_startNavNode || !HasPosition())
        return;
    const Coord3f& position = m_characterPosition;
    if (!m_route.Count()) {
        // The route's two ends are one node here, so it continues on whichever of that node's
        // links is nearest the character.
        const Link* first = FindBestLink(m_startNavNode, position, nullptr);
        if (!first) {
            LogPrintfA(LOG_ERROR, "world map: the route's node %u has no links: no route", m_startNavNode->GetId());
            ClearRoute();
            return;
        }
        PushLink(first, true);
        return;
    }
    const Link* last = m_route.Top();
    // The node whose links are candidates: the end of the current link nearer the character. On a
    // single link it is the destination, whichever end is nearer.
    const Node* from = m_route.Count() == 1 ? m_destinationNavNode : MapLayoutNearerLinkNode(last, position);
    float bestSq = FLT_MAX;
    const Link* best = from ? FindBestLink(from, position, &bestSq) : nullptr;
    bool fallback = false;
    // Too far from the node's links: the nearest link of the whole map takes over, and fallback
    // records that it need not touch the node.
    if (!best || bestSq >= STRAY_DISTANCE_SQ) {
        if (const Link* nearest = m_graph->FindNearestLink(position))
            best = nearest, fallback = true;
    }
    if (best == last)
        return;
    if (!best) {
        LogPrintfA(LOG_ERROR, "world map: no link near the character: no route");
        ClearRoute();
        return;
    }
    // The character is near the end it came from. Beside the link, the route stays unless the
    // other link is nearer by more than the stray limit; past either end, it stays while the
    // squared distance is below KEEP_DISTANCE_SQ.
    if (from == m_startNavNode) {
        float t = 0.0f;
        const float h = MapLayoutLinkProject(last, position, &t);
        if (t > 0.0f && t < 1.0f) {
            if (h * h - MapLayoutLinkDistanceSquared(best, position) <= STRAY_DISTANCE_SQ)
                return;
        } else if (h * h < KEEP_DISTANCE_SQ) {
            return;
        }
        if (TrySplice(best))
            return;
    } else {
        // The character went past the destination, so the single link is swapped for another of
        // that node's links. A fallback link may not touch the node and PushLink could refuse it,
        // hence the test.
        if (m_route.Count() == 1 && !fallback) {
            PopLink();
            PushLink(best, true);
            return;
        }
        // The ordinary step forward: the character has reached the next link, and the one behind
        // goes.
        if (m_route.Count() >= 2 && m_route[m_route.Count() - 2] == best) {
            PopLink();
            return;
        }
        if (TrySplice(best))
            return;
        if (!fallback) {
            const Link* nearest = m_graph->FindNearestLink(position);
            if (nearest && TrySplice(nearest))
                return;
        }
    }
    RouteFromScratch();
}

// Makes the given link the route's last one while keeping as much of the route as it can. The link
// is joined directly where one of its ends lies on the route, or through one child link in
// between. False means the caller needs another way; when it comes before the first pop, the route
// is unchanged.
bool WmmNavigation::TrySplice(const Link* link) {
    for (unsigned i = 0; i < m_route.Count(); ++i)
        if (m_route[i] == link) {
            // A link already on the route only needs the links behind it popped; this costs no
            // budget.
            PopUntil(i + 1);
            return true;
        }
    const uint32_t linkType = link->GetDirection();
    if (linkType > CNavigationLink::DIRECTION_FROM_NODE_2) {
        LogPrintfA(LOG_ERROR, "world map: a navigation link of type %u is not walked", linkType);
        return false;
    }
    const Node* a = link->GetNode1();
    const Node* b = link->GetNode2();

    // Hooking the link on where one of its ends lies on the route.
    unsigned hookIndex = MAX_UNSIGNED;
    const Node* hookNode = nullptr;
    unsigned index;
    // The character walks the link towards its hook node. A link that runs only from node 1 cannot
    // be walked to node 1, so that end is left out, and likewise for node 2.
    if (linkType != CNavigationLink::DIRECTION_FROM_NODE_1 && IndexOnPath(a, &index))
        hookIndex = index, hookNode = a;
    if (linkType != CNavigationLink::DIRECTION_FROM_NODE_2 && IndexOnPath(b, &index) && index < hookIndex)
        hookIndex = index, hookNode = b;

    // Or through a link from one of its ends to the route.
    unsigned childIndex = MAX_UNSIGNED;
    const Link* child = nullptr;
    bool childAtA = true;
    if (linkType != CNavigationLink::DIRECTION_FROM_NODE_1)
        child = FindChildLink(a, &childIndex);
    if (linkType != CNavigationLink::DIRECTION_FROM_NODE_2) {
        unsigned indexB;
        const Link* childB = FindChildLink(b, &indexB);
        if (childB && indexB < childIndex)
            child = childB, childIndex = indexB, childAtA = false;
    }
    // If the child is on the route, so is the end it starts from, and the direct hook already
    // covers that case.
    if (child)
        for (const Link* onRoute : m_route)
            if (onRoute == child) {
                child = nullptr, childIndex = MAX_UNSIGNED;
                break;
            }
    if (hookIndex == MAX_UNSIGNED && childIndex == MAX_UNSIGNED)
        return false;

    float t = 0.0f;
    MapLayoutLinkProject(link, m_characterPosition, &t);
    const float length = WmmNavigationLinkLength(link);
    // The walk from the character to the hook node: on a link of length 100 with t 0.25, hooking
    // on at node 1 costs 25 and at node 2 costs 75.
    const float hookCost = hookIndex != MAX_UNSIGNED ? length * (hookNode == a ? t : 1.0f - t) : FLT_MAX;
    const float childLength = child ? WmmNavigationLinkLength(child) : 0.0f;
    const float childCost = child ? childLength + length * (childAtA ? t : 1.0f - t) : FLT_MAX;

    // What either way leaves of the route behind the character.
    float hookRemoved = 0.0f, childRemoved = 0.0f;
    const unsigned lowest = hookIndex < childIndex ? hookIndex : childIndex;
    // Adds up the links each way would pop. An index of MAX_UNSIGNED is above any i, so a way that
    // was not found collects nothing.
    for (unsigned i = m_route.Count(); i-- > lowest;) {
        const Link* onRoute = m_route[i];
        float part = WmmNavigationLinkLength(onRoute);
        if (i + 1 == m_route.Count()) {
            float u = 0.0f;
            MapLayoutLinkProject(onRoute, m_characterPosition, &u);
            // The link the character is on counts only from the start node to the character's
            // projection.
            part *= onRoute->GetNode1() == m_startNavNode ? u : 1.0f - u;
        }
        if (i >= hookIndex)
            hookRemoved += part;
        if (i >= childIndex)
            childRemoved += part;
    }
    bool useHook = hookIndex != MAX_UNSIGNED;
    // Both ways are possible: the smaller net cost wins, and a tie goes to the direct hook, which
    // adds one link fewer.
    if (hookIndex != MAX_UNSIGNED && childIndex != MAX_UNSIGNED)
        useHook = hookCost - hookRemoved <= childCost - childRemoved;
    const float added = useHook ? length - hookRemoved : childLength + length - childRemoved;

    // Limits how far splices may stretch the route before a full search. The total is tested
    // before this splice is added, so one splice may pass the budget and the next is refused.
    if (m_spliceCost >= SPLICE_BUDGET)
        return false;
    m_spliceCost += added;
    if (useHook) {
        // Popping to the index makes the hook node the start, which PushLink needs in order to
        // join the link there.
        PopUntil(hookIndex);
        if (!PushLink(link, false))
            return false;
    } else {
        PopUntil(childIndex);
        // The child goes first, since it touches the route; the link then joins at the child's
        // other end.
        if (!PushLink(child, false) || !PushLink(link, false))
            return false;
    }
    if (GetRendererCount())
        BuildControlPoints(GetRenderer(0));
    return true;
}

// ---- Drawing ----

Coord2f WmmNavigation::PlayerOnMap(const IWmmRenderer* renderer) const {
    return renderer->FromMap(Flat(m_characterPosition));
}

void WmmNavigation::BuildControlPoints(IWmmRenderer* renderer) {
    m_controlPoints.Clear();
    m_highlight.set = false;
    if (!m_route.Count() || !HasBounds() || !m_startNavNode) {
        m_arrowInfo.Clear();
        return;
    }
    m_controlPoints.Add(renderer->FromMap(Flat(m_startNavNode->GetPosition())));
    const Node* at = m_startNavNode;
    // From the character to the destination, the reverse of how the links are stored.
    for (unsigned i = m_route.Count(); i--;) {
        const Link* link = m_route[i];
        const Node* next = Connected(link, at);
        if (!next)
            break;
        // The line ends before a link between two stops, and the first stop is highlighted
        // instead.
        if (at->GetNodeType() == NODE_TYPE_STOP && next->GetNodeType() == NODE_TYPE_STOP) {
            m_highlight = {true, at->GetPosition(), WMM_NAVIGATION_HIGHLIGHT_COLOR};
            break;
        }
        const unsigned points = link->GetPointCount();
        // A link's points are stored from node 1 to node 2, so one entered at node 2 is read
        // backwards: with 3 points, 2, 1, 0.
        for (unsigned p = 0; p < points; ++p)
            m_controlPoints.Add(renderer->FromMap(Flat(link->GetPoint(at == link->GetNode1() ? p : points - 1 - p))));
        m_controlPoints.Add(renderer->FromMap(Flat(next->GetPosition())));
        at = next;
    }
    // A single point makes no segment. This happens when the first link already joins two stops.
    if (m_controlPoints.Count() == 1)
        m_controlPoints.Clear();
    UpdateArrows(renderer);
}

// Searches only the segments among the first pointCount points. On a tie the later segment wins,
// except that a squared distance below 1 ends the search at once.
unsigned WmmNavigation::FindClosestSegment(const Coord2f& point, unsigned pointCount, float* outT) const {
    unsigned best = 0;
    float bestSq = FLT_MAX, bestT = 0.0f;
    for (unsigned i = 0; i + 1 < pointCount; ++i) {
        float t;
        const float distance = SegmentDistanceSq(m_controlPoints[i], m_controlPoints[i + 1], point, &t);
        if (distance <= bestSq) {
            best = i, bestSq = distance, bestT = t;
            if (distance < 1.0f)
                break;
        }
    }
    *outT = bestT;
    return best;
}

// Adds chevrons from the given distance along the segment to the route's end or until CHEVRONS_MAX
// is reached. What is left of the spacing carries over a corner: with spacing 32, distance 10 and
// segments of 50 and 40, they stand at 10 and 42, then at 24 on the second.
void WmmNavigation::PlaceArrows(unsigned segment, float distance) {
    for (unsigned i = segment; i + 1 < m_controlPoints.Count() && m_arrowInfo.Count() < CHEVRONS_MAX; ++i) {
        const Coord2f& from = m_controlPoints[i];
        const Coord2f& to = m_controlPoints[i + 1];
        const float length = SegmentLength(from, to);
        const float heading = Heading(from, to);
        while (length >= distance && m_arrowInfo.Count() < CHEVRONS_MAX) {
            const float f = length > 0.0f ? distance / length : 0.0f;
            m_arrowInfo.Add({heading, from.x + f * (to.x - from.x), from.y + f * (to.y - from.y)});
            distance += CHEVRON_SPACING;
        }
        distance -= length;
    }
}

void WmmNavigation::UpdateArrows(IWmmRenderer* renderer) {
    if (m_controlPoints.Count() < 2) {
        m_arrowInfo.Clear();
        return;
    }
    const Coord2f player = PlayerOnMap(renderer);
    // The first chevron goes exactly where the character is projected on the line, and the rest
    // follow ahead.
    if (!m_arrowInfo.Count()) {
        float t;
        const unsigned s = FindClosestSegment(player, m_controlPoints.Count(), &t);
        PlaceArrows(s, SegmentLength(m_controlPoints[s], m_controlPoints[s + 1]) * t);
        return;
    }
    // Finds the two neighbouring chevrons the character is between. A single chevron leaves pair
    // and pairT at 0 and goes on to InsertArrowsBehind.
    unsigned pair = 0;
    float pairT = 0.0f, pairSq = FLT_MAX;
    for (unsigned i = 0; i + 1 < m_arrowInfo.Count(); ++i) {
        float t;
        const float distance = SegmentDistanceSq({m_arrowInfo[i].x, m_arrowInfo[i].y},
                                                 {m_arrowInfo[i + 1].x, m_arrowInfo[i + 1].y}, player, &t);
        if (distance < pairSq)
            pair = i, pairSq = distance, pairT = t;
    }
    if (pair) {
        // The character passed the chevrons before the pair: they go, and as
        // many come on at the far end.
        const unsigned keep = m_arrowInfo.Count() - pair;
        for (unsigned i = 0; i < keep; ++i)
            m_arrowInfo[i] = m_arrowInfo[i + pair];
        m_arrowInfo.SetCount(keep);
        float u;
        const Chevron& lastChevron = m_arrowInfo.Top();
        const unsigned c = FindClosestSegment({lastChevron.x, lastChevron.y}, m_controlPoints.Count(), &u);
        // The new ones start one full spacing past the last chevron kept, so the rhythm of the
        // line does not jump.
        PlaceArrows(c, SegmentLength(m_controlPoints[c], m_controlPoints[c + 1]) * u + CHEVRON_SPACING);
        return;
    }
    // At 0 the character is level with the first chevron or has turned back behind it.
    if (pairT <= 0.0f)
        InsertArrowsBehind(player);
}

void WmmNavigation::InsertArrowsBehind(const Coord2f& player) {
    float tc;
    const Chevron& first = m_arrowInfo[0];
    const unsigned c = FindClosestSegment({first.x, first.y}, m_controlPoints.Count(), &tc);
    float tp;
    // Limited to the segments up to the first chevron's, so a later part of the route that passes
    // close by is not taken.
    const unsigned p = FindClosestSegment(player, c + 2, &tp);
    if (p > c)
        return;
    const auto length = [this](unsigned s) { return SegmentLength(m_controlPoints[s], m_controlPoints[s + 1]); };
    float behind;
    if (p == c) {
        // Negative when the character is ahead of the chevron on this segment; the count below is
        // then under 1 and nothing is inserted.
        behind = (tc - tp) * length(c);
    } else {
        behind = (1.0f - tp) * length(p) + tc * length(c);
        for (unsigned s = p + 1; s < c; ++s)
            behind += length(s);
    }
    // Rounded up so that the new first chevron stands level with or behind the character: 70 units
    // give 3 chevrons, which cover 96.
    const float wanted = std::ceil(behind * 0.03125f);
    if (!(wanted >= 1.0f))
        return;
    const unsigned count = wanted < CHEVRONS_MAX ? static_cast<unsigned>(wanted) : CHEVRONS_MAX;
    // Back along the control points from the first chevron, one every 32 units.
    unsigned segment = c;
    // along is how far into the segment the walk stands, need what is left to the next chevron.
    // With 10 and 32, the walk enters the previous segment needing 22; if that is 50 long, the
    // chevron stands at 28.
    float along = tc * length(c), need = CHEVRON_SPACING;
    for (unsigned inserted = 0; inserted < count;) {
        if (along >= need) {
            along -= need;
            need = CHEVRON_SPACING;
            const Coord2f& from = m_controlPoints[segment];
            const Coord2f& to = m_controlPoints[segment + 1];
            const float segmentLength = length(segment);
            const float f = segmentLength > 0.0f ? along / segmentLength : 0.0f;
            // At the limit, the chevron farthest ahead makes room for the one behind.
            if (m_arrowInfo.Count() >= CHEVRONS_MAX)
                m_arrowInfo.SetCount(CHEVRONS_MAX - 1);
            m_arrowInfo.InsertAt(0) = {Heading(from, to), from.x + f * (to.x - from.x), from.y + f * (to.y - from.y)};
            ++inserted;
            continue;
        }
        if (!segment)
            break;  // the first control point
        need -= along;
        along = length(--segment);
    }
}

void WmmNavigation::BuildInstances(IWmmRenderer* renderer, TArray<WmmInstance>* out) const {
    out->Clear();
    const unsigned n = m_arrowInfo.Count();
    if (!n)
        return;
    const float scale = renderer->GetZoom() < 0.0f ? renderer->GetIconScale() : 1.0f;
    float t = 0.0f;
    // How far the character is from the first chevron to the second; it drives both fades below.
    if (n >= 2)
        SegmentDistanceSq({m_arrowInfo[0].x, m_arrowInfo[0].y}, {m_arrowInfo[1].x, m_arrowInfo[1].y},
                          PlayerOnMap(renderer), &t);
    const auto white = [](float alpha) { return (static_cast<uint32_t>(alpha * 255.0f) << 24) | 0xFFFFFFu; };
    for (unsigned i = 0; i < n; ++i) {
        uint32_t color = 0xFFFFFFFFu;
        // The first chevron is invisible, the second fades out as the character nears it, and the
        // last of a full line fades in. At t 0.25 their alphas are 0, 191 and 63. When
        // UpdateArrows shifts the line, the second becomes the first just as it has faded out.
        if (i == 0)
            color = 0x00000000u;
        else if (i == 1)
            color = white(1.0f - t);
        else if (i == n - 1 && n == CHEVRONS_MAX)
            color = white(t);
        out->Add({m_arrowInfo[i].x, m_arrowInfo[i].y, -m_arrowInfo[i].rotation, scale, color});
    }
}

void WmmNavigation::RebuildInstances() {
    for (unsigned i = 0; i < GetRendererCount(); ++i) {
        IWmmRenderer* renderer = GetRenderer(i);
        if (CWmmQuad* model = GetRendererModel(renderer))
            BuildInstances(renderer, &model->GetInstances());
    }
}

// ---- Renderers ----

Coord2f WmmNavigation::GetPosition() const {
    if (!HasBounds())
        return {FLT_MAX, FLT_MAX};
    // The centre of the map rectangle, not of the route.
    return {m_bounds[0] + (m_bounds[2] - m_bounds[0]) * 0.5f, m_bounds[1] + (m_bounds[3] - m_bounds[1]) * 0.5f};
}

// On a first show there is no quad yet, and CreateRendererModel fills it; this refreshes quads
// kept from an earlier show.
void WmmNavigation::OnShown(IWmmRenderer*) { RebuildInstances(); }

void WmmNavigation::OnRendererAdded(IWmmRenderer* renderer, uint32_t, float) {
    // The bounds are set once, by the first renderer that finds a usable rectangle; after a
    // failure the next renderer tries again. The negated comparisons also reject NaN.
    if (!HasBounds()) {
        float rect[4];
        if (!m_graph->GetCurrentMapRect(rect) || !(rect[2] > rect[0]) || !(rect[3] > rect[1]) ||
            !std::isfinite(rect[2] - rect[0]) || !std::isfinite(rect[3] - rect[1])) {
            LogPrintfA(LOG_ERROR, "world map: no current map rectangle for the route");
            return;
        }
        for (unsigned i = 0; i < 4; ++i)
            m_bounds[i] = rect[i];
        // The difference of two converted points, so an offset in the renderer's conversion
        // cancels out of the size.
        const Coord2f origin = renderer->FromMap({0.0f, 0.0f});
        const Coord2f corner = renderer->FromMap({rect[2] - rect[0], rect[3] - rect[1]});
        m_size = {corner.x - origin.x, corner.y - origin.y};
        RouteFromScratch();
    }
    // The base adds its record after this hook, so a count of 0 means this is the first renderer.
    // RouteFromScratch could not build the points without one, so they are built here.
    if (!GetRendererCount())
        BuildControlPoints(renderer);
}

CWmmQuad* WmmNavigation::CreateRendererModel(IWmmRenderer* renderer) {
    CWmmQuad* quad = CWmmQuad::Create(WMM_NAVIGATION_CHEVRON_FILE, CHEVRON_SIZE, CHEVRON_SIZE);
    quad->SetMaterialMode(WMM_NAVIGATION_CHEVRON_MATERIAL);
    // Drawn only as the chevrons: a route without any shows nothing.
    quad->SetInstanced(true);
    BuildInstances(renderer, &quad->GetInstances());
    return quad;
}
