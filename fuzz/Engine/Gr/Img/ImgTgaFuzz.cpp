// TGA files: any bytes (the format has no magic).

#include "fuzz/Engine/Gr/Img/ImgFuzzDecode.h"
#include "fuzz/Engine/Gr/Img/ImgFuzzSeeds.h"

// Seeds: the TGA writer's files of every format it takes, raw (noise) and
// run-length (runs).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        ImgFuzzStart();
        ImgFuzzAddWritten(seeds, {ImgTgaRecognise, ImgTgaDecode}, ImgTgaWrite,
                          {{GR_FORMAT_L_8, {12, 3}, 1, true},
                           {GR_FORMAT_A_8, {3, 3}, 1, false},
                           {GR_FORMAT_ARGB_1555, {8, 4}, 1, true},
                           {GR_FORMAT_RGB_555, {3, 2}, 1, false},
                           {GR_FORMAT_RGB_888, {10, 3}, 1, true},
                           {GR_FORMAT_RGB_888, {2, 3}, 1, false},
                           {GR_FORMAT_ARGB_8888, {8, 3}, 1, true},
                           {GR_FORMAT_ARGB_8888, {3, 3}, 1, false}});
        // A run-length file claiming 16000 x 16000 over its few packets.
        ImgFuzzAddClaim(seeds, ImgTgaWrite, {GR_FORMAT_ARGB_8888, {8, 8}, 1, true}, 0, [](uint8_t* file, size_t) {
            file[12] = file[14] = static_cast<uint8_t>(16000 & 0xff);
            file[13] = file[15] = static_cast<uint8_t>(16000 >> 8);
        });
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImgFuzzStart();
    ImgFuzzReader({ImgTgaRecognise, ImgTgaDecode}, data, size, nullptr, 0);
    return 0;
}
