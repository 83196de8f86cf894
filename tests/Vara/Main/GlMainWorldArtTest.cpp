// The generated map's world with its art, drawn through the OpenGL back end
// (Mesa's software rasteriser) from a fixed camera pose and compared with a
// PNG golden at 2/255 a channel (VL_UPDATE_GOLDENS=1 writes it again);
// every object kind draws in that frame, no pixel has the terrain's
// missing-material colour and every art file loads. Bad art served in its
// place (a truncated texture, a terrain image of the wrong size) draws the
// fallback, logs one line naming the file and crashes nothing. The sun's
// shadow map darkens the ground behind the mill. The sun's lens flare
// shines while the sun is seen; the ground's light follows the time of day.
//
// What the golden shows, 256 x 160, from 400 units above the lake's
// western shore looking east and a little down over it: the lake's blue
// surface fills the middle, its sandy shores in front (lower left and
// right) with bushes along them and the fence's posts standing in the
// water's edge, green hills with grass and rocks beyond, the sky box's
// gradient above the horizon (pale blue at the horizon, greyer above).
// The shadow's golden, from above the mill and a little west of it looking
// down: the white tower with its brown cap in the middle, two sail arms
// across the view, and on the dirt and grass below and to the left the
// tower's and the sails' dark shadow, cast from the sun high in the
// south-west.
// The river's golden, from above its middle course looking east down it:
// its blue rippled band, the sky's reflection in it, winds from the bottom
// middle between grassy banks to the lake under the horizon, a sandy shore
// at the left.
// The flare's golden, from 400 units above the lake's western shore
// looking up a little higher than the sun: the sky box's grey clouds, the
// white sun low in the middle inside its glow and bright ring, and above
// it up through the middle the flare's small halos (orange, green, blue,
// pink) and its large pale blue one near the top.
// The times of day, from above the southern shore looking north-east over
// it: the lake at the top, the sand of the shore and the grass below it;
// by day the sand pale yellow and the grass bright green, at dusk both
// dim (grey sand, dark green grass).
// The lamp's golden, at night from above the lamp looking down at the
// ground below it: dark blue-grey grass all round and in the middle the
// lamp's warm yellow pool of light on it, brightest below the lamp.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "Core/Platform/Common/Log.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "Engine/Map/Light/LightObjects.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/MapPrefs.h"
#include "Engine/Map/MapThunk.h"
#include "Engine/Map/Shadow/Shadow.h"
#include "Engine/Map/TerrainClient/TrnMaterial.h"
#include "Vara/GraphicSettings/Gs.h"
#include "Vara/Main/MainLayers.h"
#include "Vara/Main/MainWorldArt.h"
#include "Vara/Main/MainWorldCube.h"
#include "Vara/Main/MainWorldHooks.h"
#include "Vara/Main/MainWorldLight.h"
#include "Vara/Main/MainWorldLocalLights.h"
#include "Vara/Main/MainWorldObjects.h"
#include "Vara/Main/MainWorldShadow.h"
#include "Vara/WorldView/WvFrameLink.h"
#include "tests/Engine/Frame/FrameGlGolden.h"
#include "tests/Vara/Main/GlMainWorldFixture.h"
#include "tools/MapGen/MapGenPropArt.h"
#include "tools/MapGen/MapGenRiver.h"
#include "tools/MapGen/MapGenTerrainArt.h"

