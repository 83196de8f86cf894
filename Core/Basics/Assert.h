#pragma once
// Assertions: checks of the program's own invariants and of callers' misuse.
// Data from files and peers never reaches an assertion (see ARCHITECTURE.md, 7).
//
// A failed check hands the expression text, the source path and the line to the
// error module, whose installed handler reports and (normally) ends the process.
// The passing path calls nothing.

#include "Core/Basics/StrFormat.h"

// Reports a failed assertion. Returns only when the configured behaviour passes on.
void ErrorAssertFailed(const char* text, const char* sourcePath, unsigned line);

// Formats the text (at most 511 bytes are kept) and reports it like ErrorAssertFailed.
void ErrorAssertFailedFormatV(const char* sourcePath, unsigned line, const char* format, FmtArgs args);

template <class... A>
inline void ErrorAssertFailedFormat(const char* sourcePath, unsigned line, const char* format, const A&... args) {
    ErrorAssertFailedFormatV(sourcePath, line, format, TFmtPack<A...>(args...));
}

#define ASSERT(expr) ((expr) ? (void)0 : ErrorAssertFailed(#expr, __FILE__, __LINE__))
#define ASSERTMSG(expr, text) ((expr) ? (void)0 : ErrorAssertFailed((text), __FILE__, __LINE__))
#define ASSERTFMT(expr, ...) ((expr) ? (void)0 : ErrorAssertFailedFormat(__FILE__, __LINE__, __VA_ARGS__))

// A switch that met a value it has no case for.
#define ASSERT_NO_VALID_CASE(var)                                                                     \
    ErrorAssertFailedFormat(__FILE__, __LINE__, "No valid case for switch variable '%s' of value %i", \
                            #var, static_cast<long long>(var))
