// Item tooltip bodies, read in the text notation: what each line compares
// and how it is coloured.

#include <gtest/gtest.h>

#include <string>

#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextNotation.h"
#include "Vara/Ui/Services/Item/IsTextEncodeTooltip.h"
#include "Vara/Ui/Services/MaterialIndex/MaterialIndex.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPlatform.h"

namespace {

// Checks item tooltips, first through the encoders of single lines and then through
// IsTextEncodeItemDefDescription, which puts a whole body together. Tests fill an ItemConstDef
// and, for whole bodies, an IsTooltipInputs, while CFakeCharacter answers the questions about the
// player. TipNote turns the result into notation and gives "" for an empty text, so an expected ""
// means that the encoder left the line out. Longer bodies are searched for fragments instead of
// being compared whole. Character and inputs are changed in place between checks, so the order of
// the steps within a test matters.
std::string TipNote(TextCoded coded) {
    if (coded.IsEmpty())
        return "";
    TArray<char16_t> out;
    TextNotationFormat(coded.words, 4096, &out);
    std::string text;
    for (unsigned i = 0; i < out.Count() && out[i]; ++i)
        text += static_cast<char>(out[i]);
    return text;
}

// A character whose answers the test sets.
class CFakeCharacter final : public Ui::IIsItemCharacter {
public:
    // Independent of usability below: changing the level does not set or clear IS_USE_LEVEL, so a
    // test has to arrange both where both count.
    uint32_t level = 80;
    // IS_USE_ bits for what the character fails, returned unchanged for whatever item is asked
    // about. 0 means that nothing is lacking.
    uint32_t usability = 0;
    // One mask for each hand, the off hand second. Bit n allows weapon type n, so 1u << 5 lets
    // that hand hold type 5.
    uint32_t masks[2] = {0, 0};
    bool hasSkin = false;
    bool weaponUnlock = false;
    uint32_t offHandLevel = 0;

    uint32_t GetLevel() const override { return level; }
    uint32_t GetProfession() const override { return 1; }
    uint32_t GetUsability(const ItemConstDef&, const ItemConstDef*) const override { return usability; }
    // Masking the index keeps it within the two entries.
    uint32_t GetWeaponMask(unsigned hand) const override { return masks[hand & 1]; }
    bool HasSkin(const void*) const override { return hasSkin; }
    // The outputs are written only on success; a false return leaves name and value as the caller
    // had them. The 7100 and 5 set here turn up again in the proficiency line.
    bool FindWeaponUnlock(uint32_t, TextCoded* name, uint32_t* value) const override {
        if (!weaponUnlock)
            return false;
        *name = TextEncodeStr(7100);
        *value = 5;
        return true;
    }
    uint32_t GetOffHandLevelRestriction() const override { return offHandLevel; }
};

ItemConstDef TipDef(uint32_t type, uint32_t rarity) {
    ItemConstDef def;
    def.itemType = type;
    def.rarity = rarity;
    return def;
}

class IsTextEncodeTooltip : public TestPlatformFixture {
protected:
    CLogCapture m_log;
    CFakeCharacter m_hero;
};

}  // namespace

