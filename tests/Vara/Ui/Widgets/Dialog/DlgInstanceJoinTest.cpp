// The instance join dialog from the instance context's offer: the context
// (its world a test's: a ready character and a few entry definitions)
// tells the dialog manager, which opens slot 52 on a scene frame. What the
// rows show and in which order, what the answers send, and when the dialog
// closes by itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Core/Basics/Str.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Agent/AgWorld.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Dialog/DlgDungeonInstanceJoin.h"
#include "Vara/Ui/Widgets/Dialog/DlgGuildHallJoin.h"
#include "Vara/Ui/Widgets/Dialog/DlgInstanceJoin.h"
#include "Vara/Ui/Widgets/Dialog/DlgInstanceClosing.h"
#include "Vara/Ui/Widgets/Dialog/DlgMInstanceJoin.h"
#include "Vara/View/ViewTypes.h"
#include "Vara/World/Instance/InsCliContext.h"
#include "Vara/World/Instance/InsConst.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace DlgInstanceJoinTestFile {

using namespace InstanceClient;

// The child code range the scene's dialog manager is initialised with. SetUp hands it over
// together with the scene frame the dialogs stand on.
constexpr uint32_t CODES_FIRST = 300050, CODES_TERM = 400050;
// The group an offer carries unless a test names another. It shows up as "group 3" in the recorded
// joins, and GROUP + 1 serves as a group the open dialog does not belong to.
constexpr int GROUP = 3;
// Entry definitions: plain instances, quest steps (one special), a dungeon.
constexpr uint32_t PLAIN_A = 301, PLAIN_B = 302, STEP = 310, STEP_SPECIAL = 311, DUNGEON = 320;
// The numbers are keys of CWorld's records and also the ids written into them, so a recorded join
// such as "entry 330" can be traced back to its constant.
constexpr uint32_t REPEATABLE = 321, INFINITE = 322, HALL = 330;
// Parallel copies of a map; the last one's definition carries entry id 0.
constexpr uint32_t COPY_A = 340, COPY_B = 341, COPY_NO_ID = 342;

// What the sources record and what they answer from. The source lambdas capture nothing, so they
// reach this through the global below; SetUp puts a fresh one in place so that no join carries
// over from one test to the next.
struct Sent {
    std::vector<std::string> joins;
    // The current story step: quest 7, its goal 1.
    uint32_t storyValue = 7, storyByte = 1;
};
inline Sent g_sent;
// SceneProc gets no user data from FrameCreate, so it finds the scene's manager here. It is null
// outside the span between SetUp and TearDown, and SceneProc then skips the manager.
inline ScnDialogManager* g_scene = nullptr;

// The content's records as the instance world hands them out.
class CWorld final : public IInstanceWorld {
public:
    // One record for each entry constant. The last call passes an explicit id of 0, so key 342
    // finds a definition whose own id field does not say 342.
    CWorld() {
        Add(PLAIN_A, INSTANCE_ENTRY_PLAIN, 0);
        Add(PLAIN_B, INSTANCE_ENTRY_PLAIN, 0);
        Add(STEP, INSTANCE_ENTRY_QUEST_STEP, 0);
        Add(STEP_SPECIAL, INSTANCE_ENTRY_QUEST_STEP, INSTANCE_ENTRY_FLAG_SPECIAL);
        Add(DUNGEON, INSTANCE_ENTRY_DUNGEON_STORY, 0);
        Add(REPEATABLE, INSTANCE_ENTRY_DUNGEON_REPEATABLE, 0);
        Add(INFINITE, INSTANCE_ENTRY_DUNGEON_INFINITE, 0);
        Add(HALL, INSTANCE_ENTRY_GUILD_HALL, 0);
        Add(COPY_A, INSTANCE_ENTRY_PARALLEL_COPY, 0);
        Add(COPY_B, INSTANCE_ENTRY_PARALLEL_COPY, 0);
        Add(COPY_NO_ID, INSTANCE_ENTRY_PARALLEL_COPY, 0, 0);
    }
    bool HasControlledCharacter() override { return true; }
    bool IsCharacterReady() override { return true; }
    // A key without a record gives null, which is how the tests offer an entry the content does
    // not define (999). The pointer leads into the record's own bytes; it stays good for the
    // world's lifetime because records are added in the constructor alone.
    const void* FindInstanceEntryDef(uint32_t key) override {
        const auto found = m_records.find(key);
        return found == m_records.end() ? nullptr : found->second.data();
    }

private:
    // UINT32_MAX means "use the key as the id". Zero cannot mean that, since COPY_NO_ID needs a
    // real id of 0 in its record.
    void Add(uint32_t key, uint32_t kind, uint32_t flags, uint32_t id = UINT32_MAX) {
        if (id == UINT32_MAX)
            id = key;
        std::vector<uint8_t>& record = m_records[key];
        // Fields not written below read as zero, so a definition carries nothing beyond its id,
        // kind, flags and, for a copy, its target map.
        record.assign(INSTANCE_ENTRY_BYTES, 0);
        // The record is raw bytes addressed by offset, so the four-byte values are copied in
        // rather than written through a typed pointer.
        std::memcpy(record.data() + ContentSchema::RECORD_DATA_ID, &id, 4);
        std::memcpy(record.data() + INSTANCE_ENTRY_KIND, &kind, 4);
        std::memcpy(record.data() + INSTANCE_ENTRY_FLAGS, &flags, 4);
        // A copy leads to a map of its own number.
        if (kind == INSTANCE_ENTRY_PARALLEL_COPY)
            std::memcpy(record.data() + INSTANCE_ENTRY_TARGET_MAP, &key, 4);
    }
    std::map<uint32_t, std::vector<uint8_t>> m_records;
};

// One line of an offer, filled by position in the tests. {HALL, name, 6, 1, 2} gives value 6, byte
// 1, guild 2 and state 0; members left out keep their zero defaults.
struct Entry {
    uint32_t id;
    const char16_t* name;
    uint32_t value = 0;
    uint8_t byte = 0;
    // A guild hall's guild, and its state (1: cannot be entered).
    uint8_t guild = 0;
    // Travels as the joinable entry's byteB, while byte above travels as byteA.
    uint8_t state = 0;
};

// Puts the number in the key's last byte, where the guild hall fixture's sources read it back. For
// 0 the key stays all zero, which Offer uses for entries without a guild and the title test for an
// offer without an instance key.
Guid GuildKey(uint8_t n) {
    Guid key{};
    if (n)
        key.data4[7] = n;
    return key;
}

