// Bone constraints on the sample's head bone (10 above the spine, which is
// 10 above the root; +z is down): the time step, drag, the teleport guard,
// animated blending, links, the collision callback, the definitions round
// trip, creation from the model file and recovery from a bad transform.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Engine/Model/ModelBoneConstraintInt.h"
#include "Engine/Model/ModelInt.h"
#include "tests/Engine/Model/ModelSceneLog.h"
#include "tests/Support/LogCapture.h"

namespace {

// Loads a small three-bone model without animations, puts constraints on its bones and compares
// the simulated point, the local pose and the world pose with values worked out by hand. The tests
// drive the code at two depths: Step calls the solver alone with a chosen time, while Pass goes
// through a whole animate pass before HeadWorld reads the result. The state lives in the one model
// the fixture holds, so a case that reuses it first clears the constraints and puts the local pose
// back to rest. Cases that need a model of their own release the previous one before loading
// again.
constexpr float BC_TEST_EPS = 1e-3f;

// Limits so wide that they stay out of the way: the angles end just below pi, and the spring
// distances of 100 and 200 dwarf the bone's length of 10. Entries not set here keep the
// definition's defaults, so a test sets just the parameters it is about.
BoneConstraintDef BcTestDef(uint32_t flags) {
    BoneConstraintDef def;
    def.bone = ModelTestToken("head");
    def.flags = flags;
    def.params[BCP_ANGLE_SOFT] = 3.0f;
    def.params[BCP_ANGLE_HARD] = 3.1f;
    def.params[BCP_COMPRESS_SOFT] = 100.0f;
    def.params[BCP_COMPRESS_HARD] = 200.0f;
    def.params[BCP_STRETCH_SOFT] = 100.0f;
    def.params[BCP_STRETCH_HARD] = 200.0f;
    return def;
}

class ModelBoneConstraintTest : public ModelSceneTest {
protected:
    // Each changed sample under a name of its own: the file manager keeps
    // files it loaded.
    CModel* LoadStatic(const std::function<void(CModelFileBuilder&, ModelFileContent&)>& more = {},
                       const char16_t* name = u"box.tmdl2") {
        // The caller's edits run last, on content already stripped of effects and animations, so
        // the constraints start from the rest pose. The result replaces m_model without releasing
        // it, so a test that loads twice has to release the first model itself.
        m_model = Load(
            [&](CModelFileBuilder& b, ModelFileContent& content) {
                DropEffects(content);
                DropAnimations(content);
                if (more)
                    more(b, content);
            },
            0, name);
        return m_model;
    }
    void TearDown() override {
        // Tests that load in a loop release the model themselves and set the pointer to null,
        // which keeps this from releasing it a second time.
        if (m_model)
            m_model->Release();
        ModelSceneTest::TearDown();
    }
    BoneConstraint& Only() {
        // A function that returns a value cannot use ASSERT_EQ, so a wrong count is recorded and
        // the code still goes on to read the first entry.
        EXPECT_EQ(m_model->m_constraintc->constraints.Count(), 1u);
        return *m_model->m_constraintc->constraints[0];
    }
    // Runs the constraints alone on the poses as they stand, with the root matrix taken from the
    // model's current transform. Nothing here resets the local pose, so callers with several cases
    // do that themselves.
    void Step(float dt) {
        KitMatrix4 root;
        m_model->TransformToKit(&root);
        m_model->BoneConstraintApplyAll(root, dt);
    }
    // A whole animate pass covering dt.
    void Pass(float dt) {
        // Written directly in place of a running clock, so that the pass covers exactly dt.
        m_model->m_timeSinceAnimate = dt;
        m_model->m_flags &= ~MODEL_FLAG_SYNCHRONOUS_PASS;
        ModelAnimate(m_model, false);
    }
    void MoveTo(float x) {
        // Element 3 is the x translation, the end of the first row. The flag goes with it, because
        // writing the matrix alone does not tell the model that it has moved.
        m_model->m_transform[3] = x;
        m_model->m_flags |= MODEL_FLAG_TRANSFORM_CHANGED;
    }
    Coord3f HeadWorld() {
        Coord3f p;
        // Bone 2 is the head; the root is 0 and the spine 1. The answer comes from the world pose,
        // so a pass has to run after a move before it shows here.
        m_model->GetWorldBonePosition(2, &p);
        return p;
    }

