// Shader-token checking as shader creation does it (decode and validate),
// against MojoShader's parser of the same streams and against a plain copy
// of their bytes (the floor: a check can be no cheaper than reading the
// words once); and one null-device call with the call log on (Vl) against
// off (Peer), which is the price of logging; and a frame's clears of the
// back buffer and depth buffer against a memset of the same bytes (the
// floor: a clear writes every byte of its surfaces once).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Gr/D3d9/D3d9Api.h"
#include "Engine/Gr/D3d9/Null/NullControl.h"
#include "Engine/Gr/D3d9/Null/NullD3d9.h"
#include "Engine/Gr/D3d9/Tok/TokBuiltin.h"
#include "Engine/Gr/D3d9/Tok/TokText.h"
#include "Engine/Gr/D3d9/Tok/TokValidate.h"

#if VL_HAVE_MOJOSHADER
#include <mojoshader.h>
#endif

namespace {

std::vector<uint32_t> Assemble(const std::string& text) {
    TArray<uint32_t> words;
    D3d9TokError error;
    if (!D3d9TokAssemble(text.c_str(), &words, &error))
        std::abort();
    return std::vector<uint32_t>(words.begin(), words.end());
}

// Shaders of the sizes the material files and the generator produce: the
// built-ins, a 400-instruction vertex shader and a 200-instruction pixel shader.
const std::vector<std::vector<uint32_t>>& Streams() {
    static std::vector<std::vector<uint32_t>> streams;
    if (!streams.empty())
        return streams;
    for (const D3d9BuiltinEntry& entry : D3D9_BUILTIN_TABLE)
        streams.emplace_back(entry.words, entry.words + entry.count);
    std::string vs = "vs_3_0\ndef c200, 0, 0.5, 1, 2\ndcl_position v0\ndcl_normal v1\ndcl_texcoord v2\n"
                     "dcl_position o0\ndcl_texcoord o1\ndcl_2d s0\n";
    for (int i = 0; i < 100; ++i) {
        vs += "mova a0.x, v2.x\n";
        vs += "dp4 r" + std::to_string(i % 30) + ".x, v0, c" + std::to_string(i % 60) + "[a0.x]\n";
        vs += "mad r" + std::to_string((i + 1) % 30) + ", v1, c200.y, -r" + std::to_string(i % 30) + ".x\n";
        vs += "texldl r31, v2, s0\n";
    }
    vs += "mov o0, r0\nmov o1, r1\n";
    streams.push_back(Assemble(vs));
    std::string ps = "ps_3_0\ndef c0, 0, 0.5, 1, 2\ndcl_texcoord v0\ndcl_2d s0\ndcl_cube s1\n";
    for (int i = 0; i < 50; ++i) {
        ps += "texld r0, v0, s0\nmad_sat r1, r0, c1, -r2_abs\ncmp r2, r1, c0.x, r0\n";
        ps += "dp2add r3.x, r2, c2, c0.z\n";
    }
    ps += "mov oC0, r3\n";
    streams.push_back(Assemble(ps));
    return streams;
}

size_t StreamBytes() {
    size_t bytes = 0;
    for (const auto& words : Streams())
        bytes += words.size() * 4;
    return bytes;
}

void ValidateOwn(benchmark::State& state) {
    const auto& streams = Streams();
    for (auto _ : state) {
        for (const auto& words : streams) {
            D3d9TokInfo info;
            benchmark::DoNotOptimize(
                D3d9TokValidate(words.data(), static_cast<uint32_t>(words.size()), 0, &info, nullptr));
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(StreamBytes()) * state.iterations());
}

void CopyBytes(benchmark::State& state) {
    const auto& streams = Streams();
    std::vector<uint32_t> copy(4096);
    for (auto _ : state) {
        for (const auto& words : streams) {
            std::memcpy(copy.data(), words.data(), words.size() * 4);
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(StreamBytes()) * state.iterations());
}

#if VL_HAVE_MOJOSHADER
void ParseMojo(benchmark::State& state) {
    const auto& streams = Streams();
    for (auto _ : state) {
        for (const auto& words : streams) {
            const MOJOSHADER_parseData* data = MOJOSHADER_parse(
                MOJOSHADER_PROFILE_BYTECODE, nullptr, reinterpret_cast<const unsigned char*>(words.data()),
                static_cast<unsigned>(words.size() * 4), nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr);
            benchmark::DoNotOptimize(data->error_count);
            MOJOSHADER_freeParseData(data);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(StreamBytes()) * state.iterations());
}
#endif

// A device of the null back end with its log on or off.
struct NullRig {
    explicit NullRig(bool log, uint32_t width = 64, uint32_t height = 64) {
        D3d9NullSettings settings;
        D3d9NullGetDefaultSettings(&settings);
        D3d9NullSetSettings(settings);
        d3d = D3d9NullCreate(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS params{};
        params.backBufferWidth = width;
        params.backBufferHeight = height;
        params.backBufferFormat = D3DFMT_X8R8G8B8;
        params.enableAutoDepthStencil = 1;
        params.autoDepthStencilFormat = D3DFMT_D24S8;
        params.swapEffect = D3DSWAPEFFECT_DISCARD;
        params.windowed = 1;
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device);
        control = D3d9NullGetControl(d3d);
        control->LogEnable(log);
    }
    ~NullRig() {
        device->Release();
        d3d->Release();
    }
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    CD3d9NullControl* control = nullptr;
};

void NullCall(benchmark::State& state, bool log) {
    NullRig rig(log);
    uint32_t value = 0;
    for (auto _ : state) {
        rig.device->SetRenderState(D3DRS_ALPHAREF, ++value & 0xFF);
        // The log keeps every line; empty it now and then so that the
        // measure is of writing lines, not of a growing heap.
        if ((value & 0xFFFF) == 0)
            rig.control->LogClear();
    }
}

// The clear of a frame at 1280x800 (colour, depth and stencil), against one
// memset of each surface's bytes.
constexpr uint32_t CLEAR_WIDTH = 1280, CLEAR_HEIGHT = 800;

void NullClearFrame(benchmark::State& state) {
    NullRig rig(false, CLEAR_WIDTH, CLEAR_HEIGHT);
    uint32_t color = 0;
    for (auto _ : state) {
        ++color;
        rig.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000 | color, 1.0f,
                          0);
    }
    state.SetBytesProcessed(static_cast<int64_t>(CLEAR_WIDTH) * CLEAR_HEIGHT * 4 * 2 * state.iterations());
}

void MemsetFrame(benchmark::State& state) {
    std::vector<uint8_t> colour(static_cast<size_t>(CLEAR_WIDTH) * CLEAR_HEIGHT * 4);
    std::vector<uint8_t> depth(colour.size());
    uint8_t value = 0;
    for (auto _ : state) {
        ++value;
        std::memset(colour.data(), value, colour.size());
        std::memset(depth.data(), 0xFF, depth.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(colour.size()) * 2 * state.iterations());
}

// A depth-only clear, as a frame's passes make them: the stencil of every
// pixel is kept. Against a memcpy of as many bytes (one read and one write
// of each, what keeping it by reading each pixel costs), and against a
// memset of them (what a clear of that size costs in memory: the stencil
// here is one value over the surface, as the frames leave it).
void NullClearDepth(benchmark::State& state) {
    NullRig rig(false, CLEAR_WIDTH, CLEAR_HEIGHT);
    float z = 0;
    for (auto _ : state) {
        z = z < 1.0f ? z + 0.001f : 0.0f;
        rig.device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, z, 0);
    }
    state.SetBytesProcessed(static_cast<int64_t>(CLEAR_WIDTH) * CLEAR_HEIGHT * 4 * state.iterations());
}

void CopyDepth(benchmark::State& state) {
    std::vector<uint8_t> depth(static_cast<size_t>(CLEAR_WIDTH) * CLEAR_HEIGHT * 4), other(depth.size(), 1);
    for (auto _ : state) {
        std::memcpy(depth.data(), other.data(), depth.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(depth.size()) * state.iterations());
}

void MemsetDepth(benchmark::State& state) {
    std::vector<uint8_t> depth(static_cast<size_t>(CLEAR_WIDTH) * CLEAR_HEIGHT * 4);
    uint8_t value = 0;
    for (auto _ : state) {
        std::memset(depth.data(), ++value, depth.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(depth.size()) * state.iterations());
}

void NullCallLogged(benchmark::State& state) { NullCall(state, true); }
void NullCallQuiet(benchmark::State& state) { NullCall(state, false); }

}  // namespace

BENCHMARK(ValidateOwn)->Name("D3d9Tok/DecodeValidateVsMojoShader/Vl");
#if VL_HAVE_MOJOSHADER
BENCHMARK(ParseMojo)->Name("D3d9Tok/DecodeValidateVsMojoShader/Peer");
#endif
BENCHMARK(ValidateOwn)->Name("D3d9Tok/DecodeValidateVsMemcpy/Vl");
BENCHMARK(CopyBytes)->Name("D3d9Tok/DecodeValidateVsMemcpy/Peer");
BENCHMARK(NullCallLogged)->Name("D3d9Null/SetRenderStateLogOnVsOff/Vl");
BENCHMARK(NullCallQuiet)->Name("D3d9Null/SetRenderStateLogOnVsOff/Peer");
BENCHMARK(NullClearFrame)->Name("D3d9Null/ClearFrameVsMemset/Vl");
BENCHMARK(MemsetFrame)->Name("D3d9Null/ClearFrameVsMemset/Peer");
BENCHMARK(NullClearDepth)->Name("D3d9Null/ClearDepthKeepStencilVsMemcpy/Vl");
BENCHMARK(CopyDepth)->Name("D3d9Null/ClearDepthKeepStencilVsMemcpy/Peer");
BENCHMARK(NullClearDepth)->Name("D3d9Null/ClearDepthKeepStencilVsMemset/Vl");
BENCHMARK(MemsetDepth)->Name("D3d9Null/ClearDepthKeepStencilVsMemset/Peer");
