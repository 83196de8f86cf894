// The game's contexts in Vl2 on the loopback game peer: the skill bar's use
// casts at the server and the server's cast runs as the character's order,
// a second use while the skill recharges is refused in the chat log, a
// ground area confirmed by a click is cast there, the other agent's
// lootable opens on arrival, the store's record comes from the portal; and
// a game server that drops the connection leaves no items behind, the
// client plays again from character selection and the PvP game starts
// from nothing on the new join.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Process.h"
#include "Vara/DataLink/DlDecode.h"
#include "tests/Peers/VaraGamePlayAnswers.h"
#include "tests/Support/TestCommand.h"
#include "tests/Support/TestTempFolder.h"
#include "tests/Support/TestTimeScale.h"
#include "tests/Vara/Main/MainTestPeers.h"

namespace {

constexpr char kGameAccount[] = "player@vorlane.test";

// Whether the lines are in the text in order; the first that is missing or
// out of order in *missing.
bool GameLinesInOrder(const std::string& text, const std::vector<std::string>& lines, std::string* missing) {
    return MainTestMissingFrom(text, lines, missing) != std::string::npos;
}

size_t GameLineCount(const std::string& text, const std::string& line) {
    size_t count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++count;
    return count;
}

// The scripted play's data folder: the client's log (Vl2.log) stays there.
const CTestTempFolder& ScriptedGamePlayData() {
    static const CTestTempFolder folder;
    return folder;
}

// The run command's scripted play, once for the tests that read it.
const std::string& ScriptedGamePlay() {
    static const std::string out = [] {
        CRunScriptEnvironment env;
        // The scripted play waits out its steps' times: the limit only
        // catches a client that hangs, with room for a loaded machine.
        env.Set("VL_RUN_SECONDS", std::to_string(TestScaledMs(480000) / 1000).c_str());
        env.Set("VL_RUN_LOG", "1");
        env.Set("VL_RUN_DATA", (ScriptedGamePlayData().Path() + "/data").c_str());
        return TestCommandOutput("bash " + std::string(VL_RUN_SCRIPT) + " --play 2>&1; echo \"exit $?\"");
    }();
    return out;
}

// The HUD page's console lines in the client's log of the scripted play
// ("Web Message (FILE:LINE): hud ..."), each once and in order of their
// text: the page's promises settle in an order of their own. The fight's
// events and the stats' changes come as the server's timing has them, so
// that only their being there is stable; they are counted apart.
std::string PlayWebTranscript(const std::string& log, size_t* fights) {
    constexpr char MESSAGE[] = "Web Message (";
    std::vector<std::string> lines;
    *fights = 0;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find(MESSAGE);
        const size_t text = at == std::string::npos ? at : line.find("): ", at);
        if (text == std::string::npos || line.compare(text + 3, 4, "hud ") != 0)
            continue;
        // The fight's events, the stats they change and the party's steps
        // on the way to its members (how many the page sees depends on the
        // order the servers' events arrive in) are not compared.
        if (line.compare(text + 3, 10, "hud party:") == 0)
            continue;
        if (line.compare(text + 3, 10, "hud fight:") == 0 || line.compare(text + 3, 18, "hud stats changed:") == 0) {
            *fights += line.compare(text + 3, 10, "hud fight:") == 0;
            continue;
        }
        lines.push_back(line.substr(at));
    }
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    std::string out = "# The HUD page's lines in the client's log\n";
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

struct GamePlay {
    int code = -2;
    std::string out;
    std::string service;
};

// Vl2 to its end against the play's build and an account service with the
// options.
GamePlay RunWith(const std::vector<std::string>& options) {
    CTestTempFolder root;
    ContentSet set;
    GamePlay result;
    std::vector<ContentSetFile> play;
    EXPECT_TRUE(ContentSetPlayFiles(MainTestGeneratedMap(), &play));
    auto content = MainTestStartContent(120, &set, play);
    if (!content->Valid())
        return result;
    CAccountService service(root.Path(), kGameAccount, {}, options);
    service.UsePassword(service.Password());
    std::vector<std::string> args = {"-nopatchui", "-gfx", "null", "-assetsrv", content->HostPort(),
                                     "-dat",       root.Path() + "/game/Vl2.dat", "-email", kGameAccount};
    for (const std::string& arg : service.Args())
        args.push_back(arg);
    std::vector<const char*> argv = {VL2_PROGRAM};
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    const std::string outPath = root.Path() + "/stdout";
    // The player plays the highlighted character, walks (four moves) until
    // the server drops the game, waits out the lost game's prompt's count
    // back at character selection and clicks its Reconnect (the root's
    // child 7: dialog, page, first button), which plays the character
    // again, and closes the game.
    const std::string tour = root.Path() + "/tour.txt";
    MainTestWriteFile(tour,
                      "wait screen char_select\nclick frame 6\nwait screen gameplay\nwait controlled\nwait ms 500\n"
                      "hold W 500\nwait ms 300\nhold D 500\nwait ms 300\nhold S 500\nwait ms 300\nhold A 500\n"
                      "wait view char_select\nwait ms 3500\nclick frame /7/1/3\nwait screen gameplay\nwait controlled\n"
                      "wait ms 500\nquit\n");
    setenv("VL_RUN_TOUR", tour.c_str(), 1);
    CTestNoDisplay noDisplay;
    CProcess child;
    {
        const CFd out(open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        const int stdio[3] = {-1, out.Get(), -1};
        EXPECT_TRUE(ProcessSpawnStdio(VL2_PROGRAM, argv.data(), stdio, &child));
    }
    // A safety limit only: the play takes a few seconds.
    if (!child.Wait(120000, &result.code)) {
        child.Kill();
        result.code = -2;
    }
    unsetenv("VL_RUN_TOUR");
    result.out = MainTestReadFile(outPath);
    result.service = service.Log();
    return result;
}

}  // namespace

// Once the map's cinematic has ended the game server orders the hero's
// wave (an emote action): the hero's view plays it with the emote's record
// and the timings the build's emote table holds for the hero's model, and
// the chat's emote channel tells it with the record's text.
TEST(MainPlayGameTest, TheServersEmotePlaysOnTheHeroWithTheTablesTimings) {
    const std::string& out = ScriptedGamePlay();
    std::string missing;
    EXPECT_TRUE(GameLinesInOrder(out,
                                 {"vl2-login-server: the client's map cinematic 31 ended (272)\n",
                                  "vl2-login-server: the hero waves\n",
                                  "Vl2: agent 50 plays emote 1 (wave, blend 0.40 s in, 0.30 s out)\n",
                                  "Vl2: chat (channel 13, kind 0): Tamsin waves.\n"},
                                 &missing))
        << missing << "\n" << out;
    EXPECT_EQ(GameLineCount(out, "Vl2: agent 50 plays emote 1 ("), 1u) << out;
    EXPECT_EQ(GameLineCount(out, "which the content does not know"), 0u) << out;
    EXPECT_EQ(GameLineCount(out, "Failed to load emote file"), 0u) << out;
}

// The run command's tour uses the skill in slot 1 on the game server's
// Wolf: the use goes to the server as the character's command, the server
// casts the skill and the client runs the cast as the character's order;
// the second use, while the server's recharge runs (after the fight has
// downed and revived the hero), is refused by the skill bar with its line in
// the chat log and never reaches the server; a click on its slot once the
// recharge is over reaches it again. The skill in slot 2, Flare,
// is aimed at the ground: the area the click confirms goes to the server
// at its point (command 27). The container's lootable, of type 1, opens as it arrives (the open request,
// the server's item, currency and coins). The store's records asked for
// come from the portal. The server's evaluation trace, a world context's
// lines, reaches the chat log as system lines (channel 14). The game server
// logs the messages it received. The screenshot key's picture is named in
// the chat.
TEST(MainPlayGameTest, SkillsCastAtTheServerLootOpensAndRefusalsReachTheChatLog) {
    const std::string& out = ScriptedGamePlay();
    std::string missing;
    EXPECT_TRUE(GameLinesInOrder(out,
                        {"Vl2: the game content is loaded: 23 skills\n",
                         "vl2-login-server: the hero's skill bar, an item, the container's lootable and PvP game state 3 sent\n",
                         "Vl2: agent 51 (Wolf) selected\n",
                         "Vl2: the skill in slot 1 (skill 2) is used on agent 51\n",
                         "Vl2: the skill in slot 1 (skill 2) is used on agent 51\n",
                         "Vl2: chat (channel 8, kind 1): text 48175\n",
                         // The click on Bolt's skill bar slot once it has recharged.
                         "vl2-login-server: the hero uses the skill in slot 1 at agent ",
                         "Vl2: the ground skill in slot 2 (skill 3) is aimed: aiming yes\n", "Vl2: the skill in slot 2 is cast at (",
                         "Vl2: Exit was chosen on the game menu: the client ends\n",
                         "exit 0"},
                        &missing))
        << missing << "\n" << out;
    for (const char* once : {"vl2-login-server: the hero uses the skill in slot 1 at agent 51 (command 25): skill 2 is cast\n",
                             "Vl2: skill: the server casts skill 2 from slot 1 at agent 51 (phase 0)\n",
                             "vl2-login-server: the hero uses the skill in slot 2 at (", " (command 27): skill 3 is cast\n",
                             "Vl2: skill: the server casts skill 3 from slot 2 at agent 0 (phase 0)\n"})
        EXPECT_EQ(GameLineCount(out, once), 1u) << once << "\n" << out;
    // Bolt used twice (its key, then a click on its recharged slot) and
    // refused once (its key while it recharges).
    EXPECT_EQ(GameLineCount(out, "vl2-login-server: the hero uses the skill in slot 1 at agent "), 2u) << out;
    EXPECT_EQ(GameLineCount(out, "Vl2: chat (channel 8, kind 1): text 48175\n"), 1u) << out;
    // The swap button's weapon-state code 2 reaches the server, which makes
    // the other set active.
    EXPECT_EQ(GameLineCount(out, "vl2-login-server: the hero swaps weapons (code 2): weapon set "), 1u) << out;
    EXPECT_TRUE(GameLinesInOrder(out,
                        {"Vl2: loot: lootable 7 of agent 70 (type 1) announced\n",
                         "vl2-login-server: received 237 (a lootable opened)\n",
                         "vl2-login-server: the client opens lootable 7 (flags 0): its item, currency and coins sent\n",
                         "Vl2: loot: lootable 7 opens with 1 item, 1 currency and 25 coins\n"},
                        &missing))
        << missing << "\n" << out;
    // The hero's item as an item list names it (its name in its rarity's
    // colour) and as its tooltip reads (a trophy's body: its type name; then
    // the crafting discipline whose recipe takes it, grey as the hero has
    // not that discipline, its rating red), the link code a player puts
    // into chat for it (one pelt of definition 900), and the wardrobe's
    // groups of the content's skins (it has none).
    EXPECT_TRUE(GameLinesInOrder(out,
                        {"Vl2: in the world: ",
                         "Vl2: item 5001 reads {49467 s1=\"#FFFFFF\" c2=({640910})}\n",
                         "Vl2: item 5001 tooltip {49789}{183178}{49801}{49801}{272495 c1=({72086}) c2=({49789}{122300 "
                         "c1=({47773 s1=\"#AAAAAA\" c2=({48283})}) c2=({47773 s1=\"#FF0000\" c2=({288610 c1=({49780 "
                         "n1=25})})})})}\n",
                         "Vl2: item 5001 link [&AgGEAwAA]\n", "Vl2: wardrobe: 0 skins in 0 groups, 0 unlocked\n"},
                        &missing))
        << missing << "\n" << out;
    EXPECT_TRUE(GameLinesInOrder(out,
                        {"Vl2: the store's records of kind 0 are asked for\n",
                         "Vl2: commerce: the store's record 5107E000-0000-4000-8000-000000000001 costs 50 (status 1)\n"},
                        &missing))
        << missing << "\n" << out;
    EXPECT_TRUE(GameLinesInOrder(out,
                        {"vl2-login-server: an evaluation trace of one condition block sent\n",
                         "Vl2: chat (channel 14, kind 0):         PlayerNearWolf evaluated True\n",
                         "Vl2: chat (channel 14, kind 0):     Condition block evaluated True\n"},
                        &missing))
        << missing << "\n" << out;
    // The letter reaches the mailbox, and the game hears of it.
    EXPECT_TRUE(GameLinesInOrder(out,
                        {"vl2-login-server: a letter from Ilsa with a pelt and 25 coins sent\n",
                         "Vl2: mail: parcel 1 from \"Ilsa\", \"A gift\": 25 coins, 1 items\n"},
                        &missing))
        << missing << "\n" << out;
    // The screenshot key writes the first numbered picture into Screens of
    // the run's data folder.
    EXPECT_TRUE(GameLinesInOrder(out,
                        {"Vl2: chat (channel 14, kind 0): Screenshot saved to ", "/Vorlane 2/Screens/vl001.jpg.\n",
                         "Vl2: Exit was chosen on the game menu: the client ends\n"},
                        &missing))
        << missing << "\n" << out;
    // The game server's log of what its connection received.
    for (const char* line : {"vl2-login-server: received 284 (the map is in)\n",
                             "vl2-login-server: received 18 (a command of the hero)\n",
                             "vl2-login-server: the game connection ended; it received "})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
}

// On the open world map the tour's Alt-click, as the squad's admin, offers
// the group's waypoints; the one it chooses goes to the server (119). Its
// /redirect has the server start the instance's countdown (799): the
// redirect dialog opens with its buff, and its Leave now goes as 305, after
// which the server ends the countdown. The marker filter's legend lists a
// category's markers.
TEST(MainPlayGameTest, TheGroupsWaypointPopupAndTheRedirectCountdownReachTheServer) {
    const std::string& out = ScriptedGamePlay();
    std::string missing;
    EXPECT_TRUE(GameLinesInOrder(out,
                                 {"Vl2: the world map offers the group's waypoints at ",
                                  "Vl2: the world map sets the group's waypoint 1 at ", "vl2-login-server: received 119\n",
                                  "vl2-login-server: the client sends the command /redirect (176)\n",
                                  "Vl2: the map instance redirects in 65 s (buff 7 for 30 s)\n",
                                  "vl2-login-server: received 305\n",
                                  "vl2-login-server: the player leaves the instance now (305); the countdown ends (799)\n"},
                                 &missing))
        << missing << "\n" << out;
    EXPECT_EQ(GameLineCount(out, "vl2-login-server: received 305\n"), 1u) << out;
    // The marker filter's first category, under the pointer, shows its
    // legend: the content's two markers of that category.
    EXPECT_TRUE(GameLinesInOrder(out,
                                 {"Vl2: the world map's filter hides category 6 (mask 0x40)\n",
                                  "Vl2: the world map's filter shows category 6 (mask 0x0)\n",
                                  "Vl2: the world map's filter shows category 0's legend of 2 row(s)\n"},
                                 &missing))
        << missing << "\n" << out;
}

// The game server's dialogs of the tour, each answered with a click: the
// hero's quest's guest completion at the start of play (132, after which
// the server ends the offer), the bard's vote with the hero as the second
// voter (363, and the vote's end), the map queue's prompt and its ready
// place (297, 298), and a line through one of the hero's megaphones (171).
TEST(MainPlayGameTest, TheToursGuestCompletionVoteMapQueueAndMegaphoneReachTheServer) {
    const std::string& out = ScriptedGamePlay();
    std::string missing;
    EXPECT_TRUE(GameLinesInOrder(out,
                                 {"vl2-login-server: three megaphones and the active quest with guest completion sent (721, "
                                  "386, 390)\n",
                                  "Vl2: the guest completion dialog opens\n",
                                  "vl2-login-server: the client answers guest completion with 1 (132); the offer ends (390)\n",
                                  "Vl2: the guest completion dialog closes\n"},
                                 &missing))
        << missing << "\n" << out;
    EXPECT_TRUE(GameLinesInOrder(out,
                                 {"vl2-login-server: the client sends the command /vote (176)\n",
                                  "Vl2: the vote dialog opens\n",
                                  "vl2-login-server: the client answers vote 70 with 0 (363)\n",
                                  "vl2-login-server: the party's vote ends (1004)\n",
                                  "Vl2: the vote dialog closes\n",
                                  "vl2-login-server: the client sends the command /queue (176)\n",
                                  "Vl2: the map queue's prompt opens\n",
                                  "vl2-login-server: the client answers the queue prompt with 1 (297)\n",
                                  "Vl2: the map queue's ready dialog opens\n",
                                  "vl2-login-server: the client answers the ready place with 0 (298); the entry goes (822)\n",
                                  "Vl2: the map queue's ready dialog closes\n"},
                                 &missing))
        << missing << "\n" << out;
    EXPECT_TRUE(GameLinesInOrder(out,
                                 {"Vl2: the megaphone opens\n",
                                  "vl2-login-server: the client's megaphone line with item 5009: Caravan leaves at dusk "
                                  "(171)\n",
                                  "Vl2: the megaphone closes\n"},
                                 &missing))
        << missing << "\n" << out;
    // Answered once, the guest completion does not come back.
    EXPECT_EQ(GameLineCount(out, "(132)"), 1u) << out;
}

// The server's offer of a map on the tour: the gameplay scene's prompts ask
// the second offer prompt and the roster warning, the tour accepts both,
// and the offer's one answer reaches the server with 1.
TEST(MainPlayGameTest, TheToursOfferOfAMapIsAskedThroughItsPromptsAndAnsweredOnce) {
    const std::string& out = ScriptedGamePlay();
    std::string missing;
    EXPECT_TRUE(GameLinesInOrder(out,
                                 {"vl2-login-server: the client sends the command /offer (176)\n",
                                  "vl2-login-server: the server offers map 4095 for the player to decide (818)\n",
                                  "vl2-login-server: the client answers the offered map with 1 (295)\n"},
                                 &missing))
        << missing << "\n" << out;
    EXPECT_EQ(GameLineCount(out, "(295)"), 1u) << out;
}

// The instance's dialogs on the tour: the parallel copies after the guild
// halls (closed: no join goes out); Rowan's entry vote, whose Accept goes
// as 363 and the vote's end closes; the boundary notice; the removal
// notice in its place, whose way back goes as 227; and the closing notice
// the server's closing brings.
TEST(MainPlayGameTest, TheInstancesVoteBoundaryRemovalAndClosingReachTheServer) {
    const std::string& out = ScriptedGamePlay();
    std::string missing;
    EXPECT_TRUE(GameLinesInOrder(
        out,
        {"vl2-login-server: an offer of group 6 with two parallel copies of the Fens sent\n",
         "Vl2: the instance offer of group 6 holds 2 entries\n", "Vl2: the instance join dialog closes\n",
         "vl2-login-server: the client sends the command /entry-vote (176)\n", "Vl2: the instance entry vote opens\n",
         "vl2-login-server: the client answers vote 21 with 0 (363)\n", "Vl2: the instance boundary notice opens\n",
         "Vl2: the instance entry vote closes\n", "vl2-login-server: the instance's removal notice sent (676)\n",
         "Vl2: the instance removal dialog opens\n", "Vl2: the instance boundary notice closes\n",
         "vl2-login-server: received 227\n", "Vl2: the instance closing notice opens\n",
         "Vl2: the instance removal dialog closes\n",
         // The boundary was the map's: leaving the map takes it.
         "Vl2: the map is left: the instance's boundary of 6 points goes with it\n"},
        &missing))
        << missing << "\n" << out;
    EXPECT_EQ(out.find("the client joins group 6"), std::string::npos) << "a closed copy joins nothing";
}

// The lines of the scripted play that tell the game server's dialogs: what
// the server offers, asks and hears (its own lines, in its own order), and
// the client's dialogs opening and closing from the player's arrival in the
// world on (the map entry notice's opening; the dialogs already up then come
// first, in the order they last opened: the views before the arrival open
// and close them as many times as the screens come and go).
namespace {

std::string PlayDialogTranscript(const std::string& out) {
    static const char* const SERVER[] = {
        "megaphones and the active quest with guest completion", "offer of group", "the client joins group",
        "the client's join names guild", "answers guest completion", "the command /vote", "the command /queue",
        "the command /entry-vote", "the command /removal", "vote 70", "the party's vote ends", "the queue for map",
        "answers the queue prompt", "the player is queued", "answers the ready place", "megaphone line",
        "Rowan asks", "answers vote 21", "Rowan accepts", "removal notice", "returns to its last public map",
        "VIP time", "VIP skill", "the hero is defeated", "rallies the defeated hero", "the command /delvane",
        "enters the Delvane",
    };
    static const char* const DIALOGS[] = {
        "the instance join dialog", "the vote dialog", "the map queue's prompt", "the map queue's ready dialog",
        "the megaphone", "the guest completion dialog", "the instance entry vote", "the instance removal dialog",
        "the instance boundary notice", "the instance closing notice", "the map entry notice",
        "the map entry condition popup", "the waypoint travel confirmation", "the Delvane launcher",
        "the hint 1",
    };
    constexpr char ARRIVAL[] = "Vl2: the map entry notice opens";
    std::string server = "# The game server\n", client;
    std::vector<std::string> open;  // before the arrival, in the order they opened
    bool arrived = false;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("vl2-login-server: ", 0) == 0) {
            for (const char* part : SERVER)
                if (line.find(part) != std::string::npos) {
                    server += line + "\n";
                    break;
                }
            continue;
        }
        if (line.rfind("Vl2: ", 0) != 0)
            continue;
        if (!arrived && line == ARRIVAL) {
            arrived = true;
            client += "# The client, from the player's arrival\n";
            for (const std::string& name : open)
                client += "Vl2: " + name + " is open\n";
        }
        for (const char* name : DIALOGS) {
            const std::string opens = std::string("Vl2: ") + name + " opens", closes = std::string("Vl2: ") + name + " closes";
            if (line != opens && line != closes)
                continue;
            if (arrived) {
                client += line + "\n";
            } else {
                std::erase(open, std::string(name));
                if (line == opens)
                    open.push_back(name);
            }
            break;
        }
    }
    return server + (arrived ? client : "# The client: no arrival\n");
}

}  // namespace

