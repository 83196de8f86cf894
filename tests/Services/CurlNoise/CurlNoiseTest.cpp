// Simplex noise and its curl.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Services/CurlNoise/CurlNoise.h"

TEST(CurlNoise, NoiseIsZeroAtGridCornersAndBounded) {
    // A corner of the skewed grid: the cell (i, j, k) unskewed.
    for (int i = -3; i <= 3; ++i) {
        for (int j = -2; j <= 2; ++j) {
            const int k = i - j;
            const float t = static_cast<float>(i + j + k) / 6.0f;
            EXPECT_NEAR(CurlNoiseSimplex(i - t, j - t, k - t), 0.0f, 1e-5f) << i << " " << j;
        }
    }
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f);
    float low = 0, high = 0;
    for (int n = 0; n < 20000; ++n) {
        const float v = CurlNoiseSimplex(coordinate(random), coordinate(random), coordinate(random));
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_GE(low, -1.05f);
    EXPECT_LE(high, 1.05f);
    EXPECT_LT(low, -0.5f);  // it does move
    EXPECT_GT(high, 0.5f);
}

TEST(CurlNoise, TheCurlFollowsTheField) {
    const Coord3f p{1.3f, -2.7f, 0.45f};
    Coord3f curl{}, scaled{};
    CurlNoise(&curl, p, 0, 0, 1.0f);
    CurlNoise(&scaled, p, 0, 0, 3.0f);
    // Field 0 repeats one noise: its curl's components cancel out.
    EXPECT_NEAR(curl.x + curl.y + curl.z, 0.0f, 1e-2f);
    EXPECT_NEAR(scaled.x, 3 * curl.x, 1e-2f + 1e-3f * std::fabs(curl.x));
    // The other fields are built from shifted noise and differ.
    Coord3f two{};
    CurlNoise(&two, p, 2, 0, 1.0f);
    EXPECT_GT(std::fabs(two.x - curl.x) + std::fabs(two.y - curl.y) + std::fabs(two.z - curl.z), 1e-3f);
    // The x component by hand: dFz/dy - dFy/dz for field 2.
    const float h = 0.0001f;
    const float dzdy = (CurlNoiseSimplex(p.x + 5.47f, p.y + h + 17.85f, p.z + 11.04f) -
                        CurlNoiseSimplex(p.x + 5.47f, p.y - h + 17.85f, p.z + 11.04f)) /
                       (2 * h);
    const float dydz = (CurlNoiseSimplex(p.x + 19.34f, p.y + 7.66f, p.z + h + 3.23f) -
                        CurlNoiseSimplex(p.x + 19.34f, p.y + 7.66f, p.z - h + 3.23f)) /
                       (2 * h);
    EXPECT_NEAR(two.x, dzdy - dydz, 0.05f);
}
