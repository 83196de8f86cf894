// JPEG files through stb_image: the start marker kept.

#include "fuzz/Engine/Gr/Img/ImgFuzzDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImgFuzzStart();
    const uint8_t front[] = {0xff, 0xd8};
    ImgFuzzReader({ImgJpegRecognise, ImgJpegDecode}, data, size, front, sizeof front);
    return 0;
}