// The scripted play's dialog lines against their golden: the offers of each
// kind, the votes, removal, boundary and closing notices, the map queue, the
// megaphone, the guest completion and the defeated hero's VIP skill badge,
// each answered by the script's click (VL_UPDATE_GOLDENS=1 writes the
// golden anew).
TEST(MainPlayGameTest, TheDialogsOfThePlayTellTheirGoldenLines) {
    const std::string& out = ScriptedGamePlay();
    ASSERT_NE(out.find("\nexit 0"), std::string::npos) << out;
    const std::string transcript = PlayDialogTranscript(out);
    const std::string path = std::string(VL_MAIN_GOLDENS) + "/play-dialogs.txt";
    if (const char* update = std::getenv("VL_UPDATE_GOLDENS"); update && *update == '1')
        std::ofstream(path, std::ios::binary) << transcript;
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << path;
    std::stringstream golden;
    golden << file.rdbuf();
    EXPECT_EQ(transcript, golden.str()) << out;
}

// The scripted play's options against their golden: each setting the
// pages write, the graphics page's apply steps and the bind the controls
// page accepts, as the play prints them (a slider dragged says each value
// it passes, which the frames decide: only its last counts). The key the
// capture took then runs its action: held, it sends the strafe to the left
// (movement input 8) to the game server. VL_UPDATE_GOLDENS=1 writes the
// golden anew.
TEST(MainPlayGameTest, TheOptionsOfThePlayTellTheirGoldenLinesAndTheCapturedKeyRunsItsAction) {
    const std::string& out = ScriptedGamePlay();
    ASSERT_NE(out.find("\nexit 0"), std::string::npos) << out;
    const std::string tag = "Vl2: options: ";
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(tag, 0) != 0)
            continue;
        const size_t value = line.rfind(' ');
        const bool slider = line.find(" volume ") != std::string::npos;
        if (slider && !lines.empty() && lines.back().compare(0, value, line, 0, value) == 0)
            lines.back() = line;
        else
            lines.push_back(line);
    }
    std::string transcript;
    for (const std::string& line : lines)
        transcript += line + "\n";
    const std::string path = std::string(VL_MAIN_GOLDENS) + "/play-options.txt";
    if (const char* update = std::getenv("VL_UPDATE_GOLDENS"); update && *update == '1')
        std::ofstream(path, std::ios::binary) << transcript;
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << path;
    std::stringstream golden;
    golden << file.rdbuf();
    EXPECT_EQ(transcript, golden.str()) << out;
    // The first movement after the dialog's last step is J's.
    const size_t bound = out.find("Vl2: options: controls: MoveLeft slot 1 bound to J\n");
    const size_t last = out.find("Vl2: options: graphics: display mode reverted\n");
    ASSERT_NE(bound, std::string::npos) << out;
    ASSERT_NE(last, std::string::npos) << out;
    EXPECT_LT(bound, last);
    const std::string moves = "vl2-login-server: the hero's movement input is ";
    const size_t move = out.find(moves, last);
    ASSERT_NE(move, std::string::npos) << out;
    EXPECT_EQ(out.substr(move + moves.size(), 8), "8 (107)\n") << out.substr(move, 200);
}

