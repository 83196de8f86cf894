// The crash settings, the extra information, the secrets and the error log
// lines that the crash report carries.

#include <atomic>
#include <new>

#include "Core/Basics/Str.h"
#include "Core/Basics/String.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Error/Linux/ErrLinux.h"
#include "Engine/Error/Linux/ErrLinuxInt.h"

namespace {

// Position is the key here: entry i is the fallback for entry i of the settings' dialogTexts, and
// the reporter asks for the same indexes when the hand-over does not carry the full set.
// Reordering the entries would put texts on the wrong controls.
constexpr const char* s_defaultDialogTexts[CRASH_DIALOG_TEXTS] = {
    "&Send report to Tolmerin",
    "Don't send",
    "A serious error has occurred that prevents the program from continuing to run; however, your help can help "
    "prevent this error from occurring in the future by reporting the error to Tolmerin. Please press the send "
    "button to report this error.",
    "Your assistance in tracking this error is greatly appreciated, and your email address will not be used for any "
    "purpose other than in relation to this error report.",
    "&Please enter any notes you think might be helpful to solving this problem.",
    "A serious error has occurred that prevents the program from continuing to run; however, your help can help "
    "prevent this error from occurring in the future by reporting the error to Tolmerin. Would you like to "
    "reportthis error?",
    "A serious error has prevented the application from continuing. A report has  been sent to Tolmerin to help "
    "determine the cause.",
    "&Include email reply address",
    "Your error log has been sent to Tolmerin. Your help is appreciated!",
    "An error prevented your email from being sent to Tolmerin!",
    "Cancel send:%u",
    "Sho&w details >>",
};

// The char arrays hold copies, so a caller may free its string after the set call; dialogTexts
// holds only the caller's pointers. An empty array means "not set". The flags are atomic because
// they can be changed on their own after the identity is set.
struct CrashSettings {
    uint32_t buildId = 0;
    uint32_t programId = 0;
    std::atomic<uint32_t> flags{0};
    char appName[CRASH_SETTING_BYTES] = {};
    char reportAddress[CRASH_SETTING_BYTES] = {};
    char replyAddress[CRASH_SETTING_BYTES] = {};
    char reportServer[CRASH_SETTING_BYTES] = {};
    char senderAddress[CRASH_SETTING_BYTES] = {};
    char mailDomain[CRASH_SETTING_BYTES] = {};
    char reporterProgram[ERROR_PATH_BYTES] = {};
    uint32_t hostMajor = 0;
    uint32_t hostMinor = 0;
    uint32_t hostBits = 0;
    const char* dialogTexts[CRASH_DIALOG_TEXTS] = {};
    CrashHideWindowProc hideWindow = nullptr;
};

// Constant initialization puts the empty settings in place before any constructor runs, so an
// early crash reads valid values and no later start-up step overwrites what was already set.
constinit CrashSettings s_settings;

// The secrets: copies in fixed slots, so that the crash path reads them
// without allocating.
constinit CCriticalSection s_secretLock;
char s_secrets[CRASH_SECRETS][CRASH_SETTING_BYTES];
// Pointers to the used slots without gaps; only the first s_secretCount entries count, and what
// lies behind them may be left from an earlier rebuild.
const char* s_secretList[CRASH_SECRETS];
std::atomic<unsigned> s_secretCount;

// The extra information; built on first use, read during a crash.
constinit CCriticalSection s_extraLock;
// Raw storage, so the string is constructed only on first use and nothing here destroys it; a
// crash during program exit can still read it.
alignas(TString<char>) unsigned char s_extraStorage[sizeof(TString<char>)];
std::atomic<TString<char>*> s_extra;

// The error log lines: the most recent 2048 bytes, always terminated.
constinit CCriticalSection s_logLock;
char s_errorLog[CRASH_ERROR_LOG_BYTES];
unsigned s_errorLogLength;  // terminator included, 0 when empty

// The log lock for a crash report: a crash may have stopped the lock's holder,
// so it waits briefly, then reads anyway.
class CLogLockAttempt {
public:
    CLogLockAttempt() {
        // At most 100 tries with a pause of 1 ms after each failure, so about a tenth of a second
        // in all. The && stops the loop with m_locked true on success; after the last try it stays
        // false.
        for (unsigned attempt = 0; attempt < 100 && !(m_locked = s_logLock.TryEnter()); ++attempt) {
            const timespec pause = {0, 1000000};
            nanosleep(&pause, nullptr);
        }
    }
    // Leaves the lock only if this object took it; otherwise it would release a lock that another
    // thread holds.
    ~CLogLockAttempt() {
        if (m_locked)
            s_logLock.Leave();
    }
    CLogLockAttempt(const CLogLockAttempt&) = delete;
    CLogLockAttempt& operator=(const CLogLockAttempt&) = delete;

private:
    bool m_locked = false;
};

// dst must have room for CRASH_SETTING_BYTES. A null source becomes an empty string, which the
// getters with a default treat as not set.
void CopyNarrow(char* dst, const char16_t* src) { StrConvertWideToAscii(dst, src ? src : u"", CRASH_SETTING_BYTES); }

// value must not be null; only an empty string selects the fallback.
const char* Or(const char* value, const char* fallback) { return value[0] ? value : fallback; }

// Call with s_secretLock held. With slots 0 and 2 in use and slot 1 free, the list becomes slot 0,
// slot 2 and the count 2.
void RebuildSecretList() {
    unsigned count = 0;
    for (unsigned i = 0; i < CRASH_SECRETS; ++i) {
        if (s_secrets[i][0])
            s_secretList[count++] = s_secrets[i];
    }
    // Stored after the pointers, so that a reader without the lock who sees a higher count also
    // finds the new entries filled.
    s_secretCount.store(count, std::memory_order_seq_cst);
}

}  // namespace

