// The crash dialog and the reporter's message boxes on the owner-drawn
// dialog framework: each of the dialog's items is a control that draws what
// the dialog's rules say it shows, and clicks, keys, typed text and time go
// back to those rules.

#include <atomic>

#include "Core/Basics/Str.h"
#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Dialog/Dialog.h"
#include "Engine/Error/Linux/ErrLinuxDialog.h"
#include "Engine/Input/Ime.h"
#include "Engine/Input/Input.h"

namespace {

constexpr int32_t UNIT = 2;  // pixels per dialog unit
constexpr uint32_t FACE = 0xFFF0F0F0;
constexpr uint32_t INK = 0xFF000000;
constexpr uint32_t GREYED = 0xFFA0A0A0;
constexpr uint32_t BUTTON_FACE = 0xFFE1E1E1;
constexpr uint32_t FRAME = 0xFFADADAD;
constexpr uint32_t ACCENT = 0xFF0078D7;
constexpr uint32_t FIELD = 0xFFFFFFFF;
constexpr uint32_t FIELD_OFF = 0xFFF4F4F4;
// Bounds the line starts DrawField gathers in one paint. Past the limit wrapping stops, and the
// last gathered line runs to the end of the text.
constexpr unsigned MAX_LINES = 4096;
constexpr int32_t PADDING = 4;
constexpr uint32_t LOOP_SLEEP_MS = 10;

// Window id of the box now on screen, 0 when there is none. RunDialog and RunMessageBox store it
// and DialogGetCrashWindow reads it; being atomic, it can be read from a thread other than the one
// running the box.
std::atomic<uint32_t> s_shownWindow{0};

// Divides by ticks per millisecond, so part milliseconds are dropped. Click and Tick both get
// their time from here, which lets the model compare the two.
uint64_t NowMs() { return TimePerfCounterToTicks(TimeGetPerfCounter()) / (TIME_TICKS_PER_SECOND / 1000); }

// The text as shown: '&' marks an access key and is not drawn ("&&" is one '&').
void Displayed(const char* text, TString<char>* out) {
    out->Clear();
    for (const char* p = text; *p; ++p) {
        // A lone '&' is dropped, also at the end of the text, where p[1] is the terminator. Of a
        // pair, the first is stepped over and the second is kept: "Save && &Quit" shows as "Save &
        // Quit".
        if (*p == '&' && p[1] != '&')
            continue;
        if (*p == '&')
            ++p;
        out->AppendChar(*p);
    }
}

// Dialog units to pixels: an item at 10,20 of size 50 by 14 becomes {20, 40, 120, 68}. Right and
// bottom lie just outside the item, as HitTest expects.
WinRect Pixels(const CrashDialogItem& item) {
    return WinRect{item.x * UNIT, item.y * UNIT, (item.x + item.width) * UNIT, (item.y + item.height) * UNIT};
}

bool IsField(CrashItemKind kind) { return kind == CrashItemKind::Edit || kind == CrashItemKind::ReadOnlyEdit; }

// The flags an item of this kind has while it is usable. CCrashItem::Sync switches between this
// set and none.
uint32_t BaseFlags(CrashItemKind kind) {
    switch (kind) {
        case CrashItemKind::Button:
        case CrashItemKind::CheckBox:
            return DIALOG_FLAG_BUTTON | DIALOG_FLAG_TAB_STOP;
        case CrashItemKind::DefaultButton:
            return DIALOG_FLAG_BUTTON | DIALOG_FLAG_TAB_STOP | DIALOG_FLAG_DEFAULT;
        case CrashItemKind::Edit:
        case CrashItemKind::ReadOnlyEdit:
            return DIALOG_FLAG_TAB_STOP;
        default:
            return 0;
    }
}

// One item of the crash dialog.
class CCrashItem final : public DialogControl {
public:
    // The button is built from m_id and m_rect, which the base class has already set by then. It
    // is only a drawing helper: it is not in the dialog's control list, so events reach this item
    // and not the button.
    CCrashItem(const CCrashDialog* model, unsigned index)
        : DialogControl(static_cast<uint32_t>(model->Item(index).id), Pixels(model->Item(index)),
                        BaseFlags(model->Item(index).kind)),
          m_model(model),
          m_index(index),
          m_button(m_id, m_rect, 0, BUTTON_FACE, INK, "") {}

    const CrashDialogItem& Item() const { return m_model->Item(m_index); }

