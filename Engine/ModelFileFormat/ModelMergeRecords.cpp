// The merged model's other records: obstacles (and each part's obstacle
// base), particle clouds with their emitters, action offsets, bone offsets,
// and the manager's merges of properties, tool data and bone constraints.
// Parts are taken in order and records in their stored order; everything is
// copied into the output heap, strings included.

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Engine/ModelFileFormat/ModelMergeInt.h"
#include "Services/Packfile/Packfile.h"

namespace {

// Returns zeroed memory without running constructors, so T must be valid as all zero bytes. A
// count of zero gives null, which lets callers store the result beside a count of zero.
template <class T>
T* RecordNew(CTempHeap* heap, uint32_t count) {
    if (!count)
        return nullptr;
    void* bytes = heap->AllocAligned(sizeof(T) * count, 8);
    std::memset(bytes, 0, sizeof(T) * count);
    return static_cast<T*>(bytes);
}

// A null text stays null, while an empty one still gets a copy holding just its terminator.
const char16_t* RecordCopyWide(CTempHeap* heap, const char16_t* text) {
    if (!text)
        return nullptr;
    const size_t length = PackTextLength(text);
    auto* copy = RecordNew<char16_t>(heap, static_cast<uint32_t>(length + 1));
    PackTextCopy(text, copy, length + 1);
    return copy;
}

const char* RecordCopyNarrow(CTempHeap* heap, const char* text) {
    if (!text)
        return nullptr;
    // The count includes the terminator, so the copy below brings it along.
    const unsigned bytes = StrLen(text) + 1;
    auto* copy = RecordNew<char>(heap, bytes);
    std::memcpy(copy, text, bytes);
    return copy;
}

// Carves consecutive 8-byte-aligned pieces out of one block.
class CCarver {
public:
    // Rounds up to a multiple of 8: 13 becomes 16, and 8 stays 8. The sizing code must round each
    // piece separately, as Take does, since rounding only the sum would come out too small.
    static size_t Round(size_t bytes) { return (bytes + 7) & ~size_t{7}; }
    // The whole block is zeroed up front, so the padding between pieces is zero too.
    CCarver(CTempHeap* heap, size_t bytes) : m_size(bytes), m_base(static_cast<uint8_t*>(heap->AllocAligned(bytes, 8))) {
        std::memset(m_base, 0, bytes);
    }
    template <class T>
    T* Take(uint32_t count) {
        // An empty piece takes no room, which agrees with Round(0) being 0 in the sizing pass.
        if (!count)
            return nullptr;
        T* at = reinterpret_cast<T*>(m_base + m_used);
        m_used += Round(sizeof(T) * count);
        ASSERT(m_used <= m_size);
        return at;
    }
    template <class T>
    T* Copy(const T* source, uint32_t count) {
        // With a count of zero the source is not read, so it may be null then.
        T* at = Take<T>(count);
        if (at)
            std::memcpy(static_cast<void*>(at), source, sizeof(T) * count);
        return at;
    }
    // True once the pieces taken add up to exactly the size asked for, which shows that sizing and
    // copying agreed.
    bool Full() const { return m_used == m_size; }

private:
    size_t m_size;
    uint8_t* m_base;
    size_t m_used = 0;
};

// Must mirror CopyCurve piece by piece: the curve record, then its keys, each rounded on its own.
// A field copied there but not counted here would overrun the block.
size_t CurveBytes(const ModelParticleCurveV65* curve) {
    return curve ? CCarver::Round(sizeof(ModelParticleCurveV65)) + CCarver::Round(sizeof(ModelFloat2) * curve->keysCount)
                 : 0;
}

ModelParticleCurveV65* CopyCurve(CCarver& carver, const ModelParticleCurveV65* curve) {
    if (!curve)
        return nullptr;
    // The record is copied with its old keys pointer, which the next line replaces with the copy
    // inside the block.
    ModelParticleCurveV65* copy = carver.Copy(curve, 1);
    copy->keys = carver.Copy(curve->keys, curve->keysCount);
    return copy;
}

// Whether the rotation is the identity and the translation nothing.
bool IsNullOffset(const ModelBoneOffsetDataV65& r) {
    // Rounding can leave the stored value slightly outside -1 to 1, where acos would return NaN.
    const float w = std::min(1.0f, std::max(-1.0f, r.rotation[3]));
    float angle = 2.0f * std::acos(w);
    if (angle >= static_cast<float>(M_PI))
        angle -= 2.0f * static_cast<float>(M_PI);
    // Compared as a square to save the root: the limit of about 1e-6 stands for a translation of
    // 0.001.
    const float t2 = r.translation[0] * r.translation[0] + r.translation[1] * r.translation[1] +
                     r.translation[2] * r.translation[2];
    return angle <= 0.001f && t2 <= 1.0000001e-6f;
}

// Measures how far the bone lies from its parent's origin once the offset is added to its local
// position p: p = (1, 0, 0) with a translation of (2, 0, 0) gives 9. Squares are enough, as the
// results are only compared with each other.
float DistanceSquared(const float p[3], const ModelBoneOffsetDataV65& r) {
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float d = p[i] + r.translation[i];
        sum += d * d;
    }
    return sum;
}

}  // namespace

