// Asynchronous archives: operations now and queued, cancelling, loads into
// load handles (ranges of stored and compressed streams), writes that
// replace an older version, id links, and reads that come up short.

#include <gtest/gtest.h>

#include <thread>

#include "Core/Platform/Common/MemCategory.h"
#include "Services/SerialLoader/SerialWorker.h"
#include "tests/Services/Asset/AssetTestArchives.h"
#include "tests/Support/LogCapture.h"

namespace {

// Counts the outcomes and keeps the thread of the latest one, so that a test can tell where the
// listener was called.
class CRecordingNotify final : public IArchiveNotify {
public:
    void OnSuccess() override {
        // Stored before the count goes up: m_thread is not atomic, and a test that has seen the
        // new count may then read it from another thread.
        m_thread = std::this_thread::get_id();
        m_successes.fetch_add(1);
    }
    void OnFailure() override {
        m_thread = std::this_thread::get_id();
        m_failures.fetch_add(1);
    }
    std::atomic<unsigned> m_successes{0};
    std::atomic<unsigned> m_failures{0};
    std::thread::id m_thread;
};

// A wait that gives up marks the test as failed but does not end it, so the outcome is still read
// and returned.
bool Await(CArchiveOp* op) {
    EXPECT_TRUE(TestWaitUntil([&] { return op->IsDone(); }));
    return op->Success();
}

// The operation ends before its listener is told (the outcome is stored
// first): waits for both.
bool AwaitTold(CArchiveOp* op, const CRecordingNotify& notify) {
    const bool success = Await(op);
    // Accepts a count above zero as the answer, so each operation needs a fresh listener; a reused
    // one would end the wait at once.
    EXPECT_TRUE(TestWaitUntil([&] { return notify.m_successes.load() + notify.m_failures.load() > 0; }));
    return success;
}

CLoadHandle* NewHandle(void* destination, uint32_t offset, uint32_t length) {
    CLoadHandle* handle =
        MemNew<CLoadHandle>(MemCategoryGetAssetService(), destination, offset, length, static_cast<ILoadNotify*>(nullptr));
    // This reference belongs to the caller, who ends it with Release. It keeps the handle readable
    // after the operation has dropped its own.
    handle->AddRef();
    return handle;
}

class ArchiveAsync : public AssetTestArchives {
protected:
    void SetUp() override {
        AssetTestArchives::SetUp();
        m_fs = OpenArchive("Async.dat");
        m_archive = ArchiveAsyncCreate(m_fs);
    }
    void TearDown() override {
        // Operations still queued use the archive, so they finish before anything is released. The
        // rest undoes SetUp in reverse: m_archive was created over m_fs and goes first.
        Drain();
        m_archive->Release();
        m_fs->Release();
        AssetTestArchives::TearDown();
    }
    std::vector<uint8_t> LoadNow(uint32_t id, uint32_t offset, uint32_t length) {
        std::vector<uint8_t> out(length);
        CLoadHandle* handle = NewHandle(out.data(), offset, length);
        // At this priority the load runs inside the call, so the handle is ready on return and the
        // local buffer need not outlive a queued operation.
        m_archive->Load(id, 0, handle, ARCHIVE_PRIORITY_NOW, nullptr, nullptr);
        EXPECT_TRUE(handle->IsReady());
        handle->Release();
        return out;
    }
    IFileSystem* m_fs = nullptr;
    CArchiveAsync* m_archive = nullptr;
};

}  // namespace

