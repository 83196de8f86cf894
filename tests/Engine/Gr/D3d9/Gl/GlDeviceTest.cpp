// The OpenGL back end's device on Mesa's software rasteriser: clears,
// read-back, copies, the pre-transformed overlay with its texture stage and
// alpha test, cull direction, buffers and textures that upload lazily,
// queries and Reset. Pixels are read back through the device itself.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Platform/Common/Handle.h"
#include "Engine/Gr/D3d9/D3d9Api.h"
#include "Engine/Gr/D3d9/D3d9Factory.h"
#include "Engine/Gr/D3d9/Gl/GlD3d9.h"
#include "Engine/Gr/D3d9/Gl/GlThread.h"
#include "Engine/Gr/D3d9/Null/NullControl.h"
#include "Engine/Gr/D3d9/Null/NullD3d9.h"
#include "tests/Engine/Gr/Gl/GlTestContext.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

// Drivers differ in handing out the names of deleted objects again; Mesa
// does it when asked, and these tests ask before its first context, so that
// a device holding on to a deleted texture's name draws into nothing.
[[maybe_unused]] const int s_reuseNames = setenv("force_gl_names_reuse", "true", 0);

// Fields not set here stay zero from the empty braces. The automatic D24S8 surface gives the
// device a depth and a stencil buffer from the start, which the depth and stencil cases clear and
// draw against without creating one.
D3DPRESENT_PARAMETERS Windowed(uint32_t width, uint32_t height) {
    D3DPRESENT_PARAMETERS params{};
    params.backBufferWidth = width;
    params.backBufferHeight = height;
    params.backBufferFormat = D3DFMT_X8R8G8B8;
    params.backBufferCount = 1;
    params.swapEffect = D3DSWAPEFFECT_DISCARD;
    params.windowed = 1;
    params.enableAutoDepthStencil = 1;
    params.autoDepthStencilFormat = D3DFMT_D24S8;
    return params;
}

// The member order and sizes have to match RHW_FVF: 16 bytes of position with the reciprocal w, 4
// of diffuse colour, 8 of one texture coordinate pair. The draws pass sizeof(RhwVertex), 28 bytes,
// as the stride, so a member added here without a change to the format shifts what the device
// reads.
struct RhwVertex {
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};
// The shifted 1 is the number of texture coordinate sets. A set has two floats unless the format
// says otherwise, which fits u and v.
constexpr uint32_t RHW_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | (1u << D3DFVF_TEXCOUNT_SHIFT);

// A quad of two triangles, clockwise on the screen (Direct3D's front faces).
void Quad(float left, float top, float right, float bottom, uint32_t color, RhwVertex* out, float z = 0.5f) {
    // The first three vertices are the upper-left half, the last three the lower-right one, so a
    // caller that draws one triangle of a quad gets the half holding the top left corner. The cull
    // and multisample cases depend on this order. Texture coordinates run from 0 at the left and
    // top to 1 at the right and bottom.
    out[0] = {left, top, z, 1.0f, color, 0.0f, 0.0f};
    out[1] = {right, top, z, 1.0f, color, 1.0f, 0.0f};
    out[2] = {left, bottom, z, 1.0f, color, 0.0f, 1.0f};
    out[3] = {right, top, z, 1.0f, color, 1.0f, 0.0f};
    out[4] = {right, bottom, z, 1.0f, color, 1.0f, 1.0f};
    out[5] = {left, bottom, z, 1.0f, color, 0.0f, 1.0f};
}

// Every case runs with the clip control and with the y-flip that stands in
// for it on drivers without.
class GlDevice : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        const char* reason = "";
        // Without a GL context the case is skipped, not failed. GTEST_SKIP returns from SetUp and
        // the body does not run, so m_device may be null only where nothing uses it; TearDown
        // still runs.
        if (!GlTestSharedContext(&reason))
            GTEST_SKIP() << reason;
        TestPlatformStartup();
        // The choice is made through a free function, not on a device, so it outlives this case.
        // It is made before the device is created, and TearDown puts it back.
        GlRasterUseClipControl(GetParam());
        // The create calls hand their caller one reference. Adopt takes that one over, so there is
        // no Release to write here.
        m_d3d = TRef<IDirect3D9>::Adopt(D3d9GlCreate(D3D_SDK_VERSION));
        ASSERT_TRUE(m_d3d);
        D3DPRESENT_PARAMETERS params = Windowed(64, 32);
        IDirect3DDevice9* device = nullptr;
        // The flags leave out D3DCREATE_MULTITHREADED, so the fixture's device is one for a single
        // calling thread. The case about posted presents needs the other kind and replaces this
        // device with its own.
        ASSERT_EQ(m_d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device),
                  D3D_OK);
        m_device = TRef<IDirect3DDevice9>::Adopt(device);
    }

    // Cases after this one, in other suites too, would otherwise inherit the flipped variant when
    // the parameter was false.
    void TearDown() override { GlRasterUseClipControl(true); }

    // The back buffer is fetched anew for each use instead of being kept in a member: Direct3D 9
    // refuses a Reset while references to such surfaces are held. The check is an EXPECT because
    // an ASSERT cannot be used in a function that returns a value.
    TRef<IDirect3DSurface9> BackBuffer() {
        IDirect3DSurface9* surface = nullptr;
        EXPECT_EQ(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface), D3D_OK);
        return TRef<IDirect3DSurface9>::Adopt(surface);
    }

    // The pixels of a render target as the host sees them (row 0 at the top).
    std::vector<uint32_t> Read(IDirect3DSurface9* target) {
        D3DSURFACE_DESC desc{};
        target->GetDesc(&desc);
        IDirect3DSurface9* copy = nullptr;
        // GetRenderTargetData copies without scaling or conversion, so the system memory surface
        // takes its size and format from the target's own description. That also lets Read serve
        // targets of another size, such as a texture's 8 x 8 level or the back buffer after a
        // Reset.
        EXPECT_EQ(m_device->CreateOffscreenPlainSurface(desc.width, desc.height, desc.format, D3DPOOL_SYSTEMMEM, &copy),
                  D3D_OK);
        TRef<IDirect3DSurface9> held = TRef<IDirect3DSurface9>::Adopt(copy);
        EXPECT_EQ(m_device->GetRenderTargetData(target, copy), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        // The result is packed without padding: the pixel (x, y) is at y * width + x. Four bytes
        // per pixel are assumed here and in the copy below, so a target in a 16-bit format cannot
        // be read this way.
        std::vector<uint32_t> pixels(desc.width * desc.height);
        // Rows are copied one at a time because the locked pitch may be larger than width * 4.
        for (uint32_t y = 0; y < desc.height; ++y)
            std::memcpy(&pixels[y * desc.width], static_cast<uint8_t*>(locked.bits) + y * locked.pitch, desc.width * 4);
        copy->UnlockRect();
        return pixels;
    }
    // Reads the back buffer whichever target is bound at the moment. The temporary reference lives
    // to the end of the full expression and so covers the whole of Read.
    std::vector<uint32_t> ReadBack() { return Read(BackBuffer().Get()); }

    // The count is in triangles, so `vertices` must hold three times as many entries. An ASSERT
    // that fails in here ends this helper and not the case that called it; the caller goes on and
    // the failure is still recorded.
    void DrawRhw(const RhwVertex* vertices, uint32_t triangles) {
        ASSERT_EQ(m_device->SetFVF(RHW_FVF), D3D_OK);
        ASSERT_EQ(m_device->BeginScene(), D3D_OK);
        EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, triangles, vertices, sizeof(RhwVertex)), D3D_OK);
        ASSERT_EQ(m_device->EndScene(), D3D_OK);
    }

    // Members are destroyed in reverse order, so the device is released before the IDirect3D9
    // object that created it. Keep the two in this order.
    TRef<IDirect3D9> m_d3d;
    TRef<IDirect3DDevice9> m_device;
};

// X8R8G8B8 reads back with whatever the X byte holds: compare colour only.
constexpr uint32_t Rgb(uint32_t argb) { return argb & 0xFFFFFF; }

// Three clears, each over a smaller part than the whole: everything, a rectangle at the top left,
// a viewport at the bottom right. With the rows upside down the red would be at rows 28 to 31 and
// the green in the upper half, so the checks tell the two row orders apart.
TEST_P(GlDevice, ClearsTheViewportAndRectanglesInDirect3DRowOrder) {
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 1.0f, 0), D3D_OK);
    // The right and bottom edges are exclusive: the rectangle covers pixels 0 to 7 of rows 0 to 3.
    // Index 3 * 64 + 7 is its last pixel and 4 * 64 + 7 the one just below it.
    const D3DRECT topLeft{0, 0, 8, 4};
    ASSERT_EQ(m_device->Clear(1, &topLeft, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
    // A viewport is given as position and size, unlike the rectangle above: columns 32 to 63 and
    // rows 16 to 31. A clear without rectangles is bounded by it.
    const D3DVIEWPORT9 viewport{32, 16, 32, 16, 0.0f, 1.0f};
    ASSERT_EQ(m_device->SetViewport(&viewport), D3D_OK);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    const std::vector<uint32_t> pixels = ReadBack();
    EXPECT_EQ(Rgb(pixels[0]), 0xFF0000u);             // the rectangle, at the top
    EXPECT_EQ(Rgb(pixels[3 * 64 + 7]), 0xFF0000u);
    EXPECT_EQ(Rgb(pixels[4 * 64 + 7]), 0x102030u);
    EXPECT_EQ(Rgb(pixels[15 * 64 + 40]), 0x102030u);  // above the viewport
    EXPECT_EQ(Rgb(pixels[16 * 64 + 32]), 0x00FF00u);  // the viewport, bottom right
    EXPECT_EQ(Rgb(pixels[31 * 64 + 63]), 0x00FF00u);
}

TEST_P(GlDevice, DrawsPretransformedQuadsWhereDirect3DPutsTheirPixels) {
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_ZENABLE, 0), D3D_OK);
    // Pixel centres are whole coordinates: the quad (-0.5, -0.5)-(7.5, 3.5)
    // covers exactly pixels 0..7 and rows 0..3.
    RhwVertex quad[6];
    Quad(-0.5f, -0.5f, 7.5f, 3.5f, 0xFF3366CC, quad);
    DrawRhw(quad, 2);
    const std::vector<uint32_t> pixels = ReadBack();
    EXPECT_EQ(Rgb(pixels[0]), 0x3366CCu);
    EXPECT_EQ(Rgb(pixels[3 * 64 + 7]), 0x3366CCu);
    // One pixel to the right and one row down from the last covered pixel. An origin or half-pixel
    // offset that is wrong by one shows up in one of these, in the clip control variant or in the
    // flipped one.
    EXPECT_EQ(Rgb(pixels[3 * 64 + 8]), 0u);
    EXPECT_EQ(Rgb(pixels[4 * 64 + 7]), 0u);
}

