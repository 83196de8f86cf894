// Shader objects from DX9S chunks: the technique choice, the checks of the
// chunk, the runtime passes with their sampler blocks, applying a pass and
// the vertex side of a draw.

#include "Engine/Gr/Dx9/Dx9ShaderBinary.h"

#include <bit>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/D3d9/D3d9Api.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dev/GrDevInt.h"
#include "Engine/Gr/Dx9/Dx9Check.h"
#include "Engine/Gr/Dx9/Dx9Context.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dx9/Dx9Enum.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/Dx9/Dx9ShaderCache.h"
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"
#include "Engine/Gr/Dx9/Dx9ShaderInt.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrMaterialChunks.h"

namespace {

// Supplies the chunk for a shader id. Create reads it when an object is made, so changing it
// leaves existing objects with the chunk they already hold. While it is null, every Create stops
// early and Dx9ShaderGet returns null.
Dx9ShaderChunkProc s_chunkProvider = nullptr;

// Marks an empty sampler slot, both in the chunk and in the runtime sampler states, and doubles as
// "no technique chosen" in m_technique.
constexpr uint32_t NO_BLOCK = 0xFFFFFFFF;
// Bit of an effect's passFlags that keeps the anisotropy override away from all its samplers.
constexpr uint32_t PASS_NO_ANISOTROPY = 0x10000;

// The fall-backs of a token, the token itself first; the default closes every chain.
unsigned TokenChain(uint64_t token, uint64_t chain[3]) {
    unsigned n = 0;
    chain[n++] = token;
    if (token == DX9_EFFECT_DEFAULT)
        return n;
    if (token == DX9_EFFECT_TOKEN_2)
        chain[n++] = DX9_EFFECT_TOKEN_7;
    else if (token == DX9_EFFECT_TOKEN_3)
        chain[n++] = DX9_EFFECT_TOKEN_5;
    else if (token == DX9_EFFECT_TOKEN_4)
        chain[n++] = DX9_EFFECT_TOKEN_1;
    chain[n++] = DX9_EFFECT_DEFAULT;
    return n;
}

// The tokens Preload walks through; an effect with a token outside this list gets its shaders on
// first use instead.
constexpr uint64_t KNOWN_TOKENS[8] = {DX9_EFFECT_DEFAULT, DX9_EFFECT_TOKEN_1, DX9_EFFECT_TOKEN_2, DX9_EFFECT_TOKEN_3,
                                      DX9_EFFECT_TOKEN_4, DX9_EFFECT_TOKEN_5, DX9_EFFECT_TOKEN_6, DX9_EFFECT_TOKEN_7};

// Copies the token out bytewise, so the chunk need not align it for a 64-bit read.
uint64_t EffectToken(const TmatDx9Effect* effect) {
    uint64_t token;
    std::memcpy(&token, &effect->token, sizeof(token));
    return token;
}

// Reads entry i of the pass's pointer array bytewise, for the same alignment reason. The caller
// keeps i below effectCount; the result can be null until TechniqueHolds has passed the technique.
const TmatDx9Effect* EffectAt(const TmatDx9Pass& pass, uint32_t i) {
    const TmatDx9Effect* effect;
    std::memcpy(&effect, reinterpret_cast<const unsigned char*>(pass.effects) + i * sizeof(void*), sizeof(void*));
    return effect;
}

// ---- Checks of the chunk --------------------------------------------------------------------

bool BlockHolds(const uint32_t* words, uint32_t count, uint32_t maskWords) {
    if (count < maskWords)
        return false;
    uint32_t bits = 0;
    for (uint32_t w = 0; w < maskWords; ++w)
        bits += static_cast<uint32_t>(std::popcount(TmatWord(words, w)));
    return count == maskWords + bits;
}

// The bytes of the chunk: every array and struct a technique reaches must
// lie inside them. The pack reader checks each pointer's target, but a
// pointer may still land in the middle of another struct, whose words are
// then read as this one's.
struct ChunkRange {
    const uint8_t* begin;
    const uint8_t* end;
    // An empty array passes whatever its pointer is, null included. Otherwise the size is compared
    // with the bytes left after the pointer rather than added to it, so a huge count cannot wrap
    // round and pass.
    bool Holds(const void* pointer, uint64_t bytes) const {
        if (!bytes)
            return true;
        const auto* at = static_cast<const uint8_t*>(pointer);
        return at >= begin && at <= end && bytes <= static_cast<uint64_t>(end - at);
    }
};

// Checks one shader record and the arrays it points to. The caller has already checked index
// against shaderCount. The extents are tested first because the version word and the constant
// tables are read afterwards.
bool ShaderHolds(const ChunkRange& range, const TmatDx9Material& data, uint32_t index, bool pixel) {
    const TmatDx9Shader& shader = data.shaders[index];
    if (!shader.shaderCount || shader.constRegisterCount != shader.constTokenCount ||
        !range.Holds(shader.shader, uint64_t{shader.shaderCount} * 4) ||
        !range.Holds(shader.constRegisters, uint64_t{shader.constRegisterCount} * 4) ||
        !range.Holds(shader.constTokens, uint64_t{shader.constTokenCount} * 4))
        return false;
    // Direct3D 9 byte code starts with a version word whose high half is 0xFFFF for a pixel shader
    // and 0xFFFE for a vertex shader, so this catches a shader used at the wrong stage.
    if ((TmatWord(shader.shader, 0) >> 16) != (pixel ? 0xFFFFu : 0xFFFEu))
        return false;
    for (uint32_t i = 0; i < shader.constRegisterCount; ++i) {
        // The high half of a constant's register word is its register count. One to four registers
        // are accepted; just the bone palette may have another size, so 0x00050010 is refused for
        // any constant but that one.
        const uint32_t size = TmatWord(shader.constRegisters, i) >> 16;
        if ((size == 0 || size > 4) && Dx9ShaderTokenToConstId(TmatWord(shader.constTokens, i)) != DX_CONST_BONES)
            return false;
    }
    return true;
}

// The multiplication is done in 64 bits, so a 32-bit count cannot overflow into a small size.
bool WordsHold(const ChunkRange& range, const uint32_t* words, uint32_t count) {
    return range.Holds(words, uint64_t{count} * 4);
}

// The material's own arrays.
bool MaterialHolds(const ChunkRange& range, const TmatDx9Material& data) {
    DATA_CHECK(range.Holds(data.samplers, uint64_t{data.samplerCount} * sizeof(TmatDx9Sampler)) &&
                   range.Holds(data.shaders, uint64_t{data.shaderCount} * sizeof(TmatDx9Shader)) &&
                   range.Holds(data.techniques, uint64_t{data.techniqueCount} * sizeof(TmatDx9Technique)),
               false, "DX9S: arrays outside the chunk");
    return true;
}

// Everything of the technique that the draw path would otherwise assert on.
bool TechniqueHolds(const ChunkRange& range, const TmatDx9Material& data, const TmatDx9Technique& technique) {
    DATA_CHECK(range.Holds(technique.passes, uint64_t{technique.passCount} * sizeof(TmatDx9Pass)), false,
               "DX9S: passes outside the chunk");
    for (uint32_t p = 0; p < technique.passCount; ++p) {
        const TmatDx9Pass& pass = technique.passes[p];
        DATA_CHECK(range.Holds(pass.effects, uint64_t{pass.effectCount} * sizeof(void*)), false,
                   "DX9S: pass %u: effects outside the chunk", p);
        for (uint32_t e = 0; e < pass.effectCount; ++e) {
            const TmatDx9Effect* effect = EffectAt(pass, e);
            DATA_CHECK(effect && range.Holds(effect, sizeof(TmatDx9Effect)), false, "DX9S: pass %u effect %u missing",
                       p, e);
            DATA_CHECK(WordsHold(range, effect->renderStates, effect->renderStateCount) &&
                           WordsHold(range, effect->samplerIndex, effect->samplerIndexCount) &&
                           WordsHold(range, effect->texGen, effect->texGenCount),
                       false, "DX9S: pass %u effect %u: arrays outside the chunk", p, e);
            // Two mask words cover the 64 render states; the sampler blocks below have one.
            DATA_CHECK(BlockHolds(effect->renderStates, effect->renderStateCount, 2), false,
                       "DX9S: pass %u effect %u: render-state block of %u words does not hold", p, e,
                       effect->renderStateCount);
            DATA_CHECK(effect->samplerIndexCount <= SHADER_MAX_SAMPLERS, false, "DX9S: %u sampler slots",
                       effect->samplerIndexCount);
            for (uint32_t s = 0; s < effect->samplerIndexCount; ++s) {
                const uint32_t index = TmatWord(effect->samplerIndex, s);
                // An empty slot is valid and has nothing to check.
                if (index == NO_BLOCK)
                    continue;
                DATA_CHECK(index < data.samplerCount, false, "DX9S: sampler index %u past %u", index,
                           data.samplerCount);
                const TmatDx9Sampler& sampler = data.samplers[index];
                DATA_CHECK(sampler.textureIndex != ~0u, false, "DX9S: sampler %u without a texture", index);
                DATA_CHECK(WordsHold(range, sampler.state, sampler.stateCount) &&
                               BlockHolds(sampler.state, sampler.stateCount, 1),
                           false, "DX9S: sampler %u: state block of %u words does not hold", index, sampler.stateCount);
            }
            // A pixel shader is mandatory, so an index past the array is an error here.
            DATA_CHECK(effect->pixelShader < data.shaderCount && ShaderHolds(range, data, effect->pixelShader, true),
                       false, "DX9S: pass %u effect %u: pixel shader %u is not one", p, e, effect->pixelShader);
            // A vertex shader index past the array is allowed and means that the effect brings
            // none; Dx9ShaderBindVertexShader then gets one from the vertex shader cache by the
            // draw's key.
            DATA_CHECK(effect->vertexShader >= data.shaderCount ||
                           ShaderHolds(range, data, effect->vertexShader, false),
                       false, "DX9S: pass %u effect %u: vertex shader %u is not one", p, e, effect->vertexShader);
            DATA_CHECK(effect->texGenCount <= VS_TEXGEN_MAX, false, "DX9S: %u texGen words", effect->texGenCount);
        }
    }
    return true;
}

// A technique's name when it ends inside the chunk, else "".
const char* SafeName(const ChunkRange& range, const char* name) {
    if (!range.Holds(name, 1))
        return "";
    for (const char* at = name; at < reinterpret_cast<const char*>(range.end); ++at) {
        if (!*at)
            return name;
    }
    return "";
}

// The value starts as the fallback, which is what comes back when the query writes nothing.
int32_t MetricOr(uint32_t metric, int32_t fallback) {
    int32_t value = fallback;
    IGrDeviceTryGetMetric(metric, &value);
    return value;
}

// ---- Runtime passes -----------------------------------------------------------------------

struct RuntimeEffect {
    uint64_t token = 0;
    // Values as in D3DCULL: 1 none, 2 clockwise, 3 counter-clockwise.
    uint32_t cull = 1;
    uint32_t pixelShaderId = DX9_SHADER_DATA_NONE;
    // Stays at DX9_SHADER_DATA_NONE when the effect brings no vertex shader; the draw path tests
    // for this value.
    uint32_t vertexShaderId = DX9_SHADER_DATA_NONE;
    uint32_t vsGenFlags = 0;
    uint32_t passFlags = 0;
    TArray<uint32_t> renderStates;
    TArray<uint32_t> texGen;
    TArray<Dx9SamplerBinding> bindings;
    // Word 0: the slot count n; words 1 to n: each slot's block start or
    // NO_BLOCK; then the blocks.
    TArray<uint32_t> samplerStates;
};

struct RuntimePass {
    TArray<RuntimeEffect*> effects;  // sorted by token
};

}  // namespace

