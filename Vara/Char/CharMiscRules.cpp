// Small character constants used by single callers.

#include "Vara/Char/CharMiscRules.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Text/TextApi.h"
#include "Services/File3/FileId.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Char/CharConstRules.h"
#include "Vara/Char/CharSkillConst.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Const/ConstTable.h"
#include "Vara/Content/ContentConfig.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"

namespace {

// Collects small character rules: choice-bit tests, direction vectors, name wrapping, experience,
// ability costs, trait lines and percent health. Words of content records are mostly read through
// one helper that gives 0 for a null or unreadable field, and counted lists through another that
// turns a damaged list into an empty one, so the loops above them simply end. The functions that
// walk lists step by step keep their position in variables of the caller, who must pass them back
// unchanged. Nothing is stored here between calls.
constexpr uint32_t MADLIB_ALL_PROFESSIONS = 14;
// Indexed by profession; entry 0 is a filler that the assert on the profession keeps out of use.
// The values cover bits 5 to 13 once each, between the race bits and bit 14 for all professions.
constexpr uint32_t MADLIB_PROFESSION_BITS[10] = {0, 7, 12, 5, 10, 11, 6, 8, 9, 13};
constexpr uint32_t SLOT_KIND_TEXTS[10] = {47308, 47417, 49365, 47640, 47953, 48719, 47425, 47884, 48370, 49498};
constexpr uint32_t SLOT_KIND_TEXT_NONE = 49789;
constexpr uint32_t CONFIG_CONTENT_LEVEL_LEAD = 180;

}  // namespace

bool ConstCharMadLibBit(uint32_t choiceBits, uint32_t race, uint32_t profession) {
    ASSERTMSG(race < CHAR_RACES, "No valid case for switch variable 'race'");
    ASSERTMSG(profession >= 1 && profession <= 9, "No valid case for switch variable 'profession'");
    // Set bits exclude. A clear race bit allows every profession of that race at once; a set one
    // leaves the decision to the profession bits. With choiceBits 0x81, race 0 is refused for
    // profession 1 (bit 7) but allowed for profession 2 (bit 12), and race 1 is allowed for all.
    if (!(choiceBits >> race & 1))
        return true;
    return !(choiceBits >> MADLIB_ALL_PROFESSIONS & 1) && !(choiceBits >> MADLIB_PROFESSION_BITS[profession] & 1);
}

CharDirection ConstCharDirectionVector(uint32_t direction) {
    // The diagonals with positive y lie 45 degrees off the y axis, those with negative y only 30
    // degrees. Direction 4 is therefore about (0.5, -0.87) and not the opposite of direction 2,
    // about (-0.71, 0.71).
    const float s45 = std::sin(3.14159265f / 4), c45 = std::cos(3.14159265f / 4);
    const float s30 = 0.5f, c30 = std::cos(3.14159265f / 6);
    switch (direction) {
        case 0: return {0, 1};
        case 1: return {s45, c45};
        case 2: return {-s45, c45};
        case 3: return {0, -1};
        case 4: return {s30, -c30};
        case 5: return {-s30, -c30};
        case 6: return {1, 0};
        case 7: return {-1, 0};
        default: ASSERTMSG(false, "No valid case for switch variable 'direction'"); return {0, 0};
    }
}

uint32_t ConstCharSlotKindText(uint32_t kind) { return kind < 10 ? SLOT_KIND_TEXTS[kind] : SLOT_KIND_TEXT_NONE; }

bool ConstCharCheckRank(uint32_t type, uint32_t rank) {
    const uint32_t needed = rank == 0 ? 4 : rank <= 3 ? 9 : rank == 4 ? 1 : 12;
    return type == needed;
}

uint32_t ConstCharDistanceLimit() { return CharWorld().IsCurrentMapNonDefaultMode() ? 6000 : 5000; }

