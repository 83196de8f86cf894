/*
 * Answers questions about the processor, the kernel and the memory: instruction sets from CPUID,
 * core and logical processor counts from sysfs, and version and machine names from uname. Fetching
 * is kept apart from interpreting: helpers such as ReadCpuid and ReadPlaces collect raw values,
 * which the compute, count and parse functions then work on. The usable topology is narrowed
 * twice, first by the affinity mask and then by the control group's CPU quota. Instruction sets
 * and the quota are kept in atomics after the first call, so a later change of quota goes
 * unnoticed.
 */
#include "Core/Platform/Common/PlatformInfo.h"

#include <cpuid.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Log.h"

namespace {

// Bounds both the processor numbers that are scanned and the place arrays on the stack.
constexpr unsigned TOPOLOGY_CPUS_MAX = 1024;

constinit std::atomic<uint32_t> s_instrsetBits{0};
// Guards s_instrsetBits: it is stored last, with release, so a thread that sees true also sees the
// bits. The bits cannot serve as their own mark, since 0 is a possible answer.
constinit std::atomic<bool> s_instrsetReady{false};

struct FlagRule {
    uint32_t flag;
    // Names the register by member pointer, so one loop can test rules over both edx1 and ecx1.
    uint32_t PlatformCpuid::*reg;
    unsigned bit;
};

// The chain of leaf-1 flags: each is tested only when the one before is set.
constexpr FlagRule CHAIN[] = {
    {PLATFORM_INSTRSET_MMX, &PlatformCpuid::edx1, 23},     {PLATFORM_INSTRSET_SSE, &PlatformCpuid::edx1, 25},
    {PLATFORM_INSTRSET_SSE2, &PlatformCpuid::edx1, 26},    {PLATFORM_INSTRSET_SSE3, &PlatformCpuid::ecx1, 0},
    {PLATFORM_INSTRSET_SSSE3, &PlatformCpuid::ecx1, 9},    {PLATFORM_INSTRSET_SSE41, &PlatformCpuid::ecx1, 19},
    {PLATFORM_INSTRSET_SSE42, &PlatformCpuid::ecx1, 20},   {PLATFORM_INSTRSET_POPCNT, &PlatformCpuid::ecx1, 23},
};

bool Bit(uint32_t value, unsigned bit) { return (value >> bit) & 1; }

// Where CPUID cannot be had the result stays all zero, and hasCpuid false makes
// PlatformComputeInstructionSets report nothing.
PlatformCpuid ReadCpuid() {
    PlatformCpuid cpu{};
#if defined(__x86_64__) || defined(__i386__)
    unsigned a, b, c, d;
    if (!__get_cpuid(0, &a, &b, &c, &d))
        return cpu;
    cpu.hasCpuid = true;
    cpu.maxLeaf = a;
    char vendor[13];
    // CPUID spreads the vendor text over EBX, EDX and ECX, in that order.
    std::memcpy(vendor, &b, 4);
    std::memcpy(vendor + 4, &d, 4);
    std::memcpy(vendor + 8, &c, 4);
    vendor[12] = 0;
    cpu.amd = !StrCmp(vendor, "AuthenticAMD");
    __get_cpuid(1, &a, &b, &c, &d);
    cpu.ecx1 = c;
    cpu.edx1 = d;
    // A leaf above the maximum can answer with another leaf's data, so leaf 7 is asked only when
    // it exists.
    if (cpu.maxLeaf >= 7) {
        __cpuid_count(7, 0, a, b, c, d);
        cpu.ebx7 = b;
    }
    // Bit 27 is OSXSAVE: without it xgetbv raises an invalid opcode fault.
    if (Bit(cpu.ecx1, 27)) {
        uint32_t low, high;
        __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
        cpu.xcr0 = static_cast<uint64_t>(high) << 32 | low;
    }
    // Extended leaves have a maximum of their own, which leaf 0x80000000 reports.
    if (__get_cpuid(0x80000000, &a, &b, &c, &d) && a >= 0x80000001) {
        __get_cpuid(0x80000001, &a, &b, &c, &d);
        cpu.hasExtLeaf1 = true;
        cpu.ecxExt1 = c;
        cpu.edxExt1 = d;
    }
#endif
    return cpu;
}

// A sysfs number, or -1.
int ReadNumber(const char* path) {
    const CFd fd(open(path, O_RDONLY | O_CLOEXEC));
    if (!fd)
        return -1;
    char text[32];
    const ssize_t got = read(fd.Get(), text, sizeof(text) - 1);
    if (got <= 0)
        return -1;
    text[got] = 0;
    int value = 0;
    // The digits end at the newline, so "12\n" gives 12; a text that does not start with a digit
    // gives 0.
    for (const char* p = text; *p >= '0' && *p <= '9'; ++p)
        value = value * 10 + (*p - '0');
    return value;
}

// The online processors' places from sysfs, of those in `allowed` when
// given; their count.
unsigned ReadPlaces(PlatformCpuPlace* places, unsigned max, const cpu_set_t* allowed) {
    unsigned count = 0;
    for (unsigned cpu = 0; cpu < TOPOLOGY_CPUS_MAX && count < max; ++cpu) {
        if (allowed && (cpu >= CPU_SETSIZE || !CPU_ISSET(cpu, allowed)))
            continue;
        char path[128];
        StrPrintf(path, sizeof path, "/sys/devices/system/cpu/cpu%u/topology/core_id", cpu);
        const int core = ReadNumber(path);
        // Processor numbers may have gaps, so one without a core_id is stepped over and the scan
        // goes on.
        if (core < 0)
            continue;
        StrPrintf(path, sizeof path, "/sys/devices/system/cpu/cpu%u/online", cpu);
        // Only a file that says 0 excludes the processor. The first processor often has no such
        // file, and the -1 for it must not count as offline.
        if (ReadNumber(path) == 0)
            continue;
        StrPrintf(path, sizeof path, "/sys/devices/system/cpu/cpu%u/topology/physical_package_id", cpu);
        // Core ids can repeat between packages, so only the pair identifies a core. An unreadable
        // package is kept as -1.
        places[count++] = {ReadNumber(path), core};
    }
    return count;
}

// ---- Control group CPU limits ----

constexpr size_t CGROUP_PATH_MAX = 4096;
constexpr size_t CGROUP_MEMBERSHIP_MAX = 8192;
constexpr unsigned CGROUP_LIMIT_MAX = 0xFFFF;
// Lies above CGROUP_LIMIT_MAX, so no computed limit can equal it; 0 is taken, as it means no
// limit.
constexpr uint32_t CGROUP_LIMIT_UNREAD = 0xFFFFFFFF;

constinit std::atomic<uint32_t> s_cgroupLimit{CGROUP_LIMIT_UNREAD};

// A small file's text, NUL-terminated and cut to `size` - 1 bytes.
bool ReadSmallFile(const char* path, char* text, size_t size) {
    const CFd fd(open(path, O_RDONLY | O_CLOEXEC));
    if (!fd)
        return false;
    const ssize_t got = read(fd.Get(), text, size - 1);
    if (got < 0)
        return false;
    text[got] = 0;
    return true;
}

// A decimal number at the front of *text, which moves past it; false when
// there is none or it has more digits than a quota can.
bool TakeNumber(std::string_view* text, uint64_t* value) {
    constexpr size_t DIGITS_MAX = 18;
    size_t digits = 0;
    *value = 0;
    while (digits < text->size() && (*text)[digits] >= '0' && (*text)[digits] <= '9')
        *value = *value * 10 + static_cast<uint64_t>((*text)[digits++] - '0');
    // Eighteen digits stay below 10^18 and fit 64 bits. A longer run may have wrapped in the loop
    // and is refused here, with *text left where it was.
    if (!digits || digits > DIGITS_MAX)
        return false;
    text->remove_prefix(digits);
    return true;
}

// `first` and `second` joined into `out`; false when they do not fit.
bool JoinPath(char* out, std::string_view first, std::string_view second) {
    // Equality is refused too, because the terminator needs the last byte.
    if (first.size() + second.size() >= CGROUP_PATH_MAX)
        return false;
    std::memcpy(out, first.data(), first.size());
    std::memcpy(out + first.size(), second.data(), second.size());
    out[first.size() + second.size()] = 0;
    return true;
}

// The limit one group's folder sets: v2's cpu.max, or v1's quota and period.
unsigned FolderLimit(const char* folder, bool v2) {
    char path[CGROUP_PATH_MAX];
    char quota[64];
    // A file that cannot be read, as in v2's root group, which has no cpu.max, means no limit
    // here.
    if (v2)
        return JoinPath(path, folder, "/cpu.max") && ReadSmallFile(path, quota, sizeof quota)
                   ? PlatformParseCgroupCpuMax(quota)
                   : 0;
    char period[32];
    // The quota may fill only 64 - 32 = 32 bytes, so at most 31 characters. That leaves room for
    // the space and the whole period buffer behind it: 31 + 1 + 32 = 64.
    if (!JoinPath(path, folder, "/cpu.cfs_quota_us") || !ReadSmallFile(path, quota, sizeof quota - sizeof period) ||
        !JoinPath(path, folder, "/cpu.cfs_period_us") || !ReadSmallFile(path, period, sizeof period))
        return 0;
    // "<quota> <period>", as cpu.max spells it.
    const size_t length = std::strcspn(quota, "\n");
    // The space replaces the newline, or the terminator when there is none: "50000\n" and
    // "100000\n" become "50000 100000\n". v1's quota of -1, for no limit, does not start with a
    // digit and so parses to 0.
    quota[length] = ' ';
    std::memcpy(quota + length + 1, period, std::strlen(period) + 1);
    return PlatformParseCgroupCpuMax(quota);
}

// The tightest limit of a group and its ancestors in one mounted hierarchy.
// A group that is not found there (a container that sees only its own
// group, mounted at the top) still meets the top's limit on the way up.
unsigned TightestOnPath(std::string_view mount, std::string_view group, bool v2) {
    unsigned tightest = 0;
    for (;;) {
        // Reduces the group "/" to the empty text, which stands for the mount itself.
        while (!group.empty() && group.back() == '/')
            group.remove_suffix(1);
        char folder[CGROUP_PATH_MAX];
        if (JoinPath(folder, mount, group)) {
            const unsigned limit = FolderLimit(folder, v2);
            if (limit && (!tightest || limit < tightest))
                tightest = limit;
        }
        // Tested after the folder was read, so the mount's own limit is included.
        if (group.empty())
            return tightest;
        const size_t slash = group.rfind('/');
        // For "/a/b" the folders tried are the mount's /a/b, its /a and the mount itself. A name
        // with no slash left becomes empty, so the loop ends.
        group = group.substr(0, slash == std::string_view::npos ? 0 : slash);
    }
}

// 0 means no limit and must not win as the smaller number: 0 and 4 give 4, while 2 and 4 give 2.
unsigned Tighter(unsigned a, unsigned b) { return !a ? b : !b ? a : a < b ? a : b; }

// Whether a comma-separated controller list names the CPU controller.
bool NamesCpu(std::string_view controllers) {
    while (!controllers.empty()) {
        const size_t comma = controllers.find(',');
        // Whole names are compared, so "cpuset" and "cpuacct" do not match.
        if (controllers.substr(0, comma) == "cpu")
            return true;
        if (comma == std::string_view::npos)
            return false;
        controllers.remove_prefix(comma + 1);
    }
    return false;
}

}  // namespace

