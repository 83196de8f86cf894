// vl2-ui-dump --game-controls prints the gallery dialog's tree, the calls
// its controls made and the draw list after each step of its script
// exactly as the golden text has them. A few lines are checked on their
// own as well, so that a golden taken again cannot quietly accept a wrong
// sort, a lost notification or an unclamped commit.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/Support/TestCommand.h"

namespace {

std::string Between(const std::string& text, const std::string& from, const std::string& to) {
    const size_t start = text.find(from);
    if (start == std::string::npos)
        return std::string();
    const size_t end = text.find(to, start + from.size());
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST(UiDumpGallery, PrintsTheGoldenTextForTheGalleryScript) {
    const std::string out = TestCommandOutput(
        std::string("SDL_VIDEODRIVER=offscreen DISPLAY= WAYLAND_DISPLAY= " VL_UI_DUMP " --game-controls 2>&1"));

    // The grid starts by group, then number, and each header click re-sorts it.
    EXPECT_NE(out.find("1000 rows, sorted by column 1 ascending; the first: 502(0,28)"), std::string::npos);
    EXPECT_NE(Between(out, "== the number column's header clicked", "== clicked again")
                  .find("1000 rows, sorted by column 2 ascending; the first: 547(4,1)"),
              std::string::npos);
    EXPECT_NE(Between(out, "== clicked again", "== the pointer")
                  .find("grid sorted by column 2 descending"),
              std::string::npos);
    EXPECT_NE(out.find("pie hovered: slice 3"), std::string::npos);
    // Entries in natural order; the third from the top ("Slot 2", code 1) chosen.
    EXPECT_NE(out.find("entries from the top: \"Bag\" \"Slot 1\" \"Slot 2\" \"Slot 10\" \"Slot 20\""),
              std::string::npos);
    EXPECT_NE(out.find("drop list: closed, selected entry 1"), std::string::npos);
    EXPECT_NE(out.find("quantity: typing yes, 999, out of range yes"), std::string::npos);
    EXPECT_NE(Between(out, "== Enter commits", "== an address typed").find("quantity 4 value 250"), std::string::npos);
    // The address panel hands the typed text once for Enter, once for GO.
    EXPECT_EQ(Between(out, "== an address typed", "== Enter in the address box").find("address go"), std::string::npos);
    EXPECT_NE(Between(out, "== Enter in the address box", "== GO clicked").find("address go \"news.vorlane.test/patch\""),
              std::string::npos);
    EXPECT_NE(Between(out, "== GO clicked", "== an input method").find("address go \"news.vorlane.test/patch\""),
              std::string::npos);
    // The reading window over the game edit box is the box's own skin.
    EXPECT_NE(out.find("reading window: shown, the game's skin yes"), std::string::npos);
    // The missing skin, the unknown and broken codes stay literal; the
    // player's own name is shown but cannot be clicked.
    EXPECT_NE(out.find("links: 10 decoded"), std::string::npos);
    EXPECT_NE(out.find("missing [&KKx], unknown [&QQ], broken [&K!] and me {plain 9 #FFFFFF:Mira}"),
              std::string::npos);
    EXPECT_NE(out.find("link 9: kind 8 clickable no"), std::string::npos);
    EXPECT_EQ(Between(out, "== the objective link", "== the item link").find("world map"), std::string::npos);
    EXPECT_NE(Between(out, "== the item link", "== the skin link").find("link action 7057 kind 2 button 2"),
              std::string::npos);

    std::ifstream golden(VL_UI_DUMP_GALLERY_GOLDEN);
    ASSERT_TRUE(golden) << VL_UI_DUMP_GALLERY_GOLDEN;
    std::stringstream expected;
    expected << golden.rdbuf();
    std::string text = expected.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    EXPECT_EQ(out, text) << "to accept a new output: " VL_UI_DUMP " --game-controls > " VL_UI_DUMP_GALLERY_GOLDEN;
}

}  // namespace
