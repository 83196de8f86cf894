// The scene dialog manager: dynamic child codes, the dialog area, the
// generic operations and the open slots with recording panels.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "Core/Common/Prop.h"
#include "Core/Common/Random.h"

#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

// A dialog's child code is FIRST plus its id, so dialog 42 has the code 300092. The range up to
// TERM holds 100000 codes, far more than the manager requires.
constexpr uint32_t FIRST = 300050, TERM = 400050;

// Recording panels: every page created, and page operations with their values.
struct PageOpCall {
    // The page operation's number and, below it, its two values, kept just as the manager passed
    // them.
    uint32_t op;
    uint64_t a, b;
};
// One frame id for each page created. Entries stay after their frames are destroyed, so this is a
// count of creations and not a list of open pages.
inline std::vector<uint32_t> g_pagesMade;
inline std::vector<PageOpCall> g_pageOps;
// What the recording page answers to operation 1, for slots that ask the open page about its
// present value before they decide what to do.
inline uint64_t g_pageOp1Answer = 0;

void RecordingPanel(const FrameMsgHeader* hdr, void* in, void* out) {
    // Only notes the creation; the message still goes on to UiTestPageProc, so the page behaves
    // like any other test page.
    if (hdr->msgId == FRAME_MSG_CREATE)
        g_pagesMade.push_back(hdr->frameId);
    UiTestPageProc(hdr, in, out);
}
// Leaves out which page was addressed, so tests can check the order and values of operations but
// not their target frame. Operations other than 1 answer 0.
uint64_t RecordingOp(uint32_t, uint32_t op, uint64_t a, uint64_t b) {
    g_pageOps.push_back({op, a, b});
    return op == 1 ? g_pageOp1Answer : 0;
}
// A panel that refuses to open: its page goes at once.
void RefusingPanel(const FrameMsgHeader* hdr, void* in, void* out) {
    // Destroys the page while the manager is still inside Open, which must therefore look again
    // for the dialog before it reports success.
    if (hdr->msgId == FRAME_MSG_CREATED) {
        FrameDestroy(hdr->frameId);
        // The frame has just been destroyed, so the message must not go on to the default
        // handling.
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

// The create param the last page got.
inline const void* g_pageParam = nullptr;
// A copy of the report the last page was created with, so a test can read it after Open has
// returned without relying on the lifetime of the original.
inline ScnConductReport g_report{};
void ParamPanel(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_CREATE) {
        // The create message's input points to the param pointer, hence the one extra step; a null
        // input counts as no param.
        g_pageParam = in ? *static_cast<void* const*>(in) : nullptr;
        // Copies a whole ScnConductReport from whatever the param points to, so this panel may be
        // registered only for slots that create their page with such a report.
        if (g_pageParam)
            std::memcpy(&g_report, g_pageParam, sizeof g_report);
    }
    RecordingPanel(hdr, in, out);
}
// An empty controller. It exists so that a page has an instance which GetPageController can
// return.
struct CTestPage final : CCtlController {};
void ControllerPanel(const FrameMsgHeader* hdr, void* in, void* out) {
    // The page size comes from the test support's g_pageSize; all else goes to TCtlInstance, which
    // ties the controller to the frame.
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        *static_cast<FrameMeasureRecord*>(in)->nativeSize = g_pageSize;
        return;
    }
    TCtlInstance<CTestPage>::Proc(hdr, in, out);
}

// The hooks read these answers when they are called, so a test can change one between two calls of
// Open.
inline bool g_webView = false, g_pvpMap = false, g_notice = false;
inline bool g_inventoryTakes = false, g_restricted = false;
inline uint32_t g_groupAnswer = 0;
// Effects that leave the dialog manager through its hooks, in order: items handed over and dialog
// values set.
inline std::vector<std::string> g_outside;
inline uint32_t g_contentType = 0;
// Ids given to the reportClosed hook, which tells a dialog that closed itself while opening from
// one that was never made.
inline std::vector<uint32_t> g_reportedClosed;

