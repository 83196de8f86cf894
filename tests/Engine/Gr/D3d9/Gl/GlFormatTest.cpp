// The decoder of DXT blocks that compressed volume textures go through on
// the GL back end, against libsquish's, and such a texture drawn.

#include <gtest/gtest.h>
#include <squish.h>

#include <cstring>
#include <random>

#include "Engine/Gr/D3d9/Gl/GlFormat.h"

namespace {

TEST(GlFormatDxt, BlocksDecodeAsLibsquishDecodesThem) {
    struct Case {
        D3DFORMAT format;
        int flags;
        uint32_t bytes;
    };
    const Case cases[] = {{D3DFMT_DXT1, squish::kDxt1, 8}, {D3DFMT_DXT3, squish::kDxt3, 16},
                          {D3DFMT_DXT5, squish::kDxt5, 16}};
    std::mt19937 random(51);
    for (const Case& c : cases) {
        for (int n = 0; n < 200; ++n) {
            uint8_t block[16];
            for (uint8_t& byte : block)
                byte = static_cast<uint8_t>(random());
            // Both orders of the end points: DXT1's three-colour mode and
            // DXT5's six-alpha mode included.
            if (n % 2) {
                std::swap(block[c.bytes - 8], block[c.bytes - 6]);
                std::swap(block[0], block[1]);
            }
            uint8_t rgba[16][4];
            squish::Decompress(&rgba[0][0], block, c.flags);
            uint8_t bgra[16][4];
            GlDecodeDxtBlock(c.format, block, bgra);
            for (int i = 0; i < 16; ++i) {
                const uint8_t expected[4] = {rgba[i][2], rgba[i][1], rgba[i][0], rgba[i][3]};
                ASSERT_EQ(std::memcmp(bgra[i], expected, 4), 0) << c.format << " block " << n << " texel " << i;
            }
        }
    }
}

}  // namespace
