// vl2-ui-dump --root prints the game interface's tree, messages, outside
// calls, dialog wipes and artwork after each step of its script exactly as
// the golden text has them.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/Support/TestCommand.h"

namespace {

TEST(UiDumpRoot, PrintsTheGoldenTextForTheInterfacesScript) {
    const std::string out = TestCommandOutput(
        std::string("SDL_VIDEODRIVER=offscreen DISPLAY= WAYLAND_DISPLAY= " VL_UI_DUMP " --root 2>&1"));
    std::ifstream golden(VL_UI_DUMP_ROOT_GOLDEN);
    ASSERT_TRUE(golden) << VL_UI_DUMP_ROOT_GOLDEN;
    std::stringstream expected;
    expected << golden.rdbuf();
    std::string text = expected.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    EXPECT_EQ(out, text) << "to accept a new output: " VL_UI_DUMP " --root > " VL_UI_DUMP_ROOT_GOLDEN;
}

}  // namespace
