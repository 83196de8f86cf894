// Bone overrides, world overrides, the file's bone offsets and bone
// matrices, and the debug head scale, on the loaded biped.

#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Model/ModelAnimInt.h"
#include "tests/Engine/Model/ModelIkTestModel.h"

namespace {

constexpr float OVERRIDE_EPS = 1e-3f;

class ModelBoneOverridesTest : public ModelIkFixture {
protected:
    // The gun's turn about the vertical from the model's forward (-y),
    // counted from -y towards +x.
    float GunTurn() const {
        const Coord3f d = World(IKB_GUN) - World(IKB_SHOULDER);
        return std::atan2(d.x, -d.y);
    }
    static Matrix43 TurnAboutZ(float angle, const Coord3f& at) {
        Matrix43 m;
        m.SetIdentity();
        m.m[0][0] = std::cos(angle);
        m.m[0][1] = -std::sin(angle);
        m.m[1][0] = std::sin(angle);
        m.m[1][1] = std::cos(angle);
        m.m[0][3] = at.x;
        m.m[1][3] = at.y;
        m.m[2][3] = at.z;
        return m;
    }
};

TEST_F(ModelBoneOverridesTest, RotationOverridesBlendTwoTurnsOntoTheSampledRotation) {
    Load();
    const uint64_t shoulder = IkTestToken("Biped:Shoulder");
    EXPECT_FALSE(m_model->SetBoneOverride(Token64("tail").Bits(), {0, 0, 1}, 0.5f, {0, 0, 1}, 1.0f, 0.0f));
    EXPECT_FALSE(m_model->HasBoneOverride(Token64("tail").Bits()));
    struct Case {
        float blend;
        float turn;
    };
    for (const Case& c : {Case{0.0f, 0.5f}, Case{1.0f, 1.0f}, Case{2.0f, 1.0f}, Case{-1.0f, 0.5f}}) {
        SCOPED_TRACE(c.blend);
        EXPECT_TRUE(m_model->SetBoneOverride(shoulder, {0, 0, 1}, 0.5f, {0, 0, 1}, 1.0f, c.blend));
        Frame(0.1f);
        EXPECT_NEAR(GunTurn(), c.turn, OVERRIDE_EPS);
    }
    EXPECT_TRUE(m_model->HasBoneOverride(shoulder));
    EXPECT_EQ(m_model->m_animc->boneOverrides.Count(), 1u);  // replaced, not added
    // The pose is not sampled again: every pass starts from the same pose.
    Frame(0.1f);
    EXPECT_NEAR(GunTurn(), 0.5f, OVERRIDE_EPS);
}

TEST_F(ModelBoneOverridesTest, RemovalMovesTheLastRecordUpAndReblendingClampsItsBlend) {
    Load();
    const uint64_t shoulder = IkTestToken("Biped:Shoulder");
    const uint64_t neck = IkTestToken("Biped:Neck01");
    const uint64_t pelvis = IkTestToken("Biped:Pelvis");
    for (uint64_t bone : {shoulder, neck, pelvis})
        EXPECT_TRUE(m_model->SetBoneOverride(bone, {0, 0, 1}, 0.5f, {0, 0, 1}, 1.0f, 0.0f));
    const TArray<ModelBoneOverride>& records = m_model->m_animc->boneOverrides;

    m_model->RemoveBoneOverride(Token64("tail").Bits());  // none: nothing changes
    ASSERT_EQ(records.Count(), 3u);
    m_model->RemoveBoneOverride(shoulder);
    ASSERT_EQ(records.Count(), 2u);
    EXPECT_EQ(records[0].bone, pelvis);  // the former third record
    EXPECT_EQ(records[1].bone, neck);
    m_model->RemoveBoneOverride(shoulder);  // gone already
    EXPECT_EQ(records.Count(), 2u);

    // The gun hangs from the shoulder: blends of the shoulder's two turns.
    EXPECT_TRUE(m_model->SetBoneOverride(shoulder, {0, 0, 1}, 0.5f, {0, 0, 1}, 1.0f, 0.0f));
    for (uint64_t bone : {neck, pelvis})
        m_model->RemoveBoneOverride(bone);
    struct Case {
        float blend;
        float turn;
    };
    for (const Case& c : {Case{1.5f, 1.0f}, Case{-0.2f, 0.5f}, Case{0.5f, 0.75f}}) {
        SCOPED_TRACE(c.blend);
        m_model->SetBoneOverrideBlend(shoulder, c.blend);
        Frame(0.1f);
        EXPECT_NEAR(GunTurn(), c.turn, OVERRIDE_EPS);
    }
    ModelAnimDestroyComponent(m_model);
    m_model->RemoveBoneOverride(shoulder);  // without an animation component: nothing
    m_model->SetBoneOverrideBlend(shoulder, 1.0f);
    EXPECT_EQ(m_model->m_animc, nullptr);
}

TEST_F(ModelBoneOverridesTest, WorldOverridesPinBonesAndUseTheParentsFromBeforeTheStep) {
    Load();
    ModelAnimDestroyComponent(m_model);
    EXPECT_TRUE(m_model->RemoveWorldBoneOverride(IKB_GUN));  // no animation component
    m_model->SetWorldBoneOverride(IKB_GUN, TurnAboutZ(0, {0, 0, 0}), 1);
    EXPECT_EQ(m_model->m_animc, nullptr);  // nothing stored without one
    ModelAnimGetComponent(m_model);

    // Position only: the gun moves and keeps its rotation.
    const Coord3f pinned{5, -30, -140};
    m_model->SetWorldBoneOverride(IKB_GUN, TurnAboutZ(1.0f, pinned), 1);
    Frame(0.1f);
    ModelApplyWorldBoneOverrides(m_model);
    ExpectNear3(World(IKB_GUN), pinned, OVERRIDE_EPS);
    ExpectNear3(World(IKB_TIP) - World(IKB_GUN), {0, -5, 0}, OVERRIDE_EPS);

    // The shoulder turns a quarter about z as well: the gun's local place
    // was taken under the unturned shoulder, so it turns with it.
    m_model->SetWorldBoneOverride(IKB_SHOULDER, TurnAboutZ(1.5707964f, {99, 99, 99}), 2);
    Frame(0.1f);
    ModelApplyWorldBoneOverrides(m_model);
    ExpectNear3(World(IKB_SHOULDER), {0, 0, -130}, OVERRIDE_EPS);
    ExpectNear3(World(IKB_GUN), {30, 5, -140}, OVERRIDE_EPS);

    m_model->SetWorldBoneOverride(IKB_SHOULDER, TurnAboutZ(0, {0, 0, 0}), 0);  // flags 0 remove
    EXPECT_EQ(m_model->m_animc->aimOverrides.Count(), 1u);
    EXPECT_TRUE(m_model->RemoveWorldBoneOverride(IKB_GUN));
    EXPECT_FALSE(m_model->RemoveWorldBoneOverride(IKB_GUN));
}

TEST_F(ModelBoneOverridesTest, BoneOffsetsAddToThePoseAndBoneMatricesApplyBeforeTheBone) {
    Load();
    const float quarter = 0.70710678f;
    ModelBoneOffset offset{static_cast<uint32_t>(IKB_SHOULDER) | (1u << 30) | (1u << 31), {1, 2, 3},
                           {0, 0, quarter, quarter}};
    m_model->m_boneOffsets.Clear();
    m_model->m_boneOffsets.Add(offset);
    m_model->m_boneOffsets.Add({static_cast<uint32_t>(IKB_GUN) | (1u << 30), {0, -1, 0}, {0, 0, 0, 1}});
    // A rotation of zero length, as files leave it unset, turns nothing.
    m_model->m_boneOffsets.Add({static_cast<uint32_t>(IKB_TIP) | (1u << 31), {0, 0, 0}, {0, 0, 0, 0}});
    // Offsets are applied with a sampled pose, or here with IK present.
    m_model->EnableLook(true);
    Frame(0.1f);
    ExpectNear3(World(IKB_SHOULDER), {1, 2, -127}, OVERRIDE_EPS);
    ExpectNear3(World(IKB_GUN) - World(IKB_SHOULDER), {21, 0, 0}, OVERRIDE_EPS);
    Matrix43 tip;
    EXPECT_TRUE(m_model->GetWorldBoneMatrix(IKB_TIP, &tip));
    EXPECT_NEAR(tip.m[0][1], -1.0f, OVERRIDE_EPS);
    Frame(0.1f);  // not added twice
    ExpectNear3(World(IKB_SHOULDER), {1, 2, -127}, OVERRIDE_EPS);

    // A bone matrix moves by (1, 0, 0) before the bone's own turn of a quarter.
    m_model->m_boneMatrices.Clear();
    m_model->m_boneMatrices.Add({static_cast<uint32_t>(IKB_GUN), {{1, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 1, 0}}});
    m_model->m_boneMatrices.Add({static_cast<uint32_t>(IKB_TIP), {}});  // singular: skipped
    KitMatrix4 matrices[IK_TEST_BONE_COUNT];
    for (KitMatrix4& m : matrices)
        KitMatrixIdentity(&m);
    ModelUtilMatrix43To4x4(TurnAboutZ(1.5707964f, {0, 0, 0}), &matrices[IKB_GUN]);
    ModelApplyBoneMatrices(m_model, matrices, IK_TEST_BONE_COUNT);
    const float origin[3] = {0, 0, 0};
    float moved[3];
    KitMatrixTransformPoint(matrices[IKB_GUN], origin, moved);
    EXPECT_NEAR(moved[0], 0.0f, 1e-5f);
    EXPECT_NEAR(moved[1], 1.0f, 1e-5f);
    EXPECT_EQ(matrices[IKB_TIP].m[0], 1.0f);
}

TEST_F(ModelBoneOverridesTest, DebugHeadScaleNeedsAHeadUnderANeckAndLeavesWithTheSwitch) {
    struct Case {
        const char16_t* file;
        bool scaled;
    };
    for (const Case& c : {Case{u"biped.tmdl2", true}, Case{u"spine.tmdl2", false}}) {
        SCOPED_TRACE(ModelTestNarrow(c.file));
        Load(c.file);
        ModelSetHeadLookEnabled(true);
        Frame(0.1f);
        EXPECT_TRUE(m_model->m_flags & MODEL_FLAG_HEAD_SCALE);
        EXPECT_EQ(m_model->HasBoneScales(), c.scaled);
        if (c.scaled) {
            ASSERT_EQ(m_model->m_boneScales.Count(), 1u);
            EXPECT_EQ(m_model->m_boneScales[0].bone, IKB_NECK);
            EXPECT_EQ(m_model->m_boneScales[0].scale[0], 2.5f);
            EXPECT_EQ(m_model->m_boneScales[0].translationScale[0], 0.5f);
        }
        ModelSetHeadLookEnabled(false);
        Frame(0.1f);
        EXPECT_FALSE(m_model->m_flags & MODEL_FLAG_HEAD_SCALE);
        EXPECT_FALSE(m_model->HasBoneScales());
        m_model->Release();
        m_model = nullptr;
    }
}

}  // namespace
