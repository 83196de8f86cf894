/*
 * Formats log messages and passes them on the calling thread to the error hook or report callback,
 * then to the registered listeners. The plain entry points check their arguments, format into
 * stack buffers and call Dispatch; the At forms first go through DispatchAt, which asks the repeat
 * filter under the log lock. Filter and report ring live in one LogModule that LogStartup
 * publishes and two exit functions take down. Listener entries and the report callback are atomics
 * outside the module, so logging works before start-up and after teardown.
 */
#include "Core/Platform/Common/Log.h"

#include <atomic>
#include <cstddef>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/List.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Core/Platform/Common/Sync.h"
#include "Core/Platform/Common/Time.h"
#include "Core/Platform/Linux/Exe/Error/ExeError.h"

namespace {

constexpr const char* s_types[LOG_NUM_LOGTYPES] = {"Debug", "Perf", "Error", "Fatal", "Report"};
constexpr unsigned LOG_REPORT_CHUNK = 128;

// One message of the repeat filter; allocated with room for its text.
struct LogRepeatRecord {
    TLink<LogRepeatRecord> link;
    // Compared but never dereferenced, so equal paths at different addresses count as different
    // places.
    const char* sourcePath;  // identifies the place by its pointer
    unsigned line;
    // Not refreshed by a repeat: after a first log at 5000, a repeat at 14999 is dropped, but one
    // at 15000 is logged again.
    uint32_t timeMs;  // when the place and text were first logged
    // The one element already pays for the terminator, so IsRepeat asks for only chars - 1 more:
    // "abc" needs 3 extra characters, 6 bytes.
    char16_t text[1];
};

struct LogReportRecorder {
    CCriticalSection lock;
    // The entry written next; once the ring is full it is also the oldest one.
    unsigned next = 0;
    TArray<char16_t> ring[LOG_REPORT_RING];

