// The IK pass of a model against the floor of the work it has to do:
//
// IkChains: a model with two three-bone chains pulled to the aim target
// (both legs), through the whole IK pass (weight ramp, per-chain bend plane,
// the two-bone solves and the rebuild of each end bone's world matrices),
// against the same two kit solves and rebuilds called directly.
//
// AimIk: one aim target turning a shoulder towards a target beside the
// model (fade factor, both direction clamps, the turn of the stored
// direction, the chain's share, the rebuild), against a plain loop that
// turns the same bone straight onto the target and rebuilds it: the floor
// of any aim, the extra work being the clamps and smoothing that aim IK
// specifies.
//
// Each iteration starts both sides from the same rest pose.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Model/Kit/KitSolve.h"
#include "Engine/Model/ModelAnimInt.h"
#include "Engine/Model/ModelIk.h"
#include "Engine/Model/ModelInt.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"
#include "Services/Token/Token.h"
#include "bench/Support/BenchPlatform.h"

namespace {

struct IkBenchBone {
    const char* name;
    int32_t parent;
    float x, y, z;
};
constexpr IkBenchBone IK_BENCH_BONES[] = {
    {"root", -1, 0, 0, 0},     {"pelvis", 0, 0, 0, -90}, {"hipl", 1, -10, 0, 0},    {"kneel", 2, 0, -20, 40},
    {"anklel", 3, 0, 20, 40},  {"hipr", 1, 10, 0, 0},    {"kneer", 5, 0, -20, 40},  {"ankler", 6, 0, 20, 40},
    {"shoulder", 1, 0, 0, -40}, {"gun", 8, 0, -20, 0},
};
constexpr uint32_t IK_BENCH_BONE_COUNT = sizeof(IK_BENCH_BONES) / sizeof(IK_BENCH_BONES[0]);
enum : int32_t { IKBB_HIP_L = 2, IKBB_KNEE_L, IKBB_ANKLE_L, IKBB_HIP_R, IKBB_KNEE_R, IKBB_ANKLE_R, IKBB_SHOULDER, IKBB_GUN };

// A model with the bench skeleton and its poses, made without a file.
struct IkBenchModel {
    IkBenchModel() : bones(IK_BENCH_BONE_COUNT) {
        BenchPlatformStartup();
        for (uint32_t i = 0; i < IK_BENCH_BONE_COUNT; ++i) {
            ModelBoneData& bone = bones[i];
            std::memset(&bone, 0, sizeof(bone));
            const IkBenchBone& def = IK_BENCH_BONES[i];
            bone.Name = def.name;
            bone.ParentIndex = def.parent < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(def.parent);
            bone.LocalTransform.Flags = KIT_TRANSFORM_POSITION;
            bone.LocalTransform.Position[0] = def.x;
            bone.LocalTransform.Position[1] = def.y;
            bone.LocalTransform.Position[2] = def.z;
            bone.LocalTransform.Orientation[3] = 1.0f;
            for (int k = 0; k < 3; ++k)
                bone.LocalTransform.ScaleShear[k][k] = 1.0f;
            for (int k = 0; k < 4; ++k)
                bone.InverseWorld4x4[k][k] = 1.0f;
        }
        skeleton.Name = "Bench";
        skeleton.BonesCount = IK_BENCH_BONE_COUNT;
        skeleton.Bones = bones.data();
        model = MemNew<CModel>(MemCategoryGetModelGranny(), ModelMemCategoriesDefault(), uint8_t{1});
        model->AddRef();
        model->m_skeletonView = CKitSkeleton(&skeleton);
        model->m_skeleton = &model->m_skeletonView;
        model->m_localPose = KitLocalPoseCreate(IK_BENCH_BONE_COUNT);
        model->m_worldPose = KitWorldPoseCreate(IK_BENCH_BONE_COUNT);
        model->m_flags |= MODEL_FLAG_POSES_READY;
        rest = KitLocalPoseCreate(IK_BENCH_BONE_COUNT);
        KitLocalPoseRest(*model->m_skeleton, 0, IK_BENCH_BONE_COUNT, rest);
        model->TransformToKit(&root);
        Reset();
    }
    ~IkBenchModel() {
        KitLocalPoseFree(rest);
        model->Release();
    }
    void Reset() {
        KitLocalPoseCopy(model->m_localPose, *rest);
        KitBuildWorldPose(*model->m_skeleton, 0, IK_BENCH_BONE_COUNT, *model->m_localPose, &root, IK_BENCH_BONE_COUNT,
                          model->m_worldPose);
    }

