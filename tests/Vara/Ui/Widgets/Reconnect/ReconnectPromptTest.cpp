// The reconnect prompt: its countdown holding the first button back and
// counting the seconds down, the presses told to the owner, and a second
// prompt taking the first one's place over the one shared image list.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/FrameInt.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Widgets/Reconnect/ReconnectPrompt.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace ReconnectPromptTests {

using namespace Ui;

namespace {

std::vector<uint32_t> g_owner;

// The owner: it records the prompt's notifications.
void OwnerProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_NOTIFY)
        g_owner.push_back(static_cast<const FrameNotifyRecord*>(in)->notifyId);
    FrameDefaultProc(hdr, in, out);
}

class ReconnectPromptTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        g_owner.clear();
        m_strings.Set(0, 49119, u"%str1%:%str2%");
        m_strings.Set(0, 48580, u"The connection to the game was lost.");
        m_owner = FrameCreate(m_parent, 0, 40, OwnerProc, nullptr);
        FrameSetPosSize(m_owner, Coord2f{0, 0}, Coord2f{1024, 768});
    }
    uint32_t Make(bool countdown) {
        TArray<char16_t> text;
        TextSetBufferStr(&text, 48580);
        FrameDestroyIfValid(FrameGetChild(m_owner, 7));
        const uint32_t dialog = ReconnectPromptCreate(m_owner, 7, countdown, text.Data());
        FrameSetPosSize(dialog, Coord2f{300, 300}, Coord2f{420, 260});
        Update();
        Update();
        return dialog;
    }
    static uint32_t Prompt(uint32_t dialog) { return CtlDialogGetPageFrame(dialog); }
    std::u16string Countdown(uint32_t prompt) {
        const uint32_t text = FrameGetChild(prompt, RECONNECT_CHILD_COUNTDOWN);
        if (!text)
            return u"";
        TArray<char16_t> plain;
        CtlTextGetPlainText(text, &plain);
        std::u16string out;
        for (char16_t c : plain)
            if (c)
                out += c;
        return out;
    }
    uint32_t m_owner = 0;
};

TEST_F(ReconnectPromptTest, TheFirstButtonWaitsThreeSecondsWhileTheCountdownShowsThemGo) {
    const uint32_t prompt = Prompt(Make(true));
    ASSERT_NE(prompt, 0u);
    const uint32_t first = FrameGetChild(prompt, RECONNECT_CHILD_FIRST);
    EXPECT_FALSE(FrameIsEnabled(first));
    std::vector<std::u16string> shown{Countdown(prompt)};
    // Whole seconds of the count: 03, 02, 01, then ready at 0.
    for (int i = 0; i < 29; ++i) {
        Step(0.1f);
        if (shown.back() != Countdown(prompt) && !Countdown(prompt).empty())
            shown.push_back(Countdown(prompt));
    }
    EXPECT_FALSE(FrameIsEnabled(first));
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"00:03", u"00:02", u"00:01"}));
    Step(0.15f);
    EXPECT_TRUE(FrameIsEnabled(first));
    EXPECT_EQ(FrameGetChild(prompt, RECONNECT_CHILD_COUNTDOWN), 0u);
}

TEST_F(ReconnectPromptTest, WithoutTheCountdownItIsReadyAndItsPressesReachTheOwner) {
    const uint32_t prompt = Prompt(Make(false));
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(prompt, RECONNECT_CHILD_FIRST)));
    EXPECT_EQ(FrameGetChild(prompt, RECONNECT_CHILD_COUNTDOWN), 0u);
    for (uint32_t code : {RECONNECT_CHILD_FIRST, RECONNECT_CHILD_SECOND})
        FrameNotify(FrameGetChild(prompt, code), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    EXPECT_EQ(g_owner, (std::vector<uint32_t>{RECONNECT_NOTIFY_FIRST, RECONNECT_NOTIFY_SECOND}));
}

// The message's view spans the strip the buttons stand in: a press and
// release at a button's middle, as a player's pointer gives them, reach the
// button and through it the owner.
TEST_F(ReconnectPromptTest, APointerClickOnEachButtonReachesTheOwner) {
    const uint32_t prompt = Prompt(Make(false));
    Step(0.5f);  // the dialog's opening wipe
    const Coord2f screen = FrameGetScreenSize();
    for (const uint32_t code : {RECONNECT_CHILD_FIRST, RECONNECT_CHILD_SECOND}) {
        const Rect2f r = FrameGetScreenRect(FrameGetChild(prompt, code));
        const float x = (r.x0 + r.x1) / 2 / screen.x, y = (r.y0 + r.y1) / 2 / screen.y;
        for (const unsigned event : {EVENT_MOUSE_MOVE, EVENT_MOUSE_DOWN, EVENT_MOUSE_UP}) {
            FrameMouseEvent e{event == EVENT_MOUSE_MOVE ? 20u : 0u, 0, x, y, event == EVENT_MOUSE_DOWN ? 1u : 0u, 0};
            FrameDispatchInput(event, &e, sizeof e);
        }
        Update();
    }
    EXPECT_EQ(g_owner, (std::vector<uint32_t>{RECONNECT_NOTIFY_FIRST, RECONNECT_NOTIFY_SECOND}));
}

TEST_F(ReconnectPromptTest, ASecondPromptReplacesTheFirstOverTheSameImageList) {
    Make(true);
    // Without a graphics device there is no list to share, made once or not.
    FrameImgList* list = ReconnectPromptImageList();
    const uint32_t second = Make(false);
    EXPECT_EQ(FrameGetChild(m_owner, 7), second);
    EXPECT_EQ(ReconnectPromptImageList(), list);
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(Prompt(second), RECONNECT_CHILD_FIRST)));
}

}  // namespace
}  // namespace ReconnectPromptTests
