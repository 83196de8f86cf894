#pragma once
// The block operations of the standard heap scheme (over the C library heap),
// inline so that the memory API calls them directly while that scheme is the
// active one. Below the common header a block keeps:
//   -4      8-bit distance from the raw block to the block address (8 to 23)
//   -8..-5  32-bit requested byte count (the usable size the API reports)
// The raw request is bytes + 24; the block sits at (raw + 23) rounded down to 16.
// Keeping the requested count makes the usable size equal to what was asked,
// so a category's counters return to where they were after a free.
//
// The memory API's header includes this one, so it names the C library's
// functions through the compiler's built-ins: the C headers would bring their
// macros (BIG_ENDIAN and the like) into every file of the program.

#include <cstddef>
#include <cstdint>

namespace ExeMemHeap {

constexpr size_t OVERHEAD = 24;

inline uint8_t* Bytes(const void* block) { return static_cast<uint8_t*>(const_cast<void*>(block)); }

inline unsigned Distance(const void* block) { return Bytes(block)[-4]; }

inline void StoreCount(void* block, size_t bytes) {
    const uint32_t count = static_cast<uint32_t>(bytes);
    __builtin_memcpy(Bytes(block) - 8, &count, sizeof(count));
}

inline void* UserFromRaw(void* raw) {
    return reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(raw) + OVERHEAD - 1) & ~uintptr_t{15});
}

inline void* Alloc(size_t bytes) {
    void* raw = __builtin_malloc(bytes + OVERHEAD);
    if (!raw)
        return nullptr;
    void* block = UserFromRaw(raw);
    Bytes(block)[-4] = static_cast<uint8_t>(Bytes(block) - static_cast<uint8_t*>(raw));
    StoreCount(block, bytes);
    return block;
}

// The scheme's words and the common header below a block, as one
// little-endian word: count, distance, tag, category.
inline uint64_t LoadHeader(const void* block) {
    uint64_t header;
    __builtin_memcpy(&header, Bytes(block) - 8, sizeof(header));
    return header;
}

// Alloc with the common header written too, in one store.
inline void* AllocTagged(size_t bytes, uint8_t tag, int category) {
    void* raw = __builtin_malloc(bytes + OVERHEAD);
    if (!raw)
        return nullptr;
    void* block = UserFromRaw(raw);
    const uint64_t distance = static_cast<uint64_t>(Bytes(block) - static_cast<uint8_t*>(raw));
    const uint64_t header = static_cast<uint32_t>(bytes) | distance << 32 | uint64_t{tag} << 40 |
                            uint64_t{static_cast<uint16_t>(category)} << 48;
    __builtin_memcpy(Bytes(block) - 8, &header, sizeof(header));
    return block;
}

inline void Free(void* block) { __builtin_free(Bytes(block) - Distance(block)); }

inline size_t Size(const void* block) {
    uint32_t count;
    __builtin_memcpy(&count, Bytes(block) - 8, sizeof(count));
    return count;
}

}  // namespace ExeMemHeap
