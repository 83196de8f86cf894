// The game dialog: its wipes and fade, close requests, the close key, the
// hit areas, measuring, placement, saved layouts and the chrome it draws.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

// Takes single dialogs through opening, closing, resizing, saving and drawing, and compares their
// state with worked values. MakeDialog creates the dialog with a recording test page, Step moves
// the wipe time forward, and Update settles layout and drawing before rects or pieces are read.
// Results come from the dialog's state, the recorded page messages and sounds, the layout store
// and the list of drawn pieces. Closing is a process rather than a single call: the page is asked,
// then told, the wipe runs, and the frame goes only at its end, unless it is destroyed directly.
class CtlDialogTest : public UiCtlTest {};

TEST_F(CtlDialogTest, AClosedRightAfterCreationFadesOutTellsThePageAndGoes) {
    const uint32_t dialog = MakeDialog(0);
    EXPECT_EQ(State(dialog).wipeState, CTL_DIALOG_WIPE_OPENING);
    // False here means that the frame was not closed on the spot; it lives on to play its closing
    // wipe.
    EXPECT_FALSE(FrameClose(dialog));
    // The page is asked first, then told.
    EXPECT_EQ(g_pageMsgs, (std::vector<uint32_t>{CTL_DIALOG_PAGE_CLOSE_REQUEST, CTL_DIALOG_PAGE_CLOSING}));
    EXPECT_EQ(State(dialog).wipeState, CTL_DIALOG_WIPE_CLOSING);
    // A closing dialog takes no mouse input, so nothing in it can be clicked while it fades.
    EXPECT_EQ(FrameGetMouseInput(dialog), 0u);
    // A second request changes nothing.
    EXPECT_FALSE(FrameClose(dialog));
    EXPECT_EQ(g_pageMsgs.size(), 2u);
    Step(0.2f);
    ASSERT_TRUE(FrameIsValid(dialog));
    // The two steps add up to 0.4 s, past the 0.35 s wipe; after the first 0.2 s the dialog had to
    // be alive still.
    Step(0.2f);
    EXPECT_EQ(g_pageMsgs, (std::vector<uint32_t>{CTL_DIALOG_PAGE_CLOSE_REQUEST, CTL_DIALOG_PAGE_CLOSING,
                                                 CTL_DIALOG_PAGE_CLOSED}));
    EXPECT_FALSE(FrameIsValid(dialog));
}

TEST_F(CtlDialogTest, ToggledTwiceItClosesThenReopens) {
    const uint32_t dialog = MakeDialog(0);
    Step(0.5f);
    EXPECT_EQ(State(dialog).wipeState, CTL_DIALOG_WIPE_OPEN);
    // Child code 5 under the same parent is the slot MakeDialog filled, so this call finds the
    // existing dialog, starts its closing and returns its id instead of creating a second one.
    const uint32_t again = CtlDialogCreateOrToggle(m_parent, 0, 5, 0, UiTestPageProc, nullptr);
    EXPECT_EQ(again, dialog);
    EXPECT_EQ(State(dialog).wipeState, CTL_DIALOG_WIPE_CLOSING);
    Step(0.1f);
    CtlDialogToggleClose(dialog);
    EXPECT_EQ(State(dialog).wipeState, CTL_DIALOG_WIPE_OPENING);
    // Reopening sends the page no message of its own, and the closed message is missing because
    // the wipe never reached its end.
    EXPECT_EQ(g_pageMsgs, (std::vector<uint32_t>{CTL_DIALOG_PAGE_CLOSE_REQUEST, CTL_DIALOG_PAGE_CLOSING}));
    Step(0.5f);
    EXPECT_TRUE(FrameIsValid(dialog));
    EXPECT_EQ(State(dialog).wipeState, CTL_DIALOG_WIPE_OPEN);
    EXPECT_EQ(FrameGetMouseInput(dialog), 0x11Fu);
}

