#pragma once
// The support library's threads, events and thread trace.
//
// Every thread gets a small per-thread record with a thread index (the first
// thread to register gets 1). When the trace is enabled, each registered
// thread streams 9-byte records into its own 32 KiB buffer; full buffers go to
// a writer thread that appends them to "memory.trace" in the working folder.
// The file: one byte 0x20 and the program's 32-bit load address, then records
// {kind: 0 begin / 1 end, sequence (process-wide, from 1), thread index}.

#include <cstddef>
#include <cstdint>

#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/Sync.h"

constexpr char CORE_TRACE_FILE_NAME[] = "memory.trace";
constexpr uint8_t CORE_TRACE_FILE_MAGIC = 0x20;
constexpr uint32_t CORE_TRACE_BUFFER_BYTES = 0x8000;
constexpr unsigned CORE_TRACE_BUFFERS = 64;
constexpr uint32_t CORE_TRACE_RECORD_BYTES = 9;

enum CoreTraceKind : uint8_t { CORE_TRACE_THREAD_BEGIN = 0, CORE_TRACE_THREAD_END = 1 };

// Gives the calling thread the next index; with the trace enabled, also a
// trace context and a begin record (the first thread starts the writer).
void CoreThreadTraceBegin();
// With the trace enabled: an end record, the thread's buffer handed to the
// writer, the context freed.
void CoreThreadTraceEnd();
// The calling thread's index; 0 before it registered.
uint32_t CoreThreadGetIndex();

// The program never enables the trace; tools and tests do, before the threads
// they want traced register.
void CoreThreadTraceSetEnabled(bool enabled);
bool CoreThreadTraceIsEnabled();
// Stops the writer after it has written every buffer handed to it, and waits
// for it. Buffers still held by running threads are not written.
void CoreThreadTraceStop();

// A manual- or auto-reset event.
class CoreEvent {
public:
    CoreEvent() = default;
    CoreEvent(const CoreEvent&) = delete;
    CoreEvent& operator=(const CoreEvent&) = delete;

    // Manual reset when autoReset is false; not signalled.
    void Create(bool autoReset);
    void Signal();
    void Reset();
    // True when signalled; a negative time waits without limit.
    bool Wait(int milliseconds);

private:
    CEvent m_event{false, false};
};

// A thread that runs one callable and is joined by its owner.
class CoreThread {
public:
    using Callable = void (*)(void* context);

    CoreThread() = default;
    ~CoreThread() { Join(); }
    CoreThread(const CoreThread&) = delete;
    CoreThread& operator=(const CoreThread&) = delete;

    // Starts the thread (stack of the given size, 0 for the default); false,
    // with the id left at -1, when it cannot start. A name, when given, is
    // shown to debuggers.
    bool Start(Callable callable, void* context, size_t stackBytes, const char* name);
    // Waits for the thread to end; nothing when it never started.
    void Join();
    // The kernel's id of the thread, -1 until it runs.
    int64_t GetId() const { return AtomicLoadAcquire(&m_id); }
    // The thread's index in the trace.
    uint32_t GetIndex() const { return AtomicLoadAcquire(&m_index); }

private:
    static void* Run(void* self);

    Callable m_callable = nullptr;
    void* m_context = nullptr;
    uintptr_t m_handle = 0;
    bool m_started = false;
    int64_t m_id = -1;
    uint32_t m_index = 0;
    char m_name[16] = {};
    CEvent m_running{false, false};
};
