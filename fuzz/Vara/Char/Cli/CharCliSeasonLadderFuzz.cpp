// Arbitrary bytes as a content pack, loaded as the content server's packs
// are, and every season record in it read as a season ladder: its ladder,
// divisions and tiers, by counts and slots the bytes decide. A ladder read
// is the same on its second reading, holds no more divisions and tiers than
// a ladder may, and places points only on its own tiers; each division's
// record lies inside the content. Nothing reads or writes outside the bytes
// and the arena.
//
// Seeds: packs of season records written with the content writer, as the
// Delvane results read them: a ladder of a plain and a repeatable division,
// a ladder whose divisions lie outside the content, one whose repeatable
// division is worth nothing, and a season without a ladder.

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "Vara/Char/Cli/CharCliLadder.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentWrite.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/Content/ContentFuzzSupport.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

using namespace ContentSchema::SeasonRecord;

// A ladder of divisions of the tiers' points; the last division repeats
// when `repeatLast`.
void AddLadder(CContentPackBuilder& pack, uint32_t season, std::initializer_list<std::initializer_list<uint32_t>> tiers,
               bool repeatLast) {
    const uint32_t ladder = pack.AddBytes(LADDER_BYTES);
    const uint32_t count = static_cast<uint32_t>(tiers.size());
    const uint32_t divisions = pack.AddBytes(count * DIVISION_BYTES);
    uint32_t d = 0;
    for (const auto& points : tiers) {
        const uint32_t division = divisions + d * DIVISION_BYTES;
        Guid guid = {};
        guid.data1 = 0xD0 + d;
        pack.SetGuid(division + DIVISION_GUID, guid);
        pack.SetU32(division + DIVISION_FLAGS, repeatLast && d + 1 == count ? LADDER_DIVISION_REPEATABLE : 0);
        pack.SetU32(division + DIVISION_NAME_TEXT, 900 + d);
        const uint32_t at = pack.AddBytes(static_cast<uint32_t>(points.size()) * TIER_BYTES);
        uint32_t t = 0;
        for (const uint32_t p : points) {
            guid.data2 = static_cast<uint16_t>(t + 1);
            pack.SetGuid(at + t * TIER_BYTES + TIER_GUID, guid);
            pack.SetU32(at + t * TIER_BYTES + TIER_POINTS, p);
            ++t;
        }
        pack.SetLocalSlot(division + DIVISION_TIERS, at);
        pack.SetU32(division + DIVISION_TIER_COUNT, t);
        ++d;
    }
    pack.SetLocalSlot(ladder + LADDER_DIVISIONS, divisions);
    pack.SetU32(ladder + LADDER_DIVISION_COUNT, count);
    pack.SetLocalSlot(season + SEASON_LADDER, ladder);
}

FuzzBytes Seed(unsigned kind) {
    CContentPackBuilder pack(0);
    const uint32_t ns = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    pack.SetStandardTypeInfo(ContentSchema::CONTENT_TYPE_SEASON);
    uint32_t id = 1;
    const auto season = [&] {
        Guid guid = {};
        guid.data1 = id;
        const uint32_t entry = pack.AddStandardRecord(ContentSchema::CONTENT_TYPE_SEASON, ns, &guid, id, id,
                                                      u"Seasons.Fuzz", nullptr, SEASON_RECORD_BYTES);
        ++id;
        return pack.RecordOffset(entry);
    };
    switch (kind) {
    case 0:
        AddLadder(pack, season(), {{3, 4, 5}, {5, 5, 5}}, true);
        season();
        break;
    case 1: {
        // Forty divisions, where a ladder holds at most ten.
        const uint32_t broken = season();
        const uint32_t ladder = pack.AddBytes(LADDER_BYTES);
        pack.SetU32(ladder + LADDER_DIVISION_COUNT, 40);
        pack.SetLocalSlot(broken + SEASON_LADDER, ladder);
        AddLadder(pack, season(), {{1}, {2, 2}, {0xFFFFFFF0u}}, false);
        break;
    }
    default:
        AddLadder(pack, season(), {{7, 7}, {0, 0}}, true);
        AddLadder(pack, season(), {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {9}}, false);
        break;
    }
    return ContentFuzzPackBytes(pack);
}

void Check(const void* record) {
    const LadderDef* ladder = LadderOfSeasonRecord(record);
    if (LadderOfSeasonRecord(record) != ladder)
        __builtin_trap();
    if (!ladder)
        return;
    if (!ladder->divisionCount || ladder->divisionCount > LADDER_DIVISIONS_MAX)
        __builtin_trap();
    uint64_t total = 0;
    for (uint32_t d = 0; d < ladder->divisionCount; ++d) {
        const LadderDivisionDef& division = ladder->divisions[d];
        if (division.tierCount > DIVISION_TIERS_MAX)
            __builtin_trap();
        for (uint32_t t = 0; t < division.tierCount; ++t)
            total += division.tiers[t].points;
        const uint8_t* entry = LadderDivisionRecord(ladder, &division);
        if (!entry || !ContentArenaRange(ContentArenaOffsetOf(entry), DIVISION_BYTES))
            __builtin_trap();
    }
    if (total > UINT32_MAX)
        __builtin_trap();
    // Points at every tier's edges and past the end land on the ladder's own tiers.
    uint32_t points = 0;
    for (uint32_t d = 0; d < ladder->divisionCount; ++d) {
        const LadderDivisionDef& division = ladder->divisions[d];
        for (uint32_t t = 0; t < division.tierCount; ++t) {
            for (const uint32_t p : {points, points + division.tiers[t].points, points * 3 + 1}) {
                uint32_t number = 0;
                const LadderTierDef* tier = LadderFindTier(ladder, p, &number);
                const LadderDivisionDef* found = LadderFindDivision(ladder, p, nullptr, nullptr);
                if (tier && !found)
                    __builtin_trap();
                if (found && (found < ladder->divisions || found >= ladder->divisions + ladder->divisionCount))
                    __builtin_trap();
                if (tier && (tier < found->tiers || tier >= found->tiers + found->tierCount))
                    __builtin_trap();
                LadderProgress progress;
                LadderProgressInit(&progress, ladder, p, p);
                (void)LadderProgressGetDivision(LadderProgressAfter(progress, p));
            }
            points += division.tiers[t].points;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    ContentFuzzStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        for (unsigned kind = 0; kind < 3; ++kind)
            seeds.Add(Seed(kind));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ContentFuzzEachRecord(data, size, ContentSchema::CONTENT_TYPE_SEASON, Check);
    LadderSeasonCacheClear();
    LadderIndexCacheClear();
    return 0;
}
