// The cube-map blend of a moving cross-fade over the whole result: six
// calls, each writing the next face (64 x 64 texels and three more levels)
// from a source and a target day image with 8-bit fixed-point weights. The
// peer is the plain loop a program without the module would run over the
// same bytes: each byte lerped in floats and rounded.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Map/CubeMap/CubeMap.h"

namespace {

constexpr uint32_t SIDE = CUBE_MAP_RESULT_SIZE;
constexpr unsigned LEVELS = CUBE_MAP_RESULT_LEVELS;

CubeMapSample MakeCube(uint8_t seed) {
    CubeMapSample sample;
    sample.bits = ImgMemAllocCube(GR_FORMAT_ARGB_8888, {SIDE, SIDE}, LEVELS, MemCategoryGetMapTex());
    sample.format = GR_FORMAT_ARGB_8888;
    sample.size = SIDE;
    sample.levels = LEVELS;
    sample.ready = true;
    for (unsigned face = 0; face < CUBE_MAP_FACES; ++face)
        for (unsigned level = 0; level < LEVELS; ++level) {
            const uint32_t bytes = (SIDE >> level) * (SIDE >> level) * 4;
            for (uint32_t i = 0; i < bytes; ++i)
                sample.bits[face][level][i] = static_cast<uint8_t>(i * 7 + face * 31 + seed);
        }
    return sample;
}

uint32_t CubeBytes() {
    uint32_t bytes = 0;
    for (unsigned level = 0; level < LEVELS; ++level)
        bytes += (SIDE >> level) * (SIDE >> level) * 4;
    return bytes * CUBE_MAP_FACES;
}

void SixFaces_Vl(benchmark::State& state) {
    CubeMapSample source = MakeCube(1), target = MakeCube(90), result = MakeCube(0);
    float a = 0.3f;
    for (auto _ : state) {
        for (unsigned face = 0; face < CUBE_MAP_FACES; ++face)
            benchmark::DoNotOptimize(CubeMapLerp(&result, source, source, target, target, a, 1.0f));
        benchmark::DoNotOptimize(result.bits[0][0][0]);
        a = a < 0.9f ? a + 0.001f : 0.3f;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * CubeBytes());
    CubeMapSampleFree(&source);
    CubeMapSampleFree(&target);
    CubeMapSampleFree(&result);
}

void SixFaces_Peer(benchmark::State& state) {
    const uint32_t bytes = CubeBytes();
    std::vector<uint8_t> source(bytes), target(bytes), result(bytes);
    for (uint32_t i = 0; i < bytes; ++i) {
        source[i] = static_cast<uint8_t>(i * 7 + 1);
        target[i] = static_cast<uint8_t>(i * 7 + 90);
    }
    float a = 0.3f;
    for (auto _ : state) {
        for (uint32_t i = 0; i < bytes; ++i)
            result[i] = static_cast<uint8_t>(source[i] * a + target[i] * (1.0f - a) + 0.5f);
        benchmark::DoNotOptimize(result.data());
        a = a < 0.9f ? a + 0.001f : 0.3f;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}

}  // namespace

BENCHMARK(SixFaces_Vl)->Name("CubeMapLerp/SixFaces/Vl");
BENCHMARK(SixFaces_Peer)->Name("CubeMapLerp/SixFaces/Peer");
