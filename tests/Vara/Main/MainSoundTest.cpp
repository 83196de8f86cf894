// Where the client hears the map from: the world camera each frame, with
// the controlled character as the listener's focus, handed to the audio
// engine through the map's audio module in the view's audio step.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Engine/Agent/AgChar.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuHooks.h"
#include "Engine/Map/Collide/CoKit.h"
#include "Engine/Map/Collide/CoRegister.h"
#include "Engine/Map/MapThunk.h"
#include "Vara/Main/MainSound.h"
#include "Vara/Param/Param.h"
#include "Vara/View/ViewSlots.h"
#include "Vara/WorldView/WvCameraLink.h"
#include "tests/Engine/Map/CubeMap/CubeMapTestFiles.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Main/MainTestAgents.h"
#include "tests/Vara/Main/MainTestWorld.h"

namespace {

// The world camera where the test puts it.
class CFixedCamera final : public IWvCameraLink {
public:
    void CameraGet(bool, WvCameraPose* out) override { *out = pose; }
    void CameraReset() override {}
    void CameraUpdate(float, float) override {}
    void CameraPlaceAround(const Coord3f&, float) override {}
    WvCameraPose pose = {{0, 0, 0}, {0, 1, 0}, {0, 0, -1}, 1.0f};
};

void ExpectNear(const Coord3f& seen, const Coord3f& wanted, const char* what) {
    EXPECT_NEAR(seen.x, wanted.x, 1e-3f) << what;
    EXPECT_NEAR(seen.y, wanted.y, 1e-3f) << what;
    EXPECT_NEAR(seen.z, wanted.z, 1e-3f) << what;
}

class MainSoundTest : public CharCliLocalTest {
protected:
    void SetUp() override {
        CharCliLocalTest::SetUp();
        CollideSystemInit();
        WaterRegisterModules();
        WvCameraLinkSet(&m_camera);
    }
    void TearDown() override {
        MainSoundStop();
        ParamSetFlag(PARAM_FLAG_NOSOUND, 0);
        // The character leaves the map's collision scene before the map goes.
        chartest::Remove(50);
        MapThunkDestroy();
        WvCameraLinkSet(nullptr);
        m_characters.Stop();
        CharCliLocalTest::TearDown();
    }
    // The generated map in the thunk, its characters on its collision scene.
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
        float p[3];
        agent->GetPosition(p);
        *at = {p[0], p[1], p[2]};
        return true;
    }
    // Two runs of the view's audio step (the first only starts its clock).
    static void AudioSteps() {
        const View::ViewStepSlot& slot = View::ViewGetStepSlot(View::STEP_AUDIO);
        ASSERT_TRUE(slot.fn);
        slot.fn(slot.self, {});
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        slot.fn(slot.self, {});
    }

    cubetest::CMemoryAssets m_assets;
    CFixedCamera m_camera;
    CMainTestCharacters m_characters;
};

TEST_F(MainSoundTest, TheListenerIsTheWorldCameraWithTheControlledCharacterAsItsFocus) {
    ASSERT_TRUE(LoadMap());
    // The map's own view (where the loader left it) is not the listener.
    MapThunkGetMap()->SetView({900, 900, -400}, {900, 1000, -400}, {0, 0, -1});
    m_camera.pose = {{-300, 250, 6}, {0, 250, 6}, {0, 0, -1}, 0.87f};

    // Nobody controlled: the camera's look-at is the focus.
    MainSoundListenerFrame heard = MainSoundListener();
    ExpectNear(heard.eye, {-300, 250, 6}, "eye");
    ExpectNear(heard.direction, {1, 0, 0}, "unit facing");
    ExpectNear(heard.up, {0, 0, -1}, "up");
    ExpectNear(heard.focus, {0, 250, 6}, "focus without a character");

    // The player's character, and the camera following it a frame later.
    Coord3f hero;
    ASSERT_TRUE(JoinAt(-150, 250, &hero));
    ExpectNear(MainSoundListener().focus, hero, "focus on the character");
    m_camera.pose = {{-300, 0, -40}, {-300, 300, -40}, {0, 0, -1}, 0.87f};
    heard = MainSoundListener();
    ExpectNear(heard.eye, {-300, 0, -40}, "eye after the move");
    ExpectNear(heard.direction, {0, 1, 0}, "facing after the move");
    ExpectNear(heard.focus, hero, "focus after the move");

    // A camera standing on its target faces somewhere all the same.
    m_camera.pose = {{5, 5, 5}, {5, 5, 5}, {0, 0, -1}, 0.87f};
    ExpectNear(MainSoundListener().direction, {1, 0, 0}, "facing of a camera on its target");
}

TEST_F(MainSoundTest, TheAudioStepGivesTheEngineTheControlledCharacterAsItsFocus) {
    ParamSetFlag(PARAM_FLAG_NOSOUND, 1);
    MainSoundStart([](const char*) {});
    ASSERT_TRUE(AudioContext().IsRunning());
    ASSERT_TRUE(LoadMap());
    ASSERT_NE(MapThunkGetAudio(), nullptr);
    m_camera.pose = {{-300, 250, 6}, {0, 250, 6}, {0, 0, -1}, 0.87f};
    Coord3f hero;
    ASSERT_TRUE(JoinAt(-150, 250, &hero));
    AudioSteps();
    // The engine keeps it in its own units.
    float focus[3];
    AudioContext().GetListenerPosition(focus);
    const float scale = AuHooks().GetDistanceScale();
    ExpectNear({focus[0] / scale, focus[1] / scale, focus[2] / scale}, hero, "the engine's listener focus");
}

}  // namespace
