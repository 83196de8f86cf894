// DDS files: the magic in front of the input.

#include <cstring>
#include <vector>

#include "fuzz/Engine/Gr/Img/ImgFuzzDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImgFuzzStart();
    if (size < 1)
        return 0;
    std::vector<uint8_t> file = {'D', 'D', 'S', ' '};
    file.insert(file.end(), data + 1, data + size);
    ImgFuzzDecode(file.data(), file.size(), data[0] % 13);
    return 0;
}
