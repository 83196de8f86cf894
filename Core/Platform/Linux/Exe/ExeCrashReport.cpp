// The crash report: the block of pages, the writer, the headline and the
// application and thread sections. The system sections are in
// ExeCrashReportSystem.cpp.

#include "Core/Platform/Linux/Exe/ExeCrashReport.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <new>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/ArgSecret.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Time.h"
#include "Core/Platform/Linux/Exe/ExeCrashReportInt.h"
#include "Core/Platform/Linux/Exe/ExeDebugHelp.h"

// Builds a crash report as text in one block of mapped pages, with this object at the front and
// the text right behind it. CrashReportCreate reserves the block and appends the headline,
// application, system and thread sections, then the optional log and description texts. Text that
// no longer fits is cut or dropped, so a report can end early but stays terminated. Raw memory is
// masked before it is printed and the finished text is masked once more. The caller reads or
// appends the result to a file, and then hands it to CrashReportFree.
class CrashReport final : public IErrorReportWriter {
public:
    CrashReport(size_t mappingBytes, size_t capacity) : m_mappingBytes(mappingBytes), m_capacity(capacity) {}

    void BeginSection(const char* title) override { Printf("*--> %s <--*\r\n", title); }

    void PrintfV(const char* format, FmtArgs args) override {
        // One byte of the room is kept for the terminator, so m_used must stay below m_capacity.
        // The returned count is added to it unchecked and therefore may not exceed room - 1.
        const size_t room = m_capacity - m_used;
        if (room <= 1)
            return;
        char* at = Text() + m_used;
        const int wrote = StrPrintfV(at, static_cast<unsigned>(room), format, args);
        if (wrote <= 0)
            return;
        // A lone line feed would break the report's CR LF lines.
        for (int i = 0; i < wrote; ++i) {
            // For the first byte the predecessor comes from the text already written, so a CR LF
            // split over two calls survives. In an empty report there is no such byte, and 0
            // stands in for it. "a\nb" becomes "a b".
            if (at[i] == '\n' && (i > 0 ? at[i - 1] : (m_used ? at[-1] : 0)) != '\r')
                at[i] = ' ';
        }
        m_used += static_cast<size_t>(wrote);
    }

    // Bytes written as they are, when room is left; for the character columns.
    void WriteRaw(const char* bytes, size_t count) {
        // All or nothing: 16 bytes need a room of at least 17, the last being for the terminator.
        if (m_capacity - m_used <= count)
            return;
        MemCopy(Text() + m_used, bytes, count);
        m_used += count;
        Text()[m_used] = 0;
    }

    size_t Room() const { return m_capacity - m_used; }

    // Memory copied into the report shows the registered secrets as asterisks.
    void MaskMemory(uint8_t* bytes, size_t count) const {
        CrashReportMaskSecrets(reinterpret_cast<char*>(bytes), count, m_secrets, m_secretCount);
    }
    // The text starts at the first byte after the object, which is why ReservePages maps the
    // object's size on top of the text bytes.
    char* Text() { return reinterpret_cast<char*>(this + 1); }
    const char* Text() const { return reinterpret_cast<const char*>(this + 1); }

    size_t m_mappingBytes;
    size_t m_used = 0;
    size_t m_capacity;
    uint32_t m_buildId = 0;
    uint32_t m_programId = 0;
    uint32_t m_flags = 0;
    char16_t m_dumpFileName[CRASH_REPORT_NAME_CHARS] = {};
    char m_moduleName[CRASH_REPORT_NAME_CHARS] = {};
    const char* const* m_secrets = nullptr;
    unsigned m_secretCount = 0;
    // Scratch room for the memory tables, off the signal stack.
    MemCategoryUsageTable m_usage;
};

