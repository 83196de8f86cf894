#pragma once
// A grid sizer shared by the rows of a table so that their columns line
// up: each row reports the width its cell of a column needs and the height
// of its own row; a column is as wide as the widest report any row made.
// A column that widens, or a row whose height changes, is told to every
// registered row, which re-arranges. Columns and rows are named by child
// codes. Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"

namespace Ui {

class IGridSizerNotify {
public:
    virtual void OnGridColumnChanged(uint32_t column) = 0;
    virtual void OnGridRowChanged(uint32_t row) = 0;

protected:
    ~IGridSizerNotify() = default;
};

class CtlGridSizer {
public:
    CtlGridSizer() = default;
    ~CtlGridSizer();
    CtlGridSizer(const CtlGridSizer&) = delete;
    CtlGridSizer& operator=(const CtlGridSizer&) = delete;

    void AddNotify(IGridSizerNotify* notify);
    void RemoveNotify(IGridSizerNotify* notify);
    unsigned NotifyCount() const { return m_notify.Count(); }

    // Raises the column to at least the width (never narrows it).
    void SetColumnWidth(uint32_t column, float width);
    float GetColumnWidth(uint32_t column) const;
    void SetRowHeight(uint32_t row, float height);
    float GetRowHeight(uint32_t row) const;
    // Forgets every width and height (the rows stay registered).
    void Reset();

private:
    struct Size {
        uint32_t code;
        float value;
    };
    static float Find(const TArray<Size>& sizes, uint32_t code);
    TArray<Size> m_columns;
    TArray<Size> m_rows;
    TArray<IGridSizerNotify*> m_notify;
    // Notifying re-arranges rows, which report again: no nested round.
    bool m_notifying = false;
};

}  // namespace Ui
