// Bone queries and bone scales of a loaded model: matrices and positions of
// the rest, local and world poses, masks, geometry use, action offsets, and
// bone-scale requests, weighted sets and their application to the local pose.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Core/Basics/MathTypes.h"
#include "Engine/Model/ModelInt.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "tests/Engine/Model/ModelTestWorld.h"
#include "tests/Support/LogCapture.h"

namespace {

// Checks bone queries and bone scaling on a three-bone model built in memory, whose two upper
// bones are renamed to a left and a right arm. The fixture registers the changed file, starts the
// job system and the model system, and takes them down again after the test. Some tests load the
// model at once; others create it unloaded, to see what is answered or queued before LoadNow
// brings in the skeleton. The scale tests read the stored records or the local pose directly,
// since a request and its application to the pose are separate steps.
constexpr float BONES_EPS = 1e-5f;

class ModelBonesTest : public TestPlatformFixture {
protected:
    // The test files, the job system and the render port are put in place before ModelStartup, so
    // that they are ready for the first load.
    void SetUp() override {
        TestPlatformFixture::SetUp();
        CModelTestFiles::Install();
        JmSetupData setup;
        JmGetDefaultSetup(&setup);
        setup.jobThreads = 2;
        JmStartup(&setup);
        m_filePort.materialsLoadAtOnce = true;
        ModelFileSetRenderPort(&m_filePort);
        ModelStartup();
        // The sample box with its spine and head renamed to a left and a
        // right arm, and an action offset on the right arm.
        CModelTestFiles::s_files[u"arms.tmdl2"] =
            ModelTestImage(PACK_BITNESS_32, [](CModelFileBuilder& b, ModelFileContent& content) {
                // The content hands out const pointers; the cast allows changes while the image is
                // still being put together.
                auto* skel = static_cast<ModelFileSkeletonV1*>(const_cast<void*>(content.Get(MODEL_CHUNK_SKEL)));
                ModelGrannySkeletonV1* skeleton = skel->skeletonData->grannyModel->Skeleton;
                // The side letters at the end are what a mirrored request goes by to find the
                // other arm.
                skeleton->Bones[1].Name = b.Text("Box:ArmL");
                skeleton->Bones[2].Name = b.Text("Box:ArmR");
                auto* prps = static_cast<ModelFileProperties*>(const_cast<void*>(content.Get(MODEL_CHUNK_PRPS)));
                prps->fixedOffsetData = b.New<ModelFixedOffsetData>(1);
                prps->fixedOffsetDataCount = 1;
                prps->fixedOffsetData[0].name = ModelTestToken("muzzle");
                prps->fixedOffsetData[0].parentBone = ModelBoneToken("Box:ArmR");
                // Relative to the right arm, so at rest the world place is the arm's own plus 1 in
                // x.
                prps->fixedOffsetData[0].translation[0] = 1.0f;
            });
    }
    void TearDown() override {
        // The model is released while the model system and the job system are still running.
        if (m_model)
            m_model->Release();
        ModelShutdown();
        CModelTestFiles::DropReads();
        // The port is a member of this fixture, so it is unregistered before the fixture is
        // destroyed.
        ModelFileSetRenderPort(nullptr);
        AssetClearBackend();
        JmShutdown();
        TestPlatformFixture::TearDown();
    }
    // The default flag returns a finished model. With flags 0 the model comes back before its
    // skeleton is there, and the test calls LoadNow when it wants the rest.
    CModel* Load(uint32_t flags = MODEL_LOAD_SYNCHRONOUS) {
        m_model = static_cast<CModel*>(ModelCreateFromFile(ModelCreateDesc{u"arms.tmdl2", flags}));
        return m_model;
    }
    // Angles are in degrees. Scale and translation multiply, so a request is neutral at rotation
    // 0, scale 1 and translation 1.
    static BoneScaleDesc Desc(const char* bone, uint32_t flags, float rotateZ, float scale, float translate = 1.0f) {
        return {ModelBoneToken(bone), flags, {0, 0, rotateZ}, {scale, scale, scale},
                {translate, translate, translate}};
    }

