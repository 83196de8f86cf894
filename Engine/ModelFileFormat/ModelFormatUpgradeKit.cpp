// Kit mesh blobs of old model data: their type, loading and writing.

#include "Engine/ModelFileFormat/ModelFormatUpgradeKit.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"
#include "Services/TempHeap/TempHeap.h"

namespace modl_kit {

// An index is described as two single bytes, giving an element of 2 bytes. The empty entry ends
// the list, as in the other type tables: walks such as ModelKitFindMember go on until the end
// kind.
const KitMemberDef KIT_INDEX16_TYPE[] = {
    {KIT_MEMBER_UINT8, "Int16", nullptr, 2},
    {},
};
const KitMemberDef KIT_TOPOLOGY_TYPE[] = {
    {KIT_MEMBER_REFERENCE_TO_ARRAY, "Indices16", KIT_INDEX16_TYPE, 0},
    {},
};
const KitMemberDef KIT_MATERIAL_TYPE[] = {
    {KIT_MEMBER_STRING, "Name", nullptr, 0},
    {KIT_MEMBER_VARIANT_REFERENCE, "ExtendedData", nullptr, 0},
    {},
};
const KitMemberDef KIT_MATERIAL_BINDING_TYPE[] = {
    {KIT_MEMBER_REFERENCE, "Material", KIT_MATERIAL_TYPE, 0},
    {},
};
const KitMemberDef KIT_BONE_BINDING_TYPE[] = {
    {KIT_MEMBER_STRING, "BoneName", nullptr, 0},
    {},
};


}  // namespace modl_kit

// Must agree with KitStoredMesh in order and size, since loading casts the tree to that struct and
// writing walks the struct by this table. With 8-byte pointers, a string or reference takes 8
// bytes and an array reference 12 (count, then pointer), so BoneBindings starts at 8 + 8 + 8 + 12
// = 36 and the record ends at 48.
const KitMemberDef KIT_STORED_MESH_TYPE[] = {
    {KIT_MEMBER_STRING, "Name", nullptr, 0},
    {KIT_MEMBER_REFERENCE, "PrimaryVertexData", KIT_VERTEX_DATA_TYPE, 0},
    {KIT_MEMBER_REFERENCE, "PrimaryTopology", modl_kit::KIT_TOPOLOGY_TYPE, 0},
    {KIT_MEMBER_REFERENCE_TO_ARRAY, "MaterialBindings", modl_kit::KIT_MATERIAL_BINDING_TYPE, 0},
    {KIT_MEMBER_REFERENCE_TO_ARRAY, "BoneBindings", modl_kit::KIT_BONE_BINDING_TYPE, 0},
    {},
};
const KitMemberDef KIT_INT32_TYPE[] = {
    {KIT_MEMBER_INT32, "Int32", nullptr, 0},
    {},
};

// Checks the blob, widens 4-byte pointers to 8, copies the tree to the heap and turns its stored
// offsets into addresses. The input is left unchanged. An empty blob quietly gives null; a blob
// that fails a check is reported and gives null too.
const uint8_t* ModelKitLoad(const KitMemberDef* type, const uint8_t* bytes, uint32_t size, const uint32_t* table,
                            uint32_t tableCount, unsigned pointerSize, CTempHeap* heap) {
    if (!size || !bytes)
        return nullptr;
    DATA_CHECK(pointerSize == 4 || pointerSize == 8, nullptr, "kit data: pointers of %u bytes", pointerSize);
    DATA_CHECK(KitDataCheckPointerTable(bytes, size, table, tableCount, pointerSize), nullptr,
               "kit data: a tree of %u bytes has a bad pointer table", size);
    TArray<uint32_t> walked;
    DATA_CHECK(KitDataCollectPointers(type, bytes, size, pointerSize, &walked), nullptr,
               "kit data: a tree of %u bytes cannot be walked", size);
    // The stored table must list the same positions as the walk, in the same order. The counts are
    // compared first, so the memory compare cannot run past the table.
    DATA_CHECK(walked.Count() == tableCount && !std::memcmp(walked.Data(), table, 4 * size_t{walked.Count()}),
               nullptr, "kit data: a pointer table (%u entries) is not the tree's (%u)", tableCount, walked.Count());
    TArray<uint8_t> wide;
    TArray<uint32_t> widePositions;
    const uint8_t* source = bytes;
    uint32_t treeSize = size;
    const uint32_t* positions = walked.Data();
    uint32_t positionCount = walked.Count();
    if (pointerSize == 4 && positionCount) {
        const KitConvertRequest request = {bytes, size, walked.Data(), walked.Count(), 4, 8, &wide, &widePositions};
        DATA_CHECK(KitDataConvertPointerWidth(request), nullptr, "kit data: a tree cannot be widened");
        source = wide.Data();
        treeSize = wide.Count();
        // Widening shifts what lies behind each pointer, so the old positions no longer fit and
        // the converted ones take over.
        positions = widePositions.Data();
        positionCount = widePositions.Count();
    }
    // The root needs the whole record, whatever the blob holds.
    const uint32_t rootSize = KitTypeSize(type, 8);
    const uint32_t blockSize = treeSize > rootSize ? treeSize : rootSize;
    auto* tree = static_cast<uint8_t*>(heap->AllocAligned(blockSize, 16));
    // Bytes past a short tree stay zero: a 20-byte mesh tree in a 48-byte root leaves the last 28
    // bytes as null pointers and empty arrays.
    std::memset(tree, 0, blockSize);
    std::memcpy(tree, source, treeSize);
    // Comes after the copy, because the addresses written are those of this heap block.
    KitDataRebase(tree, positions, positionCount);
    return tree;
}

