// Cloth in merged models: a cloth entry is copied as cloth (its indices
// shifted, every array of it copied into the merged heap), or, when the
// merge asks for it and the cloth is flagged for it, becomes an ordinary
// skinned mesh with computed normals and tangents and merges like one.
// Cloth that cannot become a mesh (no groups, a group per vertex missing, a
// weight on a bone no binding names, a weld after another constraint, too
// few normals for its locked ones) stays cloth.

#include <cmath>

#include "Core/Basics/DataCheck.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Engine/ModelFileFormat/ModelMergeInt.h"

namespace {

constexpr uint8_t CLOTH_MERGE_AS_MESH = 0x20;
constexpr uint32_t MATERIAL_TWO_SIDED = 0x100;
constexpr uint32_t MATERIAL_NORMALS = 0x8;
constexpr uint32_t MATERIAL_TANGENTS = 0x800;
constexpr uint16_t CONSTRAINT_WELD = 2;

struct ClothVec3 {
    float v[3];
};
struct ClothUv {
    float v[2];
};

// Vectors shorter than 1e-6 become zero instead of being divided by a length near zero; the test
// is on the squared length, hence 1e-12.
void ClothNormalize(ClothVec3& a) {
    const float lengthSquared = a.v[0] * a.v[0] + a.v[1] * a.v[1] + a.v[2] * a.v[2];
    if (lengthSquared < 1e-12f) {
        a = ClothVec3{};
        return;
    }
    const float scale = 1.0f / std::sqrt(lengthSquared);
    for (float& c : a.v)
        c *= scale;
}

// Bits 16 to 23 hold x, 8 to 15 y and 0 to 7 z; the top byte is ignored. A byte of 0 gives -1, 128
// about 0.004 and 255 just under 1.
ClothVec3 ClothUnpack(uint32_t packed) {
    return ClothVec3{{static_cast<float>((packed >> 16) & 0xFF) * 0.00784313f - 1.0f,
                 static_cast<float>((packed >> 8) & 0xFF) * 0.00784313f - 1.0f,
                 static_cast<float>(packed & 0xFF) * 0.00784313f - 1.0f}};
}

// Locked entries replace the first computed ones; false when there are
// fewer computed entries than locked ones.
bool ApplyLocked(TArray<ClothVec3>& computed, const uint32_t* locked, uint32_t lockedCount) {
    if (!lockedCount)
        return true;
    if (!locked || computed.Count() < lockedCount)
        return false;
    // With 10 computed and 4 locked entries, 0 to 3 are replaced and 4 to 9 keep their sums.
    for (uint32_t i = 0; i < lockedCount; ++i)
        computed[i] = ClothUnpack(ModelMergeLoad<uint32_t>(locked + i));
    return true;
}

// Null stays null; otherwise the copy includes the terminator and lives as long as the heap's
// memory.
const char* ClothCopyNarrow(CTempHeap* heap, const char* text) {
    if (!text)
        return nullptr;
    const size_t bytes = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(heap->Alloc(bytes));
    std::memcpy(copy, text, bytes);
    return copy;
}

}  // namespace

