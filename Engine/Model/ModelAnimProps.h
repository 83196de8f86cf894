#pragma once
// Animation properties: typed switches and values that model files and
// animations carry (foot IK and its ankles, terrain orientation and its
// limits, IK chain sets, level-of-detail values), applied to a model when
// its file loads and whenever its playing animations change.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

class CModel;
struct ModelAnimPropertyDataV25;

// Value types of a property, as files store them.
constexpr uint32_t ANIM_PROP_BOOL = 0;
constexpr uint32_t ANIM_PROP_FLOAT = 1;
constexpr uint32_t ANIM_PROP_TOKEN = 2;
constexpr uint32_t ANIM_PROP_INT = 3;
constexpr uint32_t ANIM_PROP_STRING = 4;

constexpr float ANIM_PROP_DEFAULT_CLAMP = 0.17453292f;  // 10 degrees
constexpr float ANIM_PROP_RADIANS_PER_DEGREE = 0.017453292f;

// What the properties left on a model for the components that read them.
struct ModelAnimPropsState {
    uint64_t ankleTokens[4] = {};  // at most four feet
    uint32_t ankleCount = 0;
    uint64_t kneeAxisTokens[4] = {};
    uint32_t kneeAxisCount = 0;
    uint64_t ikChainSet = 0;
    bool ikChainsEnabled = false;
    uint64_t counterBones[3] = {};
    uint32_t counterBoneCount = 0;
    // Terrain orientation: up vector, up and down lengths, blend and fade times.
    bool terrainParamsSet = false;
    Coord3f terrainUp = {0, 0, 1};
    float terrainUpLength = 0.0f;
    float terrainDownLength = 0.0f;
    float terrainBlendTime = 0.0f;
    float terrainFadeTime = 0.0f;
    // Two clamps, each a direction and its angles a and b in radians.
    bool clampsSet = false;
    float clamps[2][5] = {};
};

// Applies a list of properties; the ones of the previous list that the new
// one lacks return to the value of the last model file that defines them.
void ApplyAnimProperties(CModel* model, const ModelAnimPropertyDataV25* properties, uint32_t count,
                         const ModelAnimPropertyDataV25* previous, uint32_t previousCount);
// The same with the ids to revert given directly.
void ApplyAnimPropertiesById(CModel* model, const ModelAnimPropertyDataV25* const* properties, uint32_t count,
                             const uint64_t* revertIds, uint32_t revertCount);
// True when the property has the type; else logs the mismatch.
bool CheckAnimPropertyType(const ModelAnimPropertyDataV25& property, uint32_t expectedType);
// The model's state (null before any property touched it).
const ModelAnimPropsState* ModelAnimPropsGet(const CModel* model);
// The model's own properties, once its files have loaded.
void ModelAnimPropsApplyFile(CModel* model);
// What one advance of the layers asked to apply and revert.
struct ModelAnimEventState;
void ModelAnimPropsApplyEvents(CModel* model, const ModelAnimEventState& events);
