// Any bytes through the decoding front in pieces of a size the input picks.

#include "fuzz/Engine/Gr/Img/ImgFuzzDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImgFuzzStart();
    if (size < 1)
        return 0;
    ImgFuzzDecode(data + 1, size - 1, data[0] % 17);
    return 0;
}
