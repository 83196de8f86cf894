// The stop signals (SIGINT from the terminal, SIGTERM from a service
// manager or a wrapper): taken by one thread of the platform's own, so that
// the program ends through its normal shutdown instead of in a handler.
//
// Both are blocked in the thread that installs the catcher and so in every
// thread started after it; libraries that would turn them into events of
// their own (SDL's quit event, say) never see them. The catcher waits for
// them with sigwaitinfo and calls the program's procedure on its own
// thread, where any call is allowed.

#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <atomic>

#include "Core/Platform/Common/Platform.h"

namespace {

// A wrapper that passes a Ctrl-C on (timeout, a shell) and the terminal
// both deliver it: a second signal this soon after the first is the same
// request. A later one means the player is done waiting.
constexpr int64_t STOP_REPEAT_NS = 1000000000;

constinit std::atomic<PlatformStopProc> s_onStop{nullptr};

void StopSignalSet(sigset_t* set) {
    sigemptyset(set);
    sigaddset(set, SIGINT);
    sigaddset(set, SIGTERM);
}

int64_t StopNowNs() {
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The second stop ends the process as the signal would have without us.
[[noreturn]] void StopDefault(int signal) {
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    // Only a signal that was ignored before we came gets here.
    _exit(128 + signal);
}

void* StopSignalThread(void*) {
    sigset_t set;
    StopSignalSet(&set);
    int64_t firstNs = -1;
    for (;;) {
        siginfo_t info = {};
        const int signal = sigwaitinfo(&set, &info);
        if (signal < 0)
            continue;
        const int64_t nowNs = StopNowNs();
        if (firstNs >= 0) {
            if (nowNs - firstNs >= STOP_REPEAT_NS)
                StopDefault(signal);
            continue;
        }
        firstNs = nowNs;
        if (const PlatformStopProc onStop = s_onStop.load(std::memory_order_acquire))
            onStop(signal);
    }
    return nullptr;
}

}  // namespace

const char* PlatformGetStopSignalName(int signal) {
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : nullptr;
}

bool PlatformCatchStopSignals(PlatformStopProc onStop) {
    sigset_t set;
    StopSignalSet(&set);
    // A signal the program was started with ignored (a background job of a
    // shell without job control) stays ignored: blocking it changes nothing.
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0)
        return false;
    s_onStop.store(onStop, std::memory_order_release);
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    const bool started = pthread_create(&thread, &attributes, StopSignalThread, nullptr) == 0;
    pthread_attr_destroy(&attributes);
    if (started)
        pthread_setname_np(thread, "Stop signals");
    else
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    return started;
}
