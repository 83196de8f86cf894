// The instance's own dialogs, opened by the dialog manager from the
// instance context on a scene frame: the boundary and closing notices, the
// removal dialog and the entry vote. The contexts are the real ones of the
// test's property context (instance, votes, characters, mission); the map
// names and the states that need a loaded map are the test's.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Core/Platform/Common/Time.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Dialog/DlgInstanceBoundary.h"
#include "Vara/Ui/Widgets/Dialog/DlgInstanceClosing.h"
#include "Vara/Ui/Widgets/Dialog/DlgInstanceKick.h"
#include "Vara/Ui/Widgets/Dialog/DlgInstancePending.h"
#include "Vara/View/ViewTypes.h"
#include "Vara/World/Instance/InsCliContext.h"
#include "Vara/World/Instance/InsConst.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Vote/VoteCli.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace DlgInstanceNoticesTestFile {

constexpr uint32_t CODES_FIRST = 300050, CODES_TERM = 400050;
// The maps: the last public map, the configured default, the instance an
// entry vote is for; their name texts.
constexpr uint32_t LAST_PUBLIC = 10, VAULT_MAP = 41;
// Three distinct text ids, so a test can tell from the decoded name which map a dialog chose.
// SetUp gives each its words in the string table.
constexpr uint32_t NAME_LAST_PUBLIC = 61234, NAME_DEFAULT = 61235, NAME_VAULT = 61236;
// VAULT_ENTRY is the one key CWorld answers for; the others are player ids. NOBODY never gets a
// player, so it stands for a voter or owner the character context cannot find.
constexpr uint32_t VAULT_ENTRY = 320, ME = 7, ANN = 8, BO = 9, NOBODY = 10;

// What the dialogs' sources answer. The lambdas set in SetUp read these fields when called, so a
// test may change one at any moment, before opening a dialog or while it stands.
struct Given {
    uint32_t mapType = 4;
    uint32_t lastPublic = LAST_PUBLIC;
    bool exitPending = false;
    uint32_t characterLevel = 20;
    std::vector<std::string> left;
};
// The sources are lambdas without captures, so their state has to live outside the fixture. SetUp
// assigns a fresh Given, which keeps one test's changes from reaching the next.
inline Given g_given;
// SceneProc is a plain function and finds the scene manager here. It is null until SetUp has made
// the manager, so messages sent while the scene frame is being created skip the report.
inline ScnDialogManager* g_scene = nullptr;

// The instance entry the votes are for, leading to the vault.
class CWorld final : public InstanceClient::IInstanceWorld {
public:
    // The record is all zeros but for two fields written at their offsets: the id 320 and the
    // target map 41. The vector is not resized afterwards, so the pointer FindInstanceEntryDef
    // hands out holds as long as the world does.
    CWorld() {
        m_record.assign(InstanceClient::INSTANCE_ENTRY_BYTES, 0);
        std::memcpy(m_record.data() + ContentSchema::RECORD_DATA_ID, &VAULT_ENTRY, 4);
        std::memcpy(m_record.data() + InstanceClient::INSTANCE_ENTRY_TARGET_MAP, &VAULT_MAP, 4);
    }
    const void* FindInstanceEntryDef(uint32_t key) override { return key == VAULT_ENTRY ? m_record.data() : nullptr; }

private:
    std::vector<uint8_t> m_record;
};

// Tells the scene manager when a child dialog's frame is going, by child code and frame id, then
// lets the default procedure handle the message as well. Tests that destroy a dialog's frame
// directly rely on this report.
void SceneProc(const FrameMsgHeader* hdr, void* in, void* out) {
    // The type behind `in` depends on the message, so it is read as a notify record only once the
    // id is known.
    if (hdr->msgId == FRAME_MSG_NOTIFY && g_scene) {
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->notifyId == FRAME_NOTIFY_DESTROYING)
            g_scene->OnDialogDestroyed(record->childCode, record->frameId);
    }
    FrameDefaultProc(hdr, in, out);
}

