// The slot, set, group and dye tables.

#include "Vara/Char/CharEquipSlots.h"

#include "Core/Basics/Assert.h"
#include "Vara/Char/CharEquipment.h"

namespace {

// Answers questions about equipment slots, weapon sets, armour groups, dye slots and skill-bar
// slots from constant tables and fixed number ranges. Nothing here is changed at run time, so
// calls need no order. Tables are read forward by index and backward by a linear scan, while the
// range tests repeat the same slot numbers by hand, so renumbering a slot means changing both.
// Unknown input gives false or a "none" value; only the conversion from gathering type to slot
// asserts.
constexpr uint32_t NONE = CHAR_EQUIP_SLOTS;
constexpr uint32_t PIECES = 7;  // back, chest, feet, hands, head, legs, shoulders
constexpr uint32_t PIECE_HEAD = 4;
constexpr uint32_t GROUPS = 4;

// A set fills either the two hand fields or the other pair, with NONE in the unused places. Slots
// in other are found by the slot-to-set search but not by the main-hand and off-hand getters, so
// set 3 (slots 27 and 28) reports NONE for both hands.
struct WeaponSet {
    uint32_t mainHand;
    uint32_t offHand;
    bool aquatic;
    uint32_t other[2];
};
// The row index is the set number, and a slot may stand in one row only, since the search stops at
// the first match.
constexpr WeaponSet WEAPON_SETS[CHAR_WEAPON_SETS] = {
    {24, NONE, true, {NONE, NONE}},  {25, NONE, true, {NONE, NONE}}, {NONE, NONE, false, {26, NONE}},
    {NONE, NONE, false, {27, 28}},   {29, 30, false, {NONE, NONE}},  {31, 32, false, {NONE, NONE}},
    {NONE, NONE, false, {33, NONE}}, {48, NONE, true, {NONE, NONE}}, {49, NONE, true, {NONE, NONE}},
    {50, 51, false, {NONE, NONE}},   {52, 53, false, {NONE, NONE}},
};
// Indexed like WEAPON_SETS. Partners must name each other (0 and 1, 4 and 5, 7 and 8, 9 and 10);
// sets 2, 3 and 6 have none.
constexpr uint32_t SWAPS[CHAR_WEAPON_SETS] = {1, 0, CHAR_WEAPON_SETS, CHAR_WEAPON_SETS, 5, 4, CHAR_WEAPON_SETS,
                                              8, 7, 10, 9};

// Slots by group and piece; the aquatic head of each group beside.
constexpr uint32_t ARMOR[GROUPS][PIECES] = {
    {1, 2, 3, 4, 5, 6, 7},
    {NONE, 14, 15, 16, 17, 18, NONE},
    {41, 42, 43, 44, 45, 46, 47},
    {1, 8, 9, 10, 11, 12, 13},
};
// Slot 0 is a real slot, so a missing aquatic head has to be NONE and not 0. Groups 0 and 3 share
// slot 0.
constexpr uint32_t AQUATIC_HEAD[GROUPS] = {0, NONE, 40, 0};

// The position is the dye slot: six for group 0, five for group 1, six for group 2. Each run goes
// head, shoulders, chest, hands, legs, feet, and group 1 has no shoulders. Back slots and group 3
// cannot be found here.
constexpr uint32_t DYE_SLOTS[CHAR_DYE_SLOTS] = {5, 7, 2, 4, 6, 3, 17, 14, 16, 18, 15, 45, 47, 42, 44, 46, 43};

}  // namespace

bool ConstCharEquipSlotIsOutfitSkin(uint32_t slot) { return slot >= 2 && slot <= 7; }
// Wider than CharEquipSlotIsOffHandWeapon, which leaves out 28 and 33, so the two tests are not
// interchangeable.
bool ConstCharEquipSlotIsOffhand(uint32_t slot) {
    return slot == 28 || slot == 30 || slot == 32 || slot == 33 || slot == 51 || slot == 53;
}
uint32_t ConstCharEquipSlotToGatherType(uint32_t slot) {
    return slot >= 34 && slot <= 36 ? slot - 34 : GATHERING_TYPES;
}
uint32_t ConstCharGatherTypeToEquipSlot(uint32_t gatheringType) {
    ASSERTMSG(gatheringType < GATHERING_TYPES, "No valid case for switch variable 'gatheringType'");
    return 34 + gatheringType;
}

uint32_t ConstCharInventoryGetWeaponSetFromSlot(uint32_t slot) {
    for (uint32_t set = 0; set < CHAR_WEAPON_SETS; ++set) {
        const WeaponSet& row = WEAPON_SETS[set];
        // The empty places hold NONE, so slot 60 matches row 0 through its offHand; the return
        // below turns that match into "no set".
        if (row.mainHand == slot || row.offHand == slot || row.other[0] == slot || row.other[1] == slot)
            return slot == NONE ? CHAR_WEAPON_SETS : set;
    }
    return CHAR_WEAPON_SETS;
}
bool ConstCharInventoryIsWeaponSetAquatic(uint32_t set) { return set < CHAR_WEAPON_SETS && WEAPON_SETS[set].aquatic; }
bool ConstCharWeaponSetHasOffhand(uint32_t set) { return set < CHAR_WEAPON_SETS && WEAPON_SETS[set].offHand != NONE; }
// These are the higher numbers of the four SWAPS pairs and must stay in step with that table.
bool ConstCharWeaponSetIsSecond(uint32_t set) { return set == 1 || set == 5 || set == 8 || set == 10; }
uint32_t ConstCharWeaponSetSwap(uint32_t set) { return set < CHAR_WEAPON_SETS ? SWAPS[set] : CHAR_WEAPON_SETS; }
uint32_t ConstCharWeaponSetMainhandSlot(uint32_t set) { return set < CHAR_WEAPON_SETS ? WEAPON_SETS[set].mainHand : NONE; }
uint32_t ConstCharWeaponSetOffhandSlot(uint32_t set) { return set < CHAR_WEAPON_SETS ? WEAPON_SETS[set].offHand : NONE; }

