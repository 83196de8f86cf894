/*
 * Wraps the squish and stb_dxt block codecs so that tests can compare results on 4 x 4 blocks of
 * ARGB words. Both libraries work on RGBA bytes, so texels pass through a 64-byte buffer on the
 * way in or out.
 */
#include "tests/Engine/Gr/Img/ImgTestPeers.h"

#include <squish.h>

#include <cmath>
#include <cstring>

#define STB_DXT_IMPLEMENTATION
#include <stb/stb_dxt.h>

// For example, 0x280a141e becomes the bytes 0a, 14, 1e, 28.
void ImgPeerToRgba(const uint32_t* texels, uint8_t* rgba) {
    for (unsigned i = 0; i < 16; ++i) {
        rgba[4 * i] = static_cast<uint8_t>(texels[i] >> 16);
        rgba[4 * i + 1] = static_cast<uint8_t>(texels[i] >> 8);
        rgba[4 * i + 2] = static_cast<uint8_t>(texels[i]);
        rgba[4 * i + 3] = static_cast<uint8_t>(texels[i] >> 24);
    }
}

void ImgPeerFromRgba(const uint8_t* rgba, uint32_t* texels) {
    for (unsigned i = 0; i < 16; ++i)
        texels[i] = static_cast<uint32_t>(rgba[4 * i + 3]) << 24 | static_cast<uint32_t>(rgba[4 * i]) << 16 |
                    static_cast<uint32_t>(rgba[4 * i + 1]) << 8 | rgba[4 * i + 2];
}

// Any format other than 1 or 3 is treated as DXT5.
static int SquishFlags(int format) {
    return format == 1 ? squish::kDxt1 : format == 3 ? squish::kDxt3 : squish::kDxt5;
}

void ImgPeerSquishEncode(const uint32_t* texels, void* block, int format) {
    uint8_t rgba[64];
    ImgPeerToRgba(texels, rgba);
    squish::Compress(rgba, block, SquishFlags(format) | squish::kColourClusterFit);
}

void ImgPeerSquishDecode(const void* block, uint32_t* texels, int format) {
    uint8_t rgba[64];
    squish::Decompress(rgba, block, SquishFlags(format));
    ImgPeerFromRgba(rgba, texels);
}

// With alpha the block is DXT5 and takes 16 bytes; without it, DXT1 and 8 bytes.
void ImgPeerStbEncode(const uint32_t* texels, void* block, bool alpha) {
    uint8_t rgba[64];
    ImgPeerToRgba(texels, rgba);
    stb_compress_dxt_block(static_cast<unsigned char*>(block), rgba, alpha ? 1 : 0, STB_DXT_HIGHQUAL);
}

// Without alpha the top byte is left out of both the sum and the divisor. The count must not be
// zero, or the division gives NaN.
double ImgPeerRmse(const uint32_t* a, const uint32_t* b, unsigned count, bool alpha) {
    double sum = 0;
    const unsigned channels = alpha ? 4 : 3;
    for (unsigned i = 0; i < count; ++i) {
        for (unsigned c = 0; c < channels; ++c) {
            const double d = static_cast<double>((a[i] >> (8 * c)) & 0xff) - static_cast<double>((b[i] >> (8 * c)) & 0xff);
            sum += d * d;
        }
    }
    return std::sqrt(sum / (count * channels));
}