unsigned PlatformParseCgroupCpuMax(const char* text) {
    std::string_view rest(text);
    uint64_t quota, period;
    // v2 writes "max 100000" for no limit; with no digit in front it ends here as 0.
    if (!TakeNumber(&rest, &quota) || rest.empty() || rest.front() != ' ')
        return 0;
    rest.remove_prefix(1);
    // Text after the period, such as a newline, is ignored. A zero period would divide by zero
    // below.
    if (!TakeNumber(&rest, &period) || !period || !quota)
        return 0;
    // Rounded up: 150000 over 100000 gives 1 + 1 = 2. As a zero quota is already refused, the
    // result is at least 1 and cannot be mistaken for no limit.
    const uint64_t processors = quota / period + (quota % period != 0);
    return processors < CGROUP_LIMIT_MAX ? static_cast<unsigned>(processors) : CGROUP_LIMIT_MAX;
}

// A system may run v1 and v2 hierarchies side by side, so every line is examined and the tightest
// limit found wins; 0 when none sets one.
unsigned PlatformReadCgroupCpuLimit(const char* membership, const char* root) {
    const std::string_view top(root);
    unsigned tightest = 0;
    std::string_view lines(membership);
    while (!lines.empty()) {
        const size_t end = lines.find('\n');
        const std::string_view line = lines.substr(0, end);
        // A last line without a newline takes all that remains, which ends the loop.
        lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
        // "<id>:<controllers>:<path>"; v2's line is "0::<path>".
        const size_t first = line.find(':');
        const size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        // Only the first two colons separate fields; later ones belong to the path.
        if (second == std::string_view::npos)
            continue;
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        const std::string_view group = line.substr(second + 1);
        char mount[CGROUP_PATH_MAX];
        if (line.substr(0, first) == "0" && controllers.empty()) {
            // v2 is mounted at the top, or under /unified when v1 shares the tree. Both are tried,
            // as a folder that is not there gives 0 and changes nothing.
            tightest = Tighter(tightest, TightestOnPath(top, group, true));
            if (JoinPath(mount, top, "/unified"))
                tightest = Tighter(tightest, TightestOnPath(mount, group, true));
        } else if (NamesCpu(controllers) && JoinPath(mount, top, "/cpu")) {
            // A line such as "4:cpu,cpuacct:/a" arrives here with the group "/a", looked up below
            // the top's /cpu.
            tightest = Tighter(tightest, TightestOnPath(mount, group, false));
        }
    }
    return tightest;
}

