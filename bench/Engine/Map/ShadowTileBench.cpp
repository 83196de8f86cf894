// One far-shadow page decoded as the decode jobs do it: a difference-coded
// (mode 2) 64 x 64 tile decompressed, its running sum expanded to depths
// and written as (d, d²) pairs, with the 3 x 3 tent filter or without it
// (when the device draws the map's shadow itself). The peer is the raw
// decompression of the same bytes into the 8200-byte block, which every
// decode must do first; the floor adds what the tile format forces on top
// of it (the sum, the scale, the tent's two passes on both channels) as
// plain loops.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Engine/Map/Format/MapFormatCollide.h"
#include "Engine/Map/Shadow/ShadowTiles.h"
#include "Services/Compress/CmpApi.h"
#include "tests/Engine/Map/Shadow/ShadowTestChunk.h"

namespace {

// A tile of the kind a baked shadow holds: open ground at one depth and
// ridges of nearer ground, in 1/4096 steps.
float RidgeDepth(unsigned, unsigned, unsigned x, unsigned y) {
    const float ridge = static_cast<float>((x * 7 + y * 3) % 23) / 23.0f;
    return ridge > 0.6f ? static_cast<float>(static_cast<int>((0.3f + 0.3f * ridge) * 4096)) / 4096 : 0.75f;
}

struct Tile {
    shadowtest::ShadowFixture fixture{1, 1, 2, 6144.0f, RidgeDepth};
    ShadowTile tile = {2, fixture.tiles[0].byteCount, fixture.tiles[0].bytes};
    std::vector<float> page = std::vector<float>(SHADOW_PAGE_BYTES / sizeof(float));
};

void Decode(benchmark::State& state, bool filter) {
    Tile t;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ShadowDecodeTile(t.tile, filter, t.page.data(), SHADOW_PAGE_PITCH));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * MAP_SHADOW_TILE_RAW_BYTES);
}

void Decode_Vl(benchmark::State& state) { Decode(state, true); }
void DecodeUnfiltered_Vl(benchmark::State& state) { Decode(state, false); }

void Decompress_Peer(benchmark::State& state) {
    Tile t;
    std::vector<uint8_t> raw(MAP_SHADOW_TILE_RAW_BYTES);
    for (auto _ : state) {
        benchmark::DoNotOptimize(CmpDecompress(raw.data(), MAP_SHADOW_TILE_RAW_BYTES, t.tile.bytes, t.tile.byteCount,
                                               nullptr, 0));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * MAP_SHADOW_TILE_RAW_BYTES);
}

void Floor_Peer(benchmark::State& state) {
    Tile t;
    constexpr int N = 64;
    std::vector<uint8_t> raw(MAP_SHADOW_TILE_RAW_BYTES);
    std::vector<float> depth(N * N), across(N * N), acrossSq(N * N);
    for (auto _ : state) {
        CmpDecompress(raw.data(), MAP_SHADOW_TILE_RAW_BYTES, t.tile.bytes, t.tile.byteCount, nullptr, 0);
        float low, high;
        std::memcpy(&low, raw.data(), 4);
        std::memcpy(&high, raw.data() + 4, 4);
        uint16_t sum = 0;
        for (int i = 0; i < N * N; ++i) {
            uint16_t v;
            std::memcpy(&v, raw.data() + 8 + 2 * i, 2);
            sum = static_cast<uint16_t>(sum + v);
            depth[i] = sum == 0xFFFF ? 1.0f : sum / 65534.0f * (high - low) + low;
        }
        // The tent as two plain (1 2 1) / 4 passes over d and d², edges clamped.
        auto clampAt = [](int v) { return v < 0 ? 0 : v >= N ? N - 1 : v; };
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < N; ++x) {
                const float l = depth[y * N + clampAt(x - 1)], c = depth[y * N + x], r = depth[y * N + clampAt(x + 1)];
                across[y * N + x] = (l + 2 * c + r) / 4;
                acrossSq[y * N + x] = (l * l + 2 * c * c + r * r) / 4;
            }
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < N; ++x) {
                const int up = clampAt(y - 1) * N + x, mid = y * N + x, down = clampAt(y + 1) * N + x;
                t.page[(y * N + x) * 2] = (across[up] + 2 * across[mid] + across[down]) / 4;
                t.page[(y * N + x) * 2 + 1] = (acrossSq[up] + 2 * acrossSq[mid] + acrossSq[down]) / 4;
            }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * MAP_SHADOW_TILE_RAW_BYTES);
}

}  // namespace

BENCHMARK(Decode_Vl)->Name("ShadowTile/Mode2Decode/Vl");
BENCHMARK(Decompress_Peer)->Name("ShadowTile/Mode2Decode/Peer");
BENCHMARK(DecodeUnfiltered_Vl)->Name("ShadowTile/Mode2DecodeUnfiltered/Vl");
BENCHMARK(Decompress_Peer)->Name("ShadowTile/Mode2DecodeUnfiltered/Peer");
BENCHMARK(Decode_Vl)->Name("ShadowTile/Mode2DecodeVsFloor/Vl");
BENCHMARK(Floor_Peer)->Name("ShadowTile/Mode2DecodeVsFloor/Peer");
