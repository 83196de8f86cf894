/*
 * Splits a text into separately allocated lines. Each round measures how much fits, ends the line
 * at a newline if one is in reach, and otherwise backs up to a permitted break, except in the
 * languages that cut exactly at the width. Every round consumes at least one character until the
 * text ends, and an empty text still yields one empty line.
 */
#include "Engine/Cinema/CinTextWrap.h"

#include <algorithm>
#include <cstring>

#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Cinema/CinContext.h"
#include "Engine/Gr/GrFont.h"
#include "Engine/Gr/GrLineBreak.h"

namespace {

// The search is binary, so the table must be in ascending order.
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

// The two tables are asked first, so they overrule the breaks that spaces, hyphens and wide
// characters would allow.
bool CinTextCanBreak(char16_t prev, char16_t next) {
    if (CutsAtWidth())
        return true;
    if (InTable(GR_NO_BREAK_BEFORE, next))
        return false;
    if (InTable(GR_NO_BREAK_AFTER, prev))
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
                // Reading cursor[p] is valid even at p = len, where it is the terminator. With
                // "hello world" and 8 characters fitting, the scan goes back to p = 5, where the
                // next character is the space, and the line is "hello". If no position permits a
                // break, count stays at fit and the word is cut.
                for (uint32_t p = count; p >= 1; --p) {
                    if (CinTextCanBreak(cursor[p - 1], cursor[p])) {
                        count = p;
                        break;
                    }
                }
            }
            next = cursor + count;
        }
        // Drops the blanks at the break so the next line does not start with them, but stops at a
        // newline so that empty lines survive.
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
