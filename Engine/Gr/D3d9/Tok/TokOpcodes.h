#pragma once
// What each opcode of shader models 2 and 3 is: its assembly name, its
// operands, the profiles that have it and the instruction slots it takes
// (Direct3D 9's published figures; macros such as m4x4 or sincos take
// several slots).

#include <cstdint>

#include "Engine/Gr/D3d9/Tok/TokTypes.h"

// Profile bits of D3d9TokOpInfo::profiles.
constexpr uint8_t D3D9_IN_VS2 = 1 << D3D9_PROFILE_VS_2_0;
constexpr uint8_t D3D9_IN_VS3 = 1 << D3D9_PROFILE_VS_3_0;
constexpr uint8_t D3D9_IN_PS2 = 1 << D3D9_PROFILE_PS_2_0;
constexpr uint8_t D3D9_IN_PS3 = 1 << D3D9_PROFILE_PS_3_0;
constexpr uint8_t D3D9_IN_VS = D3D9_IN_VS2 | D3D9_IN_VS3;
constexpr uint8_t D3D9_IN_PS = D3D9_IN_PS2 | D3D9_IN_PS3;
constexpr uint8_t D3D9_IN_ALL = D3D9_IN_VS | D3D9_IN_PS;
constexpr uint8_t D3D9_IN_FLOW2 = D3D9_IN_VS2 | D3D9_IN_VS3 | D3D9_IN_PS3;  // static flow control
constexpr uint8_t D3D9_IN_SM3 = D3D9_IN_VS3 | D3D9_IN_PS3;

enum D3d9TokOpKind : uint8_t {
    D3D9_OPKIND_ALU = 0,
    D3D9_OPKIND_TEXTURE = 1,  // counts against the texture slots of ps_2_0
    D3D9_OPKIND_FLOW = 2,
    D3D9_OPKIND_DECL = 3,  // dcl, def, defi, defb: no slot
};

struct D3d9TokOpInfo {
    const char* name;  // null: no such opcode in shader models 2 and 3
    uint8_t hasDst;
    uint8_t sources;     // source operands in shader model 3
    uint8_t sourcesSm2;  // in shader model 2 (sincos takes two more there)
    uint8_t profiles;
    uint8_t slots;
    uint8_t kind;
};

// The entry of an opcode; an entry without a name for unknown opcodes.
const D3d9TokOpInfo& D3d9TokGetOpInfo(uint32_t opcode);
// The opcode with that assembly name (without modifiers), or D3D9_OPCODES.
uint32_t D3d9TokFindOpcode(const char* name, unsigned length);
