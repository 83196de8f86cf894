#pragma once
// The scratch record of one animate pass: for the layer being sampled and
// for the blended result of the layers below, a local pose and a weighted
// accumulator for every animated quantity that is not a bone transform.
// Controls add weighted samples to the current layer; Flatten blends the
// finished layer over the base; AdvanceLayer opens the next layer.
//
// Everything that grows with the model lives in one block that the caller
// supplies after asking Setup for its size; ModelAnimScratch gives each
// thread a reusable block, so a pass never puts it on a worker's stack.

#include <cstddef>
#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Model/Kit/KitControl.h"

class IModelAnimEffectTargets;

// N value sums followed by N weight sums.
template <uint32_t N>
struct TAnimAccumulator {
    static constexpr uint32_t Count = N;
    float values[N];
    float weights[N];
    void Accumulate(uint32_t index, float value, float weight);
    bool Get(uint32_t index, float* value) const;
    void Modulate(const TAnimAccumulator& base, float weight);
};
using CBoneConstraintAccumulator = TAnimAccumulator<19>;
using CLightAccumulator = TAnimAccumulator<6>;
using CCloudAccumulator = TAnimAccumulator<10>;
using CLightningAccumulator = TAnimAccumulator<27>;
using CStreakAccumulator = TAnimAccumulator<8>;
using CWindAccumulator = TAnimAccumulator<3>;
using CUvAnimAccumulator = TAnimAccumulator<5>;
static_assert(sizeof(CBoneConstraintAccumulator) == 152 && sizeof(CLightAccumulator) == 48 &&
              sizeof(CCloudAccumulator) == 80 && sizeof(CLightningAccumulator) == 216 &&
              sizeof(CStreakAccumulator) == 64 && sizeof(CWindAccumulator) == 24 &&
              sizeof(CUvAnimAccumulator) == 40);

// Blends one channel of cur over base with weight w: without a base sample
// cur keeps its sums; otherwise cur becomes the finished value with weight 1.
void ModelAnimBlendChannel(float* curValue, float* curWeight, float baseValue, float baseWeight, float w);

// An additive bone: delta is the difference of sampled from rest, scaled
// by weight; applying it adds positions and scales and turns by its
// rotation first.
void ModelAnimMakeDelta(const KitTransform& rest, const KitTransform& sampled, float weight, KitTransform* delta);
void ModelAnimApplyDelta(const KitTransform& delta, KitTransform* out);

// Per-bone channels (visibility).
class CFloatAccumulator {
public:
    void Init(uint32_t count, float* values, float* weights);
    void Clear();
    void Accumulate(uint32_t index, float value, float weight);
    bool Get(uint32_t index, float* value) const;
    void Modulate(const CFloatAccumulator& base, float weight, const KitTrackMask* mask);
    uint32_t Count() const { return m_count; }

private:
    uint32_t m_count = 0;
    float* m_values = nullptr;
    float* m_weights = nullptr;
};

struct ModelAnimKey {
    uint32_t words[2];
    bool operator==(const ModelAnimKey& other) const {
        return words[0] == other.words[0] && words[1] == other.words[1];
    }
};
struct ModelAnimMorphEntry {
    float value;
    float weight;
    ModelAnimKey key;
};
struct ModelAnimMaterialEntry {
    float values[4];
    float weight;
    ModelAnimKey key;
};
struct ModelAnimUvEntry {
    CUvAnimAccumulator accumulator;
    ModelAnimKey key;
};

// Effects of one kind, each on a bone (-1 for none); grouped kinds (clouds,
// lightnings, streaks) list members per effect.
struct ModelAnimEffectList {
    uint32_t count = 0;
    const int32_t* bones = nullptr;
};
struct ModelAnimEffectGroups {
    uint32_t count = 0;
    const uint32_t* memberCounts = nullptr;
    const int32_t* const* memberBones = nullptr;  // per effect, per member
    uint32_t Members() const;
};

struct ModelAnimSampleSetup {
    uint32_t layerCount;
    uint32_t boneCount;
    ModelAnimEffectList boneConstraints;
    ModelAnimEffectGroups clouds;
    ModelAnimEffectGroups lightnings;
    ModelAnimEffectGroups streaks;
    ModelAnimEffectList lights;
    ModelAnimEffectList winds;
    uint32_t sampleBoneCount;
    float lodError;
    // The model's effects as its controls look them up (null: none).
    IModelAnimEffectTargets* effectTargets;
};

class CAnimSampleStateControl {
public:
    CAnimSampleStateControl() = default;
    ~CAnimSampleStateControl();
    CAnimSampleStateControl(const CAnimSampleStateControl&) = delete;
    CAnimSampleStateControl& operator=(const CAnimSampleStateControl&) = delete;

