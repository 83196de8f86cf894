// BMP files: "BM" and the file-size field kept true.

#include "fuzz/Engine/Gr/Img/ImgFuzzDecode.h"
#include "fuzz/Engine/Gr/Img/ImgFuzzSeeds.h"

// Seeds: the BMP writers' files of every format they take, RLE8 among them.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        ImgFuzzStart();
        ImgFuzzAddWritten(seeds, {ImgBmpRecognise, ImgBmpDecode}, ImgBmpWrite,
                          {{GR_FORMAT_XRGB_8888, {5, 3}, 1, false},
                           {GR_FORMAT_RGB_888, {7, 2}, 1, false},
                           {GR_FORMAT_RGB_565, {3, 3}, 1, false},
                           {GR_FORMAT_RGB_555, {4, 2}, 1, false},
                           {GR_FORMAT_RG_1616, {2, 2}, 1, false},
                           {GR_FORMAT_P_8, {9, 4}, 1, false}});
        // The 30 by 6 picture comes in runs of 24 equal bytes, which give the run coder something
        // to shorten. In the 5 by 5 one neighbouring bytes differ by 37 or 48, so no two in a row
        // match.
        ImgFuzzAddWritten(seeds, {ImgBmpRecognise, ImgBmpDecode}, ImgBmpWriteRle,
                          {{GR_FORMAT_P_8, {30, 6}, 1, true},
                           {GR_FORMAT_P_8, {5, 5}, 1, false}});
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImgFuzzStart();
    if (size < 6)
        return 0;
    // The size goes in low byte first: 70000 bytes is 0x11170, stored as 70 11 01 00. It is taken
    // from the input's real length on each run, so the field still holds after the fuzzer grows or
    // cuts a file.
    const uint8_t front[6] = {'B', 'M', static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8),
                              static_cast<uint8_t>(size >> 16), static_cast<uint8_t>(size >> 24)};
    ImgFuzzReader({ImgBmpRecognise, ImgBmpDecode}, data, size, front, sizeof front);
    return 0;
}
