// The stored-file chunk's steps: members of the kit files' extended data
// that referenced arrays of records come to reference arrays of variant
// references, and each file is stored again, compressed when that makes it
// smaller.

#include <cstring>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Engine/ModelFileFormat/ModelFormatUpgrade.h"
#include "Engine/ModelFileFormat/ModelFormatUpgradeInt.h"
#include "Engine/ModelFileFormat/ModelFormatUpgradeKit.h"
#include "Services/Compress/CmpApi.h"

namespace modl_gr2s {

// What a stored size may claim before anything is allocated for it.
constexpr uint32_t GR2_MAX_BYTES = 64u << 20;

// True when the member exists, is a string and equals the value exactly. A missing member, another
// kind or a null text gives false.
bool IsString(const KitExtendedData& data, const char* name, const char* value) {
    KitMemberDef* member = nullptr;
    uint8_t* bytes = nullptr;
    if (!ModelKitFindMember(data, name, &member, &bytes) || member->kind != KIT_MEMBER_STRING)
        return false;
    const char* text;
    // The tree's records are packed, so a pointer may sit at an unaligned address and is copied
    // out.
    std::memcpy(&text, bytes, sizeof(text));
    return text && std::strcmp(text, value) == 0;
}

bool Has(const KitExtendedData& data, const char* name) {
    KitMemberDef* member = nullptr;
    uint8_t* bytes = nullptr;
    return ModelKitFindMember(data, name, &member, &bytes);
}

// A missing member is skipped. The result can be dropped because a member of the wrong kind is
// reported inside the call and stays as it was.
void Convert(const KitExtendedData& data, const char* name, CTempHeap* heap, TArray<KitMemberDef*>* list) {
    KitMemberDef* member = nullptr;
    uint8_t* bytes = nullptr;
    if (ModelKitFindMember(data, name, &member, &bytes))
        (void)ModelGrannyReferenceArrayToVariants(member, bytes, heap, list);
}

template <class F>
void ForEachBone(const KitFileInfo& info, F&& f) {
    for (uint32_t s = 0; s < info.skeletonCount && info.skeletons; ++s)
        if (const KitFileSkeleton* skeleton = KitReferenceAt(info.skeletons, s))
            for (uint32_t b = 0; b < skeleton->boneCount; ++b)
                f(skeleton->bones[b]);
}

// The entry number of the step picks the members. This pass rewrites only the array pointers and
// collects the member definitions in the list; the caller must change their types afterwards.
void ConvertMembers(unsigned entry, const KitFileInfo& info, CTempHeap* heap, TArray<KitMemberDef*>* list) {
    switch (entry) {
    case 2:
        for (uint32_t m = 0; m < info.materialCount && info.materials; ++m)
            if (const KitFileMaterial* material = KitReferenceAt(info.materials, m))
                for (const char* name : {"shaderConstants", "textures"})
                    Convert(material->extendedData, name, heap, list);
        ForEachBone(info, [&](const KitFileBone& bone) {
            if (IsString(bone.extendedData, "typeName", "Emitter"))
                for (const char* name : {"opacityKeys", "scaleKeys"})
                    Convert(bone.extendedData, name, heap, list);
        });
        return;
    case 3:
        if (info.artToolInfo)
            Convert(info.artToolInfo->extendedData, "sequences", heap, list);
        return;
    default:
        ForEachBone(info, [&](const KitFileBone& bone) {
            // BoneConst is only a condition here: its presence selects the bone, and boneLink is
            // the member converted.
            if (Has(bone.extendedData, "BoneConst") && Has(bone.extendedData, "boneLink"))
                Convert(bone.extendedData, "boneLink", heap, list);
        });
        return;
    }
}

// One stored file; a record whose file cannot be read is left as it is.
void FilterRecord(ModelGr2DataV4& record, unsigned entry, CTempHeap* heap) {
    if (!record.filename)
        return;
    const uint8_t* image = record.data;
    uint32_t bytes = record.dataCount;
    TArray<uint8_t> inflated;
    // Bit 0 of the flags marks a compressed file: a little-endian 32-bit size of the inflated
    // image, then the stream.
    if (record.flags & 1) {
        DATA_CHECK_VOID(bytes >= 4 && image, "model upgrade: a compressed kit file of %u bytes", bytes);
        const uint32_t size = BytesLoadLe32(image);
        DATA_CHECK_VOID(size <= GR2_MAX_BYTES, "model upgrade: a compressed kit file claims %u bytes", size);
        // A compressed stream is never longer than what it holds.
        DATA_CHECK_VOID(bytes - 4 <= size && size <= CmpMaxContentBytes(bytes - 4),
                        "model upgrade: %u compressed bytes for a kit file of %u", bytes - 4, size);
        inflated.SetCount(size);
        DATA_CHECK_VOID(CmpDecompress(inflated.Data(), size, image + 4, bytes - 4, nullptr, 0),
                        "Failed to decompress gr2 file data when filtering");
        // The image now points into the inflated array, which is declared outside this block so
        // that it lives until the file is read.
        image = inflated.Data();
        bytes = size;
    }
    KitFileInfo* info = image ? ModelKitFileRead(image, bytes, heap) : nullptr;
    if (!info)
        return;
    TArray<KitMemberDef*> list;
    ConvertMembers(entry, *info, heap, &list);
    // Types change only after every object is converted, because objects can share one definition.
    // If two materials share a textures member and the first retyped it at once, the second would
    // look converted already and keep plain records behind a variant type. A definition listed
    // twice is simply set twice.
    for (KitMemberDef* member : list)
        member->type = KIT_VARIANT_ELEMENT_TYPE;

    TArray<uint8_t> rewritten;
    ModelKitFileWrite(*info, &rewritten);
    TArray<uint8_t> packed;
    // A compressed stream is never longer than its content, so the raw size is room enough.
    packed.SetCount(rewritten.Count());
    uint32_t packedBytes = 0;
    CmpCompress(packed.Data(), &packedBytes, rewritten.Data(), rewritten.Count(), nullptr, 0, 0);
    if (packedBytes < rewritten.Count()) {
        // The record keeps this pointer after the local arrays are gone, so the bytes must come
        // from the step's heap.
        auto* stored = static_cast<uint8_t*>(heap->Alloc(4 + size_t{packedBytes}));
        BytesStoreLe32(stored, rewritten.Count());
        std::memcpy(stored + 4, packed.Data(), packedBytes);
        record.dataCount = 4 + packedBytes;
        record.data = stored;
        record.flags |= 1;
        return;
    }
    auto* stored = static_cast<uint8_t*>(heap->Alloc(rewritten.Count()));
    std::memcpy(stored, rewritten.Data(), rewritten.Count());
    record.dataCount = rewritten.Count();
    record.data = stored;
    // Raw bytes have no size word in front. With bit 0 left set, the next step would take the
    // file's magic for a size.
    record.flags = 0;
}

// Works in place on the new chunk and ignores the old one. Entries 2 to 4 share the same record
// layout, so ENTRY only selects the members to convert.
template <unsigned ENTRY>
void Gr2sStep(void*, const void*, void* newData, CTempHeap* heap) {
    if (!newData)
        return;
    auto* chunk = static_cast<ModelFileGr2sV4*>(newData);
    for (uint32_t i = 0; i < chunk->gr2DataCount; ++i)
        FilterRecord(chunk->gr2Data[i], ENTRY, heap);
}

}  // namespace modl_gr2s

