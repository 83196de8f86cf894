/*
 * Checks how game events become lighting effects and how painted frames reach the device library,
 * using a fake library whose device count and call log the tests control. The first fixture
 * creates the lighting layer on that library, then drives the manager with events and timed
 * updates and reads the effect flags or the log. The second fixture reuses this setup but
 * enumerates the lights itself and paints single effects into its own frame, without a manager.
 * Loader, environment source and manager are global state, so teardown has to reset them after
 * each test.
 */
#include "Vara/World/HwLighting/HwlEffectManager.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace HwLighting;

namespace {

bool LoadFake(HwlFunctions* functions) { return HwlLoadLibraryFunctions(VL_FAKE_HWL, functions); }

// The controlled character stands at the origin; the camera looks along +y.
struct FakeWorld final : IHwlWorld {
    bool character = true;
    bool defeated = false;
    bool camera = true;
    float cameraFrom[3] = {0, -5, 3};
    float cameraTo[3] = {0, 0, 1};
    bool HasControlledCharacter() override { return character; }
    bool IsCharacterDefeated() override { return defeated; }
    void CharacterPosition(float xy[2]) override { xy[0] = xy[1] = 0; }
    bool CameraPoints(float from[3], float to[3]) override {
        std::memcpy(from, cameraFrom, sizeof cameraFrom);
        std::memcpy(to, cameraTo, sizeof cameraTo);
        return camera;
    }
};

class HwlEffectManagerTest : public ::testing::Test {
protected:
    // The device count must be set before HwlCreate. Opening the library here yields the same
    // loaded instance that LoadFake gets, so the count and the log are shared with the code under
    // test.
    void SetUp() override {
        m_library = dlopen(VL_FAKE_HWL, RTLD_NOW);
        ASSERT_NE(m_library, nullptr) << dlerror();
        m_setDevices = reinterpret_cast<void (*)(uint32_t)>(dlsym(m_library, "FakeHwlSetDeviceCount"));
        m_log = reinterpret_cast<const char* (*)()>(dlsym(m_library, "FakeHwlLog"));
        m_clearLog = reinterpret_cast<void (*)()>(dlsym(m_library, "FakeHwlClearLog"));
        m_setDevices(2);
        m_clearLog();
        HwlSetLibraryLoader(&LoadFake);
        ASSERT_TRUE(HwlCreate());
    }
    // The manager goes before the lighting layer it sends through, and the fixture's own handle is
    // closed last. Some tests have already destroyed one of the two, so both destroy calls must
    // cope with nothing being there.
    void TearDown() override {
        HwlEffectManagerDestroy();
        HwlSetEnvironmentSource(nullptr);
        HwlDestroy();
        HwlSetLibraryLoader(nullptr);
        dlclose(m_library);
    }
    void CreateWithCharacter() {
        HwlEffectManagerCreate(&m_world);
        // A failed ASSERT leaves just this helper; the calling test runs on.
        ASSERT_TRUE(HwlEffectManagerExists());
        HwlEffectManagerOnCharacterAvailable();
    }
    std::vector<unsigned> Active() {
        std::vector<unsigned> out;
        // Ids come out ascending, so expected lists must be written in that order. The loop stops
        // before 18, the white, which would otherwise have to be considered in each list.
        for (unsigned effect = 1; effect < 18; ++effect)
            if (HwlEffectManagerIsEffectActive(effect))
                out.push_back(effect);
        return out;
    }
    std::string Log() { return m_log(); }

