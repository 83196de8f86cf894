// The dialog manager and the controlled character's inventory, fed by the
// game connection's inventory messages: an overflow filling in play asks for
// the overflow notice and the overflow's items, play coming up again asks
// for them while they are due, and the overflow emptying takes the notice
// back. The server's container request reaches the container window's slot
// only for a container that opens in a window, cut to the window's ten
// slots. The command is a recorder: what reaches it is what the scene would
// be asked to open.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliInvItem.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Widgets/Dialog/DlgContainerUi.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"

namespace DialogOverflowWireTestFile {

namespace ItemType = CharClient::ItemType;

struct CCommandRecorder final : IScnDialogCommand {
    bool Open(uint32_t slot, const ScnDialogArgs& args) override {
        std::string line = "open " + std::to_string(slot);
        if (slot == DLG_CONTAINER_UI_SLOT && args.record) {
            const auto* params = static_cast<const DlgContainerUiParams*>(args.record);
            line += " container " + std::to_string(params->container->id) + " guaranteed";
            for (uint32_t i = 0; i < params->guaranteedCount; ++i)
                line += " " + std::to_string(params->guaranteed[i] ? params->guaranteed[i]->id : 0);
            line += " slots " + std::to_string(params->totalSlots);
        }
        lines.push_back(line);
        return true;
    }
    void CloseDialog(uint32_t id) override { lines.push_back("close " + std::to_string(id)); }
    void ShowDialog(uint32_t, bool) override {}
    void DestroyDialog(uint32_t id) override { lines.push_back("destroy " + std::to_string(id)); }
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
    std::vector<std::string> lines;
};

constexpr uint32_t AGENT = 40;
constexpr uint32_t DEF_BAG = 500, DEF_RING = 600, DEF_CHEST = 700, DEF_KEY = 701;

class DialogOverflowWireTest : public CharCliLocalTest {
protected:
    void SetUp() override {
        CharCliLocalTest::SetUp();
        CharClient::CharCliSetItemContext(&m_items);
        m_items.AddDef(DEF_BAG, ItemType::BAG)->bagSize = 20;
        m_items.AddDef(DEF_RING, ItemType::TRINKET);
        m_items.AddDef(DEF_KEY, ItemType::TRINKET);
        CharClient::CInvItemDef* chest = m_items.AddDef(DEF_CHEST, ItemType::CONTAINER);
        chest->containerType = CharClient::ItemContainerType::OPEN_UI;
        m_ui.keyItemDef = m_items.FindItemDef(DEF_KEY);
        m_ui.keyCount = 1;
        chest->containerUi = &m_ui;
        Ui::DialogManagerGet()->SetCommand(&m_command);
        CharClient::CharCliSetContainerDialogOpener(DlgContainerUiOpen);
    }
    void TearDown() override {
        CharClient::CharCliSetContainerDialogOpener(nullptr);
        Ui::DialogManagerGet()->LeaveVara();
        Ui::DialogManagerGet()->SetCommand(nullptr);
        CharCliLocalTest::TearDown();
        CharClient::CharCliSetItemContext(nullptr);
    }
    static std::string Overflow(uint32_t itemId, uint8_t slot) {
        return MsgPeerWriter(204).Packed(AGENT).Packed(itemId).Byte(0).Byte(slot);
    }
    static std::string Remove(uint32_t itemId) { return MsgPeerWriter(221).Packed(AGENT).Packed(itemId); }
    static std::string ContainerRequest(uint32_t defId, uint8_t slots, const std::vector<uint32_t>& guaranteed) {
        MsgPeerWriter writer(212);
        writer.Packed(defId).Byte(slots).Byte(static_cast<uint8_t>(guaranteed.size()));
        for (uint32_t id : guaranteed)
            writer.Packed(id);
        return writer.Bytes();
    }
    bool Pending() const {
        return (Ui::DialogManagerGet()->GetFlags() & Ui::CDialogManager::FLAG_DIALOG_66_PENDING) != 0;
    }

