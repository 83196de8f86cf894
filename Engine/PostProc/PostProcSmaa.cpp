// A port of the published generators of the SMAA lookup textures, written
// from their algorithm: analytic areas under the reconstructed line for
// orthogonal patterns (with the smoothing of U shapes), brute-force sampled
// areas for diagonal ones, and the search deltas from the reverse lookup of
// bilinear edge fetches.

#include "Engine/PostProc/PostProcSmaa.h"

#include <algorithm>
#include <cmath>

namespace {

struct Vec2 {
    float x, y;
};
Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }

constexpr float OFFSETS_ORTHO[SMAA_AREA_OFFSETS_ORTHO] = {0.0f, -0.25f, 0.25f, -0.125f, 0.125f, -0.375f, 0.375f};
constexpr float OFFSETS_DIAG[SMAA_AREA_OFFSETS_DIAG][2] = {
    {0.0f, 0.0f}, {0.25f, -0.25f}, {-0.25f, 0.25f}, {0.125f, -0.125f}, {-0.125f, 0.125f}};
// Where each pattern's tile lies in its 5 x 5 (orthogonal) or 4 x 4
// (diagonal) grid: the edge values 0, 0.25, 0.75 and 1 of the two ends.
constexpr uint8_t EDGES_ORTHO[16][2] = {{0, 0}, {3, 0}, {0, 3}, {3, 3}, {1, 0}, {4, 0}, {1, 3}, {4, 3},
                                        {0, 1}, {3, 1}, {0, 4}, {3, 4}, {1, 1}, {4, 1}, {1, 4}, {4, 4}};
constexpr uint8_t EDGES_DIAG[16][2] = {{0, 0}, {1, 0}, {0, 2}, {1, 2}, {2, 0}, {3, 0}, {2, 2}, {3, 2},
                                       {0, 1}, {1, 1}, {0, 3}, {1, 3}, {2, 1}, {3, 1}, {2, 3}, {3, 3}};
constexpr int SAMPLES_DIAG = 30;
constexpr float SMOOTH_MAX_DISTANCE = 32.0f;

float Lerp(float a, float b, float p) { return a + (b - a) * p; }

// The areas on both sides of the line p1 -> p2 inside the pixel column
// [x, x + 1): (below, above).
Vec2 AreaLine(Vec2 p1, Vec2 p2, float x) {
    const Vec2 d = {p2.x - p1.x, p2.y - p1.y};
    const float x1 = x, x2 = x + 1.0f;
    const float y1 = p1.y + d.y * (x1 - p1.x) / d.x;
    const float y2 = p1.y + d.y * (x2 - p1.x) / d.x;
    const bool inside = (x1 >= p1.x && x1 < p2.x) || (x2 > p1.x && x2 <= p2.x);
    if (!inside)
        return {0, 0};
    const bool trapezoid =
        std::copysign(1.0f, y1) == std::copysign(1.0f, y2) || std::fabs(y1) < 1e-4f || std::fabs(y2) < 1e-4f;
    if (trapezoid) {
        const float a = (y1 + y2) / 2;
        return a < 0 ? Vec2{std::fabs(a), 0} : Vec2{0, std::fabs(a)};
    }
    // The line crosses the axis inside the pixel: two triangles.
    const float cross = -p1.y * d.x / d.y + p1.x;
    float whole;
    const float frac = std::modf(cross, &whole);
    const float a1 = cross > p1.x ? y1 * frac / 2 : 0.0f;
    const float a2 = cross < p2.x ? y2 * (1.0f - frac) / 2 : 0.0f;
    const float a = std::fabs(a1) > std::fabs(a2) ? a1 : -a2;
    return a < 0 ? Vec2{std::fabs(a1), std::fabs(a2)} : Vec2{std::fabs(a2), std::fabs(a1)};
}

