// The device window on SDL's offscreen driver: its messages (sizes, moves,
// ALT+RETURN, maximising, closing), the messages the client runtime hears,
// the title, the cursor image, the input-method commands and the gamma ramp.

#include <SDL2/SDL.h>

#include <cmath>
#include <vector>

#include "Engine/Gr/Dx9/Dx9Dev.h"
#include "Engine/Input/Ime.h"
#include "Engine/Input/Input.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Support/TestAssertion.h"

namespace {

constexpr uint32_t VK_RETURN = 0x0D;
constexpr uint32_t SC_MAXIMIZE = 0xF030;

uint32_t Pack(int32_t low, int32_t high) {
    return (static_cast<uint32_t>(low) & 0xFFFF) | (static_cast<uint32_t>(high) << 16);
}

void Send(uint32_t message, uint32_t wParam, uint32_t lParam) {
    DxWindowProc(DdiGetContext()->devWindow, message, wParam, lParam);
}

void Drain() {
    OsMsg msg;
    while (InputGetOsMsg(&msg)) {
    }
}

}  // namespace

TEST_F(GrDeviceTest, SizesAndMovesOfTheWindowBecomeMetricsOfTheCurrentMode) {
    ASSERT_TRUE(Create(DDI_OPEN_NO_RENDER_THREAD, GR_MODE_WINDOWED));
    Drain();
    m_device->m_pendingChanges = 0;
    Send(WM_SIZE, 0, Pack(400, 300));
    EXPECT_EQ(GrDeviceGetMetricValue(GR_METRIC_WIDTH, false), 400);
    EXPECT_EQ(GrDeviceGetMetricValue(GR_METRIC_HEIGHT, false), 300);
    EXPECT_EQ(m_device->m_pendingChanges, 0x2000u);
    Send(WM_MOVE, 0, Pack(-20, 35));
    EXPECT_EQ(GrDeviceGetMetricValue(GR_METRIC_WINDOW_X, false), -20);
    EXPECT_EQ(GrDeviceGetMetricValue(GR_METRIC_WINDOW_Y, false), 35);
    EXPECT_EQ(m_device->m_pendingChanges, 0x2200u);
    // A minimised window's sizes and moves are not settings.
    Send(WM_SIZE, 1, 0);
    Send(WM_MOVE, 0, Pack(-32000, -32000));
    EXPECT_EQ(GrDeviceGetMetricValue(GR_METRIC_WINDOW_X, false), -20);
    // The runtime hears the messages of a visible device.
    EXPECT_GT(InputQueueCount(), 0u);
}

// A window without area (the size a desktop may report while it is rolled
// up, or a resize to nothing) keeps a back buffer of one pixel: the device
// is reset at that size, and nothing that divides by the frame's size (the
// aspect the projection and the interface take) meets a zero. A size told
// again as it stands changes nothing.
TEST_F(GrDeviceTest, AWindowWithoutAreaKeepsABackBufferOfAPixelAndTheSameSizeChangesNothing) {
    ASSERT_TRUE(Create(DDI_OPEN_NO_RENDER_THREAD, GR_MODE_WINDOWED));
    Drain();
    m_device->m_pendingChanges = 0;
    const uint32_t resets = GrDeviceGetResetCount();
    Send(WM_SIZE, 0, Pack(0, 0));
    EXPECT_TRUE(GrDeviceApplySettings());
    EXPECT_EQ(GrDeviceGetResetCount(), resets + 1);
    uint32_t size[2] = {};
    GrDeviceGetTargetSize(size);
    EXPECT_EQ(size[0], 1u);
    EXPECT_EQ(size[1], 1u);
    EXPECT_FLOAT_EQ(GrDeviceGetAspect(), 1.0f);
    GrDeviceClear(GR_CLEAR_COLOR, nullptr);
    GrDeviceEndFrame();
    // Back to a size, and the same size told again (SDL repeats sizes).
    Send(WM_SIZE, 0, Pack(640, 400));
    EXPECT_TRUE(GrDeviceApplySettings());
    GrDeviceGetTargetSize(size);
    EXPECT_EQ(size[0], 640u);
    EXPECT_FLOAT_EQ(GrDeviceGetAspect(), 1.6f);
    const uint32_t afterResize = GrDeviceGetResetCount();
    m_device->m_pendingChanges = 0;
    Send(WM_SIZE, 0, Pack(640, 400));
    EXPECT_EQ(m_device->m_pendingChanges, 0u);
    EXPECT_TRUE(GrDeviceApplySettings());
    EXPECT_EQ(GrDeviceGetResetCount(), afterResize);
}