    void* m_library = nullptr;
    void (*m_setDevices)(uint32_t) = nullptr;
    const char* (*m_log)() = nullptr;
    void (*m_clearLog)() = nullptr;
    FakeWorld m_world;
};

TEST_F(HwlEffectManagerTest, WithoutTheLightingLibraryNothingIsMade) {
    HwlDestroy();
    HwlSetLibraryLoader(nullptr);  // the platform's: absent on Linux
    EXPECT_FALSE(HwlCreate());
    HwlEffectManagerCreate(&m_world);
    EXPECT_FALSE(HwlEffectManagerExists());
    EXPECT_FALSE(HwlEffectManagerUpdate(0.1f));
    HwlEffectManagerStartEffect(HWL_EFFECT_DANCE);
    EXPECT_FALSE(HwlEffectManagerIsEffectActive(HWL_EFFECT_DANCE));
}

TEST_F(HwlEffectManagerTest, ChangedLightsAreSentAndALaterDeviceSwitchesToWholeMachineColours) {
    CreateWithCharacter();
    // The white of effect 18 changes all seven lights of the two devices once.
    EXPECT_TRUE(HwlEffectManagerUpdate(0.1f));
    // Log() returns a copy, so clearing the fake's log later does not change this text.
    std::string log = Log();
    EXPECT_NE(log.find("set 0 0 ffffffff"), std::string::npos) << log;
    EXPECT_NE(log.find("set 1 1 ffffffff"), std::string::npos) << log;
    EXPECT_EQ(log.find("all "), std::string::npos) << log;
    EXPECT_NE(log.find("update"), std::string::npos);
    m_clearLog();
    HwlEffectManagerUpdate(0.1f);
    EXPECT_EQ(Log(), "") << "nothing changed, nothing is sent";

    m_setDevices(3);
    // An unchanged frame sends nothing, as just shown, so a new effect is needed to make the next
    // update send colours.
    HwlEffectManagerStartEffect(HWL_EFFECT_LEFT_DAMAGE);
    HwlEffectManagerUpdate(0.1f);
    EXPECT_TRUE(HwlEffectManagerDevicesChanged());
    log = Log();
    EXPECT_NE(log.find("all "), std::string::npos) << log;
    EXPECT_EQ(log.find("set "), std::string::npos) << log;
}

TEST_F(HwlEffectManagerTest, DamageLightsTheSideItCameFrom) {
    struct Case {
        const char* name;
        bool hasSource;
        float source[2];
        bool camera;
        float cameraTo[3];
        bool flag;
        std::vector<unsigned> effects;
    };
    // The default camera runs from (0,-5) to (0,0) on the ground, so +y is forward and -x is left.
    // (-7,7) lies equally far along both and lights two sides. Looking straight down, both camera
    // points share x 0 and y -5, which leaves no ground direction to measure a side from.
    const Case cases[] = {
        {"front", true, {0, 10}, true, {0, 0, 1}, false, {HWL_EFFECT_FORWARD_DAMAGE}},
        {"front-left", true, {-7, 7}, true, {0, 0, 1}, false, {HWL_EFFECT_LEFT_DAMAGE, HWL_EFFECT_FORWARD_DAMAGE}},
        {"behind", true, {0, -3}, true, {0, 0, 1}, false, {HWL_EFFECT_REAR_DAMAGE}},
        {"right", true, {4, 0}, true, {0, 0, 1}, false, {HWL_EFFECT_RIGHT_DAMAGE}},
        {"source on the character", true, {0, 0}, true, {0, 0, 1}, false, {HWL_EFFECT_CENTRAL_DAMAGE}},
        {"camera looking straight down", true, {0, 10}, true, {0, -5, -2}, false, {HWL_EFFECT_CENTRAL_DAMAGE}},
        {"no source", false, {0, 0}, true, {0, 0, 1}, false, {HWL_EFFECT_CENTRAL_DAMAGE}},
        {"no source, flagged", false, {0, 0}, true, {0, 0, 1}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreateWithCharacter();
        // The manager already exists here, so the row's camera counts because it is read through
        // the world pointer when the damage arrives.
        std::memcpy(m_world.cameraTo, c.cameraTo, sizeof c.cameraTo);
        m_world.camera = c.camera;
        // 900 of 1000 is well above the 20 % that lights low health in the next test, so the lists
        // hold damage effects alone.
        HwlEffectManagerOnHealthChanged(900, 1000, -100, 0, c.flag, c.hasSource ? c.source : nullptr);
        EXPECT_EQ(Active(), c.effects);
        // A fresh manager for each row keeps one row's flash out of the next row's list.
        HwlEffectManagerDestroy();
    }
}

TEST_F(HwlEffectManagerTest, LowHealthAndLosingTheCharacterWhileLoading) {
    CreateWithCharacter();
    HwlEffectManagerOnHealthChanged(200, 1000, 0, 5, false, nullptr);
    EXPECT_EQ(Active(), std::vector<unsigned>{HWL_EFFECT_LOW_HEALTH}) << "healing to 20 % still lights low health";
    HwlEffectManagerOnLevel(3, 4);
    HwlEffectManagerOnLoadStart();
    HwlEffectManagerOnCharacterLost();
    // Twenty steps of 0.1 s make 2 s, longer than the one-second fade-out of low health. Loading
    // has to outlast both the lost character and this time.
    for (int i = 0; i < 20; ++i)
        HwlEffectManagerUpdate(0.1f);  // the fades run out
    EXPECT_EQ(Active(), std::vector<unsigned>{HWL_EFFECT_LOADING});
    HwlEffectManagerOnLevel(4, 5);
    EXPECT_FALSE(HwlEffectManagerIsEffectActive(HWL_EFFECT_LEVEL_UP)) << "no character, no events";
}

// The effects painting a set enumerated from the two devices.
class HwlEffectKindTest : public HwlEffectManagerTest {
protected:
    void SetUp() override {
        HwlEffectManagerTest::SetUp();
        HwlFillTable(&m_lights);
        ASSERT_EQ(m_lights.deviceCount, 2u);
        HwlCreateEffects(m_effects);
        // Slot 0 is left unbound. The effects are bound to the address of m_frame, so Paint
        // refills that table in place instead of handing over another one.
        for (unsigned i = 1; i < HWL_EFFECTS; ++i)
            m_effects[i]->Bind(&m_frame);
    }
    // Paints one frame with only this effect and returns the frame.
    bool Paint(unsigned effect, float seconds = 0.1f) {
        // Starting from the enumerated colours keeps the previous effect's paint out of this
        // frame.
        m_frame = m_lights;
        return m_effects[effect]->Update(seconds, &m_frame);
    }
    HwlColor Color(const char* description) {
        HwlLight light{};
        EXPECT_TRUE(HwlFindLight(m_frame, nullptr, description, &light)) << description;
        return light.color;
    }

    HwlDeviceTable m_lights{};
    HwlDeviceTable m_frame{};
    // Declared after m_frame, so the effects are destroyed before the table they are bound to.
    std::unique_ptr<HwlEffect> m_effects[HWL_EFFECTS];
};

TEST_F(HwlEffectKindTest, PoisonNeverLightsAndTheWholeMachineEffectsPaintWhateverTheirState) {
    m_effects[12]->Start();
    EXPECT_FALSE(Paint(12));
    EXPECT_EQ(std::memcmp(&m_frame, &m_lights, sizeof m_frame), 0);

    // Without the map's environment the day-night colours paint nothing.
    EXPECT_FALSE(Paint(HWL_EFFECT_DAY_NIGHT));
    EXPECT_EQ(std::memcmp(&m_frame, &m_lights, sizeof m_frame), 0);
    // The source is global and outlives this block; TearDown clears it, which lets the next test
    // start without an environment.
    HwlSetEnvironmentSource([](HwlColorF colors[3]) {
        colors[0] = {1, 0, 0, 1};
        colors[1] = {0, 1, 0, 1};
        colors[2] = {0, 0, 1, 1};
        return true;
    });
    EXPECT_TRUE(Paint(HWL_EFFECT_DAY_NIGHT));
    // Scaled to bytes, 0.5 / 1.5 * 255 is 85 and 1 / 1.5 * 255 is 170. The second colour, the sole
    // green one, has no share at this moment.
    const HwlColor day = Color("Logo");
    EXPECT_EQ(day.red, 85);   // (0.5 * 1 + 0) / 1.5
    EXPECT_EQ(day.blue, 170);  // 1 / 1.5
    EXPECT_EQ(day.green, 0);

    m_effects[HWL_EFFECT_WHITE]->Stop();
    EXPECT_TRUE(Paint(HWL_EFFECT_WHITE));
    EXPECT_EQ(Color("Left Speaker").red, 255);
    EXPECT_EQ(Color("Left Speaker").brightness, 255);
}

TEST_F(HwlEffectKindTest, FlashesLightTheirZonesOrEveryLightWithoutThem) {
    m_effects[HWL_EFFECT_LEFT_DAMAGE]->Start();
    EXPECT_TRUE(Paint(HWL_EFFECT_LEFT_DAMAGE));
    EXPECT_GT(Color("Keyboard Left").red, 200);
    // Lights outside the zone keep their enumerated colour, whose red is 0.
    EXPECT_EQ(Color("Keyboard Right").red, 0);
    EXPECT_EQ(Color("Logo").red, 0);

    // No light of this machine is called "Touchpad": the rear flash takes all.
    m_effects[HWL_EFFECT_REAR_DAMAGE]->Start();
    EXPECT_TRUE(Paint(HWL_EFFECT_REAR_DAMAGE));
    EXPECT_GT(Color("Keyboard Right").red, 200);
    EXPECT_GT(Color("Right Speaker").red, 200);

    // A second start gives the flash its whole second again.
    auto* flash = static_cast<HwlFlashEffect*>(m_effects[HWL_EFFECT_REAR_DAMAGE].get());
    // After 0.1 s and 0.6 s, 0.3 s remain. Start sets the time back to 1.0 rather than adding to
    // it, so 0.9 s still paints with 0.1 s left, and the following 0.2 s ends the flash.
    Paint(HWL_EFFECT_REAR_DAMAGE, 0.6f);
    flash->Start();
    EXPECT_FLOAT_EQ(flash->Remaining(), 1.0f);
    EXPECT_TRUE(Paint(HWL_EFFECT_REAR_DAMAGE, 0.9f));
    EXPECT_FALSE(Paint(HWL_EFFECT_REAR_DAMAGE, 0.2f));
    EXPECT_FALSE(flash->IsActive());
}

TEST_F(HwlEffectKindTest, AFadeStoppedTwiceKeepsItsFadeOut) {
    auto* fade = static_cast<HwlFadeEffect*>(m_effects[HWL_EFFECT_LOW_HEALTH].get());
    fade->Start();
    Paint(HWL_EFFECT_LOW_HEALTH, 0.25f);
    EXPECT_EQ(Color("Logo").red, 255);
    fade->Stop();
    // State 2 is the fade-out: the effect still counts as active and keeps painting until its time
    // is used up.
    EXPECT_EQ(fade->State(), 2);
    Paint(HWL_EFFECT_LOW_HEALTH, 0.4f);
    // The fade-out lasts 1 s and 0.4 s have passed. A second Stop that restarted it would give 1.0
    // here instead of 0.6, and the 0.7 s step below would not finish it.
    fade->Stop();
    EXPECT_NEAR(fade->FadeOutRemaining(), 0.6f, 1e-5f);
    EXPECT_TRUE(fade->IsActive());
    EXPECT_FALSE(Paint(HWL_EFFECT_LOW_HEALTH, 0.7f));
    EXPECT_FALSE(fade->IsActive());
}

}  // namespace