    CModel* m_model = nullptr;
};

// From rest at z -20, a step of 0.25 at speed 1 ends at -19.75. Two frames of 0.3e-6 add up to
// 0.6e-6, still below the microsecond, so they wait in leftover and the point stays put. Two
// seconds are cut to 0.5, giving -19.5, and the other 1.5 are dropped, not carried over.
TEST_F(ModelBoneConstraintTest, TimeStepsAreGatheredBelowAMicrosecondAndCappedAtHalfASecond) {
    struct Case {
        const char* name;
        std::vector<float> frames;
        float z;         // the simulated point after the frames
        float leftover;  // time not yet stepped
    };
    // Gravity 1/384 is a speed of 1 down: the point moves by the step.
    const Case cases[] = {{"no time", {0.0f}, -20.0f, 0.0f},
                          {"two tiny frames", {0.3e-6f, 0.3e-6f}, -20.0f, 0.6e-6f},
                          {"a quarter", {0.25f}, -19.75f, 0.0f},
                          {"two seconds", {2.0f}, -19.5f, 0.0f}};
    LoadStatic();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing first makes the next definition create a fresh record, whose point starts at
        // the head's rest place instead of going on from the last case.
        m_model->ClearBoneConstraints();
        KitLocalPoseRest(*m_model->m_skeleton, 0, 3, m_model->m_localPose);
        BoneConstraintDef def = BcTestDef(BONE_CONSTRAINT_DISTANCE);
        def.params[BCP_GRAVITY] = 1.0f / 384.0f;
        m_model->SetBoneConstraint(def, false);
        // The gathered time belongs to the constraint component, not to a single constraint. The
        // second case ends with 0.6e-6 in it, which must not reach the third.
        m_model->m_constraintc->leftover = 0.0f;
        for (float dt : c.frames)
            Step(dt);
        EXPECT_NEAR(Only().worldPosition.z, c.z, 1e-5f);
        // The tolerance is far below 0.6e-6, so gathered time cannot pass for zero.
        EXPECT_NEAR(m_model->m_constraintc->leftover, c.leftover, 1e-9f);
    }
}

TEST_F(ModelBoneConstraintTest, DragSlowsThePointButNeverReversesIt) {
    struct Case {
        float drag;
        float velocity;  // down, after one step of 0.5
    };
    // f = 1 - 0.5 x drag: 1, 0.5, and -0.5, which would turn it back.
    const Case cases[] = {{0.0f, 1.0f}, {1.0f, 0.5f}, {3.0f, 0.0f}};
    LoadStatic();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drag);
        m_model->ClearBoneConstraints();
        KitLocalPoseRest(*m_model->m_skeleton, 0, 3, m_model->m_localPose);
        BoneConstraintDef def = BcTestDef(BONE_CONSTRAINT_DISTANCE);
        def.params[BCP_GRAVITY] = 1.0f / 384.0f;
        def.params[BCP_DRAG] = c.drag;
        m_model->SetBoneConstraint(def, false);
        // A step of 0.5 is exactly the cap, so nothing is cut off or left over. The fall speed of
        // 1 is multiplied by f, and a negative f counts as 0.
        Step(0.5f);
        EXPECT_NEAR(Only().distanceVelocity.z, c.velocity, 1e-5f);
        EXPECT_NEAR(Only().distanceVelocity.x, 0.0f, 1e-6f);
    }
}

TEST_F(ModelBoneConstraintTest, TeleportCarriesThePointWhileAShortMoveSwingsIt) {
    struct Case {
        float move;
        bool carried;
    };
    // The two moves lie on either side of the guard's limit for one pass.
    const Case cases[] = {{200.0f, true}, {50.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        LoadStatic();
        m_model->SetBoneConstraint(BcTestDef(BONE_CONSTRAINT_ANGLE), false);
        // The move is measured against where the parent was in the pass before, so one pass has to
        // run at the origin first.
        Pass(0.1f);
        MoveTo(c.move);
        Pass(0.1f);
        const BoneConstraint& constraint = Only();
        const Coord3f head = HeadWorld();
        // A carried point shifts by the full 200 with its parent and keeps its height, and no
        // swing speed comes of the jump.
        if (c.carried) {
            EXPECT_NEAR(constraint.worldPosition.x, c.move, BC_TEST_EPS);
            EXPECT_NEAR(constraint.worldPosition.z, -20.0f, BC_TEST_EPS);
            EXPECT_NEAR(constraint.angularSpeed, 0.0f, BC_TEST_EPS);
            EXPECT_NEAR(head.x, c.move, BC_TEST_EPS);
        } else {
            // The point lags behind its parent: the bone swings back.
            EXPECT_LT(constraint.worldPosition.x, c.move - 1.0f);
            EXPECT_LT(head.x, c.move - 1.0f);
            // The rest length holds without the distance spring.
            const float dx = head.x - c.move;
            // The spine is at x = move and z = -10, so dx and dz run from the spine to the head
            // and give the bone's length.
            const float dz = head.z + 10.0f;
            EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 10.0f, BC_TEST_EPS);
        }
        m_model->Release();
        m_model = nullptr;
    }
}

