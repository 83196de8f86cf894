// Foot IK and terrain orient in the animate pass, with the probes answered
// by an analytic ground: feet on a step, the pelvis drop, footsteps, probe
// misses, ankle lists, and the tilt of a whole model with its clamps.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/Engine/Model/ModelIkTestModel.h"
#include "tests/Support/LogCapture.h"

namespace {

constexpr float FOOT_EPS = 0.05f;

class CFootsteps final : public IModelNotifier {
public:
    void OnModelLoaded(IModel*) override {}
    void OnFootstep(IModel*, uint32_t foot, const Coord3f& position, const Coord3f&) override {
        feet.push_back(foot);
        positions.push_back(position);
    }
    std::vector<uint32_t> feet;
    std::vector<Coord3f> positions;
};

class ModelFootIkTest : public ModelIkFixture {
protected:
    void EnableFeet() {
        m_model->EnableFootIK();
        const uint64_t ankles[] = {IkTestToken("Biped:AnkleL"), IkTestToken("Biped:AnkleR")};
        m_model->FootIKSetParams(2, ankles, 0, 1.0f, nullptr);
        m_model->SetFootIKActive(1);
        m_model->RegisterNotifier(&m_steps);
    }
    void TearDown() override {
        if (m_model)
            m_model->UnregisterNotifier(&m_steps);
        ModelIkFixture::TearDown();
    }
    CFootsteps m_steps;
};

TEST_F(ModelFootIkTest, FeetStandOnATenUnitStepUpOrDownAndThePelvisDropsForTheLowerFoot) {
    struct Case {
        const char* name;
        float rightGround;  // height of the ground under the right foot; the left stands at 0
        float pelvisZ, leftZ, rightZ;
    };
    const Case cases[] = {
        {"step up", 10.0f, -90.0f, -10.0f, -20.0f},
        {"step down", -10.0f, -80.0f, -10.0f, 0.0f},
        {"level", 0.0f, -90.0f, -10.0f, -10.0f},
    };
    Load();
    EnableFeet();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_ground = CTestIkGround();
        m_ground.AddLevel(0.0f, -1e30f, 0.0f);
        m_ground.AddLevel(c.rightGround, 0.0f);
        m_model->SetFootIKActive(0);  // the next pass takes the new ground without smoothing
        m_model->SetFootIKActive(1);
        for (int i = 0; i < 3; ++i)
            Frame(1.0f);
        EXPECT_NEAR(World(IKB_PELVIS).z, c.pelvisZ, FOOT_EPS);
        EXPECT_NEAR(World(IKB_ANKLE_L).z, c.leftZ, FOOT_EPS);
        EXPECT_NEAR(World(IKB_ANKLE_R).z, c.rightZ, FOOT_EPS);
        EXPECT_NEAR(World(IKB_ANKLE_R).x, 10.0f, FOOT_EPS);
        EXPECT_EQ(m_model->m_ikc->foot->contactMask, 3u);
    }
}

TEST_F(ModelFootIkTest, FootstepsAlternateBetweenTheFeetAtMostOnceAPass) {
    Load();
    EnableFeet();
    m_ground.AddLevel(0.0f, -1e30f, 0.0f);
    m_ground.AddLevel(10.0f, 0.0f);
    Frame(1.0f);  // the feet are set up and probe
    EXPECT_TRUE(m_steps.feet.empty());
    for (int frame = 1; frame <= 6; ++frame) {
        MoveTo({0, -5.0f * static_cast<float>(frame), 0});
        Frame(1.0f);
    }
    ASSERT_EQ(m_steps.feet, (std::vector<uint32_t>{0, 1, 0, 1, 0, 1}));
    // Each step is under its own foot, near its ground: the ground distance
    // is measured to where the last probe hit, 5 units behind the moving foot.
    for (size_t i = 0; i < m_steps.positions.size(); ++i) {
        EXPECT_NEAR(m_steps.positions[i].x, i % 2 ? 10.0f : -10.0f, FOOT_EPS);
        EXPECT_NEAR(m_steps.positions[i].z, i % 2 ? -10.0f : 0.0f, 1.5f);
    }
}

TEST_F(ModelFootIkTest, APassWithoutGroundLetsThePelvisReturnSmoothlyAndAMissDropsContact) {
    Load();
    EnableFeet();
    m_ground.AddLevel(-10.0f);  // both feet 10 below their rest
    for (int i = 0; i < 3; ++i)
        Frame(1.0f);
    EXPECT_NEAR(World(IKB_PELVIS).z, -80.0f, FOOT_EPS);
    // The ground vanishes: every probe misses and no foot has contact.
    m_ground = CTestIkGround();
    Frame(0.05f);
    EXPECT_EQ(m_model->m_ikc->foot->contactMask, 0u);
    const float k = std::pow(0.1f, 10.0f * 0.05f);
    EXPECT_NEAR(World(IKB_PELVIS).z, -90.0f + 10.0f * k, FOOT_EPS);
    Frame(0.05f);
    EXPECT_NEAR(World(IKB_PELVIS).z, -90.0f + 10.0f * k * k, FOOT_EPS);
    // The legs are not solved: the ankles keep their place under the pelvis.
    EXPECT_NEAR(World(IKB_ANKLE_L).z - World(IKB_PELVIS).z, 80.0f, FOOT_EPS);
}