// Tells the scene's manager when one of its dialog frames is being destroyed, with the child code
// and frame id it needs to tell which. Every message, this one included, still goes on to the
// default handling.
void SceneProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_NOTIFY && g_scene) {
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->notifyId == FRAME_NOTIFY_DESTROYING)
            g_scene->OnDialogDestroyed(record->childCode, record->frameId);
    }
    FrameDefaultProc(hdr, in, out);
}

// Runs the instance context, both dialog managers and a scene frame together, with the content and
// the outgoing join replaced by the test's own. The fixtures below derive from it, add the panel
// and sources of their member, and reuse Offer, Closed and ClickFrame.
class DlgInstanceJoinTest : public UiCtlTest {
protected:
    void SetUp() override {
        // The game world's clock runs the dialog manager's timers, as in
        // play: started here whether or not an earlier suite started it.
        static const bool s_agents = (AgentStartup(), true);
        (void)s_agents;
        // The base fixture comes first because what follows builds on it: the slot swap and the
        // parent of the scene frame are its own.
        UiCtlTest::SetUp();
        AgentWorldGet()->Start(AgentContextGet(), nullptr);
        g_sent = Sent{};
        // The context under test takes the client's property slot for the length of one test.
        // TearDown restores the slot, since m_instance ends with the fixture.
        SwapSlot(PROP_SLOT_INSTANCE_CLIENT, &m_instance);
        InstanceClientSetWorld(&m_world);
        DlgInstanceJoinSources sources;
        // Both numbers have to match. With the story at 7 and 1, an entry carrying 7 and 2 is
        // another goal of the same quest, and one carrying 0 and 1 has no quest; neither is the
        // current step.
        sources.isCurrentStep = [](uint32_t value, uint32_t byte) {
            return value == g_sent.storyValue && byte == g_sent.storyByte;
        };
        // Writes the join down as text instead of sending it, so a test compares the group, entry,
        // value and byte in one string. No server answers, so a dialog that closes after this call
        // closes by itself.
        sources.join = [](int group, uint32_t entry, uint32_t value, uint8_t byte) {
            g_sent.joins.push_back("225 group " + std::to_string(group) + " entry " + std::to_string(entry) +
                                   " value " + std::to_string(value) + " byte " + std::to_string(byte));
            return true;
        };
        DlgInstanceJoinSetSources(sources);
        // Only the default member gets a panel here. An offer that belongs to another member
        // therefore opens nothing in this fixture; the derived fixtures register theirs after
        // calling this SetUp.
        ScnDialogKindSetInstanceJoinPanel(SCN_INSTANCE_JOIN_DEFAULT, ScnDialogPanel{DlgInstanceJoinProc});
        m_sceneFrame = FrameCreate(m_parent, 0, 7, SceneProc, nullptr);
        m_scene = MemNew<ScnDialogManager>(MemCategoryGetUI());
        // Set before the manager is initialised and before any dialog can open, so that SceneProc
        // can pass on every dialog's end.
        g_scene = m_scene;
        m_scene->Initialize(m_sceneFrame, CODES_FIRST, CODES_TERM, 200011);
        m_scene->SetDialogArea(Rect2f{0, 0, 1024, 768});
        Ui::DialogManagerGet()->EnterVara();
    }
    // Undoes SetUp roughly backwards. The manager behind DialogManagerGet is shared by the tests,
    // so it leaves first, while the scene and its frame still exist.
    void TearDown() override {
        Ui::DialogManagerGet()->LeaveVara();
        // The manager outlives the test: it leaves the view a test moved it
        // to, and the timers that view started go with it.
        Ui::DialogManagerGet()->ViewChanged(View::VIEW_GAMEPLAY, View::VIEWS);
        // Destroying the scene frame takes an open dialog with it, and that notice still goes
        // through SceneProc. This is why g_scene is cleared and the manager freed after this line
        // and not before.
        FrameDestroyIfValid(m_sceneFrame);
        g_scene = nullptr;
        MemDelete(std::exchange(m_scene, nullptr));
        // Clears the panels of the derived fixtures as well; their own TearDown resets just their
        // sources.
        ScnDialogKindClearPanels();
        DlgInstanceJoinSetSources({});
        // m_world is a member of the fixture and is about to end, so the instance client must let
        // go of it here.
        InstanceClientSetWorld(nullptr);
        RestoreSlot(PROP_SLOT_INSTANCE_CLIENT);
        AgentWorldGet()->Stop();
        UiCtlTest::TearDown();
    }
    // The server's offer, complete and before the player; the dialog's page
    // (0 when none opened).
    uint32_t Offer(const std::vector<Entry>& entries, int group = GROUP, const Guid& key = {}, uint16_t level = 0,
                   uint8_t extra = 0) {
        // Plays the server's messages in their order: start, one add for each entry, complete. All
        // three carry the same group, and each is expected to be accepted, so a refused step fails
        // here instead of as a missing dialog later.
        EXPECT_TRUE(m_instance.StartJoinable(group, {}, key, level, extra, u"The Mill", u""));
        for (const Entry& e : entries) {
            InstanceJoinableEntry entry;
            // The copy is bounded by the size of the entry's name field.
            StrCopy(entry.name, e.name, JOINABLE_NAME_CHARS);
            // The index travels in 16 bits, so entry constants have to stay below 65536.
            entry.entryIndex = static_cast<uint16_t>(e.id);
            entry.value = e.value;
            entry.byteA = e.byte;
            entry.guid = GuildKey(e.guild);
            entry.byteB = e.state;
            EXPECT_TRUE(m_instance.AddJoinableEntry(group, entry));
        }
        EXPECT_TRUE(m_instance.CompleteJoinable(group));
        // Completing the offer and putting it before the player are separate steps; this check is
        // the one that asks for the dialog.
        m_instance.InsCheckJoinPrompt();
        // Ten steps of 0.05 make half a second, time for the request to become a dialog frame or
        // for an earlier dialog to go.
        for (int i = 0; i < 10; ++i)
            Step(0.05f);
        // Looks the dialog up by its code in the scene's manager and returns the page inside it,
        // since the rows and buttons are the page's children. Zero is the answer a test expects
        // when an offer should open nothing.
        const uint32_t dialog = m_scene->GetDialogFrame(DLG_INSTANCE_JOIN_DIALOG);
        return dialog ? CtlDialogGetPageFrame(dialog) : 0;
    }
    // Runs the full three seconds (60 steps of 0.05) before it looks. EXPECT_FALSE(Closed())
    // therefore says that the dialog was still there after that time, not merely that it had not
    // closed yet.
    bool Closed() {
        for (int i = 0; i < 60; ++i)
            Step(0.05f);
        // Both sides have to agree: the scene has no frame for the dialog and the dialog manager
        // no longer counts it as open.
        return !m_scene->GetDialogFrame(DLG_INSTANCE_JOIN_DIALOG) &&
               !Ui::DialogManagerGet()->IsDialogOpen(DLG_INSTANCE_JOIN_DIALOG);
    }
    void ClickFrame(uint32_t frame) {
        // A failed assertion leaves this helper but not the test that called it, so the test's
        // later expectations still run and may fail as well.
        ASSERT_NE(frame, 0u);
        const Rect2f r = FrameGetScreenRect(frame);
        const float x = (r.x0 + r.x1) / 2, y = (r.y0 + r.y1) / 2;
        // The pointer first goes to a far corner and then onto the frame, with a step after each
        // move, so the frame sees it arrive before the click. The last step of zero time lets the
        // click take effect.
        MoveTo(1000, 700);
        Step(0.02f);
        MoveTo(x, y);
        Step(0.02f);
        Click(x, y);
        Step(0);
    }
    // Lists the codes that have a frame, in rising order, so an expected list must be written in
    // that order too. The scan stops at the Close button's code; a child with a higher code would
    // not be noticed.
    static std::vector<uint32_t> Children(uint32_t page) {
        std::vector<uint32_t> codes;
        for (uint32_t code = 0; code <= DLG_INSTANCE_JOIN_CHILD_CLOSE; ++code)
            if (FrameGetChild(page, code))
                codes.push_back(code);
        return codes;
    }
    // The name a row shows: its text, or its button's label.
    static std::u16string RowName(uint32_t row) {
        // A plain row has its text as a direct child. A clickable row keeps it in the button's
        // label, so a button, when there is one, replaces the first find.
        uint32_t label = FrameGetChild(row, DLG_INSTANCE_JOIN_ROW_TEXT);
        if (const uint32_t button = FrameGetChild(row, DLG_INSTANCE_JOIN_ROW_BUTTON))
            label = FrameGetChild(button, CTL_BTN_NORMAL_CHILD_LABEL);
        TArray<char16_t> coded;
        CtlTextGetCodedText(label, &coded);
        // Shown text is in coded form, so each known name is coded the same way and compared
        // whole. A test that reads rows under a new name has to add it to this list, or it gets
        // "?".
        for (const char16_t* name : {u"Old Mill Cellar", u"Flooded Cellar", u"Quest Crypt", u"Quest Vault", u"Deep Cave"})
            if (coded.Count() && UiLiteral(name).Count() == coded.Count() &&
                !std::memcmp(UiLiteral(name).Data(), coded.Data(), coded.Count() * sizeof(char16_t)))
                return name;
        return u"?";
    }

