// vl2-charplay as a user runs it: the join, hostile and pets scripts
// against the loopback game peer, and a script that expects a request the
// client does not send.

#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/Support/TestDataHome.h"

namespace {

class CharPlayTool : public TestDataHome {
protected:
    static std::string Run(const std::string& script, int* status) {
        std::string output;
        FILE* pipe = popen((std::string(VL_CHARPLAY " ") + script + " 2>&1").c_str(), "r");
        if (!pipe)
            return output;
        char buffer[512];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, got);
        const int result = pclose(pipe);
        *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
        return output;
    }
    // The script <name>.txt runs cleanly and prints Golden/<name>.golden.
    static void ExpectGolden(const std::string& name) {
        int status = -1;
        const std::string out = Run(VL_CHARPLAY_SCRIPTS "/" + name + ".txt", &status);
        EXPECT_EQ(status, 0) << out;
        std::ifstream file(VL_SOURCE_DIR "/tests/Vara/Char/Cli/Golden/" + name + ".golden", std::ios::binary);
        std::stringstream golden;
        golden << file.rdbuf();
        EXPECT_EQ(out, golden.str());
    }
    static bool Has(const std::string& output, const std::string& line) {
        return output.find(line) != std::string::npos;
    }
};

TEST_F(CharPlayTool, TheJoinScriptBuildsTheModelAndTheRequestsArriveAsWritten) {
    int status = -1;
    const std::string out = Run(VL_CHARPLAY_SCRIPTS "/join.txt", &status);
    EXPECT_EQ(status, 0) << out;
    for (const char* line : {"player added 1 \"Hero\"", "character finalized 40 player \"Hero\"",
                             "player 1 owns character 40", "controlled character 40", "controlled player 1 \"Hero\"",
                             "player data ready", "player 1 storage tabs 3", "character finalized 41 monster \"Wolf\"",
                             "character 41 attitude 2", "player 1 target 41", "expect 112: 700029",
                             "expect 119: 7700000020410000a04101", "player 1 record value 6", "character removed 41",
                             "character 40 bag 0 is item 900", "character 40 item 12 added at 3/7",
                             // Request 59 as its field table writes it, the answer, the sort's moves in order.
                             "expect 59: 3b000c000305", "character 40 OnItemMoved 3/7 -> 3/5",
                             "expect 59: 3b000b010300\nexpect 59: 3b000c010301\nexpect 59: 3b000a010302"})
        EXPECT_TRUE(Has(out, line)) << line << "\n" << out;
    EXPECT_FALSE(Has(out, "dropped")) << out;
    // Notifications keep their order: control of the character before the
    // player becomes the controlled one.
    EXPECT_LT(out.find("controlled character 40"), out.find("controlled player 1"));
}

TEST_F(CharPlayTool, AHostileScriptIsLoggedAndDroppedAndADisconnectEmptiesTheModel) {
    int status = -1;
    const std::string out = Run(VL_CHARPLAY_SCRIPTS "/hostile.txt", &status);
    EXPECT_EQ(status, 0) << out;
    for (const char* line :
         {"message 320 dropped: player", "message 313 dropped: !context->PlayerFind", "player added 2147483648",
          "message 136 dropped", "message 319 dropped", "message 320 dropped: m_charControlled",
          "message 127 dropped", "message 75 dropped", "message 324 dropped: name", "message 487 dropped",
          "message 88 dropped", "message 78 dropped: player", "message 227 dropped", "message 225 dropped",
          "message 202 dropped", "message 146 dropped: !m_coreStats", "message 187 dropped",
          "message 210 dropped: m_inventory", "message 133 dropped: finite break bar value",
          "message 280 dropped: m_renownSubRegion", "model: 0 characters, 0 players, 0 listeners left, 0 items held"})
        EXPECT_TRUE(Has(out, line)) << line << "\n" << out;
    EXPECT_FALSE(Has(out, "player added 1 \"Again\""));
}

TEST_F(CharPlayTool, TheSkillsScriptRechargesDefersAndSendsTheSkillRequestsAsWritten) {
    int status = -1;
    const std::string out = Run(VL_CHARPLAY_SCRIPTS "/skills.txt", &status);
    EXPECT_EQ(status, 0) << out;
    for (const char* line :
         {"character 40 slot 1 skill 2", "character 40 recharge scale 2",
          "message 458 dropped: rechargeRateScale within its bounds",
          "character 40 slot 1 recharging: 5000 ms left at scale 2", "character 40 slot 1 ready",
          "UseSkill character 40 slot 1 target 41 at 5000 ms", "character 40 deferral slot 19 -> 1 target 41",
          // The wolf came closer between the first and the second tick.
          "call advance\n  agent world time 5040 ms\ncall position\ncall advance\n"
          "  UseSkill character 40 slot 1 target 41 at 5080 ms",
          // Requests 144, 143, 145 and 146 as their field tables write them.
          "expect 144: 9000030200", "expect 144: 9000030400", "expect 143: 8f0003", "expect 145: 910003", "expect 146: 920029",
          // Skill 4 is offered by no list: refused, and the next request is skill 3's purchase.
          "call purchase-skill\n  log: Skill purchase refused: skill 4 is learned or not offered\n  not sent\n"
          "call purchase-skill\n  sent\nexpect 143: 8f0003",
          "character 40 slot 1 skill 8",
          // Downed at 5080 ms: the press at 6080 ms does nothing, the one at 6830 ms is used.
          "call press\ncall advance\n  agent world time 6830 ms\ncall press\n"
          "  UseSkill character 40 slot 1 target 41 at 6830 ms"})
        EXPECT_TRUE(Has(out, line)) << line << "\n" << out;
}

