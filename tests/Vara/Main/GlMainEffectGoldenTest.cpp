// A screen-tint effect over vl2-mapgen's world, drawn through the world's
// frame on the OpenGL back end (Mesa's software rasteriser), read back and
// compared with a small PNG golden at 2/255 a channel (VL_UPDATE_GOLDENS=1
// writes it again).
//
// What the golden shows, 160 x 120: the play's camera over the map as in
// the world's own golden (gl-world-frame.png: sky above, the hill and its
// trees ahead, grass in front), under the red of the generated tint
// record's colours at full fade: the world still shows, tinted deep red,
// the sky apart from the ground. Once the effect ends the overrides fade
// out over a quarter second and the plain frame is back.

#include "Core/Common/Prop.h"
#include "Engine/Gr/GrBuild.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Gr/Scene/GrBuildShapes.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "Engine/PostProc/PostProc.h"
#include "Vara/Effect/Cli/EfxContext.h"
#include "Vara/Effect/Cli/EfxExtras.h"
#include "Vara/Effect/Cli/EfxPostProc.h"
#include "Vara/Main/MainEffects.h"
#include "Vara/Main/MainPostProc.h"
#include "Vara/WorldView/WvCameraLink.h"
#include "tests/Vara/Main/GlMainWorldFixture.h"

