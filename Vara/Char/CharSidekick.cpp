// The sidekick level scale.

#include "Vara/Char/CharSidekick.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentConfig.h"
#include "Vara/Content/ContentSchema.h"

namespace {

// Carries an item's stat or a weapon's strength pair from the character's level to its sidekick
// level. Both scaling functions read a kind word from the item's type data, take stats and powers
// from the installed ICharItemScaling, and, except for kind 0, multiply by a factor that a content
// table holds per level difference. The scaling object is shared state that has to be installed
// first; until then the results are 0. The table is looked up again on each call, so nothing here
// caches content.
constexpr uint32_t CONFIG_SCALE_TABLE = 585;
constexpr uint32_t SCALE_TABLE_TYPE = 313;
constexpr uint32_t SCALE_GUID_WORDS[4] = {0xE01AC3E3, 0x496C24D2, 0x9423EEAA, 0x3875B876};
constexpr int64_t SCALE_CENTER = 79;

// A field outside the arena reads as 0, so callers see a missing count or kind word as 0.
uint32_t U32(const void* record, uint32_t offset) {
    const uint8_t* field = ContentArenaRange(ContentArenaOffsetOf(record) + offset, 4);
    return field ? BytesLoadLe32(field) : 0;
}

// The configured record is taken only when it has type 313; otherwise the Guid decides, and its
// record must pass the same type test. Null covers both absent content and a record of another
// type.
const void* ScaleTable() {
    if (const ContentValueCell* cell = ContentConfigGetValue(CONFIG_SCALE_TABLE)) {
        if (const void* record = ContentValueGetRecord(*cell, SCALE_TABLE_TYPE))
            return record;
    }
    const Content::CContext* content = ContentContext();
    if (!content)
        return nullptr;
    Guid guid;
    std::memcpy(&guid, SCALE_GUID_WORDS, sizeof guid);
    const void* record = content->FindByGuid(guid);
    return record && U32(record, ContentSchema::RECORD_TYPE) == SCALE_TABLE_TYPE ? record : nullptr;
}

constexpr uint32_t SIDEKICK_ITEM_ARMOR = 0;
constexpr uint32_t SIDEKICK_ITEM_WEAPON = 18;

// Lets Scaling() answer a reference at any time, so the scaling functions need no null test. The
// rarity passes through unchanged; the other answers are 0.
class CNoScaling final : public ICharItemScaling {
public:
    float GetStat(const void*, uint32_t) const override { return 0; }
    float GetPower(const void*, uint32_t, uint32_t) const override { return 0; }
    uint32_t GetRarity(const void*) const override { return 0; }
    uint32_t GetRarityForLevels(uint32_t rarity, uint32_t, uint32_t) const override { return rarity; }
    void GetStrengthPair(const void*, uint32_t, float out[2]) const override { out[0] = out[1] = 0; }
    float GetRawWeaponPower(const void*, uint32_t) const override { return 0; }
    float GetOwnRawPower(const void*) const override { return 0; }
    void GetStrengthForPower(uint32_t, float, float out[2]) const override { out[0] = out[1] = 0; }
};
constinit CNoScaling s_noScaling;
constinit const ICharItemScaling* s_scaling = nullptr;
const ICharItemScaling& Scaling() { return s_scaling ? *s_scaling : s_noScaling; }

// A word of the item's type data; 0 without it.
uint32_t DataWord(const void* item, uint32_t field) {
    // The range runs from the start of the type data to the end of the word, so data too short for
    // the field gives 0.
    const uint8_t* data = ContentArenaRange(U32(item, ContentSchema::ITEM_TYPE_DATA), field + 4);
    return data ? BytesLoadLe32(data + field) : 0;
}

float LevelScale(uint32_t level, uint32_t sidekickLevel) {
    const float scale = CharSidekickGetLevelScale(level, sidekickLevel);
    return scale > 1.0f ? scale : 1.0f;
}

}  // namespace

// The pointer is kept without ownership, so the object must outlive its use here; null brings the
// zero answers back.
void CharSetItemScaling(const ICharItemScaling* scaling) { s_scaling = scaling; }

