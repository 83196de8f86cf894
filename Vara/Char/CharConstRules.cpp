// Character constants over content and the configuration table.

#include "Vara/Char/CharConstRules.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Char/CharEquipment.h"
#include "Vara/Const/ConstTable.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentConfig.h"
#include "Vara/Content/ContentSchema.h"

namespace {

using namespace ContentSchema;

// Character rules whose numbers come from content records and configuration values are computed
// here, some of them varied by the kind of map. Records are found by Guid, by configuration index
// or by walking a content type, then read through range-checked offsets. The map questions go to
// one shared world query, which a caller installs with CharSetWorldQuery and which has a built-in
// fallback. When content is absent the functions give a neutral answer, such as an open slot, the
// unscaled health table, start level 1 or 0. The level-restriction functions share a single
// element lookup, so they agree on what counts as no restriction.
constexpr uint32_t PROFESSION_DEF_TYPE = 255;
constexpr uint32_t RESTRICTIONS_TYPE = 116;
constexpr uint32_t ATTRIBUTE_LAYOUT_TYPE = 203;
constexpr uint32_t CONFIG_RESTRICTIONS = 50;
constexpr uint32_t CONFIG_ATTRIBUTE_LAYOUT = 310;
constexpr uint32_t CONFIG_CRITICAL_BASE = 67;
constexpr uint32_t ELITE_RESTRICTION = 50;
constexpr uint32_t FIRST_SPECIALIZATION_RESTRICTION = 51;
constexpr uint32_t WVW_PROGRESS_TYPE = 64;
constexpr uint32_t TRAINING_TYPE = 58;
constexpr uint32_t TRAINING_VALUE_KIND = 324;
// An upper bound on element counts read from content, tested before an array's elements are used.
constexpr uint32_t MAX_ELEMENTS = 0x10000;

// Each Guid is written as four 32-bit words and copied byte for byte into a Guid for the lookup,
// so the words must stay in memory order.
constexpr uint32_t WVW_PROGRESS_GUID[4] = {0xDAD1B0EA, 0x40D08B27, 0x5DF46EA7, 0xA39535D4};
constexpr uint32_t WVW_RANK_GUID[4] = {0xE57BC796, 0x4B2517EC, 0x2B1E549A, 0xAC2EC1E9};
constexpr uint32_t TRAINING_GUID[4] = {0x2F9DFCDD, 0x44449BD5, 0xF7FFE69B, 0xFC95784E};
constexpr uint32_t TRAINING_VALUE_GUID[4] = {0xE9BE3156, 0x44A0F1D0, 0x21E57BA2, 0xE55594D5};
constexpr uint32_t TRAINING_STATE_VALUE_GUID[4] = {0xD605C9DE, 0x41B2677C, 0x335991A5, 0x633E7669};
constexpr uint32_t START_LEVEL_GUID[4] = {0xE54EADC9, 0x432DBE56, 0x8C5B518B, 0xB4AFCF79};
// Indexed by race, so the rows follow the race numbers.
constexpr uint32_t RACE_START_LEVEL_GUIDS[CHAR_RACES][4] = {
    {0xD5B36338, 0x4B2AE543, 0xF0E346BF, 0x725B9BA6}, {0x1CA404A6, 0x45A05F45, 0xB44143A4, 0x95ADB01E},
    {0x4E496857, 0x4BD4E880, 0xCECE7D8F, 0xC5DE7BF6}, {0xF7D7BAF4, 0x41BA8609, 0xB168B3B7, 0xDAB6E6A1},
    {0x89545E3E, 0x4CF32E7F, 0x71F18FA1, 0xA6EB6617}};

// Answers the map questions while no query is installed: default mode, not WvW, neither public nor
// tutorial. Having no configuration context is not neutral everywhere, since
// ConstCharAttributeAtLevel then picks the alternate table.
class CAbsentWorld final : public ICharWorldQuery {
public:
    bool IsCurrentMapNonDefaultMode() const override { return false; }
    bool IsCurrentMapWvw() const override { return false; }
    bool IsCurrentMapPublic() const override { return false; }
    bool IsCurrentMapTutorial() const override { return false; }
    bool HasConfigContext() const override { return false; }
    bool ConfigContextFlag1() const override { return false; }
    uint32_t GetServerValue(const char*) const override { return 0; }
};
constinit CAbsentWorld s_absentWorld;
// Borrowed, not owned: an installed query must stay alive until it is replaced. Null selects
// s_absentWorld.
constinit const ICharWorldQuery* s_world = nullptr;

// A field outside the arena reads as 0, and so does a Float built on it.
uint32_t Word(const void* record, uint32_t offset) {
    const uint8_t* field = ContentArenaRange(ContentArenaOffsetOf(record) + offset, 4);
    return field ? BytesLoadLe32(field) : 0;
}
float Float(const void* record, uint32_t offset) {
    const uint32_t bits = Word(record, offset);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The record of that Guid when it has the content type, else null.
const void* RecordOfType(const uint32_t (&words)[4], uint32_t type) {
    const Content::CContext* content = ContentContext();
    if (!content)
        return nullptr;
    Guid guid;
    std::memcpy(&guid, words, sizeof guid);
    const void* record = content->FindByGuid(guid);
    // The Guid alone does not fix the kind of record, so the type word is compared before callers
    // apply that type's offsets.
    return record && Word(record, RECORD_TYPE) == type ? record : nullptr;
}
// The value cell of a configuration record (type 127) found by Guid.
const ContentValueCell* ConfigCell(const uint32_t (&words)[4]) {
    const void* record = RecordOfType(words, Content::CONTENT_TYPE_CONFIGURATION);
    // The range covers the whole cell, so a non-null result can be copied in full by CopyCell.
    return record ? reinterpret_cast<const ContentValueCell*>(
                        ContentArenaRange(ContentArenaOffsetOf(record) + CONFIG_RECORD_VALUE, VALUE_CELL_BYTES))
                  : nullptr;
}
ContentValueCell CopyCell(const ContentValueCell* cell) {
    ContentValueCell copy;
    // Copying the bytes into a local gives the value accessors a proper object, whatever the
    // alignment of the cell in the arena. The cell must not be null.
    std::memcpy(&copy, cell, sizeof copy);
    return copy;
}

// The restriction's element, or null when there is none.
const uint8_t* RestrictionElement(uint32_t restriction) {
    ASSERTMSG(restriction < CHAR_LEVEL_RESTRICTIONS, "restriction < Content::CHAR_LEVEL_RESTRICTIONS");
    const ContentValueCell* cell = ContentConfigGetValue(CONFIG_RESTRICTIONS);
    const void* record = cell ? ContentValueGetRecord(*cell, RESTRICTIONS_TYPE) : nullptr;
    // Checking the full record once means the count and element offset below are read from real
    // bytes, not from Word's zero for a missing field.
    if (!record || !ContentArenaRange(ContentArenaOffsetOf(record), RESTRICTIONS_RECORD_BYTES))
        return nullptr;
    const uint32_t count = Word(record, RESTRICTIONS_COUNT);
    DATA_CHECK(count < MAX_ELEMENTS, nullptr, "level restrictions: %u elements", count);
    // A restriction past the end of the list is ordinary and is not logged; callers treat it as no
    // restriction.
    if (restriction >= count)
        return nullptr;
    // The range is asked for the whole array, so the returned element can be read for
    // RESTRICTION_BYTES without another check.
    const uint8_t* elements = ContentArenaRange(Word(record, RESTRICTIONS_ELEMENTS), count * RESTRICTION_BYTES);
    DATA_CHECK(elements, nullptr, "level restrictions: %u elements outside the content", count);
    return elements + restriction * RESTRICTION_BYTES;
}

bool SlotOpen(uint32_t level, uint32_t restriction) {
    const uint8_t* element = RestrictionElement(restriction);
    // A missing restriction leaves the slot open at every level. Otherwise the required level
    // itself is enough: with 45 required, 44 is closed and 45 is open.
    return !element || level >= BytesLoadLe32(element + RESTRICTION_LEVEL);
}

bool TrainingTest(const ICharTrainingManager* training, const uint32_t (&valueGuid)[4]) {
    const void* record = RecordOfType(TRAINING_GUID, TRAINING_TYPE);
    const ContentValueCell* cell = ConfigCell(valueGuid);
    // The test needs the manager, the training record and the configured value together; lacking
    // one, the training counts as not done.
    if (!training || !record || !cell)
        return false;
    const ContentValueCell value = CopyCell(cell);
    // The type is compared first because ContentValueGetType324 is meant for a value of that kind
    // only.
    return value.type == TRAINING_VALUE_KIND && training->Test(record, ContentValueGetType324(value));
}

}  // namespace

// Returns the query it replaces, so a caller can put that one back afterwards. Passing null goes
// back to the built-in answers.
const ICharWorldQuery* CharSetWorldQuery(const ICharWorldQuery* query) { return std::exchange(s_world, query); }
const ICharWorldQuery& CharWorld() { return s_world ? *s_world : s_absentWorld; }

const void* CharProfessionGetDef(uint32_t profession) {
    const Content::CContext* content = ContentContext();
    uint32_t cursor = 0;
    // Without a content context the loop ends at once and the result is null.
    while (const void* record = content ? content->GetNext(PROFESSION_DEF_TYPE, &cursor) : nullptr) {
        // The first record with this profession decides: if its full length is not within the
        // arena the answer is null, and later records are not tried.
        if (Word(record, PROFESSION_ID) == profession)
            return ContentArenaRange(ContentArenaOffsetOf(record), PROFESSION_RECORD_BYTES) ? record : nullptr;
    }
    return nullptr;
}

bool CharIsProfession5(uint32_t profession) { return profession == 5; }

uint32_t ConstCharProfessionText(uint32_t profession, const void* professionDef) {
    // When bit 0 is set the definition supplies its own text id and the profession number is not
    // looked at. Otherwise the number must lie within the fixed table, which asserts on it.
    if (professionDef && (Word(professionDef, PROFESSION_FLAGS) & 1))
        return Word(professionDef, PROFESSION_NAME_TEXT);
    return ConstCharProfessionTextId(profession);
}

int32_t ConstCharProfessionHealth(uint32_t profession, uint32_t level) {
    ASSERTMSG(profession < CHAR_PROFESSIONS, "profession < CHAR_PROFESSIONS");
    ASSERTMSG(level > 0, "level > 0");
    // Monsters take nine tenths of the monster table, rounded, and return before a definition is
    // looked up.
    if (profession == CHAR_PROFESSION_MONSTER)
        return static_cast<int32_t>(std::lround(ConstGetMonsterHealth(level) * 0.9f));
    const void* def = CharProfessionGetDef(profession);
    // Without its definition the profession has the plain table's health.
    if (!DATA_CHECK_OK(def, "profession %u: no definition", profession))
        return ConstGetPlayerHealth(level);
    const ICharWorldQuery& world = CharWorld();
    // Non-default mode is asked first, so it wins on a map that is also WvW. Each factor is an
    // offset into the definition, not the multiplier itself.
    const uint32_t factor = world.IsCurrentMapNonDefaultMode() ? PROFESSION_HEALTH_NON_DEFAULT
                            : world.IsCurrentMapWvw()          ? PROFESSION_HEALTH_WVW
                                                               : PROFESSION_HEALTH_FACTOR;
    const float health = ConstGetPlayerHealth(level) * Float(def, factor);
    // A zero, negative or NaN product gives 0. A table value of 1000 with a factor of 1.5 gives
    // 1500.
    return health > 0 ? static_cast<int32_t>(static_cast<uint32_t>(std::lround(health))) : 0;
}

int32_t ConstCharProfessionHealthWithBonus(int32_t bonus, uint32_t level, uint32_t profession) {
    // Each bonus point adds 10 health after the profession factor, so the bonus is not scaled: 25
    // points add 250 for every profession.
    return ConstCharProfessionHealth(profession, level) + bonus * 10;
}

int32_t ConstCharMonsterAttribute(uint32_t level, uint32_t rank) {
    return rank < 5 ? ConstGetMonsterAttribute(level) : 0;
}

int32_t ConstCharAttributeAtLevel(uint32_t level, uint32_t rank) {
    if (rank >= 5)
        return 0;
    const ICharWorldQuery& world = CharWorld();
    // The plain table is used only when a configuration context exists and its flag 1 is clear;
    // having no context selects the alternate one.
    return ConstCharAttributeLayoutValue(level, !world.HasConfigContext() || world.ConfigContextFlag1());
}

// Follows three steps: the configuration cell holds the arena offset of the layout record, the
// layout holds the offset of one of two tables, and that table is a value cell describing an
// integer array. Each step is range-checked, and a failure gives 0.
int32_t ConstCharAttributeLayoutValue(uint32_t level, bool alternate) {
    const ContentValueCell* cell = ContentConfigGetValue(CONFIG_ATTRIBUTE_LAYOUT);
    DATA_CHECK(cell && cell->type == ATTRIBUTE_LAYOUT_TYPE, 0, "attribute layout: no record");
    uint32_t slot;
    std::memcpy(&slot, cell->payload, 4);
    const void* layout = ContentArenaRange(slot, ATTRIBUTE_LAYOUT_RECORD_BYTES);
    DATA_CHECK(layout, 0, "attribute layout: record outside the content");
    const uint8_t* table =
        ContentArenaRange(Word(layout, alternate ? ATTRIBUTE_LAYOUT_TABLE_ALT : ATTRIBUTE_LAYOUT_TABLE), VALUE_CELL_BYTES);
    DATA_CHECK(table, 0, "attribute layout: no table");
    // Another kind of cell would have a different payload, so it gives 0 before the payload is
    // read as an array.
    if (BytesLoadLe32(table) != VALUE_KIND_INTEGER_ARRAY)
        return 0;
    // The array's payload is the offset of its values followed by their count.
    const uint32_t count = BytesLoadLe32(table + VALUE_CELL_PAYLOAD + 4);
    const uint8_t* values = ContentArenaRange(BytesLoadLe32(table + VALUE_CELL_PAYLOAD), count * 4);
    // The count is bounded before a value is read, so a count large enough to wrap count * 4 above
    // is rejected here. The level is used directly as the index and must be below the count.
    DATA_CHECK(count < MAX_ELEMENTS && values && level < count, 0, "attribute layout: level %u of %u", level, count);
    return static_cast<int32_t>(BytesLoadLe32(values + level * 4));
}

float ConstCharCriticalChance(int32_t attribute, uint32_t level, float bonus) {
    // Only the part above the level's own attribute value counts; an attribute below it adds
    // nothing rather than lowering the chance.
    const int32_t above = attribute - ConstCharAttributeAtLevel(level, 0);
    // The result is in percent, and the configured base is a fraction. With 1000 points above, a
    // defense of 20, a base of 0.05 and a bonus of 3 it is 50 + 5 + 3 = 58. A negative bonus
    // cannot take it below 0, and there is no upper limit.
    const float chance = (above > 0 ? above : 0) / ConstGetCriticalDefense(level) +
                         ContentConfigGetNumber(CONFIG_CRITICAL_BASE) * 100.0f + bonus;
    return chance > 0.0f ? chance : 0.0f;
}

bool CharIsLevelRestricted(uint32_t restriction, const ICharLevelSubject& character) {
    const uint8_t* element = RestrictionElement(restriction);
    // Characters that are not players are never restricted, nor is anyone when the restriction has
    // no element.
    if (!element || !character.IsPlayer())
        return false;
    // The element chooses which level is judged: a non-zero word means the base level, zero the
    // effective level.
    uint32_t level = BytesLoadLe32(element + RESTRICTION_BASE_LEVEL) ? character.GetBaseLevel()
                                                                      : character.GetEffectiveLevel();
    // Kind 1 lets the account's highest level stand in when it is greater. With 80 required, a
    // level 30 character on an account that reached 80 is unrestricted under kind 1 and restricted
    // under other kinds.
    if (BytesLoadLe32(element + RESTRICTION_KIND) == 1 && character.GetAccountHighestLevel() > level)
        level = character.GetAccountHighestLevel();
    return level < BytesLoadLe32(element + RESTRICTION_LEVEL);
}

uint32_t ConstCharLevelRestrictionLevel(uint32_t restriction) {
    const uint8_t* element = RestrictionElement(restriction);
    // Zero stands for no restriction, which works in comparisons because no unsigned level is
    // below it.
    return element ? BytesLoadLe32(element + RESTRICTION_LEVEL) : 0;
}

// The earlier state comes from oldLevel and the required level alone, while the present one uses
// the full rule of CharIsLevelRestricted. For a player without an account allowance, going from 19
// to 20 with 20 required gives true, then false.
void ConstCharLevelRestrictionChange(uint32_t restriction, const ICharLevelSubject& character, uint32_t oldLevel,
                                     bool* wasRestricted, bool* isRestricted) {
    ASSERTMSG(wasRestricted, "wasRestricted");
    ASSERTMSG(isRestricted, "isRestricted");
    *wasRestricted = oldLevel < ConstCharLevelRestrictionLevel(restriction);
    *isRestricted = CharIsLevelRestricted(restriction, character);
}

bool ConstCharSpecializationSlotOpen(uint32_t level, uint32_t slot) {
    ASSERT(slot < 3);
    // Slots 0 to 2 map to restrictions 51 to 53, directly after the elite slot's 50.
    return SlotOpen(level, FIRST_SPECIALIZATION_RESTRICTION + slot);
}
bool ConstCharEliteSlotOpen(uint32_t level) { return SlotOpen(level, ELITE_RESTRICTION); }

uint32_t CharConstTraitTierName(uint32_t tier) {
    constexpr uint32_t TIER_TEXTS[] = {191358, 191359, 191360};
    // Tiers count from 1, so tier 0 and tiers above 3 have no name.
    return tier >= 1 && tier <= 3 ? TIER_TEXTS[tier - 1] : CHAR_TRAIT_TEXT_NONE;
}

uint32_t CharConstTraitLineTypeName(uint32_t lineType) {
    constexpr uint32_t FIRST_LINE_TEXT = 49545;
    constexpr uint32_t LATE_LINE_TEXTS[] = {530904, 478842, 522728, 383750, 448424};  // types 65-69
    // Types 0 to 64 have consecutive text ids, so type 64 is 49609. Later types need the table:
    // type 67 reads index 2, which is 522728. The table must hold an entry for each type from 65
    // up to CHAR_TRAIT_LINE_TYPES.
    if (lineType <= 64)
        return FIRST_LINE_TEXT + lineType;
    if (lineType < CHAR_TRAIT_LINE_TYPES)
        return LATE_LINE_TEXTS[lineType - 65];
    return CHAR_TRAIT_TEXT_NONE;
}

bool ConstCharTrainingCheck(const ICharTrainingManager* training, const ICharWvwAbilityManager* wvw, bool wvwMap) {
    // Off WvW maps the training manager decides and wvw is unused; on them only the rank in the
    // progress record counts and training is unused.
    if (!wvwMap)
        return TrainingTest(training, TRAINING_VALUE_GUID);
    const void* progress = RecordOfType(WVW_PROGRESS_GUID, WVW_PROGRESS_TYPE);
    const ContentValueCell* cell = ConfigCell(WVW_RANK_GUID);
    if (!wvw || !progress || !cell)
        return false;
    const ContentValueCell rank = CopyCell(cell);
    // The configured rank is read as an integer only when the cell says it is one; any other type
    // fails the check.
    if (rank.type != Content::CONTENT_TYPE_INTEGER)
        return false;
    return static_cast<int64_t>(wvw->GetRank(progress)) >= ContentValueGetInteger(rank);
}

uint32_t ConstCharTrainingState(const ICharTrainingManager* training) {
    if (!TrainingTest(training, TRAINING_STATE_VALUE_GUID))
        return 0;
    const ICharWorldQuery& world = CharWorld();
    // State 2 is reserved for public or tutorial maps in default mode. Other maps give 1, and so
    // does the built-in query, which denies being either.
    if (!world.IsCurrentMapPublic() && !world.IsCurrentMapTutorial())
        return 1;
    return world.IsCurrentMapNonDefaultMode() ? 1 : 2;
}

uint32_t ConstCharCreateStartLevel(uint32_t race, bool startAtMaxLevel, bool raceStartLevel, bool commonStartLevel) {
    // This comes before the race indexes the Guid table, and it also overrides startAtMaxLevel.
    if (race >= CHAR_RACES)
        return 1;
    if (startAtMaxLevel)
        return CHAR_MAX_LEVEL_PLAYER;
    if (!commonStartLevel && !raceStartLevel)
        return 1;
    // When both flags are set the common start level wins over the race's own.
    const ContentValueCell* cell = ConfigCell(commonStartLevel ? START_LEVEL_GUID : RACE_START_LEVEL_GUIDS[race]);
    // The start level is the content's: without its record a character starts at 1.
    DATA_CHECK(cell, 1, "start level of race %u: no configuration record", race);
    const int32_t level = ContentValueGetInteger(CopyCell(cell));
    // The configured level is held to 1 through CHAR_MAX_LEVEL_PLAYER: 0 or a negative becomes 1,
    // and 95 becomes 80.
    return level <= 0 ? 1 : level > static_cast<int32_t>(CHAR_MAX_LEVEL_PLAYER) ? CHAR_MAX_LEVEL_PLAYER
                                                                                 : static_cast<uint32_t>(level);
}
