// The map's ambient-region records made into the map audio module's regions.

#include <gtest/gtest.h>

#include <cmath>

#include "Core/Common/Prop.h"
#include "Core/Common/Random.h"
#include "Vara/Audio/AuMapAudio.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

TEST(AuMapAudio, RecordsBecomeRegionsAndThoseTheModuleCannotPlayAreLeftOut) {
    TestPlatformStartup();
    // The random orientation draws from the program's generator.
    if (!PropDefaultContextGet()->slots[PROP_SLOT_RANDOM])
        RandomStartup();
    // The corners are chosen for easy sums: x and y average 50, z averages (-10 - 10 + 30 + 30) /
    // 4 = 10, and z spans 30 - (-10) = 40.
    const Coord3f square[4] = {{0, 0, -10}, {100, 0, -10}, {100, 100, 30}, {0, 100, 30}};
    struct Case {
        const char* what;
        Au::AuAmbientRegionRecord record;
        bool made;
        uint32_t type;
        float volume;
    };
    // Fills in points and radius whatever the shape is, so that a case differs from the others
    // only in its arguments. The record keeps a pointer to square and not a copy, so square must
    // live as long as the records do.
    auto record = [&](uint32_t shape, float db, bool stored = false, uint32_t overrideMode = 0) {
        Au::AuAmbientRegionRecord r;
        r.shape = shape;
        r.volumeDb = db;
        r.storedSound = stored;
        r.overrideMode = overrideMode;
        r.sound = u"wind.txt";
        r.points = square;
        r.pointCount = 4;
        r.radius = 50.0f;
        return r;
    };
    // The expected volume is the linear gain 10^(dB / 20): -6 dB gives 0.501187 and -20 dB gives
    // 0.1. The type depends on the shape and on storedSound, which turns the polygon from an
    // ambient region into a source.
    const Case cases[] = {
        {"point", record(Au::AU_REGION_SHAPE_POINT, 0.0f), true, MAP_AUDIO_POINT, 1.0f},
        {"polygon", record(Au::AU_REGION_SHAPE_POLYGON, -6.0f), true, MAP_AUDIO_POLYGON_AMBIENT, 0.501187f},
        {"polygon with its sound", record(Au::AU_REGION_SHAPE_POLYGON, -20.0f, true), true,
         MAP_AUDIO_POLYGON_SOURCE, 0.1f},
        {"volume", record(Au::AU_REGION_SHAPE_VOLUME, 0.0f), true, MAP_AUDIO_CYLINDER_AMBIENT, 1.0f},
        {"box with its sound", record(Au::AU_REGION_SHAPE_BOX, 0.0f, true, 1), true, MAP_AUDIO_SPHERE_SOURCE, 1.0f},
        {"above 0 dB", record(Au::AU_REGION_SHAPE_VOLUME, 0.5f), false, 0, 0},
        {"NaN dB", record(Au::AU_REGION_SHAPE_VOLUME, std::nanf("")), false, 0, 0},
        {"no shape", record(Au::AU_REGION_SHAPE_NONE, 0.0f), false, 0, 0},
        {"unknown shape", record(9, 0.0f), false, 0, 0},
        {"override mode 2", record(Au::AU_REGION_SHAPE_VOLUME, 0.0f, false, 2), false, 0, 0},
    };
    for (const Case& c : cases) {
        MapAudioRegionDesc desc;
        const char* fault = nullptr;
        // A fault must be set exactly when no region is made, so it starts as null for each case.
        // The assertion ends the test on a mismatch, and desc is read only for regions that were
        // made.
        ASSERT_EQ(Au::AuRegionFromRecord(c.record, &desc, &fault), c.made) << c.what;
        EXPECT_EQ(fault == nullptr, c.made) << c.what;
        if (!c.made)
            continue;
        EXPECT_EQ(desc.type, c.type) << c.what;
        EXPECT_NEAR(desc.volume, c.volume, 1e-5f) << c.what;
    }
    // A polygon stands at its points' mean and is as high as they reach.
    MapAudioRegionDesc desc;
    const char* fault = nullptr;
    ASSERT_TRUE(Au::AuRegionFromRecord(cases[1].record, &desc, &fault));
    EXPECT_FLOAT_EQ(desc.position.x, 50.0f);
    EXPECT_FLOAT_EQ(desc.position.y, 50.0f);
    EXPECT_FLOAT_EQ(desc.position.z, 10.0f);
    EXPECT_FLOAT_EQ(desc.height, 40.0f);
    // The stored 1e30 means a random orientation, within a half turn.
    Au::AuAmbientRegionRecord spun = record(Au::AU_REGION_SHAPE_VOLUME, 0.0f);
    spun.orientation = Au::AU_REGION_RANDOM_ORIENTATION;
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(Au::AuRegionFromRecord(spun, &desc, &fault));
        // The bounds lie just above pi, so a draw of exactly half a turn still passes after
        // rounding to float. One draw could fall inside by chance, hence the 50 rounds.
        EXPECT_GE(desc.orientation.z, -3.1416f);
        EXPECT_LE(desc.orientation.z, 3.1416f);
    }
    // Of a map's records, the playable ones are added.
    Au::AuAmbientRegionRecord all[std::size(cases)];
    for (size_t i = 0; i < std::size(cases); ++i)
        all[i] = cases[i].record;
    // Five of the ten cases have made set: the point, both polygons, the volume and the box. The
    // refused records do not stop the ones beside them from being counted.
    EXPECT_EQ(Au::AuApplyMapRegions(nullptr, all, static_cast<unsigned>(std::size(all))), 5u);
}

}  // namespace
