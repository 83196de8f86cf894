// Reads arbitrary bytes as a model file the way the loader does: the type
// check, the pack file, the chunk filters, the fetch, validation, and the
// kit blob of every animation that validation kept; then walks what is left.
// Whatever the bytes, nothing may crash, assert or read out of bounds.

#include <cstdint>
#include <cstring>

#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Engine/Model/Kit/KitAnimation.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Engine/ModelFileFormat/ModelFormatValidate.h"
#include "Engine/ModelFileFormat/ModelFormatWriter.h"
#include "fuzz/FuzzSeeds.h"

namespace {

// Volatile, so the compiler cannot drop reads whose values are otherwise unused.
volatile uint32_t s_sink;

template <class T>
T* Lock(IPackFile* pack, uint32_t code, unsigned version) {
    // Needed only as an output argument; callers go by whether the returned pointer is null.
    uint32_t size;
    return static_cast<T*>(pack->LockChunk(code, version, &size));
}

// Expects chunks that have passed validation. Indices are followed without a bounds check here, so
// one that validation should have refused shows up as a bad read under a sanitizer.
void Walk(const ModelFileChunks& chunks, unsigned width) {
    if (chunks.geom)
        for (uint32_t i = 0; i < chunks.geom->meshesCount; ++i)
            if (const ModelMeshDataV66* mesh = chunks.geom->meshes[i]) {
                const ModelMeshGeometryV1* g = mesh->geometry;
                // Reads the first byte of each indexed vertex: index 3 with a stride of 32 reads
                // byte 96.
                for (uint32_t k = 0; k < g->indices.indicesCount; ++k)
                    s_sink = s_sink + g->verts.mesh.vertices[g->indices.indices[k] * ModelVertexStride(g->verts.mesh.fvf)];
            }
    if (chunks.anim && chunks.anim->bank) {
        ModelFileAnimationBankV25* bank = chunks.anim->bank;
        for (uint32_t i = 0; i < bank->animationsCount; ++i) {
            // A slot in the bank may be null, so each one is tested before use.
            if (!bank->animations[i])
                continue;
            // The first variant index is used as a slot number in the same bank. The slot it names
            // may be empty, so it is compared with null and not followed.
            if (bank->animations[i]->variantCount)
                s_sink = s_sink + (bank->animations[bank->animations[i]->variantIndices[0]] != nullptr);
            void* owned = nullptr;
            // The animation is read before owned is freed, since it may lie in that memory. The
            // free sits outside the condition so that it also runs when the load returns null.
            if (const KitAnimation* animation = KitAnimationLoad(&bank->animations[i]->data, width, &owned))
                s_sink = s_sink + animation->trackGroupCount;
            MEM_FREE(owned);
        }
        TArray<uint64_t> tokens;
        TArray<float> durations;
        // Runs once over the whole bank, after the single animations; the lists it fills are
        // thrown away.
        ModelFileListAnimations(*bank, width, &tokens, &durations, nullptr, nullptr, nullptr);
    }
    if (chunks.modl)
        for (uint32_t p = 0; p < chunks.modl->permutationsCount; ++p)
            for (uint32_t m = 0; m < chunks.modl->permutations[p].materialsCount; ++m)
                if (const ModelMaterialDataV65* material = chunks.modl->permutations[p].materials[m])
                    s_sink = s_sink + ModelUtilGrSortOrder(*material);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // One sample for each pointer size, so that the seeds reach both the 4-byte and the 8-byte
        // width.
        for (unsigned bitness : {PACK_BITNESS_32, PACK_BITNESS_64}) {
            CModelFileBuilder builder(bitness);
            ModelFileContent content;
            ModelSampleBuild(&builder, &content);
            TArray<uint8_t> bytes;
            ModelFileWrite(content, bitness, &bytes);
            seeds.Add(FuzzBytes(bytes.begin(), bytes.end()));
        }
        // A skinned vertex naming a bone past its mesh's bindings (and its
        // skeleton): validation drops the mesh.
        CModelFileBuilder builder(PACK_BITNESS_32);
        ModelFileContent content;
        ModelSampleBuild(&builder, &content);
        // The record is edited in place before it is written, which is why the const is cast away.
        auto* geom = static_cast<ModelFileGeometryV1*>(const_cast<void*>(content.Get(MODEL_CHUNK_GEOM)));
        if (geom && geom->meshesCount && geom->meshes[0]) {
            ModelMeshDataV66& mesh = *geom->meshes[0];
            ModelVertexBlock& block = mesh.geometry->verts.mesh;
            // The bone element is present only if the format has it, and the write needs at least
            // one vertex. With 3 bindings the first bone byte becomes 10, where 2 is the highest
            // valid one.
            if ((block.fvf & GR_FVF_GROUP) && mesh.geometry->verts.vertexCount)
                block.vertices[ModelVertexElementOffset(block.fvf, GR_FVF_GROUP)] =
                    static_cast<uint8_t>(mesh.boneBindingsCount + 7);
        }
        TArray<uint8_t> bytes;
        ModelFileWrite(content, PACK_BITNESS_32, &bytes);
        seeds.Add(FuzzBytes(bytes.begin(), bytes.end()));
    });
    ErrorSetHandler([](ErrorRecord*) -> bool { __builtin_trap(); }, nullptr, 0, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The size limit is tested first, so the cast to 32 bits cannot cut anything off.
    if (size > (1u << 20) || PackFileGetType(static_cast<uint32_t>(size), data) != MODEL_FILE_TYPE)
        return 0;
    IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(size), data);
    if (!pack)
        return 0;
    // A failure here or in validation skips the walk but still reaches the release below.
    if (ModelFileApplyChunkFilters(pack)) {
        ModelFileChunks chunks;
        chunks.modl = Lock<ModelFileDataV65>(pack, MODEL_CHUNK_MODL, MODEL_VERSION_MODL);
        chunks.anim = Lock<ModelFileAnimationV25>(pack, MODEL_CHUNK_ANIM, MODEL_VERSION_ANIM);
        chunks.coll = Lock<ModelFileCollisionV10>(pack, MODEL_CHUNK_COLL, MODEL_VERSION_COLL);
        chunks.skel = Lock<ModelFileSkeletonV1>(pack, MODEL_CHUNK_SKEL, MODEL_VERSION_SKEL);
        chunks.geom = Lock<ModelFileGeometryV1>(pack, MODEL_CHUNK_GEOM, MODEL_VERSION_GEOM);
        const unsigned width = pack->Is64Bit() ? 8 : 4;
        if (ModelFileValidate(&chunks, width))
            Walk(chunks, width);
    }
    // Comes after the walk, because the chunk pointers were obtained from this pack.
    pack->Release();
    return 0;
}
