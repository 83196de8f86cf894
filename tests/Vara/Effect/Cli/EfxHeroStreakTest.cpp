// The hero's streak on vl2-mapgen's own models, through the model runtime
// and the real streak objects: the streak model (a streak named "Root"
// between its own root and head) trails its own bones until the streak
// effect hands its anchors to the hero's right hand and forearm, as the
// effect record names them. From then on the trail is the hand's and the
// forearm's: the newest points sit at those bones' world positions and no
// point lies where the streak model's own bones were (the world origin,
// 90 units under the hero's feet here) or on a line from there.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Core/Basics/MathCommon.h"
#include "Engine/Gr/Streak/Fx/GrStreakEffect.h"
#include "Engine/Model/Fx/ModelFxPort.h"
#include "Engine/Model/ModelEffectInt.h"
#include "Engine/Model/ModelInt.h"
#include "Vara/AgentView/AvEngineModel.h"
#include "tests/Engine/Model/Scene/ModelSceneTestWorld.h"
#include "tools/MapGen/MapGenCharArt.h"
#include "tools/MapGen/MapGenPropArt.h"

namespace {

constexpr const char16_t* HERO = u"agents/hero.tmdl2";
constexpr const char16_t* STREAK = u"effects/streak.tmdl2";

// The agent views' engine models in a scene on the null device, the model
// effects over the real streak objects.
class EfxHeroStreak : public ModelSceneDeviceTest {
protected:
    void SetUp() override {
        ModelSceneDeviceTest::SetUp();
        JmSetupData jobs;
        JmGetDefaultSetup(&jobs);
        jobs.jobThreads = 2;
        JmStartup(&jobs);
        ModelFxInstall();
        m_scene = GrSceneCreate();
        m_maker.emplace(m_scene);
        const float colours[MAIN_CHAR_SLOTS][3] = {{0.86f, 0.66f, 0.52f}, {0.26f, 0.17f, 0.1f},
                                                   {0.22f, 0.36f, 0.62f}, {0.38f, 0.31f, 0.22f},
                                                   {0.24f, 0.16f, 0.1f},  {0.7f, 0.55f, 0.2f}};
        const uint32_t textures[MAIN_CHAR_SLOTS] = {MAIN_CHAR_SKIN_TEXTURE_ID,  MAIN_CHAR_SKIN_TEXTURE_ID,
                                                    MAIN_CHAR_CLOTH_TEXTURE_ID, MAIN_CHAR_CLOTH_TEXTURE_ID,
                                                    MAIN_CHAR_CLOTH_TEXTURE_ID, MAIN_CHAR_CLOTH_TEXTURE_ID};
        CTexAssets::s_files[HERO] =
            MapGenCharModelFile("Char", MapGenHumanBones(), MapGenHumanMesh(), colours, textures, MapGenHumanClips());
        CTexAssets::s_files[STREAK] = MapGenStreakModelFile();
    }
    void TearDown() override {
        ModelAnimFrameSync();
        m_maker.reset();
        if (m_scene)
            m_scene->Release();
        ModelSceneDeviceTest::TearDown();  // its exit handlers stop the jobs too
        ModelFxUninstall();
    }
    AgentView::IAvModel* Load(const char16_t* file) {
        AgentView::IAvModel* model = m_maker->CreateFromFile(file, MODEL_LOAD_SYNCHRONOUS);
        for (int i = 0; model && i < 500 && !model->IsLoaded(); ++i)
            Frame();
        if (!model || !model->IsLoaded())
            return nullptr;
        m_shown.push_back(model);
        return model;
    }
    static CModel* EngineOf(AgentView::IAvModel* model) {
        return static_cast<CModel*>(static_cast<AgentView::CAvEngineModel*>(model)->GetInstance());
    }
    // A frame of the game: the runtime's update, then the pass the render
    // scene's compute starts for each model it shows (nothing draws here).
    void Frame() {
        CTexAssets::DeliverAll();
        ModelUpdate(0, 1.0f / 30, 1.0f / 30);
        for (AgentView::IAvModel* model : m_shown)
            ModelAnimate(EngineOf(model), false);
        ModelAnimFrameSync();
    }
    static void Place(AgentView::IAvModel* model, float x, float y, float z) {
        Matrix43 m;
        m.SetIdentity();
        m.m[0][3] = x;
        m.m[1][3] = y;
        m.m[2][3] = z;
        model->SetTransform(m, 0);
    }
    std::vector<AgentView::IAvModel*> m_shown;
    GrScene* m_scene = nullptr;
    std::optional<AgentView::CAvEngineModelMaker> m_maker;
};

float Distance(const Coord3f& a, const Coord3f& b) {
    const Coord3f d = a - b;
    return std::sqrt(MathDot(d, d));
}

TEST_F(EfxHeroStreak, TheTrailFollowsTheHerosHandOnceItsAnchorsAreHandedToIt) {
    AgentView::IAvModel* heroView = Load(HERO);
    AgentView::IAvModel* streakView = Load(STREAK);
    ASSERT_TRUE(heroView && streakView);
    CModel* hero = EngineOf(heroView);
    CModel* streakModel = EngineOf(streakView);
    // The hero stands on a hill 90 units up (up is -z); the streak model
    // stays where it was made, at the origin, as an effect's model does
    // until its first placement.
    Place(heroView, 300, 200, -90);
    const uint64_t root = Token64("Root").Bits();
    const uint64_t bones[2] = {Token64("Hand_R").Bits(), Token64("Forearm_R").Bits()};
    const int32_t hand = hero->GetBoneIndexByToken(bones[0]), forearm = hero->GetBoneIndexByToken(bones[1]);
    ASSERT_GE(hand, 0);
    ASSERT_GE(forearm, 0);
    for (int i = 0; i < 3; ++i)
        Frame();
    ASSERT_EQ(streakModel->m_effectc ? streakModel->m_effectc->m_streaks.Count() : 0u, 1u);
    auto* streak = reinterpret_cast<GrStreak*>(streakModel->m_effectc->m_streaks[0].object);
    ASSERT_TRUE(streak) << "the streak object is made with the model";

    // The effect places its model: the streak goes to the hero's bones.
    streakView->SetStreakBones(root, heroView, 2, bones);
    // The hero walks along x, 4 units a frame, the trail after its arm.
    std::vector<Coord3f> path;
    for (int i = 0; i < 8; ++i) {
        Place(heroView, 300.0f + 4.0f * static_cast<float>(i + 1), 200, -90);
        Frame();
        for (int32_t bone : {hand, forearm}) {
            Coord3f at;
            ASSERT_TRUE(hero->GetWorldBonePosition(bone, &at));
            path.push_back(at);
        }
    }
    const uint32_t n = GrStreakGetSegmentCount(streak);
    ASSERT_GE(n, 4u) << "the walk leaves rows";
    // The newest row: the hand's point, then the forearm's, where the
    // bones are. The streak's pass may run before the hero's pose of the
    // frame is made (the models are not linked), so the anchors may be a
    // frame's walk (4 units) behind, and a row is laid at most one spacing
    // (2 units) behind them.
    Coord3f handAt, forearmAt;
    ASSERT_TRUE(hero->GetWorldBonePosition(hand, &handAt));
    ASSERT_TRUE(hero->GetWorldBonePosition(forearm, &forearmAt));
    EXPECT_LT(Distance(GrStreakGetAnchorPosition(streak, 0), handAt), 4.01f);
    EXPECT_LT(Distance(GrStreakGetAnchorPosition(streak, 1), forearmAt), 4.01f);
    EXPECT_LT(Distance(GrStreakGetSegmentPosition(streak, n - 2), handAt), 6.5f);
    EXPECT_LT(Distance(GrStreakGetSegmentPosition(streak, n - 1), forearmAt), 6.5f);
    EXPECT_LT(handAt.z, -170.0f) << "the hand hangs about 93 units above the hero's feet";
    // Every point of the trail lies on the arm's way: none at the origin
    // nor on a bridge from it.
    uint32_t stray = 0;
    std::string first;
    for (uint32_t i = 0; i < n; ++i) {
        const Coord3f p = GrStreakGetSegmentPosition(streak, i);
        float nearest = 1e9f;
        for (const Coord3f& q : path)
            nearest = std::fmin(nearest, Distance(p, q));
        if (nearest >= 6.0f && !stray++)
            first = "point " + std::to_string(i) + " at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " +
                    std::to_string(p.z) + ")";
    }
    EXPECT_EQ(stray, 0u) << "of " << n << ", the first " << first;
    streakView->Release();
    heroView->Release();
}

}  // namespace
