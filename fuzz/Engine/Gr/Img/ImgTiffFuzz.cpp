// TIFF files: the byte order mark and 42 kept.

#include "fuzz/Engine/Gr/Img/ImgFuzzDecode.h"
#include "fuzz/Engine/Gr/Img/ImgFuzzSeeds.h"

// Seeds: the TIFF writer's files.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        ImgFuzzStart();
        // The patterns are raw bytes read as floats: the 7 by 1 picture is six zeros, then one
        // float made of four 0x35 bytes.
        ImgFuzzAddWritten(seeds, {ImgTiffRecognise, ImgTiffDecode}, ImgTiffWrite,
                          {{GR_FORMAT_R_32F, {4, 4}, 1, false},
                           {GR_FORMAT_R_32F, {7, 1}, 1, true}});
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImgFuzzStart();
    // II means low byte first, so 42 comes before its zero high byte. Big-endian files are not
    // reached from here.
    const uint8_t front[] = {'I', 'I', 42, 0};
    ImgFuzzReader({ImgTiffRecognise, ImgTiffDecode}, data, size, front, sizeof front);
    return 0;
}
