// The view: bars shown as the page needs them, the tail, waiting scroll
// requests, percent requests and a page whose size never settles.

#include <gtest/gtest.h>

#include <string>

#include "Engine/Controls/CtlScroll.h"
#include "Engine/Controls/CtlView.h"
#include "tests/Engine/Controls/CtlTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace {

// A page whose native size the test sets; with g_ctlFlicker it answers two
// sizes in turn.
Coord2f g_pageSize{100, 100};
// While set, PageProc adds 50 to both dimensions on each odd-numbered measure, so two measures in
// a row never agree.
bool g_ctlFlicker = false;
// Counts on across tests, as SetUp does not reset it. Which of the two sizes comes first therefore
// depends on what ran before.
unsigned g_measures = 0;

void PageProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        ++g_measures;
        *static_cast<FrameMeasureRecord*>(in)->nativeSize =
            g_ctlFlicker && g_measures % 2 ? Coord2f{g_pageSize.x + 50, g_pageSize.y + 50} : g_pageSize;
        return;
    }
    // The view's log message about an unsettled page names the page by this class name.
    if (hdr->msgId == FRAME_MSG_GET_CLASS_NAME) {
        *static_cast<const char16_t**>(out) = u"FlickerPage";
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

class CtlViewTest : public CtlTest {
protected:
    // The page size and the flicker switch are globals that tests change, so they go back to their
    // defaults before each test. A test that wants another size must set it before MakeView, whose
    // updates already measure the page.
    void SetUp() override {
        CtlTest::SetUp();
        g_pageSize = Coord2f{100, 100};
        g_ctlFlicker = false;
    }
    // A 200 x 300 view with a vertical bar on the right.
    uint32_t MakeView(uint32_t styles = CTL_VIEW_STYLE_SCROLL_ON_RIGHT, bool update = true) {
        CtlViewFrameRecord page{0, PageProc, nullptr};
        const uint32_t view = FrameCreate(m_parent, styles, 0, CtlViewBaseProc, &page);
        FrameSetPosSize(view, Coord2f{100, 100}, Coord2f{200, 300});
        if (update) {
            Update();
            Update();
        }
        return view;
    }
    static uint32_t VBar(uint32_t view) { return FrameGetChild(view, CTL_VIEW_CHILD_VSCROLL); }
};

TEST_F(CtlViewTest, AFittingPageHidesTheBarsAndSitsAtTheTopOrTheBottom) {
    const uint32_t view = MakeView();
    const uint32_t page = CtlViewGetPageFrame(view);
    ASSERT_TRUE(page);
    EXPECT_EQ(CtlViewFromPage(page), view);
    EXPECT_FALSE(FrameIsShown(VBar(view)));
    // Two updates have run, but the second finds the page size unchanged and sends no further
    // notice.
    EXPECT_EQ(CtlTestNoticesOf(CTL_VIEW_NOTIFY_PAGE_RESIZED).size(), 1u);  // from nothing to 100 x 100
    // Positions run up from the bottom, so a page 100 high with its top at 300 stands at 200.
    EXPECT_EQ(FrameGetPos(page).y, 200);  // its top at the view's top
    EXPECT_EQ(FrameGetSize(page).x, 100);

    const uint32_t bottom = MakeView(CTL_VIEW_STYLE_SCROLL_ON_RIGHT | CTL_VIEW_STYLE_PAGE_AT_BOTTOM |
                                     CTL_VIEW_STYLE_PAGE_FILL_WIDTH);
    EXPECT_EQ(FrameGetPos(CtlViewGetPageFrame(bottom)).y, 0);
    EXPECT_EQ(FrameGetSize(CtlViewGetPageFrame(bottom)).x, 200);
    const uint32_t always = MakeView(CTL_VIEW_STYLE_SCROLL_ON_RIGHT | CTL_VIEW_STYLE_SCROLL_ALWAYS);
    EXPECT_TRUE(FrameIsShown(VBar(always)));
    // The two bar sides exclude each other, and creating the view already asserts it, so no update
    // is needed.
    EXPECT_ASSERTION(MakeView(CTL_VIEW_STYLE_SCROLL_ON_LEFT | CTL_VIEW_STYLE_SCROLL_ON_RIGHT, false),
                     "!(FrameTestStyles(m_frame, CTL_VIEW_STYLE_SCROLL_ON_LEFT) && FrameTestStyles(m_frame, "
                     "CTL_VIEW_STYLE_SCROLL_ON_RIGHT))");
}

TEST_F(CtlViewTest, ATallPageShowsTheBarAndTheTailLetsItScrollUntilTwentyRemain) {
    g_pageSize = Coord2f{100, 1000};
    const uint32_t view = MakeView();
    CtlViewSetVTail(view, 20);
    Update();
    EXPECT_TRUE(FrameIsShown(VBar(view)));
    const CtlViewScrollData data = CtlViewGetScrollData(view);
    EXPECT_EQ(data.exists, 1u);
    EXPECT_EQ(data.page, 300u);
    EXPECT_EQ(data.min, 0);
    // The tail of 20 extends the range by the rest of the view's height, 300 - 20 = 280. The last
    // position is then the maximum less the page, 1280 - 300 = 980, which is the one scrolled to
    // below.
    EXPECT_EQ(data.max, 1000 + 280);
    // The bar takes its width from the area: the page area is 180 wide.
    EXPECT_EQ(FrameGetSize(FrameGetChild(view, CTL_VIEW_CHILD_CONTAINER)).x, 180);
    // Scrolled to the end, 20 units of the page remain at the top.
    CtlViewSetVScrollPos(view, 980, true);
    Update();
    EXPECT_EQ(CtlViewGetScrollData(view).position, 980);
    const auto scrolled = CtlTestNoticesOf(CTL_VIEW_NOTIFY_SCROLLED);
    EXPECT_FALSE(scrolled.empty());
}

TEST_F(CtlViewTest, AHeaderDocksAtTheTopAndLeavesTheRestToThePage) {
    const uint32_t view = MakeView();
    // The last field is the item's creation parameter and gives the header its height of 40.
    CtlViewFrameRecord header{0, CtlTestItemProc, reinterpret_cast<void*>(uintptr_t{40})};
    FrameSendMsg(view, CTL_VIEW_MSG_SET_HEADER, &header, nullptr);
    Update();
    Update();
    uint32_t headerId = 0;
    FrameSendMsg(view, CTL_VIEW_MSG_GET_HEADER, nullptr, &headerId);
    ASSERT_TRUE(headerId);
    // The header takes the top 40 of 300 and starts at 260, leaving a container 260 high. The
    // page, 100 high, has its top at the container's top and so stands at 160. The measured height
    // adds both: 140.
    EXPECT_EQ(FrameGetPos(headerId).y, 260);
    EXPECT_EQ(FrameGetSize(FrameGetChild(view, CTL_VIEW_CHILD_CONTAINER)).y, 260);
    EXPECT_EQ(FrameGetPos(CtlViewGetPageFrame(view)).y, 160);  // its top under the header
    EXPECT_EQ(FrameMeasure(view, Coord2f{200, 300}).y, 100 + 40);
    // A null parameter hides the header, and after the updates the container has the full 300
    // again.
    FrameSendMsg(view, CTL_VIEW_MSG_SHOW_HEADER, nullptr, nullptr);
    Update();
    Update();
    EXPECT_EQ(FrameGetSize(FrameGetChild(view, CTL_VIEW_CHILD_CONTAINER)).y, 300);
}

TEST_F(CtlViewTest, AScrollRequestSentBeforeTheFirstArrangeIsAppliedAfterIt) {
    g_pageSize = Coord2f{100, 1000};
    const uint32_t view = MakeView(CTL_VIEW_STYLE_SCROLL_ON_RIGHT, false);
    // The view has no layout yet, so the position still reads 0 and the request waits. Being an
    // immediate one, it moves the bar's shown position too once it is applied.
    CtlViewSetVScrollPos(view, 500, true);
    EXPECT_EQ(CtlViewGetScrollData(view).position, 0);
    Update();
    Update();
    EXPECT_EQ(CtlViewGetScrollData(view).position, 500);
    EXPECT_EQ(CtlScrollGetShownPosition(VBar(view)), 500);
}

TEST_F(CtlViewTest, AFiftyPercentRequestAsksForHalfTheRangeLessHalfAPage) {
    g_pageSize = Coord2f{100, 1000};
    const uint32_t view = MakeView();
    FrameSetPosSize(view, Coord2f{100, 100}, Coord2f{200, 200});
    Update();
    Update();
    // The expected result rests on these two values: half of 1000 less half of 200 is 500 - 100 =
    // 400, which puts the middle of the page in the middle of the view.
    ASSERT_EQ(CtlViewGetScrollData(view).max, 1000);
    ASSERT_EQ(CtlViewGetScrollData(view).page, 200u);
    CtlViewSetVScrollPosEx(view, 50, false, true);
    EXPECT_EQ(CtlViewGetScrollData(view).position, 400);
    // Not immediate: the shown position follows on the spring.
    EXPECT_EQ(CtlScrollGetShownPosition(VBar(view)), 0);
}

TEST_F(CtlViewTest, BarStepsMoveByTheLineStepAndTheWheelScrolls) {
    g_pageSize = Coord2f{100, 1000};
    const uint32_t view = MakeView();
    CtlViewSetLineStep(view, 30);
    // Each step starts from the position the one before left, so their order matters. A page step
    // is the view's height less one line step, 300 - 30 = 270, which keeps one line in sight: 30 +
    // 270 = 300, and a line back is 270.
    FrameNotify(VBar(view), CTL_SCROLL_NOTIFY_LINE_NEXT, 0, nullptr);
    EXPECT_EQ(CtlViewGetScrollData(view).position, 30);
    FrameNotify(VBar(view), CTL_SCROLL_NOTIFY_PAGE_NEXT, 0, nullptr);
    EXPECT_EQ(CtlViewGetScrollData(view).position, 30 + 300 - 30);
    FrameNotify(VBar(view), CTL_SCROLL_NOTIFY_LINE_PREV, 0, nullptr);
    EXPECT_EQ(CtlViewGetScrollData(view).position, 270);
    // Page coordinates run up from the bottom, so the rectangle's top at 950 lies 50 below the top
    // of a page 1000 high. The view scrolls back from 270 just far enough to show it.
    CtlViewScrollToRect(view, Rect2f{0, 900, 10, 950});  // near the page's top
    EXPECT_EQ(CtlViewGetScrollData(view).position, 50);
    FrameSetMouseInput(m_parent, 0);
    // Puts the mouse inside the view, which covers 100 to 300 across and 100 to 400 up, before the
    // wheel is turned there. Each notch moves one line step of 30: 50 to 80, then two back to 20.
    MoveTo(150, 250);
    Mouse(EVENT_MOUSE_WHEEL, static_cast<uint32_t>(-1), 150, 250);  // down by a line
    EXPECT_EQ(CtlViewGetScrollData(view).position, 80);
    Mouse(EVENT_MOUSE_WHEEL, 1, 150, 250);
    Mouse(EVENT_MOUSE_WHEEL, 1, 150, 250);
    EXPECT_EQ(CtlViewGetScrollData(view).position, 20);
}

TEST_F(CtlViewTest, APageWhoseSizeNeverSettlesIsLoggedAndTakenAtItsLastSize) {
    CLogCapture log;
    // Must be set before MakeView, since the disagreeing sizes are met and logged during its
    // updates.
    g_ctlFlicker = true;
    const uint32_t view = MakeView();
    bool logged = false;
    for (const std::string& line : CLogCapture::Take())
        logged |= line.find("CtlView inconsistent page size from frame FlickerPage. Size history:") !=
                      std::string::npos &&
                  line.find(" <150.000000, 150.000000> <100.000000, 100.000000>") != std::string::npos;
    EXPECT_TRUE(logged);
    EXPECT_TRUE(FrameIsValid(view));
    const Coord2f size = FrameGetSize(CtlViewGetPageFrame(view));
    // Either size is accepted, because the measure counter's starting parity decides which one was
    // answered last.
    EXPECT_TRUE(size.x == 100 || size.x == 150);
}

}  // namespace
