// The play's world camera on the generated map: placed where the character
// arrives, as the game renderer places it, then following the controlled
// character with its probes on the map's collision scene.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/Agent/AgChar.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Agent/AgWorld.h"
#include "Engine/Map/Collide/CoKit.h"
#include "Engine/Map/Collide/CoQuery.h"
#include "Engine/Map/Collide/CoScene.h"
#include "Engine/Map/Collide/CoRegister.h"
#include "Engine/Map/MapThunk.h"
#include "Services/Packfile/Packfile.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Main/MainCamera.h"
#include "Vara/Pref/Pref.h"
#include "Vara/Pref/PrInt.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/WorldView/Camera/WvCameraManager.h"
#include "Vara/WorldView/Camera/WvCameraTweaker.h"
#include "Vara/WorldView/Camera/WvCameraHooks.h"
#include "Vara/WorldView/WvCameraLink.h"
#include "Vara/WorldView/WvViewPort.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Main/MainTestAgents.h"
#include "tests/Vara/Main/MainTestWorld.h"
#include "tools/MapGen/MapGenSoundWorld.h"

namespace {

class MainCameraTest : public CharCliLocalTest {
protected:
    void SetUp() override {
        CharCliLocalTest::SetUp();
        CollideSystemInit();
        WaterRegisterModules();
        WvCameraLinkSet(&m_link);
    }
    void TearDown() override {
        m_camera.reset();
        chartest::World()->SetControlledAgent(0);
        AgentContextGet()->type = CONTEXT_TYPE_UNSET;
        chartest::Remove(50);
        MapThunkDestroy();
        WvCameraLinkSet(nullptr);
        m_characters.Stop();
        CharCliLocalTest::TearDown();
    }
    bool LoadMap() {
        CMap* map = MainTestLoadGeneratedMap();
        if (!map)
            return false;
        MapThunkReset();
        MapThunkSetMap(map, 0);
        return m_characters.Start();
    }
    // The local player's character, controlled, at (x, y) on the ground.
    bool JoinAt(float x, float y, Coord3f* at) {
        EXPECT_TRUE(Feed(Player(1, u"Hero")));
        CAgentChar* agent = m_characters.Stand(chartest::World(), 50, CHAR_KEY_PLAYER | 1, x, y);
        if (!agent)
            return false;
        EXPECT_TRUE(Feed(One(136, 50) + Pair(319, 1, 50) + Pair(320, 1, 50)));
        // The game server hands the client's agent world its control.
        AgentContextGet()->type = CONTEXT_TYPE_CLIENT;
        chartest::World()->SetControlledAgent(50);
        float p[3];
        agent->GetPosition(p);
        *at = {p[0], p[1], p[2]};
        return true;
    }
    // The camera's frames over the given time, as the play steps it.
    void Play(float seconds) {
        for (float t = 0; t < seconds; t += 1 / 60.0f)
            m_camera->Step(1 / 60.0f);
    }

    // A client session up to the play's start: a new interface context and
    // preferences, the play's camera, and then the account's options as
    // the login server holds them (none for a new account). What the
    // interface marks for saving is left unsaved.
    Ui::CContext* StartSession(std::vector<uint8_t> accountData) {
        s_accountData = std::move(accountData);
        UiReset();
        Ui::UiHooks hooks = {};
        hooks.setDirty = [](EPrefLocation, unsigned) {};
        Ui::UiSetHooks(hooks);
        PrefReset();
        PrefServices services = {};
        services.getAccountData = [](TArray<uint8_t>* data) {
            data->Assign(s_accountData.data(), static_cast<unsigned>(s_accountData.size()));
        };
        PrefSetServices(services);
        Ui::CContext* ui = UiContextGet();
        ui->StartUp();
        m_camera = std::make_unique<CMainPlayCamera>();
        PrefContextGet()->ImportAccount();
        return ui;
    }
    void EndSession() {
        m_camera.reset();
        UiContextGet()->ShutDown();
    }
    static inline std::vector<uint8_t> s_accountData;
    // The look-at point's distance from the eye once the camera settled.
    float SettledDistance() {
        WvCameraPose pose;
        m_link.CameraGet(false, &pose);
        const Coord3f view = {pose.lookAt.x - pose.eye.x, pose.lookAt.y - pose.eye.y, pose.lookAt.z - pose.eye.z};
        return std::sqrt(view.x * view.x + view.y * view.y + view.z * view.z);
    }