// The scripted play's chat and contacts lines: what the servers send and
// hear (the game server's and the portal's lines, in their order), and each
// chat line the client's chat context shows, byte for byte with its
// channel, kind and the speakers' links, grouped by channel and sorted in
// each (the game server, the portal and the client's own notices reach the
// log apart, so their lines may interleave either way); the contacts
// dialog's opening
// and closing among them. A screenshot's line names the file below the
// run's own data folder, which is left out.
namespace {

std::string PlayChatTranscript(const std::string& out) {
    static const char* const SERVER[] = {
        "a Local line from", "a whisper from", "the player's contacts sent", "vl2-login-server: contact ",
        "the client links", "the client says", "the client whispers", "a party line from",
    };
    constexpr char CHAT[] = "Vl2: chat (channel ", SHOT[] = "Screenshot saved to ", DATA[] = "/Vorlane 2/";
    constexpr char PARTY[] = "Vl2: chat (channel 33, kind 14): ";
    std::string server = "# The servers\n";
    std::map<unsigned, std::vector<std::string>> channels;
    std::string dialog = "# The contacts dialog\n";
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("vl2-login-server: ", 0) == 0) {
            for (const char* part : SERVER)
                if (line.find(part) != std::string::npos) {
                    server += line + "\n";
                    break;
                }
        } else if (line.rfind(CHAT, 0) == 0) {
            const size_t shot = line.find(SHOT), data = line.find(DATA);
            if (shot != std::string::npos && data != std::string::npos)
                line.replace(shot + std::strlen(SHOT), data - shot - std::strlen(SHOT), "...");
            // The party's notices name their users by links, and the player's
            // user id is made anew for each run: the links read "[&...]".
            if (line.rfind(PARTY, 0) == 0)
                for (size_t at = line.find("[&"); at != std::string::npos; at = line.find("[&", at + 5))
                    if (const size_t end = line.find(']', at); end != std::string::npos)
                        line.replace(at, end - at + 1, "[&...]");
            channels[static_cast<unsigned>(std::stoul(line.substr(std::strlen(CHAT))))].push_back(line);
        } else if (line == "Vl2: the contacts dialog opens" || line == "Vl2: the contacts dialog closes") {
            dialog += line + "\n";
        }
    }
    std::string client = "# The chat log, by channel\n";
    for (auto& [channel, text] : channels) {
        std::sort(text.begin(), text.end());
        // With their links hidden, the party's notices of one kind read the
        // same; how many of them come depends on the order of the portal's
        // events at the tour's party steps, so each is listed once.
        if (channel == 33)
            text.erase(std::unique(text.begin(), text.end()), text.end());
        for (const std::string& line : text)
            client += line + "\n";
    }
    return server + client + dialog;
}

}  // namespace

