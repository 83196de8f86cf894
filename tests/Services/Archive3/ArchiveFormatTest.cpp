// The container's bytes, checked against images built by hand from the
// format's tables: header, file-table entries, descriptor and directory pairs.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "Services/Archive3/ArchiveFormat.h"
#include "Services/Crc/Crc.h"
#include "tests/Services/Archive3/ArchiveTestFile.h"
#include "tests/Support/LogCapture.h"

namespace {

// Little-endian field writer for the expected images.
struct CImage {
    std::vector<uint8_t> bytes;
    explicit CImage(size_t size) : bytes(size) {}
    void U8(size_t at, uint8_t v) { bytes[at] = v; }
    void U16(size_t at, uint16_t v) {
        for (int i = 0; i < 2; ++i)
            bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    void U32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    void U64(size_t at, uint64_t v) {
        for (int i = 0; i < 8; ++i)
            bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    // One file-table entry at the table's start plus index * 24.
    void Entry(size_t table, uint32_t index, uint64_t offset, uint32_t size, uint16_t extra, uint8_t flags,
               uint8_t stream, uint32_t next, uint32_t crc) {
        const size_t at = table + index * 24;
        U64(at, offset);
        U32(at + 8, size);
        U16(at + 12, extra);
        U8(at + 14, flags);
        U8(at + 15, stream);
        U32(at + 16, next);
        U32(at + 20, crc);
    }
    void Descriptor(size_t table, uint32_t generation, uint32_t count) {
        U32(table, 0x1A74664D);
        U32(table + 4, generation);
        U32(table + 8, 0);
        U32(table + 12, count);
    }
    void Header(uint64_t mftOffset, uint32_t mftSize, uint32_t flags) {
        U32(0, 0x1A4C54A1);
        U32(4, 40);
        U32(8, 0xCABA0001);
        U32(12, 512);
        U32(16, CrcComputeC(0, bytes.data(), 16));
        U64(24, mftOffset);
        U32(32, mftSize);
        U32(36, flags);
    }
    // Entry 3's checksum: every table byte outside entry 3.
    void SealTable(size_t table, uint32_t count) {
        uint32_t crc = CrcComputeC(0, bytes.data() + table, 72);
        crc = CrcComputeC(crc, bytes.data() + table + 96, count * 24 - 96);
        U32(table + 72 + 20, crc);
    }
};

std::string Hex(const std::vector<uint8_t>& bytes, size_t at, size_t count) {
    std::string out;
    char digits[4];
    for (size_t i = 0; i < count && at + i < bytes.size(); ++i) {
        snprintf(digits, sizeof(digits), "%02x ", bytes[at + i]);
        out += digits;
    }
    return out;
}

}  // namespace

TEST(ArchiveFormat, NewArchiveImage) {
    CArchiveTestFile file;
    ASSERT_TRUE(file.Open(true));
    file.Close();

    // Header at 0, the 16-entry table in the next block, generation 1.
    CImage expected(512 + 384);
    expected.Header(512, 384, 0);
    expected.Descriptor(512, 1, 16);
    expected.Entry(512, 1, 0, 40, 0, 3, 0, 0, 0);
    expected.Entry(512, 2, 0, 0, 0, 3, 0, 0, 0);
    expected.Entry(512, 3, 512, 384, 0, 3, 0, 0, 0);
    expected.SealTable(512, 16);
    ASSERT_EQ(file.bytes.size(), expected.bytes.size());
    EXPECT_EQ(Hex(file.bytes, 0, 40), Hex(expected.bytes, 0, 40));
    EXPECT_EQ(std::vector<uint8_t>(file.bytes.begin(), file.bytes.begin() + 4),
              (std::vector<uint8_t>{0xA1, 0x54, 0x4C, 0x1A}));
    EXPECT_EQ(file.bytes, expected.bytes);
}

TEST(ArchiveFormat, FileEntriesStreamsAndDirectory) {
    CArchiveTestFile file;
    ASSERT_TRUE(file.Open(true));
    ASSERT_TRUE(ArchiveWriteFile(file.archive, 0x11223344, 0, nullptr, "hello", 5, 0));
    ASSERT_TRUE(ArchiveWriteFile(file.archive, 0x11223344, 7, nullptr, "abcdefghij", 10, 3));
    file.Close();

    // Every piece takes whole 512-byte blocks at the end: the first write's
    // data at 1024, its directory at 1536 and table at 2048; the table at 512
    // that it replaced is released only once the next commit has completed.
    // So the second stream lands at 2560, the directory at 3072 and the
    // 18-entry table at 3584.
    const ArchiveTestTables tables = ArchiveTestTables::Read(file.bytes);
    ASSERT_EQ(tables.entries.size(), 18u);
    const uint64_t table = 3584;
    const uint64_t dir = 3072;
    const uint64_t second = 2560;
    ASSERT_EQ(file.bytes.size(), table + 18 * 24);
    CImage expected(file.bytes.size());
    expected.bytes = file.bytes;  // the bytes outside the checked places are free space
    expected.Descriptor(table, 3, 18);
    expected.Entry(table, 1, 0, 40, 0, 3, 0, 0, 0);
    expected.Entry(table, 2, dir, 8, 0, 3, 0, 0, CrcComputeC(0, "\x44\x33\x22\x11\x10\0\0\0", 8));
    expected.Entry(table, 3, table, 18 * 24, 0, 3, 0, 0, 0);
    expected.Entry(table, 16, 1024, 5, 0, 3, 0, 17, CrcComputeC(0, "hello", 5));
    expected.Entry(table, 17, second, 10, 3, 1, 7, 0, CrcComputeC(0, "abcdefghij", 10));
    expected.SealTable(table, 18);
    expected.U32(dir, 0x11223344);
    expected.U32(dir + 4, 16);
    std::memcpy(expected.bytes.data() + 1024, "hello", 5);
    std::memcpy(expected.bytes.data() + second, "abcdefghij", 10);
    expected.Header(table, 18 * 24, 0);
    EXPECT_EQ(Hex(file.bytes, table, 18 * 24), Hex(expected.bytes, table, 18 * 24));
    EXPECT_EQ(file.bytes, expected.bytes);
}

TEST(ArchiveFormat, FieldCodecsKeepEveryBit) {
    const MftEntry entries[] = {
        {0, 0, 0, 0, 0, 0, 0},
        {0x0123456789ABCDEFull, 0xFEDCBA98u, 0xBEEF, 3, 255, 0x80000001u, 0xCAFEF00Du},
        {~0ull, ~0u, 0xFFFF, 0xFF, 0xFF, ~0u, ~0u},
    };
    for (const MftEntry& entry : entries) {
        uint8_t little[24];
        uint8_t big[24];
        MftEntryEncode(entry, little, false);
        MftEntryEncode(entry, big, true);
        MftEntry back;
        MftEntryDecode(little, &back);
        EXPECT_EQ(std::memcmp(&back, &entry, sizeof(entry)), 0);
        EXPECT_EQ(little[0], static_cast<uint8_t>(entry.offset));
        EXPECT_EQ(big[7], static_cast<uint8_t>(entry.offset));
        EXPECT_EQ(big[12], static_cast<uint8_t>(entry.extraBytes >> 8));
        EXPECT_EQ(big[14], entry.flags);
        EXPECT_EQ(big[15], entry.stream);
        EXPECT_EQ(big[20], static_cast<uint8_t>(entry.crc >> 24));
    }
}

TEST(ArchiveFormat, BigEndianWriter) {
    CArchiveTestFile file;
    ASSERT_TRUE(file.Open(true, nullptr, 5));
    file.Close();
    const std::vector<uint8_t> magic(file.bytes.begin(), file.bytes.begin() + 12);
    EXPECT_EQ(magic, (std::vector<uint8_t>{0x1A, 0x4C, 0x54, 0xA1, 0, 0, 0, 40, 0xCA, 0xBA, 0x00, 0x01}));
    // The table's descriptor and its own entry follow the header.
    EXPECT_EQ(Hex(file.bytes, 512, 16), "1a 74 66 4d 00 00 00 01 00 00 00 00 00 00 00 10 ");
    EXPECT_EQ(Hex(file.bytes, 512 + 72, 16), "00 00 00 00 00 00 02 00 00 00 01 80 00 00 03 00 ");
    // Archives are read only in little-endian form.
    EXPECT_FALSE(file.Open(false));
}

TEST(ArchiveFormat, VersionZeroHeader) {
    // A version-0 image: 32-byte header with a CRC-32 of its first 12 bytes,
    // the table at 512 whose header entry has size 32.
    CImage image(512 + 384);
    image.U32(0, 0x1A4C54A1);
    image.U32(4, 0x12345678);
    image.U32(8, 512);
    image.U32(12, static_cast<uint32_t>(crc32(0, image.bytes.data(), 12)));
    image.U64(16, 512);
    image.U32(24, 384);
    image.U32(28, 1);  // a change was in progress: no repair
    image.Descriptor(512, 7, 16);
    image.Entry(512, 1, 0, 32, 0, 3, 0, 0, 0);
    image.Entry(512, 2, 0, 0, 0, 3, 0, 0, 0);
    image.Entry(512, 3, 512, 384, 0, 3, 0, 0, 0);
    image.SealTable(512, 16);

    CLogCapture log;
    CArchiveTestFile file(image.bytes);
    bool corrupt = true;
    ASSERT_TRUE(file.Open(true, &corrupt));
    EXPECT_FALSE(corrupt);
    const std::vector<std::string> lines = CLogCapture::Take();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Perf:Archive has version 0 header");
    ArchiveState state;
    ArchiveGetState(file.archive, &state);
    EXPECT_EQ(state.blockSize, 512u);
    EXPECT_EQ(state.headerVersion, 512u);
    EXPECT_EQ(state.headerFlags, 0u);
    EXPECT_EQ(state.generation, 7u);

    ASSERT_TRUE(ArchiveWriteFile(file.archive, 5, 0, nullptr, "v0", 2, 0));
    ArchiveGetState(file.archive, &state);
    file.Close();
    // Only the tail at 16 changed in the header.
    EXPECT_EQ(Hex(file.bytes, 0, 16), Hex(image.bytes, 0, 16));
    CImage tail(16);
    tail.U64(0, state.mftOffset);
    tail.U32(8, state.mftSize);
    tail.U32(12, 0);
    EXPECT_EQ(Hex(file.bytes, 16, 16), Hex(tail.bytes, 0, 16));
    EXPECT_EQ(state.generation, 8u);

    ASSERT_TRUE(file.Open(false));
    uint32_t index;
    EXPECT_TRUE(ArchiveFindFile(file.archive, 5, 0, &index));
}
