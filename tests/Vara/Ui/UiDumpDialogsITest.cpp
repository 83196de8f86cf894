// vl2-ui-dump --dialogs-i prints each state of the game menu, the guild
// invitation notice and the network wait's box exactly as the golden text
// has it; the lines that show the dialogs at work are checked on their own
// too, so that a golden taken again cannot quietly accept a menu with the
// wrong buttons for its view, a notice that lost the guild's name, or a
// wait box that never came up.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/Support/TestCommand.h"

namespace {

std::string Section(const std::string& out, const std::string& name) {
    const size_t begin = out.find("==== " + name + ":");
    if (begin == std::string::npos)
        return {};
    const size_t end = out.find("\n==== ", begin + 1);
    return out.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

TEST(UiDumpDialogsI, PrintsTheGoldenTextForEveryState) {
    const std::string out = TestCommandOutput(
        std::string("SDL_VIDEODRIVER=offscreen DISPLAY= WAYLAND_DISPLAY= " VL_UI_DUMP " --dialogs-i 2>&1"));
    // The menu's buttons by view: the account page and log out in character
    // selection and play, neither at the login.
    for (const char* state : {"menu-char-select", "menu-play"}) {
        const std::string menu = Section(out, state);
        for (const char* label : {"\"Account\"", "\"Return\"", "\"Options\"", "\"Log out\"", "\"Exit\""})
            EXPECT_NE(menu.find(label), std::string::npos) << state << " " << label;
    }
    const std::string login = Section(out, "menu-login");
    EXPECT_EQ(login.find("\"Account\""), std::string::npos);
    EXPECT_EQ(login.find("\"Log out\""), std::string::npos);
    EXPECT_NE(login.find("\"Exit\""), std::string::npos);
    EXPECT_NE(Section(out, "guild-invite").find("Night Watch [NW] has invited you to join."), std::string::npos);
    EXPECT_NE(Section(out, "guild-invite-renamed").find("The Order of the Evening Watch upon the Walls [NW]"),
              std::string::npos);
    EXPECT_NE(Section(out, "guild-invite").find("text=\"Guild Panel\""), std::string::npos);
    EXPECT_NE(Section(out, "net-wait").find("\"Waiting for the server...\""), std::string::npos);
    EXPECT_NE(Section(out, "net-wait").find("text=\"Cancel\""), std::string::npos);
    // The container window: Open offered with two chests and two keys; after
    // the opening the results' counts and the status line; the overflow's
    // take-all button and the notice's.
    EXPECT_NE(Section(out, "container-ready").find("text=\"Open\""), std::string::npos);
    EXPECT_NE(Section(out, "container-revealed").find("\"You received these items.\""), std::string::npos);
    EXPECT_NE(Section(out, "container-revealed").find("text=\"Open\""), std::string::npos);
    EXPECT_NE(Section(out, "container-revealing").find("text=\"Opening...\""), std::string::npos);
    EXPECT_NE(Section(out, "overflow").find("text=\"Take All\""), std::string::npos);
    EXPECT_NE(Section(out, "overflow").find("\"Make room in your bags to take these items.\""), std::string::npos);
    EXPECT_NE(Section(out, "overflow-notice").find("text=\"OK\""), std::string::npos);
    EXPECT_NE(Section(out, "econ-restrict").find("\"To wait 1 hour more\""), std::string::npos);
    EXPECT_NE(Section(out, "econ-restrict-met").find("\"The waiting time is over\""), std::string::npos);
    // The conduct report offers each target its own reasons: a listing
    // no inappropriate name, a server only its two.
    EXPECT_NE(Section(out, "conduct-user").find("\"Reporting: Ann Smith\""), std::string::npos);
    EXPECT_NE(Section(out, "conduct-user").find("\"Inappropriate name\""), std::string::npos);
    EXPECT_EQ(Section(out, "conduct-channel").find("\"Inappropriate name\""), std::string::npos);
    EXPECT_NE(Section(out, "conduct-channel").find("\"Advertising gold sellers\""), std::string::npos);
    EXPECT_NE(Section(out, "conduct-server").find("\"Offensive server description\""), std::string::npos);
    EXPECT_EQ(Section(out, "conduct-server").find("\"Harassment\""), std::string::npos);
    // The travel button asks whether to return to the map it names, and its
    // tooltip counts the instance's 65 seconds.
    EXPECT_NE(Section(out, "travel-return").find("\"Return to the Coast\""), std::string::npos);
    EXPECT_NE(Section(out, "travel-return").find("text=\"Yes\""), std::string::npos);
    EXPECT_NE(Section(out, "travel-countdown").find("in 1:05.\""), std::string::npos);
    EXPECT_EQ(out.find("no dialog opened"), std::string::npos);

    std::ifstream golden(VL_UI_DUMP_DIALOGS_I_GOLDEN);
    ASSERT_TRUE(golden) << VL_UI_DUMP_DIALOGS_I_GOLDEN;
    std::stringstream expected;
    expected << golden.rdbuf();
    std::string text = expected.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    EXPECT_EQ(out, text) << "to accept a new output: " VL_UI_DUMP " --dialogs-i > " VL_UI_DUMP_DIALOGS_I_GOLDEN;
}

}  // namespace
