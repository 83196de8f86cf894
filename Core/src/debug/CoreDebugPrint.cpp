// The library's debug output: the standard error stream.

#include <unistd.h>

#include <cerrno>

#include "Core/include/CoreFormat.h"
#include "Core/include/CoreInit.h"

namespace {

constexpr int CORE_DEBUG_PRINT_CHARS = 2048;
constexpr int CORE_DEBUG_PIECE_CHARS = 127;

void WritePiece(const char* text, int chars) {
    while (chars > 0) {
        const ssize_t wrote = write(STDERR_FILENO, text, static_cast<size_t>(chars));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return;
        text += wrote;
        chars -= static_cast<int>(wrote);
    }
}

}  // namespace

void CoreDebugPrintV(const char* format, FmtArgs args) {
    char text[CORE_DEBUG_PRINT_CHARS];
    const int length = CoreVsnprintf(text, sizeof(text), format, args);
    for (int at = 0; at < length; at += CORE_DEBUG_PIECE_CHARS)
        WritePiece(text + at, length - at < CORE_DEBUG_PIECE_CHARS ? length - at : CORE_DEBUG_PIECE_CHARS);
}
