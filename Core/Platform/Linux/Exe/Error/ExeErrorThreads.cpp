// The all-threads report: each listed thread is stopped by the capture signal,
// records its registers and walks its own stack in the signal handler (where
// its frames are live), then waits until the reporter has them all.

#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Linux/Common/LnxFutex.h"
#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Core/Platform/Linux/Exe/Error/ExeErrorInt.h"
#include "Core/Platform/Linux/Exe/ExeDebugHelp.h"

namespace {

// A slot's state word.
enum : uint32_t {
    SLOT_IDLE,
    SLOT_REQUESTED,   // the signal is on its way
    SLOT_CAPTURING,   // the thread is writing the slot
    SLOT_CAPTURED,    // the thread waits to be released
    SLOT_RELEASED,    // the thread may run on
    SLOT_DONE,        // the thread has left the slot
    SLOT_ABANDONED,   // the thread did not answer in time
};

constexpr uint32_t CAPTURE_ANSWER_MS = 2000;
constexpr uint32_t CAPTURE_HOLD_MS = 30000;

struct CaptureSlot {
    uint32_t state;
    uint64_t threadId;
    ucontext_t context;
    ErrorThreadTrace trace;
};

// The record's arrays follow the slots in the same mapping.
struct CaptureArea {
    unsigned count;
    CaptureSlot* slots;
    uint64_t* ids;
    const ucontext_t** contexts;
    const char16_t** names;
    const ErrorThreadTrace** traces;
};

std::atomic<CaptureArea*> s_capture;

uint32_t LoadState(CaptureSlot& slot) { return LnxFutex::Load(&slot.state); }

bool SwapState(CaptureSlot& slot, uint32_t from, uint32_t to) {
    return AtomicCompareExchangeSwapped(&slot.state, to, from);
}

void SetState(CaptureSlot& slot, uint32_t state) {
    LnxFutex::Store(&slot.state, state);
    LnxFutex::WakeAll(&slot.state);
}

// Waits while the slot holds `state`, at most `ms`; the state then held.
uint32_t WaitWhile(CaptureSlot& slot, uint32_t state, uint32_t ms) {
    uint32_t left = ms;
    while (LoadState(slot) == state && left) {
        const uint32_t step = left < 10 ? left : 10;
        LnxFutex::Wait(&slot.state, state, step);
        left -= step;
    }
    return LoadState(slot);
}

size_t AreaBytes(unsigned count) {
    return sizeof(CaptureArea) + (sizeof(CaptureSlot) + 4 * sizeof(void*)) * count + alignof(CaptureSlot);
}

CaptureArea* LayOut(void* mapping, unsigned count) {
    CaptureArea* area = static_cast<CaptureArea*>(mapping);
    uintptr_t at = reinterpret_cast<uintptr_t>(area + 1);
    at = (at + alignof(CaptureSlot) - 1) & ~(uintptr_t{alignof(CaptureSlot)} - 1);
    area->count = count;
    area->slots = reinterpret_cast<CaptureSlot*>(at);
    at += sizeof(CaptureSlot) * count;
    area->ids = reinterpret_cast<uint64_t*>(at);
    at += sizeof(uint64_t) * count;
    area->contexts = reinterpret_cast<const ucontext_t**>(at);
    at += sizeof(void*) * count;
    area->names = reinterpret_cast<const char16_t**>(at);
    at += sizeof(void*) * count;
    area->traces = reinterpret_cast<const ErrorThreadTrace**>(at);
    return area;
}

// The reporting thread itself, when listed: its own registers, here.
[[gnu::noinline]] void CaptureSelf(CaptureSlot& slot) {
    getcontext(&slot.context);
    DebugHelpStackWalk(&slot.context, false, &slot.trace);
    SetState(slot, SLOT_DONE);
}

}  // namespace

void ErrorOnCaptureSignal(void* context) {
    CaptureArea* area = s_capture.load(std::memory_order_seq_cst);
    if (!area)
        return;
    const uint64_t self = ErrorCurrentThreadId();
    for (unsigned i = 0; i < area->count; ++i) {
        CaptureSlot& slot = area->slots[i];
        if (slot.threadId != self || !SwapState(slot, SLOT_REQUESTED, SLOT_CAPTURING))
            continue;
        memcpy(&slot.context, context, sizeof(slot.context));
        DebugHelpStackWalk(static_cast<const ucontext_t*>(context), true, &slot.trace);
        SetState(slot, SLOT_CAPTURED);
        WaitWhile(slot, SLOT_CAPTURED, CAPTURE_HOLD_MS);
        SetState(slot, SLOT_DONE);
        return;
    }
}

