// The crash handler and the start of its reporter process.

#include <atomic>
#include <utility>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Process.h"
#include "Core/Platform/Common/SocketBlocking.h"
#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Core/Platform/Linux/Exe/ExeCrashReport.h"
#include "Core/Platform/Linux/Exe/ExeDebugHelp.h"
#include "Engine/Error/Linux/ErrLinux.h"
#include "Engine/Error/Linux/ErrLinuxInt.h"
#include "Engine/Error/Linux/ErrLinuxReporter.h"

namespace {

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

void HandOver(CSocketBlocking* socket, const char* mode, const ReporterInput& input) {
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

// Starts the reporter with one end of a socket pair as its only argument, and
// hands it everything on the other end.
bool StartReporter(const char* mode, const ReporterInput& input, CProcess* child) {
    CFd ours;
    CFd theirs;
    if (!SocketBlockingCreatePair(&ours, &theirs))
        return false;
    const char* program = CrashGetReporterProgram();
    if (!program[0])
        program = DebugHelpGetProgramPath();
    char descriptor[16];
    StrPrintf(descriptor, sizeof(descriptor), "%d", theirs.Get());
    const char* const argv[] = {program, CRASH_REPORTER_ARGUMENT, descriptor, nullptr};
    const int keep = theirs.Get();
    if (!ProcessSpawn(program, argv, &keep, 1, child))
        return false;
    theirs.Reset();
    CSocketBlocking socket(std::move(ours));
    socket.SetTimeLimit(CRASH_HANDOVER_LIMIT_MS);
    HandOver(&socket, mode, input);
    return true;
}

// Runs the reporter and waits for it at most limitMs: its exit code, or -1
// when it did not end normally or was stopped at the limit.
int RunReporter(const char* mode, const ReporterInput& input, uint32_t limitMs) {
    CProcess child;
    if (!StartReporter(mode, input, &child))
        return -1;
    int code = -1;
    if (!child.Wait(limitMs, &code))
        child.Kill();
    return code;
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
    if (flags & CRASH_FLAG_SEND_AT_ONCE)
        sent = RunReporter("send", input, CRASH_SEND_TIMEOUT_MS) == 0;
    else if (!(flags & CRASH_FLAG_NO_DIALOG))
        RunReporter("dialog", input, CRASH_DIALOG_LIMIT_MS);
    if ((flags & CRASH_FLAG_TRANSGAMING) && s_noticeCount.fetch_add(1, std::memory_order_seq_cst) == 0) {
        char notice[CRASH_NOTICE_BYTES];
        FormatNotice(record, notice, sizeof(notice));
        input.notice = notice;
        input.noticeSendFailed = !sent;
        RunReporter("notice", input, CRASH_DIALOG_LIMIT_MS);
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
    // The dump comes before the dialog: whatever becomes of the dialog, the
    // dump is on the disk.
    CrashWriteMiniDump(record, CRASH_DUMP_FILE_NAME);
    if (const CrashHideWindowProc hide = CrashGetHideWindowProc())
        hide();
    char title[CRASH_SETTING_BYTES];
    StrCopy(title, ErrorFileNamePart(DebugHelpGetProgramPath()), sizeof(title));
    const bool answer = CrashRunDialog(title, record, report, identity.flags);
    CrashReportFree(report);
    return answer;
}

void ErrLinuxStartup() {
    CrashProtectCommandLine();
    ErrorSetHandler(CrashHandler, CrashLogErrorLine, 2, 0);
}
