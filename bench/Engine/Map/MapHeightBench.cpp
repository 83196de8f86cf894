// Terrain heights at points: 4096 points over a 256 x 256-vertex terrain
// (8 x 8 chunks of 35 x 35 blocks) through the terrain's point query, against
// the plain loop a user would write over one row-major array of the same
// heights (bilinear over the tile, no chunks), and against that loop with the
// bounds test, chunk lookup and triangle split the query must make (the floor
// of what the query can cost). Every side sums what it reads.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "Engine/Map/Terrain/TrnTerrain.h"

namespace {

constexpr unsigned VERTS = 256;
constexpr unsigned CHUNKS = VERTS / MAP_CHUNK_SIZE;
constexpr unsigned POINTS = 4096;

float Height(int c, int r) { return 50.0f * std::sin(c * 0.1f) * std::cos(r * 0.13f); }

struct CTerrainWorld {
    std::vector<float> blocks;          // chunk after chunk, 35 x 35 each
    std::vector<const float*> heights;  // per chunk: local vertex (0, 0)
    std::vector<float> grid;            // (VERTS + 1)^2, row-major
    std::vector<float> xs, ys;
    MapRect rect = {0, 0, VERTS * TRN_TILE_SIZE, VERTS * TRN_TILE_SIZE};

    CTerrainWorld() {
        blocks.resize(CHUNKS * CHUNKS * TRN_CHUNK_HEIGHTS);
        for (unsigned cy = 0; cy < CHUNKS; ++cy)
            for (unsigned cx = 0; cx < CHUNKS; ++cx)
                for (int i = 0; i < 35; ++i)
                    for (int j = 0; j < 35; ++j)
                        blocks[(cy * CHUNKS + cx) * TRN_CHUNK_HEIGHTS + 35 * i + j] =
                            Height(static_cast<int>(32 * cx) + j - 1, static_cast<int>(32 * cy) + i - 1);
        for (unsigned i = 0; i < CHUNKS * CHUNKS; ++i)
            heights.push_back(&blocks[i * TRN_CHUNK_HEIGHTS + 36]);
        for (unsigned r = 0; r <= VERTS; ++r)
            for (unsigned c = 0; c <= VERTS; ++c)
                grid.push_back(Height(static_cast<int>(c), static_cast<int>(r)));
        std::mt19937 random(11);
        std::uniform_real_distribution<float> u(0, VERTS * TRN_TILE_SIZE - 1);
        for (unsigned i = 0; i < POINTS; ++i) {
            xs.push_back(u(random));
            ys.push_back(u(random));
        }
    }
};

void HeightAtPoint_Vl(benchmark::State& state) {
    const CTerrainWorld world;
    const TrnPinView view = {world.heights.data(), {CHUNKS, CHUNKS}, world.rect};
    for (auto _ : state) {
        float sum = 0;
        for (unsigned i = 0; i < POINTS; ++i) {
            float h;
            TrnHeightAtPoint(view, world.xs[i], world.ys[i], &h);
            sum += h;
        }
        benchmark::DoNotOptimize(sum);
    }
}

void HeightAtPoint_Peer(benchmark::State& state) {
    const CTerrainWorld world;
    for (auto _ : state) {
        float sum = 0;
        for (unsigned i = 0; i < POINTS; ++i) {
            const float u = world.xs[i] / TRN_TILE_SIZE;
            const float v = (world.rect.y1 - world.ys[i]) / TRN_TILE_SIZE;
            const unsigned c = static_cast<unsigned>(u), r = static_cast<unsigned>(v);
            const float fx = u - c, fy = v - r;
            const float* row = &world.grid[r * (VERTS + 1) + c];
            const float top = row[0] + (row[1] - row[0]) * fx;
            const float bottom = row[VERTS + 1] + (row[VERTS + 2] - row[VERTS + 1]) * fx;
            sum += top + (bottom - top) * fy;
        }
        benchmark::DoNotOptimize(sum);
    }
}

// The same loop with what the terrain's query must do besides: the bounds
// test, the chunk lookup through the per-chunk pointers (a chunk may be
// unpinned) and the choice between the tile's two triangles.
void HeightAtPointChunked_Peer(benchmark::State& state) {
    const CTerrainWorld world;
    const MapRect& rect = world.rect;
    constexpr unsigned MAX_TILE = VERTS - 1;
    for (auto _ : state) {
        float sum = 0;
        for (unsigned i = 0; i < POINTS; ++i) {
            const float x = world.xs[i], y = world.ys[i];
            if (!(x >= rect.x0 && x < rect.x1 && y >= rect.y0 && y < rect.y1))
                continue;
            const float u = (x - rect.x0) / TRN_TILE_SIZE;
            const float v = (rect.y1 - y) / TRN_TILE_SIZE;
            const unsigned c = u < MAX_TILE ? static_cast<unsigned>(u) : MAX_TILE;
            const unsigned r = v < MAX_TILE ? static_cast<unsigned>(v) : MAX_TILE;
            const float* p = world.heights[CHUNKS * (r / 32) + c / 32];
            if (!p)
                continue;
            p += TRN_CHUNK_STRIDE * (r % 32) + c % 32;
            const float fx = u - c, fy = v - r;
            sum += fx + fy < 1 ? p[0] + (p[1] - p[0]) * fx + (p[35] - p[0]) * fy
                               : p[36] + (p[35] - p[36]) * (1 - fx) + (p[1] - p[36]) * (1 - fy);
        }
        benchmark::DoNotOptimize(sum);
    }
}

}  // namespace

BENCHMARK(HeightAtPoint_Vl)->Name("TrnHeightAtPoint/Vl");
BENCHMARK(HeightAtPoint_Peer)->Name("TrnHeightAtPoint/Peer");
BENCHMARK(HeightAtPoint_Vl)->Name("TrnHeightAtPointChunked/Vl");
BENCHMARK(HeightAtPointChunked_Peer)->Name("TrnHeightAtPointChunked/Peer");
