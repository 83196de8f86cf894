// The map cinematic scene over a fake world map and cinematic: skipping,
// instant tours, the five seconds an object stays, re-centring on resize,
// and the circle, dialog and portrait parts.

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInt.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Scenes/VaraMapCinematic/VaraMapCinematic.h"
#include "tests/Engine/Controls/CtlTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace {

// Log shared by the fake host and fake renderer: each logged call appends a short string. Tests
// compare those exact strings, so changing a wording here means changing the expectations too.
// Tests clear it midway to look at just the calls that follow.
std::vector<std::string> g_gmcCalls;

// Sends through the frame id rather than a pointer and passes no output argument, so it suits
// messages whose result is read back from the frame afterwards.
void GmcSend(uint32_t frameId, uint32_t msgId, void* in) { FrameMsgSend(FrameFromId(frameId), msgId, in, nullptr); }

// Filled by brace lists in the tests, so the order of the fields matters: objects, then text, then
// voice.
struct CFakeTourGroup {
    std::vector<GmcObject> objects;
    const char16_t* text;
    uint32_t voice;
};

// The tour is plain data a test can edit before handing it over. The getters index the vectors
// without a bounds check, so a caller must stay below GetGroupCount and GetObjectCount.
class CFakeTour final : public IGmcCinematic {
public:
    std::vector<CFakeTourGroup> groups;
    uint32_t flags = 0;
    bool instant = false;
    unsigned GetGroupCount() const override { return static_cast<unsigned>(groups.size()); }
    unsigned GetObjectCount(unsigned g) const override { return static_cast<unsigned>(groups[g].objects.size()); }
    GmcObject GetObject(unsigned g, unsigned i) const override { return groups[g].objects[i]; }
    const char16_t* GetGroupText(unsigned g) const override { return groups[g].text; }
    uint32_t GetGroupVoice(unsigned g) const override { return groups[g].voice; }
    uint32_t GetFlags() const override { return flags; }
    bool IsInstant() const override { return instant; }
    unsigned GetMapCount() const override { return 1; }
    uint32_t GetMapId(unsigned) const override { return 34; }
};

// A map of 1 unit per screen unit at zoom 0, twice that per zoom level.
class CFakeMapRenderer final : public IGmcMapRenderer {
public:
    float x = 0, y = 0, zoom = 0;
    // No test sets this, so the map counts as still at every query. States that wait for a map
    // movement to end therefore pass on the next step.
    bool animating = false;
    bool IsAnimating() const override { return animating; }
    void GetView(float* ox, float* oy, float* oz) const override { *ox = x, *oy = y, *oz = zoom; }
    // Moves the view at once and is not logged, unlike ZoomTo and PanTo, so a test that expects an
    // empty log says nothing about SetView.
    void SetView(float nx, float ny, float nz) override { x = nx, y = ny, zoom = nz; }
    // Logs the request without changing the zoom. Three characters of the printed number are kept,
    // so a zoom of 0 reads "zoom 0.0".
    void ZoomTo(float z, float, float) override { g_gmcCalls.push_back("zoom " + std::to_string(z).substr(0, 3)); }
    // Also just a log entry: the view stays where it was. Coordinates are cut to whole numbers,
    // which keeps the strings free of float digits.
    void PanTo(float px, float py, Coord2f screen, uint32_t mode) override {
        g_gmcCalls.push_back("pan " + std::to_string(static_cast<int>(px)) + "," + std::to_string(static_cast<int>(py)) +
                          " at " + std::to_string(static_cast<int>(screen.x)) + "," +
                          std::to_string(static_cast<int>(screen.y)) + " mode " + std::to_string(mode));
    }
    // The view's centre lands on 512,384, the middle of a 1024 by 768 screen. With the view at 0,0
    // and zoom 0, the point 100,100 projects to 612,484; at zoom 1 the scale is 2 and it projects
    // to 712,584.
    Coord2f Project(float px, float py) const override {
        const float scale = 1 + zoom;
        return Coord2f{512 + (px - x) * scale, 384 + (py - y) * scale};
    }
};

