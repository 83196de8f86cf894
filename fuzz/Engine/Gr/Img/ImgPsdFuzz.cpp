// PSD files: the signature and version kept.

#include "fuzz/Engine/Gr/Img/ImgFuzzDecode.h"
#include "fuzz/Engine/Gr/Img/ImgFuzzSeeds.h"

// Seeds: the PSD writer's files.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        ImgFuzzStart();
        // In the 12 by 3 picture the first 24 bytes are 0 and the last 12 are 53, so its runs go
        // on across row ends; the noise pictures have no equal neighbours.
        ImgFuzzAddWritten(seeds, {ImgPsdRecognise, ImgPsdDecode}, ImgPsdWrite,
                          {{GR_FORMAT_ARGB_8888, {8, 4}, 1, true},
                           {GR_FORMAT_RGB_888, {5, 3}, 1, false},
                           {GR_FORMAT_L_8, {12, 3}, 1, true},
                           {GR_FORMAT_L_8, {3, 3}, 1, false}});
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImgFuzzStart();
    // The version is a 16-bit number stored high byte first, so 0, 1 reads as 1.
    const uint8_t front[] = {'8', 'B', 'P', 'S', 0, 1};
    ImgFuzzReader({ImgPsdRecognise, ImgPsdDecode}, data, size, front, sizeof front);
    return 0;
}
