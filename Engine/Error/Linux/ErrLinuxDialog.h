#pragma once
// The crash dialog, shown by the reporter process: its controls, laid out in
// dialog units as the program has always laid them out, and the rules of its
// buttons, its send countdown and its messages. A front end draws it and
// feeds it clicks, keys and time: the program's owner-drawn dialogs, which
// the program registers before it runs as the reporter.

#include <cstdint>

#include "Core/Basics/String.h"

enum CrashDialogId : int {
    CRASH_ID_SEND = 1,
    CRASH_ID_DONT_SEND = 2,
    CRASH_ID_TEXT = 1000,
    CRASH_ID_TEXT2 = 1001,
    CRASH_ID_NOTES_LABEL = 1002,
    CRASH_ID_DETAILS = 1003,
    CRASH_ID_NOTES = 1004,
    CRASH_ID_REPLY = 1005,
    CRASH_ID_SHOW_DETAILS = 1006,
};

enum class CrashItemKind { Static, Button, DefaultButton, CheckBox, Edit, ReadOnlyEdit };

struct CrashDialogItem {
    int id;
    CrashItemKind kind;
    int x, y, width, height;  // dialog units
    bool visible;
    bool enabled;
    bool checked;
    TString<char> text;
};

constexpr unsigned CRASH_DIALOG_ITEMS = 9;
constexpr int CRASH_DIALOG_WIDTH = 420;
constexpr int CRASH_DIALOG_HEIGHT = 122;
constexpr unsigned CRASH_NOTES_CHARS = 512;
constexpr uint32_t CRASH_DIALOG_TIMER_MS = 50;

// Runs the send for the dialog: one at a time.
class ICrashSender {
public:
    virtual void Start(const char* notes, bool includeReply) = 0;
    // -1 while running, 0 when sent, 1 when it failed.
    virtual int Poll() = 0;
    virtual void Cancel() = 0;

protected:
    ~ICrashSender() = default;
};

class CCrashDialog {
public:
    // texts: the twelve dialog texts; report: the details text.
    CCrashDialog(const char* const* texts, const char* title, const char* report, ICrashSender* sender);
    CCrashDialog(const CCrashDialog&) = delete;
    CCrashDialog& operator=(const CCrashDialog&) = delete;

    // A button or the check box was clicked.
    void Click(int id, uint64_t nowMs);
    // The close box (or Escape): ends the dialog with 0; a running send is cancelled.
    void Close();
    // Timer 1, while sending.
    void Tick(uint64_t nowMs);
    bool IsSending() const { return m_timerRunning; }

    // Notes typed by the player, UTF-8; beyond 512 characters nothing is kept.
    void TypeNotes(const char* text);
    void EraseNotesChar();
    const char* GetNotes() const { return m_items[INDEX_NOTES].text.Str(); }

    bool HasEnded() const { return m_ended; }
    int GetResult() const { return m_result; }
    // A message box the dialog wants shown (task-modal, captioned with the title).
    bool TakeMessage(TString<char>* text);

    const CrashDialogItem& Item(unsigned index) const { return m_items[index]; }
    const CrashDialogItem* Find(int id) const;
    const char* GetTitle() const { return m_title.Str(); }
    // The dialog's height in dialog units, and how far it moved up, once the
    // details are shown.
    int GetHeight() const { return m_height; }
    int GetRise() const { return m_rise; }
    unsigned GetAttempts() const { return m_attempts; }

private:
    enum : unsigned {
        INDEX_TEXT,
        INDEX_TEXT2,
        INDEX_SHOW_DETAILS,
        INDEX_SEND,
        INDEX_DONT_SEND,
        INDEX_REPLY,
        INDEX_NOTES_LABEL,
        INDEX_NOTES,
        INDEX_DETAILS,
    };

    CrashDialogItem* FindItem(int id);
    void StartSend(uint64_t nowMs);
    void ShowCountdown(uint64_t nowMs);
    void End(int result);
    void StopTimer();

    CrashDialogItem m_items[CRASH_DIALOG_ITEMS];
    const char* const* m_texts;
    TString<char> m_title;
    ICrashSender* m_sender;
    unsigned m_attempts = 0;
    bool m_sendStarted = false;
    bool m_timerRunning = false;
    uint64_t m_deadline = 0;
    unsigned m_secondsShown = ~0u;
    bool m_ended = false;
    int m_result = 0;
    int m_height = CRASH_DIALOG_HEIGHT;
    int m_rise = 0;
    TString<char> m_message;
    bool m_hasMessage = false;
};

// What shows the dialog and the reporter's message boxes.
struct CrashDialogFrontEnd {
    // Shows the dialog until it ends; false, showing nothing, without a display.
    bool (*runDialog)(CCrashDialog* dialog);
    // A message box with an OK button; false when none can be shown.
    bool (*messageBox)(const char* caption, const char* text);
};
// Set once, before the reporter runs; null takes it away.
void CrashSetDialogFrontEnd(const CrashDialogFrontEnd* frontEnd);

// Shows the dialog through the front end until it ends. False, showing
// nothing, without a front end or a display.
bool CrashDialogRunSdl(CCrashDialog* dialog);
// A message box through the front end; false when none can be shown.
bool CrashMessageBoxSdl(const char* caption, const char* text);
