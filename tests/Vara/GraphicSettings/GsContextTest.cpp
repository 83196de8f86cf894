// The settings context on the null device: setters apply once, the
// automatic flag, the automatic choice, the whole set applied, and device
// creation with its benchmark, display-mode checks and fall-backs.

#include <gtest/gtest.h>

#include <functional>

#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Gr/Dev/GrDevInt.h"
#include "Vara/Param/Param.h"
#include "tests/Support/LogCapture.h"
#include "tests/Vara/GraphicSettings/GsTestSupport.h"

using namespace GraphicSettings;

namespace {

using Strings = std::vector<std::string>;

// Shared by the tests of the settings context. OpenDevice asks the fixture for a null device, and
// Metric reads back what a setter left in the device for one presentation mode, so a test can
// compare the stored option with the value the device received.
class GsContextTest : public GsTest {
protected:
    // ASSERT_NE leaves just this helper when it fails. The calling test runs on without a device,
    // so a failure reported here explains the ones that follow it.
    void OpenDevice() { ASSERT_NE(Create(), nullptr); }
    static int32_t Metric(uint32_t mode, uint32_t metric) { return GrDeviceGetModeMetricValue(mode, metric, false); }
};

TEST_F(GsContextTest, ASetterAppliesTheStoredValueOnceAndEveryChange) {
    OpenDevice();
    m_context->ResetDefaults();
    const struct {
        // Callbacks are std::function because they capture the fixture to reach m_context, which a
        // plain function pointer could not do.
        const char* name;
        std::function<void(uint32_t)> set;
        uint32_t stored, changed;
        std::string applyStored, applyChanged;
    } cases[] = {
        {"shadows", [this](uint32_t v) { m_context->SetShadows(v); }, 1, 4, "map(4,1)", "map(4,4)"},
        {"postProc", [this](uint32_t v) { m_context->SetPostProc(v); }, 0, 2, "postProc(0)", "postProc(2)"},
        {"sampling", [this](uint32_t v) { m_context->SetSampling(v); }, 1, 2, "sampling(1)", "sampling(2)"},
        {"charModelLimit", [this](uint32_t v) { m_context->SetCharModelLimit(v); }, 1, 3, "charLimit(1)",
         "charLimit(3)"},
        {"antiAliasing", [this](uint32_t v) { m_context->SetAntiAliasing(v); }, 0, 3, "aa(0)", "aa(3)"},
    };
    for (const auto& c : cases) {
        // Reading Applied also empties the record, so this call throws away what opening the
        // device or the previous case left there. Otherwise the exact comparison below would see
        // foreign entries.
        Applied();
        s_dirty = 0;
        c.set(c.stored);
        // The repeated call must leave no second entry. The first one does, although the value is
        // already the stored one, because the option has not yet been applied.
        c.set(c.stored);
        EXPECT_EQ(Applied(), Strings{c.applyStored}) << c.name;
        EXPECT_EQ(s_dirty, 0u) << c.name;
        c.set(c.changed);
        EXPECT_EQ(Applied(), Strings{c.applyChanged}) << c.name;
        EXPECT_EQ(s_dirty, 1u) << c.name;
        // Returning to the old value is a change like any other, so it applies again. The counter
        // is not cleared between the steps, which is why it reads 1 and then 2.
        c.set(c.stored);
        EXPECT_EQ(Applied(), Strings{c.applyStored}) << c.name;
        EXPECT_EQ(s_dirty, 2u) << c.name;
    }
    // The device options reach both presentation modes' metrics.
    m_context->SetGamma(9.0f);
    // The setter limits its argument: 9.0 is above the upper bound and is stored as 3.5. The
    // metric reads below are made from the limited value, not from the argument.
    EXPECT_EQ(m_context->GetGamma(), 3.5f);
    EXPECT_EQ(Metric(GR_MODE_FULLSCREEN, GR_METRIC_GAMMA), 229373);
    EXPECT_EQ(Metric(GR_MODE_WINDOWED, GR_METRIC_GAMMA), 229373);
    m_context->SetWindowPos({-20, 5});
    // A negative position passes through unchanged, so a window may start left of the screen's
    // origin.
    EXPECT_EQ(Metric(GR_MODE_WINDOWED, GR_METRIC_WINDOW_X), -20);
    m_context->SetShaders(3);
    EXPECT_EQ(Metric(GR_MODE_FULLSCREEN, GR_METRIC_SHADER_QUALITY), 3);
    EXPECT_EQ(m_context->GetCinema(), 0u);
}

TEST_F(GsContextTest, QualityChoicesEndTheAutomaticStateAndDisplayChoicesKeepIt) {
    OpenDevice();
    m_context->ResetDefaults();
    m_context->AutoDetect();
    // AutoDetect sets the flag itself; the six display setters that follow must leave it set even
    // though they change values.
    EXPECT_TRUE(m_context->GetFlag(FLAG_AUTOMATIC));
    m_context->SetGamma(1.5f);
    m_context->SetWindowSize({800, 600});
    m_context->SetFullscreenSize({1280, 720});
    m_context->SetRefreshRate(60);
    m_context->SetScreenMode(SCREEN_MODE_WINDOWED);
    m_context->SetWindowPos({10, 10});
    EXPECT_TRUE(m_context->GetFlag(FLAG_AUTOMATIC));
    // AutoDetect may have picked any shadow level, and passing the level already stored would be
    // no change. A stored 1 becomes 2 and anything else becomes 1, so the value differs in both
    // cases.
    m_context->SetShadows(m_context->GetShadows() == 1 ? 2 : 1);
    EXPECT_FALSE(m_context->GetFlag(FLAG_AUTOMATIC));
}

// Keeps each mode change as a pair of new and old mode, in order of arrival, and counts the
// display notifications. Tests can thus check the number of calls as well as their arguments.
struct ListenerLog final : IGraphicSettingsNotify {
    void OnScreenModeChanged(const uint32_t& newMode, const uint32_t& oldMode) override {
        modes.push_back({newMode, oldMode});
    }
    void OnDisplayOptionChanged() override { ++display; }
    std::vector<std::pair<uint32_t, uint32_t>> modes;
    unsigned display = 0;
};

TEST_F(GsContextTest, ScreenModeListenersHearTheFirstCallAndEveryChange) {
    OpenDevice();
    m_context->ResetDefaults();
    ListenerLog listener;
    m_context->AddNotify(&listener);
    // Adding the same listener twice must not double its calls. The exact list of modes and the
    // single display notification below would both show a second registration.
    m_context->AddNotify(&listener);
    m_context->SetScreenMode(SCREEN_MODE_FULLSCREEN);
    m_context->SetScreenMode(SCREEN_MODE_FULLSCREEN);
    m_context->SetScreenMode(SCREEN_MODE_WINDOWED_FULLSCREEN);
    using Modes = std::vector<std::pair<uint32_t, uint32_t>>;
    // Three calls give two entries. The first call reports {1, 1} though the mode was already 1,
    // the repeated call is silent, and the last reports {2, 1}.
    EXPECT_EQ(listener.modes, (Modes{{1, 1}, {2, 1}}));
    // Windowed full screen is no device mode of its own: the device runs windowed with the
    // borderless metric set to 1.
    EXPECT_EQ(GrDeviceGetMode(), GR_MODE_WINDOWED);
    EXPECT_EQ(Metric(GR_MODE_WINDOWED, GR_METRIC_BORDERLESS), 1);
    m_context->SetFlag(FLAG_DISPLAY_OPTION, true);
    m_context->OnEventHook();
    // The first hook delivers the pending display change and uses it up, so the second finds
    // nothing to report.
    m_context->OnEventHook();
    EXPECT_EQ(listener.display, 1u);
    // The listener lives on this function's stack while the context was given its address. It has
    // to be taken off the list before the function returns.
    m_context->RemoveNotify(&listener);
}

TEST_F(GsContextTest, TextureDetailHighNeedsTheCapabilityA64BitProcessAndMemory) {
    OpenDevice();
    // The starting capabilities are read once, before the loop overwrites them. Each case then
    // sets or clears its single bit in the same base value.
    const int32_t caps = GrDeviceGetModeMetricValue(GR_MODE_HIDDEN, GR_METRIC_DEV_CAPS, false);
    // The first row meets all three conditions and keeps 0. Each other row breaks exactly one of
    // them and is stored as 1: no capability, no 64-bit process, or 1536 MB of memory.
    const struct {
        bool capability, is64Bit;
        uint32_t memoryMb, stored;
    } cases[] = {
        {true, true, 8192, 0},
        {false, true, 8192, 1},
        {true, false, 8192, 1},
        {true, true, 1536, 1},
    };
    for (const auto& c : cases) {
        GrDeviceSetMetricAllModes(GR_METRIC_DEV_CAPS,
                          c.capability ? caps | static_cast<int32_t>(DEVCAP_HIGH_TEXTURES)
                                       : caps & ~static_cast<int32_t>(DEVCAP_HIGH_TEXTURES));
        s_machine.is64Bit = c.is64Bit;
        s_machine.memoryMb = c.memoryMb;
        // Moving to 2 first makes the following request for 0 a real change from a known value. It
        // also happens before the log capture starts, so its own messages cannot be mistaken for
        // the warning.
        m_context->SetTextureDetail(2);
        CLogCapture log;
        m_context->SetTextureDetail(0);
        EXPECT_EQ(m_context->GetTextureDetail(), c.stored);
        const Strings lines = log.Take();
        const bool warned = std::find(lines.begin(), lines.end(), "Perf:Forcing texture quality to medium.") != lines.end();
        EXPECT_EQ(warned, c.stored == 1);
        EXPECT_EQ(Metric(GR_MODE_FULLSCREEN, GR_METRIC_TEXTURE_DETAIL), static_cast<int32_t>(c.stored));
    }
}

// ChooseAutomatic works from its inputs alone, so this test needs neither a device nor the
// fixture. The last two rows are the top row with one input lowered. Memory of 2048 instead of
// 8192 takes the character quality from 3 to 2, and a disk speed of 9 instead of 100 clears the
// flag bit 0x0010, giving 0x0166 for 0x0176.
TEST(GsChooseAutomatic, TiersOfTheHardwareMoveEveryOption) {
    const struct {
        const char* name;
        AutoInputs in;
        // animation, environment, lodDistance, postProc, reflections, shaders,
        // shadows, cinema, textureDetail, antiAliasing, charLimit, charQuality
        uint32_t values[12];
        // One bit per flag, at 1 shifted left by the flag's number. The comparison is for the
        // whole word, so a bit set in excess fails as surely as one left out.
        uint32_t flags;
    } cases[] = {
        {"top", {4096, 5, 10, 2, 100, 8192, false}, {2, 2, 2, 2, 2, 3, 3, 0, 0, 1, 3, 3}, 0x0176},
        {"middle", {768, 20, 30, 1, 50, 8192, false}, {1, 1, 0, 2, 1, 3, 3, 0, 1, 1, 2, 2}, 0x0164},
        // A software rasteriser on a busy machine: its first rank past 30.
        {"lower middle", {4096, 38, 14, 2, 100, 8192, false}, {2, 2, 2, 1, 1, 2, 2, 0, 0, 0, 3, 3}, 0x0054},
        {"bottom", {128, 500, 100, 0, 5, 2048, false}, {0, 0, 0, 0, 0, 1, 1, 1, 2, 0, 1, 1}, 0},
        {"small memory", {4096, 5, 10, 2, 100, 2048, false}, {2, 2, 2, 2, 2, 3, 3, 0, 0, 1, 3, 2}, 0x0176},
        {"slow disk", {4096, 5, 10, 2, 9, 8192, false}, {2, 2, 2, 2, 2, 3, 3, 0, 0, 1, 3, 3}, 0x0166},
    };
    for (const auto& c : cases) {
        // Zeroed for each case, so a field or flag that ChooseAutomatic leaves alone shows up as 0
        // and not as a value from the previous row.
        Options o = {};
        ChooseAutomatic(c.in, &o);
        // The order here has to match the order listed above the values array; the two are
        // compared position by position, and a swap would blame the wrong option.
        const uint32_t got[12] = {o.animation, o.environment, o.lodDistance, o.postProc, o.reflections, o.shaders,
                                  o.shadows, o.cinema, o.textureDetail, o.antiAliasing, o.charModelLimit,
                                  o.charModelQuality};
        EXPECT_EQ(std::vector<uint32_t>(got, got + 12), std::vector<uint32_t>(c.values, c.values + 12)) << c.name;
        EXPECT_EQ(o.sampling, 1u) << c.name;
        EXPECT_EQ(o.flags, c.flags) << c.name;
    }
}

TEST_F(GsContextTest, AutoDetectReadsVideoMemoryAsAnUnsignedWord) {
    OpenDevice();
    // The measurements are replaced after the device is open and before AutoDetect reads them.
    // With fast timings in place, the video memory is what decides whether the high results below
    // are reached.
    GrDeviceSetMetricAllModes(GR_METRIC_BENCH_B_MS, 5);
    GrDeviceSetMetricAllModes(GR_METRIC_BENCH_A_MS, 10);
    // 4 GiB less one byte: read signed it would be no memory at all.
    GrDeviceSetMetricAllModes(GR_METRIC_VIDEO_MEMORY, -1);
    m_context->ResetDefaults();
    m_context->AutoDetect();
    EXPECT_TRUE(m_context->GetFlag(FLAG_AUTOMATIC));
    EXPECT_TRUE(m_context->GetFlag(FLAG_HIGH_RES_CHARACTER));
    EXPECT_TRUE(m_context->GetFlag(FLAG_SSAO));
    EXPECT_EQ(m_context->GetShaders(), 3u);
    EXPECT_EQ(m_context->GetLodDistance(), 2u);
}

TEST_F(GsContextTest, ApplyAllKeepsStereoAndHighResolutionCharactersOnlyWhereTheyWork) {
    OpenDevice();
    // Stereo survives where the mode is full screen and the device has the capability.
    // High-resolution characters need 4096 MB and a processor class of at least 1: the row with
    // 4095 MB loses them, and so does the row with class 0.
    const struct {
        uint32_t screenMode;
        bool stereoCap;
        uint32_t memoryMb, cpuClass;
        bool stereo, highRes;
    } cases[] = {
        {SCREEN_MODE_FULLSCREEN, true, 8192, 2, true, true},
        {SCREEN_MODE_WINDOWED, true, 8192, 2, false, true},
        {SCREEN_MODE_FULLSCREEN, false, 4096, 1, false, true},
        {SCREEN_MODE_FULLSCREEN, true, 4095, 2, true, false},
        {SCREEN_MODE_FULLSCREEN, true, 8192, 0, true, false},
    };
    const int32_t caps = GrDeviceGetModeMetricValue(GR_MODE_HIDDEN, GR_METRIC_DEV_CAPS, false);
    for (const auto& c : cases) {
        // Each case fetches the context again and installs the hooks anew after the reset, so
        // flags that ApplyAll cleared for one row do not carry over to the next.
        GsReset();
        GsSetHooks(RecordingHooks());
        m_context = GsContextGet();
        m_context->ResetDefaults();
        // Writing the fields directly runs no setter. The combination, valid or not, reaches
        // ApplyAll as it stands, and ApplyAll has to sort it out.
        m_context->EditOptions().screenMode = c.screenMode;
        m_context->EditOptions().flags |= 1u << FLAG_STEREO | 1u << FLAG_HIGH_RES_CHARACTER;
        GrDeviceSetMetricAllModes(GR_METRIC_DEV_CAPS,
                          c.stereoCap ? caps | static_cast<int32_t>(DEVCAP_STEREO) : caps & ~static_cast<int32_t>(DEVCAP_STEREO));
        s_machine.memoryMb = c.memoryMb;
        s_machine.cpuClass = c.cpuClass;
        m_context->ApplyAll();
        EXPECT_EQ(m_context->GetFlag(FLAG_STEREO), c.stereo);
        EXPECT_EQ(m_context->GetFlag(FLAG_HIGH_RES_CHARACTER), c.highRes);
    }
}

TEST_F(GsContextTest, BestAppearanceAndBestPerformancePresets) {
    OpenDevice();
    m_context->ResetDefaults();
    m_context->ApplyPreset(PRESET_BEST_APPEARANCE);
    EXPECT_EQ(m_context->GetShaders(), 3u);
    EXPECT_EQ(m_context->GetAntiAliasing(), 3u);
    EXPECT_EQ(m_context->GetCharModelQuality(), 3u);
    EXPECT_TRUE(m_context->GetFlag(FLAG_HIGH_RES_CHARACTER));
    EXPECT_FALSE(m_context->GetFlag(FLAG_AUTOMATIC));
    // The map refresh has to be the last step recorded, after the options it should pick up have
    // been applied.
    EXPECT_EQ(Applied().back(), "mapRefresh");
    m_context->ApplyPreset(PRESET_BEST_PERFORMANCE);
    EXPECT_EQ(m_context->GetShaders(), 1u);
    EXPECT_EQ(m_context->GetCinema(), 1u);
    // Texture detail counts downwards: 0 is the highest level and 2 the lowest, so the performance
    // preset raises this number while it lowers the shaders to 1.
    EXPECT_EQ(m_context->GetTextureDetail(), 2u);
    EXPECT_FALSE(m_context->GetFlag(FLAG_SSAO));
    EXPECT_FALSE(m_context->GetFlag(FLAG_HIGH_RES_CHARACTER));
}

// Tests in which the settings create the device themselves, in place of the fixture's Create.
// Faults listed in m_faults are put in place before creation, since the resets they disturb happen
// inside CreateDevice.
class GsDeviceTest : public GsContextTest {
protected:
    // Creates the device through the settings; the fixture releases it.
    bool CreateThroughSettings(uint32_t* result) {
        D3d9NullSetSettings(m_settings);
        if (DxBindGet()) {
            Control()->LogEnable(true);
            for (const D3d9NullFault& fault : m_faults)
                Control()->FaultAdd(fault);
        }
        const bool activated = m_context->CreateDevice(result, DDI_OPEN_NO_RENDER_THREAD);
        // The result and the return value answer different questions. A device can exist although
        // no mode could be activated, and it still has to be released, so the fixture takes it
        // over according to the result.
        if (*result)
            m_device = IGrDeviceGet();
        return activated;
    }
    void TearDown() override {
        // The clock is a process-wide hook. It is put back before the base class tears down, so
        // that later benchmarks do not read the stepping clock.
        IGrDeviceBenchmarkSetClock(nullptr);
        GsContextTest::TearDown();
    }