// Kind 0 takes the stat at the sidekick level as it is, truncated and without the level factor.
// Kind 1 keeps the item's stat-to-power ratio: a stat of 150 at power 100 gives 1.5, a power of 40
// at the sidekick level makes that 60, and a factor of 1.25 gives 75. Other kinds scale the stat
// at the sidekick level.
uint32_t CharSidekickScaleItemStat(uint32_t level, uint32_t sidekickLevel, const void* itemDef) {
    const uint32_t type = U32(itemDef, ContentSchema::ITEM_TYPE);
    if (type != SIDEKICK_ITEM_ARMOR && type != SIDEKICK_ITEM_WEAPON)
        return 0;
    const ICharItemScaling& items = Scaling();
    const uint32_t kind =
        DataWord(itemDef, type == SIDEKICK_ITEM_ARMOR ? ContentSchema::ARMOR_DATA_SCALING : ContentSchema::WEAPON_DATA_SCALING);
    if (kind == 0)
        return static_cast<uint32_t>(items.GetStat(itemDef, sidekickLevel));
    float value;
    if (kind == 1) {
        const uint32_t rarity = items.GetRarity(itemDef);
        float power = items.GetPower(itemDef, rarity, level);
        // Keeps the division below defined; the ratio is then the stat itself, still capped at 2.
        if (power == 0.0f)
            power = 1.0f;
        float ratio = items.GetStat(itemDef, level) / power;
        if (ratio > 2.0f)
            ratio = 2.0f;
        value = ratio * items.GetPower(itemDef, items.GetRarityForLevels(rarity, level, sidekickLevel), sidekickLevel);
    } else {
        value = items.GetStat(itemDef, sidekickLevel);
    }
    const float scaled = value * LevelScale(level, sidekickLevel);
    // Rounds up, so a small positive value still gives 1; zero and negative values are caught
    // before the unsigned conversion.
    return scaled > 0.0f ? static_cast<uint32_t>(std::ceil(scaled)) : 0;
}

void CharSidekickScaleWeaponStrength(float out[2], uint32_t level, uint32_t sidekickLevel, const void* itemDef) {
    // Cleared first so that a return for another item type leaves a defined pair.
    out[0] = out[1] = 0;
    if (U32(itemDef, ContentSchema::ITEM_TYPE) != SIDEKICK_ITEM_WEAPON)
        return;
    const ICharItemScaling& items = Scaling();
    const uint32_t kind = DataWord(itemDef, ContentSchema::WEAPON_DATA_STRENGTH);
    if (kind == 0) {
        items.GetStrengthPair(itemDef, sidekickLevel, out);
        return;
    }
    float value;
    if (kind == 1) {
        const float atLevel = items.GetRawWeaponPower(itemDef, level);
        // The item constants decide the power: a weapon without one at the
        // character's level keeps the neutral ratio rather than dividing by 0.
        float ratio = DATA_CHECK_OK(atLevel != 0.0f, "weapon %u: no raw power at level %u",
                                    U32(itemDef, ContentSchema::RECORD_DATA_ID), level)
                          ? items.GetOwnRawPower(itemDef) / atLevel
                          : 1.0f;
        if (ratio > 2.0f)
            ratio = 2.0f;
        value = ratio * items.GetRawWeaponPower(itemDef, sidekickLevel);
    } else {
        value = items.GetRawWeaponPower(itemDef, sidekickLevel);
    }
    items.GetStrengthForPower(DataWord(itemDef, ContentSchema::ITEM_DATA_WEAPON_TYPE),
                              value * LevelScale(level, sidekickLevel), out);
}

float CharSidekickGetLevelScale(uint32_t level, uint32_t sidekickLevel) {
    const void* table = ScaleTable();
    const uint32_t count = table ? U32(table, ContentSchema::LIST_COUNT) : 0;
    // The bound on count keeps count * 4 far from 32-bit overflow, and a count of 0 never reaches
    // the count - 1 below.
    const uint8_t* factors =
        count && count < 0x10000 ? ContentArenaRange(U32(table, ContentSchema::LIST_SLOT), count * 4) : nullptr;
    if (!factors)
        return 1.0f;
    // Equal levels land on entry 79, and level 80 at sidekick level 30 on entry 129. The 64-bit
    // type keeps a negative difference from wrapping. An index off either end takes the last
    // entry, so with 100 entries 129 becomes 99.
    int64_t index = int64_t{level} - sidekickLevel + SCALE_CENTER;
    if (index < 0 || index >= count)
        index = count - 1;
    float factor;
    std::memcpy(&factor, factors + index * 4, 4);
    return factor < 0.1f ? 0.1f : factor > 2.0f ? 2.0f : factor;
}
