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
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImgFuzzStart();
    ImgFuzzReader({ImgTgaRecognise, ImgTgaDecode}, data, size, nullptr, 0);
    return 0;
}