// The scripted play's chat and contacts against their golden: the lines the
// servers send reach the log, the tour's typed line, link, reply to Ilse's
// whisper and the contacts it adds and blocks reach the servers
// (VL_UPDATE_GOLDENS=1 writes the golden anew).
TEST(MainPlayGameTest, TheChatAndContactsOfThePlayTellTheirGoldenLines) {
    const std::string& out = ScriptedGamePlay();
    ASSERT_NE(out.find("\nexit 0"), std::string::npos) << out;
    const std::string transcript = PlayChatTranscript(out);
    const std::string path = std::string(VL_MAIN_GOLDENS) + "/play-chat.txt";
    if (const char* update = std::getenv("VL_UPDATE_GOLDENS"); update && *update == '1')
        std::ofstream(path, std::ios::binary) << transcript;
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << path;
    std::stringstream golden;
    golden << file.rdbuf();
    EXPECT_EQ(transcript, golden.str()) << out;
}

// The HUD page's lines reach the client's log as "Web Message" lines, as
// the golden has them: the hero, the wallet, the stored run, the Assembly
// the page opens and closes as a dialog of its own, and the wolf fight's
// events (VL_UPDATE_GOLDENS=1 writes the golden anew).
TEST(MainPlayGameTest, TheHudPagesLinesReachTheClientsLogAsTheGoldenHasThem) {
    const std::string& out = ScriptedGamePlay();
    ASSERT_NE(out.find("\nexit 0"), std::string::npos) << out;
    const std::string log = MainTestReadFile(ScriptedGamePlayData().Path() + "/data/Vorlane 2/Vl2.log");
    size_t fights = 0;
    const std::string transcript = PlayWebTranscript(log, &fights);
    EXPECT_GT(fights, 0u) << log;
    // The party the account service gives the hero: Wren and Moss.
    EXPECT_NE(log.find("hud party: 2 members: Moss.2718, Wren.3141"), std::string::npos) << log;
    const std::string path = std::string(VL_MAIN_GOLDENS) + "/play-web.txt";
    if (const char* update = std::getenv("VL_UPDATE_GOLDENS"); update && *update == '1')
        std::ofstream(path, std::ios::binary) << transcript;
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << path;
    std::stringstream golden;
    golden << file.rdbuf();
    EXPECT_EQ(transcript, golden.str()) << log;
}

// The player's "/credits" after the closing notice: the server names the
// game's credits (423) and the client rolls them.
TEST(MainPlayGameTest, TheCreditsTheServerNamesRoll) {
    const std::string& out = ScriptedGamePlay();
    std::string missing;
    EXPECT_TRUE(GameLinesInOrder(out,
                                 {"Vl2: the instance closing notice opens\n",
                                  "vl2-login-server: the game's credits named (423)\n",
                                  "Vl2: the credits " + std::to_string(CONTENT_SET_CREDITS) + " roll\n"},
                                 &missing))
        << missing << "\n" << out;
}

// The player's "/letter" near the play's end: the server sends a second
// letter and the letter notice, and the client finds the notice's record in
// the content and shows it.
TEST(MainPlayGameTest, TheLetterNoticeShowsTheContentsMailNotice) {
    const std::string& out = ScriptedGamePlay();
    std::string missing;
    EXPECT_TRUE(GameLinesInOrder(
        out,
        {"vl2-login-server: a new letter from Harbourmaster Oren sent (747, 749), and the letter notice (510)\n",
         "Vl2: mail: parcel " + std::to_string(GAME_PEER_LETTER + 1) +
             " from \"Harbourmaster Oren\", \"The caravan\": 0 coins, 0 items\n",
         "Vl2: the mail notice is raised (its record found)\n"},
        &missing))
        << missing << "\n" << out;
}

// The player's "/parcel" after the letter notice: a parcel (flag 0x80)
// plays the courier's delivery from vl2-cinegen's file over the world once
// the hero may watch; opening it in the mail window is a mail change the
// delivery takes, and it plays on to its end and is let go.
TEST(MainPlayGameTest, AParcelPlaysTheCouriersDeliveryWhichTakesTheOpenedParcel) {
    const std::string& out = ScriptedGamePlay();
    const std::string parcel = std::to_string(GAME_PEER_LETTER + 2);
    std::string missing;
    EXPECT_TRUE(GameLinesInOrder(
        out,
        {"vl2-login-server: a parcel from Quartermaster Brann sent (747, 749, flags 0x80)\n",
         "Vl2: mail: parcel " + parcel + " from \"Quartermaster Brann\", \"Your parcel\": 0 coins, 0 items\n",
         "Vl2: the parcel sequence loads from file 16923094\n", "Vl2: the parcel sequence plays\n",
         "Vl2: the parcel sequence takes parcel " + parcel + "\n", "Vl2: the parcel sequence finished\n",
         "Vl2: the parcel sequence is let go\n"},
        &missing))
        << missing << "\n" << out;
    EXPECT_NE(out.find("vl2-login-server: the client reads letter " + parcel + " (261)\n"), std::string::npos);
    // It plays once, and loads from its file.
    EXPECT_EQ(out.find("Vl2: the parcel sequence plays\n"), out.rfind("Vl2: the parcel sequence plays\n"));
    EXPECT_EQ(out.find("Vl2: the parcel sequence could not be loaded"), std::string::npos);
}

