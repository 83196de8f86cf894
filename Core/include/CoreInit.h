#pragma once
// Start-up and shut-down of the support library, its fatal-error path and its
// debug output.

#include "Core/Basics/StrFormat.h"

class ICoreAllocator;

// Starts the library: counts the start, makes the given allocator (or the
// private heap when null) the active one, sets up the block pools, takes the
// crash guard, hands the allocator to libuv and starts libsodium and the
// library's registries. Only the first of nested starts does the work.
void CoreInit(ICoreAllocator* allocator);
// Ends the calling thread's trace and undoes CoreInit; only the last of
// nested shut-downs does the work.
void CoreShutdown();
unsigned CoreGetInitCount();

// The platform's start of the library (platform segment of main): the memory
// API as the allocator, the calling thread registered with the thread trace,
// the shut-down pushed onto the exit list.
void PlatformCoreStart();

class ICoreFatalHandler {
public:
    virtual void Report(const char* sourcePath, int line, const char* text) = 0;
    virtual void Fatal(const char* sourcePath, int line, const char* text) = 0;
    virtual void Exception(unsigned code) = 0;

protected:
    ~ICoreFatalHandler() = default;
};

// The installed fatal handler; the default one writes "%s(%d): %s\n" or
// "Exception 0x%08x\n" to the debug output, and its Fatal then aborts.
ICoreFatalHandler* CoreFatalHandlerGet();
// Null puts the default handler back.
void CoreFatalHandlerSet(ICoreFatalHandler* handler);

// Formats "FATAL : " and the message (or "FATAL" for a null format) into 512
// characters and hands it to the fatal handler's Fatal.
void CoreFatalV(const char* sourcePath, int line, const char* format, FmtArgs args);
template <class... A>
inline void CoreFatal(const char* sourcePath, int line, const char* format, const A&... args) {
    CoreFatalV(sourcePath, line, format, TFmtPack<A...>(args...));
}

// Formats into 2048 characters and writes the text to the debug output (the
// standard error stream), in pieces of at most 127 characters.
void CoreDebugPrintV(const char* format, FmtArgs args);
template <class... A>
inline void CoreDebugPrint(const char* format, const A&... args) {
    CoreDebugPrintV(format, TFmtPack<A...>(args...));
}

// The crash guard: a per-process marker named after the process id, so that a
// second copy of the library in one process knows it is not the first.
constexpr unsigned CORE_CRASH_GUARD_NAME_CHARS = 48;
void CoreCrashGuardGetName(unsigned processId, char* name, unsigned chars);
bool CoreCrashGuardIsHeld();
