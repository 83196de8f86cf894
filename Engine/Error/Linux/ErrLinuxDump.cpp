// The dump writer. It runs in the crash handler: everything goes through a
// buffer on the stack straight to the file.

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>


#include "Core/Basics/Bytes.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Core/Platform/Linux/Exe/ExeCrashReport.h"
#include "Core/Platform/Linux/Exe/ExeDebugHelp.h"
#include "Engine/Error/Linux/ErrLinux.h"
#include "Engine/Error/Linux/ErrLinuxDump.h"
#include "Engine/Error/Linux/ErrLinuxInt.h"

namespace {

constexpr unsigned DUMP_REGISTERS = NGREG;
constexpr size_t DUMP_PROBE_BYTES = 4096;

class CDumpWriter {
public:
    explicit CDumpWriter(int fd) : m_fd(fd) {}
    ~CDumpWriter() { Flush(); }
    CDumpWriter(const CDumpWriter&) = delete;
    CDumpWriter& operator=(const CDumpWriter&) = delete;

    void Bytes(const void* data, size_t bytes) {
        const uint8_t* at = static_cast<const uint8_t*>(data);
        while (bytes) {
            if (m_used == sizeof(m_buffer))
                Flush();
            const size_t room = sizeof(m_buffer) - m_used;
            const size_t piece = bytes < room ? bytes : room;
            MemCopy(m_buffer + m_used, at, piece);
            m_used += piece;
            at += piece;
            bytes -= piece;
        }
    }
    void U16(uint16_t value) {
        uint8_t bytes[2];
        BytesStoreLe16(bytes, value);
        Bytes(bytes, sizeof(bytes));
    }
    void U32(uint32_t value) {
        uint8_t bytes[4];
        BytesStoreLe32(bytes, value);
        Bytes(bytes, sizeof(bytes));
    }
    void U64(uint64_t value) {
        uint8_t bytes[8];
        BytesStoreLe64(bytes, value);
        Bytes(bytes, sizeof(bytes));
    }
    void String(const char* text) {
        const uint32_t bytes = text ? StrLen(text) : 0;
        U32(bytes);
        Bytes(text, bytes);
    }
    void Record(uint32_t kind, uint32_t length) {
        U32(kind);
        U32(length);
    }
    bool Ok() {
        Flush();
        return m_ok;
    }

private:
    void Flush() {
        if (m_ok && m_used)
            m_ok = FdWriteAll(m_fd, m_buffer, m_used);
        m_used = 0;
    }

    int m_fd;
    bool m_ok = true;
    size_t m_used = 0;
    uint8_t m_buffer[4096];
};

// Memory copied into the dump with the registered secrets masked. The last
// bytes of each piece wait for the next one (as many as the longest secret
// has, less one), so that a secret across two pieces is masked too.
class CMaskedCopy {
public:
    CMaskedCopy(CDumpWriter& out, const CrashReportIdentity& identity)
        : m_out(out), m_secrets(identity.secrets), m_secretCount(identity.secretCount) {
        for (unsigned i = 0; i < m_secretCount; ++i) {
            const unsigned length = m_secrets[i] ? StrLen(m_secrets[i]) : 0;
            if (length > m_keep + 1)
                m_keep = length - 1;
        }
        if (m_keep > sizeof(m_window) - DUMP_PROBE_BYTES)
            m_keep = sizeof(m_window) - DUMP_PROBE_BYTES;
    }
    ~CMaskedCopy() { m_out.Bytes(m_window, m_held); }
    CMaskedCopy(const CMaskedCopy&) = delete;
    CMaskedCopy& operator=(const CMaskedCopy&) = delete;

