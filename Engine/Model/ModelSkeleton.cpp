// What a model takes from its files during the load stages: LOD distances,
// the skeleton with its poses, properties and action offsets, bone offsets
// and matrices; the render model and the skeleton bound to it.

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Model/ModelAnimControl.h"
#include "Engine/Model/ModelAnimInt.h"
#include "Engine/Model/ModelIk.h"
#include "Engine/Model/ModelInt.h"
#include "Engine/Model/ModelAnimProps.h"

namespace {

// Compared with squared lengths, so offsets up to about 0.001 units count as zero.
constexpr float OFFSET_EPSILON_SQUARED = 1.0000001e-6f;
// The w of a rotation is the cosine of half its angle, so angles below about 0.002 radians count
// as no rotation.
constexpr float IDENTITY_W = 0.9999995f;

// Gives null for a missing file as well as for one without pack data, so callers need a single
// test.
const ModelFileDataV65* FileData(const CModelFile* file) {
    return file && file->GetPackData() ? file->GetPackData()->m_chunkModl : nullptr;
}

float LengthSquared(const float v[3]) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }

// The w of the rotation of a 3 x 4 matrix's upper block.
float MatrixRotationW(const float m[3][4]) {
    // A rotation's trace is 1 + 2 cos(angle), which makes w half the root of 1 + trace: the
    // identity has trace 3 and w 1, a half turn has trace -1 and w 0. The test keeps rounding from
    // putting a negative number under the root.
    const float trace = m[0][0] + m[1][1] + m[2][2];
    return 0.5f * std::sqrt(trace > -1.0f ? 1.0f + trace : 0.0f);
}

// Prefers the pack's own skeleton and otherwise looks into the referenced pack, one step deep
// only.
const ModelSkeletonDataV63* SkeletonOf(CModelFilePackData* pack) {
    if (!pack)
        return nullptr;
    if (pack->GetSkeletonData())
        return pack->GetSkeletonData();
    CModelFilePackData* reference = pack->GetSkeletonReference();
    return reference ? reference->GetSkeletonData() : nullptr;
}

}  // namespace

// Starts with the geometry file's distances and lets the root file raise them. With 500 in the
// geometry file, a root value of 300 changes nothing and one of 800 wins; root values of 1 or less
// are ignored.
void CModel::ApplyFileLodDistances() {
    ASSERTMSG(m_geomFile, "m_geomFile");
    float nearDistance = 0.0f, farDistance = 0.0f;
    if (const ModelFileDataV65* data = FileData(m_geomFile)) {
        nearDistance = data->lodOverride[0];
        farDistance = data->lodOverride[1];
    }
    const CModelFile* root = m_animationBanks ? m_animationBanks->file : nullptr;
    // When the root is the geometry file itself, its values have already been read.
    if (const ModelFileDataV65* data = root != m_geomFile ? FileData(root) : nullptr) {
        if (data->lodOverride[0] > 1.0f && data->lodOverride[0] >= nearDistance)
            nearDistance = data->lodOverride[0];
        if (data->lodOverride[1] > 1.0f && data->lodOverride[1] >= farDistance)
            farDistance = data->lodOverride[1];
    }
    // The user values keep the distances as the files give them, before clamping.
    m_lodNearUser = nearDistance;
    m_lodFarUser = farDistance;
    auto clamp = [](float v) { return v < 0.0f ? 0.0f : (v > MODEL_LOD_DISTANCE_MAX ? MODEL_LOD_DISTANCE_MAX : v); };
    // Zero means the files give no distance. The default bit is cleared once a distance is taken,
    // so a distance that is no longer the default is not overwritten by a later call.
    if (nearDistance != 0.0f && std::isfinite(nearDistance) && (m_lodFlags & MODEL_LOD_NEAR_DEFAULT)) {
        m_lodFlags &= ~MODEL_LOD_NEAR_DEFAULT;
        m_lodNear = clamp(nearDistance);
    }
    if (farDistance != 0.0f && std::isfinite(farDistance) && (m_lodFlags & MODEL_LOD_FAR_DEFAULT)) {
        m_lodFlags &= ~MODEL_LOD_FAR_DEFAULT;
        m_lodFar = clamp(farDistance);
    }
}