// Per-vertex normals (and tangents with bitangents) of a cloth from its
// triangles, its locked vectors and its welds. False: the cloth stays cloth.
static bool ModelMergeClothNormals(bool wantNormals, bool wantTangents, const ModelClothDataV65& cloth, uint32_t lastVertex,
                            const ClothVec3* positions, const ClothUv* texCoords, TArray<ClothVec3>* normals,
                            TArray<ClothVec3>* tangents, TArray<ClothVec3>* bitangents) {
    const uint32_t count = lastVertex + 1;
    // The triangles below add into these arrays, so each entry must start at zero.
    for (TArray<ClothVec3>* a : {normals, tangents, bitangents}) {
        a->SetCount(count);
        std::memset(static_cast<void*>(a->Data()), 0, sizeof(ClothVec3) * count);
    }
    // The t + 2 keeps the last read inside the list: with 7 indices the triangles start at 0 and
    // 3, and the seventh index is left alone.
    for (uint32_t t = 0; t + 2 < cloth.indicesCount; t += 3) {
        uint16_t i[3];
        for (int k = 0; k < 3; ++k)
            i[k] = ModelMergeLoad<uint16_t>(cloth.indices + t + k);
        // The indices address both the positions and the sums, so one past the vertices gives up
        // before either is touched.
        if (i[0] >= count || i[1] >= count || i[2] >= count)
            return false;
        float e1[3], e2[3];
        for (int k = 0; k < 3; ++k) {
            e1[k] = positions[i[1]].v[k] - positions[i[0]].v[k];
            e2[k] = positions[i[2]].v[k] - positions[i[0]].v[k];
        }
        if (wantNormals) {
            // The cross product is not normalised, so its length is twice the triangle's area and
            // larger triangles weigh more in a shared vertex's normal.
            const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
            for (uint16_t v : i)
                for (int k = 0; k < 3; ++k)
                    (*normals)[v].v[k] += n[k];
        }
        if (wantTangents) {
            const float s1 = texCoords[i[1]].v[0] - texCoords[i[0]].v[0], t1 = texCoords[i[1]].v[1] - texCoords[i[0]].v[1];
            const float s2 = texCoords[i[2]].v[0] - texCoords[i[0]].v[0], t2 = texCoords[i[2]].v[1] - texCoords[i[0]].v[1];
            // r is twice the signed area of the triangle in texture space. The small addend keeps
            // a triangle whose corners share one texture coordinate from dividing by zero.
            const float r = s1 * t2 - s2 * t1 + 1e-6f;
            for (uint16_t v : i)
                for (int k = 0; k < 3; ++k) {
                    (*tangents)[v].v[k] += (t2 * e1[k] - t1 * e2[k]) / r;
                    (*bitangents)[v].v[k] += (s1 * e2[k] - s2 * e1[k]) / r;
                }
        }
    }
    if (wantNormals) {
        // Locked normals go in before the welds, so a welded pair averages the locked values, and
        // before the final loop, which brings them to unit length with the rest.
        if (!ApplyLocked(*normals, cloth.lockedNormals, cloth.lockedNormalsCount))
            return false;
        // Leading constraints of other kinds are skipped, and from the first weld on the list must
        // hold nothing else: relationships 0, 2, 2 pass, while 2, 0 fails the cloth.
        uint32_t w = 0;
        while (cloth.lod0Constraints && w < cloth.lod0ConstraintsCount &&
               cloth.lod0Constraints[w].relationship != CONSTRAINT_WELD)
            ++w;
        for (; cloth.lod0Constraints && w < cloth.lod0ConstraintsCount; ++w) {
            const ModelClothConstraintV65 weld = cloth.lod0Constraints[w];
            if (weld.relationship != CONSTRAINT_WELD || weld.vertIndexA >= count || weld.vertIndexB >= count)
                return false;
            ClothVec3& a = (*normals)[weld.vertIndexA];
            ClothVec3& b = (*normals)[weld.vertIndexB];
            // Both ends get the mean, so the seam has one normal. Components 1 and 0 both become
            // 0.5; the shortened vectors are brought to unit length below.
            for (int k = 0; k < 3; ++k)
                a.v[k] = b.v[k] = (a.v[k] + b.v[k]) * 0.5f;
        }
        for (ClothVec3& n : *normals)
            ClothNormalize(n);
    }
    if (wantTangents) {
        if (!ApplyLocked(*tangents, cloth.lockedTanegents, cloth.lockedTanegentsCount) ||
            !ApplyLocked(*bitangents, cloth.lockedBitangents, cloth.lockedBitangentsCount))
            return false;
        for (ClothVec3& t : *tangents)
            ClothNormalize(t);
        for (ClothVec3& b : *bitangents)
            ClothNormalize(b);
    }
    return true;
}

