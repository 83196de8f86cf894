// The scene dialog manager: dynamic child codes, the dialog area, the
// generic operations and the open slots with recording panels.

#include <gtest/gtest.h>

#include <map>

#include "Core/Common/Prop.h"
#include "Core/Common/Random.h"

#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

constexpr uint32_t FIRST = 300050, TERM = 400050;

// Recording panels: every page created, and page operations with their values.
struct PageOpCall {
    uint32_t op;
    uint64_t a, b;
};
inline std::vector<uint32_t> g_pagesMade;
inline std::vector<PageOpCall> g_pageOps;
inline uint64_t g_pageOp1Answer = 0;

void RecordingPanel(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        g_pagesMade.push_back(hdr->frameId);
    UiTestPageProc(hdr, in, out);
}
uint64_t RecordingOp(uint32_t, uint32_t op, uint64_t a, uint64_t b) {
    g_pageOps.push_back({op, a, b});
    return op == 1 ? g_pageOp1Answer : 0;
}
// A panel that refuses to open: its page goes at once.
void RefusingPanel(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_CREATED) {
        FrameDestroy(hdr->frameId);
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

inline bool g_webView = false, g_pvpMap = false, g_notice = false;
inline uint32_t g_contentType = 0;
inline std::vector<uint32_t> g_reportedClosed;

class ScnDialogManagerTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        // Random offsets draw from the thread's state.
        RandomMinStdInit(&m_random.minStd, 1);
        RandomMwcInit(&m_random.mwc, 0x1F123BB5, 0x159A55E5);
        m_context->slots[PROP_SLOT_RANDOM] = &m_random;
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
        ScnDialogSetHooks(hooks);
        m_manager.Initialize(m_parent, FIRST, TERM, 200011);
        m_manager.SetDialogArea(Rect2f{0, 0, 1024, 768});
    }
    void TearDown() override {
        ScnDialogKindClearPanels();
        ScnDialogSetHooks(ScnDialogHooks{});
        m_context->slots[PROP_SLOT_RANDOM] = nullptr;
        UiCtlTest::TearDown();
    }
    static void Register(uint32_t slot, FrameProc proc = RecordingPanel) {
        ScnDialogKindSetPanel(slot, ScnDialogPanel{proc, RecordingOp});
    }
    uint32_t Dialog(uint32_t id) const { return m_manager.GetDialogFrame(id); }
    // A manager not yet initialized, in place of the fixture's.
    void Restart() {
        FrameDestroyChildren(m_parent);
        m_manager.~ScnDialogManager();
        new (&m_manager) ScnDialogManager();
    }
    RandomContext m_random{};
    ScnDialogManager m_manager;
};

TEST_F(ScnDialogManagerTest, DynamicCodesStartAt98AndWrapAt10098PastLiveOnes) {
    const ScnDynamicDialog record{0, UiTestPageProc, nullptr};
    const uint32_t first = m_manager.CreateDynamicDialog(record);
    EXPECT_EQ(first, FIRST + CHILD_DIALOG_DYNAMIC_FIRST);
    uint32_t code = 0;
    for (uint32_t i = 0; i < CHILD_DIALOG_DYNAMIC_LAST - CHILD_DIALOG_DYNAMIC_FIRST; ++i) {
        code = m_manager.CreateDynamicDialog(record);
        m_manager.DestroyDynamicDialog(code);
    }
    EXPECT_EQ(code, FIRST + CHILD_DIALOG_DYNAMIC_LAST);
    // The first code still lives: the cursor passes it.
    EXPECT_EQ(m_manager.CreateDynamicDialog(record), FIRST + CHILD_DIALOG_DYNAMIC_FIRST + 1);
    // The count follows the scene's destroy notifications only.
    EXPECT_EQ(m_manager.GetDynamicDialogCount(), 10002);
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
    m_manager.ToggleDynamicDialog(code);
    EXPECT_TRUE(FrameIsShown(frame));
    EXPECT_EQ(m_manager.GetDynamicDialogPage(code + 1), 0u);
    EXPECT_ASSERTION(m_manager.ShowDynamicDialog(FIRST + 97), "CHILD_DIALOG_DYNAMIC_FIRST");
}

TEST_F(ScnDialogManagerTest, AShortRangeIsRefused) {
    Restart();
    EXPECT_ASSERTION(m_manager.Initialize(m_parent, 28, 28 + CHILD_DIALOGS - 1, 5),
                     "CHILD_DIALOGS <= (allocatedChildCodesTerm - allocatedChildCodesFirst)");
}

TEST_F(ScnDialogManagerTest, AnExactRangeWrapsAt10098Too) {
    // Checked through the allocation: a range of exactly 10099 codes.
    Restart();
    m_manager.Initialize(m_parent, 28, 28 + CHILD_DIALOGS, 5);
    const ScnDynamicDialog record{0, UiTestPageProc, nullptr};
    const uint32_t kept = m_manager.CreateDynamicDialog(record);
    EXPECT_EQ(kept, 28 + CHILD_DIALOG_DYNAMIC_FIRST);
    for (uint32_t i = 0; i < CHILD_DIALOG_DYNAMIC_LAST - CHILD_DIALOG_DYNAMIC_FIRST; ++i)
        m_manager.DestroyDynamicDialog(m_manager.CreateDynamicDialog(record));
    EXPECT_EQ(m_manager.CreateDynamicDialog(record), 28 + CHILD_DIALOG_DYNAMIC_FIRST + 1);
}

