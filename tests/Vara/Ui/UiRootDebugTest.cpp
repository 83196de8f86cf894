// The staff's debug keys on the root frame: key 41 shows and hides the
// three debug graphs (made once, sampled at once and then every second),
// key 67 captures a profile for 15 seconds and saves it under the user data
// folder, telling the chat log both times. The timers run on an event
// context's clock.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Core/Basics/Str.h"
#include "Core/Common/Prop.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Event/Evt.h"
#include "Engine/Text/Text.h"
#include "Services/PerfProfile/PpProfile.h"
#include "Services/TimeEvent/TimeEvent.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/Ui/UiRoot.h"
#include "tests/Engine/Frame/FrameInputTestSupport.h"
#include "tests/Support/TestTempFolder.h"

namespace {

// Debug keys are sent through the frame input to an initialised UI root, and the timers they start
// are driven by hand on an event context's clock. The hooks stand in for the rest of the client:
// they name the account type, supply graph samples and collect chat lines. Those lambdas capture
// nothing, so what they record goes into these globals, which SetUp clears for each test. Hooks
// must be set before VaraInitialize, and time moves on when a test calls Run.
std::vector<std::string> g_lines;
int g_samples = 0;

class UiRootDebugTest : public FrameInputTest {
protected:
    void SetUp() override {
        FrameInputTest::SetUp();
        // The static initialiser runs these startups once per process, however many tests use the
        // fixture.
        static const bool started = [] {
            TimeEventStartup();
            EvtStartup();
            PerfProfileStartup();
            return true;
        }();
        (void)started;
        m_folder = TestMakeTempFolder("vl-ui-profile");
        char16_t folder[512];
        StrConvertUtf8ToWide(folder, m_folder.c_str(), 512);
        // The real folder is saved before it is replaced, so TearDown can put it back and profiles
        // land in the temporary one.
        EnvGetUserDataFolder(512, m_savedUserData);
        ASSERT_EQ(EnvSetUserDataFolder(folder), 0);
        m_events = EvtContextCreate(0, 0, [](EvtArgs&, const void*) {}, 0, nullptr, nullptr, nullptr);
        PropContextSet(EvtContextGetPropContext(m_events));
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        // The first frame starts the context's clock where its creation put it.
        EvtRunFrame(m_events, 0, TIME_FILETIME_2001 + 1);
        // Set again after the frame, here and in Run, so that code called between frames does not
        // depend on what EvtRunFrame leaves current.
        PropContextSet(EvtContextGetPropContext(m_events));
        m_base = EvtGetTimeMs();
        g_lines.clear();
        g_samples = 0;
        UiReset();
        Ui::UiHooks hooks = {};
        hooks.setDirty = [](EPrefLocation, unsigned) {};
        hooks.createMessageBoxArt = [] {};
        hooks.viewRegister = [](View::IViewContextNotify*, bool) {};
        hooks.accountUserType = [] { return 1u; };
        // Coded text mixes control units with the words. Keeping just printable ASCII, 0x20 to
        // 0x7E, lets the tests search for plain phrases.
        hooks.chatLine = [](const char16_t* coded) {
            std::string line;
            for (const char16_t* c = coded; *c; ++c)
                if (*c >= 0x20 && *c < 0x7F)
                    line += static_cast<char>(*c);
            g_lines.push_back(line);
        };
        hooks.debugGraphSamples = [](float* values) {
            ++g_samples;
            values[0] = 50;
        };
        // The name and build number open the profile's file name, which the capture test expects
        // to begin with vara_4711_.
        hooks.programName = [] { return u"vara"; };
        hooks.buildNumber = [] { return 4711u; };
        Ui::UiSetHooks(hooks);
        UiContextGet()->VaraInitialize();
    }
    // Some tests shut the UI down themselves, so the state flag is checked first. A profile may
    // still be capturing, hence PerfStop, and the prop context is unset before it is destroyed.
    void TearDown() override {
        if (UiContextGet()->GetState() & Ui::CContext::FLAG_VARA_INITIALIZE)
            UiContextGet()->VaraShutdown();
        UiReset();
        PerfStop();
        PropContextSet(nullptr);
        PropContextDestroy(EvtContextGetPropContext(m_events));
        EnvSetUserDataFolder(m_savedUserData);
        std::filesystem::remove_all(m_folder);
        FrameInputTest::TearDown();
    }
    // A frame ms milliseconds after the start.
    void Run(uint32_t ms) {
        // File time counts units of 100 ns, so a millisecond is 10000 of them and Run(500) adds
        // 5,000,000. The 64-bit operand keeps the product from wrapping beyond about 429 seconds.
        EvtRunFrame(m_events, m_base + ms, TIME_FILETIME_2001 + 1 + uint64_t{ms} * 10000);
        PropContextSet(EvtContextGetPropContext(m_events));
    }
    // Press and release carry the same record. The state must match as well as the code: key 41
    // answers to state 4, not to 3.
    static void DebugKey(uint32_t code, uint32_t state) {
        FrameKeyRecord key{code, 0, 0, state};
        FrameDispatchInput(EVENT_KEY_DOWN, &key, sizeof key);
        FrameDispatchInput(EVENT_KEY_UP, &key, sizeof key);
    }
    EvtContext* m_events = nullptr;
    uint32_t m_base = 0;
    std::string m_folder;
    char16_t m_savedUserData[512] = {};
};

// Each Run is one frame and adds at most one sample here: 16 ms gives the first, 500 none, 1100
// the second, 2200 the third.
TEST_F(UiRootDebugTest, KeyFortyOneShowsTheGraphsAndSamplesThemEverySecond) {
    DebugKey(41, 3);  // another state: nothing
    EXPECT_FALSE(UiRootDebugGraphsShown());
    DebugKey(41, 4);
    EXPECT_TRUE(UiRootDebugGraphsShown());
    Run(16);
    EXPECT_EQ(g_samples, 1) << "the first sample comes at once";
    Run(500);
    EXPECT_EQ(g_samples, 1);
    Run(1100);
    Run(2200);
    EXPECT_EQ(g_samples, 3);
    DebugKey(41, 4);
    EXPECT_FALSE(UiRootDebugGraphsShown());
    DebugKey(41, 4);  // shown again: the graphs stay, no second timer
    Run(3300);
    // A second timer started by showing the graphs again would have made this 5.
    EXPECT_EQ(g_samples, 4);
    UiContextGet()->VaraShutdown();
    Run(6000);
    EXPECT_EQ(g_samples, 4) << "the root's end removes the timer";
}

// The key press tells the first line at once. At 14000 ms the capture is still running; at 15100
// its 15 seconds are over and the second line names the saved file.
TEST_F(UiRootDebugTest, KeySixtySevenCapturesFifteenSecondsAndSavesTheProfile) {
    DebugKey(67, 6);
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_NE(g_lines[0].find("Starting profile capture for 15 seconds..."), std::string::npos);
    Run(14000);
    EXPECT_EQ(g_lines.size(), 1u);
    Run(15100);
    ASSERT_EQ(g_lines.size(), 2u);
    EXPECT_NE(g_lines[1].find("Profile saved to \""), std::string::npos) << g_lines[1];
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder + "/Profiles"))
        files.push_back(entry.path().filename().string());
    ASSERT_EQ(files.size(), 1u);
    // Searching backwards from position 0 can match just at the start, so this is a prefix test.
    EXPECT_EQ(files[0].rfind("vara_4711_", 0), 0u) << files[0];
    EXPECT_EQ(files[0].find(':'), std::string::npos) << "the time's colons are dots";
    EXPECT_NE(g_lines[1].find(files[0]), std::string::npos);
}

