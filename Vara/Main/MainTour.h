#pragma once
// The tour: a test drive of the game that plays a script of a player's
// input. The file VL_RUN_TOUR names (tools/tour.txt) holds one step a line;
// each step is a key, a text, a pointer move, a click or a wait for a
// screen or a state, and the keys and the pointer go into the client's
// event queue as the window's own events would, so the game takes them
// through the same paths as a player's hands. Nothing of the game is
// called from here: the tour only reads where things are (a frame's place
// on the screen, an agent's, the current view) to know where to point and
// when to go on.
//
// Steps ('#' starts a comment; names are the view's names, key names SDL's):
//   wait view NAME          the view is NAME
//   wait screen NAME        ... and its scene is on the screen with its texts
//   wait controlled         the player controls a character in the world
//   wait ms N | wait frames N
//   wait summary            the gameplay frames' summary is printed (after
//                           VL_RUN_FRAMES drawn frames)
//   wait dialog NAME        the dialog is open (NAME: menu, hero, inventory,
//                           loot, vendor, or the dialog's number)
//   wait dialog NAME closed ... and closed
//   wait frame PATH         the frame is on the screen (shown, with a size)
//   wait frame PATH closed  ... and gone (a popup faded out)
//   wait slot N ready       the controlled character's skill bar slot N
//                           holds a skill that is not recharging
//   where frame PATH        prints the frame's place in window pixels
//                           (x0 y0 x1 y1, y down), for a test to crop at
//   wait compass revealed   the compass's hover reveal has settled: its
//                           controls are in and its map has given up its
//                           strip for them (the map's middle moved there)
//   key NAME | key down NAME | key up NAME | hold NAME MS
//   hold NAME until x|y >|< N  the key held until the controlled
//                           character's place (world units, seen from
//                           above) has passed N, however long the frames
//   text "TEXT"             typed characters
//   move X Y | move X% Y% | move frame PATH | move agent ID | move chat "TEXT"
//   move marker ID          the compass's item of the marker on agent ID
//   move marker ID/PATH     ... a child of it (PATH: child codes below it)
//   move contact NAME       the row of the shown contact list whose user's
//                           name holds NAME (no spaces; case ignored)
//   move contact NAME/PATH  ... a child of the row (PATH: child codes below
//                           it; 0/28 the user menu's note entry)
//   move corner PATH        just inside the frame's top right-hand corner
//                           (where a window's resize grip is)
//   move thumb PATH         the middle of the slider's thumb (a press there
//                           drags it; elsewhere on the track it pages)
//   move strip PATH         a pixel of the frame's move strip (where its hit
//                           test answers the move element) that none of its
//                           parts taking the pointer covers, shown or still
//                           fading in: a press there drags the frame
//   click [left|right] X Y | click [left|right] X% Y% | click [left|right] frame PATH | click [left|right] agent ID
//   click [left|right] chat "TEXT"   a link in the chat (below)
//   click [left|right] marker ID | click [left|right] marker ID/PATH
//   click [left|right] contact NAME | click [left|right] contact NAME/PATH
//   drag [left|right] DX DY MS    a held button moved by (DX, DY) pixels
//   drag [left|right] frame PATH MS   ... moved to the middle of the frame
//   wheel N                 N notches, up when positive
//   pad NAME | pad NAME MS  a game pad's button pressed and let go (held for
//                           MS), by SDL's name: a, b, x, y, start, back,
//                           leftshoulder, dpup, dpleft ...
//   stick left|right X Y MS a pad's stick held at (X, Y) (-1 to 1, y up)
//                           for MS, then let go
//   say "TEXT"              a line of the tour's own
//   dump                    with VL_RUN_DUMP=1, the current scene's frame
//                           tree and draw list as they are now
//   shot NAME               with VL_RUN_SCREENSHOT=FILE.png, the next
//                           frame read back into FILE-NAME.png (NAME of
//                           letters, digits and '-')
//   quit                    closes the game window (the client's shutdown)
// X and Y are pixels of the window (a negative one from its right or bottom
// edge), or with '%' shares of its width and height (0% to 100%, "50% 50%"
// its middle); PATH is child codes from the
// current scene down ("6", "11/0"), or from the interface's root with a
// leading '/' ("/4/2/1": the options dialog's second tab); an agent is pointed at where the world
// was last drawn; chat "TEXT" is the middle of a live link in the
// newest line of the chat window's shown log (the main log, else the
// overlay) whose text holds TEXT, on the screen in the log's view: the
// link whose own text holds TEXT (a user's name, an item's, a skin's),
// else the line's first user link
// (`click right chat "Ilse.4821"`: the user menu on Ilse). A click there
// presses once the name has stayed in place for a frame, so a line that
// arrives in between cannot move it from under the pointer; a click on a
// frame does the same, and the held button follows the frame to where it
// is let go (a floater over a walking agent moves on while a slow frame
// passes). A wait that is not met within 60 seconds ends the client with
// a line and exit status 1; so does a step that cannot be done (a frame or
// an agent that is not there).
//
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"

