// The captured-message queue and the translation of messages into OsMsg
// records.

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Mem.h"
#include "Engine/Input/Ime.h"
#include "Engine/Input/Input.h"
#include "Engine/Input/InputInt.h"
#include "Engine/Input/InputKeys.h"
#include "Engine/Input/InputPad.h"
#include "Engine/Input/InputQueue.h"

namespace {

constinit CInputMsgQueue* s_queue = nullptr;
alignas(CInputMsgQueue) constinit unsigned char s_queueStorage[sizeof(CInputMsgQueue)] = {};

struct InputState {
    uint32_t heldButtons;
    bool tracking;
    bool mouseLook;
    bool rawMode;
    InputPoint savedCursor;
    InputPoint centre;
    InputPoint lastAbsolute;
    int32_t screenWidth;
    int32_t screenHeight;
    InputMessageHook hook;
};
constinit InputState s_state = {0, false, false, true, {}, {}, {}, 0, 0, nullptr};

CInputMsgQueue& Queue() {
    if (!s_queue)
        s_queue = new (s_queueStorage) CInputMsgQueue();
    return *s_queue;
}

int32_t LowWord(uint32_t value) { return static_cast<int16_t>(value & 0xFFFF); }
int32_t HighWord(uint32_t value) { return static_cast<int16_t>(value >> 16); }

void SetPosition(OsMsg* out, uint32_t lParam) {
    out->x = LowWord(lParam);
    out->y = HighWord(lParam);
}

bool TranslateChar(const InputMsg* msg, uint32_t kind, OsMsg* out) {
    if (msg->wParam < 32 || msg->wParam == 127)
        return false;
    out->kind = kind;
    out->a = msg->wParam & 0xFFFF;
    out->b = msg->lParam;
    return true;
}

bool TranslateKey(const InputMsg* msg, OsMsg* out) {
    if (msg->wParam == VK_PROCESSKEY)
        return false;
    const uint32_t key = InputKeyFromMessage(msg->wParam, msg->lParam);
    // Alt+Enter and Alt+F4 belong to the window, not the game.
    if (msg->message == WM_SYSKEYDOWN && (key == INPUT_KEY_ENTER || key == INPUT_KEY_F4))
        return false;
    const bool down = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    out->kind = down ? OS_MSG_KEY_DOWN : OS_MSG_KEY_UP;
    out->a = key;
    out->b = msg->lParam;
    return true;
}

uint32_t ButtonOf(uint32_t message, uint32_t wParam) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
            return INPUT_BUTTON_LEFT;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MBUTTONDBLCLK:
            return INPUT_BUTTON_MIDDLE;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
            return INPUT_BUTTON_RIGHT;
        default:
            return (wParam >> 16) == 1 ? INPUT_BUTTON_X1 : INPUT_BUTTON_X2;
    }
}

bool IsButtonDown(uint32_t message) {
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
           message == WM_XBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK ||
           message == WM_MBUTTONDBLCLK || message == WM_XBUTTONDBLCLK;
}

bool IsDoubleClick(uint32_t message) {
    return message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK ||
           message == WM_XBUTTONDBLCLK;
}

bool TranslateButton(const InputMsg* msg, OsMsg* out) {
    const uint32_t button = ButtonOf(msg->message, msg->wParam);
    if (IsButtonDown(msg->message)) {
        if (!s_state.heldButtons)
            InputSysCaptureMouse(true);
        s_state.heldButtons |= 1u << button;
        out->kind = OS_MSG_MOUSE_DOWN;
        out->b = IsDoubleClick(msg->message) ? 1 : 0;
    } else {
        s_state.heldButtons &= ~(1u << button);
        if (!s_state.heldButtons)
            InputSysCaptureMouse(false);
        out->kind = OS_MSG_MOUSE_UP;
    }
    SetPosition(out, msg->lParam);
    out->a = button;
    return true;
}

bool TranslateMouseMove(const InputMsg* msg, OsMsg* out) {
    if (s_state.mouseLook && s_state.rawMode)
        return false;
    if (!s_state.tracking)
        s_state.tracking = true;  // the system reports the leave of every window it tracks
    if (!s_state.mouseLook) {
        out->kind = OS_MSG_MOUSE_MOVE;
        SetPosition(out, msg->lParam);
        return true;
    }
    out->kind = OS_MSG_MOUSE_DELTA;
    out->x = LowWord(msg->lParam) - s_state.centre.x;
    out->y = HighWord(msg->lParam) - s_state.centre.y;
    InputPoint centre;
    InputCenterCursor(&centre);
    return true;
}

