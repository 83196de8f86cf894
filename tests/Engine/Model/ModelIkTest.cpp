// The IK component in the animate pass: IK chains (two-bone and cyclic
// solves, refused chains, set changes, probing chains) and aim IK (weights,
// the fade behind the model, the turn of the stored direction).

#include <gtest/gtest.h>

#include <cmath>

#include "tests/Engine/Model/ModelIkTestModel.h"
#include "tests/Support/LogCapture.h"

namespace {

constexpr float IK_EPS = 0.02f;

struct ChainDesc {
    uint32_t type;
    uint32_t kind;
    std::vector<int32_t> bones;  // end bone first
    Coord3f direction{0, 0, 0};
    Coord3f stiffness{0, 0, 0};
};

class ModelIkTest : public ModelIkFixture {
protected:
    // Registers a chain set of the given chains under key.
    void AddChainSet(uint64_t key, const std::vector<ChainDesc>& descs) {
        std::vector<ModelIkChainDefinition> chains;
        for (const ChainDesc& desc : descs) {
            auto& tokens = *m_tokens.emplace_back(std::make_unique<std::vector<uint64_t>>());
            for (int32_t bone : desc.bones)
                tokens.push_back(IkTestToken(IK_TEST_BONES[bone].name));
            ModelIkChainDefinition chain;
            chain.chainType = desc.type;
            chain.targetKind = desc.kind;
            chain.direction = desc.direction;
            chain.stiffness = desc.stiffness;
            chain.boneCount = static_cast<uint32_t>(tokens.size());
            chain.bones = tokens.data();
            chains.push_back(chain);
        }
        IkChainSetDefinitionAdd(key, {static_cast<uint32_t>(chains.size()), chains.data()});
    }
    float ChainWeight() const {
        TArray<const ModelIkChainSetDefinition*> definitions;
        TArray<float> weights;
        m_model->GetIKChainSetInfo(&definitions, &weights);
        return weights.Count() ? weights[0] : -1.0f;
    }
    uint32_t ProbeCount() const { return m_model->m_ikc ? m_model->m_ikc->probeCount : 0; }
    // An aim definition turning the shoulder so that the gun points at the target.
    void AddRifle(uint64_t key, float maxAngle = 3.0f) {
        static const uint64_t chain[] = {IkTestToken("Biped:Shoulder")};
        const float angles[] = {maxAngle};
        static const float weights[] = {1.0f};
        static const uint64_t extra[] = {Token64("rifle").Bits(), Token64("scope").Bits()};
        ModelAimIkDefinition definition;
        definition.forwardFrom = IkTestToken("Biped:Shoulder");
        definition.forwardTo = IkTestToken("Biped:Gun");
        definition.pivot = IkTestToken("Biped:Shoulder");
        definition.flags = AIM_IK_COUNTS_TOWARDS_AIMING;
        definition.chainBoneCount = 1;
        definition.chainBones = chain;
        definition.maxAngles = angles;
        definition.weights = weights;
        definition.extraCount = 2;
        definition.extraTokens = extra;
        AimIkDefinitionAdd(key, definition);
    }
    // The angle of the gun's direction from the model's forward (-y).
    float GunAngle() const {
        const Coord3f d = IkNormalized(World(IKB_GUN) - World(IKB_SHOULDER));
        return std::acos(std::clamp(-d.y, -1.0f, 1.0f));
    }

