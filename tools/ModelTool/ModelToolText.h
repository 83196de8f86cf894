#pragma once
// How the model tool prints tokens and the pack data's strings.

#include <cstdint>
#include <string>

#include "Services/Packfile/Packfile.h"
#include "Services/Token/Token.h"

inline std::string ModelToolTokenText(uint64_t token) {
    char text[16];
    Token64::ToString(text, sizeof text, Token64(token));
    return token ? text : "0";
}

// The string in ASCII, '?' for every other character; `none` when there is
// no string.
inline std::string ModelToolNarrow(const char16_t* text, const char* none = "") {
    if (!text)
        return none;
    std::string out;
    for (size_t i = 0; PackTextUnit(text, i); ++i) {
        const char16_t unit = PackTextUnit(text, i);
        out += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    return out;
}
