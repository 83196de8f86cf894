#include "Core/Platform/Linux/Exe/Error/ExeError.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <ctime>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Linux/Exe/Error/ExeErrorInt.h"
#include "Core/Platform/Linux/Exe/ExeDebugHelp.h"

namespace {

constexpr const char* s_typeNames[ERROR_TYPES] = {
    "Assertion", "Deadlock", "Exception", "Fatal", "Mem Leak", "Out of Memory", "Logging Threads", "Handle Leak",
};

constexpr unsigned ERROR_ASSERT_TEXT_BYTES = 512;

void LogHookNone(const char*) {}

std::atomic<unsigned> s_failures;
std::atomic<unsigned> s_assertBehavior;
std::atomic<unsigned> s_exceptBehavior;
std::atomic<ErrorHandler> s_errorHandler{PlatformDefaultErrorReportHandler};
std::atomic<ErrorLogHook> s_logHook{LogHookNone};
std::atomic<bool> s_stackGuarantee;
std::atomic<bool> s_installed;

// Only the first out-of-memory failure is reported: the report itself may need
// memory, and every other thread is about to fail the same way.
std::atomic<int> s_outOfMemory;
std::atomic<uint64_t> s_outOfMemoryThread;

// A handle leak is only recorded when it happens and reported at shutdown.
struct HandleLeak {
    int type;
    unsigned line;
    char text[32];
    char path[64];
    char detail[128];
};
HandleLeak s_handleLeak;
std::atomic<bool> s_handleLeakRecorded;

thread_local ErrorReportCallback* t_guardCallback;
constinit thread_local const char16_t* t_threadName = nullptr;

// One report at a time (see CErrorReportLock).
std::atomic<uint64_t> s_reportOwner;

// Captured in the assertion entry points from their own frame: the frame's
// second word is the return address into the caller.
inline ErrorCallSite CaptureCallSite(void* returnAddress, void* frame) {
    ErrorCallSite site;
    site.callAddress = reinterpret_cast<uintptr_t>(returnAddress) - 5;
    site.returnSlot = reinterpret_cast<uintptr_t>(frame) + sizeof(void*);
    site.framePointer = *static_cast<uintptr_t*>(frame);
    return site;
}

// An unhandled breakpoint ends the process unless a debugger takes it.
void PassOn(bool debugger) {
    if (debugger) {
        raise(SIGTRAP);
        return;
    }
    ErrorTerminateProcess(1);
}

// A record of the calling thread alone, built in place on the stack, with the
// thread's stack walked while its frames are live.
class COneThreadRecord {
public:
    COneThreadRecord(int type, const char* text, const char* path, unsigned line, const char* detail,
                     const ErrorExceptionPointers* pointers, const ErrorCallSite* site, ErrorReportCallback* callback,
                     bool signalFrame)
        : m_threadId(ErrorCurrentThreadId()),
          m_contexts{pointers->context},
          m_names{t_threadName ? t_threadName : u""},
          m_traces{&m_trace} {
        DebugHelpStackWalk(pointers->context, signalFrame, &m_trace);
        m_record.m_type = type;
        m_record.m_text = text;
        m_record.m_file = path;
        m_record.m_line = line;
        m_record.m_detail = detail;
        m_record.m_threadCount = 1;
        m_record.m_threadIds = &m_threadId;
        m_record.m_threadContexts = m_contexts;
        m_record.m_threadNames = m_names;
        m_record.m_threadTraces = m_traces;
        m_record.m_exception = pointers;
        m_record.m_callSite = site;
        m_record.m_callback = callback;
        m_record.m_currentThread = -1;
    }
    COneThreadRecord(const COneThreadRecord&) = delete;
    COneThreadRecord& operator=(const COneThreadRecord&) = delete;

    // Hands the record to the handler; the caller holds the report lock.
    bool CallHandler() {
        // The watchdog takes no thread for stalled while a report is written.
        ThreadNoteErrorReport();
        const bool answer = s_errorHandler.load(std::memory_order_seq_cst)(&m_record);
        MemSetProcessExiting();
        return answer;
    }

private:
    uint64_t m_threadId;
    const ucontext_t* m_contexts[1];
    const char16_t* m_names[1];
    const ErrorThreadTrace* m_traces[1];
    ErrorThreadTrace m_trace;
    ErrorRecord m_record;
};

// Reports with the calling thread's context captured here. Nothing allocates.
bool CallHandler(int type, const char* text, const char* path, unsigned line, const ErrorCallSite* site,
                 const char* detail, ErrorReportCallback* callback) {
    ucontext_t context;
    getcontext(&context);
    const ErrorExceptionInfo exception = {SIGTRAP, {0, 0}};
    const ErrorExceptionPointers pointers = {&exception, &context};
    COneThreadRecord record(type, text, path, line, detail, &pointers, site, callback, false);
    return record.CallHandler();
}

void Report(int type, const char* text, const char* path, unsigned line, const ErrorCallSite* site,
            const char* detail) {
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // A fuzzing build ends on an abort, which the fuzzer takes for a crash and
    // keeps the input of; a quiet exit would lose both.
    char head[ERROR_ASSERT_TEXT_BYTES];
    StrPrintf(head, sizeof head, "%s: %s(%u): %s\n", type >= 0 && type < ERROR_TYPES ? s_typeNames[type] : "Error",
              path ? path : "", line, text ? text : "");
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, head, StrLen(head));
    abort();
#endif
    const unsigned behavior = s_assertBehavior.load(std::memory_order_seq_cst);
    const bool debugger = ErrorIsDebuggerAttached();

