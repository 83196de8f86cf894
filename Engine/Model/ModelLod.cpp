// Level of detail and fading. A model shows a level between 0 and 2 as a
// float: a switch cross-fades from one level to the next over half a second,
// each submodel receiving its fade through its tint. The level is chosen from
// the camera every frame, by distance or by projected size; the same
// per-frame pass applies the model's opacity and highlight.

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Model/ModelInt.h"

namespace {

constexpr uint32_t LOD_LOCKED_MASK = 0x1 | 0x2 | 0x400;  // no remapping of a requested level
// This and LOD_CLASS_2 are results, worked out afresh in SetLod. LOD_CLASS_UP and LOD_CLASS_DOWN
// are inputs to that sum and come from load flags 0x40000 and 0x80000.
constexpr uint32_t LOD_CLASS_1 = 0x4;
constexpr uint32_t LOD_CLASS_2 = 0x8;
constexpr uint32_t LOD_CLASS_UP = 0x10;
constexpr uint32_t LOD_CLASS_DOWN = 0x20;
constexpr uint32_t LOD_SNAP = 0x100;  // the next change jumps; no hysteresis
constexpr uint32_t LOD_DISABLED = 0x200;
constexpr uint32_t LOD_NO_FADE = 0x800;
constexpr uint32_t LOD_HAS_LEVEL1_MESHES = 0x1000;
constexpr uint32_t LOD_HAS_LEVEL2_MESHES = 0x2000;

// The fade is rounded, so the submodel pops at the halfway point instead of blending.
constexpr uint32_t LOD_SUBMODEL_SNAP_FADE = 0x1;
constexpr uint32_t LOD_SUBMODEL_BELOW_1 = 0x2;
constexpr uint32_t LOD_SUBMODEL_BELOW_2 = 0x4;
// The submodel's level is raised to the model's minimum before its fade is worked out.
constexpr uint32_t LOD_SUBMODEL_MINIMUM = 0x80;

constexpr uint64_t LOD_FLAG_WAITING_FOR_PARENT = 1ull << 40;

// UpdateLodFade multiplies the remaining time by 2, the inverse of this value; change both
// together.
constexpr float LOD_FADE_SECONDS = 0.5f;
constexpr float LOD_DISTANCE_HYSTERESIS = 75.0f;
constexpr float LOD_SIZE_HYSTERESIS_MIN = 0.01f;
constexpr float LOD_SIZE_HYSTERESIS_MAX = 0.05f;
constexpr float LOD_HALF_ANGLE_TANGENT = 0.767327f;  // tan 37.5 degrees
constexpr float LOD_LEVEL_MAX = 2.0f;

// NaN counts as the low end.
float LodClamp(float v, float low, float high) {
    if (!(v > low))
        return low;
    return v > high ? high : v;
}

// The scale of a transform's rotation part: its longest row.
float LodTransformScale(const float m[12]) {
    const uint32_t flags = ModelTransformFlags(m);
    if (!(flags & MODEL_TRANSFORM_SCALED))
        return 1.0f;
    float largest = 0.0f;
    // A uniform scale needs only the first row. Squares are compared and one root taken at the
    // end: rows of length 1, 2 and 3 give 1, 4 and 9, so the scale is 3.
    for (unsigned r = 0; r < ((flags & MODEL_TRANSFORM_UNIFORM) ? 1u : 3u); ++r) {
        const float squared = m[r * 4] * m[r * 4] + m[r * 4 + 1] * m[r * 4 + 1] + m[r * 4 + 2] * m[r * 4 + 2];
        largest = squared > largest ? squared : largest;
    }
    return std::sqrt(largest);
}

// The translation sits in the fourth column of the 3x4 matrix, at elements 3, 7 and 11.
float LodDistance(const float m[12], const Coord3f& p) {
    const float dx = m[3] - p.x, dy = m[7] - p.y, dz = m[11] - p.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Forces the base tint to be sent again although the default name is already the applied one.
constexpr uint32_t LOD_SUBMODEL_TINT_CHANGED = 0x40;

// Puts a tint into the render model for one submodel when it differs from
// what the render model holds; the default tint name restores the base tint.
inline void LodApplyTint(ModelSubmodel& entry, GrModel* model, IModelScenePort* scene, uint32_t index, uint64_t name,
                         const float value[4]) {
    const uint64_t* pushName = nullptr;
    const float* pushValue = nullptr;
    if (name == MODEL_TINT_DEFAULT) {
        if (entry.appliedTintName != MODEL_TINT_DEFAULT || (entry.flags & LOD_SUBMODEL_TINT_CHANGED)) {
            pushName = &entry.baseTintName;
            pushValue = entry.baseTint;
        }
    } else if (name != entry.appliedTintName || value[0] != entry.appliedTint[0] ||
               value[1] != entry.appliedTint[1] || value[2] != entry.appliedTint[2] ||
               value[3] != entry.appliedTint[3]) {
        pushName = &name;
        pushValue = value;
    }
    if (pushName && model && scene)
        scene->ModelSetSubmodelTint(model, index, *pushName, MODEL_TINT_KEY, pushValue);
    // Remembering what was applied lets a pass with the same name and values send nothing. For the
    // default tint the values do not matter, as only the name and the changed flag are compared.
    entry.appliedTintName = name;
    for (int i = 0; i < 4; ++i)
        entry.appliedTint[i] = value[i];
    entry.flags &= ~LOD_SUBMODEL_TINT_CHANGED;
}

struct LodUpdateArgs {
    const Coord3f* eye;
    float sizeFactor;
};
struct LodAlphaArgs {
    float alpha;
    int32_t mode;
};

}  // namespace

// Affects only submodels flagged LOD_SUBMODEL_MINIMUM and is read at the next UpdateLodFade; it
// does not mark the model for update.
void CModel::SetMinimumLod(float lod) { m_looks.lodMinimum = lod; }

// Goes through the same record as the per-frame pass, so that pass knows what the render model
// holds.
void CModel::ApplySubmodelTint(uint32_t index, uint64_t name, const float value[4]) {
    ASSERTMSG(index < m_submodelData.Count(), "index < m_submodelData.Count()");
    LodApplyTint(m_submodelData[index], m_model, ModelScenePort(), index, name, value);
}

// Reports the target level, which during a fade is already the new one. At level 2 meshes of
// either level count, so a model with only level 1 meshes still reports true.
uint32_t CModel::GetLod(bool* hasMeshes) const {
    const uint32_t level = static_cast<uint32_t>(m_looks.lodTarget);
    if (hasMeshes)
        *hasMeshes = (level >= 1 && (m_lodFlags & LOD_HAS_LEVEL1_MESHES)) ||
                     (level >= 2 && (m_lodFlags & LOD_HAS_LEVEL2_MESHES));
    return level;
}

void CModel::GetLodDistances(float* nearDistance, float* farDistance) const {
    *nearDistance = m_lodNear;
    *farDistance = m_lodFar;
}

// Starts from the defaults, then lets each user value above zero replace its own. Near and far are
// independent, and the default bits record which of them was not set by the user.
void CModel::ApplyLodDistances() {
    const bool animationFiles = (m_flags & MODEL_FLAG_ANIMATION_FILES_SET) != 0;
    m_lodNear = animationFiles ? 800.0f : MODEL_LOD_NEAR_INITIAL;
    m_lodFar = animationFiles ? 1800.0f : MODEL_LOD_FAR_INITIAL;
    if (m_lodNearUser > 0.0f) {
        m_lodNear = LodClamp(m_lodNearUser, 0.0f, MODEL_LOD_DISTANCE_MAX);
        m_lodFlags &= ~MODEL_LOD_NEAR_DEFAULT;
    } else {
        m_lodFlags |= MODEL_LOD_NEAR_DEFAULT;
    }
    if (m_lodFarUser > 0.0f) {
        m_lodFar = LodClamp(m_lodFarUser, 0.0f, MODEL_LOD_DISTANCE_MAX);
        m_lodFlags &= ~MODEL_LOD_FAR_DEFAULT;
    } else {
        m_lodFlags |= MODEL_LOD_FAR_DEFAULT;
    }
}

// Only picks the level; UpdateLodFade does the fading and showing. A disabled model asks for level
// 0 and returns without passing the call to its children.
void CModel::UpdateLod(const Coord3f& eye, float sizeFactor) {
    IModelScenePort* scene = ModelScenePort();
    if (!m_model || !scene)
        return;
    if (!ModelIsLodEnabled() || (m_lodFlags & LOD_DISABLED)) {
        SetLod(0);
        return;
    }
    // Copies drawn from one model measure from the copy nearest the camera.
    const float* reference = m_transform;
    float nearest = 0.0f;
    for (const Matrix43& instance : m_instanceTransforms) {
        const float d = LodDistance(&instance.m[0][0], eye);
        // A reference still equal to m_transform means no copy has been taken yet, so the first
        // copy is accepted whatever its distance.
        if (reference == m_transform || d < nearest) {
            reference = &instance.m[0][0];
            nearest = d;
        }
    }
    float nearValue, farValue, d;
    // A far value above 1 means both limits are distances; up to 1 they are projected sizes, which
    // shrink as the camera moves away, so the comparisons below run the other way.
    if (m_lodFar > 1.0f) {
        const float scale = LodTransformScale(reference) * ModelGetLodDistanceScale();
        nearValue = m_lodNear * scale;
        farValue = m_lodFar * scale;
        d = LodDistance(reference, eye);
        // The margin applies only when moving away. With limits 800 and 1800 at scale 1, level 1
        // starts beyond 875 and level 0 returns below 800; at 850 no branch is taken and the level
        // stays as it is.
        const float h = (m_lodFlags & LOD_SNAP) ? 0.0f : LOD_DISTANCE_HYSTERESIS;
        if (d < nearValue)
            SetLod(0);
        else if (d < farValue && d > nearValue + h)
            SetLod(1);
        else if (d > farValue + h)
            SetLod(2);
    } else {
        Coord3f centre{};
        float radius = 0.0f;
        scene->ModelGetWorldSphere(m_model, &centre, &radius);
        const float dx = centre.x - eye.x, dy = centre.y - eye.y, dz = centre.z - eye.z;
        d = std::sqrt(dx * dx + dy * dy + dz * dz);
        // With radius 1, distance 10 and factor 1 the size is 1 / 7.67, about 0.13. At distance 0
        // a positive radius gives infinity, which selects level 0.
        const float size = radius / (std::sqrt(d * d * sizeFactor) * LOD_HALF_ANGLE_TANGENT);
        nearValue = m_lodNear;
        farValue = m_lodFar;
        const float h = (m_lodFlags & LOD_SNAP) ? 0.0f
                                                : LodClamp((farValue - nearValue) * 0.25f, LOD_SIZE_HYSTERESIS_MIN,
                                                           LOD_SIZE_HYSTERESIS_MAX);
        if (size > nearValue)
            SetLod(0);
        else if (size > farValue && size < nearValue - h)
            SetLod(1);
        else if (size < farValue - h)
            SetLod(2);
    }
    ModelAnimSetLodError(this, nearValue, farValue, d, m_animationLodFactor);
    LodUpdateArgs args{&eye, sizeFactor};
    ForwardToChildren(MODEL_LINK_INHERIT_LOD, true, true, [](IModel* child, void* user) {
        const auto* a = static_cast<const LodUpdateArgs*>(user);
        child->UpdateLod(*a->eye, a->sizeFactor);
    }, &args);
}

// Returns false only when a different level is asked for while a fade is still running. The
// request is not stored, so it has to be made again later.
bool CModel::SetLod(int32_t requested) {
    ModelLooks& l = m_looks;
    int32_t level = requested;
    // With a changed pose the request moves to a level without its own meshes. Level 2 becomes 0
    // if the model has level 1 meshes, otherwise 1; level 1 becomes 0 only if it has level 1
    // meshes.
    if ((m_flags & MODEL_FLAG_POSE_CHANGED) && !(m_lodFlags & LOD_LOCKED_MASK) &&
        (m_lodFlags & (LOD_HAS_LEVEL1_MESHES | LOD_HAS_LEVEL2_MESHES))) {
        if (level == 2)
            level = (m_lodFlags & LOD_HAS_LEVEL1_MESHES) ? 0 : 1;
        else if (level == 1 && (m_lodFlags & LOD_HAS_LEVEL1_MESHES))
            level = 0;
    }
    if (static_cast<float>(level) != l.lodTarget) {
        if (l.lodCurrent != l.lodTarget)
            return false;  // a fade runs; the caller asks again next frame
        const float t = LodClamp(static_cast<float>(level), 0.0f, LOD_LEVEL_MAX);
        // A tinted model jumps: its tint and the fade share one constant.
        bool jump = (m_lodFlags & LOD_SNAP) != 0;
        // Mesh submodels come first in the array and effect submodels last, so this bound leaves
        // the effects out of the tint test.
        const uint32_t meshSubmodels = m_submodelCount - m_effectSubmodelCount;
        for (uint32_t i = 0; i < meshSubmodels && i < m_submodelData.Count() && !jump; ++i)
            jump = m_submodelData[i].baseTintName != MODEL_TINT_DEFAULT;
        if (jump) {
            // With current equal to the target, UpdateLodFade sees no fade to run, whatever time
            // remains.
            l.lodFrom = l.lodCurrent = t;
            m_lodFlags &= ~LOD_SNAP;
        } else {
            l.lodFrom = LodClamp(std::floor(l.lodCurrent), 0.0f, LOD_LEVEL_MAX);
        }
        l.lodTarget = t;
        l.lodFadeRemaining = LOD_FADE_SECONDS;
        MarkForUpdate();
        // Cloth follows the level through the effect component's cloth.
    }
    // Reached with the bit still set only when the level did not change. The snap is used up all
    // the same, so hysteresis applies from the next update.
    if (m_lodFlags & LOD_SNAP) {
        l.lodFrom = 0.0f;
        m_lodFlags &= ~LOD_SNAP;
    }
    m_lodFlags &= ~(LOD_CLASS_1 | LOD_CLASS_2);
    // Example: current level 2 with LOD_CLASS_DOWN gives 1 and sets LOD_CLASS_1 alone; without it
    // the sum is 2 and both bits are set. The current level counts, not the target, so a fade
    // towards 2 adds nothing until it has finished.
    const int g = (l.lodCurrent >= 2.0f ? 2 : 0) + ((m_lodFlags & LOD_CLASS_UP) ? 1 : 0) -
                  ((m_lodFlags & LOD_CLASS_DOWN) ? 1 : 0);
    if (g >= 1)
        m_lodFlags |= LOD_CLASS_1;
    if (g >= 2)
        m_lodFlags |= LOD_CLASS_2;
    return true;
}

void CModel::SetLodEnabled(bool enabled) {
    if (enabled)
        m_lodFlags &= ~LOD_DISABLED;
    else
        m_lodFlags |= LOD_DISABLED;
}

// Sets the working limits only. ApplyLodDistances computes them again from the user values or
// defaults and so replaces what is set here.
void CModel::SetLodDistances(float nearDistance, float farDistance) {
    m_lodNear = LodClamp(nearDistance, 0.0f, MODEL_LOD_DISTANCE_MAX);
    m_lodFar = LodClamp(farDistance, 0.0f, MODEL_LOD_DISTANCE_MAX);
    m_lodFlags &= ~(MODEL_LOD_NEAR_DEFAULT | MODEL_LOD_FAR_DEFAULT);
}

void CModel::SetLodFadeEnabled(bool enabled) {
    if (enabled)
        m_lodFlags &= ~LOD_NO_FADE;
    else
        m_lodFlags |= LOD_NO_FADE;
}

void CModel::SetAlpha(float alpha, int32_t mode, bool all) {
    // Only a real change marks this model, but the children are told each time, as their own
    // values may differ.
    if (alpha != m_alpha || mode != m_alphaMode) {
        MarkForUpdate();
        m_alpha = alpha;
        m_alphaMode = mode;
    }
    LodAlphaArgs args{alpha, mode};
    ForwardToChildren(MODEL_LINK_INHERIT_ALPHA, all, true, [](IModel* child, void* user) {
        const auto* a = static_cast<const LodAlphaArgs*>(user);
        child->SetAlpha(a->alpha, a->mode, true);
    }, &args);
}

// Advances the fade by dt, then sets the visibility and tint of each submodel. Returns true while
// another pass is needed; LoadStages calls it with 0 to learn just that.
bool CModel::UpdateLodFade(float dt) {
    ModelLooks& l = m_looks;
    // Local copies, so that disabling the levels shows level 0 without losing the stored target.
    float from = l.lodFrom, target = l.lodTarget;
    if (!ModelIsLodEnabled() || (m_lodFlags & LOD_DISABLED)) {
        from = target = 0.0f;
        l.lodCurrent = 0.0f;
    } else if (m_lodFlags & LOD_NO_FADE) {
        from = target;
        l.lodCurrent = target;
        l.lodFadeRemaining = 0.0f;
    } else if (l.lodCurrent != target) {
        l.lodFadeRemaining = l.lodFadeRemaining - dt > 0.0f ? l.lodFadeRemaining - dt : 0.0f;
        // Going from 0 to 1 with 0.25 s left gives 1 + (0 - 1) * 2 * 0.25 = 0.5. At zero time left
        // the result is exactly the target, which ends the fade.
        l.lodCurrent = target + (l.lodFrom - target) * 2.0f * l.lodFadeRemaining;
    }
    IModelScenePort* scene = ModelScenePort();
    if (!m_model || !scene)
        return false;
    if ((m_flags & LOD_FLAG_WAITING_FOR_PARENT) ||
        ((m_flags & MODEL_FLAG_NO_REFERENCE_POSE) && !(m_flags & MODEL_FLAG_SAMPLED_POSE)) ||
        (m_flags & MODEL_FLAG_SUPPRESSED)) {
        // Returns true so that the model keeps being updated until it may be shown.
        scene->ModelSetVisible(m_model, false);
        return true;
    }
    bool result = l.lodCurrent != target;
    if ((m_flags & MODEL_FLAG_HIDDEN) || m_alpha == 0.0f) {
        scene->ModelSetVisible(m_model, false);
        return result;
    }
    const uint32_t deviceMetric = scene->DeviceMetric(0);
    // A highlight tints every shown submodel alike.
    float highlight[4];
    const bool highlighted = ModelHighlightByTint() && (m_highlight & 0xC0);
    if (highlighted) {
        scene->HighlightColor((m_highlight & 0x80) ? 0 : 1, highlight);
        for (float& c : highlight)
            c *= 0.5f;
    }
    const uint32_t count = m_submodelCount < m_submodelData.Count() ? m_submodelCount : m_submodelData.Count();
    for (uint32_t i = 0; i < count; ++i) {
        ModelSubmodel& e = m_submodelData[i];
        float h = l.lodCurrent;
        if (e.flags & LOD_SUBMODEL_MINIMUM) {
            h = h > l.lodMinimum ? h : l.lodMinimum;
            const float floorLevel = deviceMetric == 0 ? 1.0f : 0.0f;
            h = h > floorLevel ? h : floorLevel;
        }
        // The level at which this submodel is gone entirely, or -1 for no such limit.
        // LOD_SUBMODEL_BELOW_2 sets it only above level 1, as there is nothing to fade before
        // that.
        int cap = -1;
        bool visible = true;
        if (e.flags & LOD_SUBMODEL_BELOW_1) {
            if (h >= 1.0f)
                visible = false;
            else
                cap = 1;
        } else if (e.flags & LOD_SUBMODEL_BELOW_2) {
            if (h >= 2.0f)
                visible = false;
            else if (h > 1.0f)
                cap = 2;
        }
        // Group -1 means the submodel is in no group. Otherwise it shows only while its mask entry
        // is set, and a group beyond the mask counts as hidden.
        if (i < m_submodelGroups.Count() && m_submodelGroups[i] != -1) {
            const uint32_t group = static_cast<uint32_t>(m_submodelGroups[i]);
            visible = visible && group < m_boneMask.Count() && m_boneMask[group];
        }
        float dir = 0.0f, fade = 0.0f;
        if (visible) {
            // The next array entry takes over from this one if its level is not 0 and it is not
            // flagged as a LOD mesh, so the order of submodels matters.
            bool successor = true;
            float next = 2.0f;
            if (cap > 0)
                next = static_cast<float>(cap);
            else if (i + 1 < count && m_submodelData[i + 1].lod != 0 &&
                     !(m_submodelData[i + 1].flags & MODEL_SUBMODEL_LOD_MESH))
                next = static_cast<float>(m_submodelData[i + 1].lod);
            else
                successor = false;
            switch (e.lod) {
                case 0:
                    // With a successor at level 2, h = 0.5 gives 1.5, clamped to full, and h = 1.5
                    // gives 0.5. With no successor the submodel fades out only if the model has
                    // level 1 or level 2 meshes to replace it.
                    if (successor)
                        fade = next - h;
                    else if (m_lodFlags & LOD_HAS_LEVEL1_MESHES)
                        fade = 1.0f - h;
                    else if (m_lodFlags & LOD_HAS_LEVEL2_MESHES)
                        fade = 2.0f - h;
                    else
                        fade = 1.0f;
                    break;
                case 1:
                    successor = successor || (m_lodFlags & LOD_HAS_LEVEL2_MESHES);
                    // Fades in up to level 1, then out towards level 2, but only if something
                    // follows it there; otherwise it stays full.
                    fade = h > 1.0f ? (successor ? 2.0f - h : 1.0f) : h;
                    break;
                case 2: fade = h - 1.0f; break;
                default: ASSERTMSG(false, "Unsupported LOD level"); break;
            }
            fade = LodClamp(fade, 0.0f, 1.0f);
            if (e.flags & LOD_SUBMODEL_SNAP_FADE)
                fade = std::round(fade);
            visible = fade != 0.0f;
            // True when the level is moving away from this submodel's own. In a change from 0 to 1
            // at h = 0.25, the level 0 submodel gets 0.25 * 1 and so dir 1, while the level 1
            // submodel gets -0.75 and dir 0.
            if ((h - static_cast<float>(e.lod)) * (target - from) > 0.0f)
                dir = 1.0f;
        }
        scene->ModelSetSubmodelVisible(m_model, i, visible);
        if (!visible)
            continue;
        // The first case that fits wins: highlight, level fade, model opacity, then the base tint.
        // While a submodel cross-fades the model's opacity is not applied to it.
        if (highlighted) {
            LodApplyTint(e, m_model, scene, i, MODEL_TINT_HIGHLIGHT, highlight);
        } else if (fade > 0.0f && fade < 1.0f) {
            const float fadeB[4] = {1.0f, 1.0f, 1.0f, fade};
            const float fadeA[4] = {dir, 1.0f, 1.0f, fade};
            if (cap > 0)
                LodApplyTint(e, m_model, scene, i, MODEL_TINT_FADE_B, fadeB);
            else
                LodApplyTint(e, m_model, scene, i, MODEL_TINT_FADE_A, fadeA);
            result = true;
        } else if (m_alpha > 0.0f && m_alpha < 1.0f) {
            const float dark[4] = {0.0f, 0.0f, 0.0f, m_alpha};
            const float light[4] = {1.0f, 1.0f, 1.0f, m_alpha};
            if (m_alphaMode == 1)
                LodApplyTint(e, m_model, scene, i, MODEL_TINT_FADE_A, dark);
            else
                LodApplyTint(e, m_model, scene, i, MODEL_TINT_FADE_B, light);
        } else {
            const float none[4] = {};
            LodApplyTint(e, m_model, scene, i, MODEL_TINT_DEFAULT, none);
        }
    }
    return result;
}
