#pragma once
// Small helpers the reader's and writer's files share.

#include "Core/Basics/Str.h"

// The stored name of a compact header: its one-letter text (either case
// given), or null for anything but a letter.
const char* InetLetterName(char letter);

inline bool InetIsBlank(char ch) { return ch == ' ' || ch == '\t'; }

// The characters of a text of count characters (STR_ALL: up to the terminator; null: 0).
inline unsigned InetMeasure(const char* text, unsigned count) {
    if (count == STR_ALL)
        return text ? StrLen(text) : 0;
    return count;
}
