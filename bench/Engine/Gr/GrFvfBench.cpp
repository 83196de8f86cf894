// Vertex conversion: the specialised converters against the general routine
// they are compiled from (the same bytes, branches decided at run time), and
// against a plain copy of the same vertices (the floor of any conversion).
// Three common triples: a float tangent frame packed into words, a model's
// extra texture sets dropped, and skinned vertices baked through two
// weighted group matrices.

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "Core/Basics/MathTypes.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrFvfConvert.h"
#include "bench/Support/BenchPlatform.h"

namespace {

constexpr uint32_t VERTICES = 4096;

struct Triple {
    uint32_t dest;
    uint32_t source;
    bool transform;
};

constexpr uint32_t P = GR_FVF_POSITION, I = GR_FVF_GROUP, N = GR_FVF_NORMAL, T = GR_FVF_TANGENT,
                   B = GR_FVF_BITANGENT, F = GR_FVF_TANGENT_FRAME;
constexpr Triple FRAME = {P | F | 0x300, P | N | T | B | 0x300, false};
constexpr Triple DROP = {P | N, P | N | 0x300, false};
constexpr Triple SKIN = {P | N, P | I | N | 0x300, true};

// Vertices of finite floats and group bytes below 4.
struct Data {
    explicit Data(const Triple& triple) : triple(triple) {
        BenchPlatformStartup();
        std::mt19937 rng(5);
        source.resize(size_t{VERTICES} * GrFvfCalcStride(triple.source));
        dest.resize(size_t{VERTICES} * GrFvfCalcStride(triple.dest));
        std::uniform_real_distribution<float> unit(-1, 1);
        for (size_t i = 0; i + 4 <= source.size(); i += 4) {
            const float value = unit(rng);
            std::memcpy(&source[i], &value, 4);
        }
        if (triple.source & I) {
            const uint32_t stride = GrFvfCalcStride(triple.source);
            for (uint32_t v = 0; v < VERTICES; ++v)
                std::memset(&source[v * stride + GrFvfGroupOffset(triple.source)], static_cast<int>(v & 3), 4);
        }
        for (Matrix43& m : matrices) {
            for (auto& row : m.m) {
                for (float& x : row)
                    x = unit(rng);
            }
        }
    }
    Triple triple;
    std::vector<uint8_t> source;
    std::vector<uint8_t> dest;
    const uint32_t map[4] = {0, 1, 2, 3};
    Matrix43 matrices[4];
};

void Finish(benchmark::State& state, const Data& data) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * VERTICES);
    benchmark::DoNotOptimize(data.dest.data());
}

void Fast(benchmark::State& state, const Triple& triple) {
    Data data(triple);
    for (auto _ : state) {
        ConvertFvf(data.dest.data(), 0, triple.dest, data.source.data(), triple.source, VERTICES, data.map, 4,
                   triple.transform ? data.matrices : nullptr, triple.transform, 0);
        benchmark::ClobberMemory();
    }
    Finish(state, data);
}

void General(benchmark::State& state, const Triple& triple) {
    Data data(triple);
    for (auto _ : state) {
        GrFvfConvertGeneral(data.dest.data(), triple.dest, data.source.data(), triple.source, VERTICES, data.map, 4,
                            triple.transform ? data.matrices : nullptr, triple.transform, 0);
        benchmark::ClobberMemory();
    }
    Finish(state, data);
}

// The same source bytes copied: what moving the vertices costs at least.
void Copy(benchmark::State& state, const Triple& triple) {
    Data data(triple);
    std::vector<uint8_t> copy(data.source.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), data.source.data(), copy.size());
        benchmark::ClobberMemory();
    }
    Finish(state, data);
}

// Each side repeated, its repetitions interleaved with the others', so the
// ratio is of medians.
void Stable(benchmark::internal::Benchmark* b) { b->MinWarmUpTime(0.05)->Repetitions(5); }

#define GR_FVF_PAIRS(name, triple)                                                                  \
    BENCHMARK_CAPTURE(Fast, name, triple)->Name("BM_FvfGeneral" #name "/Vl")->Apply(Stable);        \
    BENCHMARK_CAPTURE(General, name, triple)->Name("BM_FvfGeneral" #name "/Peer")->Apply(Stable);   \
    BENCHMARK_CAPTURE(Fast, name##Floor, triple)->Name("BM_FvfCopy" #name "/Vl")->Apply(Stable);    \
    BENCHMARK_CAPTURE(Copy, name, triple)->Name("BM_FvfCopy" #name "/Peer")->Apply(Stable)

GR_FVF_PAIRS(Frame, FRAME);
GR_FVF_PAIRS(Drop, DROP);
GR_FVF_PAIRS(Skin, SKIN);

}  // namespace
