// The effect steps of a model's animate pass: the animated values of its
// lights and winds, and every pass the attach of their pool records (taken
// while the bone shows, returned when it hides or the model switches them
// off) and their positions at their bones.

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Engine/Model/ModelAnimSampleState.h"
#include "Engine/Model/ModelEffectInt.h"
#include "Engine/Model/ModelInt.h"

namespace {

constexpr float EFFECT_POSITION_LIMIT = 1000000.0f;
// This bit turns off lights, winds and attached shapes below; cloth, clouds, lightning and streaks
// do not look at it.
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
    // Written as a negated <= so that a NaN coordinate, for which these comparisons are false, is
    // refused as well.
    if (!(std::fabs(position.x) <= EFFECT_POSITION_LIMIT && std::fabs(position.y) <= EFFECT_POSITION_LIMIT &&
          std::fabs(position.z) <= EFFECT_POSITION_LIMIT)) {
        model->Log(LOG_ERROR, "%s position out of range, dumping list of active anims", what);
        return false;
    }
    *out = position;
    return true;
}

// Packs opaque ARGB: {255, 128, 0} becomes 0xFFFF8000.
uint32_t EffectLightColor(const uint8_t rgb[3]) {
    return 0xFF000000u | (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
}

}  // namespace

void ModelEffectFrame(float dt) {
    // The negated test turns away zero, negative and NaN steps, so the light and wind updates do
    // not run while no time passes.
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

// Each entry's record pointer is its state: null means it holds nothing from the pool. Off or
// hidden gives the record back; shown without a record tries to take one; shown with one refreshes
// only the position, so the animated values stay.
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
            // The position is tested before the acquire, so a bad bone takes no record that could
            // not be filled. With no position or no free record the pointer stays null and the
            // next pass tries again.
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
    // Only the distances and the strength go back; position and scene stay as attached. Entries
    // without a record need nothing, as they read the definition when they acquire one.
    for (ModelEffectWind& wind : m_winds)
        if (wind.record) {
            ModelEffectWindV65 definition;
            std::memcpy(&definition, wind.definition, sizeof(definition));
            wind.record->farDistance = definition.farDistance;
            wind.record->strength = definition.intensity;
            wind.record->nearDistance = definition.nearDistance;
        }
}

