#pragma once
// Checking a token stream against its shader profile, as the device does
// when a shader is created: the profiles vs_2_0, vs_3_0, ps_2_0 and ps_3_0,
// their register files and instruction slots (Direct3D 9's published
// limits), the opcodes each has, declarations before use, balanced flow
// control and no reserved bits. A refused stream comes back with the reason.

#include <cstdint>

#include "Engine/Gr/D3d9/Tok/TokTypes.h"

// Access bits of a register file.
constexpr uint8_t D3D9_REG_READ = 0x1;
constexpr uint8_t D3D9_REG_WRITE = 0x2;
constexpr uint8_t D3D9_REG_DECLARED = 0x4;  // must be declared by dcl before use
constexpr uint8_t D3D9_REG_RELATIVE = 0x8;  // may be indexed by a0 or aL

struct D3d9TokRegFile {
    uint16_t count;  // registers 0 to count - 1; 0: the profile has none
    uint8_t access;
};

struct D3d9TokLimits {
    const char* name;
    D3d9TokRegFile files[D3D9_REG_TYPES];
    uint16_t slots;     // instruction slots of all kinds
    uint16_t aluSlots;  // with texSlots: the split of ps_2_0 (0: no split)
    uint16_t texSlots;
    bool shaderModel3;
};

const D3d9TokLimits& D3d9TokGetLimits(D3d9TokProfile profile);
// The profile of a version token; false for the versions the stand-in refuses.
bool D3d9TokGetProfile(uint32_t version, D3d9TokProfile* profile);

struct D3d9TokInfo {
    D3d9TokProfile profile = D3D9_PROFILE_VS_2_0;
    uint32_t version = 0;
    uint32_t words = 0;  // through the end token
    uint32_t instructions = 0;
    uint32_t slots = 0;
    uint32_t aluSlots = 0;
    uint32_t texSlots = 0;
};

// Validates count words. slotLimit, when not 0, lowers the profile's slot
// limit (a device can refuse large shaders as a small GPU would). False,
// with the reason, when the stream is malformed or breaks the profile.
bool D3d9TokValidate(const uint32_t* words, uint32_t count, uint32_t slotLimit, D3d9TokInfo* info,
                     D3d9TokError* error);
