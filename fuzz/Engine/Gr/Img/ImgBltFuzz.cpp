// Hostile block bytes through every flag-0 blit from a block format, and the
// encoders and mips over what they decode to.

#include <cstring>
#include <vector>

#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMip.h"
#include "fuzz/Engine/Gr/Img/ImgFuzzDecode.h"
#include "fuzz/Engine/Gr/Img/ImgFuzzSeeds.h"

// Seeds: the blocks of a DXT1 sample, as 8 by 8 and as 13 by 5 images.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        ImgFuzzStart();
        const FuzzBytes blocks = ImgFuzzLevels(IMG_FUZZ_SAMPLES[0])[0];
        seeds.Add(FuzzJoin({0, 5 | 5 << 3}, blocks));
        seeds.Add(FuzzJoin({4, 6 | 4 << 3}, blocks));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImgFuzzStart();
    if (size < 2)
        return 0;
    const uint32_t source = GR_FORMAT_DXT1 + data[0] % 9;
    const uint32_t dims[] = {1, 2, 3, 4, 5, 8, 13, 16};
    const Coord2u d = {dims[data[1] % 8], dims[(data[1] >> 3) % 8]};
    // The bytes after the two choices, repeated over the blocks (none: zeros).
    const size_t given = size - 2;
    std::vector<uint8_t> blocks(ImgCalcFormatLevelSize(source, d, 0));
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = (given ? data[2 + i % given] : 0) ^ static_cast<uint8_t>(i * 31);
    const uint8_t* s[1] = {blocks.data()};
    for (uint32_t dest = 0; dest < GR_FORMATS; ++dest) {
        if (!ImgBltFind(dest, source, 0))
            continue;
        std::vector<uint8_t> out(ImgCalcFormatLevelSize(dest, d, 0));
        uint8_t* o[1] = {out.data()};
        ImgBltImage(o, dest, nullptr, s, source, nullptr, d, 1, 0, nullptr);
    }
    // The block level's next mip from hostile blocks.
    if (d.x >= 2 && d.y >= 2) {
        std::vector<uint8_t> next(ImgCalcFormatLevelSize(source, d, 1));
        uint8_t* levels[2] = {blocks.data(), next.data()};
        ImgMipGenerate(levels, source, d, nullptr, 1, 2, false);
    }
    return 0;
}
