// The game's window on a virtual X server, as a player on a desktop has it:
// Vl2 against the project's content server and account service, drawing
// with OpenGL (Mesa's llvmpipe) into its window titled "Vorlane 2", of the
// graphics settings' size; what the X server shows is what the device drew;
// the window follows resizes, minimising, the maximise box and Alt+Enter;
// the window manager's close ends the client with exit code 0, a window
// destroyed by another client ends it through its shutdown as well, and
// Ctrl-C through the run command keeps the client's last lines and the
// run's summary.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Process.h"
#include "tests/Support/TestCommand.h"
#include "tests/Support/TestImage.h"
#include "tests/Support/TestTempFolder.h"
#include "tests/Support/TestTimeScale.h"
#include "tests/Support/TestTimeScale.h"
#include "tests/Vara/Main/MainTestPeers.h"
#include "tests/Vara/Main/MainTestWindowManager.h"

namespace {

constexpr char kWindowAccount[] = "player@vorlane.test";

std::string WindowShell(const std::string& command) {
    std::string out = TestCommandOutput(command);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

// A window's size as the X server has it; 0 x 0 when it cannot be read.
std::pair<int, int> XWindowSize(const std::string& window) {
    const std::string geometry = WindowShell("xdotool getwindowgeometry --shell " + window + " 2>/dev/null");
    int width = 0, height = 0;
    const size_t w = geometry.find("WIDTH="), h = geometry.find("HEIGHT=");
    if (w != std::string::npos && h != std::string::npos) {
        width = std::atoi(geometry.c_str() + w + 6);
        height = std::atoi(geometry.c_str() + h + 7);
    }
    return {width, height};
}

// The share of pixels in which two pictures of one size differ by more
// than the tolerance in a channel; 1 when the sizes differ.
double WindowDifferentShare(const TestImage& a, const TestImage& b, int tolerance) {
    return a.width == b.width && a.height == b.height ? TestImageDifference(a, b, tolerance) : 1.0;
}

// The share of a standing world's pixels that may change between two of
// its frames: the characters' idle, the grass and the trees in the wind.
constexpr double WINDOW_MOVING_SHARE = 0.2;
// The world's picture at the close against its golden: besides what moves,
// the chat's lines (which fade by the clock), the selected agent's target
// frame and the servers' markers come in and go at times the servers' clock
// sets, not the frames', so on a busy machine the close catches some of
// them (up to a fifth of the small picture). A stale, undrawn or shifted
// frame differs in most of it.
constexpr double WINDOW_WORLD_GOLDEN_SHARE = 0.3;
// The HUD's band at the bottom of a 1024 x 768 frame, and the share of it
// where the world moves behind the bar.
constexpr int WINDOW_HUD_HEIGHT = 150;
constexpr double WINDOW_HUD_SHARE = 0.08;

// How far a sky pixel's channel may drift with the clouds between the
// device's frame and the X server's picture of a later one.
constexpr int WINDOW_SKY_DRIFT = 16;
// The quick-launch row's height: the hint stands below it.
constexpr int WINDOW_HINT_TOP = 36;

// The picture's top eighth (the sky above the hills), without the place
// under the quick-launch row's left half where the hero button's hint
// stands (its attention rings turn with every frame). The clouds drift, so
// two frames a moment apart differ there by a few steps over most pixels
// and by more over a few hundred; a stale, shifted, turned or recoloured
// frame differs in most of them.
TestImage WindowSkyBand(const TestImage& image) {
    TestImage band = image.Crop(0, 0, image.width, image.height / 8);
    for (int y = WINDOW_HINT_TOP; y < band.height; ++y)
        std::fill_n(band.rgb.begin() + (static_cast<ptrdiff_t>(y) * band.width) * 3, band.width / 2 * 3, uint8_t{0});
    return band;
}

// The share of the frame's last column and last row that is black, as a
// window shows where nothing was drawn into it (the world draws no black).
double WindowUndrawnEdge(const TestImage& image) {
    if (!image.width || !image.height)
        return 1.0;
    int black = 0;
    const auto dark = [&](int x, int y) {
        const uint8_t* p = image.At(x, y);
        return p[0] < 3 && p[1] < 3 && p[2] < 3;
    };
    for (int y = 0; y < image.height; ++y)
        black += dark(image.width - 1, y);
    for (int x = 0; x < image.width; ++x)
        black += dark(x, image.height - 1);
    return static_cast<double>(black) / (image.width + image.height);
}

// One client on a virtual X server of its own (the screen's size given),
// against a build holding vl2-mapgen's map, the world's and the
// interface's art and the account service, run in the background while
// the test acts on its window.
class CGameRun {
public:
    // moreSteps: the tour's steps once the player stands in the world;
    // settleSteps: its steps before it says so.
    CGameRun(const char* screen, const std::vector<std::string>& extraArgs,
             const std::vector<std::pair<std::string, std::string>>& env, const std::string& moreSteps = "",
             const std::string& settleSteps = "")
        : m_display(screen) {
        if (!m_display.Ok())
            return;
        std::vector<ContentSetFile> play;
        EXPECT_TRUE(ContentSetPlayFiles(MainTestGeneratedMap(), &play));
        // The map's folder holds the world's and the interface's art.
        play.insert(play.end(), MainTestGeneratedMapFiles().begin(), MainTestGeneratedMapFiles().end());
        m_content = MainTestStartContent(120, &m_set, play);
        if (!m_content->Valid())
            return;
        m_service = std::make_unique<CAccountService>(m_root.Path(), kWindowAccount);
        m_service->UsePassword(m_service->Password());
        std::vector<std::string> args = {"-nopatchui", "-gfx", "gl", "-assetsrv", m_content->HostPort(),
                                         "-dat", m_root.Path() + "/game/Vl2.dat", "-email", kWindowAccount};
        for (const std::string& arg : m_service->Args())
            args.push_back(arg);
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        std::vector<const char*> argv = {VL2_PROGRAM};
        for (const std::string& arg : args)
            argv.push_back(arg.c_str());
        argv.push_back(nullptr);
        // The client's files and its instance lock in the run's own folders.
        m_env.Set("XDG_DATA_HOME", (m_root.Path() + "/data").c_str());
        m_env.Set("XDG_RUNTIME_DIR", m_root.Path().c_str());
        m_env.Set("SDL_AUDIODRIVER", "nosuchdriver");
        m_env.Set("VL_RUN_FRAMES", "1000000");
        // The player plays the highlighted character and stands in the
        // world; the test acts on the window from there.
        const std::string tour = m_root.Path() + "/tour.txt";
        // The automatic graphics settings follow the device's benchmark,
        // which a busy machine slows; on a device they rate well they bring
        // FXAA and light adaptation (whose exposure follows the frames'
        // times) into the world's frames. The options key's dialog picks no
        // anti-aliasing and low post-processing, so that the pictures are
        // those of the plain frame whatever the benchmark said. The world
        // then stands 30 frames.
        MainTestWriteFile(tour, "wait screen char_select\nclick frame 6\nwait view gameplay\nwait controlled\n"
                                "key F11\nwait dialog 62\n"
                                "click frame /4/2/1\nclick frame /4/1/0/0/0/18\nwait frames 3\n"
                                "click frame /4/1/0/0/0/18/0/0/0/0/0\nwait frames 3\nclick frame /4/1/0/0/0/34\n"
                                "wait frames 3\nclick frame /4/1/0/0/0/34/0/0/0/0/0\nwait frames 3\nkey F11\n"
                                "wait dialog 62 closed\nwait frames 30\n" + settleSteps +
                                    "say \"Vl2: the player stands in the world\"\ndump\n" + moreSteps);
        m_env.Set("VL_RUN_TOUR", tour.c_str());
        for (const auto& [name, value] : env)
            m_env.Set(name.c_str(), value.c_str());
        m_outPath = m_root.Path() + "/stdout";
        const CFd out(open(m_outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        const int stdio[3] = {-1, out.Get(), out.Get()};
        m_started = ProcessSpawnStdio(VL2_PROGRAM, argv.data(), stdio, &m_child);
    }
    ~CGameRun() {
        m_child.Kill();
        unsetenv("VL_CONTENT_ACCESS_TOKEN");
    }

    bool Started() const { return m_started; }
    std::string Out() const { return MainTestReadFile(m_outPath); }
    std::string Path(const char* name) const { return m_root.Path() + "/" + name; }
    // Safety nets only: each step takes a few seconds on llvmpipe.
    bool WaitFor(const std::string& text, int limitMs = 60000) const { return WaitFor(text, 0, limitMs) != std::string::npos; }
    // Where the text comes in the output from `from` on; npos when it does
    // not come within the time.
    size_t WaitFor(const std::string& text, size_t from, int limitMs = 60000) const {
        size_t at = std::string::npos;
        TestWaitUntil([&] { return (at = Out().find(text, from)) != std::string::npos; }, limitMs);
        return at;
    }
    // The game's window, once it is shown.
    std::string Window() const {
        return WindowShell("timeout 30 xdotool search --sync --onlyvisible --name '^Vorlane 2$' 2>/dev/null | head -n 1");
    }
    bool Capture(const std::string& window, TestImage* image) const { return TestCaptureWindow(window, image); }
    // Two captures a little apart that are the same: the picture stands.
    // Once the world stands: two looks 300 ms apart that differ in under a
    // fifth of their pixels (what moves then is the characters' idle, the
    // grass and the trees in the wind, the water), the later one kept.
    bool CaptureSettled(const std::string& window, TestImage* image) const {
        TestImage last;
        return TestWaitUntil(
            [&] {
                TestImage now;
                if (!Capture(window, &now))
                    return false;
                const bool settled = WindowDifferentShare(now, last, 2) < WINDOW_MOVING_SHARE;
                last = now;
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                if (settled)
                    *image = now;
                return settled;
            },
            30000);
    }
    // The exit code, -2 when the client did not end within the time.
    int WaitExit(uint32_t limitMs) {
        int code = -2;
        if (!m_child.Wait(limitMs, &code))
            return -2;
        return code;
    }
    int Id() const { return m_child.GetId(); }

private:
    CTestXvfb m_display;
    CTestTempFolder m_root;
    ContentSet m_set;
    std::unique_ptr<CContentServerPeer> m_content;
    std::unique_ptr<CAccountService> m_service;
    CTestEnvironment m_env;
    std::string m_outPath;
    CProcess m_child;
    bool m_started = false;
};

// The frame rate the loop held before it changed to the rate named, from
// the line "the client loop runs at R ... ; it ran at X frames a second".
double WindowRateBefore(const std::string& out, const std::string& change, size_t from) {
    const size_t at = out.find(change, from);
    if (at == std::string::npos)
        return -1;
    const size_t ran = out.find("it ran at ", at);
    const size_t end = out.find('\n', at);
    return ran < end ? std::strtod(out.c_str() + ran + 10, nullptr) : -1;
}

}  // namespace

// A first run on a desktop: the game's window, titled "Vorlane 2", takes the
// whole screen (the graphics settings' full-screen size, the desktop's) and
// what the X server shows of it is what the device drew. The loading screen
// ends with its whole bar. The pictures of the character-select screen, the
// loading screen and the world standing (read back from the device; the
// world's at the end, when the window manager's close ends the client) match
// small goldens: the login server's two characters in the list; the map's
// name over the full progress bar; the sky over the ground with the two
// characters on it. The close ends the client with exit code 0 within two
// seconds and the frame it came in (on a slower build, that much longer),
// the frames summed up on the way. Outside the game the loop runs
// at 60 frames a second, in it at the frame limit (none by default).
TEST(MainWindowTest, TheGameIsDrawnInItsWindowOfTheSettingsSizeAndClosesWithItsWindow) {
    CTestTempFolder shots;
    const std::string shot = shots.Path() + "/road.png";
    // The HUD's picture is taken once a round of the skill slots' rings has
    // gone.
    constexpr char hudShot[] = MAIN_TEST_SLOT_RINGS_GONE "shot hud\n";
    CGameRun run("1024x768", {}, {{"VL_RUN_SCREENSHOT", shot}}, "", hudShot);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.WaitFor("Vl2: the player stands in the world\n")) << run.Out();
    const std::string window = run.Window();
    ASSERT_FALSE(window.empty()) << run.Out();
    EXPECT_EQ(WindowShell("xdotool getwindowname " + window), "Vorlane 2");
    EXPECT_EQ(XWindowSize(window), std::make_pair(1024, 768));
    TestImage screen;
    ASSERT_TRUE(run.CaptureSettled(window, &screen)) << run.Out();

    const auto closed = std::chrono::steady_clock::now();
    ASSERT_TRUE(MainTestCloseThroughWindowManager(window));
    const int code = run.WaitExit(TestScaledMs(30000));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - closed);
    EXPECT_EQ(code, 0) << took.count() << " ms\n" << run.Out();
    const std::string out = run.Out();
    // The close is taken up at the end of the frame it came in: two of the
    // run's slowest frames (its summary's 99th percentile) on top of the two
    // seconds, as a busy machine draws frames of a second and more.
    const size_t percentile = out.find("99th percentile ", out.find("Vl2: frames "));
    ASSERT_NE(percentile, std::string::npos) << out;
    const double slowMs = std::strtod(out.c_str() + percentile + 16, nullptr);
    EXPECT_LT(static_cast<double>(took.count()), TestScaledMs(2000) + 2 * slowMs) << out;
    std::string missing;
    size_t at = 0;
    for (const std::string& line :
         {std::string("Vl2: drawing on the gl graphics device (1024x768, full screen)\n"),
          std::string("Vl2: view char_select_load -> char_select\n"),
          std::string("Vl2: the client loop runs at 60 frames a second (outside the game)"),
          "Vl2: the character-select screen's screenshot is in " + shots.Path() + "/road-select.png\n",
          std::string("Vl2: game load progress 100 %\n"),
          "Vl2: the loading screen's screenshot is in " + shots.Path() + "/road-load.png\n",
          std::string("Vl2: view vara_load -> gameplay\n"),
          std::string("Vl2: the client loop runs without a cap (the game's frame limit)"),
          std::string("Vl2: the game window was closed: the client ends\n"), std::string("Vl2: frames "),
          "Vl2: the world view's screenshot is in " + shot + "\n"}) {
        at = out.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << out;
    }
    EXPECT_EQ(out.find("Assert"), std::string::npos) << out;
    EXPECT_NE(out.find("Vl2: 0 of the world's files failed to load\n"), std::string::npos) << out;

    // The screen showed the device's frames: the sky's band alike to the
    // pixel, the whole picture but for what moves.
    TestImage world;
    ASSERT_TRUE(TestReadPng(shot, &world));
    ASSERT_EQ(world.width, 1024);
    ASSERT_EQ(world.height, 768);
    EXPECT_LT(WindowUndrawnEdge(world), 0.01);
    EXPECT_LT(WindowDifferentShare(WindowSkyBand(world), WindowSkyBand(screen), WINDOW_SKY_DRIFT), 0.01)
        << "the X server's picture is the device's frame";
    EXPECT_LT(WindowDifferentShare(world, screen, 2), WINDOW_MOVING_SHARE);

    // The world's picture at the share of a standing world that moves (the
    // characters' idle, the grass and the trees sway with the frames'
    // times).
    const struct {
        const char* file;
        const char* golden;
        double share;
    } goldens[] = {
        // The hero's idle and the cells' live busts move with the frames'
        // times: on a busy machine the picture catches them elsewhere in
        // their loops, and their outlines differ in up to 1.6 % of the small
        // picture (four clients and four busy loops on four cores). The
        // hero alone covers over 5 % of it: a stage whose hero is not drawn
        // differs in more than the share allowed.
        {"/road-select.png", "/vl2-window-select.png", 0.025},
        // The load bar's fill eases toward its end by each frame's time:
        // how far it came in the frame the picture is taken of depends on
        // how long the frames took (up to 0.3% of the picture at load 50).
        {"/road-load.png", "/vl2-window-load.png", 0.005},
        {"/road.png", "/vl2-window-world.png", WINDOW_WORLD_GOLDEN_SHARE},
    };
    for (const auto& g : goldens) {
        TestImage picture;
        ASSERT_TRUE(TestReadPng(shots.Path() + g.file, &picture)) << g.file;
        EXPECT_EQ(picture.width, 1024) << g.file;
        EXPECT_TRUE(TestMatchesGolden(picture.Downscale(4), std::string(VL_MAIN_GOLDENS) + g.golden, 3, g.share,
                                      std::string("/tmp/vl-") + (g.golden + 1)))
            << g.file << "\n" << out;
    }
    // The combat HUD along the bottom at the frame's own size: the bar's
    // art, the two skill-bar halves about the health orb and endurance arc,
    // the weapon swap, the profession bar and the experience bar. The world
    // shows through the bar's gaps (its grass sways).
    TestImage hudFrame;
    ASSERT_TRUE(TestReadPng(shots.Path() + "/road-hud.png", &hudFrame)) << out;
    ASSERT_EQ(hudFrame.height, 768);
    TestImage hud = hudFrame.Crop(0, 768 - WINDOW_HUD_HEIGHT, 1024, WINDOW_HUD_HEIGHT);
    EXPECT_TRUE(TestMatchesGolden(hud, std::string(VL_MAIN_GOLDENS) + "/vl2-window-hud.png", 3, WINDOW_HUD_SHARE,
                                  "/tmp/vl-vl2-window-hud.png"));
}

// The HUD's web page stands over the world in the screen's top right-hand
// corner from the "gameplay" scene on: the hero's name and level, the
// coins, the run count and the party of two the account service's portal
// gives the hero, with the pelt's and the schematic's pictures read from the
// game's data. What the X server shows of its panel matches a golden at a
// tolerance (the panel lets a little of the sky through, and the clouds
// drift), and its frame in the scene's tree one of its own. Below the panel
// the page is empty: the boss's attack target shows through there, and a
// click on it goes through the page to the world, which selects it.
TEST(MainWindowTest, TheHudPageShowsThePortalsPartyOverTheWorldAndLetsClicksThroughItsEmptyPart) {
    CGameRun run("1024x768", {}, {{"VL_RUN_DUMP", "1"}},
                 "wait ms 2000\nmove -34 38\nwait ms 1000\nmove -150 120\nwait ms 1000\nmove agent 73\nwait ms 1000\n"
                 "click agent 73\nwait ms 600\n"
                 "say \"Vl2: the tour has clicked through the page\"\n");
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.WaitFor("Vl2: the player stands in the world\n")) << run.Out();
    const std::string window = run.Window();
    ASSERT_FALSE(window.empty()) << run.Out();
    // The page tells each member as it comes: the last count is the party.
    // The hero's coins and the run kept follow the account's data.
    ASSERT_TRUE(run.WaitFor("): hud party: 2 members: Moss.2718, Wren.3141\n")) << run.Out();
    ASSERT_TRUE(run.WaitFor("): hud store: run 1 kept\n")) << run.Out();
    // The page draws its new text in the frames after it told it.
    std::this_thread::sleep_for(std::chrono::milliseconds(TestScaledMs(1500)));
    TestImage screen;
    ASSERT_TRUE(run.CaptureSettled(window, &screen)) << run.Out();
    ASSERT_EQ(screen.width, 1024);
    // The add-on's widget: 260 x 160, 8 pixels in from the right and the
    // top; its panel the page's top right 180 x 64.
    constexpr int widgetWidth = 260, widgetHeight = 160, widgetLeft = 1024 - 8 - widgetWidth, widgetTop = 8;
    constexpr int panelWidth = 180, panelHeight = 64;
    const TestImage panel = screen.Crop(widgetLeft + widgetWidth - panelWidth, widgetTop, panelWidth, panelHeight);
    EXPECT_TRUE(TestMatchesGolden(panel, std::string(VL_MAIN_GOLDENS) + "/vl2-window-widget.png", 8, 0.02,
                                  "/tmp/vl-vl2-window-widget.png"))
        << run.Out();