// Replaces the flags too, so a CrashSetFlags call made earlier is lost.
void CrashSetIdentity(uint32_t buildId, uint32_t programId, uint32_t flags) {
    s_settings.buildId = buildId;
    s_settings.programId = programId;
    s_settings.flags.store(flags, std::memory_order_seq_cst);
}

void CrashSetFlags(uint32_t flags) { s_settings.flags.store(flags, std::memory_order_seq_cst); }
uint32_t CrashGetFlags() { return s_settings.flags.load(std::memory_order_seq_cst); }
uint32_t CrashGetBuildId() { return s_settings.buildId; }
uint32_t CrashGetProgramId() { return s_settings.programId; }

void CrashSetAppName(const char16_t* name) { CopyNarrow(s_settings.appName, name); }
const char* CrashGetAppName() { return s_settings.appName; }

void CrashSetReportAddress(const char16_t* addresses) { CopyNarrow(s_settings.reportAddress, addresses); }
const char* CrashGetReportAddress() { return Or(s_settings.reportAddress, CRASH_DEFAULT_REPORT_ADDRESS); }

void CrashSetReplyAddress(const char16_t* address) { CopyNarrow(s_settings.replyAddress, address); }
const char* CrashGetReplyAddress() { return s_settings.replyAddress; }

// Null or an empty string brings back the default server.
void CrashSetReportServer(const char* server) {
    StrCopy(s_settings.reportServer, server ? server : "", CRASH_SETTING_BYTES);
}
const char* CrashGetReportServer() { return Or(s_settings.reportServer, CRASH_DEFAULT_REPORT_SERVER); }

void CrashSetSenderAddress(const char* address) {
    StrCopy(s_settings.senderAddress, address ? address : "", CRASH_SETTING_BYTES);
}
const char* CrashGetSenderAddress() { return Or(s_settings.senderAddress, CRASH_DEFAULT_SENDER_ADDRESS); }

void CrashSetMailDomain(const char* domain) { StrCopy(s_settings.mailDomain, domain ? domain : "", CRASH_SETTING_BYTES); }
const char* CrashGetMailDomain() { return Or(s_settings.mailDomain, CRASH_DEFAULT_MAIL_DOMAIN); }

void CrashSetReporterProgram(const char* path) {
    StrCopy(s_settings.reporterProgram, path ? path : "", sizeof(s_settings.reporterProgram));
}
const char* CrashGetReporterProgram() { return s_settings.reporterProgram; }

void CrashSetHostOsVersion(uint32_t major, uint32_t minor, uint32_t bits) {
    s_settings.hostMajor = major;
    s_settings.hostMinor = minor;
    s_settings.hostBits = bits;
}

void CrashGetHostOsVersion(uint32_t* major, uint32_t* minor, uint32_t* bits) {
    *major = s_settings.hostMajor;
    *minor = s_settings.hostMinor;
    *bits = s_settings.hostBits;
}

// Entries add up in call order and none replaces an earlier one, even under the same title. Title
// "Map" with text "Zone 3" adds the line "*--> Map <--*" and then "Zone 3", each ended by CR LF.
void CrashAddInfo(const char16_t* title, const char16_t* text) {
    CCriticalSectionScope scope(s_extraLock);
    TString<char>* extra = s_extra.load(std::memory_order_seq_cst);
    if (!extra) {
        extra = new (s_extraStorage) TString<char>();
        // Published only once constructed, so CrashGetExtraInfo, which takes no lock, sees either
        // null or a usable string.
        s_extra.store(extra, std::memory_order_seq_cst);
    }
    extra->AppendPrintf("*--> %S <--*\r\n%S\r\n", title ? title : u"", text ? text : u"");
}

const char* CrashGetExtraInfo() {
    const TString<char>* extra = s_extra.load(std::memory_order_seq_cst);
    return extra && extra->Length() ? extra->Str() : nullptr;
}

