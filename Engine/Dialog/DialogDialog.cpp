/*
 * Runs an owner-drawn dialog whose controls sit in one list, drawn from first to last and
 * hit-tested from last to first. OnEvent turns input into control flags for focus, press, hover
 * and Enter target, and a press followed by a release on the same control calls OnCommand, which
 * derived dialogs answer. Changes only set m_repaint, and OnIdle turns that into a Repaint. During
 * OnPaint the pixel buffer is lent to the controls through m_paint, which BlendRect and
 * CanvasPixel write through, so neither works outside a paint.
 */
#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Dialog/Dialog.h"
#include "Engine/Input/Input.h"

namespace {

// Indexed by size as FontOfFormat counts it: normal, larger, largest.
constexpr int32_t s_fontHeights[3] = {-15, -18, -22};

}  // namespace

DialogDialog::DialogDialog(const char* title, int32_t width, int32_t height, bool systemMenu, bool layered,
                           uint32_t parent, bool messageBoxStyle)
    : m_paint{}, m_messageBoxStyle(messageBoxStyle) {
    // Failure is only recorded in m_open, so callers check IsOpen before running the dialog.
    m_open = Create(title, width, height, systemMenu, layered, parent);
    m_paint.dialog = this;
    for (unsigned size = 0; size < 3; ++size) {
        // Three slots per size, in the order plain, bold, underlined. FontOfFormat relies on this
        // layout: larger bold is 1 * 3 + 1 = slot 4.
        m_paint.fonts[size * 3 + 0] = AddFont(s_fontHeights[size], false, false);
        m_paint.fonts[size * 3 + 1] = AddFont(s_fontHeights[size], true, false);
        m_paint.fonts[size * 3 + 2] = AddFont(s_fontHeights[size], false, true);
    }
}

DialogDialog::~DialogDialog() {
    // The dialog owns its controls and deletes them in the reverse of the order they were added.
    for (unsigned i = m_controls.Count(); i > 0; --i)
        MemDelete(m_controls[i - 1]);
    m_controls.Free();
}

// Takes ownership of the controls and skips null entries. The order matters: later controls are
// drawn over earlier ones, and Tab follows the same list.
void DialogDialog::AddControls(std::initializer_list<DialogControl*> controls) {
    for (DialogControl* control : controls) {
        if (control)
            m_controls.Add(control);
    }
    MoveFocus(false, false);
}

// Returns the first control whose flags, cut down to mask, equal value exactly; a bit in mask but
// not in value must therefore be clear. A value bit outside mask could match nothing, hence the
// assert.
DialogControl* DialogDialog::FindControl(uint32_t mask, uint32_t value) {
    ASSERT(!(value & ~mask));
    for (DialogControl* control : m_controls) {
        if ((control->GetFlags() & mask) == value)
            return control;
    }
    return nullptr;
}

// Searches backwards because the last control drawn lies on top. Flags are not looked at, so a
// plain background can be the answer too. Right and bottom edges are outside.
DialogControl* DialogDialog::HitTest(int32_t x, int32_t y) {
    for (unsigned i = m_controls.Count(); i > 0; --i) {
        const WinRect& r = m_controls[i - 1]->GetRect();
        if (x >= r.left && y >= r.top && x < r.right && y < r.bottom)
            return m_controls[i - 1];
    }
    return nullptr;
}

void DialogDialog::SetControlData(uint32_t id, const void* bytes, uint32_t size) {
    DialogControl* control = nullptr;
    for (DialogControl* each : m_controls) {
        if (each->GetId() == id) {
            control = each;
            break;
        }
    }
    ASSERT(control);
    // An unknown id changes nothing if execution gets past the assert.
    if (!control)
        return;
    control->SetData(bytes, size);
    m_repaint = true;
}

void DialogDialog::SetControlText(uint32_t id, const char* text) {
    // The size includes the terminating zero; a null text is passed on with size 0.
    SetControlData(id, text, text ? StrLen(text) + 1 : 0);
}

