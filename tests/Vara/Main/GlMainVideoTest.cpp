// A cinematic's video drawn through the video material vl2-mapgen writes,
// on the OpenGL back end (Mesa's software rasteriser): the kit decodes the
// video out of the archive into its planes of one channel each, the cinema
// renderer draws the video content's quad through the material file, whose
// shader turns the planes into colour. Read back and compared with a small
// PNG golden at 3/255 a channel (VL_UPDATE_GOLDENS=1 writes it again), and
// with the colours the picture was encoded from.
//
// The golden: on the dark grey the frame was cleared to, the video over the
// whole width of the 160 x 120 frame and 96 rows of its height (its 5:3
// picture in the frame's 4:3): a ramp from dark to light repeated every 64
// columns, lighter in the rows whose bit 5 is clear, tinted by the chroma
// pattern (more blue down each band of 32 rows, less red across each band
// of 32 columns).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Core/Platform/Common/Thread.h"
#include "Engine/Cinema/CinContext.h"
#include "Engine/Cinema/CinScene.h"
#include "Engine/Cinema/CinSceneContent.h"
#include "Engine/Cinema/Content/CinContentKinds.h"
#include "Engine/Cinema/Render/CinRenderer.h"
#include "Engine/Font/FontContext.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dx9/Dx9Dev.h"
#include "Engine/Gr/Dx9/Dx9ShaderCache.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/PostProc/PostProc.h"
#include "Services/File3/FileId.h"
#include "Services/JobManager/JobManager.h"
#include "tests/Engine/Cinema/CinSceneBuilder.h"
#include "tests/Engine/Frame/FrameGlGolden.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Engine/Gr/GrTexTestSupport.h"
#include "tests/Engine/Model/Scene/ModelSceneGlDevice.h"
#include "tests/Engine/Video/VideoTestEncode.h"
#include "Vara/Main/MainDeviceCache.h"
#include "tools/MapGen/MapGenVideoArt.h"

namespace {


constexpr uint32_t GLV_FRAME_WIDTH = 160, GLV_FRAME_HEIGHT = 120;
constexpr uint32_t VIDEO_WIDTH = 160, VIDEO_HEIGHT = 96;
constexpr uint32_t GLV_BACKDROP = 0xFF303030;

std::vector<uint8_t> StillVideo() {
    VideoTestClip clip;
    clip.width = VIDEO_WIDTH;
    clip.height = VIDEO_HEIGHT;
    clip.frames = 12;
    clip.sound = false;
    clip.moving = false;
    const std::string path =
        (std::filesystem::temp_directory_path() / ("vl-glvideo-" + std::to_string(getpid()) + ".webm")).string();
    std::string error;
    EXPECT_TRUE(VideoTestEncode(path, clip, &error)) << error;
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return bytes;
}

// The colour the encoder's planes stand for at a pixel of the picture
// (studio-range BT.601).
void PictureColour(uint32_t x, uint32_t y, double rgb[3]) {
    const double luma = 1.1643836 * (VideoTestLuma(x, y, 0) / 255.0 - 16.0 / 255);
    const double cb = (96 + ((y / 2) & 31)) / 255.0 - 128.0 / 255, cr = (160 - ((x / 2) & 31)) / 255.0 - 128.0 / 255;
    rgb[0] = std::clamp(luma + 1.5960268 * cr, 0.0, 1.0) * 255;
    rgb[1] = std::clamp(luma - 0.8129676 * cr - 0.3917623 * cb, 0.0, 1.0) * 255;
    rgb[2] = std::clamp(luma + 2.0172321 * cb, 0.0, 1.0) * 255;
}

class GlMainVideo : public CModelSceneGlTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        OpenGlDevice(GLV_FRAME_WIDTH, GLV_FRAME_HEIGHT);
        if (!GlOpen())
            return;
        JobManagerStartup();
        CTexAssets::Install();
        GrTex2dInit();
        GrDeviceSetAccess(GR_ACCESS_PREPARE);
        Cinema::CinemaContextGet()->Init();
    }
    void TearDown() override {
        if (GlOpen()) {
            Cinema::CinemaContextGet()->Shutdown();
            FontContextGet()->FlushCache();
            CTexAssets::DeliverAll();
            // The video's planes went with its scene.
            if (m_textures != UINT32_MAX) {
                EXPECT_EQ(GrTex2dGetCount(), m_textures);
            }
            GrTex2dShutdown();
            CTexAssets::Uninstall();
        }
        CloseGlDevice();
        GrDeviceTest::TearDown();
    }
    CinTest::CFrames m_frames;
    // The textures alive before the test's scene, when it had one.
    uint32_t m_textures = UINT32_MAX;
};