// Runs the dialogs end to end: a test changes the instance or vote context, Settle gives the
// dialog manager frames to react in, and the helpers read the result off the frames the scene
// holds. Contexts and sources have to be in place before the first event, and a page id is good
// only while its dialog stands.
class DlgInstanceNoticesTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        g_given = Given{};
        SwapSlot(PROP_SLOT_INSTANCE_CLIENT, &m_instance);
        SwapSlot(PROP_SLOT_VOTE_CLIENT, &m_votes);
        // Character and mission contexts are supplied only where the property context has none.
        // Code that needs the one in use must therefore ask CharClientContext() or
        // MissionClientContext(), not take the member.
        if (!CharClientContext())
            SwapSlot(PROP_SLOT_CHAR_CLIENT, &m_characters);
        if (!MissionClientContext())
            SwapSlot(PROP_SLOT_MISSION_CLIENT, &m_mission);
        InstanceClient::InstanceClientSetWorld(&m_world);
        DlgInstanceBoundarySetMapType([] { return g_given.mapType; });
        DlgInstanceReturnSources maps;
        maps.lastPublicMapId = [] { return g_given.lastPublic; };
        // Map 0 stands for the configured default, so a lastPublic of 0 ends in "Harbour Town"
        // while 10 gives "Lighthouse Steps". Any map outside the three gets text id 0, meaning no
        // name.
        maps.mapNameText = [](uint32_t mapId) {
            return mapId == 0 ? NAME_DEFAULT : mapId == LAST_PUBLIC ? NAME_LAST_PUBLIC : mapId == VAULT_MAP ? NAME_VAULT : 0;
        };
        DlgInstanceSetReturnSources(maps);
        DlgInstanceKickSources kick;
        kick.exitPending = [] { return g_given.exitPending; };
        kick.mapFlag11 = [] { return false; };
        DlgInstanceKickSetSources(kick);
        DlgInstancePendingSetCharacterLevel([] { return g_given.characterLevel; });
        // Binds each dialog slot to its real frame procedure, so what opens in a test is the
        // dialog itself. The bindings outlive the fixture and are cleared in TearDown.
        ScnDialogKindSetPanel(DLG_INSTANCE_BOUNDARY_SLOT, ScnDialogPanel{DlgInstanceBoundaryProc});
        ScnDialogKindSetPanel(DLG_INSTANCE_CLOSING_SLOT, ScnDialogPanel{DlgInstanceClosingProc});
        ScnDialogKindSetPanel(DLG_INSTANCE_KICK_SLOT, ScnDialogPanel{DlgInstanceKickProc});
        ScnDialogKindSetPanel(DLG_INSTANCE_PENDING_SLOT, ScnDialogPanel{DlgInstancePendingProc});
        for (auto [id, text] : {std::pair{NAME_LAST_PUBLIC, u"Lighthouse Steps"}, {NAME_DEFAULT, u"Harbour Town"},
                                {NAME_VAULT, u"Drowned Vaults"}})
            m_strings.Set(0, id, text);
        // Short templates in which every parameter shows, so a test can compare a whole decoded
        // line and catch a missing or swapped parameter.
        m_strings.Set(0, UI_TEXT_LITERAL_LINE, u"%str1%");
        m_strings.Set(0, DLG_INSTANCE_CLOSING_TEXT, u"Closing: back to %str1%");
        m_strings.Set(0, DLG_INSTANCE_KICK_TEXT_NOTICE, u"Leaving for %str1%");
        m_strings.Set(0, DLG_INSTANCE_KICK_TEXT_RETURN_TO, u"Return to %str1%");
        // The third parameter is the level text below, already filled in. For the vault, Ann and
        // level 20 the nested result is "Drowned Vaults: Ann asks, <c=#ebebeb>level 20</c>".
        m_strings.Set(0, DLG_INSTANCE_PENDING_TEXT_REQUEST, u"%str1%: %str2% asks, %str3%");
        m_strings.Set(0, DLG_INSTANCE_PENDING_TEXT_LEVEL, u"<c=%str1%>level %str2%</c>");
        m_sceneFrame = FrameCreate(m_parent, 0, 7, SceneProc, nullptr);
        // The frame and the dialog area cover the same 1024 by 768, so the screen points used by
        // ClickFrame lie inside the scene.
        FrameSetPosSize(m_sceneFrame, Coord2f{0, 0}, Coord2f{1024, 768});
        m_scene = MemNew<ScnDialogManager>(MemCategoryGetUI());
        g_scene = m_scene;
        m_scene->Initialize(m_sceneFrame, CODES_FIRST, CODES_TERM, 200011);
        m_scene->SetDialogArea(Rect2f{0, 0, 1024, 768});
        // Comes last, once contexts, sources, panels and scene are all set, since from here the
        // manager is in the gameplay view and may open dialogs.
        Ui::DialogManagerGet()->EnterVara();
        Ui::DialogManagerGet()->ViewChanged(View::VIEWS, View::VIEW_GAMEPLAY);
    }
    void TearDown() override {
        Ui::DialogManagerGet()->LeaveVara();
        // The scene frame goes while g_scene is still set, so the dialogs destroyed with it are
        // reported to a living manager. Only after the step is the pointer cleared and the manager
        // deleted; the other order would leave SceneProc calling into freed memory.
        FrameDestroyIfValid(m_sceneFrame);
        Step(0);
        g_scene = nullptr;
        MemDelete(std::exchange(m_scene, nullptr));
        ScnDialogKindClearPanels();
        DlgInstanceBoundarySetMapType(nullptr);
        DlgInstanceSetReturnSources({});
        DlgInstanceKickSetSources({});
        DlgInstancePendingSetCharacterLevel(nullptr);
        m_votes.Reset();
        // Empties the context actually in use, which need not be m_characters.
        if (CharClient::CContext* characters = CharClientContext())
            characters->RemoveAll();
        // The world and the two slots point at members of this fixture, so they have to be let go
        // before it is destroyed.
        InstanceClient::InstanceClientSetWorld(nullptr);
        RestoreSlot(PROP_SLOT_VOTE_CLIENT);
        RestoreSlot(PROP_SLOT_INSTANCE_CLIENT);
        UiCtlTest::TearDown();
    }

    // Ten steps of 0.05 s, half a second in all, for dialogs to open, close and lay themselves
    // out.
    void Settle() {
        for (int i = 0; i < 10; ++i)
            Step(0.05f);
    }
    // Gives 0 when the dialog has no frame, which the tests check before they use the page.
    uint32_t Page(uint32_t dialogId) const {
        const uint32_t dialog = m_scene->GetDialogFrame(dialogId);
        return dialog ? CtlDialogGetPageFrame(dialog) : 0;
    }
    // Not a plain query: it settles first and so moves time on by half a second. The scene's frame
    // and the manager's own record must both say open, so a false result means at least one of
    // them does not.
    bool IsOpen(uint32_t dialogId) {
        Settle();
        return m_scene->GetDialogFrame(dialogId) != 0 && Ui::DialogManagerGet()->IsDialogOpen(dialogId);
    }
    // What a text or a button's label shows once decoded.
    std::u16string Shown(uint32_t frame) {
        if (const uint32_t label = frame ? FrameGetChild(frame, CTL_BTN_NORMAL_CHILD_LABEL) : 0)
            frame = label;
        // Text is decoded apart from being set, so pending decoding is run before the result is
        // read.
        Decode();
        TArray<char16_t> shown;
        CtlTextGetDecodedText(frame, &shown);
        return shown.Count() ? std::u16string(shown.Data()) : std::u16string();
    }
    // Tells whether the coded text begins with the code of textId. Parameters follow that code, so
    // a template is recognised whatever was filled into it, and the test string table need not
    // hold its words.
    static bool Leads(uint32_t frame, uint32_t textId) {
        if (const uint32_t label = frame ? FrameGetChild(frame, CTL_BTN_NORMAL_CHILD_LABEL) : 0)
            frame = label;
        TArray<char16_t> shown, id;
        CtlTextGetCodedText(frame, &shown);
        TextSetBufferStr(&id, textId);
        const size_t length = std::char_traits<char16_t>::length(id.Data());
        // The length test comes first, so the comparison never reads past the end of a shorter
        // text.
        return shown.Count() > length && !std::memcmp(shown.Data(), id.Data(), length * sizeof(char16_t));
    }
    // Lists the child codes present from 0 up to and including last, in ascending order. Expected
    // lists have to be written in that order, and children with higher codes go unnoticed.
    static std::vector<uint32_t> Children(uint32_t page, uint32_t last) {
        std::vector<uint32_t> codes;
        for (uint32_t code = 0; code <= last; ++code)
            if (FrameGetChild(page, code))
                codes.push_back(code);
        return codes;
    }
    // Clicks the centre of the frame's current screen rectangle, so the layout must have settled.
    // The assertion leaves only this helper; the calling test goes on after a failure.
    void ClickFrame(uint32_t frame) {
        ASSERT_NE(frame, 0u);
        const Rect2f r = FrameGetScreenRect(frame);
        const float x = (r.x0 + r.x1) / 2, y = (r.y0 + r.y1) / 2;
        // The pointer is first taken to a far corner, so that it enters the frame anew even if an
        // earlier click left it there.
        MoveTo(1000, 700);
        Step(0.02f);
        MoveTo(x, y);
        Step(0.02f);
        Click(x, y);
        Step(0);
    }

    CWorld m_world;
    VoteClient::CContext m_votes;
    CharClient::CContext m_characters;
    MissionClient::CContext m_mission;
    InstanceClient::CContext m_instance;
    uint32_t m_sceneFrame = 0;
    // Owned by the fixture: made with MemNew in SetUp and given back with MemDelete in TearDown.
    ScnDialogManager* m_scene = nullptr;
};

