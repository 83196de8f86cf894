// Ladder places over a per-ladder index of division and tier starts: a place
// is found by binary search over the running ends instead of a walk.

#include "Vara/Char/Cli/CharCliLadder.h"

#include <algorithm>
#include <cstring>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"

// Turns point totals into places on a ladder through an index of division and tier starts, which
// is built on a ladder's first use and cached by the ladder's guid. LadderGetIndex hands out the
// index, Locate searches it, and the progress and find functions translate the result into
// definitions and counters. The index points back into the ladder definition, so it is rebuilt
// when the same guid arrives at another address or with another division count. The second half
// builds such definitions from season records in the content and keeps them, together with the
// arrays they point into, until the season cache is cleared.
struct LadderDivisionEntry {
    const LadderDivisionDef* def;
    uint32_t start;      // the totals of all earlier divisions
    uint32_t total;      // one repetition
    uint32_t firstTier;  // ladder-wide number of its first tier
};

// One array holds the tiers of all divisions in ladder order, so number equals the entry's
// position in it. A tier worth no points has end equal to start.
struct LadderTierEntry {
    uint32_t start;  // ladder-wide, one repetition of each division
    uint32_t end;
    uint32_t number;
};

struct LadderIndex {
    // LadderGetIndex compares this address, and the count below, with the ladder it is asked for
    // to tell whether the index still fits.
    const LadderDef* ladder;
    uint32_t divisionCount;
    uint32_t tierCount;
    // Divisions up to and including the first repeatable one can hold points.
    uint32_t searchDivisions;
    // Entry i describes division i of the ladder; IndexDivision relies on this to turn a pointer
    // difference into an entry.
    TArray<LadderDivisionEntry> divisions;
    TArray<LadderTierEntry> tiers;
};