// Vertices that need a transform have no vertex shader to do it here. The device accepts the draw
// with D3D_OK and leaves the target as it was, which the black pixel at the end shows.
TEST_P(GlDevice, UntransformedVerticesWithoutShadersDrawNothing) {
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_ZENABLE, 0), D3D_OK);
    // With culling off and depth off, neither the winding nor the depth can be the reason that the
    // triangle is missing.
    ASSERT_EQ(m_device->SetRenderState(D3DRS_CULLMODE, 1), D3D_OK);
    ASSERT_EQ(m_device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE), D3D_OK);
    struct Vertex {
        float x, y, z;
        uint32_t color;
    };
    // Read as screen positions these would cover the top left.
    const Vertex triangle[3] = {{0, 0, 0.5f, 0xFFFFFFFF}, {40, 0, 0.5f, 0xFFFFFFFF}, {0, 30, 0.5f, 0xFFFFFFFF}};
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(Vertex)), D3D_OK);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    // Pixel (1, 1) lies well inside the triangle if its corners (0, 0), (40, 0) and (0, 30) are
    // taken as pixels, so a draw that skipped the transform would turn it white.
    EXPECT_EQ(Rgb(ReadBack()[64 + 1]), 0u);
}

TEST_P(GlDevice, PointsTakeTheRenderStatesSize) {
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_ZENABLE, 0), D3D_OK);
    const float four = 4.0f;
    uint32_t bits;
    // Render states are 32-bit integers, so a float state is passed as its bit pattern: 4.0f goes
    // in as 0x40800000. Converting the value instead would pass the integer 4, which as float bits
    // is a size of almost nothing.
    std::memcpy(&bits, &four, sizeof(bits));
    ASSERT_EQ(m_device->SetRenderState(D3DRS_POINTSIZE, bits), D3D_OK);
    // A point at pixel (10, 10) four pixels wide covers 8..11 both ways.
    const RhwVertex point = {10.0f, 10.0f, 0.5f, 1.0f, 0xFFFFFFFF, 0, 0};
    ASSERT_EQ(m_device->SetFVF(RHW_FVF), D3D_OK);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof(RhwVertex)), D3D_OK);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    const std::vector<uint32_t> pixels = ReadBack();
    // The span from 10 - 2 to 10 + 2 ends exactly on the pixel centres 8 and 12, so the fill rule
    // decides: 8 is in and 12 is out, across and down. Both corners inside and both just outside
    // are checked, since a flipped origin could shift the point by a row.
    EXPECT_EQ(Rgb(pixels[8 * 64 + 8]), 0xFFFFFFu);
    EXPECT_EQ(Rgb(pixels[11 * 64 + 11]), 0xFFFFFFu);
    EXPECT_EQ(Rgb(pixels[12 * 64 + 12]), 0u);
    EXPECT_EQ(Rgb(pixels[7 * 64 + 7]), 0u);
}

TEST_P(GlDevice, CullsCounterClockwiseTrianglesByDefaultAndClockwiseOnesWhenAsked) {
    ASSERT_EQ(m_device->SetRenderState(D3DRS_ZENABLE, 0), D3D_OK);
    RhwVertex clockwise[6];
    Quad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFFFFFFFF, clockwise);
    // Swapping the last two corners keeps the same triangle and turns its winding round.
    RhwVertex counter[3] = {clockwise[0], clockwise[2], clockwise[1]};
    // The numbers are Direct3D's cull modes: 3 drops counter-clockwise triangles, 2 clockwise
    // ones, 1 drops none. In the flipped variant the winding turns over on the way to GL, so a
    // cull direction that forgets the flip fails the first two rows.
    struct Case {
        uint32_t cull;
        bool clockwiseDrawn, counterDrawn;
    };
    for (const Case& c : {Case{3, true, false}, Case{2, false, true}, Case{1, true, true}}) {
        SCOPED_TRACE(c.cull);
        ASSERT_EQ(m_device->SetRenderState(D3DRS_CULLMODE, c.cull), D3D_OK);
        ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
        DrawRhw(clockwise, 1);
        // Index 1 is pixel (1, 0), inside the upper-left half that the single triangle covers in
        // either winding. The comparison gives a bool, to match the expected one.
        EXPECT_EQ(Rgb(ReadBack()[1]) != 0, c.clockwiseDrawn);
        ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
        DrawRhw(counter, 1);
        EXPECT_EQ(Rgb(ReadBack()[1]) != 0, c.counterDrawn);
    }
}

TEST_P(GlDevice, ModulatesAManagedTextureAndUploadsOnlyWhatWasLockedSince) {
    IDirect3DTexture9* raw = nullptr;
    // A managed texture keeps a copy in system memory. Locks write to that copy, and the draw that
    // uses the texture brings it to the GPU.
    ASSERT_EQ(m_device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &raw), D3D_OK);
    TRef<IDirect3DTexture9> texture = TRef<IDirect3DTexture9>::Adopt(raw);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    const uint32_t texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    // One row is two texels or 8 bytes, while the pitch may be larger, so the rows are placed one
    // by one.
    for (uint32_t y = 0; y < 2; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.bits) + y * locked.pitch, texels + 2 * y, 8);
    texture->UnlockRect(0);
    ASSERT_EQ(m_device->SetTexture(0, texture.Get()), D3D_OK);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_ZENABLE, 0), D3D_OK);
    RhwVertex quad[6];
    // The quad covers the whole back buffer, so each texel fills a 32 x 16 block of pixels. No
    // stage state is set: by default stage 0 multiplies the texture by the diffuse colour, and
    // 0xFF times 0x80 gives 128.
    Quad(-0.5f, -0.5f, 63.5f, 31.5f, 0xFF808080, quad);
    DrawRhw(quad, 2);
    std::vector<uint32_t> pixels = ReadBack();
    // Texture (top left red) times a half-grey diffuse, rows in Direct3D order.
    EXPECT_NEAR(static_cast<int>((pixels[0] >> 16) & 0xFF), 128, 2);
    // Red times grey leaves green and blue at exactly zero, so a swap of the channels or a
    // neighbouring texel blended in would show here.
    EXPECT_EQ(pixels[0] & 0xFFFF, 0u);
    EXPECT_NEAR(static_cast<int>(pixels[31 * 64 + 0] & 0xFF), 128, 2);  // bottom left blue
    // A locked texel reaches the GPU at the next draw; a NO_DIRTY_UPDATE one does not.
    const D3d9Rect first{0, 0, 1, 1};
    ASSERT_EQ(texture->LockRect(0, &locked, &first, 0), D3D_OK);
    *static_cast<uint32_t*>(locked.bits) = 0xFF00FF00;
    texture->UnlockRect(0);
    // The second lock changes the white texel at the bottom right to black in the system copy
    // without marking it as changed. Had the next upload taken the whole level, the low byte
    // checked at the bottom right would be 0 and not 128.
    const D3d9Rect last{1, 1, 2, 2};
    ASSERT_EQ(texture->LockRect(0, &locked, &last, D3DLOCK_NO_DIRTY_UPDATE), D3D_OK);
    *static_cast<uint32_t*>(locked.bits) = 0xFF000000;
    texture->UnlockRect(0);
    DrawRhw(quad, 2);
    pixels = ReadBack();
    // The top left was red before the lock. Green at 128 shows that the marked texel went up
    // without SetTexture being called again.
    EXPECT_NEAR(static_cast<int>((pixels[0] >> 8) & 0xFF), 128, 2);
    EXPECT_NEAR(static_cast<int>(pixels[31 * 64 + 63] & 0xFF), 128, 2);  // still white
}

TEST_P(GlDevice, AlphaTestDiscardsAsTheFunctionSays) {
    ASSERT_EQ(m_device->SetRenderState(D3DRS_ZENABLE, 0), D3D_OK);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_ALPHATESTENABLE, 1), D3D_OK);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_ALPHAREF, 0x80), D3D_OK);
    // `drawn` is what the comparison of `alpha` with the reference 0x80 gives. The rows sit at the
    // boundary: alpha equal to the reference passes under function 7 and fails under 5, 0x7F is
    // less than it, and 0x81 is not equal to it.
    struct Case {
        uint32_t func, alpha;
        bool drawn;
    };
    for (const Case& c : {Case{7, 0x80, true}, Case{5, 0x80, false}, Case{2, 0x7F, true}, Case{3, 0x81, false}}) {
        SCOPED_TRACE(c.func);
        ASSERT_EQ(m_device->SetRenderState(D3DRS_ALPHAFUNC, c.func), D3D_OK);
        ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
        RhwVertex quad[6];
        // No texture is bound, so the tested alpha is the diffuse colour's. The back buffer has no
        // alpha to look at, which is why the colour is white: a pixel that is not black means that
        // the quad passed.
        Quad(-0.5f, -0.5f, 3.5f, 3.5f, c.alpha << 24 | 0xFFFFFF, quad);
        DrawRhw(quad, 2);
        EXPECT_EQ(Rgb(ReadBack()[0]) != 0, c.drawn);
    }
}

