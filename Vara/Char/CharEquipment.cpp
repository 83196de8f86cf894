// Equipment, weight-class, commerce-limit and rotation rules.

#include "Vara/Char/CharEquipment.h"

#include <initializer_list>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"

namespace {

// Decides which armour, weapons, trinkets and tools a slot or profession accepts, fits a coin
// amount under a limit and turns a date into a rotation index. The slot rules are fixed lists,
// tested through this membership helper or as plain ranges, and a slot in none of them gives false
// or a "none" value. The armour checks build on each other: the record check reads a weight class
// from content and passes it to the weight rule, and the item rule narrows the skin rule.
bool In(uint32_t slot, std::initializer_list<uint32_t> slots) {
    for (uint32_t s : slots) {
        if (s == slot)
            return true;
    }
    return false;
}

// The sum for a date stops before its own month, so the December entry is not read.
constexpr uint32_t MONTH_DAYS[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

}  // namespace

// The kinds are numbered differently from the pieces of ConstCharEquipSlotPiece: chest slot 2 is
// kind 0 here but piece 1 there. Back slots and slots 14 to 18 have no kind.
uint32_t CharEquipSlotArmorKind(uint32_t slot) {
    if (In(slot, {0, 40}))
        return 4;
    if (In(slot, {2, 8, 42}))
        return 0;
    if (In(slot, {3, 9, 43}))
        return 5;
    if (In(slot, {4, 10, 44}))
        return 2;
    if (In(slot, {5, 11, 45}))
        return 3;
    if (In(slot, {6, 12, 46}))
        return 1;
    if (In(slot, {7, 13, 47}))
        return 6;
    return CHAR_ARMOR_KIND_NONE;
}

uint32_t CharProfessionArmorWeight(uint32_t profession) {
    if (In(profession, {1, 2, 9}))
        return 3;
    if (In(profession, {3, 4, 5}))
        return 2;
    if (In(profession, {6, 7, 8}))
        return 1;
    return 4;
}

bool CharProfessionCanWearWeight(uint32_t profession, uint32_t weightClass) {
    // Weight class 0 fits every profession, even an unknown one, whose own weight comes out as 4.
    return weightClass == 0 || weightClass == CharProfessionArmorWeight(profession);
}

bool CharProfessionCanWearArmor(uint32_t profession, const void* armorData) {
    ASSERTMSG(armorData, "armorDef");
    // The four bytes are fetched as a checked arena range, so a record that ends too early is
    // refused before anything is read from it.
    const uint8_t* weight = ContentArenaRange(ContentArenaOffsetOf(armorData) + ContentSchema::ARMOR_DATA_WEIGHT, 4);
    DATA_CHECK(weight, false, "armour record cut short of its weight class");
    return CharProfessionCanWearWeight(profession, BytesLoadLe32(weight));
}

bool CharEquipSlotIsBack(uint32_t slot) { return slot == 1 || slot == 41; }
bool CharEquipSlotIsMainHandWeapon(uint32_t slot) {
    return (slot >= 24 && slot <= 29) || In(slot, {31, 33, 48, 49, 50, 52});
}
bool CharEquipSlotIsOffHandWeapon(uint32_t slot) { return In(slot, {30, 32, 51, 53}); }
bool CharEquipSlotIsWeaponOrTool(uint32_t slot) { return (slot >= 24 && slot <= 36) || (slot >= 48 && slot <= 53); }

uint32_t CharEquipSlotOtherHand(uint32_t slot) {
    // Holds only sets with a slot for each hand, so a slot such as 27 or 33 has no partner.
    constexpr uint32_t PAIRS[][2] = {{29, 30}, {31, 32}, {50, 51}, {52, 53}};
    for (const auto& pair : PAIRS) {
        if (pair[0] == slot)
            return pair[1];
        if (pair[1] == slot)
            return pair[0];
    }
    return CHAR_EQUIP_SLOTS;
}

bool CharEquipSlotFitsTrinket(uint32_t slot, uint32_t trinketKind) {
    switch (trinketKind) {
    case 0:
        return In(slot, {19, 20, 54, 55});
    case 1:
        return In(slot, {23, 58});
    case 2:
        return In(slot, {21, 22, 56, 57});
    default:
        return false;
    }
}

bool CharEquipSlotFitsGathering(uint32_t slot, uint32_t gatheringType) {
    // The type is tested before the addition, because a huge value would wrap: 0xFFFFFFFF + 34 is
    // 33.
    return gatheringType < 3 && slot == 34 + gatheringType;
}

bool CharEquipSlotFitsWeaponType(uint32_t slot, uint32_t weaponType) {
    // Bit n of the mask stands for weapon type n. Slot 24 takes types 19 to 21: for type 20,
    // 0x00380000 >> 20 is 3, whose lowest bit is set. An unlisted slot keeps mask 0 and takes
    // nothing.
    uint32_t mask = 0;
    if (In(slot, {24, 25, 48, 49}))
        mask = 0x00380000;
    else if (slot == 26)
        mask = 0x00060000;
    else if ((slot >= 27 && slot <= 32) || (slot >= 50 && slot <= 53))
        mask = 0xFF01FFFF;
    else if (slot == 33)
        mask = 0x00C00000;
    // The range test must come first, as shifting a 32-bit value by 32 or more is undefined.
    return weaponType < 32 && (mask >> weaponType & 1);
}

bool CharEquipSlotFitsArmorSkin(uint32_t slot, uint32_t armorType) {
    if (In(slot, {0, 40}))
        return armorType == 4;
    if (In(slot, {2, 8, 14, 42}))
        return armorType == 0;
    if (In(slot, {3, 9, 15, 43}))
        return armorType == 5;
    if (In(slot, {4, 10, 16, 44}))
        return armorType == 2;
    // Head slots take a second type, 7, which CharEquipSlotArmorKind does not return for any slot.
    if (In(slot, {5, 11, 17, 45}))
        return armorType == 3 || armorType == 7;
    if (In(slot, {6, 12, 18, 46}))
        return armorType == 1;
    if (In(slot, {7, 13, 47}))
        return armorType == 6;
    return false;
}

bool CharEquipSlotFitsArmorItem(uint32_t slot, uint32_t armorType, bool normalArmor) {
    const bool clothingSlot = slot >= 14 && slot <= 18;
    // Equal flags mean a mismatch either way: normal armour in a clothing slot, or clothing in any
    // other slot.
    if (normalArmor == clothingSlot)
        return false;
    return CharEquipSlotFitsArmorSkin(slot, armorType);
}

uint32_t CharAccountFitCoins(uint32_t counted, uint32_t limit, uint32_t amount, CharCoinFit* status) {
    if (uint64_t{amount} + counted > 0xFFFFFFFFull) {
        *status = CHAR_COIN_FIT_SOME;
        return 0xFFFFFFFFu - counted;
    }
    *status = CHAR_COIN_FIT_ALL;
    // The 32-bit sum cannot wrap here, since larger sums have already returned above.
    if (limit && amount + counted > limit) {
        // With 80 counted, limit 100 and amount 50, 20 fit and the status is SOME. With 120
        // counted the subtraction would wrap, so the amount becomes 0 and the status NONE.
        amount = counted >= limit ? 0 : limit - counted;
        *status = amount ? CHAR_COIN_FIT_SOME : CHAR_COIN_FIT_NONE;
    }
    return amount;
}

uint32_t CharAchievementRotationIndex(uint32_t kind, uint32_t month, uint32_t day) {
    if (kind == 1)
        return month;
    if (kind != 0 || month < 1 || month > 12)
        return 0;
    // The day is not checked against the month. 1 March gives 1 + 31 + 29 = 61 in any year, and 31
    // December gives 366.
    uint32_t index = day;
    for (uint32_t m = 1; m < month; ++m)
        index += MONTH_DAYS[m - 1];
    return index;
}
