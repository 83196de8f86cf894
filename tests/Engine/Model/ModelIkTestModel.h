#pragma once
// A loaded two-legged model for the IK tests. The world's z axis points
// down (the model's third axis), heights are -z, and the model faces -y.
//
//   root (ground) - pelvis (90 up) - hips (10 to each side) - knees (bent
//   20 forward) - ankles (10 up); the pelvis also carries a neck with the
//   head and its two eyes, and a shoulder with a gun that points forward.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/Model/ModelIk.h"
#include "Engine/Model/ModelInt.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "tests/Engine/Model/ModelTestWorld.h"
#include "tests/Support/TestIkGround.h"

struct IkTestBone {
    const char* name;
    int32_t parent;
    Coord3f local;
};
inline const IkTestBone IK_TEST_BONES[] = {
    {"Biped:root", -1, {0, 0, 0}},        {"Biped:Pelvis", 0, {0, 0, -90}},   {"Biped:HipL", 1, {-10, 0, 0}},
    {"Biped:KneeL", 2, {0, -20, 40}},     {"Biped:AnkleL", 3, {0, 20, 40}},    {"Biped:HipR", 1, {10, 0, 0}},
    {"Biped:KneeR", 5, {0, -20, 40}},     {"Biped:AnkleR", 6, {0, 20, 40}},    {"Biped:Neck01", 1, {0, 0, -50}},
    {"Biped:head", 8, {0, 0, -10}},       {"Biped:eyel", 9, {-3, -8, -5}},    {"Biped:eyer", 9, {3, -8, -5}},
    {"Biped:Shoulder", 1, {0, 0, -40}},   {"Biped:Gun", 12, {0, -20, 0}},     {"Biped:Tip", 13, {0, -5, 0}},
};
constexpr uint32_t IK_TEST_BONE_COUNT = sizeof(IK_TEST_BONES) / sizeof(IK_TEST_BONES[0]);
enum IkTestBoneIndex : int32_t {
    IKB_ROOT, IKB_PELVIS, IKB_HIP_L, IKB_KNEE_L, IKB_ANKLE_L, IKB_HIP_R, IKB_KNEE_R, IKB_ANKLE_R,
    IKB_NECK, IKB_HEAD, IKB_EYE_L, IKB_EYE_R, IKB_SHOULDER, IKB_GUN, IKB_TIP,
};

inline uint64_t IkTestToken(const char* name) { return ModelBoneToken(name); }

// The image with the biped's skeleton in place of the sample's bone chain;
// renames gives bones (index, name) other names.
inline std::vector<uint8_t> IkTestImage(const std::vector<std::pair<int, const char*>>& renames = {}) {
    return ModelTestImage(PACK_BITNESS_32, [&](CModelFileBuilder& b, ModelFileContent& content) {
        auto* skel = static_cast<ModelFileSkeletonV1*>(const_cast<void*>(content.Get(MODEL_CHUNK_SKEL)));
        ModelSkeletonDataV63* data = skel->skeletonData;
        ModelGrannySkeletonV1* skeleton = data->grannyModel->Skeleton;
        const uint32_t count = IK_TEST_BONE_COUNT;
        skeleton->Bones = b.New<ModelBoneData>(count);
        std::memcpy(&skeleton->BonesCount, &count, sizeof(count));
        std::vector<Coord3f> world(count);
        for (uint32_t i = 0; i < count; ++i) {
            const IkTestBone& def = IK_TEST_BONES[i];
            ModelBoneData& bone = skeleton->Bones[i];
            const char* name = def.name;
            for (const auto& [index, rename] : renames)
                if (index == static_cast<int>(i))
                    name = rename;
            bone.Name = b.Text(name);
            bone.ParentIndex = def.parent < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(def.parent);
            bone.LocalTransform.Flags = KIT_TRANSFORM_POSITION;
            bone.LocalTransform.Position[0] = def.local.x;
            bone.LocalTransform.Position[1] = def.local.y;
            bone.LocalTransform.Position[2] = def.local.z;
            bone.LocalTransform.Orientation[3] = 1.0f;
            for (int k = 0; k < 3; ++k)
                bone.LocalTransform.ScaleShear[k][k] = 1.0f;
            world[i] = def.parent < 0 ? def.local : world[def.parent] + def.local;
            for (int k = 0; k < 4; ++k)
                bone.InverseWorld4x4[k][k] = 1.0f;
            bone.InverseWorld4x4[3][0] = -world[i].x;
            bone.InverseWorld4x4[3][1] = -world[i].y;
            bone.InverseWorld4x4[3][2] = -world[i].z;
        }
        data->boneFlags = b.New<uint32_t>(count);
        std::memcpy(&data->boneFlagsCount, &count, sizeof(count));
        data->trackMasks[0].data.trackMask = b.New<uint8_t>(count);
        std::memcpy(&data->trackMasks[0].data.trackMaskCount, &count, sizeof(count));
    });
}

// A started model module with the biped loaded; frames run the animate pass
// as the model pass does, with the probes answered by the ground first.
class ModelIkFixture : public TestPlatformFixture {
protected:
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
        CModelTestFiles::s_files[u"biped.tmdl2"] = IkTestImage();
        // The head's parent no longer named like a neck.
        CModelTestFiles::s_files[u"spine.tmdl2"] = IkTestImage({{IKB_NECK, "Biped:Spine01"}});
    }
    void TearDown() override {
        if (m_model)
            m_model->Release();
        ModelShutdown();
        CModelTestFiles::DropReads();
        ModelFileSetRenderPort(nullptr);
        AssetClearBackend();
        JmShutdown();
        TestPlatformFixture::TearDown();
    }
    CModel* Load(const char16_t* name = u"biped.tmdl2") {
        m_model = static_cast<CModel*>(ModelCreateFromFile(ModelCreateDesc{name, MODEL_LOAD_SYNCHRONOUS}));
        EXPECT_TRUE(m_model->IsLoadFinalized());
        EXPECT_EQ(m_model->GetBoneCount(), IK_TEST_BONE_COUNT);
        return m_model;
    }
    // One animate pass of dt seconds over a changed transform; probes are
    // answered before it, and foot IK is asked to run as after a sample.
    void Frame(float dt) {
        m_ground.ResolveAll(m_model);
        m_model->RequestFootIKUpdate();
        m_model->m_flags |= MODEL_FLAG_TRANSFORM_CHANGED;
        m_model->m_flags &= ~MODEL_FLAG_SYNCHRONOUS_PASS;
        m_model->m_timeSinceAnimate = dt;
        ModelAnimate(m_model, false);
    }
    Coord3f World(int32_t bone) const {
        Coord3f p;
        m_model->GetWorldBonePosition(bone, &p);
        return p;
    }
    void MoveTo(const Coord3f& p) {
        m_model->m_transform[3] = p.x;
        m_model->m_transform[7] = p.y;
        m_model->m_transform[11] = p.z;
    }

    CModelTestPort m_filePort;
    CModel* m_model = nullptr;
    CTestIkGround m_ground;
};

inline void ExpectNear3(const Coord3f& a, const Coord3f& b, float eps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
