// Many small draws into one colour and depth target on the OpenGL device, as
// a frame of the world and the interface makes them: a clear, 128 depth-
// tested quads from user memory through a vertex and a pixel shader, a
// present and the wait for the GPU (Vl),
// against the same draws made on plain GL with the target attached once and
// each draw's vertices streamed into one buffer, what any draw from user
// memory costs (Peer, on the same kind of context). The target is the
// game's 1280 x 800 with a depth and stencil surface. Both wait for the GPU
// at the end of the frame the same way, polling a fence as the device's
// event query does: the pair compares real time.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Core/Platform/Common/Handle.h"
#include "Engine/Gr/D3d9/D3d9Api.h"
#include "Engine/Gr/D3d9/Gl/GlContext.h"
#include "Engine/Gr/D3d9/Gl/GlD3d9.h"
#include "Engine/Gr/D3d9/Gl/GlFuncs.h"
#include "Engine/Gr/D3d9/Tok/TokText.h"
#include "bench/Support/BenchPlatform.h"

namespace {

// Two benchmark functions draw the same vertex list, which Quads builds before timing starts, so
// the gap between them comes from the path between a draw call and the GPU. DeviceDraws goes
// through the Direct3D 9 interface, PlainGlDraws through GL calls on a context it makes and
// destroys itself. Each creates its objects, repeats clear, draws and wait, and releases them
// after the loop. An iteration ends once the GPU has caught up, so no work carries over into the
// next one.
constexpr uint32_t WIDTH = 1280, HEIGHT = 800;
constexpr uint32_t DRAWS = 128;
// Side of a quad in pixels. Quads steps 38 across and 180 down, both more than 32, so no two quads
// overlap.
constexpr float QUAD = 32.0f;

// Both paths read this layout by byte offset: position at 0, colour at 16, stride 20. A changed
// field must be carried into ELEMENTS and the VertexAttribPointer calls.
struct Coloured {
    float x, y, z, w;  // clip space
    uint32_t color;
};

// Six corners a quad, spread over the target, nearer ones later (each
// passes the depth test).
std::vector<Coloured> Quads() {
    std::vector<Coloured> quads;
    // Pixel 0 maps to -1 and pixel 1280 to 1: x = 8 gives 8 / 1280 * 2 - 1 = -0.9875.
    const auto clipX = [](float x) { return x / WIDTH * 2.0f - 1.0f; };
    // Turned over, since pixel rows count downwards and clip space upwards: y = 20 gives 0.95.
    const auto clipY = [](float y) { return 1.0f - y / HEIGHT * 2.0f; };
    for (uint32_t i = 0; i < DRAWS; ++i) {
        // Four rows of 32. The last quad, i = 127, starts at (1186, 560) and ends at (1218, 592),
        // still inside the target.
        const float x = static_cast<float>(i % 32) * 38.0f + 8.0f, y = static_cast<float>(i / 32) * 180.0f + 20.0f;
        // Dividing by DRAWS + 1 keeps z strictly between 0 and 1, from about 0.992 for the first
        // quad to 0.008 for the last.
        const float z = 1.0f - static_cast<float>(i + 1) / (DRAWS + 1);
        // The mask keeps the product out of the alpha byte: 127 * 0x030507 needs 25 bits.
        const uint32_t color = 0xFF000000u | (i * 0x030507u & 0xFFFFFFu);
        const Coloured corners[4] = {{clipX(x), clipY(y), z, 1, color},
                                     {clipX(x + QUAD), clipY(y), z, 1, color},
                                     {clipX(x), clipY(y + QUAD), z, 1, color},
                                     {clipX(x + QUAD), clipY(y + QUAD), z, 1, color}};
        // Two triangles that share the edge between corners 1 and 2, wound the same way.
        const int order[6] = {0, 1, 2, 1, 3, 2};
        for (int k : order)
            quads.push_back(corners[k]);
    }
    return quads;
}

void DeviceDraws(benchmark::State& state) {
    BenchPlatformStartup();
    TRef<IDirect3D9> d3d = TRef<IDirect3D9>::Adopt(D3d9GlCreate(D3D_SDK_VERSION));
    D3DPRESENT_PARAMETERS params{};
    params.backBufferWidth = WIDTH;
    params.backBufferHeight = HEIGHT;
    params.backBufferFormat = D3DFMT_X8R8G8B8;
    params.backBufferCount = 1;
    params.swapEffect = D3DSWAPEFFECT_DISCARD;
    params.windowed = 1;
    params.enableAutoDepthStencil = 1;
    params.autoDepthStencilFormat = D3DFMT_D24S8;
    IDirect3DDevice9* raw = nullptr;
    // The pointer is tested first because the call goes through it. A machine without the device
    // gets a skipped benchmark, not a crash.
    if (!d3d || d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &raw) != D3D_OK) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    TRef<IDirect3DDevice9> device = TRef<IDirect3DDevice9>::Adopt(raw);
    IDirect3DQuery9* done = nullptr;
    device->CreateQuery(D3DQUERYTYPE_EVENT, &done);
    const std::vector<Coloured> quads = Quads();
    TArray<uint32_t> vsWords, psWords;
    D3d9TokError error;
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    // The order matters: the create calls read the words that the two assemblies before them fill.
    if (!D3d9TokAssemble("vs_2_0\ndcl_position v0\ndcl_color v1\nmov oPos, v0\nmov oD0, v1\n", &vsWords, &error) ||
        !D3d9TokAssemble("ps_2_0\ndcl v0\nmov oC0, v0\n", &psWords, &error) ||
        device->CreateVertexShader(vsWords.Data(), vsWords.Count(), &vs) != D3D_OK ||
        device->CreatePixelShader(psWords.Data(), psWords.Count(), &ps) != D3D_OK) {
        state.SkipWithError("the shaders were not made");
        return;
    }
    TRef<IDirect3DVertexShader9> heldVs = TRef<IDirect3DVertexShader9>::Adopt(vs);
    TRef<IDirect3DPixelShader9> heldPs = TRef<IDirect3DPixelShader9>::Adopt(ps);
    // Offsets 0 and 16 are those of x and color in Coloured, and the usages match the dcl lines of
    // the vertex shader.
    static const D3DVERTEXELEMENT9 ELEMENTS[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0},
                                                 {0, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                                 D3DDECL_END};
    IDirect3DVertexDeclaration9* decl = nullptr;
    device->CreateVertexDeclaration(ELEMENTS, &decl);
    TRef<IDirect3DVertexDeclaration9> heldDecl = TRef<IDirect3DVertexDeclaration9>::Adopt(decl);
    device->SetVertexDeclaration(decl);
    device->SetVertexShader(vs);
    device->SetPixelShader(ps);
    device->SetRenderState(D3DRS_ZENABLE, 1);
    device->SetRenderState(D3DRS_ZWRITEENABLE, 1);
    device->SetRenderState(D3DRS_CULLMODE, 1);
    for (auto _ : state) {
        // Depth is cleared to the far end, 1.0, so even the farthest quad at about 0.992 passes.
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        // Quad i starts at vertex i * 6; two triangles are 6 vertices of 20 bytes, so each call
        // hands over 120 bytes.
        for (uint32_t i = 0; i < DRAWS; ++i)
            device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, &quads[i * 6], sizeof(Coloured));
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        // Issued after the present, so that the event completes behind everything the frame has
        // queued.
        done->Issue(D3DISSUE_END);
        // The flush flag pushes queued commands out; without it the event could stay unsubmitted
        // while this loop spins.
        while (done->GetData(nullptr, 0, D3DGETDATA_FLUSH) == D3D_FALSE) {
        }
    }
    state.counters["draws"] = DRAWS;
    done->Release();
}

