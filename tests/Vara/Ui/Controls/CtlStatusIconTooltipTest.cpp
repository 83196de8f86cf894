// The status icon's cells, measure and mouse input; the tooltips' late
// show, their width limit and their lifetime.

#include <gtest/gtest.h>

#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlStatusIcon.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

// Builds status icons and tooltips as frames under the fixture's parent, lets updates or text
// decoding run, and reads back their art, measures, opacity and children. Texts reach the controls
// in coded form: a string is registered under an id first and then encoded from that id. Art and
// opacity follow their settings only once Update has run, so most tests update between a change
// and the check that reads it.
class CtlStatusIconTest : public UiCtlTest {
protected:
    // The tooltip test depends on this placement: its pointer goes to (20, 20), inside the 32 by
    // 32 icon that starts at (10, 10).
    uint32_t MakeIcon() {
        const uint32_t icon = FrameCreate(m_parent, 0, 4, CtlStatusIconProc, nullptr);
        FrameSetPosSize(icon, Coord2f{10, 10}, Coord2f{32, 32});
        Update();
        Update();
        return icon;
    }
    // The cast is unchecked, so the id must belong to a frame created with CtlStatusIconProc.
    static CtlStatusIcon* Icon(uint32_t frameId) { return static_cast<CtlStatusIcon*>(FrameGetInstance(frameId)); }
};

TEST_F(CtlStatusIconTest, TheDefaultIndexShowsTheFirstCellOfTheSecondRow) {
    const uint32_t icon = MakeIcon();
    const std::vector<CtlArtPiece> pieces = Pieces(icon);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].files[0], CTL_STATUS_ICON_SHEET);
    const Rect2f r = CtlStatusIconTextureRect(4);
    // Cell (0, 1): x 16..48, y 80..112 from the top of a 256 sheet, t upward.
    EXPECT_FLOAT_EQ(r.x0, 16 / 256.0f);
    EXPECT_FLOAT_EQ(r.x1, 48 / 256.0f);
    // With t running upward the cell's top edge is the larger value: y1 = 1 - 80/256 = 0.6875, and
    // y0 = 1 - 112/256 = 0.5625.
    EXPECT_FLOAT_EQ(r.y1, 1 - 80 / 256.0f);
    EXPECT_FLOAT_EQ(r.y0, 1 - 112 / 256.0f);
    // Index 8 is one row of four cells below index 4, so its top edge moves down by 64, from 80 to
    // 144.
    const Rect2f last = CtlStatusIconTextureRect(8);  // cell (0, 2)
    EXPECT_FLOAT_EQ(last.y1, 1 - 144 / 256.0f);
    Icon(icon)->SetColor(0x80FF0000);
    Update();
    EXPECT_EQ(Pieces(icon)[0].color, 0x80FF0000u);
    // The count itself is the first index out of range, so this pins the exact upper bound.
    EXPECT_ASSERTION(Icon(icon)->SetStatus(CTL_STATUS_ICONS), "statusIcon < CTL_STATUS_ICONS");
}

TEST_F(CtlStatusIconTest, ItsKeyBindingFaceIsUnsupported) {
    InputBinding::IContextNotify* face = Icon(MakeIcon());
    constexpr const char* TEXT = "CtlStatusIcon does not listen to key bindings";
    EXPECT_ASSERTION(face->OnActionActivate(1), TEXT);
    EXPECT_ASSERTION(face->OnActionRelease(1), TEXT);
    EXPECT_ASSERTION(face->OnRecordStart(1, 0), TEXT);
    EXPECT_ASSERTION(face->OnRecordEnd(1, 0), TEXT);
    EXPECT_ASSERTION(face->OnRecordUpdate(1, 0), TEXT);
}

TEST_F(CtlStatusIconTest, ItShrinksToFitButNeverGrows) {
    const uint32_t icon = MakeIcon();
    // The tighter side limits both axes: room of 16 by 100 gives 16 by 16, and the icon stays
    // square.
    const Coord2f small = FrameMeasure(icon, Coord2f{16, 100});
    EXPECT_FLOAT_EQ(small.x, 16);
    EXPECT_FLOAT_EQ(small.y, 16);
    const Coord2f big = FrameMeasure(icon, Coord2f{100, 100});
    EXPECT_FLOAT_EQ(big.x, 32);
    EXPECT_FLOAT_EQ(big.y, 32);
}

TEST_F(CtlStatusIconTest, ATooltipTextMakesItTakeTheMouseAndShowTheTooltip) {
    m_strings.Set(0, 30, u"Ready");
    TArray<char16_t> text;
    TextSetBufferStr(&text, 30);
    const uint32_t icon = MakeIcon();
    // An empty text counts as no tooltip, just like the null further down: the icon takes no mouse
    // input.
    Icon(icon)->SetToolTip(u"");
    EXPECT_EQ(FrameGetMouseInput(icon), 0u);
    Icon(icon)->SetToolTip(text.begin());
    EXPECT_EQ(FrameGetMouseInput(icon), uint32_t{FRAME_MOUSE_HOVER});
    MoveTo(20, 20);
    Update();
    EXPECT_TRUE(FrameGetChild(icon, 0));
    Icon(icon)->SetToolTip(nullptr);
    EXPECT_EQ(FrameGetMouseInput(icon), 0u);
}