// The player's "/survey": the game server offers its survey, the form takes
// a rating, a typed line and another rating, and Submit sends one answer a
// question and then the survey's end. The options' performance overlay row
// sets UI flag 24 and clears it.
TEST(MainPlayGameTest, TheSurveyIsAnsweredByClicksAndTypingAndTheOverlayFollowsItsOption) {
    const std::string& out = ScriptedGamePlay();
    std::string missing;
    EXPECT_TRUE(GameLinesInOrder(
        out,
        {"vl2-login-server: survey " + std::to_string(GAME_PEER_SURVEY) + " of definition " +
             std::to_string(CONTENT_SET_SURVEY) + " offered (472)\n",
         "vl2-login-server: survey 30 question 0: rating 4, text \"\" (154)\n",
         "vl2-login-server: survey 30 question 1: rating 0, text \"More wolves\" (154)\n",
         "vl2-login-server: survey 30 question 2: rating 5, text \"\" (154)\n",
         "vl2-login-server: survey 30 submitted, answered after a while, closing 0 (153)\n",
         "Vl2: options: general: flag 24 1\n", "Vl2: options: general: flag 24 0\n"},
        &missing))
        << missing << "\n" << out;
}

// The world map follows the play: the hero's arrow when the world is
// entered; Wolf, whom the server shows for 5 s, another player's ping and
// stroke at the hero's first move; the ping goes after 3 s, the stroke 3 s
// after its last point, Wolf after his 5 s; the server's waypoint marker
// while it stands, and a resource node while its gadget lasts; and what is
// left, with the trail the walk left, when the game is left.
TEST(MainPlayGameTest, TheWorldMapShowsTheHeroTheServersAgentAndAnotherPlayersPingAndStroke) {
    const std::string& out = ScriptedGamePlay();
    std::string missing;
    EXPECT_TRUE(GameLinesInOrder(out,
                                 {"Vl2: the world map adds the agent (1 items)\n",
                                  "vl2-login-server: Wolf shown on the world map for 5 s, a ping and a stroke of three "
                                  "points sent\n",
                                  "Vl2: the world map adds the agent (", "Vl2: the world map adds the ping (",
                                  "Vl2: the world map adds the stroke (", "Vl2: the world map removes the ping (",
                                  "Vl2: the world map removes the stroke (", "Vl2: the world map removes the agent (",
                                  "Vl2: the world map clears "},
                                 &missing))
        << missing << "\n" << out;
    // The peer's stroke and the two the tour draws with Shift: on the open
    // world map and on the compass.
    EXPECT_EQ(GameLineCount(out, "Vl2: the world map adds the stroke ("), 3u) << out;
    // What the game server reads of them: each stroke's points in batches
    // (its first two at once, the last on release), and the Shift-click's ping.
    EXPECT_TRUE(GameLinesInOrder(out,
                                 {"vl2-login-server: the player's stroke 0 adds ",
                                  "vl2-login-server: the player pings 1 point(s) ("},
                                 &missing))
        << missing << "\n" << out;
    EXPECT_GE(GameLineCount(out, "vl2-login-server: the player's stroke 1 adds "), 1u) << out;
    EXPECT_EQ(GameLineCount(out, "Vl2: the world map clears "), 1u) << out;
    // The server's waypoint marker (its definition from the content) comes
    // and goes with its messages; a resource node the server places comes,
    // and goes with its gadget when the game connection ends.
    EXPECT_TRUE(GameLinesInOrder(out,
                                 {"vl2-login-server: a waypoint marker placed beside the hero and moved to floor 2\n",
                                  "Vl2: the world map adds the marker (",
                                  "vl2-login-server: the waypoint marker removed\n",
                                  "Vl2: the world map removes the marker (", "Vl2: the world map clears "},
                                 &missing))
        << missing << "\n" << out;
    EXPECT_TRUE(GameLinesInOrder(out,
                                 {"vl2-login-server: a resource node placed beside the walk\n",
                                  "Vl2: the world map adds the resource (",
                                  "vl2-login-server: the game connection ended",
                                  "Vl2: the world map removes the resource (", "Vl2: the world map clears "},
                                 &missing))
        << missing << "\n" << out;
    // The walk's node and the one the tour asks for beside the hero, each once.
    EXPECT_EQ(GameLineCount(out, "Vl2: the world map adds the resource ("), 2u) << out;
    // The party's two members the portal names, Wren and Moss, are tracked
    // from the start (Wren shown in the Fens) until the world is left.
    EXPECT_TRUE(GameLinesInOrder(out,
                                 {"vl2-login-server: the player's party of two sent\n",
                                  "Vl2: the world map adds the tracked (", "Vl2: the world map adds the tracked (",
                                  "Vl2: the world map clears "},
                                 &missing))
        << missing << "\n" << out;
    // The bard is tracked as a squad's member while the player is in his
    // squad (the account may use squads), and no longer once the player
    // leaves it.
    EXPECT_TRUE(GameLinesInOrder(out,
                                 {"Vl2: account: ", "squads on",
                                  "vl2-login-server: the player joins the squad of agent ",
                                  "Vl2: the world map adds the tracked (",
                                  "vl2-login-server: the player leaves the bard's squad and leads his own again\n",
                                  "Vl2: the world map removes the tracked (", "Vl2: the world map clears "},
                                 &missing))
        << missing << "\n" << out;
    // Moss plays on the hero's map (without a character here): the compass
    // draws her with the party member's icon. Wren, in the Fens, stands at
    // their middle, beyond the compass's view.
    EXPECT_TRUE(GameLinesInOrder(out,
                                 {"vl2-login-server: the player's party of two sent\n",
                                  "Vl2: the compass draws the party member Moss.2718 (icon 16907641)\n"},
                                 &missing))
        << missing << "\n" << out;
    EXPECT_EQ(GameLineCount(out, "Vl2: the compass draws the party member Wren"), 0u) << out;
}

// The tour's input over the compass, through the frame system as a player
// gives it: a drag pans its map, a Shift-drag draws a stroke, an Alt-click
// sets the waypoint, the pointer on the server's marker brings its
// tooltip, the return button springs back, the zoom buttons go a level down
// and two up and the wheel one in and out, the rotation button turns it,
// the left edge resizes it, and its move strip, where no button covers it,
// takes it to the top and back to the bottom.
TEST(MainPlayGameTest, TheCompassTakesTheToursPanStrokeWaypointZoomRotationAndResize) {
    const std::string& out = ScriptedGamePlay();
    std::string missing;
    EXPECT_TRUE(GameLinesInOrder(out,
                                 {"Vl2: the compass is panned to", "Vl2: the compass starts a stroke",
                                  "Vl2: the compass ends the stroke", "Vl2: the compass sets the waypoint at",
                                  "Vl2: the compass shows the tooltip of the", "Vl2: the compass returns to the player",
                                  "Vl2: the compass zooms to level 0", "Vl2: the compass zooms to level 1",
                                  "Vl2: the compass zooms to level 2", "Vl2: the compass zooms to level 1",
                                  "Vl2: the compass zooms to level 2", "Vl2: the compass turns with the camera",
                                  "Vl2: the compass keeps north up", "Vl2: the compass is resized to",
                                  "Vl2: the compass moves to the top", "Vl2: the compass moves to the bottom"},
                                 &missing))
        << missing << "\n" << out;
}

// The game server tells where the hero's quest goes on; the compass's story
// button springs its view there (the goal point's continent position on the
// current map), and its return button back to the hero.
TEST(MainPlayGameTest, TheCompasssStoryButtonSpringsToTheQuestsGoal) {
    const std::string& out = ScriptedGamePlay();
    std::string missing;
    EXPECT_TRUE(GameLinesInOrder(out,
                                 {"vl2-login-server: the quest's goal point sent (388)\n",
                                  "Vl2: the compass sets the waypoint at ",
                                  "Vl2: the compass springs to the story at ",
                                  "Vl2: the compass returns to the player\n"},
                                 &missing))
        << missing << "\n" << out;
    EXPECT_EQ(GameLineCount(out, "Vl2: the compass springs to the story at "), 1u) << out;
}

