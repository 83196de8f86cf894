#pragma once
// A current OpenGL 3.3 core context for a test: one surfaceless EGL context
// per test program, made current on the test's thread in SetUp and released
// in TearDown. Where EGL cannot start (no Mesa, no driver) the test is
// skipped with the reason.
//
// Name the suites that use it Gl<Something>: those get the ctest label gl
// and the software rasteriser's environment.

#include <gtest/gtest.h>

#include "Engine/Gr/D3d9/Gl/GlContext.h"
#include "Engine/Gr/D3d9/Gl/GlFuncs.h"

// The program's context, made on first use (null with the reason kept when
// there is none). It lives until the program ends.
inline CGlContext* GlTestSharedContext(const char** reason) {
    static GlContextFailure s_failure;
    static CGlContext* s_context = GlContextCreateSurfaceless(&s_failure);
    if (reason)
        *reason = s_failure.reason;
    return s_context;
}

class CGlTestContext : public ::testing::Test {
protected:
    void SetUp() override {
        const char* reason = "";
        m_context = GlTestSharedContext(&reason);
        if (!m_context)
            GTEST_SKIP() << reason;
        ASSERT_TRUE(m_context->MakeCurrent()) << "the test's GL context did not become current";
        m_gl = &m_context->Funcs();
        while (m_gl->GetError() != GL_NO_ERROR) {
        }
    }
    void TearDown() override {
        if (m_context)
            m_context->ReleaseCurrent();
    }
    // GL_NO_ERROR, or the first error since the last call.
    GLenum GlError() const { return m_gl->GetError(); }

    CGlContext* m_context = nullptr;
    const GlFuncs* m_gl = nullptr;
};
