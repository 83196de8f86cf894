// The playing cinema scene's buttons, their fade and the presses it
// forwards; the persistent scene's development menu; the game-load scene's
// children, progress and art.

#include <map>
#include <string>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInt.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlProgress.h"
#include "Vara/Ui/Scenes/ScnCinema.h"
#include "Vara/Ui/Scenes/ScnPersistent.h"
#include "Vara/Ui/Scenes/VaraLoad/ScnVaraLoad.h"
#include "Vara/Ui/UiRoot.h"
#include "tests/Engine/Controls/CtlTestSupport.h"

namespace {

// The frame layer's own messages, as it sends them.
void Send(uint32_t frameId, uint32_t msgId, void* in) { FrameMsgSend(FrameFromId(frameId), msgId, in, nullptr); }

// Presses that reached the fake cinematic, in order of arrival. SetUp empties it, and tests with
// several stages empty it again so that each comparison sees only its own presses.
std::vector<std::string> g_heard;

// Plays the cinematic's side of the scene: its commands write to g_heard, and its three answers
// are plain fields, to be set before the scene is created.
class CFakeCinematic final : public IScnCinematic {
public:
    // The scene's notify object while it is registered. Tests call through it to act as the
    // cinematic, and a null here shows that the scene has taken itself off.
    IScnCinematicNotify* listener = nullptr;
    bool top = true, hides = false, endsSequence = false;
    void AddListener(IScnCinematicNotify* notify) override { listener = notify; }
    void RemoveListener(IScnCinematicNotify* notify) override {
        // Only the current listener can empty the slot, so a late removal by an older scene leaves
        // a newer registration in place.
        if (listener == notify)
            listener = nullptr;
    }
    void Advance() override { g_heard.push_back("advance"); }
    void PressTop() override { g_heard.push_back("top"); }
    void PressCorner() override { g_heard.push_back("corner"); }
    bool HasTopButton() override { return top; }
    bool HidesButtons() override { return hides; }
    bool CornerEndsSequence() override { return endsSequence; }
};

// A global because the host's captureless lambda hands out its address. SetUp assigns a new value
// to the same object, so that address stays valid between tests.
CFakeCinematic g_cinematic;
// What the host answers for SCN_CINEMA_NO_BUTTONS_STRING, where null means the string was not
// given; the lambda answers null for other ids too.
const char16_t* g_string111 = nullptr;

class ScnCinemaTest : public CtlCodedTextTest {
protected:
    void SetUp() override {
        CtlCodedTextTest::SetUp();
        g_heard.clear();
        g_cinematic = CFakeCinematic{};
        g_string111 = nullptr;
        ScnCinemaHost host{};
        host.currentCinematic = [] { return static_cast<IScnCinematic*>(&g_cinematic); };
        host.commandLineString = [](uint32_t id) { return id == SCN_CINEMA_NO_BUTTONS_STRING ? g_string111 : nullptr; };
        // Insets 40 at the left and right and 20 at the top and bottom: a 1024 by 768 scene gets
        // {40, 20, 984, 748}, from which the corner button's place is checked.
        host.safeRect = [](float w, float h) { return Rect2f{40, 20, w - 40, h - 20}; };
        ScnCinemaSetHost(host);
        // Read before a scene exists, because a new scene hides the cursor; the tests compare
        // against this once their scenes are gone.
        m_cursorBefore = FrameGetCursorVisible();
    }
    void TearDown() override {
        // An empty host drops the hooks into this file's globals before the base fixture tears
        // down.
        ScnCinemaSetHost(ScnCinemaHost{});
        CtlCodedTextTest::TearDown();
    }
    uint32_t Make() {
        const uint32_t scene = FrameCreate(m_parent, 0, 10, ScnCinemaPlayProc, nullptr);
        // The layout expectations are worked out from this size, for example 512 as the middle of
        // the width.
        FrameSetPosSize(scene, Coord2f{0, 0}, Coord2f{1024, 768});
        return scene;
    }
    static void Step(uint32_t scene, float seconds) {
        // Time passes only as the seconds given here, so a test covers many seconds of fading
        // without waiting and with the same steps on each run.
        FrameUpdateRecord record{seconds, 0, 0};
        Send(scene, FRAME_MSG_UPDATE, &record);
    }
    static float Opacity(uint32_t scene, uint32_t code) { return FrameGetOpacity(FrameGetChild(scene, code)); }
    bool m_cursorBefore = true;
};

// Takes one scene through the whole cycle: hidden at the start, shown by a pointer move, held by a
// second move, faded out, then destroyed.
TEST_F(ScnCinemaTest, MovingThePointerShowsTheButtonsAtOnceAndTheyFadeTwoSecondsAfter) {
    const uint32_t scene = Make();
    // Asserted rather than expected, because the opacity checks below look up these two children.
    ASSERT_NE(FrameGetChild(scene, SCN_CINEMA_CHILD_TOP), 0u);
    ASSERT_NE(FrameGetChild(scene, SCN_CINEMA_CHILD_CORNER), 0u);
    EXPECT_NE(FrameGetChild(scene, SCN_CINEMA_CHILD_PERF), 0u);
    EXPECT_EQ(FrameGetChild(scene, SCN_CINEMA_CHILD_CONTINUE), 0u);
    EXPECT_EQ(Opacity(scene, SCN_CINEMA_CHILD_TOP), 0.0f);
    EXPECT_FALSE(FrameGetCursorVisible());

    Send(scene, FRAME_MSG_POINTER_MOVED, nullptr);
    EXPECT_TRUE(FrameGetCursorVisible());
    // A single 16 ms step has to bring the buttons to nearly full opacity; showing them is
    // immediate, and only hiding them takes time.
    Step(scene, 0.016f);
    EXPECT_GT(Opacity(scene, SCN_CINEMA_CHILD_TOP), 0.99f);
    EXPECT_GT(Opacity(scene, SCN_CINEMA_CHILD_CORNER), 0.99f);
    // Movement within the two seconds keeps them; then they fade.
    for (int i = 0; i < 18; ++i)
        Step(scene, 0.1f);
    // 1.8 s have gone by since the first move, so this one arrives just before the buttons would
    // start to fade and begins the two seconds again.
    Send(scene, FRAME_MSG_POINTER_MOVED, nullptr);
    for (int i = 0; i < 19; ++i)
        Step(scene, 0.1f);
    // 1.9 s after the second move but 3.7 s after the first: the buttons can still be here only if
    // the second move restarted the count.
    EXPECT_GT(Opacity(scene, SCN_CINEMA_CHILD_TOP), 0.99f);
    EXPECT_TRUE(FrameGetCursorVisible());
    // Takes the time since the last move from 1.9 s to 2.1 s. The cursor goes in this very step,
    // whereas the buttons are still fading seconds later.
    Step(scene, 0.2f);
    EXPECT_FALSE(FrameGetCursorVisible());
    for (int i = 0; i < 30; ++i)
        Step(scene, 0.1f);
    // Three seconds into the fade. The two bounds below accept any smooth curve that has passed
    // the halfway point without reaching zero.
    const float faded = Opacity(scene, SCN_CINEMA_CHILD_TOP);
    EXPECT_LT(faded, 0.5f);
    EXPECT_GT(faded, 0.0f);  // a smooth fade, not a cut
    for (int i = 0; i < 100; ++i)
        Step(scene, 0.1f);
    // After ten more seconds the opacity only has to be close to zero, which leaves room for a
    // fade that approaches zero without landing on it.
    EXPECT_LT(Opacity(scene, SCN_CINEMA_CHILD_CORNER), 0.01f);

    // The corner button sits 15 inside the safe top right, the top button centred.
    FrameArrangeRecord arrange{1024, 768, {0, 0, 1024, 768}};
    Send(scene, FRAME_MSG_ARRANGE, &arrange);
    const Rect2f corner = FrameGetRect(FrameGetChild(scene, SCN_CINEMA_CHILD_CORNER));
    // The safe area ends at 1024 - 40 = 984, and 15 less puts the button's right edge at 969.
    EXPECT_FLOAT_EQ(corner.x1, 1024 - 40 - 15);
    const Rect2f top = FrameGetRect(FrameGetChild(scene, SCN_CINEMA_CHILD_TOP));
    // Compares the middle of the button, so its own width does not matter.
    EXPECT_FLOAT_EQ((top.x0 + top.x1) / 2, 512);

    // Destroying the scene in the middle of a cinematic must both give the cursor back and take
    // its listener off.
    FrameDestroy(scene);
    EXPECT_EQ(FrameGetCursorVisible(), m_cursorBefore);  // shown again
    EXPECT_EQ(g_cinematic.listener, nullptr);
}

// Two separate sources can keep both buttons away, the command line string and HidesButtons, while
// HasTopButton decides about the top button alone.
TEST_F(ScnCinemaTest, StringOneHundredElevenAndTheCinematicsOwnAnswerKeepTheButtonsAway) {
    // The first three columns are what the scene is told, the last two which buttons it should
    // then have. In the last row the cinematic has no top button, which must not cost the scene
    // its corner button.
    const struct {
        const char16_t* string111;
        bool hides, top;
        bool topButton, cornerButton;
    } cases[] = {
        {u"1", false, true, false, false},
        {u"", false, true, true, true},  // an empty string is no string
        {nullptr, true, true, false, false},
        {nullptr, false, false, false, true},
    };
    for (const auto& c : cases) {
        g_string111 = c.string111;
        g_cinematic.hides = c.hides;
        g_cinematic.top = c.top;
        // The scene is made anew in each row, after the answers are in place, because the buttons
        // are looked for straight after creation.
        const uint32_t scene = Make();
        EXPECT_EQ(FrameGetChild(scene, SCN_CINEMA_CHILD_TOP) != 0, c.topButton);
        EXPECT_EQ(FrameGetChild(scene, SCN_CINEMA_CHILD_CORNER) != 0, c.cornerButton);
        // This child is made in every row: neither the string nor the cinematic's answers take it
        // away.
        EXPECT_NE(FrameGetChild(scene, SCN_CINEMA_CHILD_PERF), 0u);
        FrameDestroy(scene);
    }
    EXPECT_EQ(FrameGetCursorVisible(), m_cursorBefore);
}

// Covers both directions: the cinematic offers and withdraws the continue button through the
// listener, and the scene passes button and mouse presses to the cinematic until it ends.
TEST_F(ScnCinemaTest, PressesReachTheCinematicAndItsListenerSlotsMoveTheContinueButton) {
    const uint32_t scene = Make();
    ASSERT_EQ(g_cinematic.listener != nullptr, true);
    g_cinematic.listener->OnContinueOffered();
    const uint32_t next = FrameGetChild(scene, SCN_CINEMA_CHILD_CONTINUE);
    ASSERT_NE(next, 0u);
    // A second offer while the button exists must keep the same frame, not put another under the
    // same code.
    g_cinematic.listener->OnContinueOffered();
    EXPECT_EQ(FrameGetChild(scene, SCN_CINEMA_CHILD_CONTINUE), next);  // only one
    for (uint32_t code : {SCN_CINEMA_CHILD_TOP, SCN_CINEMA_CHILD_CONTINUE, SCN_CINEMA_CHILD_CORNER}) {
        // Built by hand as the child itself would send it, with the child's frame id and code, so
        // no click has to be aimed at a button.
        FrameNotifyRecord record{FrameGetChild(scene, code), code, 3, 0, nullptr, 0};
        Send(scene, FRAME_MSG_NOTIFY, &record);
    }
    FrameMouseRecord mouse{0, 0, 10, 10, 1, 1, 0};
    Send(scene, FRAME_MSG_MOUSE_DOWN, &mouse);
    mouse.button = 1;
    Send(scene, FRAME_MSG_MOUSE_DOWN, &mouse);
    // Four entries for five messages. The loop gives top, advance and corner in its own order, and
    // only one of the two mouse downs adds the last advance.
    EXPECT_EQ(g_heard, (std::vector<std::string>{"top", "advance", "corner", "advance"}));
    g_cinematic.listener->OnContinueWithdrawn();
    EXPECT_EQ(FrameGetChild(scene, SCN_CINEMA_CHILD_CONTINUE), 0u);
    // Once the cinematic ended the scene no longer reaches it.
    g_cinematic.listener->OnEnded();
    // The scene takes itself off while it is handling OnEnded, so from here on the listener must
    // not be called through.
    EXPECT_EQ(g_cinematic.listener, nullptr);
    g_heard.clear();
    // Sent with both button values, so the silence afterwards comes from the ended cinematic and
    // not from the choice of button.
    Send(scene, FRAME_MSG_MOUSE_DOWN, &mouse);
    mouse.button = 0;
    Send(scene, FRAME_MSG_MOUSE_DOWN, &mouse);
    EXPECT_TRUE(g_heard.empty());
    FrameDestroy(scene);
}

// Escape skips as the skip button does, through the frame layer's key
// routing; a repeat of a held key skips no more, and a scene without its
// skip button takes no key.
TEST_F(ScnCinemaTest, TheSkipKeyPressesTheSkipButtonWhileTheSceneShowsIt) {
    // Goes in through FrameDispatchInput instead of sending to the scene, so the key has to find
    // the scene by its registration. The parameters are in a different order from the record,
    // which holds the repeat before the modifiers.
    auto key = [](unsigned eventId, uint32_t code, uint32_t modifiers, uint32_t repeat) {
        FrameKeyRecord record{code, repeat, 0, modifiers};
        FrameDispatchInput(eventId, &record, sizeof(record));
    };
    const struct {
        const char16_t* string111;
        bool hides;
        // Two corner presses come out of four key downs when the button shows: the plain one and
        // the one with a modifier. The repeat and the other key add nothing.
        std::vector<std::string> heard;
    } cases[] = {
        {nullptr, false, {"corner", "corner"}},
        {nullptr, true, {}},
        {u"1", false, {}},
    };
    for (const auto& c : cases) {
        g_heard.clear();
        g_string111 = c.string111;
        g_cinematic.hides = c.hides;
        const uint32_t scene = Make();
        key(EVENT_KEY_DOWN, 9, 0, 0);
        key(EVENT_KEY_DOWN, 9, 0, 1);  // held: the repeat
        key(EVENT_KEY_UP, 9, 0, 0);
        key(EVENT_KEY_DOWN, 9, 0x2, 0);  // with Ctrl held
        key(EVENT_KEY_UP, 9, 0x2, 0);
        key(EVENT_KEY_DOWN, 32, 0, 0);  // another key (F1)
        key(EVENT_KEY_UP, 32, 0, 0);
        EXPECT_EQ(g_heard, c.heard) << (c.string111 ? "string 111" : c.hides ? "hidden" : "shown");
        FrameDestroy(scene);
    }
    // A destroyed scene keeps no registration.
    g_heard.clear();
    // No scene exists now, so a registration left behind would show up here as a press, or as a
    // call into a destroyed frame.
    key(EVENT_KEY_DOWN, 9, 0, 0);
    key(EVENT_KEY_UP, 9, 0, 0);
    EXPECT_TRUE(g_heard.empty());
}


// ---- the persistent scene ----

std::vector<std::string> g_web;
// The object the persistent scene registered with the development menu, or null when none is. The
// test calls it to act as the menu.
IScnDevMenuNotify* g_devMenu = nullptr;

TEST_F(ScnCinemaTest, TheFabricatorMenuRegistersItsToolOnceAndShowsItWithTheSearchedText) {
    g_web.clear();
    ScnPersistentHost host{};
    // One pointer records both halves of the registration: adding stores the object, removing
    // clears it.
    host.devRegister = [](IScnDevMenuNotify* notify, bool add) { g_devMenu = add ? notify : nullptr; };
    host.webUiRegisterTool = [](const char16_t* tool, const char16_t* module) {
        // Copying the range narrows each char16_t to a char, which keeps the text intact only for
        // plain ASCII names like those used here.
        g_web.push_back("register " + std::string(tool, tool + std::char_traits<char16_t>::length(tool)) + " " +
                        std::string(module, module + std::char_traits<char16_t>::length(module)));
    };
    host.webUiKnowsTool = [](const char16_t*) { return true; };
    host.webUiShowTool = [](const char16_t*, const ScnWebUiArgs& args) {
        // A missing argument is logged as a dash, so it fails the comparison below instead of
        // dereferencing null.
        const ScnWebUiValue* search = args.Get(u"searchStr");
        g_web.push_back("show " + std::to_string(args.Count()) + " " +
                        (search ? std::string(search->text.Str(), search->text.Str() + search->text.Length())
                                : std::string("-")));
    };
    ScnPersistentSetHost(host);
    const uint32_t scene = FrameCreate(m_parent, 0, 6, ScnPersistentProc, nullptr);
    ASSERT_NE(g_devMenu, nullptr);
    g_devMenu->OnDevMenu(SCN_DEV_MENU_ITEM_FABRICATOR, u"sword");
    g_devMenu->OnDevMenu(SCN_DEV_MENU_ITEM_FABRICATOR, u"shield");
    // Two menu choices give one registration and two shows. Each show carries exactly one
    // argument, the searched text.
    EXPECT_EQ(g_web, (std::vector<std::string>{"register tool_ItemFabricator ItemFabricator", "show 1 sword",
                                               "show 1 shield"}));
    FrameDestroy(scene);
    EXPECT_EQ(g_devMenu, nullptr);
    ScnPersistentSetHost(ScnPersistentHost{});
}

// ---- the game-load scene ----

struct CLoadState {
    // Looked up with operator[], so a flag that no test has set reads as false.
    std::map<uint32_t, bool> flags;
    bool finished = false;
    float fraction = 0;
    bool restricted = false;
    std::vector<std::string> meters;
    IScnVaraLoadCharNotify* listener = nullptr;
    // Counts additions only, so a scene that registers itself twice is noticed even though it
    // leaves a single listener.
    unsigned registrations = 0;
};
CLoadState g_load;

// The meters measure a row of them.
void MeterProc(const FrameMsgHeader* hdr, void* in, void* out) {
    // Answers the measuring itself with 200 by 32 and leaves the rest to the default. The 32 comes
    // back as the meters' height in the layout test.
    if (hdr->msgId == FRAME_MSG_MEASURE && in) {
        *static_cast<FrameMeasureRecord*>(in)->nativeSize = Coord2f{200, 32};
        return;
    }
    FrameDefaultProc(hdr, in, out);
}
void ImageProc(const FrameMsgHeader* hdr, void* in, void* out) { FrameDefaultProc(hdr, in, out); }

class ScnVaraLoadTest : public ScnCinemaTest {
protected:
    void SetUp() override {
        ScnCinemaTest::SetUp();
        g_load = CLoadState{};
        // Whether a first load has happened outlives a scene, so it is reset here; otherwise the
        // first-run test would depend on which tests ran before it.
        ScnVaraLoadResetFirstRun();
        ScnVaraLoadHost host{};
        host.commandLineFlag = [](uint32_t flag) { return g_load.flags[flag]; };
        // Map 1 is known but lacks the detail flag, map 0 is unknown though the record is still
        // filled, and other ids are detailed. The 77 is the art file that the art test looks for.
        host.findMap = [](uint32_t mapId, ScnVaraLoadMap* map) {
            *map = ScnVaraLoadMap{mapId, mapId == 1 ? 0u : SCN_VARA_LOAD_MAP_DETAILED, nullptr, u"Plains", 77, {3, 3}};
            return mapId != 0;
        };
        host.levelRestricted = [] { return g_load.restricted; };
        host.charRegister = [](IScnVaraLoadCharNotify* notify, bool add) {
            g_load.listener = add ? notify : nullptr;
            g_load.registrations += add ? 1 : 0;
        };
        host.mapInfoProc = MeterProc;
        host.imageProc = ImageProc;
        host.mapInfoSetMap = [](uint32_t, const ScnVaraLoadMap& map) {
            g_load.meters.push_back("map " + std::to_string(map.mapId));
        };
        host.loadFinished = [] { return g_load.finished; };
        host.loadFraction = [] { return g_load.fraction; };
        ScnVaraLoadSetHost(host);
    }
    void TearDown() override {
        ScnVaraLoadSetHost(ScnVaraLoadHost{});
        ScnCinemaTest::TearDown();
    }
    uint32_t Load(uint32_t mapId) {
        const uint32_t scene = FrameCreate(m_parent, 0, 10, ScnVaraLoadProc, nullptr);
        FrameSetPosSize(scene, Coord2f{0, 0}, Coord2f{1024, 768});
        // The scene learns its map only from this broadcast, after it has been created and sized,
        // so a load is always these three steps in this order.
        FrameBroadcastMsg(SCN_MSG_MAP_LOAD_STARTED, &mapId, nullptr);
        return scene;
    }
    static bool Shown(uint32_t scene, uint32_t code) {
        const uint32_t child = FrameGetChild(scene, code);
        // A child that does not exist counts as not shown. A false result therefore does not tell
        // hidden from missing; tests that care also check FrameGetChild.
        return child && FrameIsShown(child);
    }
};

// Separates having a child from showing it: under the restriction the icon and the meter of a
// detailed map exist but stay hidden.
TEST_F(ScnVaraLoadTest, AMapWithoutTheDetailFlagHasNoIconAndNoMeter) {
    const struct {
        uint32_t mapId;
        bool restricted;
        bool icon, meter, shown;
    } cases[] = {
        {1, false, false, false, false},
        {2, false, true, true, true},
        {2, true, true, true, false},  // a character below the restriction's level
    };
    for (const auto& c : cases) {
        g_load.restricted = c.restricted;
        const uint32_t scene = Load(c.mapId);
        EXPECT_EQ(FrameGetChild(scene, SCN_VARA_LOAD_CHILD_ICON) != 0, c.icon) << c.mapId;
        EXPECT_EQ(FrameGetChild(scene, SCN_VARA_LOAD_CHILD_MAP_INFO) != 0, c.meter) << c.mapId;
        EXPECT_EQ(Shown(scene, SCN_VARA_LOAD_CHILD_ICON), c.shown) << c.mapId;
        for (uint32_t code : {SCN_VARA_LOAD_CHILD_NAME, SCN_VARA_LOAD_CHILD_PROGRESS, SCN_VARA_LOAD_CHILD_SPINNER,
                              SCN_VARA_LOAD_CHILD_PROGRESS_TEXT, SCN_VARA_LOAD_CHILD_LOAD_INFO,
                              SCN_VARA_LOAD_CHILD_HINT})
            EXPECT_NE(FrameGetChild(scene, code), 0u) << code;
        EXPECT_EQ(FrameGetState(scene) & FRAME_STATE_EXCLUDABLE, 0u);
        // While the map loads the meter shows, unless the character is below
        // the restriction's level.
        FrameUpdateRecord record{0.1f, 0, 0};
        Send(scene, FRAME_MSG_UPDATE, &record);
        EXPECT_EQ(Shown(scene, SCN_VARA_LOAD_CHILD_MAP_INFO), c.shown) << c.mapId;
        FrameDestroy(scene);
    }
}

// The scene listens to the character context while it lives: the meters
// count again when the controlled character comes, and stand under the
// map's name where the bar comes once the map is in.
TEST_F(ScnVaraLoadTest, TheMetersCountAgainWhenTheCharacterComesAndStandUnderTheName) {
    const uint32_t scene = Load(2);
    ASSERT_NE(g_load.listener, nullptr);
    // Loading sets the map on the meters once by itself; the character change then sets the same
    // map a second time.
    EXPECT_EQ(g_load.meters, (std::vector<std::string>{"map 2"}));
    g_load.listener->OnCharacterChanged();
    EXPECT_EQ(g_load.meters, (std::vector<std::string>{"map 2", "map 2"}));
    Update();
    const Rect2f name = FrameGetRect(FrameGetChild(scene, SCN_VARA_LOAD_CHILD_NAME));
    const Rect2f meters = FrameGetRect(FrameGetChild(scene, SCN_VARA_LOAD_CHILD_MAP_INFO));
    // The height MeterProc answered, which shows that the scene lays the meters out by their
    // measured size.
    EXPECT_FLOAT_EQ(meters.y1 - meters.y0, 32.0f);
    EXPECT_FLOAT_EQ((meters.x0 + meters.x1) / 2, 512.0f) << "centred";
    EXPECT_LE(meters.y1, name.y0) << "below the name (y grows upward)";
    const Rect2f bar = FrameGetRect(FrameGetChild(scene, SCN_VARA_LOAD_CHILD_PROGRESS));
    EXPECT_FLOAT_EQ(meters.y1, bar.y1) << "where the bar comes once the map is in";
    FrameDestroy(scene);
    EXPECT_EQ(g_load.listener, nullptr);
    // Still one registration: the character change made the meters count again without registering
    // the scene anew.
    EXPECT_EQ(g_load.registrations, 1u);
}

TEST_F(ScnVaraLoadTest, AMapTheContentDoesNotKnowIsLoggedAndLeavesTheSceneWithoutItsChildren) {
    // The counter is compared with its earlier value because other checks may have raised it
    // before this test.
    const unsigned failures = DataCheckGetFailures();
    const uint32_t scene = Load(0);
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);
    EXPECT_EQ(FrameGetChild(scene, SCN_VARA_LOAD_CHILD_NAME), 0u);
    EXPECT_EQ(FrameGetChild(scene, SCN_VARA_LOAD_CHILD_PROGRESS), 0u);
    FrameUpdateRecord record{0.1f, 0, 0};
    // A finished load would normally bring up the bar. Here there is none, so the update has to
    // cope with missing children.
    g_load.finished = true;
    Send(scene, FRAME_MSG_UPDATE, &record);  // nothing to show, nothing breaks
    EXPECT_NE(FrameGetChild(scene, SCN_VARA_LOAD_CHILD_HINT), 0u);
    FrameDestroy(scene);
}

