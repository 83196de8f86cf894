#pragma once
// Synchronous answers about the machine: the processor's instruction sets
// and topology, and the operating system's version.

#include <cstdint>

// Instruction-set flags.
enum PlatformInstrSet : uint32_t {
    PLATFORM_INSTRSET_MMX = 0x1,
    PLATFORM_INSTRSET_SSE = 0x2,
    PLATFORM_INSTRSET_SSE2 = 0x4,
    PLATFORM_INSTRSET_SSE3 = 0x8,
    PLATFORM_INSTRSET_3DNOW = 0x10,
    PLATFORM_INSTRSET_3DNOW_EXT = 0x20,
    PLATFORM_INSTRSET_SSSE3 = 0x40,
    PLATFORM_INSTRSET_SSE4A = 0x80,
    PLATFORM_INSTRSET_SSE41 = 0x100,
    PLATFORM_INSTRSET_SSE42 = 0x200,
    PLATFORM_INSTRSET_POPCNT = 0x400,
    PLATFORM_INSTRSET_XOP = 0x800,
    PLATFORM_INSTRSET_AES = 0x1000,
    PLATFORM_INSTRSET_OSXSAVE = 0x2000,
    PLATFORM_INSTRSET_AVX = 0x4000,
    PLATFORM_INSTRSET_F16C = 0x8000,
    PLATFORM_INSTRSET_FMA = 0x10000,
    PLATFORM_INSTRSET_FMA4 = 0x20000,
    PLATFORM_INSTRSET_AVX2 = 0x40000,
};
constexpr uint32_t PLATFORM_MIN_INSTRSETS = 0x7;  // MMX, SSE, SSE2

// What the processor answers, as the flags are computed from it.
struct PlatformCpuid {
    bool hasCpuid;
    bool amd;            // vendor "AuthenticAMD"
    uint32_t maxLeaf;    // leaf 0's EAX
    uint32_t ecx1, edx1; // leaf 1
    uint32_t ebx7;       // leaf 7, sub-leaf 0
    uint64_t xcr0;       // the state the system saves (0 without OSXSAVE)
    bool hasExtLeaf1;    // leaf 0x80000001 exists
    uint32_t ecxExt1, edxExt1;
};

// Each flag needs the one before it in the chain MMX → SSE → ... → AVX2.
uint32_t PlatformComputeInstructionSets(const PlatformCpuid& cpu);
// Computed once and cached; asserts that the minimum is present.
uint32_t PlatformGetInstructionSets();
bool PlatformHasSse2();

// The number of processor cores; writes the number of logical processors.
unsigned PlatformGetProcessorTopology(unsigned* logicalProcessors);
// The same for the processors this process may use: those of its affinity
// mask, and no more of them than its control group's CPU limit allows. What
// a pool of worker threads is sized from.
unsigned PlatformGetUsableProcessorTopology(unsigned* logicalProcessors);
// A control group's CPU limit in whole processors (quota over period,
// rounded up), 0 for none: from the text of a v2 "cpu.max" file ("max
// 100000", "150000 100000"), or of a v1 quota and period pair in the same
// form ("-1 100000"). Text that is not such a pair is no limit.
unsigned PlatformParseCgroupCpuMax(const char* text);
// The CPU limit of the process's control group: the tightest of its group's
// and every ancestor's, under `root` (where the hierarchies are mounted,
// "/sys/fs/cgroup": v2 there or in "unified", v1 in "cpu"), for the
// membership lines of /proc/self/cgroup. 0 for none.
unsigned PlatformReadCgroupCpuLimit(const char* membership, const char* root);
// The same for this process, read once and kept.
unsigned PlatformGetCgroupCpuLimit();
// One logical processor: its package and the core within the package.
struct PlatformCpuPlace {
    int package;
    int core;
};
// Counts distinct cores among the logical processors.
unsigned PlatformCountCores(const PlatformCpuPlace* places, unsigned count);

uint32_t BitCount(uint32_t value);

// The kernel release as major, minor, patch (in the service-pack major
// field) and 0; zeros when it cannot be read.
struct PlatformOsVersion {
    uint16_t major;
    uint16_t minor;
    uint16_t servicePackMajor;
    uint16_t servicePackMinor;
};
PlatformOsVersion PlatformGetOsVersion();
// The kernel's release text ("6.1.0-18-amd64"), cut to the buffer; empty
// when it cannot be read.
void PlatformGetOsRelease(char* buffer, unsigned bytes);
bool PlatformParseOsRelease(const char* release, PlatformOsVersion* version);
// A 32-bit process on a 64-bit kernel.
bool PlatformIsWow64();
// The machine's physical memory in bytes; 0 when the system does not say.
uint64_t PlatformGetPhysicalMemoryBytes();
// The program always runs on the modern branch of its platform.
bool PlatformIsWindowsNt();
