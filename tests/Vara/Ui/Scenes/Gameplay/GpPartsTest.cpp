// The scene's own parts inside a live scene: announcements, the mouse,
// rewards, prompts and the world trims.

#include <gtest/gtest.h>

#include "Vara/Ui/Services/PromptManager/PromptManager.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/Ui/Scenes/Gameplay/GameplayTestSupport.h"

namespace {

// AnnounceProc is a plain function with no object to write into, so it records here. The child
// codes stay in order of arrival, and SetUp empties both lists before a scene exists.
inline std::vector<uint32_t> g_hurried, g_started;

// Records the start and hurry messages by the child code of the frame that got them and returns
// early. Other messages go on to the shared test panel procedure.
void AnnounceProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == GP_ANNOUNCE_MSG_START) {
        g_started.push_back(FrameGetChildCode(hdr->frameId));
        return;
    }
    if (hdr->msgId == GP_ANNOUNCE_MSG_HURRY) {
        g_hurried.push_back(FrameGetChildCode(hdr->frameId));
        return;
    }
    GpTestPanelProc(hdr, in, out);
}

// Base of the announcement codes. The first frame shown gets the base plus one, because the part
// steps its counter before using it.
constexpr uint32_t ANNOUNCE_FIRST = 200049;

class GpAnnouncementTest : public GameplaySceneTest {
protected:
    void SetUp() override {
        GameplaySceneTest::SetUp();
        g_hurried.clear();
        g_started.clear();
        MakeScene();
        // The scene has to exist before its part can be looked up, hence the order after
        // MakeScene.
        m_part = static_cast<GpAnnouncement*>(GameplaySceneGetPart(GP_PART_ANNOUNCEMENT));
    }
    // Goes through the scene's broadcast rather than calling the part. The new frame's id comes
    // back through the out pointer, and the result stays 0 when the request is refused.
    uint32_t Announce(uint32_t anchor, uint32_t flags) {
        GpAnnounceMsg msg{AnnounceProc, nullptr, flags, anchor};
        uint32_t frame = 0;
        FrameBroadcastMsg(GP_MSG_ANNOUNCE, &msg, &frame);
        return frame;
    }
    // Copies the codes into a std::vector so that they can be compared with a braced list in one
    // expectation.
    std::vector<uint32_t> Queue(uint32_t anchor) const {
        const TArray<uint32_t> codes = m_part->Queue(anchor);
        return std::vector<uint32_t>(codes.begin(), codes.end());
    }
    GpAnnouncement* m_part = nullptr;
};

TEST_F(GpAnnouncementTest, OneAnchorQueuesAndTheOptionHurries) {
    // The declarators run from left to right, so a, b and other get codes +1, +2 and +3.
    const uint32_t a = Announce(4, 0), b = Announce(4, 0), other = Announce(9, 0);
    EXPECT_EQ(FrameGetChildCode(a), ANNOUNCE_FIRST + 1);
    EXPECT_TRUE(FrameIsShown(a));
    EXPECT_FALSE(FrameIsShown(b));
    EXPECT_TRUE(FrameIsShown(other));  // another anchor shows at once
    // Start is sent when a frame is shown, not when it is queued: +2 is absent because b still
    // waits behind a.
    EXPECT_EQ(g_started, (std::vector<uint32_t>{ANNOUNCE_FIRST + 1, ANNOUNCE_FIRST + 3}));
    // The hurry goes to the last one queued, and the third waits behind it.
    Announce(4, GP_ANNOUNCE_HURRY);
    // b is told to hurry although it has not been shown yet. The new request gets +4, since +3
    // went to anchor 9.
    EXPECT_EQ(g_hurried, std::vector<uint32_t>{ANNOUNCE_FIRST + 2});
    EXPECT_EQ(Queue(4), (std::vector<uint32_t>{ANNOUNCE_FIRST + 1, ANNOUNCE_FIRST + 2, ANNOUNCE_FIRST + 4}));
    // Notification 3 from an announcement ends it: its frame is destroyed, and the next in the
    // queue is shown and started.
    Notify(ANNOUNCE_FIRST + 1, 3);
    EXPECT_FALSE(FrameIsValid(a));
    EXPECT_EQ(Queue(4), (std::vector<uint32_t>{ANNOUNCE_FIRST + 2, ANNOUNCE_FIRST + 4}));
    EXPECT_TRUE(FrameIsShown(b));
    EXPECT_EQ(g_started.back(), ANNOUNCE_FIRST + 2);
    // A frame destroyed from outside leaves its queue too.
    FrameDestroy(FrameGetChild(m_scene, ANNOUNCE_FIRST + 4));
    // The destroyed frame was still waiting, so the queue must drop entries from its end as well
    // as its front.
    EXPECT_EQ(Queue(4), std::vector<uint32_t>{ANNOUNCE_FIRST + 2});
}