namespace {

constexpr uint32_t ART_WIDTH = 256, ART_HEIGHT = 160;

std::vector<std::string>* s_artErrors = nullptr;
void CollectArtErrors(int severity, const char16_t* text) {
    if (!s_artErrors || severity > LOG_ERROR)
        return;
    char line[512];
    StrConvertWideToUtf8(line, text, sizeof line);
    s_artErrors->push_back(line);
    if (std::getenv("VL_TEST_SHOW_LOG"))
        std::fprintf(stderr, "log: %s\n", line);
}

class GlMainWorldArt : public GlMainWorldFixture {
protected:
    void SetUp() override {
        s_artErrors = &m_errors;
        LogRegisterCallback(&CollectArtErrors);
    }
    void TearDown() override {
        StopWorld();
        LogUnregisterCallback(&CollectArtErrors);
        s_artErrors = nullptr;
    }
    // The generated map with its content served; `change` may replace files first.
    bool Load(const std::function<void(std::map<std::u16string, std::vector<uint8_t>>&)>& change = {}) {
        std::map<std::u16string, std::vector<uint8_t>> content;
        m_map = MainTestLoadGeneratedMap(&content, [&](std::map<std::u16string, std::vector<uint8_t>>& files) {
            if (change)
                change(files);
            for (auto& [name, bytes] : files)
                m_assets.Add(name, bytes);
        });
        if (!m_map)
            return false;
        MapThunkReset();
        MapThunkSetMap(m_map, 0);
        MainWorldRenderAttachMap(m_map);
        return true;
    }
    static void Frame(const WvCameraPose& pose) {
        IWvFrameLink* link = WvFrameLinkGet();
        GrTex2dAdvance();
        GrMaterialAdvanceLoads();
        link->MapUpdateView(pose, 1.0f / 60.0f, nullptr);
        link->MapRender(GR_PERSPECTIVE_VERTICAL, pose.fov, link->MapFarDistance());
        link->MapEndRender();
        GrDeviceEndFrame();
    }
    // `count` frames, then more while the art is still loading: on a busy
    // machine (or under a sanitizer) a texture's decode or upload can take
    // longer than the frames a view is given, and the frame would then show
    // the stand-in the texture has while it loads. A load that never ends
    // still fails the checks after the bound.
    void Frames(const WvCameraPose& pose, int count) {
        for (int i = 0; i < count; ++i) {
            m_assets.Finish();
            Frame(pose);
        }
        for (int extra = 0; extra < 1200 && Loading(); ++extra) {
            m_assets.Finish();
            Frame(pose);
        }
    }
    static bool Loading() {
        return GrTex2dGetPendingLoadCount() || GrTex2dGetOpTargetCount() || MainWorldArtPendingFiles();
    }
    CMap* m_map = nullptr;
    std::vector<std::string> m_errors;
};

// Over the lake's western shore, looking east across it.
WvCameraPose ArtShorePose() {
    const float x = 100, y = -1200;
    const float z = MapGenGroundHeight(x, y) - 400;
    return {{x, y, z}, {x + 1000, y, z + 250}, {0, 0, -1}, 0.87266463f};
}

// Every kind of the map's objects draws in the frame, every art file
// loads, no pixel shows the terrain's missing-material pink, and the frame
// is the golden's.
TEST_F(GlMainWorldArt, EveryKindDrawsWithItsArt) {
    ASSERT_TRUE(StartWorld(ART_WIDTH, ART_HEIGHT));
    // The map's decals are laid on their ground at a high environment
    // quality: the graphics settings set the map's preferences through the
    // hooks their start in the client gives them.
    GsReset();
    GraphicSettings::Hooks noPrefs = GsGetHooks();
    noPrefs.setPrefsDirty = [] {};  // no preference context here
    GsSetHooks(noPrefs);
    MainGraphicsSettingsSetHooks();
    GsContextGet()->SetEnvironment(2);
    ASSERT_EQ(MapPrefGet(MAP_PREF_DECALS), 1u);
    ASSERT_TRUE(Load());
    Frames(ArtShorePose(), 60);
    for (const MainWorldKind kind : {MAIN_KIND_TERRAIN, MAIN_KIND_GROUND_COVER, MAIN_KIND_WATER, MAIN_KIND_PROPS,
                                     MAIN_KIND_SKY, MAIN_KIND_SHADOWS}) {
        EXPECT_GT(MainWorldArtLastFrame(kind).draws, 0u) << MainWorldKindName(kind);
        EXPECT_GT(MainWorldArtLastFrame(kind).triangles, 0u) << MainWorldKindName(kind);
    }
    EXPECT_EQ(MainWorldArtFailedFiles(), 0u);
    for (const std::string& line : m_errors)
        EXPECT_EQ(line.find("the world's file"), std::string::npos) << line;
    const TestImage frame = FrameGlReadBack(ART_WIDTH, ART_HEIGHT);
    const uint8_t pink[3] = {TRN_MATERIAL_FALLBACK_COLOUR >> 16 & 0xFF, TRN_MATERIAL_FALLBACK_COLOUR >> 8 & 0xFF,
                             TRN_MATERIAL_FALLBACK_COLOUR & 0xFF};
    unsigned pinkPixels = 0;
    for (uint32_t y = 0; y < ART_HEIGHT; ++y)
        for (uint32_t x = 0; x < ART_WIDTH; ++x) {
            const uint8_t* p = frame.At(static_cast<int>(x), static_cast<int>(y));
            pinkPixels += std::abs(p[0] - pink[0]) < 8 && std::abs(p[1] - pink[1]) < 8 && std::abs(p[2] - pink[2]) < 8;
        }
    EXPECT_EQ(pinkPixels, 0u);
    EXPECT_TRUE(TestMatchesGolden(frame, std::string(VL_SOURCE_DIR) + "/tests/Vara/Main/Golden/gl-world-art.png", 2,
                                  0.01, "/tmp/vl-gl-world-art-seen.png"));

    // Near the map's first decal, east of the centre: the decals lie on the
    // ground with the terrain's chunks (the third hidden until a script
    // shows it), and the first's scorch mark darkens the ground ahead.
    const float x = 0.8f * 3072.0f, ground = MapGenGroundHeight(x, 0);
    const WvCameraPose decal = {{x - 320, 0, ground - 260}, {x, 0, ground}, {0, 0, -1}, 0.87266463f};
    Frames(decal, 30);
    TArray<GrModel*> models;
    GrSceneCollectModels(MainWorldArtScene(MAIN_KIND_TERRAIN), &models);
    EXPECT_EQ(models.Count(), 4u + 3u) << "four chunks and the three decals (one of them hidden)";
    const TestImage near = FrameGlReadBack(ART_WIDTH, ART_HEIGHT);
    TestWritePng("/tmp/vl-gl-world-art-decal.png", near);
    const uint8_t* centre = near.At(ART_WIDTH / 2, ART_HEIGHT / 2);
    EXPECT_LT(centre[0] + centre[1] + centre[2], 200) << "the scorch mark at the middle";

    // Above the river's middle course, looking east down it.
    const float rx = -1300, ry = MapGenRiverCentreY(rx), rz = MapGenGroundHeight(rx, ry);
    const WvCameraPose river = {{rx - 500, ry, rz - 260}, {rx + 200, ry, rz}, {0, 0, -1}, 0.87266463f};
    Frames(river, 30);
    const TestImage stream = FrameGlReadBack(ART_WIDTH, ART_HEIGHT);
    EXPECT_TRUE(TestMatchesGolden(stream, std::string(VL_SOURCE_DIR) + "/tests/Vara/Main/Golden/gl-world-art-river.png",
                                  2, 0.01, "/tmp/vl-gl-world-art-river-seen.png"));
    // Its water runs down the middle of the view in its own colours
    // (blue over green), where the ground would be grass or sand.
    for (const uint32_t y : {ART_HEIGHT * 3 / 5, ART_HEIGHT * 4 / 5, ART_HEIGHT - 4}) {
        const uint8_t* p = stream.At(ART_WIDTH / 2, static_cast<int>(y));
        EXPECT_GT(p[2], p[0] + 30) << "the river at row " << y;
        EXPECT_GE(p[2], p[1]) << "the river at row " << y;
    }
    EXPECT_EQ(MainWorldArtFailedFiles(), 0u) << "the river's material and textures load";

    // The river reflects the sky of the map's cube, which the cube-map
    // module binds to stage 1 every frame: a red cube bound in its place
    // after the map's update reddens the water.
    ASSERT_NE(MainWorldCubeBound(), nullptr);
    const MapHooks& hooks = MapHooksGet();
    void* red = hooks.cubeTextureSolid(0xFFFF0000);
    ASSERT_NE(red, nullptr);
    IWvFrameLink* link = WvFrameLinkGet();
    link->MapUpdateView(river, 1.0f / 60.0f, nullptr);
    hooks.cubeTextureBind(1, red);
    link->MapRender(GR_PERSPECTIVE_VERTICAL, river.fov, link->MapFarDistance());
    link->MapEndRender();
    GrDeviceEndFrame();
    const TestImage reddened = FrameGlReadBack(ART_WIDTH, ART_HEIGHT);
    const uint8_t* before = stream.At(ART_WIDTH / 2, ART_HEIGHT * 4 / 5);
    const uint8_t* after = reddened.At(ART_WIDTH / 2, ART_HEIGHT * 4 / 5);
    EXPECT_GT(after[0], before[0] + 40) << "the reflection reads the cube on stage 1";
    hooks.cubeTextureRelease(red);
    GsReset();
    MapPrefReset();
}

// The ground cover thins out far from the eye: the grass round the mill
// seen from above it, each card fading at its own distance from the fade's
// origin, the map's camera. With the origin some 1900 units off, part of
// the grass is gone and part stays; 50000 units off, every blade is gone
// (the bushes, which do not fade, stay); the next frame's own origin, the
// eye, brings back the same frame as before. The draws and triangles stay
// the same: the cards shrink in the vertex shader, with no extra draws.
TEST_F(GlMainWorldArt, TheGrassThinsOutFarFromTheEyeAndComesBackNearIt) {
    ASSERT_TRUE(StartWorld(ART_WIDTH, ART_HEIGHT));
    ASSERT_TRUE(Load());
    const float x = -1200, y = 1200, ground = MapGenGroundHeight(x, y);
    const WvCameraPose pose = {{x - 250, y - 10, ground - 700}, {x, y, ground}, {0, 0, -1}, 0.87266463f};
    Frames(pose, 60);
    MainKindCounts counts[4] = {};
    TestImage images[4];
    const Coord3f off[4] = {{}, {x + 1900, y, ground}, {x + 50000, y + 50000, ground}, {}};
    for (unsigned i = 0; i < 4; ++i) {
        IWvFrameLink* link = WvFrameLinkGet();
        link->MapUpdateView(pose, 1.0f / 60.0f, nullptr);
        if (i == 1 || i == 2) {
            // After the map's own origin: this frame's.
            const float origin[3] = {off[i].x, off[i].y, off[i].z};
            GrDeviceCommandCameraPosition(origin);
        }
        link->MapRender(GR_PERSPECTIVE_VERTICAL, pose.fov, link->MapFarDistance());
        link->MapEndRender();
        GrDeviceEndFrame();
        counts[i] = MainWorldArtLastFrame(MAIN_KIND_GROUND_COVER);
        images[i] = FrameGlReadBack(ART_WIDTH, ART_HEIGHT);
    }
    // Pixels of a frame unlike the near one's.
    const auto changed = [&](const TestImage& frame) {
        unsigned n = 0;
        for (int py = 0; py < static_cast<int>(ART_HEIGHT); ++py)
            for (int px = 0; px < static_cast<int>(ART_WIDTH); ++px) {
                const uint8_t *a = images[0].At(px, py), *b = frame.At(px, py);
                n += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 24;
            }
        return n;
    };
    const unsigned gone = changed(images[2]), part = changed(images[1]);
    ASSERT_GT(counts[0].triangles, 0u);
    EXPECT_GT(gone, ART_WIDTH * ART_HEIGHT / 10) << "the blades cover the ground near the eye";
    EXPECT_GT(part, gone / 5) << "some of the grass is gone 1900 units off";
    EXPECT_LT(part, gone * 4 / 5) << "some of the grass stays 1900 units off";
    EXPECT_EQ(changed(images[3]), 0u) << "the grass comes back with the map's own origin";
    for (unsigned i = 1; i < 4; ++i) {
        EXPECT_EQ(counts[i].draws, counts[0].draws) << i;
        EXPECT_EQ(counts[i].triangles, counts[0].triangles) << i;
    }
}

// The cards that their fade has shrunk to nothing are not sent: over the
// grass round the mill, looking low across it past the mill, and again
// some 2000 units on, towards the lake, the frame is the one every card
// draws (the batches keep their places among the blended draws, the
// bushes', the decals'), with fewer triangles.
TEST_F(GlMainWorldArt, TheCardsPastTheirFadeAreNotSentAndTheFrameStaysTheSame) {
    ASSERT_TRUE(StartWorld(ART_WIDTH, ART_HEIGHT));
    ASSERT_TRUE(Load());
    const float x = -1200, y = 1200, ground = MapGenGroundHeight(x, y);
    const WvCameraPose poses[2] = {{{x - 250, y - 10, ground - 150}, {x + 1500, y, ground - 60}, {0, 0, -1}, 0.87266463f},
                                   {{x + 1750, y - 10, ground - 150}, {x + 3500, y, ground - 60}, {0, 0, -1}, 0.87266463f}};
    MainKindCounts counts[2][2] = {};
    TestImage images[2][2];
    for (unsigned p = 0; p < 2; ++p)
        for (unsigned culled = 0; culled < 2; ++culled) {
            MainWorldCoverSetCulling(culled != 0);
            // The new chunks' batches are made and the bushes' fade in
            // is over before the frame with every card.
            Frames(poses[p], culled == 0 ? 90 : 2);
            counts[p][culled] = MainWorldArtLastFrame(MAIN_KIND_GROUND_COVER);
            images[p][culled] = FrameGlReadBack(ART_WIDTH, ART_HEIGHT);
        }
    MainWorldCoverSetCulling(true);
    for (unsigned p = 0; p < 2; ++p) {
        unsigned changed = 0, grass = 0;
        for (int py = 0; py < static_cast<int>(ART_HEIGHT); ++py)
            for (int px = 0; px < static_cast<int>(ART_WIDTH); ++px) {
                const uint8_t *a = images[p][0].At(px, py), *b = images[p][1].At(px, py);
                changed += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 3;
                grass += a[1] > a[0] + 20 && a[1] > a[2] + 20;
            }
        EXPECT_GT(grass, ART_WIDTH * ART_HEIGHT / 8) << p << ": the grass is in view";
        EXPECT_EQ(changed, 0u) << p;
        ASSERT_GT(counts[p][1].triangles, 0u) << p;
        EXPECT_LT(counts[p][1].triangles, counts[p][0].triangles * 3 / 4) << p;
        EXPECT_LE(counts[p][1].draws, counts[p][0].draws) << p;
    }
}

// On a device that does not instance, the cards are baked into geometry:
// the same cards draw (the same triangles), in one draw or more a batch,
// and the frame is the instanced one's but for the few cards the fade
// shrinks there (without instancing nothing fades); an instanced model
// drawn without instancing would show one card a batch. (The instanced
// cards past their fade are sent here too, as the baked ones are drawn.)
TEST_F(GlMainWorldArt, WithoutInstancingTheCardsAreBakedAndTheSameCardsDraw) {
    struct AllCardsSent {
        AllCardsSent() { MainWorldCoverSetCulling(false); }
        ~AllCardsSent() { MainWorldCoverSetCulling(true); }
    } allSent;
    MainKindCounts counts[2] = {};
    TestImage images[2];
    for (unsigned baked = 0; baked < 2; ++baked) {
        ASSERT_TRUE(StartWorld(ART_WIDTH, ART_HEIGHT));
        GrDeviceSetInstancing(!baked);
        ASSERT_TRUE(Load());
        const float x = -1200, y = 1200, ground = MapGenGroundHeight(x, y);
        Frames({{x - 250, y - 10, ground - 700}, {x, y, ground}, {0, 0, -1}, 0.87266463f}, 60);
        counts[baked] = MainWorldArtLastFrame(MAIN_KIND_GROUND_COVER);
        images[baked] = FrameGlReadBack(ART_WIDTH, ART_HEIGHT);
        StopWorld();
    }
    ASSERT_GT(counts[0].draws, 0u);
    EXPECT_EQ(counts[1].triangles, counts[0].triangles);
    EXPECT_GE(counts[1].draws, counts[0].draws);
    unsigned changed = 0;
    for (int py = 0; py < static_cast<int>(ART_HEIGHT); ++py)
        for (int px = 0; px < static_cast<int>(ART_WIDTH); ++px) {
            const uint8_t *a = images[0].At(px, py), *b = images[1].At(px, py);
            changed += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 24;
        }
    EXPECT_LT(changed, ART_WIDTH * ART_HEIGHT / 12);
}

// The sun's shadow of the mill: from above the mill, looking down on it,
// the casters drawn into the near shadow map darken the ground on the far
// side of the tower from the sun, and only there; at the lowest shadow
// quality nothing is drawn into a near map and the same ground is lit.
TEST_F(GlMainWorldArt, TheSunsShadowOfTheMillFallsOnTheGround) {
    ASSERT_TRUE(StartWorld(ART_WIDTH, ART_HEIGHT));
    ASSERT_TRUE(Load());
    const float x = -1200, y = 1200, ground = MapGenGroundHeight(x, y);
    const WvCameraPose above = {{x - 250, y - 10, ground - 700}, {x, y, ground}, {0, 0, -1}, 0.87266463f};
    const auto shot = [&](uint32_t quality) {
        MapPrefSet(MAP_PREF_SHADOW, quality);
        MapRefreshQuality();
        Frames(above, 30);
        return FrameGlReadBack(ART_WIDTH, ART_HEIGHT);
    };
    shot(0);  // the ground's art loads first
    const TestImage lit = shot(0);
    EXPECT_EQ(MainWorldShadowLastFrame().renders, 0u) << "no near shadow at quality 0";
    const TestImage shadowed = shot(2);
    const MainWorldShadowCounts counts = MainWorldShadowLastFrame();
    EXPECT_EQ(counts.nearWidth, 512u) << "quality 2: one near map of 512 texels";
    EXPECT_EQ(counts.renders, 1u) << "one cascade";
    EXPECT_GT(counts.draws, 0u) << "the casters drew into it";
    EXPECT_GT(MainWorldArtLastFrame(MAIN_KIND_SHADOWS).draws, 0u);
    unsigned darker = 0, lighter = 0;
    for (int py = 0; py < static_cast<int>(ART_HEIGHT); ++py)
        for (int px = 0; px < static_cast<int>(ART_WIDTH); ++px) {
            const uint8_t* a = lit.At(px, py);
            const uint8_t* b = shadowed.At(px, py);
            const int change = (b[0] + b[1] + b[2]) - (a[0] + a[1] + a[2]);
            darker += change < -30;
            lighter += change > 30;
        }
    EXPECT_GT(darker, 200u) << "the mill's shadow on the ground";
    EXPECT_LT(darker, ART_WIDTH * ART_HEIGHT / 4) << "and not the whole ground";
    EXPECT_EQ(lighter, 0u);
    EXPECT_TRUE(TestMatchesGolden(shadowed, std::string(VL_SOURCE_DIR) + "/tests/Vara/Main/Golden/gl-world-shadow.png",
                                  2, 0.01, "/tmp/vl-gl-world-shadow-seen.png"));
    MapPrefReset();
}

// Where no near shadow is drawn (quality 1: the shadow module binds its
// white texture to the near stage), the cards leave out the shadow read:
// low across the grass round the mill, the frame is the one the read of
// the white stage gives, pixel for pixel. With a near map drawn (quality 2)
// they read it again, and at quality 1 once more they leave it out.
TEST_F(GlMainWorldArt, TheCardsLeaveOutTheShadowReadWhileTheNearStageIsLitAndTheFrameStaysTheSame) {
    ASSERT_TRUE(StartWorld(ART_WIDTH, ART_HEIGHT));
    ASSERT_TRUE(Load());
    const float x = -1200, y = 1200, ground = MapGenGroundHeight(x, y);
    const WvCameraPose low = {{x - 250, y - 10, ground - 150}, {x + 1500, y, ground - 60}, {0, 0, -1}, 0.87266463f};
    const auto quality = [&](uint32_t value, unsigned frames) {
        MapPrefSet(MAP_PREF_SHADOW, value);
        MapRefreshQuality();
        Frames(low, frames);
    };
    quality(1, 90);
    EXPECT_EQ(MainWorldShadowLastFrame().renders, 0u) << "no near shadow at quality 1";
    EXPECT_FALSE(MainWorldCoverReadsShadow());
    const TestImage skipped = FrameGlReadBack(ART_WIDTH, ART_HEIGHT);
    MainWorldCoverSetShadowSkip(false);
    EXPECT_TRUE(MainWorldCoverReadsShadow());
    Frames(low, 3);
    const TestImage read = FrameGlReadBack(ART_WIDTH, ART_HEIGHT);
    MainWorldCoverSetShadowSkip(true);
    unsigned changed = 0, grass = 0;
    for (int py = 0; py < static_cast<int>(ART_HEIGHT); ++py)
        for (int px = 0; px < static_cast<int>(ART_WIDTH); ++px) {
            const uint8_t *a = read.At(px, py), *b = skipped.At(px, py);
            changed += a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
            grass += a[1] > a[0] + 20 && a[1] > a[2] + 20;
        }
    EXPECT_GT(grass, ART_WIDTH * ART_HEIGHT / 8) << "the grass is in view";
    EXPECT_EQ(changed, 0u);
    quality(2, 3);
    EXPECT_EQ(MainWorldShadowLastFrame().renders, 1u) << "a near map at quality 2";
    EXPECT_TRUE(MainWorldCoverReadsShadow());
    quality(1, 3);
    EXPECT_FALSE(MainWorldCoverReadsShadow());
    MapPrefReset();
}

// The graphics page's Shadows list writes the graphics settings' shadow
// quality, which the client's hooks hand to the map: from the frames after
// the choice of Medium on, the mill's shadow lies on the ground, which None
// had left lit. Both frames are goldens.
TEST_F(GlMainWorldArt, TheShadowQualityTheOptionsWriteDrawsTheMillsShadowFromTheNextFrames) {
    ASSERT_TRUE(StartWorld(ART_WIDTH, ART_HEIGHT));
    GsReset();
    GraphicSettings::Hooks noPrefs = GsGetHooks();
    noPrefs.setPrefsDirty = [] {};  // no preference context here
    GsSetHooks(noPrefs);
    MainGraphicsSettingsSetHooks();
    ASSERT_TRUE(Load());
    const float x = -1200, y = 1200, ground = MapGenGroundHeight(x, y);
    const WvCameraPose above = {{x - 250, y - 10, ground - 700}, {x, y, ground}, {0, 0, -1}, 0.87266463f};
    GraphicSettings::CContext* gs = GsContextGet();
    gs->SetShadows(0);
    Frames(above, 60);
    const TestImage none = FrameGlReadBack(ART_WIDTH, ART_HEIGHT);
    EXPECT_EQ(MainWorldShadowLastFrame().renders, 0u) << "None draws no shadow map";
    gs->SetShadows(2);
    EXPECT_EQ(gs->GetShadows(), 2u);
    Frames(above, 2);
    const TestImage medium = FrameGlReadBack(ART_WIDTH, ART_HEIGHT);
    EXPECT_EQ(MainWorldShadowLastFrame().renders, 1u) << "Medium: one cascade";
    unsigned darker = 0;
    for (int py = 0; py < static_cast<int>(ART_HEIGHT); ++py)
        for (int px = 0; px < static_cast<int>(ART_WIDTH); ++px) {
            const uint8_t* a = none.At(px, py);
            const uint8_t* b = medium.At(px, py);
            darker += (b[0] + b[1] + b[2]) - (a[0] + a[1] + a[2]) < -30;
        }
    EXPECT_GT(darker, 200u) << "the mill's shadow on the ground";
    const std::string goldens = std::string(VL_SOURCE_DIR) + "/tests/Vara/Main/Golden/";
    EXPECT_TRUE(TestMatchesGolden(none, goldens + "gl-world-options-shadows-none.png", 2, 0.01,
                                  "/tmp/vl-gl-world-options-shadows-none-seen.png"));
    EXPECT_TRUE(TestMatchesGolden(medium, goldens + "gl-world-options-shadows-medium.png", 2, 0.01,
                                  "/tmp/vl-gl-world-options-shadows-medium-seen.png"));
    GsReset();
    MapPrefReset();
}

// The window resized and back: the device is reset at another size and
// again at its own, and what lives in the device's default pool (the near
// shadow map, the frame's targets, the built-in shaders' objects) comes
// back with it, so the same view is drawn as before, its shadow included.
TEST_F(GlMainWorldArt, AResetAtAnotherSizeAndBackDrawsTheSameShadowedGround) {
    ASSERT_TRUE(StartWorld(ART_WIDTH, ART_HEIGHT));
    ASSERT_TRUE(Load());
    const float x = -1200, y = 1200, ground = MapGenGroundHeight(x, y);
    const WvCameraPose above = {{x - 250, y - 10, ground - 700}, {x, y, ground}, {0, 0, -1}, 0.87266463f};
    MapPrefSet(MAP_PREF_SHADOW, 2);
    MapRefreshQuality();
    // With the four frames around the resets, the shot after them is the
    // map's 90th frame, as the shadow test's is: the lamp beside the mill
    // flickers on the map's clock, and the golden is that frame's.
    Frames(above, 86);
    const TestImage before = FrameGlReadBack(ART_WIDTH, ART_HEIGHT);
    const uint32_t resets = GrDeviceGetResetCount();
    const auto resize = [](uint32_t width, uint32_t height) {
        GrDeviceSetMetric(GR_MODE_HIDDEN, GR_METRIC_WIDTH, static_cast<int32_t>(width));
        GrDeviceSetMetric(GR_MODE_HIDDEN, GR_METRIC_HEIGHT, static_cast<int32_t>(height));
        return GrDeviceApplySettings();
    };
    ASSERT_TRUE(resize(ART_WIDTH + 64, ART_HEIGHT + 40));
    EXPECT_EQ(Context()->backBufferDesc.width, ART_WIDTH + 64);
    EXPECT_EQ(Context()->backBufferDesc.height, ART_HEIGHT + 40);
    Frames(above, 2);
    ASSERT_TRUE(resize(ART_WIDTH, ART_HEIGHT));
    Frames(above, 2);
    EXPECT_EQ(GrDeviceGetResetCount(), resets + 2);
    EXPECT_GT(MainWorldShadowLastFrame().draws, 0u) << "the casters drew into the shadow map again";
    const TestImage after = FrameGlReadBack(ART_WIDTH, ART_HEIGHT);
    EXPECT_TRUE(TestMatchesGolden(after, std::string(VL_SOURCE_DIR) + "/tests/Vara/Main/Golden/gl-world-shadow.png", 2,
                                  0.01, "/tmp/vl-gl-world-shadow-reset-seen.png"));
    EXPECT_LT(TestImageDifference(before, after, 2), 0.01);
    MapPrefReset();
}

// The models of the game's objects (a gadget's block, an item's bundle)
// draw lit and with their art: each served in the mill's place and seen
// from close above, its pixels are neither black (a material that expects
// vertex colours the mesh lacks draws black) nor the missing-art colour.
class GlMainWorldObjectArt : public GlMainWorldArt, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(GlMainWorldObjectArt, TheModelDrawsLitWithItsArt) {
    ASSERT_TRUE(StartWorld(ART_WIDTH, ART_HEIGHT));
    const MapGenArtName mill(MAPGEN_ART_MILL_MODEL_ID), object(GetParam());
    ASSERT_TRUE(Load([&](std::map<std::u16string, std::vector<uint8_t>>& files) {
        ASSERT_TRUE(files.count(object.text)) << "the generated content holds the model";
        files[mill.text] = files[object.text];
    }));
    const float x = -1200, y = 1200, ground = MapGenGroundHeight(x, y);
    const WvCameraPose above = {{x - 60, y - 10, ground - 160}, {x, y, ground}, {0, 0, -1}, 0.87266463f};
    Frames(above, 40);
    const TestImage frame = FrameGlReadBack(ART_WIDTH, ART_HEIGHT);
    // The middle of the view: the model's top.
    unsigned dark = 0, pink = 0, lit = 0;
    for (int py = ART_HEIGHT / 2 - 4; py < static_cast<int>(ART_HEIGHT / 2 + 4); ++py)
        for (int px = ART_WIDTH / 2 - 4; px < static_cast<int>(ART_WIDTH / 2 + 4); ++px) {
            const uint8_t* p = frame.At(px, py);
            dark += p[0] + p[1] + p[2] < 60;
            pink += p[0] > 0xE0 && p[1] < 0x40 && p[2] > 0xE0;
            lit += p[0] + p[1] + p[2] > 150;
        }
    EXPECT_EQ(dark, 0u) << "drawn black";
    EXPECT_EQ(pink, 0u) << "the missing-art colour";
    EXPECT_GT(lit, 48u) << "lit";
    EXPECT_EQ(MainWorldArtFailedFiles(), 0u);
    for (const std::string& line : m_errors)
        EXPECT_EQ(line.find("the world's file"), std::string::npos) << line;
    if (std::getenv("VL_TEST_SHOTS"))
        TestWritePng("/tmp/vl-gl-world-object-" + std::to_string(GetParam()) + ".png", frame);
}

INSTANTIATE_TEST_SUITE_P(GlObjects, GlMainWorldObjectArt,
                         ::testing::Values(MAIN_OBJECTS_GADGET_MODEL_FILE_ID, MAIN_OBJECTS_ITEM_MODEL_FILE_ID));

// Bad art served in the art's place: a ground texture cut short and a
// terrain image of the wrong size. Each is logged once with its file id,
// the fallbacks draw (the graphics layer's texture, the terrain's own for
// the image) and the frames go on.
TEST_F(GlMainWorldArt, BadArtDrawsTheFallbackAndIsLoggedOnce) {
    ASSERT_TRUE(StartWorld(ART_WIDTH, ART_HEIGHT));
    const MapGenArtName plane(MAPGEN_ART_GROUND_PLANE_IDS[0]), image(MAPGEN_ART_TERRAIN_IMAGE_ID);
    ASSERT_TRUE(Load([&](std::map<std::u16string, std::vector<uint8_t>>& files) {
        files[plane.text].resize(200);  // the header and a little of the first level
        files[image.text] = MapGenTextureDds(64, GR_FORMAT_ARGB_8888, [](uint32_t, uint32_t) { return 0xFF00FF00u; },
                                             IMG_TEXTURE_FLAG_NO_AUTO_DOWNSIZE);
    }));
    Frames(ArtShorePose(), 40);
    EXPECT_EQ(MainWorldArtFailedFiles(), 2u);
    unsigned planeLines = 0, imageLines = 0;
    for (const std::string& line : m_errors) {
        planeLines += line.find("the world's file 291006 ") != std::string::npos;
        imageLines += line.find("the world's file 291004 ") != std::string::npos;
    }
    EXPECT_EQ(planeLines, 1u);
    EXPECT_EQ(imageLines, 1u);
    EXPECT_GT(MainWorldArtLastFrame(MAIN_KIND_TERRAIN).draws, 0u) << "the terrain still draws";
    EXPECT_GT(MainWorldArtLastFrame(MAIN_KIND_PROPS).draws, 0u);
}

}  // namespace