TEST_F(GlMainVideo, TheCinematicsVideoDrawsItsPictureInItsColours) {
    if (!GlOpen())
        GTEST_SKIP() << "no OpenGL device";
    CTexAssets::s_files[u"cinema/intro.webm"] = StillVideo();
    char16_t materialPath[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(CIN_VIDEO_MATERIAL_FILE, 0, materialPath);
    TArray<uint8_t> material;
    ASSERT_TRUE(MapGenVideoMaterialImage(&material, MAIN_BLEND_NONE, false, 4));
    CTexAssets::s_files[materialPath] = std::vector<uint8_t>(material.begin(), material.end());

    CinTest::SceneBuilder b;
    const unsigned s = b.Sequence(0x53, 10);
    b.Group(s, 0xF0, Cinema::CONTENT_VIDEO);
    b.Property(68, 0, u"cinema/intro.webm");
    const std::vector<uint8_t> image = b.Write();
    Cinema::CRenderer renderer;
    renderer.Install();
    m_textures = GrTex2dGetCount();
    Cinema::CScene* scene =
        Cinema::CinemaContextGet()->LoadSceneFromImage(image.data(), static_cast<uint32_t>(image.size()), nullptr);
    ASSERT_TRUE(scene);
    for (int i = 0; i < 8 && scene->GetState() != Cinema::SCENE_STATE_READY; ++i) {
        CTexAssets::DeliverAll();
        GrTex2dAdvance();
        m_frames.Frame(0);
    }
    ASSERT_EQ(scene->GetState(), Cinema::SCENE_STATE_READY);
    scene->Play(0);
    const uint64_t generatedBefore = Dx9VertexShaderCacheGenerationsAll();
    // Frames until the material file has loaded and the video's pictures
    // come (its decode runs on the kit's thread, on the clock).
    Cinema::RenderCounts counts = {};
    TestImage frame;
    int drawn = 0;
    for (int attempt = 0; attempt < 200; ++attempt) {
        m_frames.Frame(40);
        CTexAssets::DeliverAll();
        GrMaterialAdvanceLoads();
        GrDeviceSetRenderTarget(nullptr, true);
        GrDeviceClear(GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &GLV_BACKDROP);
        Cinema::CinemaContextGet()->Render(1);
        counts = renderer.GetCounts();
        m_device->SubmitCommands();
        DxEndScene(Context());
        frame = FrameGlReadBack(GLV_FRAME_WIDTH, GLV_FRAME_HEIGHT);
        // The quad draws from the first frame on, its planes empty until the
        // first picture is copied in: a few of the video's frames more.
        if (counts.videos == 1 && ++drawn == 12)
            break;
        ThreadSleep(40);
    }
    EXPECT_EQ(counts.videos, 1u);
    // The vertex shader the video drew with was generated cleanly, so the
    // device cache keeps it and the next start makes it before its first
    // frame (one that read a vertex colour the quad lacks was generated
    // again at every start).
    const uint64_t generated = Dx9VertexShaderCacheGenerationsAll() - generatedBefore;
    EXPECT_GE(generated, 1u);
    TArray<uint8_t> cache(256);
    GrDeviceShaderCacheSave(&cache);
    EXPECT_GE(MainDeviceCacheKeys(cache.Data(), cache.Count()), generated);
    EXPECT_TRUE(TestMatchesGolden(frame, std::string(VL_SOURCE_DIR) + "/tests/Vara/Main/Golden/gl-video-frame.png", 3,
                                  0.0, "/tmp/vl-gl-video-frame-seen.png"));
    // Away from the edges of the ramp's steps, the picture's own colours.
    const uint32_t top = (GLV_FRAME_HEIGHT - VIDEO_HEIGHT) / 2;
    for (const uint32_t x : {10u, 42u, 75u, 110u, 140u})
        for (const uint32_t y : {12u, 50u, 80u}) {
            double rgb[3];
            PictureColour(x, y, rgb);
            // The read-back's rows go down from the top of the frame.
            const uint8_t* seen = frame.At(x, top + y);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(seen[c], rgb[c], 14) << "channel " << c << " at " << x << ", " << y;
        }
    scene->Release();
    renderer.Uninstall();
}

}  // namespace
