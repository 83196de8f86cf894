#pragma once
// Heap schemes: the tables of operations the memory API hands its real work
// to. Both keep the common header just below each 16-byte aligned block:
//   -3  8-bit memory tag
//   -2  16-bit category id, little-endian
// and below it their own words (see each scheme).

#include <cstddef>
#include <cstdint>

class IMemHeapWalker;

struct ExeMemScheme {
    const char* name;
    bool (*Init)();
    void (*Shutdown)();
    void (*Walk)(IMemHeapWalker* walker);
    unsigned (*Overhead)();
    void* (*Alloc)(size_t bytes);
    void (*Free)(void* block);
    // With inPlaceOnly the block is resized without moving or null is answered.
    void* (*Realloc)(void* block, size_t bytes, bool inPlaceOnly);
    size_t (*Size)(const void* block);
    uint8_t* (*Header)(void* block);
    uint8_t* (*End)(void* block);
    void* (*Raw)(void* block, size_t* extent);
    void* (*UserFromRaw)(void* raw);
};

enum ExeMemSchemeKind {
    EXE_MEM_SCHEME_HEAP,      // the C library heap
    EXE_MEM_SCHEME_TCMALLOC,  // tcmalloc, loaded when chosen
    EXE_MEM_SCHEMES
};

// The scheme tables, for the memory API and for tests that check a scheme's
// block layout without making it the active one.
const ExeMemScheme* ExeMemSchemeGet(ExeMemSchemeKind kind);

constexpr unsigned EXE_MEM_HEADER_BYTES = 3;

// The standard heap scheme's table: the memory API calls its block
// operations directly while it is the active scheme.
extern const ExeMemScheme EXE_MEM_SCHEME_HEAP_OPS;
inline const ExeMemScheme* ExeMemSchemeGetHeap() { return &EXE_MEM_SCHEME_HEAP_OPS; }
const ExeMemScheme* ExeMemSchemeGetTcMalloc();

// Makes another scheme the active one and answers the one it replaces; for
// tests that need a heap that fails. Blocks must stay with the scheme that
// made them, so the replacement has to keep the same blocks (wrap the scheme
// it replaces).
const ExeMemScheme* ExeMemSchemeSwap(const ExeMemScheme* scheme);

// The moving half of a scheme's Realloc: a new block of the same scheme with
// the header and min(old size, bytes) bytes copied, the old block freed.
void* ExeMemSchemeMoveBlock(const ExeMemScheme* scheme, void* block, size_t bytes);
