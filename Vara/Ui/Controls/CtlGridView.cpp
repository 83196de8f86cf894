// The grid view: columns, rows, sorting and the width distribution.

#include "Vara/Ui/Controls/CtlGridView.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlView.h"
#include "Vara/Ui/Controls/CtlOwned.h"
#include "Vara/Ui/Controls/CtlStripedList.h"

namespace {

// Lays out a table as a band of headers above a scrolling list of row frames, each with its own
// cells. In the grid, child code 0 is the list panel, in a row it is the background, so column n
// is child n + 1 in both. Arranging a row measures its cells and reports their widths to the grid;
// a wider cell widens the column and queues rows and headers again until no width grows. A
// header's sort request arrives in OnHeaderSort, which stores the column before the list sorts,
// because the row comparison reads it back from the grid.
constexpr uint32_t GRID_CHILD_STYLES = FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES;  // 0x30

// Rows keep their controller in their frame's user data: the sort
// predicate reaches it for every comparison, and asking the frame for its
// instance would cost a message each time.
CtlGridViewRow* RowOf(uint32_t rowFrame) {
    // CtlGridViewRow::OnCreate stores this pointer. The cast is unchecked, so pass row frames
    // only.
    return rowFrame ? static_cast<CtlGridViewRow*>(FrameGetUserData(rowFrame)) : nullptr;
}

CtlGridViewHeader* HeaderOf(uint32_t headerFrame) {
    return headerFrame ? static_cast<CtlGridViewHeader*>(FrameGetInstance(headerFrame)) : nullptr;
}

// The cells of the sort column while the grid's rows are re-sorted whole:
// every row is compared about log2(n) times, and its cell is looked up once
// before the sort rather than in every comparison (with the row controller
// each comparison would otherwise visit). Kept by row frame id in an open
// table of twice the rows; a row not in it (a list the handler sorts from
// within a comparison) compares the usual way.
class CGridSortCells {
public:
    CGridSortCells(uint32_t rowList, uint32_t col, CtlGridViewSortHandler handler) : m_handler(handler) {
        // The child list is walked once, each step waiting for the row it
        // reaches; the rows' cells are then looked up from the array, where
        // one row's look-up does not wait for the one before.
        TArray<uint32_t> rows{64};
        for (uint32_t r = FrameGetRelated(rowList, FRAME_REL_FIRST_CHILD, 0); r;
             r = FrameGetRelated(rowList, FRAME_REL_NEXT_CHILD, r))
            rows.Add(r);
        // The size is a power of two so that the mask can replace a modulo. 100 rows need 200
        // slots and get 256. At most half the slots are taken, so a search in Find comes to a free
        // slot.
        unsigned size = 16;
        while (size < 2 * rows.Count())
            size *= 2;
        m_mask = size - 1;
        m_slots.SetCount(size);
        // Row 0 marks a free slot; 0 is also what ends the walk over the child list, so no row has
        // that id.
        for (Slot& slot : m_slots)
            slot = Slot{0, 0, false};
        for (const uint32_t r : rows) {
            Slot& slot = Find(r);
            slot.row = r;
            const CtlGridViewRow* row = RowOf(r);
            // The cell is 0 when the row has none in this column, and the handler is then called
            // with 0.
            slot.cell = FrameGetChild(r, col + 1);
            // Compare answers false for a row that is not the grid's yet.
            slot.comparable = row && row->IsSortable();
        }
        // A handler may start another sort from within a comparison. The tables therefore form a
        // stack, and the destructor brings back the outer one, so they must be destroyed in
        // reverse order of creation, as locals are.
        m_previous = s_current;
        s_current = this;
    }
    ~CGridSortCells() { s_current = m_previous; }
    CGridSortCells(const CGridSortCells&) = delete;
    CGridSortCells& operator=(const CGridSortCells&) = delete;

