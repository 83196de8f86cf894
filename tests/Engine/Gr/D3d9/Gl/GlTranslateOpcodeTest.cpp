// Each vertex- and pixel-shader opcode on a real GL driver: one instruction
// (with the few around it that feed it) draws one point into an RGBA32F
// target through the translated program, and the pixel read back must be
// what the CPU interpreter computes from the same tokens.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Gr/D3d9/Gl/GlTranslate.h"
#include "Engine/Gr/D3d9/Tok/TokText.h"
#include "tests/Engine/Gr/Gl/GlTestContext.h"
#include "tests/Engine/Gr/Gl/GlTestProgram.h"
#include "tests/Support/TestShaderInterp.h"

namespace {

// Inputs every case sees: constants c0-c7 in both stages, vertex inputs
// v0-v1, pixel inputs (texture coordinates 0-1, colour 0), i0-i1, b0-b1.
constexpr float CONSTS[8][4] = {
    {1.5f, -2.25f, 0.5f, 4.0f},   {-0.75f, 3.0f, 0.0f, 2.0f}, {0.25f, 0.125f, -1.0f, 8.0f},
    {0.3f, 0.6f, 0.9f, -0.4f},    {1.0f, 2.0f, 3.0f, 4.0f},   {-1.0f, 0.5f, 2.0f, 0.0f},
    {0.0f, 1.0f, -2.0f, 3.0f},    {0.5f, 0.5f, 0.5f, 0.5f},
};
// Draw feeds these through gl.VertexAttrib4f as constant attribute values, so the point needs no
// vertex buffer. Expect copies the same array into the interpreter's v registers.
constexpr float VS_INPUTS[2][4] = {{0.3f, -1.7f, 2.2f, 0.9f}, {0.25f, 0.75f, 1.25f, -0.5f}};
// Texture coordinates 0 and 1 (at texel centres of the 2 x 2 texture) and colour 0.
constexpr float PS_INPUTS[3][4] = {{0.25f, 0.75f, 0.5f, 1.0f}, {0.75f, 0.25f, -0.5f, 2.0f}, {0.2f, 0.4f, 0.6f, 0.8f}};
// With i0, rep runs three passes. A loop reads x as its count, y as the start of aL and z as its
// step, so a defi of 2, 0, 1, 0 visits aL = 0 and 1.
constexpr int32_t INTS[2][4] = {{3, 1, 2, 0}, {2, 0, 0, 0}};
// One of each, so that a body testing b0, b1 and !b1 goes through both taken and skipped branches.
constexpr bool BOOLS[2] = {true, false};
// A 2 x 2 RGBA32F texture, rows from the top (v = 0).
constexpr float TEXELS[2][2][4] = {{{0.1f, 0.2f, 0.3f, 0.4f}, {0.5f, 0.6f, 0.7f, 0.8f}},
                                   {{-1.0f, 2.0f, -3.0f, 4.0f}, {9.0f, 8.0f, 7.0f, 6.0f}}};
// A cube of 1 x 1 faces, face f (+x, -x, +y, -y, +z, -z) holding (f, f + 0.5, -f, 1),
// and a 2 x 2 x 2 volume whose texel (x, y, z) holds (x, y, z, x + 2y + 4z).
constexpr unsigned CUBE_SAMPLER = 2, VOLUME_SAMPLER = 3;
// Draw clears the target to this and Expect returns it for a killed pixel, so both sides must
// share the one value.
constexpr float CLEAR = -7.0f;  // what a killed pixel keeps

// The order matters: StageName uses the value as an index into its table.
enum Stage { VS2, VS3, PS2, PS3 };

// What a case's body is wrapped in. The body reads the inputs above and
// writes OUT, the register the harness reads back.
std::string Wrap(Stage stage, const std::string& body) {
    // `out` is the stage's own name for the result register, and `text` is the header of version,
    // constants and declarations put before the body.
    std::string out, text;
    // The vertex headers park the point at c30 = (0, 0, 0.5, 1), the middle of clip space, which
    // covers the one pixel of the target. c30 lies clear of c0-c7 and c10-c12, which Draw fills
    // with data.
    switch (stage) {
    case VS2:
        text = "vs_2_0\ndef c30, 0, 0, 0.5, 1\ndcl_position v0\ndcl_texcoord v1\nmov oPos, c30\n";
        out = "oT0";
        break;
    case VS3:
        text = "vs_3_0\ndef c30, 0, 0, 0.5, 1\ndcl_position v0\ndcl_texcoord v1\ndcl_position o0\n"
               "dcl_texcoord o1\ndcl_2d s0\nmov o0, c30\n";
        out = "o1";
        break;
    case PS2:
        text = "ps_2_0\ndcl t0\ndcl t1\ndcl v0\ndcl_2d s0\ndcl_cube s2\ndcl_volume s3\n";
        out = "oC0";
        break;
    case PS3:
        text = "ps_3_0\ndcl_texcoord0 v0\ndcl_texcoord1 v1\ndcl_color v2\ndcl_2d s0\ndcl_cube s2\ndcl_volume s3\n"
               "dcl vFace\ndcl vPos.xy\n";
        out = "oC0";
        break;
    }
    // Every OUT becomes the stage's register: "mov OUT, -c0.wzyx" turns into "mov oC0, -c0.wzyx"
    // for PS2. The search starts over each time and ends because no replacement contains OUT
    // itself.
    std::string b = body;
    for (size_t at; (at = b.find("OUT")) != std::string::npos;)
        b.replace(at, 3, out);
    return text + b + "\n";
}

// The other stage: it passes the inputs through (vertex) or writes out what it gets (pixel).
const char* Partner(Stage stage) {
    // The varyings have to line up with Wrap's headers. For a pixel stage the partner copies c10,
    // c11 and c12 to texture coordinates 0 and 1 and the colour, so Draw must have put PS_INPUTS
    // in those constants.
    switch (stage) {
    case VS2:
        return "ps_2_0\ndcl t0\nmov oC0, t0\n";
    case VS3:
        return "ps_3_0\ndcl_texcoord v0\nmov oC0, v0\n";
    case PS2:
        return "vs_2_0\ndef c30, 0, 0, 0.5, 1\nmov oPos, c30\nmov oT0, c10\nmov oT1, c11\nmov oD0, c12\n";
    default:
        return "vs_3_0\ndef c30, 0, 0, 0.5, 1\ndcl_position o0\ndcl_texcoord0 o1\ndcl_texcoord1 o2\n"
               "dcl_color o3\nmov o0, c30\nmov o1, c10\nmov o2, c11\nmov o3, c12\n";
    }
}

// Nearest texel of a 2-wide axis with repeat addressing, GL's default wrap mode. C++'s % keeps the
// sign, hence the second step: -0.25 gives floor(-0.5) = -1, then -1 + 2 = 1, texel 1. -0.75 gives
// -2, then texel 0.
int Texel(float c) {
    const int i = static_cast<int>(std::floor(c * 2.0f));
    return ((i % 2) + 2) % 2;
}

// The interpreter's counterpart of the textures made in SetUp. The contents and the addressing
// here must stay in step with those uploads, or the sampling cases compare different data.
void Sample(unsigned sampler, const float* coord, float* out) {
    if (sampler == CUBE_SAMPLER) {
        // The face is that of the component largest in magnitude, and the strict comparison leaves
        // a tie with the lower axis. c2 = (0.25, 0.125, -1) picks axis 2, negative, so face 2 * 2
        // + 1 = 5 and the value (5, 5.5, -5, 1).
        unsigned axis = 0;
        for (unsigned k = 1; k < 3; ++k)
            axis = std::fabs(coord[k]) > std::fabs(coord[axis]) ? k : axis;
        const float face = static_cast<float>(2 * axis + (coord[axis] < 0.0f ? 1 : 0));
        const float value[4] = {face, face + 0.5f, -face, 1.0f};
        std::memcpy(out, value, 16);
    } else if (sampler == VOLUME_SAMPLER) {
        // Texture coordinate 0, (0.25, 0.75, 0.5), is texel (0, 1, 1) and reads (0, 1, 1, 6).
        const int x = Texel(coord[0]), y = Texel(coord[1]), z = Texel(coord[2]);
        const float value[4] = {float(x), float(y), float(z), float(x + 2 * y + 4 * z)};
        std::memcpy(out, value, 16);
    } else {
        // v picks the row and u the column: (0.25, 0.75) reads TEXELS[1][0], (-1, 2, -3, 4).
        std::memcpy(out, TEXELS[Texel(coord[1])][Texel(coord[0])], 16);
    }
}

bool Near(float got, float want, float tolerance) {
    if (std::isnan(want))
        return std::isnan(got);
    // An infinity must match exactly, sign included, since the difference of two equal infinities
    // is NaN and would fail the test below.
    if (std::isinf(want))
        return got == want;
    return std::fabs(got - want) <= tolerance * std::fmax(1.0f, std::fabs(want));
}

// The body is a borrowed pointer, so its text must outlive the run. It spells the result register
// OUT, which Wrap replaces.
struct Case {
    Stage stage;
    const char* body;
    float tolerance = 1e-5f;
};

const char* StageName(Stage stage) {
    // In the order of Stage's enumerators.
    static const char* const names[] = {"vs_2_0", "vs_3_0", "ps_2_0", "ps_3_0"};
    return names[stage];
}

// Runs each case twice from the same token text: Draw through the translator and the GL driver,
// Expect through the CPU interpreter, with Run comparing the two component by component. SetUp
// must have bound the target and the textures first, and both paths must be given the same inputs
// for a mismatch to mean anything.
class GlTranslateOpcode : public CGlTestContext {
protected:
    void SetUp() override {
        CGlTestContext::SetUp();
        // A skip in the base's SetUp does not end this function by itself.
        if (IsSkipped())
            return;
        const GlFuncs& gl = *m_gl;
        // A float target keeps results outside 0-1, such as -2.25, which a normalised format would
        // clamp.
        gl.GenTextures(1, &m_target);
        gl.BindTexture(GL_TEXTURE_2D, m_target);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 1, 1, 0, GL_RGBA, GL_FLOAT, nullptr);
        gl.GenFramebuffers(1, &m_fbo);
        gl.BindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_target, 0);
        ASSERT_EQ(gl.CheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        gl.GenTextures(1, &m_texture);
        gl.ActiveTexture(GL_TEXTURE0);
        gl.BindTexture(GL_TEXTURE_2D, m_texture);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 2, 2, 0, GL_RGBA, GL_FLOAT, TEXELS);
        // The default minifying filter wants mipmaps, and this texture has one level, so it would
        // be incomplete without this. Nearest filtering is also what Texel computes.
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.GenTextures(1, &m_cube);
        // Each texture stays bound to the unit of its sampler number, which is where
        // SetStageUniforms points the samplers.
        gl.ActiveTexture(GL_TEXTURE0 + CUBE_SAMPLER);
        gl.BindTexture(GL_TEXTURE_CUBE_MAP, m_cube);
        // GL's face enumerators run +x, -x, +y, -y, +z, -z from POSITIVE_X, the numbering Sample
        // arrives at with 2 * axis + sign.
        for (unsigned face = 0; face < 6; ++face) {
            const float f = static_cast<float>(face);
            const float value[4] = {f, f + 0.5f, -f, 1.0f};
            gl.TexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA32F, 1, 1, 0, GL_RGBA, GL_FLOAT, value);
        }
        gl.TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.GenTextures(1, &m_volume);
        gl.ActiveTexture(GL_TEXTURE0 + VOLUME_SAMPLER);
        gl.BindTexture(GL_TEXTURE_3D, m_volume);
        // z is the outermost index because TexImage3D takes x as the fastest-running axis, then y,
        // then z.
        float volume[2][2][2][4];
        for (int z = 0; z < 2; ++z) {
            for (int y = 0; y < 2; ++y) {
                for (int x = 0; x < 2; ++x) {
                    const float value[4] = {float(x), float(y), float(z), float(x + 2 * y + 4 * z)};
                    std::memcpy(volume[z][y][x], value, 16);
                }
            }
        }
        gl.TexImage3D(GL_TEXTURE_3D, 0, GL_RGBA32F, 2, 2, 2, 0, GL_RGBA, GL_FLOAT, volume);
        gl.TexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.ActiveTexture(GL_TEXTURE0);
        // A core profile refuses to draw without a bound vertex array, even though no attribute
        // array is enabled here.
        gl.GenVertexArrays(1, &m_vao);
        gl.BindVertexArray(m_vao);
        gl.Viewport(0, 0, 1, 1);
    }
    void TearDown() override {
        // Names still 0 after a SetUp that stopped early do no harm, since GL's delete calls
        // ignore 0. The base comes last because these calls need the context.
        if (m_gl) {
            m_gl->DeleteVertexArrays(1, &m_vao);
            m_gl->DeleteFramebuffers(1, &m_fbo);
            m_gl->DeleteTextures(1, &m_target);
            m_gl->DeleteTextures(1, &m_texture);
            m_gl->DeleteTextures(1, &m_cube);
            m_gl->DeleteTextures(1, &m_volume);
        }
        CGlTestContext::TearDown();
    }

    // The linked program of two token streams (0, with the reason, when
    // either stage does not translate, compile or link).
    GLuint Build(const std::string& vsText, const std::string& psText, GlShader* vs, GlShader* ps,
                 std::string* log) {
        TArray<uint32_t> words[2];
        D3d9TokError error;
        // The chain stops at the first step that fails, so the error text belongs to that step.
        // Each stream has to be assembled before it can be read.
        if (!D3d9TokAssemble(vsText.c_str(), &words[0], &error) || !D3d9TokAssemble(psText.c_str(), &words[1], &error) ||
            !GlTranslateRead(words[0].Data(), words[0].Count(), vs, &error) ||
            !GlTranslateRead(words[1].Data(), words[1].Count(), ps, &error)) {
            *log = error.text;
            return 0;
        }
        TString<char> glslVs, glslPs;
        if (!GlTranslateProgram(*vs, *ps, GlProgramOptions{}, &glslVs, &glslPs, &error)) {
            *log = error.text;
            return 0;
        }
        return GlTestLinkProgram(*m_gl, glslVs.Str(), glslPs.Str(), log);
    }

    // Uniform names are built from the stage letter: 'v' gives vl_vc, vl_vi, vl_vb and vl_vs0, 'p'
    // gives vl_pc and so on. A name the program lacks has location -1, which the Uniform calls
    // ignore, so everything can be set for every program.
    void SetStageUniforms(GLuint program, char stage, const float (*c)[4]) {
        const GlFuncs& gl = *m_gl;
        const std::string prefix = std::string("vl_") + stage;
        // The caller's array must hold 32 registers, since that many are read from c.
        gl.Uniform4fv(gl.GetUniformLocation(program, (prefix + "c").c_str()), 32, &c[0][0]);
        gl.Uniform4iv(gl.GetUniformLocation(program, (prefix + "i").c_str()), 2, &INTS[0][0]);
        // Widened to GLint because Uniform1iv reads ints, not C++ bools.
        const GLint bools[2] = {BOOLS[0], BOOLS[1]};
        gl.Uniform1iv(gl.GetUniformLocation(program, (prefix + "b").c_str()), 2, bools);
        // Each sampler on the texture unit of its number.
        for (unsigned unit : {0u, CUBE_SAMPLER, VOLUME_SAMPLER})
            gl.Uniform1i(gl.GetUniformLocation(program, (prefix + "s" + std::to_string(unit)).c_str()), unit);
    }

    // Draws the point and reads the pixel back.
    bool Draw(Stage stage, const std::string& body, float out[4], std::string* log) {
        // The body under test goes into its own stage and Partner supplies the other one.
        const bool vertex = stage == VS2 || stage == VS3;
        const std::string tested = Wrap(stage, body);
        const std::string vsText = vertex ? tested : Partner(stage);
        const std::string psText = vertex ? Partner(stage) : tested;
        GlShader vs, ps;
        const GLuint program = Build(vsText, psText, &vs, &ps, log);
        if (!program)
            return false;
        const GlFuncs& gl = *m_gl;
        gl.UseProgram(program);
        // Registers past c7 start at zero, so a stray read gives 0 rather than leftovers.
        float vsConsts[32][4] = {}, psConsts[32][4] = {};
        std::memcpy(vsConsts, CONSTS, sizeof(CONSTS));
        std::memcpy(psConsts, CONSTS, sizeof(CONSTS));
        // The pixel inputs travel as vertex constants c10-c12, which Partner's vertex shaders hand
        // on as varyings. A vertex case leaves them zero.
        if (!vertex)
            std::memcpy(vsConsts[10], PS_INPUTS, sizeof(PS_INPUTS));
        SetStageUniforms(program, 'v', vsConsts);
        SetStageUniforms(program, 'p', psConsts);
        for (unsigned i = 0; i < 2; ++i)
            gl.VertexAttrib4f(i, VS_INPUTS[i][0], VS_INPUTS[i][1], VS_INPUTS[i][2], VS_INPUTS[i][3]);
        // If the shader kills the pixel, this colour is what ReadPixels returns.
        gl.ClearColor(CLEAR, CLEAR, CLEAR, CLEAR);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.DrawArrays(GL_POINTS, 0, 1);
        gl.ReadPixels(0, 0, 1, 1, GL_RGBA, GL_FLOAT, out);
        gl.UseProgram(0);
        gl.DeleteProgram(program);
        // Checked once at the end, so an error raised by any earlier call of the case fails it.
        const GLenum error = GlError();
        if (error != GL_NO_ERROR)
            *log = "GL error " + std::to_string(error);
        return error == GL_NO_ERROR;
    }

    // The interpreter's answer for the same case.
    bool Expect(Stage stage, const std::string& body, float out[4], std::string* error) {
        // The registers must mirror what Draw uploads: the same constants, integers, booleans and
        // inputs, with Sample standing for the textures.
        TestShaderRegs regs;
        std::memcpy(regs.c, CONSTS, sizeof(CONSTS));
        std::memcpy(regs.i, INTS, sizeof(INTS));
        regs.b[0] = BOOLS[0];
        regs.b[1] = BOOLS[1];
        regs.sample = [](unsigned sampler, const float* coord, float* result) { Sample(sampler, coord, result); };
        if (stage == VS2 || stage == VS3) {
            std::memcpy(regs.v, VS_INPUTS, sizeof(VS_INPUTS));
        } else if (stage == PS2) {
            // ps_2_0 keeps texture coordinates in t registers and the colour in v0, so PS_INPUTS
            // is split: two registers of 16 bytes, then the third. ps_3_0 takes all three as
            // v0-v2, the order of Wrap's declarations.
            std::memcpy(regs.t, PS_INPUTS, 2 * 16);
            std::memcpy(regs.v[0], PS_INPUTS[2], 16);
        } else {
            std::memcpy(regs.v, PS_INPUTS, sizeof(PS_INPUTS));
            for (float& f : regs.vFace)
                f = 1.0f;  // a point faces the viewer
        }
        TArray<uint32_t> words;
        D3d9TokError failure;
        if (!D3d9TokAssemble(Wrap(stage, body).c_str(), &words, &failure)) {
            *error = failure.text;
            return false;
        }
        if (!TestShaderRunWords(words.Data(), words.Count(), &regs, error))
            return false;
        // Matches the register Wrap substituted for OUT. In vs_3_0 o0 holds the position, so the
        // result is in o1.
        const float* result = stage == VS2 ? regs.o[0] : stage == VS3 ? regs.o[1] : regs.oC[0];
        std::memcpy(out, result, 16);
        // A killed pixel writes nothing, so the expected value is the clear colour, whatever the
        // body had put in its output.
        if (regs.killed) {
            for (unsigned k = 0; k < 4; ++k)
                out[k] = CLEAR;
        }
        return true;
    }

    void Run(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(StageName(c.stage)) + ": " + c.body);
            float want[4], got[4];
            std::string error;
            // Expect goes first, so a body the interpreter rejects is reported without being
            // drawn. A failure is recorded and the remaining cases still run.
            if (!Expect(c.stage, c.body, want, &error) || !Draw(c.stage, c.body, got, &error)) {
                ADD_FAILURE() << error;
                continue;
            }
            for (unsigned k = 0; k < 4; ++k)
                EXPECT_TRUE(Near(got[k], want[k], c.tolerance)) << "component " << k << ": " << got[k] << ", want " << want[k];
        }
    }

    GLuint m_target = 0, m_fbo = 0, m_texture = 0, m_cube = 0, m_volume = 0, m_vao = 0;
};

