// Applying animation properties to a model: the switches that enable
// components first, then the values that need them, then the collected ankle
// and knee-axis tokens and the terrain clamps.

#include "Engine/Model/ModelAnimProps.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Engine/Model/ModelAnimFiles.h"
#include "Engine/Model/ModelAnimInt.h"
#include "Engine/Model/ModelFile.h"
#include "Engine/Model/ModelInt.h"
#include "Engine/Model/ModelTokens.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"
#include "Services/Token/Token.h"

namespace {

// Indexed by the ANIM_PROP_ type constants, so the order here must follow their values:
// ANIM_PROP_TOKEN is 2 and gives "token64". CheckAnimPropertyType reads it to word its log line.
const char* const ANIM_PROP_TYPE_NAMES[] = {"bool", "float", "token64", "int", "string"};
constexpr uint32_t ANIM_PROP_TYPE_COUNT = sizeof(ANIM_PROP_TYPE_NAMES) / sizeof(ANIM_PROP_TYPE_NAMES[0]);

// Built fresh for each application.
struct AnimPropertyApplyState {
    // Ankle tokens in the order their properties were applied. The array starts zeroed, so
    // AnimPropsFinish can copy it whole and the slots past ankleCount stay 0.
    uint64_t ankles[MODEL_FOOT_IK_ANKLE_MAX] = {};
    uint32_t ankleCount = 0;
    uint64_t kneeAxes[MODEL_FOOT_IK_ANKLE_MAX] = {};
    uint32_t kneeAxisCount = 0;
    // Shared by the ankle and the knee-axis list, so one overflow message is logged per
    // application even when both lists run over.
    bool ankleOverflowLogged = false;
    // Set once a clamp value was accepted. Without it AnimPropsFinish leaves the model's clamps
    // alone instead of writing the defaults below over them.
    bool terrainLimitsSet = false;
    // Angle a of clamps 1 and 2, then angle b of clamps 1 and 2.
    float clampAngles[4] = {ANIM_PROP_DEFAULT_CLAMP, ANIM_PROP_DEFAULT_CLAMP, ANIM_PROP_DEFAULT_CLAMP,
                            ANIM_PROP_DEFAULT_CLAMP};
    // The last foot IK switch applied in this run. Foot tokens are accepted when either this or
    // the model reports foot IK as on.
    bool footIKOn = false;
    // Stays true once a switch turned foot IK on in this run; it makes AnimPropsFinish fall back
    // to the default ankles when no ankle was named.
    bool footIKSwitchedOn = false;
};

// The value field holds different types in the same 8 bytes, so it is copied out as raw bits and
// interpreted by the typed readers below.
uint64_t AnimPropBits(const ModelAnimPropertyDataV25& property) {
    uint64_t bits;
    std::memcpy(&bits, &property.val, sizeof(bits));
    return bits;
}
uint64_t AnimPropId(const ModelAnimPropertyDataV25& property) {
    uint64_t id;
    std::memcpy(&id, &property.id, sizeof(id));
    return id;
}
uint32_t AnimPropType(const ModelAnimPropertyDataV25& property) {
    uint32_t type;
    std::memcpy(&type, &property.type, sizeof(type));
    return type;
}
// Looks at the low 32 bits alone; a value set just in the high half reads as false.
bool AnimPropBool(const ModelAnimPropertyDataV25& property) { return static_cast<uint32_t>(AnimPropBits(property)) != 0; }
// Reinterprets the low 32 bits as a float without converting them: low bits 0x3F800000 read as
// 1.0.
float AnimPropFloat(const ModelAnimPropertyDataV25& property) {
    const uint32_t low = static_cast<uint32_t>(AnimPropBits(property));
    float value;
    std::memcpy(&value, &low, sizeof(value));
    return value;
}

// Appends a foot token; the foot arrays hold four feet, so a fifth and later
// ones are dropped and logged once.
void AnimPropAddFootToken(CModel* model, AnimPropertyApplyState* state, uint64_t* tokens, uint32_t* count,
                          uint64_t token, const char* what) {
    if (*count < MODEL_FOOT_IK_ANKLE_MAX) {
        tokens[(*count)++] = token;
        return;
    }
    if (!state->ankleOverflowLogged)
        model->Log(LOG_ERROR, "%s: more than %u foot tokens, the rest ignored", what, MODEL_FOOT_IK_ANKLE_MAX);
    state->ankleOverflowLogged = true;
}

// Position of the id among the per-foot property ids, or -1. The callers test the sign alone, so a
// token's slot comes from the order of application and not from the foot its id names.
int32_t AnimPropIndexOf(const uint64_t (&ids)[MODEL_FOOT_IK_ANKLE_MAX], uint64_t id) {
    for (uint32_t i = 0; i < MODEL_FOOT_IK_ANKLE_MAX; ++i)
        if (ids[i] == id)
            return static_cast<int32_t>(i);
    return -1;
}

// Stores one angle, given in degrees, in one or two slots of clampAngles; a slot of -1 is skipped.
// For example 45 becomes about 0.7854 radians. The value is dropped while terrain orientation is
// inactive, which is why the switch has to be applied before it.
void AnimPropSetClamp(CModel* model, AnimPropertyApplyState* state, const ModelAnimPropertyDataV25& property,
                      const int (&slots)[2]) {
    if (!model->IsTerrainOrientActive())
        return;
    const float radians = AnimPropFloat(property) * ANIM_PROP_RADIANS_PER_DEGREE;
    for (int slot : slots)
        if (slot >= 0)
            state->clampAngles[slot] = radians;
    state->terrainLimitsSet = true;
}

// Takes a level-of-detail distance just while the model still has its default for it, then clears
// the default bit. A second value is therefore ignored until something sets the bit again. Values
// are held to 0 to 1, so 1.7 is stored as 1.
void AnimPropSetLodDistance(CModel* model, const ModelAnimPropertyDataV25& property, uint32_t defaultBit,
                            float* distance) {
    if (!(model->m_lodFlags & defaultBit))
        return;
    float value = AnimPropFloat(property);
    value = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    *distance = value;
    model->m_lodFlags &= ~defaultBit;
}

// Handles one property by its id. Ids without a branch here do nothing, and a value of the wrong
// type is logged by CheckAnimPropertyType and skipped. Foot tokens and clamp angles are merely
// collected in the state, since they reach the model together in AnimPropsFinish; the other
// branches act at once.
void ApplyAnimProperty(CModel* model, const ModelAnimPropertyDataV25& property, AnimPropertyApplyState* state) {
    ModelAnimPropsState& props = ModelAnimFilesGet(model)->props;
    const uint64_t id = AnimPropId(property);
    if (const int32_t foot = AnimPropIndexOf(MODEL_PROP_FOOT_IK_KNEE_AXIS, id); foot >= 0) {
        if (!CheckAnimPropertyType(property, ANIM_PROP_TOKEN))
            return;
        // The token is lost here if foot IK is off, so a foot IK switch in the same list must
        // already have been applied.
        if (!state->footIKOn && !model->IsFootIKEnabled())
            model->Log(LOG_ERROR, "%s", "Cannot apply FOOTIKAXx: FootIk disabled");
        else
            AnimPropAddFootToken(model, state, state->kneeAxes, &state->kneeAxisCount, AnimPropBits(property),
                                 "FOOTIKAXx");
        return;
    }
    if (const int32_t foot = AnimPropIndexOf(MODEL_PROP_FOOT_IK_ANKLE, id); foot >= 0) {
        if (!CheckAnimPropertyType(property, ANIM_PROP_TOKEN))
            return;
        if (!state->footIKOn && !model->IsFootIKEnabled())
            model->Log(LOG_ERROR, "%s", "Cannot apply FOOTIKEEx: FootIk disabled");
        else
            AnimPropAddFootToken(model, state, state->ankles, &state->ankleCount, AnimPropBits(property),
                                 "FOOTIKEEx");
        return;
    }
    if (id == MODEL_PROP_LOD_FLAG) {
        if (!CheckAnimPropertyType(property, ANIM_PROP_BOOL))
            return;
        if (AnimPropBool(property))
            model->m_lodFlags |= 2;
        else
            model->m_lodFlags &= ~2u;
    } else if (id == MODEL_PROP_ANIMATION_LOD_FACTOR) {
        if (CheckAnimPropertyType(property, ANIM_PROP_FLOAT))
            model->m_animationLodFactor = AnimPropFloat(property);
    } else if (id == MODEL_PROP_FOOT_IK) {
        if (!CheckAnimPropertyType(property, ANIM_PROP_BOOL))
            return;
        // Recorded before the call, so that foot tokens later in this run follow the newest
        // switch.
        state->footIKOn = AnimPropBool(property);
        if (state->footIKOn) {
            model->EnableFootIK();
            state->footIKSwitchedOn = true;
        } else {
            model->DisableFootIK();
        }
    } else if (id == MODEL_PROP_IK_CHAIN_SET) {
        if (CheckAnimPropertyType(property, ANIM_PROP_TOKEN)) {
            // Kept in the props state as well as handed to the model, so that readers of
            // ModelAnimPropsGet see what was applied.
            props.ikChainSet = AnimPropBits(property);
            model->SetIKChainSet(props.ikChainSet);
        }
    } else if (id == MODEL_PROP_IK_CHAINS_ENABLED) {
        if (CheckAnimPropertyType(property, ANIM_PROP_BOOL)) {
            props.ikChainsEnabled = AnimPropBool(property);
            model->SetIKChainsEnabled(props.ikChainsEnabled);
        }
    } else if (id == MODEL_PROP_TERRAIN_COUNTER_SPINE) {
        if (!CheckAnimPropertyType(property, ANIM_PROP_BOOL))
            return;
        // Spine bones need active terrain orientation; the switch pass of ApplyAnimPropertiesById
        // gives a list that turns it on the chance to do so first.
        if (!model->IsTerrainOrientActive()) {
            model->Log(LOG_ERROR, "%s", "Cannot apply IKSPINEC: TerrainOrient disabled");
            return;
        }
        const bool on = AnimPropBool(property);
        // Switching on looks up three bone names among the model's own properties. A name the
        // lookup does not find comes back as token 0 and still counts as one of the three;
        // switching off zeroes the tokens and the count.
        for (uint32_t i = 0; i < 3; ++i)
            props.counterBones[i] = on ? model->GetPropertyToken(MODEL_PROP_SPINE_BONE[i], 0) : 0;
        props.counterBoneCount = on ? 3 : 0;
        model->SetTerrainOrientSpineBones(props.counterBoneCount, props.counterBones);
    } else if (id == MODEL_PROP_TERRAIN_ORIENT) {
        if (!CheckAnimPropertyType(property, ANIM_PROP_BOOL))
            return;
        const bool on = AnimPropBool(property);
        model->EnableTerrainOrient(on);
        // The parameters are written just when the switch is on, the model has IK and the
        // orientation really became active. Switching off leaves the earlier values and
        // terrainParamsSet as they were.
        if (on && model->HasIK() && model->IsTerrainOrientActive()) {
            props.terrainParamsSet = true;
            props.terrainUp = {0, 0, 1};
            props.terrainUpLength = 19.685f;
            props.terrainDownLength = 39.37f;
            props.terrainBlendTime = 0.5f;
            props.terrainFadeTime = 1.0f;
            model->SetTerrainOrientParams(props.terrainUp, props.terrainUpLength, props.terrainDownLength,
                                          props.terrainBlendTime, props.terrainFadeTime);
        }
    } else if (id == MODEL_PROP_CLAMP1_ANGLE_B) {
        // Slot 2 is angle b of clamp 1; the -1 marks the second slot as unused.
        if (CheckAnimPropertyType(property, ANIM_PROP_FLOAT))
            AnimPropSetClamp(model, state, property, {2, -1});
    } else if (id == MODEL_PROP_CLAMP1_ANGLE_A) {
        if (CheckAnimPropertyType(property, ANIM_PROP_FLOAT))
            AnimPropSetClamp(model, state, property, {0, -1});
    } else if (id == MODEL_PROP_CLAMP2_ANGLES) {
        // One value serves both angles of clamp 2, slots 1 and 3.
        if (CheckAnimPropertyType(property, ANIM_PROP_FLOAT))
            AnimPropSetClamp(model, state, property, {1, 3});
    } else if (id == MODEL_PROP_LOD_NEAR) {
        if (CheckAnimPropertyType(property, ANIM_PROP_FLOAT))
            AnimPropSetLodDistance(model, property, MODEL_LOD_NEAR_DEFAULT, &model->m_lodNear);
    } else if (id == MODEL_PROP_LOD_FAR) {
        if (CheckAnimPropertyType(property, ANIM_PROP_FLOAT))
            AnimPropSetLodDistance(model, property, MODEL_LOD_FAR_DEFAULT, &model->m_lodFar);
    }
}

// Tells the properties that enable a component from those that need it enabled;
// ApplyAnimPropertiesById uses it to split its passes. A new property that turns on a component
// other properties depend on belongs here.
bool AnimPropIsSwitch(const ModelAnimPropertyDataV25& property) {
    const uint64_t id = AnimPropId(property);
    return id == MODEL_PROP_TERRAIN_ORIENT || id == MODEL_PROP_FOOT_IK;
}

// The model file definition of a property that an animation stops setting:
// the last file of the model's bank list that defines it.
bool AnimPropFindFileDefault(CModel* model, uint64_t id, ModelAnimPropertyDataV25* out) {
    // The walk goes on after a match, so a later bank file overwrites what an earlier one
    // supplied.
    bool found = false;
    for (const ModelBankEntry* entry = model->m_animationBanks; entry; entry = entry->next) {
        const CModelFilePackData* pack = entry->file ? entry->file->GetPackData() : nullptr;
        const ModelFileProperties* block = pack ? pack->m_chunkPrps : nullptr;
        if (!block)
            continue;
        // Lower-bound search, which needs the file's properties sorted by ascending id. With ids
        // 10, 20, 30 and a search for 20: mid 1 is not below 20, so high becomes 1; mid 0 is
        // below, so low becomes 1, the match.
        uint32_t low = 0, high = block->propertiesCount;
        while (low < high) {
            const uint32_t mid = (low + high) / 2;
            uint64_t key;
            std::memcpy(&key, &block->properties[mid].id, sizeof(key));
            if (key < id)
                low = mid + 1;
            else
                high = mid;
        }
        // low equals the count when the id is above all ids in the file or the block is empty, so
        // the entry is read after a range test.
        uint64_t key = 0;
        if (low < block->propertiesCount)
            std::memcpy(&key, &block->properties[low].id, sizeof(key));
        if (low >= block->propertiesCount || key != id)
            continue;
        const ModelPropertyData& record = block->properties[low];
        out->id = record.id;
        out->type = record.type;
        out->time = record.time;
        out->val = record.val;
        out->strVal = record.strVal;
        found = true;
    }
    return found;
}

// Hands over what the passes collected, once all of them are done, so the model gets complete foot
// lists and clamps in one call each rather than one call per property.
void AnimPropsFinish(CModel* model, const AnimPropertyApplyState& state) {
    ModelAnimPropsState& props = ModelAnimFilesGet(model)->props;
    if (model->IsFootIKEnabled() || state.footIKOn) {
        if (state.ankleCount) {
            // Replaces the whole earlier list: the source starts zeroed, so feet left from a
            // longer list do not survive.
            std::memcpy(props.ankleTokens, state.ankles, sizeof(props.ankleTokens));
            props.ankleCount = state.ankleCount;
        } else if (state.footIKSwitchedOn) {
            // Foot IK was switched on without named ankles, so the two default ones are used and
            // replace any kept from before.
            props.ankleTokens[0] = MODEL_DEFAULT_ANKLE_TOKENS[0];
            props.ankleTokens[1] = MODEL_DEFAULT_ANKLE_TOKENS[1];
            props.ankleCount = 2;
        }
        // Knee axes have no default; with none named in this run the earlier ones stay.
        if (state.kneeAxisCount) {
            std::memcpy(props.kneeAxisTokens, state.kneeAxes, sizeof(props.kneeAxisTokens));
            props.kneeAxisCount = state.kneeAxisCount;
        }
        // Foot IK takes the ankles and knee axes the properties name.
        if (state.ankleCount || state.footIKSwitchedOn)
            model->FootIKSetAnkleTokens(props.ankleCount, props.ankleTokens);
        if (state.kneeAxisCount)
            model->FootIKSetKneeAxii(props.kneeAxisCount, props.kneeAxisTokens);
    }
    if (model->IsTerrainOrientActive() && state.terrainLimitsSet) {
        // Each row is a direction followed by angles a and b. All four angles are rewritten, so a
        // clamp not named in this run goes back to 10 degrees: clamp 2 alone at 20 degrees gives
        // 0.1745 for both angles of row one and 0.3491 for both of row two.
        const float clamps[2][5] = {{0, -1, 0, state.clampAngles[0], state.clampAngles[2]},
                                    {1, 0, 0, state.clampAngles[1], state.clampAngles[3]}};
        std::memcpy(props.clamps, clamps, sizeof(clamps));
        props.clampsSet = true;
        const Coord3f directions[2] = {{clamps[0][0], clamps[0][1], clamps[0][2]},
                                       {clamps[1][0], clamps[1][1], clamps[1][2]}};
        const float a[2] = {clamps[0][3], clamps[1][3]};
        const float b[2] = {clamps[0][4], clamps[1][4]};
        model->SetTerrainOrientClamps(2, directions, a, b);
    }
}

}  // namespace