    // The world and the context are held by value and last as long as the fixture. Others hold
    // pointers to them from SetUp on, and TearDown takes those pointers back.
    CWorld m_world;
    InstanceClient::CContext m_instance;
    uint32_t m_sceneFrame = 0;
    ScnDialogManager* m_scene = nullptr;
};

TEST_F(DlgInstanceJoinTest, OneEntryShowsItsTextWithAcceptAndDeclineAndAcceptSendsTheJoin) {
    // Value 5 and byte 2 belong to the entry, not to the group. They are there to come back
    // unchanged in the join at the end of the test.
    const uint32_t page = Offer({{PLAIN_A, u"Old Mill Cellar", 5, 2}});
    ASSERT_NE(page, 0u);
    EXPECT_EQ(Children(page), (std::vector<uint32_t>{1, DLG_INSTANCE_JOIN_CHILD_ACCEPT, DLG_INSTANCE_JOIN_CHILD_DECLINE}));
    const uint32_t row = FrameGetChild(page, 1);
    EXPECT_EQ(FrameGetChild(row, DLG_INSTANCE_JOIN_ROW_BUTTON), 0u) << "a plain row";
    EXPECT_EQ(RowName(row), u"Old Mill Cellar");
    // Accept stands left of Decline, both under the row (y grows upward).
    const Rect2f accept = FrameGetScreenRect(FrameGetChild(page, DLG_INSTANCE_JOIN_CHILD_ACCEPT));
    const Rect2f decline = FrameGetScreenRect(FrameGetChild(page, DLG_INSTANCE_JOIN_CHILD_DECLINE));
    EXPECT_LT(accept.x1, decline.x0 + 0.01f);
    // The lower and upper edges are taken with min and max, so the check does not depend on which
    // of y0 and y1 is the larger.
    EXPECT_LE(std::max(accept.y0, accept.y1), std::min(FrameGetScreenRect(row).y0, FrameGetScreenRect(row).y1) + 0.01f);
    EXPECT_TRUE(g_sent.joins.empty());
    ClickFrame(FrameGetChild(page, DLG_INSTANCE_JOIN_CHILD_ACCEPT));
    EXPECT_TRUE(Closed());
    // Comparing the whole vector also shows that one click sent exactly one join.
    EXPECT_EQ(g_sent.joins, std::vector<std::string>{"225 group 3 entry 301 value 5 byte 2"});
}

// One dialog a test: a second dialog made in the same frame tree after the
// first went takes no click in this fixture.
// The context keeps one offer: a new one, of any group, takes the place of
// the one on show, and one with nothing to show closes it.
TEST_F(DlgInstanceJoinTest, ANewOfferReplacesTheOneOnShow) {
    ASSERT_NE(Offer({{PLAIN_A, u"Old Mill Cellar"}}), 0u);
    uint32_t page = Offer({{PLAIN_B, u"Flooded Cellar"}}, GROUP + 1);
    ASSERT_NE(page, 0u);
    EXPECT_EQ(RowName(FrameGetChild(page, 1)), u"Flooded Cellar");
    // A completed offer with no entries. It comes from the first group while the second group's
    // dialog is up, and still closes it.
    page = Offer({}, GROUP);
    EXPECT_EQ(page, 0u);
    EXPECT_FALSE(Ui::DialogManagerGet()->IsDialogOpen(DLG_INSTANCE_JOIN_DIALOG));
}

// No withdrawal is sent here, so the dialog's going is the work of the Decline button alone.
TEST_F(DlgInstanceJoinTest, DeclineClosesAndSendsNothing) {
    const uint32_t page = Offer({{PLAIN_A, u"Old Mill Cellar"}});
    ClickFrame(FrameGetChild(page, DLG_INSTANCE_JOIN_CHILD_DECLINE));
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(g_sent.joins.empty());
}