// Entry i of the model's lights or winds takes the values the animation state finds for index i. A
// channel for which Get fails leaves the record's current value. Entries without a record are
// skipped, so their animated values are not kept for later.
void CModelEffectComponent::ApplyAnimatedLightsAndWinds(CAnimSampleStateControl* state) {
    for (uint32_t i = 0; i < m_lights.Count(); ++i) {
        EffectLightData* record = m_lights[i].record;
        const CLightAccumulator* values = state->FindLightAt(static_cast<int32_t>(i));
        if (!record || !values)
            continue;
        // The current colour is unpacked first so that a channel without a value survives the
        // repacking.
        uint8_t rgb[3] = {static_cast<uint8_t>(record->color >> 16), static_cast<uint8_t>(record->color >> 8),
                          static_cast<uint8_t>(record->color)};
        float value;
        // Clamped before the cast, since converting an out-of-range float to uint8_t is undefined;
        // 0.5 gives 127, as the fraction is cut off.
        for (uint32_t c = 0; c < 3; ++c)
            if (values->Get(c, &value))
                rgb[c] = static_cast<uint8_t>(std::fmin(std::fmax(value, 0.0f), 1.0f) * 255.0f);
        record->color = EffectLightColor(rgb);
        // Channels 3, 4 and 5 are far distance, intensity and near distance, in this order.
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
    // Each row holds the factors for u and v and, last, an offset. The offsets make rotation and
    // scale work about the texture centre: (0.5, 0.5) lands on (0.5 + ou, 0.5 - ov), so ov counts
    // in the opposite direction. With rotation 0, su = sv = 2, ou = 0.25 and ov = 0 the rows are
    // {2, 0, 0, -0.25} and {0, 2, 0, -0.5}.
    const float rotation = values[0], su = values[1], sv = values[2], ou = values[3], ov = values[4];
    const float c = rotation != 0.0f ? std::cos(rotation) : 1.0f;
    const float s = rotation != 0.0f ? std::sin(rotation) : 0.0f;
    const float first[4] = {c * su, -s * sv, 0.0f, ou - (c * su - s * sv) * 0.5f + 0.5f};
    const float second[4] = {s * su, c * sv, 0.0f, -ov - (c * sv + s * su) * 0.5f + 0.5f};
    std::memcpy(rows[0], first, sizeof(first));
    std::memcpy(rows[1], second, sizeof(second));
}

// Stores the transform in the component and sends it on if the model has a scene object. True
// means stored: without a scene port or scene object nothing is sent.
bool ModelEffectSetUvAnim(CModel* model, uint32_t submodel, uint32_t input, const float values[5]) {
    // The input comes from the file; a larger one would grow the arrays.
    if (input >= MODEL_TEXTURE_INPUTS_MAX || submodel >= model->m_submodelData.Count())
        return false;
    CModelEffectComponent* effects = ModelEffectGet(model);
    if (effects->m_texTransforms.Count() < model->m_submodelData.Count())
        effects->m_texTransforms.SetCount(model->m_submodelData.Count());
    ModelTexTransforms& transforms = effects->m_texTransforms[submodel];
    static constexpr float IDENTITY[2][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}};
    // Inputs below this one that have no transform yet get the identity. With count 0 and input 2,
    // rows 0 to 2 are filled and count becomes 3 before row 2 is overwritten.
    while (transforms.count <= input)
        std::memcpy(transforms.rows[transforms.count++], IDENTITY, sizeof(IDENTITY));
    ModelUvAnimRows(values, transforms.rows[input]);
    if (IModelScenePort* scene = ModelScenePort(); scene && model->m_model)
        scene->ModelSetTextureTransform(model->m_model, submodel, input, transforms.rows[input]);
    return true;
}

// ---- Hooks of the animate pass ---------------------------------------------------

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

// The animated material constants, over the materials' defaults after a new
// play. The constants the game set (a character's colours) hold over both:
// a new play that brings no constants of its own keeps them too.
void EffectApplyMaterialConstants(CModel* model, CAnimSampleStateControl* state) {
    bool set = false;
    if (model->m_flags & MODEL_FLAG_RESET_EFFECTS)
        set = EffectSetDeclaredConstant(model, 0xFFFFFFFFu, 0xFFFFFFFFu, nullptr);
    for (const ModelAnimMaterialEntry& entry : state->MaterialConstants()) {
        // Zero and NaN weights are turned away before they reach the division.
        if (!(entry.weight > 0.0f))
            continue;
        // Dividing by the weight turns the gathered sum into an average: 0.6 gathered at weight
        // 0.75 gives 0.8.
        const float value[4] = {entry.values[0] / entry.weight, entry.values[1] / entry.weight,
                                entry.values[2] / entry.weight, entry.values[3] / entry.weight};
        // The call stands left of || so that it runs for every entry; the other way round, the
        // rest would be skipped once set is true.
        set = EffectSetDeclaredConstant(model, entry.key.words[0], entry.key.words[1], value) || set;
    }
    // Constants that game code set win over the animation.
    if (set && model->m_effectc)
        model->m_effectc->ReapplyMaterialConstants();
}

}  // namespace

// On a new play the base values go in before the animated ones: material defaults before material
// constants, wind definitions before wind channels. Both resets read MODEL_FLAG_RESET_EFFECTS, so
// it must stay set until they have run. Visibility only clears entries of m_boneMask and never
// sets them, so a bone hidden here stays hidden until other code shows it again.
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
    ModelEffectApplyChannels(model, state);
}

