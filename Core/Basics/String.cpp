// The string growth rule.

#include "Core/Basics/String.h"

unsigned StringCalcGrowAlloc(unsigned needed, unsigned alloc, unsigned threshold) {
    if (!alloc)
        return needed;
    const uint64_t twice = 2ull * alloc;
    if (needed >= (twice > threshold ? twice : threshold))
        return needed;
    if (needed < threshold) {
        // The next power of two at or above max(2 * alloc, needed).
        uint64_t x = twice > needed ? twice : needed;
        uint64_t power = 1;
        while (power < x)
            power <<= 1;
        return power > UINT32_MAX ? UINT32_MAX : static_cast<unsigned>(power);
    }
    // Keeps needed's two top bits and adds half its top power: 384, 512, 768, ...
    const unsigned b = 31 - static_cast<unsigned>(__builtin_clz(needed));
    const uint64_t total = (needed & (3ull << (b - 1))) + (1ull << (b - 1));
    ASSERT(total >= needed);
    return total > UINT32_MAX ? UINT32_MAX : static_cast<unsigned>(total);
}
