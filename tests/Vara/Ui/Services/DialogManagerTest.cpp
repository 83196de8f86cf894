// The dialog manager against a real scene dialog manager on a scene frame:
// the open set follows the dialogs' frames (holders counted), the key
// commands' toggles, closing, the listeners and the dialog values; the open
// slots' guards; the deferred requests and open delays on the game world's
// clock; the saved layouts against the UI.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Common/Prop.h"
#include "Core/Common/Random.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Agent/AgWorld.h"
#include "Vara/Ui/Dialogs/DlgSamplePage.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/View/ViewTypes.h"
#include "Vara/World/Instance/InsCliContext.h"
#include "Vara/World/Loot/LootCliContext.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Vendor/VendCliContext.h"
#include "Vara/World/Vote/VoteCli.h"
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
    void DialogToggled(uint32_t id, bool wasOpen) override {
        lines.push_back("toggled " + std::to_string(id) + (wasOpen ? " from open" : " from closed"));
    }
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
    EXPECT_EQ(Lines(), (std::vector<std::string>{"opened 0", "toggled 0 from closed"}));
    EXPECT_TRUE(dialogs->Toggle(0));
    EXPECT_EQ(State(menu).wipeState, CTL_DIALOG_WIPE_CLOSING);
    EXPECT_TRUE(dialogs->IsDialogOpen(0)) << "closing is still open";
    FrameDestroy(menu);
    EXPECT_FALSE(dialogs->IsDialogOpen(0));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"toggled 0 from open", "closed 0"}));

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
    // Without a handler the toggle is told, and nothing opened.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"opened 0", "toggled 0 from closed", "closed 0",
                                                 "toggled 0 from closed"}));
}

// The holders of an id are counted: a second frame that holds an open id
// keeps it open when the first goes. Opening the instance's kick dialog
// closes its boundary dialog.
TEST_F(DialogManagerTest, HoldersAreCountedAndTheKickDialogClosesTheBoundaryDialog) {
    CDialogManager* dialogs = DialogManagerGet();
    dialogs->HoldDialog(40);
    dialogs->HoldDialog(40);
    dialogs->ReleaseDialog(40);
    EXPECT_TRUE(dialogs->IsDialogOpen(40)) << "the second holder lives";
    dialogs->ReleaseDialog(40);
    EXPECT_FALSE(dialogs->IsDialogOpen(40));
    dialogs->ReleaseDialog(40);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"opened 40", "closed 40"}));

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

// With every slot's panel a test page and the game world's clock, stepped
// by hand.
class DialogKindsTest : public DialogManagerTest {
protected:
    void SetUp() override {
        static const bool started = [] {
            AgentStartup();
            return true;
        }();
        (void)started;
        DialogManagerTest::SetUp();
        // Random offsets draw from the thread's state.
        RandomMinStdInit(&m_random.minStd, 1);
        RandomMwcInit(&m_random.mwc, 0x1F123BB5, 0x159A55E5);
        SwapSlot(PROP_SLOT_RANDOM, &m_random);
        ASSERT_NE(AgentWorldGet(), nullptr);
        AgentWorldGet()->Start(AgentContextGet(), nullptr);
        for (uint32_t slot = 14; slot < 114; ++slot)
            ScnDialogKindSetPanel(slot, ScnDialogPanel{UiTestPageProc, nullptr});
        DialogManagerGet()->StartUp();
        DialogManagerGet()->ViewChanged(View::VIEWS, View::VIEW_GAMEPLAY);
        Ui::DialogManagerSetSources(m_sources);
    }
    void TearDown() override {
        DialogManagerGet()->ShutDown();
        Ui::DialogManagerSetSources({});
        AgentWorldGet()->Stop();
        // The generator is the fixture's: a slot a context registered
        // frees what it holds when the property context goes.
        RestoreSlot(PROP_SLOT_RANDOM);
        DialogManagerTest::TearDown();
    }
    // Every dialog goes at once.
    void DestroyAll() {
        for (uint32_t id = 0; id < Ui::DIALOGS; ++id)
            FrameDestroyIfValid(Dialog(id));
        Lines();
    }
    void Run(uint32_t ms) { AgentWorldStepBy(ms, 50); }

