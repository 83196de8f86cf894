// The graphics settings' render sampling and anti-aliasing in the drawn
// world, on the OpenGL back end (Mesa's software rasteriser), with the
// hooks the client's settings start fills. At sub-sampling the world draws
// into the post-processing's scene surface at the render size (scale 0.7,
// raised to 800 pixels' width on a device 1024 x 200: 800 x 156) and comes
// to the whole back buffer scaled up: the same picture as the native frame
// of the same view, a little softer, nothing left of the clear in its far
// corner. What draws after it (the 2D overlay of the performance page)
// lands at full size, its rectangle's edges one pixel sharp. Back at
// native sampling the world draws straight into the back buffer again: the
// native frame, to the pixel. With FXAA it goes through the chain at full
// size: the same picture, its edges smoothed, the overlay still sharp.

#include <gtest/gtest.h>

#include <cstdlib>

#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Scene/GrDebug2d.h"
#include "Engine/PostProc/PostProc.h"
#include "Engine/PostProc/PostProcSurface.h"
#include "Vara/GraphicSettings/Gs.h"
#include "Vara/Main/MainLayers.h"
#include "Vara/Main/MainPostProc.h"
#include "Vara/Main/MainWorldArt.h"
#include "Vara/WorldView/WvFrameLink.h"
#include "tests/Engine/Frame/FrameGlGolden.h"
#include "tests/Vara/Main/GlMainWorldFixture.h"

namespace {

constexpr uint32_t SCALE_WIDTH = 1024, SCALE_HEIGHT = 200;
// The overlay's filled rectangle, in pixels from the top left.
constexpr int SCALE_BOX_LEFT = 100, SCALE_BOX_TOP = 40, SCALE_BOX_RIGHT = 200, SCALE_BOX_BOTTOM = 80;
constexpr uint32_t SCALE_BOX_COLOUR = 0xFFFFFFFF;

class GlMainRenderScale : public GlMainWorldFixture {
protected:
    void TearDown() override {
        if (m_overlay)
            m_overlay->Release();
        m_overlay = nullptr;
        // The manager keeps its settings between starts.
        PostProcSetRenderScale(1);
        GsReset();
        StopWorld();
    }
    // A frame of the world (frames after the first take no time, so only
    // the settings change what is drawn) with the overlay over it.
    void Frame(const WvCameraPose& pose, float seconds) {
        IWvFrameLink* link = WvFrameLinkGet();
        GrTex2dAdvance();
        GrMaterialAdvanceLoads();
        link->MapUpdateView(pose, seconds, nullptr);
        link->MapRender(GR_PERSPECTIVE_VERTICAL, pose.fov, link->MapFarDistance());
        link->MapEndRender();
        m_overlay->Begin(0, 0, nullptr);
        m_overlay->Rect(SCALE_BOX_LEFT, SCALE_BOX_TOP, SCALE_BOX_RIGHT, SCALE_BOX_BOTTOM, SCALE_BOX_COLOUR, true);
        m_overlay->Render();
        GrDeviceEndFrame();
    }
    TestImage Look(const WvCameraPose& pose, int count, float seconds) {
        for (int i = 0; i < count; ++i) {
            m_assets.Finish();
            Frame(pose, seconds);
        }
        for (int extra = 0; extra < 1200 && Loading(); ++extra) {
            m_assets.Finish();
            Frame(pose, seconds);
        }
        return FrameGlReadBack(SCALE_WIDTH, SCALE_HEIGHT);
    }
    static bool Loading() {
        return GrTex2dGetPendingLoadCount() || GrTex2dGetOpTargetCount() || MainWorldArtPendingFiles();
    }
    GrDebug2d* m_overlay = nullptr;
};

// The summed change between neighbouring pixels along the rows, left of
// the overlay's box and below it: the picture's fine detail.
double ScaleDetail(const TestImage& image) {
    double sum = 0;
    for (int y = SCALE_BOX_BOTTOM + 4; y < static_cast<int>(SCALE_HEIGHT); ++y)
        for (int x = 1; x < static_cast<int>(SCALE_WIDTH); ++x)
            for (int c = 0; c < 3; ++c)
                sum += std::abs(image.At(x, y)[c] - image.At(x - 1, y)[c]);
    return sum;
}

// The mean difference a channel over a rectangle of two frames.
double ScaleMeanDifference(const TestImage& a, const TestImage& b, int x0, int y0, int x1, int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < 3; ++c)
                sum += std::abs(a.At(x, y)[c] - b.At(x, y)[c]);
    return sum / (3.0 * (x1 - x0) * (y1 - y0));
}

bool ScaleIsBox(const uint8_t* p) { return p[0] == 255 && p[1] == 255 && p[2] == 255; }

}  // namespace