float ConstCharContentExperience(uint32_t earnedLevel, uint32_t level, float factor) {
    ASSERT(earnedLevel <= CHAR_MAX_LEVEL_PLAYER);
    const int32_t lead = ContentConfigGetInteger(CONFIG_CONTENT_LEVEL_LEAD);
    // Signed 64-bit arithmetic lets a negative lead go below zero instead of wrapping. With
    // earnedLevel 10 and lead 5, content of level 20 counts as 15 and content of level 12 stays
    // 12.
    const int64_t reach = int64_t{earnedLevel} + lead;
    // The table ends at the highest level: a lead past it counts as that level.
    int64_t l = reach < level ? reach : level;
    if (l < 0)
        l = 0;
    // The step below also reads the entry after l, so l has to stop one short of the highest
    // level.
    if (l > CHAR_MAX_LEVEL_MAX - 1)
        l = CHAR_MAX_LEVEL_MAX - 1;
    // Takes the difference of two neighbouring table entries, which is the experience between
    // level at and the next.
    const auto step = [](int64_t at) {
        return static_cast<float>(ConstGetExperienceForContent(static_cast<unsigned>(at + 1)) -
                                  ConstGetExperienceForContent(static_cast<unsigned>(at)));
    };
    float base = step(l);
    // Content below the earned level gets a lower bound from the earned level's own step. If that
    // step is 400, the scale 0.5 and the content's step 100, the bound of 200 replaces the 100.
    if (l < earnedLevel) {
        const float floor = std::ceil(step(earnedLevel) * ConstCharExperienceScale(earnedLevel, static_cast<uint32_t>(l)));
        if (base < floor)
            base = floor;
    }
    return base * factor;
}

uint32_t ConstCharContentExperienceRounded(uint32_t earnedLevel, uint32_t level, float factor) {
    const float experience = ConstCharContentExperience(earnedLevel, level, factor);
    // Converting a negative float to unsigned is undefined, so anything not above zero, NaN
    // included, becomes 0. Fractions round up, so 0.2 gives 1.
    return experience > 0.0f ? static_cast<uint32_t>(std::ceil(experience)) : 0;
}

TextCoded ConstCharDecorateName(TextCoded undecoratedCodedName, uint32_t speciesFlags) {
    ASSERTMSG(undecoratedCodedName.words, "undecoratedCodedName");
    ASSERTMSG(TextValidateCoded(undecoratedCodedName.words), "TextValidateCoded(undecoratedCodedName)");
    // Tested before the wrappers, so this flag wins over all of them.
    if (speciesFlags & 0x80000)
        return undecoratedCodedName;
    // The order is the priority, and only one wrapper is applied: flags 0x22 use the text of flag
    // 2, not that of 0x20.
    static constexpr uint32_t WRAPPERS[][2] = {{0x800, 46530}, {2, 47446}, {0x20, 251146}, {0x20000000, 49265}};
    for (const auto& [flag, text] : WRAPPERS) {
        if (speciesFlags & flag)
            return TextEncodeStrWithParams(text, {TextParam::Coded(13, undecoratedCodedName)});
    }
    return undecoratedCodedName;
}

namespace {

// A result of 0 may be a stored zero, a null record or a field outside the arena; callers cannot
// tell these apart.
uint32_t MiscWord(const void* record, uint32_t offset) {
    const uint8_t* field = record ? ContentArenaRange(ContentArenaOffsetOf(record) + offset, 4) : nullptr;
    return field ? BytesLoadLe32(field) : 0;
}

uint32_t StorylineFlags(const void* storylineDef) {
    // The storyline holds only the arena offset of a second record that carries the flags. The
    // size asked for ends just after the flag word, so a record too short for it counts as having
    // no flags.
    const void* record = ContentArenaRange(MiscWord(storylineDef, ContentSchema::STORYLINE_RECORD),
                                           ContentSchema::STORYLINE_FLAGS + 4);
    return record ? MiscWord(record, ContentSchema::STORYLINE_FLAGS) : 0;
}

}  // namespace

uint32_t ConstCharAbilityCost(const void* ability, uint32_t fromLevel, uint32_t toLevel) {
    ASSERTMSG(ability, "ability");
    ASSERT(fromLevel < toLevel);
    const uint32_t count = MiscWord(ability, ContentSchema::ABILITY_LEVEL_COUNT);
    // The levels are the content's: a caller asking past them gets the cost of those there are.
    if (!DATA_CHECK_OK(toLevel <= count, "ability: level %u of %u", toLevel, count))
        toLevel = count;
    const uint8_t* levels =
        ContentArenaRange(MiscWord(ability, ContentSchema::ABILITY_LEVELS), count * ContentSchema::ABILITY_LEVEL_BYTES);
    // An ability without levels may have no array. That is accepted because toLevel is then 0 and
    // the loop never touches the null pointer.
    DATA_CHECK(levels || !count, 0, "ability: %u levels outside the content", count);
    uint32_t cost = 0;
    // Going from level 1 to 3 adds the costs of entries 1 and 2. If toLevel was lowered to
    // fromLevel or below, the loop does not run and the cost is 0.
    for (uint32_t level = fromLevel; level < toLevel; ++level)
        cost += BytesLoadLe32(levels + level * ContentSchema::ABILITY_LEVEL_BYTES + ContentSchema::ABILITY_LEVEL_COST);
    return cost;
}