    static inline bool s_boundaryWanted = false;
    Ui::DialogSources m_sources{[] { return s_boundaryWanted; }};
    RandomContext m_random{};
};

// The slots' guards: with the blocking dialog open, with their own dialog
// open, and the slots with a rule of their own.
TEST_F(DialogKindsTest, OpenSlotsKeepTheirGuards) {
    CDialogManager* dialogs = DialogManagerGet();
    enum : uint8_t { FREE = 0, OWN = 1, B88 = 2, BOTH = 3 };
    struct Case {
        uint32_t slot, dialogId;
        uint8_t guard;
    };
    const Case cases[] = {
        {14, 0, BOTH},  {15, 1, BOTH},  {20, 5, FREE},  {27, 9, B88},  {32, 13, BOTH}, {42, 25, OWN},
        {45, 30, B88},  {47, 31, B88},  {55, 42, B88},  {56, 44, FREE}, {64, 50, FREE}, {71, 55, OWN},  {72, 56, B88},
        {86, 67, BOTH}, {96, 76, OWN},  {99, 78, B88},  {106, 85, BOTH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        dialogs->HoldDialog(Ui::DIALOG_BLOCKING);
        EXPECT_EQ(dialogs->Open(c.slot), !(c.guard & B88));
        EXPECT_EQ(Dialog(c.dialogId) != 0, !(c.guard & B88));
        dialogs->ReleaseDialog(Ui::DIALOG_BLOCKING);
        DestroyAll();
        // Its own dialog open (held without a frame here): opens nothing
        // when guarded.
        dialogs->HoldDialog(c.dialogId);
        EXPECT_EQ(Dialog(c.dialogId) != 0 || dialogs->Open(c.slot), !(c.guard & OWN));
        EXPECT_EQ(Dialog(c.dialogId) != 0, !(c.guard & OWN));
        DestroyAll();
        dialogs->ReleaseDialog(c.dialogId);
        Lines();
    }

    // Slot 100 opens only while the blocking dialog is open.
    EXPECT_FALSE(dialogs->Open(100));
    EXPECT_EQ(Dialog(79), 0u);
    dialogs->HoldDialog(Ui::DIALOG_BLOCKING);
    EXPECT_TRUE(dialogs->Open(100));
    EXPECT_NE(Dialog(79), 0u);
    dialogs->ReleaseDialog(Ui::DIALOG_BLOCKING);
    DestroyAll();
    // Slot 53 waits while the support dialog is open.
    dialogs->HoldDialog(14);
    EXPECT_FALSE(dialogs->Open(53));
    dialogs->ReleaseDialog(14);
    EXPECT_TRUE(dialogs->Open(53));
    DestroyAll();
    // Slot 46 leaves the hero dialog's tab at 5, open already or not.
    dialogs->SetDialogValue(Ui::DIALOG_VALUE_HERO_TAB, 2);
    EXPECT_TRUE(dialogs->Open(46));
    EXPECT_NE(Dialog(30), 0u);
    EXPECT_EQ(dialogs->GetDialogValue(Ui::DIALOG_VALUE_HERO_TAB), 5);
    dialogs->SetDialogValue(Ui::DIALOG_VALUE_HERO_TAB, 2);
    EXPECT_TRUE(dialogs->Open(46));
    EXPECT_EQ(dialogs->GetDialogValue(Ui::DIALOG_VALUE_HERO_TAB), 5);
    DestroyAll();
    // Slot 80 asks the options' owner; a record the server drives that is
    // missing opens nothing (slot 52 without its joinable record).
    EXPECT_TRUE(dialogs->Open(80));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"requested 62"}));
    EXPECT_FALSE(dialogs->Open(52));
    EXPECT_FALSE(dialogs->Open(90)) << "no active quest offers guest completion";
    EXPECT_FALSE(dialogs->Open(91)) << "no redirect queued";
}

