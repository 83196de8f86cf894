// The gameplay scene's side toward the world: the world view's keys and
// gamepad buttons, the reticle's art and tilt, the framed edges, the depth
// under the cursor, pings, errors, the parcel cinematic and the character's
// smaller notices.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Engine/Controls/CtlDraw.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Gr/GrMat.h"
#include "Vara/Ui/Controls/CtlArtImage.h"
#include "Vara/Ui/UiContext.h"
#include "tests/Vara/Ui/Scenes/Gameplay/GameplayTestSupport.h"

namespace {

using Calls = std::vector<std::string>;

void KeyEvent(unsigned eventId, uint32_t code, uint32_t modifiers = 0) {
    FrameKeyRecord key{code, 0, 0, modifiers};
    FrameDispatchInput(eventId, &key, sizeof key);
}
void PadEvent(unsigned eventId, uint32_t code) {
    const uint32_t words[3] = {0, code, 0};
    FrameDispatchInput(eventId, words, sizeof words);
}

// The error service as the UI root's hooks reach it.
struct ShownError {
    uint32_t parent, child, bytes;
    uint32_t first;
};
std::vector<ShownError> g_errors;
void RecordError(uint32_t parent, uint32_t child, uint32_t, const void* record, uint32_t bytes) {
    uint32_t first = 0;
    if (record && bytes >= 4)
        std::memcpy(&first, record, 4);
    g_errors.push_back({parent, child, bytes, first});
}

class GameplayWorldTest : public GameplaySceneTest {
protected:
    void SetUp() override {
        GameplaySceneTest::SetUp();
        g_errors.clear();
        Ui::UiHooks hooks = Ui::UiGetHooks();
        m_savedHooks = hooks;
        hooks.showError = RecordError;
        Ui::UiSetHooks(hooks);
    }
    void TearDown() override {
        GameplaySceneTest::TearDown();
        Ui::UiSetHooks(m_savedHooks);
        for (unsigned state = 0; state < GP_RETICLE_STATES; ++state)
            GameplaySetReticleArt(static_cast<GpReticleState>(state), 0, Coord2f{0, 0});
    }
    Ui::UiHooks m_savedHooks{};
};

TEST_F(GameplayWorldTest, TheWorldViewTakesItsKeysFirstAndTheGameMastersRegistrationFollowsTheCameraToggle) {
    m_game.viewKeys = {50, 51};
    m_game.master = true;
    MakeScene();
    m_game.world.clear();
    // Outside game-master mode the world view's codes are not the scene's.
    KeyEvent(EVENT_KEY_DOWN, 50);
    KeyEvent(EVENT_KEY_UP, 50);
    EXPECT_TRUE(m_game.world.empty());
    Key(70, 6);  // game-master mode on: its keys come to the scene
    KeyEvent(EVENT_KEY_DOWN, 50);
    KeyEvent(EVENT_KEY_UP, 50);
    EXPECT_EQ(m_game.world, (Calls{"view key 50 0", "view key up 50"}));
    // The game master's camera toggle hands them back.
    Key(77);
    m_game.world.clear();
    KeyEvent(EVENT_KEY_DOWN, 51);
    KeyEvent(EVENT_KEY_UP, 51);
    EXPECT_TRUE(m_game.world.empty());
    // A key the world view handles goes no further: the cancel key opens no menu.
    m_game.viewTakes = true;
    m_game.calls.clear();
    Key(9);
    EXPECT_EQ(m_game.Count("menu"), 0u);
    m_game.viewTakes = false;
    Key(9);
    EXPECT_EQ(m_game.Count("menu"), 1u);
}

TEST_F(GameplayWorldTest, TheDialogManagerHearsOfTheSceneAndTheWorldViewGetsPressesTheAimLeaves) {
    MakeScene();
    EXPECT_EQ(m_game.world, (Calls{"dialog scene ready"}));
    EXPECT_FALSE(FrameGetState(m_scene) & FRAME_STATE_EXCLUDABLE);
    m_game.world.clear();
    SceneMouse(FRAME_MSG_MOUSE_DOWN, 0, 10, 10, 1);
    SceneMouse(FRAME_MSG_MOUSE_UP, 0, 10, 10, 0);
    EXPECT_EQ(m_game.world, (Calls{"view mouse 0 down", "view mouse 0 up"}));
}

TEST_F(GameplayWorldTest, TheMapInfoAnchorShowsOnceItHasSomethingToShow) {
    MakeScene();
    const uint32_t anchor = Child(GP_CHILD_MAP_INFO_ANCHOR);
    ASSERT_TRUE(anchor);
    FrameShow(anchor, false);
    Step(0.01f);
    EXPECT_FALSE(FrameIsShown(anchor));
    m_game.anchorContent = true;
    Step(0.01f);
    EXPECT_TRUE(FrameIsShown(anchor));
}

TEST_F(GameplayWorldTest, PadButtonsAreRegisteredAndReachTheWorldViewAndMovement) {
    m_game.viewPads = {126};
    m_game.character = 5;
    MakeScene();
    Step(0);
    struct Case {
        uint32_t code;
        Calls world;
    };
    for (const Case& c : {Case{126, {"view pad 126 down", "move pad 126 down", "view pad 126 up", "move pad 126 up"}},
                          Case{137, {"view pad 137 down", "move pad 137 down", "view pad 137 up", "move pad 137 up"}},
                          Case{128, {}}}) {  // nobody registered it
        m_game.world.clear();
        PadEvent(EVENT_PAD_BUTTON_DOWN, c.code);
        PadEvent(EVENT_PAD_BUTTON_UP, c.code);
        EXPECT_EQ(m_game.world, c.world) << c.code;
    }
    EXPECT_EQ(m_game.Count("press 0 1 0"), 1u);  // 137: skill slot 0
    // Stick 0 moves the character; the other stick is not the scene's.
    m_game.world.clear();
    FramePadStickRecord stick{1, 0.5f, 0};
    Send(FRAME_MSG_PAD_STICK, &stick);
    stick = {0, 0.5f, -1};
    Send(FRAME_MSG_PAD_STICK, &stick);
    Send(FRAME_MSG_LANGUAGE_CHANGED, nullptr);
    EXPECT_EQ(m_game.world, (Calls{"stick 5 -10", "map refresh"}));
}

TEST_F(GameplayWorldTest, TheGamepadTableIsLoadedAndAGamepadInUseHidesThePointerWhileTheSceneLives) {
    m_game.padTable = {{140, 126, FRAME_PAD_NO_MODIFIER}};
    m_game.gamepad = true;
    ASSERT_TRUE(FrameGetCursorVisible());
    MakeScene();
    EXPECT_FALSE(FrameGetCursorVisible());
    // The table turns button 126 into skill slot 3's button 140.
    PadEvent(EVENT_PAD_BUTTON_DOWN, 126);
    PadEvent(EVENT_PAD_BUTTON_UP, 126);
    EXPECT_EQ(m_game.Count("press 3 1 0"), 1u);
    DestroyScene();
    EXPECT_TRUE(FrameGetCursorVisible());
    const FramePadMapEntry same{126, 126, FRAME_PAD_NO_MODIFIER};
    FrameSetPadButtonMap(&same, 1);
}

TEST_F(GameplayWorldTest, TheReticleShowsItsStatesArtAndTiltsTowardATargetInReach) {
    GameplaySetPanel(GP_CHILD_RETICLE, CtlArtImageProc);
    GameplaySetReticleArt(GP_RETICLE_NEUTRAL, 0x100, Coord2f{32, 32});
    GameplaySetReticleArt(GP_RETICLE_HOVER, 0x101, Coord2f{32, 32});
    GameplaySetReticleArt(GP_RETICLE_TARGET, 0x102, Coord2f{48, 48});
    MakeScene();
    CtlArtImage* image = CtlArtImageGet(Child(GP_CHILD_RETICLE));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetFile(), 0x100u);
    m_game.uiFlags |= uint64_t{1} << 30;
    m_game.reticle = GpReticleTargets{0, false, true, false};
    Step(0.01f);
    EXPECT_EQ(GameplaySceneReticleState(), GP_RETICLE_HOVER);
    EXPECT_EQ(image->GetFile(), 0x101u);
    EXPECT_FALSE(m_game.askedUnderReticle);  // the cursor's target while the camera is off
    // The action camera on: the candidate under the reticle, within reach.
    Event(GP_EVENT_BINDING, 18, 1);
    m_game.reticle = GpReticleTargets{41, false, true, true};
    Step(0.01f);
    EXPECT_TRUE(m_game.askedUnderReticle);
    EXPECT_EQ(GameplaySceneReticleState(), GP_RETICLE_TARGET);
    EXPECT_EQ(image->GetFile(), 0x102u);
    // From hover to target the tilt turns, at most a quarter turn a tenth of a second.
    EXPECT_NEAR(GameplaySceneReticleAngle(), -0.1f / 0.1f * 0.7853982f * 0.1f, 1e-4f);
    Step(0.05f);
    EXPECT_NEAR(GameplaySceneReticleAngle(), -0.7853982f * 0.6f, 1e-4f);
    Step(1);
    EXPECT_NEAR(GameplaySceneReticleAngle(), -0.7853982f, 1e-5f);
    EXPECT_NEAR(image->GetRotation(), -0.7853982f, 1e-5f);
    // A locked selection shows the neutral art and jumps straight to the
    // candidate's tilt (none: out of reach).
    m_game.reticle = GpReticleTargets{41, true, true, false};
    Step(0.01f);
    EXPECT_EQ(GameplaySceneReticleState(), GP_RETICLE_NEUTRAL);
    EXPECT_EQ(GameplaySceneReticleAngle(), 0.0f);
    // Without UI flag 30 nothing is a candidate; flag 44 re-aims the pending skill.
    m_game.reticle = GpReticleTargets{41, false, false, true};
    m_game.world.clear();
    m_game.uiFlags |= uint64_t{1} << 44;
    Step(0.01f);
    EXPECT_EQ(m_game.world, (Calls{"reaim 41", "keep 41"}));
    m_game.uiFlags &= ~(uint64_t{1} << 30);
    m_game.world.clear();
    Step(0.01f);
    EXPECT_EQ(m_game.world, (Calls{"keep 0"}));
    EXPECT_EQ(GameplaySceneReticleState(), GP_RETICLE_NEUTRAL);
}

