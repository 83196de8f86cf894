// DCX files: the magic kept.

#include "fuzz/Engine/Gr/Img/ImgFuzzDecode.h"
#include "fuzz/Engine/Gr/Img/ImgFuzzSeeds.h"

// Seeds: the DCX writer's files, pages of a mip chain.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        ImgFuzzStart();
        ImgFuzzAddWritten(seeds, {ImgDcxRecognise, ImgDcxDecode}, ImgDcxWrite,
                          {{GR_FORMAT_RGB_888, {8, 4}, 3, true},
                           {GR_FORMAT_L_8, {6, 6}, 2, false},
                           {GR_FORMAT_L_8, {16, 2}, 1, true}});
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImgFuzzStart();
    const uint8_t front[] = {0xb1, 0x68, 0xde, 0x3a};
    ImgFuzzReader({ImgDcxRecognise, ImgDcxDecode}, data, size, front, sizeof front);
    return 0;
}
