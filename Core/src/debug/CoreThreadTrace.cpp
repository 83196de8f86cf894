// The library's thread trace: per-thread record buffers and their writer.

#include <atomic>
#include <new>

#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/Sync.h"
#include "Core/Platform/Linux/Exe/ExeDebugHelp.h"
#include "Core/include/CoreFile.h"
#include "Core/include/CoreInit.h"
#include "Core/include/CoreMem.h"
#include "Core/include/CoreThread.h"
#include "Core/src/debug/CoreInt.h"

namespace {

// A thread's trace context; `used` is CORE_TRACE_BUFFER_BYTES while the thread
// holds no buffer, so that its next record takes one.
struct TraceContext {
    uint32_t used;
    uint8_t* buffer;
};

struct FilledEntry {
    uint8_t* buffer;
    uint32_t used;
    // Optional: WriteEntry signals it once the buffer has been written and given back. HandOver
    // leaves it null.
    CoreEvent* done;
};

// Buffers circulate between two rings: a thread takes one from the free ring, fills it and queues
// it in the filled ring; the writer writes it out and returns it. ringLock guards both rings,
// countLock guards threadCount and writerStarted.
struct Trace {
    std::atomic<bool> enabled{false};
    // The owning list, from which CoreThreadTraceStop frees the buffers; ring entries and contexts
    // only borrow these pointers.
    uint8_t* buffers[CORE_TRACE_BUFFERS] = {};

    CCriticalSection ringLock;
    // Each ring can hold every buffer at once, so a count tells full from empty.
    FilledEntry filled[CORE_TRACE_BUFFERS] = {};
    unsigned filledRead = 0;
    unsigned filledCount = 0;
    CEvent writerEvent{false, true};
    uint8_t* freeRing[CORE_TRACE_BUFFERS] = {};
    unsigned freeRead = 0;
    unsigned freeCount = 0;
    CEvent freeEvent{false, true};