const KitStoredMesh* ModelKitMeshLoad(const ModelKitBlob& blob, unsigned pointerSize, CTempHeap* heap) {
    return reinterpret_cast<const KitStoredMesh*>(ModelKitLoad(KIT_STORED_MESH_TYPE, blob.animation, blob.animationCount,
                                                               blob.pointers, blob.pointersCount, pointerSize, heap));
}

// Finds the vertex format, then checks that the mesh's own vertex size equals the stride of that
// format, so the vertices can be used as packed ones. A mesh without vertex data or a vertex type
// passes with the format found.
bool ModelKitMeshFormat(const KitStoredMesh& mesh, uint32_t* fvf) {
    const KitMesh view = {mesh.name, mesh.primaryVertexData};
    if (!ModelUtilGetVertexFormat(view, fvf))
        return false;
    if (!mesh.primaryVertexData || !mesh.primaryVertexData->vertexType)
        return true;
    const uint32_t size = KitTypeSize(mesh.primaryVertexData->vertexType, 8);
    DATA_CHECK(GrFvfCalcStride(*fvf) == size, false,
               "model upgrade: a mesh vertex of %u bytes is not the packed vertex of format 0x%x", size, *fvf);
    return true;
}

void ModelKitWrite(const KitMemberDef* type, const void* tree, unsigned pointerSize, TArray<uint8_t>* bytes,
                   TArray<uint32_t>* pointers) {
    KitDataWrite(type, tree, pointerSize, bytes, pointers);
}

void ModelKitMeshWrite(const KitStoredMesh& mesh, unsigned pointerSize, TArray<uint8_t>* bytes,
                       TArray<uint32_t>* pointers) {
    ModelKitWrite(KIT_STORED_MESH_TYPE, &mesh, pointerSize, bytes, pointers);
}

namespace modl_kit {

// Serves both materials and bones. Rewriting a kit file walks these tables, so only members listed
// here reach the new image.
const KitMemberDef KIT_EXTENDED_NAMED_TYPE[] = {
    {KIT_MEMBER_STRING, "Name", nullptr, 0},
    {KIT_MEMBER_VARIANT_REFERENCE, "ExtendedData", nullptr, 0},
    {},
};
const KitMemberDef KIT_ART_TOOL_INFO_TYPE[] = {
    {KIT_MEMBER_STRING, "FromArtToolName", nullptr, 0},
    {KIT_MEMBER_VARIANT_REFERENCE, "ExtendedData", nullptr, 0},
    {},
};
const KitMemberDef KIT_FILE_SKELETON_TYPE[] = {
    {KIT_MEMBER_STRING, "Name", nullptr, 0},
    {KIT_MEMBER_REFERENCE_TO_ARRAY, "Bones", KIT_EXTENDED_NAMED_TYPE, 0},
    {},
};
// Five 32-bit words: magic, type tag, pointer size, tree bytes and pointer count.
constexpr uint32_t KIT_FILE_HEADER_BYTES = 20;

}  // namespace modl_kit