// The key commands' nineteen toggles: each opens its dialog through its slot
// and closes it again; dialog 31's slot opens nothing; dialogs 62 and 83
// are asked of their owners whatever their state.
TEST_F(DialogKindsTest, TheNineteenTogglesOpenAndCloseTheirDialogs) {
    CDialogManager* dialogs = DialogManagerGet();
    const uint32_t toggles[] = {0, 6, 9, 12, 13, 17, 18, 25, 30, 31, 42, 49, 53, 56, 62, 67, 71, 83, 89};
    for (const uint32_t id : toggles) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(dialogs->Toggle(id));
        if (id == Ui::DIALOG_OPTIONS || id == Ui::DIALOG_REQUESTED_83) {
            EXPECT_EQ(Lines(), (std::vector<std::string>{"requested " + std::to_string(id)}));
            continue;
        }
        const uint32_t frame = Dialog(id);
        ASSERT_NE(frame, 0u);
        EXPECT_TRUE(dialogs->IsDialogOpen(id));
        EXPECT_TRUE(dialogs->Toggle(id));
        // Closing: a game dialog wipes out, a plain frame goes at once.
        EXPECT_TRUE(!FrameIsValid(frame) || FrameIsDestroying(frame) ||
                    State(frame).wipeState == CTL_DIALOG_WIPE_CLOSING);
        DestroyAll();
        EXPECT_FALSE(dialogs->IsDialogOpen(id));
    }
    EXPECT_FALSE(dialogs->Toggle(1)) << "no key command";
}

// Slots 73 and 78 make their dialog anew: the open one goes first.
TEST_F(DialogKindsTest, SlotsThatRecreateTheirDialogReplaceTheOpenOne) {
    CDialogManager* dialogs = DialogManagerGet();
    struct Remade {
        uint32_t slot, dialogId;
    };
    for (const Remade& remade : {Remade{73, 58}, Remade{78, 60}}) {
        const uint32_t slot = remade.slot, dialogId = remade.dialogId;
        ASSERT_TRUE(dialogs->Open(slot));
        const uint32_t first = Dialog(dialogId);
        ASSERT_NE(first, 0u);
        ASSERT_TRUE(dialogs->Open(slot));
        const uint32_t second = Dialog(dialogId);
        EXPECT_NE(second, 0u);
        EXPECT_NE(second, first);
        EXPECT_FALSE(FrameIsValid(first) && !FrameIsDestroying(first));
        EXPECT_TRUE(dialogs->IsDialogOpen(dialogId));
    }
    // Slot 74 closes the redirect dialog and opens nothing.
    EXPECT_TRUE(dialogs->Open(74));
    EXPECT_FALSE(dialogs->IsDialogOpen(58));
}

// The kick dialog closes the boundary dialog; the boundary dialog comes
// back 250 ms after the kick dialog goes, while the instance still asks for
// it. Leaving play cancels the delay.
TEST_F(DialogKindsTest, TheBoundaryDialogReopensAQuarterSecondAfterTheKickDialog) {
    CDialogManager* dialogs = DialogManagerGet();
    s_boundaryWanted = true;
    ASSERT_TRUE(dialogs->Open(50));
    ASSERT_TRUE(dialogs->Open(53));
    FrameDestroyIfValid(Dialog(35));
    FrameDestroyIfValid(Dialog(38));
    EXPECT_FALSE(dialogs->IsDialogOpen(35));
    Run(200);
    EXPECT_FALSE(dialogs->IsDialogOpen(35));
    Run(100);
    EXPECT_TRUE(dialogs->IsDialogOpen(35)) << "reopened after 250 ms";
    DestroyAll();

    ASSERT_TRUE(dialogs->Open(53));
    FrameDestroyIfValid(Dialog(38));
    dialogs->ViewChanged(View::VIEW_GAMEPLAY, View::VIEW_VARA_LEAVE);
    dialogs->ViewChanged(View::VIEW_VARA_LEAVE, View::VIEW_GAMEPLAY);
    Run(500);
    EXPECT_FALSE(dialogs->IsDialogOpen(35)) << "leaving play cancelled the delay";

    s_boundaryWanted = false;
    ASSERT_TRUE(dialogs->Open(53));
    FrameDestroyIfValid(Dialog(38));
    Run(500);
    EXPECT_FALSE(dialogs->IsDialogOpen(35)) << "the instance no longer asks";
    s_boundaryWanted = false;
}

