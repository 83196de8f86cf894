// Ground targeting's area decal, preview model and rotate handle over the real model
// runtime and render scene on the null device: the model files are the
// project's sample box written by its model writer, loaded through the
// model file manager, aimed in camera-aim mode (the target is the caster's
// own place) through the world environment.

#include <cmath>
#include <memory>
#include <vector>

#include "Engine/Gr/Scene/GrScene.h"
#include "Engine/Model/Model.h"
#include "Services/File3/FileId.h"
#include "Vara/Ui/Scenes/Gameplay/GpGroundWorld.h"
#include "tests/Engine/Model/Scene/ModelSceneTestWorld.h"

namespace {

// The world environment without collision or decals, with a screen, a
// cursor ray that hits where the test says, and the skill bar's calls
// counted.
class CModelsEnv final : public CGpGroundWorldEnv {
public:
    CModelsEnv() : CGpGroundWorldEnv(nullptr) {}
    float ScreenWidth() override { return 1024; }
    float ScreenHeight() override { return 768; }
    bool CursorRay(Coord2f, float, uint32_t, Coord3f* point) override {
        *point = cursor;
        return true;
    }
    bool CylinderCollides(float height, float radius, const Coord3f&) override {
        cylinders.push_back({height, radius});
        return false;
    }
    void SkillActivate(uint32_t, const Coord3f&, const Coord3f&) override { ++activations; }
    Coord3f cursor{0, 0, 0};
    std::vector<std::pair<float, float>> cylinders;
    int activations = 0;
};

class GpGroundModelsTest : public ModelSceneDeviceTest {
protected:
    void SetUp() override {
        ModelSceneDeviceTest::SetUp();
        if (!m_started)
            return;
        CTexAssets::s_files[u"preview.tmdl2"] = ModelScenePlainBox();
        char16_t handle[FILE_ID_PATH_CHARS];
        FileConvertIdToPath(GP_GROUND_ROTATE_MODEL_FILE, 0, handle);
        CTexAssets::s_files[handle] = ModelScenePlainBox();
        char16_t decal[FILE_ID_PATH_CHARS];
        FileConvertIdToPath(GP_GROUND_DECAL_MODEL_FILE, 0, decal);
        CTexAssets::s_files[decal] = ModelScenePlainBox();
        m_scene = GrSceneCreate();
        m_env = std::make_unique<CModelsEnv>();
        m_aim = std::make_unique<CGpGroundTargeting>(m_env.get());
        m_env->SetModelScene(m_scene);
        const GpGroundCaster caster{Coord3f{100, 200, 0}, Coord3f{1, 0, 0}};
        m_env->SetCaster(&caster);
        m_env->SetCamera(Coord3f{100, 0, 50}, Coord3f{100, 200, 0});
        m_skill.maxRange = 600;
        m_skill.abilityFlags2 = GP_ABILITY_NO_DECAL;
        m_skill.hasPreview = true;
        m_skill.previewFile = u"preview.tmdl2";
    }
    void TearDown() override {
        if (m_started) {
            m_aim.reset();
            m_env.reset();
            m_scene->Release();
        }
        ModelSceneDeviceTest::TearDown();
    }
    // The loaders' frames until both models are in, the aim updated each.
    void Settle() {
        for (int i = 0; i < 8; ++i) {
            CTexAssets::DeliverAll();
            GrMaterialAdvanceLoads();
            GrTex2dAdvance();
            ModelUpdate(2, 0.02f, 0.02f);
            GrModelUpdatePendingMaterials();
            m_aim->Update(0.02f);
        }
    }
    static Coord3f Position(IModel* model) {
        Matrix43 m;
        model->GetTransform(&m);
        return Coord3f{m.m[0][3], m.m[1][3], m.m[2][3]};
    }

