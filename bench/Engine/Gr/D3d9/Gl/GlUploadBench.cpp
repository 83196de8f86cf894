// Managed textures on the OpenGL device: sixteen small locks a frame and a
// draw that samples the texture, the device sending only the dirty
// rectangles when the draw needs them (Vl), against an upload of the whole
// level at every unlock, as a layer without dirty tracking would do it
// (Peer, plain GL on the same kind of context). Both wait for the GPU at the
// end of the frame, and the device does its GL work on its own thread, so
// the pair compares real time. On Mesa's llvmpipe what is measured is the
// copying (run with LP_NUM_THREADS=2, as the GL tests do).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Core/Platform/Common/Handle.h"
#include "Engine/Gr/D3d9/D3d9Api.h"
#include "Engine/Gr/D3d9/Gl/GlContext.h"
#include "Engine/Gr/D3d9/Gl/GlD3d9.h"
#include "Engine/Gr/D3d9/Gl/GlFuncs.h"
#include "bench/Support/BenchPlatform.h"

namespace {

// Texture uploads are timed in two pairs, with a blended overlay frame measured beside them. In
// the first pair small rectangles of a 256 x 256 texture change each frame: Frame writes them
// through locks and then draws, while the GL side edits a copy in memory and sends the whole level
// each time. In the second pair a full mip chain is created, filled and destroyed in each
// iteration. The device benchmarks finish an iteration by polling an event query, the GL ones by
// calling glFinish.
constexpr uint32_t SIZE = 256;
// Sixteen rectangles of 16 x 16 texels at 4 bytes come to 16 KB of changed data a frame; sending
// the whole level sixteen times comes to 4 MB.
constexpr uint32_t LOCKS = 16;
constexpr uint32_t RECT = 16;

struct Vertex {
    float x, y, z, rhw;
    float u, v;
};
// Describes Vertex: a transformed position, then one texture coordinate set of two floats, 24
// bytes in all. The two must change together, since draws pass sizeof(Vertex) as the stride.
constexpr uint32_t FVF = D3DFVF_XYZRHW | (1u << D3DFVF_TEXCOUNT_SHIFT);

// Writes one frame's rectangles and waits for the GPU. The texture must already be set on the
// device, because the draw is what makes the pending rectangles needed.
void Frame(IDirect3DDevice9* device, IDirect3DTexture9* texture, IDirect3DQuery9* done, uint32_t frame) {
    for (uint32_t i = 0; i < LOCKS; ++i) {
        // The remainder stays below 240, so the rectangle's far edge is at most 255 and lies
        // inside the level. The position moves with the frame: lock 0 is at (0, 0) in frame 0 and
        // at (16, 8) in frame 1. Wrapping of the unsigned sum does not break the range.
        const int32_t x = static_cast<int32_t>((i * 37 + frame * 16) % (SIZE - RECT));
        const int32_t y = static_cast<int32_t>((i * 53 + frame * 8) % (SIZE - RECT));
        const D3d9Rect rect{x, y, x + static_cast<int32_t>(RECT), y + static_cast<int32_t>(RECT)};
        D3DLOCKED_RECT locked{};
        texture->LockRect(0, &locked, &rect, 0);
        // With a rectangle given, bits points at the rectangle's own corner, while pitch is still
        // the distance between rows of the level. memset keeps the low byte of the value, so frame
        // 250 with lock 10 writes 4.
        for (uint32_t row = 0; row < RECT; ++row)
            std::memset(static_cast<uint8_t*>(locked.bits) + row * locked.pitch, static_cast<int>(frame + i), RECT * 4);
        texture->UnlockRect(0);
    }
    // Strip order, so four vertices make two triangles: an 8 x 8 pixel quad spanning the whole
    // texture.
    static const Vertex QUAD[4] = {{0, 0, 0, 1, 0, 0}, {8, 0, 0, 1, 1, 0}, {0, 8, 0, 1, 0, 1}, {8, 8, 0, 1, 1, 1}};
    device->BeginScene();
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, QUAD, sizeof(Vertex));
    device->EndScene();
    // Issued after the draw, so the wait also covers the uploads that the draw brought about.
    done->Issue(D3DISSUE_END);
    while (done->GetData(nullptr, 0, D3DGETDATA_FLUSH) == D3D_FALSE) {
    }
}

