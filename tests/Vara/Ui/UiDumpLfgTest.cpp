// vl2-ui-dump --lfg prints the looking-for-group tab's steps exactly as the
// golden text has it; the lines that show the tab at work are checked on
// their own too, so that a golden taken again cannot quietly accept a list
// out of order, a reason above the level that takes clicks, a row
// without its report menu, or tooltips that lost their members or the
// level's line.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/Support/TestCommand.h"

namespace {

TEST(UiDumpLfg, PrintsTheGoldenTextForTheGroupFindingTab) {
    const std::string out = TestCommandOutput(
        std::string("SDL_VIDEODRIVER=offscreen DISPLAY= WAYLAND_DISPLAY= " VL_UI_DUMP " --lfg 2>&1"));
    const auto step = [&](const char* title) {
        const size_t at = out.find(std::string("== ") + title);
        const size_t end = out.find("\n== ", at + 1);
        return at == std::string::npos ? std::string() : out.substr(at, end == std::string::npos ? end : end - at);
    };
    const std::string tab = step("the tab:");
    // The own party first, then the friends', the guild mate's, the stranger's.
    const size_t own = tab.find("text=\"Our party: all welcome\"");
    const size_t friends = tab.find("text=\"Friends run, two more\"");
    // The guild mate's row has no advertisement text: its line is empty,
    // and its own label follows the friends' row's.
    const size_t guild = tab.find("text=\"Your group\"", tab.find("text=\"Your group\"", friends) + 1);
    EXPECT_EQ(tab.find("(no description)"), std::string::npos);
    const size_t stranger = tab.find("text=\"LF healer for the patrol\"");
    ASSERT_NE(stranger, std::string::npos) << tab;
    EXPECT_LT(own, friends);
    EXPECT_LT(friends, guild);
    EXPECT_LT(guild, stranger);
    EXPECT_NE(tab.find("text=\"Dungeons\""), std::string::npos);
    EXPECT_NE(tab.find("text=\"World versus World\""), std::string::npos);
    EXPECT_NE(out.find("portal: search reason 0 world 1002 value 11"), std::string::npos);
    EXPECT_NE(step("the advertise button's dialog").find("text=\"Advertise\""), std::string::npos);
    EXPECT_NE(step("a right click on the stranger's row").find("text=\"Report Player\""), std::string::npos);
    // The stranger's members in their slots, the one without a name, and
    // the advertisement's language.
    const std::string members = step("the pointer over the stranger's row");
    const size_t orla = members.find("text=\"Orla\"");
    const size_t bram = members.find("text=\"Bram\"");
    const size_t unnamed = members.find("text=\"(unnamed)\"");
    ASSERT_NE(unnamed, std::string::npos) << members;
    EXPECT_LT(orla, bram);
    EXPECT_LT(bram, unnamed);
    EXPECT_NE(members.find("text=\"English\""), std::string::npos);
    const std::string reason = step("the pointer over The old mine");
    // Too high for the group: the row is greyed and its tooltip says it
    // cannot be chosen now, then why.
    EXPECT_NE(reason.find("text=\"You cannot choose this activity now.\""), std::string::npos) << reason;
    EXPECT_NE(reason.find("text=\"Your group's level is too low:\""), std::string::npos);
    EXPECT_NE(reason.find("text=\"Tamsyn\""), std::string::npos);
    EXPECT_NE(out.find("portal: end search 0"), std::string::npos) << "closing the tab ends the search";

    std::ifstream golden(VL_SOURCE_DIR "/tests/Vara/Ui/Golden/ui-dump-lfg.txt");
    ASSERT_TRUE(golden);
    std::stringstream expected;
    expected << golden.rdbuf();
    std::string text = expected.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    EXPECT_EQ(out, text) << "to accept a new output: " VL_UI_DUMP " --lfg > tests/Vara/Ui/Golden/ui-dump-lfg.txt";
}

}  // namespace