TEST_F(ScnVaraLoadTest, TheBarAppearsOnceTheMapIsInAndStaysWithTheViewsFraction) {
    const uint32_t scene = Load(2);
    const uint32_t bar = FrameGetChild(scene, SCN_VARA_LOAD_CHILD_PROGRESS);
    FrameUpdateRecord record{0.1f, 0, 0};
    Send(scene, FRAME_MSG_UPDATE, &record);
    EXPECT_FALSE(Shown(scene, SCN_VARA_LOAD_CHILD_PROGRESS));
    EXPECT_FALSE(Shown(scene, SCN_VARA_LOAD_CHILD_PROGRESS_TEXT));
    EXPECT_TRUE(Shown(scene, SCN_VARA_LOAD_CHILD_MAP_INFO));
    // Finishing swaps the two: the bar shows and the meters, which stood in its place, go.
    g_load.finished = true;
    g_load.fraction = 0.25f;
    Send(scene, FRAME_MSG_UPDATE, &record);
    EXPECT_TRUE(Shown(scene, SCN_VARA_LOAD_CHILD_PROGRESS));
    EXPECT_FALSE(Shown(scene, SCN_VARA_LOAD_CHILD_MAP_INFO));
    EXPECT_FLOAT_EQ(CtlProgressGetRatio(bar), 0.25f);
    // The latch holds even when the view reports the load unfinished again.
    g_load.finished = false;
    g_load.fraction = 0.5f;
    Send(scene, FRAME_MSG_UPDATE, &record);
    EXPECT_TRUE(Shown(scene, SCN_VARA_LOAD_CHILD_PROGRESS));
    // Only the showing is latched. The ratio goes on following the host, here from 0.25 to 0.5.
    EXPECT_FLOAT_EQ(CtlProgressGetRatio(bar), 0.5f);
    FrameDestroy(scene);
}

