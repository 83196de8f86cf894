#include "Services/Partition/Partition.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Core/Platform/Common/MemCategory.h"

// A membership: in its cell's list both ways, in its object's list forwards
// (an object's list is only ever walked whole). An object's list holds one
// node for each cell of its range, row by row, so a node's place in it names
// its cell: the node keeps no column and row, and fills 32 bytes.
struct PartitionNode {
    CPartitionObject* object;
    PartitionNode* objectNext;
    PartitionNode* cellPrev;
    PartitionNode* cellNext;
};
static_assert(sizeof(PartitionNode) == 4 * sizeof(void*));

namespace {

bool IsPow2(unsigned v) { return v && !(v & (v - 1)); }

// The rect clamped to the bounds; false when nothing is left.
[[gnu::always_inline]] inline bool Clamp(const PartitionRect& bounds, PartitionRect* rect) {
    rect->x0 = std::max(rect->x0, bounds.x0);
    rect->y0 = std::max(rect->y0, bounds.y0);
    rect->x1 = std::min(rect->x1, bounds.x1);
    rect->y1 = std::min(rect->y1, bounds.y1);
    return rect->x0 < rect->x1 && rect->y0 < rect->y1;
}

// A clamped rect's offsets from the bounds are never negative and below 256
// cells, where truncation is floor; a value past the last cell (by rounding)
// stops at count.
uint8_t FloorCell(float value, unsigned count) {
    return static_cast<uint8_t>(std::min(static_cast<unsigned>(value), count));
}

uint8_t CeilCell(float value, unsigned count) {
    unsigned cell = static_cast<unsigned>(value);
    cell += static_cast<float>(cell) < value;
    return static_cast<uint8_t>(std::min(cell, count));
}

// The cells of a range row by row, in the order of an object's list.
struct CRangeCursor {
    explicit CRangeCursor(const PartitionCellRange& range) : range(range), column(range.x0), row(range.y0) {}
    void Next() {
        if (++column == range.x1) {
            column = range.x0;
            ++row;
        }
    }
    bool At(unsigned x, unsigned y) const { return column == x && row == y; }

    PartitionCellRange range;
    unsigned column;
    unsigned row;
};

void Append(CPartitionObject* object, PartitionNode* node) {
    node->objectNext = nullptr;
    (object->last ? object->last->objectNext : object->first) = node;
    object->last = node;
}

}  // namespace

CPartition::CPartition(unsigned spareBlockCount)
    : m_nodes("Partition", spareBlockCount, 1, MemCategoryGetServices()) {}

CPartition::~CPartition() { Clear(); }

void CPartition::Clear() {
    for (PartitionCell& cell : m_cells) {
        while (cell.first) {
            CPartitionObject* object = cell.first->object;
            Remove(object);
        }
    }
}

void CPartition::Create(const PartitionRect& bounds, unsigned chunkSize, float unit) {
    ASSERTMSG(IsPow2(chunkSize), "MathIsPow2(chunkSize)");
    Clear();
    m_bounds = bounds;
    m_cellSize = static_cast<float>(chunkSize) * unit;
    int exponent = 0;
    m_exactInverse = std::frexp(m_cellSize, &exponent) == 0.5f ? 1.0f / m_cellSize : 0.0f;
    m_columns = static_cast<unsigned>(std::lround((bounds.x1 - bounds.x0) / m_cellSize));
    m_rows = static_cast<unsigned>(std::lround((bounds.y1 - bounds.y0) / m_cellSize));
    ASSERTMSG(m_columns < 256, "m_dims.x < 256");
    ASSERTMSG(m_rows < 256, "m_dims.y < 256");
    m_cells.SetCount(0);
    m_cells.SetCount(m_columns * m_rows);
    for (unsigned row = 0; row < m_rows; ++row) {
        for (unsigned column = 0; column < m_columns; ++column) {
            const float x = bounds.x0 + static_cast<float>(column) * m_cellSize;
            const float y = bounds.y1 - static_cast<float>(row) * m_cellSize;
            Cell(column, row).rect = {x, y - m_cellSize, x + m_cellSize, y};
        }
    }
    m_created = true;
}

