#pragma once
// The memory API: every heap block of the program comes from here and is charged
// to a memory category (MemCategory.h) with interlocked per-category counters.
// Blocks are 16-byte aligned; a failed allocation is the fatal "Out of Memory"
// report, so callers never test for null.

#include <cstddef>
#include <cstdint>

#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Linux/Exe/ExeMemSchemeHeap.h"

constexpr size_t MAX_ALLOC = 0x7fffffff;
constexpr int MEM_CATEGORY_INVALID = -1;

inline void* MemAlloc(uint8_t tag, size_t bytes, unsigned alignment, bool zero, const char* file, unsigned line,
                      int category, unsigned reserved = 0);
inline void MemFree(void* block, const char* file, unsigned line);
void* MemRealloc(uint8_t tag, void* block, size_t bytes, const char* file, unsigned line, int category,
                 unsigned reserved = 0);
bool MemReallocInPlace(void* block, size_t bytes);
size_t MemSize(const void* block);

// The header every block carries just below its address.
uint8_t MemGetTag(const void* block);
int MemGetCategory(const void* block);

// Memory that another allocator owns (graphics resources). Kind 10 is video
// memory and counts on the category's "VRAM - <name>" category; other kinds
// count on the category itself. A null address does nothing.
constexpr unsigned MEM_EXTERNAL_KIND_VIDEO = 10;
void MemTrackExternalAlloc(const void* address, unsigned kind, size_t bytes, unsigned reserved1, unsigned reserved2,
                           int category);
void MemTrackExternalFree(const void* address, unsigned kind, size_t bytes, int category);
// The video category of a base category, created on first use; its id.
int MemGetVideoCategory(int category);

// One entry per category id, filled for the crash report.
struct MemCategoryUsage {
    uint64_t exclusiveBytes;
    uint64_t exclusiveBlocks;
    uint64_t inclusiveBytes;
    uint64_t inclusiveBlocks;
    const char16_t* name;
    int id;
    int parentId;  // -1 for a top category
    bool valid;
};

constexpr unsigned MEM_CATEGORY_USAGES = 256;

// Walks "Root" and then "VRAM" into the table; with rollUp it then adds every
// category's children into its inclusive totals ("Subheaps" stays out of its
// parent). Allocates nothing: the table may live on a crash handler's stack.
struct MemCategoryUsageTable {
    MemCategoryUsage entries[MEM_CATEGORY_USAGES];
};
void MemCategoryCollectUsage(MemCategoryUsageTable* visitor, bool rollUp);

class IMemHeapWalker {
public:
    virtual ~IMemHeapWalker() = default;
    virtual void Block(const void* block, size_t bytes) = 0;
};
// Both heap schemes walk nothing: the walker is never called.
void MemWalkHeap(IMemHeapWalker* walker);

// Set by the error path just before the process ends; leak checks skip their
// reports once it is set. Never cleared.
void MemSetProcessExiting();
bool MemIsProcessExiting();

// Chooses the heap scheme once, before the program's first allocation: the
// tcmalloc scheme when the environment asks for it (VL_HEAP_SCHEME=tcmalloc),
// else the C library heap. The first allocation chooses it when nothing has yet.
void MemSelectHeapScheme();
const char* MemGetHeapSchemeName();

// Byte ranges.
int MemCmp(const void* a, const void* b, size_t bytes);  // -1, 0 or 1, bytes as unsigned
void MemCopy(void* dst, const void* src, size_t bytes);  // the ranges may overlap
void* MemDup(uint8_t tag, const void* src, size_t bytes, const char* file, unsigned line, int category,
             unsigned reserved = 0);
bool MemIsZero(const void* p, size_t bytes);
void MemClear(void* buffer, size_t bytes);

// Convenience forms that pass the caller's source place and tag 1.
#define MEM_ALLOC(bytes, category) MemAlloc(1, (bytes), 0, false, __FILE__, __LINE__, (category))
#define MEM_ALLOC_ZERO(bytes, category) MemAlloc(1, (bytes), 0, true, __FILE__, __LINE__, (category))
#define MEM_REALLOC(block, bytes, category) MemRealloc(1, (block), (bytes), __FILE__, __LINE__, (category))
#define MEM_FREE(block) MemFree((block), __FILE__, __LINE__)

