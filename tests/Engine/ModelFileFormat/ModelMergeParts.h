/*
 * Builds small part models from a few numbers, passes them through the writer and the reader, and
 * merges the results for the tests to inspect. A test first collects materials, meshes and an
 * optional change on a part, then calls Write, which builds the records, applies the change last
 * and reads the image back. The records a part hands out exist only after that call. The result
 * type gathers them from several parts, in the order given, and runs the merge into its own heap,
 * so it has to outlive any merged record a test looks at. Its byte accessors find weights and bone
 * indices from the merged mesh's own format, which may differ from the format of the parts.
 */
#pragma once
// Part models for the merge tests, made by the writer and read back: meshes
// described by a few numbers (format, vertices, bound bones, reduced levels,
// material slot, seams), materials by their file names, and a place to add
// any other record before the part is written.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Gr/GrFvf.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Engine/ModelFileFormat/ModelMerge.h"
#include "tests/Engine/ModelFileFormat/ModelTestFiles.h"

// A vertex takes 28 bytes: position at 0, weights at 12, bone indices at 16, texture coordinates
// at 20. Several tests write to these offsets directly, so adding an element here breaks them.
constexpr uint32_t MERGE_TEST_SKINNED = GR_FVF_POSITION | GR_FVF_WEIGHTS | GR_FVF_GROUP | GR_FVF_TEXCOORD_SET;
// 20 bytes a vertex: three floats of position and two of texture coordinates. The cloth tests fill
// such vertices as five floats.
constexpr uint32_t MERGE_TEST_RIGID = GR_FVF_POSITION | GR_FVF_TEXCOORD_SET;

// The defaults describe a single skinned triangle at the origin with no bindings, no reduced
// levels and the first material slot.
struct MergeTestMesh {
    uint32_t fvf = MERGE_TEST_SKINNED;
    uint32_t vertices = 3;
    std::vector<std::string> bones;  // bound bone names; vertex v weighs fully on bone v % count
    uint32_t lods = 0;               // reduced levels, each the first triangle
    uint32_t material = 0;           // slot of the part's permutation
    // Vertex indices, written as they are given; nothing here checks that they lie within the
    // mesh.
    std::vector<uint32_t> seams;
    float x = 0.0f;  // vertex v sits at (x + v, y, 0)
    float y = 0.0f;
};

// Bone names whose tokens differ: a letter pair after the prefix.
inline std::vector<std::string> MergeTestBones(const char* prefix, unsigned count) {
    std::vector<std::string> bones;
    // Index 0 gives "aa" and index 27 gives "bb". Two letters are enough for 26 * 26 = 676 names.
    for (unsigned i = 0; i < count; ++i)
        bones.push_back(std::string(prefix) + static_cast<char>('a' + i / 26) + static_cast<char>('a' + i % 26));
    return bones;
}

class CMergeTestPart {
public:
    CMergeTestPart() : m_builder(PACK_BITNESS_64) {}

    CModelFileBuilder& Builder() { return m_builder; }
    // Material slots of the part's one permutation; null names leave a slot empty.
    void Materials(const std::vector<const char16_t*>& files) { m_materials = files; }
    void Mesh(const MergeTestMesh& desc) { m_meshes.push_back(desc); }
    // Changes the records before they are written.
    void Change(std::function<void(CModelFileBuilder&, ModelFileDataV65&, ModelFileGeometryV1&)> change) {
        // There is one slot for the change, so a second call replaces the first.
        m_change = std::move(change);
    }
    ModelMeshDataV66* BuildMesh(const MergeTestMesh& desc);

