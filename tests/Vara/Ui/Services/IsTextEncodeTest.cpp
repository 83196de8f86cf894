// Item names and type names, read in the text notation.

#include <gtest/gtest.h>

#include <string>

#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextNotation.h"
#include "Vara/Ui/Services/Item/IsTextEncode.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPlatform.h"

namespace {

// Checks the coded text built for item names, type names, rarities and armor weights, along with
// the small lookups behind restrictions and unlocks. A test fills an ItemConstDef, calls an
// encoder and compares the notation string that Note makes from the returned TextCoded. In that
// notation braces hold a text id followed by its arguments, so the expectations pin ids, colours
// and numbers, not translated words. The fixture's log capture counts lines for values outside the
// tables, and has to be emptied just before the calls being counted.
std::string Note(TextCoded coded) {
    TArray<char16_t> out;
    TextNotationFormat(coded.words, 4096, &out);
    std::string text;
    // Ends at the first zero or at the array's end, so a terminator is accepted but not needed.
    for (unsigned i = 0; i < out.Count() && out[i]; ++i)
        text += static_cast<char>(out[i]);
    return text;
}

// Fields not passed keep the defaults of ItemConstDef; tests set the subtype fields afterwards.
ItemConstDef Def(uint32_t type, uint32_t rarity, uint32_t flags = 0) {
    ItemConstDef def;
    def.itemType = type;
    def.rarity = rarity;
    def.flags = flags;
    return def;
}

class IsTextEncode : public TestPlatformFixture {
protected:
    TextCoded Name() { return TextEncodeStr(5000); }
    CLogCapture m_log;
};

}  // namespace

