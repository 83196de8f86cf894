// The all-threads report. Nothing here allocates: the record and its tables
// live on the reporting thread's stack.

#include <signal.h>
#include <ucontext.h>

#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Linux/Exe/Error/ExeError.h"

namespace {

constexpr unsigned REPORT_THREADS_MAX = 256;

}  // namespace

void ErrorReportThreads(unsigned count, const uint64_t* ids, const char16_t* const* names, int blockedIndex,
                        bool blocked) {
    ThreadNoteErrorReport();
    if (count > REPORT_THREADS_MAX)
        count = REPORT_THREADS_MAX;

    // Other threads' registers are not captured: each entry names the thread
    // and its id; the reporting thread's own context stands for the report.
    ucontext_t context;
    getcontext(&context);
    const ucontext_t* contexts[REPORT_THREADS_MAX] = {};
    const ErrorExceptionInfo exception = {SIGTRAP, {0, 0}};
    const ErrorExceptionPointers pointers = {&exception, &context};

    ErrorRecord record;
    record.m_type = blocked ? ERROR_TYPE_DEADLOCK : ERROR_TYPE_LOGGING_THREADS;
    record.m_text = blocked ? "Deadlock" : "Logging threads";
    record.m_file = __FILE__;
    record.m_line = __LINE__;
    record.m_threadCount = count;
    record.m_threadIds = ids;
    record.m_threadContexts = contexts;
    record.m_threadNames = names;
    record.m_exception = &pointers;
    record.m_currentThread = blockedIndex;

    ErrorGetHandler()(&record);
    if (blocked) {
        MemSetProcessExiting();
        ErrorTerminateProcess(1);
    }
}
