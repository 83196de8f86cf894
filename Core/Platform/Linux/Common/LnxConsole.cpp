#include "Core/Platform/Common/Console.h"

#include <unistd.h>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Handle.h"

bool ConsoleWrite(ConsoleStream stream, const void* data, size_t bytes) {
    return FdWriteAll(stream == CONSOLE_ERROR ? STDERR_FILENO : STDOUT_FILENO, data, bytes);
}

bool ConsoleLineV(ConsoleStream stream, const char* format, FmtArgs args) {
    char line[CONSOLE_LINE_CHARS];
    // One character stays free for the line break in place of the terminator.
    size_t length = StrFormatV(line, sizeof line - 1, format, args);
    if (length > sizeof line - 2)
        length = sizeof line - 2;
    line[length] = '\n';
    return ConsoleWrite(stream, line, length + 1);
}
