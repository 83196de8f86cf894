#pragma once
// The error module: the one road by which the process reports what must not
// happen. Every report becomes one ErrorRecord handed to one installed error
// handler; the behaviour switches decide what follows (end the process with
// exit code 1, or pass on to an attached debugger). Nothing on the report path
// allocates: records live on the reporting thread's stack.

#include <cstddef>
#include <cstdint>

#include "Core/Basics/Assert.h"

#include "Core/Basics/StrFormat.h"

struct ucontext_t;

// The crash report as a module's section sees it.
class IErrorReportWriter {
public:
    // Starts a section: "*--> title <--*" on a line of its own.
    virtual void BeginSection(const char* title) = 0;
    virtual void PrintfV(const char* format, FmtArgs args) = 0;

    template <class... A>
    void Printf(const char* format, const A&... args) {
        PrintfV(format, TFmtPack<A...>(args...));
    }

protected:
    ~IErrorReportWriter() = default;
};

// A module's section of a crash report: a guarded block (CErrorGuard) lends it
// to the reports raised inside it, and the report calls it when the failing
// thread is the reporting one.
class ErrorReportCallback {
public:
    virtual void OnReport(IErrorReportWriter* writer) = 0;

protected:
    ~ErrorReportCallback() = default;
};

enum ErrorType : int {
    ERROR_TYPE_ASSERTION,
    ERROR_TYPE_DEADLOCK,
    ERROR_TYPE_EXCEPTION,
    ERROR_TYPE_FATAL,
    ERROR_TYPE_MEM_LEAK,
    ERROR_TYPE_OUT_OF_MEMORY,
    ERROR_TYPE_LOGGING_THREADS,
    ERROR_TYPE_HANDLE_LEAK,
    ERROR_TYPES
};

// "Assertion", "Deadlock", ... by type; "" outside the table.
const char* ErrorTypeName(int type);

constexpr unsigned ERROR_ASSERT_BEHAVIORS = 3;
constexpr unsigned ERROR_EXCEPT_BEHAVIORS = 2;

// Where an assertion entry point was called from: a crash report starts its
// stack walk here instead of inside the error module.
struct ErrorCallSite {
    uintptr_t callAddress;   // the return address minus 5
    uintptr_t returnSlot;    // the caller's stack slot that holds the return address
    uintptr_t framePointer;  // the caller's frame
};

// A signal that ended up in a report. The code is the signal number; the two
// parameters are the signal's sub-code and the faulting address, except for an
// invalid memory access (SIGSEGV, SIGBUS), whose first parameter is 1 for a
// write and 0 for a read. Two codes are the error module's own: a stack
// overflow (a SIGSEGV next to the stack pointer) and the all-threads report.
struct ErrorExceptionInfo {
    unsigned long code;
    unsigned long params[2];
};

constexpr unsigned long ERROR_CODE_STACK_OVERFLOW = 0xC00000FD;
constexpr unsigned long ERROR_CODE_POSSIBLE_DEADLOCK = 0xC0000194;

// One frame of a stack walk: the program counter, the frame's stack address,
// the address it returns to and the first four words of its frame.
struct ErrorStackFrame {
    uintptr_t pc;
    uintptr_t frame;
    uintptr_t returnAddress;
    uintptr_t args[4];
};

constexpr unsigned ERROR_STACK_FRAMES = 128;

// A thread's stack, walked on that thread while its frames were live.
struct ErrorThreadTrace {
    unsigned frameCount;
    ErrorStackFrame frames[ERROR_STACK_FRAMES];
};

struct ErrorExceptionPointers {
    const ErrorExceptionInfo* exception;
    const ucontext_t* context;
};

// What the handler receives; valid only until the handler returns.
class ErrorRecord {
public:
    int GetType() const { return m_type; }
    const char* GetText() const { return m_text ? m_text : ""; }
    const char* GetFile() const { return m_file ? m_file : ""; }
    unsigned GetLine() const { return m_line; }
    const char* GetDetail() const { return m_detail; }
    const ErrorExceptionPointers* GetExceptionPointers() const { return m_exception; }
    const ErrorCallSite* GetCallSite() const { return m_callSite; }
    unsigned GetThreadCount() const { return m_threadCount; }
    const char16_t* GetThreadName(unsigned i) const {
        return i < m_threadCount && m_threadNames && m_threadNames[i] ? m_threadNames[i] : u"";
    }
    bool IsCurrentThread(unsigned i) const { return static_cast<int>(i) == m_currentThread; }
    uint64_t GetThreadId(unsigned i) const { return i < m_threadCount ? m_threadIds[i] : 0; }
    const ucontext_t* GetThreadContext(unsigned i) const { return i < m_threadCount ? m_threadContexts[i] : nullptr; }
    // The thread's walked stack, or null when it could not be walked.
    const ErrorThreadTrace* GetThreadTrace(unsigned i) const {
        return i < m_threadCount && m_threadTraces ? m_threadTraces[i] : nullptr;
    }
    ErrorReportCallback* GetReportCallback() const { return m_callback; }

