#pragma once
// A map's navigation graph and the shortest way through it. The map's
// content carries navigation nodes (points of the map with a type) and
// links between two nodes, some one-way, some bending through intermediate
// points; the graph is built once when the game world starts and answers
// which link or node is nearest to a point and which links lead from one
// point of the map to another (the world map and the path display).
//
//   CNavigationGraph graph;
//   graph.Build(linkDefs, linkCount, nodeDefCount);
//   TArray<const CNavigationLink*> path;   // from the end back to the start
//   const CNavigationNode* start = nullptr;
//   if (finder.FindPath(graph, from, to, &path, &start)) ...
//
// Nodes and links live in two arrays reserved to the content's counts, so
// links and node lists point into them for the graph's life. Records come
// from content: a field that makes no sense (a node record of another type,
// a node count past the reservation) is logged and the link dropped.

#include <cstdint>
#include <cstring>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"

namespace MapLayoutClient {

class CNavigationLink;

class CNavigationNode {
public:
    const void* GetNodeDef() const { return m_nodeDef; }
    uint32_t GetId() const { return m_id; }
    // The both-ways links, then the one-way links that start here.
    const CNavigationLink* GetLink(unsigned index) const {
        if (index < m_bothWays.Count())
            return m_bothWays[index];
        index -= m_bothWays.Count();
        return index < m_oneWayFrom.Count() ? m_oneWayFrom[index] : nullptr;
    }
    unsigned GetLinkCount() const { return m_bothWays.Count() + m_oneWayFrom.Count(); }
    // The both-ways links, then the second one-way list, which the graph
    // builder leaves empty (so these are the both-ways links alone).
    const CNavigationLink* GetLink2(unsigned index) const;
    unsigned GetLinkCount2() const { return m_bothWays.Count() + m_oneWay2.Count(); }
    const Coord3f& GetPosition() const { return m_position; }
    uint32_t GetNodeType() const { return m_type; }

private:
    friend class CNavigationGraph;

    const void* m_nodeDef = nullptr;
    uint32_t m_id = 0;
    uint32_t m_type = 0;
    Coord3f m_position = {};
    TArray<const CNavigationLink*> m_bothWays{64};
    TArray<const CNavigationLink*> m_oneWay2{64};
    TArray<const CNavigationLink*> m_oneWayFrom{64};
};

class CNavigationLink {
public:
    static constexpr uint32_t DIRECTION_BOTH = 0;
    static constexpr uint32_t DIRECTION_FROM_NODE_1 = 1;
    static constexpr uint32_t DIRECTION_FROM_NODE_2 = 2;

    // The other end; null (and an assertion) for a node that is not an end.
    const CNavigationNode* GetOtherNode(const CNavigationNode* node) const;
    unsigned GetPointCount() const { return m_pointCount; }
    // Intermediate point index (below GetPointCount), node 1 to node 2.
    Coord3f GetPoint(unsigned index) const {
        Coord3f point;
        std::memcpy(&point, m_pointData + 12 * index, sizeof point);
        return point;
    }
    float GetCost() const { return m_cost; }
    const CNavigationNode* GetNode1() const { return m_node1; }
    const CNavigationNode* GetNode2() const { return m_node2; }
    uint32_t GetDirection() const { return m_direction; }
    // Both ends are type-2 nodes.
    bool IsType2Link() const { return m_node1->GetNodeType() == 2 && m_node2->GetNodeType() == 2; }
    const void* GetLinkDef() const { return m_linkDef; }
    // The points record {points, count}, or null.
    const void* GetPoints() const { return m_points; }

private:
    friend class CNavigationGraph;