// The counter pair {bytes, blocks} of a memory category (MemCategory.h), two
// 32-bit counters in this order, kept in one 64-bit word so that one
// interlocked add changes both at once and a read sees a consistent pair. The
// byte count stays far below 2^32 per category in the running program; a live
// total past it would carry into the block count.
//
// Each pair has a cache line of its own: threads that allocate in different
// categories do not share a line.
struct alignas(64) MemStats {
    uint64_t pair = 0;

    uint32_t Bytes() const { return static_cast<uint32_t>(AtomicLoadRelaxed(&pair)); }
    uint32_t Blocks() const { return static_cast<uint32_t>(AtomicLoadRelaxed(&pair) >> 32); }
    // Adds a signed change of bytes and of blocks (interlocked, a full barrier).
    void Add(int64_t bytes, int32_t blocks) {
        AtomicAdd64(&pair, static_cast<uint64_t>(bytes) + (static_cast<uint64_t>(static_cast<int64_t>(blocks)) << 32));
    }
    MemStats& operator+=(const MemStats& other);
};

// ---- The fast path ----
//
// While the standard heap scheme is the active one (always, unless the
// environment chose tcmalloc), an allocation is the C library's block with
// the header written in one store and one interlocked add on the category's
// counters, and a free the same backwards: inline, so that the caller makes
// no call of eight arguments. Everything else (another scheme, a category not
// registered, a size past MAX_ALLOC, out of memory) takes the full path,
// which checks and reports.

struct ExeMemScheme;
extern const ExeMemScheme EXE_MEM_SCHEME_HEAP_OPS;

namespace MemDetail {

// The counters of each registered category id (null for a category that
// keeps none) and how many ids are registered: the category registry
// (MemCategory.cpp) fills an entry before it counts it.
struct StatsTable {
    static constexpr unsigned ENTRIES = 256;
    MemStats* stats[ENTRIES];
    int registered;
};
extern constinit StatsTable s_statsTable;

// The active heap scheme (ExeMemFlexible.cpp).
extern constinit const ExeMemScheme* s_activeScheme;

void* AllocFull(uint8_t tag, size_t bytes, bool zero, const char* file, unsigned line, int category);
void FreeFull(void* block);

// The counters of a registered category into *stats (null when it keeps
// none); false for an id that is not registered.
inline bool RegisteredStats(int category, MemStats** stats) {
    if (static_cast<unsigned>(category) >= static_cast<unsigned>(AtomicLoadAcquire(&s_statsTable.registered)))
        return false;
    *stats = AtomicLoadRelaxed(&s_statsTable.stats[category]);
    return true;
}

}  // namespace MemDetail

inline void* MemAlloc(uint8_t tag, size_t bytes, unsigned, bool zero, const char* file, unsigned line, int category,
                      unsigned) {
    MemStats* stats;
    if (AtomicLoadAcquire(&MemDetail::s_activeScheme) == &EXE_MEM_SCHEME_HEAP_OPS && bytes < MAX_ALLOC &&
        MemDetail::RegisteredStats(category, &stats)) [[likely]] {
        if (void* block = ExeMemHeap::AllocTagged(bytes, tag, category)) [[likely]] {
            if (zero)
                __builtin_memset(block, 0, bytes);
            if (stats)
                stats->Add(static_cast<int64_t>(bytes), 1);
            return block;
        }
    }
    return MemDetail::AllocFull(tag, bytes, zero, file, line, category);
}

inline void MemFree(void* block, const char*, unsigned) {
    if (!block)
        return;
    MemStats* stats;
    if (AtomicLoadAcquire(&MemDetail::s_activeScheme) == &EXE_MEM_SCHEME_HEAP_OPS) [[likely]] {
        // Size, distance and category come from one load of the header.
        const uint64_t header = ExeMemHeap::LoadHeader(block);
        if (MemDetail::RegisteredStats(static_cast<int>(header >> 48), &stats)) [[likely]] {
            if (stats)
                stats->Add(-static_cast<int64_t>(static_cast<uint32_t>(header)), -1);
            __builtin_free(static_cast<uint8_t*>(block) - ((header >> 32) & 0xFF));
            return;
        }
    }
    MemDetail::FreeFull(block);
}
