// The records that stand in for the chunks of every file that fails to
// load: one permutation with one default material, one "Load Failure" bone
// and a 30-unit box.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Engine/Model/ModelFile.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"

namespace {

// Builds one set of model records in the manager's fallback heap, from constant tables for the box
// and zero-filled structures for the rest. BuildFallback links each record to its parent and fills
// only the fields that must not be zero. The format here, the vertex table and the stride check
// have to change together.
constexpr uint32_t FALLBACK_FVF = GR_FVF_POSITION | 0x100;  // position and one texture coordinate set
// Each row is x, y, z, u, v. Bits 0, 1 and 2 of the row number select positive x, y and z, so row
// 5 is (15, -15, 15); u follows x and v follows z.
constexpr float FALLBACK_VERTICES[8][5] = {{-15, -15, -15, 0, 0}, {15, -15, -15, 1, 0}, {-15, 15, -15, 0, 0},
                                           {15, 15, -15, 1, 0},   {-15, -15, 15, 0, 1}, {15, -15, 15, 1, 1},
                                           {-15, 15, 15, 0, 1},   {15, 15, 15, 1, 1}};
// Two triangles per face, twelve in all, wound so that the cross product of their edges points out
// of the box.
constexpr uint16_t FALLBACK_INDICES[36] = {0, 5, 4, 0, 1, 5, 1, 7, 5, 1, 3, 7, 3, 6, 7, 3, 2, 6,
                                           2, 4, 6, 2, 0, 4, 4, 7, 6, 4, 5, 7, 2, 1, 0, 2, 3, 1};
constexpr char LOAD_FAILURE[] = "Load Failure";

template <class T>
T* Zeroed(CTempHeap& heap, uint32_t count = 1) {
    // At the type's alignment: the pointer arrays follow packed records.
    void* bytes = heap.AllocAligned(sizeof(T) * count, alignof(T));
    // No constructor runs, so T must be plain data for which zero bytes mean null pointers and
    // zero counts.
    std::memset(bytes, 0, sizeof(T) * count);
    return static_cast<T*>(bytes);
}

void FallbackIdentity(ModelTransformData* transform) {
    // Expects a zeroed transform: only the fourth orientation component and the diagonal are
    // written, giving no rotation and unit scale.
    transform->Orientation[3] = 1.0f;
    for (int i = 0; i < 3; ++i)
        transform->ScaleShear[i][i] = 1.0f;
}

}  // namespace

void CModelFileManager::BuildFallback() {
    CTempHeap& heap = m_fallbackHeap;
    m_fallbackModl = Zeroed<ModelFileDataV65>(heap);
    m_fallbackModl->permutationsCount = 1;
    m_fallbackModl->permutations = Zeroed<ModelPermutationDataV65>(heap);
    m_fallbackModl->permutations[0].materialsCount = 1;
    // An array of pointers, so the one-entry array and the material it points to are allocated
    // separately.
    m_fallbackModl->permutations[0].materials = Zeroed<ModelMaterialDataV65*>(heap);
    m_fallbackModl->permutations[0].materials[0] = Zeroed<ModelMaterialDataV65>(heap);
    m_fallbackModl->boundingSphere = Zeroed<ModelBoundingSphereV65>(heap);

    auto* skeleton = Zeroed<ModelGrannySkeletonV1>(heap);
    skeleton->Name = LOAD_FAILURE;
    skeleton->LODType = 1;
    skeleton->BonesCount = 1;
    skeleton->Bones = Zeroed<ModelBoneData>(heap);
    skeleton->Bones[0].Name = LOAD_FAILURE;
    // Marks the bone as a root; the zero left by Zeroed would name bone 0 as its own parent.
    skeleton->Bones[0].ParentIndex = 0xFFFFFFFF;
    FallbackIdentity(&skeleton->Bones[0].LocalTransform);
    for (int i = 0; i < 4; ++i)
        skeleton->Bones[0].InverseWorld4x4[i][i] = 1.0f;
    auto* model = Zeroed<ModelGrannyModelV1>(heap);
    model->Name = LOAD_FAILURE;
    model->Skeleton = skeleton;
    FallbackIdentity(&model->InitialPlacement);
    m_fallbackSkel = Zeroed<ModelFileSkeletonV1>(heap);
    m_fallbackSkel->skeletonData = Zeroed<ModelSkeletonDataV63>(heap);
    m_fallbackSkel->skeletonData->grannyModel = model;

    auto* geometry = Zeroed<ModelMeshGeometryV1>(heap);
    geometry->verts.vertexCount = 8;
    geometry->verts.mesh.fvf = FALLBACK_FVF;
    // Holds bytes, not vertices: 8 rows of 5 floats make 160, while vertexCount above is 8.
    geometry->verts.mesh.verticesCount = sizeof FALLBACK_VERTICES;
    // Three position floats and two texture floats give a stride of 20 bytes, and 20 * 8 must
    // equal the 160 bytes of the table.
    ASSERTMSG(ModelVertexStride(FALLBACK_FVF) * 8 == sizeof FALLBACK_VERTICES, "allocVertBytes == sizeof(vb)");
    geometry->verts.mesh.vertices = Zeroed<uint8_t>(heap, sizeof FALLBACK_VERTICES);
    std::memcpy(geometry->verts.mesh.vertices, FALLBACK_VERTICES, sizeof FALLBACK_VERTICES);
    geometry->indices.indicesCount = 36;
    geometry->indices.indices = Zeroed<uint16_t>(heap, 36);
    std::memcpy(geometry->indices.indices, FALLBACK_INDICES, sizeof FALLBACK_INDICES);
    auto* mesh = Zeroed<ModelMeshDataV66>(heap);
    mesh->geometry = geometry;
    m_fallbackGeom = Zeroed<ModelFileGeometryV1>(heap);
    m_fallbackGeom->meshesCount = 1;
    m_fallbackGeom->meshes = Zeroed<ModelMeshDataV66*>(heap);
    m_fallbackGeom->meshes[0] = mesh;
    // Left entirely zero, so m_fallbackTool is a non-null record with nothing in it.
    m_fallbackTool = Zeroed<ModelFileToolV16>(heap);
}
