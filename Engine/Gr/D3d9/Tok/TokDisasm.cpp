/*
 * Prints a Direct3D 9 token stream as text, one line per instruction, in the syntax
 * D3d9TokAssemble reads. D3d9TokDisassemble writes the profile line, then pulls instructions from
 * D3d9TokNext and lets AppendInstr print each through helpers for registers, masks, swizzles and
 * literals. Values without a name come out in raw forms such as x15_2 or _0x80000011, which the
 * assembler parses as well. The choice of register names follows a profile derived from the
 * version token.
 */
#include <cstdlib>
#include <cstring>

#include "Core/Basics/Str.h"
#include "Engine/Gr/D3d9/Tok/TokDecode.h"
#include "Engine/Gr/D3d9/Tok/TokOpcodes.h"
#include "Engine/Gr/D3d9/Tok/TokText.h"

namespace {

// Indexed by usage number, in the same order as the assembler's table; a change to one needs the
// same change in the other.
constexpr const char* USAGE_NAMES[14] = {"position", "blendweight", "blendindices", "normal", "psize",
                                         "texcoord", "tangent", "binormal", "tessfactor", "positiont",
                                         "color", "fog", "depth", "sample"};
// Indexed by sampler type. Types 0 and 1 have no word, so AppendDcl writes their token in hex
// unless it is the bare 0x80000000.
constexpr const char* SAMPLER_NAMES[5] = {nullptr, nullptr, "2d", "cube", "volume"};
constexpr const char* COMPARE_NAMES[7] = {nullptr, "gt", "eq", "ge", "lt", "ne", "le"};
constexpr char COMPONENTS[4] = {'x', 'y', 'z', 'w'};

bool IsPixel(uint32_t version) { return !D3d9TokIsVertexVersion(version); }

// Writes the register, then its index in brackets if it is relative. Numbers beyond the named
// special registers use xT_N, so type and number survive.
void AppendReg(TString<char>* out, D3d9TokProfile profile, const D3d9TokReg& reg) {
    switch (reg.type) {
    case D3D9_REG_RASTOUT:
        if (reg.number <= D3D9_RASTOUT_POINT_SIZE) {
            out->Append(reg.number == 0 ? "oPos" : reg.number == 1 ? "oFog" : "oPts");
            break;
        }
        out->AppendPrintf("x%u_%u", reg.type, reg.number);
        break;
    case D3D9_REG_MISCTYPE:
        if (reg.number <= D3D9_MISC_FACE) {
            out->Append(reg.number == 0 ? "vPos" : "vFace");
            break;
        }
        out->AppendPrintf("x%u_%u", reg.type, reg.number);
        break;
    case D3D9_REG_DEPTHOUT:
    case D3D9_REG_LOOP:
        if (reg.number == 0) {
            out->Append(reg.type == D3D9_REG_LOOP ? "aL" : "oDepth");
            break;
        }
        out->AppendPrintf("x%u_%u", reg.type, reg.number);
        break;
    default: {
        const char* name = D3d9TokRegName(profile, reg.type);
        // D3d9TokRegName answers x for a type it does not know, and none of its other names starts
        // with that letter.
        if (name[0] == 'x')
            out->AppendPrintf("x%u_%u", reg.type, reg.number);
        else
            out->AppendPrintf("%s%u", name, reg.number);
        break;
    }
    }
    if (!reg.relative)
        return;
    // The loop register is aL at number 0, else x15_N. Its component is left out when it is x,
    // which the assembler assumes, while address registers show theirs: c10[aL] but c10[a0.x].
    if (reg.relType == D3D9_REG_LOOP && reg.relNumber == 0)
        out->Append("[aL");
    else
        out->AppendPrintf("[%s%u", reg.relType == D3D9_REG_LOOP ? "x15_" : "a", reg.relNumber);
    if (reg.relType != D3D9_REG_LOOP || reg.relComponent)
        out->AppendPrintf(".%c", COMPONENTS[reg.relComponent & 3]);
    out->AppendChar(']');
}

void AppendMask(TString<char>* out, uint8_t mask) {
    if (mask == 0xF)
        return;
    out->AppendChar('.');
    // An empty mask needs a mark of its own, because no mask at all stands for all four
    // components.
    if (!mask)
        out->AppendChar('_');
    for (unsigned i = 0; i < 4; ++i) {
        if (mask >> i & 1)
            out->AppendChar(COMPONENTS[i]);
    }
}

void AppendSwizzle(TString<char>* out, uint8_t swizzle) {
    if (swizzle == D3D9_SWIZZLE_IDENTITY)
        return;
    unsigned comps[4];
    for (unsigned i = 0; i < 4; ++i)
        comps[i] = (swizzle >> (2 * i)) & 3;
    unsigned n = 4;
    // Drops repeats at the end, which the assembler fills in again: 0x54 is x, y, y, y and prints
    // as .xy. At least one letter stays.
    while (n > 1 && comps[n - 1] == comps[n - 2])
        --n;
    out->AppendChar('.');
    for (unsigned i = 0; i < n; ++i)
        out->AppendChar(COMPONENTS[comps[i]]);
}

// These are suffixes of the mnemonic, not of the register, so they must be written before the
// operands.
void AppendDstMods(TString<char>* out, const D3d9TokDst& dst) {
    if (dst.modifiers & D3D9_DST_SATURATE)
        out->Append("_sat");
    if (dst.modifiers & D3D9_DST_PARTIAL)
        out->Append("_pp");
    if (dst.modifiers & D3D9_DST_CENTROID)
        out->Append("_centroid");
    if (dst.modifiers & 0x8)
        out->Append("_dmod8");
    if (dst.shift)
        out->AppendPrintf("_shift%u", dst.shift);
}

void AppendDst(TString<char>* out, D3d9TokProfile profile, const D3d9TokDst& dst) {
    AppendReg(out, profile, dst.reg);
    AppendMask(out, dst.writeMask);
}

void AppendSrc(TString<char>* out, D3d9TokProfile profile, const D3d9TokSrc& src) {
    const uint8_t mod = src.modifier;
    // A negated modifier splits into a minus here and the suffix of its plain form below, so
    // D3D9_SRC_ABSNEG on r1 prints -r1_abs. The suffix stands before the swizzle, where ReadSrc
    // looks for it.
    const bool neg = mod == D3D9_SRC_NEG || mod == D3D9_SRC_BIASNEG || mod == D3D9_SRC_SIGNNEG ||
                     mod == D3D9_SRC_X2NEG || mod == D3D9_SRC_ABSNEG;
    if (neg)
        out->AppendChar('-');
    else if (mod == D3D9_SRC_NOT)
        out->AppendChar('!');
    else if (mod == D3D9_SRC_COMP)
        out->Append("1-");
    AppendReg(out, profile, src.reg);
    switch (mod) {
    case D3D9_SRC_BIAS:
    case D3D9_SRC_BIASNEG:
        out->Append("_bias");
        break;
    case D3D9_SRC_SIGN:
    case D3D9_SRC_SIGNNEG:
        out->Append("_bx2");
        break;
    case D3D9_SRC_X2:
    case D3D9_SRC_X2NEG:
        out->Append("_x2");
        break;
    case D3D9_SRC_DZ:
        out->Append("_dz");
        break;
    case D3D9_SRC_DW:
        out->Append("_dw");
        break;
    case D3D9_SRC_ABS:
    case D3D9_SRC_ABSNEG:
        out->Append("_abs");
        break;
    default:
        if (mod >= D3D9_SRC_MODS)
            out->AppendPrintf("_mod%u", mod);
        break;
    }
    AppendSwizzle(out, src.swizzle);
}

// A float that reads back to the same bits, else its bits in hex.
void AppendFloatBits(TString<char>* out, uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    char text[48];
    // Nine significant digits are enough to restore any finite float.
    StrPrintf(text, sizeof(text), "%.9g", static_cast<double>(value));
    const float back = std::strtof(text, nullptr);
    uint32_t backBits;
    std::memcpy(&backBits, &back, sizeof(backBits));
    // Compares bits, not values, so -0 stays apart from 0. The test of the first character sends
    // positive infinity, printed as inf, out as 0x7f800000.
    if (backBits == bits && (text[0] == '-' || (text[0] >= '0' && text[0] <= '9')))
        out->Append(text);
    else
        out->AppendPrintf("0x%08x", bits);
}

void AppendDcl(TString<char>* out, D3d9TokProfile profile, uint32_t version, const D3d9TokInstr& instr) {
    out->Append("dcl");
    const uint32_t token = instr.dclToken;
    if (instr.dst.reg.type == D3D9_REG_SAMPLER) {
        const uint8_t type = instr.dclSamplerType;
        if (token != 0x80000000u) {
            // The mask leaves out the type bits, so a token with anything else set goes out whole
            // in hex. 0x90000000 gives _2d.
            if ((token & 0x87FFFFFFu) == 0x80000000u && type < 5 && SAMPLER_NAMES[type])
                out->AppendPrintf("_%s", SAMPLER_NAMES[type]);
            else
                out->AppendPrintf("_0x%08x", token);
        }
    } else if (!(IsPixel(version) && token == 0x80000000u)) {
        // The named form requires that nothing but usage and index is set: 0x80030005 gives
        // _texcoord3. Index 0 is omitted, as the assembler assumes it. A bare token in a vertex
        // shader is usage 0 and prints _position.
        if ((token & 0xFFF0FFE0u) == 0x80000000u && instr.dclUsage < 14) {
            out->AppendPrintf("_%s", USAGE_NAMES[instr.dclUsage]);
            if (instr.dclUsageIndex)
                out->AppendPrintf("%u", instr.dclUsageIndex);
        } else {
            out->AppendPrintf("_0x%08x", token);
        }
    }
    AppendDstMods(out, instr.dst);
    out->AppendChar(' ');
    AppendDst(out, profile, instr.dst);
}

void AppendInstr(TString<char>* out, D3d9TokProfile profile, uint32_t version, const D3d9TokInstr& instr) {
    const D3d9TokOpInfo& info = D3d9TokGetOpInfo(instr.opcode);
    if (instr.predicated) {
        out->AppendChar('(');
        AppendSrc(out, profile, instr.predicate);
        out->Append(") ");
    }
    if (instr.opcode == D3D9_OP_DCL) {
        AppendDcl(out, profile, version, instr);
        return;
    }
    out->Append(info.name);
    const bool compares =
        instr.opcode == D3D9_OP_IFC || instr.opcode == D3D9_OP_BREAKC || instr.opcode == D3D9_OP_SETP;
    // Controls are named where a name exists, p or b for texld and gt to le for comparisons; other
    // nonzero values print as _cN.
    if (instr.opcode == D3D9_OP_TEXLD && (instr.controls == D3D9_TEXLD_PROJECT || instr.controls == D3D9_TEXLD_BIAS))
        out->AppendChar(instr.controls == D3D9_TEXLD_PROJECT ? 'p' : 'b');
    else if (compares && instr.controls >= 1 && instr.controls <= 6)
        out->AppendPrintf("_%s", COMPARE_NAMES[instr.controls]);
    else if (instr.controls)
        out->AppendPrintf("_c%u", instr.controls);
    if (instr.hasDst)
        AppendDstMods(out, instr.dst);
    bool first = true;
    auto separate = [&]() {
        out->Append(first ? " " : ", ");
        first = false;
    };
    if (instr.hasDst) {
        separate();
        AppendDst(out, profile, instr.dst);
    }
    if (instr.opcode == D3D9_OP_DEF || instr.opcode == D3D9_OP_DEFI) {
        for (unsigned i = 0; i < 4; ++i) {
            separate();
            if (instr.opcode == D3D9_OP_DEF)
                AppendFloatBits(out, instr.defValue[i]);
            else
                out->AppendPrintf("%i", static_cast<int32_t>(instr.defValue[i]));
        }
        return;
    }
    if (instr.opcode == D3D9_OP_DEFB) {
        separate();
        // Values other than 0 and 1 keep their number, since true would read back as 1.
        if (instr.defValue[0] <= 1)
            out->Append(instr.defValue[0] ? "true" : "false");
        else
            out->AppendPrintf("%u", instr.defValue[0]);
        return;
    }
    for (unsigned i = 0; i < instr.srcCount; ++i) {
        separate();
        AppendSrc(out, profile, instr.src[i]);
    }
}

}  // namespace

