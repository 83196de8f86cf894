// The post-processing's pixels through the OpenGL back end (Mesa's software
// rasteriser in CI): a scene surface half white, half black, through FXAA
// or SMAA and the copies into the final surface and the back buffer, compared with
// small goldens and checked for what anti-aliasing must do at the edge.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Gr/D3d9/Gl/GlD3d9.h"
#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9Dev.h"
#include "Engine/Gr/Dx9/Dx9Draw.h"
#include "Engine/Gr/Dx9/Dx9Geometry.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "Engine/PostProc/PostProc.h"
#include "Engine/PostProc/PostProcPass.h"
#include "Engine/PostProc/PostProcSurface.h"
#include "tests/Engine/Gr/Gl/GlTestContext.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Support/TestImage.h"

namespace {

constexpr uint32_t SIZE = 64;
constexpr int TOLERANCE = 2;

class GlPostProc : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        const char* reason = "";
        if (!GlTestSharedContext(&reason))
            GTEST_SKIP() << reason;
        Dx9ShaderStartup();
        Dx9BufferStartup();
        Dx9DrawStartup();
        GlTestBackEndStartup();
        D3d9SelectBackEnd("gl");
        Dx9GeometryStartup();
        GrMaterialStartup();
        GrSceneStartup();
        ASSERT_TRUE(Create(DDI_OPEN_NO_RENDER_THREAD, GR_MODE_HIDDEN, SIZE, SIZE));
        DdiExecute(0, nullptr);
        Context()->inScene = false;
        m_started = true;
        // The manager keeps its settings across a shutdown: each test starts
        // from the same ones.
        PostProcSetQuality(2, false);
        PostProcSetAntiAliasing(POST_AA_NONE);
        PostProcResetParams();
        PostProcInit(false);
        ASSERT_TRUE(PostProcSurfacesCreated());
    }

    void TearDown() override {
        if (m_started)
            PostProcShutdown();
        GrDeviceTest::TearDown();
    }

    static TestImage ReadFrame() {
        std::vector<uint32_t> argb(SIZE * SIZE);
        const uint32_t size[2] = {SIZE, SIZE};
        GrDeviceReadPixels(GR_FORMAT_ARGB_8888, size, argb.data());
        TestImage image;
        image.width = image.height = static_cast<int>(SIZE);
        for (uint32_t pixel : argb) {
            image.rgb.push_back(static_cast<uint8_t>(pixel >> 16));
            image.rgb.push_back(static_cast<uint8_t>(pixel >> 8));
            image.rgb.push_back(static_cast<uint8_t>(pixel));
        }
        return image;
    }

    bool m_started = false;
};

TEST_F(GlPostProc, AntiAliasingSoftensOnlyTheEdge) {
    const struct {
        uint32_t mode;
        const char* golden;
    } cases[] = {{POST_AA_FXAA, "gl-postproc-fxaa.png"}, {POST_AA_SMAA_HIGH, "gl-postproc-smaa.png"}};
    for (const auto& c : cases) {
        PostProcClearFlags(POST_FEATURE_ALL);
        PostProcSetFlags(POST_FEATURE_DEFERRED);
        PostProcSetAntiAliasing(c.mode);
        PostProcSetSceneSurface(POST_SURFACE_RT_SCREEN_A);
        ASSERT_TRUE(PostProcBeginScene(POST_SURFACE_RT_SCREEN_A));
        // The scene: the left half white, the right half black.
        const uint32_t black = 0xFF000000, white = 0xFFFFFFFF;
        GrDeviceClear(GR_CLEAR_COLOR, &black);
        GrDeviceSetViewport(0, 0, 0.5f, 1);
        GrDeviceClear(GR_CLEAR_COLOR, &white);
        GrDeviceSetViewport(0, 0, 1, 1);
        PostProcEndScene(true);
        PostProcPresent();
        m_device->SubmitCommands();
        DxEndScene(Context());
        const TestImage frame = ReadFrame();
        const std::string golden = std::string(VL_SOURCE_DIR) + "/tests/Engine/PostProc/Golden/" + c.golden;
        EXPECT_TRUE(TestMatchesGolden(frame, golden, TOLERANCE, 0.0, std::string("/tmp/vl-") + c.golden));
        // Flat areas keep their colour; the columns at the edge are mixed.
        for (const int row : {1, static_cast<int>(SIZE) / 2, static_cast<int>(SIZE) - 2}) {
            EXPECT_EQ(frame.At(2, row)[0], 255) << c.golden;
            EXPECT_EQ(frame.At(SIZE - 3, row)[0], 0) << c.golden;
            int mixed = 0;
            for (int x = static_cast<int>(SIZE) / 2 - 2; x <= static_cast<int>(SIZE) / 2 + 1; ++x)
                mixed += frame.At(x, row)[0] > 0 && frame.At(x, row)[0] < 255;
            EXPECT_GT(mixed, 0) << c.golden << " row " << row;
        }
    }
}