TEST_F(GrDeviceTest, AHiddenDeviceKeepsItsMessagesFromTheRuntime) {
    ASSERT_TRUE(Create());
    Drain();
    const unsigned queued = InputQueueCount();
    Send(WM_KEYDOWN, 'A', 1);
    EXPECT_EQ(InputQueueCount(), queued);
    // A close request destroys a hidden window at once.
    Send(WM_CLOSE, 0, 0);
    EXPECT_EQ(Context()->devWindow, 0u);
}

TEST_F(GrDeviceTest, AltReturnTogglesFullScreenAndFallsBackToTheDefaultRefreshRate) {
    ASSERT_TRUE(Create(DDI_OPEN_NO_RENDER_THREAD, GR_MODE_WINDOWED));
    GrDeviceSetMetric(GR_MODE_FULLSCREEN, GR_METRIC_REFRESH_RATE, 75);
    // The first full-screen reset fails with both depth formats.
    Control()->FaultAdd({D3D9_NULL_Reset, 0, 2, D3DERR_INVALIDCALL});
    Mark("alt return");
    Send(WM_SYSKEYDOWN, VK_RETURN, 1u << 29);
    EXPECT_EQ(GrDeviceGetMode(), GR_MODE_FULLSCREEN);
    EXPECT_EQ(Count("-> INVALIDCALL"), 2u);
    EXPECT_EQ(Count("Reset(320x240, 22, ms 0, full)"), 3u);
    EXPECT_EQ(Context()->presentParams.fullScreenRefreshRateInHz, 0u);
    EXPECT_EQ(GrDeviceGetModeMetricValue(GR_MODE_FULLSCREEN, GR_METRIC_REFRESH_RATE, false), 0);
    // A repeated key does nothing; another press goes back to the window.
    Send(WM_SYSKEYDOWN, VK_RETURN, 1u << 29 | INPUT_KEY_PREVIOUS_DOWN);
    EXPECT_EQ(GrDeviceGetMode(), GR_MODE_FULLSCREEN);
    Send(WM_SYSKEYDOWN, VK_RETURN, 1u << 29);
    EXPECT_EQ(GrDeviceGetMode(), GR_MODE_WINDOWED);
    EXPECT_TRUE(Context()->presentParams.windowed);
    // Maximising the window is full screen.
    Send(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_EQ(GrDeviceGetMode(), GR_MODE_FULLSCREEN);
}

TEST_F(GrDeviceTest, ACloseRequestNobodyTakesDestroysTheWindowAndEndsTheLoop) {
    // The program's other windows keep the video up after the device's goes.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    ASSERT_TRUE(Create(DDI_OPEN_NO_RENDER_THREAD, GR_MODE_WINDOWED));
    Drain();
    // A close the runtime's reader takes is the game's to answer.
    Send(WM_CLOSE, 0, 0);
    OsMsg msg;
    bool closed = false;
    while (InputGetOsMsg(&msg))
        closed = closed || msg.kind == OS_MSG_CLOSE;
    EXPECT_TRUE(closed);
    for (int frame = 0; frame < 4; ++frame)
        GrDeviceEndFrame();
    EXPECT_NE(Context()->devWindow, 0u);

    // One nobody takes is the window's end, at the frame pump.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    Send(WM_CLOSE, 0, 0);
    GrDeviceEndFrame();
    EXPECT_NE(Context()->devWindow, 0u);
    for (int frame = 0; frame < 3 && Context()->devWindow; ++frame)
        GrDeviceEndFrame();
    EXPECT_EQ(Context()->devWindow, 0u);
    EXPECT_EQ(Context()->devMode, GR_MODE_HIDDEN);
    // The last visible device window gone, the program's loop is told to end.
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT), 1);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(GrDeviceTest, TheTitleReachesTheWindowWithTheNextSettings) {
    ASSERT_TRUE(Create(DDI_OPEN_NO_RENDER_THREAD, GR_MODE_WINDOWED));
    GrDeviceSetTitle(u"Vorlane \u00e9");
    EXPECT_TRUE(m_device->m_pendingChanges & GR_PENDING_TITLE);
    ASSERT_TRUE(GrDeviceApplySettings());
    SDL_Window* window = SDL_GetWindowFromID(GrDeviceGetWindow());
    ASSERT_TRUE(window);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Vorlane \xc3\xa9");
}

