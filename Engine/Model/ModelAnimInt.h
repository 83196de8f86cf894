#pragma once
// What the animation sources of the model share: the animation entries that
// a play resolves to, the bank lookups and fallback table, the layers and the
// model's animation component.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelAnimControl.h"
#include "Engine/Model/ModelAnimDataSource.h"
#include "Engine/Model/ModelAnimSampleState.h"

class CModel;
class CModelFile;
struct ModelFileAnimationBankV25;
struct ModelCompoundAnimationDataV25;
struct ModelSkeletonDataV63;
struct ModelAnimPropertyDataV25;
struct Matrix43;
struct AnimLod;

// ---- Animation entries and bank lookups -----------------------------------------------

// What one play resolved to: the bank file and up to three animations (the
// start, loop and end of a compound animation, or just the first).
struct ModelAnimEntry {
    uint32_t controlId = 0;
    bool compound = false;
    CModelFile* bank = nullptr;
    int32_t index = -1;  // of the animation (or compound record) in the bank
    const ModelAnimationDataV33* animations[3] = {};
    const KitAnimation* kitAnimations[3] = {};
    // Full-detail files streamed for the three animations (ModelAnimLod.h).
    AnimLod* lods[3] = {};
};

// The first animation of the bank with the token (-1 when none). Animations
// with variants rotate through them on one counter shared by all lookups.
int32_t BankFindAnimation(const ModelFileAnimationBankV25& bank, uint64_t token);
// The same for several tokens with one step of the counter.
void BankFindAnimations(const ModelFileAnimationBankV25& bank, uint32_t count, const uint64_t* tokens,
                        int32_t* indices);
const ModelCompoundAnimationDataV25* BankFindCompound(const ModelFileAnimationBankV25& bank, uint64_t token);
void BankResetVariantCounter();

// Fallback animations: tried in order when no bank holds the requested one.
void AnimFallbackSet(const uint64_t* tokens, uint32_t count, uint64_t key);
uint32_t AnimFallbackGet(uint64_t* out, uint32_t capacity, uint64_t key);
void AnimFallbackClear();

// Fills entry from the bank file (ready) for token; false when the bank
// holds neither an animation nor a compound animation by that token.
bool ModelAnimFindInBank(CModelFile* bank, uint64_t token, ModelAnimEntry* entry);
float ModelUtilGetAnimDuration(const KitAnimation* animation);

// Weights per bone from the skeleton's named masks: each bone the largest
// weight any named mask gives it; no names: every bone 1.
void ModelUtilBuildTrackMask(const ModelSkeletonDataV63* skeleton, uint32_t count, const uint64_t* names,
                             KitTrackMask* out);

void ModelUtilMatrix43To4x4(const Matrix43& in, KitMatrix4* out);
void ModelUtil4x4ToMatrix43(const KitMatrix4& in, Matrix43* out);

// ---- Layers ---------------------------------------------------------------------------

struct ModelAnimMarkerFire {
    IModelAnimControl* control;
    uint64_t token;
};

// An animation property a control asserts: the model's control states keep
// one per (property, layer, control), ordered by property id, layer id and
// control id; the first of a property id is the value the model sees.
struct ModelAnimControlState {
    uint32_t layerId;
    uint32_t controlId;
    float weight;
    const ModelAnimPropertyDataV25* property;
    float value;  // float properties: the fired value
};
struct ModelAnimApplyEntry {
    const ModelAnimPropertyDataV25* property;
    float weight;
    float value;
};
// What one advance asks the animation properties to apply and revert.
// The audio windows are gathered only while the model's emitter plays a
// script (collectAudio).
struct ModelAnimEventState {
    TArray<ModelAnimApplyEntry> apply;
    TArray<uint64_t> revert;  // property ids
    bool collectAudio = false;
    TArray<ModelAudioParam> audio;  // one a weighted control: its step's time window
};
// A float property's value (type 1): a float in the value's low word.
float ModelAnimPropertyFloat(const ModelAnimPropertyDataV25& property);

class ModelAnimLayer {
public:
    ModelAnimLayer(uint32_t id, CModel* model);
    ~ModelAnimLayer();