    CharClient::CInvItemStore m_items;
    CharClient::ContainerUiDef m_ui;
    CCommandRecorder m_command;
};

TEST_F(DialogOverflowWireTest, AnOverflowShowsItsNoticeAndItemsUntilItEmpties) {
    Ui::CDialogManager* dialogs = Ui::DialogManagerGet();
    ASSERT_NE(JoinLocalPlayer(1, AGENT), nullptr);
    dialogs->EnterVara();
    // The inventory comes after play began, and is announced.
    ASSERT_TRUE(Feed(One(208, AGENT) + One(209, AGENT)));
    ASSERT_NE(m_items.CreateItem(11, DEF_RING), nullptr);
    ASSERT_NE(m_items.CreateItem(12, DEF_RING), nullptr);
    ASSERT_TRUE(Feed(Overflow(11, 0)));
    EXPECT_EQ(m_command.Take(), (std::vector<std::string>{"open 83", "open 81"}));
    EXPECT_TRUE(Pending());
    // A second item is no new overflow.
    ASSERT_TRUE(Feed(Overflow(12, 1)));
    EXPECT_TRUE(m_command.Take().empty());

    // Play comes up again: both while the notice is due, only the items
    // once the player closed it.
    const auto asked = [&](const char* line) {
        const std::vector<std::string> lines = m_command.Take();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    dialogs->VaraReady();
    EXPECT_TRUE(asked("open 83"));
    dialogs->CloseDialog(66);
    EXPECT_FALSE(Pending());
    dialogs->VaraReady();
    const std::vector<std::string> again = m_command.Take();
    EXPECT_NE(std::find(again.begin(), again.end(), "open 81"), again.end());
    EXPECT_EQ(std::find(again.begin(), again.end(), "open 83"), again.end());

    // Emptied: nothing more is asked for.
    ASSERT_TRUE(Feed(Remove(11) + Remove(12)));
    (void)m_command.Take();
    dialogs->VaraReady();
    EXPECT_FALSE(asked("open 81"));
    EXPECT_FALSE(Pending());
}

// An overflow that filled while play was loading shows its notice and its
// items once play is entered.
TEST_F(DialogOverflowWireTest, AnOverflowFromBeforePlayShowsOnceInPlay) {
    Ui::CDialogManager* dialogs = Ui::DialogManagerGet();
    ASSERT_NE(JoinLocalPlayer(1, AGENT), nullptr);
    ASSERT_TRUE(Feed(One(208, AGENT) + One(209, AGENT)));
    ASSERT_NE(m_items.CreateItem(11, DEF_RING), nullptr);
    ASSERT_TRUE(Feed(Overflow(11, 0)));
    EXPECT_TRUE(m_command.Take().empty());
    dialogs->EnterVara();
    EXPECT_EQ(m_command.Take(), (std::vector<std::string>{"open 83", "open 81"}));
    EXPECT_TRUE(Pending());
}

// The server names the container, how many slots its window has and the
// guaranteed items; only a container that opens in a window opens it, and
// one with more than the window's ten is cut to ten.
TEST_F(DialogOverflowWireTest, TheServersContainerRequestOpensOnlyAWindowContainer) {
    Ui::CDialogManager* dialogs = Ui::DialogManagerGet();
    ASSERT_NE(JoinLocalPlayer(1, AGENT), nullptr);
    ASSERT_TRUE(Feed(One(208, AGENT)));
    dialogs->EnterVara();
    struct Case {
        const char* what;
        uint32_t defId;
        uint8_t slots;
        std::vector<uint32_t> guaranteed;
        std::vector<std::string> asked;
        const char* logged;
    };
    const Case cases[] = {
        {"a window container", DEF_CHEST, 5, {DEF_RING, DEF_KEY},
         {"open 70 container 700 guaranteed 600 701 slots 5"}, nullptr},
        {"no guaranteed items", DEF_CHEST, 7, {}, {"open 70 container 700 guaranteed slots 7"}, nullptr},
        {"more slots than the window", DEF_CHEST, 12, {DEF_RING},
         {"open 70 container 700 guaranteed 600 slots 10"}, "the window shows 10"},
        {"not a container", DEF_RING, 5, {}, {}, "does not open in a window"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        (void)m_log.Take();
        ASSERT_TRUE(Feed(ContainerRequest(c.defId, c.slots, c.guaranteed)));
        EXPECT_EQ(m_command.Take(), c.asked);
        bool logged = false;
        for (const std::string& line : m_log.Take())
            logged = logged || (c.logged && line.find(c.logged) != std::string::npos);
        EXPECT_EQ(logged, c.logged != nullptr);
    }
}

}  // namespace DialogOverflowWireTestFile