// ---- The boundary and closing notices ----

TEST_F(DlgInstanceNoticesTest, TheBoundaryNoticesTextFollowsTheMapType) {
    const struct {
        uint32_t mapType, text;
    } cases[] = {
        {4, DLG_INSTANCE_BOUNDARY_TEXT_INSTANCE}, {5, DLG_INSTANCE_BOUNDARY_TEXT_OPEN_WORLD},
        {16, DLG_INSTANCE_BOUNDARY_TEXT_OPEN_WORLD}, {7, DLG_INSTANCE_BOUNDARY_TEXT_TYPE_7},
        // Outside the table: the instance's text (and a log line).
        {9, DLG_INSTANCE_BOUNDARY_TEXT_INSTANCE}, {0, DLG_INSTANCE_BOUNDARY_TEXT_INSTANCE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mapType);
        // The map type is set before flag 7 is raised, and the notice is closed again at the end
        // of each case, so each text is read from a newly opened dialog.
        g_given.mapType = c.mapType;
        m_instance.SetFlag7(true);
        ASSERT_TRUE(IsOpen(DLG_INSTANCE_BOUNDARY_DIALOG));
        EXPECT_TRUE(Leads(FrameGetChild(Page(DLG_INSTANCE_BOUNDARY_DIALOG), DLG_INSTANCE_NOTICE_CHILD_TEXT), c.text));
        m_instance.SetFlag7(false);
        EXPECT_FALSE(IsOpen(DLG_INSTANCE_BOUNDARY_DIALOG));
    }
}