    // Whether row a sorts after row b, when both are the sorted rows.
    static bool After(uint32_t a, uint32_t b, bool* answered) {
        // Without a table, or with a row that isn't in it, answered is false and the returned
        // value means nothing; the caller then falls back to Compare.
        CGridSortCells* cells = s_current;
        if (!cells)
            return *answered = false;
        const Slot& first = cells->Find(a);
        const Slot& second = cells->Find(b);
        if (first.row != a || second.row != b)
            return *answered = false;
        *answered = true;
        // Only the first row's flag is tested, as Compare too checks only its own row, so both
        // ways give the same order.
        return first.comparable && cells->m_handler(first.cell, second.cell);
    }

private:
    struct Slot {
        uint32_t row;
        uint32_t cell;
        bool comparable;
    };
    // Returns the row's slot or, for an unknown row, the free slot where it would go. The
    // constructor fills that slot; After notices the mismatch in its row field. Collisions step to
    // the next slot and wrap round at the end.
    Slot& Find(uint32_t row) {
        Slot* slots = m_slots.Data();
        unsigned at = (row * 0x9E3779B1u) & m_mask;
        while (slots[at].row && slots[at].row != row)
            at = (at + 1) & m_mask;
        return slots[at];
    }

    static inline CGridSortCells* s_current = nullptr;
    CGridSortCells* m_previous = nullptr;
    CtlGridViewSortHandler m_handler;
    TArray<Slot> m_slots;
    unsigned m_mask = 0;
};

// True when a belongs after b.
bool GridRowsAscending(uint32_t a, uint32_t b) {
    bool answered;
    const bool after = CGridSortCells::After(a, b, &answered);
    return answered ? after : RowOf(a)->Compare(b);
}
// Swaps the rows instead of negating the answer: equal rows must answer false in both directions,
// or the sort would have no consistent order.
bool GridRowsDescending(uint32_t a, uint32_t b) {
    bool answered;
    const bool after = CGridSortCells::After(b, a, &answered);
    return answered ? after : RowOf(b)->Compare(a);
}

}  // namespace

// ---- grid ----

void CtlGridView::OnCreate(void* createParam) {
    (void)createParam;
    Init();
}

// The owner is set before the children are created. A grid made without a preset skips this, so
// m_owner is tested before use.
void CtlGridView::OnCreatePreset(void* preset) {
    m_owner = static_cast<ICtlGridViewNotify*>(preset);
    Init();
}

void CtlGridView::Init() {
    m_listPanel = FrameCreate(m_frameId, GRID_CHILD_STYLES | CTL_VIEW_STYLE_SCROLL_ON_RIGHT, 0, CtlViewBaseProc,
                              nullptr);
    ASSERTMSG(m_listPanel, "listPanel");
    if (!m_listPanel)
        return;
    FrameSetDepth(m_listPanel, 0);
    // The style is read once, here; changing it later does not replace the list.
    const FrameProc listProc =
        FrameTestStyles(m_frameId, CTL_GRID_VIEW_STYLE_PLAIN_LIST) ? CtlFrameListProc : CtlStripedFrameListProc;
    CtlViewSetPageContent(m_listPanel, GRID_CHILD_STYLES, listProc, nullptr);
    // Rows are direct children of this page frame and not of the panel, so look-ups by row code
    // start here.
    m_rowList = CtlViewGetPageFrame(m_listPanel);
}

void CtlGridView::OnDestroy() { m_columns.Free(); }

// Returns the header's content frame, or 0 when the column exists already or its header can't be
// made.
uint32_t CtlGridView::AddColumn(uint32_t col, CtlGridViewSortHandler sortHandler, FrameProc headerProc,
                                uint32_t flags) {
    ASSERTMSG(m_columns.Count() <= col || m_columns[col].childCode == CTL_GRID_VIEW_INVALID_COL,
              "m_columns.Count() <= col || m_columns[col].childCode == INVALID_COL");
    if (col < m_columns.Count() && m_columns[col].childCode != CTL_GRID_VIEW_INVALID_COL)
        return 0;
    // Columns may be added in any order: adding column 3 first fills 0 to 2 with default entries,
    // which are replaced when those columns are added.
    while (m_columns.Count() <= col)
        m_columns.Add(CtlGridViewColumn{});
    // Taken after the loop, since adding entries may move the array.
    CtlGridViewColumn& column = m_columns[col];
    column.childCode = col + 1;
    column.visible = 1;
    column.sortHandler = sortHandler;
    column.flags = flags;
    const uint32_t header = FrameCreate(m_frameId, GRID_CHILD_STYLES, col + 1, CtlGridViewHeaderProc, nullptr);
    ASSERTMSG(header, "headerFrameId");
    if (!header)
        return 0;
    FrameSetNotifyTarget(header, static_cast<ICtlGridViewHeaderNotify*>(this));
    FrameSetDepth(header, 1);
    CtlGridViewHeader* h = HeaderOf(header);
    // A column without a sort handler gets a header that is told it can't sort.
    h->SetColumn(col, sortHandler != nullptr);
    FrameInvalidateArrange(m_frameId);
    return h->SetContent(headerProc);
}

