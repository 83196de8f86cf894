// Part models of a sample character for the merge: the sample box as the
// body (it brings the skeleton), a second box beside it as the arms, whose
// corner meets a body corner on a seam, and a cape of cloth that may merge
// as a two-sided mesh.

#include <cstring>
#include <string_view>

#include "Engine/Gr/GrFvf.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Engine/ModelFileFormat/ModelFormatWriter.h"
#include "Services/Token/Token.h"

namespace {

// Makes three small models in memory that are meant to be merged with one another.
// ModelSampleBuildPart picks the part by name: body and arms both start from the finished sample
// box and are changed in place, while the cape is put together from nothing. The helpers allocate
// from the builder and hang the results on the content's chunks. The seam works only while the
// numbers in BuildArms and ModelSampleBuildPart agree on one shared corner.
constexpr unsigned CAPE_SIDE = 4;  // vertices on each side of the cape's grid

template <class T>
T* Records(CModelFileBuilder* b, void* count, uint32_t n) {
    // Writes exactly four bytes through an untyped pointer, so the count field must be 32 bits
    // wide but needs no alignment. The count is in records of T, which for uint8_t means bytes,
    // not vertices.
    std::memcpy(count, &n, sizeof n);
    return b->New<T>(n);
}

ModelMeshDataV66* FirstMesh(ModelFileContent* content) {
    // There is no null check: the geometry chunk must already be set and hold at least one mesh.
    auto* geom = static_cast<ModelFileGeometryV1*>(const_cast<void*>(content->Get(MODEL_CHUNK_GEOM)));
    return geom->meshes[0];
}

// The box moved 30 units along x, on its own texture, bound to the spine,
// the head and a hand the skeleton does not have.
void BuildArms(CModelFileBuilder* b, ModelFileContent* content) {
    ModelMeshDataV66* mesh = FirstMesh(content);
    ModelMeshGeometryV1& geometry = *mesh->geometry;
    const uint32_t stride = ModelVertexStride(geometry.verts.mesh.fvf);
    for (uint32_t v = 0; v < geometry.verts.vertexCount; ++v) {
        float x;
        // The position comes first in a vertex, so x is its first four bytes; memcpy is used
        // because the vertices are raw bytes.
        std::memcpy(&x, geometry.verts.mesh.vertices + v * stride, 4);
        x += 30.0f;
        std::memcpy(geometry.verts.mesh.vertices + v * stride, &x, 4);
    }
    // The box reached from -15 to 15 in x, so after the shift it reaches from 15 to 45. This comes
    // before the mesh is copied below, so the bracelet gets the same bounds.
    mesh->minBound[0] = 15.0f;
    mesh->maxBound[0] = 45.0f;
    mesh->boneBindings[0] = Token64("Hand").Bits();
    mesh->seamVertIndices = Records<uint32_t>(b, &mesh->seamVertIndicesCount, 1);
    mesh->seamVertIndices[0] = 4;  // (15, -15, 15): the body's corner 5
    auto* modl = static_cast<ModelFileDataV65*>(const_cast<void*>(content->Get(MODEL_CHUNK_MODL)));
    auto* bracelet = b->New<ModelMaterialDataV65>();
    bracelet->filename = b->Wide(u"Materials/bracelet.tmat");
    bracelet->sortOrder = 10;
    // Every permutation gets the bracelet in slot 1, because the rigid mesh names its material by
    // that index whichever permutation is in use.
    for (uint32_t p = 0; p < modl->permutationsCount; ++p) {
        modl->permutations[p].materials[0]->textures[0].filename = b->Wide(u"Textures/arms.ttex");
        modl->permutations[p].materials[1] = bracelet;
    }
    // A rigid bracelet on the hand, in the empty second slot: merged as
    // skinned vertices unless the merge keeps rigid meshes rigid.
    auto* geom = static_cast<ModelFileGeometryV1*>(const_cast<void*>(content->Get(MODEL_CHUNK_GEOM)));
    auto* rigid = b->New<ModelMeshDataV66>();
    *rigid = *mesh;
    // The struct copy also took over the pointers of the skinned mesh, so whatever belongs to that
    // mesh alone is cleared here.
    rigid->morphTargetsCount = 0;
    rigid->morphTargets = nullptr;
    rigid->seamVertIndicesCount = 0;
    rigid->seamVertIndices = nullptr;
    rigid->materialIndex = 1;
    rigid->materialName = b->Text("bracelet");
    // Only the first binding is kept, which was set to the hand before the copy.
    rigid->boneBindingsCount = 1;
    rigid->boundsCount = 0;
    rigid->bounds = nullptr;
    auto* rigidGeometry = b->New<ModelMeshGeometryV1>();
    *rigidGeometry = geometry;
    rigidGeometry->transformsCount = 1;
    const uint32_t rigidFvf = GR_FVF_POSITION | GR_FVF_TEXCOORD_SET;
    rigidGeometry->verts.mesh.fvf = rigidFvf;
    // A vertex is 20 bytes: 12 for the position and 8 for one pair of texture coordinates. The
    // block must be new, since the copied pointer still leads to the skinned vertices.
    rigidGeometry->verts.mesh.vertices =
        Records<uint8_t>(b, &rigidGeometry->verts.mesh.verticesCount, geometry.verts.vertexCount * 20);
    for (uint32_t v = 0; v < geometry.verts.vertexCount; ++v) {
        // The source was already moved, so the bracelet lies at the arms and not at the body. The
        // texture coordinates need a computed source offset, as the skinned format may hold other
        // elements before them.
        std::memcpy(rigidGeometry->verts.mesh.vertices + v * 20, geometry.verts.mesh.vertices + v * stride, 12);
        std::memcpy(rigidGeometry->verts.mesh.vertices + v * 20 + 12,
                    geometry.verts.mesh.vertices + v * stride + ModelVertexElementOffset(geometry.verts.mesh.fvf, GR_FVF_TEXCOORD_SET), 8);
    }
    rigid->geometry = rigidGeometry;
    auto** meshes = Records<ModelMeshDataV66*>(b, &geom->meshesCount, 2);
    meshes[0] = mesh;
    meshes[1] = rigid;
    geom->meshes = meshes;
    // Skeleton and animation are dropped from this part, since the body supplies the skeleton.
    content->Set(MODEL_CHUNK_SKEL, nullptr);
    content->Set(MODEL_CHUNK_ANIM, nullptr);
}

ModelClothDataV65* BuildCloth(CModelFileBuilder* b, ModelFileDataV65* modl) {
    constexpr uint32_t N = CAPE_SIDE * CAPE_SIDE;
    ModelClothDataV65* cloth = Records<ModelClothDataV65>(b, &modl->clothDataCount, 1);
    modl->clothData = cloth;
    cloth->flags = 0x20;  // may merge as a mesh
    cloth->mesh.fvf = GR_FVF_POSITION | GR_FVF_TEXCOORD_SET;
    cloth->mesh.vertices = Records<uint8_t>(b, &cloth->mesh.verticesCount, N * 20);
    for (uint32_t v = 0; v < N; ++v) {
        const float x = static_cast<float>(v % CAPE_SIDE), z = static_cast<float>(v / CAPE_SIDE);
        // With four vertices a side, x runs -15, -5, 5, 15 and the height runs 15, 5, -5, -15, all
        // on the plane y = 16. Texture coordinates go from 0 to 1 in thirds.
        const float values[5] = {-15.0f + 10.0f * x, 16.0f, 15.0f - 10.0f * z, x / (CAPE_SIDE - 1), z / (CAPE_SIDE - 1)};
        std::memcpy(cloth->mesh.vertices + v * 20, values, 20);
    }
    constexpr uint32_t QUADS = (CAPE_SIDE - 1) * (CAPE_SIDE - 1);
    cloth->indices = Records<uint16_t>(b, &cloth->indicesCount, QUADS * 6);
    uint32_t at = 0;
    for (unsigned z = 0; z + 1 < CAPE_SIDE; ++z)
        for (unsigned x = 0; x + 1 < CAPE_SIDE; ++x) {
            // For the first quad a is 0 and c is 4, which gives the triangles 0, 1, 4 and 1, 5, 4.
            const uint16_t a = static_cast<uint16_t>(z * CAPE_SIDE + x), c = static_cast<uint16_t>(a + CAPE_SIDE);
            const uint16_t quad[6] = {a, static_cast<uint16_t>(a + 1), c, static_cast<uint16_t>(a + 1),
                                      static_cast<uint16_t>(c + 1), c};
            std::memcpy(cloth->indices + at, quad, sizeof quad);
            at += 6;
        }
    const char* bones[] = {"Box:Spine", "Box:Head"};
    cloth->groupBindings = Records<ModelClothGroupBindingV65>(b, &cloth->groupBindingsCount, 2);
    for (uint32_t i = 0; i < 2; ++i) {
        cloth->groupBindings[i].strippedToken = ModelBoneToken(bones[i]);
        cloth->groupBindings[i].boneName = b->Text(bones[i]);
        cloth->groupBindings[i].OBBMin[0] = -15.0f;
        cloth->groupBindings[i].OBBMax[0] = 15.0f;
    }
    // The top row hangs from the head, the rest from the spine.
    cloth->groups = Records<ModelClothMeshGroupV65>(b, &cloth->groupsCount, N);
    for (uint32_t v = 0; v < N; ++v) {
        // Each vertex has a group of its own with a single full weight of 255. Vertices 0 to 3 are
        // the row at height 15 and take binding 1, the head; the other twelve take binding 0.
        cloth->groups[v].weights = Records<ModelClothBoneWeightV65>(b, &cloth->groups[v].weightsCount, 1);
        cloth->groups[v].weights[0] = {cloth->groupBindings[v < CAPE_SIDE ? 1 : 0].strippedToken, 255};
    }
    return cloth;
}

// A cape of cloth on a two-sided material that wants normals.
void BuildCape(CModelFileBuilder* b, ModelFileContent* content) {
    auto* modl = b->New<ModelFileDataV65>();
    modl->permutations = Records<ModelPermutationDataV65>(b, &modl->permutationsCount, 1);
    modl->permutations[0].materials = Records<ModelMaterialDataV65*>(b, &modl->permutations[0].materialsCount, 1);
    auto* material = b->New<ModelMaterialDataV65>();
    material->filename = b->Wide(u"Materials/cape.tmat");
    material->materialFlags = 0x100 | 0x8;
    material->sortOrder = 10;
    modl->permutations[0].materials[0] = material;
    modl->boundingSphere = b->New<ModelBoundingSphereV65>();
    modl->boundingSphere->radius = 20.0f;
    // The result can be ignored because the cloth is already attached to modl.
    BuildCloth(b, modl);
    content->Set(MODEL_CHUNK_MODL, modl);
    content->Set(MODEL_CHUNK_GEOM, b->New<ModelFileGeometryV1>());
}

}  // namespace

// An unknown kind returns false before the content is touched. The kind must not be null, as a
// string_view is made from it.
bool ModelSampleBuildPart(CModelFileBuilder* builder, ModelFileContent* content, const char* kind) {
    const std::string_view name(kind);
    if (name == "cape") {
        BuildCape(builder, content);
        return true;
    }
    if (name != "body" && name != "arms")
        return false;
    ModelSampleBuild(builder, content);
    if (name == "arms") {
        BuildArms(builder, content);
    } else {
        ModelMeshDataV66* mesh = FirstMesh(content);
        mesh->seamVertIndices = Records<uint32_t>(builder, &mesh->seamVertIndicesCount, 1);
        // Must stay the corner that vertex 4 of the arms lands on: its x of -15 plus 30 gives 15.
        mesh->seamVertIndices[0] = 5;
    }
    return true;
}
