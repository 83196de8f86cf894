// The game join road of a headless client: Vl2 against the project's
// content server and account service (whose game server is the loopback
// game peer), from the character's choice to the walk's end, and the roads
// that end it early.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Process.h"
#include "tests/Support/TestCommand.h"
#include "tests/Support/TestImage.h"
#include "tests/Support/TestTempFolder.h"
#include "tests/Vara/Main/MainTestPeers.h"
#include "Engine/Text/TextPack.h"
#include "tests/Vara/Main/MainTestWindowManager.h"
#include "tests/Peers/VaraGameObjects.h"
#include "tools/MapGen/MapGenGround.h"
#include "tools/MapGen/MapGenSounds.h"

namespace {

constexpr char kPlayAccount[] = "player@vorlane.test";

// vl2-mapgen's map and the sound content its ambience plays, and
// vl2-cinegen's cinema files beside it, made once.
struct GeneratedPlay {
    std::string map;
    std::vector<ContentSetFile> sounds;
};
const GeneratedPlay& Generated() {
    static const GeneratedPlay play = [] {
        CTestTempFolder folder;
        EXPECT_EQ(TestCommandOutput(std::string(VL_MAPGEN_TOOL) + " " + folder.Path() + " >/dev/null 2>&1; echo $?"),
                  "0");
        EXPECT_EQ(TestCommandOutput(std::string(VL_CINEGEN_TOOL) + " " + folder.Path() + " >/dev/null 2>&1; echo $?"),
                  "0");
        GeneratedPlay made;
        made.map = MainTestReadFile(folder.Path() + "/test.map");
        EXPECT_TRUE(ContentSetPlayFolderFiles(folder.Path(), &made.sounds));
        return made;
    }();
    return play;
}
const std::string& GeneratedMap() { return Generated().map; }

// The loudest tenth of a second of a mix file of SDL's disk driver (32-bit
// float stereo at 48 kHz, as the engine opens its output): its RMS level.
double LoudestLevel(const std::string& mix) {
    const size_t samples = mix.size() / sizeof(float);
    constexpr size_t WINDOW = 4800 * 2;
    double loudest = 0;
    for (size_t start = 0; start + WINDOW <= samples; start += WINDOW) {
        double sum = 0;
        for (size_t i = start; i < start + WINDOW; ++i) {
            float v;
            std::memcpy(&v, mix.data() + i * sizeof v, sizeof v);
            sum += static_cast<double>(v) * v;
        }
        loudest = std::max(loudest, std::sqrt(sum / WINDOW));
    }
    return loudest;
}

// Where each of the lines is found in the text, in order; npos from the
// first that is missing or out of order on.
size_t MissingFrom(const std::string& text, const std::vector<std::string>& lines, std::string* missing) {
    size_t at = 0;
    for (const std::string& line : lines) {
        const size_t found = text.find(line, at);
        if (found == std::string::npos) {
            *missing = line;
            return found;
        }
        at = found + line.size();
    }
    return at;
}

struct PlayRun {
    int code = -2;
    std::string out;
    std::string service;
    // The sizes of the top-level windows the run showed on its display.
    std::vector<std::pair<int, int>> windowsShown;
};

// How a run is made besides its build and service: the graphics back end,
// more arguments, environment variables and whether it has a display (a
// virtual X server of its own).
struct PlayWay {
    const char* gfx = "null";
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;
    bool display = false;
};

// One run of Vl2 to its end against a build holding the extra files and an
// account service with the options.
PlayRun RunPlay(const std::vector<ContentSetFile>& extra, const std::vector<std::string>& options,
                const PlayWay& way = {}) {
    CTestTempFolder root;
    ContentSet set;
    PlayRun result;
    auto content = MainTestStartContent(120, &set, extra);
    if (!content->Valid())
        return result;
    {
        CAccountService service(root.Path(), kPlayAccount, {}, options);
        service.UsePassword(service.Password());
        std::vector<std::string> args = {"-nopatchui", "-gfx", way.gfx, "-assetsrv", content->HostPort(),
                                         "-dat",       root.Path() + "/game/Vl2.dat", "-email", kPlayAccount};
        for (const std::string& arg : service.Args())
            args.push_back(arg);
        args.insert(args.end(), way.args.begin(), way.args.end());
        std::vector<const char*> argv = {VL2_PROGRAM};
        for (const std::string& arg : args)
            argv.push_back(arg.c_str());
        argv.push_back(nullptr);
        const std::string outPath = root.Path() + "/stdout";
        std::optional<CTestNoDisplay> noDisplay;
        std::optional<CTestXvfb> display;
        std::optional<CMainTestWindowWatch> windows;
        if (way.display) {
            display.emplace();
            windows.emplace();
        } else {
            noDisplay.emplace();
        }
        CTestEnvironment env;
        for (const auto& [name, value] : way.env)
            env.Set(name.c_str(), value.c_str());
        CProcess child;
        {
            const CFd out(open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
            const int stdio[3] = {-1, out.Get(), -1};
            EXPECT_TRUE(ProcessSpawnStdio(VL2_PROGRAM, argv.data(), stdio, &child));
        }
        // A safety limit only: the whole road takes a few seconds.
        if (!child.Wait(120000, &result.code)) {
            child.Kill();
            result.code = -2;
        }
        result.out = MainTestReadFile(outPath);
        result.service = service.Log();
        if (windows && windows->Ok())
            result.windowsShown = windows->Mapped();
    }
    unsetenv("VL_CONTENT_ACCESS_TOKEN");
    return result;
}

// The draws and triangles per frame of the run's frame summary; -1 each
// without one.
std::pair<double, double> SummaryDraws(const std::string& out) {
    std::pair<double, double> counts = {-1, -1};
    const size_t summary = out.find("Vl2: frames ");
    const size_t percentile = out.find("99th percentile ", summary);
    if (summary == std::string::npos || percentile == std::string::npos)
        return counts;
    double ms = 0;
    std::sscanf(out.c_str() + percentile, "99th percentile %lf ms, %lf draws per frame, %lf triangles per frame", &ms,
                &counts.first, &counts.second);
    return counts;
}

// The pixels of a row that are the colour (0xRRGGBB) within 2/255 a channel.
int RowPixelsOf(const TestImage& image, int y, uint32_t colour) {
    int count = 0;
    for (int x = 0; x < image.width; ++x) {
        const uint8_t* p = image.At(x, y);
        const int want[3] = {int(colour >> 16 & 0xFF), int(colour >> 8 & 0xFF), int(colour & 0xFF)};
        count += std::abs(p[0] - want[0]) <= 2 && std::abs(p[1] - want[1]) <= 2 && std::abs(p[2] - want[2]) <= 2;
    }
    return count;
}

// The run command's default road, run once for the tests that read it.
const std::string& DefaultRoadOutput() {
    static const std::string out = [] {
        CRunScriptEnvironment env;
        env.Set("VL_RUN_SECONDS", "120");
        return TestCommandOutput("bash " + std::string(VL_RUN_SCRIPT) + " --play 2>&1; echo \"exit $?\"");
    }();
    return out;
}

// The run command's default road passes through every screen: character
// select with the login server's two characters, whose Create joins the
// creation's game (no map); character create, each of its ten steps chosen
// on and passed by its Next, the last one sending the creation of Tamsin,
// which the game server makes on the account once; character select again,
// which plays the new character into the map; the game-load scene with its
// progress; in the game the client's cinematic, whose buttons a pointer
// move brings, and then the map cinematic the game server starts, printed
// once it shows its first object and ended by the skip key, which the
// client tells the server; and the gameplay scene, whose dump shows every
// part, and whose scripted input selects the game server's Wolf, aims and
// confirms a ground skill over the map's collision scene (the area's decal
// shown) and turns the action camera on and off, while the hero's down,
// defeat and revival that the game server sends reach the downed part.
// Each scene's frame tree is printed at its first frame. Without the
// script, the creation and the cinematics none of their lines come and the
// account's first character is played.
TEST(MainPlayScenesTest, TheRunCommandsPlayPassesThroughEveryScreenAndScriptsTheGameplayScene) {
    const std::string& out = DefaultRoadOutput();
    std::string missing;
    std::vector<std::string> road = {"Vl2: view char_select_load -> char_select\n",
                                     "Vl2: the char_select scene's first frame:\n",
                                     "Vl2: creating a character named Tamsin\n",
                                     "Vl2: view char_select -> char_create_load\n",
                                     "Vl2: view char_create_load -> char_create\n",
                                     "Vl2: the char_create scene's first frame:\n",
                                     " TCtlInstance (0,0)-(1024,768)",
                                     "\ndraw list: "};
    for (const char* step : {"1 of 10, race: race 3", "2 of 10, sex: sex 1", "3 of 10, profession: profession 2",
                             "4 of 10, appearance: height 12", "5 of 10, biography question 1: answer 1",
                             "6 of 10, biography question 2: answer 2", "7 of 10, biography question 3: answer 3",
                             "8 of 10, biography question 4: answer 1", "9 of 10, biography question 5: answer 2",
                             "10 of 10, name: Tamsin"})
        road.push_back(std::string("Vl2: character create step ") + step + ": Next\n");
    for (const char* line :
         {"Vl2: the character-create scene sent the creation of Tamsin\n",
          "Vl2: the account's list holds Tamsin (3 characters): the creation's game is left\n",
          "Vl2: view char_create -> char_select\n", "Vl2: the char_select scene's first frame:\n",
          "Vl2: character Tamsin chosen (the new one of 3)\n", "Vl2: playing Tamsin\n",
          "Vl2: view char_select -> vara_load\n", "Vl2: the vara_load scene's first frame:\n",
          "Vl2: game load progress ", "Vl2: view vara_load -> gameplay\n", "Vl2: the gameplay scene's first frame:\n",
          "Vl2: the client's cinematic plays\n",
          "Vl2: the cinematic loads from file 286872\nVl2: view gameplay -> vara_cinema_story_load\n",
          "Vl2: view vara_cinema_story_load -> vara_cinema_story\n", "Vl2: the vara_cinema_story scene's first frame:\n",
          " opacity=0.00", "Vl2: the pointer moved: the cinematic shows 1 button\n", " TCtlInstance (", " models L0:1",
          // Its letterbox bars and its line of text, drawn by the world
          // view's cinema passes.
          "Vl2: the cinematic drew 2 bars and 1 text a frame\nVl2: the cinematic ended\n", "Vl2: view vara_cinema_story -> gameplay\n",
          "Vl2: the map cinematic shows over the world map\n", "Vl2: view gameplay -> vara_map_cinematic\n",
          "Vl2: the vara_map_cinematic scene's first frame:\n", "Vl2: the map cinematic shows its first object:\n",
          " TCtlInstance (", "\ndraw list: ", "Vl2: the skip key ends the map cinematic\n",
          "Vl2: the map cinematic ended: back to the game\n", "Vl2: view vara_map_cinematic -> gameplay\n",
          "Vl2: walk leg 1 of 4: ", "Vl2: the play is done: the client ends\n", "exit 0"})
        road.push_back(line);
    EXPECT_NE(MissingFrom(out, road, &missing), std::string::npos) << missing << "\n" << out;
    // The game server's side: the creation made once, the new character
    // played, the map cinematic started once and its end told.
    for (const char* once : {"vl2-login-server: character Tamsin created, profession 2\n",
                             "vl2-login-server: the client has the map: Tamsin and Wolf sent, the player let in\n",
                             "vl2-login-server: map cinematic 31 started\n",
                             "Vl2: the game server starts map cinematic 31 (1 group)\n",
                             "vl2-login-server: the client's map cinematic 31 ended (272)\n",
                             "Vl2: character create step 1 of 10", "Vl2: character create step 10 of 10"}) {
        const size_t at = out.find(once);
        EXPECT_NE(at, std::string::npos) << once << "\n" << out;
        EXPECT_EQ(out.find(once, at + 1), std::string::npos) << "once: " << once << "\n" << out;
    }
    EXPECT_EQ(out.find("Vl2: character Hero chosen"), std::string::npos) << out;

    std::vector<std::string> dump = {"Vl2: view vara_map_cinematic -> gameplay\n",
                                     "Vl2: the gameplay scene's first frame:\n"};
    for (const char* part : {"agent debug", "announcement", "conversation", "cursor", "debug prop", "downed",
                             "ground targeting", "mouse", "prompt", "pvp", "pvp roster", "reward", "skill bar",
                             "tournament", "world trims", "wvw"})
        dump.push_back(std::string("part ") + part + ": present\n");
    dump.push_back("\ndraw list: ");
    EXPECT_NE(MissingFrom(out, dump, &missing), std::string::npos) << missing << "\n" << out;
    EXPECT_NE(MissingFrom(out,
                          {"Vl2: view vara_map_cinematic -> gameplay\n",
                           "Vl2: gameplay script: agent 51 (Wolf) selected; the game's selection is 51\n",
                           "Vl2: gameplay script: the ground skill in slot 2 is aimed: aiming yes\n",
                           "Vl2: gameplay script: a left click confirms the area (in range: yes, decal shown)\n",
                           "Vl2: gameplay script: the world's last frame drew 1 decal model\n",
                           "Vl2: gameplay script: the skill in slot 2 is cast at (",
                           "Vl2: gameplay script: the click was routed: aiming no\n",
                           "Vl2: gameplay script: binding 18 routed: the action camera is toggled on, active\n",
                           "Vl2: gameplay script: binding 18 routed: the action camera is toggled off, not active\n",
                           "Vl2: gameplay script: the scene after the script:\n", "part downed: present\n",
                           "\ndraw list: ", "Vl2: the play is done: the client ends\n", "exit 0"},
                          &missing),
              std::string::npos)
        << missing << "\n" << out;
    // The server's sequence, each event once, as the downed part hears it:
    // the walk that brings it waits for the game's cinematics.
    EXPECT_NE(MissingFrom(out,
                          {"Vl2: view vara_map_cinematic -> gameplay\n", "vl2-login-server: the hero is down\n",
                           "Vl2: gameplay part notice: character 50 downed; the downed part is going downed\n",
                           "vl2-login-server: the hero is defeated\n",
                           "Vl2: gameplay part notice: character 50 defeated; the downed part is ",
                           "vl2-login-server: the hero is revived\n",
                           "Vl2: gameplay part notice: character 50 revived; the downed part is alive\n"},
                          &missing),
              std::string::npos)
        << missing << "\n" << out;
    for (const char* once : {"character 50 downed;", "character 50 defeated;", "character 50 revived;",
                             "the scene after the script:"})
        EXPECT_EQ(out.find(once, out.find(once) + 1), std::string::npos) << "once: " << once << "\n" << out;

    CRunScriptEnvironment quiet;
    quiet.Set("VL_RUN_SECONDS", "120");
    quiet.Set("VL_RUN_GAMEPLAY_SCRIPT", "0");
    quiet.Set("VL_RUN_CREATE", "0");
    quiet.Set("VL_RUN_CINEMATIC", "0");
    const std::string plain =
        TestCommandOutput("bash " + std::string(VL_RUN_SCRIPT) + " --play 2>&1; echo \"exit $?\"");
    EXPECT_NE(MissingFrom(plain,
                          {"Vl2: character Hero chosen (the first of 2)\n", "Vl2: view vara_load -> gameplay\n",
                           "Vl2: walk leg 1 of 4: ", "Vl2: the play is done: the client ends\n", "exit 0"},
                          &missing),
              std::string::npos)
        << missing << "\n" << plain;
    for (const char* absent : {"gameplay script", "gameplay part notice", "creating a character", "char_create",
                               "cinematic"})
        EXPECT_EQ(plain.find(absent), std::string::npos) << absent << "\n" << plain;
}

// The world's objects of the run command's play: the game server's
// container and turret (gadgets, keyframed agents of module 1) and the
// turret's attack target are agents in the client, each with its body on
// the map's collision scene (the place it reports is its body's) and its
// agent view; the gadgets' models load into the world. Each view comes once.
// The Wolf's stun reaches its character view.
// (In the same suite as the test of the road's screens: both read one run.)
TEST(MainPlayScenesTest, TheGameServersGadgetsAndAttackTargetStandInTheWorldWithTheirViewsAndItsStunIsShown) {
    const std::string& out = DefaultRoadOutput();
    std::string missing;
    EXPECT_NE(MissingFrom(out,
                          {"vl2-login-server: a container, a turret and its attack target sent\n",
                           "Vl2: the gadget of agent 70 (type 3) has its view\n",
                           "Vl2: the gadget of agent 71 (type 19) has its view\n",
                           "Vl2: the attack target of agent 75 (on gadget 71) has its view\n"},
                          &missing),
              std::string::npos)
        << missing << "\n" << out;
    char line[160];
    const float container[3] = {GAME_PEER_CONTAINER_AT[0], GAME_PEER_CONTAINER_AT[1],
                                MapGenGroundHeight(GAME_PEER_CONTAINER_AT[0], GAME_PEER_CONTAINER_AT[1])};
    const float turret[3] = {GAME_PEER_TURRET_AT[0], GAME_PEER_TURRET_AT[1],
                             MapGenGroundHeight(GAME_PEER_TURRET_AT[0], GAME_PEER_TURRET_AT[1])};
    std::vector<std::string> placed;
    std::snprintf(line, sizeof line, "Vl2: the gadget of agent 70 stands in the world at (%.1f, %.1f, %.1f), its model loaded\n",
                  container[0], container[1], container[2]);
    placed.push_back(line);
    std::snprintf(line, sizeof line, "Vl2: the gadget of agent 71 stands in the world at (%.1f, %.1f, %.1f), its model loaded\n",
                  turret[0], turret[1], turret[2]);
    placed.push_back(line);
    std::snprintf(line, sizeof line, "Vl2: the attack target of agent 75 stands in the world at (%.1f, %.1f, %.1f)\n",
                  turret[0], turret[1], turret[2] + 150.0f);
    placed.push_back(line);
    for (const std::string& once : placed) {
        const size_t at = out.find(once);
        EXPECT_NE(at, std::string::npos) << once << "\n" << out;
        EXPECT_EQ(out.find(once, at + 1), std::string::npos) << "once: " << once << "\n" << out;
    }
    // The game server's stun of the Wolf (a channel order of mode 2) reaches
    // its view, and the Wolf's first move, on the same track, ends it.
    EXPECT_NE(MissingFrom(out,
                          {"vl2-login-server: Wolf stunned by the hero\n", "Vl2: the character of agent 51 is stunned\n",
                           "vl2-login-server: the hero's move 1 answered\n",
                           "Vl2: the character of agent 51 is no longer stunned\n"},
                          &missing),
              std::string::npos)
        << missing << "\n" << out;
    for (const char* once : {"agent 70 (type 3) has its view", "agent 75 (on gadget 71) has its view",
                             "agent 51 is stunned", "agent 51 is no longer stunned"}) {
        const size_t at = out.find(once);
        EXPECT_EQ(out.find(once, at + 1), std::string::npos) << "once: " << once << "\n" << out;
    }
}

// The run command's play: the join through the login server's offer (for
// the character the road created), the generated map through the loader's
// states, the world entered, one frame's advance steps, the walk's legs
// over the map's ground with the game server answering the moves once the
// game's cinematics are over, the camera's pose, and the end of the run.
// (In the same suite as the test of the road's screens: both read one run.)
TEST(MainPlayScenesTest, TheRunCommandsPlayJoinsLoadsTheMapWalksAndEnds) {
    const std::string& out = DefaultRoadOutput();
    std::string missing;
    EXPECT_NE(MissingFrom(out,
                          {"Vl2: the content's map table names 1 map\n",
                           "Vl2: drawing on the null graphics device (640x480)\n",
                           "Vl2: the game's texts are in English\n",
                           "Vl2: character Tamsin chosen (the new one of 3)\n",
                           "Vl2: playing Tamsin\n", "Vl2: travelling to map 10\n",
                           "Vl2: view char_select -> vara_load\n",
                           "Vl2: map loader STATE_LOAD_MANIFEST after ", "Vl2: joined the game server\n",
                           "Vl2: map loader STATE_MAP_STREAM after ", "Vl2: map loader STATE_AGENT_STREAM after ",
                           "Vl2: map loader STATE_READY after ", "Vl2: view vara_load -> gameplay\n",
                           "Vl2: advance markers: ViewAdvance, ", "Vl2: view vara_map_cinematic -> gameplay\n",
                           "Vl2: walk leg 1 of 4: heading 0 at 200 for 1500 ms",
                           "Vl2: camera at (", "Vl2: walk leg 4 of 4: heading 270", "Vl2: the walk is done at (",
                           "Vl2: the play is done: the client ends\n", "exit 0"},
                          &missing),
              std::string::npos)
        << missing << "\n" << out;
    // The interface follows the view: each scene's first frame is printed
    // (its tree, then the frame's draw list, before any text has come), and
    // the character is played only once the character-select screen has
    // been drawn with its texts (printed again then: now it draws); the
    // screen comes again after the creation, and it plays the new character.
    EXPECT_NE(MissingFrom(out,
                          {"Vl2: view char_select_load -> char_select\n", "Vl2: the char_select scene's first frame:\n",
                           " TCtlInstance (0,0)-(1024,768)", "\ndraw list: 1 commands, 0 models\n  viewport 1 ",
                           "Vl2: the char_select screen played from, after ", "\n  draw ",
                           "Vl2: creating a character named Tamsin\n", "Vl2: view char_create -> char_select\n",
                           "Vl2: the char_select scene's first frame:\n", "Vl2: the char_select screen played from, after ",
                           "Vl2: character Tamsin chosen (the new one of 3)\n", "Vl2: view char_select -> vara_load\n",
                           "Vl2: the vara_load scene's first frame:\n", " TCtlInstance (0,0)-(1024,768)", "\ndraw list: ",
                           "Vl2: view vara_load -> gameplay\n", "Vl2: the gameplay scene's first frame:\n",
                           "\ndraw list: ", "Vl2: the play is done: the client ends\n"},
                          &missing),
              std::string::npos)
        << missing << "\n" << out;
    // Each scene once a time it is shown: character select before and after
    // the creation, gameplay before and after each cinematic.
    const std::pair<const char*, size_t> shown[] = {{"char_select", 2}, {"char_create", 1}, {"vara_load", 1},
                                                    {"vara_cinema_story", 1}, {"vara_map_cinematic", 1}, {"gameplay", 3}};
    for (const auto& [scene, times] : shown) {
        const std::string line = std::string("Vl2: the ") + scene + " scene's first frame:\n";
        size_t count = 0;
        for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1))
            ++count;
        EXPECT_EQ(count, times) << scene;
    }
    // The game server runs one special event: the client prints each of its
    // seven messages as it arrives.
    for (unsigned id = 956; id <= 962; ++id)
        EXPECT_NE(out.find("Vl2: special event " + std::to_string(id) + ": "), std::string::npos) << id << "\n" << out;
    // The frame summary comes once, after gameplay began and before the end,
    // for the default 300 frames, each figure there.
    const size_t summary = out.find("Vl2: frames 300, frame time median ");
    ASSERT_NE(summary, std::string::npos) << out;
    EXPECT_GT(summary, out.find("Vl2: view vara_load -> gameplay\n"));
    EXPECT_LT(summary, out.find("Vl2: the play is done"));
    EXPECT_EQ(out.find("Vl2: frames ", summary + 1), std::string::npos) << out;
    const std::string summaryLine = out.substr(summary, out.find('\n', summary) - summary);
    for (const char* part : {" ms, 99th percentile ", " ms, ", " draws per frame, ", " triangles per frame, textures ",
                             " MiB, models ", " MiB"})
        EXPECT_NE(summaryLine.find(part), std::string::npos) << part << "\n" << summaryLine;
    // The login server offered the game server, which took the join and
    // answered the walk's moves (their lines interleave with the client's).
    for (const char* line : {"vl2-login-server: a game server for map 10 offered\n",
                             "vl2-login-server: the game server took the join\n",
                             "vl2-login-server: the client has the map: Tamsin and Wolf sent, the player let in\n",
                             "vl2-login-server: the hero's move 1 answered\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << out;
    // The character walked on the map's ground: each leg starts where the
    // last one took it.
    EXPECT_EQ(out.find("no ground to walk on"), std::string::npos) << out;
    EXPECT_EQ(out.find("walk leg 2 of 4: heading 90 at 200 for 1500 ms from (0.0, 0.0,"), std::string::npos) << out;
    // The character stands on the map's ground (the generated map's, which
    // the collision scene holds and the world draws): every leg starts, and
    // the walk ends, at the ground's height there (up is -z).
    unsigned placesOnGround = 0;
    for (const char* mark : {" ms from (", "Vl2: the walk is done at ("})
        for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + 1)) {
            float x = 0, y = 0, z = 0;
            ASSERT_EQ(std::sscanf(out.c_str() + at + std::strlen(mark), "%f, %f, %f", &x, &y, &z), 3) << out;
            EXPECT_NEAR(z, MapGenGroundHeight(x, y), 2.0f) << "at (" << x << ", " << y << ")";
            ++placesOnGround;
        }
    EXPECT_EQ(placesOnGround, 5u) << out;
    // The world camera follows the walk: its poses differ and none is the
    // fixed answer of a link without a camera; it looks from above the
    // ground at the character, at a height above the character's feet.
    std::vector<std::string> poses;
    for (size_t at = out.find("Vl2: camera at ("); at != std::string::npos; at = out.find("Vl2: camera at (", at + 1)) {
        poses.push_back(out.substr(at, out.find('\n', at) - at));
        float eye[3], target[3];
        ASSERT_EQ(std::sscanf(poses.back().c_str(), "Vl2: camera at (%f, %f, %f) looking at (%f, %f, %f)", &eye[0],
                              &eye[1], &eye[2], &target[0], &target[1], &target[2]),
                  6)
            << poses.back();
        const float lift = MapGenGroundHeight(target[0], target[1]) - target[2];
        EXPECT_GT(lift, 20.0f) << poses.back();
        EXPECT_LT(lift, 100.0f) << poses.back();
        EXPECT_LT(eye[2], MapGenGroundHeight(eye[0], eye[1])) << poses.back();
    }
    ASSERT_GE(poses.size(), 3u) << out;
    EXPECT_NE(poses.front(), poses.back()) << out;
    EXPECT_EQ(out.find("camera at (0.0, 0.0, 0.0) looking at (0.0, 1.0, 0.0)"), std::string::npos) << out;
    // The markers are the whole table's, once, in its order.
    const size_t markers = out.find("Vl2: advance markers: ");
    ASSERT_NE(markers, std::string::npos);
    EXPECT_EQ(out.find("Vl2: advance markers: ", markers + 1), std::string::npos);
    const std::string line = out.substr(markers, out.find('\n', markers) - markers);
    EXPECT_LT(line.find("ViewAdvanceCollide"), line.find("ViewAdvanceWorldView")) << line;
    // Each loader state once, with its time, in the loader's order.
    size_t at = 0;
    for (const char* state : {"STATE_LOAD_MANIFEST", "STATE_SERVER_WAIT", "STATE_MAP_DOWNLOAD", "STATE_MAP_STREAM",
                              "STATE_MODELS_STREAM", "STATE_MAP_ASSET_STREAM", "STATE_AGENT_STREAM",
                              "STATE_READY_WAIT", "STATE_READY "}) {
        const size_t found = out.find(std::string("Vl2: map loader ") + state, at);
        EXPECT_NE(found, std::string::npos) << state << "\n" << out;
        at = found == std::string::npos ? at : found;
    }
}

