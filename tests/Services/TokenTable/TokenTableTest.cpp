/*
 * Checks a table of names and numbers in both directions, and its search for a name at the start
 * of a running text. Names match without regard to letter case, and the table can be built from
 * wide or narrow entries. A failed lookup still writes its result, -1 for an id or null for a
 * name, so callers must not expect an earlier value to survive.
 */
#include "Services/TokenTable/TokenTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/Support/TestAssertion.h"

namespace {

constexpr TokenTableEntryW LANGUAGES[] = {
    {u"en", 0}, {u"ko", 1}, {u"fr", 2}, {u"de", 3}, {u"es", 4}, {u"chs", 5},
};

}  // namespace

TEST(TokenTable, LanguageTableFindsNamesAndIds) {
    CTokenTable table(6, LANGUAGES);
    EXPECT_EQ(table.SlotCount(), 16u);
    // The shortest names here have two characters, the same as the expected hash length.
    EXPECT_EQ(table.HashLength(), 2u);
    int32_t id = 7;
    EXPECT_TRUE(table.FindId(u"EN", &id));
    EXPECT_EQ(id, 0);
    EXPECT_TRUE(table.FindId(u"chs", &id));
    EXPECT_EQ(id, 5);
    EXPECT_FALSE(table.FindId(u"it", &id));
    EXPECT_EQ(id, -1);
    // Sharing the opening characters of "chs" is not enough: a shorter and a longer text both
    // miss.
    EXPECT_FALSE(table.FindId(u"c", &id));
    EXPECT_FALSE(table.FindId(u"chsx", &id));

    const char16_t* name = nullptr;
    EXPECT_TRUE(table.FindName(5, &name));
    EXPECT_EQ(std::u16string(name), u"chs");
    EXPECT_FALSE(table.FindName(6, &name));
    EXPECT_EQ(name, nullptr);

    std::set<int32_t> seen;
    unsigned position = 0;
    // A repeated id would make insert report false, so this proves that the walk gives no entry
    // twice.
    while (const TokenTableIdSlot* slot = table.Next(&position))
        EXPECT_TRUE(seen.insert(slot->id).second);
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_EQ(table.Next(&position), nullptr);
}

TEST(TokenTable, PrefixSearchTakesTheFirstListedMatch) {
    for (bool infoFirst : {true, false}) {
        const TokenTableEntryW entries[] = {
            {infoFirst ? u"info" : u"in", 1},
            {infoFirst ? u"in" : u"info", 2},
        };
        CTokenTable table(2, entries);
        const char16_t* cursor = u"info rest";
        int32_t id = 0;
        // The cursor moves past the matched name: "info" leaves " rest", while "in" leaves "fo
        // rest".
        ASSERT_TRUE(table.FindIdPrefix(&cursor, &id));
        EXPECT_EQ(id, 1);
        EXPECT_EQ(std::u16string(cursor), infoFirst ? u" rest" : u"fo rest");
    }
    // The count of 2 limits the table to "en" and "ko". The text "e" ends before "en" is complete,
    // so the cursor stays put.
    CTokenTable table(2, LANGUAGES);
    const char16_t* cursor = u"e";
    int32_t id = 0;
    EXPECT_FALSE(table.FindIdPrefix(&cursor, &id));
    EXPECT_EQ(id, -1);
    EXPECT_EQ(std::u16string(cursor), u"e");
}

TEST(TokenTable, NarrowTablesAndDuplicates) {
    const TokenTableEntry entries[] = {{"Mask", 1}, {"mask", 2}, {"other", 1}, {"x", -3}};
    CTokenTable table(4, entries);
    int32_t id = 0;
    EXPECT_TRUE(table.FindId("MASK", &id));
    EXPECT_EQ(id, 1);  // the first inserted of the duplicates
    const char* name = nullptr;
    EXPECT_TRUE(table.FindName(1, &name));
    EXPECT_STREQ(name, "Mask");
    EXPECT_TRUE(table.FindName(-3, &name));
    EXPECT_STREQ(name, "x");
}

class TokenTableAssertions : public TestDataHome {};

TEST_F(TokenTableAssertions, EmptyListsAndNamesAreAssertions) {
    const TokenTableEntry empty[] = {{"a", 0}, {"", 1}};
    EXPECT_ASSERTION(CTokenTable(0, empty), "count");
    EXPECT_ASSERTION(CTokenTable(2, empty), "m_hashLength");
}