// U shapes are smoothed towards the square root of their area for short
// distances, which hides the aliasing of thin lines.
Vec2 SmoothSum(float d, Vec2 a1, Vec2 a2) {
    const float p = std::clamp(d / SMOOTH_MAX_DISTANCE, 0.0f, 1.0f);
    const Vec2 b1 = {std::sqrt(a1.x * 2.0f) * 0.5f, std::sqrt(a1.y * 2.0f) * 0.5f};
    const Vec2 b2 = {std::sqrt(a2.x * 2.0f) * 0.5f, std::sqrt(a2.y * 2.0f) * 0.5f};
    const Vec2 s1 = {Lerp(b1.x, a1.x, p), Lerp(b1.y, a1.y, p)};
    const Vec2 s2 = {Lerp(b2.x, a2.x, p), Lerp(b2.y, a2.y, p)};
    return s1 + s2;
}

Vec2 Half(Vec2 a) { return {a.x / 2, a.y / 2}; }

Vec2 AreaOrtho(uint32_t pattern, float left, float right, float offset) {
    const float d = left + right + 1;
    const float o1 = 0.5f + offset;
    const float o2 = 0.5f + offset - 1.0f;
    const float m = d / 2.0f;
    switch (pattern) {
        case 1:  // a crossing edge below at the left end
            return left <= right ? AreaLine({0, o2}, {m, 0}, left) : Vec2{0, 0};
        case 2:  // below at the right end
            return left >= right ? AreaLine({m, 0}, {d, o2}, left) : Vec2{0, 0};
        case 3:  // below at both ends: a U
            return SmoothSum(d, AreaLine({0, o2}, {m, 0}, left), AreaLine({m, 0}, {d, o2}, left));
        case 4:  // above at the left end
            return left <= right ? AreaLine({0, o1}, {m, 0}, left) : Vec2{0, 0};
        case 6:  // above at the left, below at the right: a Z
            if (std::fabs(offset) > 0) {
                const Vec2 a1 = AreaLine({0, o1}, {d, o2}, left);
                const Vec2 a2 = AreaLine({0, o1}, {m, 0}, left) + AreaLine({m, 0}, {d, o2}, left);
                return Half(a1 + a2);
            }
            return AreaLine({0, o1}, {d, o2}, left);
        case 7:
            return AreaLine({0, o1}, {d, o2}, left);
        case 8:  // above at the right end
            return left >= right ? AreaLine({m, 0}, {d, o1}, left) : Vec2{0, 0};
        case 9:
            if (std::fabs(offset) > 0) {
                const Vec2 a1 = AreaLine({0, o2}, {d, o1}, left);
                const Vec2 a2 = AreaLine({0, o2}, {m, 0}, left) + AreaLine({m, 0}, {d, o1}, left);
                return Half(a1 + a2);
            }
            return AreaLine({0, o2}, {d, o1}, left);
        case 11:
        case 13:
            return AreaLine({0, o2}, {d, o1}, left);
        case 12:  // above at both ends
            return SmoothSum(d, AreaLine({0, o1}, {m, 0}, left), AreaLine({m, 0}, {d, o1}, left));
        case 14:
            return AreaLine({0, o1}, {d, o2}, left);
        default:  // 0, and the patterns with crossings through both sides
            return {0, 0};
    }
}

// The share of the unit pixel at p on the positive side of the line
// p1 -> p2, sampled on a 30 x 30 grid.
float AreaSampled(Vec2 p1, Vec2 p2, Vec2 p) {
    if (p1.x == p2.x && p1.y == p2.y)
        return 1.0f;
    const float xm = (p1.x + p2.x) / 2, ym = (p1.y + p2.y) / 2;
    const float a = p2.y - p1.y;
    const float b = p1.x - p2.x;
    int count = 0;
    for (int x = 0; x < SAMPLES_DIAG; ++x) {
        for (int y = 0; y < SAMPLES_DIAG; ++y) {
            const float sx = p.x + static_cast<float>(x) / (SAMPLES_DIAG - 1);
            const float sy = p.y + static_cast<float>(y) / (SAMPLES_DIAG - 1);
            if (a * (sx - xm) + b * (sy - ym) > 0)
                ++count;
        }
    }
    return static_cast<float>(count) / (SAMPLES_DIAG * SAMPLES_DIAG);
}

