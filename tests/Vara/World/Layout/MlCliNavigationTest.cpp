// The navigation graph built from content: its links and their costs, the
// nearest link and node against a brute-force loop, and paths against a
// plain Dijkstra over the same content.

#include <cmath>
#include <functional>
#include <map>
#include <queue>
#include <random>
#include <set>

#include "tests/Vara/World/Layout/MlTestSupport.h"

using namespace MapLayoutClient;

namespace {

struct NodeDesc {
    uint32_t id;
    Coord3f position;
    uint32_t type;
};
struct LinkDesc {
    unsigned node1, node2;  // indices into the node specs
    uint32_t direction;
    std::vector<Coord3f> points;
};

double Distance(const Coord3f& a, const Coord3f& b) {
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

std::vector<Coord3f> Polyline(const std::vector<NodeDesc>& nodes, const LinkDesc& link) {
    std::vector<Coord3f> line = {nodes[link.node1].position};
    line.insert(line.end(), link.points.begin(), link.points.end());
    line.push_back(nodes[link.node2].position);
    return line;
}

// The distance to a polyline by sampling each segment finely.
double SampledDistance(const std::vector<Coord3f>& line, const Coord3f& p) {
    double best = 1e300;
    for (size_t s = 0; s + 1 < line.size(); ++s)
        for (int i = 0; i <= 4000; ++i) {
            const float t = i / 4000.0f;
            const Coord3f q = {line[s].x + t * (line[s + 1].x - line[s].x), line[s].y + t * (line[s + 1].y - line[s].y),
                               line[s].z + t * (line[s + 1].z - line[s].z)};
            best = std::min(best, Distance(q, p));
        }
    return best;
}

double Factor(uint32_t type) { return type == 0 ? 1.0 : 0.5; }

double LinkCost(const std::vector<NodeDesc>& nodes, const LinkDesc& link) {
    const std::vector<Coord3f> line = Polyline(nodes, link);
    double length = 0.0;
    for (size_t s = 0; s + 1 < line.size(); ++s)
        length += Distance(line[s], line[s + 1]);
    return Factor(nodes[link.node1].type) * Factor(nodes[link.node2].type) * length;
}

class MlCliNavigationTest : public MapLayoutTest {
protected:
    void Write(const std::vector<NodeDesc>& nodes, const std::vector<LinkDesc>& links) {
        CMlPackWriter w;
        std::vector<uint32_t> offsets;
        for (const NodeDesc& node : nodes)
            offsets.push_back(w.AddNode(node.id, node.position, node.type));
        for (const LinkDesc& link : links)
            w.AddLink(offsets[link.node1], offsets[link.node2], link.direction, link.points);
        Load(w);
        Layout()->OnMapEnter();
    }
    static std::vector<uint32_t> Ids(const TArray<const CNavigationLink*>& path) {
        std::vector<uint32_t> ids;
        for (const CNavigationLink* link : path)
            ids.push_back(link->GetNode1()->GetId() * 100 + link->GetNode2()->GetId());
        return ids;
    }
};

TEST_F(MlCliNavigationTest, LinksFollowTheirDirectionsAndCostByTheirEndsTypes) {
    const std::vector<NodeDesc> nodes = {
        {1, {0, 0, 0}, 0}, {2, {100, 0, 0}, 1}, {3, {100, 100, 0}, 1}, {4, {0, 100, 0}, 2}, {5, {500, 500, 0}, 0}};
    Write(nodes, {
                     {0, 0, 0, {}},                   // both ends the same node: skipped
                     {1, 2, 0, {}},                   // type 1 to type 1: a quarter of 100
                     {0, 3, 0, {{0, 50, 0}}},         // type 0 to type 2 through a point: half of 100
                     {0, 1, 1, {}},                   // one way from node 1 (id 1) to node 2 (id 2)
                     {3, 2, 2, {}},                   // one way from node 2 (id 3) to node 1 (id 4)
                     {3, 4, 7, {}},                   // a direction nobody follows
                 });
    const CNavigationGraph& graph = Layout()->GetNavigation();
    ASSERT_EQ(graph.GetLinkCount(), 5u);
    ASSERT_EQ(graph.GetNodeCount(), 5u);
    EXPECT_TRUE(Layout()->HasNavigation());
    EXPECT_FLOAT_EQ(graph.GetLink(0).GetCost(), 25.0f);
    EXPECT_FLOAT_EQ(graph.GetLink(1).GetCost(), 50.0f);
    EXPECT_EQ(graph.GetLink(1).GetPointCount(), 1u);
    EXPECT_FALSE(graph.GetLink(0).IsType2Link());

    // Node lists: both-ways links first, then one-way links that start there.
    const CNavigationNode& first = graph.GetNode(0);   // id 2 (the first link named it first)
    const CNavigationNode& second = graph.GetNode(1);  // id 3
    EXPECT_EQ(first.GetId(), 2u);
    EXPECT_EQ(first.GetLinkCount(), 1u);   // the one-way link from id 1 does not start here
    EXPECT_EQ(second.GetLinkCount(), 2u);  // 2-3, then the one-way link to id 4
    const CNavigationNode* node1 = Layout()->FindNearestNavigationNode({-1, -1, 0});
    ASSERT_NE(node1, nullptr);
    EXPECT_EQ(node1->GetId(), 1u);
    EXPECT_EQ(node1->GetLinkCount(), 2u);
    EXPECT_EQ(node1->GetLinkCount2(), 1u);  // the builder fills no second one-way list

    // From id 1 to id 2 the one-way link goes; back it does not (via id 4 and 3 instead).
    TArray<const CNavigationLink*> path;
    const CNavigationNode* start = nullptr;
    ASSERT_TRUE(Layout()->FindNavigationPath({1, 0, 0}, {99, 0, 0}, &path, &start));
    EXPECT_EQ(Ids(path), std::vector<uint32_t>{102});
    EXPECT_EQ(start, node1);
    path.Clear();
    ASSERT_TRUE(Layout()->FindNavigationPath({99, 1, 0}, {1, 1, 0}, &path, &start));
    EXPECT_EQ(Ids(path), (std::vector<uint32_t>{104, 403, 203}));  // 2-3, 3-4, 4-1, from the end back
    EXPECT_EQ(start->GetId(), 2u);
    // Id 5 is reached by no followable link.
    path.Clear();
    EXPECT_FALSE(Layout()->FindNavigationPath({0, 0, 0}, {500, 499, 0}, &path, &start));
    EXPECT_EQ(start, nullptr);
    // Start and end nearest to the same node: no links, that node.
    EXPECT_TRUE(Layout()->FindNavigationPath({-3, 1, 0}, {1, -3, 0}, &path, &start));
    EXPECT_EQ(path.Count(), 0u);
    EXPECT_EQ(start, node1);

    float t = -1.0f;
    EXPECT_FLOAT_EQ(MapLayoutLinkProject(&graph.GetLink(0), {100, 50, 10}, &t), 10.0f);
    EXPECT_FLOAT_EQ(t, 0.5f);
    MapLayoutLinkProject(&graph.GetLink(1), {0, 50, 0}, &t);  // the bend in the middle of its two segments
    EXPECT_FLOAT_EQ(t, 0.5f);

    Layout()->ClearNavigation();
    EXPECT_FALSE(Layout()->HasNavigation());
    EXPECT_EQ(Layout()->FindNearestNavigationLink({0, 0, 0}), nullptr);
    EXPECT_FALSE(Layout()->FindNavigationPath({0, 0, 0}, {1, 1, 0}, &path, &start));
}

TEST_F(MlCliNavigationTest, AWayFoundCheaperLaterReplacesTheFirstOne) {
    // 1-2 bends far out (about 1887); 1-3-2 costs 1000. 2 is reached first,
    // through the bend, and the cheaper way through 3 replaces it.
    Write({{1, {0, 0, 0}, 0}, {2, {1000, 0, 0}, 0}, {3, {500, 0, 0}, 0}},
          {{0, 1, 0, {{500, 800, 0}}}, {0, 2, 0, {}}, {2, 1, 0, {}}});
    TArray<const CNavigationLink*> path;
    const CNavigationNode* start = nullptr;
    ASSERT_TRUE(Layout()->FindNavigationPath({0, 0, 0}, {1001, 0, 0}, &path, &start));
    EXPECT_EQ(Ids(path), (std::vector<uint32_t>{302, 103}));
}

TEST_F(MlCliNavigationTest, NearestLinksAndPathsMatchBruteForceAndDijkstraOnRandomGraphs) {
    std::mt19937 random(1978);
    std::uniform_real_distribution<float> coordinate(0.0f, 2000.0f), height(-50.0f, 50.0f);
    // Six graphs in one content: each round builds its own from its links.
    constexpr int ROUNDS = 6;
    std::vector<NodeDesc> roundNodes[ROUNDS];
    std::vector<LinkDesc> roundLinks[ROUNDS];
    CMlPackWriter w;
    for (int round = 0; round < ROUNDS; ++round) {
        const unsigned nodeCount = 20 + round * 15;
        std::vector<uint32_t> offsets;
        for (unsigned i = 0; i < nodeCount; ++i) {
            roundNodes[round].push_back({round * 1000u + i + 1, {coordinate(random), coordinate(random), height(random)},
                                         uint32_t(random() % 3)});
            offsets.push_back(w.AddNode(roundNodes[round].back().id, roundNodes[round].back().position,
                                        roundNodes[round].back().type));
        }
        for (unsigned i = 0; i < nodeCount * 2; ++i) {
            LinkDesc link = {unsigned(random() % nodeCount), unsigned(random() % nodeCount), uint32_t(random() % 4), {}};
            link.direction = link.direction == 3 ? 0 : link.direction;
            for (unsigned p = random() % 3; p > 0; --p)
                link.points.push_back({coordinate(random), coordinate(random), height(random)});
            roundLinks[round].push_back(link);
            w.AddLink(offsets[link.node1], offsets[link.node2], link.direction, link.points);
        }
    }
    Load(w);
    std::vector<const void*> linkDefs;
    uint32_t cursor = 0;
    while (const void* linkDef = ContentContext()->GetNext(MapLayoutSchema::CONTENT_TYPE_NAV_LINK, &cursor))
        linkDefs.push_back(linkDef);
    size_t firstLink = 0;
    unsigned pathsFound = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        const std::vector<NodeDesc>& nodes = roundNodes[round];
        const std::vector<LinkDesc>& links = roundLinks[round];
        CNavigationGraph graph;
        graph.Build(linkDefs.data() + firstLink, static_cast<unsigned>(links.size()),
                    static_cast<unsigned>(nodes.size()));
        firstLink += links.size();
        CNavigationPathFinder finder;
        finder.Reset(graph.GetNodeCount());

        // The kept links, in content order, with the oracle's adjacency.
        std::vector<const LinkDesc*> kept;
        std::map<uint32_t, std::vector<std::pair<uint32_t, double>>> edges;
        for (const LinkDesc& link : links) {
            if (link.node1 == link.node2)
                continue;
            kept.push_back(&link);
            const uint32_t a = nodes[link.node1].id, b = nodes[link.node2].id;
            const double cost = LinkCost(nodes, link);
            if (link.direction != 2)
                edges[a].push_back({b, cost});
            if (link.direction != 1)
                edges[b].push_back({a, cost});
        }
        ASSERT_EQ(graph.GetLinkCount(), kept.size());
        for (unsigned i = 0; i < kept.size(); ++i)
            EXPECT_NEAR(graph.GetLink(i).GetCost(), LinkCost(nodes, *kept[i]), 1e-3 * LinkCost(nodes, *kept[i]) + 1e-3);

        for (int query = 0; query < 12; ++query) {
            const Coord3f p = {coordinate(random), coordinate(random), height(random)};
            // Nearest link by brute force over sampled polylines.
            double best = 1e300;
            for (const LinkDesc* link : kept)
                best = std::min(best, SampledDistance(Polyline(nodes, *link), p));
            const CNavigationLink* nearest = graph.FindNearestLink(p);
            ASSERT_NE(nearest, nullptr);
            EXPECT_NEAR(MapLayoutLinkDistance(nearest, p), best, 1.0);
            const CNavigationNode* nearer = graph.FindNearestNode(p);
            const double d1 = Distance(nearest->GetNode1()->GetPosition(), p);
            const double d2 = Distance(nearest->GetNode2()->GetPosition(), p);
            EXPECT_EQ(nearer, d2 < d1 ? nearest->GetNode2() : nearest->GetNode1());
        }

        for (int query = 0; query < 20; ++query) {
            const Coord3f from = {coordinate(random), coordinate(random), 0.0f};
            const Coord3f to = {coordinate(random), coordinate(random), 0.0f};
            const CNavigationNode* startNode = graph.FindNearestNode(from);
            const CNavigationNode* endNode = graph.FindNearestNode(to);
            // Plain Dijkstra over the oracle's adjacency.
            std::map<uint32_t, double> distance;
            using Item = std::pair<double, uint32_t>;
            std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
            distance[startNode->GetId()] = Distance(from, startNode->GetPosition());
            queue.push({distance[startNode->GetId()], startNode->GetId()});
            while (!queue.empty()) {
                const auto [d, id] = queue.top();
                queue.pop();
                if (d > distance[id])
                    continue;
                for (const auto& [next, cost] : edges[id])
                    if (!distance.count(next) || d + cost < distance[next]) {
                        distance[next] = d + cost;
                        queue.push({d + cost, next});
                    }
            }
            TArray<const CNavigationLink*> path;
            const CNavigationNode* start = nullptr;
            const bool found = finder.FindPath(graph, from, to, &path, &start);
            ASSERT_EQ(found, distance.count(endNode->GetId()) != 0) << round << " " << query;
            if (!found)
                continue;
            ++pathsFound;
            EXPECT_EQ(start, startNode);
            // The links lead from the start to the end along their directions.
            const CNavigationNode* at = startNode;
            double cost = Distance(from, startNode->GetPosition());
            for (unsigned i = path.Count(); i-- > 0;) {
                const CNavigationLink* link = path[i];
                const bool forward = link->GetNode1() == at && link->GetDirection() != 2;
                const bool backward = link->GetNode2() == at && link->GetDirection() != 1;
                ASSERT_TRUE(forward || backward);
                at = link->GetOtherNode(at);
                cost += link->GetCost();
            }
            EXPECT_EQ(at, endNode);
            const double expected = distance[endNode->GetId()];
            EXPECT_NEAR(cost, expected, 1e-4 * expected + 1e-3) << round << " " << query;
        }
    }
    EXPECT_GT(pathsFound, 40u);  // most of the 120 queries find a way
}

TEST_F(MlCliNavigationTest, LinksNamingRecordsOfAnotherKindAreDropped) {
    CMlPackWriter w;
    const uint32_t a = w.AddNode(1, {0, 0, 0}, 0);
    const uint32_t b = w.AddNode(2, {10, 0, 0}, 0);
    const uint32_t bad = w.AddNode(3, {20, 0, 0}, 9);  // no such node type
    const uint32_t map = w.AddMap(30, 1);
    w.AddLink(a, b, 0);
    w.AddLink(a, map, 0);   // a map record as a node
    w.AddLink(b, bad, 0);
    w.AddLink(a, 0, 0);     // one end missing
    Load(w);
    const unsigned failures = DataCheckGetFailures();
    Layout()->OnMapEnter();
    EXPECT_EQ(Layout()->GetNavigation().GetLinkCount(), 1u);
    EXPECT_EQ(Layout()->GetNavigation().GetNodeCount(), 2u);
    EXPECT_EQ(DataCheckGetFailures(), failures + 2);
}

}  // namespace