namespace {

constexpr size_t CRASH_REPORT_FIRST_BYTES = 512 * 1024;
constexpr size_t CRASH_REPORT_LAST_BYTES = 4 * 1024;
constexpr unsigned CRASH_ARGS = 128;
constexpr unsigned CRASH_CMDLINE_BYTES = 4096;
constexpr unsigned CRASH_REPORT_STACK_BYTES = 1024;

// A missing context gives 0, which FaultAddress passes on as "no address known".
uintptr_t InstructionPointer(const ucontext_t* context) {
    return context ? static_cast<uintptr_t>(context->uc_mcontext.gregs[REG_RIP]) : 0;
}

uintptr_t StackPointer(const ucontext_t* context) {
    return context ? static_cast<uintptr_t>(context->uc_mcontext.gregs[REG_RSP]) : 0;
}

void WriteHeadline(CrashReport* report, const ErrorRecord* record) {
    const char* tag = (report->m_flags & CRASH_FLAG_MAC_WRAPPER) ? "(Transgaming)" : "";
    const char* text = record->GetText();
    switch (record->GetType()) {
        case ERROR_TYPE_ASSERTION:
            report->Printf("Assertion: %s %s\r\nFile: %s(%d)\r\n", text, tag, record->GetFile(), record->GetLine());
            break;
        case ERROR_TYPE_DEADLOCK:
            report->Printf("%s, %s\r\n", text, tag);
            break;
        case ERROR_TYPE_EXCEPTION: {
            const ErrorExceptionPointers* pointers = record->GetExceptionPointers();
            // The record may come without exception details; the headline is then still written,
            // with code 0.
            const ErrorExceptionInfo* exception = pointers ? pointers->exception : nullptr;
            const unsigned long code = exception ? exception->code : 0;
            report->Printf("%s: %08x %s %s\r\n", text, code, "", tag);
            // For this signal params[1] is the address, and a nonzero params[0] means that the
            // access was a write.
            if (exception && code == SIGSEGV) {
                report->Printf("Memory at address %08x could not be %s\r\n", exception->params[1],
                               exception->params[0] ? "written" : "read");
            }
            break;
        }
        case ERROR_TYPE_FATAL:
        case ERROR_TYPE_LOGGING_THREADS:
            report->Printf("Fatal Error: %s, %s\r\n", text, tag);
            break;
        case ERROR_TYPE_MEM_LEAK:
            report->Printf("Memory Leak: %s, %s\r\n", text, tag);
            break;
        case ERROR_TYPE_OUT_OF_MEMORY:
            report->Printf("OOM: %s, %s\r\n", text, tag);
            break;
        case ERROR_TYPE_HANDLE_LEAK:
            report->Printf("Handle Leak: %s, %s\r\n", text, tag);
            break;
        default:
            report->Printf("%s, %s\r\n", text, tag);
            break;
    }
}

void WriteCommandLine(CrashReport* report) {
    char raw[CRASH_CMDLINE_BYTES];
    ssize_t got = 0;
    // If the file can't be opened or read, the count stays at 0 and the line is written without
    // arguments. One byte less than the buffer is read, to leave space for the terminator; a
    // longer command line is cut.
    const CFd fd(open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC));
    if (fd)
        got = read(fd.Get(), raw, sizeof(raw) - 1);
    if (got < 0)
        got = 0;
    // A wiped argument area ends in NUL bytes that are no arguments.
    while (got > 1 && !raw[got - 1] && !raw[got - 2])
        --got;
    raw[got] = 0;
    const char* args[CRASH_ARGS];
    unsigned count = 0;
    // Arguments are separated by NUL bytes. For "a", NUL, "bc", NUL the five bytes give two
    // pointers, to offsets 0 and 2. An empty argument between others is kept, and arguments beyond
    // CRASH_ARGS are left out.
    for (ssize_t at = 0; at < got && count < CRASH_ARGS;) {
        args[count++] = raw + at;
        while (at < got && raw[at])
            ++at;
        ++at;
    }
    char line[CRASH_CMDLINE_BYTES];
    // Arguments are masked here by ArgSecretMaskArgs, because the later pass over the report knows
    // only the secrets listed in the identity.
    CrashReportFormatCommandLine(args, count, line, sizeof(line));
    report->Printf("Cmdline: %s\r\n", line);
}