    std::vector<std::unique_ptr<std::vector<uint64_t>>> m_tokens;
};

const uint64_t LEGS = Token64("legs").Bits();

TEST_F(ModelIkTest, TwoBoneChainReachesTheAimTargetAndStretchesTowardsAnUnreachableOne) {
    Load();
    AddChainSet(LEGS, {{MODEL_IK_CHAIN_THREE_BONE_CONSTRAINED, MODEL_IK_TARGET_AIM, {IKB_ANKLE_L, IKB_KNEE_L, IKB_HIP_L}}});
    m_model->SetIKChainSet(LEGS);
    m_model->SetIKChainsEnabled(true);
    EXPECT_TRUE(m_model->HasIK());
    const Coord3f hip = World(IKB_HIP_L);
    const float thigh = IkLength(World(IKB_KNEE_L) - hip);
    const float reach = thigh + IkLength(World(IKB_ANKLE_L) - World(IKB_KNEE_L));

    const Coord3f reachable{-10, -20, -30};
    m_model->SetAimTarget(reachable, reachable);
    Frame(0.1f);
    ExpectNear3(World(IKB_ANKLE_L), reachable, IK_EPS);
    EXPECT_NEAR(IkLength(World(IKB_KNEE_L) - hip), thigh, IK_EPS);

    const Coord3f far{-10, 0, 100};
    m_model->SetAimTarget(far, far);
    Frame(0.1f);
    ExpectNear3(World(IKB_ANKLE_L), hip + IkNormalized(far - hip) * reach, IK_EPS);
}

TEST_F(ModelIkTest, ChainsThatTheirSolveCannotWorkOnAreRefusedAndLogged) {
    Load();
    struct Case {
        const char* key;
        ChainDesc desc;
        bool solved;
    };
    const Case cases[] = {
        {"threeok", {MODEL_IK_CHAIN_THREE_BONE_CONSTRAINED, MODEL_IK_TARGET_AIM, {IKB_ANKLE_L, IKB_KNEE_L, IKB_HIP_L}}, true},
        {"threeshort", {MODEL_IK_CHAIN_THREE_BONE_CONSTRAINED, MODEL_IK_TARGET_AIM, {IKB_ANKLE_L, IKB_KNEE_L}}, false},
        {"threelong",
         {MODEL_IK_CHAIN_THREE_BONE_CONSTRAINED, MODEL_IK_TARGET_AIM, {IKB_ANKLE_L, IKB_KNEE_L, IKB_HIP_L, IKB_PELVIS}},
         false},
        {"ccdok", {MODEL_IK_CHAIN_CCD, MODEL_IK_TARGET_AIM, {IKB_ANKLE_L, IKB_KNEE_L, IKB_HIP_L}}, true},
        {"ccdone", {MODEL_IK_CHAIN_CCD, MODEL_IK_TARGET_AIM, {IKB_ANKLE_L}}, false},
        {"badtype", {7, MODEL_IK_TARGET_AIM, {IKB_ANKLE_L, IKB_KNEE_L, IKB_HIP_L}}, false},
    };
    const Coord3f rest = World(IKB_ANKLE_L);
    const Coord3f goal{-10, -20, -30};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        CLogCapture log;
        AddChainSet(Token64(c.key).Bits(), {c.desc});
        m_model->SetIKChainSet(Token64(c.key).Bits());
        m_model->SetAimTarget(goal, goal);
        Frame(0.1f);
        // The cyclic solve gets close in its ten iterations.
        const float eps = c.desc.type == MODEL_IK_CHAIN_CCD ? 0.5f : IK_EPS;
        ExpectNear3(World(IKB_ANKLE_L), c.solved ? goal : rest, eps);
        const std::vector<std::string> lines = CLogCapture::Take();
        EXPECT_EQ(lines.size(), c.solved ? 0u : 1u);
        if (!c.solved && lines.size()) {
            EXPECT_NE(lines[0].find("it is ignored"), std::string::npos) << lines[0];
        }
    }
}