// Reopened half-way through its closing wipe, the dialog wipes back from
// where it was instead of starting over from nothing.
TEST_F(CtlDialogTest, ReopenedWhileClosingItFadesBackFromWhereItWas) {
    const uint32_t dialog = MakeDialog(0, Coord2f{512, 400});
    Step(1);
    FrameClose(dialog);
    Step(0.05f);
    // At 512 wide the fade out takes 0.175 s, so after 0.05 s about 1 - 0.05 / 0.175 = 0.71 is
    // left. The two bounds make sure the dialog really is part-way.
    const float before = State(dialog).fade;
    ASSERT_GT(before, 0.2f);
    ASSERT_LT(before, 0.9f);
    CtlDialogToggleClose(dialog);
    Step(0.01f);
    EXPECT_GE(State(dialog).fade, before);
    EXPECT_GE(FrameGetOpacity(CtlDialogGetPageFrame(dialog)), before);
    // Only the 0.05 s already wiped away has to be undone, so 0.01 + 0.05 s is enough to be fully
    // open again; a wipe started from nothing would need 0.35 s.
    Step(0.05f);
    EXPECT_EQ(State(dialog).wipeState, CTL_DIALOG_WIPE_OPEN);
    EXPECT_FLOAT_EQ(State(dialog).fade, 1);
}

// Fade of the chrome and the children at moments of the default 0.35 s
// wipes: wide dialogs fade in late and out early, narrow ones at once.
TEST_F(CtlDialogTest, TheFadeFollowsTheWipeByTheDialogsWidth) {
    struct Case {
        float width;
        bool closing;
        float at;
        float fade;
    };
    // At 1024 wide the opening fade fills the last 0.2 s of the wipe, so 0.25 s gives (0.25 -
    // 0.15) / 0.2 = 0.5, and the closing fade fills the first 0.2 s. At 512 wide both fades run
    // over the first 0.175 s, so 0.0875 s is half-way.
    const Case cases[] = {
        {1024, false, 0.10f, 0.0f}, {1024, false, 0.25f, 0.5f}, {1024, false, 0.35f, 1.0f},
        {1024, true, 0.10f, 0.5f},  {1024, true, 0.20f, 0.0f},  {512, false, 0.0875f, 0.5f},
        {512, false, 0.175f, 1.0f}, {512, true, 0.0875f, 0.5f}, {512, true, 0.175f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << (c.closing ? " closing " : " opening ") << c.at);
        const uint32_t dialog = MakeDialog(0, Coord2f{c.width, 400}, Coord2f{0, 100});
        if (c.closing) {
            // The opening has to be over first; otherwise the closing would start from a partly
            // faded dialog and the expected values would not hold.
            Step(1);
            FrameClose(dialog);
        }
        // Two steps, so that the dialog's arrange has run before the wipe moves.
        Step(c.at / 2);
        Step(c.at / 2);
        EXPECT_NEAR(State(dialog).fade, c.fade, 1e-3);
        EXPECT_NEAR(FrameGetOpacity(CtlDialogGetPageFrame(dialog)), c.fade, 1e-3);
        FrameDestroy(dialog);
        Update();
    }
}

TEST_F(CtlDialogTest, AMinimumOpacityOfOneKeepsItOpaqueThroughBothWipes) {
    const uint32_t dialog = MakeDialog(0, Coord2f{1024, 400}, Coord2f{0, 100});
    // The third value is the start delay and the last one the minimum opacity, here 1.
    CtlDialogSetWipeParams(dialog, CtlDialogWipeParams{0.35f, 0.35f, 0, 0.2f, 1});
    // The steps add up: the checks fall at 0, 0.1 and 0.4 s, the last one past the end of the
    // opening wipe.
    for (float t : {0.0f, 0.1f, 0.3f}) {
        Step(t);
        EXPECT_FLOAT_EQ(State(dialog).fade, 1);
    }
    FrameClose(dialog);
    // Without the minimum, a dialog this wide would be at half opacity 0.1 s into its closing.
    Step(0.1f);
    EXPECT_FLOAT_EQ(State(dialog).fade, 1);
    EXPECT_FLOAT_EQ(FrameGetOpacity(CtlDialogGetPageFrame(dialog)), 1);
}

