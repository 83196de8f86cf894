// Bone overrides, the model file's bone offsets and bone matrices, and the
// debug head scale: what bends single bones after the layers are sampled.

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Model/ModelAnimInt.h"
#include "Engine/Model/ModelIk.h"
#include "Engine/Model/ModelInt.h"
#include "Engine/Model/ModelTokens.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"

namespace {

// Changes a model's pose at several stages. Rotation overrides and the model file's bone offsets
// edit the sampled local pose in place. World overrides turn wanted world matrices into local
// transforms and then rebuild the world pose, so they need a world pose that is already built.
// Bone matrices from the file are multiplied into a finished matrix array. The setters only store
// records in the animation component, and the Apply functions read them. The debug head scale goes
// through the bone scales and a head constraint instead.
constexpr uint32_t WORLD_OVERRIDE_POSITION = 1;
constexpr uint32_t WORLD_OVERRIDE_ROTATION = 2;
// The low 30 bits hold the bone index and the top two bits say which parts of the entry apply. For
// example 0xC0000005 is bone 5 with both translation and rotation.
constexpr uint32_t BONE_OFFSET_INDEX_MASK = (1u << 30) - 1;
constexpr uint32_t BONE_OFFSET_TRANSLATION = 1u << 30;
constexpr uint32_t BONE_OFFSET_ROTATION = 1u << 31;
constexpr uint32_t HEAD_SCALE_READY_FLAGS = 1 | 2;  // finalised with a skeleton; render model not needed

Quaternion OverrideOrientation(const KitTransform& t) {
    return {t.orientation[0], t.orientation[1], t.orientation[2], t.orientation[3]};
}

// Sets the orientation flag as well, because a transform can hold an orientation that its flags
// mark as absent; SetBoneOverride treats such a rest orientation as identity.
void OverrideSetOrientation(KitTransform* t, const Quaternion& q) {
    t->orientation[0] = q.x;
    t->orientation[1] = q.y;
    t->orientation[2] = q.z;
    t->orientation[3] = q.w;
    t->flags |= KIT_TRANSFORM_ORIENTATION;
}

// Normalised linear blend on the shorter arc.
Quaternion OverrideBlend(const Quaternion& a, Quaternion b, float t) {
    // q and -q are the same rotation. A negative dot product means the blend would take the long
    // way round, so b is negated first.
    if (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0.0f)
        b = {-b.x, -b.y, -b.z, -b.w};
    float q[4] = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    KitQuatNormalize(q);
    return {q[0], q[1], q[2], q[3]};
}

// Linear search for the bone's record. The index is written only on a hit, and both results go
// stale once a record is added or removed.
ModelWorldBoneOverride* OverrideFindWorld(ModelAnimComponent* component, int32_t bone, uint32_t* index) {
    for (uint32_t i = 0; i < component->aimOverrides.Count(); ++i)
        if (component->aimOverrides[i].bone == bone) {
            *index = i;
            return &component->aimOverrides[i];
        }
    return nullptr;
}

// Removes a record: the last moves into its place.
void OverrideRemoveWorld(ModelAnimComponent* component, uint32_t index) {
    const uint32_t last = component->aimOverrides.Count() - 1;
    if (index != last)
        component->aimOverrides[index] = component->aimOverrides[last];
    // Shrinking by one drops the last slot, whose content was already copied down if another
    // record was removed. Record order is therefore not kept.
    component->aimOverrides.SetCount(last);
}

// Tests whether text starts with prefix, returning 0 for a match and 1 otherwise. Only text is
// lowered, so prefix must be lower case: "Neck1" matches "neck". A text shorter than prefix stops
// at its terminator, which differs from the prefix letter there.
int OverrideCompareNoCase(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix) {
        const char a = static_cast<char>(*text >= 'A' && *text <= 'Z' ? *text + 32 : *text);
        if (a != *prefix)
            return 1;
    }
    return 0;
}