// Bone bindings and per-binding bounds of a converted cloth mesh.
void ModelMergeClothBindings(ModelMergeContext* context, const ModelClothDataV65& cloth, ModelMeshDataV66* mesh) {
    const uint32_t count = cloth.groupBindingsCount;
    // The arrays made below take the place of the mesh's bounds, so it must come without any.
    ASSERTMSG(mesh->boundsCount == 0, "modelOut->boundCount == 0");
    mesh->boneBindingsCount = count;
    mesh->boneBindings = context->New<uint64_t>(count);
    mesh->boundsCount = count;
    mesh->bounds = context->New<GrBoundData>(count);
    for (uint32_t i = 0; i < count; ++i) {
        const ModelClothGroupBindingV65 binding = cloth.groupBindings[i];
        // The binding order is kept, because the group bytes of the vertices are indices into it.
        // An unnamed binding gets token 0.
        mesh->boneBindings[i] = binding.boneName ? ModelBoneToken(binding.boneName) : 0;
        GrBoundData bound = {};
        float lengthSquared = 0.0f;
        for (int k = 0; k < 3; ++k) {
            // From corner values -1 and 3 come a centre of 1 and a half extent of 2.
            bound.center[k] = (binding.OBBMin[k] + binding.OBBMax[k]) * 0.5f;
            bound.boxExtent[k] = (binding.OBBMax[k] - binding.OBBMin[k]) * 0.5f;
            lengthSquared += bound.boxExtent[k] * bound.boxExtent[k];
        }
        // The radius is half the box diagonal, so the sphere reaches the corners: half extents 1,
        // 2, 2 give sqrt(9) = 3.
        bound.sphereRadius = std::sqrt(lengthSquared);
        mesh->bounds[i] = bound;
    }
}

namespace {

// The copy of a cloth index list, doubled for two-sided cloth: the back
// half is the front half reversed on the copied vertices.
uint16_t* ClothIndices(ModelMergeContext* context, const uint16_t* source, uint32_t count, bool twoSided,
                       uint32_t n, uint32_t* outCount) {
    const uint32_t total = twoSided ? count * 2 : count;
    uint16_t* out = context->New<uint16_t>(total);
    for (uint32_t i = 0; i < count; ++i)
        out[i] = ModelMergeLoad<uint16_t>(source + i);
    if (twoSided)
        for (uint32_t t = 0; t + 2 < count; t += 3) {
            // The outer corners swap places, which turns the winding round. With n = 4, the
            // triangle 0, 1, 2 gets the back triangle 6, 5, 4.
            out[count + t] = static_cast<uint16_t>(out[t + 2] + n);
            out[count + t + 1] = static_cast<uint16_t>(out[t + 1] + n);
            out[count + t + 2] = static_cast<uint16_t>(out[t] + n);
        }
    *outCount = total;
    return out;
}

}  // namespace