GrMaterial* EdgeTileMaterial() { return CtlMaterialCreateSolid(0xFF808080); }

uint32_t EdgeModels(uint32_t frameId) {
    GrModel* const* models = nullptr;
    return FrameGetContentModels(frameId, GP_EDGE_LAYER, &models);
}

TEST_F(GameplayWorldTest, FramedEdgesRunAroundTheChatAndTheMinimapWhileTheyShow) {
    m_game.edgeMaterial = EdgeTileMaterial;
    g_gpPanelSizes[GP_CHILD_CHAT] = Coord2f{400, 200};
    MakeScene();
    Step(0);
    Step(0);
    // Four sides for each of the chat's two runs and the minimap's two.
    EXPECT_EQ(EdgeModels(m_scene), 16u);
    FrameShow(Child(GP_CHILD_COMPASS), false);
    Step(0);
    EXPECT_EQ(EdgeModels(m_scene), 8u);
    FrameShow(Child(GP_CHILD_CHAT), false);
    Step(0);
    EXPECT_EQ(EdgeModels(m_scene), 0u);
    FrameShow(Child(GP_CHILD_CHAT), true);
    m_game.edgeMaterial = nullptr;  // no material: nothing drawn
    Step(0);
    EXPECT_EQ(EdgeModels(m_scene), 0u);
}

