#pragma once
// Images for the keyboard display's pages, drawn for the tests and tools:
// shaded backgrounds, icons with a light rim, the bar and the own-team
// marker, at the sizes the pages give them.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Vara/World/Device/DvHost.h"

namespace DvTest {

using Device::DEVICE_IMAGES;

// The pages' images: backgrounds, icons, the bar and the own-team marker.
inline std::vector<uint8_t> MakeImage(unsigned image, uint32_t* w, uint32_t* h) {
    struct Shape {
        uint32_t w, h, rgb;
    };
    static const Shape SHAPES[DEVICE_IMAGES] = {
        {320, 240, 0x102040}, {320, 240, 0x201830}, {320, 240, 0x402010}, {32, 32, 0xC08020}, {280, 15, 0x808080},
        {280, 15, 0x30C050},  {32, 32, 0x2080C0},   {32, 32, 0xC040C0},   {32, 32, 0x40C0C0}, {32, 32, 0xE0E040},
        {160, 43, 0x000000},  {12, 12, 0x000000},   {12, 12, 0x000000},   {8, 8, 0x000000},   {12, 12, 0x000000},
        {32, 32, 0xD06030},   {32, 32, 0x3060D0},   {32, 32, 0x60D030},   {32, 32, 0xD03060}, {32, 32, 0x3050F0},
        {32, 32, 0x30D050},   {32, 32, 0xF03030},   {32, 32, 0xFFD700}};
    const Shape& s = SHAPES[image];
    *w = s.w, *h = s.h;
    std::vector<uint8_t> pixels(s.w * s.h * 4);
    for (uint32_t y = 0; y < s.h; ++y)
        for (uint32_t x = 0; x < s.w; ++x) {
            uint8_t* p = &pixels[(y * s.w + x) * 4];
            const bool edge = x == 0 || y == 0 || x + 1 == s.w || y + 1 == s.h;
            // Backgrounds darken downwards; the small images get a light rim.
            const float shade = s.w >= 160 ? 1.0f - 0.5f * y / s.h : edge ? 1.3f : 1.0f;
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<uint8_t>(std::min(255.0f, ((s.rgb >> (8 * c)) & 0xFF) * shade));
            p[3] = 255;
            if (image == 10)  // the monochrome background: a lit frame
                p[0] = p[1] = p[2] = edge ? 0 : 255;
            if (image == 22)  // the marker: a ring, clear inside
                p[3] = edge || x == 1 || y == 1 || x + 2 == s.w || y + 2 == s.h ? 255 : 0;
        }
    return pixels;
}

}  // namespace DvTest
