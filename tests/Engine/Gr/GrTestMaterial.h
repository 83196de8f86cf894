/*
 * Flattens a nested description of a material into the pointer-and-count structs that the pack
 * schema expects, serializes them, and serves the reopened chunks by shader id.
 * GrTestWriteMaterial builds the file image; CGrTestMaterials::Set calls it, reopens the image,
 * locks the shader chunk and stores both in a static map, from which Provide answers lookups. The
 * map and the installed provider belong to the class, not to an instance, so destroying one
 * instance empties the map for all. An instance therefore has to live for as long as shader
 * objects may ask for chunks.
 */
#pragma once
// Material effects for the tests: a DX9S chunk described with vectors,
// written through the pack writer into a TMAT file and read back through
// the pack reader, so that shader objects see what a material file gives
// them. A provider hands the chunks to the shader objects by shader id.

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Gr/D3d9/Tok/TokBuiltin.h"
#include "Engine/Gr/Dx9/Dx9ShaderBinary.h"
#include "Engine/Gr/GrMaterialChunks.h"
#include "Services/Packfile/Packfile.h"

// Vector sizes become the counts in the file, so an empty vector is written as a count of zero.
struct GrTestEffect {
    uint64_t token = DX9_EFFECT_DEFAULT;
    std::vector<uint32_t> renderStates = {0, 0};
    std::vector<uint32_t> samplerIndex;
    uint32_t pixelShader = 0;
    uint32_t vertexShader = 0xFFFFFFFF;  // generated
    std::vector<uint32_t> texGen;
    uint32_t vsGenFlags = 0;
    uint32_t passFlags = 0;
};

struct GrTestTechnique {
    std::string name = "h";
    // The outer vector holds the passes, each inner one the effects of that pass.
    std::vector<std::vector<GrTestEffect>> passes;
    uint16_t maxPsVersion = 0x200;
    uint16_t maxVsVersion = 0x200;
};

struct GrTestSampler {
    uint32_t textureIndex = 0;
    std::vector<uint32_t> state = {0};
    uint32_t usesBindTexture = 0;
};

struct GrTestShader {
    std::vector<uint32_t> words;
    std::vector<uint32_t> registers;
    std::vector<uint32_t> tokens;
    // Written as given; it is not derived from the number of words.
    uint16_t instructionCount = 0;
};

// The built-in shaders as material shaders.
inline GrTestShader GrTestBuiltinShader(unsigned index, uint16_t instructions = 1) {
    // The index is not checked, so it has to be a valid position in the built-in table.
    const D3d9BuiltinEntry& entry = D3D9_BUILTIN_TABLE[index];
    GrTestShader shader;
    // Copies the words out of the table; registers and tokens stay empty and are written with zero
    // counts.
    shader.words.assign(entry.words, entry.words + entry.count);
    shader.instructionCount = instructions;
    return shader;
}

struct GrTestMaterial {
    std::vector<GrTestSampler> samplers;
    std::vector<GrTestShader> shaders = {GrTestBuiltinShader(D3D9_BUILTIN_DEPTH_ONLY_PS)};
    // Empty by default, so a test has to add a technique before the material has any pass.
    std::vector<GrTestTechnique> techniques;
    uint32_t useLegacyBindTextures = 0;
};