ModelMeshDataV66* ModelMergeClothToMesh(ModelMergeContext* context, const ModelClothDataV65& cloth,
                                        const ModelMaterialDataV65& material) {
    const uint32_t clothFvf = cloth.mesh.fvf;
    const uint32_t stride = ModelVertexStride(clothFvf);
    // verticesCount is a size in bytes, so it must be a whole multiple of the stride: 120 bytes at
    // a stride of 40 are 3 vertices.
    if (!stride || !cloth.mesh.vertices || cloth.mesh.verticesCount % stride)
        return nullptr;
    const uint32_t n = cloth.mesh.verticesCount / stride;
    // Each vertex reads the group of its own index, so the counts must agree. Refusing zero groups
    // also rules out n = 0, which would make the n - 1 further down wrap.
    if (!cloth.groupsCount || cloth.groupsCount != n || !cloth.groups)
        return nullptr;
    // Positions and texture set 0 are read as floats.
    if (!DATA_CHECK_OK((clothFvf & GR_FVF_POSITION) && (clothFvf & GR_FVF_TEXCOORD_SET) && GrFvfIsConvertible(clothFvf),
                       "model merge: cloth of format %08x without float positions and texture set 0 stays cloth",
                       clothFvf))
        return nullptr;
    const bool twoSided = material.materialFlags & MATERIAL_TWO_SIDED;
    const bool wantNormals = material.materialFlags & MATERIAL_NORMALS;
    const bool wantTangents = material.materialFlags & MATERIAL_TANGENTS;
    const uint32_t vertexCount = twoSided ? 2 * n : n;
    // The limits apply to the doubled counts of two-sided cloth, since its back half shares one
    // 16-bit index range with the front. Fewer than 256 bindings are allowed because a vertex
    // stores each binding index in one byte.
    if (!DATA_CHECK_OK(vertexCount < MODEL_MERGE_MAX_WORD && cloth.indicesCount * (twoSided ? 2u : 1u) < MODEL_MERGE_MAX_WORD &&
                           cloth.lod1IndicesCount * (twoSided ? 2u : 1u) < MODEL_MERGE_MAX_WORD &&
                           cloth.groupBindingsCount < 256 && (cloth.groupBindings || !cloth.groupBindingsCount),
                       "model merge: cloth of %u vertices stays cloth", n))
        return nullptr;

    TDictionary<uint64_t, uint32_t> table(8);
    for (uint32_t i = 0; i < cloth.groupBindingsCount; ++i) {
        bool existed = false;
        // Weights refer to bones by stripped token, so the table is keyed by it, whereas the
        // bindings of the finished mesh get the token of boneName. A token listed twice would
        // leave it open which binding a weight means.
        const uint64_t token = cloth.groupBindings[i].strippedToken;
        const unsigned slot = table.FindOrAdd(token, &existed);
        if (!DATA_CHECK_OK(!existed, "model merge: cloth binds one bone twice; it stays cloth"))
            return nullptr;
        table.At(slot).value = i;
    }

    // The mesh has to be skinned, so weights and groups are added to the cloth's own format; the
    // material decides about normals and tangents. Offsets are looked up for each format
    // separately, since added elements can move the others.
    uint32_t fvf = clothFvf | GR_FVF_WEIGHTS | GR_FVF_GROUP;
    if (wantNormals)
        fvf |= GR_FVF_NORMAL;
    if (wantTangents)
        fvf |= GR_FVF_TANGENT | GR_FVF_BITANGENT;
    const uint32_t outStride = GrFvfCalcStride(fvf);
    const uint32_t inPos = ModelVertexElementOffset(clothFvf, GR_FVF_POSITION);
    const uint32_t inUv = ModelVertexElementOffset(clothFvf, GR_FVF_TEXCOORD_SET);
    const uint32_t outPos = ModelVertexElementOffset(fvf, GR_FVF_POSITION);
    const uint32_t outUv = ModelVertexElementOffset(fvf, GR_FVF_TEXCOORD_SET);
    const uint32_t outWeights = ModelVertexElementOffset(fvf, GR_FVF_WEIGHTS);
    const uint32_t outGroup = ModelVertexElementOffset(fvf, GR_FVF_GROUP);
    auto* vertices = static_cast<uint8_t*>(context->heap->AllocAligned(size_t{outStride} * vertexCount, 8));
    // Weight and group slots that a vertex does not fill stay zero.
    std::memset(vertices, 0, size_t{outStride} * vertexCount);
    TArray<ClothVec3> positions;
    TArray<ClothUv> uvs;
    positions.SetCount(n);
    uvs.SetCount(n);
    for (uint32_t v = 0; v < n; ++v) {
        const uint8_t* in = cloth.mesh.vertices + size_t{v} * stride;
        uint8_t* out = vertices + size_t{v} * outStride;
        // The separate copies feed ModelMergeClothNormals, which works on plain arrays rather than
        // on the vertex layout.
        std::memcpy(positions[v].v, in + inPos, 12);
        std::memcpy(uvs[v].v, in + inUv, 8);
        std::memcpy(out + outPos, in + inPos, 12);
        std::memcpy(out + outUv, in + inUv, 8);
        const ModelClothMeshGroupV65 group = cloth.groups[v];
        if (group.weightsCount && !group.weights)
            return nullptr;
        // A vertex has room for 4 weights, so a fifth and later ones are not read.
        for (uint32_t k = 0; k < group.weightsCount && k < 4; ++k) {
            const ModelClothBoneWeightV65 weight = group.weights[k];
            const uint32_t* index = table.Get(weight.token);
            if (!DATA_CHECK_OK(index, "model merge: a cloth weight names a bone its bindings lack; it stays cloth"))
                return nullptr;
            out[outWeights + k] = weight.weight;
            // The cast cannot cut the index: it is below groupBindingsCount, which was held under
            // 256 above.
            out[outGroup + k] = static_cast<uint8_t>(*index);
        }
    }
    if (wantNormals || wantTangents) {
        TArray<ClothVec3> normals, tangents, bitangents;
        if (!DATA_CHECK_OK(ModelMergeClothNormals(wantNormals, wantTangents, cloth, n - 1, positions.Data(), uvs.Data(),
                                                  &normals, &tangents, &bitangents),
                           "model merge: the normals of a cloth cannot be made; it stays cloth"))
            return nullptr;
        for (uint32_t v = 0; v < n; ++v) {
            uint8_t* out = vertices + size_t{v} * outStride;
            if (wantNormals)
                std::memcpy(out + ModelVertexElementOffset(fvf, GR_FVF_NORMAL), normals[v].v, 12);
            if (wantTangents) {
                std::memcpy(out + ModelVertexElementOffset(fvf, GR_FVF_TANGENT), tangents[v].v, 12);
                std::memcpy(out + ModelVertexElementOffset(fvf, GR_FVF_BITANGENT), bitangents[v].v, 12);
            }
        }
    }
    if (twoSided) {
        // The back vertices are made last, so the copy takes finished weights, groups, normals and
        // tangents along. Vertex v gets its twin at v + n, the offset ClothIndices adds.
        std::memcpy(vertices + size_t{n} * outStride, vertices, size_t{n} * outStride);
        // Of the back half only the normals are turned; its tangents and bitangents stay equal to
        // the front's.
        if (wantNormals)
            for (uint32_t v = n; v < 2 * n; ++v) {
                uint8_t* at = vertices + size_t{v} * outStride + ModelVertexElementOffset(fvf, GR_FVF_NORMAL);
                float normal[3];
                std::memcpy(normal, at, 12);
                for (float& c : normal)
                    c = -c;
                std::memcpy(at, normal, 12);
            }
    }

    auto* mesh = context->New<ModelMeshDataV66>();
    auto* geometry = context->New<ModelMeshGeometryV1>();
    mesh->geometry = geometry;
    float lo[3], hi[3];
    // The bounds come from the n source vertices, which is enough because the back vertices lie on
    // the same positions.
    ModelUtilVertexBounds(cloth.mesh.vertices, clothFvf, n, lo, hi);
    for (int k = 0; k < 3; ++k) {
        mesh->minBound[k] = lo[k];
        mesh->maxBound[k] = hi[k];
    }
    geometry->verts.vertexCount = vertexCount;
    geometry->verts.mesh.fvf = fvf;
    geometry->verts.mesh.verticesCount = outStride * vertexCount;
    geometry->verts.mesh.vertices = vertices;
    uint32_t count = 0;
    geometry->indices.indices = ClothIndices(context, cloth.indices, cloth.indicesCount, twoSided, n, &count);
    geometry->indices.indicesCount = count;
    // The reduced level is doubled with the same n as the full one, since both index the one
    // vertex array.
    if (cloth.lod1IndicesCount && cloth.lod1Indices) {
        geometry->lodsCount = 1;
        geometry->lods = context->New<ModelMeshIndexDataV1>();
        geometry->lods[0].indices = ClothIndices(context, cloth.lod1Indices, cloth.lod1IndicesCount, twoSided, n, &count);
        geometry->lods[0].indicesCount = count;
    }
    ModelMergeClothBindings(context, cloth, mesh);
    mesh->materialName = context->narrow.Get("ClothMergeMaterial");
    mesh->flags = twoSided ? 2 : 0;
    // This is still the part's own material index; the caller hands the merged one to the bin
    // separately.
    mesh->materialIndex = cloth.materialIndex;
    return mesh;
}