// Major versions below 3 share the 2_0 profile of their kind, so vs_1_1 gives D3D9_PROFILE_VS_2_0.
D3d9TokProfile D3d9TokNamingProfile(uint32_t version) {
    const bool sm3 = D3d9TokMajor(version) >= 3;
    if (D3d9TokIsVertexVersion(version))
        return sm3 ? D3D9_PROFILE_VS_3_0 : D3D9_PROFILE_VS_2_0;
    return sm3 ? D3D9_PROFILE_PS_3_0 : D3D9_PROFILE_PS_2_0;
}

// Two types change name with the profile: D3D9_REG_ADDR is a in vertex shaders and t in pixel
// shaders, and D3D9_REG_OUTPUT is o in D3D9_PROFILE_VS_3_0 but oT elsewhere.
const char* D3d9TokRegName(D3d9TokProfile profile, uint8_t type) {
    const bool vertex = profile == D3D9_PROFILE_VS_2_0 || profile == D3D9_PROFILE_VS_3_0;
    switch (type) {
    case D3D9_REG_TEMP:
        return "r";
    case D3D9_REG_INPUT:
        return "v";
    case D3D9_REG_CONST:
        return "c";
    case D3D9_REG_ADDR:
        return vertex ? "a" : "t";
    case D3D9_REG_RASTOUT:
        return "oRast";
    case D3D9_REG_ATTROUT:
        return "oD";
    case D3D9_REG_OUTPUT:
        return profile == D3D9_PROFILE_VS_3_0 ? "o" : "oT";
    case D3D9_REG_CONSTINT:
        return "i";
    case D3D9_REG_COLOROUT:
        return "oC";
    case D3D9_REG_DEPTHOUT:
        return "oDepth";
    case D3D9_REG_SAMPLER:
        return "s";
    case D3D9_REG_CONSTBOOL:
        return "b";
    case D3D9_REG_LOOP:
        return "aL";
    case D3D9_REG_MISCTYPE:
        return "vMisc";
    case D3D9_REG_LABEL:
        return "l";
    case D3D9_REG_PREDICATE:
        return "p";
    default:
        return "x";
    }
}

