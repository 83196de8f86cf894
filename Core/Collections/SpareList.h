#pragma once
// TSpareList: a free list of fixed-size objects carved from blocks of the
// memory API (tag 1 and the "Collections" category unless the owner names
// others). Destroying it with objects still in use is the fatal "Mem Leak"
// report, unless the process is already ending after an error.

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Mem.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

class CSpareList {
public:
    // objectsPerBlock 0 lets the blocks grow: the first holds about 256 bytes
    // of objects, each later one twice as many, up to max(32768 / size, 512).
    constexpr CSpareList(const char* name, unsigned objectSize, unsigned objectsPerBlock = 0, uint8_t tag = 1,
                         int category = MEM_CATEGORY_INVALID)
        : m_name(name), m_objectSize(objectSize), m_objectsPerBlock(objectsPerBlock), m_tag(tag),
          m_category(category) {}
    CSpareList(const CSpareList&) = delete;
    CSpareList& operator=(const CSpareList&) = delete;
    ~CSpareList() { Destroy(true); }

    // Inline: pooled kinds take and give back an object per value they make.
    void* Alloc() {
        if (!m_free) [[unlikely]]
            Grow();
        void* object = m_free;
        m_free = *static_cast<void**>(object);
        ++m_live;
        return object;
    }
    void Free(void* object) {
        if (!object)
            return;
        ASSERT(m_live);
        *static_cast<void**>(object) = m_free;
        m_free = object;
        --m_live;
    }
    // Frees every block; with checkLeaks, objects still in use are reported.
    void Destroy(bool checkLeaks);

    unsigned LiveCount() const { return m_live; }
    // Objects in the newest block (0 before the first).
    unsigned GrowCount() const { return m_growCount; }
    const char* Name() const { return m_name; }

private:
    struct Block {
        Block* next;
    };
    void Grow();

    const char* m_name;
    unsigned m_objectSize;
    unsigned m_objectsPerBlock;
    uint8_t m_tag;
    int m_category;  // MEM_CATEGORY_INVALID: "Collections"
    void* m_free = nullptr;
    Block* m_blocks = nullptr;
    unsigned m_live = 0;
    unsigned m_growCount = 0;
};

template <class T>
class TSpareList : public CSpareList {
public:
    constexpr explicit TSpareList(const char* name, unsigned objectsPerBlock = 0, uint8_t tag = 1,
                                  int category = MEM_CATEGORY_INVALID)
        : CSpareList(name, sizeof(T) < sizeof(void*) ? sizeof(void*) : sizeof(T), objectsPerBlock, tag, category) {
        static_assert(alignof(T) <= 16, "spare-list objects are 16-byte aligned at most");
    }

    template <class... A>
    T* New(A&&... args) {
        return new (Alloc()) T(std::forward<A>(args)...);
    }
    void Delete(T* object) {
        if (!object)
            return;
        object->~T();
        Free(object);
    }
};
