/*
 * Checks the form in which file content is stored: optional compression behind a small header,
 * then framing into blocks that each end in a checksum word. Encode runs content through the
 * encoder, and Unframe undoes the framing while it verifies the checksums, so the tests can
 * compare the payload with the input or decompress it. The header parser and the size arithmetic
 * are also tested on their own, with hand-written bytes and block-boundary sizes.
 */
#include "Services/File3/FileStored.h"

#include <gtest/gtest.h>

#include <vector>

#include "Core/Basics/Bytes.h"
#include "Services/Archive3/ArchiveFormat.h"
#include "Services/Compress/CmpApi.h"
#include "Services/Crc/Crc.h"
#include "tests/Support/TestPlatform.h"

namespace {

// Steps through the 52 characters by 7 and slips one further every 97 bytes. The result is the
// same on each run and repetitive enough to compress, without being one short repeated string. The
// modulus leaves out the terminating zero.
std::vector<uint8_t> TextBytes(size_t size) {
    static const char words[] = "archive stream block checksum header record content ";
    std::vector<uint8_t> out(size);
    for (size_t i = 0; i < size; ++i)
        out[i] = static_cast<uint8_t>(words[(i * 7 + i / 97) % (sizeof(words) - 1)]);
    return out;
}

struct Stored {
    std::vector<uint8_t> bytes;
    uint32_t header = 0;
};

// size goes in as the capacity of the buffer and comes out as the number of bytes written, which
// is why the buffer is resized twice.
Stored Encode(const std::vector<uint8_t>& content, uint32_t flags = 0) {
    Stored out;
    uint32_t size = FileGetStoredCapacity(static_cast<uint32_t>(content.size()));
    out.bytes.resize(size);
    FileCompressAndEncode(static_cast<uint32_t>(content.size()), content.data(), &size, out.bytes.data(), &out.header,
                          flags);
    out.bytes.resize(size);
    return out;
}

// Checks every block's checksum word and returns the pieces joined.
std::vector<uint8_t> Unframe(const std::vector<uint8_t>& stored, bool bigEndian = false) {
    std::vector<uint8_t> out;
    for (size_t at = 0; at < stored.size(); at += FILE_STORED_BLOCK) {
        // The last block may be short. For 65533 content bytes the stored size is 65541: a full
        // block of 65532 + 4 bytes, then one of 1 + 4.
        const size_t block = std::min<size_t>(FILE_STORED_BLOCK, stored.size() - at);
        EXPECT_GE(block, 4u);
        const uint8_t* word = stored.data() + at + block - 4;
        const uint32_t crc = bigEndian ? (word[0] << 24 | word[1] << 16 | word[2] << 8 | word[3]) : BytesLoadLe32(word);
        // The checksum covers the block's payload only, not the word itself, and starts from 0
        // again for each block.
        EXPECT_EQ(crc, CrcComputeC(0, stored.data() + at, block - 4)) << "block at " << at;
        out.insert(out.end(), stored.begin() + static_cast<long>(at),
                   stored.begin() + static_cast<long>(at + block - 4));
    }
    return out;
}

}  // namespace

TEST(FileStored, Sizes) {
    // Each started run of 65532 content bytes costs a 4-byte word, and empty content still costs
    // one. So 131064 = 2 * 65532 needs 8 extra bytes, and one byte more needs 12.
    const struct {
        uint32_t n, expanded, content;
    } cases[] = {
        {0, 4, 0},
        {1, 5, 1},
        {65532, 65536, 65532},
        {65533, 65541, 65533},
        {131064, 131072, 131064},
        {131065, 131077, 131065},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileExpandedSize(c.n), c.expanded) << c.n;
        EXPECT_EQ(FileGetStoredCapacity(c.n), c.expanded + 16) << c.n;
        EXPECT_EQ(FileStoredContentSize(c.expanded), c.content) << c.n;
    }
    EXPECT_EQ(FileStoredContentSize(3), 0u);  // not a stored form: nothing, not a wrapped size
}

TEST(FileStored, IncompressibleContentIsFramedAsItIs) {
    for (uint32_t size : {1u, 65532u, 65533u, 200000u}) {
        SCOPED_TRACE(size);
        const std::vector<uint8_t> content = TestRandomBytes(size, size);
        const Stored stored = Encode(content);
        // A header size of 0 tells that the content was stored without compression.
        EXPECT_EQ(stored.header, 0u);
        EXPECT_EQ(stored.bytes.size(), FileExpandedSize(size));
        EXPECT_EQ(Unframe(stored.bytes), content);
    }
}