// The compass's world-map button, after its rotation button turned it north
// up again, opens the world map; the map's own world-map button closes it,
// before the entry vote that the tour's next key press of the map follows.
TEST(MainPlayGameTest, TheCompasssWorldMapButtonOpensTheMapAndTheMapsButtonClosesIt) {
    const std::string& out = ScriptedGamePlay();
    std::string missing;
    EXPECT_TRUE(GameLinesInOrder(out,
                                 {"Vl2: the compass turns with the camera", "Vl2: the compass keeps north up",
                                  "Vl2: the world map opens", "Vl2: the world map closes",
                                  "Vl2: the instance entry vote opens"},
                                 &missing))
        << missing << "\n" << out;
}

// After the refusal the tour moves the hero by each of the movement keys: a
// dodge while running forward is the character's own evade ahead (direction
// 3) and a click on the endurance arc one where it stands (0), the jump goes to the server as the agent's jump (8), turning left and running
// on by itself reach it through the movement link's input (107: bit 5, then
// bit 0 until Escape stops the run), and a click on the ground walks the hero
// to the point under the pointer, which the link reports (101).
TEST(MainPlayGameTest, TheTourDodgesJumpsTurnsRunsOnAndWalksToAClickedPoint) {
    const std::string& out = ScriptedGamePlay();
    std::string missing;
    EXPECT_TRUE(GameLinesInOrder(out,
                                 {"Vl2: the skill in slot 1 (skill 2) is used on agent 51\n",
                                  "Vl2: the skill in slot 1 (skill 2) is used on agent 51\n",
                                  "Vl2: the character dodges (form 0, direction 3)\n", "Vl2: the character jumps\n",
                                  "vl2-login-server: received 8 (the hero's jump)\n",
                                  "vl2-login-server: the hero's movement input is 32 (107)\n",
                                  "vl2-login-server: the hero's movement input is 1 (107)\n",
                                  "vl2-login-server: the hero's movement input is 0 (107)\n",
                                  "Vl2: the character goes from (",
                                  "vl2-login-server: the hero moves to a point (101)\n",
                                  "Vl2: the tour walks with the game pad's left stick\n"},
                                 &missing))
        << missing << "\n" << out;
    // The click on the endurance arc after the jump dodges too, standing.
    const size_t jump = out.find("Vl2: the character jumps\n");
    ASSERT_NE(jump, std::string::npos) << out;
    // The jump brings the server's updraft, whose status key offers the
    // timed movement state: the key prompt asks for the jump key, the tour's
    // click on it takes the offer, the client enters the state and tells the
    // server (cmd 4, entered), which takes the updraft off. The centre meter
    // shows the reserve full as the state begins, spent below full by the
    // time the hero lands (which ends the state), and filling again, dimmed.
    // The two programs' lines interleave as they come: each one's in order.
    EXPECT_TRUE(GameLinesInOrder(
        out,
        {"vl2-login-server: the hero jumps into an updraft (536): its status key 19 offers the timed movement state\n",
         "; the key prompt asks for the jump key\n",
         "vl2-login-server: the client asks for the timed movement state (cmd 4, byte 2: entered)\n",
         "vl2-login-server: the updraft is taken (539)\n"},
        &missing))
        << missing << "\n" << out;
    EXPECT_TRUE(GameLinesInOrder(out,
                                 {"; the key prompt asks for the jump key\n", "; the centre meter at 1.0, busy\n",
                                  "; the centre meter at 0.", "; the centre meter at 1.0\n"},
                                 &missing))
        << missing << "\n" << out;
    EXPECT_NE(out.find("Vl2: the character dodges (form 0, direction 0)\n", jump), std::string::npos) << out;
    EXPECT_EQ(GameLineCount(out, "Vl2: the character dodges ("), 2u) << out;
    EXPECT_EQ(GameLineCount(out, "Vl2: the character jumps\n"), 1u) << out;
}

// The tour's /ornament takes the hero's profession mechanic through the
// states that give the HUD an ornament: as each state comes, the HUD names
// the state's model once both its controls (behind and in front of the
// bars) have loaded it and play its sequences; state 0 has none. /fury
// makes the hero a Warrior under a boon of status key 49, which shows the
// Warrior's ornament; /calm makes it a Ranger again, without one.
TEST(MainPlayGameTest, TheMechanicsStatesAndStatusKey49BringTheirOrnamentsAboutTheOrb) {
    const std::string& out = ScriptedGamePlay();
    std::vector<std::string> lines;
    const std::pair<unsigned, const char*> states[] = {{10, "0x8FFAC"}, {11, "0x8FFB1"}, {12, "0x91498"},
                                                       {13, "0x8FFB2"}, {14, "0x8FFB3"}, {16, "0x93CAF"},
                                                       {5, "0xBEBD7"}};
    for (const auto& [state, model] : states) {
        lines.push_back("vl2-login-server: the hero's profession mechanic enters state " + std::to_string(state) +
                        " (360)\n");
        lines.push_back(std::string("; the ornament ") + model + " behind and in front of the bars\n");
    }
    lines.push_back("vl2-login-server: the hero's profession mechanic enters state 0 (360)\n");
    lines.push_back("vl2-login-server: the hero fights on as a Warrior (157, profession 2) under Fury (536): its status "
                    "key 49\n");
    lines.push_back("; the ornament 0x9B8B0 behind and in front of the bars\n");
    lines.push_back("vl2-login-server: Fury taken off the hero (539), a Ranger again (157, profession 4)\n");
    std::string missing;
    EXPECT_TRUE(GameLinesInOrder(out, lines, &missing)) << missing << "\n" << out;
    // Between state 0 and Fury, and after Fury, the HUD names none.
    const size_t none = out.find("the hero's profession mechanic enters state 0 (360)\n");
    const size_t fury = out.find("under Fury (536)");
    const size_t calm = out.find("Fury taken off the hero (539)");
    ASSERT_NE(none, std::string::npos) << out;
    ASSERT_NE(calm, std::string::npos) << out;
    const size_t hudAfterNone = out.find("Vl2: the HUD: ", none);
    ASSERT_LT(hudAfterNone, fury) << out;
    EXPECT_EQ(out.substr(hudAfterNone, out.find('\n', hudAfterNone) - hudAfterNone).find("the ornament"),
              std::string::npos)
        << out;
    const size_t hudAfterCalm = out.find("Vl2: the HUD: ", calm);
    ASSERT_NE(hudAfterCalm, std::string::npos) << out;
    EXPECT_EQ(out.substr(hudAfterCalm, out.find('\n', hudAfterCalm) - hudAfterCalm).find("the ornament"),
              std::string::npos)
        << out;
}

// The game server drops the first game connection at the hero's third move:
// the game (its two items: the hero's and the pelt on the ground) is left
// with no item, no player's PvP state and the PvP game at
// no state; the client plays from character selection again, joins the
// game anew and takes the new game's state (a later state than none, but
// below the first game's: only a game that started from nothing takes it).
// The game server's Local line (518, 519) reaches the chat context over the
// game connection and the chat log shows it, led by the speaker's name.
TEST(MainPlayGameTest, TheGameServersChatLineReachesTheChatLog) {
    const std::string& out = ScriptedGamePlay();
    std::string missing;
    EXPECT_TRUE(GameLinesInOrder(out,
                                 {"vl2-login-server: a Local line from Ranger Ilse sent\n",
                                  "Vl2: chat (channel 34, kind 15): ", "Wolves by the mill today.\n", "exit 0"},
                                 &missing))
        << missing << "\n" << out;
    // The speaker's link code, then the text.
    const size_t at = out.find("Vl2: chat (channel 34, kind 15): ");
    ASSERT_NE(at, std::string::npos);
    const std::string line = out.substr(at, out.find('\n', at) - at);
    EXPECT_EQ(line.rfind("Vl2: chat (channel 34, kind 15): [&CB", 0), 0u) << line;
    EXPECT_NE(line.find("]: Wolves by the mill today."), std::string::npos) << line;
    EXPECT_EQ(GameLineCount(out, "]: Wolves by the mill today.\n"), 1u);
}

