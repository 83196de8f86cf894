// The grid select popup over plain entry frames: entries and their codes,
// the selected entry in the grid or as the face, the background's pieces
// and the side it opens to, the hit area and the owner's report of a click.

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Widgets/Common/GridSelect/GridSelect.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

using namespace Ui;

// An entry of 40 x 20: the grid's cells take its aspect.
void GridTestEntryProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        FrameDefaultProc(hdr, in, out);
        *static_cast<FrameMeasureRecord*>(in)->nativeSize = Coord2f{40, 20};
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

struct GridOwner final : IGridSelectNotify {
    void OnEntryChosen(uint32_t grid, uint32_t code) override { chosen.emplace_back(grid, code); }
    std::vector<std::pair<uint32_t, uint32_t>> chosen;
};

class GridSelectTest : public UiCtlTest {
protected:
    // A 43-unit widget whose centre is at the height given (the test's
    // screen is 768 high).
    GridSelect* Make(float centreY, uint32_t style) {
        GridSelect* grid = CtlInstanceCreateChild<GridSelect>(m_parent, 0, 3, &m_owner);
        grid->SetStyle(style);
        FrameSetPosSize(grid->m_frameId, Coord2f{400, centreY - 21.5f}, Coord2f{43, 43});
        return grid;
    }
    GridOwner m_owner;
};

TEST_F(GridSelectTest, EntriesTakeTheirCodesInOrderAndAClickReportsItsCode) {
    GridSelect* grid = Make(100, 0);
    for (uint32_t code : {7u, 3u, 9u})
        EXPECT_NE(grid->AddEntry(0, code, GridTestEntryProc, nullptr, false), 0u);
    Update();
    EXPECT_EQ(grid->GetEntryCount(), 3u);
    // Entry i is child i + 1.
    EXPECT_EQ(FrameGetChildCode(grid->GetEntryFrame(9)), 3u);
    GridSelectEntryClicked(grid->GetEntryFrame(3));
    EXPECT_EQ(m_owner.chosen, (std::vector<std::pair<uint32_t, uint32_t>>{{grid->m_frameId, 3}}));
    // Four columns of 43 wide cells 7 apart, centred on the widget; the
    // rows start one inset past the start piece, each cell at the entry's
    // aspect (20 / 40 of 43).
    const Rect2f first = FrameGetRect(grid->GetEntryFrame(7)), second = FrameGetRect(grid->GetEntryFrame(3));
    EXPECT_FLOAT_EQ(second.x0 - first.x0, 50);
    EXPECT_FLOAT_EQ(first.x0, 21.5f - (4 * 43 + 3 * 7) / 2.0f);
    EXPECT_FLOAT_EQ(first.y1 - first.y0, 21.5f);
    EXPECT_FLOAT_EQ(first.y0, grid->GetPieces()[0].y0 + 10);
    EXPECT_ASSERTION(grid->AddEntry(0, 3, GridTestEntryProc, nullptr, false),
                     "m_entryCodes.IndexOf(entryCode) == MAX_UNSIGNED");
    EXPECT_ASSERTION(grid->GetEntryFrame(4), "entryIndex != MAX_UNSIGNED");
    EXPECT_ASSERTION(grid->SetStyle(GRID_SELECT_STYLES), "style < GRID_SELECT_STYLES");
}

TEST_F(GridSelectTest, TheSelectedEntryStaysInTheGridHalfSeenOrBecomesTheFaceByStyle) {
    const struct {
        uint32_t style;
        bool face;
    } cases[] = {{0, false}, {6, false}, {2, true}, {3, true}};
    for (const auto& c : cases) {
        GridSelect* grid = Make(100, c.style);
        grid->AddEntry(0, 0, GridTestEntryProc, nullptr, false);
        const uint32_t selected = grid->AddEntry(0, 1, GridTestEntryProc, nullptr, true);
        Update();
        EXPECT_EQ(grid->GetSelected(), 1) << c.style;
        EXPECT_EQ(FrameIsEnabled(selected), c.face) << c.style;
        EXPECT_FLOAT_EQ(FrameGetOpacity(selected), c.face ? 1.0f : 0.5f) << c.style;
        EXPECT_EQ(grid->GridEntryCount(), c.face ? 1u : 2u) << c.style;
        if (c.face) {
            // The face sits on the widget, moved by the face offset.
            const Rect2f r = FrameGetRect(selected);
            EXPECT_FLOAT_EQ((r.x0 + r.x1) / 2, 21.5f - 1) << c.style;
            EXPECT_FLOAT_EQ((r.y0 + r.y1) / 2, 21.5f) << c.style;
        }
        FrameDestroy(grid->m_frameId);
    }
}

TEST_F(GridSelectTest, TheBandOpensUpwardsInTheLowerHalfAndMirroredInTheUpper) {
    // No entries: room for one row of the face's height, less the end trim.
    GridSelect* low = Make(100, 0);
    Update();
    const Rect2f* p = low->GetPieces();
    EXPECT_FALSE(low->IsMirrored());
    EXPECT_FLOAT_EQ(p[1].y1 - p[1].y0, 43 - 40);
    EXPECT_FLOAT_EQ(p[0].y0, 21.5f - 21.5f - 10);
    EXPECT_GT(p[2].y0, p[0].y0);
    EXPECT_FLOAT_EQ(p[0].x1 - p[0].x0, 256);
    Update();  // drawn at its place
    std::vector<uint32_t> files;
    for (const CtlArtPiece& piece : Pieces(low->m_frameId))
        files.push_back(piece.files[0]);
    EXPECT_EQ(files, (std::vector<uint32_t>{198414, 198415, 198416}));
    // Five entries of the entry's aspect take two rows: 2 x 21.5 + 7 - 40.
    for (uint32_t code = 0; code < 5; ++code)
        low->AddEntry(0, code, GridTestEntryProc, nullptr, false);
    Update();
    EXPECT_FLOAT_EQ(low->GetPieces()[1].y1 - low->GetPieces()[1].y0, 2 * 21.5f + 7 - 40);
    // The same widget in the upper half: the band goes down from it.
    GridSelect* high = Make(600, 0);
    Update();
    EXPECT_TRUE(high->IsMirrored());
    EXPECT_LT(high->GetPieces()[2].y1, high->GetPieces()[0].y1);
    EXPECT_FLOAT_EQ(high->GetPieces()[0].y1, 21.5f + 21.5f + 10);
}

TEST_F(GridSelectTest, ThePopupTakesPointsOverItsBandsInnerWidthOnly) {
    GridSelect* grid = Make(100, 0);
    for (uint32_t code = 0; code < 4; ++code)
        grid->AddEntry(0, code, GridTestEntryProc, nullptr, false);
    Update();
    const Rect2f middle = grid->GetPieces()[1];
    const float y = (middle.y0 + middle.y1) / 2;
    const Rect2f screen = FrameGetScreenRect(grid->m_frameId);
    const auto hits = [&](float localX) {
        return FrameHitTest(grid->m_frameId, Coord2f{screen.x0 + localX, screen.y0 + y});
    };
    // The band is 256 wide, 216 of it counts: 20 off each edge.
    EXPECT_EQ(hits(middle.x0 + 19), 0u);
    EXPECT_EQ(hits(middle.x0 + 21), 1u);
    EXPECT_EQ(hits(middle.x1 - 21), 1u);
    EXPECT_EQ(hits(middle.x1 - 19), 0u);
}

}  // namespace
