// The library's debug output: the standard error stream.

#include "Core/Platform/Common/Console.h"
#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Core/include/CoreFormat.h"
#include "Core/include/CoreInit.h"

namespace {

constexpr int CORE_DEBUG_PRINT_CHARS = 2048;
constexpr int CORE_DEBUG_PIECE_CHARS = 127;

}  // namespace

// Formats into a stack buffer, then writes it to the error console in pieces of at most 127
// characters. A 300-character text goes out as 127, 127 and 46; a length of zero or below writes
// nothing.
void CoreDebugPrintV(const char* format, FmtArgs args) {
    char text[CORE_DEBUG_PRINT_CHARS];
    const int length = CoreVsnprintf(text, sizeof(text), format, args);
    for (int at = 0; at < length; at += CORE_DEBUG_PIECE_CHARS)
        ConsoleWrite(CONSOLE_ERROR, text + at,
                     static_cast<size_t>(length - at < CORE_DEBUG_PIECE_CHARS ? length - at : CORE_DEBUG_PIECE_CHARS));
}