TEST_F(GrDeviceTest, TheCursorImageIsKeptAsThirtyTwoBitColour) {
    ASSERT_TRUE(Create(DDI_OPEN_NO_RENDER_THREAD, GR_MODE_WINDOWED));
    std::vector<uint16_t> image(32 * 32, 0xF800);
    image[0] = 0x001F;
    DdiGetInterface()->CursorSetImage(image.data(), GR_FORMAT_RGB_565, 32, 32);
    const uint32_t* cursor = DxGetCursorImage();
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor[0], 0xFF0000FFu);
    EXPECT_EQ(cursor[1], 0xFFFF0000u);
    DdiGetInterface()->CursorSetHotspot(3, 4);
    EXPECT_EQ(Context()->hotspotX, 3);
    DdiGetInterface()->CursorSetImage(nullptr, GR_FORMAT_RGB_565, 32, 32);
    EXPECT_EQ(DxGetCursorImage(), nullptr);
    EXPECT_ASSERTION(DdiGetInterface()->CursorSetImage(image.data(), GR_FORMAT_RGB_565, 16, 16),
                     "dims.x == DDI_TEXDIMS_CURSOR_CX && dims.y == DDI_TEXDIMS_CURSOR_CY");
}

TEST_F(GrDeviceTest, InputMethodCommandsReachTheInputMethodLayer) {
    ASSERT_TRUE(Create(DDI_OPEN_NO_RENDER_THREAD, GR_MODE_WINDOWED));
    GrDeviceFlush();
    EXPECT_EQ(GrDeviceImeCommand(1, 0, 0), DDI_RESULT_OK);
    EXPECT_TRUE(ImeIsEnabled());
    EXPECT_EQ(GrDeviceImeCommand(0, 0, 0), DDI_RESULT_OK);
    EXPECT_FALSE(ImeIsEnabled());
    for (uint32_t command = 2; command <= 6; ++command)
        EXPECT_EQ(GrDeviceImeCommand(command, 0, 1), DDI_RESULT_OK);
    EXPECT_ASSERTION(GrDeviceImeCommand(7, 0, 0), "No valid case for switch variable 'command'");
}

TEST_F(GrDeviceTest, TheGammaRampIsNeverTheOneTheDeviceHas) {
    m_settings.caps.caps2 |= D3DCAPS2_FULLSCREENGAMMA;
    ASSERT_TRUE(Create());
    ASSERT_TRUE(Context()->desc.devCaps & 0x400);
    const uint32_t mode = GrDeviceGetMode();
    // 0 means a gamma of 1.0: the identity ramp.
    GrDeviceSetMetric(mode, GR_METRIC_GAMMA, 0);
    ASSERT_TRUE(GrDeviceApplySettings());
    D3DGAMMARAMP ramp;
    Context()->device->GetGammaRamp(0, &ramp);
    EXPECT_EQ(ramp.red[0], 0);
    EXPECT_EQ(ramp.green[128], static_cast<uint16_t>(std::floor(128 / 255.0 * 65535.0)));
    const uint16_t last = ramp.blue[255];
    // The same gamma again: the last entries change by their lowest bit.
    GrDeviceSetMetric(mode, GR_METRIC_GAMMA, 0);
    ASSERT_TRUE(GrDeviceApplySettings());
    Context()->device->GetGammaRamp(0, &ramp);
    EXPECT_EQ(ramp.blue[255], last ^ 1);
    GrDeviceSetMetric(mode, GR_METRIC_GAMMA, 2 * 65536);
    ASSERT_TRUE(GrDeviceApplySettings());
    Context()->device->GetGammaRamp(0, &ramp);
    EXPECT_EQ(ramp.red[64], static_cast<uint16_t>(std::floor(std::pow(64 / 255.0, 0.5) * 65535.0)));
}

TEST_F(GrDeviceTest, YieldingToTheDesktopLeavesFullScreenOnly) {
    ASSERT_TRUE(Create(DDI_OPEN_NO_RENDER_THREAD, GR_MODE_WINDOWED));
    GrDeviceYieldToDesktop();
    EXPECT_FALSE(Context()->windowMinimized);
    GrDeviceSetMode(GR_MODE_FULLSCREEN);
    ASSERT_TRUE(GrDeviceApplySettings());
    GrDeviceYieldToDesktop();
    EXPECT_TRUE(Context()->windowMinimized);
}
