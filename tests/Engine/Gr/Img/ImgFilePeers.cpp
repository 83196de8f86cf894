// stb_image as a second reader of the files the library writes.

#include <cmath>

#include "tests/Engine/Gr/Img/ImgFileTestSupport.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wtype-limits"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

bool ImgPeerStbLoad(const std::vector<uint8_t>& file, int* width, int* height, std::vector<uint8_t>* rgba) {
    int comp = 0;
    // The 4 asks for RGBA output whatever the file holds; comp receives the file's own channel
    // count and is not used.
    stbi_uc* pixels = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), width, height, &comp, 4);
    if (!pixels)
        return false;
    // The sides are widened to size_t before multiplying, so the byte count is not computed in
    // int. The copy must come before stbi_image_free, which ends the life of pixels.
    rgba->assign(pixels, pixels + size_t{static_cast<unsigned>(*width)} * static_cast<unsigned>(*height) * 4);
    stbi_image_free(pixels);
    return true;
}

std::vector<uint32_t> ImgSmoothImage(Coord2u dims) {
    std::vector<uint32_t> out(size_t{dims.x} * dims.y);
    for (uint32_t y = 0; y < dims.y; ++y) {
        for (uint32_t x = 0; x < dims.x; ++x) {
            // Both fractions stay below 1, so green stops short of 255: with 6 rows the last one
            // gives 255 * 5 / 6 = 212.
            const double fx = static_cast<double>(x) / dims.x, fy = static_cast<double>(y) / dims.y;
            const uint32_t r = static_cast<uint32_t>(127.5 + 127.5 * std::sin(6.2831853 * fx));
            const uint32_t g = static_cast<uint32_t>(255 * fy);
            const uint32_t b = static_cast<uint32_t>(127.5 + 127.5 * std::cos(6.2831853 * (fx + fy)));
            // Alpha runs from 0 in the first column to 255 in the last; at width 9, x = 4 gives
            // 1020 / 8 = 127. A width of 1 divides by 1 instead of 0.
            const uint32_t a = (x * 255 / (dims.x > 1 ? dims.x - 1 : 1)) & 0xff;
            out[size_t{y} * dims.x + x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
    return out;
}