// Gives each test a manager over m_parent with its dialog area set, hooks that answer from the
// globals above, and a random state of its own. Panels are left out: a slot stays empty until the
// test registers it.
class ScnDialogManagerTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        // Random offsets draw from the thread's state.
        RandomMinStdInit(&m_random.minStd, 1);
        // Fixed seeds give the same random offsets on each run.
        RandomMwcInit(&m_random.mwc, 0x1F123BB5, 0x159A55E5);
        // The slot keeps a pointer to the fixture's member, so TearDown has to restore it before
        // the fixture goes.
        SwapSlot(PROP_SLOT_RANDOM, &m_random);
        g_pagesMade.clear();
        g_pageOps.clear();
        g_reportedClosed.clear();
        g_pageOp1Answer = 0;
        g_webView = g_pvpMap = g_notice = false;
        g_contentType = 0;
        ScnDialogHooks hooks;
        hooks.webViewAvailable = [] { return g_webView; };
        hooks.isPvpMap = [] { return g_pvpMap; };
        hooks.hasUnlockNotice = [](uint64_t) { return g_notice; };
        hooks.contentType = [](uint64_t) { return g_contentType; };
        hooks.reportClosed = [](uint32_t id) { g_reportedClosed.push_back(id); };
        // The player and the character below get different values, so a test can see which of the
        // two the manager passed on.
        hooks.controlledPlayer = [] { return uint64_t{0x70}; };
        hooks.ownedCharacter = [] { return uint64_t{0x71}; };
        hooks.inventoryHandOver = [](uint64_t item) { g_outside.push_back("hand over " + std::to_string(item)); };
        hooks.inventoryTakesItem = [](uint64_t) { return g_inventoryTakes; };
        hooks.setDialogValue = [](uint32_t id, uint32_t value) {
            g_outside.push_back("value " + std::to_string(id) + "=" + std::to_string(value));
        };
        hooks.groupFindingAnswer = [] { return g_groupAnswer; };
        hooks.levelRestricted20 = [] { return g_restricted; };
        ScnDialogSetHooks(hooks);
        g_inventoryTakes = g_restricted = false;
        g_groupAnswer = 0;
        g_outside.clear();
        g_pageParam = nullptr;
        m_manager.Initialize(m_parent, FIRST, TERM, 200011);
        // This is already the first area. Tests about the first area, or about a manager before
        // Initialize, call Restart to begin again.
        m_manager.SetDialogArea(Rect2f{0, 0, 1024, 768});
    }
    void TearDown() override {
        // Panels are registered outside the manager, so without this a slot filled by one test
        // would not be empty in the next.
        ScnDialogKindClearPanels();
        ScnDialogSetHooks(ScnDialogHooks{});
        RestoreSlot(PROP_SLOT_RANDOM);
        UiCtlTest::TearDown();
    }
    static void Register(uint32_t slot, FrameProc proc = RecordingPanel) {
        ScnDialogKindSetPanel(slot, ScnDialogPanel{proc, RecordingOp});
    }
    uint32_t Dialog(uint32_t id) const { return m_manager.GetDialogFrame(id); }
    // A manager not yet initialized, in place of the fixture's.
    void Restart() {
        // The old manager's dialogs go first, while it is still alive. The new one is then built
        // in the same storage, so m_manager keeps its name and address, and the fixture still
        // destroys exactly one object.
        FrameDestroyChildren(m_parent);
        m_manager.~ScnDialogManager();
        new (&m_manager) ScnDialogManager();
    }
    RandomContext m_random{};
    ScnDialogManager m_manager;
};

TEST_F(ScnDialogManagerTest, DynamicCodesStartAt98AndWrapAt10098PastLiveOnes) {
    const ScnDynamicDialog record{0, UiTestPageProc, nullptr};
    // This dialog stays open throughout, so its code is taken when the cursor comes round again.
    const uint32_t first = m_manager.CreateDynamicDialog(record);
    EXPECT_EQ(first, FIRST + CHILD_DIALOG_DYNAMIC_FIRST);
    uint32_t code = 0;
    // From 98 to 10098 is 10000 steps. The first pass gets code 99 and the last 10098, and each
    // dialog is destroyed at once so that only the first one is in the way.
    for (uint32_t i = 0; i < CHILD_DIALOG_DYNAMIC_LAST - CHILD_DIALOG_DYNAMIC_FIRST; ++i) {
        code = m_manager.CreateDynamicDialog(record);
        m_manager.DestroyDynamicDialog(code);
    }
    EXPECT_EQ(code, FIRST + CHILD_DIALOG_DYNAMIC_LAST);
    // The first code still lives: the cursor passes it.
    EXPECT_EQ(m_manager.CreateDynamicDialog(record), FIRST + CHILD_DIALOG_DYNAMIC_FIRST + 1);
    // The count follows the scene's destroy notifications only.
    EXPECT_EQ(m_manager.GetDynamicDialogCount(), 10002);
    // Code 200 lies within the dynamic range and takes one off the count; 42 on the next line lies
    // below 98 and is ignored.
    m_manager.OnDialogDestroyed(FIRST + 200, 0);
    m_manager.OnDialogDestroyed(FIRST + 42, 0);  // a fixed dialog's code
    EXPECT_EQ(m_manager.GetDynamicDialogCount(), 10001);
}

TEST_F(ScnDialogManagerTest, DynamicDialogsShowHideAndToggle) {
    const uint32_t code = m_manager.CreateDynamicDialog(ScnDynamicDialog{0, UiTestPageProc, nullptr});
    const uint32_t frame = FrameGetChild(m_parent, code);
    EXPECT_TRUE(m_manager.GetDynamicDialogPage(code));
    m_manager.HideDynamicDialog(code);
    EXPECT_FALSE(FrameIsShown(frame));
    // The dialog is hidden at this point, so toggling it must bring it back.
    m_manager.ToggleDynamicDialog(code);
    EXPECT_TRUE(FrameIsShown(frame));
    // No dialog was made under the next code, so the answer is 0 and not an assertion.
    EXPECT_EQ(m_manager.GetDynamicDialogPage(code + 1), 0u);
    // Code 97 is one below the first dynamic code, so it belongs to the fixed dialogs and is
    // refused.
    EXPECT_ASSERTION(m_manager.ShowDynamicDialog(FIRST + 97), "CHILD_DIALOG_DYNAMIC_FIRST");
}

TEST_F(ScnDialogManagerTest, AShortRangeIsRefused) {
    // The fixture has already initialized its manager with a wide range, so a new one is needed to
    // try another.
    Restart();
    // One code too few. The next test passes exactly CHILD_DIALOGS and is accepted, which together
    // pin down the limit.
    EXPECT_ASSERTION(m_manager.Initialize(m_parent, 28, 28 + CHILD_DIALOGS - 1, 5),
                     "CHILD_DIALOGS <= (allocatedChildCodesTerm - allocatedChildCodesFirst)");
}

