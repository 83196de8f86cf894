/*
 * Tests the choice of triangles for terrain chunks as a viewer moves. TrnLodWorld builds a grid of
 * chunks over a height formula; Step updates each chunk's distance and level for a viewer and then
 * runs one triangulation over the collected list. CrackFree reads the resulting triangles back and
 * checks coverage and shared edges across the whole map. The tests drive Step along random paths
 * or to fixed points, and since state stays in the chunks between steps, a result can depend on
 * the steps before it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Map/TerrainClient/TrnChunk.h"
#include "Engine/Map/TerrainClient/TrnChunkLod.h"
#include "Engine/Map/TerrainClient/TrnChunkModel.h"

namespace {

constexpr float LOD_X0 = -6144.0f;
constexpr float LOD_Y1 = 6144.0f;

// Rolling hills with a ridge: boxes at every level get non-zero errors.
float LodHeight(int gx, int gy) {
    const float x = float(gx), y = float(gy);
    float h = 300.0f * sinf(x * 0.11f) * cosf(y * 0.07f) + 120.0f * sinf((x + 2 * y) * 0.37f);
    h += 900.0f * expf(-((x - 60) * (x - 60) + (y - 40) * (y - 40)) / 200.0f);
    const unsigned n = unsigned(gx) * 73856093u ^ unsigned(gy) * 19349663u;
    return h + float(n % 97) * 0.5f;
}

// A grid of built chunks over heights of LodHeight; the chunks' height blocks
// are 35 x 35 with the border ring.
class TrnLodWorld {
public:
    // The height storage gets its full size here, 35 x 35 floats per chunk, and must not be
    // resized later: the chunks keep pointers into it.
    TrnLodWorld(unsigned w, unsigned h) : m_w(w), m_h(h), m_heights(w * h * 35 * 35) {
        m_mgr.Init({w * 32, h * 32}, LOD_X0, LOD_Y1);
        m_ctx.gridDims = {w, h};
        for (unsigned cy = 0; cy < h; ++cy) {
            for (unsigned cx = 0; cx < w; ++cx) Build(cx, cy);
        }
    }

    void Build(unsigned cx, unsigned cy) {
        float* block = &m_heights[(cy * m_w + cx) * 35 * 35];
        for (int r = -1; r <= 33; ++r) {
            for (int c = -1; c <= 33; ++c) block[(r + 1) * 35 + c + 1] = LodHeight(int(cx * 32) + c, int(cy * 32) + r);
        }
        CTrnChunk* chunk = m_mgr.Create({cx, cy});
        // Skips one row and one column of the ring, so the pointer is at vertex (0, 0). The
        // corner, error and peak steps below come after this because they work from the chunk's
        // heights.
        chunk->m_heights = block + 35 + 1;
        chunk->SetCorners(chunk->Height(0, 0), chunk->Height(32, 0), chunk->Height(0, 32), chunk->Height(32, 32));
        TrnChunkComputeBoxErrors(chunk);
        TrnChunkComputePeaks(chunk);
        // Step and CrackFree pass over chunks without the built flag. The force flag gets a new
        // chunk triangulated on its first step.
        chunk->FlagSet(CHUNK_FLAG_BUILT | CHUNK_FLAG_FORCE_RETRIANGULATE);
        chunk->FlagClear(CHUNK_FLAG_BOX_TABLES_PENDING);
        m_mgr.LinkNeighbours({cx, cy});
    }

    // One frame of the level-of-detail work for a viewer at p.
    unsigned Step(const Coord3f& p, float radius) {
        for (unsigned cy = 0; cy < m_h; ++cy) {
            for (unsigned cx = 0; cx < m_w; ++cx) {
                CTrnChunk* chunk = m_mgr.Get({cx, cy});
                if (!chunk || !chunk->IsBuilt()) continue;
                TrnChunkUpdateFullDetailRange(chunk, radius, p);
                TrnChunkUpdateLod(chunk, p, &m_ctx.triangulationList);
            }
        }
        // Runs once all chunks have been updated, as a split at a border concerns the neighbour
        // too. The result is 0 when nothing had to change.
        return TrnLodRunTriangulation(&m_mgr, &m_ctx);
    }

    // Checks the drawn triangles of all built chunks: they tile each chunk
    // exactly, and no used vertex lies inside any triangle edge (no T-junction,
    // within a chunk or across a chunk border).
    ::testing::AssertionResult CrackFree() const {
        // One more vertex than cells each way. Column 32 of one chunk and column 0 of the next
        // fall on the same grid point, which is how cracks between chunks come to light.
        const unsigned side = m_w * 32 + 1, sideY = m_h * 32 + 1;
        std::vector<uint8_t> used(side * sideY);
        struct Edge {
            int x0, y0, x1, y1;
        };
        std::vector<Edge> edges;
        for (unsigned cy = 0; cy < m_h; ++cy) {
            for (unsigned cx = 0; cx < m_w; ++cx) {
                const CTrnChunk* chunk = m_mgr.Get({cx, cy});
                if (!chunk || !chunk->IsBuilt()) continue;
                const uint16_t* idx = TrnChunkIndices(chunk);
                long twiceArea = 0;
                for (unsigned t = 0; t < chunk->m_triangleCount; ++t) {
                    int px[3], py[3];
                    for (unsigned k = 0; k < 3; ++k) {
                        const TrnVertPos p = TrnChunkIndexPos(chunk, idx[3 * t + k]);
                        px[k] = int(cx * 32 + p.col), py[k] = int(cy * 32 + p.row);
                        used[py[k] * side + px[k]] = 1;
                    }
                    const long cross = long(px[1] - px[0]) * (py[2] - py[0]) - long(py[1] - py[0]) * (px[2] - px[0]);
                    if (cross == 0) return ::testing::AssertionFailure() << "degenerate triangle in chunk " << cx << "," << cy;
                    twiceArea += labs(cross);
                    for (unsigned k = 0; k < 3; ++k) edges.push_back({px[k], py[k], px[(k + 1) % 3], py[(k + 1) % 3]});
                }
                // Two root triangles of 32 x 32 each give 2048 as twice the area. A gap makes the
                // sum smaller and an overlap makes it larger.
                if (twiceArea != 2 * 32 * 32) {
                    return ::testing::AssertionFailure() << "chunk " << cx << "," << cy << " covers " << twiceArea << "/2 cells";
                }
            }
        }
        // Runs after all chunks are marked, since a vertex of a later chunk may lie on an edge of
        // an earlier one.
        for (const Edge& e : edges) {
            const int dx = e.x1 - e.x0, dy = e.y1 - e.y0;
            // The division yields -1, 0 or 1 for edges along an axis or at 45 degrees, and the
            // walk relies on edges being of that kind. An edge from (0, 0) to (32, 32) is checked
            // at (1, 1) to (31, 31); its ends are left out because they are its own vertices.
            const int steps = std::max(abs(dx), abs(dy));
            for (int s = 1; s < steps; ++s) {
                const int x = e.x0 + dx / steps * s, y = e.y0 + dy / steps * s;
                if (used[y * side + x]) {
                    return ::testing::AssertionFailure() << "T-junction at grid (" << x << "," << y << ") on edge (" << e.x0
                                                         << "," << e.y0 << ")-(" << e.x1 << "," << e.y1 << ")";
                }
            }
        }
        return ::testing::AssertionSuccess();
    }

    Coord3f WorldAt(float gx, float gy, float above) const {
        // y falls as the grid row grows. The height is taken at the cell's whole-number corner, so
        // above is measured from there.
        return {LOD_X0 + gx * 96.0f, LOD_Y1 - gy * 96.0f, LodHeight(int(gx), int(gy)) + above};
    }

    CTrnChunkMgr m_mgr;
    TrnLodContext m_ctx;
    unsigned m_w, m_h;
    std::vector<float> m_heights;
};

TEST(TrnChunkLodTest, RandomCameraPathsLeaveNoCracks) {
    std::mt19937 rng(6201);
    for (unsigned path = 0; path < 16; ++path) {
        TrnLodWorld world(4, 3);
        float gx = float(rng() % 128), gy = float(rng() % 96);
        // Odd paths use a full-detail radius one chunk wide; even paths use none.
        const float radius = path % 2 ? 3072.0f : 0.0f;
        for (unsigned frame = 0; frame < 40; ++frame) {
            // Mostly small moves, sometimes a jump; heights from skimming to high above.
            const bool jump = rng() % 8 == 0;
            const float span = jump ? 96.0f : 6.0f;
            // The random term lies from -1 to 1: 0 gives -1 and 1000 gives 1. The clamp keeps the
            // viewer over the map of 128 x 96 cells.
            gx = std::clamp(gx + (float(rng() % 1001) / 500.0f - 1.0f) * span, 0.0f, 127.0f);
            gy = std::clamp(gy + (float(rng() % 1001) / 500.0f - 1.0f) * span, 0.0f, 95.0f);
            const float above = float(rng() % 4) * float(rng() % 3000) + 10.0f;
            // The same world is used for all 40 frames, so splits and merges left by earlier
            // frames are tested along with new ones.
            world.Step(world.WorldAt(gx, gy, above), radius);
            ASSERT_TRUE(world.CrackFree()) << "path " << path << " frame " << frame;
        }
    }
}

TEST(TrnChunkLodTest, LevelsOfDetailVaryAcrossTheMap) {
    TrnLodWorld world(4, 3);
    world.Step(world.WorldAt(5, 5, 12000), 0.0f);
    unsigned counts[3][4];
    for (unsigned cy = 0; cy < 3; ++cy) {
        for (unsigned cx = 0; cx < 4; ++cx) counts[cy][cx] = world.m_mgr.Get({cx, cy})->m_triangleCount;
    }
    // The viewer is above chunk (0, 0), so the counts must fall with distance towards the far
    // corner. The array is indexed by row first.
    EXPECT_GT(counts[0][0], counts[1][1]);
    EXPECT_GT(counts[1][1], counts[2][3]);
    EXPECT_LT(counts[0][0], TRN_MAX_TRIANGLES) << counts[0][0] << " " << counts[1][1] << " " << counts[2][3];
    EXPECT_GE(counts[2][3], 2u);
    EXPECT_TRUE(world.CrackFree());
    // A still viewer changes nothing.
    EXPECT_EQ(world.Step(world.WorldAt(5, 5, 12000), 0.0f), 0u);
    // Skimming the ground takes the nearest chunk to every cell.
    world.Step(world.WorldAt(5, 5, 5), 0.0f);
    // A chunk covers 2048 half cells, so one triangle per half cell is as fine as it gets.
    EXPECT_EQ(world.m_mgr.Get({0, 0})->m_triangleCount, TRN_MAX_TRIANGLES);
    EXPECT_TRUE(world.CrackFree());
}

TEST(TrnChunkLodTest, FullDetailUsesTheStaticListAndEveryVertex) {
    TrnLodWorld world(3, 3);
    // The viewer is in the middle of chunk (1, 1), 16 cells or 1536 units from its edges, so a
    // radius of 100 reaches no other chunk.
    world.Step(world.WorldAt(48, 48, 20), 100.0f);
    const CTrnChunk* centre = world.m_mgr.Get({1, 1});
    ASSERT_TRUE(centre->FlagTest(CHUNK_FLAG_FULL_DETAIL | CHUNK_FLAG_FULL_INDEX_BUFFER));
    EXPECT_EQ(centre->m_triangleCount, TRN_MAX_TRIANGLES);
    // Compares addresses, not contents: a chunk at full detail points to the one shared list.
    EXPECT_EQ(TrnChunkIndices(centre), TrnFullIndices());
    std::vector<uint8_t> seen(TRN_CHUNK_VERTS);
    for (unsigned i = 0; i < TRN_FULL_INDEX_COUNT; ++i) seen[TrnFullIndices()[i]] = 1;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), long(TRN_CHUNK_VERTS));
    // Rows are 33 vertices long, so 33 lies directly below 0. The first cell is cut along the line
    // from 1 to 33.
    const uint16_t firstCell[6] = {0, 1, 33, 1, 34, 33};
    for (unsigned i = 0; i < 6; ++i) EXPECT_EQ(TrnFullIndices()[i], firstCell[i]);
    EXPECT_FALSE(world.m_mgr.Get({0, 0})->FlagTest(CHUNK_FLAG_FULL_DETAIL));
    // The centre now uses every vertex on its borders, so this fails unless the neighbours have
    // split to meet them.
    EXPECT_TRUE(world.CrackFree());
    // Leaving the radius drops full detail again.
    world.Step(world.WorldAt(2, 2, 20), 100.0f);
    EXPECT_FALSE(world.m_mgr.Get({1, 1})->FlagTest(CHUNK_FLAG_FULL_DETAIL | CHUNK_FLAG_INSIDE_DETAIL_RADIUS));
    EXPECT_TRUE(world.CrackFree());
}

TEST(TrnChunkLodTest, FullDetailRangeReportsCrossings) {
    TrnLodWorld world(2, 1);
    CTrnChunk* chunk = world.m_mgr.Get({0, 0});
    // Viewer 1000 units east of the chunk's east edge.
    const Coord3f p = {LOD_X0 + 3072 + 1000, LOD_Y1 - 10, 0};
    EXPECT_FALSE(TrnChunkUpdateFullDetailRange(chunk, 500.0f, p));
    EXPECT_FLOAT_EQ(chunk->m_distance, 1000.0f);
    // The call returns true just when the viewer's side of the radius changes. With the viewer
    // still, 500 is outside as before, 1500 crosses in, a second 1500 changes nothing and 900
    // crosses out. The flag bits in the mask are set and cleared together.
    EXPECT_TRUE(TrnChunkUpdateFullDetailRange(chunk, 1500.0f, p));
    EXPECT_EQ(chunk->m_flags & 0x206020u, 0x206020u);
    EXPECT_FALSE(TrnChunkUpdateFullDetailRange(chunk, 1500.0f, p));
    EXPECT_TRUE(TrnChunkUpdateFullDetailRange(chunk, 900.0f, p));
    EXPECT_EQ(chunk->m_flags & 0x206020u, 0u);
}

TEST(TrnChunkLodTest, FarChunkIsTwoRootTriangles) {
    TrnLodWorld world(1, 1);
    CTrnChunk* chunk = world.m_mgr.Get({0, 0});
    uint8_t* errors = chunk->ErrorField();
    // With the errors from the hills left in place, distance alone might not bring the chunk down
    // to its two root triangles.
    for (unsigned b = 0; b < TRN_SPLITTABLE_BOXES; ++b) errors[b] = 0;
    world.Step({LOD_X0 + 1e6f, LOD_Y1, 0}, 0.0f);
    ASSERT_EQ(chunk->m_triangleCount, 2u);
    const uint16_t expected[6] = {1, 2, 0, 3, 0, 2};
    for (unsigned i = 0; i < 6; ++i) EXPECT_EQ(TrnChunkIndices(chunk)[i], expected[i]);
    // A box error above 40 splits even far away.
    errors[0] = 41;
    // The viewer does not move, so without this flag the new error would not be sure to lead to a
    // new triangulation.
    world.m_mgr.Get({0, 0})->FlagSet(CHUNK_FLAG_FORCE_RETRIANGULATE);
    world.Step({LOD_X0 + 1e6f, LOD_Y1, 0}, 0.0f);
    // Box 0 has split once, into four leaves, and with their errors at 0 they split no further.
    EXPECT_EQ(chunk->m_current->LeafCount(), 4u);
}

}  // namespace
