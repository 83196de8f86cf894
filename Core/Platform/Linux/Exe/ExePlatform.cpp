// The platform layer's life cycle and the process exit event.

#include <signal.h>

#include <atomic>

#include "Core/Platform/Common/Address.h"
#include "Core/Platform/Common/ChangeMonitor.h"
#include "Core/Platform/Common/PlatformFile.h"
#include "Core/Platform/Common/FileAsync.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Socket.h"
#include "Core/Platform/Common/Platform.h"
#include "Core/Platform/Common/Startup.h"
#include "Core/Platform/Common/Sync.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Linux/Exe/ExeThreadInt.h"

namespace {

constexpr uint32_t SHUTDOWN_POLL_MS = 10;

constinit CCriticalSection s_platformLock;
// Written under the platform lock, read without it: a state is published
// with a release store once the work it names is done.
constinit std::atomic<unsigned> s_state{PLATFORM_STATE_NONE};
constinit CEvent s_exitEvent{false, false};

unsigned LoadState() { return s_state.load(std::memory_order_acquire); }
void StoreState(unsigned state) { s_state.store(state, std::memory_order_release); }

void PlatformExitHook() { PlatformShutdown(); }

}  // namespace

void PlatformInit() {
    const unsigned state = LoadState();
    if (state == PLATFORM_STATE_RUNNING)
        return;
    if (state != PLATFORM_STATE_NONE) {
        LogPrintf(LOG_ERROR, u"PlatformInit: attempt to reinitialize after shutdown");
        return;
    }
    CCriticalSectionScope scope(s_platformLock);
    if (LoadState() != PLATFORM_STATE_NONE)
        return;
    ThreadPoolsInit();
    StartupRegisterExit(PlatformExitHook);
    StoreState(PLATFORM_STATE_RUNNING);
}

void PlatformShutdown() {
    {
        CCriticalSectionScope scope(s_platformLock);
        const unsigned state = LoadState();
        if (state == PLATFORM_STATE_NONE || state == PLATFORM_STATE_SHUT_DOWN)
            return;
        if (state == PLATFORM_STATE_RUNNING) {
            StoreState(PLATFORM_STATE_SHUTTING_DOWN);
        } else {
            // Another thread is shutting down: wait until it is done.
            while (LoadState() != PLATFORM_STATE_SHUT_DOWN) {
                CCriticalSectionUnscope unscope(s_platformLock);
                ThreadSleep(SHUTDOWN_POLL_MS);
            }
            return;
        }
    }
    // The layers above the pools go first, each while the pools still run
    // the completions it waits for.
    PlatformRunExitCallbacks();
    FileAsyncShutdown();
    SocketShutdown();
    AddressLookupShutdown();
    ExeChangeShutdown();
    ThreadPoolsShutdown();
    StoreState(PLATFORM_STATE_SHUT_DOWN);
}

unsigned PlatformGetState() { return LoadState(); }

bool PlatformIsRunning() { return LoadState() == PLATFORM_STATE_RUNNING; }

void PlatformSignalExit() { s_exitEvent.Set(); }

void PlatformWaitExit() {
    ThreadAssertCanWait();
    s_exitEvent.Wait(false);
}

bool PlatformIsExitSignaled() { return s_exitEvent.WaitTimeout(0, false); }

void ExePlatformStartup() {
    // A peer that resets a connection must not end the process: writes to a
    // closed socket report EPIPE instead.
    signal(SIGPIPE, SIG_IGN);
}
