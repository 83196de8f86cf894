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

// Counts a failure (the unhandled-exception road).
void ErrorCountFailure();

// One report at a time: a second reporting thread waits for the first, whose
// report normally ends the process. A report raised while the same thread is
// already reporting (a fault or an assertion inside the handler) ends the
// process at once with exit code 1.
void ErrorReportLockEnter();
void ErrorReportLockLeave();

// Holds the report lock for a scope; a report that ends the process keeps it
// until the process is gone.
class CErrorReportLock {
public:
    CErrorReportLock() { ErrorReportLockEnter(); }
    ~CErrorReportLock() {
        if (m_release)
            ErrorReportLockLeave();
    }
    CErrorReportLock(const CErrorReportLock&) = delete;
    CErrorReportLock& operator=(const CErrorReportLock&) = delete;

    // The process ends after this report: the lock is never released.
    void KeepUntilExit() { m_release = false; }

private:
    bool m_release = true;
};

// Installs the fault-signal filters, the alternate stack of the calling
// (main) thread and the handler of the all-threads capture signal.
void ErrorInstallSignalFilters();
// The signal that makes a thread record itself for an all-threads report,
// and its handler (installed once, also by the first such report).
int ErrorCaptureSignal();
void ErrorInstallCaptureHandler();
// Runs on a thread that received the capture signal.
void ErrorOnCaptureSignal(void* context);