    const void* m_linkDef = nullptr;
    const CNavigationNode* m_node1 = nullptr;
    const CNavigationNode* m_node2 = nullptr;
    const uint8_t* m_pointData = nullptr;  // m_pointCount × three floats
    const void* m_points = nullptr;
    uint32_t m_pointCount = 0;
    uint32_t m_direction = 0;
    float m_cost = 0.0f;
};

class CNavigationGraph {
public:
    CNavigationGraph() = default;
    ~CNavigationGraph();
    CNavigationGraph(const CNavigationGraph&) = delete;
    CNavigationGraph& operator=(const CNavigationGraph&) = delete;

    // Builds the graph of the link records in order (any graph before is
    // freed): nodes are made as links name them, at most nodeDefCount.
    void Build(const void* const* linkDefs, unsigned linkCount, unsigned nodeDefCount);
    // Builds from the calling thread's content (types 248 and 249).
    void BuildFromContent();
    void Free();

    unsigned GetNodeCount() const { return m_nodes.Count(); }
    const CNavigationNode& GetNode(unsigned index) const { return m_nodes[index]; }
    unsigned GetLinkCount() const { return m_links.Count(); }
    const CNavigationLink& GetLink(unsigned index) const { return m_links[index]; }
    unsigned IndexOf(const CNavigationNode* node) const { return static_cast<unsigned>(node - m_nodes.Data()); }

    // The link whose polyline is nearest (the first of equals); null without links.
    const CNavigationLink* FindNearestLink(const Coord3f& position) const;
    // The nearer end of that link; null without links.
    const CNavigationNode* FindNearestNode(const Coord3f& position) const;

private:
    friend class CNavigationPathFinder;

    // The links a search follows from a node, flat: node i's are
    // m_edges[m_edgeStart[i]] up to m_edges[m_edgeStart[i + 1]], in GetLink order.
    struct Edge {
        unsigned to;
        float cost;
        const CNavigationLink* link;
    };

    CNavigationNode* FindOrAddNode(const void* nodeDef);
    // The flat copies the searches read, made once the links are in.
    void BuildSearchData();
    float LinkDistanceSquared(unsigned link, const Coord3f& position) const;

    TArray<CNavigationNode> m_nodes;
    TArray<CNavigationLink> m_links;
    unsigned m_nodeLimit = 0;
    TArray<unsigned> m_edgeStart;
    TArray<Edge> m_edges;
    // Every link's polyline, flat: link i's vertices from m_vertexStart[i]
    // up to m_vertexStart[i + 1].
    TArray<unsigned> m_vertexStart;
    TArray<Coord3f> m_vertices;
};

// The cost of a link: factor(node-1 type) × factor(node-2 type) × length,
// the factor 1 for type 0 and 0.5 for types 1 and 2.
float MapLayoutNodeTypeFactor(uint32_t nodeType);

class CNavigationPathFinder {
public:
    CNavigationPathFinder();
    CNavigationPathFinder(const CNavigationPathFinder&) = delete;
    CNavigationPathFinder& operator=(const CNavigationPathFinder&) = delete;

    // One search node per graph node (after a build; the search state is reset).
    void Reset(unsigned nodeCount);
    // Whether a way leads from the node nearest to start to the node nearest
    // to end. outPath receives the links from the end back to the start,
    // outStartNode the node nearest to start (null first).
    bool FindPath(const CNavigationGraph& graph, const Coord3f& start, const Coord3f& end,
                  TArray<const CNavigationLink*>* outPath, const CNavigationNode** outStartNode);

private:
    struct SearchNode {
        const CNavigationLink* via = nullptr;
        const SearchNode* previous = nullptr;
        const CNavigationNode* node = nullptr;
        uint32_t generation = 0;  // reached in the search of that generation
        uint32_t settled = 0;     // its cheapest way known in that generation
        float cost = 0.0f;
    };
    // The queue: a binary min-heap of {cost bits, search node}, where a node
    // whose cost fell is pushed again and its older entry skipped.
    struct QueueEntry {
        uint32_t key;
        unsigned node;
    };

    TArray<SearchNode> m_nodes;
    uint32_t m_generation = 0;
    TArray<QueueEntry> m_queue;
};

}  // namespace MapLayoutClient
