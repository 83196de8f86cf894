// The profiler's rings, its sampler thread, event recording, hitch capture
// and the profile file.

#include "Services/PerfProfile/PpProfile.h"

#include <atomic>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/PlatformFile.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Path.h"
#include "Core/Platform/Common/Startup.h"
#include "Core/Platform/Common/Sync.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/Time.h"
#include "Services/PerfProfile/Linux/PpPlatform.h"
#include "Services/PerfProfile/PpFormat.h"

// Collects call stacks from two sources into two fixed-size rings and turns them into one binary
// file image. PerfStart sizes the rings and launches SamplerProc, which fills the sample ring;
// threads calling PerfRecordEvent fill the event ring, and a frame-end event can trigger a capture
// through CheckHitch. Both sources draw from one sequence counter, so a reader can merge the rings
// back into order. They share one state object, made on demand by Get: sampleLock covers the
// samples, the targets and the stack walks, eventLock the events. A run must be ended with
// PerfStop before the next PerfStart.
const char* const PERF_EVENT_TYPE_NAMES[PERF_EVENT_TYPES] = {
    "DX_BUFFER_ALLOC", "DX_BUFFER_FREE", "DX_TEXTURE_ALLOC", "DX_TEXTURE_FREE", "FRAME_BEGIN",
    "FRAME_END",       "MEMORY_ALLOC",   "MEMORY_FREE",      "MEMORY_RESIZE",
};

namespace {

constexpr unsigned HITCH_PREFIX_CHARS = 260;
// Leaves room for a full hitch prefix (259 characters) plus the sequence, the length and "ms.perf"
// that CheckHitch appends.
constexpr unsigned PATH_CHARS = 520;
// Reserve beyond the two rings. The fixed parts of a file without the memory map take 472 bytes
// (272 + 164 + 16 + 8 + 12); the rest is a head start for the map and heap entries.
constexpr unsigned FILE_SLACK_BYTES = 16384;
constexpr unsigned TARGET_GROW = 32;
constexpr int PRIORITY_HIGHEST = 5;

// Fixed-capacity record buffer that overwrites its oldest entry once full. It does no locking
// itself, so callers hold the lock that belongs to the ring.
template <class Record>
struct Ring {
    unsigned writeIndex = 0;
    TArray<Record> records;
    bool wrapped = false;
    unsigned written = 0;  // since the start

