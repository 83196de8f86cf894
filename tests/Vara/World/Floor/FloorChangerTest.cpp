// Floor changers through message 769: their end markers, the nearest one,
// paths across a generated layout of three floors against a search of every
// chain, and a second list for the same map.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "Vara/World/Cinematic/MapCinematicMsg.h"
#include "Vara/World/Floor/FloorChanger.h"
#include "Vara/World/Layout/MlCliContext.h"
#include "Vara/World/Marker/MkrCliContext.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

using FloorChanger::CFloorChanger;
using FloorChanger::Element;
using FloorChanger::Vec3;

// The straight line in all three dimensions, so a difference in height counts towards the cost of
// a path too.
float Distance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

// Feeds lists of floor changers as messages and compares the paths of the set with an independent
// search. The set and the marker context are shared by the thread, so both are emptied after each
// test.
class FloorChangerTest : public WorldContextTest {
protected:
    void TearDown() override {
        // The changers refer to markers owned by the marker context, so the set is cleared before
        // the markers go.
        Set()->Clear();
        MarkerClientContext()->Reset();
        WorldContextTest::TearDown();
    }
    static FloorChanger::CSet* Set() { return FloorChangerSet(); }
    // Copies the bit pattern of the float, since the message carries coordinates as raw 32-bit
    // words.
    static uint32_t Bits(float f) {
        uint32_t b = 0;
        std::memcpy(&b, &f, 4);
        return b;
    }
    // The element count is a single byte, so a list may hold at most 255 elements.
    static std::string List(const std::vector<Element>& elements) {
        MsgPeerWriter w(769);
        w.Byte(static_cast<uint8_t>(elements.size()));
        for (const Element& e : elements)
            w.Packed(e.lowerFloor).Packed(e.upperFloor).Dword(Bits(e.lowerEnd.x)).Dword(Bits(e.lowerEnd.y))
                .Dword(Bits(e.lowerEnd.z)).Dword(Bits(e.upperEnd.x)).Dword(Bits(e.upperEnd.y)).Dword(Bits(e.upperEnd.z))
                .Byte(e.kind);
        return w;
    }
    // The cheapest chain from (a, fa) up to (b, fb) by trying every one.
    float BruteForce(const std::vector<Element>& all, const Vec3& a, uint32_t fa, const Vec3& b, uint32_t fb) {
        // Infinity stands for "no chain" and remains if the walk never reaches floor fb.
        float best = INFINITY;
        std::function<void(uint32_t, Vec3, float, unsigned)> walk = [&](uint32_t floor, Vec3 at, float cost,
                                                                       unsigned depth) {
            if (floor == fb) {
                best = std::min(best, cost + Distance(at, b));
                return;
            }
            // Bounds the recursion, which would otherwise never end on a list whose changers lead
            // both up and down.
            if (depth > all.size())
                return;
            // Changers between equal floors and those that overshoot fb are skipped; one from
            // floor 0 straight to 2 is a valid step.
            for (const Element& e : all)
                if (e.lowerFloor == floor && e.upperFloor != floor && e.upperFloor <= fb)
                    walk(e.upperFloor, e.upperEnd, cost + Distance(at, e.lowerEnd), depth + 1);
        };
        walk(fa, a, 0, 0);
        return best;
    }
    // Adds up only the walking: to the lower end of each changer, then on from its upper end, with
    // the ride itself free. With one changer from (0,0,0) to (500,0,0), going from (10,0,0) to
    // (510,0,0) costs 10 + 10 = 20.
    static float PathCost(const TArray<const CFloorChanger*>& path, const Vec3& a, const Vec3& b) {
        float cost = 0;
        Vec3 at = a;
        for (unsigned i = 0; i < path.Count(); ++i) {
            cost += Distance(at, path[i]->GetLowerEnd());
            at = path[i]->GetUpperEnd();
        }
        return cost + Distance(at, b);
    }
};

