// Normal maps from height maps.

#include "Engine/Gr/Img/ImgNormalMap.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Gr/Img/ImgFmt.h"

namespace {

// The x gradient kernel, rows dy = -2 .. 2, columns dx = -2 .. 2; the y
// kernel is its transpose. Each has positive weights summing to 23.
constexpr int KERNEL[5][5] = {
    {-1, -2, 0, 2, 1}, {-2, -3, 0, 3, 2}, {-3, -4, 0, 4, 3}, {-2, -3, 0, 3, 2}, {-1, -2, 0, 2, 1},
};
// One half of a kernel sums to 23, and this divides by twice that. A step from 0 to 255 gives a
// gradient of 23 * 255 = 5865, which becomes 127.5, the largest size a slope can have before the
// strength is applied.
constexpr float INV_46 = 0.02173913f;

bool IsPow2(uint32_t v) { return v && !(v & (v - 1)); }

// Maps -1 .. 1 to 0 .. 255 and cuts off the fraction, so 0 becomes 127 rather than 128. The clamps
// keep rounding just outside the range from wrapping in the cast.
uint8_t ToByte(float n) {
    const float v = (n + 1.0f) * 127.5f;
    return static_cast<uint8_t>(v <= 0.0f ? 0 : v >= 255.0f ? 255 : static_cast<int>(v));
}

// Both dims must be powers of two, or the masks would pick wrong texels. The output must not
// overlap the heights, which later texels still read.
void BuildLevel(const uint8_t* heights, uint8_t* out, Coord2u dims, float strength) {
    const uint32_t maskX = dims.x - 1, maskY = dims.y - 1;
    for (uint32_t y = 0; y < dims.y; ++y) {
        for (uint32_t x = 0; x < dims.x; ++x, out += 4) {
            int gx = 0, gy = 0;
            for (int dy = -2; dy <= 2; ++dy) {
                // The sum wraps as unsigned and the mask brings it back into the image: with 8
                // rows, y = 0 and dy = -2 give row 6.
                const uint8_t* row = heights + size_t{(y + dy) & maskY} * dims.x;
                for (int dx = -2; dx <= 2; ++dx) {
                    const int h = row[(x + dx) & maskX];
                    gx += KERNEL[dy + 2][dx + 2] * h;
                    gy += KERNEL[dx + 2][dy + 2] * h;
                }
            }
            const float nx = static_cast<float>(gx) * INV_46 * strength;
            const float ny = static_cast<float>(gy) * INV_46 * strength;
            // The 1 is the z part before normalising. It keeps the argument at 1 or more for
            // finite slopes, and makes r itself the normal's z. Flat ground gives r = 1 and the
            // bytes 255, 127, 127, 255.
            const float r = ImgReciprocalSqrt(nx * nx + ny * ny + 1.0f);
            out[0] = ToByte(r);
            out[1] = ToByte(ny * r);
            out[2] = ToByte(nx * r);
            out[3] = 255;
        }
    }
}

}  // namespace

// A correctly rounded start (the processor's estimate instruction differs
// between makers) refined as the estimate would be.
float ImgReciprocalSqrt(float x) {
    const float r = 1.0f / std::sqrt(x);
    // One Newton step, r * (3 - r * r * x) / 2, which leaves an exact root unchanged.
    return r * (3.0f - r * r * x) * 0.5f;
}

void ImgNormalMapFromHeight(const uint8_t* const* sourceLevels, uint8_t* const* destLevels, uint32_t sourceFormat,
                            uint32_t destFormat, Coord2u dims, unsigned levels, float strength) {
    ASSERTMSG(sourceFormat == GR_FORMAT_L_8, "srcFormat == GR_FORMAT_L_8");
    ASSERT(destFormat == GR_FORMAT_ARGB_8888 || destFormat == GR_FORMAT_XRGB_8888);
    ASSERTMSG(sourceLevels && destLevels && levels, "source && dest && levels");
    ASSERTMSG(IsPow2(dims.x) && IsPow2(dims.y), "MathIsPow2(dims.x) && MathIsPow2(dims.y)");
    for (unsigned i = 0; i < levels; ++i) {
        BuildLevel(sourceLevels[i], destLevels[i], dims, strength);
        // A side stops at 1 while the other goes on halving: 8 x 2, 4 x 1, 2 x 1, 1 x 1. The sides
        // stay powers of two, as the masks need.
        dims = {dims.x >> 1 ? dims.x >> 1 : 1, dims.y >> 1 ? dims.y >> 1 : 1};
    }
}