// Has to run before ModelMergeClouds, which uses obstacleBase to shift the obstacle indices of its
// clouds.
void ModelMergeObstacles(ModelMergeContext* context, uint32_t partCount, const ModelFileDataV65* const* partData,
                         ModelFileDataV65* outData) {
    uint32_t total = 0;
    context->obstacleBase.SetCount(partCount);
    for (uint32_t p = 0; p < partCount; ++p) {
        // Parts without obstacles get a base as well, so the array can be indexed by part number:
        // parts with 3, none and 2 obstacles get bases 0, 3 and 3.
        context->obstacleBase[p] = total;
        if (partData[p] && partData[p]->obstacles)
            total += partData[p]->obstaclesCount;
    }
    outData->obstaclesCount = total;
    outData->obstacles = context->New<ModelObstacleDataV65>(total);
    uint32_t at = 0;
    for (uint32_t p = 0; p < partCount; ++p) {
        if (!partData[p] || !partData[p]->obstacles)
            continue;
        for (uint32_t i = 0; i < partData[p]->obstaclesCount; ++i) {
            ModelObstacleDataV65& copy = outData->obstacles[at++];
            copy = partData[p]->obstacles[i];
            // The assignment above copies only the pointer, so the transform it refers to is
            // copied here and no longer belongs to the part's data.
            copy.transform = context->Copy(copy.transform, 1);
        }
    }
}

