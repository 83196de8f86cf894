// The crash dialog's controls and rules.

#include "Engine/Error/Linux/ErrLinuxDialog.h"

#include "Core/Basics/Str.h"
#include "Engine/Error/Linux/ErrLinux.h"

namespace {

// One row of the fixed layout that the constructor copies into m_items. The rows must stand in the
// order of the INDEX_ values in the class, because the code reaches items by position: row 3 is
// the send button, as INDEX_SEND is 3.
struct ItemTemplate {
    int id;
    CrashItemKind kind;
    int x, y, width, height;
    bool visible;
    bool enabled;
    int textIndex;  // -1: no text from the table
};

// The dialog template, in its order.
constexpr ItemTemplate s_template[CRASH_DIALOG_ITEMS] = {
    {CRASH_ID_TEXT, CrashItemKind::Static, 10, 3, 399, 24, true, true, 2},
    {CRASH_ID_TEXT2, CrashItemKind::Static, 10, 30, 399, 16, true, true, 3},
    {CRASH_ID_SHOW_DETAILS, CrashItemKind::Button, 10, 49, 66, 14, true, true, 11},
    {CRASH_ID_SEND, CrashItemKind::DefaultButton, 212, 49, 120, 14, true, true, 0},
    // Created disabled, and nothing enables it: the close box is the way out.
    {CRASH_ID_DONT_SEND, CrashItemKind::Button, 339, 49, 70, 14, true, false, 1},
    {CRASH_ID_REPLY, CrashItemKind::CheckBox, 212, 64, 185, 10, true, true, 7},
    {CRASH_ID_NOTES_LABEL, CrashItemKind::Static, 10, 73, 399, 8, true, true, 4},
    {CRASH_ID_NOTES, CrashItemKind::Edit, 10, 84, 399, 33, true, true, -1},
    {CRASH_ID_DETAILS, CrashItemKind::ReadOnlyEdit, 10, 121, 399, 126, false, true, -1},
};

constexpr uint32_t SEND_TIMEOUT_MS = CRASH_SEND_TIMEOUT_MS;

// UTF-8 bytes after the first of a character have the form 10xxxxxx. In "é" (C3 A9) that is A9.
bool IsContinuation(char ch) { return (static_cast<unsigned char>(ch) & 0xC0) == 0x80; }

}  // namespace

// The text table and the sender are kept as pointers, so both must outlive the dialog.
CCrashDialog::CCrashDialog(const char* const* texts, const char* title, const char* report, ICrashSender* sender)
    : m_texts(texts), m_title(title), m_sender(sender) {
    for (unsigned i = 0; i < CRASH_DIALOG_ITEMS; ++i) {
        const ItemTemplate& from = s_template[i];
        CrashDialogItem& item = m_items[i];
        item.id = from.id;
        item.kind = from.kind;
        item.x = from.x;
        item.y = from.y;
        item.width = from.width;
        item.height = from.height;
        item.visible = from.visible;
        item.enabled = from.enabled;
        // The check box starts ticked: a reply is included unless the player clears it.
        item.checked = from.kind == CrashItemKind::CheckBox;
        if (from.textIndex >= 0)
            item.text = texts[from.textIndex];
    }
    m_items[INDEX_DETAILS].text = report;
}