// One material shader on one device context, kept in shaderArray at its id. Create picks a
// technique and builds the runtime passes; after that the draw path calls ApplyPass for the pixel
// side and states, and GetVertexShaderInfo for the vertex side. An object whose Create failed has
// no technique and is destroyed at once by Dx9ShaderGet.
class CDx9ShaderBinary final : public IDx9Shader {
public:
    CDx9ShaderBinary(DxContext* context, uint32_t shaderId) : m_context(context), m_shaderId(shaderId) {}

    void Create();
    void Destroy() override;
    bool ApplyPass(uint32_t pass, uint64_t token, uint32_t drawFlags, Dx9PassResult* out) override;
    uint32_t GetPassCount() override { return m_passes.Count(); }
    uint32_t GetInstructionCount() override { return m_instructions; }
    bool GetVertexShaderInfo(uint32_t pass, uint64_t token, uint32_t* dataId, uint32_t* vsGenFlags,
                             uint32_t* texGenCount, const uint32_t** texGen, uint32_t* vsVersion) override;
    void Preload() override;
    bool HasEffect(uint64_t token) override;
    uint32_t UsesLegacyBindTextures() override { return m_data ? m_data->useLegacyBindTextures : 0; }
    bool IsValid() override { return m_technique != NO_BLOCK; }

