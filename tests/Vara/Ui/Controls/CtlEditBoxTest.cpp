// The game's edit box: forwarding to the inner edit, the text colours, the
// dimmed box, the input-method indicator, the candidate list and the
// reading window.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlImeWindows.h"
#include "Engine/Event/Evt.h"
#include "Vara/Ui/Controls/CtlEditBox.h"
#include "Vara/Ui/Controls/CtlGameHooks.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

uint32_t g_imeLanguage = 0, g_imeMode = 0;

class CtlEditBoxTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        g_imeLanguage = g_imeMode = 0;
        CtlUiSetImeStateHook([](uint32_t* language, uint32_t* mode) {
            *language = g_imeLanguage;
            *mode = g_imeMode;
        });
    }
    void TearDown() override {
        CtlUiSetImeStateHook(nullptr);
        UiCtlTest::TearDown();
    }
    uint32_t Make(uint32_t styles) {
        const uint32_t box = FrameCreate(m_parent, styles, 3, CtlEditBoxProc, nullptr);
        FrameSetPosSize(box, Coord2f{100, 100}, Coord2f{200, 30});
        Update();
        Update();
        return box;
    }
    // The colours the inner edit drew its text runs in.
    static std::vector<uint32_t> TextColors(uint32_t box) {
        std::vector<uint32_t> colors;
        for (const CtlArtPiece& p : Pieces(CtlEditBoxGetEdit(box)))
            if (p.layer == 6)
                colors.push_back(p.color);
        return colors;
    }
};

TEST_F(CtlEditBoxTest, ControlMessagesReachTheInnerEditAndTheTextTakesTheBoxColour) {
    const uint32_t box = Make(CTL_EDIT_STYLE_NUMERIC | CTL_EDIT_STYLE_ENABLE_IME);
    const uint32_t edit = CtlEditBoxGetEdit(box);
    ASSERT_TRUE(edit);
    EXPECT_TRUE(FrameTestStyles(edit, CTL_EDIT_STYLE_NUMERIC));
    CtlEditSetText(box, u"123");
    EXPECT_EQ(CtlEditGetTextLength(box), 3u);
    // Inset 6 and 3 inside the framed box.
    const Rect2f r = FrameGetRect(edit);
    EXPECT_FLOAT_EQ(r.x0, 6);
    EXPECT_FLOAT_EQ(r.y1, 27);
    CtlEditBoxGet(box)->SetColor(0xFF00FF00);
    Update();
    EXPECT_EQ(TextColors(box), (std::vector<uint32_t>{0xFF00FF00}));
    FrameEnable(box, false);
    Update();
    EXPECT_FALSE(FrameIsEnabled(edit));
    EXPECT_EQ(TextColors(box), (std::vector<uint32_t>{CTL_EDIT_BOX_DISABLED_COLOR}));
    // Focus given to the box goes to the edit.
    FrameEnable(box, true);
    FrameSetFocus(box);
    EXPECT_TRUE(FrameHasKeyFocus(edit));
    EXPECT_FALSE(CtlEditBoxGet(box)->HasNoBackground());
}

TEST_F(CtlEditBoxTest, APlainAndAnAutoCompletingBoxLiveOnOneScreenAndBothDraw) {
    // Both inner classes share the caret art: the second one's start once
    // asserted.
    const uint32_t plain = Make(0);
    const uint32_t completing = FrameCreate(m_parent, CTL_EDIT_BOX_STYLE_AUTO_COMPLETE, 4, CtlEditBoxProc, nullptr);
    FrameSetPosSize(completing, Coord2f{100, 200}, Coord2f{200, 30});
    Update();
    CtlEditSetText(plain, u"one");
    CtlEditSetText(completing, u"two");
    Update();
    EXPECT_EQ(TextColors(plain).size(), 1u);
    EXPECT_EQ(TextColors(completing).size(), 1u);
    FrameDestroy(completing);
    Update();
    const uint32_t again = FrameCreate(m_parent, CTL_EDIT_BOX_STYLE_AUTO_COMPLETE, 4, CtlEditBoxProc, nullptr);
    EXPECT_NE(CtlEditBoxGetEdit(again), 0u);
}

TEST_F(CtlEditBoxTest, ADimmedBoxIsHalfOpaqueUntilHoveredOrFocused) {
    const uint32_t box = Make(CTL_EDIT_BOX_STYLE_DIM_UNFOCUSED);
    EXPECT_FLOAT_EQ(CtlEditBoxOpacity(box), 0.5f);
    EXPECT_EQ(Pieces(box)[0].color >> 24, 127u);
    MoveTo(150, 115);
    Update();
    EXPECT_FLOAT_EQ(CtlEditBoxOpacity(box), 0.75f);
    FrameSetFocus(CtlEditBoxGetEdit(box));
    Update();
    EXPECT_FLOAT_EQ(CtlEditBoxOpacity(box), 1);
    const uint32_t bare = Make(CTL_EDIT_BOX_STYLE_NO_BACKGROUND);
    EXPECT_TRUE(Pieces(bare).empty());
    EXPECT_FLOAT_EQ(FrameGetRect(CtlEditBoxGetEdit(bare)).x0, 0);
}

