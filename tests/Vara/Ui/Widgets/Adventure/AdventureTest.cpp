// The adventure prompt over the controlled player's adventure manager: the
// buttons of each mode and what they send, the timed choice's countdown in
// the accept's label, and the adventure's end closing the prompt.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextDecode.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Widgets/Adventure/Adventure.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace Ui {
namespace {

uint32_t g_advTweenMs = 0;

class AdventureTest : public CharCliLocalOn<UiCtlTest> {
protected:
    void SetUp() override {
        CharCliLocalOn<UiCtlTest>::SetUp();
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        TextSetSource(&m_strings.Source());
        m_strings.Set(0, ADV_TEXT_CLOSE, u"Close");
        m_strings.Set(0, ADV_TEXT_JOIN, u"Join");
        m_strings.Set(0, ADV_TEXT_ACCEPT, u"Accept");
        m_strings.Set(0, ADV_TEXT_COUNTDOWN, u"%str1% (%str2%)");
        // The clock: minutes and seconds.
        m_strings.Set(0, 46818, u"%str2%:%str3%");
        m_strings.Set(0, 49787, u"%str1%");
        // The prompt's fades run on the tweens' clock, stepped with the updates.
        g_advTweenMs = 1000;
        FrameSetTweenClock([] { return g_advTweenMs; });
        ASSERT_NE(JoinLocalPlayer(1, 40), nullptr);
        FrameSetPosSize(m_parent, Coord2f{0, 0}, Coord2f{1024, 768});
    }
    void TearDown() override {
        FrameDestroyIfValid(m_prompt);
        Update();
        FrameSetTweenClock(nullptr);
        CharCliLocalOn<UiCtlTest>::TearDown();
    }
    CtlPrompt* Open(uint32_t mode) {
        m_prompt = AdvPromptOpen(m_parent, 25, mode, u"The Gull Race");
        Update();
        return m_prompt ? static_cast<CtlPrompt*>(FrameGetInstance(m_prompt)) : nullptr;
    }
    AdvPage* Page() const {
        const uint32_t content = static_cast<CtlPrompt*>(FrameGetInstance(m_prompt))->GetContentFrame();
        return content ? static_cast<AdvPage*>(FrameGetInstance(content)) : nullptr;
    }
    // The results of the prompt's buttons, in order.
    std::vector<uint32_t> Results(CtlPrompt* prompt) const {
        std::vector<uint32_t> results;
        for (uint32_t result = 0; result < 4; ++result)
            if (prompt->GetButtonFrame(result))
                results.push_back(result);
        return results;
    }
    std::u16string Label(uint32_t frame, uint32_t child = CTL_BTN_NORMAL_CHILD_LABEL) {
        Decode();
        TArray<char16_t> text;
        if (const uint32_t label = FrameGetChild(frame, child))
            CtlTextGetPlainText(label, &text);
        return text.Count() ? std::u16string(text.Data()) : std::u16string();
    }
    static void Steps(int n, float dt) {
        for (int i = 0; i < n; ++i) {
            g_advTweenMs += static_cast<uint32_t>(dt * 1000);
            Step(dt);
        }
    }
    uint32_t m_prompt = 0;
};

// Mode 0 closes (sending nothing) or joins (27); mode 1 closes with 29 and
// accepts with 30; the dialog manager's mode 2 only closes, without a
// countdown.
TEST_F(AdventureTest, EachModeOffersItsButtonsAndTheirRequests) {
    struct Case {
        uint32_t mode;
        std::vector<uint32_t> results, requests;
        bool countdown;
    } const cases[] = {
        {ADV_MODE_OFFER, {ADV_RESULT_NONE, ADV_RESULT_JOIN}, {0, 27}, false},
        {ADV_MODE_TIMED, {ADV_RESULT_LEAVE, ADV_RESULT_ACCEPT}, {29, 30}, true},
        {ADV_MODE_DIALOG, {ADV_RESULT_NONE}, {0}, false},
    };
    for (const Case& c : cases) {
        CtlPrompt* prompt = Open(c.mode);
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->GetColor(), ADV_PROMPT_COLOR);
        // The adventure's art in every mode: the icon and the title's corner.
        EXPECT_EQ(CtlArtFileId(prompt->GetIcon()), ADV_ART);
        EXPECT_EQ(CtlArtFileId(prompt->GetCornerImage()), ADV_TITLE_ART);
        EXPECT_EQ(Label(m_prompt, CTL_PROMPT_CHILD_TITLE), u"The Gull Race");
        EXPECT_EQ(Results(prompt), c.results) << c.mode;
        std::vector<uint32_t> requests;
        for (uint32_t result : c.results)
            requests.push_back(AdvPromptRequest(result));
        EXPECT_EQ(requests, c.requests) << c.mode;
        ASSERT_NE(Page(), nullptr);
        EXPECT_EQ(Page()->CountingDown(), c.countdown) << c.mode;
        FrameDestroyIfValid(m_prompt);
        Update();
    }
}

