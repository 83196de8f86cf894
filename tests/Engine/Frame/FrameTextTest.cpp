// Frame text: line breaking, line counts by height, alignment, flow, styles
// and decoding for frames.

#include <string>
#include <vector>

#include "Engine/Frame/FrameText.h"
#include "Engine/Gr/GrFont.h"
#include "tests/Engine/Frame/FrameTestSupport.h"

namespace {

// Expected heights and positions below are written as multiples of this, so they don't depend on
// the font's actual size.
constexpr float LINE = FRAME_TEST_MONO_LINE;  // the test font's line height in UI units

class FrameTextTest : public FrameTest {
protected:
    // The style has to be registered before the widths are measured, because both must come from
    // its font. The base class loads the fonts first.
    void SetUp() override {
        FrameTest::SetUp();
        FrameRegisterTextStyle(0, 0, 0, FRAME_TEST_FONT_MONO, static_cast<uint32_t>(LINE), 0xFF102030);
        m_char = Width(u"a");
        m_cjk = Width(u"\u4E00");
    }

    // Measures text as one line in a box so wide that nothing is cut. The length 0xFFFFFFFF means
    // up to the terminating zero.
    static float Width(const std::u16string& text) {
        Rect2f bounds{};
        FrameTextParams params;
        params.flags = FrameTextParams::WANT_BOUNDS;
        params.bounds = &bounds;
        FrameTextLayout(text.c_str(), 0xFFFFFFFF, Rect2f{0, 0, 1e6f, LINE}, FRAME_TEXT_SINGLE_LINE, 0, 0, 0, &params,
                        nullptr);
        return bounds.x1 - bounds.x0;
    }

    // The lines of a layout: each line's drawn text, and "+n" for the
    // characters consumed beyond it.
    std::vector<std::u16string> Lines(const std::u16string& text, float widthInChars, uint32_t flags = 0,
                                      float indentInChars = 0, float heightInLines = 100) {
        TArray<FrameTextLine> lines;
        // The indent is given in letters and becomes the x of the flow point. With no indent the
        // flag is left out below, so the layout ignores this array.
        float flow[2] = {indentInChars * m_char, 0};
        FrameTextParams params;
        params.flags = FrameTextParams::WANT_LINES | (indentInChars ? FrameTextParams::HAS_FLOW : 0);
        params.lineData = &lines;
        params.flow = flow;
        // The extra 0.01 keeps float rounding from pushing out the last character when a line fits
        // exactly. At the default height of 100 lines, the box doesn't limit the line count in
        // these tests.
        FrameTextLayout(text.c_str(), static_cast<uint32_t>(text.size()),
                        Rect2f{0, 0, widthInChars * m_char + 0.01f, heightInLines * LINE}, flags, 0, 0, 0, &params,
                        nullptr);
        std::vector<std::u16string> out;
        for (const FrameTextLine& line : lines) {
            // The line's start points into the caller's text, which must stay alive until the
            // strings are built.
            std::u16string s(line.start, line.drawn);
            // For "hello world" the first line draws 5 and consumes 6, giving "hello+1". The
            // difference is written as one digit, so it has to stay below 10.
            if (line.consumed != line.drawn)
                s += u"+" + std::u16string(1, static_cast<char16_t>(u'0' + (line.consumed - line.drawn)));
            out.push_back(s);
        }
        return out;
    }

