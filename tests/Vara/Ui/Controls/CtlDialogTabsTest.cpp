// Dialog tabs and the sidebar: automatic and explicit selection, clicks on
// the selected and dimmed tabs, removal, the subtitle and sidebar entries.

#include <gtest/gtest.h>

#include <algorithm>

#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlDialogTabs.h"
#include "Vara/Ui/Controls/CtlGameHooks.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

// Builds dialogs with tabs or sidebar entries and checks what the page is told, which sounds play
// and where the tabs lie. Selection is exercised both by direct calls and by clicks aimed at a
// tab's centre, because the two differ when the tab is already selected. Three global records
// carry the results: page messages, interface sounds and, in this vector, the first value of each
// audio event. They add up within a test, so a count covers everything since the last clear.
std::vector<uint64_t> g_events;

class CtlDialogTabsTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        g_events.clear();
        // The hook keeps only the event's first value, which is why the refusal is later compared
        // with element 0 of its event alone.
        CtlUiSetAudioEventHook([](uint64_t a, uint64_t, uint32_t) { g_events.push_back(a); });
        m_icon = CtlArtFileName(2001);
        m_strings.Set(0, 80, u"Inventory");
        m_strings.Set(0, 81, u"Wallet");
        // The coded texts and the icon name live in the fixture because AddTab passes bare
        // pointers into them.
        TextSetBufferStr(&m_text0, 80);
        TextSetBufferStr(&m_text1, 81);
    }
    void TearDown() override {
        CtlUiSetAudioEventHook(nullptr);
        UiCtlTest::TearDown();
    }
    // Id 0 is labelled "Inventory" and every other id "Wallet", so tabs 2 and 3 carry the same
    // text as tab 1.
    void AddTab(uint32_t dialog, uint32_t id, uint32_t flags = 0) {
        CtlDialogAddTab(dialog, CtlDialogTabRecord{id, m_icon.chars, id == 0 ? m_text0.begin() : m_text1.begin(), 0,
                                                   flags});
    }
    // A tab is a child of the group frame under its own id, so the lookup takes two steps. The
    // rect is in screen coordinates, as a click needs, and is only useful once the dialog has been
    // arranged.
    static Coord2f TabCentre(uint32_t dialog, uint32_t id) {
        const Rect2f r = FrameGetScreenRect(FrameGetChild(FrameGetChild(dialog, CTL_DIALOG_CHILD_TAB_GROUP), id));
        return Coord2f{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
    }
    void ClickTab(uint32_t dialog, uint32_t id) {
        const Coord2f c = TabCentre(dialog, id);
        Click(c.x, c.y);
    }
    static size_t PageCount(uint32_t msg) { return std::count(g_pageMsgs.begin(), g_pageMsgs.end(), msg); }
    static size_t Sounds(uint32_t sound) { return std::count(g_uiSounds.begin(), g_uiSounds.end(), sound); }
    CtlArtName m_icon;
    TArray<char16_t> m_text0, m_text1;
};

TEST_F(CtlDialogTabsTest, TheFirstTabIsSelectedSilentlyUnlessItsFlagSaysNot) {
    const uint32_t dialog = MakeDialog(0);
    AddTab(dialog, 0);
    AddTab(dialog, 1);
    EXPECT_EQ(CtlDialogGetTab(dialog), 0u);
    // Two tabs were added but the page heard of one change: the second tab does not take the
    // selection from the first.
    EXPECT_EQ(PageCount(CTL_DIALOG_PAGE_TAB_CHANGED), 1u);
    EXPECT_EQ(Sounds(CTL_DIALOG_TAB_SOUND), 0u);
    EXPECT_EQ(CtlDialogGetTabCount(dialog), 2u);

    const uint32_t other = MakeDialog(0);
    AddTab(other, 0, CTL_DIALOG_TAB_FLAG_NO_AUTO_SELECT);
    EXPECT_EQ(CtlDialogGetTab(other), CTL_DIALOG_TAB_NONE);
    CtlDialogSelectTab(other, 0);
    EXPECT_EQ(CtlDialogGetTab(other), 0u);
    EXPECT_EQ(Sounds(CTL_DIALOG_TAB_SOUND), 0u);  // nothing was selected before
    // A group-less dialog ignores the state messages and asserts on the rest.
    const uint32_t plain = MakeDialog(0);
    CtlDialogSetTabState(plain, 0, true);
    EXPECT_EQ(CtlDialogGetTabCount(plain), 0u);
    EXPECT_ASSERTION(CtlDialogSelectTab(plain, 0), "tabGroupId");
}

TEST_F(CtlDialogTabsTest, ClickingTheSelectedTabTellsThePageAndADimmedTabRefuses) {
    const uint32_t dialog = MakeDialog(0);
    AddTab(dialog, 0);
    AddTab(dialog, 1);
    Step(1);  // the opening wipe ends: the tabs take the mouse
    Update();
    // Page messages start afresh here, while the sounds need no clearing because the automatic
    // selection made none.
    g_pageMsgs.clear();
    CtlDialogSelectTab(dialog, 0);  // already selected: nothing
    EXPECT_TRUE(g_pageMsgs.empty());
    ClickTab(dialog, 0);
    EXPECT_EQ(PageCount(CTL_DIALOG_PAGE_TAB_AGAIN), 1u);
    EXPECT_EQ(Sounds(CTL_DIALOG_TAB_SOUND), 1u);
    ClickTab(dialog, 1);
    EXPECT_EQ(CtlDialogGetTab(dialog), 1u);
    EXPECT_EQ(PageCount(CTL_DIALOG_PAGE_TAB_CHANGED), 1u);
    EXPECT_EQ(Sounds(CTL_DIALOG_TAB_SOUND), 2u);
    CtlDialogSetTabState(dialog, 0, true);
    ClickTab(dialog, 0);
    EXPECT_EQ(CtlDialogGetTab(dialog), 1u);
    EXPECT_EQ(g_events, (std::vector<uint64_t>{CTL_DIALOG_TAB_REFUSE_EVENT[0]}));
    // The strip hangs at the dialog's left edge, its first tab 32 below the top.
    const Coord2f centre = CtlDialogGetTabPosition(dialog, 0);
    // The dialog starts at x 100 and its top is at y 500, with y growing upwards. A tab is 44
    // high, so the first centre is at 500 - 32 - 22 = 446 and the next one 44 lower, at 402.
    EXPECT_FLOAT_EQ(centre.x, 100 + 21);
    EXPECT_FLOAT_EQ(centre.y, 500 - 32 - 22);
    EXPECT_FLOAT_EQ(CtlDialogGetTabPosition(dialog, 1).y, 500 - 32 - 44 - 22);
}