TEST_F(DlgInstanceNoticesTest, TheClosingNoticeNamesTheLastPublicMapOrTheConfiguredDefault) {
    for (const auto& [lastPublic, shown] :
         {std::pair{LAST_PUBLIC, u"Closing: back to Lighthouse Steps"}, {0u, u"Closing: back to Harbour Town"}}) {
        g_given.lastPublic = lastPublic;
        m_instance.OnInstanceClosing();
        ASSERT_TRUE(IsOpen(DLG_INSTANCE_CLOSING_DIALOG));
        EXPECT_EQ(Shown(FrameGetChild(Page(DLG_INSTANCE_CLOSING_DIALOG), DLG_INSTANCE_NOTICE_CHILD_TEXT)), shown);
        // Destroying the frame makes SceneProc report it to the manager, so the second closing
        // event opens a new notice with the new map name.
        FrameDestroy(m_scene->GetDialogFrame(DLG_INSTANCE_CLOSING_DIALOG));
        Settle();
    }
}

// ---- The removal dialog ----

TEST_F(DlgInstanceNoticesTest, TheRemovalNoticeOffersTheReturnAndCloseAndTakesTheBoundaryNoticesPlace) {
    m_instance.SetFlag7(true);
    ASSERT_TRUE(IsOpen(DLG_INSTANCE_BOUNDARY_DIALOG));
    // Flag 7 stays raised throughout. The boundary notice must give way to the removal dialog all
    // the same.
    m_instance.SetFlag4(true);
    ASSERT_TRUE(IsOpen(DLG_INSTANCE_KICK_DIALOG));
    EXPECT_FALSE(IsOpen(DLG_INSTANCE_BOUNDARY_DIALOG));
    const uint32_t page = Page(DLG_INSTANCE_KICK_DIALOG);
    EXPECT_EQ(Children(page, DLG_INSTANCE_KICK_CHILD_TEXT),
              (std::vector<uint32_t>{DLG_INSTANCE_KICK_CHILD_CLOSE, DLG_INSTANCE_KICK_CHILD_RETURN, DLG_INSTANCE_KICK_CHILD_TEXT}));
    EXPECT_TRUE(Leads(FrameGetChild(page, DLG_INSTANCE_KICK_CHILD_RETURN), DLG_INSTANCE_KICK_TEXT_RETURN));
    EXPECT_EQ(Shown(FrameGetChild(page, DLG_INSTANCE_KICK_CHILD_TEXT)), u"Leaving for Lighthouse Steps");
    // Close, right of Return.
    EXPECT_GT(FrameGetScreenRect(FrameGetChild(page, DLG_INSTANCE_KICK_CHILD_CLOSE)).x0,
              FrameGetScreenRect(FrameGetChild(page, DLG_INSTANCE_KICK_CHILD_RETURN)).x1 - 0.01f);
    ClickFrame(FrameGetChild(page, DLG_INSTANCE_KICK_CHILD_CLOSE));
    EXPECT_FALSE(IsOpen(DLG_INSTANCE_KICK_DIALOG));
}