// Accepts a skeleton only if both bones exist and the head's direct parent has a name starting
// with "neck" after the colon. A head at the root, or one with another bone between it and the
// neck, is refused.
bool HeadScaleFits(const CModel* model, uint64_t head, uint64_t neck) {
    const int32_t headBone = model->GetBoneIndexByToken(head);
    if (headBone < 0 || model->GetBoneIndexByToken(neck) < 0)
        return false;
    const int32_t parent = model->m_skeleton->BoneParent(static_cast<uint32_t>(headBone));
    if (parent < 0)
        return false;
    const char* name = ModelNameAfterColon(model->m_skeleton->BoneName(static_cast<uint32_t>(parent)));
    return name && OverrideCompareNoCase(name, "neck") == 0;
}

}  // namespace

// Stores two rotations for a bone and their blend; the pose itself changes only in
// ModelApplyBoneOverrides. A second call for the same bone reuses its record and replaces both
// rotations. Returns false if a new bone's token is not in the skeleton.
bool CModel::SetBoneOverride(uint64_t bone, const Coord3f& firstAxis, float firstAngle, const Coord3f& secondAxis,
                             float secondAngle, float blend) {
    ModelAnimComponent* component = ModelAnimGetComponent(this);
    ModelBoneOverride* record = nullptr;
    for (ModelBoneOverride& entry : component->boneOverrides)
        if (entry.bone == bone)
            record = &entry;
    if (!record) {
        const int32_t index = GetBoneIndexByToken(bone);
        if (index < 0)
            return false;
        record = &component->boneOverrides.New();
        record->bone = bone;
        record->boneIndex = index;
    }
    // The axes are given in the bone's rest frame.
    const KitTransform rest = m_skeleton->BoneLocal(static_cast<uint32_t>(record->boneIndex));
    // A rest transform without the orientation flag counts as unrotated, so the axes are then used
    // as given.
    const Quaternion r =
        (rest.flags & KIT_TRANSFORM_ORIENTATION) ? OverrideOrientation(rest) : Quaternion{0, 0, 0, 1};
    record->first = MathQuaternionFromAxisAngle(IkRotate(r, firstAxis), firstAngle);
    record->second = MathQuaternionFromAxisAngle(IkRotate(r, secondAxis), secondAngle);
    // The blend is worked out here and in SetBoneOverrideBlend, so applying the record costs one
    // multiplication. 0 gives the first rotation, 1 the second, and values outside that range are
    // clamped.
    record->blended = OverrideBlend(record->first, record->second, std::clamp(blend, 0.0f, 1.0f));
    return true;
}

bool CModel::HasBoneOverride(uint64_t bone) const {
    if (!m_animc)
        return false;
    for (const ModelBoneOverride& entry : m_animc->boneOverrides)
        if (entry.bone == bone)
            return true;
    return false;
}

void CModel::RemoveBoneOverride(uint64_t bone) {
    if (!m_animc)
        return;
    TArray<ModelBoneOverride>& records = m_animc->boneOverrides;
    for (uint32_t i = 0; i < records.Count(); ++i) {
        if (records[i].bone != bone)
            continue;
        // The last record moves into the removed one's place.
        const uint32_t last = records.Count() - 1;
        if (i != last)
            records[i] = records[last];
        records.SetCount(last);
        return;
    }
}

// Recomputes the blend from the two stored rotations rather than from the previous blend, so
// repeated calls do not drift. A bone without a record is left alone.
void CModel::SetBoneOverrideBlend(uint64_t bone, float blend) {
    if (!m_animc)
        return;
    for (ModelBoneOverride& entry : m_animc->boneOverrides) {
        if (entry.bone == bone) {
            entry.blended = OverrideBlend(entry.first, entry.second, std::clamp(blend, 0.0f, 1.0f));
            return;
        }
    }
}

