/*
 * Checks how CinTextWrap splits a text into lines at a given width, and between which characters
 * CinTextCanBreak lets a line end. Each width is measured from a sample text in the same font and
 * height that the wrapping uses, so a case says "as wide as this text" and holds no font metrics
 * of its own. The break rules depend on the language set in the cinema context, which outlives a
 * test, so it is put back to 0 around the tests that use it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Cinema/CinContext.h"
#include "Engine/Cinema/CinTextWrap.h"
#include "Engine/Gr/GrFont.h"

namespace {

class CinTextWrapTest : public testing::Test {
protected:
    void SetUp() override {
        m_font = GrFontCreateDefault();
        m_height = static_cast<float>(GrFontGetMetrics(m_font).lineHeight);
        CinContextSetLanguage(0);
    }
    void TearDown() override {
        CinContextSetLanguage(0);
        GrFontRelease(m_font);
    }

    // The width that the text's characters take, with a little room that is
    // less than any character.
    float WidthOf(const std::u16string& text) {
        float width = 0;
        GrFontMeasureText(m_font, text.c_str(), static_cast<uint32_t>(text.size()), 1e6f, m_height, 0, nullptr,
                          &width);
        return width + 0.25f;
    }

    std::vector<std::u16string> Wrap(const std::u16string& text, float width) {
        TArray<char16_t*> lines;
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a vector cannot do.
        EXPECT_TRUE(CinTextWrap(text.c_str(), m_font, width, m_height, &lines));
        std::vector<std::u16string> result;
        for (const char16_t* line : lines)
            result.emplace_back(line);
        // The lines are copied into strings before this call, which empties the array that holds
        // their pointers.
        CinTextWrapFree(&lines);
        EXPECT_EQ(lines.Count(), 0u);
        return result;
    }

    CGrFont* m_font = nullptr;
    float m_height = 0;
};

using Lines = std::vector<std::u16string>;

TEST_F(CinTextWrapTest, LinesBreakBetweenWordsAndDropLeadingSpaces) {
    EXPECT_EQ(Wrap(u"", 100), Lines{u""});
    // The limit falls inside "world", so the break goes back to the space, which ends up in
    // neither line.
    EXPECT_EQ(Wrap(u"hello world", WidthOf(u"hello wor")), (Lines{u"hello", u"world"}));
    // Spaces before the break stay in the line.
    EXPECT_EQ(Wrap(u"hello    world", WidthOf(u"hello  ")), (Lines{u"hello  ", u"world"}));
    EXPECT_EQ(Wrap(u"self-made man", WidthOf(u"self-ma")), (Lines{u"self-", u"made", u"man"}));
}

TEST_F(CinTextWrapTest, NewlinesEndLinesAndTheirCarriageReturnIsDropped) {
    const float wide = WidthOf(u"a long enough line");
    EXPECT_EQ(Wrap(u"one\r\ntwo", wide), (Lines{u"one", u"two"}));
    // A newline at the very end opens no further line, while two in a row do leave an empty one
    // between them.
    EXPECT_EQ(Wrap(u"last\n", wide), Lines{u"last"});
    EXPECT_EQ(Wrap(u"ab  \n  cd", wide), (Lines{u"ab  ", u"cd"}));
    EXPECT_EQ(Wrap(u"one\n\ntwo", wide), (Lines{u"one", u"", u"two"}));
    // The newline right after a line that just fits ends that line.
    EXPECT_EQ(Wrap(u"abc\nabc", WidthOf(u"abc")), (Lines{u"abc", u"abc"}));
}

TEST_F(CinTextWrapTest, AnOpeningBracketNeverEndsALine) {
    // The width has room for "(b", but no break is allowed after the bracket, so the line ends at
    // the space before it.
    EXPECT_EQ(Wrap(u"aa word (bb", WidthOf(u"aa word (b")), (Lines{u"aa word", u"(bb"}));
    // Nor does a closing one begin a line.
    EXPECT_EQ(Wrap(u"aa bb)", WidthOf(u"aa bb")), (Lines{u"aa", u"bb)"}));
}

TEST_F(CinTextWrapTest, WordsWiderThanTheWidthAreCutAtIt) {
    EXPECT_EQ(Wrap(u"abcdefghij", WidthOf(u"abcd")), (Lines{u"abcd", u"efgh", u"ij"}));
    // Not even one character fits: each line takes one all the same.
    EXPECT_EQ(Wrap(u"abc", 0.0f), (Lines{u"a", u"b", u"c"}));
}

TEST_F(CinTextWrapTest, KoreanAndChineseCutExactlyAtTheWidth) {
    for (const int language : {CIN_LANGUAGE_KOREAN, CIN_LANGUAGE_CHINESE}) {
        CinContextSetLanguage(language);
        // With language 0 the same break would go back to the space, as in "hello world" above.
        EXPECT_EQ(Wrap(u"aaaa bbbb", WidthOf(u"aaaa b")), (Lines{u"aaaa b", u"bbb"})) << language;
    }
    // Elsewhere wide characters break anywhere between them.
    CinContextSetLanguage(0);
    const std::u16string cjk = u"\u65E5\u672C\u8A9E\u306E\u6587\u7AE0";
    EXPECT_EQ(Wrap(cjk, WidthOf(cjk.substr(0, 4))), (Lines{cjk.substr(0, 4), cjk.substr(4)}));
}

TEST(CinTextCanBreak, FollowsTheTypesettingRules) {
    struct Case {
        char16_t prev, next;
        bool canBreak;
    } const cases[] = {
        {u'a', u' ', true},      {u'a', u'b', false},     {u'(', u' ', false},     {u'a', u'!', false},
        {u'-', u'b', true},      {0x2014, u'b', true},    {0x65E5, u'a', true},    {u'a', 0x65E5, true},
        {0x65E5, 0x3002, false}, {0x300C, 0x65E5, false}, {u'a', 0, true},
    };
    CinContextSetLanguage(0);
    for (const Case& c : cases)
        EXPECT_EQ(CinTextCanBreak(c.prev, c.next), c.canBreak) << int(c.prev) << " " << int(c.next);
    CinContextSetLanguage(CIN_LANGUAGE_KOREAN);
    // Language 0 refuses a break both after "(" and before "!"; Korean allows even this pair.
    EXPECT_TRUE(CinTextCanBreak(u'(', u'!'));
    CinContextSetLanguage(0);
}

}  // namespace
