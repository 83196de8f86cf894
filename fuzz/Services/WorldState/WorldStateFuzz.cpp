// Arbitrary wide text read as a world state, then written out.

#include "Services/WorldState/WorldState.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char16_t> text(size / 2 + 1, 0);
    std::memcpy(text.data(), data, size / 2 * 2);
    WorldStateFromText(WorldStateGet(), text.data());
    WorldStateToXml(WORLDSTATE_ALL);
    return 0;
}
