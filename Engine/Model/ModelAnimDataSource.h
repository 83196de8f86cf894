#pragma once
// The model as its animation controls see it.

#include <cstdint>

class CModelFile;
struct ModelAnimEntry;
struct ModelMaterialDataV65;
struct ModelVisTrackDataV33;

// What animation controls ask of the model that plays them, beside IModel;
// the effect queries must follow a Has query that answered true.
class IModelAnimDataSource {
public:
    virtual int32_t GetBoneIndexByToken(uint64_t token) const = 0;
    // Bone indices of an animation's visibility tracks, cached by key; the
    // same key must come back with the same track count. Null for no tracks.
    virtual const int32_t* GetVisTrackBones(uint64_t key, uint32_t trackCount,
                                            const ModelVisTrackDataV33* tracks) = 0;
    virtual int32_t GetUVAnim(uint64_t submodelKey, uint32_t* uvAnim, uint32_t* textureInput) = 0;
    virtual int32_t GetNextUVAnim(uint64_t submodelKey, uint32_t after, uint32_t* uvAnim, uint32_t* textureInput) = 0;
    virtual bool HasStreaks() const = 0;
    virtual int32_t GetStreak(uint64_t key) = 0;
    virtual int32_t GetNextStreak(uint32_t after, uint64_t key) = 0;
    virtual int32_t GetStreakAnchor(uint32_t streak, uint64_t key) = 0;
    virtual int32_t GetNextStreakAnchor(uint32_t streak, uint32_t after, uint64_t key) = 0;
    virtual bool HasClouds() const = 0;
    virtual void GetCloudAndEmitter(uint64_t key, int32_t* cloud, int32_t* emitter) = 0;
    virtual bool HasLightning() const = 0;
    virtual void GetLightningAndBolt(uint64_t key, int32_t* lightning, int32_t* bolt) = 0;
    virtual void SelectPermutation(uint32_t* count, ModelMaterialDataV65* const** materials) = 0;
    virtual bool FindBankAnimation(CModelFile* file, uint64_t key, uint64_t requestedKey, ModelAnimEntry* result,
                                   bool resolveAlternative) = 0;
    virtual void NewControlId(uint32_t* id) = 0;
    // False without a skeleton; else each key's resolved key, index in its
    // bank and bank (null when no bank holds it or a fallback).
    virtual bool FindAnimations(uint32_t count, const uint64_t* keys, uint64_t* resolved, int32_t* indices,
                                CModelFile** banks, uint32_t flags) = 0;

protected:
    ~IModelAnimDataSource() = default;
};