// "When:" with the UTC time and, when the zone differs from UTC, the local time.
void WriteWhen(CrashReport* report) {
    const FileTime now = TimeGetRealFileTimeUtc();
    char utc[32];
    TimeFormatIso8601(utc, sizeof(utc), now);
    report->Printf("When: %s", utc);
    int offset = 0;
    if (DebugHelpGetTimeZoneOffset(&offset) && offset != 0) {
        TimeDesc local;
        // The offset is in minutes, positive to the east, and is turned into file-time ticks so
        // that it can be added to the UTC time.
        const int64_t shift = static_cast<int64_t>(offset) * static_cast<int64_t>(TIME_TICKS_PER_MINUTE);
        TimeFileTimeToDesc(&local, now + static_cast<FileTime>(shift));
        // The bias is UTC minus local time: positive west of Greenwich.
        const int bias = -offset;
        // Sign and size are printed apart. An offset of 330 gives a bias of -330 and prints as
        // +05:30; an offset of -210 prints as -03:30.
        const unsigned magnitude = static_cast<unsigned>(bias < 0 ? -bias : bias);
        report->Printf(" %4u-%02u-%02uT%02u:%02u:%02u%c%02u:%02u", local.year, local.month, local.day, local.hour,
                       local.minute, local.second, bias > 0 ? '-' : '+', magnitude / 60, magnitude % 60);
    }
    report->Printf("\r\n");
}

void WriteUptime(CrashReport* report) {
    // Split into days and a 24-hour clock: 93784 seconds print as 1 day and 2:03:04.
    const uint64_t seconds = CrashReportProcessUptimeSeconds();
    report->Printf("Uptime: %3u days %2u:%02u:%02u\r\n", static_cast<unsigned>(seconds / 86400),
                   static_cast<unsigned>(seconds / 3600 % 24), static_cast<unsigned>(seconds / 60 % 60),
                   static_cast<unsigned>(seconds % 60));
}

// A recorded call site wins over the exception's registers. A result of 0 makes WriteApplication
// leave out the Module line.
uintptr_t FaultAddress(const ErrorRecord* record) {
    if (const ErrorCallSite* site = record->GetCallSite())
        return site->callAddress;
    const ErrorExceptionPointers* pointers = record->GetExceptionPointers();
    return pointers ? InstructionPointer(pointers->context) : 0;
}

void WriteApplication(CrashReport* report, const ErrorRecord* record, const CrashReportIdentity& identity) {
    const char* app = identity.appName && identity.appName[0] ? identity.appName : report->m_moduleName;
    report->Printf("App: %s %S\r\n", app, u"");
    report->Printf("Pid: %d\r\n", static_cast<int>(getpid()));
    WriteCommandLine(report);
    report->Printf("BaseAddr: %p\r\n", reinterpret_cast<const void*>(DebugHelpGetProgramBase()));
    if (report->m_programId)
        report->Printf("ProgramId: %u\r\n", report->m_programId);
    if (report->m_buildId)
        report->Printf("Build: %u\r\n", report->m_buildId);
    if (const uintptr_t fault = FaultAddress(record)) {
        char path[ERROR_PATH_BYTES];
        bool isExecutable = false;
        // The module is named only when the fault lies outside the program itself, which is tested
        // by the flag and by the file name.
        if (DebugHelpFindModule(fault, path, sizeof(path), nullptr, &isExecutable) && !isExecutable &&
            StrCmp(ErrorFileNamePart(path), report->m_moduleName) != 0)
            report->Printf("Module: %s\r\n", ErrorFileNamePart(path));
    }
    WriteWhen(report);
    WriteUptime(report);
    report->Printf("Flags: %#x\r\n", report->m_flags);
    if (report->m_dumpFileName[0]) {
        char name[70];
        StrConvertWideToUtf8(name, report->m_dumpFileName, sizeof(name));
        report->Printf("DumpFile: %s\r\n", name);
    }
    report->Printf("\r\n");
}