    float m_char = 0;  // a letter's width
    float m_cjk = 0;   // an ideograph's
};

using Strings = std::vector<std::u16string>;

TEST_F(FrameTextTest, TheTestFontGivesLettersAndIdeographsEachOneWidth) {
    // Many expectations are multiples of m_char. A width of zero would let them hold without
    // proving anything, so the test stops here.
    ASSERT_GT(m_char, 0);
    EXPECT_FLOAT_EQ(Width(u"hello"), 5 * m_char);
    EXPECT_FLOAT_EQ(Width(u"\u4E00\u4E01\u3002"), 3 * m_cjk);
}

TEST_F(FrameTextTest, LinesBreakWhereTheRulesAllow) {
    const struct {
        const char16_t* text;
        // Both are counted in characters. An indent of 3 in a width of 9 leaves room for 6, so the
        // 12-letter word leaves the first line empty and is then split into 9 and 3.
        float width, indent;
        // Where the tenth character may not start a line, the ninth moves down with it, leaving 8
        // on the first line. If no break is allowed anywhere in the line, as in "abcdefghi!", the
        // text is split at the width even before the exclamation mark.
        Strings lines;
    } cases[] = {
        // Two words in a nine-character box: the space is consumed, not drawn.
        {u"hello world", 9, 0, {u"hello+1", u"world"}},
        // A word longer than the line breaks inside it without indent...
        {u"abcdefghijklmn", 9, 0, {u"abcdefghi", u"jklmn"}},
        // ...and moves whole to the next line after a flow indent.
        {u"abcdefghijkl", 9, 3, {u"", u"abcdefghi", u"jkl"}},
        // The opening bracket goes down with its word.
        {u"abcdefg (hij", 9, 0, {u"abcdefg+1", u"(hij"}},
        // A closing corner bracket and an ideographic full stop never start a line.
        {u"\u4E00\u4E01\u4E02\u4E03\u4E04\u4E05\u4E06\u4E07\u4E08\u300D", 9, 0,
         {u"\u4E00\u4E01\u4E02\u4E03\u4E04\u4E05\u4E06\u4E07", u"\u4E08\u300D"}},
        {u"\u4E00\u4E01\u4E02\u4E03\u4E04\u4E05\u4E06\u4E07\u4E08\u3002", 9, 0,
         {u"\u4E00\u4E01\u4E02\u4E03\u4E04\u4E05\u4E06\u4E07", u"\u4E08\u3002"}},
        // CJK without spaces breaks between any two characters.
        {u"\u4E00\u4E01\u4E02\u4E03\u4E04\u4E05\u4E06\u4E07\u4E08\u4E09\u4E0A", 9, 0,
         {u"\u4E00\u4E01\u4E02\u4E03\u4E04\u4E05\u4E06\u4E07\u4E08", u"\u4E09\u4E0A"}},
        // After a hyphen or a dash.
        {u"abcd-efghij", 9, 0, {u"abcd-", u"efghij"}},
        {u"abcd\u2014efghij", 9, 0, {u"abcd\u2014", u"efghij"}},
        // A line feed within the fitting part ends the line and is not drawn.
        {u"ab\ncd", 9, 0, {u"ab+1", u"cd"}},
        {u"ab\n\ncd", 9, 0, {u"ab+1", u"+1", u"cd"}},
        // Spaces before the break are not drawn.
        {u"abc   defghijk", 9, 0, {u"abc+3", u"defghijk"}},
        // Closing punctuation stays with its word.
        {u"abcdefgh, ij", 9, 0, {u"abcdefgh,+1", u"ij"}},
        {u"abcdefghi!", 9, 0, {u"abcdefghi", u"!"}},
        // Narrower than one character: every line still takes one.
        {u"abc", 0.5f, 0, {u"a", u"b", u"c"}},
    };
    // Rows that start with an ideograph count their width in ideographs. Lines multiplies by
    // m_char, so the factor m_cjk / m_char turns 9 into the width of nine ideographs.
    for (const auto& c : cases)
        EXPECT_EQ(Lines(c.text, c.text[0] >= 0x3000 ? c.width * m_cjk / m_char : c.width, 0, c.indent), c.lines) << uint32_t{c.text[0]} << "," << uint32_t{c.text[1]};
}

TEST_F(FrameTextTest, SingleLineModeDrawsLineFeedsAsSpacesAndCutsAtTheWidth) {
    EXPECT_EQ(Lines(u"ab\ncd", 9, FRAME_TEXT_SINGLE_LINE), (Strings{u"ab cd"}));
    // There is no "+n" here: the letters cut off at the width aren't counted as consumed.
    EXPECT_EQ(Lines(u"abcdefghijkl", 9, FRAME_TEXT_SINGLE_LINE), (Strings{u"abcdefghi"}));
}

TEST_F(FrameTextTest, TheBoxHeightGivesTheLineCountHalvesToEven) {
    // The count is the height divided by the line height, rounded, with at least one line. Exact
    // halves go to the even number, so 2.5 gives 2 and 3.5 gives 4.
    const struct {
        float heightInLines;
        size_t lines;
    } cases[] = {{2.4f, 2}, {2.5f, 2}, {2.6f, 3}, {3.5f, 4}, {0.2f, 1}, {0.0f, 1}};
    for (const auto& c : cases) {
        TArray<FrameTextLine> lines;
        uint32_t chars = 0;
        FrameTextParams params;
        params.flags = FrameTextParams::WANT_LINES | FrameTextParams::WANT_CHARS;
        params.lineData = &lines;
        params.chars = &chars;
        const std::u16string text = u"a b c d e f";
        // A width of 1.5 letters holds one letter, and the space after it is consumed with it.
        // Each line therefore takes 2 characters, and the text has enough letters for the largest
        // count in the table.
        FrameTextLayout(text.c_str(), 0xFFFFFFFF, Rect2f{0, 0, 1.5f * m_char, c.heightInLines * LINE}, 0, 0, 0, 0,
                        &params, nullptr);
        ASSERT_EQ(lines.Count(), c.lines) << c.heightInLines;
        EXPECT_EQ(chars, 2 * c.lines) << "the character count tells how much was cut";
        // Lines are stacked down from the top at 2.6 line heights, so the third one ends 0.4 of a
        // line below the bottom edge at 0.
        if (c.heightInLines == 2.6f) {
            EXPECT_LT(lines[2].y0, 0.0f) << "the third line reaches below the box";
        }
    }
}

TEST_F(FrameTextTest, LinesAreAlignedInTheBox) {
    // Twenty letters wide and four lines high, with y growing upwards. The text is five letters
    // wide and two lines high, which leaves 15 letters and 2 lines to share out.
    const Rect2f box{10, 20, 10 + 20 * m_char, 20 + 4 * LINE};
    const struct {
        uint32_t flags;
        // The lower left corner. At the top the first line's y0 is 3 lines above the bottom edge,
        // centred it is 2, and at the bottom it is 1, because the second line lies beneath it.
        // Right and bottom win when a centre flag is set too.
        float x0, y0;  // of the first line
    } cases[] = {
        {0, 10, 20 + 3 * LINE},
        {FRAME_TEXT_RIGHT, 10 + 15 * m_char, 20 + 3 * LINE},
        {FRAME_TEXT_RIGHT | FRAME_TEXT_CENTER_H, 10 + 15 * m_char, 20 + 3 * LINE},
        {FRAME_TEXT_CENTER_H, 10 + 7.5f * m_char, 20 + 3 * LINE},
        {FRAME_TEXT_BOTTOM, 10, 20 + LINE},
        {FRAME_TEXT_BOTTOM | FRAME_TEXT_CENTER_V, 10, 20 + LINE},
        {FRAME_TEXT_CENTER_V, 10, 20 + 2 * LINE},
    };
    for (const auto& c : cases) {
        TArray<FrameTextLine> lines;
        Rect2f bounds{};
        FrameTextParams params;
        params.flags = FrameTextParams::WANT_LINES | FrameTextParams::WANT_BOUNDS;
        params.lineData = &lines;
        params.bounds = &bounds;
        FrameTextLayout(u"hello\nworld", 0xFFFFFFFF, box, c.flags, 0, 0, 0, &params, nullptr);
        ASSERT_EQ(lines.Count(), 2u);
        EXPECT_FLOAT_EQ(lines[0].x0, c.x0) << c.flags;
        EXPECT_FLOAT_EQ(lines[0].y0, c.y0) << c.flags;
        EXPECT_FLOAT_EQ(lines[1].y0, c.y0 - LINE) << c.flags;
        // Alignment moves the block but must not change its height.
        EXPECT_FLOAT_EQ(bounds.y1 - bounds.y0, 2 * LINE);
    }
}

TEST_F(FrameTextTest, AFlowPointPlacesTheFirstLineAndReceivesTheEndOfTheLast) {
    // The x is measured from the left of the box and the y from its top, negative going down. The
    // layout reads the point and then writes its end point into the same array.
    float flow[2] = {3 * m_char, -LINE};
    TArray<FrameTextLine> lines;
    FrameTextParams params;
    params.flags = FrameTextParams::HAS_FLOW | FrameTextParams::WANT_LINES;
    params.flow = flow;
    params.lineData = &lines;
    // After the indent, "abc" ends at 6 letters. The space and "defgh" would reach 12, past the
    // width of 9, so the second word starts a new line at the left edge.
    FrameTextLayout(u"abc defgh", 0xFFFFFFFF, Rect2f{0, 0, 9 * m_char + 0.01f, 5 * LINE}, 0, 0, 0, 0, &params,
                    nullptr);
    ASSERT_EQ(lines.Count(), 2u);
    EXPECT_FLOAT_EQ(lines[0].x0, 3 * m_char);
    EXPECT_FLOAT_EQ(lines[0].y1, 4 * LINE) << "the top is lowered by the flow";
    EXPECT_FLOAT_EQ(flow[0], 5 * m_char) << "the end of the last line";
    // The last line's top is two lines below the top of the box, the same form as the input, so
    // the array can be passed on to continue the text.
    EXPECT_FLOAT_EQ(flow[1], -2 * LINE);
}

TEST_F(FrameTextTest, MeasuringGivesTheBoundsSizeOrZero) {
    const uint32_t f = Make(0);
    // The text wraps into "hello" and "world", so the size is that of the widest line, 5 letters,
    // by two lines. It is not the size of the box.
    const Coord2f size = FrameMeasureText(f, u"hello world", 0xFFFFFFFF, Rect2f{0, 0, 9 * m_char + 0.01f, 10 * LINE},
                                          0, 0, 0, nullptr);
    EXPECT_FLOAT_EQ(size.x, 5 * m_char);
    EXPECT_FLOAT_EQ(size.y, 2 * LINE);
    // Empty text has no lines, so even the height is zero.
    const Coord2f none = FrameMeasureText(f, u"", 0xFFFFFFFF, Rect2f{0, 0, 100, 100}, 0, 0, 0, nullptr);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
    // The length limits the text.
    EXPECT_FLOAT_EQ(FrameMeasureText(f, u"hello", 2, Rect2f{0, 0, 100, LINE}, 0, 0, 0, nullptr).x, 2 * m_char);
}

TEST_F(FrameTextTest, FontHeightsFollowTheInterfaceSize) {
    // Interface size 1 is the base text scale; 0 is the level below, whose
    // scale 0.9 keeps heights in interface units.
    FrameSetInterfaceSize(0);
    EXPECT_FLOAT_EQ(FrameGetFontHeight(0), LINE / 0.9f);
    FrameSetInterfaceSize(1);
    EXPECT_FLOAT_EQ(FrameGetFontHeight(0), LINE);
    // Interface size 1 goes with scale index 0; the two numberings differ and can't be used for
    // each other.
    EXPECT_EQ(FontContextGet()->GetScaleIndex(), 0);
}

TEST_F(FrameTextTest, StylesFallBackToTheNearestRegisteredOneBelow) {
    // SetUp registered slot 0, so slots 1 and 2 stay empty between the two styles. The different
    // key and colour show which style a lookup found.
    FrameRegisterTextStyle(3, 7, 0x100, FRAME_TEST_FONT_BUILTIN, 30, 0x80FFFFFF);
    EXPECT_EQ(FrameGetTextStyle(3).fontKey, 7u);
    EXPECT_EQ(FrameGetTextStyle(9).fontKey, 7u) << "beyond the registered ones: the highest";
    EXPECT_EQ(FrameGetTextStyle(2).color, 0xFF102030u) << "an unregistered slot: the one below";
    FrameSetDefaultTextStyle(3);
    // An index of -1 stands for the default style, which was set to 3 just above.
    EXPECT_EQ(FrameGetTextStyle(-1).fontKey, 7u);
    EXPECT_FLOAT_EQ(FrameGetFontHeight(-1), 16.0f) << "the height of the style's font, not its size";
    // The top byte is the alpha. Half transparent, as in style 3, is accepted, but zero stops with
    // an assertion.
    EXPECT_ASSERTION(FrameRegisterTextStyle(4, 0, 0, 1, 30, 0x00FFFFFF), "color.a != 0");
    // Line spacing widens the line height.
    TArray<FrameTextLine> lines;
    FrameTextParams params;
    params.flags = FrameTextParams::WANT_LINES | FrameTextParams::HAS_LINE_SPACING;
    // The spacing is a fraction of the line height added to it, so the lines end up 1.5 line
    // heights apart.
    params.lineSpacing = 0.5f;
    params.lineData = &lines;
    FrameTextLayout(u"a\nb", 0xFFFFFFFF, Rect2f{0, 0, 100, 100}, 0, 0, 0, 0, &params, nullptr);
    ASSERT_EQ(lines.Count(), 2u);
    EXPECT_FLOAT_EQ(lines[0].y0 - lines[1].y0, 1.5f * LINE);
}

// The question is whether a line may end between a and b, so the order matters. A break is allowed
// before a space but not after it, which is why the space is consumed by the line it ends. An
// opening bracket forbids the break even when a space follows.
TEST(FrameTextBreak, TheRuleTable) {
    const struct {
        char16_t a, b;
        bool can;
    } cases[] = {
        {u'a', u' ', true},     {u'a', u'b', false},     {u' ', u'b', false},    {u'-', u'b', true},
        {u'(', u' ', false},    {u'a', u')', false},     {u'a', u'\u4E00', true}, {u'\u4E00', u'a', true},
        {u'\u4E00', u'\u3002', false}, {u'\u300C', u'\u4E00', false}, {u'\uAC00', u'\uAC01', true},
        {u'$', u'1', false},    {u'a', u'\n', true},     {u'\u2014', u'x', true},
    };
    // The characters are converted to numbers so that a failure prints their hexadecimal codes.
    for (const auto& c : cases)
        EXPECT_EQ(FrameTextCanBreak(c.a, c.b), c.can) << std::hex << uint32_t{c.a} << " " << uint32_t{c.b};
}

}  // namespace