bool CheckAnimPropertyType(const ModelAnimPropertyDataV25& property, uint32_t expectedType) {
    if (AnimPropType(property) == expectedType)
        return true;
    // Guards the name table lookup below, as expectedType is used as its index.
    ASSERTMSG(expectedType < ANIM_PROP_TYPE_COUNT, "propType < arrsize(propTypeNames)");
    char name[32];
    Token64::ToString(name, sizeof(name), Token64(AnimPropId(property)));
    LogPrintfA(LOG_ERROR, "%s anim property value must have a %s type", name, ANIM_PROP_TYPE_NAMES[expectedType]);
    return false;
}

// Applies the switches of the reverted defaults, then those of the list, then the other values in
// the same order. Switches go first because values are refused while their component is off.
// Within each pair the list comes second, so its switch overrides a default for the same
// component.
void ApplyAnimPropertiesById(CModel* model, const ModelAnimPropertyDataV25* const* properties, uint32_t count,
                             const uint64_t* revertIds, uint32_t revertCount) {
    TArray<ModelAnimPropertyDataV25> defaults;
    for (uint32_t i = 0; i < revertCount; ++i) {
        ModelAnimPropertyDataV25 found;
        // An id that no model file defines is passed over, so the model keeps the value the ended
        // animation gave it.
        if (AnimPropFindFileDefault(model, revertIds[i], &found))
            defaults.Add(found);
    }
    // One state spans the four passes, so foot tokens from defaults and from the list add up
    // against the same limit of four.
    AnimPropertyApplyState state;
    for (const ModelAnimPropertyDataV25& property : defaults)
        if (AnimPropIsSwitch(property))
            ApplyAnimProperty(model, property, &state);
    for (uint32_t i = 0; i < count; ++i)
        if (AnimPropIsSwitch(*properties[i]))
            ApplyAnimProperty(model, *properties[i], &state);
    for (const ModelAnimPropertyDataV25& property : defaults)
        if (!AnimPropIsSwitch(property))
            ApplyAnimProperty(model, property, &state);
    for (uint32_t i = 0; i < count; ++i)
        if (!AnimPropIsSwitch(*properties[i]))
            ApplyAnimProperty(model, *properties[i], &state);
    AnimPropsFinish(model, state);
}

