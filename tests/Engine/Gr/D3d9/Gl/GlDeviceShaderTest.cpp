// Draws with shader tokens on the OpenGL device: translated programs with
// the device's constants, Direct3D 9's pixel coverage (the half-pixel
// shift), a depth-only pass with the device's built-in shaders and the depth
// copy that reads it back through INTZ, and D24X8's comparison sampling.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "Core/Platform/Common/Handle.h"
#include "Engine/Gr/D3d9/D3d9Api.h"
#include "Engine/Gr/D3d9/Gl/GlD3d9.h"
#include "Engine/Gr/D3d9/Tok/TokBuiltin.h"
#include "Engine/Gr/D3d9/Tok/TokText.h"
#include "tests/Engine/Gr/Gl/GlTestContext.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

// The back buffer's size. Read returns its rows one after another, so pixel (x, y) is at y * WIDTH
// + x.
constexpr uint32_t WIDTH = 64, HEIGHT = 32;

// Every case runs with the clip control and with the y-flip that stands in
// for it on drivers without.
class GlDeviceShaders : public testing::TestWithParam<bool> {
protected:
    // A machine without a usable GL context skips the case rather than failing it. The clip
    // control choice is made before the device exists, so everything the device sets up is made
    // under the mode being tested.
    void SetUp() override {
        const char* reason = "";
        if (!GlTestSharedContext(&reason))
            GTEST_SKIP() << reason;
        TestPlatformStartup();
        GlRasterUseClipControl(GetParam());
        m_d3d = TRef<IDirect3D9>::Adopt(D3d9GlCreate(D3D_SDK_VERSION));
        ASSERT_TRUE(m_d3d);
        IDirect3DDevice9* device = GlTestCreateDevice(m_d3d.Get(), WIDTH, HEIGHT);
        ASSERT_NE(device, nullptr);
        m_device = TRef<IDirect3DDevice9>::Adopt(device);
    }

    // The clip control switch is not part of the device, so a "Flip" case would otherwise leave it
    // off for the tests that follow. This also runs after a skipped or failed SetUp.
    void TearDown() override { GlRasterUseClipControl(true); }

    // Adopt takes over the reference that the create call returned, so no Release follows. The
    // returned holder has to stay in a local for as long as the case uses the shader.
    TRef<IDirect3DVertexShader9> Vs(const uint32_t* words, uint32_t count) {
        IDirect3DVertexShader9* shader = nullptr;
        EXPECT_EQ(m_device->CreateVertexShader(words, count, &shader), D3D_OK);
        return TRef<IDirect3DVertexShader9>::Adopt(shader);
    }
    TRef<IDirect3DPixelShader9> Ps(const uint32_t* words, uint32_t count) {
        IDirect3DPixelShader9* shader = nullptr;
        EXPECT_EQ(m_device->CreatePixelShader(words, count, &shader), D3D_OK);
        return TRef<IDirect3DPixelShader9>::Adopt(shader);
    }
    // Uses EXPECT because a fatal assertion returns from a void function only and this one returns
    // the words. A mistake in the text is therefore recorded with the assembler's message and the
    // case carries on.
    static TArray<uint32_t> Assemble(const char* text) {
        TArray<uint32_t> words;
        D3d9TokError error;
        EXPECT_TRUE(D3d9TokAssemble(text, &words, &error)) << error.text;
        return words;
    }
    // The local reference is dropped as soon as the declaration is set; the device's own reference
    // keeps it alive for the draws. A failed ASSERT in here leaves this helper, not the case that
    // called it.
    void Declare(const D3DVERTEXELEMENT9* elements) {
        IDirect3DVertexDeclaration9* decl = nullptr;
        ASSERT_EQ(m_device->CreateVertexDeclaration(elements, &decl), D3D_OK);
        ASSERT_EQ(m_device->SetVertexDeclaration(decl), D3D_OK);
        decl->Release();
    }
    // Two strip triangles take four vertices, given as top left, top right, bottom left, bottom
    // right when the quad is to face front. The stride is the size of one vertex and must match
    // the declaration set before.
    void DrawStrip(const void* vertices, uint32_t stride) {
        ASSERT_EQ(m_device->BeginScene(), D3D_OK);
        EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, stride), D3D_OK);
        ASSERT_EQ(m_device->EndScene(), D3D_OK);
    }
    // A target's pixels of four bytes each, row 0 first.
    std::vector<uint32_t> Read(IDirect3DSurface9* target) {
        // GetRenderTargetData copies into a system memory surface of the same size and format, so
        // the copy is made from the target's own description. The buffer holds four bytes a pixel,
        // which suits the back buffer and R32F alike but not wider or narrower formats.
        D3DSURFACE_DESC desc{};
        target->GetDesc(&desc);
        IDirect3DSurface9* copy = nullptr;
        EXPECT_EQ(m_device->CreateOffscreenPlainSurface(desc.width, desc.height, desc.format, D3DPOOL_SYSTEMMEM, &copy),
                  D3D_OK);
        TRef<IDirect3DSurface9> held = TRef<IDirect3DSurface9>::Adopt(copy);
        EXPECT_EQ(m_device->GetRenderTargetData(target, copy), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        std::vector<uint32_t> pixels(desc.width * desc.height);
        // The locked pitch may be larger than the row's bytes, so rows are copied one at a time
        // and packed without gaps.
        for (uint32_t y = 0; y < desc.height; ++y)
            std::memcpy(&pixels[y * desc.width], static_cast<uint8_t*>(locked.bits) + y * locked.pitch, desc.width * 4);
        copy->UnlockRect();
        return pixels;
    }
    // GetBackBuffer adds a reference, which the holder gives back; a temporary holder lasts until
    // the end of the full expression, long enough for Read(BackBuffer().Get()).
    TRef<IDirect3DSurface9> BackBuffer() {
        IDirect3DSurface9* surface = nullptr;
        EXPECT_EQ(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface), D3D_OK);
        return TRef<IDirect3DSurface9>::Adopt(surface);
    }

    // Members are destroyed in reverse order, so the device is released before the Direct3D object
    // that made it.
    TRef<IDirect3D9> m_d3d;
    TRef<IDirect3DDevice9> m_device;
};

// Three floats leave w to its default of 1, so with a shader that passes positions through, x, y
// and z are already the final clip coordinates and no perspective divide changes them.
constexpr D3DVERTEXELEMENT9 POSITION_ONLY[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END};
// Loaded as the four matrix registers of the built-in transform shader, it leaves the vertices'
// clip coordinates as they are.
constexpr float IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Clip x and y of a Direct3D 9 screen position on the back buffer.
float ClipX(float x) { return x * 2.0f / WIDTH - 1.0f; }
// Screen y grows downwards and clip y upwards, hence the subtraction: row 0 gives 1, row 8 gives
// 0.5 and HEIGHT gives -1.
float ClipY(float y) { return 1.0f - y * 2.0f / HEIGHT; }

