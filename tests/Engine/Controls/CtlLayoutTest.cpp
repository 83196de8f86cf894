// Layouts measuring and placing a frame's children.

#include <gtest/gtest.h>

#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlLayout.h"
#include "tests/Engine/Frame/FrameTestSupport.h"

namespace {

// Describes layouts as rows and columns of child frames named by their codes, then checks the size
// they measure to and where they put the children. A description is built from BeginRow or
// BeginColumn to End, and after that Measure and Arrange can be called. The margin flags on each
// entry say which edge it hangs on, whether it fills an axis and whether it uses up the space it
// takes. The children are test frames with preset native sizes, and y runs upward, so "top" is the
// larger value.
constexpr uint32_t LEFT_CONSUME = CtlLayout::LEFT | FRAME_MARGINS_FILL_VERTICAL | FRAME_MARGINS_CONSUME_HORIZONTAL;
constexpr uint32_t LEFT_ONLY = CtlLayout::LEFT | FRAME_MARGINS_FILL_VERTICAL;
constexpr uint32_t ROW = FRAME_MARGINS_FILL_HORIZONTAL | FRAME_MARGINS_FILL_VERTICAL;

class CtlLayoutTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        m_host = Make(0);
    }
    uint32_t Child(uint32_t code, Coord2f native) {
        const uint32_t id = Make(m_host, 0, code);
        // The test frames answer a measure with the size stored here, so it must be set before a
        // layout measures the child.
        g_frameNative[id] = native;
        return id;
    }
    // The result is ordered left, bottom, right, top, so y1 is the top edge.
    static Rect2f Placed(uint32_t id) {
        FramePosition p;
        FrameGetPlacement(id, &p);
        return Rect2f{p.left, p.bottom, p.right, p.top};
    }
    uint32_t m_host = 0;
};

TEST_F(CtlLayoutTest, EmptyLayoutMeasuresNothingAndArrangesNothing) {
    // Without a frame and without any row a layout is still usable; both calls simply have nothing
    // to do.
    CtlLayout layout;
    EXPECT_EQ(layout.Measure(Coord2f{100, 100}).x, 0);
    layout.Arrange(Rect2f{0, 0, 100, 100});
}

TEST_F(CtlLayoutTest, RowChildrenDockWhenTheyConsumeAndOverlapWhenNot) {
    struct Case {
        const char* name;
        uint32_t flags;
        // When the children consume, the second starts after the first at 30 and the width is 30 +
        // 50 = 80. Otherwise both start at 0 and the width is that of the wider one, 50.
        float secondX, width;
    } const cases[] = {
        {"consuming", LEFT_CONSUME, 30, 80},
        {"not consuming", LEFT_ONLY, 0, 50},
    };
    const uint32_t a = Child(1, {30, 10}), b = Child(2, {50, 12});
    for (const Case& c : cases) {
        // Each case needs a new layout, as a description can have only one outermost row or
        // column.
        CtlLayout layout(m_host);
        layout.BeginRow(ROW);
        layout.AddFrame(1, c.flags);
        layout.AddFrame(2, c.flags);
        layout.End();
        const Coord2f size = layout.Measure(Coord2f{200, 0});
        EXPECT_EQ(size.x, c.width) << c.name;
        // Across the row the sizes do not add up: the height is the larger of 10 and 12.
        EXPECT_EQ(size.y, 12) << c.name;
        layout.Arrange(Rect2f{0, 0, 200, 50});
        EXPECT_EQ(Placed(a).x0, 0) << c.name;
        EXPECT_EQ(Placed(b).x0, c.secondX) << c.name;
        EXPECT_EQ(Placed(b).y1, 50) << c.name;  // fills the row's height
    }
}

