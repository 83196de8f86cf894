// The controls' default looks drawn through the OpenGL back end (Mesa's
// software rasteriser), read back through GrDeviceReadPixels and compared
// with a PNG golden at 2/255 a channel (VL_UPDATE_GOLDENS=1 writes it
// again). On a grey clear: a vertical scroll bar scrolled half-way (dark
// track, grey end buttons and thumb), a horizontal one at its start (its
// top end on the left, the thumb next to it), a slider at 5 of 0 .. 10 (a
// light track, a grey thumb in the middle), a pushed button (light blue)
// and a checked check box (a dark square holding an olive one).
//
// The looks are flat colour quads of the built-in image material, whose
// 4 x 4 colour textures keep each colour at 5-6-5 bits.

#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/Controls/CtlSlider.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Gr/D3d9/Gl/GlD3d9.h"
#include "Engine/Gr/Dev/GrDevRenderList.h"
#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dx9/Dx9Draw.h"
#include "Engine/Gr/Dx9/Dx9Geometry.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "tests/Engine/Frame/FrameGlGolden.h"
#include "tests/Engine/Frame/FrameTestSupport.h"
#include "tests/Engine/Gr/Gl/GlTestContext.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Support/TestImage.h"

namespace {

constexpr uint32_t LOOKS_WIDTH = 160, LOOKS_HEIGHT = 120;
constexpr int LOOKS_TOLERANCE = 2;

class GlCtlGolden : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        const char* reason = "";
        if (!GlTestSharedContext(&reason))
            GTEST_SKIP() << reason;
        FrameGlStartModules();
        ASSERT_TRUE(Create(DDI_OPEN_NO_RENDER_THREAD, GR_MODE_HIDDEN, LOOKS_WIDTH, LOOKS_HEIGHT));
        g_frameHook = nullptr;
        // No window pointer to take: the capture always succeeds.
        static const FramePointerHooks pointer{[] { return true; }, [] {}};
        FrameSetPointerHooks(&pointer);
        FrameTestLoadFonts();
        FrameStartForClient(LOOKS_WIDTH, LOOKS_HEIGHT);
        FrameSetUiSize(static_cast<float>(LOOKS_WIDTH), static_cast<float>(LOOKS_HEIGHT), 1.0f);
        m_started = true;
    }
    void TearDown() override {
        if (m_started)
            FrameShutdown();
        FrameSetPointerHooks(nullptr);
        GrMaterialPurgeShaders(true);
        GrDeviceTest::TearDown();
    }
    static uint32_t Place(uint32_t frame, float x, float y, float w, float h) {
        FrameSetPosSize(frame, Coord2f{x, y}, Coord2f{w, h});
        return frame;
    }
    bool m_started = false;
};


TEST_F(GlCtlGolden, ScrollBarsASliderAndButtonsInTheirDefaultLooks) {
    const uint32_t root = FrameGetRootId();
    const uint32_t vbar = Place(FrameCreate(root, 0, 1, CtlScrollLookProc, nullptr), 8, 8, 16, 104);
    CtlScrollSetRange(vbar, CtlScrollRange{0, 100});
    CtlScrollSetPage(vbar, 20);
    CtlScrollSetPosition(vbar, 40, true);
    const uint32_t hbar =
        Place(FrameCreate(root, CTL_SCROLL_STYLE_HORIZONTAL, 2, CtlScrollLookProc, nullptr), 32, 8, 120, 16);
    CtlScrollSetRange(hbar, CtlScrollRange{0, 100});
    CtlScrollSetPage(hbar, 50);
    CtlSliderRange range{0, 10};
    const uint32_t slider = Place(FrameCreate(root, 0, 3, CtlSliderProc, &range), 32, 90, 120, 16);
    CtlSliderSetValue(slider, 5);
    const uint32_t push = Place(FrameCreate(root, 0, 4, CtlBtnPlainProc, nullptr), 32, 40, 50, 30);
    const uint32_t check = Place(FrameCreate(root, CTL_BTN_STYLE_CHECK, 5, CtlBtnPlainProc, nullptr), 100, 40, 30, 30);
    CtlBtnSetChecked(check, true);
    FrameUpdate(0.016f, 0, 0);  // placed
    // Pressed and held: the push button shows its pushed colour.
    FrameMouseEvent move{20, 0, 50.0f / LOOKS_WIDTH, 1.0f - 55.0f / LOOKS_HEIGHT, 0, 0};  // window y runs down: UI y 65
    FrameDispatchInput(EVENT_MOUSE_MOVE, &move, sizeof(move));
    FrameMouseEvent down{0, 0, 50.0f / LOOKS_WIDTH, 1.0f - 55.0f / LOOKS_HEIGHT, 1, 0};
    FrameDispatchInput(EVENT_MOUSE_DOWN, &down, sizeof(down));
    ASSERT_TRUE(CtlBtnIsPushed(push));

    for (int i = 0; i < 3; ++i)
        FrameUpdate(0.016f, 0, 0);
    GrDeviceSetRenderTarget(nullptr, true);
    const uint32_t grey = 0xFF303030;
    GrDeviceClear(GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &grey);
    FrameRender();
    const TestImage frame = FrameGlReadBack(LOOKS_WIDTH, LOOKS_HEIGHT);
    const std::string golden = std::string(VL_SOURCE_DIR) + "/tests/Engine/Controls/Golden/gl-controls.png";
    EXPECT_TRUE(TestMatchesGolden(frame, golden, LOOKS_TOLERANCE, 0.0, "/tmp/vl-gl-controls-seen.png"));
    // Rows run down from the top; the UI's y runs up from the bottom.
    const auto at = [&](int x, int y) { return frame.At(x, static_cast<int>(LOOKS_HEIGHT) - 1 - y); };
    EXPECT_EQ(at(16, 50)[0], at(16, 60)[0]) << "the vertical thumb covers the bar's middle";
    EXPECT_GT(at(16, 50)[0], 0x60) << "the thumb is lighter than the track";
    EXPECT_NE(at(60, 55)[2], 0x30) << "the pushed button is drawn";
    EXPECT_GT(at(60, 55)[2], at(60, 55)[0]) << "pushed: light blue";
}

}  // namespace