const void* ConstCharFindType274ByValue(uint32_t value) {
    const Content::CContext* content = ContentContext();
    uint32_t cursor = 0;
    // The cursor starts anew on each call, so a search always begins at the first record, and
    // without a content context it ends at once. An unreadable value field reads as 0 and
    // therefore matches a search for 0.
    while (const void* record = content ? content->GetNext(274, &cursor) : nullptr) {
        if (MiscWord(record, ContentSchema::TYPE274_VALUE) == value)
            return record;
    }
    return nullptr;
}

int32_t ConstCharListIndexOf(const void* entries, uint32_t count, uint32_t value) {
    const uint8_t* list = static_cast<const uint8_t*>(entries);
    // A null list gives -1. The count must fit the memory behind entries, as no arena range is
    // checked here, and among duplicates the first index wins.
    for (uint32_t i = 0; list && i < count; ++i) {
        if (BytesLoadLe32(list + i * 36 + 4) == value)
            return static_cast<int32_t>(i);
    }
    return -1;
}

bool ConstCharStorylineFlag(const void* storylineDef, uint32_t bit) {
    ASSERT(bit < 3);
    return StorylineFlags(storylineDef) >> bit & 1;
}
bool ConstCharStorylineAnyFlag(const void* storylineDef) { return (StorylineFlags(storylineDef) & 7) != 0; }

namespace {

// Counts from this value up are treated as damage. The bound also keeps count times element size
// within 32 bits for elements of up to 64 KiB.
constexpr uint32_t MAX_MISC_LIST = 0x10000;
constexpr uint32_t CURSOR_STEPS[3] = {0, 4, 15};

// The elements of a counted list of a record, or null (count 0) when absent or damaged.
const uint8_t* MiscList(const void* record, uint32_t slot, uint32_t countAt, uint32_t bytes, uint32_t* count) {
    *count = MiscWord(record, countAt);
    // An empty list is normal, so it returns before the data check below can report it.
    if (!*count)
        return nullptr;
    const uint8_t* elements =
        *count < MAX_MISC_LIST ? ContentArenaRange(MiscWord(record, slot), *count * bytes) : nullptr;
    // The count is cleared together with the null result, so callers can loop on the count alone
    // without testing the pointer.
    if (!DATA_CHECK_OK(elements, "content list of %u elements unusable", *count))
        *count = 0;
    return elements;
}

}  // namespace

const void* ConstCharProfessionLineNext(const void* professionDef, uint32_t* line, uint32_t* entry) {
    using namespace ContentSchema;
    ASSERTMSG(line && entry, "lineIndex && entryIndex");
    uint32_t lineCount;
    const uint8_t* lines =
        MiscList(professionDef, PROFESSION_LINES, PROFESSION_LINE_COUNT, PROFESSION_LINE_BYTES, &lineCount);
    // The entry index goes back to 0 only when the line advances. With lines of 2, 0 and 1 entries
    // from (0, 0), the calls leave (0, 1), (0, 2) and (2, 1), and the fourth returns null.
    for (; *line < lineCount; ++*line, *entry = 0) {
        const void* current = lines + *line * PROFESSION_LINE_BYTES;
        uint32_t entryCount;
        const uint8_t* entries = MiscList(current, PROFESSION_LINE_ENTRIES, PROFESSION_LINE_ENTRY_COUNT,
                                          PROFESSION_ENTRY_BYTES, &entryCount);
        if (*entry < entryCount)
            return entries + (*entry)++ * PROFESSION_ENTRY_BYTES;
    }
    return nullptr;
}

const void* CharProfessionNextTrait(const void* professionDef, uint32_t* line, uint32_t* entry,
                                    const void** traitLine) {
    using namespace ContentSchema;
    uint32_t lineCount;
    const uint8_t* lines =
        MiscList(professionDef, PROFESSION_LINES, PROFESSION_LINE_COUNT, PROFESSION_LINE_BYTES, &lineCount);
    // The cursor has already moved past the entry, so skipping one without a trait cannot loop
    // forever.
    while (const void* current = ConstCharProfessionLineNext(professionDef, line, entry)) {
        const void* trait = ContentArenaRange(MiscWord(current, PROFESSION_ENTRY_TRAIT), TRAIT_DISPLAY_BYTES);
        if (!trait)
            continue;
        // This relies on ConstCharProfessionLineNext leaving *line on the line of the entry it
        // returned, moving on only in a later call. Advancing it sooner would pair the trait with
        // the wrong line.
        if (traitLine)
            *traitLine = *line < lineCount ? lines + *line * PROFESSION_LINE_BYTES : nullptr;
        return trait;
    }
    if (traitLine)
        *traitLine = nullptr;
    return nullptr;
}

