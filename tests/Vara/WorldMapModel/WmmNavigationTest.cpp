// The route to a destination over a navigation graph written as content and
// built by the map layout: the full search, the splices the walk makes, the
// budget that sends it back to a full search, the chevrons and their fades,
// the stop between two type-2 nodes, and graphs that offer no way on.

#include <cmath>
#include <vector>

#include "Vara/World/Layout/MlCliNavigation.h"
#include "Vara/WorldMapModel/WmmNavigation.h"
#include "tests/Support/LogCapture.h"
#include "tests/Vara/World/Layout/MlTestSupport.h"
#include "tests/Vara/WorldMapModel/WmmFixture.h"

using MapLayoutClient::CNavigationLink;

namespace wmm_navigation_test {

constexpr uint32_t HERO = 7;

struct Node {
    uint32_t id;
    Coord3f position;
    uint32_t type = 0;
};
struct Edge {
    unsigned a, b;  // indices into the nodes
    uint32_t direction = 0;
};

// The map layout's graph with a map of 10000 × 10000 units.
class CTestGraph final : public IWmmNavigationGraph {
public:
    bool FindRoute(const Coord3f& from, const Coord3f& to, TArray<const Link*>* outRoute,
                   const Node** outStart) override {
        return WmmNavigationGraphGet()->FindRoute(from, to, outRoute, outStart);
    }
    const Link* FindNearestLink(const Coord3f& position) override {
        return WmmNavigationGraphGet()->FindNearestLink(position);
    }
    bool GetCurrentMapRect(float out[4]) override {
        out[0] = 0, out[1] = -5000, out[2] = 10000, out[3] = 5000;
        return true;
    }
};

class WmmNavigationTest : public MapLayoutTest {
protected:
    void Write(const std::vector<Node>& nodes, const std::vector<Edge>& edges) {
        CMlPackWriter w;
        std::vector<uint32_t> offsets;
        for (const Node& node : nodes)
            offsets.push_back(w.AddNode(node.id, node.position, node.type));
        for (const Edge& edge : edges)
            w.AddLink(offsets[edge.a], offsets[edge.b], edge.direction);
        Load(w);
        Layout()->OnMapEnter();
    }
    void TearDown() override {
        if (route && route->GetRendererCount()) {
            route->HideOnRenderer(&renderer);
            route->RemoveRenderer(&renderer);
        }
        route.reset();
        MapLayoutTest::TearDown();
    }
    // Puts the hero at the position, makes the route and shows it.
    void Start(const Coord3f& hero, const Coord3f& destination) {
        game.controlled = HERO;
        game.characters[HERO] = {hero, {0, true, 0}, true};
        route.emplace(&game, &graph, destination);
        route->AddRenderer(&renderer, 10, 0.0f);
        route->ShowOnRenderer(&renderer);
    }
    void Walk(const Coord3f& to) {
        game.characters[HERO].position = to;
        route->Advance(0.04f);
    }
    // The route's links as "ab" of their ends' ids, destination end first.
    std::vector<std::string> Links() const {
        std::vector<std::string> ids;
        for (const CNavigationLink* link : route->GetRoute())
            ids.push_back(std::to_string(link->GetNode1()->GetId()) + std::to_string(link->GetNode2()->GetId()));
        return ids;
    }
    std::vector<float> ChevronXs() const {
        std::vector<float> xs;
        for (const WmmNavigation::Chevron& chevron : route->GetChevrons())
            xs.push_back(std::round(chevron.x * 100.0f) / 100.0f);  // to the hundredth
        return xs;
    }
    std::vector<uint32_t> InstanceAlphas() const {
        std::vector<uint32_t> alphas;
        const CWmmQuad* quad = route->GetRendererModel(&renderer);
        for (const WmmInstance& instance : quad->GetInstances())
            alphas.push_back(instance.color >> 24);
        return alphas;
    }