// With no flags the frame is centred on the anchor: 500 - 100/2 = 450 and 400 - 50/2 = 375. LEFT
// and BOTTOM put that edge on the anchor, RIGHT and TOP the opposite one, as in 500 - 100 = 400.
// At anchor 1020, 760 the frame is pushed back to end at 1024 and 768, giving 924 and 718. One
// 2000 wide cannot fit, and its left edge is held at 0.
TEST_F(GpAnnouncementTest, PlacementKeepsTheFrameInsideTheSafeRectangle) {
    struct Case {
        Coord2f anchor, size;
        uint32_t flags;
        Coord2f at;
    };
    for (const Case& c : {Case{{500, 400}, {100, 50}, 0, {450, 375}},
                          Case{{500, 400}, {100, 50}, GP_ANNOUNCE_LEFT | GP_ANNOUNCE_BOTTOM, {500, 400}},
                          Case{{500, 400}, {100, 50}, GP_ANNOUNCE_RIGHT | GP_ANNOUNCE_TOP, {400, 350}},
                          Case{{1020, 760}, {100, 50}, GP_ANNOUNCE_LEFT, {924, 718}},
                          Case{{500, 400}, {2000, 50}, 0, {0, 375}}}) {
        // The anchor's position is set before the request, so the announcement has a place from
        // the start.
        m_game.anchors[30] = c.anchor;
        const uint32_t frame = Announce(30, c.flags);
        // Sizes are looked up by child code, which is known only once the frame exists. The
        // arrange pass is therefore invalidated and run again with Step(0), which lets no time
        // pass.
        g_gpPanelSizes[FrameGetChildCode(frame)] = c.size;
        FrameInvalidateArrange(m_scene);
        Step(0);
        const Rect2f rect = FrameGetRect(frame);
        EXPECT_FLOAT_EQ(rect.x0, c.at.x) << c.flags << " " << c.size.x;
        EXPECT_FLOAT_EQ(rect.y0, c.at.y) << c.flags << " " << c.size.x;
        // Ends the announcement. Otherwise the next case, on the same anchor 30, would queue
        // behind it.
        Notify(FrameGetChildCode(frame), 3);
    }
}

TEST_F(GpAnnouncementTest, BadRequestsShowNothingAndCodesWrap) {
    // The term is one past the last valid anchor, so the request is refused and no frame id is
    // written.
    EXPECT_EQ(Announce(GP_ANCHOR_POINT_TERM, 0), 0u);
    GpAnnouncement small;
    // A second part with a tiny range makes wrapping cheap to reach: codes run from 50 up to, but
    // not including, 53.
    small.Initialize(m_parent, GpPartRanges{50, 53, 10, 13, 0, 0});
    std::vector<uint32_t> codes;
    for (int i = 0; i < 4; ++i)
        codes.push_back(FrameGetChildCode(small.Show(AnnounceProc, nullptr, 1, 0)));
    // Counting starts one past the first code, so 50 turns up only after the wrap: 51, 52, then 53
    // is the term and becomes 50, then 51 again.
    EXPECT_EQ(codes, (std::vector<uint32_t>{51, 52, 50, 51}));
}

