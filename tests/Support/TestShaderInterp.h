#pragma once
// A CPU interpreter of Direct3D 9 vertex and pixel shaders (shader models 2
// and 3): the arithmetic, texture reads through a callback, static and
// dynamic flow control and subroutines. It runs one pixel alone, so dsx
// and dsy give 0. It is the oracle that generated
// shaders and translated programs are checked against, so it follows
// Direct3D 9's rules rather than IEEE habits: rsq and log take |x|,
// rcp(0) and rsq(0) are +inf, log(0) is -inf, mova rounds to nearest, and a
// scalar instruction reads the last component of its source's swizzle.
//
// The caller decodes the stream (D3d9TokNext) and hands over the
// instructions, so this needs nothing but the token types.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Gr/D3d9/Tok/TokDecode.h"
#include "Engine/Gr/D3d9/Tok/TokTypes.h"

struct TestShaderRegs {
    float c[256][4] = {};
    int32_t i[16][4] = {};
    bool b[16] = {};
    float v[16][4] = {};  // inputs
    float t[8][4] = {};   // ps_2_0 texture coordinates
    float vPos[4] = {};
    float vFace[4] = {};
    // Outputs.
    float oPos[4] = {};
    float oFog[4] = {};
    float oPts[4] = {};
    float oD[2][4] = {};
    float o[12][4] = {};  // vs_3_0 o#, and vs_2_0 oT#
    float oC[4][4] = {};
    float oDepth[4] = {};
    bool killed = false;
    // Texture reads: sampler number, the coordinate (w: lod for texldl,
    // bias for texldb), the result.
    std::function<void(unsigned sampler, const float* coord, float* out)> sample;
};

// Runs the shader; false with the reason for an instruction it does not
// take or a register outside the files.
bool TestShaderRun(uint32_t version, const std::vector<D3d9TokInstr>& program, TestShaderRegs* regs,
                   std::string* error);

// Decodes and runs a whole token stream (inline: the decoder lives in the
// graphics library, which only its own tests link).
inline bool TestShaderRunWords(const uint32_t* words, uint32_t count, TestShaderRegs* regs, std::string* error) {
    D3d9TokReader reader;
    D3d9TokError decodeError;
    if (!D3d9TokBegin(&reader, words, count, true, &decodeError)) {
        *error = decodeError.text;
        return false;
    }
    std::vector<D3d9TokInstr> program;
    D3d9TokInstr instr;
    int read;
    while ((read = D3d9TokNext(&reader, &instr, &decodeError)) > 0)
        program.push_back(instr);
    if (read < 0) {
        *error = decodeError.text;
        return false;
    }
    return TestShaderRun(reader.version, program, regs, error);
}
