// The sea's wave kernels at their edges: the spectrum's centre sample,
// a windless sea, the conjugate symmetry the time step leaves, a grid
// vertex whose edge window is 0, and the ring's rows.

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Map/Water/WaterWaves.h"

namespace {

TEST(WaterWavesEdgeTest, TheCentreSampleIsZeroAndAWindlessSeaIsFlat) {
    std::vector<WaterComplex> h0(WATER_CELLS);
    const float wind[2] = {3.0f, 4.0f};
    WaterSpectrum(h0.data(), 1.0f, wind);
    const WaterComplex centre = h0[32 * WATER_N + 32];  // k = 0
    EXPECT_EQ(centre.re, 0.0f);
    EXPECT_EQ(centre.im, 0.0f);
    // The draws for the centre still happen: the samples around it have waves.
    EXPECT_NE(h0[32 * WATER_N + 33].re, 0.0f);
    EXPECT_NE(h0[33 * WATER_N + 32].re, 0.0f);
    // The same inputs draw the same sea.
    std::vector<WaterComplex> again(WATER_CELLS);
    WaterSpectrum(again.data(), 1.0f, wind);
    for (unsigned i = 0; i < WATER_CELLS; ++i)
        ASSERT_TRUE(h0[i].re == again[i].re && h0[i].im == again[i].im) << i;
    // Without wind the largest wave length is 0: no sample has an amplitude.
    const float calm[2] = {0, 0};
    WaterSpectrum(h0.data(), 1.0f, calm);
    for (unsigned i = 0; i < WATER_CELLS; ++i)
        ASSERT_TRUE(h0[i].re == 0.0f && h0[i].im == 0.0f) << i;
}

TEST(WaterWavesEdgeTest, TheTimeStepLeavesEveryMirroredSampleTheConjugate) {
    std::vector<WaterComplex> h0(WATER_CELLS), h(WATER_CELLS), dx(WATER_CELLS), dy(WATER_CELLS);
    const float wind[2] = {-2.0f, 7.0f};
    WaterSpectrum(h0.data(), 2.0f, wind);
    for (unsigned first = 0; first <= 32; first += 6)
        WaterEvolveRows(h0.data(), h.data(), dx.data(), dy.data(), 1.75f, first, first + 6 <= 33 ? 6 : 33 - first);
    for (unsigned r = 0; r < WATER_N; ++r)
        for (unsigned c = 0; c < WATER_N; ++c) {
            const unsigned at = r * WATER_N + c, mirror = ((64 - r) % 64) * WATER_N + (64 - c) % 64;
            ASSERT_NEAR(h[mirror].re, h[at].re, 1e-6f) << r << ", " << c;
            ASSERT_NEAR(h[mirror].im, -h[at].im, 1e-6f) << r << ", " << c;
            // The displacements too, but at the four samples that are their
            // own mirrors (rows and columns 0 and 32), where -i k/|k| turns
            // the real height imaginary.
            if (at == mirror)
                continue;
            for (const std::vector<WaterComplex>* grid : {&dx, &dy}) {
                ASSERT_NEAR((*grid)[mirror].re, (*grid)[at].re, 1e-6f) << r << ", " << c;
                ASSERT_NEAR((*grid)[mirror].im, -(*grid)[at].im, 1e-6f) << r << ", " << c;
            }
        }
    // A sample that is its own mirror is real.
    EXPECT_NEAR(h[32 * WATER_N + 32].im, 0.0f, 1e-6f);
    EXPECT_NEAR(h[0].im, 0.0f, 1e-6f);
}

TEST(WaterWavesEdgeTest, AVertexWithAZeroEdgeWindowSitsFlatAndOpaqueAndTheRingHas252) {
    std::vector<WaterComplex> h(WATER_CELLS, {50.0f, 0}), dx(WATER_CELLS, {10.0f, 0}), dy(WATER_CELLS, {10.0f, 0});
    std::vector<float> attenuation(WATER_CELLS, 1.0f), window(WATER_N, 1.0f);
    window[0] = 0.0f;
    std::vector<WaterVertex> vertices(WATER_VERTEX_COUNT);
    const WaterGridPlacement placement = {0, 0, {0, 0}};
    WaterVertexRows(vertices.data(), h.data(), dx.data(), dy.data(), attenuation.data(), window.data(), placement, 0,
                    2);
    for (unsigned c : {0u, 5u}) {
        const WaterVertex& v = vertices[c];  // row 0: window 0 whatever the column
        EXPECT_EQ(v.position[2], 0.0f) << c;
        EXPECT_EQ(v.colour >> 24, 255u) << c;
    }
    EXPECT_EQ(vertices[WATER_N].colour >> 24, 255u);  // row 1, column 0
    EXPECT_NE(vertices[WATER_N + 5].position[2], 0.0f);
    WaterRingVertices(vertices.data(), 100.0f, -50.0f);  // written after the grid's vertices
    EXPECT_EQ(WATER_VERTEX_COUNT - WATER_RING_FIRST, 252u);
    const WaterVertex* ring = vertices.data() + WATER_RING_FIRST;
    // Rows 0 and 63 of 64 vertices, the rows between of 2; flat, normal (0, 0, -3).
    EXPECT_FLOAT_EQ(ring[0].position[1], -50.0f - WATER_HALF_RING);
    EXPECT_FLOAT_EQ(ring[63].position[1], -50.0f - WATER_HALF_RING);
    EXPECT_FLOAT_EQ(ring[64].position[0], 100.0f - WATER_HALF_RING);
    EXPECT_FLOAT_EQ(ring[65].position[0], 100.0f + WATER_HALF_RING);
    EXPECT_NEAR(ring[251].position[1], -50.0f + WATER_HALF_RING, 1.0f);
    for (unsigned i = 0; i < 252; ++i) {
        ASSERT_EQ(ring[i].position[2], 0.0f) << i;
        ASSERT_EQ(ring[i].normal[2], -3.0f) << i;
    }
}

}  // namespace