    CModelTestPort m_filePort;
    CModel* m_model = nullptr;
};

TEST_F(ModelBonesTest, QueriesAnswerFromThePosesAndFailSoftlyOnBadIndexes) {
    CModel* model = Load(0);
    Matrix43 m;
    Coord3f p;
    // Before the load: no skeleton, no poses.
    EXPECT_FALSE(model->GetWorldBoneMatrix(0, &m));
    // The failed query still writes its output, here the identity, so the caller does not read
    // leftovers.
    EXPECT_EQ(m.m[0][0], 1.0f);
    EXPECT_EQ(model->GetBoneParentIndex(1), -1);
    model->LoadNow();
    ASSERT_TRUE(model->IsLoadFinalized());

    struct Case {
        int32_t bone;
        bool valid;
        int32_t parent;
        float localZ, worldZ;
    };
    // Indexes 3 and -1 lie just past either end. The local z is -10 for both arms, and along the
    // chain the world z adds up to -20. A parent of -1 stands for a root as well as for a bad
    // index.
    const Case cases[] = {{0, true, -1, 0, 0}, {1, true, 0, -10, -10}, {2, true, 1, -10, -20},
                          {3, false, -1, 0, 0}, {-1, false, -1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bone);
        EXPECT_EQ(model->GetBoneParentIndex(c.bone), c.parent);
        EXPECT_EQ(model->GetZeroPoseBoneLocalMatrix(c.bone, &m), c.valid);
        // A bad index gives a matrix without translation, so the expected 0 holds in the failing
        // cases too.
        EXPECT_FLOAT_EQ(m.m[2][3], c.localZ);
        EXPECT_EQ(model->GetBoneLocalPosition(c.bone, &p), c.valid);
        EXPECT_FLOAT_EQ(p.z, c.localZ);
        EXPECT_EQ(model->GetWorldBoneMatrix(c.bone, &m), c.valid);
        EXPECT_FLOAT_EQ(m.m[2][3], c.worldZ);
        EXPECT_EQ(model->IsBoneMasked(c.bone), c.valid);
        float* orientation;
        float* position;
        // Hands out pointers and not values, and sets them to null where the bone does not exist.
        EXPECT_EQ(model->GetBoneLocalRotationAndPosition(c.bone, &orientation, &position), c.valid);
        EXPECT_EQ(orientation != nullptr, c.valid);
    }
    EXPECT_TRUE(model->GetWorldBonePositionByToken(ModelBoneToken("Box:ArmR"), &p));
    EXPECT_FLOAT_EQ(p.z, -20.0f);
    EXPECT_FALSE(model->GetWorldBonePositionByToken(ModelTestToken("tail"), &p));
    // A token the skeleton lacks clears the position, which still held -20 from the call before.
    EXPECT_EQ(p.z, 0.0f);
    // The load left all three bones in the mask, so one is taken out by hand to see the query by
    // token fail.
    model->m_boneMask[1] = 0;
    EXPECT_FALSE(model->IsBoneMaskedByToken(ModelBoneToken("Box:ArmL")));
    // The mesh binds the sample's bone names; the renamed arms are not among them.
    EXPECT_TRUE(model->IsBoneUsedByGeometry(0));
    EXPECT_FALSE(model->IsBoneUsedByGeometry(2));
}

TEST_F(ModelBonesTest, ActionOffsetsAreFoundByTokenAndPlacedOnTheirBone) {
    CModel* model = Load();
    Coord3f p;
    ASSERT_TRUE(model->GetActionOffsetLocal(ModelTestToken("muzzle"), &p));
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    ASSERT_TRUE(model->GetActionOffsetWorld(ModelTestToken("muzzle"), &p));
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_FLOAT_EQ(p.z, -20.0f);
    EXPECT_FALSE(model->GetActionOffsetWorld(ModelTestToken("nothing"), &p));
    // The failed lookup clears the output, which held x = 1 from the call before.
    EXPECT_EQ(p.x, 0.0f);
    // The offsets stand in strictly rising token order, which also rules out two with the same
    // token.
    for (unsigned i = 1; i < model->m_actionOffsets.Count(); ++i)
        EXPECT_LT(model->m_actionOffsets[i - 1].action, model->m_actionOffsets[i].action);
}

TEST_F(ModelBonesTest, RequestsAddReplaceMirrorAndRemoveRecords) {
    CModel* model = Load();
    // All three flags are set but the values are neutral, so no record is stored.
    const BoneScaleDesc nothing = Desc("Box:ArmL", BONE_SCALE_ROTATE | BONE_SCALE_SCALE | BONE_SCALE_TRANSLATE, 0, 1);
    model->AddBoneScales(1, &nothing, false);
    EXPECT_FALSE(model->HasBoneScales());

    const BoneScaleDesc first = Desc("Box:ArmL", BONE_SCALE_SCALE, 0, 2);
    const BoneScaleDesc second = Desc("Box:ArmL", BONE_SCALE_SCALE, 0, 3);
    model->AddBoneScales(1, &first, false);
    model->AddBoneScales(1, &second, false);
    ASSERT_EQ(model->m_boneScales.Count(), 1u);
    // The second request takes the place of the first: 3, not 2 x 3 = 6.
    EXPECT_EQ(model->m_boneScales[0].scale[0], 3.0f);

    const BoneScaleDesc absent = Desc("Box:Root", BONE_SCALE_SCALE, 0, 2);
    // True as the last argument removes. The root has no record, and the left arm's is left alone.
    model->AddBoneScales(1, &absent, true);
    EXPECT_EQ(model->m_boneScales.Count(), 1u);

    // A mirrored request reaches the other arm with the same values; a bone
    // without a side letter only itself.
    model->ClearBoneScales();
    const BoneScaleDesc mirrored = Desc("Box:ArmL", BONE_SCALE_MIRROR | BONE_SCALE_ROTATE, 90, 1);
    model->AddBoneScales(1, &mirrored, false);
    ASSERT_EQ(model->m_boneScales.Count(), 2u);
    EXPECT_EQ(model->m_boneScales[1].bone, 2);
    // The w of a turn by 90 degrees is cos(45 degrees), about 0.707.
    EXPECT_NEAR(model->m_boneScales[1].rotation[3], std::sqrt(0.5f), BONES_EPS);
    model->ClearBoneScales();
    const BoneScaleDesc rootMirrored = Desc("Box:Root", BONE_SCALE_MIRROR | BONE_SCALE_ROTATE, 90, 1);
    model->AddBoneScales(1, &rootMirrored, false);
    EXPECT_EQ(model->m_boneScales.Count(), 1u);
    model->AddBoneScales(1, &rootMirrored, true);
    EXPECT_FALSE(model->HasBoneScales());
}

TEST_F(ModelBonesTest, RequestsBeforeTheSkeletonWaitAndApplyAtSetUp) {
    CModel* model = Load(0);
    // Adding both and removing the left one leaves the right arm's request alone in the queue.
    const BoneScaleDesc a = Desc("Box:ArmL", BONE_SCALE_SCALE, 0, 2);
    const BoneScaleDesc b = Desc("Box:ArmR", BONE_SCALE_SCALE, 0, 2);
    model->AddBoneScales(1, &a, false);
    model->AddBoneScales(1, &b, false);
    model->AddBoneScales(1, &a, true);
    model->AddBoneScales(1, &a, true);  // gone already: nothing changes
    EXPECT_EQ(model->m_pendingBoneScales.Count(), 1u);
    // Waiting requests do not count as scales; they become records once the skeleton can turn
    // their tokens into bone indexes.
    EXPECT_FALSE(model->HasBoneScales());
    model->LoadNow();
    ASSERT_EQ(model->m_boneScales.Count(), 1u);
    EXPECT_EQ(model->m_boneScales[0].bone, 2);
    // The queue is emptied at set-up, so its requests are not applied a second time.
    EXPECT_EQ(model->m_pendingBoneScales.Count(), 0u);
}

TEST_F(ModelBonesTest, WeightedSetsAddUpWithClamps) {
    CModel* model = Load();
    // In a set, scale and translation are differences from 1, so 0 means no change where a request
    // would use 1. The flags stay 0 because the sets work out which parts change.
    const BoneScaleDesc turn120[] = {{ModelBoneToken("Box:ArmL"), 0, {0, 0, 120}, {0, 0, 0}, {0, 0, 0}}};
    const BoneScaleDesc turn90[] = {{ModelBoneToken("Box:ArmL"), 0, {0, 0, 90}, {0, 0, 0}, {0, 0, 0}}};
    // In x, 1 - 0.95 gives 0.05, which is below the smallest scale allowed.
    const BoneScaleDesc shrink[] = {{ModelBoneToken("Box:ArmR"), BONE_SCALE_ISOLATE, {0, 0, 0}, {-0.95f, 0, 0},
                                     {0, 0, 0}}};
    // One pair of factors for the one bone entry; the negative weight uses the first, 0.5.
    const float halfNegative[][2] = {{0.5f, 2.0f}};
    const BoneScaleSet sets[] = {
        {1.0f, 1, turn120, nullptr},
        {1.0f, 1, turn90, nullptr},
        {1.0f, 1, shrink, nullptr},
        {0.0f, 1, shrink, nullptr},         // no weight: skipped
        {-1.0f, 1, turn90, halfNegative},  // -1 * 0.5 * 90 = -45
    };
    model->SetBoneScaleSets(5, sets);
    ASSERT_EQ(model->m_boneScales.Count(), 2u);
    // The clamp works after each set and not on the final sum, which would be 120 + 90 - 45 = 165.
    // The three sets for this arm share one record.
    const BoneScaleRecord& arm = model->m_boneScales[0];
    EXPECT_EQ(arm.flags, BONE_SCALE_ROTATE);
    // 120 + 90 clamps at 180, then -45: 135 degrees about z.
    EXPECT_NEAR(arm.rotation[2], std::sin(135.0f * 0.017453292f / 2), 1e-4f);
    const BoneScaleRecord& other = model->m_boneScales[1];
    EXPECT_EQ(other.flags, BONE_SCALE_ISOLATE | BONE_SCALE_SCALE);
    // 0.05 is raised to 0.1, while y had no change and stays 1.
    EXPECT_FLOAT_EQ(other.scale[0], 0.1f);
    EXPECT_FLOAT_EQ(other.scale[1], 1.0f);
}

TEST_F(ModelBonesTest, ApplyingScalesChangesTheLocalPoseAndIsolatesChildren) {
    CModel* model = Load();
    const BoneScaleDesc descs[] = {
        Desc("Box:ArmL", BONE_SCALE_ISOLATE | BONE_SCALE_SCALE | BONE_SCALE_TRANSLATE, 0, 2, 3),
        Desc("Box:Root", BONE_SCALE_ROTATE, 90, 1),
    };
    model->AddBoneScales(2, descs, false);
    // The left arm has one child, the right arm, which isolation has to shield from the scale.
    ASSERT_EQ(model->m_boneScales[0].isolatedChildren.Count(), 1u);
    KitLocalPose* pose = model->m_localPose;
    // Rotation and translation only: the scale waits.
    EXPECT_TRUE(model->ApplyBoneScales(BONE_SCALE_ROTATE | BONE_SCALE_TRANSLATE));
    // The call returned true because the scale part was still to come; the later call for the
    // scale leaves nothing open and returns false.
    EXPECT_EQ(pose->transforms[1].scaleShear[0][0], 1.0f);
    // The factor multiplies the bone's offset from its parent: -10 x 3 = -30.
    EXPECT_FLOAT_EQ(pose->transforms[1].position[2], -30.0f);
    EXPECT_NEAR(pose->transforms[0].orientation[2], std::sqrt(0.5f), BONES_EPS);
    EXPECT_FALSE(model->ApplyBoneScales(BONE_SCALE_SCALE));
    EXPECT_FLOAT_EQ(pose->transforms[1].scaleShear[1][1], 2.0f);
    // The child cancels its parent's scale; its own position is kept.
    EXPECT_FLOAT_EQ(pose->transforms[2].scaleShear[1][1], 0.5f);
    // -10 x 0.5 = -5, which the parent's scale of 2 brings back to -10.
    EXPECT_FLOAT_EQ(pose->transforms[2].position[2], -5.0f);
    KitMatrix4 offset;
    KitMatrixIdentity(&offset);
    // The world pose joins parent and child, so it shows whether the two scales cancel: 2 x 0.5 =
    // 1.
    KitBuildWorldPose(*model->m_skeleton, 0, 3, *pose, &offset, 3, model->m_worldPose);
    // A row has four floats, the first three of them rotation and scale. A pure turn keeps the
    // length of those three at 1.
    const float* childWorld = model->m_worldPose->world[2].m;
    for (int row = 0; row < 3; ++row)  // no scale left on the child, only the root's turn
        EXPECT_NEAR(std::sqrt(childWorld[row * 4] * childWorld[row * 4] + childWorld[row * 4 + 1] * childWorld[row * 4 + 1] +
                              childWorld[row * 4 + 2] * childWorld[row * 4 + 2]),
                    1.0f, BONES_EPS);
}

TEST_F(ModelBonesTest, IsolationBeyondTheListsRoomIsSkippedAndLoggedOnce) {
    CModel* model = Load();
    const BoneScaleDesc desc = Desc("Box:ArmL", BONE_SCALE_ISOLATE | BONE_SCALE_SCALE, 0, 2);
    model->AddBoneScales(1, &desc, false);
    // A copy, because adding to the array may move its storage and leave a reference dangling.
    const BoneScaleRecord record = model->m_boneScales[0];
    // Together with the record already there, this makes one more than the limit.
    for (unsigned i = 0; i < BONE_SCALE_MAX_ISOLATE_COUNT; ++i)
        model->m_boneScales.Add(record);  // 65 isolating records gathered over many calls
    CLogCapture log;
    model->ApplyBoneScales(28);
    // The second call meets the same overflow, and the log must still hold a single line about it.
    model->ApplyBoneScales(28);
    int lines = 0;
    for (const std::string& line : CLogCapture::Take())
        lines += line.find("isolated bone scales") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

}  // namespace