TEST_F(ArchiveAsync, NowRunsOnTheCallerAndQueuedOnTheLoader) {
    const std::vector<uint8_t> content = AssetTestContent(3);
    m_fs->Write(5, 0, static_cast<uint32_t>(content.size()), content.data(), 0, nullptr, nullptr);
    CRecordingNotify now;
    CArchiveOp* op = nullptr;
    // The listener is called before GetFileSize returns, so the counts and thread below are read
    // without waiting.
    m_archive->GetFileSize(5, 0, &op, &now, ARCHIVE_PRIORITY_NOW);
    EXPECT_TRUE(op->Success());
    EXPECT_EQ(op->GetFileSize(), content.size());
    EXPECT_EQ(now.m_successes.load(), 1u);
    EXPECT_EQ(now.m_thread, std::this_thread::get_id());
    EXPECT_FALSE(op->Cancel());  // ran already: nothing changes
    EXPECT_TRUE(op->Success());
    op->Release();

    CRecordingNotify queued;
    // Id 6 was never written, so the query fails. This covers the failure callback as well as the
    // change of thread.
    m_archive->GetFileSize(6, 0, &op, &queued, LOAD_PRIORITY_NORMAL);
    EXPECT_FALSE(AwaitTold(op, queued));
    EXPECT_EQ(queued.m_failures.load(), 1u);
    EXPECT_NE(queued.m_thread, std::this_thread::get_id());
    op->Release();

    // Cancelled while queued: never runs, tells nobody.
    CRecordingNotify cancelled;
    // Holds the loader so that the barrier is surely still queued when Cancel is called; otherwise
    // it could have run already and Cancel would return false, as above.
    SerialLoaderGet()->Pause();
    m_archive->Barrier(&op, &cancelled, LOAD_PRIORITY_LOW);
    EXPECT_TRUE(op->Cancel());
    SerialLoaderGet()->Resume();
    Drain();
    // The test's own reference keeps op readable after the loader has dealt with it.
    EXPECT_EQ(op->GetResult(), ARCHIVE_OP_CANCELLED);
    EXPECT_EQ(cancelled.m_successes.load() + cancelled.m_failures.load(), 0u);
    op->Release();
}

TEST_F(ArchiveAsync, LoadsOfRangesOfStoredAndCompressedStreams) {
    const std::vector<uint8_t> stored = TestRandomBytes(200000, 4);
    const std::vector<uint8_t> compressed = AssetTestContent(300);  // compresses well
    m_fs->Write(1, 0, static_cast<uint32_t>(stored.size()), stored.data(), 0, nullptr, nullptr);
    m_fs->Write(2, 0, static_cast<uint32_t>(compressed.size()), compressed.data(), 0, nullptr, nullptr);
    struct Range {
        uint32_t offset, length;
    };
    // Covers the whole stream, a short piece off the start, bytes 65530 to 65539 across the 65536
    // mark, and 70000 to 135535, which neither starts nor ends on a multiple of 65536.
    for (const Range& range : {Range{0, 200000}, Range{1, 10}, Range{65530, 10}, Range{70000, 65536}}) {
        const std::vector<uint8_t> got = LoadNow(1, range.offset, range.length);
        EXPECT_TRUE(std::equal(got.begin(), got.end(), stored.begin() + range.offset)) << range.offset;
    }
    // A compressed stream is read whole; the range is cut out of it.
    const uint32_t size = static_cast<uint32_t>(compressed.size());
    // Offsets and lengths count bytes of the original content, not of its compressed form. The
    // last range ends exactly on the final byte.
    for (const Range& range : {Range{0, size}, Range{0, 7}, Range{size / 2, size / 3}, Range{size - 5, 5}}) {
        const std::vector<uint8_t> got = LoadNow(2, range.offset, range.length);
        EXPECT_TRUE(std::equal(got.begin(), got.end(), compressed.begin() + range.offset)) << range.offset;
    }
}

TEST_F(ArchiveAsync, ALoadCancelledWhileQueuedOnlyCleansUp) {
    const std::vector<uint8_t> content = AssetTestContent(9);
    m_fs->Write(9, 0, static_cast<uint32_t>(content.size()), content.data(), 0, nullptr, nullptr);
    std::vector<uint8_t> out(content.size());
    // Without the pause the load could finish before the Cancel below, and the buffer would hold
    // the content.
    SerialLoaderGet()->Pause();
    CLoadHandle* handle = NewHandle(out.data(), 0, static_cast<uint32_t>(out.size()));
    m_archive->Load(9, 0, handle, LOAD_PRIORITY_NORMAL, nullptr, nullptr);
    EXPECT_TRUE(handle->Cancel());
    SerialLoaderGet()->Resume();
    Drain();
    EXPECT_TRUE(handle->IsCancelled());
    EXPECT_EQ(handle->GetRefCount(), 1u);  // the operation dropped its reference
    // The vector started zeroed, so a nonzero byte here would show that the load had run.
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t b) { return b == 0; }));
    handle->Release();
}