    // Follows the rules: hidden or disabled items take no focus and no press.
    void Sync() {
        const CrashDialogItem& item = Item();
        const uint32_t live = BaseFlags(item.kind);
        // A read-only field stays a tab stop even when disabled, so the keyboard can still rest on
        // it.
        const bool usable = item.visible && (item.enabled || item.kind == CrashItemKind::ReadOnlyEdit);
        // The mask covers only the flags BaseFlags can give, so focus, press and hover on a usable
        // item survive repeated calls.
        SetFlags(usable ? live : 0, DIALOG_FLAG_BUTTON | DIALOG_FLAG_TAB_STOP | DIALOG_FLAG_DEFAULT);
        // CCrashWindow::OnEvent calls Sync after the base class has handled the event. A
        // mouse-down on a disabled item sets the pressed flag, and clearing it here means the
        // mouse-up finds nothing pressed and sends no command.
        if (!usable)
            SetFlags(0, DIALOG_FLAG_FOCUS | DIALOG_FLAG_PRESSED | DIALOG_FLAG_ENTER_TARGET);
    }

    // Only the lower bound is kept here. The upper one depends on how the text wraps, which
    // DrawField knows, so it trims m_scroll at the next paint.
    void Scroll(int lines) {
        m_scroll += lines;
        if (m_scroll < 0)
            m_scroll = 0;
    }

    // Reads the item from the model at each paint, so a changed text or check mark needs no
    // copying into the control, just a repaint.
    void Draw(DialogPaint& paint) override {
        const CrashDialogItem& item = Item();
        if (!item.visible)
            return;
        TString<char> shown;
        Displayed(item.text.Str(), &shown);
        const uint32_t ink = item.enabled ? INK : GREYED;
        switch (item.kind) {
            case CrashItemKind::Static:
                paint.dialog->DrawTextFormat(paint, ink, m_rect, DIALOG_TEXT_WRAP, shown.Str());
                break;
            case CrashItemKind::Button:
            case CrashItemKind::DefaultButton:
                DrawButton(paint, shown.Str(), ink);
                break;
            case CrashItemKind::CheckBox:
                DrawCheckBox(paint, item, shown.Str(), ink);
                break;
            default:
                DrawField(paint, item, shown.Str(), ink);
                break;
        }
    }

private:
    void DrawButton(DialogPaint& paint, const char* text, uint32_t ink) {
        // The size counts the terminating zero, as in DialogDialog::SetControlText.
        m_button.SetData(text, StrLen(text) + 1);
        // A full mask copies the whole flag word, so the helper button draws with this item's
        // focus, press and default state.
        m_button.SetFlags(m_flags, ~0u);
        // A disabled button draws flat, with greyed text.
        if (!Item().enabled) {
            paint.dialog->BlendRect(paint, m_rect, BUTTON_FACE);
            paint.dialog->DrawTextFormat(paint, ink, m_rect, DIALOG_TEXT_CENTER | DIALOG_TEXT_VCENTER, text);
            return;
        }
        m_button.Draw(paint);
    }

    void DrawCheckBox(DialogPaint& paint, const CrashDialogItem& item, const char* text, uint32_t ink) {
        const int32_t size = 14;
        // Centres the 14-pixel box in the item's height: with top 40 and bottom 64 it starts at 40
        // + (24 - 14) / 2 = 45.
        const int32_t top = m_rect.top + (m_rect.bottom - m_rect.top - size) / 2;
        const WinRect box = {m_rect.left, top, m_rect.left + size, top + size};
        paint.dialog->BlendRect(paint, box, FRAME);
        paint.dialog->BlendRect(paint, WinRect{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1},
                                item.enabled ? FIELD : FIELD_OFF);
        // An inset of 4 on each side leaves a 6 by 6 mark inside the 14-pixel box.
        if (item.checked)
            paint.dialog->BlendRect(paint, WinRect{box.left + 4, box.top + 4, box.right - 4, box.bottom - 4}, ink);
        const WinRect label = {m_rect.left + size + 6, m_rect.top, m_rect.right, m_rect.bottom};
        paint.dialog->DrawTextFormat(paint, ink, label, DIALOG_TEXT_VCENTER, text);
    }