TEST_F(ModelIkTest, ChangingTheSetKeepsChainStateOnlyForTheSameChainCount) {
    Load();
    const ChainDesc probing{MODEL_IK_CHAIN_THREE_BONE_CONSTRAINED, MODEL_IK_TARGET_PROBE,
                            {IKB_ANKLE_R, IKB_KNEE_R, IKB_HIP_R}, {0, 0, 1}};
    const ChainDesc aiming{MODEL_IK_CHAIN_THREE_BONE_CONSTRAINED, MODEL_IK_TARGET_AIM, {IKB_ANKLE_L, IKB_KNEE_L, IKB_HIP_L}};
    const uint64_t a = Token64("seta").Bits(), b = Token64("setb").Bits(), c = Token64("setc").Bits();
    AddChainSet(a, {probing, aiming});
    AddChainSet(b, {probing, probing});
    AddChainSet(c, {aiming});
    m_model->SetIKChainsEnabled(true);
    m_model->SetIKChainSet(a);
    EXPECT_EQ(ProbeCount(), 1u);
    Frame(0.1f);
    EXPECT_NEAR(ChainWeight(), 0.4f, 1e-5f);  // 4 a second
    const Coord3f smoothed = m_model->m_ikc->chainSet->chains[0].smoothedTarget;

    m_model->SetIKChainSet(b);
    EXPECT_EQ(ProbeCount(), 2u);
    EXPECT_NEAR(ChainWeight(), 0.4f, 1e-5f);
    ExpectNear3(m_model->m_ikc->chainSet->chains[0].smoothedTarget, smoothed, 1e-5f);
    m_model->SetIKChainSet(b);  // the same definition again changes nothing
    EXPECT_EQ(ProbeCount(), 2u);

    m_model->SetIKChainSet(c);
    EXPECT_EQ(ProbeCount(), 0u);
    EXPECT_EQ(ChainWeight(), 0.0f);
    m_model->SetIKChainSet(Token64("unknown").Bits());
    EXPECT_EQ(ChainWeight(), 0.0f);  // an unknown key keeps the set
    m_model->SetIKChainSet(a);
    EXPECT_EQ(ProbeCount(), 1u);
    // A definition replaced under the model's key stays valid for the model
    // until it takes the set again.
    AddChainSet(a, {aiming});
    Frame(0.1f);
    EXPECT_EQ(m_model->m_ikc->chainSet->chains.Count(), 2u);
    m_model->SetIKChainSet(a);
    EXPECT_EQ(m_model->m_ikc->chainSet->chains.Count(), 1u);
    EXPECT_EQ(ProbeCount(), 0u);
    m_model->SetIKChainSet(0);
    EXPECT_EQ(ProbeCount(), 0u);
    EXPECT_EQ(ChainWeight(), -1.0f);
}

TEST_F(ModelIkTest, ProbingChainFollowsTheGroundAtItsStiffnessAndKeepsItsProbeWhileStill) {
    Load();
    m_ground.AddLevel(5.0f);  // 5 above the model's ground, 5 below the ankle
    struct Case {
        float stiffness;
        float follow;  // share of the way per pass at dt 0.01
    };
    for (const Case& c : {Case{1.0f, 0.06f}, Case{0.0f, 0.6f}}) {
        SCOPED_TRACE(c.stiffness);
        const uint64_t key = Token64(c.stiffness > 0.5f ? "stiff" : "loose").Bits();
        AddChainSet(key, {{MODEL_IK_CHAIN_CCD, MODEL_IK_TARGET_PROBE, {IKB_ANKLE_L, IKB_KNEE_L, IKB_HIP_L}, {0, 0, 1},
                           {c.stiffness, c.stiffness, c.stiffness}}});
        m_model->SetIKChainSet(key);
        m_model->SetIKChainsEnabled(true);
        Frame(0.01f);  // places the probe; nothing to solve yet
        ModelIkChain& chain = m_model->m_ikc->chainSet->chains[0];
        EXPECT_TRUE(chain.probe.flags & IK_PROBE_REQUESTED);
        const Coord3f start = chain.probe.start;
        const float z0 = chain.smoothedTarget.z;
        EXPECT_NEAR(z0, -10.0f, 1e-4f);
        Frame(0.01f);
        EXPECT_NEAR(chain.smoothedTarget.z, z0 + (-5.0f - z0) * c.follow, 1e-4f);
        // The end bone did not move: the probe and its result stay.
        ExpectNear3(chain.probe.start, start, 1e-5f);
        EXPECT_TRUE(chain.probe.flags & IK_PROBE_RESULT);
        MoveTo({0, -0.5f, 0});
        Frame(0.01f);
        ExpectNear3(chain.probe.start, start, 1e-5f);
        MoveTo({0, -2.0f, 0});
        m_model->m_ikc->chainSet->chains[0].probe.flags &= ~IK_PROBE_REQUESTED;
        m_model->m_flags |= MODEL_FLAG_TRANSFORM_CHANGED;
        m_model->m_timeSinceAnimate = 0.01f;
        ModelAnimate(m_model, false);  // no resolver this pass
        EXPECT_NEAR(chain.probe.start.y, start.y - 2.0f, 1e-4f);
        EXPECT_FALSE(chain.probe.flags & IK_PROBE_RESULT);
        MoveTo({0, 0, 0});
        m_model->SetIKChainSet(0);
    }
}

