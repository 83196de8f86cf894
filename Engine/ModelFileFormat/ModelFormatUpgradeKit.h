#pragma once
// The kit meshes of old model data: until version 65 each mesh of the model
// data chunk kept its vertices, indices, material and bone bindings as a kit
// blob (the kit data format of Engine/Model/Kit, with its pointer table).
// The upgrade steps read them; the model tool and the tests write them.

#include <cstdint>
#include <cstring>

#include "Core/Collections/Array.h"
#include "Engine/Model/Kit/KitMesh.h"

class CTempHeap;
struct ModelKitBlob;

#pragma pack(push, 1)
struct KitMeshTopology {
    uint32_t indexCount;
    uint16_t* indices;  // 16-bit triangle-list indices
};
struct KitMaterial {
    const char* name;
    const KitMemberDef* extendedDataType;  // null: no extended data
    uint8_t* extendedDataObject;
};
struct KitMaterialBinding {
    KitMaterial* material;
};
struct KitBoneBinding {
    const char* boneName;
};
// Begins as KitMesh does.
struct KitStoredMesh {
    const char* name;
    KitVertexData* primaryVertexData;
    KitMeshTopology* primaryTopology;
    uint32_t materialBindingCount;
    KitMaterialBinding* materialBindings;
    uint32_t boneBindingCount;
    KitBoneBinding* boneBindings;
};
#pragma pack(pop)
extern const KitMemberDef KIT_STORED_MESH_TYPE[];
// The kit's type of one signed 32-bit integer: a material whose extended
// data has this type names the engine material index.
extern const KitMemberDef KIT_INT32_TYPE[];

// A kit tree of the type in heap memory (the bytes themselves are not
// changed): the pointer table checked against the tree, a 4-byte tree
// widened, the offsets made addresses. Null, with a logged reason, when the
// bytes are damaged; no bytes give null quietly.
const uint8_t* ModelKitLoad(const KitMemberDef* type, const uint8_t* bytes, uint32_t size, const uint32_t* table,
                            uint32_t tableCount, unsigned pointerSize, CTempHeap* heap);
// Writes a native tree (types of variant members included) as an offset
// tree of the pointer width and its pointer table.
void ModelKitWrite(const KitMemberDef* type, const void* tree, unsigned pointerSize, TArray<uint8_t>* bytes,
                   TArray<uint32_t>* pointers);

// The tree of a mesh blob in heap memory (the blob itself is not changed):
// the pointer table checked against the tree, a 4-byte blob widened, the
// offsets made addresses. Null, with a logged reason, when the blob is
// damaged; an empty blob gives null quietly.
const KitStoredMesh* ModelKitMeshLoad(const ModelKitBlob& blob, unsigned pointerSize, CTempHeap* heap);

// The vertex format of a loaded mesh whose vertex layout is the format's
// packed vertex (stride included); false, logged, for any other layout.
bool ModelKitMeshFormat(const KitStoredMesh& mesh, uint32_t* fvf);

// Writes a native mesh tree as a blob of the pointer width.
void ModelKitMeshWrite(const KitStoredMesh& mesh, unsigned pointerSize, TArray<uint8_t>* bytes,
                       TArray<uint32_t>* pointers);

// Kit file images (the stored files of the GR2S chunk): a 20-byte header
// ("KITF", the file type tag, the pointer width, the tree's bytes, the
// pointer count), the file info tree, then its pointer table. Extended data
// are variant references whose types the image stores.
constexpr uint32_t KIT_FILE_MAGIC = 0x4654494B;  // "KITF"
constexpr uint32_t KIT_FILE_TYPE_TAG = 0x80000037;
#pragma pack(push, 1)
struct KitExtendedData {
    const KitMemberDef* type;  // null: none
    uint8_t* object;
};
struct KitArtToolInfo {
    const char* fromArtToolName;
    KitExtendedData extendedData;
};
struct KitFileMaterial {
    const char* name;
    KitExtendedData extendedData;
};
struct KitFileBone {
    const char* name;
    KitExtendedData extendedData;
};
struct KitFileSkeleton {
    const char* name;
    uint32_t boneCount;
    KitFileBone* bones;
};
struct KitFileInfo {
    KitArtToolInfo* artToolInfo;
    uint32_t materialCount;
    KitFileMaterial** materials;
    uint32_t skeletonCount;
    KitFileSkeleton** skeletons;
};
#pragma pack(pop)
extern const KitMemberDef KIT_FILE_INFO_TYPE[];

// Entry index of an array of references in a loaded tree: such arrays may
// start on four bytes, so the entry is copied out.
template <class T>
T* KitReferenceAt(T* const* references, uint32_t index) {
    T* entry;
    std::memcpy(&entry, reinterpret_cast<const uint8_t*>(references) + sizeof(entry) * size_t{index}, sizeof(entry));
    return entry;
}
// The element type of a converted array: one variant reference.
extern const KitMemberDef KIT_VARIANT_ELEMENT_TYPE[];

// Writes the file info as a 4-byte image with the type tag.
void ModelKitFileWrite(const KitFileInfo& info, TArray<uint8_t>* image);
// The file info of an image, in heap memory; null, logged, when the bytes
// are not a readable image.
KitFileInfo* ModelKitFileRead(const uint8_t* image, uint32_t bytes, CTempHeap* heap);

// The member of an extended data record with that name: its definition
// (inside the stored type) and its bytes; false when there is none.
bool ModelKitFindMember(const KitExtendedData& data, const char* name, KitMemberDef** member, uint8_t** bytes);

// Turns an extended-data member that references an array of records into
// one that references an array of variant references (type, record): the
// array becomes a heap array of pairs and the member joins list, whose type
// the caller then switches to KIT_VARIANT_ELEMENT_TYPE once every member of
// the file is converted (members may share a stored type). A member whose
// elements already are variant references is left as it is. False, logged,
// for a member that is not a reference to an array.
bool ModelGrannyReferenceArrayToVariants(KitMemberDef* member, uint8_t* data, CTempHeap* heap,
                                         TArray<KitMemberDef*>* list);