TEST_F(DlgInstanceJoinTest, TheCurrentStoryStepLeadsWithItsIconAndTheRestKeepTheOffersOrder) {
    // Against the story at 7 and 1, the third entry matches and moves to the front. The fourth has
    // the right quest but goal 2, so it keeps its place behind the first two and gets the icon for
    // a special step.
    const uint32_t page = Offer({{PLAIN_A, u"Old Mill Cellar"},
                                 {STEP, u"Quest Vault", 0, 1},  // the step's index but no story: never first
                                 {STEP_SPECIAL, u"Quest Crypt", 7, 1},
                                 {STEP_SPECIAL, u"Deep Cave", 7, 2}});
    ASSERT_NE(page, 0u);
    // The current step's row takes code 1 and the other rows follow from code 2 in the order of
    // the offer.
    EXPECT_EQ(Children(page), (std::vector<uint32_t>{DLG_INSTANCE_JOIN_CHILD_HEADER, 1, 2, 3, 4,
                                                     DLG_INSTANCE_JOIN_CHILD_CLOSE}));
    struct Row {
        std::u16string name;
        uint32_t icon;
    };
    // Quest Crypt is both the current step and special; the current step's icon wins. Deep Cave
    // shares its definition but not its goal, so it shows the special icon.
    const Row rows[] = {{u"Quest Crypt", DLG_INSTANCE_JOIN_ICON_CURRENT_STEP},
                        {u"Old Mill Cellar", 0},
                        {u"Quest Vault", 0},
                        {u"Deep Cave", DLG_INSTANCE_JOIN_ICON_SPECIAL}};
    float above = -1e9f;
    for (uint32_t code = 1; code <= 4; ++code) {
        SCOPED_TRACE(code);
        const uint32_t row = FrameGetChild(page, code);
        EXPECT_NE(FrameGetChild(row, DLG_INSTANCE_JOIN_ROW_BUTTON), 0u) << "a clickable row";
        EXPECT_EQ(RowName(row), rows[code - 1].name);
        EXPECT_EQ(DlgInstanceJoinRowIcon(row), rows[code - 1].icon);
        // A row without an icon has no icon frame at all, rather than an empty one.
        EXPECT_EQ(FrameGetChild(row, DLG_INSTANCE_JOIN_ROW_ICON) != 0, rows[code - 1].icon != 0);
        // Stacked down in code order.
        const Rect2f r = FrameGetScreenRect(row);
        const float top = std::min(r.y0, r.y1);
        EXPECT_NE(top, above);
        above = top;
    }
}

TEST_F(DlgInstanceJoinTest, TwoEntriesOnTheCurrentStepTakeTwoRows) {
    // Both entries carry 7 and 1, so both count as current and keep the offer's order between
    // them. The special flag on the second does not put it ahead.
    const uint32_t page = Offer({{STEP, u"Quest Crypt", 7, 1}, {STEP_SPECIAL, u"Quest Vault", 7, 1}});
    ASSERT_NE(page, 0u);
    EXPECT_EQ(Children(page), (std::vector<uint32_t>{DLG_INSTANCE_JOIN_CHILD_HEADER, 1, 2, DLG_INSTANCE_JOIN_CHILD_CLOSE}));
    EXPECT_EQ(RowName(FrameGetChild(page, 1)), u"Quest Crypt");
    EXPECT_EQ(RowName(FrameGetChild(page, 2)), u"Quest Vault");
}

TEST_F(DlgInstanceJoinTest, ARowsButtonSendsItsEntryAndCloses) {
    const uint32_t page = Offer({{PLAIN_A, u"Old Mill Cellar"}, {PLAIN_B, u"Flooded Cellar", 9, 4}});
    // Without the current story step the rows start at code 2.
    EXPECT_EQ(Children(page), (std::vector<uint32_t>{DLG_INSTANCE_JOIN_CHILD_HEADER, 2, 3, DLG_INSTANCE_JOIN_CHILD_CLOSE}));
    // Code 3 is the second entry, because the rows begin at 2 when no current step is offered: 301
    // stands at 2 and 302 at 3.
    ClickFrame(FrameGetChild(FrameGetChild(page, 3), DLG_INSTANCE_JOIN_ROW_BUTTON));
    EXPECT_TRUE(Closed());
    EXPECT_EQ(g_sent.joins, std::vector<std::string>{"225 group 3 entry 302 value 9 byte 4"});
}

TEST_F(DlgInstanceJoinTest, OnlyItsOwnGroupsWithdrawalClosesIt) {
    ASSERT_NE(Offer({{PLAIN_A, u"Old Mill Cellar"}, {PLAIN_B, u"Flooded Cellar"}}), 0u);
    // Group 4 has no dialog on show, so its withdrawal must leave group 3's alone. The context's
    // check of the group is what this pair of calls proves.
    m_instance.EndJoinable(GROUP + 1);
    EXPECT_FALSE(Closed());
    m_instance.EndJoinable(GROUP);
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(g_sent.joins.empty());
}

TEST_F(DlgInstanceJoinTest, TheStoryMovingOnTakesTheQuestStepRowsAndTheDialogWithTheLast) {
    uint32_t page = Offer({{PLAIN_A, u"Old Mill Cellar"}, {STEP, u"Quest Crypt", 7, 1}});
    ASSERT_NE(page, 0u);
    // The recorded story still says 7 and 1 here, so the quest step's row goes because the story
    // moved and not because its numbers stopped matching. The plain row stays and keeps code 2.
    DlgInstanceJoinStoryChanged(page);
    Step(0.05f);
    EXPECT_EQ(Children(page), (std::vector<uint32_t>{DLG_INSTANCE_JOIN_CHILD_HEADER, 2, DLG_INSTANCE_JOIN_CHILD_CLOSE}));
    EXPECT_EQ(RowName(FrameGetChild(page, 2)), u"Old Mill Cellar");
    EXPECT_FALSE(Closed());
    // Takes the first dialog away directly, so that the next offer starts from an empty scene. The
    // step of zero time lets the destruction finish.
    FrameDestroy(m_scene->GetDialogFrame(DLG_INSTANCE_JOIN_DIALOG));
    Step(0);

    // Both entries are quest steps, one current and one not. With neither left there is no row to
    // show, and the dialog closes by itself.
    page = Offer({{STEP, u"Quest Crypt", 7, 1}, {STEP_SPECIAL, u"Quest Vault", 7, 2}});
    DlgInstanceJoinStoryChanged(page);
    EXPECT_TRUE(Closed());
}