// Finds the new focus in one pass over the list while clearing the old one. Without move it keeps
// the focused control, or takes the first tab stop if there is none. With stops A, B, C and focus
// on B, forward gives C and backward gives A; from C forward, or from A backward, no target is
// found and the search wraps to the other end.
void DialogDialog::MoveFocus(bool move, bool backward) {
    DialogControl* defaultButton = nullptr;
    DialogControl* firstStop = nullptr;
    DialogControl* lastStop = nullptr;
    DialogControl* previousStop = nullptr;
    DialogControl* target = nullptr;
    bool takeNext = false;
    for (DialogControl* control : m_controls) {
        const uint32_t flags = control->GetFlags();
        if ((flags & DIALOG_FLAG_DEFAULT) && !defaultButton)
            defaultButton = control;
        const bool stop = flags & DIALOG_FLAG_TAB_STOP;
        // Has to come before the focus test below, or the focused control would set takeNext and
        // then choose itself.
        if (stop && takeNext && !target) {
            target = control;
            takeNext = false;
        }
        if ((flags & DIALOG_FLAG_FOCUS) && !target && !takeNext) {
            if (!move)
                target = control;
            else if (backward)
                target = previousStop;
            else
                takeNext = true;
        }
        if (stop) {
            if (!firstStop)
                firstStop = control;
            lastStop = control;
            if (!(flags & DIALOG_FLAG_FOCUS))
                previousStop = control;
        }
        // Safe to clear while walking, as the tests above use the copy in flags.
        control->SetFlags(0, DIALOG_FLAG_FOCUS | DIALOG_FLAG_ENTER_TARGET);
    }
    if (!target)
        target = backward ? lastStop : firstStop;
    if (target) {
        target->SetFlags(DIALOG_FLAG_FOCUS, DIALOG_FLAG_FOCUS);
        // Enter goes to the focused button, or to the default button when the focus is on
        // something else, such as a text field.
        if (target->GetFlags() & DIALOG_FLAG_BUTTON)
            target->SetFlags(DIALOG_FLAG_ENTER_TARGET, DIALOG_FLAG_ENTER_TARGET);
        else if (defaultButton)
            defaultButton->SetFlags(DIALOG_FLAG_ENTER_TARGET, DIALOG_FLAG_ENTER_TARGET);
    }
    m_repaint = true;
}

// Address of a pixel at three bytes each; rowWidth counts pixels, not bytes. The coordinates are
// not checked, so the caller must keep them inside the canvas.
uint8_t* DialogDialog::CanvasPixel(int32_t x, int32_t y, unsigned* rowWidth) {
    ASSERTMSG(m_paint.bits, "m_bits");
    if (!m_paint.bits)
        return nullptr;
    if (rowWidth)
        *rowWidth = m_paint.rowWidth;
    return m_paint.bits + (static_cast<size_t>(y) * m_paint.rowWidth + static_cast<size_t>(x)) * 3;
}

void DialogDialog::OnPaint(uint8_t* bits, unsigned width) {
    m_paint.bits = bits;
    m_paint.rowWidth = width;
    for (DialogControl* control : m_controls)
        control->Draw(m_paint);
    // The buffer is only borrowed for this pass; a null pointer makes BlendRect return at once
    // outside it.
    m_paint.bits = nullptr;
    m_paint.rowWidth = 0;
}

void DialogDialog::OnIdle() {
    if (!m_repaint)
        return;
    // Cleared before painting, so a request made during Repaint is kept for the next idle call.
    m_repaint = false;
    Repaint();
}

void DialogDialog::Press(DialogControl* control) {
    if (!control)
        return;
    control->SetFlags(DIALOG_FLAG_PRESSED, DIALOG_FLAG_PRESSED);
    m_repaint = true;
}

// Sends the command only if the release is over the control that was pressed and its id is not 0.
// Releasing elsewhere cancels the press, since the pressed flags are cleared in either case.
void DialogDialog::Click(DialogControl* control) {
    if (control && (control->GetFlags() & DIALOG_FLAG_PRESSED) && control->GetId())
        OnCommand(control->GetId());
    for (DialogControl* each : m_controls)
        each->SetFlags(0, DIALOG_FLAG_PRESSED);
    m_repaint = true;
}

