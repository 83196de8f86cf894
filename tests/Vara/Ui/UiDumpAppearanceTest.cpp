// vl2-ui-dump --appearance prints the appearance pages exactly as the golden
// text has it; the lines that carry what the pages show are checked on
// their own too, so that a golden taken again cannot quietly accept an
// editor on the wrong group, a doll without the server's look, a dye mode
// without its garments, a random dialog without the ticket in the bags or
// a name check that never enabled Rename.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/Support/TestCommand.h"

namespace {

TEST(UiDumpAppearance, PrintsTheGoldenTextForEveryState) {
    const std::string out = TestCommandOutput(
        std::string("SDL_VIDEODRIVER=offscreen DISPLAY= WAYLAND_DISPLAY= " VL_UI_DUMP " --appearance 2>&1"));
    // The server's look: a male Grovak (27 = 1, 29 = 0), height 9, face 2,
    // skin 1, hair 5 in colour 3.
    const std::string look = "look 010101010101010101010101020001010500030101010101010101010900010101010101010101010101010101\n";
    EXPECT_EQ(TestFirstMissing(out, {"==== look-body:", "editor: mode 1, group 1, settings of 11, close-up off\n",
                                     "doll: built, full", look,
                                     "==== look-head:", "editor: mode 1, group 3, settings of 21, close-up on\n",
                                     "==== look-hair:", "editor: mode 1, group 5, settings of 23, close-up off\n", "dolls 9 in 2 x 2, selected 5, scroll 0.00",
                                     "==== look-dyes:", "editor: mode 0", "  dye: expanded, 3 buttons, target d0\n",
                                     "  option 0: colours 6, title 48628, selected 2",
                                     "==== look-dolls-scrolled:", "dolls 9 in 2 x 2, selected 5, scroll 0.50",
                                     "==== look-paper-doll:", "==== look-close-up:", "doll: built, close up",
                                     "==== look-random:", "text 76: \"1 left\"",
                                     "==== look-name-change:", "name check: state 1, rename enabled"}),
              "")
        << out;

    std::ifstream golden(VL_UI_DUMP_APPEARANCE_GOLDEN);
    ASSERT_TRUE(golden) << VL_UI_DUMP_APPEARANCE_GOLDEN;
    std::stringstream expected;
    expected << golden.rdbuf();
    std::string text = expected.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    EXPECT_EQ(out, text) << "to accept a new output: " VL_UI_DUMP " --appearance > " VL_UI_DUMP_APPEARANCE_GOLDEN;
}

}  // namespace