TEST_F(GameplayWorldTest, TheDepthUnderTheCursorIsTheScenesHitAlongThePickRay) {
    MakeScene();
    struct Case {
        bool ray;
        Coord3f direction;
        float pick, hit, expected;
    };
    for (const Case& c : {Case{false, {0, 0, 1}, 100, 7, -3},      // no world view: the frame system's value
                          Case{true, {0, 0, 0}, 100, 7, 0.5f},     // no direction
                          Case{true, {0, 3, 4}, 2, 7, 7},          // a hit
                          Case{true, {0, 3, 4}, 2, -1, 0.5f},      // a miss
                          Case{true, {NAN, 0, 1}, 2, 7, 0.5f}}) {  // no number
        m_game.ray = c.ray;
        m_game.rayDirection = c.direction;
        m_game.pick = c.pick;
        m_game.hitDepth = c.hit;
        FrameMouseRecord record{};
        float depth = -3;
        Send(FRAME_MSG_CURSOR_PARAM, &record, &depth);
        EXPECT_EQ(depth, c.expected) << c.direction.y << " " << c.hit;
    }
    // The cast goes along the unit direction as far as the pick reaches.
    EXPECT_FLOAT_EQ(m_game.castLength, 10);
    EXPECT_FLOAT_EQ(m_game.castDirection.y, 0.6f);
}

