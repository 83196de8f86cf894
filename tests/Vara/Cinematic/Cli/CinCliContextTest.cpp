// The cinematic context over real scenes of the engine cinema: what plays,
// waits, ends and is reported to the server, the preloads, the dialogue
// scenes' refusals and stops, and the ".cinema" command.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Engine/Cinema/CinContext.h"
#include "Vara/Cinematic/Cli/CinCliContext.h"
#include "tests/Engine/Cinema/CinSceneBuilder.h"
#include "tests/Support/FakeClock.h"

namespace {

using namespace CinematicClient;

// What the context did to the rest of the client, in order.
struct Record {
    // Holds the view and snapshot callbacks in order. The tests compare the whole list, so a call
    // too many or out of order fails just like a missing one.
    std::vector<std::string> calls;
    std::vector<int> ended;  // the 174s' skipped flags
    std::vector<std::u16string> printed;
    std::vector<std::u16string> loads;
    // Keyed by content type and id together, so the same number can be looked up as a cinematic
    // and not be found as a dialogue scene. The context is given pointers to the entries; a map
    // keeps those in place when others are added.
    std::map<std::pair<uint32_t, uint32_t>, Definition> definitions;
    bool gameLoad = false;
    bool flag51 = false;
    std::vector<uint8_t> image;
    std::vector<uint8_t> broken = {1, 2, 3};
} g;

// The callbacks capture nothing and work through the global record, so a test can change what the
// host answers, such as the game load view, while the context is running. Callbacks not set here
// stay null.
Host MakeHost() {
    Host host = {};
    host.gameLoadShows = [] { return g.gameLoad; };
    host.holdWorldView = [](bool hold) { g.calls.push_back(hold ? "hold" : "release"); };
    host.enterView = [](const Definition*) { g.calls.push_back("enter"); };
    host.playView = [] { g.calls.push_back("play"); };
    host.leaveView = [] { g.calls.push_back("leave"); };
    host.setSnapshot = [](uint32_t type) { g.calls.push_back("snapshot " + std::to_string(type)); };
    // Does nothing on purpose of the records: snapshot removals leave no entry in the call list.
    host.removeSnapshot = [](uint32_t) {};
    // The flag is kept as a number: 1 for an end reported as skipped, 0 for one that ran out or
    // failed.
    host.sendEnded = [](bool skipped) {
        g.ended.push_back(skipped);
        return true;
    };
    // A name starting "bad" is a damaged file; every other is the test's scene.
    host.loadScene = [](const char16_t* name, Cinema::ISceneNotify* notify) {
        // The name is noted before the load is tried, so damaged files are listed too.
        g.loads.push_back(name);
        const std::vector<uint8_t>& bytes = std::u16string(name).rfind(u"bad", 0) == 0 ? g.broken : g.image;
        return Cinema::CinemaContextGet()->LoadSceneFromImage(bytes.data(), static_cast<uint32_t>(bytes.size()),
                                                               notify);
    };
    host.findDefinition = [](uint32_t type, uint32_t id) -> const Definition* {
        // An unknown pair gives null, which the context has to treat as content that isn't there.
        auto it = g.definitions.find({type, id});
        return it == g.definitions.end() ? nullptr : &it->second;
    };
    host.findDefinitionByGuid = [](const char16_t* guid) -> const Definition* {
        // The last digits are hexadecimal: 0C is the cinematic with id 12 and 1B the dialogue
        // scene with id 27.
        if (std::u16string(guid) == u"{00000000-0000-0000-0000-00000000000C}")
            return &g.definitions.at({CONTENT_TYPE_CINEMATIC, 12});
        if (std::u16string(guid) == u"{00000000-0000-0000-0000-00000000001B}")
            return &g.definitions.at({CONTENT_TYPE_LIMITED_CINEMATIC, 27});
        return nullptr;
    };
    host.print = [](const char16_t* text) { g.printed.push_back(text); };
    host.flagSet = [](uint32_t id) { return id == PARAM_FLAG_NO_LIMITED_CINEMATICS && g.flag51; };
    return host;
}

class CinCliContextTest : public testing::Test {
protected:
    void SetUp() override {
        // The record is global, so it is made new here; otherwise calls and definitions of the
        // test before would carry over.
        g = Record{};
        CinTest::SceneBuilder b;
        // One sequence of a single second, which lets RunOut reach the end well inside its limit
        // of 40 frames.
        b.Sequence(0x10, 1.0f);
        g.image = b.Write();
        g.definitions[{CONTENT_TYPE_CINEMATIC, 12}] = {CONTENT_TYPE_CINEMATIC, 12, u"twelve.cin", 0, 0};
        g.definitions[{CONTENT_TYPE_CINEMATIC, 13}] = {CONTENT_TYPE_CINEMATIC, 13, u"thirteen.cin", 0, 0};
        g.definitions[{CONTENT_TYPE_LIMITED_CINEMATIC, 27}] = {CONTENT_TYPE_LIMITED_CINEMATIC, 27, u"talk.cin", 0, 0};
        Cinema::CinemaContextGet()->Init();
    }
    void TearDown() override {
        // The context goes before the engine cinema shuts down, because its cinematics still hold
        // scenes of that cinema.
        m_context.reset();
        Cinema::CinemaContextGet()->Shutdown();
    }
    // Made on first use and not in SetUp, so a test can set the flags in the record before the
    // context exists.
    CContext& Context() {
        if (!m_context)
            m_context = std::make_unique<CContext>(MakeHost());
        return *m_context;
    }
    void Frame(uint32_t ms) {
        // File time counts in units of 100 nanoseconds, 10000 to the millisecond: a frame of 50 ms
        // moves the clock by 500000.
        m_now += FileTime{ms} * 10000;
        CFakeClock::SetFileTime(m_now);
        // The engine's scenes are updated before the context, which then sees their new state in
        // the same frame. A frame of 0 ms passes no time but still lets both take their next step.
        Cinema::CinemaContextGet()->Update(static_cast<float>(ms) / 1000.0f);
        Context().Advance(static_cast<float>(ms) / 1000.0f);
    }
    // Frames until the playing cinematic ends (at most two seconds).
    void RunOut() {
        // Stops as soon as nothing plays. A cinematic that never ends would leave the loop after
        // 40 frames, so callers check the result afterwards.
        for (int i = 0; i < 40 && Context().GetPlayingCinematic(); ++i)
            Frame(50);
    }
    std::unique_ptr<CContext> m_context;
    CFakeClock m_clock;
    FileTime m_now = TIME_FILETIME_2001;
};

TEST_F(CinCliContextTest, TheLowByteOfThePlayFlagsMarksADialogueSceneAndTheFlagsPickTheControls) {
    struct Case {
        uint32_t playFlags;
        bool limited, hides, alternate;
    } const cases[] = {
        {0x04, true, false, false}, {0x0C, false, false, true}, {0x104, true, false, false},
        {0x02, false, true, false}, {0x10, false, false, true}, {0x00, false, false, false},
    };
    for (const Case& c : cases) {
        // The whole low byte is compared, not a bit of it: 0x0C contains 0x04 and is still no
        // dialogue scene, while 0x104 has the low byte 0x04 and is one.
        CCinematic cinematic(&Context(), nullptr, u"a.cin", false, c.playFlags);
        EXPECT_EQ(cinematic.IsLimited(), c.limited) << c.playFlags;
        // The controls are looked at after Start, which is given the flags again.
        cinematic.Start(0, 0, false, c.playFlags);
        EXPECT_EQ(cinematic.HidesControls(), c.hides) << c.playFlags;
        EXPECT_EQ(cinematic.UsesAlternateSkip(), c.alternate) << c.playFlags;
        EXPECT_EQ(cinematic.GetLineCount(), 0u);
        cinematic.NextLine();  // nothing without a dialogue scene
    }
}

TEST_F(CinCliContextTest, AServerCinematicPlaysOnceReadyAndItsEndIsReportedNotSkipped) {
    // The 7 is the star's agent id, and the first true asks for the end to be reported to the
    // server.
    ASSERT_TRUE(Context().PlayDefinition(&g.definitions[{CONTENT_TYPE_CINEMATIC, 12}], 0, 7, true, false));
    CCinematic* playing = Context().GetPlayingCinematic();
    ASSERT_NE(playing, nullptr);
    EXPECT_EQ(playing->GetStarAgentId(), 7u);
    EXPECT_EQ(g.calls, (std::vector<std::string>{"enter"}));  // not ready yet: nothing plays
    // The first frame makes the scene ready and starts it: the view is entered a second time, then
    // played, then given its snapshot.
    Frame(0);
    EXPECT_EQ(g.calls, (std::vector<std::string>{"enter", "enter", "play", "snapshot 11"}));
    // The scene itself needs one more frame after the start before its state is playing.
    Frame(0);
    EXPECT_EQ(playing->GetScene()->GetState(), Cinema::SCENE_STATE_PLAYING);
    RunOut();
    EXPECT_EQ(Context().GetPlayingCinematic(), nullptr);
    // Running to its end counts as not skipped, and it is reported once.
    EXPECT_EQ(g.ended, (std::vector<int>{0}));
    EXPECT_EQ(g.calls.back(), "leave");
}

TEST_F(CinCliContextTest, StopReportsSkippedAndAPlayOverAPlayingOneEndsItFirst) {
    Context().PlayDefinition(&g.definitions[{CONTENT_TYPE_CINEMATIC, 12}], 0, 0, true, false);
    Frame(0);
    // The new play ends the running cinematic inside this call, so its skipped report is there
    // before another frame passes.
    Context().PlayDefinition(&g.definitions[{CONTENT_TYPE_CINEMATIC, 13}], 0, 0, true, false);
    EXPECT_EQ(g.ended, (std::vector<int>{1}));
    ASSERT_NE(Context().GetPlayingCinematic(), nullptr);
    EXPECT_EQ(Context().GetPlayingCinematic()->GetDefinition()->dataId, 13u);
    Frame(0);
    // The second cinematic was started with reporting too, so its stop adds another skipped entry.
    Context().GetPlayingCinematic()->Stop();
    EXPECT_EQ(g.ended, (std::vector<int>{1, 1}));
    EXPECT_EQ(Context().GetPlayingCinematic(), nullptr);
    // A file played without an end report tells the server nothing.
    Context().PlayFile(u"road.cin", 0, 0, 0, false, false);
    Frame(0);
    Context().GetPlayingCinematic()->Stop();
    // Still two reports, the ones from before: the file above was played with its reporting
    // argument false.
    EXPECT_EQ(g.ended.size(), 2u);
}

TEST_F(CinCliContextTest, UnderTheGameLoadViewTheCinematicWaitsEvenWhenReadyUntilResumed) {
    // Set before the play, so the request itself finds the load view up and holds the world view
    // in place of entering.
    g.gameLoad = true;
    Context().PlayFile(u"road.cin", 0, 0, 0, true, false);
    Frame(0);
    Frame(0);
    CCinematic* playing = Context().GetPlayingCinematic();
    ASSERT_NE(playing, nullptr);
    EXPECT_TRUE(playing->GetFlags() & CCinematic::FLAG_PENDING);
    // Pending and ready at once: the scene has loaded, and it is the load view that keeps it from
    // starting.
    EXPECT_TRUE(playing->GetFlags() & CCinematic::FLAG_READY);
    EXPECT_EQ(g.calls, (std::vector<std::string>{"hold"}));  // held once, nothing entered
    g.gameLoad = false;
    Context().ResumePending();
    // The view is entered once here, against twice in a play without a load view, because the
    // request entered nothing.
    EXPECT_EQ(g.calls, (std::vector<std::string>{"hold", "enter", "play", "snapshot 11"}));
    Frame(0);
    EXPECT_EQ(playing->GetScene()->GetState(), Cinema::SCENE_STATE_PLAYING);
    RunOut();
    EXPECT_EQ(g.ended, (std::vector<int>{0}));
    EXPECT_NE(std::find(g.calls.begin(), g.calls.end(), "release"), g.calls.end());
}

// A forced start begins a cinematic that still waits, even under the game
// load view, and leaves one that has begun playing as it is.
TEST_F(CinCliContextTest, AForcedStartBeginsAWaitingCinematicOnlyOnce) {
    // Stays set for the whole test, so the start below can't come from the load view having gone.
    g.gameLoad = true;
    Context().PlayFile(u"road.cin", 0, 0, 0, true, false);
    Frame(0);
    Frame(0);
    CCinematic* playing = Context().GetPlayingCinematic();
    ASSERT_NE(playing, nullptr);
    ASSERT_TRUE(playing->GetFlags() & CCinematic::FLAG_READY);
    // Starts at once, without a frame in between: the waiting flag is gone and the view calls are
    // there when it returns.
    Context().ForceStart();
    EXPECT_FALSE(playing->GetFlags() & CCinematic::FLAG_PENDING);
    EXPECT_EQ(g.calls, (std::vector<std::string>{"hold", "enter", "play", "snapshot 11"}));
    Frame(0);
    ASSERT_EQ(playing->GetScene()->GetState(), Cinema::SCENE_STATE_PLAYING);
    Context().ForceStart();
    // The same list as before the second call, so the running cinematic wasn't entered or played
    // again.
    EXPECT_EQ(g.calls, (std::vector<std::string>{"hold", "enter", "play", "snapshot 11"}));
    EXPECT_EQ(playing->GetScene()->GetState(), Cinema::SCENE_STATE_PLAYING);
    RunOut();
    EXPECT_EQ(g.ended, (std::vector<int>{0}));
}

TEST_F(CinCliContextTest, ADamagedSceneEndsAtItsStartNotSkipped) {
    // The image is three bytes long and no scene can be made of it. The failed play returns false
    // and has reported its end by then, as not skipped.
    EXPECT_FALSE(Context().PlayFile(u"bad.cin", 0, 0, 0, true, false));
    EXPECT_EQ(Context().GetPlayingCinematic(), nullptr);
    EXPECT_EQ(g.ended, (std::vector<int>{0}));
    Frame(0);  // the ended cinematic goes
}

TEST_F(CinCliContextTest, APreloadedSceneIsReusedAndLeavesTheListASecondPreloadIsIgnored) {
    Context().Preload(12, 0);
    Context().Preload(12, 0);
    // The flag decides among which definitions the id is looked up, here the dialogue scenes.
    Context().Preload(27, PLAY_FLAG_LIMITED);
    // Read beforehand and compared as a difference, as the count of failures may already be above
    // zero.
    const unsigned checks = DataCheckGetFailures();
    Context().Preload(99, 0);  // no such definition: a data check, nothing kept
    Context().Preload(12, PLAY_FLAG_LIMITED);  // a cinematic's id is no dialogue scene's
    EXPECT_EQ(DataCheckGetFailures(), checks + 2);
    EXPECT_EQ(Context().GetPreloadCount(), 2u);
    EXPECT_TRUE(g.loads.empty());  // a preload makes no scene yet
    // The file name is that of definition 12, so the play finds the preload and takes it off the
    // list, leaving the dialogue scene's.
    Context().PlayFile(u"twelve.cin", 0, 0, 0, false, false);
    EXPECT_EQ(Context().GetPreloadCount(), 1u);
    EXPECT_EQ(Context().GetPlayingCinematic()->GetDefinition()->dataId, 12u);  // the preloaded one, record kept
    Context().StopAll();
    // StopAll drops the preloads that were not played along with the cinematic.
    EXPECT_EQ(Context().GetPreloadCount(), 0u);
    EXPECT_EQ(Context().GetPlayingCinematic(), nullptr);
}

TEST_F(CinCliContextTest, RefusedDialogueScenesAreReportedSkippedAndAStopOfAnotherIdKeepsPlaying) {
    // Set before the first use of the context, which is what builds it.
    g.flag51 = true;
    Context().PlayLimited(&g.definitions[{CONTENT_TYPE_LIMITED_CINEMATIC, 27}], 1, 0);
    EXPECT_EQ(g.ended, (std::vector<int>{1}));
    EXPECT_EQ(Context().GetPlayingCinematic(), nullptr);
    // The flag is still set, yet the dialogue scene further down plays: enabling them here is what
    // lets it through.
    Context().SetEnabled(true);
    Context().PlayLimited(nullptr, 1, 0);  // a record the content lacks
    EXPECT_EQ(g.ended, (std::vector<int>{1, 1}));

    Context().PlayDefinition(&g.definitions[{CONTENT_TYPE_CINEMATIC, 12}], 0, 0, true, false);
    // The id doesn't match the playing definition, so nothing stops and no end is reported.
    Context().StopByDefinitionId(13);
    EXPECT_NE(Context().GetPlayingCinematic(), nullptr);
    Context().StopByDefinitionId(12);
    EXPECT_EQ(Context().GetPlayingCinematic(), nullptr);
    EXPECT_EQ(g.ended, (std::vector<int>{1, 1, 1}));

    // Also sets the pending dialogue start, which is kept apart from the playing cinematic and can
    // be dropped without ending it.
    Context().PlayLimited(&g.definitions[{CONTENT_TYPE_LIMITED_CINEMATIC, 27}], 1, 2);
    ASSERT_NE(Context().GetPlayingCinematic(), nullptr);
    EXPECT_TRUE(Context().GetPlayingCinematic()->IsLimited());
    EXPECT_EQ(Context().GetPendingLimited()->dataId, 27u);
    Context().StopByDefinitionId(5);  // another id: plays on, the pending start goes
    EXPECT_EQ(Context().GetPendingLimited(), nullptr);
    EXPECT_NE(Context().GetPlayingCinematic(), nullptr);
    // Two frames, one to make the scene ready and start it and one more to run it.
    Frame(0);
    Frame(0);
    EXPECT_EQ(g.calls.back(), "snapshot 2");  // a dialogue scene's snapshot
}

TEST_F(CinCliContextTest, TheCinemaCommandPlaysDefinitionsByIdOrGuidAndOtherwisePrintsHelp) {
    struct Case {
        const char16_t* text;
        const char16_t* printed;  // null: nothing printed
        const char16_t* played;   // the file loaded, null for none
    } const cases[] = {
        {u"", CINEMA_COMMAND_HELP, nullptr},
        {u"{00000000-0000-0000-0000-0000000000FF}", CINEMA_COMMAND_HELP, nullptr},
        {u"{00000000-0000-0000-0000-00000000001B}", CINEMA_COMMAND_HELP, nullptr},  // not a cinematic
        {u"{00000000-0000-0000-0000-00000000000C}", nullptr, u"twelve.cin"},
        {u"12 -PERF", nullptr, u"twelve.cin"},
        {u"13 -perf x", nullptr, u"thirteen.cin"},
        {u"44", CINEMA_COMMAND_NOT_FOUND, nullptr},
        {u"scene.XML -perf", CINEMA_COMMAND_HELP, nullptr},
    };
    // An id or a braced GUID plays, "-perf" is read in either case, and a word after it is
    // ignored. A number without a definition has its own message, while an unknown GUID or a file
    // name prints the help.
    for (const Case& c : cases) {
        g.printed.clear();
        g.loads.clear();
        Context().HandleCommand(c.text);
        if (c.printed)
            EXPECT_EQ(g.printed, std::vector<std::u16string>{c.printed});
        else
            EXPECT_TRUE(g.printed.empty());
        if (c.played)
            EXPECT_EQ(g.loads, std::vector<std::u16string>{c.played});
        else
            EXPECT_TRUE(g.loads.empty());
        // Ends what the case started, so that the next command meets no playing cinematic.
        Context().StopAll();
    }
    EXPECT_TRUE(g.ended.empty());  // the command's plays report nothing
}

}  // namespace

