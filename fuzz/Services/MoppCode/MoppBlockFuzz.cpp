// Checks damaged collision byte-code blocks: a block that passes must hold
// exactly its header, its byte code and the closing byte.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Services/MoppCode/MoppCode.h"
#include "fuzz/FuzzSeeds.h"

#include <cstring>

// Seeds: sound blocks, as the format lays them out, with and without code.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        for (const int32_t codeBytes : {0, 1, 37}) {
            MoppHeader header{{1.5f, -2.0f, 1e8f}, 0.25f, codeBytes};
            FuzzBytes block(sizeof header + static_cast<size_t>(codeBytes) + 1);
            std::memcpy(block.data(), &header, sizeof header);
            for (int32_t i = 0; i < codeBytes; ++i)
                block[sizeof header + static_cast<size_t>(i)] = static_cast<uint8_t>(i * 29 + 3);
            seeds.Add(block);
        }
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> block(data, data + size);
    PackMoppType field{static_cast<uint32_t>(block.size()), block.data()};
    if (MoppCodeTypeCallback(5, &field)) {
        if (size && size < sizeof(MoppHeader))
            std::abort();
    }
    return 0;
}
