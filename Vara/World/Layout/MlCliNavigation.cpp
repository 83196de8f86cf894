// The navigation graph: building it from the link records, the nearest link
// and node, and the cheapest way between two points.

#include "Vara/World/Layout/MlCliNavigation.h"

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

Coord3f LoadPoint(const uint8_t* bytes) {
    Coord3f point;
    std::memcpy(&point, bytes, sizeof point);
    return point;
}

float PointDistance(const Coord3f& a, const Coord3f& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Non-negative floats order as their bit patterns.
uint64_t CostKey(float cost) {
    uint32_t bits;
    std::memcpy(&bits, &cost, sizeof bits);
    return bits;
}

}  // namespace

const CNavigationLink* CNavigationNode::GetLink(unsigned index) const {
    if (index < m_bothWays.Count())
        return m_bothWays[index];
    index -= m_bothWays.Count();
    return index < m_oneWayFrom.Count() ? m_oneWayFrom[index] : nullptr;
}

const CNavigationLink* CNavigationNode::GetLink2(unsigned index) const {
    if (index < m_bothWays.Count())
        return m_bothWays[index];
    index -= m_bothWays.Count();
    return index < m_oneWay2.Count() ? m_oneWay2[index] : nullptr;
}

const CNavigationNode* CNavigationLink::GetOtherNode(const CNavigationNode* node) const {
    if (node == m_node1)
        return m_node2;
    if (node == m_node2)
        return m_node1;
    ASSERTMSG(false, "Node is not in link");
    return nullptr;
}

Coord3f CNavigationLink::GetPoint(unsigned index) const {
    ASSERT(index < m_pointCount);
    return LoadPoint(m_pointData + 12 * index);
}

float MapLayoutNodeTypeFactor(uint32_t nodeType) { return nodeType == 0 ? 1.0f : 0.5f; }

CNavigationGraph::~CNavigationGraph() { Free(); }

void CNavigationGraph::Free() {
    m_links.Free();
    m_nodes.Free();
    m_nodeLimit = 0;
}

CNavigationNode* CNavigationGraph::FindOrAddNode(const void* nodeDef) {
    for (CNavigationNode& node : m_nodes)
        if (node.m_nodeDef == nodeDef)
            return &node;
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
        if (!nodeDef1 || !nodeDef2 || nodeDef1 == nodeDef2)
            continue;
        const void* points = ProgressContentSlot(linkDef, MS::LINK_POINTS, MS::POINTS_BYTES);
        const uint32_t pointCount = points ? ProgressContentU32(points, MS::POINTS_COUNT) : 0;
        const uint8_t* pointData = nullptr;
        if (pointCount) {
            if (!DATA_CHECK_OK(pointCount <= MS::LIST_MAX, "navigation: a link of %u points", pointCount))
                continue;
            pointData = ContentArenaRange(ProgressContentU32(points, MS::POINTS_ENTRIES), pointCount * MS::POINT_BYTES);
            if (!DATA_CHECK_OK(pointData, "navigation: a link's %u points lie outside the content", pointCount))
                continue;
        }
        CNavigationNode* node1 = FindOrAddNode(nodeDef1);
        CNavigationNode* node2 = node1 ? FindOrAddNode(nodeDef2) : nullptr;
        if (!node2)
            continue;

        CNavigationLink& link = m_links.New();
        link.m_linkDef = linkDef;
        link.m_node1 = node1;
        link.m_node2 = node2;
        link.m_points = points;
        link.m_pointCount = pointCount;
        link.m_pointData = pointData;
        link.m_direction = ProgressContentU32(linkDef, MS::LINK_DIRECTION);
        float length = 0.0f;
        Coord3f from = node1->m_position;
        for (unsigned p = 0; p < pointCount; ++p) {
            const Coord3f to = link.GetPoint(p);
            length += PointDistance(from, to);
            from = to;
        }
        length += PointDistance(from, node2->m_position);
        link.m_cost = MapLayoutNodeTypeFactor(node1->m_type) * MapLayoutNodeTypeFactor(node2->m_type) * length;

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
            default:  // a link nobody may follow
                break;
        }
    }
    ASSERT(m_links.Count() <= linkCount && m_nodes.Count() <= nodeDefCount);
}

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
    for (const CNavigationLink& link : m_links) {
        const float distance = MapLayoutLinkDistance(&link, position);
        if (!nearest || distance < best) {
            nearest = &link;
            best = distance;
        }
    }
    return nearest;
}

const CNavigationNode* CNavigationGraph::FindNearestNode(const Coord3f& position) const {
    const CNavigationLink* link = FindNearestLink(position);
    return link ? MapLayoutNearerLinkNode(link, position) : nullptr;
}

CNavigationPathFinder::CNavigationPathFinder() : m_queue(static_cast<int>(offsetof(SearchNode, link))) {}

void CNavigationPathFinder::Reset(unsigned nodeCount) {
    m_queue.Clear();
    m_nodes.Free();
    m_nodes.SetCount(nodeCount);
    m_generation = 0;
}

bool CNavigationPathFinder::FindPath(const CNavigationGraph& graph, const Coord3f& start, const Coord3f& end,
                                     TArray<const CNavigationLink*>* outPath, const CNavigationNode** outStartNode) {
    ASSERTMSG(outPath, "outPath");
    ASSERTMSG(outStartNode, "outStartNode");
    if (!outPath || !outStartNode)
        return false;
    *outStartNode = nullptr;
    if (m_nodes.Count() != graph.GetNodeCount())
        Reset(graph.GetNodeCount());
    const uint32_t generation = ++m_generation;
    const CNavigationNode* endNode = graph.FindNearestNode(end);
    if (!endNode)
        return false;
    const CNavigationNode* startNode = graph.FindNearestNode(start);
    ASSERTMSG(startNode, "navNode");

    SearchNode* seed = &m_nodes[graph.IndexOf(startNode)];
    seed->generation = generation;
    seed->node = startNode;
    seed->via = nullptr;
    seed->previous = nullptr;
    seed->cost = PointDistance(start, startNode->GetPosition());
    m_queue.Push(seed, CostKey(seed->cost));

    bool found = false;
    while (SearchNode* top = m_queue.Pop()) {
        if (top->node == endNode) {
            for (const SearchNode* step = top; step; step = step->previous)
                if (step->via)
                    outPath->Add(step->via);
            *outStartNode = startNode;
            found = true;
            break;
        }
        const unsigned links = top->node->GetLinkCount();
        for (unsigned i = 0; i < links; ++i) {
            const CNavigationLink* link = top->node->GetLink(i);
            const CNavigationNode* other = link->GetOtherNode(top->node);
            SearchNode* next = &m_nodes[graph.IndexOf(other)];
            const float cost = top->cost + link->GetCost();
            if (next->generation == generation) {
                // A cheaper way to a node still waiting replaces the one it had.
                if (!m_queue.GetLink(next)->IsLinked() || !(cost < next->cost))
                    continue;
                next->previous = top;
                next->via = link;
                next->cost = cost;
                m_queue.SetKey(next, CostKey(cost));
                continue;
            }
            next->generation = generation;
            next->node = other;
            next->previous = top;
            next->via = link;
            next->cost = cost;
            m_queue.Push(next, CostKey(cost));
        }
    }
    m_queue.Clear();
    return found;
}

}  // namespace MapLayoutClient
