// The translated programs' fixed parts on a real GL driver, in a 4 x 4
// target read back in Direct3D's row order: pixel centres and vPos after
// the half-pixel shift, dsx/dsy and vFace signs, depth, user clip planes, the alpha
// test and compare samplers; with clip control and with the vertex
// epilogue's flip in its place, which must give the same pixels.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Gr/D3d9/Gl/GlTranslate.h"
#include "Engine/Gr/D3d9/Tok/TokText.h"
#include "tests/Engine/Gr/Gl/GlTestContext.h"
#include "tests/Engine/Gr/Gl/GlTestProgram.h"

namespace {

constexpr int SIZE = 4;
constexpr float CLEARED = -1.0f;

// Clip-space positions in Direct3D's terms (y up, depth 0 to w).
struct Vertex {
    float x, y, z, w;
};

// The clip position of Direct3D pixel (column, row)'s centre.
Vertex PixelCentre(int column, int row, float z = 0.5f) {
    return {2.0f * column / SIZE - 1.0f, 1.0f - 2.0f * row / SIZE, z, 1.0f};
}

// A quad past every edge, so that no pixel sits on its border.
const std::vector<Vertex> FULL = {{-2, -2, 0.5f, 1}, {2, -2, 0.5f, 1}, {-2, 2, 0.5f, 1}, {2, 2, 0.5f, 1}};

class GlTranslateEpilogue : public CGlTestContext, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        CGlTestContext::SetUp();
        if (IsSkipped())
            return;
        m_clipControl = GetParam();
        if (m_clipControl && !m_gl->ClipControl)
            GTEST_SKIP() << "the driver has no clip control";
        const GlFuncs& gl = *m_gl;
        gl.GenTextures(2, m_targets);
        gl.BindTexture(GL_TEXTURE_2D, m_targets[0]);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, SIZE, SIZE, 0, GL_RGBA, GL_FLOAT, nullptr);
        gl.BindTexture(GL_TEXTURE_2D, m_targets[1]);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, SIZE, SIZE, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        gl.GenFramebuffers(1, &m_fbo);
        gl.BindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_targets[0], 0);
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_targets[1], 0);
        ASSERT_EQ(gl.CheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        gl.GenVertexArrays(1, &m_vao);
        gl.BindVertexArray(m_vao);
        gl.GenBuffers(1, &m_buffer);
        gl.BindBuffer(GL_ARRAY_BUFFER, m_buffer);
        gl.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        gl.EnableVertexAttribArray(0);
        gl.Viewport(0, 0, SIZE, SIZE);
        if (m_clipControl)
            gl.ClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    }
    void TearDown() override {
        if (m_gl && !IsSkipped()) {
            if (m_gl->ClipControl)
                m_gl->ClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
            m_gl->Disable(GL_DEPTH_TEST);
            m_gl->Disable(GL_CLIP_DISTANCE0);
            m_gl->DeleteBuffers(1, &m_buffer);
            m_gl->DeleteVertexArrays(1, &m_vao);
            m_gl->DeleteFramebuffers(1, &m_fbo);
            m_gl->DeleteTextures(2, m_targets);
        }
        CGlTestContext::TearDown();
    }

    // Builds and binds the program of two streams; 0 on failure.
    GLuint Use(const char* vsText, const char* psText, GlProgramOptions options) {
        options.clipControl = m_clipControl;
        TArray<uint32_t> words[2];
        D3d9TokError error;
        GlShader vs, ps;
        EXPECT_TRUE(D3d9TokAssemble(vsText, &words[0], &error) && D3d9TokAssemble(psText, &words[1], &error) &&
                    GlTranslateRead(words[0].Data(), words[0].Count(), &vs, &error) &&
                    GlTranslateRead(words[1].Data(), words[1].Count(), &ps, &error))
            << error.text;
        TString<char> vsGlsl, psGlsl;
        if (!GlTranslateProgram(vs, ps, options, &vsGlsl, &psGlsl, &error))
            return 0;
        std::string log;
        const GLuint program = GlTestLinkProgram(*m_gl, vsGlsl.Str(), psGlsl.Str(), &log);
        EXPECT_NE(program, 0u) << log;
        m_gl->UseProgram(program);
        // The device's half-pixel shift for this viewport.
        m_gl->Uniform4f(m_gl->GetUniformLocation(program, GL_UNIFORM_POS_FIXUP), 1.0f / SIZE, -1.0f / SIZE, 0, 0);
        return program;
    }

    void Draw(GLuint program, const std::vector<Vertex>& vertices, GLenum mode) {
        const GlFuncs& gl = *m_gl;
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                      GL_STREAM_DRAW);
        gl.ClearColor(CLEARED, CLEARED, CLEARED, CLEARED);
        gl.ClearDepth(1.0);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.DrawArrays(mode, 0, static_cast<GLsizei>(vertices.size()));
        gl.UseProgram(0);
        gl.DeleteProgram(program);
        EXPECT_EQ(GlError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // The target's pixel (column, row), rows from the top as Direct3D counts them.
    const float* Pixel(int column, int row) {
        m_gl->ReadPixels(0, 0, SIZE, SIZE, GL_RGBA, GL_FLOAT, m_pixels);
        return m_pixels[row][column];
    }
    float Depth(int column, int row) {
        float depth[SIZE][SIZE];
        m_gl->ReadPixels(0, 0, SIZE, SIZE, GL_DEPTH_COMPONENT, GL_FLOAT, depth);
        return depth[row][column];
    }

    bool m_clipControl = false;
    GLuint m_targets[2] = {}, m_fbo = 0, m_vao = 0, m_buffer = 0;
    float m_pixels[SIZE][SIZE][4] = {};
};

