// The name-change dialog opened by the dialog manager for a name-change
// item, over the scene dialog manager: the quiet time before the name is
// checked, answers that come late or for another kind of name, Enter and
// Confirm only on a free and valid name, the rename it sends, and the
// item's going.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlMessageBox.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Input/Input.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Ui/Controls/CtlEditBox.h"
#include "Vara/Ui/Widgets/ChangeAppearance/NameChangeDialog.h"
#include "Vara/Ui/Widgets/NameCreator/NameCreator.h"
#include "Vara/World/Item/ItCliItem.h"
#include "tests/Vara/Ui/Widgets/Dialog/DlgSceneTestSupport.h"

namespace NameChangeDialogTestFile {

std::vector<std::string> g_sent;
// The answers the dialog's listener heard.
std::vector<std::string> g_heard;

std::string Narrow(const char16_t* text) {
    std::string out;
    for (const char16_t* c = text; c && *c; ++c)
        out += static_cast<char>(*c);
    return out;
}

class NameChangeDialogTest : public DlgSceneTest {
protected:
    static constexpr uint32_t ITEM = 77;
    static constexpr uint32_t SLOT_FOR_ITEM = 19, KIND_NAME_CHANGE = 4;

    void SetUp() override {
        DlgSceneTest::SetUp();
        g_sent.clear();
        NameChangeSenders senders;
        senders.checkName = [](uint32_t type, const char16_t* name) {
            g_sent.push_back("check " + std::to_string(type) + " " + Narrow(name));
        };
        senders.renameWithItem = [](uint32_t item, const char16_t* name) {
            g_sent.push_back("rename " + std::to_string(item) + " " + Narrow(name));
            return true;
        };
        NameChangeDialogSetSenders(senders);
        g_heard.clear();
        NameChangeDialogSetAnswerListener([](const char16_t* name, bool available) {
            g_heard.push_back(Narrow(name) + (available ? " free" : " taken"));
        });
        ScnDialogKindSetAppearancePanel(SCN_APPEARANCE_NAME_CHANGE,
                                        ScnDialogPanel{NameChangeDialogProc, NameChangeDialogPageOp});
        m_item = std::make_unique<ItemClient::CItem>(ITEM, nullptr);
        Play();
    }
    void TearDown() override {
        FrameDestroyIfValid(Dialog(NAME_CHANGE_DIALOG_ID));
        Step(0);
        m_item.reset();
        NameChangeDialogSetSenders({});
        NameChangeDialogSetAnswerListener(nullptr);
        DlgSceneTest::TearDown();
    }
    // As the inventory opens it: slot 19 with the item and its kind.
    uint32_t Open() {
        ScnDialogArgs args;
        args.a = reinterpret_cast<uintptr_t>(m_item.get());
        args.b = KIND_NAME_CHANGE;
        EXPECT_TRUE(Ui::DialogManagerGet()->Open(SLOT_FOR_ITEM, args));
        Settle();
        return Page(NAME_CHANGE_DIALOG_ID);
    }
    static uint32_t Edit(uint32_t page) {
        const uint32_t entry = FrameGetChild(page, NAME_CHANGE_CHILD_ENTRY);
        return FrameGetChild(FrameGetChild(entry, Ui::NAME_CREATOR_ENTRY_CHILD_EDIT), CTL_EDIT_BOX_CHILD_EDIT);
    }
    // One keystroke as the player types it (a backspace for '\b').
    static void Key(uint32_t page, char16_t c) {
        const uint32_t edit = Edit(page);
        if (c == u'\b') {
            FrameKeyRecord back{INPUT_KEY_BACKSPACE, 0, 0, 0};
            FrameMsgSend(FrameFromId(edit), FRAME_MSG_KEYCODE_DOWN, &back, nullptr);
        } else {
            FrameKeyRecord key{c, 0, 0, 0};
            FrameMsgSend(FrameFromId(edit), FRAME_MSG_CHAR, &key, nullptr);
        }
        Step(0);
    }
    void Type(uint32_t page, const char16_t* text) {
        for (const char16_t* c = text; *c; ++c)
            Key(page, *c);
    }
    static void Enter(uint32_t page) {
        FrameKeyRecord key{INPUT_KEY_ENTER, 0, 0, 0};
        FrameMsgSend(FrameFromId(Edit(page)), FRAME_MSG_KEYCODE_DOWN, &key, nullptr);
        Step(0);
    }
    // Frames of 50 ms for the given seconds.
    void Wait(float seconds) {
        for (float t = 0; t < seconds - 0.001f; t += 0.05f)
            Tick();
    }
    static void Answer(const char16_t* name, uint16_t error, uint32_t nameType = NET_GAMENAME_TYPE_CHAR) {
        NetNameChangeResult answer{};
        answer.error.error = error;
        answer.value = nameType;
        StrCopy(answer.name, name, 32);
        EXPECT_TRUE(NameChangeDialogOnNetEvent(NET_EVENT_NAME_CHANGE, &answer, sizeof answer));
        Step(0);
    }
    static bool ConfirmEnabled(uint32_t page) { return FrameIsEnabled(FrameGetChild(page, NAME_CHANGE_CHILD_CONFIRM)); }
    static uint32_t Box(uint32_t page) { return FrameGetChild(page, NAME_CHANGE_CHILD_BOX); }

