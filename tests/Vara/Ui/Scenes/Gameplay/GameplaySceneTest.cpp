// The gameplay scene: its parts and children, routing, layout, what it does
// on the game's notifications, and keys, bindings and the action camera.

#include <gtest/gtest.h>

#include "Core/Basics/DataCheck.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInt.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/Ui/Scenes/Gameplay/GameplayTestSupport.h"

namespace {

// A part of another module: records what the scene hands it.
struct CRecordingPart final : GpPart {
    // Needs are counts of child codes, layers and timer codes in that order, as the range cases
    // further down show. This part asks for one child code and one layer, and for no timer.
    CRecordingPart() : GpPart({1, 1, 0}) {}
    // Returning false leaves the notification open: the scene still sets its own chat flag after
    // this part has seen the code.
    bool OnChildNotify(const FrameNotifyRecord& record) override {
        notified.push_back(record.childCode);
        return false;
    }
    void OnNotify(const GpNotification& note) override { notes.push_back(note.kind); }
    // The value is non-zero only for the action camera question and only while blocks is set.
    // Other queries get 0.
    uint64_t OnQuery(uint32_t query) const override { return query == GP_QUERY_BLOCKS_ACTION_CAMERA && blocks; }
    std::vector<uint32_t> notified, notes;
    bool blocks = false;
};
// Overwritten each time MakePvp runs, so it points at the part of the scene made last. Tests only
// look through it and never free the part.
CRecordingPart* g_pvp = nullptr;
GpPart* MakePvp() { return g_pvp = MemNew<CRecordingPart>(MemCategoryGetUI()); }

// A part of another module with a frame's work: counts its updates.
struct CUpdatingPart final : GpPart {
    // Asks for no codes of any kind, so the updates it counts do not depend on holding a range.
    CUpdatingPart() : GpPart({0, 0, 0}) {}
    void OnUpdate(float) override { ++updates; }
    unsigned updates = 0;
};
CUpdatingPart* g_wvw = nullptr;
GpPart* MakeWvw() { return g_wvw = MemNew<CUpdatingPart>(MemCategoryGetUI()); }

// A part needing more than the scene gives it.
struct CGreedyPart final : GpPart {
    // Takes its needs from the test, so that one type can fail the check on children, layers or
    // timers in turn.
    explicit CGreedyPart(GpPartNeeds needs) : GpPart(needs) {}
};

}  // namespace

// ---- frame ----

TEST_F(GameplaySceneTest, PartsGetTheirRangesAndOtherModulesPartsTheirSlot) {
    // The maker has to be in place before MakeScene, since the part is expected in its slot as
    // soon as the scene stands.
    GpPartSetMaker(GP_PART_PVP, MakePvp);
    MakeScene();
    struct Case {
        GpPartSlot slot;
        uint32_t childFirst, childTerm, layerFirst, timerTerm;
    };
    // A term is one past the last code: the reward part's 40 to 41 is a single child code, while
    // the announcement part's 200049 to 300049 holds 100000. A part without timers has a timer
    // term of 0.
    for (const Case& c : {Case{GP_PART_ANNOUNCEMENT, 200049, 300049, 700043, 0},
                          Case{GP_PART_MOUSE, 500052, 600052, 0, 100000}, Case{GP_PART_REWARD, 40, 41, 400031, 0},
                          Case{GP_PART_WORLD_TRIMMING, 1000057, 1100057, 100003, 0},
                          Case{GP_PART_PVP, 700054, 800054, 300030, 0}}) {
        const GpPart* part = GameplaySceneGetPart(c.slot);
        ASSERT_TRUE(part) << c.slot;
        EXPECT_EQ(part->SceneFrame(), m_scene);
        EXPECT_EQ(part->Ranges().childFirst, c.childFirst) << c.slot;
        EXPECT_EQ(part->Ranges().childTerm, c.childTerm) << c.slot;
        EXPECT_EQ(part->Ranges().layerFirst, c.layerFirst) << c.slot;
        EXPECT_EQ(part->Ranges().timerTerm, c.timerTerm) << c.slot;
    }
    // Slots nobody builds stay empty; the scene works without them.
    EXPECT_EQ(GameplaySceneGetPart(GP_PART_DOWNED), nullptr);
    // Child notifications reach a hosted part, and so do game notices.
    Notify(GP_CHILD_CHAT, 6, 1);
    // The whole vector is compared, so this also shows that no other child notification reached
    // the part since it was made.
    EXPECT_EQ(g_pvp->notified, std::vector<uint32_t>{GP_CHILD_CHAT});
    EXPECT_TRUE(GameplaySceneFlags() & GP_FLAG_CHAT_OPEN);
    const GpNotification down{GP_NOTIFY_CHARACTER_DOWNED, 5, 0, nullptr};
    Event(GP_EVENT_PARTS, 0, 0, 0, &down);
    EXPECT_EQ(g_pvp->notes, std::vector<uint32_t>{GP_NOTIFY_CHARACTER_DOWNED});
}

// A part with a frame's work is updated every frame; one that keeps the
// default update is marked by its first and left alone after it.
TEST_F(GameplaySceneTest, PartsWithoutAFramesWorkAreUpdatedOnce) {
    GpPartSetMaker(GP_PART_PVP, MakePvp);
    GpPartSetMaker(GP_PART_WVW, MakeWvw);
    MakeScene();
    ASSERT_TRUE(g_pvp && g_wvw);
    // Read after MakeScene as a baseline. Only the three steps below are counted, whatever updates
    // the making of the scene already caused.
    const unsigned before = g_wvw->updates;
    for (int i = 0; i < 3; ++i)
        Step(0.016f);
    EXPECT_EQ(g_wvw->updates, before + 3);
    EXPECT_TRUE(g_wvw->Updates());
    EXPECT_FALSE(g_pvp->Updates());
}

