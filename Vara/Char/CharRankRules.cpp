// Trait, skill, rank and reward-track rules over content records and the
// configuration table.

#include "Vara/Char/CharRankRules.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Char/CharTraitConst.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Const/ConstTable.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentConfig.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentValue.h"

namespace {

using namespace ContentSchema;

// Answers character rules by reading fields out of content records at byte offsets, with the
// configuration table supplying tunable numbers and configured skills. Field and list reads are
// range-checked against the content arena, and damaged data mostly falls back to 0, null or an
// empty list. The PvP rank functions share one walk over the rank ranges and differ only in the
// visitor they pass. Reward tracks and their decay start from the single PvP or world-versus-world
// definition. Nothing is cached here, so a call sees the content as it is at that moment.
constexpr uint32_t TRAIT_TYPE_WEAPONS = 2;
constexpr uint32_t TRAIT_GUIDE_ITEM_TYPE = 14;
constexpr uint32_t PROFICIENCY_START = 0x60000;
// Tier 0 has no configuration entry and is worth 0 points.
constexpr uint32_t TIER_POINT_ENTRIES[4] = {0, 606, 608, 610};
constexpr uint32_t NO_ENTRY = 0;
// Indexed by skill type; types 9, 17, 18, 22 and 23 have no configured skill.
constexpr uint32_t SKILL_TYPE_ENTRIES[24] = {548, 539, 534, 535, 533, 536, 538, 541, 542, NO_ENTRY, 543, 544,
                                             547, 537, 549, 551, 545, NO_ENTRY, NO_ENTRY, 540, 546, 550,
                                             NO_ENTRY, NO_ENTRY};
constexpr uint32_t SKILL_VALUE_KIND = 48;
constexpr uint32_t CONFIGURED_SKILL_KIND = 47;
constexpr uint32_t SKILL_LOCALE_BITS[3] = {26, 28, 29};
constexpr uint32_t SKILL_BLOCKING_FIELD = 64;
constexpr uint32_t DESCRIPTION_FLAGS_BYTE = DESCRIPTION_FLAGS;
constexpr uint32_t PVP_TYPE = PVP_DEFINITION_TYPE;
constexpr uint32_t WVW_TYPE = 62;
constexpr uint32_t TEXT_NONE = 49789;
constexpr uint32_t MAX_LIST = 0x10000;

// A field outside the arena reads as 0, which callers can't tell from a stored 0.
uint32_t RankWord(const void* record, uint32_t offset) {
    const uint8_t* field = ContentArenaRange(ContentArenaOffsetOf(record) + offset, 4);
    return field ? BytesLoadLe32(field) : 0;
}

// A counted list of a record: its elements, or null (count 0) when absent or damaged.
const uint8_t* List(const void* record, uint32_t slot, uint32_t countAt, uint32_t bytes, uint32_t* count) {
    *count = record ? RankWord(record, countAt) : 0;
    // A count of 0 is an ordinary empty list and leaves before the data check below.
    if (!*count)
        return nullptr;
    // The limit is tested before the multiplication, so that count * bytes can't wrap in 32 bits
    // for elements of up to 65536 bytes and pass the range check with too small a size.
    const uint8_t* elements = *count < MAX_LIST ? ContentArenaRange(RankWord(record, slot), *count * bytes) : nullptr;
    // Clearing the count lets callers loop on it without testing the pointer.
    if (!DATA_CHECK_OK(elements, "content list of %u elements unusable", *count))
        *count = 0;
    return elements;
}

// The single record of a kind; null with none, and with more than one.
const void* Single(uint32_t type, uint32_t bytes) {
    const Content::CContext* content = ContentContext();
    if (!content)
        return nullptr;
    DATA_CHECK(content->Count(type) <= 1, nullptr, "content type %u: %u single records", type, content->Count(type));
    uint32_t cursor = 0;
    const void* record = content->GetNext(type, &cursor);
    // The whole record must lie in the arena, not just its start, before callers read fields from
    // it.
    return record && ContentArenaRange(ContentArenaOffsetOf(record), bytes) ? record : nullptr;
}

const void* ConfiguredRecord(uint32_t entry, uint32_t kind) {
    const ContentValueCell* cell = entry == NO_ENTRY ? nullptr : ContentConfigGetValue(entry);
    return cell ? ContentValueGetRecord(*cell, kind) : nullptr;
}

void ChangeProficiencies(const void* trait, uint32_t* mainhand, uint32_t* offhand, bool add) {
    ASSERTMSG(trait, "traitDef");
    ASSERTMSG(mainhand, "proficiencyMaskMainhand");
    ASSERTMSG(offhand, "proficiencyMaskOffhand");
    // A trait of another type leaves both masks as they were.
    if (RankWord(trait, TRAIT_TYPE) != TRAIT_TYPE_WEAPONS)
        return;
    uint32_t count;
    const uint8_t* weapons = List(trait, TRAIT_WEAPONS, TRAIT_WEAPON_COUNT, TRAIT_WEAPON_BYTES, &count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* weapon = weapons + i * TRAIT_WEAPON_BYTES;
        const uint32_t type = BytesLoadLe32(weapon + TRAIT_WEAPON_TYPE);
        // Shifting a 32-bit value by 32 or more is undefined, so such a weapon is skipped while
        // the rest of the list still applies.
        if (!DATA_CHECK_OK(type < 32, "trait weapon type %u", type))
            continue;
        // Flag bit 0 picks the off-hand mask. Weapon type 5 sets or clears bit 0x20. The masks
        // hold no counts, so removing a trait clears a type even if another trait, or the starting
        // mask, also granted it.
        uint32_t* mask = BytesLoadLe32(weapon + TRAIT_WEAPON_FLAGS) & 1 ? offhand : mainhand;
        *mask = add ? *mask | 1u << type : *mask & ~(1u << type);
    }
}

// Walks the PvP rank ranges; the visitor answers true to stop.
template <class F>
bool ForEachRange(F visit) {
    uint32_t count;
    const uint8_t* ranges = List(Single(PVP_TYPE, PVP_RECORD_BYTES), PVP_RANKS, PVP_RANK_COUNT, RANK_BYTES, &count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* range = ranges + i * RANK_BYTES;
        const uint32_t first = BytesLoadLe32(range + RANK_FIRST), last = BytesLoadLe32(range + RANK_LAST);
        // Reversed ranges are dropped before the span is computed, because last - first would wrap
        // to a huge rank count.
        if (!DATA_CHECK_OK(last >= first, "PvP rank range %u: ranks %u to %u", i, first, last))
            continue;
        // Both ends belong to the range: ranks 1 to 9 at 500 points each span 4500. The rank count
        // is widened first so that the product is formed in 64 bits.
        const uint64_t span = uint64_t{last - first + 1} * BytesLoadLe32(range + RANK_POINTS);
        if (visit(i, range, first, last, span))
            return true;
    }
    return false;
}

}  // namespace

