// The world-map renderer's rules: the active zoom plane, the clouds'
// opacity, the floor fade, world and floor conversions, the height
// relation and the revealed-maps mask.

#include "Vara/Ui/Services/WorldMapRenderer/WorldMapRules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Ui::WorldMap;

// Checks the map rules as plain calls, with no renderer behind them. The zoom, cloud and height
// cases feed tables of inputs to stateless functions, and the conversions go from world to floor
// and back through one map's rectangles. The fade and the reveal mask keep state, so their steps
// build on each other: a fade must pass its bottom before it can return, and each mask update is
// told which maps were revealed before it.
TEST(WorldMapRules, ThePlaneCloudsAndHeightRelationFollowTheLevelMaskAndFloor) {
    // The level is rounded to a plane, halves going up, and held within 0 to 3. If the mask lacks
    // that plane the next lower one is taken: 1.5 rounds to 2, 0xB has no bit 2, so 1 is the
    // answer. With nothing at or below, as with 0x8, the result is ZOOM_LEVELS.
    struct {
        float level;
        uint32_t mask, plane;
    } planes[] = {{1.4f, 0xF, 1}, {1.5f, 0xF, 2}, {1.5f, 0xB, 1}, {1.5f, 0x8, ZOOM_LEVELS}, {-0.6f, 0xF, 0},
                  {9.0f, 0xF, 3}};
    for (const auto& p : planes)
        EXPECT_EQ(WorldMapActivePlane(p.level, p.mask), p.plane) << p.level << " " << p.mask;
    EXPECT_EQ(WorldMapCloudOpacity(3.0f, 0, true), 255u);
    EXPECT_EQ(WorldMapCloudOpacity(-0.25f, 0, true), 0u);
    EXPECT_EQ(WorldMapCloudOpacity(0.0f, 2, true), 128u);
    EXPECT_EQ(WorldMapCloudOpacity(3.0f, 2, true), 255u);
    EXPECT_EQ(WorldMapCloudOpacity(3.0f, 0, false), 0u);
    EXPECT_EQ(WorldMapCloudOpacity(3.0f, -1, true), 0u);
    // Relation 0 is below, 1 level, 2 above. A difference of 100 is still level however short the
    // distance; 150 is above at distance 100 but level at 1000, unless mode 1 ignores the
    // distance.
    struct {
        float dz, horizontal;
        uint32_t mode, relation;
    } heights[] = {{100, 1, 0, 1}, {-100, 1, 0, 1}, {150, 100, 0, 2}, {-150, 100, 0, 0}, {150, 1000, 0, 1},
                   {150, 1000, 1, 2}, {-150, 0, 1, 0}, {150, 0, 0, 2}};
    for (const auto& h : heights)
        EXPECT_EQ(WorldMapVerticalRelation(h.dz, h.horizontal, h.mode), h.relation) << h.dz << " " << h.horizontal;
}

TEST(WorldMapRules, WorldAndFloorConvertBothWaysAndARectangleWithoutAreaIsRefused) {
    const WorldMapMapRects map{{-1000, -1000, 1000, 1000}, {100, 200, 612, 712}, 1024};
    Coord2f floor{}, world{};
    // The world's centre is halfway into the 512-wide rectangle: 100 + 256 = 356 across and 200 +
    // 256 = 456 down, which is then flipped against the height of 1024.
    ASSERT_TRUE(WorldMapWorldToFloor(map, {0, 0}, &floor));
    EXPECT_FLOAT_EQ(floor.x, 356.0f);
    EXPECT_FLOAT_EQ(floor.y, 1024.0f - 456.0f);
    ASSERT_TRUE(WorldMapWorldToFloor(map, {1000, 1000}, &floor));
    EXPECT_FLOAT_EQ(floor.y, 1024.0f - 200.0f) << "world y up is continent y down";
    ASSERT_TRUE(WorldMapFloorToWorld(map, {356, 568}, &world));
    EXPECT_NEAR(world.x, 0.0f, 1e-3f);
    EXPECT_NEAR(world.y, 0.0f, 1e-3f);
    // The world rectangle has no width, so a conversion would divide by zero. Both directions
    // refuse and leave the output as it was.
    const WorldMapMapRects flat{{0, 0, 0, 100}, {0, 0, 10, 10}, 10};
    Coord2f untouched{7, 7};
    EXPECT_FALSE(WorldMapWorldToFloor(flat, {1, 1}, &untouched));
    EXPECT_FALSE(WorldMapFloorToWorld(flat, {1, 1}, &untouched));
    EXPECT_EQ(untouched.x, 7.0f);
}