TEST_F(CharPlayTool, ThePetsScriptRunsTheKennelAndItsRequestsArriveAsWritten) {
    int status = -1;
    const std::string out = Run(VL_CHARPLAY_SCRIPTS "/pets.txt", &status);
    EXPECT_EQ(status, 0) << out;
    for (const char* line :
         {"character 40 kennel ready", "kennel 40 slot 0: companion 5, name \"Rex\"",
          "kennel 40 pet in slot 0 out: character 50", "kennel 40 countdown running, can swap no", "not sent",
          // Requests 80 to 85 and 49 as their field tables write them.
          "expect 80: 500001", "expect 81: 51000232", "expect 83: 530001", "expect 84: 54000106",
          "expect 85: 5500014600690064006f000000", "expect 82: 5200", "expect 49: 3100",
          "kennel 40 pet of slot 0 back; active slot 4", "kennel 40 slot 1: companion 6, name none",
          "message 244 dropped", "kennel 40 countdown over, can swap yes", "kennel 40 companion 9 unlocked",
          "kennel 40 destroyed"})
        EXPECT_TRUE(Has(out, line)) << line << "\n" << out;
}

// The agents script: module 1's messages build, enter, move, teleport and
// destroy characters in the client's agent world, the controlled
// character's local move goes back to the server, and each step prints
// positions, command starts and ends and the delay estimate, as the golden
// transcript has them.
TEST_F(CharPlayTool, TheAgentsScriptPlaysTheAgentWorldAsTheGoldenTranscriptHasIt) { ExpectGolden("agents"); }

// The combat script: the interface's combat record over a fight (hits near
// the player and not, endurance, experience, downed, death and its
// breakdown, the events' end 30 s on, leaving play), as the golden
// transcript has it.
TEST_F(CharPlayTool, TheCombatScriptRecordsTheFightAsTheGoldenTranscriptHasIt) { ExpectGolden("combat"); }

// The items script: the hero's items as the interface names them, their
// tooltip bodies (a helm against the worn one) and their link codes, as
// the golden transcript has them.
TEST_F(CharPlayTool, TheItemsScriptNamesTheHeldItemsAndComparesTheirTooltipsWithTheWornPiece) {
    ExpectGolden("items");
}

// The collections script: unlocks, the wallet, material storage, a learned
// recipe and a transformation print as the golden transcript has them, and
// the summon and deposit requests reach the peer byte for byte.
TEST_F(CharPlayTool, TheCollectionsScriptPlaysAsTheGoldenTranscriptHasIt) { ExpectGolden("collections"); }

// The sound starts headless on the script's clock: the hero's note reaches
// the server as its timing, the relayed note plays half a second long on
// the audio thread, and a band of two plays its sheet tick by tick.
TEST_F(CharPlayTool, TheMusicScriptPlaysAsTheGoldenTranscriptHasIt) { ExpectGolden("music"); }

// The story script: a quest of two goals runs to its end, a specialization
// and a major trait are chosen, a reward is claimed, the forge learns a
// recipe and combines four items; the story managers'
// lines and the requests as they reached the peer, against the golden
// transcript.
TEST_F(CharPlayTool, TheStoryScriptPlaysTheQuestBuildRewardAndForgeAsTheGoldenTranscriptHasIt) {
    int status = -1;
    const std::string out = Run(VL_CHARPLAY_SCRIPTS "/story.txt", &status);
    EXPECT_EQ(status, 0) << out;
    std::istringstream lines(out);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  story: ", 0) == 0)
            kept += line.substr(9) + "\n";
        else if (line.rfind("expect ", 0) == 0)
            kept += line + "\n";
    }
    std::ifstream file(VL_SOURCE_DIR "/tests/Vara/Char/Cli/Golden/story.golden", std::ios::binary);
    std::stringstream golden;
    golden << file.rdbuf();
    EXPECT_EQ(kept, golden.str()) << out;
    EXPECT_FALSE(Has(out, "dropped")) << out;
}

TEST_F(CharPlayTool, AMissingRequestFailsTheRun) {
    const std::string script = m_root + "/missing.txt";
    std::ofstream(script) << "send 313 var:1 wstr:\"Hero\" guid:a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1 var:77\n"
                             "call timed-out\n"
                             "expect 157 var:3\n";
    int status = -1;
    const std::string out = Run(script, &status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_TRUE(Has(out, "expect 157: MISMATCH got 9c00")) << out;
    std::ofstream(m_root + "/bad.txt") << "send 313 var:x\n";
    Run(m_root + "/bad.txt", &status);
    EXPECT_EQ(status, 2);
}

}  // namespace
