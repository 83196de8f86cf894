/*
 * Checks the layer that makes OpenGL contexts and loads their entry points. The fixture's context
 * must be core 3.3 or later with the extensions the layer relies on, and must be able to clear and
 * read back a framebuffer. A second context shows that being current is kept per thread. The last
 * two cases use no fixture: they provoke a failed load and a failed window context and check the
 * reason given.
 */
#include "Engine/Gr/D3d9/Gl/GlContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "Engine/Gr/D3d9/Gl/GlFuncs.h"
#include "tests/Engine/Gr/Gl/GlTestContext.h"

namespace {

using GlContextTest = CGlTestContext;

TEST_F(GlContextTest, OffersCoreThreeThreeWithTheBaselineExtensions) {
    GLint major = 0, minor = 0, profile = 0;
    m_gl->GetIntegerv(GL_MAJOR_VERSION, &major);
    m_gl->GetIntegerv(GL_MINOR_VERSION, &minor);
    m_gl->GetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    // The minor version counts only under major 3: 4.0 passes although its minor is below 3.
    EXPECT_TRUE(major > 3 || (major == 3 && minor >= 3)) << major << "." << minor;
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
    EXPECT_EQ(m_context->Kind(), GlContextKind::Surfaceless);
    EXPECT_NE(m_context->Renderer()[0], 0);
    // What the layer relies on: Mesa's llvmpipe has all four.
    for (GlExt ext : {GlExt::ClipControl, GlExt::S3tc, GlExt::SrgbDecode, GlExt::Anisotropic})
        EXPECT_TRUE(m_context->Has(ext)) << GlExtName(ext);
    EXPECT_NE(m_gl->ClipControl, nullptr);
    EXPECT_EQ(GlError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlContextTest, ClearsAndReadsBackAFramebufferObject) {
    GLuint texture = 0, fbo = 0;
    m_gl->GenTextures(1, &texture);
    m_gl->BindTexture(GL_TEXTURE_2D, texture);
    // The null pointer allocates storage without filling it, so the pixel read later can come only
    // from the clear.
    m_gl->TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    m_gl->GenFramebuffers(1, &fbo);
    m_gl->BindFramebuffer(GL_FRAMEBUFFER, fbo);
    m_gl->FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    ASSERT_EQ(m_gl->CheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    m_gl->ClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    m_gl->Clear(GL_COLOR_BUFFER_BIT);
    uint8_t pixel[4] = {};
    m_gl->ReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    // 0.5 * 255 is 127.5, which may be stored as 127 or 128.
    EXPECT_NEAR(pixel[1], 128, 1);
    EXPECT_EQ(pixel[2], 0);
    EXPECT_EQ(pixel[3], 255);
    m_gl->BindFramebuffer(GL_FRAMEBUFFER, 0);
    m_gl->DeleteFramebuffers(1, &fbo);
    m_gl->DeleteTextures(1, &texture);
    EXPECT_EQ(GlError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The device asks before each call whether its context is current on the
// calling thread: the answer follows every make and release, per thread.
TEST_F(GlContextTest, IsCurrentFollowsWhatEachThreadMadeCurrent) {
    GlContextFailure failure;
    CGlContext* other = GlContextCreateSurfaceless(&failure);
    ASSERT_NE(other, nullptr) << failure.reason;
    // Making a context leaves none current.
    EXPECT_FALSE(m_context->IsCurrent());
    ASSERT_TRUE(m_context->MakeCurrent());
    EXPECT_TRUE(m_context->IsCurrent());
    EXPECT_FALSE(other->IsCurrent());
    ASSERT_TRUE(other->MakeCurrent());
    EXPECT_FALSE(m_context->IsCurrent());
    EXPECT_TRUE(other->IsCurrent());
    bool elsewhere = true;
    // A new thread starts with no context current. The flag begins true, so the check holds only
    // if the lambda ran, and join finishes it before the flag is read.
    std::thread([&] { elsewhere = other->IsCurrent() || m_context->IsCurrent(); }).join();
    EXPECT_FALSE(elsewhere);
    other->ReleaseCurrent();
    EXPECT_FALSE(other->IsCurrent());
    EXPECT_FALSE(m_context->IsCurrent());
    // Here the context is destroyed while it is current, after which the fixture's context must
    // not count as current until it is made so again.
    ASSERT_TRUE(other->MakeCurrent());
    GlContextDestroy(other);
    EXPECT_FALSE(m_context->IsCurrent());
    ASSERT_TRUE(m_context->MakeCurrent());
    EXPECT_TRUE(m_context->IsCurrent());
}

TEST(GlFuncsTest, NamesTheFirstMissingEntryPoint) {
    static const char* const s_absent = "glCompileShader";
    GlFuncs table;
    const char* missing = nullptr;
    // The address of s_any stands for every function found; the table is only filled, so nothing
    // is called through it. The absent function is then reported without its "gl" prefix.
    const auto lookup = [](const char* name) -> void* {
        static int s_any;
        return std::strcmp(name, s_absent) == 0 ? nullptr : &s_any;
    };
    EXPECT_FALSE(GlFuncsLoad(&table, lookup, &missing));
    ASSERT_NE(missing, nullptr);
    EXPECT_STREQ(missing, "CompileShader");
}

TEST(GlContextWindowTest, AWindowWithoutOpenGlGivesNoGlWithAReason) {
    GlContextFailure failure;
    EXPECT_EQ(GlContextCreateForWindow(nullptr, &failure), nullptr);
    EXPECT_EQ(failure.error, GlContextError::NoDisplay);
    EXPECT_EQ(std::strncmp(failure.reason, "no GL: ", 7), 0) << failure.reason;
}

}  // namespace