    void Size(unsigned capacity) {
        records.Free();
        records.SetCount(capacity);  // value-initialised: all zero
        writeIndex = 0;
        wrapped = false;
        written = 0;
    }
    // Zeroes the slots as well as the index, because a running profiler writes out every slot and
    // old records would otherwise reappear in the next file. The written total is kept, since it
    // counts from the start of the run.
    void Clear() {
        if (records.Count())
            MemClear(records.Data(), size_t{records.Count()} * sizeof(Record));
        writeIndex = 0;
        wrapped = false;
    }
    // Hands out the slot to fill, or null when the budget was too small for even one record. With
    // a capacity of 3, the third call returns slot 2, sets the index back to 0 and marks the ring
    // as wrapped; the fourth overwrites slot 0.
    Record* Next() {
        if (!records.Count())
            return nullptr;
        Record* record = &records[writeIndex];
        ++written;
        if (++writeIndex == records.Count()) {
            writeIndex = 0;
            wrapped = true;
        }
        return record;
    }
    // A ring that never wrapped keeps only what was written.
    void Cut() {
        if (!wrapped)
            records.SetCount(writeIndex);
    }
};

struct Target {
    uint32_t threadId;
    bool valid;  // false once it could not be interrupted
};

struct CPerfProfiler {
    // Read without a lock by the sampler and by recording threads.
    std::atomic<uint32_t> m_active{0};
    // Guards the samples, the target list and the hitch prefix, and is held during every stack
    // walk. CheckHitch holds it while WriteProfile takes it again, so it has to be re-entrant.
    CCriticalSection sampleLock;
    CCriticalSection eventLock;
    Ring<PerfEventRecord> events;
    uint32_t frameBeginMs = 0;
    char16_t hitchPrefix[HITCH_PREFIX_CHARS] = {};
    uint32_t hitchMinMs = 0;
    uint32_t hitchMaxMs = 0;
    uint32_t intervalMs = 0;
    Ring<PerfSampleRecord> samples;
    std::atomic<uint32_t> sequence{0};
    TArray<Target> m_targetArray{TARGET_GROW};
    // Holds the reference that ThreadCreate hands over, until StopSampler takes it out.
    CThread* sampler = nullptr;
};

// Made on first use by whichever thread comes first, published with a
// release store.
constinit std::atomic<CPerfProfiler*> s_profiler{nullptr};
constinit CCriticalSection s_createLock;

// Double-checked creation: the acquire load pairs with the release store, so a thread that sees
// the pointer also sees the finished object. The second load can be relaxed because s_createLock
// already orders it after an earlier creator's store.
CPerfProfiler& Get() {
    if (CPerfProfiler* profiler = s_profiler.load(std::memory_order_acquire))
        return *profiler;
    CCriticalSectionScope scope(s_createLock);
    CPerfProfiler* profiler = s_profiler.load(std::memory_order_relaxed);
    if (!profiler) {
        profiler = MemNew<CPerfProfiler>(MemCategoryGetDebugging());
        s_profiler.store(profiler, std::memory_order_release);
    }
    return *profiler;
}

bool IsActive(CPerfProfiler& p) { return p.m_active.load(std::memory_order_acquire) != 0; }

// Samples and events share this counter; relaxed order is enough because only the uniqueness of
// the numbers matters, not the visibility of other data.
uint32_t NextSequence(CPerfProfiler& p) { return p.sequence.fetch_add(1, std::memory_order_relaxed); }

// Takes one sample per round and then sleeps, so the interval is divided among the targets: with 3
// live targets and 10 ms, each is sampled about every 30 ms. The thread ends when m_active is
// cleared, a stop is requested or no live target is left. In the last case m_active stays set, so
// events are still recorded.
unsigned SamplerProc(IThread* thread, void*) {
    CPerfProfiler& p = Get();
    ThreadSetPriority(static_cast<CThread*>(thread), PRIORITY_HIGHEST);
    unsigned next = 0;
    for (;;) {
        if (!IsActive(p))
            return 0;
        unsigned live = 0;
        Target target{0, false};
        {
            CCriticalSectionScope scope(p.sampleLock);
            for (const Target& t : p.m_targetArray)
                live += t.valid;
            // Also guarantees that the array is not empty, which the modulo below relies on, and
            // that the search finds a target.
            if (!live)
                return 0;
            // The position carries over between rounds, which makes the choice round-robin. On the
            // break it still points at the chosen target, so that the failure branch can mark that
            // same entry.
            for (unsigned tries = 0; tries < p.m_targetArray.Count(); ++tries, ++next) {
                if (p.m_targetArray[next % p.m_targetArray.Count()].valid) {
                    target = p.m_targetArray[next % p.m_targetArray.Count()];
                    break;
                }
            }
            uint64_t stack[PERF_STACK_FRAMES];
            const PpSampleResult result = PpSampleThread(target.threadId, stack);
            if (result == PP_SAMPLE_GONE) {
                LogPrintf(LOG_ERROR, u"Profiler failed to suspend target thread.");
                p.m_targetArray[next % p.m_targetArray.Count()].valid = false;
            } else {
                // The sample is recorded even so, with an all-zero stack, so the gap shows in the
                // file.
                if (result == PP_SAMPLE_NO_CONTEXT)
                    LogPrintf(LOG_ERROR, u"Profiler failed to get thread context.");
                if (PerfSampleRecord* record = p.samples.Next()) {
                    record->sequence = NextSequence(p);
                    record->threadId = target.threadId;
                    MemCopy(record->stack, stack, sizeof stack);
                }
            }
            ++next;
        }
        if (thread->Sleep(p.intervalMs) == THREAD_SLEEP_STOP)
            return 0;
    }
}

// ---- The file ----

class CProfileWriter {
public:
    explicit CProfileWriter(size_t capacity) { m_bytes.SetAlloc(static_cast<unsigned>(capacity)); }

