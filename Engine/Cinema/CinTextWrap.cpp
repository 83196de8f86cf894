#include "Engine/Cinema/CinTextWrap.h"

#include <algorithm>
#include <cstring>

#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Cinema/CinContext.h"
#include "Engine/Gr/GrFont.h"

namespace {

// Characters that may not end a line, sorted.
constexpr char16_t WRAP_NO_LINE_END[] = {
    0x0024, 0x0028, 0x005B, 0x005C, 0x007B, 0x00A3, 0x00A5, 0x2018, 0x2019, 0x201C, 0x2035, 0x3008, 0x300A,
    0x300C, 0x300E, 0x3010, 0x3014, 0x301D, 0xFF04, 0xFF08, 0xFF3B, 0xFF5B, 0xFFE1, 0xFFE5, 0xFFE6,
};
static_assert(std::size(WRAP_NO_LINE_END) == 25);

// Characters that may not begin a line, sorted.
constexpr char16_t WRAP_NO_LINE_START[] = {
    0x0021, 0x0022, 0x0025, 0x0027, 0x0029, 0x002C, 0x002E, 0x003A, 0x003B, 0x003F, 0x005D, 0x007D,
    0x00B0, 0x00B7, 0x2013, 0x2014, 0x2019, 0x201D, 0x2022, 0x2025, 0x2026, 0x2027, 0x2032, 0x2033,
    0x3001, 0x3002, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x301E, 0x3041, 0x3043, 0x3045,
    0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x308E, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,
    0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30FB, 0x30FC, 0xFF01, 0xFF05, 0xFF09, 0xFF0C, 0xFF0E,
    0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D, 0xFF61, 0xFF64, 0xFF70, 0xFF9E, 0xFF9F, 0xFFE0,
};
static_assert(std::size(WRAP_NO_LINE_START) == 71);

template <size_t N>
bool InTable(const char16_t (&table)[N], char16_t c) {
    return std::binary_search(table, table + N, c);
}

// The interface's East Asian wide characters.
bool IsEastAsianChar(char16_t c) {
    return (c >= 0x3000 && c <= 0x9FAF) || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFDC);
}

bool CutsAtWidth() {
    const int language = CinContextGetLanguage();
    return language == CIN_LANGUAGE_KOREAN || language == CIN_LANGUAGE_CHINESE;
}

uint32_t Length(const char16_t* text) {
    uint32_t length = 0;
    while (text[length])
        ++length;
    return length;
}

char16_t* CopyLine(const char16_t* start, uint32_t count) {
    auto* line = static_cast<char16_t*>(MEM_ALLOC((count + 1) * sizeof(char16_t), MemCategoryGetCinema()));
    std::memcpy(line, start, count * sizeof(char16_t));
    line[count] = 0;
    return line;
}

}  // namespace

bool CinTextCanBreak(char16_t prev, char16_t next) {
    if (CutsAtWidth())
        return true;
    if (InTable(WRAP_NO_LINE_START, next))
        return false;
    if (InTable(WRAP_NO_LINE_END, prev))
        return false;
    if (next <= 0x20)
        return true;
    if (prev == 0x2D || prev == 0x2010 || prev == 0x2013 || prev == 0x2014)
        return true;
    return IsEastAsianChar(next) || IsEastAsianChar(prev);
}

bool CinTextWrap(const char16_t* text, CGrFont* font, float width, float height, TArray<char16_t*>* lines) {
    const char16_t* cursor = text;
    for (;;) {
        const uint32_t len = Length(cursor);
        uint32_t fit = 0;
        if (len)
            GrFontMeasureText(font, cursor, len, width, height, 0, &fit, nullptr);
        // A line advances by one character at least, even when none fits.
        fit = std::min(std::max(fit, len ? 1u : 0u), len);

        // A newline right after the fitting text ends the line too, rather
        // than starting an empty one.
        uint32_t count = fit;
        const char16_t* next = nullptr;
        const uint32_t newlineSpan = std::min(fit + 1, len);
        for (uint32_t i = 0; i < newlineSpan; ++i) {
            if (cursor[i] == u'\n') {
                count = (i > 0 && cursor[i - 1] == u'\r') ? i - 1 : i;
                next = cursor + i + 1;
                break;
            }
        }
        if (!next) {
            if (count > 0 && !CutsAtWidth()) {
                for (uint32_t p = count; p >= 1; --p) {
                    if (CinTextCanBreak(cursor[p - 1], cursor[p])) {
                        count = p;
                        break;
                    }
                }
            }
            next = cursor + count;
        }
        while (*next && *next != u'\n' && *next != u'\r' && *next <= 0x20)
            ++next;

        // A newline that ends the text ends the last line with it.
        const bool done = count >= len || *next == 0;
        lines->Add(CopyLine(cursor, count));
        if (done)
            return true;
        cursor = next;
    }
}

void CinTextWrapFree(TArray<char16_t*>* lines) {
    for (char16_t* line : *lines)
        MEM_FREE(line);
    lines->SetCount(0);
}