TEST_F(GameplaySceneTest, PartRangesAreCheckedAtInitialisation) {
    {
        // Exactly enough is enough.
        GpMouse mouse;
        // The six numbers are first and term for children, layers and timers. Here that gives the
        // codes 10 and 11, no layer and the single timer code 3, which is just what the mouse part
        // needs.
        mouse.Initialize(m_parent, GpPartRanges{10, 12, 0, 0, 3, 4});
        EXPECT_EQ(mouse.SceneFrame(), m_parent);
    }
    struct Case {
        GpPartNeeds needs;
        GpPartRanges ranges;
        const char* text;
    };
    // Each case falls short in one kind only. Three children do not fit in 10 to 12, which holds
    // two; two layers do not fit in 5 to 6, which holds one; and the timer range 4 to 4 is empty.
    // The text names the check that must fire, so a failure of another kind does not pass.
    for (const Case& c : {Case{{3, 0, 0}, {10, 12, 0, 0, 0, 0}, "CHILDREN <= "},
                          Case{{0, 2, 0}, {0, 0, 5, 6, 0, 0}, "LAYERS <= "},
                          Case{{0, 0, 1}, {0, 0, 0, 0, 4, 4}, "allocatedTimerCodesFirst < allocatedTimerCodesTerm"}}) {
        CGreedyPart part(c.needs);
        EXPECT_ASSERTION(part.Initialize(m_parent, c.ranges), c.text);
    }
    GpMouse twice;
    twice.Initialize(m_parent, GpPartRanges{10, 12, 0, 0, 3, 4});
    // The ranges are the same as in the first call, yet the second call asserts: a part belongs to
    // one scene frame, and a frame id already set is refused whatever the arguments.
    EXPECT_ASSERTION(twice.Initialize(m_parent, GpPartRanges{10, 12, 0, 0, 3, 4}), "!m_sceneFrameId");
}

namespace {
// The team frames record the PvP team they are handed.
std::vector<uint64_t> g_teamsHanded;
// Notes the team and then passes the message on, so that the frame otherwise behaves like an
// ordinary test panel. A team message without data is not recorded.
void TeamPanelProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == GP_MSG_PARTY_SET_TEAM && in)
        g_teamsHanded.push_back(*static_cast<const uint64_t*>(in));
    GpTestPanelProc(hdr, in, out);
}
}  // namespace

TEST_F(GameplaySceneTest, ChildrenFollowTheRegistryAndTheMarkedRegion) {
    GameplaySetPanel(GP_CHILD_SURVEY, nullptr);
    GameplaySetPanel(GP_PANEL_HUD_CLOCK, UiTestOtherPageProc);
    GameplaySetPanel(GP_CHILD_TEAM1, TeamPanelProc);
    GameplaySetPanel(GP_CHILD_TEAM2, TeamPanelProc);
    // The list is a global and outlives a scene. Cleared here, it must end up as exactly one team,
    // which also shows that the first scene handed out none.
    g_teamsHanded.clear();
    m_game.teams[1] = 11;  // teams outside a map of the other mode show no frames
    MakeScene();
    EXPECT_TRUE(Child(GP_CHILD_COMPASS));
    EXPECT_FALSE(Child(GP_CHILD_SURVEY));  // no panel: left out
    EXPECT_TRUE(FrameHasClass(Child(GP_CHILD_HUD), GpTestPanelProc));
    EXPECT_EQ(FrameGetDepth(Child(GP_CHILD_CHAT)), 200012);
    EXPECT_FALSE(Child(GP_CHILD_TEAM1));
    auto* trims = static_cast<GpWorldTrimming*>(GameplaySceneGetPart(GP_PART_WORLD_TRIMMING));
    EXPECT_FALSE(trims->WorldOn());
    DestroyScene();

    // Both settings are changed while no scene stands, because the choice of children is examined
    // on a newly made one.
    m_game.marked = true;
    m_game.otherMode = true;
    MakeScene();
    EXPECT_FALSE(Child(GP_CHILD_COMPASS));
    EXPECT_TRUE(FrameHasClass(Child(GP_CHILD_HUD), UiTestOtherPageProc));
    // One frame for each team of the PvP game, handed its team.
    EXPECT_TRUE(Child(GP_CHILD_TEAM1));
    EXPECT_FALSE(Child(GP_CHILD_TEAM2));
    EXPECT_EQ(g_teamsHanded, std::vector<uint64_t>{11});
    // Fetched again, because the earlier pointer belonged to the scene just destroyed.
    trims = static_cast<GpWorldTrimming*>(GameplaySceneGetPart(GP_PART_WORLD_TRIMMING));
    EXPECT_TRUE(trims->WorldOn() && trims->DamageOn());
    // Five trims in their range, depths inside theirs.
    for (uint32_t raw = 0; raw < 5; ++raw)
        EXPECT_TRUE(Child(1000057 + raw)) << raw;
    // The last of the five trims lies at 100003, which is the first layer of the trimming part's
    // range. Depths therefore do not simply count up with the child codes.
    EXPECT_EQ(FrameGetDepth(Child(1000057 + 4)), 100003);
}

TEST_F(GameplaySceneTest, MapInfoStaysHiddenWhateverArrives) {
    MakeScene();
    const uint32_t info = Child(GP_CHILD_MAP_INFO);
    ASSERT_TRUE(info);
    // The frame is forced visible so that the scene has something to undo. The notification must
    // hide it at once, without a step in between; the second round below shows that a frame update
    // alone does so too.
    FrameShow(info, true);
    FrameSetOpacity(info, 1);
    Notify(GP_CHILD_MAP_INFO, 3);
    EXPECT_FALSE(FrameIsShown(info));
    FrameShow(info, true);
    Step(0.1f);
    EXPECT_FALSE(FrameIsShown(info));
    EXPECT_EQ(FrameGetOpacity(info), 0.0f);
}