TEST_F(ModelFootIkTest, AnkleListsLongerThanTheFootArraysAreCutAndLogged) {
    Load();
    m_model->EnableFootIK();
    uint64_t ankles[6];
    for (uint64_t& ankle : ankles)
        ankle = IkTestToken("Biped:AnkleL");
    const float limits[6] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    CLogCapture log;
    m_model->FootIKSetParams(6, ankles, 0, 2.0f, limits);
    m_model->FootIKSetAnkleTokens(5, ankles);
    const std::vector<std::string> lines = CLogCapture::Take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("6 ankles given, only the first 4 are used"), std::string::npos) << lines[0];
    const ModelFootIkData& foot = *m_model->m_ikc->foot;
    EXPECT_EQ(foot.deferredAnkleBoneCount, 4u);
    EXPECT_EQ(foot.kneeLimits[3], 0.4f);
    EXPECT_EQ(foot.reprobeDistance, 2.0f);
    // Four feet set up, but foot IK works on two only: it stays idle.
    m_model->SetFootIKActive(1);
    Frame(1.0f);
    EXPECT_EQ(foot.footCount, 4u);
    EXPECT_NEAR(World(IKB_PELVIS).z, -90.0f, 1e-4f);
}

TEST_F(ModelFootIkTest, KneeAxesComeFromTheirTokensAndTheRootHeightFromTheRestPose) {
    Load();
    EXPECT_EQ(m_model->GetIKRootHeight(), 0.0f);
    m_model->EnableFootIK();
    const uint64_t axes[] = {Token64("yplus").Bits(), Token64("xminus").Bits(), Token64("bogus").Bits()};
    m_model->FootIKSetKneeAxii(3, axes);
    const ModelFootIkData& foot = *m_model->m_ikc->foot;
    ExpectNear3(foot.kneeAxes[0], {0, 0, -1}, 0.0f);
    ExpectNear3(foot.kneeAxes[1], {-1, 0, 0}, 0.0f);
    ExpectNear3(foot.kneeAxes[2], {0, 0, 1}, 0.0f);
    // The head bone rests 150 above the model's ground.
    EXPECT_NEAR(m_model->GetIKRootHeight(), 150.0f, 1e-4f);
    EXPECT_TRUE(m_model->IsFootIKEnabled());
    m_model->DisableFootIK();
    EXPECT_FALSE(m_model->IsFootIKEnabled());
}

// ---- Terrain orient ------------------------------------------------------------------------

class ModelTerrainOrientTest : public ModelIkFixture {
protected:
    void SetUp() override {
        ModelIkFixture::SetUp();
        Load();
        m_model->EnableTerrainOrient(true);
        m_model->SetTerrainOrientParams({0, 0, 1}, 19.685f, 39.37f, 1.0f, 0.0f);
    }
    // The model's up direction (minus the third column of its rotation).
    Coord3f Up() const { return Coord3f{m_model->m_transform[2], m_model->m_transform[6], m_model->m_transform[10]} * -1.0f; }
};

TEST_F(ModelTerrainOrientTest, TheModelTiltsToTheGroundWithinItsClamps) {
    const float slope = 0.3f;
    const Coord3f forwardSlope{0, std::sin(slope), -std::cos(slope)};  // rises towards the model's front
    const Coord3f sideSlope{std::sin(slope), 0, -std::cos(slope)};
    struct Case {
        const char* name;
        bool ground;
        Coord3f normal;
        bool clamp;
        Coord3f up;
    };
    const Case cases[] = {
        {"no ground", false, {}, false, {0, 0, -1}},
        {"forward slope", true, forwardSlope, false, forwardSlope},
        {"forward slope, clamped", true, forwardSlope, true, {0, 0, -1}},
        {"side slope, clamped forward", true, sideSlope, true, sideSlope},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
        std::copy(identity, identity + 12, m_model->m_transform);
        m_ground = CTestIkGround();
        if (c.ground)
            m_ground.AddPlane({0, 0, 0}, c.normal);
        const Coord3f forward{0, -1, 0};
        const float zero = 0.0f;
        m_model->SetTerrainOrientClamps(c.clamp ? 1 : 0, &forward, &zero, &zero);
        for (int i = 0; i < 40; ++i)
            Frame(1.0f);
        ExpectNear3(Up(), c.up, 1e-3f);
        EXPECT_TRUE(m_model->IsTerrainOrientActive());
    }
    // Without a blend time the ground's normal is taken at once, also by a
    // pass of no time.
    m_model->SetTerrainOrientParams({0, 0, 1}, 19.685f, 39.37f, 0.0f, 0.0f);
    m_model->SetTerrainOrientClamps(0, nullptr, nullptr, nullptr);
    m_ground = CTestIkGround();
    m_ground.AddPlane({0, 0, 0}, sideSlope);
    const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    std::copy(identity, identity + 12, m_model->m_transform);
    Frame(0.0f);  // places the probe
    std::copy(identity, identity + 12, m_model->m_transform);
    Frame(0.0f);
    ExpectNear3(Up(), sideSlope, 1e-4f);
    const Coord3f forwardDirection{0, -1, 0};
    const float zero = 0.0f;
    m_model->SetTerrainOrientClamps(1, &forwardDirection, &zero, &zero);
    EXPECT_EQ(m_model->GetTerrainOrientClampCount(), 1u);
    Coord3f direction;
    float a = 1, b = 1;
    m_model->GetTerrainOrientClamps(1, &direction, &a, &b);
    EXPECT_NEAR(a, 0.0f, 1e-6f);
    EXPECT_NEAR(b, 0.0f, 1e-6f);
}

