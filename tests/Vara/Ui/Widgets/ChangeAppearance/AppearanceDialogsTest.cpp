// The appearance-change and random-appearance dialogs over the scene
// dialog manager, for a hero whose core stats come from the game
// connection: Confirm following an edit and its undo, the kit's use with
// the edited look, Store without a kit, and the random dialog's doll
// taking the server's rolled look.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Controls/CtlMessageBox.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/ChangeAppearance/AppearanceDialogs.h"
#include "Vara/Ui/Widgets/ChangeAppearance/CaPaperDoll.h"
#include "Vara/World/Item/ItCliItem.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Ui/Widgets/Dialog/DlgSceneTestSupport.h"

namespace AppearanceDialogsTestFile {

std::vector<std::string> g_sent;
// The looks the rolled-look listener heard.
std::vector<std::string> g_heard;

class AppearanceDialogsTest : public CharCliLocalOn<DlgSceneTest> {
protected:
    static constexpr uint32_t ITEM = 81, HERO = 40;
    static constexpr uint32_t SLOT_BY_KIND = 18, SLOT_FOR_ITEM = 19;

    void SetUp() override {
        CharCliLocalOn<DlgSceneTest>::SetUp();
        // The character client's property context takes the texts too.
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        TextSetSource(&m_strings.Source());
        m_strings.Set(0, UI_TEXT_LITERAL_LINE, u"%str1%");
        g_sent.clear();
        AppearanceDialogSenders senders;
        senders.useAppearance = [](uint32_t item, const uint8_t look[CHAR_APPEARANCES]) {
            g_sent.push_back("44 " + std::to_string(item) + " " + std::string(reinterpret_cast<const char*>(look), 45));
        };
        senders.useRandom = [](uint32_t item) { g_sent.push_back("45 " + std::to_string(item)); };
        AppearanceDialogSetSenders(senders);
        g_heard.clear();
        AppearanceDialogSetRolledLookListener([](const uint8_t look[CHAR_APPEARANCES]) {
            g_heard.emplace_back(reinterpret_cast<const char*>(look), CHAR_APPEARANCES);
        });
        ScnDialogKindSetAppearancePanel(SCN_APPEARANCE_CHANGE,
                                        ScnDialogPanel{ChangeAppearanceDialogProc, ChangeAppearanceDialogPageOp});
        ScnDialogKindSetAppearancePanel(SCN_APPEARANCE_RANDOM,
                                        ScnDialogPanel{RandomAppearanceDialogProc, RandomAppearanceDialogPageOp});
        m_hero = JoinLocalPlayer(1, HERO);
        ASSERT_NE(m_hero, nullptr);
        ASSERT_TRUE(Feed(Look('\x01')));
        ASSERT_NE(m_hero->GetCoreStats(), nullptr);
        m_item = std::make_unique<ItemClient::CItem>(ITEM, nullptr);
        Play();
    }
    void TearDown() override {
        FrameDestroyIfValid(Dialog(APPEARANCE_DIALOG_ID));
        Step(0);
        m_item.reset();
        AppearanceDialogSetSenders({});
        AppearanceDialogSetRolledLookListener(nullptr);
        // Out of play while the character context still stands: the
        // dialog manager's listeners leave it first.
        Ui::DialogManagerGet()->LeaveVara();
        m_inPlay = false;
        CharCliLocalOn<DlgSceneTest>::TearDown();
    }
    // The hero's short core stats with every appearance byte the same (a
    // female Grovak for 1).
    static std::string Look(char value) {
        return MsgPeerWriter(147).Packed(HERO).Raw(std::string(45, value)).Byte(80).Byte(0).Byte(1).Bytes();
    }
    uint32_t OpenForItem(uint32_t kind) {
        ScnDialogArgs args;
        args.a = reinterpret_cast<uintptr_t>(m_item.get());
        args.b = kind;
        EXPECT_TRUE(Ui::DialogManagerGet()->Open(SLOT_FOR_ITEM, args));
        Settle();
        return Page(APPEARANCE_DIALOG_ID);
    }
    static ICharAppearanceOwner* Owner(uint32_t page) {
        const uint32_t editor = FrameGetChild(page, CHANGE_APPEARANCE_CHILD_EDITOR);
        return editor ? CharAppearanceGet(editor)->Owner() : nullptr;
    }
    static uint32_t Child(uint32_t page, uint32_t code) { return FrameGetChild(page, code); }
    static bool Usable(uint32_t page, uint32_t code) {
        return FrameIsShown(Child(page, code)) && FrameIsEnabled(Child(page, code));
    }
    static void Ok(uint32_t page, uint32_t boxCode) {
        const uint32_t box = FrameGetChild(page, boxCode);
        ASSERT_NE(box, 0u);
        Press(FrameGetChild(CtlDialogGetPageFrame(box), CTL_MESSAGE_BOX_CHILD_OK));
    }

