// A cinema frame drawn by the cinema renderer through the OpenGL back end
// (Mesa's software rasteriser), read back through GrDeviceReadPixels and
// compared with a small PNG golden at 2/255 a channel (VL_UPDATE_GOLDENS=1
// writes it again).
//
// The scene is written with the project's scene writer and played through
// the cinema context. What the golden shows, on the dark grey the frame
// was cleared to: the colour filter, orange at half opacity, over the
// whole frame; the letterbox bars of mode 1, opaque black, across the top
// (26 rows) and the bottom (14 rows) of the 160 x 120 frame; and the
// subtitle "Vorlane" in white, centred in the picture between the bars;
// and an overlay in the picture's upper left, 40 x 20 pixels, showing its
// texture of four squares (red, green above blue, white) as it is: the
// texture is a file of the archive, loaded before the scene may play.
// The scene's model names a file the archive does not hold: the model is
// empty and draws nothing, and the frame still draws. Nothing runs the
// post-processing manager here, so installing the renderer starts it and
// uninstalling stops it.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "Engine/Cinema/CinContext.h"
#include "Engine/Cinema/CinScene.h"
#include "Engine/Cinema/CinScreen.h"
#include "Engine/Cinema/CinSceneContent.h"
#include "Engine/Cinema/Render/CinRenderer.h"
#include "Engine/Font/FontContext.h"
#include "Engine/Gr/Dx9/Dx9Dev.h"
#include "Engine/Gr/Dx9/Dx9Fvf.h"
#include "Engine/Gr/GrFrustum.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Img/ImgFile.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/Scene/ModelScenePort.h"
#include "Engine/PostProc/PostProc.h"
#include "tests/Engine/Cinema/CinSceneBuilder.h"
#include "tests/Engine/Frame/FrameGlGolden.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Engine/Gr/GrTexTestSupport.h"
#include "tests/Engine/Model/Scene/ModelSceneGlDevice.h"
#include "tests/Engine/Model/Scene/ModelSceneTestWorld.h"
#include "Services/JobManager/JobManager.h"

namespace {

using namespace Cinema;
using CinTest::Key;
using CinTest::SceneBuilder;

constexpr uint32_t WIDTH = 160, HEIGHT = 120;
constexpr int TOLERANCE = 2;
constexpr uint32_t BACKDROP = 0xFF303030;

// A 32 x 32 picture of four squares: red and green on top, blue and white
// below.
std::vector<uint8_t> MarkFile() {
    ImgBits bits = ImgMemAllocEx(GR_FORMAT_ARGB_8888, Coord2u{32, 32}, 1, MemCategoryGetGrImg(), 1, true);
    uint32_t* texels = reinterpret_cast<uint32_t*>(bits[0]);
    static constexpr uint32_t SQUARES[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x)
            texels[y * 32 + x] = SQUARES[(y / 16) * 2 + x / 16];
    TArray<uint8_t> out;
    const bool ok = ImgDdsWrite(bits, GR_FORMAT_ARGB_8888, 32, 32, 1, &out, TARGET_PLATFORM_WIN32, 0);
    ImgMemFree(bits);
    EXPECT_TRUE(ok);
    return std::vector<uint8_t>(out.begin(), out.end());
}

class GlCinemaGolden : public CModelSceneGlTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        OpenGlDevice(WIDTH, HEIGHT);
        if (!GlOpen())
            return;
        JobManagerStartup();
        CTexAssets::Install();
        GrTex2dInit();
        GrDeviceSetAccess(GR_ACCESS_PREPARE);
        CTexAssets::s_files[u"cinema/mark.dds"] = MarkFile();
        CinemaContextGet()->Init();
    }
    void TearDown() override {
        if (GlOpen()) {
            CinemaContextGet()->Shutdown();
            // The font catalogue keeps the fonts it handed out: they go with
            // the device, not at the program's exit.
            FontContextGet()->FlushCache();
            CTexAssets::DeliverAll();
            GrTex2dShutdown();
            CTexAssets::Uninstall();
        }
        CloseGlDevice();
        GrDeviceTest::TearDown();
    }
    void Frame(uint32_t ms) { m_frames.Frame(ms); }
    CinTest::CFrames m_frames;
};

