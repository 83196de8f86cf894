// vl2-ui-dump --skillbar prints the skill bar over the game server's hero
// and the game content's skills exactly as the golden text has it; the
// lines that show the bar at work are checked on their own too, so that a golden taken again cannot quietly
// accept a recharge without its sweep, a hover without the hero's tooltip,
// a click that uses nothing, an auto slot that stays, a cast without its
// bar, a swap button that never readies or counts down, or a gathering
// without its bar.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/Support/TestCommand.h"

namespace {

TEST(UiDumpSkillbar, PrintsTheGoldenTextForTheBarPlayedByThePointerAndTheServer) {
    const std::string out = TestCommandOutput(
        std::string("SDL_VIDEODRIVER=offscreen DISPLAY= WAYLAND_DISPLAY= " VL_UI_DUMP " --skillbar 2>&1"));
    const auto section = [&out](const std::string& head) {
        const size_t at = out.find("== " + head);
        const size_t end = at == std::string::npos ? at : out.find("\n== ", at + 1);
        return at == std::string::npos ? std::string() : out.substr(at, end - at);
    };
    EXPECT_EQ(out.find("refused"), std::string::npos) << out;
    EXPECT_NE(section("the Guardian's bar at rest").find("slot 3: skill 2, image flags 0x60, border 0, recharge off"),
              std::string::npos);
    // The Guardian's meter on the weapon row follows the hero, at rest.
    EXPECT_NE(section("the Guardian's bar at rest").find("the guardian meter: character 61, level -0.65 towards -0.65"),
              std::string::npos);
    // The recharge sets the image's recharge flag (0x80) at half way.
    EXPECT_NE(section("the server recharges Bolt").find("slot 3: skill 2, image flags 0xe0, border 0, recharge on 0.50 "
                                                        "(5000 ms)"),
              std::string::npos);
    EXPECT_NE(section("the pointer over Bolt").find("the tooltip shows skill 2 with 4 fact lines, for character 61"),
              std::string::npos);
    EXPECT_NE(section("Mend pressed").find("the bar: pressed slot 1"), std::string::npos);
    EXPECT_NE(section("Mend let go").find("the bar: pressed slot -1"), std::string::npos);
    EXPECT_NE(section("Ctrl and the right button on Bolt:").find("border 1, recharge on 0.50 (5000 ms)\nthe bar: "
                                                                 "pressed slot -1, auto slot 3"),
              std::string::npos);
    EXPECT_NE(section("Ctrl and the right button on Bolt again").find("auto slot -1"), std::string::npos);
    // The choice over slot 2: the game content's four skills of a palette
    // (Mend, Bolt, Flare, Brace), Flare (3, entry 2) equipped; Bolt's pick
    // closes it.
    EXPECT_NE(section("the choice button over slot 2").find("the flyout of slot 2: 4 entries, selected 2, opening up\n"
                                                            "  entry 0: skill 1, image flags 0x40"),
              std::string::npos);
    EXPECT_NE(section("Bolt picked from the flyout").find("no flyout"), std::string::npos);
    EXPECT_NE(section("the hero's orders use Bolt").find("the cast bar: skill 2, filling"), std::string::npos);
    EXPECT_NE(section("the use finished").find("the cast bar: skill 2, ended"), std::string::npos);
    // The swap button: ready with its tooltip, recharging half way after
    // the click (the server's other set and recharge), ready again.
    EXPECT_NE(section("the hero holds a sword").find("the swap button: art 2, tooltip 48364, shown, enabled; weapon set 4"),
              std::string::npos);
    EXPECT_NE(section("the swap button clicked").find("the swap button: art 0, tooltip 0, shown, disabled; weapon set 5; "
                                                      "its recharge 0.50 (2500 ms)"),
              std::string::npos);
    EXPECT_NE(section("the swap recharged").find("the swap button: art 2, tooltip 48364, shown, enabled; weapon set 5"),
              std::string::npos);
    EXPECT_NE(section("a gathering half way").find("the gathering bar: filling, 0.5"), std::string::npos);
    // Downed: every slot of the bar holds the downed palette's skill (Mend,
    // 1, in place of Flare and Bolt too), and the four downed skills (bar
    // slots 5 to 8, the downed style) stand above the bar; revived, the
    // hero's own skills come back and the downed skills go.
    const std::string downed = section("the hero downed");
    EXPECT_NE(downed.find("slot 2: skill 1"), std::string::npos);
    EXPECT_NE(downed.find("slot 3: skill 1"), std::string::npos);
    for (const char* line : {"downed skill 0: bar slot 5, skill 1", "downed skill 3: bar slot 8, skill 1"})
        EXPECT_NE(downed.find(line), std::string::npos) << line;
    EXPECT_EQ(downed.find("plain style"), std::string::npos);
    const std::string revived = section("the hero revived");
    EXPECT_NE(revived.find("slot 2: skill 3"), std::string::npos);
    EXPECT_NE(revived.find("slot 3: skill 2"), std::string::npos);
    EXPECT_NE(revived.find("no downed skills"), std::string::npos);
    // The unlock notice holds dialog 82 open while it lives, with every
    // child of a marked record.
    const std::string notice = section("the unlock notice");
    EXPECT_NE(notice.find("dialog 82: open\nthe unlock notice shows record 5"), std::string::npos);
    for (const char* child : {"\n  title at", "\n  icon at", "\n  attention at", "\n  body at", "\n  first button at",
                              "\n  second button at"})
        EXPECT_NE(notice.find(child), std::string::npos) << child;
    EXPECT_NE(section("the notice closed").find("dialog 82: closed"), std::string::npos);

    std::ifstream golden(VL_UI_DUMP_SKILLBAR_GOLDEN);
    ASSERT_TRUE(golden) << VL_UI_DUMP_SKILLBAR_GOLDEN;
    std::stringstream expected;
    expected << golden.rdbuf();
    std::string text = expected.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    EXPECT_EQ(out, text) << "to accept a new output: " VL_UI_DUMP " --skillbar > " VL_UI_DUMP_SKILLBAR_GOLDEN;
}

}  // namespace
