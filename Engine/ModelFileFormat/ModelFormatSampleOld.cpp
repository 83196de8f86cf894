// The sample model as the oldest tools that kept animations in the model
// data wrote it: one model data chunk at version 6 holding the skeleton, the
// materials, the box mesh as a kit mesh, the animations and a collision cube.

#include <array>
#include <cstring>
#include <initializer_list>

#include "Engine/ModelFileFormat/ModelFormatRecord.h"
#include "Engine/ModelFileFormat/ModelFormatUpgrade.h"
#include "Engine/ModelFileFormat/ModelFormatUpgradeKit.h"
#include "Engine/ModelFileFormat/ModelFormatWriter.h"
#include "Services/Token/Token.h"

namespace modl_sample_old {

void CopyMembers(const CModelRecord& from, const CModelRecord& to, std::initializer_list<const char*> names) {
    for (const char* name : names)
        to.CopyMember(from, name);
}

void Materials(CTempHeap* heap, const ModelFileDataV65& sample, const CModelRecord& root) {
    const ModelPermutationDataV65& permutation = sample.permutations[0];
    root.Make(heap, "materials", 1);
    const CModelRecord from(MODEL_MATERIAL_DATA_V65, permutation.materials[0]);
    const CModelRecord to = root.Element("materials", 0);
    CopyMembers(from, to, {"token", "filename", "materialFlags", "sortOrder", "texCoordCount"});
    const uint32_t textures = from.Count("textures");
    to.Make(heap, "textures", textures);
    for (uint32_t t = 0; t < textures; ++t) {
        const CModelRecord a = from.Element("textures", t);
        const CModelRecord b = to.Element("textures", t);
        CopyMembers(a, b, {"filename", "textureFlags", "token", "blitId", "uvPSInputIndex"});
        b.Set<uint8_t>("uvAnimId", static_cast<uint8_t>(a.Get<uint32_t>("uvAnimId")));
    }
}

void Model(CTempHeap* heap, const ModelFileSkeletonV1& sample, const CModelRecord& root) {
    const ModelSkeletonDataV63& data = *sample.skeletonData;
    const ModelGrannySkeletonV1& bones = *data.grannyModel->Skeleton;
    const CModelRecord model = root.Make(heap, "model");
    model.Set<const char*>("Name", data.grannyModel->Name);
    model.Set<ModelTransformData>("InitialPlacement", data.grannyModel->InitialPlacement);
    model.Set<std::array<float, 3>>("center", {0, 0, 0});
    model.Set<float>("radius", 26.0f);
    model.SetArray("boneFlags", data.boneFlagsCount, data.boneFlags);
    model.SetArray("trackMasks", data.trackMasksCount, data.trackMasks);
    const CModelRecord skeleton = model.Make(heap, "Skeleton");
    skeleton.Set<const char*>("Name", bones.Name);
    skeleton.Set<uint32_t>("LODType", bones.LODType);
    skeleton.SetArray("Bones", bones.BonesCount, bones.Bones);
    root.SetArray("boneConstraints", 0, nullptr);
}

// The box as a kit mesh: position, weights, bone bytes and one texture set,
// the packed vertex of the sample's format.
void Mesh(CTempHeap* heap, const ModelFileGeometryV1& sample, unsigned pointerSize, const CModelRecord& root) {
    static const KitMemberDef VERTEX[] = {
        {KIT_MEMBER_REAL32, "Position", nullptr, 3},
        {KIT_MEMBER_UINT8, "BoneWeights", nullptr, 4},
        {KIT_MEMBER_UINT8, "BoneIndices", nullptr, 4},
        {KIT_MEMBER_REAL32, "TextureCoordinates0", nullptr, 2},
        {},
    };
    const ModelMeshDataV66& from = *sample.meshes[0];
    const ModelMeshGeometryV1& geometry = *from.geometry;
    KitVertexData vertices = {VERTEX, geometry.verts.vertexCount, geometry.verts.mesh.vertices};
    KitMeshTopology topology = {geometry.indices.indicesCount, geometry.indices.indices};
    int32_t materialIndex = 0;
    KitMaterial material = {"box", KIT_INT32_TYPE, reinterpret_cast<uint8_t*>(&materialIndex)};
    KitMaterialBinding binding = {&material};
    KitBoneBinding bones[3] = {{"Box:Root"}, {"Box:Spine"}, {"Box:Head"}};
    const KitStoredMesh mesh = {"box", &vertices, &topology, 1, &binding, 3, bones};
    TArray<uint8_t> blob;
    TArray<uint32_t> pointers;
    ModelKitMeshWrite(mesh, pointerSize, &blob, &pointers);

    const CModelRecord to = root.Make(heap, "meshes", 1);
    to.Set<uint64_t>("meshName", from.meshName);
    to.Set<std::array<float, 3>>("minBound", {from.minBound[0], from.minBound[1], from.minBound[2]});
    to.Set<std::array<float, 3>>("maxBound", {from.maxBound[0], from.maxBound[1], from.maxBound[2]});
    to.SetArray("lods", geometry.lodsCount, geometry.lods);
    const CModelRecord kit = to.Child("grannyMesh");
    void* bytes = heap->AllocAligned(blob.Count(), 8);
    std::memcpy(bytes, blob.Data(), blob.Count());
    void* table = heap->AllocAligned(4 * size_t{pointers.Count()}, 4);
    std::memcpy(table, pointers.Data(), 4 * size_t{pointers.Count()});
    kit.SetArray("animation", blob.Count(), bytes);
    kit.SetArray("pointers", pointers.Count(), table);
}

void Animations(CTempHeap* heap, const ModelFileAnimationV25& sample, const CModelRecord& root) {
    const ModelFileAnimationBankV25& bank = *sample.bank;
    root.Make(heap, "animations", bank.animationsCount);
    for (uint32_t i = 0; i < bank.animationsCount; ++i) {
        const ModelAnimationDataV33& from = *bank.animations[i];
        const CModelRecord to = root.Element("animations", i);
        to.Set<uint64_t>("token", from.token);
        to.Set<float>("moveSpeed", from.moveSpeed);
        to.Child("animation").SetArray("animation", from.data.animationCount, from.data.animation);
    }
    const CModelRecord collision = root.Make(heap, "collisionData");
    const CModelRecord cube = collision.Make(heap, "cubes");
    const std::array<float, 12> transform = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, -5};
    std::memcpy(cube.Data(), transform.data(), sizeof(transform));
}

}  // namespace modl_sample_old