TEST_F(DlgInstanceNoticesTest, APendingExitOffersTravelAndTheReturnWithoutClose) {
    // Set before flag 4, so the dialog is built for the pending exit from the start.
    g_given.exitPending = true;
    m_instance.SetFlag4(true);
    ASSERT_TRUE(IsOpen(DLG_INSTANCE_KICK_DIALOG));
    const uint32_t page = Page(DLG_INSTANCE_KICK_DIALOG);
    EXPECT_EQ(Children(page, DLG_INSTANCE_KICK_CHILD_TEXT),
              (std::vector<uint32_t>{DLG_INSTANCE_KICK_CHILD_RETURN, DLG_INSTANCE_KICK_CHILD_TRAVEL, DLG_INSTANCE_KICK_CHILD_TEXT}));
    // With an exit pending the button names the map itself, where the plain removal notice names
    // it in the text and keeps a bare Return.
    EXPECT_EQ(Shown(FrameGetChild(page, DLG_INSTANCE_KICK_CHILD_RETURN)), u"Return to Lighthouse Steps");
    EXPECT_TRUE(Leads(FrameGetChild(page, DLG_INSTANCE_KICK_CHILD_TEXT), DLG_INSTANCE_KICK_TEXT_EXIT_PENDING));
    // The states change: the notice is taken back, and with neither the
    // dialog closes.
    g_given.exitPending = false;
    m_instance.SetFlag4(false);
    EXPECT_FALSE(IsOpen(DLG_INSTANCE_KICK_DIALOG));
}

TEST_F(DlgInstanceNoticesTest, TheGenericVoteFadesTheRemovalDialogOutAndBackIn) {
    // Static because the clock lambda can capture nothing. The clock stands still between calls of
    // `at`, so the steps made by IsOpen do not move the fades.
    static uint32_t nowMs = 0;
    FrameSetTweenClock([] { return nowMs; });
    const auto at = [this](uint32_t ms) {
        nowMs = ms;
        Step(0);
    };
    m_instance.SetFlag4(true);
    ASSERT_TRUE(IsOpen(DLG_INSTANCE_KICK_DIALOG));
    const uint32_t window = m_scene->GetDialogFrame(DLG_INSTANCE_KICK_DIALOG);
    Ui::CDialogManager* dialogs = Ui::DialogManagerGet();
    // The fade figures below count from full opacity, so the test stops here if the dialog is not
    // fully shown.
    ASSERT_FLOAT_EQ(FrameGetOpacity(window), 1);
    // Out over half a second from full opacity.
    dialogs->HoldDialog(DLG_INSTANCE_KICK_FADE_DIALOG_VOTE);
    // 250 of the 500 ms have passed, so half the opacity is left.
    at(250);
    EXPECT_NEAR(FrameGetOpacity(window), 0.5f, 0.01f);
    // Back in from there when the vote dialog goes: over a quarter second.
    dialogs->ReleaseDialog(DLG_INSTANCE_KICK_FADE_DIALOG_VOTE);
    // The return starts from 0.5 at 250 ms. At 375 ms half of its 250 ms is over, and half of the
    // missing 0.5 is back: 0.75.
    at(375);
    EXPECT_NEAR(FrameGetOpacity(window), 0.75f, 0.01f);
    at(500);
    EXPECT_FLOAT_EQ(FrameGetOpacity(window), 1);
    // Other dialogs change nothing.
    dialogs->HoldDialog(42);
    // 300 ms after the last check. A wrongly started fade-out would have brought the opacity down
    // to about 0.4 by now.
    at(800);
    EXPECT_FLOAT_EQ(FrameGetOpacity(window), 1);
    dialogs->ReleaseDialog(42);
    FrameSetTweenClock(nullptr);
}