TEST_F(GameplaySceneTest, KeptActionCameraBitsSurviveRecreation) {
    MakeScene();
    // The first scene of a process starts with the action camera off.
    EXPECT_TRUE(GameplaySceneFlags() & GP_FLAG_ACTION_CAMERA_OFF);
    Event(GP_EVENT_BINDING, 18, 1);  // toggle on: clears the off bit
    Event(GP_EVENT_VIEW_SUSPEND, 1);
    // Masked to the three bits under test. After switching on and suspending, the off bit is clear
    // and the other two are set.
    const uint32_t kept = GameplaySceneFlags() & (GP_FLAG_ACTION_CAMERA_OFF | 0x800 | 0x1000);
    EXPECT_EQ(kept, 0x800u | 0x1000u);
    DestroyScene();
    // Compared without a mask: nothing but these bits may be carried from one scene to the next,
    // although the scene has other flags.
    EXPECT_EQ(GameplayKeptFlags(), kept);
    MakeScene();
    EXPECT_EQ(GameplaySceneFlags() & (GP_FLAG_ACTION_CAMERA_OFF | 0x800 | 0x1000), kept);
    // Resuming restores the off bit as it was before the suspension.
    Event(GP_EVENT_VIEW_SUSPEND, 0);
    EXPECT_FALSE(GameplaySceneFlags() & GP_FLAG_ACTION_CAMERA_OFF);
}

TEST_F(GameplaySceneTest, AnUnhandledTimerIdAsserts) {
    MakeScene();
    // 200049 lies beyond the mouse part's timer range, which ends at 100000. An id that nobody
    // takes has to assert rather than be dropped silently.
    FrameTimerRecord record{200049, 0};
    EXPECT_ASSERTION(Send(FRAME_MSG_TIMER, &record),
                     "CGameplaySceneFrame::OnFrameTimer(msg) not handled.");
}

TEST_F(GameplaySceneTest, ExtendedMessagesShowNamesAndOpenTheWorldMap) {
    MakeScene();
    uint32_t flag = 0;
    FrameSendMsg(m_scene, GP_MSG_CONVERSATION_NAMES, &flag, nullptr);
    EXPECT_FALSE(FrameIsShown(Child(GP_CHILD_NAMES)));
    flag = 1;
    FrameSendMsg(m_scene, GP_MSG_CONVERSATION_NAMES, &flag, nullptr);
    EXPECT_TRUE(FrameIsShown(Child(GP_CHILD_NAMES)));
    // The flag is still 1 from the message before, so this asks for the map to be opened.
    FrameSendMsg(m_scene, GP_MSG_WORLD_MAP, &flag, nullptr);
    EXPECT_EQ(FrameGetDepth(Child(GP_CHILD_WORLD_MAP)), 300029);
}

// ---- layout ----

TEST_F(GameplaySceneTest, TheAlertTrayNeverRisesAboveThreeHundredBelowTheSafeTop) {
    g_gpPanelSizes[GP_CHILD_TRAY_UPDATE] = Coord2f{100, 40};
    for (float height : {500.0f, 768.0f, 2000.0f}) {
        // The safe area is set before the scene is made, and each height gets a scene of its own
        // so that no earlier layout carries over.
        m_game.safe = Rect2f{0, 0, 1024, height};
        MakeScene();
        Step(0);
        const Rect2f tray = FrameGetRect(Child(GP_CHILD_TRAY_UPDATE));
        // The tray is 40 high, so the first term centres it at three quarters of the height. At
        // 500 the terms are 355 and 200, at 768 they are 556 and 468, and the limit wins both
        // times. At 2000 they are 1480 and 1700, and the centred place wins. The two meet at a
        // height of 1120.
        const float expected = std::min(0.75f * height - 20, height - 300);
        EXPECT_FLOAT_EQ(tray.y0, expected) << height;
        EXPECT_LE(tray.y0, height - 300) << height;
        // Child 0 sits on it, child 1 under it.
        EXPECT_FLOAT_EQ(FrameGetRect(Child(GP_CHILD_TRAY_BANNER)).y0, tray.y1) << height;
        EXPECT_FLOAT_EQ(FrameGetRect(Child(GP_CHILD_TRAY_FEEDBACK)).y1, tray.y0) << height;
        DestroyScene();
    }
}

TEST_F(GameplaySceneTest, AChatInputTallerThanItsAreaGetsExactlyTheArea) {
    g_gpPanelSizes[GP_CHILD_HUD] = Coord2f{1024, 60};   // H = 60: L = 97
    g_gpPanelSizes[GP_CHILD_HUD2] = Coord2f{300, 100};  // top left: U = 668 - 20
    g_gpPanelSizes[GP_CHILD_CHAT] = Coord2f{400, 900};
    for (bool open : {false, true}) {
        m_game.chatOpen = open;
        MakeScene();
        Step(0);
        const Rect2f chat = FrameGetRect(Child(GP_CHILD_CHAT));
        // The area runs from 97, which is the HUD's 60 plus 37, up to 648, which is 768 less the
        // 100 of the second HUD panel and less 20. The panel asks for 900 and gets the 551 in
        // between, with the input open or closed.
        EXPECT_FLOAT_EQ(chat.y1 - chat.y0, 648 - 97) << open;
        EXPECT_FLOAT_EQ(open ? chat.y1 : chat.y0, open ? 648 : 97) << open;
        DestroyScene();
    }
}

TEST_F(GameplaySceneTest, WithoutACompassMapInfoSitsInTheRightStrip) {
    m_game.marked = true;
    g_gpPanelSizes[GP_CHILD_MAP_INFO] = Coord2f{10, 30};
    MakeScene();
    Step(0);
    const Rect2f info = FrameGetRect(Child(GP_CHILD_MAP_INFO));
    EXPECT_FLOAT_EQ(info.x1, 1024);
    // The panel is 10 wide and its right edge is at 1024, so its left edge may not lie further in
    // than 1014.
    EXPECT_GE(info.x0, 1014);
    // The anchor points of the HUD are set.
    EXPECT_FLOAT_EQ(m_game.anchors[1].x, 1024 - 15);
    EXPECT_FLOAT_EQ(m_game.anchors[8].x, 256);
}