TEST_F(ScnDialogManagerTest, AnExactRangeWrapsAt10098Too) {
    // Checked through the allocation: a range of exactly 10099 codes.
    Restart();
    m_manager.Initialize(m_parent, 28, 28 + CHILD_DIALOGS, 5);
    const ScnDynamicDialog record{0, UiTestPageProc, nullptr};
    const uint32_t kept = m_manager.CreateDynamicDialog(record);
    // Starting from 28 shows that the codes are counted from the start of the given range: the
    // first dynamic one is 28 + 98 = 126.
    EXPECT_EQ(kept, 28 + CHILD_DIALOG_DYNAMIC_FIRST);
    for (uint32_t i = 0; i < CHILD_DIALOG_DYNAMIC_LAST - CHILD_DIALOG_DYNAMIC_FIRST; ++i)
        m_manager.DestroyDynamicDialog(m_manager.CreateDynamicDialog(record));
    // The kept dialog still holds the first code, so after the wrap the second one is given out,
    // as with the wide range.
    EXPECT_EQ(m_manager.CreateDynamicDialog(record), 28 + CHILD_DIALOG_DYNAMIC_FIRST + 1);
}

TEST_F(ScnDialogManagerTest, Dialogs19And63AreCentredOnlyByTheFirstArea) {
    // The fixture's manager has already had its first area, which is the one that matters for
    // dialogs 19 and 63.
    Restart();
    ScnDialogManager* manager = &m_manager;
    manager->Initialize(m_parent, FIRST, TERM, 0);
    std::vector<uint32_t> frames;
    // Dialog 32 is the ordinary one for comparison. The frames are made directly under their ids'
    // codes, so no panels are needed.
    for (uint32_t id : {19u, 63u, 32u}) {
        const uint32_t frame = FrameCreate(m_parent, 0, FIRST + id, UiTestPageProc, nullptr);
        FrameSetPosSize(frame, Coord2f{0, 0}, Coord2f{100, 50});
        frames.push_back(frame);
    }
    Update();
    manager->SetDialogArea(Rect2f{0, 0, 1000, 700});
    Update();
    for (uint32_t frame : frames) {
        const Rect2f r = FrameGetScreenRect(frame);
        EXPECT_FLOAT_EQ((r.x0 + r.x1) / 2, 500);
        EXPECT_FLOAT_EQ((r.y0 + r.y1) / 2, 350);
    }
    // The new middle is 300, so a dialog 100 wide that follows the area starts at 250. The pinned
    // ones keep 500 - 50 = 450 from the first area.
    manager->SetDialogArea(Rect2f{0, 0, 600, 400});
    Update();
    // 19 and 63 stay pinned; 32 follows the area.
    EXPECT_FLOAT_EQ(FrameGetScreenRect(frames[0]).x0, 450);
    EXPECT_FLOAT_EQ(FrameGetScreenRect(frames[1]).x0, 450);
    EXPECT_FLOAT_EQ(FrameGetScreenRect(frames[2]).x0, 250);
}

// The guild invitation notice stands 30 in from the left and the top of the
// area under the scene's top bar, where the bar's buttons are not; it keeps
// there as the dialog area is set again.
TEST_F(ScnDialogManagerTest, TheGuildNoticeStandsAtTheTopLeftUnderTheTopBar) {
    Register(41);
    // Slot and dialog numbers are separate: slot 41 opens dialog 24.
    ASSERT_TRUE(m_manager.Open(41, ScnDialogArgs{}));
    const uint32_t notice = Dialog(24);
    ASSERT_TRUE(notice);
    Update();
    EXPECT_FLOAT_EQ(FrameGetScreenRect(notice).x0, 30);
    // With y growing upward y1 is the top edge, so 30 below the top of 768 is 738. No notice area
    // has been set yet, and the dialog area serves.
    EXPECT_FLOAT_EQ(FrameGetScreenRect(notice).y1, 768 - 30);
    m_manager.SetNoticeArea(Rect2f{0, 0, 1024, 700});
    Update();
    EXPECT_FLOAT_EQ(FrameGetScreenRect(notice).x0, 30);
    EXPECT_FLOAT_EQ(FrameGetScreenRect(notice).y1, 700 - 30);
    // Setting the dialog area again must not bring the notice back to 738; its own area keeps it
    // at 670.
    m_manager.SetDialogArea(Rect2f{0, 0, 1024, 768});
    Update();
    EXPECT_FLOAT_EQ(FrameGetScreenRect(notice).y1, 700 - 30);
    // A notice opened later goes there at once.
    FrameDestroy(notice);
    Update();
    ASSERT_TRUE(m_manager.Open(41, ScnDialogArgs{}));
    Update();
    EXPECT_FLOAT_EQ(FrameGetScreenRect(Dialog(24)).y1, 700 - 30);
}

