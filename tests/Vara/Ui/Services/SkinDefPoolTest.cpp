// The wardrobe's groupings over a handful of skins, outfits and miniatures.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Engine/Text/TextNotation.h"
#include "Vara/Ui/Services/SkinDefPool/SkinDefPool.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPlatform.h"

namespace {

// The tests fill these sets directly. The pool is given a pointer to this object, so changes made
// after the pool was constructed still count, as when a test turns the collection off between two
// builds.
struct CWardrobe final : Ui::ISkinPoolWardrobe {
    std::set<uint32_t> skins, outfits, miniatures;
    bool collection = true;
    bool IsSkinUnlocked(uint32_t id) const override { return skins.count(id) != 0; }
    bool IsOutfitUnlocked(uint32_t id) const override { return outfits.count(id) != 0; }
    bool HasMiniatureCollection() const override { return collection; }
    bool OwnsMiniature(uint32_t id) const override { return miniatures.count(id) != 0; }
};

// The kind goes into all three type fields, so one helper serves armour, weapons and gathering
// tools whichever field the pool reads for the item type.
Ui::SkinPoolSkin Skin(uint32_t id, uint32_t type, uint32_t flags, uint32_t kind = 0, uint32_t weight = 0) {
    Ui::SkinPoolSkin skin;
    skin.id = id;
    skin.def.itemType = type;
    skin.def.flags = flags;
    skin.def.armorType = kind;
    skin.def.weaponType = kind;
    skin.def.kindSubType = kind;
    skin.def.weightClass = weight;
    return skin;
}

// Turns a coded name into its readable notation, such as {46405}, so that tests can compare names
// without a text table. The loop stops at the terminator, and the narrowing cast suits the plain
// characters of the notation.
std::string PoolNote(TextCoded coded) {
    if (coded.IsEmpty())
        return "";
    TArray<char16_t> out;
    TextNotationFormat(coded.words, 4096, &out);
    std::string text;
    for (unsigned i = 0; i < out.Count() && out[i]; ++i)
        text += static_cast<char>(out[i]);
    return text;
}

class SkinDefPool : public TestPlatformFixture {
protected:
    CLogCapture m_log;
    CWardrobe m_wardrobe;
};

}  // namespace

TEST_F(SkinDefPool, SkinsFallIntoTheirGroupsNamedByTheFirstAndCountedWhenUnlocked) {
    Ui::CSkinDefPool pool(&m_wardrobe);
    // Skins 1, 3 and 20 are owned. Skin 7 carries the same flags as skin 20 but is not in the set,
    // which is why only 20 gets listed.
    m_wardrobe.skins = {1, 3, 20};
    // Armour type 3 (display position 0), weight 2: index 2; type 0 (position 3), weight 1: index 13.
    pool.AddSkin(Skin(1, ConstItem::ITEM_TYPE_ARMOR, 0x01, 3, 2));
    pool.AddSkin(Skin(2, ConstItem::ITEM_TYPE_ARMOR, 0x01, 3, 2));
    pool.AddSkin(Skin(3, ConstItem::ITEM_TYPE_ARMOR, 0x01, 0, 1));
    pool.AddSkin(Skin(4, ConstItem::ITEM_TYPE_ARMOR, 0x01, 0, 0));  // weight 0: no group
    pool.AddSkin(Skin(5, ConstItem::ITEM_TYPE_ARMOR, 0x05, 3, 2));  // hidden
    pool.AddSkin(Skin(6, ConstItem::ITEM_TYPE_ARMOR, 0x00, 3, 2));  // not shown
    pool.AddSkin(Skin(7, ConstItem::ITEM_TYPE_ARMOR, 0x03, 3, 2));  // listed once unlocked: locked
    pool.AddSkin(Skin(20, ConstItem::ITEM_TYPE_WEAPON, 0x03, 5));   // unlocked
    pool.AddSkin(Skin(21, ConstItem::ITEM_TYPE_WEAPON, 0x01, 5));
    pool.AddSkin(Skin(30, ConstItem::ITEM_TYPE_BACK, 0x01));
    pool.AddSkin(Skin(40, ConstItem::ITEM_TYPE_GATHERING, 0x01, 2));
    pool.AddSkin(Skin(50, 4, 0x01));  // a kind without a group

    std::vector<const Ui::SkinGroup*> armor;
    pool.GetArmorGroups(&armor);
    // Eight display positions of four weights each, then the back group: 8 x 4 + 1 = 33. An index
    // is position x 4 + weight, so each multiple of 4 below 32 is weight 0 and has no group.
    ASSERT_EQ(armor.size(), 33u);
    for (uint32_t i = 0; i < 32; i += 4)
        EXPECT_EQ(armor[i], nullptr) << i;
    // Only skins 1 and 2 remain of the five with type 3 and weight 2: 5, 6 and 7 are dropped by
    // their flags.
    ASSERT_EQ(armor[2]->skins.size(), 2u);
    EXPECT_EQ(armor[2]->skins[0].id, 1u);
    EXPECT_EQ(armor[2]->unlocked, 1u);
    // Named by its first skin: slot 3 of the weighted row, weight 2's name inside.
    EXPECT_EQ(PoolNote(armor[2]->name), "{300459 c1=({46927})}");
    ASSERT_EQ(armor[13]->skins.size(), 1u);
    EXPECT_EQ(armor[13]->unlocked, 1u);
    EXPECT_EQ(armor[32]->skins.size(), 1u);  // the back group
    EXPECT_EQ(PoolNote(armor[32]->name), "{300517}");
    std::vector<const Ui::SkinGroup*> medium;
    // One weight's view is its eight positions followed by the back group, nine in all, and it
    // points at the same group objects as the full list.
    pool.GetArmorGroupsOfWeight(2, &medium);
    ASSERT_EQ(medium.size(), 9u);
    EXPECT_EQ(medium[0], armor[2]);
    EXPECT_EQ(medium[8], armor[32]);

    const Ui::SkinGroup* weapons = pool.GetWeaponGroup(5);
    ASSERT_TRUE(weapons);
    EXPECT_EQ(weapons->skins.size(), 2u);
    EXPECT_EQ(weapons->unlocked, 1u);
    EXPECT_EQ(PoolNote(weapons->name), "{46405}");
    // Weapon groups run from 0 to 23, so 24 is the first kind without one.
    EXPECT_EQ(pool.GetWeaponGroup(24), nullptr);
    EXPECT_EQ(pool.GetToolGroup(2)->skins.size(), 1u);
    EXPECT_EQ(PoolNote(pool.GetToolGroup(2)->name), "{49475}");
    // Skins left out for their weight, flags or item type are dropped without a log line.
    EXPECT_TRUE(m_log.Take().empty());
}