unsigned PlatformGetCgroupCpuLimit() {
    // Relaxed order is enough, since the number stands alone and no other data is published with
    // it.
    const uint32_t kept = s_cgroupLimit.load(std::memory_order_relaxed);
    if (kept != CGROUP_LIMIT_UNREAD)
        return kept;
    char membership[CGROUP_MEMBERSHIP_MAX];
    // An unreadable membership file counts as no limit, and that answer is kept as well.
    const unsigned limit =
        ReadSmallFile("/proc/self/cgroup", membership, sizeof membership)
            ? PlatformReadCgroupCpuLimit(membership, "/sys/fs/cgroup")
            : 0;
    // Racing first calls read the same answer.
    s_cgroupLimit.store(limit, std::memory_order_relaxed);
    return limit;
}

uint32_t PlatformComputeInstructionSets(const PlatformCpuid& cpu) {
    if (!cpu.hasCpuid)
        return 0;
    uint32_t bits = 0;
    for (const FlagRule& rule : CHAIN) {
        // The first missing flag ends the chain: with SSE2 clear the result holds at most MMX and
        // SSE, even if the SSE3 bit is set.
        if (!Bit(cpu.*rule.reg, rule.bit))
            break;
        bits |= rule.flag;
    }
    // POPCNT closes the chain, so its flag proves that all the earlier ones are set.
    if (bits & PLATFORM_INSTRSET_POPCNT) {
        if (Bit(cpu.ecx1, 25))
            bits |= PLATFORM_INSTRSET_AES;
        // Each level needs the one around it: a processor without F16C reports neither FMA nor
        // AVX2, whatever its own bits say.
        if (Bit(cpu.ecx1, 27)) {
            bits |= PLATFORM_INSTRSET_OSXSAVE;
            if (Bit(cpu.ecx1, 28)) {
                bits |= PLATFORM_INSTRSET_AVX;
                if (Bit(cpu.ecx1, 29)) {
                    bits |= PLATFORM_INSTRSET_F16C;
                    if (Bit(cpu.ecx1, 12)) {
                        bits |= PLATFORM_INSTRSET_FMA;
                        // AVX2 also needs the system to save the SSE and AVX state.
                        if (Bit(cpu.ebx7, 5) && (cpu.xcr0 & 6) == 6)
                            bits |= PLATFORM_INSTRSET_AVX2;
                    }
                }
            }
        }
    }
    if (cpu.amd && cpu.hasExtLeaf1) {
        if (Bit(cpu.ecxExt1, 6))
            bits |= PLATFORM_INSTRSET_SSE4A;
        if (Bit(cpu.ecxExt1, 11))
            bits |= PLATFORM_INSTRSET_XOP;
        // FMA4 works on AVX registers, so it also needs the AVX flag found above; the other flags
        // here rest on their own bits.
        if (Bit(cpu.ecxExt1, 16) && (bits & PLATFORM_INSTRSET_AVX))
            bits |= PLATFORM_INSTRSET_FMA4;
        if (Bit(cpu.edxExt1, 31))
            bits |= PLATFORM_INSTRSET_3DNOW;
        if (Bit(cpu.edxExt1, 30))
            bits |= PLATFORM_INSTRSET_3DNOW_EXT;
    }
    return bits;
}

