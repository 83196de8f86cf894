// The free list over one reserved region.

#include "Services/SpareList/SpareListFixed.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Linux/Exe/Error/ExeError.h"

namespace {

// Hands out equal-sized slots from one preallocated region and turns to the heap when the free
// chain is empty. Reserve threads the chain through the slots themselves, so the first bytes of a
// free slot hold the pointer to the next one. Alloc pops the head and Free pushes it back, telling
// slots from heap blocks by address. Both kinds count in m_live, which Destroy checks before the
// region goes.
constexpr unsigned SLOT_ALIGN = 16;

}  // namespace

TFixedSpareList::TFixedSpareList(unsigned objectSize, unsigned count, const char* sourcePath, uint8_t tag,
                                 int category)
    : TFixedSpareList(tag, category) {
    Reserve(objectSize, count, sourcePath);
}

int TFixedSpareList::Category() const {
    return m_category == MEM_CATEGORY_INVALID ? MemCategoryGetCollections() : m_category;
}

void TFixedSpareList::Reserve(unsigned objectSize, unsigned count, const char* sourcePath) {
    ASSERT(!m_memory);
    ASSERT(objectSize && count);
    m_name = sourcePath;
    // Rounds up to a multiple of 16, which keeps the slots aligned and big enough for the chain
    // pointer: 20 gives 35 & ~15 = 32, and 16 stays 16.
    m_slotSize = (objectSize + SLOT_ALIGN - 1) & ~(SLOT_ALIGN - 1);
    const size_t bytes = size_t{m_slotSize} * count;
    m_memory = static_cast<unsigned char*>(MemAlloc(m_tag, bytes, SLOT_ALIGN, false, sourcePath, 0, Category()));
    m_end = m_memory + bytes;
    // The free chain runs in address order: the lowest slot goes first.
    for (size_t i = count; i-- > 0;) {
        void* slot = m_memory + i * m_slotSize;
        *static_cast<void**>(slot) = m_free;
        m_free = slot;
    }
}

void* TFixedSpareList::Alloc(size_t bytes) {
    ++m_live;
    ++m_total;
    if (m_live > m_peak)
        m_peak = m_live;
    // Before Reserve the chain is empty too, so a list without a region serves from the heap.
    if (void* slot = m_free) {
        ASSERT(bytes <= m_slotSize);
        m_free = *static_cast<void**>(slot);
        return slot;
    }
    return MemAlloc(m_tag, bytes, SLOT_ALIGN, false, __FILE__, __LINE__, Category());
}

void TFixedSpareList::Free(void* object) {
    if (!object)
        return;
    ASSERT(m_live);
    --m_live;
    if (Owns(object)) {
        *static_cast<void**>(object) = m_free;
        m_free = object;
    } else {
        MemFree(object, __FILE__, __LINE__);
    }
}

void TFixedSpareList::Destroy() {
    if (m_live && !MemIsProcessExiting())
        ErrorFatal(ERROR_TYPE_MEM_LEAK, m_name ? m_name : SPARE_LIST_NAME, __FILE__, __LINE__, nullptr);
    MemFree(m_memory, __FILE__, __LINE__);
    m_memory = nullptr;
    m_end = nullptr;
    m_free = nullptr;
    m_live = 0;
}