void CtlGridView::AddColumnNoContent(uint32_t col, CtlGridViewSortHandler sortHandler, uint32_t flags) {
    AddColumn(col, sortHandler, nullptr, flags);
}

void CtlGridView::ClearRows() { CtlFrameListClear(m_rowList); }

bool CtlGridView::IsColumnVisible(uint32_t col) const {
    return col < m_columns.Count() && m_columns[col].visible;
}

void CtlGridView::RemoveRow(uint32_t row) { CtlFrameListRemoveItem(m_rowList, row); }

// Pass CTL_GRID_VIEW_NO_ROW to start and the last result to go on; the same value comes back at
// the end. The frame decides whether a row was found, as 0 is a valid row code.
uint32_t CtlGridView::GetNextRow(uint32_t row) const {
    uint32_t frame = 0, code = 0;
    if (row == CTL_GRID_VIEW_NO_ROW)
        CtlFrameListGetRelatedItem(m_rowList, CTL_FRAME_LIST_FIRST, 0, &frame, &code);
    else
        CtlFrameListGetRelatedItem(m_rowList, CTL_FRAME_LIST_AFTER, row, &frame, &code);
    return frame ? code : CTL_GRID_VIEW_NO_ROW;
}

uint32_t CtlGridView::RowFrame(uint32_t row) const { return FrameGetChild(m_rowList, row); }

uint32_t CtlGridView::GetColumnFrame(uint32_t row, uint32_t col) const {
    const uint32_t rowFrameId = RowFrame(row);
    ASSERTMSG(rowFrameId, "rowFrameId");
    return rowFrameId ? FrameGetChild(rowFrameId, col + 1) : 0;
}

bool CtlGridView::HasRow(uint32_t row) const { return RowFrame(row) != 0; }

uint32_t CtlGridView::GetRowBackground(uint32_t row) const {
    const uint32_t rowFrameId = RowFrame(row);
    ASSERTMSG(rowFrameId, "rowFrameId");
    return rowFrameId ? FrameGetChild(rowFrameId, 0) : 0;
}

void CtlGridView::SortByColumn(uint32_t col, bool descending) {
    ASSERTMSG(col < m_columns.Count(), "col < m_columns.Count()");
    if (col >= m_columns.Count())
        return;
    if (CtlGridViewHeader* header = HeaderOf(FrameGetChild(m_frameId, col + 1)))
        header->SortBy(descending);
}

// Hides or shows the header and the column's cell in the rows present now; cells created later ask
// for the flag in CreateCell. A hidden column keeps its content width and has it again when shown.
void CtlGridView::SetColumnVisible(uint32_t col, bool visible) {
    ASSERTMSG(col < m_columns.Count(), "col < m_columns.Count()");
    if (col >= m_columns.Count() || (m_columns[col].visible != 0) == visible)
        return;
    m_columns[col].visible = visible;
    if (const uint32_t header = FrameGetChild(m_frameId, col + 1))
        FrameShow(header, visible);
    for (uint32_t r = FrameGetRelated(m_rowList, FRAME_REL_FIRST_CHILD, 0); r;
         r = FrameGetRelated(m_rowList, FRAME_REL_NEXT_CHILD, r))
        RowOf(r)->ShowCell(col, visible);
    FrameInvalidateArrange(m_frameId);
}

void CtlGridView::ShowRow(uint32_t row, bool shown) { CtlFrameListShowItem(m_rowList, row, shown); }