namespace {

// Owns the indexes. A null value marks a ladder that BuildIndex refused.
TDictionary<Guid, LadderIndex*> s_ladderIndexes;
// The index used last: callers place many values on one ladder in a row.
const LadderIndex* s_lastIndex = nullptr;

bool IsRepeatable(const LadderDivisionDef& division) { return (division.flags & LADDER_DIVISION_REPEATABLE) != 0; }

// Walks the divisions once, adding up tier points. Every division is checked before its entry is
// added, and a refusal deletes the half-built index and returns null. A repeatable division adds
// one repetition to the running sum, so the starts of the divisions after it are counted as if it
// were climbed once.
LadderIndex* BuildIndex(const LadderDef* ladder) {
    LadderIndex* index = MemNew<LadderIndex>(MemCategoryGetCharClient());
    index->ladder = ladder;
    index->divisionCount = ladder->divisionCount;
    index->searchDivisions = ladder->divisionCount;
    // Summed in 64 bits so that a total past the 32-bit limit is seen before the values are
    // narrowed for the entries.
    uint64_t running = 0;
    uint32_t number = 0;
    for (uint32_t d = 0; d < ladder->divisionCount; ++d) {
        const LadderDivisionDef& division = ladder->divisions[d];
        const uint64_t start = running;
        for (uint32_t t = 0; t < division.tierCount; ++t)
            running += division.tiers[t].points;
        // Checked before the tiers are added: once the running sum fits, each start and end inside
        // this division fits too, and start + total in Locate cannot wrap.
        if (running > UINT32_MAX) {
            DataCheckFailed(__FILE__, __LINE__, "ladder: the points of division %u do not fit 32 bits", d);
            MemDelete(index);
            return nullptr;
        }
        uint64_t tierStart = start;
        for (uint32_t t = 0; t < division.tierCount; ++t) {
            const uint64_t end = tierStart + division.tiers[t].points;
            index->tiers.Add({static_cast<uint32_t>(tierStart), static_cast<uint32_t>(end), number++});
            tierStart = end;
        }
        const uint32_t total = static_cast<uint32_t>(running - start);
        // Locate divides by this total, so a repeatable division must be worth at least one point.
        if (IsRepeatable(division) && total == 0) {
            DataCheckFailed(__FILE__, __LINE__, "ladder: repeatable division %u is worth no points", d);
            MemDelete(index);
            return nullptr;
        }
        // number has already moved past this division's tiers. With divisions of 2 and 3 tiers it
        // is 5 after the second, and 5 - 3 = 2 is that division's first tier.
        index->divisions.Add({&division, static_cast<uint32_t>(start), total, number - division.tierCount});
        // Only the first repeatable division sets the limit, since the count still has its initial
        // value until then. With five divisions and repeatable ones at 2 and 4, it becomes 3 at d
        // = 2 and is left alone at d = 4.
        if (IsRepeatable(division) && index->searchDivisions == ladder->divisionCount)
            index->searchDivisions = d + 1;
    }
    index->tierCount = number;
    return index;
}

// What a point total reaches.
struct Place {
    uint32_t division;  // divisionCount: beyond the last
    uint32_t tier;      // ladder-wide tier, or tierCount: none
    // Within the division, counting the tiers of finished repetitions.
    uint32_t tierNumber;
    // Points past the division's start, or past the start of the current repetition.
    uint32_t into;
    // Finished repetitions; 0 in a division that does not repeat.
    uint32_t repetitions;
};

// The first of [first, last) whose end is above the points.
template <class E>
uint32_t FirstEndAbove(uint32_t first, uint32_t last, uint32_t points, E end) {
    // The ends must not decrease from first to last. An end equal to the points is not above them,
    // so a total that exactly fills a division or tier belongs to the next one, and entries worth
    // no points are never chosen. The result is last when no end is above.
    while (first < last) {
        const uint32_t mid = first + (last - first) / 2;
        if (end(mid) > points)
            last = mid;
        else
            first = mid + 1;
    }
    return first;
}

// Finds the division first and then the tier inside it. Take a division with tiers of 10 and 20
// points, then a repeatable one with tiers of 5 and 15. For 77 points the second starts at 30, so
// 47 points give 2 repetitions and 7 into the third; folded is 37, which lies in the tier ending
// at 50, and tierNumber is 2 * 2 + 1 = 5.
Place Locate(const LadderIndex& index, uint32_t points) {
    Place place = {index.divisionCount, index.tierCount, 0, 0, 0};
    const uint32_t searched = index.searchDivisions;
    if (!searched)
        return place;
    const LadderDivisionEntry* divisions = index.divisions.Data();
    uint32_t d;
    uint32_t folded = points;  // the points within one repetition, ladder-wide
    const LadderDivisionEntry& last = divisions[searched - 1];
    // A repeatable division has no upper end, so it takes every total from its start on and is
    // tested before the search. Smaller totals fall through and are found among the divisions
    // before it.
    if (IsRepeatable(*last.def) && points >= last.start) {
        d = searched - 1;
        place.repetitions = (points - last.start) / last.total;
        place.into = (points - last.start) % last.total;
        folded = last.start + place.into;
    } else {
        d = FirstEndAbove(0, searched, points, [&](uint32_t i) { return divisions[i].start + divisions[i].total; });
        // Reached only on a ladder without a repeatable division, when the points equal or exceed
        // the sum of all its tiers. The place keeps its initial values, which mean beyond the
        // last.
        if (d == searched)
            return place;
        place.into = points - divisions[d].start;
    }
    const LadderDivisionEntry& division = divisions[d];
    const LadderTierEntry* tiers = index.tiers.Data();
    const uint32_t tierCount = division.def->tierCount;
    // The tier ends describe one repetition, so the folded points are searched, not the full
    // total. They lie below the division's end, so a tier is always found.
    const uint32_t t = FirstEndAbove(division.firstTier, division.firstTier + tierCount, folded,
                                     [&](uint32_t i) { return tiers[i].end; });
    place.division = d;
    place.tier = t;
    place.tierNumber = tierCount * place.repetitions + (t - division.firstTier);
    return place;
}

const LadderDivisionEntry* IndexDivision(const LadderIndex* index, const LadderDivisionDef* division) {
    if (!index || !division)
        return nullptr;
    // A pointer into the ladder's own array gives the entry directly. A definition from elsewhere,
    // such as another copy of the ladder, is matched by guid instead.
    const LadderDivisionDef* first = index->ladder->divisions;
    if (division >= first && division < first + index->divisionCount)
        return &index->divisions[static_cast<uint32_t>(division - first)];
    for (const LadderDivisionEntry& entry : index->divisions)
        if (std::memcmp(&entry.def->guid, &division->guid, sizeof(Guid)) == 0)
            return &entry;
    return nullptr;
}

}  // namespace