const char* CrashGetDialogText(unsigned index) {
    if (index >= CRASH_DIALOG_TEXTS)
        return "";
    const char* text = s_settings.dialogTexts[index];
    return text ? text : s_defaultDialogTexts[index];
}

// Takes all the texts or none: another count leaves the current ones in place. The strings are not
// copied and must outlive their use; a null entry falls back to the default text of its index.
void CrashSetDialogTexts(unsigned count, const char* const* texts) {
    if (count != CRASH_DIALOG_TEXTS || !texts)
        return;
    for (unsigned i = 0; i < CRASH_DIALOG_TEXTS; ++i)
        s_settings.dialogTexts[i] = texts[i];
}

void CrashAddSecret(const char* text) {
    if (!text || StrLen(text) < 4)
        return;
    CCriticalSectionScope scope(s_secretLock);
    // All slots are checked for a duplicate before a free one is looked for, because a removal can
    // leave a gap in front of the existing copy. With slot 0 free and the text in slot 1, a single
    // pass would store it twice.
    for (unsigned i = 0; i < CRASH_SECRETS; ++i) {
        if (StrCmp(s_secrets[i], text) == 0)
            return;
    }
    for (unsigned i = 0; i < CRASH_SECRETS; ++i) {
        if (!s_secrets[i][0]) {
            StrCopy(s_secrets[i], text, CRASH_SETTING_BYTES);
            RebuildSecretList();
            return;
        }
    }
}

void CrashRemoveSecret(const char* text) {
    if (!text || !text[0])
        return;
    CCriticalSectionScope scope(s_secretLock);
    for (unsigned i = 0; i < CRASH_SECRETS; ++i) {
        if (StrCmp(s_secrets[i], text) == 0) {
            // Clears the whole slot, so the secret does not stay in memory, and the zero first
            // byte marks the slot as free.
            MemClear(s_secrets[i], CRASH_SETTING_BYTES);
            RebuildSecretList();
        }
    }
}

void CrashSetHideWindowProc(CrashHideWindowProc proc) { s_settings.hideWindow = proc; }

void CrashLogErrorLine(const char* text) {
    // The line as at most 1021 bytes, then CR LF and the terminator.
    char piece[1024];
    // The limit of 1022 includes the terminator, which the CR then overwrites: 1021 + 3 bytes fill
    // piece exactly.
    unsigned length = StrCopyUtf8(piece, text ? text : "", 1022, 1022);
    piece[length++] = '\r';
    piece[length++] = '\n';
    piece[length++] = 0;

    CCriticalSectionScope scope(s_logLock);
    if (s_errorLogLength)
        --s_errorLogLength;  // over the old terminator
    // Makes room by dropping the oldest bytes, not whole lines, so the log may begin in the middle
    // of one. With 1999 bytes stored and 100 to add, 51 are dropped, 1948 stay, and the log is
    // exactly 2048 long again.
    if (s_errorLogLength + length > CRASH_ERROR_LOG_BYTES) {
        const unsigned drop = s_errorLogLength + length - CRASH_ERROR_LOG_BYTES;
        MemCopy(s_errorLog, s_errorLog + drop, s_errorLogLength - drop);
        s_errorLogLength -= drop;
    }
    MemCopy(s_errorLog + s_errorLogLength, piece, length);
    s_errorLogLength += length;
}

// Returns the length without the terminator. Output that is too small gets the oldest part of the
// log, cut to fit and terminated; with zero bytes nothing is written.
unsigned CrashGetErrorLog(char* out, unsigned bytes) {
    if (!bytes)
        return 0;
    const CLogLockAttempt lock;
    unsigned length = s_errorLogLength ? s_errorLogLength - 1 : 0;
    // The lock may not have been obtained, so the length is bounded again before it is used to
    // read the buffer.
    if (length > CRASH_ERROR_LOG_BYTES - 1)
        length = CRASH_ERROR_LOG_BYTES - 1;
    if (length > bytes - 1)
        length = bytes - 1;
    MemCopy(out, s_errorLog, length);
    out[length] = 0;
    return length;
}

// Fills in pointers to the live settings, extra information and secrets, not copies, and takes no
// lock, so a lock held by a stopped thread cannot block it. extraInfo is null when there is none.
void CrashGetIdentity(CrashReportIdentity* identity) {
    identity->buildId = s_settings.buildId;
    identity->programId = s_settings.programId;
    identity->flags = s_settings.flags.load(std::memory_order_seq_cst);
    identity->appName = s_settings.appName;
    identity->extraInfo = CrashGetExtraInfo();
    identity->hostMajor = s_settings.hostMajor;
    identity->hostMinor = s_settings.hostMinor;
    identity->hostBits = s_settings.hostBits;
    identity->secrets = s_secretList;
    identity->secretCount = s_secretCount.load(std::memory_order_seq_cst);
}

CrashHideWindowProc CrashGetHideWindowProc() { return s_settings.hideWindow; }
