// Start-up and shut-down of the support library.

#include "Core/include/CoreInit.h"

#include <atomic>

#include "Core/Platform/Common/Startup.h"
#include "Core/include/CoreFormat.h"
#include "Core/include/CoreMem.h"
#include "Core/include/CoreThread.h"
#include "Core/src/debug/CoreInt.h"

namespace {

constexpr unsigned CORE_FATAL_CHARS = 512;

// Counts nested CoreInit calls: only the step from 0 to 1 builds the library, and only the step
// from 1 to 0 takes it down.
std::atomic<unsigned> s_initCount;
std::atomic<ICoreAllocator*> s_allocator;
std::atomic<bool> s_crashGuard;

class CCoreDefaultFatalHandler final : public ICoreFatalHandler {
public:
    constexpr CCoreDefaultFatalHandler() = default;
    void Report(const char* sourcePath, int line, const char* text) override {
        CoreDebugPrint("%s(%d): %s\n", sourcePath, line, text);
    }
    void Fatal(const char* sourcePath, int line, const char* text) override {
        CoreDebugPrint("%s(%d): %s\n", sourcePath, line, text);
        abort();
    }
    void Exception(unsigned code) override { CoreDebugPrint("Exception 0x%08x\n", code); }
};

// Constant-initialised, so a fatal error raised while other static objects are still being
// constructed already finds a working handler.
constinit CCoreDefaultFatalHandler s_defaultFatalHandler;
std::atomic<ICoreFatalHandler*> s_fatalHandler;

// The crash guard is a marker of this process, so a process-wide flag is all
// that its name can tell apart.
void CrashGuardTake() {
    bool expected = false;
    s_crashGuard.compare_exchange_strong(expected, true, std::memory_order_seq_cst);
}

void CrashGuardRelease() { s_crashGuard.store(false, std::memory_order_seq_cst); }

}  // namespace

ICoreAllocator* CoreAllocatorGet() { return s_allocator.load(std::memory_order_acquire); }

unsigned CoreGetInitCount() { return s_initCount.load(std::memory_order_seq_cst); }

// A null allocator selects the C heap. The allocator is stored first because the steps below fetch
// it through CoreAllocatorGet.
void CoreInit(ICoreAllocator* allocator) {
    if (s_initCount.fetch_add(1, std::memory_order_seq_cst) != 0)
        return;
    s_allocator.store(allocator ? allocator : CoreHeapAllocatorGet(), std::memory_order_release);
    CoreBlockPoolsInit();
    CrashGuardTake();
    // Linux sockets need no start.
    CoreEventLayerInit(CoreAllocatorGet());
    CoreCryptoInit();
    CoreLogRegistryCreate();
    CoreIdentifierRegistryCreate();
}

// Ends the calling thread's trace on every call, even when other users keep the library alive. On
// the last call that must come before CoreThreadTraceStop, so that the thread's buffer reaches the
// writer while it still runs. The allocator is cleared last, since the registries, the trace and
// the pools still free memory through it.
void CoreShutdown() {
    CoreThreadTraceEnd();
    const unsigned count = s_initCount.load(std::memory_order_seq_cst);
    // An unmatched shutdown leaves here before the subtraction, which would wrap the unsigned
    // count.
    if (count == 0 || s_initCount.fetch_sub(1, std::memory_order_seq_cst) != 1)
        return;
    CoreThreadTraceStop();
    CoreIdentifierRegistryDestroy();
    CoreLogRegistryDestroy();
    CrashGuardRelease();
    CoreBlockPoolsShutdown();
    s_allocator.store(nullptr, std::memory_order_release);
}

void PlatformCoreStart() {
    CoreInit(CorePlatformAllocatorGet());
    CoreThreadTraceBegin();
    StartupRegisterExit(CoreShutdown);
}

ICoreFatalHandler* CoreFatalHandlerGet() {
    ICoreFatalHandler* handler = s_fatalHandler.load(std::memory_order_acquire);
    return handler ? handler : &s_defaultFatalHandler;
}

void CoreFatalHandlerSet(ICoreFatalHandler* handler) { s_fatalHandler.store(handler, std::memory_order_release); }

void CoreFatalV(const char* sourcePath, int line, const char* format, FmtArgs args) {
    char text[CORE_FATAL_CHARS];
    if (!format) {
        CoreSnprintf(text, sizeof(text), "FATAL");
    } else {
        const int prefix = CoreSnprintf(text, sizeof(text), "FATAL : ");
        // The formatted text starts on the terminator of the 8-character prefix, which leaves it
        // 504 of the 512 bytes.
        CoreVsnprintf(text + prefix, static_cast<int>(sizeof(text)) - prefix, format, args);
    }
    CoreFatalHandlerGet()->Fatal(sourcePath, line, text);
}

void CoreCrashGuardGetName(unsigned processId, char* name, unsigned chars) {
    // The last eight hex digits are the process id XORed with the constant: id 1 gives af354620.
    CoreSnprintf(name, static_cast<int>(chars), "{50398ca6-fc7a-42aa-8704-47d7%08x}", processId ^ 0xaf354621u);
}

bool CoreCrashGuardIsHeld() { return s_crashGuard.load(std::memory_order_seq_cst); }