// ---- mouse ----

class GpMouseTest : public GameplaySceneTest {
protected:
    void SetUp() override {
        GameplaySceneTest::SetUp();
        MakeScene();
        m_mouse = static_cast<GpMouse*>(GameplaySceneGetPart(GP_PART_MOUSE));
        // Drops the calls logged while the scene was built, so that the counts below start at
        // zero.
        m_game.calls.clear();
    }
    // The last argument is the mask of held buttons: a press carries its own button's bit, a
    // release none. MoveTo passes 1, a move with button 0 held.
    void Press(uint32_t button, float x, float y) { SceneMouse(FRAME_MSG_MOUSE_DOWN, button, x, y, 1u << button); }
    void Release(uint32_t button, float x, float y) { SceneMouse(FRAME_MSG_MOUSE_UP, button, x, y, 0); }
    void MoveTo(float x, float y) { SceneMouse(FRAME_MSG_MOUSE_MOVE, 0, x, y, 1); }
    GpMouse* m_mouse = nullptr;
};

TEST_F(GpMouseTest, DoubleClicksCountWithinHalfASecond) {
    m_game.underCursor = 9;
    // The two nines are unrelated: one is the agent under the cursor, the other the bit number of
    // a UI flag.
    m_game.uiFlags = 1u << 9;
    Press(0, 100, 100);
    Release(0, 100, 100);
    // A single click selects on its release, while the double click below acts already on its
    // second press.
    EXPECT_EQ(m_game.Count("select 9"), 1u);
    Step(0.4f);
    Press(0, 100, 100);
    // 0.4 s is still inside the half-second window, so the press counts as the second click.
    EXPECT_EQ(m_mouse->Clicks(), 2u);
    EXPECT_EQ(m_game.Count("act 9"), 1u);  // the target, with UI flag 9
    Release(0, 100, 100);
    // Once the window has run down, the next press opens a new one.
    Step(0.5f);
    Press(0, 100, 100);
    EXPECT_EQ(m_mouse->Clicks(), 1u);
    // A first press starts the window at its full length, and later steps run it down.
    EXPECT_FLOAT_EQ(m_mouse->DoubleClickWindow(), 0.5f);
}

// The selection hears where the pointer is, normalised with y up; the
// relative motion of a held or captured pointer turns the camera; the cursor
// depth query answers the world's depth, or leaves the frame layer's value.
TEST_F(GpMouseTest, ThePointerReachesTheSelectionTheCameraAndTheCursorDepth) {
    const Coord2f size = FrameGetSize(m_scene);
    // Each axis maps from 0..size to -1..1: 0.75 * 2 - 1 = 0.5 and 0.25 * 2 - 1 = -0.5.
    MoveTo(size.x * 0.75f, size.y * 0.25f);
    EXPECT_FLOAT_EQ(m_game.cursor.x, 0.5f);
    EXPECT_FLOAT_EQ(m_game.cursor.y, -0.5f);
    // A press updates the selection's cursor by itself, with no move before it: the middle of the
    // scene is 0.
    Press(0, size.x / 2, size.y / 2);
    EXPECT_FLOAT_EQ(m_game.cursor.x, 0.0f);
    Release(0, size.x / 2, size.y / 2);

    // For a raw move the coordinates are a relative motion, not a position, and they reach the
    // camera unchanged.
    SceneMouse(FRAME_MSG_MOUSE_RAW_MOVE, 0, 12, -3, 1);
    EXPECT_EQ(m_game.Count("rotate 12 -3"), 1u);
    EXPECT_FLOAT_EQ(m_mouse->RotateHold(), 1.0f);

    FrameMouseRecord record{0, 0, 10, 10, 1, 0, 0};
    // Starts at a value the world never gives here, so an answer that was left alone can be told
    // from one that was written.
    float answer = 7;
    Send(FRAME_MSG_CURSOR_PARAM, &record, &answer);
    EXPECT_EQ(answer, 7.0f) << "nothing under the cursor: the frame layer's value";
    m_game.depth = 350;
    Send(FRAME_MSG_CURSOR_PARAM, &record, &answer);
    EXPECT_EQ(answer, 350.0f);
}