// The roads that end the play early end the client with their line: the
// game server refusing the join, the map's file missing from the content
// (the loader's error, never a hang), a build whose content names no map to
// play, and one whose text data is damaged (the client names the file and
// ends before any screen).
TEST(MainPlayRoadTest, ARefusedJoinAMissingMapFileAndNoMapEndTheClientWithTheirLine) {
    std::vector<ContentSetFile> play;
    ASSERT_TRUE(ContentSetPlayFiles(GeneratedMap(), &play));
    const std::vector<ContentSetFile> withoutMapFile(play.begin() + 1, play.end());
    std::vector<ContentSetFile> damagedTexts = play;
    damagedTexts.push_back({TEXT_PACK_MANIFEST_FILE_ID, 0, std::string(400, 'x')});
    const struct {
        const char* what;
        std::vector<ContentSetFile> extra;
        std::vector<std::string> options;
        int code;
        std::string line;
        const char* serviceLine;
    } cases[] = {
        {"refused", play, {"--refuse-join", "34"}, 1,
         "Vl2: the game server refused the join (error 34): the client ends\n", nullptr},
        {"no map file", withoutMapFile, {}, 1,
         "Vl2: the map could not be loaded (STATE_MAP_STREAM_ERROR): the client ends\n",
         "vl2-login-server: the client could not load the map\n"},
        {"no map", {}, {}, 0, "Vl2: the content names no map to play: the client ends\n", nullptr},
        {"damaged texts", damagedTexts, {}, 1,
         "Vl2: The game's text data (archive file 144791) is missing or damaged. Start the game with -repair to "
         "restore it.\n",
         nullptr},
    };
    for (const auto& c : cases) {
        const PlayRun run = RunPlay(c.extra, c.options);
        EXPECT_EQ(run.code, c.code) << c.what << "\n" << run.out;
        EXPECT_NE(run.out.find(c.line), std::string::npos) << c.what << "\n" << run.out;
        EXPECT_EQ(run.out.find("view vara_load -> gameplay"), std::string::npos) << c.what << "\n" << run.out;
        if (c.serviceLine) {
            EXPECT_NE(run.service.find(c.serviceLine), std::string::npos) << c.what << "\n" << run.service;
        }
    }
}