TEST_F(CtlDialogTabsTest, RemovingTheHighestTabLowersTheHighestIdByOneAndSkipsGaps) {
    const uint32_t dialog = MakeDialog(0);
    AddTab(dialog, 0);
    AddTab(dialog, 2);
    AddTab(dialog, 3);
    EXPECT_EQ(CtlDialogTabGroupGetHighest(dialog), 3);
    CtlDialogRemoveTab(dialog, 3);
    Update();
    EXPECT_EQ(CtlDialogTabGroupGetHighest(dialog), 2);
    EXPECT_EQ(CtlDialogGetTabCount(dialog), 2u);
    // Tab 2 sits right below tab 0: the missing id 1 takes no room.
    Update();
    const uint32_t group = FrameGetChild(dialog, CTL_DIALOG_CHILD_TAB_GROUP);
    // With y growing upwards, the top edge of tab 2 has to meet the bottom edge of tab 0.
    EXPECT_FLOAT_EQ(FrameGetRect(FrameGetChild(group, 2)).y1, FrameGetRect(FrameGetChild(group, 0)).y0);
    // The height counts the tabs that exist, not the ids up to the highest: 32 + 2 * 44 = 120 for
    // tabs 0 and 2.
    EXPECT_FLOAT_EQ(FrameMeasure(group, Coord2f{500, 500}).y, 32 + 2 * 44);
    CtlDialogRemoveTab(dialog, 0);  // the selected one: its id stays selected
    EXPECT_EQ(CtlDialogGetTab(dialog), 0u);
    CtlDialogSetTabBadge(dialog, 7, true);  // no such tab: nothing
}

TEST_F(CtlDialogTabsTest, ATitledDialogShowsTheSelectedTabsTextAsItsSubtitle) {
    const uint32_t dialog = MakeDialog(CTL_DIALOG_STYLE_TITLE);
    AddTab(dialog, 0);
    AddTab(dialog, 1);
    // Text is decoded before it is read. The count includes the terminator, so "Inventory" has a
    // count of 10 and yields 9 characters; the check for zero keeps an empty array from wrapping
    // below zero.
    auto subtitle = [&] {
        Decode();
        TArray<char16_t> text;
        CtlTextGetDecodedText(FrameGetChild(dialog, CTL_DIALOG_CHILD_SUBTITLE), &text);
        return std::u16string(text.begin(), text.Count() ? text.Count() - 1 : 0);
    };
    EXPECT_EQ(subtitle(), u"Inventory");
    CtlDialogSelectTab(dialog, 1);
    EXPECT_EQ(CtlDialogGetTab(dialog), 1u);
    EXPECT_EQ(subtitle(), u"Wallet");
    // Tab 0 gets its new text while tab 1 is selected, so the later selection must show the
    // replaced text rather than the one given when the tab was added.
    CtlDialogSetTabText(dialog, 0, m_text1.begin());
    CtlDialogSelectTab(dialog, 0);
    EXPECT_EQ(subtitle(), u"Wallet");
}

TEST_F(CtlDialogTabsTest, SidebarEntriesAreTheCallersFramesAndExcludeTabs) {
    const uint32_t dialog = MakeDialog(0);
    CtlDialogAddSidebarEntry(dialog, CtlDialogSidebarEntry{0, 5, CtlTestItemProc, reinterpret_cast<void*>(20)});
    const uint32_t entry = CtlDialogGetSidebarEntry(dialog, 5);
    ASSERT_TRUE(entry);
    // A notification from the caller's own frame arrives at the page as the sidebar message.
    FrameNotify(entry, 4, 9, nullptr);
    EXPECT_EQ(PageCount(CTL_DIALOG_PAGE_SIDEBAR), 1u);
    // Tabs and a sidebar cannot share a dialog: once the sidebar frame exists, adding a tab
    // asserts. A second entry under a code already in use asserts as well.
    EXPECT_ASSERTION(AddTab(dialog, 0), "!GetChildFrame(CHILD_LIST_SIDEBAR)");
    EXPECT_ASSERTION(
        CtlDialogAddSidebarEntry(dialog, CtlDialogSidebarEntry{0, 5, CtlTestItemProc, reinterpret_cast<void*>(20)}),
        "!CtlFrameListGetItemFrameId(sidebarFrameId, data.entryCode)");
    CtlDialogRemoveSidebarEntry(dialog, 5);
    EXPECT_FALSE(CtlDialogGetSidebarEntry(dialog, 5));
    EXPECT_TRUE(FrameGetChild(dialog, CTL_DIALOG_CHILD_SIDEBAR));  // the list stays
}

}  // namespace