    std::unique_ptr<ItemClient::CItem> m_item;
};

// Keystrokes closer than half a second apart send nothing; half a second
// after the last one the name is checked once. The server's answer decides
// Confirm: a free name enables it, a taken one does not.
TEST_F(NameChangeDialogTest, TheNameIsCheckedHalfASecondAfterTheLastKeystrokeAndTheAnswerDecidesConfirm) {
    const uint32_t page = Open();
    ASSERT_NE(page, 0u);
    EXPECT_FALSE(ConfirmEnabled(page));
    EXPECT_TRUE(g_sent.empty()) << "opening and focusing the entry checks nothing";
    for (const char16_t c : std::u16string(u"Ilsa")) {
        Key(page, c);
        Wait(0.3f);
    }
    EXPECT_TRUE(g_sent.empty()) << g_sent.front();
    EXPECT_EQ(NameChangeDialogState(), NAME_CHANGE_TYPING);
    Wait(0.3f);
    EXPECT_EQ(g_sent, (std::vector<std::string>{"check 0 Ilsa"}));
    EXPECT_EQ(NameChangeDialogState(), NAME_CHANGE_CHECKING);
    Wait(1);
    EXPECT_EQ(g_sent.size(), 1u) << "one check per quiet time";
    EXPECT_FALSE(ConfirmEnabled(page));

    struct Case {
        uint16_t error;
        uint32_t state;
        bool confirm;
    };
    for (const Case& c : {Case{7, NAME_CHANGE_UNAVAILABLE, false}, Case{0, NAME_CHANGE_AVAILABLE, true}}) {
        Key(page, u'\b');
        Key(page, u'a');
        Wait(0.6f);
        ASSERT_EQ(NameChangeDialogState(), NAME_CHANGE_CHECKING);
        Answer(u"Ilsa", c.error);
        EXPECT_EQ(NameChangeDialogState(), c.state) << c.error;
        EXPECT_EQ(ConfirmEnabled(page), c.confirm) << c.error;
    }
}

// Typing on while a check runs makes its answer stale: it never enables
// Confirm, and the new text is checked in its turn. An answer for another
// kind of name is no answer of this dialog (logged, nothing changes). The
// answer listener hears only the answer the dialog took.
TEST_F(NameChangeDialogTest, AStaleAnswerOrOneForAnotherNameTypeNeverEnablesConfirm) {
    const uint32_t page = Open();
    ASSERT_NE(page, 0u);
    Type(page, u"Ilsa");
    Wait(0.6f);
    ASSERT_EQ(g_sent, (std::vector<std::string>{"check 0 Ilsa"}));
    Answer(u"Ilsa", 0, 1);
    EXPECT_EQ(NameChangeDialogState(), NAME_CHANGE_CHECKING);
    EXPECT_FALSE(ConfirmEnabled(page));

    Type(page, u"n");
    Answer(u"Ilsa", 0);
    EXPECT_FALSE(ConfirmEnabled(page));
    EXPECT_EQ(NameChangeDialogState(), NAME_CHANGE_TYPING);
    Wait(0.6f);
    EXPECT_EQ(g_sent, (std::vector<std::string>{"check 0 Ilsa", "check 0 Ilsan"}));
    Answer(u"Ilsan", 0);
    EXPECT_TRUE(ConfirmEnabled(page));

    // Answers that arrive with no check under way are ignored.
    Answer(u"Ilsan", 7);
    EXPECT_TRUE(ConfirmEnabled(page));
    // The game's log hears only the answer the dialog took.
    EXPECT_EQ(g_heard, (std::vector<std::string>{"Ilsan free"}));
}

// Enter asks only when Confirm is usable; the question's OK renames with
// the item (request 103) and the dialog closes. A name breaking a rule of
// its own is never usable, whatever the server says.
TEST_F(NameChangeDialogTest, EnterAsksOnlyWhenConfirmIsUsableAndOkRenamesWithTheItem) {
    const uint32_t page = Open();
    ASSERT_NE(page, 0u);
    Type(page, u"Il");
    Enter(page);
    EXPECT_EQ(Box(page), 0u) << "nothing checked yet";
    Wait(0.6f);
    Answer(u"Il", 0);
    EXPECT_FALSE(ConfirmEnabled(page)) << "too short a name";
    Enter(page);
    EXPECT_EQ(Box(page), 0u);

    Type(page, u"sa");
    Wait(0.6f);
    Answer(u"Ilsa", 0);
    ASSERT_TRUE(ConfirmEnabled(page));
    Enter(page);
    const uint32_t box = Box(page);
    ASSERT_NE(box, 0u);
    EXPECT_EQ(g_sent.back(), "check 0 Ilsa") << "the question comes first";
    Press(FrameGetChild(CtlDialogGetPageFrame(box), CTL_MESSAGE_BOX_CHILD_OK));
    EXPECT_EQ(g_sent.back(), "rename 77 Ilsa");
    EXPECT_TRUE(Closed(NAME_CHANGE_DIALOG_ID));
}

// The item used up or moved away leaves nothing to rename with: the dialog
// closes; Cancel closes it too.
TEST_F(NameChangeDialogTest, TheItemsGoingOrCancelClosesTheDialog) {
    ASSERT_NE(Open(), 0u);
    m_item->Notify(&ItemClient::IItemNotify::OnItemDestroyed);
    EXPECT_TRUE(Closed(NAME_CHANGE_DIALOG_ID));
    EXPECT_TRUE(g_sent.empty());

    const uint32_t page = Open();
    ASSERT_NE(page, 0u);
    Press(FrameGetChild(page, NAME_CHANGE_CHILD_CANCEL));
    EXPECT_TRUE(Closed(NAME_CHANGE_DIALOG_ID));
    EXPECT_EQ(NameChangeDialogState(), NAME_CHANGE_UNAVAILABLE);
}

}  // namespace NameChangeDialogTestFile
