// Billboard bones turned to the model view.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Model/ModelInt.h"
#include "tests/Engine/Model/ModelSceneLog.h"
#include "tests/Engine/Model/ModelTestWorld.h"
#include "tests/Support/LogCapture.h"

namespace {

class ModelBillboardTest : public ModelSceneTest {
protected:
    // The static sample with the given bone flag words.
    CModel* LoadFlags(const std::vector<uint32_t>& flags, const char16_t* name) {
        return Load(
            [&](CModelFileBuilder& b, ModelFileContent& content) {
                DropEffects(content);
                DropAnimations(content);
                DropTextureAnimations(content);
                ModelSkeletonDataV63* skeleton = Mutable<ModelFileSkeletonV1>(content, MODEL_CHUNK_SKEL)->skeletonData;
                // The count follows the given list, not the skeleton's bones, so a list of two on
                // this three-bone sample produces a mismatch.
                skeleton->boneFlagsCount = static_cast<uint32_t>(flags.size());
                skeleton->boneFlags = b.New<uint32_t>(static_cast<uint32_t>(flags.size()));
                for (size_t i = 0; i < flags.size(); ++i)
                    skeleton->boneFlags[i] = flags[i];
            },
            0, name);
    }
    // Copies the transforms out, so that a pose taken before a call can be compared with the one
    // after it.
    static std::vector<KitTransform> LocalPose(const CModel* model) {
        return {model->m_localPose->transforms, model->m_localPose->transforms + model->m_localPose->boneCount};
    }
};

TEST_F(ModelBillboardTest, TheModelViewKeepsItsTurnsForAVerticalView) {
    EXPECT_EQ(ModelGetModelViewDirection().x, 1.0f);
    EXPECT_EQ(ModelGetModelViewEyePosition().z, 0.0f);
    // Looking along +y: local x turns to -x, local y towards the eye (-y).
    ModelSetModelView({0, -100, 0}, {0, 1, 0});
    Matrix43 xy, xyz;
    ModelGetBillboardMatrices(&xy, &xyz);
    EXPECT_FLOAT_EQ(xy.m[0][0], -1.0f);
    EXPECT_FLOAT_EQ(xy.m[1][1], -1.0f);
    EXPECT_FLOAT_EQ(xyz.m[1][1], -1.0f);  // its second column is the way to the eye
    // Side (-1, 0, 0) crossed with towards-eye (0, -1, 0) gives (0, 0, 1).
    EXPECT_FLOAT_EQ(xyz.m[2][2], 1.0f);  // side x towards-eye: up
    // Straight down, and all but straight down: the turns stay as they were.
    for (const Coord3f down : {Coord3f{0, 0, -1}, Coord3f{1e-8f, 0, -1}}) {
        ModelSetModelView({5, 6, 7}, down);
        Matrix43 xy2, xyz2;
        ModelGetBillboardMatrices(&xy2, &xyz2);
        // Compared byte for byte: the earlier matrices must be kept, not computed again to nearly
        // the same values. The eye and direction below do take the new view.
        EXPECT_EQ(std::memcmp(&xy, &xy2, sizeof(xy)), 0);
        EXPECT_EQ(std::memcmp(&xyz, &xyz2, sizeof(xyz)), 0);
        EXPECT_TRUE(xy2.IsValid());
        EXPECT_EQ(ModelGetModelViewEyePosition().y, 6.0f);
        EXPECT_EQ(ModelGetModelViewDirection().z, -1.0f);
    }
}

TEST_F(ModelBillboardTest, BillboardBonesTurnInTheWorldPoseOnly) {
    // Bone 1 asks for both turns (xy wins), bone 2 for the full turn.
    CModel* model = LoadFlags({0, 3, 2}, u"billboard.tmdl2");
    ASSERT_TRUE(model->m_flags & MODEL_FLAG_ALWAYS_ANIMATE);
    // The view tilts downward because a level one, as in the test above, gives both turns the same
    // checked entries, and a bone given the wrong turn would go unnoticed.
    ModelSetModelView({0, -100, 50}, {0, 1, -0.5f});
    Matrix43 xy, xyz;
    ModelGetBillboardMatrices(&xy, &xyz);
    // The local pose must come through unchanged to the byte, since the turn belongs in the world
    // pose alone.
    const std::vector<KitTransform> before = LocalPose(model);
    model->ApplyBillboards();
    const std::vector<KitTransform> after = LocalPose(model);
    EXPECT_EQ(std::memcmp(before.data(), after.data(), before.size() * sizeof(KitTransform)), 0);
    // The kit's axis rows are the turn's columns.
    struct Case {
        uint32_t bone;
        const Matrix43* turn;
    };
    for (const Case& c : {Case{1, &xy}, Case{2, &xyz}}) {
        SCOPED_TRACE(c.bone);
        const float* world = model->m_worldPose->world[c.bone].m;
        // The world matrix holds four floats per axis row, so the indices swap: for axis 1 and k
        // 2, world[6] is compared with m[2][1].
        for (int axis = 0; axis < 3; ++axis)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(world[axis * 4 + k], c.turn->m[k][axis], 1e-5f) << axis << "," << k;
    }
    // Element 14 is the z of the translation row (3 * 4 + 2), which a turn about the bone's own
    // origin must not move.
    EXPECT_FLOAT_EQ(model->m_worldPose->world[2].m[14], -20.0f);  // positions kept
    model->Release();
}

TEST_F(ModelBillboardTest, WithoutBillboardBonesOrWithAMismatchedFlagListNothingTurns) {
    struct Case {
        const char16_t* file;
        std::vector<uint32_t> flags;
        bool billboards;
    };
    // Three zero flags match the bones but ask for no turn. Two set flags still mark the model as
    // always animated, yet their count does not fit three bones, so not even the first two bones
    // turn.
    const Case cases[] = {{u"plain.tmdl2", {0, 0, 0}, false}, {u"short.tmdl2", {1, 1}, true}};
    ModelSetModelView({0, -100, 0}, {0, 1, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags.size());
        // Capturing starts ahead of the load, so the mismatch message is caught whether the load
        // or the billboard step writes it.
        CLogCapture log;
        CModel* model = LoadFlags(c.flags, c.file);
        EXPECT_EQ((model->m_flags & MODEL_FLAG_ALWAYS_ANIMATE) != 0, c.billboards);
        std::vector<KitMatrix4> world(model->m_worldPose->world, model->m_worldPose->world + 3);
        model->ApplyBillboards();
        EXPECT_EQ(std::memcmp(world.data(), model->m_worldPose->world, sizeof(KitMatrix4) * 3), 0);
        bool logged = false;
        for (const std::string& line : CLogCapture::Take())
            logged |= line.find("2 bone flags for 3 bones") != std::string::npos;
        // Only the two-entry list may log the mismatch; the plain model must stay quiet.
        EXPECT_EQ(logged, c.flags.size() == 2);
        model->Release();
    }
}

}  // namespace
