#include "Services/Partition/Partition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "tests/Support/TestAssertion.h"

namespace {

using PartitionDeathTest = TestDataHome;

// The cells that hold the object, by walking every cell.
std::set<std::pair<unsigned, unsigned>> CellsOf(CPartition& grid, CPartitionObject* object) {
    std::set<std::pair<unsigned, unsigned>> out;
    for (unsigned row = 0; row < grid.Rows(); ++row) {
        for (unsigned column = 0; column < grid.Columns(); ++column) {
            TArray<CPartitionObject*> objects;
            grid.ObjectsIn(grid.Cell(column, row), &objects);
            for (CPartitionObject* o : objects) {
                if (o == object)
                    out.insert({column, row});
            }
        }
    }
    return out;
}

}  // namespace

TEST(Partition, EnterMoveAndLeave) {
    CPartition grid;
    grid.Create({0, 0, 1024, 1024}, 64, 1);
    EXPECT_EQ(grid.Columns(), 16u);
    EXPECT_EQ(grid.Rows(), 16u);
    CPartitionObject object;
    // Columns 2 to 4, rows 1 to 2 (row 0 at the top).
    grid.Enter(&object, {130, 1024 - 190, 310, 1024 - 70});
    EXPECT_EQ(CellsOf(grid, &object).size(), 6u);
    EXPECT_EQ(object.range, (PartitionCellRange{2, 1, 5, 3}));
    grid.Enter(&object, {130, 1024 - 190, 310, 1024 - 70});
    EXPECT_EQ(grid.MembershipCount(), 6u);
    grid.Enter(&object, {194, 1024 - 190, 374, 1024 - 70});
    EXPECT_EQ(object.range, (PartitionCellRange{3, 1, 6, 3}));
    const std::set<std::pair<unsigned, unsigned>> expected{{3, 1}, {4, 1}, {5, 1}, {3, 2}, {4, 2}, {5, 2}};
    EXPECT_EQ(CellsOf(grid, &object), expected);

    TArray<PartitionCell*> cells;
    grid.CellsIn({0, 0, 2, 16}, &cells);
    EXPECT_EQ(cells.Count(), 0u);
    grid.CellsIn({0, 0, 255, 255}, &cells);
    EXPECT_EQ(cells.Count(), 6u);
    EXPECT_EQ(cells[0]->rect.x0, 192.0f);
    EXPECT_EQ(cells[0]->rect.y1, 1024.0f - 64.0f);

    grid.Enter(&object, {2000, 2000, 2100, 2100});
    EXPECT_TRUE(CellsOf(grid, &object).empty());
    EXPECT_EQ(grid.MembershipCount(), 0u);
}

// Random moves and removals against a model of every cell's objects in the
// order they entered it.
TEST(Partition, RandomMovesKeepExactMembershipsInArrivalOrder) {
    std::mt19937 rng(8);
    CPartition grid;
    grid.Create({-100, -100, 412, 412}, 32, 1);
    CPartitionObject objects[20];
    std::vector<std::vector<CPartitionObject*>> model(grid.Columns() * grid.Rows());
    auto cellsOf = [](const PartitionCellRange& range) {
        std::set<std::pair<unsigned, unsigned>> cells;
        for (unsigned row = range.y0; row < range.y1; ++row) {
            for (unsigned column = range.x0; column < range.x1; ++column)
                cells.insert({column, row});
        }
        return cells;
    };
    for (int step = 0; step < 3000; ++step) {
        CPartitionObject& object = objects[rng() % 20];
        const std::set<std::pair<unsigned, unsigned>> before = cellsOf(object.range);
        if (rng() % 10 == 0) {
            grid.Remove(&object);
        } else {
            const float x = static_cast<float>(static_cast<int>(rng() % 700) - 200);
            const float y = static_cast<float>(static_cast<int>(rng() % 700) - 200);
            const float w = static_cast<float>(1 + rng() % 120), h = static_cast<float>(1 + rng() % 120);
            grid.Enter(&object, {x, y, x + w, y + h});
        }
        const std::set<std::pair<unsigned, unsigned>> after = cellsOf(object.range);
        for (const auto& [column, row] : before) {
            if (!after.count({column, row})) {
                std::vector<CPartitionObject*>& cell = model[row * grid.Columns() + column];
                cell.erase(std::find(cell.begin(), cell.end(), &object));
            }
        }
        for (const auto& [column, row] : after) {
            if (!before.count({column, row}))
                model[row * grid.Columns() + column].push_back(&object);
        }
        ASSERT_EQ(CellsOf(grid, &object), after) << step;
        if (step % 100 == 0) {
            unsigned memberships = 0;
            for (unsigned row = 0; row < grid.Rows(); ++row) {
                for (unsigned column = 0; column < grid.Columns(); ++column) {
                    TArray<CPartitionObject*> found;
                    grid.ObjectsIn(grid.Cell(column, row), &found);
                    const std::vector<CPartitionObject*>& expected = model[row * grid.Columns() + column];
                    ASSERT_EQ(std::vector<CPartitionObject*>(found.begin(), found.end()), expected) << step;
                    memberships += found.Count();
                }
            }
            ASSERT_EQ(grid.MembershipCount(), memberships);
        }
    }
    grid.Create({0, 0, 64, 64}, 32, 1);  // again: every object leaves
    EXPECT_EQ(grid.MembershipCount(), 0u);
}