    // Draws the frame, wraps the text into a list of line starts, picks the first line to show and
    // draws each visible line on its own. Wrapping is redone at each paint, so no layout is kept
    // between paints.
    void DrawField(DialogPaint& paint, const CrashDialogItem& item, const char* text, uint32_t ink) {
        const bool readOnly = item.kind == CrashItemKind::ReadOnlyEdit;
        const bool live = item.enabled && !readOnly;
        const bool focused = m_flags & DIALOG_FLAG_FOCUS;
        paint.dialog->BlendRect(paint, m_rect, focused || live ? ACCENT : FRAME);
        paint.dialog->BlendRect(paint, WinRect{m_rect.left + 1, m_rect.top + 1, m_rect.right - 1, m_rect.bottom - 1},
                                live ? FIELD : FIELD_OFF);
        const WinRect inner = {m_rect.left + PADDING, m_rect.top + PADDING / 2, m_rect.right - PADDING,
                               m_rect.bottom - PADDING / 2};
        // Format 0 is also what the lines are drawn with below, so the text is measured in the
        // font it appears in.
        const unsigned font = paint.dialog->FontOfFormat(paint, 0);
        const int32_t lineHeight = paint.dialog->FontHeight(font) + 2;
        // Line starts of the wrapped text.
        TArray<const char*> lines;
        for (const char* at = text; *at && lines.Count() < MAX_LINES;) {
            const char* next = paint.dialog->TextNextLine(font, inner.right - inner.left, at);
            // No progress means that not even one character could be taken; stopping here avoids
            // an endless loop.
            if (next == at)
                break;
            lines.Add(at);
            at = next;
        }
        const int fit = lineHeight > 0 ? (inner.bottom - inner.top) / lineHeight : 0;
        const int count = static_cast<int>(lines.Count());
        const int most = count > fit ? count - fit : 0;
        // The notes show their end, where the player types; the details scroll.
        int first = readOnly ? m_scroll : most;
        // Writing the limit back to m_scroll matters: otherwise scrolling far past the end would
        // have to be undone line by line before the view moved up again.
        if (first > most)
            first = m_scroll = most;
        for (int i = 0; i < fit && first + i < count; ++i) {
            const WinRect line = {inner.left, inner.top + i * lineHeight, inner.right, inner.top + (i + 1) * lineHeight};
            const char* start = lines[static_cast<unsigned>(first + i)];
            // A line ends where the next one starts, so the piece can still carry its line break,
            // which the loop below strips before drawing.
            const char* end = first + i + 1 < count ? lines[static_cast<unsigned>(first + i + 1)] : start + StrLen(start);
            TString<char> piece;
            piece.Assign(start, 0, static_cast<unsigned>(end - start));
            while (piece.Length() && (piece.Str()[piece.Length() - 1] == '\n' || piece.Str()[piece.Length() - 1] == '\r'))
                piece.PopChar();
            paint.dialog->DrawTextFormat(paint, ink, line, 0, piece.Str());
        }
    }

    // Borrowed: the item does not free the model, which must outlive it.
    const CCrashDialog* m_model;
    unsigned m_index;
    DialogButton m_button;
    // First line shown in a read-only field; the editable field ignores it and shows its end.
    int m_scroll = 0;
};

// The crash window between the system and the model. Handle sees each event first, and what it
// declines goes to the base dialog, whose clicks come back through OnCommand. After either path
// Sync brings flags, size and picture in line with the model.
class CCrashWindow final : public DialogDialog {
public:
    explicit CCrashWindow(CCrashDialog* model)
        : DialogDialog(model->GetTitle(), CRASH_DIALOG_WIDTH * UNIT, model->GetHeight() * UNIT, true, false, 0),
          m_model(model),
          m_shownHeight(model->GetHeight()) {
        // Added first so that it is drawn beneath the items and HitTest, which searches from the
        // last control back, finds them before it. Its height of 4096 keeps the background covered
        // when the window grows.
        AddControls({MemNew<DialogFill>(MemCategoryGetProgrammerData(),
                                        WinRect{0, 0, CRASH_DIALOG_WIDTH * UNIT, 4096}, FACE)});
        for (unsigned i = 0; i < CRASH_DIALOG_ITEMS; ++i) {
            // The base class owns the item once it is added and deletes it; m_items only keeps a
            // typed pointer.
            m_items[i] = MemNew<CCrashItem>(MemCategoryGetProgrammerData(), model, i);
            AddControls({m_items[i]});
        }
        // AddControls has already given focus to the first tab stop, which may be hidden or
        // disabled. Sync takes it away in that case, and only then can MoveFocus settle on a
        // usable item.
        Sync();
        MoveFocus(false, false);
    }