    // Set at the first missing vertex shader, so that the log gets one line per object instead of
    // one per draw.
    bool m_reportedNoShader = false;

private:
    friend struct MemAccess;
    // Private, so the object ends through Destroy, which also clears its array slot and gives back
    // its shader data.
    ~CDx9ShaderBinary();

    uint32_t ChooseTechnique(const ChunkRange& range) const;
    void BuildPasses(const TmatDx9Technique& technique, uint32_t shaderFlags);
    void BuildSamplerStates(const TmatDx9Effect& effect, RuntimeEffect* record) const;
    const TmatDx9Effect* FindFileEffect(uint32_t pass, uint64_t token) const;
    CDx9ShaderDataRegistry* Registry() const { return m_context->shaders->registry; }

    DxContext* m_context;
    // Points into the provider's chunk and is not a copy. Lookups by token still read it at draw
    // time, so the chunk must outlive this object.
    const TmatDx9Material* m_data = nullptr;
    uint32_t m_shaderId;
    TArray<RuntimePass> m_passes;
    uint32_t m_instructions = 0;
    uint32_t m_technique = NO_BLOCK;
    // Set at the start of the first Preload, so later calls return at once.
    bool m_preloaded = false;
};

// Takes the first technique, in file order, that the device's shader versions allow and whose
// initial letter fits the quality. With techniques u, h, m, l and quality 2, u needs more than 3
// and h more than 2, so m is chosen. At quality 0 no letter fits and the last eligible one, l, is
// used. Returns NO_BLOCK when the versions rule out all of them.
uint32_t CDx9ShaderBinary::ChooseTechnique(const ChunkRange& range) const {
    // The low half holds major and minor version, 0x300 for 3.0; the stage marker above it would
    // upset the comparison.
    const uint32_t psVersion = m_context->desc.pixelShaderVersion & 0xFFFF;
    const uint32_t vsVersion = m_context->desc.vertexShaderVersion & 0xFFFF;
    const uint32_t quality = m_context->shaderQuality;
    uint32_t chosen = NO_BLOCK;
    uint32_t lastEligible = NO_BLOCK;
    for (uint32_t t = 0; t < m_data->techniqueCount && chosen == NO_BLOCK; ++t) {
        const TmatDx9Technique& technique = m_data->techniques[t];
        if (technique.maxPsVersion > psVersion || technique.maxVsVersion > vsVersion)
            continue;
        lastEligible = t;
        const char* name = SafeName(range, technique.name);
        switch (name[0]) {
        case 'u': chosen = quality > 3 ? t : NO_BLOCK; break;
        case 'h': chosen = quality > 2 ? t : NO_BLOCK; break;
        case 'm': chosen = quality > 1 ? t : NO_BLOCK; break;
        case 'l': chosen = quality > 0 ? t : NO_BLOCK; break;
        // A name with another first letter, or an empty one from SafeName, is taken at any quality
        // and logged.
        default:
            chosen = t;
            LogPrintfA(LOG_PERF, "Invalid shader technique name '%s'.", name);
            break;
        }
    }
    return chosen != NO_BLOCK ? chosen : lastEligible;
}

