/*
 * Counts how many pixels of glyph streams have each coverage value and picks values from the
 * counts. FntHistBuild starts from zero and walks a block of adjoining streams, while FntHistAdd
 * adds one stream to counters the caller has set up. FntHistMode and FntHistPercentile then only
 * read the counters.
 */
#include "Engine/Gr/Fnt/FntHist.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Engine/Gr/Fnt/FntRle.h"

void FntHistAdd(uint32_t counters[FNT_HIST_VALUES], const uint8_t* stream, const uint8_t* end) {
    FntRle reader;
    reader.Open(stream, end);
    uint8_t value = 0;
    uint32_t count = 0;
    while (reader.ReadSpan(&value, &count))
        counters[value] += count;
}

void FntHistBuild(uint32_t counters[FNT_HIST_VALUES], const uint8_t* start, const uint8_t* end) {
    std::memset(counters, 0, FNT_HIST_VALUES * sizeof(uint32_t));
    const uint8_t* compressed = start;
    while (compressed < end) {
        FntRle reader;
        reader.Open(compressed, end);
        uint8_t value = 0;
        uint32_t count = 0;
        while (reader.ReadSpan(&value, &count))
            counters[value] += count;
        ASSERT(!reader.IsBroken());
        // The reader takes no byte beyond the last run, so its end is the next stream's header.
        compressed = reader.GetEnd();
    }
    const uint8_t* compressedTerm = end;
    ASSERT(compressed <= compressedTerm);
}

uint32_t FntHistMode(const uint32_t counters[FNT_HIST_VALUES], uint32_t first, uint32_t last) {
    ASSERT(first <= last);
    ASSERT(last < FNT_HIST_VALUES);
    uint32_t best = first;
    for (uint32_t v = first + 1; v <= last; ++v)
        if (counters[v] > counters[best])
            best = v;
    return best;
}

uint32_t FntHistPercentile(const uint32_t counters[FNT_HIST_VALUES], uint32_t first, uint32_t last,
                           uint32_t percent) {
    ASSERT(first <= last);
    ASSERT(last < FNT_HIST_VALUES);
    uint32_t total = 0;
    for (uint32_t v = first; v <= last; ++v)
        total += counters[v];
    if (!total)
        return first;
    // The 32-bit product overflows for large totals; divide first there.
    uint32_t left = total >= 42949672u ? percent * (total / 100) : percent * total / 100;
    // Counts 10, 30, 60 for values 1 to 3 at 50 percent: left goes 50, 40, 10, and 60 exceeds 10,
    // so the result is 3.
    for (uint32_t v = first; v <= last; ++v) {
        if (counters[v] > left)
            return v;
        left -= counters[v];
    }
    return last;
}