bool ConstCharTraitUnlocked(uint32_t level, uint32_t profession, uint32_t race, uint32_t sex, const void* trait) {
    ASSERTMSG(level > 0 && level <= CHAR_MAX_LEVEL_PLAYER, "characterLevel > 0 && characterLevel <= CHAR_MAX_LEVEL_PLAYER");
    ASSERTMSG(profession < CHAR_PROFESSION_MONSTER, "profession < CHAR_PROFESSION_MONSTER");
    ASSERTMSG(race < CHAR_RACES, "race < CHAR_RACES");
    ASSERTMSG(sex < CHAR_SEXES, "sex < CHAR_SEXES");
    ASSERTMSG(trait, "traitDef");
    // Reaching the unlock level exactly is enough, and an unlock level of 0 holds nobody back; the
    // trait may still exclude the profession.
    return level >= RankWord(trait, TRAIT_UNLOCK_LEVEL) && !ConstCharTraitExcludesProfession(profession, trait);
}

uint32_t ConstCharTraitTierPoints(uint32_t tier) {
    ASSERT(tier < 4);
    if (!TIER_POINT_ENTRIES[tier])
        return 0;
    const int32_t points = ContentConfigGetInteger(TIER_POINT_ENTRIES[tier]);
    // A negative number is refused here, since the unsigned result would turn it into a huge cost.
    DATA_CHECK(points >= 0, 0, "trait tier %u: %d points", tier, points);
    return static_cast<uint32_t>(points);
}