enum class MainTourOp : uint8_t {
    WAIT_VIEW,
    WAIT_SCREEN,
    WAIT_CONTROLLED,
    WAIT_MS,
    WAIT_FRAMES,
    WAIT_SUMMARY,
    WAIT_DIALOG,
    WAIT_FRAME,
    WAIT_SLOT_READY,
    WAIT_COMPASS_REVEALED,
    WHERE,
    KEY,
    KEY_DOWN,
    KEY_UP,
    KEY_UNTIL_DIALOG,
    HOLD,
    HOLD_UNTIL,
    TEXT,
    MOVE,
    CLICK,
    DRAG,
    WHEEL,
    PAD,
    STICK,
    SAY,
    QUIT,
    DUMP,
    SHOT,
};

// Where a pointer step points.
enum class MainTourAt : uint8_t { PIXEL, SHARE, FRAME, AGENT, CHAT, MARKER, CORNER, CONTACT, THUMB, STRIP };

constexpr unsigned MAIN_TOUR_TEXT_CHARS = 96;
constexpr unsigned MAIN_TOUR_PATH_DEPTH = 16;

struct MainTourStep {
    MainTourOp op = MainTourOp::SAY;
    unsigned line = 0;
    // A view, a key, a text (a chat place's piece of a line).
    char text[MAIN_TOUR_TEXT_CHARS] = {};
    // Milliseconds, frames, notches; a pixel point or a motion; a stick's
    // place in thousandths; a held key's goal (the place N, the axis 0 for
    // x and 1 for y, +1 to pass above N and -1 below); a dialog's number
    // and 1 to wait for it open, 0 closed (a key pressed until a dialog is
    // open: the dialog's number in a).
    int32_t a = 0, b = 0, c = 0;
    // 1 left, 3 right (SDL's numbers).
    uint8_t button = 1;
    MainTourAt at = MainTourAt::PIXEL;
    uint32_t path[MAIN_TOUR_PATH_DEPTH] = {};
    unsigned pathLength = 0;
    // The path begins at the interface's root (a leading '/'), not the scene.
    bool pathFromRoot = false;
};

// One frame of a click once the pointer went to its place: where the
// pointer is, whether the place is one that may move (a frame, a chat
// line) and where it is now (placed false when it is off the screen), and
// the step's age in frames.
struct MainTourClickFrame {
    int32_t x = 0, y = 0;
    bool placed = false;
    int32_t placeX = 0, placeY = 0;
    uint32_t framesOld = 0;
    bool pressed = false;  // the button is held: the frame of the let-go
};
// What the pointer does in that frame: a move to (x, y) first, then the
// button pressed (or let go, once pressed) there, or nothing yet.
struct MainTourClickAct {
    bool move = false;
    int32_t x = 0, y = 0;
    bool button = false;
};
// Frames a click's pointer follows a place that moves before it presses.
constexpr uint32_t MAIN_TOUR_FOLLOW_MOST_FRAMES = 60;
// The press waits for a place that stayed for a frame (at most the frames
// above, then it presses where the place is); the let-go is where the
// place is then, so the button is let go over what it pressed.
MainTourClickAct MainTourClickNext(const MainTourClickFrame& frame);

// Reads a script; false with "line N: what is wrong" in error.
bool MainTourParse(const char* text, TArray<MainTourStep>* steps, char* error, unsigned errorChars);

// Starts the tour VL_RUN_TOUR names once the view runs; true when there is
// none. False (with a line) when the file cannot be read or is not a tour.
bool MainTourStart(void (*line)(const char* text));
void MainTourStop();
bool MainTourRunning();
