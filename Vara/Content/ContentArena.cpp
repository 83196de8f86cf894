// The content arena: a bump allocator over reserved address space, pages
// committed a megabyte at a time as the fill mark passes them.

#include "Vara/Content/ContentArena.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Sync.h"
#include "Core/Platform/Common/VirtualMem.h"

namespace ContentArenaDetail {
uint8_t* s_base = nullptr;
constinit std::atomic<uint32_t> s_used{0};
}  // namespace ContentArenaDetail

namespace {

using ContentArenaDetail::s_base;
using ContentArenaDetail::s_used;

constexpr uint64_t ARENA_BYTES = uint64_t{1} << 32;
constexpr uint64_t COMMIT_STEP = uint64_t{1} << 20;
// Offsets below this are never handed out: 0 is the null slot.
constexpr uint32_t FIRST_OFFSET = 16;
// Kept zero after every allocation: texts end inside committed memory.
constexpr uint64_t TAIL_BYTES = 8;

constinit CCriticalSection s_arenaLock;
constinit std::atomic<uint32_t> s_generation{0};
uint64_t s_committed = 0;

uint64_t RoundUp(uint64_t value, uint64_t step) { return (value + step - 1) / step * step; }

// Drops the pages above the mark and zeroes the rest of the mark's page.
void ShrinkTo(uint32_t mark) {
    const uint64_t used = s_used.load(std::memory_order_relaxed);
    const uint64_t keep = RoundUp(uint64_t{mark} + TAIL_BYTES, COMMIT_STEP);
    const uint64_t zeroEnd = used < keep ? used : keep;
    if (zeroEnd > mark)
        std::memset(s_base + mark, 0, zeroEnd - mark);
    if (s_committed > keep) {
        VirtualMemDecommit(s_base + keep, s_committed - keep);
        s_committed = keep;
    }
    s_used.store(mark, std::memory_order_release);
    s_generation.fetch_add(1, std::memory_order_acq_rel);
}

}  // namespace

bool ContentArenaStartup() {
    CCriticalSectionScope scope(s_arenaLock);
    if (!s_base) {
        s_base = static_cast<uint8_t*>(VirtualMemReserve(ARENA_BYTES));
        s_used.store(FIRST_OFFSET, std::memory_order_release);
    }
    return s_base != nullptr;
}

uint32_t ContentArenaAlloc(uint64_t bytes) {
    CCriticalSectionScope scope(s_arenaLock);
    if (!s_base)
        return 0;
    const uint64_t start = RoundUp(s_used.load(std::memory_order_relaxed), 8);
    const uint64_t end = start + bytes;
    if (bytes > ARENA_BYTES || end + TAIL_BYTES > ARENA_BYTES)
        return 0;
    if (end + TAIL_BYTES > s_committed) {
        const uint64_t target = RoundUp(end + TAIL_BYTES, COMMIT_STEP);
        if (!VirtualMemCommit(s_base + s_committed, target - s_committed))
            return 0;
        s_committed = target;
    }
    s_used.store(static_cast<uint32_t>(end), std::memory_order_release);
    return static_cast<uint32_t>(start);
}

uint32_t ContentArenaMark() { return s_used.load(std::memory_order_acquire); }

void ContentArenaRollback(uint32_t mark) {
    CCriticalSectionScope scope(s_arenaLock);
    ASSERT(mark >= FIRST_OFFSET && mark <= s_used.load(std::memory_order_relaxed));
    ShrinkTo(mark);
}

void ContentArenaReset() {
    CCriticalSectionScope scope(s_arenaLock);
    if (s_base)
        ShrinkTo(FIRST_OFFSET);
}

uint32_t ContentArenaGeneration() { return s_generation.load(std::memory_order_acquire); }

const char16_t* ContentArenaText(uint32_t offset) {
    if (offset & 1)
        return nullptr;
    return reinterpret_cast<const char16_t*>(ContentArenaRange(offset, 2));
}