TEST_F(CtlLayoutTest, HiddenChildrenTakeNoSpaceUnlessKept) {
    const uint32_t hidden = Child(1, {30, 10});
    const uint32_t next = Child(2, {50, 10});
    FrameShow(hidden, false);
    for (bool keep : {false, true}) {
        CtlLayout layout(m_host);
        layout.BeginRow(ROW);
        // AddFrame returns the node it added, so settings for that entry are made on the result.
        layout.AddFrame(1, LEFT_CONSUME)->SetKeepHidden(keep);
        layout.AddFrame(2, LEFT_CONSUME);
        layout.End();
        // The hidden child counts with its 30 units only when kept: 30 + 50 = 80, otherwise 50.
        // Arranging must agree, which the position below checks.
        EXPECT_EQ(layout.Measure(Coord2f{200, 50}).x, keep ? 80 : 50) << keep;
        layout.Arrange(Rect2f{0, 0, 200, 50});
        EXPECT_EQ(Placed(next).x0, keep ? 30 : 0) << keep;
    }
}

TEST_F(CtlLayoutTest, WidgetSpacersActAlongTheirParentsAxisOnly) {
    const uint32_t next = Child(1, {50, 10});
    struct Case {
        bool column;
        float x;
    } const cases[] = {{false, 10}, {true, 0}};
    for (const Case& c : cases) {
        CtlWidgetLayout layout(m_host);
        if (c.column)
            layout.BeginColumn(ROW);
        else
            layout.BeginRow(ROW);
        // Column children need a vertical edge: the spacer names one too.
        layout.AddSpace(10, CtlLayout::LEFT | CtlLayout::TOP);
        layout.AddFrame(1, c.column ? (CtlLayout::LEFT | CtlLayout::TOP | FRAME_MARGINS_CONSUME_VERTICAL) : LEFT_CONSUME);
        layout.End();
        layout.Arrange(Rect2f{0, 0, 200, 50});
        // In a row the 10 units move the child right to x 10 and its top stays at 50. In a column
        // they move it down to 50 - 10 = 40 and x stays 0.
        EXPECT_EQ(Placed(next).x0, c.x) << c.column;
        EXPECT_EQ(Placed(next).y1, c.column ? 40 : 50) << c.column;
    }
}

TEST_F(CtlLayoutTest, DimsFixMinimiseOrLimitTheSize) {
    const uint32_t fixed = Child(1, {30, 10});
    const uint32_t atLeast = Child(2, {30, 14});
    CtlLayout layout(m_host);
    layout.BeginColumn(ROW);
    layout.AddFrameSized(1, CtlLayout::LEFT | CtlLayout::TOP | FRAME_MARGINS_CONSUME_VERTICAL, {100, 20}, CTL_DIMS_FIXED);
    // A minimum applies to each axis alone: the native width 30 is raised to 80, while the 0
    // leaves the native height of 14 in force.
    layout.AddFrameSized(2, CtlLayout::LEFT | CtlLayout::TOP | FRAME_MARGINS_CONSUME_VERTICAL, {80, 0}, CTL_DIMS_MIN);
    layout.End();
    // Drops the messages sent so far; the log is read after Arrange, so it covers both the
    // measuring and the placing pass.
    g_frameLog.clear();
    const Coord2f size = layout.Measure(Coord2f{300, 300});
    EXPECT_EQ(size.x, 100);
    // The heights add up in the column, 20 + 14 = 34, and the width is that of the wider child,
    // the fixed 100.
    EXPECT_EQ(size.y, 34);
    layout.Arrange(Rect2f{0, 0, 300, 300});
    for (const auto& got : Got(FRAME_MSG_MEASURE))
        EXPECT_NE(got.first, fixed);  // never measured
    const Rect2f f = Placed(fixed), m = Placed(atLeast);
    EXPECT_EQ(f.x1 - f.x0, 100);
    EXPECT_EQ(f.y1, 300);
    EXPECT_EQ(f.y1 - f.y0, 20);
    EXPECT_EQ(m.x1 - m.x0, 80);
    EXPECT_EQ(m.y1 - m.y0, 14);
    EXPECT_EQ(m.y1, 280);  // below the first, stacked from the top
}

