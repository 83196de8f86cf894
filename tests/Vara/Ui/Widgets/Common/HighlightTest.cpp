// The drawing widgets laid over and under lists and slots: the entry
// highlight's wipe, the slot highlight's strips, the borders and the list
// background's fill.

#include <gtest/gtest.h>

#include "Engine/Controls/CtlMsg.h"
#include "Vara/Ui/Widgets/Common/EntryHighlighter/EntryHighlighter.h"
#include "Vara/Ui/Widgets/Common/ListBackground/ListBackground.h"
#include "Vara/Ui/Widgets/Common/ScalableBorder/ScalableBorder.h"
#include "Vara/Ui/Widgets/Common/SlotHighlight/SlotHighlight.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

using namespace Ui;

class HighlightTest : public UiCtlTest {
protected:
    template <class T>
    T* Make(Coord2f size, uint32_t code) {
        T* widget = CtlInstanceCreateChild<T>(m_parent, 0, code, nullptr);
        FrameSetPosSize(widget->m_frameId, Coord2f{10, 10}, size);
        // Two updates: the first places the frame at its new size, the second lets the widget draw
        // at that place, so tests can read its pieces straight away.
        Update();
        Update();
        return widget;
    }
    // Heights grow upwards, so y0 is the bottom edge and y1 the top.
    static void ExpectRect(const Rect2f& r, float x0, float y0, float x1, float y1, const char* what) {
        EXPECT_FLOAT_EQ(r.x0, x0) << what;
        EXPECT_FLOAT_EQ(r.y0, y0) << what;
        EXPECT_FLOAT_EQ(r.x1, x1) << what;
        EXPECT_FLOAT_EQ(r.y1, y1) << what;
    }
};

TEST_F(HighlightTest, TheEntryHighlightWipesInForAnEntryAndRestartsForAnother) {
    auto* bar = Make<EntryHighlighter>(Coord2f{256, 32}, 3);
    // The message must end in the same state as a direct SetEntry, which the rest of the test
    // uses.
    FrameSendMsg(bar->m_frameId, ENTRY_HIGHLIGHTER_MSG_SET_ENTRY, CtlMsgValue(7), nullptr);
    EXPECT_EQ(bar->GetEntry(), 7u);
    EXPECT_FLOAT_EQ(bar->GetAppear().current, 0);
    EXPECT_FLOAT_EQ(bar->GetAppear().target, 1);
    for (int i = 0; i < 3; ++i)
        Step(0.05f);
    // 0.15 s in, the wipe is neither at its start nor done, so a wrong restart or a jump to the
    // end would show in the checks that follow.
    const float partway = bar->GetAppear().current;
    EXPECT_GT(partway, 0);
    EXPECT_LT(partway, 1);
    bar->SetEntry(7);  // the same entry: nothing changes
    EXPECT_FLOAT_EQ(bar->GetAppear().current, partway);
    bar->SetEntry(8);
    EXPECT_FLOAT_EQ(bar->GetAppear().current, 0);

    // Entry 0 stands for no entry: the leave animation starts from 1 while the wipe is sent back
    // to 0.
    bar->SetEntry(0);
    EXPECT_FLOAT_EQ(bar->GetLeave().current, 1);
    EXPECT_FLOAT_EQ(bar->GetAppear().target, 0);
    bar->SetEntry(9);
    // Brings the wipe to its end without any step of time, so the drawn bar is checked in its
    // final state and the wipe reads 1 below.
    bar->FinishAnimation();
    Update();
    const std::vector<CtlArtPiece> pieces = Pieces(bar->m_frameId);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].kind, ENTRY_HIGHLIGHTER_SHADER);
    EXPECT_EQ(pieces[0].files[0], ENTRY_HIGHLIGHTER_FILES[0]);
    EXPECT_EQ(pieces[0].files[1], ENTRY_HIGHLIGHTER_FILES[1]);
    EXPECT_FLOAT_EQ(bar->GetAppear().current, 1);
    EXPECT_ASSERTION(FrameSendMsg(bar->m_frameId, 79, nullptr, nullptr),
                     "No valid case for switch variable 'hdr.msgId'");
}

