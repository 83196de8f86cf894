// The crash report's system sections. Every fact is read with system calls
// into stack buffers: the report may run out of memory or in a signal handler.

#include <cpuid.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <arpa/inet.h>
#include <time.h>
#include <unistd.h>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Linux/Exe/ExeCrashReportInt.h"

namespace {

// Gathers facts about the host and the process and prints them as titled sections through the
// report writer it is given. CrashReportWriteSystem sets the order: identity lines first, then
// system and process memory, then the two category tables. The /proc files are read as text into
// fixed buffers and picked apart by line prefix or position. The status text is read once and
// handed to both memory sections, and one usage table is filled once and printed twice. A fact
// that cannot be had mostly becomes a zero, an empty value or a left-out section, so the rest of
// the report still gets written. The uptime function stands apart and shares only the file reader.
constexpr unsigned PROC_FILE_BYTES = 4096;
constexpr uint64_t MEGABYTE = 1024 * 1024;
// The user half of the x86-64 address space.
constexpr uint64_t ADDRESS_SPACE_BYTES = uint64_t{1} << 47;

// Reads a small /proc file into the buffer, terminated; its length.
unsigned ReadProcFile(const char* path, char* buffer, unsigned bytes) {
    // When the open fails the loop is skipped and the buffer ends up as an empty string, so
    // callers may search it without checking the result. The buffer needs room for at least the
    // terminator.
    const CFd fd(open(path, O_RDONLY | O_CLOEXEC));
    unsigned used = 0;
    // A read may return less than was asked, so it repeats until end of file, an error or a full
    // buffer. One byte stays reserved for the terminator: 4096 bytes hold at most 4095 of text.
    while (fd && used + 1 < bytes) {
        const ssize_t got = read(fd.Get(), buffer + used, bytes - 1 - used);
        if (got <= 0)
            break;
        used += static_cast<unsigned>(got);
    }
    buffer[used] = 0;
    return used;
}

// The number after "name" at the start of a line ("VmRSS:   1234 kB").
bool FindField(const char* text, const char* name, uint64_t* value) {
    // The name is passed with its colon and is tried at line starts only, so "Cached:" does not
    // match inside "SwapCached:".
    const unsigned nameChars = StrLen(name);
    for (const char* line = text; line && *line;) {
        if (StrCmp(line, name, nameChars) == 0) {
            const char* p = line + nameChars;
            while (*p == ' ' || *p == '\t')
                ++p;
            *value = StrToUnsigned64(p, nullptr, 10);
            return true;
        }
        line = StrChr(line, '\n');
        if (line)
            ++line;
    }
    // The value is left untouched when the field is missing; callers that ignore the result set it
    // to 0 beforehand.
    return false;
}

void WriteHostName(IErrorReportWriter* report) {
    utsname names;
    char name[47];
    if (uname(&names) == 0 && names.nodename[0])
        StrCopy(name, names.nodename, sizeof(name));
    else
        StrCopy(name, "*unknown*", sizeof(name));
    report->Printf("Name: %s\r\n", name);
}

// The host's IPv4 interface addresses, loopback left out.
void WriteAddresses(IErrorReportWriter* report) {
    char list[128] = {};
    // The socket carries no traffic; it only gives the interface query a descriptor to work on.
    const CFd fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (fd) {
        ifreq requests[32];
        ifconf config = {};
        config.ifc_len = sizeof(requests);
        config.ifc_req = requests;
        if (ioctl(fd.Get(), SIOCGIFCONF, &config) == 0) {
            unsigned used = 0;
            // The kernel sets ifc_len to the number of bytes it filled in, which gives the number
            // of valid entries, 32 at most.
            const unsigned count = static_cast<unsigned>(config.ifc_len) / sizeof(ifreq);
            for (unsigned i = 0; i < count; ++i) {
                const sockaddr_in* address = reinterpret_cast<const sockaddr_in*>(&requests[i].ifr_addr);
                if (address->sin_family != AF_INET || (ntohl(address->sin_addr.s_addr) >> 24) == 127)
                    continue;
                if (sizeof(list) - used < 16)
                    break;
                char text[INET_ADDRSTRLEN];
                if (!inet_ntop(AF_INET, &address->sin_addr, text, sizeof(text)))
                    continue;
                used += static_cast<unsigned>(
                    StrPrintf(list + used, static_cast<unsigned>(sizeof(list)) - used, used ? " %s" : "%s", text));
            }
        }
    }
    // The line is written even when no address was found, with nothing after the label.
    report->Printf("IpAddr: %s\r\n", list);
}

void WriteProcessors(IErrorReportWriter* report) {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    char vendor[13] = {};
    unsigned family = 0, model = 0, stepping = 0;
    if (__get_cpuid(0, &eax, &ebx, &ecx, &edx)) {
        // Leaf 0 returns the vendor text in the order EBX, EDX, ECX, four characters each; the
        // 13th byte of the array stays zero and ends the string.
        MemCopy(vendor, &ebx, 4);
        MemCopy(vendor + 4, &edx, 4);
        MemCopy(vendor + 8, &ecx, 4);
        // EAX from leaf 0 is the highest basic leaf, so leaf 1 is asked for only when it exists.
        if (eax >= 1 && __get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
            // These are the base fields of the signature: a low half of 0x06A9 gives family 6,
            // model 10, stepping 9.
            family = (eax >> 8) & 0xF;
            model = (eax >> 4) & 0xF;
            stepping = eax & 0xF;
        }
    }
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    report->Printf("Processors: %u [%.*s:%d:%d:%d]\r\n", static_cast<unsigned>(processors > 0 ? processors : 0), 12,
                   vendor, family, model, stepping);
}

void WriteSystemVersion(IErrorReportWriter* report, const CrashReportIdentity& identity) {
    if (identity.flags & CRASH_FLAG_MAC_WRAPPER) {
        report->Printf("OSVersion: Mac OS %u.%u (%u bit)\r\n", identity.hostMajor, identity.hostMinor,
                       identity.hostBits);
    } else {
        utsname names;
        unsigned major = 0, minor = 0;
        if (uname(&names) == 0) {
            const char* end = nullptr;
            // A release such as "5.15.0-91-generic" gives 5, with end left on the dot, and then
            // 15. If uname fails, the version reads 0.0.
            major = StrToUnsigned(names.release, &end, 10);
            if (end && *end == '.')
                minor = StrToUnsigned(end + 1, nullptr, 10);
        }
        report->Printf("OSVersion: Linux %u.%u (%s bit)\r\n", major, minor, sizeof(void*) == 8 ? "64" : "32");
    }
    report->Printf("\r\n");
}

// Processes: the numeric names under /proc, read without a directory stream.
unsigned CountProcesses() {
    const CFd fd(open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd)
        return 0;
    unsigned count = 0;
    alignas(8) char buffer[4096];
    for (;;) {
        // Each call continues where the last one stopped. Zero means the end of the directory; on
        // an error the count reached so far is returned.
        const long got = syscall(SYS_getdents64, fd.Get(), buffer, sizeof(buffer));
        if (got <= 0)
            break;
        for (long at = 0; at < got;) {
            // linux_dirent64: inode (8), offset (8), record length (2), type (1), name.
            unsigned short length;
            // The length sits at offset 16 (8 + 8) and the name at 19, after the 2-byte length and
            // the 1-byte type.
            MemCopy(&length, buffer + at + 16, sizeof(length));
            const char* name = buffer + at + 19;
            if (name[0] >= '0' && name[0] <= '9')
                ++count;
            // Records vary in size with their names, so the stored length is the only way to the
            // next one.
            at += length;
        }
    }
    return count;
}

unsigned Megabytes(uint64_t bytes) { return static_cast<unsigned>(bytes / MEGABYTE); }

// Multiplying first keeps the fraction: 3 of 4 gives 300 / 4 = 75, where dividing first would give
// 0. A whole of 0, as on a host without swap, gives 0.
unsigned Percent(uint64_t part, uint64_t whole) { return whole ? static_cast<unsigned>(part * 100 / whole) : 0; }

// status: the text of /proc/self/status, empty when it could not be read.
void WriteSystemMemory(IErrorReportWriter* report, const char* status) {
    struct sysinfo info = {};
    if (sysinfo(&info) != 0)
        return;
    uint64_t vmSizeKb = 0;
    FindField(status, "VmSize:", &vmSizeKb);

    // The sysinfo counts are in multiples of mem_unit bytes; a unit of 0 is taken as plain bytes.
    const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    const uint64_t physicalTotal = info.totalram * unit;
    const uint64_t physicalFree = (info.freeram + info.bufferram) * unit;
    const uint64_t swapTotal = info.totalswap * unit;
    const uint64_t swapFree = info.freeswap * unit;
    // VmSize is in kB. With an empty status text it stays 0 and the whole address space is shown
    // as free.
    const uint64_t virtualFree = ADDRESS_SPACE_BYTES - vmSizeKb * 1024;
    report->BeginSection("System Memory");
    // Each row shows free, total and the free share, while Load is the used share of physical
    // memory: 4096 MB free of 16384 MB prints 25% and a load of 75%.
    report->Printf(
        "Physical: %5uMB/%5uMB  %u%%\r\nPaged:    %5uMB/%5uMB  %u%%\r\nVirtual:  %5uMB/%5uMB  %u%%\r\nLoad: "
        "%u%%\r\n",
        Megabytes(physicalFree), Megabytes(physicalTotal), Percent(physicalFree, physicalTotal), Megabytes(swapFree),
        Megabytes(swapTotal), Percent(swapFree, swapTotal), Megabytes(virtualFree), Megabytes(ADDRESS_SPACE_BYTES),
        Percent(virtualFree, ADDRESS_SPACE_BYTES), 100 - Percent(physicalFree, physicalTotal));

    char meminfo[PROC_FILE_BYTES];
    uint64_t committed = 0, limit = 0, cached = 0;
    ReadProcFile("/proc/meminfo", meminfo, sizeof(meminfo));
    // Both commit figures are needed for this block, otherwise it is left out whole; the cache
    // size is optional and stays 0.
    if (FindField(meminfo, "Committed_AS:", &committed) && FindField(meminfo, "CommitLimit:", &limit)) {
        FindField(meminfo, "Cached:", &cached);
        char numbers[256];
        uint64_t files = 0;
        ReadProcFile("/proc/sys/fs/file-nr", numbers, sizeof(numbers));
        // The first number in file-nr is the count of allocated file handles, system-wide.
        files = StrToUnsigned64(numbers, nullptr, 10);
        uint64_t threads = 0;
        ReadProcFile("/proc/loadavg", numbers, sizeof(numbers));
        // The fourth loadavg field has the form running/total, so "1/80" gives 80 threads.
        if (const char* slash = StrChr(numbers, '/'))
            threads = StrToUnsigned64(slash + 1, nullptr, 10);
        // Linux keeps no peak of the committed memory; the current figure stands in.
        report->Printf(
            "CommitTotal:  %5uMB\r\nCommitLimit:  %5uMB\r\nCommitPeak:   %5uMB\r\nSystemCache:  %5uMB\r\nHandleCount:  "
            "%5u\r\nProcessCount: %5u\r\nThreadCount:  %5u\r\n",
            Megabytes(committed * 1024), Megabytes(limit * 1024), Megabytes(committed * 1024),
            Megabytes(cached * 1024), static_cast<unsigned>(files), CountProcesses(), static_cast<unsigned>(threads));
    }
    report->Printf("\r\n");
}

void WriteProcessMemory(IErrorReportWriter* report, const char* status) {
    if (!status[0])
        return;
    uint64_t privateKb = 0, rssKb = 0, peakKb = 0;
    // The resident size decides whether the section appears at all; the other two fields print as
    // 0 when absent.
    if (!FindField(status, "VmRSS:", &rssKb))
        return;
    FindField(status, "RssAnon:", &privateKb);
    FindField(status, "VmHWM:", &peakKb);
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    report->BeginSection("Process Memory");
    report->Printf("Private:        % 5dMB\r\nWorkingSet:     % 5dMB\r\nPeakWorkingSet: % 5dMB\r\nPageFaults:  % 8u\r\n\r\n",
                   static_cast<int>(privateKb / 1024), static_cast<int>(rssKb / 1024), static_cast<int>(peakKb / 1024),
                   static_cast<unsigned>(usage.ru_minflt + usage.ru_majflt));
}

}  // namespace

