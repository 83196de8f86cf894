#pragma once
// Debug help: stack walks with libunwind, reads of memory that may not be
// mapped, and the modules of the process with their build ids. Everything here
// may run in a signal handler: nothing allocates or takes a lock that a
// crashed thread could hold.

#include <cstddef>
#include <cstdint>

#include "Core/Platform/Linux/Exe/Error/ExeError.h"

struct ucontext_t;

// Finds the stack walker and notes its path and version; true once found.
bool DebugHelpLoad();
bool DebugHelpIsLoaded();
// Stack walks cover 64-bit frames.
bool DebugHelpHasStackWalk64();
// The stack walker's library file ("" until loaded).
const char* DebugHelpGetPath();
void DebugHelpGetVersion(unsigned* major, unsigned* minor, unsigned* build, unsigned* revision);

// Walks the calling thread's stack from a context of this thread: one taken
// by getcontext in a frame that is still live, or one handed to a signal
// handler running on this thread (signalFrame). At most ERROR_STACK_FRAMES
// frames; the count is stored in the trace and returned.
unsigned DebugHelpStackWalk(const ucontext_t* context, bool signalFrame, ErrorThreadTrace* trace);

// Copies memory that may be unmapped; false, copying nothing useful, when any
// byte of the range cannot be read.
bool DebugHelpReadMemory(uintptr_t address, void* out, size_t bytes);

// A loaded module: the executable or a shared library.
constexpr unsigned DEBUG_HELP_BUILD_ID_BYTES = 32;
struct DebugHelpModule {
    const char* path;   // the file; for the executable its full path
    uintptr_t base;     // the lowest loaded address
    uintptr_t end;      // one past the highest loaded address
    uint8_t buildId[DEBUG_HELP_BUILD_ID_BYTES];
    unsigned buildIdBytes;
    bool isExecutable;
};

// Calls visit for each loaded module, the executable first; visit answers
// false to stop.
using DebugHelpModuleVisit = bool (*)(const DebugHelpModule& module, void* context);
void DebugHelpForEachModule(DebugHelpModuleVisit visit, void* context);
// Keeps every loaded shared library whose path ends in `pathEnd` loaded until
// the process ends: a later close of it leaves it in place. The number kept.
unsigned DebugHelpKeepModulesLoaded(const char* pathEnd);
// The module that holds an address; false when none does. The path is copied.
bool DebugHelpFindModule(uintptr_t address, char* path, unsigned pathBytes, uintptr_t* base, bool* isExecutable);
// The executable's load address.
uintptr_t DebugHelpGetProgramBase();
// The executable's full path, read once at start-up.
const char* DebugHelpGetProgramPath();

// The local time zone's offset from UTC in minutes, as captured at start-up;
// false when it was not captured.
bool DebugHelpGetTimeZoneOffset(int* minutes);
void DebugHelpCaptureTimeZone();

// The debug-help start-up: finds the walker and reads what the crash report
// needs later without allocating (time zone, program path).
void ExeDebugHelpStartup();