TEST_F(HighlightTest, ASlotHighlightFramesTheSlotOutsideOrInside) {
    SlotHighlightQuad q[8];
    SlotHighlightQuads(Coord2f{64, 48}, SLOT_HIGHLIGHT_OUTSIDE, 4, q);
    // Outside, the strips lie around the 64 x 48 slot: with thickness 4 they reach from -4 to 68
    // across and from -4 to 52 up. The corners are 4 x 4 and the edges run the slot's full length
    // between them.
    ExpectRect(q[0].target, -4, 48, 0, 52, "top left");
    ExpectRect(q[2].target, 64, -4, 68, 0, "bottom right");
    ExpectRect(q[4].target, 0, 48, 64, 52, "top");
    ExpectRect(q[5].target, 64, 0, 68, 48, "right");
    // The right edge is drawn as a lying strip of its length turned about
    // the strip's centre.
    ExpectRect(q[5].model, 66 - 24, 22, 66 + 24, 26, "right model");
    // The strip is 48 x 4 about the centre (66, 24); a quarter turn makes it 4 x 48, which is just
    // the target of the right edge.
    EXPECT_FLOAT_EQ(q[5].rotation, -3.14159265f / 2);
    EXPECT_EQ(q[0].file, SLOT_HIGHLIGHT_CORNER_OUTSIDE_FILE);
    EXPECT_EQ(q[4].file, SLOT_HIGHLIGHT_EDGE_FILE);

    SlotHighlightQuads(Coord2f{64, 48}, SLOT_HIGHLIGHT_INSIDE, 4, q);
    // Inside, the thickness is taken from the slot itself: the corner covers 48 - 4 to 48, and the
    // bottom edge is shortened to 4 to 60 so that it does not overlap the corners.
    ExpectRect(q[0].target, 0, 44, 4, 48, "inside top left");
    ExpectRect(q[7].target, 4, 0, 60, 4, "inside bottom");
    EXPECT_EQ(q[0].file, SLOT_HIGHLIGHT_CORNER_INSIDE_FILE);

    auto* slot = Make<SlotHighlight>(Coord2f{64, 48}, 4);
    EXPECT_TRUE(Pieces(slot->m_frameId).empty());  // no thickness yet
    slot->SetHighlight(SLOT_HIGHLIGHT_OUTSIDE, 0xFFFFCC00, 4);
    Update();
    EXPECT_EQ(Pieces(slot->m_frameId).size(), 8u);
    EXPECT_ASSERTION(slot->SetHighlight(SLOT_HIGHLIGHT_OUTSIDE, 0xFFFFCC00, 0), "0.0f < highlightThickness");
}

TEST_F(HighlightTest, BordersDrawOnlyWithArtAndFillTheirRoom) {
    auto* border = Make<ScalableBorder>(Coord2f{200, 100}, 5);
    EXPECT_TRUE(Pieces(border->m_frameId).empty());
    // The border asks for the full width it is offered rather than a size of its own.
    EXPECT_FLOAT_EQ(FrameMeasure(border->m_frameId, Coord2f{300, 120}).x, 300);
    const std::u16string art = CtlArtFileName(197167).chars;
    border->SetBorder(art.c_str(), Coord2f{64, 64}, 12);
    Update();
    ASSERT_EQ(Pieces(border->m_frameId).size(), 1u);
    EXPECT_EQ(Pieces(border->m_frameId)[0].files[0], 197167u);
    EXPECT_ASSERTION(border->SetThickness(0), "thickness > 0");
    // Unlike a zero thickness, zero dimensions pass the setter and assert only at the next update.
    // This stays last, since the border is left with dimensions it cannot draw.
    border->SetArtworkDims(Coord2f{0, 0});
    EXPECT_ASSERTION(Update(), "artworkDims.x != 0.0f && artworkDims.y != 0.0f");
}

TEST_F(HighlightTest, AListBackgroundShowsItsArtAtNaturalSizeAndRevealsToTheCoveredShare) {
    const std::u16string a = CtlArtFileName(197272).chars, b = CtlArtFileName(197273).chars;
    ListBackgroundDesc desc{{a.c_str(), b.c_str(), nullptr}, 512, 256, 0};
    // Created through its proc and not by Make, which passes no description.
    const uint32_t frameId = FrameCreate(m_parent, 0, 6, ListBackgroundProc, &desc);
    FrameSetPosSize(frameId, Coord2f{10, 10}, Coord2f{300, 400});
    Update();
    Update();
    auto* background = static_cast<ListBackground*>(FrameGetInstance(frameId));
    EXPECT_FLOAT_EQ(background->GetFill().x, 0.5859375f);
    // The share is the frame's size over the art's, capped at 1: 300 / 512 = 0.5859375 across,
    // while 400 / 256 is over 1.
    EXPECT_FLOAT_EQ(background->GetFill().y, 1);
    EXPECT_FLOAT_EQ(background->GetHorizontal().current, 0.5859375f);  // no reveal: at once
    const std::vector<CtlArtPiece> pieces = Pieces(frameId);
    ASSERT_EQ(pieces.size(), 1u);
    // The art keeps its height of 256 and hangs from the top of the frame, so it starts at 400 -
    // 256 = 144.
    ExpectRect(pieces[0].rect, 0, 144, 300, 400, "model");

    // A reveal from 1 eases toward the new share.
    desc.revealStart = 1;
    FrameSendMsg(frameId, LIST_BACKGROUND_MSG_SET, &desc, nullptr);
    FrameSetPosSize(frameId, Coord2f{10, 10}, Coord2f{256, 128});
    Update();
    // 256 of 512 and 128 of 256 are both a half. After one update the reveal has left 1 but not
    // yet arrived.
    EXPECT_FLOAT_EQ(background->GetHorizontal().target, 0.5f);
    EXPECT_GT(background->GetHorizontal().current, 0.5f);
    // 2 s of steps, enough for both directions to settle exactly on the target.
    for (int i = 0; i < 40; ++i)
        Step(0.05f);
    EXPECT_FLOAT_EQ(background->GetHorizontal().current, 0.5f);
    EXPECT_FLOAT_EQ(background->GetVertical().current, 0.5f);

    int owner = 0;
    CtlCreateParam param{&owner, 0};
    // The preset style with a CtlCreateParam in place of a description is refused by an assertion.
    EXPECT_ASSERTION(FrameCreate(m_parent, FRAME_STYLE_INSTANCE_PRESET, 7, ListBackgroundProc, &param), "0");
}

}  // namespace