// Returns the row as it is or creates it, so cells and backgrounds can be set without adding the
// row first.
uint32_t CtlGridView::EnsureRow(uint32_t row) {
    if (const uint32_t existing = RowFrame(row))
        return existing;
    const uint32_t frameId = CtlFrameListAddItem(m_rowList, GRID_CHILD_STYLES, row, CtlGridViewRowProc, nullptr);
    ASSERTMSG(frameId, "frameId");
    if (!frameId)
        return 0;
    // The row gets its grid and code only after the list has added it. Until then Compare answers
    // false, so its place in a sorted list is settled by a later resort, once its cells are
    // filled.
    FrameSetNotifyTarget(frameId, static_cast<ICtlGridViewRowNotify*>(this));
    RowOf(frameId)->SetRowCode(row);
    return frameId;
}

// The column must have been added before; the row is created on demand. The result is 0 when the
// row already has this cell.
uint32_t CtlGridView::CreateCell(uint32_t row, uint32_t col, FrameProc proc) {
    ASSERTMSG(col < m_columns.Count(), "col < m_columns.Count()");
    if (col >= m_columns.Count())
        return 0;
    const uint32_t rowFrame = EnsureRow(row);
    return rowFrame ? RowOf(rowFrame)->CreateCell(proc, col) : 0;
}

uint32_t CtlGridView::SetRowBackground(uint32_t row, FrameProc proc) {
    const uint32_t rowFrame = EnsureRow(row);
    return rowFrame ? RowOf(rowFrame)->SetBackground(proc) : 0;
}

CtlGridViewRow* CtlGridView::GetRow(uint32_t row) const {
    const uint32_t rowFrameId = RowFrame(row);
    ASSERTMSG(rowFrameId, "rowFrameId");
    return RowOf(rowFrameId);
}

void CtlGridView::OnHeaderSort(uint32_t col, bool descending) {
    ASSERTMSG(col < m_columns.Count(), "col < m_columns.Count()");
    if (col >= m_columns.Count())
        return;
    // One header at a time shows a sort. Choosing the same column again, say for the other
    // direction, leaves its header alone.
    if (m_sortColumn != CTL_GRID_VIEW_INVALID_COL && m_sortColumn != col)
        if (CtlGridViewHeader* old = HeaderOf(FrameGetChild(m_frameId, m_sortColumn + 1)))
            old->ClearSort();
    // Must be set before the list sorts: Compare learns the column and handler from GetSort.
    m_sortColumn = col;
    // Clearing the handler first makes the list sort again even when the
    // predicate stays the same.
    CtlFrameListSetSortHandler(m_rowList, nullptr);
    if (const CtlGridViewSortHandler handler = m_columns[col].sortHandler) {
        // The table lives for this one sort of the whole list. Later sorts of single rows look
        // their cells up afresh through Compare, so cells replaced meanwhile do no harm.
        const CGridSortCells cells(m_rowList, col, handler);
        CtlFrameListSetSortHandler(m_rowList, descending ? GridRowsDescending : GridRowsAscending);
    } else {
        CtlFrameListSetSortHandler(m_rowList, descending ? GridRowsDescending : GridRowsAscending);
    }
    // Told last, so the owner finds the rows in their new order.
    if (m_owner)
        m_owner->OnSortChanged(col, descending);
}

float CtlGridView::GetColumnWidth(uint32_t col) {
    ASSERTMSG(col < m_columns.Count(), "col < m_columns.Count()");
    if (col >= m_columns.Count())
        return 0;
    // The extra width is negative on a shrunk column: content of 80 with -20 gives 60.
    return std::fmax(0.0f, m_columns[col].contentWidth + m_columns[col].extraWidth);
}

// Before the first sort the column is CTL_GRID_VIEW_INVALID_COL and the handler null.
void CtlGridView::GetSort(uint32_t* outCol, CtlGridViewSortHandler* outSortHandler) {
    ASSERTMSG(outCol, "outCol");
    ASSERTMSG(outSortHandler, "outSortHandler");
    if (!outCol || !outSortHandler)
        return;
    *outCol = m_sortColumn;
    *outSortHandler = m_sortColumn < m_columns.Count() ? m_columns[m_sortColumn].sortHandler : nullptr;
}

bool CtlGridView::IsColumnVisibleForRow(uint32_t col) {
    ASSERTMSG(col < m_columns.Count(), "col < m_columns.Count()");
    return col < m_columns.Count() && m_columns[col].visible;
}