TEST_F(CtlEditBoxTest, TheIndicatorCellFollowsTheLanguageAndModeAndNeedsTheFocus) {
    struct Case {
        uint32_t language, mode;
        int32_t cell;
    };
    // The input method's word is outside input: a high word from another
    // language, or one past the indicator art, shows no indicator.
    const Case cases[] = {{0, 1, -1},      {5, 1, -1},           {1, 0, 0},           {1, 7, 1},
                          {2, 0x20000, 6}, {3, 0x10000, 16},     {1, 0x10000, -1},    {4, 0x30000, -1},
                          {3, 0x210000, 48}, {3, 0x220000, -1},  {2, 0xFFFF0000u, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(CtlEditBoxImeCell(c.language, c.mode), c.cell) << c.language << " " << c.mode;

    const uint32_t box = Make(CTL_EDIT_STYLE_ENABLE_IME);
    const uint32_t edit = CtlEditBoxGetEdit(box);
    g_imeLanguage = IME_LANG_CHT;
    g_imeMode = 0x20000;
    // The input layer posts the method's state: open, indicator on.
    const uint32_t status[3] = {0, 1, 1};
    FrameSetFocus(edit);
    FrameDispatchInput(EVENT_IME_STATE, status, sizeof(status));
    Update();
    float cell = -1;
    for (const CtlArtPiece& p : Pieces(edit))
        if (p.files[0] == CTL_EDIT_BOX_IME_ART)
            cell = 1;
    EXPECT_EQ(cell, 1);
    FrameKillFocus(edit);
    Update();
    for (const CtlArtPiece& p : Pieces(edit))
        EXPECT_NE(p.files[0], CTL_EDIT_BOX_IME_ART);
}

TEST_F(CtlEditBoxTest, AnInputMethodsCandidatesOpenInTheGamesListWithPageButtons) {
    const uint32_t box = Make(CTL_EDIT_STYLE_ENABLE_IME);
    const uint32_t edit = CtlEditBoxGetEdit(box);
    FrameSetFocus(edit);
    CtlImeCandidateHead head{0, 12, 1, 0, 0, 9, 9, 0};
    std::u16string strings;
    for (int i = 0; i < 9; ++i)
        strings += std::u16string(1, static_cast<char16_t>(u'a' + i)) + u'\0';
    // As the input layer posts it: the head, then the page's strings.
    std::vector<uint8_t> posted(sizeof head + strings.size() * 2);
    std::memcpy(posted.data(), &head, sizeof head);
    std::memcpy(posted.data() + sizeof head, strings.data(), strings.size() * 2);
    FrameDispatchInput(EVENT_IME_CANDIDATE_CHANGE, posted.data(), static_cast<uint32_t>(posted.size()));
    Update();
    const uint32_t list = FrameGetChild(edit, CTL_EDIT_CHILD_IME_CANDIDATES);
    ASSERT_TRUE(list);
    EXPECT_TRUE(FrameHasClass(list, CtlGameImeCandProc));
    const uint32_t next = FrameGetChild(list, CTL_IME_CAND_CHILD_NEXT);
    ASSERT_TRUE(next);
    EXPECT_TRUE(FrameHasClass(next, CtlImeCandNextProc));
    EXPECT_TRUE(FrameHasClass(FrameGetChild(list, CHILD_CANDIDATE_FIRST), CtlImeCandItemProc));
    Update();
    Update();
    ASSERT_FALSE(Pieces(list).empty());
    EXPECT_EQ(Pieces(list)[0].color, CTL_EDIT_BOX_DARK);
}

// Without the material cache (or with its dark material failed) the
// backdrop is still recorded, only without a model.
TEST_F(CtlEditBoxTest, TheReadingWindowIsTheEnginesOnOneDarkBackdropPerRebuild) {
    for (const bool cache : {true, false}) {
        SCOPED_TRACE(cache ? "with the material cache" : "without the material cache");
        if (cache)
            MaterialCacheGet()->Initialize();
        const uint32_t box = Make(CTL_EDIT_STYLE_ENABLE_IME);
        const uint32_t edit = CtlEditBoxGetEdit(box);
        FrameSetFocus(edit);
        // As the input layer posts it: a column of three strings with the
        // second selected.
        const uint32_t words[4] = {0, 3, 1, 0};
        const std::u16string strings(u"x\0y\0z\0", 6);
        std::vector<uint8_t> posted(sizeof words + strings.size() * 2);
        std::memcpy(posted.data(), words, sizeof words);
        std::memcpy(posted.data() + sizeof words, strings.data(), strings.size() * 2);
        FrameDispatchInput(EVENT_IME_READING, posted.data(), static_cast<uint32_t>(posted.size()));
        Update();
        Update();
        const uint32_t window = FrameGetChild(edit, CTL_EDIT_CHILD_IME_READING);
        ASSERT_TRUE(window);
        EXPECT_TRUE(FrameHasClass(window, CtlEditBoxImeCandWindowProc));
        EXPECT_TRUE(FrameHasClass(window, CtlImeReadingProc));
        EXPECT_EQ(CtlImeReadingGetCount(window), 3u);
        for (int rebuild = 0; rebuild < 2; ++rebuild) {
            // The engine's plain background (fill kind 0, at the rebuild and in
            // its content) is swallowed: layer 0 holds only the backdrop; the
            // selected string's highlight (kind 1) is the engine's.
            GrModel* const* models = nullptr;
            EXPECT_EQ(FrameGetContentModels(window, 0, &models), cache ? 1u : 0u) << rebuild;
            EXPECT_EQ(FrameGetContentModels(window, 4, &models), 1u) << rebuild;
            const std::vector<CtlArtPiece> pieces = Pieces(window);
            ASSERT_EQ(pieces.size(), 1u) << rebuild;
            EXPECT_EQ(pieces[0].layer, 0u);
            EXPECT_EQ(pieces[0].kind, 2u);
            FrameInvalidate(window);
            Update();
        }
        FrameDestroy(box);
        Update();
        if (cache)
            MaterialCacheGet()->Shutdown();
    }
}

}  // namespace