void DialogDialog::OnKeyDown(uint32_t key) {
    switch (key) {
        case INPUT_KEY_ENTER:
        case INPUT_KEY_KEYPAD_ENTER: {
            // Stops a waiting hover timer, which could otherwise move the focus after the key was
            // used.
            KillTimer();
            DialogControl* focused = FindControl(DIALOG_FLAG_FOCUS | DIALOG_FLAG_BUTTON, DIALOG_FLAG_FOCUS | DIALOG_FLAG_BUTTON);
            // Only marks the button as pressed; the command follows when OnEvent sees the key
            // released.
            Press(focused ? focused
                          : FindControl(DIALOG_FLAG_ENTER_TARGET | DIALOG_FLAG_BUTTON,
                                        DIALOG_FLAG_ENTER_TARGET | DIALOG_FLAG_BUTTON));
            return;
        }
        case INPUT_KEY_SPACE:
            KillTimer();
            // Unlike Enter, Space has no fallback when the focus is not on a button.
            Press(FindControl(DIALOG_FLAG_FOCUS | DIALOG_FLAG_BUTTON, DIALOG_FLAG_FOCUS | DIALOG_FLAG_BUTTON));
            return;
        case INPUT_KEY_TAB:
        case INPUT_KEY_DOWN:
        case INPUT_KEY_LEFT:
        case INPUT_KEY_RIGHT:
        case INPUT_KEY_UP: {
            KillTimer();
            // While something is held down the focus stays put.
            if (FindControl(DIALOG_FLAG_PRESSED, DIALOG_FLAG_PRESSED))
                return;
            bool backward = key == INPUT_KEY_LEFT || key == INPUT_KEY_UP;
            if (key == INPUT_KEY_TAB)
                backward = InputIsShiftDown(INPUT_KEY_SHIFT);
            MoveFocus(true, backward);
            return;
        }
        default:
            return;
    }
}

void DialogDialog::OnMouseMove(int32_t x, int32_t y) {
    DialogControl* under = HitTest(x, y);
    if (under && !(under->GetFlags() & DIALOG_FLAG_FOLLOWS_MOUSE))
        under = nullptr;
    // Returning early keeps small movements over the same control from restarting the timer, so
    // focus follows after DIALOG_HOVER_MS on it.
    if (under && (under->GetFlags() & DIALOG_FLAG_HOVER))
        return;
    for (DialogControl* control : m_controls)
        control->SetFlags(0, DIALOG_FLAG_HOVER);
    if (under) {
        under->SetFlags(DIALOG_FLAG_HOVER, DIALOG_FLAG_HOVER);
        SetTimer(DIALOG_HOVER_MS);
    } else {
        KillTimer();
    }
    m_repaint = true;
}

// Gives the focus to the control the mouse has stayed on. The Enter target is not moved, but
// OnKeyDown looks for a focused button first.
void DialogDialog::OnHoverTimer() {
    DialogControl* hovered = FindControl(DIALOG_FLAG_HOVER, DIALOG_FLAG_HOVER);
    KillTimer();
    if (!hovered || (hovered->GetFlags() & DIALOG_FLAG_FOCUS))
        return;
    for (DialogControl* control : m_controls)
        control->SetFlags(0, DIALOG_FLAG_FOCUS);
    hovered->SetFlags(DIALOG_FLAG_FOCUS, DIALOG_FLAG_FOCUS);
    m_repaint = true;
}

void DialogDialog::OnEvent(const OsMsg* msg) {
    switch (msg->kind) {
        case OS_MSG_KEY_DOWN:
            OnKeyDown(msg->a);
            return;
        case OS_MSG_KEY_UP:
            if (msg->a == INPUT_KEY_ENTER || msg->a == INPUT_KEY_KEYPAD_ENTER || msg->a == INPUT_KEY_SPACE) {
                if (DialogControl* pressed = FindControl(DIALOG_FLAG_PRESSED | DIALOG_FLAG_BUTTON,
                                                         DIALOG_FLAG_PRESSED | DIALOG_FLAG_BUTTON))
                    Click(pressed);
            }
            return;
        case OS_MSG_MOUSE_DOWN:
            KillTimer();
            // Presses whatever is hit, button or not; Click later decides whether there is a
            // command to send.
            Press(HitTest(msg->x, msg->y));
            return;
        case OS_MSG_MOUSE_UP:
            Click(HitTest(msg->x, msg->y));
            return;
        case OS_MSG_MOUSE_MOVE:
            OnMouseMove(msg->x, msg->y);
            return;
        case OS_MSG_TIMER:
            OnHoverTimer();
            return;
        case OS_MSG_DEVICE_CHANGE:
            if (msg->a && !m_messageBoxStyle)
                OnDeviceArrival();
            return;
        default:
            return;
    }
}