// Every early return leaves m_technique at NO_BLOCK, which IsValid reports as failure. The steps
// depend on their order: the chunk's size before its header, the header's arrays before the
// technique choice, the chosen technique before BuildPasses. Techniques not chosen are not checked
// in depth.
void CDx9ShaderBinary::Create() {
    uint32_t shaderFlags = 0;
    uint32_t bytes = 0;
    if (!s_chunkProvider || !s_chunkProvider(m_shaderId, &m_data, &bytes, &shaderFlags) || !m_data)
        return;
    const ChunkRange range = {reinterpret_cast<const uint8_t*>(m_data), reinterpret_cast<const uint8_t*>(m_data) + bytes};
    if (bytes < sizeof(TmatDx9Material) || !MaterialHolds(range, *m_data)) {
        m_data = nullptr;
        return;
    }
    const uint32_t technique = ChooseTechnique(range);
    if (technique == NO_BLOCK)
        return;
    if (!TechniqueHolds(range, *m_data, m_data->techniques[technique])) {
        LogPrintfA(LOG_ERROR, "Material shader %u: technique %u refused", m_shaderId, technique);
        m_data = nullptr;
        return;
    }
    m_technique = technique;
    BuildPasses(m_data->techniques[technique], shaderFlags);
    // A technique without passes passes the checks but draws nothing, so the object is made
    // invalid again.
    if (m_passes.Count()) {
        IGrIdMarkDdiObject(DDI_ID_MATERIAL, m_shaderId);
    } else {
        m_data = nullptr;
        m_technique = NO_BLOCK;
    }
}

// Turns the technique into runtime records and relies on TechniqueHolds for every index and count.
// It registers each effect's shaders, so it must run once per object; Destroy releases exactly one
// registration per id.
void CDx9ShaderBinary::BuildPasses(const TmatDx9Technique& technique, uint32_t shaderFlags) {
    m_passes.SetCount(technique.passCount);
    uint32_t sumA = 0, sumB = 0;
    for (uint32_t p = 0; p < technique.passCount; ++p) {
        const TmatDx9Pass& pass = technique.passes[p];
        TArray<RuntimeEffect*>& effects = m_passes[p].effects;
        for (uint32_t e = 0; e < pass.effectCount; ++e) {
            const TmatDx9Effect& effect = *EffectAt(pass, e);
            const uint64_t token = EffectToken(&effect);
            unsigned at = 0, count = effects.Count();
            // Binary search for the first record whose token is not smaller, which keeps the array
            // sorted after the insertion. A repeated token goes in front of its equals.
            while (count) {
                const unsigned half = count / 2;
                if (effects[at + half]->token < token) {
                    at += half + 1;
                    count -= half + 1;
                } else {
                    count = half;
                }
            }
            RuntimeEffect* record = MemNew<RuntimeEffect>(MemCategoryGetGrShader());
            effects.InsertAt(at) = record;
            record->token = token;
            // A cull flag of the whole shader overrides the effect's own, tested in the order
            // counter-clockwise, clockwise, none. Without one, bit 0 of passFlags wins over bit 1:
            // passFlags 3 gives 3, 2 gives 2 and 0 gives 1.
            if (shaderFlags & DX9_SHADER_CULL_CCW)
                record->cull = 3;
            else if (shaderFlags & DX9_SHADER_CULL_CW)
                record->cull = 2;
            else if (shaderFlags & DX9_SHADER_CULL_NONE)
                record->cull = 1;
            else
                record->cull = (effect.passFlags & 1) ? 3 : (effect.passFlags & 2) ? 2 : 1;
            record->passFlags = effect.passFlags;
            record->vsGenFlags = effect.vsGenFlags;
            for (uint32_t i = 0; i < effect.renderStateCount; ++i)
                record->renderStates.Add(TmatWord(effect.renderStates, i));
            for (uint32_t i = 0; i < effect.texGenCount; ++i)
                record->texGen.Add(TmatWord(effect.texGen, i));
            for (uint32_t s = 0; s < effect.samplerIndexCount; ++s) {
                const uint32_t index = TmatWord(effect.samplerIndex, s);
                if (index == NO_BLOCK)
                    continue;
                const TmatDx9Sampler& sampler = m_data->samplers[index];
                // The slot number s is stored with the binding because empty slots are skipped, so
                // the position in bindings is not the sampler number.
                record->bindings.Add({sampler.usesBindTexture, s, sampler.textureIndex});
            }
            record->pixelShaderId = Dx9ShaderDataRegister(Registry(), m_data->shaders[effect.pixelShader]);
            if (effect.vertexShader < m_data->shaderCount)
                record->vertexShaderId = Dx9ShaderDataRegister(Registry(), m_data->shaders[effect.vertexShader]);
            const uint32_t instructions = m_data->shaders[effect.pixelShader].instructionCount;
            // Pixel instructions are summed over all passes in two groups, and the larger sum
            // becomes the shader's count. Default effects of 40 and 30 in two passes and a
            // DX9_EFFECT_TOKEN_6 effect of 50 give 70. Effects with other tokens add nothing.
            if (token == DX9_EFFECT_TOKEN_6)
                sumA += instructions;
            else if (token == DX9_EFFECT_DEFAULT || token == DX9_EFFECT_TOKEN_5)
                sumB += instructions;
            BuildSamplerStates(effect, record);
        }
    }
    m_instructions = sumA > sumB ? sumA : sumB;
}