// From `eye`, looking a little higher than the sun, so that the flare's
// line runs from the sun (below the middle of the view) up through the
// middle and past it.
WvCameraPose SunPose(const Coord3f& eye) {
    const float h[2] = {0.7894f, -0.6140f}, e = 0.9634f + 0.3f;  // the sun's heading and height, raised
    const Coord3f look = {std::cos(e) * h[0], std::cos(e) * h[1], -std::sin(e)};
    return {eye, {eye.x + look.x * 1000, eye.y + look.y * 1000, eye.z + look.z * 1000}, {0, 0, -1}, 0.87266463f};
}

int Brightness(const TestImage& image, int x, int y) {
    const uint8_t* p = image.At(x, y);
    return p[0] + p[1] + p[2];
}

// The brightest pixel (the sun's disc) and where the flare's last sprite
// lies: on the line from it through the middle of the view, 0.6 of the
// way past the middle.
void FlareLine(const TestImage& image, int sun[2], int last[2]) {
    int best = -1;
    for (int y = static_cast<int>(ART_HEIGHT) / 2; y < static_cast<int>(ART_HEIGHT); ++y)
        for (int x = 0; x < static_cast<int>(ART_WIDTH); ++x)
            if (Brightness(image, x, y) > best) {
                best = Brightness(image, x, y);
                sun[0] = x, sun[1] = y;
            }
    const int cx = ART_WIDTH / 2, cy = ART_HEIGHT / 2;
    last[0] = cx + (cx - sun[0]) * 6 / 10;
    last[1] = cy + (cy - sun[1]) * 6 / 10;
}