uint32_t CharProfessionLineType(const void* traitLine) {
    return traitLine ? MiscWord(traitLine, ContentSchema::PROFESSION_LINE_TYPE) : 0;
}

int32_t ConstCharHealthPercentValue(uint32_t profession, uint32_t level, const void* skillFact) {
    using namespace ContentSchema;
    ASSERTMSG(skillFact, "skillFact");
    if (MiscWord(skillFact, SKILL_FACT_FIXED))
        return 0;
    const uint8_t* record = ContentArenaRange(MiscWord(skillFact, SKILL_FACT_RECORD), FACT_RECORD_BYTES);
    DATA_CHECK(record, 0, "skill fact without its record");
    float percent;
    // The bytes are copied because the record is a byte pointer with no promise of float
    // alignment.
    std::memcpy(&percent, record + FACT_RECORD_PERCENT, 4);
    const float health =
        static_cast<float>(ConstCharProfessionHealth(profession, level) + ConstCharAttributeAtLevel(level, 0) * 10);
    // The percent is a whole number, not a fraction: health 15000 and percent 20 give 3000.
    const float value = health * percent * 0.01f;
    // A damaged percent must not overflow the conversion.
    DATA_CHECK(std::isfinite(value) && std::fabs(value) < 2.0e9f, 0, "skill fact: percent %f", percent);
    // Rounds to the nearest integer, halves away from zero. The bound of 2.0e9 above lies under
    // the int32 maximum of 2147483647, so the cast fits.
    return static_cast<int32_t>(std::lround(value));
}

const void* ConstCharFirstFlaggedEntry(const void* listRecord) {
    using namespace ContentSchema;
    uint32_t count;
    const uint8_t* entries = MiscList(listRecord, FLAGGED_ENTRIES, FLAGGED_ENTRY_COUNT, FLAGGED_ENTRY_BYTES, &count);
    for (uint32_t i = 0; i < count; ++i) {
        if (BytesLoadLe32(entries + i * FLAGGED_ENTRY_BYTES + FLAGGED_ENTRY_FLAGS) & 4)
            return entries + i * FLAGGED_ENTRY_BYTES;
    }
    return nullptr;
}

uint32_t ConstCharCursorNext(uint32_t* cursor) {
    ASSERTMSG(cursor, "cursor");
    // The step is taken before the cursor moves, and the cursor stops at 2: 0 gives 0, 1 gives 4,
    // and 2 or more gives 15 without further change.
    const uint32_t step = *cursor < 2 ? *cursor : 2;
    if (*cursor < 2)
        ++*cursor;
    return CURSOR_STEPS[step];
}

const void* ConstCharEntryForFile(const void* entries, uint32_t count, uint32_t fileId) {
    using namespace ContentSchema;
    const uint8_t* list = static_cast<const uint8_t*>(entries);
    // A fileId of 0 or a null list ends the search before the first entry.
    for (uint32_t i = 0; list && fileId && i < count; ++i) {
        const char16_t* name = ContentArenaText(BytesLoadLe32(list + i * FILE_ENTRY_BYTES + FILE_ENTRY_FILE));
        // Entries whose name cannot be read are skipped; the others are compared by converted id,
        // not by text.
        if (name && FileConvertPathToId(name, nullptr) == fileId)
            return list + i * FILE_ENTRY_BYTES;
    }
    return nullptr;
}

bool ConstCharIsItemParameterKind(uint32_t kind) { return kind == 11 || kind == 25 || kind == 33 || kind == 49; }
// Not the opposite of ConstCharIsItemParameterKind: the two share only kind 11, and kind 25, for
// example, passes both.
bool ConstCharIsNotKind3_4_11_17(uint32_t kind) { return kind != 3 && kind != 4 && kind != 11 && kind != 17; }
bool ConstCharTypeIsNot3Or6(uint32_t type) { return type != 3 && type != 6; }
bool ConstCharValueBelow5(uint32_t value) { return value < 5; }
bool ConstCharValueAtMost9(uint32_t value) { return value <= 9; }