TEST_F(GameplaySceneTest, TheCompassTakesItsCornerAndPushesTheBand) {
    g_gpPanelSizes[GP_CHILD_MAP_INFO] = Coord2f{10, 30};
    g_gpPanelSizes[GP_CHILD_TRAVEL] = Coord2f{50, 20};
    struct Case {
        bool top, expanded;
        Rect2f compass;
        float travelBottom;
    };
    // At a height of 768 the compass is at most 170 high; 200 wide it fits.
    // Below, the map-info anchor's buttons (20 high) stand on its top edge
    // and the travel button goes above them, where it can be clicked.
    for (const Case& c : {Case{false, false, {824, 37, 1024, 207}, 237}, Case{true, false, {824, 598, 1024, 768}, 30},
                          Case{false, true, {662, 37, 1024, 207}, 237}}) {
        m_game.compassTop = c.top;
        m_game.compassExpanded = c.expanded;
        MakeScene();
        // The compass is collapsed to nothing and the arrangement invalidated, so the rectangle
        // read below must come from the scene's layout and not from what the frame had before.
        FrameSetPosSize(Child(GP_CHILD_COMPASS), Coord2f{0, 0}, Coord2f{0, 0});
        FrameInvalidateArrange(m_scene);
        Step(0);
        const Rect2f compass = FrameGetRect(Child(GP_CHILD_COMPASS));
        EXPECT_FLOAT_EQ(compass.x0, c.compass.x0) << c.top << c.expanded;
        EXPECT_FLOAT_EQ(compass.y0, c.compass.y0) << c.top << c.expanded;
        EXPECT_FLOAT_EQ(compass.y1, c.compass.y1) << c.top << c.expanded;
        // The bottom band starts above the compass (bottom) or 20 up (top).
        const Rect2f travel = FrameGetRect(Child(GP_CHILD_TRAVEL)), anchor = FrameGetRect(Child(GP_CHILD_MAP_INFO_ANCHOR));
        EXPECT_FLOAT_EQ(travel.y0, c.travelBottom) << c.top << c.expanded;
        // Two rectangles overlap when their spans cross on both axes. The comparisons are strict,
        // so edges that merely touch do not count.
        const bool overlap = travel.x0 < anchor.x1 && anchor.x0 < travel.x1 && travel.y0 < anchor.y1 && anchor.y0 < travel.y1;
        EXPECT_FALSE(overlap) << c.top << c.expanded;
        // The anchor keeps left of the compass's button column (its 32-unit
        // buttons), which its image, straddling the compass's edge, would
        // cover.
        EXPECT_FLOAT_EQ(anchor.x1, c.compass.x1 - 32) << c.top << c.expanded;
        DestroyScene();
    }
}

// ---- notifications ----

TEST_F(GameplaySceneTest, FollowsTheControlledCharacterAndDropsItsListenersForNone) {
    m_game.character = 5;
    m_game.player = 6;
    MakeScene();
    ASSERT_GE(m_game.calls.size(), 2u);
    // Only the first two calls are compared, since making the scene may log more. The order
    // matters: the character's listener is added before the player's.
    EXPECT_EQ(std::vector<std::string>(m_game.calls.begin(), m_game.calls.begin() + 2),
              (std::vector<std::string>{"listen 5", "listen 6"}));
    EXPECT_EQ(GameplayScenePlayer(), 6u);
    m_game.calls.clear();
    m_game.character = 0;
    // The event carries the character 5, but the game now reports none. The scene must end with 0,
    // so it takes the current character from the game and not from the event.
    Event(GP_EVENT_CHARACTER_CHANGED, 5);
    EXPECT_EQ(m_game.Count("unlisten 5"), 1u);
    EXPECT_EQ(m_game.Count("unlisten 6"), 1u);
    EXPECT_EQ(GameplaySceneCharacter(), 0u);
    EXPECT_EQ(GameplayScenePlayer(), 0u);
    // Player events without a player change nothing.
    Event(GP_EVENT_PLAYER_GOING);
    EXPECT_TRUE(GameplaySceneFlags() & GP_FLAG_NOTIFICATIONS_REGISTERED);
}

TEST_F(GameplaySceneTest, TheHudBlendAndTheWorldViewFollowThePlayer) {
    m_game.character = 5;
    m_game.player = 6;
    m_game.states[0] = true;  // alive
    m_game.states[3] = true;
    m_game.blend = 0.25f;
    m_game.blend6 = 0.5f;
    MakeScene();
    EXPECT_FLOAT_EQ(FrameGetOpacity(Child(GP_CHILD_OBJECTIVES)), 0.5f);
    // The party fades against the blend: 1 - 0.25 gives 0.75, and the full blend set at the end
    // gives 0. The objectives follow the second value, blend6.
    EXPECT_FLOAT_EQ(FrameGetOpacity(Child(GP_CHILD_PARTY)), 0.75f);
    EXPECT_TRUE(FrameIsShown(Child(GP_CHILD_HUD)));
    m_game.calls.clear();
    m_game.movementMode = 2;
    m_game.optionLock = true;
    Event(GP_EVENT_PLAYER_OPTIONS);
    EXPECT_FALSE(FrameIsShown(Child(GP_CHILD_HUD)));
    // The exact list fixes the order as well: five options go off first and option 15 comes on
    // last.
    EXPECT_EQ(m_game.calls, (std::vector<std::string>{"option 3 off", "option 1 off", "option 10 off", "option 12 off",
                                                      "option 13 off", "option 15 on"}));
    m_game.blend = 1;
    Event(GP_EVENT_HUD_ANIMATION);
    EXPECT_FLOAT_EQ(FrameGetOpacity(Child(GP_CHILD_PARTY)), 0.0f);
}