// Minification 6, mip 7 and maximum anisotropy 10 are the states the
// override adds; each slot is decided by its own block.
void CDx9ShaderBinary::BuildSamplerStates(const TmatDx9Effect& effect, RuntimeEffect* record) const {
    uint32_t level = 0;
    // level stays 0, meaning no override, unless the effect permits it, the filtering metric is 1
    // and the device has one of the three capabilities; the highest one wins.
    if (!(effect.passFlags & PASS_NO_ANISOTROPY) && MetricOr(GR_METRIC_BEST_FILTERING, 0) == 1) {
        const uint32_t caps = static_cast<uint32_t>(MetricOr(GR_METRIC_DEV_CAPS, 0));
        level = (caps & GR_DEVCAP_ANISO_16) ? 16 : (caps & GR_DEVCAP_ANISO_8) ? 8 : (caps & GR_DEVCAP_ANISO_4) ? 4 : 0;
    }
    const uint32_t slots = effect.samplerIndexCount;
    TArray<uint32_t>& out = record->samplerStates;
    // The header is sized first so that the blocks land behind it; with two slots it takes three
    // words and the first block starts at index 3.
    out.SetCount(slots + 1);
    out[0] = slots;
    constexpr uint32_t OVERRIDDEN = (1u << 6) | (1u << 7) | (1u << 10);
    for (uint32_t s = 0; s < slots; ++s) {
        const uint32_t index = TmatWord(effect.samplerIndex, s);
        if (index == NO_BLOCK) {
            out[1 + s] = NO_BLOCK;
            continue;
        }
        const TmatDx9Sampler& sampler = m_data->samplers[index];
        const uint32_t mask = TmatWord(sampler.state, 0);
        // The values of the block by state.
        uint32_t values[32] = {};
        uint32_t word = 1;
        // Clearing the lowest set bit each round visits the states in ascending order, the order
        // in which the block stores its values.
        for (uint32_t bits = mask; bits; bits &= bits - 1)
            values[std::countr_zero(bits)] = TmatWord(sampler.state, word++);
        // A slot keeps its own states when it asks for point minification (1), for no or point mip
        // filtering (0 or 1), or for more anisotropy than level. A state missing from the mask
        // does not stop the override.
        bool override = level != 0;
        if ((mask & (1u << 6)) && values[6] == 1)
            override = false;
        if ((mask & (1u << 7)) && values[7] <= 1)
            override = false;
        if ((mask & (1u << 10)) && values[10] > level)
            override = false;
        const uint32_t newMask = override ? mask | OVERRIDDEN : mask;
        if (override) {
            // Anisotropic minification with linear mip filtering. All three states are in the new
            // mask, so these values are written even where the block lacked them.
            values[6] = 3;
            values[7] = 2;
            values[10] = level;
        }
        // The start is noted before the mask is appended, so it is the index of the block's mask
        // word counted from word 0 of the whole array.
        out[1 + s] = out.Count();
        out.Add(newMask);
        for (uint32_t bits = newMask; bits; bits &= bits - 1)
            out.Add(values[std::countr_zero(bits)]);
    }
}

CDx9ShaderBinary::~CDx9ShaderBinary() = default;

// Ends the object and its registrations; the pointer is dead afterwards. It requires that
// shaderArray still holds this object at its id, which is why Dx9ShaderGet stores the object
// before calling Create.
void CDx9ShaderBinary::Destroy() {
    TArray<IDx9Shader*>& array = m_context->shaders->shaderArray;
    ASSERTMSG(m_shaderId < array.Count() && array[m_shaderId] == this, "m_context->shaderArray[m_shaderId] == this");
    array[m_shaderId] = nullptr;
    // Comes before the shader data is released. Without passes, ApplyPass has bound nothing and
    // there is nothing to unbind.
    if (m_passes.Count())
        Dx9ShaderUnbind(m_context);
    for (RuntimePass& pass : m_passes) {
        for (RuntimeEffect* effect : pass.effects) {
            Dx9ShaderDataRelease(Registry(), effect->pixelShaderId);
            // The pixel shader is always registered, the vertex shader just when the effect names
            // one.
            if (effect->vertexShaderId != DX9_SHADER_DATA_NONE)
                Dx9ShaderDataRelease(Registry(), effect->vertexShaderId);
            MemDelete(effect);
        }
    }
    CDx9ShaderBinary* self = this;
    MemDelete(self);
}

// The outer loop runs over the fall-backs, so a closer token wins over file order: for
// DX9_EFFECT_TOKEN_2, an effect with DX9_EFFECT_TOKEN_7 is found even when the default stands
// before it. Returns null if the pass has none of them. The object must be valid and pass in
// range.
const TmatDx9Effect* CDx9ShaderBinary::FindFileEffect(uint32_t pass, uint64_t token) const {
    const TmatDx9Pass& filePass = m_data->techniques[m_technique].passes[pass];
    uint64_t chain[3];
    const unsigned links = TokenChain(token, chain);
    for (unsigned link = 0; link < links; ++link) {
        for (uint32_t e = 0; e < filePass.effectCount; ++e) {
            const TmatDx9Effect* effect = EffectAt(filePass, e);
            if (EffectToken(effect) == chain[link])
                return effect;
        }
    }
    return nullptr;
}