TEST(Partition, WalkerSteps) {
    CGridWalker walker;
    walker.Init({0, 0, 300, 300}, 3, 3);
    // A horizontal segment across three cells.
    ASSERT_TRUE(walker.Start(50, 150, 250, 150));
    EXPECT_EQ(walker.Column(), 0u);
    EXPECT_EQ(walker.Row(), 1u);
    ASSERT_TRUE(walker.Step());
    EXPECT_EQ(walker.Column(), 1u);
    ASSERT_TRUE(walker.Step());
    EXPECT_EQ(walker.Column(), 2u);
    EXPECT_FALSE(walker.Step());
    // Upwards is towards row 0.
    ASSERT_TRUE(walker.Start(150, 50, 150, 250));
    EXPECT_EQ(walker.Row(), 2u);
    ASSERT_TRUE(walker.Step());
    EXPECT_EQ(walker.Row(), 1u);
    // From outside: pointing away fails, pointing in starts at the entry cell.
    EXPECT_FALSE(walker.Start(-50, 150, -200, 150));
    EXPECT_FALSE(walker.Start(-50, 150, -50, 150));
    ASSERT_TRUE(walker.Start(-50, 250, 400, 250));
    EXPECT_EQ(walker.Column(), 0u);
    EXPECT_EQ(walker.Row(), 0u);
    const PartitionRect cell = walker.CurrentCell();
    EXPECT_EQ(cell.y1, 300.0f);
    // A sub-range ends the walk at its edge.
    walker.SetSubRange({0, 0, 2, 3});
    ASSERT_TRUE(walker.Start(50, 150, 250, 150));
    ASSERT_TRUE(walker.Step());
    EXPECT_FALSE(walker.Step());
}

// Bounds without extent (a damaged file's) give no cell number: the walk
// starts in the first cell and ends there, as a sanitized run checks.
TEST(Partition, AWalkerOverBoundsWithoutExtentStartsInItsFirstCell) {
    CGridWalker walker;
    walker.Init({100, 100, 100, 100}, 4, 4);
    ASSERT_TRUE(walker.Start(100, 100, 100, 100));
    EXPECT_EQ(walker.Column(), 0u);
    EXPECT_EQ(walker.Row(), 0u);
    EXPECT_FALSE(walker.Step());
    walker.Init({0, 0, INFINITY, INFINITY}, 2, 2);
    ASSERT_TRUE(walker.Start(1, 1, 5, 5));
    EXPECT_EQ(walker.Column(), 0u);
}

TEST_F(PartitionDeathTest, Misuse) {
    EXPECT_ASSERTION(CPartition().Create({0, 0, 1024, 1024}, 48, 1), "MathIsPow2(chunkSize)");
    EXPECT_ASSERTION(CPartition().Create({0, 0, 4096, 64}, 8, 1), "m_dims.x < 256");
    EXPECT_ASSERTION(
        {
            CPartition grid;
            CPartitionObject object;
            grid.Enter(&object, {0, 0, 1, 1});
        },
        "m_created");
}

// Ranges start at the cell a rect's low edge lies in and end after the cell
// its high edge reaches into: an edge exactly on a cell border takes no
// further cell, one just past it does.
TEST(Partition, CellRangesOnAndAroundCellBorders) {
    CPartition grid;
    grid.Create({0, 0, 1024, 1024}, 64, 1);
    struct Case {
        PartitionRect rect;
        PartitionCellRange range;
    };
    const Case cases[] = {
        {{64, 1024 - 128, 128, 1024 - 64}, {1, 1, 2, 2}},
        {{63.5f, 1024 - 128.5f, 128.5f, 1024 - 64}, {0, 1, 3, 3}},
        {{0.25f, 0.25f, 0.75f, 0.75f}, {0, 15, 1, 16}},
        {{-50, -50, 2000, 2000}, {0, 0, 16, 16}},
        {{1000, 1000, 1024, 1024}, {15, 0, 16, 1}},
        {{2000, 2000, 2100, 2100}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid.CellRangeOf(c.rect), c.range) << c.rect.x0 << " " << c.rect.y0;
}
