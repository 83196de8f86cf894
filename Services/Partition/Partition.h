#pragma once
// The partition grid divides a rectangle of the horizontal plane into square
// cells and keeps, per cell, the objects whose rectangles touch it. Moving an
// object changes only the cells where its old and new cell ranges differ.
// The grid line walker visits, in order, the cells a segment crosses. Row 0
// is the top row (largest y). One thread uses a partition.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/SpareList.h"

// {minimum x, minimum y, maximum x, maximum y}.
struct PartitionRect {
    float x0, y0, x1, y1;
};

// First column and row, end column and row (exclusive); empty when first >=
// end on either axis.
struct PartitionCellRange {
    uint8_t x0, y0, x1, y1;
    bool IsEmpty() const { return x0 >= x1 || y0 >= y1; }
    bool Contains(unsigned x, unsigned y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
    bool operator==(const PartitionCellRange&) const = default;
};

struct PartitionNode;

// Kept by the caller for each object it enters: its memberships, one for
// each cell of its range, row by row.
struct CPartitionObject {
    PartitionNode* first = nullptr;
    PartitionNode* last = nullptr;
    PartitionCellRange range{};
    void* owner = nullptr;
};

struct PartitionCell {
    PartitionNode* first = nullptr;
    PartitionNode* last = nullptr;
    unsigned count = 0;  // objects in the cell
    PartitionRect rect{};
    bool IsEmpty() const { return !first; }
};

class CPartition {
public:
    explicit CPartition(unsigned spareBlockCount = 0);
    ~CPartition();
    CPartition(const CPartition&) = delete;
    CPartition& operator=(const CPartition&) = delete;

    // chunkSize must be a power of two; cells are chunkSize × unit wide and
    // there are fewer than 256 of them on each axis. Creating again first
    // takes every object out of every cell.
    void Create(const PartitionRect& bounds, unsigned chunkSize, float unit);
    PartitionCellRange CellRangeOf(const PartitionRect& rect) const;
    // Moves the object to the cells its rect touches; a rect wholly outside
    // the bounds takes it out of every cell.
    void Enter(CPartitionObject* object, const PartitionRect& rect);
    void Remove(CPartitionObject* object);
    // The cells of the range that hold objects, row by row.
    void CellsIn(PartitionCellRange range, TArray<PartitionCell*>* cells);
    // The objects of a cell, in the order they entered it.
    void ObjectsIn(const PartitionCell& cell, TArray<CPartitionObject*>* objects) const;

    unsigned Columns() const { return m_columns; }
    unsigned Rows() const { return m_rows; }
    PartitionCell& Cell(unsigned column, unsigned row) { return m_cells[row * m_columns + column]; }
    unsigned MembershipCount() const { return m_nodes.LiveCount(); }

private:
    void Clear();
    // The range of a rect already clamped to the bounds.
    PartitionCellRange RangeOfClamped(const PartitionRect& rect) const;
    // A new node at the tail of the cell's list, for the caller to put in the object's.
    PartitionNode* Link(CPartitionObject* object, unsigned column, unsigned row);
    void Unlink(PartitionNode* node, unsigned column, unsigned row);

    bool m_created = false;
    unsigned m_columns = 0;
    unsigned m_rows = 0;
    float m_cellSize = 1;
    // 1 / m_cellSize when that is exact (a power-of-two cell size), else 0.
    float m_exactInverse = 1;
    PartitionRect m_bounds{};
    TArray<PartitionCell> m_cells;
    TSpareList<PartitionNode> m_nodes;
};

// Visits the cells of a columns × rows grid over bounds that a segment
// crosses, from its start.
class CGridWalker {
public:
    void Init(const PartitionRect& bounds, unsigned columns, unsigned rows);
    // Only cells of the range count; the walk fails on leaving it.
    void SetSubRange(const PartitionCellRange& range);
    // False when the segment never reaches the grid (or its sub-range).
    bool Start(float fromX, float fromY, float toX, float toY);
    // False when the segment ends inside the current cell or leaves the grid.
    bool Step();
    unsigned Column() const { return m_column; }
    unsigned Row() const { return m_row; }
    PartitionRect CurrentCell() const;

private:
    bool Inside(int column, int row) const;

    bool m_hasSubRange = false;
    PartitionCellRange m_subRange{};
    unsigned m_columns = 0, m_rows = 0;
    float m_remaining = 0;
    PartitionRect m_bounds{};
    float m_x = 0, m_y = 0, m_dx = 0, m_dy = 0;
    unsigned m_column = 0, m_row = 0;
    float m_cellWidth = 1, m_cellHeight = 1;
};