// The sun's lens flare: from the shore, looking up past the sun, its glow
// and the chain of halos along the line through the middle of the view
// (the golden); from behind the mill, the tower hides the sun and the
// flare is gone, and it shines again once the tower is taken away.
TEST_F(GlMainWorldArt, TheSunsLensFlareShinesAcrossTheViewUnlessTheWorldHidesTheSun) {
    ASSERT_TRUE(StartWorld(ART_WIDTH, ART_HEIGHT));
    ASSERT_TRUE(Load());
    Frames(SunPose({100, -1200, MapGenGroundHeight(100, -1200) - 400}), 60);
    const TestImage open = FrameGlReadBack(ART_WIDTH, ART_HEIGHT);
    EXPECT_EQ(MainWorldArtFailedFiles(), 0u) << "the sun's and the glare's textures load";
    EXPECT_TRUE(TestMatchesGolden(open, std::string(VL_SOURCE_DIR) + "/tests/Vara/Main/Golden/gl-world-flare.png", 2,
                                  0.01, "/tmp/vl-gl-world-flare-seen.png"));

    // 200 units from the mill's cap, away from the sun: the tower and its
    // cap hide the sun, the sky is open above them.
    const float mx = -1200, my = 1200, mz = MapGenGroundHeight(mx, my) - 420;
    const WvCameraPose behind = SunPose({mx - 0.4506f * 200, my + 0.3505f * 200, mz + 0.8211f * 200});
    TArray<GrModel*> props;
    GrSceneCollectModels(MainWorldArtScene(MAIN_KIND_PROPS), &props);
    ASSERT_GT(props.Count(), 0u);
    const auto shot = [&](bool withProps) {
        for (GrModel* model : props)
            GrModelSetVisible(model, withProps);
        Frames(behind, 12);
        return FrameGlReadBack(ART_WIDTH, ART_HEIGHT);
    };
    const TestImage hidden = shot(true), shown = shot(false), hiddenAgain = shot(true);
    int sun[2], last[2];
    FlareLine(shown, sun, last);
    // The halo's light, the mean brightness over 13 x 13 pixels round it.
    const auto halo = [&](const TestImage& image) {
        int sum = 0;
        for (int dy = -6; dy <= 6; ++dy)
            for (int dx = -6; dx <= 6; ++dx)
                sum += Brightness(image, last[0] + dx, last[1] + dy);
        return sum / 169;
    };
    EXPECT_GT(halo(shown), halo(hidden) + 40) << "the flare's last halo at " << last[0] << ", " << last[1]
                                              << " (the sun at " << sun[0] << ", " << sun[1] << ")";
    EXPECT_NEAR(halo(hiddenAgain), halo(hidden), 8) << "hidden again";
}

