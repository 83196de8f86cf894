// Arbitrary text as an ISO 8601 date-time: a result or 0, and an end inside the text.

#include "Services/TimeParse/TimeParse.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> text(data, data + size);
    text.push_back(0);
    const char* end = nullptr;
    TimeParseIso8601(text.data(), &end);
    if (end < text.data() || end > text.data() + size)
        __builtin_trap();
    return 0;
}