// Turns an array of records into an array of type and object pairs that point at the records where
// they lie. With 3 elements of 12 bytes, the pairs point at offsets 0, 12 and 24. The member's own
// type is left alone and the member is added to the list, so the caller has to finish the change.
bool ModelGrannyReferenceArrayToVariants(KitMemberDef* member, uint8_t* data, CTempHeap* heap,
                                         TArray<KitMemberDef*>* list) {
    DATA_CHECK(member->kind == KIT_MEMBER_REFERENCE_TO_ARRAY, false,
               "model upgrade: extended data member %s does not reference an array", member->name ? member->name : "");
    const KitMemberDef* element = member->type;
    // An untyped array or one that already holds variants needs nothing and counts as success,
    // without entering the list.
    if (!element || element[0].kind == KIT_MEMBER_VARIANT_REFERENCE)
        return true;
    uint32_t count;
    uint8_t* elements;
    std::memcpy(&count, data, 4);
    std::memcpy(&elements, data + 4, sizeof(elements));
    KitExtendedData* pairs = nullptr;
    if (count && elements) {
        pairs = static_cast<KitExtendedData*>(heap->AllocAligned(sizeof(KitExtendedData) * count, 8));
        // Sizes are taken for 8-byte pointers, the width of a tree in memory whatever the file
        // used.
        const uint32_t size = KitTypeSize(element, 8);
        for (uint32_t i = 0; i < count; ++i)
            pairs[i] = {element, elements + size_t{size} * i};
    }
    // The 32-bit count in front stays, as there is one pair per record; only the pointer behind it
    // changes.
    std::memcpy(data + 4, &pairs, sizeof(pairs));
    // Empty arrays are listed too, so their type changes along with the filled ones.
    list->Add(member);
    return true;
}

void ModelGr2sUpgradeV2(void* context, const void* oldData, void* newData, CTempHeap* heap) {
    modl_gr2s::Gr2sStep<2>(context, oldData, newData, heap);
}
void ModelGr2sUpgradeV3(void* context, const void* oldData, void* newData, CTempHeap* heap) {
    modl_gr2s::Gr2sStep<3>(context, oldData, newData, heap);
}
void ModelGr2sUpgradeV4(void* context, const void* oldData, void* newData, CTempHeap* heap) {
    modl_gr2s::Gr2sStep<4>(context, oldData, newData, heap);
}

bool ModelFileFilterStoredFiles(IPackFile* pack) {
    const PackFilter* filter = ModelFileChunkFilter(MODEL_CHUNK_GR2S);
    // Asked before anything is converted, so a refused pack file never reaches Filter.
    if (!pack->CanFilter(1, filter))
        return false;
    ModelUpgradeContext context{pack, false};
    pack->Filter(1, filter, &context);
    return true;
}