// The tour's player types a line into the chat window's input line (Enter,
// the words, Enter): it leaves on Local as message 172 with the typed text
// and the server's line says it back into the chat log, led by the
// player's own name.
TEST(MainPlayGameTest, ALineTypedIntoTheChatWindowGoesToTheServerAndComesBack) {
    const std::string& out = ScriptedGamePlay();
    std::string missing;
    EXPECT_TRUE(GameLinesInOrder(out,
                                 {"vl2-login-server: the client says on channel 34: Hello from the tour (172); said back\n",
                                  "Vl2: chat (channel 34, kind 15): [&", "]: Hello from the tour\n", "exit 0"},
                                 &missing))
        << missing << "\n" << out;
    EXPECT_EQ(GameLineCount(out, "Hello from the tour (172); said back"), 1u);
}

// The tour's player clicks the Warden's attack target: the boss is
// selected and its wide frame opens for the Warden's gadget; then the Wolf,
// whose character frame opens; then Shift-clicks the Wolf's Bleeding in its
// target frame: the skill's link (type 6, id 6) goes to the chat's Local
// target, where the server hears it.
TEST(MainPlayGameTest, AClickSelectsTheBossAndAShiftClickOnABuffSendsItsLink) {
    const std::string& out = ScriptedGamePlay();
    std::string missing;
    EXPECT_TRUE(GameLinesInOrder(out,
                                 {"Vl2: agent 73 (no name) selected\n", "Vl2: agent 51 (Wolf) selected\n",
                                  "vl2-login-server: the client links [&BgYAAAA=] on channel 34 (172)\n",
                                  "vl2-login-server: the client says on channel 34: Hello from the tour (172); said back\n",
                                  "exit 0"},
                                 &missing))
        << missing << "\n" << out;
    // The host and the scene hear each lock in either order, and the auto
    // selection may have shown the boss before the click: what counts is the
    // frame that stands when the Wolf's lock comes, the last one opened for
    // another agent than the Wolf.
    const size_t wolf = out.find("Vl2: agent 51 (Wolf) selected\n", out.find("Vl2: agent 73 (no name) selected\n"));
    ASSERT_NE(wolf, std::string::npos);
    constexpr char OPENS[] = "Vl2: the target frame of agent ";
    const char* wolfFrame = "Vl2: the target frame of agent 51 opens (character)\n";
    size_t last = out.rfind(OPENS, wolf);
    while (last != std::string::npos && out.compare(last, std::strlen(wolfFrame), wolfFrame) == 0)
        last = last ? out.rfind(OPENS, last - 1) : std::string::npos;
    ASSERT_NE(last, std::string::npos) << out;
    EXPECT_EQ(out.substr(last, out.find('\n', last) + 1 - last), "Vl2: the target frame of agent 72 opens (boss)\n")
        << out;
    EXPECT_NE(out.find(wolfFrame, last), std::string::npos) << out;
}

// The game server names the player's guild (322) and the portal tells its
// group: the guild's message of the day shows once in guild chat with the
// guild's name and tag, on each join of the game.
TEST(MainPlayGameTest, ThePlayersGuildShowsItsMessageOfTheDayInGuildChatOncePerJoin) {
    const std::string& out = ScriptedGamePlay();
    const char* motd = "Vl2: chat (channel 16, kind 11): Night Watch [NW]: Raid at the mill at nine\n";
    std::string missing;
    EXPECT_TRUE(GameLinesInOrder(out, {"vl2-login-server: the guild Night Watch sent\n", motd, "exit 0"}, &missing))
        << missing << "\n" << out;
    const size_t sent = GameLineCount(out, "vl2-login-server: the guild Night Watch sent\n");
    EXPECT_GE(sent, 1u);
    EXPECT_EQ(GameLineCount(out, motd), sent) << out;
}

// The game server's own guild messages on the road: the guild's result
// shows as a system line, and the vault session it opens and completes
// reaches the gameplay scene once per join.
TEST(MainPlayGameTest, TheGuildsServerMessagesShowTheirResultAndOpenTheVault) {
    const std::string& out = ScriptedGamePlay();
    const char* sent = "vl2-login-server: the guild's name, keyed values, a result and a vault session sent\n";
    const char* vault = "Vl2: guild bank: the guild vault is open (bags 1, coins 2500, item stacks 1)\n";
    const char* result = "Vl2: chat (channel 14, kind 9): The guild has made the change.\n";
    // The content's settings give three mission categories; the peer offers
    // one mission at two targets in the last.
    const char* missions = "Vl2: guild missions: 1 on offer in 3 categories (2 targets)\n";
    // The game server names team 3 before the portal shows it; the team
    // takes the name when the portal's guild data brings it, with the
    // player as its captain.
    const char* named = "Vl2: guild team 3 of Night Watch will be called \"Night Watch Reds\" once the portal shows it\n";
    const char* portal = "vl2-login-server: the guild Night Watch sent\n";
    const char* team =
        "Vl2: guild team 3 of Night Watch is called \"Night Watch Reds\" (teams 1, members 1, captains 1)\n";
    std::string missing;
    EXPECT_TRUE(GameLinesInOrder(out, {sent, vault, "exit 0"}, &missing)) << missing << "\n" << out;
    EXPECT_TRUE(GameLinesInOrder(out, {sent, result, "exit 0"}, &missing)) << missing << "\n" << out;
    EXPECT_TRUE(GameLinesInOrder(out, {sent, missions, "exit 0"}, &missing)) << missing << "\n" << out;
    EXPECT_TRUE(GameLinesInOrder(out, {sent, named, team, "exit 0"}, &missing)) << missing << "\n" << out;
    EXPECT_TRUE(GameLinesInOrder(out, {portal, team, "exit 0"}, &missing)) << missing << "\n" << out;
    const size_t joins = GameLineCount(out, sent);
    EXPECT_GE(joins, 1u);
    // The tour stands at the vault too (/guildvault): the guild vault opens
    // over its session, a withdrawal reaches the server through the
    // session's checks, and closing the vault ends the session.
    const char* atVault = "vl2-login-server: the guild vault's session opened (641-647)\n";
    EXPECT_TRUE(GameLinesInOrder(out,
                                 {atVault, vault, "Vl2: the guild vault opens\n",
                                  "vl2-login-server: the client withdraws 100 coins from vault bag 1 (192): the bag "
                                  "holds 2400 (644)\n",
                                  "Vl2: the guild vault closes\n",
                                  "vl2-login-server: the client ends the vault session (188): ended (648)\n"},
                                 &missing))
        << missing << "\n" << out;
    EXPECT_EQ(GameLineCount(out, vault), joins + GameLineCount(out, atVault)) << out;
    EXPECT_EQ(GameLineCount(out, result), joins) << out;
    EXPECT_EQ(GameLineCount(out, missions), joins) << out;
}

// The guild server's dialog messages open their dialogs in play (651 the
// economy restriction prompt, 672 the guild's donation dialog, 673 the guild
// hall's upgrade dialog), and the guild window's teams page sends the team
// the tour creates (214).
TEST(MainPlayGameTest, TheGuildsDialogsOpenAndTheGuildWindowsPagesSendTheirRequests) {
    const std::string& out = ScriptedGamePlay();
    std::string missing;
    EXPECT_TRUE(GameLinesInOrder(out,
                                 {"Vl2: the guild window opens\n",
                                  "vl2-login-server: the client asks for a delve team named \"Greens\" (214)\n",
                                  "vl2-login-server: the client makes a member of team 3 its member (216)\n",
                                  "vl2-login-server: the client starts a mission in guild mission slot 0 (202)\n",
                                  "vl2-login-server: the client selects guild mission slot 0 (204)\n",
                                  "vl2-login-server: the client asks for a new guild named \"Dawn Watch\" [DW] (199)\n",
                                  "Vl2: the guild window closes\n",
                                  "vl2-login-server: the guild's economy restriction prompt asked for (651)\n",
                                  "Vl2: the economy restriction prompt opens\n",
                                  "Vl2: the economy restriction prompt closes\n",
                                  "; the guild's donation dialog asked for (672)\n",
                                  "Vl2: the guild's donation dialog opens\n",
                                  "vl2-login-server: the client donates 20 of the item in slot 5 to the guild (219)\n",
                                  "Vl2: the guild's donation dialog closes\n",
                                  "vl2-login-server: the guild hall's upgrade dialog of upgrade 90 asked for (673)\n",
                                  "Vl2: the guild hall's upgrade dialog opens\n",
                                  "Vl2: the guild hall's upgrade dialog closes\n", "exit 0"},
                                 &missing))
        << missing << "\n" << out;
    EXPECT_EQ(GameLineCount(out, "Vl2: the guild's dialog of kind"), 0u) << out;
}

