#pragma once
// Render geometry of a model file's meshes.

#include <cstdint>

class GrGeoSet;
struct ModelMeshDataV66;

// The geoset of a mesh at a level of detail (0: the mesh's own indices, n:
// its lods entry n - 1), with one reference for the caller; vertices and
// indices are copied under the category. Null when the mesh has no
// geometry, no index list at that level, or the graphics layer refuses the
// data.
GrGeoSet* ModelUtilCreateGeometry(const ModelMeshDataV66& mesh, uint32_t lod, int memCategory);
inline GrGeoSet* ModelUtilCreateGeometry(const ModelMeshDataV66& mesh, int memCategory) {
    return ModelUtilCreateGeometry(mesh, 0, memCategory);
}