// Checks coverage and constants together: the colour comes from pixel constant c5, so a pixel of
// the right colour shows both that it was covered and that the constant reached its register.
TEST_P(GlDeviceShaders, ATranslatedProgramCoversThePixelsDirect3DCentresOnWholeCoordinates) {
    const TArray<uint32_t> red = Assemble("ps_2_0\nmov oC0, c5\n");
    const D3d9BuiltinEntry& transform = D3D9_BUILTIN_TABLE[D3D9_BUILTIN_TRANSFORM_VS];
    TRef<IDirect3DVertexShader9> vs = Vs(transform.words, transform.count);
    TRef<IDirect3DPixelShader9> ps = Ps(red.Data(), red.Count());
    ASSERT_EQ(m_device->SetVertexShader(vs.Get()), D3D_OK);
    ASSERT_EQ(m_device->SetPixelShader(ps.Get()), D3D_OK);
    ASSERT_EQ(m_device->SetVertexShaderConstantF(0, IDENTITY, 4), D3D_OK);
    const float colour[4] = {1, 0, 0, 1};
    ASSERT_EQ(m_device->SetPixelShaderConstantF(5, colour, 1), D3D_OK);
    Declare(POSITION_ONLY);
    // Cull mode 1 is D3DCULL_NONE, so the winding of the quad cannot decide whether it appears.
    ASSERT_EQ(m_device->SetRenderState(D3DRS_CULLMODE, 1), D3D_OK);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    // Screen (0, 0) to (7.5, 3.5): Direct3D 9's pixel centres 0..7 and rows
    // 0..3 lie inside, where GL's own centres would leave column 7 and row 3 out.
    const float quad[4][3] = {{ClipX(0), ClipY(0), 0.5f}, {ClipX(7.5f), ClipY(0), 0.5f},
                              {ClipX(0), ClipY(3.5f), 0.5f}, {ClipX(7.5f), ClipY(3.5f), 0.5f}};
    // Moved by half a pixel, the quad spans 0.5 to 8 across and 0.5 to 4 down in GL's terms. GL's
    // centre of column 7 at 7.5 is then inside and that of column 8 at 8.5 outside; rows 3 and 4
    // fall on either side in the same way.
    DrawStrip(quad, sizeof(quad[0]));
    const std::vector<uint32_t> pixels = Read(BackBuffer().Get());
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixels[3 * WIDTH + 7] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixels[3 * WIDTH + 8] & 0xFFFFFF, 0u);
    EXPECT_EQ(pixels[4 * WIDTH + 7] & 0xFFFFFF, 0u);
    // A constant set between two draws of one program reaches the second.
    const float green[4] = {0, 1, 0, 1};
    // There is no clear between the two draws: the red of the first must be replaced by green, so
    // a stale constant shows up as red.
    ASSERT_EQ(m_device->SetPixelShaderConstantF(5, green, 1), D3D_OK);
    DrawStrip(quad, sizeof(quad[0]));
    EXPECT_EQ(Read(BackBuffer().Get())[0] & 0xFFFFFF, 0x00FF00u);
    // In a smaller viewport the shift is half of its pixel: (16, 8) to
    // (23.2, 11.2) covers columns 16..23 and rows 8..11, which a shift of
    // half a pixel of the whole target would miss.
    const D3DVIEWPORT9 inner{16, 8, 32, 16, 0, 1};
    ASSERT_EQ(m_device->SetViewport(&inner), D3D_OK);
    // These map target coordinates to the clip space of the inner viewport: x 16 gives -1 and 23.2
    // gives -0.55, y 8 gives 1 and 11.2 gives 0.6.
    const auto innerX = [](float x) { return (x - 16.0f) * 2.0f / 32.0f - 1.0f; };
    const auto innerY = [](float y) { return 1.0f - (y - 8.0f) * 2.0f / 16.0f; };
    const float small[4][3] = {{innerX(16), innerY(8), 0.5f}, {innerX(23.2f), innerY(8), 0.5f},
                               {innerX(16), innerY(11.2f), 0.5f}, {innerX(23.2f), innerY(11.2f), 0.5f}};
    // A clear without rectangles is confined to the viewport. The first quad's pixels at the top
    // left stay green, but the four pixels tested next all lie inside the viewport.
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    DrawStrip(small, sizeof(small[0]));
    const std::vector<uint32_t> inside = Read(BackBuffer().Get());
    // Half a viewport pixel moves the right edge from 23.2 to 23.7, past the centre of column 23
    // at 23.5. Half a pixel of the 64-wide target, applied in clip space, would be only a quarter
    // of a pixel here: 23.45 falls short. The bottom edge works alike, with 11.7 against 11.45 and
    // a centre at 11.5.
    EXPECT_EQ(inside[8 * WIDTH + 16] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(inside[11 * WIDTH + 23] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(inside[11 * WIDTH + 24] & 0xFFFFFF, 0u);
    EXPECT_EQ(inside[12 * WIDTH + 23] & 0xFFFFFF, 0u);
}

// A vertex shader names c7 only in code the driver drops, so the program's
// vertex constant array ends at c6 while the device counts eight: a draw
// that changes c7 alone must not write past that array into the pixel
// constants (the interface's tinted art once drew black so, its pixel c0
// overwritten by an unused vertex register).
TEST_P(GlDeviceShaders, AVertexConstantTheProgramDropsLeavesThePixelConstantsAlone) {
    // The position gains the sum of c0 to c6, which keeps those seven registers in use, while r1,
    // the copy of c7, reaches no output and can be dropped.
    const TArray<uint32_t> vsWords = Assemble(
        "vs_2_0\ndcl_position v0\nadd r0, c0, c1\nadd r0, r0, c2\nadd r0, r0, c3\nadd r0, r0, c4\n"
        "add r0, r0, c5\nadd r0, r0, c6\nadd oPos, v0, r0\nmov r1, c7\n");
    const TArray<uint32_t> psWords = Assemble("ps_2_0\nmov oC0, c0\n");
    TRef<IDirect3DVertexShader9> vs = Vs(vsWords.Data(), vsWords.Count());
    TRef<IDirect3DPixelShader9> ps = Ps(psWords.Data(), psWords.Count());
    ASSERT_EQ(m_device->SetVertexShader(vs.Get()), D3D_OK);
    ASSERT_EQ(m_device->SetPixelShader(ps.Get()), D3D_OK);
    const float zero[8][4] = {};
    // All eight registers are set, and to zero, so the sum leaves the position where it was. This
    // first upload comes before the pixel constant and the draws, so that later c7 can be changed
    // by itself.
    ASSERT_EQ(m_device->SetVertexShaderConstantF(0, zero[0], 8), D3D_OK);
    const float green[4] = {0, 1, 0, 1};
    ASSERT_EQ(m_device->SetPixelShaderConstantF(0, green, 1), D3D_OK);
    Declare(POSITION_ONLY);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_CULLMODE, 1), D3D_OK);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    // Draws a strip of the full height between columns x0 and x1, so that the two draws leave
    // separate halves to compare.
    const auto quad = [&](float x0, float x1) {
        const float corners[4][3] = {{ClipX(x0), ClipY(0), 0.5f}, {ClipX(x1), ClipY(0), 0.5f},
                                     {ClipX(x0), ClipY(HEIGHT), 0.5f}, {ClipX(x1), ClipY(HEIGHT), 0.5f}};
        DrawStrip(corners, sizeof(corners[0]));
    };
    quad(0, WIDTH / 2);
    // Only c7 changes: the values the program reads stay.
    const float unused[4] = {0, 0, 1, 0};
    // The value is blue on purpose: written one register past c6 into pixel constant c0, it would
    // turn the right half from green to 0x0000FF.
    ASSERT_EQ(m_device->SetVertexShaderConstantF(7, unused, 1), D3D_OK);
    quad(WIDTH / 2, WIDTH);
    const std::vector<uint32_t> pixels = Read(BackBuffer().Get());
    // Column 8 belongs to the draw before the change and column 40 to the draw after it; both must
    // show the untouched pixel constant.
    EXPECT_EQ(pixels[16 * WIDTH + 8] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(pixels[16 * WIDTH + 40] & 0xFFFFFF, 0x00FF00u);
}

