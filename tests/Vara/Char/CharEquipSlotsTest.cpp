// The slot, set, group and dye tables.

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "Vara/Char/CharEquipSlots.h"
#include "Vara/Char/CharEquipment.h"

// Checks the fixed tables that relate equipment slots to weapon sets, armour groups and pieces,
// dye slots and gathering tools. Lookups that run both ways are checked as round trips over the
// whole range, and the predicates by listing every value they accept. A lookup without an answer
// returns a value past its range, such as CHAR_EQUIP_SLOTS or CHAR_WEAPON_SETS, so callers must
// test for it before using the result as an index.
TEST(CharEquipSlots, WeaponSets) {
    EXPECT_EQ(ConstCharInventoryGetWeaponSetFromSlot(33), 6u);
    EXPECT_TRUE(ConstCharEquipSlotIsOffhand(33));  // though set 6 has no main hand
    EXPECT_EQ(ConstCharWeaponSetMainhandSlot(6), CHAR_EQUIP_SLOTS);
    EXPECT_EQ(ConstCharInventoryGetWeaponSetFromSlot(28), 3u);
    // Slot 34 is a gathering tool, so it belongs to no weapon set.
    EXPECT_EQ(ConstCharInventoryGetWeaponSetFromSlot(34), CHAR_WEAPON_SETS);
    EXPECT_EQ(ConstCharInventoryGetWeaponSetFromSlot(CHAR_EQUIP_SLOTS), CHAR_WEAPON_SETS);
    for (uint32_t set = 0; set < CHAR_WEAPON_SETS; ++set) {
        const uint32_t partner = ConstCharWeaponSetSwap(set);
        // Where a set has a partner, swapping twice must lead back to it, and exactly one of the
        // two is the second set.
        if (partner != CHAR_WEAPON_SETS) {
            EXPECT_EQ(ConstCharWeaponSetSwap(partner), set);
            EXPECT_NE(ConstCharWeaponSetIsSecond(set), ConstCharWeaponSetIsSecond(partner));
        }
        // Sets without a main hand, such as 6, have no slot to map back from.
        if (ConstCharWeaponSetMainhandSlot(set) != CHAR_EQUIP_SLOTS) {
            EXPECT_EQ(ConstCharInventoryGetWeaponSetFromSlot(ConstCharWeaponSetMainhandSlot(set)), set);
        }
    }
    EXPECT_TRUE(ConstCharInventoryIsWeaponSetAquatic(8));
    EXPECT_TRUE(ConstCharWeaponSetHasOffhand(9));
    EXPECT_EQ(ConstCharGatherTypeToEquipSlot(2), 36u);
    EXPECT_EQ(ConstCharEquipSlotToGatherType(37), GATHERING_TYPES);
}

TEST(CharEquipSlots, ArmorGroupsPiecesAndDyes) {
    // The last argument picks between the two head slots of group 2: 1 gives slot 40 and 0 gives
    // slot 45.
    EXPECT_EQ(ConstCharArmorSlot(2, 4, 1), 40u);
    EXPECT_EQ(ConstCharArmorSlot(2, 4, 0), 45u);
    EXPECT_EQ(ConstCharArmorSlot(1, 0, 0), CHAR_EQUIP_SLOTS);  // clothing has no back
    for (uint32_t slot = 0; slot < CHAR_EQUIP_SLOTS; ++slot) {
        const uint32_t group = ConstCharEquipSlotGroup(slot);
        const uint32_t piece = ConstCharEquipSlotPiece(slot);
        // Only slots with a real group and piece can make the round trip, and slot 1 is left out
        // of it. The head choice must be true for slots 0 and 40 alone, or the lookup would return
        // the group's other head slot.
        if (group < 4 && piece < 7 && slot != 1) {
            EXPECT_EQ(ConstCharArmorSlot(group, piece, ConstCharEquipSlotIsHead(slot) && (slot == 0 || slot == 40)),
                      slot);
        }
        const uint32_t dye = ConstCharEquipSlotToDyeSlot(slot);
        // Slots without a dye, such as 0, have nothing to map back.
        if (dye != CHAR_DYE_SLOT_NONE) {
            EXPECT_EQ(ConstCharDyeSlotToEquipSlot(dye), slot);
        }
    }
    EXPECT_EQ(ConstCharEquipSlotToDyeSlot(0), CHAR_DYE_SLOT_NONE);
    EXPECT_EQ(ConstCharDyeSlotToEquipSlot(17), CHAR_EQUIP_SLOTS);
    EXPECT_TRUE(ConstCharEquipSlotIsArmor(18));
    EXPECT_FALSE(ConstCharEquipSlotIsArmor(19));
    EXPECT_TRUE(ConstCharEquipSlotIsWeapon(53));
    EXPECT_TRUE(ConstCharSkillSlotIsWeapon(9));
}