// Appends to out; after an error it still holds the lines printed so far.
bool D3d9TokDisassemble(const uint32_t* words, uint32_t count, TString<char>* out, D3d9TokError* error) {
    D3d9TokReader reader;
    if (!D3d9TokBegin(&reader, words, count, false, error))
        return false;
    const uint32_t version = reader.version;
    const D3d9TokProfile profile = D3d9TokNamingProfile(version);
    out->AppendPrintf("%s_%u_%u\n", D3d9TokIsVertexVersion(version) ? "vs" : "ps", D3d9TokMajor(version),
                      D3d9TokMinor(version));
    // One instruction is reused for the walk, so fields that the current one lacks keep old
    // values; printing must go by hasDst, srcCount and predicated.
    D3d9TokInstr instr;
    int read;
    while ((read = D3d9TokNext(&reader, &instr, error)) > 0) {
        if (instr.opcode == D3D9_TOK_COMMENT) {
            out->Append("comment");
            // The payload starts after the comment token, and the reader has already checked that
            // it lies within words.
            for (uint32_t i = 0; i < instr.length; ++i)
                out->AppendPrintf(" 0x%08x", words[instr.offset + 1 + i]);
            out->AppendChar('\n');
            continue;
        }
        AppendInstr(out, profile, version, instr);
        out->AppendChar('\n');
    }
    return read == 0;
}
