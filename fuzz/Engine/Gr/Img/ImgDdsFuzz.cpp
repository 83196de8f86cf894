// DDS files: the magic in front of the input.

#include <cstring>
#include <vector>

#include "fuzz/Engine/Gr/Img/ImgFuzzDecode.h"
#include "fuzz/Engine/Gr/Img/ImgFuzzSeeds.h"

// Seeds: the DDS writer's files, without the magic the target puts back.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        ImgFuzzStart();
        for (const ImgFuzzSample& sample : IMG_FUZZ_SAMPLES) {
            const FuzzBytes file = ImgFuzzFile(sample, false);
            if (file.size() > 4)
                seeds.Add(FuzzJoin({0}, FuzzBytes(file.begin() + 4, file.end())));
        }
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImgFuzzStart();
    if (size < 1)
        return 0;
    std::vector<uint8_t> file = {'D', 'D', 'S', ' '};
    file.insert(file.end(), data + 1, data + size);
    ImgFuzzDecode(file.data(), file.size(), data[0] % 13);
    return 0;
}