// An offer put before the player while the map loads (no scene yet) opens
// once the gameplay view is up and the requests deferred to it have run.
TEST_F(DlgInstanceJoinTest, AnOfferMadeBeforeTheGameplayViewOpensWithIt) {
    Ui::CDialogManager* dialogs = Ui::DialogManagerGet();
    // Puts the dialog manager in the loading view and takes its scene away, which is the state an
    // offer meets while a map loads. TearDown moves the view on again, as the manager outlives the
    // test.
    dialogs->ViewChanged(View::VIEWS, View::VIEW_VARA_LOAD);
    dialogs->SetCommand(nullptr);
    EXPECT_EQ(Offer({{PLAIN_A, u"Old Mill Cellar"}}), 0u);
    // Getting the scene back is not enough to open the dialog; the request also waits for the
    // change of view and the delay after it.
    dialogs->SetCommand(m_scene);
    EXPECT_EQ(m_scene->GetDialogFrame(DLG_INSTANCE_JOIN_DIALOG), 0u);
    dialogs->ViewChanged(View::VIEW_VARA_LOAD, View::VIEW_GAMEPLAY);
    // Stops 50 ms short of the delay. The next 100 ms carry the clock 50 ms past it, so the two
    // checks stand on either side of the moment the requests run.
    AgentWorldStepBy(Ui::DIALOG_REQUESTS_DELAY_MS - 50, 50);
    EXPECT_EQ(m_scene->GetDialogFrame(DLG_INSTANCE_JOIN_DIALOG), 0u) << "not while the requests wait";
    AgentWorldStepBy(100, 50);
    EXPECT_NE(m_scene->GetDialogFrame(DLG_INSTANCE_JOIN_DIALOG), 0u);
}

// What the server may offer that opens nothing: no entry, a first entry the
// content does not define, a dungeon (another member's, none here).
TEST_F(DlgInstanceJoinTest, AnOfferWithoutEntriesOrWithAnUnknownFirstEntryOpensNothing) {
    EXPECT_EQ(Offer({}), 0u);
    EXPECT_EQ(Offer({{999, u"Nowhere"}, {PLAIN_A, u"Old Mill Cellar"}}), 0u);
    EXPECT_EQ(Offer({{DUNGEON, u"Deep Cave"}}), 0u);
    // The same two entries as above in the other order. The known one now comes first and picks
    // the dialog, so the unknown one behind it does no harm.
    EXPECT_NE(Offer({{PLAIN_A, u"Old Mill Cellar"}, {999, u"Nowhere"}}), 0u) << "only the first entry chooses";
}

// The dungeon member, for offers of dungeon modes.
struct Dungeon {
    // What the dungeon sources answer and what the group finding button asked for. As with g_sent,
    // the lambdas reach it through a global, and SetUp resets it.
    bool restricted = false, flag54 = false;
    uint32_t category = 0;
    std::vector<std::string> asked;
};
inline Dungeon g_dungeon;

class DlgDungeonJoinTest : public DlgInstanceJoinTest {
protected:
    void SetUp() override {
        DlgInstanceJoinTest::SetUp();
        g_dungeon = Dungeon{};
        ScnDialogKindSetInstanceJoinPanel(SCN_INSTANCE_JOIN_DUNGEON, ScnDialogPanel{DlgDungeonInstanceJoinProc});
        DlgDungeonJoinSources sources;
        sources.levelRestricted = [] { return g_dungeon.restricted; };
        sources.accountFlag54 = [] { return g_dungeon.flag54; };
        // Only the story entry has a category. Any other entry gets 0, which the dialog takes as
        // having no group finding.
        sources.groupFindingCategory = [](uint32_t entry) { return entry == DUNGEON ? g_dungeon.category : 0u; };
        sources.join = [](int group, uint32_t entry) {
            g_sent.joins.push_back("225 group " + std::to_string(group) + " entry " + std::to_string(entry));
            return true;
        };
        sources.findGroup = [](uint32_t category) { g_dungeon.asked.push_back("contacts at " + std::to_string(category)); };
        DlgDungeonJoinSetSources(sources);
    }
    void TearDown() override {
        DlgDungeonJoinSetSources({});
        DlgInstanceJoinTest::TearDown();
    }
    // Says whether a frame's text begins with the coded form of a text id, whatever follows it. A
    // button is read through its label, any other frame directly, so one helper serves both.
    static bool Leads(uint32_t frame, uint32_t textId) {
        TArray<char16_t> shown, id;
        uint32_t text = frame;
        if (const uint32_t label = FrameGetChild(frame, CTL_BTN_NORMAL_CHILD_LABEL))
            text = label;
        CtlTextGetCodedText(text, &shown);
        TextSetBufferStr(&id, textId);
        // The length stops at the terminating zero, which keeps the terminator out of the
        // comparison; the shown text may go on after the id.
        const size_t length = std::char_traits<char16_t>::length(id.Data());
        return shown.Count() > length && !std::memcmp(shown.Data(), id.Data(), length * sizeof(char16_t));
    }
    // Hides the base fixture's version, because this page has its own codes and ends at the
    // title's.
    static std::vector<uint32_t> Children(uint32_t page) {
        std::vector<uint32_t> codes;
        for (uint32_t code = 0; code <= DLG_DUNGEON_JOIN_TITLE; ++code)
            if (FrameGetChild(page, code))
                codes.push_back(code);
        return codes;
    }
};

TEST_F(DlgDungeonJoinTest, TheStoryButtonSaysWhetherTheRepeatableModeStandsBesideIt) {
    uint32_t page = Offer({{DUNGEON, u"Deep Cave"}});
    ASSERT_NE(page, 0u);
    // With one mode there is no repeatable button, and with the category left at 0 no group
    // finding button either.
    EXPECT_EQ(Children(page), (std::vector<uint32_t>{DLG_DUNGEON_JOIN_CLOSE, DLG_DUNGEON_JOIN_STORY, DLG_DUNGEON_JOIN_FLAVOUR,
                                                     DLG_DUNGEON_JOIN_RECOMMENDATION, DLG_DUNGEON_JOIN_TITLE}));
    EXPECT_TRUE(Leads(FrameGetChild(page, DLG_DUNGEON_JOIN_STORY), DLG_DUNGEON_JOIN_TEXT_STORY));
    EXPECT_NEAR(FrameGetNativeSize(page).x, DLG_DUNGEON_JOIN_WIDTH, 0.01f);
    FrameDestroy(m_scene->GetDialogFrame(DLG_INSTANCE_JOIN_DIALOG));
    Step(0);

    // The offer's order does not set the layout: the repeatable mode comes first here and the
    // plain entry is no hindrance. The story button changes its text because a second mode now
    // stands beside it.
    page = Offer({{REPEATABLE, u"Deep Cave"}, {DUNGEON, u"Deep Cave"}, {PLAIN_A, u"Old Mill Cellar"}});
    ASSERT_NE(page, 0u) << "a repeatable first entry opens the dungeon dialog too";
    EXPECT_TRUE(Leads(FrameGetChild(page, DLG_DUNGEON_JOIN_STORY), DLG_DUNGEON_JOIN_TEXT_STORY_TOO));
    EXPECT_TRUE(Leads(FrameGetChild(page, DLG_DUNGEON_JOIN_REPEATABLE), DLG_DUNGEON_JOIN_TEXT_REPEATABLE));
    // The mode buttons as wide as each other, the repeatable above the story.
    const Rect2f repeatable = FrameGetScreenRect(FrameGetChild(page, DLG_DUNGEON_JOIN_REPEATABLE));
    const Rect2f story = FrameGetScreenRect(FrameGetChild(page, DLG_DUNGEON_JOIN_STORY));
    EXPECT_NEAR(repeatable.x1 - repeatable.x0, story.x1 - story.x0, 0.01f);
    // y grows upward, so the repeatable button standing above the story button has the greater
    // lower edge.
    EXPECT_GT(std::min(repeatable.y0, repeatable.y1), std::min(story.y0, story.y1));
}