TEST(WorldMapRules, AFloorChangeFadesOutSwapsAtTheBottomAndFadesBackIn) {
    WorldMapFloorFade fade(1);
    EXPECT_FALSE(fade.SetFloor(1, false));
    EXPECT_EQ(fade.GetState(), WorldMapFloorFade::IDLE);
    fade.SetFloor(2, false);
    EXPECT_EQ(fade.GetState(), WorldMapFloorFade::FADING_OUT);
    EXPECT_EQ(fade.GetPrevious(), 1);
    // Advance returns true only on the frame that swaps the floor, so the sum counts swaps. The
    // frame limits keep a fade that never ends from hanging the test.
    unsigned frames = 0, swaps = 0;
    while (fade.GetState() != WorldMapFloorFade::FADING_IN && frames < 200)
        swaps += fade.Advance(1.0f / 60.0f), ++frames;
    EXPECT_EQ(swaps, 1u);
    EXPECT_EQ(fade.GetShown(), 2);
    EXPECT_GT(fade.GetCoverOpacity(), 250u) << "the swap happens under the cover";
    while (fade.GetState() != WorldMapFloorFade::IDLE && frames < 400)
        fade.Advance(1.0f / 60.0f), ++frames;
    EXPECT_LT(frames, 400u);
    EXPECT_LT(fade.GetCoverOpacity(), 2u);
    EXPECT_TRUE(fade.SetFloor(0, true));
    EXPECT_EQ(fade.GetShown(), 0);
    EXPECT_EQ(fade.GetValue(), 1.0f);
}

TEST(WorldMapRules, AFloorFadeOverAStalledOrEndlessFrameLandsOnItsTargetInsteadOfNaN) {
    // 3.0e38 is still finite but close to the largest float, so scaling it up can overflow to
    // infinity.
    for (const float seconds : {1e30f, 3.0e38f, INFINITY}) {
        WorldMapFloorFade fade(1);
        fade.SetFloor(2, false);
        fade.Advance(1.0f / 60.0f);
        EXPECT_TRUE(fade.Advance(seconds)) << seconds << ": the swap at the bottom of the fade";
        EXPECT_EQ(fade.GetValue(), 0.0f) << seconds;
        EXPECT_EQ(fade.GetCoverOpacity(), 255u) << seconds;
        // The long step before this one stopped at the bottom instead of spilling into the fade
        // in, so a second one is needed to finish.
        fade.Advance(seconds);
        EXPECT_EQ(fade.GetState(), WorldMapFloorFade::IDLE) << seconds;
        EXPECT_EQ(fade.GetValue(), 1.0f) << seconds;
    }
}

// Three square maps side by side on a 1024 × 1024 floor: adding a map
// fills only it, removing one redraws every revealed map.
TEST(WorldMapRules, AddedMapsFillOnlyThemselvesAndARemovedOneRedrawsAll) {
    WorldMapMaskPolygon maps[3];
    for (uint32_t i = 0; i < 3; ++i) {
        const float x0 = 100.0f + 300.0f * static_cast<float>(i);
        maps[i].bit = i;
        for (const Coord2f& p : {Coord2f{x0, 100}, Coord2f{x0 + 200, 100}, Coord2f{x0 + 200, 300}, Coord2f{x0, 300}})
            maps[i].points.Add(p);
    }
    WorldMapRevealMask mask;
    TBitArray two, three, last;
    two.Set(0), two.Set(1);
    three.Set(0), three.Set(1), three.Set(2);
    last.Set(1), last.Set(2);
    ViewRect changed;
    // Without a previous set, every revealed map is drawn and counted.
    EXPECT_EQ(mask.Update({1024, 1024}, maps, 3, two, nullptr, &changed), 2u);
    EXPECT_EQ(mask.At(200, 200), 255);
    EXPECT_EQ(mask.At(800, 200), 0);
    EXPECT_EQ(mask.Update({1024, 1024}, maps, 3, three, &two, &changed), 1u);
    EXPECT_EQ(changed, (ViewRect{700, 100, 900, 300}));
    EXPECT_EQ(mask.At(800, 200), 255);
    // Bit 0 went, so the two remaining maps are drawn again, yet the changed rectangle covers only
    // the removed map.
    EXPECT_EQ(mask.Update({1024, 1024}, maps, 3, last, &three, &changed), 2u);
    EXPECT_EQ(mask.At(200, 200), 0);
    EXPECT_EQ(mask.At(500, 200), 255);
    EXPECT_EQ(changed, (ViewRect{100, 100, 300, 300}));
    EXPECT_EQ(mask.Update({0, 1024}, maps, 3, last, &last, &changed), 0u) << "a floor without size draws nothing";
    // A map whose points are not all numbers, or run off the floor, changes
    // only the part of the floor its finite points span.
    maps[0].points[1] = {NAN, 100};
    // The finite points left are (100, 100), (5000, 300) and (100, 300); their span is cut at the
    // floor's edge, 1024.
    maps[0].points[2] = {5000, 300};
    EXPECT_EQ(mask.Update({1024, 1024}, maps, 3, three, &last, &changed), 1u);
    EXPECT_EQ(changed, (ViewRect{100, 100, 1024, 300}));
    maps[0].points.SetCount(1);
    maps[0].points[0] = {NAN, NAN};
    EXPECT_EQ(mask.Update({1024, 1024}, maps, 3, last, &three, &changed), 2u) << "a map went: the rest drawn anew";
    EXPECT_EQ(changed, (ViewRect{0, 0, 0, 0})) << "no area for a map of no finite point";
}

}  // namespace