TEST_P(GlDevice, DepthTestAndAnOcclusionQueryCountSamples) {
    // The depth is cleared to 0.5, between the two quads at 0.25 and 0.75. The depth test is left
    // at its default, which is on for a device with an automatic depth surface.
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 0.5f, 0), D3D_OK);
    IDirect3DQuery9* raw = nullptr;
    ASSERT_EQ(m_device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &raw), D3D_OK);
    TRef<IDirect3DQuery9> query = TRef<IDirect3DQuery9>::Adopt(raw);
    RhwVertex near[6], far[6];
    // The near quad covers 4 x 4 pixels and the far one 8 x 8. With the depth test ignored the
    // query would count 16 + 64 = 80 samples instead of 16.
    Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFFFFFFFF, near, 0.25f);  // 16 pixels in front
    Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0xFFFFFFFF, far, 0.75f);   // 64 pixels behind
    ASSERT_EQ(query->Issue(D3DISSUE_BEGIN), D3D_OK);
    DrawRhw(near, 2);
    DrawRhw(far, 2);
    ASSERT_EQ(query->Issue(D3DISSUE_END), D3D_OK);
    uint32_t samples = 0;
    D3d9Result result;
    // D3D_FALSE means that the count is not there yet. D3DGETDATA_FLUSH sends the waiting commands
    // off, without which the loop might never end. An error code leaves the loop too and is caught
    // by the ASSERT after it.
    while ((result = query->GetData(&samples, sizeof(samples), D3DGETDATA_FLUSH)) == D3D_FALSE) {
    }
    ASSERT_EQ(result, D3D_OK);
    EXPECT_EQ(samples, 16u);
    const std::vector<uint32_t> pixels = ReadBack();
    EXPECT_NE(Rgb(pixels[0]), 0u);
    // Pixel (7, 7) belongs to the far quad alone and so must still have the clear colour.
    EXPECT_EQ(Rgb(pixels[7 * 64 + 7]), 0u);
}

TEST_P(GlDevice, EventQueriesAnswerOnceTheWorkIsDone) {
    IDirect3DQuery9* raw = nullptr;
    ASSERT_EQ(m_device->CreateQuery(D3DQUERYTYPE_EVENT, &raw), D3D_OK);
    TRef<IDirect3DQuery9> query = TRef<IDirect3DQuery9>::Adopt(raw);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    // An event query has no beginning: END marks the point in the command stream, and the answer
    // comes once the GPU has passed it. `done` starts at 0, so the 1 expected below must have been
    // written by GetData.
    ASSERT_EQ(query->Issue(D3DISSUE_END), D3D_OK);
    uint32_t done = 0;
    D3d9Result result;
    while ((result = query->GetData(&done, sizeof(done), D3DGETDATA_FLUSH)) == D3D_FALSE) {
    }
    EXPECT_EQ(result, D3D_OK);
    EXPECT_EQ(done, 1u);
}

TEST_P(GlDevice, DrawsIndexedFromBuffersWrittenWithLocks) {
    IDirect3DVertexBuffer9* vb = nullptr;
    // The two buffers take different paths on purpose: the vertices are in a dynamic buffer of the
    // default pool, rewritten with discards, the indices in a managed one that is written once.
    ASSERT_EQ(m_device->CreateVertexBuffer(4 * sizeof(RhwVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, RHW_FVF,
                                           D3DPOOL_DEFAULT, &vb), D3D_OK);
    TRef<IDirect3DVertexBuffer9> vertices = TRef<IDirect3DVertexBuffer9>::Adopt(vb);
    IDirect3DIndexBuffer9* ib = nullptr;
    ASSERT_EQ(m_device->CreateIndexBuffer(6 * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
    TRef<IDirect3DIndexBuffer9> indices = TRef<IDirect3DIndexBuffer9>::Adopt(ib);
    // The corners go row by row: top left, top right, bottom left, bottom right. The quad covers
    // pixels 0 to 9 of rows 0 to 5.
    const RhwVertex corners[4] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFF00FF, 0, 0},
                                  {9.5f, -0.5f, 0.5f, 1, 0xFFFF00FF, 0, 0},
                                  {-0.5f, 5.5f, 0.5f, 1, 0xFFFF00FF, 0, 0},
                                  {9.5f, 5.5f, 0.5f, 1, 0xFFFF00FF, 0, 0}};
    void* bits = nullptr;
    // An offset and size of zero lock the whole buffer.
    ASSERT_EQ(vertices->Lock(0, 0, &bits, D3DLOCK_DISCARD), D3D_OK);
    std::memcpy(bits, corners, sizeof(corners));
    vertices->Unlock();
    // Both triangles, 0 1 2 and 1 3 2, run clockwise on the screen, so the default cull mode keeps
    // them.
    const uint16_t order[6] = {0, 1, 2, 1, 3, 2};
    ASSERT_EQ(indices->Lock(0, 0, &bits, 0), D3D_OK);
    std::memcpy(bits, order, sizeof(order));
    indices->Unlock();
    ASSERT_EQ(m_device->SetRenderState(D3DRS_ZENABLE, 0), D3D_OK);
    ASSERT_EQ(m_device->SetFVF(RHW_FVF), D3D_OK);
    ASSERT_EQ(m_device->SetStreamSource(0, vertices.Get(), 0, sizeof(RhwVertex)), D3D_OK);
    ASSERT_EQ(m_device->SetIndices(indices.Get()), D3D_OK);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    EXPECT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    std::vector<uint32_t> pixels = ReadBack();
    // The last covered pixel, (9, 5), belongs to the second triangle, so this also shows that
    // indices 3 to 5 were read. The next check is the row right below.
    EXPECT_EQ(Rgb(pixels[5 * 64 + 9]), 0xFF00FFu);
    EXPECT_EQ(Rgb(pixels[6 * 64 + 9]), 0u);
    // A discard starts afresh: the new colour is drawn.
    ASSERT_EQ(vertices->Lock(0, 0, &bits, D3DLOCK_DISCARD), D3D_OK);
    // The new vertices are put together in an array of their own, because the buffer is write-only
    // and a discard leaves its old contents undefined. That is also why the four vertices are
    // written again in full and not just their colours.
    RhwVertex green[4];
    std::memcpy(green, corners, sizeof(green));
    for (RhwVertex& v : green)
        v.color = 0xFF00FF00;
    std::memcpy(bits, green, sizeof(green));
    vertices->Unlock();
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    // The stream, the indices and the vertex format are not set again: a discard keeps the buffer
    // bound, and this draw has to read the new contents. There is no clear either, so magenta
    // would show if it read the old ones.
    EXPECT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    EXPECT_EQ(Rgb(ReadBack()[0]), 0x00FF00u);
}

TEST_P(GlDevice, CopiesBetweenTargetsAndUpdatesFromSystemMemory) {
    IDirect3DSurface9* raw = nullptr;
    ASSERT_EQ(m_device->CreateRenderTarget(16, 16, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0, &raw), D3D_OK);
    TRef<IDirect3DSurface9> target = TRef<IDirect3DSurface9>::Adopt(raw);
    ASSERT_EQ(m_device->CreateOffscreenPlainSurface(16, 16, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &raw), D3D_OK);
    TRef<IDirect3DSurface9> system = TRef<IDirect3DSurface9>::Adopt(raw);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(system->LockRect(&locked, nullptr, 0), D3D_OK);
    // Each row has its own shade of blue, row number times 16: row 0 is 0x00, row 1 is 0x10 and
    // row 15 is 0xF0. A copy that turns the rows over swaps the first and the last.
    for (uint32_t y = 0; y < 16; ++y) {
        for (uint32_t x = 0; x < 16; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch)[x] = 0xFF000000 | y << 4;
    }
    system->UnlockRect();
    // Null for the rectangle and the point means the whole source, placed at the top left.
    // UpdateSurface goes from system memory to the default pool, which is why a surface is filled
    // first and the target is not locked.
    ASSERT_EQ(m_device->UpdateSurface(system.Get(), nullptr, target.Get(), nullptr), D3D_OK);
    // Stretch the 16 x 16 target into the back buffer's left 32 x 32, rows kept.
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), D3D_OK);
    const D3d9Rect to{0, 0, 32, 32};
    ASSERT_EQ(m_device->StretchRect(target.Get(), nullptr, BackBuffer().Get(), &to, D3DTEXF_POINT), D3D_OK);
    const std::vector<uint32_t> pixels = ReadBack();
    EXPECT_EQ(Rgb(pixels[0]), 0x000000u);
    // The copy doubles the size, so back buffer row 31 comes from source row 15 and row 2 from row
    // 1, which gives 0x10. Pixel 40 of row 0 lies right of the destination and stays white.
    EXPECT_EQ(Rgb(pixels[31 * 64 + 31]), 0x0000F0u);
    EXPECT_EQ(Rgb(pixels[2 * 64 + 5]), 0x000010u);
    EXPECT_EQ(Rgb(pixels[40]), 0xFFFFFFu);
    // Reads the first pixel of the last row from the target itself, so that two flips, one in the
    // upload and one in the stretch, cannot cancel out unseen.
    EXPECT_EQ(Rgb(Read(target.Get())[15 * 16]), 0x0000F0u);
}