    CCriticalSection countLock;
    unsigned threadCount = 0;
    bool writerStarted = false;
    std::atomic<bool> stop{false};
    CoreThread writer;
};

constinit std::atomic<uint32_t> s_nextIndex{1};
constinit std::atomic<uint32_t> s_sequence{0};
constinit thread_local uint32_t t_index = 0;
constinit thread_local TraceContext* t_context = nullptr;

// Static storage that is never destroyed, so a pointer loaded from s_trace stays valid until the
// process ends.
alignas(Trace) unsigned char s_traceStorage[sizeof(Trace)];
// Published once with a release store; readers pair it with an acquire load.
std::atomic<Trace*> s_trace{nullptr};
std::atomic_flag s_traceBuilt = ATOMIC_FLAG_INIT;

// Falls back to the C heap while the library has no allocator, so tracing also works outside
// CoreInit and CoreShutdown.
ICoreAllocator* Allocator() {
    ICoreAllocator* allocator = CoreAllocatorGet();
    return allocator ? allocator : CoreHeapAllocatorGet();
}

Trace& GetTrace() {
    // Built once, on the first use by a thread that begins tracing.
    if (!s_traceBuilt.test_and_set())
        s_trace.store(new (s_traceStorage) Trace(), std::memory_order_release);
    // A thread that lost the race for the flag spins here until the winner has published the
    // finished object.
    while (!s_trace.load(std::memory_order_acquire))
        AtomicPause();
    return *s_trace.load(std::memory_order_acquire);
}

void HandOver(Trace& trace, uint8_t* buffer, uint32_t used) {
    {
        CCriticalSectionScope scope(trace.ringLock);
        // The entry goes just behind the last queued one. With filledRead 62 and filledCount 3 the
        // slot is 65 % 64 = 1, and the count becomes 4.
        trace.filled[(trace.filledRead + trace.filledCount++) % CORE_TRACE_BUFFERS] = FilledEntry{buffer, used, nullptr};
    }
    // Set after the lock is released, so the woken writer does not run straight into it.
    trace.writerEvent.Set();
}

// Blocks until a buffer is free. The ring is checked again after each wait, because another thread
// may have taken the returned buffer first.
uint8_t* TakeFreeBuffer(Trace& trace) {
    for (;;) {
        {
            CCriticalSectionScope scope(trace.ringLock);
            if (trace.freeCount) {
                uint8_t* buffer = trace.freeRing[trace.freeRead];
                trace.freeRead = (trace.freeRead + 1) % CORE_TRACE_BUFFERS;
                --trace.freeCount;
                return buffer;
            }
        }
        trace.freeEvent.Wait(false);
    }
}

void GiveBackBuffer(Trace& trace, uint8_t* buffer) {
    {
        CCriticalSectionScope scope(trace.ringLock);
        trace.freeRing[(trace.freeRead + trace.freeCount++) % CORE_TRACE_BUFFERS] = buffer;
    }
    trace.freeEvent.Set();
}

void WriteRecord(Trace& trace, TraceContext* context, uint8_t kind) {
    // fetch_add returns the old value, so the first record gets 1. Threads fill separate buffers,
    // so records lie in the file in hand-over order; the sequence number gives the order across
    // threads.
    const uint32_t sequence = s_sequence.fetch_add(1, std::memory_order_seq_cst) + 1;
    // A buffer takes 3640 records, 32760 bytes; the next would end at 32769, past the 32768
    // available, so the buffer is handed over with 8 bytes unused. A new context starts at 32768
    // with no buffer and takes the same path.
    if (context->used + CORE_TRACE_RECORD_BYTES > CORE_TRACE_BUFFER_BYTES) {
        if (context->buffer)
            HandOver(trace, context->buffer, context->used);
        context->buffer = TakeFreeBuffer(trace);
        context->used = 0;
    }
    uint8_t* at = context->buffer + context->used;
    at[0] = kind;
    // Both numbers are stored low byte first, whatever the processor's byte order: sequence 0x0102
    // becomes 02 01 00 00.
    for (unsigned i = 0; i < 4; ++i) {
        at[1 + i] = static_cast<uint8_t>(sequence >> (8 * i));
        at[5 + i] = static_cast<uint8_t>(t_index >> (8 * i));
    }
    context->used += CORE_TRACE_RECORD_BYTES;
}

bool TakeFilled(Trace& trace, FilledEntry* entry) {
    CCriticalSectionScope scope(trace.ringLock);
    if (!trace.filledCount)
        return false;
    *entry = trace.filled[trace.filledRead];
    trace.filledRead = (trace.filledRead + 1) % CORE_TRACE_BUFFERS;
    --trace.filledCount;
    return true;
}

void LeaveThreadCount(Trace& trace) {
    CCriticalSectionScope scope(trace.countLock);
    --trace.threadCount;
}

// The buffer goes back to the free ring even when the write fails, so traced threads waiting for
// one can go on.
void WriteEntry(Trace& trace, CoreFileStream& file, const FilledEntry& entry) {
    CoreError error;
    file.Write(&error, entry.buffer, entry.used);
    GiveBackBuffer(trace, entry.buffer);
    if (entry.done)
        entry.done->Signal();
}

void WriterMain(void*) {
    Trace& trace = *s_trace.load(std::memory_order_acquire);
    // The writer's own begin record goes out first, and the writer does not
    // count as a traced thread.
    if (TraceContext* own = t_context) {
        if (own->buffer)
            HandOver(trace, own->buffer, own->used);
        Allocator()->Free(own, __FILE__, __LINE__);
        // With no context left, a later CoreThreadTraceEnd on this thread returns at once, so the
        // writer leaves no end record.
        t_context = nullptr;
        LeaveThreadCount(trace);
    }

    CoreFileStream file;
    CoreError error;
    if (!file.Open(&error, CORE_TRACE_FILE_NAME, CORE_FILE_TRUNCATE)) {
        CoreDebugPrint("Unable to open trace file (%s).\n", CoreErrorGetText(error));
        return;
    }
    uint8_t header[5] = {CORE_TRACE_FILE_MAGIC};
    // Only the low 32 bits of the load address fit the header: 0x555512345000 is stored as
    // 0x12345000.
    const uint32_t base = static_cast<uint32_t>(DebugHelpGetProgramBase());
    for (unsigned i = 0; i < 4; ++i)
        header[1 + i] = static_cast<uint8_t>(base >> (8 * i));
    file.Write(&error, header, sizeof(header));

    FilledEntry entry;
    for (;;) {
        if (TakeFilled(trace, &entry)) {
            WriteEntry(trace, file, entry);
            continue;
        }
        // Looked at only when the filled ring is empty, so every buffer queued before the stop
        // request is still written.
        if (trace.stop.load(std::memory_order_seq_cst))
            break;
        trace.writerEvent.Wait(false);
    }
    file.Close();
}

// Allocates all 64 buffers, 2 MiB together, and fills the free ring before the writer starts.
bool StartWriter(Trace& trace) {
    ICoreAllocator* allocator = Allocator();
    for (unsigned i = 0; i < CORE_TRACE_BUFFERS; ++i) {
        trace.buffers[i] = static_cast<uint8_t*>(allocator->Alloc(CORE_TRACE_BUFFER_BYTES, false, __FILE__, __LINE__));
        if (!trace.buffers[i])
            return false;
        GiveBackBuffer(trace, trace.buffers[i]);
    }
    // Clears the request left by an earlier CoreThreadTraceStop; otherwise a restarted writer
    // would end as soon as its ring ran empty.
    trace.stop.store(false, std::memory_order_seq_cst);
    return trace.writer.Start(WriterMain, nullptr, 0, "CoreTraceWriter");
}

}  // namespace

