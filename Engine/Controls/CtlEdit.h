#pragma once
// The edit box: one line of wide text with a caret and a selection. Every
// character passes the box's filters (style bits and an optional callback),
// the text is limited in characters and in UTF-8 bytes, a password box
// shows stars and never copies, a hint shows while the box is empty, and
// impostor tokens (private-use characters) stand for longer display texts.
// The box takes input-method compositions (messages 21 to 28) and, from a
// game pad, the platform's on-screen keyboard.
//
// Panels create it with FrameCreate(parent, styles, code, CtlEditProc, null)
// and talk to it with the messages and wrappers below. Client context thread
// only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Frame/Frame.h"

enum CtlEditStyle : uint32_t {
    CTL_EDIT_STYLE_ALPHA = 0x200,
    CTL_EDIT_STYLE_LOWERCASE = 0x400,
    CTL_EDIT_STYLE_UPPERCASE = 0x800,
    CTL_EDIT_STYLE_NO_INSERT = 0x1000,
    CTL_EDIT_STYLE_ENABLE_IME = 0x2000,
    CTL_EDIT_STYLE_NO_SCROLLBAR = 0x4000,
    CTL_EDIT_STYLE_MULTILINE = 0x8000,
    CTL_EDIT_STYLE_MULTIWORD = 0x10000,
    CTL_EDIT_STYLE_NO_NEWLINE = 0x20000,
    CTL_EDIT_STYLE_NO_WHITESPACE = 0x40000,
    CTL_EDIT_STYLE_NUMERIC = 0x80000,
    CTL_EDIT_STYLE_PASSWORD = 0x100000,
    CTL_EDIT_STYLE_KEEP_SELECTION = 0x200000,
    CTL_EDIT_STYLE_SYMBOLS = 0x400000,
};

enum CtlEditMsg : uint32_t {
    CTL_EDIT_MSG_GET_DISPLAY_TEXT = 77,
    CTL_EDIT_MSG_IS_READ_ONLY = 78,
    CTL_EDIT_MSG_GET_FONT = 79,
    CTL_EDIT_MSG_GET_TEXT = 80,
    CTL_EDIT_MSG_GET_TEXT_LENGTH = 81,
    CTL_EDIT_MSG_INSERT_IMPOSTOR = 82,
    CTL_EDIT_MSG_INSERT_TEXT = 83,
    CTL_EDIT_MSG_SET_RESET_ON_SET_TEXT = 84,
    CTL_EDIT_MSG_SET_HIGHLIGHTS = 85,
    CTL_EDIT_MSG_SET_FILTER = 86,
    CTL_EDIT_MSG_SET_MAX_CHARS = 87,
    CTL_EDIT_MSG_SET_MAX_UTF8_BYTES = 88,
    CTL_EDIT_MSG_SET_READ_ONLY = 89,
    CTL_EDIT_MSG_SET_HINT = 90,
    CTL_EDIT_MSG_SET_SELECTION = 91,
    CTL_EDIT_MSG_SET_FONT = 92,
    CTL_EDIT_MSG_SET_TEXT = 93,
    CTL_EDIT_MSG_IS_COMPOSING = 94,
    CTL_EDIT_MSG_DRAW_TEXT = 95,
    // Queries the box sends to its own class chain.
    CTL_EDIT_MSG_QUERY_CAPS_WARNING = 96,
    CTL_EDIT_MSG_QUERY_CHILD_PROCS = 97,
};

enum CtlEditNotify : uint32_t {
    CTL_EDIT_NOTIFY_CHANGED = 3,
    CTL_EDIT_NOTIFY_FOCUS = 4,
    CTL_EDIT_NOTIFY_UNFOCUS = 5,
    CTL_EDIT_NOTIFY_DOWN = 6,
    CTL_EDIT_NOTIFY_UP = 7,
    CTL_EDIT_NOTIFY_ENTER = 8,
    CTL_EDIT_NOTIFY_ESCAPE = 9,
    CTL_EDIT_NOTIFY_TAB = 10,  // value 1 = backwards
    CTL_EDIT_NOTIFY_IMPOSTOR_REMOVED = 11,  // value: the token
};

