// Samples arbitrary kit animation blobs that pass the loader's checks on a
// skeleton made from their own track names: every local transform that
// playback produces must be finite, at any clock, rate, weight and layering.
// The input is laid out as for the blob target.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Engine/Model/Kit/KitAnimation.h"
#include "Engine/Model/Kit/KitControl.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"
#include "fuzz/FuzzSeeds.h"

namespace {

// Plays a loaded animation in all blend modes together on a chain of at most 64 bones and traps on
// a float that is not finite. Sample makes the bones from the first track group, starts one
// control for each blend mode, then sets them all to one clock after another and has CheckFinite
// read the blended pose. The animation is only borrowed by the controls, so the entry point frees
// its memory after Sample has returned.
constexpr uint32_t MAX_BONES = 64;

FuzzBytes Seed(unsigned width) {
    float knots[2] = {0.0f, 1.0f};
    float turns[8] = {0, 0, 0, 1, 0, 0, 1, 0};
    float moves[6] = {0, 0, 0, 4, -2, 1e30f};
    KitCurve turn = {KIT_CURVE_KEYED, 4, 2, knots, 8, turns};
    // Three numbers for each of 2 knots give 6 values. The last is huge but finite, so blending
    // has to cope with it without reaching infinity.
    KitCurve move = {KIT_CURVE_KEYED, 3, 2, knots, 6, moves};
    KitTransformTrack tracks[] = {{"Rig:Root", &move, &turn, nullptr}, {"Rig:Arm", nullptr, &turn, nullptr}};
    KitTrackGroup group = {"Rig", 0, nullptr, 2, tracks};
    KitTrackGroup* groups[] = {&group};
    const KitAnimation animation = {"a", 1.0f, 0.1f, 1, groups};
    TArray<uint8_t> bytes;
    TArray<uint32_t> pointers;
    KitAnimationWrite(animation, width, &bytes, &pointers);
    FuzzBytes out = {static_cast<uint8_t>((width == 8 ? 0x80 : 0) | pointers.Count())};
    for (uint32_t p : pointers)
        for (int k = 0; k < 4; ++k)
            out.push_back(static_cast<uint8_t>(p >> (8 * k)));
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

void CheckFinite(const KitLocalPose& pose) {
    for (uint32_t bone = 0; bone < pose.boneCount; ++bone) {
        const KitTransform& t = pose.transforms[bone];
        // The loop runs on from position through the whole transform: 3 floats, 4 and 9 make 16.
        // Moving a member or adding one between them breaks this check.
        const float* values = t.position;
        for (int i = 0; i < 16; ++i)  // position, orientation and scale/shear follow each other
            if (!std::isfinite(values[i]))
                __builtin_trap();
    }
}

// A chain of bones named after the first group's transform tracks.
void Sample(const KitAnimation& animation, uint32_t seed) {
    const KitTrackGroup* group = KitTrackGroupAt(animation, 0);
    // Without a group or tracks there is still one bone, named "none". With 200 tracks the chain
    // stops at 64.
    const uint32_t count = group && group->transformTrackCount ? std::min(group->transformTrackCount, MAX_BONES) : 1;
    std::vector<ModelBoneData> bones(count);
    for (uint32_t i = 0; i < count; ++i) {
        ModelBoneData& bone = bones[i];
        std::memset(&bone, 0, sizeof(bone));
        bone.Name = group && group->transformTrackCount ? group->transformTracks[i].boneName : "none";
        // Each bone hangs from the one before it; the first has no parent, marked by all bits set.
        bone.ParentIndex = i ? i - 1 : 0xFFFFFFFFu;
        // On top of the zeroed record, this and the unit diagonal below make an identity
        // transform.
        bone.LocalTransform.Orientation[3] = 1.0f;
        for (int k = 0; k < 3; ++k)
            bone.LocalTransform.ScaleShear[k][k] = 1.0f;
    }
    ModelGrannySkeletonV1 skeleton = {};
    skeleton.Name = group ? group->name : nullptr;
    skeleton.BonesCount = count;
    // The skeleton borrows the array, so the vector must not grow or go away while it is in use.
    skeleton.Bones = bones.data();
    CKitModelInstance* instance = KitInstantiateModel(CKitSkeleton(&skeleton));
    KitLocalPose* pose = KitLocalPoseCreate(count);
    const float rates[] = {1.0f, -2.5f, 0.0f, 1e-30f};
    const double clocks[] = {0.0, 0.37, 1.0, 1e9, -3.0, 1e300};
    for (uint32_t layer = 0; layer < KIT_BLEND_MODES; ++layer) {
        KitControlDesc desc{&animation, 0.0, instance};
        desc.blendMode = static_cast<KitBlendMode>(layer);
        CKitControl* control = KitPlayControl(desc);
        // Each layer takes its own two bits of the seed as an index into the four rates, while
        // bits 8 and 9 give a loop count from 0 to 3.
        control->SetRate(rates[(seed >> (2 * layer)) & 3]);
        control->SetLoopCount((seed >> 8) & 3);
        control->SetWeight(layer ? 0.5f : 1.0f);
    }
    for (const double clock : clocks) {
        // All controls get the same clock before blending, so each pass starts from a set time and
        // not from where the last one ended.
        for (uint32_t c = 0; c < instance->ControlCount(); ++c)
            instance->Control(c)->SetClock(clock);
        KitAccumulateControls(instance, 0.0f, pose);
        CheckFinite(*pose);
    }
    // Both go before the caller frees the animation that the controls were given.
    KitLocalPoseFree(pose);
    KitFreeModelInstance(instance);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(Seed(4));
        seeds.Add(Seed(8));
    });
    ErrorSetHandler([](ErrorRecord*) -> bool { __builtin_trap(); }, nullptr, 0, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!size || size > (1u << 16))
        return 0;
    const unsigned width = data[0] & 0x80 ? 8 : 4;
    const uint32_t count = data[0] & 0x7F;
    if (size < 1 + 4 * size_t{count})
        return 0;
    std::vector<uint32_t> table(count);
    if (count)
        std::memcpy(table.data(), data + 1, 4 * size_t{count});
    const size_t bytes = size - 1 - 4 * size_t{count};
    std::vector<uint64_t> storage((bytes + 7) / 8);
    if (bytes)
        std::memcpy(storage.data(), data + 1 + 4 * count, bytes);
    ModelKitBlob record = {static_cast<uint32_t>(bytes), bytes ? reinterpret_cast<uint8_t*>(storage.data()) : nullptr,
                           count, table.empty() ? nullptr : table.data()};
    void* owned = nullptr;
    // The seed depends on the input size alone, so a saved input replays the same way. A size of
    // 103 gives low bits 567: layer 0 plays at 1e-30, layer 1 at -2.5, and the loop count is 2.
    if (const KitAnimation* animation = KitAnimationLoad(&record, width, &owned))
        Sample(*animation, static_cast<uint32_t>(size * 2654435761u));
    MEM_FREE(owned);
    return 0;
}