// Tries the last index, then the cached one for the guid, and builds only when neither fits. The
// returned index belongs to the cache and lasts until it is replaced or the cache is cleared.
const LadderIndex* LadderGetIndex(const LadderDef* ladder) {
    if (!ladder)
        return nullptr;
    if (s_lastIndex && s_lastIndex->ladder == ladder && s_lastIndex->divisionCount == ladder->divisionCount)
        return s_lastIndex;
    LadderIndex** found = s_ladderIndexes.Get(ladder->guid);
    if (found && *found && (*found)->ladder == ladder && (*found)->divisionCount == ladder->divisionCount)
        return s_lastIndex = *found;
    if (found && *found) {
        // The last index must be dropped before its memory is freed, or the quick test above would
        // read a deleted index on the next call.
        if (s_lastIndex == *found)
            s_lastIndex = nullptr;
        MemDelete(*found);
        *found = nullptr;
    }
    LadderIndex* index = BuildIndex(ladder);
    // A refused ladder is kept as null and looked at again on its next use.
    s_ladderIndexes.Add(ladder->guid, index);
    if (index)
        s_lastIndex = index;
    return index;
}

void LadderIndexCacheClear() {
    // Walks the raw slots of the dictionary, since the values are owned pointers that have to be
    // deleted before the table is emptied.
    for (unsigned i = 0; i < s_ladderIndexes.Capacity(); ++i)
        if (s_ladderIndexes.IsUsed(i))
            MemDelete(s_ladderIndexes.At(i).value);
    s_ladderIndexes.Clear();
    s_lastIndex = nullptr;
}

uint32_t LadderIndexDivisionStart(const LadderIndex* index, const LadderDivisionDef* division) {
    const LadderDivisionEntry* entry = IndexDivision(index, division);
    DATA_CHECK(entry, 0, "ladder index: no such division");
    return entry->start;
}

// For a repeatable division this is the worth of one repetition, not a limit on the points it can
// hold.
uint32_t LadderIndexDivisionTotal(const LadderIndex* index, const LadderDivisionDef* division) {
    const LadderDivisionEntry* entry = IndexDivision(index, division);
    DATA_CHECK(entry, 0, "ladder index: no such division");
    return entry->total;
}

// Matches by address only, so the tier must come from the definition the index was built from. The
// start is that of the first repetition, and both outputs stay untouched when the result is false.
bool LadderIndexTier(const LadderIndex* index, const LadderTierDef* tier, uint32_t* start, uint32_t* number) {
    if (!index || !tier)
        return false;
    for (const LadderDivisionEntry& division : index->divisions) {
        const LadderTierDef* first = division.def->tiers;
        if (tier >= first && tier < first + division.def->tierCount) {
            const LadderTierEntry& entry = index->tiers[division.firstTier + static_cast<uint32_t>(tier - first)];
            *start = entry.start;
            *number = entry.number;
            return true;
        }
    }
    return false;
}

void LadderProgressClear(LadderProgress* progress) { *progress = {}; }

