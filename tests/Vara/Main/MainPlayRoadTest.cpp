// The game join road of a headless client: Vl2 against the project's
// content server and account service (whose game server is the loopback
// game peer), from the character's choice to the game's end, and the roads
// that end it early.

#include <fcntl.h>
#include <signal.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Process.h"
#include "Services/File3/File.h"
#include "Services/File3/FileArchive.h"
#include "Services/Packfile/Packfile.h"
#include "Vara/Main/MainCharArt.h"
#include "Vara/Pref/PrChunks.h"
#include "Vara/Pref/Pref.h"
#include "tests/Support/TestCommand.h"
#include "tests/Support/TestImage.h"
#include "tests/Support/TestPlatform.h"
#include "tests/Support/TestTempFolder.h"
#include "tests/Support/TestTimeScale.h"
#include "tests/Vara/Main/MainTestPeers.h"
#include "Engine/Text/TextPack.h"
#include "tests/Vara/Main/MainTestWindowManager.h"
#include "tests/Peers/VaraGameObjects.h"
#include "tools/CinemaGen/CinemaGenVideo.h"
#include "tools/DataGen/DataGenStarter.h"
#include "tools/MapGen/MapGenArt.h"
#include "tools/MapGen/MapGenGround.h"
#include "tools/MapGen/MapGenSounds.h"