TEST_P(GlDeviceShaders, ADepthOnlyPassReadsBackThroughTheDepthCopy) {
    // One raw pointer serves several create calls. Each result is adopted before the pointer is
    // used again, or its reference would be lost; "surface" below follows the same rule.
    IDirect3DTexture9* raw = nullptr;
    ASSERT_EQ(m_device->CreateTexture(32, 32, 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_INTZ, D3DPOOL_DEFAULT, &raw), D3D_OK);
    TRef<IDirect3DTexture9> depth = TRef<IDirect3DTexture9>::Adopt(raw);
    ASSERT_EQ(m_device->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R32F, D3DPOOL_DEFAULT, &raw), D3D_OK);
    TRef<IDirect3DTexture9> copy = TRef<IDirect3DTexture9>::Adopt(raw);
    IDirect3DSurface9* surface = nullptr;
    // Direct3D 9 wants a colour target in slot 0 even for a depth-only pass. The NULL format fills
    // the slot without colour storage, at the same 32 x 32 size as the depth texture.
    ASSERT_EQ(m_device->CreateRenderTarget(32, 32, D3DFMT_NULL, D3DMULTISAMPLE_NONE, 0, 0, &surface), D3D_OK);
    TRef<IDirect3DSurface9> nothing = TRef<IDirect3DSurface9>::Adopt(surface);
    ASSERT_EQ(depth->GetSurfaceLevel(0, &surface), D3D_OK);
    TRef<IDirect3DSurface9> depthSurface = TRef<IDirect3DSurface9>::Adopt(surface);
    ASSERT_EQ(copy->GetSurfaceLevel(0, &surface), D3D_OK);
    TRef<IDirect3DSurface9> copySurface = TRef<IDirect3DSurface9>::Adopt(surface);

    // The depth-only pass: the left half of the target at depth 0.25.
    ASSERT_EQ(m_device->SetRenderTarget(0, nothing.Get()), D3D_OK);
    ASSERT_EQ(m_device->SetDepthStencilSurface(depthSurface.Get()), D3D_OK);
    // The far value 1.0 does two jobs: the quad at 0.25 passes the depth test against it, and the
    // right half, which nothing draws on, keeps it for the checks at the end.
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    const D3d9BuiltinEntry& transform = D3D9_BUILTIN_TABLE[D3D9_BUILTIN_TRANSFORM_VS];
    const D3d9BuiltinEntry& depthOnly = D3D9_BUILTIN_TABLE[D3D9_BUILTIN_DEPTH_ONLY_PS];
    TRef<IDirect3DVertexShader9> vs = Vs(transform.words, transform.count);
    TRef<IDirect3DPixelShader9> ps = Ps(depthOnly.words, depthOnly.count);
    ASSERT_EQ(m_device->SetVertexShader(vs.Get()), D3D_OK);
    ASSERT_EQ(m_device->SetPixelShader(ps.Get()), D3D_OK);
    ASSERT_EQ(m_device->SetVertexShaderConstantF(0, IDENTITY, 4), D3D_OK);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_ZENABLE, 1), D3D_OK);
    // Testing and writing depth are separate states, and this pass needs both: the written depth
    // is its whole result, as colour writes are turned off next.
    ASSERT_EQ(m_device->SetRenderState(D3DRS_ZWRITEENABLE, 1), D3D_OK);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_COLORWRITEENABLE, 0), D3D_OK);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_CULLMODE, 1), D3D_OK);
    Declare(POSITION_ONLY);
    // Clip x from -1 to 0 is columns 0 to 15 of the 32. The depth also checks the clip range: read
    // in GL's default range of -1 to 1, a z of 0.25 would be stored as 0.625.
    const float left[4][3] = {{-1, 1, 0.25f}, {0, 1, 0.25f}, {-1, -1, 0.25f}, {0, -1, 0.25f}};
    DrawStrip(left, sizeof(left[0]));

    // The copy: the full-screen pass samples INTZ as (d, d, d, d) into R32F.
    ASSERT_EQ(m_device->SetDepthStencilSurface(nullptr), D3D_OK);
    // The depth surface was detached just before, since a texture must not be sampled while it is
    // also the depth buffer in use. Setting target 0 also resets the viewport to that target's
    // size, 32 x 32.
    ASSERT_EQ(m_device->SetRenderTarget(0, copySurface.Get()), D3D_OK);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_ZENABLE, 0), D3D_OK);
    // The depth pass turned colour writes off, and the state stays until changed; without all four
    // channels back on, the copy would write nothing.
    ASSERT_EQ(m_device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF), D3D_OK);
    const D3d9BuiltinEntry& fullScreen = D3D9_BUILTIN_TABLE[D3D9_BUILTIN_FULL_SCREEN_VS];
    const D3d9BuiltinEntry& depthCopy = D3D9_BUILTIN_TABLE[D3D9_BUILTIN_DEPTH_COPY_PS];
    TRef<IDirect3DVertexShader9> copyVs = Vs(fullScreen.words, fullScreen.count);
    TRef<IDirect3DPixelShader9> copyPs = Ps(depthCopy.words, depthCopy.count);
    ASSERT_EQ(m_device->SetVertexShader(copyVs.Get()), D3D_OK);
    ASSERT_EQ(m_device->SetPixelShader(copyPs.Get()), D3D_OK);
    // Direct3D 9 centres pixel x on the whole coordinate x, where the texture coordinate is x /
    // 32, the border between two texels. Half a texel more reaches the centre: for x = 16, 0.5
    // becomes 0.515625. Without it, point sampling could pick either neighbour.
    const float halfTexel[4] = {0.5f / 32, 0.5f / 32, 0, 0};
    ASSERT_EQ(m_device->SetVertexShaderConstantF(0, halfTexel, 1), D3D_OK);
    ASSERT_EQ(m_device->SetTexture(0, depth.Get()), D3D_OK);
    ASSERT_EQ(m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT), D3D_OK);
    ASSERT_EQ(m_device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT), D3D_OK);
    // These corners run from 0 to 1 and not over clip space; spreading them across the target is
    // left to the full-screen vertex shader.
    const float unit[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    DrawStrip(unit, sizeof(unit[0]));
    const std::vector<uint32_t> bits = Read(copySurface.Get());
    // Read returns raw four-byte words, so the float is recovered by copying its bits; converting
    // the integer would give another number. The row length is the copy's 32, not WIDTH.
    auto at = [&](uint32_t x, uint32_t y) {
        float value;
        std::memcpy(&value, &bits[y * 32 + x], sizeof(value));
        return value;
    };
    // Columns 15 and 16 are the two sides of the quad's edge, so a shift of one texel in either
    // pass fails here. The first and last rows show that the copy covers the full height.
    for (uint32_t y : {0u, 31u}) {
        EXPECT_FLOAT_EQ(at(0, y), 0.25f) << y;
        EXPECT_FLOAT_EQ(at(15, y), 0.25f) << y;
        EXPECT_FLOAT_EQ(at(16, y), 1.0f) << y;
        EXPECT_FLOAT_EQ(at(31, y), 1.0f) << y;
    }
}