TEST_F(DlgDungeonJoinTest, AModesButtonJoinsItsEntry) {
    // Group 4 instead of the usual 3 shows that the join takes its group from the offer. The
    // repeatable entry is second in the offer, so the button has to find it by kind.
    const uint32_t page = Offer({{DUNGEON, u"Deep Cave"}, {REPEATABLE, u"Deep Cave"}}, 4);
    ClickFrame(FrameGetChild(page, DLG_DUNGEON_JOIN_REPEATABLE));
    EXPECT_TRUE(Closed());
    EXPECT_EQ(g_sent.joins, std::vector<std::string>{"225 group 4 entry 321"});
}

TEST_F(DlgDungeonJoinTest, TheGroupFindingButtonNeedsACategoryAndNoRestriction) {
    struct Case {
        uint32_t category;
        bool restricted, shown;
    };
    // The three cases are no category, a category under restriction, and a category without one.
    // Only the last shows the button, so both conditions are needed.
    for (const Case& c : {Case{0, false, false}, Case{9, true, false}, Case{9, false, true}}) {
        SCOPED_TRACE(c.category + c.restricted);
        g_dungeon.category = c.category, g_dungeon.restricted = c.restricted;
        const uint32_t page = Offer({{DUNGEON, u"Deep Cave"}});
        ASSERT_NE(page, 0u);
        EXPECT_EQ(FrameGetChild(page, DLG_DUNGEON_JOIN_FIND_GROUP) != 0, c.shown);
        if (c.shown) {
            // The restriction coming with a level change takes it away.
            g_dungeon.restricted = true;
            // The open page keeps its button until it is rebuilt, so the changed restriction is
            // followed by an explicit call. The story button must survive the rebuild.
            DlgDungeonInstanceJoinRebuild(page);
            Step(0.05f);
            EXPECT_EQ(FrameGetChild(page, DLG_DUNGEON_JOIN_FIND_GROUP), 0u);
            EXPECT_NE(FrameGetChild(page, DLG_DUNGEON_JOIN_STORY), 0u);
        }
        // Each round ends by destroying its dialog, so the next offer builds a new page from the
        // new settings.
        FrameDestroy(m_scene->GetDialogFrame(DLG_INSTANCE_JOIN_DIALOG));
        Step(0);
    }
}

TEST_F(DlgDungeonJoinTest, TheFindGroupButtonOpensTheContactsAtTheCategoryAndStays) {
    g_dungeon.category = 9;
    const uint32_t page = Offer({{DUNGEON, u"Deep Cave"}});
    ClickFrame(FrameGetChild(page, DLG_DUNGEON_JOIN_FIND_GROUP));
    EXPECT_EQ(g_dungeon.asked, std::vector<std::string>{"contacts at 9"});
    // Looking for a group is not an answer to the offer, so the dialog has to remain, unlike after
    // a mode's button.
    EXPECT_FALSE(Closed());
}

// The infinite dungeon: its level and numbers, the extra value only while
// flag 54 is off; an infinite first entry without key or level is another
// dialog's (none here).
TEST_F(DlgDungeonJoinTest, TheInfiniteDungeonsLinesAndItsExtraValue) {
    struct Case {
        uint8_t extra;
        bool flag54, line8;
    };
    // One nonzero field is enough to make the key count as set.
    const Guid key{1, 0, 0, {}};
    // An extra value of 7 shows its line with the flag off and hides it with the flag on. A value
    // of 0 has no line even though the flag is off.
    for (const Case& c : {Case{7, false, true}, Case{7, true, false}, Case{0, false, false}}) {
        SCOPED_TRACE(c.extra + c.flag54);
        g_dungeon.flag54 = c.flag54;
        const uint32_t page = Offer({{INFINITE, u"The Depths"}}, GROUP, key, 12, c.extra);
        ASSERT_NE(page, 0u);
        EXPECT_TRUE(Leads(FrameGetChild(page, DLG_DUNGEON_JOIN_LEVEL), DLG_DUNGEON_JOIN_TEXT_LEVEL));
        EXPECT_NE(FrameGetChild(page, DLG_DUNGEON_JOIN_ACCOUNT_VALUE), 0u);
        EXPECT_NE(FrameGetChild(page, DLG_DUNGEON_JOIN_INFINITE), 0u);
        EXPECT_EQ(FrameGetChild(page, DLG_DUNGEON_JOIN_EXTRA_VALUE) != 0, c.line8);
        EXPECT_TRUE(Leads(FrameGetChild(page, DLG_DUNGEON_JOIN_TITLE), DLG_DUNGEON_JOIN_TEXT_KEYED_TITLE));
        FrameDestroy(m_scene->GetDialogFrame(DLG_INSTANCE_JOIN_DIALOG));
        Step(0);
    }
    EXPECT_EQ(Offer({{INFINITE, u"The Depths"}}), 0u);
}

// The guild hall member: guilds 1 to 3, the player's own guild 2.
class DlgGuildHallJoinTest : public DlgInstanceJoinTest {
protected:
    void SetUp() override {
        DlgInstanceJoinTest::SetUp();
        ScnDialogKindSetInstanceJoinPanel(SCN_INSTANCE_JOIN_GUILD_HALL, ScnDialogPanel{DlgGuildHallJoinProc});
        DlgGuildHallJoinSources sources;
        // Makes guild 2 the player's own, which decides the hall chosen at first when several are
        // listed.
        sources.ownGuild = [](Guid* out) {
            *out = GuildKey(2);
            return true;
        };
        sources.guildName = [](const Guid& key, TArray<char16_t>* coded) {
            *coded = UiLiteral(key.data4[7] == 1 ? u"Lanternwatch" : u"The Mill Guild");
        };
        // This member's join carries the guild as well, because several halls can share one entry:
        // every hall in these tests is entry 330. The guild is recorded by the last byte of its
        // key.
        sources.join = [](int group, uint32_t entry, uint32_t value, uint8_t byte, const Guid& key) {
            g_sent.joins.push_back("225 group " + std::to_string(group) + " entry " + std::to_string(entry) + " value " +
                                   std::to_string(value) + " byte " + std::to_string(byte) + " guild " +
                                   std::to_string(key.data4[7]));
            return true;
        };
        DlgGuildHallJoinSetSources(sources);
    }
    void TearDown() override {
        DlgGuildHallJoinSetSources({});
        DlgInstanceJoinTest::TearDown();
    }
    static std::vector<uint32_t> Children(uint32_t page) {
        std::vector<uint32_t> codes;
        for (uint32_t code = 0; code <= DLG_GUILD_HALL_JOIN_CLOSE; ++code)
            if (FrameGetChild(page, code))
                codes.push_back(code);
        return codes;
    }
    // Compares the whole text, unlike the Leads helpers, since a hall's line is the literal name
    // from the offer.
    static bool Shows(uint32_t frame, const char16_t* name) {
        TArray<char16_t> coded;
        CtlTextGetCodedText(frame, &coded);
        const TArray<char16_t> expected = UiLiteral(name);
        return coded.Count() == expected.Count() &&
               !std::memcmp(coded.Data(), expected.Data(), coded.Count() * sizeof(char16_t));
    }
};