TEST_F(DlgInstanceNoticesTest, OnlyAFailedRemovalVoteTakesTheDialog) {
    VoteClient::CContext* votes = &m_votes;
    m_instance.SetFlag4(true);
    ASSERT_TRUE(IsOpen(DLG_INSTANCE_KICK_DIALOG));
    const uint32_t voters[] = {ME, ANN};
    ASSERT_TRUE(votes->OnVoteStarted(3, DLG_INSTANCE_KICK_VOTE_TYPE, ANN, voters, 2));
    // Result 1 leaves the dialog standing; result 0, given to vote 4 below, closes it.
    ASSERT_TRUE(votes->OnVoteEnded(3, 1));
    EXPECT_TRUE(IsOpen(DLG_INSTANCE_KICK_DIALOG));
    votes->Advance();
    ASSERT_TRUE(votes->OnVoteStarted(4, DLG_INSTANCE_KICK_VOTE_TYPE, ANN, voters, 2));
    ASSERT_TRUE(votes->OnVoteEnded(4, 0));
    EXPECT_FALSE(IsOpen(DLG_INSTANCE_KICK_DIALOG));
}

// ---- The entry vote ----

class DlgInstancePendingTest : public DlgInstanceNoticesTest {
protected:
    void SetUp() override {
        DlgInstanceNoticesTest::SetUp();
        // Either the base fixture's context or one that was already there, hence the lookup after
        // the base SetUp.
        m_people = CharClientContext();
        ASSERT_NE(m_people, nullptr);
        for (auto [id, name] : {std::pair{ME, u"Me"}, {ANN, u"Ann"}, {BO, u"Bo"}})
            ASSERT_NE(m_people->PlayerCreate(id, name, Guid{}, id), nullptr);
        // The session's player (the votes' local player) is ME, on a map the
        // content of the test does not hold.
        if (!ContentContext())
            SwapSlot(CONTENT_SLOT, &m_content);
        MissionClient::CContext* mission = MissionClientContext();
        ASSERT_NE(mission, nullptr);
        mission->EnterMap(ME, 0, 0, 0, false, false);
    }
    // The server starts an entry vote (type 5) of the owner among the
    // voters, and asks the instance for it.
    uint32_t StartVote(uint32_t owner, std::vector<uint32_t> voters, uint32_t level = 20, uint32_t entry = VAULT_ENTRY) {
        // The vote has to exist before the instance is asked about it, because the request names
        // it only by its id.
        EXPECT_TRUE(m_votes.OnVoteStarted(m_nextVote, 5, owner, voters.data(), static_cast<unsigned>(voters.size())));
        m_instance.OnVoteRequested(m_nextVote, entry, level);
        // Raised even when nothing opens, so after a call the vote just started is m_nextVote - 1.
        // The result is the dialog's page, or 0 when it did not open.
        ++m_nextVote;
        return IsOpen(DLG_INSTANCE_PENDING_DIALOG) ? Page(DLG_INSTANCE_PENDING_DIALOG) : 0;
    }
    // The names shown in rows 0 to 7, in row order. A row being destroyed can still be found under
    // its code, so it is left out.
    std::vector<std::u16string> Members(uint32_t page) {
        std::vector<std::u16string> names;
        const uint32_t list = FrameGetChild(page, DLG_INSTANCE_PENDING_CHILD_MEMBERS);
        for (uint32_t code = 0; code < 8; ++code)
            if (const uint32_t row = FrameGetChild(list, code); row && !FrameIsDestroying(row))
                names.push_back(Shown(FrameGetChild(row, DLG_INSTANCE_PENDING_MEMBER_NAME)));
        return names;
    }

