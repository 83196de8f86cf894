/*
 * Gathers facts about the machine into one static record and serves callers from it. The record is
 * filled under a lock, and an atomic flag is set only afterwards; the getters check the flag first
 * and gather on their own thread if nobody has yet. Once the flag is set the record is not written
 * again, which is why it can be read without the lock. Gathering can take over 100 ms because the
 * processor clock is measured by spinning.
 */
#include "Engine/SystemInfo/SysInfo.h"

#include <cpuid.h>
#include <x86intrin.h>

#include <atomic>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/PlatformInfo.h"
#include "Core/Platform/Common/Sync.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/Time.h"
#include "Services/Transgaming/Transgaming.h"

namespace {

// Set once the record is whole; the lock is held while it is gathered, so
// that a caller waits for a gathering under way instead of starting another.
constinit std::atomic<bool> s_initialized{false};
constinit CCriticalSection s_gatherLock;
// Starts as all zeros, and whatever Gather cannot find out stays zero.
constinit SysInfoRecord s_record = {};

constexpr uint32_t CLOCK_SAMPLE_MS = 100;

// Leaves the processor fields zero when CPUID is not available.
void ReadCpu(SysInfoRecord* r) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(0, &a, &b, &c, &d))
        return;
    // CPUID leaf 0 spells the vendor in the order EBX, EDX, ECX. The 12 characters fill the field
    // with no terminator.
    MemCopy(r->cpuVendor, &b, 4);
    MemCopy(r->cpuVendor + 4, &d, 4);
    MemCopy(r->cpuVendor + 8, &c, 4);
    unsigned eax1 = 0, ebx1 = 0, ecx1 = 0, edx1 = 0;
    if (a >= 1)
        __get_cpuid(1, &eax1, &ebx1, &ecx1, &edx1);
    unsigned extendedEdx = 0;
    unsigned ea = 0, eb = 0, ec = 0;
    // Leaf 0x80000000 reports the highest extended leaf, which must be checked before asking for
    // the next one.
    if (__get_cpuid(0x80000000, &ea, &eb, &ec, &extendedEdx) && ea >= 0x80000001)
        __get_cpuid(0x80000001, &ea, &eb, &ec, &extendedEdx);
    else
        extendedEdx = 0;
    // The low 12 bits hold stepping, model and family; the extended model and family above them
    // are dropped.
    r->cpuSignature = static_cast<uint16_t>(eax1 & 0xFFF);
    r->cpuFeatures = SysInfoCpuFeatures(r->cpuVendor, edx1, ecx1, extendedEdx);
}

// Cycles of the time-stamp counter over at least 100 ms of the millisecond clock.
uint16_t MeasureMhz() {
    const uint32_t first = TimeGetMs();
    uint32_t start;
    // Waits for the clock to tick, so that the sample begins at the start of a millisecond and not
    // somewhere inside one.
    while ((start = TimeGetMs()) == first) {
    }
    const uint64_t begin = __rdtsc();
    uint32_t now;
    // The unsigned difference stays right when the 32-bit clock wraps.
    while ((now = TimeGetMs()) - start < CLOCK_SAMPLE_MS) {
    }
    const uint64_t cycles = __rdtsc() - begin;
    const uint64_t ms = now - start;
    // Cycles per microsecond, with 0.1 added before truncation: 299,990,000 cycles in 100 ms are
    // 2999.9 and give 3000.
    const uint64_t mhz = (cycles + 100 * ms) / (1000 * ms);
    return static_cast<uint16_t>(mhz > 0xFFFF ? 0xFFFF : mhz);
}

// The start of a small text file of the kernel's, terminated; empty when
// it cannot be read.
void ReadText(const char* path, char* text, unsigned chars) {
    char16_t wide[128];
    StrConvertUtf8ToWide(wide, path, 128);
    const CFd in = FileOpenForRead(wide);
    // One character is held back for the terminator; a file that does not open counts as a failed
    // read.
    const ptrdiff_t got = in ? FdRead(in.Get(), text, chars - 1) : -1;
    text[got > 0 ? got : 0] = 0;
}

