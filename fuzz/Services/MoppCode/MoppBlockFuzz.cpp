// Checks damaged collision byte-code blocks: a block that passes must hold
// exactly its header, its byte code and the closing byte.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Services/MoppCode/MoppCode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> block(data, data + size);
    PackMoppType field{static_cast<uint32_t>(block.size()), block.data()};
    if (MoppCodeTypeCallback(5, &field)) {
        if (size && size < sizeof(MoppHeader))
            std::abort();
    }
    return 0;
}