    // The content context's property slot.
    static constexpr unsigned CONTENT_SLOT = 27;
    Content::CContext m_content;
    CharClient::CContext* m_people = nullptr;
    // The first vote of a test is 11 and the second 12; the first test below uses these numbers
    // directly.
    uint32_t m_nextVote = 11;
};

TEST_F(DlgInstancePendingTest, TheOwnerMayOnlyCancelAndTheOthersAcceptThenDecline) {
    uint32_t page = StartVote(ME, {ME, ANN});
    ASSERT_NE(page, 0u);
    EXPECT_EQ(Children(page, DLG_INSTANCE_PENDING_CHILD_ACCEPT), std::vector<uint32_t>{DLG_INSTANCE_PENDING_CHILD_CANCEL});
    EXPECT_TRUE(Leads(FrameGetChild(page, DLG_INSTANCE_PENDING_CHILD_REQUEST), DLG_INSTANCE_PENDING_TEXT_REQUEST_OWN));
    FrameDestroy(m_scene->GetDialogFrame(DLG_INSTANCE_PENDING_DIALOG));
    // Ends the owner's own vote and advances the context, so the second half starts with neither
    // an open dialog nor a running vote.
    m_votes.OnVoteEnded(11, 0);
    m_votes.Advance();
    Settle();

    page = StartVote(ANN, {ANN, ME, BO});
    ASSERT_NE(page, 0u);
    EXPECT_EQ(Children(page, DLG_INSTANCE_PENDING_CHILD_ACCEPT),
              (std::vector<uint32_t>{DLG_INSTANCE_PENDING_CHILD_DECLINE, DLG_INSTANCE_PENDING_CHILD_ACCEPT}));
    // Entry 320 leads to map 41 and so to the vault's name. Level 20 is not above the character's
    // 20, hence the ordinary colour.
    EXPECT_EQ(Shown(FrameGetChild(page, DLG_INSTANCE_PENDING_CHILD_REQUEST)), u"Drowned Vaults: Ann asks, <c=#ebebeb>level 20</c>");
    EXPECT_EQ(Members(page), (std::vector<std::u16string>{u"Ann", u"Me", u"Bo"}));
    const uint32_t accept = FrameGetChild(page, DLG_INSTANCE_PENDING_CHILD_ACCEPT);
    const uint32_t decline = FrameGetChild(page, DLG_INSTANCE_PENDING_CHILD_DECLINE);
    // Accept stands left of the centre, Decline right of it.
    EXPECT_LT(FrameGetScreenRect(accept).x1, FrameGetScreenRect(decline).x0 + 0.01f);
    ClickFrame(accept);
    // Selection 0 is accept and 1 is decline. Accepting turns off its own button only, so the
    // player can still change to Decline, which closes the dialog at once although the vote has
    // not ended.
    EXPECT_EQ(m_votes.FindVote(12)->GetVoterSelection(ME), 0u);
    EXPECT_FALSE(FrameIsEnabled(accept));
    EXPECT_TRUE(FrameIsEnabled(decline));
    EXPECT_TRUE(IsOpen(DLG_INSTANCE_PENDING_DIALOG)) << "accepting waits for the vote's end";
    ClickFrame(decline);
    EXPECT_EQ(m_votes.FindVote(12)->GetVoterSelection(ME), 1u);
    EXPECT_FALSE(IsOpen(DLG_INSTANCE_PENDING_DIALOG));
}

