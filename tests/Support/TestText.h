#pragma once
// Wide text from narrow test strings (each byte one character), for paths and
// names built with std::string in tests.

#include <string>

inline std::u16string TestWide(const std::string& text) {
    std::u16string out;
    for (const char ch : text)
        out += static_cast<char16_t>(static_cast<unsigned char>(ch));
    return out;
}
