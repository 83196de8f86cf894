// The effect steps of a model's animate pass: the animated values of its
// lights and winds, and every pass the attach of their pool records (taken
// while the bone shows, returned when it hides or the model switches them
// off) and their positions at their bones.

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Engine/Model/ModelAnimSampleState.h"
#include "Engine/Model/ModelEffectInt.h"
#include "Engine/Model/ModelInt.h"

namespace {

constexpr float EFFECT_POSITION_LIMIT = 1000000.0f;
constexpr uint32_t EFFECT_LOD_HIDDEN = 0x4;

bool EffectBoneShown(const CModel* model, int32_t bone) {
    return bone >= 0 && static_cast<uint32_t>(bone) < model->m_boneMask.Count() && model->m_boneMask[bone];
}

// The bone's world position; false (logged) when it lies out of range, so
// that the light or wind stays where it was.
bool EffectBonePosition(const CModel* model, int32_t bone, const char* what, Coord3f* out) {
    Coord3f position;
    if (!model->GetWorldBonePosition(bone, &position))
        return false;
    if (!(std::fabs(position.x) <= EFFECT_POSITION_LIMIT && std::fabs(position.y) <= EFFECT_POSITION_LIMIT &&
          std::fabs(position.z) <= EFFECT_POSITION_LIMIT)) {
        model->Log(LOG_ERROR, "%s position out of range, dumping list of active anims", what);
        return false;
    }
    *out = position;
    return true;
}

uint32_t EffectLightColor(const uint8_t rgb[3]) {
    return 0xFF000000u | (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
}

}  // namespace

void ModelEffectFrame(float dt) {
    if (!(dt > 0.0f))
        return;
    // Priorities weigh each light and wind against the model view.
    const Coord3f direction = ModelGetModelViewDirection();
    const Coord3f eye = ModelGetModelViewEyePosition();
    if (EffectLightManagerExists())
        EffectLightUpdate(direction, eye, dt);
    if (EffectWindManagerExists())
        EffectWindUpdate(direction, eye, dt);
}

void CModelEffectComponent::UpdateLightsAndWinds() {
    const bool hidden = (m_model->m_lodFlags & EFFECT_LOD_HIDDEN) != 0;
    const bool lightsOff = hidden || (m_model->m_flags & MODEL_FLAG_EFFECT_LIGHTS_OFF);
    for (ModelEffectLight& light : m_lights) {
        if (lightsOff || !EffectBoneShown(m_model, light.bone)) {
            EffectLightRelease(light.record);
            light.record = nullptr;
            continue;
        }
        if (!light.record) {
            Coord3f position;
            if (!EffectBonePosition(m_model, light.bone, "Light", &position) || !(light.record = EffectLightAcquire()))
                continue;
            ModelEffectLightV65 definition;
            std::memcpy(&definition, light.definition, sizeof(definition));
            *light.record = {EffectLightColor(definition.color), definition.farDistance, definition.intensity,
                             definition.nearDistance, position, m_model->m_scene};
            continue;
        }
        EffectBonePosition(m_model, light.bone, "Light", &light.record->position);
    }
    const bool windsOff = hidden || (m_model->m_flags & MODEL_FLAG_EFFECT_WINDS_OFF);
    for (ModelEffectWind& wind : m_winds) {
        if (windsOff || !EffectBoneShown(m_model, wind.bone)) {
            EffectWindRelease(wind.record);
            wind.record = nullptr;
            continue;
        }
        if (!wind.record) {
            Coord3f position;
            if (!EffectBonePosition(m_model, wind.bone, "Wind", &position) || !(wind.record = EffectWindAcquire()))
                continue;
            ModelEffectWindV65 definition;
            std::memcpy(&definition, wind.definition, sizeof(definition));
            *wind.record = {definition.farDistance, definition.intensity, definition.nearDistance, position,
                            m_model->m_scene};
            continue;
        }
        EffectBonePosition(m_model, wind.bone, "Wind", &wind.record->position);
    }
}

// A new play: every held wind record takes its definition's values again.
void CModelEffectComponent::ResetWinds() {
    for (ModelEffectWind& wind : m_winds)
        if (wind.record) {
            ModelEffectWindV65 definition;
            std::memcpy(&definition, wind.definition, sizeof(definition));
            wind.record->farDistance = definition.farDistance;
            wind.record->strength = definition.intensity;
            wind.record->nearDistance = definition.nearDistance;
        }
}

void CModelEffectComponent::ApplyAnimatedLightsAndWinds(CAnimSampleStateControl* state) {
    for (uint32_t i = 0; i < m_lights.Count(); ++i) {
        EffectLightData* record = m_lights[i].record;
        const CLightAccumulator* values = state->FindLightAt(static_cast<int32_t>(i));
        if (!record || !values)
            continue;
        uint8_t rgb[3] = {static_cast<uint8_t>(record->color >> 16), static_cast<uint8_t>(record->color >> 8),
                          static_cast<uint8_t>(record->color)};
        float value;
        for (uint32_t c = 0; c < 3; ++c)
            if (values->Get(c, &value))
                rgb[c] = static_cast<uint8_t>(std::fmin(std::fmax(value, 0.0f), 1.0f) * 255.0f);
        record->color = EffectLightColor(rgb);
        float* parameters[3] = {&record->farDistance, &record->intensity, &record->nearDistance};
        for (uint32_t c = 0; c < 3; ++c)
            if (values->Get(3 + c, &value))
                *parameters[c] = value;
    }
    for (uint32_t i = 0; i < m_winds.Count(); ++i) {
        EffectWindData* record = m_winds[i].record;
        const CWindAccumulator* values = state->FindWindAt(static_cast<int32_t>(i));
        if (!record || !values)
            continue;
        float* parameters[3] = {&record->farDistance, &record->strength, &record->nearDistance};
        float value;
        for (uint32_t c = 0; c < 3; ++c)
            if (values->Get(c, &value))
                *parameters[c] = value;
    }
}

// ---- Texture transforms of UV animations ------------------------------------------

void ModelUvAnimRows(const float values[5], float rows[2][4]) {
    const float rotation = values[0], su = values[1], sv = values[2], ou = values[3], ov = values[4];
    const float c = rotation != 0.0f ? std::cos(rotation) : 1.0f;
    const float s = rotation != 0.0f ? std::sin(rotation) : 0.0f;
    const float first[4] = {c * su, -s * sv, 0.0f, ou - (c * su - s * sv) * 0.5f + 0.5f};
    const float second[4] = {s * su, c * sv, 0.0f, -ov - (c * sv + s * su) * 0.5f + 0.5f};
    std::memcpy(rows[0], first, sizeof(first));
    std::memcpy(rows[1], second, sizeof(second));
}

bool ModelEffectSetUvAnim(CModel* model, uint32_t submodel, uint32_t input, const float values[5]) {
    // The input comes from the file; a larger one would grow the arrays.
    if (input >= MODEL_TEXTURE_INPUTS_MAX || submodel >= model->m_submodelData.Count())
        return false;
    CModelEffectComponent* effects = ModelEffectGet(model);
    if (effects->m_texTransforms.Count() < model->m_submodelData.Count())
        effects->m_texTransforms.SetCount(model->m_submodelData.Count());
    ModelTexTransforms& transforms = effects->m_texTransforms[submodel];
    static constexpr float IDENTITY[2][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}};
    while (transforms.count <= input)
        std::memcpy(transforms.rows[transforms.count++], IDENTITY, sizeof(IDENTITY));
    ModelUvAnimRows(values, transforms.rows[input]);
    if (IModelScenePort* scene = ModelScenePort(); scene && model->m_model)
        scene->ModelSetTextureTransform(model->m_model, submodel, input, transforms.rows[input]);
    return true;
}

