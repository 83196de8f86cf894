// The paged row: arrows paging the window through real pointer clicks,
// the owner's notices, the fades and the slide, the grid mode, Clear and
// the caller errors.

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Widgets/Common/HorizontalList/HorizontalList.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

using namespace Ui;

// An item of 50 x 40.
void HlTestItemProc(const FrameMsgHeader* hdr, void* in, void* out) {
    FrameDefaultProc(hdr, in, out);
    if (hdr->msgId == FRAME_MSG_MEASURE)
        *static_cast<FrameMeasureRecord*>(in)->nativeSize = Coord2f{50, 40};
}

struct HlOwner final : IHorizontalListNotify {
    void OnScrolled(HorizontalList*, uint32_t firstCode, int32_t step) override { scrolled.push_back({firstCode, step}); }
    std::vector<std::pair<uint32_t, int32_t>> scrolled;
};

class HorizontalListTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        s_nowMs = 1000;
        FrameSetTweenClock([] { return s_nowMs; });
    }
    void TearDown() override {
        FrameSetTweenClock(nullptr);
        UiCtlTest::TearDown();
    }
    // A list of the given items (codes 100, 101, ...) with a window of three.
    HorizontalList* Make(uint32_t items, int32_t step = 1) {
        CtlCreateParam param{static_cast<IHorizontalListNotify*>(&m_owner), 0};
        const uint32_t frame = FrameCreate(m_parent, 0x100, 40, HorizontalListProc, &param);
        FrameSetPosSize(frame, Coord2f{100, 300}, Coord2f{400, 80});
        HorizontalList* list = HorizontalListGet(frame);
        list->SetViewCount(3);
        list->SetStep(step);
        for (uint32_t i = 0; i < items; ++i)
            list->AddItem(100 + i, HlTestItemProc);
        Settle();
        return list;
    }
    static void Settle() {
        for (int i = 0; i < 3; ++i)
            Update();
    }
    static void Later(uint32_t ms) {
        s_nowMs += ms;
        Update();
    }
    static uint32_t Arrow(HorizontalList* list, uint32_t code) { return FrameGetChild(list->m_frameId, code); }
    void ClickArrow(HorizontalList* list, uint32_t code) {
        const Rect2f r = FrameGetScreenRect(Arrow(list, code));
        MoveTo((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
        Click((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
        Update();
    }
    static float Opacity(HorizontalList* list, uint32_t code) {
        return FrameGetOpacity(FrameGetChild(list->View()->m_frameId, code));
    }
    static inline uint32_t s_nowMs = 0;
    HlOwner m_owner;
};

TEST_F(HorizontalListTest, TheArrowsPageTheWindowWithinTheItemsAndTellTheOwner) {
    HorizontalList* list = Make(5);
    ASSERT_TRUE(FrameIsShown(Arrow(list, HLIST_CHILD_LEFT)));
    EXPECT_FALSE(FrameIsEnabled(Arrow(list, HLIST_CHILD_LEFT)));
    EXPECT_TRUE(FrameIsEnabled(Arrow(list, HLIST_CHILD_RIGHT)));
    for (int i = 0; i < 3; ++i)
        ClickArrow(list, HLIST_CHILD_RIGHT);
    // The third click found the window at its end: it moved nothing and
    // the arrow was already disabled.
    EXPECT_EQ(list->GetFirst(), 2u);
    EXPECT_EQ(m_owner.scrolled, (std::vector<std::pair<uint32_t, int32_t>>{{101, 1}, {102, 1}}));
    EXPECT_TRUE(FrameIsEnabled(Arrow(list, HLIST_CHILD_LEFT)));
    EXPECT_FALSE(FrameIsEnabled(Arrow(list, HLIST_CHILD_RIGHT)));
    // A step past the end stops at the last window; a left step past the
    // start at the first, and each left click tells the owner.
    list->ScrollBy(-10);
    EXPECT_EQ(list->GetFirst(), 0u);
    EXPECT_EQ(m_owner.scrolled.back(), (std::pair<uint32_t, int32_t>{100, -10}));
    list->ScrollBy(10);
    EXPECT_EQ(list->GetFirst(), 2u);
}

TEST_F(HorizontalListTest, ThreeOrFewerItemsHideBothArrows) {
    for (uint32_t items : {0u, 2u, 3u}) {
        HorizontalList* list = Make(items);
        EXPECT_FALSE(FrameIsShown(Arrow(list, HLIST_CHILD_LEFT))) << items;
        EXPECT_FALSE(FrameIsShown(Arrow(list, HLIST_CHILD_RIGHT))) << items;
        FrameDestroy(list->m_frameId);
    }
    HorizontalList* list = Make(4);
    EXPECT_TRUE(FrameIsShown(Arrow(list, HLIST_CHILD_RIGHT)));
}

TEST_F(HorizontalListTest, ItemsOutsideTheWindowFadeAndTheRowSlidesToCentreTheWindow) {
    HorizontalList* list = Make(5);
    HorizontalListView* view = list->View();
    // At once: the window's three items seen, the others not.
    EXPECT_FLOAT_EQ(Opacity(list, 100), 1);
    EXPECT_FLOAT_EQ(Opacity(list, 103), 0);
    // The view is the window's width: 2 margins and three items.
    EXPECT_FLOAT_EQ(FrameGetNativeSize(view->m_frameId).x, 2 * HLIST_MARGIN + 3 * 50);
    const float width = FrameGetSize(view->m_frameId).x;
    EXPECT_FLOAT_EQ(view->GetScroll(), (width - 166) / 2 - HLIST_MARGIN);
    list->ScrollBy(1);
    Update();
    // Item 100 leaves and 103 comes in over a quarter second.
    Later(125);
    EXPECT_GT(Opacity(list, 100), 0.1f);
    EXPECT_LT(Opacity(list, 100), 0.9f);
    EXPECT_GT(Opacity(list, 103), 0.1f);
    Later(200);
    EXPECT_FLOAT_EQ(Opacity(list, 100), 0);
    EXPECT_FLOAT_EQ(Opacity(list, 103), 1);
    // Item 101 stayed in: it never faded.
    EXPECT_FLOAT_EQ(Opacity(list, 101), 1);
    // The row slides one item further.
    const float target = (width - 166) / 2 - HLIST_MARGIN - 50;
    EXPECT_FLOAT_EQ(view->GetScrollTarget(), target);
    for (int i = 0; i < 120; ++i)
        FrameUpdate(1 / 60.0f, 0, 0);
    EXPECT_NEAR(view->GetScroll(), target, 0.01f);
}

TEST_F(HorizontalListTest, ClearStartsOverAndAViewOfNoColumnsAsserts) {
    HorizontalList* list = Make(5);
    list->ScrollBy(2);
    list->Clear();
    EXPECT_EQ(list->GetFirst(), 0u);
    EXPECT_EQ(list->View()->GetCount(), 0u);
    EXPECT_FALSE(FrameIsShown(Arrow(list, HLIST_CHILD_RIGHT)));
    EXPECT_ASSERTION(list->View()->SetView(0, 0, true), "m_viewCount > 0");
    EXPECT_ASSERTION(list->View()->GetChildCodeAt(0), "Can't find child at index");
    // An item code already there is not added twice.
    EXPECT_NE(list->AddItem(7, HlTestItemProc), 0u);
    EXPECT_EQ(list->AddItem(7, HlTestItemProc), 0u);
    EXPECT_EQ(list->View()->GetCount(), 1u);
}

TEST_F(HorizontalListTest, TheGridViewStacksRowsInColumnsOfTheFixedSize) {
    const HorizontalListViewParam param{2, 30, 20, 4};
    const uint32_t frame = FrameCreate(m_parent, HLIST_VIEW_STYLE_GRID | HLIST_VIEW_STYLE_FIXED, 41,
                                       HorizontalListViewProc, const_cast<HorizontalListViewParam*>(&param));
    FrameSetPosSize(frame, Coord2f{100, 100}, Coord2f{300, 100});
    HorizontalListView* view = HorizontalListViewGet(frame);
    view->SetView(0, 2, true);
    for (uint32_t i = 0; i < 5; ++i)
        view->AddItem(200 + i, HlTestItemProc);
    Settle();
    EXPECT_FLOAT_EQ(FrameGetNativeSize(frame).x, 30 + 4 + 30);
    EXPECT_FLOAT_EQ(FrameGetNativeSize(frame).y, 20 + 4 + 20);
    const Rect2f a = FrameGetRect(FrameGetChild(frame, 200)), b = FrameGetRect(FrameGetChild(frame, 201)),
                 c = FrameGetRect(FrameGetChild(frame, 202));
    // Items 200 and 201 share a column, 202 starts the next.
    EXPECT_FLOAT_EQ(a.x0, b.x0);
    EXPECT_FLOAT_EQ(a.y0 - b.y1, 4);
    EXPECT_FLOAT_EQ(c.x0 - a.x0, 34);
    EXPECT_FLOAT_EQ(a.x1 - a.x0, 30);
    // Columns 0 and 1 are in the window; the fifth item, column 2, is not.
    EXPECT_FLOAT_EQ(FrameGetOpacity(FrameGetChild(frame, 203)), 1);
    EXPECT_FLOAT_EQ(FrameGetOpacity(FrameGetChild(frame, 204)), 0);
}

}  // namespace
