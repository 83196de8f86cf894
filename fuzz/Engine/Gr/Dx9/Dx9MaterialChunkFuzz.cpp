// Material files: the bytes through the pack reader, then the DX9S chunk
// through the checks a shader object makes before it uses a technique; a
// technique that passes them is walked as the object walks it (every shader
// it names registered and released, every block read to its end).

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Engine/Gr/D3d9/Tok/TokBuiltin.h"
#include "Engine/Gr/Dx9/Dx9ShaderBinary.h"
#include "Engine/Gr/Dx9/Dx9ShaderCache.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatInt.h"
#include "Engine/Gr/GrMaterialChunks.h"
#include "Services/Packfile/Packfile.h"
#include "fuzz/FuzzSeeds.h"

namespace {

// Indices into the sampler and shader tables are used here without a bound check, except for the
// vertex shader, so call this only for a technique that Dx9ShaderTechniqueHolds has accepted for
// the same material.
void Walk(const TmatDx9Material& data, const TmatDx9Technique& technique) {
    CDx9ShaderDataRegistry* registry = Dx9ShaderDataRegistryCreate();
    uint32_t sum = 0;
    for (uint32_t p = 0; p < technique.passCount; ++p) {
        const TmatDx9Pass& pass = technique.passes[p];
        for (uint32_t e = 0; e < pass.effectCount; ++e) {
            const TmatDx9Effect* effect;
            // The pointer is copied out bytewise because the array lies in packed chunk data,
            // where nothing promises the alignment a direct load would need.
            std::memcpy(&effect, reinterpret_cast<const unsigned char*>(pass.effects) + e * sizeof(void*),
                        sizeof(void*));
            for (uint32_t i = 0; i < effect->renderStateCount; ++i)
                sum += TmatWord(effect->renderStates, i);
            for (uint32_t s = 0; s < effect->samplerIndexCount; ++s) {
                const uint32_t index = TmatWord(effect->samplerIndex, s);
                // This value marks a slot with no sampler, and it must be skipped before it is
                // used as a subscript. The first seed effect has the slots {0xFFFFFFFF, 0}: the
                // first is passed over, the second reads sampler 0.
                if (index == 0xFFFFFFFF)
                    continue;
                const TmatDx9Sampler& sampler = data.samplers[index];
                for (uint32_t i = 0; i < sampler.stateCount; ++i)
                    sum += TmatWord(sampler.state, i);
            }
            // A pixel shader is required of each effect, so its index is used directly, while the
            // vertex shader below is optional.
            const uint32_t id = Dx9ShaderDataRegister(registry, data.shaders[effect->pixelShader]);
            if (!Dx9ShaderDataIsPixelShader(registry, id))
                __builtin_trap();
            Dx9ShaderDataRelease(registry, id);
            // An index at or past the shader count means that the effect names no vertex shader.
            // With the seed's two shaders, index 1 is registered and index 9 is skipped.
            if (effect->vertexShader < data.shaderCount) {
                const uint32_t vs = Dx9ShaderDataRegister(registry, data.shaders[effect->vertexShader]);
                if (Dx9ShaderDataIsPixelShader(registry, vs))
                    __builtin_trap();
                Dx9ShaderDataRelease(registry, vs);
            }
        }
    }
    // Every registration above was paired with a release, so an entry still counted here is a
    // reference that the registry failed to drop.
    if (Dx9ShaderDataCount(registry))
        __builtin_trap();
    Dx9ShaderDataRegistryDestroy(registry);
    (void)sum;
}

}  // namespace

// Seeds: a material with one technique of two effects, written by the pack writer.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        const D3d9BuiltinEntry& ps = D3D9_BUILTIN_TABLE[D3D9_BUILTIN_DEPTH_ONLY_PS];
        const D3d9BuiltinEntry& vs = D3D9_BUILTIN_TABLE[D3D9_BUILTIN_TRANSFORM_VS];
        uint32_t regs[1] = {4u << 16}, tokens[1] = {0x303EBB81};
        // Effects name shaders by their position here: 0 is the pixel shader and 1 the vertex
        // shader. The casts only drop const to suit the field type.
        TmatDx9Shader shaders[2] = {
            {ps.count, const_cast<uint32_t*>(ps.words), 0, nullptr, 0, nullptr, 3},
            {vs.count, const_cast<uint32_t*>(vs.words), 1, regs, 1, tokens, 4},
        };
        uint32_t state[3] = {(1u << 5) | (1u << 6), 2, 2};
        TmatDx9Sampler sampler = {0, 3, state, 1};
        // The count of 5 given with this array, in both effects and in the old pass, must match
        // its length.
        uint32_t blend[5] = {(1u << 19) | (1u << 20) | (1u << 27), 0, 5, 6, 1};
        uint32_t samplerIndex[2] = {0xFFFFFFFF, 0};
        uint32_t texGen[1] = {0x100};
        // The first effect uses two sampler slots and both shaders. The second has no samplers,
        // and its vertex shader index 9 lies past the two shaders, so both outcomes of that test
        // in Walk are covered.
        TmatDx9Effect effects[2] = {
            {0x2CC22, 5, blend, 2, samplerIndex, 0, 1, 1, texGen, 0, 1},
            {0x00006584D816C9EEull, 5, blend, 0, nullptr, 0, 9, 0, nullptr, 0x40, 0},
        };
        // A pass refers to its effects through an array of pointers, not an array of effects,
        // which is why Walk steps by pointer size.
        TmatDx9Effect* pointers[2] = {&effects[0], &effects[1]};
        TmatDx9Pass pass = {2, pointers};
        TmatDx9Technique technique = {"h", 1, &pass, 0x200, 0x200};
        const TmatDx9Material material = {1, &sampler, 2, shaders, 1, &technique, 0};
        IPackFile* pack = PackFileCreateEmpty(TMAT_FILE_TYPE);
        pack->WriteChunk(TMAT_CHUNK_DX9S, TMAT_DX9S_VERSION, TMAT_DX9_MATERIAL_V11, &material);
        TArray<uint8_t> image;
        pack->WriteToBuffer(&image, PACK_BITNESS_DEFAULT);
        pack->Release();
        seeds.Add(FuzzBytes(image.begin(), image.end()));

        // The same effect in DX9S version 0 (one pass of its own), for the upgrade steps.
