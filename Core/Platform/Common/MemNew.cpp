// Plain operator new and delete come to the memory API too, charged to
// "Uncategorized". Alignments above the API's 16 bytes go to the C library's
// aligned allocator, and their deletes (which name the same alignment) return
// them there.

#include <cstdlib>
#include <new>

#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"

namespace {

// NewAligned and DeleteAligned test against this same value, which is what sends a block back to
// the allocator it came from; the two tests must change together.
constexpr size_t MEM_ALIGNMENT = 16;

void* NewBlock(size_t bytes) { return MemAlloc(1, bytes, 0, false, nullptr, 0, MemCategoryGetUncategorized()); }

void* NewAligned(size_t bytes, std::align_val_t alignment) {
    const size_t align = static_cast<size_t>(alignment);
    if (align <= MEM_ALIGNMENT)
        return NewBlock(bytes);
    void* block = nullptr;
    // Zero bytes become one, because posix_memalign may answer a zero size with null, which would
    // look like a failure here. Alignments that get this far are powers of two above 16, so they
    // meet its demand for a multiple of the pointer size.
    if (posix_memalign(&block, align, bytes ? bytes : 1) != 0)
        return nullptr;
    return block;
}

void DeleteAligned(void* block, std::align_val_t alignment) {
    // Must mirror the choice in NewAligned: a block of alignment 16 goes to MemFree, one of
    // alignment 32 to free.
    if (static_cast<size_t>(alignment) <= MEM_ALIGNMENT)
        MemFree(block, nullptr, 0);
    else
        free(block);
}

}  // namespace

void* operator new(size_t bytes) { return NewBlock(bytes); }
void* operator new[](size_t bytes) { return NewBlock(bytes); }
void* operator new(size_t bytes, const std::nothrow_t&) noexcept { return NewBlock(bytes); }
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept { return NewBlock(bytes); }
void* operator new(size_t bytes, std::align_val_t alignment) { return NewAligned(bytes, alignment); }
void* operator new[](size_t bytes, std::align_val_t alignment) { return NewAligned(bytes, alignment); }
void* operator new(size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return NewAligned(bytes, alignment);
}
void* operator new[](size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return NewAligned(bytes, alignment);
}

void operator delete(void* block) noexcept { MemFree(block, nullptr, 0); }
void operator delete[](void* block) noexcept { MemFree(block, nullptr, 0); }
// The sized forms ignore the size, since MemFree is given only the block.
void operator delete(void* block, size_t) noexcept { MemFree(block, nullptr, 0); }
void operator delete[](void* block, size_t) noexcept { MemFree(block, nullptr, 0); }
// The language calls the nothrow deletes itself when a constructor throws inside a nothrow new, so
// they must free exactly as the plain ones do.
void operator delete(void* block, const std::nothrow_t&) noexcept { MemFree(block, nullptr, 0); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { MemFree(block, nullptr, 0); }
void operator delete(void* block, std::align_val_t alignment) noexcept { DeleteAligned(block, alignment); }
void operator delete[](void* block, std::align_val_t alignment) noexcept { DeleteAligned(block, alignment); }
// Only the alignment picks the allocator; the size plays no part.
void operator delete(void* block, size_t, std::align_val_t alignment) noexcept { DeleteAligned(block, alignment); }
void operator delete[](void* block, size_t, std::align_val_t alignment) noexcept { DeleteAligned(block, alignment); }
void operator delete(void* block, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    DeleteAligned(block, alignment);
}
void operator delete[](void* block, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    DeleteAligned(block, alignment);
}