// The game server's messages through the world dispatcher, with the context
// in its slot: a play names its definition and star, a stop its id; a play
// or preload of a definition the content lacks is dropped with a data-check
// line, and a dialogue scene naming none is answered as skipped.
#include "Core/Common/Prop.h"
#include "Services/Msg/MsgConn.h"
#include "Vara/Cinematic/Cli/CinCliMsg.h"
#include "Vara/World/Frame/WldMsg.h"

namespace {

TEST_F(CinCliContextTest, TheServersMessagesPlayStopAndRefuseThroughTheDispatcher) {
    // The message system comes up first, since the cinematic handlers are registered with it.
    MsgStartup();
    CinematicClientMsgStartup();
    // The handlers find the context through this slot, so it must be filled before the first
    // message is dispatched.
    PropSet(PROP_SLOT_CINEMATIC_CLIENT, &Context());
    const uint32_t dropped = WldMsgGetDropped();
    // The fields are the message number, the star's agent id and the definition id.
    const CinMsgSrv521 unknown = {521, 7, 99};
    // Dispatch returns true even for a message that is dropped, so the dropped count is what shows
    // the refusal.
    EXPECT_TRUE(WldMsgDispatch(&unknown));
    EXPECT_EQ(WldMsgGetDropped(), dropped + 1);
    EXPECT_EQ(Context().GetPlayingCinematic(), nullptr);

    const CinMsgSrv521 play = {521, 7, 12};
    EXPECT_TRUE(WldMsgDispatch(&play));
    ASSERT_NE(Context().GetPlayingCinematic(), nullptr);
    EXPECT_EQ(Context().GetPlayingCinematic()->GetStarAgentId(), 7u);
    // A stop for definition 13 while 12 plays leaves it playing.
    const CinMsgSrv522 other = {522, 13};
    EXPECT_TRUE(WldMsgDispatch(&other));
    EXPECT_NE(Context().GetPlayingCinematic(), nullptr);
    const CinMsgSrv522 stop = {522, 12};
    EXPECT_TRUE(WldMsgDispatch(&stop));
    EXPECT_EQ(Context().GetPlayingCinematic(), nullptr);
    // One report, from the stop: the play dropped at the beginning told the server nothing.
    EXPECT_EQ(g.ended, (std::vector<int>{1}));

    // Here an unknown definition is answered, with a skipped end, unlike the unknown cinematic
    // above.
    const CinMsgSrv523 noRecord = {523, 7, 404, 0};
    EXPECT_TRUE(WldMsgDispatch(&noRecord));
    EXPECT_EQ(g.ended, (std::vector<int>{1, 1}));
    EXPECT_EQ(Context().GetPlayingCinematic(), nullptr);
    const CinMsgSrv523 talk = {523, 7, 27, 1};
    EXPECT_TRUE(WldMsgDispatch(&talk));
    ASSERT_NE(Context().GetPlayingCinematic(), nullptr);
    EXPECT_TRUE(Context().GetPlayingCinematic()->IsLimited());
    // The context is destroyed in TearDown, so the slot is emptied first and doesn't keep a
    // pointer to it.
    PropSet(PROP_SLOT_CINEMATIC_CLIENT, nullptr);
    // Takes the game protocol's registrations out again, so they don't outlast this test.
    MsgChannelUnregister(MSG_PROTOCOL_GAME, 0);
}

}  // namespace
