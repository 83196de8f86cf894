// The skeletal layer against what a user would otherwise pick:
// - world pose and skinning matrices of a 64- and a 256-bone chain from a
//   local pose, against the same products written as plain loops over glm's
//   and over Eigen's 4 x 4 matrices;
// - sampling one control of 30 keys a bone into a local pose, against a
//   plain loop that finds each bone's keys by binary search and blends
//   (linear positions, normalised linear quaternions) into an array; items
//   are bones, so the report shows ns per bone;
// - four blended layers against one (Vl is four, Peer is one: the ratio is
//   the cost of layering).

#include <benchmark/benchmark.h>

#include <Eigen/Geometry>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>

#include "Engine/Model/Kit/KitAnimation.h"
#include "Engine/Model/Kit/KitControl.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"

namespace {

// Thirty keys leave 29 intervals, so neighbouring knots are 1/29 apart.
constexpr uint32_t KEYS = 30;

// A chain of bones, each one unit along x from its parent, slightly turned,
// with an animation of KEYS keys per bone.
struct Rig {
    // Fills the bones first, then the curves, tracks, group and animation that refer to one
    // another by address. Every vector gets its final size before an address into it is taken; a
    // later resize, or a move of the rig, would leave pointers to the old place.
    explicit Rig(uint32_t count) : bones(count), names(count) {
        for (uint32_t i = 0; i < count; ++i) {
            names[i] = "Rig:Bone" + std::to_string(i);
            ModelBoneData& bone = bones[i];
            std::memset(&bone, 0, sizeof(bone));
            // Points into the string held by names, which must stay unchanged for as long as the
            // bone is used.
            bone.Name = names[i].c_str();
            // Bone 0 has no parent and every other bone follows its parent directly, so one
            // forward pass can build all world matrices.
            bone.ParentIndex = i ? i - 1 : 0xFFFFFFFFu;
            ModelTransformData& t = bone.LocalTransform;
            t.Flags = 3;
            t.Position[0] = i ? 1.0f : 0.0f;
            // With w = sqrt(1 - 0.05 * 0.05) the quaternion has unit length; it turns the bone by
            // about 0.1 radian around z.
            t.Orientation[2] = 0.05f;
            t.Orientation[3] = std::sqrt(1.0f - 0.0025f);
            for (int k = 0; k < 3; ++k)
                t.ScaleShear[k][k] = 1.0f;
            for (int k = 0; k < 4; ++k)
                bone.InverseWorld4x4[k][k] = 1.0f;
            // The translation sits in the last row. Bone 5 gets -5, the inverse of five unit steps
            // along x.
            bone.InverseWorld4x4[3][0] = -static_cast<float>(i);
        }
        skeleton.Name = "Rig";
        skeleton.BonesCount = count;
        skeleton.Bones = bones.data();
        knots.resize(KEYS);
        // Runs from 0 for the first key to exactly 1 for the last (29 / 29), which matches the
        // animation's duration of one second.
        for (uint32_t k = 0; k < KEYS; ++k)
            knots[k] = static_cast<float>(k) / (KEYS - 1);
        positions.resize(count);
        orientations.resize(count);
        // Two curves a bone, position at 2 * i and orientation at 2 * i + 1. The tracks store
        // their addresses, so the array is sized here once.
        curves.resize(2 * count);
        tracks.resize(count);
        for (uint32_t i = 0; i < count; ++i) {
            for (uint32_t k = 0; k < KEYS; ++k) {
                // Shifts the phase by bone as well as by key, so neighbouring bones do not share
                // the same values. The half angle below makes each orientation a unit quaternion
                // that turns by a around z.
                const float a = 0.1f * static_cast<float>(k + i);
                positions[i].insert(positions[i].end(), {1.0f, 0.1f * std::sin(a), 0.0f});
                orientations[i].insert(orientations[i].end(), {0, 0, std::sin(a / 2), std::cos(a / 2)});
            }
            // Controls are packed key after key: 3 * 30 = 90 floats for positions and 4 * 30 = 120
            // for orientations. All bones share one knot array.
            curves[2 * i] = {KIT_CURVE_KEYED, 3, KEYS, knots.data(), 3 * KEYS, positions[i].data()};
            curves[2 * i + 1] = {KIT_CURVE_KEYED, 4, KEYS, knots.data(), 4 * KEYS, orientations[i].data()};
            // The track carries the same name string as bone i, which ties the two together.
            tracks[i] = {names[i].c_str(), &curves[2 * i], &curves[2 * i + 1], nullptr};
        }
        group = {"Rig", 0, nullptr, count, tracks.data()};
        // The animation takes an array of group pointers; this member serves as that array of one,
        // so it has to live as long as the animation.
        groupPointer = &group;
        animation = {"walk", 1.0f, 1.0f / 30, 1, &groupPointer};
    }
    CKitSkeleton Skeleton() const { return CKitSkeleton(&skeleton); }

