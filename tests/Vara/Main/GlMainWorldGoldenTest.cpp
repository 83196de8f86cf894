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

#include <gtest/gtest.h>

#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Scene/GrBuildShapes.h"
#include "Engine/Map/Collide/CoKit.h"
#include "Engine/Map/Collide/CoRegister.h"
#include "Engine/Map/MapThunk.h"
#include "Vara/Main/MainWorldRender.h"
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

}  // namespace
