// Random grid view operations checked against a plain model of its rows:
// columns added (sortable or not, any flags, any width), cells created in
// new and old rows with keys, keys changed and rows re-sorted, rows removed,
// cleared, shown and hidden, columns hidden and shown, sorts by column in
// both directions, and arranges at random widths. After every step the
// grid's rows run in the model's order: the row list's stable merge sort,
// its placing of new rows and its single-row moves, done on a vector.
//
// Input: steps of four bytes: the step kind and three bytes of argument.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "Vara/Ui/Controls/CtlGridView.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/Ui/UiFuzzSupport.h"

namespace {

constexpr size_t STEP = 4;
constexpr uint32_t COLUMNS = 6, ROW_CODES = 48;

void KeyCellProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        const float w = static_cast<float>(reinterpret_cast<uintptr_t>(FrameGetUserData(hdr->frameId)) % 97);
        *static_cast<FrameMeasureRecord*>(in)->nativeSize = Coord2f{w, 12};
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

int64_t CellKey(uint32_t cell) {
    return cell ? static_cast<int64_t>(reinterpret_cast<uintptr_t>(FrameGetUserData(cell))) : -1;
}
bool ByKey(uint32_t a, uint32_t b) { return CellKey(a) > CellKey(b); }

struct Model {
    bool added[COLUMNS] = {};
    bool sortable[COLUMNS] = {};
    bool visible[COLUMNS] = {};
    std::vector<uint32_t> order;
    std::map<uint32_t, std::map<uint32_t, int64_t>> keys;  // row -> column -> key
    bool sorting = false;
    uint32_t sortCol = 0;
    bool descending = false;

    // A row just added has no cells and cannot compare yet (no grid to ask).
    uint32_t fresh = ROW_CODES;

