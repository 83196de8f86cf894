#pragma once
// The free lists of equal-sized objects. TSpareList (the growing one) lives
// in the core containers; TFixedSpareList hands out slots of one region
// reserved in advance and falls back to the heap once the region is used up.
// Neither locks: each belongs to one thread, or to its owner's lock.

#include "Core/Collections/SpareList.h"

#include <cstddef>
#include <cstdint>

// The name that users of these lists give them in leak reports.
inline constexpr const char* SPARE_LIST_NAME = __FILE__;

class TFixedSpareList {
public:
    constexpr explicit TFixedSpareList(uint8_t tag = 1, int category = MEM_CATEGORY_INVALID)
        : m_tag(tag), m_category(category) {}
    TFixedSpareList(unsigned objectSize, unsigned count, const char* sourcePath, uint8_t tag = 1,
                    int category = MEM_CATEGORY_INVALID);
    TFixedSpareList(const TFixedSpareList&) = delete;
    TFixedSpareList& operator=(const TFixedSpareList&) = delete;
    ~TFixedSpareList() { Destroy(); }

    // Reserves count slots of objectSize (rounded up to 16) bytes; once only.
    void Reserve(unsigned objectSize, unsigned count, const char* sourcePath);
    // A free slot of the region, else a heap block of `bytes`; bytes may not
    // exceed the slot size once a region is reserved.
    void* Alloc(size_t bytes);
    void Free(void* object);
    // Reports objects still handed out as a "Mem Leak" and frees the region.
    void Destroy();

    unsigned LiveCount() const { return m_live; }
    unsigned PeakCount() const { return m_peak; }
    unsigned TotalCount() const { return m_total; }
    bool Owns(const void* object) const {
        return object >= m_memory && object < m_end;
    }

private:
    int Category() const;

    unsigned char* m_memory = nullptr;
    unsigned char* m_end = nullptr;
    void* m_free = nullptr;
    uint8_t m_tag;
    int m_category;  // MEM_CATEGORY_INVALID: "Collections"
    unsigned m_live = 0;
    unsigned m_peak = 0;
    unsigned m_total = 0;
    unsigned m_slotSize = 0;
    const char* m_name = nullptr;
};