TEST_F(GpMouseTest, DragThresholdsAndTheClickWindow) {
    m_game.underCursor = 9;
    // Drag distances scale with the scene: one unit is its width over 512, so 2 at a width of
    // 1024. The cases move 1, 2.4, 5.2 and 10.
    const float unit = 1024.0f / 512;
    // The drag flag is what Dragging() must say after the move, and selects is whether the release
    // still selects. The two limits differ: at 1.2 units the pointer drags yet the release
    // selects, while at 2.6 units the click is lost.
    struct Case {
        float moved;
        uint32_t heldMs, frames;
        bool drag, selects;
    };
    // Held over two frames, a click lasts 250 ms at most; let go in the
    // frame after the press (a frame of 400 ms), it is a click still.
    for (const Case& c : {Case{0.5f * unit, 100, 0, false, true}, Case{1.2f * unit, 100, 0, true, true},
                          Case{2.6f * unit, 100, 0, true, false}, Case{5.0f * unit, 100, 0, true, false},
                          Case{0, 251, 2, false, false}, Case{0, 200, 2, false, true},
                          Case{0, 400, 1, false, true}, Case{0, 400, 0, false, true}}) {
        m_game.calls.clear();
        Step(1);  // no double click
        Press(0, 100, 100);
        MoveTo(100 + c.moved, 100);
        EXPECT_EQ(m_mouse->Dragging(), c.drag) << c.moved;
        // The millisecond clock and the frame steps are advanced separately. That lets a case hold
        // the button for 400 ms with no frame in between, which still counts as a click.
        g_gpTestMs += c.heldMs;
        // With zero frames the body is skipped, and with it the division by c.frames.
        for (uint32_t i = 0; i < c.frames; ++i)
            Step(c.heldMs / 1000.0f / c.frames);
        Release(0, 100 + c.moved, 100);
        EXPECT_EQ(m_game.Count("select 9"), c.selects ? 1u : 0u) << c.moved << " " << c.heldMs;
        // Letting go ends the drag in every case, whether or not the release selected anything.
        EXPECT_FALSE(m_mouse->Dragging());
    }
    // A quick release on empty ground clears the selection.
    m_game.underCursor = 0;
    m_game.calls.clear();
    Step(1);
    Press(0, 100, 100);
    Release(0, 100, 100);
    EXPECT_EQ(m_game.Count("clear selection"), 1u);
}

TEST_F(GpMouseTest, OneDroppedItemWaitsAtATime) {
    // Kept differs from first, apart from its id, in the last field alone, and elsewhere in the
    // second. Either difference is enough for the drop to be ignored.
    const GpDraggedItem first{11, 2, 0}, second{12, 3, 0}, kept{13, 2, 0x10000000}, elsewhere{14, 5, 0};
    // The record holds the item's address, not a copy, so the item has to stay alive while the
    // message is handled.
    auto drop = [this](const GpDraggedItem& item) {
        FrameDragRecord record{0, 0, GP_DRAG_KIND_ITEM, &item, GP_DRAG_ANSWER_MOVE, nullptr, 0, 0};
        Send(FRAME_MSG_DROP, &record);
    };
    drop(kept);
    drop(elsewhere);
    EXPECT_EQ(m_mouse->QueuedItem(), 0u);
    drop(first);
    drop(second);
    // The second drop is discarded, not lined up behind the first. After the accept below nothing
    // waits, and item 12 has to be dropped again.
    EXPECT_EQ(m_mouse->QueuedItem(), 11u);
    // The confirmation's accept destroys it.
    Notify(500052 + 1, 3);
    EXPECT_EQ(m_game.Count("destroy 11"), 1u);
    EXPECT_EQ(m_mouse->QueuedItem(), 0u);
    drop(second);
    EXPECT_EQ(m_mouse->QueuedItem(), 12u);
    // An item gone meanwhile frees the wait.
    m_mouse->ItemGone(12);
    EXPECT_EQ(m_mouse->QueuedItem(), 0u);
    // The part listens for the waiting item's fate and must stop once the wait is over.
    EXPECT_EQ(m_game.Count("unlisten 12"), 1u);
}