    // A clock the benchmark reads that moves on by s_stepMs at each reading:
    // every timed quad of the device takes that long.
    static int64_t SteppingClock() {
        // Converts milliseconds to ticks of the performance counter. At 10,000,000 ticks per
        // second, a step of 20 ms adds 20 * 10,000,000 / 1000 = 200,000 ticks, and two successive
        // readings differ by exactly one step.
        s_ticks += s_stepMs * TimeGetPerfFrequency() / 1000;
        return s_ticks;
    }
    static inline int64_t s_ticks = 0;
    static inline int64_t s_stepMs = 0;
};

// The automatic choice on a new device reads what the device's own benchmark
// measured: a slow device gets the lowest class, a fast one the highest its
// 512 MB of video memory allow.
TEST_F(GsDeviceTest, TheAutomaticChoiceOfANewDeviceFollowsItsBenchmark) {
    const struct {
        int64_t stepMs;
        int32_t benchMs;  // both medians
        uint32_t shaders, postProc, antiAliasing, cinema;
    } cases[] = {
        {1, 1, 3, 2, 1, 0},
        {20, 1000, 1, 0, 0, 1},  // the first pass is too slow to go on
    };
    // Has to be installed before the device is created, because the benchmark runs during
    // creation.
    IGrDeviceBenchmarkSetClock(&SteppingClock);
    for (const auto& c : cases) {
        s_stepMs = c.stepMs;
        m_context->ResetDefaults();
        // Replaces the whole flag word, which also drops the first-run flag. The choice made
        // during creation then comes from the automatic flag alone.
        m_context->EditOptions().flags = 1u << FLAG_AUTOMATIC;
        m_context->EditOptions().screenMode = SCREEN_MODE_WINDOWED;
        uint32_t result = 0;
        EXPECT_TRUE(CreateThroughSettings(&result));
        for (const uint32_t mode : {GR_MODE_FULLSCREEN, GR_MODE_WINDOWED}) {
            EXPECT_EQ(Metric(mode, GR_METRIC_BENCH_A_MS), c.benchMs) << c.stepMs;
            EXPECT_EQ(Metric(mode, GR_METRIC_BENCH_B_MS), c.benchMs) << c.stepMs;
        }
        EXPECT_EQ(m_context->GetShaders(), c.shaders) << c.stepMs;
        EXPECT_EQ(Metric(GR_MODE_WINDOWED, GR_METRIC_SHADER_QUALITY), static_cast<int32_t>(c.shaders)) << c.stepMs;
        EXPECT_EQ(m_context->GetPostProc(), c.postProc) << c.stepMs;
        EXPECT_EQ(m_context->GetAntiAliasing(), c.antiAliasing) << c.stepMs;
        EXPECT_EQ(m_context->GetCinema(), c.cinema) << c.stepMs;
        EXPECT_TRUE(m_context->GetFlag(FLAG_AUTOMATIC));
        Destroy();
    }
}

TEST_F(GsDeviceTest, AFullScreenSizeTheDisplayLacksFallsBackToTheDefault) {
    // A listed size with a listed rate is kept. A rate of 75 the display does not offer becomes 0
    // while the size stays. A size it does not offer falls back to 1024 by 768, and the rate goes
    // to 0 with it.
    const struct {
        Pair size;
        uint32_t refresh;
        Pair expectSize;
        uint32_t expectRefresh;
    } cases[] = {
        {{1280, 720}, 60, {1280, 720}, 60},
        {{1280, 720}, 75, {1280, 720}, 0},
        {{1366, 768}, 60, {1024, 768}, 0},
    };
    for (const auto& c : cases) {
        m_context->ResetDefaults();
        // With no flags set, neither the first run nor the automatic choice steps in, so the size
        // and rate under test reach the check unchanged.
        m_context->EditOptions().flags = 0;
        m_context->EditOptions().screenMode = SCREEN_MODE_WINDOWED;
        m_context->EditOptions().fullscreenSize = c.size;
        m_context->EditOptions().refresh = c.refresh;
        uint32_t result = 0;
        EXPECT_TRUE(CreateThroughSettings(&result));
        EXPECT_EQ(result, 1u);
        Pair size = {};
        m_context->GetFullscreenSize(&size);
        EXPECT_EQ(size, c.expectSize);
        EXPECT_EQ(m_context->GetRefreshRate(), c.expectRefresh);
        EXPECT_EQ(Metric(GR_MODE_FULLSCREEN, GR_METRIC_WIDTH), c.expectSize.x);
        EXPECT_EQ(Metric(GR_MODE_FULLSCREEN, GR_METRIC_COLOR_BITS), 24);
        // The full-screen size is checked and corrected even though the device starts in a window.
        EXPECT_EQ(GrDeviceGetMode(), GR_MODE_WINDOWED);
        Destroy();
    }
}

// Each activation resets the device in the chosen presentation: the mode
// first, then full screen at the default size with 32 and with 16 bits. The
// device front end tries every activation twice (the flush before it applies
// the pending changes too).
TEST_F(GsDeviceTest, AModeThatDoesNotActivateFallsBackTwiceBeforeItFails) {
    // With 2 refusals the chosen mode uses up both of its tries, and the third reset, full screen
    // with 32 bits, succeeds. With 4 refusals the 32-bit mode fails twice as well, and the fifth
    // reset succeeds with 16 bits. A resets value of 0 means the count is not checked.
    const struct {
        uint32_t failures;
        bool activated;
        unsigned resets;
    } cases[] = {
        {0, true, 1},
        {2, true, 3},
        {4, true, 5},
        {1000, false, 0},  // every reset refused
    };
    for (const auto& c : cases) {
        m_context->ResetDefaults();
        m_context->EditOptions().flags = 0;
        m_context->EditOptions().screenMode = SCREEN_MODE_WINDOWED;
        m_faults = {{D3D9_NULL_Reset, 0, c.failures, D3DERR_INVALIDCALL}};
        uint32_t result = 0;
        const bool activated = CreateThroughSettings(&result);
        // Even when every reset is refused the device itself has been created, so the result stays
        // 1 and only the return value turns false.
        EXPECT_EQ(result, 1u) << c.failures;
        EXPECT_EQ(activated, c.activated) << c.failures;
        if (c.resets) {
            EXPECT_EQ(Calls(D3D9_NULL_Reset), c.resets) << c.failures;
        }
        if (c.failures) {
            EXPECT_EQ(Metric(GR_MODE_FULLSCREEN, GR_METRIC_WIDTH), 1024) << c.failures;
            EXPECT_EQ(Metric(GR_MODE_FULLSCREEN, GR_METRIC_HEIGHT), 768) << c.failures;
        }
        Destroy();
    }
}

TEST_F(GsDeviceTest, AFirstRunTakesTheDesktopAndDetectsTheHardware) {
    // The defaults are left untouched here, so the first-run flag is still set when the device is
    // created. Creation must act on it and then clear it.
    m_context->ResetDefaults();
    uint32_t result = 0;
    EXPECT_TRUE(CreateThroughSettings(&result));
    EXPECT_FALSE(m_context->GetFlag(FLAG_FIRST_RUN));
    EXPECT_TRUE(m_context->GetFlag(FLAG_AUTOMATIC));
    EXPECT_TRUE(m_context->GetFlag(FLAG_EFFECT_LOD));
    Pair size = {};
    m_context->GetFullscreenSize(&size);
    EXPECT_EQ(size, (Pair{static_cast<int32_t>(m_settings.displayMode.width),
                          static_cast<int32_t>(m_settings.displayMode.height)}));
    Pair pos = {};
    m_context->GetWindowPos(&pos);
    // The test fixes a range for the horizontal position, not an exact place.
    EXPECT_GE(pos.x, 0);
    EXPECT_LE(pos.x, 100);
}

}  // namespace