bool TranslateMouse(const InputMsg* msg, OsMsg* out) {
    switch (msg->message) {
        case WM_MOUSEMOVE:
            return TranslateMouseMove(msg, out);
        case WM_MOUSEWHEEL:
            // The capture stores the wheel's position in client coordinates
            // already.
            out->kind = OS_MSG_MOUSE_WHEEL;
            SetPosition(out, msg->lParam);
            out->a = static_cast<uint32_t>(HighWord(msg->wParam));
            return true;
        case WM_CAPTURECHANGED:
            if (!s_state.heldButtons)
                return false;
            s_state.heldButtons = 0;
            out->kind = OS_MSG_CAPTURE_LOST;
            return true;
        default:
            return TranslateButton(msg, out);
    }
}

bool TranslateBlockRecord(const InputMsg* msg, uint32_t kind, OsMsg* out) {
    if (!msg->block)
        return false;
    out->kind = kind;
    out->block = msg->block;
    return true;
}

bool TranslatePrivate(const InputMsg* msg, OsMsg* out) {
    switch (msg->message) {
        case WM_APP:
            out->kind = OS_MSG_APP0;
            return true;
        case WM_APP + 1:
            out->kind = OS_MSG_APP1;
            return true;
        case INPUT_MSG_IME_READING:
            return ImeTranslateMessage(msg, out);
        case INPUT_MSG_IME_CHAR:
            return TranslateChar(msg, OS_MSG_IME_CHAR, out);
        case INPUT_MSG_OSMSG:
            if (!msg->block)
                return false;
            MemCopy(out, msg->block, sizeof(OsMsg));
            MEM_FREE(msg->block);
            return true;
        case INPUT_MSG_TSF_COMPOSITION:
            return TranslateBlockRecord(msg, OS_MSG_IME_COMPOSITION, out);
        case INPUT_MSG_TSF_CANDIDATE_CHANGE:
            return TranslateBlockRecord(msg, OS_MSG_IME_CANDIDATE_CHANGE, out);
        case INPUT_MSG_TSF_CANDIDATE_OPEN:
            return TranslateBlockRecord(msg, OS_MSG_IME_CANDIDATE_OPEN, out);
        case INPUT_MSG_TSF_CANDIDATE_CLOSE:
            out->kind = OS_MSG_IME_CANDIDATE_CLOSE;
            return true;
        case INPUT_MSG_TSF_READING:
            return TranslateBlockRecord(msg, OS_MSG_IME_READING, out);
        case INPUT_MSG_TSF_READING_CLOSE:
            out->kind = OS_MSG_IME_READING_CLOSE;
            return true;
        case INPUT_MSG_RAW_MOUSE:
            if (!s_state.mouseLook || !s_state.rawMode)
                return false;
            out->kind = OS_MSG_MOUSE_DELTA;
            SetPosition(out, msg->lParam);
            return true;
        case INPUT_MSG_TRACKPAD_SCROLL:
            out->kind = OS_MSG_SCROLL;
            SetPosition(out, msg->lParam);
            return true;
        case INPUT_MSG_TRACKPAD_MAGNIFY:
            out->kind = OS_MSG_MAGNIFY;
            out->a = static_cast<uint32_t>(HighWord(msg->wParam));
            SetPosition(out, msg->lParam);
            return true;
        default:
            return false;
    }
}

