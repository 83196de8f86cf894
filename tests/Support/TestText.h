#pragma once
// Wide text from narrow test strings (each byte one character), for paths and
// names built with std::string in tests, and the way back for ASCII.

#include <string>

inline std::u16string TestWide(const std::string& text) {
    std::u16string out;
    for (const char ch : text)
        out += static_cast<char16_t>(static_cast<unsigned char>(ch));
    return out;
}

// ASCII view of a wide text (null reads as empty), for comparing names in tests.
inline std::string TestNarrow(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text)
        out += static_cast<char>(*text);
    return out;
}
