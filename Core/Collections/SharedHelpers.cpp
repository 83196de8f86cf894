/*
 * Turns text into short keys and filter-ready copies, maps world numbers to regions and groups,
 * and publishes one process-wide pointer. Text folding works one UTF-16 unit at a time through a
 * chain of range tests, and the group lookup builds on the region lookup. Only the pointer is
 * shared state; the rest works on its arguments alone.
 */
#include "Core/Collections/SharedHelpers.h"

#include <atomic>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Services/Base64/Base64.h"

namespace {

constexpr unsigned KEY_CHARS = 16;

// Half-width katakana U+FF66 to U+FF9F as hiragana, offsets from U+3041
// (the prolonged sound mark and the two sound marks keep their spacing forms).
constexpr uint8_t HALF_WIDTH_KATAKANA[58] = {
    0x51, 0x00, 0x02, 0x04, 0x06, 0x08, 0x42, 0x44, 0x46, 0x22, 0xBB, 0x01, 0x03, 0x05, 0x07,
    0x09, 0x0A, 0x0C, 0x0E, 0x10, 0x12, 0x14, 0x16, 0x18, 0x1A, 0x1C, 0x1E, 0x20, 0x23, 0x25,
    0x27, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x31, 0x34, 0x37, 0x3A, 0x3D, 0x3E, 0x3F, 0x40,
    0x41, 0x43, 0x45, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4E, 0x52, 0x5A, 0x5B,
};

// Constant initialisation makes this null before any dynamic initialiser runs, so readers get null
// until the first store.
constinit std::atomic<void*> s_collideGlobal{nullptr};

bool InRange(char16_t ch, char16_t first, char16_t last) { return ch >= first && ch <= last; }

char16_t FoldChar(char16_t ch) {
    // Comes first so that the shifted character still passes the ASCII rules below: U+FF21 becomes
    // 'A', then 'a'.
    if (InRange(ch, 0xFF01, 0xFF5E))
        ch = static_cast<char16_t>(ch - 0xFEE0);
    if (ch <= 0xFF) {
        if (InRange(ch, u'A', u'Z'))
            return static_cast<char16_t>(ch + 32);
        // The gaps between these ranges keep digits, control characters below 0x20 and U+00C0 to
        // U+00FF.
        if (InRange(ch, 0x20, 0x2F) || InRange(ch, 0x3A, 0x40) || InRange(ch, 0x5B, 0x60) || InRange(ch, 0x7B, 0xBF))
            return u' ';
        return ch;
    }
    if (InRange(ch, 0x3000, 0x301F) || InRange(ch, 0x2010, 0x2470) || InRange(ch, 0xFF61, 0xFF65))
        return u' ';
    if (InRange(ch, 0x30A1, 0x30F6))
        return static_cast<char16_t>(ch - 0x60);
    if (InRange(ch, 0xFF66, 0xFF9F))
        return static_cast<char16_t>(0x3041 + HALF_WIDTH_KATAKANA[ch - 0xFF66]);
    return ch;
}

}  // namespace

void StrHashToKey(const char16_t* text, char16_t* dst, unsigned dstChars) {
    ASSERT(text);
    ASSERT(dst);
    const unsigned chars = StrLen(text);
    const uint64_t state = StrDigestFold64(text, chars);
    uint8_t stateBytes[8];
    // Shifting fixes the byte order, so the key doesn't depend on the machine's endianness.
    for (unsigned i = 0; i < 8; ++i)
        stateBytes[i] = static_cast<uint8_t>(state >> (8 * i));
    char16_t key[KEY_CHARS];
    Base64Encode(sizeof stateBytes, stateBytes, KEY_CHARS, key);
    StrCopy(dst, key, dstChars);
}

unsigned WorldGetRegion(unsigned worldId) {
    const unsigned region = worldId / 1000;
    // 9999 gives 9, while 999 and 10000 both give 0.
    return region >= 1 && region <= 9 ? region : 0;
}

unsigned WorldGetRegionGroup(unsigned worldId) {
    switch (WorldGetRegion(worldId)) {
        case 1:
            return 1;
        case 2:
            return 3;
        case 6:
        case 7:
            return 6;
        case 8:
            return 8;
        case 9:
            return 7;
        default:
            return 0;
    }
}

void StrFoldForFilter(char16_t* dst, const char16_t* src) {
    ASSERT(dst);
    ASSERT(src);
    // No non-zero unit folds to zero, so positions in dst match those in src.
    for (; *src; ++src, ++dst)
        *dst = FoldChar(*src);
    *dst = 0;
}

// Release pairs with the getter's acquire: a thread that sees the pointer also sees what was
// written to the object before this call. The previous object isn't freed.
void CollideSetGlobal(void* object) { s_collideGlobal.store(object, std::memory_order_release); }

void* CollideGetGlobal() { return s_collideGlobal.load(std::memory_order_acquire); }
