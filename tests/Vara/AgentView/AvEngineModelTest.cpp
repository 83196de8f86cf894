// The agent views' engine models over the real model runtime and render
// scene on the null device: a model file written by the project's writer
// loads into the maker's scene with its bones; quads and boxes are render
// models of the shape builders in the same scene, placed, shown and faded
// through the view model port.

#include "Vara/AgentView/AvEngineModel.h"
#include "tests/Engine/Model/Scene/ModelSceneTestWorld.h"

namespace {

using namespace AgentView;

class AvEngineModelTest : public ModelSceneDeviceTest {
protected:
    void SetUp() override {
        ModelSceneDeviceTest::SetUp();
        m_scene = GrSceneCreate();
    }
    void TearDown() override {
        if (m_scene)
            m_scene->Release();
        ModelSceneDeviceTest::TearDown();
    }
    bool InScene(GrModel* model) { return ModelSceneHolds(m_scene, model); }
    GrScene* m_scene = nullptr;
};

TEST_F(AvEngineModelTest, AFileModelJoinsTheMakersSceneAndAnswersForItsBones) {
    CAvEngineModelMaker maker(m_scene);
    IAvModel* model = maker.CreateFromFile(u"full.tmdl2", MODEL_LOAD_SYNCHRONOUS);
    ASSERT_TRUE(model);
    auto* engine = static_cast<CAvEngineModel*>(model);
    GrModel* render = engine->GetInstance()->GetRenderModel();
    ASSERT_TRUE(render);
    EXPECT_TRUE(InScene(render));
    // The sample's skeleton: root, spine, head, each the next one's parent.
    ASSERT_EQ(model->GetBoneCount(), 3u);
    EXPECT_EQ(model->GetBoneParent(0), -1);
    EXPECT_EQ(model->GetBoneParent(2), 1);
    EXPECT_EQ(model->GetBoneParent(3), -1);  // past the skeleton
    model->Release();
    EXPECT_FALSE(InScene(render));
}

// An effect made for its own length plays its animation with no length
// (to the end) and lives for what the model answers: the sample's
// animations (which the world's prop models keep) answer their own length
// from the start, and a token the model lacks plays nothing.
TEST_F(AvEngineModelTest, AnAnimationPlayedToItsEndAnswersItsOwnLength) {
    CAvEngineModelMaker maker(m_scene);
    IAvModel* model = maker.CreateFromFile(u"full.tmdl2", MODEL_LOAD_SYNCHRONOUS);
    ASSERT_TRUE(model);
    ASSERT_TRUE(model->IsLoaded());
    const struct {
        const char* token;
        float length;  // 0: none plays
    } cases[] = {{"spin", 1.5f}, {"idle", 2.0f}, {"tumble", 0.0f}};
    for (const auto& c : cases) {
        AvAnimPlay play;
        play.token = Token64(c.token).Bits();
        play.flags = 0x200;
        play.duration = 0.0f;
        const uint32_t id = model->PlayAnimation(0, play);
        float current = -1.0f, remaining = -1.0f;
        if (c.length == 0.0f) {
            EXPECT_FALSE(id && model->GetAnimationTimes(id, &current, &remaining) && remaining > 0.0f) << c.token;
            continue;
        }
        ASSERT_NE(id, 0u) << c.token;
        ASSERT_TRUE(model->GetAnimationTimes(id, &current, &remaining)) << c.token;
        EXPECT_NEAR(current + remaining, c.length, 1e-3f) << c.token;
        EXPECT_GT(remaining, c.length - 0.1f) << c.token;
    }
    model->Release();
}

TEST_F(AvEngineModelTest, QuadsAndBoxesAreShapeModelsOfTheScenePlacedShownAndFaded) {
    CAvEngineModelMaker maker(m_scene);
    IAvModel* quad = maker.CreateQuad(198747, 198743);
    IAvModel* box = maker.CreateBox(u"Textures/range.dds", 198743);
    ASSERT_TRUE(quad);
    ASSERT_TRUE(box);
    GrModel* quadModel = static_cast<CAvShapeModel*>(quad)->GetRenderModel();
    GrModel* boxModel = static_cast<CAvShapeModel*>(box)->GetRenderModel();
    EXPECT_TRUE(InScene(quadModel));
    EXPECT_TRUE(InScene(boxModel));

    // The box spans (-1, -1, -1) to (1, 1, 1) until it is placed.
    Coord3f low, high;
    GrModelGetWorldBounds(boxModel, &low, &high);
    EXPECT_NEAR(low.x, -1.0f, 1e-3f);
    EXPECT_NEAR(high.z, 1.0f, 1e-3f);
    Matrix43 place;
    place.SetIdentity();
    place.m[0][0] = place.m[1][1] = place.m[2][2] = 5.0f;
    place.m[0][3] = 100.0f;
    box->SetTransform(place, 0);
    GrModelGetWorldBounds(boxModel, &low, &high);
    EXPECT_NEAR(low.x, 95.0f, 1e-2f);
    EXPECT_NEAR(high.x, 105.0f, 1e-2f);

    quad->SetHidden(true);
    EXPECT_FALSE(GrModelIsSubmodelVisible(quadModel, 0));
    quad->SetHidden(false);
    EXPECT_TRUE(GrModelIsSubmodelVisible(quadModel, 0));
    float fade[2] = {1, 1};
    quad->GetFadeDistances(fade);
    EXPECT_EQ(fade[0], 0.0f);

    quad->Release();
    box->Release();
    EXPECT_FALSE(InScene(quadModel));
}

TEST_F(AvEngineModelTest, ShapesWithoutFilesAreRefused) {
    CAvEngineModelMaker maker(m_scene);
    EXPECT_EQ(maker.CreateQuad(0, 198743), nullptr);
    EXPECT_EQ(maker.CreateQuad(198747, 0), nullptr);
    EXPECT_EQ(maker.CreateBox(u"", 198743), nullptr);
    EXPECT_EQ(maker.CreateBox(nullptr, 198743), nullptr);
}

}  // namespace