// Only part and index are noted; ModelMergeCopyCloth copies the records later. Parts without data
// add nothing, so that step can use partData[ref.part] without a null check.
void ModelMergeCollectCloth(ModelMergeContext* context, uint32_t partCount, const ModelFileDataV65* const* partData) {
    for (uint32_t p = 0; p < partCount; ++p)
        for (uint32_t i = 0; partData[p] && partData[p]->clothData && i < partData[p]->clothDataCount; ++i)
            context->clothList.Add(ModelMergeClothRef{p, i});
}

// Cloth that is not flagged, has no merged material, or fails the conversion or the mesh check
// falls through to the cloth list, so each entry goes either to a bin or to the list.
void ModelMergeCollectClothAsMesh(ModelMergeContext* context, uint32_t partIndex, const ModelFileDataV65& data) {
    for (uint32_t i = 0; data.clothData && i < data.clothDataCount; ++i) {
        const ModelClothDataV65& cloth = data.clothData[i];
        const uint32_t merged = context->Remap(partIndex, cloth.materialIndex);
        if ((cloth.flags & CLOTH_MERGE_AS_MESH) && cloth.materialIndex != MODEL_MERGE_NO_MATERIAL &&
            merged != MODEL_MERGE_NO_MATERIAL) {
            ModelMeshDataV66* mesh = ModelMergeClothToMesh(context, cloth, *context->materialCache[merged].material);
            if (mesh && ModelMergeMeshUsable(*mesh, partIndex)) {
                ModelMergeAddMeshToBin(context, partIndex, mesh, merged);
                continue;
            }
        }
        context->clothList.Add(ModelMergeClothRef{partIndex, i});
    }
}