uint32_t ReadHex(const char* path) {
    char text[32];
    ReadText(path, text, sizeof text);
    return StrToUnsigned(text, nullptr, 16);
}

uint64_t ReadDecimal(const char* path) {
    char text[32];
    ReadText(path, text, sizeof text);
    return StrToUnsigned64(text, nullptr, 10);
}

// The first graphics adapter the kernel lists.
void ReadGraphics(SysInfoRecord* r) {
    char path[128];
    // Card numbers can have gaps, so a card without a vendor id is skipped and does not end the
    // search.
    for (unsigned card = 0; card < 8; ++card) {
        StrPrintf(path, sizeof(path), "/sys/class/drm/card%u/device/vendor", card);
        const uint32_t vendor = ReadHex(path);
        if (!vendor)
            continue;
        r->gpuVendor = vendor;
        StrPrintf(path, sizeof(path), "/sys/class/drm/card%u/device/device", card);
        r->gpuDevice = ReadHex(path);
        // Not every graphics driver publishes this file.
        StrPrintf(path, sizeof(path), "/sys/class/drm/card%u/device/mem_info_vram_total", card);
        r->videoMemoryMiB = SysInfoMemoryMiB(ReadDecimal(path));
        return;
    }
}

}  // namespace

// Translates CPUID bits into the record's own numbering: EDX bits 23 and 25 become 0x0010 | 0x0040
// = 0x0050.
uint16_t SysInfoCpuFeatures(const char vendor[12], uint32_t edx, uint32_t ecx, uint32_t extendedEdx) {
    uint16_t bits = 0;
    // The extended bit is taken as 3DNow! only together with this vendor string.
    if (MemCmp(vendor, "AuthenticAMD", 12) == 0 && (extendedEdx & (1u << 31)))
        bits |= SYSINFO_CPU_3DNOW;
    if (edx & (1u << 15))
        bits |= SYSINFO_CPU_CMOV;
    if (ecx & (1u << 7))
        bits |= SYSINFO_CPU_ECX7;
    if (edx & (1u << 28))
        bits |= SYSINFO_CPU_HTT;
    if (edx & (1u << 23))
        bits |= SYSINFO_CPU_MMX;
    if (edx & (1u << 18))
        bits |= SYSINFO_CPU_PSN;
    if (edx & (1u << 25))
        bits |= SYSINFO_CPU_SSE;
    if (edx & (1u << 26))
        bits |= SYSINFO_CPU_SSE2;
    if (ecx & 1u)
        bits |= SYSINFO_CPU_SSE3;
    if (edx & (1u << 4))
        bits |= SYSINFO_CPU_TSC;
    return bits;
}

// Rounds to the nearest MiB, a half going up (1.5 MiB gives 2), and saturates: 64 GiB, one more
// than 16 bits hold, gives 65535.
uint16_t SysInfoMemoryMiB(uint64_t bytes) {
    const uint64_t mib = (bytes + 0x80000) >> 20;
    return static_cast<uint16_t>(mib > 0xFFFF ? 0xFFFF : mib);
}

// Adds up to six points: 4 cores with 8 logical processors at 3000 MHz score 2 + 2 + 1 = 5, tier
// 2; 4 with 4 at 2400 MHz score 3, tier 1. An unmeasured clock of 0 adds nothing.
unsigned SysInfoTierFrom(unsigned cores, unsigned logical, unsigned mhz) {
    unsigned score = 0;
    if (cores > 2)
        score += 2;
    if (logical > 4)
        score += 2;
    else if (logical == 4)
        score += 1;
    if (mhz > 3200)
        score += 2;
    else if (mhz > 2500)
        score += 1;
    return score > 4 ? 2 : score >= 3 ? 1 : 0;
}