// Returns 0 when any step of reading the start time fails, so 0 can also mean unknown.
uint64_t CrashReportProcessUptimeSeconds() {
    char stat[PROC_FILE_BYTES];
    if (!ReadProcFile("/proc/self/stat", stat, sizeof(stat)))
        return 0;
    // The start time is field 22; the name in field 2 may hold blanks, so
    // count from the parenthesis that closes it.
    const char* p = StrRChr(stat, ')');
    if (!p)
        return 0;
    // Starting on the parenthesis that ends field 2, each pass moves to the next blank. After 20
    // passes p is on the blank just before field 22.
    for (unsigned field = 2; field < 22 && p; ++field) {
        p = StrChr(p + 1, ' ');
    }
    if (!p)
        return 0;
    const uint64_t startTicks = StrToUnsigned64(p + 1, nullptr, 10);
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    timespec now = {};
    // The start time is counted in clock ticks since boot, suspended time included, so the clock
    // must count the same way. With 100 ticks per second, 12345 ticks is 123 s; at 200 s since
    // boot the uptime is 77 s.
    clock_gettime(CLOCK_BOOTTIME, &now);
    const uint64_t started = ticksPerSecond > 0 ? startTicks / static_cast<uint64_t>(ticksPerSecond) : 0;
    const uint64_t since = static_cast<uint64_t>(now.tv_sec);
    return since > started ? since - started : 0;
}

