// The array growth rule and the sort of 32-bit values.

#include "Core/Collections/Array.h"

unsigned ArrayCalcGrowAlloc(unsigned needed, unsigned alloc, unsigned* chunk) {
    if (!alloc)
        return needed;
    // 64-bit arithmetic: doubling and rounding never wrap.
    const uint64_t step = *chunk ? *chunk : ARRAY_CHUNK_DOUBLE;
    const uint64_t twice = 2ull * alloc;
    uint64_t result;
    if (needed >= (twice > step ? twice : step)) {
        result = needed;
    } else if (needed < step) {
        result = twice > needed ? twice : needed;
    } else if (needed >= alloc + step) {
        result = (needed + step - 1) / step * step;
    } else {
        uint64_t grown = step;
        if (needed >= 16 * step) {
            grown = 2 * step;
            *chunk = static_cast<unsigned>(grown);
        }
        result = alloc + grown;
    }
    return result > UINT32_MAX ? UINT32_MAX : static_cast<unsigned>(result);
}

void ArraySortUnsigned(uint32_t* data, unsigned count) {
    if (count < 2)
        return;
    struct Range {
        int64_t low;
        int64_t high;  // inclusive
    };
    // The smaller part is sorted first and the larger one deferred, so 32
    // ranges are enough for any count.
    Range stack[32];
    unsigned depth = 0;
    stack[depth++] = {0, static_cast<int64_t>(count) - 1};
    while (depth) {
        Range r = stack[--depth];
        while (r.low < r.high) {
            // Hoare partition: [low, j] holds nothing above the pivot and
            // [j + 1, high] nothing below; low <= j < high.
            const uint32_t pivot = data[r.low + (r.high - r.low) / 2];
            int64_t i = r.low - 1;
            int64_t j = r.high + 1;
            for (;;) {
                do
                    ++i;
                while (data[i] < pivot);
                do
                    --j;
                while (data[j] > pivot);
                if (i >= j)
                    break;
                const uint32_t t = data[i];
                data[i] = data[j];
                data[j] = t;
            }
            const Range left{r.low, j};
            const Range right{j + 1, r.high};
            const bool leftLarger = j - r.low > r.high - (j + 1);
            stack[depth++] = leftLarger ? left : right;
            r = leftLarger ? right : left;
        }
    }
}