// 500 is more than the 200 that counts as a teleport in the test above, yet nothing jumps: the
// constraint is created after the move and takes the head's current world position as its start.
// Starting from the origin would make the next pass look like a leap of 500.
TEST_F(ModelBoneConstraintTest, AModelCreatedAwayFromTheOriginIsNoTeleport) {
    LoadStatic();
    MoveTo(500.0f);
    // The world pose has to be at 500 before the constraint reads it.
    Pass(0.1f);
    m_model->SetBoneConstraint(BcTestDef(BONE_CONSTRAINT_ANGLE), false);
    // Checked before the next pass, so this is the starting value itself and not a result of the
    // simulation.
    EXPECT_NEAR(Only().worldPosition.x, 500.0f, BC_TEST_EPS);
    Pass(0.1f);
    EXPECT_NEAR(Only().worldPosition.x, 500.0f, BC_TEST_EPS);
    EXPECT_NEAR(HeadWorld().x, 500.0f, BC_TEST_EPS);
}

TEST_F(ModelBoneConstraintTest, AnimBlendOneFollowsTheAnimationAndZeroHangsUnderGravity) {
    struct Case {
        float animBlend;
        bool hangs;
    };
    const Case cases[] = {{1.0f, false}, {0.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.animBlend);
        LoadStatic();
        BoneConstraintDef def = BcTestDef(BONE_CONSTRAINT_ANGLE);
        // The angle limit of 3.0 to 3.1 leaves room for nearly half a turn, so a free bone can
        // swing from straight above the spine to below it. Drag takes the swing out so that it
        // settles.
        def.params[BCP_GRAVITY] = 0.1f;
        def.params[BCP_DRAG] = 1.0f;
        def.params[BCP_ANIM_BLEND] = c.animBlend;
        m_model->SetBoneConstraint(def, false);
        // Nudged off its balance point above the spine, then let go.
        MoveTo(0.0f);
        // Straight above the spine gravity pulls along the bone and turns nothing, so without this
        // offset the free case could stay upright.
        Only().worldPosition.x += 1.0f;
        // 120 passes of 1/30 are 4 seconds, time for the free bone to fall past the spine.
        for (int frame = 0; frame < 120; ++frame)
            Pass(1.0f / 30.0f);
        const Coord3f head = HeadWorld();
        if (c.hangs) {
            EXPECT_GT(head.z, -10.0f);  // below the spine
        } else {
            EXPECT_NEAR(head.x, 0.0f, BC_TEST_EPS);
            EXPECT_NEAR(head.z, -20.0f, BC_TEST_EPS);
        }
        // The animated pose is what the pass left in the local pose.
        Coord3f local;
        // The solver's result shows in the world pose alone. If it were left here, a later pass
        // could take the bent bone for the animated one.
        m_model->GetBoneLocalPosition(2, &local);
        EXPECT_NEAR(local.z, -10.0f, BC_TEST_EPS);
        EXPECT_NEAR(local.x, 0.0f, BC_TEST_EPS);
        m_model->Release();
        m_model = nullptr;
    }
}

