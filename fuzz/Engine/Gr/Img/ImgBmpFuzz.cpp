// BMP files: "BM" and the file-size field kept true.

#include "fuzz/Engine/Gr/Img/ImgFuzzDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImgFuzzStart();
    if (size < 6)
        return 0;
    const uint8_t front[6] = {'B', 'M', static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8),
                              static_cast<uint8_t>(size >> 16), static_cast<uint8_t>(size >> 24)};
    ImgFuzzReader({ImgBmpRecognise, ImgBmpDecode}, data, size, front, sizeof front);
    return 0;
}
