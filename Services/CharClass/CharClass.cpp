/*
 * Classifies and converts 16-bit characters by fixed ranges, scans text for control characters and
 * turns raw file bytes into wide text. The character functions see one unit at a time, so halves
 * of surrogate pairs match no range and keep their value in case conversion. Nothing is kept
 * between calls; the decoder overwrites the array it is given.
 */
#include "Services/CharClass/CharClass.h"

#include "Core/Basics/Str.h"

namespace {

struct CharRange {
    char16_t first;
    char16_t last;
};

constexpr CharRange LETTERS[] = {
    {0x0041, 0x005A}, {0x0061, 0x007A}, {0x00C0, 0x017F}, {0x0391, 0x045F}, {0x3041, 0x3094},
    {0x30A1, 0x30FE}, {0x3105, 0x3129}, {0x3131, 0x318E}, {0x4E00, 0x9FA5}, {0xAC00, 0xD7A3},
    {0xF900, 0xFA6A}, {0xFF21, 0xFF3A}, {0xFF41, 0xFF5A},
};

constexpr char16_t BOM = 0xFEFF;

}  // namespace

bool CharIsLetter(char16_t ch) {
    for (const CharRange& range : LETTERS) {
        if (ch >= range.first && ch <= range.last)
            return true;
    }
    return false;
}

bool CharIsPunctuation(char16_t ch) {
    return (ch >= '!' && ch <= '/') || (ch >= ':' && ch <= '@') || (ch >= '[' && ch <= '`') || (ch >= '{' && ch <= '~');
}

// Case pairs lie 32 apart in these ranges, so U+00C0 becomes U+00E0; U+0152 and U+0153 are one
// apart and need their own case.
char16_t CharToLower(char16_t ch) {
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 0x00C0 && ch <= 0x00D6) || (ch >= 0x00D9 && ch <= 0x00DD))
        return static_cast<char16_t>(ch + 32);
    return ch == 0x0152 ? char16_t{0x0153} : ch;
}

char16_t CharToUpper(char16_t ch) {
    if ((ch >= 'a' && ch <= 'z') || (ch >= 0x00E0 && ch <= 0x00F6) || (ch >= 0x00F9 && ch <= 0x00FD))
        return static_cast<char16_t>(ch - 32);
    return ch == 0x0153 ? char16_t{0x0152} : ch;
}

bool StrHasControlChars(const char16_t* text, unsigned count) {
    for (unsigned i = 0; i < count && text[i]; ++i) {
        if ((text[i] >= 1 && text[i] <= 31) || text[i] == 127)
            return true;
    }
    return false;
}

void TextDecodeToWide(unsigned length, const uint8_t* bytes, TArray<char16_t>* outWide, bool utf8) {
    if (length > 1 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
        const bool swapped = bytes[0] == 0xFE;
        // An odd last byte is dropped: 5 bytes give 2 units. The mark is decoded like any other
        // unit, which puts U+FEFF first.
        const unsigned words = length / 2;
        outWide->SetCount(words + 1);
        for (unsigned i = 0; i < words; ++i) {
            const uint8_t* unit = bytes + 2 * i;
            (*outWide)[i] = swapped ? static_cast<char16_t>(unit[0] << 8 | unit[1])
                                    : static_cast<char16_t>(unit[1] << 8 | unit[0]);
        }
        (*outWide)[words] = 0;
        return;
    }
    const char* text = reinterpret_cast<const char*>(bytes);
    const bool marked = length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
    if (marked) {
        text += 3;
        length -= 3;
    }
    // Room for the mark, one unit per source byte at most, and the terminator; the count shrinks
    // once the converted length is known.
    outWide->SetCount(length + 2);
    (*outWide)[0] = BOM;
    const unsigned chars = marked || utf8 ? StrConvertUtf8ToWide(outWide->Data() + 1, text, length + 1, length)
                                          : StrConvertAsciiToWide(outWide->Data() + 1, text, length + 1, length);
    outWide->SetCount(chars + 2);
}