    LogReportRecorder() {
        for (TArray<char16_t>& entry : ring)
            entry.SetChunk(LOG_REPORT_CHUNK);
    }
};

// What LogStartup builds; before it and after the teardown the ...At forms
// filter nothing and reports are not recorded.
struct LogModule {
    TList<LogRepeatRecord> repeats{0};
    LogReportRecorder recorder;
};

// Declared early because the initializer of s_reportCallback names it.
void RecordReport(int severity, const char16_t* text);

// The log lock guards the listener table, the report callback and the
// repeat filter. Dispatch reads the table and the callback without it: a
// release store publishes a callback, an acquire load finds it.
constinit CCriticalSection s_logLock;
// A null entry is free; Dispatch skips it and registration may take it.
constinit std::atomic<LogCallback> s_listeners[LOG_MAX_LISTENERS] = {};
constinit std::atomic<LogCallback> s_reportCallback{RecordReport};
constinit std::atomic<LogModule*> s_module{nullptr};

LogCallback LoadCallback(const std::atomic<LogCallback>& slot) { return slot.load(std::memory_order_acquire); }
void StoreCallback(std::atomic<LogCallback>& slot, LogCallback callback) {
    slot.store(callback, std::memory_order_release);
}

void RecordReport(int severity, const char16_t* text) {
    (void)severity;
    // Reports can arrive through the initial callback while there is no module, and are then not
    // kept.
    LogModule* module = s_module.load(std::memory_order_acquire);
    if (!module)
        return;
    LogReportRecorder& recorder = module->recorder;
    CCriticalSectionScope scope(recorder.lock);
    // The terminator is stored too, so Data() can be printed as a string, and even an empty report
    // leaves a count of 1.
    recorder.ring[recorder.next].Assign(text, StrLen(text) + 1);
    recorder.next = (recorder.next + 1) % LOG_REPORT_RING;
}

bool CheckArguments(int severity, const void* format) {
    ASSERT(format);
    ASSERT(severity >= 0 && severity < LOG_NUM_LOGTYPES);
    // Repeats the asserted conditions, so that the caller drops the message if execution continues
    // past a failed assertion.
    return format && severity >= 0 && severity < LOG_NUM_LOGTYPES;
}

// Runs callbacks without the log lock. Each pointer is loaded once into a local, so the test and
// the call use the same value even if another thread clears the slot in between.
void Dispatch(int severity, const char16_t* text) {
    if (severity == LOG_ERROR) {
        // A UTF-16 unit needs at most 3 bytes in UTF-8 (a surrogate pair takes 4 for two units),
        // so the longest text fits.
        char utf8[LOG_MAX_CHARS * 3];
        StrConvertWideToUtf8(utf8, text, sizeof(utf8));
        ErrorCallLogHook(utf8);
    } else if (severity == LOG_REPORT) {
        if (const LogCallback report = LoadCallback(s_reportCallback))
            report(severity, text);
    }
    for (const std::atomic<LogCallback>& slot : s_listeners) {
        if (const LogCallback listener = LoadCallback(slot))
            listener(severity, text);
    }
}


// True when the place and text repeat a message of the last 10 seconds;
// otherwise the message is remembered. Runs under the log lock.
bool IsRepeat(LogModule* module, const char* sourcePath, unsigned line, const char16_t* text) {
    const uint32_t now = TimeGetMs();
    TList<LogRepeatRecord>& repeats = module->repeats;
    // Records are appended in time order under the lock, so pruning can stop at the first one
    // still inside the window. Deleting a record must also unlink it, or Head() would return it
    // again.
    while (LogRepeatRecord* head = repeats.Head()) {
        // Unsigned subtraction survives the clock's wrap: from 0xFFFFFF00 to 0x00000100 gives 512
        // ms.
        if (now - head->timeMs < LOG_REPEAT_WINDOW_MS)
            break;
        MemDelete(head);
    }
    for (LogRepeatRecord* record = repeats.Head(); record; record = repeats.Next(record)) {
        // The cheap pointer and line tests come first, so texts are compared only for the same
        // place.
        if (record->sourcePath == sourcePath && record->line == line && !StrCmp(record->text, text))
            return true;
    }
    const unsigned chars = StrLen(text) + 1;
    auto* record = MemNewExtra<LogRepeatRecord>(MemCategoryGetString(), (chars - 1) * sizeof(char16_t));
    record->sourcePath = sourcePath;
    record->line = line;
    record->timeMs = now;
    StrCopy(record->text, text, chars);
    repeats.InsertTail(record);
    return false;
}

void DispatchAt(int severity, const char* sourcePath, unsigned line, const char16_t* text) {
    bool repeat = false;
    {
        // This scope closes before Dispatch, so no callback runs under the log lock. Inside it the
        // module cannot be deleted, because FlushReportRecorder clears the pointer under the same
        // lock first.
        CCriticalSectionScope scope(s_logLock);
        if (LogModule* module = s_module.load(std::memory_order_relaxed))
            repeat = IsRepeat(module, sourcePath, line, text);
    }
    if (!repeat)
        Dispatch(severity, text);
}

void FreeRepeatFilter() {
    CCriticalSectionScope scope(s_logLock);
    LogModule* module = s_module.load(std::memory_order_relaxed);
    if (!module)
        return;
    // Empties the list but leaves the module in place, since FlushReportRecorder still needs its
    // recorder.
    while (LogRepeatRecord* head = module->repeats.Head())
        MemDelete(head);
}

// Logs what the recorder holds, oldest first, and fails "Reporting Errors"
// when there was anything; then the module is gone.
void FlushReportRecorder() {
    LogModule* module = s_module.load(std::memory_order_acquire);
    if (!module)
        return;
    LogReportRecorder& recorder = module->recorder;
    unsigned logged = 0;
    for (unsigned i = 0; i < LOG_REPORT_RING; ++i) {
        // Starting at next gives the oldest entry first. With three reports held, next is 3:
        // entries 3 to 9 are empty and skipped, then 0, 1 and 2 are logged.
        const unsigned index = (recorder.next + i) % LOG_REPORT_RING;
        TArray<char16_t>& entry = recorder.ring[index];
        if (!entry.Count() || !entry[0])
            continue;
        // Logged as an error, not a report, so the default callback does not write into the ring
        // being read. The text goes in as an argument, so a percent sign in it is not taken as a
        // format.
        LogPrintf(LOG_ERROR, u"%s", entry.Data());
        ++logged;
    }
    if (logged)
        ErrorAssertFailedFormat(__FILE__, __LINE__, "Reporting Errors");
    {
        CCriticalSectionScope scope(s_logLock);
        s_module.store(nullptr, std::memory_order_release);
    }
    MemDelete(module);
}

}  // namespace

