/*
 * Checks what the platform layer reports about processor, processor limits and system version. The
 * deciding logic is tested with made-up input, such as CPUID register values, lists of processor
 * places, control group files in temporary folders and release strings, so results do not depend
 * on the machine. The calls that ask the real machine can only be held to bounds and to agreement
 * with each other.
 */
#include "Core/Platform/Common/PlatformInfo.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/Support/TestTempFolder.h"

namespace {

// Bit positions in the registers of CPUID leaf 1. This line is for EDX and the next two are for
// ECX; the same position means different things in each, as bit 23 is MMX here and POPCNT there,
// so the two groups must not be mixed.
constexpr uint32_t MMX = 1u << 23, SSE = 1u << 25, SSE2 = 1u << 26;
constexpr uint32_t SSE3 = 1u << 0, SSSE3 = 1u << 9, SSE41 = 1u << 19, SSE42 = 1u << 20, POPCNT = 1u << 23;
constexpr uint32_t AES = 1u << 25, OSXSAVE = 1u << 27, AVX = 1u << 28, F16C = 1u << 29, FMA = 1u << 12;
constexpr uint32_t LEAF1_ECX_ALL = SSE3 | SSSE3 | SSE41 | SSE42 | POPCNT | AES | OSXSAVE | AVX | F16C | FMA;

// Describes a processor that has leaf 7 but is not marked as AMD and has no extended leaf. Without
// the last two arguments it has no AVX2 and no saved register state.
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
    // Bit 5 of EBX in leaf 7 is AVX2. The 6 sets bits 1 and 2 of XCR0, by which the system says it
    // saves SSE and AVX registers.
    PlatformCpuid amd = Cpu(MMX | SSE | SSE2, LEAF1_ECX_ALL, 1u << 5, 6);
    amd.amd = true;
    amd.hasExtLeaf1 = true;
    amd.ecxExt1 = (1u << 6) | (1u << 11) | (1u << 16);
    amd.edxExt1 = (1u << 31) | (1u << 30);
    // Differs in the vendor alone, so the extended bits are shown to count for AMD only.
    PlatformCpuid notAmd = amd;
    notAmd.amd = false;
    PlatformCpuid none{};
    // Each step needs the one before it. Without SSE2 the result stops at 0x3, although every ECX
    // bit is set; without SSSE3 it stops at 0xF, although SSE4.1 and SSE4.2 are reported. With
    // XCR0 at 2 the system does not save AVX state, and 0x5F74F loses exactly 0x40000 to become
    // 0x1F74F. The AMD row adds five flags for its five extended bits.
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
    // The tests can only run where the minimum is met, so it must be found here; asking twice must
    // give the same answer.
    EXPECT_EQ(here & PLATFORM_MIN_INSTRSETS, PLATFORM_MIN_INSTRSETS);
    EXPECT_EQ(PlatformGetInstructionSets(), here);
    EXPECT_TRUE(PlatformHasSse2());
}

TEST(PlatformInfo, TopologyCountsCoresAndLogicalProcessors) {
    // Each pair is a package and a core within it. The eight entries repeat four pairs, as two
    // threads of one core do, giving 4 cores. Core numbers start again in each package, so {0, 0}
    // and {1, 0} below are different cores.
    const PlatformCpuPlace fourCoresEightThreads[] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 0}, {0, 1}, {0, 2}, {0, 3}};
    EXPECT_EQ(PlatformCountCores(fourCoresEightThreads, 8), 4u);
    const PlatformCpuPlace twoPackages[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    EXPECT_EQ(PlatformCountCores(twoPackages, 4), 4u);
    EXPECT_EQ(PlatformCountCores(twoPackages, 0), 0u);

    unsigned logical = 0;
    const unsigned cores = PlatformGetProcessorTopology(&logical);
    EXPECT_GE(cores, 1u);
    EXPECT_GE(logical, cores);
    // The logical count is optional; leaving it out does not change the number of cores.
    EXPECT_EQ(PlatformGetProcessorTopology(nullptr), cores);
}

TEST(PlatformInfo, UsableTopologyStaysWithinTheAffinityMask) {
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    unsigned logical = 0;
    const unsigned cores = PlatformGetUsableProcessorTopology(&logical);
    unsigned machineLogical = 0;
    PlatformGetProcessorTopology(&machineLogical);
    EXPECT_GE(cores, 1u);
    EXPECT_GE(logical, cores);
    // A process pinned to a few processors must not be told of more than it may run on, however
    // many the machine has.
    EXPECT_LE(logical, static_cast<unsigned>(CPU_COUNT(&allowed)));
    EXPECT_LE(logical, machineLogical);
}

