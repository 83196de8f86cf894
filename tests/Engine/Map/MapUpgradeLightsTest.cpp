/*
 * Builds light chunks in older layouts, writes them to bytes, opens these as a pack and checks the
 * records that come back. Data takes the same path in the tests that expect success: records on
 * the stack, Open, LockLights, comparisons, then UnlockChunk and Release. The locked pointers lead
 * into the chunk, so every read comes before the unlock. Light entries, volumes and the broadphase
 * share one run of ids starting at 1, which several checks rely on. The last test expects the
 * other outcome: the pack opens, but the chunk is gone and a log line says so.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Map/Format/MapFormatLights.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Services/Broadphase/Broadphase.h"
#include "tests/Engine/Map/MapTestFiles.h"
#include "tests/Support/LogCapture.h"
#include "tests/Engine/Map/MapPackedValue.h"

namespace lighttest {
namespace {

// The root reaches the writer as an untyped address, so the compiler cannot tell whether schema
// describes T. A caller has to pair them by hand. The records are turned into bytes before this
// returns, so they may go out of scope while the pack is still in use.
template <class T>
IPackFile* Open(unsigned version, const PackFieldDef* schema, const T& root) {
    CMapWriter writer(1, 0);
    writer.WriteChunk(MAP_CHUNK_LGHT, version, schema, &root);
    TArray<uint8_t> bytes;
    writer.WriteToBuffer(&bytes);
    return maptest::OpenTestPack(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// The version check is an EXPECT because gtest's ASSERT macros need a function that returns void.
// A failure here therefore does not stop the test, and callers check the returned pointer for null
// before they use it.
const PackMapLights* LockLights(IPackFile* pack) {
    EXPECT_EQ(pack->GetChunkVersion(MAP_CHUNK_LGHT), static_cast<int>(MAP_LGHT_VERSION));
    return static_cast<const PackMapLights*>(
        MapLockChunk(pack, MAP_CHUNK_LGHT, MAP_LGHT_VERSION, sizeof(PackMapLights)));
}

// Records are packed: their fields are read through memcpy.
template <class T = float>
std::vector<T> V(const void* p, int n = 3) {
    // n counts elements, not bytes. A colour of three bytes has to be read with T = uint8_t; the
    // default float would read 12 bytes and run into the fields behind it.
    std::vector<T> out(n);
    std::memcpy(out.data(), p, n * sizeof(T));
    return out;
}

TEST(MapUpgradeLightsTest, SingleLightsOfVersionOneBecomePointEntriesWithCurvesAndBroadphaseIds) {
    // The two lights differ in position, colour, intensity, distances and flags, so a swapped or
    // repeated record fails the comparisons below.
    PackMapLightV1 lights[2] = {{{100, 200, 5}, 0.5f, {1, 2, 3}, 0.75f, 10, 30, 0x1},
                                {{-50, 0, 0}, 0.0f, {9, 9, 9}, 1.0f, 1, 5, 0x10}};
    IPackFile* pack = Open(1, PACK_MAP_LIGHTS_V1, PackMapLightsV1{2, lights});
    ASSERT_NE(pack, nullptr);
    const PackMapLights* got = LockLights(pack);
    ASSERT_NE(got, nullptr);
    ASSERT_EQ(Val(got->pointLightCount), 2u);
    EXPECT_EQ(Val(got->spotLightCount), 0u);
    for (uint32_t i = 0; i < 2; ++i) {
        // Guids and broadphase ids are both numbered from 1 in input order: light 0 gets 1, light
        // 1 gets 2.
        const PackMapPointLightgroups& entry = got->pointLights[i];
        EXPECT_EQ(Val(entry.guid), i + 1);
        EXPECT_EQ(Val(entry.broadId), i + 1);
        ASSERT_EQ(Val(entry.lightCount), 2u);  // each old light twice
        for (uint32_t l = 0; l < 2; ++l) {
            const PackMapLightV4& light = entry.lights[l];
            EXPECT_EQ(V(light.position), V(lights[i].position));
            EXPECT_EQ(V<uint8_t>(light.color), V<uint8_t>(lights[i].color));
            EXPECT_EQ(Val(light.intensity), Val(lights[i].intensity));
            EXPECT_EQ(Val(light.nearDistance), Val(lights[i].nearDistance));
            EXPECT_EQ(Val(light.farDistance), Val(lights[i].farDistance));
            // The old bits have to survive and the point bit is added: the first light ends with
            // 0x1 and the second with 0x10, each joined with MAP_LIGHT_FLAG_POINT.
            EXPECT_EQ(Val(light.flags), lights[i].flags | MAP_LIGHT_FLAG_POINT);
        }
        ASSERT_EQ(Val(entry.curveCount), 1u);
        // Version 1 is written here without a curve, so the upgrade supplies one: gust, noise and
        // offset at 0, phase and amplitude at 1. Its type 1 is the bit that old type 0 turns into,
        // as the next test shows.
        const PackMapLightCurveV4& curve = entry.curves[0];
        EXPECT_EQ(std::vector<float>({curve.gust, curve.gustFreq, curve.noise, curve.phase, curve.offset,
                                      curve.amplitude}),
                  std::vector<float>({0, 0, 0, 1, 0, 1}));
        EXPECT_EQ(Val(curve.curveType), 1u);
    }
    // One past the highest id in use: entries 1 and 2 give 3.
    EXPECT_EQ(Val(got->maxBroadId), 3u);
    // The broadphase is built from bytes inside the locked chunk, so it is destroyed before the
    // chunk is unlocked.
    IBroadphase* broadphase = BpCreateStatic(got->broadPhase.broadphaseDataCount, got->broadPhase.broadphaseData);
    ASSERT_TRUE(broadphase->IsBox(1));
    // Worked through: x is 100 - 30 = 70 to 100 + 30 = 130, y is 200 - 30 = 170 to 200 + 30 = 230.
    // The height of 5 plays no part, as the rectangle is flat.
    const BpRect r = broadphase->GetBox(1).rect;  // first light's position, grown by its far distance
    EXPECT_EQ(std::vector<float>({r.x0, r.y0, r.x1, r.y1}), std::vector<float>({70, 170, 130, 230}));
    broadphase->Destroy();
    pack->UnlockChunk(MAP_CHUNK_LGHT);
    pack->Release();
}

TEST(MapUpgradeLightsTest, CurveTypesBecomeOneBitEach) {
    PackMapLightV1 light = {{0, 0, 0}, 0, {0, 0, 0}, 1, 1, 10, 0};
    // The new value is 1 shifted left by the old one: 0 gives 1, 3 gives 8 and 16 gives 0x10000.
    // 16 is the highest type that converts; 17 is refused in the last test.
    const struct {
        uint32_t old, want;
    } cases[] = {{0, 1}, {3, 8}, {16, 0x10000}};
    for (const auto& c : cases) {
        PackMapLightCurveV3 curve = {0.1f, 0.2f, 0.3f, 0.4f, c.old};
        PackMapLightEntryV3 entry = {1, &light, 1, &curve};
        IPackFile* pack = Open(3, PACK_MAP_LIGHTS_V3, PackMapLightsV3{1, &entry});
        ASSERT_NE(pack, nullptr);
        const PackMapLights* got = LockLights(pack);
        ASSERT_NE(got, nullptr);
        ASSERT_EQ(Val(got->pointLightCount), 1u);
        const PackMapLightCurveV4& to = got->pointLights[0].curves[0];
        EXPECT_EQ(Val(to.curveType), Val(c.want)) << c.old;
        // Exact float comparison works because the four values are carried over without
        // arithmetic.
        EXPECT_EQ(std::vector<float>({to.gust, to.gustFreq, to.noise, to.phase}),
                  std::vector<float>({0.1f, 0.2f, 0.3f, 0.4f}));
        pack->UnlockChunk(MAP_CHUNK_LGHT);
        pack->Release();
    }
}

// A volume of the box (0, 0, 0) - (10, 10, 10) beside one point entry and a
// portal light, from the versions that hold a box, a flood point, a centre,
// four images and broadphase ids.
TEST(MapUpgradeLightsTest, VolumeAndPortalLightsReachTheCurrentLayout) {
    PackMapLightV4 pointLight = {{0, 0, 0}, {1, 1, 1}, 1, 1, 10, MAP_LIGHT_FLAG_POINT};
    PackMapLightCurveV4 curve = {0, 0, 0, 1, 0, 1, 1};
    PackMapLightEntryV4 point = {1, 1, &pointLight, 1, &curve};
    // The trailing 1, the 2 at the end of the version 11 volume and maxBroadId 3 equal the ids
    // that the upgrade gives the older versions, so one set of checks serves every case.
    PackMapLightEntryV11 point11 = {1, 1, &pointLight, 1, &curve, 1};
    // Older images hold one number for both sides, so 64 becomes 64 by 64. Three images become
    // four, the last one 0 by 0. images10 is both the version 11 input and the expected result of
    // all cases.
    PackMapLightImageV5 images[3] = {{64}, {32}, {16}};
    PackMapLightImageV10 images10[4] = {{{64, 64}}, {{32, 32}}, {{16, 16}}, {{0, 0}}};
    PackMapLightPortalV5 portal = {1, 2, 3, 4};
    const float lo[3] = {0, 0, 0}, hi[3] = {10, 10, 10};
    // Reads three values from flood without a check. The version 5 case has an empty flood and
    // must stay in the branch that does not call this.
    auto volume8 = [&](std::vector<float> flood) {
        PackMapLightVolumeV8 v = {u"vol", {0, 0, 0}, {10, 10, 10}, 3, images, {flood[0], flood[1], flood[2]}};
        return v;
    };
    // For a box from 0 to 10 the centre and the half size are both 5, so centre also serves as the
    // expected extents. threeQuarters lies at 7.5 of 10 in height.
    const std::vector<float> centre = {5, 5, 5}, threeQuarters = {5, 5, 7.5f};
    // Version 5 has no flood point and gets the one at three quarters of the height, without a log
    // line. A point at x = 20 is outside the box, so it is replaced by the centre and logged. (10,
    // 0, 10) lies exactly on the border, counts as inside and is kept.
    const struct {
        unsigned version;
        std::vector<float> flood;  // written (versions 8 to 12)
        std::vector<float> want;
        bool logged;
    } cases[] = {
        {5, {}, threeQuarters, false},  {8, {20, 5, 5}, centre, true},  {8, {10, 0, 10}, {10, 0, 10}, false},
        {9, {1, 2, 3}, {1, 2, 3}, false}, {11, {20, 5, 5}, centre, true}, {12, {1, 2, 3}, {1, 2, 3}, false},
    };
    for (const auto& c : cases) {
        CLogCapture log;
        IPackFile* pack = nullptr;
        if (c.version < 8) {
            PackMapLightVolumeV5 v = {u"vol", {lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]}, 3, images};
            pack = Open(c.version, PACK_MAP_LIGHTS_V5, PackMapLightsV5{1, &point, 0, nullptr, 1, &v, 1, &portal});
        } else if (c.version == 8) {
            PackMapLightVolumeV8 v = volume8(c.flood);
            pack = Open(c.version, PACK_MAP_LIGHTS_V8, PackMapLightsV8{1, &point, 0, nullptr, 1, &v, 1, &portal});
        } else if (c.version < 11) {
            PackMapLightVolumeV9<PackMapLightImageV5> v = {
                u"vol", {5, 5, 5}, {5, 5, 5}, {0, 0, 0}, {c.flood[0], c.flood[1], c.flood[2]}, 3, images};
            pack = Open(c.version, PACK_MAP_LIGHTS_V9, PackMapLightsV9{1, &point, 0, nullptr, 1, &v, 1, &portal});
        } else {
            PackMapLightVolumeV11 v = {
                u"vol", {5, 5, 5}, {5, 5, 5}, {0, 0, 0}, {c.flood[0], c.flood[1], c.flood[2]}, 4, images10, 2};
            PackMapLightsV11 root = {};
            root.pointLightCount = 1;
            root.pointLights = &point11;
            root.volumeLightCount = 1;
            root.volumeLights = &v;
            root.portalLightCount = 1;
            root.portalLights = &portal;
            root.maxBroadId = 3;
            pack = Open(c.version, PACK_MAP_LIGHTS_V11, root);
        }
        ASSERT_NE(pack, nullptr);
        const PackMapLights* got = LockLights(pack);
        ASSERT_NE(got, nullptr) << c.version;
        ASSERT_EQ(Val(got->volumeLightCount), 1u);
        const PackMapVolumeLight& volume = got->volumeLights[0];
        EXPECT_EQ(PackedText(volume.name), u"vol");
        EXPECT_EQ(V(volume.position), centre) << c.version;
        EXPECT_EQ(V(volume.extents), centre);
        EXPECT_EQ(V(volume.rotation), std::vector<float>({0, 0, 0}));
        ASSERT_EQ(Val(volume.floodPointCount), 1u);
        EXPECT_EQ(V(volume.floodPoints[0]), Val(c.want)) << c.version;
        ASSERT_EQ(Val(volume.imageCount), 4u);
        for (int m = 0; m < 4; ++m)
            EXPECT_EQ(V<uint32_t>(volume.images[m].dims, 2), V<uint32_t>(images10[m].dims, 2));
        EXPECT_EQ(Val(volume.broadId), 2u);  // after the point entry
        EXPECT_EQ(Val(got->maxBroadId), 3u);
        ASSERT_EQ(Val(got->portalLightCount), 1u);
        // The single portal record is doubled, and both copies carry the same four values.
        ASSERT_EQ(Val(got->portalLights[0].portalDataCount), 2u);
        for (int p = 0; p < 2; ++p) {
            const PackMapPortalData& data = got->portalLights[0].portalData[p];
            EXPECT_EQ(std::vector<float>({data.fadeCamera, data.fadeLight, data.lighten, data.darken}),
                      std::vector<float>({1, 2, 3, 4}));
        }
        bool logged = false;
        for (const std::string& line : CLogCapture::Take())
            logged |= line.find("Light volume 'vol' owns a flood point outside of its volume") != std::string::npos;
        // Compared for equality, so a warning for a valid flood point fails as well as a missing
        // one.
        EXPECT_EQ(logged, Val(c.logged)) << c.version;
        pack->UnlockChunk(MAP_CHUNK_LGHT);
        pack->Release();
    }
}

TEST(MapUpgradeLightsTest, LightsThatDoNotFitTheirNextVersionAreDropped) {
    PackMapLightV1 light1 = {{0, 0, 0}, 0, {0, 0, 0}, 1, 1, 10, 0};
    PackMapLightCurveV3 badCurve = {0, 0, 0, 1, 17};
    PackMapLightEntryV3 entry3 = {1, &light1, 1, &badCurve};
    PackMapLightImageV5 twoImages[2] = {{8}, {8}};
    PackMapLightVolumeV9<PackMapLightImageV5> volume = {u"v", {5, 5, 5}, {5, 5, 5}, {}, {5, 5, 5}, 2, twoImages};
    PackMapLightEntryV4 unlit = {1, 0, nullptr, 0, nullptr};
    PackMapLightV4 light4 = {{0, 0, 0}, {0, 0, 0}, 1, 1, 0, 0};  // reaches nowhere
    PackMapLightEntryV4 point = {1, 1, &light4, 0, nullptr};
    // Lambdas without captures convert to plain function pointers, which lets one table hold
    // records of different types. Each lambda casts data back itself, so open and data of a row
    // have to belong together.
    const struct {
        const char* what;
        IPackFile* (*open)(void*);
        void* data;
    } cases[] = {
        {"curve type past the last bit",
         [](void* d) { return Open(3, PACK_MAP_LIGHTS_V3, PackMapLightsV3{1, static_cast<PackMapLightEntryV3*>(d)}); },
         &entry3},
        {"volume of two images",
         [](void* d) {
             auto* v = static_cast<PackMapLightVolumeV9<PackMapLightImageV5>*>(d);
             return Open(9, PACK_MAP_LIGHTS_V9, PackMapLightsV9{0, nullptr, 0, nullptr, 1, v, 0, nullptr});
         },
         &volume},
        {"point entry without lights",
         [](void* d) {
             auto* e = static_cast<PackMapLightEntryV4*>(d);
             return Open(10, PACK_MAP_LIGHTS_V10, PackMapLightsV10{1, e, 0, nullptr, 0, nullptr, 0, nullptr});
         },
         &unlit},
        {"light of no reach",
         [](void* d) {
             auto* e = static_cast<PackMapLightEntryV4*>(d);
             return Open(10, PACK_MAP_LIGHTS_V10, PackMapLightsV10{1, e, 0, nullptr, 0, nullptr, 0, nullptr});
         },
         &point},
    };
    for (const auto& c : cases) {
        CLogCapture log;
        IPackFile* pack = c.open(c.data);
        ASSERT_NE(pack, nullptr);
        // Only the chunk is refused: the pack is still valid and has to be released, but reports
        // -1 as the version of the missing chunk.
        EXPECT_EQ(pack->GetChunkVersion(MAP_CHUNK_LGHT), -1) << c.what;
        bool logged = false;
        for (const std::string& line : CLogCapture::Take())
            logged |= line.find("'lght' dropped") != std::string::npos;
        EXPECT_TRUE(logged) << c.what;
        pack->Release();
    }
}

}  // namespace
}  // namespace lighttest