// The ground's colour follows the time of day: over the lake's western
// shore at full day, at dusk and at night the environment's sun and sky
// light the grass and sand, each time darker than the one before and the
// dusk's the golden's; the light the ground was drawn with is the
// environment's rig (its sun warm and bright by day, gone below the hills
// by night).
TEST_F(GlMainWorldArt, TheGroundsColourFollowsTheTimeOfDay) {
    ASSERT_TRUE(StartWorld(ART_WIDTH, ART_HEIGHT));
    ASSERT_TRUE(Load());
    MapPrefSet(MAP_PREF_SHADOW, 0);
    MapRefreshQuality();
    const float x = 300, y = -2200, ground = MapGenGroundHeight(x, y);
    const WvCameraPose pose = {{x - 300, y - 200, ground - 500}, {x + 200, y, ground}, {0, 0, -1}, 0.87266463f};
    const auto at = [&](float timeOfDay) {
        MapThunkSetEnvironmentTime(timeOfDay);
        Frames(pose, 20);
        return FrameGlReadBack(ART_WIDTH, ART_HEIGHT);
    };
    at(1.0f);  // the ground's art loads first
    const TestImage day = at(1.0f);
    const CpsLightRig dayRig = MainWorldLightCurrent();
    const TestImage dusk = at(0.5f);
    const TestImage night = at(0.0f);
    const CpsLightRig nightRig = MainWorldLightCurrent();
    // The ground's brightness: the mean over the lower half of the view.
    const auto lowerHalf = [](const TestImage& image) {
        int sum = 0;
        for (int py = ART_HEIGHT / 2; py < static_cast<int>(ART_HEIGHT); ++py)
            for (int px = 0; px < static_cast<int>(ART_WIDTH); ++px)
                sum += Brightness(image, px, py);
        return sum / static_cast<int>(ART_WIDTH * ART_HEIGHT / 2);
    };
    EXPECT_GT(lowerHalf(day), lowerHalf(dusk) + 60);
    EXPECT_GT(lowerHalf(dusk), lowerHalf(night) + 30);
    const float sun[3] = {158 / 255.0f, 148 / 255.0f, 128 / 255.0f}, toSun[3] = {0.4506f, -0.3505f, -0.8211f};
    for (unsigned c = 0; c < 3; ++c) {
        EXPECT_NEAR(dayRig.sunColour[c], sun[c], 0.01f) << "the day's sun, channel " << c;
        EXPECT_NEAR(dayRig.toSun[c], toSun[c], 0.01f) << "toward the day's sun, axis " << c;
    }
    EXPECT_GT(nightRig.toSun[2], 0.0f) << "the night's light comes from below the horizon";
    EXPECT_LT(nightRig.ambient[0], dayRig.ambient[0]);
    const std::string goldens = std::string(VL_SOURCE_DIR) + "/tests/Vara/Main/Golden/";
    EXPECT_TRUE(TestMatchesGolden(day, goldens + "gl-world-day.png", 2, 0.01, "/tmp/vl-gl-world-day-seen.png"));
    EXPECT_TRUE(TestMatchesGolden(dusk, goldens + "gl-world-dusk.png", 2, 0.01, "/tmp/vl-gl-world-dusk-seen.png"));
    MapThunkSetEnvironmentTime(1.0f);
    MapPrefReset();
}

