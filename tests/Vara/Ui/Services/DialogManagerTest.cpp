// The dialog manager against a real scene dialog manager on a scene frame:
// the open set follows the dialogs' frames (one bit per id), the key
// commands' toggles, closing, the listeners and the dialog values.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

using Ui::CDialogManager;
using Ui::DialogManagerGet;

constexpr uint32_t CODES_FIRST = 300050, CODES_TERM = 400050;

struct CDialogListener final : Ui::IDialogMgrNotify {
    std::vector<std::string> lines;
    void DialogOpened(uint32_t id) override { lines.push_back("opened " + std::to_string(id)); }
    void DialogClosed(uint32_t id) override { lines.push_back("closed " + std::to_string(id)); }
    void DialogRequested(uint32_t id) override { lines.push_back("requested " + std::to_string(id)); }
    void DialogValueChanged(uint32_t id, int32_t value) override {
        lines.push_back("value " + std::to_string(id) + "=" + std::to_string(value));
    }
};

// The scene frame tells its dialog manager of children that go, as the
// gameplay scene does.
inline ScnDialogManager* g_dialogScene = nullptr;
void SceneProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_NOTIFY && g_dialogScene) {
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->notifyId == FRAME_NOTIFY_DESTROYING)
            g_dialogScene->OnDialogDestroyed(record->childCode, record->frameId);
    }
    FrameDefaultProc(hdr, in, out);
}

class DialogManagerTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        for (uint32_t slot : {14u, 50u, 53u})
            ScnDialogKindSetPanel(slot, ScnDialogPanel{UiTestPageProc, nullptr});
        m_sceneFrame = FrameCreate(m_parent, 0, 7, SceneProc, nullptr);
        ASSERT_NE(m_sceneFrame, 0u);
        m_scene = MemNew<ScnDialogManager>(MemCategoryGetUI());
        g_dialogScene = m_scene;
        m_scene->Initialize(m_sceneFrame, CODES_FIRST, CODES_TERM, 200011);
        m_scene->SetDialogArea(Rect2f{0, 0, 1024, 768});
        DialogManagerGet()->AddNotify(&m_listener);
        DialogManagerGet()->AddNotify(&m_listener);  // once only
    }
    void TearDown() override {
        DialogManagerGet()->RemoveNotify(&m_listener);
        FrameDestroyIfValid(m_sceneFrame);
        DropScene();
        ScnDialogKindClearPanels();
        UiCtlTest::TearDown();
    }
    void DropScene() {
        g_dialogScene = nullptr;
        MemDelete(std::exchange(m_scene, nullptr));
    }
    uint32_t Dialog(uint32_t id) const { return m_scene ? m_scene->GetDialogFrame(id) : 0; }
    std::vector<std::string> Lines() { return std::exchange(m_listener.lines, {}); }

    uint32_t m_sceneFrame = 0;
    ScnDialogManager* m_scene = nullptr;
    CDialogListener m_listener;
};

// The game menu's key toggles dialog 0: open, then closing; the bit stays
// until the frame goes. The blocking dialog keeps any other from opening,
// and without a command handler nothing opens.
TEST_F(DialogManagerTest, TheOpenSetFollowsTheDialogsFramesAndTogglesOpenAndClose) {
    CDialogManager* dialogs = DialogManagerGet();
    EXPECT_TRUE(dialogs->Toggle(0));
    const uint32_t menu = Dialog(0);
    ASSERT_NE(menu, 0u);
    EXPECT_TRUE(dialogs->IsDialogOpen(0));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"opened 0"}));
    EXPECT_TRUE(dialogs->Toggle(0));
    EXPECT_EQ(State(menu).wipeState, CTL_DIALOG_WIPE_CLOSING);
    EXPECT_TRUE(dialogs->IsDialogOpen(0)) << "closing is still open";
    FrameDestroy(menu);
    EXPECT_FALSE(dialogs->IsDialogOpen(0));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"closed 0"}));

    dialogs->HoldDialog(Ui::DIALOG_BLOCKING);
    EXPECT_FALSE(dialogs->Open(14));
    EXPECT_EQ(Dialog(0), 0u);
    dialogs->ReleaseDialog(Ui::DIALOG_BLOCKING);
    EXPECT_FALSE(dialogs->Toggle(1)) << "dialog 1 has no key command";
    Lines();

    // The scene goes: its open dialogs close with it, and no handler is left.
    EXPECT_TRUE(dialogs->Toggle(0));
    ASSERT_TRUE(dialogs->IsDialogOpen(0));
    DropScene();
    EXPECT_FALSE(dialogs->IsDialogOpen(0));
    EXPECT_EQ(dialogs->GetCommand(), nullptr);
    EXPECT_TRUE(dialogs->Toggle(0));
    EXPECT_FALSE(dialogs->IsDialogOpen(0));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"opened 0", "closed 0"}));
}