    int m_type = ERROR_TYPE_ASSERTION;
    const char* m_text = nullptr;
    const char* m_file = nullptr;
    unsigned m_line = 0;
    const char* m_detail = nullptr;
    unsigned m_threadCount = 0;
    const uint64_t* m_threadIds = nullptr;
    const ucontext_t* const* m_threadContexts = nullptr;
    const char16_t* const* m_threadNames = nullptr;
    const ErrorThreadTrace* const* m_threadTraces = nullptr;
    const ErrorExceptionPointers* m_exception = nullptr;
    const ErrorCallSite* m_callSite = nullptr;
    ErrorReportCallback* m_callback = nullptr;
    int m_currentThread = -1;  // index of the failing thread, -1 when it is the only one
};

// Answers true to let the process go on (pass to a debugger), false to end it.
using ErrorHandler = bool (*)(ErrorRecord* record);
// Receives the text of every log line of severity Error.
using ErrorLogHook = void (*)(const char* text);

// Reports a fatal condition. Type 5 (out of memory) reports once per process;
// type 7 (handle leak) is only recorded and reported by ErrorShutdown.
void ErrorFatal(int type, const char* text, const char* sourcePath, unsigned line, const char* detail);

// Installs the handler, the log hook and both behaviours, once per process.
void ErrorSetHandler(ErrorHandler handler, ErrorLogHook logHook, unsigned assertBehavior, unsigned exceptBehavior);
ErrorHandler ErrorGetHandler();

// True once any assertion has failed or an exception reached the filter.
bool ErrorHasReported();

// Hands a log line of severity Error to the installed log hook.
void ErrorCallLogHook(const char* text);

// Start-up of the error module: marks the filter installed (once per process)
// and prepares what the report path needs so that it never allocates.
void ErrorInstallExceptionFilter();
// The runtime hooks: a pure virtual call becomes an assertion; the abort
// signal is reported and ends the process with exit code 3.
void ErrorInstallRuntimeHandlers();
// Reports a recorded handle leak and removes the installation.
void ErrorShutdown();

void ErrorSetStackGuarantee(bool guaranteed);
bool ErrorHasStackGuarantee();

// Alternate signal stacks. Every thread the program starts installs one, so
// that the report of a stack overflow runs on it. The stack is mapped with a
// guard page below it, not taken from the heap. Null when none could be
// installed (the thread then has no stack guarantee).
constexpr size_t ERROR_SIGNAL_STACK_BYTES = 128 * 1024;
void* ErrorSignalStackInstall();
void ErrorSignalStackRemove(void* stack);

// The calling thread's name in the reports it makes; the thread module sets it
// when a thread starts. The text must outlive the thread.
void ErrorSetThreadName(const char16_t* name);
const char16_t* ErrorGetThreadName();

// The all-threads report: the watchdog's report of a stalled (blocked)
// thread, its dump of every thread on request, and the threads still listed
// at shutdown. Each listed thread is stopped in turn (a signal makes it
// record its registers and walk its own stack), then all run on and the
// handler receives the record. With a blocked thread (its place in the arrays
// is blockedIndex) the report is type 1 "Deadlock" and the process then ends
// with exit code 1; without, it is type 6 "Logging threads" and the process
// goes on. A listed thread that does not answer within two seconds is
// reported without registers and trace; the reporting thread may be listed.
void ErrorReportThreads(unsigned count, const uint64_t* ids, const char16_t* const* names, int blockedIndex,
                        bool blocked);

// The default handler: appends a short record to "Tolmerin.log" in the
// user-data folder. False when the file cannot be opened.
bool PlatformDefaultErrorReportHandler(ErrorRecord* record);

// "<user-data folder>/<file name>": the product's folder under the user's XDG
// data home, created private (0700) when missing. False when no folder is
// known or the path does not fit. Allocates nothing.
constexpr unsigned ERROR_PATH_BYTES = 4096;
bool ErrorBuildUserDataPath(const char* fileName, char* path, unsigned bytes);

// The part of a path after its last '/' or '\'.
const char* ErrorFileNamePart(const char* path);

// The system's text for an errno value, trailing white space dropped.
void ErrorFormatSystemMessage(int code, char* out, unsigned outChars);

// Ends the process at once: no destructors, no exit handlers.
[[noreturn]] void ErrorTerminateProcess(int exitCode);

// Guards a block (a thread procedure, an event dispatch): a report raised
// inside it carries the block's report callback, as an error filter up the
// stack would add it.
class CErrorGuard {
public:
    explicit CErrorGuard(ErrorReportCallback* callback);
    ~CErrorGuard();
    CErrorGuard(const CErrorGuard&) = delete;
    CErrorGuard& operator=(const CErrorGuard&) = delete;

private:
    ErrorReportCallback* m_previous;
};

// The error module's start-up (installs the filter and the runtime hooks).
void ExeErrorStartup();