TEST_F(CtlDialogTest, AStartDelayHoldsTheWipe) {
    const uint32_t dialog = MakeDialog(0, Coord2f{512, 400});
    CtlDialogSetWipeParams(dialog, CtlDialogWipeParams{0.35f, 0.35f, 0.5f, 0.2f, 0});
    Step(0.4f);
    EXPECT_FLOAT_EQ(State(dialog).inTween, 0);
    Step(0.275f);  // 0.1 s of delay left, then 0.175 s of wipe
    // The part of a step that is left after the delay goes into the wipe: 0.175 of 0.35 s is one
    // half.
    EXPECT_NEAR(State(dialog).inTween, 0.5f, 1e-3);
}

TEST_F(CtlDialogTest, APageNotificationOfTwoDestroysAtOnceAndOthersReachTheParent) {
    const uint32_t dialog = MakeDialog(0);
    const uint32_t page = CtlDialogGetPageFrame(dialog);
    FrameNotify(page, 7, 42, nullptr);
    ASSERT_EQ(g_ctlNotices.size(), 1u);
    EXPECT_EQ(g_ctlNotices[0].id, 7u);
    EXPECT_EQ(g_ctlNotices[0].value, 42u);
    // The parent sees the notification under the dialog's own child code, 5, with the page's id
    // and value unchanged.
    EXPECT_EQ(g_ctlNotices[0].childCode, 5u);
    // Destroying the page takes the dialog with it at once, with no closing wipe and no step in
    // between.
    FrameDestroy(page);
    EXPECT_FALSE(FrameIsValid(dialog));
}

TEST_F(CtlDialogTest, APageThatDoesNotHandleItsCloseClosesTheDialog) {
    const uint32_t dialog = MakeDialog(0);
    EXPECT_FALSE(FrameClose(CtlDialogGetPageFrame(dialog)));
    EXPECT_EQ(State(dialog).wipeState, CTL_DIALOG_WIPE_CLOSING);
}

TEST_F(CtlDialogTest, ControlMessagesOfOthersReachThePage) {
    const uint32_t dialog = MakeDialog(0);
    FrameSendMsg(dialog, 0x31699999u, nullptr, nullptr);  // not the dialog's own
    // The list holds this message alone, so creating the dialog had sent the page nothing that is
    // recorded.
    EXPECT_EQ(g_pageMsgs, (std::vector<uint32_t>{0x31699999u}));
}

TEST_F(CtlDialogTest, TheCloseKeyWorksOnlyWhileItsFlagIsSet) {
    const uint32_t dialog = MakeDialog(CTL_DIALOG_STYLE_CLOSE_KEY);
    EXPECT_FALSE(State(dialog).closeKey);
    Press(CTL_DIALOG_CLOSE_KEY);
    // The key was pressed with the flag off, so the opening simply goes on.
    EXPECT_EQ(State(dialog).wipeState, CTL_DIALOG_WIPE_OPENING);
    SetFlag(UI_FLAG_CLOSE_KEY, true);
    EXPECT_TRUE(State(dialog).closeKey);
    SetFlag(UI_FLAG_CLOSE_KEY, false);
    EXPECT_FALSE(State(dialog).closeKey);
    SetFlag(UI_FLAG_CLOSE_KEY, true);
    Press(CTL_DIALOG_CLOSE_KEY);
    EXPECT_EQ(State(dialog).wipeState, CTL_DIALOG_WIPE_CLOSING);
    // A closing dialog has no close key.
    EXPECT_FALSE(State(dialog).closeKey);
    // A dialog without the close styles never takes the key.
    EXPECT_FALSE(State(MakeDialog(0)).closeKey);
}