// Arithmetic both stages share, with the modifiers each profile takes.
const char* const SHARED[] = {
    "mov OUT, -c0.wzyx",
    "add OUT, c0, -c1",
    "sub OUT.xz, c0, c1.y",
    "mad OUT, c0, c1, c2",
    "mul_sat OUT, c0, c2",
    "rcp r0, c1.z\nmul r0, r0, c1.z\nmov_sat OUT, r0",
    "rcp r0.x, c1.z\nrcp r0.y, c0.y\nmov r0.zw, c2\nmov OUT, r0",
    "rsq r0.x, c0.y\nrsq r0.y, c1.z\nrsq r0.zw, c2.w\nmov OUT, r0",
    "dp3 OUT, c0, c1",
    "dp4 OUT.yw, c0, c2",
    "min OUT, c0, c1",
    "max OUT, c0, c1.wzyx",
    "exp OUT, c0.y",
    "log r0.x, c0.y\nlog r0.y, c1.z\nlog r0.zw, c2.w\nmov OUT, r0",
    "lrp OUT, c3, c0, c1",
    "frc OUT, c0",
    "m4x4 OUT, c0, c4",
    "m4x3 r0.xyz, c0, c4\nmov r0.w, c2.z\nmov OUT, r0",
    "m3x4 OUT, c1, c4",
    "m3x3 r0.xyz, c0, c5\nmov r0.w, c2.z\nmov OUT, r0",
    "m3x2 r0.xy, c0, c4\nmov r0.zw, c2.z\nmov OUT, r0",
    "pow r0.x, c0.y, c1.w\npow r0.y, c1.z, c2.y\npow r0.zw, c3.x, c1.x\nmov OUT, r0",
    "crs r0.xyz, c0, c1\nmov r0.w, c2.w\nmov OUT, r0",
    "abs OUT, -c0",
    "nrm OUT, c0",
};

