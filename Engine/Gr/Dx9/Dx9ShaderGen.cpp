// The vertex-shader generator: the object, its allocators, the declarations,
// the order of the stages and the final pass that places the immediate
// floats, coalesces temporaries and writes the def instructions.

#include "Engine/Gr/Dx9/Dx9ShaderGen.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Gr/D3d9/Tok/TokTypes.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/Dx9/Dx9ShaderGenInt.h"

namespace {

// A dcl instruction token: opcode 31 in the low bits and, in bits 24 and up, the 2 tokens that
// follow it.
constexpr uint32_t DCL = 0x0200001F;
constexpr uint32_t USAGE_POSITION = 0, USAGE_BLENDWEIGHT = 1, USAGE_BLENDINDICES = 2, USAGE_NORMAL = 3,
                   USAGE_TEXCOORD = 5, USAGE_TANGENT = 6, USAGE_BINORMAL = 7, USAGE_COLOR = 10;
constexpr uint32_t MAX_INPUT_TEXCOORDS = 9;  // v7 to v15

// The vertex-colour features a format without a colour cannot run.
void ReportMissingColour(uint32_t fileId, const char* withId, const char* without) {
    if (fileId)
        LogPrintfA(LOG_DEBUG, withId, fileId);
    else
        LogPrintfA(LOG_DEBUG, without);
}

// A parameter token has bit 31 set and splits its register type over bits 28 to 30 and 11 to 12; a
// temporary is type 0, so both fields must be clear. A dcl usage token passes this test as well,
// which is why callers start their scan after the header.
bool IsTemp(uint32_t token) { return (token & 0x80000000u) && !(token & 0x70001800u); }

}  // namespace

// Unpacks the parameter word: point winds in bits 0 to 2, point lights in 3 to 7, spot lights in 8
// to 10, texture transforms in 11 to 14, haze mode in 15 and 16, flags above. For example 0x122
// gives 2 point winds, 4 point lights and 1 spot light. Later stages read these members, and
// Declarations may still turn some features off.
CDx9ShaderGen::CDx9ShaderGen(TArray<uint32_t>* output, TArray<uint32_t>* constMap, uint32_t params,
                             uint32_t format, uint32_t texGenCount, const uint32_t* texGen, uint32_t boneCount,
                             uint32_t fileId, uint32_t vsVersion)
    : m_output(output), m_constMap(constMap), m_boneCount(boneCount), m_format(format), m_params(params),
      m_fileId(fileId), m_vsVersion(vsVersion), m_texGenCount(texGenCount), m_texGen(texGen) {
    for (uint32_t& slot : m_constSlots)
        slot = GEN_NONE;
    m_setCount = VsFvfSetCount(format);
    m_pointWinds = params & 7;
    m_pointLights = (params >> 3) & 31;
    m_spotLights = (params >> 8) & 7;
    m_texTransCount = (params >> 11) & 15;
    m_hazeMode = (params >> 15) & 3;
    m_groundCover = params & VS_GEN_GROUND_COVER;
    m_groundTexture = params & VS_GEN_GROUND_TEXTURE;
    m_vegetation = params & VS_GEN_VEGETATION;
    m_waveForm = params & VS_GEN_WAVE_FORM;
    m_skyDepth = params & VS_GEN_SKY_DEPTH;
    m_frameFromNormal = params & VS_GEN_FRAME_FROM_NORMAL;
    m_billboard = params & (VS_GEN_BILLBOARD | VS_GEN_BILLBOARD_UPRIGHT);
    m_boneWeights = format & VS_FVF_BLENDWEIGHT_COLOR;
    m_instance = format & VS_FVF_INSTANCE_TRANSFORM;
    // The position type is a field of several bits, so it is compared whole; testing single bits
    // could match another type that shares them.
    m_boneIndices = (format & VS_FVF_POSITION_MASK) == VS_FVF_XYZB1;
    m_fade = params & VS_GEN_INSTANCE_FADE;
    m_fixedW = params & VS_GEN_FIXED_W;
}