    uint32_t Offset() const { return m_bytes.Count(); }
    // Emits the lowest byte first whatever the host's byte order: 0x46524550 becomes 50 45 52 46,
    // which reads "PERF".
    void U32(uint32_t value) {
        for (unsigned i = 0; i < 4; ++i)
            m_bytes.Add(static_cast<uint8_t>(value >> (8 * i)));
    }
    void U64(uint64_t value) {
        U32(static_cast<uint32_t>(value));
        U32(static_cast<uint32_t>(value >> 32));
    }
    // Copies memory as it stands, so the records reach the file in their packed in-memory layout.
    void Bytes(const void* data, size_t bytes) {
        const unsigned at = m_bytes.Count();
        m_bytes.SetCount(at + static_cast<unsigned>(bytes));
        MemCopy(m_bytes.Data() + at, data, bytes);
    }
    // A zero-padded text field of a fixed size; a text as long as the field
    // fills it without a terminator.
    void Text(const char* text, unsigned chars) {
        const unsigned at = m_bytes.Count();
        m_bytes.SetCount(at + chars);  // zeros
        const unsigned length = StrLen(text);
        MemCopy(m_bytes.Data() + at, text, length < chars ? length : chars);
    }
    // Patches a length word with the bytes from its chunk's tag to the end.
    void EndChunk(uint32_t tagOffset) { Patch(tagOffset + 4, Offset() - tagOffset); }
    // Overwrites four bytes already written and does not move the end; the offset must lie at
    // least four bytes before it.
    void Patch(uint32_t offset, uint32_t value) {
        for (unsigned i = 0; i < 4; ++i)
            m_bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    const uint8_t* Data() const { return m_bytes.Data(); }
    size_t Size() const { return m_bytes.Count(); }

private:
    TArray<uint8_t> m_bytes;
};

struct ModuleTotal {
    char path[PERF_MODULE_PATH_CHARS];
    uint64_t bytes;
};

struct MapBuild {
    TArray<ModuleTotal> modules;
    TArray<PpRegion> regions;
    // Kept as offsets in pathAt, not pointers, because this array can move while it grows.
    TArray<char> paths;  // the regions' paths, one after the other
    TArray<unsigned> pathAt;
};

// Copies the path text, since the visitor's string is valid only during the call; afterwards the
// path pointer in the stored region must not be used. A module is listed once, at its first
// executable region with a path.
void CollectRegion(const PpRegion& region, void* context) {
    auto* build = static_cast<MapBuild*>(context);
    build->pathAt.Add(build->paths.Count());
    for (const char* p = region.path;; ++p) {
        build->paths.Add(*p);
        if (!*p)
            break;
    }
    build->regions.Add(region);
    if (!region.executable || !region.path[0] || build->modules.Count() >= PERF_MAX_MODULES)
        return;
    // Stored paths are cut to 127 characters, so only that many are compared; longer paths that
    // agree so far count as one module.
    for (const ModuleTotal& module : build->modules) {
        if (StrCmp(module.path, region.path, PERF_MODULE_PATH_CHARS - 1) == 0)
            return;
    }
    ModuleTotal& module = build->modules.New();
    StrCopy(module.path, region.path, PERF_MODULE_PATH_CHARS);
}

// Matches by path alone, so a file's data and read-only regions count towards its module too.
// Regions without a path, or whose file is not listed, get the module count as their index,
// meaning none.
unsigned ModuleOf(const MapBuild& build, const char* path) {
    if (path[0]) {
        for (unsigned i = 0; i < build.modules.Count(); ++i) {
            if (StrCmp(build.modules[i].path, path, PERF_MODULE_PATH_CHARS - 1) == 0)
                return i;
        }
    }
    return build.modules.Count();
}

void WriteMemoryMap(CProfileWriter* out) {
    MapBuild build;
    PpVisitMemoryMap(CollectRegion, &build);
    TArray<unsigned> owner;
    // Owners are resolved only after the whole visit, because a file's read-only region can come
    // before the executable one that lists the module.
    for (unsigned i = 0; i < build.regions.Count(); ++i) {
        const unsigned module = ModuleOf(build, build.paths.Data() + build.pathAt[i]);
        owner.Add(module);
        if (module < build.modules.Count())
            build.modules[module].bytes += build.regions[i].size;
    }
    out->U32(build.modules.Count());
    for (const ModuleTotal& module : build.modules) {
        out->Text(module.path, PERF_MODULE_PATH_CHARS);
        out->U64(module.bytes);
    }
    out->U32(build.regions.Count());
    for (unsigned i = 0; i < build.regions.Count(); ++i) {
        const PpRegion& region = build.regions[i];
        out->U32(owner[i]);
        out->U64(region.base);
        out->U64(region.size);
        out->U32(region.state);
        out->U32(region.protection);
    }
}

class CHeapEntryWriter final : public IMemHeapWalker {
public:
    explicit CHeapEntryWriter(CProfileWriter* out) : m_out(out) {}
    void Block(const void* block, size_t bytes) override {
        const uint64_t address = reinterpret_cast<uintptr_t>(block);
        m_out->Text("Heap block", PERF_MODULE_PATH_CHARS);
        // The three values are the size, then the low and high halves of the address:
        // 0x7F1234567890 gives 0x34567890 and 0x7F12.
        m_out->U32(static_cast<uint32_t>(bytes));
        m_out->U32(static_cast<uint32_t>(address));
        m_out->U32(static_cast<uint32_t>(address >> 32));
        ++m_count;
    }
    uint32_t Count() const { return m_count; }

private:
    CProfileWriter* m_out;
    uint32_t m_count = 0;
};

// Makes the file's folder, writes the bytes as the whole file and waits
// until they are on disk.
bool WriteWholeFile(const char16_t* path, const uint8_t* data, size_t bytes) {
    // WriteAll takes a 32-bit length, so a larger image is refused before the file is created.
    if (bytes > 0xFFFFFFFF)
        return false;
    char16_t folder[PATH_CHARS];
    PathGetDirectory(folder, path, PATH_CHARS);
    if (folder[0])
        FileCreateDirectoryTree(folder, false);
    CPlatformFile* opened = nullptr;
    if (!FileOpen(path, FILE_OPEN_WRITE, FILE_OPEN_MODE_CREATE_ALWAYS, &opened, nullptr))
        return false;
    const TRef<CPlatformFile> file = TRef<CPlatformFile>::Adopt(opened);
    file->WriteAll(static_cast<uint32_t>(bytes), data);
    uint32_t written = 0;
    file->Unlock(file->Lock(&written));
    return written == bytes;
}

// Builds the whole image in memory and writes it in one go, so each ring is locked only while it
// is copied, unless the caller already holds a lock.
bool WriteProfile(CPerfProfiler& p, const char16_t* path, bool includeMemoryMap) {
    size_t capacity;
    {
        CCriticalSectionScope events(p.eventLock);
        CCriticalSectionScope samples(p.sampleLock);
        capacity = size_t{p.events.records.Count()} * sizeof(PerfEventRecord) +
                   size_t{p.samples.records.Count()} * sizeof(PerfSampleRecord) + FILE_SLACK_BYTES;
    }
    CProfileWriter out(capacity);

    char program[PERF_PROGRAM_PATH_CHARS];
    uint64_t loadAddress = 0;
    PpGetProgram(program, PERF_PROGRAM_PATH_CHARS, &loadAddress);
    out.U32(PERF_CHUNK_PERF);
    out.U32(PERF_PERF_LENGTH);
    out.U64(loadAddress);
    out.Text(program, PERF_PROGRAM_PATH_CHARS);

    uint32_t chunk = out.Offset();
    out.U32(PERF_CHUNK_EVNT);
    out.U32(0);
    out.U32(PERF_STACK_FRAMES);
    out.U32(PERF_EVENT_TYPES);
    for (const char* name : PERF_EVENT_TYPE_NAMES)
        out.Text(name, PERF_TYPE_NAME_CHARS);
    {
        CCriticalSectionScope scope(p.eventLock);
        out.U32(p.events.records.Count());
        // Slots go out in storage order: after a wrap the oldest record is in the middle, and a
        // ring still running can hold zeroed slots. Readers have to order by sequence.
        out.Bytes(p.events.records.Data(), size_t{p.events.records.Count()} * sizeof(PerfEventRecord));
    }
    // The length could not be known earlier. With 1000 events it becomes 164 + 1000 * 524 =
    // 524164.
    out.EndChunk(chunk);

    chunk = out.Offset();
    out.U32(PERF_CHUNK_SAMP);
    out.U32(0);
    out.U32(PERF_STACK_FRAMES);
    {
        CCriticalSectionScope scope(p.sampleLock);
        out.U32(p.samples.records.Count());
        out.Bytes(p.samples.records.Data(), size_t{p.samples.records.Count()} * sizeof(PerfSampleRecord));
    }
    out.EndChunk(chunk);

    chunk = out.Offset();
    out.U32(PERF_CHUNK_MMAP);
    out.U32(chunk);
    if (includeMemoryMap) {
        WriteMemoryMap(&out);
        out.EndChunk(chunk);
    }

    chunk = out.Offset();
    out.U32(PERF_CHUNK_MDMP);
    out.U32(chunk);
    const uint32_t countAt = out.Offset();
    out.U32(0);
    if (includeMemoryMap) {
        CHeapEntryWriter heap(&out);
        MemWalkHeap(&heap);
        // The number of blocks is known only once the walk has ended, so the zero written above is
        // replaced here.
        out.Patch(countAt, heap.Count());
        out.EndChunk(chunk);
    }
    return WriteWholeFile(path, out.Data(), out.Size());
}

void CheckHitch(CPerfProfiler& p, uint32_t type, uint32_t sequence) {
    if (type == PERF_EVENT_FRAME_BEGIN) {
        p.frameBeginMs = TimeGetMs();
        return;
    }
    if (type != PERF_EVENT_FRAME_END)
        return;
    // Unsigned subtraction survives a wrap of the millisecond clock: a start at 0xFFFFFFF0 and an
    // end at 0x10 give 32.
    const uint32_t length = TimeGetMs() - p.frameBeginMs;
    // Both bounds are exclusive: a window of 50 to 1000 accepts 51 to 999, and 0/0 accepts
    // nothing.
    if (!(p.hitchMinMs < length && length < p.hitchMaxMs))
        return;
    // Held until the samples are cleared, so the sampler adds nothing between the copy and the
    // clearing. Other threads recording an event wait here too, for as long as the file takes to
    // write.
    CCriticalSectionScope scope(p.sampleLock);
    char16_t path[PATH_CHARS];
    // Prefix "hitch", sequence 7 and length 120 give "hitch07_120ms.perf".
    StrPrintf(path, PATH_CHARS, u"%s%02d_%dms.perf", p.hitchPrefix, static_cast<int>(sequence),
              static_cast<int>(length));
    WriteProfile(p, path, false);
    {
        CCriticalSectionScope events(p.eventLock);
        p.events.Clear();
    }
    p.samples.Clear();
    LogPrintf(LOG_PERF, u"Hitch detected: %d ms", static_cast<int>(length));
}

// Must be called without sampleLock: the sampler takes that lock in its rounds, and waiting for it
// while holding the lock could block forever.
void StopSampler(CPerfProfiler& p) {
    p.m_active.store(0, std::memory_order_release);
    // The start's reference moves here.
    if (const TRef<CThread> sampler = TRef<CThread>::Adopt(std::exchange(p.sampler, nullptr)))
        sampler->StopAndWait();
}

// Returns at once if no profiler was ever made. Otherwise the sampler has to be stopped before the
// object it works on is deleted.
void PerfProfileExit() {
    CPerfProfiler* p = s_profiler.load(std::memory_order_acquire);
    if (!p)
        return;
    if (IsActive(*p) || p->sampler)
        PerfStop();
    MemDelete(s_profiler.exchange(nullptr, std::memory_order_acq_rel));
}

}  // namespace

void PerfStart(uint32_t intervalMs, uint32_t budgetBytes) {
    CPerfProfiler& p = Get();
    {
        CCriticalSectionScope scope(p.sampleLock);
        // Registered before the thread exists, because the sampler quits when it finds no live
        // target.
        p.m_targetArray.Add({static_cast<uint32_t>(ThreadGetCurrentId()), true});
    }
    ASSERTMSG(!IsActive(p), "!m_active");
    PpSamplerInit();
    p.intervalMs = intervalMs;
    p.sequence.store(0, std::memory_order_relaxed);
    {
        CCriticalSectionScope events(p.eventLock);
        // Each ring gets half the budget, rounded down: 1048576 bytes give 1000 event slots here
        // and 1008 sample slots below.
        p.events.Size(budgetBytes / (2 * sizeof(PerfEventRecord)));
    }
    {
        CCriticalSectionScope samples(p.sampleLock);
        p.samples.Size(budgetBytes / (2 * sizeof(PerfSampleRecord)));
        ASSERTMSG(p.m_targetArray.Count() > 0, "m_targetArray.Count() > 0");
    }
    // Set after the rings are sized, so a thread that sees the flag also sees them ready, and
    // before the thread is created, because SamplerProc returns at once if the flag is clear.
    p.m_active.store(1, std::memory_order_release);
    ThreadCreate(SamplerProc, nullptr, u"Profiler", &p.sampler);
}

void PerfStop() {
    CPerfProfiler& p = Get();
    StopSampler(p);
    {
        CCriticalSectionScope scope(p.sampleLock);
        // Emptied so that the next run samples only threads registered for it.
        p.m_targetArray.Clear();
        p.samples.Cut();
    }
    CCriticalSectionScope scope(p.eventLock);
    p.events.Cut();
}

void PerfRecordEvent(uint32_t type, uint32_t value) {
    CPerfProfiler& p = Get();
    if (!IsActive(p))
        return;
    // Taken before the walk and the event lock, so records from different threads can land in the
    // ring slightly out of sequence.
    const uint32_t sequence = NextSequence(p);
    uint64_t stack[PERF_STACK_FRAMES];
    {
        // The sampler never interrupts a thread in the middle of this walk.
        CCriticalSectionScope scope(p.sampleLock);
        PpWalkOwnStack(stack);
    }
    {
        CCriticalSectionScope scope(p.eventLock);
        if (PerfEventRecord* record = p.events.Next()) {
            record->sequence = sequence;
            record->type = type;
            record->value = value;
            MemCopy(record->stack, stack, sizeof stack);
        }
    }
    CheckHitch(p, type, sequence);
}

bool PerfWriteProfile(const char16_t* path, bool includeMemoryMap) { return WriteProfile(Get(), path, includeMemoryMap); }

void PerfSetHitchCapture(const char16_t* prefix, uint32_t minMs, uint32_t maxMs) {
    CPerfProfiler& p = Get();
    CCriticalSectionScope scope(p.sampleLock);
    StrCopy(p.hitchPrefix, prefix ? prefix : u"", HITCH_PREFIX_CHARS);
    p.hitchMinMs = minMs;
    p.hitchMaxMs = maxMs;
}

// The two totals are read under separate locks and may be from slightly different moments. They
// survive PerfStop and hitch captures, and restart with the next PerfStart.
PerfCounts PerfGetCounts() {
    CPerfProfiler& p = Get();
    PerfCounts counts;
    {
        CCriticalSectionScope scope(p.sampleLock);
        counts.samples = p.samples.written;
    }
    CCriticalSectionScope scope(p.eventLock);
    counts.events = p.events.written;
    return counts;
}

void PerfProfileStartup() { StartupRegisterExit(PerfProfileExit); }
