#pragma once
// Writing shader tokens: single tokens, whole decoded instructions, and a
// small writer for code that builds shaders (the vertex-shader generator,
// tests). The words written decode back to the same instructions.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Gr/D3d9/Tok/TokDecode.h"
#include "Engine/Gr/D3d9/Tok/TokTypes.h"

inline uint32_t D3d9TokRegToken(uint8_t type, uint16_t number) {
    return 0x80000000u | D3d9TokRegTypeBits(type) | (number & 0x7FFu);
}
inline uint32_t D3d9TokDstToken(uint8_t type, uint16_t number, uint8_t writeMask = 0xF, uint8_t modifiers = 0) {
    return D3d9TokRegToken(type, number) | static_cast<uint32_t>(writeMask & 0xF) << 16 |
           static_cast<uint32_t>(modifiers & 0xF) << 20;
}
inline uint32_t D3d9TokSrcToken(uint8_t type, uint16_t number, uint8_t swizzle = D3D9_SWIZZLE_IDENTITY,
                                uint8_t modifier = D3D9_SRC_NONE) {
    return D3d9TokRegToken(type, number) | static_cast<uint32_t>(swizzle) << 16 |
           static_cast<uint32_t>(modifier & 0xF) << 24;
}
// The instruction token; length counts the tokens that follow it.
inline uint32_t D3d9TokInstrToken(uint16_t opcode, uint32_t length, uint8_t controls = 0, bool predicated = false) {
    return opcode | static_cast<uint32_t>(controls) << 16 | (length & 0xF) << 24 | (predicated ? 0x10000000u : 0u);
}
inline uint32_t D3d9TokCommentToken(uint32_t words) { return D3D9_TOK_COMMENT | (words & 0x7FFF) << 16; }

// Appends the words of one decoded instruction (a comment block is not an
// instruction). The length field is computed from the operands.
void D3d9TokEncode(const D3d9TokInstr& instr, TArray<uint32_t>* out);

// A shader under construction.
class CD3d9TokWriter {
public:
    explicit CD3d9TokWriter(TArray<uint32_t>* out, uint32_t version) : m_out(out) { m_out->Add(version); }

    void Dcl(uint8_t type, uint16_t number, uint8_t usage, uint8_t usageIndex = 0, uint8_t writeMask = 0xF);
    void DclSampler(uint16_t number, uint8_t samplerType);
    void Def(uint16_t number, float x, float y, float z, float w);
    // An instruction with a destination and sources given as whole tokens.
    void Op(uint16_t opcode, uint32_t dst, uint32_t src0 = 0, uint32_t src1 = 0, uint32_t src2 = 0);
    void End() { m_out->Add(D3D9_TOK_END); }

private:
    TArray<uint32_t>* m_out;
};