// Adds, replaces or removes the bone's record, keeping at most one per bone. Flags of zero mean
// removal. Without an animation component nothing is stored, unlike SetBoneOverride, which asks
// for the component.
void CModel::SetWorldBoneOverride(int32_t bone, const Matrix43& matrix, uint32_t flags) {
    if (!m_animc)
        return;
    uint32_t index = 0;
    ModelWorldBoneOverride* record = OverrideFindWorld(m_animc, bone, &index);
    if (record && flags) {
        record->transform = matrix;
        record->flags = flags;
    } else if (record) {
        OverrideRemoveWorld(m_animc, index);
    } else if (flags) {
        m_animc->aimOverrides.Add({bone, matrix, flags});
    }
}

bool CModel::RemoveWorldBoneOverride(int32_t bone) {
    if (!m_animc)
        return true;
    uint32_t index = 0;
    if (!OverrideFindWorld(m_animc, bone, &index))
        return false;
    OverrideRemoveWorld(m_animc, index);
    return true;
}

// Combines each blended rotation with the sampled orientation, so the override adds to the
// animation instead of replacing it. Running it twice on the same pose would turn the bones twice.
void ModelApplyBoneOverrides(CModel* model) {
    if (!model->m_animc || !model->m_localPose)
        return;
    for (const ModelBoneOverride& record : model->m_animc->boneOverrides) {
        if (!model->ValidBone(record.boneIndex))
            continue;
        KitTransform* t = &model->m_localPose->transforms[record.boneIndex];
        OverrideSetOrientation(t, MathQuaternionMultiply(record.blended, OverrideOrientation(*t)));
    }
}

// Adds the file's translation and rotation to the local pose, each only if its bit is set. Like
// the overrides it accumulates, so it must run once per freshly sampled pose.
void ModelApplyBoneOffsets(CModel* model) {
    if (!model->m_localPose)
        return;
    for (const ModelBoneOffset& entry : model->m_boneOffsets) {
        const int32_t bone = static_cast<int32_t>(entry.boneAndFlags & BONE_OFFSET_INDEX_MASK);
        if (!model->ValidBone(bone))
            continue;
        KitTransform* t = &model->m_localPose->transforms[bone];
        if (entry.boneAndFlags & BONE_OFFSET_TRANSLATION) {
            for (int i = 0; i < 3; ++i)
                t->position[i] += entry.translation[i];
            t->flags |= KIT_TRANSFORM_POSITION;
        }
        if (entry.boneAndFlags & BONE_OFFSET_ROTATION) {
            // A rotation of zero length from the file turns nothing.
            float r[4] = {entry.rotation[0], entry.rotation[1], entry.rotation[2], entry.rotation[3]};
            KitQuatNormalize(r);
            OverrideSetOrientation(t, MathQuaternionMultiply({r[0], r[1], r[2], r[3]}, OverrideOrientation(*t)));
        }
    }
}

