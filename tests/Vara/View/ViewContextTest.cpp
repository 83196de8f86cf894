// The view state machine: view changes and their broadcasts, the
// disconnect road, the map-load metrics report, character creation's two
// halves, cinematics and the listeners.

#include <gtest/gtest.h>

#include "Engine/Cinema/Content/CinContentRender.h"
#include "Engine/Cinema/Render/CinRenderer.h"
#include "Vara/View/ViewContext.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/View/ViewFixture.h"

namespace {

using namespace View;
using ViewTest::CViewFixture;

// Drives a view context built over recording services and checks what it leaves behind: view
// changes, broadcasts, text lines and reports in m_record, plus the context's own view and flags.
// A test steers the context through the fields of m_record, which the services read as answers,
// and through the calls the network and login sides would make. The record outlives the context,
// so loops that make one context per case destroy it at the end of the pass and clear the entries
// they count.
class ViewContextTest : public CViewFixture {};

// Keeps changes in the same form as m_record.changes, so the listener road and the broadcast road
// can be held against each other.
struct CListener final : public CViewContextNotify {
    std::vector<ViewChangedMsg> changes;
    void OnViewChanged(uint32_t previousView, uint32_t newView) override { changes.push_back({previousView, newView}); }
};

// VIEWS doubles as the answer for no view: an unknown, an empty and a null name all give it.
TEST_F(ViewContextTest, TextNamesFindTheirViewsWhateverTheCase) {
    const struct {
        const char16_t* name;
        ViewId view;
    } cases[] = {
        {u"gameplay", VIEW_GAMEPLAY},       {u"CHAR_SELECT", VIEW_CHAR_SELECT},
        {u"Vara_Teleport_Load", VIEW_VARA_TELEPORT_LOAD}, {u"char_create", VIEW_CHAR_CREATE},
        {u"login", VIEW_LOGIN},             {u"gameplay2", VIEWS},
        {u"", VIEWS},                       {nullptr, VIEWS},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ViewIdFromName(c.name), c.view) << ViewTest::Narrow(c.name);
    // The predicates add 0 or 1 per view, so these totals pin the whole classification. A view
    // added to either group changes its total and must be counted here.
    unsigned loads = 0, steady = 0;
    for (uint32_t v = 0; v < VIEWS; ++v) {
        loads += ViewIsLoad(v);
        steady += ViewIsSteady(v);
    }
    EXPECT_EQ(loads, 6u);
    EXPECT_EQ(steady, 11u);
}

// Four calls make three changes: VIEWS to character selection, selection to map load, and map load
// to itself. The repeated selection adds nothing, while the repeated load is announced with the
// same view on both sides.
TEST_F(ViewContextTest, TheSameViewAgainDoesNothingButTheMapLoadStartsAgain) {
    CContext& view = Make();
    CListener listener;
    view.RegisterNotify(&listener);
    view.SetView(VIEW_CHAR_SELECT);
    view.SetView(VIEW_CHAR_SELECT);
    view.SetView(VIEW_VARA_LOAD);
    view.SetView(VIEW_VARA_LOAD);
    ASSERT_EQ(m_record.changes.size(), 3u);
    // A fresh context has no view yet, which shows as VIEWS on the previous side.
    EXPECT_EQ(m_record.changes[0].previousView, VIEWS);
    EXPECT_EQ(m_record.changes[1].previousView, VIEW_CHAR_SELECT);
    EXPECT_EQ(m_record.changes[2].previousView, VIEW_VARA_LOAD);
    EXPECT_EQ(m_record.changes[2].newView, VIEW_VARA_LOAD);
    EXPECT_EQ(listener.changes.size(), 3u);
    // The flag outlives the view that set it: the current view is already the map load.
    EXPECT_TRUE(view.GetFlags() & CContext::FLAG_AT_CHAR_SELECT);
    // The listener is a local that dies with this test, while the context lives until TearDown, so
    // it has to be taken off first.
    view.UnregisterNotify(&listener);
}

TEST_F(ViewContextTest, TheDisconnectScreenWithoutALostConnectionRestartsTheProgram) {
    CContext& view = Make();
    view.SetView(VIEW_CHAR_SELECT);
    // Entering character selection was itself broadcast; without this clear the zero expected
    // below could not be told from that earlier change.
    m_record.broadcasts.clear();
    view.SetView(VIEW_DISCONNECT_ERROR);
    EXPECT_EQ(view.GetView(), VIEW_DISCONNECT_ERROR);
    EXPECT_EQ(m_record.Count("relaunch"), 1u);
    EXPECT_EQ(m_record.CountBroadcast(VARA_MSG_VIEW_CHANGED), 0u);

    // The test build's road goes to the login view instead.
    m_record.testRoad = true;
    // Moving away first makes the next call a real change, since the context still stands on the
    // disconnect view.
    view.SetView(VIEW_CHAR_SELECT);
    view.SetView(VIEW_DISCONNECT_ERROR);
    EXPECT_EQ(view.GetView(), VIEW_LOGIN);
    // The lines are not cleared between the parts, so a count still at 1 means that only the first
    // part relaunched.
    EXPECT_EQ(m_record.Count("relaunch"), 1u);

    // After a lost connection the screen shows.
    m_record.testRoad = false;
    view.SetView(VIEW_CHAR_SELECT);
    // A notice with a nonzero error marks the connection as lost, and that mark lets the next
    // SetView show the screen instead of relaunching.
    view.OnLoginNotifyDisconnect(ViewError{5, 0, 0, 1}, 0, u"lost");
    view.SetView(VIEW_DISCONNECT_ERROR);
    EXPECT_EQ(view.GetView(), VIEW_DISCONNECT_ERROR);
    EXPECT_EQ(m_record.Count("relaunch"), 1u);
    EXPECT_EQ(m_record.changes.back().newView, VIEW_DISCONNECT_ERROR);
}

// Three notices leave a single broadcast: once FLAG_DISCONNECTED is set, the repeated loss is not
// told again. After ExitToLogin the very same notice raises the total to 2.
TEST_F(ViewContextTest, TwoDisconnectNoticesMakeOneMessage) {
    CContext& view = Make();
    view.OnLoginNotifyDisconnect(ViewError{0, 0, 0, 0}, 0, u"fine");
    view.OnLoginNotifyDisconnect(ViewError{5, 1, 2, 3}, 9, u"lost");
    view.OnLoginNotifyDisconnect(ViewError{5, 1, 2, 3}, 9, u"lost");
    EXPECT_EQ(m_record.CountBroadcast(VARA_MSG_DISCONNECTED), 1u);
    EXPECT_TRUE(view.GetFlags() & CContext::FLAG_DISCONNECTED);
    // Going back to the login clears the mark: the next loss is told again.
    view.ExitToLogin();
    view.OnLoginNotifyDisconnect(ViewError{5, 1, 2, 3}, 9, u"lost");
    EXPECT_EQ(m_record.CountBroadcast(VARA_MSG_DISCONNECTED), 2u);
}

// The report goes out when the loading screen closes, connected, with all
// fourteen stamps; a stamp is written once.
TEST_F(ViewContextTest, TheMapLoadReportNeedsEveryStamp) {
    const struct {
        const char* name;
        unsigned skip;  // the stamp left out (14: none)
        bool connected;
        size_t reports;
    } cases[] = {
        {"all stamps", 14, true, 1},
        {"stamp 5 missing", 5, true, 0},
        {"stamp 13 missing", 13, true, 0},
        {"not connected", 14, false, 0},
    };
    // Each case gets its own context, so neither the stamps nor the joined state of one case can
    // help the next to a report.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_record.reports.clear();
        CContext& view = Make();
        if (c.connected)
            view.OnVaraJoin(ViewError{}, 0, 0);
        view.BeginMapLoad(7);
        MapLoadMetrics& metrics = view.GetMapLoadMetrics();
        // Squares make the gaps between neighbours all different (10, 30, 50, 70 and so on), so a
        // difference taken from the wrong pair shows up. Stamp 11 is left out because the context
        // writes it itself, which is why the checks below read it back from the metrics.
        for (unsigned i = 0; i < MAP_LOAD_METRICS; ++i)
            if (i != c.skip && i != 11)
                metrics.Stamp(i, 1000 + 10 * i * i);
        // If this overwrote the stamp, the difference in r[2] would no longer be 1090 - 1040 = 50.
        metrics.Stamp(3, 5);  // already stamped: kept
        // Entering gameplay closes the loading screen, the moment at which the report is either
        // sent or dropped.
        view.SetView(VIEW_GAMEPLAY);
        ASSERT_EQ(m_record.reports.size(), c.reports);
        if (c.reports) {
            const std::vector<uint32_t>& r = m_record.reports[0];
            // Stamp 0 is 1000, so this is the time from the first stamp to stamp 11. In the same
            // way r[10] starts at stamp 10, which is 1000 + 10 * 100 = 2000.
            EXPECT_EQ(r[0], metrics.stamps[11] - 1000);
            EXPECT_EQ(r[2], 1090u - 1040u);  // stamp 3 − stamp 2
            EXPECT_EQ(r[10], metrics.stamps[11] - 2000);
            // The last two values are stamps 12 and 13 as they were written, 2440 and 2690, not
            // differences.
            EXPECT_EQ(r[11], 1000u + 10 * 144);
            EXPECT_EQ(r[12], 1000u + 10 * 169);
        }
        // The flag is down after every case, whether or not a report went out.
        EXPECT_FALSE(view.GetFlags() & CContext::FLAG_MAP_READY);
        ViewContextDestroy();
    }
}