// The host callbacks below capture nothing, so what they share with the tests has to live at file
// scope. SetUp resets it before each test.
CFakeMapRenderer g_gmcRenderer;
IGmcSceneNotify* g_gmcScene = nullptr;
// Set by the fake playVoice and cleared by a test to end the line. The fake stopVoice logs its
// call and leaves this as it is.
bool g_gmcVoicePlaying = false;
// Null stands for a speaker without a name; the fake host gives this same answer for whatever
// speaker id it is asked about.
const char16_t* g_gmcSpeakerName = nullptr;

class VaraMapCinematicTest : public CtlCodedTextTest {
protected:
    void SetUp() override {
        CtlCodedTextTest::SetUp();
        g_gmcCalls.clear();
        g_gmcRenderer = CFakeMapRenderer{};
        g_gmcScene = nullptr;
        g_gmcVoicePlaying = false;
        g_gmcSpeakerName = nullptr;
        m_cinematic = CFakeTour{};
        // The default tour is one group with one object at 100,100 and voice 0, the smallest tour
        // the scene accepts. Tests add groups or change flags before calling Start.
        m_cinematic.groups = {{{{0, 100, 100, u"Keep"}}, u"First", 0}};
        GmcHost host{};
        // Keeps the scene's notify pointer while it is registered and drops it on removal, so
        // tests can call the scene as the game would.
        host.sceneRegister = [](IGmcSceneNotify* notify, bool add) { g_gmcScene = add ? notify : nullptr; };
        // Logs without deleting, because the tour is a member of the fixture and not a heap
        // object.
        host.releaseCinematic = [](const IGmcCinematic*) { g_gmcCalls.push_back("release"); };
        host.actionKeyText = [](uint32_t) -> const char16_t* { return u"Esc"; };
        host.renderer = [](uint32_t) { return static_cast<IGmcMapRenderer*>(&g_gmcRenderer); };
        host.closeMap = [](uint32_t) { g_gmcCalls.push_back("close map"); };
        host.speakerName = [](uint32_t) { return g_gmcSpeakerName; };
        // Starting a line also marks it as playing, and it stays so until a test clears the flag.
        // The returned handle is a fixed number that voicePlaying and stopVoice ignore.
        host.playVoice = [](uint32_t voice, uint32_t) {
            g_gmcCalls.push_back("voice " + std::to_string(voice));
            g_gmcVoicePlaying = true;
            return 7u;
        };
        host.voicePlaying = [](uint32_t) { return g_gmcVoicePlaying; };
        host.stopVoice = [](uint32_t) { g_gmcCalls.push_back("stop voice"); };
        // Derives the portrait from the agent id so a test can tell which agent was asked for:
        // agent 9 gives 1009.
        host.makePortrait = [](uint32_t agent, uint32_t, uint32_t) { return agent + 1000; };
        GmcSetHost(host);
        // Taken before a scene exists, as the value the cursor must return to once a scene is
        // destroyed.
        m_cursor = FrameGetCursorVisible();
    }
    void TearDown() override {
        // Puts an empty host in place of the one holding the fakes, so the callbacks do not stay
        // installed after the test.
        GmcSetHost(GmcHost{});
        CtlCodedTextTest::TearDown();
    }
    // The scene, handed the cinematic and stepped until it has started.
    uint32_t Start(uint32_t speaker = 0) {
        // Creating the frame must already register the scene, since the cinematic is handed over
        // through the pointer that registration stores.
        const uint32_t scene = FrameCreate(m_parent, 0, 10, VaraMapCinematicProc, nullptr);
        FrameSetPosSize(scene, Coord2f{0, 0}, Coord2f{1024, 768});
        EXPECT_NE(g_gmcScene, nullptr);
        g_gmcScene->OnMapCinematic(&m_cinematic, speaker);
        // Two updates take the scene from the handover to the start state; tests count their times
        // from there.
        Step(scene, 0.1f);
        Step(scene, 0.1f);
        EXPECT_EQ(VaraMapCinematicState(scene), GMC_STATE_START);
        // Gives the scene a known size after it has started, so a later arrange at 1024 by 768 is
        // no change and one at another size is.
        Arrange(scene, 1024, 768);
        return scene;
    }
    static void Step(uint32_t scene, float seconds) {
        FrameUpdateRecord record{seconds, 0, 0};
        GmcSend(scene, FRAME_MSG_UPDATE, &record);
    }
    static void Steps(uint32_t scene, float seconds) {
        // The small margin absorbs the rounding error of adding 0.1 repeatedly, so 1.5 seconds
        // gives 15 steps and 0.3 gives 3 rather than one more.
        for (float t = 0; t < seconds - 1e-4f; t += 0.1f)
            Step(scene, 0.1f);
    }
    static void Arrange(uint32_t scene, float w, float h) {
        FrameArrangeRecord record{w, h, {0, 0, w, h}};
        GmcSend(scene, FRAME_MSG_ARRANGE, &record);
    }
    // Looks for an exact match anywhere since the log was last cleared; it says nothing about
    // order or how often the call came.
    static bool Saw(const std::string& call) {
        for (const std::string& c : g_gmcCalls)
            if (c == call)
                return true;
        return false;
    }
    CFakeTour m_cinematic;
    bool m_cursor = true;
};