// Does nothing while no column with a handler is sorted; the row then keeps its place.
void CtlGridView::ResortRow(uint32_t row) {
    uint32_t col = CTL_GRID_VIEW_INVALID_COL;
    CtlGridViewSortHandler handler = nullptr;
    GetSort(&col, &handler);
    if (handler)
        CtlFrameListResortItem(m_rowList, row);
}

void CtlGridView::ReportCellWidth(uint32_t col, float width) {
    ASSERTMSG(col < m_columns.Count(), "col < m_columns.Count()");
    if (col >= m_columns.Count())
        return;
    CtlGridViewColumn& column = m_columns[col];
    // Cells don't widen a stretch column: it lives on its header's width and its share of the
    // spare room.
    if (column.flags & CTL_GRID_VIEW_COLUMN_STRETCH)
        width = 0;
    // Content width only grows: after a report of 80, one of 70 changes nothing. This also ends
    // the loop of rows that arrange, report and are queued again.
    if (width > column.contentWidth) {
        column.contentWidth = width;
        QueueRows();
        FrameInvalidateArrange(m_frameId);
    }
}

void CtlGridView::QueueRows() {
    for (uint32_t r = FrameGetRelated(m_rowList, FRAME_REL_FIRST_CHILD, 0); r;
         r = FrameGetRelated(m_rowList, FRAME_REL_NEXT_CHILD, r))
        FrameInvalidateArrange(r);
}

// Gives each visible column its extra width from the room left after margin and gaps. With 300
// left and contents of 100, 50 and 30, the spare 120 goes to the stretch columns in equal shares,
// or stays unused if there are none. With 90 left, the scale is 0.5 and the columns shrink by 50,
// 25 and 15.
void CtlGridView::DistributeWidth(float width) {
    float avail = width - CTL_GRID_VIEW_RIGHT_KEEP;
    if (!(avail > 0))
        avail = 0;
    uint32_t stretch = 0;
    for (const CtlGridViewColumn& c : m_columns)
        if (c.visible) {
            stretch += (c.flags & CTL_GRID_VIEW_COLUMN_STRETCH) != 0;
            // The last visible column counts a gap too, matching the way OnArrange moves x on
            // after each column.
            avail -= CTL_GRID_VIEW_COLUMN_GAP;
        }
    float total = 0;
    for (uint32_t i = 0; i < m_columns.Count(); ++i) {
        CtlGridViewColumn& c = m_columns[i];
        if (!c.visible)
            continue;
        // The header sets a lower limit for the content width, so a column is sized even before it
        // has rows.
        if (const uint32_t header = FrameGetChild(m_frameId, i + 1))
            c.contentWidth = std::fmax(c.contentWidth, FrameGetNativeSizeOrZero(header).x);
        total += c.contentWidth;
    }
    float share = 0, scale = 1;
    if (avail > total && stretch) {
        share = (avail - total) / static_cast<float>(stretch);
    } else if (total > avail) {
        // The gaps can push avail below 0; the clamp then brings the columns down to zero width
        // instead of a negative one.
        scale = std::clamp(avail / total, 0.0f, 1.0f);
    }
    for (CtlGridViewColumn& c : m_columns) {
        if (c.visible && (c.flags & CTL_GRID_VIEW_COLUMN_STRETCH) && share > 0)
            c.extraWidth = share;
        else
            c.extraWidth = -(1 - scale) * c.contentWidth;
    }
    // Rows take their widths from the grid while arranging, so they have to run again after each
    // distribution.
    QueueRows();
}