// ---- rewards ----

TEST_F(GameplaySceneTest, RewardsWaitForTheDefaultMapAndAClosedPanel) {
    // Both are set before MakeScene, so the check right after it covers what the part does while
    // the scene is being built.
    m_game.questReward = true;
    m_game.nonDefault = true;
    MakeScene();
    auto* reward = static_cast<GpReward*>(GameplaySceneGetPart(GP_PART_REWARD));
    EXPECT_FALSE(Child(GP_CHILD_REWARD));
    reward->QuestStepFinished(77, true);
    // 0.6 s is longer than the 500 ms delay, so the map mode, not the timer, is what holds the
    // reward back here.
    Step(0.6f);
    EXPECT_FALSE(Child(GP_CHILD_REWARD));
    // What the reward manager reports shows all the same.
    reward->RewardChanged(3, 1.5f);
    EXPECT_EQ(FrameGetDepth(Child(GP_CHILD_REWARD)), 400031);
    // In the default mode a step waits for the panel, then 500 ms.
    m_game.nonDefault = false;
    reward->QuestStepFinished(78, true);
    Step(0.6f);
    // The panel opened by RewardChanged is still up. The step stays pending although more than 500
    // ms have gone by.
    EXPECT_TRUE(reward->PendingWaits());
    FrameDestroy(Child(GP_CHILD_REWARD));
    // The delay counts from the closing of the panel, not from the finished step: 0.45 s is too
    // early, and 0.55 s in all is enough.
    Step(0.45f);
    EXPECT_FALSE(Child(GP_CHILD_REWARD));
    Step(0.1f);
    EXPECT_TRUE(Child(GP_CHILD_REWARD));
    EXPECT_FALSE(reward->PendingWaits());
    // Closing dialog 56 shows the quest's reward.
    FrameDestroy(Child(GP_CHILD_REWARD));
    // The dialog's closing shows the reward at once, without the 500 ms that a finished step
    // waits.
    Event(GP_EVENT_DIALOG, 56, 0);
    EXPECT_TRUE(Child(GP_CHILD_REWARD));
}

// ---- prompts and trims ----

TEST_F(GameplaySceneTest, PromptsAnswerTheWorldMapWithTheirRawCode) {
    MakeScene();
    auto* prompt = static_cast<GpPrompt*>(GameplaySceneGetPart(GP_PART_PROMPT));
    const uint32_t frame = prompt->ShowPrompt(2, nullptr);
    // The frame's child code is the part's base plus the raw prompt code that the caller gave.
    EXPECT_EQ(FrameGetChildCode(frame), 600053u + 2);
    // Raw code 100000 would land on 700053, past the end of the part's range, and a frame there
    // could clash with another part's codes.
    EXPECT_ASSERTION(prompt->ShowPrompt(100000, nullptr), "childCode < m_controlCodeTerm");
    // The world-map managers ask through the part and hear the answer.
    Ui::WorldMapManagers::CWorldMapManagers* managers = Ui::WorldMapManagers::WorldMapManagersGet();
    // Requests are accepted between StartUp and ShutDown; the last line of the test gets false
    // after the shutdown.
    managers->StartUp();
    EXPECT_TRUE(managers->AskPrompt(4, nullptr));
    EXPECT_TRUE(FrameGetChild(m_scene, 600053u + 4));
    uint32_t code = 0;
    bool refused = false;
    // Button 1 refuses and button 0 accepts. The part takes the full child code but hands on the
    // raw one, so 600057 is reported as 4.
    prompt->OnPromptButton(600053u + 4, 1);
    ASSERT_TRUE(managers->GetLastAnswer(&code, &refused));
    EXPECT_EQ(code, 4u);
    EXPECT_TRUE(refused);
    // Prompt 2 was opened on the part directly, yet its answer reaches the managers too.
    prompt->OnPromptButton(600053u + 2, 0);
    ASSERT_TRUE(managers->GetLastAnswer(&code, &refused));
    EXPECT_EQ(code, 2u);
    EXPECT_FALSE(refused);
    managers->ShutDown();
    EXPECT_FALSE(managers->AskPrompt(4, nullptr));
}

