// The string growth rule.

#include "Core/Basics/String.h"

uint64_t StringCalcGrowAlloc64(uint64_t needed, uint64_t alloc, uint64_t threshold) {
    if (!alloc)
        return needed;
    const uint64_t twice = 2 * alloc;
    if (needed >= (twice > threshold ? twice : threshold))
        return needed;
    if (needed < threshold) {
        // The next power of two at or above max(2 * alloc, needed).
        const uint64_t x = twice > needed ? twice : needed;
        uint64_t power = 1;
        while (power < x)
            power <<= 1;
        return power;
    }
    // Keeps needed's two top bits and adds half its top power: 384, 512, 768, ...
    const unsigned b = 63 - static_cast<unsigned>(__builtin_clzll(needed));
    const uint64_t total = (needed & (3ull << (b - 1))) + (1ull << (b - 1));
    ASSERT(total >= needed);
    return total;
}

unsigned StringCalcGrowAlloc(unsigned needed, unsigned alloc, unsigned threshold) {
    const uint64_t total = StringCalcGrowAlloc64(needed, alloc, threshold);
    return total > UINT32_MAX ? UINT32_MAX : static_cast<unsigned>(total);
}
