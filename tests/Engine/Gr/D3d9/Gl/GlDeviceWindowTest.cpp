// The OpenGL back end's device on a real window of a virtual X server: what
// Present puts on the screen, read back from the X server. On Mesa's
// software rasteriser a back buffer of the window's size is read straight
// into the window's pixels; one of another size is blitted and scaled. Both
// must show the picture the right way up: one colour in the top half, another
// in the bottom half, a green square in the top-left corner. On a device
// for several threads a present goes on without waiting for the window,
// unless the host wrote the back buffer.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Linux/Exe/ExeDebugHelp.h"
#include "Engine/Gr/D3d9/D3d9Api.h"
#include "Engine/Gr/D3d9/Gl/GlD3d9.h"
#include "tests/Support/TestCommand.h"
#include "tests/Support/TestDisplay.h"
#include "tests/Support/TestImage.h"
#include "tests/Support/TestPlatform.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

D3DPRESENT_PARAMETERS WindowParams(uint32_t width, uint32_t height, SDL_Window* window) {
    D3DPRESENT_PARAMETERS params{};
    params.backBufferWidth = width;
    params.backBufferHeight = height;
    params.backBufferFormat = D3DFMT_X8R8G8B8;
    params.backBufferCount = 1;
    params.swapEffect = D3DSWAPEFFECT_DISCARD;
    params.windowed = 1;
    params.enableAutoDepthStencil = 1;
    params.autoDepthStencilFormat = D3DFMT_D24S8;
    params.deviceWindow = window;
    return params;
}

// The colour at a point of the captured window, as 0xRRGGBB.
uint32_t At(const TestImage& image, int x, int y) {
    const uint8_t* p = image.At(x, y);
    return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
}

// Puts the picture into the back buffer from the host: a system-memory
// surface's pixels copied over what the GPU holds.
void WriteFromHost(IDirect3DDevice9* device, uint32_t width, uint32_t height, uint32_t top, uint32_t bottom) {
    IDirect3DSurface9* raw = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(width, height, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &raw), D3D_OK);
    TRef<IDirect3DSurface9> system = TRef<IDirect3DSurface9>::Adopt(raw);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(system->LockRect(&locked, nullptr, 0), D3D_OK);
    for (uint32_t y = 0; y < height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch);
        for (uint32_t x = 0; x < width; ++x)
            row[x] = 0xFF000000 | (x < width / 8 && y < height / 8 ? 0x00FF00 : y < height / 2 ? top : bottom);
    }
    system->UnlockRect();
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    TRef<IDirect3DSurface9> held = TRef<IDirect3DSurface9>::Adopt(back);
    ASSERT_EQ(device->UpdateSurface(system.Get(), nullptr, back, nullptr), D3D_OK);
}

// Draws the picture into a back buffer of the given size (or, byHost, writes
// it there from the host over a black frame already presented), presents it
// and captures the window; false when the window cannot be read.
bool PresentAndCapture(SDL_Window* window, uint32_t width, uint32_t height, uint32_t top, uint32_t bottom,
                       bool byHost, uint32_t flags, TestImage* shown) {
    // A picture presented before the window is mapped is lost.
    std::string id = TestCommandOutput("timeout 10 xdotool search --sync --onlyvisible --name '^present$' 2>/dev/null | head -n 1");
    while (!id.empty() && (id.back() == '\n' || id.back() == ' '))
        id.pop_back();
    if (id.empty())
        return false;
    TRef<IDirect3D9> d3d = TRef<IDirect3D9>::Adopt(D3d9GlCreate(D3D_SDK_VERSION));
    if (!d3d)
        return false;
    D3DPRESENT_PARAMETERS params = WindowParams(width, height, window);
    IDirect3DDevice9* raw = nullptr;
    if (d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING | flags, &params, &raw) !=
        D3D_OK)
        return false;
    TRef<IDirect3DDevice9> device = TRef<IDirect3DDevice9>::Adopt(raw);
    const D3DRECT upper{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height / 2)};
    const D3DRECT lower{0, static_cast<int32_t>(height / 2), static_cast<int32_t>(width),
                        static_cast<int32_t>(height)};
    const D3DRECT corner{0, 0, static_cast<int32_t>(width / 8), static_cast<int32_t>(height / 8)};
    if (byHost) {
        EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
        EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        WriteFromHost(device.Get(), width, height, top, bottom);
    } else {
        EXPECT_EQ(device->Clear(1, &upper, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000 | top, 1.0f, 0), D3D_OK);
        EXPECT_EQ(device->Clear(1, &lower, D3DCLEAR_TARGET, 0xFF000000 | bottom, 1.0f, 0), D3D_OK);
        EXPECT_EQ(device->Clear(1, &corner, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    }
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // The X server takes the picture from another client than the capture:
    // the capture waits for it (a safety net only).
    return TestWaitUntil([&] { return TestCaptureWindow(id, shown) && At(*shown, 80, 70) == bottom; }, 10000);
}

}  // namespace

TEST(GlDeviceWindow, PresentShowsTheBackBufferTheRightWayUpAtTheWindowsSizeAndScaled) {
    CTestXvfb display("640x480");
    if (!display.Ok())
        GTEST_SKIP() << "no Xvfb";
    TestPlatformStartup();
    // As the window layer starts the video: the window's pixels are SDL's
    // plain framebuffer, not a renderer of its own.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("present", 0, 0, 160, 120, SDL_WINDOW_OPENGL);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    // As the device window does: the DRI driver GLX loaded for the window
    // stays loaded, so that what it keeps for itself is still named by it
    // when the process ends, not by a module already gone.
    DebugHelpKeepModulesLoaded("_dri.so");
    SDL_PumpEvents();
    // The window's own size (the read into its pixels on llvmpipe), then a
    // back buffer of half the size, which the blit scales up.
    // The halves trade colours between the cases, so that a picture is not
    // the one before it still on the screen. Then a back buffer the host
    // wrote after a present: its bytes must reach the window. Each on a
    // device this thread alone calls (its calls run here) and on one for
    // several threads (a present is posted to the GL thread).
    const uint32_t red = 0xFF0000, blue = 0x0000FF, many = D3DCREATE_MULTITHREADED;
    const struct {
        uint32_t width, height, top, bottom;
        bool byHost;
        uint32_t flags;
    } cases[] = {{160, 120, red, blue, false, 0},     {80, 60, blue, red, false, 0},
                 {160, 120, red, blue, true, 0},      {160, 120, blue, red, false, many},
                 {80, 60, red, blue, false, many},    {160, 120, blue, red, true, many}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.byHost ? " from the host" : "") +
                     (c.flags ? " from several threads" : ""));
        TestImage shown;
        ASSERT_TRUE(PresentAndCapture(window, c.width, c.height, c.top, c.bottom, c.byHost, c.flags, &shown));
        ASSERT_EQ(shown.width, 160);
        ASSERT_EQ(shown.height, 120);
        EXPECT_EQ(At(shown, 4, 4), 0x00FF00u);
        EXPECT_EQ(At(shown, 100, 10), c.top);
        EXPECT_EQ(At(shown, 80, 50), c.top);
        EXPECT_EQ(At(shown, 80, 70), c.bottom);
        EXPECT_EQ(At(shown, 150, 115), c.bottom);
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