const char* const VS_POSITION = "vs_3_0\ndcl_position v0\ndcl_position o0\nmov o0, v0\n";
// Texture coordinate 0 is the position mapped to 0-1 across the screen, v growing downwards.
const char* const VS_SCREEN_UV =
    "vs_3_0\ndef c0, 0.5, -0.5, 0, 0\ndcl_position v0\ndcl_position o0\ndcl_texcoord o1\nmov o0, v0\n"
    "mad o1.xy, v0, c0, c0.x\nmov o1.zw, c0.z\n";

}  // namespace

TEST_P(GlTranslateEpilogue, PixelCentresLandOnTheirPixelsWithVPosInRowOrder) {
    // One point per pixel centre of the second column and third row: each
    // lights exactly its own pixel, which reads its vPos back.
    const std::vector<Vertex> points = {PixelCentre(1, 0), PixelCentre(1, 3), PixelCentre(0, 2), PixelCentre(3, 2)};
    Draw(Use(VS_POSITION, "ps_3_0\ndef c0, 0, 0, 0, 1\ndcl vPos.xy\nmov r0, c0\nmov r0.xy, vPos\nmov oC0, r0\n", {}),
         points, GL_POINTS);
    for (int row = 0; row < SIZE; ++row) {
        for (int column = 0; column < SIZE; ++column) {
            const float* p = Pixel(column, row);
            const bool lit = (column == 1 && (row == 0 || row == 3)) || (row == 2 && (column == 0 || column == 3));
            if (lit) {
                EXPECT_EQ(p[0], column) << column << "," << row;
                EXPECT_EQ(p[1], row) << column << "," << row;
            } else {
                EXPECT_EQ(p[0], CLEARED) << column << "," << row;
            }
        }
    }
}

TEST_P(GlTranslateEpilogue, DerivativesFollowScreenAxesAndDepthIsZeroToOne) {
    // u grows rightwards and v downwards by 1/4 a pixel: dsx u and dsy v are +0.25.
    Draw(Use(VS_SCREEN_UV, "ps_3_0\ndcl_texcoord v0\ndsx r0, v0\ndsy r1, v0\nmov r0.y, r1.y\nmov oC0, r0\n", {}),
         FULL, GL_TRIANGLE_STRIP);
    const float* p = Pixel(1, 2);
    EXPECT_FLOAT_EQ(p[0], 0.25f);
    EXPECT_FLOAT_EQ(p[1], 0.25f);
    // Depth 0.25 of Direct3D's 0-1 range is 0.25 in the depth buffer.
    m_gl->Enable(GL_DEPTH_TEST);
    m_gl->DepthFunc(GL_ALWAYS);
    Draw(Use(VS_POSITION, "ps_2_0\ndef c0, 1, 1, 1, 1\nmov oC0, c0\n", {}), {PixelCentre(2, 1, 0.25f)}, GL_POINTS);
    EXPECT_NEAR(Depth(2, 1), 0.25f, 1e-6);
    EXPECT_EQ(Depth(1, 2), 1.0f);
}

