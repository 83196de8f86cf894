/*
 * Looks a peer heap up by name in a fixed table, opens its shared library and fills the caller's
 * struct with the three functions found there. Another heap with the same function signatures
 * needs only a new table row.
 */
#include "bench/Support/BenchPeerHeap.h"

#include <dlfcn.h>

#include <cstring>

namespace {

struct PeerHeapLibrary {
    const char* name;
    const char* library;
    const char* alloc;
    const char* realloc;
    const char* free;
};

constexpr PeerHeapLibrary PEER_HEAPS[] = {
    {"mimalloc", "libmimalloc.so.2", "mi_malloc", "mi_realloc", "mi_free"},
    {"tcmalloc", "libtcmalloc_minimal.so.4", "tc_malloc", "tc_realloc", "tc_free"},
};

}  // namespace

bool BenchPeerHeapLoad(const char* name, BenchPeerHeap* heap, const char** error) {
    for (const PeerHeapLibrary& peer : PEER_HEAPS) {
        if (std::strcmp(peer.name, name) != 0)
            continue;
        // Never closed: blocks it handed out may outlive any one benchmark.
        void* library = dlopen(peer.library, RTLD_NOW | RTLD_LOCAL);
        // The loader owns this text, and a later dl call may overwrite it.
        if (!library) {
            *error = dlerror();
            return false;
        }
        heap->name = peer.name;
        heap->alloc = reinterpret_cast<void* (*)(size_t)>(dlsym(library, peer.alloc));
        heap->realloc = reinterpret_cast<void* (*)(void*, size_t)>(dlsym(library, peer.realloc));
        heap->free = reinterpret_cast<void (*)(void*)>(dlsym(library, peer.free));
        // *heap is already written at this point, so callers may use it only after a true result.
        if (!heap->alloc || !heap->realloc || !heap->free) {
            *error = "the peer heap's library lacks its allocation functions";
            return false;
        }
        return true;
    }
    *error = "no such peer heap";
    return false;
}
