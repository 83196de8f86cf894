/*
 * Checks four unrelated helpers: text turned into a short printable key, world numbers mapped to
 * regions, text folded for filtering, and one global pointer. The first three run tables of inputs
 * and expected results, while the last stores a pointer and reads it back.
 */
#include "Core/Collections/SharedHelpers.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/Support/TestDataHome.h"

TEST(SharedHelpers, HashToKeyIsTheBase64OfAStableEightByteKey) {
    struct Case {
        const char16_t* text;
        const char* key;
    };
    // Computed independently from SHA-256 and FNV-1a.
    const Case cases[] = {{u"abc", "/nGGhIKvM+w="}, {u"", "wqv8UTH6xo0="}, {u"Tolmerin", "RwW/v2c1Vwk="}};
    for (const Case& c : cases) {
        // Eight bytes become 12 Base64 characters, so 13 with the terminator, which fits in 16.
        char16_t key[16];
        StrHashToKey(c.text, key, 16);
        EXPECT_EQ(TestNarrow(key), c.key) << TestNarrow(c.text);
        char16_t again[16];
        StrHashToKey(c.text, again, 16);
        EXPECT_EQ(std::u16string(again), std::u16string(key));
    }
    // A short buffer cuts the key instead of failing: four characters and the terminator fill all
    // five places.
    char16_t cut[5];
    StrHashToKey(u"abc", cut, 5);
    EXPECT_EQ(TestNarrow(cut), "/nGG");
}

TEST(SharedHelpers, WorldRegions) {
    struct Case {
        unsigned world, region, group;
    };
    // The region is the thousands digit for 1000 to 9999 and 0 outside: 2104 gives 2, and 10001
    // gives 0 rather than 10. Groups follow no such formula; regions 6 and 7 share group 6, while
    // 3 and 5 have group 0.
    const Case cases[] = {{2104, 2, 3}, {10001, 0, 0}, {999, 0, 0},  {1001, 1, 1}, {6000, 6, 6},
                          {7999, 7, 6}, {8000, 8, 8},  {9123, 9, 7}, {3000, 3, 0}, {5500, 5, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(WorldGetRegion(c.world), c.region) << c.world;
        EXPECT_EQ(WorldGetRegionGroup(c.world), c.group) << c.world;
    }
}

TEST(SharedHelpers, FoldForFilter) {
    struct Case {
        const char16_t* text;
        const char16_t* folded;
    };
    // Each character folds to exactly one, so lengths stay equal: the comma and the space in
    // "Hello, World!" become two spaces.
    const Case cases[] = {
        {u"\uFF21\uFF22-c", u"ab c"},                     // full-width capitals, a hyphen
        {u"Hello, World!", u"hello  world "},
        {u"x\u00A9y\u00C0z", u"x y\u00C0z"},               // © is a symbol; À is kept
        {u"\u30AB\u30BF\u30AB\u30CA", u"\u304B\u305F\u304B\u306A"},  // katakana to hiragana
        {u"\uFF76\uFF80\uFF66\uFF9D", u"\u304B\u305F\u3092\u3093"},  // half-width katakana
        {u"\u3001\u2015\uFF61\u4E00", u"   \u4E00"},       // CJK and general punctuation
        {u"", u""},
    };
    for (const Case& c : cases) {
        char16_t out[32];
        StrFoldForFilter(out, c.text);
        EXPECT_EQ(std::u16string(out), std::u16string(c.folded)) << TestNarrow(c.text);
    }
}

TEST(SharedHelpers, CollideGlobal) {
    int object = 0;
    CollideSetGlobal(&object);
    EXPECT_EQ(CollideGetGlobal(), &object);
    // Resetting to null keeps the address of a dead local from outliving this test.
    CollideSetGlobal(nullptr);
    EXPECT_EQ(CollideGetGlobal(), nullptr);
}