// Measures everything first, then carves the records, lists and curves out of a single block. Both
// passes must apply the same null tests and the same rounding, or the final assertion fails.
void ModelMergeClouds(ModelMergeContext* context, uint32_t partCount, const ModelFileDataV65* const* partData,
                      ModelFileDataV65* outData) {
    size_t bytes = 0;
    uint32_t clouds = 0, emitters = 0;
    for (uint32_t p = 0; p < partCount; ++p) {
        const ModelCloudDataV65* data = partData[p] ? partData[p]->cloudData : nullptr;
        if (!data)
            continue;
        clouds += data->clouds ? data->cloudsCount : 0;
        emitters += data->emitters ? data->emittersCount : 0;
        // Four bytes per index; the two lists are rounded separately because they are carved as
        // separate pieces.
        for (uint32_t i = 0; data->clouds && i < data->cloudsCount; ++i)
            bytes += CCarver::Round(4u * data->clouds[i].emitterIndicesCount) +
                     CCarver::Round(4u * data->clouds[i].obstacleIndicesCount);
        for (uint32_t i = 0; data->emitters && i < data->emittersCount; ++i) {
            const ModelParticleEmitterV65& e = data->emitters[i];
            bytes += (e.flipbook ? CCarver::Round(sizeof(ModelParticleFlipbookV65)) : 0) +
                     (e.transform ? CCarver::Round(sizeof(ModelMatrix43V65)) : 0) + CurveBytes(e.opacityCurve) +
                     CurveBytes(e.scaleCurve);
        }
    }
    // With nothing to merge, outData->cloudData is left untouched.
    if (!clouds && !emitters)
        return;
    // The record and its two arrays can be counted only now, when the totals over the parts are
    // known.
    bytes += CCarver::Round(sizeof(ModelCloudDataV65)) + CCarver::Round(sizeof(ModelParticleCloudV65) * clouds) +
             CCarver::Round(sizeof(ModelParticleEmitterV65) * emitters);
    CCarver carver(context->heap, bytes);
    auto* record = carver.Take<ModelCloudDataV65>(1);
    record->cloudsCount = clouds;
    record->clouds = carver.Take<ModelParticleCloudV65>(clouds);
    record->emittersCount = emitters;
    record->emitters = carver.Take<ModelParticleEmitterV65>(emitters);
    uint32_t cloudAt = 0, emitterAt = 0;
    for (uint32_t p = 0; p < partCount; ++p) {
        const ModelCloudDataV65* data = partData[p] ? partData[p]->cloudData : nullptr;
        if (!data)
            continue;
        // Noted before this part's emitters are copied, because copying moves emitterAt on. If
        // earlier parts had 4 emitters, this part's index 2 becomes 6.
        const uint32_t emitterBase = emitterAt;
        for (uint32_t i = 0; data->emitters && i < data->emittersCount; ++i) {
            ModelParticleEmitterV65& e = record->emitters[emitterAt++];
            // Brings the plain fields along with pointers into the part's data; the four lines
            // below replace those pointers with copies in the block.
            e = data->emitters[i];
            // A null pointer asks for zero items and stays null, matching the sizing pass, which
            // counts nothing for it.
            e.flipbook = carver.Copy(e.flipbook, e.flipbook ? 1 : 0);
            e.transform = carver.Copy(e.transform, e.transform ? 1 : 0);
            e.opacityCurve = CopyCurve(carver, e.opacityCurve);
            e.scaleCurve = CopyCurve(carver, e.scaleCurve);
        }
        for (uint32_t i = 0; data->clouds && i < data->cloudsCount; ++i) {
            ModelParticleCloudV65& cloud = record->clouds[cloudAt++];
            cloud = data->clouds[i];
            // Material indices are local to a part, so the part number is needed to find the
            // merged one.
            cloud.materialIndex = context->Remap(p, cloud.materialIndex);
            cloud.emitterIndices = carver.Copy(cloud.emitterIndices, cloud.emitterIndicesCount);
            for (uint32_t k = 0; k < cloud.emitterIndicesCount; ++k)
                cloud.emitterIndices[k] += emitterBase;
            // The list is copied before its indices are shifted, so the part's own data is not
            // changed.
            cloud.obstacleIndices = carver.Copy(cloud.obstacleIndices, cloud.obstacleIndicesCount);
            for (uint32_t k = 0; k < cloud.obstacleIndicesCount; ++k)
                cloud.obstacleIndices[k] += context->obstacleBase[p];
        }
    }
    ASSERTMSG(carver.Full(), "allocPtr == allocBuffer + allocSize");
    outData->cloudData = record;
}

void ModelMergeActionOffsets(ModelMergeContext* context, const ModelFileDataV65* const* partData, uint32_t partCount,
                             ModelFileDataV65* outData) {
    // Names and offsets pair up; a part with more of one than the other
    // gives only its pairs.
    auto pairs = [](const ModelFileDataV65* d) {
        // A part lacking either array has no pairs at all. With 5 names and 3 offsets it has 3,
        // and the surplus names are skipped.
        if (!d || !d->actionOffsetNames || !d->actionOffsets)
            return 0u;
        const uint32_t names = d->actionOffsetNamesCount, offsets = d->actionOffsetsCount;
        return std::min(names, offsets);
    };
    uint32_t total = 0;
    for (uint32_t p = 0; p < partCount; ++p)
        total += pairs(partData[p]);
    // Returns before touching outData, so its counts and pointers keep what they had.
    if (!total)
        return;
    outData->actionOffsetNamesCount = total;
    outData->actionOffsetNames = context->New<uint64_t>(total);
    outData->actionOffsetsCount = total;
    outData->actionOffsets = context->New<ModelFloat3>(total);
    uint32_t copied = 0;
    for (uint32_t p = 0; p < partCount; ++p) {
        const uint32_t n = pairs(partData[p]);
        if (!n)
            continue;
        // Names and offsets go to the same position in both arrays, since the position is all that
        // ties them together. A name used by two parts appears twice.
        std::memcpy(outData->actionOffsetNames + copied, partData[p]->actionOffsetNames, 8u * n);
        std::memcpy(static_cast<void*>(outData->actionOffsets + copied), partData[p]->actionOffsets,
                    sizeof(ModelFloat3) * n);
        copied += n;
    }
    ASSERTMSG(copied == outData->actionOffsetsCount, "copied == target->actionOffsetsCount");
}

