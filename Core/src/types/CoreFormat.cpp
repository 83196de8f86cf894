// The support library's formatter: the engine's support dialect.

#include "Core/include/CoreFormat.h"

#include "Core/Basics/StrFormatEngine.h"

int CoreVsnprintf(char* buffer, int size, const char* format, FmtArgs args) {
    if (size <= 0)
        return size - 1;
    const size_t length =
        StrFormatDialectV(buffer, static_cast<size_t>(size), format, args, FmtDialect::Support);
    // The result is capped at size - 1, the most characters that fit beside a terminator: with
    // size 8, a length of 12 returns 7.
    return length < static_cast<size_t>(size) ? static_cast<int>(length) : size - 1;
}
