// vl2-ui-dump --widgets prints the common widgets' page and the
// clicks on it exactly as the golden text has it; the lines that show the
// pieces at work are checked on their own as well, so that a golden taken
// again cannot quietly accept a slot that lost its overlay, a cropped
// picture that scales again, a click that no longer links, an amount
// typed past its maximum, a spark that never lands, a spotlight that lets
// a click through or a queue that keeps its notices.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/Support/TestCommand.h"

namespace {

TEST(UiDumpWidgets, PrintsTheGoldenTextForTheWidgetsPage) {
    const std::string out = TestCommandOutput(
        std::string("SDL_VIDEODRIVER=offscreen DISPLAY= WAYLAND_DISPLAY= " VL_UI_DUMP " --widgets 2>&1"));
    for (const char* line : {
             "art 3: L0 kind 2 files none color FF3070C0 (0,0)-(60,48)",        // the fill
             "art 5: L0 kind 2 files 197208 color FFFFFFFF (0,0)-(48,48)",      // cropped, not scaled
             "art 7: L0 kind 2 files none color 00808080 (0,0)-(54,54)",        // the empty slot
             "art 9: L2 kind 2 files 198163 color FFFFFFFF (-5,-5)-(59,59)",    // the overlay past the slot
             "art 9: L1 kind 2 files none color FFFF00FF (0,0)-(54,54)",        // no icon: magenta
             "art 4: L0 kind 2 files 198469 color FFFFD040 (-4,48)-(0,52)",    // a corner outside
             "art 7: L0 kind 21 files 349086,129817",                          // the task icon filling
             "art 9: L0 kind 2 files 129816",                                  // and complete
             "art 3: L0 kind 10 files 197368,197369",                          // the entry highlight
             "chat input: link [&AgFnEgAA]",                                    // Ctrl-click: count 1 of 4711
             // The second page: the money edit meter clamps 1 g 50 s to its
             // 12 345, the panel hands over what was typed, the spark lands,
             // the count is halfway, the rotator turns 10 degrees for 40 units.
             "money edit: typed 1 into gold: 10000, focus on silver yes",
             "money edit: typed 50 into silver: 12345",
             "panel: deposit 20000\npanel: state 1",
             "panel: withdraw 35\npanel: state 1",
             "spark 100 arrived",
             "counting number at 1 s: 50",
             "rotator held after 40 units: 10.00 degrees",
             // The account page: what the game peer on loopback tells the
             // account. The full tier's first token is granted (masked), its
             // third unlocked: of nine, five entries and "more" are left.
             "account: 420 achievement points; bonuses: 2 entries",
             "text=\"1,250\"",
             "text=\"+15\"",
             "text=\"Harbour Master\"",
             "text=\"Mini Crab\"",
             "text=\"Mini Newt\"",
             "text=\"& \"",
             // The bag over the game peer's items: the megaphones' item
             // tooltip on hover, their definition slot's link of the three
             // offered (Ctrl) and sent (Shift), the coins as 1 s 80 c.
             "bag: the megaphones' tooltip ",
             "text=\"3 Megaphone\"",
             "chat input: link [&AgOFAwAA]\nchat send: [&AgOFAwAA]",
             "text=\"80\"",
             "bag: the server leaves 1 megaphone(s)",
             // All of it came over the socket to the peer on loopback.
             "game peer on loopback: key exchange done, 0 failure(s)",
             // The rows page: one notice per tab click that changes the
             // tab, the row paged to its end (the third click moves
             // nothing) and back, a currency the content lacks shown bare.
             "tabs: tab 0 selected\n",
             "tabs: tab 1 selected\n== the second tab clicked",
             "row: first column 1 (item 101) after a step of 1\nrow: first column 2 (item 102) after a step of 1\n"
             "row: right arrow disabled",
             "row: first column 1 (item 101) after a step of -1",
             "meter 6: icon 196286, colour FF40C8F0, a tooltip",
             "meter 7: icon 0, colour FFFFFFFF, no tooltip",
             // The lists page: the dimmer holds a click beside its hole; with
             // the spotlight lifted the click selects and tells once; the
             // grid tells the picture pressed; three of five notices get a
             // place and the first leaves after its five seconds.
             "list: selected 10\nlist: selected 10\n",
             "list: entry 11 selected\nlist: selected 11\n",
             "grid: 5 pictures, picture 2 selected\ngrid: picture 4 chosen",
             "queue: notice 2 shown\nqueue: 5 notices, 3 with a place",
             "queue: notice 3 shown\nqueue: notice 0 gone\nqueue: 4 notices after five seconds",
         })
        EXPECT_NE(out.find(line), std::string::npos) << line;
    // One page a widget, in this order, each printed on its own.
    size_t at = 0;
    for (const char* page : {"simple-image page", "item-def-image page", "slot-highlight page",
                             "task-region-icon page", "entry-highlighter page", "standard-border page",
                             "scalable-border page", "attention page", "list-background page", "tabs page:", "paged row page:",
                             "meters page:", "list page:", "grid page:", "queue page:"}) {
        at = out.find(std::string("== the ") + page, at);
        EXPECT_NE(at, std::string::npos) << page;
    }
    const size_t firstClick = out.find("slot 9: clicked");
    ASSERT_NE(firstClick, std::string::npos);
    EXPECT_NE(out.find("slot 9: clicked", firstClick + 1), std::string::npos) << "both presses are told";
    for (const char* absent : {"text=\"Mini Gull\"", "text=\"Mini Otter\"", "text=\"Mini Toad\""})
        EXPECT_EQ(out.find(absent), std::string::npos) << absent << ": granted, unlocked or behind \"more\"";

    // The tiers' lines name their tooltip frames, and the task icons'
    // lines theirs, whose numbers move as the pages gain frames. The task
    // the server completed reads 100, the open one 0 until the server
    // completes it as well.
    for (const char* pattern : {"task icon [0-9]+: progress 100\ntask icon [0-9]+: progress 0\n== the account page",
                                 "task icon [0-9]+: progress 100\ntask icon [0-9]+: progress 100\n== the open task "
                                 "completed",
                                 "reward tier at 100 points: tooltip [0-9]+, claimed mask 0x0, 0 unlockable items listed",
                                 "reward tier at 500 points: tooltip [0-9]+, claimed mask 0x1, 9 unlockable items listed"})
        EXPECT_TRUE(std::regex_search(out, std::regex(pattern))) << pattern;

    std::ifstream golden(VL_UI_DUMP_WIDGETS_GOLDEN);
    ASSERT_TRUE(golden) << VL_UI_DUMP_WIDGETS_GOLDEN;
    std::stringstream expected;
    expected << golden.rdbuf();
    std::string text = expected.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    EXPECT_EQ(out, text) << "to accept a new output: " VL_UI_DUMP " --widgets > " VL_UI_DUMP_WIDGETS_GOLDEN;
}

}  // namespace