void DialogDialog::BlendRect(DialogPaint& paint, const WinRect& rect, uint32_t colour) {
    if (!paint.bits)
        return;
    // Clips to the window. A rectangle wholly outside leaves the loops empty, and left must not be
    // negative when it is cast to size_t below.
    const int32_t left = rect.left > 0 ? rect.left : 0;
    const int32_t top = rect.top > 0 ? rect.top : 0;
    const int32_t right = rect.right < GetWidth() ? rect.right : GetWidth();
    const int32_t bottom = rect.bottom < GetHeight() ? rect.bottom : GetHeight();
    const uint32_t alpha = colour >> 24;
    const uint32_t inverse = 255 - alpha;
    const uint32_t blue = (colour & 0xFF) * alpha;
    const uint32_t green = ((colour >> 8) & 0xFF) * alpha;
    const uint32_t red = ((colour >> 16) & 0xFF) * alpha;
    for (int32_t y = top; y < bottom; ++y) {
        uint8_t* pixel = paint.bits + (static_cast<size_t>(y) * paint.rowWidth + static_cast<size_t>(left)) * 3;
        for (int32_t x = left; x < right; ++x, pixel += 3) {
            // Bytes are stored blue, green, red, and adding 128 rounds to the nearest value.
            // Colour 128 at alpha 240 over 255 gives (30720 + 3825 + 128) / 255 = 135; alpha 255
            // gives the colour itself and alpha 0 leaves the pixel unchanged.
            pixel[0] = static_cast<uint8_t>((blue + pixel[0] * inverse + 128) / 255);
            pixel[1] = static_cast<uint8_t>((green + pixel[1] * inverse + 128) / 255);
            pixel[2] = static_cast<uint8_t>((red + pixel[2] * inverse + 128) / 255);
        }
    }
}

// Where flags conflict, largest wins over larger and underline over bold: largest with bold is 2 *
// 3 + 1 = slot 7.
unsigned DialogDialog::FontOfFormat(const DialogPaint& paint, uint32_t format) const {
    const unsigned size = (format & DIALOG_TEXT_LARGEST) ? 2 : (format & DIALOG_TEXT_LARGER) ? 1 : 0;
    const unsigned style = (format & DIALOG_TEXT_UNDERLINE) ? 2 : (format & DIALOG_TEXT_BOLD) ? 1 : 0;
    return paint.fonts[size * 3 + style];
}

void DialogDialog::DrawTextFormat(DialogPaint& paint, uint32_t colour, const WinRect& rect, uint32_t format,
                                  const char* text) {
    const unsigned font = FontOfFormat(paint, format);
    uint32_t flags = 0;
    if (format & DIALOG_TEXT_RIGHT)
        flags |= WIN_TEXT_RIGHT;
    else if (format & DIALOG_TEXT_CENTER)
        flags |= WIN_TEXT_CENTER;
    if (format & DIALOG_TEXT_BOTTOM)
        flags |= WIN_TEXT_BOTTOM;
    else if (format & DIALOG_TEXT_VCENTER)
        flags |= WIN_TEXT_VCENTER;
    // Text takes no alpha; the top byte of the colour is dropped.
    const uint32_t rgb = colour & 0xFFFFFF;
    if (!(format & DIALOG_TEXT_WRAP)) {
        DrawText(font, rgb, rect, flags, text, nullptr);
        return;
    }
    flags |= WIN_TEXT_WRAP;
    const int32_t step = FontHeight(font) + static_cast<int32_t>(FontSizeClass(font));
    WinRect line = rect;
    const char* rest = text;
    // Each call draws one line and moves next to the start of the following one, until the text or
    // the rectangle's height runs out. If next has not moved, nothing more can be placed and the
    // loop stops.
    while (rest && *rest && line.top < rect.bottom) {
        const char* next = rest;
        DrawText(font, rgb, line, flags, rest, &next);
        if (next == rest)
            break;
        rest = next;
        // Moves down by at least one pixel, so the loop reaches the bottom even with a useless
        // font height.
        line.top += step > 0 ? step : 1;
    }
}