// The login server's configuration (login message 15, with the account's
// data) reaches the account context through the client's network event
// handler: the notice bit it carries is seen once, before the game server's
// account flags.
TEST(MainPlayGameTest, TheLoginServersConfigurationReachesTheAccount) {
    const std::string& out = ScriptedGamePlay();
    std::string missing;
    EXPECT_TRUE(GameLinesInOrder(out,
                                 {"Vl2: account: the login server's configuration arrived (a notice is wanted)\n",
                                  "Vl2: account: 2 configuration flags on, "},
                                 &missing))
        << missing << "\n" << out;
    EXPECT_EQ(GameLineCount(out, "Vl2: account: the login server's configuration arrived"), 1u);
}

// The PvP service's queues show their types as the game's texts name them:
// the first queue is ranked, the second names no rating type.
TEST(MainPlayGameTest, ThePvpQueuesShowTheirTypesInTheGamesTexts) {
    const std::string& out = ScriptedGamePlay();
    std::string missing;
    EXPECT_TRUE(GameLinesInOrder(out,
                                 {"Vl2: pvp: 2 queues, ", "Vl2: pvp: queue 1 shows as \"Ranked arena\"\n",
                                  "Vl2: pvp: queue 2 shows as \"Arena\"\n"},
                                 &missing))
        << missing << "\n" << out;
}

// The account service's whisper (the portal's event) shows in the whisper
// channel led by its sender: "From" and the sender's user link, which
// reads back as Ilse's id and name.
namespace {

// The one chat line of the prefix: its lead, the sender's link code and
// the text; the code names the user and the id.
void ExpectLinkedLine(const std::string& out, const char* prefix, const std::string& lead, const std::string& text,
                      const char16_t* name, const char* userId) {
    const size_t at = out.find(prefix + lead + "[&");
    ASSERT_NE(at, std::string::npos) << out;
    const std::string line = out.substr(at + std::strlen(prefix), out.find('\n', at) - at - std::strlen(prefix));
    ASSERT_EQ(line.rfind(lead + "[&", 0), 0u) << line;
    const size_t end = line.find("]: " + text);
    ASSERT_NE(end, std::string::npos) << line;
    EXPECT_EQ(end + 3 + text.size(), line.size()) << line;
    const std::string code = line.substr(lead.size() + 2, end - lead.size() - 2);
    CDataLink* link = DataLinkDecode(std::u16string(code.begin(), code.end()).c_str());
    ASSERT_NE(link, nullptr) << code;
    ASSERT_NE(link->User(), nullptr);
    EXPECT_EQ(std::u16string(link->User()->name), name);
    char id[40];
    GuidToStr(link->User()->userId, id, sizeof id);
    EXPECT_STRCASEEQ(id, userId);
    link->Release();
    EXPECT_EQ(GameLineCount(out, prefix + lead + "[&"), 1u);
}

}  // namespace

TEST(MainPlayGameTest, ThePortalsWhisperShowsFromItsSendersLink) {
    ExpectLinkedLine(ScriptedGamePlay(), "Vl2: chat (channel 41, kind 21): ", "From ", "Meet me at the mill at dusk.",
                     u"Ilse.4821", "11111111-2222-3333-4953-4C4534383231");
}

// The tour answers Ilse's whisper with "/r": the typed line goes to the
// game server as a whisper (173) to her, and the server's word that it was
// passed on shows in the whisper channel led by "To" and her link.
TEST(MainPlayGameTest, TheReplyToThePortalsWhisperGoesToItsSender) {
    const std::string& out = ScriptedGamePlay();
    std::string missing;
    EXPECT_TRUE(GameLinesInOrder(out,
                                 {"Vl2: chat (channel 41, kind 21): From [&",
                                  "vl2-login-server: the client whispers On my way (173, transaction ",
                                  "Vl2: chat (channel 41, kind 21): To [&", "exit 0"},
                                 &missing))
        << missing << "\n" << out;
    EXPECT_EQ(GameLineCount(out, "vl2-login-server: the client whispers "), 1u) << out;
    ExpectLinkedLine(out, "Vl2: chat (channel 41, kind 21): ", "To ", "On my way", u"Ilse.4821",
                     "11111111-2222-3333-4953-4C4534383231");
}

// The portal tells the player's user in a party: the party's talk shows on
// the party channel in the party's look, with its speaker's link.
TEST(MainPlayGameTest, ThePortalsPartyTalkShowsOnThePartyChannel) {
    ExpectLinkedLine(ScriptedGamePlay(), "Vl2: chat (channel 36, kind 18): ", "", "Wolves north of the mill.",
                     u"Rook.5678", "11111111-2222-3333-524F-4F4B35363738");
}

// The tour right-clicks Ilse's name in her whisper: the user menu on her
// offers the squad the player leads, and its choice reaches the game server
// as 309, byte for byte: the message id, the request's transaction, Ilse's
// id and no name.
TEST(MainPlayGameTest, ARightClickOnANameInTheChatInvitesThatUserIntoTheSquad) {
    const std::string& out = ScriptedGamePlay();
    const std::string lead = "vl2-login-server: the game server got the user request 309 (21 bytes): 3501";
    const size_t at = out.find(lead);
    ASSERT_NE(at, std::string::npos) << out;
    const std::string line = out.substr(at + lead.size(), out.find('\n', at) - at - lead.size());
    EXPECT_EQ(line.substr(2), "1111111122223333494c5345343832310000 for user 1111111122223333494c534534383231")
        << line;
    EXPECT_EQ(GameLineCount(out, "vl2-login-server: the game server got the user request "), 1u) << out;
}

// The game server offers group finding for the map the hero walks, which
// the content's first reason covers: the contacts dialog opens on its
// group-finding page with that reason, and goes with the game when the
// server drops it.
TEST(MainPlayGameTest, TheServersGroupFindingOfferOpensTheContactsDialogWithTheMapsReason) {
    const GamePlay play = RunWith({"--drop-at-move", "3", "--group-finding-at-move", "1"});
    EXPECT_EQ(GameLineCount(play.service, "group finding offered for map 10 at the hero's move 1\n"), 1u)
        << play.service;
    std::string missing;
    EXPECT_TRUE(GameLinesInOrder(play.out,
                        {"Vl2: group finding is offered for reason 0 (the server's availability 1)\n",
                         "Vl2: the contacts dialog opens\n", "Vl2: the contacts dialog closes\n",
                         "Vl2: the game is left: "},
                        &missing))
        << missing << "\n" << play.out;
    EXPECT_EQ(GameLineCount(play.out, "Vl2: group finding is offered for reason"), 1u) << play.out;
}

TEST(MainPlayGameTest, ADroppedGameLeavesNoItemsAndTheRejoinedGameStartsItsPvpStateAnew) {
    const GamePlay play = RunWith({"--drop-at-move", "3"});
    const std::string all = play.out + play.service;
    std::string missing;
    EXPECT_TRUE(GameLinesInOrder(play.service,
                        {"the hero's skill bar, an item, the container's lootable and PvP game state 3 sent\n",
                         "the game server drops the connection at the hero's move 3\n", "the game connection ended",
                         "the game server took the join\n",
                         "the hero's skill bar, an item, the container's lootable and PvP game state 1 sent\n"},
                        &missing))
        << missing << "\n" << play.service;
    EXPECT_TRUE(GameLinesInOrder(play.out,
                        // The hero's sickle is one of the world's items.
                        {"Vl2: in the world: 4 items, 0 PvP states, PvP game state 3\n",
                         "Vl2: the game is left: 0 items, 0 PvP states, PvP game state 0\n",
                         "Vl2: reconnect: Hero plays again\n", "Vl2: view char_select -> vara_load\n",
                         "Vl2: in the world: 4 items, 0 PvP states, PvP game state 1\n",
                         "Vl2: the tour closes the game\n"},
                        &missing))
        << missing << "\n" << play.out;
    // The prompt takes the error box's place.
    EXPECT_EQ(GameLineCount(play.out, "Vl2: an error box (code 7)"), 0u) << play.out;
    EXPECT_EQ(play.code, 0) << play.out;
    EXPECT_EQ(all.find("Crash"), std::string::npos) << all;
}
