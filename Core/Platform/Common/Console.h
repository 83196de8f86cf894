#pragma once
// Lines for the person at the terminal, on the process's standard output or
// error. Nothing is buffered and nothing allocated, so the crash path and
// threads that hold locks may write too.

#include "Core/Basics/StrFormat.h"

#include <cstddef>

enum ConsoleStream : unsigned { CONSOLE_OUT, CONSOLE_ERROR };

// Writes every byte, going on after interruptions. False when the stream
// takes no more (closed, or a full disk behind a redirection).
bool ConsoleWrite(ConsoleStream stream, const void* data, size_t bytes);

// The longest line ConsoleLine writes, its line break included; a longer
// one is cut to fit.
constexpr unsigned CONSOLE_LINE_CHARS = 1024;

// Formats one line and writes it with its line break in one write, so that
// the lines of several threads or processes on one terminal do not mix.
bool ConsoleLineV(ConsoleStream stream, const char* format, FmtArgs args);
template <class... A>
inline bool ConsoleLine(ConsoleStream stream, const char* format, const A&... args) {
    return ConsoleLineV(stream, format, TFmtPack<A...>(args...));
}