bool TranslateWindow(const InputMsg* msg, OsMsg* out) {
    switch (msg->message) {
        case WM_MOVE:
            out->kind = OS_MSG_MOVE;
            SetPosition(out, msg->lParam);
            return true;
        case WM_SIZE:
            out->kind = OS_MSG_SIZE;
            SetPosition(out, msg->lParam);
            out->a = msg->wParam == 1 ? 1 : 0;
            return true;
        case WM_ACTIVATE:
            out->kind = OS_MSG_ACTIVATE;
            out->a = (msg->wParam & 0xFFFF) != 0 ? 1 : 0;
            return true;
        case WM_SETFOCUS:
            ImeOnSetFocus();
            out->kind = OS_MSG_SET_FOCUS;
            return true;
        case WM_KILLFOCUS:
            ImeOnKillFocus();
            out->kind = OS_MSG_KILL_FOCUS;
            return true;
        case WM_CLOSE:
            out->kind = OS_MSG_CLOSE;
            return true;
        case WM_ACTIVATEAPP:
            out->kind = OS_MSG_ACTIVATE_APP;
            out->a = msg->wParam;
            return true;
        case WM_SETCURSOR:
            out->kind = OS_MSG_SET_CURSOR;
            return true;
        case WM_TIMER:
            out->kind = OS_MSG_TIMER;
            return true;
        case WM_MOUSELEAVE:
            s_state.tracking = false;
            out->kind = OS_MSG_MOUSE_LEAVE;
            return true;
        case WM_WTSSESSION_CHANGE:
            if (msg->wParam != 7 && msg->wParam != 8)
                return false;
            out->kind = msg->wParam == 7 ? OS_MSG_SESSION_LOCK : OS_MSG_SESSION_UNLOCK;
            return true;
        case WM_DISPLAYCHANGE:
            s_state.screenWidth = static_cast<int32_t>(msg->lParam & 0xFFFF);
            s_state.screenHeight = static_cast<int32_t>(msg->lParam >> 16);
            return false;
        case WM_DEVICECHANGE:
            if (msg->wParam != DBT_DEVNODES_CHANGED && (msg->wParam < 0x8000 || msg->wParam > 0x8005))
                return false;
            out->kind = OS_MSG_DEVICE_CHANGE;
            out->a = msg->wParam == DBT_DEVICEARRIVAL ? 1 : 0;
            PadOnDeviceChange();
            return true;
        default:
            return false;
    }
}

uint32_t KeyOfVirtualKey(uint32_t virtualKey) {
    const InputKeyPair* pairs = InputKeysByVirtualKey();
    unsigned low = 0;
    unsigned high = INPUT_KEY_PAIRS;
    while (low < high) {
        const unsigned mid = (low + high) / 2;
        if (pairs[mid].virtualKey < virtualKey)
            low = mid + 1;
        else
            high = mid;
    }
    return low < INPUT_KEY_PAIRS && pairs[low].virtualKey == virtualKey ? pairs[low].key : INPUT_KEY_NONE;
}

// The translation proper, inlined into the queue reader: the reader runs it
// once per queued message.
[[gnu::always_inline]] inline bool TranslateRecord(const InputMsg* msg, OsMsg* osMsg) {
    *osMsg = OsMsg{};
    switch (msg->message) {
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            return TranslateKey(msg, osMsg);
        case WM_CHAR:
            return TranslateChar(msg, OS_MSG_CHAR, osMsg);
        case WM_INPUTLANGCHANGE:
        case WM_IME_STARTCOMPOSITION:
        case WM_IME_ENDCOMPOSITION:
        case WM_IME_COMPOSITION:
        case WM_IME_SETCONTEXT:
        case WM_IME_NOTIFY:
            return ImeTranslateMessage(msg, osMsg);
        case WM_MOUSEMOVE:
        case WM_MOUSEWHEEL:
        case WM_CAPTURECHANGED:
            return TranslateMouse(msg, osMsg);
        case WM_TABLET_PACKET:
        case WT_PACKET:
            return TabletTranslate(msg, osMsg);
        default:
            break;
    }
    if ((msg->message >= WM_LBUTTONDOWN && msg->message <= WM_MBUTTONDBLCLK) ||
        (msg->message >= WM_XBUTTONDOWN && msg->message <= WM_XBUTTONDBLCLK))
        return TranslateMouse(msg, osMsg);
    if (msg->message >= WM_APP)
        return TranslatePrivate(msg, osMsg);
    return TranslateWindow(msg, osMsg);
}

}  // namespace

bool InputTranslateMessage(const InputMsg* msg, OsMsg* osMsg) {
    ASSERT(osMsg);
    if (!msg || !osMsg)
        return false;
    return TranslateRecord(msg, osMsg);
}

bool InputOnWindowMessage(uint32_t window, uint32_t message, uint32_t wParam, uint32_t lParam) {
    InputMsg msg = {window, message, wParam, lParam, nullptr};
    if (message != WM_INPUT && s_state.hook)
        s_state.hook(&msg);
    const bool handled = ImeFilterMessage(&msg);
    Queue().Push(&msg, sizeof(msg), msg.message == WM_CLOSE);
    return handled;
}

bool InputPostMessage(const InputMsg* msg) {
    ASSERT(msg);
    if (!msg)
        return false;
    Queue().Push(msg, sizeof(*msg), msg->message == WM_CLOSE);
    return true;
}