uint32_t ConstCharTraitPointsAtLevel(uint32_t level) { return static_cast<uint32_t>(ConstGetPlayerTraitPoints(level)); }

void ConstCharTraitAddProficiencies(const void* trait, uint32_t* mainhand, uint32_t* offhand) {
    ChangeProficiencies(trait, mainhand, offhand, true);
}
void ConstCharTraitRemoveProficiencies(const void* trait, uint32_t* mainhand, uint32_t* offhand) {
    ChangeProficiencies(trait, mainhand, offhand, false);
}
// Both masks are overwritten, not extended: they start with the bits of weapon types 17 and 18
// (0x60000), and the traits' weapons are added to that. As adding only sets bits, the order of the
// traits doesn't matter.
void ConstCharTraitProficiencies(const void* const* traits, uint32_t count, uint32_t* mainhand, uint32_t* offhand) {
    *mainhand = *offhand = PROFICIENCY_START;
    for (uint32_t i = 0; i < count; ++i)
        ConstCharTraitAddProficiencies(traits[i], mainhand, offhand);
}

bool ConstCharTraitGuideUsable(const void* guide, const ICharTraitGuideOwner& character, bool* alreadyUnlocked) {
    ASSERTMSG(guide && RankWord(guide, ITEM_TYPE) == TRAIT_GUIDE_ITEM_TYPE,
              "guide->GetItemType() == Content::ITEM_TYPE_TRAIT_GUIDE");
    ASSERTMSG(alreadyUnlocked, "alreadyUnlocked");
    *alreadyUnlocked = false;
    if (!character.ItemTestPasses(guide))
        return false;
    // Without the account flag the item test alone decides, and *alreadyUnlocked stays false
    // whatever the character has learned.
    if (!character.AccountConfigFlag47())
        return true;
    uint32_t fail = 0;
    // Only these two failure bits block the guide here; other failed rules are ignored. A
    // character without item rules can't use it either.
    if (!character.GetItemRuleFailures(guide, &fail) || (fail & (0x0040 | 0x0200)))
        return false;
    const void* trait = ContentArenaRange(RankWord(guide, ITEM_TYPE_DATA), TRAIT_RECORD_BYTES);
    // The guide names its trait in content: one without a trait teaches nothing.
    DATA_CHECK(trait, false, "trait guide %u: no trait", RankWord(guide, RECORD_DATA_ID));
    *alreadyUnlocked = character.IsTraitUnlocked(trait);
    // The unlock test comes last, so *alreadyUnlocked is true only when every earlier test has
    // passed.
    return !*alreadyUnlocked;
}

bool ConstCharSkillLocaleFlag(uint32_t locale, const void* skill) {
    ASSERTMSG(skill, "skillDef");
    ASSERTMSG(locale < 3, "No valid case for switch variable 'charLocale'");
    // Locales 0, 1 and 2 read bits 26, 28 and 29 of the skill's flags.
    return RankWord(skill, SKILL_FLAGS) >> SKILL_LOCALE_BITS[locale] & 1;
}

