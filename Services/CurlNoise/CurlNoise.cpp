// Simplex noise and its curl.

#include "Services/CurlNoise/CurlNoise.h"

#include <cmath>
#include <cstdint>

#include "Core/Basics/Assert.h"

namespace {

// Evaluates simplex noise from a hashed grid and differentiates it numerically to get a curl.
// CurlNoise probes a vector field at six points around the given one; each probe goes through
// Sample, which builds the components from one to three CurlNoiseSimplex calls, and each of those
// sums four Corner contributions. The tables are compile-time constants, so nothing is kept
// between calls.
constexpr uint8_t PERMUTATION[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180,
};

// The permutation repeated to 512 entries, so that sums of two entries index it directly.
struct NoiseTable {
    // The largest index is 511: a masked cell coordinate (255), a corner step (1) and a table
    // entry (255). A shorter table would be read past its end.
    uint8_t perm[512];
    uint8_t permMod12[512];
};
constexpr NoiseTable MakeTable() {
    NoiseTable table{};
    for (unsigned i = 0; i < 512; ++i) {
        table.perm[i] = PERMUTATION[i & 255];
        table.permMod12[i] = static_cast<uint8_t>(PERMUTATION[i & 255] % 12);
    }
    return table;
}
constexpr NoiseTable TABLE = MakeTable();

constexpr int8_t GRADIENTS[12][3] = {{1, 1, 0},  {-1, 1, 0},  {1, -1, 0}, {-1, -1, 0}, {1, 0, 1},  {-1, 0, 1},
                                     {1, 0, -1}, {-1, 0, -1}, {0, 1, 1},  {0, -1, 1},  {0, 1, -1}, {0, -1, -1}};

constexpr float F3 = 1.0f / 3.0f;
constexpr float G3 = 1.0f / 6.0f;
constexpr float STEP = 0.0001f;

// The cast cuts towards zero, so negative fractions need lowering: -1.5 becomes -1, then -2, while
// -2.0 stays -2. v must fit in an int.
int FastFloor(float v) {
    const int i = static_cast<int>(v);
    return v < static_cast<float>(i) ? i - 1 : i;
}

float Corner(float x, float y, float z, unsigned gradient) {
    float t = 0.6f - x * x - y * y - z * z;
    // Squaring would turn a negative t positive, so corners out of range must drop out here.
    if (t < 0)
        return 0;
    t *= t;
    const int8_t* g = GRADIENTS[gradient];
    return t * t * (g[0] * x + g[1] * y + g[2] * z);
}

struct Field {
    float x, y, z;
};

// The shifted calls read the same noise elsewhere, which makes the components differ. One curl
// costs 6, 12 or 18 noise evaluations for index 0, 1 or 2.
Field Sample(float x, float y, float z, unsigned index) {
    const float n = CurlNoiseSimplex(x, y, z);
    switch (index) {
    case 0:
        return {n, n, n};
    case 1:
        return {n, CurlNoiseSimplex(x + 19.34f, y + 7.66f, z + 3.23f), n};
    default:
        return {n, CurlNoiseSimplex(x + 19.34f, y + 7.66f, z + 3.23f),
                CurlNoiseSimplex(x + 5.47f, y + 17.85f, z + 11.04f)};
    }
}

}  // namespace