TEST(PlatformInfo, CgroupCpuMaxTextsGiveWholeProcessors) {
    // Quota divided by period, rounded up: 150000 / 100000 is 1.5 and gives 2, 50000 gives 1. A
    // result of 0 means no limit and also covers text that cannot be read, including a zero
    // period, two spaces or a number too long for 64 bits. A huge but readable quota is held at
    // 0xFFFF.
    const struct {
        const char* text;
        unsigned processors;
    } cases[] = {
        {"max 100000\n", 0},       {"200000 100000\n", 2}, {"150000 100000", 2}, {"50000 100000\n", 1},
        {"-1 100000", 0},           {"", 0},                 {"100000", 0},        {"100000 0", 0},
        {"0 100000", 0},            {"abc 100000", 0},       {"100000 x", 0},      {"100000  100000", 0},
        {"99999999999999999999 1", 0}, {"9999999999999999 1", 0xFFFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlatformParseCgroupCpuMax(c.text), c.processors) << '"' << c.text << '"';
}

namespace {

// The temporary stream is closed at the end of its statement, so the text is in the file before
// anything reads it.
void WriteFileInFolders(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

}  // namespace

TEST(PlatformInfo, CgroupLimitIsTheTightestOfTheGroupAndItsAncestors) {
    CTestTempFolder root;
    const std::string top = root.Path();
    // v2: the group allows 4, its parent 3, the top none.
    WriteFileInFolders(top + "/slice/app/cpu.max", "400000 100000\n");
    // 300000 / 100000 is 3, tighter than the 4 of the group below it, so the parent decides.
    WriteFileInFolders(top + "/slice/cpu.max", "300000 100000\n");
    WriteFileInFolders(top + "/cpu.max", "max 100000\n");
    // v1 in "cpu": 1.5 processors for the group.
    WriteFileInFolders(top + "/cpu/box/cpu.cfs_quota_us", "150000\n");
    // Version 1 keeps quota and period in separate files; 150000 / 100000 rounds up to 2. A quota
    // of -1, as at the top, means none.
    WriteFileInFolders(top + "/cpu/box/cpu.cfs_period_us", "100000\n");
    WriteFileInFolders(top + "/cpu/cpu.cfs_quota_us", "-1\n");
    WriteFileInFolders(top + "/cpu/cpu.cfs_period_us", "100000\n");
    // Elsewhere, v2 beside v1 ("unified"): a container's own group, mounted
    // at the top.
    CTestTempFolder hybridRoot;
    const std::string hybrid = hybridRoot.Path();
    WriteFileInFolders(hybrid + "/unified/cpu.max", "500000 100000\n");

    // Membership lines are "id:controllers:path", with an empty controller list for v2.
    // "cpuacct,cpu" names the cpu controller, "cpuacct" alone does not. Where both versions apply,
    // the smaller of 2 and 3 wins. The group "/docker/abc" has no folder under the hybrid root, so
    // the limit of 5 at its top is used. Damaged or missing lines mean no limit.
    const struct {
        const char* what;
        const char* membership;
        unsigned limit;
        const std::string& root;
    } cases[] = {
        {"v2 group under a tighter parent", "0::/slice/app\n", 3, top},
        {"v2 parent itself", "0::/slice\n", 3, top},
        {"v2 top without a limit", "0::/\n", 0, top},
        {"v1 cpu controller", "4:memory:/x\n2:cpuacct,cpu:/box\n", 2, top},
        {"v1 top without a quota", "2:cpu:/\n", 0, top},
        {"cpuacct alone is not the cpu controller", "2:cpuacct:/box\n", 0, top},
        {"v1 and v2 together: the tighter", "1:cpu:/box\n0::/slice/app\n", 2, top},
        {"damaged lines", "garbage\n:\n0:/slice\n", 0, top},
        {"nothing", "", 0, top},
        {"a group not mounted here meets the top's limit", "0::/docker/abc\n", 5, hybrid},
        {"no limit anywhere", "1:cpu:/box\n", 0, hybrid},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlatformReadCgroupCpuLimit(c.membership, c.root.c_str()), c.limit) << c.what;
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
        // After a refusal the version's content is not checked.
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
