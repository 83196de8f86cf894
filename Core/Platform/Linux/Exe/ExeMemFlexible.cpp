// The memory API over the active heap scheme, video-memory accounting and the
// usage table of the crash report.

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/Startup.h"
#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Core/Platform/Linux/Exe/ExeMemFlexible.h"
#include "Core/Platform/Linux/Exe/ExeMemScheme.h"
#include "Core/Platform/Linux/Exe/ExeMemSchemeHeap.h"

namespace {

// ---- Scheme selection ----
//
// The C++ runtime allocates before main, so the scheme is chosen by whichever
// comes first: MemSelectHeapScheme or the first allocation. Until then the
// active table is one whose every entry chooses and then forwards.

enum : int { SCHEME_NONE, SCHEME_CHOOSING, SCHEME_CHOSEN };
// Moves one way only, NONE to CHOOSING to CHOSEN. The thread that makes the first step does the
// choosing in SelectOnce; the others wait there for CHOSEN.
std::atomic<int> s_schemeState{SCHEME_NONE};

constexpr char HEAP_SCHEME_VARIABLE[] = "VL_HEAP_SCHEME";

const ExeMemScheme* Scheme();
void SelectOnce();

bool BootInit() {
    SelectOnce();
    return true;
}
void BootShutdown() {}
void BootWalk(IMemHeapWalker* walker) {
    SelectOnce();
    Scheme()->Walk(walker);
}
unsigned BootOverhead() {
    SelectOnce();
    return Scheme()->Overhead();
}
// The first allocation usually lands here. SelectOnce has replaced the active table by the time it
// returns, so Scheme() answers the chosen scheme and the call cannot come back to this function.
void* BootAlloc(size_t bytes) {
    SelectOnce();
    return Scheme()->Alloc(bytes);
}
// No block exists before the first allocation, so the remaining entries are
// reached only through a stale read of the table.
void BootFree(void* block) {
    SelectOnce();
    Scheme()->Free(block);
}
void* BootRealloc(void* block, size_t bytes, bool inPlaceOnly) {
    SelectOnce();
    return Scheme()->Realloc(block, bytes, inPlaceOnly);
}
size_t BootSize(const void* block) {
    SelectOnce();
    return Scheme()->Size(block);
}
uint8_t* BootHeader(void* block) {
    SelectOnce();
    return Scheme()->Header(block);
}
uint8_t* BootEnd(void* block) {
    SelectOnce();
    return Scheme()->End(block);
}
void* BootRaw(void* block, size_t* extent) {
    SelectOnce();
    return Scheme()->Raw(block, extent);
}
void* BootUserFromRaw(void* raw) {
    SelectOnce();
    return Scheme()->UserFromRaw(raw);
}

constexpr ExeMemScheme s_bootScheme = {
    "none",      BootInit, BootShutdown, BootWalk, BootOverhead, BootAlloc,       BootFree,
    BootRealloc, BootSize, BootHeader,   BootEnd,  BootRaw,      BootUserFromRaw,
};

}  // namespace

// Constant initialization puts the boot table in place before any constructor runs, so an
// allocation from another file's static initializer already finds a usable table.
constinit const ExeMemScheme* MemDetail::s_activeScheme = &s_bootScheme;