const KitMemberDef KIT_FILE_INFO_TYPE[] = {
    {KIT_MEMBER_REFERENCE, "ArtToolInfo", modl_kit::KIT_ART_TOOL_INFO_TYPE, 0},
    {KIT_MEMBER_ARRAY_OF_REFERENCES, "Materials", modl_kit::KIT_EXTENDED_NAMED_TYPE, 0},
    {KIT_MEMBER_ARRAY_OF_REFERENCES, "Skeletons", modl_kit::KIT_FILE_SKELETON_TYPE, 0},
    {},
};
// The element type of converted arrays. It describes the type and object pairs that the conversion
// writes, and its kind is how a later step sees that an array is done.
const KitMemberDef KIT_VARIANT_ELEMENT_TYPE[] = {
    {KIT_MEMBER_VARIANT_REFERENCE, "", nullptr, 0},
    {},
};

// Writes the header, the tree and the pointer table, with 4-byte pointers whatever the source had.
// A tree of 100 bytes with 6 pointers makes 20 + 100 + 24 = 144 bytes.
void ModelKitFileWrite(const KitFileInfo& info, TArray<uint8_t>* image) {
    TArray<uint8_t> tree;
    TArray<uint32_t> pointers;
    ModelKitWrite(KIT_FILE_INFO_TYPE, &info, 4, &tree, &pointers);
    const uint32_t header[5] = {KIT_FILE_MAGIC, KIT_FILE_TYPE_TAG, 4, tree.Count(), pointers.Count()};
    image->SetCount(modl_kit::KIT_FILE_HEADER_BYTES + tree.Count() + 4 * pointers.Count());
    uint8_t* out = image->Data();
    for (uint32_t word : header) {
        BytesStoreLe32(out, word);
        out += 4;
    }
    std::memcpy(out, tree.Data(), tree.Count());
    out += tree.Count();
    for (uint32_t position : pointers) {
        // The table follows a tree of any length, so its words may be unaligned and are stored
        // bytewise in little-endian order.
        BytesStoreLe32(out, position);
        out += 4;
    }
}

KitFileInfo* ModelKitFileRead(const uint8_t* image, uint32_t bytes, CTempHeap* heap) {
    DATA_CHECK(bytes >= modl_kit::KIT_FILE_HEADER_BYTES && BytesLoadLe32(image) == KIT_FILE_MAGIC, nullptr,
               "kit file: not a kit file image (%u bytes)", bytes);
    const uint32_t pointerSize = BytesLoadLe32(image + 8);
    const uint32_t treeBytes = BytesLoadLe32(image + 12);
    const uint32_t pointerCount = BytesLoadLe32(image + 16);
    // Summed in 64 bits, since a count of 0x40000000 times 4 would wrap to 0 in 32. The sum must
    // equal the image size exactly, which also keeps the copies below inside the image.
    const uint64_t needed = uint64_t{modl_kit::KIT_FILE_HEADER_BYTES} + treeBytes + 4 * uint64_t{pointerCount};
    DATA_CHECK(needed == bytes, nullptr, "kit file: %u bytes for a tree of %u and %u pointers", bytes, treeBytes,
               pointerCount);
    // The tree and the table are copied to aligned memory before they are read.
    TArray<uint8_t> tree;
    tree.SetCount(treeBytes);
    std::memcpy(tree.Data(), image + modl_kit::KIT_FILE_HEADER_BYTES, treeBytes);
    TArray<uint32_t> table;
    table.SetCount(pointerCount);
    for (uint32_t i = 0; i < pointerCount; ++i)
        table[i] = BytesLoadLe32(image + modl_kit::KIT_FILE_HEADER_BYTES + treeBytes + 4 * size_t{i});
    // The tree is a fresh heap copy, so dropping const is sound; the upgrade steps edit it in
    // place.
    auto* info = const_cast<uint8_t*>(
        ModelKitLoad(KIT_FILE_INFO_TYPE, tree.Data(), treeBytes, table.Data(), pointerCount, pointerSize, heap));
    return reinterpret_cast<KitFileInfo*>(info);
}

// Searches the top level of the record by name, adding up member sizes to find the bytes; the
// first match wins. After a string, for example, the next member is at offset 8. Offsets assume
// 8-byte pointers, so the data must come from a loaded tree. The definition is returned writable
// because steps change its type. On false, the outputs are not touched.
bool ModelKitFindMember(const KitExtendedData& data, const char* name, KitMemberDef** member, uint8_t** bytes) {
    if (!data.type || !data.object)
        return false;
    uint32_t offset = 0;
    for (const KitMemberDef* def = data.type; def->kind != KIT_MEMBER_END; ++def) {
        if (def->name && std::strcmp(def->name, name) == 0) {
            *member = const_cast<KitMemberDef*>(def);
            *bytes = data.object + offset;
            return true;
        }
        offset += KitMemberSize(*def, 8);
    }
    return false;
}