TEST_F(ModelIkTest, AimFadesToForwardBehindTheModelOnlyPastItsFadeDistance) {
    Load();
    const uint64_t rifle = Token64("rifle").Bits();
    AddRifle(rifle);
    m_model->SetAimIKAllowed(true);
    m_model->SetAimIKOverride(rifle);
    const Coord3f shoulder = World(IKB_SHOULDER);
    struct Case {
        float distance;
        float angle;  // of the gun from forward after one pass
        float blend;  // the aim blend afterwards
    };
    // 200 behind: fade factor 0, the aim stays forward and the blend is
    // raised to 1; 100 behind: factor 1, the direction is only clamped to the
    // largest side angle.
    for (const Case& c : {Case{200.0f, 0.0f, 1.0f}, Case{100.0f, 1.3091017f, 0.0f}}) {
        SCOPED_TRACE(c.distance);
        m_model->SetAimIKBlend(0.0f);
        m_model->m_ikc->aim->targets[0]->direction = {0, -1, 0};
        m_model->SetAimTargetPoint(shoulder + Coord3f{1.0f, c.distance, 0});
        Frame(0.1f);
        EXPECT_NEAR(GunAngle(), c.angle, 0.01f);
        EXPECT_NEAR(m_model->m_ikc->aim->blend, c.blend, 1e-5f);
        EXPECT_TRUE(m_model->m_ikc->aim->flags & AIM_FLAG_AIMING);
    }
    uint32_t count = 0;
    const uint64_t* tokens = nullptr;
    m_model->GetStrongestAimTarget(&count, &tokens);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(tokens[1], Token64("scope").Bits());
}

TEST_F(ModelIkTest, AimIsClampedToItsSideAndElevationLimitsKeepingItsSide) {
    Load();
    const uint64_t rifle = Token64("rifle").Bits();
    AddRifle(rifle);
    m_model->SetAimIKAllowed(true);
    m_model->SetAimIKOverride(rifle);
    const Coord3f shoulder = World(IKB_SHOULDER);
    struct Case {
        Coord3f offset;   // of the target from the shoulder (within the fade distance)
        float side;       // of the gun from forward, signed towards +x
        float elevation;  // of the gun above the plane normal to up (-z)
    };
    const float c25 = std::cos(2.5f), s25 = std::sin(2.5f), c06 = std::cos(0.6f), s06 = std::sin(0.6f);
    const Case cases[] = {
        {Coord3f{s25, -c25, 0} * 50.0f, 1.3091017f, 0.0f},               // far to the side: turned back
        {Coord3f{-s25, -c25, 0} * 50.0f, -1.3091017f, 0.0f},             // the other side keeps its sign
        {Coord3f{0, -30, -60}, 0.0f, 0.5237035f},                         // steeply up: elevation limited
        {Coord3f{0, -30, 60}, 0.0f, -0.5237035f},                         // and down
        {Coord3f{s06 * 50, -c06 * 50, 10}, 0.6f, -std::asin(10 / std::sqrt(2600.0f))},  // inside: unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.side << " " << c.elevation);
        m_model->SetAimIKBlend(0.0f);
        m_model->m_ikc->aim->targets[0]->direction = {0, -1, 0};
        m_model->SetAimTargetPoint(shoulder + c.offset);
        Frame(0.1f);
        const Coord3f d = IkNormalized(World(IKB_GUN) - World(IKB_SHOULDER));
        EXPECT_NEAR(std::atan2(d.x, -d.y), c.side, 0.01f);
        EXPECT_NEAR(std::asin(-d.z), c.elevation, 0.01f);
    }
}