TEST_P(GlDeviceShaders, AD24X8TextureSamplesWithAComparison) {
    IDirect3DTexture9* raw = nullptr;
    ASSERT_EQ(m_device->CreateTexture(8, 8, 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_D24X8, D3DPOOL_DEFAULT, &raw), D3D_OK);
    TRef<IDirect3DTexture9> shadow = TRef<IDirect3DTexture9>::Adopt(raw);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(shadow->GetSurfaceLevel(0, &surface), D3D_OK);
    TRef<IDirect3DSurface9> shadowSurface = TRef<IDirect3DSurface9>::Adopt(surface);
    ASSERT_EQ(m_device->SetDepthStencilSurface(shadowSurface.Get()), D3D_OK);
    ASSERT_EQ(m_device->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);  // target 0 stays
    // Clear fills the viewport, which is still the size of the back buffer, while the depth
    // surface is 8 x 8; the viewport is cut down to match it.
    const D3DVIEWPORT9 small{0, 0, 8, 8, 0, 1};
    ASSERT_EQ(m_device->SetViewport(&small), D3D_OK);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.5f, 0), D3D_OK);
    ASSERT_EQ(m_device->SetDepthStencilSurface(nullptr), D3D_OK);
    // The viewport is state that stays, so it has to be widened again or the draws below would
    // land in the top left 8 x 8 pixels.
    const D3DVIEWPORT9 whole{0, 0, WIDTH, HEIGHT, 0, 1};
    ASSERT_EQ(m_device->SetViewport(&whole), D3D_OK);
    const TArray<uint32_t> vsWords =
        Assemble("vs_2_0\ndcl_position v0\ndcl_texcoord v1\nmov oPos, v0\nmov oT0, v1\n");
    // Nothing in the shader asks for a comparison: it is a plain 2-D texld with three coordinates.
    // The texture's D24X8 format makes the device compare, with t0.z as the reference and 0 or 1
    // as the result.
    const TArray<uint32_t> psWords = Assemble("ps_2_0\ndcl t0.xyz\ndcl_2d s0\ntexld r0, t0, s0\nmov oC0, r0\n");
    TRef<IDirect3DVertexShader9> vs = Vs(vsWords.Data(), vsWords.Count());
    TRef<IDirect3DPixelShader9> ps = Ps(psWords.Data(), psWords.Count());
    ASSERT_EQ(m_device->SetVertexShader(vs.Get()), D3D_OK);
    ASSERT_EQ(m_device->SetPixelShader(ps.Get()), D3D_OK);
    ASSERT_EQ(m_device->SetTexture(0, shadow.Get()), D3D_OK);
    // The second element starts at 12, after the three position floats, and takes u, v and the
    // reference value as one three-part texture coordinate; a vertex is 24 bytes.
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                          {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                          D3DDECL_END};
    Declare(elements);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_CULLMODE, 1), D3D_OK);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_ZENABLE, 0), D3D_OK);
    // Left half compares 0.25 (nearer than the stored 0.5: lit), right half 0.75 (shadowed).
    struct Vertex {
        float x, y, z, u, v, ref;
    };
    // Every corner has the same u and v, and the whole depth texture holds 0.5, so the filter in
    // use cannot change the answer; the reference value is all that differs between the halves.
    const Vertex lit[4] = {{-1, 1, 0, 0.5f, 0.5f, 0.25f}, {0, 1, 0, 0.5f, 0.5f, 0.25f},
                           {-1, -1, 0, 0.5f, 0.5f, 0.25f}, {0, -1, 0, 0.5f, 0.5f, 0.25f}};
    const Vertex dark[4] = {{0, 1, 0, 0.5f, 0.5f, 0.75f}, {1, 1, 0, 0.5f, 0.5f, 0.75f},
                            {0, -1, 0, 0.5f, 0.5f, 0.75f}, {1, -1, 0, 0.5f, 0.5f, 0.75f}};
    // Blue is neither of the expected results, so both the white and the black pixel must have
    // been drawn. A black background would hide a missing right half.
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
    DrawStrip(lit, sizeof(Vertex));
    DrawStrip(dark, sizeof(Vertex));
    const std::vector<uint32_t> pixels = Read(BackBuffer().Get());
    EXPECT_EQ(pixels[10 * WIDTH + 5] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(pixels[10 * WIDTH + 50] & 0xFFFFFF, 0u);
}

}  // namespace

