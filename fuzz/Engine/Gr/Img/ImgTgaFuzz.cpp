// TGA files: any bytes (the format has no magic).

#include "fuzz/Engine/Gr/Img/ImgFuzzDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImgFuzzStart();
    ImgFuzzReader({ImgTgaRecognise, ImgTgaDecode}, data, size, nullptr, 0);
    return 0;
}
