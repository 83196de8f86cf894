// The drop list: entries, selection notifications and the popup.

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Controls/CtlDropList.h"
#include "tests/Engine/Controls/CtlTestSupport.h"

namespace {

// Checks a drop list of three entries, first through its functions and then through its popup with
// the mouse and with notices sent from the entries. Each change should reach the parent as one
// selection notice, which Selections reads from the shared notice list. The popup exists as a
// child of the box while it is open and holds its entries in a frame list on its page, so the
// tests go from box to popup to list to reach an item. Opening and closing are followed in
// g_ctlPopupStates, highlighting in g_ctlItemMsgs.
class CtlDropListTest : public CtlTest {
protected:
    void SetUp() override {
        CtlTest::SetUp();
        m_box = FrameCreate(m_parent, 0, 0, CtlTestDropSkinProc, nullptr);
        FrameSetPosSize(m_box, Coord2f{100, 500}, Coord2f{160, 24});
        CtlDropListAddText(m_box, 0, TextCoded(u"Zero"));
        CtlDropListAddText(m_box, 1, TextCoded(u"One"));
        CtlDropListAddText(m_box, 2, TextCoded(u"Two"));
        Update();
    }
    // Returns the value of each selection notice, then clears notices of every kind, not just
    // these.
    std::vector<uint32_t> Selections() {
        std::vector<uint32_t> values;
        for (const CtlTestNotice& n : CtlTestNoticesOf(CTL_DROP_LIST_NOTIFY_SELECTION))
            values.push_back(n.value);
        g_ctlNotices.clear();
        return values;
    }
    uint32_t m_box = 0;
};

TEST_F(CtlDropListTest, SelectionChangesNotifyOnceAndRepeatsNotAtAll) {
    // Entry codes are unique within a list, so adding code 1 again asserts.
    EXPECT_ASSERTION(CtlDropListAddText(m_box, 1, TextCoded(u"Again")), "!FindEntryWithEntryCode(entry.entryCode)");
    CtlDropListSetSelection(m_box, 1);
    CtlDropListSetSelection(m_box, 1);
    // Two identical calls give one notice. Its value is 0 when the program sets the selection; a
    // choice made in the popup carries 1.
    EXPECT_EQ(Selections(), (std::vector<uint32_t>{0}));
    EXPECT_EQ(CtlDropListGetSelectedValue(m_box), 1);
    EXPECT_TRUE(FrameGetChild(m_box, CTL_DROP_LIST_CHILD_LABEL));
    CtlDropListClearSelection(m_box);
    CtlDropListClearSelection(m_box);
    EXPECT_EQ(Selections(), (std::vector<uint32_t>{0}));
    int32_t code = 0;
    EXPECT_FALSE(CtlDropListGetSelection(m_box, &code));
    // Without a selection the function returns false and still writes the code, as -1.
    EXPECT_EQ(code, -1);
    CtlDropListSetSelection(m_box, 2);
    g_ctlNotices.clear();
    CtlDropListClear(m_box);
    // Emptying the list also drops its selection, and that counts as a change to report.
    EXPECT_EQ(Selections(), (std::vector<uint32_t>{0}));
    EXPECT_FALSE(CtlDropListHasEntry(m_box, 2));
    EXPECT_ASSERTION(CtlDropListSetSelection(m_box, 2), "entry");
}

TEST_F(CtlDropListTest, ThePopupOpensOnAPressAndAReleaseOnAnEntryChoosesIt) {
    CtlDropListSetSelection(m_box, 0);
    g_ctlNotices.clear();
    MoveTo(150, 510);
    Down(0, 150, 510);
    ASSERT_TRUE(CtlDropListIsOpen(m_box));
    EXPECT_EQ(g_ctlPopupStates, (std::vector<uint32_t>{1}));
    Update();
    Update();
    const uint32_t popup = FrameGetChild(m_box, CTL_DROP_LIST_CHILD_POPUP);
    const Rect2f below = FrameGetScreenRect(popup);
    EXPECT_EQ(below.y1, 500);  // the skin opens it below the box
    // Entries stack from the popup's top at their own width; the second one
    // is "One".
    const float y = below.y1 - 1.5f * (below.y1 - below.y0) / 3;
    // Half of the second third from the top is the middle of "One". For a popup 60 high that is
    // 500 - 1.5 * 20 = 470, inside the entry's span from 480 down to 460.
    MoveTo(110, y);
    const uint32_t one = CtlFrameListGetItemFrameId(CtlViewGetPageFrame(popup), 1);
    ASSERT_FALSE(g_ctlItemMsgs.empty());
    EXPECT_EQ(g_ctlItemMsgs.back().frameId, one);  // highlighted while the button is held
    EXPECT_EQ(g_ctlItemMsgs.back().in, 1u);
    // The button has been held since the press on the box, so opening, highlighting and choosing
    // are one drag.
    Up(0, 110, y);
    EXPECT_EQ(Selections(), (std::vector<uint32_t>{1}));
    EXPECT_EQ(CtlDropListGetSelectedValue(m_box), 1);
    EXPECT_FALSE(CtlDropListIsOpen(m_box));
    EXPECT_EQ(g_ctlPopupStates, (std::vector<uint32_t>{1, 0}));
}

TEST_F(CtlDropListTest, APressOnTheOpenBoxOrHidingItClosesThePopupAndKeepsTheSelection) {
    CtlDropListSetSelection(m_box, 2);
    g_ctlNotices.clear();
    MoveTo(150, 510);
    Down(0, 150, 510);
    Up(0, 150, 510);
    // A release on the box itself chooses nothing and leaves the popup open; it takes the next
    // press there to close it.
    ASSERT_TRUE(CtlDropListIsOpen(m_box));
    Down(0, 150, 510);
    Up(0, 150, 510);
    EXPECT_FALSE(CtlDropListIsOpen(m_box));
    EXPECT_EQ(CtlDropListGetSelectedValue(m_box), 2);
    EXPECT_TRUE(Selections().empty());
    // The first round hides the box, the second disables it. Both are undone at the end of a
    // round, since the next one has to open the popup again with the mouse.
    for (const bool hide : {true, false}) {
        g_ctlPopupStates.clear();
        Down(0, 150, 510);
        Up(0, 150, 510);
        ASSERT_TRUE(CtlDropListIsOpen(m_box));
        if (hide)
            FrameShow(m_box, false);
        else
            FrameEnable(m_box, false);
        EXPECT_FALSE(CtlDropListIsOpen(m_box)) << hide;
        EXPECT_EQ(g_ctlPopupStates, (std::vector<uint32_t>{1, 0})) << hide;
        FrameShow(m_box, true);
        FrameEnable(m_box, true);
        Update();
    }
}

TEST_F(CtlDropListTest, EntriesInThePopupChooseThemselvesAndPassTheirOwnNoticesOn) {
    MoveTo(150, 510);
    Down(0, 150, 510);
    Up(0, 150, 510);
    const uint32_t popup = FrameGetChild(m_box, CTL_DROP_LIST_CHILD_POPUP);
    ASSERT_TRUE(popup);
    const uint32_t list = CtlViewGetPageFrame(popup);
    g_ctlNotices.clear();  // the entries' texts were set as they were made
    // Notices are sent here in an entry's name. Id 6 has no meaning to the box, which passes it on
    // to its parent as an entry notice and stays open; ids 4, 5 and 3 below are requests it acts
    // on itself.
    FrameNotify(CtlFrameListGetItemFrameId(list, 2), 6, 9, nullptr);
    ASSERT_EQ(CtlTestNoticesOf(CTL_DROP_LIST_NOTIFY_ENTRY).size(), 1u);
    EXPECT_TRUE(CtlDropListIsOpen(m_box));
    FrameNotify(CtlFrameListGetItemFrameId(list, 2), 4, 1, nullptr);  // highlight me
    ASSERT_FALSE(g_ctlItemMsgs.empty());
    EXPECT_EQ(g_ctlItemMsgs.back().frameId, CtlFrameListGetItemFrameId(list, 2));
    // An entry's text that changes moves it only in a sorted list: this one
    // is not, and stays where it is.
    FrameNotify(CtlFrameListGetItemFrameId(list, 2), 5, 0, nullptr);
    EXPECT_TRUE(CtlDropListIsOpen(m_box));
    FrameNotify(CtlFrameListGetItemFrameId(list, 2), 3, 0, nullptr);  // choose me
    // An entry that chooses itself is reported with 1, just like a choice made with the mouse.
    EXPECT_EQ(Selections(), (std::vector<uint32_t>{1}));
    EXPECT_EQ(CtlDropListGetSelectedValue(m_box), 2);
    EXPECT_FALSE(CtlDropListIsOpen(m_box));
}

TEST_F(CtlDropListTest, TheNativeSizeIsTheWidestEntryOrTheSelectionWithTheMargins) {
    const Coord2f size = FrameMeasure(m_box, Coord2f{0, 0});
    // The margins alone are 8 wide, so anything more comes from the entries' texts, although
    // nothing is selected yet.
    EXPECT_GT(size.x, 8);
    // This second box has no entries. Its size is the 1 x 1 content plus margins of 8 and 4, so 9
    // by 5.
    const Coord2f fit = FrameMeasure(FrameCreate(m_parent, CTL_DROP_LIST_STYLE_SIZE_TO_SELECTION, 1,
                                                 CtlTestDropSkinProc, nullptr),
                                     Coord2f{0, 0});
    EXPECT_EQ(fit.x, 1 + 8);  // no selection: a 1 x 1 content
    EXPECT_EQ(fit.y, 1 + 4);
}

}  // namespace