bool ConstCharSkillUsable(bool flag, const void* skill) {
    ASSERTMSG(skill, "skillDef");
    // A nonzero blocking field rules the skill out in either case, while flag bit 0x1000 counts
    // only when the caller passes true.
    if (RankWord(skill, SKILL_BLOCKING_FIELD) || (flag && (RankWord(skill, SKILL_FLAGS) & 0x1000)))
        return false;
    // The description is optional: a skill without a readable one stays usable. The extra byte in
    // the length makes the range take in the flags byte itself.
    const uint8_t* description = ContentArenaRange(RankWord(skill, SKILL_DESCRIPTION), DESCRIPTION_FLAGS_BYTE + 1);
    return !description || !(description[DESCRIPTION_FLAGS_BYTE] & 2);
}

const void* ConstCharSkillTypeConfigured(uint32_t skillType) {
    ASSERT(skillType < 24);
    // A type without an entry gives null and makes no configuration lookup.
    return ConfiguredRecord(SKILL_TYPE_ENTRIES[skillType], SKILL_VALUE_KIND);
}
const void* ConstCharConfiguredSkill() { return ConfiguredRecord(47, CONFIGURED_SKILL_KIND); }
const void* ConstCharOrderSkill() { return ConfiguredRecord(530, CONFIGURED_SKILL_KIND); }
bool ConstCharIsOrderSkill(const void* skill) {
    // Null is ruled out first, because an entry without a record also yields null and would
    // compare equal to it.
    return skill && (skill == ConfiguredRecord(555, CONFIGURED_SKILL_KIND) ||
                     skill == ConfiguredRecord(556, CONFIGURED_SKILL_KIND));
}

uint32_t ConstCharPvpRankName(uint64_t points) {
    uint32_t name = TEXT_NONE;
    ForEachRange([&](uint32_t, const uint8_t* range, uint32_t, uint32_t, uint64_t span) {
        // The comparison is strict, so a total equal to the span belongs to the next range. With a
        // first span of 4500, 4499 points name the first range and 4500 go on to the second with 0
        // left.
        if (points < span) {
            name = BytesLoadLe32(range + RANK_NAME_TEXT);
            return true;
        }
        points -= span;
        return false;
    });
    return name;
}

uint32_t ConstCharPvpRankFromPoints(uint64_t points, uint64_t* pointsInRank) {
    uint32_t rank = 0;
    *pointsInRank = 0;
    const bool found = ForEachRange([&](uint32_t, const uint8_t* range, uint32_t first, uint32_t last, uint64_t span) {
        const uint32_t per = BytesLoadLe32(range + RANK_POINTS);
        // With ranks 1 to 9 at 500 points each, 1200 points give rank 1 + 2 = 3 and 200 left over.
        // A range worth 0 points per rank has a span of 0 and is passed over, so the division
        // never sees a zero.
        if (points < span && per) {
            rank = first + static_cast<uint32_t>(points / per);
            *pointsInRank = points % per;
            return true;
        }
        points -= span;
        // Points beyond every range leave the last usable range's top rank, with 0 points in it.
        // Without any range the rank stays 0.
        rank = last;
        return false;
    });
    (void)found;
    return rank;
}

uint64_t ConstCharPvpPointsForRank(uint32_t rank) {
    uint64_t before = 0, result = 0;
    ForEachRange([&](uint32_t, const uint8_t* range, uint32_t first, uint32_t last, uint64_t span) {
        // Turns a rank back into the total at which it begins: the full spans of the earlier
        // ranges plus the ranks before it in its own. Rank 3 in a first range of 500 points per
        // rank gives 2 * 500 = 1000. A rank in no range gives 0, the same as the first rank.
        if (rank >= first && rank <= last) {
            result = before + uint64_t{rank - first} * BytesLoadLe32(range + RANK_POINTS);
            return true;
        }
        before += span;
        return false;
    });
    return result;
}