TEST_F(ScnDialogManagerTest, Dialogs19And63AreCentredOnlyByTheFirstArea) {
    Restart();
    ScnDialogManager* manager = &m_manager;
    manager->Initialize(m_parent, FIRST, TERM, 0);
    std::vector<uint32_t> frames;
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
    manager->SetDialogArea(Rect2f{0, 0, 600, 400});
    Update();
    // 19 and 63 stay pinned; 32 follows the area.
    EXPECT_FLOAT_EQ(FrameGetScreenRect(frames[0]).x0, 450);
    EXPECT_FLOAT_EQ(FrameGetScreenRect(frames[1]).x0, 450);
    EXPECT_FLOAT_EQ(FrameGetScreenRect(frames[2]).x0, 250);
}

TEST_F(ScnDialogManagerTest, ClosingDialog62DoesNothingAndTheInventoryTogglesItsWipe) {
    m_manager.CloseDialog(62);  // no frame needed, nothing happens
    const uint32_t inventory = CtlDialogCreate(m_parent, 0x1A04, FIRST + 42, 0, UiTestPageProc, nullptr);
    m_manager.CloseDialog(42);
    EXPECT_EQ(State(inventory).wipeState, CTL_DIALOG_WIPE_CLOSING);
    m_manager.CloseDialog(42);
    EXPECT_EQ(State(inventory).wipeState, CTL_DIALOG_WIPE_OPENING);
    EXPECT_ASSERTION(m_manager.CloseDialog(SCN_DIALOGS), "dialog < DIALOGS");
    EXPECT_ASSERTION(m_manager.DestroyDialog(12), "frameId");
}

TEST_F(ScnDialogManagerTest, Slot17OpensTheGearDialogAndTheSameValueClosesIt) {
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
    EXPECT_TRUE(m_manager.Open(17, ScnDialogArgs{8}));
    EXPECT_EQ(State(second).wipeState, CTL_DIALOG_WIPE_CLOSING);
}

TEST_F(ScnDialogManagerTest, Slot44WithTheWebViewOpensNoNativeDialog) {
    Register(44);
    g_webView = true;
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
    ScnInstanceJoin join{1, 4, {0, 0, 0, 0, 0}};
    EXPECT_TRUE(m_manager.Open(52, ScnDialogArgs{0, 0, 0, 0, &join}));
    EXPECT_TRUE(Dialog(33));
    EXPECT_FALSE(Dialog(37));
    join.options[3] = 1;
    EXPECT_TRUE(m_manager.Open(52, ScnDialogArgs{0, 0, 0, 0, &join}));
    EXPECT_FALSE(Dialog(33));  // the old one went
    EXPECT_TRUE(Dialog(37));
    join.validEntries = 0;
    EXPECT_ASSERTION(m_manager.Open(52, ScnDialogArgs{0, 0, 0, 0, &join}), "validInstanceEntries");
}

TEST_F(ScnDialogManagerTest, Slot85OpensOnlyOnAPvpMap) {
    Register(85);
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
    const uint32_t second = Dialog(76);
    EXPECT_EQ(g_pagesMade.size(), 2u);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    // Both within 75 units of the centred place.
    for (uint32_t frame : {first, second})
        if (FrameIsValid(frame)) {
            const Coord2f pos = FrameGetPos(frame);
            const Coord2f size = FrameGetSize(frame);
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
    EXPECT_EQ(g_pagesMade.size(), 1u);
}

TEST_F(ScnDialogManagerTest, Slot104OpensNothingWithoutANotice) {
    Register(104);
    Register(86);
    g_contentType = 12;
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
    EXPECT_FALSE(m_manager.Open(14));
    EXPECT_FALSE(Dialog(0));
    EXPECT_TRUE(g_reportedClosed.empty());
    Register(14, RefusingPanel);
    EXPECT_FALSE(m_manager.Open(14));
    EXPECT_FALSE(Dialog(0));
    EXPECT_EQ(g_reportedClosed, (std::vector<uint32_t>{0}));
}

TEST_F(ScnDialogManagerTest, TitledKindsGetTheirTitleAndMessageBoxSlotsNeedNoPanel) {
    Register(81);
    EXPECT_TRUE(m_manager.Open(81));
    ASSERT_TRUE(Dialog(63));
    EXPECT_TRUE(FrameGetChild(Dialog(63), CTL_DIALOG_CHILD_TITLE));
    EXPECT_TRUE(m_manager.Open(97));
    const uint32_t box = Dialog(SCN_DIALOG_MESSAGE_BOX);
    ASSERT_TRUE(box);
    EXPECT_TRUE(m_manager.Open(97));  // when open, nothing
    EXPECT_EQ(Dialog(SCN_DIALOG_MESSAGE_BOX), box);
}

}  // namespace
