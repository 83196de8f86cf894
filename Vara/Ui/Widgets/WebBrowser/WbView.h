#pragma once
// The in-game web view: one browser view of the game's in-game web context
// drawn as a frame's content, with the mouse, keys and input method handed
// to the page, the game's page functions bound on it (item tooltips, item
// menus, the character preview, the store's tabs, loading and error
// indicators), the script modules "vl2/datastore", "vl2/environment",
// "vl2/player", "vl2/services", "vl2/ui/dialog" and "vl2/ui/tooltip"
// registered on it, and the page's crashes survived by reloading. The web view dialog (dialog 2)
// shows one under an address panel. Client context thread only.
//
// What a view loads is the web layer's rule: coui:// pages, about:blank and
// the https hosts the context allows; any other address (file:, javascript:,
// data:, plain words) is refused and loads nothing, the view showing the
// refusal as a failed load.

#include <cstdint>

#include "Engine/Frame/Frame.h"

class IWebBrowser;
namespace VaraWeb {
class CBrowserBindings;
}

enum WbViewChild : uint32_t {
    WB_VIEW_CHILD_ERROR = 0,
    WB_VIEW_CHILD_TOOLTIP = 1,
    WB_VIEW_CHILD_LOADING_ANIMATION = 3,
    WB_VIEW_CHILD_LOADING_TEXT = 4,
    WB_VIEW_CHILD_CHARACTER = 5,
    WB_VIEW_CHILD_CONTEXT_MENU = 6,
    WB_VIEW_CHILD_IME_CANDIDATES = 7,
    WB_VIEW_CHILD_IME_COMPOSITION = 8,
};

enum WbViewTimer : uint32_t {
    WB_VIEW_TIMER_LOADING = 0,  // the loading indicator shows after 0.4 s
    WB_VIEW_TIMER_IME = 1,      // every 0.5 s while focused
    WB_VIEW_TIMER_CRASHES = 2,  // 10 s after the last crash the count restarts
};

constexpr float WB_VIEW_LOADING_DELAY = 0.4f;
constexpr float WB_VIEW_CRASH_WINDOW = 10;
// Crashes within the window that still reload the page.
constexpr uint32_t WB_VIEW_CRASH_RELOADS = 6;
constexpr uint32_t WB_VIEW_BROWSER_SIDE = 1024;
constexpr float WB_VIEW_DEFAULT_SIDE = 400;
constexpr uint32_t WB_VIEW_LOADING_TEXT = 300323;

// The view's state bits that tests and tools read.
enum WbViewFlags : uint32_t {
    WB_VIEW_FLAG_COMPOSING = 0x02,
    WB_VIEW_FLAG_IME_ACTIVE = 0x04,
    WB_VIEW_FLAG_INTERIM = 0x08,
    WB_VIEW_FLAG_CONVERSION = 0x10,
    WB_VIEW_FLAG_IME_WANTED = 0x20,
    WB_VIEW_FLAG_FOCUS_WANTED = 0x40,
};

void WbViewProc(const FrameMsgHeader* hdr, void* in, void* out);

// Loads an address into the view; false for one the web layer refuses (the
// view then shows the refusal) or without a view. An empty address keeps
// the page.
bool WbViewNavigate(uint32_t frameId, const char16_t* address);
// The session GUID (16 bytes) goes to the view's page bindings as it is.
void WbBrowserSetSessionId(uint32_t frameId, const uint8_t* sessionId);

// The view's parts, or null / 0 for a frame that is none.
IWebBrowser* WbViewGetBrowser(uint32_t frameId);
VaraWeb::CBrowserBindings* WbViewGetBindings(uint32_t frameId);
uint32_t WbViewGetCrashCount(uint32_t frameId);
uint32_t WbViewGetFlags(uint32_t frameId);
// The address the view shows now ("about:blank" before any page).
const char* WbViewGetUrl(uint32_t frameId);
// The selection last sent to the input method: (caret, start, end).
void WbViewGetImeSelection(uint32_t frameId, int32_t* caret, uint32_t* start, uint32_t* end);

// ---- the web view dialog ----

// The dialog manager's slot that opens (or toggles) it as dialog 2.
constexpr uint32_t WB_DIALOG_SLOT = 108;
constexpr uint32_t WB_DIALOG_ID = 2;

enum WbDialogChild : uint32_t {
    WB_DIALOG_CHILD_ADDRESS = 0,
    WB_DIALOG_CHILD_VIEW = 1,
};
constexpr float WB_DIALOG_WIDTH = 700, WB_DIALOG_HEIGHT = 600;
constexpr float WB_DIALOG_MIN_WIDTH = 400, WB_DIALOG_MIN_HEIGHT = 300;

// The game-wide message the dialog listens for (and takes no action on).
constexpr uint32_t WB_DIALOG_MSG_GAME = 0x1000001A;

// The page proc of dialog 2: the address panel over the view; the panel's
// GO navigates the view. It holds dialog 2 while it stands, keeps at least
// 400 x 300 when resized, and goes when the world's events go.
void WbDialogProc(const FrameMsgHeader* hdr, void* in, void* out);