TEST_F(CtlDialogTest, TheHitAreasAnswerInOrder) {
    const uint32_t styles = CTL_DIALOG_STYLE_TITLE | CTL_DIALOG_STYLE_CLOSE | CTL_DIALOG_STYLE_RESIZABLE;
    const uint32_t dialog = MakeDialog(styles, Coord2f{400, 300});
    ASSERT_TRUE(FrameIsValid(dialog));
    struct Case {
        Coord2f point;
        uint32_t code;
    };
    // Points are measured from the dialog's bottom-left corner, with y growing upwards. The close
    // button lies on the title band's middle line, 300 - 16 = 284, so it has to be tried before
    // the caption or the band would swallow it.
    const Case cases[] = {
        {{370, 284}, FRAME_ELEMENT_CLOSE},         // 10 left of the right edge, on the band's middle
        {{200, 290}, FRAME_ELEMENT_CAPTION},       // the title band
        {{390, 10}, FRAME_ELEMENT_BOTTOM_RIGHT},   // the grip
        {{200, 100}, FRAME_ELEMENT_CLIENT},
    };
    for (const Case& c : cases) {
        const uint32_t result = FrameHitTest(dialog, Coord2f{100 + c.point.x, 100 + c.point.y});
        EXPECT_EQ(result, c.code) << c.point.x << ", " << c.point.y;
    }
}

TEST_F(CtlDialogTest, MeasuredWithoutLimitsThePageGetsTheCapsLessTheMargins) {
    const uint32_t dialog = MakeDialog(0);
    const Coord2f size = FrameMeasure(dialog, Coord2f{SIZE_LIMIT, SIZE_LIMIT});
    // The page is offered the caps of 920 by 1000 less the margins: 25 + 20 = 45 across and 17 +
    // 10 = 27 down. The dialog then adds the same margins to the 100 by 50 the page asks for.
    EXPECT_FLOAT_EQ(g_pageMeasureMax.x, 875);
    EXPECT_FLOAT_EQ(g_pageMeasureMax.y, 973);
    EXPECT_FLOAT_EQ(size.x, 100 + 45);
    EXPECT_FLOAT_EQ(size.y, 50 + 27);
    const Rect2f margins = CtlDialogGetContentRect(dialog);
    EXPECT_EQ((std::vector<float>{margins.x0, margins.y0, margins.x1, margins.y1}),
              (std::vector<float>{25, 17, 20, 10}));
}

TEST_F(CtlDialogTest, ATitledDialogDraggedAwayIsPulledBackTo200Units) {
    struct Case {
        Rect2f requested, applied;
    };
    // A dialog that fits keeps its size and is only moved. Sideways, 200 units stay visible, so x0
    // is at most 1024 - 200 = 824 and x1 at least 200. Upwards, the top edge stays between 32 and
    // 768, which keeps the title band within reach. One wider than the screen is cut to the
    // screen's width.
    const Case cases[] = {
        // only the bottom-left corner on screen... far out at the bottom left
        {{-1000, -1000, -600, -700}, {-200, -268, 200, 32}},
        {{900, 700, 1300, 1000}, {824, 468, 1224, 768}},
        {{100, 100, 500, 400}, {100, 100, 500, 400}},
        {{-50, 0, 1500, 300}, {0, 0, 1024, 300}},  // wider than the screen
    };
    for (const Case& c : cases) {
        const Rect2f applied = CtlDialogKeepOnScreen(Rect2f{0, 0, 1024, 768}, c.requested);
        EXPECT_EQ((std::vector<float>{applied.x0, applied.y0, applied.x1, applied.y1}),
                  (std::vector<float>{c.applied.x0, c.applied.y0, c.applied.x1, c.applied.y1}));
    }
}