    // From the panel the pointer came to the page's empty part and on to
    // the boss's target there (at 842, 127 in this view), and the click
    // there selected it.
    const size_t stands = run.Out().find("Vl2: the player stands in the world\n");
    ASSERT_NE(run.WaitFor("Vl2: the tour has clicked through the page\n", stands), std::string::npos) << run.Out();
    std::string missing;
    EXPECT_NE(MainTestMissingFrom(run.Out().substr(stands),
                                  {"): hud pointer: over the panel\n", "): hud pointer: over the page's empty part\n", "Vl2: agent 73 (no name) selected\n",
                                   "Vl2: the tour has clicked through the page\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << run.Out().substr(stands);

    // The widget's frame and what hangs below it in the tour's dump of the
    // scene, without the frames' ids (which the order of the world's
    // frames sets).
    const std::string out = run.Out();
    const size_t dump = out.find("Vl2: the tour's dump of the current scene:\n");
    ASSERT_NE(dump, std::string::npos) << out;
    // (The tree's places count up from the bottom edge.)
    const int widgetBottom = 768 - widgetTop - widgetHeight;
    const std::string rect = " TCtlInstance (" + std::to_string(widgetLeft) + "," + std::to_string(widgetBottom) +
                             ")-(" + std::to_string(widgetLeft + widgetWidth) + "," +
                             std::to_string(widgetBottom + widgetHeight) + ")";
    const size_t found = out.find(rect, dump);
    ASSERT_NE(found, std::string::npos) << out.substr(dump);
    std::istringstream lines(out.substr(out.rfind('\n', found) + 1));
    std::string tree, line;
    size_t depth = std::string::npos;
    while (std::getline(lines, line)) {
        const size_t indent = line.find_first_not_of(' ');
        if (indent == std::string::npos || line.find(" TCtlInstance ") == std::string::npos ||
            (depth != std::string::npos && indent <= depth))
            break;
        if (depth == std::string::npos)
            depth = indent;
        const size_t id = line.find(' ', indent);
        std::string kept = line.substr(0, indent) + line.substr(id + 1);
        // The draw order counts the frames made before it (the compass's
        // items among them), not the widget's own.
        if (const size_t order = kept.find(" order="); order != std::string::npos)
            kept.erase(order, kept.find_first_of(' ', order + 1) - order);
        tree += kept + "\n";
    }
    const std::string path = std::string(VL_MAIN_GOLDENS) + "/vl2-window-widget-frames.txt";
    if (const char* update = std::getenv("VL_UPDATE_GOLDENS"); update && *update == '1')
        MainTestWriteFile(path, tree);
    EXPECT_EQ(tree, MainTestReadFile(path)) << out.substr(dump);
}

// -windowed opens a window of the settings' window size (1024 x 768). A
// resize to 800 x 600 and to 1600 x 900 is drawn at that size in the next
// frames, the whole window filled, and lays the interface out anew (at
// 1024 x 768, the smallest, and at 1600 x 900). Minimised, the view draws
// no time and the loop runs at 10 frames a second until the window is back.
// Alt+Enter toggles full screen (the screen's size) and back; the maximise
// box goes full screen too, and the pointer is free afterwards. A window
// another client destroys ends the client through its shutdown with one
// line and exit code 0.
TEST(MainWindowTest, TheWindowFollowsResizesMinimisingMaximisingAndAltEnterAndEndsWhenDestroyed) {
    CGameRun run("1600x1000", {"-windowed"}, {{"VL_RUN_DUMP", "1"}});
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.WaitFor("Vl2: the player stands in the world\n")) << run.Out();
    const std::string window = run.Window();
    ASSERT_FALSE(window.empty()) << run.Out();
    EXPECT_EQ(WindowShell("xdotool getwindowname " + window), "Vorlane 2");
    EXPECT_EQ(XWindowSize(window), std::make_pair(1024, 768));
    EXPECT_NE(run.Out().find("Vl2: drawing on the gl graphics device (1024x768, in a window)\n"), std::string::npos)
        << run.Out();

    const struct {
        int width, height;
        const char* line;
    } sizes[] = {
        {800, 600, "Vl2: the window is 800x600: the interface is laid out at 1024x768\n"},
        {1600, 900, "Vl2: the window is 1600x900: the interface is laid out at 1600x900\n"},
    };
    // At the screen's corner, where every size fits, once the world stands.
    WindowShell("xdotool windowmove --sync " + window + " 0 0");
    TestImage standing;
    ASSERT_TRUE(run.CaptureSettled(window, &standing));
    for (const auto& size : sizes) {
        const size_t from = run.Out().size();
        WindowShell("xdotool windowsize " + window + " " + std::to_string(size.width) + " " + std::to_string(size.height));
        const size_t line = run.WaitFor(size.line, from);
        ASSERT_NE(line, std::string::npos) << size.line << "\n" << run.Out();
        // The scene's frames again, in the new layout, and a frame of the
        // new size presented (a busy machine may take a while to draw it).
        // The window shows it from the line on: the first frame drawn after
        // the reset already fills it.
        EXPECT_NE(run.WaitFor(" TCtlInstance (0,0)-(", line), std::string::npos) << run.Out();
        const std::string presented = "Vl2: a frame of " + std::to_string(size.width) + "x" +
                                      std::to_string(size.height) + " is presented\n";
        ASSERT_NE(run.WaitFor(presented, from), std::string::npos) << presented << run.Out();
        TestImage screen;
        ASSERT_TRUE(run.Capture(window, &screen));
        ASSERT_EQ(screen.width, size.width);
        ASSERT_EQ(screen.height, size.height);
        // The world reaches the window's right and bottom edges: the frame
        // fills the window.
        EXPECT_LT(WindowUndrawnEdge(screen), 0.01) << size.width;
        if (WindowUndrawnEdge(screen) >= 0.01)
            TestWritePng("/tmp/vl-window-" + std::to_string(size.width) + "-seen.png", screen);
    }

    const std::string noArea = "Vl2: the client loop runs at 10 frames a second (the window has no area)";
    const size_t beforeMinimise = run.Out().size();
    ASSERT_TRUE(MainTestMinimiseThroughWindowManager(window, true));
    const size_t minimised = run.WaitFor(noArea, beforeMinimise);
    ASSERT_NE(minimised, std::string::npos) << run.Out();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(MainTestMinimiseThroughWindowManager(window, false));
    const std::string back = "Vl2: the client loop runs without a cap (the game's frame limit); it ran at ";
    ASSERT_NE(run.WaitFor(back, minimised), std::string::npos) << run.Out().substr(minimised);
    // Held to ten frames a second: never faster (a busy machine may draw
    // fewer in that time).
    const double minimisedRate = WindowRateBefore(run.Out(), back, minimised);
    EXPECT_GT(minimisedRate, 0.0) << run.Out().substr(minimised);
    EXPECT_LE(minimisedRate, 11.0) << run.Out().substr(minimised);

    // Alt+Enter: full screen at the screen's size, and back.
    const auto altEnter = [&] { WindowShell("xdotool windowfocus --sync " + window + " key alt+Return"); };
    size_t from = run.Out().size();
    altEnter();
    EXPECT_NE(run.WaitFor("Vl2: the window is 1600x1000: the interface is laid out at 1600x1000\n", from),
              std::string::npos)
        << run.Out().substr(from);
    EXPECT_TRUE(TestWaitUntil([&] { return XWindowSize(window) == std::make_pair(1600, 1000); }, 20000));
    // Each size's first frame shown before the next change: the client tells
    // only the first frame shown at a new size, so a change before it would
    // come back to the size it told last and say nothing.
    EXPECT_NE(run.WaitFor("Vl2: a frame of 1600x1000 is presented\n", from), std::string::npos)
        << run.Out().substr(from);
    from = run.Out().size();
    altEnter();
    EXPECT_NE(run.WaitFor("Vl2: the window is 1600x900: the interface is laid out at 1600x900\n", from),
              std::string::npos)
        << run.Out().substr(from);
    EXPECT_TRUE(TestWaitUntil([&] { return XWindowSize(window) == std::make_pair(1600, 900); }, 20000));
    EXPECT_NE(run.WaitFor("Vl2: a frame of 1600x900 is presented\n", from), std::string::npos)
        << run.Out().substr(from);
    // The maximise box: full screen as well, drawn whole; the pointer is
    // no one's afterwards.
    from = run.Out().size();
    ASSERT_TRUE(MainTestMaximiseThroughWindowManager(window));
    ASSERT_NE(run.WaitFor("Vl2: the window is 1600x1000: the interface is laid out at 1600x1000\n", from),
              std::string::npos)
        << run.Out().substr(from);
    ASSERT_NE(run.WaitFor("Vl2: a frame of 1600x1000 is presented\n", from), std::string::npos)
        << run.Out().substr(from);
    TestImage full;
    ASSERT_TRUE(run.Capture(window, &full));
    EXPECT_EQ(full.width, 1600);
    EXPECT_LT(WindowUndrawnEdge(full), 0.01);
    EXPECT_TRUE(MainTestPointerIsFree());

    // Another client destroys the window.
    WindowShell("xdotool windowclose " + window);
    const int code = run.WaitExit(10000);
    EXPECT_EQ(code, 0) << run.Out();
    const std::string out = run.Out();
    EXPECT_NE(out.find("Vl2: the game window was closed: the client ends\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Assert"), std::string::npos) << out;
    EXPECT_EQ(out.find("X Error"), std::string::npos) << out;
}

// Ctrl-C in the terminal of the run command reaches the client and the run
// command alike: the client ends with its line, the run sums up after it,
// and the exit status is 130.
TEST(MainWindowTest, CtrlCThroughTheRunCommandKeepsTheClientsLastLinesAndTheSummary) {
    CTestTempFolder folder;
    CRunScriptEnvironment env;
    env.Set("VL_RUN_SECONDS", "120");
    const std::string outPath = folder.Path() + "/out";
    // A terminal's foreground group of its own: the shell, the run command
    // and the client in it.
    const int group = std::atoi(WindowShell("setsid bash -c 'bash " + std::string(VL_RUN_SCRIPT) + " --play > " + outPath +
                                      " 2>&1; echo \"exit $?\" >> " + outPath + "' > /dev/null 2>&1 & echo $!")
                                    .c_str());
    ASSERT_GT(group, 0);
    ASSERT_TRUE(TestWaitUntil(
        [&] { return MainTestReadFile(outPath).find("Vl2: view vara_load -> gameplay\n") != std::string::npos; },
        120000))
        << MainTestReadFile(outPath);
    kill(-group, SIGINT);
    EXPECT_TRUE(TestWaitUntil([&] { return MainTestReadFile(outPath).find("\nexit ") != std::string::npos; }, 60000))
        << MainTestReadFile(outPath);
    const std::string out = MainTestReadFile(outPath);
    const size_t stopped = out.find("Vl2: stopped by SIGINT: the client ends\n");
    ASSERT_NE(stopped, std::string::npos) << out;
    const size_t summary = out.find("run.sh: ", stopped);
    EXPECT_NE(summary, std::string::npos) << out;
    EXPECT_NE(out.find(" files per second); the run took ", stopped), std::string::npos) << out;
    EXPECT_NE(out.find("\nexit 130\n", stopped), std::string::npos) << out;
}
