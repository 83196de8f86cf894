// The grid sizer the rows of a table share.

#include "Vara/Ui/Controls/CtlGridSizer.h"

#include "Core/Platform/Common/Log.h"

namespace Ui {

// Keeps widths and heights in arrays searched by code, where an unknown code reads as 0. A setter
// adds a missing entry at 0, stores the value and then tells the listeners, unless a round of
// notifications is already running. Listeners are not owned and must remove themselves before the
// sizer goes; the destructor merely logs that some are left.
CtlGridSizer::~CtlGridSizer() {
    if (m_notify.Count())
        LogPrintfA(LOG_ERROR, "TagList Leak: %s", "TTagList<struct Ui::IGridSizerNotify>::~TTagList");
}

void CtlGridSizer::AddNotify(IGridSizerNotify* notify) {
    for (unsigned i = 0; i < m_notify.Count(); ++i)
        if (m_notify[i] == notify)
            return;
    m_notify.Add(notify);
}

void CtlGridSizer::RemoveNotify(IGridSizerNotify* notify) {
    for (unsigned i = 0; i < m_notify.Count(); ++i)
        if (m_notify[i] == notify) {
            m_notify.RemoveAt(i);
            return;
        }
}

float CtlGridSizer::Find(const TArray<Size>& sizes, uint32_t code) {
    for (unsigned i = 0; i < sizes.Count(); ++i)
        if (sizes[i].code == code)
            return sizes[i].value;
    return 0;
}

float CtlGridSizer::GetColumnWidth(uint32_t column) const { return Find(m_columns, column); }
float CtlGridSizer::GetRowHeight(uint32_t row) const { return Find(m_rows, row); }

void CtlGridSizer::SetColumnWidth(uint32_t column, float width) {
    unsigned i = 0;
    while (i < m_columns.Count() && m_columns[i].code != column)
        ++i;
    if (i == m_columns.Count())
        m_columns.Add(Size{column, 0});
    // Reports of 50, 40 and 60 store 50, then nothing, then 60.
    if (!(width > m_columns[i].value))
        return;
    m_columns[i].value = width;
    // A width raised during a round is stored but not announced; listeners get it the next time
    // they ask.
    if (m_notifying)
        return;
    m_notifying = true;
    // A row may leave while it hears this: walk a copy.
    TArray<IGridSizerNotify*> notify = m_notify;
    for (unsigned n = 0; n < notify.Count(); ++n)
        notify[n]->OnGridColumnChanged(column);
    m_notifying = false;
}

void CtlGridSizer::SetRowHeight(uint32_t row, float height) {
    unsigned i = 0;
    while (i < m_rows.Count() && m_rows[i].code != row)
        ++i;
    if (i == m_rows.Count())
        m_rows.Add(Size{row, 0});
    // Unlike columns, a row may also shrink: reports of 20, 20 and 18 notify on the first and the
    // third.
    if (m_rows[i].value == height)
        return;
    m_rows[i].value = height;
    if (m_notifying)
        return;
    m_notifying = true;
    TArray<IGridSizerNotify*> notify = m_notify;
    for (unsigned n = 0; n < notify.Count(); ++n)
        notify[n]->OnGridRowChanged(row);
    m_notifying = false;
}

// Tells no listener. The next positive width reported for a column counts as a widening from 0 and
// starts a round.
void CtlGridSizer::Reset() {
    m_columns.Clear();
    m_rows.Clear();
}

}  // namespace Ui