// Either half alone leaves the load view up; the second one to arrive opens character creation, in
// both orders.
TEST_F(ViewContextTest, CharacterCreationOpensOnceWhicheverHalfComesFirst) {
    for (const bool aFirst : {true, false}) {
        SCOPED_TRACE(aFirst ? "A then B" : "B then A");
        m_record.changes.clear();
        CContext& view = Make();
        view.SetView(VIEW_CHAR_SELECT);
        view.BeginCharCreateLoad();
        if (aFirst)
            view.OnCreateStepA();
        else
            view.OnCreateStepB();
        EXPECT_EQ(view.GetView(), VIEW_CHAR_CREATE_LOAD);
        if (aFirst)
            view.OnCreateStepB();
        else
            view.OnCreateStepA();
        EXPECT_EQ(view.GetView(), VIEW_CHAR_CREATE);
        // The final view alone would not reveal a second opening, so the entries into character
        // creation are counted from the recorded changes.
        unsigned entered = 0;
        for (const ViewChangedMsg& change : m_record.changes)
            entered += change.newView == VIEW_CHAR_CREATE;
        EXPECT_EQ(entered, 1u);
        // Both marks are used up by the opening and do not linger into the creation view.
        EXPECT_FALSE(view.GetFlags() & (CContext::FLAG_CREATE_READY | CContext::FLAG_MAP_READY));
        ViewContextDestroy();
    }
}