// The TMAT file image of a material; with a GRMT header (in the given
// version's schema) when one is given.
inline void GrTestWriteMaterial(const GrTestMaterial& in, TArray<uint8_t>* image, const void* grmt = nullptr,
                                const PackFieldDef* grmtSchema = nullptr, uint32_t grmtVersion = 6) {
    // The structs built from here on borrow the input's vectors and strings instead of copying
    // them, so the input must stay unchanged until the chunk is written. The const_casts only
    // satisfy the non-const pointer fields.
    std::vector<TmatDx9Sampler> samplers;
    for (const GrTestSampler& s : in.samplers)
        samplers.push_back({s.textureIndex, static_cast<uint32_t>(s.state.size()),
                            const_cast<uint32_t*>(s.state.data()), s.usesBindTexture});
    std::vector<TmatDx9Shader> shaders;
    for (const GrTestShader& s : in.shaders)
        shaders.push_back({static_cast<uint32_t>(s.words.size()), const_cast<uint32_t*>(s.words.data()),
                           static_cast<uint32_t>(s.registers.size()), const_cast<uint32_t*>(s.registers.data()),
                           static_cast<uint32_t>(s.tokens.size()), const_cast<uint32_t*>(s.tokens.data()),
                           s.instructionCount});
    // One inner vector per pass, flat across all techniques: with techniques of two and one
    // passes, entries 0 and 1 belong to the first and entry 2 to the second.
    std::vector<std::vector<TmatDx9Effect>> effects;
    std::vector<std::vector<TmatDx9Effect*>> effectPointers;
    std::vector<std::vector<TmatDx9Pass>> passes(in.techniques.size());
    for (const GrTestTechnique& t : in.techniques) {
        for (const std::vector<GrTestEffect>& pass : t.passes) {
            effects.emplace_back();
            for (const GrTestEffect& e : pass)
                effects.back().push_back({e.token, static_cast<uint32_t>(e.renderStates.size()),
                                          const_cast<uint32_t*>(e.renderStates.data()),
                                          static_cast<uint32_t>(e.samplerIndex.size()),
                                          const_cast<uint32_t*>(e.samplerIndex.data()), e.pixelShader, e.vertexShader,
                                          static_cast<uint32_t>(e.texGen.size()),
                                          const_cast<uint32_t*>(e.texGen.data()), e.vsGenFlags, e.passFlags});
        }
    }
    // Effect addresses are taken in a second round, once no effect vector grows any more; a
    // push_back after that could move the effects and leave the pointers dangling.
    effectPointers.resize(effects.size());
    for (size_t i = 0; i < effects.size(); ++i) {
        for (TmatDx9Effect& e : effects[i])
            effectPointers[i].push_back(&e);
    }
    std::vector<TmatDx9Technique> techniques;
    // Runs on across techniques without a reset, matching the order in which the effects were
    // flattened above.
    size_t passIndex = 0;
    for (size_t t = 0; t < in.techniques.size(); ++t) {
        for (size_t p = 0; p < in.techniques[t].passes.size(); ++p, ++passIndex)
            passes[t].push_back({static_cast<uint32_t>(effectPointers[passIndex].size()), effectPointers[passIndex].data()});
        // The pass array's address is taken only after the technique's last pass was added, since
        // adding more could reallocate it.
        techniques.push_back({in.techniques[t].name.c_str(), static_cast<uint32_t>(passes[t].size()),
                              passes[t].data(), in.techniques[t].maxPsVersion, in.techniques[t].maxVsVersion});
    }
    const TmatDx9Material material = {static_cast<uint32_t>(samplers.size()), samplers.data(),
                                      static_cast<uint32_t>(shaders.size()),  shaders.data(),
                                      static_cast<uint32_t>(techniques.size()), techniques.data(),
                                      in.useLegacyBindTextures};
    IPackFile* pack = PackFileCreateEmpty(TMAT_FILE_TYPE);
    if (grmt)
        pack->WriteChunk(GrFourCc('G', 'R', 'M', 'T'), grmtVersion, grmtSchema, grmt);
    pack->WriteChunk(TMAT_CHUNK_DX9S, TMAT_DX9S_VERSION, TMAT_DX9_MATERIAL_V11, &material);
    pack->WriteToBuffer(image, PACK_BITNESS_DEFAULT);
    pack->Release();
}

// Materials by shader id, read back from their files.
class CGrTestMaterials {
public:
    CGrTestMaterials() { Dx9ShaderSetChunkProvider(&Provide); }
    // Takes the shader chunks back after the material module's start-up
    // installed its own provider.
    void Reinstall() { Dx9ShaderSetChunkProvider(&Provide); }
    ~CGrTestMaterials() {
        // The provider goes first, so that no lookup can reach a pack that is being released.
        Dx9ShaderSetChunkProvider(nullptr);
        for (auto& entry : s_packs) {
            entry.second.pack->UnlockChunk(TMAT_CHUNK_DX9S);
            entry.second.pack->Release();
        }
        s_packs.clear();
    }
    // A copy's destructor would remove the provider and empty the shared map while the original is
    // still in use.
    CGrTestMaterials(const CGrTestMaterials&) = delete;
    CGrTestMaterials& operator=(const CGrTestMaterials&) = delete;

    // The material of a shader id; false when its file does not read back.
    static bool Set(uint32_t shaderId, const GrTestMaterial& material, uint32_t shaderFlags = 0) {
        TArray<uint8_t> image;
        GrTestWriteMaterial(material, &image);
        IPackFile* pack = PackFileCreate(PACKFILE_CREATE_READ_ONLY, image.Count(), image.Data());
        // Returning here leaves an earlier material of the same id in place.
        if (!pack)
            return false;
        uint32_t size = 0;
        // Asks for version 11, the layout of the schema used for writing, which the cast to
        // TmatDx9Material relies on.
        const auto* chunk = static_cast<const TmatDx9Material*>(pack->LockChunk(TMAT_CHUNK_DX9S, 11, &size));
        const auto before = s_packs.find(shaderId);
        if (before != s_packs.end()) {  // a new material for the id: the old file goes
            before->second.pack->UnlockChunk(TMAT_CHUNK_DX9S);
            before->second.pack->Release();
        }
        // Stored even when the chunk is null, so that the pack still has an owner that releases it
        // later.
        s_packs[shaderId] = {pack, chunk, size, shaderFlags};
        return chunk != nullptr;
    }

private:
    // Holds the pack reference and the chunk's lock until the id is replaced or the destructor
    // runs.
    struct Entry {
        IPackFile* pack;
        const TmatDx9Material* chunk;
        uint32_t bytes;
        uint32_t flags;
    };
    static bool Provide(uint32_t shaderId, const TmatDx9Material** chunk, uint32_t* bytes, uint32_t* flags) {
        const auto found = s_packs.find(shaderId);
        // For an unknown id the outputs are left untouched.
        if (found == s_packs.end())
            return false;
        *chunk = found->second.chunk;
        *bytes = found->second.bytes;
        *flags = found->second.flags;
        return true;
    }
    // Static because the provider is a plain function without an instance to look in.
    static inline std::map<uint32_t, Entry> s_packs;
};
