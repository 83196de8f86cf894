// The crash handler and the start of its reporter process.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "Core/Basics/Str.h"
#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Core/Platform/Linux/Exe/ExeCrashReport.h"
#include "Core/Platform/Linux/Exe/ExeDebugHelp.h"
#include "Engine/Error/Linux/ErrLinux.h"
#include "Engine/Error/Linux/ErrLinuxInt.h"
#include "Engine/Error/Linux/ErrLinuxReporter.h"

extern char** environ;

namespace {

constexpr uint32_t CRASH_POLL_MS = 100;
constexpr unsigned CRASH_NOTICE_BYTES = 512;

std::atomic<unsigned> s_noticeCount;

// What the reporter needs besides its mode.
struct ReporterInput {
    const ErrorRecord* record;
    const CrashReport* report;
    const char* title;
    const char* notice;        // null: no message box
    bool noticeSendFailed;
};

void HandOver(int socket, const char* mode, const ReporterInput& input) {
    CCrashHandoverWriter writer(socket);
    char number[24];
    writer.Field(CRASH_FIELD_MODE, mode);
    writer.Field(CRASH_FIELD_SERVER, CrashGetReportServer());
    writer.Field(CRASH_FIELD_RECIPIENTS, CrashGetReportAddress());
    writer.Field(CRASH_FIELD_SENDER, CrashGetSenderAddress());
    writer.Field(CRASH_FIELD_MAIL_DOMAIN, CrashGetMailDomain());
    writer.Field(CRASH_FIELD_TYPE_NAME, ErrorTypeName(input.record->GetType()));
    writer.Field(CRASH_FIELD_MODULE, CrashReportGetModuleName(input.report));
    StrPrintf(number, sizeof(number), "%u", CrashReportGetBuildId(input.report));
    writer.Field(CRASH_FIELD_BUILD, number);
    writer.Field(CRASH_FIELD_SOURCE_FILE, ErrorFileNamePart(input.record->GetFile()));
    StrPrintf(number, sizeof(number), "%u", input.record->GetLine());
    writer.Field(CRASH_FIELD_LINE, number);
    writer.Field(CRASH_FIELD_TITLE, input.title);
    for (unsigned i = 0; i < CRASH_DIALOG_TEXTS; ++i)
        writer.Field(CRASH_FIELD_DIALOG_TEXT, CrashGetDialogText(i));
    if (input.notice)
        writer.Field(CRASH_FIELD_NOTICE, input.notice);
    if (input.noticeSendFailed)
        writer.Field(CRASH_FIELD_NOTICE_FAILED, CrashGetDialogText(9));
    writer.Field(CRASH_FIELD_REPORT, CrashReportGetText(input.report), CrashReportGetLength(input.report));
    writer.End();
}

// Starts the reporter with the other end of a socket pair as its only
// argument, and hands it everything on that socket. The child's pid, or -1.
pid_t StartReporter(const char* mode, const ReporterInput& input) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return -1;
    // The reporter's end stays open across its start.
    fcntl(ends[1], F_SETFD, 0);
    const char* program = CrashGetReporterProgram();
    if (!program[0])
        program = DebugHelpGetProgramPath();
    char descriptor[16];
    StrPrintf(descriptor, sizeof(descriptor), "%d", ends[1]);
    char* const argv[] = {const_cast<char*>(program), const_cast<char*>(CRASH_REPORTER_ARGUMENT), descriptor,
                          nullptr};

    // The crashing thread may hold signals blocked and others ignored; the
    // reporter starts clean.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t child = -1;
    const int error = posix_spawn(&child, program, nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    close(ends[1]);
    if (error != 0) {
        close(ends[0]);
        return -1;
    }
    // A reporter that stops reading must not hold the crashed process.
    const timeval patience = {10, 0};
    setsockopt(ends[0], SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof(patience));
    HandOver(ends[0], mode, input);
    close(ends[0]);
    return child;
}

// The reporter's exit code; -1 when it did not end normally or was stopped
// at the time limit (0 waits without limit).
int WaitForReporter(pid_t child, uint32_t limitMs) {
    const uint64_t deadline = CrashNowMs() + limitMs;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(child, &status, limitMs ? WNOHANG : 0);
        if (done == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (done < 0 && errno != EINTR)
            return -1;
        if (limitMs && CrashNowMs() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        if (limitMs) {
            const timespec pause = {0, static_cast<long>(CRASH_POLL_MS) * 1000000};
            nanosleep(&pause, nullptr);
        }
    }
}

// The message box text under the Mac wrapper: the record's text, the code of
// an exception and dialog text 6.
void FormatNotice(const ErrorRecord* record, char* notice, unsigned bytes) {
    if (record->GetType() == ERROR_TYPE_EXCEPTION) {
        const ErrorExceptionPointers* pointers = record->GetExceptionPointers();
        const unsigned long code = pointers && pointers->exception ? pointers->exception->code : 0xFFFFFFFFul;
        StrPrintf(notice, bytes, "%s: %08x\r\n%s", record->GetText(), code, CrashGetDialogText(6));
    } else {
        StrPrintf(notice, bytes, "%s \r\n%s", record->GetText(), CrashGetDialogText(6));
    }
}

bool CrashRunDialog(const char* title, const ErrorRecord* record, const CrashReport* report, uint32_t flags) {
    if (flags & CRASH_FLAG_SILENT)
        return false;
    if (flags & CRASH_FLAG_TRANSGAMING)
        flags |= CRASH_FLAG_SEND_AT_ONCE;
    ReporterInput input = {record, report, title, nullptr, false};
    bool sent = true;
    if (flags & CRASH_FLAG_SEND_AT_ONCE) {
        const pid_t child = StartReporter("send", input);
        sent = child > 0 && WaitForReporter(child, CRASH_SEND_TIMEOUT_MS) == 0;
    } else if (!(flags & CRASH_FLAG_NO_DIALOG)) {
        const pid_t child = StartReporter("dialog", input);
        if (child > 0)
            WaitForReporter(child, 0);
    }
    if ((flags & CRASH_FLAG_TRANSGAMING) && s_noticeCount.fetch_add(1) == 0) {
        char notice[CRASH_NOTICE_BYTES];
        FormatNotice(record, notice, sizeof(notice));
        input.notice = notice;
        input.noticeSendFailed = !sent;
        const pid_t child = StartReporter("notice", input);
        if (child > 0)
            WaitForReporter(child, 0);
    }
    // A dialog that ended, however it ended, ends the process.
    return false;
}

}  // namespace

bool CrashHandler(ErrorRecord* record) {
    CrashReportIdentity identity;
    CrashGetIdentity(&identity);
    char errorLog[CRASH_ERROR_LOG_BYTES];
    CrashGetErrorLog(errorLog, sizeof(errorLog));
    CrashReport* report = CrashReportCreate(record, errorLog, nullptr, &identity);
    if (!report)
        return false;
    CrashReportAppendToFile(report, CRASH_LOG_FILE_NAME);
    if (const CrashHideWindowProc hide = CrashGetHideWindowProc())
        hide();
    char title[CRASH_SETTING_BYTES];
    StrCopy(title, ErrorFileNamePart(DebugHelpGetProgramPath()), sizeof(title));
    const bool answer = CrashRunDialog(title, record, report, identity.flags);
    CrashWriteMiniDump(record, CRASH_DUMP_FILE_NAME);
    CrashReportFree(report);
    return answer;
}

void ErrLinuxStartup() { ErrorSetHandler(CrashHandler, CrashLogErrorLine, 2, 0); }
