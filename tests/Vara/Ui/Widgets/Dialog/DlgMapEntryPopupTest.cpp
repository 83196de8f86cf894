// The map entry notice through the dialog manager on a scene frame: the
// kind its priority picks, the one-time notices, the map-name notice per
// map, and the prompt whose button waits three seconds; the condition popup.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Engine/Controls/CtlMessageBox.h"
#include "Engine/Controls/CtlText.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlPrompt.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Widgets/Dialog/DlgMapEntryPopup.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace DlgMapEntryTestFile {

// Drives the notice and the popup through the real dialog manager, while the game state they ask
// about comes from one global record. SetUp resets that record, installs callbacks that read it at
// the moment of asking, and builds a scene frame with its dialog manager. A test changes the
// record, calls Enter to open the notice and read its kind, then acts on the frames found beneath
// it. The record must be set before Enter, since the kind is read back right after opening. Panels
// opened in answer to a notice log themselves in the same record.
constexpr uint32_t CODES_FIRST = 300050, CODES_TERM = 400050;

// The defaults give no notice: no flag bits, a value of 0 and mapFlag9 off, so a test sets only
// what its notice needs.
struct Player {
    bool present = true;
    uint32_t flags = 0, value = 0;
    bool restricted = false, location6 = false;
    bool mapFlag9 = false;
    uint32_t mapId = 10, mapType = 5;
    bool mail = true;
    bool flag47 = false, flag48 = false;
    // Tests compare the whole list, so a panel opened twice or a wrong panel fails them as well as
    // a missing one.
    std::vector<std::string> opened;
};
inline Player g_player;
// SceneProc is a plain function and reaches the manager through this pointer. It is null while the
// scene frame is being created, hence the check there.
inline ScnDialogManager* g_scene = nullptr;

// Passes a destroyed child's code and frame id on to the manager, which is how it learns that a
// dialog's frame has gone. Every message still goes to the default proc afterwards.
void SceneProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_NOTIFY && g_scene) {
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->notifyId == FRAME_NOTIFY_DESTROYING)
            g_scene->OnDialogDestroyed(record->childCode, record->frameId);
    }
    FrameDefaultProc(hdr, in, out);
}

// The hero panel and the inventory say that they opened.
void HeroProc(const FrameMsgHeader* hdr, void* in, void* out) {
    // Dialog value 5 is read as the panel is created, so the entry shows the tab chosen before the
    // opening; "hero tab 2" means the value was already 2.
    if (hdr->msgId == FRAME_MSG_CREATE)
        g_player.opened.push_back("hero tab " + std::to_string(Ui::DialogManagerGet()->GetDialogValue(5)));
    UiTestPageProc(hdr, in, out);
}
void InventoryProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        g_player.opened.push_back("inventory");
    UiTestPageProc(hdr, in, out);
}

class DlgMapEntryTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        g_player = Player{};
        // One test uses up the prompt for flag bit 0 and another expects it, so each must start
        // with no notice spent, whichever runs first.
        Ui::DialogManagerGet()->ResetNotices();
        DlgMapEntrySources sources;
        sources.hasPlayer = [] { return g_player.present; };
        sources.playerFlags = [] { return g_player.flags; };
        sources.serverValue = [] { return g_player.value; };
        sources.levelRestricted36 = [] { return g_player.restricted; };
        sources.hasItemsInLocation6 = [] { return g_player.location6; };
        sources.mapFlag9 = [] { return g_player.mapFlag9; };
        sources.mapId = [] { return g_player.mapId; };
        sources.mapType = [] { return g_player.mapType; };
        sources.mapNameText = [] { return 4711u; };
        // The text id is written even when there is no record; only the returned bool tells the
        // two cases apart.
        sources.mailText = [](uint32_t* text) {
            *text = 4712;
            return g_player.mail;
        };
        // Flags other than 47 and 48 read as false.
        sources.accountFlag = [](uint32_t flag) { return flag == 47 ? g_player.flag47 : flag == 48 && g_player.flag48; };
        DlgMapEntrySetSources(sources);
        ScnDialogKindSetPanel(DLG_MAP_ENTRY_NOTICE_SLOT, ScnDialogPanel{DlgMapEntryNoticeProc});
        ScnDialogKindSetPanel(DLG_MAP_ENTRY_POPUP_SLOT, ScnDialogPanel{DlgMapEntryPopupProc});
        ScnDialogKindSetPanel(45, ScnDialogPanel{HeroProc});
        ScnDialogKindSetPanel(21, ScnDialogPanel{InventoryProc});
        // The frame comes before the manager because Initialize takes its id.
        m_sceneFrame = FrameCreate(m_parent, 0, 7, SceneProc, nullptr);
        m_scene = MemNew<ScnDialogManager>(MemCategoryGetUI());
        g_scene = m_scene;
        m_scene->Initialize(m_sceneFrame, CODES_FIRST, CODES_TERM, 200011);
        m_scene->SetDialogArea(Rect2f{0, 0, 1024, 768});
    }
    void TearDown() override {
        // The frame goes first, while g_scene still points to a live manager, so that destroy
        // notices sent by its dialogs can be handled. Only then is the pointer cleared and the
        // manager freed.
        FrameDestroyIfValid(m_sceneFrame);
        g_scene = nullptr;
        MemDelete(std::exchange(m_scene, nullptr));
        ScnDialogKindClearPanels();
        DlgMapEntrySetSources({});
        UiCtlTest::TearDown();
    }
    // The dialog manager opens the notice as on a map's entry; its kind.
    uint32_t Enter() {
        Ui::DialogManagerGet()->Open(DLG_MAP_ENTRY_NOTICE_SLOT);
        Step(0.05f);
        return DlgMapEntryNoticeKind(m_scene->GetDialogFrame(DLG_MAP_ENTRY_NOTICE_DIALOG));
    }
    void Leave() {
        FrameDestroyIfValid(m_scene->GetDialogFrame(DLG_MAP_ENTRY_NOTICE_DIALOG));
        Step(0);
    }
    // Gives 0 both when no notice is open and when the open one has no content.
    uint32_t Child() const {
        const uint32_t notice = m_scene->GetDialogFrame(DLG_MAP_ENTRY_NOTICE_DIALOG);
        return notice ? FrameGetChild(notice, DLG_MAP_ENTRY_CHILD) : 0;
    }
    // Moves the pointer to the middle of the frame and steps once before clicking, so the frame is
    // under the pointer by then. The rectangle is read at the call, so the frame must already be
    // laid out.
    void ClickFrame(uint32_t frame) {
        const Rect2f r = FrameGetScreenRect(frame);
        const float x = (r.x0 + r.x1) / 2, y = (r.y0 + r.y1) / 2;
        MoveTo(x, y);
        Step(0.02f);
        Click(x, y);
        Step(0);
    }
    // Sixty steps of 0.05 make 3 seconds, in small ticks.
    void Settle() {
        for (int i = 0; i < 60; ++i)
            Step(0.05f);
    }
    uint32_t m_sceneFrame = 0;
    ScnDialogManager* m_scene = nullptr;
};