// ---- Hooks of the animate pass ---------------------------------------------------

void ModelEffectSampleSetup(CModel* model, ModelAnimSampleSetup* setup, TArray<int32_t>* bones) {
    CModelEffectComponent* effects = model->m_effectc;
    if (!effects)
        return;
    const uint32_t lights = effects->m_lights.Count();
    bones->SetCount(lights + effects->m_winds.Count());
    for (uint32_t i = 0; i < lights; ++i)
        (*bones)[i] = effects->m_lights[i].bone;
    for (uint32_t i = 0; i < effects->m_winds.Count(); ++i)
        (*bones)[lights + i] = effects->m_winds[i].bone;
    setup->lights = {lights, bones->Data()};
    setup->winds = {effects->m_winds.Count(), bones->Data() + lights};
}

namespace {

// Sets a constant on every submodel whose material (of the id, or any when
// id is -1) declares it; value null: the material's own value.
bool EffectSetDeclaredConstant(CModel* model, uint32_t key, uint32_t materialId, const float* value) {
    IModelScenePort* scene = ModelScenePort();
    if (!scene || !model->m_model)
        return false;
    bool set = false;
    for (uint32_t k = 0; k < model->m_submodelCount && k < model->m_submodelData.Count(); ++k) {
        if (!model->m_submodelData[k].material)
            continue;
        ModelMaterialDataV65 record;
        std::memcpy(&record, model->m_submodelData[k].material, sizeof(record));
        if (materialId != 0xFFFFFFFFu && record.materialId != materialId)
            continue;
        for (uint32_t c = 0; c < record.constantsCount; ++c) {
            ModelConstantDataV65 constant;
            std::memcpy(&constant, &record.constants[c], sizeof(constant));
            if (key != 0xFFFFFFFFu && constant.name != key)
                continue;
            scene->ModelSetShaderConstant(model->m_model, k, constant.name, value ? value : constant.value);
            set = true;
        }
    }
    return set;
}

// The animated material constants, over the materials' defaults after a new play.
void EffectApplyMaterialConstants(CModel* model, CAnimSampleStateControl* state) {
    if (model->m_flags & MODEL_FLAG_RESET_EFFECTS)
        EffectSetDeclaredConstant(model, 0xFFFFFFFFu, 0xFFFFFFFFu, nullptr);
    bool set = false;
    for (const ModelAnimMaterialEntry& entry : state->MaterialConstants()) {
        if (!(entry.weight > 0.0f))
            continue;
        const float value[4] = {entry.values[0] / entry.weight, entry.values[1] / entry.weight,
                                entry.values[2] / entry.weight, entry.values[3] / entry.weight};
        set = EffectSetDeclaredConstant(model, entry.key.words[0], entry.key.words[1], value) || set;
    }
    // Constants that game code set win over the animation.
    if (set && model->m_effectc)
        model->m_effectc->ReapplyMaterialConstants();
}

}  // namespace

