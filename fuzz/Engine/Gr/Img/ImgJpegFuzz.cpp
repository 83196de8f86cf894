// JPEG files through stb_image: the start marker kept.

#include "fuzz/Engine/Gr/Img/ImgFuzzDecode.h"
#include "fuzz/Engine/Gr/Img/ImgFuzzSeeds.h"

// Seeds: the JPEG writer's files.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        ImgFuzzStart();
        ImgFuzzAddWritten(seeds, {ImgJpegRecognise, ImgJpegDecode}, ImgJpegWrite,
                          {{GR_FORMAT_XRGB_8888, {16, 16}, 1, true},
                           {GR_FORMAT_RGB_888, {9, 5}, 1, false}});
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImgFuzzStart();
    const uint8_t front[] = {0xff, 0xd8};
    ImgFuzzReader({ImgJpegRecognise, ImgJpegDecode}, data, size, front, sizeof front);
    return 0;
}