uint32_t ConstCharEquipSlotPiece(uint32_t slot) {
    for (uint32_t group = 0; group < GROUPS; ++group) {
        // Slots 0 and 40 are missing from ARMOR, so the aquatic heads need their own test. Without
        // the NONE check, slot 60 would match the empty entry of group 1 and count as a head.
        if (AQUATIC_HEAD[group] == slot && slot != NONE)
            return PIECE_HEAD;
        for (uint32_t piece = 0; piece < PIECES; ++piece) {
            if (ARMOR[group][piece] == slot && slot != NONE)
                return piece;
        }
    }
    return PIECES;
}

// The tests run upwards, so each needs only its upper bound and their order matters. Slots 0 and 1
// also belong to group 3 but report group 0.
uint32_t ConstCharEquipSlotGroup(uint32_t slot) {
    if (slot <= 7)
        return 0;
    if (slot <= 13)
        return 3;
    if (slot <= 18)
        return 1;
    return slot >= 40 && slot <= 47 ? 2 : GROUPS;
}

uint32_t ConstCharArmorSlot(uint32_t group, uint32_t piece, uint32_t aquatic) {
    if (group >= GROUPS || piece >= PIECES)
        return NONE;
    // Only the exact value 1 picks the aquatic head, and the flag has no effect on other pieces.
    // Group 1 with the flag gives NONE.
    if (piece == PIECE_HEAD && aquatic == 1)
        return AQUATIC_HEAD[group];
    return ARMOR[group][piece];
}

bool ConstCharEquipSlotIsArmor(uint32_t slot) { return slot <= 18 || (slot >= 40 && slot <= 47); }
bool ConstCharEquipSlotIsHead(uint32_t slot) {
    return slot == 0 || slot == 5 || slot == 11 || slot == 17 || slot == 40 || slot == 45;
}
bool ConstCharEquipSlotIsWeapon(uint32_t slot) { return (slot >= 24 && slot <= 33) || (slot >= 48 && slot <= 53); }

uint32_t ConstCharDyeSlotToEquipSlot(uint32_t dyeSlot) { return dyeSlot < CHAR_DYE_SLOTS ? DYE_SLOTS[dyeSlot] : NONE; }
uint32_t ConstCharEquipSlotToDyeSlot(uint32_t slot) {
    for (uint32_t dye = 0; dye < CHAR_DYE_SLOTS; ++dye) {
        if (DYE_SLOTS[dye] == slot)
            return dye;
    }
    // The "none" value is 19, not the table size 17, so callers must compare with
    // CHAR_DYE_SLOT_NONE.
    return CHAR_DYE_SLOT_NONE;
}

bool ConstCharSkillSlotIsWeapon(uint32_t skillSlot) { return skillSlot >= 5 && skillSlot <= 9; }

bool ConstCharEquipSlotIsMainArmorPiece(uint32_t slot) { return slot >= 1 && slot <= 7; }
bool ConstCharEquipSlotIsClothing(uint32_t slot) { return slot >= 14 && slot <= 18; }
bool ConstCharEquipSlotIsGatheringTool(uint32_t slot) { return slot >= 34 && slot <= 36; }
bool ConstCharEquipSlotIsAquaticHead(uint32_t slot) { return slot == 0 || slot == 40; }
bool ConstCharEquipSlotIsGroup3OrSet3(uint32_t slot) { return (slot >= 8 && slot <= 13) || slot == 27 || slot == 28; }
// Slots 48 and 49, the aquatic sets 7 and 8, still pass, and so does a number past the last slot,
// as no upper bound is tested.
bool ConstCharEquipSlotIsOutsideWeaponsAndBack(uint32_t slot) {
    return slot != 1 && !(slot >= 24 && slot <= 36) && !(slot >= 50 && slot <= 53);
}

bool ConstCharSkillSlotIsBar(uint32_t skillSlot) { return skillSlot <= 9; }
bool ConstCharSkillSlotIsWeaponFirstFour(uint32_t skillSlot) { return skillSlot >= 5 && skillSlot <= 8; }
bool ConstCharSkillSlotIsWeaponFirstThree(uint32_t skillSlot) { return skillSlot >= 5 && skillSlot <= 7; }
bool ConstCharSkillSlotIsWeaponLastTwo(uint32_t skillSlot) { return skillSlot == 8 || skillSlot == 9; }
bool ConstCharSkillSlotIs11(uint32_t skillSlot) { return skillSlot == 11; }
bool ConstCharSkillSlotIn12To16(uint32_t skillSlot) { return skillSlot >= 12 && skillSlot <= 16; }
bool ConstCharSkillSlotIsFirstFive(uint32_t skillSlot) { return skillSlot <= 4; }
bool ConstCharSkillSlotIn21To24(uint32_t skillSlot) { return skillSlot >= 21 && skillSlot <= 24; }
// Slot 16 passes both here and in ConstCharSkillSlotIn12To16.
bool ConstCharSkillSlotIn16To20(uint32_t skillSlot) { return skillSlot >= 16 && skillSlot <= 20; }