uint32_t PlatformGetInstructionSets() {
    if (!s_instrsetReady.load(std::memory_order_acquire)) {
        // Racing first calls compute the same answer.
        const uint32_t bits = PlatformComputeInstructionSets(ReadCpuid());
        s_instrsetBits.store(bits, std::memory_order_relaxed);
        s_instrsetReady.store(true, std::memory_order_release);
        // Runs only in calls that compute the bits; later calls return the kept value unchecked.
        ASSERT((bits & PLATFORM_MIN_INSTRSETS) == PLATFORM_MIN_INSTRSETS);
        return bits;
    }
    return s_instrsetBits.load(std::memory_order_relaxed);
}

bool PlatformHasSse2() { return PlatformGetInstructionSets() & PLATFORM_INSTRSET_SSE2; }

// A core counts at its first place only, found by comparing with all earlier ones: the package and
// core pairs (0,0), (0,0), (0,1), (1,0) give 3.
unsigned PlatformCountCores(const PlatformCpuPlace* places, unsigned count) {
    unsigned cores = 0;
    for (unsigned i = 0; i < count; ++i) {
        bool seen = false;
        for (unsigned k = 0; k < i && !seen; ++k)
            seen = places[k].package == places[i].package && places[k].core == places[i].core;
        cores += !seen;
    }
    return cores;
}

