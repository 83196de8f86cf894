// Hostile blocks through the blends and channel writes of every flag set,
// the flips, the colour adjusters and the compositor.

#include <cstring>
#include <vector>

#include "Engine/Gr/Img/ImgAdj.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgComposite.h"
#include "Engine/Gr/Img/ImgFlip.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "fuzz/Engine/Gr/Img/ImgFuzzDecode.h"
#include "fuzz/FuzzSeeds.h"

namespace {

// Repeats the input over one whole level and mixes in the position times the salt, modulo 256, so
// that repeats differ. A one-byte input b with salt 17 gives b, b^17, b^34 and so on. The size
// must not be zero, as it is the divisor.
std::vector<uint8_t> Fill(uint32_t format, Coord2u d, const uint8_t* data, size_t size, uint8_t salt) {
    std::vector<uint8_t> out(ImgCalcFormatLevelSize(format, d, 0));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = data[i % size] ^ static_cast<uint8_t>(i * salt);
    return out;
}

}  // namespace

// Seeds: the DXT5 blocks the encoder makes of an 8 by 8 gradient with a
// fading alpha, behind each flag set and a few dims choices.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        ImgFuzzStart();
        const Coord2u d = {8, 8};
        std::vector<uint8_t> picture(ImgCalcFormatLevelSize(GR_FORMAT_ARGB_8888, d, 0));
        for (uint32_t y = 0; y < d.y; ++y) {
            for (uint32_t x = 0; x < d.x; ++x) {
                uint8_t* p = &picture[(y * d.x + x) * 4];
                // The factors keep each channel within a byte for x and y up to 7: 224 is the
                // highest value here, and the two falling ramps below end at 87 and 45.
                p[0] = static_cast<uint8_t>(x * 32);
                p[1] = static_cast<uint8_t>(y * 32);
                p[2] = static_cast<uint8_t>(255 - x * 16 - y * 8);
                p[3] = static_cast<uint8_t>(255 - y * 30);
            }
        }
        std::vector<uint8_t> blocks(ImgCalcFormatLevelSize(GR_FORMAT_DXT5, d, 0));
        uint8_t* o[1] = {blocks.data()};
        const uint8_t* s[1] = {picture.data()};
        ImgBltImage(o, GR_FORMAT_DXT5, nullptr, s, GR_FORMAT_ARGB_8888, nullptr, d, 1, 0, nullptr);
        // Byte 0: the dims choices (2: 3, 3: 4, 4: 5, 5: 8, 6: 12, 7: 16);
        // byte 1: the flag set.
        const uint8_t choices[][2] = {
            {5 | 5 << 3, 0}, {3 | 3 << 3, 1}, {7 | 2 << 3, 2}, {4 | 6 << 3, 3}, {5 | 5 << 3, 4}};
        for (const auto& c : choices)
            seeds.Add(FuzzJoin({c[0], c[1]}, FuzzBytes(blocks.begin(), blocks.end())));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImgFuzzStart();
    // Two bytes are taken as choices, and Fill needs at least one more.
    if (size < 3)
        return 0;
    const uint32_t dims[] = {1, 2, 3, 4, 5, 8, 12, 16};
    // The low three bits pick the width and the next three the height. The seed byte 7 | 2 << 3 is
    // 23, which gives 16 by 3.
    const Coord2u d = {dims[data[0] % 8], dims[(data[0] >> 3) % 8]};
    // This runs from 1 to 5 and is never zero, so seed byte 0 means flag set 1.
    const uint32_t flags = 1 + data[1] % 5;
    data += 2;
    size -= 2;
    for (uint32_t dest = GR_FORMAT_DXT1; dest <= GR_FORMAT_DXTL; ++dest) {
        for (uint32_t source = 0; source < GR_FORMATS; ++source) {
            if (!ImgBltFind(dest, source, flags))
                continue;
            // Both buffers are made anew for each pair, so no result carries over into the next
            // blend.
            std::vector<uint8_t> to = Fill(dest, d, data, size, 17), from = Fill(source, d, data, size, 29);
            uint8_t* o[1] = {to.data()};
            const uint8_t* s[1] = {from.data()};
            ImgBltImage(o, dest, nullptr, s, source, nullptr, d, 1, flags, nullptr);
        }
        std::vector<uint8_t> level = Fill(dest, d, data, size, 7);
        uint8_t* levels[1] = {level.data()};
        // The two low flag bits also choose the flips: 1 and 5 set the first, 2 the second, 3 both
        // and 4 neither.
        if (ImgFlipHasFlipper(dest))
            ImgFlipLevels(levels, dest, {d, 1, (flags & 1) != 0, (flags & 2) != 0});
        if (ImgAdjHasAdjuster(dest)) {
            CImgAdjMatrix matrix;
            // The data pointer has moved past the choice bytes, so these are the first and last
            // payload bytes. The first three arguments span about -2 to 2, -4 to 4 and 0 to 6.4.
            matrix.Init(data[0] / 64.0f - 2, data[size - 1] / 32.0f - 4, data[0] / 40.0f, 1.5f, 0.5f);
            ImgAdjust(levels, dest, d, 1, &matrix);
        }
    }
    // A composite of hostile DXT5 blocks and DXTA masks.
    const Coord2u c = {(d.x + 3) & ~3u, (d.y + 3) & ~3u};
    // The dims were rounded up to whole 4 by 4 blocks, so 5 becomes 8 and 16 stays.
    std::vector<uint8_t> dest = Fill(GR_FORMAT_DXT5, c, data, size, 3), source = Fill(GR_FORMAT_DXT5, c, data, size, 5);
    std::vector<uint8_t> mask = Fill(GR_FORMAT_DXTA, c, data, size, 11);
    ImgCompositeArgs a{};
    a.destBits = dest.data();
    a.destWidth = a.sourceWidth = c.x;
    a.destHeight = a.sourceHeight = c.y;
    a.sourceBits = source.data();
    a.sourceRect = {0, 0, c.x, c.y};
    // Flag sets 1 to 4 give 2 to 5 passes, and 5 wraps round to a single pass.
    a.passCount = 1 + flags % 5;
    const uint32_t ops[] = {200, 80, 130, 0x81, 1};
    for (unsigned p = 0; p < a.passCount; ++p) {
        // The first pass goes without a mask; the later ones share the same one.
        a.masks[p] = p ? mask.data() : nullptr;
        a.params[p] = {0.1f * p, 1.0f + p, 0.3f, 0.7f, 1.2f};
        // The flag set shifts the starting op: with 4, the five passes take entries 4, 0, 1, 2 and
        // 3.
        a.ops[p] = ops[(p + flags) % 5];
    }
    ImgCompositeBlocks(a);
    return 0;
}
