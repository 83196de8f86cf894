// The dialog manager and the controlled character's kennel, fed by the
// game connection's kennel messages: a companion unlocked while in play asks
// for the pet dialog with that companion, from a kennel made before or after
// play began, and from the new character's kennel once control moves; other
// characters' kennels, a kennel that is gone, and anything after play ends
// ask for nothing. The command is a recorder: what reaches it is what the
// scene would be asked to open.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vara/Char/Cli/CharCliKennel.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"

namespace {

struct CCommandRecorder final : IScnDialogCommand {
    bool Open(uint32_t slot, const ScnDialogArgs& args) override {
        lines.push_back("open " + std::to_string(slot) + " " + std::to_string(args.a));
        return true;
    }
    void CloseDialog(uint32_t id) override { lines.push_back("close " + std::to_string(id)); }
    void ShowDialog(uint32_t id, bool hidden) override {
        lines.push_back((hidden ? "hide " : "show ") + std::to_string(id));
    }
    void DestroyDialog(uint32_t id) override { lines.push_back("destroy " + std::to_string(id)); }
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
    std::vector<std::string> lines;
};

class CCompanions final : public CharClient::IKennelContent {
public:
    bool FindCompanion(uint32_t id, CharClient::KennelRecord* out) override {
        *out = CharClient::KennelRecord{id, 0};
        return id >= 5 && id <= 9;
    }
    bool FindSector(uint32_t id, CharClient::KennelRecord* out) override {
        *out = CharClient::KennelRecord{id, 0};
        return id != 0;
    }
    bool IsMapNonDefaultMode() override { return false; }
};

class DialogKennelTest : public CharCliLocalTest {
protected:
    void SetUp() override {
        CharCliLocalTest::SetUp();
        CharClient::CharCliSetKennelContent(&m_content);
        Ui::DialogManagerGet()->SetCommand(&m_command);
    }
    void TearDown() override {
        Ui::DialogManagerGet()->LeaveVara();
        Ui::DialogManagerGet()->SetCommand(nullptr);
        CharClient::CharCliSetKennelContent(nullptr);
        CharCliLocalTest::TearDown();
    }
    static std::string Kennel(uint32_t agentId) {
        return MsgPeerWriter(239).Packed(agentId).Byte(3).Byte(0).Byte(0).Bytes() + One(240, agentId);
    }
    static std::string Unlock(uint32_t agentId, uint16_t companion) {
        return MsgPeerWriter(249).Packed(agentId).Word(companion).Bytes();
    }

    CCompanions m_content;
    CCommandRecorder m_command;
};

TEST_F(DialogKennelTest, ACompanionUnlockedInTheControlledCharactersKennelAsksForThePetDialog) {
    Ui::CDialogManager* dialogs = Ui::DialogManagerGet();
    JoinLocalPlayer(1, 40);
    ASSERT_TRUE(Feed(Kennel(40) + Unlock(40, 5)));
    EXPECT_TRUE(m_command.Take().empty()) << "not in play yet";

    // A kennel there before play began.
    dialogs->EnterVara();
    EXPECT_TRUE(dialogs->GetFlags() & Ui::CDialogManager::FLAG_KENNEL_REGISTERED);
    ASSERT_TRUE(Feed(Unlock(40, 6)));
    EXPECT_EQ(m_command.Take(), (std::vector<std::string>{"open 22 6"}));

    // Another character's kennel is not the player's.
    Monster(41);
    ASSERT_TRUE(Feed(One(136, 41) + Kennel(41) + Unlock(41, 7)));
    EXPECT_TRUE(m_command.Take().empty());

    // The kennel goes and a new one comes while in play.
    ASSERT_TRUE(Feed(One(241, 40)));
    EXPECT_FALSE(dialogs->GetFlags() & Ui::CDialogManager::FLAG_KENNEL_REGISTERED);
    ASSERT_TRUE(Feed(Kennel(40) + Unlock(40, 8)));
    EXPECT_EQ(m_command.Take(), (std::vector<std::string>{"open 22 8"}));

    // Control moves to another character: its kennel is heard, the old one
    // no longer.
    chartest::CreateChar(42, CHAR_KEY_PLAYER | 1);
    ASSERT_TRUE(Feed(One(136, 42) + Kennel(42) + Pair(320, 1, 42)));
    ASSERT_EQ(Context()->GetControlledCharacter(), Context()->CharacterGet(42));
    ASSERT_TRUE(Feed(Unlock(40, 9) + Unlock(42, 9)));
    EXPECT_EQ(m_command.Take(), (std::vector<std::string>{"open 22 9"}));

    // Play ends: nothing listens, and the character may go.
    dialogs->LeaveVara();
    EXPECT_EQ(dialogs->GetFlags() & 0xF, 0u);
    ASSERT_TRUE(Feed(Unlock(42, 5)));
    EXPECT_TRUE(m_command.Take().empty());
    ASSERT_TRUE(chartest::Remove(42));
}

// Control leaving every character (the controlled one removed) drops the
// registrations before the character and its kennel go.
TEST_F(DialogKennelTest, TheControlledCharacterRemovedInPlayTakesItsRegistrationsWithIt) {
    Ui::CDialogManager* dialogs = Ui::DialogManagerGet();
    JoinLocalPlayer(1, 40);
    ASSERT_TRUE(Feed(Kennel(40)));
    dialogs->EnterVara();
    EXPECT_EQ(dialogs->GetFlags() & 0xF, 0xBu);
    ASSERT_TRUE(chartest::Remove(40));
    EXPECT_EQ(dialogs->GetFlags() & 0xF, 0x1u);
    EXPECT_TRUE(m_command.Take().empty());
}

}  // namespace
