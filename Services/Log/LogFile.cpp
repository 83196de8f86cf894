#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Basics/StrUtf8.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/FileStream.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Core/Platform/Common/Sync.h"
#include "Core/Platform/Common/Time.h"
#include "Services/Log/LogProduct.h"
#include "Services/Log/LogProductInt.h"

namespace {

struct LogFileEntry {
    CFileStream* file;
    bool flush;
};

struct LogFileModule {
    TArray<LogFileEntry> files;
};

// The time stamp's prefix and separators around the longest log text.
constexpr unsigned LINE_CHARS = LOG_MAX_CHARS + 64;

constinit CCriticalSection s_fileLock;
constinit LogFileModule* s_module = nullptr;
constinit uint32_t s_startMs = 0;

// "%08u: <severity>: <text>" in UTF-8 with every line break written as CR LF.
// Only the short prefix goes through the formatter; the text, which the
// dispatcher formatted already, is encoded straight into the line.
unsigned FormatLine(char* out, unsigned outBytes, uint32_t ms, int severity, const char16_t* text) {
    char prefix[64];
    const int prefixBytes = StrPrintf(prefix, sizeof prefix, "%08u: %s: ", ms, LogGetSeverityName(severity));
    unsigned length = 0;
    for (int i = 0; i < prefixBytes && length + 2 < outBytes; ++i)
        out[length++] = prefix[i];
    for (unsigned i = 0; i < LOG_MAX_CHARS && text[i]; ++i) {
        const char16_t unit = text[i];
        if (unit == u'\n') {
            if (length + 4 > outBytes)
                break;
            out[length++] = '\r';
            out[length++] = '\n';
        } else if (unit < 0x80) {
            if (length + 3 > outBytes)
                break;
            out[length++] = static_cast<char>(unit);
        } else {
            if (length + 5 > outBytes)
                break;
            length += StrUtf8EncodeUnit(unit, out + length);
        }
    }
    if (length + 2 <= outBytes) {
        out[length++] = '\r';
        out[length++] = '\n';
    }
    return length;
}

void WriteLine(int severity, const char16_t* text) {
    // Stamped before the lock: lines of different threads may land slightly
    // out of time order.
    const uint32_t ms = TimeGetMs() - s_startMs;
    char line[LINE_CHARS * 3 * 2];
    const unsigned bytes = FormatLine(line, sizeof line, ms, severity, text);
    CCriticalSectionScope scope(s_fileLock);
    if (!s_module)
        return;
    for (const LogFileEntry& entry : s_module->files) {
        FileStreamWrite(entry.file, line, bytes);
        if (entry.flush)
            FileStreamFlush(entry.file);
    }
}

}  // namespace

void LogFileModuleInit() {
    CCriticalSectionScope scope(s_fileLock);
    ASSERT(!s_module);
    s_startMs = TimeGetMs();
    s_module = MemNew<LogFileModule>(MemCategoryGetDebugging());
}

void LogFileModuleShutdown() {
    while (LogFileGetCount())
        LogFileClose(LogFileGetCount());
    CCriticalSectionScope scope(s_fileLock);
    MemDelete(std::exchange(s_module, nullptr));
}

uint32_t LogFileOpen(const char16_t* path, bool flush) {
    ASSERT(path);
    CFileStream* file = path ? FileStreamCreate(path) : nullptr;
    if (!file)
        return 0;
    // The writer is registered and unregistered under the file lock, so that
    // opens and closes on different threads never leave it registered twice.
    CCriticalSectionScope scope(s_fileLock);
    ASSERT(s_module);
    if (!s_module) {
        FileStreamClose(file);
        return 0;
    }
    if (!s_module->files.Count())
        LogRegisterCallback(&WriteLine);
    s_module->files.Add({file, flush});
    return s_module->files.Count();
}

void LogFileClose(uint32_t index) {
    CCriticalSectionScope scope(s_fileLock);
    if (!s_module || index < 1 || index > s_module->files.Count())
        return;
    TArray<LogFileEntry>& files = s_module->files;
    CFileStream* file = files[index - 1].file;
    files[index - 1] = files.Top();
    files.Pop();
    FileStreamFlush(file);
    FileStreamClose(file);
    if (!files.Count())
        LogUnregisterCallback(&WriteLine);
}

uint32_t LogFileGetCount() {
    CCriticalSectionScope scope(s_fileLock);
    return s_module ? s_module->files.Count() : 0;
}

void LogProductStartup() {
    LogFileModuleInit();
    LogQueueModuleInit();
    StartupRegisterExit([] {
        LogQueueModuleShutdown();
        LogFileModuleShutdown();
    });
}
