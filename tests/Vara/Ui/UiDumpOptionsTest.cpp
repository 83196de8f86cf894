// vl2-ui-dump --options prints the graphics page and its timed display
// confirmation, then the general, controls (with its key capture) and sound
// pages, exactly as the golden text has it; the lines that show the
// countdown, the answer, the revert, each page's first and last rows and
// the capture's clash texts and Accept button are checked on their own too,
// so that a golden taken again cannot quietly accept a confirmation that no
// longer counts, a time-out that keeps the new mode, or a capture that
// offers Accept before a key.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/Support/TestCommand.h"

namespace {

TEST(UiDumpOptions, PrintsTheGoldenTextForTheGraphicsPageAndItsConfirmation) {
    const std::string out = TestCommandOutput(
        std::string("SDL_VIDEODRIVER=offscreen DISPLAY= WAYLAND_DISPLAY= " VL_UI_DUMP " --options 2>&1"));
    EXPECT_EQ(TestFirstMissing(
                  out, {"screen mode 0, full screen 0 x 0\n", "options: graphics: display mode to keep within 15 s\n",
                        "screen mode 1, full screen 1920 x 1080\n", "confirmation: Keep this display mode?||15 s\n",
                        "confirmation: Keep this display mode?||11 s\n", "options: graphics: display mode kept\n",
                        "no confirmation\n", "confirmation: Keep this display mode?||1 s\n",
                        "options: graphics: display mode 1, 1920 x 1080, 60 Hz\n",
                        "options: graphics: display mode reverted\n", "screen mode 1, full screen 1920 x 1080\n",
                        "no confirmation\n", "== the general page\n", "text=\"Text language\"",
                        "text=\"Field of view\"", "== the controls page\n", "text=\"Restore defaults\"",
                        "text=\"- Keyboard lighting\"",
                        // The capture: Accept stays disabled until a key is pressed.
                        "== a capture for Move forward: nothing pressed yet\n", "text=\"Press a key.\"",
                        "(10,550)-(210,578) state=0a114", "== the capture after a key of its own group",
                        "text=\"S\"", "text=\"Taken in this group: already bound to MoveBackward (Movement)\"",
                        "(10,550)-(210,578) state=0a104",
                        "text=\"Taken elsewhere: already bound to CameraZoomIn (Camera)\"",
                        "(10,550)-(210,578) state=0a104", "text=\"Free: Accept binds it.\"",
                        "(10,550)-(210,578) state=0a104", "== the sound page\n", "text=\"Master volume\"",
                        "text=\"Default device\"", "text=\"Mute in the background\""}),
              "")
        << out;

    std::ifstream golden(VL_UI_DUMP_OPTIONS_GOLDEN);
    ASSERT_TRUE(golden) << VL_UI_DUMP_OPTIONS_GOLDEN;
    std::stringstream expected;
    expected << golden.rdbuf();
    std::string text = expected.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    EXPECT_EQ(out, text) << "to accept a new output: " VL_UI_DUMP " --options > " VL_UI_DUMP_OPTIONS_GOLDEN;
}

}  // namespace
