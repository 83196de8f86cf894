#pragma once
// Facts about the machine, gathered once per process: the 96-byte system
// record the login server receives (message 4, once per connection), a
// summary for callers in the process, and a performance tier for the
// default graphics quality.
//
// On this platform the processor comes from CPUID, memory from sysinfo, the
// graphics adapter's ids from /sys/class/drm, optical drives from the
// kernel's CD-ROM report; the operating-system fields carry the kernel's
// version. The record keeps its layout byte for byte.

#include <cstdint>

#include "Core/Collections/Array.h"

#pragma pack(push, 1)
struct SysInfoRecord {
    uint8_t version;  // 3
    uint8_t zero1;
    uint16_t size;  // 96
    uint8_t processors;
    uint8_t zero5;
    uint16_t cpuFeatures;
    uint16_t cpuMhz;
    uint16_t cpuSignature;
    char cpuVendor[12];
    uint8_t osMajor;
    uint8_t osMinor;
    uint16_t memoryMiB;
    uint32_t flags;
    uint32_t gpuDevice;
    uint32_t gpuDriverLow;
    uint32_t gpuVendor;
    uint16_t videoMemoryMiB;
    uint16_t directXLevel;
    char text1[24];
    char text2[16];
    uint32_t zero88;
    uint8_t bitness;
    uint8_t servicePackMajor;
    uint8_t servicePackMinor;
    uint8_t wrapper;
};
#pragma pack(pop)
static_assert(sizeof(SysInfoRecord) == 96);

constexpr uint8_t SYSINFO_RECORD_VERSION = 3;
constexpr uint32_t SYSINFO_FLAG_MEMORY = 0x2;
constexpr uint32_t SYSINFO_FLAG_DVD = 0x4;
constexpr uint32_t SYSINFO_FLAG_OPTICAL_FAILED = 0x8;

// Processor feature bits.
constexpr uint16_t SYSINFO_CPU_3DNOW = 0x0001;
constexpr uint16_t SYSINFO_CPU_CMOV = 0x0002;
constexpr uint16_t SYSINFO_CPU_ECX7 = 0x0004;
constexpr uint16_t SYSINFO_CPU_HTT = 0x0008;
constexpr uint16_t SYSINFO_CPU_MMX = 0x0010;
constexpr uint16_t SYSINFO_CPU_PSN = 0x0020;
constexpr uint16_t SYSINFO_CPU_SSE = 0x0040;
constexpr uint16_t SYSINFO_CPU_SSE2 = 0x0080;
constexpr uint16_t SYSINFO_CPU_SSE3 = 0x0100;
constexpr uint16_t SYSINFO_CPU_TSC = 0x0200;

struct SysInfoSummary {
    uint8_t wrapper;
    uint8_t processors;
    uint16_t cpuMhz;
    uint16_t cpuSignature;
    char cpuVendor[12];
    uint8_t bitness;
    uint8_t osMajor;
    uint8_t osMinor;
    uint8_t servicePackMajor;
    uint8_t servicePackMinor;
    uint16_t memoryMiB;
};

// Gathers everything; a second call is an assertion failure.
void SysInfoInit();
// Gathers everything on a thread of its own (the clock's measurement spins
// for 100 ms); the calls below wait for it when it is not done yet.
void SysInfoGatherInBackground();
void SysInfoGetRecord(SysInfoRecord* out);
void SysInfoGetSummary(SysInfoSummary* out);
// 0, 1 or 2.
unsigned SysInfoPerformanceTier();
// The four 16-bit parts of the file's fixed version (most significant
// first); false and zeros when it has none.
bool SysInfoGetFileVersion(const char16_t* path, uint16_t out[4]);

// The pieces, for tests and the tier.
uint16_t SysInfoCpuFeatures(const char vendor[12], uint32_t edx, uint32_t ecx, uint32_t extendedEdx);
unsigned SysInfoTierFrom(unsigned cores, unsigned logical, unsigned mhz);
uint16_t SysInfoMemoryMiB(uint64_t bytes);
// The level code from the versions found (null: no such file).
uint16_t SysInfoDirectXLevel(bool d3d9, const uint16_t* d3d8, const uint16_t* ddraw);
// Reads the kernel's CD-ROM report; returns the record's optical flags.
uint32_t SysInfoOpticalFlags(const char* reportPath, const char* dvdLink);

// The minimum system requirements: the embedded text ids of every failed
// requirement (228 processor, 231 memory, 232 system, 233 wrapper system,
// 229 graphics), each logged; true when anything failed. Graphics is checked
// only with a device capability word (graphicsCaps null: no device).
bool MinSpecCheck(const SysInfoSummary& info, const uint32_t* graphicsCaps, TArray<uint32_t>* textIds);