// The side limit is measured from the forward the model says it faces:
// turned 30 degrees from -y, a target 100 degrees round is reached, one at
// 150 stops at 30 + 75; the default forward (-y) stops the first at 75.
TEST_F(ModelIkTest, AimLimitsAreMeasuredFromTheForwardTheModelSays) {
    Load();
    const uint64_t rifle = Token64("rifle").Bits();
    AddRifle(rifle);
    m_model->SetAimIKAllowed(true);
    m_model->SetAimIKOverride(rifle);
    const Coord3f shoulder = World(IKB_SHOULDER);
    // A direction `degrees` round from -y towards +x.
    auto round = [](float degrees) {
        const float a = degrees * 3.14159265f / 180.0f;
        return Coord3f{std::sin(a), -std::cos(a), 0};
    };
    struct Case {
        Coord3f forward;  // zero: left as it is
        float target;     // degrees round
        float gun;        // degrees round afterwards
    };
    const float limit = 1.3091017f * 180.0f / 3.14159265f;
    const Case cases[] = {
        {Coord3f{0, 0, 0}, 100.0f, limit},           // the default forward
        {round(30.0f), 100.0f, 100.0f},              // inside the limit from 30
        {Coord3f{0, 0, 0}, 150.0f, 30.0f + limit},   // the forward is kept
        {round(30.0f) * 2.0f, -60.0f, 30.0f - limit}, // any length, the other side
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        m_model->SetAimForward(c.forward);
        m_model->SetAimIKBlend(0.0f);
        m_model->m_ikc->aim->targets[0]->direction = {0, -1, 0};
        m_model->SetAimTargetPoint(shoulder + round(c.target) * 50.0f);
        Frame(0.1f);
        const Coord3f d = IkNormalized(World(IKB_GUN) - World(IKB_SHOULDER));
        EXPECT_NEAR(std::atan2(d.x, -d.y) * 180.0f / 3.14159265f, c.gun, 0.5f);
    }
}

TEST_F(ModelIkTest, StoredDirectionJumpsWithoutBlendAndTurnsAtItsRateWithIt) {
    Load();
    const uint64_t rifle = Token64("rifle").Bits();
    AddRifle(rifle);
    m_model->SetAimIKAllowed(true);
    m_model->SetAimIKOverride(rifle);
    const Coord3f shoulder = World(IKB_SHOULDER);
    const float side = 0.6f;  // the target's angle from forward
    const Coord3f target = shoulder + Coord3f{std::sin(side), -std::cos(side), 0} * 50.0f;
    m_model->SetAimTargetPoint(target);
    struct Case {
        float blend;
        float angle;
    };
    // Blend 1 turns by 6 * dt of the remaining angle a pass.
    for (const Case& c : {Case{0.0f, side}, Case{1.0f, side * 6.0f * 0.1f}}) {
        SCOPED_TRACE(c.blend);
        m_model->SetAimIKBlend(c.blend);
        m_model->m_ikc->aim->targets[0]->direction = {0, -1, 0};
        Frame(0.1f);
        EXPECT_NEAR(GunAngle(), c.angle, 0.01f);
    }
}