TEST_F(VaraMapCinematicTest, TheNoSkipFlagShowsNoHintAndIgnoresTheSkipAction) {
    for (uint32_t flags : {0u, GMC_FLAG_NO_SKIP}) {
        // Both rounds run in one fixture, so without this a "close map" from the skippable round
        // would fail the round that must not close.
        g_gmcCalls.clear();
        m_cinematic.flags = flags;
        const uint32_t scene = Start();
        EXPECT_FALSE(FrameGetCursorVisible());
        EXPECT_EQ(FrameGetChild(scene, GMC_CHILD_SKIP_HINT) != 0, flags == 0) << flags;
        ASSERT_NE(FrameGetChild(scene, GMC_CHILD_MAP), 0u);
        ASSERT_NE(FrameGetChild(scene, GMC_CHILD_DIALOG), 0u);
        // A neighbouring action id must do nothing even when skipping is allowed, which shows that
        // the scene compares the id and does not react to just any action.
        g_gmcScene->OnAction(GMC_ACTION_SKIP + 1);
        EXPECT_FALSE(Saw("close map"));
        g_gmcScene->OnAction(GMC_ACTION_SKIP);
        EXPECT_EQ(Saw("close map"), flags == 0) << flags;
        FrameDestroy(scene);
        // The cinematic is released and the cursor restored whether or not the tour was skipped.
        EXPECT_TRUE(Saw("release"));
        EXPECT_EQ(FrameGetCursorVisible(), m_cursor);
    }
}

// The game server's cinematic is outside data: one without a group, or
// with a group without an object, has nothing the tour could visit; the
// scene lets it go at once (a log line) and waits on, with no map.
TEST_F(VaraMapCinematicTest, ACinematicWithNothingToVisitIsLetGoAtOnceAndTheSceneWaits) {
    // In the second case the first group is good, so a check of the first group alone would let
    // the tour start. The whole tour has to be looked at on arrival.
    const struct {
        const char* what;
        std::vector<CFakeTourGroup> groups;
    } cases[] = {
        {"no group", {}},
        {"an empty second group", {{{{0, 100, 100, u"Keep"}}, u"First", 0}, {{}, u"Second", 0}}},
    };
    for (const auto& c : cases) {
        g_gmcCalls.clear();
        m_cinematic.groups = c.groups;
        const uint32_t scene = FrameCreate(m_parent, 0, 10, VaraMapCinematicProc, nullptr);
        ASSERT_NE(g_gmcScene, nullptr) << c.what;
        CLogCapture log;
        g_gmcScene->OnMapCinematic(&m_cinematic, 0);
        // Comparing the whole log proves there was one release and no other logged call, with no
        // update needed in between.
        EXPECT_EQ(g_gmcCalls, std::vector<std::string>{"release"}) << c.what;
        const std::vector<std::string> lines = log.Take();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [](const std::string& line) { return line.find("map cinematic: ") != std::string::npos; }))
            << c.what;
        // Far longer than the two updates that start a good tour, so a scene that was merely late
        // would be caught here.
        Steps(scene, 3);
        EXPECT_EQ(VaraMapCinematicState(scene), GMC_STATE_WAITING) << c.what;
        EXPECT_EQ(FrameGetChild(scene, GMC_CHILD_MAP), 0u) << c.what;
        FrameDestroy(scene);
    }
}