// The game's contexts open their dialogs while in play and not outside
// it: a lootable opened to the player opens the loot dialog, a vendor's
// offer the vendor dialog; the instance's flag 7 opens its boundary dialog
// and its clearing closes it, its removal states the kick dialog (which
// puts the boundary dialog away for as long as the instance asks for it).
TEST_F(DialogKindsTest, TheGamesLootVendorAndInstanceOpenTheirDialogsWhileInPlay) {
    Ui::DialogManagerSetSources({});
    LootClient::CContext loot;
    VendorClient::CContext vendor;
    InstanceClient::CContext instance;
    SwapSlot(PROP_SLOT_LOOT_CLIENT, &loot);
    SwapSlot(PROP_SLOT_VENDOR_CLIENT, &vendor);
    SwapSlot(PROP_SLOT_INSTANCE_CLIENT, &instance);
    ASSERT_TRUE(loot.AddLootable(7, 70, 0));
    LootClient::CLootable* lootable = loot.GetLootable(7);
    ASSERT_NE(lootable, nullptr);
    CDialogManager* dialogs = DialogManagerGet();

    // Outside play nothing listens.
    loot.Notify(&LootClient::IContextNotify::OnLootOpened, lootable);
    ASSERT_TRUE(vendor.OpenVendor(3));
    vendor.NotifyVendorReady();
    instance.SetFlag7(true);
    EXPECT_TRUE(Lines().empty());
    instance.SetFlag7(false);
    vendor.CloseVendor();

    dialogs->EnterVara();
    loot.Notify(&LootClient::IContextNotify::OnLootOpened, lootable);
    EXPECT_NE(Dialog(55), 0u);
    ASSERT_TRUE(vendor.OpenVendor(3));
    vendor.NotifyVendorReady();
    EXPECT_NE(Dialog(85), 0u);
    instance.SetFlag7(true);
    EXPECT_NE(Dialog(35), 0u);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"opened 55", "opened 85", "opened 35"}));
    instance.SetFlag7(false);
    EXPECT_EQ(State(Dialog(35)).wipeState, CTL_DIALOG_WIPE_CLOSING) << "the boundary dialog closes with the flag";
    DestroyAll();

    // The removal state opens the kick dialog over the boundary dialog; it
    // comes back a quarter second after the kick dialog goes, as the
    // instance still asks for it.
    instance.SetFlag7(true);
    instance.SetFlag4(true);
    EXPECT_NE(Dialog(38), 0u);
    const uint32_t boundary = Dialog(35);
    EXPECT_TRUE(!FrameIsValid(boundary) || FrameIsDestroying(boundary) ||
                State(boundary).wipeState == CTL_DIALOG_WIPE_CLOSING)
        << "the kick dialog put the boundary dialog away";
    DestroyAll();
    EXPECT_EQ(Dialog(35), 0u);
    Run(300);
    EXPECT_NE(Dialog(35), 0u);
    DestroyAll();

    dialogs->LeaveVara();
    instance.SetFlag7(false);
    loot.Notify(&LootClient::IContextNotify::OnLootOpened, lootable);
    vendor.NotifyVendorReady();
    EXPECT_EQ(Dialog(55), 0u);
    EXPECT_EQ(Dialog(85), 0u);
    vendor.CloseVendor();
    for (unsigned slot : {PROP_SLOT_LOOT_CLIENT, PROP_SLOT_VENDOR_CLIENT, PROP_SLOT_INSTANCE_CLIENT})
        RestoreSlot(slot);
}