unsigned PlatformGetProcessorTopology(unsigned* logicalProcessors) {
    PlatformCpuPlace places[TOPOLOGY_CPUS_MAX];
    const unsigned count = ReadPlaces(places, TOPOLOGY_CPUS_MAX, nullptr);
    unsigned cores = PlatformCountCores(places, count);
    unsigned logical = count;
    // No cores means sysfs gave no places. The system's online count then serves for both numbers,
    // and at least 1 is reported.
    if (!cores) {
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        cores = logical = online > 0 ? static_cast<unsigned>(online) : 1;
    }
    if (logicalProcessors)
        *logicalProcessors = logical;
    return cores;
}

unsigned PlatformGetUsableProcessorTopology(unsigned* logicalProcessors) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // Process id 0 asks for the calling thread's mask. The call fails when the kernel's mask is
    // larger than cpu_set_t, and then all online processors are considered.
    const bool masked = sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0;
    PlatformCpuPlace places[TOPOLOGY_CPUS_MAX];
    const unsigned count = ReadPlaces(places, TOPOLOGY_CPUS_MAX, masked ? &allowed : nullptr);
    unsigned cores = PlatformCountCores(places, count);
    unsigned logical = count;
    if (!cores) {
        // No topology to read: every usable processor counts as a core.
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        cores = logical = masked ? static_cast<unsigned>(CPU_COUNT(&allowed))
                          : online > 0 ? static_cast<unsigned>(online)
                                       : 1;
    }
    // A quota limits processor time, not which processors run, so both counts are capped alike: 8
    // cores and 16 logical processors under a limit of 6 become 6 and 6. A limit is at least 1
    // here, so neither count falls to 0.
    if (const unsigned limit = PlatformGetCgroupCpuLimit()) {
        logical = logical < limit ? logical : limit;
        cores = cores < limit ? cores : limit;
    }
    if (logicalProcessors)
        *logicalProcessors = logical;
    return cores;
}

uint32_t BitCount(uint32_t value) { return static_cast<uint32_t>(__builtin_popcount(value)); }

bool PlatformParseOsRelease(const char* release, PlatformOsVersion* version) {
    unsigned parts[3] = {0, 0, 0};
    unsigned index = 0;
    const char* p = release;
    // Parts that are absent stay 0: "6.1-rc2" stops at the dash and gives 6, 1, 0.
    if (*p < '0' || *p > '9')
        return false;
    for (; *p && index < 3; ++p) {
        if (*p >= '0' && *p <= '9') {
            parts[index] = parts[index] * 10 + static_cast<unsigned>(*p - '0');
            // Tested after each digit, so the sum cannot overflow and the part fits its 16-bit
            // field.
            if (parts[index] > 0xFFFF)
                return false;
        } else if (*p == '.') {
            ++index;
        } else {
            break;
        }
    }
    *version = {static_cast<uint16_t>(parts[0]), static_cast<uint16_t>(parts[1]), static_cast<uint16_t>(parts[2]), 0};
    return true;
}

PlatformOsVersion PlatformGetOsVersion() {
    PlatformOsVersion version{};
    utsname name;
    if (uname(&name) != 0 || !PlatformParseOsRelease(name.release, &version)) {
        LogPrintfA(LOG_ERROR, "Failed to obtain OS version info: %#x", static_cast<unsigned>(errno));
        return PlatformOsVersion{};
    }
    return version;
}

void PlatformGetOsRelease(char* buffer, unsigned bytes) {
    utsname name;
    // On failure the caller gets an empty text.
    if (uname(&name) != 0)
        name.release[0] = 0;
    StrCopy(buffer, name.release, bytes);
}

bool PlatformIsWow64() {
    if (sizeof(void*) == 8)
        return false;
    utsname name;
    // A 32-bit process on a 64-bit kernel sees the kernel's machine name here.
    return uname(&name) == 0 && !StrCmp(name.machine, "x86_64");
}

bool PlatformIsWindowsNt() { return true; }

uint64_t PlatformGetPhysicalMemoryBytes() {
    struct sysinfo memory = {};
    // totalram counts blocks of mem_unit bytes. It is widened before the product, which could
    // overflow a 32-bit long; a failed call gives 0.
    return sysinfo(&memory) == 0 ? uint64_t{memory.totalram} * memory.mem_unit : 0;
}