TEST_F(ModelBoneConstraintTest, DefinitionsCreateReplaceRemoveAndRoundTripWithAtMostFourLinks) {
    LoadStatic();
    BoneConstraintDef def = BcTestDef(BONE_CONSTRAINT_ANGLE);
    // Six usable links (more than the solver holds), one on the bone itself
    // and one on a bone the skeleton lacks.
    for (int i = 0; i < 6; ++i)
        def.links.Add({30.0f, 45.0f + float(i), 1.0f, 2.0f, ModelTestToken("spine")});
    // Both go in front, so the list reads head, tail, then six times spine. The cut to four keeps
    // head, tail and two spines, and dropping the bone itself and the absent bone leaves 2.
    def.links.InsertAt(0) = {0, 0, 0, 1, ModelTestToken("head")};
    def.links.InsertAt(1) = {0, 0, 0, 1, ModelTestToken("tail")};
    m_model->SetBoneConstraint(def, false);
    EXPECT_TRUE(m_model->HasBoneConstraints());
    // Cut to four entries before the bad ones are dropped.
    EXPECT_EQ(Only().links.Count(), 2u);
    def.links.RemoveAt(0);
    def.links.RemoveAt(0);
    // The head already has a constraint, so this replaces it and Only still finds one.
    m_model->SetBoneConstraint(def, false);
    ASSERT_EQ(Only().links.Count(), 4u);

    TArray<BoneConstraintDef> out;
    m_model->GetBoneConstraintDefinitions(&out);
    ASSERT_EQ(out.Count(), 1u);
    EXPECT_EQ(out[0].bone, ModelTestToken("head"));
    EXPECT_EQ(out[0].flags, BONE_CONSTRAINT_ANGLE);
    ASSERT_EQ(out[0].links.Count(), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(out[0].links[i].angleA, 30.0f, BC_TEST_EPS);
        // The first four links survive in their order, with angles 45, 46, 47 and 48.
        EXPECT_NEAR(out[0].links[i].angleB, 45.0f + float(i), BC_TEST_EPS);
        EXPECT_EQ(out[0].links[i].bone, ModelTestToken("spine"));
    }
    // A run of passes with four links stays finite.
    for (int frame = 0; frame < 10; ++frame)
        Pass(1.0f / 30.0f);
    EXPECT_TRUE(std::isfinite(HeadWorld().x));

    BoneConstraintDef other = BcTestDef(BONE_CONSTRAINT_TWIST);
    other.bone = ModelTestToken("spine");
    // An update works on an existing constraint and creates none; the spine has none yet.
    EXPECT_FALSE(m_model->UpdateBoneConstraint(other));
    m_model->SetBoneConstraint(other, false);
    ASSERT_EQ(m_model->m_constraintc->constraints.Count(), 2u);
    // The spine was added after the head but stands first, because a child hangs from where its
    // parent ends up.
    EXPECT_EQ(m_model->m_constraintc->constraints[0]->boneIndex, 1);  // parents first
    other.flags = BONE_CONSTRAINT_DISTANCE;
    EXPECT_TRUE(m_model->UpdateBoneConstraint(other));
    EXPECT_EQ(m_model->m_constraintc->constraints[0]->flags, BONE_CONSTRAINT_DISTANCE);
    BoneConstraintDef root = BcTestDef(BONE_CONSTRAINT_ANGLE);
    root.bone = ModelTestToken("root");
    // The request is ignored without an error, so the count stays at 2.
    m_model->SetBoneConstraint(root, false);  // a root takes none
    EXPECT_EQ(m_model->m_constraintc->constraints.Count(), 2u);
    // True as the second argument removes that bone's constraint, here the spine's, which leaves
    // the head's for the removal by token.
    m_model->SetBoneConstraint(other, true);
    m_model->RemoveBoneConstraint(ModelTestToken("head"));
    EXPECT_FALSE(m_model->HasBoneConstraints());
}

TEST_F(ModelBoneConstraintTest, TheLoadBuildsConstraintsOfTheFileThatLimitSomething) {
    struct Case {
        const char16_t* file;
        uint16_t flags;
        uint32_t links;
        uint32_t expected;
    };
    // A record without limit flags is passed over even though it has a link. Nine links are more
    // than the solver holds and are cut, as in definitions set by code.
    const Case cases[] = {{u"free.tmdl2", 0, 1, 0},
                          {u"angle.tmdl2", BONE_CONSTRAINT_ANGLE, 1, 1},
                          {u"links.tmdl2", BONE_CONSTRAINT_ANGLE, 9, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.links);
        LoadStatic([&](CModelFileBuilder& b, ModelFileContent& content) {
            auto* skel = Mutable<ModelFileSkeletonV1>(content, MODEL_CHUNK_SKEL);
            // The sample already carries a constraint record, which is changed in place while the
            // content is being built.
            ModelBoneConstraintV63& record = skel->skeletonData->boneConstraints[0];
            record.flags = c.flags;
            record.gravity = 1.0f;
            // Allocated by the builder so that the array belongs to the file content; linksCount
            // has to agree with its length.
            record.links = b.New<ModelBoneConstraintLinkV63>(c.links);
            record.linksCount = c.links;
            for (uint32_t i = 0; i < c.links; ++i)
                record.links[i] = {0.0f, 0.0f, {0.0f, 100.0f}, ModelTestToken("spine")};
        }, c.file);
        ASSERT_EQ(m_model->HasBoneConstraints(), c.expected != 0);
        if (c.expected) {
            EXPECT_EQ(Only().links.Count(), std::min(c.links, BONE_CONSTRAINT_LINKS_MAX));
            EXPECT_EQ(Only().current[BCP_GRAVITY], 1.0f);
            // The model has no animations here, so it is the constraint that makes a pass
            // necessary.
            EXPECT_TRUE(ModelNeedsAnimate(m_model, true));
            // No value is compared afterwards: the passes just have to get through, with one link
            // and with the full four.
            for (int frame = 0; frame < 5; ++frame)
                Pass(1.0f / 30.0f);
        }
        m_model->Release();
        m_model = nullptr;
    }
}