// A lootable opened while play was loading shows once play is entered,
// also when the scene was ready before play was (no cinematic between the
// load and the gameplay view).
TEST_F(DialogKindsTest, ALootableOpenedBeforePlayWasEnteredShowsWhenItIs) {
    Ui::DialogManagerSetSources({});
    LootClient::CContext loot;
    SwapSlot(PROP_SLOT_LOOT_CLIENT, &loot);
    ASSERT_TRUE(loot.AddLootable(7, 70, 0));
    loot.SetLooting(loot.GetLootable(7));
    CDialogManager* dialogs = DialogManagerGet();
    dialogs->VaraReady();
    EXPECT_EQ(Dialog(55), 0u) << "not in play yet";
    dialogs->EnterVara();
    EXPECT_NE(Dialog(55), 0u);
    dialogs->LeaveVara();
    DestroyAll();
    RestoreSlot(PROP_SLOT_LOOT_CLIENT);
}

// The loot window follows its lootable: the server closing it (message
// 741), its removal, its passing to another player and the context
// dropping every lootable each close the window; another lootable's
// news leaves it open.
TEST_F(DialogKindsTest, TheLootWindowClosesWhenItsLootableIsClosedRemovedOrTakenOver) {
    Ui::DialogManagerSetSources({});
    ScnDialogKindSetPanel(71, ScnDialogPanel{DlgSampleLootProc});
    CDialogManager* dialogs = DialogManagerGet();
    struct Case {
        const char* what;
        void (*act)(LootClient::CContext& loot, LootClient::CLootable* lootable);
    };
    const Case cases[] = {
        {"closed by the server", [](auto&, auto* l) { l->CloseFromServer(); }},
        {"removed", [](auto& loot, auto* l) { loot.RemoveLootable(l->GetId()); }},
        {"owned by another player", [](auto&, auto* l) { l->SetOwner(0x5150); }},
        {"every lootable dropped", [](auto& loot, auto*) { loot.ShutDown(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LootClient::CContext loot;
        SwapSlot(PROP_SLOT_LOOT_CLIENT, &loot);
        dialogs->EnterVara();
        ASSERT_TRUE(loot.AddLootable(7, 70, 0));
        ASSERT_TRUE(loot.AddLootable(8, 80, 0));
        LootClient::CLootable* lootable = loot.GetLootable(7);
        lootable->Open(0);
        const uint32_t window = Dialog(55);
        ASSERT_NE(window, 0u);
        loot.GetLootable(8)->SetOwner(0x5150);
        loot.RemoveLootable(8);
        ASSERT_NE(State(window).wipeState, CTL_DIALOG_WIPE_CLOSING) << "another lootable's news";
        c.act(loot, lootable);
        EXPECT_TRUE(!FrameIsValid(window) || FrameIsDestroying(window) ||
                    State(window).wipeState == CTL_DIALOG_WIPE_CLOSING);
        dialogs->LeaveVara();
        DestroyAll();
        RestoreSlot(PROP_SLOT_LOOT_CLIENT);
    }
}

// The map queue in play: the queue prompt (73) opens with the queued map and
// closes when an entry takes its place; a place ready (74) waits out the
// minute of quiet after play is ready; the two never show at once, and the
// one that goes lets the other come a quarter second later.
TEST_F(DialogKindsTest, TheMapQueuesPromptAndReadyPlaceTakeTurnsWhileInPlay) {
    Ui::DialogManagerSetSources({});
    MissionClient::CContext mission;
    SwapSlot(PROP_SLOT_MISSION_CLIENT, &mission);
    CDialogManager* dialogs = DialogManagerGet();
    mission.SetQueuedMap(21, 1);
    EXPECT_TRUE(Lines().empty()) << "nothing listens outside play";

    dialogs->EnterVara();
    mission.SetQueuedMap(21, 1);
    EXPECT_NE(Dialog(73), 0u);
    mission.QueueUpdate(21, 0);
    EXPECT_EQ(State(Dialog(73)).wipeState, CTL_DIALOG_WIPE_CLOSING) << "the queue took the prompt's map";
    DestroyAll();

    dialogs->VaraReady();
    mission.QueueActivate(21, 30000, 4);
    EXPECT_EQ(Dialog(74), 0u) << "not in the first minute of play";
    mission.SetQueuedMap(23, 1);
    EXPECT_NE(Dialog(73), 0u);
    Run(60000);
    EXPECT_EQ(Dialog(74), 0u);
    FrameDestroyIfValid(Dialog(73));
    Run(200);
    EXPECT_EQ(Dialog(74), 0u);
    Run(100);
    EXPECT_NE(Dialog(74), 0u) << "the place ready follows the prompt";
    mission.SetQueuedMap(23, 1);
    EXPECT_EQ(Dialog(73), 0u) << "not over the place ready";
    // The map-entry popup (57) came five seconds after the gameplay view.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"opened 73", "opened 57", "closed 73", "opened 74"}));

    mission.QueueRemove(21);
    EXPECT_EQ(State(Dialog(74)).wipeState, CTL_DIALOG_WIPE_CLOSING) << "the place went";
    DestroyAll();
    Run(300);
    EXPECT_NE(Dialog(73), 0u) << "the unanswered prompt comes back";
    DestroyAll();

    dialogs->LeaveVara();
    mission.SetQueuedMap(24, 1);
    Run(300);
    EXPECT_EQ(Dialog(73), 0u);
    RestoreSlot(PROP_SLOT_MISSION_CLIENT);
}

// Votes in play: a vote the server starts is offered in the vote dialog
// unless one is shown; when the dialog goes the next running vote is
// offered; the quest instance's votes and votes that ended are not.
TEST_F(DialogKindsTest, VotesAreOfferedOneAtATimeWhileInPlay) {
    Ui::DialogManagerSetSources({});
    VoteClient::CContext votes;
    SwapSlot(PROP_SLOT_VOTE_CLIENT, &votes);
    CDialogManager* dialogs = DialogManagerGet();
    const uint32_t voters[] = {1, 2, 3};
    ASSERT_TRUE(votes.OnVoteStarted(4, 3, 1, voters, 3));
    EXPECT_TRUE(Lines().empty()) << "nothing listens outside play";

    dialogs->EnterVara();
    ASSERT_TRUE(votes.OnVoteStarted(5, 3, 1, voters, 3));
    EXPECT_NE(Dialog(19), 0u);
    ASSERT_TRUE(votes.OnVoteStarted(6, 1, 2, voters, 3));
    ASSERT_TRUE(votes.OnVoteStarted(7, 5, 2, voters, 3));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"opened 19"}));

    // Votes 4 and 5 end; vote 6 is next, a quarter second after the dialog.
    ASSERT_TRUE(votes.OnVoteEnded(4, 0));
    ASSERT_TRUE(votes.OnVoteEnded(5, 1));
    DestroyAll();
    Run(300);
    EXPECT_NE(Dialog(19), 0u);
    ASSERT_TRUE(votes.OnVoteEnded(6, 1));
    DestroyAll();
    Run(300);
    EXPECT_EQ(Dialog(19), 0u) << "only the quest instance's vote runs";

    dialogs->LeaveVara();
    ASSERT_TRUE(votes.OnVoteStarted(8, 3, 1, voters, 3));
    EXPECT_EQ(Dialog(19), 0u);
    votes.Reset();
    RestoreSlot(PROP_SLOT_VOTE_CLIENT);
}