    std::vector<ModelBoneData> bones;
    ModelGrannySkeletonV1 skeleton{};
    CModel* model = nullptr;
    KitLocalPose* rest = nullptr;
    KitMatrix4 root{};
};

const Coord3f IK_BENCH_GOALS[2] = {{-10, -20, -30}, {10, -15, -25}};

// The chain set is registered once; the model takes it and its bones are
// given by index (the bench model has no file to look tokens up in).
void IkBenchChains(IkBenchModel* bench) {
    static const uint64_t left[] = {Token64("anklel").Bits(), Token64("kneel").Bits(), Token64("hipl").Bits()};
    static const uint64_t right[] = {Token64("ankler").Bits(), Token64("kneer").Bits(), Token64("hipr").Bits()};
    ModelIkChainDefinition chains[2];
    chains[0].boneCount = chains[1].boneCount = 3;
    chains[0].bones = left;
    chains[1].bones = right;
    IkChainSetDefinitionAdd(Token64("legs").Bits(), {2, chains});
    CModel* model = bench->model;
    model->SetIKChainSet(Token64("legs").Bits());
    model->SetIKChainsEnabled(true);
    const int32_t indices[2][3] = {{IKBB_ANKLE_L, IKBB_KNEE_L, IKBB_HIP_L}, {IKBB_ANKLE_R, IKBB_KNEE_R, IKBB_HIP_R}};
    for (uint32_t c = 0; c < 2; ++c) {
        ModelIkChain& chain = model->m_ikc->chainSet->chains[c];
        for (uint32_t b = 0; b < 3; ++b)
            chain.bones[b] = indices[c][b];
        chain.flags |= IK_CHAIN_RESOLVED;
        chain.probe.resultPosition = IK_BENCH_GOALS[c];
    }
}

void BM_IkChains_Vl(benchmark::State& state) {
    IkBenchModel bench;
    IkBenchChains(&bench);
    for (auto _ : state) {
        bench.Reset();
        ModelIkUpdate(bench.model, bench.root, 1.0f / 30);
        benchmark::DoNotOptimize(bench.model->m_worldPose->world[IKBB_ANKLE_R].m[12]);
    }
}

void BM_IkChains_Peer(benchmark::State& state) {
    IkBenchModel bench;
    CModel* model = bench.model;
    const uint32_t ends[2] = {IKBB_ANKLE_L, IKBB_ANKLE_R};
    for (auto _ : state) {
        bench.Reset();
        for (uint32_t c = 0; c < 2; ++c) {
            const Coord3f& goal = IK_BENCH_GOALS[c];
            KitTwoBoneRequest request{ends[c], {goal.x, goal.y, goal.z}, {1, 0, 0}, &bench.root};
            KitSolveTwoBoneExplicit(*model->m_skeleton, ends[c] - 2, ends[c] - 1, ends[c], request, model->m_localPose,
                                    model->m_worldPose);
            KitRebuildWorldBone(*model->m_skeleton, ends[c], *model->m_localPose, &bench.root, model->m_worldPose);
        }
        benchmark::DoNotOptimize(model->m_worldPose->world[IKBB_ANKLE_R].m[12]);
    }
}

const Coord3f IK_BENCH_AIM{60, -60, -130};

void BM_AimIk_Vl(benchmark::State& state) {
    IkBenchModel bench;
    CModel* model = bench.model;
    static const uint64_t chain[] = {Token64("shoulder").Bits()};
    static const float angles[] = {3.0f}, weights[] = {1.0f};
    ModelAimIkDefinition definition;
    definition.forwardFrom = Token64("shoulder").Bits();
    definition.forwardTo = Token64("gun").Bits();
    definition.pivot = Token64("shoulder").Bits();
    definition.chainBoneCount = 1;
    definition.chainBones = chain;
    definition.maxAngles = angles;
    definition.weights = weights;
    AimIkDefinitionAdd(Token64("rifle").Bits(), definition);
    model->SetAimIKAllowed(true);
    model->SetAimIKOverride(Token64("rifle").Bits());
    model->SetAimIKBlend(0.0f);
    model->SetAimTargetPoint(IK_BENCH_AIM);
    ModelAimTarget* target = model->m_ikc->aim->targets[0];
    target->forwardFrom = target->pivot = target->chainBones[0] = IKBB_SHOULDER;
    target->forwardTo = IKBB_GUN;
    target->flags |= AIM_TARGET_RESOLVED | AIM_TARGET_DIRECTION_KNOWN;
    for (auto _ : state) {
        bench.Reset();
        target->direction = {0, -1, 0};
        ModelIkUpdate(model, bench.root, 1.0f / 30);
        benchmark::DoNotOptimize(model->m_worldPose->world[IKBB_GUN].m[12]);
    }
}

void BM_AimIk_Peer(benchmark::State& state) {
    IkBenchModel bench;
    CModel* model = bench.model;
    for (auto _ : state) {
        bench.Reset();
        const Coord3f shoulder = IkTranslation(model->m_worldPose->world[IKBB_SHOULDER]);
        const Coord3f gun = IkTranslation(model->m_worldPose->world[IKBB_GUN]);
        const Quaternion q = MathQuaternionBetween(IkNormalized(gun - shoulder), IkNormalized(IK_BENCH_AIM - shoulder));
        IkTurnBoneWorld(model, IKBB_SHOULDER, q, &bench.root);
        benchmark::DoNotOptimize(model->m_worldPose->world[IKBB_GUN].m[12]);
    }
}

}  // namespace

BENCHMARK(BM_IkChains_Vl)->Name("IkChains/Vl");
BENCHMARK(BM_IkChains_Peer)->Name("IkChains/Peer");
BENCHMARK(BM_AimIk_Vl)->Name("AimIk/Vl");
BENCHMARK(BM_AimIk_Peer)->Name("AimIk/Peer");
