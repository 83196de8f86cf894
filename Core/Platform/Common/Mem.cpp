// Byte-range helpers of the memory API.

#include <cstring>

#include "Core/Platform/Common/Mem.h"

int MemCmp(const void* a, const void* b, size_t bytes) {
    if (!bytes)
        return 0;
    // The C library compares as unsigned bytes, which is the order wanted here.
    const int result = memcmp(a, b, bytes);
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

// An empty copy may name no buffer at all, which memmove does not allow.
void MemCopy(void* dst, const void* src, size_t bytes) {
    if (bytes)
        memmove(dst, src, bytes);
}

void* MemDup(uint8_t tag, const void* src, size_t bytes, const char* file, unsigned line, int category,
             unsigned reserved) {
    void* block = MemAlloc(tag, bytes, 0, false, file, line, category, reserved);
    if (block)
        memcpy(block, src, bytes);
    return block;
}

bool MemIsZero(const void* p, size_t bytes) {
    const uint8_t* bytePtr = static_cast<const uint8_t*>(p);
    for (; bytes >= sizeof(uint32_t); bytes -= sizeof(uint32_t), bytePtr += sizeof(uint32_t)) {
        uint32_t word;
        memcpy(&word, bytePtr, sizeof(word));
        if (word)
            return false;
    }
    for (; bytes; --bytes, ++bytePtr) {
        if (*bytePtr)
            return false;
    }
    return true;
}

// An empty range may name no buffer at all (an empty string's data), which
// memset does not allow.
void MemClear(void* buffer, size_t bytes) {
    if (bytes)
        memset(buffer, 0, bytes);
}