// Keeps one offset per bone. Where parts disagree, the offset that puts the bone farther from its
// parent's origin wins; the skeleton is needed only to settle such cases.
void ModelMergeBoneOffsets(ModelMergeContext* context, uint32_t partCount, const ModelFileDataV65* const* partData,
                           const ModelSkeletonDataV63* skeleton, ModelFileDataV65* outData) {
    const ModelGrannySkeletonV1* bones = skeleton && skeleton->grannyModel ? skeleton->grannyModel->Skeleton : nullptr;
    TDictionary<uint64_t, ModelBoneOffsetDataV65> offsets(64);
    for (uint32_t p = 0; p < partCount; ++p) {
        const ModelFileDataV65* data = partData[p];
        for (uint32_t i = 0; data && data->boneOffsetData && i < data->boneOffsetDataCount; ++i) {
            const ModelBoneOffsetDataV65 r = data->boneOffsetData[i];
            // Offsets that do nothing are dropped first, so they neither take a bone's place nor
            // compete with a real offset.
            if (IsNullOffset(r))
                continue;
            ModelBoneOffsetDataV65* stored = offsets.Get(r.bone);
            // The first offset for a bone is stored without asking the skeleton, so it is kept
            // even if the skeleton lacks that bone.
            if (!stored) {
                offsets.Add(r.bone, r);
                continue;
            }
            // Without a skeleton, or without this bone in it, the two offsets cannot be compared
            // and the one already stored remains.
            const ModelBoneData* bone = bones ? ModelUtilFindNamedRecordData(*bones, r.bone) : nullptr;
            if (!DATA_CHECK_OK(bone, "model merge: part %u: a bone offset names a bone the skeleton lacks", p))
                continue;
            const float position[3] = {bone->LocalTransform.Position[0], bone->LocalTransform.Position[1],
                                       bone->LocalTransform.Position[2]};
            // A tie keeps the earlier part's offset. For a bone at (1, 0, 0), a stored x
            // translation of 1 gives 4; a new one of 2 gives 9 and replaces it, while one of -3
            // also gives 4 and does not.
            if (DistanceSquared(position, r) > DistanceSquared(position, *stored))
                *stored = r;
        }
    }
    if (!offsets.Count())
        return;
    ASSERTMSG(!outData->boneOffsetData, "!target->boneOffsetData");
    outData->boneOffsetData = context->New<ModelBoneOffsetDataV65>(offsets.Count());
    uint32_t at = 0;
    // The output follows the dictionary's iteration, so callers should not expect the bones in
    // part order.
    for (auto& entry : offsets)
        outData->boneOffsetData[at++] = entry.value;
    outData->boneOffsetDataCount = at;
}

// Joins the parts' properties end to end, repeated ones included. The result is a record even when
// there are none; its count is then zero and its array null.
ModelFileProperties* ModelFileMergeProperties(CTempHeap* heap, uint32_t partCount,
                                              const ModelFileProperties* const* partProperties) {
    auto* merged = RecordNew<ModelFileProperties>(heap, 1);
    uint32_t total = 0;
    for (uint32_t p = 0; p < partCount; ++p)
        if (partProperties[p] && partProperties[p]->properties)
            total += partProperties[p]->propertiesCount;
    merged->propertiesCount = total;
    merged->properties = RecordNew<ModelPropertyData>(heap, total);
    uint32_t at = 0;
    for (uint32_t p = 0; p < partCount; ++p) {
        const ModelFileProperties* from = partProperties[p];
        // Repeats the null tests of the counting loop, which keeps the cursor within the array
        // allocated from that count.
        for (uint32_t i = 0; from && from->properties && i < from->propertiesCount; ++i) {
            ModelPropertyData& copy = merged->properties[at++];
            copy = from->properties[i];
            // The part's file may go once the merge is done.
            copy.strVal = RecordCopyWide(heap, copy.strVal);
        }
    }
    return merged;
}