// Follows one context through three cinematics: a story that returns to gameplay, a scene in the
// world, and a preview that ends in a quit. The parts share state, so their order matters.
TEST_F(ViewContextTest, CinematicsComeBackToWhereTheyStarted) {
    CContext& view = Make();
    view.SetView(VIEW_GAMEPLAY);
    EXPECT_FALSE(view.GetCinemaRenderer());
    // With 0 and no preview the story goes through its own load view, and the view left behind is
    // remembered for the end.
    view.BeginCinematic(0);
    EXPECT_EQ(view.GetView(), VIEW_VARA_CINEMA_STORY_LOAD);
    EXPECT_EQ(view.GetPreCinematicView(), VIEW_GAMEPLAY);
    // The contents draw through the cinema renderer while it plays.
    ASSERT_TRUE(view.GetCinemaRenderer());
    EXPECT_EQ(Cinema::ContentRender(), view.GetCinemaRenderer());
    view.OnCinematicLoaded();
    EXPECT_EQ(view.GetView(), VIEW_VARA_CINEMA_STORY);
    view.EndCinematic();
    EXPECT_EQ(view.GetView(), VIEW_GAMEPLAY);
    // VIEWS here means that nothing is remembered any more.
    EXPECT_EQ(view.GetPreCinematicView(), VIEWS);
    EXPECT_FALSE(view.GetCinemaRenderer());
    EXPECT_NE(Cinema::ContentRender(), nullptr);  // the renderer that draws nothing

    // In gameplay the end does nothing, even with a remembered view.
    view.SetView(VIEW_CHAR_SELECT);
    // A scene in the world has no load view: gameplay comes up at once, while character selection
    // is the remembered view.
    view.BeginCinematic(VIEW_SCENE_IN_WORLD);
    EXPECT_EQ(view.GetView(), VIEW_GAMEPLAY);
    EXPECT_EQ(view.GetPreCinematicView(), VIEW_CHAR_SELECT);
    EXPECT_TRUE(view.GetCinemaRenderer());  // a scene in the world draws through it too
    view.EndCinematic();
    EXPECT_EQ(view.GetView(), VIEW_GAMEPLAY);
    EXPECT_EQ(view.GetPreCinematicView(), VIEW_CHAR_SELECT);

    // A second begin while the preview loads keeps the first view.
    m_record.cinemaPreview = true;
    view.SetView(VIEW_CHAR_SELECT);
    view.BeginCinematic(0);
    EXPECT_EQ(view.GetView(), VIEW_CINEMA_PREVIEW_LOAD);
    // The current view is now the preview's load view; remembering that one would lose the way
    // back to character selection.
    view.BeginCinematic(0);
    EXPECT_EQ(view.GetPreCinematicView(), VIEW_CHAR_SELECT);
    view.OnCinematicLoaded();
    EXPECT_EQ(view.GetView(), VIEW_CINEMA_PREVIEW);
    // Leaving the preview asks for the program's end through the quit service.
    view.EndCinematic();
    EXPECT_EQ(m_record.Count("quit"), 1u);
}