// While the scene lives its prompt part is the prompt manager's display:
// quitting with a match pending asks first at the kind's raw code, and the
// answer goes to the prompt manager (not to the world-map managers); once
// the scene goes, a quit acts at once.
inline int g_gpQuits = 0;
TEST_F(GameplaySceneTest, QuittingWithAMatchPendingAsksThroughThePromptPart) {
    Ui::CPromptManager* prompts = Ui::PromptManagerGet();
    Ui::PromptServices services;
    services.quit = [] { ++g_gpQuits; };
    services.pvpMatchPending = [] { return true; };
    // The services must be in place before RequestQuit, which asks pvpMatchPending whether to
    // prompt and calls quit to act.
    prompts->SetServices(services);
    g_gpQuits = 0;
    m_strings.Set(0, 313728, u"Leave the match?");
    MakeScene();
    Ui::WorldMapManagers::CWorldMapManagers* managers = Ui::WorldMapManagers::WorldMapManagersGet();
    managers->StartUp();
    ASSERT_TRUE(prompts->HasDisplay());
    auto* prompt = static_cast<GpPrompt*>(GameplaySceneGetPart(GP_PART_PROMPT));

    prompts->RequestQuit();
    const uint32_t code = 600053u + Ui::PROMPT_QUIT;
    EXPECT_TRUE(Child(code));
    EXPECT_EQ(prompts->GetCurrentKind(), uint32_t{Ui::PROMPT_QUIT});
    EXPECT_EQ(g_gpQuits, 0);
    prompt->OnPromptButton(code, 1);
    EXPECT_EQ(g_gpQuits, 0) << "declined";
    // Declining has to bring the manager back to idle, so that the second request below can ask
    // again.
    EXPECT_EQ(prompts->GetCurrentKind(), uint32_t{Ui::PROMPT_IDLE});
    uint32_t answered = 0;
    bool refused = false;
    EXPECT_FALSE(managers->GetLastAnswer(&answered, &refused)) << "not the world map's prompt";

    prompts->RequestQuit();
    prompt->OnPromptButton(code, 0);
    EXPECT_EQ(g_gpQuits, 1) << "accepted";
    // The same raw code asked by the world-map managers is answered to them.
    EXPECT_TRUE(managers->AskPrompt(Ui::PROMPT_QUIT, nullptr));
    // The code is the same as before, so it cannot decide who hears the answer. What counts is who
    // asked: the quit count stays at 1 and the managers get the answer.
    prompt->OnPromptButton(code, 0);
    EXPECT_EQ(g_gpQuits, 1);
    EXPECT_TRUE(managers->GetLastAnswer(&answered, &refused));
    managers->ShutDown();

    DestroyScene();
    EXPECT_FALSE(prompts->HasDisplay());
    prompts->RequestQuit();
    EXPECT_EQ(g_gpQuits, 2) << "no display: at once";
    // The prompt manager is reached through a global getter and outlives the scene, so the test's
    // services are taken out again.
    prompts->SetServices({});
}

