#pragma once
// Direct3D 9 shader tokens (shader models 2 and 3): the 32-bit words of a
// compiled vertex or pixel shader, and their decoded form.
//
// A stream is a version token, then instructions, then the end token
// 0x0000FFFF. An instruction token holds the opcode (bits 0-15), controls
// (bits 16-23: texld variants and comparisons), the count of the tokens that
// follow it (bits 24-27) and the predicated flag (bit 28; the predicate
// register token then closes the instruction). Comment blocks
// (opcode 0xFFFE, length in bits 16-30) carry the compiler's constant table
// and are skipped. Each operand token has bit 31 set, the register number in
// bits 0-10 and the register type in bits 28-30 (low three bits) and 11-12
// (high two bits); bit 13 marks relative addressing, whose address register
// follows as one more token. Destinations carry a write mask (bits 16-19) and
// result modifiers (bits 20-23); sources a swizzle (bits 16-23, two bits per
// component) and a source modifier (bits 24-27).

#include <cstdint>

constexpr uint32_t D3D9_TOK_END = 0x0000FFFF;
constexpr uint32_t D3D9_TOK_COMMENT = 0xFFFE;
constexpr uint32_t D3D9_TOK_PHASE = 0xFFFD;
constexpr uint32_t D3D9_TOK_CTAB = 0x42415443;  // 'CTAB', first word of the constant-table comment

// Register types.
enum D3d9TokRegType : uint8_t {
    D3D9_REG_TEMP = 0,
    D3D9_REG_INPUT = 1,
    D3D9_REG_CONST = 2,
    D3D9_REG_ADDR = 3,  // a0 in vertex shaders; t# (texture coordinates) in pixel shaders
    D3D9_REG_RASTOUT = 4,
    D3D9_REG_ATTROUT = 5,
    D3D9_REG_OUTPUT = 6,  // oT# in vs_2_0, o# in vs_3_0
    D3D9_REG_CONSTINT = 7,
    D3D9_REG_COLOROUT = 8,
    D3D9_REG_DEPTHOUT = 9,
    D3D9_REG_SAMPLER = 10,
    D3D9_REG_CONST2 = 11,
    D3D9_REG_CONST3 = 12,
    D3D9_REG_CONST4 = 13,
    D3D9_REG_CONSTBOOL = 14,
    D3D9_REG_LOOP = 15,
    D3D9_REG_TEMPFLOAT16 = 16,
    D3D9_REG_MISCTYPE = 17,
    D3D9_REG_LABEL = 18,
    D3D9_REG_PREDICATE = 19,
    D3D9_REG_TYPES = 20
};
constexpr uint16_t D3D9_RASTOUT_POSITION = 0;
constexpr uint16_t D3D9_RASTOUT_FOG = 1;
constexpr uint16_t D3D9_RASTOUT_POINT_SIZE = 2;
constexpr uint16_t D3D9_MISC_POSITION = 0;  // vPos
constexpr uint16_t D3D9_MISC_FACE = 1;      // vFace

// Opcodes of shader models 2 and 3.
enum D3d9TokOpcode : uint16_t {
    D3D9_OP_NOP = 0,
    D3D9_OP_MOV = 1,
    D3D9_OP_ADD = 2,
    D3D9_OP_SUB = 3,
    D3D9_OP_MAD = 4,
    D3D9_OP_MUL = 5,
    D3D9_OP_RCP = 6,
    D3D9_OP_RSQ = 7,
    D3D9_OP_DP3 = 8,
    D3D9_OP_DP4 = 9,
    D3D9_OP_MIN = 10,
    D3D9_OP_MAX = 11,
    D3D9_OP_SLT = 12,
    D3D9_OP_SGE = 13,
    D3D9_OP_EXP = 14,
    D3D9_OP_LOG = 15,
    D3D9_OP_LIT = 16,
    D3D9_OP_DST = 17,
    D3D9_OP_LRP = 18,
    D3D9_OP_FRC = 19,
    D3D9_OP_M4X4 = 20,
    D3D9_OP_M4X3 = 21,
    D3D9_OP_M3X4 = 22,
    D3D9_OP_M3X3 = 23,
    D3D9_OP_M3X2 = 24,
    D3D9_OP_CALL = 25,
    D3D9_OP_CALLNZ = 26,
    D3D9_OP_LOOP = 27,
    D3D9_OP_RET = 28,
    D3D9_OP_ENDLOOP = 29,
    D3D9_OP_LABEL = 30,
    D3D9_OP_DCL = 31,
    D3D9_OP_POW = 32,
    D3D9_OP_CRS = 33,
    D3D9_OP_SGN = 34,
    D3D9_OP_ABS = 35,
    D3D9_OP_NRM = 36,
    D3D9_OP_SINCOS = 37,
    D3D9_OP_REP = 38,
    D3D9_OP_ENDREP = 39,
    D3D9_OP_IF = 40,
    D3D9_OP_IFC = 41,
    D3D9_OP_ELSE = 42,
    D3D9_OP_ENDIF = 43,
    D3D9_OP_BREAK = 44,
    D3D9_OP_BREAKC = 45,
    D3D9_OP_MOVA = 46,
    D3D9_OP_DEFB = 47,
    D3D9_OP_DEFI = 48,
    D3D9_OP_TEXKILL = 65,
    D3D9_OP_TEXLD = 66,
    D3D9_OP_EXPP = 78,
    D3D9_OP_LOGP = 79,
    D3D9_OP_CND = 80,
    D3D9_OP_DEF = 81,
    D3D9_OP_CMP = 88,
    D3D9_OP_DP2ADD = 90,
    D3D9_OP_DSX = 91,
    D3D9_OP_DSY = 92,
    D3D9_OP_TEXLDD = 93,
    D3D9_OP_SETP = 94,
    D3D9_OP_TEXLDL = 95,
    D3D9_OP_BREAKP = 96,
    D3D9_OPCODES = 97
};

