#pragma once
// One verb to allocate and construct an object, one to destroy and free it,
// both charged to a memory category; and an owner that frees on scope exit.
//
//   CTimer* timer = MemNew<CTimer>(MemCategoryGetTimer(), args...);
//   MemDelete(timer);
//
// MemNewExtra gives the object extra bytes after it (records that end in a
// variable-length tail). Placement new written by hand belongs to containers.

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "Core/Platform/Common/Mem.h"

// The category and the caller's place; converts from a category id, so the
// place of the MemNew call is recorded without a macro.
struct MemPlace {
    int category;
    const char* file;
    unsigned line;
    // The builtins rather than std::source_location: clang before 15 cannot
    // build that one with this standard library, and the fuzz builds use clang.
    MemPlace(int categoryId, const char* callerFile = __builtin_FILE(), unsigned callerLine = __builtin_LINE())
        : category(categoryId), file(callerFile), line(callerLine) {}
};

// A class whose constructor or destructor is private names MemAccess a friend,
// so that MemNew and MemDelete (and nothing else outside it) may build and
// destroy it.
struct MemAccess {
    template <class T, class... A>
    static T* Construct(void* block, A&&... args) {
        // Aggregates take braces: clang before 16 has no parenthesised
        // aggregate initialisation.
        if constexpr (std::is_aggregate_v<T> && sizeof...(A) > 0)
            return new (block) T{std::forward<A>(args)...};
        else
            return new (block) T(std::forward<A>(args)...);
    }
    template <class T>
    static void Destroy(T* object) {
        object->~T();
    }
};

template <class T, class... A>
T* MemNewExtra(MemPlace place, size_t extraBytes, A&&... args) {
    static_assert(alignof(T) <= 16, "the memory API aligns blocks to 16 bytes");
    void* block = MemAlloc(1, sizeof(T) + extraBytes, 0, false, place.file, place.line, place.category);
    return MemAccess::Construct<T>(block, std::forward<A>(args)...);
}

template <class T, class... A>
T* MemNew(MemPlace place, A&&... args) {
    return MemNewExtra<T>(place, 0, std::forward<A>(args)...);
}

// Destroys and frees an object from MemNew; null does nothing. A polymorphic
// object may be deleted through a base with a virtual destructor.
template <class T>
void MemDelete(T* object, const char* callerFile = __builtin_FILE(), unsigned callerLine = __builtin_LINE()) {
    if (!object)
        return;
    void* block;
    if constexpr (std::is_polymorphic_v<T>)
        block = dynamic_cast<void*>(object);
    else
        block = object;
    MemAccess::Destroy(object);
    MemFree(block, callerFile, callerLine);
}

// Owns one object from MemNew and deletes it when it goes out of scope.
template <class T>
class TMemOwner {
public:
    TMemOwner() = default;
    explicit TMemOwner(T* object) : m_object(object) {}
    ~TMemOwner() { MemDelete(m_object); }
    TMemOwner(TMemOwner&& other) noexcept : m_object(other.Release()) {}
    TMemOwner& operator=(TMemOwner&& other) noexcept {
        Reset(other.Release());
        return *this;
    }
    TMemOwner(const TMemOwner&) = delete;
    TMemOwner& operator=(const TMemOwner&) = delete;

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    // Gives up ownership without deleting.
    T* Release() { return std::exchange(m_object, nullptr); }
    void Reset(T* object = nullptr) { MemDelete(std::exchange(m_object, object)); }

private:
    T* m_object = nullptr;
};