namespace {

// In shader model 3 the outputs have no fixed names: o0 and o1 get their roles from the dcl lines,
// and the pixel shader's texcoord input is matched to o1 by that declaration.
constexpr const char* PASS_VS3 = "vs_3_0\ndcl_position v0\ndcl_texcoord v1\ndcl_position o0\ndcl_texcoord o1\n"
                                 "mov o0, v0\nmov o1, v1\n";

// vPos is the pixel's whole coordinates from the top left; vFace is positive
// on Direct3D's front (clockwise) faces; dsy grows down the screen.
TEST_P(GlDeviceShaders, PositionFaceAndScreenDerivativesHaveDirect3DsSigns) {
    const TArray<uint32_t> vsWords = Assemble(PASS_VS3);
    TRef<IDirect3DVertexShader9> vs = Vs(vsWords.Data(), vsWords.Count());
    ASSERT_EQ(m_device->SetVertexShader(vs.Get()), D3D_OK);
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                          {0, 12, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                          D3DDECL_END};
    Declare(elements);
    // Both windings are drawn in this case, so culling has to be off or one of them would never
    // reach the pixel shader.
    ASSERT_EQ(m_device->SetRenderState(D3DRS_CULLMODE, 1), D3D_OK);
    struct Vertex {
        float x, y, z, u, v;
    };
    // v runs 0 at the top of the screen to 1 at the bottom.
    const Vertex clockwise[4] = {{-1, 1, 0, 0, 0}, {1, 1, 0, 1, 0}, {-1, -1, 0, 0, 1}, {1, -1, 0, 1, 1}};
    // Swapping left and right in each pair reverses the winding, while every corner keeps its own
    // u and v. The face changes, but v still grows down the screen.
    const Vertex counter[4] = {{1, 1, 0, 1, 0}, {-1, 1, 0, 0, 0}, {1, -1, 0, 1, 1}, {-1, -1, 0, 0, 1}};

    const TArray<uint32_t> position =
        Assemble("ps_3_0\ndef c0, 0.015625, 0.03125, 0, 1\ndcl vPos.xy\nmul r0.xy, vPos, c0\nmov r0.zw, c0\n"
                 "mov oC0, r0\n");
    // The constant c0 holds 1/64 and 1/32, which scale vPos by the back buffer's size into the
    // range a colour can store; its last two parts give blue 0 and alpha 1.
    TRef<IDirect3DPixelShader9> ps = Ps(position.Data(), position.Count());
    ASSERT_EQ(m_device->SetPixelShader(ps.Get()), D3D_OK);
    DrawStrip(clockwise, sizeof(Vertex));
    std::vector<uint32_t> pixels = Read(BackBuffer().Get());
    const uint32_t at = pixels[20 * WIDTH + 10];
    // 10 / 64 * 255 is 39.8 and 20 / 32 * 255 is 159.4. Pixel centres at 10.5 and 20.5 would give
    // 42 and 163, and rows counted from the bottom 88 in green, all outside the tolerance of 1.
    EXPECT_NEAR(static_cast<int>(at >> 16 & 0xFF), 40, 1);   // 10 / 64
    EXPECT_NEAR(static_cast<int>(at >> 8 & 0xFF), 159, 1);   // 20 / 32

    // Red on front faces, green on back faces; blue: dsy of v is positive.
    const TArray<uint32_t> face =
        Assemble("ps_3_0\ndef c0, 1, 0, 0, 1\ndef c1, 0, 1, 0, 1\ndef c2, 0, 0, 1, 0\ndcl vFace\n"
                 "dcl_texcoord v0.xy\ndsy r1, v0\ncmp r2, r1.y, c2, -c2\ncmp r0, vFace, c0, c1\n"
                 "add oC0, r0, r2\n");
    // Where its first operand is at least 0, cmp takes the second, otherwise the third. A negative
    // dsy therefore adds -1 to blue, which is clamped to 0 in the target, while a positive one
    // adds 1.
    TRef<IDirect3DPixelShader9> facePs = Ps(face.Data(), face.Count());
    ASSERT_EQ(m_device->SetPixelShader(facePs.Get()), D3D_OK);
    DrawStrip(clockwise, sizeof(Vertex));
    // Index 100 is column 36 of row 1, well inside the quad. The front face gives red plus blue;
    // the reversed quad below gives green plus the same blue, since only the face has changed.
    EXPECT_EQ(Read(BackBuffer().Get())[100] & 0xFFFFFF, 0xFF00FFu);
    DrawStrip(counter, sizeof(Vertex));
    EXPECT_EQ(Read(BackBuffer().Get())[100] & 0xFFFFFF, 0x00FFFFu);
}

}  // namespace

namespace {

// A cube texture: the face a direction picks and the texel within it, with
// Direct3D's face order and rows (the first row of a face is its top).
TEST_P(GlDeviceShaders, CubeTexturesSampleTheFaceAndTexelADirectionNames) {
    IDirect3DCubeTexture9* raw = nullptr;
    ASSERT_EQ(m_device->CreateCubeTexture(2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &raw), D3D_OK);
    TRef<IDirect3DCubeTexture9> cube = TRef<IDirect3DCubeTexture9>::Adopt(raw);
    // Each of the 24 texels gets a colour of its own, so one pixel read back tells both which face
    // and which texel was sampled.
    for (uint32_t face = 0; face < 6; ++face) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 0, &locked, nullptr, 0), D3D_OK);
        // Texel numbers run along a row first. The largest values, 3 * 64 = 192 for green and 5 *
        // 40 = 200 for blue, still fit in a byte, so neither spills into the next channel.
        for (uint32_t texel = 0; texel < 4; ++texel) {
            // Blue: the face; green: the texel (row * 2 + column).
            const uint32_t value = 0xFF000000u | (texel * 64u) << 8 | (face * 40u);
            // Rows are a pitch apart, not 2 * 4 bytes: texel 3 is row 1, column 1, at pitch + 4.
            std::memcpy(static_cast<uint8_t*>(locked.bits) + (texel / 2) * locked.pitch + (texel % 2) * 4, &value, 4);
        }
        cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 0);
    }
    const TArray<uint32_t> vsWords =
        Assemble("vs_2_0\ndcl_position v0\ndcl_texcoord v1\nmov oPos, v0\nmov oT0, v1\n");
    const TArray<uint32_t> psWords = Assemble("ps_2_0\ndcl t0.xyz\ndcl_cube s0\ntexld r0, t0, s0\nmov oC0, r0\n");
    TRef<IDirect3DVertexShader9> vs = Vs(vsWords.Data(), vsWords.Count());
    TRef<IDirect3DPixelShader9> ps = Ps(psWords.Data(), psWords.Count());
    ASSERT_EQ(m_device->SetVertexShader(vs.Get()), D3D_OK);
    ASSERT_EQ(m_device->SetPixelShader(ps.Get()), D3D_OK);
    ASSERT_EQ(m_device->SetTexture(0, cube.Get()), D3D_OK);
    // With point filtering the sampled colour is exactly one texel's; blending neighbours would
    // mix the numbers stored in green and blue.
    ASSERT_EQ(m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT), D3D_OK);
    ASSERT_EQ(m_device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT), D3D_OK);
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                          {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                          D3DDECL_END};
    Declare(elements);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_CULLMODE, 1), D3D_OK);
    // The expected texel is row * 2 + column. For (1, 0.5, -0.5) the largest part is +x, face 0; s
    // is (0.5 + 1) / 2 = 0.75, column 1, and t is (-0.5 + 1) / 2 = 0.25, row 0, which makes texel
    // 1.
    struct Case {
        float x, y, z;
        uint32_t face, texel;
    };
    // +x: s from -z, t from -y; -y: s from x, t from -z; +z: s from x, t from -y.
    const Case cases[] = {{1, 0.5f, -0.5f, 0, 1}, {1, -0.5f, 0.5f, 0, 2}, {-0.5f, -1, 0.5f, 3, 0},
                          {0.5f, -0.5f, 1, 4, 3}, {-0.5f, 0.5f, -1, 5, 1}};
    for (const Case& c : cases) {
        // The trace holds both numbers in one: 43 means face 4, texel 3.
        SCOPED_TRACE(c.face * 10 + c.texel);
        struct Vertex {
            float x, y, z, u, v, w;
        };
        // All corners carry the same direction, so interpolation leaves it unchanged and each quad
        // fills the screen with one texel. It also covers the colour of the case before, so no
        // clear is needed.
        const Vertex quad[4] = {{-1, 1, 0, c.x, c.y, c.z}, {1, 1, 0, c.x, c.y, c.z},
                                {-1, -1, 0, c.x, c.y, c.z}, {1, -1, 0, c.x, c.y, c.z}};
        DrawStrip(quad, sizeof(Vertex));
        const uint32_t seen = Read(BackBuffer().Get())[100];
        EXPECT_EQ(seen & 0xFF, c.face * 40u);
        EXPECT_EQ((seen >> 8) & 0xFF, c.texel * 64u);
    }
}

