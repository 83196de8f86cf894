// The launcher window and the client's message boxes as a player on a busy
// desktop meets them: Vl2 started on a virtual X server that other programs
// keep busy, with SDL choosing its video driver itself (SDL_VIDEODRIVER
// unset, as on a desktop), patching from the project's content server on
// loopback.

#include <fcntl.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Core/Platform/Common/Process.h"
#include "tests/Peers/ContentServerPeer.h"
#include "tests/Services/File3/FileTestArchive.h"
#include "tests/Support/TestCommand.h"
#include "tests/Support/TestDisplay.h"
#include "tests/Support/TestImage.h"
#include "tests/Vara/Main/MainTestPeers.h"
#include "tests/Vara/Main/MainTestWindowManager.h"
#include "tools/ContentServer/ContentSet.h"

namespace {

namespace fs = std::filesystem;

constexpr char kShown[] = "Vl2: the launcher window shows \"";
constexpr char kWindowName[] = "'^Vorlane 2$'";
constexpr char kClosed[] = "Vl2: the launcher window was closed: the client ends\n";

// A busy X server while it lives: a client that keeps walking the server's
// window tree, each walk a new connection. The machine's own load comes
// from the tests that run beside this one.
class CBusyXServer {
public:
    CBusyXServer() {
        const char* argv[] = {"sh", "-c", "while :; do xdotool search --name . >/dev/null 2>&1; done", nullptr};
        EXPECT_TRUE(ProcessSpawn("/bin/sh", argv, nullptr, 0, &m_client));
    }

private:
    CProcess m_client;
};

class MainLauncherWindowTest : public FileTestArchive {
protected:
    void SetUp() override {
        FileTestArchive::SetUp();
        m_peer = MainTestStartContent(12, &m_set);
        ASSERT_TRUE(m_peer->Valid());
    }
    void TearDown() override {
        m_peer.reset();
        unsetenv("VL_CONTENT_ACCESS_TOKEN");
        FileTestArchive::TearDown();
    }

    std::string OutPath() const { return m_root + "/stdout"; }
    std::string Output() const { return MainTestReadFile(OutPath()); }

