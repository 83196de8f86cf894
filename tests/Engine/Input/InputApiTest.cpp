// The translation of captured messages, the engine key codes and the queue
// with its per-frame compaction.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "Engine/Input/Input.h"
#include "tests/Support/TestPlatformStartup.h"
#include "Engine/Input/InputKeys.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"

namespace {

// Any non-zero number serves, since the destroy tests use 0 for a window that was not destroyed.
constexpr uint32_t WINDOW = 7;

// Packs key data as a window message carries it: repeat count 1 in the low half, the scan code
// from bit 16, and the extended bit. Scan 0x11 gives 0x00110001.
uint32_t KeyData(uint32_t scan, bool extended) { return 1 | (scan << 16) | (extended ? INPUT_KEY_EXTENDED : 0); }

// One message and the record expected from it. When yields is false the fields after it are not
// compared.
struct TranslateCase {
    const char* what;
    uint32_t message;
    uint32_t wParam;
    uint32_t lParam;
    bool yields;
    uint32_t kind;
    int32_t x;
    int32_t y;
    uint32_t a;
    uint32_t b;
};

class InputApi : public testing::Test {
protected:
    void SetUp() override { TestPlatformStartup(); }
    // The queue outlives a single test, so what a test left behind is read off first. Three frame
    // ends then age out the rest, the same number that drops an unread record, and the destroy
    // procedure is removed last.
    void TearDown() override {
        OsMsg drop;
        while (InputGetOsMsg(&drop)) {
        }
        for (int i = 0; i < 3; ++i)
            InputEndFrame(WINDOW);
        InputSetDestroyProc(nullptr);
    }
};

TEST_F(InputApi, MessagesBecomeTheirRecords) {
    // Positions and sizes are packed with x in the low half and y in the high half, both signed
    // where they can be negative: 0xFFFF0005 is a move to 5, -1. The wheel delta is the high half
    // of wParam, so 0xFF880000 becomes -120, or 0xFFFFFF88. Activation looks at the low half
    // alone: 0x10002 activates, 0x10000 does not. Alt+Enter yields nothing when pressed, yet its
    // release comes through as key 20.
    const TranslateCase cases[] = {
        {"char", WM_CHAR, 'a', 0x1E0001, true, OS_MSG_CHAR, 0, 0, 'a', 0x1E0001},
        {"control char", WM_CHAR, 8, 1, false, 0, 0, 0, 0, 0},
        {"DEL", WM_CHAR, 127, 1, false, 0, 0, 0, 0, 0},
        {"key down", WM_KEYDOWN, 'W', KeyData(0x11, false), true, OS_MSG_KEY_DOWN, 0, 0, 87, KeyData(0x11, false)},
        {"Alt+Enter", WM_SYSKEYDOWN, 0x0D, KeyData(0x1C, false), false, 0, 0, 0, 0, 0},
        {"Alt+F4", WM_SYSKEYDOWN, 0x73, KeyData(0x3E, false), false, 0, 0, 0, 0, 0},
        {"Alt+Enter release", WM_SYSKEYUP, 0x0D, KeyData(0x1C, false), true, OS_MSG_KEY_UP, 0, 0, 20,
         KeyData(0x1C, false)},
        {"IME process key", WM_KEYDOWN, VK_PROCESSKEY, KeyData(0x1E, false), false, 0, 0, 0, 0, 0},
        {"close", WM_CLOSE, 0, 0, true, OS_MSG_CLOSE, 0, 0, 0, 0},
        {"size", WM_SIZE, 0, (200u << 16) | 300, true, OS_MSG_SIZE, 300, 200, 0, 0},
        {"minimised", WM_SIZE, 1, 0, true, OS_MSG_SIZE, 0, 0, 1, 0},
        {"move", WM_MOVE, 0, 0xFFFF0005, true, OS_MSG_MOVE, 5, -1, 0, 0},
        {"activate", WM_ACTIVATE, 0x10002, 0, true, OS_MSG_ACTIVATE, 0, 0, 1, 0},
        {"deactivate", WM_ACTIVATE, 0x10000, 0, true, OS_MSG_ACTIVATE, 0, 0, 0, 0},
        {"activate app", WM_ACTIVATEAPP, 1, 0, true, OS_MSG_ACTIVATE_APP, 0, 0, 1, 0},
        {"arrival", WM_DEVICECHANGE, 0x8000, 0, true, OS_MSG_DEVICE_CHANGE, 0, 0, 1, 0},
        {"nodes changed", WM_DEVICECHANGE, 7, 0, true, OS_MSG_DEVICE_CHANGE, 0, 0, 0, 0},
        {"other device change", WM_DEVICECHANGE, 0x18, 0, false, 0, 0, 0, 0, 0},
        {"session lock", WM_WTSSESSION_CHANGE, 7, 0, true, OS_MSG_SESSION_LOCK, 0, 0, 0, 0},
        {"session logon", WM_WTSSESSION_CHANGE, 5, 0, false, 0, 0, 0, 0, 0},
        {"timer", WM_TIMER, 1, 0, true, OS_MSG_TIMER, 0, 0, 0, 0},
        {"app", WM_APP, 0, 0, true, OS_MSG_APP0, 0, 0, 0, 0},
        {"app 1", WM_APP + 1, 0, 0, true, OS_MSG_APP1, 0, 0, 0, 0},
        {"scroll", INPUT_MSG_TRACKPAD_SCROLL, 0, 0xFFFD0002, true, OS_MSG_SCROLL, 2, -3, 0, 0},
        {"magnify", INPUT_MSG_TRACKPAD_MAGNIFY, 75u << 16, 0x00010001, true, OS_MSG_MAGNIFY, 1, 1, 75, 0},
        {"move outside mouse look", WM_MOUSEMOVE, 0, (40u << 16) | 30, true, OS_MSG_MOUSE_MOVE, 30, 40, 0, 0},
        {"raw motion outside mouse look", INPUT_MSG_RAW_MOUSE, 0, 0x00050005, false, 0, 0, 0, 0, 0},
        {"wheel", WM_MOUSEWHEEL, 0xFF880000, (2u << 16) | 1, true, OS_MSG_MOUSE_WHEEL, 1, 2, 0xFFFFFF88, 0},
        {"right double click", WM_RBUTTONDBLCLK, 0, (9u << 16) | 8, true, OS_MSG_MOUSE_DOWN, 8, 9, 2, 1},
        {"right up", WM_RBUTTONUP, 0, (9u << 16) | 8, true, OS_MSG_MOUSE_UP, 8, 9, 2, 0},
        {"second extra button", WM_XBUTTONDOWN, 2u << 16, 0, true, OS_MSG_MOUSE_DOWN, 0, 0, 4, 0},
        {"first extra button", WM_XBUTTONUP, 1u << 16, 0, true, OS_MSG_MOUSE_UP, 0, 0, 3, 0},
        {"display change", WM_DISPLAYCHANGE, 32, (768u << 16) | 1024, false, 0, 0, 0, 0, 0},
        {"unknown", 0x7777, 0, 0, false, 0, 0, 0, 0, 0},
        {"ready record without block", INPUT_MSG_OSMSG, 0, 0, false, 0, 0, 0, 0, 0},
        {"composition without block", INPUT_MSG_TSF_COMPOSITION, 0, 0, false, 0, 0, 0, 0, 0},
    };
    for (const TranslateCase& c : cases) {
        // No row carries a block, which is why the ready record and the composition at the end of
        // the table yield nothing.
        const InputMsg msg = {WINDOW, c.message, c.wParam, c.lParam, nullptr};
        OsMsg os;
        EXPECT_EQ(InputTranslateMessage(&msg, &os), c.yields) << c.what;
        // The record is not initialised here, so it may be read only after a translation that
        // yielded one.
        if (!c.yields)
            continue;
        EXPECT_EQ(os.kind, c.kind) << c.what;
        EXPECT_EQ(os.x, c.x) << c.what;
        EXPECT_EQ(os.y, c.y) << c.what;
        EXPECT_EQ(os.a, c.a) << c.what;
        EXPECT_EQ(os.b, c.b) << c.what;
    }
}

// Button presses set a mask that outlasts the single call. Two held buttons still give one report,
// because the first loss clears the whole mask and the second finds nothing held.
TEST_F(InputApi, CaptureLostReportsOnlyWhileAButtonIsHeld) {
    const InputMsg down = {WINDOW, WM_LBUTTONDOWN, 0, 0, nullptr};
    const InputMsg down2 = {WINDOW, WM_RBUTTONDOWN, 0, 0, nullptr};
    const InputMsg lost = {WINDOW, WM_CAPTURECHANGED, 0, 0, nullptr};
    OsMsg os;
    ASSERT_TRUE(InputTranslateMessage(&down, &os));
    ASSERT_TRUE(InputTranslateMessage(&down2, &os));
    ASSERT_TRUE(InputTranslateMessage(&lost, &os));
    EXPECT_EQ(os.kind, OS_MSG_CAPTURE_LOST);
    EXPECT_FALSE(InputTranslateMessage(&lost, &os)) << "the mask was cleared";
}

TEST_F(InputApi, ReadyRecordsAreCopiedOutOfTheirBlock) {
    // The block travels with the message, and the test does not touch it again once it is posted.
    // The values checked are those written into the block, x = 4 and b = 6.
    auto* block = static_cast<OsMsg*>(MEM_ALLOC(sizeof(OsMsg), MemCategoryGetProgrammerData()));
    *block = OsMsg{OS_MSG_IME_SELECTION, 4, 0, 1, 6, nullptr};
    const InputMsg msg = {WINDOW, INPUT_MSG_OSMSG, 0, 0, block};
    ASSERT_TRUE(InputPostMessage(&msg));
    OsMsg os;
    ASSERT_TRUE(InputGetOsMsg(&os));
    EXPECT_EQ(os.kind, OS_MSG_IME_SELECTION);
    EXPECT_EQ(os.x, 4);
    EXPECT_EQ(os.b, 6u);
}

// The virtual key and scan code of one key press with the engine key expected from them.
struct KeyCase {
    const char* what;
    uint32_t wParam;
    uint32_t scan;
    bool extended;
    uint32_t key;
};

// Where a layout moves a letter, the scan code decides: scan 0x11 gives 87 whether the layout
// calls it W or Z. The extended bit separates keys that share a scan code, so 0x1C is Enter (20)
// without it and keypad Enter (105) with it. Both Shift keys fall together on 2, and keys without
// an engine key, such as Pause, give INPUT_KEY_NONE.
TEST_F(InputApi, KeysArePhysicalPositionsOfAUsKeyboard) {
    const KeyCase cases[] = {
        {"W", 'W', 0x11, false, 87},
        {"W typed as Z on a French layout", 'Z', 0x11, false, 87},
        {"back quote", 0xC0, 0x29, false, 17},
        {"key left of 1 on a German layout", 0xDC, 0x29, false, 17},
        {"Enter", 0x0D, 0x1C, false, 20},
        {"keypad Enter", 0x0D, 0x1C, true, 105},
        {"Home", 0x24, 0x47, true, 24},
        {"keypad 7", 0x67, 0x47, false, 102},
        {"keypad divide", 0x6F, 0x35, true, 93},
        {"slash", 0xBF, 0x35, false, 15},
        {"Delete", 0x2E, 0x53, true, 19},
        {"keypad decimal", 0x2E, 0x53, false, 92},
        {"right Ctrl", 0x11, 0x1D, true, 110},
        {"left Shift", 0x10, 0x2A, false, 2},
        {"right Shift", 0x10, 0x36, false, 2},
        {"Num Lock", 0x90, 0x45, true, 11},
        {"Pause", 0x13, 0x45, false, INPUT_KEY_NONE},
        {"F12", 0x7B, 0x58, false, 43},
        {"Print Screen", VK_SNAPSHOT, 0x37, true, 16},
        {"left Windows key", 0x5B, 0x5B, true, INPUT_KEY_NONE},
        {"Hangul", 0x15, 0xF2, false, 107},
        {"Hanja", 0x19, 0xF1, false, 108},
        {"102nd key", VK_OEM_102, 0x56, false, 111},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(InputKeyFromMessage(c.wParam, KeyData(c.scan, c.extended)), c.key) << c.what;
}

TEST_F(InputApi, EverySdlKeyOfTheTableComesBackToItsEngineKey) {
    const struct {
        SDL_Scancode sdl;
        uint32_t key;
    } cases[] = {
        {SDL_SCANCODE_GRAVE, 17},  {SDL_SCANCODE_KP_ENTER, 105}, {SDL_SCANCODE_RETURN, 20},
        {SDL_SCANCODE_RALT, 109},  {SDL_SCANCODE_KP_7, 102},      {SDL_SCANCODE_KP_DIVIDE, 93},
        {SDL_SCANCODE_A, 65},      {SDL_SCANCODE_0, 48},          {SDL_SCANCODE_NONUSBACKSLASH, 111},
        {SDL_SCANCODE_UP, 31},     {SDL_SCANCODE_TAB, 22},        {SDL_SCANCODE_PRINTSCREEN, 16},
    };
    for (const auto& c : cases) {
        // The SDL code is turned into the virtual key, scan code and extended bit of a window
        // message, then read by the same function that handles real key messages.
        const InputScanKey scan = InputScanKeyFromSdl(c.sdl);
        EXPECT_EQ(InputKeyFromMessage(scan.virtualKey, KeyData(scan.scan, scan.extended)), c.key) << c.sdl;
    }
    // Every engine key of the table has an SDL key that gives it back.
    for (uint32_t key = 0; key < INPUT_KEY_NONE; ++key) {
        const uint32_t pair = InputKeyToVirtualKey(key);
        // Zero means that the number has no virtual key, so there is nothing to bring back.
        if (!pair)
            continue;
        // The extended mark is stored in the same number as the virtual key. It is taken off for
        // the scan lookup and handed on separately, since without it keypad Enter and Enter could
        // not be told apart.
        const uint32_t scan = InputUsVirtualKeyToScan(pair & ~VK_EXTENDED);
        const int sdl = InputSdlFromScanKey(scan, (pair & VK_EXTENDED) != 0);
        // Zero is SDL's code for an unknown key.
        ASSERT_NE(sdl, 0) << key;
        const InputScanKey back = InputScanKeyFromSdl(sdl);
        EXPECT_EQ(InputKeyFromMessage(back.virtualKey, KeyData(back.scan, back.extended)), key) << key;
    }
}

// The record is still counted after two frame ends and gone after the third, so a reader may miss
// two frames without losing input.
TEST_F(InputApi, AnUnreadRecordSurvivesTwoCompactionsAndIsDroppedByTheThird) {
    const InputMsg msg = {WINDOW, WM_TIMER, 1, 0, nullptr};
    InputPostMessage(&msg);
    InputEndFrame(WINDOW);
    InputEndFrame(WINDOW);
    EXPECT_EQ(InputQueueCount(), 1u);
    InputEndFrame(WINDOW);
    EXPECT_EQ(InputQueueCount(), 0u);
}

// The procedure is a plain function without a context argument, so it reports through this
// variable. Tests set it to 0 before they start.
uint32_t s_destroyed;
void RecordDestroy(uint32_t window) { s_destroyed = window; }

// An unread close follows the same ageing as other records, but its end has an effect: the third
// frame end calls the destroy procedure with the window of the message.
TEST_F(InputApi, AnUntakenCloseDestroysTheWindowAtTheThirdFrameEnd) {
    s_destroyed = 0;
    InputSetDestroyProc(&RecordDestroy);
    InputOnWindowMessage(WINDOW, WM_CLOSE, 0, 0);
    InputEndFrame(WINDOW);
    InputEndFrame(WINDOW);
    EXPECT_EQ(s_destroyed, 0u);
    InputEndFrame(WINDOW);
    EXPECT_EQ(s_destroyed, WINDOW);
}

TEST_F(InputApi, ACloseThatIsReadWithAFullDrainDoesNotDestroyTheWindow) {
    s_destroyed = 0;
    InputSetDestroyProc(&RecordDestroy);
    InputOnWindowMessage(WINDOW, WM_TIMER, 1, 0);
    InputOnWindowMessage(WINDOW, WM_CLOSE, 0, 0);
    OsMsg os;
    // The timer was queued first and comes out first, the close second. The read that returns
    // false shows the queue empty.
    ASSERT_TRUE(InputGetOsMsg(&os));
    ASSERT_TRUE(InputGetOsMsg(&os));
    EXPECT_EQ(os.kind, OS_MSG_CLOSE);
    EXPECT_FALSE(InputGetOsMsg(&os));
    // Four frame ends go one past the third, where an unread close would have destroyed the
    // window.
    for (int i = 0; i < 4; ++i)
        InputEndFrame(WINDOW);
    EXPECT_EQ(s_destroyed, 0u);
}

// A control character and an unknown message stand ahead of the 'x'. One read has to pass over
// both and return the character, rather than report an empty queue at the first of them.
TEST_F(InputApi, RecordsThatYieldNothingAreSkipped) {
    InputOnWindowMessage(WINDOW, WM_CHAR, 5, 1);
    InputOnWindowMessage(WINDOW, 0x7777, 0, 0);
    InputOnWindowMessage(WINDOW, WM_CHAR, 'x', 1);
    OsMsg os;
    ASSERT_TRUE(InputGetOsMsg(&os));
    EXPECT_EQ(os.kind, OS_MSG_CHAR);
    EXPECT_EQ(os.a, static_cast<uint32_t>('x'));
    EXPECT_FALSE(InputGetOsMsg(&os));
}

}  // namespace