void LadderProgressInit(LadderProgress* progress, const LadderDef* ladder, uint32_t points, uint32_t best) {
    *progress = {};
    // The subtractions below are unsigned: a best under the points would wrap to a huge value.
    if (best < points) {
        DataCheckFailed(__FILE__, __LINE__, "m_pointsBest >= m_points: %u < %u", best, points);
        best = points;
    }
    // Set before the index is fetched, so a refused or empty ladder still keeps its points and
    // best, with the place fields at zero.
    progress->ladder = ladder;
    progress->points = points;
    progress->pointsBest = best;
    const LadderIndex* index = LadderGetIndex(ladder);
    if (!index || !index->divisionCount)
        return;
    const Place place = Locate(*index, points);
    // Beyond the last division the place has no entry, so the last division stands in as the base
    // for the points.
    const uint32_t d = std::min(place.division, index->divisionCount - 1);
    const LadderDivisionEntry& division = index->divisions[d];
    progress->divisionIndex = place.division;
    if (place.division == index->divisionCount) {
        // Beyond the last division: as far as its walk went.
        progress->tierIndex = division.def->tierCount;
        // May exceed the division's total. With divisions of 30 and 20 points and a total of 60,
        // divisionIndex is 2 and pointsInto is 60 - 30 = 30.
        progress->pointsInto = points - division.start;
        progress->pointsBestInto = best - division.start;
        return;
    }
    progress->tierIndex = place.tierNumber;
    progress->pointsInto = place.into;
    if (IsRepeatable(*division.def)) {
        progress->repetitions = place.repetitions;
        progress->pointsBestInto = std::min(best - points + place.into, division.start + place.into);
    } else {
        // Measured from the division of the current points, so a best reached in a later division
        // gives more than this division's total.
        progress->pointsBestInto = best - division.start;
    }
}

void LadderProgressInitFromRecord(LadderProgress* progress, const LadderStanding* standing) {
    if (!standing)
        LadderProgressInit(progress, nullptr, 0, 0);
    else
        LadderProgressInit(progress, standing->ladder, standing->points, standing->pointsBest);
}

// The place follows from the ladder and the points, so those two are enough. The ladder is
// compared by address, and a different best does not make two progresses unequal.
bool LadderProgressEquals(const LadderProgress& a, const LadderProgress& b) {
    return a.ladder == b.ladder && a.points == b.points;
}

LadderProgress LadderProgressBefore(const LadderProgress& progress, uint32_t delta) {
    LadderProgress out;
    // Stops at 0: taking 80 from 50 points removes only 50. The best is kept, as losing points
    // does not lower it.
    LadderProgressInit(&out, progress.ladder, progress.points - std::min(delta, progress.points),
                       progress.pointsBest);
    return out;
}

LadderProgress LadderProgressAfter(const LadderProgress& progress, uint32_t delta) {
    // The room left below the limit caps the step: 10 below it, a delta of 25 adds 10 instead of
    // wrapping to a small total.
    const uint32_t points = progress.points + std::min(delta, UINT32_MAX - progress.points);
    LadderProgress out;
    LadderProgressInit(&out, progress.ladder, points, std::max(progress.pointsBest, points));
    return out;
}

const LadderDivisionDef* LadderProgressGetDivision(const LadderProgress& progress) {
    // A progress beyond the last division holds divisionIndex equal to divisionCount and so gets
    // null.
    if (!progress.ladder || progress.divisionIndex >= progress.ladder->divisionCount)
        return nullptr;
    return &progress.ladder->divisions[progress.divisionIndex];
}

// Both outputs are optional, and neither is written when the result is null.
const LadderDivisionDef* LadderFindDivision(const LadderDef* ladder, uint32_t points, uint32_t* into,
                                            uint32_t* repetitions) {
    const LadderIndex* index = LadderGetIndex(ladder);
    if (!index)
        return nullptr;
    const Place place = Locate(*index, points);
    if (place.division == index->divisionCount)
        return nullptr;
    if (into)
        *into = place.into;
    if (repetitions)
        *repetitions = place.repetitions;
    return index->divisions[place.division].def;
}

// Walks the definition itself without needing an index. When several divisions share a guid, the
// first match wins.
int32_t LadderDivisionIndex(const LadderDef* ladder, const LadderDivisionDef* division) {
    if (!ladder || !division)
        return -1;
    for (uint32_t d = 0; d < ladder->divisionCount; ++d)
        if (&ladder->divisions[d] == division ||
            std::memcmp(&ladder->divisions[d].guid, &division->guid, sizeof(Guid)) == 0)
            return static_cast<int32_t>(d);
    return -1;
}

