// The player's window under a virtual X server: the game played as a player
// plays it, xdotool's keys and pointer against the game's real window (no
// tour), the game server the account service's loopback peer; and Ctrl-C in
// the run command's terminal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Process.h"
#include "Engine/Gr/Img/Img.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "tests/Engine/Gr/Img/ImgDecodeTestSupport.h"
#include "tests/Support/TestCommand.h"
#include "tests/Support/TestDisplay.h"
#include "tests/Support/TestPlatform.h"
#include "tests/Support/TestTempFolder.h"
#include "tests/Vara/Main/MainTestPeers.h"

namespace {

constexpr char kInputAccount[] = "player@vorlane.test";

std::string InputShell(const std::string& command) { return TestCommandOutput(command); }

// The client's window and its size; false until it is mapped.
struct GameWindow {
    std::string id;
    int width = 0, height = 0;
};
bool FindGameWindow(int pid, GameWindow* window) {
    const std::string found =
        InputShell("xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null | head -n 1");
    if (found.empty())
        return false;
    const std::string geometry = InputShell("xdotool getwindowgeometry --shell " + found + " 2>/dev/null");
    int width = 0, height = 0;
    for (size_t at = 0; at < geometry.size();) {
        const size_t end = geometry.find('\n', at);
        const std::string line = geometry.substr(at, end - at);
        std::sscanf(line.c_str(), "WIDTH=%d", &width);
        std::sscanf(line.c_str(), "HEIGHT=%d", &height);
        at = end == std::string::npos ? geometry.size() : end + 1;
    }
    if (width <= 0 || height <= 0)
        return false;
    *window = GameWindow{found, width, height};
    return true;
}

// xdotool against the window: a point is a fraction of its size.
std::string WindowPoint(const GameWindow& window, float u, float v) {
    return "mousemove --window " + window.id + " " + std::to_string(static_cast<int>(u * window.width)) + " " +
           std::to_string(static_cast<int>(v * window.height));
}
void Xdo(const std::string& command) { InputShell("xdotool " + command + " >/dev/null 2>&1"); }

// The middle of the Play button as the last scene dump laid it out
// (VL_RUN_DUMP=1), as xdotool's point in the window: the dump gives the
// button's rectangle in interface units, y upward, on the root frame of the
// interface's size. The buttons keep their margins from the screen's
// right edge and their width from their text, so no one fraction of the
// window is on Play at every size.
bool PlayButtonPoint(const std::string& out, const GameWindow& window, std::string* point) {
    const size_t label = out.rfind(" text=\"Play\"");
    if (label == std::string::npos)
        return false;
    // The button is the line before its label; the root the last line
    // before it that is not indented.
    const size_t labelLine = out.rfind('\n', label);
    const size_t buttonLine = labelLine == std::string::npos ? std::string::npos : out.rfind('\n', labelLine - 1);
    if (buttonLine == std::string::npos)
        return false;
    size_t rootLine = buttonLine;
    while (rootLine > 0 && (rootLine = out.rfind('\n', rootLine - 1)) != std::string::npos &&
           !(rootLine + 1 < out.size() && out[rootLine + 1] >= '0' && out[rootLine + 1] <= '9')) {
    }
    if (rootLine == std::string::npos)
        return false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0, rootWidth = 0, rootHeight = 0;
    int id = 0;
    if (std::sscanf(out.c_str() + buttonLine + 1, " %d TCtlInstance (%f,%f)-(%f,%f)", &id, &x0, &y0, &x1, &y1) != 5 ||
        std::sscanf(out.c_str() + rootLine + 1, "%d TCtlInstance (0,0)-(%f,%f)", &id, &rootWidth, &rootHeight) != 3 ||
        rootWidth <= 0 || rootHeight <= 0)
        return false;
    const int x = static_cast<int>((x0 + x1) / 2 * window.width / rootWidth);
    const int y = static_cast<int>(window.height - (y0 + y1) / 2 * window.height / rootHeight);
    *point = "mousemove --window " + window.id + " " + std::to_string(x) + " " + std::to_string(y);
    return true;
}

// The client running on the display against the account service.
class CPlayingClient {
public:
    CPlayingClient(const std::string& root, const std::vector<std::string>& serviceArgs, const std::string& address)
        : m_out(root + "/stdout") {
        std::vector<std::string> args = {"-nopatchui", "-gfx", "gl", "-assetsrv", address, "-dat", root + "/game/Vl2.dat",
                                         "-email", kInputAccount};
        args.insert(args.end(), serviceArgs.begin(), serviceArgs.end());
        std::vector<const char*> argv = {VL2_PROGRAM};
        for (const std::string& arg : args)
            argv.push_back(arg.c_str());
        argv.push_back(nullptr);
        const CFd out(open(m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        const int stdio[3] = {-1, out.Get(), -1};
        m_started = ProcessSpawnStdio(VL2_PROGRAM, argv.data(), stdio, &m_child);
    }
    ~CPlayingClient() {
        int code = 0;
        if (m_started && !m_child.Wait(0, &code))
            m_child.Kill();
    }
    bool Started() const { return m_started; }
    int Pid() const { return static_cast<int>(m_child.GetId()); }
    std::string Out() const { return MainTestReadFile(m_out); }
    // Waits for the text in the client's lines after the mark; true when
    // it came.
    bool WaitFor(const std::string& text, size_t after = 0, int ms = 30000) const {
        return TestWaitUntil([&] { return Out().find(text, after) != std::string::npos; }, ms);
    }

private:
    std::string m_out;
    CProcess m_child;
    bool m_started = false;
};

// The container's loot, opened on arrival, shows first: Escape puts it
// away before a test's own keys and pictures.
void PutAwayArrivalLoot(const CPlayingClient& client, const GameWindow& window) {
    ASSERT_TRUE(client.WaitFor("Vl2: the loot window opens\n")) << client.Out();
    Xdo("key --window " + window.id + " Escape");
    ASSERT_TRUE(client.WaitFor("Vl2: the loot window closes\n")) << client.Out();
}

}  // namespace

// On a display the game is played in its window: a click on Play on the
// character-select screen plays the highlighted character (the first); in
// the world a click on the game server's other agent selects it, key 1 uses
// the first weapon skill on it (the server hears the use), W held for half
// a second walks the character forward (the server receives the moves and
// the movement link's input word), a right-button drag turns the camera,
// and Escape clears the selection and then opens the game menu (the hero
// button's hint, up since the arrival, takes an Escape of its own first).
TEST(MainPlayInputTest, KeysAndThePointerInTheGamesWindowPlayTheGame) {
    CTestXvfb display;
    if (!display.Ok())
        GTEST_SKIP() << "no virtual X server";
    CTestTempFolder root;
    ContentSet set;
    std::vector<ContentSetFile> play;
    ASSERT_TRUE(ContentSetPlayFiles(MainTestGeneratedMap(), &play));
    auto content = MainTestStartContent(120, &set, play);
    ASSERT_TRUE(content->Valid());
    CAccountService service(root.Path(), kInputAccount);
    service.UsePassword(service.Password());
    CTestEnvironment env;
    env.Unset("VL_RUN_TOUR");
    env.Set("SDL_AUDIODRIVER", "nosuchdriver");
    env.Set("VL_RUN_DUMP", "1");
    const CPlayingClient client(root.Path(), service.Args(), content->HostPort());
    ASSERT_TRUE(client.Started());
    ASSERT_TRUE(client.WaitFor("Vl2: view char_select_load -> char_select\n")) << client.Out();
    GameWindow window;
    ASSERT_TRUE(TestWaitUntil([&] { return FindGameWindow(client.Pid(), &window); }, 30000)) << client.Out();

    // Play, at the bottom right where the scene laid it out; pressed again
    // until the play begins (a press on a window just mapped can be lost
    // without a window manager).
    ASSERT_TRUE(TestWaitUntil(
        [&] {
            std::string play;
            if (PlayButtonPoint(client.Out(), window, &play))
                Xdo(play + " click 1");
            return client.WaitFor("Vl2: character Hero played from the character-select screen (1 of 2)\n", 0, 500);
        },
        30000))
        << client.Out();
    ASSERT_TRUE(client.WaitFor("Vl2: view vara_load -> gameplay\n")) << client.Out();
    ASSERT_TRUE(client.WaitFor("Vl2: camera at (")) << client.Out();
    ASSERT_NO_FATAL_FAILURE(PutAwayArrivalLoot(client, window));
    // The hero button's hint, up since the arrival, takes the next Escape
    // before the scene: it closes.
    ASSERT_TRUE(client.WaitFor("Vl2: the hint 1 opens\n")) << client.Out();
    const size_t beforeHint = client.Out().size();
    Xdo("key --window " + window.id + " Escape");
    ASSERT_TRUE(client.WaitFor("Vl2: the hint 1 closes\n", beforeHint)) << client.Out();

    // The Wolf stands between the camera and the character, below the
    // character's chest the camera looks at: a click down the middle of the
    // window's lower part finds it (one at the middle goes past the
    // character to the ground beyond and walks it away).
    ASSERT_TRUE(TestWaitUntil(
        [&] {
            for (float v = 0.65f; v < 0.95f; v += 0.025f) {
                Xdo(WindowPoint(window, 0.5f, v) + " click 1");
                if (client.WaitFor("Vl2: agent 51 (Wolf) selected\n", 0, 150))
                    return true;
            }
            return false;
        },
        30000))
        << client.Out();
    // Key 1 uses the skill on the Wolf, which wanders near the character:
    // the character turns to it first.
    const size_t beforeSkill = client.Out().size();
    Xdo("key --window " + window.id + " 1");
    ASSERT_TRUE(client.WaitFor("Vl2: the skill in slot 5 is used on agent 51\n")) << client.Out();
    EXPECT_TRUE(client.WaitFor("Vl2: the character turns to agent 51, facing (", beforeSkill)) << client.Out();
    ASSERT_TRUE(TestWaitUntil([&] { return service.Log().find("the hero uses the skill in slot 5 at agent 51 (command 25)") !=
                                           std::string::npos; }))
        << service.Log();
    // The fight the use starts is over once the client has the hero revived
    // (a dead character does not move).
    ASSERT_TRUE(client.WaitFor("Vl2: character 50 is revived")) << client.Out();

    const size_t beforeWalk = client.Out().size();
    Xdo(WindowPoint(window, 0.5f, 0.5f));
    Xdo("keydown --window " + window.id + " w");
    // Held for half a second from the moment the character walks: a loaded
    // machine can take a good part of a second to see the press, and as long
    // to see the release, and the tree by the start (below) stands some 300
    // units east of where the character walks from; half a second walks it
    // some 150 units on a machine at rest.
    EXPECT_TRUE(client.WaitFor("Vl2: the character moves from (", beforeWalk)) << client.Out();
    InputShell("sleep 0.5");
    Xdo("keyup --window " + window.id + " w");
    ASSERT_TRUE(client.WaitFor("Vl2: the character stops at (", beforeWalk)) << client.Out();
    const std::string out = client.Out();
    float x0 = 0, y0 = 0, x = 0, y = 0, z = 0;
    const size_t from = out.find("Vl2: the character moves from (", beforeWalk);
    ASSERT_NE(from, std::string::npos) << out;
    ASSERT_EQ(std::sscanf(out.c_str() + from, "Vl2: the character moves from (%f, %f", &x0, &y0), 2);
    const size_t stop = out.find("Vl2: the character stops at (", beforeWalk);
    ASSERT_EQ(std::sscanf(out.c_str() + stop, "Vl2: the character stops at (%f, %f, %f)", &x, &y, &z), 3);
    EXPECT_GT(x - x0, 75.0f) << "forward is east, the camera's way\n" << out;
    // Straight on: the character keeps to its start line in the open. How
    // far it goes is the time the client saw the key held, which a busy
    // machine stretches (it sees the release late); a long walk reaches the
    // tree by the start, whose crown's face there lies along x + y = 475,
    // and slides south along it. The places the camera looks at on the way
    // (the character's, once a second) keep to the line until that face,
    // and a walk that ends there ends on the face.
    constexpr float TREE_FACE = 475.0f;
    const auto inTheOpen = [&](float px, float py) { return px + py < TREE_FACE - 2.0f; };
    for (size_t at = out.find("Vl2: camera at (", from); at < stop; at = out.find("Vl2: camera at (", at + 1)) {
        float eye[3] = {}, seen[3] = {};
        ASSERT_EQ(std::sscanf(out.c_str() + at, "Vl2: camera at (%f, %f, %f) looking at (%f, %f, %f)", &eye[0],
                              &eye[1], &eye[2], &seen[0], &seen[1], &seen[2]),
                  6);
        if (inTheOpen(seen[0], seen[1])) {
            EXPECT_NEAR(seen[1], y0, 20.0f) << "on the way at x " << seen[0] << "\n" << out;
        }
    }
    if (inTheOpen(x, y)) {
        EXPECT_NEAR(y, y0, 20.0f) << out;
    } else {
        EXPECT_NEAR(x + y, TREE_FACE, 2.0f) << "against the tree\n" << out;
        EXPECT_LE(y, y0) << out;
    }
    for (const char* heard : {"the hero's movement input is 2 (107)", "the hero's movement input is 0 (107)",
                              "the hero's move 1 answered"})
        EXPECT_TRUE(TestWaitUntil([&] { return service.Log().find(heard) != std::string::npos; }, 5000))
            << heard << "\n" << service.Log();

    // A right-button drag to the right turns the camera: its eye leaves the
    // line behind the character.
    const auto lastPose = [&] {
        const std::string lines = client.Out();
        const size_t at = lines.rfind("Vl2: camera at (");
        float eye[3] = {}, target[3] = {};
        if (at != std::string::npos)
            std::sscanf(lines.c_str() + at, "Vl2: camera at (%f, %f, %f) looking at (%f, %f, %f)", &eye[0], &eye[1],
                        &eye[2], &target[0], &target[1], &target[2]);
        return eye[1] - target[1];
    };
    // The pose before the drag is the first one printed after the walk (the
    // camera prints its pose once a second). The drag's first frame starts
    // it, and a busy machine's long frame can take all of a quick drag's
    // motion with it: the button stays down, the pointer moving in small
    // steps, until the pose shows the turn, so that the drag spans frames
    // however long they are.
    const size_t beforeDrag = client.Out().size();
    ASSERT_TRUE(client.WaitFor("Vl2: camera at (", beforeDrag, 5000)) << client.Out();
    const float side = lastPose();
    const size_t afterSide = client.Out().size();
    const auto turned = [&] {
        return client.Out().find("Vl2: camera at (", afterSide) != std::string::npos && std::abs(lastPose() - side) > 20;
    };
    ASSERT_TRUE(TestWaitUntil(
        [&] {
            Xdo(WindowPoint(window, 0.5f, 0.5f) + " mousedown 3");
            bool seen = false;
            for (int i = 0; i < 40 && !seen; ++i) {
                Xdo("mousemove_relative -- 5 0");
                seen = TestWaitUntil(turned, 100);
            }
            Xdo("mouseup 3");
            return seen || TestWaitUntil(turned, 1500);
        },
        15000))
        << side << " " << lastPose() << "\n" << client.Out();

    const size_t beforeEscape = client.Out().size();
    Xdo("key --window " + window.id + " Escape");
    ASSERT_TRUE(client.WaitFor("Vl2: the selection is cleared\n", beforeEscape)) << client.Out();
    Xdo("key --window " + window.id + " Escape");
    ASSERT_TRUE(client.WaitFor("Vl2: the game menu opens\n", beforeEscape)) << client.Out();

    // Escape again closes the menu; a click on the ground then walks the
    // character to the point under the pointer (the server hears the
    // point) and it stops there. The window's lower right shows the ground
    // near the camera, beside the HUD (the profession bar stands over the
    // skill bar's left half and takes its clicks). Where the pet, the Bard
    // and the Wolf stand on the screen, and an item that lies on the ground,
    // follows from how far the walk and the turn above went, which a busy
    // machine stretches: a click that selects one of them, or lands on the
    // item (which the pointer picks, so the click walks nowhere), moves on to
    // the next point, a second later (two clicks within half a second are a
    // double click, which acts on the agent).
    Xdo("key --window " + window.id + " Escape");
    const size_t beforeClick = client.Out().size();
    const std::string goes = "Vl2: the character goes from (";
    constexpr float GROUND[][2] = {{0.8f, 0.85f}, {0.7f, 0.85f}, {0.8f, 0.8f}, {0.7f, 0.8f}};
    ASSERT_TRUE(TestWaitUntil(
        [&] {
            for (const auto& [u, v] : GROUND) {
                Xdo(WindowPoint(window, u, v) + " click 1");
                if (client.WaitFor(goes, beforeClick, 1000))
                    return true;
            }
            return false;
        },
        15000))
        << client.Out();
    const std::string stops = "Vl2: the character stops at (";
    ASSERT_TRUE(client.WaitFor(stops, client.Out().find(goes, beforeClick))) << client.Out();
    // A loaded machine can answer a click after the loop's wait ran out and
    // the loop clicked again: the walk that stopped is the last one sent
    // before its stop.
    const std::string walked = client.Out();
    const size_t stopAt = walked.find(stops, walked.find(goes, beforeClick));
    const size_t goesAt = walked.rfind(goes, stopAt);
    ASSERT_GE(goesAt, beforeClick) << walked;
    float to[3] = {}, at[3] = {}, start[3] = {};
    ASSERT_EQ(std::sscanf(walked.c_str() + goesAt, "Vl2: the character goes from (%f, %f, %f) to (%f, %f, %f)",
                          &start[0], &start[1], &start[2], &to[0], &to[1], &to[2]),
              6);
    ASSERT_EQ(std::sscanf(walked.c_str() + stopAt, "Vl2: the character stops at (%f, %f, %f)", &at[0], &at[1], &at[2]),
              3);
    EXPECT_GT(std::hypot(to[0] - start[0], to[1] - start[1]), 100.0f) << walked;
    EXPECT_LT(std::hypot(to[0] - at[0], to[1] - at[1]), 60.0f) << "it stops where the click was\n" << walked;
    EXPECT_TRUE(TestWaitUntil([&] { return service.Log().find("the hero moves to a point (101)") != std::string::npos; },
                              5000))
        << service.Log();
}

// A select screen that stood idle still plays: the account's preferences
// the screen changed are uploaded to the login server after their delay
// (shortened here), and the login transactions that wait behind that
// upload, the selection among them, go out once the server has answered it.
// At full screen on a 1600 x 1000 desktop a click on Play plays as well.
TEST(MainPlayInputTest, PlayOnASelectScreenThatStoodPastThePreferenceUploadPlays) {
    // Full screen on a desktop larger than the others' (the interface laid
    // out at the screen's size).
    CTestXvfb display("1600x1000");
    if (!display.Ok())
        GTEST_SKIP() << "no virtual X server";
    CTestTempFolder root;
    ContentSet set;
    std::vector<ContentSetFile> play;
    ASSERT_TRUE(ContentSetPlayFiles(MainTestGeneratedMap(), &play));
    auto content = MainTestStartContent(120, &set, play);
    ASSERT_TRUE(content->Valid());
    CAccountService service(root.Path(), kInputAccount);
    service.UsePassword(service.Password());
    CTestEnvironment env;
    env.Unset("VL_RUN_TOUR");
    env.Set("SDL_AUDIODRIVER", "nosuchdriver");
    env.Set("VL_PREF_EXPORT_MS", "300");
    env.Set("VL_RUN_DUMP", "1");
    const CPlayingClient client(root.Path(), service.Args(), content->HostPort());
    ASSERT_TRUE(client.Started());
    ASSERT_TRUE(client.WaitFor("Vl2: view char_select_load -> char_select\n")) << client.Out();
    GameWindow window;
    ASSERT_TRUE(TestWaitUntil([&] { return FindGameWindow(client.Pid(), &window); }, 30000)) << client.Out();
    // The upload goes out while the screen stands; the click comes after it
    // whether or not the server says it stored it.
    const std::string stored = "the account's configuration (";
    const bool uploaded = TestWaitUntil([&] { return service.Log().find(stored) != std::string::npos; }, 15000);

    ASSERT_TRUE(TestWaitUntil(
        [&] {
            std::string play;
            if (PlayButtonPoint(client.Out(), window, &play))
                Xdo(play + " click 1");
            return client.WaitFor("Vl2: character Hero played from the character-select screen (1 of 2)\n", 0, 500);
        },
        30000))
        << client.Out();
    EXPECT_TRUE(TestWaitUntil([&] { return service.Log().find("character Hero selected") != std::string::npos; }))
        << service.Log();
    EXPECT_TRUE(client.WaitFor("Vl2: view vara_load -> gameplay\n")) << client.Out();
    EXPECT_TRUE(uploaded) << service.Log();
}

// A desktop names its display and no video driver: the game's window is
// on that display, every time (the device once started the video through
// SDL's own choice, from its drawing thread, and drew some runs to a
// driver that shows nothing).
TEST(MainPlayInputTest, TheGamesWindowIsOnTheDisplayWithoutAVideoDriverNamed) {
    CTestXvfb display;
    if (!display.Ok())
        GTEST_SKIP() << "no virtual X server";
    CTestTempFolder root;
    ContentSet set;
    std::vector<ContentSetFile> play;
    ASSERT_TRUE(ContentSetPlayFiles(MainTestGeneratedMap(), &play));
    auto content = MainTestStartContent(120, &set, play);
    ASSERT_TRUE(content->Valid());
    CAccountService service(root.Path(), kInputAccount);
    service.UsePassword(service.Password());
    CTestEnvironment env;
    env.Unset("VL_RUN_TOUR");
    env.Unset("SDL_VIDEODRIVER");
    // The sound starts as on a desktop too, at the same time as the video.
    env.Unset("SDL_AUDIODRIVER");
    for (int run = 0; run < 3; ++run) {
        const CPlayingClient client(root.Path(), service.Args(), content->HostPort());
        ASSERT_TRUE(client.Started());
        ASSERT_TRUE(client.WaitFor("Vl2: view char_select_load -> char_select\n")) << client.Out();
        EXPECT_NE(client.Out().find("Vl2: drawing on the gl graphics device ("), std::string::npos) << client.Out();
        GameWindow window;
        EXPECT_TRUE(TestWaitUntil([&] { return FindGameWindow(client.Pid(), &window); }, 10000))
            << "run " << run << "\n" << client.Out();
    }
}

// Ctrl-C in the run command's terminal (SIGINT to its process group, as the
// terminal sends it) ends the player's game: the exit status is 130.
TEST(MainPlayInputTest, CtrlCInTheRunCommandsTerminalEndsTheGameWith130) {
    CTestXvfb display;
    if (!display.Ok())
        GTEST_SKIP() << "no virtual X server";
    CTestTempFolder root;
    CTestEnvironment env;
    std::string programs = VL2_PROGRAM;
    programs.resize(programs.rfind('/'));
    env.Set("VL_RUN_PROGRAMS", programs.c_str());
    env.Unset("VL_RUN_DATA");
    env.Unset("VL_RUN_TOUR");
    env.Set("SDL_AUDIODRIVER", "nosuchdriver");
    const std::string outPath = root.Path() + "/stdout";
    CProcess run;
    {
        // setsid: the run is the leader of a process group of its own, as a
        // terminal's foreground job is.
        const char* argv[] = {"/usr/bin/setsid", "bash", VL_RUN_SCRIPT, nullptr};
        const CFd out(open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        const int stdio[3] = {-1, out.Get(), out.Get()};
        ASSERT_TRUE(ProcessSpawnStdio("/usr/bin/setsid", argv, stdio, &run));
    }
    ASSERT_TRUE(TestWaitUntil(
        [&] { return MainTestReadFile(outPath).find("Vl2: view char_select_load -> char_select\n") != std::string::npos; },
        90000))
        << MainTestReadFile(outPath);
    kill(-static_cast<pid_t>(run.GetId()), SIGINT);
    int code = -1;
    ASSERT_TRUE(run.Wait(30000, &code)) << MainTestReadFile(outPath);
    EXPECT_EQ(code, 130) << MainTestReadFile(outPath);
}

namespace {

// A picture as 0xRRGGBB words.
struct Picture {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> rgb;
};

bool DecodePicture(const std::string& bytes, Picture* out) {
    ImgStartup();
    ImgDecoded decoded = ImgDecodeBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    if (!decoded.width || !decoded.height || !decoded.Bits())
        return false;
    out->width = decoded.width;
    out->height = decoded.height;
    out->rgb.resize(size_t{decoded.width} * decoded.height);
    uint8_t* d[1] = {reinterpret_cast<uint8_t*>(out->rgb.data())};
    const uint8_t* s[1] = {decoded.Bits()[0]};
    ImgBltImage(d, GR_FORMAT_ARGB_8888, nullptr, s, decoded.format, nullptr, {decoded.width, decoded.height}, 1, 0,
                nullptr);
    for (uint32_t& pixel : out->rgb)
        pixel &= 0xffffff;
    return true;
}

// The window's part of the X screen (a binary PPM of the root from xwd).
bool GrabWindow(const GameWindow& window, const std::string& file, Picture* out) {
    const std::string geometry = InputShell("xdotool getwindowgeometry --shell " + window.id + " 2>/dev/null");
    int left = -1, top = -1;
    for (size_t at = 0; at < geometry.size();) {
        const size_t end = geometry.find('\n', at);
        const std::string line = geometry.substr(at, end - at);
        std::sscanf(line.c_str(), "X=%d", &left);
        std::sscanf(line.c_str(), "Y=%d", &top);
        at = end == std::string::npos ? geometry.size() : end + 1;
    }
    InputShell("xwd -silent -root | xwdtopnm 2>/dev/null >'" + file + "'");
    const std::string ppm = MainTestReadFile(file);
    unsigned width = 0, height = 0, maxval = 0;
    int used = 0;
    if (left < 0 || top < 0 ||
        std::sscanf(ppm.c_str(), "P6 %u %u %u%n", &width, &height, &maxval, &used) != 3 || maxval != 255 ||
        ppm.size() < static_cast<size_t>(used) + 1 + size_t{width} * height * 3 ||
        static_cast<unsigned>(left + window.width) > width || static_cast<unsigned>(top + window.height) > height)
        return false;
    const auto* pixels = reinterpret_cast<const uint8_t*>(ppm.data()) + used + 1;
    out->width = static_cast<uint32_t>(window.width);
    out->height = static_cast<uint32_t>(window.height);
    out->rgb.resize(size_t{out->width} * out->height);
    for (uint32_t y = 0; y < out->height; ++y)
        for (uint32_t x = 0; x < out->width; ++x) {
            const uint8_t* at = pixels + ((static_cast<size_t>(top) + y) * width + static_cast<size_t>(left) + x) * 3;
            out->rgb[size_t{y} * out->width + x] = uint32_t{at[0]} << 16 | uint32_t{at[1]} << 8 | at[2];
        }
    return true;
}

// The mean difference of the channels, 0 to 255, over the means of 16 x 16
// blocks: the picture's compression and the grass and figures that move a
// few pixels between two frames fall within a block, a wrong or stale
// picture does not.
double MeanDifference(const Picture& a, const Picture& b) {
    constexpr int BLOCK = 16;
    double sum = 0;
    size_t blocks = 0;
    const int height = static_cast<int>(a.height), width = static_cast<int>(a.width);
    for (int by = 0; by + BLOCK <= height; by += BLOCK)
        for (int bx = 0; bx + BLOCK <= width; bx += BLOCK, ++blocks)
            for (unsigned shift = 0; shift < 24; shift += 8) {
                int difference = 0;
                for (int y = by; y < by + BLOCK; ++y)
                    for (int x = bx; x < bx + BLOCK; ++x) {
                        const size_t i = static_cast<size_t>(y) * a.width + static_cast<size_t>(x);
                        difference += static_cast<int>((a.rgb[i] >> shift) & 0xff) - static_cast<int>((b.rgb[i] >> shift) & 0xff);
                    }
                sum += std::abs(difference) / static_cast<double>(BLOCK * BLOCK);
            }
    return blocks ? sum / (3.0 * static_cast<double>(blocks)) : 0;
}

}  // namespace

// The screenshot key (Print Screen) in the world writes the frame as the
// player sees it into Screens in the user's data folder, numbered, and the
// chat names the file; the folder is the player's own.
TEST(MainPlayInputTest, ThePrintScreenKeyWritesTheFrameIntoTheScreensFolder) {
    CTestXvfb display;
    if (!display.Ok())
        GTEST_SKIP() << "no virtual X server";
    CTestTempFolder root;
    ContentSet set;
    std::vector<ContentSetFile> play;
    ASSERT_TRUE(ContentSetPlayFiles(MainTestGeneratedMap(), &play));
    auto content = MainTestStartContent(120, &set, play);
    ASSERT_TRUE(content->Valid());
    CAccountService service(root.Path(), kInputAccount);
    service.UsePassword(service.Password());
    CTestEnvironment env;
    env.Unset("VL_RUN_TOUR");
    env.Set("SDL_AUDIODRIVER", "nosuchdriver");
    env.Set("VL_RUN_DUMP", "1");
    const std::string data = root.Path() + "/data";
    env.Set("XDG_DATA_HOME", data.c_str());
    const CPlayingClient client(root.Path(), service.Args(), content->HostPort());
    ASSERT_TRUE(client.Started());
    ASSERT_TRUE(client.WaitFor("Vl2: view char_select_load -> char_select\n")) << client.Out();
    GameWindow window;
    ASSERT_TRUE(TestWaitUntil([&] { return FindGameWindow(client.Pid(), &window); }, 30000)) << client.Out();
    ASSERT_TRUE(TestWaitUntil(
        [&] {
            std::string point;
            if (PlayButtonPoint(client.Out(), window, &point))
                Xdo(point + " click 1");
            return client.WaitFor("Vl2: character Hero played from the character-select screen (1 of 2)\n", 0, 500);
        },
        30000))
        << client.Out();
    ASSERT_TRUE(client.WaitFor("Vl2: view vara_load -> gameplay\n")) << client.Out();
    ASSERT_TRUE(client.WaitFor("Vl2: camera at (")) << client.Out();
    // The loot fades in: put away first, so that the screen right after
    // each picture is the same world.
    ASSERT_NO_FATAL_FAILURE(PutAwayArrivalLoot(client, window));
    // The pointer off the window: the picture and the screen differ by no cursor.
    Xdo("mousemove 2000 2000");

    const std::string screens = data + "/Vorlane 2/Screens/";
    const std::string saved = "Vl2: chat (channel 14, kind 0): Screenshot saved to ";
    for (const char* name : {"vl001.jpg", "vl002.jpg"}) {
        // The screen just before the key and just after the picture is
        // saved: the picture is a frame between the two (the world moves on
        // a little between them, more on a busy machine), so it is close to
        // one of them.
        Picture earlier, screen, shot;
        ASSERT_TRUE(GrabWindow(window, root.Path() + "/earlier.ppm", &earlier));
        const size_t before = client.Out().size();
        Xdo("key --window " + window.id + " Print");
        ASSERT_TRUE(client.WaitFor(saved + screens + name + ".\n", before)) << client.Out();
        ASSERT_TRUE(GrabWindow(window, root.Path() + "/screen.ppm", &screen));
        ASSERT_TRUE(DecodePicture(MainTestReadFile(screens + name), &shot)) << name;
        ASSERT_EQ(shot.width, screen.width) << name;
        ASSERT_EQ(shot.height, screen.height) << name;
        ASSERT_EQ(earlier.width, screen.width) << name;
        ASSERT_EQ(earlier.height, screen.height) << name;
        EXPECT_LT(std::min(MeanDifference(shot, earlier), MeanDifference(shot, screen)), 6.0) << name;
        // Not one flat colour: the world is in it.
        size_t distinct = 0;
        for (size_t i = 1; i < shot.rgb.size(); i += 997)
            distinct += shot.rgb[i] != shot.rgb[0];
        EXPECT_GT(distinct, shot.rgb.size() / 997 / 4) << name;
    }
    struct stat folder = {};
    ASSERT_EQ(stat(screens.c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