// ---- Emission and allocation ------------------------------------------------------------

void CDx9ShaderGen::Emit(uint32_t token) {
    // Generate sizes the output to VS_GEN_MAX_TOKENS before the first token, so this bound keeps
    // the write inside the array. Tokens past it are dropped and the key fails.
    if (m_curr >= VS_GEN_MAX_TOKENS) {
        Fail("m_curr < m_output->Term()");
        return;
    }
    (*m_output)[m_curr++] = token;
}

// The length in bits 24 and up counts the tokens after the opcode: one for the destination and one
// for each source, or two for a source with a relative address. A destination with one plain and
// one relative source gives 1 + 1 + 2 = 4.
void CDx9ShaderGen::Op(uint16_t opcode, uint32_t dst, std::initializer_list<GenSrc> srcs) {
    uint32_t length = 1;
    for (const GenSrc& src : srcs)
        length += src.rel ? 2 : 1;
    Emit(opcode | length << 24);
    Emit(dst);
    for (const GenSrc& src : srcs) {
        Emit(src.token);
        if (src.rel)
            Emit(src.rel);
    }
}

void CDx9ShaderGen::Fail(const char* text) {
    if (!m_failed)
        LogPrintfA(LOG_ERROR, "VS generator: %s (params 0x%x, fvf 0x%x)", text, m_params, m_format);
    m_failed = true;
    ++m_problemCount;
}

// Turns a register that no stage has set up into a failure, and returns 0 so that the caller can
// go on emitting.
uint32_t CDx9ShaderGen::Need(uint32_t reg, const char* text) {
    if (reg != GEN_NONE)
        return reg;
    Fail(text);
    return 0;
}

// The first request for an id reserves its registers and adds the pair (id, size << 16 | register)
// to the constant map; later requests return the same register and ignore size. Four registers
// from c10 are recorded as 0x0004000A. Pairs stand in order of first use, not sorted by id.
uint32_t CDx9ShaderGen::ConstReg(uint32_t id, uint32_t size) {
    ASSERT(id < DX_CONST_COUNT);
    if (m_constSlots[id] != GEN_NONE)
        return m_constSlots[id];
    uint32_t reg;
    // The bone palette has a fixed place and takes three registers a bone, whatever size was asked
    // for. It does not move m_constRegIndex, so the other constants are numbered as if it were
    // absent.
    if (id == DX_CONST_BONES) {
        reg = GEN_BONE_REGISTER;
        size = 3 * m_boneCount;
    } else {
        reg = m_constRegIndex;
        if (reg + size > GEN_NAMED_CONST_LIMIT) {
            Fail("regIndex + size <= SHADER_MAX_VS_CONST");
            return GEN_CONST;
        }
        m_constRegIndex += size;
    }
    m_constMap->Add(id);
    m_constMap->Add(size << 16 | reg);
    m_constSlots[id] = GEN_CONST | reg;
    return GEN_CONST | reg;
}

// Reserves registers from the same run as ConstReg but adds nothing to the constant map, so the
// map does not tell an uploader about them.
uint32_t CDx9ShaderGen::AnonConstRegs(uint32_t count) {
    const uint32_t reg = m_constRegIndex;
    if (reg + count > GEN_NAMED_CONST_LIMIT) {
        Fail("regIndex + size <= SHADER_MAX_VS_CONST");
        return GEN_CONST;
    }
    m_constRegIndex += count;
    return GEN_CONST | reg;
}

// Returns a placeholder register number, since the real place is unknown until all named constants
// are allocated; PlaceFloats rewrites it. Equal values share one entry, and as they are compared
// as numbers, -0.0 finds an existing 0.0.
uint32_t CDx9ShaderGen::Float(float value) {
    for (unsigned i = 0; i < m_floats.Count(); ++i) {
        if (m_floats[i] == value)
            return GEN_CONST | (CONST_FLOAT_OFFSET + i);
    }
    if (m_floats.Count() >= CONST_FLOAT_OFFSET) {
        Fail("m_constRegIndex <= CONST_FLOAT_OFFSET");
        return GEN_CONST;
    }
    return GEN_CONST | (CONST_FLOAT_OFFSET + m_floats.Add(value));
}