// The play's graphics device: OpenGL on a display, the null device without
// one (whatever -gfx says) or when OpenGL cannot be created there (a driver
// that offers only OpenGL 2.1: one line, and the play goes on). The frame summary comes
// after VL_RUN_FRAMES frames with the world's draws and triangles, and
// VL_RUN_SCREENSHOT gets the world view's frame as a PNG of the device's
// size, read back from OpenGL: the map's ground under the sky. The sound goes
// through SDL's output where SDL has a device (its disk driver writes the
// mix to a file, where the map's ambience is heard), else to the null sink,
// as with -nosound.
TEST(MainPlayRoadTest, ThePlayDrawsOnOpenGlOnADisplayElseOnTheNullDeviceAndSoundsThroughSdlElseTheNullSink) {
    std::vector<ContentSetFile> play;
    ASSERT_TRUE(ContentSetPlayFiles(GeneratedMap(), &play));
    play.insert(play.end(), Generated().sounds.begin(), Generated().sounds.end());
    // The map's sound content is among the generated files (beside the
    // cinema files): the settings, the ambience script and its sound.
    for (uint32_t id : {MAIN_SOUND_SETTINGS_FILE_ID, MAPGEN_AMBIENCE_SCRIPT_ID, MAPGEN_AMBIENCE_SOUND_ID})
        ASSERT_TRUE(std::any_of(Generated().sounds.begin(), Generated().sounds.end(),
                                [id](const ContentSetFile& file) { return file.baseId == id; }))
            << id;
    CTestTempFolder folder;
    const std::string shot = folder.Path() + "/world.png";
    const std::string disk = folder.Path() + "/sound.raw";
    const std::string through = "Vl2: sound through SDL's output\n";
    const std::string nullSink = "Vl2: no sound device: the sound goes to the null sink\n";
    const struct {
        const char* what;
        PlayWay way;
        const char* device;
        bool fellBack;
        bool screenshot;
        std::string sound;
    } cases[] = {
        {"no display",
         {"gl", {}, {{"VL_RUN_FRAMES", "20"}, {"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", disk}}, false},
         "null", false, false, through},
        {"null on a display", {"null", {"-nosound"}, {{"VL_RUN_FRAMES", "20"}}, true}, "null", false, false,
         "Vl2: -nosound: the sound goes to the null sink\n"},
        {"gl on a display",
         {"gl",
          {},
          {{"VL_RUN_FRAMES", "20"},
           {"VL_RUN_SCREENSHOT", shot},
           {"EGL_PLATFORM", "surfaceless"},
           {"SDL_AUDIODRIVER", "nosuchdriver"}},
          true},
         "gl", false, true, nullSink},
        {"gl failing",
         {"gl", {}, {{"VL_RUN_FRAMES", "20"}, {"MESA_GL_VERSION_OVERRIDE", "2.1"}, {"SDL_AUDIODRIVER", "nosuchdriver"}},
          true},
         "null", true, false, nullSink},
    };
    for (const auto& c : cases) {
        unlink(shot.c_str());
        const PlayRun run = RunPlay(play, {}, c.way);
        EXPECT_EQ(run.code, 0) << c.what << "\n" << run.out;
        // The device's one line: the one drawn on, or the failure and the
        // fall-back.
        const std::string drawing = std::string("Vl2: drawing on the ") + c.device + " graphics device (640x480)\n";
        const size_t fallback = run.out.find("Vl2: the gl graphics device could not be created (error ");
        EXPECT_EQ(run.out.find(drawing) != std::string::npos, !c.fellBack) << c.what << "\n" << run.out;
        EXPECT_EQ(fallback != std::string::npos, c.fellBack) << c.what << "\n" << run.out;
        if (c.fellBack) {
            EXPECT_NE(run.out.find(": drawing on the null device instead\n", fallback), std::string::npos) << run.out;
        }
        EXPECT_NE(run.out.find("Vl2: frames 20, frame time median "), std::string::npos) << c.what << "\n" << run.out;
        // The world view draws the map's ground, 2 x 2 terrain chunks, on
        // either device.
        const auto [draws, triangles] = SummaryDraws(run.out);
        EXPECT_GE(draws, 4.0) << c.what << "\n" << run.out;
        EXPECT_GE(triangles, 2000.0) << c.what << "\n" << run.out;
        EXPECT_NE(run.out.find("Vl2: the play is done: the client ends\n"), std::string::npos) << c.what;
        EXPECT_NE(run.out.find(c.sound), std::string::npos) << c.what << "\n" << run.out;
        if (c.sound == through) {
            // The audio engine mixed into SDL's device for the whole play,
            // and the map's ambience sounded in it: the content's settings,
            // the script the map names and its chord (silence is 0).
            const std::string mix = MainTestReadFile(disk);
            EXPECT_GT(mix.size(), 48000u) << c.what;
            EXPECT_GT(LoudestLevel(mix), 0.02) << c.what << "\n" << run.out;
        }
        if (!c.screenshot)
            continue;
        EXPECT_NE(run.out.find("Vl2: the world view's screenshot is in " + shot + "\n"), std::string::npos) << run.out;
        TestImage image;
        ASSERT_TRUE(TestReadPng(shot, &image)) << c.what;
        ASSERT_EQ(image.width, 640);
        ASSERT_EQ(image.height, 480);
        // The world seen from behind the walking character, drawn with the
        // generated art: no pixel in the terrain's fallback pink, every art
        // file loaded, and the summary's line of draws by kind names the
        // terrain, the props, the characters and the sky as drawn. Where
        // the horizon lies depends on the walk's progress at the frame
        // taken, so there is no golden of the whole frame.
        constexpr uint32_t FALLBACK = 0xF64AAF;
        int pink = 0;
        for (int y = 0; y < 480; ++y)
            pink += RowPixelsOf(image, y, FALLBACK);
        EXPECT_EQ(pink, 0) << c.what;
        EXPECT_NE(run.out.find("Vl2: 0 of the world's files failed to load\n"), std::string::npos) << run.out;
        const size_t kinds = run.out.find("Vl2: per frame by kind:");
        ASSERT_NE(kinds, std::string::npos) << run.out;
        const std::string line = run.out.substr(kinds, run.out.find('\n', kinds) - kinds);
        for (const char* kind : {" terrain ", " props ", " characters ", " sky "}) {
            const size_t at = line.find(kind);
            ASSERT_NE(at, std::string::npos) << kind << line;
            EXPECT_GT(std::atoi(line.c_str() + at + std::strlen(kind)), 0) << kind << line;
        }
    }
}