TEST_F(ModelIkTest, ConsecutiveTargetsOfOneDefinitionSolveOnceWithTheirSum) {
    Load();
    const uint64_t rifle = Token64("rifle").Bits();
    AddRifle(rifle);
    m_model->SetAimIKAllowed(true);
    // Keys sort by their low word; the high word names the control (none plays).
    const uint64_t first = (uint64_t{100} << 32) | 1, second = (uint64_t{101} << 32) | 2;
    m_model->AddAimTarget(second, rifle);
    m_model->AddAimTarget(first, rifle);
    m_model->AddAimTarget(first, Token64("nothing").Bits());  // an existing key stays as it is
    ASSERT_EQ(m_model->m_ikc->aim->targets.Count(), 2u);
    EXPECT_EQ(m_model->m_ikc->aim->targets[0]->key, first);
    m_model->m_ikc->aim->targets[0]->weight = 0.3f;
    m_model->m_ikc->aim->targets[1]->weight = 0.4f;
    m_model->SetAimIKBlend(0.0f);
    const Coord3f shoulder = World(IKB_SHOULDER);
    const float side = 0.6f;
    m_model->SetAimTargetPoint(shoulder + Coord3f{std::sin(side), -std::cos(side), 0} * 50.0f);
    Frame(0.1f);
    TArray<uint64_t> definitions;
    TArray<float> weights;
    m_model->GetAimIKWeights(&definitions, &weights);
    ASSERT_EQ(weights.Count(), 2u);
    EXPECT_EQ(definitions[1], rifle);
    EXPECT_NEAR(weights[0], 0.0f, 1e-6f);
    EXPECT_NEAR(weights[1], 0.7f, 1e-6f);
    EXPECT_NEAR(GunAngle(), 0.7f * side, 0.01f);
    // Below 0.5 of aiming weight the model is not aiming.
    EXPECT_TRUE(m_model->m_ikc->aim->flags & AIM_FLAG_AIMING);
    m_model->RemoveAimTarget(second, true);
    EXPECT_TRUE(m_model->m_ikc->aim->targets[1]->flags & AIM_TARGET_FADING);
    m_model->RemoveAimTarget(first, true);  // weight 0: removed at once
    EXPECT_EQ(m_model->m_ikc->aim->targets.Count(), 1u);
    for (int i = 0; i < 3; ++i)
        Frame(0.1f);  // fades out at 4 a second
    EXPECT_EQ(m_model->m_ikc->aim->targets.Count(), 0u);
    EXPECT_FALSE(m_model->m_ikc->aim->flags & AIM_FLAG_AIMING);
}

TEST_F(ModelIkTest, TheDefaultTargetTakesWhatTheTargetsLeaveAndAZeroLimitPassesItsShareOn) {
    Load();
    const uint64_t rifle = Token64("rifle").Bits(), still = Token64("still").Bits(), spine = Token64("spine").Bits();
    AddRifle(rifle);
    AddRifle(still, 0.0f);  // its only bone may not turn
    const uint64_t chain[] = {IkTestToken("Biped:Pelvis"), IkTestToken("Biped:Shoulder")};
    const float angles[] = {0.0f, 3.0f}, weights[] = {0.5f, 0.5f};
    ModelAimIkDefinition definition;
    definition.forwardFrom = IkTestToken("Biped:Shoulder");
    definition.forwardTo = IkTestToken("Biped:Gun");
    definition.pivot = IkTestToken("Biped:Shoulder");
    definition.chainBoneCount = 2;
    definition.chainBones = chain;
    definition.maxAngles = angles;
    definition.weights = weights;
    AimIkDefinitionAdd(spine, definition);
    m_model->SetAimIKAllowed(true);
    const float side = 0.6f;
    const Coord3f target = World(IKB_SHOULDER) + Coord3f{std::sin(side), -std::cos(side), 0} * 50.0f;
    struct Case {
        uint64_t fallback;
        uint64_t override;  // with weight 1, or 0 for none
        float angle;
    };
    // The pelvis may not turn: the shoulder takes the whole turn.
    const Case cases[] = {{rifle, 0, side}, {spine, 0, side}, {rifle, still, 0.0f}};
    for (const Case& c : cases) {
        m_model->SetDefaultAimIK(c.fallback);
        EXPECT_EQ(m_model->GetDefaultAimIK(), c.fallback);
        m_model->SetAimIKOverride(c.override);
        m_model->SetAimTargetPoint(target);
        m_model->SetAimIKBlend(0.0f);  // the aim block exists now
        m_model->m_ikc->aim->defaultTarget.direction = {0, -1, 0};
        Frame(0.1f);
        EXPECT_NEAR(GunAngle(), c.angle, 0.01f) << c.fallback << " " << c.override;
        EXPECT_NEAR(World(IKB_PELVIS).x, 0.0f, 1e-4f);
    }
    m_model->SetDefaultAimIK(0);
    EXPECT_EQ(m_model->GetDefaultAimIK(), 0u);
}