    // At most DUMP_PROBE_BYTES at a time.
    void Add(const uint8_t* bytes, size_t count) {
        MemCopy(m_window + m_held, bytes, count);
        m_held += count;
        CrashReportMaskSecrets(reinterpret_cast<char*>(m_window), m_held, m_secrets, m_secretCount);
        if (m_held <= m_keep)
            return;
        const size_t ready = m_held - m_keep;
        m_out.Bytes(m_window, ready);
        MemCopy(m_window, m_window + ready, m_keep);
        m_held = m_keep;
    }

private:
    CDumpWriter& m_out;
    const char* const* m_secrets;
    unsigned m_secretCount;
    size_t m_keep = 0;
    size_t m_held = 0;
    uint8_t m_window[DUMP_PROBE_BYTES + CRASH_SETTING_BYTES];
};

uint32_t StringBytes(const char* text) { return 4 + (text ? StrLen(text) : 0); }

// Where the readable stack starts: at the pointer, or, when the pointer lies
// in a guard page (a stack overflow), at the first readable page above it.
uintptr_t ReadableStackStart(uintptr_t sp) {
    uint8_t probe[1];
    uintptr_t at = sp;
    for (unsigned page = 0; page < CRASH_DUMP_STACK_BYTES / DUMP_PROBE_BYTES; ++page) {
        if (DebugHelpReadMemory(at, probe, sizeof(probe)))
            return at;
        at = (at & ~uintptr_t{DUMP_PROBE_BYTES - 1}) + DUMP_PROBE_BYTES;
    }
    return sp;
}

// How much of the stack from its start up can be read, in whole probes.
uint32_t ReadableStack(uintptr_t start) {
    uint8_t probe[DUMP_PROBE_BYTES];
    uint32_t bytes = 0;
    while (bytes < CRASH_DUMP_STACK_BYTES && DebugHelpReadMemory(start + bytes, probe, sizeof(probe)))
        bytes += DUMP_PROBE_BYTES;
    return bytes;
}

uintptr_t ExceptionAddress(const ErrorRecord* record) {
    // An assertion's exception address is the call of the assertion.
    if (const ErrorCallSite* site = record->GetCallSite())
        return site->callAddress;
    const ucontext_t* context = record->GetExceptionPointers()->context;
    return context ? static_cast<uintptr_t>(context->uc_mcontext.gregs[REG_RIP]) : 0;
}

void WriteProcess(CDumpWriter& out, const ErrorRecord* record, uint32_t buildId, uint32_t programId, uint32_t flags) {
    out.Record(CRASH_DUMP_PROCESS, 6 * 4 + 8 + StringBytes(record->GetText()) + StringBytes(record->GetFile()));
    out.U32(static_cast<uint32_t>(getpid()));
    out.U32(static_cast<uint32_t>(record->GetType()));
    out.U32(buildId);
    out.U32(programId);
    out.U32(flags);
    timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    out.U64(static_cast<uint64_t>(now.tv_sec));
    out.String(record->GetText());
    out.String(record->GetFile());
    out.U32(record->GetLine());
}

void WriteException(CDumpWriter& out, const ErrorRecord* record) {
    const ErrorExceptionPointers* pointers = record->GetExceptionPointers();
    const int current = record->m_currentThread;
    out.Record(CRASH_DUMP_EXCEPTION, 5 * 8);
    out.U64(record->GetThreadId(current >= 0 ? static_cast<unsigned>(current) : 0));
    out.U64(pointers->exception ? pointers->exception->code : 0);
    out.U64(pointers->exception ? pointers->exception->params[0] : 0);
    out.U64(pointers->exception ? pointers->exception->params[1] : 0);
    out.U64(ExceptionAddress(record));
}

void WriteThread(CDumpWriter& out, const ErrorRecord* record, unsigned index, const CrashReportIdentity& identity) {
    const ucontext_t* context = record->GetThreadContext(index);
    const ErrorThreadTrace* trace = record->GetThreadTrace(index);
    const char16_t* name = record->GetThreadName(index);
    const uint32_t nameUnits = StrLen(name);
    const uint32_t registers = context ? DUMP_REGISTERS : 0;
    const uint32_t frames = trace ? trace->frameCount : 0;
    const uintptr_t sp =
        context ? ReadableStackStart(static_cast<uintptr_t>(context->uc_mcontext.gregs[REG_RSP])) : 0;
    const uint32_t stackBytes = context ? ReadableStack(sp) : 0;
    const bool current = record->IsCurrentThread(index) || (record->m_currentThread < 0 && index == 0);

    out.Record(CRASH_DUMP_THREAD,
               8 + 4 + 4 + nameUnits * 2 + 4 + registers * 8 + 4 + frames * 8 + 8 + 4 + stackBytes);
    out.U64(record->GetThreadId(index));
    out.U32((current ? CRASH_DUMP_THREAD_CURRENT : 0) | (context ? CRASH_DUMP_THREAD_REGISTERS : 0));
    out.U32(nameUnits);
    for (uint32_t i = 0; i < nameUnits; ++i)
        out.U16(name[i]);
    out.U32(registers);
    for (uint32_t i = 0; i < registers; ++i)
        out.U64(static_cast<uint64_t>(context->uc_mcontext.gregs[i]));
    out.U32(frames);
    for (uint32_t i = 0; i < frames; ++i)
        out.U64(trace->frames[i].pc);
    out.U64(sp);
    out.U32(stackBytes);
    // The stack holds whatever the program had there: at its top the
    // arguments and the environment, in its frames passwords being typed.
    CMaskedCopy copy(out, identity);
    uint8_t piece[DUMP_PROBE_BYTES];
    for (uint32_t at = 0; at < stackBytes; at += DUMP_PROBE_BYTES) {
        // The stack may have changed since the probe; unreadable now is zeros.
        if (!DebugHelpReadMemory(sp + at, piece, sizeof(piece)))
            MemClear(piece, sizeof(piece));
        copy.Add(piece, sizeof(piece));
    }
}

bool WriteModule(const DebugHelpModule& module, void* context) {
    CDumpWriter& out = *static_cast<CDumpWriter*>(context);
    out.Record(CRASH_DUMP_MODULE, 8 + 8 + 4 + module.buildIdBytes + StringBytes(module.path));
    out.U64(module.base);
    out.U64(module.end);
    out.U32(module.buildIdBytes);
    out.Bytes(module.buildId, module.buildIdBytes);
    out.String(module.path);
    return true;
}

}  // namespace