TEST_F(DlgMapEntryTest, ThePriorityPicksOneNoticeAndTheOneTimeNoticesShowOnce) {
    // This name hides the fixture's Step method inside this test; time passes here only through
    // Enter and Leave.
    struct Step {
        const char* what;
        uint32_t flags, value;
        bool restricted, location6, mapFlag9;
        uint32_t mapId, mapType;
        bool mail;
        uint32_t kind;
    };
    // The rows depend on their order, as what was shown carries over. The first row's prompt wins
    // over the map name without using up map 10, which the third row then shows and the fourth
    // does not. The spent mail notice is tried on map 13, not yet named, so the map name can
    // appear in its place.
    const Step steps[] = {
        // Both flag bits: the first prompt, and neither prompt again.
        {"both flag bits", 3, 0, false, false, true, 10, 5, true, DLG_MAP_ENTRY_PROMPT_FLAG_0},
        {"flag bit 1 after the first prompt", 2, 0, false, false, false, 10, 5, true, DLG_MAP_ENTRY_NONE},
        // A value of 0 goes to the map name; the same map shows nothing more.
        {"value 0, map 10", 0, 0, false, false, true, 10, 5, true, DLG_MAP_ENTRY_MAP_NAME},
        {"map 10 again", 0, 0, false, false, true, 10, 5, true, DLG_MAP_ENTRY_NONE},
        {"map 11 of type 15", 0, 0, false, false, true, 11, 15, true, DLG_MAP_ENTRY_NONE},
        {"map 12 without flag 9", 0, 0, false, false, false, 12, 5, true, DLG_MAP_ENTRY_NONE},
        // The mail notice waits while restricted, and the content must
        // have its record: without it, nothing, and it counts as shown.
        {"restricted", 0, 100, true, false, true, 10, 5, true, DLG_MAP_ENTRY_NONE},
        {"no mail record", 0, 100, false, false, true, 10, 5, false, DLG_MAP_ENTRY_NONE},
        {"the mail notice is spent", 0, 100, false, false, true, 13, 5, true, DLG_MAP_ENTRY_MAP_NAME},
        // The second one-time notice is spent even without items.
        {"no items in location 6", 0, 30000, false, false, false, 13, 5, true, DLG_MAP_ENTRY_NONE},
        {"items, but spent", 0, 30000, false, true, false, 13, 5, true, DLG_MAP_ENTRY_NONE},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        g_player.flags = s.flags, g_player.value = s.value, g_player.restricted = s.restricted;
        g_player.location6 = s.location6, g_player.mapFlag9 = s.mapFlag9, g_player.mapId = s.mapId;
        g_player.mapType = s.mapType, g_player.mail = s.mail;
        EXPECT_EQ(Enter(), s.kind);
        // A notice of no kind holds its dialog, empty, until closed.
        EXPECT_EQ(Child() != 0, s.kind != DLG_MAP_ENTRY_NONE);
        EXPECT_TRUE(Ui::DialogManagerGet()->IsDialogOpen(DLG_MAP_ENTRY_NOTICE_DIALOG));
        // While it is open another entry makes no second one.
        const uint32_t notice = m_scene->GetDialogFrame(DLG_MAP_ENTRY_NOTICE_DIALOG);
        Ui::DialogManagerGet()->Open(DLG_MAP_ENTRY_NOTICE_SLOT);
        EXPECT_EQ(m_scene->GetDialogFrame(DLG_MAP_ENTRY_NOTICE_DIALOG), notice);
        // Without this the next row's Enter would find the old notice still open and report its
        // kind.
        Leave();
    }
}

TEST_F(DlgMapEntryTest, ThePromptsButtonWaitsThreeSecondsThenOpensTheHeroPanel) {
    Ui::CDialogManager* dialogs = Ui::DialogManagerGet();
    g_player.flags = 1;
    ASSERT_EQ(Enter(), DLG_MAP_ENTRY_PROMPT_FLAG_0);
    auto* prompt = static_cast<CtlPrompt*>(FrameGetInstance(Child()));
    ASSERT_NE(prompt, nullptr);
    const uint32_t button = prompt->GetButtonFrame(0);
    // Enter has already used 0.05 s, so 29 steps of 0.1 reach 2.95 s, just short of the wait; the
    // next 0.2 brings it to 3.15 s.
    for (int i = 0; i < 29; ++i)
        Step(0.1f);
    EXPECT_FALSE(FrameIsEnabled(button));
    Step(0.2f);
    EXPECT_TRUE(FrameIsEnabled(button));
    // The prompt's buttons answer on their click notice (as the exit prompt's tests press them).
    FrameNotify(button, CTL_TEXT_BTN_NOTIFY_CLICKED, 0, nullptr);
    Settle();
    EXPECT_EQ(g_player.opened, std::vector<std::string>{"hero tab 2"});
    // The prompt fades out on the frame tweens' clock; the notice goes with
    // it, and the prompt does not answer twice.
    const uint32_t left = Child();
    // The order matters: the instance is asked for only when the frame exists and is not being
    // destroyed.
    EXPECT_TRUE(!left || FrameIsDestroying(left) || static_cast<CtlPrompt*>(FrameGetInstance(left))->IsClosing());
    // Ends a fade that is still running by hand, so the checks below do not depend on that clock.
    if (left && !FrameIsDestroying(left))
        FrameDestroy(left);
    Settle();
    EXPECT_EQ(m_scene->GetDialogFrame(DLG_MAP_ENTRY_NOTICE_DIALOG), 0u);
    EXPECT_FALSE(dialogs->IsDialogOpen(DLG_MAP_ENTRY_NOTICE_DIALOG));
    EXPECT_EQ(g_player.opened, std::vector<std::string>{"hero tab 2"});
}

