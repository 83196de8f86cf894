// PNG files through libpng: the signature kept.

#include "fuzz/Engine/Gr/Img/ImgFuzzDecode.h"
#include "fuzz/Engine/Gr/Img/ImgFuzzSeeds.h"

// Seeds: the PNG writer's files, RGBA and RGB.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        ImgFuzzStart();
        ImgFuzzAddWritten(seeds, {ImgPngRecognise, ImgPngDecode}, ImgPngWrite,
                          {{GR_FORMAT_ARGB_8888, {8, 8}, 1, true},
                           {GR_FORMAT_ARGB_8888, {3, 5}, 1, false},
                           {GR_FORMAT_XRGB_8888, {6, 2}, 1, false},
                           {GR_FORMAT_RGB_888, {4, 4}, 1, true}});
        // Headers claiming 100000 x 100000 and 16000 x 16000 over a tiny body.
        for (const uint32_t side : {100000u, 16000u}) {
            // A keep of 0 leaves the body whole, so only the claimed size is at odds with the
            // pixel data.
            ImgFuzzAddClaim(seeds, ImgPngWrite, {GR_FORMAT_ARGB_8888, {4, 4}, 1, true}, 0,
                            [side](uint8_t* file, size_t) {
                                // IHDR holds width at offset 16 and height at 20, both high byte
                                // first: 100000 is 0x000186a0, written as 00 01 86 a0.
                                for (unsigned i = 0; i < 4; ++i)
                                    file[16 + i] = file[20 + i] = static_cast<uint8_t>(side >> (24 - 8 * i));
                                // The checksum covers the chunk's type and its 13 data bytes,
                                // offsets 12 to 28, and is stored at 29. It has to be taken after
                                // the sides are rewritten; with a stale one libpng would stop at
                                // the bad checksum instead of reaching the size.
                                const uint32_t crc = ImgFuzzCrc32(file + 12, 17);
                                for (unsigned i = 0; i < 4; ++i)
                                    file[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
                            });
        }
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImgFuzzStart();
    // Only the signature is restored. Chunk checksums stay as the input has them.
    const uint8_t front[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a};
    ImgFuzzReader({ImgPngRecognise, ImgPngDecode}, data, size, front, sizeof front);
    return 0;
}
