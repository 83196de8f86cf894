// Random ladders and point values: up to six divisions of up to six tiers
// with random flags and points (some near the 32-bit limit, some repeatable
// divisions worth nothing) and up to 32 point values. Every value is placed
// by the indexed functions and by a plain walk over the definition; the two
// must agree, and a ladder the index refuses must place nothing. Input: a
// division count byte, per division a flags byte, a tier count byte and a
// 32-bit point value per tier (its top byte picks a small value or the raw
// one), then 32-bit point values to the end.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Vara/Char/Cli/CharCliLadder.h"
#include "fuzz/FuzzSeeds.h"

namespace {

constexpr unsigned MAX_DIVISIONS = 6;
constexpr unsigned MAX_TIERS = 6;

struct Reader {
    const uint8_t* data;
    size_t size;
    uint8_t Byte() {
        if (!size)
            return 0;
        --size;
        return *data++;
    }
    uint32_t Word() {
        uint32_t value = 0;
        for (unsigned i = 0; i < 4; ++i)
            value |= uint32_t{Byte()} << (8 * i);
        return value;
    }
};

// The walk, with 64-bit sums; false: the ladder cannot be placed.
bool WalkTier(const LadderDef& ladder, uint32_t points, int* division, int* tier, uint32_t* number, uint32_t* into) {
    uint64_t sum = 0;
    *division = -1;
    for (uint32_t d = 0; d < ladder.divisionCount; ++d) {
        const LadderDivisionDef& div = ladder.divisions[d];
        uint64_t total = 0;
        for (uint32_t t = 0; t < div.tierCount; ++t)
            total += div.tiers[t].points;
        if (sum + total > UINT32_MAX || ((div.flags & LADDER_DIVISION_REPEATABLE) && !total))
            return false;
        uint64_t p = points;
        uint32_t n = 0;
        const uint64_t start = sum;
        if ((div.flags & LADDER_DIVISION_REPEATABLE) && p >= start) {
            n = static_cast<uint32_t>(div.tierCount * ((p - start) / total));
            p = start + (p - start) % total;
        }
        for (uint32_t t = 0; t < div.tierCount; ++t, ++n) {
            sum += div.tiers[t].points;
            if (p < sum && *division < 0) {
                *division = static_cast<int>(d);
                *tier = static_cast<int>(t);
                *number = n;
                *into = static_cast<uint32_t>(p - start);
            }
        }
        if (*division >= 0)
            continue;  // the later divisions must still fit
    }
    return true;
}

void MakeSeeds(CFuzzSeeds& seeds) {
    // Two plain divisions and a repeatable one; then a refused ladder.
    seeds.Add({3, 0, 2, 10, 0, 0, 0, 20, 0, 0, 0, 0, 1, 5, 0, 0, 0, 4, 2, 50, 0, 0, 0, 50, 0, 0, 0,
               7, 0, 0, 0, 35, 0, 0, 0, 200, 1, 0, 0});
    seeds.Add({2, 0, 1, 5, 0, 0, 0, 4, 1, 0, 0, 0, 0, 3, 0, 0, 0});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in{data, size};
    LadderTierDef tiers[MAX_DIVISIONS][MAX_TIERS];
    LadderDivisionDef divisions[MAX_DIVISIONS];
    const uint32_t divisionCount = in.Byte() % (MAX_DIVISIONS + 1);
    for (uint32_t d = 0; d < divisionCount; ++d) {
        const uint32_t flags = in.Byte();
        const uint32_t tierCount = in.Byte() % (MAX_TIERS + 1);
        for (uint32_t t = 0; t < tierCount; ++t) {
            const uint32_t raw = in.Word();
            tiers[d][t] = {Guid{d, static_cast<uint16_t>(t), 0, {}}, raw >> 24 == 0xFF ? raw : raw % 97};
        }
        divisions[d] = {Guid{d, 0, 1, {}}, flags, tiers[d], tierCount};
    }
    const LadderDef ladder = {Guid{1, 2, 3, {}}, divisions, divisionCount};
    int division = -1, tier = -1;
    uint32_t number = 0, into = 0;
    const bool placeable = WalkTier(ladder, 0, &division, &tier, &number, &into);
    if (placeable != (LadderGetIndex(&ladder) != nullptr))
        std::abort();
    for (unsigned i = 0; i < 32 && in.size; ++i) {
        const uint32_t points = in.Word();
        uint32_t gotNumber = 0, gotInto = 0, reps = 0;
        const LadderTierDef* got = LadderFindTier(&ladder, points, &gotNumber);
        const LadderDivisionDef* gotDivision = LadderFindDivision(&ladder, points, &gotInto, &reps);
        LadderProgress progress;
        LadderProgressInit(&progress, &ladder, points, points);
        const LadderProgress after = LadderProgressAfter(progress, points);
        (void)LadderProgressBefore(after, points / 2);
        if (!placeable) {
            if (got || gotDivision)
                std::abort();
            continue;
        }
        WalkTier(ladder, points, &division, &tier, &number, &into);
        if ((division < 0) != !got || (division < 0) != !gotDivision)
            std::abort();
        if (division >= 0 && (got != &tiers[division][tier] || gotDivision != &divisions[division] ||
                              gotNumber != number || gotInto != into || progress.tierIndex != number))
            std::abort();
    }
    LadderIndexCacheClear();
    return 0;
}
