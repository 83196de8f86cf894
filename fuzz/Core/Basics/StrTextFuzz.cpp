// Arbitrary bytes through the string module's readers of outside text: UTF-8
// decoding and validation, the tokenizer, hexadecimal and GUID text, number
// text, and the same bytes read as wide text.

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "fuzz/FuzzSeeds.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Seeds: UTF-8 text with tokens, a GUID as the string module writes it,
// numbers and hexadecimal bytes.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        const Guid guid = {0x01234567, 0x89AB, 0xCDEF, {1, 2, 3, 4, 5, 6, 7, 8}};
        char text[64];
        GuidToStr(guid, text, sizeof text);
        seeds.Add(FuzzText(text));
        seeds.Add(FuzzText("caf\xC3\xA9 \"a,b\";c 12.5e3 -0x7F 00-ff-10"));
        seeds.Add(FuzzText("18446744073709551615 1e308 \xF0\x9F\x98\x80\xED\xA0\x80"));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> narrow(data, data + size);
    narrow.push_back(0);
    const char* text = narrow.data();
    const unsigned bytes = static_cast<unsigned>(size);

    char16_t wide[64];
    StrConvertUtf8ToWide(wide, text, 64, bytes / 2);
    StrConvertUtf8ToWide(wide, text, 64);
    char copy[64];
    StrCopyUtf8(copy, text, 40, 64);
    StrUtf8CharCount(text, bytes);
    for (const char* cursor = text; *cursor;)
        StrUtf8DecodeChar(&cursor);

    const char* cursor = text;
    char token[16];
    while (StrTokenize(&cursor, token, 16, " \",;")) {
    }
    uint8_t out[16];
    cursor = text;
    StrHexToBytes(&cursor, 16, out, "-");
    Guid guid;
    GuidFromStr(text, &guid);
    const char* end;
    StrToDouble(text, &end);
    StrToLong(text, &end, 0);
    StrToUnsigned64(text, &end, 16);

    // The bytes as wide text (terminated), back to UTF-8 and through %s.
    std::vector<char16_t> units(size / 2 + 1, 0);
    std::memcpy(units.data(), data, size / 2 * 2);
    char utf8[256];
    StrConvertWideToUtf8(utf8, units.data(), sizeof utf8);
    StrCalcUtf8Bytes(units.data());
    char formatted[128];
    StrPrintf(formatted, sizeof formatted, "%s|%.7S|%-9s", text, units.data(), text);
    char16_t wformatted[128];
    StrPrintf(wformatted, 128, u"%s|%.7S", units.data(), text);
    return 0;
}