void LogStartup() {
    // Must run once: a second call would replace the published module and register both exit
    // functions again.
    ASSERT(!s_module.load(std::memory_order_relaxed));
    s_module.store(MemNew<LogModule>(MemCategoryGetPlatform()), std::memory_order_release);
    // The exit list runs in reverse: the filter empties first, then the
    // recorder flushes.
    StartupRegisterExit(FlushReportRecorder);
    // Has to stay the second registration: FlushReportRecorder deletes the module that this
    // function empties.
    StartupRegisterExit(FreeRepeatFilter);
}

void LogPrintfV(int severity, const char16_t* format, FmtArgs args) {
    if (!CheckArguments(severity, format))
        return;
    char16_t text[LOG_MAX_CHARS];
    StrPrintfV(text, LOG_MAX_CHARS, format, args);
    Dispatch(severity, text);
}

void LogPrintfAV(int severity, const char* format, FmtArgs args) {
    if (!CheckArguments(severity, format))
        return;
    char narrow[LOG_MAX_CHARS];
    StrPrintfV(narrow, LOG_MAX_CHARS, format, args);
    char16_t text[LOG_MAX_CHARS];
    // UTF-8 never has fewer bytes than its UTF-16 form has units, so a wide buffer of the same
    // length is enough.
    StrConvertUtf8ToWide(text, narrow, LOG_MAX_CHARS);
    Dispatch(severity, text);
}

void LogPrintfAtV(int severity, const char* sourcePath, unsigned line, const char16_t* format, FmtArgs args) {
    if (!CheckArguments(severity, format))
        return;
    char16_t text[LOG_MAX_CHARS];
    StrPrintfV(text, LOG_MAX_CHARS, format, args);
    // The filter sees the formatted text, so one format with different arguments is not a repeat.
    DispatchAt(severity, sourcePath, line, text);
}

void LogPrintfAtAV(int severity, const char* sourcePath, unsigned line, const char* format, FmtArgs args) {
    if (!CheckArguments(severity, format))
        return;
    char narrow[LOG_MAX_CHARS];
    StrPrintfV(narrow, LOG_MAX_CHARS, format, args);
    char16_t text[LOG_MAX_CHARS];
    StrConvertAsciiToWide(text, narrow, LOG_MAX_CHARS);
    // The filter compares the converted text, so messages that differ only in dropped bytes count
    // as repeats.
    DispatchAt(severity, sourcePath, line, text);
}

const char* LogGetSeverityName(int severity) {
    const bool known = severity >= 0 && severity < static_cast<int>(sizeof(s_types) / sizeof(s_types[0]));
    ASSERTMSG(known, "severity < static_cast<int>(arrsize(s_types))");
    // An unknown severity gives an empty string, never null, so the result can be printed
    // directly.
    if (!known)
        return "";
    return s_types[severity];
}

void LogRegisterCallback(LogCallback callback) {
    ASSERT(callback);
    if (!callback)
        return;
    CCriticalSectionScope scope(s_logLock);
    // The lock keeps two registrations from taking the same entry. Duplicates are not looked for:
    // a callback registered twice is called twice per message and needs two unregistrations.
    for (std::atomic<LogCallback>& slot : s_listeners) {
        if (!slot.load(std::memory_order_relaxed)) {
            StoreCallback(slot, callback);
            return;
        }
    }
}

void LogUnregisterCallback(LogCallback callback) {
    CCriticalSectionScope scope(s_logLock);
    for (std::atomic<LogCallback>& slot : s_listeners) {
        if (slot.load(std::memory_order_relaxed) == callback) {
            // Stops later loads but does not wait for a Dispatch that has already loaded the
            // pointer, so the callback must stay callable after this returns.
            StoreCallback(slot, nullptr);
            return;
        }
    }
}

void LogSetReportCallback(LogCallback callback) {
    CCriticalSectionScope scope(s_logLock);
    // Null is allowed and turns the report step off; listeners still receive the reports.
    StoreCallback(s_reportCallback, callback);
}

void LogResetReportCallback(LogCallback callback) {
    CCriticalSectionScope scope(s_logLock);
    // A caller whose callback has since been replaced changes nothing, so a late reset cannot
    // remove its successor.
    if (s_reportCallback.load(std::memory_order_relaxed) == callback)
        StoreCallback(s_reportCallback, RecordReport);
}