// On OpenGL under a display the character-select screen is drawn and read
// back, once its texts have come, before the character is played from it:
// VL_RUN_SCREENSHOT=FILE.png puts that frame in FILE-select.png beside the
// world view's FILE.png. The golden (640x480, the interface's 1024x768
// scaled down) is the login server's two characters on black: Hero
// (selected, white) above Ilsa (grey) in the list at the lower middle, each
// underlined as a text button, Hero again in the information panel at the
// left, and the buttons' dark boxes along the bottom (Log out and World at
// the left, Delete, Create and Play at the right; their dark labels do not
// stand out on them). With VL_RUN_DUMP=0 no scene is printed.
TEST(MainPlayRoadTest, TheCharacterSelectScreenIsReadBackBeforeTheCharacterIsPlayedFromIt) {
    std::vector<ContentSetFile> play;
    ASSERT_TRUE(ContentSetPlayFiles(GeneratedMap(), &play));
    CTestTempFolder folder;
    const std::string shot = folder.Path() + "/road.png";
    const std::string select = folder.Path() + "/road-select.png";
    const PlayRun run = RunPlay(play, {},
                                {"gl",
                                 {},
                                 {{"VL_RUN_FRAMES", "20"},
                                  {"VL_RUN_SCREENSHOT", shot},
                                  {"VL_RUN_DUMP", "0"},
                                  {"EGL_PLATFORM", "surfaceless"},
                                  {"SDL_AUDIODRIVER", "nosuchdriver"}},
                                 true});
    ASSERT_EQ(run.code, 0) << run.out;
    std::string missing;
    EXPECT_NE(MissingFrom(run.out,
                          {"Vl2: drawing on the gl graphics device (640x480)\n",
                           "Vl2: view char_select_load -> char_select\n",
                           "Vl2: the character-select screen's screenshot is in " + select + "\n",
                           "Vl2: character Hero chosen (the first of 2)\n", "Vl2: view vara_load -> gameplay\n",
                           "Vl2: the world view's screenshot is in " + shot + "\n"},
                          &missing),
              std::string::npos)
        << missing << "\n" << run.out;
    EXPECT_EQ(run.out.find("scene's first frame:"), std::string::npos) << run.out;
    TestImage image;
    ASSERT_TRUE(TestReadPng(select, &image));
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 480);
    EXPECT_TRUE(TestMatchesGolden(image, std::string(VL_MAIN_GOLDENS) + "/vl2-char-select.png", 2, 0.0,
                                  "/tmp/vl-vl2-char-select-seen.png"));
}

