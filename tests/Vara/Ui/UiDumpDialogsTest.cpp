// vl2-ui-dump --dialogs prints the dialogs opened through the dialog
// manager, moved, saved as the account chunk and brought back at another
// screen size exactly as the golden text has it. The lines that carry the
// behaviour are checked on their own as well, so that a golden taken again
// cannot quietly accept a layout that lost its edge: the dragged dialog is
// saved against the right edge and stands at the right edge of the larger
// screen, the untouched ones come back centred, the chunk holds eighteen
// records with the last one zero.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/Support/TestCommand.h"

namespace {

TEST(UiDumpDialogs, PrintsTheGoldenTextForDialogsSavedAndBroughtBack) {
    const std::string out = TestCommandOutput(
        std::string("SDL_VIDEODRIVER=offscreen DISPLAY= WAYLAND_DISPLAY= " VL_UI_DUMP " --dialogs 2>&1"));
    for (const char* line : {
             "dialog 56: open frame 28 at (619,234.5)-(1024,533.5), layout 12 (619,234.5)-(1024,533.5)",
             "dlog: 18 records",
             "  record 17: 00 00 00 00 00 00 00 00 00",
             "screen 1920 x 1080",
             "dialog 56: open frame 3 at (1515,391)-(1920,690)",
             "dialog 30: open frame 28 at (757.5,390.5)-(1162.5,689.5)",
             "== the error box of code 104",
         })
        EXPECT_NE(out.find(line), std::string::npos) << line;

    const std::string golden = VL_SOURCE_DIR "/tests/Vara/Ui/Golden/ui-dump-dialogs.txt";
    std::ifstream file(golden);
    ASSERT_TRUE(file) << golden;
    std::stringstream expected;
    expected << file.rdbuf();
    std::string text = expected.str(), got = out;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    while (!got.empty() && (got.back() == '\n' || got.back() == ' '))
        got.pop_back();
    EXPECT_EQ(got, text) << "to accept a new output: " VL_UI_DUMP " --dialogs > " << golden;
}

}  // namespace