// A copy of one size between targets of one format carries every byte as
// it is (no sRGB round trip, no filter), to the rectangle and the level it
// names, rows in Direct3D order, and leaves the rest of the target alone.
TEST_P(GlDevice, SameSizeCopiesCarryTheTexelsAsTheyAreToTheRectangleAndLevelNamed) {
    IDirect3DSurface9* raw = nullptr;
    ASSERT_EQ(m_device->CreateRenderTarget(16, 16, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0, &raw), D3D_OK);
    TRef<IDirect3DSurface9> target = TRef<IDirect3DSurface9>::Adopt(raw);
    ASSERT_EQ(m_device->CreateOffscreenPlainSurface(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &raw), D3D_OK);
    TRef<IDirect3DSurface9> system = TRef<IDirect3DSurface9>::Adopt(raw);
    // Every byte value appears in each channel: low values are where an
    // sRGB decode and encode would lose them.
    const auto texel = [](uint32_t x, uint32_t y) {
        // The index runs from 0 to 255 over the 16 x 16 texels. 7 and 13 are odd, so their
        // products modulo 256 also take each value once. Texel (1, 0) has alpha 254, red 1, green
        // 7 and blue 18, or 0xFE010712; four different sequences show swapped channels as well.
        const uint32_t i = y * 16 + x;
        return (255 - i) << 24 | i << 16 | ((i * 7) & 0xFF) << 8 | ((i * 13 + 5) & 0xFF);
    };
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(system->LockRect(&locked, nullptr, 0), D3D_OK);
    for (uint32_t y = 0; y < 16; ++y) {
        for (uint32_t x = 0; x < 16; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch)[x] = texel(x, y);
    }
    system->UnlockRect();
    ASSERT_EQ(m_device->UpdateSurface(system.Get(), nullptr, target.Get(), nullptr), D3D_OK);
    const std::vector<uint32_t> whole = Read(target.Get());
    // Whole texels are compared, alpha included and without a tolerance. The ASSERT ends the case
    // at the first difference and names its index, since the copies below start from this target.
    for (uint32_t i = 0; i < 256; ++i)
        ASSERT_EQ(whole[i], texel(i % 16, i / 16)) << i;

    // Into a texture's second level (8 x 8), at an offset.
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(m_device->CreateTexture(16, 16, 2, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture),
              D3D_OK);
    TRef<IDirect3DTexture9> held = TRef<IDirect3DTexture9>::Adopt(texture);
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(1, &level), D3D_OK);
    TRef<IDirect3DSurface9> second = TRef<IDirect3DSurface9>::Adopt(level);
    ASSERT_EQ(m_device->SetRenderTarget(0, second.Get()), D3D_OK);
    // Binding a render target sets the viewport to its full size, so the clear covers the 8 x 8
    // level. The colour cannot be mistaken for a copied texel: alpha 0x11 belongs to index 238,
    // whose red is 0xEE and not 0x22.
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x11223344, 1.0f, 0), D3D_OK);
    // Both rectangles are 6 x 4, so nothing is scaled. They start at different columns and rows,
    // so a copy that mixes up the two offsets, or measures one from the bottom, lands elsewhere.
    const D3d9Rect from{3, 5, 9, 9}, into{1, 2, 7, 6};
    ASSERT_EQ(m_device->StretchRect(target.Get(), &from, second.Get(), &into, D3DTEXF_POINT), D3D_OK);
    const std::vector<uint32_t> copied = Read(second.Get());
    for (uint32_t y = 0; y < 8; ++y) {
        for (uint32_t x = 0; x < 8; ++x) {
            const bool in = x >= 1 && x < 7 && y >= 2 && y < 6;
            // Source column 3 goes to column 1 and source row 5 to row 2, hence the + 2 and + 3:
            // the pixel (1, 2) must be texel (3, 5). The other 40 pixels of the level must still
            // have the clear colour.
            EXPECT_EQ(copied[y * 8 + x], in ? texel(x + 2, y + 3) : 0x11223344u) << x << "," << y;
        }
    }
}

// A clear over a whole target is made on that target before whatever
// comes after it, also once another target is bound; a copy over the whole
// target takes the place of its colour and keeps the depth the same clear
// set; a copy over a part lands on the clear, one out of a cleared target
// reads it.
TEST_P(GlDevice, AWholeClearComesBeforeWhatFollowsOnItsOwnTarget) {
    IDirect3DSurface9* raw = nullptr;
    ASSERT_EQ(m_device->CreateRenderTarget(64, 32, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0, &raw), D3D_OK);
    TRef<IDirect3DSurface9> source = TRef<IDirect3DSurface9>::Adopt(raw);
    TRef<IDirect3DSurface9> back = BackBuffer();
    constexpr uint32_t GREEN = 0xFF00FF00, RED = 0xFFFF0000, BLUE = 0xFF0000FF, YELLOW = 0xFFFFFF00;
    ASSERT_EQ(m_device->SetRenderTarget(0, source.Get()), D3D_OK);
    // Nothing is drawn into this target between its clear and the change of target, so a device
    // that puts clears off must still remember that this one belongs to `source`.
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, GREEN, 1.0f, 0), D3D_OK);
    ASSERT_EQ(m_device->SetRenderTarget(0, back.Get()), D3D_OK);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, RED, 0.5f, 0), D3D_OK);
    // The copy covers the whole back buffer and so makes the red unnecessary, but not the depth of
    // 0.5 that came with it. Dropping the clear altogether would lose that depth.
    ASSERT_EQ(m_device->StretchRect(source.Get(), nullptr, back.Get(), nullptr, D3DTEXF_NONE), D3D_OK);
    // Behind the cleared depth on the left, in front of it on the right.
    RhwVertex behind[6], front[6];
    Quad(-0.5f, -0.5f, 31.5f, 31.5f, 0xFFFFFFFF, behind, 0.75f);
    Quad(31.5f, -0.5f, 63.5f, 31.5f, 0xFFFFFFFF, front, 0.25f);
    DrawRhw(behind, 2);
    DrawRhw(front, 2);
    std::vector<uint32_t> pixels = ReadBack();
    // Green on the left tells two things: the copy won over the red clear, and the white quad at
    // 0.75 failed against the cleared depth of 0.5. White on the right shows that 0.25 passed.
    EXPECT_EQ(Rgb(pixels[16 * 64 + 8]), Rgb(GREEN));
    EXPECT_EQ(Rgb(pixels[16 * 64 + 56]), 0xFFFFFFu);
    EXPECT_EQ(Rgb(Read(source.Get())[0]), Rgb(GREEN));

    // The back buffer is still the bound target here. Its blue clear is followed at once by a copy
    // over a part of it, so blue has to be there first or the copied green would be painted over.
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, BLUE, 1.0f, 0), D3D_OK);
    const D3d9Rect part{0, 0, 16, 16}, into{8, 8, 24, 24};
    ASSERT_EQ(m_device->StretchRect(source.Get(), &part, back.Get(), &into, D3DTEXF_NONE), D3D_OK);
    pixels = ReadBack();
    EXPECT_EQ(Rgb(pixels[10 * 64 + 10]), Rgb(GREEN));
    EXPECT_EQ(Rgb(pixels[0]), Rgb(BLUE));
    // Pixel (40, 20) lies right of the copied rectangle, which covers columns and rows 8 to 23.
    // Pixel (0, 0) checks the side above and to the left.
    EXPECT_EQ(Rgb(pixels[20 * 64 + 40]), Rgb(BLUE));

    ASSERT_EQ(m_device->SetRenderTarget(0, source.Get()), D3D_OK);
    // This time the cleared target is the source of the copy and no longer bound when the copy is
    // made. Green at the end would mean that the copy read what was there before the clear.
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, YELLOW, 1.0f, 0), D3D_OK);
    ASSERT_EQ(m_device->SetRenderTarget(0, back.Get()), D3D_OK);
    ASSERT_EQ(m_device->StretchRect(source.Get(), nullptr, back.Get(), nullptr, D3DTEXF_NONE), D3D_OK);
    EXPECT_EQ(Rgb(ReadBack()[5 * 64 + 50]), Rgb(YELLOW));
}