// The ink of the interface's texts in a picture: their light pixels white,
// all else (the staged character's platform behind them among it) black.
TestImage TextInk(const TestImage& image) {
    TestImage ink = image;
    for (size_t i = 0; i + 2 < ink.rgb.size(); i += 3) {
        const uint8_t light = std::max({ink.rgb[i], ink.rgb[i + 1], ink.rgb[i + 2]}) > 100 ? 255 : 0;
        ink.rgb[i] = ink.rgb[i + 1] = ink.rgb[i + 2] = light;
    }
    return ink;
}

// The interface draws in the font the font context loads: with the
// generated content's font definition (DejaVu Serif glyph files, the
// built-in font being DejaVu Sans) the character-select screen's list of
// characters is set in the serif face. The golden is the ink of that list's
// corner of the screen read back (Hero, selected and underlined, above
// Ilsa; the stone platform the selected character stands on is behind it);
// the ink of the same corner of the built-in font's screen differs from it.
TEST(MainPlayRoadTest, TheInterfaceDrawsInTheFontTheFontContextLoadsFromTheContent) {
    CTestTempFolder folder;
    const std::string shot = folder.Path() + "/fonts.png";
    const std::string select = folder.Path() + "/fonts-select.png";
    const PlayRun run = RunPlay(Generated().sounds, {},
                                {"gl",
                                 {},
                                 {{"VL_RUN_FRAMES", "5"},
                                  {"VL_RUN_SCREENSHOT", shot},
                                  {"VL_RUN_DUMP", "0"},
                                  {"EGL_PLATFORM", "surfaceless"},
                                  {"SDL_AUDIODRIVER", "nosuchdriver"}},
                                 true});
    ASSERT_EQ(run.code, 0) << run.out;
    std::string missing;
    EXPECT_NE(MissingFrom(run.out,
                          {"Vl2: the interface fonts come from file 196242 (1 font in the language of the texts)\n",
                           "Vl2: the character-select screen's screenshot is in " + select + "\n"},
                          &missing),
              std::string::npos)
        << missing << "\n" << run.out;
    TestImage image, builtin;
    ASSERT_TRUE(TestReadPng(select, &image));
    ASSERT_TRUE(TestReadPng(std::string(VL_MAIN_GOLDENS) + "/vl2-char-select.png", &builtin));
    // The list of characters at the lower middle.
    constexpr int LEFT = 240, TOP = 410, WIDTH = 96, HEIGHT = 64;
    const TestImage list = TextInk(image.Crop(LEFT, TOP, WIDTH, HEIGHT));
    ASSERT_EQ(list.width, WIDTH);
    EXPECT_TRUE(TestMatchesGolden(list, std::string(VL_MAIN_GOLDENS) + "/vl2-char-select-font.png", 2, 0.002,
                                  "/tmp/vl-vl2-char-select-font-seen.png"));
    EXPECT_GT(TestImageDifference(list, TextInk(builtin.Crop(LEFT, TOP, WIDTH, HEIGHT)), 16), 0.02)
        << "the loaded font's glyphs are not the built-in font's";
}