    CharClient::CCharacter* m_hero = nullptr;
    std::unique_ptr<ItemClient::CItem> m_item;
};

// Nothing edited, nothing to confirm; one change enables Confirm and its
// undo disables it again. Confirm asks, and its OK uses the kit with the
// edited look and closes the dialog.
TEST_F(AppearanceDialogsTest, ConfirmFollowsAnEditAndItsUndoAndOkUsesTheKitWithTheNewLook) {
    const uint32_t page = OpenForItem(0);
    ASSERT_NE(page, 0u);
    ICharAppearanceOwner* owner = Owner(page);
    ASSERT_NE(owner, nullptr);
    EXPECT_FALSE(Usable(page, CHANGE_APPEARANCE_CHILD_CONFIRM));
    EXPECT_FALSE(FrameIsShown(Child(page, CHANGE_APPEARANCE_CHILD_STORE)));
    EXPECT_EQ(owner->GetRace(), 1u);
    EXPECT_EQ(owner->GetSex(), 1u);

    owner->SetAppearanceValue(16, 4);
    EXPECT_TRUE(Usable(page, CHANGE_APPEARANCE_CHILD_CONFIRM));
    owner->SetAppearanceValue(16, 1);
    EXPECT_FALSE(Usable(page, CHANGE_APPEARANCE_CHILD_CONFIRM));

    owner->SetAppearanceValue(28, 9);
    ASSERT_TRUE(Usable(page, CHANGE_APPEARANCE_CHILD_CONFIRM));
    Press(Child(page, CHANGE_APPEARANCE_CHILD_CONFIRM));
    EXPECT_TRUE(g_sent.empty()) << "the question comes first";
    Ok(page, CHANGE_APPEARANCE_CHILD_BOX);
    std::string look(45, '\x01');
    look[28] = 9;
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0], "44 81 " + look);
    EXPECT_TRUE(Closed(APPEARANCE_DIALOG_ID));
}

// A switch of the sex keeps what each sex chose (the doll's bank): back at
// the female, Confirm is off again.
TEST_F(AppearanceDialogsTest, ASexSwitchAndBackRestoresTheStartingLook) {
    const uint32_t page = OpenForItem(1);
    ASSERT_NE(page, 0u);
    ICharAppearanceOwner* owner = Owner(page);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(CharAppearanceGet(Child(page, CHANGE_APPEARANCE_CHILD_EDITOR))->GetMode(),
              CHAR_APPEARANCE_MODE_CHANGE_LIMITED);
    owner->SetAppearanceValue(29, 0);
    EXPECT_EQ(owner->GetSex(), 0u);
    owner->SetAppearanceValue(16, 6);  // the male's hair
    EXPECT_TRUE(Usable(page, CHANGE_APPEARANCE_CHILD_CONFIRM));
    owner->SetAppearanceValue(29, 1);
    EXPECT_FALSE(Usable(page, CHANGE_APPEARANCE_CHILD_CONFIRM));
}

// Opened by kind without a kit: Confirm is not offered, Store is.
TEST_F(AppearanceDialogsTest, WithoutAKitStoreTakesConfirmsPlace) {
    ScnDialogArgs args;
    args.a = 0;
    ASSERT_TRUE(Ui::DialogManagerGet()->Open(SLOT_BY_KIND, args));
    Settle();
    const uint32_t page = Page(APPEARANCE_DIALOG_ID);
    ASSERT_NE(page, 0u);
    Owner(page)->SetAppearanceValue(16, 4);
    EXPECT_FALSE(FrameIsShown(Child(page, CHANGE_APPEARANCE_CHILD_CONFIRM)));
    EXPECT_TRUE(FrameIsShown(Child(page, CHANGE_APPEARANCE_CHILD_STORE)));
}

// The random dialog's Confirm asks, its OK uses the item and the dialog
// stays; the server's rolled look reaches the doll on the next frame, and
// the rolled-look listener hears it as the doll holds it.
TEST_F(AppearanceDialogsTest, TheRandomDialogUsesTheItemAndItsDollTakesTheRolledLook) {
    const uint32_t page = OpenForItem(2);
    ASSERT_NE(page, 0u);
    const CaPaperDoll* doll = CaPaperDollGet(Child(page, RANDOM_APPEARANCE_CHILD_DOLL));
    ASSERT_NE(doll, nullptr);
    EXPECT_EQ(doll->GetAppearanceValue(16), 1);
    FrameEnable(Child(page, RANDOM_APPEARANCE_CHILD_CONFIRM), true);  // the kit's count is the inventory's
    Press(Child(page, RANDOM_APPEARANCE_CHILD_CONFIRM));
    Ok(page, RANDOM_APPEARANCE_CHILD_BOX);
    EXPECT_EQ(g_sent, std::vector<std::string>{"45 81"});

    // The roll makes the female hero a male: the doll shows the record as
    // it came, the banked bytes before the sex's too.
    std::string rolled(45, '\x03');
    rolled[CHAR_APPEARANCE_INDEX_SEX] = 0;
    ASSERT_TRUE(Feed(MsgPeerWriter(149).Packed(HERO).Raw(rolled).Bytes()));
    EXPECT_EQ(doll->GetAppearanceValue(16), 1) << "taken on the next frame";
    EXPECT_TRUE(g_heard.empty());
    Tick();
    uint8_t shown[CHAR_APPEARANCES];
    doll->GetAppearanceData(shown);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(shown), 45), rolled);
    EXPECT_EQ(g_heard, std::vector<std::string>{rolled}) << "the game's log hears the look as the doll took it";
    EXPECT_NE(Page(APPEARANCE_DIALOG_ID), 0u) << "the dialog stays for further rolls";
}

// The hero's core stats going (the character leaving, as at the game's
// end) while either dialog is open: the dialog lets go of them and of the
// inventory, and closes later without touching them.
TEST_F(AppearanceDialogsTest, TheCharactersCoreStatsGoingWhileADialogIsOpenLeaveItNothingToTouch) {
    for (uint32_t kind : {0u, 2u}) {
        ASSERT_NE(OpenForItem(kind), 0u) << kind;
        ASSERT_TRUE(Feed(MsgPeerWriter(148).Packed(HERO).Bytes())) << kind;
        EXPECT_EQ(m_hero->GetCoreStats(), nullptr);
        Tick();
        FrameClose(Dialog(APPEARANCE_DIALOG_ID));
        EXPECT_TRUE(Closed(APPEARANCE_DIALOG_ID)) << kind;
        ASSERT_TRUE(Feed(Look('\x01')));
    }
}

}  // namespace AppearanceDialogsTestFile