const CrashDialogItem* CCrashDialog::Find(int id) const {
    for (const CrashDialogItem& item : m_items) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

CrashDialogItem* CCrashDialog::FindItem(int id) { return const_cast<CrashDialogItem*>(Find(id)); }

void CCrashDialog::Click(int id, uint64_t nowMs) {
    CrashDialogItem* item = FindItem(id);
    // Hidden and disabled items ignore clicks, which is how the other methods switch a button off.
    if (m_ended || !item || !item->visible || !item->enabled)
        return;
    switch (id) {
        case CRASH_ID_SEND:
            // While a send exists the button reads "Cancel send" and ends the dialog.
            if (m_sendStarted)
                End(0);
            else
                StartSend(nowMs);
            break;
        case CRASH_ID_DONT_SEND:
            End(0);
            break;
        case CRASH_ID_SHOW_DETAILS: {
            const CrashDialogItem& notes = m_items[INDEX_NOTES];
            const CrashDialogItem& details = m_items[INDEX_DETAILS];
            // The dialog grows by the distance between the two lower edges: (121 + 126) - (84 +
            // 33) = 130 units, from 122 to 252, and rises by half, 65, to stay centred. The button
            // hides itself, so this happens only once.
            const int growth = (details.y + details.height) - (notes.y + notes.height);
            m_height += growth;
            m_rise += growth / 2;
            item->visible = false;
            m_items[INDEX_DETAILS].visible = true;
            break;
        }
        case CRASH_ID_REPLY:
            item->checked = !item->checked;
            break;
        default:
            break;
    }
}

void CCrashDialog::StartSend(uint64_t nowMs) {
    // One attempt per dialog.
    if (m_attempts)
        return;
    ++m_attempts;
    m_timerRunning = true;
    CrashDialogItem& reply = m_items[INDEX_REPLY];
    reply.visible = false;
    m_items[INDEX_DONT_SEND].visible = false;
    const bool includeReply = reply.checked;
    reply.enabled = false;
    // From here TypeNotes and EraseNotesChar do nothing, so the notes shown remain those handed to
    // the sender.
    m_items[INDEX_NOTES].enabled = false;
    m_sender->Start(m_items[INDEX_NOTES].text.Str(), includeReply);
    m_sendStarted = true;
    m_deadline = nowMs + SEND_TIMEOUT_MS;
    ShowCountdown(nowMs);
}

// Whole seconds left, rounded down: 59950 ms show as 59. The text is rebuilt only when the number
// changes; m_secondsShown starts at a value no countdown reaches, so the first call does write it.
// Text 10 is a format string and must take exactly one unsigned number.
void CCrashDialog::ShowCountdown(uint64_t nowMs) {
    const unsigned seconds = m_deadline > nowMs ? static_cast<unsigned>((m_deadline - nowMs) / 1000) : 0u;
    if (seconds == m_secondsShown)
        return;
    m_secondsShown = seconds;
    char text[128];
    StrPrintf(text, sizeof(text), m_texts[10], seconds);
    m_items[INDEX_SEND].text = text;
}

// Waits while the sender runs and time is left. Success leaves a message and ends the dialog. A
// failure or a timeout leaves a message too, but the dialog stays open without its send button
// until Close.
void CCrashDialog::Tick(uint64_t nowMs) {
    if (!m_timerRunning || m_ended)
        return;
    ShowCountdown(nowMs);
    const int state = m_sender->Poll();
    if (state < 0 && nowMs < m_deadline)
        return;
    StopTimer();
    m_items[INDEX_SEND].visible = false;
    if (state == 0) {
        m_message = m_texts[8];
        m_hasMessage = true;
        End(0);
        return;
    }
    // Still running at the deadline, so it is stopped here; a sender that failed by itself needs
    // no cancel.
    if (state < 0)
        m_sender->Cancel();
    StartSend(nowMs);  // a second attempt is never made
    m_message = m_texts[9];
    m_hasMessage = true;
}

void CCrashDialog::StopTimer() { m_timerRunning = false; }

void CCrashDialog::Close() { End(0); }

// Only the first call counts. The sender is polled again even after Tick saw it finish, so it must
// keep giving its final answer, or a finished send would be cancelled.
void CCrashDialog::End(int result) {
    if (m_ended)
        return;
    m_ended = true;
    m_result = result;
    if (m_sendStarted && m_sender->Poll() < 0)
        m_sender->Cancel();
    StopTimer();
}

void CCrashDialog::TypeNotes(const char* text) {
    CrashDialogItem& notes = m_items[INDEX_NOTES];
    if (!notes.enabled || m_ended)
        return;
    // The limit counts characters, not bytes: 512 times "é" fills 1024 bytes. The loop appends
    // whole characters, so the limit never cuts one in half.
    unsigned chars = StrUtf8CharCount(notes.text.Str(), notes.text.Length());
    for (const char* p = text; *p && chars < CRASH_NOTES_CHARS;) {
        const char* start = p;
        ++p;
        while (*p && IsContinuation(*p))
            ++p;
        notes.text.Append(start, 0, static_cast<unsigned>(p - start));
        ++chars;
    }
}

void CCrashDialog::EraseNotesChar() {
    CrashDialogItem& notes = m_items[INDEX_NOTES];
    if (!notes.enabled || m_ended)
        return;
    unsigned length = notes.text.Length();
    const char* text = notes.text.Str();
    // Steps back over the continuation bytes, then over the lead byte: "aé" goes from 3 bytes to 2
    // to 1 and leaves "a". Empty notes stay empty.
    while (length && IsContinuation(text[length - 1]))
        --length;
    if (length)
        --length;
    TString<char> kept;
    kept.Append(text, 0, length);
    notes.text = kept;
}

// Hands out each message once. After a successful send it is still waiting when the dialog has
// ended, so the front end has to ask after the end as well.
bool CCrashDialog::TakeMessage(TString<char>* text) {
    if (!m_hasMessage)
        return false;
    *text = m_message;
    m_hasMessage = false;
    return true;
}