// The two lit rows take different paths: c3.yxzw has a positive y and gets a power in z, while
// c0.zywx has y = -2.25 and gets 0. In the mova row -0.4 rounds to 0 and 1.5 to 2, so it adds c2
// and c3.
const char* const VS_ONLY[] = {
    "slt OUT, c0, c1",
    "sge OUT, c0, c0.xxyy",
    "lit OUT, c3.yxzw",
    "lit OUT, c0.zywx",
    "dst OUT, c0, c1",
    "sgn OUT, c0.xyzx, r1, r2",
    "expp OUT, c0.z",
    "logp OUT, c0.w",
    "mova a0.x, c3.w\nmova a0.y, c0.x\nmov r0, c2[a0.x]\nadd OUT, r0, c1[a0.y]",
    "mov OUT, v0\nadd OUT.zw, v1, v0.x",
};

const char* const PS_ONLY[] = {
    "cmp OUT, c0, c1, c2",
    "dp2add OUT, c0, c1, c2.z",
    "texld r0, T0, s0\nmov OUT, r0",
    "texld r0, T1, s0\nmul OUT, r0, COLOR",
    "texldp r0, T1, s0\nmov OUT, r0",
    "texldb r0, T0, s0\nmov OUT, r0",
    "texld r0, T0, s2\ntexld r1, c2, s2\nadd r0, r0, r1\ntexld r1, -c1, s2\nmad OUT, r0, c3.x, r1",
    "texld r0, T0, s3\ntexld r1, c3, s3\nmad OUT, r1, c1.w, r0",
    "texkill c0\nmov OUT, c0",
    "texkill c1\nmov OUT, c1",
    "texkill c2.xy\nmov OUT, c1",
    "texkill c3\nmov OUT, c1",
    "texkill c3.xyz\nmov OUT, c1",
};