// The play's cinema files come from vl2-cinegen through the content server:
// the map's play files and the generated folder's content.
std::vector<ContentSetFile> PlayWithCinemaFiles() {
    std::vector<ContentSetFile> play;
    EXPECT_TRUE(ContentSetPlayFiles(GeneratedMap(), &play));
    play.insert(play.end(), Generated().sounds.begin(), Generated().sounds.end());
    return play;
}

// The "cinema" parameter's run previews the cinematic it names (here by
// file id, through the archive) and ends the client when it ends: the
// parameter is also the string that keeps the buttons away, so a moved
// pointer shows none, and character select never comes.
TEST(MainPlayScenesTest, TheCinemaParameterPreviewsTheNamedCinematicWithoutButtonsAndEndsTheClient) {
    const PlayRun run = RunPlay(PlayWithCinemaFiles(), {}, {"null", {"-cinema", "286872"}, {{"VL_RUN_DUMP", "1"}}});
    EXPECT_EQ(run.code, 0) << run.out;
    std::string missing;
    EXPECT_NE(MissingFrom(run.out,
                          {"Vl2: the cinematic loads from file 286872\nVl2: view none -> cinema_preview_load\n",
                           "Vl2: view cinema_preview_load -> cinema_preview\n",
                           "Vl2: the cinema_preview scene's first frame:\n",
                           "Vl2: the pointer moved: the cinematic shows 0 buttons\n", "Vl2: the cinematic ended\n"},
                          &missing),
              std::string::npos)
        << missing << "\n" << run.out;
    EXPECT_EQ(run.out.find("char_select"), std::string::npos) << run.out;
}

