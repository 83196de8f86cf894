#pragma once
// Dialogs the program draws itself, pixel by pixel, into the canvas of a
// program window: an ordered list of controls, drawn in order (later ones on
// top), a keyboard focus that Tab and the arrows move, a pointer that presses
// and hovers, and a command with the control's id when a control is clicked.
//
// Colours are 0xAARRGGBB; drawing a colour blends every channel:
// new = (colour × alpha + old × (255 − alpha) + 128) / 255. A dialog lives on
// its creator's thread; modal use is the creator's loop of pump and test.

#include <cstdint>
#include <initializer_list>

#include "Core/Collections/Array.h"
#include "Engine/Window/Win.h"

class DialogDialog;

// Control state flags.
constexpr uint32_t DIALOG_FLAG_BUTTON = 0x01;
constexpr uint32_t DIALOG_FLAG_SECOND = 0x02;  // the message box's second button
constexpr uint32_t DIALOG_FLAG_DEFAULT = 0x04;
constexpr uint32_t DIALOG_FLAG_FOLLOWS_MOUSE = 0x08;
constexpr uint32_t DIALOG_FLAG_TAB_STOP = 0x10;
constexpr uint32_t DIALOG_FLAG_ENTER_TARGET = 0x20;
constexpr uint32_t DIALOG_FLAG_PRESSED = 0x40;
constexpr uint32_t DIALOG_FLAG_FOCUS = 0x80;
constexpr uint32_t DIALOG_FLAG_HOVER = 0x100;

// Text format flags.
constexpr uint32_t DIALOG_TEXT_CENTER = 0x01;
constexpr uint32_t DIALOG_TEXT_RIGHT = 0x02;
constexpr uint32_t DIALOG_TEXT_VCENTER = 0x04;
constexpr uint32_t DIALOG_TEXT_BOTTOM = 0x08;
constexpr uint32_t DIALOG_TEXT_WRAP = 0x10;
constexpr uint32_t DIALOG_TEXT_BOLD = 0x20;
constexpr uint32_t DIALOG_TEXT_UNDERLINE = 0x40;
constexpr uint32_t DIALOG_TEXT_LARGER = 0x80;
constexpr uint32_t DIALOG_TEXT_LARGEST = 0x100;

constexpr unsigned DIALOG_FONTS = 9;
constexpr uint32_t DIALOG_HOVER_MS = 500;
constexpr uint32_t DIALOG_PROGRESS_FULL = 4096;

// What a control draws with: the canvas while painting.
struct DialogPaint {
    uint8_t* bits;
    unsigned rowWidth;
    unsigned fonts[DIALOG_FONTS];
    DialogDialog* dialog;
};

class DialogControl {
public:
    DialogControl(uint32_t id, const WinRect& rect, uint32_t flags);
    virtual ~DialogControl() = default;
    DialogControl(const DialogControl&) = delete;
    DialogControl& operator=(const DialogControl&) = delete;

    virtual void Draw(DialogPaint& paint) = 0;

    // Replaces the data (size 0 frees it).
    void SetData(const void* bytes, uint32_t size);
    // flags = (value & mask) | (flags & ~mask).
    void SetFlags(uint32_t value, uint32_t mask) { m_flags = (value & mask) | (m_flags & ~mask); }
    uint32_t GetFlags() const { return m_flags; }
    uint32_t GetId() const { return m_id; }
    const WinRect& GetRect() const { return m_rect; }
    const uint8_t* GetData() const { return m_data.Data(); }
    uint32_t GetDataSize() const { return m_data.Count(); }
    // The data as text (UTF-8), "" when empty.
    const char* GetText() const;

protected:
    TArray<uint8_t> m_data;
    uint32_t m_flags;
    uint32_t m_id;
    WinRect m_rect;
    int32_t m_width;
    int32_t m_height;
};

class DialogFill : public DialogControl {
public:
    DialogFill(const WinRect& rect, uint32_t colour);
    void Draw(DialogPaint& paint) override;

private:
    uint32_t m_colour;
};

// A 2-pixel border inside the rectangle.
class DialogFrame : public DialogControl {
public:
    DialogFrame(const WinRect& rect, uint32_t colour);
    void Draw(DialogPaint& paint) override;

private:
    uint32_t m_colour;
};

class DialogButton : public DialogControl {
public:
    // flags are ORed with button and tab stop (and follows-mouse in message boxes).
    DialogButton(uint32_t id, const WinRect& rect, uint32_t flags, uint32_t face, uint32_t textColour, const char* text);
    void Draw(DialogPaint& paint) override;

private:
    uint32_t m_face;
    uint32_t m_textColour;
};

class DialogText : public DialogControl {
public:
    DialogText(const WinRect& rect, uint32_t colour, uint32_t format, const char* text);
    void Draw(DialogPaint& paint) override;

private:
    uint32_t m_colour;
    uint32_t m_format;
};

