#pragma once
// A current OpenGL 3.3 core context for a test: one surfaceless EGL context
// per test program, made current on the test's thread in SetUp and released
// in TearDown. Where EGL cannot start (no Mesa, no driver) the test is
// skipped with the reason.
//
// Name the suites that use it Gl<Something>: those get the ctest label gl
// and the software rasteriser's environment.

#include <gtest/gtest.h>

#include "Core/Platform/Common/Startup.h"
#include "Engine/Gr/D3d9/D3d9Api.h"
#include "Engine/Gr/D3d9/D3d9Factory.h"
#include "Engine/Gr/D3d9/Gl/GlContext.h"
#include "Engine/Gr/D3d9/Gl/GlD3d9.h"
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

// Registers the OpenGL back end with the factory until the exit list runs
// back past this call: a fixture that ends its modules at its exit mark
// leaves the factory as the program starts, with no gl back end, for the
// tests after it.
inline void GlTestBackEndStartup() {
    D3d9GlStartup();
    StartupRegisterExit([] { D3d9RegisterBackEnd(D3D9_BACKEND_GL, nullptr); });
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

// A windowed device of the OpenGL back end with an X8R8G8B8 back buffer of
// width x height and no depth buffer; null (with the failure reported) when
// none can be made.
inline IDirect3DDevice9* GlTestCreateDevice(IDirect3D9* d3d, uint32_t width, uint32_t height) {
    D3DPRESENT_PARAMETERS params{};
    params.backBufferWidth = width;
    params.backBufferHeight = height;
    params.backBufferFormat = D3DFMT_X8R8G8B8;
    params.backBufferCount = 1;
    params.swapEffect = D3DSWAPEFFECT_DISCARD;
    params.windowed = 1;
    IDirect3DDevice9* device = nullptr;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device),
              D3D_OK);
    return device;
}