namespace {

// The caller must hold s_gatherLock, as the shared record is written in place.
void Gather() {
    SysInfoRecord& r = s_record;
    r.version = SYSINFO_RECORD_VERSION;
    r.size = sizeof(SysInfoRecord);
    r.processors = static_cast<uint8_t>(ThreadGetProcessorCount());
    ReadCpu(&r);
    // The measurement reads the time-stamp counter, so without one the clock stays 0.
    if (r.cpuFeatures & SYSINFO_CPU_TSC)
        r.cpuMhz = MeasureMhz();
    const PlatformOsVersion os = PlatformGetOsVersion();
    r.osMajor = static_cast<uint8_t>(os.major);
    r.osMinor = static_cast<uint8_t>(os.minor);
    r.servicePackMajor = static_cast<uint8_t>(os.servicePackMajor);
    r.servicePackMinor = static_cast<uint8_t>(os.servicePackMinor);
    // The system's width, not the process's: a 32-bit process on a 64-bit system gives 64.
    r.bitness = PlatformIsWow64() || sizeof(void*) == 8 ? 64 : 32;
    r.memoryMiB = SysInfoMemoryMiB(PlatformGetPhysicalMemoryBytes());
    r.flags = SYSINFO_FLAG_MEMORY | SysInfoOpticalFlags("/proc/sys/dev/cdrom/info", "/dev/dvd");
    ReadGraphics(&r);
    // No Direct3D or DirectDraw library exists on this platform.
    r.directXLevel = SysInfoDirectXLevel(false, nullptr, nullptr);
    r.wrapper = TransgamingIsActive() ? 1 : 0;
}

// The record, gathered by whichever thread asks first.
void EnsureGathered() {
    // The acquire pairs with the release store below, so a thread that sees the flag also sees the
    // whole record.
    if (s_initialized.load(std::memory_order_acquire))
        return;
    CCriticalSectionScope scope(s_gatherLock);
    // Another thread may have finished while this one waited for the lock; the lock already orders
    // the memory, so relaxed is enough.
    if (s_initialized.load(std::memory_order_relaxed))
        return;
    Gather();
    s_initialized.store(true, std::memory_order_release);
}

unsigned GatherThread(IThread*, void*) {
    EnsureGathered();
    return 0;
}

}  // namespace

void SysInfoInit() {
    CCriticalSectionScope scope(s_gatherLock);
    // Any earlier gathering trips this, including one started by a getter or by the background
    // thread.
    ASSERT(!s_initialized.load(std::memory_order_relaxed));
    if (s_initialized.load(std::memory_order_relaxed))
        return;
    Gather();
    s_initialized.store(true, std::memory_order_release);
}

void SysInfoGatherInBackground() {
    // If no thread can be created, the work is done here and the caller waits for it.
    if (!s_initialized.load(std::memory_order_acquire) && !ThreadCreate(GatherThread, nullptr, u"SysInfo"))
        EnsureGathered();
}

void SysInfoGetRecord(SysInfoRecord* out) {
    EnsureGathered();
    *out = s_record;
}

void SysInfoGetSummary(SysInfoSummary* out) {
    EnsureGathered();
    const SysInfoRecord& r = s_record;
    *out = SysInfoSummary{};
    out->wrapper = r.wrapper;
    out->processors = r.processors;
    out->cpuMhz = r.cpuMhz;
    out->cpuSignature = r.cpuSignature;
    // Still without a terminator: 12 characters in a 12-byte field.
    MemCopy(out->cpuVendor, r.cpuVendor, 12);
    out->bitness = r.bitness;
    out->osMajor = r.osMajor;
    out->osMinor = r.osMinor;
    out->servicePackMajor = r.servicePackMajor;
    out->servicePackMinor = r.servicePackMinor;
    out->memoryMiB = r.memoryMiB;
}

unsigned SysInfoPerformanceTier() {
    EnsureGathered();
    unsigned logical = 0;
    // The topology is asked for on each call; only the clock comes from the record.
    const unsigned cores = PlatformGetProcessorTopology(&logical);
    return SysInfoTierFrom(cores, logical, s_record.cpuMhz);
}