TEST_F(ModelIkTest, UnresolvableAimBonesAreReportedAndContributeNothing) {
    Load();
    const uint64_t key = Token64("broken").Bits();
    const uint64_t chain[] = {Token64("tail").Bits()};
    const float angles[] = {1.0f}, weights[] = {1.0f};
    ModelAimIkDefinition definition;
    definition.forwardFrom = IkTestToken("Biped:Shoulder");
    definition.forwardTo = IkTestToken("Biped:Gun");
    definition.chainBoneCount = 1;
    definition.chainBones = chain;
    definition.maxAngles = angles;
    definition.weights = weights;
    AimIkDefinitionAdd(key, definition);
    m_model->SetAimIKAllowed(true);
    m_model->SetAimIKOverride(key);
    m_model->SetAimTargetPoint({50, 0, -140});
    CLogCapture log;
    Frame(0.1f);
    const std::vector<std::string> lines = CLogCapture::Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Failed to resolve AimIK bone indices."), std::string::npos);
    EXPECT_NEAR(GunAngle(), 0.0f, 1e-4f);
}

TEST_F(ModelIkTest, LookTurnsBothEyesTowardsTheTargetWithinItsCone) {
    Load();
    m_model->EnableLook(true);
    m_model->SetLookWeight(1.0f);
    m_model->SetAimIKAllowed(true);
    EXPECT_TRUE(m_model->IsLookEnabled());
    const Coord3f eyes = (World(IKB_EYE_L) + World(IKB_EYE_R)) * 0.5f;
    struct Case {
        Coord3f offset;
        float angle;  // of the eyes' forward from the model's forward
    };
    // 20 degrees to the side is inside the 30-degree cone; 60 degrees is cut
    // to its edge; 40 degrees up is cut to 10.
    const float deg = 0.017453293f;
    const Case cases[] = {{{0, -1, 0}, 0.0f},  // straight ahead: no side to find the cone's edge on
                          {{std::sin(20 * deg), -std::cos(20 * deg), 0}, 20 * deg},
                          {{std::sin(60 * deg), -std::cos(60 * deg), 0}, 30 * deg},
                          {{0, -std::cos(40 * deg), -std::sin(40 * deg)}, 10 * deg}};
    for (const Case& c : cases) {
        m_model->SetAimTargetPoint(eyes + c.offset * 100.0f);
        Frame(0.1f);
        for (int32_t eye : {IKB_EYE_L, IKB_EYE_R}) {
            Matrix43 m;
            m_model->GetWorldBoneMatrix(eye, &m);
            const Coord3f forward{-m.m[0][1], -m.m[1][1], -m.m[2][1]};
            EXPECT_NEAR(std::acos(std::clamp(-forward.y, -1.0f, 1.0f)), c.angle, 0.01f) << eye;
        }
    }
}

}  // namespace
