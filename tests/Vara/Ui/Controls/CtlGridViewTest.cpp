// The grid view: columns and rows by code, stable sorting in both
// directions from header clicks and calls, the width distribution and the
// placement of header cells and row cells.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Vara/Ui/Controls/CtlArtImage.h"
#include "Vara/Ui/Controls/CtlGridView.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

// A cell whose sort key is its user data and whose native size is fixed.
inline Coord2f g_gridCellSize{40, 20};
void GridKeyCellProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        *static_cast<FrameMeasureRecord*>(in)->nativeSize = g_gridCellSize;
        return;
    }
    FrameDefaultProc(hdr, in, out);
}
// A cell as wide as its user data says.
void GridWidthCellProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        const float w = static_cast<float>(reinterpret_cast<intptr_t>(FrameGetUserData(hdr->frameId)));
        *static_cast<FrameMeasureRecord*>(in)->nativeSize = Coord2f{w, 20};
        return;
    }
    FrameDefaultProc(hdr, in, out);
}
intptr_t Key(uint32_t cell) { return cell ? reinterpret_cast<intptr_t>(FrameGetUserData(cell)) : -1; }
std::vector<uint32_t> g_handlerCells;
bool ByKey(uint32_t a, uint32_t b) {
    g_handlerCells.push_back(a);
    g_handlerCells.push_back(b);
    return Key(a) > Key(b);
}

struct SortRecord final : ICtlGridViewNotify {
    void OnSortChanged(uint32_t col, bool descending) override { calls.push_back({col, descending}); }
    std::vector<std::pair<uint32_t, bool>> calls;
};

class CtlGridViewTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        g_gridCellSize = Coord2f{40, 20};
        g_handlerCells.clear();
        m_grid = CtlGridViewCreate(m_parent, 0, 3, &m_owner);
        FrameSetPosSize(m_grid, Coord2f{0, 0}, Coord2f{400, 300});
    }
    CtlGridView* Grid() const { return CtlGridViewGet(m_grid); }
    void AddRow(uint32_t row, intptr_t key, uint32_t col = 0) {
        const uint32_t cell = Grid()->CreateCell(row, col, GridKeyCellProc);
        FrameSetUserData(cell, reinterpret_cast<void*>(key));
        Grid()->GetRow(row)->Resort();
    }
    std::vector<uint32_t> Rows() const {
        std::vector<uint32_t> rows;
        for (uint32_t r = Grid()->GetNextRow(CTL_GRID_VIEW_NO_ROW); r != CTL_GRID_VIEW_NO_ROW; r = Grid()->GetNextRow(r))
            rows.push_back(r);
        return rows;
    }
    uint32_t Header(uint32_t col) const { return FrameGetChild(m_grid, col + 1); }
    CtlGridViewHeader* HeaderCtl(uint32_t col) const {
        return static_cast<CtlGridViewHeader*>(FrameGetInstance(Header(col)));
    }
    // A click on the middle of a header cell.
    void ClickHeader(uint32_t col) {
        Update();
        const Rect2f r = FrameGetScreenRect(Header(col));
        Click((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
    }
    SortRecord m_owner;
    uint32_t m_grid = 0;
};

TEST_F(CtlGridViewTest, EqualKeysKeepTheirOrderThroughAscendingDescendingAndAscending) {
    Grid()->AddColumnNoContent(0, ByKey, 0);
    // Rows 10 and 11 share key 2; 12 has key 1, 13 key 3.
    AddRow(10, 2);
    AddRow(11, 2);
    AddRow(12, 1);
    AddRow(13, 3);
    Grid()->SortByColumn(0, false);
    EXPECT_EQ(Rows(), (std::vector<uint32_t>{12, 10, 11, 13}));
    Grid()->SortByColumn(0, true);
    EXPECT_EQ(Rows(), (std::vector<uint32_t>{13, 10, 11, 12}));
    Grid()->SortByColumn(0, false);
    EXPECT_EQ(Rows(), (std::vector<uint32_t>{12, 10, 11, 13}));
    // A row added later finds its place once its cell is filled.
    AddRow(14, 0);
    EXPECT_EQ(Rows().front(), 14u);
    // The same column and direction sorts again: a key changed behind the
    // grid's back is put right.
    FrameSetUserData(Grid()->GetColumnFrame(14, 0), reinterpret_cast<void*>(9));
    Grid()->SortByColumn(0, false);
    EXPECT_EQ(Rows().back(), 14u);
    ASSERT_EQ(m_owner.calls.size(), 4u);
    EXPECT_EQ(m_owner.calls[1], (std::pair<uint32_t, bool>{0, true}));
}

// Sorting keeps each row's sort cell between comparisons: a cell destroyed
// since, or destroyed and made again (its id may come back on another
// row), is read afresh.
TEST_F(CtlGridViewTest, DestroyedAndRemadeSortCellsAreReadAfreshOnTheNextSort) {
    Grid()->AddColumnNoContent(0, ByKey, 0);
    AddRow(20, 30);
    AddRow(21, 10);
    AddRow(22, 20);
    Grid()->SortByColumn(0, false);
    EXPECT_EQ(Rows(), (std::vector<uint32_t>{21, 22, 20}));
    FrameDestroy(Grid()->GetColumnFrame(22, 0));
    FrameDestroy(Grid()->GetColumnFrame(20, 0));
    Update();
    AddRow(20, 5);
    g_handlerCells.clear();
    Grid()->SortByColumn(0, false);
    // The row without a cell passes 0 (key -1 here) and comes first.
    EXPECT_EQ(Rows(), (std::vector<uint32_t>{22, 20, 21}));
    for (uint32_t cell : g_handlerCells)
        EXPECT_TRUE(cell == 0 || FrameIsValid(cell)) << cell;
}

TEST_F(CtlGridViewTest, HeaderClicksToggleTheDirectionAndANewColumnStartsAscending) {
    Grid()->AddColumnNoContent(0, ByKey, 0);
    Grid()->AddColumnNoContent(1, ByKey, 0);
    Grid()->AddColumnNoContent(2, nullptr, 0);
    for (uint32_t row = 0; row < 3; ++row) {
        AddRow(row, static_cast<intptr_t>(row), 0);
        FrameSetUserData(Grid()->CreateCell(row, 1, GridKeyCellProc), reinterpret_cast<void*>(2 - row));
    }
    ClickHeader(0);
    EXPECT_EQ(Rows(), (std::vector<uint32_t>{0, 1, 2}));
    ClickHeader(0);
    EXPECT_EQ(Rows(), (std::vector<uint32_t>{2, 1, 0}));
    EXPECT_EQ(HeaderCtl(0)->GetFlags() & 7u, uint32_t{CTL_GRID_VIEW_HEADER_SORTED | CTL_GRID_VIEW_HEADER_SORTABLE |
                                                      CTL_GRID_VIEW_HEADER_DESCENDING});
    ClickHeader(1);
    EXPECT_EQ(Rows(), (std::vector<uint32_t>{2, 1, 0}));  // column 1 ascending
    EXPECT_EQ(HeaderCtl(0)->GetFlags() & 5u, 0u);
    EXPECT_FLOAT_EQ(FrameGetOpacity(Header(0)), CTL_GRID_VIEW_DIM_OPACITY);
    EXPECT_FLOAT_EQ(FrameGetOpacity(Header(1)), 1.0f);
    // The column without a handler takes no clicks and stays dimmed.
    EXPECT_EQ(FrameGetMouseInput(Header(2)), 0u);
    EXPECT_FLOAT_EQ(FrameGetOpacity(Header(2)), CTL_GRID_VIEW_DIM_OPACITY);
    ClickHeader(2);
    EXPECT_EQ(Grid()->GetSortColumn(), 1u);
    ASSERT_EQ(m_owner.calls.size(), 3u);
    EXPECT_EQ(m_owner.calls[2], (std::pair<uint32_t, bool>{1, false}));
}

TEST_F(CtlGridViewTest, ColumnSlotsRowsAndCellsFollowTheirRules) {
    EXPECT_EQ(Grid()->GetNextRow(CTL_GRID_VIEW_NO_ROW), CTL_GRID_VIEW_NO_ROW);
    EXPECT_FALSE(Grid()->IsColumnVisible(7));
    Grid()->AddColumnNoContent(3, ByKey, 0);
    ASSERT_EQ(Grid()->ColumnCount(), 4u);
    for (uint32_t col = 0; col < 3; ++col) {
        EXPECT_EQ(Grid()->Column(col)->childCode, CTL_GRID_VIEW_INVALID_COL);
        EXPECT_FALSE(Grid()->IsColumnVisible(col));
        EXPECT_EQ(Header(col), 0u);
    }
    EXPECT_ASSERTION(Grid()->AddColumnNoContent(3, ByKey, 0),
                     "m_columns.Count() <= col || m_columns[col].childCode == INVALID_COL");
    Grid()->AddColumnNoContent(0, nullptr, 0);
    Grid()->SetColumnVisible(0, false);
    const uint32_t hidden = Grid()->CreateCell(5, 0, GridKeyCellProc);
    EXPECT_TRUE(Grid()->HasRow(5));
    EXPECT_FALSE(FrameIsShown(hidden));
    EXPECT_ASSERTION(Grid()->CreateCell(5, 0, GridKeyCellProc), "!GetColumnFrame(col)");
    Grid()->SetColumnVisible(0, true);
    EXPECT_TRUE(FrameIsShown(hidden));
    EXPECT_TRUE(FrameIsShown(Header(0)));
    // A row with no cell in the sort column sorts as frame id 0.
    AddRow(6, 4, 3);
    Grid()->SortByColumn(3, false);
    EXPECT_EQ(Rows(), (std::vector<uint32_t>{5, 6}));
    EXPECT_NE(std::find(g_handlerCells.begin(), g_handlerCells.end(), 0u), g_handlerCells.end());
    EXPECT_ASSERTION(Grid()->GetColumnFrame(99, 0), "rowFrameId");
    EXPECT_ASSERTION(Grid()->SortByColumn(4, false), "col < m_columns.Count()");
    Grid()->RemoveRow(5);
    EXPECT_EQ(Rows(), (std::vector<uint32_t>{6}));
    Grid()->ClearRows();
    EXPECT_EQ(Grid()->GetNextRow(CTL_GRID_VIEW_NO_ROW), CTL_GRID_VIEW_NO_ROW);
    EXPECT_EQ(Grid()->GetSortColumn(), 3u);
}

TEST_F(CtlGridViewTest, WidthIsSharedOutOrShrunkByOneRatio) {
    struct Case {
        float width;
        uint32_t flags1;
        float w0, w1;  // widths of the two columns, whose headers are 100 and 50 wide
    };
    // avail = width - 10 - 2 x 8 gaps; total content 150.
    const Case cases[] = {
        {176, 0, 100, 50},                              // exactly as wide: nothing moves
        {326, 0, 100, 50},                              // wider, no stretch column: unchanged
        {326, CTL_GRID_VIEW_COLUMN_STRETCH, 100, 200},  // the stretch column takes all 150 spare
        {101, 0, 50, 25},                               // avail 75: half of each
        {101, CTL_GRID_VIEW_COLUMN_STRETCH, 50, 25},    // stretch columns shrink too
        {10, 0, 0, 0},                                  // no room: zero widths, gaps stay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        TearDown();
        SetUp();
        FrameSetUserData(Grid()->AddColumn(0, nullptr, GridWidthCellProc, 0), reinterpret_cast<void*>(100));
        FrameSetUserData(Grid()->AddColumn(1, nullptr, GridWidthCellProc, c.flags1), reinterpret_cast<void*>(50));
        Grid()->DistributeWidth(c.width);
        EXPECT_FLOAT_EQ(Grid()->GetColumnWidth(0), c.w0);
        EXPECT_FLOAT_EQ(Grid()->GetColumnWidth(1), c.w1);
        // A stretch column's cells never widen it; a plain column's do.
        Grid()->ReportCellWidth(1, 80);
        EXPECT_FLOAT_EQ(Grid()->Column(1)->contentWidth, c.flags1 ? 50 : 80);
    }
}

TEST_F(CtlGridViewTest, RowsPlaceCellsByColumnWithGapsAndNoRoomForHiddenColumns) {
    Grid()->AddColumnNoContent(0, nullptr, 0);
    Grid()->AddColumnNoContent(1, nullptr, CTL_GRID_VIEW_COLUMN_RIGHT);
    Grid()->AddColumnNoContent(2, nullptr, CTL_GRID_VIEW_COLUMN_CENTER);
    const auto cell = [this](uint32_t row, uint32_t col, intptr_t width) {
        const uint32_t frame = Grid()->CreateCell(row, col, GridWidthCellProc);
        FrameSetUserData(frame, reinterpret_cast<void*>(width));
        return frame;
    };
    const uint32_t a = cell(1, 0, 40);
    const uint32_t b = cell(1, 2, 40);  // no cell in column 1
    const uint32_t wide = cell(2, 1, 70);
    for (int i = 0; i < 4; ++i)
        Update();
    // Headers without content measure 23 + 23 = 46 wide; column 1 grew to
    // the 70 of its widest cell.
    EXPECT_FLOAT_EQ(Grid()->GetColumnWidth(0), 46);
    EXPECT_FLOAT_EQ(Grid()->GetColumnWidth(1), 70);
    EXPECT_FLOAT_EQ(FrameGetRect(a).x0, 0);
    EXPECT_FLOAT_EQ(FrameGetRect(wide).x0, 46 + 8);
    // Column 2 starts after both widths and gaps and centres its 40-wide cell.
    EXPECT_FLOAT_EQ(FrameGetRect(b).x0, 46 + 8 + 70 + 8 + (46 - 40) / 2.0f);
    Grid()->SetColumnVisible(1, false);
    for (int i = 0; i < 3; ++i)
        Update();
    EXPECT_FLOAT_EQ(FrameGetRect(b).x0, 46 + 8 + 3);
    EXPECT_FLOAT_EQ(FrameGetRect(Header(2)).x0, 46 + 8);
    EXPECT_FALSE(FrameIsShown(Header(1)));
    // Headers sit in the 32-unit band at the top.
    EXPECT_FLOAT_EQ(FrameGetRect(Header(0)).y1, 300 - (32 - 34) / 2.0f);
}

TEST_F(CtlGridViewTest, TheArrowShowsOnlyForASortableHeaderWithoutContent) {
    Grid()->AddColumnNoContent(0, ByKey, 0);
    const uint32_t content = Grid()->AddColumn(1, ByKey, GridKeyCellProc, 0);
    EXPECT_TRUE(content);
    const uint32_t arrow0 = FrameGetChild(Header(0), CTL_GRID_VIEW_HEADER_CHILD_ARROW);
    const uint32_t arrow1 = FrameGetChild(Header(1), CTL_GRID_VIEW_HEADER_CHILD_ARROW);
    EXPECT_TRUE(FrameIsShown(arrow0));
    EXPECT_FALSE(FrameIsShown(arrow1));
    Grid()->SortByColumn(0, true);
    const CtlArtImage* image = CtlArtImageGet(arrow0);
    EXPECT_EQ(image->GetFile(), CTL_GRID_VIEW_ARROW_SORTED);
    EXPECT_FLOAT_EQ(image->GetRotation(), 3.14159274f);
    Grid()->SortByColumn(1, false);
    EXPECT_EQ(image->GetFile(), CTL_GRID_VIEW_ARROW_UNSORTED);
    EXPECT_FLOAT_EQ(image->GetRotation(), 0);
    EXPECT_FLOAT_EQ(FrameGetOpacity(Header(1)), 1.0f);
}

}  // namespace