int32_t ConstCharPvpRankRange(uint32_t rank) {
    if (rank < 2)
        rank = 1;
    int32_t index = -1;
    ForEachRange([&](uint32_t i, const uint8_t*, uint32_t first, uint32_t last, uint64_t) {
        // The index is the position in the content list, so ranges the walk skips as damaged still
        // count. If ranges overlap, the first match wins.
        if (rank >= first && rank <= last)
            index = static_cast<int32_t>(i);
        return index >= 0;
    });
    return index;
}

uint32_t ConstCharPvpRankRangeName(uint32_t rank) {
    if (rank < 2)
        rank = 1;
    uint32_t name = 0;
    ForEachRange([&](uint32_t, const uint8_t* range, uint32_t first, uint32_t last, uint64_t) {
        if (rank < first || rank > last)
            return false;
        name = BytesLoadLe32(range + RANK_NAME_TEXT);
        return true;
    });
    return name;
}

// Only the PvP and world-versus-world games have lists; any other value counts 0, as does a
// missing or damaged definition.
uint32_t ConstCharCountOfRewardTrackList(uint32_t game) {
    uint32_t count = 0;
    if (game == CHAR_REWARD_PVP)
        List(Single(PVP_TYPE, PVP_RECORD_BYTES), PVP_TRACKS, PVP_TRACK_COUNT, 4, &count);
    else if (game == CHAR_REWARD_WVW)
        List(Single(WVW_TYPE, WVW_RECORD_BYTES), WVW_TRACKS, WVW_TRACK_COUNT, 4, &count);
    return count;
}

const void* ConstCharListOfRewardTrack(uint32_t game, uint32_t index) {
    uint32_t count = 0;
    const uint8_t* list = nullptr;
    if (game == CHAR_REWARD_PVP)
        list = List(Single(PVP_TYPE, PVP_RECORD_BYTES), PVP_TRACKS, PVP_TRACK_COUNT, 4, &count);
    else if (game == CHAR_REWARD_WVW)
        list = List(Single(WVW_TYPE, WVW_RECORD_BYTES), WVW_TRACKS, WVW_TRACK_COUNT, 4, &count);
    // The index must be below what ConstCharCountOfRewardTrackList gives for the same game. For a
    // game without a list no index passes.
    ASSERTMSG(index < count, "index < m_count");
    // The list holds 4-byte arena offsets. Only the track's header is range-checked here, not the
    // rest of its record.
    return ContentArenaRange(BytesLoadLe32(list + index * 4), RECORD_HEADER_BYTES);
}

bool ConstCharIsRewardTrackAllowed(uint32_t game) {
    // Only world-versus-world tracks can be switched off, by any nonzero server value.
    return game != CHAR_REWARD_WVW || CharWorld().GetServerValue("DisableRewardTrackWvw") == 0;
}

uint32_t ConstCharDecayedRewardTrackValue(uint64_t time, uint64_t now, bool* active, uint32_t value) {
    const void* wvw = Single(WVW_TYPE, WVW_RECORD_BYTES);
    // A time at or after now means nothing has decayed yet; the test also keeps now - time from
    // wrapping below.
    if (!wvw || time >= now)
        return value;
    const uint32_t period = RankWord(wvw, WVW_DECAY_PERIOD_MS);
    // The definition's period divides: without one nothing decays.
    DATA_CHECK(period, value, "world-versus-world definition: decay period 0");
    // A 32-bit rate times a 64-bit time can exceed 64 bits, hence the wide type. Multiplying
    // before dividing keeps the fraction: rate 10 per 60000 ms over 90000 ms decays 15, so a value
    // of 100 becomes 85.
    const unsigned __int128 decay = static_cast<unsigned __int128>(RankWord(wvw, WVW_DECAY_RATE)) * (now - time) / period;
    // Compared in the wide type, so the narrowing below only sees a decay smaller than the value.
    // *active is written only here; the caller sets it beforehand.
    if (decay >= value) {
        *active = false;
        return 0;
    }
    return value - static_cast<uint32_t>(decay);
}
