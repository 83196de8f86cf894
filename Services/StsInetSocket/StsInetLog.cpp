// Error reports of the STS transport and the message log: each reported
// protocol error may leave a file that names the error and shows the
// message's start line and header names. Values and bodies stay out of it:
// they carry passwords, tokens and cookies. The files go to the user's data
// folder, private to the user, at most one a minute (any number for the
// programs whose id ends in 02, which run to collect them) and never twice
// for the same error among the last four written.

#include <atomic>

#include "Core/Basics/Str.h"
#include "Core/Collections/Hash.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/FileStream.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Time.h"
#include "Services/InetMsg/InetMsg.h"
#include "Services/StsInetSocket/StsInetInt.h"
#include "Services/StsLib/StsMain.h"

namespace {

constexpr unsigned MSGLOG_TEXT_CHARS = 1024;
constexpr uint32_t MSGLOG_INTERVAL_MS = 60000;
constexpr unsigned MSGLOG_RECENT = 4;
constexpr unsigned MSGLOG_PATH_CHARS = 512;

std::atomic<bool> s_logBusy{false};
std::atomic<uint32_t> s_logInterval{MSGLOG_INTERVAL_MS};
// Guarded by s_logBusy.
bool s_logWritten = false;
uint32_t s_logLast = 0;
uint32_t s_logRecent[MSGLOG_RECENT] = {};
unsigned s_logRecentNext = 0;
bool s_logNumbered = false;
uint32_t s_logNumber = 0;
char16_t s_logFolder[MSGLOG_PATH_CHARS] = {};

void MsgLogAppend(TArray<char>* out, const char* text, unsigned count = STR_ALL) {
    if (count == STR_ALL)
        count = StrLen(text);
    const unsigned at = out->Count();
    out->SetCount(at + count);
    for (unsigned i = 0; i < count; ++i)
        (*out)[at + i] = text[i];
}

// The start line and the header names, without values or body.
void MsgLogRenderRedacted(TArray<char>* out, CInetMsg* msg) {
    char line[INET_TARGET_LIMIT + 64];
    if (msg->IsRequest()) {
        TArray<char> path;
        msg->BuildUrl(INET_URL_PATH, &path);
        StrPrintf(line, sizeof line, "%s %s %s\r\n", msg->GetMethod(), path.Data(),
                  msg->GetProtocol() ? msg->GetProtocol() : "");
    } else {
        StrPrintf(line, sizeof line, "%s %u %s\r\n", msg->GetProtocol() ? msg->GetProtocol() : "",
                  msg->GetStatusCode(), msg->GetReason() ? msg->GetReason() : "");
    }
    MsgLogAppend(out, line);
    for (const InetHeaderEntry* entry = msg->FirstHeader(); entry; entry = entry->next) {
        MsgLogAppend(out, entry->name, entry->nameLength);
        MsgLogAppend(out, ": (value withheld)\r\n");
    }
    StrPrintf(line, sizeof line, "\r\n(%u body bytes withheld)\r\n", msg->GetBodyLength());
    MsgLogAppend(out, line);
}

void MsgLogWrite(const StsError& error, CInetMsg* msg) {
    if (s_logBusy.exchange(true, std::memory_order_acquire))
        return;
    const uint32_t now = TimeGetMs();
    const uint32_t interval = StsProgramGetId() % 100 == 2 ? 0 : s_logInterval.load(std::memory_order_relaxed);
    char name[64];
    StrPrintf(name, sizeof name, "%u-%u-%u-%u", error.code, error.server, error.module, error.line);
    const uint32_t hash = HashBytes(name, StrLen(name));
    bool recent = false;
    for (uint32_t seen : s_logRecent)
        recent |= seen == hash;
    if ((interval && s_logWritten && now - s_logLast < interval) || recent) {
        s_logBusy.store(false, std::memory_order_release);
        return;
    }
    s_logRecent[s_logRecentNext++ % MSGLOG_RECENT] = hash;
    if (!s_logNumbered) {
        s_logNumbered = true;
        s_logNumber = static_cast<uint32_t>(TimeGetFileTimeUtc() / 10000);
    }
    char16_t folder[MSGLOG_PATH_CHARS];
    if (s_logFolder[0])
        StrCopy(folder, s_logFolder, MSGLOG_PATH_CHARS);
    else
        EnvGetUserDataFolder(MSGLOG_PATH_CHARS, folder);
    const unsigned folderChars = StrLen(folder);
    if (folderChars && folderChars + 1 < MSGLOG_PATH_CHARS && folder[folderChars - 1] != u'/') {
        folder[folderChars] = u'/';
        folder[folderChars + 1] = 0;
    }
    char16_t path[MSGLOG_PATH_CHARS + 64];
    StrPrintf(path, MSGLOG_PATH_CHARS + 64, u"%sMsg_%s_{%u}.log", folder, name, s_logNumber++);
    if (CFileStream* stream = FileStreamCreate(path)) {
        TArray<char> text;
        char line[MSGLOG_TEXT_CHARS + 64];
        StrPrintf(line, sizeof line, "%u (%u:%u:%u): %s\r\n", error.code, error.server, error.module, error.line,
                  error.text ? error.text : "(null)");
        MsgLogAppend(&text, line);
        if (msg)
            MsgLogRenderRedacted(&text, msg);
        FileStreamWrite(stream, text.Data(), text.Count());
        FileStreamClose(stream);
        s_logWritten = true;
        s_logLast = now;
    }
    s_logBusy.store(false, std::memory_order_release);
}

}  // namespace

void StsInetReportErrorV(CInetMsg* msg, uint32_t code, uint32_t line, const char* format, FmtArgs args) {
    char text[MSGLOG_TEXT_CHARS];
    StrPrintfV(text, MSGLOG_TEXT_CHARS, format, args);
    const StsError error(code, STS_INET_MODULE, line, text);
    LogPrintfA(LOG_ERROR, "%u (%u:%u:%u): %s", error.code, error.server, error.module, error.line, text);
    MsgLogWrite(error, msg);
}

void StsInetLogSetInterval(uint32_t ms) { s_logInterval.store(ms, std::memory_order_relaxed); }

void StsInetLogSetFolder(const char16_t* folder) {
    while (s_logBusy.exchange(true, std::memory_order_acquire)) {
    }
    StrCopy(s_logFolder, folder ? folder : u"", MSGLOG_PATH_CHARS);
    s_logRecentNext = 0;
    for (uint32_t& seen : s_logRecent)
        seen = 0;
    s_logWritten = false;
    s_logBusy.store(false, std::memory_order_release);
}