// Works out which ids to revert by comparing the two lists: previous A, B and new B, C reverts A
// and applies B and C. Each previous entry is searched for in the whole new list, which suits
// short lists.
void ApplyAnimProperties(CModel* model, const ModelAnimPropertyDataV25* properties, uint32_t count,
                         const ModelAnimPropertyDataV25* previous, uint32_t previousCount) {
    // Holds pointers into the caller's array, which must stay in place until the call returns.
    TArray<const ModelAnimPropertyDataV25*> list;
    for (uint32_t i = 0; i < count; ++i)
        list.Add(&properties[i]);
    TArray<uint64_t> revert;
    for (uint32_t p = 0; p < previousCount; ++p) {
        const uint64_t id = AnimPropId(previous[p]);
        bool kept = false;
        for (uint32_t i = 0; i < count && !kept; ++i)
            kept = AnimPropId(properties[i]) == id;
        if (!kept)
            revert.Add(id);
    }
    ApplyAnimPropertiesById(model, list.Data(), list.Count(), revert.Data(), revert.Count());
}

// Reads without creating anything, so a model whose animation files record does not exist yet
// yields null.
const ModelAnimPropsState* ModelAnimPropsGet(const CModel* model) {
    return model->m_animFiles ? &model->m_animFiles->props : nullptr;
}

