// The system record, its parts and the minimum system requirements.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <string>

#include "Engine/SystemInfo/SysInfo.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Support/TestTempFolder.h"

namespace {

// Offsets are written as plain numbers so that inserting, resizing or reordering a field fails
// here, even if all the code using the record still compiles.
TEST(SysInfo, TheRecordKeepsItsLayout) {
    EXPECT_EQ(offsetof(SysInfoRecord, processors), 4u);
    EXPECT_EQ(offsetof(SysInfoRecord, cpuVendor), 12u);
    EXPECT_EQ(offsetof(SysInfoRecord, osMajor), 24u);
    EXPECT_EQ(offsetof(SysInfoRecord, flags), 28u);
    EXPECT_EQ(offsetof(SysInfoRecord, gpuVendor), 40u);
    EXPECT_EQ(offsetof(SysInfoRecord, directXLevel), 46u);
    EXPECT_EQ(offsetof(SysInfoRecord, text1), 48u);
    EXPECT_EQ(offsetof(SysInfoRecord, text2), 72u);
    EXPECT_EQ(offsetof(SysInfoRecord, bitness), 92u);
    EXPECT_EQ(offsetof(SysInfoRecord, wrapper), 95u);
}

// Gathered in the background as the client does: the first reader waits for
// the whole record, the clock's 100 ms measurement included.
TEST(SysInfo, TheRecordDescribesThisMachine) {
    TestPlatformStartup();
    SysInfoGatherInBackground();
    SysInfoRecord record;
    SysInfoGetRecord(&record);
    // A clock speed is only expected where the processor reports a time stamp counter.
    if (record.cpuFeatures & SYSINFO_CPU_TSC) {
        EXPECT_GT(record.cpuMhz, 0u);
    }
    EXPECT_EQ(record.version, 3u);
    // The last field checked for layout, wrapper, is at offset 95, so the record ends right after
    // that one byte.
    EXPECT_EQ(record.size, 96u);
    EXPECT_GE(record.processors, 1u);
    EXPECT_TRUE(record.flags & SYSINFO_FLAG_MEMORY);
    EXPECT_GT(record.memoryMiB, 0u);
    EXPECT_EQ(record.bitness, 64u);
    EXPECT_EQ(record.wrapper, 0u);
    // The vendor fills all 12 bytes with no terminator, so it is compared by length and not as a
    // string.
    EXPECT_TRUE(std::memcmp(record.cpuVendor, "GenuineIntel", 12) == 0 ||
                std::memcmp(record.cpuVendor, "AuthenticAMD", 12) == 0);
    EXPECT_TRUE(record.cpuFeatures & SYSINFO_CPU_SSE2);
    const char zeros[24] = {};
    EXPECT_EQ(std::memcmp(record.text1, zeros, 24), 0);
    EXPECT_EQ(record.zero88, 0u);
    SysInfoSummary summary;
    SysInfoGetSummary(&summary);
    EXPECT_EQ(summary.memoryMiB, record.memoryMiB);
    EXPECT_LE(SysInfoPerformanceTier(), 2u);
}

TEST(SysInfo, PartsFollowTheirRules) {
    // Memory is rounded, not cut: dropping the fraction would give 8191.
    EXPECT_EQ(SysInfoMemoryMiB(8589934592ull - 419430ull), 8192u) << "8191.6 MiB";
    EXPECT_EQ(SysInfoTierFrom(6, 12, 2800), 2u);
    EXPECT_EQ(SysInfoTierFrom(2, 4, 3000), 0u);
    EXPECT_EQ(SysInfoTierFrom(4, 4, 2000), 1u);
    const char amd[12] = {'A', 'u', 't', 'h', 'e', 'n', 't', 'i', 'c', 'A', 'M', 'D'};
    const char intel[12] = {'G', 'e', 'n', 'u', 'i', 'n', 'e', 'I', 'n', 't', 'e', 'l'};
    // Bit 31 of the last argument counts as 3DNow only for the AMD vendor; the same bit with the
    // Intel vendor gives nothing.
    EXPECT_EQ(SysInfoCpuFeatures(amd, 0, 0, 1u << 31), SYSINFO_CPU_3DNOW);
    EXPECT_EQ(SysInfoCpuFeatures(intel, 0, 0, 1u << 31), 0u);
    EXPECT_EQ(SysInfoCpuFeatures(intel, (1u << 4) | (1u << 26), 1, 0),
              SYSINFO_CPU_TSC | SYSINFO_CPU_SSE2 | SYSINFO_CPU_SSE3);
    // A version is four 16-bit parts, most significant first. The two d3d8 versions differ only in
    // the last part, which is enough to change the level.
    const uint16_t d3d8[4] = {5, 1, 2600, 881};
    const uint16_t d3d8New[4] = {5, 1, 2600, 901};
    const uint16_t ddraw[4] = {4, 8, 0, 400};
    EXPECT_EQ(SysInfoDirectXLevel(false, d3d8, nullptr), 0x8120u);
    EXPECT_EQ(SysInfoDirectXLevel(false, d3d8New, nullptr), 0x8161u);
    // The first argument outranks the file versions: the same d3d8 version now gives 0x9020. The
    // ddraw version is tried with no d3d8 version present, and with neither the level is 0.
    EXPECT_EQ(SysInfoDirectXLevel(true, d3d8, nullptr), 0x9020u);
    EXPECT_EQ(SysInfoDirectXLevel(false, nullptr, ddraw), 0x8020u);
    EXPECT_EQ(SysInfoDirectXLevel(false, nullptr, nullptr), 0u);
}

TEST(SysInfo, FileVersionsComeFromTheFixedVersionRecordAndDamagedFilesGiveNone) {
    CTestTempFolder folder;
    // A version record across the first piece's end, after odd padding.
    std::string bytes(65536 - 7, 'x');
    // Each version word packs two parts with the higher one on top. The record starts at byte
    // 65529, so only 7 of its 16 bytes lie in the first 65536, and the odd offset defeats a search
    // that looks only at aligned words.
    const uint32_t record[4] = {0xFEEF04BD, 0x10000, (5u << 16) | 1, (2600u << 16) | 881};
    bytes.append(reinterpret_cast<const char*>(record), sizeof(record));
    std::ofstream(folder.Path() + "/versioned.dll", std::ios::binary) << bytes;
    std::ofstream(folder.Path() + "/plain.so", std::ios::binary) << std::string(100, '\0');
    std::ofstream(folder.Path() + "/cut.dll", std::ios::binary)
        << std::string(reinterpret_cast<const char*>(record), 10);
    uint16_t version[4];
    ASSERT_TRUE(SysInfoGetFileVersion(folder.Wide("versioned.dll").c_str(), version));
    EXPECT_EQ(version[0], 5u);
    EXPECT_EQ(version[1], 1u);
    EXPECT_EQ(version[2], 2600u);
    EXPECT_EQ(version[3], 881u);
    EXPECT_FALSE(SysInfoGetFileVersion(folder.Wide("plain.so").c_str(), version));
    // The array still held 5 from the successful read, so a zero shows that failure clears it.
    EXPECT_EQ(version[0], 0u);
    EXPECT_FALSE(SysInfoGetFileVersion(folder.Wide("cut.dll").c_str(), version));
    EXPECT_FALSE(SysInfoGetFileVersion(folder.Wide("missing.dll").c_str(), version));
}

TEST(SysInfo, OpticalDrivesAreReadFromTheKernelsReport) {
    CTestTempFolder folder;
    const std::string report = folder.Path() + "/info";
    std::ofstream(report) << "CD-ROM information\n\ndrive name:\t\tsr1\tsr0\nCan read DVD:\t\t0\t1\n";
    // Drives are columns of the report, and one column with a 1 is enough: here sr1 cannot read
    // DVDs but sr0 can.
    EXPECT_EQ(SysInfoOpticalFlags(report.c_str(), nullptr), SYSINFO_FLAG_DVD);
    std::ofstream(report) << "drive name:\t\tsr0\nCan read DVD:\t\t0\n";
    EXPECT_EQ(SysInfoOpticalFlags(report.c_str(), nullptr), 0u);
    std::ofstream(report) << "garbage\n";
    // A report that exists but makes no sense sets the failure flag, whereas a missing report,
    // checked next, sets no flag at all.
    EXPECT_EQ(SysInfoOpticalFlags(report.c_str(), nullptr), SYSINFO_FLAG_OPTICAL_FAILED);
    EXPECT_EQ(SysInfoOpticalFlags((folder.Path() + "/none").c_str(), nullptr), 0u);
    // A drive named for DVDs counts even when its report is unreadable.
    EXPECT_EQ(SysInfoOpticalFlags(report.c_str(), report.c_str()), SYSINFO_FLAG_DVD);
}

TEST(SysInfo, MinimumRequirementsListEachOneThatFails) {
    SysInfoSummary info = {};
    info.osMajor = 6;
    info.processors = 2;
    info.memoryMiB = 2000;
    TArray<uint32_t> ids;
    // Two processors and 2000 MiB are exactly enough; one less of each fails below. A null caps
    // pointer adds no graphics requirement to the list.
    EXPECT_FALSE(MinSpecCheck(info, nullptr, &ids));
    info.memoryMiB = 1999;
    info.processors = 1;
    EXPECT_TRUE(MinSpecCheck(info, nullptr, &ids));
    ASSERT_EQ(ids.Count(), 2u);
    EXPECT_EQ(ids[0], 228u);
    EXPECT_EQ(ids[1], 231u);
    info = SysInfoSummary{};
    info.osMajor = 5;
    info.servicePackMajor = 1;
    // Processors and memory are ample here, so the two texts come from the system version and the
    // graphics caps.
    info.processors = 4;
    info.memoryMiB = 4096;
    const uint32_t caps = 0x8;  // depth textures, no shader model 3: one text
    EXPECT_TRUE(MinSpecCheck(info, &caps, &ids));
    // The list held two ids from the check before, so a count of two shows that each check starts
    // the list afresh.
    ASSERT_EQ(ids.Count(), 2u);
    EXPECT_EQ(ids[0], 232u);
    EXPECT_EQ(ids[1], 229u);
}

}  // namespace