// Targets kept from draw to draw are not attached again; a change of
// target, of depth surface, or a target made where a released one was (GL
// may hand its name out again) still takes the draws.
TEST_P(GlDevice, DrawsGoToEachTargetAsTargetsChangeAndComeAndGo) {
    constexpr uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF, YELLOW = 0xFFFFFF00,
                       WHITE = 0xFFFFFFFF;
    TRef<IDirect3DSurface9> back = BackBuffer();
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(m_device->GetDepthStencilSurface(&depth), D3D_OK);
    TRef<IDirect3DSurface9> heldDepth = TRef<IDirect3DSurface9>::Adopt(depth);
    // The targets are made with the same size and format each time, so that a new one is as likely
    // as possible to get what a released one had. 64 x 32 also matches the depth surface they are
    // used with.
    auto target = [&] {
        IDirect3DSurface9* raw = nullptr;
        EXPECT_EQ(m_device->CreateRenderTarget(64, 32, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0, &raw), D3D_OK);
        return TRef<IDirect3DSurface9>::Adopt(raw);
    };
    RhwVertex left[6], right[6], all[6];
    // The quads over the halves use the default depth of 0.5, the green one over everything 0.25.
    // All the targets share one depth surface, so what is drawn later has to be nearer than what
    // was drawn before.
    Quad(-0.5f, -0.5f, 31.5f, 31.5f, RED, left);
    Quad(31.5f, -0.5f, 63.5f, 31.5f, BLUE, right);
    Quad(-0.5f, -0.5f, 63.5f, 31.5f, GREEN, all, 0.25f);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
    TRef<IDirect3DSurface9> first = target();
    ASSERT_EQ(m_device->SetRenderTarget(0, first.Get()), D3D_OK);
    // Without a depth surface, then with it again.
    ASSERT_EQ(m_device->SetDepthStencilSurface(nullptr), D3D_OK);
    // The right half is drawn with no depth surface and the left half with one, both into `first`.
    // Finding blue and red in it shows that a change of the depth surface alone does not lose the
    // colour target.
    DrawRhw(right, 2);
    ASSERT_EQ(m_device->SetDepthStencilSurface(depth), D3D_OK);
    DrawRhw(left, 2);
    ASSERT_EQ(m_device->SetRenderTarget(0, back.Get()), D3D_OK);
    // The depth buffer holds 0.5 in the left half by now and 1.0 in the right. At 0.25 the green
    // quad passes in both and leaves 0.25 behind.
    DrawRhw(all, 2);
    std::vector<uint32_t> pixels = Read(first.Get());
    EXPECT_EQ(Rgb(pixels[16 * 64 + 8]), Rgb(RED));
    EXPECT_EQ(Rgb(pixels[16 * 64 + 56]), Rgb(BLUE));
    EXPECT_EQ(Rgb(ReadBack()[16 * 64 + 8]), Rgb(GREEN));

    // The first target goes right after a draw into it; the next one made
    // (which may get its GL name) takes the draws.
    ASSERT_EQ(m_device->SetRenderTarget(0, first.Get()), D3D_OK);
    // This draw is made so that `first` was in use just before it is released; its pixels are not
    // looked at.
    DrawRhw(left, 2);
    ASSERT_EQ(m_device->SetRenderTarget(0, back.Get()), D3D_OK);
    // Drops the last reference held here, after the back buffer has been bound in its place.
    first = TRef<IDirect3DSurface9>();
    TRef<IDirect3DSurface9> second = target();
    ASSERT_EQ(m_device->SetRenderTarget(0, second.Get()), D3D_OK);
    // The shared depth buffer holds 0.25 from the green quad, so the default of 0.5 would fail the
    // test. 0.1 passes, and a missing colour below can then only come from the target.
    Quad(-0.5f, -0.5f, 31.5f, 31.5f, YELLOW, left, 0.1f);
    Quad(31.5f, -0.5f, 63.5f, 31.5f, WHITE, right, 0.1f);
    DrawRhw(left, 2);
    DrawRhw(right, 2);
    pixels = Read(second.Get());
    EXPECT_EQ(Rgb(pixels[16 * 64 + 8]), Rgb(YELLOW));
    EXPECT_EQ(Rgb(pixels[16 * 64 + 56]), Rgb(WHITE));
    // The back buffer must still be green where white was drawn, which shows that the draws did
    // not go to the target bound before.
    EXPECT_EQ(Rgb(ReadBack()[16 * 64 + 56]), Rgb(GREEN));
}

TEST_P(GlDevice, AMultisampledTargetResolvesThroughStretchRect) {
    IDirect3DSurface9* raw = nullptr;
    ASSERT_EQ(m_device->CreateRenderTarget(16, 16, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_4_SAMPLES, 0, 0, &raw), D3D_OK);
    TRef<IDirect3DSurface9> multi = TRef<IDirect3DSurface9>::Adopt(raw);
    ASSERT_EQ(m_device->CreateRenderTarget(16, 16, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0, &raw), D3D_OK);
    TRef<IDirect3DSurface9> single = TRef<IDirect3DSurface9>::Adopt(raw);
    ASSERT_EQ(m_device->SetRenderTarget(0, multi.Get()), D3D_OK);
    // The device's own depth surface has one sample per pixel and cannot be used with a target of
    // four, so it is taken off before the draw.
    ASSERT_EQ(m_device->SetDepthStencilSurface(nullptr), D3D_OK);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_ZENABLE, 0), D3D_OK);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    // The upper-left half; the diagonal runs through the centres of pixels x + y = 15.
    RhwVertex quad[6];
    Quad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFFFFFFFF, quad);
    DrawRhw(quad, 1);
    ASSERT_EQ(m_device->StretchRect(multi.Get(), nullptr, single.Get(), nullptr, D3DTEXF_NONE), D3D_OK);
    const std::vector<uint32_t> pixels = Read(single.Get());
    EXPECT_EQ(pixels[0] & 0xFF, 0xFFu);
    EXPECT_EQ(pixels[15 * 16 + 15] & 0xFF, 0u);
    // Pixel (7, 8) is on the diagonal and only partly covered. With one to three of its four
    // samples white the average is about 64, 128 or 191, so the bounds accept any sample pattern
    // and refuse an edge that was not averaged.
    const uint32_t edge = pixels[8 * 16 + 7] & 0xFF;
    EXPECT_GT(edge, 20u);
    EXPECT_LT(edge, 235u);
    // A scaled copy resolves first: the left half of the back buffer.
    const D3d9Rect to{0, 0, 32, 32};
    // The 16 x 16 image is doubled to 32 x 32. The corner (31, 31) comes from source pixel (15,
    // 15) in the half that was not drawn, so it must be black.
    ASSERT_EQ(m_device->StretchRect(multi.Get(), nullptr, BackBuffer().Get(), &to, D3DTEXF_POINT), D3D_OK);
    const std::vector<uint32_t> frame = ReadBack();
    EXPECT_EQ(frame[0] & 0xFF, 0xFFu);
    EXPECT_EQ(frame[31 * 64 + 31] & 0xFF, 0u);
}

// A depth clear keeps the stencil, however the device clears: the value a
// whole clear set, what a draw wrote over part of it, what a rectangle's
// clear set over another part.
TEST_P(GlDevice, ADepthClearKeepsTheStencil) {
    RhwVertex full[6], left[6];
    Quad(-0.5f, -0.5f, 63.5f, 31.5f, 0xFFFFFFFF, full);
    Quad(-0.5f, -0.5f, 31.5f, 31.5f, 0xFFFFFFFF, left);
    // Depth never refuses a pixel in this case, so whether a quad shows is decided by the stencil
    // alone.
    ASSERT_EQ(m_device->SetRenderState(D3DRS_ZFUNC, 8), D3D_OK);  // always
    // After a colour and depth clear, where the stencil equals `ref` a white
    // quad over the target shows: in the left half, the right, both or none.
    const auto shown = [&](uint32_t ref) {
        // The clear without D3DCLEAR_STENCIL is what this case is about; it runs again in each
        // call of `shown`, before the stencil is looked at.
        EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
        EXPECT_EQ(m_device->SetRenderState(D3DRS_STENCILENABLE, 1), D3D_OK);
        EXPECT_EQ(m_device->SetRenderState(D3DRS_STENCILFUNC, 3), D3D_OK);  // equal
        EXPECT_EQ(m_device->SetRenderState(D3DRS_STENCILPASS, 1), D3D_OK);  // keep
        EXPECT_EQ(m_device->SetRenderState(D3DRS_STENCILREF, ref), D3D_OK);
        // The quad is drawn with the keep operation, so looking at the stencil does not change it
        // and `shown` can be called repeatedly with different references.
        DrawRhw(full, 2);
        EXPECT_EQ(m_device->SetRenderState(D3DRS_STENCILENABLE, 0), D3D_OK);
        const std::vector<uint32_t> pixels = ReadBack();
        // One pixel stands for each half, (8, 16) for the left and (56, 16) for the right. The
        // string has L, R, both or neither.
        return std::string(Rgb(pixels[16 * 64 + 8]) ? "L" : "") + (Rgb(pixels[16 * 64 + 56]) ? "R" : "");
    };
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 5), D3D_OK);
    EXPECT_EQ(shown(5), "LR");
    // The same question again: the stencil now has to come through a second depth clear, not just
    // the one right after it was set.
    EXPECT_EQ(shown(5), "LR");
    // 7 drawn over the left half.
    ASSERT_EQ(m_device->SetRenderState(D3DRS_STENCILENABLE, 1), D3D_OK);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_STENCILFUNC, 8), D3D_OK);  // always
    ASSERT_EQ(m_device->SetRenderState(D3DRS_STENCILPASS, 3), D3D_OK);  // replace
    ASSERT_EQ(m_device->SetRenderState(D3DRS_STENCILREF, 7), D3D_OK);
    // The white this leaves in the back buffer does not matter, since `shown` clears the colour
    // first.
    DrawRhw(left, 2);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_STENCILENABLE, 0), D3D_OK);
    EXPECT_EQ(shown(7), "L");
    // Asking for both values shows that the halves were kept apart: 7 on the left, and the
    // original 5 untouched on the right.
    EXPECT_EQ(shown(5), "R");
    // 2 over all, then 9 over the right half's rectangle.
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 2), D3D_OK);
    EXPECT_EQ(shown(2), "LR");
    const D3DRECT right = {32, 0, 64, 32};
    // The other parts of the call play no role: without the target and depth flags the colour and
    // the depth stay as they are. The right half goes to 9, while the left keeps the 2 of the
    // clear before.
    ASSERT_EQ(m_device->Clear(1, &right, D3DCLEAR_STENCIL, 0, 1.0f, 9), D3D_OK);
    EXPECT_EQ(shown(9), "R");
    EXPECT_EQ(shown(2), "L");
}