// Finds the effect for token, sends its states and pixel shader, and fills out for the rest of the
// draw. On false, out is untouched and the pass cannot be drawn. The pointers in out lead into
// this object and the registry, so they must not be kept past the object's life.
bool CDx9ShaderBinary::ApplyPass(uint32_t pass, uint64_t token, uint32_t drawFlags, Dx9PassResult* out) {
    if (pass >= m_passes.Count())
        return false;
    ASSERTMSG(m_data, "m_data");
    ASSERTMSG(m_technique != NO_BLOCK, "m_technique != (unsigned)-1");
    const TmatDx9Effect* effect = FindFileEffect(pass, token);
    if (!effect)
        return false;
    // The file search has already resolved the fall-backs, so the runtime records are compared
    // with the token actually found, not the one asked for.
    const uint64_t wanted = EffectToken(effect);
    const RuntimeEffect* record = nullptr;
    const RuntimeEffect* fallback = nullptr;
    for (const RuntimeEffect* candidate : m_passes[pass].effects) {
        if (candidate->token == DX9_EFFECT_DEFAULT && !fallback)
            fallback = candidate;
        if (candidate->token == wanted) {
            record = candidate;
            break;
        }
    }
    if (!record) {
        if (pass != 0 || !fallback)
            return false;
        record = fallback;
    }
    const TArray<uint32_t>* map = nullptr;
    // Fetched before any state is sent, so that a missing pixel shader leaves the state caches and
    // the device as they were.
    IDirect3DPixelShader9* pixelShader =
        Dx9ShaderDataGetPixelShader(Registry(), m_context->device, record->pixelShaderId, &map);
    if (!pixelShader)
        return false;
    Dx9ShaderSetRenderStates(m_context, record->renderStates.Count(), record->renderStates.Data());
    // Draw flag 0x4000 turns culling off whatever the effect says.
    Dx9ShaderSetCullMode(m_context, (drawFlags & 0x4000) ? 1 : record->cull);
    // The normal path lets the caches skip equal states. The same array goes out in samplerStates,
    // so a caller can apply it again after binding textures.
    Dx9ShaderApplySamplerBlocks(m_context, record->samplerStates.Data(), false);
    Dx9ShaderSetPixelShader(m_context, pixelShader);
    out->psConstMap = map;
    out->bindingCount = record->bindings.Count();
    out->bindings = record->bindings.Data();
    out->useLegacyBindTextures = m_data->useLegacyBindTextures;
    out->samplerStates = record->samplerStates.Data();
    out->texGenCount = record->texGen.Count();
    out->texGen = record->texGen.Data();
    out->passFlags = record->passFlags;
    // pass was checked against the count at the top, so the count is at least 1 here and the
    // subtraction cannot wrap.
    out->isLastPass = pass == m_passes.Count() - 1;
    return true;
}

// Resolves token as ApplyPass does, so both sides of a draw use the same effect. The outputs are
// written just before returning true, and texGen points into the record.
bool CDx9ShaderBinary::GetVertexShaderInfo(uint32_t pass, uint64_t token, uint32_t* dataId, uint32_t* vsGenFlags,
                                           uint32_t* texGenCount, const uint32_t** texGen, uint32_t* vsVersion) {
    ASSERTMSG(pass < m_passes.Count(), "passIndex < m_passes.Count()");
    ASSERTMSG(m_technique != NO_BLOCK, "m_technique != (unsigned)-1");
    const TmatDx9Effect* effect = FindFileEffect(pass, token);
    if (!effect)
        return false;
    const uint64_t wanted = EffectToken(effect);
    for (const RuntimeEffect* record : m_passes[pass].effects) {
        if (record->token != wanted)
            continue;
        *dataId = record->vertexShaderId;
        *vsGenFlags = record->vsGenFlags;
        *texGenCount = record->texGen.Count();
        *texGen = record->texGen.Data();
        *vsVersion = m_data->techniques[m_technique].maxPsVersion;
        return true;
    }
    return false;
}

// Requests the shaders of the known effects from the registry ahead of drawing and ignores the
// results; a failure shows up again when the pass is applied. Effects without a vertex shader of
// their own are covered on the pixel side only, because the cache key depends on the draw.
void CDx9ShaderBinary::Preload() {
    ASSERTMSG(m_data, "m_data");
    if (m_preloaded || m_technique == NO_BLOCK)
        return;
    m_preloaded = true;
    const TmatDx9Technique& technique = m_data->techniques[m_technique];
    const uint32_t passes = technique.passCount < m_passes.Count() ? technique.passCount : m_passes.Count();
    for (uint32_t p = 0; p < passes; ++p) {
        for (const uint64_t token : KNOWN_TOKENS) {
            bool present = false;
            for (uint32_t e = 0; e < technique.passes[p].effectCount && !present; ++e)
                present = EffectToken(EffectAt(technique.passes[p], e)) == token;
            if (!present)
                continue;
            for (const RuntimeEffect* record : m_passes[p].effects) {
                if (record->token != token)
                    continue;
                const TArray<uint32_t>* map = nullptr;
                Dx9ShaderDataGetPixelShader(Registry(), m_context->device, record->pixelShaderId, &map);
                if (record->vertexShaderId != DX9_SHADER_DATA_NONE)
                    Dx9ShaderDataGetVertexShader(Registry(), m_context->device, record->vertexShaderId, &map);
                break;
            }
        }
    }
}

// Looks for exactly this token in the first pass, without fall-backs: a shader that has
// DX9_EFFECT_TOKEN_7 but not DX9_EFFECT_TOKEN_2 answers false for the latter, although ApplyPass
// would draw it.
bool CDx9ShaderBinary::HasEffect(uint64_t token) {
    if (!m_data || m_technique == NO_BLOCK || !m_data->techniques[m_technique].passCount)
        return false;
    const TmatDx9Pass& pass = m_data->techniques[m_technique].passes[0];
    for (uint32_t e = 0; e < pass.effectCount; ++e) {
        if (EffectToken(EffectAt(pass, e)) == token)
            return true;
    }
    return false;
}

// ---- The context's objects --------------------------------------------------------------------

bool Dx9ShaderTechniqueHolds(const TmatDx9Material& data, uint32_t bytes, uint32_t technique) {
    const ChunkRange range = {reinterpret_cast<const uint8_t*>(&data), reinterpret_cast<const uint8_t*>(&data) + bytes};
    return bytes >= sizeof(TmatDx9Material) && MaterialHolds(range, data) && technique < data.techniqueCount &&
           TechniqueHolds(range, data, data.techniques[technique]);
}