TEST_F(ScnDialogManagerTest, ClosingDialog62DoesNothingAndTheInventoryTogglesItsWipe) {
    m_manager.CloseDialog(62);  // no frame needed, nothing happens
    // Created directly through the dialog control, so neither a slot nor a panel is involved.
    const uint32_t inventory = CtlDialogCreate(m_parent, 0x1A04, FIRST + 42, 0, UiTestPageProc, nullptr);
    m_manager.CloseDialog(42);
    EXPECT_EQ(State(inventory).wipeState, CTL_DIALOG_WIPE_CLOSING);
    // A second close while the wipe is still closing turns it round and opens the inventory again.
    m_manager.CloseDialog(42);
    EXPECT_EQ(State(inventory).wipeState, CTL_DIALOG_WIPE_OPENING);
    // The number of dialogs is itself one past the last valid id.
    EXPECT_ASSERTION(m_manager.CloseDialog(SCN_DIALOGS), "dialog < DIALOGS");
    // Unlike closing dialog 62, destroying a dialog requires its frame to exist.
    EXPECT_ASSERTION(m_manager.DestroyDialog(12), "frameId");
}

TEST_F(ScnDialogManagerTest, Slot17OpensTheGearDialogAndTheSameValueClosesIt) {
    // Slot 17 has no panel of its own here; it opens dialog 3 with the one registered for slot 16.
    Register(16);
    EXPECT_TRUE(m_manager.Open(17, ScnDialogArgs{7}));
    const uint32_t gear = Dialog(3);
    ASSERT_TRUE(gear);
    ASSERT_FALSE(g_pageOps.empty());
    EXPECT_EQ(g_pageOps.back().op, 2u);
    EXPECT_EQ(g_pageOps.back().a, 7u);
    // Another value replaces it.
    g_pageOp1Answer = 7;
    EXPECT_TRUE(m_manager.Open(17, ScnDialogArgs{8}));
    EXPECT_FALSE(FrameIsValid(gear));
    const uint32_t second = Dialog(3);
    ASSERT_TRUE(second);
    g_pageOp1Answer = 8;
    // The page reports the same 8 that is asked for, so the dialog begins to close. Open returns
    // true for this as well, so its result does not mean that a dialog is now open.
    EXPECT_TRUE(m_manager.Open(17, ScnDialogArgs{8}));
    EXPECT_EQ(State(second).wipeState, CTL_DIALOG_WIPE_CLOSING);
}

TEST_F(ScnDialogManagerTest, Slot44WithTheWebViewOpensNoNativeDialog) {
    Register(44);
    g_webView = true;
    // True although no dialog was made: with the web view available the request counts as handled.
    EXPECT_TRUE(m_manager.Open(44, ScnDialogArgs{1, 2, 3}));
    EXPECT_FALSE(Dialog(29));
    EXPECT_TRUE(g_pagesMade.empty());
    g_webView = false;
    EXPECT_TRUE(m_manager.Open(44, ScnDialogArgs{1, 2, 3}));
    EXPECT_TRUE(Dialog(29));
    ASSERT_EQ(g_pageOps.size(), 1u);
    EXPECT_EQ(g_pageOps[0].op, 1u);
}

TEST_F(ScnDialogManagerTest, Slot52OpensTheLauncherOnlyWithoutOptions) {
    Register(52);
    // The five zeros are the options. The record is passed by address as the fifth argument and
    // must live until Open returns.
    ScnInstanceJoin join{1, 4, {0, 0, 0, 0, 0}};
    EXPECT_TRUE(m_manager.Open(52, ScnDialogArgs{0, 0, 0, 0, &join}));
    EXPECT_TRUE(Dialog(33));
    EXPECT_FALSE(Dialog(37));
    // A single option other than zero, wherever it stands, is enough to choose dialog 37, and
    // dialog 33 is taken away.
    join.options[3] = 1;
    EXPECT_TRUE(m_manager.Open(52, ScnDialogArgs{0, 0, 0, 0, &join}));
    EXPECT_FALSE(Dialog(33));  // the old one went
    EXPECT_TRUE(Dialog(37));
    join.validEntries = 0;
    EXPECT_ASSERTION(m_manager.Open(52, ScnDialogArgs{0, 0, 0, 0, &join}), "validInstanceEntries");
}

TEST_F(ScnDialogManagerTest, Slot85OpensOnlyOnAPvpMap) {
    Register(85);
    // Off a PvP map Open answers false, so the caller can see that nothing was opened.
    EXPECT_FALSE(m_manager.Open(85));
    EXPECT_FALSE(Dialog(68));
    g_pvpMap = true;
    EXPECT_TRUE(m_manager.Open(85));
    EXPECT_TRUE(Dialog(68));
}

TEST_F(ScnDialogManagerTest, Slot96MakesANewSupportDialogEveryTimeAtARandomOffset) {
    Register(96);
    EXPECT_TRUE(m_manager.Open(96));
    const uint32_t first = Dialog(76);
    EXPECT_TRUE(m_manager.Open(96));
    // The same id as before: the new dialog takes over the code, so the two can be told apart only
    // by frame id.
    const uint32_t second = Dialog(76);
    EXPECT_EQ(g_pagesMade.size(), 2u);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    // Both within 75 units of the centred place.
    for (uint32_t frame : {first, second})
        if (FrameIsValid(frame)) {
            const Coord2f pos = FrameGetPos(frame);
            const Coord2f size = FrameGetSize(frame);
            // Compares the dialog's middle with the area's middle at 512 and 384, which makes the
            // bound independent of its size. The extra 0.01 allows for float rounding.
            EXPECT_LT(std::abs(pos.x + size.x / 2 - 512), 75.01f);
            EXPECT_LT(std::abs(pos.y + size.y / 2 - 384), 75.01f);
        }
}

