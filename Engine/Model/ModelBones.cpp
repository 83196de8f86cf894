// Bone queries of a model instance (rest, local and world matrices, masks,
// geometry use, action offsets) and bone scales.

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Model/ModelInt.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Services/Token/Token.h"

namespace {

// Answers questions about a model's bones and keeps the list of bone scales. Local queries read
// the local pose and need only that, while world queries also need the flag that says the poses
// are ready. Action offsets live in an array sorted by token and are placed in the world through
// their bone's matrix. Bone scales arrive as descriptors by token, are resolved to records by bone
// index in AddBoneScales, and reach the local pose in ApplyBoneScales. Until a skeleton exists the
// descriptors wait in a pending list.
constexpr float DEGREES_TO_RADIANS = 0.017453292f;
constexpr float NEAR_ZERO = 1e-6f;
constexpr float SCALE_SET_MINIMUM = 0.1f;

// The source is column-major and the result has three rows of four, so element [row][col] comes
// from col * 4 + row. The translation, elements 12 to 14, lands in column 3. The source's bottom
// row is dropped.
void ToMatrix43(const KitMatrix4& m, Matrix43* out) {
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            out->m[row][col] = m.m[col * 4 + row];
}

bool AllNear(const float v[3], float value) {
    return std::fabs(v[0] - value) <= NEAR_ZERO && std::fabs(v[1] - value) <= NEAR_ZERO &&
           std::fabs(v[2] - value) <= NEAR_ZERO;
}

bool AnyAbove(const float v[3]) {
    return std::fabs(v[0]) > NEAR_ZERO || std::fabs(v[1]) > NEAR_ZERO || std::fabs(v[2]) > NEAR_ZERO;
}

// The opposite-side token: text ending in a lower-case l or r swaps it; 0 otherwise.
uint64_t MirrorToken(uint64_t token) {
    char text[20];
    Token64::ToString(text, sizeof(text), Token64(token));
    const size_t length = std::strlen(text);
    if (!length)
        return 0;
    char& last = text[length - 1];
    if (last == 'l')
        last = 'r';
    else if (last == 'r')
        last = 'l';
    else
        return 0;
    return Token64(text).Bits();
}

}  // namespace

// ---- Matrices and positions ---------------------------------------------------

bool CModel::GetZeroPoseBoneLocalMatrix(int32_t bone, Matrix43* out) const {
    // Identity is written first, so a caller that ignores a false result still gets a usable
    // matrix. The other matrix queries do the same.
    out->SetIdentity();
    if (!ValidBone(bone))
        return false;
    KitMatrix4 m;
    KitTransformToMatrix(m_skeleton->BoneLocal(static_cast<uint32_t>(bone)), &m);
    ToMatrix43(m, out);
    ASSERTMSG(out->IsValid(), "out->IsValid() && \"Invalid bone local matrix in zeropose\"");
    return true;
}

// Reads the current local pose without the validity assert, for callers that must accept any
// matrix. GetBoneLocalMatrix adds the assert.
bool CModel::GetBoneLocalMatrixUnchecked(int32_t bone, Matrix43* out) const {
    out->SetIdentity();
    if (!ValidBone(bone) || !m_localPose)
        return false;
    KitMatrix4 m;
    KitTransformToMatrix(m_localPose->transforms[bone], &m);
    ToMatrix43(m, out);
    return true;
}

bool CModel::GetBoneLocalMatrix(int32_t bone, Matrix43* out) const {
    if (!GetBoneLocalMatrixUnchecked(bone, out))
        return false;
    ASSERTMSG(out->IsValid(), "out->IsValid() && \"Invalid bone local matrix\"");
    return true;
}

// Returns -1 both for a bone without a parent and for an invalid index, so callers cannot tell the
// two apart.
int32_t CModel::GetBoneParentIndex(int32_t bone) const {
    return ValidBone(bone) ? m_skeleton->BoneParent(static_cast<uint32_t>(bone)) : -1;
}

bool CModel::GetBoneLocalPosition(int32_t bone, Coord3f* out) const {
    Matrix43 m;
    // On failure the matrix is identity, so the position comes out as zero.
    const bool ok = GetBoneLocalMatrixUnchecked(bone, &m);
    *out = {m.m[0][3], m.m[1][3], m.m[2][3]};
    return ok;
}