void Dx9ShaderSetChunkProvider(Dx9ShaderChunkProc proc) { s_chunkProvider = proc; }
Dx9ShaderChunkProc Dx9ShaderGetChunkProvider() { return s_chunkProvider; }

// Returns the object for shaderId, making it on first use. Null means the chunk failed or the
// device is lost; an object that already exists is returned even then. A failure is not
// remembered: Destroy empties the slot, so the next call tries again.
IDx9Shader* Dx9ShaderGet(DxContext* context, uint32_t shaderId) {
    ASSERTMSG(context->shaders, "context->shaders");
    TArray<IDx9Shader*>& array = context->shaders->shaderArray;
    // Ids index the array directly, so it grows to fit: id 5 on an empty array adds six null
    // slots.
    while (array.Count() <= shaderId)
        array.Add(nullptr);
    if (array[shaderId])
        return array[shaderId];
    if (context->devLost)
        return nullptr;
    CDx9ShaderBinary* object = MemNew<CDx9ShaderBinary>(MemCategoryGetGrShader(), context, shaderId);
    array[shaderId] = object;
    object->Create();
    if (!object->IsValid()) {
        object->Destroy();
        return nullptr;
    }
    return object;
}

// Does nothing when the context has no shader state or the object was never made. The array keeps
// its length, and a later Dx9ShaderGet can make the object anew.
void Dx9ShaderRelease(DxContext* context, uint32_t shaderId) {
    if (!context->shaders)
        return;
    TArray<IDx9Shader*>& array = context->shaders->shaderArray;
    if (shaderId < array.Count() && array[shaderId])
        array[shaderId]->Destroy();
    ASSERTMSG(shaderId >= array.Count() || !array[shaderId], "context->shaderArray[shaderId] == NULL");
}

void Dx9ShaderObjectsDestroyAll(DxContext* context) {
    TArray<IDx9Shader*>& array = context->shaders->shaderArray;
    // Destroy sets slots to null but does not resize the array, so iterating over it stays valid;
    // the array is cleared afterwards.
    for (IDx9Shader* object : array) {
        if (object)
            object->Destroy();
    }
    array.Clear();
}

// Like the other calls by id below, this may create the shader as a side effect.
uint32_t Dx9ShaderGetPassCount(DxContext* context, uint32_t shaderId) {
    IDx9Shader* shader = Dx9ShaderGet(context, shaderId);
    ASSERTMSG(shader, "shader");
    return shader ? shader->GetPassCount() : 0;
}

uint32_t Dx9ShaderGetInstructionCount(DxContext* context, uint32_t shaderId) {
    IDx9Shader* shader = Dx9ShaderGet(context, shaderId);
    ASSERTMSG(shader, "shader");
    return shader ? shader->GetInstructionCount() : 0;
}

void Dx9ShaderPreload(DxContext* context, uint32_t shaderId) {
    if (IDx9Shader* shader = Dx9ShaderGet(context, shaderId))
        shader->Preload();
}

// Validity is found out by actually making the shader, so a lost device also gives
// DDI_RESULT_FAILED for a shader not made before.
uint32_t Dx9ShaderCheckValid(DxContext* context, uint32_t shaderId) {
    IDx9Shader* shader = Dx9ShaderGet(context, shaderId);
    return shader && shader->IsValid() ? DDI_RESULT_OK : DDI_RESULT_FAILED;
}

bool Dx9ShaderApplyPass(DxContext* context, uint32_t shaderId, uint32_t pass, uint64_t token, uint32_t drawFlags,
                        Dx9PassResult* out) {
    IDx9Shader* shader = Dx9ShaderGet(context, shaderId);
    if (!shader || !shader->GetPassCount())
        return false;
    return shader->ApplyPass(pass, token, drawFlags, out);
}

// ---- The vertex side of a draw ----------------------------------------------------------------

namespace {

// Rounding up leaves three values and so fewer shader variants: 0 stays 0, 1 to 4 become 4, and
// more become 7, since 8 would not fit the key's three bits.
uint32_t RoundWinds(uint32_t winds) {
    const uint32_t rounded = (winds + 3) & ~3u;
    return rounded < 7 ? rounded : 7;
}

}  // namespace

