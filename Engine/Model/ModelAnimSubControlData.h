#pragma once
// The animated effect properties of one kit control: built once from the
// animation's records and the owner's effect tables, sampled each pass at
// the control's local time into the pass's weighted accumulators (bone
// visibility, bone constraints, clouds, lights, lightning bolts, streak
// anchors, texture-coordinate transforms, material constants, morph weights
// and winds).

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Model/Kit/KitControl.h"

class CAnimSampleStateControl;
class IModelAnimDataSource;
struct KitAnimation;
struct ModelAnimationDataV33;
struct ModelTrackTypeDataV25;

constexpr uint32_t MODEL_ANIM_BONE_CONSTRAINT_PROPERTY_TYPES = 19;
constexpr uint32_t MODEL_ANIM_CLOUD_PROPERTY_TYPES = 10;
constexpr uint32_t MODEL_ANIM_LIGHTNING_BOLT_PROPERTY_TYPES = 27;
constexpr uint32_t MODEL_ANIM_LIGHT_PROPERTY_TYPES = 6;
constexpr uint32_t MODEL_ANIM_STREAK_ANCHOR_PROPERTY_TYPES = 8;
constexpr uint32_t MODEL_ANIM_UV_TRANSFORM_TYPES = 5;
constexpr uint32_t MODEL_ANIM_WIND_PROPERTY_TYPES = 3;

struct ModelAnimTarget {
    int32_t index = -1;
    int32_t second = -1;  // clouds: the emitter; lightning: the bolt; streaks: the anchor
    int32_t bone = -1;    // for the track mask's weight; -1: none
};
struct ModelAnimMaterialLink {
    uint64_t linkToken;
    uint32_t constToken;
};
struct ModelAnimMaterialTokenMap {
    uint32_t materialId;
    uint32_t count;
    const ModelAnimMaterialLink* links;
};

// The owner's effects, by the tokens an animation names them with. A
// target with index -1 is one the model lacks.
class IModelAnimEffectTargets {
public:
    virtual ModelAnimTarget FindBoneConstraint(uint64_t token) = 0;
    virtual ModelAnimTarget FindLight(uint64_t token) = 0;
    virtual ModelAnimTarget FindLightning(uint64_t token) = 0;
    virtual ModelAnimTarget FindCloud(uint64_t token) = 0;
    virtual ModelAnimTarget FindWind(uint64_t token) = 0;
    // Every anchor, of every streak on streakBone, that sits on anchorBone.
    virtual void FindStreakAnchors(uint64_t streakBone, uint64_t anchorBone, TArray<ModelAnimTarget>* out) = 0;
    // The target tokens a texture-transform id drives.
    virtual uint32_t FindUvTargets(uint32_t uvAnimId, const uint64_t** targets) = 0;
    virtual uint32_t MaterialTokenMaps(const ModelAnimMaterialTokenMap** maps) = 0;
    // Changes whenever an answer above may have changed (a build made or
    // tore down effects, constraints came or went): controls bound under an
    // older value look their targets up again.
    virtual uint32_t TargetsVersion() const = 0;

protected:
    ~IModelAnimEffectTargets() = default;
};

class ModelAnimSubControlData {
public:
    ModelAnimSubControlData() = default;
    ~ModelAnimSubControlData();
    ModelAnimSubControlData(const ModelAnimSubControlData&) = delete;
    ModelAnimSubControlData& operator=(const ModelAnimSubControlData&) = delete;

    // targets and source may be null: the model then has none of those
    // effects (or no visibility bones). The effect targets are looked up
    // again when a pass samples with other targets or a newer version of
    // them, so a play started before the model's build drives the effects
    // the build makes, and a rebuild's teardown takes them away.
    void Build(const ModelAnimationDataV33& data, const KitAnimation* animation, IModelAnimEffectTargets* targets,
               IModelAnimDataSource* source, const CKitSkeleton* skeleton, double clockBase, double duration,
               bool hasRootTransform);
    void Sample(const CKitControl& control, const KitTrackMask* mask, CAnimSampleStateControl* state);
    bool Built() const { return m_built; }
    uint32_t SamplerCount() const { return m_samplers.Count(); }
    double ClockBase() const { return m_clockBase; }
    double Duration() const { return m_duration; }
    bool BoneIsMarked(uint32_t bone) const;

private:
    struct Sampler {
        uint64_t key;
        float value[4];
        const KitCurve* curve;
    };
    struct Property {
        uint32_t type;
        uint32_t sampler;
    };
    struct Record {
        ModelAnimTarget target;
        uint32_t first;  // into m_properties
        uint32_t count;
    };
    struct MaterialEntry {
        uint32_t constToken;
        uint32_t materialId;
        uint32_t sampler;
    };
    struct UvTarget {
        uint64_t token;
        TArray<Property> entries;
    };
    enum Kind { BONE_CONSTRAINT, LIGHT, LIGHTNING, CLOUD, STREAK, WIND, KINDS };

    uint32_t AddSampler(const ModelTrackTypeDataV25& record);
    uint32_t AddSampler(uint32_t group, uint32_t track, const float initial[4]);
    void AddRecord(Kind kind, const ModelAnimTarget& target, const ModelTrackTypeDataV25* tracks, uint32_t count);
    void BindTargets(IModelAnimEffectTargets* targets);

    bool m_built = false;
    double m_clockBase = 0.0;
    double m_duration = 0.0;
    const KitAnimation* m_animation = nullptr;
    const ModelAnimationDataV33* m_data = nullptr;
    IModelAnimEffectTargets* m_targets = nullptr;  // what the records were bound under
    uint32_t m_targetsVersion = 0;
    uint32_t m_ownMaterials = 0;  // the animation's own constants; token-map entries follow
    TArray<Sampler> m_samplers;
    TArray<Property> m_properties;
    TArray<Record> m_records[KINDS];
    TArray<MaterialEntry> m_materials;
    TArray<UvTarget*> m_uvTargets;
    TArray<uint32_t> m_morphSamplers;  // every morph group's samplers, one group after another
    TArray<int32_t> m_visBones;  // per visibility track, its bone or -1
    TArray<uint32_t> m_boneBits;
};
