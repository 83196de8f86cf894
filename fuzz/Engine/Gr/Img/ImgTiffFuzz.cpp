// TIFF files: the byte order mark and 42 kept.

#include "fuzz/Engine/Gr/Img/ImgFuzzDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImgFuzzStart();
    const uint8_t front[] = {'I', 'I', 42, 0};
    ImgFuzzReader({ImgTiffRecognise, ImgTiffDecode}, data, size, front, sizeof front);
    return 0;
}
