// An agent view's model drawn in a render scene through the OpenGL back end
// (Mesa's software rasteriser), read back through GrDeviceReadPixels and
// compared with a small PNG golden at 2/255 a channel (VL_UPDATE_GOLDENS=1
// writes it again).
//
// The engine model maker loads the sample box, written with the project's
// model writer with a colour at each corner and its materials without a
// file, into its render scene; the view places it through the model port
// and a render camera of the scene looks at it from 120 units along -x with
// the graphics layer's look-at and perspective. What the golden shows, on
// the dark grey the frame was cleared to: the box in the middle of the
// frame, turned by 35 degrees about the vertical and tipped by 25, three
// faces seen, each a blend of its corners' colours (green to blue towards
// the camera, yellow to pale cyan on the side, yellow-green to red on top,
// where the corners with z < 0 are: the world's up is -z) under the
// checkerboard's black and white, stripes on the faces across x.
// Hidden, the same frame is the backdrop alone.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "Core/Basics/MathCommon.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Scene/GrCamera.h"
#include "Vara/AgentView/AvEngineModel.h"
#include "tests/Engine/Model/Scene/ModelSceneGlDevice.h"
#include "tests/Engine/Model/Scene/ModelSceneTestWorld.h"

namespace {

using namespace AgentView;

constexpr uint32_t WIDTH = 160, HEIGHT = 120;
constexpr int TOLERANCE = 2;
constexpr uint32_t BACKDROP = 0xFF303030;

class GlAvEngineModelGolden : public CModelSceneGlTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        OpenGlDevice(WIDTH, HEIGHT);
        if (!GlOpen())
            return;
        JmSetupData setup;
        JmGetDefaultSetup(&setup);
        setup.jobThreads = 2;
        JmStartup(&setup);
        CTexAssets::Install();
        GrTex2dInit();
        GrDeviceSetAccess(GR_ACCESS_PREPARE);
        CTexAssets::s_files[u"agents/box.tmdl2"] = ModelSceneColouredBox();
        ModelSceneInstall();
        ModelStartup();
        m_scene = GrSceneCreate();
        m_camera = GrCameraCreate();
        GrCameraSetScene(m_camera, m_scene);
    }
    void TearDown() override {
        if (GlOpen()) {
            m_camera->Release();
            m_scene->Release();
            ModelShutdown();
            ModelSceneUninstall();
            CTexAssets::DeliverAll();
            GrTex2dShutdown();
            CTexAssets::Uninstall();
            JmShutdown();
        }
        CloseGlDevice();
        GrDeviceTest::TearDown();
    }
    // The camera 120 units behind the origin on x, looking along x with the
    // world's up, -z; 60 degrees across the diagonal.
    void LookAtTheOrigin() {
        const Coord3f eye = {-120, 0, 0}, target = {0, 0, 0}, up = {0, 0, -1};
        GrTransLoadIdentity(GR_TRANSFORM_VIEW);
        GrTransLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
        GrTransLoadIdentity(GR_TRANSFORM_PROJECTION);
        GrTransPerspective(GR_TRANSFORM_PROJECTION, 60.0f * MATH_PI / 180.0f, 1.0f, 1000.0f,
                           GR_PERSPECTIVE_DIAGONAL);
        GrCameraCaptureFrustum(m_camera);
    }
    TestImage DrawFrame() {
        GrDeviceSetRenderTarget(nullptr, true);
        GrDeviceClear(GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &BACKDROP);
        GrDeviceRenderCamera(m_camera, 0);
        m_device->SubmitCommands();
        DxEndScene(Context());
        return FrameGlReadBack(WIDTH, HEIGHT);
    }
    // The frame's every pixel the backdrop.
    static bool Empty(const TestImage& frame) {
        for (size_t i = 0; i < frame.rgb.size(); ++i)
            if (frame.rgb[i] != 0x30)
                return false;
        return true;
    }

    GrScene* m_scene = nullptr;
    GrCamera* m_camera = nullptr;
};

TEST_F(GlAvEngineModelGolden, AViewsFileModelDrawsInTheMakersScene) {
    CAvEngineModelMaker maker(m_scene);
    IAvModel* model = maker.CreateFromFile(u"agents/box.tmdl2", MODEL_LOAD_SYNCHRONOUS);
    ASSERT_TRUE(model);
    // The built-in materials and the checkerboard come in over frames.
    for (int i = 0; i < 2000 && !model->IsLoaded(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        CTexAssets::DeliverAll();
        GrTex2dAdvance();
        GrMaterialAdvanceLoads();
        ModelUpdate(0, 0.04f, 0.04f);
    }
    ASSERT_TRUE(model->IsLoaded());
    // Turned 35 degrees about the vertical, then tipped 25 about y.
    Matrix43 yaw, pitch, place;
    yaw.SetIdentity();
    pitch.SetIdentity();
    MathMatrixFromAxisAngle(&yaw, Coord3f{0, 0, -1}, 35.0f * MATH_PI / 180.0f);
    MathMatrixFromAxisAngle(&pitch, Coord3f{0, -1, 0}, 25.0f * MATH_PI / 180.0f);
    MathMatrixMultiply(&place, pitch, yaw);
    model->SetTransform(place, 0);
    for (int i = 0; i < 3; ++i)
        ModelUpdate(0, 0.04f, 0.04f);
    ModelAnimFrameSync();
    LookAtTheOrigin();

    const TestImage frame = DrawFrame();
    EXPECT_TRUE(TestMatchesGolden(frame, std::string(VL_SOURCE_DIR) + "/tests/Vara/AgentView/Golden/gl-av-model.png",
                                  TOLERANCE, 0.002, "/tmp/vl-gl-av-model-seen.png"));
    const uint8_t* centre = frame.At(WIDTH / 2, HEIGHT / 2);
    EXPECT_FALSE(centre[0] == 0x30 && centre[1] == 0x30 && centre[2] == 0x30);
    EXPECT_EQ(frame.At(2, 2)[0], 0x30);

    // Hidden through the port, it draws nothing from the runtime's next
    // update on.
    model->SetHidden(true);
    ModelUpdate(0, 0.04f, 0.04f);
    ModelAnimFrameSync();
    EXPECT_TRUE(Empty(DrawFrame()));
    model->SetHidden(false);
    ModelUpdate(0, 0.04f, 0.04f);
    ModelAnimFrameSync();
    EXPECT_FALSE(Empty(DrawFrame()));
    ModelAnimFrameSync();
    model->Release();
}

}  // namespace
