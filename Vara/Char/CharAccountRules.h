#pragma once
// Profession-bound configuration values, the commerce limit of a parcel,
// and the tier and bit parameters of achievements.

#include <cstdint>

#include "Vara/Char/CharEquipment.h"

constexpr uint32_t CHAR_PROFESSION_VALUES = 33;

// The integer or number of the profession value's configuration record; 0
// when the record is missing or of the other kind.
int32_t CharProfessionGetConfigInt(uint32_t profValue);
float CharProfessionGetConfigNumber(uint32_t profValue);

// What the commerce system answers about a mail parcel.
class ICharParcel {
public:
    virtual uint32_t GetCoins() const = 0;
    virtual bool CountsTowardLimit() const = 0;
    virtual bool IsExemptA() const = 0;
    virtual bool IsExemptB() const = 0;

protected:
    ~ICharParcel() = default;
};
// Whether the whole amount fits under the weekly limit.
bool CharAccountFitsAll(uint32_t counted, uint32_t limit, uint32_t amount, CharCoinFit* status);
// A parcel that counts toward the weekly limit is fitted like coins; any
// other passes whole.
uint32_t CharAccountFitParcel(uint32_t counted, uint32_t limit, const ICharParcel& parcel, CharCoinFit* status);

// Achievements of kind 1 with a tier record: its value (count at least 1), or the record.
uint32_t CharAchievementGetTierValue(const void* achievement, uint32_t* count);
const void* CharAchievementGetTierRecord(const void* achievement);
// The record an item parameter (kinds 11, 25, 33, 49) references; null for other kinds.
const void* CharAchievementGetBitParamValue(const void* parameter);
const void* CharAchievementGetBitParamValueOf(const void* bit);