TEST_F(GameplayWorldTest, PingsAndErrorsReachTheirServicesAndBadPingsAreDropped) {
    MakeScene();
    const GpPing pings[2] = {{12, 3, 0}, {40, 5, 1}};
    struct Case {
        uint64_t count;
        bool single;
        const GpPing* list;
        Calls world;
        bool fault;
    };
    for (const Case& c : {Case{2, false, pings, {"pings 2 of 9 first 12"}, false},
                          Case{1, true, pings, {"pings 1 of 9 first 12"}, false},
                          Case{2, true, pings, {}, true},        // a single ping of two
                          Case{3, false, nullptr, {}, true},     // a count without its list
                          Case{0, false, nullptr, {}, false}}) {
        m_game.world.clear();
        const unsigned failures = DataCheckGetFailures();
        Event(GP_EVENT_PINGS, c.count, 9, c.single, c.list);
        EXPECT_EQ(m_game.world, c.world) << c.count << c.single;
        EXPECT_EQ(DataCheckGetFailures(), failures + c.fault) << c.count << c.single;
    }
    m_game.world.clear();
    Event(GP_EVENT_PINGS_CLEARED);
    EXPECT_EQ(m_game.world, (Calls{"pings cleared"}));
    // The redirect error and the error context's errors go to child 18,
    // which a newer error replaces.
    FrameCreate(m_scene, 0x10, GP_CHILD_ERROR, GpTestPanelProc, nullptr);
    Event(GP_EVENT_REDIRECT_ERROR, 17);
    EXPECT_FALSE(Child(GP_CHILD_ERROR));
    const uint32_t record[3] = {33, 1, 2};
    Event(GP_EVENT_ERROR, 0, sizeof record, 0, record);
    ASSERT_EQ(g_errors.size(), 2u);
    EXPECT_EQ(g_errors[0].parent, m_scene);
    EXPECT_EQ(g_errors[0].child, GP_CHILD_ERROR);
    EXPECT_EQ(g_errors[0].first, 17u);
    EXPECT_EQ(g_errors[1].bytes, sizeof record);
    EXPECT_EQ(g_errors[1].first, 33u);
}