TEST_F(VaraMapCinematicTest, AGroupWithOneObjectKeepsItFiveSecondsThenReturnsToTheOverview) {
    const uint32_t scene = Start();
    Steps(scene, 1.5f);
    EXPECT_EQ(VaraMapCinematicState(scene), GMC_STATE_TO_OVERVIEW);
    EXPECT_TRUE(Saw("zoom 0.0"));
    Step(scene, 0.1f);  // the map is still: the overview
    EXPECT_EQ(VaraMapCinematicState(scene), GMC_STATE_OVERVIEW);
    Steps(scene, 1.0f);
    EXPECT_EQ(VaraMapCinematicState(scene), GMC_STATE_OBJECT);
    EXPECT_NE(FrameGetChild(scene, GMC_CHILD_OBJECT_A), 0u);
    EXPECT_NE(FrameGetChild(scene, GMC_CHILD_CIRCLES), 0u);
    g_gmcCalls.clear();
    // The stay is bracketed: after 4.8 seconds the object still shows and the map has had no new
    // pan or zoom request, and 0.3 seconds more crosses the five second limit.
    Steps(scene, 4.8f);
    EXPECT_EQ(VaraMapCinematicState(scene), GMC_STATE_OBJECT);
    EXPECT_TRUE(g_gmcCalls.empty());
    Steps(scene, 0.3f);
    // The group's dialog finished long ago (no voice): the tour ends.
    EXPECT_EQ(VaraMapCinematicState(scene), GMC_STATE_GROUP_END);
    Step(scene, 0.1f);
    EXPECT_EQ(VaraMapCinematicState(scene), GMC_STATE_END_OVERVIEW);
    EXPECT_EQ(FrameGetChild(scene, GMC_CHILD_OBJECT_A), 0u);
    Step(scene, 0.1f);
    EXPECT_EQ(VaraMapCinematicState(scene), GMC_STATE_END_PAUSE);
    EXPECT_FALSE(Saw("close map"));
    Steps(scene, 1.0f);
    EXPECT_EQ(VaraMapCinematicState(scene), GMC_STATE_DONE);
    EXPECT_TRUE(Saw("close map"));
    // The map reporting itself open changes nothing; closed, the scene's
    // parts go.
    FrameNotifyRecord opened{FrameGetChild(scene, GMC_CHILD_MAP), GMC_CHILD_MAP, 3, 1, nullptr, 0};
    GmcSend(scene, FRAME_MSG_NOTIFY, &opened);
    EXPECT_NE(FrameGetChild(scene, GMC_CHILD_DIALOG), 0u);
    // Differs from the record above just in its fourth value, 0 instead of 1, and that is what
    // makes the scene take its parts down.
    FrameNotifyRecord closed{FrameGetChild(scene, GMC_CHILD_MAP), GMC_CHILD_MAP, 3, 0, nullptr, 0};
    GmcSend(scene, FRAME_MSG_NOTIFY, &closed);
    EXPECT_EQ(FrameGetChild(scene, GMC_CHILD_DIALOG), 0u);
    EXPECT_EQ(FrameGetChild(scene, GMC_CHILD_CIRCLES), 0u);
    FrameDestroy(scene);
}

TEST_F(VaraMapCinematicTest, AnInstantTourGoesFromTheStartToTheFirstObjectAndFromTheLastGroupToClosing) {
    m_cinematic.instant = true;
    // A second group with two objects, one of them a marker, so the test covers moving between
    // groups as well as between objects within a group.
    m_cinematic.groups.push_back({{{0, 300, 200, u"Tower"}, {GMC_OBJECT_MARKER, 50, 50, u"Camp"}}, u"Second", 0});
    const uint32_t scene = Start();
    Steps(scene, 1.5f);
    EXPECT_NE(FrameGetChild(scene, GMC_CHILD_OBJECT_A), 0u);  // at once, no overview
    EXPECT_FALSE(Saw("zoom 0.0"));
    Steps(scene, 1.2f);  // the still map lets the overview state pass
    EXPECT_EQ(VaraMapCinematicState(scene), GMC_STATE_OBJECT);
    Steps(scene, 5.0f);  // the first group's only object, then the next group
    EXPECT_EQ(VaraMapCinematicState(scene), GMC_STATE_GROUP_END);
    Step(scene, 0.1f);
    EXPECT_EQ(VaraMapCinematicState(scene), GMC_STATE_OBJECT);
    // The dialog now shows the second group, in its other text child.
    const uint32_t dialog = FrameGetChild(scene, GMC_CHILD_DIALOG);
    ASSERT_NE(FrameGetChild(dialog, GMC_DIALOG_CHILD_TEXT_B), 0u);
    // Two objects at five seconds each, plus a little to pass the last limit.
    Steps(scene, 10.2f);
    EXPECT_EQ(VaraMapCinematicState(scene), GMC_STATE_GROUP_END);
    // Cleared so that the close and the absent zoom are judged on the very next step alone.
    g_gmcCalls.clear();
    Step(scene, 0.1f);
    EXPECT_TRUE(Saw("close map"));  // no overview, no pause
    EXPECT_FALSE(Saw("zoom 0.0"));
    Step(scene, 0.1f);
    EXPECT_EQ(VaraMapCinematicState(scene), GMC_STATE_DONE);
    FrameDestroy(scene);
}

