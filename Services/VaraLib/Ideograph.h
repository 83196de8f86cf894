#pragma once
// Class bytes of the CJK unified ideographs U+4E00..U+9FA5: which national
// character sets hold each one. The name rules of the Chinese and Japanese
// modes accept an ideograph by one of these bits.

#include <cstdint>

constexpr uint32_t IDEOGRAPH_FIRST = 0x4E00;
constexpr uint32_t IDEOGRAPH_LAST = 0x9FA5;
constexpr unsigned IDEOGRAPH_COUNT = IDEOGRAPH_LAST - IDEOGRAPH_FIRST + 1;

enum : uint8_t {
    IDEOGRAPH_CLASS_KSX1001 = 0x01,   // hanja of KS X 1001
    IDEOGRAPH_CLASS_JIS1 = 0x04,      // JIS X 0208 level 1, plus U+4EDD
    IDEOGRAPH_CLASS_JIS2 = 0x08,      // JIS X 0208 level 2
    IDEOGRAPH_CLASS_BIG5 = 0x10,      // Big5 level 1
    IDEOGRAPH_CLASS_GB2312 = 0x40,    // hanzi of GB 2312
    IDEOGRAPH_CLASS_NOT_GB = 0x80,    // not in GB 2312
};

extern const uint8_t g_ideographClass[IDEOGRAPH_COUNT];

// The class byte of the character; 0 outside U+4E00..U+9FA5.
inline uint8_t IdeographGetClass(uint32_t ch) {
    return (ch - IDEOGRAPH_FIRST < IDEOGRAPH_COUNT) ? g_ideographClass[ch - IDEOGRAPH_FIRST] : 0;
}
