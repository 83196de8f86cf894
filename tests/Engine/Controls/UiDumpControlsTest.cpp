// vl2-ui-dump --controls prints the controls form's notifications, frame
// tree and draw list after each step of its script as the golden text has
// them.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/Support/TestCommand.h"

namespace {

TEST(UiDumpControls, PrintsTheGoldenTextForItsScript) {
    const std::string out = TestCommandOutput(
        std::string("SDL_VIDEODRIVER=offscreen DISPLAY= WAYLAND_DISPLAY= " VL_UI_DUMP " --controls 2>&1"));
    std::ifstream golden(VL_UI_DUMP_CONTROLS_GOLDEN);
    ASSERT_TRUE(golden) << VL_UI_DUMP_CONTROLS_GOLDEN;
    std::stringstream expected;
    expected << golden.rdbuf();
    std::string text = expected.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    EXPECT_EQ(out, text) << "to accept a new output: " VL_UI_DUMP " --controls > " VL_UI_DUMP_CONTROLS_GOLDEN;
}

}  // namespace