    uint32_t Id() const { return m_id; }
    void SetSkeleton(const CKitSkeleton* skeleton);
    bool HasSkeleton() const { return m_grannyModel != nullptr; }
    // Creates the control of one resolved request; null when the animation
    // has no track group for the layer's skeleton.
    IModelAnimControl* CreateControl(const ModelAnimPlayDesc& request, const ModelAnimEntry& entry, double clock,
                                     uint32_t id, const KitMirrorData* mirror);
    // Plays resolved requests; out[i] receives each control (null for none).
    void Play(double clock, uint32_t count, const ModelAnimPlayDesc* requests, const ModelAnimEntry* entries,
              IModelAnimControl** out, const KitMirrorData* mirror);
    // A control that waits for its bank or the model's skeleton.
    IModelAnimControl* PlayDeferred(double clock, const ModelAnimPlayDesc& request, uint64_t resolvedToken,
                                    CModelFile* bank, uint32_t id);
    // Advances every control by dt; markers crossed are appended to fired.
    // states, when given, are the model's control states: properties fired
    // in the step update them, and events receive what to apply and revert.
    bool Advance(float dt, TArray<ModelAnimMarkerFire>* fired, ModelAnimEventState* events = nullptr,
                 TArray<ModelAnimControlState>* states = nullptr);
    void Sample(CAnimSampleStateControl* state);

    void SetBoneMask(uint32_t count, const uint64_t* names);
    void ClearTrackMask();
    void SetWeight(float weight);
    float GetWeight() const { return m_weight; }
    void FadeOut(float seconds);
    void Finish(float seconds);
    void StopAll();
    void CopyControls(TArray<IModelAnimControl*>* out) const;
    bool HasPendingWork() const;
    // The bounding spheres (centre, radius) of the playing animations,
    // averaged by the controls' effective weights; zeros when nothing
    // weighs.
    void GetWeightedValue(float out[4]) const;
    uint32_t ControlCount() const { return m_controls.Count(); }
    uint32_t WaitingCount() const { return m_waiting.Count(); }
    IModelAnimControl* Control(uint32_t index) const { return m_controls[index]; }
    const KitTrackMask* TrackMask() const { return m_trackMask; }

private:
    void FadeOthers(IModelAnimControl* created, double clock);
    void Withdraw(IModelAnimControl* control, ModelAnimEventState* events, TArray<ModelAnimControlState>* states);
    void FireProperties(IModelAnimControl* control, double from, double to, ModelAnimEventState* events,
                        TArray<ModelAnimControlState>* states);
    void Remove(uint32_t index);
    void SampleRedirects(CAnimSampleStateControl* state);

    uint32_t m_id;
    uint32_t m_controlSequence = 0;
    float m_weight = 1.0f;
    uint32_t m_busy = 0;
    CKitModelInstance* m_grannyModel = nullptr;
    CKitModelInstance* m_additiveModel = nullptr;  // additive controls, made on demand
    KitTrackMask* m_trackMask = nullptr;
    const CKitSkeleton* m_skeleton = nullptr;
    CModel* m_model;
    TArray<IModelAnimControl*> m_controls;
    TArray<IModelAnimControl*> m_waiting;
    TArray<uint64_t> m_pendingBoneMask;
};

// ---- The model's animation component ---------------------------------------------------

// Bone overrides (ModelBoneOverrides.cpp): a rotation override turns a
// bone's sampled rotation, a world override pins a bone to a world transform.
struct ModelBoneOverride {
    uint64_t bone;
    int32_t boneIndex;  // -1 when unresolved
    Quaternion first, second, blended;
};
struct ModelWorldBoneOverride {
    int32_t bone;
    Matrix43 transform;
    uint32_t flags;  // 1 position, 2 rotation; never 0
};

struct ModelAnimComponent {
    ~ModelAnimComponent();
    TArray<ModelBoneOverride> boneOverrides;
    TArray<ModelWorldBoneOverride> aimOverrides;
    float rate = 1.0f;
    uint32_t nextControlId = 0;
    TArray<ModelAnimLayer*> layers;  // by ascending id
    TArray<IModelAnimControl*> controls;  // live controls, by id
    TArray<ModelAnimControlState> states;
    ModelAnimEventState events;  // of the last advance
};

ModelAnimComponent* ModelAnimGetComponent(CModel* model);  // made on first use
void ModelAnimDestroyComponent(CModel* model);
uint32_t ModelAnimNewControlId(ModelAnimComponent* component);
ModelAnimLayer* ModelAnimFindLayer(ModelAnimComponent* component, uint32_t id, bool create, CModel* model);
void ModelAnimForgetControl(CModel* model, IModelAnimControl* control);

// The random-rate table.
constexpr uint32_t MODEL_RANDOM_RATE_COUNT = 7;
extern const float MODEL_RANDOM_RATES[MODEL_RANDOM_RATE_COUNT];
