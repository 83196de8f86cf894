// Appearance adjustments, dye colour shifts and the creation and biography
// configuration records.

#include "Vara/Char/CharCreation.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Char/CharEquipRules.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentValue.h"

namespace {

using namespace ContentSchema;

// Serves appearance editing from small tables and dye colour records, and character creation from
// named configuration records. The item lookups compose a name from level, race, profession and a
// choice or slot, look the record up by that name, and resolve its value cell to a content record
// of the wanted kind. A missing name yields null, which is what lets the level searches step down
// to the next lower level. Nothing is cached, so each call composes and searches again.
constexpr uint8_t ADJUSTMENT_POSITIONS[CHAR_ADJUSTMENT_TYPES] = {
    0,  2,  3,  4,  44, 12, 14, 15, 16, 18, 7,  8,  9,  6,  10, 11, 19, 20, 21, 25,
    26, 22, 23, 24, 28, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 29};
// Indexed by race and spelled into the configuration names, so both order and spelling have to
// match the content.
constexpr const char* RACE_NAMES[CHAR_RACES] = {"Pellik", "Grovak", "Marren", "Vessk", "Thornel"};
constexpr uint32_t VALUE_KIND_ITEM = 25;
constexpr uint32_t VALUE_KIND_COMPANION = 9;
constexpr uint32_t DEFAULT_COMPANION_GUID[4] = {0x65A386BA, 0x4A7C1EF0, 0x0D19E1AF, 0xA43A5B1B};
// Bounds a dye colour's entry count before it is multiplied into a byte size.
constexpr uint32_t MAX_MATERIALS = 0x1000;
constexpr unsigned NAME_CHARS = 160;

// Copies the bytes because a content entry is a plain byte pointer with no promise of float
// alignment.
float CreationFloat(const uint8_t* at) {
    float value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// The value of the configuration record of that name, or null.
const ContentValueCell* ConfigValueNamed(const char* name) {
    char16_t wide[NAME_CHARS];
    StrConvertUtf8ToWide(wide, name, NAME_CHARS);
    const Content::CContext* content = ContentContext();
    const void* record =
        content ? content->FindByNameAndType(Content::CONTENT_TYPE_CONFIGURATION, ContentName(wide)) : nullptr;
    // The value cell sits at a fixed offset inside the record; a range the arena refuses reads the
    // same as a name not found.
    return record ? reinterpret_cast<const ContentValueCell*>(
                        ContentArenaRange(ContentArenaOffsetOf(record) + CONFIG_RECORD_VALUE, VALUE_CELL_BYTES))
                  : nullptr;
}
// Accepts a null cell so that a lookup can be passed in directly, as the companion search does.
const void* RecordOfValue(const ContentValueCell* cell, uint32_t kind) {
    if (!cell)
        return nullptr;
    ContentValueCell copy;
    std::memcpy(&copy, cell, sizeof copy);
    return ContentValueGetRecord(copy, kind);
}

}  // namespace

uint32_t ConstCharAdjustmentPosition(uint32_t adjustmentType) {
    ASSERTMSG(adjustmentType < CHAR_ADJUSTMENT_TYPES, "No valid case for switch variable 'adjustmentType'");
    return ADJUSTMENT_POSITIONS[adjustmentType];
}

// The four listed results are each one more than the type's entry in ADJUSTMENT_POSITIONS (type 5
// has position 12 and gives 13), and none of them occurs in that table. The default, 45, lies just
// past its highest position, 44.
uint32_t ConstCharAdjustmentControl(uint32_t adjustmentType) {
    ASSERTMSG(adjustmentType < CHAR_ADJUSTMENT_TYPES, "No valid case for switch variable 'adjustmentType'");
    switch (adjustmentType) {
        case 0: return 1;
        case 3: return 5;
        case 5: return 13;
        case 8: return 17;
        default: return 45;
    }
}

// Scans the list once, remembering the first entry for the material and the first for material 0,
// so with duplicates the earliest wins and the fallback may stand before or after the exact match.
CharColorShift DyeColorGetMaterialShift(const void* dyeColor, uint32_t material) {
    const uint8_t* entry = nullptr;
    const uint8_t* fallback = nullptr;
    if (dyeColor) {
        const uint8_t* list = ContentArenaRange(ContentArenaOffsetOf(dyeColor) + DYE_MATERIALS, 8);
        const uint32_t count = list ? BytesLoadLe32(list + 4) : 0;
        // A count of 4096 or more leaves the entries null, so the loop is skipped and the neutral
        // shift results.
        const uint8_t* entries =
            count < MAX_MATERIALS ? ContentArenaRange(BytesLoadLe32(list), count * DYE_ENTRY_BYTES) : nullptr;
        // An empty list is valid and is not reported.
        DATA_CHECK_OK(entries || !count, "dye colour: %u material entries unusable", count);
        for (uint32_t i = 0; entries && i < count; ++i) {
            const uint8_t* e = entries + i * DYE_ENTRY_BYTES;
            const uint32_t m = BytesLoadLe32(e + DYE_ENTRY_MATERIAL);
            if (m == material && !entry)
                entry = e;
            if (m == 0 && !fallback)
                fallback = e;
        }
    }
    if (!entry)
        entry = fallback;
    if (!entry)
        return {0.0f, 1.0f, 0.0f, 1.0f, 1.0f};
    constexpr float PI = 3.14159265358979f;
    // Stored values are scaled so that 128 is neutral, and hue is in degrees. A stored brightness
    // of 192 becomes 0.5, a contrast of 192 becomes 1.5, and a hue of 90 becomes about 1.571.
    return {(CreationFloat(entry) - 128.0f) / 128.0f, CreationFloat(entry + 4) / 128.0f,
            CreationFloat(entry + 8) * PI / 180.0f, CreationFloat(entry + 12) / 128.0f,
            CreationFloat(entry + 16) / 128.0f};
}

const void* ConstCharBiographyItem(uint32_t level, uint32_t race, uint32_t profession, uint32_t choice) {
    const char* professionName = ConstCharProfessionName(profession);
    if (race >= CHAR_RACES || !professionName)
        return nullptr;
    // Counting down makes the nearest record at or below the level win: level 3 tries 3, 2, 1.
    // Level 0 tries nothing and returns null.
    for (uint32_t l = level; l >= 1; --l) {
        char name[NAME_CHARS];
        // Choices count from 0 in code but from 1 in the content names, so choice 0 asks for
        // "Madlib 1".
        StrPrintf(name, NAME_CHARS, "Vl2.Common.Configuration.Level %u %s %s Madlib %u Item", l, RACE_NAMES[race],
                  professionName, choice + 1);
        // The first name that exists ends the search, even if its value does not resolve to an
        // item; lower levels are then not tried.
        if (const ContentValueCell* cell = ConfigValueNamed(name))
            return RecordOfValue(cell, VALUE_KIND_ITEM);
    }
    return nullptr;
}

// Searches levels like the biography item, with the slot's name as the last part. A slot without a
// name puts "(null)" into the composed name.
const void* ConstCharStoryItem(uint32_t level, uint32_t race, uint32_t profession, uint32_t index,
                               uint32_t equipSlot) {
    const char* professionName = ConstCharProfessionName(profession);
    if (race >= CHAR_RACES || !professionName)
        return nullptr;
    for (uint32_t l = level; l >= 1; --l) {
        char name[NAME_CHARS];
        StrPrintf(name, NAME_CHARS, "Vl2.Common.Configuration.Level %u %s %s Story %u %s", l, RACE_NAMES[race],
                  professionName, index + 1, ConstCharEquipSlotName(equipSlot));
        if (const ContentValueCell* cell = ConfigValueNamed(name))
            return RecordOfValue(cell, VALUE_KIND_ITEM);
    }
    return nullptr;
}

const void* ConstCharStarterItem(uint32_t level, uint32_t race, uint32_t profession, uint32_t equipSlot) {
    const char* professionName = ConstCharProfessionName(profession);
    if (race >= CHAR_RACES || !professionName)
        return nullptr;
    // Tests before decrementing so that level 0 is included with an unsigned counter: level 2
    // tries 2, 1, 0. A condition of l >= 0 would never end.
    for (uint32_t l = level + 1; l-- > 0;) {
        char name[NAME_CHARS];
        StrPrintf(name, NAME_CHARS, "Vl2.Common.Configuration.Level %u %s %s Starter %s", l, RACE_NAMES[race],
                  professionName, ConstCharEquipSlotName(equipSlot));
        if (const ContentValueCell* cell = ConfigValueNamed(name))
            return RecordOfValue(cell, VALUE_KIND_ITEM);
    }
    return nullptr;
}

// Only level 1 names are asked for, so there is no search by level. An unknown race returns null
// and does not get the default companion.
const void* ConstCharRangerCompanion(uint32_t race, uint32_t choice) {
    if (race >= CHAR_RACES)
        return nullptr;
    char name[NAME_CHARS];
    StrPrintf(name, NAME_CHARS, "Vl2.Common.Configuration.Level 1 %s Ranger Madlib %u Companion", RACE_NAMES[race],
              choice + 1);
    // The default is used both when the name is missing and when its value holds no record of the
    // companion kind.
    if (const void* companion = RecordOfValue(ConfigValueNamed(name), VALUE_KIND_COMPANION))
        return companion;
    Guid guid;
    std::memcpy(&guid, DEFAULT_COMPANION_GUID, sizeof guid);
    const Content::CContext* content = ContentContext();
    return content ? content->FindByGuid(guid) : nullptr;
}