namespace {

// The acquire load pairs with the release store in SelectOnce: whoever sees the chosen table also
// sees what its Init set up, such as the function pointers tcmalloc's table calls through.
const ExeMemScheme* Scheme() { return AtomicLoadAcquire(&MemDetail::s_activeScheme); }

// Chooses the scheme exactly once. The exchange lets one thread through and the rest yield until
// the choice is published. Nothing between the exchange and the final store may allocate through
// the memory API: the same thread would re-enter by the boot table and wait for itself.
void SelectOnce() {
    int state = SCHEME_NONE;
    if (!s_schemeState.compare_exchange_strong(state, SCHEME_CHOOSING, std::memory_order_seq_cst)) {
        while (s_schemeState.load(std::memory_order_acquire) != SCHEME_CHOSEN)
            std::this_thread::yield();
        return;
    }
    const char* choice = getenv(HEAP_SCHEME_VARIABLE);
    // Only the exact, case-sensitive value "tcmalloc" picks that scheme; an unset variable or any
    // other text means the C library heap.
    const bool tcmalloc = choice && strcmp(choice, "tcmalloc") == 0;
    const ExeMemScheme* scheme = ExeMemSchemeGet(tcmalloc ? EXE_MEM_SCHEME_TCMALLOC : EXE_MEM_SCHEME_HEAP);
    // There is no fallback to the other scheme: a tcmalloc library that cannot be loaded, or lacks
    // one of its three functions, ends in a fatal error.
    if (!scheme->Init())
        ErrorFatal(ERROR_TYPE_FATAL, "Failed to initialize heap", __FILE__, __LINE__, choice);
    // The table must be stored before the state. A waiter that saw CHOSEN first could still read
    // the boot table, and its Boot function would then call itself.
    AtomicStoreRelease(&MemDetail::s_activeScheme, scheme);
    s_schemeState.store(SCHEME_CHOSEN, std::memory_order_release);
}

// The size of a block of the active scheme; the standard heap scheme's is
// read directly, without the table's indirect call (as MemAlloc and MemFree
// do its block operations).
size_t SchemeSize(const ExeMemScheme* scheme, const void* block) {
    return scheme == &EXE_MEM_SCHEME_HEAP_OPS ? ExeMemHeap::Size(block) : scheme->Size(block);
}

std::atomic<bool> s_processExiting;

// The text is formatted into a stack buffer because the heap has just refused a request.
[[gnu::noinline, gnu::cold]] void OutOfMemory(size_t bytes, const char* file, unsigned line) {
    char text[64];
    StrPrintf(text, sizeof(text), "Heap, bytes=%u", static_cast<unsigned>(bytes));
    ErrorFatal(ERROR_TYPE_OUT_OF_MEMORY, text, file ? file : "(NULL)", line, nullptr);
}

// Fills the three bytes common to all schemes. With tag 7 and category 0x0123 the bytes at -3, -2
// and -1 become 07, 23 and 01, which is the order MemGetTag and MemGetCategory read them in.
void WriteHeader(void* block, uint8_t tag, int category) {
    uint8_t* header = static_cast<uint8_t*>(block) - EXE_MEM_HEADER_BYTES;
    header[0] = tag;
    header[1] = static_cast<uint8_t>(category & 0xFF);
    header[2] = static_cast<uint8_t>((category >> 8) & 0xFF);
}

// ---- Video categories ----

class CMemVideoCategory final : public MemCategory {
public:
    static constexpr unsigned NAME_CHARS = 64;

    constexpr CMemVideoCategory() = default;
    const char16_t* Name() const override { return m_name; }
    MemCategory* Parent() const override { return MemCategoryGetStatic(MEM_CATEGORY_STATIC_VRAM); }
    MemStats* Stats() const override { return &m_stats; }

