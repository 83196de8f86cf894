// GIF files: the signature kept.

#include "fuzz/Engine/Gr/Img/ImgFuzzDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImgFuzzStart();
    const uint8_t front[] = {'G', 'I', 'F', '8', '9', 'a'};
    ImgFuzzReader({ImgGifRecognise, ImgGifDecode}, data, size, front, sizeof front);
    return 0;
}