TEST_F(ModelBoneConstraintTest, CollisionCallbackMovesTheEndPoint) {
    LoadStatic();
    struct Hit {
        int calls = 0;
        float radius = 0;
    } hit;
    // A lambda without captures converts to a plain function pointer, so its state travels through
    // the user pointer. That makes it necessary for hit to stay alive as long as steps run.
    m_model->SetConstraintCollision(
        [](IModel*, const Coord3f&, const Coord3f&, float radius, Coord3f* out, void* user) {
            auto* h = static_cast<Hit*>(user);
            ++h->calls;
            h->radius = radius;
            *out = {3.0f, 0.0f, -19.0f};
            return true;
        },
        &hit);
    BoneConstraintDef def = BcTestDef(BONE_CONSTRAINT_ANGLE | BONE_CONSTRAINT_COLLIDE);
    def.params[BCP_COLLISION_RADIUS] = 2.5f;
    m_model->SetBoneConstraint(def, false);
    Step(0.1f);
    EXPECT_EQ(hit.calls, 1);
    EXPECT_EQ(hit.radius, 2.5f);
    // From the spine at (0, 0, -10) the answer is sqrt(9 + 81), about 9.49, away and not 10. The
    // point is taken as the callback gave it and is not pushed back out to the rest length.
    EXPECT_NEAR(Only().worldPosition.x, 3.0f, BC_TEST_EPS);
    EXPECT_NEAR(Only().worldPosition.z, -19.0f, BC_TEST_EPS);
}

TEST_F(ModelBoneConstraintTest, ABadTransformIsReportedAndTheConstraintStartsAgainFromRest) {
    LoadStatic();
    CLogCapture capture;
    BoneConstraintDef def = BcTestDef(BONE_CONSTRAINT_ANGLE | BONE_CONSTRAINT_DISTANCE);
    // Content with a non-finite strength: the swing turns by it.
    def.params[BCP_ANGLE_SOFT] = 0.0f;
    def.params[BCP_ANGLE_HARD] = 0.5f;
    def.params[BCP_ANGLE_STRENGTH] = std::nanf("");
    m_model->SetBoneConstraint(def, false);
    // One unit sideways on a bone of 10 is a swing of about 0.1 radians, between the soft limit of
    // 0 and the hard one of 0.5. There the strength is used, so the NaN reaches the transform.
    Only().worldPosition.x += 1.0f;
    Pass(0.5f);
    const std::vector<std::string> lines = CLogCapture::Take();
    bool reported = false;
    // Other lines may be logged too, so one match is enough. The text pins the bone's name, its
    // index 2 and the flags, where angle and distance together give 5.
    for (const std::string& line : lines)
        reported = reported || line.find("Bad bone constraint transform on bone(Box:Head[2]), flags(5), "
                                         "animated(false)") != std::string::npos;
    EXPECT_TRUE(reported);
    const BoneConstraint& constraint = Only();
    EXPECT_NEAR(constraint.worldPosition.z, -20.0f, BC_TEST_EPS);
    // An exact zero shows that the speed was reset and not merely damped.
    EXPECT_EQ(constraint.distanceVelocity.z, 0.0f);
    const Coord3f head = HeadWorld();
    EXPECT_NEAR(head.z, -20.0f, BC_TEST_EPS);
    // With sane parameters the next passes go on from rest.
    def.params[BCP_ANGLE_STRENGTH] = 1.0f;
    // An update changes the parameters of the existing constraint, so the pass after it shows that
    // no NaN stayed behind in the running state.
    EXPECT_TRUE(m_model->UpdateBoneConstraint(def));
    Pass(0.1f);
    EXPECT_TRUE(std::isfinite(HeadWorld().z));
}

}  // namespace