TEST_F(GameplaySceneTest, WindowTypesOpenTheirPanels) {
    MakeScene();
    struct Case {
        uint32_t type;
        std::vector<std::string> calls;
    };
    const GpCraftData craft{4, 300};
    // Types 10 and 12 lead to the same dialog on different pages. Type 1 and the unknown 99 must
    // log nothing at all.
    for (const Case& c : {Case{0, {"open 15"}}, Case{1, {}}, Case{2, {"open 18"}}, Case{10, {"commerce 3"}},
                          Case{12, {"commerce 0"}}, Case{7, {"web 0"}}, Case{13, {"open 21", "refresh 6"}},
                          Case{99, {}}}) {
        m_game.calls.clear();
        Event(GP_EVENT_OPEN_WINDOW, c.type);
        EXPECT_EQ(m_game.calls, c.calls) << c.type;
    }
    // An open dialog is refreshed first; closing closes only what is open.
    m_game.SetDialog(67, true);
    m_game.calls.clear();
    Event(GP_EVENT_OPEN_WINDOW, 10);
    Event(GP_EVENT_CLOSE_WINDOW, 12);
    Event(GP_EVENT_CLOSE_WINDOW, 0);
    // Both commerce types share dialog 67: opening type 10 refreshes it before choosing the page,
    // and closing type 12 closes it. Closing type 0 logs nothing because its dialog is not open.
    EXPECT_EQ(m_game.calls, (std::vector<std::string>{"refresh 67", "commerce 3", "close 67"}));
    // Crafting: manual data, an agent, both (the agent wins), bad data.
    m_game.calls.clear();
    Event(GP_EVENT_OPEN_WINDOW, 4, 0, 0, &craft);
    Event(GP_EVENT_OPEN_WINDOW, 4, 7, 0, &craft);
    const GpCraftData bad{9, 1};
    Event(GP_EVENT_OPEN_WINDOW, 4, 0, 0, &bad);
    // The kind sits in the upper 32 bits and the second number in the lower. The first call packs
    // the event's own 4 and 300. The second has agent 7, and its 3 and 250 replace the event's
    // data. The kind 9 adds no third call.
    EXPECT_EQ(m_game.calls, (std::vector<std::string>{"open 29 " + std::to_string(uint64_t{4} << 32 | 300),
                                                      "open 29 " + std::to_string(uint64_t{3} << 32 | 250)}));
}

TEST_F(GameplaySceneTest, ServerFaultsOpenNothingAndLog) {
    MakeScene();
    struct Case {
        const char* name;
        std::function<void()> send;
    };
    for (const Case& c : {Case{"bank kind", [] { Event(GP_EVENT_BANK_SESSION, 2); }},
                          Case{"no mail record",
                               [this] {
                                   m_game.mailPresent = false;
                                   Event(GP_EVENT_MAIL_NOTICE);
                               }},
                          Case{"mail record of another type", [this] {
                                   m_game.mailPresent = true;
                                   m_game.mailType = 3;
                                   Event(GP_EVENT_MAIL_NOTICE);
                               }}}) {
        m_game.calls.clear();
        // The failure count is global, so each case compares against the count taken just before
        // it and must add exactly one.
        const unsigned failures = DataCheckGetFailures();
        c.send();
        EXPECT_TRUE(m_game.calls.empty()) << c.name;
        EXPECT_FALSE(Child(GP_CHILD_MAIL_NOTICE)) << c.name;
        EXPECT_EQ(DataCheckGetFailures(), failures + 1) << c.name;
    }
    Event(GP_EVENT_BANK_SESSION, GP_BANK_STORAGE);
    EXPECT_EQ(m_game.calls, std::vector<std::string>{"open 40"});
    // The record is still present from the last case, so the type alone decides that the notice
    // now appears.
    m_game.mailType = 28;
    Event(GP_EVENT_MAIL_NOTICE);
    EXPECT_TRUE(Child(GP_CHILD_MAIL_NOTICE));
}

TEST_F(GameplaySceneTest, CountdownsAndTimedNotices) {
    MakeScene();
    Event(GP_EVENT_COUNTDOWN, 1, 2999, uint64_t{8} << 32 | 4);
    Event(GP_EVENT_COUNTDOWN, 0);
    // The packed value is split into its lower half 4 and upper half 8, in that order. 2999
    // becomes 2, as whole thousands are counted and the rest is dropped. A first argument of 0
    // closes the countdown's dialog.
    EXPECT_EQ(m_game.calls, (std::vector<std::string>{"countdown 4 8 2", "close 58"}));
    Event(GP_EVENT_TIMED_NOTICE, 2);
    ASSERT_TRUE(Child(GP_CHILD_TIMED_NOTICE));
    Notify(GP_CHILD_TIMED_NOTICE, 3);
    EXPECT_EQ(m_game.Count("ack"), 1u);
    Step(1.5f);
    EXPECT_TRUE(Child(GP_CHILD_TIMED_NOTICE));
    // Together with the step before, 2.1 s have passed, just over the 2 given with the notice. At
    // 1.5 s it still had to stand.
    Step(0.6f);
    EXPECT_FALSE(Child(GP_CHILD_TIMED_NOTICE));
}