// The map's lamp lights the ground around it at night: from above the
// lamp looking down at the ground below it, a warm pool of light in the
// middle of the dark grass, fading toward the lamp's reach; the ground
// beyond stays the night's. The lamp is one of the light module's render
// lights, on while it is near the camera.
TEST_F(GlMainWorldArt, TheMapsLampLightsTheGroundAroundItAtNight) {
    ASSERT_TRUE(StartWorld(ART_WIDTH, ART_HEIGHT));
    ASSERT_TRUE(Load());
    MapPrefSet(MAP_PREF_SHADOW, 0);
    MapRefreshQuality();
    // The lamp's flicker runs on the process's light clock.
    LightSetTime(0);
    MapThunkSetEnvironmentTime(0.0f);
    const float x = -1500, y = 1500, ground = MapGenGroundHeight(x, y);
    const WvCameraPose pose = {{x - 450, y, ground - 700}, {x, y, ground}, {0, 0, -1}, 0.87266463f};
    Frames(pose, 90);
    const TestImage night = FrameGlReadBack(ART_WIDTH, ART_HEIGHT);
    EXPECT_GE(MainWorldLocalLightsLive().enabled, 1u) << "the lamp is on";
    // The mean colour of a 15 x 15 square.
    const auto mean = [&](int cx, int cy, unsigned channel) {
        int sum = 0;
        for (int dy = -7; dy <= 7; ++dy)
            for (int dx = -7; dx <= 7; ++dx)
                sum += night.At(cx + dx, cy + dy)[channel];
        return sum / 225;
    };
    const int cx = ART_WIDTH / 2, cy = ART_HEIGHT / 2;
    const int lit[3] = {mean(cx, cy, 0), mean(cx, cy, 1), mean(cx, cy, 2)};
    // The view's lower corners lie past the lamp's reach.
    const int dark[3] = {mean(10, ART_HEIGHT - 10, 0), mean(10, ART_HEIGHT - 10, 1), mean(10, ART_HEIGHT - 10, 2)};
    EXPECT_GT(lit[0], dark[0] + 60) << "the lamp's red on the ground below it";
    EXPECT_GT(lit[1], dark[1] + 30) << "and its green";
    EXPECT_GT(lit[0], lit[2] + 40) << "a warm light";
    EXPECT_TRUE(TestMatchesGolden(night, std::string(VL_SOURCE_DIR) + "/tests/Vara/Main/Golden/gl-world-lamp.png", 2,
                                  0.01, "/tmp/vl-gl-world-lamp-seen.png"));
    MapThunkSetEnvironmentTime(1.0f);
    MapPrefReset();
}

