// The 2D debug overlay drawn through the OpenGL back end and read back: its
// text stays over the filled shapes it was added after, whatever ids its
// materials were given. Ids come back most recently freed first, so a screen
// that freed materials before the overlay was made can leave the text's
// texture set with a lower id than the panel's.

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Gr/D3d9/Gl/GlD3d9.h"
#include "Engine/Gr/Dev/GrDevInt.h"
#include "Engine/Gr/Dev/GrDevRenderList.h"
#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9Dev.h"
#include "Engine/Gr/Dx9/Dx9Draw.h"
#include "Engine/Gr/Dx9/Dx9Fvf.h"
#include "Engine/Gr/Dx9/Dx9Geometry.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Scene/GrDebug2d.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "tests/Engine/Gr/Gl/GlTestContext.h"
#include "tests/Engine/Gr/GrTestSupport.h"

namespace {

constexpr uint32_t WIDTH = 128, HEIGHT = 32;
constexpr uint32_t PANEL = 0xFF101418, TEXT = 0xFFE0E0E0;

class GlDebug2d : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        const char* reason = "";
        if (!GlTestSharedContext(&reason))
            GTEST_SKIP() << reason;
        Dx9ShaderStartup();
        Dx9BufferStartup();
        Dx9DrawStartup();
        GlTestBackEndStartup();
        D3d9SelectBackEnd("gl");
        Dx9GeometryStartup();
        GrDevRenderListStartup();
        GrMaterialStartup();
        GrSceneStartup();
        Dx9DrawSetDeclarationProc(&Dx9FvfSetDeclaration);
        ASSERT_TRUE(Create(DDI_OPEN_NO_RENDER_THREAD, GR_MODE_HIDDEN, WIDTH, HEIGHT));
        GrTransAddRef();
        for (uint32_t t = 0; t < GR_TRANSFORMS; ++t) {
            GrTransPush(t);
            GrTransLoadIdentity(t);
        }
        m_trans = true;
    }
    void TearDown() override {
        if (m_trans) {
            for (uint32_t t = 0; t < GR_TRANSFORMS; ++t)
                GrTransPop(t, 1);
            GrTransRelease();
        }
        GrMaterialPurgeShaders(true);
        GrDeviceTest::TearDown();
    }
    // One frame of a panel with a line of text on it; the pixels of the
    // text's colour.
    int TextPixels(GrDebug2d* overlay) {
        overlay->Begin(0, 0, nullptr);
        overlay->Rect(0, 0, WIDTH, HEIGHT, PANEL, true);
        overlay->Text(4, 4, u"MMMM WWWW", TEXT);
        GrDeviceSetRenderTarget(nullptr, true);
        const uint32_t black = 0xFF000000;
        GrDeviceClear(GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &black);
        overlay->Render();
        m_device->SubmitCommands();
        DxEndScene(Context());
        std::vector<uint32_t> argb(WIDTH * HEIGHT);
        const uint32_t size[2] = {WIDTH, HEIGHT};
        GrDeviceReadPixels(GR_FORMAT_ARGB_8888, size, argb.data());
        int count = 0;
        for (uint32_t pixel : argb)
            count += (pixel & 0xFFFFFF) == (TEXT & 0xFFFFFF);
        return count;
    }
    bool m_trans = false;
};

}  // namespace

TEST_F(GlDebug2d, TextStaysOverThePanelWhateverIdsItsMaterialsGet) {
    // Made in a fresh program: the text's material comes last, with the
    // highest ids.
    GrDebug2d* overlay = GrDebug2dCreate();
    const int fresh = TextPixels(overlay);
    EXPECT_GT(fresh, 40);
    EXPECT_EQ(overlay->Release(), 0u);
    GrMaterialPurgeShaders(true);

    // Materials made and let go in the order they were made: their ids come
    // back the other way round, the text's texture set now below the panel's.
    std::vector<GrMaterial*> before;
    for (int i = 0; i < 4; ++i)
        before.push_back(GrMaterialCreateFromTexture(Texture(4, 4), 0, 0x7000, 2));
    for (GrMaterial* material : before)
        material->Release();
    overlay = GrDebug2dCreate();
    EXPECT_EQ(TextPixels(overlay), fresh);
    EXPECT_EQ(overlay->Release(), 0u);
}