bool InputGetOsMsg(OsMsg* osMsg) {
    ASSERT(osMsg);
    if (!osMsg)
        return false;
    InputMsg msg;
    while (Queue().Pop(&msg)) {
        if (TranslateRecord(&msg, osMsg))
            return true;
        // A record that yields nothing drops its block too.
        if (msg.block && msg.message != INPUT_MSG_OSMSG)
            MEM_FREE(msg.block);
    }
    return PadGetEvent(osMsg);
}

void InputEndFrame(uint32_t window) {
    if (Queue().Compact())
        InputDestroyWindow(window);
}

unsigned InputQueueCount() { return s_queue ? s_queue->Count() : 0; }

void InputQueueRemoveMessages(uint32_t message) {
    if (s_queue)
        s_queue->RemoveMessages(message);
}

// ---- Keys ----

uint32_t InputKeyFromMessage(uint32_t wParam, uint32_t lParam) {
    if (wParam == VK_SNAPSHOT)
        return INPUT_KEY_PRINT_SCREEN;
    const bool extended = (lParam & INPUT_KEY_EXTENDED) != 0;
    // Under the wrapper the 102nd key reads as the back quote.
    if (s_state.hook && wParam == VK_OEM_102)
        return KeyOfVirtualKey(VK_OEM_3 | (extended ? VK_EXTENDED : 0));
    return InputKeyOfScan((lParam >> 16) & 0xFF, extended);
}

uint32_t InputKeyToVirtualKey(uint32_t key) {
    const InputKeyPair* pairs = InputKeysByKey();
    unsigned low = 0;
    unsigned high = INPUT_KEY_PAIRS;
    while (low < high) {
        const unsigned mid = (low + high) / 2;
        if (pairs[mid].key < key)
            low = mid + 1;
        else
            high = mid;
    }
    return low < INPUT_KEY_PAIRS && pairs[low].key == key ? pairs[low].virtualKey : 0;
}

// ---- Mouse ----

void InputSetMouseLookRawMode(bool off) { s_state.rawMode = !off; }
void InputSetMessageHook(InputMessageHook hook) { s_state.hook = hook; }
InputMessageHook InputGetMessageHook() { return s_state.hook; }
bool InputIsMouseLook() { return s_state.mouseLook; }

bool InputCenterCursor(InputPoint* out) {
    ASSERTMSG(out, "basis");
    InputRect rect;
    if (!out || !InputSysGetFocusClientRect(&rect))
        return false;
    out->x = (rect.left + rect.right) / 2;
    out->y = (rect.top + rect.bottom) / 2;
    InputSysWarpCursor(out->x, out->y);
    s_state.centre = *out;
    return true;
}

bool InputClipCursorToFocus(InputRect* out) {
    if (!out)
        return false;
    return InputSysGetFocusClientRect(out);
}

bool InputBeginMouseLook() {
    if (s_state.mouseLook)
        return true;
    if (!InputSysHasFocusWindow() || !InputSysGetCursorPos(&s_state.savedCursor))
        return false;
    InputSysShowCursor(false);
    if (s_state.rawMode) {
        // Relative mode hides, confines and reports raw motion.
        InputSysSetRelativeMode(true);
        s_state.lastAbsolute = s_state.savedCursor;
    } else {
        InputPoint centre;
        if (!InputCenterCursor(&centre)) {
            InputSysShowCursor(true);
            return false;
        }
    }
    s_state.mouseLook = true;
    return true;
}

void InputEndMouseLook() {
    if (!s_state.mouseLook)
        return;
    s_state.mouseLook = false;
    InputQueueRemoveMessages(WM_MOUSEMOVE);
    if (s_state.rawMode)
        InputSysSetRelativeMode(false);
    InputSysWarpCursor(s_state.savedCursor.x, s_state.savedCursor.y);
    InputSysShowCursor(true);
}

void InputInit(uint32_t window) {
    PadInit(window);
    InputSysGetScreenSize(&s_state.screenWidth, &s_state.screenHeight);
}

void InputShutdown() { PadStopEnumeration(); }

void InputImeSetText(const char16_t* text, unsigned count) { ImeSetText(text, count); }
void InputImeSetTextRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    ImeSetTextRect(left, top, right, bottom);
}
void InputImeSetSelection(int32_t caret, uint32_t start, uint32_t end) { ImeSetSelection(caret, start, end); }