TEST(CharEquipSlots, SlotSetsHoldExactlyTheirMembers) {
    auto members = [](bool (*predicate)(uint32_t), uint32_t limit) {
        std::vector<uint32_t> in;
        // The limit itself is probed too, so 60 and 30 show how a predicate treats a value beyond
        // the ones it is meant for.
        for (uint32_t v = 0; v <= limit; ++v) {
            if (predicate(v))
                in.push_back(v);
        }
        return in;
    };
    auto range = [](std::initializer_list<std::pair<uint32_t, uint32_t>> spans) {
        std::vector<uint32_t> in;
        // Both ends of a span are included, so {34, 36} stands for 34, 35 and 36.
        for (const auto& [first, last] : spans) {
            for (uint32_t v = first; v <= last; ++v)
                in.push_back(v);
        }
        return in;
    };
    EXPECT_EQ(members(ConstCharEquipSlotIsMainArmorPiece, 60), range({{1, 7}}));
    EXPECT_EQ(members(ConstCharEquipSlotIsClothing, 60), range({{14, 18}}));
    EXPECT_EQ(members(ConstCharEquipSlotIsGatheringTool, 60), range({{34, 36}}));
    EXPECT_EQ(members(ConstCharEquipSlotIsAquaticHead, 60), range({{0, 0}, {40, 40}}));
    EXPECT_EQ(members(ConstCharEquipSlotIsGroup3OrSet3, 60), range({{8, 13}, {27, 28}}));
    // This predicate is a complement: it leaves out 1, 24-36 and 50-53, and so accepts 60 as well.
    EXPECT_EQ(members(ConstCharEquipSlotIsOutsideWeaponsAndBack, 60), range({{0, 0}, {2, 23}, {37, 49}, {54, 60}}));
    EXPECT_EQ(members(ConstCharSkillSlotIsBar, 30), range({{0, 9}}));
    EXPECT_EQ(members(ConstCharSkillSlotIsWeaponFirstFour, 30), range({{5, 8}}));
    EXPECT_EQ(members(ConstCharSkillSlotIsWeaponFirstThree, 30), range({{5, 7}}));
    EXPECT_EQ(members(ConstCharSkillSlotIsWeaponLastTwo, 30), range({{8, 9}}));
    EXPECT_EQ(members(ConstCharSkillSlotIs11, 30), range({{11, 11}}));
    EXPECT_EQ(members(ConstCharSkillSlotIn12To16, 30), range({{12, 16}}));
    EXPECT_EQ(members(ConstCharSkillSlotIsFirstFive, 30), range({{0, 4}}));
    EXPECT_EQ(members(ConstCharSkillSlotIn21To24, 30), range({{21, 24}}));
    EXPECT_EQ(members(ConstCharSkillSlotIn16To20, 30), range({{16, 20}}));
    EXPECT_EQ(members(ConstCharSkillSlotIsWeapon, 30), range({{5, 9}}));
}
