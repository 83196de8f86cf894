// vl2-ui-dump --services prints the page of the shared panel helpers after
// each step exactly as the golden text has it. The lines that show the
// helpers at work are checked on their own as well, so that a golden taken
// again cannot quietly accept a grid that stopped centring its last row,
// a row that lost its rules or a wipe stuck at one place; after the page,
// a pop animation at its start, its peak past full size and settled.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/Support/TestCommand.h"

namespace {

std::string ServicesBetween(const std::string& text, const std::string& from, const std::string& to) {
    const size_t start = text.find(from);
    if (start == std::string::npos)
        return std::string();
    const size_t end = to.empty() ? std::string::npos : text.find(to, start + from.size());
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST(UiDumpServices, PrintsTheGoldenTextForTheHelpersPage) {
    const std::string out = TestCommandOutput(
        std::string("SDL_VIDEODRIVER=offscreen DISPLAY= WAYLAND_DISPLAY= " VL_UI_DUMP " --services 2>&1"));
    const std::string first = ServicesBetween(out, "== the helpers' page", "== the grid 40 wider");
    // The backdrop's two pinned layers, the nine slices, four border strips.
    EXPECT_NE(first.find("art 3: L0 kind 32 files 197272,197273 color FFFFFFFF (0,0)-(140,110)"), std::string::npos);
    EXPECT_NE(first.find("art 3: L1 kind 32 files 197270,197271"), std::string::npos);
    EXPECT_NE(first.find("NineSlice (170,210)-(300,300) state=0a104 order=2 models L0:9"), std::string::npos);
    EXPECT_NE(first.find("TiledBorder (320,210)-(470,300) state=0a104 order=2 models L0:1 L1:4"), std::string::npos);
    // The wipe in at none, half and all of its way.
    EXPECT_NE(first.find("wipe 7: state 0 in 0.000"), std::string::npos);
    EXPECT_NE(first.find("wipe 8: state 0 in 0.500"), std::string::npos);
    EXPECT_NE(first.find("wipe 9: state 1 in 1.000"), std::string::npos);
    // Four columns of 24 + 4 in 128, the last row of three centred.
    EXPECT_NE(first.find("11 Cell (16,60)-(40,84)"), std::string::npos);
    EXPECT_NE(first.find("15 Cell (40,32)-(64,56)"), std::string::npos);
    // The row: the first child widened to its minimum 50, the second held
    // at 20 high; 162 wide centred in 300.
    EXPECT_NE(first.find("19 Cell (239,30)-(289,70)"), std::string::npos);
    EXPECT_NE(first.find("20 Cell (295,40)-(355,60)"), std::string::npos);
    const std::string wider = ServicesBetween(out, "== the grid 40 wider", "== the grid's second");
    EXPECT_NE(wider.find("16 Cell (156,60)-(180,84)"), std::string::npos) << "six columns";
    EXPECT_NE(wider.find("17 Cell (88,32)-(112,56)"), std::string::npos) << "the last one centred";
    const std::string hidden = ServicesBetween(out, "== the grid's second cell hidden", "");
    EXPECT_NE(hidden.find("13 Cell (44,60)-(68,84)"), std::string::npos) << "the third moves into the hidden cell";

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