TEST_F(CtlDialogTest, LayoutSlotsRestoreOnceAndStoreWhenLeft) {
    m_store.rects[3] = Rect2f{200, 150, 500, 350};
    const uint32_t dialog = MakeDialog(0);
    CtlDialogSetLayoutSlot(dialog, 3);
    Update();
    EXPECT_EQ(State(dialog).layoutSlot, 3u);
    // One read only: the rect is fetched when the slot is bound, and binding the same slot again
    // does not fetch it anew.
    EXPECT_EQ(m_store.gets, 1);
    const Rect2f placed = FrameGetScreenRect(dialog);
    EXPECT_FLOAT_EQ(placed.x0, 200);
    EXPECT_FLOAT_EQ(placed.y0, 150);
    // The same slot again: neither stored nor restored.
    CtlDialogSetLayoutSlot(dialog, 3);
    EXPECT_EQ(m_store.gets, 1);
    EXPECT_EQ(m_store.saves, 0);
    // The move gives the dialog a rect that differs from the stored one, so the save below can be
    // told from the old contents.
    FrameSetPos(dialog, Coord2f{300, 250});
    Update();
    // Slot 17 after a real slot stores into the real one and restores nothing.
    CtlDialogSetLayoutSlot(dialog, DIALOG_LAYOUT_NONE);
    EXPECT_EQ(m_store.saves, 1);
    EXPECT_EQ(m_store.gets, 1);
    EXPECT_FLOAT_EQ(m_store.rects[3].x0, 300);
    EXPECT_FLOAT_EQ(m_store.rects[3].y0, 250);
    // Destroying an unbound dialog stores nothing.
    FrameDestroy(dialog);
    EXPECT_EQ(m_store.saves, 1);
}

TEST_F(CtlDialogTest, ABoundDialogStoresItsRectWhenDestroyed) {
    const uint32_t dialog = MakeDialog(0);
    CtlDialogSetLayoutSlot(dialog, 4);  // nothing stored: placed by default
    // Binding an empty slot writes nothing by itself; the rect is stored when the dialog goes
    // while still bound.
    EXPECT_EQ(m_store.saves, 0);
    Update();
    FrameDestroy(dialog);
    EXPECT_EQ(m_store.saves, 1);
    EXPECT_TRUE(m_store.rects.count(4));
}

TEST_F(CtlDialogTest, AnInvertedStoredRectCountsAsNeverStored) {
    // The right edge lies left of the left edge and the top below the bottom, so the rect has no
    // usable size and the default placement applies.
    m_store.rects[2] = Rect2f{500, 300, 200, 100};
    const uint32_t dialog = MakeDialog(0);
    CtlDialogSetLayoutSlot(dialog, 2);
    Update();
    // Centred in the parent less 100 units.
    const Rect2f placed = FrameGetScreenRect(dialog);
    EXPECT_FLOAT_EQ((placed.x0 + placed.x1) / 2, 512);
    EXPECT_FLOAT_EQ((placed.y0 + placed.y1) / 2, 384);
}