namespace {

// Every combination of the limits, swung by gravity and a side wind, keeps a
// finite pose; without the distance spring the bone keeps its rest length.
TEST_F(ModelBoneConstraintTest, EveryLimitCombinationStaysFiniteUnderWindAndGravity) {
    LoadStatic();
    // The wind is set by a free function and not on the model, so it could blow on in later tests;
    // the end of this test sets it back to zero.
    ModelSetWindForce({120.0f, 30.0f, 0.0f});
    const uint32_t limits[] = {BONE_CONSTRAINT_ANGLE, BONE_CONSTRAINT_TWIST, BONE_CONSTRAINT_DISTANCE,
                               BONE_CONSTRAINT_ELLIPSE, BONE_CONSTRAINT_PLANAR, BONE_CONSTRAINT_DRIVE_PARENT,
                               BONE_CONSTRAINT_REST_POSITION};
    for (uint32_t mask = 1; mask < (1u << 7); ++mask) {
        uint32_t flags = 0;
        for (uint32_t bit = 0; bit < 7; ++bit)
            if (mask & (1u << bit))
                flags |= limits[bit];
        // The other four flags do not make a constraint on their own. That rules out 15 of the 127
        // masks and leaves 112 to run.
        if (!(flags & (BONE_CONSTRAINT_ANGLE | BONE_CONSTRAINT_TWIST | BONE_CONSTRAINT_DISTANCE)))
            continue;
        SCOPED_TRACE(flags);
        // One model serves all the combinations, so the constraint and the pose both start afresh;
        // otherwise a failure could stem from an earlier mask.
        m_model->ClearBoneConstraints();
        KitLocalPoseRest(*m_model->m_skeleton, 0, 3, m_model->m_localPose);
        BoneConstraintDef def = BcTestDef(flags);
        def.params[BCP_GRAVITY] = 0.2f;
        def.params[BCP_WIND] = 1.0f;
        def.params[BCP_DRAG] = 0.5f;
        // Narrow limits, unlike those of BcTestDef, so that wind, gravity and the sideways offset
        // can push the bone into them.
        def.params[BCP_ANGLE_SOFT] = 0.4f;
        def.params[BCP_ANGLE_HARD] = 0.8f;
        def.params[BCP_ANGLE_STRENGTH] = 2.0f;
        def.params[BCP_ELLIPSE_RATIO] = 0.5f;
        def.params[BCP_ELLIPSE_PHASE] = 0.3f;
        def.params[BCP_TWIST_SOFT] = 0.2f;
        def.params[BCP_TWIST_HARD] = 0.4f;
        def.params[BCP_TWIST_STRENGTH] = 1.0f;
        // Hard limits of 2 around a length of 10 allow 8 to 12, the range checked at the end of
        // the loop.
        def.params[BCP_COMPRESS_SOFT] = def.params[BCP_STRETCH_SOFT] = 1.0f;
        def.params[BCP_COMPRESS_HARD] = def.params[BCP_STRETCH_HARD] = 2.0f;
        def.params[BCP_COMPRESS_STRENGTH] = def.params[BCP_STRETCH_STRENGTH] = 5.0f;
        m_model->SetBoneConstraint(def, false);
        Only().worldPosition.x += 2.0f;
        for (int frame = 0; frame < 30; ++frame)
            Pass(1.0f / 30.0f);
        const Coord3f head = HeadWorld();
        Coord3f spine;
        m_model->GetWorldBonePosition(1, &spine);
        // ASSERT ends the test at the first bad mask, before a NaN spreads into the length.
        ASSERT_TRUE(std::isfinite(head.x) && std::isfinite(head.y) && std::isfinite(head.z));
        const float dx = head.x - spine.x, dy = head.y - spine.y, dz = head.z - spine.z;
        const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (flags & BONE_CONSTRAINT_DISTANCE)
            EXPECT_NEAR(length, 10.0f, 2.0f + BC_TEST_EPS);  // within the hard limits
        else
            EXPECT_NEAR(length, 10.0f, BC_TEST_EPS);
    }
    ModelSetWindForce({0.0f, 0.0f, 0.0f});
}

}  // namespace
