#pragma once
// The string module: measuring, copying, comparing, formatting, searching,
// tokenizing, hashing and converting text, narrow (8-bit) and wide (char16_t).
//
// Buffer sizes are counts of characters of the buffer's own type and include
// the terminator; every bounded write terminates when the size is not 0.

#include "Core/Basics/StrFormat.h"

#include <cstddef>
#include <cstdint>

// ---- Formatting ----
//
// printf meanings: %s takes text of the format's width and %S of the other
// (either width is accepted and converted: wide to UTF-8, UTF-8 to wide);
// %hs/%ls/%ws and %hc/%lc/%wc/%C name the width explicitly. Length modifiers
// hh, h, l (32-bit), ll, I64, I32, I, j, z, t, L, q. %c, %d %i %u %o %x %X,
// %e %E %f %F %g %G %a %A (digits as glibc prints them), %p (every hex digit of
// the address, upper case), %%, flags - + space # 0 ', width and precision as
// digits or '*'. An argument wider than its modifier keeps all its bits (only
// the h forms cut a value). A directive the formatter does not know is copied
// as written.
//
// Every conversion is checked against the captured argument: one without a
// fitting argument (a string for %d, a number for %s, %f given an int, too few
// arguments, or %n, which this formatter never stores through) writes the
// marker "<?X>", X being the conversion character, and reads nothing else; a
// '*' without an integer argument writes "<?*>".

// Formats into dstChars characters. Returns 0 when dstChars is 0; when the
// output does not fit it keeps dstChars - 1 characters and returns dstChars - 1;
// otherwise it returns the formatted length.
int StrPrintfV(char* dst, unsigned dstChars, const char* format, FmtArgs args);
int StrPrintfV(char16_t* dst, unsigned dstChars, const char16_t* format, FmtArgs args);

template <class... A>
inline int StrPrintf(char* dst, unsigned dstChars, const char* format, const A&... args) {
    return StrPrintfV(dst, dstChars, format, TFmtPack<A...>(args...));
}
template <class... A>
inline int StrPrintf(char16_t* dst, unsigned dstChars, const char16_t* format, const A&... args) {
    return StrPrintfV(dst, dstChars, format, TFmtPack<A...>(args...));
}

// Formats what fits into dstChars characters (terminated when dstChars > 0) and
// returns the length of the whole output, terminator not counted. With a null
// dst and dstChars 0 it only measures.
size_t StrFormatV(char* dst, size_t dstChars, const char* format, FmtArgs args);
size_t StrFormatV(char16_t* dst, size_t dstChars, const char16_t* format, FmtArgs args);

// The characters a format would produce, terminator not counted.
template <class... A>
inline size_t StrCalcPrintfChars(const char* format, const A&... args) {
    return StrFormatV(static_cast<char*>(nullptr), 0, format, TFmtPack<A...>(args...));
}
template <class... A>
inline size_t StrCalcPrintfChars(const char16_t* format, const A&... args) {
    return StrFormatV(static_cast<char16_t*>(nullptr), 0, format, TFmtPack<A...>(args...));
}