void LazyDirtyRects(benchmark::State& state) {
    BenchPlatformStartup();
    TRef<IDirect3D9> d3d = TRef<IDirect3D9>::Adopt(D3d9GlCreate(D3D_SDK_VERSION));
    D3DPRESENT_PARAMETERS params{};
    params.backBufferWidth = params.backBufferHeight = 64;
    params.backBufferFormat = D3DFMT_X8R8G8B8;
    params.backBufferCount = 1;
    params.swapEffect = D3DSWAPEFFECT_DISCARD;
    params.windowed = 1;
    IDirect3DDevice9* raw = nullptr;
    if (!d3d || d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &raw) != D3D_OK) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    TRef<IDirect3DDevice9> device = TRef<IDirect3DDevice9>::Adopt(raw);
    IDirect3DTexture9* texture = nullptr;
    device->CreateTexture(SIZE, SIZE, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
    IDirect3DQuery9* done = nullptr;
    device->CreateQuery(D3DQUERYTYPE_EVENT, &done);
    // Bound once for the whole run; the locks in Frame change its contents, not the binding.
    device->SetTexture(0, texture);
    device->SetFVF(FVF);
    device->SetRenderState(D3DRS_ZENABLE, 0);
    uint32_t frame = 0;
    for (auto _ : state)
        Frame(device.Get(), texture, done, frame++);
    // These two are plain pointers and are released by hand, while the device that made them is
    // still held.
    done->Release();
    texture->Release();
}

void UploadPerUnlock(benchmark::State& state) {
    GlContextFailure failure;
    CGlContext* context = GlContextCreateSurfaceless(&failure);
    if (!context || !context->MakeCurrent()) {
        state.SkipWithError(failure.reason);
        return;
    }
    const GlFuncs& gl = context->Funcs();
    // The memory copy of the level. It starts as zeros, and each frame's writes stay in it for
    // later uploads.
    std::vector<uint8_t> shadow(SIZE * SIZE * 4);
    GLuint texture = 0, fbo = 0, target = 0;
    gl.GenTextures(1, &texture);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, SIZE, SIZE, 0, GL_BGRA, GL_UNSIGNED_BYTE, shadow.data());
    gl.GenTextures(1, &target);
    gl.BindTexture(GL_TEXTURE_2D, target);
    // A small colour target that gives the clear at the end of each frame something to write to.
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    gl.GenFramebuffers(1, &fbo);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    // Creating the target left it bound, and TexSubImage2D writes to the bound texture, so the
    // sampled one has to be bound again.
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    uint32_t frame = 0;
    for (auto _ : state) {
        for (uint32_t i = 0; i < LOCKS; ++i) {
            // The same positions as in Frame, so both sides change the same texels.
            const uint32_t x = (i * 37 + frame * 16) % (SIZE - RECT), y = (i * 53 + frame * 8) % (SIZE - RECT);
            // The offset counts in whole rows of the level: lock 1 of frame 0 is at (37, 53), so
            // its first row starts at (53 * 256 + 37) * 4 = 54420.
            for (uint32_t row = 0; row < RECT; ++row)
                std::memset(shadow.data() + ((y + row) * SIZE + x) * 4, static_cast<int>(frame + i), RECT * 4);
            // Sends all 262144 bytes although the edit touched 1024 of them; this is the cost
            // being compared.
            gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, SIZE, SIZE, GL_BGRA, GL_UNSIGNED_BYTE, shadow.data());
        }
        gl.Clear(GL_COLOR_BUFFER_BIT);
        // Blocks until the uploads and the clear have completed, so they are counted in this
        // iteration.
        gl.Finish();
        ++frame;
    }
    gl.DeleteFramebuffers(1, &fbo);
    gl.DeleteTextures(1, &texture);
    gl.DeleteTextures(1, &target);
    context->ReleaseCurrent();
    GlContextDestroy(context);
}

// A new managed texture with its whole chain of levels, as a loader makes
// one: each level locked, filled and unlocked, then one draw that samples it
// and the wait for the GPU (Vl), against the same levels handed to plain GL
// one glTexImage2D each (Peer).
constexpr uint32_t CHAIN_LEVELS = 9;  // 256 x 256 down to 1 x 1