void ErrorReportThreads(unsigned count, const uint64_t* ids, const char16_t* const* names, int blockedIndex,
                        bool blocked) {
    const CErrorReportLock lock;
    // The watchdog takes no thread for stalled while a report is written.
    ThreadNoteErrorReport();
    ErrorInstallCaptureHandler();
    // Page memory, not the heap: the report may be about a thread stuck in it.
    const size_t bytes = AreaBytes(count);
    void* mapping = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
        if (blocked)
            ErrorTerminateProcess(1);
        return;
    }
    CaptureArea* area = LayOut(mapping, count);
    for (unsigned i = 0; i < count; ++i)
        area->slots[i].threadId = ids[i];
    s_capture.store(area, std::memory_order_seq_cst);

    // Stop every thread in list order and keep each stopped until all are.
    const uint64_t self = ErrorCurrentThreadId();
    const pid_t process = getpid();
    for (unsigned i = 0; i < count; ++i) {
        CaptureSlot& slot = area->slots[i];
        if (slot.threadId == self) {
            CaptureSelf(slot);
            continue;
        }
        SetState(slot, SLOT_REQUESTED);
        if (syscall(SYS_tgkill, process, static_cast<pid_t>(slot.threadId), ErrorCaptureSignal()) != 0) {
            SetState(slot, SLOT_ABANDONED);
            continue;
        }
        if (WaitWhile(slot, SLOT_REQUESTED, CAPTURE_ANSWER_MS) == SLOT_REQUESTED &&
            SwapState(slot, SLOT_REQUESTED, SLOT_ABANDONED))
            continue;
        WaitWhile(slot, SLOT_CAPTURING, CAPTURE_ANSWER_MS);
    }

    for (unsigned i = 0; i < count; ++i) {
        CaptureSlot& slot = area->slots[i];
        const uint32_t state = LoadState(slot);
        const bool captured = state == SLOT_CAPTURED || (slot.threadId == self && state == SLOT_DONE);
        area->ids[i] = slot.threadId;
        area->contexts[i] = captured ? &slot.context : nullptr;
        area->traces[i] = captured ? &slot.trace : nullptr;
        area->names[i] = names && names[i] ? names[i] : u"";
    }
    if (blockedIndex >= 0 && static_cast<unsigned>(blockedIndex) >= count)
        blockedIndex = -1;
    const ErrorExceptionInfo exception = {ERROR_CODE_POSSIBLE_DEADLOCK, {0, 0}};
    const ucontext_t* faultContext = nullptr;
    if (count)
        faultContext = area->contexts[blockedIndex >= 0 ? blockedIndex : 0];
    const ErrorExceptionPointers pointers = {&exception, faultContext};

    ErrorRecord record;
    record.m_type = blocked ? ERROR_TYPE_DEADLOCK : ERROR_TYPE_LOGGING_THREADS;
    record.m_text = blocked ? "Deadlock" : "Logging threads";
    record.m_file = __FILE__;
    record.m_line = __LINE__;
    record.m_threadCount = count;
    record.m_threadIds = area->ids;
    record.m_threadContexts = area->contexts;
    record.m_threadNames = area->names;
    record.m_threadTraces = area->traces;
    record.m_exception = &pointers;
    record.m_currentThread = blockedIndex;

    // Let them all run on, then report.
    bool allLeft = true;
    for (unsigned i = 0; i < count; ++i) {
        CaptureSlot& slot = area->slots[i];
        if (LoadState(slot) != SLOT_CAPTURED)
            continue;
        SetState(slot, SLOT_RELEASED);
        if (WaitWhile(slot, SLOT_RELEASED, CAPTURE_ANSWER_MS) != SLOT_DONE)
            allLeft = false;
    }
    ErrorGetHandler()(&record);
    if (blocked) {
        MemSetProcessExiting();
        ErrorTerminateProcess(1);
    }

    s_capture.store(nullptr, std::memory_order_seq_cst);
    // A thread that has not left its slot may still read it.
    if (allLeft)
        munmap(mapping, bytes);
}