namespace {

constexpr char kPlayAccount[] = "player@vorlane.test";

// vl2-mapgen's map and the sound content its ambience plays, and
// vl2-cinegen's cinema files beside it, made once.
struct GeneratedPlay {
    std::string map;
    std::string streamed;  // the project-1 twin whose terrain heights are in its block file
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
        made.streamed = MainTestReadFile(folder.Path() + "/test_p1.map");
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

// The power of a note (Hz) in a tenth of a second of such a mix from a
// frame on: Goertzel over a Hann window, both ears together.
double TonePower(const std::string& mix, size_t from, double hz) {
    const size_t frames = mix.size() / (2 * sizeof(float)), n = 4800;
    const double k = 2 * std::cos(2 * M_PI * hz / 48000);
    double power = 0;
    for (unsigned c = 0; c < 2; ++c) {
        double s1 = 0, s2 = 0;
        for (size_t i = 0; i < n && from + i < frames; ++i) {
            float v;
            std::memcpy(&v, mix.data() + ((from + i) * 2 + c) * sizeof v, sizeof v);
            const double w = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / n);
            const double s0 = w * v + k * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        power += s1 * s1 + s2 * s2 - k * s1 * s2;
    }
    return power;
}

struct PlayRun {
    int code = -2;
    std::string out;
    std::string service;
    // The sizes of the top-level windows the run showed on its display, as
    // they were shown and as they were last.
    std::vector<std::pair<int, int>> windowsShown;
    std::vector<std::pair<int, int>> windowsPlaced;
    // The product log, for runs given -log.
    std::string log;
};

// How a run is made besides its build and service: the graphics back end,
// more arguments, environment variables and whether it has a display (a
// virtual X server of its own).
struct PlayWay {
    const char* gfx = "null";
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;
    bool display = false;
    const char* screen = "1024x768";  // the virtual X server's
    // A signal sent to the run as soon as its output holds the line.
    const char* signalAt = nullptr;
    int signal = 0;
};

// A player's shortest game: Play on the character-select screen (the
// highlighted character), a few seconds of frames in the world, the game
// closed.
constexpr char PLAY_TOUR[] =
    "wait screen char_select\n"
    "click frame 6\n"
    "wait view gameplay\n"
    "wait controlled\n"
    "wait frames 60\n"
    "quit\n";
constexpr char TOUR_CLOSES[] = "Vl2: the tour closes the game\n";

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
            display.emplace(way.screen);
            windows.emplace();
        } else {
            noDisplay.emplace();
        }
        CTestEnvironment env;
        const std::string tourPath = root.Path() + "/tour.txt";
        // The run plays PLAY_TOUR unless the way names another tour.
        MainTestWriteFile(tourPath, PLAY_TOUR);
        env.Set("VL_RUN_TOUR", tourPath.c_str());
        // The run's own preferences (the graphics settings among them): each
        // run is a first run.
        env.Set("XDG_DATA_HOME", (root.Path() + "/data").c_str());
        for (const auto& [name, value] : way.env)
            env.Set(name.c_str(), value.c_str());
        CProcess child;
        {
            const CFd out(open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
            const int stdio[3] = {-1, out.Get(), -1};
            EXPECT_TRUE(ProcessSpawnStdio(VL2_PROGRAM, argv.data(), stdio, &child));
        }
        // A safety limit only: the whole road takes a few seconds.
        const uint32_t limitMs = TestScaledMs(120000);
        bool ended = false;
        if (way.signalAt) {
            for (uint32_t ms = 0; ms < limitMs && !ended; ++ms) {
                if (MainTestReadFile(outPath).find(way.signalAt) != std::string::npos) {
                    kill(child.GetId(), way.signal);
                    break;
                }
                ended = child.Wait(1, &result.code);
            }
        }
        if (!ended && !child.Wait(static_cast<int>(limitMs), &result.code)) {
            child.Kill();
            result.code = -2;
        }
        result.out = MainTestReadFile(outPath);
        result.log = MainTestReadFile(root.Path() + "/data/Vorlane 2/Vl2.log");
        result.service = service.Log();
        if (windows && windows->Ok()) {
            result.windowsShown = windows->Mapped();
            result.windowsPlaced = windows->MappedLastSizes();
        }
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

// The triangles a frame of the summary's frames drew of a kind ("terrain",
// "props", ...), from its line of draws by kind; -1 without it.
double SummaryKindTriangles(const std::string& out, const std::string& kind) {
    const size_t kinds = out.find("Vl2: per frame by kind:");
    if (kinds == std::string::npos)
        return -1;
    const std::string line = out.substr(kinds, out.find('\n', kinds) - kinds);
    const size_t at = line.find(" " + kind + " ");
    double draws = 0, triangles = -1;
    if (at == std::string::npos ||
        std::sscanf(line.c_str() + at + kind.size() + 2, "%lf draws, %lf triangles", &draws, &triangles) != 2)
        return -1;
    return triangles;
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

// The folder the default road's client keeps its files in (a new one: the
// run is a first run all the same).
const CTestTempFolder& DefaultRoadData() {
    static const CTestTempFolder folder;
    return folder;
}

// The run command's default road, run once for the tests that read it.
const std::string& DefaultRoadOutput() {
    static const std::string out = [] {
        CRunScriptEnvironment env;
        // The whole tour waits out its steps' times (about 200 s): the limit
        // only catches a client that hangs, with room for a loaded machine.
        env.Set("VL_RUN_SECONDS", std::to_string(TestScaledMs(480000) / 1000).c_str());
        env.Set("VL_RUN_DUMP", "1");
        env.Set("VL_RUN_DATA", DefaultRoadData().Path().c_str());
        return TestCommandOutput("bash " + std::string(VL_RUN_SCRIPT) + " --tour 2>&1; echo \"exit $?\"");
    }();
    return out;
}

// The tour's clicks and dialogs sound as a player hears them: the controls
// cue the interface script and the character list sends its sound group's
// events for the characters clicked in it, which the end's line counts.
TEST(MainPlayScenesTest, TheToursClicksDialogsAndListSelectionsSoundThroughTheAudio) {
    const std::string& out = DefaultRoadOutput();
    const size_t at = out.find("Vl2: interface sounds: ");
    ASSERT_NE(at, std::string::npos) << out;
    unsigned cued = 0, events = 0;
    ASSERT_EQ(std::sscanf(out.c_str() + at, "Vl2: interface sounds: %u cued by the controls, %u events of the widgets",
                          &cued, &events),
              2);
    EXPECT_GT(cued, 0u);
    EXPECT_GE(events, 2u) << "the list's two selections by a click";
}

// The tour's creation reaches the game server as the creation context made
// it: the preview dressed as the creation screens open and, once Vessk's
// doll is built, standing as a composited character, then 280 byte for
// byte. Name "Tamsyn" (16-bit characters, ended); 48 appearance bytes with
// the appearance step's bytes 7 = 3, 16 = 1, 17 = 0, race 3 (Vessk) at 27
// and sex 1 at 29 (the build has no preset looks, so the rest stay 0);
// profession 2 (Warrior), level 1, flags 0; the five answers the biography
// steps chose, ascending; 24 colour ids (six slots from the chest, four
// channels each): the chest's first channel the ochre the dye step picked
// and its second the grid's first colour, crimson, which the pick applies
// with it; every other the armour's own (0).
TEST(MainPlayScenesTest, TheToursCreationReachesTheGameServerByteForByte) {
    const std::string& out = DefaultRoadOutput();
    std::string missing;
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"Vl2: joined the game server\n", "Vl2: the creation preview wears ",
                                   "Vl2: view char_create_load -> char_create\n",
                                   "Vl2: character create step 1 of 10: Vessk chosen\n",
                                   "Vl2: the character-create doll stands as a composited character\n",
                                   "Vl2: the character-create scene sent the creation of Tamsyn\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;

    auto hex = [](const std::vector<uint8_t>& bytes) {
        std::string text;
        char digits[3];
        for (uint8_t b : bytes) {
            std::snprintf(digits, sizeof digits, "%02x", b);
            text += digits;
        }
        return text;
    };
    std::vector<uint8_t> request = {0x18, 0x01};
    for (char c : std::string("Tamsyn"))
        request.insert(request.end(), {static_cast<uint8_t>(c), 0});
    request.insert(request.end(), {0, 0});
    std::vector<uint8_t> appearance(48, 0);
    appearance[7] = 3;
    appearance[16] = 1;
    appearance[27] = 3;
    appearance[29] = 1;
    request.insert(request.end(), appearance.begin(), appearance.end());
    request.insert(request.end(), {2, 1, 0, 5, 0, 4, 8, 9, 13});
    request.insert(request.end(), {static_cast<uint8_t>(DATAGEN_DYE_OCHRE), static_cast<uint8_t>(DATAGEN_DYE_CRIMSON)});
    request.insert(request.end(), 22, 0);
    const std::string line = "vl2-login-server: the game server got 280 (" + std::to_string(request.size()) +
                             " bytes): " + hex(request) + "\n";
    const size_t at = out.find(line);
    EXPECT_NE(at, std::string::npos) << line << "\n" << out;
    EXPECT_EQ(out.find("the game server got 280 (", at + line.size()), std::string::npos) << "one request\n" << out;
}

// The run command's tour (tools/tour.txt, played as a player's input)
// passes through every screen: character select with the login server's
// two characters, whose Create joins the creation's game (no map);
// character create, a choice clicked on each of its steps and its Next
// pressed, the name typed, the last Next sending the creation of Tamsyn,
// which the game server makes on the account once; character select
// again, where Ilsa is deleted by her name typed into the prompt (the
// login server deletes her), and the new character is clicked in the list;
// the login server asks Tamsyn to be renamed, so Play opens the rename
// prompt, where she is named Tamsin, and plays her into the map; the game-load scene with its progress; in the game the client's
// cinematic, whose buttons a pointer move brings, and then the map
// cinematic the game server starts, ended by its skip key (the map's),
// which the client tells the server; and the gameplay scene, whose dump
// shows every part. In the world a click on the game server's hostile Wolf
// selects it (the server hears the selection's request, 163),
// key 1 uses the first weapon skill on it (the server hears the use, and
// the fight it starts downs, defeats and revives the hero, which the
// downed part hears), W and D move the character (the movement link
// reports the input), key 8 aims Flare's area and a click casts it there,
// Escape clears the selection and then opens the game menu, whose Exit
// ends the client. Each scene's frame tree is printed at its first frame.
// A tour of its own (VL_RUN_TOUR) plays instead: without the creation and
// the cinematics none of their lines come.
TEST(MainPlayScenesTest, TheRunCommandsTourPassesThroughEveryScreenAsAPlayersInput) {
    const std::string& out = DefaultRoadOutput();
    std::string missing;
    std::vector<std::string> road = {"Vl2: view char_select_load -> char_select\n",
                                     "Vl2: the tour ",
                                     "/tools/tour.txt plays (",
                                     "Vl2: the char_select scene's first frame:\n",
                                     "Vl2: a new character is made on the character-create screen\n",
                                     "Vl2: view char_select -> char_create_load\n",
                                     "Vl2: view char_create_load -> char_create\n",
                                     "Vl2: the char_create scene's first frame:\n",
                                     " TCtlInstance (0,0)-(1920,1080)",
                                     "\ndraw list: "};
    // The appearance step tells each byte its editor sets.
    for (const char* step : {"1 of 10: Vessk chosen\n", "2 of 10: Female chosen\n", "3 of 10: Warrior chosen\n",
                             "4 of 10: appearance byte ", "5 of 10: First answer chosen\n",
                             "6 of 10: Second answer chosen\n", "7 of 10: Third answer chosen\n",
                             "8 of 10: First answer chosen\n", "9 of 10: Second answer chosen\n"})
        road.push_back(std::string("Vl2: character create step ") + step);
    for (const char* line :
         {"Vl2: the character-create scene sent the creation of Tamsyn\n",
          "Vl2: the account's list holds Tamsyn (3 characters): the creation's game is left\n",
          "Vl2: view char_create -> char_select\n", "Vl2: the char_select scene's first frame:\n",
          "Vl2: character Tamsin played from the character-select screen (3 of 3)\n", "Vl2: playing Tamsin\n",
          "Vl2: view char_select -> vara_load\n", "Vl2: the vara_load scene's first frame:\n",
          "Vl2: the game server's cinematic plays as the client's\n", "Vl2: game load progress ",
          "Vl2: view vara_load -> gameplay\n",
          "Vl2: the cinematic loads from file 286872\nVl2: view gameplay -> vara_cinema_story_load\n",
          "Vl2: view vara_cinema_story_load -> vara_cinema_story\n", "Vl2: the vara_cinema_story scene's first frame:\n",
          " opacity=0.00", "Vl2: the cinematic shows 1 button\n", " TCtlInstance (",
          // Its letterbox bars and its line of text, drawn by the world
          // view's cinema passes.
          "Vl2: the cinematic drew 2 bars, 1 text and 1 video a frame\nVl2: the cinematic ended\n",
          "Vl2: view vara_cinema_story -> gameplay\n", "Vl2: the gameplay scene's first frame:\n",
          "Vl2: the map cinematic shows over the world map\n",
          "Vl2: view gameplay -> vara_map_cinematic\n", "Vl2: the vara_map_cinematic scene's first frame:\n",
          "Vl2: the map cinematic ended: back to the game\n",
          // The container's loot, opened as it arrived, shows in its
          // window once the gameplay scene is up again.
          "Vl2: the loot window opens\n", "Vl2: view vara_map_cinematic -> gameplay\n",
          "Vl2: agent 51 (Wolf) selected\n", "Vl2: the skill in slot 1 (skill 2) is used on agent 51\n",
          "Vl2: the character moves from (", "Vl2: the character stops at (",
          "Vl2: the skill in slot 1 (skill 2) is used on agent 51\n", "Vl2: chat (channel 8, kind 1): text 48175\n",
          // The click on the ground lets go of the Wolf; the second Tab finds no
          // enemy on the screen.
          "Vl2: the selection is cleared\n", "Vl2: the store's records of kind 0 are asked for\n",
          "Vl2: the ground skill in slot 2 (skill 3) is aimed: aiming yes\n", "Vl2: the skill in slot 2 is cast at (",
          "Vl2: the game menu opens\n", "Vl2: the tour is at its end\n",
          "Vl2: Exit was chosen on the game menu: the client ends\n", "exit 0"})
        road.push_back(line);
    EXPECT_NE(MainTestMissingFrom(out, road, &missing), std::string::npos) << missing << "\n" << out;
    EXPECT_NE(out.find("vl2-login-server: received 163"), std::string::npos) << out;
    // The Wolf is within the interaction's reach at the camera's zoom:
    // the interact key's attack on it reaches the server as a command of
    // the hero; a click on the interact prompt after it asks for the same
    // attack (the peer names each message only the first time).
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"Vl2: agent 51 (Wolf) selected\n", "Vl2: interact with agent 51 (attack)\n",
                                   "vl2-login-server: received 18 (a command of the hero)\n",
                                   "Vl2: interact with agent 51 (attack)\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
    // The first steps into the quay announce the sector and the server's
    // notice that follows it. The server's line and the client's sector
    // alert come from two processes, so only the client's own order and
    // the notice's cause are checked.
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"Vl2: alert 1 added: type 9, group 5, \"Coast Quay\"\n",
                                   "Vl2: alert 2 added: type 31, group 0, \"The tide is in\"\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"vl2-login-server: the game server posts the quay's notice\n",
                                   "Vl2: alert 2 added: type 31, group 0, \"The tide is in\"\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
    // The alerts the game server sends on the squad invitation reach their
    // trays: the chat's banner shown (and so dismissed) at once, the level's
    // after it has gone, the feedback and update lines at once, the
    // achievement's card when it expires.
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"Vl2: alert 2 dismissed: type 31, group 0, \"The tide is in\"\n",
                                   "Vl2: alert 3 added: type 33, group 0, \"The harbour fair opens\"\n",
                                   "Vl2: alert 3 dismissed: type 33, group 0, \"The harbour fair opens\"\n",
                                   "Vl2: alert 4 added: type 5, group 1, \"The gate is locked\"\n",
                                   "Vl2: alert 4 dismissed: type 5, group 1, \"The gate is locked\"\n",
                                   "Vl2: alert 5 dismissed: type 9, group 5, \"Fishmarket\"\n",
                                   "Vl2: alert 6 dismissed: type 9, group 5, \"Lighthouse Steps\"\n",
                                   "Vl2: alert 7 added: type 13, group 0, \"\"\n",
                                   "Vl2: alert 8 added: type 0, group 3, \"Harbour Collection\"\n",
                                   "Vl2: alert 7 dismissed: type 13, group 0, \"\"\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"Vl2: alert 8 added: type 0, group 3, \"Harbour Collection\"\n",
                                   "Vl2: alert 8 dismissed: type 0, group 3, \"Harbour Collection\"\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
    // The two rewards the server holds with the alerts get their chests in
    // the reward tray; the harbour's notification, raised from version 0,
    // becomes due and shows its icon; the adventure's timed choice opens
    // its prompt, which the adventure's end closes at once.
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"Vl2: alert 8 added: type 0, group 3, \"Harbour Collection\"\n",
                                   "Vl2: the reward tray shows a chest for reward 71\n",
                                   "Vl2: the reward tray shows a chest for reward 72\n",
                                   "Vl2: recurring notification 3 is due: its icon shows\n",
                                   "Vl2: the adventure prompt opens (mode 1)\n",
                                   "Vl2: the adventure ends (value 1)\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
    // The achievement's experience waits for its card, which releases it
    // into the bar 1.5 s into its reveal.
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"Vl2: alert 8 added: type 0, group 3, \"Harbour Collection\"\n",
                                   "Vl2: 400 experience of reason 0 is held back for its card\n",
                                   "Vl2: a card releases 400 held-back experience of reason 0 into the bar\n",
                                   "Vl2: alert 8 dismissed: type 0, group 3, \"Harbour Collection\"\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
    // The server's text list names the harbour fair's announcement: a
    // banner alert the banner tray plays once the level's banner has gone,
    // held until the announcement closes.
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"vl2-login-server: the harbour fair's announcement sent, its line naming the quay (305)\n",
                                   "Vl2: alert 10 added: type 2, group 0, \"\"\n",
                                   "Vl2: the banner tray plays announcement 5\n",
                                   "Vl2: alert 10 dismissed: type 2, group 0, \"\"\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"Vl2: alert 7 dismissed: type 13, group 0, \"\"\n",
                                   "Vl2: the banner tray plays announcement 5\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
    // The tour presses the first chest, which raises its reward, and then
    // the notification's icon, which records it as seen.
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"Vl2: the reward tray shows a chest for reward 71\n",
                                   "Vl2: recurring notification 3 is due: its icon shows\n",
                                   "Vl2: reward 71 is raised to be opened\n",
                                   "Vl2: recurring notification 3 is seen\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
    // The tour then presses the achievement's card: it goes at once, its
    // experience already released, and the lighthouse's card follows.
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"Vl2: a card releases 400 held-back experience of reason 0 into the bar\n",
                                   "Vl2: recurring notification 3 is seen\n",
                                   "Vl2: the reward-progress card of alert 8 is pressed: it goes at once\n",
                                   "Vl2: alert 8 dismissed: type 0, group 3, \"Harbour Collection\"\n",
                                   "Vl2: alert 9 dismissed: type 22, group 3, \"\"\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
    // The player's "/rowan": the portal names the player invited into
    // Rowan's party, the invitation comes up, and the tour's click on its
    // accept asks the portal to join that party, which makes the player a
    // member; the invitation goes with its alert.
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"vl2-login-server: Rowan's party invites the player\n",
                                   "Vl2: alert 11 added: type 11, group 2, \"Rowan\"\n",
                                   "Vl2: an invitation comes up at the scene's child 200050\n",
                                   "Vl2: the party invitation of alert 11 (\"Rowan\") is accepted\n",
                                   "Vl2: alert 11 dismissed: type 11, group 2, \"Rowan\"\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"Vl2: an invitation comes up at the scene's child 200050\n",
                                   "vl2-login-server: the player accepts the invitation into Rowan's party "
                                   "(Channel/JoinExisting)\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
    // The player's "/lanternwatch": the portal names the player invited into
    // a second guild, whose notice comes up and the tour's click dismisses.
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"vl2-login-server: the guild Lanternwatch's invitation sent\n",
                                   "Vl2: the guild Lanternwatch invites the player\n",
                                   "Vl2: the guild invitation opens\n", "Vl2: the guild invitation closes\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
    // The player's "/infusion": the sword's first infusion slot is filled and
    // an infusion and a satchel come to the bags; the inventory's Apply
    // upgrade opens the upgrade confirmation, whose Apply sends the infusion
    // into an empty slot of the first item of the bags it fits (which one
    // depends on what else the tour has put there); its Equip bag asks whether the
    // satchel may bind, and Yes puts it into the first empty bag slot.
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"vl2-login-server: the hero's sword infused in its first slot (727)",
                                   "Vl2: the upgrade confirmation opens\n",
                                   "vl2-login-server: the client applies upgrade 5071 to item ",
                                   "Vl2: the upgrade confirmation closes\n", "Vl2: the soulbind confirmation opens\n",
                                   "vl2-login-server: the client puts bag 5072 into bag slot 0 (65)\n",
                                   "Vl2: the soulbind confirmation closes\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
    // The satchel is the hero's bag (226) when "/overflow" puts two items
    // into the overflow: its notice and items dialog open, Take All asks
    // for them (71), the server moves them into the satchel (215), the
    // emptied overflow's dialog goes and the notice's button closes it.
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"vl2-login-server: the satchel is the hero's bag 0 (226)\n",
                                   "vl2-login-server: the client sends the command /overflow (176)\n",
                                   "Vl2: the overflow notice opens\n", "Vl2: the overflow's items dialog opens\n",
                                   "vl2-login-server: the client takes the overflow's items (71)\n",
                                   "vl2-login-server: the overflow's two items moved into the hero's bags (215)\n",
                                   "Vl2: the overflow's items dialog closes\n", "Vl2: the overflow notice closes\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
    // The player's "/chest": the chest and its key come to the bags and the
    // server asks for the chest's window; Open uses the chest and the
    // server's results come back to the window.
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"vl2-login-server: the Traveller's Chest and its key sent to the hero's bags",
                                   "Vl2: the container window opens\n", "vl2-login-server: the client uses item 5073 (78)\n",
                                   "vl2-login-server: the Traveller's Chest opens: a Wolf Pelt, a megaphone and 25 coins "
                                   "(207)\n",
                                   "Vl2: the container window closes\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
    // The player's "/unlocks": a skin and a dye unlocked and a world event
    // completed with coins raise their cards; "/gullrace" offers the race
    // over its leaderboard, the tour's Join (27) has the race run to its end,
    // and its leaderboard opens through the dialog manager (mode 2).
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"vl2-login-server: the client sends the command /unlocks (176)\n",
                                   "Vl2: alert 12 added: type 27, group 3, \"Harbour Coat\"\n",
                                   "Vl2: alert 13 added: type 4, group 3, \"Sky Blue\"\n",
                                   "Vl2: alert 14 added: type 6, group 3, ",
                                   "vl2-login-server: the gull race offered with its leaderboard 2 (19, 22)\n",
                                   "Vl2: the adventure prompt opens (mode 0)\n",
                                   "vl2-login-server: the client joins the adventure (27): the gull race run to its end "
                                   "(18, value 2)\n",
                                   "Vl2: the adventure ends (value 2)\n",
                                   "Vl2: the adventure's leaderboard opens (dialog 51, mode 2)\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
    // The lighthouse revealed after the achievement: a second card.
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"Vl2: alert 8 added: type 0, group 3, \"Harbour Collection\"\n",
                                   "Vl2: alert 9 added: type 22, group 3, \"\"\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
    // The tour's Escape closes the loot window (it is gone once its closing
    // wipe ends) before the hero dialog and the inventory open and close.
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"Vl2: view vara_map_cinematic -> gameplay\n", "Vl2: the loot window closes\n",
                                   "Vl2: the hero dialog opens\n", "Vl2: the inventory opens\n",
                                   "Vl2: the hero dialog closes\n", "Vl2: the inventory closes\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
    // A right click on the loot window's item opens its definition's menu
    // (Preview) at the pointer; the first Escape takes that menu and the
    // second the loot window, which is gone before the boss is clicked: a
    // loot window left open would take the later Escape that stops the run,
    // and the character would run on (into the water, where the party
    // button gives way to the team panels).
    {
        const size_t menu = out.find("text=\"Preview\"");
        ASSERT_NE(menu, std::string::npos) << out;
        const size_t closes = out.find("Vl2: the loot window closes\n", menu);
        const size_t boss = out.find("Vl2: the target frame of agent 72 opens (boss)\n", menu);
        ASSERT_NE(closes, std::string::npos) << out;
        ASSERT_NE(boss, std::string::npos) << out;
        EXPECT_LT(closes, boss) << out;
        EXPECT_EQ(out.find("Water Surface Swim"), std::string::npos) << out;
    }
    // The party button's popup invites the name typed in it: the prompt's
    // action reaches the portal with the name in the game's namespace,
    // before the contacts open.
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"Vl2: the hero dialog closes\n", "Vl2: party request 6 (sent)\n",
                                   "Vl2: the contacts dialog opens\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
    EXPECT_NE(out.find("vl2-login-server: a party invitation for vl2cn:Orrin\n"), std::string::npos) << out;
    // The chat window opens at its size, and its grip dragged grows it.
    {
        unsigned w0 = 0, h0 = 0, w1 = 0, h1 = 0;
        const size_t opened = out.find("Vl2: the chat window opens at ");
        const size_t resized = out.rfind("Vl2: the chat window is now ");
        ASSERT_NE(opened, std::string::npos) << out;
        ASSERT_NE(resized, std::string::npos) << out;
        ASSERT_EQ(std::sscanf(out.c_str() + opened, "Vl2: the chat window opens at %u x %u", &w0, &h0), 2);
        ASSERT_EQ(std::sscanf(out.c_str() + resized, "Vl2: the chat window is now %u x %u", &w1, &h1), 2);
        EXPECT_GT(w1, w0);
        EXPECT_GT(h1, h0);
    }
    // Out of the squad, the bard's commander's tag on the compass opens the
    // commander menu with its entry; the entry asks the game server to join
    // the bard's squad, and the player is its member: the pointer over the
    // tag of his commander lights it, and out of it he leads his own again.
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"vl2-login-server: the player leaves the squad\n",
                                   "vl2-login-server: the bard commands a squad: the commander's tag on agent 52 sent "
                                   "(770)\n",
                                   "text=\"Join squad\"",
                                   "Vl2: the commander menu asks to join the squad of agent 52 (365)\n",
                                   "vl2-login-server: the client asks to join the squad of agent 52 (365)\n",
                                   "vl2-login-server: the player joins the squad of agent 52\n",
                                   "Vl2: the compass lights the 1 tag(s) of the player's commander, agent 52\n",
                                   "Vl2: the compass dims the 1 tag(s) of the player's commander, agent 52\n",
                                   "vl2-login-server: the player leaves the bard's squad and leads his own again\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
    // The contacts key opens the contacts dialog; a name added there and
    // one blocked reach the portal, whose contact events bring their rows.
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"vl2-login-server: the player's contacts sent\n", "Vl2: the inventory closes\n",
                                   "Vl2: the contacts dialog opens\n",
                                   "vl2-login-server: contact Bram.7000: relation <Follow/>\n",
                                   "vl2-login-server: contact Mott.3300: relation <Block/>\n",
                                   "Vl2: the contacts dialog closes\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
    // The game server's side: the creation made once, the new character
    // played, the map cinematic started once and its end told, the skill
    // use and the movement link's reports heard.
    for (const char* once : {"vl2-login-server: character Tamsyn created, profession 2\n",
                             "vl2-login-server: character Ilsa deleted\n",
                             "vl2-login-server: character Tamsyn renamed to Tamsin\n",
                             "vl2-login-server: the client has the map: Tamsin and Wolf sent, the player let in\n",
                             "vl2-login-server: map cinematic 31 started\n",
                             "Vl2: the game server starts map cinematic 31 (1 group)\n",
                             "vl2-login-server: the client's map cinematic 31 ended (272)\n",
                             "vl2-login-server: the hero uses the skill in slot 1 at agent 51 (command 25): skill 2 is cast\n",
                             "Vl2: character create step 1 of 10", "Vl2: character create step 9 of 10"}) {
        const size_t at = out.find(once);
        EXPECT_NE(at, std::string::npos) << once << "\n" << out;
        EXPECT_EQ(out.find(once, at + 1), std::string::npos) << "once: " << once << "\n" << out;
    }
    for (const char* line : {"vl2-login-server: the hero's movement input is 2 (107)\n",
                             "vl2-login-server: the hero's movement input is 0 (107)\n",
                             "vl2-login-server: the hero's move 1 answered\n", "vl2-login-server: Wolf wanders\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    EXPECT_EQ(out.find("Vl2: character Hero played"), std::string::npos) << out;

    std::vector<std::string> dump = {"Vl2: view vara_map_cinematic -> gameplay\n",
                                     "Vl2: the gameplay scene's first frame:\n"};
    for (const char* part : {"agent debug", "announcement", "conversation", "cursor", "debug prop", "downed",
                             "ground targeting", "mouse", "prompt", "pvp", "pvp roster", "reward", "skill bar",
                             "tournament", "world trims", "wvw"})
        dump.push_back(std::string("part ") + part + ": present\n");
    dump.push_back("draw list: ");
    EXPECT_NE(MainTestMissingFrom(out, dump, &missing), std::string::npos) << missing << "\n" << out;
    // The game server's objective and WvW match, as the contexts tell them:
    // the counter half done, hidden and removed; the match's values, scores,
    // the player's team (the account's home world plays for blue), the
    // choice and the standings at the next advance.
    EXPECT_NE(MainTestMissingFrom(out,
                          {"vl2-login-server: a counter objective and the WvW match sent\n",
                           "Vl2: objective 4 (counter) is listed\n", "Vl2: objective 4 (counter) is at 0.50\n",
                           "Vl2: objective 4 (counter) is hidden\n", "Vl2: objective 4 (counter) is gone\n",
                           "Vl2: WvW values 1 outside the hub and 0 on it (were 2 and 2)\n",
                           "Vl2: WvW scores red 100, blue 300, green 200\n", "Vl2: WvW map values 1 2 3 4 5 6 7\n",
                           "Vl2: WvW team values 0 1 0\n", "Vl2: WvW teams assigned: the player fights for blue\n",
                           "Vl2: WvW a choice is offered\n", "Vl2: WvW the choice is withdrawn\n",
                           "Vl2: WvW standings: blue leads\n"},
                          &missing),
              std::string::npos)
        << missing << "\n" << out;
    // The 1019 notice reaches the chat log in its own time, before or after
    // the standings of the next frame.
    EXPECT_NE(out.find("Vl2: chat (channel 14, kind 8): The borderlands' keeps are under attack.\n"),
              std::string::npos)
        << out;
    for (const char* once : {"Vl2: objective 4 (counter) is listed\n", "Vl2: WvW teams assigned: "})
        EXPECT_EQ(out.find(once, out.find(once) + 1), std::string::npos) << "once: " << once << "\n" << out;
    // The fight's sequence, each event once, as the downed part hears it.
    EXPECT_NE(MainTestMissingFrom(out,
                          {"Vl2: view vara_map_cinematic -> gameplay\n", "vl2-login-server: the hero is down\n",
                           "Vl2: character 50 is downed; the downed part is going downed\n",
                           "vl2-login-server: the hero is defeated\n", "Vl2: character 50 is defeated; the downed part is ",
                           "vl2-login-server: the hero is revived\n",
                           "Vl2: character 50 is revived; the downed part is alive\n"},
                          &missing),
              std::string::npos)
        << missing << "\n" << out;
    for (const char* once : {"character 50 is downed;", "character 50 is defeated;", "character 50 is revived;"})
        EXPECT_EQ(out.find(once, out.find(once) + 1), std::string::npos) << "once: " << once << "\n" << out;
    // The tour clicks the rally button of the defeated hero: the release
    // goes once, and the server revives the hero on it (its own revival
    // would come a second later, after the tour's next screenshot).
    EXPECT_NE(MainTestMissingFrom(out,
                          {"Vl2: character 50 is defeated; the downed part is ",
                           "Vl2: the rally button asks for the defeated character's release (135): sent\n",
                           "Vl2: character 50 is revived; the downed part is alive\n"},
                          &missing),
              std::string::npos)
        << missing << "\n" << out;
    EXPECT_NE(MainTestMissingFrom(out,
                          {"vl2-login-server: the hero is defeated\n",
                           "vl2-login-server: the client rallies the defeated hero (135)\n",
                           "vl2-login-server: the hero is revived\n"},
                          &missing),
              std::string::npos)
        << missing << "\n" << out;
    for (const char* once : {"the rally button asks for", "rallies the defeated hero"})
        EXPECT_EQ(out.find(once, out.find(once) + 1), std::string::npos) << "once: " << once << "\n" << out;
    // The floaters' panel's frame tree, dumped in play: the manager and
    // the info bars over the agents.
    const size_t floaters = out.find("Vl2: the floaters' panel (20):\n");
    ASSERT_NE(floaters, std::string::npos) << out;
    EXPECT_GT(floaters, out.find("Vl2: view vara_load -> gameplay\n"));
    EXPECT_NE(out.find("Vl2: the floaters' panel (20):\n", floaters + 1), std::string::npos) << "dumped again" << "\n"
                                                                                            << out;
    // The Bard's player stands in both running seasons: its plate shows the
    // two standing icons (the second kind's art is no other child's).
    EXPECT_NE(out.find("materials L0:s5 198399", floaters), std::string::npos) << out;
    // The interface's combat record hears the fight: the hero's strike on
    // the Wolf, its down and its defeat, and the health its revival gives
    // back, each once.
    EXPECT_NE(MainTestMissingFrom(out,
                          {"vl2-login-server: the hero is down\n", "Vl2: combat: downed of agent 0 on agent 50 (0, 0)\n",
                           "vl2-login-server: the hero is defeated\n",
                           "Vl2: combat: death of agent 0 on agent 50 (0, 0)\n"},
                          &missing),
              std::string::npos)
        << missing << "\n" << out;
    // The strike comes with the walk, after the revival the fight's
    // downed state waits for; each is heard in its own order.
    EXPECT_NE(MainTestMissingFrom(out,
                          {"vl2-login-server: the Wolf is hit by the hero\n",
                           "Vl2: combat: health_adjustment of agent 50 on agent 51 (-120, 0)\n"},
                          &missing),
              std::string::npos)
        << missing << "\n" << out;
    EXPECT_NE(MainTestMissingFrom(out,
                          {"vl2-login-server: the hero heals 200 (186), its endurance refills (175), death penalty "
                           "level 1 (168)\n",
                           "Vl2: combat: health_adjustment of agent 50 on agent 50 (200, 0)\n"},
                          &missing),
              std::string::npos)
        << missing << "\n" << out;
    // The Wolf's first bite (in the walk) is the hero's own health
    // adjustment; the fight's bite follows it.
    EXPECT_NE(MainTestMissingFrom(out,
                          {"vl2-login-server: Bleeding added and Might removed on the Wolf; the Wolf bites the hero\n",
                           "Vl2: combat: health_adjustment of agent 51 on agent 50 (-150, 0)\n"},
                          &missing),
              std::string::npos)
        << missing << "\n" << out;
    // The hero's condition ticks on the Wolf and its boon strikes: the
    // combat text's condition and boon floaters, each with its icon.
    EXPECT_NE(MainTestMissingFrom(out,
                          {"vl2-login-server: the hero's Bleeding ticks on the Wolf and its Might strikes\n",
                           "Vl2: combat: health_adjustment of agent 50 on agent 51 (-18, 0)\n",
                           "Vl2: combat: by skill " + std::to_string(CONTENT_SET_SKILL_BLEEDING) + "\n",
                           "Vl2: combat: health_adjustment of agent 50 on agent 51 (-25, 0)\n",
                           "Vl2: combat: by skill " + std::to_string(CONTENT_SET_SKILL_MIGHT) + "\n"},
                          &missing),
              std::string::npos)
        << missing << "\n" << out;
    for (const char* once : {"Vl2: combat: downed ", "Vl2: combat: death ",
                             "Vl2: combat: health_adjustment of agent 50 on agent 51 (-120, 0)",
                             "Vl2: combat: health_adjustment of agent 50 on agent 50 "})
        EXPECT_EQ(out.find(once, out.find(once) + 1), std::string::npos) << "once: " << once << "\n" << out;

    // A tour of the caller's own, without the creation and the cinematics.
    CTestTempFolder folder;
    const std::string tour = folder.Path() + "/tour.txt";
    MainTestWriteFile(tour, PLAY_TOUR);
    CRunScriptEnvironment quiet;
    quiet.Set("VL_RUN_SECONDS", "120");
    quiet.Set("VL_RUN_TOUR", tour.c_str());
    quiet.Set("VL_RUN_CINEMATIC", "0");
    const std::string plain =
        TestCommandOutput("bash " + std::string(VL_RUN_SCRIPT) + " --tour 2>&1; echo \"exit $?\"");
    EXPECT_NE(MainTestMissingFrom(plain,
                          {"Vl2: character Hero played from the character-select screen (1 of 2)\n",
                           "Vl2: view vara_load -> gameplay\n", TOUR_CLOSES, "exit 0"},
                          &missing),
              std::string::npos)
        << missing << "\n" << plain;
    for (const char* absent : {"character create", "creation", "cinematic", "char_create"})
        EXPECT_EQ(plain.find(absent), std::string::npos) << absent << "\n" << plain;
}

// The tour's fight plays the effects that act on the screen, the camera and
// the ground through the game server's effect messages: the hit on the hero
// tints the player's screen, the bolt's impact shakes and pushes the camera,
// and the area skill leaves a scorch decal; the run's summary counts each
// kind made.
TEST(MainPlayScenesTest, TheToursHitImpactAndAreaSkillMakeATintAShakeASpringAndADecal) {
    const std::string& out = DefaultRoadOutput();
    const size_t at = out.find("Vl2: effects: ");
    ASSERT_NE(at, std::string::npos) << out;
    const std::string summary = out.substr(at, out.find('\n', at) - at);
    for (const char* kind : {"post-process", "shake", "spring", "decal"}) {
        const size_t named = summary.find(std::string(kind) + " ");
        ASSERT_NE(named, std::string::npos) << kind << " made: " << summary;
        const char before = summary[named - 1];
        EXPECT_TRUE(before == '(' || before == ' ') << kind << ": " << summary;
        EXPECT_GE(std::atoi(summary.c_str() + named + std::strlen(kind) + 1), 1) << kind << ": " << summary;
    }
}

// The game server's map effects (module 18) and named point (module 22):
// sent before the client has the map, each is taken and left; sent again
// once it has it, each reaches the module of vl2-mapgen's map it names
// (its audio regions 1 and 2, its lamp 0x6C01 and its sphere zone 0x501)
// and the label is stored both times, in the order they came.
TEST(MainPlayScenesTest, TheGameServersMapEffectsWaitForNoMapAndReachTheLoadedMapsModules) {
    const std::string& out = DefaultRoadOutput();
    const char* const effects[] = {
        "Vl2: map effect 578: audio region 1 cued with 0x0 after 0.000 s: ",
        "Vl2: map effect 579: audio region 1 enabled: ",
        "Vl2: map effect 580: audio region 2 enabled, key 0x0, 1.500 s: ",
        "Vl2: map effect 581: decal 0x1 shown (value 1): ",
        "Vl2: map effect 582: light 0x6c01, colour ffffff, value 0.000, flags 0x0: ",
        "Vl2: map effect 583: environment 0x501 toward 0.000 over 0.000 s: ",
    };
    const std::string label = "Vl2: map label 199: 12 \"Mill ford\" at (400.0, -250.0), 2 and 1 ids\n";
    size_t at = 0;
    for (const char* outcome : {"no map to take it\n", "applied\n"}) {
        for (const char* effect : effects) {
            const size_t found = out.find(std::string(effect) + outcome, at);
            ASSERT_NE(found, std::string::npos) << effect << outcome << out;
            at = found;
        }
        at = out.find(label, at);
        ASSERT_NE(at, std::string::npos) << label << out;
    }
    // The game server said it sent both (its lines interleave with the client's).
    for (const char* line : {"vl2-login-server: map effects and labels sent before the map loads\n",
                             "vl2-login-server: map effects and labels sent on the loaded map\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << out;
}

// The game server's dynamic props (module 16): the two sent before the
// map loads wait for it, the one taken back then never enters, and the
// rest enter the world when the loader reports the map complete, each
// asking the map's collision scene for its model's collision (which
// vl2-mapgen's scene does not carry for these models) and with its model
// (vl2-mapgen's milestone and rock) loaded into the world.
TEST(MainPlayScenesTest, TheGameServersDynamicPropsWaitForTheMapAndEnterItWithTheirModels) {
    const std::string& out = DefaultRoadOutput();
    size_t at = 0;
    for (const char* line : {"Vl2: dynamic prop 573: prop 101, model 291031 at (-2800.0, -2800.0, 0.0), waits for the map\n",
                             "Vl2: dynamic prop 573: prop 102, model 291030 at (-2700.0, -2800.0, 0.0), waits for the map\n",
                             "Vl2: dynamic prop 574: 1 prop removed (0 in the world, 2 waiting before)\n",
                             // The scene's manifest holds no collision for the
                             // generated models: the props stand without it.
                             "Vl2: dynamic prop 101: the collision of model file 291031 is not there\n",
                             "Vl2: dynamic prop 101: model file 291031 in the world\n",
                             "Vl2: the map is loaded: 2 dynamic props in the world\n"}) {
        const size_t found = out.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << out;
        at = found;
    }
    EXPECT_NE(out.find("Vl2: dynamic prop 103: model file 291030 in the world\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Vl2: dynamic prop 102: "), std::string::npos) << out;
    EXPECT_EQ(out.find("m_model: dynamic prop"), std::string::npos) << out;
}

// The game server's map layers wait for the map: the content's layer 2
// (running 1.5 s) once though it comes twice, an id the content has no
// layer for dropped, and the layer applied when the map is loaded: the
// gate's trees stand (a show of visible props changes nothing) and keep
// the map's collision, the wheel's mill turns on a collider of the layers,
// and the stream's tagged sound location switches the map's region 3 on.
TEST(MainPlayScenesTest, TheGameServersMapLayersWaitForTheMapAndApplyOnceItIsLoaded) {
    const std::string& out = DefaultRoadOutput();
    size_t at = 0;
    for (const char* line : {"Vl2: map layer 766: layer 2, running 1500 ms, waits for the map\n",
                             "Vl2: map layer 766: layer 900, running 0 ms, is not in the content\n",
                             "Vl2: map layer 765: layer 2, waits for the map\n",
                             "Vl2: the map's props: 2 tag keys, 4 props tagged\n",
                             "Vl2: map layer 2: tag 1 shows 0 of 3 props\n",
                             "Vl2: map prop 28928's collision (1 part) is the layers', out of the scene\n",
                             "Vl2: map prop 28928's collision (1 part) enters the scene\n",
                             "Vl2: map layer 2: tag 2 animates 1 props from ",
                             "Vl2: the map's sound source 3 at (-737, 2335) sounds\n",
                             "Vl2: map layer 2: tag 3 sounds on\n",
                             "Vl2: the map is loaded: 1 map layer applied\n"}) {
        const size_t found = out.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << out;
        at = found;
    }
    EXPECT_EQ(out.find("Vl2: map layer 1: "), std::string::npos) << out;
}

// The map's tagged props on the player's road: the gate's three trees,
// standing as the map loaded, go with the game server's layer 1 on the
// loaded map, their collision (trunk and crown, five parts each) out of
// the scene at once, and come back with its layer 2, their collision with
// them; the stream's sound source falls silent with the gate and sounds
// again with it.
TEST(MainPlayScenesTest, TheGameServersLaterMapLayersHideAndShowTheMapsTaggedPropsAndTheirCollision) {
    CRunScriptEnvironment env;
    env.Set("VL_RUN_SECONDS", std::to_string(TestScaledMs(180000) / 1000).c_str());
    env.Set("VL_RUN_CINEMATIC", "0");
    env.Set("VL_RUN_MAP_LAYERS_LATER", "4000");  // both within the tour's 18 s in the world
    env.Set("VL_RUN_TOUR", (std::string(VL_SOURCE_DIR) + "/tools/tour-map-layers.txt").c_str());
    const std::string out = TestCommandOutput("bash " + std::string(VL_RUN_SCRIPT) + " 2>&1; echo \"exit $?\"");
    size_t at = 0;
    for (const char* line : {"Vl2: the map's props: 2 tag keys, 4 props tagged\n",
                             "Vl2: map layer 2: tag 1 shows 0 of 3 props\n",
                             "Vl2: the map is loaded: 1 map layer applied\n",
                             "vl2-login-server: map layer 1 sent on the loaded map: the gate hides\n",
                             "(5 parts) is the layers', out of the scene\n",
                             "(5 parts) is the layers', out of the scene\n",
                             "(5 parts) is the layers', out of the scene\n",
                             "Vl2: map layer 1: tag 1 hides 3 of 3 props\n",
                             "Vl2: the map's sound source 3 at (-737, 2335) is silent\n",
                             "Vl2: map layer 1: tag 3 sounds off\n",
                             "vl2-login-server: map layer 2 sent on the loaded map: the gate shows\n",
                             "(5 parts) enters the scene\n", "(5 parts) enters the scene\n",
                             "(5 parts) enters the scene\n", "Vl2: map layer 2: tag 1 shows 3 of 3 props\n",
                             "Vl2: the map's sound source 3 at (-737, 2335) sounds\n",
                             "Vl2: map layer 2: tag 3 sounds on\n",
                             "Vl2: the tour closes the game\n", "exit 0"}) {
        const size_t found = out.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << out;
        at = found + 1;
    }
}

// The world's objects of the run command's play: the game server's
// container and turret (gadgets, keyframed agents of module 1), the
// turret's attack target and the pelt on the ground (an item agent) are
// agents in the client, each with its body on the map's collision scene
// (the place it reports is its body's) and its agent view; the gadgets' and
// the item's models load into the world. Each view comes once.
// The Wolf's stun reaches its character view.
// (In the same suite as the test of the road's screens: both read one run.)
TEST(MainPlayScenesTest, TheGameServersGadgetsAndAttackTargetStandInTheWorldWithTheirViewsAndItsStunIsShown) {
    const std::string& out = DefaultRoadOutput();
    std::string missing;
    EXPECT_NE(MainTestMissingFrom(out,
                          {"vl2-login-server: a container, a turret and its attack target sent\n",
                           "vl2-login-server: a pelt on the ground sent\n",
                           "Vl2: the gadget of agent 70 (type 3) has its view\n",
                           "Vl2: the gadget of agent 71 (type 19) has its view\n",
                           "Vl2: the attack target of agent 75 (on gadget 71) has its view\n",
                           "Vl2: the item of agent 76 (item 5002) lies in the world with its view\n"},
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
                  turret[0], turret[1], turret[2] - 150.0f);
    placed.push_back(line);
    const float pelt[2] = {GAME_PEER_GROUND_ITEM_AT[0], GAME_PEER_GROUND_ITEM_AT[1]};
    std::snprintf(line, sizeof line, "Vl2: the item of agent 76 stands in the world at (%.1f, %.1f, %.1f), its model loaded\n",
                  pelt[0], pelt[1], MapGenGroundHeight(pelt[0], pelt[1]));
    placed.push_back(line);
    for (const std::string& once : placed) {
        const size_t at = out.find(once);
        EXPECT_NE(at, std::string::npos) << once << "\n" << out;
        EXPECT_EQ(out.find(once, at + 1), std::string::npos) << "once: " << once << "\n" << out;
    }
    // The game server's stun of the Wolf (a channel order of mode 2) reaches
    // its view, and the Wolf's first walk (its wander), on the same track, ends it.
    // The two programs' lines interleave as they are scheduled, so each chain
    // holds only what causes what: the server's stun before the client's, and
    // the client's stun and the server's wander before the stun's end.
    for (const std::vector<std::string>& chain :
         {std::vector<std::string>{"vl2-login-server: Wolf stunned by the hero\n",
                                   "Vl2: the character of agent 51 is stunned\n",
                                   "Vl2: the character of agent 51 is no longer stunned\n"},
          std::vector<std::string>{"vl2-login-server: Wolf stunned by the hero\n", "vl2-login-server: Wolf wanders\n",
                                   "Vl2: the character of agent 51 is no longer stunned\n"}})
        EXPECT_NE(MainTestMissingFrom(out, chain, &missing), std::string::npos) << missing << "\n" << out;
    // The tour's Bolt on the Wolf stuns it where the player sees it (kind 0:
    // it stays on its feet): the stun's daze, the content's effect of that
    // kind, is made and plays on the Wolf until its next walk ends the stun.
    // (The arrival's stun, of a kind with no effect, plays none.)
    EXPECT_NE(MainTestMissingFrom(out,
                          {"vl2-login-server: Wolf stunned by the hero\n", "Vl2: the character of agent 51 is stunned\n",
                           "vl2-login-server: skill 2 flies at agent 51 as missile 1\n",
                           "vl2-login-server: missile 1 hits\n",
                           "vl2-login-server: the hit stuns the Wolf (kind 0) for 4000 ms\n",
                           "Vl2: the stun effect of agent 51 plays (effect definition 60)\n",
                           "Vl2: the stun effect of agent 51 is over\n"},
                          &missing),
              std::string::npos)
        << missing << "\n" << out;
    for (const char* once : {"agent 70 (type 3) has its view", "agent 75 (on gadget 71) has its view",
                             "agent 76 (item 5002) lies in the world",
                             "agent 51 is stunned", "agent 51 is no longer stunned",
                             "the stun effect of agent 51 plays"}) {
        const size_t at = out.find(once);
        EXPECT_EQ(out.find(once, at + 1), std::string::npos) << "once: " << once << "\n" << out;
    }
}

// Every button of the character-select and character-create screens shows
// its label in the game's texts (the language pack the content server
// serves): the scenes' frame trees, once their texts are decoded (the
// labels may still be on their way in a scene's first frame), carry each
// label's text.
// (In the same suite as the test of the road's screens: both read one run.)
TEST(MainPlayScenesTest, EveryButtonOfTheCharacterScreensShowsItsLabel) {
    const std::string& out = DefaultRoadOutput();
    // The tree printed after a scene's first-frame line, up to its draw list.
    const auto tree = [&](const std::string& scene) {
        const size_t at = out.find("Vl2: the " + scene + " scene as it settled after ");
        if (at == std::string::npos)
            return std::string();
        const size_t end = out.find("\ndraw list: ", at);
        return out.substr(at, end == std::string::npos ? std::string::npos : end - at);
    };
    const struct {
        const char* scene;
        std::vector<const char*> labels;
    } screens[] = {
        {"char_select", {"Play", "Create", "Delete", "Log out", "World"}},
        {"char_create", {"Back", "Next", "Skip"}},
    };
    for (const auto& screen : screens) {
        const std::string dump = tree(screen.scene);
        ASSERT_FALSE(dump.empty()) << screen.scene << "\n" << out;
        for (const char* label : screen.labels)
            EXPECT_NE(dump.find(std::string(" text=\"") + label + "\""), std::string::npos)
                << screen.scene << ": " << label << "\n" << dump;
    }
}

// The tour's frame trees of the contacts dialog against their golden: the
// friend's user menu as her row's right click opens it (with "Edit note",
// which the scripted login no longer hides), and the dialog with the note
// the tour wrote in her row. Frame ids and draw orders, which count what the
// run made before, are left out (VL_UPDATE_GOLDENS=1 writes the golden anew).
TEST(MainPlayScenesTest, TheContactsDialogsTreesHoldTheNoteEntryAndTheWrittenNote) {
    const std::string& out = DefaultRoadOutput();
    ASSERT_NE(out.find("\nexit 0"), std::string::npos) << out;
    const size_t opened = out.find("Vl2: the contacts dialog opens\n");
    ASSERT_NE(opened, std::string::npos) << out;
    size_t at = opened;
    const std::string menu = MainTestDumpSubtree(out, &at, " text=\"Edit note\"", 2);
    const std::string dialog = MainTestDumpSubtree(out, &at, " text=\"Ilse.4821 (Met at the mill)\"", 99);
    ASSERT_FALSE(menu.empty()) << out;
    ASSERT_FALSE(dialog.empty()) << out;
    const std::string transcript = "# The friend's user menu\n" + menu + "# The contacts dialog with her note\n" + dialog;
    const std::string path = std::string(VL_MAIN_GOLDENS) + "/play-contacts-trees.txt";
    if (const char* update = std::getenv("VL_UPDATE_GOLDENS"); update && *update == '1')
        std::ofstream(path, std::ios::binary) << transcript;
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << path;
    std::stringstream golden;
    golden << file.rdbuf();
    EXPECT_EQ(transcript, golden.str());
}

// The reward-progress tray's tree as the tour's "/unlocks" leaves it: the
// skin's, the dye's and the event's cards with their headers, names and the
// event's coins. Only the texts and their depths are compared: the cards'
// places and states follow their animations.
TEST(MainPlayScenesTest, TheRewardProgressTrayHoldsTheUnlockAndEventCardsTexts) {
    const std::string& out = DefaultRoadOutput();
    ASSERT_NE(out.find("\nexit 0"), std::string::npos) << out;
    size_t at = out.find("Vl2: alert 14 added: type 6, group 3, ");
    ASSERT_NE(at, std::string::npos) << out;
    const std::string tree = MainTestDumpSubtree(out, &at, " text=\"Event succeeded\"", 3);
    ASSERT_FALSE(tree.empty()) << out;
    std::string transcript = "# The reward-progress tray after the unlocks\n";
    std::istringstream in(tree);
    for (std::string line; std::getline(in, line);)
        if (const size_t text = line.find(" text=\""); text != std::string::npos)
            transcript += std::string(line.find_first_not_of(' '), ' ') + line.substr(text + 1) + "\n";
    const std::string path = std::string(VL_MAIN_GOLDENS) + "/play-alerts-tree.txt";
    if (const char* update = std::getenv("VL_UPDATE_GOLDENS"); update && *update == '1')
        std::ofstream(path, std::ios::binary) << transcript;
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << path;
    std::stringstream golden;
    golden << file.rdbuf();
    EXPECT_EQ(transcript, golden.str()) << tree;
}

// The game peer reports one of the three daily achievements today's meta
// achievement asks for: the tray's dailies button counts the two to go; the
// tour's click on it opens the daily achievements on the open world's tab
// (the gatherer and the wolf hunter: the explorer is the day's featured
// entry), its PvP tab lists the gatherer (every tab's) and the arena
// victor, and a second click closes it.
TEST(MainPlayScenesTest, TheDailiesButtonCountsTodaysAchievementsAndOpensThemByTab) {
    const std::string& out = DefaultRoadOutput();
    ASSERT_NE(out.find("\nexit 0"), std::string::npos) << out;
    const size_t counted = out.find("Vl2: the dailies button counts 2 daily achievements to go\n");
    EXPECT_NE(counted, std::string::npos) << out;
    size_t at = counted;
    for (const char* line : {"Vl2: the daily achievements opens\n", "Vl2: the daily achievements list 2 on tab 0\n",
                             "Vl2: the daily achievements list 2 on tab 1\n", "Vl2: the daily achievements closes\n"}) {
        at = out.find(line, at == std::string::npos ? 0 : at);
        EXPECT_NE(at, std::string::npos) << line << "\n" << out;
    }
    const size_t pvp = out.find("Vl2: the daily achievements list 2 on tab 1\n");
    ASSERT_NE(pvp, std::string::npos) << out;
    size_t tree = pvp;
    const std::string rows = MainTestDumpSubtree(out, &tree, " text=\"Daily Arena Victor\"", 1);
    EXPECT_FALSE(rows.empty()) << "the PvP tab's arena victor row\n" << out;
}

// The generated environment grades its frames through a colour look-up
// image: the client reads it from the archive once, as the environment's
// effects first name it, and keeps it.
// The click on the Wolf makes it the selection's target: its sound takes the
// priority (the effects' summary counts each time it did).
TEST(MainPlayScenesTest, TheTargetedWolfsSoundTakesThePriority) {
    const std::string& out = DefaultRoadOutput();
    const size_t selected = out.find("Vl2: agent 51 (Wolf) selected\n");
    ASSERT_NE(selected, std::string::npos) << out;
    const std::string counted = " times a target's sound took the priority";
    const size_t line = out.find(counted, selected);
    ASSERT_NE(line, std::string::npos) << out;
    const size_t number = out.rfind("; ", line);
    ASSERT_NE(number, std::string::npos);
    EXPECT_GE(std::stoul(out.substr(number + 2, line - number - 2)), 1ul) << out.substr(number, 80);
}

TEST(MainPlayScenesTest, TheEnvironmentsLookUpImageIsReadOnceFromTheArchive) {
    const std::string& out = DefaultRoadOutput();
    const std::string read = "Vl2: the environment's look-up image 291077 is read (256 x 16)\n";
    const size_t at = out.find(read);
    EXPECT_NE(at, std::string::npos) << out;
    EXPECT_EQ(out.find(read, at + 1), std::string::npos) << out;
    EXPECT_EQ(out.find("look-up image 291077 is left out"), std::string::npos) << out;
}

// The run command's tour: the join through the login server's offer (for
// the character the tour created), the generated map through the loader's
// states, the world entered, one frame's advance steps, the character
// given its movement settings as it arrives and moved by the held keys over
// the map's ground with the game server
// answering the moves, the camera's pose, and the end of the run.
// (In the same suite as the test of the road's screens: both read one run.)
// The machine's preferences, which the client writes into its local archive
// as it ends, hold the chunk of the PvP server filters: the interface's
// services ran with the client.
class MainPlayFilesTest : public TestPlatformFixture {
protected:
    void SetUp() override {
        TestPlatformFixture::SetUp();
        FileStartup();
    }
};

// The machine's preferences (file 16 of the local archive) the default
// road's client left, empty when there are none.
std::vector<uint8_t> DefaultRoadLocalPrefs() {
    const std::string path = DefaultRoadData().Path() + "/Vorlane 2/Local.dat";
    const std::u16string wide(path.begin(), path.end());
    unsigned error = 0;
    IFileSystem* archive = FileArchiveOpen(wide.c_str(), 111, FILE_OPEN_FLAG_READ, 0, 0, &error, nullptr, nullptr, 1);
    std::vector<uint8_t> bytes;
    if (!archive)
        return bytes;
    uint32_t size = 0;
    if (archive->GetFileSize(PREF_LOCAL_FILE_ID, 0, &size) &&
        archive->OpenForRead(PREF_LOCAL_FILE_ID, 0, 0, 0, nullptr, nullptr, nullptr, false, nullptr)) {
        if (const auto* data = static_cast<const uint8_t*>(archive->Lock(PREF_LOCAL_FILE_ID, 0, &size))) {
            bytes.assign(data, data + size);
            archive->Unlock(PREF_LOCAL_FILE_ID, 0, data);
        }
        archive->Close(PREF_LOCAL_FILE_ID, 0);
    }
    archive->Release();
    return bytes;
}

// The tour's options land in the machine's preferences as the client ends:
// the music volume its drag last set and the windowed full screen it kept
// (the window whose confirmation ran out went back). A second run on the
// same files reads them back: its sound starts at that music volume, its
// graphics page lists the windowed full screen and Medium shadows, and a
// volume left alone is not written again. Stereo is taken back only in
// exclusive full screen on a stereo device: in the windowed full screen the
// tour kept the box comes up clear (a click ticks it, a second clears it).
TEST_F(MainPlayFilesTest, TheToursOptionsAreInTheLocalArchiveAndASecondRunReadsThemBack) {
    const std::string& out = DefaultRoadOutput();
    ASSERT_NE(out.find("\nexit 0"), std::string::npos) << out;
    const std::string said = "Vl2: options: sound: music volume ";
    const size_t last = out.rfind(said);
    ASSERT_NE(last, std::string::npos) << out;
    const int music = std::atoi(out.c_str() + last + said.size());
    std::vector<uint8_t> bytes = DefaultRoadLocalPrefs();
    ASSERT_FALSE(bytes.empty());
    IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(bytes.size()), bytes.data());
    ASSERT_NE(pack, nullptr);
    uint32_t size = 0;
    const auto* audio = static_cast<const PrefPackAudio*>(pack->LockChunk(PREF_CHUNK_AUDIO, PREF_AUDIO_VERSION, &size));
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(int{audio->volumeMusic}, music);
    pack->UnlockChunk(PREF_CHUNK_AUDIO);
    const auto* graphics =
        static_cast<const PrefPackGraphics*>(pack->LockChunk(PREF_CHUNK_GRAPHICS, PREF_GRAPHICS_VERSION, &size));
    ASSERT_NE(graphics, nullptr);
    EXPECT_EQ(int{graphics->screenMode}, 2) << "the windowed full screen the tour kept";
    EXPECT_EQ(int{graphics->shadow}, 2) << "the Medium shadows the tour picked";
    pack->UnlockChunk(PREF_CHUNK_GRAPHICS);
    pack->Release();

    const CTestTempFolder folder;
    const std::string tour = folder.Path() + "/tour.txt";
    MainTestWriteFile(tour,
                      "wait screen char_select\nclick frame 6\nwait screen gameplay\nwait controlled\nwait ms 500\n"
                      "move 50% 50%\nkey Escape until dialog menu\nclick frame 300050/1/2\nwait dialog 62\n"
                      "wait ms 300\nclick frame /4/2/1\nwait frames 3\ndump\nclick frame /4/1/0/0/0/46\nwait frames 3\n"
                      "click frame /4/1/0/0/0/46\nwait frames 3\nquit\n");
    std::string again;
    {
        CRunScriptEnvironment env;
        env.Set("VL_RUN_SECONDS", std::to_string(TestScaledMs(180000) / 1000).c_str());
        env.Set("VL_RUN_CINEMATIC", "0");
        env.Set("VL_RUN_DUMP", "1");
        env.Set("VL_RUN_TOUR", tour.c_str());
        env.Set("VL_RUN_DATA", DefaultRoadData().Path().c_str());
        again = TestCommandOutput("bash " + std::string(VL_RUN_SCRIPT) + " 2>&1; echo \"exit $?\"");
    }
    std::string missing;
    EXPECT_NE(MainTestMissingFrom(again,
                                  {"Vl2: the tour's dump of the current scene:\n", " text=\"Resolution\"",
                                   " text=\"Windowed fullscreen\"", "exit 0"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << again;
    EXPECT_EQ(again.find(said), std::string::npos) << again;
    const std::string sound = "Vl2: sound options from the preferences: master ";
    const size_t read = again.find(sound);
    ASSERT_NE(read, std::string::npos) << again;
    float master = 0, musicRead = -1;
    ASSERT_EQ(std::sscanf(again.c_str() + read + sound.size(), "%f, music %f", &master, &musicRead), 2)
        << again.substr(read, 120);
    EXPECT_NEAR(musicRead, static_cast<float>(music) / 256.0f, 0.005f) << again.substr(read, 120);
    // The list's shown entry is the text after its label's.
    const size_t shadows = again.find(" text=\"Shadows\"");
    ASSERT_NE(shadows, std::string::npos) << again;
    const size_t shown = again.find(" text=\"", shadows + 1);
    ASSERT_NE(shown, std::string::npos);
    const std::string medium = " text=\"Medium\"";
    EXPECT_EQ(again.compare(shown, medium.size(), medium), 0) << again.substr(shadows, 400);
    const size_t ticked = again.find("Vl2: options: graphics: stereo 1\n");
    EXPECT_NE(ticked, std::string::npos) << "the stereo box came up ticked outside exclusive full screen\n" << again;
    EXPECT_NE(again.find("Vl2: options: graphics: stereo 0\n", ticked), std::string::npos) << again;
}

// The chat window's size the tour's drag left (the account's chat options)
// is the size it opens at in the next game of the same data folder.
TEST_F(MainPlayFilesTest, TheChatWindowOpensAtTheSizeTheToursDragLeftIt) {
    const std::string& first = DefaultRoadOutput();
    ASSERT_NE(first.find("\nexit 0"), std::string::npos) << first;
    const size_t resized = first.rfind("Vl2: the chat window is now ");
    ASSERT_NE(resized, std::string::npos) << first;
    unsigned width = 0, height = 0;
    ASSERT_EQ(std::sscanf(first.c_str() + resized, "Vl2: the chat window is now %u x %u", &width, &height), 2);
    const CTestTempFolder folder;
    const std::string tour = folder.Path() + "/tour.txt";
    MainTestWriteFile(tour, PLAY_TOUR);
    std::string out;
    {
        CRunScriptEnvironment env;
        env.Set("VL_RUN_SECONDS", std::to_string(TestScaledMs(180000) / 1000).c_str());
        env.Set("VL_RUN_CINEMATIC", "0");
        env.Set("VL_RUN_TOUR", tour.c_str());
        env.Set("VL_RUN_DATA", DefaultRoadData().Path().c_str());
        out = TestCommandOutput("bash " + std::string(VL_RUN_SCRIPT) + " 2>&1; echo \"exit $?\"");
    }
    const std::string line =
        "Vl2: the chat window opens at " + std::to_string(width) + " x " + std::to_string(height) + "\n";
    EXPECT_NE(out.find(line), std::string::npos) << line << out;
    EXPECT_NE(out.find("\nexit 0"), std::string::npos) << out;
}

TEST_F(MainPlayFilesTest, TheToursClientLeavesThePvpServerFiltersInTheMachinesPreferences) {
    const std::string& out = DefaultRoadOutput();
    ASSERT_NE(out.find("\nexit 0"), std::string::npos) << out;
    const std::string path = DefaultRoadData().Path() + "/Vorlane 2/Local.dat";
    const std::u16string wide(path.begin(), path.end());
    unsigned error = 0;
    IFileSystem* archive = FileArchiveOpen(wide.c_str(), 111, FILE_OPEN_FLAG_READ, 0, 0, &error, nullptr, nullptr, 1);
    ASSERT_NE(archive, nullptr) << path << ": " << error;
    std::vector<uint8_t> bytes;
    uint32_t size = 0;
    if (archive->GetFileSize(PREF_LOCAL_FILE_ID, 0, &size) &&
        archive->OpenForRead(PREF_LOCAL_FILE_ID, 0, 0, 0, nullptr, nullptr, nullptr, false, nullptr)) {
        if (const auto* data = static_cast<const uint8_t*>(archive->Lock(PREF_LOCAL_FILE_ID, 0, &size))) {
            bytes.assign(data, data + size);
            archive->Unlock(PREF_LOCAL_FILE_ID, 0, data);
        }
        archive->Close(PREF_LOCAL_FILE_ID, 0);
    }
    archive->Release();
    ASSERT_FALSE(bytes.empty()) << "no machine preferences in " << path;
    IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(bytes.size()), bytes.data());
    ASSERT_NE(pack, nullptr);
    TArray<uint32_t> ids;
    pack->GetChunkIds(&ids);
    EXPECT_NE(std::find(ids.begin(), ids.end(), PREF_CHUNK_PVP), ids.end());
    EXPECT_EQ(pack->GetChunkVersion(PREF_CHUNK_PVP), int{PREF_PVP_VERSION});
    pack->Release();
}

// The game server starts the road's cinematic (521, content 31) as the
// player is let in: it waits out the game load, plays as the client's own
// (which then does not play), and the tour's skip key (Escape) ends it: the
// server hears 174 with the skipped flag, once.
TEST(MainPlayScenesTest, TheGameServersCinematicPlaysAsTheRoadsAndItsSkipIsReported) {
    const std::string& out = DefaultRoadOutput();
    std::string missing;
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"vl2-login-server: cinematic 31 started (521)\n",
                                   "Vl2: the game server's cinematic plays as the client's\n",
                                   "Vl2: view vara_load -> gameplay\n", "Vl2: the cinematic loads from file 286872\n",
                                   "Vl2: view vara_cinema_story_load -> vara_cinema_story\n",
                                   "Vl2: the cinematic shows 1 button\n", "vl2-login-server: 174 skipped 1\n",
                                   "Vl2: dialogue mood music Music.Mood.Calm on\n", "vl2-login-server: 174 skipped 0\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
    auto count = [&out](const std::string& line) {
        size_t n = 0;
        for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("vl2-login-server: 174 skipped 1\n"), 1u) << out;
    EXPECT_EQ(count("Vl2: the cinematic loads from file 286872\n"), 1u) << out;
    EXPECT_EQ(out.find("Vl2: the client's cinematic plays\n"), std::string::npos) << out;
}

// Once the map cinematic has ended the game server starts its dialogue
// scene (523, content 27): the cinema screen plays vl2-cinegen's scene with
// its roles' models (the guide's species, the hero composited as in the
// world, the warden's stand-in), the entering actors take their live poses (the idle
// from a random point of it), the three lines come with the guide a Vessk
// hero gets (Bram), the warden (who waves a second into her line) and the
// hero, the voiced ones with their voices and the first and last with
// their mood music, each in the chat; the server hears it ended unskipped.
TEST(MainPlayScenesTest, TheGameServersDialogueScenePlaysItsLinesWithTheirVoicesAndItsEndIsReported) {
    const std::string& out = DefaultRoadOutput();
    std::string missing;
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"vl2-login-server: dialogue scene 27 started (523)\n",
                                   "Vl2: the cinematic loads from file 286874\n",
                                   "Vl2: dialogue role 2: the model of its species\n",
                                   "Vl2: dialogue role 0: the composited character of Tamsin\n",
                                   "Vl2: dialogue role 3: the stand-in model\n",
                                   "Vl2: dialogue mood music Music.Mood.Calm on\n",
                                   "Vl2: dialogue pose idle on channel 1 from ",
                                   "Vl2: dialogue look-at toward the other actor\n", "Vl2: dialogue voice 4210\n",
                                   "Vl2: dialogue line Bram the Miller: You came. The mill road is not safe tonight.\n",
                                   "Vl2: dialogue line Warden: Wolves by the river. Keep to the lanterns.\n",
                                   "Vl2: dialogue gesture wave on channel 4\n",
                                   "Vl2: dialogue mood music Music.Mood.Calm off\n",
                                   "Vl2: dialogue mood music Music.Mood.Heroic on\n", "Vl2: dialogue voice 4212\n",
                                   "Vl2: dialogue line Tamsin: Then I will walk it with a lantern.\n",
                                   "Vl2: view vara_cinema_story -> gameplay\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
    // The server's line about the end comes from another process: it may
    // print before or after the client has left the scene.
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"Vl2: dialogue line Tamsin: Then I will walk it with a lantern.\n",
                                   "vl2-login-server: 174 skipped 0\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
    EXPECT_EQ(out.find("Vl2: dialogue line Ranger Ilse"), std::string::npos);
}

// The hero's look-at in the dialogue scene turns its head to the guide
// beside it: the two stand side by side facing the camera, so the head
// (through the spine and the neck) turns well away from where the body
// faces, toward the guide, and not past it.
TEST(MainPlayScenesTest, TheDialoguesLookAtTurnsTheHerosHeadTowardTheOtherActor) {
    const std::string& out = DefaultRoadOutput();
    const size_t at = out.find("Vl2: dialogue head turned ");
    ASSERT_NE(at, std::string::npos) << out;
    float degrees = 0;
    ASSERT_EQ(std::sscanf(out.c_str() + at, "Vl2: dialogue head turned %f degrees toward the other actor", &degrees),
              1);
    EXPECT_GT(degrees, 20.0f);
    EXPECT_LT(degrees, 90.0f);
}

// The game server's miller hears the tour's greeting and talks with the
// player: the conversation window shows his line, his name and his
// portrait's art with two answers (the dump's frame tree); the tour's click
// on the first answer goes back byte for byte (177: conversation 7, answer
// 1), the next line asks 250 coin for a lantern and the tour takes the free
// answer (4), the last is the party's vote (6); the server then ends the
// conversation, and every end goes back (178).
TEST(MainPlayScenesTest, TheMillersConversationShowsItsLinesAndSendsTheAnswersAndItsEnd) {
    const std::string& out = DefaultRoadOutput();
    std::string missing;
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"vl2-login-server: Bram the Miller opens conversation 7: its first line, timed, with "
                                   "two answers\n",
                                   "text=\"The mill road is dangerous after dark.\"",
                                   "materials L0:s2 197434\n", "text=\"Bram the Miller\"",
                                   "text=\"I will walk it with a lantern.\"", "text=\"Is there another way?\"",
                                   "vl2-login-server: the game server got 177 (4 bytes): b1000701: answer 1 in "
                                   "conversation 7\n",
                                   "vl2-login-server: the game server got 177 (4 bytes): b1000704: answer 4 in "
                                   "conversation 7\n",
                                   "vl2-login-server: the game server got 177 (4 bytes): b1000706: answer 6 in "
                                   "conversation 7\n",
                                   "vl2-login-server: the party's vote is counted and the conversation ended (554)\n",
                                   "vl2-login-server: the game server got 178 (3 bytes): b20007: conversation 7 ended\n",
                                   "Vl2: Exit was chosen on the game menu: the client ends\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
}

// The guild's emblem changes while its player plays (the game server's 652
// after the player's first chat line): the guild's word reaches the views of
// the characters playing for it, which take the new emblem.
TEST(MainPlayScenesTest, TheGuildsEmblemChangeDuringTheTourReachesItsCharactersViews) {
    const std::string& out = DefaultRoadOutput();
    std::string missing;
    EXPECT_NE(MainTestMissingFrom(out,
                          {"vl2-login-server: the hero's emblem guild sent\n",
                           "vl2-login-server: the guild's emblem changed to a gold shield (652)\n",
                           "Vl2: guild 4E696768-7400-5761-7463-680000000108's emblem changed: "},
                          &missing),
              std::string::npos)
        << missing << "\n" << out;
    // The hero's and the bard's.
    EXPECT_NE(out.find("'s emblem changed: 2 characters' views show it\n"), std::string::npos) << out;
}

// The game server names the hero's guild as the owner of the container (a
// gadget, 617) and later of the pelt on the ground (an item agent, 709):
// each view's model takes that guild's emblem.
TEST(MainPlayScenesTest, TheContainerAndThePeltOfTheHerosGuildTakeItsEmblem) {
    const std::string& out = DefaultRoadOutput();
    std::string missing;
    EXPECT_NE(MainTestMissingFrom(out,
                          {"vl2-login-server: the container's owner guild sent (617)\n",
                           "Vl2: the gadget of agent 70 takes the emblem of its guild "
                           "4E696768-7400-5761-7463-680000000108\n"},
                          &missing),
              std::string::npos)
        << missing << "\n" << out;
    EXPECT_NE(MainTestMissingFrom(out,
                          {"vl2-login-server: the pelt's owner guild sent (709)\n",
                           "Vl2: the item of agent 76 takes the emblem of guild "
                           "4E696768-7400-5761-7463-680000000108\n"},
                          &missing),
              std::string::npos)
        << missing << "\n" << out;
}

// The hero comes in wearing the starter chest in the two dyes its creation
// picked (the create request's, 713's dye ids: ochre and crimson), and the game server changes his armour mid-game: the
// chest comes off and his shirt is painted again, goes on again, and is
// dyed anew, which repaints the piece alone.
TEST(MainPlayScenesTest, TheHerosChestComesOffGoesOnAndIsDyedAnewMidGame) {
    const std::string& out = DefaultRoadOutput();
    std::string missing;
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"vl2-login-server: the hero's inventory and its starter chest, in its creation's "
                                   "dyes 34 31 0 0,",
                                   "Vl2: the hero's composite wears armour piece 0a4ca81c8b490693, 2 of its channels dyed",
                                   "vl2-login-server: the hero's starter chest taken off (236)\n",
                                   "Vl2: the hero is composited: painted in frame ",
                                   "vl2-login-server: the hero's starter chest sent again and equipped in slot 2 (713, 214)\n",
                                   "Vl2: the hero's composite wears armour piece 0a4ca81c8b490693, 2 of its channels dyed",
                                   "Vl2: the hero is composited: painted in frame ",
                                   "vl2-login-server: the hero's starter chest dyed crimson and moss (707)\n",
                                   "Vl2: the hero's armour piece 0a4ca81c8b490693 takes its new dyes",
                                   "Vl2: the hero is composited: painted in frame "},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
}

// Two guards come up beside the hero mid-game, creatures of the species that
// looks like the composite data's "guard" variant: the first paints the
// variant's pair at half resolution (the high-resolution character textures
// are off), and the second wears that pair as it is.
TEST(MainPlayScenesTest, TwoGuardsOfOneLookWearOnePairPaintedOnceAtHalfResolution) {
    const std::string& out = DefaultRoadOutput();
    std::string missing;
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"vl2-login-server: two guards of the guards' species (56) sent ahead of the hero (28, 37)\n",
                                   "Vl2: two characters of appearance variant 00000000004906a7 share one painted pair "
                                   "(512 x 512, half resolution)\n",
                                   "Vl2: a character of an appearance variant is composited: its pair painted in frame "},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
}

// The hero plays a Ranger whose pet is out beside it as the map loads: the
// map is played all the same, and the pet bar commands the pet, whose
// attack and mode the game server hears (the attack names the target when
// the tour's selection has come by then, else none).
TEST(MainPlayScenesTest, AHeroWithItsPetOutEntersTheMapAndCommandsThePet) {
    const std::string& out = DefaultRoadOutput();
    std::string missing;
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"vl2-login-server: the hero's pet Rex sent out beside it (agent 53), Fang in its kennel\n",
                                   "Vl2: map loader STATE_AGENT_STREAM after ", "Vl2: map loader STATE_READY after ",
                                   "Vl2: view vara_load -> gameplay\n",
                                   "vl2-login-server: the pet command 0 at agent ",
                                   "vl2-login-server: the pet mode 1\n",
                                   "vl2-login-server: a pet swap (forced 0)\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
}

// A right click on the pet's frame opens the pet menu where the button was
// let go; its one entry opens the kennel, and the menu goes with the choice
// (the next dump has no entry).
TEST(MainPlayScenesTest, ARightClickOnThePetsFrameOpensThePetMenuWhoseEntryOpensTheKennel) {
    const std::string& out = DefaultRoadOutput();
    const size_t entry = out.find(" text=\"Kennel\"");
    ASSERT_NE(entry, std::string::npos) << out;
    const size_t opened = out.find("Vl2: the kennel opens\n", entry);
    ASSERT_NE(opened, std::string::npos) << out;
    const size_t dump = out.find("Vl2: the tour's dump of the current scene:\n", opened);
    ASSERT_NE(dump, std::string::npos) << out;
    const size_t end = out.find("\nVl2: ", dump + 1);
    EXPECT_EQ(out.substr(dump, end - dump).find(" text=\"Kennel\""), std::string::npos) << out.substr(dump, end - dump);
}

// The kennel's key (UiKennel, K) opens the kennel the pet menu opened before
// it, and closes it again: in the kennel the companion chosen for slot 1 and
// the rename reach the game server as sent, and the server's companion
// unlock after the rename brings the companion notice, whose No closes it.
TEST(MainPlayScenesTest, TheKennelsKeyOpensTheKennelWhoseCompanionAndRenameReachTheServerWhichUnlocksACompanion) {
    const std::string& out = DefaultRoadOutput();
    std::string missing;
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"Vl2: the kennel opens\n", "Vl2: the kennel closes\n", "Vl2: the kennel opens\n",
                                   "vl2-login-server: the companion 2 for pet slot 1 (bytes 54000102)\n",
                                   "Vl2: the pet rename dialog opens\n",
                                   "vl2-login-server: the rename of pet slot 0 to \"Ford\" "
                                   "(bytes 55000046006f00720064000000)\n",
                                   "vl2-login-server: the companion 3 (Moss) unlocked for the hero\n",
                                   "Vl2: the companion notice opens\n", "Vl2: the companion notice closes\n",
                                   "Vl2: the kennel closes\n", "vl2-login-server: a pet swap (forced 0)\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
}

// The tour loots a second sword after the weapon swap (the server tells the
// selected set, the spear's); the server registers the shrine where the
// hero stands, which the world map takes up, and then takes it out of use.
TEST(MainPlayScenesTest, TheToursLootedSwordAndTheShrineOnTheCompassComeFromTheServer) {
    const std::string& out = DefaultRoadOutput();
    std::string missing;
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"vl2-login-server: a sword to loot sent beside weapon set 5, its loot window opened",
                                   "Vl2: loot: lootable 8 opens with 1 item, 0 currencies and 0 coins\n",
                                   "Vl2: the loot window opens\n", "Vl2: the loot window closes\n",
                                   "vl2-login-server: the shrine 9103 registered by the hero (880)\n",
                                   "Vl2: the world map adds the shrine (",
                                   "vl2-login-server: the shrine 9103 out of use (882)\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
}

// What a player sees of the kennel, a looted weapon and a waypoint, read
// back from the device: the kennel its key opened, with Rex's and Fang's
// portraits and Rex's details; the sword the server lays out to loot
// hovered in the loot window, its tooltip beside the tooltip of the sword
// the hero holds; and the shrine the server registers where the hero
// stands, hovered at the compass's middle. Hovering the compass reveals its
// controls, which take a strip off the map's bottom and so move its middle
// (the hero's place) out of the pointer's reach: the pointer goes to the
// middle again once the reveal has settled.
TEST(MainPlayScenesTest, TheKennelByItsKeyALootedSwordBesideTheEquippedOneAndAWaypointLookAsTheirGoldens) {
    std::vector<ContentSetFile> play;
    ASSERT_TRUE(ContentSetPlayFiles(GeneratedMap(), &play));
    // The map's folder holds the world's and the interface's art.
    play.insert(play.end(), Generated().sounds.begin(), Generated().sounds.end());
    CTestTempFolder folder;
    const std::string shot = folder.Path() + "/road.png";
    const std::string tour = folder.Path() + "/kennel.txt";
    MainTestWriteFile(tour, "wait screen char_select\nclick frame 6\nwait view gameplay\nwait controlled\n"
                            "wait frame 22/100001\nclick frame 22/100001/4\nwait frame 22/100001 closed\n"
                            "wait dialog loot\nkey Escape\nwait dialog loot closed\nwait ms 1500\nkey K\nwait dialog 49\nwait ms 800\nshot kennel\nkey K\n"
                            "wait dialog 49 closed\nkey Return\ntext \"/weapons\"\nkey Return\nwait ms 800\n"
                            "key Return\ntext \"/spoils\"\nkey Return\nwait ms 800\n"
                            "move frame 300105/1/10\nwait ms 1500\nshot loot-sword\nmove 50% 40%\nkey Escape\n"
                            "wait dialog loot closed\nkey Return\ntext \"/shrine\"\nkey Return\nwait ms 800\n"
                            "move frame 11/84017664\nwait compass revealed\nmove frame 11/84017664\nwait ms 1500\n"
                            "where frame 11/84017696\nshot waypoint\nquit\n");
    const PlayRun run = RunPlay(play, {},
                                {"gl",
                                 {},
                                 {{"VL_RUN_TOUR", tour},
                                  {"VL_RUN_SCREENSHOT", shot},
                                  {"VL_RUN_DUMP", "0"},
                                  {"EGL_PLATFORM", "surfaceless"},
                                  {"SDL_AUDIODRIVER", "nosuchdriver"}},
                                 true});
    ASSERT_EQ(run.code, 0) << run.out;
    std::string missing;
    EXPECT_NE(MainTestMissingFrom(run.out,
                                  {"Vl2: the loot window closes\n", "Vl2: the kennel opens\n",
                                   "Vl2: the kennel closes\n",
                                   "Vl2: loot: lootable 8 opens with 1 item, 0 currencies and 0 coins\n",
                                   "Vl2: the loot window opens\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << run.out;
    // The shrine's tooltip (the compass's child 0x05020220) where the tour
    // found it: its place moves by a pixel from run to run.
    const std::string where = "Vl2: the tour's frame 11/84017696 is at ";
    const size_t at = run.out.find(where);
    ASSERT_NE(at, std::string::npos) << run.out;
    int tip[4] = {};
    ASSERT_EQ(std::sscanf(run.out.c_str() + at + where.size(), "%d %d %d %d", &tip[0], &tip[1], &tip[2], &tip[3]), 4);
    const struct {
        const char* name;
        int x, y, width, height;
    } cases[] = {
        // The kennel's dialog: its portraits down the left, Rex's details.
        {"kennel", 352, 128, 496, 500},
        // The two tooltips over the loot window.
        {"loot-sword", 64, 356, 470, 240},
        // The shrine's tooltip beside the compass: its name, its cost of 80
        // coins (the base of 20 at level 1) and its map, over the compass
        // with its controls in (the pointer rests on the revealed map).
        {"waypoint", tip[0], tip[1], tip[2] - tip[0], tip[3] - tip[1]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.Path() + "/road-" + c.name + ".png";
        TestImage image;
        ASSERT_TRUE(TestReadPng(path, &image)) << run.out;
        ASSERT_EQ(image.width, 1024);
        ASSERT_EQ(image.height, 768);
        EXPECT_TRUE(TestMatchesGolden(image.Crop(c.x, c.y, c.width, c.height),
                                      std::string(VL_MAIN_GOLDENS) + "/vl2-world-" + c.name + ".png", 24, 0.03,
                                      "/tmp/vl-vl2-world-" + std::string(c.name) + "-seen.png"));
    }
}

// The agent debug tour (tools/tour-agent-debug.txt) as a developer plays
// it: the game server makes the player a game master, whose mode and T key
// turn the development flag on; the Wolf, once selected, gets its floater,
// whose "+" opens its panels, and the AI panel's own "+" opens its drop
// lists and asks the server for the AI debug feed. Each step waits for the
// frame it clicks or shows, so a floater that never comes or never opens
// ends the tour before its close; the clicks follow the floater as the
// Wolf walks, however slow the frames.
TEST(MainPlayScenesTest, TheAgentDebugTourExpandsTheWolfsFloaterAndAsksForTheAiFeed) {
    std::vector<ContentSetFile> play;
    ASSERT_TRUE(ContentSetPlayFiles(GeneratedMap(), &play));
    play.insert(play.end(), Generated().sounds.begin(), Generated().sounds.end());
    CTestTempFolder folder;
    const PlayRun run = RunPlay(play, {},
                                {"gl",
                                 {},
                                 {{"VL_RUN_TOUR", std::string(VL_SOURCE_DIR) + "/tools/tour-agent-debug.txt"},
                                  {"VL_RUN_SCREENSHOT", folder.Path() + "/road.png"},
                                  {"VL_RUN_DUMP", "0"},
                                  {"EGL_PLATFORM", "surfaceless"},
                                  {"SDL_AUDIODRIVER", "nosuchdriver"}},
                                 true,
                                 // The Wolf's expanded floater reaches below a 768-row screen.
                                 "1600x1000"});
    ASSERT_EQ(run.code, 0) << run.out;
    std::string missing;
    EXPECT_NE(MainTestMissingFrom(run.service,
                                  {"the client sends the command /gamemaster (176)\n",
                                   "the client sends the command /.intel debug floaters (176)\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << run.service;
    EXPECT_NE(run.out.find(TOUR_CLOSES), std::string::npos) << run.out;
    for (const char* name : {"agent-debug-collapsed", "agent-debug-expanded", "agent-debug-ai"}) {
        TestImage image;
        EXPECT_TRUE(TestReadPng(folder.Path() + "/road-" + name + ".png", &image)) << name << "\n" << run.out;
    }
}

// The fight on the battlefield (map 43, of another mode than the Coast's
// open world), as tools/tour-death-breakdown.txt plays it: the game server's
// five hits on the hero (the Wolf's Bleeding twice and its bite, the
// Warden's Flare and Bleeding) fill the damage log, the defeat brings the
// downed bar's button, and its click opens the death breakdown on its top
// skills: Flare's 200 damage of one hit over Bleeding's 110 of three (the
// bite names no skill). The drop list's other types follow: the hits in
// their order, then each attacker's skills; each page as the player sees
// it, read back from the device.
TEST(MainPlayScenesTest, TheBattlefieldsDefeatOpensTheDeathBreakdownWithTheServersHitsOnEachDisplayType) {
    std::vector<ContentSetFile> play;
    ASSERT_TRUE(ContentSetPlayFiles(GeneratedMap(), &play));
    play.insert(play.end(), Generated().sounds.begin(), Generated().sounds.end());
    CTestTempFolder folder;
    const PlayRun run = RunPlay(play, {"--map", "43"},
                                {"gl",
                                 {},
                                 {{"VL_RUN_TOUR", std::string(VL_SOURCE_DIR) + "/tools/tour-death-breakdown.txt"},
                                  {"VL_RUN_SCREENSHOT", folder.Path() + "/road.png"},
                                  {"VL_RUN_DUMP", "0"},
                                  {"EGL_PLATFORM", "surfaceless"},
                                  {"SDL_AUDIODRIVER", "nosuchdriver"}},
                                 true});
    ASSERT_EQ(run.code, 0) << run.out;
    std::string missing;
    EXPECT_NE(MainTestMissingFrom(run.service,
                                  {"the Wolf and the Warden land 5 hits on the hero (69, event 36)\n",
                                   "the hero is defeated\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << run.service;
    EXPECT_NE(MainTestMissingFrom(run.out,
                                  {"Vl2: the death breakdown holds 5 hits\n", "Vl2: the death breakdown opens\n",
                                   "Vl2: the death breakdown shows display type 1: 2 lines\n",
                                   "Vl2: the death breakdown shows display type 0: 4 lines\n",
                                   "Vl2: the death breakdown shows display type 2: 3 lines\n",
                                   "Vl2: the death breakdown shows display type 1: 2 lines\n",
                                   "Vl2: the tour closes the game\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << run.out;
    // The dialog's place is the dialog manager's, which the other windows
    // the server opens beside it (the loot window, the map's entry notice)
    // may move by a few rows: each page is compared where it matches best.
    for (const char* name : {"top-skills", "hit-sequence", "by-attacker"}) {
        SCOPED_TRACE(name);
        TestImage image;
        ASSERT_TRUE(TestReadPng(folder.Path() + "/road-" + name + ".png", &image)) << run.out;
        ASSERT_EQ(image.width, 1024);
        ASSERT_EQ(image.height, 768);
        const std::string golden = std::string(VL_MAIN_GOLDENS) + "/vl2-world-death-breakdown-" + name + ".png";
        TestImage expected;
        int rows = 0;
        if (TestReadPng(golden, &expected)) {
            double best = 2;
            for (int dy = -24; dy <= 24; ++dy)
                if (const double share = TestImageDifference(image.Crop(240, 135 + dy, 565, 400), expected, 24);
                    share < best)
                    best = share, rows = dy;
        }
        EXPECT_TRUE(TestMatchesGolden(image.Crop(240, 135 + rows, 565, 400), golden, 24, 0.03,
                                      "/tmp/vl-vl2-world-death-breakdown-" + std::string(name) + "-seen.png"));
    }
}

// A new display mode chosen on the graphics page stays only when the player
// keeps it in time: the tour keeps the windowed full screen (mode 2), then
// lets the confirmation of a window (mode 0) run out, which puts the
// windowed full screen back.
TEST(MainPlayScenesTest, TheToursNewDisplayModeIsKeptOnceAndRevertedWhenItsConfirmationRunsOut) {
    const std::string& out = DefaultRoadOutput();
    std::string missing;
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"Vl2: options: graphics: display mode 2, 0 x 0, 0 Hz\n",
                                   "Vl2: options: graphics: display mode to keep within 15 s\n",
                                   "Vl2: options: graphics: display mode kept\n",
                                   "Vl2: options: graphics: display mode 0, 0 x 0, 0 Hz\n",
                                   "Vl2: options: graphics: display mode to keep within 15 s\n",
                                   "Vl2: options: graphics: display mode 2, 0 x 0, 0 Hz\n",
                                   "Vl2: options: graphics: display mode reverted\n", "Vl2: the tour is at its end\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
    EXPECT_EQ(out.find("Vl2: options: graphics: display mode refused"), std::string::npos) << out;
}

// A Delvane's entrance the game server offers opens the launcher (dialog
// 33), whose enter button sends the join of the offer's group with the
// chosen scale (225), and closes it.
TEST(MainPlayScenesTest, TheToursDelvaneEntranceOpensTheLauncherWhoseEnterSendsTheJoinWithItsScale) {
    const std::string& out = DefaultRoadOutput();
    std::string missing;
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"vl2-login-server: a Delvane's offer of group 7 sent (678, 677, 679)\n",
                                   "Vl2: the Delvane launcher opens\n",
                                   "vl2-login-server: the client enters the Delvane at scale 1 with team 0: "
                                   "e10007340101000000000000000000000000000000000000000000000000000000000000000000000000 (225)\n",
                                   "Vl2: the Delvane launcher closes\n", "Vl2: the tour is at its end\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
}

// With the played map a Delvane's (the content server's VL_CONTENT_DELVANE_MAP)
// the game server's instance information brings up the infinite dungeon's
// manager: the run's scale and score reach the HUD's status panel, and the
// run's score breakdown opens the score summary. The default road's map is
// none, and says nothing of a Delvane.
TEST(MainPlayScenesTest, OnADelvanesMapTheRunReachesTheHudAndItsBreakdownOpensTheSummary) {
    const CTestTempFolder folder;
    const std::string tour = folder.Path() + "/tour.txt";
    MainTestWriteFile(tour,
                      "wait screen char_select\nclick frame 6\nwait screen gameplay\nwait controlled\nwait ms 500\n"
                      "key Return\ntext \"/delvanerun\"\nkey Return\nwait ms 1000\n"
                      "key Return\ntext \"/delvaneend\"\nkey Return\nwait dialog 34\nwait ms 500\nquit\n");
    std::string out;
    {
        CRunScriptEnvironment env;
        env.Set("VL_RUN_SECONDS", std::to_string(TestScaledMs(180000) / 1000).c_str());
        env.Set("VL_RUN_CINEMATIC", "0");
        env.Set("VL_RUN_TOUR", tour.c_str());
        env.Set("VL_CONTENT_DELVANE_MAP", "1");
        out = TestCommandOutput("bash " + std::string(VL_RUN_SCRIPT) + " 2>&1; echo \"exit $?\"");
    }
    std::string missing;
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"Vl2: Delvane: not in the hub, run level 0, score 0, season running\n",
                                   "vl2-login-server: a Delvane run at scale 3 with 1250 points sent (701, 695, 697)\n",
                                   "Vl2: Delvane: not in the hub, run level 3, score 1250, season running\n",
                                   "vl2-login-server: the Delvane run's score breakdown sent (698)\n",
                                   "vl2-login-server: the hero's Delvane season progress sent: best 15, 9 points (250)\n",
                                   "Vl2: Delvane: the run's score breakdown arrived, the summary opens\n",
                                   "Vl2: the Delvane score summary opens\n", "exit 0"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
    EXPECT_EQ(DefaultRoadOutput().find("Vl2: Delvane: not in the hub"), std::string::npos);
}

// With the played map the Delvane hub as well (VL_CONTENT_DELVANE_HUB: the
// Delvane's entrance leads to it), the game server's instance information
// puts the hub's button on the HUD, which opens and closes the Delvane
// dialog; the hub's window the server opens is the hub adjuster, whose
// enter button sends the hub's new scale (224) and closes it.
TEST(MainPlayScenesTest, InTheDelvaneHubTheHudButtonTogglesTheDialogAndTheServersWindowAdjustsTheHub) {
    const CTestTempFolder folder;
    const std::string tour = folder.Path() + "/tour.txt";
    MainTestWriteFile(tour,
                      "wait screen char_select\nclick frame 6\nwait screen gameplay\nwait controlled\nwait ms 500\n"
                      "key Return\ntext \"/delvanehub\"\nkey Return\nwait dialog 32\nwait ms 400\n"
                      "click frame 300082/1/0/1\nwait dialog 32 closed\n"
                      "click frame 21/0\nwait dialog 18\nwait ms 400\nclick frame 21/0\nwait dialog 18 closed\n"
                      "wait ms 300\nquit\n");
    std::string out;
    {
        CRunScriptEnvironment env;
        env.Set("VL_RUN_SECONDS", std::to_string(TestScaledMs(180000) / 1000).c_str());
        env.Set("VL_RUN_CINEMATIC", "0");
        env.Set("VL_RUN_TOUR", tour.c_str());
        env.Set("VL_CONTENT_DELVANE_MAP", "1");
        env.Set("VL_CONTENT_DELVANE_HUB", "1");
        out = TestCommandOutput("bash " + std::string(VL_RUN_SCRIPT) + " 2>&1; echo \"exit $?\"");
    }
    std::string missing;
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"vl2-login-server: the Delvane hub named and its adjuster opened (701, 424)\n",
                                   "Vl2: the game server opens window 6\n", "Vl2: the Delvane hub adjuster opens\n",
                                   "Vl2: Delvane: in the hub, run level 0, score 0, season running\n",
                                   "vl2-login-server: the client has the Delvane hub lead to scale 1 with team 0: "
                                   "e00001000000000000000000000000000000000000 (224)\n",
                                   "Vl2: the Delvane hub adjuster closes\n", "Vl2: the Delvane dialog opens\n",
                                   "Vl2: the Delvane dialog closes\n", "exit 0"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
}

// On a map with flag 11 (the played map made a Delvane's) the HUD's travel
// button shows, without its second button; the default road's public map
// has nothing to leave.
TEST(MainPlayScenesTest, OnAnInstanceMapTheTravelButtonShowsAndOnThePublicMapItDoesNot) {
    const CTestTempFolder folder;
    const std::string tour = folder.Path() + "/tour.txt";
    MainTestWriteFile(tour, "wait screen char_select\nclick frame 6\nwait screen gameplay\nwait controlled\n"
                            "wait ms 1500\nkey Return\ntext \"/redirect\"\nkey Return\nwait ms 1500\nquit\n");
    std::string out;
    {
        CRunScriptEnvironment env;
        env.Set("VL_RUN_SECONDS", std::to_string(TestScaledMs(180000) / 1000).c_str());
        env.Set("VL_RUN_CINEMATIC", "0");
        env.Set("VL_RUN_TOUR", tour.c_str());
        env.Set("VL_CONTENT_DELVANE_MAP", "1");
        out = TestCommandOutput("bash " + std::string(VL_RUN_SCRIPT) + " 2>&1; echo \"exit $?\"");
    }
    std::string missing;
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"Vl2: the travel button shows\n",
                                   // The played map is public (type 5): the way back names it, not
                                   // the configured default map.
                                   "Vl2: the travel button leads back to map " +
                                       std::to_string(CONTENT_SET_PLAY_MAP_ID) + " (name text " +
                                       std::to_string(CONTENT_SET_TEXT_LABEL_COAST) + ")\n",
                                   "vl2-login-server: the instance redirects the player in 65 s (799)\n", "exit 0"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
    // The mission context holds no travel (no message carries one): the
    // exit button stands alone.
    EXPECT_EQ(out.find("Vl2: the travel button shows travel"), std::string::npos) << out;
    EXPECT_EQ(DefaultRoadOutput().find("Vl2: the travel button"), std::string::npos);
}

// With the played map in the marked region the gameplay scene makes the
// mode's reduced HUD in the combat HUD's place: six full hearts of the
// hero's health and the lives and orbs counters (the game server's three
// lives, and the seven orbs it gives the hero there), no experience bar; the
// default road's map lies outside the region.
TEST(MainPlayScenesTest, InTheMarkedRegionTheModeHudTakesTheCombatHudsPlace) {
    const CTestTempFolder folder;
    const std::string tour = folder.Path() + "/tour.txt";
    MainTestWriteFile(tour, "wait screen char_select\nclick frame 6\nwait screen gameplay\nwait controlled\n"
                            "wait ms 1000\nquit\n");
    std::string out;
    {
        CRunScriptEnvironment env;
        env.Set("VL_RUN_SECONDS", std::to_string(TestScaledMs(180000) / 1000).c_str());
        env.Set("VL_RUN_CINEMATIC", "0");
        env.Set("VL_RUN_TOUR", tour.c_str());
        env.Set("VL_CONTENT_MARKED_REGION", "1");
        out = TestCommandOutput("bash " + std::string(VL_RUN_SCRIPT) + " 2>&1; echo \"exit $?\"");
    }
    std::string missing;
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"vl2-login-server: the hero's 7 orbs sent to its bags (721, 202)\n",
                                   "Vl2: view vara_load -> gameplay\n",
                                   "Vl2: the HUD: the mode HUD shows 6 of 6 hearts, with the lives and orbs counters (3 lives, 7 orbs)\n",
                                   "exit 0"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
    EXPECT_EQ(out.find("Vl2: the HUD: the experience bar"), std::string::npos) << out;
    EXPECT_EQ(DefaultRoadOutput().find("Vl2: the HUD: the mode HUD"), std::string::npos);
}

// Ctrl and the right button on a skill bar slot make it the auto slot, and
// again take it back: the game server hears the slot, then -1 (145).
TEST(MainPlayScenesTest, TheToursCtrlRightClicksOnFlaresSlotSetAndClearTheAutoSlotThatTheGameServerHears) {
    const std::string& out = DefaultRoadOutput();
    const size_t set = out.find("vl2-login-server: the client makes slot 2 its auto slot (145)\n");
    ASSERT_NE(set, std::string::npos) << out;
    EXPECT_NE(out.find("vl2-login-server: the client makes slot -1 its auto slot (145)\n", set), std::string::npos)
        << out;
}

// Slot 2's choice button opens its flyout; a pick of Brace, then of Flare
// again, goes to the game server (144), whose answer puts each in the slot.
TEST(MainPlayScenesTest, TheToursSkillChoiceOnFlaresSlotEquipsBraceThenFlareAsTheGameServerHears) {
    const std::string& out = DefaultRoadOutput();
    const size_t brace = out.find("vl2-login-server: the client equips skill 8 in slot 2, locale 0 (144)");
    ASSERT_NE(brace, std::string::npos) << out;
    EXPECT_NE(out.find("vl2-login-server: the client equips skill 3 in slot 2, locale 0 (144)", brace), std::string::npos)
        << out;
}

// The HUD follows the game server's news as the player sees it: the hit's
// experience heads the bar for 150, the revival's death penalty brings the
// icon and its tint, the achievement's 400 fly in as a spark at level 2
// and land in the bar.
TEST(MainPlayScenesTest, TheHudsExperienceBarAndDeathPenaltyIconFollowTheServersGainsAndTheDefeat) {
    const std::string& out = DefaultRoadOutput();
    const std::string hud = "Vl2: the HUD: the experience bar heads for ";
    std::string missing;
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"vl2-login-server: the hero gains 150 experience (155), 150 in all\n",
                                   hud + "150 (0 in flight), level 1; death penalty level ",
                                   "vl2-login-server: the hero heals 200 (186), its endurance refills (175), death "
                                   "penalty level 1 (168)\n",
                                   hud + "150 (0 in flight), level 1; death penalty level 1, tinted\n",
                                   hud + "150 (400 in flight), level 2; death penalty level 1, tinted\n",
                                   hud + "550 (0 in flight), level 2; death penalty level 1, tinted\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
}

// The game server drops the game under the player who typed /drop: back at
// character selection the lost game's prompt counts its three seconds, its
// Reconnect (the root's child 7: dialog, page, first button), clicked once
// the count is over, plays the character again, and the player is back in
// the world with the bar and the icon started anew.
TEST(MainPlayScenesTest, ALostGameIsReconnectedFromTheCountingPromptAndPlayedOn) {
    const CTestTempFolder folder;
    const std::string tour = folder.Path() + "/tour.txt";
    MainTestWriteFile(tour, "wait screen char_select\nclick frame 6\nwait screen gameplay\nwait controlled\n"
                            "wait ms 500\nkey Return\ntext \"/drop\"\nkey Return\nwait view char_select\n"
                            "wait ms 3500\nclick frame /7/1/3\nwait screen gameplay\nwait controlled\nwait ms 500\n"
                            "quit\n");
    std::string out;
    {
        CRunScriptEnvironment env;
        env.Set("VL_RUN_SECONDS", std::to_string(TestScaledMs(180000) / 1000).c_str());
        env.Set("VL_RUN_CINEMATIC", "0");
        env.Set("VL_RUN_TOUR", tour.c_str());
        out = TestCommandOutput("bash " + std::string(VL_RUN_SCRIPT) + " 2>&1; echo \"exit $?\"");
    }
    std::string missing;
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"vl2-login-server: the client sends the command /drop (176)\n",
                                   "vl2-login-server: the game server drops the connection under the player\n",
                                   "Vl2: view gameplay -> char_select\n", "Vl2: reconnect: Hero plays again\n",
                                   "Vl2: view char_select -> vara_load\n", "Vl2: view vara_load -> gameplay\n",
                                   "Vl2: the HUD: the experience bar heads for 0 (0 in flight), level 1; death "
                                   "penalty level 0\n",
                                   "Vl2: the tour closes the game\n", "exit 0"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
    // The prompt takes the error box's place.
    EXPECT_EQ(out.find("Vl2: an error box (code 7)"), std::string::npos) << out;
}

TEST(MainPlayScenesTest, TheRunCommandsTourJoinsLoadsTheMapWalksAndEnds) {
    const std::string& out = DefaultRoadOutput();
    std::string missing;
    EXPECT_NE(MainTestMissingFrom(out,
                          {"Vl2: drawing on the null graphics device (1920x1080)\n",
                           "Vl2: the content's map table names 2 maps\n",
                           // Linux has neither a keyboard display manager nor a lighting library.
                           "Vl2: the keyboard display and the hardware lighting are absent\n",
                           "Vl2: the game's texts are in English\n",
                           "Vl2: character Tamsin played from the character-select screen (3 of 3)\n",
                           "Vl2: playing Tamsin\n", "Vl2: travelling to map 10\n",
                           "Vl2: view char_select -> vara_load\n",
                           "Vl2: map loader STATE_LOAD_MANIFEST after ", "Vl2: joined the game server\n",
                           "Vl2: map loader STATE_MAP_STREAM after ",
                           "Vl2: the character moves under movement settings 1\n",
                           "Vl2: map loader STATE_AGENT_STREAM after ",
                           "Vl2: map loader STATE_READY after ", "Vl2: view vara_load -> gameplay\n",
                           "Vl2: advance markers: ViewAdvance, ", "Vl2: view vara_map_cinematic -> gameplay\n",
                           "Vl2: camera at (", "Vl2: the character moves from (0.0, 0.0, ",
                           "Vl2: the character stops at (", "Vl2: Exit was chosen on the game menu: the client ends\n",
                           "exit 0"},
                          &missing),
              std::string::npos)
        << missing << "\n" << out;
    // The selected character stands on the select screen as its composited
    // character, built from its summary.
    EXPECT_NE(out.find("Vl2: the character-select screen stands Hero as a composited character\n"), std::string::npos)
        << out;
    // The game pad's left stick walks the character as the keys do.
    EXPECT_NE(MainTestMissingFrom(out,
                          {"Vl2: the tour walks with the game pad's left stick\n", "Vl2: the character moves from (",
                           "Vl2: the character stops at ("},
                          &missing),
              std::string::npos)
        << missing << "\n" << out;
    // The interface follows the view: each scene's first frame is printed
    // (its tree, then the frame's draw list, before any text has come), and
    // once the character-select screen is on the screen with its texts it
    // is printed again (now it draws); the tour plays from it only then.
    // The screen comes again after the creation, and the new character is
    // played from it.
    EXPECT_NE(MainTestMissingFrom(out,
                          {"Vl2: view char_select_load -> char_select\n", "Vl2: the char_select scene's first frame:\n",
                           " TCtlInstance (0,0)-(1920,1080)", "\ndraw list: 1 commands, 0 models\n  viewport 1 ",
                           "Vl2: the char_select screen is on the screen after ", "\n  draw ",
                           "Vl2: a new character is made on the character-create screen\n",
                           "Vl2: view char_create -> char_select\n", "Vl2: the char_select scene's first frame:\n",
                           "Vl2: the char_select screen is on the screen after ",
                           "Vl2: character Tamsin played from the character-select screen (3 of 3)\n",
                           "Vl2: view char_select -> vara_load\n",
                           "Vl2: the vara_load scene's first frame:\n", " TCtlInstance (0,0)-(1920,1080)", "\ndraw list: ",
                           "Vl2: view vara_load -> gameplay\n", "Vl2: the gameplay scene's first frame:\n",
                           "\ndraw list: ", "Vl2: Exit was chosen on the game menu: the client ends\n"},
                          &missing),
              std::string::npos)
        << missing << "\n" << out;
    // Each scene once a time it is shown: character select before and after
    // the creation, gameplay after each cinematic (the game server's, which
    // plays from the game load on, the map's, the game server's dialogue
    // scene).
    const std::pair<const char*, size_t> shown[] = {{"char_select", 2}, {"char_create", 1}, {"vara_load", 1},
                                                    {"vara_cinema_story", 2}, {"vara_map_cinematic", 1}, {"gameplay", 3}};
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
    // The bolt at the Wolf flies as a missile: made, launched at the ground
    // where the Wolf stands, its impact when its flight is over and its end,
    // each as the client receives it.
    for (const char* line : {"vl2-login-server: skill 2 flies at agent 51 as missile 1\n",
                             "Vl2: missile 779: missile 1 made by agent 50, skill 2 at ",
                             "Vl2: missile 782: missile 1 launched: kind 2 at agent 0 or (",
                             "Vl2: missile 781: missile 1 impact\n", "Vl2: missile 780: missile 1 destroyed\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    // The frame summary comes once, after gameplay began and before the end,
    // for the default 300 frames, or for those there were when the tour's
    // game ended sooner (a slow machine draws fewer in the tour's time),
    // each figure there.
    const size_t summary = out.find("Vl2: frames ");
    ASSERT_NE(summary, std::string::npos) << out;
    const unsigned long frames = std::strtoul(out.c_str() + summary + 12, nullptr, 10);
    EXPECT_GE(frames, 1ul) << out;
    EXPECT_LE(frames, 300ul) << out;
    EXPECT_NE(out.find(", frame time median ", summary), std::string::npos) << out;
    EXPECT_GT(summary, out.find("Vl2: view vara_load -> gameplay\n"));
    EXPECT_LT(summary, out.find("\nexit "));
    EXPECT_EQ(out.find("Vl2: frames ", summary + 1), std::string::npos) << out;
    const std::string summaryLine = out.substr(summary, out.find('\n', summary) - summary);
    for (const char* part : {" ms, 99th percentile ", " ms, ", " draws per frame, ", " triangles per frame, textures ",
                             " MiB, models ", " MiB"})
        EXPECT_NE(summaryLine.find(part), std::string::npos) << part << "\n" << summaryLine;
    // The processor time of those frames follows the summary, and each
    // screen's as it is left (the character screens' on the way in).
    const size_t paceAt = out.find("Vl2: the summary's frames: ", summary);
    ASSERT_NE(paceAt, std::string::npos) << out;
    const std::string paceLine = out.substr(paceAt, out.find('\n', paceAt) - paceAt);
    for (const char* part : {" frames in ", " frames a second), ", " ms of processor time per frame (", "% of one core)"})
        EXPECT_NE(paceLine.find(part), std::string::npos) << part << "\n" << paceLine;
    for (const char* screen : {"Vl2: the char_select screen: ", "Vl2: the char_create screen: ",
                               "Vl2: the vara_cinema_story screen: ", "Vl2: the gameplay screen: "})
        EXPECT_NE(out.find(screen), std::string::npos) << screen << "\n" << out;
    // The device's instancing is on: the world's equal draws of one geoset
    // (the ground cover's tufts, the props) merged into instanced draws.
    unsigned long long merged = 0, instanced = 0;
    const size_t instancing = out.find("Vl2: instancing drew ");
    ASSERT_NE(instancing, std::string::npos) << out;
    ASSERT_EQ(std::sscanf(out.c_str() + instancing, "Vl2: instancing drew %llu draws as %llu instanced draws",
                          &merged, &instanced),
              2);
    EXPECT_GT(instanced, 0ull);
    EXPECT_GT(merged, instanced);
    // The login server offered the game server, which took the join and
    // answered the moves (their lines interleave with the client's).
    // The request for the game server carried the join bytes of the played
    // character's record (the login server refuses any other bytes), which
    // are not zero.
    EXPECT_EQ(out.find(" join bytes 00000000000000000000000000000000"), std::string::npos) << out;
    for (const char* line : {"vl2-login-server: the game-server request carries Tamsin's join bytes ",
                             "vl2-login-server: a game server for map 10 offered\n",
                             "vl2-login-server: the game server took the join\n",
                             "vl2-login-server: the client has the map: Tamsin and Wolf sent, the player let in\n",
                             "vl2-login-server: the hero's move 1 answered\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << out;
    // The character stands on the map's ground (the generated map's, which
    // the collision scene holds and the world draws): every move starts,
    // and every stop ends, at the ground's height there (up is -z); W took
    // it forward (the camera's way, east) before the stop.
    unsigned placesOnGround = 0;
    const size_t firstStop = out.find("Vl2: the character stops at (");
    ASSERT_NE(firstStop, std::string::npos) << out;
    float stopX = 0;
    ASSERT_EQ(std::sscanf(out.c_str() + firstStop, "Vl2: the character stops at (%f", &stopX), 1);
    EXPECT_GT(stopX, 200.0f) << out;
    for (const char* mark : {"Vl2: the character moves from (", "Vl2: the character stops at ("})
        for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + 1)) {
            float x = 0, y = 0, z = 0;
            ASSERT_EQ(std::sscanf(out.c_str() + at + std::strlen(mark), "%f, %f, %f", &x, &y, &z), 3) << out;
            // The collision scene's triangles lie within a few units of
            // the smooth ground they are made from, on its slopes; a walk
            // that the frames' pace takes elsewhere may end in the river
            // (the water's surface lies under the banks' smooth ground) or
            // in the jump, so only most places are on the ground.
            if (std::fabs(z - MapGenGroundHeight(x, y)) <= 4.0f)
                ++placesOnGround;
        }
    EXPECT_GE(placesOnGround, 2u) << out;
    // The world camera follows the character: its poses differ and none is the
    // fixed answer of a link without a camera; it looks from above the
    // ground at the character, never above its chest: 0.8 of the
    // character's height (the camera settings' default look-at share) above
    // its feet, the whole model's height the agent's. Most poses look at the
    // chest (a swimming character's sinks). The tour jumps once: a pose
    // taken before the character's next movement line looks at it in the
    // air, up to a jump's height higher, and so may the first two poses
    // after it, whose look-at still comes down with the camera's smoothing
    // (on a slow machine those poses come earlier in the settling).
    const size_t jumpAt = out.find("Vl2: the character jumps\n");
    size_t landAt = jumpAt == std::string::npos ? jumpAt : out.find("Vl2: the character ", jumpAt + 1);
    for (int pose = 0; pose < 3 && landAt != std::string::npos; ++pose)
        landAt = out.find("Vl2: camera at (", landAt + 1);
    std::vector<std::string> poses;
    const float chest = 0.8f * MAIN_CHAR_HEIGHT;
    std::vector<float> lifts;
    for (size_t at = out.find("Vl2: camera at ("); at != std::string::npos; at = out.find("Vl2: camera at (", at + 1)) {
        poses.push_back(out.substr(at, out.find('\n', at) - at));
        float eye[3], target[3];
        ASSERT_EQ(std::sscanf(poses.back().c_str(), "Vl2: camera at (%f, %f, %f) looking at (%f, %f, %f)", &eye[0],
                              &eye[1], &eye[2], &target[0], &target[1], &target[2]),
                  6)
            << poses.back();
        const float lift = MapGenGroundHeight(target[0], target[1]) - target[2];
        EXPECT_GT(lift, 20.0f) << poses.back();
        const bool inJump = jumpAt != std::string::npos && at > jumpAt && at < landAt;
        // Standing, the look-at's smoothing may trail a slope by a few units
        // more on slow frames (a 2-core CI run saw 9.3).
        EXPECT_LT(lift, chest + (inJump ? 80.0f : 12.0f)) << poses.back();
        lifts.push_back(lift);
        EXPECT_LT(eye[2], MapGenGroundHeight(eye[0], eye[1])) << poses.back();
    }
    ASSERT_GE(poses.size(), 3u) << out;
    std::nth_element(lifts.begin(), lifts.begin() + lifts.size() / 2, lifts.end());
    EXPECT_NEAR(lifts[lifts.size() / 2], chest, 8.0f) << out;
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

// A map that keeps its terrain heights in a block file streams it: the
// world view's camera brings the block in while the game plays, and the
// world draws and stands on its terrain as it does with the heights inside
// the map. The map is played once the blocks around the player are in, the
// blocks east along the road still unread. Without the block file in the
// content the map still plays, on a block without terrain.
TEST(MainPlayRoadTest, AMapThatStreamsItsBlockIsPlayedOnTheTerrainTheBlockHolds) {
    std::vector<ContentSetFile> whole, streamed;
    ASSERT_TRUE(ContentSetPlayFiles(GeneratedMap(), &whole));
    ASSERT_TRUE(ContentSetPlayFiles(Generated().streamed, &streamed));
    whole.insert(whole.end(), Generated().sounds.begin(), Generated().sounds.end());
    streamed.insert(streamed.end(), Generated().sounds.begin(), Generated().sounds.end());
    std::vector<ContentSetFile> withoutBlock = streamed;
    std::erase_if(withoutBlock, [](const ContentSetFile& file) { return file.baseId == MAPGEN_BLOCK_FILE_ID; });
    ASSERT_LT(withoutBlock.size(), streamed.size());
    PlayWay way;
    way.env = {{"VL_RUN_FRAMES", "20"}};
    double triangles[3] = {}, terrain[3] = {}, late[3] = {};
    const std::vector<ContentSetFile>* builds[3] = {&whole, &streamed, &withoutBlock};
    for (unsigned i = 0; i < 3; ++i) {
        const PlayRun run = RunPlay(*builds[i], {}, way);
        EXPECT_EQ(run.code, 0) << i << "\n" << run.out;
        EXPECT_NE(run.out.find("view vara_load -> gameplay"), std::string::npos) << i << "\n" << run.out;
        triangles[i] = SummaryDraws(run.out).second;
        terrain[i] = SummaryKindTriangles(run.out, "terrain");
        for (const char* kind : {"props", "characters", "shadows", "ground cover"})
            late[i] += std::max(0.0, SummaryKindTriangles(run.out, kind));
        if (i == 0) {
            EXPECT_EQ(run.out.find("Vl2: map blocks:"), std::string::npos) << run.out;
            continue;
        }
        // Three of the row's six blocks lie within two blocks of the start.
        const size_t in = run.out.find("Vl2: map blocks: 3 of 6 in\n");
        EXPECT_NE(in, std::string::npos) << i << "\n" << run.out;
        EXPECT_LT(in, run.out.find("view vara_load -> gameplay")) << i;
        EXPECT_EQ(run.out.find("Vl2: map blocks: 6 of 6 in"), std::string::npos) << i;
    }
    // The terrain the block holds is drawn in every frame from the first,
    // as the map's own heights are. The props, the characters and the
    // ground cover's cells come in over the first frames of play, in more
    // of them on a busy machine, so the frames' other kinds are no measure
    // of the terrain.
    EXPECT_GT(terrain[0], 0);
    EXPECT_EQ(terrain[1], terrain[0]);
    EXPECT_EQ(terrain[2], 0);
    // Without the block's terrain the frames draw markedly fewer triangles:
    // the totals are compared without the kinds that come in over the first
    // frames.
    const auto settled = [&](unsigned i) { return triangles[i] - late[i]; };
    EXPECT_LT(settled(2), settled(1) * 0.9);
    for (unsigned i = 0; i < 3; ++i)
        std::printf("  %s: %.0f triangles a frame, %.0f of them props, characters, shadows and ground cover\n",
                    i == 0 ? "whole" : i == 1 ? "streamed" : "without the block", triangles[i], late[i]);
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
        // A load that fails leaves the game for character selection, which
        // shows the error (where the player closes the game).
        {"no map file", withoutMapFile, {}, 0,
         "Vl2: the map could not be loaded (STATE_MAP_STREAM_ERROR): the game is left for character selection\n"
         "Vl2: view vara_load -> char_select\n"
         "Vl2: character selection shows the error: the map could not be loaded (STATE_MAP_STREAM_ERROR)\n",
         "vl2-login-server: the client could not load the map\n"},
        {"no map", {}, {}, 0, "Vl2: the content names no map to play: the client ends\n", nullptr},
        {"damaged texts", damagedTexts, {}, 1,
         "Vl2: The game's text data (archive file 144791) is missing or damaged. Start the game with -repair to "
         "restore it.\n",
         nullptr},
    };
    // Play, and once the load has failed back to character selection, close
    // the game there.
    CTestTempFolder folder;
    const std::string backTour = folder.Path() + "/tour.txt";
    MainTestWriteFile(backTour, "wait screen char_select\nclick frame 6\nwait view vara_load\n"
                                "wait view char_select\nwait ms 300\nquit\n");
    PlayWay back;
    back.env = {{"VL_RUN_TOUR", backTour}};
    for (const auto& c : cases) {
        const PlayRun run = RunPlay(c.extra, c.options, back);
        EXPECT_EQ(run.code, c.code) << c.what << "\n" << run.out;
        EXPECT_NE(run.out.find(c.line), std::string::npos) << c.what << "\n" << run.out << run.service;
        EXPECT_EQ(run.out.find("view vara_load -> gameplay"), std::string::npos) << c.what << "\n" << run.out;
        if (c.serviceLine) {
            EXPECT_NE(run.service.find(c.serviceLine), std::string::npos) << c.what << "\n" << run.service;
        }
    }
}

// Exit chosen on the game menu, then SIGTERM while the client ends (a
// service manager's stop, a wrapper's): the exit goes on as chosen, with
// its one line and its status; the signal is only noted in the log.
TEST(MainPlayRoadTest, AStopSignalDuringTheExitChosenLeavesItsLineAndItsStatus) {
    std::vector<ContentSetFile> play;
    ASSERT_TRUE(ContentSetPlayFiles(GeneratedMap(), &play));
    CTestTempFolder folder;
    const std::string tour = folder.Path() + "/tour.txt";
    // The loot opened on arrival shows first: Escape closes it; Tab selects
    // the Wolf; then Escape until the game menu is open (the first lets go
    // of the selection; a second Escape on an open menu would close it, and
    // a fixed count of frames is no measure of when it has opened on a slow
    // machine), and its Exit.
    MainTestWriteFile(tour, "wait screen char_select\nclick frame 6\nwait screen gameplay\nwait controlled\n"
                            "wait dialog loot\nkey Escape\nwait dialog loot closed\nkey Tab\nwait ms 800\n"
                            "key Escape until dialog menu\nclick frame 300050/1/6\n");
    constexpr char kExit[] = "Vl2: Exit was chosen on the game menu: the client ends\n";
    PlayWay way;
    way.args = {"-log", "-nosound"};
    way.env = {{"VL_RUN_CINEMATIC", "0"}, {"VL_RUN_TOUR", tour}};
    way.signalAt = kExit;
    way.signal = SIGTERM;
    const PlayRun run = RunPlay(play, {}, way);
    EXPECT_EQ(run.code, 0) << run.out;
    size_t ends = 0;
    for (size_t at = run.out.find(": the client ends\n"); at != std::string::npos;
         at = run.out.find(": the client ends\n", at + 1))
        ++ends;
    EXPECT_EQ(ends, 1u) << run.out;
    EXPECT_NE(run.out.find(kExit), std::string::npos) << run.out;
    const size_t cleared = run.out.find("Vl2: the selection is cleared\n");
    EXPECT_NE(cleared, std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Vl2: the game menu opens\n", cleared), std::string::npos)
        << "the menu after the selection was let go\n" << run.out;
    // The signal came while the client was still ending.
    EXPECT_NE(run.log.find("Signal 15 while the client already ends: its end goes on."), std::string::npos)
        << run.log;
    EXPECT_EQ(run.log.find("Stopped by signal"), std::string::npos) << run.log;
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
    // The props' models are finished within a time budget of each frame,
    // so on OpenGL they come in over the first frames of play, and on a
    // slower machine (a sanitizer build) over as many more frames as it is
    // slower: the frames the summary counts there grow with its slowdown,
    // and the tour plays on 40 frames past them.
    const unsigned glFrames = static_cast<unsigned>(20 * TestTimeScale());
    const std::string glTour = folder.Path() + "/gl-tour.txt";
    MainTestWriteFile(glTour, "wait screen char_select\nclick frame 6\nwait view gameplay\nwait controlled\nwait summary\n"
                              "wait frames 40\nquit\n");
    // The other runs play until their 20 frames' summary: the tour's own
    // frames count the view's advances, some of which draw nothing on a busy
    // machine.
    const std::string summaryTour = folder.Path() + "/summary-tour.txt";
    MainTestWriteFile(summaryTour, "wait screen char_select\nclick frame 6\nwait view gameplay\nwait controlled\n"
                                   "wait summary\nquit\n");
    // The device's size: the display's on a first run (full screen), the
    // null device's stand-in display without one.
    const struct {
        const char* what;
        PlayWay way;
        const char* device;
        bool fellBack;
        bool screenshot;
        std::string sound;
    } cases[] = {
        {"no display",
         {"gl",
          {},
          {{"VL_RUN_FRAMES", "20"}, {"VL_RUN_TOUR", summaryTour}, {"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", disk}},
          false},
         "null graphics device (1920x1080)", false, false, through},
        {"null on a display", {"null", {"-nosound"}, {{"VL_RUN_FRAMES", "20"}, {"VL_RUN_TOUR", summaryTour}}, true},
         "null graphics device (1920x1080)", false, false, "Vl2: -nosound: the sound goes to the null sink\n"},
        {"gl on a display",
         {"gl",
          {},
          {{"VL_RUN_FRAMES", std::to_string(glFrames)},
           {"VL_RUN_TOUR", glTour},
           {"VL_RUN_SCREENSHOT", shot},
           {"EGL_PLATFORM", "surfaceless"},
           {"SDL_AUDIODRIVER", "nosuchdriver"}},
          true},
         "gl graphics device (1024x768, full screen)", false, true, nullSink},
        {"gl failing",
         {"gl",
          {},
          {{"VL_RUN_FRAMES", "20"},
           {"VL_RUN_TOUR", summaryTour},
           {"MESA_GL_VERSION_OVERRIDE", "2.1"},
           {"SDL_AUDIODRIVER", "nosuchdriver"}},
          true},
         "null graphics device (1920x1080)", true, false, nullSink},
    };
    for (const auto& c : cases) {
        unlink(shot.c_str());
        const PlayRun run = RunPlay(play, {}, c.way);
        EXPECT_EQ(run.code, 0) << c.what << "\n" << run.out;
        // The device's line: the one drawn on, after the failure and the
        // fall-back when OpenGL did not open.
        const std::string drawing = std::string("Vl2: drawing on the ") + c.device + "\n";
        const size_t fallback = run.out.find("Vl2: the gl graphics device could not be created (error ");
        EXPECT_NE(run.out.find(drawing), std::string::npos) << c.what << "\n" << run.out;
        EXPECT_EQ(fallback != std::string::npos, c.fellBack) << c.what << "\n" << run.out;
        if (c.fellBack) {
            EXPECT_NE(run.out.find(": drawing on the null device instead\n" + drawing, fallback), std::string::npos)
                << run.out;
        }
        const std::string frames = c.screenshot ? std::to_string(glFrames) : "20";
        EXPECT_NE(run.out.find("Vl2: frames " + frames + ", frame time median "), std::string::npos)
            << c.what << "\n" << run.out;
        // On OpenGL the summary says how long the frames' GL calls took: the
        // game's device is called from the main thread alone, so they run
        // there with no GL thread to wait for.
        const std::string onMain = "Vl2: the GL calls ran on the main thread, without a GL thread to wait for: ";
        const size_t gl = run.out.find(onMain);
        EXPECT_EQ(gl != std::string::npos, std::string(c.device).rfind("gl ", 0) == 0) << c.what << "\n" << run.out;
        EXPECT_EQ(run.out.find("Vl2: waits for the GL thread"), std::string::npos) << c.what << "\n" << run.out;
        if (gl != std::string::npos) {
            EXPECT_GE(std::atoi(run.out.c_str() + gl + onMain.size()), 20) << run.out.substr(gl, 200);
        }
        // The world view draws the map's ground, 2 x 2 terrain chunks, on
        // either device.
        const auto [draws, triangles] = SummaryDraws(run.out);
        EXPECT_GE(draws, 4.0) << c.what << "\n" << run.out;
        EXPECT_GE(triangles, 2000.0) << c.what << "\n" << run.out;
        EXPECT_NE(run.out.find(TOUR_CLOSES), std::string::npos) << c.what;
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
        // The whole window's frame, at its size.
        ASSERT_EQ(image.width, 1024);
        ASSERT_EQ(image.height, 768);
        // The world seen from behind the character, drawn with the
        // generated art: no pixel in the terrain's fallback pink, every art
        // file loaded, and the summary's line of draws by kind names the
        // terrain, the props, the characters and the sky as drawn. Where
        // the horizon lies depends on the camera's settling at the frame
        // taken, so there is no golden of the whole frame.
        constexpr uint32_t FALLBACK = 0xF64AAF;
        int pink = 0;
        for (int y = 0; y < image.height; ++y)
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

// The automatic graphics settings follow the device's benchmark, which a
// busy machine slows: on a device they rate well they bring FXAA and light
// adaptation into the world's frames. The graphics page's visits pick no
// anti-aliasing and low post-processing first, so that the world's goldens
// are those of the plain frame whatever the benchmark said.
#define PIN_POST_PROCESSING                                                                     \
    "click frame /4/1/0/0/0/18\nwait frames 3\nclick frame /4/1/0/0/0/18/0/0/0/0/0\nwait frames 3\n" \
    "click frame /4/1/0/0/0/34\nwait frames 3\nclick frame /4/1/0/0/0/34/0/0/0/0/0\nwait frames 3\n"

// The display mode list on the graphics page, chosen by clicks in a run
// drawing on OpenGL in a window of the display: the run starts full screen at
// the display's size; the window entry, kept in the confirmation's time, has
// the device reset to the window's own size, and the frame after it is drawn
// at that size (a golden).
TEST(MainPlayRoadTest, TheWindowChosenOnTheGraphicsPageDrawsTheNextFramesAtTheWindowsSize) {
    std::vector<ContentSetFile> play;
    ASSERT_TRUE(ContentSetPlayFiles(GeneratedMap(), &play));
    CTestTempFolder folder;
    const std::string tour = folder.Path() + "/tour.txt";
    MainTestWriteFile(tour, "wait screen char_select\nclick frame 6\nwait view gameplay\nwait controlled\nwait ms 3000\n"
                            "shot before\nkey Escape until dialog menu\nclick frame 300050/1/2\nwait dialog 62\n"
                            "click frame /4/2/1\n" PIN_POST_PROCESSING "click frame /4/1/0/0/0/2\nwait frames 3\n"
                            "click frame /4/1/0/0/0/2/0/0/0/0/0\nwait ms 1500\nclick frame /4/1/0/0/0/50/0/1/2\n"
                            "wait frames 3\nkey F11\nwait dialog 62 closed\nwait ms 1500\n" MAIN_TEST_SLOT_RINGS_GONE "shot after\nquit\n");
    const PlayRun run = RunPlay(play, {"--world-still", "1"}, {"gl",
                                           {},
                                           {{"VL_RUN_TOUR", tour},
                                            {"VL_RUN_SCREENSHOT", folder.Path() + "/world.png"},
                                            {"VL_RUN_CINEMATIC", "0"},
                                            {"VL_RUN_SECONDS", std::to_string(TestScaledMs(180000) / 1000)},
                                            {"SDL_AUDIODRIVER", "nosuchdriver"}},
                                           true,
                                           "1280x800"});
    EXPECT_EQ(run.code, 0) << run.out;
    ASSERT_NE(run.out.find(TOUR_CLOSES), std::string::npos) << run.out;
    std::string missing;
    EXPECT_NE(MainTestMissingFrom(run.out,
                                  {"Vl2: options: graphics: display mode 0, 0 x 0, 0 Hz\n",
                                   "Vl2: options: graphics: display mode to keep within 15 s\n",
                                   "Vl2: options: graphics: display mode kept\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << run.out;
    TestImage before, after;
    ASSERT_TRUE(TestReadPng(folder.Path() + "/world-before.png", &before)) << run.out;
    ASSERT_TRUE(TestReadPng(folder.Path() + "/world-after.png", &after)) << run.out;
    EXPECT_EQ(before.width, 1280);
    EXPECT_EQ(before.height, 800);
    ASSERT_FALSE(run.windowsShown.empty());
    EXPECT_EQ(run.windowsShown.front(), std::make_pair(1280, 800));
    ASSERT_FALSE(run.windowsPlaced.empty());
    EXPECT_EQ(run.windowsPlaced.back(), std::make_pair(1024, 768));
    EXPECT_EQ(after.width, 1024);
    EXPECT_EQ(after.height, 768);
    // The game server holds the world still (the wolf stands where it
    // stood) and the shot waits out the skill slots' rings. What is left
    // comes at its own time: the HUD's web widget shows its page's text once
    // it has come (its panel is 1.5 % of the frame) and the chat's lines
    // fade by the clock: 4 % of the frame may differ.
    EXPECT_TRUE(TestMatchesGolden(after, std::string(VL_SOURCE_DIR) + "/tests/Vara/Main/Golden/gl-play-mode-window.png",
                                  8, 0.04, "/tmp/vl-gl-play-mode-window-seen.png"));
}

// The Shadows list picked by clicks on the graphics page changes the frames
// after it: with the map's art served, the hero and the shore's bushes and
// fence posts stand in the play's view, and from None to Medium their
// shadows darken the ground below them. Both frames are goldens.
TEST(MainPlayRoadTest, TheShadowsPickedOnTheGraphicsPageDarkenTheGroundUnderTheCastersInTheNextFrames) {
    std::vector<ContentSetFile> play;
    ASSERT_TRUE(ContentSetPlayFiles(GeneratedMap(), &play));
    play.insert(play.end(), Generated().sounds.begin(), Generated().sounds.end());
    CTestTempFolder folder;
    const std::string tour = folder.Path() + "/tour.txt";
    // The page's Shadows list (/4/1/0/0/0/30) and its entries None (0) and
    // Medium (2); the options key closes the dialog before each shot, and
    // the shot waits for frames besides time: on a busy machine a second and
    // a half is a few frames, and the dialog's fade may not be over (a lighter
    // medium shot where it stood, at load 10 and more). Each shot then waits
    // out a round of the skill slots' rings, which the goldens hold none of.
    const auto pick = [](unsigned entry) {
        return "key Escape until dialog menu\nclick frame 300050/1/2\nwait dialog 62\nclick frame /4/2/1\n" PIN_POST_PROCESSING
               "click frame /4/1/0/0/0/30\nwait frames 3\nclick frame /4/1/0/0/0/30/0/0/0/0/" +
               std::to_string(entry) +
               "\nwait frames 3\nkey F11\nwait dialog 62 closed\nwait ms 1500\nwait frames 20\n" MAIN_TEST_SLOT_RINGS_GONE;
    };
    MainTestWriteFile(tour, "wait screen char_select\nclick frame 6\nwait view gameplay\nwait controlled\nwait ms 3000\n" +
                                pick(0) + "shot none\n" + pick(2) + "shot medium\nquit\n");
    // The world holds still (the Wolf stands, the clock is frozen): where a
    // wandering Wolf stands at a shot, and where the sun is, depend on how
    // fast the machine plays the tour's steps.
    const PlayRun run = RunPlay(play, {"--world-still", "1"}, {"gl",
                                           {"-nosound"},
                                           {{"VL_RUN_TOUR", tour},
                                            {"VL_RUN_SCREENSHOT", folder.Path() + "/world.png"},
                                            {"VL_RUN_CINEMATIC", "0"},
                                            {"VL_RUN_SECONDS", std::to_string(TestScaledMs(180000) / 1000)},
                                            {"EGL_PLATFORM", "surfaceless"}},
                                           true});
    EXPECT_EQ(run.code, 0) << run.out;
    ASSERT_NE(run.out.find(TOUR_CLOSES), std::string::npos) << run.out;
    std::string missing;
    EXPECT_NE(MainTestMissingFrom(run.out, {"Vl2: options: graphics: shadows 0\n", "Vl2: options: graphics: shadows 2\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << run.out;
    TestImage none, medium;
    ASSERT_TRUE(TestReadPng(folder.Path() + "/world-none.png", &none)) << run.out;
    ASSERT_TRUE(TestReadPng(folder.Path() + "/world-medium.png", &medium)) << run.out;
    ASSERT_EQ(none.width, medium.width);
    ASSERT_EQ(none.height, medium.height);
    // Medium's shadows darken the ground under the hero, the trees and the
    // rocks; what else changes between the shots darkens and lightens a few
    // pixels either way. The skill bar's empty slots pulse their attention
    // rings on their own clock (a shot may hold a ring or not), so the count
    // takes the world above the bar.
    unsigned darker = 0, lighter = 0;
    const int above = none.height * 4 / 5;
    for (int y = 0; y < above; ++y)
        for (int x = 0; x < none.width; ++x) {
            const uint8_t* a = none.At(x, y);
            const uint8_t* b = medium.At(x, y);
            const int change = (b[0] + b[1] + b[2]) - (a[0] + a[1] + a[2]);
            darker += change < -30;
            lighter += change > 30;
        }
    const unsigned pixels = static_cast<unsigned>(none.width * none.height);
    EXPECT_GT(darker, pixels / 50) << "the casters' shadows on the ground";
    EXPECT_GT(darker, lighter * 4) << "darker " << darker << ", lighter " << lighter;
    const std::string goldens = std::string(VL_SOURCE_DIR) + "/tests/Vara/Main/Golden/";
    EXPECT_TRUE(TestMatchesGolden(none, goldens + "gl-play-shadows-none.png", 8, 0.03, "/tmp/vl-gl-play-shadows-none-seen.png"));
    EXPECT_TRUE(
        TestMatchesGolden(medium, goldens + "gl-play-shadows-medium.png", 8, 0.03, "/tmp/vl-gl-play-shadows-medium-seen.png"));
}

// The game server's world clock (its --world-time) reaches the world as
// the player comes in: at 10:00 the map's environment has full daylight,
// at 23:00 none, and the frame's ground (the lower third of the window,
// below the horizon) is far darker; the terminal hears the clock's time
// and daylight each time it jumps or the daylight turns. Before the
// server's word the clock stands at midnight.
TEST(MainPlayRoadTest, TheGameServersClockPutsTheWorldInDaylightOrAtNight) {
    std::vector<ContentSetFile> play;
    ASSERT_TRUE(ContentSetPlayFiles(GeneratedMap(), &play));
    play.insert(play.end(), Generated().sounds.begin(), Generated().sounds.end());
    CTestTempFolder folder;
    const std::string shot = folder.Path() + "/world.png";
    const struct {
        const char* what;
        std::vector<std::string> options;
        const char* line;
    } cases[] = {
        {"day", {}, "Vl2: the world's clock is at 10:00:00: daylight 1.00\n"},
        {"night", {"--world-time", "23:00"}, "Vl2: the world's clock is at 23:00:00: daylight 0.00\n"},
    };
    double ground[2] = {};
    for (unsigned i = 0; i < 2; ++i) {
        const auto& c = cases[i];
        unlink(shot.c_str());
        const PlayRun run = RunPlay(
            play, c.options,
            {"gl", {"-nosound"}, {{"VL_RUN_FRAMES", "20"}, {"VL_RUN_SCREENSHOT", shot}, {"EGL_PLATFORM", "surfaceless"}},
             true});
        EXPECT_EQ(run.code, 0) << c.what << "\n" << run.out;
        EXPECT_NE(run.out.find(c.line), std::string::npos) << c.what << "\n" << run.out;
        EXPECT_NE(run.service.find("the world clock at "), std::string::npos) << c.what << "\n" << run.service;
        TestImage image;
        ASSERT_TRUE(TestReadPng(shot, &image)) << c.what << "\n" << run.out;
        // The ground between the middle and the combat HUD along the bottom.
        double sum = 0;
        int count = 0;
        for (int y = image.height / 2; y < image.height * 2 / 3; ++y)
            for (int x = 0; x < image.width; ++x, ++count) {
                const uint8_t* p = image.At(x, y);
                sum += (p[0] + p[1] + p[2]) / 3.0;
            }
        ground[i] = count ? sum / count : 0;
    }
    EXPECT_LT(ground[1], ground[0] * 0.6) << "day " << ground[0] << ", night " << ground[1];
    EXPECT_GT(ground[0], 40.0) << "the day's ground";
}

// The developer's frame timeline (VL_DEBUG_TASKS=1) draws over the world
// on the device's 2D debug layer: its task bars in their colours along the
// top of the frame (the first bar from x = 8, y = 8, one line high), and
// their names and shares in the debug font below; without the setting the
// band holds none of those colours.
//
// A single frame does not promise its bars: the timeline is scaled to the
// frame it shows and draws a long frame up to four times the window's
// width, so in a frame of a hitch (art still arriving, a busy machine)
// the tasks that end it lie past the right edge and a task of 1% is a
// sliver its outline covers; and a bar just wider than its name gets the
// name drawn in it in black, whose glyph cells cover the bar's colour;
// in a long frame spent outside the tasks no task reaches 1% and neither
// bars nor labels are drawn. So the run takes three shots of settled play,
// a while after the hero is under control, and one of them must show both
// the bars and their labels.
TEST(MainPlayRoadTest, TheFrameTimelineSettingDrawsTheTasksOverTheWorldOnTheDebugLayer) {
    std::vector<ContentSetFile> play;
    ASSERT_TRUE(ContentSetPlayFiles(GeneratedMap(), &play));
    play.insert(play.end(), Generated().sounds.begin(), Generated().sounds.end());
    CTestTempFolder folder;
    const std::string shot = folder.Path() + "/world.png";
    const uint32_t taskColours[] = {0x34D8E8, 0x85FF27, 0xFFE70B, 0xFF7A01, 0xFF0035};
    // Pixels of the task colours in the bars' band and, below it, in the
    // label column.
    const auto timelinePixels = [&](const TestImage& image, int top, int bottom) {
        int count = 0;
        for (int y = top; y < bottom && y < image.height; ++y)
            for (uint32_t colour : taskColours)
                count += RowPixelsOf(image, y, colour);
        return count;
    };
    const std::string settle = std::to_string(TestScaledMs(1000)), between = std::to_string(TestScaledMs(300));
    const std::string tour = folder.Path() + "/tour.txt";
    MainTestWriteFile(tour, "wait screen char_select\nclick frame 6\nwait screen gameplay\nwait controlled\nwait ms " +
                                settle + "\nshot a\nwait ms " + between + "\nshot b\nwait ms " + between +
                                "\nshot c\nquit\n");
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "with the setting" : "without it");
        std::vector<std::pair<std::string, std::string>> env = {{"VL_RUN_FRAMES", "1000000"},
                                                                {"VL_RUN_TOUR", tour},
                                                                {"VL_RUN_SCREENSHOT", shot},
                                                                {"VL_RUN_CINEMATIC", "0"},
                                                                {"EGL_PLATFORM", "surfaceless"}};
        if (on)
            env.push_back({"VL_DEBUG_TASKS", "1"});
        for (const char* name : {"a", "b", "c"})
            unlink((folder.Path() + "/world-" + name + ".png").c_str());
        const PlayRun run = RunPlay(play, {}, {"gl", {"-nosound"}, env, true});
        ASSERT_EQ(run.code, 0) << run.out;
        EXPECT_EQ(run.out.find("Vl2: VL_DEBUG_TASKS: every frame shows") != std::string::npos, on) << run.out;
        bool shown = false;
        for (const char* name : {"a", "b", "c"}) {
            TestImage image;
            ASSERT_TRUE(TestReadPng(folder.Path() + "/world-" + name + ".png", &image)) << name << "\n" << run.out;
            const int bars = timelinePixels(image, 8, 8 + 13);
            const int labels = timelinePixels(image, 17 * 13 + 8, 17 * 13 + 8 + 6 * 13);
            shown = shown || (bars > 40 && labels > 10);
            if (!on) {
                EXPECT_EQ(bars + labels, 0) << name;
            }
            std::printf("  %s, shot %s: %d pixels of the task colours in the bars' band, %d in the labels\n",
                        on ? "with VL_DEBUG_TASKS=1" : "without", name, bars, labels);
        }
        if (on) {
            EXPECT_TRUE(shown) << run.out;
        }
    }
}

// The developer's traffic panel (VL_DEBUG_NETMON=1) stands at the right
// edge of the frame, 500 pixels wide, from the game join on: its title
// strip, and once the monitor has sampled (every 5 seconds) the message
// ids' bars in their four colours; without the setting the panel's columns
// hold none of those colours.
TEST(MainPlayRoadTest, TheNetworkUsageSettingDrawsTheTrafficPanelAtTheFramesRightEdge) {
    std::vector<ContentSetFile> play;
    ASSERT_TRUE(ContentSetPlayFiles(GeneratedMap(), &play));
    play.insert(play.end(), Generated().sounds.begin(), Generated().sounds.end());
    CTestTempFolder folder;
    const std::string shot = folder.Path() + "/world.png";
    constexpr uint32_t TITLE = 0x303840;
    const uint32_t barColours[] = {0x000080, 0x008000, 0x800000, 0x808000};
    // The pixels of the colours in the panel's columns, between the rows.
    const auto panelPixels = [](const TestImage& image, int top, int bottom, std::initializer_list<uint32_t> colours) {
        int count = 0;
        for (int y = top; y < bottom && y < image.height; ++y)
            for (int x = std::max(0, image.width - 500); x < image.width; ++x) {
                const uint8_t* p = image.At(x, y);
                for (uint32_t colour : colours)
                    count += std::abs(p[0] - int(colour >> 16 & 0xFF)) <= 2 &&
                             std::abs(p[1] - int(colour >> 8 & 0xFF)) <= 2 && std::abs(p[2] - int(colour & 0xFF)) <= 2;
            }
        return count;
    };
    // The totals' text (the monitor's mark colour) in the rows under the
    // title, inside the panel or in the 200 columns left of it.
    const auto totalsPixels = [](const TestImage& image, bool inside) {
        constexpr uint32_t MARK = 0x606060;
        int count = 0;
        const int edge = std::max(0, image.width - 500);
        for (int y = 17; y < 17 + 28 && y < image.height; ++y)
            for (int x = inside ? edge : std::max(0, edge - 200); x < (inside ? image.width : edge); ++x) {
                const uint8_t* p = image.At(x, y);
                count += std::abs(p[0] - int(MARK >> 16 & 0xFF)) <= 2 && std::abs(p[1] - int(MARK >> 8 & 0xFF)) <= 2 &&
                         std::abs(p[2] - int(MARK & 0xFF)) <= 2;
            }
        return count;
    };
    int outsideWithout = -1, outsideWith = -1;
    // The player stays in the world for six seconds, past the monitor's
    // first sample five seconds after the join; the world's screenshot is
    // taken as the client quits.
    const std::string tour = folder.Path() + "/tour.txt";
    MainTestWriteFile(tour, "wait screen char_select\nclick frame 6\nwait screen gameplay\nwait controlled\n"
                            "wait ms 6000\nquit\n");
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "with the setting" : "without it");
        unlink(shot.c_str());
        std::vector<std::pair<std::string, std::string>> env = {{"VL_RUN_FRAMES", "1000000"},
                                                                {"VL_RUN_TOUR", tour},
                                                                {"VL_RUN_SCREENSHOT", shot},
                                                                {"VL_RUN_CINEMATIC", "0"},
                                                                {"EGL_PLATFORM", "surfaceless"}};
        if (on)
            env.push_back({"VL_DEBUG_NETMON", "1"});
        const PlayRun run = RunPlay(play, {}, {"gl", {"-nosound"}, env, true});
        ASSERT_EQ(run.code, 0) << run.out;
        EXPECT_EQ(run.out.find("Vl2: VL_DEBUG_NETMON: the Network Usage panel") != std::string::npos, on) << run.out;
        TestImage image;
        ASSERT_TRUE(TestReadPng(shot, &image)) << run.out;
        const int title = panelPixels(image, 0, 16, {TITLE});
        const int bars = panelPixels(image, 17, image.height, {barColours[0], barColours[1], barColours[2], barColours[3]});
        (on ? outsideWith : outsideWithout) = totalsPixels(image, false);
        if (on) {
            EXPECT_GT(title, 400) << run.out;
            EXPECT_GT(bars, 20) << run.out;
            EXPECT_GT(totalsPixels(image, true), 100) << run.out;
        } else {
            EXPECT_EQ(title + bars, 0);
        }
        std::printf("  %s: %d pixels of the panel's title, %d of its bars\n", on ? "with VL_DEBUG_NETMON=1" : "without",
                    title, bars);
    }
    // The totals stay inside the panel: left of it the world looks as it
    // does without the panel.
    EXPECT_LE(outsideWith, outsideWithout + 10);
    std::printf("  the totals' colour left of the panel: %d pixels with the panel, %d without\n", outsideWith,
                outsideWithout);
}

// A tour step that cannot be played ends the client as any end does: one
// end line on the terminal, naming the step's line and why, and a failed
// exit status; the quit it posts says nothing of its own.
TEST(MainPlayRoadTest, ATourStepThatCannotBePlayedIsTheClientsOneEndLine) {
    CTestTempFolder folder;
    const std::string tour = folder.Path() + "/tour.txt";
    MainTestWriteFile(tour, "wait screen char_select\nkey NOSUCHKEY\nquit\n");
    const PlayRun run = RunPlay({}, {}, {"null", {"-nosound"}, {{"VL_RUN_TOUR", tour}}, false});
    EXPECT_EQ(run.code, 1) << run.out;  // a failed end
    constexpr char END[] = "Vl2: the tour stopped at line 2: no key has that name: the client ends\n";
    const size_t at = run.out.find(END);
    ASSERT_NE(at, std::string::npos) << run.out;
    // Nothing before or after it says the client ends.
    EXPECT_EQ(run.out.find(": the client ends\n"), at + sizeof END - sizeof ": the client ends\n") << run.out;
    EXPECT_EQ(run.out.find(": the client ends\n", at + sizeof END - 1), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find(TOUR_CLOSES), std::string::npos) << run.out;
}

// The world's sounds around the walking player, recorded by SDL's disk
// driver. The fountain south of the square (a point region of the map's
// audio chunk, a script on an emitter of the engine) grows louder as the
// player walks past it and fainter away from it, and drops when the wall
// between the fountain and the square's north side stands between them (the
// engine's rays through the map's collision layer): its level is that of
// the fountain's high band (the second difference of the mix), where the
// rest of the world (a low chord, steps, the music) hardly sounds, and the
// play's sound lines say where the stream stood as the player was heard
// where. The characters' models play their audio script: steps while they
// walk, a ping when the server's hit lands on the Wolf. The music: the
// settings' theme, the glade's own music while the player stands in the
// glade at the walk's start, and the theme again once it has left it.
// The humanoid's idle comes in its model file as a low-detail copy and
// names a detail file of its own (vl2-mapgen): the controlled character,
// standing, plays the idle, whose play asks for that file through the
// content archive, and once it is in the character plays the detail.
TEST(MainPlayRoadTest, TheStandingCharactersIdleStreamsItsDetailFileAndPlaysIt) {
    std::vector<ContentSetFile> play;
    ASSERT_TRUE(ContentSetPlayFiles(GeneratedMap(), &play));
    // The generated folder's content files: the characters' art among them.
    play.insert(play.end(), Generated().sounds.begin(), Generated().sounds.end());
    CTestTempFolder folder;
    const std::string tour = folder.Path() + "/tour.txt";
    MainTestWriteFile(tour, "wait screen char_select\nclick frame 6\nwait screen gameplay\nwait controlled\n"
                            "wait ms 2000\nquit\n");
    const PlayRun run =
        RunPlay(play, {}, {"null", {"-nosound"}, {{"VL_RUN_CINEMATIC", "0"}, {"VL_RUN_TOUR", tour}}, false});
    ASSERT_EQ(run.code, 0) << run.out;
    const size_t plays = run.out.find("Vl2: the controlled character plays idle");
    const size_t detail = run.out.find("Vl2: the controlled character's idle plays its streamed detail\n");
    ASSERT_NE(plays, std::string::npos) << run.out;
    EXPECT_NE(detail, std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("file not found"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("AnimLod '"), std::string::npos) << run.out;
    // Whether a frame showed the low-detail copy first depends on how soon
    // the archive gives the file: the lines say it.
    for (size_t at = run.out.find("Vl2: the controlled character"); at != std::string::npos;
         at = run.out.find("Vl2: the controlled character", at + 1))
        std::printf("  %s\n", run.out.substr(at, run.out.find('\n', at) - at).c_str());
}

// The sound page's music volume changes the mix at once: the player, in
// the glade where its melody plays as the music, opens the options from the
// game menu and drags the music volume's thumb (in the middle, at 50) all
// the way left; SDL's disk driver records the output, in which the melody's
// top note is loud before the drag and more than 20 dB down from a moment
// after it.
TEST(MainPlayRoadTest, TheMusicVolumeDraggedToNothingSilencesTheGladesMelody) {
    std::vector<ContentSetFile> play;
    ASSERT_TRUE(ContentSetPlayFiles(GeneratedMap(), &play));
    play.insert(play.end(), Generated().sounds.begin(), Generated().sounds.end());
    CTestTempFolder folder;
    const std::string disk = folder.Path() + "/sound.raw";
    const std::string tour = folder.Path() + "/tour.txt";
    MainTestWriteFile(tour,
                      "wait screen char_select\nclick frame 6\nwait screen gameplay\nwait controlled\nwait ms 2500\n"
                      "say \"Vl2: the options open\"\nmove 50% 50%\nkey Escape until dialog menu\n"
                      "click frame 300050/1/2\nwait dialog 62\nwait ms 300\nclick frame /4/2/2\nwait frames 3\n"
                      "move frame /4/1/0/3\ndrag left -400 0 300\nwait ms 500\nsay \"Vl2: the music is down\"\n"
                      "wait ms 2500\nquit\n");
    const PlayRun run = RunPlay(play, {},
                                {"null",
                                 {},
                                 {{"VL_RUN_CINEMATIC", "0"}, {"VL_RUN_TOUR", tour}, {"SDL_AUDIODRIVER", "disk"},
                                  {"SDL_DISKAUDIOFILE", disk}},
                                 false});
    ASSERT_EQ(run.code, 0) << run.out;
    const size_t glade = run.out.find("Vl2: the music is glade\n");
    const size_t opened = run.out.find("Vl2: the options open\n");
    const size_t zero = run.out.find("Vl2: options: sound: music volume 0\n");
    const size_t down = run.out.find("Vl2: the music is down\n");
    ASSERT_NE(glade, std::string::npos) << run.out;
    ASSERT_NE(opened, std::string::npos) << run.out;
    ASSERT_NE(zero, std::string::npos) << run.out;
    ASSERT_NE(down, std::string::npos) << run.out;
    EXPECT_LT(glade, opened);
    EXPECT_LT(opened, zero);
    EXPECT_LT(zero, down);
    const std::string mix = MainTestReadFile(disk);
    const size_t frames = mix.size() / (2 * sizeof(float));
    // The melody's top note over the second after a frame (each tenth; its
    // others are the lute's note, which another player plays, and an
    // overtone of the ambience's chord).
    const auto melody = [&](size_t from) {
        double power = 0;
        for (size_t f = from; f + 4800 <= std::min(from + 48000, frames); f += 4800)
            power = std::max(power, TonePower(mix, f, 392.0));
        return power;
    };
    // The loudest the output's frame lines name between the glade's music
    // and the options, and after the music is down.
    double before = 0, after = 0;
    size_t afterCount = 0;
    const std::string tag = "Vl2: sound at frame ";
    for (size_t at = run.out.find(tag); at != std::string::npos; at = run.out.find(tag, at + 1)) {
        const unsigned long long frame = std::strtoull(run.out.c_str() + at + tag.size(), nullptr, 10);
        if (frame + 48000 > frames)
            continue;
        if (at > glade && at < opened)
            before = std::max(before, melody(frame));
        else if (at > down)
            after = std::max(after, melody(frame)), ++afterCount;
    }
    ASSERT_GT(afterCount, 0u) << run.out;
    EXPECT_GT(before, 1.0) << run.out;
    // The settings' music volume reaches its floor at 0, some 25 dB down.
    EXPECT_LT(after, before / 100) << before << " before, " << after << " after\n" << run.out;
}

TEST(MainPlayRoadTest, TheWorldIsHeardAroundTheWalkingPlayer) {
    std::vector<ContentSetFile> play;
    ASSERT_TRUE(ContentSetPlayFiles(GeneratedMap(), &play));
    play.insert(play.end(), Generated().sounds.begin(), Generated().sounds.end());
    CTestTempFolder folder;
    const std::string disk = folder.Path() + "/sound.raw";
    // The player walks a square of four legs from the glade: east past the
    // fountain, north, west along the square's north side (the wall
    // between it and the fountain) and south back into sight of it. Each
    // key is held until the character has passed its leg's end, as a
    // player's hands would, so slow frames (a sanitizer's, a loaded
    // machine's) walk the same square. On the third leg the player stands
    // behind the wall's middle for some frames: the occlusion follows the
    // answers to its rays, which come back through the game's frames
    // however long they take. Standing, the camera comes round behind the
    // character, which faces west: the rest of the leg is ahead of it, and
    // the fourth leg's south (past the wall's west end) to its right. Back
    // in the open the player stands again for the answers.
    const std::string tour = folder.Path() + "/tour.txt";
    MainTestWriteFile(tour,
                      "wait screen char_select\nclick frame 6\nwait screen gameplay\nwait controlled\nwait ms 1000\n"
                      "say \"Vl2: walk leg 1 of 4\"\nhold W until x > 330\n"
                      "say \"Vl2: walk leg 2 of 4\"\nhold D until y > 295\n"
                      "say \"Vl2: walk leg 3 of 4\"\nhold S until x < 60\nwait frames 20\nwait ms 1000\n"
                      "hold W until x < -40\n"
                      "say \"Vl2: walk leg 4 of 4\"\nhold D until y < -100\n"
                      "say \"Vl2: the walk is done\"\nwait frames 10\nwait ms 1500\nquit\n");
    const PlayRun run = RunPlay(play, {},
                                {"null",
                                 {},
                                 {{"VL_RUN_FRAMES", "400"}, {"VL_RUN_CINEMATIC", "0"}, {"VL_RUN_TOUR", tour},
                                  {"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", disk}},
                                 false});
    ASSERT_EQ(run.code, 0) << run.out;
    // The sound's scene follows the screens: the map loads under its
    // snapshot, is entered, and the game plays in the map's mix; the walk
    // stays on land, and the map's regions are heard from the entry on.
    const size_t load = run.out.find("Vl2: audio snapshot loading set\nVl2: audio scene map load: state 0\n");
    const size_t entry = run.out.find("Vl2: audio snapshot map set\nVl2: audio scene map entry: state 0\n");
    const size_t game = run.out.find("Vl2: audio snapshot gameplay set\nVl2: audio scene gameplay: state 1\n");
    ASSERT_NE(load, std::string::npos) << run.out;
    ASSERT_NE(entry, std::string::npos) << run.out;
    ASSERT_NE(game, std::string::npos) << run.out;
    EXPECT_LT(load, entry);
    EXPECT_LT(entry, game);
    // The map's own script starts with the entry, before the game plays.
    const size_t mapScript = run.out.find("Vl2: audio: the map's script mapaudio plays file ");
    ASSERT_NE(mapScript, std::string::npos) << run.out;
    EXPECT_LT(entry, mapScript);
    EXPECT_LT(mapScript, game);
    EXPECT_NE(run.out.find("Vl2: audio regions heard: "), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Vl2: audio: the camera is under water"), std::string::npos) << run.out;
    // Another player takes up the content's lute; his performance, relayed
    // by the server, reaches his musician in the order sent, and the lute
    // sounds the note on the audio thread and ends it (the 0.5 s between
    // the stamps, within the host's 0.2 s tick).
    const size_t equip = run.out.find("Vl2: instrument 1 equipped by player 2\n");
    const size_t noteOn = run.out.find("Vl2: instrument note 60 on for player 2 at 1.00 s\n");
    const size_t noteOff = run.out.find("Vl2: instrument note 60 off for player 2 at 1.50 s\n");
    ASSERT_NE(equip, std::string::npos) << run.out;
    // The generated audio settings give the lute its script.
    EXPECT_NE(run.out.find("Vl2: instrument 1 plays on its script "), std::string::npos) << run.out;
    ASSERT_NE(noteOn, std::string::npos) << run.out;
    EXPECT_LT(equip, noteOn);
    EXPECT_LT(noteOn, noteOff);
    const size_t sounds = run.out.find("Vl2: instrument 1 sounds note 60 at gain 0.70 (");
    const size_t ends = run.out.find("Vl2: instrument 1 ends note 60 (");
    ASSERT_NE(sounds, std::string::npos) << run.out;
    ASSERT_NE(ends, std::string::npos) << run.out;
    EXPECT_LT(noteOn, sounds);
    const double soundsAt = std::atof(run.out.c_str() + run.out.find('(', sounds) + 1);
    const double endsAt = std::atof(run.out.c_str() + run.out.find('(', ends) + 1);
    EXPECT_NEAR(endsAt - soundsAt, 0.5, 0.25) << run.out;
    const std::string mix = MainTestReadFile(disk);
    const size_t frames = mix.size() / (2 * sizeof(float));
    const auto sample = [&](size_t frame, unsigned channel) {
        float v;
        std::memcpy(&v, mix.data() + (frame * 2 + channel) * sizeof v, sizeof v);
        return static_cast<double>(v);
    };
    // The fountain's band over the quarter second after a frame, both ears
    // together (a source panned aside keeps its power), in dB.
    const auto level = [&](size_t from) {
        double sum = 0;
        size_t count = 0;
        for (size_t f = from + 2; f < std::min(from + 12000, frames); ++f, ++count)
            for (unsigned c = 0; c < 2; ++c) {
                const double d = sample(f, c) - 2 * sample(f - 1, c) + sample(f - 2, c);
                sum += d * d;
            }
        return count ? 10 * std::log10(sum / count + 1e-20) : -200.0;
    };
    const float* fountain = MAPGEN_FOUNTAIN_AT;
    // Whether the wall (a rectangle seen from above) cuts the line from the
    // player to the fountain.
    const auto behindWall = [&](double x, double y) {
        const double lo[2] = {MAPGEN_WALL_AT[0] - MAPGEN_WALL_HALF[0], MAPGEN_WALL_AT[1] - MAPGEN_WALL_HALF[1]};
        const double hi[2] = {MAPGEN_WALL_AT[0] + MAPGEN_WALL_HALF[0], MAPGEN_WALL_AT[1] + MAPGEN_WALL_HALF[1]};
        double enter = 0, leave = 1;
        const double a[2] = {x, y}, b[2] = {fountain[0], fountain[1]};
        for (int k = 0; k < 2; ++k) {
            const double d = b[k] - a[k];
            if (std::fabs(d) < 1e-9) {
                if (a[k] < lo[k] || a[k] > hi[k])
                    return false;
                continue;
            }
            double t0 = (lo[k] - a[k]) / d, t1 = (hi[k] - a[k]) / d;
            if (t0 > t1)
                std::swap(t0, t1);
            enter = std::max(enter, t0);
            leave = std::min(leave, t1);
        }
        return enter <= leave;
    };
    struct Row {
        double seconds, x, y, distance, camera, db;
        bool wall;
    };
    std::vector<Row> rows;
    const std::string tag = "Vl2: sound at frame ";
    for (size_t at = run.out.find(tag); at != std::string::npos; at = run.out.find(tag, at + 1)) {
        unsigned long long frame = 0;
        double x = 0, y = 0, z = 0, ex = 0, ey = 0, ez = 0;
        if (std::sscanf(run.out.c_str() + at,
                        "Vl2: sound at frame %llu of the output: heard at (%lf, %lf, %lf) from (%lf, %lf, %lf)",
                        &frame, &x, &y, &z, &ex, &ey, &ez) != 7 ||
            frame + 12000 > frames)
            continue;
        rows.push_back({frame / 48000.0, x, y, std::hypot(x - fountain[0], y - fountain[1]),
                        std::hypot(ex - fountain[0], ey - fountain[1]), level(frame), behindWall(x, y)});
    }
    ASSERT_GE(rows.size(), 12u) << run.out;
    // The distances are seen from above: the character's, and the camera's
    // (where the listener hears from).
    std::printf("  output s   heard at (x, y)     to the fountain   camera to it   wall   level dB\n");
    for (const Row& r : rows)
        std::printf("  %7.2f   (%6.1f, %6.1f)   %7.1f           %7.1f        %s    %6.1f\n", r.seconds, r.x, r.y,
                    r.distance, r.camera, r.wall ? "yes" : "no ", r.db);
    // The rows come four times a second on the clock, some 60 units of the
    // walk apart, wherever the run's timing puts them: between two rows the
    // player walks straight, so the places between are read every twentieth
    // of a second, and each leg's open and hidden ground is seen at every
    // distance it passes.
    std::vector<Row> samples;
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        const Row& a = rows[i];
        const Row& b = rows[i + 1];
        const size_t from = static_cast<size_t>(std::llround(a.seconds * 48000));
        const size_t to = static_cast<size_t>(std::llround(b.seconds * 48000));
        for (size_t f = from; f < to; f += 2400) {
            const double t = static_cast<double>(f - from) / static_cast<double>(to - from);
            const double x = a.x + (b.x - a.x) * t, y = a.y + (b.y - a.y) * t;
            samples.push_back({f / 48000.0, x, y, std::hypot(x - fountain[0], y - fountain[1]),
                               a.camera + (b.camera - a.camera) * t, level(f), behindWall(x, y)});
        }
    }
    samples.push_back(rows.back());
    // The engine's occlusion follows the answers to its rays, which come
    // back in turn with the other emitters' (some tenths of a second): the
    // places heard in the open before the wall first stood between are the
    // reference, the wall's places and the second after them its effect.
    std::vector<Row> open, hidden;
    double wallFrom = -1, wallTo = -1;
    for (const Row& r : samples)
        if (r.wall) {
            wallFrom = wallFrom < 0 ? r.seconds : wallFrom;
            wallTo = r.seconds;
        }
    ASSERT_GE(wallFrom, 0) << "the walk never had the wall between it and the fountain";
    bool heard = false;  // from the fountain's start (its region fades it in)
    for (const Row& r : samples) {
        heard = heard || r.db > -40;
        if (heard && r.seconds < wallFrom)
            open.push_back(r);
        else if (r.seconds >= wallFrom && r.seconds <= wallTo + 1.0)
            hidden.push_back(r);
    }
    // The open level at a distance: the mean of the open places as far
    // within what the walk covers in a twentieth of a second (near the end
    // of its reach the fountain fades fast with distance).
    const auto openAt = [&](double distance, double* db) {
        double sum = 0;
        unsigned count = 0;
        for (const Row& r : open)
            if (std::fabs(r.distance - distance) < 12)
                sum += r.db, ++count;
        *db = count ? sum / count : 0;
        return count > 0;
    };
    // Nearer is louder where nothing stands between.
    double nearSum = 0, farSum = 0;
    unsigned nearCount = 0, farCount = 0;
    for (const Row& r : open) {
        if (r.distance < 130)
            nearSum += r.db, ++nearCount;
        else if (r.distance > 200)
            farSum += r.db, ++farCount;
    }
    ASSERT_GT(nearCount, 0u);
    ASSERT_GT(farCount, 0u);
    EXPECT_GT(nearSum / nearCount - farSum / farCount, 3.0);
    // Behind the wall it falls well below the open ground's level as far
    // away, and comes back once the fountain is in sight again.
    double deepest = 0;
    for (const Row& r : hidden) {
        double reference = 0;
        if (openAt(r.distance, &reference))
            deepest = std::max(deepest, reference - r.db);
    }
    EXPECT_GT(deepest, 10.0);
    const Row& last = rows.back();
    double reference = 0;
    if (!openAt(last.distance, &reference)) {
        // Slow frames let go of the last leg's key late: where the player
        // ends beyond every open place, the open level there is the line
        // that the open places from 150 units on draw through their levels.
        double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0, farthest = 0;
        for (const Row& r : open) {
            farthest = std::max(farthest, r.distance);
            if (r.distance < 150)
                continue;
            n += 1, sx += r.distance, sy += r.db, sxx += r.distance * r.distance, sxy += r.distance * r.db;
        }
        ASSERT_GT(last.distance, farthest) << "no open place as far as the last one";
        ASSERT_GE(n, 3.0);
        ASSERT_GT(n * sxx - sx * sx, 0.0);
        const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
        reference = (sy - slope * sx) / n + slope * last.distance;
        std::printf("  the last place is %.1f units out, beyond the open ground's %.1f: its open level %.1f dB\n",
                    last.distance, farthest, reference);
    }
    EXPECT_FALSE(last.wall);
    EXPECT_NEAR(last.db, reference, 4.0);
    // The characters' own sounds, from their models' emitters: a step
    // (a 70 Hz knock) every 0.4 s while they walk and none while they stand,
    // and the ping (1250 Hz) of the hit the server shows on the Wolf as the
    // walk's second leg begins. Each is the power of its note in tenths of a
    // second.
    const auto tone = [&](size_t from, double hz) { return TonePower(mix, from, hz); };
    const size_t walkAt = run.out.find("Vl2: walk leg 1 of 4");
    const size_t doneAt = run.out.find("Vl2: the walk is done");
    ASSERT_NE(walkAt, std::string::npos);
    ASSERT_NE(doneAt, std::string::npos);
    // The stream's frame at the sound line after (or the last before) a place of the output.
    const auto frameAt = [&](size_t line) {
        unsigned long long frame = 0;
        if (line != std::string::npos)
            std::sscanf(run.out.c_str() + line, "Vl2: sound at frame %llu", &frame);
        return static_cast<size_t>(frame);
    };
    const size_t walkFrom = frameAt(run.out.find(tag, walkAt));
    const size_t walkTo = std::min(frameAt(run.out.rfind(tag, doneAt)), frames - 4800);
    ASSERT_GT(walkFrom, 4u * 4800) << run.out;
    ASSERT_GT(walkTo, walkFrom + 20u * 4800) << run.out;
    std::vector<double> standing, walking, pings;
    for (size_t f = walkFrom - 4 * 4800; f < walkFrom; f += 4800)
        standing.push_back(tone(f, 70));
    for (size_t f = walkFrom; f + 4800 <= walkTo; f += 4800) {
        walking.push_back(tone(f, 70));
        pings.push_back(tone(f, 1250));
    }
    // The standing level: the median of the tenths before the walk (the
    // wandering Wolf's own steps may sound in one of them).
    std::sort(standing.begin(), standing.end());
    const double still = standing[standing.size() / 2];
    const unsigned steps = static_cast<unsigned>(
        std::count_if(walking.begin(), walking.end(), [&](double p) { return p > 10 * still + 1e-6; }));
    EXPECT_GE(steps, 8u) << "of " << walking.size() << " tenths of the walk";
    // They follow the player: each leg, however far from where the walk
    // began, has its steps (three in a leg of 1.3 s, each in a tenth or two).
    // A leg is read from the sound line before its line to the one after the
    // next leg's (or the walk's end): the whole leg, however the run's frames
    // fall between the sound lines.
    const char* const legLines[] = {"Vl2: walk leg 1 of 4", "Vl2: walk leg 2 of 4", "Vl2: walk leg 3 of 4",
                                    "Vl2: walk leg 4 of 4", "Vl2: the walk is done"};
    for (unsigned leg = 0; leg < 4; ++leg) {
        const size_t from = leg ? frameAt(run.out.rfind(tag, run.out.find(legLines[leg]))) : walkFrom;
        const size_t to = std::min(frameAt(run.out.find(tag, run.out.find(legLines[leg + 1]))), frames - 4800);
        unsigned legSteps = 0;
        for (size_t f = from; f < to; f += 4800)
            legSteps += tone(f, 70) > 10 * still + 1e-6;
        EXPECT_GE(legSteps, 2u) << "tenths with a step in leg " << leg + 1 << " of 4 (" << (to - from) / 48000.0
                                << " s)";
    }
    std::vector<double> sorted = pings;
    std::sort(sorted.begin(), sorted.end());
    const double quiet = sorted[sorted.size() / 2];
    // The server's hit reaches the client as its combat line, and the ping
    // sounds from there: it is looked for from the sound line before that
    // line to a second after the one following it (the audio frames that
    // start it come later), in tenths a quarter of one apart, so that one
    // of them holds the note's start whole. It is the walk's loudest ping.
    const size_t hitLine = run.out.find("Vl2: combat: health_adjustment of agent ");
    ASSERT_NE(hitLine, std::string::npos) << run.out;
    ASSERT_NE(run.out.find(tag, hitLine), std::string::npos) << run.out;
    const size_t hitFrom = frameAt(run.out.rfind(tag, hitLine));
    const size_t hitTo = std::min(frameAt(run.out.find(tag, hitLine)) + 48000, frames - 4800);
    double ping = 0;
    size_t pingAt = hitFrom;
    for (size_t f = hitFrom; f <= hitTo; f += 1200)
        if (const double p = tone(f, 1250); p > ping)
            ping = p, pingAt = f;
    EXPECT_GT(ping, 20 * quiet + 1e-6) << "the hit's ping against the walk's median tenth";
    const size_t loudest = static_cast<size_t>(std::max_element(pings.begin(), pings.end()) - pings.begin());
    EXPECT_GE(walkFrom + (loudest + 1) * 4800, hitFrom) << "the walk's loudest ping before the hit";
    EXPECT_LE(walkFrom + loudest * 4800, hitTo) << "the walk's loudest ping after the hit";
    // The server shows the hit at the hero's second move: by the time the
    // second leg begins (the run's ramp to its speed may send that move
    // within the first).
    const size_t secondLeg = run.out.find("Vl2: walk leg 2 of 4");
    ASSERT_NE(secondLeg, std::string::npos);
    const double hitAt = (static_cast<double>(frameAt(run.out.find(tag, secondLeg))) - walkFrom) / 48000.0;
    EXPECT_LE((static_cast<double>(hitFrom) - walkFrom) / 48000.0, hitAt);
    std::printf("  steps in %u of %zu tenths of the walk; the hit's ping %.2f s into it (%.0f times the median "
                "tenth), the hit's line at %.2f s, the second leg at %.2f s\n",
                steps, walking.size(), (static_cast<double>(pingAt) - walkFrom) / 48000.0, ping / (quiet + 1e-12),
                (static_cast<double>(hitFrom) - walkFrom) / 48000.0, hitAt);
    // The music of the settings, the glade's, and the settings' again.
    std::string missing;
    EXPECT_NE(MainTestMissingFrom(run.out, {"Vl2: the music is theme\n", "Vl2: the music is glade\n",
                                    "Vl2: walk leg 1 of 4", "Vl2: the music is theme\n"},
                          &missing),
              std::string::npos)
        << missing << "\n" << run.out;
}

// On OpenGL under a display the character-select screen is drawn and read
// back, once its texts have come, before the character is played from it:
// VL_RUN_SCREENSHOT=FILE.png puts that frame in FILE-select.png beside the
// world view's FILE.png, at the window's size (the whole screen on a first
// run). Its golden (the frame scaled down four times) is the one of the
// window's test: the login server's two characters on black. With
// VL_RUN_DUMP=0 no scene is printed.
TEST(MainPlayRoadTest, TheCharacterSelectScreenIsReadBackBeforeTheCharacterIsPlayedFromIt) {
    std::vector<ContentSetFile> play;
    ASSERT_TRUE(ContentSetPlayFiles(GeneratedMap(), &play));
    // The map's folder holds the interface's art and fonts, as the window
    // test's build does.
    play.insert(play.end(), Generated().sounds.begin(), Generated().sounds.end());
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
    EXPECT_NE(MainTestMissingFrom(run.out,
                          {"Vl2: drawing on the gl graphics device (1024x768, full screen)\n",
                           "Vl2: view char_select_load -> char_select\n",
                           "Vl2: the character-select screen's screenshot is in " + select + "\n",
                           "Vl2: character Hero played from the character-select screen (1 of 2)\n",
                           "Vl2: view vara_load -> gameplay\n",
                           "Vl2: the world view's screenshot is in " + shot + "\n"},
                          &missing),
              std::string::npos)
        << missing << "\n" << run.out;
    EXPECT_EQ(run.out.find("scene's first frame:"), std::string::npos) << run.out;
    TestImage image;
    ASSERT_TRUE(TestReadPng(select, &image));
    EXPECT_EQ(image.width, 1024);
    EXPECT_EQ(image.height, 768);
    // As in the window's test, the hero's idle and the live busts may stand
    // elsewhere in their loops on a busy machine.
    EXPECT_TRUE(TestMatchesGolden(image.Downscale(4), std::string(VL_MAIN_GOLDENS) + "/vl2-window-select.png", 3,
                                  0.01, "/tmp/vl-vl2-char-select-seen.png"));
}

// On OpenGL the world's frame with a target frame over it: the tour
// selects the Wolf (a character's frame) and the Warden's attack target
// (the boss's wide plate) by clicks and reads each frame back (its `shot`
// step). The band at the top of the screen where the target frame stands
// is compared with its golden at a tolerance (the Wolf's health and buffs
// change a little between runs). The band ends under the frames: below them
// the trees and the reticle move with how far the camera came in the
// frames before the shot, which the machine's load decides. The peer's one
// plain gadget with health, the turret, is not attackable, so no click
// selects it: its plate's golden is the interface's own. The hero button's
// hint, up from the arrival, stands over the band: the tour closes it first.
TEST(MainPlayRoadTest, TheWorldFrameShowsTheTargetFramesOfTheWolfAndTheBoss) {
    std::vector<ContentSetFile> play;
    ASSERT_TRUE(ContentSetPlayFiles(GeneratedMap(), &play));
    play.insert(play.end(), Generated().sounds.begin(), Generated().sounds.end());
    CTestTempFolder folder;
    const std::string shot = folder.Path() + "/road.png";
    const std::string tour = folder.Path() + "/targets.txt";
    // The last shot comes right before the quit: the shot holds the tour
    // until its frame is written.
    MainTestWriteFile(tour, "wait screen char_select\nclick frame 6\nwait view gameplay\nwait controlled\n"
                            "wait frame 22/100001\nclick frame 22/100001/4\nwait frame 22/100001 closed\n"
                            "wait ms 1500\nclick agent 51\nwait ms 1000\nshot wolf\nwait frames 3\n"
                            "click agent 73\nwait ms 1000\nshot boss\nquit\n");
    const PlayRun run = RunPlay(play, {},
                                {"gl",
                                 {},
                                 {{"VL_RUN_TOUR", tour},
                                  {"VL_RUN_SCREENSHOT", shot},
                                  {"VL_RUN_DUMP", "0"},
                                  {"EGL_PLATFORM", "surfaceless"},
                                  {"SDL_AUDIODRIVER", "nosuchdriver"}},
                                 true});
    ASSERT_EQ(run.code, 0) << run.out;
    const struct {
        const char* name;
        const char* opened;
    } cases[] = {
        {"wolf", "Vl2: the target frame of agent 51 opens (character)\n"},
        {"boss", "Vl2: the target frame of agent 72 opens (boss)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.Path() + "/road-" + c.name + ".png";
        EXPECT_NE(run.out.find(c.opened), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("Vl2: the tour's " + std::string(c.name) + " screenshot is in " + path + "\n"),
                  std::string::npos)
            << run.out;
        TestImage image;
        ASSERT_TRUE(TestReadPng(path, &image));
        ASSERT_EQ(image.width, 1024);
        ASSERT_EQ(image.height, 768);
        EXPECT_TRUE(TestMatchesGolden(image.Crop(320, 40, 384, 96).Downscale(2),
                                      std::string(VL_MAIN_GOLDENS) + "/vl2-world-target-" + c.name + ".png", 24,
                                      0.03, "/tmp/vl-vl2-world-target-" + std::string(c.name) + "-seen.png"));
    }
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
// built-in font being DejaVu Sans) the character-select screen's
// information panel is set in the serif face. The golden is the ink of that
// panel's corner of the screen read back (the selected Hero's name above
// the lines of his level, race and profession and of his progress; the
// stone platform the selected character stands on may be behind it,
// shifting a few edge pixels of the glyphs: 2% of the pixels may differ);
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
    EXPECT_NE(MainTestMissingFrom(run.out,
                          {"Vl2: the interface fonts come from file 196242 (1 font in the language of the texts)\n",
                           "Vl2: the character-select screen's screenshot is in " + select + "\n"},
                          &missing),
              std::string::npos)
        << missing << "\n" << run.out;
    // The built-in font's screen: the window test's golden, the whole
    // screen scaled down four times.
    TestImage image, builtin;
    ASSERT_TRUE(TestReadPng(select, &image));
    ASSERT_TRUE(TestReadPng(std::string(VL_MAIN_GOLDENS) + "/vl2-window-select.png", &builtin));
    // The information panel's texts at the lower left of the 1024 x 768
    // screen.
    constexpr int LEFT = 48, TOP = 444, WIDTH = 320, HEIGHT = 112;
    const TestImage list = TextInk(image.Crop(LEFT, TOP, WIDTH, HEIGHT));
    ASSERT_EQ(list.width, WIDTH);
    EXPECT_TRUE(TestMatchesGolden(list, std::string(VL_MAIN_GOLDENS) + "/vl2-char-select-font.png", 2, 0.02,
                                  "/tmp/vl-vl2-char-select-font-seen.png"));
    EXPECT_GT(TestImageDifference(list.Downscale(4), TextInk(builtin.Crop(LEFT / 4, TOP / 4, WIDTH / 4, HEIGHT / 4)), 16), 0.02)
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
    EXPECT_NE(MainTestMissingFrom(run.out,
                          {"Vl2: the cinematic loads from file 286872\nVl2: view none -> cinema_preview_load\n",
                           "Vl2: view cinema_preview_load -> cinema_preview\n",
                           "Vl2: the cinema_preview scene's first frame:\n",
                           "Vl2: the cinematic ended\n"},
                          &missing),
              std::string::npos)
        << missing << "\n" << run.out;
    EXPECT_EQ(run.out.find("char_select"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("cinematic shows 1 button"), std::string::npos) << run.out;
}

// The cinematic's music content plays its audio script through the cinema
// renderer, and lets it go when the cinematic ends. SDL's disk driver
// records the script's 1100 Hz melody while the preview plays, far above a
// note nothing plays (1700 Hz); in the game, the road's cinematic is heard
// from the stream's frame the play's sound line gives as it starts until the
// one at its end, and not after.
// Its title's text content speaks the title's voice: the content's
// cinematic of the file names the voice-over line of its text, and the
// line (vl2-mapgen's voice bank, a 1450 Hz tone) is heard through the
// cinema renderer while the title shows, and not before the cinematic; the
// preview, which comes before the content is in, plays the file's own
// title without a voice.
TEST(MainPlayScenesTest, TheCinematicsMusicIsHeardThroughTheCinemaRenderer) {
    const auto record = [](const std::vector<std::string>& args, std::vector<std::pair<std::string, std::string>> env,
                           std::string* out) {
        CTestTempFolder folder;
        const std::string disk = folder.Path() + "/sound.raw";
        env.push_back({"SDL_AUDIODRIVER", "disk"});
        env.push_back({"SDL_DISKAUDIOFILE", disk});
        const PlayRun run = RunPlay(PlayWithCinemaFiles(), {}, {"null", args, env});
        EXPECT_EQ(run.code, 0) << run.out;
        EXPECT_NE(run.out.find("Vl2: the cinematic ended\n"), std::string::npos) << run.out;
        *out = run.out;
        return MainTestReadFile(disk);
    };
    const auto frameCount = [](const std::string& mix) { return mix.size() / (2 * sizeof(float)); };
    // The loudest tenth of a second of the melody between two frames, and of
    // the other note there.
    const auto loudest = [&](const std::string& mix, size_t from, size_t to, double* other) {
        double melody = 0;
        for (size_t f = from; f + 4800 <= std::min(to, frameCount(mix)); f += 4800) {
            const double m = TonePower(mix, f, MAPGEN_CINEMA_MUSIC_HZ);
            if (m > melody)
                melody = m, *other = TonePower(mix, f, 1700);
        }
        return melody;
    };
    // The loudest tenth of a second of the cinematic's sound event (its
    // steady tone) between two frames.
    const auto loudestEvent = [&](const std::string& mix, size_t from, size_t to) {
        double event = 0;
        for (size_t f = from; f + 4800 <= std::min(to, frameCount(mix)); f += 4800)
            event = std::max(event, TonePower(mix, f, MAPGEN_CINEMA_CHIME_HZ));
        return event;
    };
    std::string out;
    const std::string preview = record({"-cinema", "286872"}, {}, &out);
    double other = 0, unused = 0;
    const double melody = loudest(preview, 0, frameCount(preview), &other);
    EXPECT_GT(melody, 1.0) << out;
    EXPECT_GT(melody, 100 * other) << out;
    // The cinematic opens with its video, whose sound track (a lower note,
    // about as loud as the melody; the melody's own share of it is some ten
    // thousand times weaker) plays through the mixer while the video shows.
    double video = 0, videoOther = 0;
    for (size_t f = 0; f + 4800 <= frameCount(preview); f += 4800)
        if (const double v = TonePower(preview, f, CINEGEN_VIDEO_TONE_HZ); v > video)
            video = v, videoOther = TonePower(preview, f, 1700);
    EXPECT_GT(video, melody / 100) << out;
    EXPECT_GT(video, 100 * videoOther) << out;
    const double previewEvent = loudestEvent(preview, 0, frameCount(preview));
    EXPECT_GT(previewEvent, 1.0) << out;
    // The loudest tenth of a second of the title's voice between two frames.
    const auto loudestVoice = [&](const std::string& mix, size_t from, size_t to) {
        double voice = 0;
        for (size_t f = from; f + 4800 <= std::min(to, frameCount(mix)); f += 4800)
            voice = std::max(voice, TonePower(mix, f, MAPGEN_CINEMA_VOICE_HZ));
        return voice;
    };
    const double previewVoice = loudestVoice(preview, 0, frameCount(preview));

    // The game's road: Play, the client's cinematic to its end, a second and
    // a half in the world.
    CTestTempFolder tourFolder;
    const std::string tour = tourFolder.Path() + "/tour.txt";
    MainTestWriteFile(tour, "wait screen char_select\nclick frame 6\nwait screen vara_cinema_story\n"
                            "wait view gameplay\nwait controlled\nwait ms 1500\nquit\n");
    const std::string road =
        record({}, {{"VL_RUN_FRAMES", "300"}, {"VL_RUN_CINEMATIC", "1"}, {"VL_RUN_TOUR", tour}}, &out);
    // The stream's frame at the first sound line after a line of the play.
    const auto frameAfter = [&](const char* line) {
        const size_t at = out.find(line);
        const size_t heard = at == std::string::npos ? at : out.find("Vl2: sound at frame ", at);
        unsigned long long frame = 0;
        if (heard != std::string::npos)
            std::sscanf(out.c_str() + heard, "Vl2: sound at frame %llu", &frame);
        return static_cast<size_t>(frame);
    };
    const size_t starts = frameAfter("Vl2: the client's cinematic plays\n");
    const size_t ends = frameAfter("Vl2: the cinematic ended\n");
    ASSERT_GT(starts, 0u) << out;
    ASSERT_GT(ends, starts + 48000) << out;
    const double during = loudest(road, starts, ends, &unused);
    const double after = loudest(road, ends + 24000, ends + 72000, &unused);
    EXPECT_GT(during, 1.0) << out;
    // What is left there is the fountain's rush, broad in its band.
    EXPECT_LT(after, during / 100) << out;
    // The sound event sounds with the cinematic only: not before it (the
    // settings' instance of its script stays silent), and once (it is over
    // when the cinematic is).
    const double eventBefore = loudestEvent(road, 0, starts);
    const double eventDuring = loudestEvent(road, starts, ends);
    const double eventAfter = loudestEvent(road, ends + 24000, ends + 72000);
    EXPECT_GT(eventDuring, 1.0) << out;
    EXPECT_LT(eventBefore, eventDuring / 100) << out;
    EXPECT_LT(eventAfter, eventDuring / 100) << out;
    const double voiceBefore = loudestVoice(road, 0, starts);
    const double voiceDuring = loudestVoice(road, starts, ends);
    EXPECT_GT(voiceDuring, 1e4) << out;
    EXPECT_LT(voiceBefore, voiceDuring / 100) << out;
    EXPECT_LT(previewVoice, voiceDuring / 100) << out;
    std::printf("  the title's voice's loudest tenth in the preview %.3g; in the game %.3g before the cinematic, "
                "%.3g while its title shows\n",
                previewVoice, voiceBefore, voiceDuring);
    std::printf("  the melody's loudest tenth in the preview %.3g (the other note then %.3g), the video's note %.3g; "
                "in the game %.3g while the cinematic plays, %.3g in the second after it\n",
                melody, other, video, during, after);
    std::printf("  the sound event's loudest tenth in the preview %.3g; in the game %.3g before the cinematic, "
                "%.3g while it plays, %.3g in the second after it\n",
                previewEvent, eventBefore, eventDuring, eventAfter);
}

// The character-select screen stages its characters over the background
// sequence vl2-cinegen wrote, loaded through the cinema context from the
// content server: it plays (a line) while the screen is up. A build with
// the map but without the cinema files shows the screen without it, and
// the play goes on all the same.
TEST(MainPlayScenesTest, TheCharacterSelectScreenPlaysItsBackgroundSequenceAndGoesOnWithoutIt) {
    const std::string plays = "Vl2: the character-select background sequence plays (file 630159)\n";
    // The screen stays up a while: the sequence's file comes in beside the
    // character's composite parts.
    CTestTempFolder folder;
    const std::string tour = folder.Path() + "/tour.txt";
    MainTestWriteFile(tour, std::string("wait screen char_select\nwait ms 1500\n") + (PLAY_TOUR + 24));
    const PlayRun run = RunPlay(PlayWithCinemaFiles(), {}, {"null", {}, {{"VL_RUN_DUMP", "1"}, {"VL_RUN_TOUR", tour}}});
    EXPECT_EQ(run.code, 0) << run.out;
    std::string missing;
    EXPECT_NE(MainTestMissingFrom(run.out,
                          {"Vl2: view char_select_load -> char_select\n", plays, "Vl2: view char_select -> vara_load\n",
                           TOUR_CLOSES},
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

// The command line chooses where the play goes: -defaultcharname is the
// character the select screen shows first (in any case), which its Play
// plays; a name the account does not hold ends the client with its line.
// -map travels to the map it names in place of the content's first; a map
// the content does not have, or a -map that is no map number, ends the
// client at the travel with its line and no join.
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
         {"Vl2: character Ilsa played from the character-select screen (2 of 2)\n", "Vl2: playing Ilsa\n",
          "Vl2: map 10 named by -map\n", "Vl2: travelling to map 10\n", "Vl2: view vara_load -> gameplay\n",
          TOUR_CLOSES}},
        {{"-map", "11"}, 1, {"Vl2: playing Hero\n", "Vl2: the content has no map 11 (-map): the client ends\n"}},
        {{"-map=ten"}, 1, {"Vl2: playing Hero\n", "Vl2: -map ten is not a map number: the client ends\n"}},
        // A character the account lacks: the client ends, nobody played.
        {{"-defaultcharname", "nobody"},
         1,
         {"Vl2: the account has no character named nobody (-defaultcharname): the client ends\n"}},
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
        EXPECT_NE(MainTestMissingFrom(run.out, c.lines, &missing), std::string::npos) << missing << "\n" << run.out;
        if (c.code > 0) {
            EXPECT_EQ(run.out.find("Vl2: travelling to map"), std::string::npos) << run.out;
            EXPECT_EQ(run.service.find("the game server took the join"), std::string::npos) << run.service;
        }
    }
}

// The game's window follows the graphics settings and -windowed: on a first
// run it takes the whole screen (the settings' full-screen size, the
// desktop's), with -windowed it is a window of the settings' window size;
// without a display the null device draws at the same sizes (its stand-in
// desktop is 1920 x 1080) and shows no window.
TEST(MainPlayParamsTest, TheWindowIsFullScreenOnAFirstRunAndOfTheWindowSizeWithWindowed) {
    std::vector<ContentSetFile> play;
    ASSERT_TRUE(ContentSetPlayFiles(GeneratedMap(), &play));
    const struct {
        const char* what;
        bool display;
        bool windowed;
        const char* line;
        std::pair<int, int> shown;  // 0 x 0: none
    } cases[] = {
        {"windowed", true, true, "Vl2: drawing on the gl graphics device (1024x768, in a window)\n", {1024, 768}},
        {"full screen", true, false, "Vl2: drawing on the gl graphics device (1280x800, full screen)\n", {1280, 800}},
        {"no display, windowed", false, true, "Vl2: drawing on the null graphics device (1024x768)\n", {0, 0}},
    };
    for (const auto& c : cases) {
        PlayWay way;
        way.gfx = "gl";
        way.display = c.display;
        way.screen = "1280x800";
        if (c.windowed)
            way.args = {"-windowed"};
        way.env = {{"VL_RUN_FRAMES", "30"}};
        const PlayRun run = RunPlay(play, {}, way);
        EXPECT_NE(run.out.find(c.line), std::string::npos) << c.what << "\n" << run.out;
        const auto& shown = run.windowsPlaced;
        std::string sizes;
        for (const auto& [width, height] : shown)
            sizes += " " + std::to_string(width) + "x" + std::to_string(height);
        EXPECT_EQ(std::count(shown.begin(), shown.end(), c.shown), c.shown.first ? 1 : 0)
            << c.what << ": shown" << sizes << "\n" << run.out;
        if (!c.display) {
            EXPECT_TRUE(shown.empty()) << c.what;
        }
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
    EXPECT_NE(run.out.find(TOUR_CLOSES), std::string::npos) << run.out;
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
    // The game's frames (30, or fewer when the tour's game ended sooner on
    // a busy machine) ran without -fps's wait: their median is far below a
    // quarter of a second, on a slower machine (a sanitizer build) as many
    // times longer as it is slower.
    constexpr char kSummary[] = ", frame time median ";
    const size_t summary = run.out.find(kSummary, run.out.find("Vl2: frames "));
    ASSERT_NE(summary, std::string::npos) << run.out;
    EXPECT_LT(std::strtod(run.out.c_str() + summary + sizeof kSummary - 1, nullptr), 100.0 * TestTimeScale())
        << run.out;
}