    GrScene* m_scene = nullptr;
    std::unique_ptr<CModelsEnv> m_env;
    std::unique_ptr<CGpGroundTargeting> m_aim;
    GpGroundSkill m_skill;
};

TEST_F(GpGroundModelsTest, ThePreviewStandsOnTheAimedPlaceAndItsFootprintComesFromItsBox) {
    m_skill.abilityFlags2 = GP_ABILITY_CLEAR_FOOTPRINT | GP_ABILITY_NO_DECAL;
    const unsigned before = ModelGetCount();
    m_aim->Begin(3, &m_skill);
    const CGpGroundModels& models = m_env->Models();
    ASSERT_TRUE(models.Preview());
    EXPECT_EQ(models.Handle(), nullptr) << "not rotatable: no handle";
    EXPECT_EQ(ModelGetCount(), before + 1);
    Settle();
    IModel* preview = models.Preview();
    ASSERT_TRUE(preview->IsLoaded());
    ASSERT_TRUE(preview->GetRenderModel());
    EXPECT_TRUE(ModelSceneHolds(m_scene, preview->GetRenderModel()));
    EXPECT_TRUE(preview->IsVisible());
    const Coord3f at = Position(preview);
    EXPECT_FLOAT_EQ(at.x, 100);
    EXPECT_FLOAT_EQ(at.y, 200);

    // The footprint cylinder: height max(dz - 64, 128), radius (dx + dy) / 4
    // of the preview's box.
    Coord3f low, high;
    preview->GetBounds(&low, &high);
    ASSERT_FALSE(m_env->cylinders.empty());
    const Coord3f size{high.x - low.x, high.y - low.y, high.z - low.z};
    EXPECT_FLOAT_EQ(m_env->cylinders.back().first, std::fmax(size.z - 64, 128));
    EXPECT_FLOAT_EQ(m_env->cylinders.back().second, (size.x + size.y) / 4);

    // Aiming ends: the preview goes back to the runtime.
    m_aim->End();
    EXPECT_EQ(models.Preview(), nullptr);
    EXPECT_EQ(ModelGetCount(), before);
}

TEST_F(GpGroundModelsTest, TheRotateHandleShowsOnlyWhileADragRotatesAndAClickConfirms) {
    m_skill.abilityFlags2 = GP_ABILITY_ROTATABLE | GP_ABILITY_NO_DECAL;
    m_aim->Begin(3, &m_skill);
    const CGpGroundModels& models = m_env->Models();
    ASSERT_TRUE(models.Preview());
    ASSERT_TRUE(models.Handle());
    Settle();
    IModel* handle = models.Handle();
    ASSERT_TRUE(handle->IsLoaded());
    EXPECT_TRUE(ModelSceneHolds(m_scene, handle->GetRenderModel()));
    EXPECT_FALSE(handle->IsVisible());

    // A drag past the threshold rotates: the handle stands where the drag
    // points, turned towards it from the centre, and the release confirms
    // nothing.
    m_env->cursor = Coord3f{100, 300, 0};
    EXPECT_TRUE(m_aim->OnMouseDown(GP_MOUSE_LEFT, 0, Coord2f{512, 384}));
    EXPECT_TRUE(m_aim->OnCapturedMove(Coord2f{80, 0}));  // past 25/512 of the width
    m_aim->Update(0.02f);
    EXPECT_TRUE(handle->IsVisible());
    const Coord3f at = Position(handle);
    EXPECT_FLOAT_EQ(at.x, 100);
    EXPECT_FLOAT_EQ(at.y, 300);
    EXPECT_NEAR(models.HandleTurn(), 1.5707963f, 1e-5);
    // Its own +x points from the centre to the drag's point (+y).
    Matrix43 turn;
    handle->GetTransform(&turn);
    EXPECT_NEAR(turn.m[0][0], 0, 1e-5);
    EXPECT_NEAR(turn.m[1][0], 1, 1e-5);
    EXPECT_TRUE(m_aim->OnMouseUp(GP_MOUSE_LEFT));
    EXPECT_EQ(m_env->activations, 0);
    m_aim->Update(0.02f);
    EXPECT_FALSE(handle->IsVisible());
    EXPECT_TRUE(models.Preview()->IsVisible());

    // A click without a drag confirms on release, and both models go.
    EXPECT_TRUE(m_aim->OnMouseDown(GP_MOUSE_LEFT, 0, Coord2f{512, 384}));
    EXPECT_TRUE(m_aim->OnMouseUp(GP_MOUSE_LEFT));
    EXPECT_EQ(m_env->activations, 1);
    EXPECT_FALSE(m_aim->IsAiming());
    EXPECT_EQ(models.Preview(), nullptr);
    EXPECT_EQ(models.Handle(), nullptr);
}

// The area decal: loaded once, kept hidden between aims, placed on the
// area's centre at the area's radius; its fade is written when it has
// loaded (through the load notifier when the aim begins before that).
TEST_F(GpGroundModelsTest, TheDecalIsLoadedOnceKeptBetweenAimsAndScaledToTheRadius) {
    m_skill.abilityFlags2 = 0;
    m_skill.hasPreview = false;
    m_skill.radius = 0;  // an area of radius 10
    const unsigned before = ModelGetCount();
    m_aim->Begin(3, &m_skill);
    const CGpGroundModels& models = m_env->Models();
    IModel* decal = models.Decal();
    ASSERT_TRUE(decal);
    EXPECT_TRUE(models.WaitsForDecal()) << "loading: the fade waits for the load";
    Settle();
    ASSERT_TRUE(decal->IsLoaded());
    EXPECT_FALSE(models.WaitsForDecal()) << "the load wrote the fade";
    EXPECT_TRUE(ModelSceneHolds(m_scene, decal->GetRenderModel()));
    EXPECT_TRUE(decal->IsVisible());
    Matrix43 m;
    decal->GetTransform(&m);
    EXPECT_FLOAT_EQ(m.m[0][3], 100);
    EXPECT_FLOAT_EQ(m.m[1][3], 200);
    EXPECT_NEAR(std::sqrt(m.m[0][0] * m.m[0][0] + m.m[1][0] * m.m[1][0] + m.m[2][0] * m.m[2][0]), 10.0f, 1e-4f);
    EXPECT_EQ(m_env->Fade(), 0.0f) << "the caster's own place, in range";

    // Aiming ends: the decal is hidden and kept; the next aim takes the
    // same one, loaded already, and writes its fade at once.
    m_aim->End();
    EXPECT_EQ(models.Decal(), decal);
    EXPECT_FALSE(decal->IsVisible());
    EXPECT_EQ(ModelGetCount(), before + 1);
    m_skill.minRange = 50;  // the caster's own place is now too close
    m_aim->Begin(4, &m_skill);
    EXPECT_EQ(models.Decal(), decal);
    EXPECT_FALSE(models.WaitsForDecal());
    EXPECT_EQ(m_env->Fade(), 1.0f);
    EXPECT_EQ(ModelGetCount(), before + 1);
    m_aim->End();
}

}  // namespace
