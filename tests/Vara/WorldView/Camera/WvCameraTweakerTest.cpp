// The camera tweaker's notices, presets and orbit target, and the blended
// settings' springs, content overrides and remembered zoom distance.

#include <gtest/gtest.h>

#include "Vara/WorldView/Camera/WvCameraTweaker.h"
#include "tests/Support/LogCapture.h"
#include "tests/Vara/WorldView/Camera/WvCameraFakes.h"

namespace {

using wvtest::CFakeAgent;
using wvtest::CFakeHost;
using wvtest::CNoticeLog;

// Counts refresh requests, so a test can tell a setter that only sends a notice from one that also
// makes the camera refresh.
class CRefreshCount final : public ICameraRefresh {
public:
    unsigned count = 0;
    void RefreshCamera() override { ++count; }
};

class WvCameraTweakerTest : public testing::Test {
protected:
    // The host goes in before the tweaker is created, and the refresh counter can only be attached
    // once CameraSettings() has a tweaker to return.
    void SetUp() override {
        CameraSetHost(&m_host);
        CameraTweakerCreate();
        CameraSettings()->SetRefresh(&m_refresh);
    }
    // Undoes SetUp in reverse. Not every test starts the blended settings or registers the log,
    // and destroying the tweaker unregisters both, hence the checks. CameraSettings() is
    // dereferenced here, so a test that destroys the tweaker must create another before it ends.
    void TearDown() override {
        if (WvCameraSettingsGet()->IsRegistered())
            WvCameraSettingsGet()->End();
        if (CameraSettings()->IsRegistered(&m_log))
            CameraSettings()->Unregister(&m_log);
        CameraTweakerDestroy();
        CameraSetHost(nullptr);
    }
    CFakeHost m_host;
    CRefreshCount m_refresh;
    CNoticeLog m_log;
};

TEST_F(WvCameraTweakerTest, SettersNotifyWithTheOldValueEvenWhenUnchangedExceptTheControllerTypeAndOrbitTarget) {
    CCameraTweaker* tweaker = CameraSettings();
    tweaker->Register(&m_log);
    tweaker->SetFov(0.5f);
    tweaker->SetFov(0.5f);
    tweaker->SetZoomRange(50, 700);
    tweaker->SetFirstPerson(true);
    tweaker->SetDebugCollision(true);
    tweaker->SetMouseLookSpeed(2);  // notifies nobody
    tweaker->SetShoulderOffset(-10);
    // Each line is a notice number followed by the values held before the call. The first SetFov
    // reports the default 0.872665; the second reports 0.5, equal to the new value, which shows
    // that a repeated set still notifies. Notice 38 carries the old zoom range, 100 to 600.
    EXPECT_EQ(m_log.lines, (std::vector<std::string>{"15 0.872665 0 0", "15 0.5 0 0", "38 100 600 0", "14 0 0 0",
                                                     "42 0 0 0"}));
    EXPECT_EQ(tweaker->GetMouseLookSpeed(), 2);

    m_log.lines.clear();
    tweaker->SetDebugControllerType(2);  // unchanged: silent, no refresh
    EXPECT_TRUE(m_log.lines.empty());
    EXPECT_EQ(m_refresh.count, 0u);
    tweaker->SetDebugControllerType(0);
    // The old controller type, 2, travels in the last field, unlike the old field of view, which
    // comes first.
    EXPECT_EQ(m_log.lines, std::vector<std::string>{"3 0 0 2"});
    EXPECT_EQ(m_refresh.count, 1u);
}

// Each preset keeps its own values: the field of view of 1.0 set in preset 0 is absent from preset
// 1 and is back on return. A switch sends notice 23 with the old preset index, and no separate
// notice for the values that differ.
TEST_F(WvCameraTweakerTest, PresetsAreIndependentAndRefreshOnlyWhenTheControllerTypeDiffers) {
    CCameraTweaker* tweaker = CameraSettings();
    tweaker->Register(&m_log);
    tweaker->SetFov(1.0f);
    m_log.lines.clear();
    tweaker->SetPreset(1);
    EXPECT_NEAR(tweaker->GetFov(), 0.87266463f, 1e-7f);
    EXPECT_EQ(m_refresh.count, 0u);  // both type 2
    tweaker->SetDebugControllerType(1);
    EXPECT_EQ(m_refresh.count, 1u);
    // Preset 1 now has type 1 while preset 0 still has type 2, so this switch refreshes where the
    // first one did not.
    tweaker->SetPreset(0);
    EXPECT_EQ(m_refresh.count, 2u);
    EXPECT_EQ(tweaker->GetFov(), 1.0f);
    EXPECT_EQ(m_log.lines, (std::vector<std::string>{"23 0 0 0", "3 0 0 2", "23 0 0 1"}));
    EXPECT_EQ(tweaker->GetPresetCount(), 3u);
}

TEST_F(WvCameraTweakerTest, ADestroyedOrbitTargetIsClearedInEveryPresetAndNotifiedOnceOnlyForTheCurrent) {
    CCameraTweaker* tweaker = CameraSettings();
    CFakeAgent agent;
    tweaker->SetPreset(1);
    tweaker->SetDebugOrbitTarget(&agent);
    tweaker->SetPreset(2);
    tweaker->SetDebugOrbitTarget(&agent);
    tweaker->SetPreset(0);
    // Registered only now, so that the notices of the setup calls above stay out of the log.
    tweaker->Register(&m_log);
    agent.Destroy();
    EXPECT_TRUE(m_log.lines.empty());  // preset 0 did not point to it
    tweaker->SetPreset(1);
    EXPECT_EQ(tweaker->GetDebugOrbitTarget(), nullptr);
    tweaker->SetPreset(2);
    EXPECT_EQ(tweaker->GetDebugOrbitTarget(), nullptr);
    // Two presets pointed to the agent, yet no listener may remain on it once it is destroyed.
    EXPECT_TRUE(agent.listeners.empty());

    CFakeAgent other;
    // Preset 2 is current here, so destroying this target must send notice 40, unlike the first
    // agent's destruction.
    tweaker->SetDebugOrbitTarget(&other);
    m_log.lines.clear();
    tweaker->SetDebugOrbitTarget(&other);  // unchanged: silent
    EXPECT_TRUE(m_log.lines.empty());
    other.Destroy();
    EXPECT_EQ(m_log.lines, std::vector<std::string>{"40 0 0 0"});
    EXPECT_TRUE(other.listeners.empty());
}

TEST_F(WvCameraTweakerTest, HeightScalesComeFromTheTableAndRaceOrSexOutsideItGiveOneLoggedOnce) {
    CCameraTweaker* tweaker = CameraSettings();
    EXPECT_FLOAT_EQ(tweaker->GetCharacterHeightScale(3, 1), 1.62f);
    EXPECT_FLOAT_EQ(tweaker->GetCharacterHeightScale(0, 0), 0.71f);
    // A zero stored in the table is returned as it is; the fallback of one is only for indices
    // outside the table.
    EXPECT_EQ(tweaker->GetCharacterHeightScale(2, 2), 0.0f);
    CLogCapture log;
    EXPECT_EQ(tweaker->GetCharacterHeightScale(7, 0), 1.0f);
    EXPECT_EQ(tweaker->GetCharacterHeightScale(0, 9), 1.0f);
    // Two lookups fail, one by race and one by sex, but they share a single log entry.
    EXPECT_EQ(CLogCapture::Take().size(), 1u);
}

TEST_F(WvCameraTweakerTest, TheCommandLineFlagHoldsFovZoomOnAndKeepsContentOverridesAway) {
    CWvCameraSettings* blended = WvCameraSettingsGet();
    blended->Start();
    m_host.commandLineFov = true;
    EXPECT_TRUE(CameraSettings()->GetFovZoom());
    // The fields are blend time in milliseconds, field of view in degrees, then the nearest and
    // farthest zoom. These values are accepted in other tests, so the refusal comes from the flag
    // alone.
    const ContentCameraSettings record = {500, 30, 50, 200};
    EXPECT_FALSE(blended->SetContentOverride(&record));
    EXPECT_EQ(blended->GetContentOverride(), nullptr);
    m_host.commandLineFov = false;
    EXPECT_FALSE(CameraSettings()->GetFovZoom());
}

TEST_F(WvCameraTweakerTest, ContentOverrideBlendTimesHaveAFloorOfATenthAndTheSpringsSettleOnTheRecord) {
    CWvCameraSettings* blended = WvCameraSettingsGet();
    blended->Start();
    // 20 ms would be 0.02 s and is raised to 0.1, as is 0; 100 ms sits exactly on the floor, and
    // 2500 ms passes through as 2.5 s.
    const struct {
        uint64_t ms;
        float seconds;
    } cases[] = {{20, 0.1f}, {2500, 2.5f}, {100, 0.1f}, {0, 0.1f}};
    for (const auto& c : cases) {
        const ContentCameraSettings record = {c.ms, 30, 50, 200};
        ASSERT_TRUE(blended->SetContentOverride(&record));
        EXPECT_FLOAT_EQ(blended->GetFovBlendTime(), c.seconds) << c.ms;
        EXPECT_FLOAT_EQ(blended->GetZoomBlendTime(), c.seconds) << c.ms;
        blended->SetContentOverride(nullptr);
    }
    const ContentCameraSettings record = {200, 30, 50, 200};
    blended->SetContentOverride(&record);
    // While the override holds, the tweaker's changes do not move the targets.
    CameraSettings()->SetFov(1.2f);
    EXPECT_NEAR(blended->GetFovTarget(), 30 * 0.017453292f, 1e-6f);
    // 120 frames of 1/60 s make two seconds, ten times the 0.2 s blend time, which leaves the
    // springs room to settle.
    for (int frame = 0; frame < 120; ++frame)
        blended->Advance(1 / 60.0f);
    EXPECT_NEAR(blended->GetFov(), 30 * 0.017453292f, 1e-4f);
    EXPECT_NEAR(blended->GetZoomMin(), 50, 0.01f);
    EXPECT_NEAR(blended->GetZoomMax(), 200, 0.01f);
}

TEST_F(WvCameraTweakerTest, TheSpringIsCriticallyDampedAndNeverOvershoots) {
    float x = 0, v = 0, previous = 0;
    for (int frame = 0; frame < 60; ++frame) {
        // The velocity must be carried from call to call, as the spring keeps no state of its own.
        // One second at a time constant of 0.1 brings x within 0.001 of 10.
        CameraSpringStep(&x, 10, &v, 0.1f, 1 / 60.0f);
        EXPECT_GE(x, previous);
        EXPECT_LE(x, 10.0f);
        previous = x;
    }
    EXPECT_NEAR(x, 10, 1e-3f);
}

TEST_F(WvCameraTweakerTest, ContentRecordsWithUnusableValuesAreLoggedAndRefused) {
    CWvCameraSettings* blended = WvCameraSettingsGet();
    blended->Start();
    // In order: a field of view that is not a number, too small, and too large; a minimum above
    // the maximum; a negative minimum; an infinite maximum. Each gives one log entry and leaves
    // the target at its default of 50 degrees.
    const ContentCameraSettings bad[] = {
        {100, NAN, 50, 200}, {100, 0.5f, 50, 200}, {100, 181, 50, 200}, {100, 30, 300, 200}, {100, 30, -1, 200},
        {100, 30, 50, INFINITY}};
    CLogCapture log;
    for (const ContentCameraSettings& record : bad) {
        EXPECT_FALSE(blended->SetContentOverride(&record));
        EXPECT_EQ(blended->GetContentOverride(), nullptr);
    }
    EXPECT_EQ(CLogCapture::Take().size(), std::size(bad));
    EXPECT_NEAR(blended->GetFovTarget(), 0.87266463f, 1e-7f);
}

TEST_F(WvCameraTweakerTest, TheZoomDistanceFixedByContentSurvivesClearingTheOverrideAndIsSaved) {
    CWvCameraSettings* blended = WvCameraSettingsGet();
    blended->Start();
    EXPECT_EQ(blended->GetZoomDistance(), 350);
    blended->SetOverrides(0, 0, 0, 900, true);  // clamped to the range
    EXPECT_EQ(blended->GetZoomDistance(), 600);
    EXPECT_EQ(m_host.GetSavedZoomDistance(), 600);
    EXPECT_TRUE(blended->IsZoomFixed());
    // The record's range ends at 80, far below the fixed 600, so a distance clamped for good by
    // the override would show up here.
    const ContentCameraSettings record = {100, 40, 20, 80};
    blended->SetContentOverride(&record);
    blended->SetContentOverride(nullptr);
    EXPECT_EQ(blended->GetZoomDistance(), 600);
    blended->StoreZoomDistance(150);  // fixed: the kept distance is saved
    EXPECT_EQ(m_host.GetSavedZoomDistance(), 600);
    blended->SetOverrides(0, 0, 0, 0, false);
    blended->StoreZoomDistance(150);
    EXPECT_EQ(blended->GetZoomDistance(), 150);
    // A saved distance below the minimum of 100 is raised on restoring, and the corrected value is
    // written back to the host.
    m_host.SaveZoomDistance(5);
    blended->RestoreZoomDistance();
    EXPECT_EQ(blended->GetZoomDistance(), 100);
    EXPECT_EQ(m_host.GetSavedZoomDistance(), 100);
}

TEST_F(WvCameraTweakerTest, TweakerChangesJumpAtOnceAndTheDestructionNoticeUnregistersEveryone) {
    CWvCameraSettings* blended = WvCameraSettingsGet();
    blended->Start();
    CameraSettings()->SetFov(1.1f);
    // Exact equality without any Advance: a tweaker change skips the springs that a content
    // override blends through.
    EXPECT_EQ(blended->GetFov(), 1.1f);
    CameraSettings()->SetZoomRange(10, 20);
    EXPECT_EQ(blended->GetZoomMin(), 10);
    EXPECT_EQ(blended->GetZoomMax(), 20);
    CameraSettings()->Register(&m_log);
    CameraTweakerDestroy();
    EXPECT_FALSE(blended->IsRegistered());
    EXPECT_EQ(m_log.lines.back(), "destroyed");
    // TearDown needs a living tweaker to query.
    CameraTweakerCreate();
}

}  // namespace
