/*
 * Drives a terrain client over a synthetic height field and checks what it requests, builds and
 * hands to the renderer. A viewer update moves the active square of chunks, creates or drops
 * records, queues build tasks and sets the budget; steps then spend that budget on the queued
 * work. Finished geometry leaves through the map hooks, where recording functions copy it into
 * file-level storage and count live handles. The fixture installs those hooks before a test and
 * destroys the client before removing them, so the count must return to zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <limits>
#include <vector>

#include "Engine/Gr/GrFvf.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Map/TerrainClient/TrnChunkModel.h"
#include "Engine/Map/TerrainClient/TrnClient.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestDataHome.h"

namespace {

// Wider than the 9 columns that the default radius of 8 covers from a corner, so the square's left
// edge has room to move.
constexpr unsigned CLIENT_CHUNKS = 12;

// The render code's side of chunk geometry: keeps the bytes it is handed.
struct TrnRecordedGeometry {
    uint32_t fvf;
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    float bounds[7];
};
// Chunks hold raw pointers to these records as handles. Owning each through a unique_ptr keeps its
// address fixed when the vector grows.
std::vector<std::unique_ptr<TrnRecordedGeometry>> s_trnGeometries;
unsigned s_trnGeometryLive = 0;

void* TrnRecordGeometry(uint32_t fvf, unsigned vertexCount, const void* vertices, unsigned indexCount,
                        const uint16_t* indices, const float bounds[7]) {
    auto g = std::make_unique<TrnRecordedGeometry>();
    g->fvf = fvf;
    const auto* bytes = static_cast<const uint8_t*>(vertices);
    // The size in bytes depends on the vertex format, so the stride is computed from the format
    // handed in.
    g->vertices.assign(bytes, bytes + vertexCount * GrFvfCalcStride(fvf));
    g->indices.assign(indices, indices + indexCount);
    std::copy(bounds, bounds + 7, g->bounds);
    s_trnGeometries.push_back(std::move(g));
    ++s_trnGeometryLive;
    return s_trnGeometries.back().get();
}
// Only the count drops; the record and its bytes stay until the next SetUp clears the list.
void TrnReleaseGeometry(void*) { --s_trnGeometryLive; }

// A 12 x 12-chunk terrain whose rectangle starts at (0, 0); chunk (1, 1) is marked "no build".
class TrnClientTest : public TestDataHome {
protected:
    void SetUp() override {
        TestDataHome::SetUp();
        // Sized once, before the pins are taken: a later resize could move the samples and leave
        // the pins dangling.
        m_blocks.resize(CLIENT_CHUNKS * CLIENT_CHUNKS * 35 * 35);
        for (unsigned cy = 0; cy < CLIENT_CHUNKS; ++cy) {
            for (unsigned cx = 0; cx < CLIENT_CHUNKS; ++cx) {
                float* block = &m_blocks[(cy * CLIENT_CHUNKS + cx) * 35 * 35];
                for (int r = -1; r <= 33; ++r) {
                    for (int c = -1; c <= 33; ++c) {
                        // Heights depend on the sample's position in the whole terrain, so chunks
                        // agree where they overlap: column 32 of one is column 0 of the next. The
                        // cast to int comes before c is added, because in unsigned arithmetic
                        // column -1 of chunk 0 would wrap.
                        const float x = float(int(cx * 32) + c), y = float(int(cy * 32) + r);
                        block[(r + 1) * 35 + c + 1] = 250.0f * sinf(x * 0.09f) * cosf(y * 0.12f) + 40.0f * sinf(x * 0.5f + y);
                    }
                }
                // 36 = 35 + 1 skips the border row and the border column, so the pin names sample
                // (0, 0).
                m_pins.push_back(block + 36);
            }
        }
        const float side = CLIENT_CHUNKS * TRN_CHUNK_WORLD;
        TrnClientTerrain terrain = {{m_pins.data(), {CLIENT_CHUNKS, CLIENT_CHUNKS}, {0, 0, side, side}}, &Flags, nullptr, nullptr};
        m_client = std::make_unique<CTrnClient>(terrain);
        s_trnGeometries.clear();
        s_trnGeometryLive = 0;
        m_hooks.terrainGeometryCreate = &TrnRecordGeometry;
        m_hooks.terrainGeometryRelease = &TrnReleaseGeometry;
        MapHooksSet(&m_hooks);
    }
    void TearDown() override {
        // The client goes first, while the hooks are still set, so that its releases reach the
        // counter checked next.
        m_client.reset();
        EXPECT_EQ(s_trnGeometryLive, 0u);
        MapHooksSet(nullptr);
        TestDataHome::TearDown();
    }
    MapHooks m_hooks{};
    static uint32_t Flags(void*, Coord2u chunk) { return chunk.x == 1 && chunk.y == 1 ? TRN_CHUNK_FLAG_NO_BUILD : 0; }
    // World point of chunk-space coordinates (fractions of chunks from the top-left corner).
    static Coord3f At(float cx, float cy, float z = 3000.0f) {
        // Rows count down from the top edge while world y grows upward: row 0.2 lies at y = 11.8 *
        // 3072 = 36249.6.
        return {cx * TRN_CHUNK_WORLD, CLIENT_CHUNKS * TRN_CHUNK_WORLD - cy * TRN_CHUNK_WORLD, z};
    }
    unsigned Records() {
        unsigned n = 0;
        for (unsigned y = 0; y < CLIENT_CHUNKS; ++y)
            for (unsigned x = 0; x < CLIENT_CHUNKS; ++x) n += m_client->GetChunks().Get({x, y}) != nullptr;
        return n;
    }

    std::vector<float> m_blocks;
    std::vector<const float*> m_pins;
    std::unique_ptr<CTrnClient> m_client;
};

// The distance is divided by the chunk side and rounded: 20000 / 3072 = 6.51 gives 7, and 5000 /
// 3072 = 1.63 is raised to the minimum of 3. Infinity gets the minimum like NaN, whereas a huge
// finite distance gets the maximum, 128.
TEST_F(TrnClientTest, ViewRadiusComesFromTheSwapDistanceClamped) {
    const struct {
        float distance;
        unsigned radius;
    } cases[] = {{10000.0f, 3}, {5000.0f, 3}, {20000.0f, 7}, {30000.0f, 10}, {0.0f, 3}, {-5e9f, 3}, {std::numeric_limits<float>::quiet_NaN(), 3},
                 {std::numeric_limits<float>::infinity(), 3}, {1e30f, 128}};
    for (const auto& c : cases) {
        m_client->SetViewRadius(c.distance);
        EXPECT_EQ(m_client->GetViewRadius(), c.radius) << c.distance;
    }
}

TEST_F(TrnClientTest, TheSquareFollowsTheViewerChunkByChunk) {
    m_client->ViewerUpdate(At(0.2f, 0.2f), At(0.2f, 0.3f), true);
    // A reference, so the checks after later updates read the moved rectangle. Its x1 and y1 are
    // exclusive: a viewer in chunk 0 with radius 8 covers 0 to 8, so they are 9.
    const TrnChunkRect& r = m_client->GetActiveRect();
    EXPECT_EQ(r.x0, 0u);
    EXPECT_EQ(r.y0, 0u);
    EXPECT_EQ(r.x1, 9u);
    EXPECT_EQ(r.y1, 9u);
    EXPECT_EQ(Records(), 81u);
    // The no-build chunk has a record but no tasks.
    EXPECT_EQ(m_client->GetChunks().Get({1, 1})->m_flags, CHUNK_FLAGS_INITIAL);
    EXPECT_EQ(m_client->GetTasks().Count(TASK_BUILD), 80u);

    // One chunk east: column 0 is released (the viewer is past the radius), column 9 requested.
    m_client->ViewerUpdate(At(8.5f, 0.2f), At(8.5f, 0.3f), true);
    EXPECT_EQ(r.x0, 0u);
    // In column 9 the left edge becomes 9 - 8 = 1, and the right edge 9 + 8 + 1 = 18 is cut to the
    // terrain's 12.
    m_client->ViewerUpdate(At(9.5f, 0.2f), At(9.5f, 0.3f), true);
    EXPECT_EQ(r.x0, 1u);
    EXPECT_EQ(r.x1, 12u);
    EXPECT_EQ(m_client->GetChunks().Get({0, 0}), nullptr);
    EXPECT_NE(m_client->GetChunks().Get({11, 8}), nullptr);
    EXPECT_EQ(Records(), 11u * 9u);
}

TEST_F(TrnClientTest, AViewerFarOffTheTerrainStandsBeyondItsEdge) {
    // Far positions (and none at all) keep to cells whose chunk arithmetic fits.
    const float far = 1e30f, none = std::numeric_limits<float>::quiet_NaN();
    const struct {
        Coord3f pos;
        TrnChunkRect rect;
    } cases[] = {{{far, -far, 0}, {12, 12, 12, 12}}, {{-far, far, 0}, {0, 0, 0, 0}}, {{none, none, 0}, {0, 0, 0, 0}},
                 {At(11.5f, 0.5f), {3, 0, 12, 9}}};
    // Past an edge the rectangle is empty but still within the grid, and a step has to cope with
    // that as well.
    for (const auto& c : cases) {
        m_client->ViewerUpdate(c.pos, c.pos, true);
        m_client->Step(0);
        const TrnChunkRect& r = m_client->GetActiveRect();
        EXPECT_EQ(r.x0, c.rect.x0) << c.pos.x;
        EXPECT_EQ(r.y0, c.rect.y0) << c.pos.x;
        EXPECT_EQ(r.x1, c.rect.x1) << c.pos.x;
        EXPECT_EQ(r.y1, c.rect.y1) << c.pos.x;
    }
}

TEST_F(TrnClientTest, BudgetFollowsTheViewerMoves) {
    m_client->ViewerUpdate(At(3.2f, 3.2f), At(3.2f, 3.3f), true);
    EXPECT_EQ(m_client->GetCurrentBudget(), TRN_BUDGET_UNLIMITED);  // from the initial far position
    // Only the horizontal move counts: z also falls from 3000 to 0, which would make this one 3162
    // long, more than the 2000 that lifts the budget below.
    m_client->ViewerUpdate({At(3.2f, 3.2f).x + 1000, At(3.2f, 3.2f).y, 0}, {}, true);
    EXPECT_EQ(m_client->GetCurrentBudget(), 3);
    // Moves are measured from the previous update, so this one is 3000 - 1000 = 2000.
    m_client->ViewerUpdate({At(3.2f, 3.2f).x + 3000, At(3.2f, 3.2f).y, 0}, {}, true);
    EXPECT_EQ(m_client->GetCurrentBudget(), TRN_BUDGET_UNLIMITED);
    // A viewer update without a step keeps the larger value for the next one.
    m_client->ViewerUpdate({At(3.2f, 3.2f).x + 3100, At(3.2f, 3.2f).y, 0}, {}, false);
    m_client->ViewerUpdate({At(3.2f, 3.2f).x + 3200, At(3.2f, 3.2f).y, 0}, {}, true);
    EXPECT_EQ(m_client->GetCurrentBudget(), 3);
    // The argument picks an entry by index and takes effect at once; index 3 is already out of
    // range.
    m_client->SetBudget(1);
    EXPECT_EQ(m_client->GetCurrentBudget(), 5);
    EXPECT_ASSERTION(m_client->SetBudget(3), "budget < MAP_TERRAIN_BUDGETS");
}

TEST_F(TrnClientTest, StepsSpendTheirBudgetAndResume) {
    // Radius 3 around chunk 5 covers chunks 2 to 8, or 7 x 7 = 49. The no-build chunk (1, 1) lies
    // outside, so the counts below need no exception.
    m_client->SetViewRadius(3072.0f * 3);
    m_client->ViewerUpdate(At(5.5f, 5.5f), At(5.5f, 5.6f), true);
    const uint64_t before = m_client->GetStats().unitsSpent;
    m_client->Step(3);
    const uint64_t spent = m_client->GetStats().unitsSpent - before;
    // 3000 units: build phase 0 (120) and phase 1 (970) twice, then phase 0 of a third: 2300; phase 1 does not fit.
    EXPECT_EQ(spent, 2u * 120 + 2u * 970 + 120);
    // A chunk counts as built after phase 0, so the third is included although its phase 1 is
    // still due.
    EXPECT_EQ(m_client->GetStats().chunksBuilt, 3u);
    m_client->Step(3);
    // The second step resumes with the third chunk's phase 1 (970), does both phases of a fourth
    // (1090) and phase 0 of a fifth (120): 2180 units, and the remaining 820 do not cover another
    // 970.
    EXPECT_EQ(m_client->GetStats().chunksBuilt, 5u);
    // Unlimited steps finish the square: every chunk built, modeled and installed.
    for (unsigned i = 0; i < 4 && m_client->GetTasks().Total(); ++i) m_client->Step(TRN_BUDGET_UNLIMITED);
    EXPECT_EQ(m_client->GetTasks().Total(), 0u);
    EXPECT_EQ(m_client->GetStats().chunksBuilt, 49u);
    EXPECT_EQ(m_client->GetStats().chunksModeled, 49u);
    uint64_t drawn = 0, full = 0;
    m_client->CountTriangles(&drawn, &full);
    EXPECT_EQ(full, 49u * TRN_MAX_TRIANGLES);
    EXPECT_GT(drawn, 0u);
    EXPECT_LT(drawn, full);
    EXPECT_FALSE(m_client->GetChunks().Get({5, 5})->FlagTest(CHUNK_FLAG_AWAITING_INSTALL));
    // Every modeled chunk handed its geometry over: 32-byte vertices whose heights are the terrain's.
    const CTrnChunk* far = m_client->GetChunks().Get({2, 2});
    ASSERT_NE(far->m_geometry, nullptr);
    const auto* g = static_cast<const TrnRecordedGeometry*>(far->m_geometry);
    EXPECT_EQ(GrFvfCalcStride(g->fvf), 32u);
    EXPECT_EQ(g->indices.size(), far->m_triangleCount * 3u);
    const unsigned vertexCount = unsigned(g->vertices.size() / 32);
    // A chunk at reduced detail carries just part of the grid's vertices, so its indices must
    // refer to that shorter list.
    EXPECT_LT(vertexCount, TRN_CHUNK_VERTS);
    for (uint16_t i : g->indices) ASSERT_LT(i, vertexCount);
    for (unsigned v = 0; v < vertexCount; ++v) {
        float pos[3];
        memcpy(pos, &g->vertices[v * 32], sizeof(pos));
        // Positions are local to the chunk, with samples 96 units apart and y running negative
        // down the rows: y = -192 is row 2.
        const int col = int(lroundf(pos[0] / 96)), row = int(lroundf(-pos[1] / 96));
        ASSERT_FLOAT_EQ(pos[2], far->Height(col, row));
    }
    // Half the chunk's side of 3072, in local coordinates.
    EXPECT_FLOAT_EQ(g->bounds[0], 1536.0f);
    // The chunk under the viewer is at full detail: the full grid and the static list.
    const CTrnChunk* centre = m_client->GetChunks().Get({5, 5});
    const auto* fullGeo = static_cast<const TrnRecordedGeometry*>(centre->m_geometry);
    EXPECT_EQ(fullGeo->vertices.size(), TRN_CHUNK_VERTS * 32u);
    EXPECT_EQ(fullGeo->indices.size(), TRN_FULL_INDEX_COUNT);
    EXPECT_TRUE(centre->FlagTest(CHUNK_FLAG_GEOMETRY_FULL));
    // Decay: an unlimited value falls back to 3 after a step.
    m_client->ViewerUpdate(At(9.5f, 9.5f), At(9.5f, 9.6f), true);
    EXPECT_EQ(m_client->GetCurrentBudget(), TRN_BUDGET_UNLIMITED);
    m_client->Step(0);
    EXPECT_EQ(m_client->GetCurrentBudget(), 3);
}

}  // namespace