void ModelApplyWorldBoneOverrides(CModel* model) {
    if (!model->m_animc || !model->m_animc->aimOverrides.Count() || !model->m_localPose || !model->m_worldPose)
        return;
    const uint32_t boneCount = model->m_skeleton->BoneCount();
    for (const ModelWorldBoneOverride& record : model->m_animc->aimOverrides) {
        const int32_t bone = record.bone;
        ASSERTMSG(bone >= 0 && static_cast<uint32_t>(bone) < boneCount, "boneIdx >= 0 && boneIdx < boneCount");
        // Parents' world matrices as they were before this step: the world
        // pose is rebuilt only after every record.
        Matrix43 parentInverse;
        parentInverse.SetIdentity();
        const int32_t parent = model->GetBoneParentIndex(bone);
        if (parent >= 0) {
            Matrix43 parentWorld;
            ModelUtil4x4ToMatrix43(model->m_worldPose->world[parent], &parentWorld);
            // Multiplying by the parent's inverse takes the wanted world matrix into the parent's
            // space, which is what the local pose stores.
            MathMatrixInvert(&parentInverse, parentWorld);
        }
        Matrix43 local;
        MathMatrixMultiply(&local, record.transform, parentInverse);
        // The local pose takes only rotation and position from this matrix. Scale has to go first,
        // as the quaternion conversion expects a pure rotation.
        MathMatrixRemoveColumnScale(&local);
        MathMatrixOrthonormalize(&local);
        float* orientation;
        float* position;
        // The pointers lead straight into the local pose, so the writes below change it. A part
        // whose flag is not set keeps its sampled value.
        model->GetBoneLocalRotationAndPosition(bone, &orientation, &position);
        if (record.flags & WORLD_OVERRIDE_ROTATION) {
            float q[4];
            const float r[3][3] = {{local.m[0][0], local.m[0][1], local.m[0][2]},
                                   {local.m[1][0], local.m[1][1], local.m[1][2]},
                                   {local.m[2][0], local.m[2][1], local.m[2][2]}};
            KitQuatFromRotation(r, q);
            KitQuatNormalize(q);
            std::copy(q, q + 4, orientation);
        }
        if (record.flags & WORLD_OVERRIDE_POSITION)
            for (int i = 0; i < 3; ++i)
                position[i] = local.m[i][3];
    }
    KitMatrix4 offset;
    model->TransformToKit(&offset);
    // The whole skeleton is rebuilt from bone 0, so that descendants of an overridden bone follow
    // it.
    KitBuildWorldPose(*model->m_skeleton, 0, boneCount, *model->m_localPose, &offset, boneCount, model->m_worldPose);
}

void ModelApplyBoneMatrices(CModel* model, KitMatrix4* matrices, uint32_t count) {
    for (const ModelBoneMatrix& entry : model->m_boneMatrices) {
        // Entries for bones beyond the caller's array are skipped, since count may not cover each
        // bone the file names.
        if (entry.bone >= count)
            continue;
        Matrix43 m;
        std::copy(&entry.matrix[0][0], &entry.matrix[0][0] + 12, &m.m[0][0]);
        // A singular matrix from the file would collapse the bone's vertices.
        if (!m.IsValid())
            continue;
        KitMatrix4 first;
        ModelUtilMatrix43To4x4(m, &first);
        // Copied because the product is written back to the same slot. Two entries for one bone
        // therefore compound.
        const KitMatrix4 bone = matrices[entry.bone];
        KitMatrixMultiply(first, bone, &matrices[entry.bone]);
    }
}

// Acts only when the debug setting and the model's flag differ, so repeated calls cost little and
// the scale is not added again each time.
void ModelUpdateDebugHeadScale(CModel* model) {
    if (!model->m_skeleton || !model->IsReady(HEAD_SCALE_READY_FLAGS))
        return;
    const bool on = ModelGetHeadLookEnabled();
    const bool applied = (model->m_flags & MODEL_FLAG_HEAD_SCALE) != 0;
    if (on == applied)
        return;
    // The flag records that the setting was handled, not that a scale was added. It is set before
    // the skeleton test, so an unfit model is tested once per switch and not on each call.
    if (on)
        model->m_flags |= MODEL_FLAG_HEAD_SCALE;
    else
        model->m_flags &= ~MODEL_FLAG_HEAD_SCALE;
    const uint64_t head = Token64(MODEL_HEAD_SCALE_HEAD_BONE).Bits();
    const uint64_t neck = Token64(MODEL_HEAD_SCALE_NECK_BONE).Bits();
    if (on && !HeadScaleFits(model, head, neck))
        return;
    // The neck is scaled 2.5 times on each axis, and its x translation is halved. Without the
    // isolate flag the scale carries on to the head below it.
    const BoneScaleDesc scale{neck, BONE_SCALE_SCALE | BONE_SCALE_TRANSLATE, {0, 0, 0}, {2.5f, 2.5f, 2.5f},
                              {0.5f, 1.0f, 1.0f}};
    // Switching off passes the same descriptor with remove set. If the skeleton did not fit, there
    // is no record from here to find.
    model->AddBoneScales(1, &scale, !on);
    ModelIkSetHeadConstraint(model, head, on);
}