#pragma pack(push, 1)
        struct Words {
            // Under the one-byte packing the pointer sits at offset 4, right after the count, even
            // where pointers are 8 bytes wide. Default alignment would put four bytes of padding
            // between them there.
            uint32_t count;
            uint32_t* words;
        };
        // In this version a pass carries its states and shader indices itself, with no list of
        // effects in between.
        struct PassV0 {
            Words renderState, samplerIndex;
            uint32_t pixelShader, vertexShader;
            Words texGen, texTransform;
            uint32_t vsGenFlags, passFlags;
        };
        struct TechniqueV0 {
            const char* name;
            uint32_t sortTri, passCount;
            PassV0* passes;
            uint16_t maxPsVersion, maxVsVersion;
        };
        struct SamplerV0 {
            uint32_t textureIndex;
            Words state;
        };
        struct MaterialV0 {
            uint32_t samplerCount;
            SamplerV0* samplers;
            uint32_t shaderCount;
            TmatDx9Shader* shaders;
            uint32_t techniqueCount;
            TechniqueV0* techniques;
        };
#pragma pack(pop)
        PassV0 oldPass = {{5, blend}, {2, samplerIndex}, 0, 1, {1, texGen}, {0, nullptr}, 0, 1};
        TechniqueV0 oldTechnique = {"h", 1, 1, &oldPass, 0x200, 0x200};
        SamplerV0 oldSampler = {0, {3, state}};
        const MaterialV0 old = {1, &oldSampler, 2, shaders, 1, &oldTechnique};
        pack = PackFileCreateEmpty(TMAT_FILE_TYPE);
        // The version number, the schema and the structs above must agree, since the writer learns
        // the layout of the root only from the schema.
        pack->WriteChunk(TMAT_CHUNK_DX9S, 0, GrMaterialDx9Schema(0), &old);
        // The first seed was copied into its own FuzzBytes, so the array can be emptied and used
        // again.
        image.Clear();
        pack->WriteToBuffer(&image, PACK_BITNESS_DEFAULT);
        pack->Release();
        seeds.Add(FuzzBytes(image.begin(), image.end()));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (PackFileGetType(static_cast<uint32_t>(size), data) != TMAT_FILE_TYPE)
        return 0;
    // As the material module reads a file: its chunks checked against the schemas first.
    unsigned filterCount = 0;
    const PackFilter* filters = GrMaterialChunkFilters(&filterCount);
    // The results are ordered, and only those from PACK_VALIDATE_BAD_DESCRIPTOR upwards end the
    // run; lower ones go on to the reader.
    if (PackFileValidateImage(static_cast<uint32_t>(size), data, filters, filterCount) >= PACK_VALIDATE_BAD_DESCRIPTOR)
        return 0;
    IPackFile* pack = PackFileCreate(PACKFILE_CREATE_READ_ONLY, static_cast<uint32_t>(size), data);
    if (!pack)
        return 0;
    // Older chunks come through their upgrade steps, as a material file's do.
    pack->Filter(filterCount, filters, pack);
    // The cast below assumes the current struct layout, so a chunk that is absent or still at
    // another version after the filters is not touched.
    if (pack->GetChunkVersion(TMAT_CHUNK_DX9S) == static_cast<int>(TMAT_DX9S_VERSION)) {
        uint32_t bytes = 0;
        const auto* material =
            static_cast<const TmatDx9Material*>(pack->LockChunk(TMAT_CHUNK_DX9S, TMAT_DX9S_VERSION, &bytes));
        if (material) {
            for (uint32_t t = 0; t < material->techniqueCount; ++t) {
                // Each technique is judged by itself against the chunk's size, so one that is
                // refused does not keep the later ones from being walked.
                if (Dx9ShaderTechniqueHolds(*material, bytes, t))
                    Walk(*material, material->techniques[t]);
            }
            // The material points into the locked chunk, so the unlock has to wait until the last
            // technique is done.
            pack->UnlockChunk(TMAT_CHUNK_DX9S);
        }
    }
    pack->Release();
    return 0;
}
