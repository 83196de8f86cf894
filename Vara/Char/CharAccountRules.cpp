// Profession values, parcels against the commerce limit, and achievement
// tiers and bit parameters.

#include "Vara/Char/CharAccountRules.h"

#include <cstring>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"

namespace {

using namespace ContentSchema;

// The profession values' records: entry n's Guid is the first entry's with
// n added to its last word (the content writer names them alike).
constexpr uint32_t PROFESSION_VALUE_GUID[4] = {0xF5C4C0B2, 0x4F0578C3, 0x26777AB0, 0x1842539B};
// The kinds whose PARAMETER_VALUE word is an arena slot naming a record.
// CharAchievementGetBitParamValue follows the word just for these; for another kind it would take
// some other value for an offset.
constexpr uint32_t ITEM_PARAMETER_KINDS[] = {11, 25, 33, 49};

// The record must be a non-null pointer into the content arena, because its offset is worked out
// from its address. A field that runs past the arena reads as 0, so callers can treat it like an
// unset one.
uint32_t AccountWord(const void* record, uint32_t offset) {
    const uint8_t* field = ContentArenaRange(ContentArenaOffsetOf(record) + offset, 4);
    return field ? BytesLoadLe32(field) : 0;
}

// The profession value's record when it has the type, else null (logged).
const void* ProfessionValue(uint32_t profValue, uint32_t type) {
    // Checked before the number goes into the Guid: 33 would name whatever record follows the last
    // profession value.
    DATA_CHECK(profValue < CHAR_PROFESSION_VALUES, nullptr, "profession value %u", profValue);
    const Content::CContext* content = ContentContext();
    if (!content)
        return nullptr;
    // For value 5 the last word becomes 0x1842539B + 5 = 0x184253A0, and the other three words
    // stay as they are.
    uint32_t words[4] = {PROFESSION_VALUE_GUID[0], PROFESSION_VALUE_GUID[1], PROFESSION_VALUE_GUID[2],
                         PROFESSION_VALUE_GUID[3] + profValue};
    Guid guid;
    std::memcpy(&guid, words, sizeof guid);
    const void* record = content->FindByGuid(guid);
    // Which kind a value has is the content's: the other kind reads as 0.
    DATA_CHECK(record && AccountWord(record, RECORD_TYPE) == type, nullptr, "profession value %u: no record of type %u",
               profValue, type);
    return record;
}

}  // namespace

// A stored 0 and a missing record give the same answer; only the logged data check tells them
// apart.
int32_t CharProfessionGetConfigInt(uint32_t profValue) {
    const void* record = ProfessionValue(profValue, Content::CONTENT_TYPE_INTEGER);
    return record ? static_cast<int32_t>(AccountWord(record, VALUE_RECORD_VALUE)) : 0;
}

float CharProfessionGetConfigNumber(uint32_t profValue) {
    const void* record = ProfessionValue(profValue, Content::CONTENT_TYPE_NUMBER);
    if (!record)
        return 0.0f;
    // The word holds the float's bit pattern, so it is copied rather than converted: 0x3F800000
    // comes out as 1.0.
    const uint32_t bits = AccountWord(record, VALUE_RECORD_VALUE);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool CharAccountFitsAll(uint32_t counted, uint32_t limit, uint32_t amount, CharCoinFit* status) {
    return CharAccountFitCoins(counted, limit, amount, status) == amount;
}

// One exemption is enough to take the parcel out of the limit. On that path the function sets the
// status itself, since CharAccountFitCoins isn't called.
uint32_t CharAccountFitParcel(uint32_t counted, uint32_t limit, const ICharParcel& parcel, CharCoinFit* status) {
    if (parcel.CountsTowardLimit() && !parcel.IsExemptA() && !parcel.IsExemptB())
        return CharAccountFitCoins(counted, limit, parcel.GetCoins(), status);
    *status = CHAR_COIN_FIT_ALL;
    return parcel.GetCoins();
}

const void* CharAchievementGetTierRecord(const void* achievement) {
    if (!achievement || AccountWord(achievement, ACHIEVEMENT_KIND) != 1)
        return nullptr;
    // Asking for the whole TIER_RECORD_BYTES makes a tier cut off by the arena's end come back as
    // null, not as a record with fields reading 0.
    return ContentArenaRange(AccountWord(achievement, ACHIEVEMENT_TIER), TIER_RECORD_BYTES);
}

uint32_t CharAchievementGetTierValue(const void* achievement, uint32_t* count) {
    const void* tier = CharAchievementGetTierRecord(achievement);
    if (!tier) {
        *count = 0;
        return 0;
    }
    // A stored count of 0 is raised to 1, so a count of 0 reaches the caller only when there is no
    // tier record.
    const uint32_t stored = AccountWord(tier, TIER_COUNT);
    *count = stored ? stored : 1;
    return AccountWord(tier, TIER_VALUE);
}

const void* CharAchievementGetBitParamValue(const void* parameter) {
    if (!parameter)
        return nullptr;
    const uint32_t kind = AccountWord(parameter, PARAMETER_KIND);
    for (uint32_t item : ITEM_PARAMETER_KINDS) {
        if (kind == item)
            return ContentArenaRange(AccountWord(parameter, PARAMETER_VALUE), RECORD_HEADER_BYTES);
    }
    return nullptr;
}

// Goes one reference further back: the bit names its parameter, and the parameter names the
// record. A parameter outside the arena arrives as null and is answered with null.
const void* CharAchievementGetBitParamValueOf(const void* bit) {
    return bit ? CharAchievementGetBitParamValue(ContentArenaRange(AccountWord(bit, BIT_PARAMETER), PARAMETER_BYTES))
               : nullptr;
}