uint32_t CoreThreadGetIndex() { return t_index; }

// Enabling builds the trace object if there is none; disabling never builds one, since a missing
// object already counts as disabled.
void CoreThreadTraceSetEnabled(bool enabled) {
    if (enabled)
        GetTrace().enabled.store(true, std::memory_order_seq_cst);
    else if (Trace* trace = s_trace.load(std::memory_order_acquire))
        trace->enabled.store(false, std::memory_order_seq_cst);
}

bool CoreThreadTraceIsEnabled() {
    const Trace* trace = s_trace.load(std::memory_order_acquire);
    return trace && trace->enabled.load(std::memory_order_seq_cst);
}

// The index is given out whether or not the trace is enabled; everything after the early return is
// for traced threads only.
void CoreThreadTraceBegin() {
    t_index = s_nextIndex.fetch_add(1, std::memory_order_seq_cst);
    if (!CoreThreadTraceIsEnabled() || t_context)
        return;
    Trace& trace = *s_trace.load(std::memory_order_acquire);
    bool first = false;
    {
        CCriticalSectionScope scope(trace.countLock);
        // The flag is claimed under the lock, so one thread alone starts the writer. The start
        // itself runs outside it, because WriterMain may take countLock too.
        first = trace.threadCount++ == 0 && !trace.writerStarted;
        if (first)
            trace.writerStarted = true;
    }
    if (first && !StartWriter(trace)) {
        LeaveThreadCount(trace);
        return;
    }
    void* memory = Allocator()->Alloc(sizeof(TraceContext), false, __FILE__, __LINE__);
    if (!memory) {
        LeaveThreadCount(trace);
        return;
    }
    t_context = new (memory) TraceContext{CORE_TRACE_BUFFER_BYTES, nullptr};
    // Takes the thread's first buffer. A thread that gets here while another is still in
    // StartWriter waits in TakeFreeBuffer until the free ring has an entry.
    WriteRecord(trace, t_context, CORE_TRACE_THREAD_BEGIN);
}

void CoreThreadTraceEnd() {
    TraceContext* context = t_context;
    if (!context || !CoreThreadTraceIsEnabled())
        return;
    Trace& trace = *s_trace.load(std::memory_order_acquire);
    WriteRecord(trace, context, CORE_TRACE_THREAD_END);
    // WriteRecord always leaves the context with a buffer, so no null check is needed. From here
    // on the buffer belongs to the writer.
    HandOver(trace, context->buffer, context->used);
    LeaveThreadCount(trace);
    t_context = nullptr;
    Allocator()->Free(context, __FILE__, __LINE__);
}

// Does not look at the enabled flag: a thread that already holds a context goes on recording after
// the trace is disabled.
void CoreThreadTraceWriteRecord(uint8_t kind) {
    Trace* trace = s_trace.load(std::memory_order_acquire);
    if (t_context && trace)
        WriteRecord(*trace, t_context, kind);
}

void CoreThreadTraceStop() {
    Trace* traced = s_trace.load(std::memory_order_acquire);
    if (!traced)
        return;
    Trace& trace = *traced;
    {
        CCriticalSectionScope scope(trace.countLock);
        if (!trace.writerStarted)
            return;
        // Cleared under the lock, so a second stop returns early and a later first thread can
        // start a new writer.
        trace.writerStarted = false;
    }
    // The flag is set before the event, so the woken writer sees it. Join must finish before the
    // buffers are freed, since the writer reads from them until its ring is empty.
    trace.stop.store(true, std::memory_order_seq_cst);
    trace.writerEvent.Set();
    trace.writer.Join();
    ICoreAllocator* allocator = Allocator();
    CCriticalSectionScope scope(trace.ringLock);
    for (uint8_t*& buffer : trace.buffers) {
        allocator->Free(buffer, __FILE__, __LINE__);
        buffer = nullptr;
    }
    // Both rings must be empty for the next StartWriter, which adds 64 new buffers to the free
    // ring; stale counts would overfill it and leave freed pointers in it.
    trace.freeRead = trace.freeCount = 0;
    trace.filledRead = trace.filledCount = 0;
}