    // Behaviour 2: the report is seen by an attached debugger first and carries
    // the report callback of the innermost guarded block. An out-of-memory
    // report keeps the plain path.
    ErrorReportCallback* callback = nullptr;
    if (behavior == 2 && type != ERROR_TYPE_OUT_OF_MEMORY) {
        if (debugger)
            raise(SIGTRAP);
        callback = t_guardCallback;
    }

    // The lock is held until the process ends, so that no other thread's
    // report starts in between; only a report that returns lets it go.
    const CErrorReportLock lock;
    if (CallHandler(type, text, path, line, site, detail, callback) || behavior == 1) {
        PassOn(debugger);
        return;
    }
    ErrorTerminateProcess(1);
}

void CopyTruncated(char* dst, const char* src, unsigned dstBytes) { StrPrintf(dst, dstBytes, "%s", src ? src : ""); }

}  // namespace

const char* ErrorTypeName(int type) { return type >= 0 && type < ERROR_TYPES ? s_typeNames[type] : ""; }

uint64_t ErrorCurrentThreadId() { return static_cast<uint64_t>(syscall(SYS_gettid)); }

bool ErrorIsDebuggerAttached() {
    // The kernel names the tracer in /proc/self/status; read on the stack.
    const CFd fd(open("/proc/self/status", O_RDONLY | O_CLOEXEC));
    if (!fd)
        return false;
    char buffer[4096];
    const ssize_t got = read(fd.Get(), buffer, sizeof(buffer) - 1);
    if (got <= 0)
        return false;
    buffer[got] = 0;
    static constexpr char KEY[] = "TracerPid:";
    for (ssize_t i = 0; i + static_cast<ssize_t>(sizeof(KEY)) - 1 < got; ++i) {
        unsigned k = 0;
        while (KEY[k] && buffer[i + k] == KEY[k])
            ++k;
        if (KEY[k])
            continue;
        const char* p = buffer + i + k;
        while (*p == ' ' || *p == '\t')
            ++p;
        return *p >= '1' && *p <= '9';
    }
    return false;
}

void ErrorTerminateProcess(int exitCode) { _exit(exitCode); }

void ErrorAssertFailed(const char* text, const char* sourcePath, unsigned line) {
    s_failures.fetch_add(1, std::memory_order_seq_cst);
    const ErrorCallSite site = CaptureCallSite(__builtin_return_address(0), __builtin_frame_address(0));
    Report(ERROR_TYPE_ASSERTION, text, sourcePath ? sourcePath : __FILE__, line, &site, nullptr);
}

void ErrorAssertFailedFormatV(const char* sourcePath, unsigned line, const char* format, FmtArgs args) {
    s_failures.fetch_add(1, std::memory_order_seq_cst);
    const ErrorCallSite site = CaptureCallSite(__builtin_return_address(0), __builtin_frame_address(0));
    char text[ERROR_ASSERT_TEXT_BYTES];
    StrPrintfV(text, sizeof(text), format, args);
    Report(ERROR_TYPE_ASSERTION, text, sourcePath ? sourcePath : __FILE__, line, &site, nullptr);
}

void ErrorFatal(int type, const char* text, const char* sourcePath, unsigned line, const char* detail) {
    if (type == ERROR_TYPE_OUT_OF_MEMORY) {
        if (s_outOfMemory.exchange(1, std::memory_order_seq_cst) != 0) {
            // A second failure waits for the first report to finish, unless it
            // is the reporting thread itself failing again.
            if (ErrorCurrentThreadId() != s_outOfMemoryThread.load(std::memory_order_seq_cst)) {
                const timespec wait = {10, 0};
                nanosleep(&wait, nullptr);
            }
            ErrorTerminateProcess(1);
        }
        s_outOfMemoryThread.store(ErrorCurrentThreadId(), std::memory_order_seq_cst);
    } else if (type == ERROR_TYPE_HANDLE_LEAK) {
        s_handleLeak.type = type;
        s_handleLeak.line = line;
        CopyTruncated(s_handleLeak.text, text, sizeof(s_handleLeak.text));
        CopyTruncated(s_handleLeak.path, sourcePath, sizeof(s_handleLeak.path));
        CopyTruncated(s_handleLeak.detail, detail, sizeof(s_handleLeak.detail));
        s_handleLeakRecorded.store(true, std::memory_order_seq_cst);
        return;
    }
    const ErrorCallSite site = CaptureCallSite(__builtin_return_address(0), __builtin_frame_address(0));
    Report(type, text, sourcePath ? sourcePath : __FILE__, line, &site, detail);
}

