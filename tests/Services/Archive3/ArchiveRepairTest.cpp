// Repair: the newest loadable table anywhere in the file wins (in wrap-around
// generation order), then every stored stream is checked against its checksum.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "tests/Services/Archive3/ArchiveTestFile.h"
#include "tests/Support/LogCapture.h"

namespace {

std::string Text(const std::vector<uint8_t>& data) { return std::string(data.begin(), data.end()); }

// An archive holding id 1 ("first") and id 2 ("second").
std::vector<uint8_t> BaseArchive() {
    CArchiveTestFile file;
    EXPECT_TRUE(file.Open(true));
    EXPECT_TRUE(ArchiveWriteFile(file.archive, 1, 0, nullptr, "first", 5, 0));
    EXPECT_TRUE(ArchiveWriteFile(file.archive, 2, 0, nullptr, "second", 6, 0));
    file.Close();
    return file.bytes;
}

uint64_t Aligned(size_t size) { return (size + 511) / 512 * 512; }

// Points the header at no table, so that the open must scan.
void ForgetTable(std::vector<uint8_t>& image) {
    ArchivePutU64(image.data() + 24, 0, false);
    ArchivePutU32(image.data() + 32, 0, false);
}

}  // namespace

TEST(ArchiveRepair, NewestGenerationWins) {
    const std::vector<uint8_t> base = BaseArchive();
    const ArchiveTestTables tables = ArchiveTestTables::Read(base);
    struct Case {
        uint32_t firstInFile;   // generation of the copy placed first; it names id 1 as 101
        uint32_t secondInFile;  // the later copy names id 1 as 102
        uint32_t winner;        // the id that the repaired archive knows
    };
    const Case cases[] = {
        {5, 3, 101},
        {3, 5, 102},
        {1, 0xFFFFFFFF, 101},  // 1 comes after 0xFFFFFFFF
        {0xFFFFFFFF, 1, 102},
        {0x7FFFFFF0, 0x10, 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.winner);
        // Only the two copies look like tables.
        std::vector<uint8_t> image = base;
        for (size_t block = 0; block < image.size(); block += 512)
            if (BytesLoadLe32(image.data() + block) == MFT_SIGNATURE)
                image[block] = 0;
        const uint64_t at = Aligned(image.size());
        for (int copy = 0; copy < 2; ++copy) {
            ArchiveTestTables t = tables;
            t.generation = copy ? c.secondInFile : c.firstInFile;
            for (ArchiveDirPair& pair : t.pairs)
                if (pair.fileId == 1)
                    pair.fileId = copy ? 102 : 101;
            t.Write(image, at + copy * 2048, at + copy * 2048 + 1024);
        }
        ForgetTable(image);
        CLogCapture log;
        CArchiveTestFile file(image);
        bool corrupt = true;
        ASSERT_TRUE(file.Open(false, &corrupt));
        EXPECT_FALSE(corrupt);
        std::vector<uint8_t> data;
        ASSERT_TRUE(file.ReadStream(c.winner, 0, &data));
        EXPECT_EQ(Text(data), "first");
        EXPECT_FALSE(ArchiveFindFile(file.archive, c.winner == 101 ? 102 : 101, 0, nullptr));
    }
}

TEST(ArchiveRepair, DamagedNewestTableFallsBackAndDropsBadFiles) {
    CArchiveTestFile file(BaseArchive());
    ASSERT_TRUE(file.Open(true));
    ASSERT_TRUE(ArchiveWriteFile(file.archive, 3, 0, nullptr, "third", 5, 0));
    const uint32_t generation = file.State().generation;
    file.Close();

    // Flip a byte in the newest table and one in the data of id 2.
    std::vector<uint8_t> image = file.bytes;
    const ArchiveTestTables tables = ArchiveTestTables::Read(image);
    image[tables.header.mftOffset + 16 * 24 + 10] ^= 0x01;
    image[tables.entries[17].offset + 1] ^= 0x80;

    CLogCapture log;
    CArchiveTestFile damaged(image);
    bool corrupt = true;
    ASSERT_TRUE(damaged.Open(true, &corrupt));
    EXPECT_FALSE(corrupt);  // the header was intact
    const std::vector<std::string> lines = CLogCapture::Take();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Perf:Repairing corrupt archive"), lines.end());
    std::vector<uint8_t> data;
    ASSERT_TRUE(damaged.ReadStream(1, 0, &data));
    EXPECT_EQ(Text(data), "first");
    EXPECT_FALSE(ArchiveFindFile(damaged.archive, 2, 0, nullptr));  // its bytes failed their checksum
    EXPECT_FALSE(ArchiveFindFile(damaged.archive, 3, 0, nullptr));  // only the damaged table knew it
    // The writable repair committed at once: the next open needs no repair.
    EXPECT_EQ(damaged.State().generation, generation);
    damaged.Close();
    ASSERT_TRUE(damaged.Open(false));
    EXPECT_EQ(CLogCapture::Take(), std::vector<std::string>{"Perf:Archive has version 1 header"});
    EXPECT_TRUE(ArchiveFindFile(damaged.archive, 1, 0, nullptr));
}

TEST(ArchiveRepair, BogusCandidatesAreSkipped) {
    std::vector<uint8_t> image = BaseArchive();
    const uint64_t at = Aligned(image.size());
    image.resize(at + 2048);
    // A count whose size in bytes passes 2^32, and one larger than the file.
    for (const auto& bogus : {std::make_pair(at, 0x0AAAAAABu), std::make_pair(at + 512, 0x00100000u),
                              std::make_pair(at + 1024, 15u)}) {
        ArchivePutU32(image.data() + bogus.first, MFT_SIGNATURE, false);
        ArchivePutU32(image.data() + bogus.first + 12, bogus.second, false);
    }
    ForgetTable(image);
    CArchiveTestFile file(image);
    ASSERT_TRUE(file.Open(false));
    EXPECT_TRUE(ArchiveFindFile(file.archive, 2, 0, nullptr));
}

TEST(ArchiveRepair, NoTableFound) {
    std::vector<uint8_t> image = BaseArchive();
    std::vector<uint8_t> header(image.begin(), image.begin() + 40);
    // Keep only the header: nothing in the file looks like a table.
    image.assign(4096, 0);
    std::copy(header.begin(), header.end(), image.begin());
    ForgetTable(image);
    CArchiveTestFile file(image);
    EXPECT_FALSE(file.Open(false));
    ASSERT_TRUE(file.Open(true));  // a writable open starts over
    EXPECT_FALSE(ArchiveFindFile(file.archive, 1, 0, nullptr));
    EXPECT_EQ(file.State().generation, 1u);
}

TEST(ArchiveRepair, Progress) {
    // A file of 2.5 MiB: three table-scan steps, ten file-scan steps.
    CArchiveTestFile file;
    ASSERT_TRUE(file.Open(true));
    std::vector<uint8_t> big(2500000, 0x5A);
    ASSERT_TRUE(ArchiveWriteFile(file.archive, 1, 0, nullptr, big.data(), static_cast<uint32_t>(big.size()), 0));
    file.Close();
    ForgetTable(file.bytes);
    file.progress.clear();
    ASSERT_TRUE(file.Open(false));
    ASSERT_GE(file.progress.size(), 4u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(file.progress[i], std::make_pair(static_cast<uint32_t>(i), 13u));
    EXPECT_EQ(file.progress.back(), std::make_pair(13u, 13u));
    for (size_t i = 1; i < file.progress.size(); ++i)
        EXPECT_GT(file.progress[i].first, file.progress[i - 1].first);
}