TEST_F(ArchiveAsync, AReadThatComesUpShortFails) {
    const std::vector<uint8_t> content = AssetTestContent(11);
    m_fs->Write(11, 0, static_cast<uint32_t>(content.size()), content.data(), 0, nullptr, nullptr);
    CLogCapture log;
    // Ten bytes more than the stream holds. The read fails as a whole instead of succeeding with
    // the part that exists.
    std::vector<uint8_t> out(content.size() + 10);
    CRecordingNotify notify;
    CArchiveOp* op = nullptr;
    m_archive->Read(11, 0, 0, static_cast<uint32_t>(out.size()), out.data(), &op, &notify, LOAD_PRIORITY_HIGH);
    EXPECT_FALSE(AwaitTold(op, notify));
    EXPECT_EQ(notify.m_failures.load(), 1u);
    op->Release();
    bool logged = false;
    // The message gives the file id in hexadecimal and the stream in brackets: id 11 is
    // 0x0000000b, stream 0. Taking the lines after AwaitTold makes sure the operation has ended.
    for (const std::string& line : log.Take())
        logged |= line.find("File size mismatch from archive for 0x0000000b[0]") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(ArchiveAsync, WritingANewVersionReplacesTheOldOne) {
    const std::vector<uint8_t> oldContent = AssetTestContent(40);
    const std::vector<uint8_t> newContent = AssetTestContent(41);
    // Base id 4000 names file id 4001; the new version is 4002.
    CRecordingNotify first;
    CArchiveOp* op = nullptr;
    m_archive->WriteFile(4000, 4001, 0, static_cast<uint32_t>(oldContent.size()), oldContent.data(), &op, &first,
                         LOAD_PRIORITY_NORMAL);
    ASSERT_TRUE(Await(op));
    op->Release();
    // Loading through the base id shows that 4000 and 4001 name the same file after one write.
    EXPECT_EQ(LoadNow(4000, 0, static_cast<uint32_t>(oldContent.size())), oldContent);
    m_archive->WriteFile(4000, 4002, 0, static_cast<uint32_t>(newContent.size()), newContent.data(), &op, nullptr,
                         LOAD_PRIORITY_HIGH);
    ASSERT_TRUE(Await(op));
    op->Release();
    EXPECT_EQ(LoadNow(4000, 0, static_cast<uint32_t>(newContent.size())), newContent);
    // The second write moved the base id to the new file and removed the old version's id.
    EXPECT_FALSE(m_archive->FindFile(4001, 0));
    m_archive->GetFileIdRange(4002, &op, nullptr, ARCHIVE_PRIORITY_NOW);
    uint32_t lowest, highest;
    op->GetIdRange(&lowest, &highest);
    // The range gives the smallest and largest ids naming the file, here 4000 and 4002. Numbers
    // between them need not be names: 4001 is gone.
    EXPECT_EQ(lowest, 4000u);
    EXPECT_EQ(highest, 4002u);
    op->Release();

    // Writes while they are disallowed fail with a message.
    CLogCapture log;
    // The flag is not tied to one operation, so the write must run while it is set. The immediate
    // priority ensures that; a queued write might start only after the flag is cleared again.
    FileSetWritesDisallowed(true);
    m_archive->WriteStored(50, 50, 0, 4, "\0\0\0\0", 0, &op, nullptr, ARCHIVE_PRIORITY_NOW);
    FileSetWritesDisallowed(false);
    EXPECT_TRUE(op->Failed());
    op->Release();
    bool logged = false;
    for (const std::string& line : log.Take())
        logged |= line.find("Couldn't write file 0x00000032; writes are disallowed") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(ArchiveAsync, IdsListsAndLinks) {
    for (uint32_t id : {100u, 200u, 300u})
        m_fs->Write(id, 0, 3, "abc", 0, nullptr, nullptr);
    CArchiveOp* op = nullptr;
    m_archive->LinkFileId(101, 100, &op, nullptr, ARCHIVE_PRIORITY_NOW);
    EXPECT_TRUE(op->Success());
    op->Release();
    const uint32_t ids[] = {100, 200, 999};
    // The preset 7 shows that each slot gets written, including the 0 for the unknown id 999. Both
    // arrays must live until Await returns, because the loader uses them.
    uint32_t highest[3] = {7, 7, 7};
    m_archive->GetHighestIds(ids, highest, 3, &op, nullptr, LOAD_PRIORITY_NORMAL);
    EXPECT_TRUE(Await(op));
    op->Release();
    // 101 was linked to 100's file, so it is the highest id there, while 200 has only itself.
    EXPECT_EQ(highest[0], 101u);
    EXPECT_EQ(highest[1], 200u);
    EXPECT_EQ(highest[2], 0u);
    // Relink: 101 moves to 300's file; the other id of its old file goes.
    m_archive->Relink(101, 300, &op, nullptr, ARCHIVE_PRIORITY_NOW);
    EXPECT_TRUE(op->Success());
    op->Release();
    EXPECT_FALSE(m_archive->FindFile(100, 0));
    m_archive->GetFileIdRange(300, &op, nullptr, ARCHIVE_PRIORITY_NOW);
    uint32_t lowest, high;
    op->GetIdRange(&lowest, &high);
    // The file now has the names 101 and 300, so asking by 300 also finds the lower id that was
    // moved to it.
    EXPECT_EQ(high, 300u);
    EXPECT_EQ(lowest, 101u);
    op->Release();
    m_archive->Relink(5, 12345, &op, nullptr, ARCHIVE_PRIORITY_NOW);  // no such file
    EXPECT_TRUE(op->Failed());
    op->Release();

    m_archive->DeleteFile(200, &op, nullptr, LOAD_PRIORITY_NORMAL);
    EXPECT_TRUE(Await(op));
    op->Release();
    m_archive->EnumerateFiles(&op, nullptr, LOAD_PRIORITY_NORMAL);
    ASSERT_TRUE(Await(op));
    TArray<ArchiveFileRecord> records;
    // Taken before Release, as the list comes from the operation and this is the test's last use
    // of it.
    op->TakeFileList(&records);
    op->Release();
    // Records count files, not ids. 100 went with the relink and 200 was deleted, which leaves one
    // file under two ids.
    EXPECT_EQ(records.Count(), 1u);  // 300 and 101
    m_archive->Flush(&op, nullptr, ARCHIVE_PRIORITY_NOW);
    EXPECT_TRUE(op->Success());
    op->Release();
}

TEST_F(ArchiveAsync, CompressionRunsOnJobsAndTellsTheLoader) {
    const std::vector<uint8_t> content = AssetTestContent(600);
    // The buffer is sized by GetStoredCapacity before the compressed length is known. It and the
    // content must outlive the operation, since jobs work on them after Compress returns.
    std::vector<uint8_t> stored(m_archive->GetStoredCapacity(static_cast<uint32_t>(content.size())));
    CRecordingNotify notify;
    CArchiveOp* op = nullptr;
    m_archive->Compress(static_cast<uint32_t>(content.size()), content.data(), static_cast<uint32_t>(stored.size()),
                        stored.data(), &op, &notify);
    ASSERT_TRUE(AwaitTold(op, notify));
    EXPECT_EQ(notify.m_successes.load(), 1u);
    EXPECT_LT(op->GetCompressedLength(), content.size());
    EXPECT_EQ(op->GetExtraBytes(), 8u);
    // The stored form stores and reads back as the content.
    CArchiveOp* write = nullptr;
    // The length and extra bytes describe the stored form and must go with it unchanged, so op is
    // kept until this write is done.
    m_archive->WriteStored(70, 70, 0, op->GetCompressedLength(), stored.data(), op->GetExtraBytes(), &write, nullptr,
                           ARCHIVE_PRIORITY_NOW);
    EXPECT_TRUE(write->Success());
    write->Release();
    op->Release();
    // Asks for the original length and gets the original bytes, so the load expands what
    // WriteStored put in as it stood.
    EXPECT_EQ(LoadNow(70, 0, static_cast<uint32_t>(content.size())), content);
}