// An unknown division answers 0 without a log line, the same value as the first division, so
// callers cannot tell the two apart.
uint32_t LadderPointsBefore(const LadderDef* ladder, const LadderDivisionDef* division) {
    const LadderDivisionEntry* entry = IndexDivision(LadderGetIndex(ladder), division);
    return entry ? entry->start : 0;
}

const LadderTierDef* LadderFindTier(const LadderDef* ladder, uint32_t points, uint32_t* tierNumber) {
    const LadderIndex* index = LadderGetIndex(ladder);
    if (!index)
        return nullptr;
    const Place place = Locate(*index, points);
    if (place.division == index->divisionCount || place.tier >= index->divisions[place.division].firstTier +
                                                                    index->divisions[place.division].def->tierCount)
        return nullptr;
    if (tierNumber)
        *tierNumber = place.tierNumber;
    const LadderDivisionEntry& division = index->divisions[place.division];
    // The place holds a ladder-wide tier, while the definition counts from its own first tier. In
    // the third repetition of a two-tier division, its second tier is tiers[1] here although
    // tierNumber is 5.
    return &division.def->tiers[place.tier - division.firstTier];
}

uint32_t LadderFlagTextId(uint32_t flag, bool set) {
    // The flag is compared whole, so a combination such as 3 matches no case and gives 0.
    switch (flag) {
    case 1: return set ? 695586 : 694824;
    case 2: return set ? 640963 : 641082;
    case 4: return set ? 641043 : 0;
    case 8: return set ? 688899 : 683790;
    default: return 0;
    }
}

namespace {

// A season's ladder as read from its record: the definition and the
// storage it points into.
struct SeasonLadder {
    const void* record = nullptr;
    uint32_t generation = 0;  // the arena's when read
    // Points into the arrays below, and its address is what callers hold and what the index is
    // checked against, so a SeasonLadder must stay where it was allocated.
    LadderDef def = {};
    TArray<LadderDivisionDef> divisions;
    TArray<LadderTierDef> tiers;
    // Parallel to divisions: entry i is the content that division i was read from.
    TArray<const uint8_t*> entries;
};

// Holds pointers rather than values, so growing the list does not move the definitions already
// handed out.
TArray<SeasonLadder*>& SeasonLadders() {
    static TArray<SeasonLadder*> ladders;
    return ladders;
}

uint32_t LoadU32(const uint8_t* p, uint32_t offset) { return BytesLoadLe32(p + offset); }

// The array of `count` entries of `bytes` each that the slot at `slot` of
// `owner` names; null for no entries, more than `most`, or bytes outside
// the content.
const uint8_t* CountedEntries(const uint8_t* owner, uint32_t slot, uint32_t count, uint32_t most, uint32_t bytes) {
    const uint32_t at = ContentLoadSlot<uint8_t>(owner, slot).Offset();
    // The count is checked against the limit before it is multiplied, which keeps an absurd count
    // from wrapping into a small byte size. Offset 0 counts as an empty slot.
    return count && count <= most && at ? ContentArenaRange(at, count * bytes) : nullptr;
}

// Copies the ladder out of the content into arrays owned by out. On false, out may be partly
// filled; LadderOfSeasonRecord clears what it tests.
bool ReadSeasonLadder(const uint8_t* record, SeasonLadder* out) {
    using namespace ContentSchema::SeasonRecord;
    const uint32_t ladderAt = ContentLoadSlot<uint8_t>(record, SEASON_LADDER).Offset();
    const uint8_t* ladder = ladderAt ? ContentArenaRange(ladderAt, LADDER_BYTES) : nullptr;
    if (!ladder)
        return false;
    const uint32_t count = LoadU32(ladder, LADDER_DIVISION_COUNT);
    const uint8_t* divisions = CountedEntries(ladder, LADDER_DIVISIONS, count, LADDER_DIVISIONS_MAX, DIVISION_BYTES);
    if (!divisions) {
        DataCheckFailed(__FILE__, __LINE__, "season ladder: %u divisions out of reach", count);
        return false;
    }
    uint32_t tierTotal = 0;
    // Each count is capped at one above the limit, so a broken count cannot inflate the sum. Such
    // a division is refused in the loop below before any of its tiers are written.
    for (uint32_t d = 0; d < count; ++d)
        tierTotal += std::min(LoadU32(divisions + d * DIVISION_BYTES, DIVISION_TIER_COUNT), DIVISION_TIERS_MAX + 1);
    // The tiers are gathered first: the divisions point into their array.
    out->tiers.SetCount(tierTotal);
    uint32_t next = 0;
    for (uint32_t d = 0; d < count; ++d) {
        const uint8_t* entry = divisions + d * DIVISION_BYTES;
        const uint32_t tierCount = LoadU32(entry, DIVISION_TIER_COUNT);
        const uint8_t* tiers = CountedEntries(entry, DIVISION_TIERS, tierCount, DIVISION_TIERS_MAX, TIER_BYTES);
        if (!tiers) {
            DataCheckFailed(__FILE__, __LINE__, "season ladder: division %u has %u tiers out of reach", d, tierCount);
            return false;
        }
        LadderDivisionDef& division = out->divisions.New();
        std::memcpy(&division.guid, entry + DIVISION_GUID, sizeof division.guid);
        division.flags = LoadU32(entry, DIVISION_FLAGS);
        // next is a valid position here, because CountedEntries has already refused a division
        // without tiers.
        division.tiers = &out->tiers[next];
        division.tierCount = tierCount;
        out->entries.Add(entry);
        for (uint32_t t = 0; t < tierCount; ++t, ++next) {
            std::memcpy(&out->tiers[next].guid, tiers + t * TIER_BYTES + TIER_GUID, sizeof(Guid));
            out->tiers[next].points = LoadU32(tiers + t * TIER_BYTES, TIER_POINTS);
        }
    }
    // The season record's guid serves as the ladder's, and so as its key in the index cache.
    std::memcpy(&out->def.guid, record + ContentSchema::RECORD_GUID, sizeof(Guid));
    // Taken only after the last New, since growing the array may move the divisions.
    out->def.divisions = out->divisions.Data();
    out->def.divisionCount = count;
    // A ladder the index refuses is none.
    return LadderGetIndex(&out->def) != nullptr;
}

}  // namespace

