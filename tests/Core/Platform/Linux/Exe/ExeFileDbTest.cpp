/*
 * Drives a store that spreads one flat range of bytes over chunk files of 1 MiB, a hundred to a
 * folder, and judges it by what lands on disk. Tests write at offsets through the store, then use
 * Chunk to work out which file must hold the piece and how long it must be. A store has to be
 * closed before it is opened again, since an open in between is refused. Reopening also shows how
 * the size is worked out from the files.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Core/Platform/Common/FileAsync.h"
#include "Core/Platform/Linux/Exe/ExeFileInt.h"
#include "tests/Support/TestDataHome.h"
#include "tests/Support/TestFileNotify.h"
#include "tests/Support/TestPlatform.h"

namespace {

constexpr uint32_t MIB = 1u << 20;

class ChunkedStoreTest : public TestPlatformFixture {
protected:
    void SetUp() override {
        TestPlatformFixture::SetUp();
        m_base = m_root + "/store";
    }
    void TearDown() override {
        // A test that left early on a failed ASSERT may still have its hook installed, so it is
        // removed here before the next test can meet it.
        FileAsyncSetTransferHook(nullptr);
        TestPlatformFixture::TearDown();
    }
    IFileAsync* Open(uint64_t* size = nullptr, unsigned* error = nullptr) {
        return FileOpenAsyncChunked(TestWide(m_base).c_str(), MIB, 100, error, size);
    }
    std::string Chunk(unsigned index) const {
        // Integer division picks the folder: index 99 gives folder 0, index 250 gives 250 / 100 =
        // 2 and so 2-1-100/250.dat.
        return m_base + "/" + std::to_string(index / 100) + "-1-100/" + std::to_string(index) + ".dat";
    }
    std::string m_base;
};

using ChunkedStoreDeathTest = ChunkedStoreTest;

}  // namespace

TEST_F(ChunkedStoreTest, WritesSplitAcrossChunkFilesAndReadBack) {
    // Starts out nonzero so that the check for 0 proves that the open wrote it.
    uint64_t size = 99;
    IFileAsync* store = Open(&size);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(std::filesystem::exists(m_base + "/Lock.dat"));

    // 3 MiB at 0.5 MiB: pieces of 0.5, 1, 1 and 0.5 MiB in chunks 0 to 3.
    const std::vector<uint8_t> data = TestRandomBytes(3 * MIB, 3);
    CTestFileNotify notify;
    uint32_t writeId = 0;
    store->WriteAsync(MIB / 2, 3 * MIB, data.data(), &notify, &writeId);
    store->Sequence(&notify, nullptr);
    ASSERT_TRUE(notify.WaitFor(2));
    EXPECT_EQ(notify.Kinds(), (std::vector<std::string>{"write", "sequence"}));
    EXPECT_EQ(notify.Entries()[0].length, 3u * MIB);
    EXPECT_EQ(std::filesystem::file_size(Chunk(0)), MIB);
    EXPECT_EQ(std::filesystem::file_size(Chunk(1)), MIB);
    EXPECT_EQ(std::filesystem::file_size(Chunk(2)), MIB);
    EXPECT_EQ(std::filesystem::file_size(Chunk(3)), MIB / 2);
    EXPECT_FALSE(std::filesystem::exists(Chunk(4)));

    std::vector<uint8_t> back(3 * MIB);
    CTestFileNotify reads;
    store->ReadAsync(MIB / 2, 3 * MIB, back.data(), &reads, nullptr);
    ASSERT_TRUE(reads.WaitFor(1));
    EXPECT_TRUE(back == data);

    // Chunk 250 lives in the third folder.
    store->Write(250ull * MIB + 7, 1, "z");
    // One byte at offset 7 of the chunk makes the file 7 + 1 = 8 bytes long.
    EXPECT_EQ(std::filesystem::file_size(Chunk(250)), 8u);
    EXPECT_TRUE(std::filesystem::exists(m_base + "/2-1-100/250.dat"));
    store->Close();

    // The size comes from the last folder of the unbroken run 0-1-100 alone.
    IFileAsync* again = Open(&size);
    ASSERT_NE(again, nullptr);
    // Three whole chunks and the half MiB in chunk 3 make 3.5 MiB. The byte in chunk 250 does not
    // count, as no write touched folder 1 and the run breaks there.
    EXPECT_EQ(size, 3u * MIB + MIB / 2);
    again->Close();
    // Without folder 0 the run ends before it starts, so the size is 0 although folder 2 still
    // holds data.
    std::filesystem::rename(m_base + "/0-1-100", m_base + "/gone");
    again = Open(&size);
    EXPECT_EQ(size, 0u);
    again->Close();
}

TEST_F(ChunkedStoreTest, AWriteThatEndsOnABoundaryCreatesTheNextChunkEmpty) {
    IFileAsync* store = Open();
    ASSERT_NE(store, nullptr);
    const std::vector<uint8_t> data = TestRandomBytes(MIB, 4);
    store->Write(0, MIB, data.data());
    // Chunk 0 is exactly full. With the empty chunk 1 behind it, the reopened store counts one
    // whole chunk plus 0 bytes, 1 MiB.
    EXPECT_EQ(std::filesystem::file_size(Chunk(1)), 0u);
    store->Close();
    uint64_t size = 0;
    store = Open(&size);
    EXPECT_EQ(size, MIB);
    store->Close();
}

TEST_F(ChunkedStoreTest, ReadsOfMissingBytesGiveZerosAndCreateNothing) {
    IFileAsync* store = Open();
    ASSERT_NE(store, nullptr);
    store->Write(MIB - 4, 4, "tail");
    store->Write(MIB, 3, "abc");  // chunk 1 holds three bytes

    std::vector<uint8_t> buffer(3 * MIB, 0xEE);
    CTestFileNotify notify;
    // Takes 4 bytes of chunk 0, the 1 MiB of chunk 1 and 1 MiB - 4 of chunk 2. Only the first 4 +
    // 3 = 7 bytes were ever written, yet the full length is reported.
    store->ReadAsync(MIB - 4, 2 * MIB, buffer.data(), &notify, nullptr);
    ASSERT_TRUE(notify.WaitFor(1));
    EXPECT_EQ(notify.Entries()[0].length, 2u * MIB);
    EXPECT_EQ(std::memcmp(buffer.data(), "tailabc", 7), 0);
    EXPECT_TRUE(std::all_of(buffer.begin() + 7, buffer.begin() + 2 * MIB, [](uint8_t b) { return b == 0; }));
    // The byte just past the request keeps its fill value, so the zeros stop where the request
    // does.
    EXPECT_EQ(buffer[2 * MIB], 0xEE);
    EXPECT_FALSE(std::filesystem::exists(Chunk(2)));

    // Far past everything written, synchronously too.
    std::fill(buffer.begin(), buffer.end(), 0xEE);
    store->Read(40ull * MIB, 100, buffer.data());
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.begin() + 100, [](uint8_t b) { return b == 0; }));
    EXPECT_FALSE(std::filesystem::exists(Chunk(40)));
    EXPECT_FALSE(std::filesystem::exists(m_base + "/1-1-100"));
    store->Close();
}

TEST_F(ChunkedStoreTest, ASecondOpenOfTheStoreMeetsASharingError) {
    IFileAsync* store = Open();
    ASSERT_NE(store, nullptr);
    unsigned error = 0;
    // Both opens come from one process, so the lock has to keep out its own process as well.
    EXPECT_EQ(Open(nullptr, &error), nullptr);
    EXPECT_EQ(error, static_cast<unsigned>(FILE_ERROR_SHARING));
    store->Close();
    IFileAsync* after = Open(nullptr, &error);
    ASSERT_NE(after, nullptr);
    after->Close();
}

TEST_F(ChunkedStoreTest, SequencePointsAndFlushesWaitForEverythingBeforeThem) {
    IFileAsync* store = Open();
    ASSERT_NE(store, nullptr);

    // Straight after the open there is nothing to wait for.
    CTestFileNotify first;
    store->Sequence(&first, nullptr);
    EXPECT_EQ(first.Entries().size(), 1u);

    // Static so that the hook, which captures nothing, can reach it.
    static CEvent release{false, false};
    FileAsyncSetTransferHook([](bool write, uint64_t, uint32_t) -> int {
        if (write)
            release.Wait(false);
        return 0;
    });
    CTestFileNotify notify;
    uint32_t ids[4];
    // The write sticks in the hook while the read queued after it completes. The sequence point
    // and the flush need both, so they stay pending until the release.
    store->WriteAsync(5 * MIB, 5, "later", &notify, &ids[0]);
    char buffer[4];
    store->ReadAsync(0, sizeof buffer, buffer, &notify, &ids[1]);
    store->Sequence(&notify, &ids[2]);
    store->Flush(&notify, &ids[3]);
    ASSERT_TRUE(notify.WaitFor(1));
    EXPECT_EQ(notify.Kinds(), std::vector<std::string>{"read"});
    EXPECT_FALSE(store->Wait(ids[2], 0));

    release.Set();
    ASSERT_TRUE(notify.WaitFor(4));
    EXPECT_EQ(notify.Kinds(), (std::vector<std::string>{"read", "write", "sequence", "flush"}));
    EXPECT_TRUE(store->Wait(ids[3], SYNC_WAIT_INFINITE));
    FileAsyncSetTransferHook(nullptr);
    store->Close();
}

TEST_F(ChunkedStoreDeathTest, AChunkThatCannotBeOpenedEndsTheProcess) {
    IFileAsync* store = Open();
    ASSERT_NE(store, nullptr);
    store->Close();
    // A file where chunk 0's folder belongs.
    std::ofstream(m_base + "/0-1-100") << "in the way";
    // The child opens the store and dies on the write, because a chunk cannot be created below a
    // plain file. An exit code of 0 would mean that the write had returned.
    EXPECT_EXIT(
        {
            IFileAsync* again = Open();
            again->Write(0, 4, "data");
            _exit(0);
        },
        testing::ExitedWithCode(1), "");
    EXPECT_NE(ReadReportLog().find("Fatal disk-error (20: Not a directory) on write"), std::string::npos)
        << ReadReportLog();
}