// Keeps x and y side by side at an even index. The final pass puts the pairs ahead of the single
// floats, four to a register, so a pair lands in either xy or zw and is never split over two
// registers.
void CDx9ShaderGen::FloatPair(float x, float y, uint32_t* regX, uint32_t* regY) {
    unsigned i = 0;
    while (i < m_floatPairs.Count() && !(m_floatPairs[i] == x && m_floatPairs[i + 1] == y))
        i += 2;
    if (i == m_floatPairs.Count()) {
        if (i + 2 > CONST_FLOAT_OFFSET) {
            Fail("m_constRegIndex <= CONST_FLOAT_OFFSET");
            *regX = *regY = GEN_CONST;
            return;
        }
        m_floatPairs.Add(x);
        m_floatPairs.Add(y);
    }
    *regX = GEN_CONST | (CONST_PAIR_OFFSET + i);
    *regY = GEN_CONST | (CONST_PAIR_OFFSET + i + 1);
}

uint32_t CDx9ShaderGen::Temp() {
    // With all 32 bits taken the complement below would be 0, for which __builtin_ctz has no
    // defined result.
    if (m_tempRegisters == 0xFFFFFFFF) {
        Fail("m_tempRegisters != (unsigned)-1");
        return 31;
    }
    // Takes the lowest free number: with r0, r1 and r3 in use (mask 0b1011) this gives r2. The
    // caller holds it until Release.
    const uint32_t reg = static_cast<uint32_t>(__builtin_ctz(~m_tempRegisters));
    m_tempRegisters |= 1u << reg;
    return reg;
}

void CDx9ShaderGen::Release(uint32_t reg) {
    // A number of 32 or more would make the shift undefined; it becomes an empty bit instead,
    // which fails the test below just as a second release of the same register does.
    const uint32_t bit = reg < 32 ? 1u << reg : 0;
    if (!(bit & m_tempRegisters)) {
        Fail("bit & m_tempRegisters");
        return;
    }
    m_tempRegisters &= ~bit;
}

uint32_t CDx9ShaderGen::ZeroTemp() {
    const uint32_t reg = Temp();
    Mov(Dst(reg), Src(Float(0.0f)));
    return reg;
}

// ---- Declarations -----------------------------------------------------------------------