[[gnu::always_inline]] inline PartitionCellRange CPartition::RangeOfClamped(const PartitionRect& r) const {
    const float x0 = r.x0 - m_bounds.x0, y0 = m_bounds.y1 - r.y1;
    const float x1 = r.x1 - m_bounds.x0, y1 = m_bounds.y1 - r.y0;
    // Multiplying by a power of two's inverse gives the quotient exactly.
    if (const float inverse = m_exactInverse; inverse != 0.0f) {
        return {FloorCell(x0 * inverse, m_columns), FloorCell(y0 * inverse, m_rows),
                CeilCell(x1 * inverse, m_columns), CeilCell(y1 * inverse, m_rows)};
    }
    return {FloorCell(x0 / m_cellSize, m_columns), FloorCell(y0 / m_cellSize, m_rows),
            CeilCell(x1 / m_cellSize, m_columns), CeilCell(y1 / m_cellSize, m_rows)};
}

PartitionCellRange CPartition::CellRangeOf(const PartitionRect& rect) const {
    PartitionRect r = rect;
    if (!Clamp(m_bounds, &r))
        return {};
    return RangeOfClamped(r);
}

PartitionNode* CPartition::Link(CPartitionObject* object, unsigned column, unsigned row) {
    PartitionCell& cell = Cell(column, row);
    PartitionNode* node = m_nodes.New(PartitionNode{object, nullptr, cell.last, nullptr});
    (cell.last ? cell.last->cellNext : cell.first) = node;
    cell.last = node;
    ++cell.count;
    return node;
}

void CPartition::Unlink(PartitionNode* node, unsigned column, unsigned row) {
    PartitionCell& cell = Cell(column, row);
    (node->cellPrev ? node->cellPrev->cellNext : cell.first) = node->cellNext;
    (node->cellNext ? node->cellNext->cellPrev : cell.last) = node->cellPrev;
    --cell.count;
    m_nodes.Delete(node);
}

void CPartition::Enter(CPartitionObject* object, const PartitionRect& rect) {
    ASSERT(m_created);
    PartitionRect clamped = rect;
    if (!Clamp(m_bounds, &clamped)) {
        Remove(object);
        return;
    }
    const PartitionCellRange next = RangeOfClamped(clamped);
    const PartitionCellRange old = object->range;
    if (next == old)
        return;
    // The new list is built row by row over the new range: the cells both
    // ranges share come in the same order in the old list, so one pass takes
    // each kept node there and unlinks the old nodes met on the way to it.
    CRangeCursor from(old);
    PartitionNode* node = object->first;
    object->first = object->last = nullptr;
    for (unsigned row = next.y0; row < next.y1; ++row) {
        for (unsigned column = next.x0; column < next.x1; ++column) {
            if (!old.Contains(column, row)) {
                Append(object, Link(object, column, row));
                continue;
            }
            for (; !from.At(column, row); from.Next()) {
                PartitionNode* following = node->objectNext;
                Unlink(node, from.column, from.row);
                node = following;
            }
            PartitionNode* following = node->objectNext;
            Append(object, node);
            node = following;
            from.Next();
        }
    }
    for (; node; from.Next()) {
        PartitionNode* following = node->objectNext;
        Unlink(node, from.column, from.row);
        node = following;
    }
    object->range = next;
}

void CPartition::Remove(CPartitionObject* object) {
    ASSERT(m_created);
    CRangeCursor at(object->range);
    for (PartitionNode* node = object->first; node; at.Next()) {
        PartitionNode* following = node->objectNext;
        Unlink(node, at.column, at.row);
        node = following;
    }
    object->first = object->last = nullptr;
    object->range = {};
}

// Both lists are written through a local pointer into room made at once:
// appends one by one would store the array's count back after each element.
void CPartition::CellsIn(PartitionCellRange range, TArray<PartitionCell*>* cells) {
    const unsigned x1 = std::min<unsigned>(range.x1, m_columns), y1 = std::min<unsigned>(range.y1, m_rows);
    if (range.x0 >= x1 || range.y0 >= y1)
        return;
    const unsigned start = cells->Count();
    cells->SetCount(start + (x1 - range.x0) * (y1 - range.y0));
    PartitionCell** out = cells->Data() + start;
    for (unsigned row = range.y0; row < y1; ++row) {
        PartitionCell* cell = &Cell(range.x0, row);
        for (unsigned column = range.x0; column < x1; ++column, ++cell) {
            *out = cell;
            out += !cell->IsEmpty();
        }
    }
    cells->SetCount(static_cast<unsigned>(out - cells->Data()));
}

void CPartition::ObjectsIn(const PartitionCell& cell, TArray<CPartitionObject*>* objects) const {
    const unsigned start = objects->Count();
    objects->SetCount(start + cell.count);
    CPartitionObject** out = objects->Data() + start;
    for (const PartitionNode* node = cell.first; node; node = node->cellNext)
        *out++ = node->object;
}
