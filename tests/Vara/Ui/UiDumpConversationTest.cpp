// vl2-ui-dump --conversation prints the conversation window's states
// exactly as the golden text has it; the lines that show the window at
// work are checked on their own too, so that a golden taken again cannot
// quietly accept a window without its panel, portrait, timer or vote, or
// one that stays after its end.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/Support/TestCommand.h"

namespace {

TEST(UiDumpConversation, PrintsTheGoldenTextForTheWindowsStates) {
    const std::string out = TestCommandOutput(
        std::string("SDL_VIDEODRIVER=offscreen DISPLAY= WAYLAND_DISPLAY= " VL_UI_DUMP " --conversation 2>&1"));
    for (const char* line : {
             "files 197428,197437",       // the line panel through its mask
             "files 197434",              // the speaker's portrait art
             "files 197447",              // the timer's groove
             "files 196274,197445,197444",  // the answer list's ground
             "color FF000000",            // the locked answer's icon
             "text=\"1\"",                // the player's vote
             "after the end: the window has gone",
         })
        EXPECT_NE(out.find(line), std::string::npos) << line;

    std::ifstream golden(VL_UI_DUMP_CONVERSATION_GOLDEN);
    ASSERT_TRUE(golden) << VL_UI_DUMP_CONVERSATION_GOLDEN;
    std::stringstream expected;
    expected << golden.rdbuf();
    std::string text = expected.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    EXPECT_EQ(out, text) << "to accept a new output: " VL_UI_DUMP " --conversation > "
                            VL_UI_DUMP_CONVERSATION_GOLDEN;
}

}  // namespace
