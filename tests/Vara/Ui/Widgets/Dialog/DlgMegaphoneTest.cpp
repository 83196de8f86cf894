// The megaphone over the chat context and the controlled player's account,
// on the game world's clock: the cool-down's clock and what it blocks, the
// line sent by the button or by Enter, and the text the button waits for.

#include <gtest/gtest.h>

#include <string>

#include "Engine/Agent/AgApi.h"
#include "Engine/Agent/AgWorld.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Input/Input.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/Ui/Controls/CtlEditBox.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Dialog/DlgMegaphone.h"
#include "tests/Vara/Ui/Widgets/Dialog/DlgSceneTestSupport.h"

namespace DlgMegaphoneTestFile {

std::string Clock(uint32_t ms) {
    char16_t clock[16];
    DlgMegaphoneClock(ms, clock);
    std::string out;
    for (const char16_t* c = clock; *c; ++c)
        out += static_cast<char>(*c);
    return out;
}

// From an hour on the clock has hours and no leading zero; below, minutes
// and seconds of two digits each.
TEST(DlgMegaphoneClock, HoursMinutesAndSeconds) {
    EXPECT_EQ(Clock(3725000), "1:02:05");
    EXPECT_EQ(Clock(3600000), "1:00:00");
    EXPECT_EQ(Clock(3599999), "59:59");
    EXPECT_EQ(Clock(65000), "01:05");
    EXPECT_EQ(Clock(999), "00:00");
}

class DlgMegaphoneTest : public DlgSceneTest {
protected:
    void SetUp() override {
        static const bool registered = (ChatCliRegisterContext(), true);
        (void)registered;
        DlgSceneTest::SetUp();
        for (auto [id, text] : std::initializer_list<std::pair<uint32_t, const char16_t*>>{
                 {UI_TEXT_LITERAL_LINE, u"%str1%"},
                 {DLG_MEGAPHONE_TEXT_CLOCK, u"Wait %str1%"},
                 {DLG_MEGAPHONE_TEXT_SEND, u"Send"},
                 {DLG_MEGAPHONE_TEXT_WAIT, u"Waiting"}})
            m_strings.Set(0, id, text);
        ASSERT_NE(AgentWorldGet(), nullptr);
        AgentWorldGet()->Start(AgentContextGet(), nullptr);
        m_chat = ChatClientContext();
        ASSERT_NE(m_chat, nullptr);
        CharClient::CContext* characters = CharClientContext();
        ASSERT_NE(characters, nullptr);
        m_player = characters->PlayerCreate(1, u"Tamsin", Guid{}, 0);
        characters->SetControlledPlayer(m_player);
        ScnDialogKindSetPanel(DLG_MEGAPHONE_SLOT, ScnDialogPanel{DlgMegaphoneProc});
        Play();
    }
    void TearDown() override {
        FrameDestroyIfValid(Dialog(DLG_MEGAPHONE_DIALOG));
        Step(0);
        AgentWorldGet()->Stop();
        DlgSceneTest::TearDown();
    }
    // Opened as the account's skill opens it (no item).
    uint32_t Open() {
        EXPECT_TRUE(DlgMegaphoneOpen(nullptr));
        Settle();
        return Page(DLG_MEGAPHONE_DIALOG);
    }
    static uint32_t Edit(uint32_t page) {
        return FrameGetChild(FrameGetChild(page, DLG_MEGAPHONE_CHILD_EDIT), CTL_EDIT_BOX_CHILD_EDIT);
    }
    // The box's text replaced as typing replaces it: emptied with
    // backspaces, then the characters one by one.
    static void Type(uint32_t page, const char16_t* text) {
        const uint32_t edit = Edit(page);
        FrameKeyRecord back{INPUT_KEY_BACKSPACE, 0, 0, 0};
        for (int i = 0; i < 300 && CtlEditGetTextLength(edit); ++i)
            FrameMsgSend(FrameFromId(edit), FRAME_MSG_KEYCODE_DOWN, &back, nullptr);
        for (const char16_t* c = text; *c; ++c) {
            FrameKeyRecord key{*c, 0, 0, 0};
            FrameMsgSend(FrameFromId(edit), FRAME_MSG_CHAR, &key, nullptr);
        }
        Step(0);
    }
    static void Enter(uint32_t page) {
        FrameKeyRecord key{INPUT_KEY_ENTER, 0, 0, 0};
        FrameMsgSend(FrameFromId(Edit(page)), FRAME_MSG_KEYCODE_DOWN, &key, nullptr);
        Step(0);
    }
    static uint32_t Send(uint32_t page) { return FrameGetChild(page, DLG_MEGAPHONE_CHILD_SEND); }
    std::string Label(uint32_t page) {
        Decode();
        return Decoded(FrameGetChild(Send(page), 0));
    }
    ChatClient::CContext* m_chat = nullptr;
    CharClient::CPlayer* m_player = nullptr;
};

// Send waits for text; Enter sends as the button does. A line that could
// not go (this fixture has no game connection; the road's run sends one)
// leaves the dialog open with its text and the caption saying so, starts no
// cool-down, and the player may try again.
TEST_F(DlgMegaphoneTest, ALineThatDidNotGoStaysInTheOpenDialogWithoutACoolDown) {
    m_strings.Set(0, DLG_MEGAPHONE_TEXT_CAPTION, u"Say something");
    m_strings.Set(0, DLG_MEGAPHONE_TEXT_NOT_SENT, u"Not sent");
    const uint32_t page = Open();
    ASSERT_NE(page, 0u);
    const uint32_t caption = FrameGetChild(page, DLG_MEGAPHONE_CHILD_CAPTION);
    ASSERT_NE(caption, 0u);
    EXPECT_EQ(FrameGetChild(page, DLG_MEGAPHONE_CHILD_CLOCK), 0u);
    EXPECT_FALSE(FrameIsEnabled(Send(page)));
    Enter(page);
    EXPECT_NE(Dialog(DLG_MEGAPHONE_DIALOG), 0u) << "nothing to send";
    Type(page, u"Caravan leaves at dusk");
    EXPECT_TRUE(FrameIsEnabled(Send(page)));
    Type(page, u"");
    EXPECT_FALSE(FrameIsEnabled(Send(page)));
    Type(page, u"Caravan leaves at dusk");
    for (bool byEnter : {true, false}) {
        if (byEnter)
            Enter(page);
        else
            Press(Send(page));
        Settle();
        ASSERT_EQ(Page(DLG_MEGAPHONE_DIALOG), page) << "the dialog stays (" << byEnter << ")";
        EXPECT_EQ(m_chat->GetMegaphoneCooldown(), 0u);
        EXPECT_EQ(CtlEditGetTextLength(Edit(page)), 22u) << "the text is kept";
        EXPECT_TRUE(FrameIsEnabled(Edit(page)));
        EXPECT_TRUE(FrameIsEnabled(Send(page)));
        EXPECT_EQ(Label(page), "Send");
        EXPECT_EQ(Decoded(caption), "Not sent");
    }
}

// While the cool-down runs its clock shows and Send waits; its end takes
// the clock away and gives Send back its text, usable only with text to
// send (the end of a cool-down does not make an empty line sendable).
TEST_F(DlgMegaphoneTest, TheCoolDownsEndEnablesSendOnlyWithText) {
    m_player->GetAccountMgr().StartChatCooldownSeconds(65);
    uint32_t page = Open();
    ASSERT_NE(page, 0u);
    Decode();
    EXPECT_EQ(Decoded(FrameGetChild(page, DLG_MEGAPHONE_CHILD_CLOCK)), "Wait 01:05");
    EXPECT_EQ(Label(page), "Waiting");
    Type(page, u"hello");
    EXPECT_FALSE(FrameIsEnabled(Send(page)));
    Type(page, u"");
    AgentWorldStepBy(65000, 1000);
    Step(0);
    EXPECT_EQ(FrameGetChild(page, DLG_MEGAPHONE_CHILD_CLOCK), 0u);
    EXPECT_EQ(Label(page), "Send");
    EXPECT_FALSE(FrameIsEnabled(Send(page))) << "no text";
    Type(page, u"hello");
    EXPECT_TRUE(FrameIsEnabled(Send(page)));

    // An hour's cool-down (the dialog opened again replaces the open one).
    m_player->GetAccountMgr().StartChatCooldownSeconds(3725);
    page = Open();
    Decode();
    EXPECT_EQ(Decoded(FrameGetChild(page, DLG_MEGAPHONE_CHILD_CLOCK)), "Wait 1:02:05");
}

// A line sent from elsewhere while the dialog is open blocks it at once.
TEST_F(DlgMegaphoneTest, ALineSentElsewhereBlocksTheOpenDialog) {
    const uint32_t page = Open();
    Type(page, u"hello");
    ASSERT_TRUE(FrameIsEnabled(Send(page)));
    m_chat->NotifyRefresh();
    EXPECT_FALSE(FrameIsEnabled(Send(page)));
    EXPECT_EQ(Label(page), "Waiting");
}

}  // namespace DlgMegaphoneTestFile
