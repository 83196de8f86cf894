// The tcmalloc heap scheme. Below the common header it keeps:
//   -7..-4  32-bit requested byte count (the usable size the API reports)
// The raw request is an aligned allocation of bytes + 16 (alignment 16); the
// block sits at raw + 16.
//
// tcmalloc is loaded only when this scheme is chosen, privately and bound to
// itself: linking it would make it the whole process's malloc, and the
// standard scheme has to stay over the C library heap.

#include <dlfcn.h>

#include <cstring>

#include "Core/Platform/Linux/Exe/ExeMemScheme.h"

namespace {

constexpr size_t TC_OVERHEAD = 16;
constexpr char TC_LIBRARY[] = "libtcmalloc_minimal.so.4";

using TcMemalign = void* (*)(size_t alignment, size_t bytes);
using TcFree = void (*)(void* raw);
using TcMallocSize = size_t (*)(void* raw);

TcMemalign s_memalign;
TcFree s_free;
TcMallocSize s_mallocSize;

uint8_t* Bytes(const void* block) { return static_cast<uint8_t*>(const_cast<void*>(block)); }

void StoreCount(void* block, size_t bytes) {
    const uint32_t count = static_cast<uint32_t>(bytes);
    memcpy(Bytes(block) - 7, &count, sizeof(count));
}

bool TcInit() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // A sanitizer owns the heap and refuses a library bound to itself.
    return false;
#endif
    if (s_memalign)
        return true;
    void* library = dlopen(TC_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    if (!library)
        return false;
    auto memalign = reinterpret_cast<TcMemalign>(dlsym(library, "tc_memalign"));
    auto release = reinterpret_cast<TcFree>(dlsym(library, "tc_free"));
    auto mallocSize = reinterpret_cast<TcMallocSize>(dlsym(library, "tc_malloc_size"));
    if (!memalign || !release || !mallocSize)
        return false;
    s_free = release;
    s_mallocSize = mallocSize;
    s_memalign = memalign;
    return true;
}

// Blocks may outlive any shutdown, so the library stays loaded.
void TcShutdown() {}
void TcWalk(IMemHeapWalker*) {}
unsigned TcOverhead() { return TC_OVERHEAD; }

void* TcAlloc(size_t bytes) {
    void* raw = s_memalign(16, bytes + TC_OVERHEAD);
    if (!raw)
        return nullptr;
    void* block = Bytes(raw) + TC_OVERHEAD;
    StoreCount(block, bytes);
    return block;
}

void TcFreeBlock(void* block) { s_free(Bytes(block) - TC_OVERHEAD); }

size_t TcSize(const void* block) {
    uint32_t count;
    memcpy(&count, Bytes(block) - 7, sizeof(count));
    return count;
}

void* TcRealloc(void* block, size_t bytes, bool inPlaceOnly) {
    if (s_mallocSize(Bytes(block) - TC_OVERHEAD) >= bytes + TC_OVERHEAD) {
        StoreCount(block, bytes);
        return block;
    }
    return inPlaceOnly ? nullptr : ExeMemSchemeMoveBlock(ExeMemSchemeGetTcMalloc(), block, bytes);
}

uint8_t* TcHeader(void* block) { return Bytes(block) - 3; }
uint8_t* TcEnd(void* block) { return Bytes(block) + TcSize(block); }

void* TcRaw(void* block, size_t* extent) {
    if (extent)
        *extent = TC_OVERHEAD + TcSize(block);
    return Bytes(block) - TC_OVERHEAD;
}

void* TcUserFromRaw(void* raw) { return Bytes(raw) + TC_OVERHEAD; }

constexpr ExeMemScheme s_scheme = {
    "tcmalloc", TcInit, TcShutdown, TcWalk, TcOverhead, TcAlloc,      TcFreeBlock,
    TcRealloc,  TcSize, TcHeader,   TcEnd,  TcRaw,      TcUserFromRaw,
};

}  // namespace

const ExeMemScheme* ExeMemSchemeGetTcMalloc() { return &s_scheme; }
