// The selection grid: paging of items over rows, the glide with its fades
// and input threshold, the arrows, and a grid with no room for one cell.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Vara/Ui/Controls/CtlSelectionGrid.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

// Checks how a selection grid spreads its items over rows, scrolls between column positions and
// shows its two arrows. MakeGrid creates the grid, sets the cell size and the counts, adds the
// items and updates once; the tests then scroll and read positions, opacities and input states
// from the item frames. Scrolling sets a target at once, while the position glides there over
// later updates, so Settle is needed before the end state can be checked. The recorder notes which
// child code reported a scroll.
struct ScrollRecord final : ICtlSelectionGridNotify {
    void OnScrolled(uint32_t childCode) override { codes.push_back(childCode); }
    std::vector<uint32_t> codes;
};

void SelItemProc(const FrameMsgHeader* hdr, void* in, void* out) { FrameDefaultProc(hdr, in, out); }

class CtlSelectionGridTest : public UiCtlTest {
protected:
    uint32_t MakeGrid(uint32_t items, uint32_t columns, uint32_t rows, Coord2f cell = {64, 64}) {
        m_grid = CtlSelectionGridCreate(m_parent, 0, 9, &m_owner);
        FrameSetPosSize(m_grid, Coord2f{0, 0}, Coord2f{600, 300});
        Grid()->SetCellSize(cell);
        Grid()->SetGridSize(columns, rows);
        for (uint32_t i = 0; i < items; ++i)
            Grid()->AddItem(0, SelItemProc);
        Update();
        return m_grid;
    }
    CtlSelectionGrid* Grid() const { return CtlSelectionGridGet(m_grid); }
    // Items are children numbered upward from CTL_SELECTION_GRID_FIRST_ITEM, so an item's index
    // leads straight to its frame.
    uint32_t Item(uint32_t i) const { return FrameGetChild(m_grid, CTL_SELECTION_GRID_FIRST_ITEM + i); }
    bool Arrow(uint32_t child) const { return FrameIsShown(FrameGetChild(m_grid, child)); }
    // The items shown at full opacity, in index order.
    std::vector<uint32_t> Shown() const {
        std::vector<uint32_t> shown;
        for (uint32_t i = 0; i < Grid()->GetItemCount(); ++i)
            if (FrameGetOpacity(Item(i)) > 0.999f)
                shown.push_back(i);
        return shown;
    }
    // 60 updates of 0.05 s are 3 s, enough for a glide and its fades to end.
    static void Settle() {
        for (int i = 0; i < 60; ++i)
            FrameUpdate(0.05f, 0, 0);
    }
    ScrollRecord m_owner;
    uint32_t m_grid = 0;
};

TEST_F(CtlSelectionGridTest, TenItemsInTwoRowsOfThreePageToTheLastPosition) {
    MakeGrid(10, 3, 2);
    // Ten items over two rows need 5 columns: 0 to 4 in the first row, 5 to 9 in the second. With
    // 3 columns visible the last position is 5 - 3 = 2.
    EXPECT_EQ(Grid()->ItemColumns(), 5u);
    EXPECT_FLOAT_EQ(Grid()->LastPosition(), 2);
    EXPECT_EQ(Shown(), (std::vector<uint32_t>{0, 1, 2, 5, 6, 7}));
    EXPECT_FALSE(Arrow(CTL_SELECTION_GRID_CHILD_BACK));
    EXPECT_TRUE(Arrow(CTL_SELECTION_GRID_CHILD_FORWARD));
    // Row 1 sits one cell below row 0; column 1 one cell right of column 0.
    const float left = Grid()->GetCellsLeft() + 5;
    EXPECT_FLOAT_EQ(FrameGetRect(Item(0)).x0, left);
    EXPECT_FLOAT_EQ(FrameGetRect(Item(1)).x0, left + 64);
    EXPECT_FLOAT_EQ(FrameGetRect(Item(5)).y0, 300 - 2 * 64 - 10);
    Update();
    const Rect2f arrow = FrameGetScreenRect(FrameGetChild(m_grid, CTL_SELECTION_GRID_CHILD_FORWARD));
    Click((arrow.x0 + arrow.x1) / 2, (arrow.y0 + arrow.y1) / 2);
    EXPECT_FLOAT_EQ(Grid()->GetTarget(), 2);  // a page of 3 would pass the last position
    EXPECT_EQ(m_owner.codes, (std::vector<uint32_t>{9}));
    Settle();
    EXPECT_EQ(Shown(), (std::vector<uint32_t>{2, 3, 4, 7, 8, 9}));
    EXPECT_TRUE(Arrow(CTL_SELECTION_GRID_CHILD_BACK));
    EXPECT_FALSE(Arrow(CTL_SELECTION_GRID_CHILD_FORWARD));
    Grid()->Scroll(0);
    Settle();
    EXPECT_NEAR(Grid()->GetPosition(), 0, 1e-6);
}

TEST_F(CtlSelectionGridTest, FourItemsFitWithoutPaging) {
    MakeGrid(4, 3, 2);
    EXPECT_FLOAT_EQ(Grid()->LastPosition(), 0);
    EXPECT_EQ(Shown(), (std::vector<uint32_t>{0, 1, 2, 3}));
    // Item 3 has the x of item 0, so it opens the second row: the first row fills all 3 visible
    // columns, although 4 items over 2 rows would need only 2.
    EXPECT_FLOAT_EQ(FrameGetRect(Item(3)).x0, FrameGetRect(Item(0)).x0);
    EXPECT_FALSE(Arrow(CTL_SELECTION_GRID_CHILD_BACK));
    EXPECT_FALSE(Arrow(CTL_SELECTION_GRID_CHILD_FORWARD));
}

