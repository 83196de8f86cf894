#include "Services/Partition/Partition.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Core/Platform/Common/MemCategory.h"

// A membership: in its cell's list both ways, in its object's list forwards
// (an object's list is only ever walked whole).
struct PartitionNode {
    CPartitionObject* object;
    uint8_t column, row;
    PartitionNode* objectNext;
    PartitionNode* cellPrev;
    PartitionNode* cellNext;
};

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

void CPartition::Link(CPartitionObject* object, unsigned column, unsigned row) {
    PartitionCell& cell = Cell(column, row);
    PartitionNode* node = m_nodes.New(
        PartitionNode{object, static_cast<uint8_t>(column), static_cast<uint8_t>(row), nullptr, cell.last, nullptr});
    (object->last ? object->last->objectNext : object->first) = node;
    object->last = node;
    (cell.last ? cell.last->cellNext : cell.first) = node;
    cell.last = node;
    ++cell.count;
}

void CPartition::Unlink(PartitionNode* node) {
    PartitionCell& cell = Cell(node->column, node->row);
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
    // Memberships outside the new range go; only the object's own nodes are
    // walked, and the list is rebuilt from the ones that stay.
    PartitionNode* node = object->first;
    object->first = object->last = nullptr;
    while (node) {
        PartitionNode* following = node->objectNext;
        if (next.Contains(node->column, node->row)) {
            node->objectNext = nullptr;
            (object->last ? object->last->objectNext : object->first) = node;
            object->last = node;
        } else
            Unlink(node);
        node = following;
    }
    for (unsigned row = next.y0; row < next.y1; ++row) {
        for (unsigned column = next.x0; column < next.x1; ++column) {
            if (!old.Contains(column, row))
                Link(object, column, row);
        }
    }
    object->range = next;
}

void CPartition::Remove(CPartitionObject* object) {
    ASSERT(m_created);
    for (PartitionNode* node = object->first; node;) {
        PartitionNode* following = node->objectNext;
        Unlink(node);
        node = following;
    }
    object->first = object->last = nullptr;
    object->range = {};
}

void CPartition::CellsIn(PartitionCellRange range, TArray<PartitionCell*>* cells) {
    const unsigned x1 = std::min<unsigned>(range.x1, m_columns), y1 = std::min<unsigned>(range.y1, m_rows);
    if (range.x0 >= x1 || range.y0 >= y1)
        return;
    // Room for every cell of the range at once: the appends do not grow.
    cells->GrowFor(cells->Count() + (x1 - range.x0) * (y1 - range.y0));
    for (unsigned row = range.y0; row < y1; ++row) {
        PartitionCell* cell = &Cell(range.x0, row);
        for (unsigned column = range.x0; column < x1; ++column, ++cell) {
            if (!cell->IsEmpty())
                cells->Add(cell);
        }
    }
}

void CPartition::ObjectsIn(const PartitionCell& cell, TArray<CPartitionObject*>* objects) const {
    objects->GrowFor(objects->Count() + cell.count);
    for (const PartitionNode* node = cell.first; node; node = node->cellNext)
        objects->Add(node->object);
}
