// vl2-ui-dump --hud prints the downed widgets' states, the agent floaters
// under the pointer and the nine professions' displays exactly as the
// golden text has it; the lines that show them at work are checked on
// their own too, so that a golden taken again cannot quietly accept a fight
// without its banner, bar, downed skills, rally button, rally request or
// notice, floaters whose selection icons do not follow the pointer's hover
// and clicks, or a profession bar without its display, pips, bars, pet
// frame or the swap key's refusal, or the other panels' parts without the
// rows, counts and sizes their contexts' data gives them.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/Support/TestCommand.h"

namespace {

TEST(UiDumpHud, PrintsTheGoldenTextForTheDownedWidgetsAndTheNineProfessionsDisplays) {
    const std::string out =
        TestCommandOutput(std::string("SDL_VIDEODRIVER=offscreen DISPLAY= WAYLAND_DISPLAY= " VL_UI_DUMP " --hud 2>&1"));
    for (const char* line : {
             "files 197591",  // the banner's plate
             "files 197596",  // the downed bar's fill
             "text=\"Defeated\"",
             "files 197606",  // the rally button's plate
             "the rally request goes: the controlled character's release of its defeat (135)\n== the rally button "
             "clicked",
             "text=\"Rallied!\"",
         })
        EXPECT_NE(out.find(line), std::string::npos) << line;
    // The request goes once, on the click.
    const std::string request = "the rally request goes";
    EXPECT_EQ(out.find(request, out.find(request) + 1), std::string::npos);

    // The floaters under the pointer: hovering marks an agent (197854),
    // a click asks for its selection and it shows its icon (the hostile
    // Wolf's 197858) with the targeted mark (197861); a click on the ground
    // clears it. The Bard's plate, hovered, shows both standing icons.
    const auto section = [&out](const std::string& head) {
        const size_t at = out.find("== " + head);
        const size_t end = at == std::string::npos ? at : out.find("\n== ", at + 1);
        return at == std::string::npos ? std::string() : out.substr(at, end - at);
    };
    const std::string idle = section("the floaters: ");
    const std::string overWolf = section("the pointer over the Wolf");
    const std::string wolfClicked = section("the Wolf clicked");
    const std::string overBard = section("the pointer over the Bard");
    const std::string bardClicked = section("the Bard clicked");
    const std::string ground = section("the ground clicked");
    EXPECT_NE(idle.find("selection requests: none\nhovered 0, targeted 0"), std::string::npos) << idle;
    EXPECT_EQ(idle.find("files 19785"), std::string::npos) << idle;
    EXPECT_NE(overWolf.find("selection requests: none\nhovered 51, targeted 0"), std::string::npos) << overWolf;
    EXPECT_NE(overWolf.find("files 197854"), std::string::npos) << overWolf;
    EXPECT_NE(wolfClicked.find("selection requests: [select agent 51]\nhovered 51, targeted 51"), std::string::npos)
        << wolfClicked;
    for (const char* art : {"files 197858", "files 197861"})
        EXPECT_NE(wolfClicked.find(art), std::string::npos) << art << "\n" << wolfClicked;
    EXPECT_NE(overBard.find("hovered 52, targeted 51"), std::string::npos) << overBard;
    for (const char* art : {"files 197854", "files 198398", "files 198399"})
        EXPECT_NE(overBard.find(art), std::string::npos) << art << "\n" << overBard;
    EXPECT_NE(bardClicked.find("selection requests: [select agent 52]"), std::string::npos) << bardClicked;
    EXPECT_NE(ground.find("selection requests: [clear the selection]\nhovered 0, targeted 0"), std::string::npos)
        << ground;
    EXPECT_EQ(ground.find("files 19785"), std::string::npos) << ground;

    // Each of the nine characters' bars holds its display, shown.
    for (int profession = 1; profession <= 9; ++profession) {
        const std::string head = "-- profession " + std::to_string(profession) + ": display ";
        const size_t at = out.find(head);
        ASSERT_NE(at, std::string::npos) << head;
        EXPECT_NE(out.compare(at + head.size(), 2, "0,"), 0) << head;
        EXPECT_NE(out.find("opacity 1.00", at), std::string::npos) << head;
    }
    for (const char* line : {
             "files 197781",  // the Thief's full pip
             "files 197771",  // the Illusionist's full pip
             "files 197782",  // the Warrior's bars
             "files 197776",  // the Necromancer's frame
             "files 589716",  // the Reckoner's energy bar
             "files 198127",  // the Ranger's pet frame, once the pet is out
             "text=\"31%\"",  // 62 of the doubled maximum of 100
             "the chat gets text 48175\n== the swap key released",
             // Two gains fly to the experience bar as sparks; the bar waits for them.
             "-- experience bar: 2 sparks carrying 100 in flight, heading for 0\n== the experience bar",
             // The HUD tray: the prompt's kinds, the countdown, the survey.
             "an item on the ground: art 0x305C3, wipe state 1, text \"Pick up Wolf Pelt \"",
             "no words for: nothing: art 0x0, wipe state 3, text \"\"",
             "after 1.1 s: countdown \"00:02\", Reconnect disabled",
             "after 3.1 s: countdown \"(gone)\", Reconnect enabled",
             "-- survey 30: answers 4, \"More wolves\", 5; complete yes",
             "-- survey 30: gone from the manager\n== survey form gone",
             // The pick-up notices: the three coin piles, a currency's gains; the loss told nothing.
             "-- notice 0: coins, count 99, icon 16976421\n-- notice 1: coins, count 100, icon 16976423\n"
             "-- notice 2: coins, count 10000, icon 16976422\n-- notice 3: currency, count 1, icon 0\n"
             "-- notice 4: currency, count 3, icon 0\n== ",
             // The retro hearts at 45 of 50: two full, a half, three missing.
             "art 34: L1 kind 2 files 198501 color FFFFFFFF (96,0)-(144,48)\n"
             "  art 34: L0 kind 2 files 198502 color FFFFFFFF (144,0)-(192,48)",
         })
        EXPECT_NE(out.find(line), std::string::npos) << line;
    // The other panels' parts, fed by their contexts. The second breakdown
    // replaces the first one's six rows with its own five, in order, the
    // event of 5, -2 and 10 at +13 and the penalty below zero; the mastery
    // tab counts the done bit the character context holds; the credits keep
    // a nameless name's cell and take columns 0 as 1 and 7 as 3; the guild
    // message editor holds its 400 x 300 box and its button, 5 below it,
    // inside its page, widened for the wide label.
    for (const char* line : {
             "-- rows: 5 of 5 revealed, 5 frames under the list\n"
             "-- row 0: \"Scale score\" +1480 at (60,214)-(660,254)",
             "-- row 1: \"Event 4\" +13 at (60,172)-(660,212), tooltip \"Event 4|1. 5 ? 1|2. -2 ? 1|3. 10 ? 1\"\n"
             "-- row 2: \"Event 5\" +30",
             "-- row 3: \"Bonus\" +40",
             "-- row 4: \"Penalty\" -60",
             // The rank page follows the ladder message: 11 points fill tiers of 3 and 4 and four of the 5.
             "season page: division 0 at 11 of 11 points, pips 3 4 4, emblem ffc07840\n==== mastery-tab",
             "-- mastery tab: \"Fastest\" 1/1",
             "-- entry 1: names beside, 2 columns",
             "-- entry 2: names in a grid, 1 columns",
             "-- entry 3: names in a grid, 3 columns at (42.5,32)-(597.5,88): [1 \"Eli\" (128.453,60)-(141.547,76)] [2 \"\" "
             "(320,76)-(320,76)] [3 \"Fen\"",
             "-- overview: \"<quote=11>Night Watch\" \"[NW]\", message \"Hall upkeep on Friday: bring pelts.\"",
             "its content (186,104.5)-(586,437.5) measured 400 x 333; box (186,137.5)-(586,437.5), save "
             "(354.5,104.5)-(417.5,132.5)",
             "its content (146.906,104.5)-(625.094,437.5) measured 478 x 333; box (186,137.5)-(586,437.5), save "
             "(146.906,104.5)-(625.094,132.5)",
         })
        EXPECT_NE(out.find(line), std::string::npos) << line;

    // The pet frame goes with the stow.
    const size_t stowed = out.find("== the pet stowed");
    ASSERT_NE(stowed, std::string::npos);
    EXPECT_EQ(out.find("files 198127", stowed), std::string::npos);

    std::ifstream golden(VL_UI_DUMP_HUD_GOLDEN);
    ASSERT_TRUE(golden) << VL_UI_DUMP_HUD_GOLDEN;
    std::stringstream expected;
    expected << golden.rdbuf();
    std::string text = expected.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    EXPECT_EQ(out, text) << "to accept a new output: " VL_UI_DUMP " --hud > " VL_UI_DUMP_HUD_GOLDEN;
}

}  // namespace