bool CModel::GetBoneLocalRotationAndPosition(int32_t bone, float** orientation, float** position) {
    *orientation = nullptr;
    *position = nullptr;
    if (!ValidBone(bone) || !m_localPose)
        return false;
    KitTransform& t = m_localPose->transforms[bone];
    // Both parts are flagged as present because the caller may write through the pointers. The
    // flags are set even if the caller only reads or writes just one part.
    t.flags |= KIT_TRANSFORM_POSITION | KIT_TRANSFORM_ORIENTATION;
    *orientation = t.orientation;
    *position = t.position;
    return true;
}

// Hands out the transform next to the scale pointer and, unlike the rotation and position query,
// leaves the flags alone. A caller that writes a scale must set KIT_TRANSFORM_SCALE_SHEAR itself.
bool CModel::GetBoneLocalScaleShear(int32_t bone, float** scaleShear, KitTransform** transform) {
    *scaleShear = nullptr;
    *transform = nullptr;
    if (!ValidBone(bone) || !m_localPose)
        return false;
    *transform = &m_localPose->transforms[bone];
    *scaleShear = &(*transform)->scaleShear[0][0];
    return true;
}

bool CModel::GetWorldBoneMatrix(int32_t bone, Matrix43* out) const {
    out->SetIdentity();
    if (!ValidBone(bone) || !(m_flags & MODEL_FLAG_POSES_READY))
        return false;
    // Converted into a temporary, so that a bad matrix leaves the caller's identity untouched. The
    // error is logged with the bone's name.
    Matrix43 m;
    ToMatrix43(m_worldPose->world[bone], &m);
    if (!m.IsValid()) {
        LogPrintfA(LOG_ERROR, "Model '%S': Bad Matrix in GetWorldBoneMatrix - Bone %s",
                   m_animationBanks->name.Data(), m_skeleton->BoneName(static_cast<uint32_t>(bone)));
        return false;
    }
    *out = m;
    return true;
}

bool CModel::GetWorldBonePosition(int32_t bone, Coord3f* out) const {
    *out = {0, 0, 0};
    if (!ValidBone(bone) || !(m_flags & MODEL_FLAG_POSES_READY))
        return false;
    // Takes the translation directly from the column-major matrix. This skips the validity test of
    // GetWorldBoneMatrix, so the two can disagree on a broken matrix.
    const float* m = m_worldPose->world[bone].m;
    *out = {m[12], m[13], m[14]};
    return true;
}

bool CModel::GetWorldBonePositionByToken(uint64_t token, Coord3f* out) const {
    *out = {0, 0, 0};
    const int32_t bone = GetBoneIndexByToken(token);
    return bone >= 0 && GetWorldBonePosition(bone, out);
}

bool CModel::IsBoneMasked(int32_t bone) const {
    // The mask may be shorter than the skeleton or empty; bones past its end count as not masked.
    return ValidBone(bone) && static_cast<uint32_t>(bone) < m_boneMask.Count() && m_boneMask[bone];
}

bool CModel::IsBoneMaskedByToken(uint64_t token) const { return IsBoneMasked(GetBoneIndexByToken(token)); }

// Compares the bone's token with the bindings of each mesh in the geometry file. A missing file,
// pack, geometry chunk or mesh entry simply gives false. It walks the meshes on each call, so it
// is not meant for tight loops.
bool CModel::IsBoneUsedByGeometry(int32_t bone) const {
    ASSERTMSG(ValidBone(bone), "m_skeleton && index < (unsigned)m_skeleton->BoneCount");
    const uint64_t token = ModelBoneToken(m_skeleton->BoneName(static_cast<uint32_t>(bone)));
    const CModelFilePackData* pack = m_geomFile ? m_geomFile->GetPackData() : nullptr;
    const ModelFileGeometryV1* geometry = pack ? pack->m_chunkGeom : nullptr;
    for (uint32_t mesh = 0; geometry && mesh < geometry->meshesCount; ++mesh) {
        const ModelMeshDataV66* data = geometry->meshes[mesh];
        for (uint32_t i = 0; data && i < data->boneBindingsCount; ++i) {
            uint64_t binding;
            // Copying the bytes reads the 64-bit token without relying on the alignment or
            // declared type of the file data.
            std::memcpy(&binding, &data->boneBindings[i], sizeof(binding));
            if (binding == token)
                return true;
        }
    }
    return false;
}

// ---- Action offsets ---------------------------------------------------------------

