#pragma once
// The model query: facts about a model that only its loaded files hold
// (bones, banks and animations, file sections, permutation tokens, track
// masks), for code outside the model runtime. A query keeps its model alive;
// its first ensuring question finishes the model's load synchronously, so
// every answer comes from a loaded model. Reference counted.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"

class IModel;
struct GrModel;
struct Matrix43;
struct ModelFileDataV65;
struct ModelFileCollisionV10;
struct ModelFileExpansionV3;
struct ModelFileToolV16;
struct ModelFileAnimationBankV25;
struct ModelSkeletonDataV63;
struct ModelCloudDataV65;
struct ModelLightningDataV65;
struct ModelStreakDataV65;

struct ModelQueryConstant {
    uint32_t key;
    float value[4];
};
// Material constants that apply to a set of submodels.
struct ModelQueryConstantSet {
    TArray<ModelQueryConstant> constants;
    TArray<uint32_t> submodels;
};
struct ModelQueryVector4 {
    float v[4];
};

class IModelQuery {
public:
    virtual void Release() = 0;
    virtual void AddRef() = 0;
    virtual uint32_t GetRefCount() const = 0;
    virtual bool AnimateIsNeeded(uint64_t token, bool ignoreLights) = 0;
    virtual uint32_t EnsureLoaded() = 0;
    virtual uint32_t GetBoneCount() = 0;
    virtual uint32_t GetLodBoneCount() = 0;
    // Matches a bone by the token of its whole name or of the part after its
    // first ':'; -1 when none.
    virtual int32_t FindBoneByToken(uint64_t token) = 0;
    virtual int32_t FindBoneByName(const char* name) = 0;
    virtual const char* GetBoneNameByToken(uint64_t token) = 0;
    virtual const char* GetBoneName(uint32_t index) = 0;
    // Every bone name but those starting with "Bone:" (any case), in bone
    // order or sorted by byte value.
    virtual void GetBoneNames(TArray<const char*>* names, bool sort) = 0;
    virtual void GetBonePosition(float out[3], uint32_t index) = 0;
    virtual void GetBoneToken(uint64_t* out, uint32_t index) = 0;
    virtual void GetBoneTokenByName(uint64_t* out, const char* name) = 0;
    virtual bool GetWorldBoneMatrix(int32_t bone, Matrix43* out) = 0;
    virtual const ModelCloudDataV65* GetCloudFileData() = 0;
    virtual int32_t GetCloudEmitterValue(uint64_t cloud, uint64_t emitter) = 0;
    virtual const ModelFileExpansionV3* GetExpansionFileData() = 0;
    virtual const ModelLightningDataV65* GetLightningFileData() = 0;
    virtual const ModelStreakDataV65* GetStreakFileData() = 0;
    virtual void GetMorphTargetNames(TArray<uint64_t>* names) = 0;
    virtual const ModelFileCollisionV10* GetCollisionFileData() = 0;
    virtual const ModelFileDataV65* GetModelFileData() = 0;
    virtual uint32_t GetValueWord() = 0;
    virtual uint32_t GetMaterialConstantSetCount() = 0;
    virtual const ModelQueryConstantSet* GetMaterialConstantSet(uint32_t index) = 0;
    virtual void ApplyMaterialConstants() = 0;
    virtual void SetMaterialConstant(uint32_t set, uint32_t key, const float value[4], bool store) = 0;
    virtual void CollectEffectConstants(TDictionary<uint64_t, ModelQueryVector4>* constants) = 0;
    virtual void GetPermutationTokens(TArray<uint64_t>* tokens) = 0;
    virtual GrModel* GetRenderModel() = 0;
    virtual void GetLinkedChildren(int32_t bone, TArray<IModel*>* children) = 0;
    virtual TArray<char16_t>* GetMergeList() = 0;
    virtual bool GetPropertyBool(uint64_t key) = 0;
    virtual float GetPropertyFloat(uint64_t key, float defaultValue) = 0;
    virtual int32_t GetPropertyInt(uint64_t key, int32_t defaultValue) = 0;
    virtual uint32_t GetProperties(TArray<uint64_t>* keys) = 0;
    virtual bool IsCompoundAnimationPart(uint64_t token) = 0;
    virtual bool IsAnimationVariant(uint64_t token) = 0;
    // Per bank: tokens, durations, move speeds, additive and compound marks;
    // with bankNames, the bank's name once for each token it added.
    virtual void CollectAnimations(TArray<uint64_t>* tokens, TArray<float>* durations, TArray<float>* moveSpeeds,
                                   TArray<uint32_t>* additive, TArray<uint32_t>* compound,
                                   TArray<const char16_t*>* bankNames) = 0;
    virtual const char16_t* GetAnimationFileName(uint64_t token) = 0;
    virtual const ModelFileAnimationBankV25* GetRootAnimationBank() = 0;
    virtual const ModelSkeletonDataV63* GetSkeletonData(bool* referenced) = 0;
    virtual void FindSubmodelsByToken(uint64_t token, TArray<uint32_t>* submodels) = 0;
    virtual void MapSubmodelTokens(TDictionary<uint64_t, uint32_t>* ids) = 0;
    virtual const ModelFileToolV16* GetToolFileData() = 0;
    virtual void GetTrackMaskTokens(TArray<uint64_t>* trackMasks) = 0;

protected:
    virtual ~IModelQuery() = default;
};

// One reference for the caller; the query holds one on the model.
IModelQuery* ModelQueryCreate(IModel* model);
// What fills a query's material constant sets (the query only reads and
// applies them).
void ModelQueryAddMaterialConstantSet(IModelQuery* query, const ModelQueryConstantSet& set);