// Each side of the mill takes the light of its own side: in the evening
// the wall turned toward the low sun keeps more of its day colour than the
// wall turned away from it, which the sky alone lights (one light for every
// surface would darken both alike).
TEST_F(GlMainWorldArt, TheMillsWallsTakeTheEveningLightOfTheirOwnSide) {
    ASSERT_TRUE(StartWorld(ART_WIDTH, ART_HEIGHT));
    ASSERT_TRUE(Load());
    MapPrefSet(MAP_PREF_SHADOW, 0);
    MapRefreshQuality();
    LightSetTime(0);
    MapThunkSetEnvironmentTime(0.5f);
    Frames({{-1200, 1600, -400}, {-1200, 1200, -400}, {0, 0, -1}, 0.87266463f}, 20);
    const CpsLightRig dusk = MainWorldLightCurrent();
    ASSERT_LT(dusk.toSun[2], -0.15f) << "the evening's sun is up";
    // The walls square to the sun's way and against it, at mid height.
    const float along = std::hypot(dusk.toSun[0], dusk.toSun[1]);
    ASSERT_GT(along, 0.1f);
    const float sx = dusk.toSun[0] / along, sy = dusk.toSun[1] / along;
    const float ground = MapGenGroundHeight(-1200, 1200);
    const auto wall = [&](float side, float timeOfDay) {
        MapThunkSetEnvironmentTime(timeOfDay);
        const WvCameraPose pose = {{-1200 + side * sx * 400, 1200 + side * sy * 400, ground - 180},
                                   {-1200, 1200, ground - 180},
                                   {0, 0, -1},
                                   0.87266463f};
        Frames(pose, 30);
        const TestImage image = FrameGlReadBack(ART_WIDTH, ART_HEIGHT);
        int sum = 0;
        for (int dy = -7; dy <= 7; ++dy)
            for (int dx = -7; dx <= 7; ++dx)
                sum += Brightness(image, ART_WIDTH / 2 + dx, ART_HEIGHT / 2 + dy);
        return sum / 225.0f;
    };
    const float litDay = wall(1, 1.0f), litDusk = wall(1, 0.5f);
    const float shadeDay = wall(-1, 1.0f), shadeDusk = wall(-1, 0.5f);
    std::printf("the sunny wall %.0f by day, %.0f at dusk; the shaded wall %.0f by day, %.0f at dusk\n", litDay,
                litDusk, shadeDay, shadeDusk);
    ASSERT_GT(litDay, 20.0f);
    ASSERT_GT(shadeDay, 20.0f);
    EXPECT_GT(litDusk / litDay, shadeDusk / shadeDay + 0.15f);
    MapThunkSetEnvironmentTime(1.0f);
    MapPrefReset();
}

