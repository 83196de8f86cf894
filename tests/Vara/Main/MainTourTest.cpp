// The tour file's steps as the parser reads them, and what it says of a
// line it cannot read; the repository's own tours are tours.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Engine/Input/Input.h"
#include "Vara/Main/MainTour.h"

namespace {

// Checks what the tour parser makes of a text, field by field, and what the click logic does frame
// by frame. The parser tests go through this helper, which turns MainTourParse's result into a
// bool, an array of steps and an error string. A step's a, b and c change meaning with its op and
// place, and the assertions below pin those meanings down. The click test uses no parser: it acts
// out a moving button and carries each answer of MainTourClickNext into the next frame's input.
// The last test parses tour files read from the source tree at run time.
bool Parse(const std::string& text, TArray<MainTourStep>* steps, std::string* error) {
    // Zero-filled, so the copy below is an empty string if the parser writes no message.
    char why[256] = {};
    const bool ok = MainTourParse(text.c_str(), steps, why, sizeof why);
    *error = why;
    return ok;
}

}  // namespace

// A drag to a frame: the frame's path and the time; the motion comes from
// where the frame is when the drag begins.
TEST(MainTourTest, ADragToAFrameKeepsItsPathAndTime) {
    TArray<MainTourStep> steps;
    std::string error;
    ASSERT_TRUE(Parse("drag left frame 11/0 400\n", &steps, &error)) << error;
    // An ASSERT, not an EXPECT: the lines below index the array, so a wrong count has to end the
    // test first.
    ASSERT_EQ(steps.Count(), 1u);
    EXPECT_EQ(steps[0].op, MainTourOp::DRAG);
    EXPECT_EQ(steps[0].at, MainTourAt::FRAME);
    ASSERT_EQ(steps[0].pathLength, 2u);
    EXPECT_EQ(steps[0].path[0], 11u);
    EXPECT_EQ(steps[0].path[1], 0u);
    // With a frame as its goal a drag has no X and Y to keep; the time still goes in c, as
    // milliseconds.
    EXPECT_EQ(steps[0].c, 400);
    // A time left out, a path that ends in a slash and a time of 0 are each refused. The array is
    // reused here because its contents no longer matter after the assertions above.
    for (const char* bad : {"drag frame 11/0\n", "drag left frame 11/ 400\n", "drag frame 11/0 0\n"})
        EXPECT_FALSE(Parse(bad, &steps, &error)) << bad;
}

// A compass marker by its agent, alone or with child codes below its item.
TEST(MainTourTest, AMarkerPlaceTakesTheAgentThenTheChildrenBelowItsItem) {
    TArray<MainTourStep> steps;
    std::string error;
    ASSERT_TRUE(Parse("click marker 52\nmove marker 52/5/0\n", &steps, &error)) << error;
    ASSERT_EQ(steps.Count(), 2u);
    EXPECT_EQ(steps[0].at, MainTourAt::MARKER);
    // The agent goes in a and stays out of the path: "52/5/0" gives a = 52 and the path 5, 0,
    // while "52" alone gives an empty path.
    EXPECT_EQ(steps[0].a, 52);
    EXPECT_EQ(steps[0].pathLength, 0u);
    EXPECT_EQ(steps[1].a, 52);
    ASSERT_EQ(steps[1].pathLength, 2u);
    EXPECT_EQ(steps[1].path[0], 5u);
    EXPECT_EQ(steps[1].path[1], 0u);
    // Agent 0 is refused, and so is 70000, so the accepted numbers end somewhere below that. A
    // slash needs a number on both sides of it.
    for (const char* bad : {"click marker 0\n", "click marker /52\n", "click marker 70000\n", "move marker 52/\n"})
        EXPECT_FALSE(Parse(bad, &steps, &error)) << bad;
}

// The name runs up to the first slash and goes in text; what follows is the path. A dot with
// digits belongs to the name, so "Ilse.4821/0/28" splits into "Ilse.4821" and the path 0, 28. An
// empty name, an empty path element and an element that is no number are refused.
TEST(MainTourTest, AContactPlaceTakesTheNameThenTheChildrenBelowItsRow) {
    TArray<MainTourStep> steps;
    std::string error;
    ASSERT_TRUE(Parse("click right contact Ilse\nclick contact Ilse.4821/0/28\n", &steps, &error)) << error;
    ASSERT_EQ(steps.Count(), 2u);
    EXPECT_EQ(steps[0].at, MainTourAt::CONTACT);
    EXPECT_EQ(steps[0].button, INPUT_BUTTON_RIGHT);
    EXPECT_STREQ(steps[0].text, "Ilse");
    EXPECT_EQ(steps[0].pathLength, 0u);
    EXPECT_STREQ(steps[1].text, "Ilse.4821");
    ASSERT_EQ(steps[1].pathLength, 2u);
    EXPECT_EQ(steps[1].path[0], 0u);
    EXPECT_EQ(steps[1].path[1], 28u);
    for (const char* bad : {"click contact /0\n", "click contact Ilse/\n", "click contact Ilse//0\n",
                            "click contact Ilse/x\n", "click contact\n"})
        EXPECT_FALSE(Parse(bad, &steps, &error)) << bad;
}

