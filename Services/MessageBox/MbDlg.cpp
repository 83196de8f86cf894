/*
 * Shows a modal box with one or two buttons and waits until it is answered or its window goes
 * away. Both entry points convert their UTF-16 texts to UTF-8, open a CMbDialog, fill it with
 * controls and run the message loop until OnCommand marks the dialog done or the pump stops. When
 * there is no display or the window fails to open, the texts are reported instead and the call
 * returns at once. The id of the window in its loop is published in an atomic for
 * MbGetShownWindow.
 */
#include "Services/MessageBox/MbDlg.h"

#include <atomic>

#include "Core/Basics/Str.h"
#include "Core/Basics/String.h"
#include "Core/Platform/Common/Console.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Dialog/Dialog.h"
#include "Services/Url/Url.h"

namespace {

constexpr uint32_t MB_FACE = 0xFFECE9D8;
constexpr uint32_t MB_TEXT = 0xFF000000;
constexpr uint32_t MB_LINK = 0xFF003399;
constexpr uint32_t MB_LINK_HOVER = 0xFFFF3300;
constexpr unsigned MB_URL_CHARS = 260;
// The controls are created with these ids and OnCommand tells them apart by the same values, so
// they must stay distinct.
constexpr uint32_t ID_LINK = 1;
constexpr uint32_t ID_FIRST = 2;
constexpr uint32_t ID_SECOND = 3;

std::atomic<uint32_t> s_shown{0};

class CMbDialog : public DialogDialog {
public:
    CMbDialog(const char* title, unsigned urlId, uint32_t parent)
        : DialogDialog(title, MB_WIDTH, MB_HEIGHT, false, false, parent, true), m_urlId(urlId) {}

    // The link opens its page and leaves the box up; either button records the answer and ends the
    // box.
    void OnCommand(uint32_t id) override {
        if (id == ID_LINK) {
            // A game window would first step aside for the desktop here;
            // the boxes are shown before one exists.
            UrlOpen(m_urlId);
            return;
        }
        if (id == ID_FIRST || id == ID_SECOND) {
            m_answer = id == ID_FIRST;
            Destroy();
            SetDone();
        }
    }
    bool Answer() const { return m_answer; }

private:
    unsigned m_urlId;
    // Starts false, so a window that goes away without a button press counts as a refusal in
    // MbAsk.
    bool m_answer = false;
};

// Owns the converted text. The pointer from Str is good only while the object lives, which is why
// the callers keep these as locals for the whole modal loop.
struct Utf8 {
    explicit Utf8(const char16_t* text) { value.AssignToUtf8(text ? text : u""); }
    const char* Str() const { return value.Str(); }
    TString<char> value;
};

DialogControl* Fill() { return MemNew<DialogFill>(MemCategoryGetUIAssets(), WinRect{0, 0, MB_WIDTH, MB_HEIGHT}, MB_FACE); }

DialogControl* Text(const WinRect& rect, const char* text) {
    return MemNew<DialogText>(MemCategoryGetUIAssets(), rect, MB_TEXT, DIALOG_TEXT_WRAP, text);
}

DialogControl* Button(uint32_t id, const WinRect& rect, uint32_t flags, const char* text) {
    return MemNew<DialogButton>(MemCategoryGetUIAssets(), id, rect, flags | DIALOG_FLAG_FOLLOWS_MOUSE, MB_FACE, MB_TEXT,
                                text);
}

// A box without a page to point to has no link (null: the dialog skips it).
DialogControl* Link(const WinRect& rect, unsigned urlId) {
    if (urlId == URL_ID_NONE)
        return nullptr;
    char url[MB_URL_CHARS];
    // This text is only handed to the control; a click opens the page through the dialog's
    // m_urlId, so both must come from the same urlId.
    UrlGet(urlId, MB_URL_CHARS, url);
    return MemNew<DialogLink>(MemCategoryGetUIAssets(), ID_LINK, rect, MB_LINK, MB_LINK_HOVER, 0u, url);
}

void RunModal(CMbDialog& dialog) {
    s_shown.store(dialog.GetWindowId(), std::memory_order_release);
    // The body is empty because the pump in the condition does the work. A false return from it
    // ends the loop too, with the answer left as it was.
    while (!dialog.IsDone() && WinPumpMessage(true)) {
    }
    s_shown.store(0, std::memory_order_release);
}

// Without a display: the texts go to the standard error and the log.
void Report(const char* title, const char* message, const char* message2) {
    TString<char> line;
    line.Printf("%s: %s", title, message);
    // MbShow passes null here and MbAsk may pass an empty text; neither should leave a trailing
    // space.
    if (message2 && message2[0])
        line.AppendPrintf(" %s", message2);
    // The line goes through %s, so a percent sign in a message is not read as a format.
    LogPrintfA(LOG_ERROR, "Message box without a display: %s", line.Str());
    ConsoleLine(CONSOLE_ERROR, "%s", line.Str());
}

}  // namespace

void MbShow(const char16_t* title, const char16_t* message, const char16_t* buttonText, unsigned urlId,
            uint32_t parent) {
    const Utf8 title8(title);
    const Utf8 message8(message);
    const Utf8 button8(buttonText);
    if (!WinHasDisplay()) {
        Report(title8.Str(), message8.Str(), nullptr);
        return;
    }
    CMbDialog dialog(title8.Str(), urlId, parent);
    if (!dialog.IsOpen()) {
        Report(title8.Str(), message8.Str(), nullptr);
        return;
    }
    // The button spans 262 to 338, which centres it on 300, half of MB_WIDTH. The link sits
    // directly below the text, from 128 to 144.
    dialog.AddControls({
        Fill(),
        Text(WinRect{16, 16, 584, 128}, message8.Str()),
        Button(ID_FIRST, WinRect{262, 167, 338, 190}, DIALOG_FLAG_DEFAULT, button8.Str()),
        Link(WinRect{16, 128, 584, 144}, urlId),
    });
    RunModal(dialog);
}

bool MbAsk(const char16_t* title, const char16_t* message, const char16_t* message2, const char16_t* button1,
           const char16_t* button2, unsigned urlId, uint32_t parent) {
    const Utf8 title8(title);
    const Utf8 message8(message);
    const Utf8 second8(message2);
    const Utf8 button18(button1);
    const Utf8 button28(button2);
    if (!WinHasDisplay()) {
        Report(title8.Str(), message8.Str(), second8.Str());
        return false;
    }
    CMbDialog dialog(title8.Str(), urlId, parent);
    if (!dialog.IsOpen()) {
        Report(title8.Str(), message8.Str(), second8.Str());
        return false;
    }
    // The buttons span 220 to 296 and 304 to 380, a pair centred on 300 with a gap of 8. The link
    // fills the strip between the two texts.
    dialog.AddControls({
        Fill(),
        Text(WinRect{16, 16, 584, 96}, message8.Str()),
        Text(WinRect{16, 128, 584, 144}, second8.Str()),
        Button(ID_FIRST, WinRect{220, 167, 296, 190}, DIALOG_FLAG_DEFAULT, button18.Str()),
        Button(ID_SECOND, WinRect{304, 167, 380, 190}, DIALOG_FLAG_SECOND, button28.Str()),
        Link(WinRect{16, 96, 584, 128}, urlId),
    });
    RunModal(dialog);
    return dialog.Answer();
}

uint32_t MbGetShownWindow() { return s_shown.load(std::memory_order_acquire); }