TEST_F(CtlSelectionGridTest, GlidingFadesTheOutgoingColumnAndTheIncomingOneTakesInputLate) {
    MakeGrid(10, 3, 2);
    Grid()->Scroll(1);
    FrameUpdate(0.1f, 0, 0);
    const float position = Grid()->GetPosition();
    ASSERT_GT(position, 0);
    ASSERT_LT(position, 1);
    // At f = 0.3 item 0 has an opacity of 0.7 and item 3 only 0.09, as the incoming column rises
    // with the square.
    const float f = position;
    // Position 0 is item 0 fading out, position 3 item 3 coming in.
    EXPECT_NEAR(FrameGetOpacity(Item(0)), 1 - f, 1e-5);
    EXPECT_NEAR(FrameGetOpacity(Item(3)), f * f, 1e-5);
    // Item 1 moves from the second visible column to the first, so its offset shrinks from 64 to 0
    // as f grows.
    EXPECT_NEAR(FrameGetRect(Item(1)).x0, (1 - f) * 64 + Grid()->GetCellsLeft() + 5, 1e-3);
    EXPECT_FALSE(FrameIsEnabled(Item(3)));
    EXPECT_TRUE(FrameIsEnabled(Item(1)));
    // The outgoing item takes input only while its opacity is above 0.9, that is until the glide
    // has covered a tenth of a column.
    EXPECT_EQ(FrameIsEnabled(Item(0)), 1 - f > 0.9f);
}

TEST_F(CtlSelectionGridTest, ScrollToColumnGoesToThePageStartOrTheLastPosition) {
    MakeGrid(10, 3, 2);
    Grid()->ScrollToColumn(4);
    // Column 4 lies on the page that starts at 4 / 3 * 3 = 3 in integers. Column 9 is past the 5
    // item columns and gives the last position, 2; column 1 is on the page that starts at 0.
    EXPECT_FLOAT_EQ(Grid()->GetTarget(), 3);
    Settle();
    EXPECT_FALSE(Arrow(CTL_SELECTION_GRID_CHILD_FORWARD));
    Grid()->ScrollToColumn(9);
    EXPECT_FLOAT_EQ(Grid()->GetTarget(), 2);
    Grid()->ScrollToColumn(1);
    EXPECT_FLOAT_EQ(Grid()->GetTarget(), 0);
    // Clearing keeps the position; home resets it.
    Grid()->ScrollToColumn(4);
    Grid()->ClearItems();
    EXPECT_FLOAT_EQ(Grid()->GetTarget(), 3);
    uint32_t index = 0;
    EXPECT_EQ(Grid()->NextItem(&index), 0u);
    Grid()->ScrollHome();
    EXPECT_FLOAT_EQ(Grid()->GetTarget(), 0);
}

TEST_F(CtlSelectionGridTest, NoItemsLeaveTheArrowsAlone) {
    MakeGrid(0, 3, 2);
    // Shown by hand so that an update that touched the arrows would be noticed: without items
    // neither arrow is hidden.
    FrameShow(FrameGetChild(m_grid, CTL_SELECTION_GRID_CHILD_BACK), true);
    Settle();
    EXPECT_TRUE(Arrow(CTL_SELECTION_GRID_CHILD_BACK));
    EXPECT_TRUE(Arrow(CTL_SELECTION_GRID_CHILD_FORWARD));
}

TEST_F(CtlSelectionGridTest, NoRoomForACellShowsNothingAndHidesBothArrows) {
    struct Case {
        Coord2f cell;
        Coord2f parent;
    };
    // A zero cell size, and a parent lower than one cell (automatic counts).
    const Case cases[] = {{{0, 0}, {1024, 768}}, {{64, 64}, {1024, 40}}, {{64, 64}, {60, 768}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parent.y);
        FrameSetPosSize(m_parent, Coord2f{0, 0}, c.parent);
        MakeGrid(5, 0, 0, c.cell);
        Settle();
        // It is enough that one of the two counts is 0, so the product is checked.
        EXPECT_EQ(Grid()->VisibleColumns() * Grid()->Rows(), 0u);
        EXPECT_TRUE(Shown().empty());
        EXPECT_FALSE(FrameIsEnabled(Item(0)));
        EXPECT_FALSE(Arrow(CTL_SELECTION_GRID_CHILD_BACK));
        EXPECT_FALSE(Arrow(CTL_SELECTION_GRID_CHILD_FORWARD));
        // The next case creates its grid under the same child code, so this one is removed first.
        FrameDestroy(m_grid);
    }
}

TEST_F(CtlSelectionGridTest, AutomaticCountsComeFromTheParentAndTheMeasureFromFixedCounts) {
    MakeGrid(3, 0, 0);
    // (1024 - 2 arrows of 32 - 2 margins) / 64 columns, 768 / 64 rows.
    EXPECT_EQ(Grid()->VisibleColumns(), static_cast<uint32_t>(std::floor((1024 - 64 - 2 * 19.8492f) / 64)));
    EXPECT_EQ(Grid()->Rows(), 12u);
    Grid()->SetGridSize(3, 2);
    Grid()->SetMargin(10);
    const Coord2f size = FrameMeasure(m_grid, Coord2f{900, 900});
    // Each side takes 32 for the arrow, 10 for the margin and 5 more: 94 + 192 = 286 wide. The
    // height is 128 + 20 = 148. The 900 offered on both axes does not stretch the result.
    EXPECT_FLOAT_EQ(size.x, (32 + 10 + 5) * 2 + 3 * 64);
    EXPECT_FLOAT_EQ(size.y, 2 * 64 + 20);
}

}  // namespace