TEST_F(IsTextEncode, NamesCarryTheirRarityColourAndCount) {
    const ItemConstDef rare = Def(ConstItem::ITEM_TYPE_TROPHY, 4);
    // Counts 0 and 1 read alike, without a number; 2 switches to the text that takes n1.
    // Withholding the count brings 250 back to the first form. The plain flag drops the colour but
    // not the count, so 25 still shows and 1 leaves the bare name.
    const struct {
        uint32_t count, flags;
        const char* note;
    } cases[] = {
        {0, 0, "{49467 s1=\"#FFE51F\" c2=({5000})}"},
        {1, 0, "{49467 s1=\"#FFE51F\" c2=({5000})}"},
        {2, 0, "{48954 s1=\"#FFE51F\" n1=2 c2=({5000})}"},
        {250, Ui::IS_NAME_NO_COUNT, "{49467 s1=\"#FFE51F\" c2=({5000})}"},
        {25, Ui::IS_NAME_PLAIN, "{278897 n1=25 c1=({5000})}"},
        {1, Ui::IS_NAME_PLAIN, "{5000}"},
        {3, Ui::IS_NAME_SECOND_COLORS, "{48954 s1=\"#DDD27F\" n1=3 c2=({5000})}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Note(Ui::IsTextEncodeItemName(rare, nullptr, Name(), c.count, TextCoded(), c.flags)), c.note)
            << c.count << " " << c.flags;
    // Rarity 1 is white in the first table and grey in the second.
    const ItemConstDef fine = Def(ConstItem::ITEM_TYPE_TROPHY, 1);
    EXPECT_EQ(Note(Ui::IsTextEncodeItemName(fine, nullptr, Name(), 1, TextCoded(), 0)),
              "{49467 s1=\"#FFFFFF\" c2=({5000})}");
    EXPECT_EQ(Note(Ui::IsTextEncodeItemName(fine, nullptr, Name(), 1, TextCoded(), Ui::IS_NAME_SECOND_COLORS)),
              "{49467 s1=\"#A9A9A9\" c2=({5000})}");
    // A skin with a rarity of its own colours the name; an override names it.
    ItemConstDef skin = Def(ConstItem::ITEM_TYPE_ARMOR, 6, 0x80);
    // The item's own rarity 1 would give #FFFFFF; the skin's 6 gives #FB3E8D, and id 6000 replaces
    // 5000.
    EXPECT_EQ(Note(Ui::IsTextEncodeItemName(fine, &skin, Name(), 1, TextEncodeStr(6000), 0)),
              "{49467 s1=\"#FB3E8D\" c2=({6000})}");
    // No name at all reads as the unnamed item.
    EXPECT_EQ(Note(Ui::IsTextEncodeItemName(fine, nullptr, TextCoded(), 4, TextCoded(), 0)), "{179817}");
}

TEST_F(IsTextEncode, FlaggedDefinitionsGetTheirSuffixUnlessWithheld) {
    const char* suffixed = "{122300 c1=({5000}) c2=({288610 c1=({163181})})}";
    // Either 0x10 or 0x20 asks for the suffix. Adding 0x02 (0x12) or 0x80 (0x90) withholds it
    // although 0x10 is still set, and so does the name flag.
    const struct {
        uint32_t defFlags, nameFlags;
        bool suffix;
    } cases[] = {{0x10, 0, true}, {0x20, 0, true}, {0x12, 0, false}, {0x90, 0, false}, {0x10, Ui::IS_NAME_NO_SUFFIX, false}};
    for (const auto& c : cases) {
        const ItemConstDef def = Def(ConstItem::ITEM_TYPE_TROPHY, 0, c.defFlags);
        // The plain flag is added so that the note holds no colour wrapper, leaving the suffix as
        // the sole difference between the cases.
        const std::string note =
            Note(Ui::IsTextEncodeItemName(def, nullptr, Name(), 1, TextCoded(), c.nameFlags | Ui::IS_NAME_PLAIN));
        EXPECT_EQ(note, c.suffix ? suffixed : "{5000}") << c.defFlags << " " << c.nameFlags;
    }
}

TEST_F(IsTextEncode, TypeNamesComeFromTheirTablesAndUnknownIndexesReadAsUnnamed) {
    ItemConstDef armor = Def(ConstItem::ITEM_TYPE_ARMOR, 2);
    armor.armorType = 2;
    armor.weightClass = 1;
    EXPECT_EQ(Note(Ui::IsTextEncodeItemTypeName(armor)), "{47808}");
    armor.weightClass = 0;  // unweighted: the second row
    EXPECT_EQ(Note(Ui::IsTextEncodeItemTypeName(armor)), "{48064}");
    ItemConstDef weapon = Def(ConstItem::ITEM_TYPE_WEAPON, 2);
    weapon.weaponType = 25;
    EXPECT_EQ(Note(Ui::IsTextEncodeItemTypeName(weapon)), "{46522}");
    ItemConstDef consumable = Def(ConstItem::ITEM_TYPE_CONSUMABLE, 1);
    consumable.consumableType = 6;
    EXPECT_EQ(Note(Ui::IsTextEncodeItemTypeName(consumable)), "{248500}");
    consumable.consumableType = 1;
    EXPECT_EQ(Note(Ui::IsTextEncodeItemTypeName(consumable)), "{103018}");
    ItemConstDef trinket = Def(ConstItem::ITEM_TYPE_TRINKET, 1);
    trinket.trinketType = 2;
    EXPECT_EQ(Note(Ui::IsTextEncodeItemTypeName(trinket)), "{47229}");
    EXPECT_EQ(Note(Ui::IsTextEncodeRarityName(7)), "{46362}");
    EXPECT_EQ(Note(Ui::IsTextEncodeArmorWeightName(3)), "{46929}");
    // Drops whatever was logged so far, so that the count at the end covers just the lookups
    // below.
    m_log.Take();

    // Outside the tables (content and server data): the unnamed text and a line.
    weapon.weaponType = 26;
    armor.armorType = 8;
    trinket.trinketType = 3;
    // The braces copy the definitions, so the subtypes must be changed before this loop.
    for (const ItemConstDef& def : {weapon, armor, trinket, Def(ConstItem::ITEM_TYPE_BAG, 1), Def(99, 1)})
        EXPECT_EQ(Note(Ui::IsTextEncodeItemTypeName(def)), "{179817}") << def.itemType;
    EXPECT_EQ(Note(Ui::IsTextEncodeRarityName(8)), "{179817}");
    // Five definitions and one rarity, each logging a single line.
    EXPECT_EQ(m_log.Take().size(), 6u);
}

TEST_F(IsTextEncode, RestrictionsAndUnlocks) {
    // The bits do not follow the profession numbers, so no shift can replace the table. 0 and 10
    // lie outside 1 to 9 and give no bit.
    const std::pair<uint32_t, uint32_t> professions[] = {{1, 0x200}, {2, 0x4000}, {3, 0x80}, {4, 0x1000}, {5, 0x2000},
                                                         {6, 0x100}, {7, 0x400},  {8, 0x800}, {9, 0x8000}, {0, 0},
                                                         {10, 0}};
    for (auto [profession, bit] : professions)
        EXPECT_EQ(Ui::IsTextEncodeProfessionFlag(profession), bit) << profession;
    EXPECT_TRUE(Ui::IsTextEncodeHasRaceRestriction(0x04));
    // 0x80 is the bit of profession 3, so a mask with professions alone is no race restriction.
    EXPECT_FALSE(Ui::IsTextEncodeHasRaceRestriction(0x80));
    // Just the address is used: a non-null pointer means that something is named.
    const int recipe = 0;
    ItemConstDef unlock = Def(ConstItem::ITEM_TYPE_CONSUMABLE, 1);
    unlock.consumableType = 10;
    unlock.unlockType = 2;
    EXPECT_FALSE(Ui::IsTextEncodeIsRecipeUnlock(unlock));  // names no recipe
    unlock.unlocked = &recipe;
    EXPECT_TRUE(Ui::IsTextEncodeIsRecipeUnlock(unlock));
    EXPECT_EQ(std::u16string(Ui::IsTextEncodeFlagColor(&recipe)), u"#4F9DFE");
    EXPECT_EQ(std::u16string(Ui::IsTextEncodeFlagColor(nullptr)), u"#A9A9A9");
}