// Whether a stencil draw wrote the stencil decides how the next whole depth
// clear goes; either way the stencil comes through it. Each case starts from
// 5 over all and draws the left half with reference 7 (the quad is
// clockwise: its back is drawn by turning it round).
TEST_P(GlDevice, ADepthClearKeepsWhatEachKindOfStencilDrawLeft) {
    RhwVertex full[6], left[6], leftBack[6];
    Quad(-0.5f, -0.5f, 63.5f, 31.5f, 0xFFFFFFFF, full);
    Quad(-0.5f, -0.5f, 31.5f, 31.5f, 0xFFFFFFFF, left);
    // Reading the six vertices backwards turns the winding of both triangles round and leaves the
    // area they cover the same.
    for (int i = 0; i < 6; ++i)
        leftBack[i] = left[5 - i];
    ASSERT_EQ(m_device->SetRenderState(D3DRS_ZFUNC, 8), D3D_OK);  // always
    ASSERT_EQ(m_device->SetRenderState(D3DRS_CULLMODE, 1), D3D_OK);  // none
    const auto set = [&](D3DRENDERSTATETYPE state, uint32_t value) {
        EXPECT_EQ(m_device->SetRenderState(state, value), D3D_OK);
    };
    // Besides what it tests with, this has to undo what the cases leave behind, such as two-sided
    // mode or a write mask of 0.
    const auto shown = [&](uint32_t ref) {
        EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
        set(D3DRS_STENCILENABLE, 1);
        set(D3DRS_TWOSIDEDSTENCILMODE, 0);
        set(D3DRS_STENCILWRITEMASK, 0xFF);
        set(D3DRS_STENCILFUNC, 3);  // equal
        set(D3DRS_STENCILPASS, 1);  // keep
        set(D3DRS_STENCILREF, ref);
        DrawRhw(full, 2);
        set(D3DRS_STENCILENABLE, 0);
        const std::vector<uint32_t> pixels = ReadBack();
        return std::string(Rgb(pixels[16 * 64 + 8]) ? "L" : "") + (Rgb(pixels[16 * 64 + 56]) ? "R" : "");
    };
    // `func`, `pass` and `writeMask` are the front faces' states. `back` chooses whether the
    // counter-clockwise faces replace or keep. `at7` and `at5` name the halves where the stencil
    // is expected to hold 7 and 5 afterwards.
    struct Case {
        const char* what;
        uint32_t func, pass, writeMask;
        bool twoSided, back;
        const char* at7;
        const char* at5;
    };
    // In the first row the reference 7 is not equal to the stored 5, so nothing is written. In the
    // last two rows only one side replaces while the quad drawn is a back face, so the fourth
    // writes 7 and the fifth writes nothing. A device that looks at the front state alone gets
    // both of them wrong.
    const Case cases[] = {
        {"a test that keeps", 3, 1, 0xFF, false, false, "", "LR"},
        {"a replace", 8, 3, 0xFF, false, false, "L", "R"},
        {"a replace through no writable bit", 8, 3, 0x00, false, false, "", "LR"},
        {"a replace of the back faces only", 8, 1, 0xFF, true, true, "L", "R"},
        {"a front-face replace where only the back is drawn", 8, 3, 0xFF, true, false, "", "LR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 5), D3D_OK);
        set(D3DRS_STENCILENABLE, 1);
        set(D3DRS_STENCILFUNC, c.func);
        set(D3DRS_STENCILPASS, c.pass);
        set(D3DRS_STENCILWRITEMASK, c.writeMask);
        set(D3DRS_STENCILREF, 7);
        set(D3DRS_TWOSIDEDSTENCILMODE, c.twoSided ? 1 : 0);
        set(D3DRS_CCW_STENCILFUNC, 8);
        set(D3DRS_CCW_STENCILPASS, c.back ? 3 : 1);
        // In two-sided mode the turned quad is drawn, so the counter-clockwise states apply. It
        // would be culled by default, which is why culling was switched off. In the other rows
        // those states are set too but have no effect.
        DrawRhw(c.twoSided ? leftBack : left, 2);
        set(D3DRS_STENCILENABLE, 0);
        EXPECT_EQ(shown(7), c.at7);
        EXPECT_EQ(shown(5), c.at5);
    }
}

// A depth texture copied whole into the device's depth buffer brings its
// stencil, one value or several, and the buffer's next depth clears keep it.
TEST_P(GlDevice, ADepthCopyBringsItsStencilThroughLaterDepthClears) {
    IDirect3DSurface9* raw = nullptr;
    ASSERT_EQ(m_device->GetDepthStencilSurface(&raw), D3D_OK);
    TRef<IDirect3DSurface9> device = TRef<IDirect3DSurface9>::Adopt(raw);
    IDirect3DTexture9* texture = nullptr;
    // The texture has the size of the device's depth buffer, because a depth surface is copied
    // whole and without scaling. INTZ carries a stencil next to the depth, which is the part
    // followed here.
    ASSERT_EQ(m_device->CreateTexture(64, 32, 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_INTZ, D3DPOOL_DEFAULT, &texture), D3D_OK);
    TRef<IDirect3DTexture9> held = TRef<IDirect3DTexture9>::Adopt(texture);
    ASSERT_EQ(texture->GetSurfaceLevel(0, &raw), D3D_OK);
    TRef<IDirect3DSurface9> copy = TRef<IDirect3DSurface9>::Adopt(raw);
    RhwVertex full[6], left[6];
    Quad(-0.5f, -0.5f, 63.5f, 31.5f, 0xFFFFFFFF, full);
    Quad(-0.5f, -0.5f, 31.5f, 31.5f, 0xFFFFFFFF, left);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_ZFUNC, 8), D3D_OK);  // always
    const auto set = [&](D3DRENDERSTATETYPE state, uint32_t value) {
        EXPECT_EQ(m_device->SetRenderState(state, value), D3D_OK);
    };
    const auto shown = [&](uint32_t ref) {
        EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
        set(D3DRS_STENCILENABLE, 1);
        set(D3DRS_STENCILFUNC, 3);  // equal
        set(D3DRS_STENCILPASS, 1);  // keep
        set(D3DRS_STENCILREF, ref);
        DrawRhw(full, 2);
        set(D3DRS_STENCILENABLE, 0);
        const std::vector<uint32_t> pixels = ReadBack();
        return std::string(Rgb(pixels[16 * 64 + 8]) ? "L" : "") + (Rgb(pixels[16 * 64 + 56]) ? "R" : "");
    };
    // The device's buffer holds 2; the texture 5, then 7 over its left half.
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 2), D3D_OK);
    // The texture's surface is bound as the depth buffer, so that the next clear fills it and
    // leaves the 2 in the device's own buffer.
    ASSERT_EQ(m_device->SetDepthStencilSurface(copy.Get()), D3D_OK);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 5), D3D_OK);
    ASSERT_EQ(m_device->SetDepthStencilSurface(device.Get()), D3D_OK);
    ASSERT_EQ(m_device->StretchRect(copy.Get(), nullptr, device.Get(), nullptr, D3DTEXF_NONE), D3D_OK);
    // 5 in both halves shows that the copy replaced the stencil value 2. `shown` makes a depth
    // clear first, so the copied stencil has come through that as well.
    EXPECT_EQ(shown(5), "LR");
    EXPECT_EQ(shown(5), "LR");
    ASSERT_EQ(m_device->SetDepthStencilSurface(copy.Get()), D3D_OK);
    set(D3DRS_STENCILENABLE, 1);
    set(D3DRS_STENCILFUNC, 8);  // always
    set(D3DRS_STENCILPASS, 3);  // replace
    set(D3DRS_STENCILREF, 7);
    // With the texture bound as depth surface the 7 goes into it; the device's buffer still holds
    // 5 throughout. The colour goes to the back buffer, where `shown` clears it away.
    DrawRhw(left, 2);
    set(D3DRS_STENCILENABLE, 0);
    ASSERT_EQ(m_device->SetDepthStencilSurface(device.Get()), D3D_OK);
    ASSERT_EQ(m_device->StretchRect(copy.Get(), nullptr, device.Get(), nullptr, D3DTEXF_NONE), D3D_OK);
    // After the second copy the stencil is no longer one value. A 7 on the left can only have come
    // from the texture, and a device that remembers a single stencil value for the whole surface
    // would get one of the halves wrong.
    EXPECT_EQ(shown(7), "L");
    EXPECT_EQ(shown(5), "R");
}