const LadderDef* LadderOfSeasonRecord(const void* seasonRecord) {
    if (!seasonRecord)
        return nullptr;
    // A record read before the arena rolled back or reset names other bytes
    // now: it is read again.
    const uint32_t generation = ContentArenaGeneration();
    // A refused record is found here too. Its empty division list gives null, so it is not read
    // and logged again within the same generation.
    for (SeasonLadder* ladder : SeasonLadders())
        if (ladder->record == seasonRecord && ladder->generation == generation)
            return ladder->divisions.Count() ? &ladder->def : nullptr;
    auto* ladder = MemNew<SeasonLadder>(MemCategoryGetCharClient());
    ladder->record = seasonRecord;
    ladder->generation = generation;
    if (!ReadSeasonLadder(static_cast<const uint8_t*>(seasonRecord), ladder)) {
        // An empty division list is the mark of a refused ladder. The read can fail after
        // divisions were added, even at the final index check, so they have to be cleared.
        ladder->divisions.Clear();
        ladder->entries.Clear();
    }
    SeasonLadders().Add(ladder);
    return ladder->divisions.Count() ? &ladder->def : nullptr;
}

const uint8_t* LadderDivisionRecord(const LadderDef* ladder, const LadderDivisionDef* division) {
    // The ladder is matched by address, so only a definition from LadderOfSeasonRecord can be
    // found, and the division must lie in that ladder's own array.
    for (const SeasonLadder* season : SeasonLadders())
        if (&season->def == ladder && division >= season->divisions.Data() &&
            division < season->divisions.Data() + season->divisions.Count())
            return season->entries[static_cast<uint32_t>(division - season->divisions.Data())];
    return nullptr;
}

// Ends every definition LadderOfSeasonRecord has returned; callers must ask again afterwards.
void LadderSeasonCacheClear() {
    for (SeasonLadder* ladder : SeasonLadders())
        MemDelete(ladder);
    SeasonLadders().Clear();
}