// One text holds many forms of step, and the assertions find them by index, so a line added in the
// middle shifts every index after it. New forms go at the end, with the count raised to match.
TEST(MainTourTest, EveryKindOfStepIsReadWithItsNumbers) {
    const std::string text = "# a comment line\n"
                             "wait screen char_select   # a comment after a step\n"
                             "wait view gameplay\n"
                             "wait controlled\n"
                             "wait ms 250\n"
                             "wait frames 5\n"
                             "key Escape\n"
                             "key down W\n"
                             "hold D 600\n"
                             "text \"Tamsin Vale\"\n"
                             "move 320 240\n"
                             "click right frame 300050/1/6\n"
                             "click agent 51\n"
                             "drag right 120 -4 400\n"
                             "wheel -2\n"
                             "pad start\n"
                             "pad a 300\n"
                             "stick left 0 1 800\n"
                             "stick right -0.5 0.25 100\n"
                             "click 50% 80%\n"
                             "say \"hello\"\n"
                             "\n"
                             "dump\n"
                             "quit\n"
                             "hold W until x > 360\n"
                             "hold A until y < -25\n"
                             "wait dialog menu\n"
                             "wait dialog loot closed\n"
                             "wait dialog 93\n"
                             "key Escape until dialog menu\n"
                             "click frame /4/2/3\n"
                             "shot boss-2\n"
                             "wait summary\n"
                             "wait frame 22/100001 closed\n"
                             "wait frame /4\n"
                             "wait slot 1 ready\n"
                             "wait compass revealed\n"
                             "where frame 11/84017696\n";
    TArray<MainTourStep> steps;
    std::string error;
    ASSERT_TRUE(Parse(text, &steps, &error)) << error;
    // The text has 38 lines; the comment line and the blank line make no step, which leaves 36.
    ASSERT_EQ(steps.Count(), 36u);
    EXPECT_EQ(steps[0].op, MainTourOp::WAIT_SCREEN);
    EXPECT_STREQ(steps[0].text, "char_select");
    EXPECT_EQ(steps[0].line, 2u);
    EXPECT_EQ(steps[3].op, MainTourOp::WAIT_MS);
    EXPECT_EQ(steps[3].a, 250);
    EXPECT_EQ(steps[6].op, MainTourOp::KEY_DOWN);
    EXPECT_EQ(steps[7].op, MainTourOp::HOLD);
    EXPECT_EQ(steps[7].a, 600);
    EXPECT_STREQ(steps[8].text, "Tamsin Vale");
    EXPECT_EQ(steps[10].op, MainTourOp::CLICK);
    EXPECT_EQ(steps[10].at, MainTourAt::FRAME);
    ASSERT_EQ(steps[10].pathLength, 3u);
    EXPECT_EQ(steps[10].path[0], 300050u);
    EXPECT_EQ(steps[10].path[2], 6u);
    EXPECT_EQ(steps[11].at, MainTourAt::AGENT);
    EXPECT_EQ(steps[11].a, 51);
    EXPECT_EQ(steps[12].op, MainTourOp::DRAG);
    EXPECT_EQ(steps[12].b, -4);
    EXPECT_EQ(steps[13].a, -2);
    EXPECT_EQ(steps[14].op, MainTourOp::PAD);
    EXPECT_STREQ(steps[14].text, "start");
    // A pad step without a time keeps 0 in a; "pad a 300" keeps 300.
    EXPECT_EQ(steps[14].a, 0);
    EXPECT_EQ(steps[15].a, 300);
    EXPECT_EQ(steps[16].op, MainTourOp::STICK);
    EXPECT_STREQ(steps[16].text, "left");
    // A stick's X and Y are kept as whole thousandths in b and c, and its time in a: "0 1 800"
    // gives b = 0, c = 1000, a = 800, and "-0.5 0.25" gives -500 and 250.
    EXPECT_EQ(steps[16].b, 0);
    EXPECT_EQ(steps[16].c, 1000);
    EXPECT_EQ(steps[16].a, 800);
    EXPECT_EQ(steps[17].b, -500);
    EXPECT_EQ(steps[17].c, 250);
    EXPECT_EQ(steps[18].op, MainTourOp::CLICK);
    // Percent signs make the place a share, with the bare percentages in a and b, not pixels.
    EXPECT_EQ(steps[18].at, MainTourAt::SHARE);
    EXPECT_EQ(steps[18].a, 50);
    EXPECT_EQ(steps[18].b, 80);
    EXPECT_EQ(steps[19].op, MainTourOp::SAY);
    EXPECT_EQ(steps[20].op, MainTourOp::DUMP);
    EXPECT_EQ(steps[21].op, MainTourOp::QUIT);
    EXPECT_EQ(steps[21].line, 24u);
    EXPECT_EQ(steps[22].op, MainTourOp::HOLD_UNTIL);
    EXPECT_STREQ(steps[22].text, "W");
    // For a hold until a position, a is the bound, b the axis (0 for x, 1 for y) and c the
    // direction (1 for '>', -1 for '<'). So "y < -25" gives -25, 1, -1.
    EXPECT_EQ(steps[22].a, 360);
    EXPECT_EQ(steps[22].b, 0);
    EXPECT_EQ(steps[22].c, 1);
    EXPECT_EQ(steps[23].a, -25);
    EXPECT_EQ(steps[23].b, 1);
    EXPECT_EQ(steps[23].c, -1);
    // A dialog by its name (the game menu is dialog 0) or its number, open
    // or closed; the name as written, for the line a timeout prints.
    EXPECT_EQ(steps[24].op, MainTourOp::WAIT_DIALOG);
    EXPECT_EQ(steps[24].a, 0);
    // Here b is 1 for waiting until the dialog is open and 0 for closed; the frame waits below use
    // b the same way.
    EXPECT_EQ(steps[24].b, 1);
    EXPECT_STREQ(steps[24].text, "menu");
    EXPECT_EQ(steps[25].a, 55);
    EXPECT_EQ(steps[25].b, 0);
    EXPECT_EQ(steps[26].a, 93);
    EXPECT_EQ(steps[26].b, 1);
    EXPECT_EQ(steps[27].op, MainTourOp::KEY_UNTIL_DIALOG);
    EXPECT_STREQ(steps[27].text, "Escape");
    EXPECT_EQ(steps[27].a, 0) << "the game menu";
    // A leading '/' starts the path at the interface's root.
    EXPECT_FALSE(steps[10].pathFromRoot);
    // The leading slash sets the flag and adds no element: "/4/2/3" is still three long.
    EXPECT_TRUE(steps[28].pathFromRoot);
    ASSERT_EQ(steps[28].pathLength, 3u);
    EXPECT_EQ(steps[28].path[0], 4u);
    EXPECT_EQ(steps[28].path[2], 3u);
    EXPECT_EQ(steps[29].op, MainTourOp::SHOT);
    EXPECT_STREQ(steps[29].text, "boss-2");
    EXPECT_EQ(steps[30].op, MainTourOp::WAIT_SUMMARY);
    // A frame by its path, to be there or gone.
    EXPECT_EQ(steps[31].op, MainTourOp::WAIT_FRAME);
    EXPECT_EQ(steps[31].b, 0);
    ASSERT_EQ(steps[31].pathLength, 2u);
    EXPECT_EQ(steps[31].path[1], 100001u);
    EXPECT_EQ(steps[32].op, MainTourOp::WAIT_FRAME);
    EXPECT_EQ(steps[32].b, 1);
    EXPECT_TRUE(steps[32].pathFromRoot);
    // A skill bar slot to wait for, ready to use.
    EXPECT_EQ(steps[33].op, MainTourOp::WAIT_SLOT_READY);
    EXPECT_EQ(steps[33].a, 1);
    EXPECT_EQ(steps[34].op, MainTourOp::WAIT_COMPASS_REVEALED);
    EXPECT_EQ(steps[35].op, MainTourOp::WHERE);
    ASSERT_EQ(steps[35].pathLength, 2u);
    EXPECT_EQ(steps[35].path[1], 84017696u);
    // A where step keeps its path twice, as numbers and as the text written.
    EXPECT_STREQ(steps[35].text, "11/84017696");
}