void CDx9ShaderGen::Declarations() {
    // Each declaration also advances m_headerCount. The final passes start there, and without it
    // they would take the usage tokens for temporaries and rename them.
    auto declare = [this](uint32_t usage, uint32_t index, uint32_t reg) {
        Emit(DCL);
        Emit(0x80000000u | usage | index << 16);
        Emit(0x800F0000u | reg);
        m_headerCount += 3;
    };
    // Input registers are fixed by meaning, v0 to v6, whether or not the format has the inputs
    // between; texture coordinates start at v7.
    declare(USAGE_POSITION, 0, GEN_INPUT | 0);
    if (m_boneIndices)
        declare(USAGE_BLENDINDICES, 0, GEN_INPUT | 1);
    if (m_format & VS_FVF_BLENDWEIGHT_COLOR)
        declare(USAGE_BLENDWEIGHT, 0, GEN_INPUT | 2);
    if (m_format & (VS_FVF_NORMAL | VS_FVF_TANGENT_FRAME))
        declare(USAGE_NORMAL, 0, GEN_INPUT | 3);
    if (m_format & (VS_FVF_TANGENT | VS_FVF_TANGENT_FRAME))
        declare(USAGE_TANGENT, 0, GEN_INPUT | 4);
    if (m_format & (VS_FVF_BITANGENT | VS_FVF_TANGENT_FRAME))
        declare(USAGE_BINORMAL, 0, GEN_INPUT | 5);
    if (m_format & VS_FVF_DIFFUSE) {
        // A missing colour counts as a problem but not as a failure: the feature is switched off
        // and the shader is still generated. This has to happen before OutputDeclarations and the
        // stages, which test the same flags.
        declare(USAGE_COLOR, 0, GEN_INPUT | 6);
    } else if (m_vegetation) {
        ++m_problemCount;
        ReportMissingColour(m_fileId, "FileId '%x': Material expected vertex color for vegetation animation but it's missing",
                            "Material expected vertex color for vegetation animation but it's missing");
        m_vegetation = false;
    } else if (m_groundCover) {
        ++m_problemCount;
        ReportMissingColour(m_fileId, "FileId '%x' : Material expected vertex color for ground cover but it's missing",
                            "Material expected vertex color for ground cover but it's missing");
        m_groundCover = m_groundTexture = false;
    } else if (m_waveForm) {
        ++m_problemCount;
        ReportMissingColour(m_fileId, "FileId '%x' : Material expected vertex color for wave form but it's missing",
                            "Material expected vertex color for wave form but it's missing");
        m_waveForm = false;
    }
    const bool instanceColor = m_instance && (m_format & VS_FVF_INSTANCE_COLOR);
    // An instanced format adds three transform rows and perhaps a colour to its coordinate sets.
    // Five sets with both come to 9 and just fit; six come to 10 and fail.
    const uint32_t inputs = m_setCount + (m_instance ? 3 : 0) + (instanceColor ? 1 : 0);
    if (inputs > MAX_INPUT_TEXCOORDS) {
        LogPrintfA(LOG_ERROR, "fvf(0x%x) uv32(%u) uv16(%u) instData(%s) instColor(%s)", m_format,
                   (m_format >> 8) & 15, (m_format >> 24) & 15, m_instance ? "true" : "false",
                   instanceColor ? "true" : "false");
        Fail("numTexCoords <= D3DVSDE_TEXCOORD_MAX");
        return;
    }
    uint32_t reg = 7;
    for (uint32_t i = 0; i < m_setCount; ++i)
        declare(USAGE_TEXCOORD, i, GEN_INPUT | reg++);
    // The instance rows take the texcoord indices after the mesh's own sets. With two sets in v7
    // and v8, the rows are TEXCOORD2 to TEXCOORD4 in v9 to v11 and the instance colour is COLOR1
    // in v12.
    if (m_instance) {
        for (uint32_t i = 0; i < 3; ++i)
            declare(USAGE_TEXCOORD, m_setCount + i, GEN_INPUT | reg++);
        if (instanceColor)
            declare(USAGE_COLOR, 1, GEN_INPUT | reg);
    }
}

// vs_3_0 declares its samplers and outputs: one texcoord output per texGen
// entry that writes a register of its own, then the position.
void CDx9ShaderGen::OutputDeclarations() {
    auto declare = [this](uint32_t first, uint32_t second, uint32_t third) {
        Emit(first);
        Emit(second);
        Emit(third);
        m_headerCount += 3;
    };
    // These two declare 2D samplers, s3 for the ground texture and s2 for the wave form.
    if (m_groundTexture)
        declare(DCL, 0x90000000, 0xA00F0803);
    if (m_waveForm)
        declare(DCL, 0x90000000, 0xA00F0802);
    const bool packing = !(m_params & VS_GEN_NO_PACKING);
    uint32_t b = 0;
    bool extraSeen = false;
    for (uint32_t i = 0; i < m_texGenCount; ++i) {
        const uint32_t word = m_texGen[i];
        const uint32_t source = VsTexGenSource(word);
        // A placeholder skips the tests, as its bits are no source, but still takes an output
        // register, so the entries after it keep their numbers.
        if (word != VS_TEXGEN_PLACEHOLDER) {
            if (source == 18 || source == 23)
                continue;
            // With packing on, a high-half entry of these sources gets no register of its own and
            // so no declaration.
            if (packing && source < 8 && (word & VS_TEXGEN_HIGH_HALF))
                continue;
            if ((word & VS_TEXGEN_EXTRA) && !extraSeen) {
                extraSeen = true;
                m_extraBase = b;
            }
        }
        declare(DCL, 0x80000000u | USAGE_TEXCOORD | b << 16, 0x800F0000u | GEN_OUTPUT | b);
        ++b;
    }
    // The position follows the last texcoord output: after three declared entries in o0 to o2 it
    // is o3.
    m_positionOutput = b;
    declare(DCL, 0x80000000u | USAGE_POSITION, 0x800F0000u | GEN_OUTPUT | b);
}

