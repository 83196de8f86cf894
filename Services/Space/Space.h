#pragma once
// Scratch space: a process-wide cache of reusable buffers for code that
// keeps needing a temporary block of a few kilobytes. Released buffers of up
// to 64 KB are kept and handed out again, largest first; larger ones are
// allocated and freed directly. Every call is thread-safe.

#include <cstddef>
#include <cstdint>

constexpr size_t SPACE_CACHE_MAX = 65536;

// A buffer of at least `bytes` bytes (zero-filled when asked). The
// "Uncategorized" category is charged as "Services". A cached buffer keeps
// the category and tag it was first allocated with.
void* SpaceAlloc(size_t bytes, bool zero, int category, uint8_t tag);
// Gives a buffer of SpaceAlloc back.
void SpaceFree(void* buffer);

// Frees every cached buffer (buffers in use stay).
void SpaceTrim();
struct SpaceCounts {
    unsigned spaces;  // buffers in existence
    unsigned cached;  // of those, released and waiting for reuse
};
SpaceCounts SpaceGetCounts();

// Builds the index and registers the exit step, which fails the assertion
// "spaceReleased" for a buffer never given back and then frees everything.
void SpaceStartup();