// The count may be at most 16, the size of the line buffer. Bytes from 32 to 126 are shown as they
// are and others as dots, so 0x41 gives "A" and 0x0A gives a dot. No line feed can therefore slip
// in through WriteRaw, which does not check for them.
void WriteCharacters(CrashReport* report, const uint8_t* bytes, unsigned count) {
    if (report->Room() <= 16)
        return;
    char line[16];
    for (unsigned i = 0; i < count; ++i)
        line[i] = bytes[i] < 32 || bytes[i] > 126 ? '.' : static_cast<char>(bytes[i]);
    report->WriteRaw(line, count);
}


void WriteRegisters(CrashReport* report, const ucontext_t* context) {
    const greg_t* r = context->uc_mcontext.gregs;
    // The segment registers share one saved word: cs is in bits 0 to 15, gs in 16 to 31 and fs in
    // 32 to 47.
    auto u = [r](int index) { return static_cast<unsigned long>(r[index]); };
    report->Printf(
        "*--> Thread registers <--*\r\n"
        "rax=%016lx rbx=%016lx rcx=%016lx rdx=%016lx\r\n"
        "rsi=%016lx rdi=%016lx r8=%016lx r9=%016lx\r\n"
        "r10=%016lx r11=%016lx r12=%016lx r13=%016lx\r\n"
        "r14=%016lx r15=%016lx\r\n"
        "rip=%016lx rsp=%016lx rbp=%016lx\r\n"
        "cs=%04lx gs=%04lx fs=%04lx efl=%08lx\r\n\r\n",
        u(REG_RAX), u(REG_RBX), u(REG_RCX), u(REG_RDX), u(REG_RSI), u(REG_RDI), u(REG_R8), u(REG_R9), u(REG_R10),
        u(REG_R11), u(REG_R12), u(REG_R13), u(REG_R14), u(REG_R15), u(REG_RIP), u(REG_RSP), u(REG_RBP),
        u(REG_CSGSFS) & 0xFFFF, (u(REG_CSGSFS) >> 16) & 0xFFFF, (u(REG_CSGSFS) >> 32) & 0xFFFF, u(REG_EFL));
    static constexpr struct {
        const char* name;
        int index;
    } s_around[] = {{"rax", REG_RAX}, {"rbx", REG_RBX}, {"rcx", REG_RCX},
                    {"rdx", REG_RDX}, {"rsi", REG_RSI}, {"rdi", REG_RDI}};
    constexpr int BELOW = 32;
    constexpr unsigned LINES = 6;
    for (const auto& reg : s_around) {
        // The register is rounded down to four bytes and the dump starts 32 bytes below that. A
        // value of 0x1007 gives 0x1004 and a start of 0xFE4. The six lines are labelled -32 to
        // +48, relative to the rounded address.
        const uintptr_t start = (static_cast<uintptr_t>(r[reg.index]) & ~uintptr_t{3}) - BELOW;
        // The whole range is read first, so that a secret across two lines is
        // masked too; unreadable lines stay zero and are left out.
        uint8_t bytes[LINES * 16] = {};
        bool readable[LINES];
        for (unsigned line = 0; line < LINES; ++line)
            readable[line] = DebugHelpReadMemory(start + line * 16, bytes + line * 16, 16);
        report->MaskMemory(bytes, sizeof(bytes));
        for (unsigned line = 0; line < LINES; ++line) {
            if (!readable[line])
                continue;
            const uint8_t* b = bytes + line * 16;
            report->Printf("%s%+ 3d %p  %08x %08x %08x %08x ", reg.name, static_cast<int>(line * 16) - BELOW,
                           reinterpret_cast<const void*>(start + line * 16), BytesLoadLe32(b), BytesLoadLe32(b + 4),
                           BytesLoadLe32(b + 8), BytesLoadLe32(b + 12));
            report->Printf("\r\n");
        }
    }
    report->Printf("\r\n");
}