TEST_F(CtlLayoutTest, InsetsKeepSpaceAroundANode) {
    const uint32_t a = Child(1, {30, 10}), b = Child(2, {20, 10});
    CtlLayout layout(m_host);
    layout.BeginRow(ROW);
    layout.AddFrame(1, LEFT_CONSUME)->SetInsets(5, 0, 7, 0);
    layout.AddFrame(2, LEFT_CONSUME);
    layout.End();
    // The first inset is on the left and the third on the right: 5 + 30 + 7 + 20 = 62. The second
    // child starts after the right inset, at 5 + 30 + 7 = 42.
    EXPECT_EQ(layout.Measure(Coord2f{200, 50}).x, 62);
    layout.Arrange(Rect2f{0, 0, 200, 50});
    EXPECT_EQ(Placed(a).x0, 5);
    EXPECT_EQ(Placed(b).x0, 42);
}

// Makes its children in OnCreate and describes them in BuildLayout, which TCtlInstance calls
// afterwards; the codes 1 and 2 have to match in both.
class CPanel : public CCtlController {
public:
    void OnCreate(void*) override {
        FrameCreate(m_frameId, 0, 1, TestFrameProc<0>, nullptr);
        FrameCreate(m_frameId, 0, 2, TestFrameProc<0>, nullptr);
    }
    void BuildLayout(CtlWidgetLayout* layout) override {
        layout->BeginRow(ROW);
        layout->AddFrameSized(1, LEFT_CONSUME, {40, 0}, CTL_DIMS_FIXED);
        layout->AddFrameSized(2, LEFT_CONSUME, {60, 0}, CTL_DIMS_FIXED);
        layout->End();
    }
};

TEST_F(CtlLayoutTest, AControllersLayoutArrangesItsFrameAtTheUpdate) {
    const uint32_t panel = FrameCreate(m_host, 0, 7, TCtlInstance<CPanel>::Proc, nullptr);
    FrameSetPos(panel, Coord2f{10, 10});
    // No layout call appears here: the update alone measures the panel and arranges its children.
    FrameUpdate(0, 0, 0);
    // The panel stands at x 10 and its first child takes 40, so the second starts at 50 on the
    // screen.
    EXPECT_EQ(FrameGetScreenRect(FrameGetChild(panel, 2)).x0, 50);
    const Rect2f r = FrameGetScreenRect(panel);
    // Nobody set a size on the panel; 100 is the sum of the fixed widths 40 and 60.
    EXPECT_EQ(r.x1 - r.x0, 100);  // measured through its layout
}

TEST_F(CtlLayoutTest, MalformedDescriptionsStop) {
    // Two closed rows side by side leave two outermost nodes, but a layout must have a single one
    // that holds all the others.
    EXPECT_ASSERTION(
        {
            CtlLayout layout(m_host);
            layout.BeginRow(ROW);
            layout.End();
            layout.BeginRow(ROW);
            layout.End();
            layout.Measure(Coord2f{10, 10});
        },
        "index == m_nodes.Count() - 1");
    // A frame can only be added inside a row or column, so one has to be begun first.
    EXPECT_ASSERTION(
        {
            CtlLayout layout(m_host);
            layout.AddFrame(1, LEFT_CONSUME);
        },
        "m_nodes.Count() != 0");
    // A child of a row must say how it sits horizontally; filling the height alone does not place
    // it.
    EXPECT_ASSERTION(
        {
            CtlLayout layout(m_host);
            layout.BeginRow(ROW);
            layout.AddFrame(1, FRAME_MARGINS_FILL_VERTICAL);
        },
        "marginFlags & HORIZONTAL_MASK");
    // A spacer has a given extent, so it can hang on an edge but cannot fill an axis.
    EXPECT_ASSERTION(
        {
            CtlLayout layout(m_host);
            layout.BeginRow(ROW);
            layout.AddSpace(5, FRAME_MARGINS_FILL_HORIZONTAL);
        },
        "!IS_TRUE(marginFlags & (FILL_H | FILL_V))");
    // The horizontal placement must be one of the known cases, and 4 is not.
    EXPECT_ASSERTION(
        {
            CtlLayout layout(m_host);
            layout.BeginRowPlaced(4, 0, false);
        },
        "No valid case for switch variable 'hPlace'");
}

}  // namespace
