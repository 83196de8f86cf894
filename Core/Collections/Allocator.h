#pragma once
// Storage policies of the growable containers (TArray, TString).
//
// Blocks come from the memory API with the container's tag, in the
// "Uncategorized" memory category unless the policy names another. TAllocatorArrayBasic serves plain data,
// which moves as bytes; TAllocatorArrayObject serves elements with
// constructors, which are move-constructed into a new block and destroyed in
// the old one.

#include "Core/Platform/Common/Mem.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

int MemCategoryGetUncategorized();

// The block and construction steps both policies share.
template <class T, unsigned ALIGNMENT, int (*CATEGORY)()>
class TAllocatorArrayBlock {
public:
    static T* AllocBlock(uint8_t tag, unsigned count) {
        constexpr unsigned ALIGN = alignof(T) > 16 ? alignof(T) : ALIGNMENT;
        return static_cast<T*>(MemAlloc(tag, size_t{count} * sizeof(T), ALIGN, false, __FILE__, __LINE__,
                                        CATEGORY()));
    }
    static void FreeBlock(T* block) { MemFree(block, __FILE__, __LINE__); }
    static bool ResizeInPlace(T* block, unsigned count) { return MemReallocInPlace(block, size_t{count} * sizeof(T)); }

    // New elements are value-initialised: zeros, or the type's member initialisers.
    static void Construct(T* at, unsigned count) {
        for (unsigned i = 0; i < count; ++i)
            new (at + i) T();
    }
};

template <class T, unsigned ALIGNMENT = 0, int (*CATEGORY)() = MemCategoryGetUncategorized>
class TAllocatorArrayBasic : public TAllocatorArrayBlock<T, ALIGNMENT, CATEGORY> {
public:
    static_assert(std::is_trivially_copyable_v<T>, "plain-data storage needs trivially copyable elements");

    static void Destroy(T*, unsigned) {}
    // Moves elements into uninitialised storage that does not overlap.
    static void Relocate(T* dst, T* src, unsigned count) {
        if (count)
            std::memcpy(static_cast<void*>(dst), src, size_t{count} * sizeof(T));
    }
    // Assigns over live elements; the ranges may overlap.
    static void MoveOver(T* dst, T* src, unsigned count) {
        if (count)
            std::memmove(static_cast<void*>(dst), src, size_t{count} * sizeof(T));
    }
    static void CopyConstruct(T* dst, const T* src, unsigned count) {
        if (count)
            std::memmove(static_cast<void*>(dst), src, size_t{count} * sizeof(T));
    }
};

template <class T, int (*CATEGORY)() = MemCategoryGetUncategorized>
class TAllocatorArrayObject : public TAllocatorArrayBlock<T, 0, CATEGORY> {
public:
    // Last to first, the reverse of construction.
    static void Destroy(T* at, unsigned count) {
        while (count)
            at[--count].~T();
    }
    static void Relocate(T* dst, T* src, unsigned count) {
        for (unsigned i = 0; i < count; ++i) {
            new (dst + i) T(std::move(src[i]));
            src[i].~T();
        }
    }
    static void MoveOver(T* dst, T* src, unsigned count) {
        if (dst < src) {
            for (unsigned i = 0; i < count; ++i)
                dst[i] = std::move(src[i]);
        } else if (dst > src) {
            while (count--)
                dst[count] = std::move(src[count]);
        }
    }
    static void CopyConstruct(T* dst, const T* src, unsigned count) {
        for (unsigned i = 0; i < count; ++i)
            new (dst + i) T(src[i]);
    }
};

// Plain data moves as bytes; everything else as objects.
template <class T>
using TAllocatorArrayDefault =
    std::conditional_t<std::is_trivially_copyable_v<T>, TAllocatorArrayBasic<T>, TAllocatorArrayObject<T>>;

// Gives a container's block room for newAlloc elements (no block for 0),
// resizing in place when the memory API allows, and keeps the count elements
// in use. Shared by TArray and TString.
template <class Allocator, class T>
void AllocatorSetBlock(T*& data, unsigned& alloc, unsigned count, uint8_t tag, unsigned newAlloc) {
    if (newAlloc == alloc)
        return;
    T* block = nullptr;
    if (newAlloc) {
        if (data && Allocator::ResizeInPlace(data, newAlloc))
            block = data;
        else
            block = Allocator::AllocBlock(tag, newAlloc);
    }
    if (block != data) {
        if (block)  // no block is left only for no elements
            Allocator::Relocate(block, data, count);
        if (data)
            Allocator::FreeBlock(data);
    }
    data = block;
    alloc = newAlloc;
}
