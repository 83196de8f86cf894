// The model control over the real model runtime and render scene on the
// null device: the sample box written by the project's writer, loaded
// through the model file manager, placed on the frame and handed to the
// frame's content. The pixels of such a model are not drawn yet, so these
// tests check what the control holds and what it asks of the models.

#include <cstring>
#include <vector>

#include "Engine/Frame/FrameContent.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Engine/Frame/FrameInt.h"
#include "Vara/Ui/Controls/CtlModel.h"
#include "tests/Engine/Frame/FrameFontSupport.h"
#include "tests/Engine/Model/Scene/ModelSceneTestWorld.h"

namespace {

uint32_t g_modelNowMs = 0;

struct CModelOwner final : ICtlModelNotify {
    std::vector<uint32_t> loaded;
    void OnCtlModelLoaded(uint32_t childCode) override { loaded.push_back(childCode); }
    void OnCtlModelEvent(uint32_t, uint64_t, uint64_t) override {}
};

class CtlModelTest : public ModelSceneDeviceTest {
protected:
    void SetUp() override {
        ModelSceneDeviceTest::SetUp();
        if (!m_started)
            return;
        CTexAssets::s_files[u"other.tmdl2"] = ModelScenePlainBox();
        FrameTestLoadFonts();
        FrameStartForClient(1024, 768);
        // The frame system without its renderer has no scene of its own.
        m_scene = GrSceneCreate();
        CtlModelSetScene(m_scene);
        g_modelNowMs = 0;
        FrameSetTweenClock([] { return g_modelNowMs; });
        m_frame = FrameCreate(FrameGetRootId(), 0, 7, CtlModelProc, nullptr);
        FrameSetPosSize(m_frame, Coord2f{100, 200}, Coord2f{300, 300});
        FrameSetNotifyTarget(m_frame, static_cast<ICtlModelNotify*>(&m_owner));
        m_control = CtlModelGet(m_frame);
        FrameUpdate(0, 0, 0);
    }
    void TearDown() override {
        if (m_started) {
            FrameSetTweenClock(nullptr);
            FrameShutdown();
            CtlModelSetScene(nullptr);
            m_scene->Release();
        }
        ModelSceneDeviceTest::TearDown();
    }
    // The loaders' frames until the model is ready.
    static bool Settle(IModel* model) {
        for (int i = 0; i < 8 && !model->IsLoaded(); ++i) {
            CTexAssets::DeliverAll();
            GrMaterialAdvanceLoads();
            GrTex2dAdvance();
            ModelUpdate(2, 0.02f, 0.02f);
            GrModelUpdatePendingMaterials();
        }
        return model->IsLoaded();
    }
    IModel* Load(const char16_t* name = u"box.tmdl2") {
        m_control->SetModelFile(name);
        IModel* model = m_control->GetModel();
        EXPECT_TRUE(model && Settle(model));
        return model;
    }
    static Matrix43 Transform(IModel* model) {
        Matrix43 m;
        model->GetTransform(&m);
        return m;
    }

