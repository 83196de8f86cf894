// The world view's frame of vl2-mapgen's map drawn through the OpenGL back
// end (Mesa's software rasteriser), read back through GrDeviceReadPixels
// and compared with a small PNG golden at 2/255 a channel
// (VL_UPDATE_GOLDENS=1 writes it again).
//
// What the golden shows, 160 x 120: the camera of the play's walk, 51
// units above the ground and looking east along it, after a second of
// frames. The sky's clear colour (pale blue) fills the upper half; the
// map's ground, its 2 x 2 terrain chunks in the terrain's fallback colour
// (pink: the map's terrain materials are not served), fills the lower half
// up to a horizon that the hills bend, lower in the middle and rising
// towards the right.
//
// The downed screen's tint over the same frame (gl-world-downed.png): the
// post-processing chain lowers the contrast to three quarters and mixes a
// quarter of the deep red level in: the sky a greyish mauve in the upper
// half, the ground a stronger pink-red below, the horizon where it was.
// Once the tint is stopped the frame is the plain golden again.

#include <gtest/gtest.h>

#include <algorithm>

#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Scene/GrBuildShapes.h"
#include "Engine/Map/Collide/CoKit.h"
#include "Engine/Map/Collide/CoRegister.h"
#include "Engine/Map/MapThunk.h"
#include "Engine/PostProc/PostProc.h"
#include "Vara/Main/MainPostProc.h"
#include "Vara/Main/MainWorldRender.h"
#include "Vara/Ui/Scenes/Gameplay/GpDownedManager.h"
#include "Vara/WorldView/WvContext.h"
#include "Vara/WorldView/WvFrameLink.h"
#include "tests/Engine/Frame/FrameGlGolden.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Engine/Map/CubeMap/CubeMapTestFiles.h"
#include "tests/Vara/Main/MainTestWorld.h"

namespace {

constexpr uint32_t WIDTH = 160, HEIGHT = 120;

class GlMainWorldGolden : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        const char* reason = "";
        if (!GlTestSharedContext(&reason))
            GTEST_SKIP() << reason;
        FrameGlStartModules();
        ASSERT_TRUE(Create(DDI_OPEN_NO_RENDER_THREAD, GR_MODE_HIDDEN, WIDTH, HEIGHT));
        GrTex2dInit();
        GrDeviceSetAccess(GR_ACCESS_PREPARE);
        CollideSystemInit();
        WaterRegisterModules();
        WorldViewCreate();
        MainWorldRenderInstall();
        m_started = true;
    }
    void TearDown() override {
        if (m_started) {
            MapThunkDestroy();
            MainWorldRenderRemove();
            WorldViewDestroy();
            GrBuildShutdown();
            GrMaterialPurgeShaders(true);
            GrTex2dShutdown();
        }
        GrDeviceTest::TearDown();
    }
    // The play's frames: the map updated and drawn through the camera, the
    // frame ended.
    static void Frames(int count) {
        const WvCameraPose pose = {{-344.7f, 257.3f, 5.9f}, {5.2f, 257.3f, 5.9f}, {0, 0, -1}, 0.87266463f};
        IWvFrameLink* link = WvFrameLinkGet();
        for (int i = 0; i < count; ++i) {
            link->MapUpdateView(pose, 1.0f / 60.0f, nullptr);
            link->MapRender(GR_PERSPECTIVE_VERTICAL, pose.fov, link->MapFarDistance());
            link->MapEndRender();
            GrDeviceEndFrame();
        }
    }
    cubetest::CMemoryAssets m_assets;
    bool m_started = false;
};

TEST_F(GlMainWorldGolden, TheGeneratedMapsGroundUnderTheSkyFromThePlaysCamera) {
    CMap* map = MainTestLoadGeneratedMap();
    ASSERT_NE(map, nullptr);
    MapThunkReset();
    MapThunkSetMap(map, 0);
    MainWorldRenderAttachMap(map);
    const WvCameraPose pose = {{-344.7f, 257.3f, 5.9f}, {5.2f, 257.3f, 5.9f}, {0, 0, -1}, 0.87266463f};
    IWvFrameLink* link = WvFrameLinkGet();
    for (int i = 0; i < 60; ++i) {
        link->MapUpdateView(pose, 1.0f / 60.0f, nullptr);
        link->MapRender(GR_PERSPECTIVE_VERTICAL, pose.fov, link->MapFarDistance());
        GrDeviceEndFrame();
    }
    EXPECT_EQ(MainWorldRenderLive().models, 4u) << "the map's four terrain chunks";
    const TestImage frame = FrameGlReadBack(WIDTH, HEIGHT);
    EXPECT_TRUE(TestMatchesGolden(frame, std::string(VL_SOURCE_DIR) + "/tests/Vara/Main/Golden/gl-world-frame.png", 2,
                                  0.0, "/tmp/vl-gl-world-frame-seen.png"));
}

TEST_F(GlMainWorldGolden, TheDownedTintRedsTheWorldAndItsStopLeavesThePlainFrame) {
    CMap* map = MainTestLoadGeneratedMap();
    ASSERT_NE(map, nullptr);
    MapThunkReset();
    MapThunkSetMap(map, 0);
    MainWorldRenderAttachMap(map);
    Frames(2);
    ASSERT_TRUE(MainPostProcIsStarted()) << "the world's frame starts post-processing on the device";
    const GpDownedTint& tint = GP_DOWNED_TINT_B;
    MainPostProcTintStart(tint.colour, tint.p0, tint.p1, tint.p2, GP_DOWNED_TINT_FADE_IN);
    Frames(90);
    const std::string golden = std::string(VL_SOURCE_DIR) + "/tests/Vara/Main/Golden/";
    const TestImage downed = FrameGlReadBack(WIDTH, HEIGHT);
    EXPECT_TRUE(TestMatchesGolden(downed, golden + "gl-world-downed.png", 2, 0.0, "/tmp/vl-gl-world-downed-seen.png"));
    // Red over the world, which still shows: against the plain frame the
    // red of sky and ground rises (or stays full) and their blue falls.
    TestImage plain;
    ASSERT_TRUE(TestReadPng(golden + "gl-world-frame.png", &plain));
    for (const int y : {5, static_cast<int>(HEIGHT) - 5}) {
        const uint8_t* p = downed.At(WIDTH / 2, y);
        const uint8_t* q = plain.At(WIDTH / 2, y);
        EXPECT_GE(p[0], std::min(q[0] + 30, 255)) << y;
        EXPECT_LT(p[2] + 30, q[2]) << y;
    }
    EXPECT_GT(downed.At(WIDTH / 2, 5)[2], downed.At(WIDTH / 2, HEIGHT - 5)[2] + 10) << "sky and ground stay apart";

    // Revived: the tint fades out over its time, the colour group is back
    // at neutral and the frame is the plain world again.
    MainPostProcTintStop(GP_DOWNED_TINT_FADE_OUT);
    Frames(20);
    EXPECT_TRUE(PostProcColorIsFaded()) << "still on its way back";
    Frames(280);
    EXPECT_FALSE(PostProcColorIsFaded());
    EXPECT_TRUE(TestMatchesGolden(FrameGlReadBack(WIDTH, HEIGHT), golden + "gl-world-frame.png", 2, 0.0,
                                  "/tmp/vl-gl-world-revived-seen.png"));
}

}  // namespace