// Direct3D depth runs from 0 to 1 and GL clip depth from -1 to 1, hence z * 2 - 1; subtracting 1
// instead of w is right because Quads sets w to 1. The colour's bytes lie in memory as B, G, R, A,
// and the swizzle puts red first again.
constexpr const char* PLAIN_VS = R"(#version 330
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec4 aColor;
out vec4 vColor;
void main() {
    gl_Position = vec4(aPosition.xy, aPosition.z * 2.0 - 1.0, aPosition.w);
    vColor = aColor.bgra;
}
)";
constexpr const char* PLAIN_FS = R"(#version 330
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; }
)";

GLuint Compile(const GlFuncs& gl, GLenum type, const char* text) {
    const GLuint shader = gl.CreateShader(type);
    gl.ShaderSource(shader, 1, &text, nullptr);
    gl.CompileShader(shader);
    return shader;
}

void PlainGlDraws(benchmark::State& state) {
    GlContextFailure failure;
    CGlContext* context = GlContextCreateSurfaceless(&failure);
    if (!context || !context->MakeCurrent()) {
        state.SkipWithError(failure.reason);
        return;
    }
    const GlFuncs& gl = context->Funcs();
    GLuint color = 0, depth = 0, fbo = 0, vao = 0, buffer = 0;
    gl.GenTextures(1, &color);
    gl.BindTexture(GL_TEXTURE_2D, color);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, WIDTH, HEIGHT, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    gl.GenTextures(1, &depth);
    gl.BindTexture(GL_TEXTURE_2D, depth);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, WIDTH, HEIGHT, 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8,
                  nullptr);
    gl.GenFramebuffers(1, &fbo);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    // One combined attachment serves both the depth and the stencil clear.
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
    const GLuint program = gl.CreateProgram();
    const GLuint vs = Compile(gl, GL_VERTEX_SHADER, PLAIN_VS), fs = Compile(gl, GL_FRAGMENT_SHADER, PLAIN_FS);
    gl.AttachShader(program, vs);
    gl.AttachShader(program, fs);
    gl.LinkProgram(program);
    gl.UseProgram(program);
    gl.GenVertexArrays(1, &vao);
    // Bound before the attribute calls because the vertex array object records the enabled
    // attributes and their pointers.
    gl.BindVertexArray(vao);
    gl.GenBuffers(1, &buffer);
    gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
    gl.EnableVertexAttribArray(0);
    gl.EnableVertexAttribArray(1);
    gl.Viewport(0, 0, WIDTH, HEIGHT);
    gl.Enable(GL_DEPTH_TEST);
    // GL starts with GL_LESS; Direct3D's default comparison is less-or-equal, so this gives both
    // sides the same test.
    gl.DepthFunc(GL_LEQUAL);
    const std::vector<Coloured> quads = Quads();
    for (auto _ : state) {
        gl.ClearColor(0, 0, 0, 1);
        gl.ClearDepth(1.0);
        gl.ClearStencil(0);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        for (uint32_t i = 0; i < DRAWS; ++i) {
            // Respecifying the whole store lets the driver give the buffer fresh memory instead of
            // waiting for earlier draws that still read the old contents.
            gl.BufferData(GL_ARRAY_BUFFER, 6 * sizeof(Coloured), &quads[i * 6], GL_STREAM_DRAW);
            gl.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(Coloured), nullptr);
            // Normalised, so bytes 0 to 255 reach the shader as 0 to 1. The pointer argument is an
            // offset into the bound buffer.
            gl.VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Coloured),
                                   reinterpret_cast<const void*>(static_cast<uintptr_t>(16)));
            gl.DrawArrays(GL_TRIANGLES, 0, 6);
        }
        // The wait the device's event query makes: a fence, polled.
        const GLsync fence = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        // A zero timeout makes each call a poll, and the flush bit gets the fence itself
        // submitted.
        while (gl.ClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 0) == GL_TIMEOUT_EXPIRED) {
        }
        // Each frame makes a new fence, so each must be deleted or they would pile up over the
        // iterations.
        gl.DeleteSync(fence);
    }
    state.counters["draws"] = DRAWS;
    gl.DeleteBuffers(1, &buffer);
    gl.DeleteVertexArrays(1, &vao);
    gl.DeleteProgram(program);
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    gl.DeleteFramebuffers(1, &fbo);
    gl.DeleteTextures(1, &color);
    gl.DeleteTextures(1, &depth);
    // Follows the deletions, which need the context current; gl must not be used once the context
    // is destroyed.
    context->ReleaseCurrent();
    GlContextDestroy(context);
}

}  // namespace

BENCHMARK(DeviceDraws)->Name("D3d9Gl/DrawsIntoOneTargetVsPlainGl/Vl")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainGlDraws)->Name("D3d9Gl/DrawsIntoOneTargetVsPlainGl/Peer")->Unit(benchmark::kMillisecond)->UseRealTime();
