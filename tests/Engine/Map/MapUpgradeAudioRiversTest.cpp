/*
 * Checks that audio and river chunks stored in old layouts come out in the current one when their
 * file is opened. Each test writes a chunk at an old version into a file in memory, opens it as a
 * pack, locks the chunk at the current version and compares it field by field. Fields that the old
 * layout had must keep their values, and fields added later must hold their defaults. The last
 * test calls two upgrade steps directly, with old and new data whose counts don't match.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Map/Format/MapFormatAudioRivers.h"
#include "Engine/Map/Format/MapUpgrade.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Services/TempHeap/TempHeap.h"
#include "tests/Engine/Map/MapTestFiles.h"
#include "tests/Engine/Map/MapPackedValue.h"

namespace audiotest {
namespace {

// The upgrade has already happened when this returns: the tests find the current chunk version on
// the opened pack. The data behind root is written out before the return, so it may live on the
// caller's stack.
template <class T>
IPackFile* Open(uint32_t code, unsigned version, const PackFieldDef* schema, const T& root) {
    CMapWriter writer(1, 0);
    writer.WriteChunk(code, version, schema, &root);
    TArray<uint8_t> bytes;
    writer.WriteToBuffer(&bytes);
    return maptest::OpenTestPack(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// Names are packed and unaligned; "-" stands for none.
std::string Name(const char16_t* name) { return PackedName(name); }

// Copies the bytes out because a packed field may sit at an address that is not aligned for T,
// where a direct read through a T pointer would be undefined.
template <class T>
T Get(const void* p) {
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

// Two regions written at each old version with what that version holds.
struct AudioFixture {
    // Indexed by region, point and coordinate. The audio test reads the last coordinate of the
    // second point: 6 for region 0 and 12 for region 1.
    float points[2][2][3] = {{{1, 2, 3}, {4, 5, 6}}, {{7, 8, 9}, {10, 11, 12}}};
    const char16_t* source[2] = {u"src0", u"src1"};
    const char16_t* ambient[2] = {u"ra0", u"ra1"};
    const char16_t* music[2] = {u"rm0", u"rm1"};
    const char16_t* sourceNight[2] = {u"ns0", u"ns1"};
    const char16_t* ambientNight[2] = {u"na0", u"na1"};
    // Written from version 7 on; the dependency below it is written only at version 8.
    PackMapAudioRegionTool tool = {u"note"};
    PackMapAudioDep dep = {u"dep.scr", 5};

    // Fills the fields that all the region layouts share, which is why it is a template. Type,
    // override mode, first position coordinate and radius vary with i, so swapped or repeated
    // regions would fail the comparison: region 0 gets type 1 and radius 6, region 1 type 2 and
    // radius 7.
    template <class Region>
    void Shape(Region& region, int i) {
        region.regionType = 1 + i;
        region.overrideMode = 5 + i;
        region.pointCount = 2;
        // Points into the fixture, so the fixture has to live until the chunk is written.
        region.points = points[i];
        const float position[3] = {float(i), 2, 3}, orientation[3] = {0, 0, 1};
        std::memcpy(region.position, position, sizeof(position));
        std::memcpy(region.orientation, orientation, sizeof(orientation));
        region.fadeBand = 4;
        region.height = 5;
        region.radius = 6.0f + i;
    }
    // Serves versions 1 and 2, whose regions have a single set of names and neither night names
    // nor a guid.
    PackMapAudioRegionV1 RegionV1(int i) {
        PackMapAudioRegionV1 r = {};
        Shape(r, i);
        r.filenameSource = source[i];
        r.filenameAmbient = ambient[i];
        r.filenameMusic = music[i];
        return r;
    }
    // Adds night names for source and ambient. Version 4 wraps this same region and puts a guid
    // after it.
    PackMapAudioRegionV3 RegionV3(int i) {
        PackMapAudioRegionV3 r = {};
        Shape(r, i);
        r.filenameSourceDay = source[i];
        r.filenameAmbientDay = ambient[i];
        r.filenameMusicDay = music[i];
        r.filenameSourceNight = sourceNight[i];
        r.filenameAmbientNight = ambientNight[i];
        return r;
    }
    // The music name is gone, while guid and flags are now part of the region. The guids are 70
    // and 71, far from the 1 and 2 that the upgrade hands out itself, so a kept guid can't be
    // mistaken for a new one.
    PackMapAudioRegionV5 RegionV5(int i) {
        PackMapAudioRegionV5 r = {};
        Shape(r, i);
        r.filenameSourceDay = source[i];
        r.filenameAmbientDay = ambient[i];
        r.filenameSourceNight = sourceNight[i];
        r.filenameAmbientNight = ambientNight[i];
        r.guid = 70 + i;
        r.flags = 9;
        return r;
    }
    // The region layout of versions 6 to 8, with the interior name, exterior volume and priority
    // that older regions lack.
    PackMapAudioRegion Region(int i) {
        PackMapAudioRegion r = {};
        Shape(r, i);
        r.filenameSourceDay = source[i];
        r.filenameAmbientDay = ambient[i];
        r.filenameSourceNight = sourceNight[i];
        r.filenameAmbientNight = ambientNight[i];
        r.filenameInterior = u"in";
        r.exteriorVolume = 0.5f;
        r.priority = 3;
        r.guid = 70 + i;
        r.flags = 9;
        return r;
    }

    // Chooses the root and region structures that belong to the version; any number above 7 is
    // written as version 8. The calls inside name audiotest::Open in full because this member
    // hides the free function.
    IPackFile* Open(unsigned version) {
        if (version == 0)
            return audiotest::Open(MAP_CHUNK_AUDI, 0, MAP_AUDIO_V0, MapAudioV0{u"amb", u"mus"});
        if (version <= 2) {
            // A local array is enough here, since the chunk is written before the function
            // returns.
            PackMapAudioRegionV1 regions[2] = {RegionV1(0), RegionV1(1)};
            if (version == 1)
                return audiotest::Open(MAP_CHUNK_AUDI, 1, MAP_AUDIO_V1, MapAudioV1{u"amb", u"mus", 2, regions});
            return audiotest::Open(MAP_CHUNK_AUDI, 2, MAP_AUDIO_V2,
                                   MapAudioV2{u"amb", u"mus", u"ambuw", u"musuw", 2, regions});
        }
        if (version == 3) {
            PackMapAudioRegionV3 regions[2] = {RegionV3(0), RegionV3(1)};
            return audiotest::Open(MAP_CHUNK_AUDI, 3, MAP_AUDIO_V3,
                                   MapAudioV3<PackMapAudioRegionV3>{u"amb", u"mus", u"ambuw", u"musuw", u"namb",
                                                                    u"nmus", u"nuw", u"nmusuw", 2, regions});
        }
        if (version == 4) {
            // The version 3 region followed by its guid: 70 for region 0 and 71 for region 1.
            PackMapAudioRegionV4 regions[2] = {{RegionV3(0), 70}, {RegionV3(1), 71}};
            return audiotest::Open(MAP_CHUNK_AUDI, 4, MAP_AUDIO_V4,
                                   MapAudioV3<PackMapAudioRegionV4>{u"amb", u"mus", u"ambuw", u"musuw", u"namb",
                                                                    u"nmus", u"nuw", u"nmusuw", 2, regions});
        }
        if (version == 5) {
            PackMapAudioRegionV5 regions[2] = {RegionV5(0), RegionV5(1)};
            return audiotest::Open(MAP_CHUNK_AUDI, 5, MAP_AUDIO_V5,
                                   MapAudioV5<PackMapAudioRegionV5>{u"amb", u"ambuw", u"namb", u"nuw", 2, regions});
        }
        PackMapAudioRegion regions[2] = {Region(0), Region(1)};
        if (version == 6)
            return audiotest::Open(MAP_CHUNK_AUDI, 6, MAP_AUDIO_V6,
                                   MapAudioV5<PackMapAudioRegion>{u"amb", u"ambuw", u"namb", u"nuw", 2, regions});
        if (version == 7)
            return audiotest::Open(MAP_CHUNK_AUDI, 7, MAP_AUDIO_V7,
                                   MapAudioV7{u"amb", u"ambuw", u"namb", u"nuw", 2, regions, 1, &tool});
        return audiotest::Open(MAP_CHUNK_AUDI, 8, MAP_AUDIO,
                               MapAudio{u"amb", u"ambuw", u"namb", u"nuw", 2, regions, 1, &tool, 1, &dep});
    }
};

TEST(MapUpgradeAudioRiversTest, AudioOfEveryOldVersionReachesTheCurrentLayout) {
    // Includes the current version, so a chunk that needs no upgrade must pass the same checks.
    for (unsigned version = 0; version <= MAP_AUDI_VERSION; ++version) {
        SCOPED_TRACE(version);
        AudioFixture fixture;
        IPackFile* pack = fixture.Open(version);
        ASSERT_NE(pack, nullptr);
        // Opening alone must have raised the version, before the chunk is locked.
        ASSERT_EQ(pack->GetChunkVersion(MAP_CHUNK_AUDI), static_cast<int>(MAP_AUDI_VERSION));
        const auto* audio =
            static_cast<const MapAudio*>(MapLockChunk(pack, MAP_CHUNK_AUDI, MAP_AUDI_VERSION, sizeof(MapAudio)));
        ASSERT_NE(audio, nullptr);
        // Day names come from the old globals; night names exist from 3 on.
        EXPECT_EQ(Name(audio->filenameAmbientDaySurface), "amb");
        // Each name appears with the version that introduced it: underwater by day from 2, both
        // night names from 3. A chunk of version 1 therefore shows "-" for all three.
        EXPECT_EQ(Name(audio->filenameAmbientDayUnderwater), version >= 2 ? "ambuw" : "-");
        EXPECT_EQ(Name(audio->filenameAmbientNightSurface), version >= 3 ? "namb" : "-");
        EXPECT_EQ(Name(audio->filenameAmbientNightUnderwater), version >= 3 ? "nuw" : "-");
        // Version 0 had only global names, so there are no regions and the loop below doesn't run.
        ASSERT_EQ(Val(audio->audioRegionCount), version == 0 ? 0u : 2u);
        for (uint32_t i = 0; i < audio->audioRegionCount; ++i) {
            const PackMapAudioRegion& r = audio->audioRegions[i];
            EXPECT_EQ(Val(r.regionType), 1 + i);
            EXPECT_EQ(Val(r.overrideMode), 5 + i);
            EXPECT_EQ(Name(r.filenameSourceDay), "src" + std::to_string(i));
            EXPECT_EQ(Name(r.filenameAmbientDay), "ra" + std::to_string(i));
            EXPECT_EQ(Name(r.filenameSourceNight), version >= 3 ? "ns" + std::to_string(i) : "-");
            EXPECT_EQ(Name(r.filenameAmbientNight), version >= 3 ? "na" + std::to_string(i) : "-");
            // The interior name, volume and priority came with version 6; a region from before
            // then reads as no name, 0.0 and 0.
            EXPECT_EQ(Name(r.filenameInterior), version >= 6 ? "in" : "-");
            EXPECT_EQ(Get<float>(&r.exteriorVolume), version >= 6 ? 0.5f : 0.0f);
            EXPECT_EQ(Get<uint32_t>(&r.priority), version >= 6 ? 3u : 0u);
            ASSERT_EQ(Val(r.pointCount), 2u);
            EXPECT_EQ(Get<float>(&r.points[1][2]), i ? 12.0f : 6.0f);
            EXPECT_EQ(Get<float>(&r.position[0]), float(i));
            EXPECT_EQ(Get<float>(&r.orientation[2]), 1.0f);
            EXPECT_EQ(Get<float>(&r.fadeBand), 4.0f);
            EXPECT_EQ(Get<float>(&r.height), 5.0f);
            EXPECT_EQ(Get<float>(&r.radius), 6.0f + i);
            // Numbered from 1 when the step to 4 runs, kept after.
            EXPECT_EQ(Get<uint64_t>(&r.guid), version >= 4 ? 70u + i : 1u + i);
            // The flags entered the region with version 5, one version after the guid.
            EXPECT_EQ(Get<uint32_t>(&r.flags), version >= 5 ? 9u : 0u);
        }
        ASSERT_EQ(Val(audio->audioRegionToolCount), version >= 7 ? 1u : 0u);
        // With a count of 0 there is no first tool to read.
        if (version >= 7) {
            EXPECT_EQ(Name(audio->audioRegionTools[0].annotation), "note");
        }
        ASSERT_EQ(Val(audio->audioDepCount), version >= 8 ? 1u : 0u);
        pack->UnlockChunk(MAP_CHUNK_AUDI);
        pack->Release();
    }
}

// A reach of an old river is a bare width. In the current layout it becomes a reach with one
// property of the width type, and the river itself gets no properties.
TEST(MapUpgradeAudioRiversTest, RiverReachesOfEveryOldVersionKeepOnlyTheirWidth) {
    float points[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    // Stops short of the current version, because only the two old river layouts are written here.
    for (unsigned version = 0; version < MAP_RIVE_VERSION; ++version) {
        SCOPED_TRACE(version);
        MapRiverReachV0 reaches[2] = {{10.0f}, {20.5f}};
        IPackFile* pack = nullptr;
        if (version == 0) {
            // The second river has one point and no reaches, with a null pointer for them, which
            // covers the empty list.
            MapRiverV0 rivers[2] = {{11, 3, points, 2, reaches}, {12, 1, points, 0, nullptr}};
            pack = Open(MAP_CHUNK_RIVE, 0, PACK_MAP_RIVERS_V0, PackMapRiversV0<MapRiverV0>{2, rivers});
        } else {
            // From version 1 on, a river also has a name; this one layout serves all the later old
            // versions.
            MapRiverV1 rivers[2] = {{11, u"north", 3, points, 2, reaches}, {12, u"south", 1, points, 0, nullptr}};
            pack = Open(MAP_CHUNK_RIVE, version, PACK_MAP_RIVERS_V1, PackMapRiversV0<MapRiverV1>{2, rivers});
        }
        ASSERT_NE(pack, nullptr);
        ASSERT_EQ(pack->GetChunkVersion(MAP_CHUNK_RIVE), static_cast<int>(MAP_RIVE_VERSION));
        const auto* root = static_cast<const PackMapRivers*>(
            MapLockChunk(pack, MAP_CHUNK_RIVE, MAP_RIVE_VERSION, sizeof(PackMapRivers)));
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(Val(root->riverCount), 2u);
        const MapRiver& north = root->rivers[0];
        EXPECT_EQ(Get<uint64_t>(&north.guid), 11u);
        // Version 0 stored no name, so none may appear after the upgrade.
        EXPECT_EQ(Name(north.name), version ? "north" : "-");
        EXPECT_EQ(Val(north.propertyCount), 0u);
        ASSERT_EQ(Val(north.pointCount), 3u);
        EXPECT_EQ(Get<float>(&north.points[2][1]), 8.0f);
        ASSERT_EQ(Val(north.reachCount), 2u);
        for (int i = 0; i < 2; ++i) {
            const MapRiverReach& reach = north.reaches[i];
            ASSERT_EQ(Val(reach.propertyCount), 1u);
            EXPECT_EQ(Get<uint32_t>(&reach.properties[0].type), MAP_RIVER_PROPERTY_WIDTH);
            // The property value is 64 bits wide and the width takes up only the low half. The
            // upper half must be zero, not leftover bytes.
            const uint64_t val = Get<uint64_t>(&reach.properties[0].val);
            EXPECT_EQ(val >> 32, 0u);
            // Reads the first four bytes of the value, the low half on a little-endian machine, as
            // a float: 10.0 for reach 0 and 20.5 for reach 1.
            EXPECT_EQ(Get<float>(&val), i ? 20.5f : 10.0f);
            EXPECT_EQ(Val(reach.properties[0].strVal), nullptr);
        }
        EXPECT_EQ(Get<uint64_t>(&root->rivers[1].guid), 12u);
        EXPECT_EQ(Val(root->rivers[1].reachCount), 0u);
        pack->UnlockChunk(MAP_CHUNK_RIVE);
        pack->Release();
    }
}

// Old and new data whose counts disagree are refused, not read past.
TEST(MapUpgradeAudioRiversTest, StepsRefuseCountsThatDisagree) {
    // The steps run here without a file, so the test can hand them a new structure that doesn't
    // match the old one.
    CTempHeap heap(CTempHeap::DEFAULT_BLOCK_SIZE);
    MapUpgradeContext context = {};
    MapRiverReachV0 reaches[1] = {{1.0f}};
    MapRiverV1 oldRivers[1] = {{1, nullptr, 0, nullptr, 1, reaches}};
    PackMapRiversV0<MapRiverV1> oldRoot = {1, oldRivers};
    MapRiverReach newReaches[2] = {};
    MapRiver newRivers[2] = {};
    newRivers[0].reachCount = 2;
    newRivers[0].reaches = newReaches;
    // One river on both sides, so the river counts agree and only the reach counts inside it
    // differ.
    PackMapRivers newRoot = {1, newRivers};
    MapRiverUpgradeV5(&context, &oldRoot, &newRoot, &heap);  // reach counts 1 and 2
    EXPECT_TRUE(MapUpgradeIsRefused(context, MAP_CHUNK_RIVE));
    // The first new reach is still empty, so the refusal came before it was filled.
    EXPECT_EQ(Val(newReaches[0].propertyCount), 0u);

    MapAudioV2 oldAudio = {};
    // The old side claims 3 regions behind a null pointer and the new side has none. Following the
    // old count would read through null.
    oldAudio.audioRegionCount = 3;
    MapAudioV3<PackMapAudioRegionV3> newAudio = {};
    MapAudioUpgradeV3(&context, &oldAudio, &newAudio, &heap);
    // Refusals are asked for by chunk code, so this one is separate from the river refusal already
    // in the same context.
    EXPECT_TRUE(MapUpgradeIsRefused(context, MAP_CHUNK_AUDI));
}

}  // namespace
}  // namespace audiotest