TEST_F(ScnVaraLoadTest, TheFirstRunTextShowsOnlyForTheFirstLoadOfTheProcess) {
    g_load.flags[SCN_VARA_LOAD_FLAG_FIRST_RUN] = true;
    const uint32_t first = Load(2);
    EXPECT_TRUE(Shown(first, SCN_VARA_LOAD_CHILD_FIRST_RUN));
    FrameDestroy(first);
    const uint32_t second = Load(2);
    // The flag is still set; only the earlier load in the same process keeps the text away.
    EXPECT_FALSE(Shown(second, SCN_VARA_LOAD_CHILD_FIRST_RUN));
    FrameDestroy(second);
    g_load.flags[SCN_VARA_LOAD_FLAG_FIRST_RUN] = false;
    const uint32_t without = Load(2);
    EXPECT_EQ(FrameGetChild(without, SCN_VARA_LOAD_CHILD_FIRST_RUN), 0u);
    FrameDestroy(without);
}

TEST_F(ScnVaraLoadTest, TheArtIsTwoToOneBelowTheLayoutAndItsFourEdgesOverlapIt) {
    // In the first case a width of 1024 gives a height of 512, and half of the remaining 256 puts
    // it at 128 to 640. In the second only 300 of height is left above 100, so the width is 600,
    // from 212 to 812.
    const struct {
        Rect2f scene;
        float layout;
        Rect2f art;
    } cases[] = {
        {{0, 0, 1024, 768}, 0, {0, 128, 1024, 640}},        // width bound, centred
        {{0, 0, 1024, 400}, 75, {212, 100, 812, 400}},      // height bound, below the layout's 100
        {{0, 0, 100, 20}, 0, {0, 0, 0, 0}},                 // no room below the layout
    };
    for (const auto& c : cases) {
        const Rect2f art = ScnVaraLoadArtRect(c.scene, c.layout);
        EXPECT_FLOAT_EQ(art.x0, c.art.x0);
        EXPECT_FLOAT_EQ(art.y0, c.art.y0);
        EXPECT_FLOAT_EQ(art.x1, c.art.x1);
        EXPECT_FLOAT_EQ(art.y1, c.art.y1);
    }
    const uint32_t scene = Load(2);
    FrameContentRecord content{{1024, 768}, {0, 0, 1024, 768}, 0, 0};
    Send(scene, FRAME_MSG_CONTENT, &content);
    uint32_t count = 0;
    const CtlArtPiece* pieces = CtlArtGetPieces(scene, &count);
    // Asserted because the checks below index up to the fifth piece.
    ASSERT_EQ(count, 5u);  // the map's art and four edges
    EXPECT_EQ(pieces[0].layer, 1u);
    EXPECT_EQ(pieces[0].files[0], 77u);
    for (unsigned i = 1; i < 5; ++i) {
        EXPECT_EQ(pieces[i].layer, 2u);
        EXPECT_EQ(pieces[i].files[0], 0x010309F4u);
    }
    // The edges stand 12 outside the art: left, right, bottom, top.
    EXPECT_FLOAT_EQ(pieces[1].rect.x0, pieces[0].rect.x0 - 12);
    EXPECT_FLOAT_EQ(pieces[2].rect.x1, pieces[0].rect.x1 + 12);
    EXPECT_FLOAT_EQ(pieces[4].rect.y0, pieces[0].rect.y0 - 12);
    // Starting 12 outside the art, a thickness of 32 leaves 20 lying over it.
    EXPECT_FLOAT_EQ(pieces[4].rect.y1 - pieces[4].rect.y0, 32);
    FrameDestroy(scene);
}

}  // namespace
