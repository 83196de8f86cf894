#pragma once
// The grid view: a table with a band of column header cells across the top
// and below it a scrolling list of rows, each row a frame whose cells are
// child frames, one per column. Panels add the columns once (an optional
// header content frame, an optional sort handler, placement flags), create
// rows by row codes of their own, fill the cells with frames of their own
// procedures and reach rows and cells through the grid's controller
// (FrameGetInstance on the grid frame). Clicking a sortable column's header
// sorts by it, a second click reverses the order; the owner hears of every
// re-sort.
//
// Children of the grid: 0 the list panel (a scroll view whose page is the
// row list), column + 1 the column's header cell. Children of a row: 0 its
// background, column + 1 its cell of that column. Misuse is an assertion
// failure.
//
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"

constexpr uint32_t CTL_GRID_VIEW_INVALID_COL = 0xFFFFFFFFu;
constexpr uint32_t CTL_GRID_VIEW_NO_ROW = 0xFFFFFFFFu;

enum CtlGridViewStyle : uint32_t {
    CTL_GRID_VIEW_STYLE_PLAIN_LIST = 0x200,  // rows without alternating bands
};

enum CtlGridViewColumnFlag : uint32_t {
    CTL_GRID_VIEW_COLUMN_STRETCH = 0x1,  // takes a share of spare width; its cells never widen it
    CTL_GRID_VIEW_COLUMN_CENTER = 0x2,
    CTL_GRID_VIEW_COLUMN_RIGHT = 0x4,
    CTL_GRID_VIEW_COLUMN_FILL = 0x8,  // left-aligned cells get the whole column width
};

constexpr float CTL_GRID_VIEW_HEADER_HEIGHT = 32.0f;
constexpr float CTL_GRID_VIEW_COLUMN_GAP = 8.0f;
constexpr float CTL_GRID_VIEW_RIGHT_KEEP = 10.0f;
constexpr float CTL_GRID_VIEW_DIM_OPACITY = 0.4f;
constexpr uint32_t CTL_GRID_VIEW_ARROW_SORTED = 196246;
constexpr uint32_t CTL_GRID_VIEW_ARROW_UNSORTED = 196247;

// True when the first cell's row belongs after the second's in ascending
// order; a row without a cell in the sort column passes 0.
using CtlGridViewSortHandler = bool (*)(uint32_t firstCell, uint32_t secondCell);

// The owner's interface: the first word of the create parameter under
// FRAME_STYLE_INSTANCE_PRESET.
struct ICtlGridViewNotify {
    virtual void OnSortChanged(uint32_t col, bool descending) = 0;

protected:
    ~ICtlGridViewNotify() = default;
};

struct CtlGridViewColumn {
    uint32_t childCode = CTL_GRID_VIEW_INVALID_COL;  // column + 1 once added
    uint32_t visible = 0;
    CtlGridViewSortHandler sortHandler = nullptr;
    uint32_t flags = 0;
    float contentWidth = 0;  // only grows
    float extraWidth = 0;    // share of spare width (> 0) or the shrink (< 0)
};

// What header cells ask of their grid.
struct ICtlGridViewHeaderNotify {
    virtual void OnHeaderSort(uint32_t col, bool descending) = 0;

protected:
    ~ICtlGridViewHeaderNotify() = default;
};

// What rows ask of their grid.
struct ICtlGridViewRowNotify {
    virtual uint32_t GetColumnCount() = 0;
    virtual uint32_t GetColumnFlags(uint32_t col) = 0;
    virtual float GetColumnWidth(uint32_t col) = 0;
    virtual void GetSort(uint32_t* outCol, CtlGridViewSortHandler* outSortHandler) = 0;
    virtual bool IsColumnVisibleForRow(uint32_t col) = 0;
    virtual void ResortRow(uint32_t row) = 0;
    virtual void ReportCellWidth(uint32_t col, float width) = 0;

protected:
    ~ICtlGridViewRowNotify() = default;
};

class CtlGridViewRow;

class CtlGridView final : public CCtlController, public ICtlGridViewHeaderNotify, public ICtlGridViewRowNotify {
public:
    static constexpr bool SUPPORTS_PRESET = true;

    // Returns the header content frame (0 without a header procedure).
    uint32_t AddColumn(uint32_t col, CtlGridViewSortHandler sortHandler, FrameProc headerProc, uint32_t flags);
    void AddColumnNoContent(uint32_t col, CtlGridViewSortHandler sortHandler, uint32_t flags);
    void ClearRows();
    // 0 for a column past the count.
    bool IsColumnVisible(uint32_t col) const;
    void RemoveRow(uint32_t row);
    // CTL_GRID_VIEW_NO_ROW: the first row; answers CTL_GRID_VIEW_NO_ROW after the last.
    uint32_t GetNextRow(uint32_t row) const;
    uint32_t GetColumnFrame(uint32_t row, uint32_t col) const;
    bool HasRow(uint32_t row) const;
    uint32_t GetRowBackground(uint32_t row) const;
    void SortByColumn(uint32_t col, bool descending);
    void SetColumnVisible(uint32_t col, bool visible);
    void ShowRow(uint32_t row, bool shown);
    // Creates the row when it is new.
    uint32_t CreateCell(uint32_t row, uint32_t col, FrameProc proc);
    uint32_t SetRowBackground(uint32_t row, FrameProc proc);
    CtlGridViewRow* GetRow(uint32_t row) const;

