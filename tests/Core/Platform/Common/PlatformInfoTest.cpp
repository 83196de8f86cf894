#include "Core/Platform/Common/PlatformInfo.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t MMX = 1u << 23, SSE = 1u << 25, SSE2 = 1u << 26;
constexpr uint32_t SSE3 = 1u << 0, SSSE3 = 1u << 9, SSE41 = 1u << 19, SSE42 = 1u << 20, POPCNT = 1u << 23;
constexpr uint32_t AES = 1u << 25, OSXSAVE = 1u << 27, AVX = 1u << 28, F16C = 1u << 29, FMA = 1u << 12;
constexpr uint32_t LEAF1_ECX_ALL = SSE3 | SSSE3 | SSE41 | SSE42 | POPCNT | AES | OSXSAVE | AVX | F16C | FMA;

PlatformCpuid Cpu(uint32_t edx1, uint32_t ecx1, uint32_t ebx7 = 0, uint64_t xcr0 = 0) {
    PlatformCpuid cpu{};
    cpu.hasCpuid = true;
    cpu.maxLeaf = 7;
    cpu.edx1 = edx1;
    cpu.ecx1 = ecx1;
    cpu.ebx7 = ebx7;
    cpu.xcr0 = xcr0;
    return cpu;
}

}  // namespace

TEST(PlatformInfo, InstructionSetFlagsFollowTheirChain) {
    struct Case {
        const char* what;
        PlatformCpuid cpu;
        uint32_t flags;
    };
    PlatformCpuid amd = Cpu(MMX | SSE | SSE2, LEAF1_ECX_ALL, 1u << 5, 6);
    amd.amd = true;
    amd.hasExtLeaf1 = true;
    amd.ecxExt1 = (1u << 6) | (1u << 11) | (1u << 16);
    amd.edxExt1 = (1u << 31) | (1u << 30);
    PlatformCpuid notAmd = amd;
    notAmd.amd = false;
    PlatformCpuid none{};
    const Case cases[] = {
        {"no CPUID", none, 0},
        {"SSE2 missing stops the chain", Cpu(MMX | SSE, LEAF1_ECX_ALL), 0x3},
        {"minimum only", Cpu(MMX | SSE | SSE2, 0), 0x7},
        {"SSSE3 missing", Cpu(MMX | SSE | SSE2, SSE3 | SSE41 | SSE42), 0xF},
        {"AVX2 needs the system to save AVX state", Cpu(MMX | SSE | SSE2, LEAF1_ECX_ALL, 1u << 5, 2), 0x1F74F},
        {"everything", Cpu(MMX | SSE | SSE2, LEAF1_ECX_ALL, 1u << 5, 6), 0x5F74F},
        {"AMD extensions", amd, 0x5F74F | 0x80 | 0x800 | 0x20000 | 0x10 | 0x20},
        {"extension bits of another vendor", notAmd, 0x5F74F},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlatformComputeInstructionSets(c.cpu), c.flags) << c.what;

    const uint32_t here = PlatformGetInstructionSets();
    EXPECT_EQ(here & PLATFORM_MIN_INSTRSETS, PLATFORM_MIN_INSTRSETS);
    EXPECT_EQ(PlatformGetInstructionSets(), here);
    EXPECT_TRUE(PlatformHasSse2());
}

TEST(PlatformInfo, TopologyCountsCoresAndLogicalProcessors) {
    const PlatformCpuPlace fourCoresEightThreads[] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 0}, {0, 1}, {0, 2}, {0, 3}};
    EXPECT_EQ(PlatformCountCores(fourCoresEightThreads, 8), 4u);
    const PlatformCpuPlace twoPackages[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    EXPECT_EQ(PlatformCountCores(twoPackages, 4), 4u);
    EXPECT_EQ(PlatformCountCores(twoPackages, 0), 0u);

    unsigned logical = 0;
    const unsigned cores = PlatformGetProcessorTopology(&logical);
    EXPECT_GE(cores, 1u);
    EXPECT_GE(logical, cores);
    EXPECT_EQ(PlatformGetProcessorTopology(nullptr), cores);
}

TEST(PlatformInfo, BitCountAndOsVersion) {
    EXPECT_EQ(BitCount(0), 0u);
    EXPECT_EQ(BitCount(0xFFFFFFFF), 32u);
    EXPECT_EQ(BitCount(0x80000001), 2u);

    struct Case {
        const char* release;
        bool ok;
        PlatformOsVersion version;
    };
    const Case cases[] = {{"6.1.0-18-amd64", true, {6, 1, 0, 0}},
                          {"5.15.133.1-microsoft-standard", true, {5, 15, 133, 0}},
                          {"4.9", true, {4, 9, 0, 0}},
                          {"", false, {}},
                          {"x.1", false, {}},
                          {"99999.1", false, {}}};
    for (const Case& c : cases) {
        PlatformOsVersion version{};
        EXPECT_EQ(PlatformParseOsRelease(c.release, &version), c.ok) << c.release;
        if (c.ok) {
            EXPECT_EQ(version.major, c.version.major) << c.release;
            EXPECT_EQ(version.minor, c.version.minor) << c.release;
            EXPECT_EQ(version.servicePackMajor, c.version.servicePackMajor) << c.release;
        }
    }
    EXPECT_GE(PlatformGetOsVersion().major, 3u);
    EXPECT_FALSE(PlatformIsWow64());
    EXPECT_TRUE(PlatformIsWindowsNt());
}