TEST_F(SkinDefPool, KindsPastTheGroupsAreSkippedWithOneLineEach) {
    Ui::CSkinDefPool pool(&m_wardrobe);
    for (uint32_t i = 0; i < 3; ++i) {
        // The kinds alternate 24, 25, 24. With the three armour types below, six skins of five
        // unknown kinds are dropped, yet only two lines are logged, so repeats add none.
        pool.AddSkin(Skin(60 + i, ConstItem::ITEM_TYPE_WEAPON, 0x01, 24 + (i & 1)));  // the two newest kinds
        pool.AddSkin(Skin(70 + i, ConstItem::ITEM_TYPE_ARMOR, 0x01, 8 + i, 1));        // unknown armour types
    }
    std::vector<const Ui::SkinGroup*> weapons;
    pool.GetWeaponGroups(&weapons);
    ASSERT_EQ(weapons.size(), 24u);
    for (const Ui::SkinGroup* group : weapons)
        EXPECT_TRUE(group->skins.empty());
    EXPECT_EQ(m_log.Take().size(), 2u);
}

TEST_F(SkinDefPool, OutfitsFollowTheFilters) {
    m_wardrobe.outfits = {2, 4};
    const Ui::SkinPoolOutfit outfits[] = {{1, 0x01}, {2, 0x01}, {3, 0x03}, {4, 0x03}, {5, 0x05}, {6, 0x09}, {7, 0}};
    // Each call builds its own pool and sets both filters before adding, so no combination sees
    // another's outfits. A filter that is on removes its kind: filtering locked ones drops 1 and
    // leaves 2 and 4.
    auto listed = [&](bool locked, bool unlocked) {
        Ui::CSkinDefPool pool(&m_wardrobe);
        pool.SetFilterLocked(locked);
        pool.SetFilterUnlocked(unlocked);
        std::string ids;
        for (const auto& outfit : outfits)
            pool.AddOutfit(outfit);
        for (const auto& outfit : pool.GetOutfitList())
            ids += std::to_string(outfit.id);
        return ids;
    };
    EXPECT_EQ(listed(false, false), "124");  // 3 is locked and listed once unlocked
    EXPECT_EQ(listed(true, false), "24");
    EXPECT_EQ(listed(false, true), "1");
}

// The higher order number comes first, so 3 with order 9 precedes the three with order 5.
TEST_F(SkinDefPool, MiniaturesSortByOrderThenName) {
    m_wardrobe.miniatures = {3};
    const Ui::SkinPoolMiniature miniatures[] = {
        {1, 0x01, 5, u"Wolf"}, {2, 0x01, 5, u"Boar"}, {3, 0x03, 9, u"Drake"},
        {4, 0x03, 9, u"Moa"},  {5, 0x41, 9, u"Ghost"}, {6, 0x01, 5, u"boar"},
    };
    Ui::CSkinDefPool pool(&m_wardrobe);
    pool.BuildMiniatures(miniatures, 6);
    std::vector<const Ui::MiniatureGroup*> groups;
    pool.GetMiniatureGroups(&groups);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(PoolNote(groups[0]->name), "{303101}");
    std::string order;
    for (const auto& m : groups[0]->miniatures)
        order += std::to_string(m.id);
    EXPECT_EQ(order, "3216");  // 4 locked, 5 hidden; equal orders by name, upper case first

    // Without a collection the group is there and empty.
    m_wardrobe.collection = false;
    // Building again replaces the earlier miniatures, and the getter refills the vector it is
    // given: there is still one group, not two.
    pool.BuildMiniatures(miniatures, 6);
    pool.GetMiniatureGroups(&groups);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_TRUE(groups[0]->miniatures.empty());
}
