// vl2-ui-dump --web prints the web UI's frames exactly as the golden text
// has it; the lines that show each page drew its own colours are checked on
// their own too, so that a golden taken again cannot quietly accept a page
// that never drew or a dialog without its tabs.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/Support/TestCommand.h"

namespace {

TEST(UiDumpWeb, PrintsTheGoldenTextForTheWidgetTheDialogAndTheEmbeddedView) {
    const std::string out = TestCommandOutput(
        std::string("SDL_VIDEODRIVER=offscreen DISPLAY= WAYLAND_DISPLAY= " VL_UI_DUMP " --web 2>/dev/null"));
    EXPECT_EQ(TestFirstMissing(out, {"add-ons: 2\n", "dialog \"Assembly\": 2 tabs\n", "==== widget\n",
                                     "page 260x160 at (180,56): #0d1422d9\n", "==== dialog\n",
                                     "page 480x320 at (5,5): #2c3a50ff\n", "==== embedded\n",
                                     "page 240x120 at (5,110): #20302aff"}),
              "")
        << out;

    std::ifstream golden(VL_UI_DUMP_WEB_GOLDEN);
    ASSERT_TRUE(golden) << VL_UI_DUMP_WEB_GOLDEN;
    std::stringstream expected;
    expected << golden.rdbuf();
    std::string text = expected.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    EXPECT_EQ(out, text) << "to accept a new output: " VL_UI_DUMP " --web 2>/dev/null > " VL_UI_DUMP_WEB_GOLDEN;
}

}  // namespace