TEST_F(CtlDialogTest, DialogsOfOneSlotLookAlikeInEveryRunAndTheirMasksDiffer) {
    const CtlDialogState a = State(MakeDialog(0));
    const CtlDialogState b = State(MakeDialog(0));
    EXPECT_EQ(CtlArtFileId(a.base), CtlArtFileId(b.base));
    EXPECT_EQ(CtlArtFileId(a.mask), CtlArtFileId(b.mask));
    EXPECT_EQ(CtlArtFileId(a.wipe), CtlArtFileId(b.wipe));
    for (FrameProc page : {UiTestPageProc, UiTestOtherPageProc}) {
        const CtlDialogState s = State(MakeDialog(0, {600, 400}, {100, 100}, page));
        EXPECT_NE(CtlArtFileId(s.mask), 0u);
        EXPECT_NE(CtlArtFileId(s.mask), CtlArtFileId(s.mask2));
        EXPECT_EQ(s.borderType, 1u);
    }
    // The look is drawn from the slot's child code alone: these files, in
    // every run and every build, whichever page proc the dialog has.
    const struct {
        uint32_t childCode;
        uint32_t base, mask, mask2, wipe;
    } cases[] = {
        {5, 0, 3, 2, 1},
        {40, 0, 4, 1, 1},
    };
    // The table holds type numbers, which the file functions turn into art files. Because they are
    // written out rather than taken from a second dialog, a change in how the look is drawn from
    // the child code fails here.
    for (const auto& c : cases) {
        for (FrameProc page : {UiTestPageProc, UiTestOtherPageProc}) {
            const uint32_t dialog = CtlDialogCreate(m_parent, 0, c.childCode, 0, page, nullptr);
            const CtlDialogState s = State(dialog);
            EXPECT_EQ(CtlArtFileId(s.base), CtlDialogBackgroundBaseFile(c.base)) << c.childCode;
            EXPECT_EQ(CtlArtFileId(s.mask), CtlDialogBackgroundMaskFile(c.mask)) << c.childCode;
            EXPECT_EQ(CtlArtFileId(s.mask2), CtlDialogBackgroundMaskFile(c.mask2)) << c.childCode;
            EXPECT_EQ(CtlArtFileId(s.wipe), CtlDialogBackgroundWipeFile(c.wipe)) << c.childCode;
            // Each dialog is destroyed before the next, which uses the same child code with
            // another page proc.
            FrameDestroy(dialog);
        }
    }
}

TEST_F(CtlDialogTest, TheBorderIsDrawnOnlyOnPlainDialogsWithABorderType) {
    struct Case {
        uint32_t styles;
        uint32_t border;
        size_t edges;
    };
    const Case cases[] = {
        {0, 1, 4},
        {0, 0, 0},
        {CTL_DIALOG_STYLE_TITLE, 1, 0},
        {CTL_DIALOG_STYLE_INTERIOR, 1, 0},
    };
    for (const Case& c : cases) {
        const uint32_t dialog = MakeDialog(c.styles);
        CtlDialogSetBorder(dialog, c.border);
        Update();
        // A full border is four pieces in layer 2, one for each side; a title or the interior
        // style suppresses it even though a border type is set.
        EXPECT_EQ(CountLayer(dialog, 2), c.edges) << c.styles << " border " << c.border;
    }
}

TEST_F(CtlDialogTest, AMaskOfTypeZeroSwitchesToTheTwoTextureBackground) {
    const uint32_t dialog = MakeDialog(0);
    ASSERT_EQ(CountLayer(dialog, 0), 1u);
    // Kind 17 is the masked background and kind 10 the one used when the mask type is 0. The count
    // asserted above guards the access to the first piece.
    EXPECT_EQ(Pieces(dialog)[0].kind, 17u);
    CtlDialogSetBackgroundMask(dialog, 0);
    Update();
    EXPECT_EQ(Pieces(dialog)[0].kind, 10u);
    CtlDialogSetBackgroundMask(dialog, 3);
    Update();
    EXPECT_EQ(Pieces(dialog)[0].kind, 17u);
    EXPECT_EQ(Pieces(dialog)[0].files[1], CtlDialogBackgroundMaskFile(3));
}

TEST_F(CtlDialogTest, TheHoveredChromeFollowsTheReportedHitCode) {
    const uint32_t dialog =
        MakeDialog(CTL_DIALOG_STYLE_TITLE | CTL_DIALOG_STYLE_CLOSE | CTL_DIALOG_STYLE_RESIZABLE, {400, 300});
    EXPECT_TRUE(CtlArtFindPiece(dialog, 9, DIALOG_ART_CLOSE));
    EXPECT_TRUE(CtlArtFindPiece(dialog, 4, DIALOG_ART_GRIP));
    MoveTo(100 + 370, 100 + 284);  // over the close button
    Update();
    Update();
    EXPECT_TRUE(CtlArtFindPiece(dialog, 9, DIALOG_ART_CLOSE_HOVER));
    MoveTo(100 + 390, 100 + 10);  // over the grip
    Update();
    Update();
    EXPECT_TRUE(CtlArtFindPiece(dialog, 4, DIALOG_ART_GRIP_HOVER));
    // Moving on to the grip also has to give the close button its normal art back; only the part
    // under the pointer is lit.
    EXPECT_TRUE(CtlArtFindPiece(dialog, 9, DIALOG_ART_CLOSE));
}

