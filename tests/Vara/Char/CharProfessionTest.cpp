// Profession rules with a configuration table of the test's own.

#include <gtest/gtest.h>

#include <map>

#include "Core/Basics/DataCheck.h"
#include "Vara/Char/CharProfession.h"
#include "Vara/Content/ContentConfig.h"

namespace {

// Checks which weapon sets a profession may use at a given level, and the text and palette ids
// chosen by profession. The level limits come from a configuration table registered globally, so
// the first test supplies its own and removes it again.
class ConfigTable : public IContentConfigTable {
public:
    const ContentValueCell* GetValue(uint32_t entry) override {
        const auto found = m_values.find(entry);
        return found == m_values.end() ? nullptr : &found->second;
    }
    std::map<uint32_t, ContentValueCell> m_values;
};

TEST(CharProfession, WeaponSetsByProfessionAndLevel) {
    ConfigTable table;
    table.m_values[623] = ContentValueInitInteger(10);
    table.m_values[624] = ContentValueInitInteger(15);
    ContentConfigSetTable(&table);
    EXPECT_FALSE(CharEquipIsWeaponSetAvailable(3, 80, 5));
    EXPECT_FALSE(CharEquipIsWeaponSetAvailable(6, 80, 10));
    // Entry 624 sets the limit for set 5: level 14 is refused and 15 is accepted.
    EXPECT_FALSE(CharEquipIsWeaponSetAvailable(4, 14, 5));
    EXPECT_TRUE(CharEquipIsWeaponSetAvailable(4, 15, 5));
    // Set 1 follows entry 623 instead, so level 9 falls short of 10, while set 4 is open at the
    // same level.
    EXPECT_FALSE(CharEquipIsWeaponSetAvailable(4, 9, 1));
    EXPECT_TRUE(CharEquipIsWeaponSetAvailable(4, 9, 4));
    // Profession 10 has set 5 from level 1, despite the limit of 15.
    EXPECT_TRUE(CharEquipIsWeaponSetAvailable(10, 1, 5));
    const unsigned failures = DataCheckGetFailures();
    EXPECT_FALSE(CharEquipIsWeaponSetAvailable(0, 80, 4));  // no profession: logged, nothing open
    EXPECT_GT(DataCheckGetFailures(), failures);
    ContentConfigSetTable(nullptr);
    EXPECT_TRUE(CharEquipIsWeaponSetAvailable(4, 1, 5));  // without a table no level is required
}

TEST(CharProfession, NoticeTextsAndLegendPalettes) {
    EXPECT_EQ(CharProfessionGetNoticeText(2), 47016u);
    EXPECT_EQ(CharProfessionGetNoticeText(8), 48311u);
    EXPECT_EQ(CharProfessionGetNoticeText(1), 46415u);
    EXPECT_EQ(CharProfessionGetReckonerPaletteConfig(11), 431u);
    EXPECT_EQ(CharProfessionGetReckonerPaletteConfig(16), 436u);
}

}  // namespace