TEST_F(VaraMapCinematicTest, AResizeWhileAnObjectShowsCentresItAgain) {
    m_cinematic.instant = true;
    const uint32_t scene = Start();
    Steps(scene, 1.5f);
    ASSERT_EQ(FrameGetChild(scene, GMC_CHILD_OBJECT_A) != 0, true);
    Steps(scene, 1.2f);
    ASSERT_EQ(VaraMapCinematicState(scene), GMC_STATE_OBJECT);
    g_gmcCalls.clear();
    Arrange(scene, 1024, 768);  // the same size: nothing moves
    EXPECT_TRUE(g_gmcCalls.empty());
    // Half of 800 is 400, so the pan's screen position starts with 4. The compared 16 characters
    // end at that digit, which leaves the row and the mode unchecked. The single log entry shows
    // that the object is centred by one pan, without a zoom.
    Arrange(scene, 800, 600);
    ASSERT_EQ(g_gmcCalls.size(), 1u);
    EXPECT_EQ(g_gmcCalls[0].substr(0, 16), "pan 100,100 at 4");  // the middle of the new width
    EXPECT_EQ(FrameGetChild(scene, GMC_CHILD_OBJECT_B), 0u);  // the same object keeps its dialog
    FrameDestroy(scene);
}

TEST_F(VaraMapCinematicTest, ACircleDrawsOnlyWhereItsPointLiesInsideTheSafeRectangle) {
    // With the view at 0,0 and zoom 0 a point lands at 512 + x, 384 + y. So -512,-384 gives 0,0
    // and 511,383 gives 1023,767, both drawn, while 512,0 gives 1024,384 and is not: the low edges
    // belong to the rectangle, the high edges do not.
    const struct {
        float x, y;
        unsigned pieces;
    } cases[] = {{0, 0, 1}, {600, 0, 0}, {0, -400, 0}, {-512, -384, 1}, {511, 383, 1}, {512, 0, 0}};
    for (const auto& c : cases) {
        GmcCircleParam param{c.x, c.y, &g_gmcRenderer};
        const uint32_t circle = FrameCreate(m_parent, 8, 5, GmcCircleProc, &param);
        FrameContentRecord content{{1024, 768}, {0, 0, 1024, 768}, 0, 0};
        // The pieces are built in answer to the content message, so it must be sent before they
        // are read.
        GmcSend(circle, FRAME_MSG_CONTENT, &content);
        uint32_t count = 0;
        const CtlArtPiece* pieces = CtlArtGetPieces(circle, &count);
        EXPECT_EQ(count, c.pieces) << c.x << "," << c.y;
        if (count) {
            EXPECT_EQ(pieces[0].files[0], 198639u);
            EXPECT_EQ(pieces[0].files[1], 198640u);
            EXPECT_FLOAT_EQ(pieces[0].rect.x1 - pieces[0].rect.x0, 128);
        }
        FrameDestroy(circle);
    }
}

