// vl2-ui-dump --chat prints the chat window's steps exactly as the golden
// text has it; the lines that show the popups and the fade at work are
// checked on their own too, so that a golden taken again cannot quietly
// accept an empty menu, a sub-list that never opened or an overlay that
// never fades.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/Support/TestCommand.h"

namespace {

TEST(UiDumpChat, PrintsTheGoldenTextForTheChatWindow) {
    const std::string out = TestCommandOutput(
        std::string("SDL_VIDEODRIVER=offscreen DISPLAY= WAYLAND_DISPLAY= " VL_UI_DUMP " --chat 2>&1"));
    const auto step = [&](const char* title) {
        const size_t at = out.find(std::string("== ") + title);
        const size_t end = out.find("\n== ", at + 1);
        return at == std::string::npos ? std::string() : out.substr(at, end == std::string::npos ? end : end - at);
    };
    const std::string target = step("the target menu");
    EXPECT_NE(target.find("text=\"Guild 5\""), std::string::npos) << target;
    EXPECT_NE(target.find("text=\"Whisper\""), std::string::npos);
    const std::string options = step("the tab options menu");
    EXPECT_NE(options.find("text=\"Alert on new lines\""), std::string::npos) << options;
    EXPECT_EQ(options.find("text=\"Boons on me\""), std::string::npos);
    EXPECT_NE(step("Combat opened").find("text=\"Boons on me\""), std::string::npos);
    const std::string panel = step("the options panel");
    EXPECT_NE(panel.find("text=\"Only English\""), std::string::npos) << panel;
    EXPECT_NE(panel.find("text=\"Medium\""), std::string::npos);
    // The list names the hidden tabs too.
    EXPECT_NE(step("five tabs").find("text=\"Loot\""), std::string::npos);
    EXPECT_NE(step("55 s after the first line").find("opacity=0.75"), std::string::npos);
    EXPECT_NE(out.find("at 66 s the overlay holds 2 lines"), std::string::npos);

    std::ifstream golden(VL_SOURCE_DIR "/tests/Vara/Ui/Golden/ui-dump-chat.txt");
    ASSERT_TRUE(golden);
    std::stringstream expected;
    expected << golden.rdbuf();
    std::string text = expected.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    EXPECT_EQ(out, text) << "to accept a new output: " VL_UI_DUMP " --chat > tests/Vara/Ui/Golden/ui-dump-chat.txt";
}

}  // namespace