void ModelEffectApplyAnimated(CModel* model, CAnimSampleStateControl* state) {
    // A bone whose animated visibility is above one half is hidden.
    if (const CFloatAccumulator* visibility = state->GetVisibility())
        for (uint32_t bone = 0; bone < visibility->Count() && bone < model->m_boneMask.Count(); ++bone)
            if (float value; visibility->Get(bone, &value) && value > 0.5f)
                model->m_boneMask[bone] = 0;
    EffectApplyMaterialConstants(model, state);
    if (CModelEffectComponent* effects = model->m_effectc; effects && (model->m_flags & MODEL_FLAG_RESET_EFFECTS))
        effects->ResetWinds();
    if (model->m_flags & MODEL_FLAG_OWN_GEOMETRY)
        ModelMorphApplyAnimated(model, state);
    if (CModelEffectComponent* effects = model->m_effectc)
        effects->ApplyAnimatedLightsAndWinds(state);
}

void ModelEffectAnimatePass(CModel* model, bool layerChanged) {
    if (CModelEffectComponent* effects = model->m_effectc)
        effects->UpdateLightsAndWinds();
    if (model->m_flags & MODEL_FLAG_OWN_GEOMETRY) {
        if (model->m_animc)
            ModelMorphUpdateAnimated(model, layerChanged);
        ModelMorphUpdate(model, layerChanged);
    }
}