void WriteCode(CrashReport* report, uintptr_t pc) {
    report->BeginSection("Code");
    // Six lines, with the instruction pointer at the start of the third. For an address below 32
    // the subtraction wraps to a huge value and the loop does not run, so a jump to address 0
    // leaves the section empty.
    for (uintptr_t at = pc - 32; at < pc + 64; at += 16) {
        uint8_t b[16];
        if (!DebugHelpReadMemory(at, b, sizeof(b)))
            continue;
        report->Printf("%p  %02x%02x%02x%02x %02x%02x%02x%02x %02x%02x%02x%02x %02x%02x%02x%02x ",
                       reinterpret_cast<const void*>(at), b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9],
                       b[10], b[11], b[12], b[13], b[14], b[15]);
        WriteCharacters(report, b, sizeof(b));
        report->Printf("\r\n");
    }
    report->Printf("\r\n");
}

void WriteStack(CrashReport* report, uintptr_t sp) {
    report->BeginSection("Stack");
    // Read up to the first unreadable line, masked as one range.
    uint8_t bytes[CRASH_REPORT_STACK_BYTES];
    // Only the first readable bytes of the buffer are ever filled, so masking and printing must
    // both stop there. Reading ends at 1024 bytes or at the first line that can't be read, such as
    // one past the top of the stack.
    unsigned readable = 0;
    while (readable < sizeof(bytes) && DebugHelpReadMemory(sp + readable, bytes + readable, 16))
        readable += 16;
    report->MaskMemory(bytes, readable);
    for (unsigned at = 0; at < readable; at += 16) {
        const uint8_t* b = bytes + at;
        report->Printf("%p  %08x %08x %08x %08x ", reinterpret_cast<const void*>(sp + at), BytesLoadLe32(b),
                       BytesLoadLe32(b + 4), BytesLoadLe32(b + 8), BytesLoadLe32(b + 12));
        WriteCharacters(report, b, 16);
        report->Printf("\r\n");
    }
    report->Printf("\r\n");
}

void WriteTrace(CrashReport* report, const ErrorThreadTrace* trace, const ErrorCallSite* site) {
    report->BeginSection("Trace");
    // A thread that did not get captured has no trace; the section is still written, with a note
    // in place of the frames.
    if (!trace || !trace->frameCount) {
        report->Printf("[Call stack not available]\r\n\r\n");
        return;
    }
    // An assertion's trace starts at its call: the frames of the error module
    // above it are left out, and the call's own address stands first.
    unsigned first = 0;
    if (site) {
        for (unsigned i = 0; i < trace->frameCount; ++i) {
            // A frame holds the address after the call, and a near call with a 32-bit displacement
            // is five bytes long. A call at 0x1000 is thus found as the frame with pc 0x1005.
            if (trace->frames[i].pc == site->callAddress + 5) {
                first = i;
                break;
            }
        }
    }
    for (unsigned i = first; i < trace->frameCount; ++i) {
        const ErrorStackFrame& frame = trace->frames[i];
        // If no frame matched, first is still 0 and every frame is printed with its own pc. After
        // a match, the first line shows the call's address in place of the return address.
        const uintptr_t pc = site && i == first && first ? site->callAddress : frame.pc;
        report->Printf("Pc:%08x Fr:%08x Rt:%08x Arg:%08x %08x %08x %08x \r\n", pc, frame.frame, frame.returnAddress,
                       frame.args[0], frame.args[1], frame.args[2], frame.args[3]);
    }
    report->Printf("\r\n");
}