class CtlTooltipTest : public UiCtlTest {
protected:
    // The coded text is built from the id alone, so two texts in one test need two ids, as 42 and
    // 43 do below.
    TArray<char16_t> Text(uint32_t id, const std::u16string& text) {
        m_strings.Set(0, id, text);
        TArray<char16_t> coded;
        TextSetBufferStr(&coded, id);
        return coded;
    }
};

TEST_F(CtlTooltipTest, ATooltipIsHiddenUntilTheNextUpdate) {
    const TArray<char16_t> text = Text(40, u"Short");
    const uint32_t tooltip = CtlTooltipCreateText(m_parent, 7, CtlTooltipText{text.begin(), 0});
    ASSERT_TRUE(tooltip);
    EXPECT_FLOAT_EQ(FrameGetOpacity(tooltip), 0);
    Update();
    Update();
    EXPECT_FLOAT_EQ(FrameGetOpacity(tooltip), 1);
    // The dialog's own wipe still fades the page in.
    CtlDialogState state{};
    ASSERT_TRUE(CtlDialogGetState(tooltip, &state));
    EXPECT_EQ(state.wipeState, CTL_DIALOG_WIPE_OPENING);
    EXPECT_EQ(state.borderType, 3u);
    EXPECT_EQ(CtlArtFileId(state.base), CtlDialogBackgroundBaseFile(34));
    EXPECT_EQ(CtlArtFileId(state.mask2), CtlDialogBackgroundMaskFile(6));
    // The rectangle carries four margins, not corners. Only their sum is pinned, so 5 on each side
    // would pass.
    const Rect2f margins = CtlDialogGetContentRect(tooltip);
    EXPECT_FLOAT_EQ(margins.x0 + margins.y0 + margins.x1 + margins.y1, 20);
}

TEST_F(CtlTooltipTest, ALongTextWrapsAt350Units) {
    std::u16string words;
    for (int i = 0; i < 40; ++i)
        words += u"wrapping ";
    const TArray<char16_t> text = Text(41, words);
    const uint32_t tooltip = CtlTooltipCreateText(m_parent, 7, CtlTooltipText{text.begin(), 0});
    Decode();
    const uint32_t content = CtlTooltipGetContentFrame(tooltip);
    ASSERT_TRUE(content);
    const uint32_t host = CtlDialogGetPageFrame(tooltip);
    const Coord2f size = FrameMeasure(host, Coord2f{SIZE_LIMIT, SIZE_LIMIT});
    EXPECT_LE(size.x, CTL_TOOLTIP_MAX_WIDTH);
    // The content measured by itself has unlimited room and gives the unwrapped height; the host
    // applies the width limit, so being more than twice as high shows the wrap.
    EXPECT_GT(size.y, 2 * FrameMeasure(content, Coord2f{SIZE_LIMIT, SIZE_LIMIT}).y);
}

TEST_F(CtlTooltipTest, ATitledTooltipIsAsWideAsItsWiderText) {
    const TArray<char16_t> title = Text(42, u"A title");
    const TArray<char16_t> body = Text(43, u"A much longer body text");
    const uint32_t tooltip = CtlTooltipCreateCustom(m_parent, 7, title.begin(), body.begin(), 0);
    Decode();
    const uint32_t content = CtlTooltipGetContentFrame(tooltip);
    const Coord2f t = FrameMeasure(FrameGetChild(content, 0), Coord2f{SIZE_LIMIT, SIZE_LIMIT});
    const Coord2f b = FrameMeasure(FrameGetChild(content, 1), Coord2f{SIZE_LIMIT, SIZE_LIMIT});
    const Coord2f size = FrameMeasure(content, Coord2f{SIZE_LIMIT, SIZE_LIMIT});
    EXPECT_FLOAT_EQ(size.x, std::max(t.x, b.x));
    // Title and body are stacked with a gap of 10: two texts 12 high would give 34.
    EXPECT_FLOAT_EQ(size.y, t.y + 10 + b.y);
}

TEST_F(CtlTooltipTest, DestroyingTheContentRemovesTheTooltip) {
    const TArray<char16_t> text = Text(44, u"Gone");
    const uint32_t tooltip = CtlTooltipCreateText(m_parent, 7, CtlTooltipText{text.begin(), 0});
    // Destruction also works upward here: once the content is gone, the tooltip's id is no longer
    // valid.
    FrameDestroy(CtlTooltipGetContentFrame(tooltip));
    EXPECT_FALSE(FrameIsValid(tooltip));
}

TEST_F(CtlTooltipTest, AContentOnlyHostFadesItselfAndHasNoDialog) {
    const TArray<char16_t> text = Text(45, u"Bare");
    const uint32_t host =
        CtlTooltipCreateContent(m_parent, 8, CtlTooltipContent{0, CtlDialogTextProc, const_cast<char16_t*>(text.begin())});
    EXPECT_FALSE(FrameHasClass(host, CtlDialogProc));
    EXPECT_FLOAT_EQ(FrameGetOpacity(host), 0);
    // The host hides only itself while it waits; the parent must stay fully visible.
    EXPECT_FLOAT_EQ(FrameGetOpacity(m_parent), 1);
    Update();
    Update();
    EXPECT_FLOAT_EQ(FrameGetOpacity(host), 1);
}

}  // namespace