Vec2 AreaDiagLine(uint32_t pattern, Vec2 p1, Vec2 p2, float left, const float offset[2]) {
    if (EDGES_DIAG[pattern][0] > 0)
        p1 = p1 + Vec2{offset[0], offset[1]};
    if (EDGES_DIAG[pattern][1] > 0)
        p2 = p2 + Vec2{offset[0], offset[1]};
    const float a1 = AreaSampled(p1, p2, Vec2{1, 0} + Vec2{left, left});
    const float a2 = AreaSampled(p1, p2, Vec2{1, 1} + Vec2{left, left});
    return {1.0f - a1, a2};
}

Vec2 AreaDiag(uint32_t pattern, float left, float right, const float offset[2]) {
    const float d = left + right + 1;
    const Vec2 dd = {d, d};
    // Diagonal ends are not known for the plain and L patterns: the area is
    // the blend of the two possible endings.
    constexpr Vec2 P00 = {0, 0}, P10 = {1, 0}, P11 = {1, 1};
    const auto line = [&](Vec2 a, Vec2 b) { return AreaDiagLine(pattern, a, b + dd, left, offset); };
    const auto blend = [&](Vec2 a1, Vec2 b1, Vec2 a2, Vec2 b2) { return Half(line(a1, b1) + line(a2, b2)); };
    switch (pattern) {
        case 0: return blend(P11, P11, P10, P10);
        case 1: return blend(P10, P00, P10, P10);
        case 2: return blend(P00, P10, P10, P10);
        case 3: return line(P10, P10);
        case 4: return blend(P11, P00, P11, P10);
        case 5: return blend(P11, P00, P10, P10);
        case 6: return line(P11, P10);
        case 7: return blend(P11, P10, P10, P10);
        case 8: return blend(P00, P11, P10, P11);
        case 9: return line(P10, P11);
        case 10: return blend(P00, P11, P10, P10);
        case 11: return blend(P10, P11, P10, P10);
        case 12: return line(P11, P11);
        case 13: return blend(P11, P11, P10, P11);
        case 14: return blend(P11, P11, P11, P10);
        default: return blend(P11, P11, P10, P10);
    }
}

uint8_t ToByte(float value) { return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

// The four edges (top-left, top-right, bottom-left, bottom-right) a
// bilinear fetch at (-0.25, -0.125) returns value/32 for; false for values
// no combination gives. Weights: 1, 3, 7 and 21 thirty-seconds.
bool EdgesOfFetch(uint32_t value, int e[4]) {
    constexpr uint32_t WEIGHTS[4] = {1, 3, 7, 21};
    for (uint32_t mask = 0; mask < 16; ++mask) {
        uint32_t sum = 0;
        for (int i = 0; i < 4; ++i)
            sum += (mask >> i & 1) ? WEIGHTS[i] : 0;
        if (sum == value) {
            for (int i = 0; i < 4; ++i)
                e[i] = mask >> i & 1;
            return true;
        }
    }
    return false;
}

int DeltaLeft(const int left[4], const int top[4]) {
    int d = 0;
    if (top[3] == 1)
        ++d;
    if (d == 1 && top[2] == 1 && left[1] != 1 && left[3] != 1)
        ++d;
    return d;
}

int DeltaRight(const int left[4], const int top[4]) {
    int d = 0;
    if (top[3] == 1 && left[1] != 1 && left[3] != 1)
        ++d;
    if (d == 1 && top[2] == 1 && left[0] != 1 && left[2] != 1)
        ++d;
    return d;
}

}  // namespace

