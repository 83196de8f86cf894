// vl2-ui-dump --contacts prints the contacts dialog's steps exactly as the
// golden text has it; the lines that show the dialog at work are checked on
// their own too, so that a golden taken again cannot quietly accept a list
// that lost its rows, a filter that hides nothing or a block tab that adds.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/Support/TestCommand.h"

namespace {

TEST(UiDumpContacts, PrintsTheGoldenTextForTheContactsDialog) {
    const std::string out = TestCommandOutput(
        std::string("SDL_VIDEODRIVER=offscreen DISPLAY= WAYLAND_DISPLAY= " VL_UI_DUMP " --contacts 2>&1"));
    const auto step = [&](const char* title) {
        const size_t at = out.find(std::string("== ") + title);
        const size_t end = out.find("\n== ", at + 1);
        return at == std::string::npos ? std::string() : out.substr(at, end == std::string::npos ? end : end - at);
    };
    const std::string friends = step("the contacts dialog on its friends tab");
    EXPECT_NE(friends.find("text=\"Ilse.4821 (Ranger)\""), std::string::npos) << friends;
    EXPECT_NE(friends.find("text=\"Fenn.1002\""), std::string::npos);
    EXPECT_NE(friends.find("text=\"Add\""), std::string::npos);
    const std::string typed = step("\"ranger\" typed");
    // Fenn's row is hidden (state bit 0x200 set), Ilse's shown.
    EXPECT_NE(typed.find("state=0b104 order=12 text=\"Fenn.1002\""), std::string::npos) << typed;
    EXPECT_NE(typed.find("state=0a104 order=12 models L0:1 text=\"Ilse.4821 (Ranger)\""), std::string::npos);
    const std::string blocked = step("the blocked tab");
    EXPECT_NE(blocked.find("text=\"Wren.1234\""), std::string::npos) << blocked;
    EXPECT_NE(blocked.find("text=\"Block\""), std::string::npos);
    EXPECT_EQ(blocked.find("text=\"Ilse.4821"), std::string::npos);
    EXPECT_NE(step("back on the followers tab, Rook comes online").find("text=\"Online\""), std::string::npos);

    std::ifstream golden(VL_SOURCE_DIR "/tests/Vara/Ui/Golden/ui-dump-contacts.txt");
    ASSERT_TRUE(golden);
    std::stringstream expected;
    expected << golden.rdbuf();
    std::string text = expected.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    EXPECT_EQ(out, text) << "to accept a new output: " VL_UI_DUMP " --contacts > tests/Vara/Ui/Golden/ui-dump-contacts.txt";
}

}  // namespace