// Flow control and the shader-model 3 instructions, in vs_3_0 and ps_3_0.
const char* const SM3[] = {
    "defi i2, 3, 1, 2, 0\nmov r0, c2.z\nloop aL, i2\nadd r0, r0, c0[aL]\nendloop\nmov OUT, r0",
    "mov r0, c2.z\nrep i0\nadd r0.x, r0.x, c0.w\nendrep\nmov OUT, r0",
    "mov r0, c2.z\nrep i0\nadd r0.x, r0.x, c0.w\nbreakc_ge r0.x, c1.z\nendrep\nmov OUT, r0",
    "mov r0, c2.z\nrep i0\nadd r0.x, r0.x, c0.w\nbreak\nendrep\nmov OUT, r0",
    "if b0\nmov r0, c0\nelse\nmov r0, c1\nendif\nif b1\nadd r0, r0, c2\nendif\nif !b1\nadd r0, r0, c3\nendif\n"
    "mov OUT, r0",
    "ifc_lt c0.x, c1.y\nmov r0, c0\nelse\nmov r0, c1\nendif\nmov OUT, r0",
    "setp_gt p0, c0, c1\nmov r0, c2\n(p0) mov r0, c0\n(!p0.y) add r0.xz, r0, c1\nmov OUT, r0",
    "setp_le p0.xz, c0, c3\nmov r0, c2\nrep i0\nadd r0.x, r0.x, c0.w\nbreakp p0.z\nendrep\nmov OUT, r0",
    "mov r0, c0\ncall l1\ncallnz l2, b1\ncallnz l2, !b1\nmov OUT, r0\nret\nlabel l1\nadd r0, r0, c1\nret\n"
    "label l2\nmul r0, r0, c2\nret",
    "defb b2, true\ndef c9, 1, 2, 3, 4\nif b2\nadd r0, c9, c0\nendif\nmov OUT, r0",
    "sincos r0.x, c0.y\nmov r0.yzw, c2\nmov OUT, r0",
    "defi i2, 1, 0, 0, 0\ndefi i2, 3, 0, 0, 0\nmov r0, c2.z\nrep i2\nadd r0, r0, c0\nendrep\nmov OUT, r0",
    "add OUT, c0_abs, -c1_abs",
    "mov r0, c0\nsetp_ne p0.x, c0.x, c0.x\ncallnz l4, p0.x\nmov OUT, r0\nret\nlabel l4\nmov r0, c1\nret",
};