TEST_F(DlgGuildHallJoinTest, OneUsableHallIsNamedWithJoinAndCancelAndJoinSendsItsGuild) {
    // The hall without a guild does not count toward a list.
    const uint32_t page = Offer({{HALL, u"Nobody's hall", 0, 0, 0}, {HALL, u"The Mill Guild's hall", 6, 1, 2}}, 5);
    ASSERT_NE(page, 0u);
    // Two entries were offered but only one counts, so the page has a label in place of the list.
    EXPECT_EQ(Children(page), (std::vector<uint32_t>{DLG_GUILD_HALL_JOIN_LABEL, DLG_GUILD_HALL_JOIN_JOIN,
                                                     DLG_GUILD_HALL_JOIN_CANCEL}));
    EXPECT_TRUE(Shows(FrameGetChild(page, DLG_GUILD_HALL_JOIN_LABEL), u"The Mill Guild's hall"));
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(page, DLG_GUILD_HALL_JOIN_JOIN)));
    ClickFrame(FrameGetChild(page, DLG_GUILD_HALL_JOIN_JOIN));
    EXPECT_TRUE(Closed());
    // Value 6, byte 1 and guild 2 all come from the second entry, so the skipped one left no trace
    // in the join.
    EXPECT_EQ(g_sent.joins, std::vector<std::string>{"225 group 5 entry 330 value 6 byte 1 guild 2"});
}

TEST_F(DlgGuildHallJoinTest, AHallThatCannotBeEnteredSaysWhyWithCloseOnly) {
    const uint32_t page = Offer({{HALL, u"The hall is being rebuilt", 0, 0, 1, DLG_GUILD_HALL_JOIN_STATE_CLOSED}}, 5);
    ASSERT_NE(page, 0u);
    // With nothing to enter there is neither Join nor Cancel. The label shows the entry's name,
    // which for such a hall holds the reason.
    EXPECT_EQ(Children(page), (std::vector<uint32_t>{DLG_GUILD_HALL_JOIN_LABEL, DLG_GUILD_HALL_JOIN_CLOSE}));
    EXPECT_TRUE(Shows(FrameGetChild(page, DLG_GUILD_HALL_JOIN_LABEL), u"The hall is being rebuilt"));
}

// Guild 1 has a hall to enter and a listing that cannot be: only the first
// is listed; guild 3's only listing cannot be entered and stays; the
// player's own guild's hall stands chosen.
TEST_F(DlgGuildHallJoinTest, SeveralHallsListTheUsableOnesWithTheOwnGuildsChosen) {
    const uint32_t page = Offer({{HALL, u"Lanternwatch's hall", 0, 0, 1},
                                 {HALL, u"Lanternwatch is away", 0, 0, 1, DLG_GUILD_HALL_JOIN_STATE_CLOSED},
                                 {HALL, u"The Mill Guild's hall", 0, 0, 2},
                                 {HALL, u"Riverfolk's hall is closed", 0, 0, 3, DLG_GUILD_HALL_JOIN_STATE_CLOSED}},
                                5);
    ASSERT_NE(page, 0u);
    const uint32_t list = FrameGetChild(page, DLG_GUILD_HALL_JOIN_LIST);
    ASSERT_NE(list, 0u);
    for (int32_t value = 1; value <= 3; ++value)
        EXPECT_TRUE(CtlDropListHasEntry(list, value)) << value;
    EXPECT_FALSE(CtlDropListHasEntry(list, 4)) << "guild 1's listing that cannot be entered";
    // The selection counts from 0 while the list's values count from 1. The own guild 2 is the
    // second line, so it is selection 1 here and value 2 in the list; value 1 is guild 1's hall,
    // as the join at the end shows.
    EXPECT_EQ(DlgGuildHallJoinGetSelection(page), 1);
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(page, DLG_GUILD_HALL_JOIN_JOIN)));
    EXPECT_EQ(FrameGetChild(page, DLG_GUILD_HALL_JOIN_INFO), 0u);

    // Riverfolk's listing: Join goes grey, its text in red under the list.
    CtlDropListSetSelection(list, 3);
    // The page reacts to the new choice within this step; the Join button and the text under the
    // list are checked after it.
    Step(0.05f);
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(page, DLG_GUILD_HALL_JOIN_JOIN)));
    const uint32_t info = FrameGetChild(page, DLG_GUILD_HALL_JOIN_INFO);
    ASSERT_NE(info, 0u);
    EXPECT_TRUE(Shows(info, u"Riverfolk's hall is closed"));
    CtlDropListSetSelection(list, 1);
    Step(0.05f);
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(page, DLG_GUILD_HALL_JOIN_JOIN)));
    // The reason's line is removed again, not left empty, once a hall that can be entered is
    // chosen.
    EXPECT_EQ(FrameGetChild(page, DLG_GUILD_HALL_JOIN_INFO), 0u);
    ClickFrame(FrameGetChild(page, DLG_GUILD_HALL_JOIN_JOIN));
    EXPECT_TRUE(Closed());
    EXPECT_EQ(g_sent.joins, std::vector<std::string>{"225 group 5 entry 330 value 0 byte 0 guild 1"});
}

// The parallel copies' member: the player's group kind is the test's.
inline uint32_t g_groupKind = 0;