TEST_F(ScnDialogManagerTest, Slot103TwiceOpensThenClosesTheSplitDialog) {
    Register(103);
    EXPECT_TRUE(m_manager.Open(103, ScnDialogArgs{5}));
    const uint32_t split = Dialog(47);
    ASSERT_TRUE(split);
    EXPECT_EQ(State(split).layoutSlot, 8u);
    EXPECT_TRUE(m_manager.Open(103, ScnDialogArgs{5}));
    EXPECT_EQ(State(split).wipeState, CTL_DIALOG_WIPE_CLOSING);
    // The second call only closed the dialog; no other page was made for it.
    EXPECT_EQ(g_pagesMade.size(), 1u);
}

TEST_F(ScnDialogManagerTest, Slot104OpensNothingWithoutANotice) {
    Register(104);
    // The last part needs this panel, as slot 104 then opens the PvP dialog, which is dialog 67.
    Register(86);
    g_contentType = 12;
    // Without a notice the slot answers false even though its panel is registered and the content
    // has a type.
    EXPECT_FALSE(m_manager.Open(104, ScnDialogArgs{77}));
    EXPECT_FALSE(Dialog(82));
    g_notice = true;
    EXPECT_TRUE(m_manager.Open(104, ScnDialogArgs{77}));
    EXPECT_TRUE(Dialog(82));
    // Content of type 280 opens the PvP dialog and turns its page to 2.
    g_contentType = 280;
    g_pageOps.clear();
    EXPECT_TRUE(m_manager.Open(104, ScnDialogArgs{78}));
    EXPECT_TRUE(Dialog(67));
    ASSERT_EQ(g_pageOps.size(), 1u);
    EXPECT_EQ(g_pageOps[0].op, 2u);
    EXPECT_EQ(g_pageOps[0].a, 2u);
}

TEST_F(ScnDialogManagerTest, AnEmptySlotOpensNothingAndARefusingPanelIsReportedClosed) {
    // With no panel nothing is created, and so nothing is reported closed either.
    EXPECT_FALSE(m_manager.Open(14));
    EXPECT_FALSE(Dialog(0));
    EXPECT_TRUE(g_reportedClosed.empty());
    Register(14, RefusingPanel);
    // Here a dialog did come into being and went again. Open fails as for an empty slot, but
    // dialog 0, the one slot 14 opens, is reported closed.
    EXPECT_FALSE(m_manager.Open(14));
    EXPECT_FALSE(Dialog(0));
    EXPECT_EQ(g_reportedClosed, (std::vector<uint32_t>{0}));
}

TEST_F(ScnDialogManagerTest, TitledKindsGetTheirTitleAndMessageBoxSlotsNeedNoPanel) {
    Register(81);
    EXPECT_TRUE(m_manager.Open(81));
    ASSERT_TRUE(Dialog(63));
    EXPECT_TRUE(FrameGetChild(Dialog(63), CTL_DIALOG_CHILD_TITLE));
    // Nothing was registered for slot 97; the message box is created without a panel.
    EXPECT_TRUE(m_manager.Open(97));
    const uint32_t box = Dialog(SCN_DIALOG_MESSAGE_BOX);
    ASSERT_TRUE(box);
    EXPECT_TRUE(m_manager.Open(97));  // when open, nothing
    EXPECT_EQ(Dialog(SCN_DIALOG_MESSAGE_BOX), box);
}