TEST_F(VaraMapCinematicTest, TheDialogFinishesAGroupAtOnceWithoutAVoiceOrSpeakerAndElseWhenTheLineStops) {
    // The group has a voice in both cases. In the first the missing speaker name alone keeps it
    // from being played and finishes the group at once.
    m_cinematic.groups[0].voice = 44;
    const struct {
        const char16_t* speakerName;
        bool voiced;
    } cases[] = {{nullptr, false}, {u"Rytlock", true}};
    for (const auto& c : cases) {
        g_gmcCalls.clear();
        g_gmcSpeakerName = c.speakerName;
        GmcDialogParam param{&m_cinematic, 0, 9};
        // Must come before the dialog is created, because without a voice the done notice is sent
        // during creation and is counted before the first update.
        g_ctlNotices.clear();
        const uint32_t dialog = FrameCreate(m_parent, 20, 3, GmcDialogProc, &param);
        // A dialog without a speaker has no portrait and no name.
        EXPECT_EQ(FrameGetChild(dialog, GMC_DIALOG_CHILD_PORTRAIT) != 0, c.voiced);
        EXPECT_EQ(FrameGetChild(dialog, GMC_DIALOG_CHILD_NAME) != 0, c.voiced);
        EXPECT_EQ(Saw("voice 44"), c.voiced);
        // Counts the done notices that carry code 3, the child code the dialog is created with, so
        // notices from other children do not mix in.
        const auto finished = [] {
            unsigned n = 0;
            for (const CtlTestNotice& notice : g_ctlNotices)
                n += notice.childCode == 3 && notice.id == GMC_NOTIFY_GROUP_DONE;
            return n;
        };
        EXPECT_EQ(finished(), c.voiced ? 0u : 1u);
        FrameUpdateRecord record{0.1f, 0, 0};
        GmcSend(dialog, FRAME_MSG_UPDATE, &record);
        if (c.voiced) {
            const uint32_t portrait = FrameGetChild(dialog, GMC_DIALOG_CHILD_PORTRAIT);
            FrameContentRecord content{{256, 256}, {0, 0, 256, 256}, 0, 0};
            GmcSend(portrait, FRAME_MSG_CONTENT, &content);
            uint32_t count = 0;
            const CtlArtPiece* pieces = CtlArtGetPieces(portrait, &count);
            ASSERT_EQ(count, 1u);
            EXPECT_EQ(pieces[0].files[0], 1009u);  // the portrait manager's portrait of agent 9
            EXPECT_EQ(pieces[0].files[1], 197446u);
            EXPECT_EQ(finished(), 0u);  // the line still plays
            // The dialog learns that the line has ended by asking the host on an update, so the
            // notice comes with the next update and not at this assignment.
            g_gmcVoicePlaying = false;
            GmcSend(dialog, FRAME_MSG_UPDATE, &record);
            EXPECT_EQ(finished(), 1u);
        }
        FrameDestroy(dialog);
    }
}

TEST_F(VaraMapCinematicTest, TwoGroupsAlternateTheTextChildrenTheOldFadingAsTheNewComesIn) {
    // A group without objects is enough here because the dialog is created directly and shows the
    // group's text; the scene itself would turn such a tour away.
    m_cinematic.groups.push_back({{}, u"Second", 0});
    GmcDialogParam param{&m_cinematic, 0, 0};
    const uint32_t dialog = FrameCreate(m_parent, 20, 3, GmcDialogProc, &param);
    const uint32_t first = FrameGetChild(dialog, GMC_DIALOG_CHILD_TEXT_A);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(FrameGetChild(dialog, GMC_DIALOG_CHILD_TEXT_B), 0u);
    // Makes the first text fully visible, so it has something to fade from when the second group
    // comes in.
    FrameSetOpacity(first, 1);
    // The message carries the group's index. It is sent twice below, and the second time swaps the
    // text children again although the index is the same.
    GmcDialogGroupMsg msg{1};
    FrameSendMsg(dialog, FRAME_MSG_EX, &msg, nullptr);
    const uint32_t second = FrameGetChild(dialog, GMC_DIALOG_CHILD_TEXT_B);
    ASSERT_NE(second, 0u);
    EXPECT_TRUE(FrameIsValid(first));  // still fading out
    TArray<char16_t> text;
    CtlTextGetPlainText(second, &text);
    EXPECT_EQ(std::u16string(text.Count() ? text.Data() : u""), u"Second");
    // The third group takes code 2 again; whatever was left of the first goes.
    FrameSendMsg(dialog, FRAME_MSG_EX, &msg, nullptr);
    // The old frame id is dead while its child code is in use again, so the text under that code
    // is a new frame. A kept id must not be reused after a group change.
    EXPECT_FALSE(FrameIsValid(first));
    EXPECT_NE(FrameGetChild(dialog, GMC_DIALOG_CHILD_TEXT_A), 0u);
    FrameDestroy(dialog);
}

}  // namespace