// Underlined text that follows the mouse and can be pressed like a button.
class DialogLink : public DialogControl {
public:
    DialogLink(uint32_t id, const WinRect& rect, uint32_t colour, uint32_t hoverColour, uint32_t format,
               const char* text);
    void Draw(DialogPaint& paint) override;

private:
    uint32_t m_colour;
    uint32_t m_hoverColour;
    uint32_t m_format;
};

// A picture of BC1 blocks, kept compressed in the program.
struct DialogImageDesc {
    uint32_t width;
    uint32_t height;
    uint32_t compressedBytes;
    const void* compressed;
    uint32_t bytes;
};

// Tiles the picture over its rectangle.
class DialogImage : public DialogControl {
public:
    DialogImage(const WinRect& rect, const DialogImageDesc& image);
    void Draw(DialogPaint& paint) override;
    bool IsValid() const { return m_valid; }

private:
    uint32_t m_blocksWide;
    uint32_t m_blocksHigh;
    bool m_valid;
};

// Copies its colours along every row (no blending); at least one colour.
class DialogPattern : public DialogControl {
public:
    DialogPattern(const WinRect& rect, const uint32_t* colours, unsigned count);
    void Draw(DialogPaint& paint) override;
};

// Blends the colour over the left value / 4096 of the rectangle.
class DialogProgress : public DialogControl {
public:
    DialogProgress(const WinRect& rect, uint32_t colour, uint32_t value);
    void Draw(DialogPaint& paint) override;

private:
    uint32_t m_colour;
};

class DialogDialog : public WinWindow {
public:
    // messageBoxStyle: the message box's dialogs, which have no device-arrival
    // operation and whose buttons also follow the mouse.
    DialogDialog(const char* title, int32_t width, int32_t height, bool systemMenu, bool layered, uint32_t parent,
                 bool messageBoxStyle = false);
    ~DialogDialog() override;

    bool IsOpen() const { return m_open; }
    bool IsMessageBoxStyle() const { return m_messageBoxStyle; }

    // Appends the controls in drawing order and owns them; then gives the
    // first focus.
    void AddControls(std::initializer_list<DialogControl*> controls);
    // The first control whose flags & mask equal value.
    DialogControl* FindControl(uint32_t mask, uint32_t value);
    // The last control whose rectangle holds the point.
    DialogControl* HitTest(int32_t x, int32_t y);
    void SetControlData(uint32_t id, const void* bytes, uint32_t size);
    void SetControlText(uint32_t id, const char* text);
    // Moves the keyboard focus (move false: keeps it, or gives the first).
    void MoveFocus(bool move, bool backward);
    unsigned CountControls() const { return m_controls.Count(); }
    DialogControl* GetControl(unsigned index) { return m_controls[index]; }

    // A pixel of the canvas while painting.
    uint8_t* CanvasPixel(int32_t x, int32_t y, unsigned* rowWidth);
    bool NeedsRepaint() const { return m_repaint; }
    void SetRepaint() { m_repaint = true; }
    bool IsDone() const { return m_done; }
    void SetDone() { m_done = true; }

    // Drawing helpers for controls.
    void BlendRect(DialogPaint& paint, const WinRect& rect, uint32_t colour);
    void DrawTextFormat(DialogPaint& paint, uint32_t colour, const WinRect& rect, uint32_t format, const char* text);
    unsigned FontOfFormat(const DialogPaint& paint, uint32_t format) const;

    void OnIdle() override;
    void OnEvent(const OsMsg* msg) override;
    void OnPaint(uint8_t* bits, unsigned width) override;
    virtual void OnDeviceArrival() {}
    virtual void OnCommand(uint32_t id) { (void)id; }

private:
    void Press(DialogControl* control);
    void Click(DialogControl* control);
    void OnKeyDown(uint32_t key);
    void OnMouseMove(int32_t x, int32_t y);
    void OnHoverTimer();

    DialogPaint m_paint;
    TArray<DialogControl*> m_controls{64};
    bool m_repaint = true;
    bool m_done = false;
    bool m_open = false;
    bool m_messageBoxStyle;
};

// The crash reporter's dialog and message boxes drawn by this framework
// (registered with CrashSetDialogFrontEnd by the program), and the window id
// of the one shown now, 0 when none (tests drive it).
struct CrashDialogFrontEnd;
const CrashDialogFrontEnd* DialogGetCrashFrontEnd();
uint32_t DialogGetCrashWindow();

// Builds the dialog's picture of the archive error: 512 × 360 pixels.
const DialogImageDesc* DialogGetBuiltInPicture();
// The archive error dialog: shows the message until its button is used or
// the window is gone. False when it could not be shown (no display).
bool DialogShowError(const char* title, const char* buttonText, const char* message);
