// PSD files: the signature and version kept.

#include "fuzz/Engine/Gr/Img/ImgFuzzDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImgFuzzStart();
    const uint8_t front[] = {'8', 'B', 'P', 'S', 0, 1};
    ImgFuzzReader({ImgPsdRecognise, ImgPsdDecode}, data, size, front, sizeof front);
    return 0;
}