    // The rules may have changed what the items show and the window's size.
    void Sync() {
        for (CCrashItem* item : m_items)
            item->Sync();
        if (m_model->GetHeight() != m_shownHeight) {
            // Only the change since the last call is applied, so m_shownRise must be updated after
            // this. If the model's rise goes from 0 to 30, the window moves up by 60 pixels.
            const int32_t rise = (m_model->GetRise() - m_shownRise) * UNIT;
            Resize(CRASH_DIALOG_WIDTH * UNIT, m_model->GetHeight() * UNIT);
            MoveBy(0, -rise);
            m_shownHeight = m_model->GetHeight();
            m_shownRise = m_model->GetRise();
        }
        SetRepaint();
    }

    // Control ids are the model's item ids, so the id goes back unchanged.
    void OnCommand(uint32_t id) override {
        m_model->Click(static_cast<int>(id), NowMs());
        Sync();
    }

    // Closing is left to the model. The window goes away when RunDialog's loop sees that the model
    // has ended and returns.
    bool OnMessage(uint32_t message, uint32_t, uint32_t) override {
        if (message != WM_CLOSE)
            return false;
        m_model->Close();
        return true;
    }

    void OnEvent(const OsMsg* msg) override {
        if (!Handle(msg))
            DialogDialog::OnEvent(msg);
        Sync();
    }

private:
    CCrashItem* Find(int id) {
        for (CCrashItem* item : m_items) {
            if (item->Item().id == id)
                return item;
        }
        return nullptr;
    }

    bool NotesFocused() {
        CCrashItem* notes = Find(CRASH_ID_NOTES);
        return notes && (notes->GetFlags() & DIALOG_FLAG_FOCUS);
    }

    // Clears the focus on all controls first, so that just one holds it. The Enter target stays
    // where MoveFocus last put it.
    void Focus(CCrashItem* target) {
        for (unsigned i = 0; i < CountControls(); ++i)
            GetControl(i)->SetFlags(0, DIALOG_FLAG_FOCUS);
        target->SetFlags(DIALOG_FLAG_FOCUS, DIALOG_FLAG_FOCUS);
    }

    bool Handle(const OsMsg* msg) {
        switch (msg->kind) {
            case OS_MSG_CHAR:
                if (NotesFocused()) {
                    char utf8[4];
                    // One 16-bit unit takes at most three bytes in UTF-8, which leaves the fourth
                    // for the terminator: U+20AC becomes E2 82 AC and a zero.
                    const unsigned bytes = StrUtf8EncodeChar(static_cast<char16_t>(msg->a), utf8, sizeof(utf8) - 1);
                    utf8[bytes] = 0;
                    m_model->TypeNotes(utf8);
                }
                return true;
            case OS_MSG_KEY_DOWN:
                return Key(msg->a);
            case OS_MSG_MOUSE_DOWN: {
                // A click into a text field puts the keyboard there.
                DialogControl* hit = HitTest(msg->x, msg->y);
                for (CCrashItem* item : m_items) {
                    // The tab stop flag is missing on hidden and disabled fields, so a click
                    // cannot focus them.
                    if (item == hit && IsField(item->Item().kind) && (item->GetFlags() & DIALOG_FLAG_TAB_STOP))
                        Focus(item);
                }
                // Not claimed, so the base class still sets the pressed state for the control
                // under the mouse.
                return false;
            }
            case OS_MSG_MOUSE_WHEEL:
                // The cast brings back the sign of the wheel movement. A movement of 120 gives -3,
                // three lines towards the start; less than 120 truncates to no movement.
                if (CCrashItem* details = Find(CRASH_ID_DETAILS))
                    details->Scroll(-static_cast<int32_t>(msg->a) / 120 * 3);
                return true;
            default:
                return false;
        }
    }

    // Returns true when the key is used up here; otherwise the base dialog gets it for focus moves
    // and button presses.
    bool Key(uint32_t key) {
        CCrashItem* details = Find(CRASH_ID_DETAILS);
        switch (key) {
            case INPUT_KEY_BACKSPACE:
                if (NotesFocused())
                    m_model->EraseNotesChar();
                return true;
            case INPUT_KEY_ENTER:
            case INPUT_KEY_KEYPAD_ENTER:
                // Away from the notes, Enter belongs to the base dialog, which presses the focused
                // button or the Enter target.
                if (!NotesFocused())
                    return false;
                m_model->TypeNotes("\r\n");
                return true;
            case INPUT_KEY_ESCAPE:
                m_model->Close();
                return true;
            case 26:  // Page Down
                // Paging works on the details wherever the focus is.
                if (details)
                    details->Scroll(10);
                return true;
            case 27:  // Page Up
                if (details)
                    details->Scroll(-10);
                return true;
            // Space ends up here too. With the notes focused the base class finds no focused
            // button to press, and the blank itself arrives as OS_MSG_CHAR.
            default:
                return false;
        }
    }

