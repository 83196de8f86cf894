#pragma once
// The input layer: captured window messages (InputMsg) are queued as they
// arrive and translated into OsMsg records, which the event layer turns into
// events. Window messages keep the system's message numbers; on this platform
// they are made from SDL events (InputSdl.cpp), so the queue, its compaction
// and the translation work on the same words everywhere.
//
// Engine key codes name physical keys of a US keyboard whatever the layout:
// 0 to 111, INPUT_KEYS = 113, 112 = no key.
//
// Everything here runs on the thread that owns the windows and pumps their
// messages, except InputPostWindowMessage and InputPostQuit, which any thread
// may call.

#include <cstdint>

// ---- Window messages ----

constexpr uint32_t WM_MOVE = 0x0003;
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_SETFOCUS = 0x0007;
constexpr uint32_t WM_KILLFOCUS = 0x0008;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_ACTIVATEAPP = 0x001C;
constexpr uint32_t WM_SETCURSOR = 0x0020;
constexpr uint32_t WM_INPUTLANGCHANGE = 0x0051;
constexpr uint32_t WM_DISPLAYCHANGE = 0x007E;
constexpr uint32_t WM_INPUT = 0x00FF;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_SYSCHAR = 0x0106;
constexpr uint32_t WM_IME_STARTCOMPOSITION = 0x010D;
constexpr uint32_t WM_IME_ENDCOMPOSITION = 0x010E;
constexpr uint32_t WM_IME_COMPOSITION = 0x010F;
constexpr uint32_t WM_SYSCOMMAND = 0x0112;
constexpr uint32_t WM_TIMER = 0x0113;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr uint32_t WM_MBUTTONUP = 0x0208;
constexpr uint32_t WM_MBUTTONDBLCLK = 0x0209;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr uint32_t WM_XBUTTONDOWN = 0x020B;
constexpr uint32_t WM_XBUTTONUP = 0x020C;
constexpr uint32_t WM_XBUTTONDBLCLK = 0x020D;
constexpr uint32_t WM_CAPTURECHANGED = 0x0215;
constexpr uint32_t WM_DEVICECHANGE = 0x0219;
constexpr uint32_t WM_IME_SETCONTEXT = 0x0281;
constexpr uint32_t WM_IME_NOTIFY = 0x0282;
constexpr uint32_t WM_MOUSELEAVE = 0x02A3;
constexpr uint32_t WM_WTSSESSION_CHANGE = 0x02B1;
constexpr uint32_t WM_TABLET_PACKET = 0x02CC;
constexpr uint32_t WT_PACKET = 0x7FF0;
constexpr uint32_t WM_APP = 0x8000;

// The program's private messages.
constexpr uint32_t INPUT_MSG_IME_READING = 0x8002;
constexpr uint32_t INPUT_MSG_IME_CHAR = 0x8003;
constexpr uint32_t INPUT_MSG_OSMSG = 0x8004;  // the block is a ready-made OsMsg
constexpr uint32_t INPUT_MSG_TSF_COMPOSITION = 0x8005;
constexpr uint32_t INPUT_MSG_TSF_CANDIDATE_CHANGE = 0x8006;
constexpr uint32_t INPUT_MSG_TSF_CANDIDATE_OPEN = 0x8007;
constexpr uint32_t INPUT_MSG_TSF_CANDIDATE_CLOSE = 0x8008;
constexpr uint32_t INPUT_MSG_TSF_READING = 0x8009;
constexpr uint32_t INPUT_MSG_TSF_READING_CLOSE = 0x800A;
constexpr uint32_t INPUT_MSG_RAW_MOUSE = 0x800B;
constexpr uint32_t INPUT_MSG_TRACKPAD_SCROLL = 0x800C;
constexpr uint32_t INPUT_MSG_TRACKPAD_MAGNIFY = 0x800D;

constexpr uint32_t SC_KEYMENU = 0xF100;
constexpr uint32_t DBT_DEVNODES_CHANGED = 7;
constexpr uint32_t DBT_DEVICEARRIVAL = 0x8000;

// Virtual keys the layer names.
constexpr uint32_t VK_TAB = 0x09;
constexpr uint32_t VK_SNAPSHOT = 0x2C;
constexpr uint32_t VK_PROCESSKEY = 0xE5;
constexpr uint32_t VK_OEM_3 = 0xC0;
constexpr uint32_t VK_OEM_102 = 0xE2;
constexpr uint32_t VK_EXTENDED = 0x80000000u;

// Key data (lParam) of key messages.
constexpr uint32_t INPUT_KEY_EXTENDED = 1u << 24;
constexpr uint32_t INPUT_KEY_PREVIOUS_DOWN = 1u << 30;

// One captured message, stored by value in the queue. The window is the
// system's id of the window; the block is a heap block (MEM_ALLOC) that only
// the private messages carry, owned by whoever holds the record.
struct InputMsg {
    uint32_t window;
    uint32_t message;
    uint32_t wParam;
    uint32_t lParam;
    void* block;
};