// Child codes of the box.
enum CtlEditChild : uint32_t {
    CTL_EDIT_CHILD_SCROLL_BAR = 0,
    CTL_EDIT_CHILD_IME_CANDIDATES = 1,
    CTL_EDIT_CHILD_IME_READING = 2,
    CTL_EDIT_CHILD_CAPS_WARNING = 3,
};

constexpr uint32_t UNINITALIZED_UTF8_MAX_BYTE_COUNT = 0xFFFFFFFFu;
constexpr char16_t CHAR_PRIVATE_USE_MIN = 0xE000;
constexpr char16_t CHAR_PRIVATE_USE_MAX = 0xF8FF;

// (character, previous character, next character) -> character; 0 refuses.
using CtlEditFilter = char16_t (*)(char16_t ch, char16_t prev, char16_t next);

struct CtlEditSelection {
    uint32_t cursorIndex;
    uint32_t selectionIndex;
};
struct CtlEditHighlights {
    uint32_t count;
    const uint32_t* codes;
};
// Out-data of query 96: the Caps Lock warning child (no param, no warning).
struct CtlEditCapsWarning {
    void* createParam;
    FrameProc proc;
};
// Out-data of query 97.
struct CtlEditChildProcs {
    FrameProc candidates;
    FrameProc reading;
    FrameProc scrollBar;
};
// Record of the composition attribute runs.
struct CtlEditImeRun {
    uint32_t start, end, attribute;
};

void CtlEditProc(const FrameMsgHeader* hdr, void* in, void* out);

void CtlEditGetDisplayText(uint32_t frameId, uint32_t size, char16_t* dest);
int32_t CtlEditGetFont(uint32_t frameId);
void CtlEditGetText(uint32_t frameId, uint32_t size, char16_t* dest);
void CtlEditGetTextArray(uint32_t frameId, TArray<char16_t>* text);
uint32_t CtlEditGetTextLength(uint32_t frameId);
char16_t CtlEditInsertImpostor(uint32_t frameId, const char16_t* sourceText);
void CtlEditInsertText(uint32_t frameId, const char16_t* text);
void CtlEditSetResetOnSetText(uint32_t frameId, bool reset);
void CtlEditSetSelection(uint32_t frameId, uint32_t cursor, uint32_t selection);
void CtlEditSetFont(uint32_t frameId, int32_t font);
void CtlEditSetText(uint32_t frameId, const char16_t* text);
// The one-value sender of the limits and flags (messages 86 to 90, 92).
void CtlEditSendValue(uint32_t frameId, uint32_t msgId, uintptr_t value);

// Where the box's input-method requests go: the graphics device's command
// stream (GrDeviceImeCommand) when a device runs. A hook, when set, sees
// every request first (tools and tests keep a log of them).
enum CtlImeRequestId : uint32_t {
    CTL_IME_REQ_DEACTIVATE = 0,
    CTL_IME_REQ_ACTIVATE = 1,
    CTL_IME_REQ_CLOSE_CANDIDATES = 2,
    CTL_IME_REQ_SELECT_CANDIDATE = 3,  // value: the candidate's index
    CTL_IME_REQ_PAGE_START = 4,        // value: the first candidate of the page
    CTL_IME_REQ_CANCEL = 5,
    CTL_IME_REQ_COMPLETE = 6,
};
using CtlImeRequestHook = void (*)(uint32_t request, uint32_t value, uintptr_t data);
void CtlImeSetRequestHook(CtlImeRequestHook hook);
void CtlImeRequest(uint32_t request, uint32_t value, uintptr_t data);
// The text store's stretch of the box's text [start, end) as a data object
// (the receiver holds the only reference); a password box gives an empty one.
class IImeDataObject;
uint32_t CtlEditGetFormattedText(uint32_t frameId, uint32_t start, uint32_t end, IImeDataObject** out);
// The edit box that gained the keyboard focus last (0 when it lost it).
uint32_t CtlEditGetImeTarget();
