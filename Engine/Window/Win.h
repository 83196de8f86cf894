#pragma once
// Small windows of the program's own, drawn by the program into a 24-bit
// canvas (3 bytes per pixel: blue, green, red; rows top-down) without the
// game's renderer: message boxes, the diagnostic utility's window, the
// launcher's dialogs. Each window belongs to an owner derived from
// WinWindow, which hears the window's messages as translated input records
// (keys, mouse, timer, close) and paints the canvas when asked.
//
// The windows are SDL windows; their canvas reaches the screen through a
// streaming texture, and text is drawn with SDL2_ttf in a font that
// fontconfig finds. Single-threaded: the thread that creates the windows
// pumps them, except WinPostMessage.

#include <cstdint>

#include "Core/Collections/Array.h"

struct OsMsg;
struct WinWindowSlot;

struct WinSize {
    int32_t width, height;
};
struct WinRect {
    int32_t left, top, right, bottom;
};

// Text flags of WinDrawText.
constexpr uint32_t WIN_TEXT_CENTER = 0x01;
constexpr uint32_t WIN_TEXT_RIGHT = 0x02;
constexpr uint32_t WIN_TEXT_VCENTER = 0x04;
constexpr uint32_t WIN_TEXT_BOTTOM = 0x08;
constexpr uint32_t WIN_TEXT_WRAP = 0x10;

// The face colour of a plain window's canvas.
constexpr uint32_t WIN_BUTTON_FACE = 0xF0F0F0;

class WinWindow {
public:
    WinWindow(const WinWindow&) = delete;
    WinWindow& operator=(const WinWindow&) = delete;
    // Frees the slot: bitmap, fonts, the window if it is still there.
    virtual ~WinWindow();

    // Called by the pump when no message is waiting.
    virtual void OnIdle() {}
    // A message of this window before its translation; true handles it
    // (no record, no default processing such as the close of WM_CLOSE).
    virtual bool OnMessage(uint32_t message, uint32_t wParam, uint32_t lParam) {
        (void)message;
        (void)wParam;
        (void)lParam;
        return false;
    }
    // A translated message of this window.
    virtual void OnEvent(const OsMsg* msg) { (void)msg; }
    // Paints the canvas of a plain window: 3 bytes per pixel, width pixels a row.
    virtual void OnPaint(uint8_t* bits, unsigned width) {
        (void)bits;
        (void)width;
    }

    // Creates the window, centred on the screen, with a client area of the
    // size rounded up to multiples of 4. title is UTF-8. False when there is
    // no video to show it on.
    bool Create(const char* title, int32_t width, int32_t height, bool systemMenu, bool layered, uint32_t parent);
    // Destroys the window; the slot stays with its owner.
    void Destroy();
    bool HasWindow() const;
    // Whether the player can see the window: a driver that shows windows
    // mapped it, the system drew it since, and it is neither hidden nor
    // minimised.
    bool IsShown() const;
    // The system's id of the window, 0 once it is gone.
    uint32_t GetWindowId() const;
    int32_t GetWidth() const;
    int32_t GetHeight() const;
    void SetTitle(const char* title);
    // A new client size (rounded up to multiples of 4) and a move of the
    // window by (dx, dy) pixels, kept on the screen's positive side.
    void Resize(int32_t width, int32_t height);
    void MoveBy(int32_t dx, int32_t dy);

    // A font of the given height (negative: character height) in pixels;
    // its index.
    unsigned AddFont(int32_t height, bool bold, bool underline);
    // Only while painting: draws one line of text (colour 0xRRGGBB) into the
    // rectangle with the flags; *next is set behind the drawn part (past
    // following spaces and one line end). Outside painting, or with a bad
    // font, nothing is drawn and *next is the text.
    void DrawText(unsigned font, uint32_t colour, const WinRect& rect, uint32_t flags, const char* text,
                  const char** next);
    // Only while painting: the width of the text in pixels (0 otherwise).
    int32_t TextWidth(unsigned font, const char* text);
    // Where the next line of wrapped text starts: behind the part of the text
    // that fits the width (cut as DrawText cuts it), its spaces and one line end.
    const char* TextNextLine(unsigned font, int32_t width, const char* text);
    int32_t FontHeight(unsigned font) const;
    // 0 unless both text classes are set; else 1 up to 11 pixels, 2 to 17, 3 above.
    unsigned FontSizeClass(unsigned font) const;

    // Paints now.
    void Repaint();
    // A timer that arrives as OS_MSG_TIMER every milliseconds.
    void SetTimer(uint32_t milliseconds);
    void KillTimer();
    // The canvas as last painted (tests and screenshots): 3 bytes a pixel.
    const uint8_t* GetCanvas() const;
    // The 32-bit pixels (ARGB) of a layered window, shown with their alpha.
    void SetLayeredPixels(const uint32_t* pixels);

protected:
    WinWindow() = default;

private:
    friend struct WinAccess;
    WinWindowSlot* Slot() const;
    unsigned m_slot = ~0u;
};

// One step of the pump: false when no window is left. With nothing waiting,
// every window's OnIdle runs and, without wait, true is returned; otherwise
// one message is taken and dispatched.
bool WinPumpMessage(bool wait);
// Any thread: a message for a window's owner (through the pump).
bool WinPostMessage(uint32_t window, uint32_t message, uint32_t wParam, uint32_t lParam);
// True when windows can be seen: a video driver that shows windows (x11,
// wayland) opens. With a display named (DISPLAY, WAYLAND_DISPLAY) and no
// driver chosen (SDL_VIDEODRIVER), only that display's drivers are tried.
bool WinHasDisplay();
// Opens the video on a display that shows windows and keeps it open until
// the matching WinCloseDisplay, whatever windows come and go, so that a
// launch starts the video once. False, with WinGetDisplayError saying why,
// when no such display opens.
bool WinOpenDisplay();
void WinCloseDisplay();
// Why the video last failed to open on a display (UTF-8; empty: it did not).
const char* WinGetDisplayError();
// At the end of a thread of the program's own that called SDL: SDL's state
// for the thread (its error text) goes with it.
void WinSdlThreadEnd();
// Live windows.
unsigned WinCountWindows();
// The slot table's size (tests: it is released with the last window).
unsigned WinCountSlots();
// The owner of a window id, or null.
WinWindow* WinFindOwner(uint32_t window);
// The text classes that decide line breaking and the size class: the
// system's code-page kind and the user's interface language class (0: none).
void WinSetTextClasses(int codePageKind, int uiLanguageClass);

// The coverage (0 to 255 a pixel, rows top-down) of a text drawn white on
// black in the sans-serif face of the height; false for a text without extent.
bool WinTextCoverage(const char* text, int32_t height, bool bold, int32_t* width, int32_t* rows,
                     TArray<uint8_t>* coverage);

// The default client size of the program's small windows: {512, 360}.
const WinSize* WindowGetDefaultSize();
// A rectangle of the size centred on `around` and kept inside {0, 0, bound}.
WinRect* WindowCenterRect(WinRect* out, const WinRect& around, const WinSize& size, const WinSize& bound);