// A plain file already holds the name Profiles. The capture still starts and tells its first line;
// the failure shows when the profile is saved.
TEST_F(UiRootDebugTest, AProfileFolderThatCannotBeMadeIsReported) {
    // A file where the folder should be.
    std::filesystem::create_directories(m_folder);
    { std::ofstream blocker(m_folder + "/Profiles"); }
    DebugKey(67, 6);
    Run(15100);
    ASSERT_EQ(g_lines.size(), 2u);
    EXPECT_NE(g_lines[1].find("Failed to create profile directory"), std::string::npos) << g_lines[1];
}

// The root is shut down and initialised again so that it starts under account type 0. Copying the
// current hooks first keeps the chat line hook, without which an empty g_lines would prove
// nothing.
TEST_F(UiRootDebugTest, OtherAccountsHaveNoDebugKeys) {
    UiContextGet()->VaraShutdown();
    Ui::UiHooks hooks = Ui::UiGetHooks();
    hooks.accountUserType = [] { return 0u; };
    Ui::UiSetHooks(hooks);
    UiContextGet()->VaraInitialize();
    DebugKey(41, 4);
    DebugKey(67, 6);
    EXPECT_FALSE(UiRootDebugGraphsShown());
    EXPECT_TRUE(g_lines.empty());
}

}  // namespace
