// vl2-ui-dump --mail prints the mail window's steps exactly as the golden
// text has it; the lines that show the window at work are checked on their
// own too, so that a golden taken again cannot quietly accept a letter
// that is not shown or a reply that did not fill the form.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/Support/TestCommand.h"

namespace {

TEST(UiDumpMail, PrintsTheGoldenTextForTheMailWindow) {
    const std::string out = TestCommandOutput(
        std::string("SDL_VIDEODRIVER=offscreen DISPLAY= WAYLAND_DISPLAY= " VL_UI_DUMP " --mail 2>&1"));
    const auto step = [&](const char* title) {
        const size_t at = out.find(std::string("== ") + title);
        const size_t end = out.find("\n== ", at + 1);
        return at == std::string::npos ? std::string() : out.substr(at, end == std::string::npos ? end : end - at);
    };
    const std::string read = step("the mail window");
    EXPECT_NE(read.find("text=\"Wolf pelts\""), std::string::npos) << read;
    EXPECT_NE(read.find("text=\"3 / 10\""), std::string::npos);
    EXPECT_NE(read.find("text=\"Take all\""), std::string::npos);
    const std::string reply = step("Reply");
    EXPECT_NE(reply.find("text=\"To:\""), std::string::npos) << reply;
    EXPECT_NE(step("the mailbox emptied").find("text=\"0 / 10\""), std::string::npos);
    EXPECT_NE(out.find("page state 2"), std::string::npos);

    std::ifstream golden(VL_SOURCE_DIR "/tests/Vara/Ui/Golden/ui-dump-mail.txt");
    ASSERT_TRUE(golden);
    std::stringstream expected;
    expected << golden.rdbuf();
    std::string text = expected.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    EXPECT_EQ(out, text) << "to accept a new output: " VL_UI_DUMP " --mail > tests/Vara/Ui/Golden/ui-dump-mail.txt";
}

}  // namespace