// Packs what selects a generated vertex shader into one word: winds in bits 0-2, point lights 3-7,
// spot lights 8-10, texture transforms 11-14, haze 15-16, flags from 17 up. One wind, four point
// lights, no spot lights, two transforms, haze 1 and no flags give 4 + 32 + 4096 + 32768 = 0x9024.
uint32_t Dx9ShaderDrawKeyWord(const DxContext* context, uint32_t vsGenFlags, uint32_t drawFlags,
                              const Dx9VertexBind& bind, uint32_t vsVersion) {
    uint32_t flags = vsGenFlags;
    const bool animation = context->switchB != 0;
    if (drawFlags & 0x100000)
        flags |= 0x2;
    if (drawFlags & 0x400000)
        flags |= 0x40;
    // The first three draw flags exclude each other, with 0x4 before 0x2 before 0x80000000, so at
    // most one of their key flags is added here.
    if (animation) {
        if (drawFlags & 0x4)
            flags |= 0x100;
        else if (drawFlags & 0x2)
            flags |= 0x80;
        else if (drawFlags & 0x80000000u)
            flags |= 0x4000;
        if ((drawFlags & 0x10000000) && (context->desc.devCaps & (0x2000000 | 0x4000000)))
            flags |= 0x400;
    }
    // Draw flag 0x20 takes precedence over 0x10.
    if (drawFlags & 0x20)
        flags |= 0x800;
    else if (drawFlags & 0x10)
        flags |= 0x1000;
    if (drawFlags & 0x40000000)
        flags |= 0x200;
    if (drawFlags & 0x20000000)
        flags |= 0x2000;
    if ((drawFlags & 0x4000000) && MetricOr(GR_METRIC_STEREO, 0) && (context->desc.devCaps & GR_DEVCAP_STEREO))
        flags |= 0x1;
    // vs_2_0 has no vertex textures: the two height reads go.
    if (vsVersion != 0x300)
        flags &= ~((VS_GEN_GROUND_TEXTURE | VS_GEN_WAVE_FORM) >> 17);
    // Copies are rounded, so the key may stand for more lights than the draw has while bind keeps
    // the true counts.
    uint32_t points = bind.pointLights, spots = bind.spotLights;
    Dx9ShaderRoundLightCounts(&points, &spots);
    const uint32_t haze = (drawFlags & 0x8000) ? 0 : (context->hazeMode & 3);
    // The masks keep each field inside its bits so that none can change its neighbour. Fifteen
    // bits remain for the flags: 0x4000, the highest one set here, lands on bit 31.
    return RoundWinds(bind.pointWinds) | (points & 31) << 3 | (spots & 7) << 8 | (bind.texTransCount & 15) << 11 |
           haze << 15 | flags << 17;
}

// Binds the vertex shader for a pass, uploads its token constants and tells the caller through
// builtinRegs which built-in constants it still has to upload. On false, the device's vertex
// shader and builtinRegs are unchanged.
bool Dx9ShaderBindVertexShader(DxContext* context, uint32_t shaderId, uint64_t token, uint32_t drawFlags,
                               uint32_t pass, const Dx9VertexBind& bind, uint32_t builtinRegs[62]) {
    IDx9Shader* shader = Dx9ShaderGet(context, shaderId);
    ASSERTMSG(shader, "shader");
    ASSERTMSG(bind.pointLights <= DX_MAX_LIGHT_COUNT_POINT, "lightPointCount <= DX_MAX_LIGHT_COUNT_POINT");
    ASSERTMSG(bind.spotLights <= DX_MAX_LIGHT_COUNT_SPOT, "lightSpotCount <= DX_MAX_LIGHT_COUNT_SPOT");
    if (!shader)
        return false;
    uint32_t dataId = DX9_SHADER_DATA_NONE, vsGenFlags = 0, texGenCount = 0, vsVersion = 0;
    const uint32_t* texGen = nullptr;
    if (!shader->GetVertexShaderInfo(pass, token, &dataId, &vsGenFlags, &texGenCount, &texGen, &vsVersion))
        return false;
    const TArray<uint32_t>* map = nullptr;
    IDirect3DVertexShader9* vertexShader;
    // A shader from the chunk is used as it is; otherwise one is looked up by the draw's key,
    // vertex format, texGen words and bone count.
    if (dataId != DX9_SHADER_DATA_NONE) {
        vertexShader = Dx9ShaderDataGetVertexShader(context->shaders->registry, context->device, dataId, &map);
    } else {
        const uint32_t word = Dx9ShaderDrawKeyWord(context, vsGenFlags, drawFlags, bind, vsVersion);
        vertexShader = Dx9VertexShaderCacheFind(context->shaders->vertexShaders, context->device, &map, word,
                                                bind.vertexFormat, texGenCount, texGen, Dx9ShaderBoneCount(context),
                                                bind.fileId, vsVersion);
    }
    if (!vertexShader) {
        // The cast holds because Dx9ShaderGet puts no other class into the array.
        CDx9ShaderBinary* binary = static_cast<CDx9ShaderBinary*>(shader);
        if (!binary->m_reportedNoShader) {
            binary->m_reportedNoShader = true;
            LogPrintfA(LOG_ERROR, "Material shader %u pass %u: no vertex shader for format 0x%x; pass skipped",
                       shaderId, pass, bind.vertexFormat);
        }
        return false;
    }
    Dx9ShaderSetVertexShader(context, vertexShader);
    context->vertexFormat = bind.vertexFormat;
    // 0xFFFFFFFF marks a built-in constant the shader does not use; the loop below overwrites the
    // entries it finds in the map.
    for (uint32_t i = 0; i < DX_CONST_COUNT; ++i)
        builtinRegs[i] = 0xFFFFFFFF;
    uint32_t globalCount = 0;
    const Dx9ShaderConstant* globals = nullptr;
    Dx9ShaderGetGlobalConstants(&globalCount, &globals);
    // The map is a flat list of pairs, id then place. Testing i + 1 keeps the read of the second
    // word inside the array, and a missing map means no constants.
    for (uint32_t i = 0; map && i + 1 < map->Count(); i += 2) {
        const uint32_t id = (*map)[i];
        const uint32_t place = (*map)[i + 1];
        // Built-in values are computed by the draw path, so only their place is noted; token
        // constants have a value that can be looked up and uploaded right away.
        if (id < DX_CONST_COUNT) {
            builtinRegs[id] = place;
            continue;
        }
        // A token that neither the draw nor the global table defines yields a zero vector, so the
        // register is set to zero instead of keeping the value of an earlier draw.
        const float* value =
            Dx9ShaderFindConstant(id, bind.localCount, bind.localTokens, bind.localValues, globalCount, globals);
        // The low half of place is the first register: 0x00010014 uploads to register 20.
        Dx9ShaderUploadTokenConstant(context, place & 0xFFFF, value);
    }
    return true;
}