// Copies the model's property records into the layout animations use, so that both go through the
// same code. Each entry must have a record, as it is dereferenced untested.
void ModelAnimPropsApplyFile(CModel* model) {
    TArray<ModelAnimPropertyDataV25> converted;
    for (const ModelPropertyEntry& entry : model->m_properties) {
        const ModelPropertyData& record = *entry.record;
        ModelAnimPropertyDataV25& property = converted.New();
        property.id = record.id;
        property.type = record.type;
        property.time = record.time;
        property.val = record.val;
        property.strVal = record.strVal;
    }
    // There is no previous list, so nothing is reverted. A model without properties is left
    // untouched.
    if (converted.Count())
        ApplyAnimProperties(model, converted.Data(), converted.Count(), nullptr, 0);
}

void ModelAnimPropsApplyEvents(CModel* model, const ModelAnimEventState& events) {
    // With nothing to apply or revert, the passes and AnimPropsFinish are skipped altogether.
    if (!events.apply.Count() && !events.revert.Count())
        return;
    // Collects just the pointers; the properties behind the events must outlive this call.
    TArray<const ModelAnimPropertyDataV25*> properties;
    for (const ModelAnimApplyEntry& entry : events.apply)
        properties.Add(entry.property);
    ApplyAnimPropertiesById(model, properties.Data(), properties.Count(), events.revert.Data(),
                            events.revert.Count());
}
