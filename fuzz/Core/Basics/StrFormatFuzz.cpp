// Arbitrary format text through both dialects of the formatter with a fixed
// set of arguments: whatever the directives ask, the output stays within the
// buffer and no argument is read as another type.

#include "Core/Basics/Str.h"
#include "Core/include/CoreFormat.h"
#include "fuzz/FuzzSeeds.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Seeds: directives of every kind, with flags, widths and precisions.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(FuzzText("%d %I64d %.3f %s %S %n %c %lc %p %u%%"));
        seeds.Add(FuzzText("%-8d|%+lld|%#10.4e|%*s|%.*S|%n|%hhc|%3d|%-20s|%G"));
        seeds.Add(FuzzText("%010a %x %08X %o %.0e %i %ls %zu"));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> format(data, data + size);
    format.push_back(0);
    std::vector<char16_t> wideFormat(size / 2 + 1, 0);
    std::memcpy(wideFormat.data(), data, size / 2 * 2);

    int count = 0;
    char out[96];
    StrPrintf(out, sizeof out, format.data(), 42, -7LL, 2.5, "text", u"wide", &count, 'c', u'w', nullptr, 3u);
    CoreSnprintf(out, sizeof out, format.data(), 42, -7LL, 2.5, "text", u"wide", &count, 'c', 3, "counted", 1e300);
    char16_t wout[96];
    StrPrintf(wout, 96, wideFormat.data(), 42, 2.5, u"wide", "narrow", 'c', -1);
    StrCalcPrintfChars(format.data(), 1, 2, 3);
    return 0;
}
