// vl2-ui-dump --alerts prints the alert trays' and widgets' states exactly
// as the golden text has it; the lines that show the alerts at work are
// checked on their own too, so that a golden taken again cannot quietly
// accept a card without its art, a card that kept its experience, or a
// state whose alert the tray never took.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/Support/TestCommand.h"

namespace {

TEST(UiDumpAlerts, PrintsTheGoldenTextForTheAlertsStates) {
    const std::string out = TestCommandOutput(
        std::string("SDL_VIDEODRIVER=offscreen DISPLAY= WAYLAND_DISPLAY= " VL_UI_DUMP " --alerts 2>&1"));
    for (const char* line : {
             "==== banner:",
             "==== feedback-updates:",
             "==== award-cards:",
             "==== level:",
             "==== credits:",
             "text=\"Bram Tidewell\"",                   // a name of the list beside its title
             "files 196337",                               // the card's art
             "experience released: reason 5",              // the event card's, 1.5 s in
             "experience released: reason 15",             // the skill challenge's
             "experience released: reason 16",             // the task's
             "==== chests:",
             "files 198385",                               // a held reward's chest
             "==== recurring:",
             "files 196325",                               // a notification's icon
             "models L0:1 text=\"Accept (0:28)\"",           // the countdown, drawn
             "==== collection-cards:",
             "files 197010 color FFFFFFFF",               // the achievement's own icon
             "files 197011 color FFFFFFFF",               // the finisher's
             "text=\"Tidal Crash\"",                      // named after the record it refers to
             "==== wardrobe-cards:",
             "files 197014 color FFFFFFFF",               // the minipet's
             "text=\"Mini Crab\"",                        // its item's name
         })
        EXPECT_NE(out.find(line), std::string::npos) << line;

    std::ifstream golden(VL_UI_DUMP_ALERTS_GOLDEN);
    ASSERT_TRUE(golden) << VL_UI_DUMP_ALERTS_GOLDEN;
    std::stringstream expected;
    expected << golden.rdbuf();
    std::string text = expected.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    EXPECT_EQ(out, text) << "to accept a new output: " VL_UI_DUMP " --alerts > " VL_UI_DUMP_ALERTS_GOLDEN;
}

}  // namespace
