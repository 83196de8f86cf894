// vl2-ui-dump --tooltips prints the tooltips' pages exactly as the golden
// text has it; the lines that carry what each tooltip says are checked on
// their own too, so that a golden taken again cannot quietly accept a
// stack without its value, a comparison without the equipped note, a
// schematic without its build time or a guild card without its boxes.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/Support/TestCommand.h"

namespace {

TEST(UiDumpTooltips, PrintsTheGoldenTextForEveryPage) {
    const std::string out = TestCommandOutput(
        std::string("SDL_VIDEODRIVER=offscreen DISPLAY= WAYLAND_DISPLAY= " VL_UI_DUMP " --tooltips 2>&1"));
    EXPECT_EQ(TestFirstMissing(out, {"==== tooltip-item:", "5 Wolf Pelt</c>", ": \"60\"\n", "\"Trophy\"",
                                     "==== tooltip-comparison:", "\"Equipped\"", "Spear</c>", "Sword</c>",
                                     "==== tooltip-schematic:", "Vigour Infusion</c>",
                                     "\"Build time:  2:30:00\"", "==== tooltip-waypoint:", "\"Gullrock Shrine\"",
                                     "\"You cannot travel while in combat.\"", "==== tooltip-marker:", "\"Waypoint\"",
                                     "==== tooltip-outfit:", "Harbour Garb</c>", "\"New in the Trading Post store.\"",
                                     "==== tooltip-vip-skill:", "\"Second Wind\"", "==== tooltip-guild:",
                                     "\"Wardens of the Fens [WARD]\"", "\"Leader: Ilsa\"", "\"Members: 12\"",
                                     "\"Influence: 4,500\"", "\"Hall upkeep on Friday: bring pelts.\""}),
              "")
        << out;
    EXPECT_EQ(out.find("nothing opened"), std::string::npos) << out;

    std::ifstream golden(VL_UI_DUMP_TOOLTIPS_GOLDEN);
    ASSERT_TRUE(golden) << VL_UI_DUMP_TOOLTIPS_GOLDEN;
    std::stringstream expected;
    expected << golden.rdbuf();
    std::string text = expected.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    EXPECT_EQ(out, text) << "to accept a new output: " VL_UI_DUMP " --tooltips > " VL_UI_DUMP_TOOLTIPS_GOLDEN;
}

}  // namespace
