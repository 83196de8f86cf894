// The equip rules over item, skin and outfit records written by the
// project's writer, with item tests and equipment of the test's own.

#include "Vara/Char/CharEquipRules.h"
#include "Vara/Char/CharEquipSlots.h"
#include <utility>

#include "tests/Vara/Content/ContentTestSupport.h"

namespace {

using namespace Content;
using namespace ContentSchema;

// Checks which items and skins fit which equipment slots, what a character may use, and how worn
// equipment is totalled. The fixture tests call Build first, which writes records into a pack and
// loads it; Item and Skin then find those records by id. The rule functions answer through a mask
// of fail bits, where 0 means a pass. Profession and restriction answers come from a rules object
// shared through CharSetItemRules, and worn items from an Equipped object passed in. The last test
// needs no content and checks the slot name and predicate tables.
struct DenyProfession final : ICharItemRules {
    bool ProfessionAllows(const void*, uint32_t profession) const override { return profession != 7; }
    // Refuses just the one denied record, and that only for a non-zero value, so a test can tell
    // whether the item or its skin was asked about.
    bool RestrictionAllows(const void* record, uint32_t value) const override { return record != denied || !value; }
    bool ThirdRestrictionAllows(const void*, uint32_t value) const override { return value != 9; }
    const void* denied = nullptr;
};

class CharEquipRules : public ContentArchiveTest {
protected:
    // The rules object lives on a test's stack while the registered pointer outlasts the test
    // body, so the pointer is cleared here, before the base class tears down.
    void TearDown() override {
        CharSetItemRules(nullptr);
        ContentArchiveTest::TearDown();
    }
    // Items: 1 heavy chest armour at level 30, 2 a back item with flag 0x10,
    // 3 a sword (weapon type 5), 4 a trinket of kind 2. Skins 10 (chest
    // armour) and 11 (a sword); outfit 20 lists a broken slot, then skin 10.
    void Build() {
        CContentPackBuilder pack(0);
        for (uint32_t type : {CONTENT_TYPE_ITEM, 49u, 1u})
            pack.SetStandardTypeInfo(type);
        pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        // data: (offset, word) pairs of the type data.
        auto item = [&](uint32_t id, uint32_t type, uint32_t flags,
                        std::initializer_list<std::pair<uint32_t, uint32_t>> data) {
            const uint32_t at = pack.RecordOffset(
                pack.AddStandardRecord(CONTENT_TYPE_ITEM, 0, nullptr, 0, id, nullptr, nullptr, ITEM_RECORD_BYTES));
            pack.SetU32(at + ITEM_TYPE, type);
            pack.SetU32(at + ITEM_FLAGS, flags);
            pack.SetU32(at + ITEM_REQUIRED_LEVEL, 30);
            // Rarity equals the id, so the totals test can work out each item's worth from its id.
            pack.SetU32(at + ITEM_RARITY, id);
            // Every item gets a block of the armour size, whatever its type, so the offsets in
            // data must lie within that size.
            const uint32_t block = pack.AddBytes(ARMOR_DATA_BYTES);
            for (const auto& [offset, word] : data)
                pack.SetU32(block + offset, word);
            pack.SetLocalSlot(at + ITEM_TYPE_DATA, block);
        };
        item(1, 0, 0, {{ARMOR_DATA_TYPE, 0}, {ARMOR_DATA_WEIGHT, 3}, {ARMOR_DATA_NORMAL, 1}});  // heavy chest
        item(2, 1, 0x10, {});
        item(3, 18, 0, {{ITEM_DATA_WEAPON_TYPE, 5}});
        item(4, 15, 0, {{TRINKET_DATA_KIND, 2}});
        item(5, 18, 0, {{ITEM_DATA_WEAPON_TYPE, 12}});  // a two-handed type
        uint32_t skins[2];
        // The first pass makes skin 10, type 0 with a weight; the second makes skin 11, type 18
        // with weapon type 5.
        for (uint32_t i = 0; i < 2; ++i) {
            skins[i] = pack.RecordOffset(
                pack.AddStandardRecord(49, 0, nullptr, 0, 10 + i, nullptr, nullptr, SKIN_RECORD_BYTES));
            pack.SetU32(skins[i] + SKIN_TYPE, i ? 18 : 0);
            const uint32_t block = pack.AddBytes(ITEM_DATA_BYTES);
            if (i)
                pack.SetU32(block + ITEM_DATA_WEAPON_TYPE, 5);
            else
                pack.SetU32(block + ARMOR_DATA_WEIGHT, 3);  // chest armour (type 0), heavy
            pack.SetLocalSlot(skins[i] + SKIN_TYPE_DATA, block);
        }
        const uint32_t outfit = pack.RecordOffset(
            pack.AddStandardRecord(1, 0, nullptr, 0, 20, nullptr, nullptr, RECORD_HEADER_BYTES + 8));
        // Three 4-byte slots: the first is left unset, the sword goes in at 4 and the chest armour
        // at 8. A search for a chest skin must pass over two entries to reach the third.
        const uint32_t list = pack.AddBytes(12);
        pack.SetLocalSlot(list + 4, skins[1]);
        pack.SetLocalSlot(list + 8, skins[0]);
        pack.SetLocalSlot(outfit + OUTFIT_SKINS, list);
        pack.SetU32(outfit + OUTFIT_SKIN_COUNT, 3);
        WritePacks({&pack});
        // ASSERT_TRUE returns from the enclosing function without a value, so Build has to stay
        // void.
        ASSERT_TRUE(Load());
    }
    static const void* Item(uint32_t id) { return ContentContext()->GetItemDef(id); }
    static const void* Skin(uint32_t id) { return ContentContext()->FindByDataId(49, id); }
};

TEST_F(CharEquipRules, ItemsAndSkinsFitTheirSlots) {
    Build();
    const struct {
        uint32_t item, slot, fail;
    } cases[] = {
        {1, 2, 0},                           // chest armour in the chest
        {1, 3, CHAR_EQUIP_FAIL_TYPE},        // not the feet
        {1, 42, CHAR_EQUIP_FAIL_GROUP},      // a chest slot of the 40-58 group, item without 0x10
        {2, 41, 0},                          // a back item with flag 0x10 in slot 41
        {2, 1, CHAR_EQUIP_FAIL_GROUP},       // ... but not in slot 1
        {3, 29, 0},
        {3, 24, CHAR_EQUIP_FAIL_TYPE},       // not an aquatic weapon
        {4, 21, 0},
        {4, 23, CHAR_EQUIP_FAIL_TYPE},
    };
    for (const auto& c : cases) {
        // Reset for each case, so a pass reads as 0 and no bit carries over from the case before.
        uint32_t fail = 0;
        ConstCharItemFitsSlot(Item(c.item), c.slot, &fail);
        EXPECT_EQ(fail, c.fail) << c.item << " in " << c.slot;
    }
    uint32_t fail = 0;
    ConstCharSkinFitsSlot(Skin(10), 2, &fail);
    EXPECT_EQ(fail, 0u);
    EXPECT_EQ(ConstCharFirstOutfitSkinSlot(Skin(10)), 2u);
    // A sword has no outfit slot, which is reported as 60.
    EXPECT_EQ(ConstCharFirstOutfitSkinSlot(Skin(11)), 60u);
    // The outfit's empty slot and its sword are skipped with log lines.
    const unsigned failures = DataCheckGetFailures();
    // The failure count is compared with its earlier value, so failures logged before this call do
    // not matter.
    EXPECT_EQ(ConstCharOutfitSkinForSlot(ContentContext()->FindByDataId(1, 20), 2), Skin(10));
    EXPECT_EQ(DataCheckGetFailures(), failures + 2);
    EXPECT_EQ(ConstCharOutfitSkinForSlot(ContentContext()->FindByDataId(1, 20), 3), nullptr);
}

TEST_F(CharEquipRules, UseRulesCollectEveryFailure) {
    Build();
    DenyProfession rules;
    // Set after Build, because Item can find the record only once the pack is loaded.
    rules.denied = Item(1);
    CharSetItemRules(&rules);
    uint32_t fail = 0;
    // Level 30 equals the required level, so the limit is inclusive.
    ConstCharItemUsable(Item(1), nullptr, 30, 1, {0, 0}, &fail);
    EXPECT_EQ(fail, 0u);
    fail = 0;
    // One call trips five checks: 29 is below 30, the rules refuse profession 7 and third value 9,
    // value 1 is refused for the denied item, and the armour is too heavy. All five bits must come
    // back, so no check may return early.
    ConstCharItemUsable(Item(1), nullptr, 29, 7, {1, 9}, &fail);  // light profession, level, both restrictions
    EXPECT_EQ(fail, CHAR_EQUIP_FAIL_LEVEL | CHAR_EQUIP_FAIL_PROFESSION | CHAR_EQUIP_FAIL_RESTRICTION |
                        CHAR_EQUIP_FAIL_RESTRICTION3 | CHAR_EQUIP_FAIL_WEIGHT);
    fail = 0;
    // The same value 1 that failed on the bare item passes here, as the rules are asked about skin
    // 10, which is not the denied record.
    ConstCharItemUsable(Item(1), Skin(10), 30, 2, {1, 0}, &fail);  // the skin's restriction counts
    EXPECT_EQ(fail, 0u);
    fail = 0;
    ConstCharSkinUsable(Skin(10), 6, {0, 0}, &fail);
    EXPECT_EQ(fail, CHAR_EQUIP_FAIL_WEIGHT);

    fail = 0;
    // The masks are indexed by weapon type, so type 5 needs bit 5. Slot 29 reads the first mask.
    ConstCharWeaponProficiency(Item(3), false, 1u << 5, 0, 29, &fail);
    EXPECT_EQ(fail, 0u);
    // Slot 30 is an off hand. fail needs no reset before this call, since the line above expects
    // it to be 0.
    ConstCharWeaponProficiency(Item(3), false, 0, 0, 30, &fail);
    EXPECT_EQ(fail, CHAR_EQUIP_FAIL_OFFHAND);
    fail = 0;
    // The bit is set in the off-hand mask only, so the main-hand slot 29 still fails.
    ConstCharWeaponProficiency(Skin(11), true, 0, 1u << 5, 29, &fail);
    EXPECT_EQ(fail, CHAR_EQUIP_FAIL_MAINHAND);
}

struct Equipped final : ICharEquipped {
    const void* GetEquippedItem(uint32_t slot) const override {
        return slot == 2 ? chest : slot == 29 ? main : slot == 30 ? off : nullptr;
    }
    // Set 4 is the one whose hands are slots 29 and 30, so both weapons below count.
    uint32_t GetActiveWeaponSet() const override { return 4; }
    bool IsLevelRestricted(uint32_t restriction) const override { return restriction == 38 && restricted; }
    const void *chest = nullptr, *main = nullptr, *off = nullptr;
    bool restricted = false;
};

TEST_F(CharEquipRules, TotalsAddArmourAndTheWeaponsAverage) {
    Build();
    Equipped e;
    e.chest = Item(1), e.main = Item(3), e.off = Item(4);
    // Each item is worth (10 x rarity, 1); the item ids are their rarities.
    const CharItemValueProc value = [](const void*, uint32_t rarity, bool, int32_t out[2]) {
        // Uses the rarity handed in and not the item's own, which makes an override visible in the
        // total.
        out[0] = static_cast<int32_t>(rarity * 10);
        out[1] = 1;
    };
    int32_t totals[2];
    // With 8 each item keeps its own rarity: chest 10 plus the mean of 30 and 40 gives 45. The
    // second value is 1 + (1 + 1) / 2 = 2.
    ConstCharEquipmentTotals(e, 8, value, false, totals);
    EXPECT_EQ(totals[0], 10 + (30 + 40) / 2);
    EXPECT_EQ(totals[1], 2);
    // Rarity 2 replaces all three, so each is worth 20 and the total is 20 + (20 + 20) / 2 = 40.
    ConstCharEquipmentTotals(e, 2, value, false, totals);  // the override rarity
    EXPECT_EQ(totals[0], 20 + 20);
    // Under the restriction the off hand drops out of the mean as well as the sum, so the weapons
    // give 30 and not 35.
    e.restricted = true;
    ConstCharEquipmentTotals(e, 8, value, false, totals);
    EXPECT_EQ(totals[0], 10 + 30);
    // With the sword in both hands the weapon share is 30, for a total of 40.
    e.restricted = false, e.off = e.main;
    ConstCharEquipmentTotals(e, 8, value, false, totals);
    EXPECT_EQ(totals[0], 10 + 30);
}

TEST_F(CharEquipRules, TwoHandedWeaponsAndTheOtherSet) {
    Build();
    EXPECT_FALSE(CharEquipIsTwoHanded(Item(3)));  // weapon type 5
    EXPECT_TRUE(CharEquipIsTwoHanded(Item(5)));
    EXPECT_FALSE(CharEquipIsTwoHanded(Item(1)));  // armour
    // The partner keeps the hand: 29 goes to 31, and 53 goes back to 51.
    EXPECT_EQ(CharEquipSlotOtherSetSameHand(29), 31u);
    EXPECT_EQ(CharEquipSlotOtherSetSameHand(53), 51u);
    EXPECT_EQ(CharEquipSlotOtherSetSameHand(24), 60u);  // set 0 has no pairing
}

TEST(CharEquipSlotNames, NamesAndPredicates) {
    EXPECT_STREQ(ConstCharEquipSlotName(0), "Aquatic Head");
    EXPECT_STREQ(ConstCharEquipSlotName(32), "Weapon Secondary 2");
    // A slot without a name yields the text "(null)", not a null pointer.
    EXPECT_STREQ(ConstCharEquipSlotName(8), "(null)");
    EXPECT_STREQ(ConstCharEquipSlotName(59), "(null)");
    // Slot 0 passes although it is named a head slot, while 45 and 14 do not.
    EXPECT_TRUE(ConstCharEquipSlotIsArmorNotHead(0));
    EXPECT_FALSE(ConstCharEquipSlotIsArmorNotHead(45));
    EXPECT_FALSE(ConstCharEquipSlotIsArmorNotHead(14));
    for (uint32_t slot : {1u, 4u, 5u, 7u, 13u, 45u})
        EXPECT_TRUE(ConstCharInventoryEquipmentCanBeHidden(slot)) << slot;
    for (uint32_t slot : {0u, 2u, 41u, 29u})
        EXPECT_FALSE(ConstCharInventoryEquipmentCanBeHidden(slot)) << slot;
}

}  // namespace
