/*
 * Checks the region geometry on its own and then whole regions run by a manager without a map. The
 * weight functions turn a listener position into a value from 0 to 1, and the nearest-point
 * functions say where a source should sound from. The later tests add regions by description,
 * advance frames, and compare the shares, the fake sink's scripts and the descriptions read back.
 * Shares change within one frame, while audible scripts take many.
 */
#include <gtest/gtest.h>

#include <string>

#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Audio/MapAudioManager.h"
#include "Engine/Map/Audio/MapAudioRegion.h"
#include "tests/Engine/Map/Audio/AudioFakeSink.h"

namespace mapaudiotest {
namespace {

constexpr Coord3f ORIGIN = {0, 0, 0};

TEST(MapAudioRegionTest, ShapeWeightsFadeAcrossTheBand) {
    struct Case {
        const char* name;
        float weight;
        float expected;
    };
    // A floor at z = 0. With a height of 50 the polygon's volume rises to z = -50, because up is
    // negative.
    const Coord3f square[4] = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
    // The weight is 1 minus the distance outside the shape over the band: 30 beyond the cylinder
    // gives 1 - 30/50 = 0.4. The scale divides vertical distance, so 50 above counts as 25 at
    // scale 2 and gives 0.5. For the scaled sphere, z = 90 would count as 180 at scale 0.5, yet
    // the true distance of 90 is inside and wins. The polygon cases are each 10 outside with a
    // band of 20, hence 0.5.
    const Case cases[] = {
        {"cylinder beside", MapAudioCylinderWeight(ORIGIN, 100, 200, 50, 1, {130, 0, 0}), 0.4f},
        {"cylinder above", MapAudioCylinderWeight(ORIGIN, 100, 200, 50, 1, {50, 0, 150}), 0.0f},
        {"cylinder above, scale 2", MapAudioCylinderWeight(ORIGIN, 100, 200, 50, 2, {50, 0, 150}), 0.5f},
        {"cylinder inside", MapAudioCylinderWeight(ORIGIN, 100, 200, 50, 1, {10, 10, -50}), 1.0f},
        {"sphere beside", MapAudioSphereWeight(ORIGIN, 100, 100, 1, {150, 0, 0}), 0.5f},
        {"sphere inside", MapAudioSphereWeight(ORIGIN, 100, 100, 1, {99, 0, 0}), 1.0f},
        {"sphere far", MapAudioSphereWeight(ORIGIN, 100, 100, 1, {250, 0, 0}), 0.0f},
        // Inside by the true distance even where the scaled one is farther.
        {"sphere inside, scaled", MapAudioSphereWeight(ORIGIN, 100, 100, 0.5f, {0, 0, 90}), 1.0f},
        {"sphere above, scaled", MapAudioSphereWeight(ORIGIN, 100, 100, 2, {0, 0, 200}), 1.0f},
        {"polygon inside", MapAudioPolygonWeight(square, 4, 50, 20, 1, {50, 50, -10}), 1.0f},
        {"polygon beside", MapAudioPolygonWeight(square, 4, 50, 20, 1, {110, 50, -10}), 0.5f},
        {"polygon below", MapAudioPolygonWeight(square, 4, 50, 20, 1, {50, 50, 10}), 0.5f},
        {"polygon over the top", MapAudioPolygonWeight(square, 4, 50, 20, 1, {50, 50, -60}), 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.weight, c.expected, 1e-5f) << c.name;
}

TEST(MapAudioRegionTest, NearestPointsOfTheSourceShapes) {
    const Coord3f one[1] = {{5, 6, 7}};
    // A single point is its own nearest point, whatever the height or the listener.
    Coord3f n = MapAudioPolygonNearest(one, 1, 10, {100, 100, 100});
    EXPECT_EQ(n.x, 5);
    EXPECT_EQ(n.y, 6);
    EXPECT_EQ(n.z, 7);
    // Without points the listener's own position comes back, so no null array is read.
    n = MapAudioPolygonNearest(nullptr, 0, 10, {1, 2, 3});
    EXPECT_EQ(n.x, 1);
    EXPECT_EQ(n.z, 3);
    const Coord3f square[4] = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
    // Each axis is limited separately: x to the edge at 100, y stays 40, and z stops at the top,
    // -50.
    n = MapAudioPolygonNearest(square, 4, 50, {150, 40, -100});
    EXPECT_FLOAT_EQ(n.x, 100);
    EXPECT_FLOAT_EQ(n.y, 40);
    EXPECT_FLOAT_EQ(n.z, -50);
    // A wall standing in the x-z plane: inside is judged in that plane.
    const Coord3f wall[4] = {{0, 0, 0}, {100, 0, 0}, {100, 0, -100}, {0, 0, -100}};
    // Seen from above, the wall's corners all lie on the line y = 0 and enclose nothing. Judged in
    // the x-z plane the listener is inside, so its y of 30 is kept.
    n = MapAudioPolygonNearest(wall, 4, 100, {50, 30, -50});
    EXPECT_FLOAT_EQ(n.x, 50);
    EXPECT_FLOAT_EQ(n.y, 30);

    // The cylinder's own inside reaches from the centre up by its height.
    n = MapAudioCylinderNearest({0, 0, 0}, 100, 200, {10, 0, -150});
    EXPECT_FLOAT_EQ(n.z, -150);
    n = MapAudioCylinderNearest({0, 0, 0}, 100, 200, {300, 0, 150});
    // From outside, the point is limited to the radius of 100 and to half the height, 200 / 2 =
    // 100.
    EXPECT_FLOAT_EQ(n.x, 100);
    EXPECT_FLOAT_EQ(n.z, 100);
    n = MapAudioCylinderNearest({0, 0, 0}, 100, 200, {0, 0, 150});  // on the axis
    // On the axis the horizontal distance is 0, so there is no direction to scale and a division
    // by it would yield NaN.
    EXPECT_FLOAT_EQ(n.x, 0);
    EXPECT_FLOAT_EQ(n.z, 100);

    n = MapAudioSphereNearest({0, 0, 0}, 100, {0, 300, 0});
    EXPECT_FLOAT_EQ(n.y, 100);
    // A listener inside the sphere is its own nearest point and is not pushed out to the surface.
    n = MapAudioSphereNearest({0, 0, 0}, 100, {0, 30, 0});
    EXPECT_FLOAT_EQ(n.y, 30);
}

class MapAudioRegionsTest : public testing::Test {
protected:
    // Without a map there is no environment, prop or area module, so the regions alone decide what
    // is heard.
    MapAudioRegionsTest() : manager(nullptr) {}
    // An ambient cylinder around the origin, heard through the ambient script.
    MapAudioRegionDesc Cylinder(uint32_t flags = 0) {
        MapAudioRegionDesc desc;
        desc.type = MAP_AUDIO_CYLINDER_AMBIENT;
        desc.overrideMode = 1;
        desc.ambientScript = u"cyl.scr";
        desc.radius = 100;
        desc.height = 200;
        desc.fadeBand = 50;
        desc.verticalFadeScale = 1;
        desc.priority = 1;
        desc.flags = flags;
        return desc;
    }
    void Frames(const Coord3f& at, int count = 1) {
        // Each frame is 0.1 seconds, so 30 frames are 3 seconds, with camera and focus at the same
        // point.
        for (int i = 0; i < count; ++i)
            manager.Advance(0.1f, at, {1, 0, 0}, {0, 0, -1}, 10, at);
    }
    // Must stay ahead of the manager: members are destroyed in reverse order, so the manager
    // releases its scripts while the sink still exists.
    SinkScope scope;
    MapAudioManager manager;
};

TEST_F(MapAudioRegionsTest, ADisabledAmbientRegionClaimsNothingAndFallsSilent) {
    manager.AddRegion(Cylinder(), 1);
    Frames({0, 0, -10}, 30);
    // The pointer stays valid through the test because the region is disabled but not removed.
    MapAudioRegion* region = manager.FindRegion(1);
    EXPECT_FLOAT_EQ(region->GetVolume(MAP_AUDIO_VOLUME_AMBIENT), 1.0f);
    EXPECT_TRUE(scope.Plays("cyl.scr"));
    EXPECT_NEAR(manager.SurfacePlayer().TargetVolume(), 0.0f, 1e-6f);
    manager.EnableRegion(1, false);
    Frames({0, 0, -10});
    // The claim drops to 0 within one frame, but the script plays on until the eased volume has
    // died away, hence the 60 further frames.
    EXPECT_EQ(region->GetVolume(MAP_AUDIO_VOLUME_AMBIENT), 0.0f);
    EXPECT_FLOAT_EQ(manager.SurfacePlayer().TargetVolume(), 1.0f);  // the global ambience has it all again
    Frames({0, 0, -10}, 60);
    EXPECT_FALSE(scope.Plays("cyl.scr"));
}

TEST_F(MapAudioRegionsTest, UnderWaterOnlyRegionsMeantForItKeepPlaying) {
    MapAudioRegionDesc wet = Cylinder(MAP_AUDIO_REGION_UNDERWATER);
    wet.ambientScript = u"wet.scr";
    // Both regions fill the same space. In mode 0 they do not take shares from each other, so both
    // can be heard at once; in mode 1 with equal priority, one at weight 1 would leave the other
    // nothing.
    wet.overrideMode = 0;
    MapAudioRegionDesc dry = Cylinder();
    dry.ambientScript = u"dry.scr";
    dry.overrideMode = 0;
    manager.AddRegion(wet, 1);
    manager.AddRegion(dry, 2);
    Frames({0, 0, 0}, 30);  // z = 0 is not under water
    EXPECT_TRUE(scope.Plays("wet.scr"));
    EXPECT_TRUE(scope.Plays("dry.scr"));
    // Only the region without the underwater flag is silenced, and it is given six seconds to
    // fade.
    Frames({0, 0, 0.01f}, 60);
    EXPECT_TRUE(scope.Plays("wet.scr"));
    EXPECT_FALSE(scope.Plays("dry.scr"));
}

TEST_F(MapAudioRegionsTest, SourcesFollowTheNearestPointAndCuesReachTheirPlayers) {
    MapAudioRegionDesc desc;
    desc.type = MAP_AUDIO_SPHERE_SOURCE;
    desc.sourceScript = u"src.scr";
    desc.radius = 100;
    // Puts the listener at y = 300 inside the region's bounds, while the sound's position still
    // follows the radius of 100.
    desc.sourceRadius = 500;
    manager.AddRegion(desc, 7);
    Frames({0, 300, 0}, 5);
    ASSERT_TRUE(scope.Plays("src.scr"));
    // From y = 300 the nearest point of the sphere is at y = 100, and that is where the emitter is
    // placed.
    EXPECT_FLOAT_EQ(scope.sink.lastPosition[1], 100);
    manager.CueRegion(7, Token64(5), 0.5f);
    Frames({0, 300, 0});
    // The token 5 arrives as its low half 5 and its high half 0.
    EXPECT_EQ(scope.sink.lines.back(), "cue src.scr 5 0 0.5 1");
    // The source radius only widens the bounds.
    const BoxTreeBox box = manager.FindRegion(7)->GetBounds();
    EXPECT_EQ(box.min[0], -500);
    EXPECT_EQ(box.max[2], 500);
}

TEST_F(MapAudioRegionsTest, DescriptionsComeBackByType) {
    // The position of a polygon comes out as the average of its corners: (0 + 90 + 0) / 3 = 30 on
    // both axes.
    const Coord3f points[3] = {{0, 0, 0}, {90, 0, 0}, {0, 90, 0}};
    MapAudioRegionDesc desc;
    desc.type = MAP_AUDIO_POLYGON_AMBIENT;
    desc.ambientScript = u"poly.scr";
    desc.interiorScript = u"in.scr";
    desc.points = points;
    desc.pointCount = 3;
    desc.height = 40;
    desc.fadeBand = 8;
    desc.exteriorVolume = 0.25f;
    desc.priority = -3;
    // The extra bit must come back unchanged next to the disabled flag, so flags are stored whole
    // and not filtered.
    desc.flags = MAP_AUDIO_REGION_DISABLED | 0x40;
    manager.AddRegion(desc, 42);
    MapAudioRegionDesc out;
    ASSERT_TRUE(manager.GetRegionDesc(42, &out));
    EXPECT_EQ(out.type, MAP_AUDIO_POLYGON_AMBIENT);
    EXPECT_EQ(out.flags, MAP_AUDIO_REGION_DISABLED | 0x40);
    EXPECT_EQ(Narrow(out.ambientScript), "poly.scr");
    EXPECT_EQ(Narrow(out.interiorScript), "in.scr");
    // An ambient region has no source script, so this field comes back null, not as an empty
    // string.
    EXPECT_EQ(out.sourceScript, nullptr);
    EXPECT_EQ(out.pointCount, 3u);
    EXPECT_NE(out.points, points);  // the region's own copy
    EXPECT_FLOAT_EQ(out.position.x, 30);
    EXPECT_FLOAT_EQ(out.position.y, 30);
    EXPECT_EQ(out.fadeBand, 8);
    EXPECT_EQ(out.priority, -3);
    EXPECT_FALSE(manager.GetRegionDesc(43, &out));

    char16_t name[MapAudioRegion::NAME_CHARS];
    manager.FindRegion(42)->GetDisplayName(name);
    // The region has no name of its own, which leaves two spaces before the id.
    EXPECT_EQ(Narrow(name), "Map Audio Region:  (42)");
}

}  // namespace
}  // namespace mapaudiotest
