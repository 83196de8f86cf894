// The error module's filters over the fault signals, and the alternate stacks
// they run on.
//
// A fault (invalid memory access, bus error, arithmetic fault, illegal
// instruction) reaches ErrorUnhandledExceptionFilter on the faulting thread's
// alternate stack. A fault next to the stack pointer is a stack overflow; the
// alternate stack is what lets its report run at all. When the filter passes
// the fault on, the handler in place before ours gets it, or the system's
// default action ends the process.

#include <errno.h>
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>

#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Core/Platform/Linux/Exe/Error/ExeErrorInt.h"

namespace {

constexpr int s_faultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};
constexpr unsigned FAULT_SIGNALS = sizeof(s_faultSignals) / sizeof(s_faultSignals[0]);
constexpr size_t GUARD_BYTES = 4096;
// How far from the stack pointer a fault still counts as running off the stack:
// one large frame's probe, or a push or call just below it.
constexpr uintptr_t STACK_OVERFLOW_REACH = 64 * 1024;

struct sigaction s_previous[FAULT_SIGNALS];
std::atomic<bool> s_filtersInstalled;
std::atomic<bool> s_captureInstalled;

uintptr_t StackPointer(const ucontext_t* context) {
#if defined(__x86_64__)
    return static_cast<uintptr_t>(context->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    return static_cast<uintptr_t>(context->uc_mcontext.sp);
#else
    return 0;
#endif
}

bool IsWriteFault(const ucontext_t* context) {
#if defined(__x86_64__)
    // Bit 1 of the page-fault error code marks a write.
    return (context->uc_mcontext.gregs[REG_ERR] & 2) != 0;
#else
    (void)context;
    return false;
#endif
}

bool IsStackOverflow(const siginfo_t* info, const ucontext_t* context) {
    if (!context)
        return false;
    const uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
    const uintptr_t sp = StackPointer(context);
    return address + STACK_OVERFLOW_REACH >= sp && address <= sp + STACK_OVERFLOW_REACH;
}

ErrorExceptionInfo DescribeFault(int signal, const siginfo_t* info, const ucontext_t* context) {
    ErrorExceptionInfo exception = {static_cast<unsigned long>(signal),
                                    {static_cast<unsigned long>(info ? info->si_code : 0),
                                     info ? reinterpret_cast<unsigned long>(info->si_addr) : 0}};
    if ((signal == SIGSEGV || signal == SIGBUS) && info && context) {
        exception.params[0] = IsWriteFault(context) ? 1 : 0;
        if (signal == SIGSEGV && IsStackOverflow(info, context))
            exception.code = ERROR_CODE_STACK_OVERFLOW;
    }
    return exception;
}

// Hands the signal to whoever had it before, or lets the default action run
// when the faulting instruction repeats.
void PassOn(int signal, siginfo_t* info, void* context, unsigned index) {
    const struct sigaction& previous = s_previous[index];
    if (previous.sa_flags & SA_SIGINFO) {
        if (previous.sa_sigaction) {
            previous.sa_sigaction(signal, info, context);
            return;
        }
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
        return;
    }
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    // A fault raised by an instruction comes back at once; anything else is
    // raised again so that the default action sees it.
    if (info && info->si_code <= 0)
        raise(signal);
}

void OnFaultSignal(int signal, siginfo_t* info, void* context) {
    const ucontext_t* uc = static_cast<const ucontext_t*>(context);
    const ErrorExceptionInfo exception = DescribeFault(signal, info, uc);
    const ErrorExceptionPointers pointers = {&exception, uc};
    if (ErrorUnhandledExceptionFilter(&pointers) == -1)
        return;
    for (unsigned i = 0; i < FAULT_SIGNALS; ++i) {
        if (s_faultSignals[i] == signal)
            PassOn(signal, info, context, i);
    }
}

// The interrupted thread carries on afterwards: its errno is left as it was.
void OnCaptureSignal(int, siginfo_t*, void* context) {
    const int savedErrno = errno;
    ErrorOnCaptureSignal(context);
    errno = savedErrno;
}

}  // namespace

void* ErrorSignalStackInstall() {
    void* mapping = mmap(nullptr, ERROR_SIGNAL_STACK_BYTES + GUARD_BYTES, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapping == MAP_FAILED)
        return nullptr;
    // A guard page below the stack turns an overflow of the handler itself
    // into a fault instead of a write into whatever lies below.
    mprotect(mapping, GUARD_BYTES, PROT_NONE);
    stack_t stack = {};
    stack.ss_sp = static_cast<char*>(mapping) + GUARD_BYTES;
    stack.ss_size = ERROR_SIGNAL_STACK_BYTES;
    if (sigaltstack(&stack, nullptr) != 0) {
        munmap(mapping, ERROR_SIGNAL_STACK_BYTES + GUARD_BYTES);
        ErrorSetStackGuarantee(false);
        return nullptr;
    }
    ErrorSetStackGuarantee(true);
    return mapping;
}

void ErrorSignalStackRemove(void* stack) {
    if (!stack)
        return;
    stack_t current = {};
    if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == static_cast<char*>(stack) + GUARD_BYTES) {
        stack_t off = {};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
    }
    munmap(stack, ERROR_SIGNAL_STACK_BYTES + GUARD_BYTES);
}

int ErrorCaptureSignal() { return SIGRTMIN + 3; }

void ErrorInstallSignalFilters() {
    bool expected = false;
    if (!s_filtersInstalled.compare_exchange_strong(expected, true, std::memory_order_seq_cst))
        return;
    // The main thread's own alternate stack; it lives as long as the process.
    stack_t current = {};
    if (sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE))
        ErrorSignalStackInstall();

    for (unsigned i = 0; i < FAULT_SIGNALS; ++i) {
        struct sigaction action = {};
        action.sa_sigaction = OnFaultSignal;
        // SA_NODEFER lets a fault inside the report reach the report lock,
        // which ends the process at once, instead of the kernel killing it.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        sigaction(s_faultSignals[i], &action, &s_previous[i]);
    }

    ErrorInstallCaptureHandler();
}

void ErrorInstallCaptureHandler() {
    bool expected = false;
    if (!s_captureInstalled.compare_exchange_strong(expected, true, std::memory_order_seq_cst))
        return;
    struct sigaction capture = {};
    capture.sa_sigaction = OnCaptureSignal;
    capture.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
    sigemptyset(&capture.sa_mask);
    sigaction(ErrorCaptureSignal(), &capture, nullptr);
}
