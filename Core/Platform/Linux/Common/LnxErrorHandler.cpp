// Runtime hooks of the error module: the C++ runtime's pure-virtual call and
// the abort signal reach the installed error handler like any other failure.

#include <signal.h>
#include <time.h>
#include <ucontext.h>

#include <atomic>
#include <cstdlib>

#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Core/Platform/Linux/Exe/Error/ExeErrorInt.h"

namespace {

std::atomic<bool> s_runtimeHandlersInstalled;

// After an abort the report is made as an exception of the abort signal, then
// the process ends with exit code 3 whatever the handler answered.
void OnAbortSignal(int signal, siginfo_t* info, void* context) {
    const ErrorExceptionInfo exception = {static_cast<unsigned long>(signal),
                                          {static_cast<unsigned long>(info ? info->si_code : 0), 0}};
    const ErrorExceptionPointers pointers = {&exception, static_cast<const ucontext_t*>(context)};
    ErrorCountFailure();
    ErrorExceptionFilter(&pointers, nullptr);
    ErrorTerminateProcess(3);
}

}  // namespace

// The runtime calls this from the slot of a pure virtual function.
extern "C" void __cxa_pure_virtual() {
    ErrorAssertFailed("A pure virtual function is called.", __FILE__, __LINE__);
    // Only a debugger that continues brings execution back here.
    ErrorTerminateProcess(1);
}

void ErrorInstallRuntimeHandlers() {
    bool expected = false;
    if (!s_runtimeHandlersInstalled.compare_exchange_strong(expected, true, std::memory_order_seq_cst))
        return;
    // The abort's report formats local time inside the signal handler:
    // reading the time zone here keeps that path free of allocations.
    tzset();
    struct sigaction action = {};
    action.sa_sigaction = OnAbortSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGABRT, &action, nullptr);
}
