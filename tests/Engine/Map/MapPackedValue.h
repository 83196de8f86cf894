#pragma once

#include <cstring>
#include <string>

// The map file records are packed: their fields may sit at any address, and a
// reference bound to one (as gtest's comparisons take their operands) is
// misaligned. Compare a copy instead.
template <typename T>
constexpr T Val(T value) {
    return value;
}

// A text of a packed record, read a character at a time: it may start at an
// odd address.
inline std::u16string PackedText(const char16_t* text) {
    std::u16string out;
    for (;; ++text) {
        char16_t c;
        std::memcpy(&c, text, sizeof c);
        if (!c)
            return out;
        out += c;
    }
}

// The same as narrow text (each character's low byte), "-" for none.
inline std::string PackedName(const char16_t* name) {
    if (!name)
        return "-";
    std::string out;
    for (char16_t c : PackedText(name))
        out += static_cast<char>(c);
    return out;
}
