#pragma once
// Peer heaps for the memory benchmarks: mimalloc and tcmalloc, loaded privately.
// Linking either would replace malloc for the whole benchmark program, the
// program's own side and the C-library peer included; loaded with RTLD_LOCAL
// they serve only the calls made through these pointers, and malloc stays the
// C library's.

#include <cstddef>

struct BenchPeerHeap {
    const char* name;
    void* (*alloc)(size_t bytes);
    void* (*realloc)(void* block, size_t bytes);
    void (*free)(void* block);
};

// Loads the peer heap called `name` ("mimalloc" or "tcmalloc") once per process
// and keeps it loaded. False, with the loader's reason in *error, when the
// name is unknown or its library is missing (tools/setup.sh installs both).
bool BenchPeerHeapLoad(const char* name, BenchPeerHeap* heap, const char** error);
