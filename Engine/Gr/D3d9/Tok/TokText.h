#pragma once
// Shader tokens as text: the disassembler, which writes any stream that
// decodes, and the assembler, which reads that text back into the same
// words. The text is Direct3D's shader assembly with a few additions so
// that every decodable stream has a spelling:
//
//   vs_3_0                          profile line first
//   def c4, 0.5, 0, 1, 0x7fc00000   floats, or raw bits in hex
//   defi i0, 3, 0, 1, 0  /  defb b0, true
//   dcl_texcoord1 o1.xy  /  dcl_2d s0  /  dcl t0 (pixel shaders)
//   dp4 o0.x, v0, c0
//   mov_sat r0, -c5[a0.x].yzw       result modifiers _sat _pp _centroid
//   r0_abs  !b0  1-r0  r0_bx2        source modifiers
//   texldp r0, t0, s0  ifc_gt  setp_ge   controls
//   (p0.x) add r0, r1, r2           predicated
//   comment 0x42415443 0x1c         a comment block, word by word
//   x16_3                           a register of any type by number
//
// "//" starts a remark. The end token is implied by the end of the text.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Engine/Gr/D3d9/Tok/TokTypes.h"

// The register-file prefix of a register type ("r", "c", "a" or "t" by
// profile, "oT" or "o" by profile...), for messages and the disassembler.
const char* D3d9TokRegName(D3d9TokProfile profile, uint8_t type);
// The profile whose version token a vertex or pixel shader version maps to
// for naming (2.x and 3.x only).
D3d9TokProfile D3d9TokNamingProfile(uint32_t version);

// Appends the text of count words to out. False, with the reason, for a
// stream that does not decode; out then holds the text up to the fault.
bool D3d9TokDisassemble(const uint32_t* words, uint32_t count, TString<char>* out, D3d9TokError* error);

// Appends the words of the text (through the end token) to out. False, with
// the reason and the 1-based line in error->offset, on a syntax error.
bool D3d9TokAssemble(const char* text, TArray<uint32_t>* out, D3d9TokError* error);
