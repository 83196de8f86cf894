#pragma once
// One indented line of a vl2-charplay transcript, "  <prefix>: <text>".

#include <cstdarg>
#include <cstdio>
#include <string>

__attribute__((format(printf, 2, 0))) inline void CharPlayVPrint(const char* prefix, const char* format, va_list args) {
    char line[512];
    std::vsnprintf(line, sizeof line, format, args);
    std::printf("  %s: %s\n", prefix, line);
}

// A text of the game as a transcript shows it: characters outside ASCII
// become '?'; at most limit characters.
inline std::string CharPlayNarrow(const char16_t* text, unsigned limit = ~0u) {
    std::string out;
    for (unsigned i = 0; text && i < limit && text[i]; ++i)
        out += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    return out;
}