TEST_F(GameplaySceneTest, NotificationsBringAndReuseTheirChildren) {
    GameplaySetPanel(GP_CHILD_OBJECTIVES, nullptr);
    MakeScene();
    EXPECT_FALSE(Child(GP_CHILD_WORLD_PROGRESS));
    Event(GP_EVENT_UI_FLAG, 24, 1);
    EXPECT_EQ(FrameGetDepth(Child(GP_CHILD_WORLD_PROGRESS)), 200019);
    // At the screen's right, on the screen without an objective tracker
    // (whose content's bottom it otherwise stands under).
    Step(0);
    const Rect2f overlay = FrameGetScreenRect(Child(GP_CHILD_WORLD_PROGRESS));
    EXPECT_GT(overlay.x1 - overlay.x0, 0.0f);
    EXPECT_GE(overlay.y0, 0.0f);
    EXPECT_LE(overlay.y1, FrameGetScreenSize().y);
    Event(GP_EVENT_UI_FLAG, 24, 0);
    Step(0);
    EXPECT_FALSE(Child(GP_CHILD_WORLD_PROGRESS));
    // The adventure page replaces what is at 25; a leaderboard prompt waits for it to go.
    Event(GP_EVENT_ADVENTURE_STARTED);
    const uint32_t page = Child(GP_CHILD_ADVENTURE);
    Event(GP_EVENT_LEADERBOARD_PROMPT, 1);
    // The frame id is unchanged, so the prompt neither replaced nor rebuilt the page. The credits
    // below are tested the same way: a second event must reuse the frame.
    EXPECT_EQ(Child(GP_CHILD_ADVENTURE), page);
    Event(GP_EVENT_CREDITS, 3);
    const uint32_t credits = Child(GP_CHILD_CREDITS);
    Event(GP_EVENT_CREDITS, 4);
    EXPECT_EQ(Child(GP_CHILD_CREDITS), credits);
    // Dialog 25's request opens kind 42 only while it is closed.
    Event(GP_EVENT_DIALOG25_REQUEST);
    m_game.SetDialog(25, true);
    Event(GP_EVENT_DIALOG25_REQUEST);
    EXPECT_EQ(m_game.Count("open 42"), 1u);
    // Options off: the world map opens and the character stops; binding 91
    // with the map (dialog 88) open closes it.
    m_game.calls.clear();
    Event(GP_EVENT_OPTIONS_OFF);
    EXPECT_EQ(m_game.calls, (std::vector<std::string>{"option 3 off", "option 1 off", "stop"}));
    EXPECT_TRUE(Child(GP_CHILD_WORLD_MAP));
    m_game.SetDialog(88, true);
    m_game.calls.clear();
    Event(GP_EVENT_BINDING, 91, 1);
    // Opening the map above logged a stop. Its absence here tells closing the map apart from
    // opening it once more.
    EXPECT_EQ(m_game.Count("stop"), 0u);
}

TEST_F(GameplaySceneTest, TheCancelKeyReachesTheSceneThroughItsRegistration) {
    MakeScene();
    m_game.calls.clear();
    Press(9);
    EXPECT_EQ(m_game.Count("menu"), 1u);
}

TEST_F(GameplaySceneTest, TheScaledDungeonDialogShowsWhileItIsWanted) {
    GameplaySetPanel(GP_PANEL_SCALED_DUNGEON_SEASON, UiTestOtherPageProc);
    m_game.seasonDungeon = true;
    MakeScene();
    EXPECT_FALSE(Child(GP_CHILD_SCALED_DUNGEON));  // not a map with flag 11
    m_game.flag11 = true;
    Event(GP_EVENT_SCALED_DUNGEON);
    const uint32_t dialog = Child(GP_CHILD_SCALED_DUNGEON);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(FrameHasClass(dialog, UiTestOtherPageProc));  // the season's variant
    EXPECT_EQ(FrameGetDepth(dialog), 200006);
    m_game.flag54 = true;
    Event(GP_EVENT_SCALED_DUNGEON);
    // The dialog is hidden and not destroyed, so its frame id can still be asked about.
    EXPECT_FALSE(FrameIsShown(dialog));
    DestroyScene();
    m_game.flag54 = false;
    m_game.instanceLevel = 3;
    MakeScene();
    // The season is still on, so the instance level 3 is what brings back the ordinary panel.
    EXPECT_TRUE(FrameHasClass(Child(GP_CHILD_SCALED_DUNGEON), GpTestPanelProc));
}

TEST_F(GameplaySceneTest, TheGameMenuBringsTheWindowButtons) {
    MakeScene();
    Event(GP_EVENT_DIALOG, 0, 1);
    EXPECT_EQ(FrameGetDepth(Child(GP_CHILD_WINDOW_BUTTONS)), 300027);
    Event(GP_EVENT_DIALOG, 0, 0);
    Step(0);
    EXPECT_FALSE(Child(GP_CHILD_WINDOW_BUTTONS));
}

// ---- input and the action camera ----

class GameplayActionTest : public GameplaySceneTest {
protected:
    void SetUp() override {
        GameplaySceneTest::SetUp();
        MakeScene();
        Event(GP_EVENT_BINDING, 18, 1);
        // The active flag is worked out during a frame, so the toggle needs a step before it can
        // be seen. A failed assertion in SetUp keeps the test body from running.
        Step(0.01f);
        ASSERT_TRUE(Active());
        m_game.calls.clear();
    }
    // Tells whether the camera is active now. The off flag is separate and holds the toggle's
    // choice, which is why a closing dialog can bring the camera back without another toggle.
    static bool Active() { return GameplaySceneFlags() & GP_FLAG_ACTION_ACTIVE; }
};

TEST_F(GameplayActionTest, DialogsThatBlockTurnTheCameraOffUntilTheyClose) {
    // These dialogs leave the camera active. Those in the next loop each turn it off, and closing
    // them brings it back within one step.
    for (uint32_t dialog : {35u, 50u, 57u, 58u}) {
        m_game.SetDialog(dialog, true);
        Step(0.01f);
        EXPECT_TRUE(Active()) << dialog;
        m_game.SetDialog(dialog, false);
    }
    for (uint32_t dialog : {3u, 56u, 93u}) {
        m_game.SetDialog(dialog, true);
        Step(0.01f);
        EXPECT_FALSE(Active()) << dialog;
        m_game.SetDialog(dialog, false);
        Step(0.01f);
        EXPECT_TRUE(Active()) << dialog;
    }
    // A blocker present when the camera was switched on does not block.
    Event(GP_EVENT_BINDING, 18, 1);
    Step(0.01f);
    // Raised between the two toggles, while the camera is off, so it is already there at the
    // moment of switching on.
    m_game.conversation = true;
    Event(GP_EVENT_BINDING, 18, 1);
    Step(0.01f);
    EXPECT_TRUE(Active());
}