// Blit textures and material names are joined end to end, while permutation tokens become one
// sorted list without duplicates. Like the merged properties, the record is returned even when it
// is empty.
ModelFileToolV16* ModelFileMergeTool(CTempHeap* heap, uint32_t partCount, const ModelFileToolV16* const* partTool) {
    auto* merged = RecordNew<ModelFileToolV16>(heap, 1);
    uint32_t blits = 0, names = 0;
    TArray<uint64_t> tokens;
    for (uint32_t p = 0; p < partCount; ++p) {
        const ModelFileToolV16* tool = partTool[p];
        if (!tool)
            continue;
        blits += tool->blitTextures ? tool->blitTexturesCount : 0;
        names += tool->materialNames ? tool->materialNamesCount : 0;
        for (uint32_t i = 0; tool->permutationTokens && i < tool->permutationTokensCount; ++i) {
            const uint64_t token = tool->permutationTokens[i];
            // Finds the first token not below the new one, which is either its duplicate or the
            // place to insert it: with 3 and 9 stored, 5 goes to position 1. The list must stay
            // sorted for the next search to work.
            const uint64_t* at = std::lower_bound(tokens.begin(), tokens.end(), token);
            if (at != tokens.end() && *at == token)
                continue;
            tokens.InsertAt(static_cast<unsigned>(at - tokens.begin())) = token;
        }
    }
    merged->blitTexturesCount = blits;
    merged->blitTextures = RecordNew<ModelToolBlitTextureV16>(heap, blits);
    merged->materialNamesCount = names;
    merged->materialNames = RecordNew<const char*>(heap, names);
    merged->permutationTokensCount = tokens.Count();
    merged->permutationTokens = RecordNew<uint64_t>(heap, tokens.Count());
    // With no tokens the target array is null, so the copy is skipped.
    if (tokens.Count())
        std::memcpy(merged->permutationTokens, tokens.Data(), 8u * tokens.Count());
    uint32_t blitAt = 0, nameAt = 0;
    for (uint32_t p = 0; p < partCount; ++p) {
        const ModelFileToolV16* tool = partTool[p];
        for (uint32_t i = 0; tool && tool->blitTextures && i < tool->blitTexturesCount; ++i) {
            // The cursor moves on only in the next statement, so both fields land in the same
            // entry.
            merged->blitTextures[blitAt].blitId = tool->blitTextures[i].blitId;
            merged->blitTextures[blitAt++].filename = RecordCopyWide(heap, tool->blitTextures[i].filename);
        }
        // A null name keeps its place as null, so the names after it do not shift.
        for (uint32_t i = 0; tool && tool->materialNames && i < tool->materialNamesCount; ++i)
            merged->materialNames[nameAt++] = RecordCopyNarrow(heap, tool->materialNames[i]);
    }
    return merged;
}

// The first constraint seen for a token wins, and later ones are skipped, whether they come from
// another part or from the same one. When there are none the result is null, unlike the property
// and tool merges.
ModelSkeletonOverridesV1* ModelFileMergeBoneConstraints(CTempHeap* heap, uint32_t partCount,
                                                        const ModelSkeletonOverridesV1* const* partConstraints) {
    // Holds pointers into the parts' data while counting, so the parts must stay in place until
    // the copies are made below.
    TModelLocalArray<const ModelBoneConstraintV63*, 64> kept;
    TDictionary<uint64_t, bool> seen;
    unsigned count = 0;
    for (uint32_t p = 0; p < partCount; ++p) {
        const ModelSkeletonOverridesV1* part = partConstraints[p];
        for (uint32_t i = 0; part && part->boneConstraints && i < part->boneConstraintsCount; ++i) {
            bool existed = false;
            const uint64_t token = part->boneConstraints[i].token;
            // Looks up and records the token in one step; existed tells whether it had been there
            // before.
            seen.FindOrAdd(token, &existed);
            if (existed)
                continue;
            kept.SetCount(count + 1);
            kept[count++] = &part->boneConstraints[i];
        }
    }
    if (!count)
        return nullptr;
    auto* merged = RecordNew<ModelSkeletonOverridesV1>(heap, 1);
    merged->boneConstraintsCount = count;
    merged->boneConstraints = RecordNew<ModelBoneConstraintV63>(heap, count);
    for (unsigned i = 0; i < count; ++i) {
        ModelBoneConstraintV63& copy = merged->boneConstraints[i];
        copy = *kept[i];
        // A constraint without a links array is given a count of zero, so the copy never claims
        // links it does not have.
        const uint32_t links = copy.links ? copy.linksCount : 0;
        ModelBoneConstraintLinkV63* linkCopy = RecordNew<ModelBoneConstraintLinkV63>(heap, links);
        if (links)
            std::memcpy(static_cast<void*>(linkCopy), copy.links, sizeof(ModelBoneConstraintLinkV63) * links);
        // The old pointer in copy.links was the source of the copy above, so it may be replaced
        // only now.
        copy.linksCount = links;
        copy.links = linkCopy;
    }
    return merged;
}