void ModelMergeCopyCloth(ModelMergeContext* context, const ModelFileDataV65* const* partData, ModelFileDataV65* outData) {
    const uint32_t count = context->clothList.Count();
    if (!count)
        return;
    ModelClothDataV65* records = context->New<ModelClothDataV65>(count);
    for (uint32_t c = 0; c < count; ++c) {
        const ModelMergeClothRef ref = context->clothList[c];
        const ModelClothDataV65& from = partData[ref.part]->clothData[ref.cloth];
        ModelClothDataV65& to = records[c];
        // The plain fields are taken over at once. The pointers in the copy still lead into the
        // part until the lines below replace them with copies in the merged heap, so a new array
        // field needs its own line there.
        to = from;
// The count is passed as 0 when the pointer is null, so a record with a count but no array is not
// read.
#define CLOTH_COPY(field, count) field = context->Copy(field, field ? (count) : 0)
        CLOTH_COPY(to.barycentricCoords, to.barycentricCoordsCount);
        CLOTH_COPY(to.barycentricIndices, to.barycentricIndicesCount);
        CLOTH_COPY(to.indices, to.indicesCount);
        CLOTH_COPY(to.lod0Constraints, to.lod0ConstraintsCount);
        CLOTH_COPY(to.lod1Constraints, to.lod1ConstraintsCount);
        CLOTH_COPY(to.lod1Indices, to.lod1IndicesCount);
        CLOTH_COPY(to.softLocks, to.softLocksCount);
        CLOTH_COPY(to.mesh.vertices, to.mesh.verticesCount);
        CLOTH_COPY(to.lockedNormals, to.lockedNormalsCount);
        CLOTH_COPY(to.lockedTanegents, to.lockedTanegentsCount);
        CLOTH_COPY(to.lockedBitangents, to.lockedBitangentsCount);
        CLOTH_COPY(to.obstacleIndices, to.obstacleIndicesCount);
        CLOTH_COPY(to.groups, to.groupsCount);
        // The groups are the merged copies by now, so replacing their weight pointers leaves the
        // part's records unchanged.
        for (uint32_t g = 0; to.groups && g < to.groupsCount; ++g)
            CLOTH_COPY(to.groups[g].weights, to.groups[g].weightsCount);
        // The parts may be released as soon as the merge is done: the
        // bindings and their bone names live in the merged heap too.
        CLOTH_COPY(to.groupBindings, to.groupBindingsCount);
        for (uint32_t b = 0; to.groupBindings && b < to.groupBindingsCount; ++b)
            to.groupBindings[b].boneName = ClothCopyNarrow(context->heap, to.groupBindings[b].boneName);
#undef CLOTH_COPY
        // ModelMergeObstacles must have filled obstacleBase before this. If a part's obstacles
        // start at 5, its index 2 becomes 7.
        for (uint32_t o = 0; to.obstacleIndices && o < to.obstacleIndicesCount; ++o)
            to.obstacleIndices[o] += context->obstacleBase[ref.part];
        // A material that the part's chosen permutation lacks becomes MODEL_MERGE_NO_MATERIAL; the
        // cloth itself is kept.
        to.materialIndex = context->Remap(ref.part, from.materialIndex);
    }
    outData->clothDataCount = count;
    outData->clothData = records;
}
