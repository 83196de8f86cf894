// Any bytes through the decoding front in pieces of a size the input picks.

#include "fuzz/Engine/Gr/Img/ImgFuzzDecode.h"
#include "fuzz/Engine/Gr/Img/ImgFuzzSeeds.h"

// Seeds: files of both writers, given whole and in small pieces.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        ImgFuzzStart();
        for (const ImgFuzzSample& sample : IMG_FUZZ_SAMPLES) {
            for (const bool ttex : {false, true}) {
                const FuzzBytes file = ImgFuzzFile(sample, ttex);
                if (!file.empty())
                    seeds.Add(FuzzJoin({static_cast<uint8_t>(ttex ? 5 : 0)}, file));
            }
        }
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImgFuzzStart();
    if (size < 1)
        return 0;
    ImgFuzzDecode(data + 1, size - 1, data[0] % 17);
    return 0;
}
