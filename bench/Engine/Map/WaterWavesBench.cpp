// The water step's transforms: the three in-place inverse transforms of a
// 64 x 64 field (heights and the two displacements) that every simulation
// step runs, against FFTW's planned two-dimensional transform of the same
// arrays. Each iteration starts from the same spectra on both sides. The
// floor pair does what the wave model asks of its transform, written
// plainly: radix 2 with bit-reversed reordering and the 32-entry twiddle
// table, rows then columns, one complex value at a time.

#include <benchmark/benchmark.h>

#include <fftw3.h>

#include <complex>
#include <cstring>
#include <random>

#include "Engine/Map/Water/WaterWaves.h"

namespace {

struct CSpectra {
    WaterComplex source[3][WATER_CELLS];
    CSpectra() {
        std::mt19937 random(7);
        std::normal_distribution<float> normal(0.0f, 1.0f);
        for (auto& field : source)
            for (WaterComplex& v : field)
                v = {normal(random), normal(random)};
    }
};
const CSpectra& Spectra() {
    static const CSpectra spectra;
    return spectra;
}

void Transforms_Vl(benchmark::State& state) {
    WaterComplex twiddles[WATER_TWIDDLES];
    WaterFillTwiddles(twiddles);
    alignas(16) static WaterComplex fields[3][WATER_CELLS];
    for (auto _ : state) {
        for (unsigned i = 0; i < 3; ++i) {
            std::memcpy(fields[i], Spectra().source[i], WATER_BUFFER_BYTES);
            WaterInverseTransform(fields[i], twiddles);
        }
        benchmark::DoNotOptimize(fields);
        benchmark::ClobberMemory();
    }
}

void Transforms_Peer(benchmark::State& state) {
    fftwf_complex* fields[3];
    for (auto& f : fields)
        f = fftwf_alloc_complex(WATER_CELLS);
    fftwf_plan plan = fftwf_plan_dft_2d(WATER_N, WATER_N, fields[0], fields[0], FFTW_BACKWARD, FFTW_MEASURE);
    for (auto _ : state) {
        for (unsigned i = 0; i < 3; ++i) {
            std::memcpy(fields[i], Spectra().source[i], WATER_BUFFER_BYTES);
            fftwf_execute_dft(plan, fields[i], fields[i]);
        }
        benchmark::DoNotOptimize(fields[0]);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(plan);
    for (auto& f : fields)
        fftwf_free(f);
}

// The textbook radix-2 transform of 64 values a stride apart.
void PlainTransform(std::complex<float>* v, unsigned stride, const std::complex<float>* twiddles) {
    for (unsigned i = 0, j = 0; i < WATER_N; ++i) {
        if (i < j)
            std::swap(v[i * stride], v[j * stride]);
        unsigned bit = WATER_N >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j |= bit;
    }
    for (unsigned len = 2; len <= WATER_N; len *= 2)
        for (unsigned block = 0; block < WATER_N; block += len)
            for (unsigned k = 0; k < len / 2; ++k) {
                const std::complex<float> w = k ? twiddles[k * (WATER_N / len) - 1] : 1.0f;
                std::complex<float>& a = v[(block + k) * stride];
                std::complex<float>& b = v[(block + k + len / 2) * stride];
                const std::complex<float> t = b * w;
                b = a - t;
                a = a + t;
            }
}

void TransformsFloor_Peer(benchmark::State& state) {
    WaterComplex table[WATER_TWIDDLES];
    WaterFillTwiddles(table);
    std::complex<float> twiddles[WATER_TWIDDLES];
    for (unsigned i = 0; i < WATER_TWIDDLES; ++i)
        twiddles[i] = {table[i].re, table[i].im};
    static std::complex<float> fields[3][WATER_CELLS];
    for (auto _ : state) {
        for (unsigned i = 0; i < 3; ++i) {
            std::memcpy(fields[i], Spectra().source[i], WATER_BUFFER_BYTES);
            for (unsigned r = 0; r < WATER_N; ++r)
                PlainTransform(fields[i] + r * WATER_N, 1, twiddles);
            for (unsigned c = 0; c < WATER_N; ++c)
                PlainTransform(fields[i] + c, WATER_N, twiddles);
        }
        benchmark::DoNotOptimize(fields);
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(Transforms_Vl)->Name("WaterStep/TransformsVsFloor/Vl");
BENCHMARK(TransformsFloor_Peer)->Name("WaterStep/TransformsVsFloor/Peer");
BENCHMARK(Transforms_Vl)->Name("WaterStep/Transforms/Vl");
BENCHMARK(Transforms_Peer)->Name("WaterStep/Transforms/Peer");