TEST_F(CtlDialogTest, ATitledDialogSoundsAndBecomesActive) {
    const uint32_t dialog = MakeDialog(CTL_DIALOG_STYLE_TITLE);
    EXPECT_EQ(CtlDialogGetActive(), dialog);
    EXPECT_EQ(g_uiSounds, (std::vector<uint32_t>{CTL_DIALOG_SOUND_OPEN}));
    MakeDialog(CTL_DIALOG_STYLE_TITLE | CTL_DIALOG_STYLE_NO_ACTIVATE);
    // The second dialog has a title too, but its style leaves the first one active.
    EXPECT_EQ(CtlDialogGetActive(), dialog);
    FrameClose(dialog);
    EXPECT_EQ(g_uiSounds.back(), CTL_DIALOG_SOUND_CLOSE);
    FrameDestroy(dialog);
    // Destroying the active dialog leaves none active; the other titled dialog does not take its
    // place.
    EXPECT_EQ(CtlDialogGetActive(), 0u);
    // Untitled dialogs stay quiet.
    g_uiSounds.clear();
    FrameClose(MakeDialog(0));
    EXPECT_TRUE(g_uiSounds.empty());
}

TEST_F(CtlDialogTest, ProgrammingErrorsAssert) {
    const uint32_t dialog = MakeDialog(0);
    EXPECT_ASSERTION(CtlDialogSetTitle(dialog, TextCoded(u"\x0102\x0100")), "CTL_DIALOG_STYLE_TITLE");
    // The types count from 0, so the count itself is the first value out of range.
    EXPECT_ASSERTION(CtlDialogSetBorder(dialog, DIALOG_BORDER_TYPES), "type < DIALOG_BORDER_TYPES");
    EXPECT_ASSERTION(CtlDialogSetBackgroundBase(dialog, DIALOG_BACKGROUND_BASE_TYPES), "type < DIALOG_BACKGROUND_BASE_TYPES");
    EXPECT_ASSERTION(CtlDialogCreate(m_parent, 0, 9, 0, nullptr, nullptr), "createParam.pageFrameProc");
    // Asking a dialog without tabs for their number is no error: it answers 0.
    EXPECT_EQ(CtlDialogGetTabCount(dialog), 0u);
}

}  // namespace

