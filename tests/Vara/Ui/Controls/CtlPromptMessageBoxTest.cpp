// The prompt's buttons, fades and reports; the game message box's buttons,
// style checks and its dialog's wipe.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlMessageBox.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Input/Input.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialogMessageBox.h"
#include "Vara/Ui/Controls/CtlPrompt.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

// Tests the prompt and the game message box through their creation functions, the clicks sent to
// their buttons and the reports they give back. The prompt's fades run on a tween clock that reads
// this variable: At sets a moment in milliseconds and updates, so the same times give the same
// opacity on each run. The variable stands outside the fixture because the clock callback captures
// nothing. The message box tests let time pass with Step instead, which carries the dialog's
// closing wipe to its end.
inline uint32_t g_nowMs = 0;

// Keeps each press as the prompt's child code and the button id, in order of arrival, so a
// repeated report stays visible to the tests.
struct PromptOwner final : ICtlPromptNotify {
    void OnPromptButton(uint32_t childCode, uint32_t buttonId) override { presses.push_back({childCode, buttonId}); }
    std::vector<std::pair<uint32_t, uint32_t>> presses;
};

class CtlPromptTest : public UiCtlTest {
protected:
    // The variable outlives a single test, so it goes back to 0 before the clock is installed;
    // otherwise a prompt would start at the time the last test ended on.
    void SetUp() override {
        UiCtlTest::SetUp();
        g_nowMs = 0;
        FrameSetTweenClock([] { return g_nowMs; });
    }
    // The base teardown runs while the test clock is still in place. Passing null afterwards keeps
    // later fixtures from running on a time that no longer moves.
    void TearDown() override {
        UiCtlTest::TearDown();
        FrameSetTweenClock(nullptr);
    }
    // The frame id is kept beside the pointer because the close tween destroys the prompt:
    // FrameIsValid can still be asked about the id when the pointer must no longer be used.
    CtlPrompt* MakePrompt() {
        CtlPrompt* prompt = CtlPromptCreate(m_parent, 9, &m_owner);
        EXPECT_TRUE(prompt);
        m_prompt = prompt->m_frameId;
        FrameSetPosSize(m_prompt, Coord2f{100, 100}, Coord2f{576, 300});
        return prompt;
    }
    void At(uint32_t ms) {
        g_nowMs = ms;
        Update();
    }
    // Sends the click straight to the button's frame, so neither the mouse position nor the layout
    // matters, and a second click can be sent while the prompt is already fading.
    void ClickButton(CtlPrompt* prompt, uint32_t id) {
        FrameSendMsg(prompt->GetButtonFrame(id), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    }
    PromptOwner m_owner;
    uint32_t m_prompt = 0;
};

TEST_F(CtlPromptTest, ANonClosingButtonReportsEveryPressAndTheClosingOneOnlyItsFirst) {
    CtlPrompt* prompt = MakePrompt();
    prompt->AddButton(nullptr, 70, false);
    prompt->AddButton(nullptr, 71, true);
    // By 400 ms the prompt has faded in. The close starts at this time, so the later times are
    // written as 400 plus the time since the close.
    At(400);
    ClickButton(prompt, 70);
    ClickButton(prompt, 70);
    EXPECT_FALSE(prompt->IsClosing());
    ClickButton(prompt, 71);
    ClickButton(prompt, 71);  // pressed twice quickly
    EXPECT_EQ(m_owner.presses, (std::vector<std::pair<uint32_t, uint32_t>>{{9, 70}, {9, 70}, {9, 71}}));
    EXPECT_TRUE(prompt->IsClosing());
    EXPECT_EQ(g_uiSounds.front(), 29u);
    // Four clicks leave sound 27 in the list once: the repeated click on the closing button adds
    // no second one.
    EXPECT_EQ(std::count(g_uiSounds.begin(), g_uiSounds.end(), 27u), 1);
    At(400 + 360);
    Update();
    EXPECT_FALSE(FrameIsValid(m_prompt));
}

// The answered prompt stays modal until its close tween destroys it: Enter
// pressed during the fade goes to its default button, which no longer
// answers; once it is gone, Enter reaches the game's keys again.
TEST_F(CtlPromptTest, AClosingPromptKeepsEnterUntilItIsGone) {
    // Stands in for the game's own keys, so a key seen here was not kept by the prompt. It lives
    // on the stack and must be removed from the listeners before the test returns; the checks in
    // between are EXPECT, which do not leave the function early.
    struct GameKeys final : IFrameNotify {
        std::vector<uint32_t> downs;
        void OnKeyDown(const FrameKeyRecord& key) override { downs.push_back(key.code); }
        void OnKeyUp(const FrameKeyRecord&) override {}
    } game;
    FrameAddNotifyListener(&game);
    // Goes through FrameDispatchInput and not to a chosen frame, so the frame system itself
    // decides who gets the key.
    auto enter = [] {
        FrameKeyRecord key{INPUT_KEY_ENTER, 0, 0, 0};
        FrameDispatchInput(EVENT_KEY_DOWN, &key, sizeof(key));
        FrameDispatchInput(EVENT_KEY_UP, &key, sizeof(key));
    };
    CtlPrompt* prompt = MakePrompt();
    prompt->AddButtonEx(nullptr, 0, true, CTL_BTN_STYLE_DEFAULT);
    prompt->AddButtonEx(nullptr, 1, true, CTL_BTN_STYLE_CANCEL);
    At(400);
    enter();
    EXPECT_EQ(m_owner.presses, (std::vector<std::pair<uint32_t, uint32_t>>{{9, 0}})) << "Enter answers Yes";
    At(400 + 200);
    enter();
    // Both presses so far stayed away from the game, and the one during the fade added no second
    // answer.
    EXPECT_TRUE(game.downs.empty());
    EXPECT_EQ(m_owner.presses.size(), 1u);
    EXPECT_EQ(FrameGetModalCount(), 1u);
    At(400 + 360);
    Update();
    EXPECT_FALSE(FrameIsValid(m_prompt));
    EXPECT_EQ(FrameGetModalCount(), 0u);
    enter();
    EXPECT_EQ(game.downs, std::vector<uint32_t>{INPUT_KEY_ENTER});
    FrameRemoveNotifyListener(&game);
}

TEST_F(CtlPromptTest, ItFadesInAndIsTransparentFromHalfItsClose) {
    CtlPrompt* prompt = MakePrompt();
    EXPECT_FLOAT_EQ(prompt->Opacity(), 0);
    At(400);
    EXPECT_FLOAT_EQ(prompt->Opacity(), 1);
    FrameClose(m_prompt);
    // The close tween eases in: its value passes 0.5 at 0.247 s.
    At(400 + 200);
    // The opacity runs out before the tween does: above 0 at 200 ms, 0 at 250 ms, and still 0 at
    // 300 ms with the frame alive. A change to the length or curve of the close moves these
    // points.
    EXPECT_GT(prompt->Opacity(), 0);
    At(400 + 250);
    EXPECT_FLOAT_EQ(prompt->Opacity(), 0);
    At(400 + 300);
    // This is an ASSERT because the next line reads through the prompt pointer, which is only good
    // while the frame exists.
    ASSERT_TRUE(FrameIsValid(m_prompt));
    EXPECT_FLOAT_EQ(prompt->Opacity(), 0);
}

TEST_F(CtlPromptTest, ABodySetAfterTheButtonsTakesTheCurrentOpacity) {
    CtlPrompt* prompt = MakePrompt();
    prompt->AddButton(nullptr, 1, true);
    At(100);
    const float now = prompt->Opacity();
    // The opacity must lie strictly between 0 and 1, or a new body simply left at either end could
    // pass the comparison below.
    ASSERT_GT(now, 0);
    ASSERT_LT(now, 1);
    TArray<char16_t> text;
    TextSetBufferStr(&text, 50);
    prompt->SetText(text.begin());
    EXPECT_FLOAT_EQ(FrameGetOpacity(prompt->GetBackground()), now);
}

TEST_F(CtlPromptTest, FiveButtonsOrAStyleOfFiveAssert) {
    CtlPrompt* prompt = MakePrompt();
    for (uint32_t i = 0; i < CTL_PROMPT_MAX_BUTTONS; ++i)
        prompt->AddButton(nullptr, i, false);
    // The loop has filled every slot, so this button is one too many. CTL_PROMPT_STYLES is
    // likewise one past the last style allowed.
    EXPECT_ASSERTION(prompt->AddButton(nullptr, 9, false), "m_buttonCount < MAX_BUTTONS");
    EXPECT_ASSERTION(prompt->SetStyle(CTL_PROMPT_STYLES), "style < STYLES");
    prompt->SetStyle(2);
    EXPECT_EQ(prompt->GetColor(), 0xFFFFB400u);
}

class CtlGameMessageBoxTest : public UiCtlTest {};

// The game's box shows its text through the dialog's text control, which
// wraps the text control: the text reaches it at creation and when set again.
TEST_F(CtlGameMessageBoxTest, TheTextReachesTheGameTextControl) {
    TArray<char16_t> text, again, caption, shown;
    TextSetBufferStr(&text, 60);
    TextSetBufferStr(&again, 62);
    TextSetBufferStr(&caption, 61);
    const uint32_t dialog = CtlMessageBoxCreate(m_parent, 0, 4, text.begin(), caption.begin());
    // The text control is a child of the dialog's page and not of the dialog, so the message that
    // sets the text goes to the page as well.
    const uint32_t body = FrameGetChild(CtlDialogGetPageFrame(dialog), CTL_MESSAGE_BOX_CHILD_TEXT);
    CtlTextGetCodedText(body, &shown);
    EXPECT_EQ(std::u16string(shown.begin()), std::u16string(text.begin()));
    FrameSendMsg(CtlDialogGetPageFrame(dialog), CTL_MESSAGE_BOX_MSG_SET_TEXT, again.begin(), nullptr);
    CtlTextGetCodedText(body, &shown);
    EXPECT_EQ(std::u16string(shown.begin()), std::u16string(again.begin()));
}

TEST_F(CtlGameMessageBoxTest, TheSecondButtonFormHasOnlyTheSecondButton) {
    TArray<char16_t> text, caption;
    TextSetBufferStr(&text, 60);
    TextSetBufferStr(&caption, 61);
    const uint32_t dialog = CtlMessageBoxCreateSecondButton(m_parent, 0, 4, text.begin(), caption.begin());
    const uint32_t page = CtlDialogGetPageFrame(dialog);
    // The first button is absent, not just hidden: the lookup finds no child.
    EXPECT_FALSE(FrameGetChild(page, CTL_MESSAGE_BOX_CHILD_OK));
    const uint32_t cancel = FrameGetChild(page, CTL_MESSAGE_BOX_CHILD_CANCEL);
    ASSERT_TRUE(cancel);
    EXPECT_TRUE(FrameHasClass(cancel, CtlBtnNormalProc));
    CtlDialogState state{};
    ASSERT_TRUE(CtlDialogGetState(dialog, &state));
    EXPECT_EQ(state.borderType, 3u);
    EXPECT_EQ(CtlArtFileId(state.base), CtlDialogBackgroundBaseFile(34));
}

TEST_F(CtlGameMessageBoxTest, APressReachesTheCallerAndTheBoxClosesWithItsWipe) {
    TArray<char16_t> text, first, second;
    TextSetBufferStr(&text, 60);
    TextSetBufferStr(&first, 61);
    TextSetBufferStr(&second, 62);
    const uint32_t dialog = CtlMessageBoxCreate3(m_parent, 0, 4, text.begin(), first.begin(), second.begin());
    const uint32_t page = CtlDialogGetPageFrame(dialog);
    ASSERT_TRUE(FrameGetChild(page, CTL_MESSAGE_BOX_CHILD_OK));
    FrameSendMsg(FrameGetChild(page, CTL_MESSAGE_BOX_CHILD_OK), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    // The notices share one list, so the search matches both the receiver and the notice id.
    bool heard = false;
    for (const CtlTestNotice& n : g_ctlNotices)
        heard = heard || (n.to == m_parent && n.id == CTL_MESSAGE_BOX_NOTIFY_OK);
    EXPECT_TRUE(heard);
    CtlDialogState state{};
    ASSERT_TRUE(CtlDialogGetState(dialog, &state));
    // The press only starts the wipe; the dialog still exists here and is gone after 0.5 s of
    // steps.
    EXPECT_EQ(state.wipeState, CTL_DIALOG_WIPE_CLOSING);
    Step(0.4f);
    Step(0.1f);
    EXPECT_FALSE(FrameIsValid(dialog));
}

TEST_F(CtlGameMessageBoxTest, ButtonBitsOrHighStylesAssert) {
    TArray<char16_t> text;
    TextSetBufferStr(&text, 60);
    // Which buttons appear depends on the creation function called, so the caller's style may hold
    // no button bits, nor the bit CTL_MESSAGE_BOX_STYLE_EX. The text doubles as the caption, as no
    // box is meant to appear.
    EXPECT_ASSERTION(CtlMessageBoxCreate(m_parent, CTL_MESSAGE_BOX_STYLE_BTN_OK, 4, text.begin(), text.begin()),
                     "CTL_MESSAGE_BOX_STYLE_MASK_DIALOG_BTNS");
    EXPECT_ASSERTION(CtlMessageBoxCreate(m_parent, CTL_MESSAGE_BOX_STYLE_EX, 4, text.begin(), text.begin()),
                     "CTL_MESSAGE_BOX_STYLE_EX - 1");
}

}  // namespace
