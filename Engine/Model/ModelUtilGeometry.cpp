// Geosets from GEOM meshes.

#include "Engine/Model/ModelUtilGeometry.h"

#include "Engine/Gr/GrGeo.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"

GrGeoSet* ModelUtilCreateGeometry(const ModelMeshDataV66& mesh, uint32_t lod, int memCategory) {
    ModelMeshInfo info;
    if (!ModelMeshGetData(mesh, &info) || lod >= info.lodCount || !info.indexCount[lod])
        return nullptr;
    // A skinned mesh has one group per bone binding: its vertices' group
    // indices name bindings, and each group takes the binding's transform slot.
    const uint32_t groupCount = (info.fvf & GR_FVF_GROUP) && info.boneBindingCount ? info.boneBindingCount : 1;
    const ModelMeshGeometryV1& geometry = *mesh.geometry;
    const uint32_t* slots = geometry.transformsCount >= groupCount ? geometry.transforms : nullptr;
    GrGeoVertexBuffer* stream = GrGeoVertexBufferCreate(info.vertexCount, info.fvf, info.vertices, memCategory, 1);
    GrGeoIndexBuffer* indices = GrGeoIndexBufferCreate(info.indexCount[lod], info.indices[lod], memCategory, 1);
    GrGeoSet* geoset = nullptr;
    if (stream && indices)
        geoset = GrGeoCreateFromBuffersEx(1, &stream, indices, groupCount, nullptr, slots ? groupCount : 0, slots, 1);
    if (stream)
        GrGeoVertexBufferRelease(stream);
    if (indices)
        GrGeoIndexBufferRelease(indices);
    return geoset;
}