    CWvCameraManagerLink m_link;
    CMainTestCharacters m_characters;
    std::unique_ptr<CMainPlayCamera> m_camera;
};

}  // namespace

// On arrival the game renderer resets the camera and places it around the
// character. A first run has no zoom distance saved: the camera still looks
// down at the character from behind it along the arrival's heading, above
// the ground, and keeps that view as it follows.
TEST_F(MainCameraTest, TheArrivalPlacesTheCameraBehindAndAboveTheCharacterAlongItsHeading) {
    ASSERT_TRUE(LoadMap());
    struct Case {
        const char* name;
        float x, y, heading;
    } cases[] = {
        {"the map's start, facing east", 0, 0, 0},
        {"on the hill, facing south", 420, 580, 1.5707964f},
        {"facing west", -150, 250, 3.1415927f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Coord3f hero;
        ASSERT_TRUE(JoinAt(c.x, c.y, &hero));
        m_camera = std::make_unique<CMainPlayCamera>();
        m_link.CameraReset();
        m_link.CameraPlaceAround(hero, c.heading);
        Play(2);
        WvCameraPose pose;
        m_link.CameraGet(false, &pose);
        const Coord3f view = {pose.lookAt.x - pose.eye.x, pose.lookAt.y - pose.eye.y, pose.lookAt.z - pose.eye.z};
        const float distance = std::sqrt(view.x * view.x + view.y * view.y + view.z * view.z);
        EXPECT_GT(distance, 100.0f) << "the eye is out at a follow distance";
        // Up is -z: an eye above the look-at point has the smaller z.
        EXPECT_NEAR(view.z / distance, std::sin(0.2268928f), 0.02f) << "13 degrees down";
        const float flat = std::sqrt(view.x * view.x + view.y * view.y);
        EXPECT_NEAR(view.x / flat, std::cos(c.heading), 0.02f) << "behind along the heading";
        EXPECT_NEAR(view.y / flat, std::sin(c.heading), 0.02f) << "behind along the heading";
        EXPECT_LT(pose.eye.z, MapGenGroundHeight(pose.eye.x, pose.eye.y) - 50) << "well above the ground";
        m_camera.reset();
        chartest::World()->SetControlledAgent(0);
        chartest::Remove(50);
    }
}

// A solid stands behind the character where the camera wants its eye: the
// map's wall, a tree's crown above the ground. The eye comes in and stays
// out of it, on the character's side, and the character stays in view:
// nothing lies between the eye and the look-at point.
TEST_F(MainCameraTest, ASolidBehindTheCharacterBringsTheEyeInFrontOfIt) {
    ASSERT_TRUE(LoadMap());
    auto* scene = static_cast<CCollideScene*>(MapThunkGetCollide());
    ASSERT_TRUE(scene);
    const float wallNorth = MAPGEN_WALL_AT[1] + MAPGEN_WALL_HALF[1];
    struct Case {
        const char* name;
        float x, y, heading;
        bool wall;
    } cases[] = {
        {"the wall, facing north", MAPGEN_WALL_AT[0], wallNorth + 45, 1.5707964f, true},
        {"a tree's crown, facing east", 380, 420, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Coord3f hero;
        ASSERT_TRUE(JoinAt(c.x, c.y, &hero));
        m_camera = std::make_unique<CMainPlayCamera>();
        m_link.CameraReset();
        m_link.CameraPlaceAround(hero, c.heading);
        Play(2);
        WvCameraPose pose;
        m_link.CameraGet(false, &pose);
        CollideHit hit;
        EXPECT_FALSE(CollideCastRayFirst(scene, CollideToPhysics(pose.eye), CollideToPhysics(pose.lookAt),
                                         CAMERA_COLLISION_MASK, &hit))
            << "something between the eye at (" << pose.eye.x << ", " << pose.eye.y << ", " << pose.eye.z
            << ") and the character";
        const float back = (hero.x - pose.eye.x) * std::cos(c.heading) + (hero.y - pose.eye.y) * std::sin(c.heading);
        EXPECT_GT(back, 0.0f) << "behind the character";
        EXPECT_LT(back, 300.0f) << "come in";
        EXPECT_LT(pose.eye.z, MapGenGroundHeight(pose.eye.x, pose.eye.y)) << "above the ground";
        if (c.wall) {
            EXPECT_GT(pose.eye.y, wallNorth) << "in front of the wall's face, not inside it";
        }
        m_camera.reset();
        chartest::World()->SetControlledAgent(0);
        chartest::Remove(50);
    }
}

// The player's camera options live in the interface context with the
// account's other options, which the login server keeps for the account:
// the camera reads them there (a first account's defaults have the probe
// fan on), the zoom distance the wheel leaves goes back into them, and the
// next session's camera, made as the play starts and before the account's
// options arrive, takes that distance up once they do.
TEST_F(MainCameraTest, TheCameraTakesThePlayersOptionsAndTheirZoomDistanceOutlivesTheSession) {
    ASSERT_TRUE(LoadMap());
    Coord3f hero;
    ASSERT_TRUE(JoinAt(0, 0, &hero));
    Ui::CContext* ui = StartSession({});
    ICameraHost* host = CameraHost();
    EXPECT_EQ(host->GetOption(CAMERA_OPTION_COLLISION), 1.0f) << "the probe fan is on";
    EXPECT_EQ(host->GetOption(CAMERA_OPTION_FOV_DEGREES), 50.0f);
    EXPECT_EQ(host->GetOption(CAMERA_OPTION_MOUSE_SENSITIVITY), 100.0f);
    EXPECT_TRUE(host->GetUiFlag(CAMERA_UI_FLAG_SHAKE));
    EXPECT_FALSE(host->GetUiFlag(CAMERA_UI_FLAG_INVERT_MOUSE));
    ui->SetCameraOcclusionDetection(4);
    ui->SetCameraFov(65);
    ui->SetUiFlag(CAMERA_UI_FLAG_INVERT_MOUSE, true);
    EXPECT_EQ(host->GetOption(CAMERA_OPTION_COLLISION), 4.0f);
    EXPECT_EQ(host->GetOption(CAMERA_OPTION_FOV_DEGREES), 65.0f);
    EXPECT_TRUE(host->GetUiFlag(CAMERA_UI_FLAG_INVERT_MOUSE));

    // A first play starts at the account's default distance, and two clicks
    // in at the fastest zoom speed leave it two steps nearer.
    m_link.CameraReset();
    m_link.CameraPlaceAround(hero, 0);
    Play(2);
    EXPECT_NEAR(SettledDistance(), 600.0f, 15.0f);
    CameraManager()->Wheel(2);
    Play(2);
    const float zoomed = 600 - 2 * 83.333336f;
    EXPECT_NEAR(ui->GetCameraDistance(), zoomed, 0.01f) << "the wheel's distance is the player's option";
    EXPECT_NEAR(SettledDistance(), zoomed, 15.0f);

    // The account's options as the client sends them to the login server.
    IPackFile* writer = PackFileCreateEmpty(PrefLocationFileType(PREF_LOCATION_ACCOUNT));
    CTempHeap heap(256);
    ui->ExportLocation(PREF_LOCATION_ACCOUNT, writer, &heap);
    TArray<uint8_t> bytes;
    ASSERT_TRUE(writer->WriteToBuffer(&bytes, PACK_BITNESS_32));
    writer->Release();
    EndSession();

    ui = StartSession(std::vector<uint8_t>(bytes.Data(), bytes.Data() + bytes.Count()));
    EXPECT_NEAR(ui->GetCameraDistance(), zoomed, 0.01f);
    EXPECT_NEAR(WvCameraSettingsGet()->GetZoomDistance(), zoomed, 0.01f) << "restored from the options";
    EXPECT_EQ(CameraHost()->GetOption(CAMERA_OPTION_COLLISION), 4.0f);
    m_link.CameraReset();
    m_link.CameraPlaceAround(hero, 0);
    Play(2);
    EXPECT_NEAR(SettledDistance(), zoomed, 15.0f);
    EndSession();
}
