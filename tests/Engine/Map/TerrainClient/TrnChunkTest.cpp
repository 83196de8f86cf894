/*
 * Checks terrain chunk records, from their creation by a manager to the numbers computed from
 * their heights. A shared fixture lays out a small grid, and the tests ask its manager for records
 * by chunk coordinate, change them through flags, links or free functions, and read the fields
 * back. Records belong to the manager, which hands a destroyed one out again, so a raw pointer
 * outlives Destroy and can still be compared or inspected. The tests on heights fill a local
 * sample block and point the record into it before they compute errors or peaks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/Map/TerrainClient/TrnChunk.h"
#include "Core/Basics/MathCommon.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Map/TerrainClient/TrnChunkModel.h"
#include "tests/Engine/Map/TerrainClient/TrnTestRender.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestDataHome.h"

namespace {

class TrnChunkTest : public TestDataHome {
protected:
    void SetUp() override {
        TestDataHome::SetUp();
        // 96 x 64 cells make 3 x 2 chunks of 32 cells. The corner (-4608, 3072) is the top left,
        // so x grows with the column while y falls with the row: chunk (1, 1) starts at (-1536,
        // 0).
        m_mgr.Init({96, 64}, -4608.0f, 3072.0f);
    }
    // The built flag has to be set before the linking, which passes over records without it.
    CTrnChunk* Built(unsigned cx, unsigned cy) {
        CTrnChunk* chunk = m_mgr.Create({cx, cy});
        chunk->FlagSet(CHUNK_FLAG_BUILT);
        m_mgr.LinkNeighbours({cx, cy});
        return chunk;
    }
    CTrnChunkMgr m_mgr;
};

TEST_F(TrnChunkTest, RecordsAreCreatedOnceAndRecycledFirstInFirstOut) {
    EXPECT_EQ(m_mgr.GetGridDims().x, 3u);
    EXPECT_EQ(m_mgr.GetGridDims().y, 2u);
    CTrnChunk* a = m_mgr.Create({1, 1});
    EXPECT_EQ(a->m_flags, 0xA00u);
    EXPECT_EQ(a->m_coord.x, 1);
    EXPECT_FLOAT_EQ(a->m_pos.x, -4608.0f + 3072.0f);
    EXPECT_FLOAT_EQ(a->m_pos.y, 0.0f);
    EXPECT_EQ(a->m_current->LeafCount(), 1u);
    a->FlagSet(CHUNK_FLAG_BUILT);
    // A second Create for an occupied cell returns the record as it stands: the built bit, 0x2,
    // still sits on top of the initial 0xA00.
    EXPECT_EQ(m_mgr.Create({1, 1}), a);
    EXPECT_EQ(a->m_flags, 0xA02u);

    const uint8_t* block = a->m_peakError;
    m_mgr.Destroy({1, 1});
    EXPECT_EQ(m_mgr.Get({1, 1}), nullptr);
    EXPECT_TRUE(a->FlagTest(CHUNK_FLAG_DESTRUCTED));
    EXPECT_EQ(a->m_coord.x, -1);
    EXPECT_TRUE(std::isinf(a->m_pos.x));
    // With a single free record, both of these calls take the one just destroyed, whatever the
    // cell. Its flags start over, while its error block keeps its address.
    CTrnChunk* b = m_mgr.Create({0, 0});
    m_mgr.Destroy({0, 0});
    CTrnChunk* c = m_mgr.Create({2, 1});
    EXPECT_EQ(b, a);
    EXPECT_EQ(c, a);
    EXPECT_EQ(c->m_flags, 0xA00u);
    EXPECT_EQ(c->m_peakError, block);
}

TEST_F(TrnChunkTest, NeighboursLinkBothWaysAndExchangeEdgeBits) {
    CTrnChunk* west = Built(0, 0);
    // The entry goes in before the middle chunk exists, so linking that chunk has to carry it over
    // as a bit of its mask.
    west->m_edge[DIR_EAST].Add(2);
    CTrnChunk* mid = Built(1, 0);
    CTrnChunk* south = Built(1, 1);
    EXPECT_EQ(west->m_neighbour[DIR_WEST], nullptr);
    EXPECT_EQ(mid->m_neighbour[DIR_WEST], west);
    EXPECT_EQ(west->m_neighbour[DIR_EAST], mid);
    EXPECT_EQ(mid->m_neighbour[DIR_SOUTH], south);
    EXPECT_EQ(south->m_neighbour[DIR_NORTH], mid);
    EXPECT_EQ(mid->m_edgeMask, 1u);
    // A record that is not built is not linked.
    m_mgr.Create({2, 0});
    Built(2, 1);
    EXPECT_EQ(m_mgr.Get({2, 1})->m_neighbour[DIR_NORTH], nullptr);
    EXPECT_EQ(m_mgr.Get({2, 1})->m_neighbour[DIR_WEST], south);
    // Unlinking clears the pointers that the neighbours hold, not just those of the chunk itself.
    m_mgr.UnlinkNeighbours({1, 0});
    EXPECT_EQ(west->m_neighbour[DIR_EAST], nullptr);
    EXPECT_EQ(south->m_neighbour[DIR_NORTH], nullptr);
}

TEST_F(TrnChunkTest, MisuseAsserts) {
    EXPECT_ASSERTION(m_mgr.Get({3, 0}), "coord.x < m_gridDims.x");
    // Get returns null for an empty cell inside the grid, but Destroy requires a record there.
    EXPECT_ASSERTION(m_mgr.Destroy({0, 1}), "chunk");
}

TEST_F(TrnChunkTest, TextureCoordinatesBounceWrapAndTurnOnceAFrame) {
    const TrnUvData uv = {{0.2f, 0.0f}, {1.0f, 1.0f}, {0.5f, 2.0f}, {0.5f, 1.0f}, 0.1f};
    CTrnChunk* chunk = m_mgr.Create({0, 0}, uv);
    // From 0.9 the first step adds 0.2 * 1 and wraps 1.1 to 0.1; the second adds 0.2 * 0.25 and
    // ends at 0.15.
    chunk->m_texTransform.m[0][3] = 0.9f;
    TrnChunkAnimate(chunk, 1.0f);
    Coord3f scale, translation;
    Quaternion rotation;
    MathMatrixDecompose(chunk->m_texTransform, &scale, &translation, &rotation);
    // A range of [1, 1] keeps the scale and turns the velocity every frame.
    EXPECT_NEAR(scale.x, 1.0f, 1e-5f);
    EXPECT_EQ(chunk->m_scaleVelocity[0], -0.5f);
    EXPECT_NEAR(scale.y, 2.0f, 1e-5f);  // 1 + 1, at the top of its range
    EXPECT_NEAR(translation.x, 0.1f, 1e-5f);
    TrnChunkAnimate(chunk, 0.25f);
    EXPECT_EQ(chunk->m_scaleVelocity[0], 0.5f);
    EXPECT_EQ(chunk->m_scaleVelocity[1], -1.0f);  // 2 + 0.25 left the range
    MathMatrixDecompose(chunk->m_texTransform, &scale, &translation, &rotation);
    EXPECT_NEAR(translation.x, 0.15f, 1e-5f);
    // Two frames, two steps of 0.1 about (0, 0, -1), whatever their lengths; a
    // new record turns as a recycled one does.
    const Quaternion expected = MathQuaternionFromAxisAngle({0, 0, -1}, 0.2f);
    // Absolute values are compared because a quaternion and its negation are the same rotation.
    EXPECT_NEAR(std::fabs(rotation.z), std::fabs(expected.z), 1e-4f);
    EXPECT_NEAR(std::fabs(rotation.w), std::fabs(expected.w), 1e-4f);
}

TEST_F(TrnChunkTest, RenderHandlesAreReplacedAndReleasedWithTheRecord) {
    trntest::CRender render;
    CTrnChunk* chunk = m_mgr.Create({0, 0});
    const uint16_t index[3] = {0, 1, 2};
    const float vertex[3 * 3] = {};
    const float bounds[7] = {};
    auto geometry = [&] { return render.hooks.terrainGeometryCreate(GR_FVF_POSITION, 3, vertex, 3, index, bounds); };
    chunk->FlagSet(CHUNK_FLAG_FULL_INDEX_BUFFER);
    TrnChunkSetGeometry(chunk, geometry());
    TrnChunkSetMaterial(chunk, render.hooks.terrainMaterialCreateSolid(1), render.hooks.terrainMaterialCreateSolid(2));
    EXPECT_TRUE(chunk->FlagTest(CHUNK_FLAG_GEOMETRY_FULL));
    EXPECT_TRUE(chunk->FlagTest(CHUNK_FLAG_MATERIAL_FULL));
    // The full marks follow this flag at each hand-over, so the second pair must clear what the
    // first one set.
    chunk->FlagClear(CHUNK_FLAG_FULL_INDEX_BUFFER);
    TrnChunkSetGeometry(chunk, geometry());
    TrnChunkSetMaterial(chunk, render.hooks.terrainMaterialCreateSolid(3), nullptr);
    EXPECT_FALSE(chunk->FlagTest(CHUNK_FLAG_GEOMETRY_FULL));
    EXPECT_FALSE(chunk->FlagTest(CHUNK_FLAG_MATERIAL_FULL));
    // Two geometries and three materials have been made by now; one live handle of each kind shows
    // that the replaced ones were released.
    EXPECT_EQ(render.Live(trntest::Kind::Geometry), 1u);
    EXPECT_EQ(render.Live(trntest::Kind::Material), 1u);
    m_mgr.Destroy({0, 0});
    EXPECT_EQ(render.Live(trntest::Kind::Geometry), 0u);
    EXPECT_EQ(render.Live(trntest::Kind::Material), 0u);
    EXPECT_FALSE(render.Overreleased());
    EXPECT_ASSERTION(TrnChunkSetMaterial(chunk, nullptr, nullptr), "!FlagTest(CHUNK_FLAG_DESTRUCTED)");
}

// Heights of one chunk as a 35 x 35 block with its border ring.
struct TrnHeightBlock {
    std::vector<float> h = std::vector<float>(35 * 35, 0.0f);
    // The ring makes -1 and 33 valid: At(-1, -1) is element 0, At(0, 0) is 36 and At(33, 33) is
    // 1224, the last.
    float& At(int c, int r) { return h[(r + 1) * 35 + c + 1]; }
};

TEST_F(TrnChunkTest, BoxErrorsMeasureTheFitToTwoTriangles) {
    TrnHeightBlock block;
    CTrnChunk* chunk = m_mgr.Create({0, 0});
    // The chunk points at sample (0, 0), not at the start of the block, so the border lies at
    // negative offsets. The block must outlive the computation.
    chunk->m_heights = &block.At(0, 0);
    // A tilted plane fits every box exactly.
    for (int r = -1; r <= 33; ++r) {
        for (int c = -1; c <= 33; ++c) block.At(c, r) = 5.0f * float(c) - 3.0f * float(r) + 40.0f;
    }
    TrnChunkComputeBoxErrors(chunk);
    for (unsigned b = 0; b < TRN_SPLITTABLE_BOXES; ++b) ASSERT_EQ(chunk->ErrorField()[b], 0) << b;

    // Box 85 (size 2 at the origin): corners at 0, all other samples 1 off the planes.
    for (float& v : block.h) v = 0.0f;
    for (int r = 0; r <= 2; ++r) {
        for (int c = 0; c <= 2; ++c) block.At(c, r) = (r % 2 || c % 2) ? 1.0f : 0.0f;
    }
    block.At(2, 0) = block.At(0, 2) = 0.0f;
    // 5 of 9 samples 1 off: 4 sqrt(5) / 9 = 0.99 rounds to 1.
    EXPECT_EQ(TrnBoxError(chunk, 85), 1);
    // Steep spike: the error saturates at 255.
    block.At(1, 1) = 5000.0f;
    // By the same measure the spike alone gives about 4 * 5000 / 9 = 2222, far above what the
    // field holds.
    EXPECT_EQ(TrnBoxError(chunk, 85), 255);
}

TEST_F(TrnChunkTest, PeaksNameTheLowestSampleOfEachBox) {
    TrnHeightBlock block;
    CTrnChunk* chunk = m_mgr.Create({0, 0});
    chunk->m_heights = &block.At(0, 0);
    for (int r = 0; r <= 32; ++r) {
        // The pattern stays within 100 to 110, so the two samples set below are the only extremes.
        for (int c = 0; c <= 32; ++c) block.At(c, r) = 100.0f + float((c * 7 + r * 13) % 11);
    }
    block.At(20, 9) = -50.0f;
    block.At(3, 30) = 900.0f;
    TrnChunkComputePeaks(chunk);
    // Peaks are stored as vertex numbers, so grid index 9 * 33 + 20 = 317 goes through the table.
    // Column 20 is right of the middle, 16, and row 9 is above it.
    const uint16_t lowest = g_trnTables.gridToVert[9 * 33 + 20];
    EXPECT_EQ(chunk->PeakField()[0], lowest);
    EXPECT_EQ(chunk->PeakField()[2], lowest);  // top-right quadrant
    EXPECT_NE(chunk->PeakField()[1], lowest);
    EXPECT_FLOAT_EQ(chunk->m_minHeight, -50.0f);
    EXPECT_FLOAT_EQ(chunk->m_maxHeight, 900.0f);
    // Ties go to the first sample row by row: a flat box names its top-left corner.
    for (float& v : block.h) v = 0.0f;
    TrnChunkComputePeaks(chunk);
    EXPECT_EQ(chunk->PeakField()[85], g_trnTables.gridToVert[0]);
    EXPECT_EQ(chunk->PeakField()[0], g_trnTables.gridToVert[0]);
}

}  // namespace