void WriteThread(CrashReport* report, const ErrorRecord* record, unsigned index, bool registers) {
    if (record->GetType() == ERROR_TYPE_DEADLOCK && record->IsCurrentThread(index))
        report->BeginSection("THIS ONE IS DEADLOCKED");
    report->Printf("*--> %S Thread %#lx <--*\r\n\r\n", record->GetThreadName(index),
                   static_cast<unsigned long>(record->GetThreadId(index)));
    // The call site describes the thread listed first, so the others are written from their own
    // contexts alone.
    const ErrorCallSite* site = index == 0 ? record->GetCallSite() : nullptr;
    WriteTrace(report, record->GetThreadTrace(index), site);
    const ucontext_t* context = record->GetThreadContext(index);
    // Without registers there is no address to dump code or stack from, so the thread's part ends
    // after its trace.
    if (!context)
        return;
    // An assertion's registers are those of its call, not of the error module.
    ucontext_t atCall;
    if (site) {
        // The record's context is read-only, so the change is made in a copy. Only the
        // instruction, stack and frame pointers are replaced; the other registers keep their
        // captured values.
        MemCopy(&atCall, context, sizeof(atCall));
        atCall.uc_mcontext.gregs[REG_RIP] = static_cast<greg_t>(site->callAddress);
        atCall.uc_mcontext.gregs[REG_RSP] = static_cast<greg_t>(site->returnSlot);
        atCall.uc_mcontext.gregs[REG_RBP] = static_cast<greg_t>(site->framePointer);
        context = &atCall;
    }
    if (registers)
        WriteRegisters(report, context);
    WriteCode(report, InstructionPointer(context));
    WriteStack(report, StackPointer(context));
}

bool IsStackOverflow(const ErrorRecord* record) {
    const ErrorExceptionPointers* pointers = record->GetExceptionPointers();
    return record->GetType() == ERROR_TYPE_EXCEPTION && pointers && pointers->exception &&
           pointers->exception->code == ERROR_CODE_STACK_OVERFLOW;
}

CrashReport* ReservePages() {
    // Pages come straight from the system, so a damaged heap does not stop the report. If a size
    // can't be mapped, half of it is tried, from 512 KiB down to 4 KiB. The text may use half of
    // the mapped bytes, for instance 256 KiB of 512. Fresh pages are zero, so an empty report is
    // already a terminated string.
    for (size_t bytes = CRASH_REPORT_FIRST_BYTES; bytes >= CRASH_REPORT_LAST_BYTES; bytes /= 2) {
        const size_t total = sizeof(CrashReport) + bytes;
        void* pages = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages != MAP_FAILED)
            return new (pages) CrashReport(total, bytes / 2);
    }
    return nullptr;
}

}  // namespace

void CrashReportFormatCommandLine(const char* const* args, unsigned count, char* out, unsigned outBytes) {
    ArgSecretMaskArgs(args, count, out, outBytes);
}

// Overwrites each occurrence in place with as many asterisks, so the length and the column layout
// do not change. It takes a length rather than a terminator, which lets it work on raw memory as
// well.
void CrashReportMaskSecrets(char* text, size_t length, const char* const* secrets, unsigned count) {
    for (unsigned s = 0; s < count; ++s) {
        const char* secret = secrets[s];
        const size_t chars = secret ? StrLen(secret) : 0;
        // Null entries and secrets under four characters are skipped; masking those would also
        // blot out ordinary text.
        if (chars < 4)
            continue;
        // The sum is compared, rather than length - chars, because that difference would wrap when
        // the text is shorter than the secret.
        for (size_t at = 0; at + chars <= length; ++at) {
            if (text[at] != secret[0] || MemCmp(text + at, secret, chars) != 0)
                continue;
            for (size_t k = 0; k < chars; ++k)
                text[at + k] = '*';
            // Continues behind the match. With the secret "abcd" in "xabcdabcd", the match at 1
            // moves on to 5, where the second one is found.
            at += chars - 1;
        }
    }
}