TEST_F(DlgInstancePendingTest, VotersFollowTheirAnswersAndAVoterWithoutAPlayerHasNoRow) {
    const uint32_t page = StartVote(ANN, {ANN, NOBODY, BO, ME});
    ASSERT_NE(page, 0u);
    // The unknown voter takes up no row, so Bo, third among the voters, sits in row 1. The icon
    // checks below rely on that.
    EXPECT_EQ(Members(page), (std::vector<std::u16string>{u"Ann", u"Bo", u"Me"}));
    const uint32_t list = FrameGetChild(page, DLG_INSTANCE_PENDING_CHILD_MEMBERS);
    const auto iconSide = [&](uint32_t code) {
        return FrameGetSize(FrameGetChild(FrameGetChild(list, code), DLG_INSTANCE_PENDING_MEMBER_ICON)).x;
    };
    EXPECT_FLOAT_EQ(iconSide(1), 16) << "no answer yet";
    ASSERT_TRUE(m_votes.OnVoterSelection(m_nextVote - 1, BO, 0));
    Settle();
    EXPECT_FLOAT_EQ(iconSide(1), 32);
    // Bo leaves the vote, and his row with him; the owner going closes it.
    ASSERT_TRUE(m_votes.OnVoterLeft(m_nextVote - 1, BO));
    Settle();
    EXPECT_EQ(Members(page), (std::vector<std::u16string>{u"Ann", u"Me"}));
    // The vote itself is still running; the loss of the owner's player alone closes the dialog.
    m_people->PlayerRemove(m_people->PlayerFind(ANN));
    EXPECT_FALSE(IsOpen(DLG_INSTANCE_PENDING_DIALOG));
}

TEST_F(DlgInstancePendingTest, TheLevelIsRedOnlyAboveTheCharactersLevel) {
    // The boundary of the comparison: 21 against 20 is above, while an equal level still counts as
    // within.
    EXPECT_EQ(DlgInstancePendingLevelColor(21, 20), DLG_INSTANCE_PENDING_LEVEL_ABOVE);
    EXPECT_EQ(DlgInstancePendingLevelColor(20, 20), DLG_INSTANCE_PENDING_LEVEL_WITHIN);
    // Level 30 against a character of level 12, set before the vote so that the request is written
    // with it.
    g_given.characterLevel = 12;
    const uint32_t page = StartVote(ANN, {ANN, ME}, 30);
    ASSERT_NE(page, 0u);
    TArray<char16_t> coded;
    // The colour is a parameter inside the text, so it can be searched for in the coded form
    // without decoding.
    CtlTextGetCodedText(FrameGetChild(page, DLG_INSTANCE_PENDING_CHILD_REQUEST), &coded);
    const std::u16string text(coded.Data(), coded.Count());
    EXPECT_NE(text.find(u"#e94040"), std::u16string::npos);
}

// The vote's remaining time is read each frame: a vote already run out
// closes the dialog at its first update.
TEST_F(DlgInstancePendingTest, ARunOutVoteClosesAtTheFirstUpdate) {
    // The platform's pool threads read the clock too.
    static std::atomic<uint32_t> now = 100000;
    // Installed before the vote starts, so that its start and its remaining time are measured on
    // the same clock.
    TimeSetOverride([] { return now.load(); }, nullptr);
    const uint32_t voters[] = {ANN, ME};
    ASSERT_TRUE(m_votes.OnVoteStarted(m_nextVote, 5, ANN, voters, 2));
    // The vote began at 100000 ms and ran out at 115000; the clock now reads 120000, before the
    // instance is even asked for the dialog.
    now += 20000;  // past its 15 s
    m_instance.OnVoteRequested(m_nextVote, VAULT_ENTRY, 20);
    EXPECT_FALSE(IsOpen(DLG_INSTANCE_PENDING_DIALOG));
    TimeSetOverride(nullptr, nullptr);
}

// The server names the map, the vote and its owner; when the client knows
// one of them not, nothing opens (and the log says why).
TEST_F(DlgInstancePendingTest, AVoteWithoutItsOwnerOrMapAsksNothing) {
    // Here the map has a name and the vote exists; only the owner's player is missing.
    EXPECT_EQ(StartVote(NOBODY, {NOBODY, ME}), 0u);
    DlgInstanceReturnSources maps;
    // Now the owner is known, but every map's name comes back as text id 0, which alone must keep
    // the dialog shut.
    maps.mapNameText = [](uint32_t) { return 0u; };
    DlgInstanceSetReturnSources(maps);
    // Drops the vote left over from the first half, so that the second result depends on the map
    // alone.
    m_votes.Reset();
    EXPECT_EQ(StartVote(ANN, {ANN, ME}), 0u);
}

}  // namespace DlgInstanceNoticesTestFile