namespace {

constexpr uint32_t TINT_WIDTH = 160, TINT_HEIGHT = 120;

class GlMainEffectGolden : public GlMainWorldFixture {
protected:
    void SetUp() override {
        if (!StartWorld(TINT_WIDTH, TINT_HEIGHT))
            return;
        ASSERT_NE(LoadMap(), nullptr);
        m_extras = EffectClient::EffectExtrasInstall(&m_effects);
    }
    void TearDown() override {
        if (m_extras)
            EffectClient::EffectExtrasRemove(&m_effects);
        m_effects.Clear();
        PostProcOverrideEnd(0);
        StopWorld();
    }
    // The effects advance before the world draws, as in the play's frame.
    void Frames(int count) {
        const WvCameraPose pose = MainTestPlayPose();
        IWvFrameLink* link = WvFrameLinkGet();
        for (int i = 0; i < count; ++i) {
            m_effects.Update(1.0f / 60.0f);
            link->MapUpdateView(pose, 1.0f / 60.0f, nullptr);
            link->MapRender(GR_PERSPECTIVE_VERTICAL, pose.fov, link->MapFarDistance());
            link->MapEndRender();
            GrDeviceEndFrame();
        }
    }
    EffectClient::CContext m_effects;
    EffectClient::CEffectExtras* m_extras = nullptr;
};

TEST_F(GlMainEffectGolden, AScreenTintEffectRedsTheWorldAndItsEndLeavesThePlainFrame) {
    Frames(2);
    ASSERT_TRUE(MainPostProcIsStarted()) << "the world's frame starts post-processing on the device";
    // The generated tint record's values (vl2-datagen, uid 123) with a long
    // hold.
    EffectClient::EffectPostProcData tint;
    tint.fadeInMs = 200;
    tint.holdMs = 100000;
    tint.fadeOutMs = 400;
    tint.c = 0.2f;
    tint.e = 0.8f;
    tint.colour1[0] = 0xE0;
    tint.colour2[0] = 0x90;
    auto* kept = m_effects.Defs().Make<EffectClient::EffectPostProcData>();
    *kept = tint;
    EffectClient::EffectDef def;
    def.type = EffectClient::EFFECT_DEF_TYPE_POST_PROC;
    def.typeData = kept;
    EffectClient::CEffect* effect = m_effects.CreateEffect(m_effects.Defs().Add(def), 0, EffectClient::EFFECT_CREATE_OWN, 0, 0, 0, 1.0f, 0);
    ASSERT_NE(effect, nullptr);
    Frames(30);
    EXPECT_FLOAT_EQ(PostProcGetOverrideWeight(), 1.0f);
    const std::string golden = std::string(VL_SOURCE_DIR) + "/tests/Vara/Main/Golden/";
    const TestImage tinted = FrameGlReadBack(TINT_WIDTH, TINT_HEIGHT);
    EXPECT_TRUE(TestMatchesGolden(tinted, golden + "gl-world-effect-tint.png", 2, 0.0,
                                  "/tmp/vl-gl-world-effect-tint-seen.png"));
    TestImage plain;
    ASSERT_TRUE(TestReadPng(golden + "gl-world-frame.png", &plain));
    for (const int y : {5, static_cast<int>(TINT_HEIGHT) - 5}) {
        const uint8_t* p = tinted.At(TINT_WIDTH / 2, y);
        const uint8_t* q = plain.At(TINT_WIDTH / 2, y);
        EXPECT_GT(p[0] - p[2], q[0] - q[2] + 30) << "red gains on blue, row " << y;
    }

    // Killed: no effect gives a value, the overrides fade out in 0.25 s.
    m_effects.StopEffect(effect, true);
    Frames(30);
    EXPECT_EQ(PostProcGetOverrideWeight(), 0.0f);
    EXPECT_EQ(m_effects.GetEffectCount(), 0u);
    EXPECT_TRUE(TestMatchesGolden(FrameGlReadBack(TINT_WIDTH, TINT_HEIGHT), golden + "gl-world-frame.png", 2, 0.0,
                                  "/tmp/vl-gl-world-effect-untinted-seen.png"));
}

// The play's own effect context, as Vl2 starts it, with the world view's
// game renderer drawing through a world camera placed as the play's: its
// effects measure from that camera, and the atlas takes its pictures from
// its side (from the world's origin a picture shows a character from under
// its feet, in its own shade).
class GlMainPlayEffects : public GlMainWorldFixture {
protected:
    class CPlayCamera final : public IWvCameraLink {
    public:
        void CameraGet(bool, WvCameraPose* pose) override { *pose = MainTestPlayPose(); }
        void CameraReset() override {}
        void CameraUpdate(float, float) override {}
        void CameraPlaceAround(const Coord3f&, float) override {}
    };
    void SetUp() override {
        if (!StartWorld(TINT_WIDTH, TINT_HEIGHT))
            return;
        ASSERT_NE(LoadMap(), nullptr);
        WvCameraLinkSet(&m_camera);
        WorldView()->PrepareVaraRenderer({5.2f, 257.3f, 0}, 0, false, false);
        WorldView()->InstallVaraRenderer();
        // The client's context slot holds this test's context.
        m_saved = EffectClient::EffectClientContextGet();
        PropSet(EffectClient::PROP_SLOT_EFFECT_CLIENT, &m_context);
        MainEffectsStart();
        m_play = EffectClient::EffectClientContextGet();
    }
    void TearDown() override {
        if (m_play) {
            MainEffectsStop();
            PropSet(EffectClient::PROP_SLOT_EFFECT_CLIENT, m_saved);
            WorldView()->ReleaseRenderer();
            WvCameraLinkSet(nullptr);
        }
        StopWorld();
    }
    CPlayCamera m_camera;
    EffectClient::CContext m_context;
    EffectClient::CContext* m_saved = nullptr;
    EffectClient::CContext* m_play = nullptr;
};

TEST_F(GlMainPlayEffects, ThePlaysEffectsSeeTheWorldViewsRenderCamera) {
    if (!m_started)
        return;
    ASSERT_NE(m_play, nullptr);
    WorldView()->Advance(1.0f / 60.0f, 1.0f / 60.0f);
    m_play->Update(1.0f / 60.0f);
    const WvCameraPose pose = MainTestPlayPose();
    EXPECT_TRUE(m_play->HasCamera());
    const Coord3f seen = m_play->GetCameraPosition();
    EXPECT_NEAR(seen.x, pose.eye.x, 0.01f);
    EXPECT_NEAR(seen.y, pose.eye.y, 0.01f);
    EXPECT_NEAR(seen.z, pose.eye.z, 0.01f);
}

// The render-target atlas on the device: a box seen from close by wants
// more than the largest slot and takes the first, slot 0; seen from afar it
// takes the smallest, slot 9. The renders go through the atlas's camera
// into its texture, read back while it is the target and compared with a
// golden (gl-effect-atlas.png, 512 x 512: on black, the orange box's
// six-sided outline filling the top-left quarter, a small copy in the
// bottom-right corner's 64 x 64 square). The camera at the box's centre
// makes no render and takes no slot.
class GlMainAtlas : public GlMainWorldFixture {
protected:
    void SetUp() override { StartWorld(EffectClient::EFFECT_ATLAS_SIZE, EffectClient::EFFECT_ATLAS_SIZE); }
};

TEST_F(GlMainAtlas, AModelRenderedIntoTheAtlasFillsSlotZero) {
    if (!m_started)
        return;
    // The image variant: the texture's colour on geometry without vertex
    // colours, unlit.
    GrTexture* colour = GrBuildColorTexture(0xFFE08020, 0, MemCategoryGetGrTexture(), 1);
    ASSERT_NE(colour, nullptr);
    GrMaterial* orange = GrMaterialCreateFromTexture(colour, 1, 0, 0);
    colour->Release();
    const Coord3f lo{-50, -30, -40}, hi{50, 30, 40};
    GrModel* box = GrBuildBoxModel(&lo, &hi, orange);
    ASSERT_NE(box, nullptr);
    GrScene* scene = GrSceneCreate();
    EffectClient::CRenderTargetAtlas atlas;
    ASSERT_TRUE(atlas.CreateTarget());
    uint32_t slot = 99;
    EffectClient::EffectAtlasRect rect;
    EXPECT_FALSE(atlas.RenderModel(&box, 1, {0, -120, 0}, false, &slot, &rect)) << "no pass open";
    atlas.BeginPass(scene);
    ASSERT_TRUE(atlas.IsPassActive());
    // The camera at the box's centre has no side to see it from.
    EXPECT_FALSE(atlas.RenderModel(&box, 1, {0, 0, 0}, false, &slot, &rect));
    ASSERT_TRUE(atlas.RenderModel(&box, 1, {-60, -80, 45}, false, &slot, &rect));
    uint32_t second = 99;
    EffectClient::EffectAtlasRect secondRect;
    ASSERT_TRUE(atlas.RenderModel(&box, 1, {-900, -1200, 700}, false, &second, &secondRect));
    // Read while the atlas is the render target.
    const TestImage image = FrameGlReadBack(EffectClient::EFFECT_ATLAS_SIZE, EffectClient::EFFECT_ATLAS_SIZE);
    atlas.EndPass();
    EXPECT_TRUE(TestMatchesGolden(image, std::string(VL_SOURCE_DIR) + "/tests/Vara/Main/Golden/gl-effect-atlas.png",
                                  2, 0.0, "/tmp/vl-gl-effect-atlas-seen.png"));
    EXPECT_EQ(slot, 0u);
    EXPECT_FLOAT_EQ(rect.x1, 0.5f);

    EXPECT_EQ(second, 9u) << "seen from afar it takes the smallest slot";
    EXPECT_FLOAT_EQ(secondRect.x0, 0.875f);
    EXPECT_EQ(atlas.GetRenderCount(), 2u);
    EXPECT_TRUE(atlas.IsSlotTaken(0));
    EXPECT_TRUE(atlas.IsSlotTaken(9));
    EXPECT_FALSE(atlas.IsSlotTaken(1));
    box->Release();
    orange->Release();
    scene->Release();
}

}  // namespace
