/*
 * Tests how a terrain chunk becomes vertex data. A format word is first checked and turned into a
 * TrnVertexFormat, whose stride then sets the spacing of everything TrnChunkWriteVertices puts
 * out. The fixture builds one chunk over heights with a simple formula, so positions, normals and
 * texture coordinates can be worked out by hand. Vertices are written either as the full grid or,
 * with an index list, as a compact buffer holding just the vertices in use.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Core/Basics/MathCommon.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Map/TerrainClient/TrnChunk.h"
#include "Engine/Map/TerrainClient/TrnChunkGeo.h"
#include "Engine/Map/TerrainClient/TrnChunkModel.h"
#include "tests/Support/LogCapture.h"

namespace {

TEST(TrnChunkGeoTest, FormatWordsAreCheckedBeforeUse) {
    struct Case {
        uint32_t word;
        bool ok;
        unsigned stride;
    };
    // The stride is 12 bytes of position, 12 of normal if present, and 4 for each texture set,
    // which is two half floats. Bits 0x100, 0x200 and 0x400 stand for one set each: 0x300 with a
    // normal gives 12 + 12 + 8 = 32, and 0x100 without one gives 16.
    const Case cases[] = {
        {GR_FVF_POSITION | GR_FVF_NORMAL | 0x300, true, 32},
        {GR_FVF_POSITION | GR_FVF_NORMAL | 0x700, true, 36},
        {GR_FVF_POSITION | 0x100, true, 16},
        {GR_FVF_NORMAL | 0x300, false, 0},                          // no position
        {GR_FVF_POSITION | GR_FVF_NORMAL, false, 0},                // no texture set
        {GR_FVF_POSITION | GR_FVF_NORMAL | 0xF00, false, 0},        // four sets
        {GR_FVF_POSITION | GR_FVF_DIFFUSE | 0x100, false, 0},
        {GR_FVF_POSITION | GR_FVF_GROUP | 0x100, false, 0},
        {GR_FVF_POSITION | GR_FVF_TANGENT | 0x100, false, 0},
        {GR_FVF_POSITION | GR_FVF_TANGENT_FRAME | 0x100, false, 0},
        {GR_FVF_POSITION | GR_FVF_RESERVED_24 | 0x100, false, 0},
    };
    for (const Case& c : cases) {
        CLogCapture log;
        TrnVertexFormat format{};
        EXPECT_EQ(TrnVertexFormatFromWord(c.word, &format), c.ok) << std::hex << c.word;
        // A refused word must log something and an accepted one must log nothing.
        EXPECT_EQ(CLogCapture::Take().empty(), c.ok) << std::hex << c.word;
        if (c.ok) {
            EXPECT_EQ(format.stride, c.stride);
            // The accepted format moves its sets from the full-float bits to the half-float count,
            // so the same sets are not counted twice.
            EXPECT_EQ(format.fvf & GR_FVF_TEXCOORD_BITS, 0u);
            EXPECT_EQ(GR_FVF_TEXCOORD_COUNT_F16(format.fvf), format.texSets);
        }
    }
}

class TrnChunkGeoWriteTest : public testing::Test {
protected:
    void SetUp() override {
        m_mgr.Init({64, 64}, 0.0f, 6144.0f);
        m_chunk = m_mgr.Create({1, 0});
        // Height is 2 x column + row squared. The grid is 33 x 33 vertices with a ring of one more
        // on each side, because a normal at the border needs the height beyond it.
        for (int r = -1; r <= 33; ++r) {
            for (int c = -1; c <= 33; ++c) m_heights[(r + 1) * 35 + c + 1] = float(c * 2 + r * r);
        }
        // Element 36 = 1 x 35 + 1 is vertex (0, 0), which leaves the ring reachable at index -1.
        // The chunk keeps a pointer into this array, so it has to be set before anything computes
        // from the heights.
        m_chunk->m_heights = &m_heights[36];
        TrnChunkComputePeaks(m_chunk);
        ASSERT_TRUE(TrnVertexFormatFromWord(GR_FVF_POSITION | GR_FVF_NORMAL | 0x700, &m_format));
        // Sized for the full grid, so the compact buffer fits as well.
        m_out.resize(TRN_CHUNK_VERTS * m_format.stride);
    }
    CTrnChunkMgr m_mgr;
    CTrnChunk* m_chunk = nullptr;
    float m_heights[35 * 35];
    TrnVertexFormat m_format{};
    std::vector<uint8_t> m_out;
    const uint8_t m_material[2] = {4, 8};
};

TEST_F(TrnChunkGeoWriteTest, FullGridWritesEveryVertexRowByRow) {
    EXPECT_EQ(TrnChunkWriteVertices(m_chunk, m_format, m_material, true, nullptr, m_out.data()), TRN_CHUNK_VERTS);
    // Vertex (col 3, row 2) is number 2 x 33 + 3.
    const uint8_t* v = m_out.data() + (2 * 33 + 3) * m_format.stride;
    float f[6];
    memcpy(f, v, sizeof(f));
    // Positions are relative to the chunk: chunk x 1 adds nothing here. Rows run towards negative
    // y, and the height is 2 x 3 + 2 x 2 = 10.
    EXPECT_FLOAT_EQ(f[0], 3 * 96.0f);
    EXPECT_FLOAT_EQ(f[1], -2 * 96.0f);
    EXPECT_FLOAT_EQ(f[2], 10.0f);
    // Normal of ((h[c+1] - h[c-1]) / 96, (h[r-1] - h[r+1]) / 96, -2), unit length.
    const float nx = 4.0f / 96.0f, ny = -8.0f / 96.0f, len = sqrtf(nx * nx + ny * ny + 4.0f);
    EXPECT_NEAR(f[3], nx / len, 1e-6);
    EXPECT_NEAR(f[4], ny / len, 1e-6);
    EXPECT_NEAR(f[5], -2.0f / len, 1e-6);
    // The three texture sets start at byte 24, after position and normal.
    uint16_t uv[6];
    memcpy(uv, v + 24, sizeof(uv));
    const float s0 = (1.0f - 1.0f / 128.0f) / 128.0f;
    // Chunk x 1: the world set is offset by a quarter.
    EXPECT_NEAR(MathHalfIeeeToFloat(uv[0]), 3 * s0 + 1.0f / 1024.0f + 0.25f, 1e-3);
    EXPECT_NEAR(MathHalfIeeeToFloat(uv[1]), 2 * s0 + 1.0f / 1024.0f, 1e-3);
    // A material value m gives cell x m / 32 - m / 2, which is 0 in the middle of the chunk. For m
    // = 4 at column 3 that is 0.375 - 2 = -1.625; for m = 8 at row 2 it is 0.5 - 4 = -3.5.
    EXPECT_FLOAT_EQ(MathHalfIeeeToFloat(uv[2]), 3 * 0.125f - 2.0f);
    EXPECT_FLOAT_EQ(MathHalfIeeeToFloat(uv[5]), 2 * 0.25f - 4.0f);
}

TEST_F(TrnChunkGeoWriteTest, CompactBufferHoldsOnlyUsedVerticesInFirstUseOrder) {
    // Only box 0's two root triangles: 6 indices over the 4 corners.
    m_chunk->m_current->BuildLeafList();
    m_chunk->m_current->TriReset(0);
    TArray<uint16_t> indices;
    EXPECT_EQ(TrnChunkBuildIndexList(m_chunk, &indices), 4u);
    ASSERT_EQ(indices.Count(), 6u);
    EXPECT_EQ(TrnChunkWriteVertices(m_chunk, m_format, m_material, false, &indices, m_out.data()), 4u);
    const uint16_t renumbered[6] = {0, 1, 2, 3, 2, 1};
    // By now the indices count within the compact buffer: a vertex is numbered when it is first
    // met, and the second triangle reuses 2 and 1.
    for (unsigned i = 0; i < 6; ++i) EXPECT_EQ(indices[i], renumbered[i]);
    float second[3];
    memcpy(second, m_out.data() + m_format.stride, sizeof(second));
    EXPECT_FLOAT_EQ(second[0], 32 * 96.0f);  // vertex 2 = (32, 0) used second
    EXPECT_FLOAT_EQ(second[1], 0.0f);

    const TrnGeoBounds b = TrnChunkGeoBounds(m_chunk);
    // A chunk is 32 x 96 = 3072 units wide, so its centre is at 1536 along x and, with rows
    // running down, at -1536 along y.
    EXPECT_FLOAT_EQ(b.centre[0], 1536.0f);
    EXPECT_FLOAT_EQ(b.centre[1], -1536.0f);
    EXPECT_FLOAT_EQ(b.halfExtents[2], (m_chunk->m_maxHeight - m_chunk->m_minHeight) / 2);
    // 4718592 is 2 x 1536 squared, so the sphere reaches the corners of the box.
    EXPECT_FLOAT_EQ(b.radius, sqrtf(4718592.0f + b.halfExtents[2] * b.halfExtents[2]));
}

}  // namespace
