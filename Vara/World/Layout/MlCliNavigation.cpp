// The navigation graph: building it from the link records, the nearest link
// and node, and the cheapest way between two points.

#include "Vara/World/Layout/MlCliNavigation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Collections/Dictionary.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/World/Layout/MlConst.h"
#include "Vara/World/Layout/MlSchema.h"

namespace MapLayoutClient {

namespace MS = MapLayoutSchema;
using CharClient::ProgressContentSlot;
using CharClient::ProgressContentU32;

namespace {

// The copy goes through memcpy because content bytes carry no promise of float alignment.
Coord3f LoadPoint(const uint8_t* bytes) {
    Coord3f point;
    std::memcpy(&point, bytes, sizeof point);
    return point;
}

float PointDistance(const Coord3f& a, const Coord3f& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

// The second list is indexed only after the both-ways count is taken off, and the early return
// keeps that subtraction from wrapping. With two both-ways links, index 2 becomes entry 0 of
// m_oneWay2; past its end the answer is null.
const CNavigationLink* CNavigationNode::GetLink2(unsigned index) const {
    if (index < m_bothWays.Count())
        return m_bothWays[index];
    index -= m_bothWays.Count();
    return index < m_oneWay2.Count() ? m_oneWay2[index] : nullptr;
}

// Ends are matched by address, so the node must be the graph's own object and not a copy of it.
const CNavigationNode* CNavigationLink::GetOtherNode(const CNavigationNode* node) const {
    if (node == m_node1)
        return m_node2;
    if (node == m_node2)
        return m_node1;
    ASSERTMSG(false, "Node is not in link");
    return nullptr;
}

// The factors of both ends multiply: a link of length 100 costs 100 between two type-0 nodes, 50
// when one end has another type and 25 when both have.
float MapLayoutNodeTypeFactor(uint32_t nodeType) { return nodeType == 0 ? 1.0f : 0.5f; }

CNavigationGraph::~CNavigationGraph() { Free(); }

// Any node or link pointer handed out before dangles after this. With the limit at 0,
// FindOrAddNode adds nothing until Build sets it again.
void CNavigationGraph::Free() {
    m_links.Free();
    m_nodes.Free();
    m_nodeLimit = 0;
    m_edgeStart.Free();
    m_edges.Free();
    m_vertexStart.Free();
    m_vertices.Free();
}

// Flattens the links in two passes each: count to set the offsets, then fill in the same order.
// Nodes with 2, 0 and 3 links give the starts 0, 2, 2, 5, so node 1 has an empty range.
void CNavigationGraph::BuildSearchData() {
    m_edgeStart.SetCount(m_nodes.Count() + 1);
    unsigned edges = 0;
    for (unsigned i = 0; i < m_nodes.Count(); ++i) {
        m_edgeStart[i] = edges;
        edges += m_nodes[i].GetLinkCount();
    }
    // The extra entry closes the last node's range, so a reader can use i + 1 for any node.
    m_edgeStart[m_nodes.Count()] = edges;
    m_edges.SetAlloc(edges);
    for (CNavigationNode& node : m_nodes)
        for (unsigned i = 0; i < node.GetLinkCount(); ++i) {
            const CNavigationLink* link = node.GetLink(i);
            // Build lists a link only at its own ends, so GetOtherNode finds the far node here,
            // and IndexOf can subtract addresses because that node lies in m_nodes.
            m_edges.Add({IndexOf(link->GetOtherNode(&node)), link->GetCost(), link});
        }
    m_vertexStart.SetCount(m_links.Count() + 1);
    unsigned vertices = 0;
    for (unsigned i = 0; i < m_links.Count(); ++i) {
        m_vertexStart[i] = vertices;
        // The two extra vertices are the end nodes: a link with 3 intermediate points takes 5
        // vertices and has 4 segments.
        vertices += m_links[i].GetPointCount() + 2;
    }
    m_vertexStart[m_links.Count()] = vertices;
    m_vertices.SetAlloc(vertices);
    for (const CNavigationLink& link : m_links) {
        m_vertices.Add(link.GetNode1()->GetPosition());
        for (unsigned p = 0; p < link.GetPointCount(); ++p)
            m_vertices.Add(link.GetPoint(p));
        m_vertices.Add(link.GetNode2()->GetPosition());
    }
}

// Compares squares, which rank like the distances and save a root per segment. Every link has at
// least two vertices, so the first segment exists; last is the final vertex itself, and stopping
// before it keeps vertex[1] inside this link.
float CNavigationGraph::LinkDistanceSquared(unsigned link, const Coord3f& position) const {
    const Coord3f* vertex = m_vertices.Data() + m_vertexStart[link];
    const Coord3f* last = m_vertices.Data() + m_vertexStart[link + 1] - 1;
    float best = MapLayoutSegmentDistanceSquared(vertex[0], vertex[1], position);
    for (++vertex; vertex < last; ++vertex) {
        const float distance = MapLayoutSegmentDistanceSquared(vertex[0], vertex[1], position);
        if (distance < best)
            best = distance;
    }
    return best;
}

// A node is known by the address of its record, so links naming the same record share one node.
// All checks come before New, so a refused record leaves no half-filled node behind.
CNavigationNode* CNavigationGraph::FindOrAddNode(const void* nodeDef) {
    for (CNavigationNode& node : m_nodes)
        if (node.m_nodeDef == nodeDef)
            return &node;
    // Going past the reservation could move the array and break the node pointers that links
    // already hold.
    DATA_CHECK(m_nodes.Count() < m_nodeLimit, nullptr, "navigation: more nodes named than the %u defined",
               m_nodeLimit);
    DATA_CHECK(ProgressContentU32(nodeDef, ContentSchema::RECORD_TYPE) == MS::CONTENT_TYPE_NAV_NODE, nullptr,
               "navigation: a link names a record of type %u as a node",
               ProgressContentU32(nodeDef, ContentSchema::RECORD_TYPE));
    const uint32_t type = ProgressContentU32(nodeDef, MS::NODE_TYPE);
    DATA_CHECK(type <= 2, nullptr, "navigation: node type %u", type);
    CNavigationNode& node = m_nodes.New();
    node.m_nodeDef = nodeDef;
    node.m_id = ProgressContentU32(nodeDef, MS::NODE_ID);
    node.m_type = type;
    node.m_position = LoadPoint(static_cast<const uint8_t*>(nodeDef) + MS::NODE_POSITION);
    return &node;
}

// Turns each usable link record into a link and its nodes; a record that fails a check is skipped
// and the rest go on. The steps depend on their order: reserve, add links and nodes, then flatten.
void CNavigationGraph::Build(const void* const* linkDefs, unsigned linkCount, unsigned nodeDefCount) {
    Free();
    // Links and node lists point into both arrays: they never grow past this.
    m_nodes.SetAlloc(nodeDefCount);
    m_links.SetAlloc(linkCount);
    m_nodeLimit = nodeDefCount;
    for (unsigned i = 0; i < linkCount; ++i) {
        const void* linkDef = linkDefs[i];
        const void* nodeDef1 = ProgressContentSlot(linkDef, MS::LINK_NODE_1, MS::NODE_BYTES);
        const void* nodeDef2 = ProgressContentSlot(linkDef, MS::LINK_NODE_2, MS::NODE_BYTES);
        // A link must join two different nodes; one from a node to itself would enter that node's
        // list twice.
        if (!nodeDef1 || !nodeDef2 || nodeDef1 == nodeDef2)
            continue;
        const void* points = ProgressContentSlot(linkDef, MS::LINK_POINTS, MS::POINTS_BYTES);
        // No points record means a straight link from node to node.
        const uint32_t pointCount = points ? ProgressContentU32(points, MS::POINTS_COUNT) : 0;
        const uint8_t* pointData = nullptr;
        if (pointCount) {
            // The count is bounded before it is multiplied into a byte size below.
            if (!DATA_CHECK_OK(pointCount <= MS::LIST_MAX, "navigation: a link of %u points", pointCount))
                continue;
            // GetPoint reads these bytes without a check of its own, so the whole range has to be
            // established here.
            pointData = ContentArenaRange(ProgressContentU32(points, MS::POINTS_ENTRIES), pointCount * MS::POINT_BYTES);
            if (!DATA_CHECK_OK(pointData, "navigation: a link's %u points lie outside the content", pointCount))
                continue;
        }
        // If node 2 is refused, a node 1 made just now stays in m_nodes, perhaps without links.
        // The nearest-node search goes through links, so it does not return such a node.
        CNavigationNode* node1 = FindOrAddNode(nodeDef1);
        CNavigationNode* node2 = node1 ? FindOrAddNode(nodeDef2) : nullptr;
        if (!node2)
            continue;

        // Taken only once nothing can fail any more, so m_links holds complete links alone.
        CNavigationLink& link = m_links.New();
        link.m_linkDef = linkDef;
        link.m_node1 = node1;
        link.m_node2 = node2;
        link.m_points = points;
        link.m_pointCount = pointCount;
        link.m_pointData = pointData;
        link.m_direction = ProgressContentU32(linkDef, MS::LINK_DIRECTION);
        float length = 0.0f;
        // The length follows the bends. From (0,0,0) through (30,0,0) to (30,40,0) it is 30 + 40 =
        // 70, and with end types 0 and 1 the cost is 35.
        Coord3f from = node1->m_position;
        for (unsigned p = 0; p < pointCount; ++p) {
            const Coord3f to = link.GetPoint(p);
            length += PointDistance(from, to);
            from = to;
        }
        length += PointDistance(from, node2->m_position);
        link.m_cost = MapLayoutNodeTypeFactor(node1->m_type) * MapLayoutNodeTypeFactor(node2->m_type) * length;

        // The list chosen decides who can follow the link: GetLink reads m_bothWays and
        // m_oneWayFrom, so a one-way link shows up only at the node it leaves.
        switch (link.m_direction) {
            case CNavigationLink::DIRECTION_BOTH:
                node1->m_bothWays.Add(&link);
                node2->m_bothWays.Add(&link);
                break;
            case CNavigationLink::DIRECTION_FROM_NODE_1:
                node1->m_oneWayFrom.Add(&link);
                break;
            case CNavigationLink::DIRECTION_FROM_NODE_2:
                node2->m_oneWayFrom.Add(&link);
                break;
            // Though in no node's list, the link stays in m_links, and FindNearestLink can still
            // return it.
            default:  // a link nobody may follow
                break;
        }
    }
    ASSERT(m_links.Count() <= linkCount && m_nodes.Count() <= nodeDefCount);
    // Copies positions, costs and link lists, so it must run after the last link is in.
    BuildSearchData();
}

// The node count serves only as the limit; node records are reached through the links that name
// them.
void CNavigationGraph::BuildFromContent() {
    const Content::CContext* content = ContentContext();
    const unsigned linkCount = content->Count(MS::CONTENT_TYPE_NAV_LINK);
    TArray<const void*> linkDefs;
    linkDefs.SetAlloc(linkCount);
    uint32_t cursor = 0;
    while (const void* linkDef = content->GetNext(MS::CONTENT_TYPE_NAV_LINK, &cursor))
        if (linkDefs.Count() < linkCount)
            linkDefs.Add(linkDef);
    Build(linkDefs.Data(), linkDefs.Count(), content->Count(MS::CONTENT_TYPE_NAV_NODE));
}

const CNavigationLink* CNavigationGraph::FindNearestLink(const Coord3f& position) const {
    const CNavigationLink* nearest = nullptr;
    float best = 0.0f;
    for (unsigned i = 0; i < m_links.Count(); ++i) {
        const float distance = LinkDistanceSquared(i, position);
        // best starts at 0, which no distance can beat, so the first link is taken through the
        // null test.
        if (!nearest || distance < best) {
            nearest = &m_links[i];
            best = distance;
        }
    }
    return nearest;
}

// This need not be the closest node of all. At (0,5,0), a link from (-1000,0,0) to (1000,0,0)
// beats one that starts at (0,55,0) and leads away, so the answer is an end about 1000 away.
const CNavigationNode* CNavigationGraph::FindNearestNode(const Coord3f& position) const {
    const CNavigationLink* link = FindNearestLink(position);
    return link ? MapLayoutNearerLinkNode(link, position) : nullptr;
}

namespace {

// Non-negative floats order as their bit patterns (NaN after every number).
uint32_t CostKey(float cost) {
    // 1.0f becomes 0x3F800000 and 2.0f becomes 0x40000000, so the integers rank as the costs do.
    // Costs are lengths times positive factors, so the sign bit never upsets this.
    uint32_t bits;
    std::memcpy(&bits, &cost, sizeof bits);
    return bits;
}

}  // namespace

CNavigationPathFinder::CNavigationPathFinder() = default;

void CNavigationPathFinder::Reset(unsigned nodeCount) {
    m_queue.Free();
    m_nodes.Free();
    m_nodes.SetCount(nodeCount);
    m_generation = 0;
}

// Dijkstra's search over the flat edges. Links are appended to outPath without clearing it, and on
// failure it is left as it was. The search state lives in the finder, so one finder runs one
// search at a time.
bool CNavigationPathFinder::FindPath(const CNavigationGraph& graph, const Coord3f& start, const Coord3f& end,
                                     TArray<const CNavigationLink*>* outPath, const CNavigationNode** outStartNode) {
    ASSERTMSG(outPath, "outPath");
    ASSERTMSG(outStartNode, "outStartNode");
    if (!outPath || !outStartNode)
        return false;
    *outStartNode = nullptr;
    // A graph with the same node count reuses the array: marks from older searches carry another
    // generation.
    if (m_nodes.Count() != graph.GetNodeCount())
        Reset(graph.GetNodeCount());
    const uint32_t generation = ++m_generation;
    const CNavigationNode* endNode = graph.FindNearestNode(end);
    if (!endNode)
        return false;
    const CNavigationNode* startNode = graph.FindNearestNode(start);
    // Both lookups fail only for a graph without links, and the end lookup has already succeeded.
    ASSERTMSG(startNode, "navNode");

    // The standard heap functions keep the greatest element in front; the reversed comparison puts
    // the cheapest there.
    const auto later = [](const QueueEntry& a, const QueueEntry& b) { return a.key > b.key; };
    const auto push = [&](unsigned index, float cost) {
        m_queue.Add({CostKey(cost), index});
        std::push_heap(m_queue.Data(), m_queue.Data() + m_queue.Count(), later);
    };
    const unsigned seedIndex = graph.IndexOf(startNode);
    SearchNode& seed = m_nodes[seedIndex];
    // The walk from start to its node is part of every way, so it does not change which way wins.
    // The null previous ends the walk back.
    seed = {nullptr, nullptr, startNode, generation, 0, PointDistance(start, startNode->GetPosition())};
    push(seedIndex, seed.cost);

    bool found = false;
    while (m_queue.Count()) {
        std::pop_heap(m_queue.Data(), m_queue.Data() + m_queue.Count(), later);
        SearchNode& top = m_nodes[m_queue.Pop().node];
        if (top.settled == generation)
            continue;  // reached again more cheaply, and taken then
        top.settled = generation;
        // Tested when taken, not when first reached, since a cheaper way may still wait. With A to
        // B at 10, A to C at 3 and C to B at 4, B is queued at 10, then at 7, and taken at 7.
        if (top.node == endNode) {
            // The seed has no link, so a start and end at the same node succeed with no links
            // added.
            for (const SearchNode* step = &top; step; step = step->previous)
                if (step->via)
                    outPath->Add(step->via);
            *outStartNode = startNode;
            found = true;
            break;
        }
        const unsigned from = graph.IndexOf(top.node);
        const CNavigationGraph::Edge* edge = graph.m_edges.Data() + graph.m_edgeStart[from];
        const CNavigationGraph::Edge* edgeEnd = graph.m_edges.Data() + graph.m_edgeStart[from + 1];
        for (; edge < edgeEnd; ++edge) {
            const CNavigationLink* link = edge->link;
            const unsigned index = edge->to;
            const CNavigationNode* other = &graph.m_nodes[index];
            SearchNode& next = m_nodes[index];
            const float cost = top.cost + edge->cost;
            // A node is taken on its first way, and on a cheaper one found
            // while it still waits.
            if (next.generation == generation && (next.settled == generation || !(CostKey(cost) < CostKey(next.cost))))
                continue;
            // The braces are evaluated before the assignment, so next.generation is still the old
            // mark. The address of top stays good because m_nodes is not resized during a search.
            next = {link, &top, other, generation, next.generation == generation ? next.settled : 0, cost};
            push(index, cost);
        }
    }
    // Reaching the end leaves entries waiting; they must not leak into the next search.
    m_queue.Clear();
    return found;
}

}  // namespace MapLayoutClient