TEST_F(GlPostProc, EveryEffectRunsOnTheDevice) {
    // Every supported effect at quality 2 over the same scene: the chain
    // runs through the GL programs of all its passes and leaves a picture
    // whose halves still differ.
    PostProcSetFlags(PostProcGetSupported());
    PostProcSetQuality(2, true);
    PostProcSetLightRaySource(0.25f, 0.5f);
    const float bloom[4] = {0.3f, 0.3f, 0.3f, 1};
    const float threshold[4] = {0.5f, 0.5f, 0.5f, 0};
    PostProcSetBloom(bloom, threshold, 1.0f, true, true);
    PostProcSetColorNeutral(0xFFFFFF, 0xFFFFFF, 0.2f, 0.5f, 1.1f);
    for (const uint32_t mode : {POST_AA_FXAA, POST_AA_SMAA_HIGH}) {
        PostProcSetAntiAliasing(mode);
        PostProcSetSceneSurface(POST_SURFACE_RT_SCREEN_A);
        PostProcTraceEnable(true);
        PostProcTraceClear();
        ASSERT_TRUE(PostProcBeginScene(POST_SURFACE_RT_SCREEN_A));
        const uint32_t black = 0xFF000000, white = 0xFFFFFFFF;
        GrDeviceClear(GR_CLEAR_COLOR, &black);
        GrDeviceSetViewport(0, 0, 0.5f, 1);
        GrDeviceClear(GR_CLEAR_COLOR, &white);
        GrDeviceSetViewport(0, 0, 1, 1);
        PostProcEndScene(true);
        PostProcPresent();
        m_device->SubmitCommands();
        DxEndScene(Context());
        EXPECT_GT(PostProcTraceCount(), 10u);
        const TestImage frame = ReadFrame();
        const int row = SIZE / 2;
        EXPECT_GT(frame.At(4, row)[0], frame.At(SIZE - 5, row)[0] + 64) << mode;
    }
}

// The world's frame as the client draws it: a camera's view is left in the
// transforms when the scene ends. A tint turns the grey scene red by its
// amount, and once stopped the scene shows as it is.
TEST_F(GlPostProc, ATintColoursTheSceneWhateverViewTheCameraLeftAndItsStopLeavesItPlain) {
    PostProcClearFlags(POST_FEATURE_ALL);
    PostProcSetFlags(POST_FEATURE_COLOR_ADJUST);
    PostProcFadeIn(0);
    PostProcTintSet(0xFFC00000, 0xFFC00000, 0.25f, 0.0f, 0.75f);
    const Coord3f eye = {-300, 250, 6}, at = {5, 250, 6}, up = {0, 0, -1};
    for (const bool cameraView : {false, true}) {
        GrTransLoadIdentity(GR_TRANSFORM_VIEW);
        if (cameraView)
            GrTransLookAt(GR_TRANSFORM_VIEW, &eye, &at, &up);
        for (const bool tinted : {true, false}) {
            if (tinted)
                PostProcTintStart(0);
            else
                PostProcTintStop(0);
            PostProcUpdateParams(0.016f);
            PostProcSetSceneSurface(POST_SURFACE_RT_SCREEN_A);
            ASSERT_TRUE(PostProcBeginScene(POST_SURFACE_RT_SCREEN_A));
            const uint32_t grey = 0xFF808080;
            GrDeviceClear(GR_CLEAR_COLOR, &grey);
            PostProcEndScene(true);
            PostProcPresent();
            m_device->SubmitCommands();
            DxEndScene(Context());
            const TestImage frame = ReadFrame();
            for (const int at : {1, static_cast<int>(SIZE) / 2, static_cast<int>(SIZE) - 2}) {
                const uint8_t* p = frame.At(at, at);
                if (tinted) {
                    // A quarter of grey times the red level (three times
                    // red, almost no green or blue) over three quarters of
                    // grey.
                    EXPECT_NEAR(p[0], 191, 3) << cameraView << " " << at;
                    EXPECT_NEAR(p[1], 96, 3) << cameraView << " " << at;
                    EXPECT_NEAR(p[2], 96, 3) << cameraView << " " << at;
                } else {
                    EXPECT_NEAR(p[0], 128, TOLERANCE) << cameraView << " " << at;
                    EXPECT_NEAR(p[1], 128, TOLERANCE) << cameraView << " " << at;
                }
            }
        }
    }
}

}  // namespace