// Times the whole life of a texture, from creation to release. The nine levels hold 87381 texels,
// or 349524 bytes.
void NewMippedTexture(benchmark::State& state) {
    BenchPlatformStartup();
    TRef<IDirect3D9> d3d = TRef<IDirect3D9>::Adopt(D3d9GlCreate(D3D_SDK_VERSION));
    D3DPRESENT_PARAMETERS params{};
    params.backBufferWidth = params.backBufferHeight = 64;
    params.backBufferFormat = D3DFMT_X8R8G8B8;
    params.backBufferCount = 1;
    params.swapEffect = D3DSWAPEFFECT_DISCARD;
    params.windowed = 1;
    IDirect3DDevice9* raw = nullptr;
    if (!d3d || d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &raw) != D3D_OK) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    TRef<IDirect3DDevice9> device = TRef<IDirect3DDevice9>::Adopt(raw);
    IDirect3DQuery9* done = nullptr;
    device->CreateQuery(D3DQUERYTYPE_EVENT, &done);
    device->SetFVF(FVF);
    device->SetRenderState(D3DRS_ZENABLE, 0);
    static const Vertex QUAD[4] = {{0, 0, 0, 1, 0, 0}, {8, 0, 0, 1, 1, 0}, {0, 8, 0, 1, 0, 1}, {8, 8, 0, 1, 1, 1}};
    uint32_t made = 0;
    for (auto _ : state) {
        IDirect3DTexture9* texture = nullptr;
        // The benchmark library does not leave the loop by itself after SkipWithError, hence the
        // break; done is still released below.
        if (device->CreateTexture(SIZE, SIZE, CHAIN_LEVELS, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture) != D3D_OK) {
            state.SkipWithError("no texture");
            break;
        }
        for (uint32_t level = 0; level < CHAIN_LEVELS; ++level) {
            D3DLOCKED_RECT locked{};
            texture->LockRect(level, &locked, nullptr, 0);
            // The side halves with each level: 256 at level 0, 128 at level 1 and 1 at level 8.
            const uint32_t side = SIZE >> level;
            // Goes row by row because the pitch is the device's choice and may be more than side *
            // 4.
            for (uint32_t row = 0; row < side; ++row)
                std::memset(static_cast<uint8_t*>(locked.bits) + row * locked.pitch, static_cast<int>(made + level),
                            side * 4);
            texture->UnlockRect(level);
        }
        device->SetTexture(0, texture);
        device->BeginScene();
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, QUAD, sizeof(Vertex));
        device->EndScene();
        done->Issue(D3DISSUE_END);
        while (done->GetData(nullptr, 0, D3DGETDATA_FLUSH) == D3D_FALSE) {
        }
        // A bound texture is also referenced by the device. Unbinding first lets the release below
        // drop the last reference, so the texture's end falls inside its own iteration.
        device->SetTexture(0, nullptr);
        texture->Release();
        ++made;
    }
    done->Release();
}

void TexImageChain(benchmark::State& state) {
    GlContextFailure failure;
    CGlContext* context = GlContextCreateSurfaceless(&failure);
    if (!context || !context->MakeCurrent()) {
        state.SkipWithError(failure.reason);
        return;
    }
    const GlFuncs& gl = context->Funcs();
    // Sized for level 0 and reused for the smaller ones, which is possible because glTexImage2D
    // has taken its copy of the data when it returns.
    std::vector<uint8_t> texels(SIZE * SIZE * 4);
    uint32_t made = 0;
    for (auto _ : state) {
        GLuint texture = 0;
        gl.GenTextures(1, &texture);
        gl.BindTexture(GL_TEXTURE_2D, texture);
        for (uint32_t level = 0; level < CHAIN_LEVELS; ++level) {
            const uint32_t side = SIZE >> level;
            // Levels are packed tightly from the start of the buffer. Rows are side * 4 bytes, a
            // multiple of GL's default unpack alignment of 4, so no padding is expected.
            std::memset(texels.data(), static_cast<int>(made + level), size_t{side} * side * 4);
            gl.TexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGBA8, static_cast<GLsizei>(side),
                          static_cast<GLsizei>(side), 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
        }
        // Comes before the deletion, so that the uploads are carried out and timed, not dropped
        // with the texture.
        gl.Finish();
        gl.DeleteTextures(1, &texture);
        ++made;
    }
    context->ReleaseCurrent();
    GlContextDestroy(context);
}

