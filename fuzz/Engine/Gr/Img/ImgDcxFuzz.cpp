// DCX files: the magic kept.

#include "fuzz/Engine/Gr/Img/ImgFuzzDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImgFuzzStart();
    const uint8_t front[] = {0xb1, 0x68, 0xde, 0x3a};
    ImgFuzzReader({ImgDcxRecognise, ImgDcxDecode}, data, size, front, sizeof front);
    return 0;
}
