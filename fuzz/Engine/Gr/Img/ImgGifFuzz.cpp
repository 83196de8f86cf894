// GIF files: the signature kept.

#include "fuzz/Engine/Gr/Img/ImgFuzzDecode.h"
#include "fuzz/Engine/Gr/Img/ImgFuzzSeeds.h"

// Seeds: the GIF writer's files.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        ImgFuzzStart();
        // The reader pair only checks each written file here, through its recognise half; decoding
        // waits for the target. The 1 by 1 picture is the smallest possible image.
        ImgFuzzAddWritten(seeds, {ImgGifRecognise, ImgGifDecode}, ImgGifWrite,
                          {{GR_FORMAT_RGB_888, {8, 8}, 1, true},
                           {GR_FORMAT_RGB_888, {5, 3}, 1, false},
                           {GR_FORMAT_RGB_888, {1, 1}, 1, false}});
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImgFuzzStart();
    // Laid over the first six bytes, not put in front, so seeds stay whole files and later offsets
    // don't move.
    const uint8_t front[] = {'G', 'I', 'F', '8', '9', 'a'};
    ImgFuzzReader({ImgGifRecognise, ImgGifDecode}, data, size, front, sizeof front);
    return 0;
}
