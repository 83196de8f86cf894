/*
 * Follows a segment through a uniform grid by moving a point along it, one cell per step. Init
 * fixes the grid and drops any sub-range, so SetSubRange has to come after it. Start then places
 * the point in its first cell, and Step carries it to the edge where it leaves the current one.
 * The point, its cell and the length left to travel persist between calls, so a walker follows one
 * segment at a time.
 */
#include <cmath>

#include "Services/Partition/Partition.h"

void CGridWalker::Init(const PartitionRect& bounds, unsigned columns, unsigned rows) {
    ASSERT(columns && rows);
    m_bounds = bounds;
    m_columns = columns;
    m_rows = rows;
    m_cellWidth = (bounds.x1 - bounds.x0) / static_cast<float>(columns);
    m_cellHeight = (bounds.y1 - bounds.y0) / static_cast<float>(rows);
    m_hasSubRange = false;
}

void CGridWalker::SetSubRange(const PartitionCellRange& range) {
    m_subRange = range;
    m_hasSubRange = true;
}

bool CGridWalker::Inside(int column, int row) const {
    // The arguments are signed because Step asks about column or row -1 when it moves off the left
    // or top edge.
    if (column < 0 || row < 0 || column >= static_cast<int>(m_columns) || row >= static_cast<int>(m_rows))
        return false;
    return !m_hasSubRange || m_subRange.Contains(static_cast<unsigned>(column), static_cast<unsigned>(row));
}

PartitionRect CGridWalker::CurrentCell() const {
    const float x = m_bounds.x0 + static_cast<float>(m_column) * m_cellWidth;
    const float y = m_bounds.y1 - static_cast<float>(m_row) * m_cellHeight;
    return {x, y - m_cellHeight, x + m_cellWidth, y};
}

namespace {

// The cell of an offset along an axis. A grid without extent (bounds from a
// damaged file) gives no number at all there: such an offset is cell 0.
unsigned CellOf(float offset, float cellSize, unsigned cells) {
    const float cell = std::floor(offset / cellSize);
    if (!(cell >= 0))
        return 0;
    // An offset on the far edge belongs to the last cell: with 4 cells of size 10, offset 40 gives
    // 4 and is held to 3.
    return cell >= static_cast<float>(cells - 1) ? cells - 1 : static_cast<unsigned>(cell);
}

}  // namespace

bool CGridWalker::Start(float fromX, float fromY, float toX, float toY) {
    const float length = std::hypot(toX - fromX, toY - fromY);
    // The direction has unit length, so each t is a distance that compares directly with
    // m_remaining: from (0, 0) to (3, 4) it is (0.6, 0.8) with 5 to go.
    m_dx = length > 0 ? (toX - fromX) / length : 0;
    m_dy = length > 0 ? (toY - fromY) / length : 0;
    m_remaining = length;
    m_x = fromX;
    m_y = fromY;
    const bool outside = m_x < m_bounds.x0 || m_x > m_bounds.x1 || m_y < m_bounds.y0 || m_y > m_bounds.y1;
    if (outside) {
        if (length <= 0)
            return false;
        // The nearest crossing of the bounds' edges within the segment.
        float best = INFINITY;
        auto tryEdge = [&](float t, float along, float lo, float hi) {
            if (t >= 0 && t <= m_remaining && along >= lo && along <= hi && t < best)
                best = t;
        };
        if (m_dx != 0) {
            for (float edge : {m_bounds.x0, m_bounds.x1}) {
                const float t = (edge - m_x) / m_dx;
                tryEdge(t, m_y + t * m_dy, m_bounds.y0, m_bounds.y1);
            }
        }
        if (m_dy != 0) {
            for (float edge : {m_bounds.y0, m_bounds.y1}) {
                const float t = (edge - m_y) / m_dy;
                tryEdge(t, m_x + t * m_dx, m_bounds.x0, m_bounds.x1);
            }
        }
        if (best == INFINITY)
            return false;
        m_x += best * m_dx;
        m_y += best * m_dy;
        m_remaining -= best;
    }
    // Rounding can leave the computed entry point just past an edge.
    m_x = std::fmin(std::fmax(m_x, m_bounds.x0), m_bounds.x1);
    m_y = std::fmin(std::fmax(m_y, m_bounds.y0), m_bounds.y1);
    m_column = CellOf(m_x - m_bounds.x0, m_cellWidth, m_columns);
    m_row = CellOf(m_bounds.y1 - m_y, m_cellHeight, m_rows);
    return Inside(static_cast<int>(m_column), static_cast<int>(m_row));
}

// The point and its cell change only once the next cell is accepted, so after a false result
// Column and Row still name the last cell visited.
bool CGridWalker::Step() {
    const PartitionRect cell = CurrentCell();
    int column = static_cast<int>(m_column), row = static_cast<int>(m_row);
    float t = -1;
    // The top or bottom edge first, then the right or left one.
    if (m_dy != 0) {
        const float edge = m_dy > 0 ? cell.y1 : cell.y0;
        const float hit = (edge - m_y) / m_dy;
        const float along = m_x + hit * m_dx;
        // A hit at distance 0 counts, which takes the walk through a corner in two steps: going up
        // and right, the first changes the row, and the next finds the right edge at distance 0
        // and changes the column.
        if (hit >= 0 && hit <= m_remaining && along >= cell.x0 && along <= cell.x1) {
            t = hit;
            row += m_dy > 0 ? -1 : 1;
        }
    }
    if (t < 0 && m_dx != 0) {
        const float edge = m_dx > 0 ? cell.x1 : cell.x0;
        const float hit = (edge - m_x) / m_dx;
        const float along = m_y + hit * m_dy;
        if (hit >= 0 && hit <= m_remaining && along >= cell.y0 && along <= cell.y1) {
            t = hit;
            column += m_dx > 0 ? 1 : -1;
        }
    }
    if (t < 0 || !Inside(column, row))
        return false;
    m_x += t * m_dx;
    m_y += t * m_dy;
    m_remaining -= t;
    m_column = static_cast<unsigned>(column);
    m_row = static_cast<unsigned>(row);
    return true;
}