// Each block breaks one precondition and names the text of the assertion expected to catch it.
TEST_F(ViewContextTest, ProgrammingErrorsAreAssertions) {
    EXPECT_ASSERTION(
        {
            CContext& view = Make();
            CListener listener;
            view.RegisterNotify(&listener);
            view.RegisterNotify(&listener);
        },
        "!m_notifier.IsRegistered(handler)");
    EXPECT_ASSERTION(
        {
            CListener listener;
            Make().UnregisterNotify(&listener);
        },
        "m_notifier.IsRegistered(handler)");
    EXPECT_ASSERTION(Make().SetView(VIEW_LOGIN), "Someone's sending you to the login view when it's not permitted.");
    // The fixture answers that a character is controlled unless told otherwise, so the answer is
    // turned off before gameplay is asked for.
    EXPECT_ASSERTION(
        {
            m_record.controlled = false;
            Make().SetView(VIEW_GAMEPLAY);
        },
        "GetControlledCharacter");
    // SetView reaches the story without BeginCinematic, so no view was remembered and EndCinematic
    // has nowhere to return to.
    EXPECT_ASSERTION(
        {
            CContext& view = Make();
            view.SetView(VIEW_VARA_CINEMA_STORY);
            view.EndCinematic();
        },
        "m_preCinematicView != VIEWS");
}

// The recorded login state is true by default, so Start passes through the selection's load view
// and reaches character selection before it returns.
TEST_F(ViewContextTest, AStartThatLogsInReachesCharacterSelection) {
    CContext& view = Make();
    uint32_t value = 3;
    EXPECT_TRUE(view.Start(&value));
    EXPECT_EQ(*view.GetStartValuePtr(), 3u);
    ASSERT_EQ(m_record.changes.size(), 2u);
    EXPECT_EQ(m_record.changes[0].newView, VIEW_CHAR_SELECT_LOAD);
    EXPECT_EQ(m_record.changes[1].newView, VIEW_CHAR_SELECT);
    EXPECT_EQ(m_record.CountBroadcast(VARA_MSG_COMMON_CONTENT_LOADED), 1u);
    view.Shutdown();
    EXPECT_FALSE(view.GetFlags() & CContext::FLAG_INITIALIZED);
}