    // Written and read back; the records live as long as the part.
    void Write() {
        auto* modl = m_builder.New<ModelFileDataV65>();
        modl->permutationsCount = 1;
        modl->permutations = m_builder.New<ModelPermutationDataV65>();
        modl->permutations[0].materialsCount = static_cast<uint32_t>(m_materials.size());
        modl->permutations[0].materials = m_builder.New<ModelMaterialDataV65*>(static_cast<uint32_t>(m_materials.size()));
        for (size_t i = 0; i < m_materials.size(); ++i)
            if (m_materials[i]) {
                auto* material = m_builder.New<ModelMaterialDataV65>();
                material->filename = m_builder.Wide(m_materials[i]);
                // The same for every material, so two materials of a test differ by file name
                // unless a change sets them apart further.
                material->sortOrder = 1;
                modl->permutations[0].materials[i] = material;
            }
        auto* geom = m_builder.New<ModelFileGeometryV1>();
        geom->meshesCount = static_cast<uint32_t>(m_meshes.size());
        geom->meshes = m_builder.New<ModelMeshDataV66*>(geom->meshesCount);
        for (size_t i = 0; i < m_meshes.size(); ++i)
            geom->meshes[i] = BuildMesh(m_meshes[i]);
        // Runs after the meshes are built and before anything is written, so a change finds
        // finished records and may resize, replace or damage any of them.
        if (m_change)
            m_change(m_builder, *modl, *geom);
        ModelFileContent content;
        content.Set(MODEL_CHUNK_MODL, modl);
        content.Set(MODEL_CHUNK_GEOM, geom);
        TArray<uint8_t> bytes;
        ModelFileWrite(content, PACK_BITNESS_64, &bytes);
        // The written bytes are in a local array, so they are copied into the part, which keeps
        // them for as long as the reader made from them.
        m_image.assign(bytes.begin(), bytes.end());
        m_read = std::make_unique<CModelTestRead>(m_image);
    }
    // Needs Write to have run, since there is no reader before it.
    const ModelFileDataV65* Data() const { return m_read->chunks.modl; }
    const ModelFileGeometryV1* Geometry() const { return m_read->chunks.geom; }

private:
    CModelFileBuilder m_builder;
    // One slot by default, so that a mesh with material 0 finds a material without a call to
    // Materials.
    std::vector<const char16_t*> m_materials = {u"Materials/skin.tmat"};
    std::vector<MergeTestMesh> m_meshes;
    std::function<void(CModelFileBuilder&, ModelFileDataV65&, ModelFileGeometryV1&)> m_change;
    // Declared before m_read and therefore destroyed after it.
    std::vector<uint8_t> m_image;
    std::unique_ptr<CModelTestRead> m_read;
};

