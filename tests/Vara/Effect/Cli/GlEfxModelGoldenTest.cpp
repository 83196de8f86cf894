// A model effect on a bone of the hero's model, drawn in the agent views'
// render scene through the OpenGL back end (Mesa's software rasteriser) and
// compared with a small PNG golden at 2/255 a channel (VL_UPDATE_GOLDENS=1
// writes it again).
//
// The hero is the model writer's coloured sample box, stood 35 units to the
// side of the origin; the effect is the same box at a third of its size on
// the hero's top bone ("Box:Head", 20 units above the model's origin). The
// camera looks along x from 120 units back. What the golden shows, on the
// dark grey the frame was cleared to: the hero's box left of the middle and
// the small box over its top, nothing at the origin.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "Core/Basics/MathCommon.h"
#include "Core/Common/Prop.h"
#include "Core/Common/Random.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Scene/GrCamera.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Vara/AgentView/AvEngineModel.h"
#include "Vara/Effect/Cli/EfxAtlas.h"
#include "Vara/Effect/Cli/EfxContext.h"
#include "Vara/Effect/Cli/EfxKinds.h"
#include "Vara/Effect/Cli/EfxModel.h"
#include "Vara/Effect/Cli/EfxExtras.h"
#include "tests/Engine/Model/Scene/ModelSceneBoxes.h"
#include "tests/Engine/Model/Scene/ModelSceneGlDevice.h"
#include "tests/Engine/Model/Scene/ModelSceneTestWorld.h"

