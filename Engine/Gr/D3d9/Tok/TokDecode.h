#pragma once
// Reading a token stream one instruction at a time. The stream comes from
// outside (material files, the shader precache): every length and operand is
// checked against the words actually present, and a malformed stream ends
// the walk with a reason, never a read past its end.

#include <cstdint>

#include "Engine/Gr/D3d9/Tok/TokTypes.h"

struct D3d9TokReader {
    const uint32_t* words = nullptr;
    uint32_t count = 0;
    uint32_t pos = 0;
    uint32_t version = 0;
    bool skipComments = true;
    bool ended = false;
};

// Starts a walk over count words; the first must be a vertex or pixel
// shader version token. False, with the reason, when it is not.
bool D3d9TokBegin(D3d9TokReader* reader, const uint32_t* words, uint32_t count, bool skipComments,
                  D3d9TokError* error);

// The next instruction: 1 when one was read (with comments not skipped, a
// comment block comes back as opcode D3D9_TOK_COMMENT with its offset and
// length), 0 once the end token is read (reader->pos is then the stream's
// word count), -1 on a malformed stream (error says why and where). Fields
// that the instruction does not have (a destination without hasDst, sources
// past srcCount, the predicate of an instruction without one) are stale.
int D3d9TokNext(D3d9TokReader* reader, D3d9TokInstr* instr, D3d9TokError* error);

// True for a vertex shader version token; the major and minor version.
bool D3d9TokIsVertexVersion(uint32_t version);
inline uint32_t D3d9TokMajor(uint32_t version) { return (version >> 8) & 0xFF; }
inline uint32_t D3d9TokMinor(uint32_t version) { return version & 0xFF; }

// The register type of an operand token.
inline uint8_t D3d9TokRegTypeOf(uint32_t token) {
    return static_cast<uint8_t>(((token >> 28) & 0x7) | ((token >> 8) & 0x18));
}
// The operand token bits of a register type.
inline uint32_t D3d9TokRegTypeBits(uint8_t type) {
    return (static_cast<uint32_t>(type & 0x7) << 28) | (static_cast<uint32_t>(type & 0x18) << 8);
}