void CtlGridView::OnArrange(FrameArrangeRecord* record) {
    // Has to come first, as the loop below places the headers by the widths it sets.
    DistributeWidth(record->width);
    const Rect2f& r = record->content;
    float x = r.x0;
    for (uint32_t i = 0; i < m_columns.Count(); ++i) {
        const CtlGridViewColumn& c = m_columns[i];
        const uint32_t header = FrameGetChild(m_frameId, i + 1);
        if (!c.visible || !header)
            continue;
        const float w = c.contentWidth + c.extraWidth;
        // The header band hangs from the upper edge, y1, and is cut at y0 when the grid is lower
        // than the band.
        Rect2f cell{x, r.y1 - CTL_GRID_VIEW_HEADER_HEIGHT, x + std::fmax(0.0f, w), r.y1};
        if (cell.y0 < r.y0)
            cell.y0 = r.y0;
        FrameMarginsParams params{0, 0, 0};
        const uint32_t flags = (c.flags & CTL_GRID_VIEW_COLUMN_CENTER)
                                   ? uint32_t{FRAME_MARGINS_PLACE_CENTER}
                                   : uint32_t{FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_PLACE_CENTER};
        FrameSetMargins(header, flags, &cell, &params);
        x += w + CTL_GRID_VIEW_COLUMN_GAP;
    }
    // The rows' page begins below the header band.
    if (m_listPanel) {
        // In a grid lower than the header band this equals r.y0 and the list gets zero height.
        const float top = std::fmax(r.y0, r.y1 - CTL_GRID_VIEW_HEADER_HEIGHT);
        FrameSetPosSize(m_listPanel, Coord2f{r.x0, r.y0}, Coord2f{r.x1 - r.x0, top - r.y0});
    }
}

void CtlGridView::OnMeasure(FrameMeasureRecord* record) {
    // Measuring also rewrites the extra widths and queues the rows. OnArrange distributes again by
    // the width really granted.
    DistributeWidth(record->maxWidth);
    const Coord2f list =
        m_listPanel ? FrameMeasure(m_listPanel, Coord2f{record->maxWidth, record->maxHeight}) : Coord2f{0, 0};
    float columns = 0;
    for (uint32_t i = 0; i < m_columns.Count(); ++i)
        if (m_columns[i].visible && FrameGetChild(m_frameId, i + 1))
            columns += m_columns[i].contentWidth + m_columns[i].extraWidth + CTL_GRID_VIEW_COLUMN_GAP;
    *record->nativeSize = Coord2f{std::fmax(list.x, columns), std::fmin(list.y, record->maxHeight)};
}

void CtlGridViewProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CtlGridView>::Proc(hdr, in, out); }

uint32_t CtlGridViewCreate(uint32_t parentId, uint32_t styles, uint32_t childCode, ICtlGridViewNotify* owner) {
    return CtlCreateOwned(parentId, styles, childCode, CtlGridViewProc, owner);
}

// ---- row ----

void CtlGridViewRow::OnCreate(void* createParam) {
    (void)createParam;
    // Must be in place before the row is first compared or shown, since RowOf reads it.
    FrameSetUserData(m_frameId, this);
}

void CtlGridViewRow::Resort() {
    if (Grid())
        Grid()->ResortRow(m_rowCode);
}

// Returns 0 when the cell exists; it is not replaced.
uint32_t CtlGridViewRow::CreateCell(FrameProc proc, uint32_t col) {
    ASSERTMSG(!GetColumnFrame(col), "!GetColumnFrame(col)");
    if (GetColumnFrame(col))
        return 0;
    const uint32_t cell = FrameCreate(m_frameId, GRID_CHILD_STYLES, col + 1, proc, nullptr);
    if (!cell)
        return 0;
    FrameSetDepth(cell, 1);
    // Follows the column's present visibility. A row without a grid creates its cells hidden.
    FrameShow(cell, Grid() && Grid()->IsColumnVisibleForRow(col));
    FrameInvalidateArrange(m_frameId);
    // The row's height is that of its tallest cell, so a new cell can change the size as well as
    // the layout.
    FrameInvalidateMeasure(m_frameId);
    return cell;
}

uint32_t CtlGridViewRow::GetColumnFrame(uint32_t col) const { return FrameGetChild(m_frameId, col + 1); }

uint32_t CtlGridViewRow::GetBackground() const { return FrameGetChild(m_frameId, 0); }

uint32_t CtlGridViewRow::SetBackground(FrameProc proc) {
    // The old background goes first because the new one takes the same child code. A null
    // procedure just removes it.
    FrameDestroyIfValid(GetBackground());
    if (!proc)
        return 0;
    const uint32_t background = FrameCreate(m_frameId, FRAME_STYLE_FILL_PARENT, 0, proc, nullptr);
    if (background)
        FrameSetDepth(background, 0);
    return background;
}