// The table must be filled beforehand. Only an array of indexes is sorted, so the entries stay as
// they are and the same table can be printed again by the other measure.
void CrashReportWriteMemoryTable(IErrorReportWriter* report, const MemCategoryUsageTable* usage, bool inclusive) {
    report->BeginSection(inclusive ? "Memory Category Usage (Inclusive)" : "Memory Category Usage (Exclusive)");
    // Entries that are not valid count as 0 bytes, which moves them behind every entry with a
    // size.
    auto bytesOf = [usage, inclusive](unsigned i) {
        const MemCategoryUsage& entry = usage->entries[i];
        return entry.valid ? (inclusive ? entry.inclusiveBytes : entry.exclusiveBytes) : 0;
    };
    uint16_t order[MEM_CATEGORY_USAGES];
    for (unsigned i = 0; i < MEM_CATEGORY_USAGES; ++i)
        order[i] = static_cast<uint16_t>(i);
    // Largest first; equal sizes keep their id order.
    for (unsigned i = 1; i < MEM_CATEGORY_USAGES; ++i) {
        const uint16_t moving = order[i];
        unsigned j = i;
        while (j > 0 && bytesOf(order[j - 1]) < bytesOf(moving)) {
            order[j] = order[j - 1];
            --j;
        }
        order[j] = moving;
    }
    int nameWidth = 24;
    // Only rows that can be printed are measured. The extra 1 keeps a blank before the size
    // column: a name of 30 characters widens the column from 24 to 31.
    for (unsigned i = 0; i < CRASH_REPORT_MEMORY_ROWS; ++i) {
        const MemCategoryUsage& entry = usage->entries[order[i]];
        if (entry.valid && entry.name && static_cast<int>(StrLen(entry.name)) + 1 > nameWidth)
            nameWidth = static_cast<int>(StrLen(entry.name)) + 1;
    }
    report->Printf("%-*s%-*s%-*s\r\n", nameWidth, "[Category]", 12, "[Size(MB)]", 12, "[Count]");
    for (unsigned i = 0; i < CRASH_REPORT_MEMORY_ROWS; ++i) {
        const MemCategoryUsage& entry = usage->entries[order[i]];
        // A skipped entry still uses up one of the rows, so fewer than CRASH_REPORT_MEMORY_ROWS
        // lines may appear.
        if (!entry.valid || !entry.name)
            continue;
        const uint64_t bytes = inclusive ? entry.inclusiveBytes : entry.exclusiveBytes;
        const uint64_t blocks = inclusive ? entry.inclusiveBlocks : entry.exclusiveBlocks;
        report->Printf("%-*S%-*.2f%-*u\r\n", nameWidth, entry.name, 12, static_cast<double>(bytes) / 1048576.0, 12,
                       static_cast<unsigned>(blocks));
    }
    report->Printf("\r\n");
}

void CrashReportWriteSystem(IErrorReportWriter* report, MemCategoryUsageTable* usage,
                            const CrashReportIdentity& identity) {
    report->BeginSection("System");
    WriteHostName(report);
    WriteAddresses(report);
    WriteProcessors(report);
    WriteSystemVersion(report, identity);
    char status[PROC_FILE_BYTES];
    // Read once so that both memory sections describe the same moment; on failure the text is
    // empty, which both accept.
    ReadProcFile("/proc/self/status", status, sizeof(status));
    WriteSystemMemory(report, status);
    WriteProcessMemory(report, status);
    // Must come before the two tables, which only read what is collected here. Whatever the caller
    // had in the table is not kept.
    MemCategoryCollectUsage(usage, true);
    CrashReportWriteMemoryTable(report, usage, true);
    CrashReportWriteMemoryTable(report, usage, false);
}
