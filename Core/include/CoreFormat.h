#pragma once
// The support library's bounded formatter and its dialect of printf:
//  - flags ' ' '#' '+' '-' '0' and '\'' (groups digits with '_': 4 for hex, 3
//    otherwise);
//  - length h (down a step), l (up), L and q (up two), j (64-bit), z and t
//    (32-bit); a step below int cuts the value, a wider argument keeps its bits;
//  - %d %i %u %o %x %X; %p/%P at least 8 hex digits after "0x"/"0X"; %c; %s
//    (null prints "(null)"; wide text is written narrowed); %S takes a count and
//    then the text; %n stores the count so far into an integer of exactly the
//    length step's size; %e %E %f %g %G with three-digit exponents, "NaN" and
//    "1.#INF00", %g without a precision starting from the shortest exact digits;
//  - any other character after '%' is written as it is.
// A conversion without a fitting argument writes "<?X>" (see Str.h).

#include "Core/Basics/StrFormat.h"

// Writes at most size - 1 characters and a terminator (size > 0); returns the
// characters written. A size of 0 or less writes nothing and returns size - 1.
int CoreVsnprintf(char* buffer, int size, const char* format, FmtArgs args);

template <class... A>
inline int CoreSnprintf(char* buffer, int size, const char* format, const A&... args) {
    return CoreVsnprintf(buffer, size, format, TFmtPack<A...>(args...));
}