TEST_F(GlMainRenderScale, SubsamplingDrawsTheWorldSmallerAndScalesItUnderASharpOverlay) {
    ASSERT_TRUE(StartWorld(SCALE_WIDTH, SCALE_HEIGHT));
    GsReset();
    GraphicSettings::Hooks noPrefs = GsGetHooks();
    noPrefs.setPrefsDirty = [] {};  // no preference context here
    GsSetHooks(noPrefs);
    MainGraphicsSettingsSetHooks();
    ASSERT_NE(LoadMap(), nullptr);
    m_overlay = GrDebug2dCreate();
    const WvCameraPose pose = MainTestPlayPose();
    Look(pose, 30, 1.0f / 60.0f);
    ASSERT_TRUE(MainPostProcIsStarted());
    const TestImage native = Look(pose, 2, 0.0f);
    const uint32_t generation = PostProcGetSurfaceGeneration();

    GsContextGet()->SetSampling(0);
    EXPECT_EQ(PostProcGetSampling(), 0u);
    const TestImage scaled = Look(pose, 2, 0.0f);
    TestWritePng("/tmp/vl-gl-render-scale-native.png", native);
    TestWritePng("/tmp/vl-gl-render-scale-0.png", scaled);
    uint32_t render[2], scene[2];
    PostProcGetRenderSize(render);
    PostProcGetSurfaceSize(POST_SURFACE_RT_SCREEN_A, scene);
    EXPECT_EQ(render[0], 800u);
    EXPECT_EQ(render[1], 156u);
    EXPECT_EQ(scene[0], 800u);
    EXPECT_EQ(scene[1], 156u);
    EXPECT_GT(PostProcGetSurfaceGeneration(), generation) << "the surfaces made anew at the render size";
    // The same picture over the whole back buffer, its far corner too.
    EXPECT_LT(ScaleMeanDifference(scaled, native, 0, SCALE_BOX_BOTTOM + 4, SCALE_WIDTH, SCALE_HEIGHT), 10.0);
    EXPECT_LT(
        ScaleMeanDifference(scaled, native, SCALE_WIDTH * 3 / 4, SCALE_HEIGHT * 3 / 4, SCALE_WIDTH, SCALE_HEIGHT),
        10.0);
    // Softer: less detail from pixel to pixel.
    const double nativeDetail = ScaleDetail(native), scaledDetail = ScaleDetail(scaled);
    EXPECT_LT(scaledDetail, nativeDetail * 0.9) << nativeDetail << " " << scaledDetail;
    // The overlay at full size over it: the box's inside is its colour to
    // the edge and the pixel beside each edge is the world's.
    for (const TestImage* image : {&native, &scaled}) {
        for (int y = SCALE_BOX_TOP; y < SCALE_BOX_BOTTOM; ++y) {
            EXPECT_TRUE(ScaleIsBox(image->At(SCALE_BOX_LEFT, y))) << y;
            EXPECT_TRUE(ScaleIsBox(image->At(SCALE_BOX_RIGHT - 1, y))) << y;
            EXPECT_FALSE(ScaleIsBox(image->At(SCALE_BOX_LEFT - 1, y))) << y;
            EXPECT_FALSE(ScaleIsBox(image->At(SCALE_BOX_RIGHT, y))) << y;
        }
        for (int x = SCALE_BOX_LEFT; x < SCALE_BOX_RIGHT; ++x) {
            EXPECT_TRUE(ScaleIsBox(image->At(x, SCALE_BOX_TOP))) << x;
            EXPECT_TRUE(ScaleIsBox(image->At(x, SCALE_BOX_BOTTOM - 1))) << x;
            EXPECT_FALSE(ScaleIsBox(image->At(x, SCALE_BOX_TOP - 1))) << x;
            EXPECT_FALSE(ScaleIsBox(image->At(x, SCALE_BOX_BOTTOM))) << x;
        }
    }

    // Native again: straight into the back buffer, the frame as before.
    GsContextGet()->SetSampling(1);
    const TestImage back = Look(pose, 2, 0.0f);
    EXPECT_LE(ScaleMeanDifference(back, native, 0, 0, SCALE_WIDTH, SCALE_HEIGHT), 0.0);

    // FXAA at native sampling: through the chain, the same picture with
    // its edges smoothed.
    GsContextGet()->SetAntiAliasing(1);
    EXPECT_EQ(PostProcGetAntiAliasing(), POST_AA_FXAA);
    const TestImage smoothed = Look(pose, 2, 0.0f);
    EXPECT_LT(ScaleMeanDifference(smoothed, native, 0, SCALE_BOX_BOTTOM + 4, SCALE_WIDTH, SCALE_HEIGHT), 3.0);
    EXPECT_LT(ScaleDetail(smoothed), nativeDetail * 0.95);
    EXPECT_TRUE(ScaleIsBox(smoothed.At(SCALE_BOX_LEFT, SCALE_BOX_TOP)));
    EXPECT_FALSE(ScaleIsBox(smoothed.At(SCALE_BOX_LEFT - 1, SCALE_BOX_TOP)));
    GsContextGet()->SetAntiAliasing(0);
}