TEST_F(ViewContextTest, AGameLeaveGoesWhereTheConnectionStateSays) {
    // The rows differ in what is asked when a joined game is left. Away from selection and still
    // logged in, error 9 queues a transaction and tells of a disconnect; with the login gone too,
    // the same error is only reported.
    const struct {
        const char* name;
        bool atCharSelect;
        bool pending;
        bool loggedIn;
        uint16_t error;
        // Lines are compared whole. The leave text is empty, so "report 9 " keeps its trailing
        // space and the queue line has two spaces where its text would stand.
        const char* line;  // what the view does
        unsigned disconnected;
    } cases[] = {
        {"at character selection", true, false, true, 9, "report 9 ", 0},
        {"logged out by the server", true, false, true, 1, "log out", 0},
        {"logged in elsewhere", false, false, true, 9, "queue 80000018  0", 1},
        {"nothing left", false, false, false, 9, "report 9 ", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_record.lines.clear();
        m_record.broadcasts.clear();
        m_record.pending = c.pending;
        m_record.loggedIn = c.loggedIn;
        CContext& view = Make();
        view.SetView(c.atCharSelect ? VIEW_CHAR_SELECT : VIEW_GAMEPLAY);
        // The leave must have a game to end, so every case joins first.
        view.OnVaraJoin(ViewError{}, 0, 0);
        view.OnVaraLeave(ViewError{c.error, 0, 0, 0}, 0, u"");
        EXPECT_EQ(m_record.Count(c.line), 1u);
        EXPECT_EQ(m_record.CountBroadcast(VARA_MSG_DISCONNECTED), c.disconnected);
        EXPECT_FALSE(view.GetFlags() & CContext::FLAG_CONNECTED);
        ViewContextDestroy();
    }
}

// Replies from the game server: too short a record counts as success and
// is not handed on; sub-types the view does not know stay unhandled.
TEST_F(ViewContextTest, NetworkRepliesBecomeBroadcastsAndViewChanges) {
    CContext& view = Make();
    // The leading bytes carry error 5, which the "report 5" line below shows again.
    const uint8_t failed[12] = {5, 0, 0, 0, 0, 0, 0, 0, 0xAA, 0xBB, 0xCC, 0xDD};
    const uint8_t fine[8] = {};
    EXPECT_TRUE(view.OnNetReply(86, failed, sizeof failed));
    EXPECT_TRUE(view.OnNetReply(86, fine, sizeof fine));
    // Three bytes cannot hold the result, so this reply counts as success and brings the done
    // broadcasts to 2, although its first byte is 5.
    EXPECT_TRUE(view.OnNetReply(86, failed, 3));
    EXPECT_EQ(m_record.CountBroadcast(VARA_MSG_CHAR_DELETE_FAILED), 1u);
    EXPECT_EQ(m_record.CountBroadcast(VARA_MSG_CHAR_DELETE_DONE), 2u);
    EXPECT_TRUE(view.OnNetReply(32, failed, sizeof failed));
    EXPECT_EQ(m_record.CountBroadcast(VARA_MSG_DISCONNECTED), 1u);
    EXPECT_FALSE(view.OnNetReply(91, fine, sizeof fine));

    // The character list opens character selection unless a game is joined.
    EXPECT_TRUE(view.OnNetReply(96, fine, sizeof fine));
    EXPECT_EQ(view.GetView(), VIEW_CHAR_SELECT);
    EXPECT_TRUE(view.OnNetReply(96, failed, sizeof failed));
    EXPECT_EQ(m_record.Count("report 5 OnGetCharacters"), 1u);
    // Once a game is joined, the same successful list must not pull the player out of gameplay.
    view.OnVaraJoin(ViewError{}, 0, 0);
    view.SetView(VIEW_GAMEPLAY);
    EXPECT_TRUE(view.OnNetReply(96, fine, sizeof fine));
    EXPECT_EQ(view.GetView(), VIEW_GAMEPLAY);

    // A played character travels; the world comes from the account.
    m_record.lines.clear();
    view.PlayCharacter(u"Ana", 0);
    // 1004 is the record's homeWorld, handed out by the account service; the text is empty, hence
    // the two spaces.
    EXPECT_EQ(m_record.Count("queue 8000000c  1004"), 1u);
    EXPECT_EQ(m_record.Count("queue 80000015 Ana 0"), 1u);
    EXPECT_TRUE(view.OnNetReply(88, fine, sizeof fine));
    EXPECT_EQ(m_record.CountBroadcast(VARA_MSG_MAP_TRAVEL), 1u);
}

// The slots call a plain function, so the entries live outside the fixture and the test clears
// them before it registers.
std::vector<std::pair<ViewContextId, ViewLifecycle>> s_life;
// The self pointer is no object: it carries the context id cast to a pointer and is never
// dereferenced. Id 0 therefore arrives as null.
void RecordLife(void* self, ViewLifecycle op) {
    s_life.push_back({static_cast<ViewContextId>(reinterpret_cast<uintptr_t>(self)), op});
}

// Gives the position of the first matching call. A call that never came yields SIZE_MAX, which
// sorts after every real position.
size_t FindLife(ViewContextId id, ViewLifecycle op) {
    for (size_t i = 0; i < s_life.size(); ++i)
        if (s_life[i].first == id && s_life[i].second == op)
            return i;
    return SIZE_MAX;
}

// The contexts hear of the session in its order: started, content, game
// joined, the game's cleanup before every game context leaves, stopped.
TEST_F(ViewContextTest, TheContextsHearOfTheSessionInItsOrder) {
    s_life.clear();
    // Every slot is filled before the context starts; otherwise the first lifecycle calls would
    // not be recorded.
    for (uint32_t id = 0; id < VIEW_CONTEXTS; ++id)
        ViewSetContextSlot(static_cast<ViewContextId>(id), RecordLife, reinterpret_cast<void*>(uintptr_t{id}));
    CContext& view = Make();
    uint32_t value = 0;
    view.Start(&value);
    ASSERT_FALSE(s_life.empty());
    EXPECT_EQ(s_life.front(), std::make_pair(CTX_PREFS, LIFE_START));
    EXPECT_LT(FindLife(CTX_ALERT, LIFE_START), FindLife(CTX_QUALITY_ASSURANCE, LIFE_START));
    EXPECT_LT(FindLife(CTX_QUALITY_ASSURANCE, LIFE_START), FindLife(CTX_LOGIN, LIFE_CONTENT_LOADED));
    EXPECT_LT(FindLife(CTX_DIALOG, LIFE_CONTENT_LOADED), FindLife(CTX_SLOT_55, LIFE_START));
    view.OnVaraJoin(ViewError{}, 0, 0);
    view.OnVaraJoin(ViewError{}, 0, 0);  // a second result is dropped
    EXPECT_EQ(m_record.CountBroadcast(VARA_MSG_VARA_JOINED), 1u);
    EXPECT_LT(FindLife(CTX_CHAR, LIFE_GAME_JOINED), FindLife(CTX_TAG, LIFE_GAME_JOINED));
    view.OnVaraLeave(ViewError{1, 0, 0, 0}, 0, u"");
    // The character context's cleanup is the dividing point: another context cleans up before it,
    // and the leaving calls come after it.
    const size_t cleanup = FindLife(CTX_CHAR, LIFE_GAME_CLEANUP);
    EXPECT_LT(FindLife(CTX_AGENT_WORLD, LIFE_GAME_CLEANUP), cleanup);
    EXPECT_LT(cleanup, FindLife(CTX_PVP_VARA, LIFE_GAME_LEFT));
    EXPECT_LT(FindLife(CTX_DYNAMIC_PROP, LIFE_GAME_LEFT), FindLife(CTX_CLAIMABLE_GUILD, LIFE_GAME_LEFT));
    // Left once: a second leave finds no game.
    const size_t before = s_life.size();
    view.OnVaraLeave(ViewError{1, 0, 0, 0}, 0, u"");
    // An unchanged length proves that the second leave reached no context at all.
    EXPECT_EQ(s_life.size(), before);
    view.Shutdown();
    EXPECT_LT(FindLife(CTX_SQUAD, LIFE_STOP), FindLife(CTX_EMBLEM, LIFE_STOP));
    EXPECT_LT(FindLife(CTX_MAP_PORTAL_LOADER, LIFE_STOP), FindLife(CTX_DIALOG, LIFE_STOP));
    EXPECT_EQ(s_life.back(), std::make_pair(CTX_SLOT_55, LIFE_STOP));
    // FindLife stops at the first match and cannot show repeats, so the entries are counted here.
    // A context that never got the call is passed over.
    for (ViewLifecycle op : {LIFE_START, LIFE_GAME_JOINED, LIFE_GAME_LEFT})
        for (ViewContextId id : {CTX_CHAR, CTX_MISSION})
            if (FindLife(id, op) != SIZE_MAX) {
                size_t n = 0;
                for (const auto& entry : s_life)
                    n += entry == std::make_pair(id, op);
                EXPECT_EQ(n, 1u) << id << " " << op;
            }
}

}  // namespace