enum OsMsgKind : uint32_t {
    OS_MSG_CHAR = 0,
    OS_MSG_CLOSE = 1,
    OS_MSG_DEVICE_CHANGE = 2,
    OS_MSG_APP0 = 3,
    OS_MSG_APP1 = 4,
    OS_MSG_SCROLL = 5,
    OS_MSG_MAGNIFY = 6,
    OS_MSG_IME_CANDIDATE_OPEN = 7,
    OS_MSG_IME_CANDIDATE_CHANGE = 8,
    OS_MSG_IME_CANDIDATE_CLOSE = 9,
    OS_MSG_IME_CHAR = 10,
    OS_MSG_IME_STATE = 11,
    OS_MSG_IME_READING = 12,
    OS_MSG_IME_READING_CLOSE = 13,
    OS_MSG_IME_SELECTION = 14,
    OS_MSG_IME_COMPOSITION = 15,
    OS_MSG_KEY_DOWN = 16,
    OS_MSG_KEY_UP = 17,
    OS_MSG_KILL_FOCUS = 18,
    OS_MSG_MOUSE_DELTA = 19,
    OS_MSG_MOUSE_DOWN = 20,
    OS_MSG_MOUSE_LEAVE = 21,
    OS_MSG_MOUSE_MOVE = 22,
    OS_MSG_MOUSE_UP = 23,
    OS_MSG_CAPTURE_LOST = 24,
    OS_MSG_MOUSE_WHEEL = 25,
    OS_MSG_MOVE = 26,
    OS_MSG_ACTIVATE_APP = 27,
    OS_MSG_ACTIVATE = 28,
    OS_MSG_SET_CURSOR = 29,
    OS_MSG_SET_FOCUS = 30,
    OS_MSG_SESSION_LOCK = 31,
    OS_MSG_SESSION_UNLOCK = 32,
    OS_MSG_SIZE = 33,
    OS_MSG_TIMER = 34,
    OS_MSG_TABLET = 35,
    OS_MSG_PAD_AXIS = 36,
    OS_MSG_PAD_HAT = 37,
    OS_MSG_PAD_BUTTON_DOWN = 38,
    OS_MSG_PAD_BUTTON_UP = 39,
    OS_MSG_PAD_STATUS = 40,
    OS_MSG_KINDS = 41,
};

// One translated record.
struct OsMsg {
    uint32_t kind;
    int32_t x;
    int32_t y;
    uint32_t a;
    uint32_t b;
    void* block;  // the IME kinds' block; the receiver frees it (MEM_FREE)
};

// Mouse buttons.
enum InputButton : uint32_t {
    INPUT_BUTTON_LEFT = 0,
    INPUT_BUTTON_MIDDLE = 1,
    INPUT_BUTTON_RIGHT = 2,
    INPUT_BUTTON_X1 = 3,
    INPUT_BUTTON_X2 = 4,
};

// Engine keys the program names.
enum InputKey : uint32_t {
    INPUT_KEY_ALT = 0,
    INPUT_KEY_CTRL = 1,
    INPUT_KEY_SHIFT = 2,
    INPUT_KEY_CAPS_LOCK = 5,
    INPUT_KEY_ESCAPE = 9,
    INPUT_KEY_PRINT_SCREEN = 16,
    INPUT_KEY_BACKSPACE = 18,
    INPUT_KEY_DELETE = 19,
    INPUT_KEY_ENTER = 20,
    INPUT_KEY_SPACE = 21,
    INPUT_KEY_TAB = 22,
    INPUT_KEY_DOWN = 28,
    INPUT_KEY_LEFT = 29,
    INPUT_KEY_RIGHT = 30,
    INPUT_KEY_UP = 31,
    INPUT_KEY_F1 = 32,
    INPUT_KEY_F4 = 35,
    INPUT_KEY_KEYPAD_ENTER = 105,
    INPUT_KEY_NONE = 112,
    INPUT_KEYS = 113,
};

// ---- Capture and pump ----

// Captures a message of the render window: the hook (when installed) may
// rewrite it, the IME layer may claim it, then it is queued. True tells the
// window procedure not to do the default processing.
bool InputOnWindowMessage(uint32_t window, uint32_t message, uint32_t wParam, uint32_t lParam);
// Queues a record the program built itself (the private messages).
bool InputPostMessage(const InputMsg* msg);
// One step of the thread's message pump: takes one waiting system event and
// dispatches the messages it makes to their windows. False when nothing was
// waiting; *quitFlag is set when the system asked the program to quit.
bool InputPumpMessage(bool* quitFlag);
// True when a system event is waiting; waits up to timeoutMs for one.
bool InputWaitMessage(uint32_t timeoutMs);
// Whether the system asked the program to quit since the last call, through
// any pump (the frame's, or a window's that does not act on it).
bool InputTakeSystemQuit();
// Pops and translates queued records until one yields a record; with the
// queue empty, asks the game pads.
bool InputGetOsMsg(OsMsg* osMsg);
// The translation of one message alone; false when it yields nothing.
bool InputTranslateMessage(const InputMsg* msg, OsMsg* osMsg);
// Once per rendered frame: compacts the queue; a close request nobody took in
// that time destroys the window.
void InputEndFrame(uint32_t window);

