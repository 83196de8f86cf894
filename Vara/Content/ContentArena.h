#pragma once
// The content arena: one process-wide block of address space (at most 4 GiB,
// committed as it fills) that holds the content of every loaded pack with
// its strings and file references. Records keep their 32-bit pointer slots:
// a slot holds 0 or a byte offset into the arena, read through ContentPtr.
// Offset 0 is never handed out, so 0 stays the null slot.
//
// Allocation takes the arena's lock; reading does not. Every read through
// ContentPtr or ContentArenaRange is bounded by the bytes handed out so far,
// so a damaged slot reads null rather than outside the arena. Bytes after
// the last allocation are zero, so text in the arena always ends.

#include <atomic>
#include <cstdint>
#include <cstring>

// Reserves the address space once (start-up); false when the system refuses.
bool ContentArenaStartup();

// Bytes of zero-filled arena, 8-aligned; 0 when the arena is full or not
// reserved. The offset stays valid until a rollback or reset below it.
uint32_t ContentArenaAlloc(uint64_t bytes);
// The fill mark: a failed load rolls back to where it started.
uint32_t ContentArenaMark();
void ContentArenaRollback(uint32_t mark);
// Empties the arena (the last set released); earlier offsets become invalid.
void ContentArenaReset();
// Counts the rollbacks and resets: offsets handed out before a change of it
// may name other bytes now.
uint32_t ContentArenaGeneration();

namespace ContentArenaDetail {
extern uint8_t* s_base;
extern std::atomic<uint32_t> s_used;
}  // namespace ContentArenaDetail

// The address of [offset, offset + bytes) when it lies inside what was
// handed out, else null; offset 0 is null.
inline uint8_t* ContentArenaRange(uint32_t offset, uint32_t bytes) {
    const uint32_t used = ContentArenaDetail::s_used.load(std::memory_order_acquire);
    if (!offset || offset > used || bytes > used - offset)
        return nullptr;
    return ContentArenaDetail::s_base + offset;
}
// The arena offset of an address inside it (the address must be one).
inline uint32_t ContentArenaOffsetOf(const void* address) {
    return static_cast<uint32_t>(static_cast<const uint8_t*>(address) - ContentArenaDetail::s_base);
}
inline const uint8_t* ContentArenaBase() { return ContentArenaDetail::s_base; }

// A 32-bit slot that names a T in the arena. Slots inside records may be
// unaligned: ContentLoadSlot reads them with memcpy.
template <class T>
class ContentPtr {
public:
    constexpr ContentPtr() = default;
    constexpr explicit ContentPtr(uint32_t offset) : m_offset(offset) {}

    // Null for 0 and for a slot that does not name a whole T in the arena.
    const T* Get() const { return reinterpret_cast<const T*>(ContentArenaRange(m_offset, sizeof(T))); }
    uint32_t Offset() const { return m_offset; }
    explicit operator bool() const { return m_offset != 0; }

private:
    uint32_t m_offset = 0;
};
static_assert(sizeof(ContentPtr<int>) == 4);

// Reads the slot at byte offset within a record.
template <class T>
inline ContentPtr<T> ContentLoadSlot(const void* record, uint32_t offset) {
    uint32_t value;
    std::memcpy(&value, static_cast<const uint8_t*>(record) + offset, 4);
    return ContentPtr<T>(value);
}

// A text slot: the text (2-aligned, inside the arena) or null.
const char16_t* ContentArenaText(uint32_t offset);