    GrScene* m_scene = nullptr;
    uint32_t m_frame = 0;
    CtlModel* m_control = nullptr;
    CModelOwner m_owner;
};

TEST_F(CtlModelTest, NoFileNameLeavesTheControlEmptyAndReleasesTheModelItHeld) {
    const unsigned before = ModelGetCount();
    m_control->SetModelFile(nullptr);
    m_control->SetModelFile(u"");
    EXPECT_EQ(m_control->GetModel(), nullptr);
    EXPECT_EQ(ModelGetCount(), before);

    ASSERT_TRUE(Load());
    EXPECT_EQ(ModelGetCount(), before + 1);
    m_control->SetModelFile(nullptr);
    EXPECT_EQ(m_control->GetModel(), nullptr);
    EXPECT_EQ(ModelGetCount(), before);
    // Operations that need a model do nothing without one.
    Coord2f point{5, 5};
    EXPECT_FALSE(m_control->GetBoneScreenPoint(1, &point));
    EXPECT_EQ(point.x, 0.0f);
    m_control->FadeOut(1);
    EXPECT_EQ(m_control->GetFadingModel(), nullptr);
}

TEST_F(CtlModelTest, ALoadedModelJoinsTheInterfaceSceneAtTheFrameAndTellsItsOwner) {
    m_control->SetOffset(Coord3f{10, 20, 30});
    m_control->SetModelFloat(0.5f);
    IModel* model = Load();
    ASSERT_TRUE(model);
    EXPECT_EQ(m_owner.loaded, (std::vector<uint32_t>{7}));
    ASSERT_TRUE(model->GetRenderModel());
    EXPECT_TRUE(ModelSceneHolds(m_scene, model->GetRenderModel()));
    // The value waiting for the load reached the model.
    EXPECT_FLOAT_EQ(model->GetAnimationRate(), 0.5f);
    // At the offset in the frame's coordinates: the frame's content is drawn
    // from the frame's origin (100, 200 on the screen), which is not added
    // a second time.
    const Matrix43 m = Transform(model);
    EXPECT_FLOAT_EQ(m.m[0][3], 10);
    EXPECT_FLOAT_EQ(m.m[1][3], 20);
    EXPECT_FLOAT_EQ(m.m[2][3], 30);
    // Drawn as the frame's content on the current model's layer.
    FrameUpdate(0.02f, 0, 0);
    GrModel* const* models = nullptr;
    ASSERT_EQ(FrameGetContentModels(m_frame, CTL_MODEL_LAYER_CURRENT, &models), 1u);
    EXPECT_EQ(models[0], model->GetRenderModel());
}

TEST_F(CtlModelTest, ScaleReplacesAtOnceAFrameMoveRewritesNothingAndNothingUnchangedIsRewritten) {
    IModel* model = Load();
    ASSERT_TRUE(model);
    FrameUpdate(0.02f, 0, 0);
    const uint32_t placed = m_control->GetPlacementWrites();
    // Updates and arranges with nothing changed leave the transform alone.
    for (int i = 0; i < 3; ++i)
        FrameUpdate(0.02f, 0, 0);
    m_control->SetOffset(m_control->GetOffset());
    EXPECT_EQ(m_control->GetPlacementWrites(), placed);

    m_control->SetScale(2);
    EXPECT_EQ(m_control->GetPlacementWrites(), placed + 1);
    EXPECT_FLOAT_EQ(Transform(model).m[0][0], 2);

    // The model moves with its frame's content: its own transform stays.
    const float x = Transform(model).m[0][3];
    FrameSetPosSize(m_frame, Coord2f{150, 200}, Coord2f{300, 300});
    FrameUpdate(0.02f, 0, 0);
    FrameUpdate(0.02f, 0, 0);
    EXPECT_FLOAT_EQ(Transform(model).m[0][3], x);
    EXPECT_EQ(m_control->GetPlacementWrites(), placed + 1);
}

TEST_F(CtlModelTest, ASecondFileDuringAFadeKeepsTheFadingModelUntilItsTweenEnds) {
    const unsigned before = ModelGetCount();
    IModel* first = Load();
    ASSERT_TRUE(first);
    m_control->SetAlpha(200);
    m_control->FadeOut(0.5f);
    EXPECT_EQ(m_control->GetFadingModel(), first);
    EXPECT_EQ(m_control->GetModel(), nullptr);
    EXPECT_NEAR(m_control->GetFadeValue(), 200 / 255.0f, 1e-6f);

    IModel* second = Load(u"other.tmdl2");
    ASSERT_TRUE(second);
    EXPECT_EQ(m_control->GetFadingModel(), first);
    EXPECT_EQ(ModelGetCount(), before + 2);
    // Both drawn: the fading model under the new one.
    FrameUpdate(0.02f, 0, 0);
    GrModel* const* models = nullptr;
    EXPECT_EQ(FrameGetContentModels(m_frame, CTL_MODEL_LAYER_FADING, &models), 1u);
    EXPECT_EQ(FrameGetContentModels(m_frame, CTL_MODEL_LAYER_CURRENT, &models), 1u);

    g_modelNowMs = 250;
    FrameUpdate(0.25f, 0, 0);
    EXPECT_EQ(m_control->GetFadingModel(), first);
    EXPECT_GT(m_control->GetFadeValue(), 0.0f);
    g_modelNowMs = 600;
    FrameUpdate(0.35f, 0, 0);
    EXPECT_EQ(m_control->GetFadingModel(), nullptr);
    EXPECT_EQ(m_control->GetModel(), second);
    EXPECT_EQ(ModelGetCount(), before + 1);
}

// The sample box has no skeleton: bone queries answer false at (0, 0) and
// a bone offset changes nothing, loaded or not.
TEST_F(CtlModelTest, BoneOperationsOnAModelWithoutTheBoneDoNothing) {
    const uint64_t arm = ModelBoneToken("Box:ArmR");
    IModel* model = Load();
    ASSERT_TRUE(model);
    const Matrix43 before = Transform(model);
    m_control->SetBoneOffset(arm, Coord2f{5, 6});
    Coord2f point{5, 5};
    EXPECT_FALSE(m_control->GetBoneScreenPoint(arm, &point));
    EXPECT_EQ(point.x, 0.0f);
    EXPECT_EQ(point.y, 0.0f);
    const Matrix43 after = Transform(model);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

TEST_F(CtlModelTest, AModelFadedBeforeItLoadedWithoutAnAnimationGoesAtOnce) {
    const unsigned before = ModelGetCount();
    m_control->SetModelFile(u"box.tmdl2");
    ASSERT_TRUE(m_control->GetModel());
    ASSERT_FALSE(m_control->GetModel()->IsLoaded());
    m_control->FadeOut(1);
    EXPECT_EQ(m_control->GetModel(), nullptr);
    EXPECT_EQ(m_control->GetFadingModel(), nullptr);
    EXPECT_EQ(ModelGetCount(), before);
    // With a stored animation the model fades instead, loading meanwhile.
    ModelAnimPlayDesc play;
    play.Init(0x1234);
    m_control->PlayAnimation(play);
    m_control->SetModelFile(u"box.tmdl2");
    m_control->FadeOut(1);
    EXPECT_TRUE(m_control->GetFadingModel());
    EXPECT_EQ(m_control->GetAnimation(), 0x1234u);
}

}  // namespace