// The copies' rows sit one level deeper than in the other dialogs: the prompt holds a title, a
// Close button and an inner page, and the rows are that page's children.
class DlgMInstanceJoinTest : public DlgInstanceJoinTest {
protected:
    void SetUp() override {
        DlgInstanceJoinTest::SetUp();
        g_groupKind = 0;
        ScnDialogKindSetInstanceJoinPanel(SCN_INSTANCE_JOIN_COPIES, ScnDialogPanel{DlgMInstanceJoinProc});
        DlgMInstanceJoinSources sources;
        sources.groupKind = [] { return g_groupKind; };
        sources.join = [](int group, uint32_t entry) {
            g_sent.joins.push_back("225 group " + std::to_string(group) + " entry " + std::to_string(entry));
            return true;
        };
        DlgMInstanceJoinSetSources(sources);
    }
    void TearDown() override {
        DlgMInstanceJoinSetSources({});
        DlgInstanceJoinTest::TearDown();
    }
    // The copies' page inside the prompt, and its row of a copy.
    uint32_t Copies(const std::vector<Entry>& entries, const Guid& key = {}) {
        // Offer returns the prompt, and the copies' page is then looked up inside it. When nothing
        // opened, 0 is passed on without a look-up.
        const uint32_t dialog = Offer(entries, GROUP, key);
        return dialog ? DlgMInstanceJoinPage(dialog) : 0;
    }
    // Counts rows from 0 in the offer's order, so row 1 of an offer of COPY_A and COPY_B is
    // COPY_B.
    static uint32_t Row(uint32_t page, unsigned i) { return FrameGetChild(page, DLG_MINSTANCE_JOIN_PAGE_FIRST_ROW + i); }
    // Reads the frame's own text without looking for a button label, as the title it is used on is
    // a text frame.
    static bool Leads(uint32_t frame, uint32_t textId) {
        TArray<char16_t> shown, id;
        CtlTextGetCodedText(frame, &shown);
        TextSetBufferStr(&id, textId);
        const size_t length = std::char_traits<char16_t>::length(id.Data());
        return shown.Count() > length && !std::memcmp(shown.Data(), id.Data(), length * sizeof(char16_t));
    }
};

TEST_F(DlgMInstanceJoinTest, CopiesOpenOnlyForASquadOfTenAndASquadChangeLooksAgain) {
    g_groupKind = 50;  // a squad of fifty
    const uint32_t page = Copies({{COPY_A, u"Copy 1"}, {COPY_B, u"Copy 2"}});
    ASSERT_NE(page, 0u);
    EXPECT_NE(FrameGetChild(page, DLG_MINSTANCE_JOIN_PAGE_RECOMMENDATION), 0u);
    for (unsigned i = 0; i < 2; ++i) {
        EXPECT_EQ(DlgMInstanceJoinRowArt(Row(page, i)), DLG_MINSTANCE_JOIN_ART_DISABLED);
        EXPECT_EQ(DlgMInstanceJoinRowTooltip(Row(page, i)), DLG_MINSTANCE_JOIN_TEXT_DISABLED);
    }
    // The row takes the click like any other frame, so this shows that the disabled state stops
    // the join and not just the look of the row.
    ClickFrame(Row(page, 0));
    EXPECT_TRUE(g_sent.joins.empty()) << "a disabled copy";

    // Changing the kind does nothing to the open page until it is told to look again. Both rows
    // then turn enabled and lose their tooltip without a new offer.
    g_groupKind = DLG_MINSTANCE_JOIN_GROUP_KIND;
    DlgMInstanceJoinSquadChanged(page);
    for (unsigned i = 0; i < 2; ++i) {
        EXPECT_EQ(DlgMInstanceJoinRowArt(Row(page, i)), DLG_MINSTANCE_JOIN_ART_ENABLED);
        EXPECT_EQ(DlgMInstanceJoinRowTooltip(Row(page, i)), 0u);
    }
    // A click joins the copy and leaves the dialog until the server
    // withdraws the offer.
    ClickFrame(Row(page, 1));
    EXPECT_EQ(g_sent.joins, std::vector<std::string>{"225 group 3 entry 341"});
    EXPECT_FALSE(Closed());
    m_instance.EndJoinable(GROUP);
    EXPECT_TRUE(Closed());
}

TEST_F(DlgMInstanceJoinTest, ACopyWhoseDefinitionHasNoEntryIdSendsNothing) {
    // The right kind of squad enables the row. That leaves the definition's id of 0 as the reason
    // that the click sends nothing.
    g_groupKind = DLG_MINSTANCE_JOIN_GROUP_KIND;
    const uint32_t page = Copies({{COPY_NO_ID, u"Copy 0"}});
    ASSERT_NE(page, 0u);
    ClickFrame(Row(page, 0));
    EXPECT_TRUE(g_sent.joins.empty());
}

// The prompt's title: the offer's own without an instance key; with one,
// the keyed title around the first copy's map, or the missing-title line
// when the content has no name for that map.
TEST_F(DlgMInstanceJoinTest, TheTitleFollowsTheInstanceKeyAndCloseEndsTheDialog) {
    DlgInstanceReturnSources maps;
    // Only COPY_A's map has a name text; 0 means none. A copy's target map has the copy's own
    // number, so the map id can be compared with the entry constant.
    maps.mapNameText = [](uint32_t mapId) { return mapId == COPY_A ? 61234u : 0u; };
    DlgInstanceSetReturnSources(maps);
    // The first case has no key, so the offer's title stands. The second has a key and a named
    // map. The third has a key but no name for map 341, so it falls back to a literal line too.
    const struct {
        uint32_t entry;
        uint8_t key;
        uint32_t title;
    } cases[] = {
        {COPY_A, 0, UI_TEXT_LITERAL_LINE},
        {COPY_A, 9, DLG_MINSTANCE_JOIN_TEXT_KEYED_TITLE},
        {COPY_B, 9, UI_TEXT_LITERAL_LINE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry * 100 + c.key);
        const uint32_t page = Copies({{c.entry, u"Copy"}}, GuildKey(c.key));
        ASSERT_NE(page, 0u);
        // The title and the Close button belong to the prompt around the page, so the test goes up
        // one level for them.
        const uint32_t dialog = FrameGetParent(page);
        EXPECT_TRUE(Leads(FrameGetChild(dialog, DLG_MINSTANCE_JOIN_CHILD_TITLE), c.title));
        // One click a test (the fixture's): Close ends the first dialog.
        if (&c == &cases[0])
            ClickFrame(FrameGetChild(dialog, DLG_MINSTANCE_JOIN_CHILD_CLOSE));
        else
            FrameDestroy(m_scene->GetDialogFrame(DLG_INSTANCE_JOIN_DIALOG));
        EXPECT_TRUE(Closed());
    }
    // Covers all three rounds: neither the Close button nor the destroyed dialogs sent a join.
    EXPECT_TRUE(g_sent.joins.empty());
    DlgInstanceSetReturnSources({});
}

}  // namespace DlgInstanceJoinTestFile
