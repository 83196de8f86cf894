// The dialog manager and the controlled player's unlock manager, fed by the
// game connection's progress messages: a content unlock gained while in
// play asks the scene's unlock slot (104) for that record; before play, and
// after play ends, nothing is asked. The command is a recorder: what
// reaches it is what the scene would be asked to open.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "tests/Vara/Char/Cli/CharCliProgressFixture.h"

namespace {

struct CUnlockCommands final : IScnDialogCommand {
    bool Open(uint32_t slot, const ScnDialogArgs& args) override {
        opened.push_back({slot, args.a});
        return true;
    }
    void CloseDialog(uint32_t) override {}
    void ShowDialog(uint32_t, bool) override {}
    void DestroyDialog(uint32_t) override {}
    std::vector<std::pair<uint32_t, uint64_t>> Take() { return std::exchange(opened, {}); }
    std::vector<std::pair<uint32_t, uint64_t>> opened;
};

class DialogUnlockTest : public CharCliContentTest {
protected:
    static constexpr uint32_t PERMANENT = 80, SECOND = 81;

    void SetUp() override {
        CharCliContentTest::SetUp();
        const uint32_t permanent = Progress(PERMANENT, Content::PROGRESS_DATA_TYPE_BIT, 1u << 8);
        const uint32_t second = Progress(SECOND, Content::PROGRESS_DATA_TYPE_BIT, 1u << 8);
        m_content.Unlock(1, m_content.Record(0, 1, 40), permanent, 0);
        m_content.Unlock(2, m_content.Record(0, 2, 40), second, 0);
        ASSERT_TRUE(LoadContent());
        Ui::DialogManagerGet()->SetCommand(&m_command);
    }
    void TearDown() override {
        Ui::DialogManagerGet()->LeaveVara();
        Ui::DialogManagerGet()->SetCommand(nullptr);
        CharCliContentTest::TearDown();
    }
    static uint64_t Record(uint32_t id) {
        return reinterpret_cast<uintptr_t>(ContentContext()->FindByDataId(0, id));
    }

    CUnlockCommands m_command;
};

TEST_F(DialogUnlockTest, AnUnlockGainedInPlayAsksTheScenesUnlockSlotForItsRecord) {
    using Opened = std::vector<std::pair<uint32_t, uint64_t>>;
    Ui::CDialogManager* dialogs = Ui::DialogManagerGet();
    JoinLocalPlayer(1, 40);
    ASSERT_TRUE(FeedBits(PERMANENT, 1u << 8));
    EXPECT_TRUE(m_command.Take().empty()) << "not in play yet";

    dialogs->EnterVara();
    EXPECT_TRUE(dialogs->GetFlags() & Ui::CDialogManager::FLAG_UNLOCK_MGR_REGISTERED);
    ASSERT_TRUE(FeedBits(SECOND, 1u << 8));
    ASSERT_NE(Record(2), 0u);
    EXPECT_EQ(m_command.Take(), (Opened{{104, Record(2)}}));

    dialogs->LeaveVara();
    EXPECT_FALSE(dialogs->GetFlags() & Ui::CDialogManager::FLAG_UNLOCK_MGR_REGISTERED);
    ASSERT_TRUE(FeedBits(SECOND, 1u << 8));
    EXPECT_TRUE(m_command.Take().empty()) << "play has ended";
}

}  // namespace