// The kinds that the table creates, places and hands over to.
TEST_F(ScnDialogManagerTest, MoreKindsOpenAtTheirIdsPlacedAndToldAsTheTableSays) {
    struct Case {
        uint32_t slot, dialogId;
        ScnDialogArgs args;
        std::vector<uint32_t> ops;  // page operations after creation
    };
    // Each row gives the slot, the dialog id it opens, the arguments and the operations its page
    // must then receive. The dialogs stay open after the loop, and the placement checks below use
    // them.
    const Case cases[] = {
        {37, 19, {9}, {1}},  {61, 45, {}, {8}},    {82, 64, {2}, {}},  {89, 71, {}, {}},   {99, 78, {3}, {}},
        {107, 87, {5}, {1}}, {109, 92, {1, 2}, {1}}, {111, 89, {}, {}}, {56, 44, {6}, {}},  {63, 49, {}, {}},
        {47, 31, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        Register(c.slot);
        g_pageOps.clear();
        ASSERT_TRUE(m_manager.Open(c.slot, c.args));
        const uint32_t dialog = Dialog(c.dialogId);
        ASSERT_TRUE(dialog);
        // Only the operation numbers are compared here, not their values.
        std::vector<uint32_t> ops;
        for (const PageOpCall& call : g_pageOps)
            ops.push_back(call.op);
        EXPECT_EQ(ops, c.ops);
    }
    // Slot 61 tells the preview its player; slot 82 titles the rename.
    EXPECT_TRUE(FrameGetChild(Dialog(64), CTL_DIALOG_CHILD_TITLE));
    CtlDialogState state{};
    ASSERT_TRUE(CtlDialogGetState(Dialog(71), &state));
    EXPECT_EQ(CtlArtFileId(state.base), CtlDialogBackgroundBaseFile(31)) << "the match result's background";
    // The kennel stands 200 units in from the area's right edge, centred in height.
    const Rect2f kennel = FrameGetRect(Dialog(49));
    // The right edge stands at 1024 - 200 = 824.
    EXPECT_FLOAT_EQ(kennel.x1, 1024 - 200);
    EXPECT_FLOAT_EQ((kennel.y0 + kennel.y1) / 2, 384);
    // The objective and WvW dialogs are measured in the area and centred.
    for (uint32_t id : {92u, 89u}) {
        const Rect2f r = FrameGetRect(Dialog(id));
        EXPECT_FLOAT_EQ((r.x0 + r.x1) / 2, 512) << id;
        EXPECT_FLOAT_EQ((r.y0 + r.y1) / 2, 384) << id;
    }
    // Slot 37 may open again while the open vote is going.
    FrameDestroy(Dialog(19));
    // The old frame was destroyed just before and may still hold the code while it goes. That is
    // allowed; the next call finds a dialog that is not going, and asserts.
    EXPECT_TRUE(m_manager.Open(37, {9}));
    EXPECT_ASSERTION(m_manager.Open(37, {9}),
                     "!FrameGetChild(m_sceneFrameId, childCode) || FrameIsDestroying(FrameGetChild(m_sceneFrameId, "
                     "childCode))");
    // The table above opened this slot with 2, while 4 is the number of equip slots and so one
    // past the last.
    EXPECT_ASSERTION(m_manager.Open(82, {4}), "equipSlot != CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS");
    // Zero means there is no point of interest, which the slot refuses.
    EXPECT_ASSERTION(m_manager.Open(107, {0}), "poiDef");
}

TEST_F(ScnDialogManagerTest, ConductReportsShareOneDialogAndNameTheirTarget) {
    // All four report slots get a panel that copies its param, so g_report shows which report the
    // page was made with.
    for (uint32_t slot : {23u, 24u, 25u, 26u})
        ScnDialogKindSetPanel(slot, ScnDialogPanel{ParamPanel, RecordingOp});
    const char channel[] = "Guild";
    // The channel name travels as a pointer in the fifth argument, while slot 23 below passes a
    // number in the first.
    ASSERT_TRUE(m_manager.Open(25, {0, 0, 0, 0, channel}));
    const uint32_t dialog = Dialog(8);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(g_report.kind, uint32_t{SCN_REPORT_CHANNEL});
    EXPECT_STREQ(g_report.channel, "Guild");
    EXPECT_TRUE(FrameGetChild(dialog, CTL_DIALOG_CHILD_TITLE));
    // Open answers true but makes no page, so the report still names the channel; a new target
    // needs the old dialog gone first.
    EXPECT_TRUE(m_manager.Open(23, {77}));  // when open, nothing
    EXPECT_EQ(Dialog(8), dialog);
    EXPECT_EQ(g_report.kind, uint32_t{SCN_REPORT_CHANNEL});
    FrameDestroy(dialog);
    ASSERT_TRUE(m_manager.Open(23, {77}));
    EXPECT_EQ(g_report.kind, uint32_t{SCN_REPORT_PARCEL});
    EXPECT_EQ(g_report.number, 77u);
    FrameDestroy(Dialog(8));
    const uint8_t user[16] = {1, 2, 3};
    ASSERT_TRUE(m_manager.Open(26, {0, 0, 0, 0, user}));
    EXPECT_EQ(g_report.kind, uint32_t{SCN_REPORT_USER});
    // The third byte of the id above, which shows that the bytes were copied in their order.
    EXPECT_EQ(g_report.guid[2], 3);
}

// A channel name longer than the record's 128 bytes is cut and terminated.
TEST_F(ScnDialogManagerTest, AConductReportsLongChannelNameIsCutAndTerminated) {
    ScnDialogKindSetPanel(25, ScnDialogPanel{ParamPanel, RecordingOp});
    const std::string channel(200, 'c');
    ASSERT_TRUE(m_manager.Open(25, {0, 0, 0, 0, channel.c_str()}));
    EXPECT_EQ(g_report.kind, uint32_t{SCN_REPORT_CHANNEL});
    // strnlen stops at the end of the buffer, so a missing terminator would give 128 here instead
    // of reading on. Correctly cut, the 200 characters come to 127.
    EXPECT_EQ(strnlen(g_report.channel, sizeof g_report.channel), sizeof g_report.channel - 1);
    EXPECT_EQ(std::string(g_report.channel), channel.substr(0, sizeof g_report.channel - 1));
}

TEST_F(ScnDialogManagerTest, PreviewRequestsOpenThePreviewFirstAndRedirectsShowTheirDialog) {
    // Only slot 61 is registered. Slots 58 and 60 are requests to the preview and open its dialog
    // when it is not there.
    Register(61);
    ASSERT_TRUE(m_manager.Open(58, {11}));
    ASSERT_TRUE(Dialog(45));
    // Opening the preview first tells it its player, with operation 8, and only then passes the
    // request on with operation 3.
    ASSERT_EQ(g_pageOps.size(), 2u);
    EXPECT_EQ(g_pageOps[0].op, 8u);
    EXPECT_EQ(g_pageOps[0].a, 0x70u) << "the controlled player";
    EXPECT_EQ(g_pageOps[1].op, 3u);
    EXPECT_EQ(g_pageOps[1].a, 11u);
    g_pageOps.clear();
    ASSERT_TRUE(m_manager.Open(60, {12}));  // the preview is open: only the request
    ASSERT_EQ(g_pageOps.size(), 1u);
    EXPECT_EQ(g_pageOps[0].op, 1u);

    Register(75);
    g_pageOps.clear();
    ASSERT_TRUE(m_manager.Open(75, {1, 2, 3}));
    const uint32_t redirect = Dialog(58);
    ASSERT_TRUE(redirect);
    ASSERT_EQ(g_pageOps.size(), 2u);
    // The second and third arguments go first, as the two values of operation 1; the first
    // argument follows alone with operation 2.
    EXPECT_EQ((std::vector<uint64_t>{g_pageOps[0].op, g_pageOps[0].a, g_pageOps[0].b}),
              (std::vector<uint64_t>{1, 2, 3}));
    EXPECT_EQ(g_pageOps[1].op, 2u);
    EXPECT_EQ(g_pageOps[1].a, 1u);
    FrameShow(redirect, false);
    // Slot 76 has no panel of its own: it shows the existing dialog 58 again.
    EXPECT_TRUE(m_manager.Open(76));
    EXPECT_TRUE(FrameIsShown(redirect));
}

TEST_F(ScnDialogManagerTest, PlainFramesHandOversAndTheHeroValue) {
    Register(69);
    ASSERT_TRUE(m_manager.Open(69));
    ASSERT_TRUE(Dialog(53));
    EXPECT_FALSE(FrameHasClass(Dialog(53), CtlDialogProc)) << "a plain frame of its panel";
    Register(93);
    g_inventoryTakes = true;
    // The inventory is asked before anything is created. When it takes the item the slot counts as
    // done and the split-off dialog is not needed.
    EXPECT_TRUE(m_manager.Open(93, {5}));
    EXPECT_FALSE(Dialog(46)) << "the inventory took the item";
    g_inventoryTakes = false;
    EXPECT_TRUE(m_manager.Open(93, {5}));
    EXPECT_TRUE(Dialog(46));
    // Slot 38 works without a panel: it passes its argument to the inventoryHandOver hook.
    EXPECT_TRUE(m_manager.Open(38, {44}));
    Register(45);
    // Opens the hero panel through slot 45's registration and then sets a value by the
    // setDialogValue hook, seen below as 5=5.
    EXPECT_TRUE(m_manager.Open(46));
    EXPECT_TRUE(Dialog(30)) << "the hero panel opens first";
    EXPECT_EQ(g_outside, (std::vector<std::string>{"hand over 44", "value 5=5"}));
}

TEST_F(ScnDialogManagerTest, PageControllerGettersAnswerTheOpenDialogsPage) {
    EXPECT_EQ(m_manager.GetPageController(1), nullptr);
    // Registered with no operation, so opening this slot has to work without one.
    ScnDialogKindSetPanel(45, ScnDialogPanel{ControllerPanel, nullptr});
    ASSERT_TRUE(m_manager.Open(45));
    void* controller = m_manager.GetPageController(1);
    ASSERT_NE(controller, nullptr);
    // Getter 1 belongs to dialog 30 and answers the instance of the page inside it, not that of
    // the dialog frame.
    EXPECT_EQ(controller, FrameGetInstance(CtlDialogGetPageFrame(Dialog(30))));
    EXPECT_EQ(m_manager.GetPageController(0), nullptr);
}

TEST_F(ScnDialogManagerTest, ContactsAskTheGroupFinderOnlyForAnOpenPage) {
    Register(27);
    struct Case {
        bool restricted;
        uint32_t answer;
        ScnDialogArgs args;
        std::vector<uint32_t> ops;
    };
    // Operation 1 needs a first argument and no restriction. Operation 2 needs, besides that, a
    // second argument and the answer 0 from the group finder, so {1, 9} gives both while an answer
    // of 4 leaves only the first.
    const Case cases[] = {
        {false, 0, {1, 9}, {1, 2}}, {false, 4, {1, 9}, {1}}, {true, 0, {1, 9}, {}},
        {false, 0, {1, 0}, {1}},    {false, 0, {0, 9}, {}},
    };
    for (const Case& c : cases) {
        g_restricted = c.restricted;
        g_groupAnswer = c.answer;
        g_pageOps.clear();
        // From the second row on the dialog is already open, yet the slot must still answer true
        // and apply the rules anew.
        ASSERT_TRUE(m_manager.Open(27, c.args));
        std::vector<uint32_t> ops;
        for (const PageOpCall& call : g_pageOps)
            ops.push_back(call.op);
        EXPECT_EQ(ops, c.ops) << c.restricted << " " << c.answer << " " << c.args.a << " " << c.args.b;
    }
    EXPECT_TRUE(Dialog(9));
}

TEST_F(ScnDialogManagerTest, TheEconomyPromptHoldsItsPanel) {
    Register(34);
    ASSERT_TRUE(m_manager.Open(34, {8}));
    const uint32_t prompt = Dialog(16);
    ASSERT_TRUE(prompt);
    // This kind lives in a prompt control instead of the usual dialog control.
    EXPECT_TRUE(FrameHasClass(prompt, CtlPromptProc));
    ASSERT_EQ(g_pageOps.size(), 1u);
    EXPECT_EQ(g_pageOps[0].a, 8u);
    EXPECT_TRUE(m_manager.Open(34, {8}));  // when open, nothing
    EXPECT_EQ(g_pageOps.size(), 1u);
}

// This panel and the next do the same as RecordingPanel but are functions of their own, so
// FrameHasClass can tell which one the mode chose.
void OtherPanel(const FrameMsgHeader* hdr, void* in, void* out) { RecordingPanel(hdr, in, out); }
void ThirdPanel(const FrameMsgHeader* hdr, void* in, void* out) { RecordingPanel(hdr, in, out); }

TEST_F(ScnDialogManagerTest, TheAppearanceModeChoosesThePanelAndReplacesTheOpenOne) {
    ScnDialogKindSetAppearancePanel(SCN_APPEARANCE_CHANGE, ScnDialogPanel{RecordingPanel, RecordingOp});
    ScnDialogKindSetAppearancePanel(SCN_APPEARANCE_RANDOM, ScnDialogPanel{OtherPanel, RecordingOp});
    ScnDialogKindSetAppearancePanel(SCN_APPEARANCE_NAME_CHANGE, ScnDialogPanel{ThirdPanel, RecordingOp});
    // Modes 2 and 3 share a panel, and 7, which has none of its own, falls to the same panel as 0.
    const std::pair<uint64_t, FrameProc> cases[] = {
        {0, RecordingPanel}, {2, OtherPanel}, {3, OtherPanel}, {4, ThirdPanel}, {7, RecordingPanel}};
    for (const auto& [mode, proc] : cases) {
        g_pageOps.clear();
        // Zero in the first turn, when nothing is open; later it is the dialog that the next mode
        // has to replace, even where the panel stays the same, as from 2 to 3.
        const uint32_t before = Dialog(4);
        ASSERT_TRUE(m_manager.Open(18, {mode})) << mode;
        ASSERT_TRUE(Dialog(4));
        EXPECT_TRUE(FrameHasClass(CtlDialogGetPageFrame(Dialog(4)), proc)) << mode;
        if (before) {
            EXPECT_FALSE(FrameIsValid(before)) << "replaced";
        }
        ASSERT_EQ(g_pageOps.size(), 1u);
        EXPECT_EQ(g_pageOps[0].op, 1u);
        EXPECT_EQ(g_pageOps[0].a, 0u) << "no item";
        EXPECT_EQ(g_pageOps[0].b, mode);
    }
}

inline std::vector<std::string> g_prompts;
// A module's own maker: it notes what it was asked for and must create the frame under the given
// child code, because that is where the manager and Dialog look for it.
uint32_t MakePrompt(uint32_t scene, uint32_t childCode, uint32_t kind, uint64_t argument) {
    // Taking FIRST off turns the child code back into the dialog id, for example 300101 into 51.
    g_prompts.push_back(std::to_string(childCode - FIRST) + " kind " + std::to_string(kind) + " arg " +
                        std::to_string(argument));
    return FrameCreate(scene, 0, childCode, FrameDefaultProc, nullptr);
}

TEST_F(ScnDialogManagerTest, ModulePromptsAreMadeByTheirModule) {
    g_prompts.clear();
    EXPECT_FALSE(m_manager.Open(66)) << "no module: nothing";
    for (uint32_t slot : {65u, 66u, 67u, 68u})
        ScnDialogKindSetPanel(slot, ScnDialogPanel{nullptr, nullptr, MakePrompt});
    // These panels have no proc and no operation, only the maker, so the manager leaves the
    // creation to it.
    EXPECT_TRUE(m_manager.Open(65, {7}));
    const uint32_t adventure = Dialog(51);
    EXPECT_TRUE(m_manager.Open(65, {8}));  // replaced
    EXPECT_FALSE(FrameIsValid(adventure));
    EXPECT_TRUE(m_manager.Open(67));
    EXPECT_TRUE(m_manager.Open(68));  // dialog 52 is open: kept
    // Three entries for four successful calls: slot 65 replaces its prompt and so asks twice,
    // while slot 68 finds dialog 52 open from slot 67 and asks for nothing.
    EXPECT_EQ(g_prompts, (std::vector<std::string>{"51 kind 2 arg 7", "51 kind 2 arg 8", "52 kind 2 arg 0"}));
}

}  // namespace

