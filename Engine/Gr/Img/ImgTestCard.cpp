/*
 * Computes each pixel from its coordinates alone. The position within a quadrant becomes u and v
 * from 0 up to just below 1, the quadrant picks a formula, and Byte and Argb pack the result. The
 * noise is an integer hash of the position, so no state passes between pixels.
 */
#include "Engine/Gr/Img/ImgTestCard.h"

#include <cmath>

namespace {

uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

uint32_t Byte(float v) {
    const float c = v < 0 ? 0 : v > 1 ? 1 : v;
    return static_cast<uint32_t>(c * 255.0f + 0.5f);
}

uint32_t Noise(uint32_t x, uint32_t y) {
    uint32_t h = x * 0x9E3779B1u ^ y * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

}  // namespace

void ImgMakeTestCard(uint32_t* pixels, uint32_t width, uint32_t height) {
    // Kept at 1 or more so that a one-pixel side does not divide by zero.
    const uint32_t hw = width / 2 ? width / 2 : 1, hh = height / 2 ? height / 2 : 1;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const float u = static_cast<float>(x % hw) / static_cast<float>(hw);
            const float v = static_cast<float>(y % hh) / static_cast<float>(hh);
            // 0 is top left, 1 top right, 2 bottom left, 3 bottom right.
            const unsigned quadrant = (x >= hw) + 2 * (y >= hh);
            uint32_t p;
            if (quadrant == 0) {
                p = Argb(255, Byte(u), Byte(v), Byte(1 - 0.5f * (u + v)));
            } else if (quadrant == 1) {
                // Smooth noise: a gradient with small random steps.
                const uint32_t n = Noise(x / 2, y / 2);
                // The hash changes only low bits, at most 15, 31 and 7 steps in red, green and
                // blue.
                p = Argb(255, Byte(0.3f + 0.4f * u) ^ (n & 15), Byte(0.5f) ^ ((n >> 4) & 31), Byte(v) ^ ((n >> 9) & 7));
            } else if (quadrant == 2) {
                const float angle = std::atan2(v - 0.5f, u - 0.5f);
                p = Argb(Byte(u), Byte(0.5f + 0.5f * std::cos(angle)), Byte(0.5f + 0.5f * std::sin(angle)),
                         Byte(0.5f + 0.5f * std::cos(angle + 2.0f)));
            } else {
                // A hemisphere of normals.
                const float nx = 2 * u - 1, ny = 2 * v - 1;
                const float s = 1 - nx * nx - ny * ny;
                // Outside the circle s is negative, so z is held at 0.
                const float nz = s > 0 ? std::sqrt(s) : 0;
                p = Argb(255, Byte(0.5f + 0.5f * nx), Byte(0.5f + 0.5f * ny), Byte(0.5f + 0.5f * nz));
            }
            pixels[size_t{y} * width + x] = p;
        }
    }
}
