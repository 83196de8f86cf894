// vl2-ui-dump --services shows the interface's shared services section by
// section exactly as the golden text has them: among them a pop animation
// at its start, its peak past full size and settled.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/Support/TestCommand.h"

namespace {

TEST(UiDumpServices, PrintsTheGoldenTextOfEverySection) {
    const std::string out = TestCommandOutput(
        std::string("SDL_VIDEODRIVER=offscreen DISPLAY= WAYLAND_DISPLAY= " VL_UI_DUMP " --services 2>&1"));
    std::ifstream golden(VL_UI_DUMP_SERVICES_GOLDEN);
    ASSERT_TRUE(golden) << VL_UI_DUMP_SERVICES_GOLDEN;
    std::stringstream expected;
    expected << golden.rdbuf();
    std::string text = expected.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    EXPECT_EQ(out, text) << "to accept a new output: " VL_UI_DUMP " --services > " VL_UI_DUMP_SERVICES_GOLDEN;
    // The pop grows past its size and settles on it, centred in its area.
    for (const char* line : {"scale 1.250, opacity 1.000, shown, rect (472,344)-(552,424)",
                             "pop at 0.30 s: key 2, scale 1.000, opacity 1.000, shown, rect (480,352)-(544,416)"})
        EXPECT_NE(out.find(line), std::string::npos) << line;
}

}  // namespace