namespace {

// Serves both as the limit a time step must exceed and as the limit for the squared length of a
// wind, where it means a length of 0.001.
constexpr float EFFECT_STEP_MIN = 1e-6f;

// An effect on the bone shows: the bone is shown, the model is visible,
// its effects are not stopping and it is not faded out.
bool EffectEnabled(const CModel* model, int32_t bone) {
    return EffectBoneShown(model, bone) && !(model->m_flags & (MODEL_FLAG_HIDDEN | MODEL_FLAG_EFFECTS_STOPPING)) &&
           model->m_alpha != 0.0f;
}

// On false the matrix must not be used, so callers skip the effect or mark it disabled. The owner
// may be another model than the one that carries the effect.
bool EffectBoneMatrix(const IModel* owner, int32_t bone, Matrix43* out) {
    return bone >= 0 && owner->GetWorldBoneMatrix(bone, out);
}

Matrix43 EffectLocal(const ModelMatrix43V65& record) {
    ModelMatrix43V65 rows;
    std::memcpy(&rows, &record, sizeof(rows));
    Matrix43 m;
    std::memcpy(m.m[0], rows.x, sizeof(rows.x));
    std::memcpy(m.m[1], rows.y, sizeof(rows.y));
    std::memcpy(m.m[2], rows.z, sizeof(rows.z));
    return m;
}

// A shape follows its bone (and its own offset from it).
void EffectPlaceShape(IModelEffectPort* port, const CModel* model, const ModelEffectShape& shape, bool enabled) {
    // Without a shape or a bone matrix the port gets no call at all, so the shape keeps both its
    // last transform and its last enabled state.
    Matrix43 world;
    if (!shape.shape || !EffectBoneMatrix(model, shape.bone, &world))
        return;
    if (shape.local) {
        // The bone matrix is copied because world is also the output of the multiplication.
        const Matrix43 bone = world;
        MathMatrixMultiply(&world, EffectLocal(*shape.local), bone);
    }
    port->ShapeSetTransform(shape.shape, world, enabled);
}

void EffectUpdateAttached(IModelEffectPort* port, CModel* model, CModelEffectComponent* effects) {
    const bool lodHidden = (model->m_lodFlags & EFFECT_LOD_HIDDEN) != 0;
    for (const TArray<ModelEffectShape>& list : effects->m_attached)
        for (const ModelEffectShape& shape : list)
            EffectPlaceShape(port, model, shape, !lodHidden && EffectEnabled(model, shape.bone));
}

void EffectUpdateCloth(IModelEffectPort* port, CModel* model, CModelEffectComponent* effects, float dt,
                       const Coord3f& wind) {
    for (const ModelClothEntry& cloth : effects->m_cloths) {
        // A cloth on a hidden bone is not stepped, and unlike clouds and streaks it keeps no tally
        // of the time it missed.
        if (!EffectBoneShown(model, cloth.bone))
            continue;
        if (dt > EFFECT_STEP_MIN)
            for (const ModelEffectShape& obstacle : cloth.obstacles)
                EffectPlaceShape(port, model, obstacle, EffectEnabled(model, obstacle.bone));
        port->ClothStep(cloth.object, model->m_model, cloth.submodel, dt, wind, model->m_transform);
    }
}

// The detail levels a cloud shows at: the model's level of detail, its
// minimum and, without the device's capability, at least 1.
uint32_t EffectCloudQuality(const CModel* model) {
    float s = std::fmax(model->m_looks.lodCurrent, model->m_looks.lodMinimum);
    if (IModelScenePort* scene = ModelScenePort(); scene && scene->DeviceMetric(0) == 0)
        s = std::fmax(s, 1.0f);
    uint32_t bits = 0;
    // The ranges overlap, so near a boundary two levels show together: 0.7 gives low and medium, 1
    // only medium, 1.3 medium and high. Once raised to at least 1, s can no longer give low.
    if (s < 0.75f)
        bits |= MODEL_CLOUD_ACTIVE_LOW;
    if (s > 0.625f && s < 1.375f)
        bits |= MODEL_CLOUD_ACTIVE_MEDIUM;
    if (s > 1.25f)
        bits |= MODEL_CLOUD_ACTIVE_HIGH;
    return bits;
}

// Room for the shapes particles collide with; more are left out.
constexpr uint32_t EFFECT_CLOUD_SHAPES_MAX = 16;

// Each cloud gets its emitter frames and obstacles before its step, all between the two CloudLock
// calls. The wind force goes to each step; the component's own wind goes along only when it is
// long enough, otherwise as null.
void EffectUpdateClouds(IModelEffectPort* port, CModel* model, CModelEffectComponent* effects, float dt,
                        const Coord3f& wind) {
    const uint32_t quality = EffectCloudQuality(model);
    const Coord3f& own = effects->m_wind;
    const bool ownWind = own.x * own.x + own.y * own.y + own.z * own.z > EFFECT_STEP_MIN;
    ModelFxShape* shapes[EFFECT_CLOUD_SHAPES_MAX];
    uint32_t shapeCount = 0;
    // Only the first attached list takes part in particle collisions, and of it only the shapes
    // that show. Each cloud stepped in this pass gets the same set.
    for (const ModelEffectShape& shape : effects->m_attached[0])
        if (shape.shape && shapeCount < EFFECT_CLOUD_SHAPES_MAX && EffectEnabled(model, shape.bone))
            shapes[shapeCount++] = shape.shape;
    for (ModelCloud& cloud : effects->m_clouds) {
        if (!cloud.object)
            continue;
        port->CloudLock(cloud.object, true);
        // Time too short to step is saved up: three passes of 0.0000004 make 0.0000012, which
        // exceeds the limit and is handed over as one step.
        cloud.pending += dt;
        if (cloud.pending > EFFECT_STEP_MIN) {
            for (const ModelCloudEmitter& emitter : cloud.emitters) {
                Matrix43 world;
                if (!EffectBoneMatrix(model, emitter.bone, &world))
                    continue;
                // An emitter on a hidden bone still gets its frame and detail bits and loses just
                // the spawn bit.
                const uint32_t activity = (EffectEnabled(model, emitter.bone) ? MODEL_CLOUD_ACTIVE_SPAWN : 0) | quality;
                port->CloudSetEmitterFrame(cloud.object, emitter.id, world, activity);
            }
            for (const ModelEffectShape& obstacle : cloud.obstacles)
                EffectPlaceShape(port, model, obstacle, EffectEnabled(model, obstacle.bone));
            port->CloudStep(cloud.object, model->m_scene, cloud.pending, wind, ownWind ? &own : nullptr, shapeCount,
                            shapes, model);
            cloud.pending = 0.0f;
        }
        port->CloudLock(cloud.object, false);
    }
}

// Rows of the model's placement as a matrix.
Matrix43 EffectModelMatrix(const CModel* model) {
    Matrix43 m;
    std::memcpy(m.m, model->m_transform, sizeof(model->m_transform));
    return m;
}

void EffectUpdateLightning(IModelEffectPort* port, CModel* model, CModelEffectComponent* effects, float dt) {
    for (ModelLightningSystem& system : effects->m_lightning) {
        if (!system.object)
            continue;
        for (const ModelActionPoint& point : system.actionPoints) {
            if (!point.node)
                continue;
            // Where the node sits comes from the owner's bone, and the owner may be another model;
            // whether it shows also depends on defaultBone of this model.
            const IModel* owner = point.target ? point.target : static_cast<const IModel*>(model);
            Matrix43 world;
            bool enabled = EffectEnabled(model, point.defaultBone) && EffectBoneMatrix(owner, point.bone, &world);
            if (enabled && !std::isfinite(world.m[0][3])) {
                model->Log(LOG_ERROR, "Lightning animation:  bad transform");
                enabled = false;
            }
            // A node that is off is put at the model's own placement, so it never gets a bone
            // matrix that failed or was refused above.
            if (enabled)
                port->NodeSetFrame(point.node, world, true);
            else
                port->NodeSetFrame(point.node, EffectModelMatrix(model), false);
        }
        // A bolt with a negative bone is enabled even when the model is hidden, as EffectEnabled
        // is not asked. Nodes and bolts are set before the step so that it works with this pass's
        // values.
        for (const ModelLightningBolt& bolt : system.bolts)
            if (bolt.object)
                port->BoltSetEnabled(bolt.object, bolt.bone < 0 || EffectEnabled(model, bolt.bone));
        port->LightningStep(system.object, dt);
    }
}

void EffectUpdateStreaks(IModelEffectPort* port, CModel* model, CModelEffectComponent* effects, float dt,
                         const Coord3f& wind) {
    const float scale = model->GetScale();
    Matrix43 toModel;
    MathMatrixInvert(&toModel, EffectModelMatrix(model));
    for (ModelStreak& streak : effects->m_streaks) {
        if (!streak.object)
            continue;
        const IModel* owner = streak.target ? streak.target : static_cast<const IModel*>(model);
        port->StreakLock(streak.object, true);
        streak.pending += dt;
        const bool step = streak.pending > EFFECT_STEP_MIN;
        if (step)
            for (const ModelStreakAnchor& anchor : streak.anchors) {
                Matrix43 world;
                if (anchor.slot < 0 || !EffectBoneMatrix(owner, anchor.bone, &world))
                    continue;
                // Local-space streaks take anchors relative to the model: the bone's world matrix
                // is combined with the inverse placement, so moving model and bone together leaves
                // the anchor unchanged.
                if (streak.flags & MODEL_STREAK_LOCAL_SPACE) {
                    const Matrix43 bone = world;
                    MathMatrixMultiply(&world, bone, toModel);
                }
                port->StreakSetAnchorFrame(streak.object, static_cast<uint32_t>(anchor.slot), world,
                                           owner->IsBoneMasked(anchor.bone));
            }
        port->StreakLock(streak.object, false);
        // Runs in every pass, so a streak can be switched on or off even when too little time has
        // gathered for a step.
        port->StreakSetEnabled(streak.object, streak.bone < 0 || EffectEnabled(model, streak.bone));
        if (step) {
            port->StreakStep(streak.object, wind, streak.pending, scale);
            streak.pending = 0.0f;
        }
    }
}

// Submodels whose override material takes the model's position get it.
void EffectUpdatePositionList(CModel* model, const CModelEffectComponent* effects) {
    IModelScenePort* scene = ModelScenePort();
    if (!scene || !model->m_model || !effects->m_positionSubmodels.Count())
        return;
    const float position[4] = {model->m_transform[3], model->m_transform[7], model->m_transform[11], 0.0f};
    for (uint32_t submodel : effects->m_positionSubmodels)
        scene->ModelSetShaderConstant(model->m_model, submodel, MODEL_POSITION_CONSTANT_KEY, position);
}

}  // namespace

