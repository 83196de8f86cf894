#pragma once
// The kit meshes of old model data: until version 65 each mesh of the model
// data chunk kept its vertices, indices, material and bone bindings as a kit
// blob (the kit data format of Engine/Model/Kit, with its pointer table).
// The upgrade steps read them; the model tool and the tests write them.

#include <cstdint>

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

// The tree of a mesh blob in heap memory (the blob itself is not changed):
// the pointer table checked against the tree, a 4-byte blob widened, the
// offsets made addresses. Null, with a logged reason, when the blob is
// damaged; an empty blob gives null quietly.
const KitStoredMesh* ModelKitMeshLoad(const ModelKitBlob& blob, unsigned pointerSize, CTempHeap* heap);

// The vertex format of a loaded mesh whose vertex layout is the format's
// packed vertex (stride included); false, logged, for any other layout.
bool ModelKitMeshFormat(const KitStoredMesh& mesh, uint32_t* fvf);

// Writes a native mesh tree (types of variant members included) as a blob of
// the pointer width.
void ModelKitMeshWrite(const KitStoredMesh& mesh, unsigned pointerSize, TArray<uint8_t>* bytes,
                       TArray<uint32_t>* pointers);
