#pragma once
// The log dispatcher: every module reports through it. A message has a
// severity and a printf format; the dispatcher formats it into 1024
// characters, hands "Error" lines to the error module's log hook and
// "Report" lines to the report callback, then passes the text to every
// registered listener (at most five).
//
// The ...At forms carry the source place and drop a message whose place
// (the path pointer and the line) and text repeat one logged less than
// 10,000 ms earlier by the millisecond clock.

#include "Core/Basics/StrFormat.h"

enum LogSeverity : int {
    LOG_DEBUG = 0,
    LOG_PERF = 1,
    LOG_ERROR = 2,
    LOG_FATAL = 3,
    LOG_REPORT = 4,
    LOG_NUM_LOGTYPES = 5,
};

constexpr unsigned LOG_MAX_CHARS = 1024;
constexpr unsigned LOG_MAX_LISTENERS = 5;
constexpr uint32_t LOG_REPEAT_WINDOW_MS = 10000;
constexpr unsigned LOG_REPORT_RING = 10;

// A listener or report callback; called from any thread.
using LogCallback = void (*)(int severity, const char16_t* text);

void LogPrintfV(int severity, const char16_t* format, FmtArgs args);
void LogPrintfAV(int severity, const char* format, FmtArgs args);
void LogPrintfAtV(int severity, const char* sourcePath, unsigned line, const char16_t* format, FmtArgs args);
void LogPrintfAtAV(int severity, const char* sourcePath, unsigned line, const char* format, FmtArgs args);

template <class... A>
inline void LogPrintf(int severity, const char16_t* format, const A&... args) {
    LogPrintfV(severity, format, TFmtPack<A...>(args...));
}

// The narrow text is UTF-8.
template <class... A>
inline void LogPrintfA(int severity, const char* format, const A&... args) {
    LogPrintfAV(severity, format, TFmtPack<A...>(args...));
}

template <class... A>
inline void LogPrintfAt(int severity, const char* sourcePath, unsigned line, const char16_t* format,
                        const A&... args) {
    LogPrintfAtV(severity, sourcePath, line, format, TFmtPack<A...>(args...));
}

// The narrow text is ASCII: bytes of 0x80 and above are dropped.
template <class... A>
inline void LogPrintfAtA(int severity, const char* sourcePath, unsigned line, const char* format,
                         const A&... args) {
    LogPrintfAtAV(severity, sourcePath, line, format, TFmtPack<A...>(args...));
}

// "Debug", "Perf", "Error", "Fatal", "Report".
const char* LogGetSeverityName(int severity);

// Takes the first free listener entry; a sixth listener is ignored.
void LogRegisterCallback(LogCallback callback);
void LogUnregisterCallback(LogCallback callback);
void LogSetReportCallback(LogCallback callback);
// Puts the default recorder back when callback is the current one.
void LogResetReportCallback(LogCallback callback);

// Builds the repeat filter and the report recorder and registers their
// teardown: the filter frees its records, the recorder logs what it holds as
// errors (oldest first) and then fails the assertion "Reporting Errors".
void LogStartup();