void ErrorSetHandler(ErrorHandler handler, ErrorLogHook logHook, unsigned assertBehavior, unsigned exceptBehavior) {
    ASSERT(s_errorHandler == PlatformDefaultErrorReportHandler);
    ASSERT(assertBehavior < ERROR_ASSERT_BEHAVIORS);
    ASSERT(exceptBehavior < ERROR_EXCEPT_BEHAVIORS);
    s_errorHandler.store(handler, std::memory_order_seq_cst);
    s_logHook.store(logHook ? logHook : LogHookNone, std::memory_order_seq_cst);
    s_assertBehavior.store(assertBehavior, std::memory_order_seq_cst);
    s_exceptBehavior.store(exceptBehavior, std::memory_order_seq_cst);
}

ErrorHandler ErrorGetHandler() { return s_errorHandler.load(std::memory_order_seq_cst); }

bool ErrorHasReported() { return s_failures.load(std::memory_order_seq_cst) > 0; }

void ErrorCallLogHook(const char* text) { s_logHook.load(std::memory_order_seq_cst)(text); }

void ErrorSetStackGuarantee(bool guaranteed) { s_stackGuarantee.store(guaranteed, std::memory_order_seq_cst); }
bool ErrorHasStackGuarantee() { return s_stackGuarantee.load(std::memory_order_seq_cst); }

void ErrorInstallExceptionFilter() {
    bool expected = false;
    if (!s_installed.compare_exchange_strong(expected, true, std::memory_order_seq_cst))
        return;
    // The report path formats local time; reading the time zone once here
    // keeps that path free of allocations.
    tzset();
    ErrorInstallSignalFilters();
}

void ErrorShutdown() {
    if (s_handleLeakRecorded.exchange(false, std::memory_order_seq_cst)) {
        Report(s_handleLeak.type, s_handleLeak.text, s_handleLeak.path, s_handleLeak.line, nullptr,
               s_handleLeak.detail);
    }
    s_installed.store(false, std::memory_order_seq_cst);
}

int ErrorExceptionFilter(const ErrorExceptionPointers* pointers, ErrorReportCallback* callback) {
    if (pointers->exception->code == SIGTRAP)
        return -1;  // a breakpoint that carries no report: step over it
    CErrorReportLock lock;
    COneThreadRecord record(ERROR_TYPE_EXCEPTION, "Exception", __FILE__, __LINE__, nullptr, pointers, nullptr,
                            callback, true);
    bool answer = record.CallHandler();
    if (s_exceptBehavior.load(std::memory_order_seq_cst) == 1)
        answer = true;
    // Answer 1 ends the process: no other report may start before it is gone.
    if (!answer)
        lock.KeepUntilExit();
    return answer ? 0 : 1;
}

int ErrorUnhandledExceptionFilter(const ErrorExceptionPointers* pointers) {
    s_failures.fetch_add(1, std::memory_order_seq_cst);
    // A signal raised inside a guarded block carries the block's callback.
    const int answer = ErrorExceptionFilter(pointers, t_guardCallback);
    if (answer == 1)
        ErrorTerminateProcess(1);
    return answer;
}

void ErrorCountFailure() { s_failures.fetch_add(1, std::memory_order_seq_cst); }

void ErrorSetThreadName(const char16_t* name) { t_threadName = name; }

const char16_t* ErrorGetThreadName() { return t_threadName ? t_threadName : u""; }

void ErrorReportLockEnter() {
    const uint64_t self = ErrorCurrentThreadId();
    if (s_reportOwner.load(std::memory_order_seq_cst) == self)
        ErrorTerminateProcess(1);
    uint64_t expected = 0;
    while (!s_reportOwner.compare_exchange_weak(expected, self, std::memory_order_seq_cst)) {
        expected = 0;
        const timespec pause = {0, 1000000};
        nanosleep(&pause, nullptr);
    }
}

void ErrorReportLockLeave() { s_reportOwner.store(0, std::memory_order_seq_cst); }

CErrorGuard::CErrorGuard(ErrorReportCallback* callback) : m_previous(t_guardCallback) { t_guardCallback = callback; }
CErrorGuard::~CErrorGuard() { t_guardCallback = m_previous; }

void ExeErrorStartup() {
    ErrorInstallExceptionFilter();
    ErrorInstallRuntimeHandlers();
}