    void Build(const char16_t* baseName) {
        StrPrintf(m_name, NAME_CHARS, u"VRAM - %s", baseName);
        m_refs = 1;
        MemCategoryGetVRAM();
    }

private:
    char16_t m_name[NAME_CHARS]{};
    unsigned m_refs = 0;
    // Mutable because Stats() is const yet hands out a pointer through which the counters are
    // changed.
    mutable MemStats m_stats;
};

// Static storage indexed by the base category's id, so creating a video category needs no block
// for the object. An entry is blank until MemGetVideoCategory builds it; readers reach it only
// through the pointer of the same index in s_videoCategories, which stays null until then.
constinit CMemVideoCategory s_videoPool[CMemCategoryRegistry::MEM_CATEGORIES];
constinit std::atomic<CMemVideoCategory*> s_videoCategories[CMemCategoryRegistry::MEM_CATEGORIES];
constinit std::mutex s_videoLock;

// Answers null both for an id out of range and for a category that has no video counterpart yet;
// MemGetVideoCategory has to tell the two apart. The cast turns a negative id into a large number,
// so one comparison covers both ends.
CMemVideoCategory* FindVideoCategory(int category) {
    ASSERT(category != MEM_CATEGORY_INVALID);
    if (static_cast<unsigned>(category) >= CMemCategoryRegistry::MEM_CATEGORIES)
        return nullptr;
    return s_videoCategories[category].load(std::memory_order_acquire);
}

// ---- Usage ----

class CMemUsageVisitor final : public IMemCategoryVisitor {
public:
    explicit CMemUsageVisitor(MemCategoryUsageTable* table) : m_table(table) {}
    void Visit(const char16_t* name, int id, int parentId, const MemStats* stats, unsigned) override {
        if (id < 0 || static_cast<unsigned>(id) >= MEM_CATEGORY_USAGES)
            return;
        MemCategoryUsage& entry = m_table->entries[id];
        // Bytes and blocks share one 64-bit word, so a single load gives two figures that belong
        // together. For example 0x0000000200000300 is 2 blocks holding 768 bytes.
        const uint64_t pair = AtomicLoadRelaxed(&stats->pair);
        entry.exclusiveBytes = static_cast<uint32_t>(pair);
        entry.exclusiveBlocks = static_cast<uint32_t>(pair >> 32);
        entry.name = name;
        entry.id = id;
        entry.parentId = parentId;
        entry.valid = true;
    }

private:
    MemCategoryUsageTable* m_table;
};

// Computes inclusive totals depth first, starting from the entry's own figures. If a category with
// 100 bytes has children with 30 and 20, it ends at 150. The parent links must form a tree; a
// category that names itself as parent is skipped, since it would recurse without end.
void RollUp(MemCategoryUsageTable* table, int id, int subheaps) {
    MemCategoryUsage& entry = table->entries[id];
    entry.inclusiveBytes = entry.exclusiveBytes;
    entry.inclusiveBlocks = entry.exclusiveBlocks;
    for (unsigned child = 0; child < MEM_CATEGORY_USAGES; ++child) {
        const MemCategoryUsage& candidate = table->entries[child];
        if (!candidate.valid || candidate.parentId != id || static_cast<int>(child) == id)
            continue;
        // The child is rolled up before its totals are added below, because candidate refers to
        // the table entry this call fills in. The sub-heap category gets its own totals too, but
        // they are not passed up.
        RollUp(table, static_cast<int>(child), subheaps);
        // Sub-heaps are carved out of blocks already counted elsewhere.
        if (static_cast<int>(child) == subheaps)
            continue;
        entry.inclusiveBytes += candidate.inclusiveBytes;
        entry.inclusiveBlocks += candidate.inclusiveBlocks;
    }
}

}  // namespace

const ExeMemScheme* ExeMemSchemeGet(ExeMemSchemeKind kind) {
    return kind == EXE_MEM_SCHEME_TCMALLOC ? ExeMemSchemeGetTcMalloc() : ExeMemSchemeGetHeap();
}

// On failure the old block is left untouched and still belongs to the caller. Only the three
// common bytes are copied from the header: the scheme's own words hold the new size, and Alloc has
// already written them.
void* ExeMemSchemeMoveBlock(const ExeMemScheme* scheme, void* block, size_t bytes) {
    void* fresh = scheme->Alloc(bytes);
    if (!fresh)
        return nullptr;
    const size_t old = scheme->Size(block);
    memcpy(scheme->Header(fresh), scheme->Header(block), EXE_MEM_HEADER_BYTES);
    memcpy(fresh, block, old < bytes ? old : bytes);
    scheme->Free(block);
    return fresh;
}

void MemSelectHeapScheme() { SelectOnce(); }

// The choice is forced first. Otherwise the caller would get the boot table back, and a later
// first allocation would overwrite the replacement.
const ExeMemScheme* ExeMemSchemeSwap(const ExeMemScheme* scheme) {
    SelectOnce();
    return AtomicExchange(&MemDetail::s_activeScheme, scheme);
}

const char* MemGetHeapSchemeName() { return Scheme()->name; }