// ---- Generation -------------------------------------------------------------------------

uint32_t CDx9ShaderGen::Generate() {
    // Emit writes by index, so the array gets its full size first and is cut to the tokens really
    // written once the end token is out.
    m_output->SetCount(VS_GEN_MAX_TOKENS);
    m_curr = 0;
    Emit(IsVs3() ? 0xFFFE0300 : 0xFFFE0200);
    m_headerCount = 1;
    Declarations();
    if (IsVs3())
        OutputDeclarations();
    // Looks through the whole list before any stage emits code, so that the choice to keep the
    // position is already made when they run. Placeholders are passed over because their bits
    // would read as a source.
    for (uint32_t i = 0; i < m_texGenCount; ++i) {
        const uint32_t word = m_texGen[i];
        if (word == VS_TEXGEN_PLACEHOLDER)
            continue;
        const uint32_t source = VsTexGenSource(word);
        if (source == 22 || source == 31 || (source == 12 && VsTexGenSpace(word) == 4))
            m_keepPosition = true;
    }
    if (m_fixedW)
        m_keepPosition = true;
    SetUpRows();
    if (m_texGenCount || m_groundCover || m_vegetation)
        SetUpFrame();
    // Puts a zero into the pool even when no stage asks for one, so the final pass has at least
    // one register to define.
    Float(0.0f);
    if (!m_boneIndices)
        Animate();
    Position();
    if (m_texGenCount)
        TextureOutputs();
    Emit(0x0000FFFF);
    if (!m_failed) {
        m_output->SetCount(m_curr);
        FinalPass();
    }
    // Tested again rather than as an else branch, because FinalPass can fail too.
    if (m_failed) {
        // Nothing of a key the generator could not serve reaches the device.
        m_output->Clear();
        m_constMap->Clear();
    }
    m_output->SetAlloc(m_output->Count());
    // Zero means no problem. Otherwise the output tells the cases apart: empty after a failure, or
    // a complete shader that lacks a feature its vertex format could not serve.
    return m_problemCount;
}

// ---- Final pass -------------------------------------------------------------------------

void CDx9ShaderGen::PlaceFloats(uint32_t floatBase) {
    // Replaces the placeholder numbers of Float and FloatPair with real registers. It has to run
    // before InsertDefs, since the raw bits of a float can look like a constant register token.
    const uint32_t pairFloats = m_floatPairs.Count();
    for (uint32_t i = m_headerCount; i < m_output->Count(); ++i) {
        uint32_t& token = (*m_output)[i];
        if (!(token & 0x80000000u) || ((token >> 28) & 7) != 2 || (token & 0x1800))
            continue;
        const uint32_t number = token & 0x7FF;
        if (number < CONST_FLOAT_OFFSET)
            continue;
        // The index in the joined pool, pairs first. With four pair floats, single float 1 has k =
        // 5, which is component y of register floatBase + 1.
        const uint32_t k = number >= CONST_PAIR_OFFSET ? number - CONST_PAIR_OFFSET
                                                       : number - CONST_FLOAT_OFFSET + pairFloats;
        const uint32_t reg = floatBase + k / 4;
        // Bits 24 to 27 hold the source modifier, such as a negation, and are kept. The swizzle is
        // replaced by the one component that holds the value.
        token = (token & 0x8F000000u) | GEN_CONST | reg | static_cast<uint32_t>(D3d9TokReplicate(k % 4)) << 16;
    }
}