    CCrashDialog* m_model;
    CCrashItem* m_items[CRASH_DIALOG_ITEMS] = {};
    // Height and rise last applied to the window, in dialog units and not pixels.
    int m_shownHeight;
    int m_shownRise = 0;
};

// A fixed-size message with one button, finished by that button's command or by Escape, which the
// base class does not act on.
class CMessageWindow final : public DialogDialog {
public:
    CMessageWindow(const char* caption, const char* text) : DialogDialog(caption, 480, 180, true, false, 0) {
        AddControls({
            MemNew<DialogFill>(MemCategoryGetProgrammerData(), WinRect{0, 0, 480, 180}, FACE),
            MemNew<DialogText>(MemCategoryGetProgrammerData(), WinRect{16, 16, 464, 124}, INK, DIALOG_TEXT_WRAP, text),
            MemNew<DialogButton>(MemCategoryGetProgrammerData(), 1u, WinRect{190, 136, 290, 164}, DIALOG_FLAG_DEFAULT,
                                 BUTTON_FACE, INK, "OK"),
        });
    }
    void OnCommand(uint32_t id) override {
        if (id == 1)
            SetDone();
    }
    void OnEvent(const OsMsg* msg) override {
        if (msg->kind == OS_MSG_KEY_DOWN && msg->a == INPUT_KEY_ESCAPE)
            SetDone();
        else
            DialogDialog::OnEvent(msg);
    }
};

// Blocks until the box is finished or the message pump reports an end. False means that nothing
// was shown, for want of a display or a window.
bool RunMessageBox(const char* caption, const char* text) {
    if (!WinHasDisplay())
        return false;
    TString<char> shown;
    Displayed(text, &shown);
    CMessageWindow box(caption, shown.Str());
    if (!box.IsOpen())
        return false;
    s_shownWindow.store(box.GetWindowId(), std::memory_order_release);
    while (!box.IsDone() && WinPumpMessage(false))
        ThreadSleep(LOOP_SLEEP_MS);
    // Zero even when a crash window is still open behind the box, which is why RunDialog stores
    // its own id again afterwards.
    s_shownWindow.store(0, std::memory_order_release);
    return true;
}

// Runs the crash window until the model ends or the window is gone. False means it could not be
// shown, and the model has then not been touched by the loop.
bool RunDialog(CCrashDialog* model) {
    if (!WinHasDisplay())
        return false;
    CCrashWindow window(model);
    if (!window.IsOpen())
        return false;
    ImeEnable();
    s_shownWindow.store(window.GetWindowId(), std::memory_order_release);
    TString<char> message;
    // The rules' timer runs every turn of the loop: the send countdown.
    while (!model->HasEnded() && window.HasWindow()) {
        WinPumpMessage(false);
        model->Tick(NowMs());
        // After the pump and the tick, so that changes from both show in the same turn.
        window.Sync();
        // Takes the model's waiting messages one by one. RunMessageBox has its own loop, which
        // does not call Tick, so the model gets no time while a box is up.
        while (model->TakeMessage(&message)) {
            RunMessageBox(model->GetTitle(), message.Str());
            s_shownWindow.store(window.GetWindowId(), std::memory_order_release);
        }
        ThreadSleep(LOOP_SLEEP_MS);
    }
    s_shownWindow.store(0, std::memory_order_release);
    ImeDisable();
    // The window can vanish without the model hearing of it; closing the model here tells it that
    // the dialog is over.
    if (!model->HasEnded())
        model->Close();
    return true;
}

constexpr CrashDialogFrontEnd s_frontEnd = {&RunDialog, &RunMessageBox};

}  // namespace

const CrashDialogFrontEnd* DialogGetCrashFrontEnd() { return &s_frontEnd; }

// The acquire load pairs with the release stores made around each box.
uint32_t DialogGetCrashWindow() { return s_shownWindow.load(std::memory_order_acquire); }