// The full paths: every scheme, zero fill, the checks and the reports. The
// standard heap scheme's common case never gets here (Mem.h).
void* MemDetail::AllocFull(uint8_t tag, size_t bytes, bool zero, const char* file, unsigned line, int category) {
    ASSERT(bytes < MAX_ALLOC);
    const ExeMemScheme* scheme = Scheme();
    void* block;
    if (scheme == &EXE_MEM_SCHEME_HEAP_OPS) {
        // AllocTagged writes tag and category along with the scheme's own words; blocks of other
        // schemes need WriteHeader as a second step.
        block = ExeMemHeap::AllocTagged(bytes, tag, category);
    } else {
        block = scheme->Alloc(bytes);
        if (block)
            WriteHeader(block, tag, category);
    }
    if (!block) [[unlikely]] {
        OutOfMemory(bytes, file, line);
        return nullptr;
    }
    if (zero)
        memset(block, 0, bytes);
    // Counts the requested bytes, not what the allocator rounded them up to. The schemes report
    // that same number as the size, so the matching free subtracts exactly what was added here.
    if (MemStats* stats = MemCategoryRegistryGet()->GetStats(category)) {
        stats->Add(static_cast<int64_t>(bytes), 1);
    }
    return block;
}

void MemDetail::FreeFull(void* block) {
    const ExeMemScheme* scheme = Scheme();
    if (scheme == &EXE_MEM_SCHEME_HEAP_OPS) {
        // One load yields everything a free needs. The word 0x0005071000000064 means category 5,
        // tag 7, distance 16 and 100 bytes: the counters of category 5 drop by 100 bytes and one
        // block, and the raw pointer is block - 16.
        const uint64_t header = ExeMemHeap::LoadHeader(block);
        if (MemStats* stats = MemCategoryRegistryGet()->GetStats(static_cast<int>(header >> 48)))
            stats->Add(-static_cast<int64_t>(static_cast<uint32_t>(header)), -1);
        free(static_cast<uint8_t*>(block) - ((header >> 32) & 0xFF));
        return;
    }
    // Size and category are stored just below the block, so both must be read before the block
    // goes back to the scheme.
    const size_t size = scheme->Size(block);
    if (MemStats* stats = MemCategoryRegistryGet()->GetStats(MemGetCategory(block))) {
        stats->Add(-static_cast<int64_t>(size), -1);
    }
    scheme->Free(block);
}

// Changes the size without moving the block, and reports false with block and counters unchanged
// when there is no room. Shrinking succeeds too: the recorded size drops but no memory is returned
// to the allocator.
bool MemReallocInPlace(void* block, size_t bytes) {
    ASSERT(block);
    ASSERT(bytes < MAX_ALLOC);
    if (!block || bytes >= MAX_ALLOC)
        return false;
    const ExeMemScheme* scheme = Scheme();
    if (scheme == &EXE_MEM_SCHEME_HEAP_OPS) {
        // The standard heap's own test, without the scheme's calls: the block
        // grows in place only into the room the C library rounded it up to.
        // Size, distance and category come from one load of the header.
        const uint64_t header = ExeMemHeap::LoadHeader(block);
        const unsigned distance = (header >> 32) & 0xFF;
        MemStats* stats;
        // When no answer comes from RegisteredStats, nothing has been changed yet and control
        // falls through to the general path, which repeats the room test through the table.
        if (MemDetail::RegisteredStats(static_cast<int>(header >> 48), &stats)) {
            // The usable size is measured from the raw pointer, so the distance counts against it.
            // With 136 usable bytes and a distance of 16, a block can grow to 120 bytes but not to
            // 121.
            if (malloc_usable_size(static_cast<uint8_t*>(block) - distance) < distance + bytes)
                return false;
            ExeMemHeap::StoreCount(block, bytes);
            // The block count changes by 0, since it is still the same block; growing from 100 to
            // 120 bytes adds 20.
            if (stats)
                stats->Add(static_cast<int64_t>(bytes) - static_cast<int64_t>(static_cast<uint32_t>(header)), 0);
            return true;
        }
    }
    // The old size has to be read first, because a successful Realloc overwrites the stored count.
    const size_t old = scheme->Size(block);
    if (!scheme->Realloc(block, bytes, true))
        return false;
    if (MemStats* stats = MemCategoryRegistryGet()->GetStats(MemGetCategory(block)))
        stats->Add(static_cast<int64_t>(bytes) - static_cast<int64_t>(old), 0);
    return true;
}

