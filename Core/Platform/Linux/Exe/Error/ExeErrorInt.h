#pragma once
// Pieces of the error module shared by its own files and the runtime hooks.

#include <cstdint>

#include "Core/Platform/Linux/Exe/Error/ExeError.h"

uint64_t ErrorCurrentThreadId();
bool ErrorIsDebuggerAttached();

// The filter for a signal that reached the error module: reports it as type 2
// "Exception" and answers 1 (terminate), 0 (pass on) or -1 (continue).
int ErrorExceptionFilter(const ErrorExceptionPointers* pointers, ErrorReportCallback* callback);
// The last filter: counts the failure, ends the process when the filter says so.
int ErrorUnhandledExceptionFilter(const ErrorExceptionPointers* pointers);
