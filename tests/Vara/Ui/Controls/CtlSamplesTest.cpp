// The ready-made examples build and live through updates together, and
// the sample grid is sorted by its two key columns.

#include <gtest/gtest.h>

#include "Vara/Ui/Controls/CtlGridView.h"
#include "Vara/Ui/Controls/CtlSamples.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

// Builds the sample controls under one parent, runs five updates and then walks the grid's rows to
// check their order. The keys are read back from the cell frames, so the sorting is tested
// together with the lookup of a cell by row and column.
class CtlSamplesTest : public UiCtlTest {};

TEST_F(CtlSamplesTest, EveryExampleBuildsAndTheGridIsSortedByGroupThenNumber) {
    const uint32_t grid = CtlSampleGridView(m_parent, 1, 300);
    FrameSetPosSize(grid, Coord2f{0, 0}, Coord2f{400, 300});
    const uint8_t colors[3][3] = {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}};
    const uint32_t frames[] = {CtlSampleSelectionGrid(m_parent, 2, 10), CtlSamplePie(m_parent, 3),
                               CtlSampleStripedList(m_parent, 4, 5), CtlSampleDyeSwatches(m_parent, 5, colors, 3),
                               CtlSampleSlider(m_parent, 6, 0, 10, 3), CtlSampleQuantityInput(m_parent, 7, 1, 99, 5),
                               CtlSampleContentButton(m_parent, 8, nullptr),
                               CtlSampleIconTextButton(m_parent, 9, 4242, nullptr)};
    float x = 410;
    for (uint32_t f : frames) {
        // Stops at the first sample that was not built, before its id is used for placing.
        ASSERT_TRUE(FrameIsValid(f));
        FrameSetPosSize(f, Coord2f{x, 100}, Coord2f{200, 150});
        x += 10;
    }
    for (int i = 0; i < 5; ++i)
        FrameUpdate(0.05f, 0, 0);
    const CtlGridView* view = CtlGridViewGet(grid);
    uint32_t count = 0, lastGroup = 0, lastNumber = 0;
    // CTL_GRID_VIEW_NO_ROW asks for the first row when passed in and ends the walk when returned.
    for (uint32_t r = view->GetNextRow(CTL_GRID_VIEW_NO_ROW); r != CTL_GRID_VIEW_NO_ROW; r = view->GetNextRow(r)) {
        const uint32_t group = CtlSampleCellKey(view->GetColumnFrame(r, 1));
        const uint32_t number = CtlSampleCellKey(view->GetColumnFrame(r, 2));
        if (count) {
            ASSERT_GE(group, lastGroup);
            // Numbers are compared only within a group, as they may start low again in the next
            // one.
            if (group == lastGroup) {
                ASSERT_GE(number, lastNumber);
            }
        }
        lastGroup = group, lastNumber = number;
        ++count;
    }
    // An empty or short walk would pass the order checks, so the rows are counted too.
    EXPECT_EQ(count, 300u);
}

}  // namespace
