// The tab row: numbering and selection through real pointer clicks, the
// owner's notices, the underlines beside the selected tab, and the
// caller errors.

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Controls/CtlText.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/Widgets/Common/Tabs/Tabs.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

using namespace Ui;

struct TabsOwner final : ITabsNotify {
    void OnTabSelected(int32_t index) override { selected.push_back(index); }
    std::vector<int32_t> selected;
};

class TabsTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        m_strings.Set(0, 7101, u"Roster");
        m_strings.Set(0, 7102, u"Ranks");
        m_strings.Set(0, 7103, u"Log");
    }
    // A 600-wide row of three 100-wide text tabs, left-aligned.
    Tabs* Make(uint32_t styles = TABS_STYLE_LEFT) {
        CtlCreateParam param{static_cast<ITabsNotify*>(&m_owner), 0};
        const uint32_t frame = FrameCreate(m_parent, 0x100 | styles, 30, TabsProc, &param);
        FrameSetPosSize(frame, Coord2f{100, 300}, Coord2f{600, 40});
        Tabs* tabs = TabsGet(frame);
        for (uint32_t id : {7101u, 7102u, 7103u})
            tabs->AddTabText(Coord2f{100, 30}, id);
        Update();
        Update();
        return tabs;
    }
    static bool Shown(Tabs* tabs, uint32_t code) { return FrameIsShown(FrameGetChild(tabs->m_frameId, code)); }
    void ClickTab(Tabs* tabs, uint32_t index) {
        const Rect2f r = FrameGetScreenRect(tabs->GetTab(index));
        MoveTo((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
        Click((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
        Update();
    }
    TabsOwner m_owner;
};

TEST_F(TabsTest, TabsAreNumberedFromOneAndAClickOnAnotherTabSelectsItOnce) {
    Tabs* tabs = Make();
    EXPECT_EQ(tabs->GetTabCount(), 3u);
    EXPECT_EQ(FrameGetChildCode(tabs->GetTab(0)), 1u);
    EXPECT_EQ(FrameGetChildCode(tabs->GetTab(2)), 3u);
    EXPECT_TRUE(FrameHasClass(FrameGetChild(tabs->m_frameId, TABS_CHILD_UNDERLINE_LEFT), SimpleImageProc));
    EXPECT_TRUE(FrameHasClass(FrameGetChild(tabs->m_frameId, TABS_CHILD_UNDERLINE_RIGHT), SimpleImageProc));
    // Nothing is selected until the owner says so.
    EXPECT_EQ(tabs->GetSelected(), -1);
    tabs->SelectFirst();
    EXPECT_EQ(m_owner.selected, std::vector<int32_t>{0});
    EXPECT_TRUE(TabButtonGet(tabs->GetTab(0))->IsSelected());
    ClickTab(tabs, 2);
    EXPECT_EQ(m_owner.selected, (std::vector<int32_t>{0, 2}));
    EXPECT_FALSE(TabButtonGet(tabs->GetTab(0))->IsSelected());
    EXPECT_TRUE(TabButtonGet(tabs->GetTab(2))->IsSelected());
    // The selected tab again: no notice.
    ClickTab(tabs, 2);
    EXPECT_EQ(m_owner.selected, (std::vector<int32_t>{0, 2}));
    // The owner's own Select notifies, also for the same index.
    tabs->Select(2);
    EXPECT_EQ(m_owner.selected, (std::vector<int32_t>{0, 2, 2}));
}

TEST_F(TabsTest, AnUnknownIndexUnselectsEveryTabAndStillNotifies) {
    Tabs* tabs = Make();
    tabs->Select(1);
    tabs->Select(7);
    EXPECT_EQ(m_owner.selected, (std::vector<int32_t>{1, 7}));
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_FALSE(TabButtonGet(tabs->GetTab(i))->IsSelected()) << i;
    // A click on any tab then selects it.
    ClickTab(tabs, 1);
    EXPECT_EQ(m_owner.selected.back(), 1);
}

TEST_F(TabsTest, TheUnderlinesRunBesideTheSelectedTabAndNarrowOnesHide) {
    Tabs* tabs = Make();
    // The first tab at the left edge: no left underline; the right one runs
    // from the tab's right edge to the row's end.
    tabs->SelectFirst();
    Update();
    EXPECT_FALSE(Shown(tabs, TABS_CHILD_UNDERLINE_LEFT));
    ASSERT_TRUE(Shown(tabs, TABS_CHILD_UNDERLINE_RIGHT));
    const Rect2f first = FrameGetRect(tabs->GetTab(0));
    Rect2f right = FrameGetRect(FrameGetChild(tabs->m_frameId, TABS_CHILD_UNDERLINE_RIGHT));
    EXPECT_FLOAT_EQ(right.x0, first.x1);
    EXPECT_FLOAT_EQ(right.x1, 600);
    // At the bottom, at the art's height.
    EXPECT_FLOAT_EQ(right.y0, 0);
    EXPECT_FLOAT_EQ(right.y1 - right.y0, TABS_UNDERLINE_DIMS.y);
    // The middle tab: both, meeting its edges; the left one mirrored.
    tabs->Select(1);
    Update();
    const Rect2f middle = FrameGetRect(tabs->GetTab(1));
    ASSERT_TRUE(Shown(tabs, TABS_CHILD_UNDERLINE_LEFT));
    const Rect2f left = FrameGetRect(FrameGetChild(tabs->m_frameId, TABS_CHILD_UNDERLINE_LEFT));
    right = FrameGetRect(FrameGetChild(tabs->m_frameId, TABS_CHILD_UNDERLINE_RIGHT));
    EXPECT_FLOAT_EQ(left.x0, 0);
    EXPECT_FLOAT_EQ(left.x1, middle.x0);
    EXPECT_FLOAT_EQ(right.x0, middle.x1);
    auto* image = static_cast<SimpleImage*>(FrameGetInstance(FrameGetChild(tabs->m_frameId, 0)));
    EXPECT_FLOAT_EQ(image->GetTextureRect().x0, 1);
    EXPECT_FLOAT_EQ(image->GetTextureRect().x1, 0);
    // The colour reaches the underlines and the tabs.
    const uint32_t color = 0xFF8090A0;
    tabs->SetColor(&color);
    EXPECT_EQ(image->GetColor(), color);
}

TEST_F(TabsTest, ADisabledTabTakesNoClickAndCallerErrorsAssert) {
    Tabs* tabs = Make();
    tabs->SelectFirst();
    tabs->SetTabEnabled(1, false);
    Update();
    ClickTab(tabs, 1);
    EXPECT_EQ(m_owner.selected, std::vector<int32_t>{0});
    EXPECT_ASSERTION(tabs->SetTabEnabled(3, true), "tabIndex < m_numTabs");
    CtlCreateParam param{static_cast<ITabsNotify*>(&m_owner), 0};
    Tabs* empty = TabsGet(FrameCreate(m_parent, 0x100, 31, TabsProc, &param));
    EXPECT_ASSERTION(empty->SelectFirst(), "m_numTabs > 0");

    // Tab codes end below the right underline's: a row takes 101 tabs, and
    // the underline stays the underline.
    for (uint32_t i = 0; i < 101; ++i)
        EXPECT_NE(empty->AddTabText(Coord2f{4, 30}, 7101), 0u) << i;
    EXPECT_ASSERTION(empty->AddTabText(Coord2f{4, 30}, 7101), "m_numTabs < TABS_CHILD_UNDERLINE_RIGHT - 1");
    EXPECT_EQ(empty->GetTabCount(), 101u);
    const uint32_t color = 0xff336699;
    empty->SetColor(&color);
    const uint32_t right = FrameGetChild(empty->m_frameId, TABS_CHILD_UNDERLINE_RIGHT);
    ASSERT_TRUE(FrameHasClass(right, SimpleImageProc));
    EXPECT_EQ(SimpleImageGet(right)->GetColor(), color);
}

}  // namespace