// The first successful call sets up the skeleton and everything sized by its bone count. Once
// m_skeleton is set, a further call only rebuilds the properties. On an unusable skeleton it
// returns with m_skeleton still null, which other methods read as a model without bones.
void CModel::SetupSkeleton() {
    if (m_skeleton) {
        CollectProperties();
        // The root bank is the first entry and was handled by CollectProperties. Later banks are
        // applied in list order, so the last one wins for a repeated key; banks not yet ready are
        // skipped.
        for (ModelBankEntry* entry = m_animationBanks->next; entry; entry = entry->next)
            if (entry->file->IsReady() && entry->file->GetPackData())
                ApplyPropertyBlock(entry->file->GetPackData()->m_chunkPrps);
        return;
    }
    ASSERTMSG(m_animationBanks, "m_animationBanks");
    CModelFile* rootFile = m_animationBanks->file;
    ASSERTMSG(rootFile->IsReady(), "rootFile->IsReady()");
    const ModelSkeletonDataV63* skeleton = SkeletonOf(rootFile->GetPackData());
    // A file without a usable skeleton loads as a model without bones.
    if (!skeleton || !skeleton->grannyModel || !skeleton->grannyModel->Skeleton) {
        Log(LOG_ERROR, "no skeleton");
        return;
    }
    m_skeletonView = CKitSkeleton(skeleton->grannyModel->Skeleton);
    if (!m_skeletonView.IsOrdered()) {
        Log(LOG_ERROR, "skeleton bones are not ordered parent first");
        // Resets the view so it does not keep pointing at the rejected skeleton.
        m_skeletonView = CKitSkeleton(nullptr);
        return;
    }
    m_skeletonSet = skeleton;
    // Must be set before the calls below: CollectProperties and GetBoneIndexByToken both give
    // nothing while it is null.
    m_skeleton = &m_skeletonView;
    CollectProperties();
    // The model files of this format carry no list of default animations.
    if (!(m_flags & MODEL_FLAG_NO_DEFAULT_ANIMATIONS))
        PlayDefaultAnimations(0, nullptr);

    const uint32_t boneCount = m_skeleton->BoneCount();
    // Old poses are freed first, since the new ones are sized by this skeleton's bone count.
    KitLocalPoseFree(m_localPose);
    KitWorldPoseFree(m_worldPose);
    m_localPose = KitLocalPoseCreate(boneCount);
    m_worldPose = KitWorldPoseCreate(boneCount);
    // The local pose has to hold the rest pose before the world pose is built from it, with the
    // model's transform as the offset.
    KitLocalPoseRest(*m_skeleton, 0, boneCount, m_localPose);
    KitMatrix4 offset;
    TransformToKit(&offset);
    KitBuildWorldPose(*m_skeleton, 0, boneCount, *m_localPose, &offset, boneCount, m_worldPose);
    m_flags |= MODEL_FLAG_POSES_READY;
    // One byte per bone, with every bone enabled at first.
    m_boneMask.SetCount(boneCount);
    for (uint8_t& bit : m_boneMask)
        bit = 1;
    // Layers made by plays before the skeleton existed bind to it now.
    if (m_animc)
        for (ModelAnimLayer* layer : m_animc->layers)
            layer->SetSkeleton(m_skeleton);
    if (m_pendingBoneScales.Count()) {
        // Moves the waiting entries into a local array, so AddBoneScales works from that and not
        // from the member.
        TArray<BoneScaleDesc> pending(std::move(m_pendingBoneScales));
        AddBoneScales(pending.Count(), pending.Data(), false);
    }
    // The pointer is null exactly when the count is 0. It points into the file's data and is valid
    // only as long as that stays loaded.
    m_mirrorSpec = skeleton->mirrorSpec.mirrorSpecCount ? skeleton->mirrorSpec.mirrorSpec : nullptr;
    m_mirrorSpecSize = skeleton->mirrorSpec.mirrorSpecCount;
    ModelIkOnSkeleton(this);
}

// Returns how many plays were requested, not how many succeeded. A count of 0 never reads the
// tokens, so they may be null then.
uint32_t CModel::PlayDefaultAnimations(uint32_t count, const uint64_t* tokens) {
    uint32_t issued = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // A zero token names no animation: the play request would refuse it.
        if (!tokens[i])
            continue;
        ModelAnimPlayDesc play;
        play.Init(tokens[i]);
        PlayAnimation(0, play);
        ++issued;
    }
    return issued;
}

// Applies the geometry file, then the root file, then ModelAnimPropsApplyFile. The order matters
// because a later block replaces the record of a key already present.
void CModel::CollectProperties() {
    m_properties.Clear();
    if (!m_skeleton)
        return;
    ASSERTMSG(m_geomFile, "m_geomFile");
    if (m_geomFile->GetPackData())
        ApplyPropertyBlock(m_geomFile->GetPackData()->m_chunkPrps);
    CModelFile* root = m_animationBanks->file;
    if (root != m_geomFile && root->GetPackData())
        ApplyPropertyBlock(root->GetPackData()->m_chunkPrps);
    ModelAnimPropsApplyFile(this);
}