TEST_F(GlCinemaGolden, AFrameWithAColourFilterTheLetterboxBarsAndASubtitle) {
    SceneBuilder b;
    const unsigned s = b.Sequence(0x51, 10);
    // Drawn from the last content to the first: the filter, the bars, the
    // text, the model.
    b.Group(s, 0xD0, CONTENT_MODEL);
    b.Property(38, 0, u"cinema/missing.tmdl2");
    b.Group(s, 0xD3, CONTENT_TEXT);
    CinTriggerKeyData line = Key(0, 0x7E);
    line.flags2 = 1;  // centred
    line.flags3 = 1;
    b.Trigger(40, {line});
    b.Curve(24, {{0, 0.5f, 0, 0}});
    b.Curve(25, {{0, 0.5f, 0, 0}});
    b.Curve(31, {{0, 5, 0, 0}});  // the frame is small: text scale 0.2
    b.Curve(32, {{0, 5, 0, 0}});
    b.Text(0x7E, u"Vorlane");
    b.Group(s, 0xD4, CONTENT_OVERLAY);
    b.Property(21, 25);  // a quarter of the picture's width and height
    b.Property(22, 25);
    b.Property(23, 0, u"cinema/mark.dds");
    b.Curve(24, {{0, -0.6f, 0, 0}});
    b.Curve(25, {{0, 0.5f, 0, 0}});
    for (uint8_t channel = 17; channel <= 19; ++channel)
        b.Curve(channel, {{0, 255, 0, 0}});
    b.Group(s, 0xD5, CONTENT_FRAMING);
    b.Property(20, 1);
    b.Group(s, 0xD6, CONTENT_COLOR_FILTER);
    b.Curve(7, {{0, 255, 0, 0}});
    b.Curve(8, {{0, 128, 0, 0}});
    b.Curve(9, {{0, 0, 0, 0}});
    b.Curve(22, {{0, 50, 0, 0}});
    const std::vector<uint8_t> image = b.Write();

    ASSERT_FALSE(PostProcIsInitialized());
    CRenderer renderer;
    renderer.Install();
    ASSERT_TRUE(renderer.IsInstalled());
    // Nothing ran the post-processing manager: the renderer started it.
    EXPECT_TRUE(renderer.StartedPostProcess());
    EXPECT_TRUE(PostProcIsInitialized());
    CScene* scene =
        CinemaContextGet()->LoadSceneFromImage(image.data(), static_cast<uint32_t>(image.size()), nullptr);
    ASSERT_TRUE(scene);
    // The overlay's texture loads before the scene is ready.
    for (int i = 0; i < 4 && scene->GetState() != SCENE_STATE_READY; ++i) {
        CTexAssets::DeliverAll();
        GrTex2dAdvance();
        Frame(0);
    }
    ASSERT_EQ(scene->GetState(), SCENE_STATE_READY);
    scene->Play(0);
    for (int i = 0; i < 3; ++i)
        Frame(40);
    ASSERT_EQ(scene->GetState(), SCENE_STATE_PLAYING);

    GrDeviceSetRenderTarget(nullptr, true);
    GrDeviceClear(GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &BACKDROP);
    // The context's own pass draws through the installed renderer.
    CinemaContextGet()->Render(1);
    const RenderCounts counts = renderer.GetCounts();
    m_device->SubmitCommands();
    DxEndScene(Context());
    const TestImage frame = FrameGlReadBack(WIDTH, HEIGHT);
    EXPECT_TRUE(TestMatchesGolden(frame, std::string(VL_SOURCE_DIR) + "/tests/Engine/Cinema/Golden/gl-cinema-frame.png",
                                  TOLERANCE, 0.0, "/tmp/vl-gl-cinema-frame-seen.png"));
    EXPECT_EQ(counts.quads, 2u);  // the filter and the overlay
    EXPECT_EQ(counts.bars, 2u);
    EXPECT_EQ(counts.texts, 1u);
    EXPECT_EQ(counts.batches, 0u);  // the empty model draws nothing

    // The bars are black; the filter tints the picture between them: half
    // orange over the grey.
    EXPECT_LT(frame.At(80, 2)[0], 4);
    EXPECT_LT(frame.At(80, HEIGHT - 2)[0], 4);
    const uint8_t* picture = frame.At(6, 60);
    EXPECT_NEAR(picture[0], (255 + 0x30) / 2, 3);
    EXPECT_NEAR(picture[1], (128 + 0x30) / 2, 3);
    EXPECT_NEAR(picture[2], 0x30 / 2, 3);
    scene->Release();
    renderer.Uninstall();
    EXPECT_FALSE(renderer.IsInstalled());
    EXPECT_FALSE(PostProcIsInitialized());
}