// Instancing by stream frequencies: stream 0 holds one quad, stream 1 one
// offset per instance; three instances draw three quads side by side.
TEST_P(GlDeviceShaders, InstancesReadTheirStreamOncePerInstance) {
    // Only x and y are moved by the instance's offset. Adding v1 to the whole position would also
    // add the w that a two-float input defaults to and so change the divide.
    const TArray<uint32_t> vsWords = Assemble("vs_3_0\ndcl_position v0\ndcl_texcoord v1\ndcl_position o0\n"
                                              "add o0.xy, v0, v1\nmov o0.zw, v0\n");
    const TArray<uint32_t> psWords = Assemble("ps_3_0\ndef c0, 1, 1, 1, 1\nmov oC0, c0\n");
    TRef<IDirect3DVertexShader9> vs = Vs(vsWords.Data(), vsWords.Count());
    TRef<IDirect3DPixelShader9> ps = Ps(psWords.Data(), psWords.Count());
    ASSERT_EQ(m_device->SetVertexShader(vs.Get()), D3D_OK);
    ASSERT_EQ(m_device->SetPixelShader(ps.Get()), D3D_OK);
    // The first number in each element is its stream, so the offset starts at byte 0 of its own
    // buffer rather than after the position.
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0},
                                          {1, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                          D3DDECL_END};
    Declare(elements);
    // A quad 8 pixels wide at the left edge; instances move it 16 pixels (0.5 in clip x) each.
    const float quad[4][4] = {{ClipX(0), 1, 0, 1}, {ClipX(8), 1, 0, 1}, {ClipX(0), -1, 0, 1}, {ClipX(8), -1, 0, 1}};
    const float offsets[3][2] = {{0, 0}, {0.5f, 0}, {1.0f, 0}};
    // The corners are numbered as in a strip, but this is a triangle list, so the quad's diagonal
    // from 1 to 2 is named in both triangles.
    const uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(m_device->CreateVertexBuffer(sizeof(quad), 0, 0, D3DPOOL_MANAGED, &vb), D3D_OK);
    TRef<IDirect3DVertexBuffer9> geometry = TRef<IDirect3DVertexBuffer9>::Adopt(vb);
    ASSERT_EQ(m_device->CreateVertexBuffer(sizeof(offsets), 0, 0, D3DPOOL_MANAGED, &vb), D3D_OK);
    TRef<IDirect3DVertexBuffer9> instances = TRef<IDirect3DVertexBuffer9>::Adopt(vb);
    IDirect3DIndexBuffer9* ib = nullptr;
    ASSERT_EQ(m_device->CreateIndexBuffer(sizeof(indices), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
    TRef<IDirect3DIndexBuffer9> index = TRef<IDirect3DIndexBuffer9>::Adopt(ib);
    void* bits = nullptr;
    // An offset and size of 0 lock the whole buffer.
    ASSERT_EQ(geometry->Lock(0, 0, &bits, 0), D3D_OK);
    std::memcpy(bits, quad, sizeof(quad));
    geometry->Unlock();
    ASSERT_EQ(instances->Lock(0, 0, &bits, 0), D3D_OK);
    std::memcpy(bits, offsets, sizeof(offsets));
    instances->Unlock();
    ASSERT_EQ(index->Lock(0, 0, &bits, 0), D3D_OK);
    std::memcpy(bits, indices, sizeof(indices));
    index->Unlock();
    ASSERT_EQ(m_device->SetStreamSource(0, geometry.Get(), 0, sizeof(quad[0])), D3D_OK);
    ASSERT_EQ(m_device->SetStreamSource(1, instances.Get(), 0, sizeof(offsets[0])), D3D_OK);
    // On the indexed stream the low part is the number of instances, 3; on the instance stream
    // below it is how many instances share one element, 1, so each instance takes the next offset.
    ASSERT_EQ(m_device->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | 3), D3D_OK);
    ASSERT_EQ(m_device->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1), D3D_OK);
    ASSERT_EQ(m_device->SetIndices(index.Get()), D3D_OK);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_CULLMODE, 1), D3D_OK);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    // The 4 vertices and 2 triangles describe a single instance. The repeat count is not an
    // argument here; it comes from the frequency of stream 0.
    EXPECT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    const std::vector<uint32_t> pixels = Read(BackBuffer().Get());
    // These are the first and last columns of the three quads, 0 to 7, 16 to 23 and 32 to 39. The
    // black columns after them are the gaps, the first column past the last quad, and 48, where a
    // fourth instance would begin.
    for (uint32_t x : {0u, 7u, 16u, 23u, 32u, 39u})
        EXPECT_EQ(pixels[10 * WIDTH + x] & 0xFFFFFF, 0xFFFFFFu) << x;
    for (uint32_t x : {8u, 15u, 24u, 40u, 48u})
        EXPECT_EQ(pixels[10 * WIDTH + x] & 0xFFFFFF, 0u) << x;
}