// Binds the layer to the window (game pads, screen size) and releases it.
void InputInit(uint32_t window);
void InputShutdown();

// ---- Keys ----

uint32_t InputKeyFromMessage(uint32_t wParam, uint32_t lParam);
// The character the user's layout prints on the key, or 0.
char16_t InputKeyToChar(uint32_t key);
// The virtual key of the table pair for an engine key, 0 when none.
uint32_t InputKeyToVirtualKey(uint32_t key);
bool InputIsKeyDownAsync(uint32_t key);
bool InputIsShiftDown(uint32_t key);
bool InputIsCapsLockOn(uint32_t key);
// The live state of a key, as the system keeps it now.
bool InputIsKeyDownNow(uint32_t key);
// True when D, L, Alt, Shift and Ctrl are all held: the chord that asks the
// thread watchdog for a report of every thread's stack. Any thread may ask.
bool InputIsWatchdogChordHeld();

// ---- Mouse ----

bool InputBeginMouseLook();
void InputEndMouseLook();
bool InputIsMouseLook();
// off: mouse look re-centres the cursor instead of using raw motion.
void InputSetMouseLookRawMode(bool off);
// A hook sees every message before the IME filter and may rewrite it in
// place; true means it did.
using InputMessageHook = bool (*)(InputMsg* msg);
void InputSetMessageHook(InputMessageHook hook);
InputMessageHook InputGetMessageHook();

struct InputRect {
    int32_t left, top, right, bottom;
};
struct InputPoint {
    int32_t x, y;
};
bool InputClipCursorToFocus(InputRect* out);
bool InputCenterCursor(InputPoint* out);
void InputSendPageDown();
void InputSendPageUp();

// ---- IME text state forwarders ----
void InputImeSetText(const char16_t* text, unsigned count);
void InputImeSetTextRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
void InputImeSetSelection(int32_t caret, uint32_t start, uint32_t end);

// ---- Windows of the program ----

// The procedure of a window: receives each message the pump makes for it.
// True means handled (no default processing).
using InputWindowProc = bool (*)(uint32_t window, uint32_t message, uint32_t wParam, uint32_t lParam);
void InputSetWindowProc(uint32_t window, InputWindowProc proc);
// Posts a message to a window's procedure through the pump; any thread.
bool InputPostWindowMessage(uint32_t window, uint32_t message, uint32_t wParam, uint32_t lParam);
// Destroys a window (what the window's owner registered); nothing for a
// window without a destroyer.
using InputDestroyProc = void (*)(uint32_t window);
void InputSetDestroyProc(InputDestroyProc proc);
void InputDestroyWindow(uint32_t window);
// Asks the pump to report a quit.
void InputPostQuit();
// Forgets a quit waiting in the system's queue and not pumped yet (the one
// a device window that failed to start posts as it goes).
void InputDropQueuedQuit();
// Called for each window the program makes, once SDL's video runs: on an X
// display a window another client destroys then reaches its procedure as a
// close request (WM_CLOSE), and Xlib's errors about it are logged and
// ignored from then on.
void InputNoteWindowCreated(uint32_t window);
// Whether another client destroyed the window: the server has nothing of
// it left, and a request that waits for the server's answer about it would
// wait for good.
bool InputIsWindowDestroyedOutside(uint32_t window);
// Called before SDL's video starts. On an X display, an error about a
// window the program has destroyed is logged and ignored; any other still
// ends the process, as Xlib's own handler does.
void InputPrepareVideo();

// ---- Input a script plays ----
// Events put into the system's queue as the window's own would arrive, for
// the window that takes events without a window of their own (the newest):
// a script of a player's input (the tour) goes through every layer a
// player's hands go through. Positions are pixels of the window.
// A key by SDL's name of it ("W", "Escape", "Left Shift"); false when no
// key has the name.
bool InputQueueKey(const char* keyName, bool down);
// Typed text (UTF-8), as the window's text input brings it.
void InputQueueText(const char* utf8);
// The pointer at (x, y), moved by (dx, dy), with the buttons held (a mask of
// 1 << InputButton).
void InputQueuePointer(int32_t x, int32_t y, int32_t dx, int32_t dy, uint32_t heldButtons);
void InputQueueButton(uint32_t button, bool down, int32_t x, int32_t y);
// Notches of the wheel, away from the player when positive.
void InputQueueWheel(int32_t notches);
// A game pad's button or axis, as one pad of the player's would move them
// (SDL's names: "a", "start", "dpup"; "leftx", "lefty", "righttrigger");
// an axis from -1 to 1, a stick's y down when positive as SDL's is.
// False for a name SDL does not know.
bool InputQueuePadButton(const char* buttonName, bool down);
bool InputQueuePadAxis(const char* axisName, float value);

// ---- Queue inspection (tests) ----
unsigned InputQueueCount();

void InputStartup();
