// The asset data table, the local table, the corrupt-file list, remapped ids
// and decryption keys.

#include <gtest/gtest.h>

#include "Core/Basics/Bytes.h"
#include "Services/Asset/AssetKeys.h"
#include "tests/Services/Asset/AssetTestArchives.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestPlatform.h"

namespace {

class AssetData : public TestPlatformFixture {
protected:
    // The table is shared by the process; emptying it here keeps one test's entries out of the
    // next.
    void TearDown() override {
        AssetDataClear();
        TestPlatformFixture::TearDown();
    }
};

class MultiArchive : public AssetTestArchives {};

}  // namespace

TEST_F(AssetData, EntriesKeepTheirFirstVersion) {
    EXPECT_FALSE(AssetDataFind(5, nullptr, nullptr, nullptr, nullptr));
    // The outputs start out non-zero so that the miss below proves it resets them: three nines
    // become 0 and cached becomes false.
    uint32_t fileId = 9, flags = 9, size = 9;
    bool cached = true;
    EXPECT_FALSE(AssetDataFind(5, &fileId, &flags, &size, &cached));
    EXPECT_EQ(fileId + flags + size, 0u);
    EXPECT_FALSE(cached);
    AssetDataAdd(5, 50, 0x10, 1000);
    // A second add for id 5 changes nothing; 50, 0x10 and 1000 from the first one stay.
    AssetDataAdd(5, 51, 0x20, 2000);
    ASSERT_TRUE(AssetDataFind(5, &fileId, &flags, &size, &cached));
    EXPECT_EQ(fileId, 50u);
    EXPECT_EQ(flags, 0x10u);
    EXPECT_EQ(size, 1000u);
    AssetDataSetCached(5, true);
    // Outputs nobody wants may be null. The cached state shows up twice, in the bool and as
    // CACHED_FLAG added to the stored 0x10.
    AssetDataFind(5, nullptr, &flags, nullptr, &cached);
    EXPECT_TRUE(cached);
    EXPECT_EQ(flags, 0x10u | CACHED_FLAG);
    AssetDataSetCached(6, true);  // unknown: nothing
    // CACHED_FLAG belongs to AssetDataSetCached; passing it in with an add trips the assertion.
    EXPECT_ASSERTION(AssetDataAdd(7, 7, CACHED_FLAG, 1), "(flags & CACHED_FLAG) == 0");
}

TEST_F(AssetData, RecordsAreStoredOnceAndNeverMove) {
    AssetDataAddRecord(1, 0, 4, "abcd");
    AssetDataAddRecord(1, 0, 4, "abcd");  // the same bytes: once
    AssetDataAddRecord(1, 0, 3, "xyz");
    AssetDataAddRecord(1, 0, 2, "pq");
    AssetDataAddRecord(2, 0, 4, "abcd");  // another key: again
    TArray<AssetDataBytes> records;
    ASSERT_TRUE(AssetDataGetRecords(1, 0, &records));
    // Four adds under the key (1, 0) leave three records, in the order added: abcd, xyz, pq.
    ASSERT_EQ(records.Count(), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(records[0].data), records[0].length), "abcd");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(records[2].data), records[2].length), "pq");
    AssetDataBytes first;
    ASSERT_TRUE(AssetDataGetFirstRecord(2, 0, &first));
    // Records are shared within one key, not across keys: equal bytes under key 2 have their own
    // storage.
    EXPECT_NE(first.data, records[0].data);
    // Both numbers form the key, so (1, 1) is empty although (1, 0) has records.
    EXPECT_FALSE(AssetDataGetRecords(1, 1, &records));
    // Far more bytes than one block: what was handed out stays where it was.
    std::vector<uint8_t> big(5000);
    // Adds 400 records of 5000 bytes, 2,000,000 in all. The first two bytes hold i, low byte
    // first, so the records can be told apart afterwards.
    for (uint32_t i = 0; i < 400; ++i) {
        big[0] = static_cast<uint8_t>(i);
        big[1] = static_cast<uint8_t>(i >> 8);
        AssetDataAddRecord(100 + i, 0, static_cast<uint32_t>(big.size()), big.data());
    }
    // This pointer was handed out before the table grew. If growing moved the bytes, it would
    // dangle here.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(records[0].data), 4), "abcd");
    AssetDataBytes last;
    ASSERT_TRUE(AssetDataGetFirstRecord(499, 0, &last));
    EXPECT_EQ(last.length, 5000u);
    // Key 499 is i = 399, or 0x18F: the bytes 0x8F and 0x01 join up to 399 again.
    EXPECT_EQ(last.data[0] | last.data[1] << 8, 399);
}