void SmaaAreaOrtho(uint32_t pattern, float left, float right, float offset, float out[2]) {
    const Vec2 a = AreaOrtho(pattern & 15, left, right, offset);
    out[0] = a.x;
    out[1] = a.y;
}

void SmaaAreaDiag(uint32_t pattern, float left, float right, const float offset[2], float out[2]) {
    const Vec2 a = AreaDiag(pattern & 15, left, right, offset);
    out[0] = a.x;
    out[1] = a.y;
}

void SmaaBuildAreaTexture(uint8_t out[SMAA_AREA_WIDTH * SMAA_AREA_HEIGHT * 2]) {
    std::fill(out, out + SMAA_AREA_WIDTH * SMAA_AREA_HEIGHT * 2, uint8_t{0});
    const auto put = [out](uint32_t x, uint32_t y, const float a[2]) {
        uint8_t* texel = out + (y * SMAA_AREA_WIDTH + x) * 2;
        texel[0] = ToByte(a[0]);
        texel[1] = ToByte(a[1]);
    };
    constexpr uint32_t TILE_ROW = 5 * SMAA_AREA_SIZE_ORTHO;  // 80 texels per offset
    for (uint32_t o = 0; o < SMAA_AREA_OFFSETS_ORTHO; ++o) {
        for (uint32_t pattern = 0; pattern < 16; ++pattern) {
            const uint32_t ex = EDGES_ORTHO[pattern][0] * SMAA_AREA_SIZE_ORTHO;
            const uint32_t ey = o * TILE_ROW + EDGES_ORTHO[pattern][1] * SMAA_AREA_SIZE_ORTHO;
            for (uint32_t left = 0; left < SMAA_AREA_SIZE_ORTHO; ++left) {
                for (uint32_t right = 0; right < SMAA_AREA_SIZE_ORTHO; ++right) {
                    // The shader reads the texture at the square roots of
                    // the distances, which packs long lines into 16 texels.
                    float a[2];
                    SmaaAreaOrtho(pattern, static_cast<float>(left * left), static_cast<float>(right * right),
                                  OFFSETS_ORTHO[o], a);
                    put(ex + left, ey + right, a);
                }
            }
        }
    }
    for (uint32_t o = 0; o < SMAA_AREA_OFFSETS_DIAG; ++o) {
        for (uint32_t pattern = 0; pattern < 16; ++pattern) {
            const uint32_t ex = TILE_ROW + EDGES_DIAG[pattern][0] * SMAA_AREA_SIZE_DIAG;
            const uint32_t ey = o * TILE_ROW + EDGES_DIAG[pattern][1] * SMAA_AREA_SIZE_DIAG;
            for (uint32_t left = 0; left < SMAA_AREA_SIZE_DIAG; ++left) {
                for (uint32_t right = 0; right < SMAA_AREA_SIZE_DIAG; ++right) {
                    float a[2];
                    SmaaAreaDiag(pattern, static_cast<float>(left), static_cast<float>(right), OFFSETS_DIAG[o], a);
                    put(ex + left, ey + right, a);
                }
            }
        }
    }
}

void SmaaBuildSearchTexture(uint8_t out[SMAA_SEARCH_WIDTH * SMAA_SEARCH_HEIGHT]) {
    std::fill(out, out + SMAA_SEARCH_WIDTH * SMAA_SEARCH_HEIGHT, uint8_t{0});
    for (uint32_t x = 0; x < 33; ++x) {
        for (uint32_t y = 0; y < 33; ++y) {
            int left[4], top[4];
            if (!EdgesOfFetch(x, left) || !EdgesOfFetch(y, top))
                continue;
            out[y * SMAA_SEARCH_WIDTH + x] = static_cast<uint8_t>(127 * DeltaLeft(left, top));
            out[y * SMAA_SEARCH_WIDTH + 33 + x] = static_cast<uint8_t>(127 * DeltaRight(left, top));
        }
    }
}