// The model runtime over the render scene in a cinema frame: the sample box
// written with the project's model writer (its effect pieces dropped, its
// materials left without a file so that each draws with the built-in
// material, the checkerboard times the vertex colour, and a colour at each
// corner), loaded through the model file manager by the scene's model
// content, placed 120 units in front of the scene's camera, turned by 35
// degrees of yaw and 25 of pitch, and handed to the cinema renderer's model
// batch, which gathers it through the render scene for the cinema camera's
// frustum and draws it on the GL device, skinned on its three bones.
//
// What the golden shows, on the dark grey the frame was cleared to: the box
// in the middle of the frame, seen from one side, standing as a model
// stands in the world (turned, never mirrored: its -z up). The face towards
// the camera shades from white and green to blue, the side face from green
// to blue, the top from yellow to orange-red. Over
// them the checkerboard's black and white: the sample's texture coordinates
// follow x and z only, so the faces across x show it as stripes.
TEST_F(GlCinemaGolden, ASceneModelFileDrawsThroughTheRenderersSceneAndModelBatch) {
    // The model runtime animates on the job manager's workers.
    JmSetupData setup;
    JmGetDefaultSetup(&setup);
    setup.jobThreads = 2;
    JmStartup(&setup);
    ModelSceneInstall();
    ModelStartup();
    CTexAssets::s_files[u"cinema/box.tmdl2"] = ModelSceneColouredBox();
    SceneBuilder b;
    const unsigned s = b.Sequence(0x52, 10);
    b.Group(s, 0xE0, CONTENT_MODEL);
    b.Property(38, 0, u"cinema/box.tmdl2");
    b.Curve(24, {{0, 0, 0, 0}});
    b.Curve(25, {{0, 0, 0, 0}});
    b.Curve(26, {{0, -10000, 0, 0}});
    b.Curve(27, {{0, 25, 0, 0}});  // pitch, degrees
    b.Curve(29, {{0, 35, 0, 0}});  // yaw, degrees
    // The camera 120 units behind it on x, looking along x.
    b.Group(s, 0xE1, CONTENT_CAMERA);
    b.Curve(13, {{0, 60, 0, 0}});
    b.Curve(24, {{0, -120, 0, 0}});
    b.Curve(25, {{0, 0, 0, 0}});
    b.Curve(26, {{0, -10000, 0, 0}});
    const std::vector<uint8_t> image = b.Write();

    CRenderer renderer;
    renderer.Install();
    CScene* scene =
        CinemaContextGet()->LoadSceneFromImage(image.data(), static_cast<uint32_t>(image.size()), nullptr);
    ASSERT_TRUE(scene);
    // The model file loads on the workers: frames until it is in.
    for (int i = 0; i < 2000 && scene->GetState() != SCENE_STATE_READY; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        CTexAssets::DeliverAll();
        GrTex2dAdvance();
        GrMaterialAdvanceLoads();
        ModelUpdate(0, 0.04f, 0.04f);
        Frame(0);
    }
    ASSERT_EQ(scene->GetState(), SCENE_STATE_READY);
    scene->Play(0);
    for (int i = 0; i < 3; ++i) {
        ModelUpdate(0, 0.04f, 0.04f);
        Frame(40);
    }
    // The model joined the renderer's scene with a render model.
    TArray<GrModel*> models;
    GrSceneCollectModels(static_cast<GrScene*>(renderer.GetScene()), &models);
    ASSERT_EQ(models.Count(), 1u);
    GrModel* render = models[0];
    EXPECT_GT(GrModelGetSubmodelCount(render), 0u);
    EXPECT_TRUE(GrModelIsReady(render));

    GrDeviceSetRenderTarget(nullptr, true);
    GrDeviceClear(GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &BACKDROP);
    // The frame's first pass measures the picture, which the camera's
    // projection needs.
    CinemaContextGet()->GetScreen()->Measure();
    CinemaContextGet()->Render(1);
    const RenderCounts counts = renderer.GetCounts();
    m_device->SubmitCommands();
    DxEndScene(Context());
    const TestImage frame = FrameGlReadBack(WIDTH, HEIGHT);
    EXPECT_TRUE(TestMatchesGolden(frame, std::string(VL_SOURCE_DIR) + "/tests/Engine/Cinema/Golden/gl-cinema-model.png",
                                  TOLERANCE, 0.002, "/tmp/vl-gl-cinema-model-seen.png"));
    EXPECT_EQ(counts.batches, 1u);
    EXPECT_EQ(counts.models, 1u);
    // The box covers the frame's centre and leaves its corners clear.
    const uint8_t* centre = frame.At(WIDTH / 2, HEIGHT / 2);
    EXPECT_FALSE(centre[0] == 0x30 && centre[1] == 0x30 && centre[2] == 0x30);
    for (const auto& [x, y] : {std::pair{2u, 2u}, {WIDTH - 3, 2u}, {2u, HEIGHT - 3}, {WIDTH - 3, HEIGHT - 3}})
        EXPECT_EQ(frame.At(x, y)[0], 0x30) << x << ", " << y;
    // The model's animation jobs end before it goes.
    ModelAnimFrameSync();
    scene->Release();
    // The context keeps its scenes, and they their models, until it shuts
    // down: that comes before the model runtime's end.
    CinemaContextGet()->Shutdown();
    CinemaContextGet()->Init();
    renderer.Uninstall();
    ModelShutdown();
    ModelSceneUninstall();
    JmShutdown();
}

}  // namespace