// Controls of texld (bits 16-23 of the instruction token).
constexpr uint8_t D3D9_TEXLD_PROJECT = 1;  // texldp
constexpr uint8_t D3D9_TEXLD_BIAS = 2;     // texldb
// Comparisons of ifc, breakc and setp: gt, eq, ge, lt, ne, le.
constexpr uint8_t D3D9_CMP_GT = 1;
constexpr uint8_t D3D9_CMP_LE = 6;

// Destination result modifiers (bits 20-23 shifted down).
constexpr uint8_t D3D9_DST_SATURATE = 0x1;
constexpr uint8_t D3D9_DST_PARTIAL = 0x2;
constexpr uint8_t D3D9_DST_CENTROID = 0x4;

// Source modifiers.
enum D3d9TokSrcMod : uint8_t {
    D3D9_SRC_NONE = 0,
    D3D9_SRC_NEG = 1,
    D3D9_SRC_BIAS = 2,
    D3D9_SRC_BIASNEG = 3,
    D3D9_SRC_SIGN = 4,
    D3D9_SRC_SIGNNEG = 5,
    D3D9_SRC_COMP = 6,
    D3D9_SRC_X2 = 7,
    D3D9_SRC_X2NEG = 8,
    D3D9_SRC_DZ = 9,
    D3D9_SRC_DW = 10,
    D3D9_SRC_ABS = 11,
    D3D9_SRC_ABSNEG = 12,
    D3D9_SRC_NOT = 13,
    D3D9_SRC_MODS = 14
};

constexpr uint8_t D3D9_SWIZZLE_IDENTITY = 0xE4;  // .xyzw
constexpr uint8_t D3d9TokReplicate(unsigned component) { return static_cast<uint8_t>(component * 0x55); }

// Sampler texture types of a sampler declaration (bits 27-30).
constexpr uint8_t D3D9_SAMPLER_UNKNOWN = 0;
constexpr uint8_t D3D9_SAMPLER_2D = 2;
constexpr uint8_t D3D9_SAMPLER_CUBE = 3;
constexpr uint8_t D3D9_SAMPLER_VOLUME = 4;

// Shader profiles the stand-in takes; the others are refused.
enum D3d9TokProfile : uint8_t {
    D3D9_PROFILE_VS_2_0 = 0,
    D3D9_PROFILE_VS_3_0 = 1,
    D3D9_PROFILE_PS_2_0 = 2,
    D3D9_PROFILE_PS_3_0 = 3,
    D3D9_PROFILES = 4
};

struct D3d9TokReg {
    uint8_t type = 0;  // D3d9TokRegType
    uint16_t number = 0;
    bool relative = false;
    // The address register of relative addressing (a0 or aL) and its component.
    uint8_t relType = 0;
    uint16_t relNumber = 0;
    uint8_t relComponent = 0;
};

struct D3d9TokDst {
    D3d9TokReg reg;
    uint8_t writeMask = 0xF;  // bit 0 x ... bit 3 w
    uint8_t modifiers = 0;    // D3D9_DST_*
    uint8_t shift = 0;        // bits 24-27: shader model 1 only, kept for refusal
};

struct D3d9TokSrc {
    D3d9TokReg reg;
    uint8_t swizzle = D3D9_SWIZZLE_IDENTITY;
    uint8_t modifier = D3D9_SRC_NONE;  // D3d9TokSrcMod
};

constexpr unsigned D3D9_TOK_MAX_SOURCES = 4;

// One decoded instruction. Reserved bits found while decoding are kept in
// reservedBits so that the validator can refuse them.
struct D3d9TokInstr {
    uint16_t opcode = 0;
    uint8_t controls = 0;
    bool predicated = false;
    uint32_t offset = 0;  // word index of the instruction token
    uint32_t length = 0;  // words after the instruction token
    bool hasDst = false;
    D3d9TokDst dst;
    D3d9TokSrc predicate;  // with predicated
    uint8_t srcCount = 0;
    D3d9TokSrc src[D3D9_TOK_MAX_SOURCES];
    // dcl: the usage token's fields.
    uint8_t dclUsage = 0;
    uint8_t dclUsageIndex = 0;
    uint8_t dclSamplerType = 0;
    uint32_t dclToken = 0;
    // def, defi, defb: the literal words (floats as their bits).
    uint32_t defValue[4] = {};
    bool reservedBits = false;
};

// A decoding failure: its reason (static text with the offending word index).
struct D3d9TokError {
    char text[160] = {};
    uint32_t offset = 0;
};
