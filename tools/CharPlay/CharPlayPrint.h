#pragma once
// One indented line of a vl2-charplay transcript, "  <prefix>: <text>".

#include <cstdarg>
#include <cstdio>

__attribute__((format(printf, 2, 0))) inline void CharPlayVPrint(const char* prefix, const char* format, va_list args) {
    char line[512];
    std::vsnprintf(line, sizeof line, format, args);
    std::printf("  %s: %s\n", prefix, line);
}