float CurlNoiseSimplex(float x, float y, float z) {
    // Skew to find the simplex cell, then unskew its first corner.
    const float s = (x + y + z) * F3;
    // For (1.2, 0.5, 0.1) s is 0.6, the cell is (1, 1, 0) and t is 1/3, leaving offsets of about
    // (0.53, -0.17, 0.43).
    const int i = FastFloor(x + s);
    const int j = FastFloor(y + s);
    const int k = FastFloor(z + s);
    const float t = static_cast<float>(i + j + k) * G3;
    const float x0 = x - (static_cast<float>(i) - t);
    const float y0 = y - (static_cast<float>(j) - t);
    const float z0 = z - (static_cast<float>(k) - t);
    // The simplex within the cell, from the order of the offsets.
    int i1, j1, k1, i2, j2, k2;
    // The corners step from (0, 0, 0) to (1, 1, 1) along the axis of the largest offset first.
    // Offsets (0.53, -0.17, 0.43) order as x, z, y, giving (1, 0, 0) and then (1, 0, 1).
    if (x0 >= y0) {
        if (y0 >= z0) {
            i1 = 1, j1 = 0, k1 = 0, i2 = 1, j2 = 1, k2 = 0;
        } else if (x0 >= z0) {
            i1 = 1, j1 = 0, k1 = 0, i2 = 1, j2 = 0, k2 = 1;
        } else {
            i1 = 0, j1 = 0, k1 = 1, i2 = 1, j2 = 0, k2 = 1;
        }
    } else {
        if (y0 < z0) {
            i1 = 0, j1 = 0, k1 = 1, i2 = 0, j2 = 1, k2 = 1;
        } else if (x0 < z0) {
            i1 = 0, j1 = 1, k1 = 0, i2 = 0, j2 = 1, k2 = 1;
        } else {
            i1 = 0, j1 = 1, k1 = 0, i2 = 1, j2 = 1, k2 = 0;
        }
    }
    // Each unit step in the skewed grid moves the unskewed corner back by G3 on all three axes,
    // hence one, two and three times G3 here.
    const float x1 = x0 - static_cast<float>(i1) + G3, y1 = y0 - static_cast<float>(j1) + G3,
                z1 = z0 - static_cast<float>(k1) + G3;
    const float x2 = x0 - static_cast<float>(i2) + 2 * G3, y2 = y0 - static_cast<float>(j2) + 2 * G3,
                z2 = z0 - static_cast<float>(k2) + 2 * G3;
    const float x3 = x0 - 1 + 3 * G3, y3 = y0 - 1 + 3 * G3, z3 = z0 - 1 + 3 * G3;
    // The mask also wraps negative cells (-1 becomes 255), so the pattern repeats every 256 cells.
    // A neighbour at 256 reads the repeated entry 0, which keeps the wrap seamless.
    const int ii = i & 255, jj = j & 255, kk = k & 255;
    const uint8_t* p = TABLE.perm;
    const uint8_t* m = TABLE.permMod12;
    const unsigned g0 = m[ii + p[jj + p[kk]]];
    const unsigned g1 = m[ii + i1 + p[jj + j1 + p[kk + k1]]];
    const unsigned g2 = m[ii + i2 + p[jj + j2 + p[kk + k2]]];
    const unsigned g3 = m[ii + 1 + p[jj + 1 + p[kk + 1]]];
    // On a grid corner its own offset is zero and the other three lie at squared distances of at
    // least 0.75, beyond the 0.6 cut-off, so the sum is 0 there.
    return 32.0f * (Corner(x0, y0, z0, g0) + Corner(x1, y1, z1, g1) + Corner(x2, y2, z2, g2) + Corner(x3, y3, z3, g3));
}

void CurlNoise(Coord3f* out, const Coord3f& point, unsigned fieldIndex, unsigned flags, float scale) {
    ASSERT(fieldIndex < CURL_NOISE_FIELDS);
    auto at = [&](float dx, float dy, float dz) {
        Field f = Sample(point.x + dx, point.y + dy, point.z + dz, fieldIndex);
        // Taken before scaling, so a negative scale still flips the field.
        if (flags & CURL_NOISE_ABSOLUTE)
            f = {std::fabs(f.x), std::fabs(f.y), std::fabs(f.z)};
        return Field{f.x * scale, f.y * scale, f.z * scale};
    };
    // All six probes finish before out is written, so out may be the same object as point.
    const Field xPlus = at(STEP, 0, 0), xMinus = at(-STEP, 0, 0);
    const Field yPlus = at(0, STEP, 0), yMinus = at(0, -STEP, 0);
    const Field zPlus = at(0, 0, STEP), zMinus = at(0, 0, -STEP);
    constexpr float SPAN = 2 * STEP;
    // With field 0 the three results are differences of the same slopes and add up to zero, apart
    // from rounding.
    out->x = ((yPlus.z - yMinus.z) - (zPlus.y - zMinus.y)) / SPAN;
    out->y = ((zPlus.x - zMinus.x) - (xPlus.z - xMinus.z)) / SPAN;
    out->z = ((xPlus.y - xMinus.y) - (yPlus.x - yMinus.x)) / SPAN;
}