TEST_F(IsTextEncodeTooltip, AttributesAreGreenWhenBetterRedWhenWorseAndPlainWhenEqual) {
    // The text depends on more than the colour. Two different non-zero values use 47205, a zero on
    // either side uses 47853, and equal values use the uncoloured 48137. While comparing, a value
    // of 0 still gets its line, so that losing 5 points is shown.
    const struct {
        uint32_t value, compared;
        const char* note;
    } cases[] = {
        {10, 7, "{47205 s1=\"#00FF00\" s3=\"10\" c2=({46327})}"},
        {7, 10, "{47205 s1=\"#FF0000\" s3=\"7\" c2=({46327})}"},
        {0, 5, "{47853 s1=\"#FF0000\" s3=\"0\" c2=({46327})}"},
        {5, 0, "{47853 s1=\"#00FF00\" s3=\"5\" c2=({46327})}"},
        {6, 6, "{48137 s2=\"6\" c1=({46327})}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TipNote(Ui::IsTextEncodeStatLine(0, c.value, true, c.compared)), c.note) << c.value << "/" << c.compared;
    // Without comparing, a value reads plainly and nothing is no line.
    EXPECT_EQ(TipNote(Ui::IsTextEncodeStatLine(10, 4, false, 9)), "{48137 s2=\"4\" c1=({216690})}");
    // The compared value 9 is ignored when the flag is false, so it cannot bring the line back.
    EXPECT_EQ(TipNote(Ui::IsTextEncodeStatLine(3, 0, false, 9)), "");
    // Only attribute 85 has a percent line.
    EXPECT_EQ(TipNote(Ui::IsTextEncodePercentStat(85, 12.9f)), "{48137 s2=\"12%\" c1=({233238})}");
    // The same 12.9 that reads as 12% for attribute 85, with its fraction dropped, gives nothing
    // for 84.
    EXPECT_EQ(TipNote(Ui::IsTextEncodePercentStat(84, 12.9f)), "");
}

TEST_F(IsTextEncodeTooltip, WeaponRangesCompareByTheirAverages) {
    // Averages 1000, the figure that the three ranges below are measured against.
    const ItemConstRange own = {900, 1100};
    // 950 to 1050 also averages 1000. The bounds differ on both sides, yet the line stays plain
    // because only the averages are compared.
    EXPECT_EQ(TipNote(Ui::IsTextEncodeRangeCompare(own, {950, 1050})), "{48694 n1=900 n2=1100}");
    // Average 900 is below 1000, so the own range is the better one and reads green; 1100 in the
    // next check turns it red.
    EXPECT_EQ(TipNote(Ui::IsTextEncodeRangeCompare(own, {800, 1000})), "{47935 s1=\"#00FF00\" n1=900 n2=1100}");
    EXPECT_EQ(TipNote(Ui::IsTextEncodeRangeCompare(own, {1000, 1200})), "{47935 s1=\"#FF0000\" n1=900 n2=1100}");
}

TEST_F(IsTextEncodeTooltip, StrengthComparesWithAWeaponOrTheSpanOfAList) {
    // With fixed power the bounds passed in are the bounds shown, so neither rarity nor the level
    // 80 used below shifts the expected numbers.
    auto weapon = [](uint32_t lo, uint32_t hi) {
        ItemConstDef def = TipDef(ConstItem::ITEM_TYPE_WEAPON, 2);
        def.weaponType = 4;
        def.powerScaleType = 0;  // fixed
        def.fixedMinPower = lo;
        def.fixedMaxPower = hi;
        return def;
    };
    const ItemConstDef own = weapon(900, 1100), narrow = weapon(950, 1050), weak = weapon(800, 1000),
                       strong = weapon(1000, 1200);
    // Damage kind 5 adds no name after the range; kind 2, further down, does.
    EXPECT_EQ(TipNote(Ui::IsTextEncodeWeaponStrength(own, 80, &narrow, 5)), "{48694 n1=900 n2=1100}");
    EXPECT_EQ(TipNote(Ui::IsTextEncodeWeaponStrength(own, 80, &weak, 5)), "{47935 s1=\"#00FF00\" n1=900 n2=1100}");
    // Nothing to compare with: against (0, 0), green; a damage kind is named after it.
    EXPECT_EQ(TipNote(Ui::IsTextEncodeWeaponStrength(own, 80, nullptr, 2)),
              "{47935 s1=\"#00FF00\" n1=900 n2=1100}{49785}{46454 c1=({49321})}");
    // A list spans 800 to 1200: average 1000, equal.
    const ItemConstDef* list[] = {&weak, &strong};
    EXPECT_EQ(TipNote(Ui::IsTextEncodeWeaponStrengthList(own, 80, list, 2, 5)), "{48694 n1=900 n2=1100}");
    // A list of one spans just that weapon, 1000 to 1200. Its average of 1100 beats 1000, so the
    // line turns red.
    const ItemConstDef* stronger[] = {&strong};
    EXPECT_EQ(TipNote(Ui::IsTextEncodeWeaponStrengthList(own, 80, stronger, 1, 5)),
              "{47935 s1=\"#FF0000\" n1=900 n2=1100}");
}

TEST_F(IsTextEncodeTooltip, TheSkinLineSaysWhetherTheWardrobeHoldsTheSkin) {
    // The fake character ignores the record it is asked about, so any non-null address will do.
    const int record = 0;
    ItemConstDef skin = TipDef(ConstItem::ITEM_TYPE_ARMOR, 2);
    skin.flags = 0x01;
    const TextCoded plain = TextEncodeStr(501), skinName = TextEncodeStr(502);
    // Not in the wardrobe: heading 300337 and the skin name are wrapped together in grey.
    EXPECT_EQ(TipNote(Ui::IsTextEncodeSkinLine(&record, &skin, false, plain, skinName, &m_hero, false)),
              "{47773 s1=\"#A9A9A9\" c2=({300337}{49801}{502})}");
    m_hero.hasSkin = true;
    // Once held, the heading becomes 300335 without colour, and the last argument adds 302914
    // after a blank line.
    EXPECT_EQ(TipNote(Ui::IsTextEncodeSkinLine(&record, &skin, false, plain, skinName, &m_hero, true)),
              "{300335}{49801}{502}{49801}{49801}{302914}");
    // The third argument selects the other form: heading 48072 with the plain name 501 in place of
    // the skin name 502, although the wardrobe still holds the skin.
    EXPECT_EQ(TipNote(Ui::IsTextEncodeSkinLine(&record, &skin, true, plain, skinName, &m_hero, false)),
              "{48072}{49801}{501}");
    // Hidden skins, and characters that are no player, have no line.
    skin.flags = 0x41;
    // The wardrobe still holds the skin, so it is the added 0x40 that removes the line.
    EXPECT_EQ(TipNote(Ui::IsTextEncodeSkinLine(&record, &skin, false, plain, skinName, &m_hero, false)), "");
    // Put back so that the missing character alone accounts for the empty result.
    skin.flags = 0x01;
    EXPECT_EQ(TipNote(Ui::IsTextEncodeSkinLine(&record, &skin, false, plain, skinName, nullptr, false)), "");
}

TEST_F(IsTextEncodeTooltip, SetProgressIsRedOnlyPastItsMembers) {
    const TextCoded members[6] = {TextEncodeStr(801), TextEncodeStr(802), TextEncodeStr(803),
                                  TextEncodeStr(804), TextEncodeStr(805), TextEncodeStr(806)};
    // Three true entries, matching the count of 3 given to the set. The count feeds the heading
    // and the flags colour the members; the encoder is handed both.
    const bool equipped[6] = {true, false, true, false, true, false};
    Ui::IsItemSet set{TextEncodeStr(800), 3, 6, members, equipped};
    const std::string three = TipNote(Ui::IsTextEncodeUpgradeSetProgress(set));
    EXPECT_NE(three.find("{49459 c1=({800}) s2=\"#4F9DFE\" c3=({49787 s1=\"3/6\"})}"), std::string::npos) << three;
    // Members are numbered from 1. Member 801 is equipped and blue, while 802 is not and reads
    // grey.
    EXPECT_NE(three.find("{49354 c1=({801}) s2=\"#4F9DFE\" n1=1}"), std::string::npos) << three;
    EXPECT_NE(three.find("{49354 c1=({802}) s2=\"#A9A9A9\" n1=2}"), std::string::npos) << three;
    // Shows that the list runs through to the sixth member.
    EXPECT_NE(three.find("n1=6}"), std::string::npos) << three;
    // Only the count changes, the flags stay as they were. 7 of 6 is past the end, so the progress
    // part gets a red wrapper inside the heading.
    set.equipped = 7;
    const std::string seven = TipNote(Ui::IsTextEncodeUpgradeSetProgress(set));
    EXPECT_NE(seven.find("c3=({47773 s1=\"#ff0000\" c2=({49787 s1=\"7/6\"})})"), std::string::npos) << seven;
}

TEST_F(IsTextEncodeTooltip, RequirementsRedWhatTheCharacterLacks) {
    ItemConstDef sword = TipDef(ConstItem::ITEM_TYPE_WEAPON, 3);
    sword.weaponType = 5;
    sword.requiredLevel = 30;
    // 0x04 and 0x10 are the races, 0x200 and 0x80 the professions; one mask carries both kinds.
    sword.restrictionMask = 0x04 | 0x10 | 0x200 | 0x80;  // two races, two professions
    Ui::IsTooltipInputs in;
    // A pointer, so later changes to m_hero take effect without setting the inputs up again.
    in.character = &m_hero;
    // Lets the main hand hold type 5. Without this bit the unmet level would not be red, as the
    // last part of the test shows.
    m_hero.masks[0] = 1u << 5;
    // The red comes from these bits: the hero is level 80 and the sword asks for 30, yet the level
    // line is red. The profession bit is left out, so that list must stay uncoloured.
    m_hero.usability = Ui::IS_USE_LEVEL | Ui::IS_USE_RACE;
    const std::string red = TipNote(Ui::IsTextEncodeRequirements(sword, nullptr, in));
    EXPECT_NE(red.find("{48292 s1=\"#FF0000\" n1=30}"), std::string::npos) << red;
    // Professions 1 (0x200) and 3 (0x80), not red; the races wrapped and red.
    EXPECT_NE(red.find("{49478 c1=("), std::string::npos) << red;
    EXPECT_NE(red.find("{85921 c1=("), std::string::npos) << red;
    // The races are coloured by an opening and a closing tag around the whole group, unlike the
    // level, which takes its colour as an argument.
    EXPECT_NE(red.find("\"<c=#FF0000>\"}{49808 c1=({46895 c1=({48155})}{85921 c1=({47238})})}{49787 s1=\"</c>\""),
              std::string::npos)
        << red;
    // The opening tag must not stand directly before the profession group.
    EXPECT_EQ(red.find("<c=#FF0000>\"}{49478"), std::string::npos) << red;

    // Level met, one race: plain level, the race neither wrapped nor red.
    m_hero.usability = 0;
    sword.restrictionMask = 0x08;
    // Compared whole, so an extra line or a leftover colour tag would fail here.
    EXPECT_EQ(TipNote(Ui::IsTextEncodeRequirements(sword, nullptr, in)),
              "{49789}{48398 n1=30}{49801}{46895 c1=({46614})}");
    // A level unmet on a weapon neither hand may hold is not red (the
    // proficiency line says why); unusable adds its line.
    m_hero.masks[0] = 0;
    m_hero.usability = Ui::IS_USE_LEVEL | Ui::IS_USE_UNUSABLE;
    const std::string unusable = TipNote(Ui::IsTextEncodeRequirements(sword, nullptr, in));
    EXPECT_NE(unusable.find("{48398 n1=30}"), std::string::npos) << unusable;
    // The same line that the proficiency encoder gives when no specialization unlocks the weapon.
    EXPECT_NE(unusable.find("{46854}"), std::string::npos) << unusable;
    EXPECT_NE(unusable.find("{46517}"), std::string::npos) << unusable;
}

TEST_F(IsTextEncodeTooltip, WeaponProficiencyNamesTheSpecializationAndStopsAtTheTablesEnd) {
    ItemConstDef weapon = TipDef(ConstItem::ITEM_TYPE_WEAPON, 2);
    // Both hand masks are 0 here, so the weapon cannot be held and the encoder goes on to look for
    // an unlock.
    m_hero.weaponUnlock = true;
    weapon.weaponType = 3;
    // The name 7100 and the value 5 come from FindWeaponUnlock; 48132 stands for the weapon type.
    EXPECT_EQ(TipNote(Ui::IsTextEncodeWeaponProficiency(weapon, &m_hero)),
              "{46496 s3=\"#FF0000\" c1=({48132}) c2=({7100}) n1=5}");
    m_hero.weaponUnlock = false;
    EXPECT_EQ(TipNote(Ui::IsTextEncodeWeaponProficiency(weapon, &m_hero)), "{46854}");
    // Held in a hand: no line; a one-handed type in the off hand neither.
    m_hero.masks[1] = 1u << 4;
    weapon.weaponType = 4;
    EXPECT_EQ(TipNote(Ui::IsTextEncodeWeaponProficiency(weapon, &m_hero)), "");
    // The two newest kinds have no proficiency name: no line, no fault.
    for (uint32_t type : {24u, 25u}) {
        weapon.weaponType = type;
        EXPECT_EQ(TipNote(Ui::IsTextEncodeWeaponProficiency(weapon, &m_hero)), "") << type;
    }
    // The off hand held back by level.
    m_hero.offHandLevel = 7;
    weapon.weaponType = 4;
    EXPECT_EQ(TipNote(Ui::IsTextEncodeWeaponLevelRestriction(weapon, &m_hero)),
              "{291392 c1=({49052}) s2=\"#FFA3B1\" n1=7}");
}

TEST_F(IsTextEncodeTooltip, HeadersLeaveOutTheCommonRarityAndTheUnweightedClass) {
    ItemConstDef armor = TipDef(ConstItem::ITEM_TYPE_ARMOR, 1);
    armor.armorType = 2;
    // Rarity 1 and weight class 0 add no line of their own, so only the type name is left, taken
    // from the unweighted row.
    EXPECT_EQ(TipNote(Ui::IsTextEncodeItemHeader(armor, false, nullptr)), "{49789}{48064}");
    // Rarity 4 now adds 48590 and weight class 2 adds 46962, each on its own line above the type.
    // The type name changes to 47808 because the piece has a weight, and the true argument wraps
    // the whole header in 47297.
    armor.rarity = 4;
    armor.weightClass = 2;
    EXPECT_EQ(TipNote(Ui::IsTextEncodeItemHeader(armor, true, nullptr)),
              "{47297 c1=({49789}{48590}{49801}{46962}{49801}{47808})}");
    // A two-handed weapon either hand holds says so under its type.
    ItemConstDef staff = TipDef(ConstItem::ITEM_TYPE_WEAPON, 1);
    staff.weaponType = 2;
    // The main hand's bit for type 2 is what brings in the extra line; rarity 1 again adds none.
    m_hero.masks[0] = 1u << 2;
    EXPECT_EQ(TipNote(Ui::IsTextEncodeItemHeader(staff, false, &m_hero)),
              "{49789}{46786}{49789}{49801}{47523 c1=({46302})}");
}

TEST_F(IsTextEncodeTooltip, ConsumablesShowTheirKindsLine) {
    ItemConstDef food = TipDef(ConstItem::ITEM_TYPE_CONSUMABLE, 1);
    food.consumableType = 1;
    // Above the hero's level of 80. The usability bits are 0 here, so the red level line of a
    // consumable follows from the level itself, whereas the sword's followed from IS_USE_LEVEL.
    food.requiredLevel = 90;
    Ui::IsTooltipInputs in;
    in.character = &m_hero;
    in.description = TextEncodeStr(900);
    // The order is fixed: description, the line of the kind, type name, level.
    EXPECT_EQ(TipNote(Ui::IsTextEncodeItemDefDescription(food, nullptr, nullptr, in)),
              "{49789}{900}{49801}{49801}{191000}{49801}{49801}{103018}{49801}{48292 s1=\"#FF0000\" n1=90}");

    // A transmutation names whether the wardrobe holds its skin.
    const int skinRecord = 0;
    ItemConstDef transmute = TipDef(ConstItem::ITEM_TYPE_CONSUMABLE, 1);
    transmute.consumableType = 9;
    const std::string locked = TipNote(Ui::IsTextEncodeItemDefDescription(transmute, nullptr, &skinRecord, in));
    // Unlike the skin line of an armor piece, this names the state alone, without a skin name.
    EXPECT_NE(locked.find("{47773 s1=\"#A9A9A9\" c2=({300337})}"), std::string::npos) << locked;
    m_hero.hasSkin = true;
    EXPECT_NE(TipNote(Ui::IsTextEncodeItemDefDescription(transmute, nullptr, &skinRecord, in)).find("{300335}"),
              std::string::npos);

    // A recipe unlock: without unlock state only description, type and level.
    const int recipe = 0;
    ItemConstDef unlock = TipDef(ConstItem::ITEM_TYPE_CONSUMABLE, 1);
    unlock.consumableType = 10;
    unlock.unlockType = 2;
    // Kind 10, unlock type 2 and a non-null pointer together make a recipe unlock.
    unlock.unlocked = &recipe;
    // Below the hero's 80, so the level reads plainly.
    unlock.requiredLevel = 5;
    const char* plain = "{49789}{900}{49801}{49801}{103018}{49801}{48398 n1=5}";
    EXPECT_EQ(TipNote(Ui::IsTextEncodeItemDefDescription(unlock, nullptr, nullptr, in)), plain);
    in.showUnlockState = true;
    // A known recipe gives 261702. An unknown one goes by the two counts: 2 and 3 are both printed
    // by 336109, while 1 and 1 select 337924, which carries no numbers.
    const struct {
        bool known;
        uint32_t counts[2];
        const char* line;
    } states[] = {{true, {0, 0}, "{261702}"}, {false, {2, 3}, "{336109 n1=2 n2=3}"}, {false, {1, 1}, "{337924}"}};
    for (const auto& s : states) {
        // Set afresh on each pass, so that no state leaks into the next case.
        in.unlockKnown = s.known;
        in.unlockCounts[0] = s.counts[0];
        in.unlockCounts[1] = s.counts[1];
        EXPECT_NE(TipNote(Ui::IsTextEncodeItemDefDescription(unlock, nullptr, nullptr, in)).find(s.line),
                  std::string::npos)
            << s.line;
    }
    // What it unlocks is missing: the line is left out, not a fault.
    in.unlockPresent = false;
    // showUnlockState is still on, so the result equals the plain body only because the target is
    // marked as absent.
    EXPECT_EQ(TipNote(Ui::IsTextEncodeItemDefDescription(unlock, nullptr, nullptr, in)), plain);
}

TEST_F(IsTextEncodeTooltip, MiniPetEffectsCountWholeMinutesUp) {
    // Exactly 60 seconds is one minute, and with both numbers at 1 the names stand bare.
    EXPECT_EQ(TipNote(Ui::IsTextEncodeMinipetEffect(1, TextEncodeStr(700), 60, 9)),
              "{0 n1=1 c1=({700}) n2=1 c2=({48963}) n3=9}");
    // One second more makes two minutes. The effect name is now wrapped in 49808 because of the 3,
    // and the minute's name because of the 2.
    EXPECT_EQ(TipNote(Ui::IsTextEncodeMinipetEffect(3, TextEncodeStr(700), 61, 9)),
              "{0 n1=3 c1=({49808 c1=({700})}) n2=2 c2=({49808 c1=({48963})}) n3=9}");
    EXPECT_EQ(TipNote(Ui::IsTextEncodeMinipetEffect(1, TextCoded(), 60, 9)), "");
}

TEST_F(IsTextEncodeTooltip, DisciplinesAreWhiteWhenKnownAndTheirRatingsRedWhenAbove) {
    // The index is the discipline and -1 means that the item has no use there. Here discipline 1
    // needs 75 and discipline 3 needs 0.
    const int32_t ratings[9] = {-1, 75, -1, 0, -1, -1, -1, -1, -1};
    // The hero has 50 in discipline 1: known, so the name is white, but short of 75, so the rating
    // is red. Discipline 3 is unknown to him and its name reads grey.
    const int32_t hero[9] = {-1, 50, -1, -1, -1, -1, -1, -1, -1};
    const std::string list = TipNote(Ui::IsTextEncodeDisciplineList(ratings, hero));
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the text.
    EXPECT_EQ(list.rfind("{272495 c1=({72086}) c2=(", 0), 0u) << list;
    EXPECT_NE(list.find("{122300 c1=({47773 s1=\"#FFFFFF\" c2=({49024})}) c2=({47773 s1=\"#FF0000\""),
              std::string::npos)
        << list;
    EXPECT_NE(list.find("{49780 n1=75}"), std::string::npos) << list;
    EXPECT_NE(list.find("{47773 s1=\"#AAAAAA\" c2=({47101})}"), std::string::npos) << list;
    const int32_t none[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    EXPECT_EQ(TipNote(Ui::IsTextEncodeDisciplineList(none, hero)), "");

    // From the material index: an item two disciplines use, and one nothing uses.
    struct CRecipes final : Ui::IMaterialRecipes {
        Ui::MaterialIngredient ore[1] = {{100, 1}};
        Ui::MaterialRecipe recipe;
        uint32_t GetRecipeCount() const override { return 1; }
        // Ignores the index, which is sound because the count is 1.
        const Ui::MaterialRecipe* GetRecipe(uint32_t) const override { return &recipe; }
    } recipes;
    // Bits 1 and 3 are disciplines 1 and 3, the pair used in the hand-made list above.
    recipes.recipe.disciplines = 1u << 1 | 1u << 3;
    recipes.recipe.requiredRating = 75;
    // Points into the same object, so a copy of the struct would still refer to the original's
    // ingredient.
    recipes.recipe.ingredients = recipes.ore;
    recipes.recipe.ingredientCount = 1;
    Ui::MaterialIndexGet()->Rebuild(&recipes);
    const std::string material = TipNote(Ui::IsTextEncodeMaterialDisciplines(100, hero));
    EXPECT_NE(material.find("{49024}"), std::string::npos) << material;
    EXPECT_NE(material.find("{47101}"), std::string::npos) << material;
    EXPECT_EQ(TipNote(Ui::IsTextEncodeMaterialDisciplines(101, hero)), "");
    // The index is shared by the whole program and this fixture does not clear it. The recipes are
    // local, so the index must let go of them before the test returns.
    Ui::MaterialIndexGet()->Clear();
}

TEST_F(IsTextEncodeTooltip, AnArmorBodyComparesItsDefenseAndAttributesWithTheEquippedPiece) {
    ItemConstDef helm = TipDef(ConstItem::ITEM_TYPE_ARMOR, 4);
    helm.armorType = 0;
    helm.weightClass = 3;
    helm.itemLevel = 80;
    helm.requiredLevel = 80;
    helm.defenseScaleType = 0;  // fixed
    helm.fixedDefense = 120;
    // Copied once the shared fields are set, so the two pieces differ only in rarity and defense.
    ItemConstDef worn = helm;
    worn.rarity = 2;
    worn.fixedDefense = 60;
    Ui::IsTooltipInputs in;
    in.character = &m_hero;
    // Both this and compareTo are set before the body is built; 120 against 60 is what makes the
    // defense line green.
    in.performStatComparison = true;
    in.compareTo = &worn;
    in.description = TextEncodeStr(901);
    const std::string body = TipNote(Ui::IsTextEncodeItemDefDescription(helm, nullptr, nullptr, in));
    // Header, the defense line green against the weaker piece, the tail.
    EXPECT_EQ(body.rfind("{49789}{49789}{48590}{49801}{46929}{49801}{49002}{49801}{46811 s1=\"#00FF00\" n1=120}", 0), 0u)
        << body;
    // The required level equals the hero's 80, which counts as met, so the line is plain.
    EXPECT_NE(body.find("{49801}{49801}{49789}{49789}{48398 n1=80}{49801}{901}"), std::string::npos) << body;
    // The same piece: plain.
    in.compareTo = &helm;
    // 120 against 120 changes the text to 48539, which is looked up here without a colour.
    EXPECT_NE(TipNote(Ui::IsTextEncodeItemDefDescription(helm, nullptr, nullptr, in)).find("{48539 n1="),
              std::string::npos);
    // An item type without a body: its description, said once.
    m_log.Take();
    // Type 42 falls back to the bare description on each call, but the three calls together may
    // leave only one line in the log.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(TipNote(Ui::IsTextEncodeItemDefDescription(TipDef(42, 1), nullptr, nullptr, in)), "{901}");
    const std::vector<std::string> lines = m_log.Take();
    ASSERT_EQ(lines.size(), 1u) << lines[0] << lines[1];
}

TEST_F(IsTextEncodeTooltip, ARecipeSheetListsEachDisciplinesDistinctRatingsLowestFirst) {
    // Discipline 0 at 400, 75 and 75 again; discipline 3 at 75 and 0 (the
    // name alone); the last entry has no separator.
    Ui::MaterialRecipe recipes[4];
    recipes[0].disciplines = 1u << 0;
    recipes[0].requiredRating = 400;
    // The flag shares the mask with the discipline bits but names no discipline: the expected list
    // holds only 0 and 3.
    recipes[1].disciplines = 1u << 0 | Ui::MAT_RECIPE_FLAG_ONLY;
    recipes[1].requiredRating = 75;
    recipes[2].disciplines = 1u << 0 | 1u << 3;
    recipes[2].requiredRating = 75;
    recipes[3].disciplines = 1u << 3;
    recipes[3].requiredRating = 0;
    // The null entry counts towards the 5 and is skipped, not taken as the end.
    const Ui::MaterialRecipe* taught[] = {&recipes[0], &recipes[1], nullptr, &recipes[2], &recipes[3]};
    // 100 in discipline 0 meets 75 (green) but not 400 (red); 5 in discipline 3 falls short of 75.
    const int32_t hero[9] = {100, -1, -1, 5, -1, -1, -1, -1, -1};
    // Ratings are sorted within each discipline and the repeated 75 appears once. The separator
    // 49779 sits inside the coloured part, so the final entry differs in its inner text too.
    EXPECT_EQ(TipNote(Ui::IsTextEncodeUnlockDisciplines(taught, 5, hero)),
              "{49789}"
              "{122300 c1=({47773 s1=\"#FFFFFF\" c2=({48982})}) c2=({47773 s1=\"#00FF00\" c2=({288610 c1=({49780 n1=75})}{49779})})}"
              "{122300 c1=({47773 s1=\"#FFFFFF\" c2=({48982})}) c2=({47773 s1=\"#FF0000\" c2=({288610 c1=({49780 n1=400})}{49779})})}"
              "{47773 s1=\"#FFFFFF\" c2=({47101}{49779})}"
              "{122300 c1=({47773 s1=\"#FFFFFF\" c2=({47101})}) c2=({47773 s1=\"#FF0000\" c2=({288610 c1=({49780 n1=75})})})}");
    // Recipes of no discipline, or none: no list.
    Ui::MaterialRecipe none;
    // A recipe left at its defaults belongs to no discipline.
    const Ui::MaterialRecipe* nothing[] = {&none};
    EXPECT_EQ(TipNote(Ui::IsTextEncodeUnlockDisciplines(nothing, 1, hero)), "");
    EXPECT_EQ(TipNote(Ui::IsTextEncodeUnlockDisciplines(nullptr, 0, hero)), "");
}

TEST_F(IsTextEncodeTooltip, TraitGuidesSayWhetherTheTraitMayStillBeLearnt) {
    const ItemConstDef guide = TipDef(ConstItem::ITEM_TYPE_TRAIT_GUIDE, 1);
    Ui::IsTooltipInputs in;
    in.traitText = TextEncodeStr(7200);
    // The red refusal 300450 needs both known and refused; either one alone keeps 300433. A
    // description of its own replaces the trait text and the line break after it.
    const struct {
        bool description, known, refused;
        const char* body;
    } cases[] = {
        {false, false, false, "{49789}{300447 c1=({7200})}{49787 s1=\"\\u000a\"}{300433}"},
        {false, true, false, "{49789}{300447 c1=({7200})}{49787 s1=\"\\u000a\"}{300433}"},
        {false, true, true, "{49789}{300447 c1=({7200})}{49787 s1=\"\\u000a\"}{47773 s1=\"#FF0000\" c2=({300450})}"},
        {true, false, true, "{49789}{903}{300433}"},
    };
    for (const auto& c : cases) {
        // Cleared explicitly, since the inputs are shared by the passes.
        in.description = c.description ? TextEncodeStr(903) : TextCoded();
        in.traitKnown = c.known;
        in.traitRelearnRefused = c.refused;
        EXPECT_EQ(TipNote(Ui::IsTextEncodeItemDefDescription(guide, nullptr, nullptr, in)), c.body)
            << c.description << c.known << c.refused;
    }
    // A guide is a known kind: nothing is logged.
    EXPECT_TRUE(m_log.Take().empty());
}

TEST_F(IsTextEncodeTooltip, TheAttributeSetsBonusEffectFollowsItsAttributes) {
    ItemConstDef cape = TipDef(ConstItem::ITEM_TYPE_BACK, 1);
    Ui::IsTooltipInputs in;
    in.character = &m_hero;
    in.bonusDescription = TextEncodeStr(904);
    // The cape has no attributes and no description, so the bonus text comes straight after the
    // type name and ends the body.
    EXPECT_EQ(TipNote(Ui::IsTextEncodeItemDefDescription(cape, nullptr, nullptr, in)),
              "{49789}{49789}{237414}{49801}{49789}{904}");
}