// Replaces every occurrence, starting over after each. `to` must not contain `from`, or the loop
// would not end; "T0" to "t0" is fine because the search is case-sensitive.
std::string Replace(std::string text, const char* from, const char* to) {
    for (size_t at; (at = text.find(from)) != std::string::npos;)
        text.replace(at, std::strlen(from), to);
    return text;
}

}  // namespace

TEST_F(GlTranslateOpcode, EveryOpcodeMatchesTheInterpreter) {
    std::vector<Case> cases;
    // Transcendentals go through the driver's approximations.
    const auto tolerance = [](const char* body) {
        // Found by substring, so "exp" covers expp and "log" covers logp too. One such opcode
        // loosens the tolerance of the whole body.
        const std::string b = body;
        return b.find("exp") != std::string::npos || b.find("log") != std::string::npos ||
                       b.find("pow") != std::string::npos || b.find("sincos") != std::string::npos ||
                       b.find("lit") != std::string::npos
                   ? 2e-4f
                   : 1e-5f;
    };
    // Each shared body becomes four cases, one per profile.
    for (const char* body : SHARED) {
        for (Stage stage : {VS2, VS3, PS2, PS3})
            cases.push_back({stage, body, tolerance(body)});
    }
    // Shader model 2 names two constants for sincos's series; it ignores them here.
    cases.push_back({VS2, "mov r0, c2\nsincos r0.xy, c0.x, c5, c6\nmov OUT, r0", 2e-4f});
    cases.push_back({PS2, "mov r0, c2\nsincos r0.xy, c0.x, c5, c6\nmov OUT, r0", 2e-4f});
    for (const char* body : VS_ONLY) {
        cases.push_back({VS2, body, tolerance(body)});
        cases.push_back({VS3, body, tolerance(body)});
    }
    for (const char* body : PS_ONLY) {
        cases.push_back({PS2, body, tolerance(body)});
        cases.push_back({PS3, body, tolerance(body)});
    }
    // These bodies need shader model 3, so the version 2 profiles are left out.
    for (const char* body : SM3) {
        cases.push_back({VS3, body, tolerance(body)});
        cases.push_back({PS3, body, tolerance(body)});
    }
    std::vector<std::string> bodies;  // pixel-input spellings per profile
    // The cases keep pointers into these strings. Without the reserve, growing the vector would
    // move the strings and leave earlier pointers dangling, short strings above all, as they store
    // their text inside the object.
    bodies.reserve(cases.size());
    for (Case& c : cases) {
        std::string body = c.body;
        // This has to come before Wrap, whose vs_2_0 output register oT0 itself contains "T0". The
        // cases added after this loop are not rewritten and name their registers directly.
        body = Replace(body, "T0", c.stage == PS2 ? "t0" : "v0");
        body = Replace(body, "T1", c.stage == PS2 ? "t1" : "v1");
        body = Replace(body, "COLOR", c.stage == PS2 ? "v0" : "v2");
        bodies.push_back(body);
        c.body = bodies.back().c_str();
    }
    // Pixel-shader-only registers and the vertex texture read.
    cases.push_back({PS3, "mul OUT, vFace, c0\nadd OUT.xy, vPos, c1"});
    // A point's inputs do not vary across it, so both derivatives should be 0.
    cases.push_back({PS3, "dsx r0, v0\ndsy r1, v0\nadd OUT, r0, r1"});
    // texldl takes the level from w. The input's w is 1, so it is replaced with c2.z = -1, which
    // clamps to the base level, the one level there is.
    cases.push_back({PS3, "mov r1, v0\nmov r1.w, c2.z\ntexldl r0, r1, s0\nmov OUT, r0"});
    cases.push_back({PS3, "texldd r0, v1, s0, c0, c1\nmov OUT, r0"});
    // aL runs over 0 and 1, so v0 and v1 are added to the starting -1: x is 0.25 + 0.75 - 1 = 0
    // and w is 1 + 2 - 1 = 2.
    cases.push_back({PS3, "defi i2, 2, 0, 1, 0\nmov r0, c2.z\nloop aL, i2\nadd r0, r0, v0[aL]\nendloop\nmov OUT, r0"});
    // The vertex texture read, for which Wrap declares s0 in vs_3_0.
    cases.push_back({VS3, "mov r1, v1\nmov r1.w, c2.z\ntexldl r0, r1, s0\nmov OUT, r0"});
    cases.push_back({VS3, "defi i2, 2, 0, 1, 0\nmov r0, c2.z\nloop aL, i2\nadd r0, r0, v0[aL]\nendloop\nmov OUT, r0"});
    Run(cases);
}


TEST_F(GlTranslateOpcode, RelativeReadsStayInsideTheirFile) {
    // a0.x = -1 before c0 and aL = 230 past ps_3_0's c223 read the file's
    // first and last registers; the interpreter refuses both.
    float got[4];
    std::string error;
    // Calls Draw directly and compares with the constants, as there is no interpreter result to
    // set against it. A plain mov allows exact equality.
    ASSERT_TRUE(Draw(VS2, "mova a0.x, c2.z\nmov OUT, c0[a0.x]", got, &error)) << error;
    for (unsigned k = 0; k < 4; ++k)
        EXPECT_EQ(got[k], CONSTS[0][k]);
    // One pass with aL = 230 adds the last register to c1. Draw uploads c0-c31 and GL starts other
    // uniforms at zero, so the sum must be c1 exactly.
    ASSERT_TRUE(Draw(PS3, "defi i2, 1, 230, 0, 0\nmov r0, c1\nloop aL, i2\nadd r0, r0, c0[aL]\nendloop\nmov OUT, r0",
                     got, &error))
        << error;
    for (unsigned k = 0; k < 4; ++k)
        EXPECT_EQ(got[k], CONSTS[1][k]);  // c223 is 0 here
}