// Slot 97 asked for while the scene has no dialog manager waits: the next
// scene's manager is made (and becomes the handler) before it has its scene
// frame, and the box shows when play is ready, once.
TEST_F(DialogKindsTest, SlotNinetySevenWaitsForPlayToBeReadyUnderTheNextScene) {
    CDialogManager* dialogs = DialogManagerGet();
    DestroyAll();
    DropScene();
    EXPECT_FALSE(dialogs->Open(97));
    m_scene = MemNew<ScnDialogManager>(MemCategoryGetUI());
    g_dialogScene = m_scene;
    EXPECT_EQ(Dialog(SCN_DIALOG_MESSAGE_BOX), 0u);
    m_scene->Initialize(m_sceneFrame, CODES_FIRST, CODES_TERM, 200011);
    m_scene->SetDialogArea(Rect2f{0, 0, 1024, 768});
    dialogs->VaraReady();
    const uint32_t box = Dialog(SCN_DIALOG_MESSAGE_BOX);
    EXPECT_NE(box, 0u);
    FrameDestroyIfValid(box);
    dialogs->VaraReady();
    EXPECT_EQ(Dialog(SCN_DIALOG_MESSAGE_BOX), 0u) << "shown once";
    DestroyAll();
}

// Requests deferred before the gameplay view run in order a second after
// it; an unknown kind is refused; the kick dialog waits for them.
TEST_F(DialogKindsTest, DeferredRequestsRunASecondAfterTheGameplayView) {
    CDialogManager* dialogs = DialogManagerGet();
    dialogs->ViewChanged(View::VIEW_GAMEPLAY, View::VIEW_VARA_LOAD);
    ScnDialogArgs args;
    for (const uint32_t kind : {Ui::DIALOG_REQUEST_83, Ui::DIALOG_REQUEST_COMMERCE, Ui::DIALOG_REQUEST_ECONOMY}) {
        args.a = kind;
        args.b = 1;
        EXPECT_TRUE(dialogs->Open(30, args));
    }
    args.a = 7;
    EXPECT_FALSE(dialogs->Open(30, args));
    EXPECT_FALSE(dialogs->QueueRequest(7, false));
    EXPECT_TRUE(Lines().empty());
    dialogs->ViewChanged(View::VIEW_VARA_LOAD, View::VIEW_GAMEPLAY);
    EXPECT_FALSE(dialogs->Open(53)) << "not while the requests wait";
    Run(950);
    EXPECT_TRUE(Lines().empty());
    Run(100);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"requested 83", "opened 6", "opened 16"}));
    EXPECT_TRUE(dialogs->Open(53));
    // Not deferred, or deferred in play: at once.
    DestroyAll();
    EXPECT_TRUE(dialogs->QueueRequest(Ui::DIALOG_REQUEST_COMMERCE, true));
    EXPECT_TRUE(dialogs->IsDialogOpen(6));
}

// The layouts against the UI: a saved rectangle comes back where it was;
// one wholly off screen gives way to the default placement.
TEST_F(DialogKindsTest, SavedLayoutsComeBackAndOffScreenOnesAreReset) {
    CDialogManager* dialogs = DialogManagerGet();
    const Coord2f screen = FrameGetScreenSize();
    const Rect2f rect{screen.x - 320, 40, screen.x - 20, 340};
    dialogs->SaveLayout(7, rect);
    const Rect2f back = dialogs->GetLayoutRect(7);
    EXPECT_FLOAT_EQ(back.x0, rect.x0);
    EXPECT_FLOAT_EQ(back.y0, rect.y0);
    EXPECT_FLOAT_EQ(back.x1, rect.x1);
    dialogs->SaveLayout(7, Rect2f{screen.x + 100, 40, screen.x + 400, 340});
    const Rect2f off = dialogs->GetLayoutRect(7);
    EXPECT_GT(off.x0, off.x1) << "unset: the dialog's default place";
}

}  // namespace