// The frame time of a scene like the overlay golden's, larger: a clear, 64
// pre-transformed quads with blending, a present, and the wait for the GPU
// (reported alone: there is no peer to set beside it).
void OverlayFrame(benchmark::State& state) {
    BenchPlatformStartup();
    TRef<IDirect3D9> d3d = TRef<IDirect3D9>::Adopt(D3d9GlCreate(D3D_SDK_VERSION));
    D3DPRESENT_PARAMETERS params{};
    params.backBufferWidth = params.backBufferHeight = SIZE;
    params.backBufferFormat = D3DFMT_X8R8G8B8;
    params.backBufferCount = 1;
    params.swapEffect = D3DSWAPEFFECT_DISCARD;
    params.windowed = 1;
    IDirect3DDevice9* raw = nullptr;
    if (!d3d || d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &raw) != D3D_OK) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    TRef<IDirect3DDevice9> device = TRef<IDirect3DDevice9>::Adopt(raw);
    IDirect3DQuery9* done = nullptr;
    device->CreateQuery(D3DQUERYTYPE_EVENT, &done);
    // Unlike Vertex it carries a colour and no texture coordinates. The colour at offset 16
    // follows the order that the FVF set below implies.
    struct Coloured {
        float x, y, z, rhw;
        uint32_t color;
    };
    std::vector<Coloured> quads;
    for (uint32_t i = 0; i < 64; ++i) {
        // Quads are 48 wide but 32 apart, so each overlaps its neighbours by 16 pixels and
        // blending has earlier quads to mix with. The last column starts at 224 and runs to 272,
        // past the 256-pixel target, where it is clipped.
        const float x = static_cast<float>(i % 8) * 32.0f, y = static_cast<float>(i / 8) * 32.0f;
        // Alpha is 0x80, about half, so the quads are translucent.
        const uint32_t color = 0x80000000u | (i * 0x030507u & 0xFFFFFFu);
        const Coloured corners[4] = {{x, y, 0, 1, color}, {x + 48, y, 0, 1, color}, {x, y + 48, 0, 1, color},
                                     {x + 48, y + 48, 0, 1, color}};
        const int order[6] = {0, 1, 2, 1, 3, 2};
        for (int k : order)
            quads.push_back(corners[k]);
    }
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    // No depth surface was asked for, so the quads are layered by draw order alone.
    device->SetRenderState(D3DRS_ZENABLE, 0);
    device->SetRenderState(D3DRS_CULLMODE, 1);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRS_SRCBLEND, 5);
    device->SetRenderState(D3DRS_DESTBLEND, 6);
    for (auto _ : state) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        for (uint32_t i = 0; i < 64; ++i)
            device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, &quads[i * 6], sizeof(Coloured));
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        // Follows the present, so the measured frame includes it.
        done->Issue(D3DISSUE_END);
        while (done->GetData(nullptr, 0, D3DGETDATA_FLUSH) == D3D_FALSE) {
        }
    }
    done->Release();
}

}  // namespace

// Wall time is used because the waiting and the device's own thread would be misjudged by the
// caller's CPU time.
BENCHMARK(OverlayFrame)->Name("D3d9Gl/OverlaySceneFrame256")->UseRealTime();
BENCHMARK(LazyDirtyRects)->Name("D3d9Gl/ManagedTextureLocksLazyVsPerUnlock/Vl")->UseRealTime();
BENCHMARK(UploadPerUnlock)->Name("D3d9Gl/ManagedTextureLocksLazyVsPerUnlock/Peer")->UseRealTime();
BENCHMARK(NewMippedTexture)->Name("D3d9Gl/NewMippedTextureVsTexImage/Vl")->UseRealTime();
BENCHMARK(TexImageChain)->Name("D3d9Gl/NewMippedTextureVsTexImage/Peer")->UseRealTime();
