// Poses, sampling and blending of the skeletal layer against hand-computed values.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "tests/Engine/Model/Kit/KitFixture.h"
#include "tests/Support/TestPlatform.h"

namespace {

constexpr float POSE_EPS = 1e-5f;
// Sine and cosine of 45 degrees, the z and w of a quaternion for a quarter turn about z, since
// quaternions hold half the angle.
const float POSE_S45 = std::sqrt(0.5f);

// Gives each test a new instance of a four-bone skeleton with a local and a world pose to match. A
// test starts controls with Play, runs clock, sampling and world matrices through Pose, then reads
// m_local or calls ExpectWorld.
class KitPoseTest : public TestPlatformFixture {
protected:
    void SetUp() override {
        TestPlatformFixture::SetUp();
        // root at the origin, a child one unit up x, a grandchild one more up x,
        // and a second root.
        m_fix.AddBone("Test:Root", -1, 0, 0, 0, 3.0f);
        // The last argument is the bone's error. It falls from bone to bone, 3, 2, 1, 0.5, which
        // the level of detail test relies on.
        m_fix.AddBone("Test:Arm", 0, 1, 0, 0, 2.0f);
        m_fix.AddBone("Test:Hand", 1, 1, 0, 0, 1.0f);
        m_fix.AddBone("Test:Other", -1, 0, 5, 0, 0.5f);
        // Instantiated after the last AddBone, because adding a bone can move the array the
        // skeleton points to.
        m_instance = KitInstantiateModel(m_fix.Skeleton());
        m_local = KitLocalPoseCreate(4);
        m_world = KitWorldPoseCreate(4);
    }
    void TearDown() override {
        // The instance goes first, while m_fix still holds the skeleton and animations it was
        // given.
        KitFreeModelInstance(m_instance);
        KitLocalPoseFree(m_local);
        KitWorldPoseFree(m_world);
        TestPlatformFixture::TearDown();
    }
    CKitControl* Play(const KitAnimation* animation, KitBlendMode mode = KIT_BLEND_NEIGHBOURHOOD,
                      const KitTrackMask* mask = nullptr, const KitMirrorData* mirror = nullptr) {
        KitControlDesc desc{animation, 0.0, m_instance};
        desc.blendMode = mode;
        desc.trackMask = mask;
        desc.mirror = mirror;
        return KitPlayControl(desc);
    }
    // Puts all controls on one clock, then samples them into the local pose and builds world
    // matrices from that. The order matters, as each step reads what the one before wrote. An
    // allowed error of 0 keeps all four bones animated.
    void Pose(double clock) {
        for (unsigned i = 0; i < m_instance->ControlCount(); ++i)
            m_instance->Control(i)->SetClock(clock);
        KitAccumulateControls(m_instance, 0.0f, m_local);
        KitBuildWorldPose(m_fix.Skeleton(), 0, 4, *m_local, nullptr, 4, m_world);
    }
    void ExpectWorld(uint32_t bone, float x, float y, float z) {
        // Matrices are row-major with the translation in the last row, elements 12 to 14.
        const float* m = m_world->world[bone].m;
        EXPECT_NEAR(m[12], x, POSE_EPS) << "bone " << bone;
        EXPECT_NEAR(m[13], y, POSE_EPS) << "bone " << bone;
        EXPECT_NEAR(m[14], z, POSE_EPS) << "bone " << bone;
    }
    CKitFixture m_fix;
    CKitModelInstance* m_instance = nullptr;
    KitLocalPose* m_local = nullptr;
    KitWorldPose* m_world = nullptr;
};

TEST_F(KitPoseTest, TwoKeyTranslationAtAQuarterMovesTheChildrenAndTheCompositeMatrices) {
    // At 0.25 the root is a quarter of the way from x 0 to x 4, so at 1. The arm and hand add
    // their rest offsets for 2 and 3, and the second root has no track and stays put.
    Play(m_fix.Animation(1.0f, {m_fix.Track("Test:Root", m_fix.Curve(3, {0, 1}, {0, 0, 0, 4, 0, 0}))}));
    Pose(0.25);
    ExpectWorld(0, 1, 0, 0);
    ExpectWorld(1, 2, 0, 0);
    ExpectWorld(2, 3, 0, 0);
    ExpectWorld(3, 0, 5, 0);
    KitMatrix4 composite[4];
    KitBuildComposite(m_fix.Skeleton(), *m_world, 0, 4, composite);
    // Skinning moves a rest-pose vertex of the hand by the root's offset.
    const float vertex[3] = {2, 0, 0};
    float moved[3];
    // The inverse rest matrix takes x 2 to 0 in the hand's own space, and the hand's world matrix
    // then puts it at 3.
    KitMatrixTransformPoint(composite[2], vertex, moved);
    EXPECT_NEAR(moved[0], 3.0f, POSE_EPS);
    EXPECT_NEAR(composite[3].m[12], 0.0f, POSE_EPS);
}

TEST_F(KitPoseTest, QuarterTurnAtHalfTimeTurnsTheChildAboutTheRoot) {
    // Halfway between identity and a half turn about z the blend is (0, 0, 0.5, 0.5), which
    // normalizes to a quarter turn. It swings the arm's offset from (1, 0, 0) to (0, 1, 0). With
    // no position curve the root keeps its rest position.
    Play(m_fix.Animation(1.0f, {m_fix.Track("Test:Root", nullptr, m_fix.Curve(4, {0, 1}, {0, 0, 0, 1, 0, 0, 1, 0}))}));
    Pose(0.5);
    const KitTransform& root = m_local->transforms[0];
    EXPECT_NEAR(root.orientation[2], POSE_S45, POSE_EPS);
    EXPECT_NEAR(root.orientation[3], POSE_S45, POSE_EPS);
    ExpectWorld(1, 0, 1, 0);
    ExpectWorld(2, 0, 2, 0);
}

TEST_F(KitPoseTest, BlendsWeightsMasksAndLayers) {
    struct Case {
        const char* name;
        float weights[2];
        KitBlendMode secondMode;
        float maskArm;  // second control's mask weight of the arm
        float root[3];
        float arm[3];
    };
    // First control: root at (0,0,0), arm at (1,0,0); second: root at (4,0,0),
    // arm at (1,2,0).
    const Case cases[] = {
        {"weights 0.25/0.75", {0.25f, 0.75f}, KIT_BLEND_NEIGHBOURHOOD, 1.0f, {3, 0, 0}, {1, 1.5f, 0}},
        {"masked arm", {0.25f, 0.75f}, KIT_BLEND_NEIGHBOURHOOD, 0.0f, {3, 0, 0}, {1, 0, 0}},
        {"additive half", {1.0f, 0.5f}, KIT_BLEND_ADDITIVE, 1.0f, {2, 0, 0}, {1, 1, 0}},
        {"override quarter", {1.0f, 0.25f}, KIT_BLEND_OVERRIDE, 1.0f, {1, 0, 0}, {1, 0.5f, 0}},
        {"under the fill threshold", {0.1f, 0.0f}, KIT_BLEND_NEIGHBOURHOOD, 1.0f, {0, 0, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The animations live for one case but play on the shared m_instance; tracks find their
        // bones by name, so a fixture with no bones of its own will do.
        CKitFixture anims;
        const KitAnimation* first = anims.Animation(1.0f, {anims.Track("Test:Root", anims.Curve(3, {}, {0, 0, 0}))});
        const KitAnimation* second =
            anims.Animation(1.0f, {anims.Track("Test:Root", anims.Curve(3, {}, {4, 0, 0})),
                                   anims.Track("Test:Arm", anims.Curve(3, {}, {1, 2, 0}))});
        // Weight 1 for all four bones, after which the arm alone gets the case's value.
        KitTrackMask* mask = KitTrackMaskCreate(4, 1.0f);
        KitTrackMaskSet(mask, 1, c.maskArm);
        Play(first)->SetWeight(c.weights[0]);
        Play(second, c.secondMode, mask)->SetWeight(c.weights[1]);
        Pose(0.0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(m_local->transforms[0].position[i], c.root[i], POSE_EPS);
            EXPECT_NEAR(m_local->transforms[1].position[i], c.arm[i], POSE_EPS);
        }
        // Freeing a control takes it out of the instance, so index 0 is the next one until none
        // remain. This has to happen before anims and the mask go away, and it keeps the next case
        // from blending with these controls.
        while (m_instance->ControlCount())
            KitFreeControl(m_instance->Control(0));
        KitTrackMaskFree(mask);
    }
}

// Layers of finite values near the ends of the float range: their sums and
// steps pass the range on the way, and the pose must still come out finite.
TEST_F(KitPoseTest, BlendsOfValuesNearTheFloatLimitStayFinite) {
    constexpr float BIG = 3e38f;
    constexpr float MAX = std::numeric_limits<float>::max();
    struct Case {
        const char* name;
        KitBlendMode secondMode;
        float second;  // the second control's root x; the first's is -BIG
        float root;    // the blended root x
    };
    // The weighted sum is -3e38 - 1.5e38 = -4.5e38, out of range, yet divided by the weight 1.5 it
    // is -3e38 again. Additive really ends at -4.5e38 and is held at -MAX. Override takes half of
    // a step of 6e38, which overflows although its result is 0.
    const Case cases[] = {
        {"neighbourhood sum", KIT_BLEND_NEIGHBOURHOOD, -BIG, -BIG},
        {"plain sum", KIT_BLEND_PLAIN, -BIG, -BIG},
        {"additive past the limit", KIT_BLEND_ADDITIVE, -BIG, -MAX},
        {"override across zero", KIT_BLEND_OVERRIDE, BIG, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKitFixture anims;
        // Scale/shear rides along at the same size, through a constant curve.
        std::vector<float> shear(9, 0.0f);
        shear[0] = -BIG;
        // Two equal keys force a real interpolation at 0.5, so the sampler handles these sizes
        // too, while the scale/shear curve takes the constant path.
        KitTransformTrack firstTrack = anims.Track("Test:Root", anims.Curve(3, {0, 1}, {-BIG, 0, 0, -BIG, 0, 0}));
        firstTrack.scaleShear = anims.Curve(9, {}, shear);
        // Curve took its own copy of the values, so reusing the buffer leaves the first track as
        // it was.
        shear[0] = c.second;
        KitTransformTrack secondTrack = anims.Track("Test:Root", anims.Curve(3, {}, {c.second, 0, 0}));
        secondTrack.scaleShear = anims.Curve(9, {}, shear);
        Play(anims.Animation(1.0f, {firstTrack}))->SetWeight(1.0f);
        Play(anims.Animation(1.0f, {secondTrack}), c.secondMode)->SetWeight(0.5f);
        Pose(0.5);
        const KitTransform& root = m_local->transforms[0];
        const float* values = root.position;
        for (int i = 0; i < 16; ++i)  // position, orientation and scale/shear follow each other
            EXPECT_TRUE(std::isfinite(values[i])) << "value " << i;
        // Compared in units of float precision, because a fixed tolerance such as POSE_EPS means
        // nothing at 3e38.
        EXPECT_FLOAT_EQ(root.position[0], c.root);
        EXPECT_FLOAT_EQ(root.scaleShear[0][0], c.root);
        while (m_instance->ControlCount())
            KitFreeControl(m_instance->Control(0));
    }
}

TEST_F(KitPoseTest, AWeightUnderTheFillThresholdIsToppedUpWithRest) {
    // The total weight becomes 0.2, so x is 1.0 / 0.2 = 5. Plain normalizing by 0.1 would give the
    // full 10.
    Play(m_fix.Animation(1.0f, {m_fix.Track("Test:Root", m_fix.Curve(3, {}, {10, 0, 0}))}))->SetWeight(0.1f);
    Pose(0.0);
    // 0.1 of (10,0,0) and 0.1 of rest (0,0,0).
    EXPECT_NEAR(m_local->transforms[0].position[0], 5.0f, POSE_EPS);
}

TEST_F(KitPoseTest, MirroredControlTakesThePartnersReflectedSample) {
    CKitFixture fix;
    fix.AddBone("M:Root", -1, 0, 0, 0);
    fix.AddBone("M:Left", 0, -1, 0, 0);
    fix.AddBone("M:Right", 0, 1, 0, 0);
    CKitModelInstance* instance = KitInstantiateModel(fix.Skeleton());
    // Header, partners {0, 2, 1} at 16, axes {0, 0, 0} at 22.
    std::vector<uint8_t> bytes(25, 0);
    // The second word is the bone count and the last two are the table offsets. Three 16-bit
    // partners fill bytes 16 to 21 and three axis bytes 22 to 24, 25 in all. The root is its own
    // partner, while left and right swap.
    const uint32_t header[4] = {0, 3, 16, 22};
    std::memcpy(bytes.data(), header, sizeof(header));
    const uint16_t partners[3] = {0, 2, 1};
    std::memcpy(bytes.data() + 16, partners, sizeof(partners));
    const KitMirrorData mirror{bytes.data(), static_cast<uint32_t>(bytes.size())};
    // Left raised and turned a quarter about z.
    const KitAnimation* anim = fix.Animation(
        1.0f, {fix.Track("M:Left", fix.Curve(3, {}, {-1, 2, 0}), fix.Curve(4, {}, {0, 0, POSE_S45, POSE_S45}))});
    KitControlDesc desc{anim, 0.0, instance};
    desc.mirror = &mirror;
    KitPlayControl(desc);
    KitLocalPose* pose = KitLocalPoseCreate(3);
    KitAccumulateControls(instance, 0.0f, pose);
    const KitTransform& right = pose->transforms[2];
    // Left's sample (-1, 2, 0) reflected in x gives (1, 2, 0).
    EXPECT_NEAR(right.position[0], 1.0f, POSE_EPS);
    EXPECT_NEAR(right.position[1], 2.0f, POSE_EPS);
    EXPECT_NEAR(right.orientation[2], -POSE_S45, POSE_EPS);  // the turn runs the other way
    const KitTransform& left = pose->transforms[1];
    EXPECT_NEAR(left.position[0], -1.0f, POSE_EPS);  // the right's rest, reflected
    EXPECT_NEAR(left.position[1], 0.0f, POSE_EPS);

    // Damaged mirror data is refused and leaves the pose alone.
    const uint16_t outside = 7;
    // Byte 18 is the second partner entry, and 7 is not one of the three bones.
    std::memcpy(bytes.data() + 18, &outside, sizeof(outside));
    EXPECT_FALSE(KitMirrorDataCheck(mirror, 3));
    EXPECT_FALSE(KitLocalPoseMirror(mirror, pose));
    // Still the 2 from before. Had the swap gone ahead, the right bone would have taken the left's
    // y of 0.
    EXPECT_NEAR(pose->transforms[2].position[1], 2.0f, POSE_EPS);
    // 20 bytes end inside the partner table, which runs to 22.
    const KitMirrorData shortData{bytes.data(), 20};
    // The good partner is put back, so the two refusals that follow come from the short size and
    // from the wrong bone count alone.
    std::memcpy(bytes.data() + 18, &partners[1], sizeof(uint16_t));
    EXPECT_TRUE(KitMirrorDataCheck(mirror, 3));
    EXPECT_FALSE(KitMirrorDataCheck(shortData, 3));
    EXPECT_FALSE(KitMirrorDataCheck(mirror, 4));
    KitLocalPoseFree(pose);
    KitFreeModelInstance(instance);
}

TEST_F(KitPoseTest, EaseInOverHalfASecondFromAQuarter) {
    CKitControl* control = Play(m_fix.Animation(1.0f, {}));
    control->SetWeight(0.8f);
    // The ramp runs from clock 0.25 to 0.75 along a cubic with control values 0, 0, 1, 1, which is
    // 3u² - 2u³. At 0.375 u is 0.25, giving 0.1875 - 0.03125 = 0.15625 of the 0.8 weight. Before
    // the ramp the factor is 0 and after it 1.
    control->SetEase(KIT_EASE_IN, {0.25, 0.75, {0, 0, 1, 1}});
    control->SetEaseFlags(KIT_EASE_IN);
    const struct {
        double clock;
        float weight;
    } cases[] = {{0.0, 0.0f}, {0.25, 0.0f}, {0.375, 0.8f * 0.15625f}, {0.5, 0.4f}, {0.75, 0.8f}, {2.0, 0.8f}};
    for (const auto& c : cases) {
        control->SetClock(c.clock);
        EXPECT_NEAR(control->EffectiveWeight(), c.weight, POSE_EPS) << c.clock;
    }
    // The clock is still 2.0, where the weight was 0.8, so the zero comes from the control being
    // inactive.
    control->SetActive(false);
    EXPECT_EQ(control->EffectiveWeight(), 0.0f);
}

TEST_F(KitPoseTest, ClockLoopsAndCompletion) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        float duration;
        float rate;
        uint32_t loops;
        double clock;
        double localTime;
        int64_t loopIndex;
        double completion;
    };
    // Completion is duration * loops / rate: 2 * 2 / 1 = 4, and at double rate 2 * 1 / 2 = 1. A
    // loop count of 0 or a rate of 0 never completes, hence infinity. Without an end, clock 5 on a
    // 2 second animation is loop 2 at time 1; running backwards, -0.5 wraps to 1.5 in loop -1.
    const Case cases[] = {
        {2.0f, 1.0f, 2, 3.0, 1.0, 1, 4.0},     // second loop
        {2.0f, 1.0f, 2, 5.0, 2.0, 2, 4.0},     // holds the last frame
        {2.0f, 2.0f, 1, 0.5, 1.0, 0, 1.0},     // double rate
        {2.0f, 1.0f, 0, 5.0, 1.0, 2, inf},     // loops for ever
        {2.0f, -1.0f, 0, 0.5, 1.5, -1, inf},   // backwards wraps from the end
        {0.0f, 1.0f, 3, 5.0, 0.0, 0, 0.0},     // zero duration
        {nan, 1.0f, 3, 5.0, 0.0, 0, 0.0},      // non-finite duration
        {2.0f, 0.0f, 1, 5.0, 0.0, 0, inf},     // stopped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.duration << " " << c.rate << " " << c.loops << " " << c.clock);
        CKitControl* control = Play(m_fix.Animation(c.duration, {}));
        control->SetRate(c.rate);
        control->SetLoopCount(c.loops);
        control->SetClock(c.clock);
        // A tolerance suits the finite local time. Completion can be infinite, and infinity minus
        // infinity is NaN, so that one is compared exactly.
        EXPECT_NEAR(control->LocalTime(), c.localTime, 1e-9);
        EXPECT_EQ(control->LoopIndex(), c.loopIndex);
        EXPECT_EQ(control->CompletionClock(), c.completion);
        KitFreeControl(control);
    }
}

TEST_F(KitPoseTest, CompletedControlsAreFreedOnlyWhenTheyAskedForIt) {
    CKitControl* keep = Play(m_fix.Animation(1.0f, {}));
    CKitControl* drop = Play(m_fix.Animation(1.0f, {}));
    drop->SetFreeOnCompletion(true);
    // One control is past its end but did not ask to be freed, the other asked but is only
    // halfway, so both must survive the first call.
    keep->SetClock(2.0);
    drop->SetClock(0.5);
    m_instance->FreeCompletedControls();
    EXPECT_EQ(m_instance->ControlCount(), 2u);
    // Landing exactly on the end already counts as complete.
    drop->SetClock(1.0);
    m_instance->FreeCompletedControls();
    ASSERT_EQ(m_instance->ControlCount(), 1u);
    EXPECT_EQ(m_instance->Control(0), keep);
}

TEST_F(KitPoseTest, ComposeMatchesTheMatrixProduct) {
    KitTransform a, b;
    KitTransformIdentity(&a);
    KitTransformIdentity(&b);
    a.position[0] = 1;
    a.position[2] = -2;
    // Four halves make a unit quaternion, a third of a turn about the (1, 1, 1) diagonal. It does
    // not commute with b's turn about z, so composing in the wrong order gives a different matrix.
    a.orientation[0] = 0.5f;
    a.orientation[1] = 0.5f;
    a.orientation[2] = 0.5f;
    a.orientation[3] = 0.5f;
    a.scaleShear[0][0] = 2;
    a.scaleShear[1][1] = 3;
    a.scaleShear[0][1] = 0.5f;
    // All three parts are flagged, so none is skipped as unset when composing or building
    // matrices.
    a.flags = b.flags = KIT_TRANSFORM_POSITION | KIT_TRANSFORM_ORIENTATION | KIT_TRANSFORM_SCALE_SHEAR;
    b.position[1] = 4;
    b.orientation[2] = POSE_S45;
    b.orientation[3] = POSE_S45;
    b.scaleShear[2][2] = 0.5f;
    KitMatrix4 ma, mb, expected, got;
    KitTransformToMatrix(a, &ma);
    KitTransformToMatrix(b, &mb);
    KitMatrixMultiply(mb, ma, &expected);  // b first, then a
    KitTransform composed = a;
    // Compose puts b before the transform it is called on, the way a child's transform goes before
    // its parent's. It works in place, so a copy of a is used and reset before the second half.
    KitTransformCompose(&composed, b);
    KitTransformToMatrix(composed, &got);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(got.m[i], expected.m[i], 1e-5f) << i;
    KitMatrixMultiply(ma, mb, &expected);  // a first, then b
    composed = a;
    // The other order: here the transform it is called on is applied first and b follows.
    KitTransformPreCompose(&composed, b);
    KitTransformToMatrix(composed, &got);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(got.m[i], expected.m[i], 1e-5f) << i;
}

TEST_F(KitPoseTest, RebuildingABoneMovesOnlyItsDescendants) {
    KitLocalPoseRest(m_fix.Skeleton(), 0, 4, m_local);
    KitMatrix4 offset;
    KitMatrixIdentity(&offset);
    offset.m[14] = 10.0f;
    // The offset is applied at the roots, so both chains rise by 10 in z and the children inherit
    // it.
    KitBuildWorldPose(m_fix.Skeleton(), 0, 4, *m_local, &offset, 4, m_world);
    ExpectWorld(2, 2, 0, 10);
    ExpectWorld(3, 0, 5, 10);
    // Changing the local pose leaves the world matrices as they were until the rebuild.
    m_local->transforms[1].position[1] = 1.0f;
    // The hand follows the arm from y 0 to 1. Bone 3 comes later in the array but does not descend
    // from the arm, so it must not move.
    KitRebuildWorldBone(m_fix.Skeleton(), 1, *m_local, &offset, m_world);
    ExpectWorld(1, 1, 1, 10);
    ExpectWorld(2, 2, 1, 10);
    ExpectWorld(3, 0, 5, 10);
}

TEST_F(KitPoseTest, LevelOfDetailLeavesLowErrorBonesAtRest) {
    // Counts the leading bones whose error is above the given one: of 3, 2, 1 and 0.5, two exceed
    // 1.5. A prefix is enough because errors fall along the array.
    EXPECT_EQ(m_fix.Skeleton().BoneCountForError(0.0f), 4u);
    EXPECT_EQ(m_fix.Skeleton().BoneCountForError(1.5f), 2u);
    EXPECT_EQ(m_fix.Skeleton().BoneCountForError(10.0f), 0u);
    Play(m_fix.Animation(1.0f, {m_fix.Track("Test:Root", m_fix.Curve(3, {}, {1, 0, 0})),
                                m_fix.Track("Test:Hand", m_fix.Curve(3, {}, {1, 7, 0}))}));
    // The hand is bone 2, beyond the two that are kept, so its key with y 7 is ignored and it
    // stays at rest.
    KitAccumulateControls(m_instance, 1.5f, m_local);
    EXPECT_NEAR(m_local->transforms[0].position[0], 1.0f, POSE_EPS);
    EXPECT_NEAR(m_local->transforms[2].position[1], 0.0f, POSE_EPS);
    EXPECT_EQ(m_fix.Skeleton().FindBone("Test:Hand"), 2);
    EXPECT_EQ(m_fix.Skeleton().FindBone("Test:Foot"), -1);
}

TEST_F(KitPoseTest, LocalPoseNeedsAlignedMemory) {
    alignas(16) uint8_t memory[512];
    // Leaves 4 spare bytes, so a pose wrongly built at the shifted address would still lie inside
    // the buffer.
    ASSERT_LE(KitLocalPoseBytes(3), sizeof(memory) - 4);
    EXPECT_EQ(KitLocalPoseBuild(3, memory + 4), nullptr);
    KitLocalPose* pose = KitLocalPoseBuild(3, memory);
    ASSERT_NE(pose, nullptr);
    // A new pose starts with identity rotations, right up to its last bone.
    EXPECT_EQ(pose->transforms[2].orientation[3], 1.0f);
}

}  // namespace

namespace {

TEST_F(KitPoseTest, ConstantTracksAndModulationUnderAMask) {
    struct Case {
        const char* name;
        KitTransformTrack track;
        bool constant;
    };
    // What counts is whether the values move, not the kind of curve: two keys that hold the same
    // point are constant, and one changed component is enough to make a track vary.
    const Case cases[] = {
        {"constant kind", m_fix.Track("a", m_fix.Curve(3, {}, {1, 2, 3})), true},
        {"keys with one value", m_fix.Track("a", m_fix.Curve(3, {0, 1}, {1, 2, 3, 1, 2, 3})), true},
        {"keys that move", m_fix.Track("a", m_fix.Curve(3, {0, 1}, {1, 2, 3, 1, 2, 4})), false},
        {"no curves", m_fix.Track("a", nullptr), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KitTrackIsConstant(c.track), c.constant) << c.name;

    KitLocalPoseRest(m_fix.Skeleton(), 0, 4, m_local);
    KitLocalPose* target = KitLocalPoseCreate(4);
    KitLocalPoseRest(m_fix.Skeleton(), 0, 4, target);
    for (uint32_t bone = 0; bone < 4; ++bone)
        target->transforms[bone].position[2] = 8.0f;
    KitTrackMask* mask = KitTrackMaskCreate(4, 0.0f);
    KitTrackMaskSet(mask, 2, 1.0f);
    KitTrackMaskSet(mask, 3, 0.5f);
    // The mask picks a point between the two weights: 0.25 + (0.75 - 0.25) * mask. That is 0.25,
    // 0.75 and 0.5 for masks 0, 1 and 0.5, and the target's z of 8 turns it into 2, 6 and 4.
    KitLocalPoseModulate(m_local, *target, 0.25f, 0.75f, mask);
    EXPECT_NEAR(m_local->transforms[0].position[2], 2.0f, POSE_EPS);  // 0.25 of the way
    EXPECT_NEAR(m_local->transforms[2].position[2], 6.0f, POSE_EPS);  // 0.75
    EXPECT_NEAR(m_local->transforms[3].position[2], 4.0f, POSE_EPS);  // 0.5
    KitTrackMaskFree(mask);
    KitLocalPoseFree(target);
}

// ---- Against plain scalar forms, bit for bit ----------------------------------------
//
// The pose and sampling loops are written for speed (four-lane products,
// one knot search shared by curves on the same knots); these plain forms
// are what they must reproduce exactly.

void ReferenceCurveSample(const KitCurve& curve, float t, float* out) {
    const uint32_t dim = curve.dimension;
    if (curve.kind == KIT_CURVE_CONSTANT || curve.knotCount == 0) {
        std::memcpy(out, curve.values, sizeof(float) * dim);
        return;
    }
    const float* knots = curve.knots;
    const uint32_t n = curve.knotCount;
    // Written as a negated comparison so that a NaN time also takes the first key; t <= knots[0]
    // would let it through to the search.
    if (!(t > knots[0])) {
        std::memcpy(out, curve.values, sizeof(float) * dim);
        return;
    }
    // From the last knot on the last key holds. This also guarantees t < knots[hi] when the search
    // starts.
    if (t >= knots[n - 1]) {
        std::memcpy(out, curve.values + (n - 1) * dim, sizeof(float) * dim);
        return;
    }
    uint32_t lo = 0, hi = n - 1;
    // Keeps knots[lo] <= t < knots[hi]. Among equal knots lo ends on the last one: with 0, 1, 1, 2
    // and t = 1 it stops at index 2, so a step shows its new value at once.
    while (hi - lo > 1) {
        const uint32_t mid = lo + (hi - lo) / 2;
        (knots[mid] <= t ? lo : hi) = mid;
    }
    const float span = knots[hi] - knots[lo];
    const float u = span > 0.0f ? (t - knots[lo]) / span : 0.0f;
    const float* a = curve.values + lo * dim;
    const float* b = curve.values + hi * dim;
    // A quaternion and its negative are the same rotation. A negative dot product means the keys
    // lie on opposite sides, so b is negated to blend along the shorter way.
    const bool flip = dim == 4 && a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3] < 0.0f;
    const float sign = flip ? -u : u;
    for (uint32_t i = 0; i < dim; ++i)
        out[i] = a[i] * (1.0f - u) + b[i] * sign;
    // A linear blend of unit quaternions comes out shorter than 1 and has to be scaled back.
    if (dim == 4)
        KitQuatNormalize(out);
}

TEST(KitReferenceTest, SamplingMatchesAPlainBinarySearchOverRandomCurves) {
    // A fixed seed replays the same curves on every run, so the round and time in a failure
    // message can be reproduced.
    std::mt19937 random(5859);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    CKitFixture fix;
    for (int i = 0; i < 8; ++i)
        fix.AddBone(("Test:Bone" + std::to_string(i)).c_str(), i - 1, 1, 0, 0);
    for (int round = 0; round < 40; ++round) {
        // Knots with repeats (a step in the animation); some tracks share one
        // knot array between position and orientation, some have their own.
        const uint32_t count = 1 + random() % 12;
        std::vector<float> knots(count);
        // Rounding to quarters leaves 17 possible values between -2 and 2, so repeated knots come
        // up often.
        for (float& k : knots)
            k = std::round(value(random) * 4.0f) / 4.0f;
        // The search needs ascending knots.
        std::sort(knots.begin(), knots.end());
        std::vector<KitTransformTrack> tracks;
        for (int bone = 0; bone < 8; ++bone) {
            const auto values = [&](uint32_t dim) {
                std::vector<float> v(dim * count);
                for (float& x : v)
                    x = value(random);
                return v;
            };
            KitCurve* position = fix.Curve(3, knots, values(3));
            KitCurve* orientation = fix.Curve(4, knots, values(4));
            // Bones 0, 3 and 6 get no knots and so a constant scale curve. The values made for it
            // here can be fewer than nine, so the pointer is replaced below with a full set.
            KitCurve* scale = fix.Curve(9, bone % 3 ? knots : std::vector<float>{}, values(bone % 3 ? 9 : 1));
            // Odd bones use the very same array for both curves and even bones use equal copies,
            // so a search shared through the pointer and separate searches are both tested.
            if (bone % 2)
                orientation->knots = position->knots;  // one array for both
            scale->dimension = 9;
            if (!(bone % 3))
                scale->values = fix.Curve(9, {}, values(9))->values;
            const std::string name = "Test:Bone" + std::to_string(bone);
            KitTransformTrack track = fix.Track(name.c_str(), position, orientation);
            track.scaleShear = scale;
            tracks.push_back(track);
        }
        // Times outside the range and NaN take the clamped paths. The knots themselves are added
        // next, as that is where an off-by-one in the search would show.
        std::vector<float> times = {knots.front() - 1.0f, knots.back() + 1.0f, std::nanf("")};
        times.insert(times.end(), knots.begin(), knots.end());
        for (int i = 0; i < 20; ++i)
            times.push_back(value(random));
        for (float t : times) {
            for (const KitTransformTrack& track : tracks) {
                KitTransform rest, got, expected;
                KitTransformIdentity(&rest);
                KitTrackSample(rest, track, t, &got);
                // Starting from rest gives parts no curve writes the same content as the sampler's
                // own start.
                expected = rest;
                ReferenceCurveSample(*track.position, t, expected.position);
                ReferenceCurveSample(*track.orientation, t, expected.orientation);
                ReferenceCurveSample(*track.scaleShear, t, &expected.scaleShear[0][0]);
                expected.flags = KIT_TRANSFORM_POSITION | KIT_TRANSFORM_ORIENTATION | KIT_TRANSFORM_SCALE_SHEAR;
                // Comparing bytes catches a last-bit difference, and even a zero of the other
                // sign, which a float comparison would accept.
                ASSERT_EQ(std::memcmp(&got, &expected, sizeof(got)), 0) << "round " << round << " t " << t;
                float curve[9];
                // Sampling the curve alone must give the same bits as sampling it as part of a
                // track.
                KitCurveSample(*track.orientation, t, curve);
                ASSERT_EQ(std::memcmp(curve, expected.orientation, sizeof(float) * 4), 0);
            }
        }
    }
}

void ReferenceMatrix(const KitTransform& t, KitMatrix4* out) {
    const float x = t.orientation[0], y = t.orientation[1], z = t.orientation[2], w = t.orientation[3];
    // The rotation for column vectors. It is multiplied by scale/shear on the right, so
    // scale/shear acts on a point before the turn.
    const float r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                           {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                           {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
    float linear[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            linear[i][j] = t.flags & KIT_TRANSFORM_SCALE_SHEAR
                               ? r[i][0] * t.scaleShear[0][j] + r[i][1] * t.scaleShear[1][j] + r[i][2] * t.scaleShear[2][j]
                               : r[i][j];
    // Swaps rows and columns, since the engine's matrices take row vectors. Position then goes
    // into elements 12 to 14.
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            out->m[row * 4 + col] = linear[col][row];
        out->m[row * 4 + 3] = 0.0f;
    }
    for (int i = 0; i < 3; ++i)
        out->m[12 + i] = t.position[i];
    out->m[15] = 1.0f;
}

// With row vectors a applies first and b second. The four products are added from left to right,
// and that order matters because the results are compared bit for bit.
KitMatrix4 ReferenceProduct(const KitMatrix4& a, const KitMatrix4& b) {
    KitMatrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i * 4 + j] = a.m[i * 4] * b.m[j] + a.m[i * 4 + 1] * b.m[4 + j] + a.m[i * 4 + 2] * b.m[8 + j] +
                             a.m[i * 4 + 3] * b.m[12 + j];
    return r;
}

TEST(KitReferenceTest, WorldAndCompositeMatricesMatchPlainProducts) {
    std::mt19937 random(17);
    std::uniform_real_distribution<float> value(-3.0f, 3.0f);
    // Chains, branches (a parent other than the bone before) and two roots.
    const int parents[] = {-1, 0, 1, 2, 1, 4, -1, 6, 0, 8, 3, 10};
    constexpr uint32_t COUNT = sizeof(parents) / sizeof(parents[0]);
    CKitFixture fix;
    for (uint32_t i = 0; i < COUNT; ++i)
        fix.AddBone(("Test:Bone" + std::to_string(i)).c_str(), parents[i], value(random), value(random), 0);
    // Inverse rest matrices with every element set.
    for (uint32_t i = 0; i < COUNT; ++i)
        for (auto& row : const_cast<ModelBoneData&>(fix.Skeleton().Data()->Bones[i]).InverseWorld4x4)
            for (float& e : row)
                e = value(random);
    KitLocalPose* local = KitLocalPoseCreate(COUNT);
    KitWorldPose* world = KitWorldPoseCreate(COUNT);
    std::vector<KitMatrix4> composite(COUNT);
    for (int round = 0; round < 20; ++round) {
        for (uint32_t i = 0; i < COUNT; ++i) {
            KitTransform& t = local->transforms[i];
            // The reference uses position and orientation whatever the flags say and tests just
            // the scale/shear flag, so random flags check that the fast form does likewise.
            t.flags = random() % 8;
            for (float& p : t.position)
                p = value(random);
            for (float& q : t.orientation)
                q = value(random);
            // The rotation formula holds for unit quaternions.
            KitQuatNormalize(t.orientation);
            for (auto& row : t.scaleShear)
                for (float& e : row)
                    e = value(random);
        }
        KitMatrix4 offset;
        KitTransform offsetTransform = local->transforms[round % COUNT];
        ReferenceMatrix(offsetTransform, &offset);
        // Odd rounds pass an offset and even rounds pass null, so roots are checked both ways.
        const bool withOffset = round % 2;
        // Runs from 12 down to 9, so in some rounds up to three of the last bones must use their
        // rest transform in place of the random local one.
        const uint32_t lodCount = COUNT - round % 4;
        KitBuildWorldPose(fix.Skeleton(), 0, COUNT, *local, withOffset ? &offset : nullptr, lodCount, world);
        KitBuildComposite(fix.Skeleton(), *world, 0, COUNT, composite.data());
        std::vector<KitMatrix4> expected(COUNT);
        for (uint32_t i = 0; i < COUNT; ++i) {
            KitMatrix4 m;
            // Parents precede their children in the table, so expected[parents[i]] is filled in by
            // the time it is read. A root without an offset uses its own matrix directly, with no
            // extra product that could alter bits.
            ReferenceMatrix(i < lodCount ? local->transforms[i] : fix.Skeleton().BoneLocal(i), &m);
            expected[i] = parents[i] >= 0 ? ReferenceProduct(m, expected[parents[i]])
                          : withOffset    ? ReferenceProduct(m, offset)
                                          : m;
            ASSERT_EQ(std::memcmp(&world->world[i], &expected[i], sizeof(KitMatrix4)), 0) << round << " " << i;
            // The inverse rest matrix comes first, taking a vertex into the bone's space, and the
            // world matrix then places it.
            const KitMatrix4 skin = ReferenceProduct(fix.Skeleton().BoneInverseWorld(i), expected[i]);
            ASSERT_EQ(std::memcmp(&composite[i], &skin, sizeof(KitMatrix4)), 0) << round << " " << i;
            // Checks the single-transform function too. m is computed again because past lodCount
            // it holds the rest transform, not the local one.
            KitMatrix4 single;
            KitTransformToMatrix(local->transforms[i], &single);
            ReferenceMatrix(local->transforms[i], &m);
            ASSERT_EQ(std::memcmp(&single, &m, sizeof(m)), 0);
        }
    }
    KitLocalPoseFree(local);
    KitWorldPoseFree(world);
}

}  // namespace