namespace {

// The manager hears the anchor points: the dialog area's anchor (35) moving
// has the scene arrange its dialogs again; other anchors do not.
TEST_F(ScnDialogManagerTest, TheDialogAreasAnchorMovingArrangesTheSceneAgain) {
    Restart();
    // A scene frame whose messages are logged, so the test can see whether it was arranged. The
    // new manager is initialized on it instead of on m_parent.
    const uint32_t scene = FrameCreate(m_parent, 0, 900, TestFrameProc<0>, nullptr);
    FrameSetPosSize(scene, Coord2f{0, 0}, Coord2f{1024, 768});
    m_manager.Initialize(scene, FIRST, TERM, 0);
    // Lets the arranging that follows from creation happen now, before the log is emptied;
    // otherwise it would be taken for an answer to the anchor.
    Update();
    auto arranged = [&] {
        for (const auto& [frame, cls] : Got(FRAME_MSG_ARRANGE))
            if (frame == scene)
                return true;
        return false;
    };
    g_frameLog.clear();
    Ui::AnchorPointSet(34, Coord2f{10, 10});
    Ui::AnchorPointFlush();
    // The same flush and update as for anchor 35 below, so the two halves differ in the anchor and
    // in how it is set.
    Update();
    EXPECT_FALSE(arranged());
    Ui::AnchorPointSetWithFlags(35, Coord2f{500, 40}, Ui::ANCHOR_POINT_FLAG_USABLE);
    Ui::AnchorPointFlush();
    Update();
    EXPECT_TRUE(arranged());
    // Anchor points are kept outside the manager and the fixture, so they are cleared here for the
    // tests that follow.
    Ui::AnchorPointReset();
}

}  // namespace