// Returns null if not even the smallest block could be mapped. A null identity is replaced by an
// empty one, so the writers below need no check for it.
CrashReport* CrashReportCreate(const ErrorRecord* record, const char* errorLogText, const char16_t* dumpFileName,
                               const CrashReportIdentity* identityIn) {
    const CrashReportIdentity noIdentity;
    const CrashReportIdentity& identity = identityIn ? *identityIn : noIdentity;
    CrashReport* report = ReservePages();
    if (!report)
        return nullptr;
    report->m_buildId = identity.buildId;
    report->m_programId = identity.programId;
    report->m_flags = identity.flags;
    // Only the pointer is kept, and it has to be set before the thread sections, whose memory
    // dumps are masked with it.
    report->m_secrets = identity.secrets;
    report->m_secretCount = identity.secretCount;
    if (dumpFileName)
        StrCopy(report->m_dumpFileName, dumpFileName, CRASH_REPORT_NAME_CHARS);
    StrCopy(report->m_moduleName, ErrorFileNamePart(DebugHelpGetProgramPath()), CRASH_REPORT_NAME_CHARS);

    report->BeginSection("Crash");
    WriteHeadline(report, record);
    WriteApplication(report, record, identity);
    CrashReportWriteSystem(report, &report->m_usage, identity);

    // The callback runs only if the first thread in the record is the one writing this report,
    // compared by kernel thread id.
    if (record->GetThreadCount() && record->GetThreadId(0) == static_cast<uint64_t>(syscall(SYS_gettid)) &&
        record->GetReportCallback()) {
        record->GetReportCallback()->OnReport(report);
        report->Printf("\r\n");
    }

    unsigned major, minor, build, revision;
    DebugHelpGetVersion(&major, &minor, &build, &revision);
    report->Printf("[libunwind is %s]\r\n", DebugHelpGetPath());
    report->Printf("[libunwind version %d.%d.%d.%d (%s)]\r\n\r\n", major, minor, build, revision,
                   DebugHelpHasStackWalk64() ? "64/32-bit compatible" : "32-bit compatible");

    // After a stack overflow the register section is left out for every thread listed; trace, code
    // and stack are still written.
    const bool registers = !IsStackOverflow(record);
    for (unsigned i = 0; i < record->GetThreadCount(); ++i)
        WriteThread(report, record, i, registers);

    if (errorLogText && errorLogText[0]) {
        report->BeginSection("Error Logs");
        // Passed as an argument and not as the format, so percent signs in the log are printed as
        // they stand. Its lone line feeds become spaces in PrintfV.
        report->Printf("%s", errorLogText);
        report->Printf("\r\n");
    }
    if (record->GetDetail()) {
        report->BeginSection("Description");
        report->Printf("%s\r\n", record->GetDetail());
        report->Printf("\r\n");
    }
    if (identity.extraInfo && identity.extraInfo[0]) {
        report->Printf("%s", identity.extraInfo);
        report->Printf("\r\n");
    }
    // This pass catches secrets in readable text such as logs, details and callback output. It
    // can't recognise one printed as hex words, which is why the register and stack dumps mask
    // their bytes before formatting.
    CrashReportMaskSecrets(report->Text(), report->m_used, identity.secrets, identity.secretCount);
    return report;
}

// The pointer leads into the report's own pages and becomes invalid with CrashReportFree.
const char* CrashReportGetText(const CrashReport* report) { return report->Text(); }
size_t CrashReportGetLength(const CrashReport* report) { return report->m_used; }
size_t CrashReportGetCapacity(const CrashReport* report) { return report->m_capacity; }
const char* CrashReportGetModuleName(const CrashReport* report) { return report->m_moduleName; }
uint32_t CrashReportGetBuildId(const CrashReport* report) { return report->m_buildId; }
IErrorReportWriter* CrashReportGetWriter(CrashReport* report) { return report; }

bool CrashReportAppendToFile(const CrashReport* report, const char* fileName) {
    char path[ERROR_PATH_BYTES];
    // A name that does not start with a slash is placed in the user data directory; if that path
    // can't be built, nothing is written.
    if (fileName[0] == '/')
        StrCopy(path, fileName, sizeof(path));
    else if (!ErrorBuildUserDataPath(fileName, path, sizeof(path)))
        return false;
    // Never through a link someone put in the file's place: its target would
    // be written and made private.
    const CFd fd(open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd)
        return false;
    // A file left by an earlier run may be readable by others.
    fchmod(fd.Get(), 0600);
    return FdWriteAll(fd.Get(), report->Text(), report->m_used);
}

void CrashReportFree(CrashReport* report) {
    if (!report)
        return;
    // The size is stored inside the pages to be unmapped, so it must be read before the object is
    // destroyed.
    const size_t bytes = report->m_mappingBytes;
    report->~CrashReport();
    munmap(report, bytes);
}
