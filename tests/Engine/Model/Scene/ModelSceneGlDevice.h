#pragma once
// The GL device the model goldens draw on: a hidden off-screen device of the
// frame's size on the OpenGL back end (Mesa's software rasteriser), without
// a render thread, with the draw path's vertex declarations and every
// transform stack at the identity; skipped where EGL cannot start.

#include <gtest/gtest.h>

#include "Engine/Gr/Dx9/Dx9Dev.h"
#include "Engine/Gr/Dx9/Dx9Fvf.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTrans.h"
#include "tests/Engine/Frame/FrameGlGolden.h"
#include "tests/Engine/Gr/GrTestSupport.h"

class CModelSceneGlTest : public GrDeviceTest {
protected:
    // After GrDeviceTest::SetUp; GlOpen() then says whether the device is
    // there (not when the test is skipped or the device did not open).
    void OpenGlDevice(uint32_t width, uint32_t height) {
        const char* reason = "";
        if (!GlTestSharedContext(&reason))
            GTEST_SKIP() << reason;
        FrameGlStartModules();
        Dx9DrawSetDeclarationProc(&Dx9FvfSetDeclaration);
        ASSERT_TRUE(Create(DDI_OPEN_NO_RENDER_THREAD, GR_MODE_HIDDEN, width, height));
        GrTransAddRef();
        for (uint32_t t = 0; t < GR_TRANSFORMS; ++t) {
            GrTransPush(t);
            GrTransLoadIdentity(t);
        }
        m_glOpen = true;
    }
    // Before GrDeviceTest::TearDown, whether the device opened or not.
    void CloseGlDevice() {
        if (m_glOpen) {
            GrDeviceSetAccess(GR_ACCESS_PREPARE);
            for (uint32_t t = 0; t < GR_TRANSFORMS; ++t)
                GrTransPop(t, 1);
            GrTransRelease();
        }
        m_glOpen = false;
        GrMaterialPurgeShaders(true);
    }
    bool GlOpen() const { return m_glOpen; }

private:
    bool m_glOpen = false;
};