TEST_F(ModelTerrainOrientTest, FadesRunBothWaysAndAnExternalModelKeepsItsTransform) {
    m_model->SetTerrainOrientParams({0, 0, 1}, 19.685f, 39.37f, 1.0f, 1.0f);
    m_model->EnableTerrainOrient(false);  // at the start of its fade-in: nothing to fade out
    Frame(0.1f);
    EXPECT_FALSE(m_model->IsTerrainOrientActive());
    EXPECT_EQ(m_model->m_ikc->terrain->state, TERRAIN_OFF);
    EXPECT_TRUE(m_model->EnableTerrainOrient(true));
    EXPECT_TRUE(m_model->IsTerrainOrientActive());
    Frame(0.25f);
    // Disabling a quarter into the fade-in fades out from the reached tilt.
    m_model->EnableTerrainOrient(false);
    EXPECT_EQ(m_model->m_ikc->terrain->state, TERRAIN_FADING_OUT);
    EXPECT_NEAR(m_model->m_ikc->terrain->fadeRemaining, 0.25f, 1e-6f);
    Frame(0.3f);
    EXPECT_EQ(m_model->m_ikc->terrain->state, TERRAIN_OFF);

    m_model->SetTerrainOrientExternal(1);
    EXPECT_EQ(m_model->GetTerrainOrientExternal(), 1);
    m_model->SetTerrainOrientParams({0, 0, 1}, 19.685f, 39.37f, 1.0f, 0.0f);
    m_model->EnableTerrainOrient(true);
    m_ground.AddPlane({0, 0, 0}, {0, std::sin(0.3f), -std::cos(0.3f)});
    for (int i = 0; i < 5; ++i)
        Frame(1.0f);
    ExpectNear3(Up(), {0, 0, -1}, 0.0f);
    EXPECT_GT(std::fabs(m_model->m_ikc->terrain->rotation.x), 0.1f);
}

TEST_F(ModelTerrainOrientTest, SpineBonesTurnBackTheTiltAndFadeOutWhenCleared) {
    m_ground.AddPlane({0, 0, 0}, {0, std::sin(0.3f), -std::cos(0.3f)});
    // Game code sets the upright transform before every pass.
    auto upright = [&] {
        const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
        std::copy(identity, identity + 12, m_model->m_transform);
    };
    for (int i = 0; i < 40; ++i) {
        upright();
        Frame(1.0f);
    }
    ExpectNear3(Up(), {0, std::sin(0.3f), -std::cos(0.3f)}, 1e-3f);
    const uint64_t spine[] = {IkTestToken("Biped:Neck01"), 0, IkTestToken("Biped:Shoulder")};
    m_model->SetTerrainOrientSpineBones(3, spine);
    ASSERT_EQ(m_model->m_ikc->terrain->spineBones.Count(), 1u);  // the leading non-zero tokens
    // The neck takes the whole counter rotation: the head stands upright
    // again above it.
    upright();
    Frame(1.0f);
    const Coord3f neckToHead = IkNormalized(World(IKB_HEAD) - World(IKB_NECK));
    ExpectNear3(neckToHead, {0, 0, -1}, 1e-3f);
    m_model->SetTerrainOrientParams({0, 0, 1}, 19.685f, 39.37f, 1.0f, 0.5f);
    m_model->SetTerrainOrientSpineBones(0, nullptr);
    upright();
    Frame(0.25f);
    EXPECT_EQ(m_model->m_ikc->terrain->spineBones.Count(), 1u);
    upright();
    Frame(0.25f);
    EXPECT_EQ(m_model->m_ikc->terrain->spineBones.Count(), 0u);
}

}  // namespace
