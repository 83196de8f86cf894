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
// AimIkForced: the same aim IK pass against a plain loop that does only the
// work aim IK requires of one target on a one-bone chain: the bone
// positions and the model's forward and up; the distance and side angle of
// the target; the clamp of the target direction (side turn, elevation); the
// fade factor and the blend; the smoothed turn of the stored direction; the
// clamps of the stored and the bone's direction; the angle between them,
// the chain bone's share and limit; the axis taken into the parent's frame;
// the turn of the local orientation; the rebuild of the bone.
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

// Gives the bench model the one aim target of the rifle definition (given by
// index: the bench model has no file to look tokens up in).
ModelAimTarget* IkBenchAim(IkBenchModel* bench) {
    CModel* model = bench->model;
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
    return target;
}

void BM_AimIk_Vl(benchmark::State& state) {
    IkBenchModel bench;
    CModel* model = bench.model;
    ModelAimTarget* target = IkBenchAim(&bench);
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


// The side turn and elevation limit of an aim direction, written out plainly.
Coord3f IkBenchClamp(const Coord3f& v, const Coord3f& flatForward, const Coord3f& U) {
    constexpr float maxSide = 1.3091017f, maxElevation = 0.5237035f;
    const float length = IkLength(v);
    const float up = MathDot(v, U);
    Coord3f h = IkNormalized(v - U * up);
    const float cosSide = MathDot(h, flatForward);
    if (cosSide < std::cos(maxSide)) {
        const Coord3f side = IkNormalized(h - flatForward * cosSide);
        h = flatForward * std::cos(maxSide) + side * std::sin(maxSide);
    }
    const float elevation = std::clamp(std::asin(std::clamp(up / length, -1.0f, 1.0f)), -maxElevation, maxElevation);
    return (h * std::cos(elevation) + U * std::sin(elevation)) * length;
}

void BM_AimIkForced_Vl(benchmark::State& state) { BM_AimIk_Vl(state); }

void BM_AimIkForced_Peer(benchmark::State& state) {
    IkBenchModel bench;
    CModel* model = bench.model;
    const float dt = 1.0f / 30, weight = 1.0f, maxAngle = 3.0f;
    float blend = 0.0f;
    Coord3f S{0, -1, 0};
    for (auto _ : state) {
        bench.Reset();
        S = {0, -1, 0};
        const KitMatrix4* world = model->m_worldPose->world;
        const Coord3f from = IkTranslation(world[IKBB_SHOULDER]);
        const Coord3f f = IkTranslation(world[IKBB_GUN]) - from;
        const float* t = model->m_transform;
        const Coord3f F = IkNormalized(Coord3f{t[1], t[5], t[9]} * -1.0f);
        const Coord3f U = IkNormalized(Coord3f{t[2], t[6], t[10]} * -1.0f);
        const Coord3f flatForward = IkNormalized(F - U * MathDot(F, U));
        Coord3f D = IK_BENCH_AIM - from;
        const float d = IkLength(D);
        const Coord3f flatD = IkNormalized(D - U * MathDot(D, U));
        const float alpha = std::atan2(IkLength(MathCross(flatForward, flatD)), MathDot(flatForward, flatD));
        D = IkBenchClamp(D, flatForward, U);
        const float sideFade = std::clamp((alpha - 1.335177f) * 1.3169627f, 0.0f, 1.0f);
        const float phi = 1.0f - std::clamp((d - 108.0f) * sideFade / 60.0f, 0.0f, 1.0f);
        blend = std::min(1.0f - phi + blend, 1.0f);
        D = F + (D - F) * phi;
        const Coord3f Sn = IkNormalized(S), Dn = IkNormalized(D);
        const Coord3f turnAxis = IkNormalized(MathCross(Sn, Dn));
        const float theta = std::atan2(IkLength(MathCross(Sn, Dn)), MathDot(Sn, Dn));
        const float turn = (std::min(6.0f * dt * theta, theta) - theta) * blend + theta;
        S = IkNormalized(S * std::cos(turn) + MathCross(turnAxis, S) * std::sin(turn));
        const Coord3f cs = IkNormalized(IkBenchClamp(S, flatForward, U));
        const Coord3f cf = IkNormalized(IkBenchClamp(f, flatForward, U));
        const Coord3f cross = MathCross(cf, cs);
        const float angle = std::atan2(IkLength(cross), MathDot(cf, cs));
        const float a = std::clamp(weight * angle, -maxAngle, maxAngle);
        const KitMatrix4& parent = world[1];
        const Coord3f axis = IkNormalized(cross);
        const Coord3f local{MathDot(IkAxis(parent, 0), axis), MathDot(IkAxis(parent, 1), axis),
                            MathDot(IkAxis(parent, 2), axis)};
        float* q = model->m_localPose->transforms[IKBB_SHOULDER].orientation;
        const Quaternion turned =
            MathQuaternionMultiply(MathQuaternionFromAxisAngle(local, a), Quaternion{q[0], q[1], q[2], q[3]});
        q[0] = turned.x;
        q[1] = turned.y;
        q[2] = turned.z;
        q[3] = turned.w;
        model->m_localPose->transforms[IKBB_SHOULDER].flags |= KIT_TRANSFORM_ORIENTATION;
        KitRebuildWorldBone(*model->m_skeleton, IKBB_SHOULDER, *model->m_localPose, &bench.root, model->m_worldPose);
        benchmark::DoNotOptimize(model->m_worldPose->world[IKBB_GUN].m[12]);
    }
}

}  // namespace

BENCHMARK(BM_IkChains_Vl)->Name("IkChains/Vl");
BENCHMARK(BM_IkChains_Peer)->Name("IkChains/Peer");
BENCHMARK(BM_AimIk_Vl)->Name("AimIk/Vl");
BENCHMARK(BM_AimIk_Peer)->Name("AimIk/Peer");
BENCHMARK(BM_AimIkForced_Vl)->Name("AimIkForced/Vl");
BENCHMARK(BM_AimIkForced_Peer)->Name("AimIkForced/Peer");