// One bit per id: a second hold of an open id is released by the first
// release. Opening the instance's join dialog closes its boundary dialog.
TEST_F(DialogManagerTest, OneBitPerIdAndTheJoinDialogClosesTheBoundaryDialog) {
    CDialogManager* dialogs = DialogManagerGet();
    dialogs->HoldDialog(40);
    dialogs->HoldDialog(40);
    dialogs->ReleaseDialog(40);
    EXPECT_FALSE(dialogs->IsDialogOpen(40));
    Lines();

    ASSERT_TRUE(dialogs->Open(50));
    const uint32_t boundary = Dialog(35);
    ASSERT_NE(boundary, 0u);
    ASSERT_TRUE(dialogs->Open(53));
    EXPECT_NE(Dialog(38), 0u);
    EXPECT_TRUE(!FrameIsValid(boundary) || FrameIsDestroying(boundary) ||
                State(boundary).wipeState == CTL_DIALOG_WIPE_CLOSING)
        << "the boundary dialog was asked to close";
    const std::vector<std::string> lines = Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "opened 35");
    EXPECT_EQ(lines[1], "opened 38");
    FrameDestroyIfValid(boundary);
    FrameDestroyIfValid(Dialog(38));
    EXPECT_FALSE(dialogs->IsDialogOpen(35));
    EXPECT_FALSE(dialogs->IsDialogOpen(38));
}

// Closing a closed dialog does nothing; the options dialog (62) is asked of
// the listeners, by its key command whatever its state, by CloseDialog only
// while open. Values reach the listeners; one past the last is ignored.
TEST_F(DialogManagerTest, TheOptionsAreAskedOfTheListenersAndValuesAreTold) {
    CDialogManager* dialogs = DialogManagerGet();
    dialogs->CloseDialog(62);
    dialogs->CloseDialog(0);
    EXPECT_TRUE(Lines().empty());
    EXPECT_TRUE(dialogs->Toggle(Ui::DIALOG_OPTIONS));
    EXPECT_TRUE(dialogs->Toggle(Ui::DIALOG_REQUESTED_83));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"requested 62", "requested 83"}));
    dialogs->HoldDialog(62);
    dialogs->CloseDialog(62);
    EXPECT_TRUE(dialogs->IsDialogOpen(62)) << "its owner closes it";
    dialogs->ReleaseDialog(62);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"opened 62", "requested 62", "closed 62"}));

    dialogs->SetDialogValue(5, 3);
    dialogs->SetDialogValue(Ui::DIALOG_VALUES, 9);
    EXPECT_EQ(dialogs->GetDialogValue(5), 3);
    EXPECT_EQ(dialogs->GetDialogValue(Ui::DIALOG_VALUES), 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"value 5=3"}));
    dialogs->StartUp();
    EXPECT_EQ(dialogs->GetDialogValue(5), 0) << "a start zeroes the values";
    dialogs->ShutDown();

    dialogs->SetLastEntryValue(4);
    dialogs->EnterVara();
    dialogs->LeaveVara();
    EXPECT_EQ(dialogs->GetLastEntryValue(), -1);
}

TEST_F(DialogManagerTest, CommandHandlersAlternate) {
    ScnDialogManager* scene = m_scene;
    EXPECT_ASSERTION(DialogManagerGet()->SetCommand(scene), "(m_command || command) && !(m_command && command)");
    DropScene();
    EXPECT_ASSERTION(DialogManagerGet()->SetCommand(nullptr), "(m_command || command) && !(m_command && command)");
}

}  // namespace
