#pragma once
// Formatting into a buffer of any size: the measuring formatter and the
// growing loop over it. Containers that format into themselves need only
// this much of the string module (Str.h has the rest).

#include "Core/Basics/StrFormat.h"

#include <cstddef>

// Formats what fits into dstChars characters (terminated when dstChars > 0) and
// returns the length of the whole output, terminator not counted. With a null
// dst and dstChars 0 it only measures.
size_t StrFormatV(char* dst, size_t dstChars, const char* format, FmtArgs args);
size_t StrFormatV(char16_t* dst, size_t dstChars, const char16_t* format, FmtArgs args);

// Formats into a growable buffer: grow(room) makes room for that many units
// and returns where they start. The room begins at `room` and doubles until
// the output fits; returns the formatted length, terminator not counted.
template <class C, class Grow>
size_t StrFormatGrowingV(size_t room, const C* format, FmtArgs args, Grow&& grow) {
    size_t length = StrFormatV(grow(room), room, format, args);
    if (length < room)
        return length;
    C* dst;
    do {
        room *= 2;
        dst = grow(room);
    } while (length >= room);
    return StrFormatV(dst, room, format, args);
}

// Whether a text or pointer argument points into the given bytes (a buffer
// that formatting into might move).
bool FmtArgsPointInto(FmtArgs args, const void* begin, size_t bytes);