// The alpha test and user clip planes of translated programs are in their key.
TEST_P(GlDeviceShaders, AlphaTestAndClipPlanesApplyToTranslatedPrograms) {
    const TArray<uint32_t> vsWords = Assemble("vs_2_0\ndcl_position v0\nmov oPos, v0\n");
    const TArray<uint32_t> psWords = Assemble("ps_2_0\nmov oC0, c0\n");
    TRef<IDirect3DVertexShader9> vs = Vs(vsWords.Data(), vsWords.Count());
    TRef<IDirect3DPixelShader9> ps = Ps(psWords.Data(), psWords.Count());
    ASSERT_EQ(m_device->SetVertexShader(vs.Get()), D3D_OK);
    ASSERT_EQ(m_device->SetPixelShader(ps.Get()), D3D_OK);
    Declare(POSITION_ONLY);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_CULLMODE, 1), D3D_OK);
    const float full[4][3] = {{-1, 1, 0}, {1, 1, 0}, {-1, -1, 0}, {1, -1, 0}};
    const float halfAlpha[4] = {1, 1, 1, 0.5f};
    // The white colour shows on the black background whenever a fragment passes, and blending is
    // not turned on, so the alpha of 0.5 matters to the test alone.
    ASSERT_EQ(m_device->SetPixelShaderConstantF(0, halfAlpha, 1), D3D_OK);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_ALPHATESTENABLE, 1), D3D_OK);
    // The reference is in 255ths: 0xC0 is about 0.75, above the shader's 0.5, while the 0x40 set
    // for the second draw is about 0.25, below it.
    ASSERT_EQ(m_device->SetRenderState(D3DRS_ALPHAREF, 0xC0), D3D_OK);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_ALPHAFUNC, 7), D3D_OK);  // greater or equal: 0.5 fails
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    DrawStrip(full, sizeof(full[0]));
    EXPECT_EQ(Read(BackBuffer().Get())[0] & 0xFFFFFF, 0u);
    // Only the reference changes between the two draws, and the rejected draw left the target
    // black, so the white pixel shows that the new value was picked up.
    ASSERT_EQ(m_device->SetRenderState(D3DRS_ALPHAREF, 0x40), D3D_OK);
    DrawStrip(full, sizeof(full[0]));
    EXPECT_EQ(Read(BackBuffer().Get())[0] & 0xFFFFFF, 0xFFFFFFu);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_ALPHATESTENABLE, 0), D3D_OK);
    // A clip plane in clip space keeps x <= 0: the left half.
    const float plane[4] = {-1, 0, 0, 0};
    // With a vertex shader, planes apply to its clip space output. A point is kept where the dot
    // product is at least 0; for this plane that is -x >= 0.
    ASSERT_EQ(m_device->SetClipPlane(0, plane), D3D_OK);
    // The state is a mask with one bit for each plane; bit 0 turns on the plane just set.
    ASSERT_EQ(m_device->SetRenderState(D3DRS_CLIPPLANEENABLE, 1), D3D_OK);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    DrawStrip(full, sizeof(full[0]));
    const std::vector<uint32_t> pixels = Read(BackBuffer().Get());
    // Column 5 is at clip x -0.84, on the side that is kept, and column 60 at 0.875, on the side
    // that is cut.
    EXPECT_EQ(pixels[10 * WIDTH + 5] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(pixels[10 * WIDTH + 60] & 0xFFFFFF, 0u);
}

}  // namespace


namespace {

// GL has no compressed volume textures: a DXT1 volume samples its decoded texels.
TEST_P(GlDeviceShaders, ACompressedVolumeTextureSamplesItsTexels) {
    // The volume is 4 x 4 texels with two slices and a single level, so each slice is exactly one
    // compressed block of 8 bytes.
    IDirect3DVolumeTexture9* raw = nullptr;
    ASSERT_EQ(m_device->CreateVolumeTexture(4, 4, 2, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &raw), D3D_OK);
    TRef<IDirect3DVolumeTexture9> volume = TRef<IDirect3DVolumeTexture9>::Adopt(raw);
    D3DLOCKED_BOX locked{};
    ASSERT_EQ(volume->LockBox(0, &locked, nullptr, 0), D3D_OK);
    // Slice 0 all red (index 0), slice 1 all blue (index 1).
    const uint8_t red[8] = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x00};
    const uint8_t blue[8] = {0x00, 0xF8, 0x1F, 0x00, 0x55, 0x55, 0x55, 0x55};
    std::memcpy(locked.bits, red, 8);
    // The second slice starts slicePitch bytes after the first, whatever padding the lock adds, so
    // the step is taken from the lock and not assumed to be 8.
    std::memcpy(static_cast<uint8_t*>(locked.bits) + locked.slicePitch, blue, 8);
    volume->UnlockBox(0);
    const TArray<uint32_t> vsWords =
        Assemble("vs_2_0\ndcl_position v0\ndcl_texcoord v1\nmov oPos, v0\nmov oT0, v1\n");
    const TArray<uint32_t> psWords = Assemble("ps_2_0\ndcl t0.xyz\ndcl_volume s0\ntexld r0, t0, s0\nmov oC0, r0\n");
    TRef<IDirect3DVertexShader9> vs = Vs(vsWords.Data(), vsWords.Count());
    TRef<IDirect3DPixelShader9> ps = Ps(psWords.Data(), psWords.Count());
    ASSERT_EQ(m_device->SetVertexShader(vs.Get()), D3D_OK);
    ASSERT_EQ(m_device->SetPixelShader(ps.Get()), D3D_OK);
    ASSERT_EQ(m_device->SetTexture(0, volume.Get()), D3D_OK);
    // Point filtering keeps the two slices apart; a linear filter could mix red and blue between
    // them.
    ASSERT_EQ(m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT), D3D_OK);
    ASSERT_EQ(m_device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT), D3D_OK);
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                          {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                          D3DDECL_END};
    Declare(elements);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_CULLMODE, 1), D3D_OK);
    struct Vertex {
        float x, y, z, u, v, w;
    };
    // With two slices these are their centres: 0.25 * 2 = 0.5 is the middle of slice 0 and 0.75 *
    // 2 = 1.5 that of slice 1.
    for (const float w : {0.25f, 0.75f}) {
        const Vertex quad[4] = {{-1, 1, 0, 0.5f, 0.5f, w}, {1, 1, 0, 0.5f, 0.5f, w}, {-1, -1, 0, 0.5f, 0.5f, w},
                                {1, -1, 0, 0.5f, 0.5f, w}};
        DrawStrip(quad, sizeof(Vertex));
        EXPECT_EQ(Read(BackBuffer().Get())[100] & 0xFFFFFF, w < 0.5f ? 0xFF0000u : 0x0000FFu) << w;
    }
}