TEST_F(GameplaySceneTest, WorldTrimsFrameTheRectangleAndReportTheInside) {
    g_gpPanelSizes[1000057] = Coord2f{0, 30};
    MakeScene();
    auto* trims = static_cast<GpWorldTrimming*>(GameplaySceneGetPart(GP_PART_WORLD_TRIMMING));
    Step(0);
    EXPECT_EQ(FrameGetRect(FrameGetChild(m_scene, 1000057 + 4)).x1, 1024);
    const Rect2f bottom = FrameGetRect(FrameGetChild(m_scene, 1000057));
    // The trim asks for a height of 30 but its upper edge lies at 25, and the inside starts at
    // that edge. The other three sides lose 10: 1024 - 10 = 1014 and 768 - 10 = 758.
    EXPECT_FLOAT_EQ(bottom.y1, 25);
    const Rect2f inner = trims->Inner();
    EXPECT_FLOAT_EQ(inner.x0, 10);
    EXPECT_FLOAT_EQ(inner.x1, 1014);
    EXPECT_FLOAT_EQ(inner.y0, 25);
    EXPECT_FLOAT_EQ(inner.y1, 758);
    // Never past the centre.
    trims->OnArrange(Rect2f{0, 0, 16, 16}, nullptr);
    // Half of 16 is 8, less than the usual insets of 10 and 25, so both stop at the middle and the
    // inside cannot turn inside out.
    EXPECT_FLOAT_EQ(trims->Inner().x0, 8);
    EXPECT_FLOAT_EQ(trims->Inner().y0, 8);
}

}  // namespace

namespace {

// ---- cursor ----

TEST(GpCursorPick, ArtByAimAndAgentUnderTheMouse) {
    // Builds a hover over agent 9 from a type and a list of field numbers, which keeps each case
    // on one row. Fields not listed keep their defaults.
    auto hover = [](uint32_t type, std::initializer_list<int> set) {
        GpHover h;
        h.agent = 9;
        h.type = type;
        for (int s : set) {
            switch (s) {
            case 0: h.selected = true; break;
            case 1: h.loot = true; break;
            case 2: h.lootWindowOpen = true; break;
            case 3: h.selectableOnly = true; break;
            // The one entry that is not a switch: attitude 1 is what the rows named hostile use.
            case 4: h.attitude = 1; break;
            case 5: h.inRange = true; break;
            case 6: h.talkAndTrade = true; break;
            case 7: h.interacts = true; break;
            case 8: h.attackable = true; break;
            }
        }
        return h;
    };
    struct Case {
        const char* name;
        bool aiming, valid, controlled;
        GpHover hover;
        uint32_t art;
    };
    // Several rows pin down which condition wins. Aiming decides before the hover is looked at,
    // talking beats plain interacting, and without a controlled character a hostile in range still
    // gets the default art.
    const Case cases[] = {
        {"aim valid", true, true, true, hover(0, {}), GP_CURSOR_AIM_VALID},
        {"aim invalid", true, false, true, GpHover{}, GP_CURSOR_AIM_INVALID},
        {"nothing", false, false, true, GpHover{}, GP_CURSOR_SYSTEM},
        {"char loot selected", false, false, true, hover(0, {0, 1}), GP_CURSOR_LOOT_SELECTED},
        {"selectable selected, loot window open", false, false, true, hover(0, {0, 2, 3}), GP_CURSOR_SELECT},
        {"hostile in range", false, false, true, hover(0, {4, 5}), GP_CURSOR_ATTACK_IN_RANGE},
        {"hostile out of range", false, false, true, hover(0, {4}), GP_CURSOR_ATTACK_OUT},
        {"friendly talks", false, false, true, hover(0, {6, 7}), GP_CURSOR_TALK},
        {"friendly interacts", false, false, true, hover(0, {7}), GP_CURSOR_INTERACT},
        {"no controlled character", false, false, false, hover(0, {4, 5}), GP_CURSOR_DEFAULT},
        {"gadget selected", false, false, true, hover(GP_AGENT_GADGET, {0}), GP_CURSOR_GADGET_SELECTED},
        {"attackable target", false, false, true, hover(GP_AGENT_GADGET_ATTACK_TARGET, {4, 8}),
         GP_CURSOR_ATTACK_OUT},
        {"item", false, false, true, hover(GP_AGENT_ITEM, {}), GP_CURSOR_LOOT},
        {"other type", false, false, true, hover(3, {}), GP_CURSOR_UNCHANGED},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GpCursor::Pick(c.aiming, c.valid, c.controlled, c.hover), c.art) << c.name;
}

}  // namespace