    static bool Logged(const std::vector<std::string>& lines, const char* text) {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    wmmtest::FakeGame game;
    wmmtest::FakeRenderer renderer;
    CTestGraph graph;
    std::optional<WmmNavigation> route;
};

// A corridor of nodes 1500 apart along x, with a 900-unit tooth north of
// nodes 2 and 3 (ids 5 and 6).
const std::vector<Node> COMB = {{1, {0, 0, 0}},    {2, {1500, 0, 0}}, {3, {3000, 0, 0}},
                                {4, {4500, 0, 0}}, {5, {1500, 900, 0}}, {6, {3000, 900, 0}}};
const std::vector<Edge> COMB_LINKS = {{0, 1}, {1, 2}, {2, 3}, {1, 4}, {2, 5}};

TEST_F(WmmNavigationTest, TheRouteStaysNearItsLastLinkAndShrinksWhenTheHeroPassesANode) {
    Write(COMB, COMB_LINKS);
    Start({0, 0, 0}, {4500, 0, 0});
    EXPECT_EQ(Links(), (std::vector<std::string>{"34", "23", "12"}));
    EXPECT_EQ(route->GetStartNode()->GetId(), 1u);
    EXPECT_EQ(route->GetDestinationNode()->GetId(), 4u);
    EXPECT_EQ(route->GetControlPoints().Count(), 4u);
    EXPECT_EQ(route->GetFullSearchCount(), 1u);

    // 300 units behind the route's last link, past its end: nothing changes.
    Walk({-300, 0, 0});
    EXPECT_EQ(Links(), (std::vector<std::string>{"34", "23", "12"}));
    EXPECT_EQ(route->GetFullSearchCount(), 1u);

    // Past node 2, on the second-to-last link: the last one goes, and with
    // it the first control point.
    Walk({1700, 0, 0});
    EXPECT_EQ(Links(), (std::vector<std::string>{"34", "23"}));
    EXPECT_EQ(route->GetStartNode()->GetId(), 2u);
    ASSERT_EQ(route->GetControlPoints().Count(), 3u);
    EXPECT_FLOAT_EQ(route->GetControlPoints()[0].x, 1500.0f);
    EXPECT_EQ(route->GetFullSearchCount(), 1u);

    // A new destination is a new search.
    route->SetDestination({0, 0, 0});
    EXPECT_EQ(route->GetFullSearchCount(), 2u);
    EXPECT_EQ(route->GetDestinationNode()->GetId(), 1u);
}

TEST_F(WmmNavigationTest, SplicesThatAddFiveHundredUnitsSendTheNextChangeToAFullSearch) {
    Write(COMB, COMB_LINKS);
    Start({1500, 0, 0}, {4500, 0, 0});
    EXPECT_EQ(Links(), (std::vector<std::string>{"34", "23"}));

    // Up node 2's tooth: its link is hooked on at node 2 (900 units added).
    Walk({1500, 500, 0});
    EXPECT_EQ(Links(), (std::vector<std::string>{"34", "23", "25"}));
    EXPECT_EQ(route->GetStartNode()->GetId(), 5u);
    EXPECT_FLOAT_EQ(route->GetSpliceCost(), 900.0f);
    EXPECT_EQ(route->GetFullSearchCount(), 1u);
    // The drawn route runs from the tooth's end to the destination.
    ASSERT_EQ(route->GetControlPoints().Count(), 4u);
    EXPECT_FLOAT_EQ(route->GetControlPoints()[0].y, 900.0f);

    // Over to node 3's tooth: a splice would do, but the budget is spent.
    Walk({3000, 500, 0});
    EXPECT_EQ(route->GetFullSearchCount(), 2u);
    EXPECT_FLOAT_EQ(route->GetSpliceCost(), 0.0f);
    EXPECT_EQ(route->GetDestinationNode()->GetId(), 4u);
}

TEST_F(WmmNavigationTest, FiveChevronsMarchTheSecondFadingOutAndTheLastFadingIn) {
    Write(COMB, COMB_LINKS);
    Start({0, 0, 0}, {4500, 0, 0});
    EXPECT_EQ(ChevronXs(), (std::vector<float>{0, 32, 64, 96, 128}));
    EXPECT_NEAR(route->GetChevrons()[0].rotation, -1.5707964f, 1e-6f);  // heading east
    route->Advance(0.04f);
    EXPECT_EQ(InstanceAlphas(), (std::vector<uint32_t>{0, 255, 255, 255, 0}));

    // Halfway to the second chevron.
    Walk({16, 0, 0});
    EXPECT_EQ(ChevronXs(), (std::vector<float>{0, 32, 64, 96, 128}));
    EXPECT_EQ(InstanceAlphas(), (std::vector<uint32_t>{0, 127, 255, 255, 127}));

    // Past it: the first goes and one comes on at the far end.
    Walk({40, 0, 0});
    EXPECT_EQ(ChevronXs(), (std::vector<float>{32, 64, 96, 128, 160}));

    // Back behind the first chevron: chevrons come in before it.
    Walk({-20, 0, 0});
    EXPECT_EQ(ChevronXs(), (std::vector<float>{0, 32, 64, 96, 128}));
}

TEST_F(WmmNavigationTest, TheDrawingStopsAtTheFirstPairOfTypeTwoNodesWithItsHighlight) {
    Write({{1, {0, 0, 0}}, {2, {1500, 0, 0}, 2}, {3, {3000, 0, 0}, 2}, {4, {4500, 0, 0}}}, {{0, 1}, {1, 2}, {2, 3}});
    Start({0, 0, 0}, {4500, 0, 0});
    EXPECT_EQ(Links(), (std::vector<std::string>{"34", "23", "12"}));
    ASSERT_EQ(route->GetControlPoints().Count(), 2u);
    EXPECT_FLOAT_EQ(route->GetControlPoints()[1].x, 1500.0f);
    ASSERT_TRUE(route->GetHighlight().set);
    EXPECT_FLOAT_EQ(route->GetHighlight().position.x, 1500.0f);
    EXPECT_EQ(route->GetHighlight().color, WMM_NAVIGATION_HIGHLIGHT_COLOR);
}

TEST_F(WmmNavigationTest, ANodeWithoutLinksLeavesNoRoute) {
    // Node 2 is reached only by a one-way link into it: from there nothing leads on.
    CLogCapture log;
    Write({{1, {0, 0, 0}}, {2, {1500, 0, 0}}}, {{0, 1, 1}});
    Start({1500, 0, 0}, {1500, 10, 0});
    EXPECT_EQ(route->GetRoute().Count(), 0u);
    EXPECT_EQ(route->GetStartNode()->GetId(), 2u);
    Walk({1400, 0, 0});
    EXPECT_EQ(route->GetStartNode(), nullptr);
    EXPECT_EQ(route->GetChevrons().Count(), 0u);
    EXPECT_TRUE(Logged(log.Take(), "has no links: no route"));
    Walk({1300, 0, 0});  // and stays so
    EXPECT_EQ(route->GetRoute().Count(), 0u);
}

TEST_F(WmmNavigationTest, ALinkOfAnUnknownTypeIsNeverSplicedIn) {
    CLogCapture log;
    Write({{1, {0, 0, 0}}, {2, {1500, 0, 0}}, {3, {0, 3000, 0}}, {4, {1500, 3000, 0}}},
          {{0, 1}, {1, 3}, {0, 2, 7}});
    Start({0, 0, 0}, {1500, 3000, 0});
    EXPECT_EQ(Links(), (std::vector<std::string>{"24", "12"}));
    // Far from the route, on the link nobody may follow.
    Walk({0, 1500, 0});
    EXPECT_TRUE(Logged(log.Take(), "of type 7 is not walked"));
    EXPECT_EQ(route->GetFullSearchCount(), 2u);
    EXPECT_EQ(Links(), (std::vector<std::string>{"24", "12"}));
}

}  // namespace wmm_navigation_test