#include "Vara/Ui/Scenes/VaraMapCinematic/GmcWorldCinematic.h"

namespace {

// The world's map-layout context hands its cinematic to the scene; the
// scene's end tells the context the cinematic finished.
// The map frame going while the view is the map cinematic's returns it to
// gameplay; the scene itself taken down (the client ending) asks for no view.
TEST_F(VaraMapCinematicTest, TheMapGoingReturnsToGameplayButNotWhenTheSceneGoesWithIt) {
    // Static so that the callback, which captures nothing, can reach it. It outlives a single run
    // of the test, hence the clear that follows.
    static std::vector<uint32_t> s_views;
    s_views.clear();
    // Starts from the fixture's host and replaces two callbacks, so the other fakes keep working.
    GmcHost host = GmcGetHost();
    host.currentView = [] { return 14u; };
    host.setView = [](uint32_t view) { s_views.push_back(view); };
    GmcSetHost(host);
    uint32_t scene = Start();
    const uint32_t map = FrameGetChild(scene, GMC_CHILD_MAP);
    ASSERT_NE(map, 0u);
    FrameDestroy(map);
    EXPECT_EQ(s_views, std::vector<uint32_t>{16});
    FrameDestroy(scene);
    // Forgets the view requested in the first half, so the second half shows that destroying the
    // scene with its map still open asks for none.
    s_views.clear();
    scene = Start();
    ASSERT_NE(FrameGetChild(scene, GMC_CHILD_MAP), 0u);
    FrameDestroy(scene);
    EXPECT_TRUE(s_views.empty());
}

TEST_F(VaraMapCinematicTest, TheWorldsCinematicReachesTheSceneAsATourAndItsEndIsToldBack) {
    MapCinematic::CContext world;
    GmcWorldSetContext(&world);
    GmcHost host = GmcGetHost();
    // Registration now goes to the world code and the fixture's scene pointer stays null, so Start
    // cannot be used and the steps are written out below.
    host.sceneRegister = GmcWorldSceneRegister;
    host.releaseCinematic = GmcWorldReleaseCinematic;
    GmcSetHost(host);
    const uint32_t scene = FrameCreate(m_parent, 0, 10, VaraMapCinematicProc, nullptr);
    auto* cinematic = MemNew<MapCinematic::CCinematic>(WldMemCategory(), 31u, 0u);
    MapCinematic::CGroup* group = cinematic->AddGroup();
    group->name = u"The coast";
    auto* object = MemNew<MapCinematic::CObject>(WldMemCategory());
    object->name = u"Lighthouse";
    object->continent[0] = 250;
    object->continent[1] = -40;
    // Without this object the group would have nothing to visit and the scene would let the
    // cinematic go instead of starting.
    group->objects.Add(object);
    // The scene already exists and waits at this point. The showing flag is set as soon as the
    // cinematic is added, before the scene's first update.
    world.AddServerCinematic(cinematic, 5);
    EXPECT_TRUE(world.GetFlags() & MapCinematic::CINEMATIC_SHOWING);
    FrameUpdateRecord record{0.1f, 0, 0};
    GmcSend(scene, FRAME_MSG_UPDATE, &record);
    GmcSend(scene, FRAME_MSG_UPDATE, &record);
    ASSERT_EQ(VaraMapCinematicState(scene), GMC_STATE_START);
    const uint32_t dialog = FrameGetChild(scene, GMC_CHILD_DIALOG);
    ASSERT_NE(dialog, 0u);
    TArray<char16_t> text;
    CtlTextGetPlainText(FrameGetChild(dialog, GMC_DIALOG_CHILD_TEXT_A), &text);
    EXPECT_EQ(std::u16string(text.Count() ? text.Data() : u""), u"The coast");
    FrameDestroy(scene);
    // Must be read while the context is still set: destroying the scene reports the end to it, and
    // that clears the flag.
    EXPECT_FALSE(world.GetFlags() & MapCinematic::CINEMATIC_SHOWING);  // told finished
    // The context is a local object, so the global pointer to it has to be cleared before the test
    // returns.
    GmcWorldSetContext(nullptr);
}

}  // namespace
