// Chunk builds: 12 chunks (4 x 3) of hilly terrain chosen for a viewer 6000
// units above one corner, each rebuilt per iteration through level of detail,
// crack-free triangulation, the index list and the compact vertex buffer
// (position, normal, three texture sets), against writing the full-grid
// buffers of the same chunks (all 1089 vertices and the 6144-entry index
// list), which is what a terrain without level of detail uploads.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Engine/Gr/GrFvf.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Map/TerrainClient/TrnChunk.h"
#include "Engine/Map/TerrainClient/TrnChunkGeo.h"
#include "Engine/Map/TerrainClient/TrnChunkLod.h"
#include "Engine/Map/TerrainClient/TrnChunkModel.h"

namespace {

// Twelve chunks in all. Both benchmarks build the same world before their timed loop, so only the
// per-chunk work in the loop is measured.
constexpr unsigned BENCH_W = 4, BENCH_H = 3;

// Takes grid coordinates of the whole map, not of one chunk, so neighbours agree on their shared
// edge: column 32 of chunk 0 and column 0 of chunk 1 both sample gx = 32.
float BenchHeight(int gx, int gy) {
    const float x = float(gx), y = float(gy);
    return 300.0f * sinf(x * 0.11f) * cosf(y * 0.07f) + 120.0f * sinf((x + 2 * y) * 0.37f);
}

struct CChunkBuildWorld {
    CTrnChunkMgr mgr;
    TrnLodContext ctx;
    // Each chunk has 35 x 35 samples: its 33 x 33 vertices and a border one sample wide. The
    // chunks keep pointers into this storage, so it must not be resized after the constructor.
    std::vector<float> heights = std::vector<float>(BENCH_W * BENCH_H * 35 * 35);
    TrnVertexFormat format{};
    std::vector<uint8_t> vertices = std::vector<uint8_t>(TRN_CHUNK_VERTS * CHUNK_MAX_VERT_SIZE);
    std::vector<uint16_t> indices = std::vector<uint16_t>(TRN_FULL_INDEX_COUNT);
    const uint8_t material[2] = {4, 8};

    CChunkBuildWorld() {
        mgr.Init({BENCH_W * 32, BENCH_H * 32}, 0.0f, BENCH_H * TRN_CHUNK_WORLD);
        ctx.gridDims = {BENCH_W, BENCH_H};
        TrnVertexFormatFromWord(GR_FVF_POSITION | GR_FVF_NORMAL | 0x700, &format);
        for (unsigned cy = 0; cy < BENCH_H; ++cy) {
            for (unsigned cx = 0; cx < BENCH_W; ++cx) {
                // Blocks lie row by row: chunk (1, 2) is block 2 * 4 + 1 = 9 and starts at float
                // 11025.
                float* block = &heights[(cy * BENCH_W + cx) * 35 * 35];
                for (int r = -1; r <= 33; ++r)
                    for (int c = -1; c <= 33; ++c)
                        block[(r + 1) * 35 + c + 1] = BenchHeight(int(cx * 32) + c, int(cy * 32) + r);
                CTrnChunk* chunk = mgr.Create({cx, cy});
                // Skips the border: sample (0, 0) was stored at (0 + 1) * 35 + 0 + 1 = 36. This
                // must come before SetCorners, whose arguments are read through Height.
                chunk->m_heights = block + 36;
                chunk->SetCorners(chunk->Height(0, 0), chunk->Height(32, 0), chunk->Height(0, 32), chunk->Height(32, 32));
                TrnChunkComputeBoxErrors(chunk);
                TrnChunkComputePeaks(chunk);
                chunk->FlagSet(CHUNK_FLAG_BUILT);
                // Chunks are created in row order, so the neighbours to the right and in the next
                // row do not exist yet; those links can only be made when their own turn comes.
                mgr.LinkNeighbours({cx, cy});
            }
        }
    }
};

void ChunkBuild_Vl(benchmark::State& state) {
    CChunkBuildWorld world;
    const Coord3f viewer = {100.0f, BENCH_H * TRN_CHUNK_WORLD - 100.0f, 6000.0f};
    TArray<uint16_t> list;
    for (auto _ : state) {
        for (unsigned cy = 0; cy < BENCH_H; ++cy) {
            for (unsigned cx = 0; cx < BENCH_W; ++cx) {
                CTrnChunk* chunk = world.mgr.Get({cx, cy});
                // Neither the terrain nor the viewer changes between iterations, so without this
                // flag later iterations could find nothing to rebuild.
                chunk->FlagSet(CHUNK_FLAG_FORCE_RETRIANGULATE);
                TrnChunkUpdateLod(chunk, viewer, &world.ctx.triangulationList);
            }
        }
        // Runs once, after the loop above has offered every chunk to the shared list, and before
        // any chunk's indices are read below.
        TrnLodRunTriangulation(&world.mgr, &world.ctx);
        unsigned written = 0;
        for (unsigned cy = 0; cy < BENCH_H; ++cy) {
            for (unsigned cx = 0; cx < BENCH_W; ++cx) {
                const CTrnChunk* chunk = world.mgr.Get({cx, cy});
                // Refilled for each chunk with three indices per triangle, so 100 triangles give
                // 300 entries.
                list.Assign(TrnChunkIndices(chunk), chunk->m_triangleCount * 3);
                written += TrnChunkWriteVertices(chunk, world.format, world.material, false, &list, world.vertices.data());
                benchmark::DoNotOptimize(list.Data());
            }
        }
        benchmark::DoNotOptimize(written);
        benchmark::ClobberMemory();
    }
    // An item is one chunk, 12 per iteration, so both sides report comparable rates.
    state.SetItemsProcessed(int64_t(state.iterations()) * BENCH_W * BENCH_H);
}

// Needs no level of detail or triangulation first: the writer gets true and no list, and the index
// list is the same for every chunk.
void ChunkBuild_Peer(benchmark::State& state) {
    CChunkBuildWorld world;
    for (auto _ : state) {
        unsigned written = 0;
        for (unsigned cy = 0; cy < BENCH_H; ++cy) {
            for (unsigned cx = 0; cx < BENCH_W; ++cx) {
                const CTrnChunk* chunk = world.mgr.Get({cx, cy});
                written += TrnChunkWriteVertices(chunk, world.format, world.material, true, nullptr, world.vertices.data());
                // 32 x 32 cells of two triangles make the 6144 entries, 12288 bytes copied per
                // chunk.
                memcpy(world.indices.data(), TrnFullIndices(), TRN_FULL_INDEX_COUNT * sizeof(uint16_t));
                benchmark::DoNotOptimize(world.indices.data());
            }
        }
        benchmark::DoNotOptimize(written);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * BENCH_W * BENCH_H);
}

}  // namespace

BENCHMARK(ChunkBuild_Vl)->Name("TrnChunkBuild/Vl");
BENCHMARK(ChunkBuild_Peer)->Name("TrnChunkBuild/Peer");