void CtlGridViewRow::ShowCell(uint32_t col, bool shown) {
    if (const uint32_t cell = GetColumnFrame(col))
        FrameShow(cell, shown);
    FrameInvalidateArrange(m_frameId);
}

// True when this row sorts after the other. A row without a grid or code answers false, which
// happens while the list is still adding it.
bool CtlGridViewRow::Compare(uint32_t otherRowFrame) const {
    if (!Grid() || m_rowCode == CTL_GRID_VIEW_NO_ROW)
        return false;
    uint32_t sortColumn = CTL_GRID_VIEW_INVALID_COL;
    CtlGridViewSortHandler sortHandler = nullptr;
    Grid()->GetSort(&sortColumn, &sortHandler);
    ASSERTMSG(sortColumn != CTL_GRID_VIEW_INVALID_COL, "sortColumn != ICtlGridView::INVALID_COL");
    ASSERTMSG(sortHandler, "sortHandler");
    if (sortColumn == CTL_GRID_VIEW_INVALID_COL || !sortHandler)
        return false;
    const CtlGridViewRow* other = RowOf(otherRowFrame);
    // A frame without a controller is still compared by its child in the sort column.
    return sortHandler(SortCell(sortColumn),
                       other ? other->SortCell(sortColumn) : FrameGetChild(otherRowFrame, sortColumn + 1));
}

uint32_t CtlGridViewRow::SortCell(uint32_t col) const { return GetColumnFrame(col); }

void CtlGridViewRow::OnMeasure(FrameMeasureRecord* record) {
    float height = 0;
    // The background is left out: it fills the row and has no height to ask for. A row without
    // cells measures 0 high, and the width offered is taken in full.
    for (uint32_t c = FrameGetRelated(m_frameId, FRAME_REL_FIRST_CHILD, 0); c;
         c = FrameGetRelated(m_frameId, FRAME_REL_NEXT_CHILD, c))
        if (FrameGetChildCode(c) != 0)
            height = std::fmax(height, FrameGetNativeSizeOrZero(c).y);
    *record->nativeSize = Coord2f{record->maxWidth, height};
}

void CtlGridViewRow::OnArrange(FrameArrangeRecord* record) {
    ICtlGridViewRowNotify* grid = Grid();
    if (!grid)
        return;
    const Rect2f& r = record->content;
    float x = r.x0;
    const uint32_t count = grid->GetColumnCount();
    for (uint32_t col = 0; col < count; ++col) {
        if (!grid->IsColumnVisibleForRow(col))
            continue;
        // The same widths and gaps in the same order as in CtlGridView::OnArrange; this is what
        // keeps cells under their headers.
        const float w = grid->GetColumnWidth(col);
        const uint32_t flags = grid->GetColumnFlags(col);
        if (const uint32_t cell = GetColumnFrame(col)) {
            // A zero limit means none to the frame system: a shrunk column still limits.
            const Coord2f size = FrameMeasure(cell, Coord2f{std::fmax(w, 0.001f), 0});
            float cx = x, cw = size.x;
            // The first matching flag wins: right, then centre, then fill. In a column of 100 a
            // cell of 40 starts 60 in, 30 in, or at the left edge with its width set to 100.
            // Without a flag it stays left at its own width.
            if (flags & CTL_GRID_VIEW_COLUMN_RIGHT)
                cx = x + w - size.x;
            else if (flags & CTL_GRID_VIEW_COLUMN_CENTER)
                cx = x + (w - size.x) * 0.5f;
            else if (flags & CTL_GRID_VIEW_COLUMN_FILL)
                cw = w;
            FrameSetPosSize(cell, Coord2f{cx, (r.y1 - r.y0 - size.y) * 0.5f}, Coord2f{cw, size.y});
            // Reports the measured width, not the filled one, or a fill column would report its
            // own width back. A wider cell has no effect on this pass, which goes on with the old
            // widths; the grid queues the row for another.
            grid->ReportCellWidth(col, size.x);
        }
        x += w + CTL_GRID_VIEW_COLUMN_GAP;
    }
}

void CtlGridViewRowProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CtlGridViewRow>::Proc(hdr, in, out);
}