    uint32_t GetSortColumn() const { return m_sortColumn; }
    const CtlGridViewColumn* Column(uint32_t col) const { return col < m_columns.Count() ? &m_columns[col] : nullptr; }
    uint32_t ColumnCount() const { return m_columns.Count(); }
    uint32_t GetRowList() const { return m_rowList; }

    // Header notify.
    void OnHeaderSort(uint32_t col, bool descending) override;
    // Row notify.
    uint32_t GetColumnCount() override { return m_columns.Count(); }
    uint32_t GetColumnFlags(uint32_t col) override { return m_columns[col].flags; }
    float GetColumnWidth(uint32_t col) override;
    void GetSort(uint32_t* outCol, CtlGridViewSortHandler* outSortHandler) override;
    bool IsColumnVisibleForRow(uint32_t col) override;
    void ResortRow(uint32_t row) override;
    void ReportCellWidth(uint32_t col, float width) override;

    void OnCreate(void* createParam) override;
    void OnCreatePreset(void* preset) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;

    // Shares the width out between the columns (the start of every arrange
    // and measure).
    void DistributeWidth(float width);

private:
    void Init();
    uint32_t RowFrame(uint32_t row) const;
    uint32_t EnsureRow(uint32_t row);
    void QueueRows();

    ICtlGridViewNotify* m_owner = nullptr;
    TArray<CtlGridViewColumn> m_columns{10};
    uint32_t m_sortColumn = CTL_GRID_VIEW_INVALID_COL;
    uint32_t m_listPanel = 0;
    uint32_t m_rowList = 0;
};

class CtlGridViewRow final : public CCtlController {
public:
    void Resort();
    uint32_t CreateCell(FrameProc proc, uint32_t col);
    uint32_t GetColumnFrame(uint32_t col) const;
    uint32_t GetBackground() const;
    void SetRowCode(uint32_t row) { m_rowCode = row; }
    uint32_t SetBackground(FrameProc proc);
    void ShowCell(uint32_t col, bool shown);
    // The sort predicate: true when this row belongs after the other.
    bool Compare(uint32_t otherRowFrame) const;

    uint32_t GetRowCode() const { return m_rowCode; }
    // Whether Compare reaches the sort handler: the row is the grid's and
    // has its code.
    bool IsSortable() const { return Grid() && m_rowCode != CTL_GRID_VIEW_NO_ROW; }

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;

private:
    ICtlGridViewRowNotify* Grid() const { return static_cast<ICtlGridViewRowNotify*>(m_notifyTarget); }
    // The cell of a column as sorting reads it.
    uint32_t SortCell(uint32_t col) const;

    uint32_t m_rowCode = CTL_GRID_VIEW_NO_ROW;
};

enum CtlGridViewHeaderFlag : uint32_t {
    CTL_GRID_VIEW_HEADER_SORTED = 0x1,
    CTL_GRID_VIEW_HEADER_SORTABLE = 0x2,
    CTL_GRID_VIEW_HEADER_DESCENDING = 0x4,
    CTL_GRID_VIEW_HEADER_NO_CONTENT = 0x8,
};

enum CtlGridViewHeaderChild : uint32_t {
    CTL_GRID_VIEW_HEADER_CHILD_CONTENT = 0,
    CTL_GRID_VIEW_HEADER_CHILD_ARROW = 1,
};

class CtlGridViewHeader final : public CCtlController {
public:
    void SortBy(bool descending);
    void ClearSort();
    void SetColumn(uint32_t col, bool sortable);
    uint32_t SetContent(FrameProc proc);

    uint32_t GetFlags() const { return m_flags; }
    uint32_t GetColumn() const { return m_column; }

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void UpdateVisuals();
    void Sort();

    uint32_t m_column = CTL_GRID_VIEW_INVALID_COL;
    uint32_t m_flags = 0;
};

// Ready-made cells for header contents and rows, each with a tooltip text.
class CtlGridViewTextCell final : public CCtlController {
public:
    void SetText(const char16_t* codedText);
    void SetTooltip(const char16_t* codedText);

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    TArray<char16_t> m_tooltip;
};

class CtlGridViewImageCell final : public CCtlController {
public:
    void SetImage(const char16_t* materialName, Coord2f size);
    void SetTooltip(const char16_t* codedText);

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    TArray<char16_t> m_tooltip;
};

void CtlGridViewProc(const FrameMsgHeader* hdr, void* in, void* out);
void CtlGridViewRowProc(const FrameMsgHeader* hdr, void* in, void* out);
void CtlGridViewHeaderProc(const FrameMsgHeader* hdr, void* in, void* out);
void CtlGridViewTextCellProc(const FrameMsgHeader* hdr, void* in, void* out);
void CtlGridViewImageCellProc(const FrameMsgHeader* hdr, void* in, void* out);

inline CtlGridView* CtlGridViewGet(uint32_t frameId) { return static_cast<CtlGridView*>(FrameGetInstance(frameId)); }

// A grid as a panel (or the gallery) makes one: child childCode of the
// parent, the owner's notify interface when given.
uint32_t CtlGridViewCreate(uint32_t parentId, uint32_t styles, uint32_t childCode, ICtlGridViewNotify* owner);