// The character-select screen stages its characters over the background
// sequence vl2-cinegen wrote, loaded through the cinema context from the
// content server: it plays (a line) while the screen is up. A build with
// the map but without the cinema files shows the screen without it, and
// the play goes on all the same.
TEST(MainPlayScenesTest, TheCharacterSelectScreenPlaysItsBackgroundSequenceAndGoesOnWithoutIt) {
    const std::string plays = "Vl2: the character-select background sequence plays (file 630159)\n";
    const PlayRun run = RunPlay(PlayWithCinemaFiles(), {}, {"null", {}, {{"VL_RUN_DUMP", "1"}}});
    EXPECT_EQ(run.code, 0) << run.out;
    std::string missing;
    EXPECT_NE(MissingFrom(run.out,
                          {"Vl2: view char_select_load -> char_select\n", plays, "Vl2: view char_select -> vara_load\n",
                           "Vl2: the play is done: the client ends\n"},
                          &missing),
              std::string::npos)
        << missing << "\n" << run.out;

    std::vector<ContentSetFile> mapOnly;
    EXPECT_TRUE(ContentSetPlayFiles(GeneratedMap(), &mapOnly));
    const PlayRun bare = RunPlay(mapOnly, {}, {"null", {}, {{"VL_RUN_DUMP", "1"}}});
    EXPECT_EQ(bare.code, 0) << bare.out;
    EXPECT_EQ(bare.out.find(plays), std::string::npos) << bare.out;
    EXPECT_NE(bare.out.find("Vl2: view char_select -> vara_load\n"), std::string::npos) << bare.out;
}

}  // namespace

