// Arbitrary text as an ISO 8601 date-time: a result or 0, and an end inside the text.

#include "Services/TimeParse/TimeParse.h"
#include "fuzz/FuzzSeeds.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Seeds: date-times in the forms the parser reads.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        for (const char* text : {"2012-08-28T17:05:42Z", "2024-02-29T23:59:60.123+05:30", "1970-01-01T00:00:00-12:00",
                                 "2038-01-19T03:14:08.999999Z", "20120828T170542Z"})
            seeds.Add(FuzzText(text));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> text(data, data + size);
    text.push_back(0);
    const char* end = nullptr;
    TimeParseIso8601(text.data(), &end);
    if (end < text.data() || end > text.data() + size)
        __builtin_trap();
    return 0;
}
