// The travel route finder over small redirector tables of its own: the
// start exit, the qualifying rule, the route's ends and cost, and the cache.

#include <gtest/gtest.h>

#include <vector>

#include "Vara/World/Mission/MsCliTravel.h"

using namespace MissionClient;

namespace {

ConstMapRedirector Exit(uint16_t map, uint16_t destination, int32_t x, int32_t y, uint8_t level = 0,
                        uint8_t flags = 0, int32_t arriveX = 0, int32_t arriveY = 0) {
    ConstMapRedirector r = {};
    r.mapId = map;
    r.value1 = destination;
    r.value2 = static_cast<uint16_t>(level | flags << 8);
    r.first[0] = x;
    r.first[1] = y;
    r.second[0] = arriveX;
    r.second[1] = arriveY;
    return r;
}

class CCountingFilter final : public ITravelFilter {
public:
    bool Accept(const ConstMapRedirector& r) override {
        ++calls;
        return r.value1 != refused;
    }
    unsigned calls = 0;
    uint32_t refused = 0;
};

constexpr int32_t ORIGIN[3] = {0, 0, 0};

TEST(MsCliTravelTest, RoutesRunFromTheNearestExitToTheLastExitBeforeTheTarget) {
    // Map 1 has exits to 2 (near) and to 3 (far); 2 leads to 4; 3 leads to 4 too.
    const std::vector<ConstMapRedirector> table = {
        Exit(1, 2, 1000, 0),  Exit(1, 3, 5000, 0), Exit(2, 4, 300, 400, 0, 0, 0, 0),
        Exit(2, 1, -100, 0),  Exit(3, 4, 0, 0),    Exit(4, 1, 0, 0),
    };
    CTravelRouter router(table.data(), static_cast<unsigned>(table.size()));
    MsTravelResult first, last;
    uint32_t cost = 0;
    ASSERT_TRUE(router.Find(4, 1, ORIGIN, 0, nullptr, &first, &last, &cost));
    EXPECT_EQ(first.mapId, 1u);
    EXPECT_EQ(first.destinationMapId, 2u);
    EXPECT_EQ(first.x, 1000.0f);
    EXPECT_EQ(last.mapId, 2u);
    EXPECT_EQ(last.destinationMapId, 4u);
    EXPECT_EQ(last.x, 300.0f);
    // Steps: 1000/100 + 1, then from the arrival (0, 0) to (300, 400): 500/100 + 1.
    EXPECT_EQ(cost, 11u + 6u);
    EXPECT_EQ(MsTravelStepCost(ORIGIN, table[1].first), 51u);

    // The current map: false, the results left at the position.
    const int32_t here[3] = {7, 8, 9};
    EXPECT_FALSE(router.Find(1, 1, here, 0, nullptr, &first, &last, &cost));
    EXPECT_EQ(first.x, 7.0f);
    EXPECT_EQ(first.z, 9.0f);
    EXPECT_EQ(first.mapId, 0u);
    EXPECT_EQ(last.y, 8.0f);
    // A map without exits.
    EXPECT_FALSE(router.Find(1, 9, here, 0, nullptr, &first, nullptr, nullptr));
}

TEST(MsCliTravelTest, TheFirstOfTwoEqualExitsStartsAndAnswersAreKept) {
    const std::vector<ConstMapRedirector> table = {
        Exit(1, 2, 100, 0), Exit(1, 3, -100, 0), Exit(2, 5, 0, 0), Exit(3, 5, 0, 0), Exit(6, 7, 0, 0),
    };
    CTravelRouter router(table.data(), static_cast<unsigned>(table.size()));
    MsTravelResult first;
    ASSERT_TRUE(router.Find(5, 1, ORIGIN, 0, nullptr, &first, nullptr, nullptr));
    EXPECT_EQ(first.destinationMapId, 2u);
    EXPECT_EQ(router.GetCachedCount(), 1u);

    // The same start exit, target and level: the cached route, even after
    // the filter would now refuse its exit; the filter still picks the start.
    CCountingFilter filter;
    filter.refused = 2;
    ASSERT_TRUE(router.Find(5, 1, ORIGIN, 0, nullptr, &first, nullptr, nullptr));
    EXPECT_EQ(router.GetCachedCount(), 1u);
    // With the filter the start exit is the one to 3: a new key.
    ASSERT_TRUE(router.Find(5, 1, ORIGIN, 0, &filter, &first, nullptr, nullptr));
    EXPECT_EQ(first.destinationMapId, 3u);
    EXPECT_EQ(router.GetCachedCount(), 2u);

    // No way to 7: an empty route is kept and answers false again.
    EXPECT_FALSE(router.Find(7, 1, ORIGIN, 0, nullptr, &first, nullptr, nullptr));
    EXPECT_EQ(router.GetCachedCount(), 3u);
    filter.calls = 0;
    EXPECT_FALSE(router.Find(7, 1, ORIGIN, 0, &filter, &first, nullptr, nullptr));
    EXPECT_EQ(router.GetCachedCount(), 4u);
    const unsigned searched = filter.calls;
    EXPECT_FALSE(router.Find(7, 1, ORIGIN, 0, &filter, &first, nullptr, nullptr));
    EXPECT_EQ(filter.calls - searched, 2u);  // only the start exit's choice asked it
}

TEST(MsCliTravelTest, FlaggedExitsAndLevelRequirementsQualifyAsTheRuleSays) {
    struct Case {
        const char* what;
        std::vector<ConstMapRedirector> table;
        uint32_t level;
        bool found;
        uint32_t firstDestination;
    };
    const Case cases[] = {
        {"a flagged exit is no seed unless it leads to the target",
         {Exit(1, 2, 10, 0, 0, 1), Exit(1, 3, 500, 0), Exit(2, 4, 0, 0), Exit(3, 4, 0, 0)}, 0, true, 3},
        {"a flagged exit straight to the target is one", {Exit(1, 4, 10, 0, 0, 1), Exit(1, 3, 500, 0), Exit(3, 4, 0, 0)},
         0, true, 4},
        {"level 0 ignores requirements", {Exit(1, 2, 10, 0, 80), Exit(2, 4, 0, 0, 80)}, 0, true, 2},
        {"a level below the requirement blocks", {Exit(1, 2, 10, 0, 80), Exit(2, 4, 0, 0, 80)}, 10, false, 0},
        {"a level below blocks a middle exit", {Exit(1, 2, 10, 0), Exit(2, 5, 0, 0, 80), Exit(5, 4, 0, 0)}, 10,
         false, 0},
        {"a level at the requirement passes", {Exit(1, 2, 10, 0), Exit(2, 5, 0, 0, 80), Exit(5, 4, 0, 0)}, 80, true,
         2},
        {"a flagged exit to the target beyond waives it",
         {Exit(1, 2, 10, 0), Exit(2, 5, 0, 0, 80), Exit(5, 4, 0, 0, 0, 1)}, 10, true, 2},
        {"the waiver reaches one map ahead", {Exit(1, 2, 10, 0, 80), Exit(2, 4, 0, 0, 0, 1)}, 10, true, 2},
    };
    for (const Case& c : cases) {
        CTravelRouter router(c.table.data(), static_cast<unsigned>(c.table.size()));
        MsTravelResult first;
        EXPECT_EQ(router.Find(4, 1, ORIGIN, c.level, nullptr, &first, nullptr, nullptr), c.found) << c.what;
        if (c.found) {
            EXPECT_EQ(first.destinationMapId, c.firstDestination) << c.what;
        }
    }
}

TEST(MsCliTravelTest, TheProgramsTableAnswersRoutesBetweenItsMaps) {
    CTravelRouter router;
    unsigned count = 0;
    const ConstMapRedirector* exits = ConstMapGetRedirectors(ConstMapRedirectors()[0].mapId, &count);
    ASSERT_NE(exits, nullptr);
    MsTravelResult first, last;
    uint32_t cost = 0;
    ASSERT_TRUE(router.Find(exits[0].value1, exits[0].mapId, exits[0].first, 0, nullptr, &first, &last, &cost));
    EXPECT_EQ(first.mapId, exits[0].mapId);
    EXPECT_EQ(last.destinationMapId, exits[0].value1);
    EXPECT_EQ(cost, 1u);  // standing on the exit
}

}  // namespace
