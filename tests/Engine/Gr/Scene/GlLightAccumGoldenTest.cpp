// One lit frame of the light accumulator through the OpenGL back end, read
// back and compared with a small PNG golden at 2/255 a channel
// (VL_UPDATE_GOLDENS=1 writes it again). The scene buffers are flat: every
// pixel lies at depth 0.5 facing the camera. The sun adds its main light
// (grey) and a blue spherical-harmonics term everywhere; a point light in
// front of the upper right quarter, its range ending inside the frame,
// adds a warm disc fading to its rim. The point's shape is the unit quad
// (the camera lies within its reach) and the sun's the full-screen
// triangle, so both vertex paths and the reconstruction of positions from
// depth show in the picture.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Gr/D3d9/Gl/GlD3d9.h"
#include "Engine/Gr/Dev/GrDevInt.h"
#include "Engine/Gr/Dev/GrDevRenderList.h"
#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9Dev.h"
#include "Engine/Gr/Dx9/Dx9Draw.h"
#include "Engine/Gr/Dx9/Dx9Fvf.h"
#include "Engine/Gr/Dx9/Dx9Geometry.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Scene/GrCamera.h"
#include "Engine/Gr/Scene/GrLight.h"
#include "Engine/Gr/Scene/GrLightBuffer.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "tests/Engine/Gr/Gl/GlTestContext.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Support/TestImage.h"

namespace {

constexpr uint32_t SIZE = 64;
constexpr int TOLERANCE = 2;

// Every light of the scene, whatever the compute pass saw.
class CAllLights final : public CGrLightAccumDeviceOutput {
    void SetupLights(GrCamera* camera) override {
        GrLightSetupFrame(GrLightGetDdiSink(DdiGetInterface()), camera, GR_LIGHT_FRAME_ALL);
    }
};

class GlLightAccumGolden : public GrDeviceTest {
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
        GrDevRenderListStartup();
        GrMaterialStartup();
        GrSceneStartup();
        // The vertex declarations of the draw path (a test before may have
        // taken them away).
        Dx9DrawSetDeclarationProc(&Dx9FvfSetDeclaration);
        ASSERT_TRUE(Create(DDI_OPEN_NO_RENDER_THREAD, GR_MODE_HIDDEN, SIZE, SIZE));
        GrTransAddRef();
        for (uint32_t t = 0; t < GR_TRANSFORMS; ++t) {
            GrTransPush(t);
            GrTransLoadIdentity(t);
        }
        m_trans = true;
    }
    void TearDown() override {
        if (m_trans) {
            for (uint32_t t = 0; t < GR_TRANSFORMS; ++t)
                GrTransPop(t, 1);
            GrTransRelease();
        }
        GrMaterialPurgeShaders(true);
        GrDeviceTest::TearDown();
    }
    // A texture of one colour (ARGB).
    GrTexture* Filled(uint32_t argb) {
        GrTexture* texture = Texture(SIZE, SIZE);
        CDxTexture* device = GrTextureGetDeviceTexture(texture);
        int32_t pitch = 0;
        uint32_t format = 0;
        uint8_t* bits = static_cast<uint8_t*>(DdiTextureLock(device, 0, &pitch, &format));
        EXPECT_TRUE(bits);
        for (uint32_t y = 0; bits && y < SIZE; ++y)
            for (uint32_t x = 0; x < SIZE; ++x)
                std::memcpy(bits + y * pitch + x * 4, &argb, 4);
        DdiTextureUnlock(device, 0, 0, nullptr);
        return texture;
    }
    TestImage ReadFrame() {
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
    bool m_trans = false;
};

}  // namespace

TEST_F(GlLightAccumGolden, OneLitFrame) {
    const float rect[4] = {-100, -100, 100, 100};  // 90 degrees across
    GrTransFrustum(GR_TRANSFORM_PROJECTION, rect, 1, 100);
    GrScene* scene = GrSceneCreate();
    GrCamera* camera = GrCameraCreate();
    GrCameraSetScene(camera, scene);
    GrCameraCaptureFrustum(camera);
    // Depth 0.5 in the red channel; normals (0, 0, -1) stored as 0.5 n + 0.5.
    GrTexture* depth = Filled(0xFF808080);
    GrTexture* normals = Filled(0xFF808000);

    GrShLight* sun = GrLightCreate();
    sun->AddDirectional({0, 0, 1}, {0.25f, 0.25f, 0.25f}, 1);
    sun->AddDirectional({0, 0, -1}, {0, 0, 0.5f}, 1);  // from behind the surfaces: lights them blue
    GrPointLight* point = GrLightCreatePoint();
    point->SetPosition({0.6f, 0.6f, 1.4f});
    point->SetRange(0, 1.2f);
    point->SetColor({1, 0.6f, 0.2f}, 1);
    for (GrLight* light : std::initializer_list<GrLight*>{sun, point})
        light->SetScene(scene);

    CAllLights output;
    IGrLightAccum* accum = GrLightAccumCreate(&output);
    accum->SetDepth(depth);
    accum->SetNormalSpec(normals);
    GrDeviceSetRenderTarget(nullptr, true);
    const uint32_t black = 0xFF000000;
    GrDeviceClear(GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &black);
    accum->Render(camera);
    m_device->SubmitCommands();
    DxEndScene(Context());
    const TestImage frame = ReadFrame();
    EXPECT_TRUE(TestMatchesGolden(frame, std::string(VL_SOURCE_DIR) + "/tests/Engine/Gr/Golden/gl-light-accum.png",
                                  TOLERANCE, 0.0, "/tmp/vl-gl-light-accum-seen.png"));
    // The lit disc is brighter in red than the corner the point cannot reach.
    EXPECT_GT(frame.At(44, 20)[0], frame.At(4, 60)[0] + 40);

    EXPECT_EQ(accum->Release(), 0u);
    sun->Release();
    point->Release();
    camera->Release();
    scene->Release();
}
