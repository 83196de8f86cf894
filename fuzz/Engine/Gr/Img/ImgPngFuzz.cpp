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
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImgFuzzStart();
    const uint8_t front[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a};
    ImgFuzzReader({ImgPngRecognise, ImgPngDecode}, data, size, front, sizeof front);
    return 0;
}