// The command line chooses where the play goes: -defaultcharname plays the
// character of that name (in any case) as a click on it would, -map travels
// to the map it names in place of the content's first; a map the content
// does not have, or a -map that is no map number, ends the client at the
// travel with its line and no join.
TEST(MainPlayParamsTest, DefaultCharNameAndMapChooseTheCharacterAndTheMapAndAMapTheContentLacksEndsTheClient) {
    std::vector<ContentSetFile> play;
    ASSERT_TRUE(ContentSetPlayFiles(GeneratedMap(), &play));
    const struct {
        std::vector<std::string> args;
        int code;  // -1: not checked here
        std::vector<std::string> lines;
    } cases[] = {
        {{"-defaultcharname", "ilsa", "-map", "10"},
         -1,
         {"Vl2: character Ilsa chosen (defaultcharname of 2)\n", "Vl2: playing Ilsa\n", "Vl2: map 10 named by -map\n",
          "Vl2: travelling to map 10\n", "Vl2: view vara_load -> gameplay\n", "Vl2: the play is done: the client ends\n"}},
        {{"-map", "11"}, 1, {"Vl2: playing Hero\n", "Vl2: the content has no map 11 (-map): the client ends\n"}},
        {{"-map=ten"}, 1, {"Vl2: playing Hero\n", "Vl2: -map ten is not a map number: the client ends\n"}},
    };
    for (const auto& c : cases) {
        PlayWay way;
        way.args = c.args;
        way.env = {{"VL_RUN_FRAMES", "30"}};
        const PlayRun run = RunPlay(play, {}, way);
        std::string missing;
        if (c.code >= 0) {
            EXPECT_EQ(run.code, c.code) << c.args[0] << "\n" << run.out;
        }
        EXPECT_NE(MissingFrom(run.out, c.lines, &missing), std::string::npos) << missing << "\n" << run.out;
        if (c.code > 0) {
            EXPECT_EQ(run.out.find("Vl2: travelling to map"), std::string::npos) << run.out;
            EXPECT_EQ(run.service.find("the game server took the join"), std::string::npos) << run.service;
        }
    }
}

// -windowed on a display shows the play's frames in a window of the frames'
// size; without it they stay off screen (read back all the same), and
// without a display -windowed changes nothing: the null device has no
// window to show.
TEST(MainPlayParamsTest, WindowedShowsThePlaysFramesInAWindowOnADisplayAndChangesNothingWithoutOne) {
    std::vector<ContentSetFile> play;
    ASSERT_TRUE(ContentSetPlayFiles(GeneratedMap(), &play));
    const struct {
        const char* what;
        bool display;
        bool windowed;
        const char* line;
        bool shown;
    } cases[] = {
        {"windowed", true, true, "Vl2: drawing on the gl graphics device (640x480, in a window)\n", true},
        {"off screen", true, false, "Vl2: drawing on the gl graphics device (640x480)\n", false},
        {"no display", false, true, "Vl2: drawing on the null graphics device (640x480)\n", false},
    };
    for (const auto& c : cases) {
        PlayWay way;
        way.gfx = "gl";
        way.display = c.display;
        if (c.windowed)
            way.args = {"-windowed"};
        way.env = {{"VL_RUN_FRAMES", "30"}};
        const PlayRun run = RunPlay(play, {}, way);
        EXPECT_NE(run.out.find(c.line), std::string::npos) << c.what << "\n" << run.out;
        const auto& shown = run.windowsShown;
        std::string sizes;
        for (const auto& [width, height] : shown)
            sizes += " " + std::to_string(width) + "x" + std::to_string(height);
        EXPECT_EQ(std::count(shown.begin(), shown.end(), std::make_pair(640, 480)), c.shown ? 1 : 0)
            << c.what << ": shown" << sizes << "\n" << run.out;
    }
}

// -fps sets the client loop's rate outside the game itself: the map loader,
// whose state is read once a frame, cannot pass from one printed state to
// the next faster than a frame of -fps takes, while the game's own frames
// (frame limit of the graphics settings, none by default) are not held to
// it.
TEST(MainPlayParamsTest, FpsHoldsTheLoadingFramesToItsRateAndLeavesTheGamesFramesFree) {
    std::vector<ContentSetFile> play;
    ASSERT_TRUE(ContentSetPlayFiles(GeneratedMap(), &play));
    PlayWay way;
    way.args = {"-fps", "4"};
    way.env = {{"VL_RUN_FRAMES", "30"}};
    const PlayRun run = RunPlay(play, {}, way);
    EXPECT_NE(run.out.find("Vl2: the play is done: the client ends\n"), std::string::npos) << run.out;
    std::vector<unsigned> times;
    constexpr char kState[] = "Vl2: map loader STATE_";
    for (size_t at = run.out.find(kState); at != std::string::npos; at = run.out.find(kState, at + 1)) {
        const size_t after = run.out.find(" after ", at);
        const size_t end = run.out.find('\n', at);
        ASSERT_LT(after, end) << run.out;
        times.push_back(static_cast<unsigned>(std::strtoul(run.out.c_str() + after + 7, nullptr, 10)));
    }
    ASSERT_GE(times.size(), 5u) << run.out;
    // Four frames a second are 250 ms each; a little less allows for the
    // clock's rounding.
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], 240u) << "state " << i << "\n" << run.out;
    // The game's 30 frames ran without -fps's wait: their median is far
    // below a quarter of a second.
    constexpr char kSummary[] = "Vl2: frames 30, frame time median ";
    const size_t summary = run.out.find(kSummary);
    ASSERT_NE(summary, std::string::npos) << run.out;
    EXPECT_LT(std::strtod(run.out.c_str() + summary + sizeof kSummary - 1, nullptr), 100.0) << run.out;
}
