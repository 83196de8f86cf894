// The cinema renderer's models through the model runtime: a scene written
// with the project's scene writer names a model file that the model file
// manager loads from the test's files, with a scene port that records what
// the render scene is told.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Cinema/CinContext.h"
#include "Engine/Cinema/CinScene.h"
#include "Engine/Cinema/CinScreen.h"
#include "Engine/Cinema/Content/CinContentKinds.h"
#include "Engine/Cinema/Render/CinRenderer.h"
#include "Engine/Model/ModelInt.h"
#include "tests/Engine/Cinema/CinSceneBuilder.h"
#include "tests/Engine/Model/ModelSceneLog.h"
#include "tests/Engine/Model/ModelAnimFixture.h"

namespace {

using namespace Cinema;
using CinTest::Key;
using CinTest::SceneBuilder;

class CinRendererModels : public ModelAnimFixture {
protected:
    void SetUp() override {
        ModelAnimFixture::SetUp();
        ModelSetScenePort(&m_scene);
        CinemaContextGet()->Init();
        // The world's scene the model joins.
        CinemaContextGet()->GetScreen()->SetHostScene(SceneOf(&m_world));
    }
    void TearDown() override {
        CinemaContextGet()->Shutdown();
        ModelAnimFixture::TearDown();
        ModelSetScenePort(nullptr);
    }
    void Frame(uint32_t ms) { m_frames.Frame(ms); }
    CinTest::CFrames m_frames;
    CSceneLog m_scene;
    SceneFakeScene m_world;
};

TEST_F(CinRendererModels, ASceneModelLoadsJoinsTheWorldIsPlacedAndAnimatedAndGoesWithItsScene) {
    SceneBuilder b;
    b.Sequence(0x10, 10);
    b.Group(0, 0x2A, CONTENT_MODEL);
    b.Property(38, 0, u"box.tmdl2");
    b.Curve(24, {{0, 10, 0, 0}});
    b.Curve(25, {{0, 20, 0, 0}});
    b.Curve(26, {{0, 30, 0, 0}});
    b.Curve(29, {{0, 90, 0, 0}});  // yaw: turned a quarter
    b.Curve(2, {{0, 1.5f, 0, 0}});  // animation speed
    // The default animation (no name), then a named one whose loop length
    // from the file is past what the model runtime takes: neither reaches
    // its assertions.
    CinTriggerKeyData looped = Key(0.05f, 0x55);
    looped.flags3 = 1;
    looped.value3 = 1e9f;
    b.Trigger(3, {Key(0, 0), looped});
    const std::vector<uint8_t> image = b.Write();

    CRenderer renderer;
    renderer.Install();
    CScene* scene =
        CinemaContextGet()->LoadSceneFromImage(image.data(), static_cast<uint32_t>(image.size()), nullptr);
    ASSERT_TRUE(scene);
    // The scene waits for the model file.
    ASSERT_TRUE(TestWaitUntil([&] {
        CModelTestFiles::FinishReads();
        ModelUpdate(8, 0.0f, 0.0f);
        Frame(0);
        return scene->GetState() == SCENE_STATE_READY;
    }));
    scene->Play(0);
    Frame(0);
    Frame(100);
    CinemaContextGet()->Render(1);

    auto* content = static_cast<Cinema::CModel*>(scene->GetCurrentSequence()->FindContent(0x2A));
    IModel* model = CRenderer::ModelInstance(content->GetModel());
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->IsLoaded());
    // Placed at its tracks' position, turned by its yaw, and animating at
    // its speed track while the sequence runs.
    float rows[3][4];
    model->GetTransformRows(rows);
    EXPECT_FLOAT_EQ(rows[0][3], 10);
    EXPECT_FLOAT_EQ(rows[1][3], 20);
    EXPECT_FLOAT_EQ(rows[2][3], 30);
    EXPECT_NEAR(rows[0][0], 0, 1e-5);  // forward no longer along x
    EXPECT_NEAR(std::fabs(rows[1][0]), 1, 1e-5);
    // Turned, not mirrored: the model's up (-z) stays the world's.
    EXPECT_NEAR(rows[2][2], 1, 1e-5);
    const float det = rows[0][0] * (rows[1][1] * rows[2][2] - rows[1][2] * rows[2][1]) -
                      rows[0][1] * (rows[1][0] * rows[2][2] - rows[1][2] * rows[2][0]) +
                      rows[0][2] * (rows[1][0] * rows[2][1] - rows[1][1] * rows[2][0]);
    EXPECT_NEAR(det, 1, 1e-4);
    EXPECT_FLOAT_EQ(model->GetAnimationRate(), 1.5f);
    // It joined the world's scene; it is drawn with the world, so no batch.
    EXPECT_NE(std::find(m_scene.log.begin(), m_scene.log.end(), "scene flags 0"), m_scene.log.end());
    EXPECT_EQ(renderer.GetCounts().batches, 0u);
    EXPECT_GT(m_world.refs, 1);

    // Stopped, the scene lets its model go back to the model runtime.
    scene->Stop();
    Frame(0);
    scene->Release();
    Frame(0);
    EXPECT_EQ(ModelGetCount(), 0u);
    EXPECT_EQ(m_world.refs, 1);
}

}  // namespace