// Needs ModelEffectAnimatePass to have run first, since the time step comes from m_passStep,
// stored there. Lightning and streaks can hang on bones of another model, while the lights, winds,
// shapes, cloth and clouds of the first pass follow this model's own bones.
void ModelEffectSecondPass(CModel* model) {
    CModelEffectComponent* effects = model->m_effectc;
    IModelEffectPort* port = ModelEffectPort();
    if (!effects || !port)
        return;
    Coord3f wind;
    ModelGetWindForce(&wind);
    EffectUpdateLightning(port, model, effects, effects->m_passStep);
    EffectUpdateStreaks(port, model, effects, effects->m_passStep, wind);
}

void ModelEffectAnimatePass(CModel* model, bool layerChanged, float dt) {
    if (CModelEffectComponent* effects = model->m_effectc) {
        effects->m_passStep = dt;
        if (IModelEffectPort* port = ModelEffectPort()) {
            Coord3f wind;
            ModelGetWindForce(&wind);
            EffectUpdateAttached(port, model, effects);
            EffectUpdateCloth(port, model, effects, dt, wind);
            EffectUpdateClouds(port, model, effects, dt, wind);
        }
        // Runs without an effect port too, so records are still taken, moved and given back.
        effects->UpdateLightsAndWinds();
        EffectUpdatePositionList(model, effects);
        // What game code added counts for one pass.
        effects->m_value = 0.0f;
        // Cleared after the clouds have read it, so a wind must be added again before every pass
        // in which it should blow.
        effects->m_wind = {};
    }
    if (model->m_flags & MODEL_FLAG_OWN_GEOMETRY) {
        if (model->m_animc)
            ModelMorphUpdateAnimated(model, layerChanged);
        ModelMorphUpdate(model, layerChanged);
    }
}