// Merges temporaries whose uses do not overlap, so that numbers of 32 and above can move down to
// lower ones. The first and last token position of each number bound its life; 0 can mean unused
// because the header keeps real positions above 0.
void CDx9ShaderGen::CoalesceTemporaries() {
    constexpr uint32_t NUMBERS = 64;
    uint32_t first[NUMBERS] = {};
    uint32_t last[NUMBERS] = {};
    const uint32_t count = m_output->Count();
    for (uint32_t i = m_headerCount; i < count; ++i) {
        const uint32_t token = (*m_output)[i];
        if (!IsTemp(token) || (token & 0x7FF) >= NUMBERS)
            continue;
        const uint32_t n = token & 0x7FF;
        if (!first[n])
            first[n] = i;
        last[n] = i;
    }
    uint32_t rename[NUMBERS];
    for (uint32_t n = 0; n < NUMBERS; ++n)
        rename[n] = n;
    // Each register takes over at most one higher number that starts after its own last use, and
    // among those the one that ends first. If r0 lives over tokens 10 to 20, r1 over 12 to 40 and
    // r2 over 25 to 30, then r2 becomes r0. A register without uses has last 0, so it can take in
    // any number still in use.
    for (uint32_t h = 0; h < 32; ++h) {
        uint32_t best = NUMBERS;
        for (uint32_t i = h + 1; i < NUMBERS; ++i) {
            if (first[i] > last[h] && (best == NUMBERS || last[i] - first[h] < last[best] - first[h]))
                best = i;
        }
        if (best == NUMBERS)
            continue;
        last[h] = last[best];
        // The number taken over is now free, and a higher one may move into it when h reaches it.
        // As h only rises, a register that has taken one in is not renamed later, so a single
        // rename per token is enough.
        first[best] = last[best] = 0;
        rename[best] = h;
    }
    for (uint32_t i = m_headerCount; i < count; ++i) {
        uint32_t& token = (*m_output)[i];
        if (!IsTemp(token) || (token & 0x7FF) >= NUMBERS)
            continue;
        const uint32_t renamed = rename[token & 0x7FF];
        if (renamed >= 32) {
            LogPrintfAtA(LOG_PERF, __FILE__, __LINE__, "VS generator temp register overflow");
            continue;
        }
        token = (token & ~0x7FFu) | renamed;
    }
}

void CDx9ShaderGen::InsertDefs(uint32_t floatBase, uint32_t registers) {
    // A def is six words: the opcode, the register and four floats.
    const uint32_t insert = registers * 6;
    const uint32_t oldCount = m_output->Count();
    m_output->SetCount(oldCount + insert);
    // Fetched after SetCount, which may move the storage when it grows.
    uint32_t* words = m_output->Data();
    // The defs go between the version token and the declarations, so everything after the first
    // word moves up. The ranges overlap, hence memmove.
    std::memmove(words + 1 + insert, words + 1, (oldCount - 1) * sizeof(uint32_t));
    uint32_t curr = 1;
    uint32_t floatIndex = 0;
    const uint32_t pairFloats = m_floatPairs.Count();
    for (uint32_t r = 0; r < registers; ++r) {
        words[curr++] = 0x05000051;
        words[curr++] = 0xA00F0000u | (floatBase + r);
        for (uint32_t c = 0; c < 4; ++c, ++floatIndex) {
            // The order must match the index in PlaceFloats, pairs and then single floats, or the
            // shader would read other values than it asked for.
            const float value = floatIndex < pairFloats ? m_floatPairs[floatIndex] : m_floats[floatIndex - pairFloats];
            std::memcpy(&words[curr++], &value, sizeof(float));
        }
    }
    ASSERTMSG(curr == 1 + insert, "curr == term");
    ASSERTMSG(floatIndex % 4 == 0, "floatIndex % 4 == 0");
    m_headerCount += insert;
}

