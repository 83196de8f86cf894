#pragma once
// The memory API: every heap block of the program comes from here and is charged
// to a memory category (MemCategory.h) with interlocked per-category counters.
// Blocks are 16-byte aligned; a failed allocation is the fatal "Out of Memory"
// report, so callers never test for null.

#include <cstddef>
#include <cstdint>

constexpr size_t MAX_ALLOC = 0x7fffffff;
constexpr int MEM_CATEGORY_INVALID = -1;

void* MemAlloc(uint8_t tag, size_t bytes, unsigned alignment, bool zero, const char* file, unsigned line,
               int category, unsigned reserved = 0);
void MemFree(void* block, const char* file, unsigned line);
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