    std::vector<ModelBoneData> bones;
    std::vector<std::string> names;
    ModelGrannySkeletonV1 skeleton{};
    std::vector<float> knots;
    std::vector<std::vector<float>> positions, orientations;
    std::vector<KitCurve> curves;
    std::vector<KitTransformTrack> tracks;
    KitTrackGroup group{};
    KitTrackGroup* groupPointer = nullptr;
    KitAnimation animation{};
};

// Builds a rig on its first request and returns the same one afterwards. A deque is needed because
// emplace_back leaves existing elements where they are: references handed out earlier stay valid,
// and so do the pointers a rig holds into itself.
Rig& RigOf(uint32_t count) {
    static std::deque<Rig> rigs;
    for (Rig& rig : rigs)
        if (rig.bones.size() == count)
            return rig;
    return rigs.emplace_back(count);
}

// The rest pose is filled once, outside the timing. Each iteration then makes two passes over the
// bones, first world matrices and then composites, and the second reads what the first wrote.
void BM_WorldPose_Vl(benchmark::State& state) {
    const uint32_t count = static_cast<uint32_t>(state.range(0));
    const Rig& rig = RigOf(count);
    KitLocalPose* local = KitLocalPoseCreate(count);
    KitWorldPose* world = KitWorldPoseCreate(count);
    KitLocalPoseRest(rig.Skeleton(), 0, count, local);
    for (auto _ : state) {
        KitBuildWorldPose(rig.Skeleton(), 0, count, *local, nullptr, count, world);
        KitBuildComposite(rig.Skeleton(), *world, 0, count, world->composite);
        // The last bone's matrix depends on every bone before it in the chain, so reading one of
        // its values keeps the whole chain needed.
        benchmark::DoNotOptimize(world->composite[count - 1].m[12]);
    }
    state.SetItemsProcessed(state.iterations() * count);
    KitLocalPoseFree(local);
    KitWorldPoseFree(world);
}

// One pass does both products, and the local matrix is rebuilt from position, orientation and
// scale in every iteration rather than prepared beforehand.
void BM_WorldPoseGlm_Peer(benchmark::State& state) {
    const uint32_t count = static_cast<uint32_t>(state.range(0));
    const Rig& rig = RigOf(count);
    std::vector<glm::mat4> world(count), composite(count), inverse(count);
    for (uint32_t i = 0; i < count; ++i)
        inverse[i] = glm::transpose(glm::make_mat4(&rig.bones[i].InverseWorld4x4[0][0]));
    for (auto _ : state) {
        for (uint32_t i = 0; i < count; ++i) {
            const ModelTransformData& t = rig.bones[i].LocalTransform;
            // The constructor takes w first, while the stored order is x, y, z, w.
            const glm::quat q(t.Orientation[3], t.Orientation[0], t.Orientation[1], t.Orientation[2]);
            glm::mat4 local = glm::mat4_cast(q) * glm::mat4(glm::transpose(glm::make_mat3(&t.ScaleShear[0][0])));
            // Written after the rotation product, whose last column holds no translation yet.
            local[3] = glm::vec4(t.Position[0], t.Position[1], t.Position[2], 1.0f);
            // Uses i - 1 in place of ParentIndex, which holds only because the rig is a single
            // chain.
            world[i] = i ? world[i - 1] * local : local;
            composite[i] = world[i] * inverse[i];
        }
        benchmark::DoNotOptimize(composite[count - 1][3][0]);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// The same steps as the glm loop, with the same rebuild of each local matrix per iteration.
void BM_WorldPoseEigen_Peer(benchmark::State& state) {
    const uint32_t count = static_cast<uint32_t>(state.range(0));
    const Rig& rig = RigOf(count);
    std::vector<Eigen::Matrix4f> world(count), composite(count), inverse(count);
    // The stored matrix keeps its translation in the last row; the transpose moves it to the last
    // column, where products with column vectors expect it.
    for (uint32_t i = 0; i < count; ++i)
        inverse[i] = Eigen::Map<const Eigen::Matrix<float, 4, 4, Eigen::RowMajor>>(&rig.bones[i].InverseWorld4x4[0][0])
                         .transpose();
    for (auto _ : state) {
        for (uint32_t i = 0; i < count; ++i) {
            const ModelTransformData& t = rig.bones[i].LocalTransform;
            const Eigen::Quaternionf q(t.Orientation[3], t.Orientation[0], t.Orientation[1], t.Orientation[2]);
            Eigen::Matrix4f local = Eigen::Matrix4f::Identity();
            local.topLeftCorner<3, 3>() =
                q.toRotationMatrix() * Eigen::Map<const Eigen::Matrix<float, 3, 3, Eigen::RowMajor>>(&t.ScaleShear[0][0]);
            local.topRightCorner<3, 1>() = Eigen::Vector3f(t.Position[0], t.Position[1], t.Position[2]);
            // The product is an expression, not a matrix; the explicit Matrix4f gives both
            // branches of the conditional the same type.
            world[i] = i ? Eigen::Matrix4f(world[i - 1] * local) : local;
            composite[i] = world[i] * inverse[i];
        }
        benchmark::DoNotOptimize(composite[count - 1](0, 3));
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// Instance, control and pose are made once; an iteration only moves the clock and samples.
void BM_Sample_Vl(benchmark::State& state) {
    const uint32_t count = 64;
    Rig& rig = RigOf(count);
    CKitModelInstance* instance = KitInstantiateModel(rig.Skeleton());
    KitLocalPose* pose = KitLocalPoseCreate(count);
    CKitControl* control = KitPlayControl({&rig.animation, 0.0, instance});
    control->SetLoopCount(0);
    double clock = 0.0;
    for (auto _ : state) {
        // Passes the end of the one-second animation after 73 steps. The step is no multiple of
        // the key spacing of about 0.0345, so samples fall at varying places between keys.
        clock += 0.0137;
        control->SetClock(clock);
        control->Sample(0, count, pose);
        benchmark::DoNotOptimize(pose->transforms[count - 1].orientation[3]);
    }
    state.SetItemsProcessed(state.iterations() * count);
    KitLocalPoseFree(pose);
    KitFreeModelInstance(instance);
}

void BM_Sample_Peer(benchmark::State& state) {
    const uint32_t count = 64;
    const Rig& rig = RigOf(count);
    struct Out {
        float position[3];
        float orientation[4];
    };
    std::vector<Out> out(count);
    double clock = 0.0;
    for (auto _ : state) {
        clock += 0.0137;
        // Wraps the clock into the animation, 2.3 giving 0.3. The cast to float can round a value
        // just below 1 up to 1, which the clamp of the key index below covers.
        const float t = static_cast<float>(clock - std::floor(clock));
        for (uint32_t i = 0; i < count; ++i) {
            const float* knots = rig.knots.data();
            // Finds the first knot above t. For t = 0.5 that is key 15 (0.517), so a = 14 (0.483)
            // and u comes out as 0.5.
            const uint32_t hi = static_cast<uint32_t>(std::upper_bound(knots, knots + KEYS, t) - knots);
            // At t = 1 no knot is greater and hi is 30; the clamp then selects keys 28 and 29,
            // with u = 1.
            const uint32_t b = std::min(hi, KEYS - 1), a = b ? b - 1 : 0;
            const float span = knots[b] - knots[a];
            const float u = span > 0.0f ? std::clamp((t - knots[a]) / span, 0.0f, 1.0f) : 0.0f;
            const float* pa = &rig.positions[i][3 * a];
            const float* pb = &rig.positions[i][3 * b];
            for (int k = 0; k < 3; ++k)
                out[i].position[k] = pa[k] * (1 - u) + pb[k] * u;
            const float* qa = &rig.orientations[i][4 * a];
            const float* qb = &rig.orientations[i][4 * b];
            // A quaternion and its negative are the same rotation. Flipping one when the dot
            // product is negative blends along the shorter arc and keeps the sum away from zero.
            const float sign = qa[0] * qb[0] + qa[1] * qb[1] + qa[2] * qb[2] + qa[3] * qb[3] < 0 ? -1.0f : 1.0f;
            float length = 0.0f;
            for (int k = 0; k < 4; ++k) {
                out[i].orientation[k] = qa[k] * (1 - u) + sign * qb[k] * u;
                length += out[i].orientation[k] * out[i].orientation[k];
            }
            // Here length still holds the squared length. The blend of two different unit
            // quaternions is shorter than 1 and has to be scaled back to a rotation.
            const float inverse = 1.0f / std::sqrt(length);
            for (float& c : out[i].orientation)
                c *= inverse;
        }
        benchmark::DoNotOptimize(out[count - 1].orientation[3]);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// Shared body of both layer benchmarks; only the number of controls on the instance differs.
void Layers(benchmark::State& state, unsigned layers) {
    const uint32_t count = 64;
    Rig& rig = RigOf(count);
    CKitModelInstance* instance = KitInstantiateModel(rig.Skeleton());
    KitLocalPose* pose = KitLocalPoseCreate(count);
    for (unsigned i = 0; i < layers; ++i) {
        CKitControl* control = KitPlayControl({&rig.animation, 0.1 * i, instance});
        control->SetLoopCount(0);
        // Weights fall with each layer: 1, 1/2, 1/3, 1/4.
        control->SetWeight(1.0f / static_cast<float>(i + 1));
    }
    double clock = 0.0;
    for (auto _ : state) {
        clock += 0.0137;
        // Every control gets the new clock before the accumulation, so all layers are sampled for
        // the same frame.
        for (unsigned i = 0; i < instance->ControlCount(); ++i)
            instance->Control(i)->SetClock(clock);
        KitAccumulateControls(instance, 0.0f, pose);
        benchmark::DoNotOptimize(pose->transforms[count - 1].orientation[3]);
    }
    // Counts bones, not bones times layers, so the time per item is that of the whole stack.
    state.SetItemsProcessed(state.iterations() * count);
    KitLocalPoseFree(pose);
    KitFreeModelInstance(instance);
}
void BM_Layers_Vl(benchmark::State& state) { Layers(state, 4); }
void BM_Layers_Peer(benchmark::State& state) { Layers(state, 1); }

}  // namespace

// The same function is registered again below under the Eigen name, so that each peer has a
// partner with its own prefix and the same bone counts.
BENCHMARK(BM_WorldPose_Vl)->Name("BM_WorldPoseGlm/Vl")->Arg(64)->Arg(256);
BENCHMARK(BM_WorldPoseGlm_Peer)->Name("BM_WorldPoseGlm/Peer")->Arg(64)->Arg(256);
BENCHMARK(BM_WorldPose_Vl)->Name("BM_WorldPoseEigen/Vl")->Arg(64)->Arg(256);
BENCHMARK(BM_WorldPoseEigen_Peer)->Name("BM_WorldPoseEigen/Peer")->Arg(64)->Arg(256);
BENCHMARK(BM_Sample_Vl)->Name("BM_Sample/Vl");
BENCHMARK(BM_Sample_Peer)->Name("BM_Sample/Peer");
BENCHMARK(BM_Layers_Vl)->Name("BM_Layers4Over1/Vl");
BENCHMARK(BM_Layers_Peer)->Name("BM_Layers4Over1/Peer");
