#pragma once

#include <cstring>
#include <string>

// A field of a packed record as a copy. GoogleTest's comparisons bind their
// arguments to references, and a reference to a field that packing left
// misaligned is undefined behaviour.
template <class T>
constexpr T TestValue(T value) {
    return value;
}

// A text inside a packed record or chunk as a copy: it may start at any
// byte, and reading it through a char16_t pointer there is undefined
// behaviour too. Null reads as empty.
inline std::u16string TestText(const char16_t* text) {
    std::u16string copy;
    const unsigned char* at = reinterpret_cast<const unsigned char*>(text);
    for (char16_t unit; at; at += 2) {
        std::memcpy(&unit, at, 2);
        if (!unit)
            break;
        copy += unit;
    }
    return copy;
}
