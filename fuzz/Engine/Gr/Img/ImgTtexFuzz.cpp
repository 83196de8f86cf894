// TTEX files: a valid signature and header in front of the input, so that
// the fuzzer spends its time in the level records.

#include <cstring>
#include <vector>

#include "fuzz/Engine/Gr/Img/ImgFuzzDecode.h"
#include "fuzz/Engine/Gr/Img/ImgFuzzSeeds.h"

// Seeds: the level records the TTEX writer puts behind the header of an
// 8 by 8 DXT1 texture (format choice 0, both sides 4 << 1).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        ImgFuzzStart();
        const FuzzBytes file = ImgFuzzFile(IMG_FUZZ_SAMPLES[0], true);
        if (file.size() > 12)
            seeds.Add(FuzzJoin({0, 1, 1, 0}, FuzzBytes(file.begin() + 12, file.end())));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImgFuzzStart();
    if (size < 4)
        return 0;
    // Input bytes 0-3: format choice, width and height steps, piece size.
    static const uint32_t codes[] = {0x31545844, 0x33545844, 0x35545844, 0x41545844, 0x4c545844,
                                     0x4e545844, 0x58434433, 0x55433033, 0x55433131, 0x55433138};
    std::vector<uint8_t> file(12);
    std::memcpy(file.data(), "TTEX", 4);
    std::memcpy(file.data() + 4, &codes[data[0] % 10], 4);
    const uint16_t width = static_cast<uint16_t>(4u << (data[1] % 8)), height = static_cast<uint16_t>(4u << (data[2] % 8));
    std::memcpy(file.data() + 8, &width, 2);
    std::memcpy(file.data() + 10, &height, 2);
    file.insert(file.end(), data + 4, data + size);
    ImgFuzzDecode(file.data(), file.size(), data[3] % 9);
    return 0;
}
