// PCX files: the fixed header bytes kept.

#include "fuzz/Engine/Gr/Img/ImgFuzzDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImgFuzzStart();
    const uint8_t front[] = {10, 5, 1, 8};
    ImgFuzzReader({ImgPcxRecognise, ImgPcxDecode}, data, size, front, sizeof front);
    return 0;
}
