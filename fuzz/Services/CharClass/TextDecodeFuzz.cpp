// Arbitrary file bytes decoded to wide text: always a mark first and a terminator last.

#include "Services/CharClass/CharClass.h"
#include "fuzz/FuzzSeeds.h"

#include <cstddef>
#include <cstdint>
#include <utility>

// Seeds: UTF-8 with and without its mark, UTF-16 in both byte orders, and
// 8-bit text.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        const std::string utf8 = "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\r\nline two\tend";
        seeds.Add(FuzzText("\xEF\xBB\xBF" + utf8));
        seeds.Add(FuzzText(utf8));
        FuzzBytes little = FuzzWide(u"\uFEFFwide text \u00e9\u20ac\r\n");
        seeds.Add(little);
        for (size_t i = 0; i + 1 < little.size(); i += 2)
            std::swap(little[i], little[i + 1]);
        seeds.Add(little);
        seeds.Add(FuzzText("plain \xE9\xFC 8-bit text"));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (bool utf8 : {false, true}) {
        TArray<char16_t> wide;
        TextDecodeToWide(static_cast<unsigned>(size), data, &wide, utf8);
        if (wide.Count() < 2 || wide[0] != 0xFEFF || wide[wide.Count() - 1] != 0)
            __builtin_trap();
        StrHasControlChars(wide.Data(), wide.Count());
    }
    return 0;
}