// A depth surface without a stencil (D24X8, held packed with 8 spare bits)
// clears its depth whole and through a rectangle, and tests draws against it.
TEST_P(GlDevice, ADepthSurfaceWithoutAStencilClearsAndTestsItsDepth) {
    IDirect3DSurface9* raw = nullptr;
    ASSERT_EQ(m_device->CreateDepthStencilSurface(64, 32, D3DFMT_D24X8, D3DMULTISAMPLE_NONE, 0, 0, &raw), D3D_OK);
    TRef<IDirect3DSurface9> depth = TRef<IDirect3DSurface9>::Adopt(raw);
    ASSERT_EQ(m_device->SetDepthStencilSurface(depth.Get()), D3D_OK);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_ZENABLE, 1), D3D_OK);
    // Depth writes are off at first, so the quads compare against what the clear left and do not
    // change it. `shows` can then be called after each clear without one quad influencing the
    // other.
    ASSERT_EQ(m_device->SetRenderState(D3DRS_ZWRITEENABLE, 0), D3D_OK);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_ZFUNC, 2), D3D_OK);  // less
    RhwVertex near[6], far[6];
    Quad(-0.5f, -0.5f, 63.5f, 31.5f, 0xFFFF0000, near, 0.25f);
    Quad(-0.5f, -0.5f, 63.5f, 31.5f, 0xFF0000FF, far, 0.75f);
    // Which quad shows in the left and the right half after the clears.
    const auto shows = [&] {
        EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
        // The far quad is drawn first, so where both pass the near one covers it. "far" would mean
        // that the near quad failed where the one behind it passed.
        DrawRhw(far, 2);
        DrawRhw(near, 2);
        const std::vector<uint32_t> pixels = ReadBack();
        const auto name = [](uint32_t pixel) {
            return Rgb(pixel) == 0xFF0000u ? "near" : Rgb(pixel) == 0x0000FFu ? "far" : "none";
        };
        // The answer names the quad seen at (8, 16) and at (56, 16), left first.
        return std::string(name(pixels[16 * 64 + 8])) + "," + name(pixels[16 * 64 + 56]);
    };
    // Where both pass the far one is covered by the near one.
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    EXPECT_EQ(shows(), "near,near");
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.5f, 0), D3D_OK);
    // At 0.5 the far quad at 0.75 fails and the near one at 0.25 passes; at the 0.1 that follows
    // both fail.
    EXPECT_EQ(shows(), "near,near");
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.1f, 0), D3D_OK);
    EXPECT_EQ(shows(), "none,none");
    const D3DRECT right = {32, 0, 64, 32};
    ASSERT_EQ(m_device->Clear(1, &right, D3DCLEAR_ZBUFFER, 0, 0.5f, 0), D3D_OK);
    // The rectangle sets the right half back to 0.5, where the near quad passes. The left half
    // keeps its 0.1 and shows nothing, so the clear stayed within its rectangle.
    EXPECT_EQ(shows(), "none,near");
    // Writing depth: the near quad drawn first hides the far one after it.
    ASSERT_EQ(m_device->SetRenderState(D3DRS_ZWRITEENABLE, 1), D3D_OK);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    // The order is the reverse of the one in `shows`: without depth writes the blue quad, drawn
    // last, would cover the red one.
    DrawRhw(near, 2);
    DrawRhw(far, 2);
    EXPECT_EQ(Rgb(ReadBack()[16 * 64 + 8]), 0xFF0000u);
}

TEST_P(GlDevice, ResetResizesTheBackBuffer) {
    D3DPRESENT_PARAMETERS params = Windowed(40, 24);
    // A Reset needs the surfaces of the default pool to be let go. The fixture holds none, and
    // BackBuffer gives its reference up at the end of each statement.
    ASSERT_EQ(m_device->Reset(&params), D3D_OK);
    D3DSURFACE_DESC desc{};
    BackBuffer()->GetDesc(&desc);
    EXPECT_EQ(desc.width, 40u);
    EXPECT_EQ(desc.height, 24u);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
    const std::vector<uint32_t> pixels = ReadBack();
    // Checked with an ASSERT because the next line reads index 23 * 40 + 39 = 959, the last of the
    // 960 pixels.
    ASSERT_EQ(pixels.size(), 40u * 24u);
    EXPECT_EQ(Rgb(pixels[23 * 40 + 39]), 0x0000FFu);
    EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3D_OK);
}

// A device its caller calls from one thread (no D3DCREATE_MULTITHREADED)
// draws on that thread: no call is handed to another or waits. Its context
// is made current again where another one was made current since.
TEST_P(GlDevice, ADeviceOneThreadCallsDrawsOnThatThread) {
    // The counters are not per device and go on counting from case to case, so only the difference
    // between two snapshots tells anything.
    GlThreadWaits before = GlThreadGetWaits();
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
    EXPECT_EQ(Rgb(ReadBack()[0]), 0xFF0000u);
    GlThreadWaits after = GlThreadGetWaits();
    EXPECT_EQ(after.calls, before.calls);
    EXPECT_EQ(after.posted, before.posted);
    // The clear and the read-back are at least two calls made on the caller's own thread. The
    // check is a lower bound because reading back takes several device calls.
    EXPECT_GE(after.callerCalls, before.callerCalls + 2);

    CGlContext* other = GlTestSharedContext(nullptr);
    // Another context is made current on this thread behind the device's back. If the device
    // trusted that its own was still current, the next clear would go into the other context.
    ASSERT_TRUE(other && other->MakeCurrent());
    const D3DRECT left{0, 0, 32, 32};
    ASSERT_EQ(m_device->Clear(1, &left, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
    const std::vector<uint32_t> pixels = ReadBack();
    EXPECT_EQ(Rgb(pixels[0]), 0x0000FFu);
    // Pixel 63 of row 0 is outside the cleared left half. Its red comes from before the switch, so
    // both clears went to the same back buffer.
    EXPECT_EQ(Rgb(pixels[63]), 0xFF0000u);
    EXPECT_FALSE(other->IsCurrent());
}

// On a device for several threads a present needs nothing back: it is
// posted to the GL thread and the caller goes on; what follows runs after
// it. Without a window it reads nothing of the back buffer, so a host write
// before it changes nothing of that (a window's present then waits:
// GlDeviceWindow).
TEST_P(GlDevice, APresentIsPostedAndWhatFollowsRunsAfterIt) {
    // The fixture's single-threaded device is released before the new one is created and stored in
    // its place, so the helpers use the new one from here on.
    m_device.Reset();
    D3DPRESENT_PARAMETERS params = Windowed(64, 32);
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(m_d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr,
                                  D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, &params, &device),
              D3D_OK);
    m_device = TRef<IDirect3DDevice9>::Adopt(device);
    // The clear comes before the snapshot, so that whatever it hands to the GL thread is not
    // counted with the present.
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
    GlThreadWaits before = GlThreadGetWaits();
    ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    GlThreadWaits after = GlThreadGetWaits();
    // No call waited and exactly one was posted: the present itself.
    EXPECT_EQ(after.calls, before.calls);
    EXPECT_EQ(after.posted, before.posted + 1);
    const D3DRECT left{0, 0, 32, 32};
    ASSERT_EQ(m_device->Clear(1, &left, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
    std::vector<uint32_t> pixels = ReadBack();
    // The clear was made after the present had been posted. Blue on the left and the older red on
    // the right show that it ran on the same back buffer, in the order of the calls.
    EXPECT_EQ(Rgb(pixels[0]), 0x0000FFu);
    EXPECT_EQ(Rgb(pixels[63]), 0xFF0000u);

    IDirect3DSurface9* raw = nullptr;
    ASSERT_EQ(m_device->CreateOffscreenPlainSurface(8, 8, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &raw), D3D_OK);
    TRef<IDirect3DSurface9> system = TRef<IDirect3DSurface9>::Adopt(raw);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(system->LockRect(&locked, nullptr, 0), D3D_OK);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch)[x] = 0xFF00FF00;
    system->UnlockRect();
    // With no rectangle and no point given, the 8 x 8 green block lands in the top left corner.
    // The present that follows must still be posted, without waiting for this write.
    ASSERT_EQ(m_device->UpdateSurface(system.Get(), nullptr, BackBuffer().Get(), nullptr), D3D_OK);
    before = GlThreadGetWaits();
    ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(GlThreadGetWaits().posted, before.posted + 1);
    pixels = ReadBack();
    EXPECT_EQ(Rgb(pixels[0]), 0x00FF00u);
    // Three colours meet in row 0: green at pixels 0 to 7 from the host, blue at 8 to 31 from the
    // clear after the first present, red from 32 on from the clear before it.
    EXPECT_EQ(Rgb(pixels[8]), 0x0000FFu);
    EXPECT_EQ(Rgb(pixels[63]), 0xFF0000u);
}

TEST(GlDeviceFactory, TheGlBackEndOpensThroughTheFactory) {
    const char* reason = "";
    if (!GlTestSharedContext(&reason))
        GTEST_SKIP() << reason;
    TestPlatformStartup();
    D3d9GlStartup();
    // The selected back end is shared by the whole process, so it is noted here and selected again
    // by its name at the end.
    const D3d9BackEnd before = D3d9GetBackEnd();
    const char* args[] = {"Vl2", "-gfx", "gl"};
    ASSERT_TRUE(D3d9SelectBackEndFromArgs(3, args));
    TRef<IDirect3D9> d3d = TRef<IDirect3D9>::Adopt(D3d9Create(D3D_SDK_VERSION));
    ASSERT_TRUE(d3d);
    D3DCAPS9 caps{};
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    // The low 16 bits are the version: 0x0300 is shader model 3.0. The high half is 0xFFFF for
    // pixel shaders and 0xFFFE for vertex shaders.
    EXPECT_EQ(caps.pixelShaderVersion, 0xFFFF0300u);
    EXPECT_EQ(caps.vertexShaderVersion, 0xFFFE0300u);
    EXPECT_EQ(caps.devCaps & 0x400u, 0u);
    D3d9SelectBackEnd(D3d9GetBackEndName(before));
}

}  // namespace

namespace {

// One command script: resources, locks, states, clears, draws and shaders,
// right and wrong, logged by the device's call log.
std::string RunScript(IDirect3D9* d3d) {
    // Both back ends give a control for their log, so one function can run on either. Most results
    // are ignored here because the log, compared as a text by the caller, holds them.
    CD3d9NullControl* control = D3d9NullGetControl(d3d);
    control->LogClear();
    // The log is emptied before it is switched on, so the text holds this script's calls and
    // nothing from an earlier run.
    control->LogEnable(true);
    D3DPRESENT_PARAMETERS params = Windowed(32, 32);
    IDirect3DDevice9* raw = nullptr;
    d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &raw);
    TRef<IDirect3DDevice9> device = TRef<IDirect3DDevice9>::Adopt(raw);
    IDirect3DTexture9* texture = nullptr;
    // A level count of 0 asks for the full mip chain, five levels for 16 x 16, which makes the
    // lock of level 1 below possible.
    device->CreateTexture(16, 16, 0, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture);
    device->CreateTexture(0, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, nullptr);
    D3DLOCKED_RECT locked{};
    // DXT1 stores blocks of 4 x 4 texels, and this rectangle cuts through one. It is one of the
    // calls that are wrong on purpose, like the width of 0 above and the clear without flags
    // below.
    const D3d9Rect unaligned{1, 1, 3, 3};
    texture->LockRect(0, &locked, &unaligned, 0);
    texture->LockRect(1, &locked, nullptr, 0);
    texture->UnlockRect(1);
    device->SetTexture(0, texture);
    device->Clear(0, nullptr, 0, 0, 1.0f, 0);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF112233, 1.0f, 0);
    device->SetRenderState(D3DRS_CULLMODE, 1);
    device->SetFVF(RHW_FVF);
    RhwVertex quad[6];
    Quad(0, 0, 8, 8, 0xFFFFFFFF, quad);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(RhwVertex));  // outside a scene
    device->BeginScene();
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(RhwVertex));
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);  // no stream
    device->EndScene();
    // The words between the version token and the end token do not make a shader, so both back
    // ends have to answer its creation in the same way.
    const uint32_t broken[] = {0xFFFE0200, 0x12345678, 0x0000FFFF};
    IDirect3DVertexShader9* shader = nullptr;
    device->CreateVertexShader(broken, 3, &shader);
    IDirect3DSurface9* target = nullptr;
    device->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0, &target);
    device->StretchRect(target, nullptr, target, nullptr, D3DTEXF_POINT);
    device->Reset(&params);  // refused while the target is held
    // The surfaces in this function are plain pointers and need their Release written out. This
    // one has to come before the second Reset, which is made to follow the refused one.
    target->Release();
    texture->Release();
    device->Reset(&params);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    // The device goes before the log is taken, so whatever its release adds to the log is compared
    // as well. The control belongs to `d3d` and can still be used.
    device.Reset();
    TString<char> text;
    control->LogDump(&text);
    control->LogEnable(false);
    return text.Str();
}