namespace GlEfxModelGoldenTest {

using namespace EffectClient;
using AgentView::IAvModel;

constexpr uint32_t WIDTH = 160, HEIGHT = 120;
constexpr int TOLERANCE = 2;
constexpr uint32_t BACKDROP = 0xFF303030;
constexpr const char16_t* BOX = u"agents/box.tmdl2";
// The coloured box whose materials take the atlas picture in their first
// texture and declare the levelled and matching constants.
constexpr const char16_t* PICTURE_BOX = u"effects/picture.tmdl2";

std::vector<uint8_t> PictureBox() {
    return ModelSceneColouredBox(nullptr, [](CModelFileBuilder& b, ModelFileContent& content) {
        auto* modl = static_cast<ModelFileDataV65*>(const_cast<void*>(content.Get(MODEL_CHUNK_MODL)));
        for (uint32_t p = 0; p < modl->permutationsCount; ++p)
            for (uint32_t m = 0; m < modl->permutations[p].materialsCount; ++m) {
                ModelMaterialDataV65* material = modl->permutations[p].materials[m];
                if (!material)
                    continue;
                material->textures[0].token = EFFECT_MODEL_ATLAS_TEXTURE;
                auto* constants = b.New<ModelConstantDataV65>(2);
                constants[0].name = EFFECT_MODEL_ATLAS_LEVELLED_KEY;
                constants[1].name = EFFECT_MODEL_ATLAS_MATCHING_KEY;
                material->constants = constants;
                material->constantsCount = 2;
            }
    });
}

class CHost final : public IEffectHost {
public:
    ~CHost() { list.NotifyDestroyed(); }
    void AddEffectNotify(IEffectHostNotify* n) override { list.Add(n); }
    void RemoveEffectNotify(IEffectHostNotify* n) override { list.Remove(n); }
    CEffectHostList list;
};

class GlEfxModelGolden : public CModelSceneGlTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        OpenGlDevice(m_width, m_height);
        if (!GlOpen())
            return;
        if (!PropDefaultContextGet()->slots[PROP_SLOT_RANDOM])
            RandomStartup();
        JmSetupData setup;
        JmGetDefaultSetup(&setup);
        setup.jobThreads = 2;
        JmStartup(&setup);
        CTexAssets::Install();
        GrTex2dInit();
        GrDeviceSetAccess(GR_ACCESS_PREPARE);
        CTexAssets::s_files[BOX] = ModelSceneColouredBox();
        CTexAssets::s_files[PICTURE_BOX] = PictureBox();
        ModelSceneInstall();
        ModelStartup();
        m_scene = GrSceneCreate();
        m_camera = GrCameraCreate();
        GrCameraSetScene(m_camera, m_scene);
        m_maker = std::make_unique<AgentView::CAvEngineModelMaker>(m_scene);
        EffectKindsRegister();
        AgentView::AvSetModelMaker(m_maker.get());
    }
    void TearDown() override {
        if (GlOpen()) {
            m_context.Clear();
            ModelAnimFrameSync();
            AgentView::AvSetModelMaker(nullptr);
            m_maker.reset();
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
    // A frame of the game: the runtime's update, then the effects'.
    void Frame() {
        CTexAssets::DeliverAll();
        GrTex2dAdvance();
        GrMaterialAdvanceLoads();
        ModelUpdate(0, 0.04f, 0.04f);
        ModelAnimFrameSync();
        m_context.Update(0.04f);
    }
    // The box hero, loaded and standing 35 to the side of the origin.
    IAvModel* StandingHero() {
        IAvModel* hero = m_maker->CreateFromFile(BOX, MODEL_LOAD_SYNCHRONOUS);
        if (!hero)
            return nullptr;
        for (int i = 0; i < 2000 && !hero->IsLoaded(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Frame();
        }
        Matrix43 stand;
        stand.SetIdentity();
        stand.m[1][3] = 35.0f;
        hero->SetTransform(stand, 0);
        return hero;
    }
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
        return FrameGlReadBack(m_width, m_height);
    }
    static bool Backdrop(const uint8_t* p) { return p[0] == 0x30 && p[1] == 0x30 && p[2] == 0x30; }

    uint32_t m_width = WIDTH, m_height = HEIGHT;
    GrScene* m_scene = nullptr;
    GrCamera* m_camera = nullptr;
    std::unique_ptr<AgentView::CAvEngineModelMaker> m_maker;
    CContext m_context;
};

TEST_F(GlEfxModelGolden, AModelEffectDrawsOnItsHostsBone) {
    IAvModel* hero = StandingHero();
    ASSERT_TRUE(hero && hero->IsLoaded());

    EffectModelData* data = m_context.Defs().Make<EffectModelData>();
    data->file = BOX;
    data->baseScale = 1.0f / 3.0f;
    data->attachPoint = ModelBoneToken("Box:Head");
    EffectDef def;
    def.name = u"Glint";
    def.type = EFFECT_DEF_TYPE_MODEL;
    def.scaleMin = 0.0f;
    def.scaleMax = 10.0f;
    def.typeData = data;
    CEffect* effect = m_context.CreateEffect(m_context.Defs().Add(def), -1, 0, 0, 0, 0, 1.0f, 0);
    ASSERT_TRUE(effect);
    CHost host;
    ASSERT_TRUE(effect->AttachToHost(&host, {hero, hero, data->attachPoint, 0}, 0));
    for (int i = 0; i < 2000 && !(effect->GetModel() && effect->GetModel()->IsLoaded()); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Frame();
    }
    for (int i = 0; i < 4; ++i)
        Frame();
    ASSERT_TRUE(effect->GetModel() && effect->GetModel()->IsLoaded());
    LookAtTheOrigin();

    const EffectModelCounts before = EffectModelCountsGet();
    const TestImage frame = DrawFrame();
    EXPECT_TRUE(TestMatchesGolden(frame, std::string(VL_WORLD_GOLDEN) + "/gl-model-effect.png",
                                  TOLERANCE, 0.002, "/tmp/vl-gl-model-effect-seen.png"));
    // Nothing stands at the origin: the effect went with the hero's bone.
    EXPECT_TRUE(Backdrop(frame.At(WIDTH / 2, HEIGHT / 2)));
    // The next frame's effects see that the renderer drew it, on its target
    // (the run's summary counts it once).
    Frame();
    Frame();
    EXPECT_EQ(EffectModelCountsGet().drawn, before.drawn + 1);
    EXPECT_EQ(EffectModelCountsGet().drawnOnTarget, before.drawnOnTarget + 1);
    m_context.Clear();
    ModelAnimFrameSync();
    hero->Release();
}

// A model effect whose record wants the render-target atlas renders its
// target into the atlas once both are loaded: it holds the slot the
// framing's size takes until it goes, and the atlas counts the render.
TEST_F(GlEfxModelGolden, AModelEffectWithTheRenderTargetFlagRendersItsTargetIntoTheAtlas) {
    IAvModel* hero = StandingHero();
    ASSERT_TRUE(hero && hero->IsLoaded());
    CEffectExtras* extras = EffectExtrasInstall(&m_context);
    ASSERT_TRUE(extras);

    EffectModelData* data = m_context.Defs().Make<EffectModelData>();
    data->file = BOX;
    data->attachPoint = ModelBoneToken("Box:Head");
    EffectDef def;
    def.name = u"Portrait";
    def.type = EFFECT_DEF_TYPE_MODEL;
    def.flags = EFFECT_DEF_FLAG_RENDER_TARGET;
    def.typeData = data;
    auto* effect = static_cast<CEffectModel*>(m_context.CreateEffect(m_context.Defs().Add(def), -1, 0, 0, 0, 0, 1.0f, 0));
    ASSERT_TRUE(effect);
    CHost host;
    ASSERT_TRUE(effect->AttachToHost(&host, {hero, hero, data->attachPoint, 0}, 0));
    // The play opens the atlas's pass over the world view's scene; this
    // test's scene stands in for it.
    const uint32_t renders = extras->Atlas().GetRenderCount();
    for (int i = 0; i < 2000 && effect->GetAtlasSlot() < 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        CTexAssets::DeliverAll();
        GrTex2dAdvance();
        GrMaterialAdvanceLoads();
        ModelUpdate(0, 0.04f, 0.04f);
        ModelAnimFrameSync();
        extras->Atlas().CreateTarget();
        extras->Atlas().BeginPass(m_scene);
        m_context.Update(0.04f);
    }
    const int32_t slot = effect->GetAtlasSlot();
    ASSERT_GE(slot, 0);
    EXPECT_TRUE(extras->Atlas().IsSlotTaken(static_cast<uint32_t>(slot)));
    EXPECT_EQ(extras->Atlas().GetRenderCount(), renders + 1);
    EXPECT_FALSE(extras->Atlas().IsPassActive()) << "the frame closed the pass";
    m_context.Clear();
    ModelAnimFrameSync();
    EXPECT_FALSE(extras->Atlas().IsSlotTaken(static_cast<uint32_t>(slot))) << "given back with the effect";
    EffectExtrasRemove(&m_context);
    hero->Release();
}

// The picture taken into the atlas shows on the effect's own model: its
// materials' "portrait" texture is the atlas, seen through the slot's
// transform. The effect's box (the picture box, at the origin) shows
// the hero's colours from the atlas, not the checkerboard it has without.
// The frame is the atlas's size.
class GlEfxAtlasGolden : public GlEfxModelGolden {
protected:
    GlEfxAtlasGolden() { m_width = m_height = EFFECT_ATLAS_SIZE; }
};

TEST_F(GlEfxAtlasGolden, AnAtlasPictureShowsOnTheEffectsModelThroughItsSlot) {
    IAvModel* hero = StandingHero();
    ASSERT_TRUE(hero && hero->IsLoaded());
    CEffectExtras* extras = EffectExtrasInstall(&m_context);
    ASSERT_TRUE(extras);

    EffectModelData* data = m_context.Defs().Make<EffectModelData>();
    data->file = PICTURE_BOX;
    EffectDef def;
    def.name = u"Picture";
    def.type = EFFECT_DEF_TYPE_MODEL;
    def.flags = EFFECT_DEF_FLAG_RENDER_TARGET;
    def.typeData = data;
    auto* effect = static_cast<CEffectModel*>(m_context.CreateEffect(m_context.Defs().Add(def), -1, 0, 0, 0, 0, 1.0f, 0));
    ASSERT_TRUE(effect);
    CHost host;
    ASSERT_TRUE(effect->AttachToHost(&host, {hero, hero, 0, 0}, 0));
    const uint32_t shown = EffectModelCountsGet().atlasShown;
    for (int i = 0; i < 2000 && effect->GetAtlasSlot() < 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        CTexAssets::DeliverAll();
        GrTex2dAdvance();
        GrMaterialAdvanceLoads();
        ModelUpdate(0, 0.04f, 0.04f);
        ModelAnimFrameSync();
        extras->Atlas().CreateTarget();
        extras->Atlas().BeginPass(m_scene);
        m_context.Update(0.04f);
    }
    ASSERT_GE(effect->GetAtlasSlot(), 0);
    EXPECT_EQ(EffectModelCountsGet().atlasShown, shown + 1);
    // Seen from above (up is -z), a levelled picture is taken from the
    // side at the hero's middle height; the plain one from the camera's.
    GrModel* seen = hero->GetRenderModel();
    ASSERT_TRUE(seen);
    EffectAtlasFraming level{}, plain{};
    const Coord3f above{-100, 35, -150};
    ASSERT_TRUE(EffectAtlasFrame(&seen, 1, above, true, 512, 512, &level));
    ASSERT_TRUE(EffectAtlasFrame(&seen, 1, above, false, 512, 512, &plain));
    EXPECT_NEAR(level.eye.z, level.centre.z, 1e-3f);
    EXPECT_LT(plain.eye.z, plain.centre.z - 10.0f);
    // Off its host the box stands at the effect's place, the origin.
    effect->Detach();
    for (int i = 0; i < 4; ++i)
        Frame();
    LookAtTheOrigin();
    const TestImage frame = DrawFrame();
    EXPECT_TRUE(TestMatchesGolden(frame, std::string(VL_WORLD_GOLDEN) + "/gl-model-effect-atlas.png", TOLERANCE,
                                  0.002, "/tmp/vl-gl-model-effect-atlas-seen.png"));
    m_context.Clear();
    ModelAnimFrameSync();
    EffectExtrasRemove(&m_context);
    hero->Release();
}

}  // namespace GlEfxModelGoldenTest