TEST_P(GlTranslateEpilogue, VFaceIsPositiveForClockwiseTriangles) {
    // Direct3D's front faces wind clockwise on screen; the device tells GL
    // which winding that is once y is flipped either way.
    m_gl->FrontFace(m_clipControl ? GL_CW : GL_CCW);
    const char* const ps = "ps_3_0\ndcl vFace\nmov oC0, vFace\n";
    const Vertex topLeft = {-2, 2, 0.5f, 1}, topRight = {6, 2, 0.5f, 1}, bottomLeft = {-2, -6, 0.5f, 1};
    Draw(Use(VS_POSITION, ps, {}), {topLeft, topRight, bottomLeft}, GL_TRIANGLES);
    EXPECT_EQ(Pixel(1, 1)[0], 1.0f);
    Draw(Use(VS_POSITION, ps, {}), {topLeft, bottomLeft, topRight}, GL_TRIANGLES);
    EXPECT_EQ(Pixel(1, 1)[0], -1.0f);
    m_gl->FrontFace(GL_CCW);
}

TEST_P(GlTranslateEpilogue, ClipPlanesCutInClipSpaceBeforeTheShift) {
    // x >= 0 keeps the right half; the plane is met before the half-pixel shift.
    m_gl->Enable(GL_CLIP_DISTANCE0);
    const GLuint program = Use(VS_POSITION, "ps_2_0\ndef c0, 1, 1, 1, 1\nmov oC0, c0\n", {0, 0, 1, true});
    m_gl->Uniform4f(m_gl->GetUniformLocation(program, GL_UNIFORM_CLIP_PLANES), 1, 0, 0, 0);
    Draw(program, FULL, GL_TRIANGLE_STRIP);
    for (int column = 0; column < SIZE; ++column)
        EXPECT_EQ(Pixel(column, 1)[0], column < SIZE / 2 ? CLEARED : 1.0f) << column;
}

TEST_P(GlTranslateEpilogue, AlphaTestAndCompareSamplersFollowTheKey) {
    struct Row {
        uint8_t func;
        float ref;
        bool kept;
    };
    // The pixel's alpha is 0.5: D3DCMP_LESS, EQUAL, GREATEREQUAL, NEVER, ALWAYS.
    const Row rows[] = {{2, 0.6f, true}, {2, 0.4f, false}, {3, 0.5f, true}, {7, 0.6f, false}, {1, 0.0f, false},
                        {8, 1.0f, true}};
    for (const Row& row : rows) {
        const GLuint program = Use(VS_POSITION, "ps_2_0\ndef c0, 1, 0, 0, 0.5\nmov oC0, c0\n", {0, row.func, 0, true});
        m_gl->Uniform1f(m_gl->GetUniformLocation(program, GL_UNIFORM_ALPHA_REF), row.ref);
        Draw(program, FULL, GL_TRIANGLE_STRIP);
        EXPECT_EQ(Pixel(2, 2)[0], row.kept ? 1.0f : CLEARED) << int{row.func} << " against " << row.ref;
    }
    // A depth texture of 0.5 read with compare (less-equal) in sampler 1.
    const GlFuncs& gl = *m_gl;
    GLuint depth = 0;
    gl.GenTextures(1, &depth);
    gl.ActiveTexture(GL_TEXTURE1);
    gl.BindTexture(GL_TEXTURE_2D, depth);
    const float half[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, 2, 2, 0, GL_DEPTH_COMPONENT, GL_FLOAT, half);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    const GLuint program =
        Use(VS_SCREEN_UV,
            "ps_2_0\ndef c0, 0.25, 0.75, 0, 0\ndcl t0.xy\ndcl_2d s1\nmov r0, t0\nmov r0.z, c0.x\ntexld r1, r0, s1\n"
            "mov r0.z, c0.y\ntexld r2, r0, s1\nmov r1.y, r2.x\nmov oC0, r1\n",
            {0x2, 0, 0, true});
    gl.Uniform1i(gl.GetUniformLocation(program, "vl_ps1"), 1);
    Draw(program, FULL, GL_TRIANGLE_STRIP);
    EXPECT_EQ(Pixel(1, 1)[0], 1.0f);  // 0.25 <= 0.5
    EXPECT_EQ(Pixel(1, 1)[1], 0.0f);  // 0.75 > 0.5
    gl.DeleteTextures(1, &depth);
    gl.ActiveTexture(GL_TEXTURE0);
}

INSTANTIATE_TEST_SUITE_P(GlOrigin, GlTranslateEpilogue, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ClipControl" : "Flip";
                         });
