#include <gtest/gtest.h>

#include <vector>

#include "Engine/Map/TerrainClient/TrnQueryGeo.h"

namespace {

// 2 x 2 chunks over {0, 0, 6144, 6144}; heights from a function of the global sample.
class TrnQueryGeoTest : public testing::Test {
protected:
    void Fill(float (*height)(int, int)) {
        m_blocks.assign(4 * 35 * 35, 0.0f);
        m_pins.clear();
        for (unsigned cy = 0; cy < 2; ++cy) {
            for (unsigned cx = 0; cx < 2; ++cx) {
                float* block = &m_blocks[(cy * 2 + cx) * 35 * 35];
                for (int r = -1; r <= 33; ++r)
                    for (int c = -1; c <= 33; ++c) block[(r + 1) * 35 + c + 1] = height(int(cx * 32) + c, int(cy * 32) + r);
                m_pins.push_back(block + 36);
            }
        }
        m_view = {m_pins.data(), {2, 2}, {0, 0, 6144, 6144}};
    }
    std::vector<float> m_blocks;
    std::vector<const float*> m_pins;
    TrnPinView m_view{};
};

float QueryLevel(int, int) { return 25.0f; }
float QuerySlope(int c, int r) { return 2.0f * float(c) + 5.0f * float(r); }

TEST_F(TrnQueryGeoTest, RectanglesGiveSixPointsPerCell) {
    Fill(&QuerySlope);
    TArray<Coord3f> points;
    TrnQueryTrianglesInRect(m_view, {-500, -500, -100, -100}, &points);
    EXPECT_EQ(points.Count(), 0u);
    TrnQueryTrianglesInRect(m_view, {0, 6144 - 100, 100, 6144}, &points);  // one sample column and row apart
    EXPECT_EQ(points.Count(), 0u);
    // Sample columns 0..3 and rows 0..3: 2 x 2 cells.
    TrnQueryTrianglesInRect(m_view, {0, 6144 - 288, 288, 6144}, &points);
    ASSERT_EQ(points.Count(), 24u);
    // The first cell is the south-west one: its south-west corner is sample (0, 2).
    EXPECT_FLOAT_EQ(points[1].x, 0.0f);
    EXPECT_FLOAT_EQ(points[1].y, 6144.0f - 192.0f);
    EXPECT_FLOAT_EQ(points[1].z, QuerySlope(0, 2));
    EXPECT_FLOAT_EQ(points[0].z, QuerySlope(1, 2));
    EXPECT_FLOAT_EQ(points[4].z, QuerySlope(0, 1));
    // The last sample of the map reads the last chunk's sample 32.
    EXPECT_FLOAT_EQ(TrnQueryHeightAtSample(m_view, 64, 64), QuerySlope(64, 64));
    EXPECT_FLOAT_EQ(TrnQueryHeightAtSample(m_view, 32, 5), QuerySlope(32, 5));
}

TEST_F(TrnQueryGeoTest, NormalsOfLevelAndSlopedGround) {
    Fill(&QueryLevel);
    for (const Coord3f& n : {TrnQueryNormalAtPoint(m_view, 1000, 2000), TrnQueryAverageNormal(m_view, 3000, 3000, 700)}) {
        EXPECT_FLOAT_EQ(n.x, 0.0f);
        EXPECT_FLOAT_EQ(n.y, 0.0f);
        EXPECT_FLOAT_EQ(n.z, -1.0f);
    }
    Fill(&QuerySlope);
    // Height rises 2 per column east and 5 per row south.
    const Coord3f n = TrnQueryNormalAtPoint(m_view, 1000, 2000);
    const float len = sqrtf(192.0f * 192.0f + 480.0f * 480.0f + 9216.0f * 9216.0f);
    EXPECT_NEAR(n.x, 192.0f / len, 1e-6);
    EXPECT_NEAR(n.y, -480.0f / len, 1e-6);
    EXPECT_NEAR(n.z, -9216.0f / len, 1e-6);
    const Coord3f avg = TrnQueryAverageNormal(m_view, 3000, 3000, 500);
    EXPECT_NEAR(avg.x, n.x, 1e-5);
    EXPECT_NEAR(avg.y, n.y, 1e-5);
    // A disc below one cell answers like the point query.
    const Coord3f small = TrnQueryAverageNormal(m_view, 1000, 2000, 95);
    EXPECT_EQ(small.x, n.x);
    EXPECT_EQ(small.z, n.z);
}

float QueryBumpy(int c, int r) { return float((c * 13 + r * 7) % 9) * 10.0f; }

TEST_F(TrnQueryGeoTest, PointsOnTheDiagonalTakeTheNorthWestTriangle) {
    Fill(&QueryBumpy);
    // Cell (3, 4) of chunk (0, 0): its north-west corner is at (288, 6144 - 384).
    const float x0 = 288, y0 = 6144 - 384;
    const float tl = QueryBumpy(3, 4), tr = QueryBumpy(4, 4), bl = QueryBumpy(3, 5), br = QueryBumpy(4, 5);
    auto norm = [](float x, float y, float z) {
        const float l = sqrtf(x * x + y * y + z * z);
        return Coord3f{x / l, y / l, z / l};
    };
    const Coord3f nw = norm(96 * (tr - tl), 96 * (tl - bl), -9216), se = norm(96 * (br - bl), 96 * (tr - br), -9216);
    const Coord3f onDiagonal = TrnQueryNormalAtPoint(m_view, x0 + 40, y0 - 56);
    EXPECT_FLOAT_EQ(onDiagonal.x, nw.x);
    EXPECT_FLOAT_EQ(onDiagonal.y, nw.y);
    const Coord3f past = TrnQueryNormalAtPoint(m_view, x0 + 41, y0 - 56);
    EXPECT_FLOAT_EQ(past.x, se.x);
    EXPECT_FLOAT_EQ(past.y, se.y);
}

}  // namespace
