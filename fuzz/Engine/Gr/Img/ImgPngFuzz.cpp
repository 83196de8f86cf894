// PNG files through libpng: the signature kept.

#include "fuzz/Engine/Gr/Img/ImgFuzzDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImgFuzzStart();
    const uint8_t front[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a};
    ImgFuzzReader({ImgPngRecognise, ImgPngDecode}, data, size, front, sizeof front);
    return 0;
}