namespace {
// Returns the first index whose action is not below token, or Count() if there is none. With
// actions 10, 20, 30, searching 20 gives 1, and searching 25 gives 2, which is also where 25 has
// to be inserted.
unsigned LowerBound(const TArray<ModelActionOffset>& entries, uint64_t token) {
    unsigned lo = 0, hi = entries.Count();
    while (lo < hi) {
        const unsigned mid = lo + (hi - lo) / 2;
        if (entries[mid].action < token)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}
}  // namespace

const ModelActionOffset* CModel::FindActionOffset(uint64_t token) const {
    const unsigned at = LowerBound(m_actionOffsets, token);
    return at < m_actionOffsets.Count() && m_actionOffsets[at].action == token ? &m_actionOffsets[at] : nullptr;
}

ModelActionOffset* CModel::FindOrAddActionOffset(uint64_t token) {
    const unsigned at = LowerBound(m_actionOffsets, token);
    if (at < m_actionOffsets.Count() && m_actionOffsets[at].action == token)
        return &m_actionOffsets[at];
    // Inserting at the lower bound keeps the array sorted, which the binary search depends on. It
    // also shifts later entries, so pointers from earlier lookups must not be kept across this
    // call.
    ModelActionOffset& entry = m_actionOffsets.InsertAt(at);
    // A new entry has bone -1 and no file record, so it contributes nothing until the caller fills
    // it in.
    entry = {token, -1, nullptr, {0, 0, 0}};
    return &entry;
}

bool CModel::GetActionOffsetLocal(uint64_t token, Coord3f* out) const {
    *out = {0, 0, 0};
    const ModelActionOffset* entry = FindActionOffset(token);
    if (!entry)
        return false;
    // The file's translation is the base and the entry's own offset is added to it. Without a
    // record the base is zero.
    float base[3] = {0, 0, 0};
    if (entry->record)
        std::memcpy(base, entry->record->translation, sizeof(base));
    *out = {base[0] + entry->offset[0], base[1] + entry->offset[1], base[2] + entry->offset[2]};
    return true;
}

bool CModel::GetActionOffsetWorld(uint64_t token, Coord3f* out) const {
    Coord3f local;
    if (!GetActionOffsetLocal(token, &local)) {
        *out = {0, 0, 0};
        return false;
    }
    Matrix43 m;
    // The result is ignored on purpose of the fallback: if the bone has no usable matrix, m is
    // identity and the local position is returned unchanged, still with true.
    GetWorldBoneMatrix(FindActionOffset(token)->bone, &m);
    const float p[3] = {local.x, local.y, local.z};
    float r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = m.m[i][0] * p[0] + m.m[i][1] * p[1] + m.m[i][2] * p[2] + m.m[i][3];
    *out = {r[0], r[1], r[2]};
    return true;
}

// ---- Bone scales --------------------------------------------------------------------

void CModel::AddBoneScales(uint32_t count, const BoneScaleDesc* descs, bool remove) {
    // Without a skeleton tokens cannot be turned into indices, so descriptors are held by token. A
    // later one for the same bone replaces the earlier one whole, and a removal cancels it.
    if (!m_skeleton) {
        for (uint32_t i = 0; i < count; ++i) {
            unsigned found = m_pendingBoneScales.Count();
            for (unsigned j = 0; j < m_pendingBoneScales.Count(); ++j)
                if (m_pendingBoneScales[j].bone == descs[i].bone) {
                    found = j;
                    break;
                }
            if (found == m_pendingBoneScales.Count()) {
                if (!remove)
                    m_pendingBoneScales.Add(descs[i]);
            } else if (remove) {
                m_pendingBoneScales[found] = m_pendingBoneScales.Top();
                m_pendingBoneScales.Pop();
            } else {
                m_pendingBoneScales[found] = descs[i];
            }
        }
        return;
    }
    m_boneScales.GrowFor(m_boneScales.Count() + count);
    uint32_t isolateCount = 0;
    for (uint32_t i = 0; i < count; ++i) {
        BoneScaleDesc d = descs[i];
        const int32_t bone = GetBoneIndexByToken(d.bone);
        int32_t mirror = -1;
        if (d.flags & BONE_SCALE_MIRROR) {
            const uint64_t mirrorToken = MirrorToken(d.bone);
            mirror = mirrorToken ? GetBoneIndexByToken(mirrorToken) : -1;
        }
        uint32_t flags = d.flags;
        // Parts that would change nothing lose their flag, so applying the record skips them.
        // Neutral means 0 for rotation and 1 for the two scales.
        if (AllNear(d.rotation, 0.0f))
            flags &= ~BONE_SCALE_ROTATE;
        if (AllNear(d.scale, 1.0f))
            flags &= ~BONE_SCALE_SCALE;
        if (AllNear(d.translationScale, 1.0f))
            flags &= ~BONE_SCALE_TRANSLATE;
        // This applies to removals too: a descriptor needs at least one flagged part that is not
        // neutral to find its record.
        if (!(flags & (BONE_SCALE_ROTATE | BONE_SCALE_SCALE | BONE_SCALE_TRANSLATE)) || bone < 0)
            continue;
        // The opposite bone, if there is one, is handled exactly like the named one. A missing
        // mirror bone does not stop the named bone from being scaled.
        for (const int32_t target : {bone, mirror}) {
            if (target < 0)
                continue;
            unsigned found = m_boneScales.Count();
            for (unsigned j = 0; j < m_boneScales.Count(); ++j)
                if (m_boneScales[j].bone == target) {
                    found = j;
                    break;
                }
            if (remove) {
                if (found < m_boneScales.Count()) {
                    // The last record is moved into the gap only if it is another one, which
                    // avoids moving a record onto itself.
                    if (found + 1 < m_boneScales.Count())
                        m_boneScales[found] = std::move(m_boneScales.Top());
                    m_boneScales.Pop();
                }
                continue;
            }
            BoneScaleRecord& record = found < m_boneScales.Count() ? m_boneScales[found] : m_boneScales.New();
            record.bone = target;
            record.flags = flags;
            std::memcpy(record.scale, d.scale, sizeof(record.scale));
            std::memcpy(record.translationScale, d.translationScale, sizeof(record.translationScale));
            const Quaternion q = MathQuaternionFromEuler(
                {d.rotation[0] * DEGREES_TO_RADIANS, d.rotation[1] * DEGREES_TO_RADIANS,
                 d.rotation[2] * DEGREES_TO_RADIANS});
            record.rotation[0] = q.x;
            record.rotation[1] = q.y;
            record.rotation[2] = q.z;
            record.rotation[3] = q.w;
            // A reused record may still hold children from its previous descriptor, so the list is
            // emptied before it is built again.
            record.isolatedChildren.Clear();
            if (flags & BONE_SCALE_ISOLATE) {
                ++isolateCount;
                // Only direct children are listed, because deeper bones inherit the correction
                // through them. Without a scale there is nothing to cancel.
                if (flags & BONE_SCALE_SCALE)
                    for (uint32_t child = 0; child < m_skeleton->BoneCount(); ++child)
                        if (m_skeleton->BoneParent(child) == target)
                            record.isolatedChildren.Add(static_cast<int32_t>(child));
            }
        }
    }
    ASSERTMSG(isolateCount < BONE_SCALE_MAX_ISOLATE_COUNT, "isolateCount < BONE_SCALE_MAX_ISOLATE_COUNT");
}

// Replaces the current scales with a weighted mix of sets. Entries for the same bone are merged
// across sets and handed to AddBoneScales once, since separate descriptors would overwrite each
// other there.
void CModel::SetBoneScaleSets(uint32_t count, const BoneScaleSet* sets) {
    ClearBoneScales();
    m_flags &= ~(1ull << 6);
    TArray<BoneScaleDesc> entries;
    for (uint32_t s = 0; s < count; ++s) {
        const BoneScaleSet& set = sets[s];
        if (std::fabs(set.weight) < NEAR_ZERO)
            continue;
        for (uint32_t i = 0; i < set.count; ++i) {
            const BoneScaleDesc& d = set.descs[i];
            float e = set.weight;
            // A negative weight uses the size of the first factor and a positive one the second.
            // With weight -0.5 and factors {-0.8, 0.3}, e is -0.4; with weight 0.5 it is 0.15.
            if (set.factors)
                e *= set.weight < 0.0f ? std::fabs(set.factors[i][0]) : set.factors[i][1];
            if (std::fabs(e) < NEAR_ZERO)
                continue;
            BoneScaleDesc* entry = nullptr;
            for (BoneScaleDesc& existing : entries)
                if (existing.bone == d.bone)
                    entry = &existing;
            if (!entry) {
                // A merged entry starts neutral. Its isolate and mirror flags come from the first
                // descriptor that contributes to the bone; later ones do not add theirs.
                entry = &entries.New();
                *entry = {d.bone, d.flags & (BONE_SCALE_ISOLATE | BONE_SCALE_MIRROR), {0, 0, 0}, {1, 1, 1}, {1, 1, 1}};
            }
            if (AnyAbove(d.rotation)) {
                for (int k = 0; k < 3; ++k) {
                    // Angles add up across sets and are clamped after each step, not wrapped: 170
                    // plus 20 gives 180.
                    const float angle = entry->rotation[k] + e * d.rotation[k];
                    entry->rotation[k] = angle < -180.0f ? -180.0f : (angle > 180.0f ? 180.0f : angle);
                }
                entry->flags |= BONE_SCALE_ROTATE;
            }
            if (AnyAbove(d.scale)) {
                for (int k = 0; k < 3; ++k) {
                    // Here a descriptor's scale is a change from 1, so zero means none. With e 0.5
                    // and a value of 0.4 the factor is 1.2, and a second equal set makes it 1.44.
                    // The floor of 0.1 keeps strong negative weights from flattening or inverting
                    // the bone.
                    const float scale = entry->scale[k] * (e * d.scale[k] + 1.0f);
                    entry->scale[k] = scale < SCALE_SET_MINIMUM ? SCALE_SET_MINIMUM : scale;
                }
                entry->flags |= BONE_SCALE_SCALE;
            }
            if (AnyAbove(d.translationScale)) {
                for (int k = 0; k < 3; ++k) {
                    const float scale = entry->translationScale[k] * (e * d.translationScale[k] + 1.0f);
                    entry->translationScale[k] = scale < SCALE_SET_MINIMUM ? SCALE_SET_MINIMUM : scale;
                }
                entry->flags |= BONE_SCALE_TRANSLATE;
            }
        }
    }
    AddBoneScales(entries.Count(), entries.Data(), false);
}

// Applies the parts chosen by mask to the local pose. Returns true if a record has a scale that
// the mask left out, which tells the caller that another pass with BONE_SCALE_SCALE is still
// needed. Each part multiplies into the pose, so it should be applied once per sampled pose.
bool CModel::ApplyBoneScales(uint32_t mask) {
    if (!m_skeleton || !m_localPose)
        return false;
    bool deferred = false;
    const BoneScaleRecord* isolated[BONE_SCALE_MAX_ISOLATE_COUNT];
    unsigned isolatedCount = 0;
    for (const BoneScaleRecord& record : m_boneScales) {
        KitTransform& t = m_localPose->transforms[record.bone];
        if (record.flags & mask & BONE_SCALE_ROTATE) {
            KitTransform rotation;
            KitTransformIdentity(&rotation);
            std::memcpy(rotation.orientation, record.rotation, sizeof(rotation.orientation));
            rotation.flags = KIT_TRANSFORM_ORIENTATION;
            KitTransformCompose(&t, rotation);
        }
        if (record.flags & BONE_SCALE_SCALE) {
            if (mask & BONE_SCALE_SCALE) {
                for (int row = 0; row < 3; ++row)
                    for (int col = 0; col < 3; ++col)
                        t.scaleShear[row][col] *= record.scale[row];
                t.flags |= KIT_TRANSFORM_SCALE_SHEAR;
                if (record.flags & BONE_SCALE_ISOLATE) {
                    // The list has room for a fixed number; further records
                    // keep their scale on their children.
                    if (isolatedCount < BONE_SCALE_MAX_ISOLATE_COUNT) {
                        isolated[isolatedCount++] = &record;
                    } else if (!m_isolateOverflowLogged) {
                        m_isolateOverflowLogged = true;
                        LogPrintfA(LOG_ERROR, "Model '%S': more than %u isolated bone scales; the rest are not isolated",
                                   m_animationBanks->name.Data(), BONE_SCALE_MAX_ISOLATE_COUNT);
                    }
                }
            } else {
                deferred = true;
            }
        }
        if (record.flags & mask & BONE_SCALE_TRANSLATE) {
            // Only the bone's own offset from its parent is stretched here; its size does not
            // change.
            for (int k = 0; k < 3; ++k)
                t.position[k] *= record.translationScale[k];
            t.flags |= KIT_TRANSFORM_POSITION;
        }
    }
    // Runs after the loop over all records, so that a child with a scale of its own has already
    // received it before the parent's is cancelled.
    for (unsigned i = 0; i < isolatedCount; ++i) {
        const BoneScaleRecord& record = *isolated[i];
        KitTransform inverse;
        KitTransformIdentity(&inverse);
        // The inverse undoes the parent's scale in the child: 2.5 becomes 0.4. A zero factor has
        // no inverse, so that axis is left at 1 to avoid a division by zero.
        for (int k = 0; k < 3; ++k)
            inverse.scaleShear[k][k] = record.scale[k] != 0.0f ? 1.0f / record.scale[k] : 1.0f;
        inverse.flags = KIT_TRANSFORM_SCALE_SHEAR;
        for (const int32_t child : record.isolatedChildren)
            KitTransformPreCompose(&m_localPose->transforms[child], inverse);
    }
    return deferred;
}
