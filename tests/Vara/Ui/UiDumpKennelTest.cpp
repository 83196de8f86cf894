// vl2-ui-dump --kennel prints the kennel's dialogs exactly as the golden
// text has it; the lines that carry what the kennel shows are checked on
// their own too, so that a golden taken again cannot quietly accept a land
// companion in a water slot's grid, a locked shark that is not locked, a
// pet out without its lit portrait or a notice without its companion.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/Support/TestCommand.h"

namespace {

TEST(UiDumpKennel, PrintsTheGoldenTextForEveryState) {
    const std::string out = TestCommandOutput(
        std::string("SDL_VIDEODRIVER=offscreen DISPLAY= WAYLAND_DISPLAY= " VL_UI_DUMP " --kennel 2>&1"));
    EXPECT_EQ(TestFirstMissing(out, {"==== kennel:", "text=\"Terrestrial\"",
                                     "portrait 0: companion 1 (out), art 2410.0107\n",
                                     "portrait 1: companion 2, art 2411.0107\n", "details: pet 74",
                                     "==== kennel-grid:", "  tile 0: companion 2, art 2411.0107\n",
                                     "  tile 1: companion 3 locked, art 2413.0107\n",
                                     "  tile 2: companion 0 selected", "==== pet-rename:",
                                     "rename of slot 0: \"Rex\", confirm enabled\n", "==== companion-unlocked:",
                                     "text=\"New companion: Shark\"", "text=\"Aquatic\"",
                                     "notice of companion 3, portrait art 2413.0107"}),
              "")
        << out;

    std::ifstream golden(VL_UI_DUMP_KENNEL_GOLDEN);
    ASSERT_TRUE(golden) << VL_UI_DUMP_KENNEL_GOLDEN;
    std::stringstream expected;
    expected << golden.rdbuf();
    std::string text = expected.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    EXPECT_EQ(out, text) << "to accept a new output: " VL_UI_DUMP " --kennel > " VL_UI_DUMP_KENNEL_GOLDEN;
}

}  // namespace