TEST(GlDeviceScript, TheSameCallsGiveTheSameResultsOnTheNullAndGlDevices) {
    const char* reason = "";
    if (!GlTestSharedContext(&reason))
        GTEST_SKIP() << reason;
    TestPlatformStartup();
    D3d9NullSettings settings;
    D3d9NullGetDefaultSettings(&settings);
    // The null device's settings are global, so the defaults are put in place in case an earlier
    // test changed them; the comparison is meant for those.
    D3d9NullSetSettings(settings);
    TRef<IDirect3D9> null = TRef<IDirect3D9>::Adopt(D3d9NullCreate(D3D_SDK_VERSION));
    TRef<IDirect3D9> gl = TRef<IDirect3D9>::Adopt(D3d9GlCreate(D3D_SDK_VERSION));
    const std::string onNull = RunScript(null.Get());
    const std::string onGl = RunScript(gl.Get());
    // Two empty logs would be equal too. Finding a refused call shows that logging worked and that
    // the script's wrong calls were noticed; the log is printed if not.
    EXPECT_NE(onNull.find("-> INVALIDCALL"), std::string::npos) << onNull;
    EXPECT_EQ(onGl, onNull);
}

}  // namespace

namespace {

uint16_t Half(float value) {
    // Exact for the few values the table uses (0.25, 0.5, 0.75).
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    // Moves the exponent from the float's bias of 127 to the half's of 15. For 0.5 the stored 126
    // becomes 14 and the result is 0x3800; 0.25 gives 0x3400 and 0.75 gives 0x3A00. There is no
    // handling of zero or of values outside the half's normal range, where the subtraction leaves
    // a wrong exponent.
    const uint32_t exponent = ((bits >> 23) & 0xFF) - 127 + 15;
    return static_cast<uint16_t>((bits >> 16 & 0x8000) | exponent << 10 | (bits & 0x7FFFFF) >> 13);
}

TEST_P(GlDevice, TexturesReadAsDirect3DReadsTheirChannels) {
    IDirect3DSurface9* raw = nullptr;
    // The target has an alpha channel, unlike the back buffer, since several of the formats differ
    // in just that.
    ASSERT_EQ(m_device->CreateRenderTarget(4, 4, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0, &raw), D3D_OK);
    TRef<IDirect3DSurface9> target = TRef<IDirect3DSurface9>::Adopt(raw);
    ASSERT_EQ(m_device->SetRenderTarget(0, target.Get()), D3D_OK);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_ZENABLE, 0), D3D_OK);
    ASSERT_EQ(m_device->SetTextureStageState(0, D3DTSS_COLOROP, 2), D3D_OK);  // select the texture
    ASSERT_EQ(m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, 2), D3D_OK);
    // `bytes` is one texel, or one block, as it lies in memory with the low byte first. `argb` is
    // what the target must hold after it was sampled.
    struct Case {
        D3DFORMAT format;
        uint8_t bytes[16];
        uint32_t argb;
    };
    const uint16_t half = Half(0.5f), quarter = Half(0.25f), threeQuarters = Half(0.75f);
    // Channels that a format lacks get fixed values: colour reads 0 for A8, green and blue read 1
    // for R16F, and alpha reads 1 for X8R8G8B8 although its byte is 0. In A8L8 the luminance comes
    // first in memory: 0x40 goes to the three colours and 0x80 to alpha. A 4-bit 8 widens to 0x88.
    const Case cases[] = {
        {D3DFMT_L8, {0x80}, 0xFF808080},
        {D3DFMT_A8, {0x80}, 0x80000000},
        {D3DFMT_A8L8, {0x40, 0x80}, 0x80404040},
        {D3DFMT_X8R8G8B8, {0x10, 0x20, 0x30, 0x00}, 0xFF302010},
        {D3DFMT_A4R4G4B4, {0x00, 0x8F}, 0x88FF0000},
        {D3DFMT_R5G6B5, {0x00, 0xF8}, 0xFFFF0000},
        {D3DFMT_A4L4, {0x8F}, 0x88FFFFFF},
        {D3DFMT_R16F, {static_cast<uint8_t>(half), static_cast<uint8_t>(half >> 8)}, 0xFF80FFFF},
        {D3DFMT_G16R16F,
         {static_cast<uint8_t>(quarter), static_cast<uint8_t>(quarter >> 8), static_cast<uint8_t>(threeQuarters),
          static_cast<uint8_t>(threeQuarters >> 8)},
         0xFF40BFFF},
        // Two alpha blocks of one value each: y 0x40 first, x 0xC0 second.
        {D3DFMT_ATI2, {0x40, 0x40, 0, 0, 0, 0, 0, 0, 0xC0, 0xC0, 0, 0, 0, 0, 0, 0}, 0xFFC040FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(m_device->CreateTexture(1, 1, 1, 0, c.format, D3DPOOL_MANAGED, &texture), D3D_OK);
        TRef<IDirect3DTexture9> held = TRef<IDirect3DTexture9>::Adopt(texture);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        // ATI2 needs its whole 16-byte block even for a 1 x 1 texture. For the others at most 4
        // bytes are copied and no more than the pitch, so a narrow row is not overrun; the unused
        // bytes of a case are zero.
        const size_t size = c.format == D3DFMT_ATI2 ? 16 : 4 < locked.pitch ? 4 : static_cast<size_t>(locked.pitch);
        std::memcpy(locked.bits, c.bytes, size);
        texture->UnlockRect(0);
        ASSERT_EQ(m_device->SetTexture(0, texture), D3D_OK);
        RhwVertex quad[6];
        Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFFFFFFFF, quad);
        DrawRhw(quad, 2);
        // Index 5 is pixel (1, 1) of the 4 x 4 target. The texture is a single texel, so any pixel
        // of the quad samples the same one.
        const uint32_t seen = Read(target.Get())[5];
        for (int shift : {0, 8, 16, 24})
            EXPECT_NEAR(static_cast<int>(seen >> shift & 0xFF), static_cast<int>(c.argb >> shift & 0xFF), 1)
                << std::hex << seen << " for " << c.argb;
    }
    // The last texture is still bound at stage 0 after its reference here has gone; this takes it
    // off the device.
    ASSERT_EQ(m_device->SetTexture(0, nullptr), D3D_OK);
}

TEST_P(GlDevice, SrgbSamplingDecodesOnlyWhenTheSamplerAsks) {
    IDirect3DTexture9* raw = nullptr;
    ASSERT_EQ(m_device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &raw), D3D_OK);
    TRef<IDirect3DTexture9> texture = TRef<IDirect3DTexture9>::Adopt(raw);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    *static_cast<uint32_t*>(locked.bits) = 0xFF808080;
    texture->UnlockRect(0);
    ASSERT_EQ(m_device->SetTexture(0, texture.Get()), D3D_OK);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_ZENABLE, 0), D3D_OK);
    RhwVertex quad[6];
    Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFFFFFFFF, quad);
    DrawRhw(quad, 2);
    EXPECT_NEAR(static_cast<int>(ReadBack()[0] & 0xFF), 128, 1);
    // The texture is not locked or set again: the same texel has to read differently because of
    // the sampler state alone. An upload that fixed the texture as sRGB or linear once and for all
    // would fail one of the two checks.
    ASSERT_EQ(m_device->SetSamplerState(0, D3DSAMP_SRGBTEXTURE, 1), D3D_OK);
    DrawRhw(quad, 2);
    EXPECT_NEAR(static_cast<int>(ReadBack()[0] & 0xFF), 55, 1);  // sRGB 0.502 is linear 0.216
}

}  // namespace

// Each case runs twice, and its name ends in /ClipControl or /Flip, so a failure tells at once
// which way of handling the origin it belongs to.
INSTANTIATE_TEST_SUITE_P(GlOrigin, GlDevice, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "ClipControl" : "Flip"; });