TEST_F(FloorChangerTest, PathsAcrossThreeFloorsAreTheCheapestChains) {
    // The fixed seed gives the same layouts on every run, so a failing layout number can be looked
    // at again.
    std::mt19937 random(17);
    auto point = [&] { return Vec3{float(random() % 2000), float(random() % 2000), float(random() % 50)}; };
    for (unsigned layout = 0; layout < 20; ++layout) {
        std::vector<Element> all;
        for (unsigned i = 0; i < 12; ++i) {
            // Floors run from 0 to 2. A changer from floor 0 leads to 1 or 2, one from floor 1 to
            // 2, and one from floor 2 is capped to its own floor.
            const uint32_t lower = random() % 3;
            // Some lead nowhere (equal floors) and some skip a floor.
            const uint32_t upper = i % 5 == 4 ? lower : std::min<uint32_t>(2, lower + 1 + random() % 2);
            all.push_back({lower, upper, point(), point(), static_cast<uint8_t>(random() % 5)});
        }
        // Emptied before each layout, because a list fed on top of another counts as a second list
        // for the same map.
        Set()->Clear();
        MarkerClientContext()->Reset();
        ASSERT_TRUE(Feed(List(all)));
        ASSERT_EQ(Set()->GetCount(), all.size());
        for (unsigned probe = 0; probe < 10; ++probe) {
            const Vec3 a = point(), b = point();
            TArray<const CFloorChanger*> path;
            const float brute = BruteForce(all, a, 0, b, 2);
            const bool found = Set()->FindPath(a, 0, b, 2, &path);
            ASSERT_EQ(found, std::isfinite(brute));
            if (!found)
                continue;
            // The costs are compared and not the changers, since two chains may be equally cheap.
            // The tolerance covers the rounding of float sums.
            EXPECT_NEAR(PathCost(path, a, b), brute, 1e-2f) << "layout " << layout;
            // Floors 0 and 2 differ, so a path that was found has at least one changer and the
            // index is valid.
            EXPECT_EQ(path[0]->GetLowerFloor(), 0u);
            EXPECT_EQ(path[path.Count() - 1]->GetUpperFloor(), 2u);
            // Asked the other way round, the path still runs from A to B.
            TArray<const CFloorChanger*> back;
            ASSERT_TRUE(Set()->FindPath(b, 2, a, 0, &back));
            EXPECT_EQ(back[0]->GetUpperFloor(), 2u);
            EXPECT_EQ(back[back.Count() - 1]->GetLowerFloor(), 0u);
        }
    }
}

TEST_F(FloorChangerTest, EndsAreMarkersTheNearestIsWithin150UnitsAndASecondListReplacesTheFirst) {
    // Changer 0 joins floors 0 and 1, changer 1 has both ends on floor 1, and the third has a kind
    // the set does not take.
    ASSERT_TRUE(Feed(List({{0, 1, {0, 0, 0}, {500, 0, 0}, 1}, {1, 1, {1000, 0, 0}, {1200, 0, 0}, 0},
                           {0, 1, {0, 0, 0}, {0, 0, 0}, 7}})));
    EXPECT_EQ(Set()->GetCount(), 2u);  // kind 7 is left out
    const CFloorChanger* first = Set()->FindFloorChanger(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetBottomMarker()->GetMarkerType(), uint32_t(MarkerClient::MARKER_TYPE_FLOOR_CHANGER));
    EXPECT_EQ(first->GetTopMarker()->GetFloorChangerId(), 0u);
    EXPECT_EQ(first->GetBottomMarker()->GetColor(), FloorChanger::DEFAULT_COLOR);
    // The point is 90 units from the upper end at 500 and 410 from the changer at 1000, so either
    // end of a changer can make it the nearest.
    EXPECT_EQ(Set()->FindNearestFloorChanger({590, 0, 0}), first);
    // The limit itself is excluded: 650 is 150 from the end at 500 and 350 from the one at 1000,
    // so nothing is found.
    EXPECT_EQ(Set()->FindNearestFloorChanger({650, 0, 0}), nullptr);  // exactly 150 away
    // A changer between equal floors is never a way up.
    TArray<const CFloorChanger*> path;
    EXPECT_FALSE(Set()->FindPath({1000, 0, 0}, 1, {0, 0, 0}, 2, &path));
    // On the same floor the search succeeds with an empty path, so callers must look at the result
    // and not at the count.
    EXPECT_TRUE(Set()->FindPath({0, 0, 0}, 1, {0, 0, 0}, 1, &path));
    EXPECT_EQ(path.Count(), 0u);
    // The layout context answers through its set.
    MapLayoutClient::CContext* layout = MapLayoutClientContext();
    EXPECT_EQ(layout->FindNearestFloorChanger({590, 0, 0}), first);
    EXPECT_EQ(layout->FindFloorChanger(0), first);
    EXPECT_FALSE(layout->FindFloorChangerPath({1000, 0, 0}, 1, {0, 0, 0}, 2, &path));
    m_log.Take();
    ASSERT_TRUE(Feed(List({{3, 4, {0, 0, 0}, {0, 0, 0}, 2}})));
    EXPECT_EQ(Set()->GetCount(), 1u);
    // The ids start again at 0 with the new list, so the pointer taken from the first list must
    // not be used from here on.
    EXPECT_EQ(Set()->FindFloorChanger(0)->GetLowerFloor(), 3u);
    bool logged = false;
    for (const std::string& line : m_log.Take())
        logged |= line.find("a second list for the map replaces the first") != std::string::npos;
    EXPECT_TRUE(logged);
    uint32_t cursor = 0, markers = 0;
    while (MarkerClientContext()->NextMarker(&cursor))
        ++markers;
    // Just the two ends of the new changer are left, which shows that the four markers of the
    // first list were removed with it.
    EXPECT_EQ(markers, 2u);
}

}  // namespace
