// vl2-webplay as a user runs it: a store page's calls into the browser
// bindings over the loopback portal peer and its sales in a game session on
// the loopback game peer, compared with its transcript; the guild hall's
// page over a guild the loopback portal peer gives; a
// script with a step the tool does not know; and a generated page played in
// a real view, its transcript and its picture compared with their goldens.

#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/Support/TestDataHome.h"
#include "tests/Support/TestImage.h"

namespace {

class WebPlayTool : public TestDataHome {
protected:
    static std::string ReadText(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // The tool's output with its errors, or (for a page, whose web process
    // has its own words on the error stream) without.
    static std::string Run(const std::string& script, int* status, bool withErrors = true) {
        std::string output;
        FILE* pipe = popen((std::string(VL_WEBPLAY " ") + script + (withErrors ? " 2>&1" : "")).c_str(), "r");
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
};

TEST_F(WebPlayTool, TheStorePagesCallsGetTheirTranscript) {
    int status = -1;
    const std::string out = Run(VL_WEBPLAY_SCRIPTS "/store.txt", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, ReadText(VL_SOURCE_DIR "/tests/Vara/Ui/Golden/webplay-store.txt"));
    // In the game session the sale reaches the game peer as the mailbox's
    // listing, the peer's answer settles the page's promise, and the
    // sale's mail lands in the mailbox; the game's refusal rejects it.
    size_t at = 0;
    for (const char* line : {"page call SellItem [{\"id\":10,\"count\":2,\"price\":45}]\nexpect 267: 0b01010a02002d\n",
                             "  mail: answer to 1: success (0)\nSellItem -> ok {\"transactionId\":1,",
                             "  mail: parcel 1 added: from \"Trading Post\" \"Listing sold\"",
                             "SellItem -> no {\"transactionId\":2,\"response\":\"too_many_listings\"",
                             "game store-mail.txt done\n"}) {
        at = out.find(line, at);
        ASSERT_NE(at, std::string::npos) << "missing or out of order: " << line;
    }
}

TEST_F(WebPlayTool, TheGuildHallsPageFollowsThePortalsGuild) {
    int status = -1;
    const std::string out = Run(VL_WEBPLAY_SCRIPTS "/guild.txt", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, ReadText(VL_SOURCE_DIR "/tests/Vara/Ui/Golden/webplay-guild.txt"));
    // The guild comes over the loopback portal; the page reads its basic
    // state, drains three whole records then nothing, lists the history,
    // and its escrow commit reaches the game peer.
    size_t at = 0;
    for (const char* line : {"  guild: the portal peer sends the group's info\n  guild: guild added 'Night Watch'",
                             "  guild: members 3\n",
                             "page property vl2/guild/basic::name = \"Night Watch\"\n",
                             "page property vl2/guild/history::log = [{\"type\":\"influence_combined\"",
                             "\"userName\":\"Wren\"",
                             "vl2/guild/roster::pushUpdates -> ok []\n",
                             "itemsPending = [{\"item\":{\"defId\":400,\"id\":10},\"quantity\":20}]",
                             "vl2/guild/escrow::commit -> ok null\nexpect 219: ",
                             "game guild-game.txt done\n"}) {
        at = out.find(line, at);
        ASSERT_NE(at, std::string::npos) << "missing or out of order: " << line;
    }
}

TEST_F(WebPlayTool, AnUnknownStepStopsThePlay) {
    const std::string script = m_root + "/bad.txt";
    std::ofstream(script) << "call GetStats\nclick Buy\ncall GetStats\n";
    int status = -1;
    const std::string out = Run(script, &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("unknown step: click Buy"), std::string::npos) << out;
    EXPECT_EQ(out.find("GetStats -> "), out.rfind("GetStats -> ")) << "played past the unknown step";
}

// Both sides of a page's calls, in order: an import of "web/perf", a test
// module and an unknown name; calls before and after the import; every
// kind of value and nested trees echoed back equal; a property and an
// event; an answer given after the call returned; the protocol's refusals;
// and the view's drawing with a font read over coui://.
TEST_F(WebPlayTool, AGeneratedPageImportsItsModulesCallsAndDraws) {
    const std::string png = m_root + "/page.png";
    int status = -1;
    const std::string out = Run("--page " + png, &status, false);
    ASSERT_EQ(status, 0) << out;
    const std::string golden = VL_SOURCE_DIR "/tests/Vara/Ui/Golden/webplay-page.txt";
    const char* update = std::getenv("VL_UPDATE_GOLDENS");
    if (update && *update && *update != '0')
        std::ofstream(golden, std::ios::binary) << out;
    EXPECT_EQ(out, ReadText(golden));
    TestImage picture;
    ASSERT_TRUE(TestReadPng(png, &picture));
    EXPECT_TRUE(TestMatchesGolden(picture, VL_SOURCE_DIR "/tests/Vara/Ui/Golden/webplay-page.png", 8, 0.01,
                                  "/tmp/webplay-page-actual.png"));
}

}  // namespace