    int64_t Key(uint32_t row, uint32_t col) const {
        const auto cells = keys.find(row);
        if (cells == keys.end())
            return -1;
        const auto it = cells->second.find(col);
        return it == cells->second.end() ? -1 : it->second;
    }
    // The row's own comparison: it belongs after the other.
    bool Compare(uint32_t row, uint32_t other) const {
        return row != fresh && Key(row, sortCol) > Key(other, sortCol);
    }
    // The list's predicate: a belongs after b.
    bool After(uint32_t a, uint32_t b) const { return descending ? Compare(b, a) : Compare(a, b); }
    void Sort() {
        std::stable_sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) { return After(b, a); });
    }
    void Move(size_t from, size_t to) {
        const uint32_t row = order[from];
        order.erase(order.begin() + static_cast<std::ptrdiff_t>(from));
        order.insert(order.begin() + static_cast<std::ptrdiff_t>(to), row);
    }
    void Resort(uint32_t row) {
        if (!sorting)
            return;
        const auto at = static_cast<size_t>(std::find(order.begin(), order.end(), row) - order.begin());
        size_t to = at;
        while (to + 1 < order.size() && After(row, order[to + 1]))
            ++to;
        if (to != at)
            return Move(at, to);
        while (to > 0 && After(order[to - 1], row))
            --to;
        if (to != at)
            Move(at, to);
    }
    // A new row: made last, then placed by the list while it cannot compare.
    void Add(uint32_t row) {
        order.push_back(row);
        if (!sorting)
            return;
        fresh = row;
        if (order.size() == 1 || After(row, order[0]))
            Resort(row);
        else
            Move(order.size() - 1, 0);
        fresh = ROW_CODES;
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(FuzzBytes{0, 0, 1, 0, 0, 2, 1, 1, 1, 3, 0, 5, 1, 4, 0, 2, 1, 5, 1, 9, 4, 0, 0, 0, 4, 1, 1, 0,
                            2, 3, 0, 1, 1, 3, 0, 7, 6, 0, 90, 1, 3, 4, 0, 0, 4, 0, 1, 0, 5, 2, 0, 0, 7, 200, 0, 0});
        seeds.Add(FuzzBytes{0, 1, 1, 4, 1, 1, 1, 3, 1, 2, 1, 3, 1, 3, 1, 3, 4, 1, 0, 0, 2, 2, 1, 0, 3, 1, 0, 0,
                            8, 1, 0, 0, 1, 9, 1, 1, 4, 1, 1, 0, 9, 0, 0, 0, 1, 4, 1, 6});
    });
    UiFuzzStartup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint32_t parent = UiFuzzBegin();
    const uint32_t frame = CtlGridViewCreate(parent, (size & 1) ? CTL_GRID_VIEW_STYLE_PLAIN_LIST : 0, 2, nullptr);
    FrameSetPosSize(frame, Coord2f{0, 0}, Coord2f{600, 400});
    CtlGridView* grid = CtlGridViewGet(frame);
    Model model;
    for (size_t at = 0; at + STEP <= size; at += STEP) {
        const uint8_t* s = data + at;
        const uint32_t col = s[1] % COLUMNS, row = s[2] % ROW_CODES;
        switch (s[0] % 10) {
        case 0:  // add a column
            if (!model.added[col]) {
                const bool sortable = s[2] & 1;
                grid->AddColumnNoContent(col, sortable ? ByKey : nullptr, s[3]);
                model.added[col] = model.visible[col] = true;
                model.sortable[col] = sortable;
            }
            break;
        case 1:  // a cell with a key, in a new or an old row
            if (model.added[col] && !(model.keys.count(row) && model.keys[row].count(col))) {
                const bool fresh = !model.keys.count(row);
                const uint32_t cell = grid->CreateCell(row, col, KeyCellProc);
                FrameSetUserData(cell, reinterpret_cast<void*>(uintptr_t{s[3] % 8u}));
                if (fresh)
                    model.Add(row);
                model.keys[row][col] = s[3] % 8u;
            }
            break;
        case 2:  // a key changed, and the row moved to its place
            if (model.keys.count(row) && model.keys[row].count(col)) {
                FrameSetUserData(grid->GetColumnFrame(row, col), reinterpret_cast<void*>(uintptr_t{s[3] % 8u}));
                model.keys[row][col] = s[3] % 8u;
                grid->GetRow(row)->Resort();
                model.Resort(row);
            }
            break;
        case 3:  // a sort
            if (model.added[col] && model.sortable[col]) {
                grid->SortByColumn(col, s[2] & 1);
                model.sorting = true;
                model.sortCol = col;
                model.descending = s[2] & 1;
                model.Sort();
            }
            break;
        case 4:
            if (model.keys.count(row)) {
                grid->RemoveRow(row);
                model.keys.erase(row);
                model.order.erase(std::find(model.order.begin(), model.order.end(), row));
            }
            break;
        case 5:
            if (s[2] % 8 == 0) {
                grid->ClearRows();
                model.keys.clear();
                model.order.clear();
            }
            break;
        case 6:
            if (model.added[col]) {
                grid->SetColumnVisible(col, s[2] & 1);
                model.visible[col] = s[2] & 1;
            }
            break;
        case 7:
            FrameSetPosSize(frame, Coord2f{0, 0}, Coord2f{static_cast<float>(s[1] * 4), 400});
            FrameUpdate(0.016f, 0, 0);
            break;
        case 8:
            if (model.keys.count(row))
                grid->ShowRow(row, s[3] & 1);
            break;
        default: FrameUpdate(0.016f, 0, 0); break;
        }
        // The grid's rows run in the model's order.
        size_t i = 0;
        for (uint32_t r = grid->GetNextRow(CTL_GRID_VIEW_NO_ROW); r != CTL_GRID_VIEW_NO_ROW; r = grid->GetNextRow(r)) {
            if (i >= model.order.size() || model.order[i] != r)
                __builtin_trap();
            ++i;
        }
        if (i != model.order.size())
            __builtin_trap();
        for (uint32_t c = 0; c < COLUMNS; ++c)
            if (grid->IsColumnVisible(c) != (model.added[c] && model.visible[c]))
                __builtin_trap();
        for (uint32_t c = 0; c < grid->ColumnCount(); ++c)
            if (grid->GetColumnWidth(c) < 0)
                __builtin_trap();
    }
    UiFuzzEnd();
    return 0;
}
