/*
 * Checks TString: how its block grows, printing into it, assigning and appending, and converting
 * between ASCII, UTF-8 and wide text. Count includes the terminator once text has been set and is
 * 0 for a string that was never set, while Str gives readable text in both cases. Several cases
 * pass the string's own text back to it, which works only if the source outlives the change.
 */
#include "Core/Basics/String.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/Support/TestAssertion.h"

TEST(StringCalcGrowAlloc, FollowsTheRule) {
    struct Case {
        unsigned needed, alloc, threshold, want;
    };
    // The first allocation is exact, and so is one of at least twice the old size, such as 700
    // after 300. Otherwise sizes go up in powers of two below the threshold; above it the steps
    // halfway between are used as well, so 300 gives 384 and 600 gives 768.
    const Case cases[] = {
        {5, 0, 256, 5},      {6, 5, 256, 16},     {300, 200, 256, 384}, {500, 300, 256, 512},
        {700, 300, 256, 700}, {100, 64, 256, 128}, {129, 100, 128, 192}, {200, 150, 128, 256},
        {600, 512, 256, 768}, {1100, 1024, 256, 1536},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringCalcGrowAlloc(c.needed, c.alloc, c.threshold), c.want) << c.needed << " " << c.alloc;
}

TEST(String, AppendPrintfGrowsItsRoomUntilTheTextFits) {
    TString<char> s;
    const std::string big(1000, 'q');
    s.AppendPrintf("%s", big.c_str());
    EXPECT_EQ(s.Count(), 1001u);
    EXPECT_EQ(s.Alloc(), 1024u);  // rooms of 256, 512, then 1024
    EXPECT_EQ(std::string(s.Str()), big);

    s.Printf("%d-%s", 7, "x");
    EXPECT_STREQ(s.Str(), "7-x");
    EXPECT_EQ(s.Count(), 4u);
    s.AppendPrintf("|%s", s.Str());  // an argument inside the string itself
    EXPECT_STREQ(s.Str(), "7-x|7-x");
    s.Printf("[%s]", s.Str());
    EXPECT_STREQ(s.Str(), "[7-x|7-x]");

    TString<char16_t> w;
    w.Printf(u"%s %d", u"wide", 3);
    EXPECT_EQ(std::u16string(w.Str()), u"wide 3");
    EXPECT_EQ(w.Alloc(), 128u);
}

TEST(String, AssignAppendAndPop) {
    TString<char> s;
    EXPECT_STREQ(s.Str(), "");
    EXPECT_EQ(s.Count(), 0u);
    // The second argument is the start index and the third the length, so 6 and 3 pick "wor".
    s.Assign("hello world", 6, 3);
    EXPECT_STREQ(s.Str(), "wor");
    s.Append("abcdef", 2);
    EXPECT_STREQ(s.Str(), "worcdef");
    s.Assign(s.Str(), 3, 2);  // a substring of itself
    EXPECT_STREQ(s.Str(), "cd");
    s.Append(s.Str());
    EXPECT_STREQ(s.Str(), "cdcd");
    s.AppendChar('!');
    EXPECT_EQ(s.PopChar(), '!');
    EXPECT_EQ(s.PopChar(), 'd');
    EXPECT_STREQ(s.Str(), "cdc");
    EXPECT_EQ(s.Count(), 4u);
    EXPECT_TRUE(s == "cdc");

    TString<char> copy(s);
    TString<char> moved(std::move(copy));
    EXPECT_STREQ(moved.Str(), "cdc");
    // Moving leaves an empty string that can still be read.
    EXPECT_STREQ(copy.Str(), "");
}

TEST(String, ConvertingAssignments) {
    TString<char16_t> w;
    w.AssignAscii("plain\xe9 text");
    EXPECT_EQ(std::u16string(w.Str()), u"plain text");
    EXPECT_EQ(w.Count(), 11u);
    w.AssignUtf8("caf\xc3\xa9 \xe2\x82\xac");
    EXPECT_EQ(std::u16string(w.Str()), u"caf\u00e9 \u20ac");
    w.AssignUtf8(TStrView<char>("abcdef", 4));  // length counts the terminator
    EXPECT_EQ(std::u16string(w.Str()), u"abc");

    TString<char> n;
    n.AssignToAscii(u"caf\u00e9");
    EXPECT_STREQ(n.Str(), "caf?");
    n.AssignToUtf8(u"caf\u00e9 \u20ac");
    EXPECT_STREQ(n.Str(), "caf\xc3\xa9 \xe2\x82\xac");
    EXPECT_EQ(n.Count(), 10u);

    n.AssignToUtf8(TStrView<char16_t>());  // empty view: empty string with its terminator
    EXPECT_EQ(n.Count(), 0u);
    // Data is read directly, so the terminator must really be in the block even though Count is 0.
    EXPECT_EQ(n.Data()[0], 0);
    EXPECT_STREQ(n.Str(), "");
}

using StringDeathTest = TestDataHome;

TEST_F(StringDeathTest, PopOfANeverSetString) {
    TString<char> s;
    // The second argument names the condition that fails: a string that was never set has nothing
    // to pop.
    EXPECT_ASSERTION(s.PopChar(), "this->m_count");
}