TEST(FileStored, CompressibleContentGetsAHeader) {
    const std::vector<uint8_t> content = TextBytes(100000);
    const Stored stored = Encode(content);
    ASSERT_EQ(stored.header, 8u);
    // The framing has to come off first, because checksum words also sit inside compressed data
    // that spans blocks.
    const std::vector<uint8_t> data = Unframe(stored.bytes);
    ASSERT_GT(data.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + 8),
              (std::vector<uint8_t>{0x08, 0x00, 0x01, 0x80, 0xA0, 0x86, 0x01, 0x00}));
    EXPECT_LT(stored.bytes.size(), content.size());
    uint32_t uncompressed = 0;
    ASSERT_TRUE(FileParseHeaderRecords(data.data(), 8, &uncompressed));
    EXPECT_EQ(uncompressed, 100000u);
    std::vector<uint8_t> decoded(100000);
    ASSERT_TRUE(CmpDecompress(decoded.data(), 100000, data.data() + 8, static_cast<uint32_t>(data.size() - 8),
                              nullptr, 0));
    EXPECT_EQ(decoded, content);

    // Flag bit 0 stores it as it is.
    const Stored plain = Encode(content, FILE_WRITE_NO_COMPRESS);
    EXPECT_EQ(plain.header, 0u);
    EXPECT_EQ(Unframe(plain.bytes), content);
}

TEST(FileStored, BigEndianHeaderAndWords) {
    const std::vector<uint8_t> content = TextBytes(100000);
    const Stored stored = Encode(content, FILE_WRITE_BIG_ENDIAN);
    ASSERT_EQ(stored.header, 8u);
    // The same record as in the little-endian test with each field's bytes swapped: size 0x0008,
    // type 0x8001, value 0x000186A0 = 100000. It can be read before unframing because a block's
    // checksum comes at its end.
    EXPECT_EQ(std::vector<uint8_t>(stored.bytes.begin(), stored.bytes.begin() + 8),
              (std::vector<uint8_t>{0x00, 0x08, 0x80, 0x01, 0x00, 0x01, 0x86, 0xA0}));
    // The returned payload isn't needed; the call is made for the checksum checks inside it.
    Unframe(stored.bytes, true);
}

TEST(FileStored, EmptyContent) {
    const Stored stored = Encode({});
    EXPECT_EQ(stored.header, 0u);
    // One block with no payload: only its checksum word, which is 0 for no bytes.
    EXPECT_EQ(stored.bytes, std::vector<uint8_t>(4, 0));
}

TEST(FileStored, EncodeStoredFramesGivenData) {
    // Data compressed elsewhere: the header goes in front, then the framing.
    const std::vector<uint8_t> content = TextBytes(70000);
    // The data is framed in place, so the buffer must hold more than the compressed bytes: here
    // 70000 + 2 * 4 + 16 = 70024.
    std::vector<uint8_t> buffer(FileGetStoredCapacity(70000));
    uint32_t compressed = 0;
    CmpCompress(buffer.data(), &compressed, content.data(), 70000, nullptr, 0, 0);
    ASSERT_LT(compressed, 70000u);
    uint32_t stored = 0, header = 0;
    EXPECT_EQ(
        FileEncodeStored(70000, compressed, static_cast<uint32_t>(buffer.size()), buffer.data(), &stored, &header), 8u);
    // The 8 header bytes are framed as payload, so they count towards the block sizes and are
    // covered by the first checksum.
    EXPECT_EQ(stored, FileExpandedSize(compressed + 8));
    buffer.resize(stored);
    const std::vector<uint8_t> data = Unframe(buffer);
    std::vector<uint8_t> decoded(70000);
    ASSERT_TRUE(CmpDecompress(decoded.data(), 70000, data.data() + 8, compressed, nullptr, 0));
    EXPECT_EQ(decoded, content);
}

TEST(FileStored, HeaderRecords) {
    // A record is a 16-bit size that includes its 4-byte head, a 16-bit type, then the value. In
    // the skipped-record case, type 0x1234 lacks bit 15, so the parser steps over 6 bytes and
    // finds 5 in the next record. An unknown type with bit 15 set makes the whole header invalid.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool valid;
        uint32_t uncompressed;
    } cases[] = {
        {"none", {}, true, 0},
        {"size", {8, 0, 0x01, 0x80, 0x10, 0x27, 0, 0}, true, 10000},
        {"a skipped record first", {6, 0, 0x34, 0x12, 0xAA, 0xBB, 8, 0, 0x01, 0x80, 5, 0, 0, 0}, true, 5},
        {"the accepted value record", {8, 0, 0x02, 0x80, 1, 2, 3, 4}, true, 0},
        {"an unknown record with bit 15", {8, 0, 0x03, 0x80, 1, 2, 3, 4}, false, 0},
        {"a record of size 0", {0, 0, 0x01, 0x80, 1, 2, 3, 4}, false, 0},
        {"a record smaller than its head", {3, 0, 0x01, 0x00, 1, 2, 3, 4}, false, 0},
        {"a size record too short for its value", {6, 0, 0x01, 0x80, 1, 2}, false, 0},
        {"a record past the end", {12, 0, 0x01, 0x80, 1, 2, 3, 4}, false, 0},
        {"bytes left after the records", {8, 0, 0x01, 0x80, 1, 2, 3, 4, 9}, false, 0},
    };
    for (const auto& c : cases) {
        // Valid headers without a size record must overwrite this with 0.
        uint32_t uncompressed = 77;
        EXPECT_EQ(FileParseHeaderRecords(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), &uncompressed), c.valid)
            << c.what;
        // The output is left unspecified for an invalid header.
        if (c.valid) {
            EXPECT_EQ(uncompressed, c.uncompressed) << c.what;
        }
    }
}
