// The multi-line edit box: Enter through the filters, Up and Down with the
// kept caret column, the page keys at the ends and setting the text with
// and without the reset. The caret is found by typing a mark at it.

#include <string>

#include "Engine/Controls/CtlScroll.h"
#include "tests/Engine/Controls/CtlEditTestSupport.h"

namespace {

constexpr uint32_t KEY_PAGE_DOWN = 26, KEY_PAGE_UP = 27;

class CtlEditMultiTest : public CtlEditTest {
protected:
    uint32_t Multi(uint32_t styles = 0, float lines = 3) {
        const float w = FrameMeasureText(m_parent, u"a", 1, Rect2f{0, 0, 1000, 100}, FRAME_TEXT_SINGLE_LINE, -1, 0,
                                         nullptr)
                            .x;
        const uint32_t box = FrameCreate(m_parent, CTL_EDIT_STYLE_MULTILINE | styles, 1, CtlEditProc, nullptr);
        // The text runs 10.5 characters wide beside the scroll bar.
        const uint32_t bar = FrameGetChild(box, CTL_EDIT_CHILD_SCROLL_BAR);
        const float barWidth = bar && !(styles & CTL_EDIT_STYLE_NO_SCROLLBAR)
                                   ? FrameGetNativeSize(bar).x + FRAME_TEST_MONO_LINE / 4
                                   : 0;
        FrameSetPosSize(box, Coord2f{10, 10}, Coord2f{10.5f * w + barWidth, lines * FRAME_TEST_MONO_LINE + 0.5f});
        FrameUpdate(0, 0, 0);
        g_ctlNotified.clear();
        return box;
    }
    // The text with a '|' typed at the caret, which is then taken out again.
    static std::u16string AtCaret(uint32_t box) {
        Type(box, u"|");
        const std::u16string text = Text(box);
        Key(box, CTL_KEY_BACKSPACE);
        return text;
    }
    static void Press(uint32_t box, uint32_t code, unsigned times = 1) {
        for (unsigned i = 0; i < times; ++i) {
            Key(box, code);
            FrameUpdate(0, 0, 0);
        }
    }
};

TEST_F(CtlEditMultiTest, UpAndDownKeepTheCaretColumnThroughShorterLines) {
    const uint32_t box = Multi();
    CtlEditSetText(box, u"abcdefgh\nab\nabcdefgh");
    EXPECT_EQ(AtCaret(box), u"|abcdefgh\nab\nabcdefgh");  // the reset puts the caret at 0
    Press(box, CTL_KEY_RIGHT, 6);
    Press(box, CTL_KEY_DOWN);  // to the end of the short line
    Press(box, CTL_KEY_DOWN);  // and back to column 6 below it
    EXPECT_EQ(AtCaret(box), u"abcdefgh\nab\nabcdef|gh");
    Press(box, CTL_KEY_UP);
    EXPECT_EQ(AtCaret(box), u"abcdefgh\nab|\nabcdefgh");
    g_ctlNotified.clear();
    Press(box, CTL_KEY_END);
    Press(box, CTL_KEY_DOWN);  // at the text's end: stays, still notifies
    EXPECT_EQ(AtCaret(box), u"abcdefgh\nab\nabcdefgh|");
    Press(box, CTL_KEY_HOME);
    EXPECT_EQ(AtCaret(box), u"abcdefgh\nab\n|abcdefgh");
    CtlEditSetText(box, u"xy\nz");
    g_ctlNotified.clear();
    Press(box, CTL_KEY_UP);  // at index 0
    EXPECT_EQ(AtCaret(box), u"|xy\nz");
    std::vector<uint32_t> ids = NotifiedIds();
    EXPECT_EQ(ids.front(), CTL_EDIT_NOTIFY_UP);
}

TEST_F(CtlEditMultiTest, PageKeysDoNothingAtTheEndsAndMoveByAPageBetween) {
    const uint32_t box = Multi();
    CtlEditSetText(box, u"l1\nl2\nl3\nl4\nl5\nl6\nl7\nl8");
    Press(box, KEY_PAGE_UP);
    EXPECT_EQ(AtCaret(box), u"|l1\nl2\nl3\nl4\nl5\nl6\nl7\nl8");
    Press(box, KEY_PAGE_DOWN);
    EXPECT_EQ(AtCaret(box), u"l1\nl2\nl3\n|l4\nl5\nl6\nl7\nl8");  // three lines show
    Press(box, KEY_PAGE_DOWN);
    Press(box, KEY_PAGE_DOWN);
    Press(box, KEY_PAGE_DOWN);
    Press(box, 23);  // Ctrl-less End: the end of the caret's line
    Key(box, 23, CTL_MOD_CTRL);  // Ctrl+End: the text's end
    FrameUpdate(0, 0, 0);
    const std::u16string atEnd = AtCaret(box);
    Press(box, KEY_PAGE_DOWN);
    EXPECT_EQ(AtCaret(box), atEnd);
    EXPECT_EQ(atEnd, u"l1\nl2\nl3\nl4\nl5\nl6\nl7\nl8|");
}

TEST_F(CtlEditMultiTest, EnterTypesALineFeedThroughTheFiltersAndSetTextMayKeepTheCaret) {
    const uint32_t box = Multi();
    Type(box, u"ab");
    Key(box, CTL_KEY_ENTER);
    Type(box, u"c");
    EXPECT_EQ(Text(box), u"ab\nc");
    EXPECT_EQ(NotifiedIds(), (std::vector<uint32_t>{CTL_EDIT_NOTIFY_CHANGED, CTL_EDIT_NOTIFY_CHANGED,
                                                    CTL_EDIT_NOTIFY_CHANGED, CTL_EDIT_NOTIFY_ENTER,
                                                    CTL_EDIT_NOTIFY_CHANGED}));
    const uint32_t single = Multi(CTL_EDIT_STYLE_NO_NEWLINE);
    Type(single, u"ab");
    Key(single, CTL_KEY_ENTER);
    EXPECT_EQ(Text(single), u"ab");

    CtlEditSetResetOnSetText(box, false);
    CtlEditSetText(box, u"abcdef");
    CtlEditSetSelection(box, 5, 5);
    CtlEditSetText(box, u"ab");
    EXPECT_EQ(AtCaret(box), u"ab|");  // kept, clamped to the new length
}

TEST_F(CtlEditMultiTest, TheScrollBarCountsLinesAndMovesTheView) {
    const uint32_t box = Multi();
    const uint32_t bar = FrameGetChild(box, CTL_EDIT_CHILD_SCROLL_BAR);
    ASSERT_TRUE(bar && FrameHasClass(bar, CtlScrollLookProc));
    // A text that fits: one page covering every line, and the wheel changes nothing.
    CtlEditSetText(box, u"l1\nl2");
    FrameUpdate(0, 0, 0);
    EXPECT_EQ(CtlScrollGetPage(bar), 2u);
    EXPECT_EQ(CtlScrollGetRange(bar).min, 0);
    EXPECT_EQ(CtlScrollGetRange(bar).max, 1);
    // Eight lines, three shown: a line a page, up to the last page's first line and one more.
    CtlEditSetText(box, u"l1\nl2\nl3\nl4\nl5\nl6\nl7\nl8");
    FrameUpdate(0, 0, 0);
    EXPECT_EQ(CtlScrollGetPage(bar), 1u);
    EXPECT_EQ(CtlScrollGetRange(bar).max, 6);
    EXPECT_EQ(CtlScrollGetPosition(bar), 0);
    Press(box, KEY_PAGE_DOWN);
    EXPECT_EQ(CtlScrollGetPosition(bar), 3);  // the first shown line
    // The bar's own moves: a line down, then a position, taken at the next layout.
    FrameNotify(bar, CTL_SCROLL_NOTIFY_LINE_NEXT, 0, nullptr);
    FrameUpdate(0, 0, 0);
    EXPECT_EQ(CtlScrollGetPosition(bar), 4);
    FrameNotify(bar, CTL_SCROLL_NOTIFY_POSITION, 1, nullptr);
    FrameUpdate(0, 0, 0);
    EXPECT_EQ(CtlScrollGetPosition(bar), 1);
    FrameNotify(bar, CTL_SCROLL_NOTIFY_POSITION, 40, nullptr);  // past the last page: its first line
    FrameUpdate(0, 0, 0);
    EXPECT_EQ(CtlScrollGetPosition(bar), 5);
    // Hidden with the style, it takes no width from the text.
    const uint32_t bare = Multi(CTL_EDIT_STYLE_NO_SCROLLBAR);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(bare, CTL_EDIT_CHILD_SCROLL_BAR)));
}

}  // namespace