// The mill's plaster takes the lamp's light through its model file's
// material: the wall that faces the lamp is warm at night and plain by day
// (the props' colour is their texture times their vertex colour in the
// environment's light: at night the lamp's light is what lifts the wall
// above the night's).
TEST_F(GlMainWorldArt, TheMapsLampLightsTheMillsWallThatFacesItAtNight) {
    ASSERT_TRUE(StartWorld(ART_WIDTH, ART_HEIGHT));
    ASSERT_TRUE(Load());
    MapPrefSet(MAP_PREF_SHADOW, 0);
    MapRefreshQuality();
    LightSetTime(0);
    // From between the lamp (-1500, 1500) and the mill (-1200, 1200), at
    // the wall's middle height.
    const float ground = MapGenGroundHeight(-1200, 1200);
    const WvCameraPose pose = {
        {-1400, 1400, ground - 180}, {-1200, 1200, ground - 180}, {0, 0, -1}, 0.87266463f};
    const auto wall = [&](float timeOfDay, int channel[3]) {
        MapThunkSetEnvironmentTime(timeOfDay);
        Frames(pose, 60);
        const TestImage image = FrameGlReadBack(ART_WIDTH, ART_HEIGHT);
        for (unsigned c = 0; c < 3; ++c) {
            int sum = 0;
            for (int dy = -7; dy <= 7; ++dy)
                for (int dx = -7; dx <= 7; ++dx)
                    sum += image.At(ART_WIDTH / 2 + dx, ART_HEIGHT / 2 + dy)[c];
            channel[c] = sum / 225;
        }
        return image;
    };
    int day[3], night[3];
    wall(1.0f, day);
    const TestImage lit = wall(0.0f, night);
    EXPECT_GE(MainWorldLocalLightsLive().enabled, 1u) << "the lamp is on";
    // The wall faces the camera, leaning back a little as the tower tapers.
    static constexpr float UP[3] = {0, 0, -1}, WALL[3] = {-0.7049f, 0.7049f, -0.0786f};
    float dark[3], wallDark[3];
    MainWorldLightRatio(UP, dark);
    MainWorldLightRatio(WALL, wallDark);
    std::printf("the mill's wall by day %d %d %d, at night %d %d %d (the night's scale %.2f, on the wall %.2f)\n",
                day[0], day[1], day[2], night[0], night[1], night[2], dark[0], wallDark[0]);
    ASSERT_LT(dark[0], 0.5f) << "night";
    // The wall stands near the lamp's reach: a faint but warm light over
    // what the night alone gives the wall.
    int lamp[3];
    for (unsigned c = 0; c < 3; ++c)
        lamp[c] = night[c] - static_cast<int>(std::lround(day[c] * wallDark[c]));
    EXPECT_GT(lamp[0], 8) << "the lamp's red on the wall";
    EXPECT_GT(lamp[0], lamp[2] + 5) << "a warm light";
    EXPECT_TRUE(TestMatchesGolden(lit, std::string(VL_SOURCE_DIR) + "/tests/Vara/Main/Golden/gl-world-lamp-mill.png",
                                  2, 0.01, "/tmp/vl-gl-world-lamp-mill-seen.png"));
    MapThunkSetEnvironmentTime(1.0f);
    MapPrefReset();
}