TEST_F(DlgMapEntryTest, TheMapNamesOkClosesTheNotice) {
    g_player.mapFlag9 = true;
    ASSERT_EQ(Enter(), DLG_MAP_ENTRY_MAP_NAME);
    const uint32_t box = Child();
    ASSERT_NE(box, 0u);
    // The button is a child of the box's page, not of the box itself.
    const uint32_t page = CtlDialogGetPageFrame(box);
    const uint32_t ok = page ? FrameGetChild(page, CTL_MESSAGE_BOX_CHILD_OK) : 0;
    ASSERT_NE(ok, 0u);
    ClickFrame(ok);
    Settle();
    EXPECT_EQ(m_scene->GetDialogFrame(DLG_MAP_ENTRY_NOTICE_DIALOG), 0u);
    EXPECT_TRUE(g_player.opened.empty());
}

TEST_F(DlgMapEntryTest, TheMapNameNoticeNamesTheMap) {
    // The notice puts the text whose id mapNameText returns, 4711, in place of %str1%.
    m_strings.Set(0, 223352, u"Welcome to %str1%.");
    m_strings.Set(0, 4711, u"Greyhold Heights");
    g_player.mapFlag9 = true;
    ASSERT_EQ(Enter(), DLG_MAP_ENTRY_MAP_NAME);
    const uint32_t box = Child();
    ASSERT_NE(box, 0u);
    Decode();
    TArray<char16_t> shown;
    CtlTextGetDecodedText(FrameGetChild(CtlDialogGetPageFrame(box), CTL_MESSAGE_BOX_CHILD_TEXT), &shown);
    // Stops here on an empty array, since the string below is built from its data pointer.
    ASSERT_NE(shown.Count(), 0u);
    EXPECT_EQ(std::u16string(shown.Data()), u"Welcome to Greyhold Heights.");
}

TEST_F(DlgMapEntryTest, TheConditionPopupShowsItsLineAndGoesWhenClosed) {
    ASSERT_TRUE(Ui::DialogManagerGet()->Open(DLG_MAP_ENTRY_POPUP_SLOT));
    const uint32_t dialog = m_scene->GetDialogFrame(DLG_MAP_ENTRY_POPUP_DIALOG);
    ASSERT_NE(dialog, 0u);
    const uint32_t page = CtlDialogGetPageFrame(dialog);
    EXPECT_NE(FrameGetChild(page, DLG_MAP_ENTRY_CHILD), 0u);
    // Opened again it is made anew.
    ASSERT_TRUE(Ui::DialogManagerGet()->Open(DLG_MAP_ENTRY_POPUP_SLOT));
    Step(0);
    // The frame is looked up again because the id in dialog belongs to the first opening.
    EXPECT_NE(m_scene->GetDialogFrame(DLG_MAP_ENTRY_POPUP_DIALOG), 0u);
    Ui::DialogManagerGet()->CloseDialog(DLG_MAP_ENTRY_POPUP_DIALOG);
    Settle();
    EXPECT_FALSE(Ui::DialogManagerGet()->IsDialogOpen(DLG_MAP_ENTRY_POPUP_DIALOG));
}

}  // namespace DlgMapEntryTestFile