TEST_F(AssetData, RemappedIds) {
    // The four bytes are a little-endian id: 34 12 00 00 reads as 0x1234. Where no record matches,
    // the remap returns 0.
    AssetDataAddRecord(10, 0, 4, "\x34\x12\0\0");
    EXPECT_EQ(MultiArchiveRemapId(10, 1), 0x1234u);
    EXPECT_EQ(MultiArchiveRemapId(10, 2), 0u);
    EXPECT_EQ(MultiArchiveRemapId(11, 1), 0u);
    // Each record is three words: the resulting id first, then the pair it is looked up by. Asking
    // for (3, 4) passes over 77 and gives 88; a pair in neither record gives 0.
    const uint32_t a[3] = {77, 1, 2}, b[3] = {88, 3, 4};
    AssetDataAddRecord(20, 1, 12, a);
    AssetDataAddRecord(20, 1, 12, b);
    EXPECT_EQ(MultiArchiveFindRemapped(20, 3, 4), 88u);
    EXPECT_EQ(MultiArchiveFindRemapped(20, 1, 2), 77u);
    EXPECT_EQ(MultiArchiveFindRemapped(20, 5, 6), 0u);
}

TEST_F(AssetData, DecryptionKeys) {
    CAssetKeyStore keys;
    const std::vector<uint8_t> plain = TestRandomBytes(1000, 3);
    std::vector<uint8_t> data = plain;
    // This key counts as held although nothing has been set in the store.
    EXPECT_TRUE(keys.HasKey(ASSET_KEY_OPEN));
    EXPECT_EQ(keys.Decrypt(ASSET_KEY_OPEN, data.data(), 1000), ASSET_KEY_READY);
    EXPECT_FALSE(keys.HasKey({5, 6}));
    // A missing key is reported and the bytes stay as they are; the comparison with plain further
    // down would fail otherwise.
    EXPECT_EQ(keys.Decrypt({5, 6}, data.data(), 1000), ASSET_KEY_MISSING);
    keys.SetKey({5, 6}, {0, 0});
    EXPECT_EQ(keys.Decrypt({5, 6}, data.data(), 1000), ASSET_KEY_READY);
    EXPECT_EQ(data, plain);  // stored in the clear
    // Setting a key under an id that already has one replaces it.
    keys.SetKey({5, 6}, {0xDEADBEEF, 0x12345678});
    EXPECT_EQ(keys.Decrypt({5, 6}, data.data(), 1000), ASSET_KEY_READY);
    EXPECT_NE(data, plain);
    // Decrypting twice with the same key restores the input, because the same key stream is
    // applied again and cancels itself out.
    EXPECT_EQ(keys.Decrypt({5, 6}, data.data(), 1000), ASSET_KEY_READY);
    EXPECT_EQ(data, plain);  // each decrypt starts a fresh key stream
    for (uint32_t i = 1; i < 5; ++i)
        keys.SetKey({100 + i, 0}, {i, 0});
    EXPECT_EQ(keys.Capacity(), 8u);  // five keys: (4 + 1) * 3 < 2 * 8
    // The sixth key takes the load over the limit: (5 + 1) * 3 = 18 is no longer below 2 * 8 = 16,
    // so the table doubles.
    keys.SetKey({200, 0}, {1, 0});
    EXPECT_EQ(keys.Capacity(), 16u);
    keys.Clear();
}