namespace {

// Reads past the system's cache: a file that opens gives a rate, one that
// does not gives 0.
TEST(GsDiskReadSpeed, TheProgramsOwnFileIsReadUnbuffered) {
    TestPlatformStartup();
    char16_t program[1024] = {};
    ASSERT_GT(EnvGetModuleFileName(1024, program), 0u);
    const uint32_t speed = GsDiskReadSpeedMBps(program);
    // Whether a file can be opened unbuffered depends on the file system holding it. The test
    // tries the same kind of open itself and expects a rate or 0 accordingly.
    const CFd direct = FileOpenForRead(program, FILE_OPEN_READ_UNBUFFERED);
    if (direct) {
        EXPECT_GT(speed, 0u);
    } else {
        EXPECT_EQ(speed, 0u);
    }
    EXPECT_EQ(GsDiskReadSpeedMBps(u"/nonexistent/Vl2"), 0u);
}

}  // namespace

namespace {

// The switches are process-wide parameters, so they are put back to empty and 0 here; tests that
// run later in the same process would otherwise start with them.
class GsSwitchTest : public GsContextTest {
protected:
    void TearDown() override {
        ParamSetString(PARAM_STRING_UMBRA, u"");
        ParamSetFlag(PARAM_FLAG_WINDOWED, 0);
        ParamSetFlag(PARAM_FLAG_FORWARD_RENDERER, 0);
        GsContextTest::TearDown();
    }
};

TEST_F(GsSwitchTest, CommandLineSwitchesReachTheDeviceAndPostProcessing) {
    ParamSetString(PARAM_STRING_UMBRA, u"GPU");
    ParamSetFlag(PARAM_FLAG_WINDOWED, 1);
    ParamSetFlag(PARAM_FLAG_FORWARD_RENDERER, 1);
    m_context->ResetDefaults();
    m_context->EditOptions().flags = 0;
    // Confirms that the stored mode is full screen before creation, so the windowed mode found
    // afterwards can only come from the switch.
    ASSERT_EQ(m_context->GetScreenMode(), SCREEN_MODE_FULLSCREEN);
    uint32_t result = 0;
    D3d9NullSetSettings(m_settings);
    EXPECT_TRUE(m_context->CreateDevice(&result, DDI_OPEN_NO_RENDER_THREAD));
    m_device = IGrDeviceGet();
    EXPECT_EQ(m_context->GetScreenMode(), SCREEN_MODE_WINDOWED);
    // Taking the record here empties it, which separates the steps of device creation from those
    // of StartUp checked further down.
    const std::vector<std::string> created = Applied();
    EXPECT_NE(std::find(created.begin(), created.end(), "readCaps"), created.end());
    EXPECT_NE(std::find(created.begin(), created.end(), "enable(256,0)"), created.end());
    // Set to 1 in advance so that the zeros read below prove StartUp wrote the metric, and not
    // that it was 0 all along.
    GrDeviceSetMetricAllModes(GR_METRIC_OCCLUSION_CPU, 1);
    CLogCapture log;
    m_context->StartUp();
    EXPECT_EQ(Metric(GR_MODE_FULLSCREEN, GR_METRIC_OCCLUSION_CPU), 0);
    EXPECT_EQ(Metric(GR_MODE_WINDOWED, GR_METRIC_OCCLUSION_CPU), 0);
    const Strings lines = log.Take();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Debug:Umbra mode: gpu"), lines.end());
    const std::vector<std::string> started = Applied();
    ASSERT_FALSE(started.empty());
    EXPECT_EQ(started.front(), "mapRefresh");
    // Every option reached its engine part once.
    EXPECT_EQ(m_context->GetAppliedOptions() & 0x7FFFF, 0x7FFFFu);
}

}  // namespace