    // The bytes the block must hold.
    size_t Setup(const ModelAnimSampleSetup& setup);
    // Lays the block out; memory starts on 16 bytes.
    void Build(size_t bytes, void* memory);
    void Flatten(float layerWeight, const KitTrackMask* trackMask, bool hasAdditive);
    void AdvanceLayer();
    void Destroy();

    uint32_t BoneCount() const { return m_boneCount; }
    uint32_t LayerIndex() const { return m_layerIndex; }
    uint32_t SampleCount() const { return m_sampleCount; }
    void AddSample() { ++m_sampleCount; }
    uint32_t SampleBoneCount() const { return m_sampleBoneCount; }
    float LodError() const { return m_lodError; }
    IModelAnimEffectTargets* EffectTargets() const { return m_effectTargets; }
    KitLocalPose* CurrentPose() { return m_resultPose[Cur()]; }
    KitLocalPose* AdditivePose() { return m_additivePose; }
    CFloatAccumulator* GetVisibility() { return m_visibility[Cur()]; }
    CBoneConstraintAccumulator* GetBoneConstraint(uint32_t index);
    CBoneConstraintAccumulator* FindBoneConstraint(int32_t bone);
    CLightAccumulator* GetLight(uint32_t index);
    CLightAccumulator* FindLight(int32_t bone);
    CWindAccumulator* GetWind(uint32_t index);
    CWindAccumulator* FindWind(int32_t bone);
    CCloudAccumulator* GetEmitter(uint32_t cloud, uint32_t emitter);
    CLightningAccumulator* GetBolt(uint32_t lightning, uint32_t bolt);
    CStreakAccumulator* GetAnchor(uint32_t streak, uint32_t anchor);
    // The same, null for an index the pass has no accumulator for.
    CBoneConstraintAccumulator* FindBoneConstraintAt(int32_t index);
    CLightAccumulator* FindLightAt(int32_t index);
    CWindAccumulator* FindWindAt(int32_t index);
    CCloudAccumulator* FindEmitterAt(int32_t cloud, int32_t emitter);
    CLightningAccumulator* FindBoltAt(int32_t lightning, int32_t bolt);
    CStreakAccumulator* FindAnchorAt(int32_t streak, int32_t anchor);
    ModelAnimMorphEntry* FindOrAddMorphWeight(ModelAnimKey key);
    ModelAnimMorphEntry* FindMorphWeight(ModelAnimKey key);
    ModelAnimMaterialEntry* FindOrAddMaterialConstant(ModelAnimKey key);
    ModelAnimUvEntry* FindOrAddUvAnim(ModelAnimKey key);
    // The material constants sampled so far (key: constant, material id).
    const TArray<ModelAnimMaterialEntry>& MaterialConstants() const { return m_materials[Cur()]; }
    // The texture-transform bindings sampled so far.
    const TArray<ModelAnimUvEntry>& UvAnims() const { return m_uvs[Cur()]; }

private:
    uint32_t Cur() const { return m_layerIndex & 1; }
    uint32_t Base() const { return (m_layerIndex + 1) & 1; }
    void ClearBuffer(uint32_t buffer);
    void* Take(uint8_t** cursor, size_t* remaining, size_t bytes);

    uint32_t m_boneCount = 0;
    uint32_t m_layerIndex = 0;
    uint32_t m_sampleCount = 0;
    bool m_flattened = false;
    uint32_t m_sampleBoneCount = 0;
    float m_lodError = 0.0f;
    IModelAnimEffectTargets* m_effectTargets = nullptr;
    KitLocalPose* m_additivePose = nullptr;
    KitLocalPose* m_resultPose[2] = {};
    CFloatAccumulator* m_visibility[2] = {};
    ModelAnimEffectList m_boneConstraints;
    CBoneConstraintAccumulator* m_boneConstraintAcc[2] = {};
    ModelAnimEffectList m_lights;
    CLightAccumulator* m_lightAcc[2] = {};
    ModelAnimEffectGroups m_clouds;
    CCloudAccumulator** m_cloudAcc[2] = {};
    ModelAnimEffectGroups m_lightnings;
    CLightningAccumulator** m_lightningAcc[2] = {};
    ModelAnimEffectGroups m_streaks;
    CStreakAccumulator** m_streakAcc[2] = {};
    ModelAnimEffectList m_winds;
    CWindAccumulator* m_windAcc[2] = {};
    TArray<ModelAnimMorphEntry> m_morphs[2];
    TArray<ModelAnimUvEntry> m_uvs[2];
    TArray<ModelAnimMaterialEntry> m_materials[2];
    bool m_built = false;
    uint32_t m_layerCount = 0;
};

// The calling thread's scratch block of at least bytes, 16-byte aligned;
// kept for the thread's next pass and freed when the thread ends.
void* ModelAnimScratch(size_t bytes);
