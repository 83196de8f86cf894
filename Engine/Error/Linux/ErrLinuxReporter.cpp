// The reporter process: this program started again by a crashed copy of
// itself. It reads what the crashed process hands it, then shows the crash
// dialog, sends the mail at once, or shows the closing message box.

#include <atomic>
#include <utility>

#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/SocketBlocking.h"
#include "Core/include/CoreThread.h"
#include "Engine/Error/Linux/ErrLinux.h"
#include "Engine/Error/Linux/ErrLinuxDialog.h"
#include "Engine/Error/Linux/ErrLinuxMail.h"
#include "Engine/Error/Linux/ErrLinuxReporter.h"

namespace {

constexpr size_t CRASH_HANDOVER_MAX_BYTES = 8 * 1024 * 1024;

enum : int { REPORTER_DONE = 0, REPORTER_NOT_SENT = 1, REPORTER_BAD_INPUT = 2 };

// Reads until the end field has come, or the writer closed its end; bounded
// by the hand-over's time limit, so that a writer that neither finishes nor
// closes cannot hold the reporter.
bool ReadHandover(CSocketBlocking* socket, TArray<uint8_t>* data) {
    socket->SetTimeLimit(CRASH_HANDOVER_LIMIT_MS);
    size_t scanned = 0;
    uint8_t piece[16384];
    for (;;) {
        const long got = socket->Receive(piece, sizeof(piece));
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (data->Count() + static_cast<size_t>(got) > CRASH_HANDOVER_MAX_BYTES)
            return false;
        const unsigned at = data->Count();
        data->SetCount(at + static_cast<unsigned>(got));
        MemCopy(&(*data)[at], piece, static_cast<size_t>(got));
        if (CrashHandoverIsComplete(&(*data)[0], data->Count(), &scanned))
            return true;
    }
}

class CReporterMail {
public:
    explicit CReporterMail(const CrashHandover& handover) : m_handover(handover) {}

    // The mail with the notes the player typed (none for a send without dialog).
    bool Send(const char* notes, uint32_t timeoutMs, const std::atomic<bool>* cancel) const {
        const TString<char>* f = m_handover.fields;
        char subject[CRASH_MAIL_SUBJECT_BYTES];
        CrashMailFormatSubject(subject, sizeof(subject), f[CRASH_FIELD_TYPE_NAME].Str(), f[CRASH_FIELD_MODULE].Str(),
                               f[CRASH_FIELD_BUILD].Str(), f[CRASH_FIELD_SOURCE_FILE].Str(), f[CRASH_FIELD_LINE].Str(),
                               notes && notes[0]);
        // The notes as they go into the mail: at most 1536 bytes of whole characters.
        char kept[CRASH_MAIL_NOTES_BYTES];
        StrCopyUtf8(kept, notes ? notes : "", CRASH_MAIL_NOTES_BYTES, CRASH_MAIL_NOTES_BYTES);
        const CrashMail mail = {f[CRASH_FIELD_SERVER].Str(), f[CRASH_FIELD_RECIPIENTS].Str(),
                                f[CRASH_FIELD_SENDER].Str(), f[CRASH_FIELD_MAIL_DOMAIN].Str(),
                                subject,                      f[CRASH_FIELD_REPORT].Str(),
                                kept};
        return CrashMailSend(mail, timeoutMs, cancel);
    }

private:
    const CrashHandover& m_handover;
};

// The dialog's send, on a thread of its own.
class CReporterSender final : public ICrashSender {
public:
    explicit CReporterSender(const CReporterMail& mail) : m_mail(mail) {}
    ~CReporterSender() {
        m_cancel.store(true, std::memory_order_seq_cst);
        m_thread.Join();
    }
    CReporterSender(const CReporterSender&) = delete;
    CReporterSender& operator=(const CReporterSender&) = delete;

    void Start(const char* notes, bool) override {
        // The reply check box changes nothing: the mail always carries the
        // service's own sender address.
        m_notes = notes;
        m_state.store(-1, std::memory_order_seq_cst);
        if (!m_thread.Start(Run, this, 0, "CrashMailSend"))
            m_state.store(1, std::memory_order_seq_cst);
    }
    int Poll() override { return m_state.load(std::memory_order_seq_cst); }
    void Cancel() override {
        m_cancel.store(true, std::memory_order_seq_cst);
        m_state.store(1, std::memory_order_seq_cst);
    }

private:
    static void Run(void* self) {
        CReporterSender* sender = static_cast<CReporterSender*>(self);
        const bool sent = sender->m_mail.Send(sender->m_notes.Str(), CRASH_SEND_TIMEOUT_MS, &sender->m_cancel);
        int running = -1;
        sender->m_state.compare_exchange_strong(running, sent ? 0 : 1, std::memory_order_seq_cst);
    }

    const CReporterMail& m_mail;
    TString<char> m_notes;
    std::atomic<int> m_state{-1};
    std::atomic<bool> m_cancel{false};
    CoreThread m_thread;
};

int RunDialog(const CrashHandover& handover, const CReporterMail& mail) {
    const char* texts[CRASH_DIALOG_TEXTS];
    for (unsigned i = 0; i < CRASH_DIALOG_TEXTS; ++i)
        texts[i] = handover.dialogTextCount == CRASH_DIALOG_TEXTS ? handover.dialogTexts[i].Str() : CrashGetDialogText(i);
    CReporterSender sender(mail);
    CCrashDialog dialog(texts, handover.fields[CRASH_FIELD_TITLE].Str(), handover.fields[CRASH_FIELD_REPORT].Str(),
                        &sender);
    // Without a display the dialog is skipped, as with the no-dialog flag:
    // nothing is shown and nothing is sent.
    if (!CrashDialogRunSdl(&dialog))
        return REPORTER_DONE;
    return dialog.GetResult() == 0 ? REPORTER_DONE : REPORTER_NOT_SENT;
}

int RunNotice(const CrashHandover& handover) {
    CrashMessageBoxSdl("", handover.fields[CRASH_FIELD_NOTICE].Str());
    if (handover.present[CRASH_FIELD_NOTICE_FAILED])
        CrashMessageBoxSdl("", handover.fields[CRASH_FIELD_NOTICE_FAILED].Str());
    return REPORTER_DONE;
}

}  // namespace

int CrashReporterMain(int argc, char** argv) {
    if (argc < 3 || StrCmp(argv[1], CRASH_REPORTER_ARGUMENT) != 0)
        return REPORTER_BAD_INPUT;
    const char* end = nullptr;
    const int fd = StrToLong(argv[2], &end, 10);
    if (!end || *end || fd < 0)
        return REPORTER_BAD_INPUT;
    TArray<uint8_t> data;
    CSocketBlocking socket{CFd(fd)};
    const bool read = ReadHandover(&socket, &data);
    socket.Close();
    CrashHandover handover;
    if (!read || !data.Count() || !CrashHandoverParse(&data[0], data.Count(), &handover))
        return REPORTER_BAD_INPUT;

    const CReporterMail mail(handover);
    const char* mode = handover.fields[CRASH_FIELD_MODE].Str();
    if (StrCmp(mode, "send") == 0)
        return mail.Send("", CRASH_SEND_TIMEOUT_MS, nullptr) ? REPORTER_DONE : REPORTER_NOT_SENT;
    if (StrCmp(mode, "notice") == 0)
        return RunNotice(handover);
    if (StrCmp(mode, "dialog") == 0)
        return RunDialog(handover, mail);
    return REPORTER_BAD_INPUT;
}