TEST_F(GameplayActionTest, TheReticleRisesWithTheCameraDistanceAndFades) {
    const uint32_t reticle = Child(GP_CHILD_RETICLE);
    FrameSetPosSize(reticle, Coord2f{0, 0}, Coord2f{32, 32});
    // 1300 away: 1000 x 0.0003 = 0.3 at most; a step of 0.025 s moves half way.
    m_game.cameraDistance = 1300;
    Step(0.025f);
    EXPECT_FLOAT_EQ(m_game.reticleOffset, 0.15f);
    // The step is longer than the way left needs, so the offset has to stop at 0.3 and not run
    // past it.
    Step(0.1f);
    EXPECT_FLOAT_EQ(m_game.reticleOffset, 0.3f);
    const Rect2f rect = FrameGetRect(reticle);
    EXPECT_FLOAT_EQ(rect.x0, (1024 - 32) / 2.0f);
    // Centred, the lower edge would be at 368. The offset adds 768 x 0.3 / 2 = 115.2, which gives
    // 483.2.
    EXPECT_FLOAT_EQ(rect.y0, (768 - 32) / 2.0f + 768 * 0.3f / 2);
    // Shown while active, faded out over 0.15 s on leaving.
    auto run = [] {
        for (int i = 0; i < 20; ++i) {
            // The test clock and the frame time advance together by 20 ms. Twenty rounds make 0.4
            // s, well past the fade of 0.15 s.
            g_gpTestMs += 20;
            Step(0.02f);
        }
    };
    run();
    EXPECT_FLOAT_EQ(FrameGetOpacity(reticle), 1.0f);
    Event(GP_EVENT_BINDING, 18, 1);
    Step(0.01f);
    EXPECT_FALSE(Active());
    g_gpTestMs += 75;
    Step(0.075f);
    // 75 ms is half the fade, so the opacity must lie strictly between its ends. The exact value
    // of the curve is not fixed here.
    EXPECT_GT(FrameGetOpacity(reticle), 0.0f);
    EXPECT_LT(FrameGetOpacity(reticle), 1.0f);
    run();
    EXPECT_FLOAT_EQ(FrameGetOpacity(reticle), 0.0f);
}

TEST_F(GameplayActionTest, TogglingOffBlocksUntilToggledAgain) {
    Event(GP_EVENT_BINDING, 18, 1);
    Step(0.01f);
    EXPECT_FALSE(Active());
    EXPECT_TRUE(GameplaySceneFlags() & GP_FLAG_ACTION_CAMERA_OFF);
    // A second step shows that the camera stays off, and was not merely out for one frame.
    Step(0.01f);
    EXPECT_FALSE(Active());
    // With the world map (dialog 88) open the toggle does nothing.
    m_game.SetDialog(88, true);
    Event(GP_EVENT_BINDING, 18, 1);
    Step(0.01f);
    EXPECT_FALSE(Active());
    m_game.SetDialog(88, false);
    m_game.actionPref = 0.2f;
    Event(GP_EVENT_BINDING, 18, 1);
    Step(0.01f);
    // This also proves that the toggle under the map was ignored: had it counted, this one would
    // have switched the camera off again. Switching on brings the preference from 0.2 to 0.5.
    EXPECT_TRUE(Active());
    EXPECT_FLOAT_EQ(m_game.actionPref, 0.5f);
}

TEST_F(GameplayActionTest, HoldingBinding19SuspendsOrForces) {
    Event(GP_EVENT_BINDING, 19, 1);
    Step(0.01f);
    EXPECT_FALSE(Active());
    Event(GP_EVENT_BINDING, 19, 0);
    Step(0.01f);
    EXPECT_TRUE(Active());
    // Blocked by a dialog, holding it forces the camera on.
    m_game.SetDialog(3, true);
    Step(0.01f);
    EXPECT_FALSE(Active());
    // The same binding has the opposite effect here: the camera is blocked, so holding it switches
    // on what it suspended above.
    Event(GP_EVENT_BINDING, 19, 1);
    Step(0.01f);
    EXPECT_TRUE(Active());
}

TEST_F(GameplayActionTest, ThePrimarySkillRepeatsWhileHeld) {
    SceneMouse(FRAME_MSG_MOUSE_DOWN, 0, 500, 400, 1);
    EXPECT_EQ(m_game.Count("press 5 0 1"), 1u);
    // The button press itself uses the skill once. The first repeat has not come after 0.45 s but
    // has after 0.55 s.
    Step(0.45f);
    EXPECT_EQ(m_game.Count("press 5 0 1"), 1u);
    Step(0.1f);
    EXPECT_EQ(m_game.Count("press 5 0 1"), 2u);
    // The skill's recharge re-arms the repeat, never below 0.1 s.
    m_game.recharge = 0.02f;
    Event(GP_EVENT_SKILL_ACTIVATED, 5);
    // A recharge of 0.02 s is raised to 0.1 s, so 0.11 s is just enough for the third press.
    Step(0.11f);
    EXPECT_EQ(m_game.Count("press 5 0 1"), 3u);
    SceneMouse(FRAME_MSG_MOUSE_UP, 0, 500, 400, 0);
    EXPECT_EQ(m_game.Count("release 5"), 1u);
    EXPECT_EQ(m_game.Count("finish"), 1u);  // released within 500 ms of a repeat
    // A full second would bring further repeats if the release had not ended them.
    Step(1);
    EXPECT_EQ(m_game.Count("press 5 0 1"), 3u);
}

TEST_F(GameplayActionTest, WithBothButtonsTheLeftReleaseMovesRatherThanStops) {
    // The frame layer's buttons: 0 left, 2 right (1 is the middle one).
    SceneMouse(FRAME_MSG_MOUSE_DOWN, 0, 500, 400, 1);
    // The last argument is a mask of the buttons held after the event, one bit for each button
    // number: 1 for left alone, 5 for left and right, and 4 once the left is released.
    SceneMouse(FRAME_MSG_MOUSE_DOWN, 2, 500, 400, 5);
    EXPECT_EQ(m_game.Count("move 2 down"), 1u);
    m_game.calls.clear();
    SceneMouse(FRAME_MSG_MOUSE_UP, 0, 500, 400, 4);
    EXPECT_EQ(m_game.calls, std::vector<std::string>{"move 0 up"});
}