TEST_F(GameplayWorldTest, TheParcelCinematicPlaysOnceLoadedWhileTheCharacterMayWatchAndGoesWhenFinished) {
    m_game.character = 5;
    MakeScene();
    m_game.world.clear();
    Event(GP_EVENT_PARCEL, 0x10);  // not a parcel with a cinematic
    EXPECT_TRUE(m_game.world.empty());
    Event(GP_EVENT_PARCEL, 0x80);
    Event(GP_EVENT_PARCEL, 0x80);  // one at a time
    EXPECT_EQ(m_game.world, (Calls{"cinematic " + std::to_string(GP_PARCEL_SEQUENCE)}));
    ASSERT_TRUE(m_game.cinematic);
    // It waits for its load and for a character free to watch.
    m_game.cinematic->loaded = true;
    m_game.cinematicNotify->OnCinematicChanged();
    EXPECT_FALSE(m_game.cinematic->playing);
    m_game.states[GP_STATE_MAY_WATCH] = true;
    m_game.states[GP_STATE_BUSY] = true;
    Event(GP_EVENT_CHARACTER_STATE);
    EXPECT_FALSE(m_game.cinematic->playing);
    m_game.states[GP_STATE_BUSY] = false;
    Event(GP_EVENT_CHARACTER_STATE);
    EXPECT_TRUE(m_game.cinematic->playing);
    // A mail change the cinematic takes keeps it; the update deletes it once finished.
    m_game.cinematic->takes = true;
    Event(GP_EVENT_MAIL_CHANGED, 4);
    ASSERT_TRUE(m_game.cinematic);
    m_game.cinematic->finished = true;
    m_game.world.clear();
    Step(0.01f);
    EXPECT_EQ(m_game.world, (Calls{"cinematic stop", "cinematic deleted"}));
    // A change it does not take ends it unless a parcel is still unopened.
    Event(GP_EVENT_PARCEL, 0x80);
    m_game.unopenedParcel = true;
    Event(GP_EVENT_MAIL_CHANGED, 5);
    EXPECT_TRUE(m_game.cinematic);
    m_game.unopenedParcel = false;
    Event(GP_EVENT_MAIL_CHANGED, 6);
    EXPECT_FALSE(m_game.cinematic);
    // The scene gives back one still playing when it goes.
    Event(GP_EVENT_PARCEL, 0x80);
    m_game.world.clear();
    DestroyScene();
    EXPECT_EQ(m_game.world, (Calls{"cinematic stop", "cinematic deleted"}));
}

TEST_F(GameplayWorldTest, TheCharactersSmallerNoticesAndBindings) {
    m_game.character = 5;
    MakeScene();
    struct Case {
        uint32_t kind;
        uint64_t a;
        bool third, excluded;
        Calls calls, world;
    };
    for (const Case& c : {Case{GP_EVENT_DIALOG50_STATE, 1, false, false, {"open 64"}, {}},
                          Case{GP_EVENT_DIALOG50_STATE, 0, false, false, {"close 50"}, {}},
                          Case{GP_EVENT_DIALOG50_STATE, 1, true, false, {"close 50"}, {}},
                          Case{GP_EVENT_OPTION1, 0, false, false, {"close 50", "option 1 on"}, {"cue 0"}},
                          Case{GP_EVENT_OPTION3, 0, false, false, {"option 3 on"}, {}},
                          Case{GP_EVENT_OPTION3, 0, false, true, {}, {}},
                          Case{GP_EVENT_INVENTORY_FLAG, 1, false, false, {"open 81"}, {}},
                          Case{GP_EVENT_INVENTORY_FLAG, 0, false, false, {}, {}},
                          Case{GP_EVENT_EFFECT_AMOUNT, 12, false, false, {}, {"effect 12"}},
                          Case{GP_EVENT_OPTIONS_OFF, 0, false, false, {"option 3 off", "option 1 off", "stop"},
                               {"cue 1"}}}) {
        m_game.states[GP_STATE_THIRD] = c.third;
        m_game.states[GP_STATE_EXCLUDED] = c.excluded;
        m_game.calls.clear();
        m_game.world.clear();
        Event(c.kind, c.a);
        EXPECT_EQ(m_game.calls, c.calls) << c.kind << " " << c.a;
        EXPECT_EQ(m_game.world, c.world) << c.kind << " " << c.a;
    }
    m_game.world.clear();
    for (uint32_t action : {17u, 121u}) {
        Event(GP_EVENT_BINDING, action, 1);
        Event(GP_EVENT_BINDING, action, 0);
    }
    EXPECT_EQ(m_game.world, (Calls{"hold look on", "hold look off", "view 9"}));
    // The mail context's closing drops the mail listener's bit.
    ASSERT_TRUE(GameplaySceneFlags() & GP_FLAG_MAIL_REGISTERED);
    Event(GP_EVENT_MAIL_CLOSING);
    EXPECT_FALSE(GameplaySceneFlags() & GP_FLAG_MAIL_REGISTERED);
}

}  // namespace