// Each case gives a text and the start of the message expected for it. Where the first words fit a
// special form, the message shows that form; otherwise it falls back to the general one: "wait
// slot 256 ready" is told "wait slot N ready", but "wait slot 1 used" is told the list that begins
// "wait view NAME".
TEST(MainTourTest, ALineThatIsNoStepIsNamedWithWhatIsWanted) {
    const struct {
        // A std::string because one case is built at run time, from 96 letters, to show that a
        // chat text of that length is refused.
        std::string text;
        const char* error;
    } cases[] = {
        {"wait\n", "line 1: "},
        {"key W\nhold D\n", "line 2: hold NAME MS"},
        {"hold D until z > 10\n", "line 1: hold NAME MS or hold NAME until"},
        {"hold D until x = 10\n", "line 1: hold NAME MS or hold NAME until"},
        {"hold D until x > far\n", "line 1: hold NAME MS or hold NAME until"},
        {"stick middle 0 1 100\n", "line 1: stick left|right X Y MS"},
        {"stick left 2 0 100\n", "line 1: stick left|right X Y MS"},
        {"pad\n", "line 1: pad NAME or pad NAME MS"},
        {"wheel 0\n", "line 1: wheel N"},
        {"dump now\n", "line 1: dump takes nothing"},
        {"shot\n", "line 1: shot NAME (letters, digits and '-')"},
        {"shot a/b\n", "line 1: shot NAME (letters, digits and '-')"},
        {"shot wolf now\n", "line 1: shot NAME (letters, digits and '-')"},
        {"move 50% 101%\n", "line 1: "},
        {"click 50% 40\n", "line 1: "},
        {"wait dialog\n", "line 1: wait view NAME"},
        {"wait dialog chest\n", "line 1: wait dialog NAME or wait dialog NAME closed"},
        {"wait dialog 94\n", "line 1: wait dialog NAME or wait dialog NAME closed"},
        {"wait dialog -1\n", "line 1: wait dialog NAME or wait dialog NAME closed"},
        {"wait dialog menu open\n", "line 1: wait dialog NAME or wait dialog NAME closed"},
        {"wait frame 22/x closed\n", "line 1: wait frame PATH or wait frame PATH closed"},
        {"wait frame 22 gone\n", "line 1: wait frame PATH or wait frame PATH closed"},
        {"wait slot 256 ready\n", "line 1: wait slot N ready"},
        {"wait slot 1 used\n", "line 1: wait view NAME"},
        {"key Escape until dialog chest\n", "line 1: key NAME until dialog NAME"},
        {"key Escape until menu\n", "line 1: key NAME, key down NAME or key up NAME"},
        {"click frame /\n", "line 1: "},
        {"click frame //4\n", "line 1: "},
        {"click frame /1/2/3/4/5/6/7/8/9/10/11/12/13/14/15/16/17\n", "line 1: "},  // deeper than a path goes
        {"click right chat\n", "line 1: click [left|right] X Y"},
        {"click right chat \"\"\n", "line 1: click [left|right] X Y"},
        {"move chat \"Ilse.4821\" now\n", "line 1: move X Y"},
        {"click chat \"" + std::string(96, 'x') + "\"\n", "line 1: click [left|right] X Y"},
        {"where 11/84017696\n", "line 1: where frame PATH"},
        {"jump\n", "line 1: not a step"},
    };
    for (const auto& c : cases) {
        TArray<MainTourStep> steps;
        std::string error;
        EXPECT_FALSE(Parse(c.text, &steps, &error)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << ": " << error;
    }
}

// A user's name in the chat: the piece of the line's text, quoted or not,
// kept as written for the place to look for.
TEST(MainTourTest, AChatPlaceKeepsThePieceOfTheLine) {
    TArray<MainTourStep> steps;
    std::string error;
    ASSERT_TRUE(Parse("click right chat \"Ilse.4821\"\nmove chat Rook\nclick chat \"Bram the Miller\"\n", &steps,
                      &error))
        << error;
    ASSERT_EQ(steps.Count(), 3u);
    EXPECT_EQ(steps[0].op, MainTourOp::CLICK);
    EXPECT_EQ(steps[0].button, INPUT_BUTTON_RIGHT);
    EXPECT_EQ(steps[0].at, MainTourAt::CHAT);
    EXPECT_STREQ(steps[0].text, "Ilse.4821");
    EXPECT_EQ(steps[1].op, MainTourOp::MOVE);
    EXPECT_EQ(steps[1].at, MainTourAt::CHAT);
    EXPECT_STREQ(steps[1].text, "Rook");
    // A click that names no button is a left click.
    EXPECT_EQ(steps[2].button, INPUT_BUTTON_LEFT);
    EXPECT_STREQ(steps[2].text, "Bram the Miller");
}

// A click on a frame that moves on its own, as a floater over a walking
// agent does: frame by frame the pointer does what the click says against
// the button where the frame system has it in that frame (the place the
// tour reads is the one its queued input meets). The press and the let-go
// land on the 18-unit button however far it walks in a slow frame.
TEST(MainTourTest, AClickPressesAndLetsGoOnAFrameThatWalksAway) {
    // One way for the button to move: it stands at x = 700 for standFrames frames, then goes left
    // by stride pixels a frame.
    struct Case {
        const char* what;
        uint32_t standFrames;  // frames the button stands still before it walks
        int32_t stride;        // pixels it walks a frame
    };
    // Strides of 58 and 40 exceed the button's 18 units, so a pointer that lags one frame misses
    // it. At 6 a frame a pointer left at 700 still hits in frame 1 (button at 694) and misses in
    // frame 2 (688). The last case outlasts the loop's 199 frames and so never moves.
    const Case cases[] = {
        {"walks on right after the press", 1, 58},
        {"walks slowly from the start", 0, 6},
        {"never stands: pressed after the frames a place is followed", 0, 40},
        {"stands", 1000, 0},
    };
    for (const Case& c : cases) {
        const auto buttonX = [&](uint32_t frame) {
            // The comparison comes before the subtraction because both numbers are unsigned and
            // would wrap below zero. With standFrames 1 and stride 58, frames 1, 2 and 3 give 700,
            // 642 and 584.
            return 700 - c.stride * static_cast<int32_t>(frame > c.standFrames ? frame - c.standFrames : 0);
        };
        // Half open, so exactly 18 pixels count: 691 to 708 for a button at 700.
        const auto over = [&](int32_t x, uint32_t frame) { return x >= buttonX(frame) - 9 && x < buttonX(frame) + 9; };
        // The first frame points at the button; the click goes on from there.
        int32_t pointer = buttonX(0);
        bool pressedOver = false, pressed = false, done = false;
        // The bound ends the loop if the click never finishes; the check on done afterwards turns
        // that into a failure.
        for (uint32_t frame = 1; frame < 200 && !done; ++frame) {
            MainTourClickFrame now;
            now.x = pointer;
            now.y = 500;
            now.placed = true;
            now.placeX = buttonX(frame);
            now.placeY = 500;
            // Counts on from the first pointing and does not start again at the press.
            now.framesOld = frame;
            now.pressed = pressed;
            const MainTourClickAct act = MainTourClickNext(now);
            // The move is applied before the button is judged, since both belong to the same
            // frame's answer: a press counts at the place the pointer has just reached.
            if (act.move)
                pointer = act.x;
            EXPECT_EQ(act.y, 500) << c.what;
            if (!act.button)
                continue;
            // The answer says only that the button changes; whether that is the press or the
            // let-go follows from the pressed state kept here and handed back in the next frame.
            if (!pressed) {
                pressed = true;
                pressedOver = over(pointer, frame);
                // Even a button that never stands still has to be pressed by this frame, so
                // following cannot go on forever.
                EXPECT_LE(frame, MAIN_TOUR_FOLLOW_MOST_FRAMES) << c.what;
            } else {
                EXPECT_TRUE(pressedOver) << c.what << ": the press missed the button";
                EXPECT_TRUE(over(pointer, frame)) << c.what << ": let go at " << pointer << ", the button at "
                                                  << buttonX(frame);
                done = true;
            }
        }
        EXPECT_TRUE(done) << c.what;
    }
    // A place that went from the screen: the button is let go where the
    // pointer is.
    MainTourClickFrame gone;
    // Sets no place and leaves placed at its default, which this case relies on to mean that there
    // is none.
    gone.x = 40;
    gone.y = 30;
    gone.pressed = true;
    const MainTourClickAct act = MainTourClickNext(gone);
    EXPECT_FALSE(act.move);
    EXPECT_TRUE(act.button);
    EXPECT_EQ(act.x, 40);
    EXPECT_EQ(act.y, 30);
}

// A missing file ends the test at once, while a file that does not parse lets the remaining ones
// be checked too. The count keeps a file that yields no steps from passing.
TEST(MainTourTest, TheRepositorysToursAreTours) {
    for (const char* name : {"tour.txt", "tour-launch.txt", "tour-agent-debug.txt"}) {
        std::ifstream file(std::string(VL_SOURCE_DIR) + "/tools/" + name);
        ASSERT_TRUE(file) << name;
        std::stringstream text;
        text << file.rdbuf();
        TArray<MainTourStep> steps;
        std::string error;
        EXPECT_TRUE(Parse(text.str(), &steps, &error)) << name << ": " << error;
        EXPECT_GT(steps.Count(), 0u) << name;
    }
}