inline ModelMeshDataV66* CMergeTestPart::BuildMesh(const MergeTestMesh& desc) {
    CModelFileBuilder& b = m_builder;
    const uint32_t stride = GrFvfCalcStride(desc.fvf);
    auto* geometry = b.New<ModelMeshGeometryV1>();
    geometry->verts.vertexCount = desc.vertices;
    geometry->verts.mesh.fvf = desc.fvf;
    geometry->verts.mesh.verticesCount = stride * desc.vertices;
    geometry->verts.mesh.vertices = b.New<uint8_t>(stride * desc.vertices);
    const uint32_t bones = static_cast<uint32_t>(desc.bones.size());
    for (uint32_t v = 0; v < desc.vertices; ++v) {
        uint8_t* vertex = geometry->verts.mesh.vertices + v * stride;
        const float p[3] = {desc.x + static_cast<float>(v), desc.y, 0.0f};
        std::memcpy(vertex, p, 12);
        if (desc.fvf & GR_FVF_WEIGHTS) {
            // On a little-endian machine the first of the four weight bytes becomes 255 and the
            // others 0, which puts the full weight on the first influence.
            const uint32_t weights = 0xFF;
            std::memcpy(vertex + ModelVertexElementOffset(desc.fvf, GR_FVF_WEIGHTS), &weights, 4);
        }
        // Bones are dealt out in turn: with two bones, vertices 0, 2 and 4 go to the first and 1,
        // 3 and 5 to the second. A mesh without bones takes index 0, which also avoids a division
        // by zero.
        if (desc.fvf & GR_FVF_GROUP)
            vertex[ModelVertexElementOffset(desc.fvf, GR_FVF_GROUP)] = static_cast<uint8_t>(bones ? v % bones : 0);
    }
    // Just whole triangles are listed. Ten vertices give three triangles and nine indices, and the
    // tenth vertex stays in the mesh without being drawn.
    const uint32_t triangles = desc.vertices / 3;
    geometry->indices.indicesCount = triangles * 3;
    geometry->indices.indices = b.New<uint16_t>(triangles * 3);
    for (uint32_t i = 0; i < triangles * 3; ++i)
        geometry->indices.indices[i] = static_cast<uint16_t>(i);
    geometry->lodsCount = desc.lods;
    geometry->lods = b.New<ModelMeshIndexDataV1>(desc.lods);
    // Every level is the triangle 0, 1, 2, so a level has 3 indices however large the mesh is. A
    // test can then tell a level's list from the main list of a larger mesh by its count.
    for (uint32_t l = 0; l < desc.lods; ++l) {
        geometry->lods[l].indicesCount = 3;
        geometry->lods[l].indices = b.New<uint16_t>(3);
        for (uint16_t i = 0; i < 3; ++i)
            geometry->lods[l].indices[i] = i;
    }
    auto* mesh = b.New<ModelMeshDataV66>();
    mesh->geometry = geometry;
    mesh->materialIndex = desc.material;
    mesh->materialName = b.Text("skin");
    mesh->maxBound[0] = desc.x + static_cast<float>(desc.vertices);
    mesh->minBound[0] = desc.x;
    mesh->boneBindingsCount = bones;
    mesh->boneBindings = b.New<uint64_t>(bones);
    mesh->boundsCount = bones;
    // Bounds run parallel to the bindings, entry i of one belonging to entry i of the other.
    mesh->bounds = b.New<GrBoundData>(bones);
    for (uint32_t i = 0; i < bones; ++i) {
        // The token leaves out a prefix that ends in a colon, so "Arm:Bc" and "Leg:Bc" bind the
        // same bone.
        mesh->boneBindings[i] = ModelBoneToken(desc.bones[i].c_str());
        mesh->bounds[i].center[0] = desc.x;
        mesh->bounds[i].boxExtent[0] = 1.0f;
    }
    mesh->seamVertIndicesCount = static_cast<uint32_t>(desc.seams.size());
    mesh->seamVertIndices = b.New<uint32_t>(mesh->seamVertIndicesCount);
    for (size_t i = 0; i < desc.seams.size(); ++i)
        mesh->seamVertIndices[i] = desc.seams[i];
    return mesh;
}

// The merge of written parts, in one heap.
struct CMergeTestResult {
    CTempHeap heap{4096, 1, 0};
    ModelFileDataV65* data = nullptr;
    ModelFileGeometryV1* geometry = nullptr;

    void Merge(const std::vector<CMergeTestPart*>& parts, uint32_t flags = 0, const ModelSkeletonDataV63* skeleton = nullptr,
               const std::vector<ModelMergeMorphWeight>& weights = {}, uint64_t token = 0) {
        // The two arrays are parallel, one entry a part, and their order is the part order that
        // the merge follows for vertices, materials and obstacles.
        std::vector<const ModelFileDataV65*> data_;
        std::vector<const ModelFileGeometryV1*> geometry_;
        for (CMergeTestPart* part : parts) {
            data_.push_back(part->Data());
            geometry_.push_back(part->Geometry());
        }
        ModelFileMergeData(&heap, static_cast<uint32_t>(parts.size()), data_.data(), geometry_.data(), skeleton, flags,
                           static_cast<uint32_t>(weights.size()), weights.data(), 0, &data, &geometry, token);
    }
    const ModelMeshDataV66& Mesh(unsigned i) const { return *geometry->meshes[i]; }
    // Bone index and weight of influence k of vertex v of merged mesh m.
    uint8_t Bone(unsigned m, uint32_t v, unsigned k = 0) const { return Byte(m, v, GR_FVF_GROUP, k); }
    uint8_t Weight(unsigned m, uint32_t v, unsigned k = 0) const { return Byte(m, v, GR_FVF_WEIGHTS, k); }
    uint8_t Byte(unsigned m, uint32_t v, uint32_t element, unsigned k) const {
        // The stride and the offset come from the merged format, because a merge can widen a rigid
        // vertex or add elements to it. k counts the four influences from 0 to 3.
        const ModelVertexBlock& block = Mesh(m).geometry->verts.mesh;
        return block.vertices[v * GrFvfCalcStride(block.fvf) + ModelVertexElementOffset(block.fvf, element) + k];
    }
};