void CDx9ShaderGen::FinalPass() {
    // Fills the last register with zeros: two pair floats and three single ones make 5, padded to
    // 8 for two registers. Float cannot do this, as it would return the zero already in the pool
    // and the loop would not end.
    while ((m_floats.Count() + m_floatPairs.Count()) % 4)
        m_floats.Add(0.0f);
    const uint32_t floatBase = m_constRegIndex;
    const uint32_t registers = (m_floats.Count() + m_floatPairs.Count()) / 4;
    m_constRegIndex += registers;
    // The float registers follow the named constants. Real numbers must stay below
    // CONST_FLOAT_OFFSET, where the placeholders begin, or the two could not be told apart.
    if (m_constRegIndex > CONST_FLOAT_OFFSET) {
        Fail("m_constRegIndex <= CONST_FLOAT_OFFSET");
        return;
    }
    PlaceFloats(floatBase);
    CoalesceTemporaries();
    InsertDefs(floatBase, registers);
}

// ---- Entry and the parameter word --------------------------------------------------------

uint32_t Dx9VsGenerate(TArray<uint32_t>* output, TArray<uint32_t>* constMap, uint32_t vsGenParams,
                       uint32_t vertexFormat, uint32_t texGenCount, const uint32_t* texGen, uint32_t boneCount,
                       uint32_t fileId, uint32_t vsVersion) {
    // Cleared first so that the early return also leaves both arrays empty.
    output->Clear();
    constMap->Clear();
    if (texGenCount > VS_TEXGEN_MAX) {
        LogPrintfA(LOG_ERROR, "VS generator: %u texGen words", texGenCount);
        return 1;
    }
    CDx9ShaderGen gen(output, constMap, vsGenParams, vertexFormat, texGenCount, texGen, boneCount, fileId,
                      vsVersion);
    return gen.Generate();
}

void VsGenParamsFromWord(uint32_t word, PackVsGenParams* params) {
    params->pointWindCount = static_cast<uint8_t>(word & 7);
    params->lightPointCount = static_cast<uint8_t>((word >> 3) & 31);
    params->lightSpotCount = static_cast<uint8_t>((word >> 8) & 7);
    params->texTransCount = static_cast<uint8_t>((word >> 11) & 15);
    // A signed 2-bit field: mode 3 is stored as -1.
    const uint32_t haze = (word >> 15) & 3;
    // Mode 2 becomes 0xFE and mode 3 becomes 0xFF, while 0 and 1 stay as they are.
    params->hazeMode = static_cast<uint8_t>(haze & 2 ? haze | 0xFC : haze);
    params->flags = static_cast<uint16_t>(word >> 17);
}

// The inverse of VsGenParamsFromWord. The masks keep an oversized count out of its neighbours and
// undo the sign of the haze mode: 0xFF & 3 is 3 again.
uint32_t VsGenParamsToWord(const PackVsGenParams& params) {
    return (params.pointWindCount & 7u) | (params.lightPointCount & 31u) << 3 | (params.lightSpotCount & 7u) << 8 |
           (params.texTransCount & 15u) << 11 | (params.hazeMode & 3u) << 15 | static_cast<uint32_t>(params.flags)
                                                                                    << 17;
}

// The older word has no spot light field, so everything above the point lights sits three bits
// lower. Bit 8 of 0x122 is therefore one texture transform here, but one spot light in the current
// layout.
void VsGenParamsFromWordV0(uint32_t word, PackVsGenParams* params) {
    params->pointWindCount = static_cast<uint8_t>(word & 7);
    params->lightPointCount = static_cast<uint8_t>((word >> 3) & 31);
    params->lightSpotCount = 0;
    params->texTransCount = static_cast<uint8_t>((word >> 8) & 15);
    params->hazeMode = static_cast<uint8_t>((word >> 12) & 3);
    params->flags = static_cast<uint16_t>(word >> 14);
}