bool CrashDumpWrite(int fd, const ErrorRecord* record, const CrashReportIdentity& identity) {
    CDumpWriter out(fd);
    static constexpr uint8_t MAGIC[8] = {'V', 'L', 'D', 'U', 'M', 'P', 0, 0};
    out.Bytes(MAGIC, sizeof(MAGIC));
    out.U32(CRASH_DUMP_VERSION);
    WriteProcess(out, record, identity.buildId, identity.programId, identity.flags);
    WriteException(out, record);
    for (unsigned i = 0; i < record->GetThreadCount(); ++i)
        WriteThread(out, record, i, identity);
    DebugHelpForEachModule(WriteModule, &out);
    out.Record(CRASH_DUMP_END, 0);
    return out.Ok();
}

bool CrashWriteMiniDump(const ErrorRecord* record, const char* fileName) {
    if (!record->GetExceptionPointers() || !record->GetThreadCount())
        return false;
    char path[ERROR_PATH_BYTES];
    if (fileName[0] == '/')
        StrCopy(path, fileName, sizeof(path));
    else if (!ErrorBuildUserDataPath(fileName, path, sizeof(path)))
        return false;
    // Never through a link someone put in the file's place: its target would
    // be overwritten and made private.
    const CFd fd(open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd)
        return false;
    // A file left by an earlier run may be readable by others.
    fchmod(fd.Get(), 0600);
    CrashReportIdentity identity;
    CrashGetIdentity(&identity);
    return CrashDumpWrite(fd.Get(), record, identity);
}
