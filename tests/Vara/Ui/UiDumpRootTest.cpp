// vl2-ui-dump --root prints the game interface's tree, messages, outside
// calls, dialog wipes and artwork after each step of its script exactly as
// the golden text has them; --pre-play does the same for the scenes before
// play (the playing cinematic's buttons, the game load's progress and the
// map cinematic). Without a form it prints the sample interface, with
// --controls the standard controls' form: the tool prints every form with
// the game's frame dump, so all its goldens are checked here.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/Support/TestCommand.h"

namespace {

void ExpectGoldenForm(const char* form, const char* goldenPath) {
    const std::string out = TestCommandOutput(
        std::string("SDL_VIDEODRIVER=offscreen DISPLAY= WAYLAND_DISPLAY= " VL_UI_DUMP " ") + form + " 2>&1");
    std::ifstream golden(goldenPath);
    ASSERT_TRUE(golden) << goldenPath;
    std::stringstream expected;
    expected << golden.rdbuf();
    std::string text = expected.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    EXPECT_EQ(out, text) << "to accept a new output: " VL_UI_DUMP " " << form << " > " << goldenPath;
}

TEST(UiDumpRoot, PrintsTheGoldenTextForTheInterfacesScript) { ExpectGoldenForm("--root", VL_UI_DUMP_ROOT_GOLDEN); }

TEST(UiDumpRoot, PrintsTheGoldenTextForTheScenesBeforePlay) {
    ExpectGoldenForm("--pre-play", VL_UI_DUMP_PRE_PLAY_GOLDEN);
}

TEST(UiDump, PrintsTheGoldenTextForItsScript) { ExpectGoldenForm("", VL_UI_DUMP_GOLDEN); }

TEST(UiDumpControls, PrintsTheGoldenTextForItsScript) {
    ExpectGoldenForm("--controls", VL_UI_DUMP_CONTROLS_GOLDEN);
}

}  // namespace