TEST_F(MultiArchive, RoutingPrefersTheMainArchive) {
    Build(3, 3);
    // A base id in both tables.
    MultiArchiveLocalUpdate(MAIN_FIRST, MAIN_FIRST, 10, true);
    uint32_t fileId, size;
    bool present;
    EXPECT_EQ(MultiArchiveGetInfo(MAIN_FIRST, &fileId, nullptr, &size, &present), m_main);
    // The size comes from the main archive's table, not the 10 just put into the local one.
    EXPECT_EQ(size, m_content[MAIN_FIRST].size());
    EXPECT_EQ(MultiArchiveGetInfo(LOCAL_FIRST, &fileId, nullptr, &size, &present), m_local);
    EXPECT_EQ(size, m_content[LOCAL_FIRST].size());
    EXPECT_TRUE(present);
    // An id in neither table gives a null archive, and all outputs may be null.
    EXPECT_EQ(MultiArchiveGetInfo(12345, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(MultiArchive, StoredCopiesOfTheWrongSizeGoAtOpen) {
    // The archives are opened by hand rather than with Build, since the local table has to hold
    // wrong sizes before the local archive is opened.
    m_mainFs = OpenArchive("Vl2.dat");
    m_localFs = OpenArchive("Local.dat");
    Store(m_localFs, 100);   // a local id
    Store(m_localFs, 9000);  // any other id
    Store(m_localFs, 101);
    // Sizes 1 and 2 do not match the stored contents. File 101 gets no entry at all, and opening
    // adds one with its true size.
    MultiArchiveLocalUpdate(100, 100, 1, false);
    MultiArchiveLocalUpdate(9000, 9000, 2, false);
    CLogCapture log;
    m_local = ArchiveAsyncCreate(m_localFs);
    ASSERT_TRUE(MultiArchiveLocalOpen(m_local, ASSET_TEST_MAX_LOCAL));
    m_local->Release();
    uint32_t current, size;
    bool present;
    // A mismatch treats the two kinds of id differently: the entry of a local id disappears, while
    // any other id stays known, with no current version and not present.
    EXPECT_FALSE(MultiArchiveLocalFind(100, 0, &current, &size, &present));
    ASSERT_TRUE(MultiArchiveLocalFind(9000, 0, &current, &size, &present));
    EXPECT_FALSE(present);
    EXPECT_EQ(current, 0u);
    ASSERT_TRUE(MultiArchiveLocalFind(101, 0, &current, &size, &present));
    EXPECT_TRUE(present);
    EXPECT_EQ(size, m_content[101].size());
    // The tables changed during the open itself; the stored files are looked for only after
    // draining.
    Drain();
    EXPECT_FALSE(m_localFs->FindFile(100, 0));
    EXPECT_FALSE(m_localFs->FindFile(9000, 0));
    unsigned mismatches = 0;
    for (const std::string& line : log.Take())
        mismatches += line.find("Size-mismatch for cached file") != std::string::npos;
    EXPECT_EQ(mismatches, 2u);
}

TEST_F(MultiArchive, LocalTableChanges) {
    Build(0, 2);
    CLogCapture log;
    // An entry counts as versioned when its id and its version id differ, as 5000 and 5001 do
    // here. In the log they appear as 0x1388 and 0x1389.
    MultiArchiveLocalUpdate(5000, 5001, 10, true);
    MultiArchiveLocalUpdate(5000, 5001, 11, true);  // versioned: a warning
    MultiArchiveLocalUpdate(6000, 6000, 10, true);
    MultiArchiveLocalUpdate(6000, 6000, 11, true);  // plain: none
    const std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Warning: changing size of versioned file 0x00001388:0x00001389 from 10 to 11"),
              std::string::npos);
    uint32_t current, size;
    bool present;
    // The entry is still found, but present turns false until the new version has been stored.
    MultiArchiveLocalUpdate(5000, 5002, 12, false);  // a new version not stored yet
    ASSERT_TRUE(MultiArchiveLocalFind(5000, 0, &current, &size, &present));
    EXPECT_FALSE(present);
    EXPECT_TRUE(MultiArchiveLocalDelete(LOCAL_FIRST));  // a local id: gone
    EXPECT_FALSE(MultiArchiveLocalFind(LOCAL_FIRST, 0, &current, &size, &present));
    EXPECT_TRUE(MultiArchiveLocalDelete(6000));  // other ids: stale
    // Stale means that the entry survives with present false, so MultiArchiveLocalSetCurrent can
    // turn it back on below.
    ASSERT_TRUE(MultiArchiveLocalFind(6000, 0, &current, &size, &present));
    EXPECT_FALSE(present);
    MultiArchiveLocalSetCurrent(6000, true);
    MultiArchiveLocalFind(6000, 0, &current, &size, &present);
    EXPECT_TRUE(present);
}

TEST_F(MultiArchive, TheCorruptFileListKeepsEveryIdInOrder) {
    Build(2, 2);
    CLogCapture log;
    // 14 is the id of the list file, which is kept in the local archive even when the corrupt file
    // came from the main one.
    MultiArchiveDeleteCorrupt(MAIN_FIRST, 14, true);
    MultiArchiveDeleteCorrupt(LOCAL_FIRST + 1, 14, false);
    EXPECT_FALSE(m_mainFs->FindFile(MAIN_FIRST, 0));
    EXPECT_FALSE(m_localFs->FindFile(LOCAL_FIRST + 1, 0));
    // The list reads back as any stream does.
    uint32_t size = 0;
    ASSERT_TRUE(m_localFs->GetFileSize(14, 0, &size));
    // Two ids of 4 bytes each: the second report appended to the list and did not overwrite it.
    ASSERT_EQ(size, 8u);
    std::vector<uint8_t> list(8);
    CArchiveOp* op = nullptr;
    // At this priority the read is done when the call returns, so the result is checked without
    // waiting.
    m_local->Read(14, 0, 0, 8, list.data(), &op, nullptr, ARCHIVE_PRIORITY_NOW);
    EXPECT_TRUE(op->Success());
    op->Release();
    EXPECT_EQ(BytesLoadLe32(list.data()), MAIN_FIRST);
    EXPECT_EQ(BytesLoadLe32(list.data() + 4), LOCAL_FIRST + 1);
    unsigned deletions = 0;
    for (const std::string& line : log.Take())
        deletions += line.find("Deleting file 0x") != std::string::npos;
    EXPECT_EQ(deletions, 2u);
}