// A compressed 2-D texture samples its texels at every level, its one-bit
// alpha included, and a locked box of it is taken up again (a software
// rasteriser is handed them decoded).
TEST_P(GlDeviceShaders, ACompressedTextureSamplesItsTexelsAtEveryLevel) {
    IDirect3DTexture9* raw = nullptr;
    // Four levels run from 8 x 8 through 4 x 4 and 2 x 2 to 1 x 1, so the two smallest are less
    // than a block in size.
    ASSERT_EQ(m_device->CreateTexture(8, 8, 4, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &raw), D3D_OK);
    TRef<IDirect3DTexture9> texture = TRef<IDirect3DTexture9>::Adopt(raw);
    // One block: a 565 colour on every texel, or (0 <= 0xFFFF, index 3) transparent.
    const auto solid = [](uint16_t c) {
        // The colour is stored low byte first, and the zero index bytes make all 16 texels use it:
        // 0xF800 becomes 0x00, 0xF8 and six zeros.
        return std::array<uint8_t, 8>{static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), 0, 0, 0, 0, 0, 0};
    };
    const std::array<uint8_t, 8> clear = {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // Copies 8-byte blocks into a level, or into the part of it that rect names. For a compressed
    // format the pitch is the distance between rows of blocks, not rows of texels: with two blocks
    // per row, block 3 goes to pitch + 8.
    const auto fill = [&](uint32_t level, const D3d9Rect* rect, std::initializer_list<std::array<uint8_t, 8>> blocks,
                          uint32_t blocksPerRow) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(level, &locked, rect, 0), D3D_OK);
        uint32_t i = 0;
        for (const auto& block : blocks) {
            std::memcpy(static_cast<uint8_t*>(locked.bits) + (i / blocksPerRow) * locked.pitch + (i % blocksPerRow) * 8,
                        block.data(), 8);
            ++i;
        }
        texture->UnlockRect(level);
    };
    // Level 0 (2 x 2 blocks): red, transparent / green, red; then blue,
    // magenta (2 x 2) and yellow (1 x 1).
    fill(0, nullptr, {solid(0xF800), clear, solid(0x07E0), solid(0xF800)}, 2);
    // Each of these levels is a single block, as even the 2 x 2 and 1 x 1 levels store a full 8
    // bytes.
    fill(1, nullptr, {solid(0x001F)}, 1);
    fill(2, nullptr, {solid(0xF81F)}, 1);
    fill(3, nullptr, {solid(0xFFE0)}, 1);
    const TArray<uint32_t> vsWords =
        Assemble("vs_2_0\ndcl_position v0\ndcl_texcoord v1\nmov oPos, v0\nmov oT0, v1\n");
    const TArray<uint32_t> psWords = Assemble("ps_2_0\ndcl t0.xy\ndcl_2d s0\ntexld r0, t0, s0\nmov oC0, r0\n");
    TRef<IDirect3DVertexShader9> vs = Vs(vsWords.Data(), vsWords.Count());
    TRef<IDirect3DPixelShader9> ps = Ps(psWords.Data(), psWords.Count());
    ASSERT_EQ(m_device->SetVertexShader(vs.Get()), D3D_OK);
    ASSERT_EQ(m_device->SetPixelShader(ps.Get()), D3D_OK);
    ASSERT_EQ(m_device->SetTexture(0, texture.Get()), D3D_OK);
    // The mip filter must be set along with the other two: with point, one level is read at a
    // time, so the colours of two levels never blend.
    for (const D3DSAMPLERSTATETYPE filter : {D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER, D3DSAMP_MIPFILTER})
        ASSERT_EQ(m_device->SetSamplerState(0, filter, D3DTEXF_POINT), D3D_OK);
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                          {0, 12, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                          D3DDECL_END};
    Declare(elements);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_CULLMODE, 1), D3D_OK);
    // Blended over cyan: a transparent texel shows it.
    ASSERT_EQ(m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1), D3D_OK);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_SRCBLEND, 5), D3D_OK);  // source alpha
    ASSERT_EQ(m_device->SetRenderState(D3DRS_DESTBLEND, 6), D3D_OK);  // one minus source alpha
    struct Vertex {
        float x, y, z, u, v;
    };
    const Vertex quad[4] = {{-1, 1, 0, 0, 0}, {1, 1, 0, 1, 0}, {-1, -1, 0, 0, 1}, {1, -1, 0, 1, 1}};
    // The back buffer's pixel in each block's quarter of the texture.
    const auto draw = [&](uint32_t level) {
        // The texture is always magnified here, 8 texels over 64 columns at most, so the sampler
        // would settle on the most detailed level. Raising the lowest level number it may use
        // forces the one wanted.
        EXPECT_EQ(m_device->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, level), D3D_OK);
        EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FFFF, 1.0f, 0), D3D_OK);
        DrawStrip(quad, sizeof(Vertex));
        const std::vector<uint32_t> pixels = Read(BackBuffer().Get());
        std::array<uint32_t, 4> quarters{};
        // Each quarter of the screen is 32 x 16 pixels, and these points lie well inside, in the
        // order in which the blocks were filled: top left, top right, bottom left, bottom right.
        const uint32_t at[4][2] = {{8, 4}, {40, 4}, {8, 20}, {40, 20}};
        for (uint32_t i = 0; i < 4; ++i)
            quarters[i] = pixels[at[i][1] * WIDTH + at[i][0]] & 0xFFFFFF;
        return quarters;
    };
    using Quarters = std::array<uint32_t, 4>;
    // The second quarter is the background: alpha 0 multiplies the source by 0 and the cyan by 1.
    // The other quarters have alpha 1 and replace it.
    EXPECT_EQ(draw(0), (Quarters{0xFF0000, 0x00FFFF, 0x00FF00, 0xFF0000}));
    EXPECT_EQ(draw(1), (Quarters{0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF}));
    EXPECT_EQ(draw(2), (Quarters{0xFF00FF, 0xFF00FF, 0xFF00FF, 0xFF00FF}));
    EXPECT_EQ(draw(3), (Quarters{0xFFFF00, 0xFFFF00, 0xFFFF00, 0xFFFF00}));
    // The transparent block made white after the texture was drawn with.
    const D3d9Rect block = {4, 0, 8, 4};
    // The rectangle is texels 4 to 8 across and 0 to 4 down, with right and bottom exclusive,
    // which is the second block of the first row. Locks of compressed levels have to keep to block
    // borders.
    fill(0, &block, {solid(0xFFFF)}, 1);
    // Only the second quarter may change. Cyan there would mean that the earlier upload was still
    // in use, and a change elsewhere that the block went to the wrong place.
    EXPECT_EQ(draw(0), (Quarters{0xFF0000, 0xFFFFFF, 0x00FF00, 0xFF0000}));
}

}  // namespace

// Each case runs once with clip control and once with the flip. The parameter is read in SetUp
// alone, so both runs are held to the same expected pixels, and the names tell which path failed.
INSTANTIATE_TEST_SUITE_P(GlOrigin, GlDeviceShaders, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "ClipControl" : "Flip"; });
