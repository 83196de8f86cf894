// Guest completion over the controlled player's quests, as the dialog
// manager opens it when the gameplay view comes up: the question with and
// without a successor story, the quest losing the offer, and the guild
// message editor's save button.

#include <gtest/gtest.h>

#include "Engine/Agent/AgApi.h"
#include "Engine/Agent/AgWorld.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Input/Input.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliQuest.h"
#include "Vara/Ui/Controls/CtlEditBox.h"
#include "Vara/Ui/Widgets/Dialog/DlgGuildMotd.h"
#include "Vara/Ui/Widgets/Dialog/DlgQuestGuestCompletion.h"
#include "tests/Vara/Ui/Widgets/Dialog/DlgSceneTestSupport.h"

namespace DlgQuestGuestCompletionTestFile {

// Two quest records the quest manager takes by address.
alignas(8) inline const uint8_t g_quest[CharQuestSchema::QUEST_BYTES] = {};
alignas(8) inline const uint8_t g_successor[CharQuestSchema::QUEST_BYTES] = {};

class DlgQuestGuestCompletionTest : public DlgSceneTest {
protected:
    void SetUp() override {
        DlgSceneTest::SetUp();
        CharClient::CContext* characters = CharClientContext();
        ASSERT_NE(characters, nullptr);
        m_player = characters->PlayerCreate(1, u"Tamsin", Guid{}, 0);
        characters->SetControlledPlayer(m_player);
        ScnDialogKindSetPanel(DLG_GUEST_COMPLETION_SLOT, ScnDialogPanel{DlgQuestGuestCompletionProc});
        AgentWorldGet()->Start(AgentContextGet(), nullptr);
    }
    void TearDown() override {
        // The minute of quiet the gameplay view's coming up started runs out.
        AgentWorldStepBy(Ui::DIALOG_QUIET_DELAY_MS, 1000);
        AgentWorldGet()->Stop();
        DlgSceneTest::TearDown();
    }
    CharClient::CQuestMgr& Quests() { return m_player->GetQuestMgr(); }
    // The gameplay view comes up with the quest as it stands.
    uint32_t ViewUp() {
        Play();
        Ui::DialogManagerGet()->VaraReady();
        Settle();
        return Page(DLG_GUEST_COMPLETION_DIALOG);
    }
    CharClient::CPlayer* m_player = nullptr;
};

// No offer, no dialog; with a successor the question names both stories,
// without one it is the plain question with its two answers.
TEST_F(DlgQuestGuestCompletionTest, TheQuestionFollowsTheSuccessorStory) {
    ASSERT_EQ(Quests().SetActiveQuest(g_quest, 0), nullptr);
    EXPECT_EQ(ViewUp(), 0u);
    ASSERT_EQ(Quests().SetGuestCompletion(true, g_successor), nullptr);
    Ui::DialogManagerGet()->VaraReady();
    Settle();
    uint32_t page = Page(DLG_GUEST_COMPLETION_DIALOG);
    ASSERT_NE(page, 0u);
    EXPECT_TRUE(Leads(FrameGetChild(page, DLG_GUEST_COMPLETION_CHILD_QUESTION), DLG_GUEST_COMPLETION_TEXT_CHOICE));
    EXPECT_TRUE(Leads(FrameGetChild(FrameGetChild(page, DLG_GUEST_COMPLETION_CHILD_BUTTON_0), 0),
                      DLG_GUEST_COMPLETION_TEXT_OTHER));
    EXPECT_TRUE(Leads(FrameGetChild(FrameGetChild(page, DLG_GUEST_COMPLETION_CHILD_BUTTON_1), 0),
                      DLG_GUEST_COMPLETION_TEXT_OWN));
    // The offer loses its successor: the texts follow.
    ASSERT_EQ(Quests().SetGuestCompletion(true, nullptr), nullptr);
    EXPECT_TRUE(Leads(FrameGetChild(page, DLG_GUEST_COMPLETION_CHILD_QUESTION), DLG_GUEST_COMPLETION_TEXT_PLAIN));
    EXPECT_TRUE(Leads(FrameGetChild(FrameGetChild(page, DLG_GUEST_COMPLETION_CHILD_BUTTON_0), 0),
                      DLG_GUEST_COMPLETION_TEXT_YES));
    // An answer closes it.
    Press(FrameGetChild(page, DLG_GUEST_COMPLETION_CHILD_BUTTON_0));
    EXPECT_TRUE(Closed(DLG_GUEST_COMPLETION_DIALOG));
}

// The quest losing the offer, or the quest going, closes the dialog.
TEST_F(DlgQuestGuestCompletionTest, TheQuestLosingTheOfferClosesTheDialog) {
    ASSERT_EQ(Quests().SetActiveQuest(g_quest, 0), nullptr);
    ASSERT_EQ(Quests().SetGuestCompletion(true, g_successor), nullptr);
    ASSERT_NE(ViewUp(), 0u);
    ASSERT_EQ(Quests().SetGuestCompletion(false, nullptr), nullptr);
    EXPECT_TRUE(Closed(DLG_GUEST_COMPLETION_DIALOG));
    // Asked for again without the offer: nothing opens.
    EXPECT_FALSE(Ui::DialogManagerGet()->Open(DLG_GUEST_COMPLETION_SLOT));

    ASSERT_EQ(Quests().SetGuestCompletion(true, nullptr), nullptr);
    ASSERT_TRUE(Ui::DialogManagerGet()->Open(DLG_GUEST_COMPLETION_SLOT));
    Settle();
    ASSERT_NE(Page(DLG_GUEST_COMPLETION_DIALOG), 0u);
    ASSERT_EQ(Quests().ClearActiveQuest(0), nullptr);
    EXPECT_TRUE(Closed(DLG_GUEST_COMPLETION_DIALOG));
}

// The guild message editor without a guild to reach: save waits for text,
// and saving only empties the box and closes.
TEST_F(DlgQuestGuestCompletionTest, TheGuildMessageSaveWaitsForTextAndWithoutAGuildOnlyCloses) {
    const uint32_t dialog = CtlDialogCreate(m_parent, 0x15, 1, 0, DlgGuildMotdProc, nullptr);
    Settle();
    const uint32_t page = CtlDialogGetPageFrame(dialog);
    const uint32_t box = FrameGetChild(page, DLG_GUILD_MOTD_CHILD_EDIT);
    const uint32_t save = FrameGetChild(page, DLG_GUILD_MOTD_CHILD_SAVE);
    ASSERT_NE(box, 0u);
    EXPECT_FALSE(FrameIsEnabled(save));
    const uint32_t edit = FrameGetChild(box, CTL_EDIT_BOX_CHILD_EDIT);
    for (char16_t c : std::u16string(u"Raid at nine")) {
        FrameKeyRecord key{c, 0, 0, 0};
        FrameMsgSend(FrameFromId(edit), FRAME_MSG_CHAR, &key, nullptr);
    }
    EXPECT_TRUE(FrameIsEnabled(save));
    Press(save);
    EXPECT_EQ(CtlEditGetTextLength(box), 0u);
    Settle();
    Settle();
    EXPECT_FALSE(FrameIsValid(dialog) && !FrameIsDestroying(dialog));
}

// A stand-in for the save button, of the width the case gives and 30 high.
float g_buttonWidth = 0;
void MotdButtonProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        *static_cast<FrameMeasureRecord*>(in)->nativeSize = Coord2f{g_buttonWidth, 30};
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

// The editor is at least as wide as its 400-wide box and as wide as its
// button; the box stays 400 x 300 and centred at the top, the button
// centred 5 below it.
TEST_F(DlgQuestGuestCompletionTest, TheGuildMessageEditorFitsItsBoxAndItsButton) {
    const struct {
        float button, width;
    } cases[] = {{300, 400}, {450, 450}};
    for (const auto& c : cases) {
        g_buttonWidth = c.button;
        const uint32_t page = FrameCreate(m_parent, 0x30, 7, DlgGuildMotdProc, nullptr);
        ASSERT_TRUE(page);
        FrameDestroy(FrameGetChild(page, DLG_GUILD_MOTD_CHILD_SAVE));
        Settle();
        ASSERT_TRUE(FrameCreate(page, 0x30, DLG_GUILD_MOTD_CHILD_SAVE, MotdButtonProc, nullptr));
        FrameInvalidateMeasure(page);
        const Coord2f size = FrameMeasure(page, Coord2f{2000, 2000});
        EXPECT_EQ(size.x, c.width) << c.button;
        EXPECT_EQ(size.y, 335.0f) << c.button;
        FrameSetPosSize(page, Coord2f{100, 100}, size);
        Settle();
        const Rect2f box = FrameGetRect(FrameGetChild(page, DLG_GUILD_MOTD_CHILD_EDIT));
        const Rect2f button = FrameGetRect(FrameGetChild(page, DLG_GUILD_MOTD_CHILD_SAVE));
        EXPECT_EQ(box.x1 - box.x0, 400.0f) << c.button;
        EXPECT_EQ(box.y1 - box.y0, 300.0f) << c.button;
        EXPECT_EQ(box.x0, (c.width - 400) / 2) << c.button;
        EXPECT_EQ(box.y1, size.y) << c.button;
        EXPECT_EQ(size.y - button.y1, 305.0f) << c.button;
        EXPECT_EQ(button.x1 - button.x0, c.button) << c.button;
        EXPECT_EQ(button.x0, (c.width - c.button) / 2) << c.button;
        FrameDestroy(page);
        Settle();
    }
}

}  // namespace DlgQuestGuestCompletionTestFile
