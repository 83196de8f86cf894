#pragma once
// Shader-model 2 and 3 token streams (vs_2_0, vs_3_0, ps_2_0, ps_3_0) as
// GLSL 330 programs.
//
// A stream is read once into a GlShader: the token library validates it
// against its profile first, so every register the program names lies in
// the profile's files, and the shader's interface (vertex attributes,
// varyings by semantic, samplers, constant ranges) is collected. A program
// is then written for a pair of shaders and the key's fixed-function parts
// (shadow samplers, alpha test, user clip planes). Relative addressing
// reads are clamped to the register file, so no index computed at run time
// leaves it.
//
// Direct3D 9 semantics carried into the GLSL:
//  - constants are per-stage uniform arrays (GL_UNIFORM_* names below), with
//    a shader's def/defi/defb values taking the place of the device's values;
//  - rcp(0) and rsq(0) are +inf, rsq and log take |x|, log(0) is -inf, pow
//    takes |x|, mova rounds to nearest, scalar instructions read the last
//    component of the source swizzle;
//  - vertex and pixel stages link by (usage, index): vs_2_0 oDn and ps_2_0 vn
//    are colour n, oTn and tn texture coordinate n; a pixel input that the
//    vertex shader does not write reads 0;
//  - the vertex epilogue writes gl_ClipDistance from the position as the
//    shader left it, then shifts it by half a pixel (GL_UNIFORM_POS_FIXUP);
//    without clip control it also flips y and maps depth 0..w to -w..w;
//  - the fragment epilogue runs the alpha test against GL_UNIFORM_ALPHA_REF;
//  - vPos is the pixel's integer position (gl_FragCoord less half a pixel),
//    vFace +1 or -1 by gl_FrontFacing (the device sets GL's front face to
//    Direct3D's clockwise); texkill tests every component its mask names;
//  - loop and rep counts are capped at 255, Direct3D 9's largest.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Engine/Gr/D3d9/Tok/TokTypes.h"

// Uniform names. Per stage: "vl_vc" / "vl_pc" (vec4[]), "vl_vi" / "vl_pi"
// (ivec4[16]), "vl_vb" / "vl_pb" (bool[16]); samplers "vl_vs<n>" (vertex
// samplers 0-3) and "vl_ps<n>" (pixel samplers 0-15).
constexpr const char* GL_UNIFORM_VS_FLOAT = "vl_vc";
constexpr const char* GL_UNIFORM_VS_INT = "vl_vi";
constexpr const char* GL_UNIFORM_VS_BOOL = "vl_vb";
constexpr const char* GL_UNIFORM_PS_FLOAT = "vl_pc";
constexpr const char* GL_UNIFORM_PS_INT = "vl_pi";
constexpr const char* GL_UNIFORM_PS_BOOL = "vl_pb";
// vec4: x +1/width, y -1/height of the viewport: the half-pixel shift that
// puts Direct3D's pixel centres (integer screen coordinates) on GL's (at
// .5), in clip space before any flip, times w.
constexpr const char* GL_UNIFORM_POS_FIXUP = "vl_posFixup";
// vec4[clip planes]: the user clip planes in clip space.
constexpr const char* GL_UNIFORM_CLIP_PLANES = "vl_clipPlane";
// float: the alpha reference, 0..1.
constexpr const char* GL_UNIFORM_ALPHA_REF = "vl_alphaRef";

constexpr unsigned GL_MAX_CLIP_PLANES = 6;
constexpr unsigned GL_VS_SAMPLERS = 4;
constexpr unsigned GL_PS_SAMPLERS = 16;
constexpr unsigned GL_MAX_INPUTS = 16;
constexpr unsigned GL_MAX_VARYINGS = 12;

// The alpha-test functions (D3DCMPFUNC); 0 or ALWAYS: no test.
constexpr uint8_t GL_ALPHA_NEVER = 1;
constexpr uint8_t GL_ALPHA_ALWAYS = 8;

// A declared vertex input: the attribute location is the input register.
struct GlShaderAttr {
    uint8_t location = 0;
    uint8_t usage = 0;  // D3DDECLUSAGE
    uint8_t usageIndex = 0;
};

// A value passed from the vertex to the pixel stage, by semantic.
struct GlShaderVarying {
    uint8_t type = 0;   // the register's type (D3d9TokRegType) and number
    uint8_t reg = 0;
    uint8_t usage = 0;  // D3DDECLUSAGE
    uint8_t usageIndex = 0;
    bool centroid = false;
};

// One stream, read and checked, with its interface.
struct GlShader {
    D3d9TokProfile profile = D3D9_PROFILE_VS_2_0;
    uint32_t version = 0;
    bool vertex = false;
    TArray<D3d9TokInstr> instrs;
    // Vertex inputs (vertex shaders).
    uint8_t attrCount = 0;
    GlShaderAttr attrs[GL_MAX_INPUTS];
    // Varyings: outputs of a vertex shader other than the position and the
    // point size, inputs of a pixel shader other than vPos and vFace.
    uint8_t varyingCount = 0;
    GlShaderVarying varyings[GL_MAX_VARYINGS + 2];
    // vs_3_0: the output registers of the position and the point size (-1: none).
    int8_t positionReg = -1;
    int8_t pointSizeReg = -1;
    // Samplers: the declared ones and their D3D9_SAMPLER_* types.
    uint16_t samplerMask = 0;
    uint8_t samplerType[GL_PS_SAMPLERS] = {};
    // Constants the program reads: the float array's length (0: none; the
    // whole file when the shader indexes it), and the int and bool registers.
    uint16_t floatConsts = 0;
    uint16_t intConstMask = 0;
    uint16_t boolConstMask = 0;
    // Pixel shaders: the colour targets written, and whether depth is.
    uint8_t colorOutMask = 0;
    bool writesDepth = false;
    bool writesPointSize = false;
    // Indexing of the input and output files (by aL), which then live in arrays.
    bool relativeInputs = false;
    bool relativeOutputs = false;
    uint32_t tempMask = 0;  // temporaries named
    uint32_t defMask[8] = {};  // float constants given by def
    uint16_t defiMask = 0;
    uint16_t defbMask = 0;
};

// What besides the two shaders a program depends on (its cache key with them).
struct GlProgramOptions {
    uint16_t shadowSamplers = 0;  // pixel samplers read with compare (sampler2DShadow)
    uint8_t alphaFunc = 0;        // D3DCMPFUNC; 0: no test
    uint8_t clipPlanes = 0;       // user clip planes, 0 to GL_MAX_CLIP_PLANES
    bool clipControl = true;      // false: flip y and remap depth in the vertex epilogue
};

struct GlProgramKey {
    const GlShader* vs = nullptr;
    const GlShader* ps = nullptr;
    GlProgramOptions options;
};
bool GlProgramKeyEqual(const GlProgramKey& a, const GlProgramKey& b);
uint32_t GlProgramKeyHash(const GlProgramKey& key);

// Reads count words into shader. False, with the reason, for a stream that
// does not decode, breaks its profile or uses what the translator does not
// take (a call to a missing label, a label inside flow control).
bool GlTranslateRead(const uint32_t* words, uint32_t count, GlShader* shader, D3d9TokError* error);

// Writes the GLSL of the program (vs, ps, options). vs must be a vertex and
// ps a pixel shader; false, with the reason, otherwise. The sources replace
// what vsText and psText held.
bool GlTranslateProgram(const GlShader& vs, const GlShader& ps, const GlProgramOptions& options,
                        TString<char>* vsText, TString<char>* psText, D3d9TokError* error);