// Keeps m_properties sorted by key without duplicates. With keys 3 and 9 present, 5 goes in at
// position 1, and another 9 only swaps its record. Entries point into the block, so the file data
// must outlive them.
void CModel::ApplyPropertyBlock(const ModelFileProperties* block) {
    if (!block)
        return;
    for (uint32_t i = 0; i < block->propertiesCount; ++i) {
        const ModelPropertyData* record = &block->properties[i];
        uint64_t key;
        std::memcpy(&key, &record->id, sizeof(key));
        unsigned at = 0;
        while (at < m_properties.Count() && m_properties[at].key < key)
            ++at;
        if (at < m_properties.Count() && m_properties[at].key == key) {
            m_properties[at].record = record;
            continue;
        }
        m_properties.InsertAt(at) = {key, record, 0};
    }
    // An action already known is overwritten, with its offset back at zero. Its bone becomes -1
    // when the parent token matches no bone.
    for (uint32_t i = 0; i < block->fixedOffsetDataCount; ++i) {
        const ModelFixedOffsetData* record = &block->fixedOffsetData[i];
        uint64_t action, bone;
        std::memcpy(&action, &record->name, sizeof(action));
        std::memcpy(&bone, &record->parentBone, sizeof(bone));
        *FindOrAddActionOffset(action) = {action, GetBoneIndexByToken(bone), record, {0, 0, 0}};
    }
}

// Rebuilds both lists from the geometry file. It stops without a skeleton because every bone
// lookup would then fail and the records would be mistaken for action offsets.
void CModel::ReadBoneOffsets() {
    m_boneOffsets.Clear();
    m_boneMatrices.Clear();
    if (!m_skeleton)
        return;
    ASSERTMSG(m_geomFile, "m_geomFile");
    const ModelFileDataV65* data = FileData(m_geomFile);
    if (!data)
        return;
    for (uint32_t i = 0; i < data->boneOffsetDataCount; ++i) {
        ModelBoneOffsetDataV65 record;
        std::memcpy(&record, &data->boneOffsetData[i], sizeof(record));
        const int32_t bone = GetBoneIndexByToken(record.bone);
        // A token that names no bone is taken as an action, and its translation becomes that
        // action's offset.
        if (bone < 0) {
            ModelActionOffset* entry = FindOrAddActionOffset(record.bone);
            entry->bone = -1;
            std::memcpy(entry->offset, record.translation, sizeof(entry->offset));
            continue;
        }
        // Bit 0 says the translation matters and bit 1 the rotation; a record with neither adds no
        // bone offset.
        uint32_t flags = 0;
        if (LengthSquared(record.translation) > OFFSET_EPSILON_SQUARED)
            flags |= 1;
        if (record.rotation[3] < IDENTITY_W)
            flags |= 2;
        if (flags) {
            ModelBoneOffset& offset = m_boneOffsets.New();
            // The flags sit in the top two bits, leaving 30 for the bone: bone 5 with rotation
            // only is 0x80000005, with both 0xC0000005.
            offset.boneAndFlags = static_cast<uint32_t>(bone) | (flags << 30);
            std::memcpy(offset.translation, record.translation, sizeof(offset.translation));
            std::memcpy(offset.rotation, record.rotation, sizeof(offset.rotation));
        }
        const float translation[3] = {record.boneInverseOffset[0][3], record.boneInverseOffset[1][3],
                                      record.boneInverseOffset[2][3]};
        // Tested apart from the flags above, so one record can add an offset, a matrix, both or
        // neither. A matrix close to the identity is left out.
        if (LengthSquared(translation) > OFFSET_EPSILON_SQUARED ||
            MatrixRotationW(record.boneInverseOffset) < IDENTITY_W) {
            ModelBoneMatrix& matrix = m_boneMatrices.New();
            matrix.bone = static_cast<uint32_t>(bone);
            std::memcpy(matrix.matrix, record.boneInverseOffset, sizeof(matrix.matrix));
        }
    }
}

// Does nothing until the render model, the scene port and the skeleton all exist, so it has an
// effect only once the last of them is there.
void CModel::BindSkeleton() {
    IModelScenePort* port = ModelScenePort();
    if (!m_model || !port || !m_skeleton)
        return;
    ApplyBillboards();
    uint32_t compositeCount = 0;
    // The buffer belongs to the render model and is written only between this lock and the unlock
    // below.
    KitMatrix4* composite = port->ModelLockComposite(m_model, &compositeCount);
    ASSERTMSG(m_skeleton->BoneCount() <= compositeCount, "m_skeleton->BoneCount <= compositeBoneCount");
    m_flags |= MODEL_FLAG_COMPOSITE_BUILT;
    // World bone overrides come before the composite is built from the world pose; the bone
    // matrices are then applied to the finished composite. Swapping these steps would change the
    // result.
    ModelApplyWorldBoneOverrides(this);
    KitBuildComposite(*m_skeleton, *m_worldPose, 0, m_skeleton->BoneCount(), composite);
    ModelApplyBoneMatrices(this, composite, m_skeleton->BoneCount());
    port->ModelUnlockComposite(m_model, true);
}

// Looks the token up in the root bank's file. An index at or past the skeleton's bone count is
// turned into -1, so callers can use any result that is not negative as a bone index.
int32_t CModel::GetBoneIndexByToken(uint64_t token) const {
    if (!m_skeleton || !m_animationBanks || !m_animationBanks->file->GetPackData())
        return -1;
    const int index = m_animationBanks->file->GetPackData()->FindBoneIndex(token);
    return index >= 0 && static_cast<uint32_t>(index) < m_skeleton->BoneCount() ? index : -1;
}