// A null block makes this a plain allocation. When the block is resized in place it keeps its old
// tag and category; the ones passed in take effect only on a new block.
void* MemRealloc(uint8_t tag, void* block, size_t bytes, const char* file, unsigned line, int category, unsigned) {
    if (!block)
        return MemAlloc(tag, bytes, 0, false, file, line, category);
    if (MemReallocInPlace(block, bytes))
        return block;
    void* fresh = MemAlloc(tag, bytes, 0, false, file, line, category);
    const size_t old = MemSize(block);
    MemCopy(fresh, block, old < bytes ? old : bytes);
    MemFree(block, file, line);
    return fresh;
}

size_t MemSize(const void* block) { return SchemeSize(Scheme(), block); }

uint8_t MemGetTag(const void* block) { return static_cast<const uint8_t*>(block)[-3]; }

int MemGetCategory(const void* block) {
    const uint8_t* header = static_cast<const uint8_t*>(block) - EXE_MEM_HEADER_BYTES;
    return header[1] | (header[2] << 8);
}

// Creates the video category on first use. The lookup without the lock serves later calls; the
// second look under the lock keeps two threads from building the same pool entry.
int MemGetVideoCategory(int category) {
    CMemVideoCategory* video = FindVideoCategory(category);
    if (!video) {
        if (category < 0 || static_cast<unsigned>(category) >= CMemCategoryRegistry::MEM_CATEGORIES)
            return MEM_CATEGORY_INVALID;
        const std::lock_guard<std::mutex> lock(s_videoLock);
        video = s_videoCategories[category].load(std::memory_order_relaxed);
        if (!video) {
            video = &s_videoPool[category];
            video->Build(MemCategoryRegistryGet()->Get(category)->Name());
            video->Access();
            // Published last, with a release store, so that a thread finding the pointer without
            // the lock sees the finished name and registration.
            s_videoCategories[category].store(video, std::memory_order_release);
        }
    }
    return video->Id();
}

void MemTrackExternalAlloc(const void* address, unsigned kind, size_t bytes, unsigned, unsigned, int category) {
    if (!address)
        return;
    if (kind == MEM_EXTERNAL_KIND_VIDEO)
        category = MemGetVideoCategory(category);
    MemCategoryCountAlloc(static_cast<uint32_t>(bytes), category);
}

// Unlike the allocation side, this does not create a missing video category: a free without an
// earlier allocation has no counters to reduce.
void MemTrackExternalFree(const void* address, unsigned kind, size_t bytes, int category) {
    if (!address)
        return;
    if (kind == MEM_EXTERNAL_KIND_VIDEO) {
        CMemVideoCategory* video = FindVideoCategory(category);
        ASSERT(video);
        if (!video)
            return;
        category = video->Id();
    }
    MemCategoryCountFree(static_cast<uint32_t>(bytes), category);
}

void MemCategoryCollectUsage(MemCategoryUsageTable* visitor, bool rollUp) {
    ASSERT(visitor);
    if (!visitor)
        return;
    // Clearing resets every valid flag, so ids the visit does not reach are skipped by RollUp and
    // do not carry over figures from an earlier use of the table.
    MemClear(visitor, sizeof(*visitor));
    CMemUsageVisitor usage(visitor);
    MemCategoryVisitAll(&usage);
    if (!rollUp)
        return;
    const int subheaps = MemCategoryGetSubheaps();
    RollUp(visitor, MemCategoryGetRoot(), subheaps);
    RollUp(visitor, MemCategoryGetVRAM(), subheaps);
}

void MemWalkHeap(IMemHeapWalker* walker) { Scheme()->Walk(walker); }

// The flag is set once and nothing clears it.
void MemSetProcessExiting() { s_processExiting.store(true, std::memory_order_seq_cst); }
bool MemIsProcessExiting() { return s_processExiting.load(std::memory_order_seq_cst); }

void ExeMemFlexibleStartup() {
    MemCategoryGetAllocOverhead();
    MemCategoryGetVRAM();
    // At exit the memory module reports a recorded handle leak, then closes the scheme.
    StartupRegisterExit([] {
        ErrorShutdown();
        Scheme()->Shutdown();
    });
}