void ModelSampleWriteVersion6(unsigned bitness, TArray<uint8_t>* image) {
    using namespace modl_sample_old;
    CModelFileBuilder builder(bitness);
    ModelFileContent content;
    ModelSampleBuild(&builder, &content);
    CTempHeap heap(4096);
    const CModelRecord root = CModelRecord::New(&heap, ModelFileChunkSchema(MODEL_CHUNK_MODL, 6));
    Materials(&heap, *static_cast<const ModelFileDataV65*>(content.Get(MODEL_CHUNK_MODL)), root);
    Model(&heap, *static_cast<const ModelFileSkeletonV1*>(content.Get(MODEL_CHUNK_SKEL)), root);
    Mesh(&heap, *static_cast<const ModelFileGeometryV1*>(content.Get(MODEL_CHUNK_GEOM)), builder.KitPointerSize(),
         root);
    Animations(&heap, *static_cast<const ModelFileAnimationV25*>(content.Get(MODEL_CHUNK_ANIM)), root);
    const CModelRecord properties = root.Make(&heap, "properties");
    auto* shiny = static_cast<uint64_t*>(heap.AllocAligned(8, 8));
    *shiny = Token64("shiny").Bits();
    properties.SetArray("boolTokens", 1, shiny);

    IPackFile* pack = PackFileCreateEmpty(MODEL_FILE_TYPE);
    ModelFileWriteChunkAt(pack, MODEL_CHUNK_MODL, 6, root.Data());
    pack->WriteToBuffer(image, bitness);
    pack->Release();
}