TEST_F(GameplaySceneTest, TheCancelKeyWalksItsChain) {
    MakeScene();
    struct Case {
        bool action;
        uint32_t cast;
        bool selection;
        std::vector<std::string> calls;
    };
    // The chain stops at the first step that takes the key. A cancelled action or a cast of 2 ends
    // it before the selection is tried. A cast of 1 tries the selection but never reaches the
    // menu. With neither, the menu opens only if there was no selection to clear.
    for (const Case& c : {Case{false, 0, false, {"clear selection", "menu"}}, Case{true, 0, false, {}},
                          Case{false, 2, false, {}}, Case{false, 1, false, {"clear selection"}},
                          Case{false, 0, true, {"clear selection"}}}) {
        m_game.cancelAction = c.action;
        m_game.cast = c.cast;
        m_game.clearSelection = c.selection;
        m_game.calls.clear();
        Key(9);
        EXPECT_EQ(m_game.calls, c.calls) << c.action << c.cast << c.selection;
    }
}

TEST_F(GameplaySceneTest, GameMasterKeysNeedTheModeAndItEndsWithTheScene) {
    MakeScene();
    Key(70, 6);
    Key(84);
    EXPECT_FALSE(GameplaySceneFlags() & GP_FLAG_GAME_MASTER);
    // This counts on MakeScene logging no calls when the game has no character.
    EXPECT_TRUE(m_game.calls.empty());
    m_game.master = true;
    struct Case {
        uint32_t code, modifiers;
        std::vector<std::string> calls;
    };
    // The modifiers are part of the match: code 84 does one thing alone and another with 6. Code
    // 77 does nothing even in this mode.
    for (const Case& c : {Case{70, 6, {"map debug on", "option 2 on"}}, Case{84, 0, {"dev 1=1"}},
                          Case{6, 2, {"tool 0"}}, Case{12, 2, {"tool 1"}}, Case{40, 6, {"tool 2"}},
                          Case{84, 6, {"tool 3"}}, Case{77, 0, {}}}) {
        m_game.calls.clear();
        Key(c.code, c.modifiers);
        EXPECT_EQ(m_game.calls, c.calls) << c.code << " " << c.modifiers;
    }
    EXPECT_TRUE(GameplaySceneFlags() & GP_FLAG_GAME_MASTER);
    m_game.calls.clear();
    DestroyScene();
    // The first case switched map debugging and option 2 on, and no later key switched them off.
    // The scene has to undo both as it goes, so that they do not outlast it.
    EXPECT_EQ(m_game.Count("map debug off"), 1u);
    EXPECT_EQ(m_game.Count("option 2 off"), 1u);
}

TEST_F(GameplaySceneTest, APlayerMadeAGameMasterInTheSceneGetsTheMastersKeys) {
    // The server grants the game master's keys after the scene stands:
    // the keyboard brings them once the scene saw the change.
    MakeScene();
    m_game.master = true;
    m_game.calls.clear();
    // This step must come before the keys: in it the scene notices the new mode and takes on the
    // master's keys.
    Step(0.02f);
    for (uint32_t code : {70u, 84u}) {
        FrameKeyRecord key{code, 0, 0, code == 70 ? 6u : 0u};
        // The key goes in through the frame system's dispatcher, so it arrives only if the scene
        // is registered for it.
        FrameDispatchInput(EVENT_KEY_DOWN, &key, sizeof key);
        FrameDispatchInput(EVENT_KEY_UP, &key, sizeof key);
    }
    EXPECT_EQ(m_game.Count("map debug on"), 1u);
    EXPECT_EQ(m_game.Count("dev 1=1"), 1u);
}

TEST_F(GameplaySceneTest, SkillBarBindingsAndPadButtons) {
    m_game.character = 5;
    MakeScene();
    m_game.calls.clear();
    for (uint32_t id : {21u, 25u, 26u, 30u, 31u, 103u, 141u})
        Event(GP_EVENT_BINDING, id, 1);
    Event(GP_EVENT_BINDING, 103, 0);
    Event(GP_EVENT_BINDING, 26, 0);
    // Bindings 21 to 25 map to slots 5 to 9 and 26 to 30 to slots 0 to 4, while 31, 103 and 141
    // have slots of their own: 12, 11 and 18. Letting go of 26 logs a release, but letting go of
    // 103 logs nothing.
    EXPECT_EQ(m_game.calls,
              (std::vector<std::string>{"press 5 0 0", "press 9 0 0", "press 0 0 0", "press 4 0 0", "press 12 0 0",
                                        "press 11 0 0", "press 18 0 0", "release 0"}));
    m_game.calls.clear();
    Event(GP_EVENT_PAD_BUTTON, 129, 1);
    Event(GP_EVENT_PAD_BUTTON, 129, 1);
    Event(GP_EVENT_PAD_BUTTON, 129, 0);
    Event(GP_EVENT_PAD_BUTTON, 129, 1);
    Event(GP_EVENT_PAD_BUTTON, 140, 1);
    Event(GP_EVENT_PAD_BUTTON, 100, 1);  // below 125: ignored
    uint32_t id = 146;
    Send(FRAME_MSG_PAD_BUTTON_UP, &id);  // the frame system's own message
    Send(FRAME_MSG_PAD_PRESSED, nullptr);
    // Button 129 goes down three times but acts twice: the second press comes while it is still
    // held and is ignored until the button has been released. The button up message for 146
    // releases slot 9.
    EXPECT_EQ(m_game.calls,
              (std::vector<std::string>{"act 0", "act 0", "press 3 1 0", "release 9", "dev 10=1"}));
}