    // Vl2 as the run command starts it on a desktop, into an empty game
    // folder so that every launch patches (or with the archive given).
    bool Start(CProcess* child, const std::vector<std::string>& extra = {}, std::string archive = {}) {
        fs::remove_all(m_root + "/game");
        if (archive.empty())
            archive = m_root + "/game/Vl2.dat";
        std::vector<std::string> args = {"-gfx", "null", "-verify", "-assetsrv", m_peer->HostPort(), "-dat", archive};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<const char*> argv;
        for (const std::string& arg : m_wrapper)
            argv.push_back(arg.c_str());
        argv.push_back(VL2_PROGRAM);
        for (const std::string& arg : args)
            argv.push_back(arg.c_str());
        argv.push_back(nullptr);
        const CFd out(open(OutPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        const CFd err(open((m_root + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        const int stdio[3] = {-1, out.Get(), err.Get()};
        return ProcessSpawnStdio(argv[0], argv.data(), stdio, child);
    }
    // Waits until the output holds the text; false when the child ended first.
    bool WaitForLine(CProcess* child, const std::string& text, int* code) {
        bool ended = false;
        TestWaitUntil([&] { return Output().find(text) != std::string::npos || (ended = child->Wait(0, code)); },
                      120000);
        return !ended && Output().find(text) != std::string::npos;
    }
    // Presses Close until the program ends; its exit code.
    int Close(CProcess* child, const std::string& window) {
        int code = -2;
        for (int press = 0; press < 60; ++press) {
            TestCommandOutput("xdotool mousemove --window " + window + " 556 356 click 1");
            if (child->Wait(1000, &code))
                return code;
        }
        return -2;
    }
    // The client's window on the screen, as xdotool finds it; empty when
    // none is shown.
    static std::string VisibleWindow() {
        return TestCommandOutput("xdotool search --onlyvisible --name " + std::string(kWindowName) + " 2>/dev/null");
    }
    // Waits until a window of the client other than the one given shows.
    static bool WaitForWindow(std::string* window, const std::string& other = {}) {
        return TestWaitUntil([&] { return !(*window = VisibleWindow()).empty() && *window != other; }, 60000);
    }
    std::string Story(int launch) const {
        return "launch " + std::to_string(launch) + "\n" + Output() + MainTestReadFile(m_root + "/stderr");
    }

    std::unique_ptr<CContentServerPeer> m_peer;
    ContentSet m_set;
    // A program (with its arguments) that Start runs Vl2 under.
    std::vector<std::string> m_wrapper;
};

// Fifty launches in parts of ten, each part on a desktop of its own: the
// parts can run side by side, since a launch mostly waits while the player
// reads.
constexpr int LOOP_PARTS = 5;
constexpr int LOOP_PART_LAUNCHES = 10;

class MainLauncherWindowLoopTest : public MainLauncherWindowTest, public testing::WithParamInterface<int> {};

// Each launch says the window shows only once it is on the screen, keeps it
// there while the player reads it, and ends when the player closes it.
TEST_P(MainLauncherWindowLoopTest, OnABusyDesktopTheWindowAppearsEveryTimeAndStaysUntilClosed) {
    CTestXvfb display;
    ASSERT_TRUE(display.Ok());
    CTestEnvironment desktop;
    desktop.Unset("SDL_VIDEODRIVER");
    CBusyXServer busy;
    const int first = GetParam() * LOOP_PART_LAUNCHES;
    for (int launch = first; launch < first + LOOP_PART_LAUNCHES; ++launch) {
        CMainTestWindowWatch watch;
        ASSERT_TRUE(watch.Ok());
        CProcess child;
        ASSERT_TRUE(Start(&child));
        int code = -2;
        bool ended = false;
        ASSERT_TRUE(WaitForLine(&child, kShown, &code)) << Story(launch) << "exit code " << code;
        const std::string window = VisibleWindow();
        ASSERT_FALSE(window.empty()) << Story(launch);
        // The player reads the window for a while: it stays.
        EXPECT_FALSE(TestWaitUntil([&] { return (ended = child.Wait(0, &code)); }, 1600)) << Story(launch);
        ASSERT_EQ(VisibleWindow(), window) << Story(launch);
        // No window of the client went away meanwhile: the one shown is the
        // one made (it was made again once, under a new id, a second or more
        // after it first showed).
        ASSERT_GE(watch.Made(), 1u) << Story(launch);
        ASSERT_EQ(watch.Destroyed(), 0u) << Story(launch);
        // Close is pressed until the program ends: on a busy machine the
        // first press can come before the button is drawn.
        ASSERT_FALSE(ended) << Story(launch);
        EXPECT_EQ(Close(&child, window), 0) << Story(launch);
        EXPECT_NE(Output().rfind(std::string(kClosed) + "Vl2: done\n"), std::string::npos) << Story(launch);
        const std::string report = m_root + "/Vorlane 2/Tolmerin.log";
        EXPECT_FALSE(fs::exists(report)) << MainTestReadFile(report);
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, MainLauncherWindowLoopTest, testing::Range(0, LOOP_PARTS));

// The window manager's close box ends the client as Close does, and the
// terminal says why. (SDL's own quit on the last window's close ended it
// before the launch's end, with status 0 and not a word.)
TEST_F(MainLauncherWindowTest, TheWindowManagersCloseBoxEndsTheClientAndTheTerminalSaysWhy) {
    CTestXvfb display;
    ASSERT_TRUE(display.Ok());
    CTestEnvironment desktop;
    desktop.Unset("SDL_VIDEODRIVER");
    CProcess child;
    ASSERT_TRUE(Start(&child));
    int code = -2;
    ASSERT_TRUE(WaitForLine(&child, kShown, &code)) << Story(0) << "exit code " << code;
    const std::string window = VisibleWindow();
    ASSERT_TRUE(MainTestCloseThroughWindowManager(window)) << window;
    ASSERT_TRUE(child.Wait(60000, &code)) << Story(0);
    EXPECT_EQ(code, 0) << Story(0);
    EXPECT_NE(Output().find(std::string(kClosed) + "Vl2: done\n"), std::string::npos) << Story(0);
}

// A message box closed through the window manager closes only itself. Here
// the archive's error, the only window at the time: the launch goes on to
// show the error in the launcher window, which stays until the player
// closes it. (SDL's quit on the last window's close ended the client then.)
TEST_F(MainLauncherWindowTest, AMessageBoxClosedThroughTheWindowManagerClosesOnlyItself) {
    CTestXvfb display;
    ASSERT_TRUE(display.Ok());
    CTestEnvironment desktop;
    desktop.Unset("SDL_VIDEODRIVER");
    std::ofstream(m_root + "/file") << "a file where a folder should be";
    CProcess child;
    ASSERT_TRUE(Start(&child, {}, m_root + "/file/game/Vl2.dat"));
    std::string box;
    ASSERT_TRUE(WaitForWindow(&box)) << Story(0);
    ASSERT_TRUE(MainTestCloseThroughWindowManager(box)) << box;
    int code = -2;
    ASSERT_TRUE(WaitForLine(&child, "Vl2: patching failed with error 4\n", &code)) << Story(0) << "exit code " << code;
    std::string window;
    ASSERT_TRUE(WaitForWindow(&window, box)) << Story(0);
    bool ended = false;
    EXPECT_FALSE(TestWaitUntil([&] { return (ended = child.Wait(0, &code)); }, 1600)) << Story(0);
    ASSERT_FALSE(ended) << Story(0) << "exit code " << code;
    ASSERT_TRUE(MainTestCloseThroughWindowManager(window)) << window;
    ASSERT_TRUE(child.Wait(60000, &code)) << Story(0);
    EXPECT_EQ(code, 1) << Story(0);
    EXPECT_NE(Output().find(std::string(kClosed) + "Vl2: done\n"), std::string::npos) << Story(0);
}

// A machine whose clock is years off: the client's box says so on the
// desktop, and once the player closes it the terminal that started the
// client says why it ended (it said nothing, with status 1).
TEST_F(MainLauncherWindowTest, AClockYearsOffEndsTheClientAndTheTerminalSaysWhy) {
    CTestXvfb display;
    ASSERT_TRUE(display.Ok());
    CTestEnvironment desktop;
    desktop.Unset("SDL_VIDEODRIVER");
    // Only the wall clock is set back: the waits run on the monotonic one.
    desktop.Set("DONT_FAKE_MONOTONIC", "1");
    m_wrapper = {"/usr/bin/faketime", "-f", "@1999-06-01 12:00:00"};
    CProcess child;
    ASSERT_TRUE(Start(&child));
    std::string box;
    ASSERT_TRUE(WaitForWindow(&box)) << Story(0);
    int code = -2;
    EXPECT_FALSE(child.Wait(0, &code)) << Story(0);
    EXPECT_EQ(Output(), "") << Story(0);
    ASSERT_TRUE(MainTestCloseThroughWindowManager(box)) << box;
    ASSERT_TRUE(child.Wait(60000, &code)) << Story(0);
    EXPECT_EQ(code, 1) << Story(0);
    EXPECT_EQ(Output(), "Vl2: the system clock is not set to today's date: the client ends\n") << Story(0);
    // The box itself is no crash (it asserted on the link it does not have).
    const std::string report = m_root + "/Vorlane 2/Tolmerin.log";
    EXPECT_FALSE(fs::exists(report)) << MainTestReadFile(report);
}

// The player ticks both remember boxes and logs in; the next start shows
// them ticked, and Log in with the password field left empty logs in with
// what was saved (sealed: the password is in no file).
TEST_F(MainLauncherWindowTest, RememberedAccountAndPasswordComeBackTickedAndLogIn) {
    CTestXvfb display;
    ASSERT_TRUE(display.Ok());
    CTestEnvironment settings;
    settings.Set("XDG_CONFIG_HOME", (m_root + "/config").c_str());
    const std::string account = "player@vorlane.test";
    CAccountService service(m_root, account);
    // The two boxes, as the X server shows them.
    const auto boxes = [](const std::string& window) {
        TestImage image;
        EXPECT_TRUE(TestCaptureWindow(window, &image));
        return image.Crop(40, 220, 280, 54);
    };
    const auto click = [](const std::string& window, int x, int y) {
        TestCommandOutput("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
                " click 1");
    };
    int code = -2;
    TestImage unticked, ticked;
    {
        CProcess child;
        ASSERT_TRUE(Start(&child, service.Args()));
        ASSERT_TRUE(WaitForLine(&child, kShown, &code)) << Story(1);
        const std::string window = VisibleWindow();
        unticked = boxes(window);
        click(window, 60, 232);
        click(window, 60, 262);
        // The focus goes back to a field, whose frame the boxes do not share.
        click(window, 60, 134);
        ASSERT_TRUE(TestWaitUntil([&] { return TestImageDifference(boxes(window), unticked, 8) > 0.01; }));
        ticked = boxes(window);
        TestCommandOutput("xdotool type --delay 5 --window " + window + " " + account);
        click(window, 60, 194);
        TestCommandOutput("xdotool type --delay 5 --window " + window + " " + service.Password());
        click(window, 100, 329);
        ASSERT_TRUE(WaitForLine(&child, "Vl2: logged in as " + account + "\n", &code)) << Story(1);
        EXPECT_EQ(Close(&child, window), 0) << Story(1);
    }
    CProcess child;
    ASSERT_TRUE(Start(&child, service.Args()));
    ASSERT_TRUE(WaitForLine(&child, kShown, &code)) << Story(2);
    const std::string window = VisibleWindow();
    TestImage shown;
    ASSERT_TRUE(TestWaitUntil([&] { return TestImageDifference(shown = boxes(window), ticked, 8) <= 0.01; }, 5000))
        << TestImageDifference(shown, ticked, 8) * 100 << "% of the boxes' pixels differ from the ticked boxes";
    click(window, 100, 329);
    EXPECT_TRUE(WaitForLine(&child, "Vl2: logged in as " + account + "\n", &code)) << Story(2);
    EXPECT_EQ(Close(&child, window), 0) << Story(2);
    for (const auto& entry : fs::recursive_directory_iterator(m_root)) {
        const std::string name = entry.path().filename();
        if (entry.is_regular_file() && name != "account-password" && name != "client-password") {
            EXPECT_EQ(MainTestReadFile(entry.path()).find(service.Password()), std::string::npos) << entry.path();
        }
    }
}

// A message box names a file as the system does, not in the program's own
// spelling with backslashes: here the archive next to the program, where a
// folder stands in the way. Without a display the box's text goes to the
// standard error.
TEST_F(MainLauncherWindowTest, MessageBoxesNameFilesAsTheSystemDoes) {
    const std::string folder = m_root + "/program";
    fs::create_directories(folder + "/Vl2.dat");
    fs::copy_file(VL2_PROGRAM, folder + "/Vl2");
    const std::string program = folder + "/Vl2";
    const char* argv[] = {program.c_str(), "-nopatchui", nullptr};
    int code = -2;
    {
        CTestNoDisplay none;
        const CFd out(open(OutPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        const CFd err(open((m_root + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        const int stdio[3] = {-1, out.Get(), err.Get()};
        CProcess child;
        ASSERT_TRUE(ProcessSpawnStdio(program.c_str(), argv, stdio, &child));
        ASSERT_TRUE(child.Wait(120000, &code));
    }
    const std::string box = MainTestReadFile(m_root + "/stderr");
    EXPECT_NE(box.find("unable to access its archive file " + folder + "/Vl2.dat. Please"), std::string::npos) << box;
    EXPECT_EQ(box.find('\\'), std::string::npos) << box;
}

// A desktop whose display does not answer: the launch says which display
// and why, instead of making its window where nobody sees it.
TEST_F(MainLauncherWindowTest, ADisplayThatDoesNotAnswerIsNamedAndNoWindowIsMade) {
    CTestEnvironment desktop;
    desktop.Set("DISPLAY", ":4093");
    desktop.Unset("WAYLAND_DISPLAY");
    desktop.Unset("SDL_VIDEODRIVER");
    CProcess child;
    ASSERT_TRUE(Start(&child));
    int code = -2;
    ASSERT_TRUE(child.Wait(120000, &code));
    EXPECT_NE(Output().find("Vl2: the display :4093 cannot be opened: "), std::string::npos) << Story(0);
    EXPECT_NE(Output().find("no launcher page could be created"), std::string::npos) << Story(0);
    EXPECT_EQ(Output().find("launcher window shows"), std::string::npos) << Story(0);
}

// An idle launcher window waits on its events; a quit the system asks for
// (SDL turns SIGTERM into one) still ends the client, whichever pump takes
// it. How it ends (its status) is the client's exit rule, not checked here.
TEST_F(MainLauncherWindowTest, AnIdleLauncherWindowEndsWhenTheSystemAsksTheClientToQuit) {
    CTestXvfb display;
    ASSERT_TRUE(display.Ok());
    CTestEnvironment desktop;
    desktop.Unset("SDL_VIDEODRIVER");
    for (int run = 0; run < 3; ++run) {
        CProcess child;
        ASSERT_TRUE(Start(&child));
        int code = -2;
        ASSERT_TRUE(WaitForLine(&child, kShown, &code)) << Story(run);
        ASSERT_EQ(kill(child.GetId(), SIGTERM), 0);
        EXPECT_TRUE(child.Wait(10000, &code)) << Story(run);
    }
}

}  // namespace