namespace {

class CtlDialogTitleTest : public UiCtlTest {};

TEST_F(CtlDialogTitleTest, ASubtitleWithoutATitleStandsAtTheLeftOfTheTitleArea) {
    m_strings.Set(0, 49789, u"");
    m_strings.Set(0, 70, u"Subtitle");
    TArray<char16_t> subtitle;
    TextSetBufferStr(&subtitle, 70);
    const uint32_t dialog = MakeDialog(CTL_DIALOG_STYLE_TITLE, Coord2f{600, 400});
    CtlDialogSetSubtitle(dialog, TextCoded(subtitle.begin()));
    Decode();
    Update();
    const Rect2f sub = FrameGetRect(FrameGetChild(dialog, CTL_DIALOG_CHILD_SUBTITLE));
    EXPECT_FLOAT_EQ(sub.x0, 15);
    EXPECT_GT(sub.x1, sub.x0);
    // Centred on the title band's middle line.
    EXPECT_NEAR((sub.y0 + sub.y1) / 2, 400 - 16, 0.5f);
    // With a corner icon the area starts at 50.
    CtlDialogSetCornerIcon(dialog, 3);
    // The arrange is invalidated by hand, so the update works out the subtitle's start anew with
    // the icon in place.
    FrameInvalidateArrange(dialog);
    Update();
    EXPECT_FLOAT_EQ(FrameGetRect(FrameGetChild(dialog, CTL_DIALOG_CHILD_SUBTITLE)).x0, 50);
}

TEST_F(CtlDialogTitleTest, TheKeyHintShowsTheBoundKey) {
    m_strings.Set(0, 49017, u"[%str1%]");
    // Static, because the hook below captures nothing and still has to read the key's text.
    static TArray<char16_t> s_key;
    m_strings.Set(0, 71, u"K");
    TextSetBufferStr(&s_key, 71);
    CtlUiSetKeyNameHook([](int32_t binding, TArray<char16_t>* name) {
        // Only binding 145, the one a new titled dialog shows, has a key name; for any other the
        // hook reports that there is none.
        if (binding != 145)
            return false;
        for (char16_t c : s_key)
            name->Add(c);
        return true;
    });
    const uint32_t dialog = MakeDialog(CTL_DIALOG_STYLE_TITLE);
    TArray<char16_t> coded;
    CtlTextGetCodedText(FrameGetChild(dialog, CTL_DIALOG_CHILD_KEY_HINT), &coded);
    ASSERT_GT(coded.Count(), 0u);
    TArray<char16_t> expected;
    // The expected hint is coded the same way, with the key's text as parameter 13, so the coded
    // forms can be compared without decoding either.
    TextSetBufferStrWithParams(&expected, 49017, {TextParam::Coded(13, TextCoded(s_key.begin()))});
    EXPECT_EQ(std::u16string(coded.begin()), std::u16string(expected.begin()));
    // Another binding without a key shows the empty text.
    CtlDialogSetTitle(dialog, TextCoded(s_key.begin()), 61);
    CtlTextGetCodedText(FrameGetChild(dialog, CTL_DIALOG_CHILD_KEY_HINT), &coded);
    TArray<char16_t> empty;
    TextSetBufferStr(&empty, 49789);
    EXPECT_EQ(std::u16string(coded.begin()), std::u16string(empty.begin()));
    // The hook is global and would otherwise stay in place for the tests that follow.
    CtlUiSetKeyNameHook(nullptr);
}

}  // namespace

namespace {

// A page that keeps its width to whole 50 units when the dialog asks.
void SnappingPage(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == CTL_DIALOG_PAGE_MEASURE) {
        float* size = static_cast<float*>(out);
        size[0] = std::floor(size[0] / 50) * 50;
        return;
    }
    UiTestPageProc(hdr, in, out);
}

TEST_F(CtlDialogTest, ARestoredSizeOfAResizableDialogPassesThroughThePage) {
    m_store.rects[6] = Rect2f{100, 100, 100 + 437, 100 + 300};
    const uint32_t dialog = MakeDialog(CTL_DIALOG_STYLE_RESIZABLE, {200, 200}, {0, 0}, SnappingPage);
    CtlDialogSetLayoutSlot(dialog, 6);
    Update();
    // The page's width is 437 - 45 = 392, snapped to 350: the dialog loses 42.
    const Coord2f size = FrameGetSize(dialog);
    // The margins go back on after the snap, 350 + 45 = 395, while the height returns to the
    // stored 300 because the page did not touch it.
    EXPECT_FLOAT_EQ(size.x, 395);
    EXPECT_FLOAT_EQ(size.y, 300);
    // A size below the chrome's minimum is raised to it first.
    m_store.rects[7] = Rect2f{0, 0, 10, 10};
    const uint32_t small = MakeDialog(CTL_DIALOG_STYLE_RESIZABLE, {200, 200}, {0, 0}, UiTestPageProc);
    CtlDialogSetLayoutSlot(small, 7);
    Update();
    // The minimum is the margins alone, 45 by 27, which leaves the page no room at all.
    EXPECT_FLOAT_EQ(FrameGetSize(small).x, 45);
    EXPECT_FLOAT_EQ(FrameGetSize(small).y, 27);
}

}  // namespace