// The accept counts 0:29 down to 0:00 in its label, then reads its plain
// text and is disabled; the close stays enabled.
TEST_F(AdventureTest, TheTimedChoiceCountsThirtySecondsDownThenDisablesTheAccept) {
    CtlPrompt* prompt = Open(ADV_MODE_TIMED);
    ASSERT_NE(prompt, nullptr);
    const uint32_t accept = prompt->GetButtonFrame(ADV_RESULT_ACCEPT);
    Steps(1, 0.5f);
    EXPECT_EQ(Label(accept), u"Accept (0:29)");
    Steps(29, 1.0f);
    EXPECT_EQ(Label(accept), u"Accept (0:00)");
    EXPECT_TRUE(FrameIsEnabled(accept));
    Steps(1, 0.5f);
    EXPECT_EQ(Label(accept), u"Accept");
    EXPECT_FALSE(FrameIsEnabled(accept));
    EXPECT_FALSE(Page()->CountingDown());
    EXPECT_TRUE(FrameIsEnabled(prompt->GetButtonFrame(ADV_RESULT_LEAVE)));
}

// The page holds no leaderboard, so it takes no room: the prompt keeps its
// height and its title stays above its buttons (the page's overlap with
// the title and body used to fold the prompt to nothing, its buttons above
// its title).
TEST_F(AdventureTest, APageWithoutItsLeaderboardLeavesThePromptItsHeightAndItsOrder) {
    CtlPrompt* prompt = Open(ADV_MODE_OFFER);
    ASSERT_NE(prompt, nullptr);
    Update();
    EXPECT_GT(FrameGetNativeSizeOrZero(m_prompt).y, 100.0f);
    const Rect2f title = FrameGetRect(FrameGetChild(m_prompt, CTL_PROMPT_CHILD_TITLE));
    for (uint32_t result : {ADV_RESULT_NONE, ADV_RESULT_JOIN}) {
        const Rect2f button = FrameGetRect(prompt->GetButtonFrame(result));
        EXPECT_GE(title.y0, button.y1) << result;
        EXPECT_GE(button.y0, 0.0f) << result;
    }
}

// Only the adventure's end with value 1 closes the prompt.
TEST_F(AdventureTest, TheAdventuresEndWithValueOneClosesThePrompt) {
    ASSERT_NE(Open(ADV_MODE_OFFER), nullptr);
    CharClient::CAdventureMgr& adventures = Context()->GetControlledPlayer()->GetAdventureMgr();
    adventures.End(2);
    Steps(10, 0.1f);
    EXPECT_TRUE(FrameIsValid(m_prompt));
    adventures.End(1);
    Steps(20, 0.1f);
    EXPECT_FALSE(FrameIsValid(m_prompt));
}

}  // namespace
}  // namespace Ui
