/*
 * Checks how manifests are turned into pack files and read back. Raw little-endian records become
 * a manifest chunk, the pack is written out and read in again, the chunk is registered, and then
 * the build id and records are looked up. Chunks stored at an older version and the root manifest
 * take the same route, while damaged raw input must give null and a log line. Registration comes
 * after reading back and before the first lookup or lock.
 */
#include "Services/Asset/Manifest/AssetManifest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPacked.h"
#include "tests/Support/TestPlatform.h"

namespace {

// A raw manifest of count records {baseId i + 1, fileId 0x1000 + i, size i * 3}.
std::vector<uint8_t> RawManifest(uint32_t count) {
    // Four bytes of count, then 12 per record: 100001 records take 1200016 bytes. The cast makes
    // the product a size_t calculation.
    std::vector<uint8_t> raw(4 + 12 * static_cast<size_t>(count));
    BytesStoreLe32(raw.data(), count);
    for (uint32_t i = 0; i < count; ++i) {
        BytesStoreLe32(&raw[4 + 12 * i], i + 1);
        BytesStoreLe32(&raw[8 + 12 * i], 0x1000 + i);
        BytesStoreLe32(&raw[12 + 12 * i], i * 3);
    }
    return raw;
}

bool ManifestLogged(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines) {
        if (line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

// A pack file read back from its written bytes, at the chunk's current version.
IPackFile* ManifestRoundTrip(IPackFile* pack) {
    TArray<uint8_t> bytes;
    EXPECT_TRUE(pack->WriteToBuffer(&bytes, PACK_BITNESS_DEFAULT));
    pack->Release();
    IPackFile* read = PackFileCreate(0, bytes.Count(), bytes.Data());
    EXPECT_NE(read, nullptr);
    return read;
}

class AssetManifestTest : public TestPlatformFixture {};

}  // namespace

TEST_F(AssetManifestTest, RawRecordsBecomeAVersion6ChunkThatReadsBack) {
    // One above the minimum, because a manifest of exactly the minimum is refused.
    const uint32_t count = ASSET_MANIFEST_MIN_RECORDS + 1;
    std::vector<uint8_t> raw = RawManifest(count);
    // A duplicate base id is kept as it comes; bytes after the records are ignored.
    BytesStoreLe32(&raw[4 + 12 * 7], 5);
    raw.push_back(0xee);
    IPackFile* pack = AssetManifestFromRaw(raw.data(), static_cast<uint32_t>(raw.size()), 62094);
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->GetType(), ASSET_MANIFEST_FILE_TYPE);
    pack = ManifestRoundTrip(pack);
    ASSERT_NE(pack, nullptr);
    ASSERT_TRUE(AssetManifestRegisterChunk(pack));
    EXPECT_EQ(AssetManifestGetBuildId(pack), 62094u);

    uint32_t bytes = 0;
    // Locks the chunk at the current version to look at its fields directly; the matching unlock
    // follows the last use of the pointer.
    const auto* manifest = static_cast<const PackAssetManifest*>(
        pack->LockChunk(ASSET_MANIFEST_CHUNK, ASSET_MANIFEST_VERSION, &bytes));
    ASSERT_NE(manifest, nullptr);
    EXPECT_EQ(TestValue(manifest->totalRecordSize), 0u);
    ASSERT_EQ(manifest->recordCount, count);
    EXPECT_EQ(manifest->records[7].baseId, 5u);
    // The last record would be the first to suffer from a wrong count or record size, so its
    // fields are checked one by one.
    EXPECT_EQ(manifest->records[count - 1].baseId, count);
    EXPECT_EQ(manifest->records[count - 1].fileId, 0x1000 + count - 1);
    EXPECT_EQ(manifest->records[count - 1].size, (count - 1) * 3);
    EXPECT_EQ(manifest->records[count - 1].flags, 0u);
    EXPECT_EQ(manifest->streamCount + manifest->propertyCount + manifest->propertyTableCount, 0u);
    pack->UnlockChunk(ASSET_MANIFEST_CHUNK);

    uint32_t fileId, size;
    // Records 4 and 7 both have base id 5. The first match wins, giving 0x1004 and 4 * 3 = 12;
    // record 7 would have given 0x1007 and 21.
    ASSERT_TRUE(AssetManifestFindRecord(pack, 5, &fileId, &size));
    EXPECT_EQ(fileId, 0x1004u);  // the first record of base id 5
    EXPECT_EQ(size, 12u);
    EXPECT_FALSE(AssetManifestFindRecord(pack, count + 1, &fileId, &size));
    // A failed lookup clears the output, so the value from the lookup before does not linger.
    EXPECT_EQ(fileId, 0u);
    pack->Release();
}

TEST_F(AssetManifestTest, ShortTruncatedAndWrappingRawManifestsAreRefused) {
    CLogCapture log;
    std::vector<uint8_t> raw = RawManifest(ASSET_MANIFEST_MIN_RECORDS + 1);
    // One byte short of the last record: 1200015 bytes for 100001 records.
    EXPECT_EQ(AssetManifestFromRaw(raw.data(), static_cast<uint32_t>(raw.size() - 1), 1), nullptr);
    // Three bytes cannot even hold the record count.
    EXPECT_EQ(AssetManifestFromRaw(raw.data(), 3, 1), nullptr);
    EXPECT_EQ(AssetManifestFromRaw(nullptr, 100, 1), nullptr);
    std::vector<uint8_t> small = RawManifest(ASSET_MANIFEST_MIN_RECORDS);
    // The bytes are complete here, so it is the record count alone that causes the refusal.
    EXPECT_EQ(AssetManifestFromRaw(small.data(), static_cast<uint32_t>(small.size()), 1), nullptr);
    // 0x15555556 records of 12 bytes wrap to 8 bytes in 32 bits.
    uint8_t wrapping[16] = {};
    // 357913942 * 12 is 4294967304, which is 8 past 2^32. With the 4-byte count that would look
    // like 12 bytes and fit into the 16 given, so the size check must not be done in wrapped
    // 32-bit arithmetic.
    BytesStoreLe32(wrapping, 0x15555556u);
    EXPECT_EQ(AssetManifestFromRaw(wrapping, sizeof wrapping, 1), nullptr);
    const std::vector<std::string> lines = CLogCapture::Take();
    EXPECT_TRUE(ManifestLogged(lines, "Invalid manifest [bytes: 1200015; records: 100001]"));
    EXPECT_TRUE(ManifestLogged(lines, "Manifest is smaller than expected (100000 files)"));
    EXPECT_TRUE(ManifestLogged(lines, "Invalid manifest [bytes: 16; records: 357913942]"));
}

TEST_F(AssetManifestTest, OlderVersionsAndTheRootManifestReadAtTheirCurrentVersion) {
    // Version 1 of the manifest chunk: no flags, no properties.
#pragma pack(push, 1)
    struct RecordV0 {
        uint32_t baseId, fileId, size;
    };
    // The members must keep the order and packing that the version 1 schema describes, since
    // WriteChunk reads this struct through that schema.
    struct ManifestV1 {
        uint32_t buildId;
        uint32_t recordCount;
        RecordV0* records;
        uint32_t streamCount;
        PackAssetManifestStream* streams;
    };
#pragma pack(pop)
    RecordV0 records[2] = {{1, 0x10, 100}, {2, 0x20, 200}};
    PackAssetManifestStream stream = {1, 2};
    ManifestV1 old = {77, 2, records, 1, &stream};
    IPackFile* pack = PackFileCreateEmpty(ASSET_MANIFEST_FILE_TYPE);
    // The version number and the schema index belong together: the chunk is marked as 1 and
    // written with the schema of version 1.
    pack->WriteChunk(ASSET_MANIFEST_CHUNK, 1, ASSET_MANIFEST_FILTER.versions[1].rootType, &old);
    pack = ManifestRoundTrip(pack);
    ASSERT_NE(pack, nullptr);
    ASSERT_TRUE(AssetManifestRegisterChunk(pack));
    // The ordinary lookups work on the old chunk after registration, so callers need not know
    // which version was stored.
    EXPECT_EQ(AssetManifestGetBuildId(pack), 77u);
    uint32_t fileId, size;
    ASSERT_TRUE(AssetManifestFindRecord(pack, 2, &fileId, &size));
    EXPECT_EQ(fileId, 0x20u);
    EXPECT_EQ(size, 200u);
    pack->Release();

    PackAssetManifestFile manifests[1] = {{0x1005, 0x2005, 4096, 0x20, u"English"}};
    PackAssetExtraFile extras[1] = {{0x1006, 0x2006, 10, 3}};
    // The counts must match the arrays beside them, as the writer has nothing else to tell it how
    // many entries to follow.
    PackAssetRootManifest root = {62094, 1, manifests, 1, extras};
    pack = PackFileCreateEmpty(PackFourCC("TRMF"));
    pack->WriteChunk(ASSET_ROOT_MANIFEST_CHUNK, ASSET_ROOT_MANIFEST_VERSION, ASSET_ROOT_MANIFEST_SCHEMA, &root);
    pack = ManifestRoundTrip(pack);
    ASSERT_NE(pack, nullptr);
    ASSERT_TRUE(AssetRootManifestRegisterChunk(pack));
    uint32_t bytes = 0;
    const auto* read = static_cast<const PackAssetRootManifest*>(
        pack->LockChunk(ASSET_ROOT_MANIFEST_CHUNK, ASSET_ROOT_MANIFEST_VERSION, &bytes));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->buildId, 62094u);
    ASSERT_EQ(read->manifestCount, 1u);
    // The name is compared as text, which shows that the string behind the pointer was stored in
    // the pack along with the entry.
    EXPECT_EQ(std::u16string(read->manifests[0].name), u"English");
    EXPECT_EQ(read->manifests[0].flags, 0x20u);
    ASSERT_EQ(read->extraFileCount, 1u);
    EXPECT_EQ(read->extraFiles[0].fileType, 3u);
    pack->UnlockChunk(ASSET_ROOT_MANIFEST_CHUNK);

    // No manifest chunk at all.
    CLogCapture log;
    // This pack holds a root manifest but no manifest chunk, so the build id falls back to 0 and
    // the lookup returns false, with a log line to tell why.
    EXPECT_EQ(AssetManifestGetBuildId(pack), 0u);
    EXPECT_FALSE(AssetManifestFindRecord(pack, 1, &fileId, &size));
    EXPECT_TRUE(ManifestLogged(CLogCapture::Take(), "Manifest chunk not found."));
    pack->Release();
}
