/*
 * Exercises asynchronous files on real files: the order of reads, writes, flushes and sequence
 * points, waits by id, open errors, share modes, retries and fatal disk errors. Tests queue
 * operations on a file, collect the completions in a CTestFileNotify and compare that record, and
 * often the bytes, with what was asked for. A transfer hook can block to hold an operation in
 * flight, count the calls, or return an error number to fake a failure. Hooks capture nothing, so
 * the state they share with a test is static. Tests that end the process do so in a child. A last
 * test covers random GUIDs.
 */
#include "Core/Platform/Common/FileAsync.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Core/Platform/Common/Sync.h"
#include "Core/Platform/Linux/Exe/ExeFileInt.h"
#include "Core/Platform/Linux/Exe/ExeSysError.h"
#include "tests/Support/FakeClock.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestFileNotify.h"
#include "tests/Support/TestPlatform.h"

namespace {

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

class FileAsyncTest : public TestPlatformFixture {
protected:
    void TearDown() override {
        // Runs even when a failed ASSERT skipped the reset at the end of a test, so a hook that
        // blocks or fails transfers does not reach the next one.
        FileAsyncSetTransferHook(nullptr);
        TestPlatformFixture::TearDown();
    }
    std::string PathOf(const std::string& name) const { return m_root + "/" + name; }
    IFileAsync* Open(const std::string& name, unsigned flags, unsigned mode, unsigned* error = nullptr,
                     uint64_t* size = nullptr) {
        return FileOpenAsync(TestWide(PathOf(name)).c_str(), flags, mode, error, size);
    }
};

using FileAsyncDeathTest = FileAsyncTest;

}  // namespace

TEST_F(FileAsyncTest, LargeWritesThenASequencePointCompleteInOrderAndReadBackEqual) {
    constexpr uint32_t PIECE = 3u << 20;  // not a multiple of the 4 MiB split size
    constexpr unsigned PIECES = 6;
    const std::vector<uint8_t> data = TestRandomBytes(size_t{PIECE} * PIECES, 7);

    // Starts out as a value other than FILE_ERROR_NONE, so the check shows that a successful open
    // sets it too.
    unsigned error = 99;
    IFileAsync* file = Open("big.dat", FILE_OPEN_WRITE, FILE_OPEN_MODE_CREATE_ALWAYS, &error);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(error, FILE_ERROR_NONE);

    CTestFileNotify notify;
    uint32_t ids[PIECES + 1];
    for (unsigned i = 0; i < PIECES; ++i)
        file->WriteAsync(uint64_t{i} * PIECE, PIECE, data.data() + size_t{i} * PIECE, &notify, &ids[i]);
    file->Sequence(&notify, &ids[PIECES]);
    ASSERT_TRUE(notify.WaitFor(PIECES + 1));
    const auto entries = notify.Entries();
    // Only the sequence point has a fixed place, at the end. The writes before it are not checked
    // for an order among themselves.
    EXPECT_EQ(entries.back().kind, "sequence");
    EXPECT_EQ(entries.back().ioId, ids[PIECES]);
    // Ids rise by one per operation in the order of the calls, and the sequence point takes its
    // number from the same series as the writes.
    for (unsigned i = 0; i + 1 < PIECES + 1; ++i)
        EXPECT_EQ(ids[i] + 1, ids[i + 1]);
    EXPECT_TRUE(file->Wait(ids[PIECES], SYNC_WAIT_INFINITE));
    // This write lies before a sequence point that has retired, so even a wait with no time to
    // spend must succeed.
    EXPECT_TRUE(file->Wait(ids[0], 0));

    // Back through three reads and a sequence point behind them.
    std::vector<uint8_t> back(data.size());
    CTestFileNotify reads;
    // 18 MiB / 3 = 6 MiB, which divides evenly, so three reads cover the whole buffer. Each is
    // longer than the 4 MiB split size.
    const uint32_t third = static_cast<uint32_t>(data.size() / 3);
    for (unsigned i = 0; i < 3; ++i)
        file->ReadAsync(uint64_t{i} * third, third, back.data() + size_t{i} * third, &reads, nullptr);
    file->Sequence(&reads, nullptr);
    ASSERT_TRUE(reads.WaitFor(4));
    EXPECT_EQ(reads.Kinds(), (std::vector<std::string>{"read", "read", "read", "sequence"})) << "by kind";
    EXPECT_TRUE(back == data);

    // A synchronous read sees the same bytes.
    std::vector<uint8_t> small(4096);
    // Starts 100 bytes before the end of the first piece, so the range crosses the seam between
    // two writes that were queued separately.
    file->Read(PIECE - 100, 4096, small.data());
    EXPECT_EQ(std::memcmp(small.data(), data.data() + PIECE - 100, 4096), 0);
    file->WaitAll();
    file->Close();
    EXPECT_EQ(std::filesystem::file_size(PathOf("big.dat")), data.size());
}

TEST_F(FileAsyncTest, WritesWaitBehindAFlushWhileReadsGoAhead) {
    WriteFile(PathOf("f.dat"), std::string(8192, 'a'));
    IFileAsync* file = Open("f.dat", FILE_OPEN_WRITE, FILE_OPEN_MODE_OPEN_EXISTING);
    ASSERT_NE(file, nullptr);

    // The first read stays in the system until the test lets it go, so the
    // flush behind it stays pending.
    static CEvent release{false, false};
    static std::mutex lock;
    static std::vector<std::string> transfers;
    FileAsyncSetTransferHook([](bool write, uint64_t offset, uint32_t) -> int {
        {
            // Transfers may call the hook from several threads, so the list needs the lock. The
            // block ends before the wait below: a read held with the lock taken would block seen()
            // and every other transfer.
            std::lock_guard<std::mutex> guard(lock);
            transfers.push_back(std::string(write ? "w" : "r") + std::to_string(offset));
        }
        // Only the read at offset 0 is held. The one at 1024 has to get through, as the test waits
        // for it while the first is still stuck.
        if (!write && offset == 0)
            release.Wait(false);
        return 0;
    });
    auto seen = [](const std::string& transfer) {
        std::lock_guard<std::mutex> guard(lock);
        return std::find(transfers.begin(), transfers.end(), transfer) != transfers.end();
    };

    char first[16];
    char later[16];
    // sizeof counts the terminator, 8 bytes in all, so what is read back into check is a whole
    // string that can be compared as one.
    const char text[] = "written";
    CTestFileNotify notify;
    file->ReadAsync(0, sizeof first, first, &notify, nullptr);
    // The flush may be queued only once the read has reached the hook, so that it surely stands
    // behind a transfer that is under way.
    ASSERT_TRUE(TestWaitUntil([&] { return seen("r0"); }));
    file->Flush(&notify, nullptr);
    file->WriteAsync(4096, sizeof text, text, &notify, nullptr);
    file->ReadAsync(1024, sizeof later, later, &notify, nullptr);
    ASSERT_TRUE(TestWaitUntil([&] { return seen("r1024"); }));
    // The read at 1024 was queued after the write. Once it has been seen, the write has been
    // overtaken, so its absence means that it is waiting behind the flush and not that it is
    // merely late.
    EXPECT_FALSE(seen("w4096"));

    release.Set();
    ASSERT_TRUE(notify.WaitFor(4));
    EXPECT_TRUE(seen("w4096"));
    auto kinds = notify.Kinds();
    EXPECT_LT(std::find(kinds.begin(), kinds.end(), "flush"), kinds.end());
    file->WaitAll();
    char check[sizeof text];
    file->Read(4096, sizeof check, check);
    EXPECT_STREQ(check, text);
    FileAsyncSetTransferHook(nullptr);
    file->Close();
}

// Many small writes queued at once go out one writer at a time, each
// completed once; the ones behind a flush that cannot run yet wait for it
// while the ones before it all complete.
TEST_F(FileAsyncTest, QueuedSmallWritesCompleteOneWriterAtATimeUpToAPendingFlush) {
    constexpr unsigned WRITES = 600;  // on each side of the flush
    constexpr uint32_t SLOT = 512;
    WriteFile(PathOf("many.dat"), std::string(16, 'a'));
    IFileAsync* file = Open("many.dat", FILE_OPEN_WRITE, FILE_OPEN_MODE_OPEN_EXISTING);
    ASSERT_NE(file, nullptr);

    // A read held in the system keeps the flush behind it pending; the hook
    // also counts the writes in the system at once.
    static CEvent release{false, false};
    static std::atomic<unsigned> reads{0}, writing{0}, mostWriting{0}, written{0};
    FileAsyncSetTransferHook([](bool write, uint64_t, uint32_t) -> int {
        // Reads are held before they touch the write counters, so the peak below counts writers
        // alone.
        if (!write) {
            reads.fetch_add(1, std::memory_order_seq_cst);
            release.Wait(false);
            return 0;
        }
        const unsigned now = writing.fetch_add(1, std::memory_order_seq_cst) + 1;
        unsigned most = mostWriting.load(std::memory_order_seq_cst);
        // Raises the peak to now unless it is as high already. A failed exchange loads the current
        // peak into most, so the loop compares again and never lowers a value that another thread
        // has stored.
        while (now > most && !mostWriting.compare_exchange_weak(most, now, std::memory_order_seq_cst)) {
        }
        std::this_thread::yield();  // give a second writer the chance to overlap
        writing.fetch_sub(1, std::memory_order_seq_cst);
        written.fetch_add(1, std::memory_order_seq_cst);
        return 0;
    });

    const std::vector<uint8_t> data = TestRandomBytes(size_t{SLOT} * WRITES * 2, 11);
    std::mt19937 random(5);
    std::vector<uint32_t> lengths(WRITES * 2);
    // 1 + random() % 512 gives 1 to 512. No write is empty and none leaves its slot, so offset /
    // SLOT later names the write that an entry belongs to.
    for (uint32_t& length : lengths)
        length = 1 + random() % SLOT;
    CTestFileNotify notify;
    // queue(0) sends writes 0 to 599 and queue(WRITES) sends 600 to 1199, each to a slot of its
    // own, so no two overlap in the file.
    auto queue = [&](unsigned first) {
        for (unsigned i = first; i < first + WRITES; ++i)
            file->WriteAsync(uint64_t{i} * SLOT, lengths[i], data.data() + size_t{i} * SLOT, &notify, nullptr);
    };
    char first[16];
    file->ReadAsync(0, sizeof first, first, &notify, nullptr);
    // The read must be inside the hook before anything is queued behind it. Otherwise the flush
    // might find nothing to wait for.
    ASSERT_TRUE(TestWaitUntil([] { return reads.load(std::memory_order_seq_cst) == 1; }));
    queue(0);
    uint32_t flushId = 0;
    file->Flush(&notify, &flushId);
    queue(WRITES);
    // The read is held and the flush waits for it, so the 600 completions that can arrive here are
    // the writes queued before the flush.
    ASSERT_TRUE(notify.WaitFor(WRITES));
    EXPECT_EQ(written.load(std::memory_order_seq_cst), WRITES) << "none of those behind the flush";

    release.Set();
    // 600 writes on each side of the flush, the read and the flush itself make 2 * 600 + 2 = 1202
    // completions.
    ASSERT_TRUE(notify.WaitFor(2 * WRITES + 2));
    file->WaitAll();
    EXPECT_EQ(mostWriting.load(std::memory_order_seq_cst), 1u);
    std::vector<unsigned> completions(2 * WRITES);
    for (const CTestFileNotify::Entry& entry : notify.Entries()) {
        if (entry.kind != "write")
            continue;
        ASSERT_EQ(entry.offset % SLOT, 0u);
        // Counting per slot tells a lost completion from a doubled one. A plain total would come
        // out right if one of each happened.
        ++completions[entry.offset / SLOT];
        EXPECT_EQ(entry.length, lengths[entry.offset / SLOT]);
    }
    EXPECT_EQ(std::count(completions.begin(), completions.end(), 1u), std::ptrdiff_t{2 * WRITES});
    // The hook makes every read wait on the event, so it has to go before the synchronous reads
    // below.
    FileAsyncSetTransferHook(nullptr);
    // Checks a sample: writes 0, 97, 194 and so on up to 1164, thirteen in all.
    for (unsigned i = 0; i < 2 * WRITES; i += 97) {
        std::vector<uint8_t> back(lengths[i]);
        file->Read(uint64_t{i} * SLOT, lengths[i], back.data());
        EXPECT_EQ(std::memcmp(back.data(), data.data() + size_t{i} * SLOT, lengths[i]), 0) << "write " << i;
    }
    file->Close();
}

TEST_F(FileAsyncTest, WaitOfZeroTellsWhetherAnIdRetired) {
    WriteFile(PathOf("w.dat"), std::string(100, 'x'));
    IFileAsync* file = Open("w.dat", FILE_OPEN_READ, FILE_OPEN_MODE_OPEN_EXISTING);
    ASSERT_NE(file, nullptr);
    static CEvent release{false, false};
    FileAsyncSetTransferHook([](bool, uint64_t, uint32_t) -> int {
        release.Wait(false);
        return 0;
    });
    char buffer[10];
    uint32_t id = 0;
    // With no notify object the id is the only way to follow this read.
    file->ReadAsync(0, sizeof buffer, buffer, nullptr, &id);
    // A timeout of 0 asks without blocking, and 1 gives up after a short wait. Both must say no
    // while the hook holds the read.
    EXPECT_FALSE(file->Wait(id, 0));
    EXPECT_FALSE(file->Wait(id, 1));
    release.Set();
    EXPECT_TRUE(file->Wait(id, SYNC_WAIT_INFINITE));
    EXPECT_TRUE(file->Wait(id, 0));
    FileAsyncSetTransferHook(nullptr);
    file->Close();
}

TEST_F(FileAsyncTest, OpenErrorsAndShareModes) {
    WriteFile(PathOf("exists.dat"), "abc");
    std::filesystem::create_directory(PathOf("folder"));
    struct Case {
        std::string path;
        unsigned flags;
        unsigned mode;
        unsigned error;
    };
    // A missing file in an existing folder is not found, while a missing folder is a path error,
    // even for a mode that would create the file. Directories and /dev/null exist but count as not
    // found, and creating a new file over an old one is an access error.
    const Case cases[] = {
        {PathOf("missing.dat"), FILE_OPEN_READ, FILE_OPEN_MODE_OPEN_EXISTING, FILE_ERROR_NOT_FOUND},
        {PathOf("nofolder/x.dat"), FILE_OPEN_READ, FILE_OPEN_MODE_OPEN_EXISTING, FILE_ERROR_PATH},
        {PathOf("nofolder/x.dat"), FILE_OPEN_WRITE, FILE_OPEN_MODE_OPEN_ALWAYS, FILE_ERROR_PATH},
        {PathOf("folder"), FILE_OPEN_READ, FILE_OPEN_MODE_OPEN_EXISTING, FILE_ERROR_NOT_FOUND},
        {PathOf("folder"), FILE_OPEN_WRITE, FILE_OPEN_MODE_OPEN_EXISTING, FILE_ERROR_NOT_FOUND},
        {"/dev/null", FILE_OPEN_READ, FILE_OPEN_MODE_OPEN_EXISTING, FILE_ERROR_NOT_FOUND},
        {PathOf("exists.dat"), FILE_OPEN_WRITE, FILE_OPEN_MODE_CREATE_NEW, FILE_ERROR_ACCESS},
    };
    for (const Case& c : cases) {
        unsigned error = 0;
        IFileAsync* file = FileOpenAsync(TestWide(c.path).c_str(), c.flags, c.mode, &error, nullptr);
        EXPECT_EQ(file, nullptr) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
    }

    // Readers that let others read share; a writer that lets nobody write
    // does not, in this process or another.
    uint64_t size = 0;
    IFileAsync* reader = Open("exists.dat", FILE_OPEN_READ, FILE_OPEN_MODE_OPEN_EXISTING, nullptr, &size);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(size, 3u);
    IFileAsync* second = Open("exists.dat", FILE_OPEN_READ | FILE_OPEN_SHARED_READ, FILE_OPEN_MODE_OPEN_EXISTING);
    ASSERT_NE(second, nullptr);
    unsigned error = 0;
    EXPECT_EQ(Open("exists.dat", FILE_OPEN_WRITE, FILE_OPEN_MODE_OPEN_EXISTING, &error), nullptr);
    EXPECT_EQ(error, FILE_ERROR_SHARING);
    reader->Close();
    second->Close();

    // Can succeed only after both readers have closed. CREATE_ALWAYS empties the file, so the size
    // is 0 and no longer 3.
    IFileAsync* writer = Open("exists.dat", FILE_OPEN_WRITE, FILE_OPEN_MODE_CREATE_ALWAYS, nullptr, &size);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(Open("exists.dat", FILE_OPEN_READ, FILE_OPEN_MODE_OPEN_EXISTING, &error), nullptr);
    EXPECT_EQ(error, FILE_ERROR_SHARING);
    writer->Close();

    // Root passes permission checks, so for root a file with mode 0 would open all the same.
    if (geteuid() != 0) {
        chmod(PathOf("exists.dat").c_str(), 0);
        EXPECT_EQ(Open("exists.dat", FILE_OPEN_READ, FILE_OPEN_MODE_OPEN_EXISTING, &error), nullptr);
        EXPECT_EQ(error, FILE_ERROR_ACCESS);
    }
}

TEST_F(FileAsyncDeathTest, SynchronousTransfersOnTheOnlyFileThreadDoNotDeadlock) {
    WriteFile(PathOf("s.dat"), std::string(64, 'q'));
    const std::u16string path = TestWide(PathOf("s.dat"));
    // The child cuts the File pool to one thread and then keeps that thread busy in a callback.
    // Synchronous transfers that waited for a File thread would wait for the very one they run on
    // and hang.
    EXPECT_CHILD_SUCCEEDS({
        ThreadPoolSetThreadPoolCount(THREAD_POOL_FILE, 1);
        IFileAsync* file = FileOpenAsync(path.c_str(), FILE_OPEN_WRITE, FILE_OPEN_MODE_OPEN_EXISTING, nullptr, nullptr);
        CHILD_CHECK(file);
        struct Inner : CTestFileNotify {
            void OnReadComplete(IFileAsync* f, uint32_t id, uint64_t offset, uint64_t length, void* buffer) override {
                // On the File thread: a synchronous write and read of its own.
                f->Write(32, 4, "done");
                char back[4];
                f->Read(32, 4, back);
                // Set before the base call, because that call records the completion. WaitFor(1)
                // can return as soon as it is recorded, and the main thread then reads ok at once.
                ok = std::memcmp(back, "done", 4) == 0;
                CTestFileNotify::OnReadComplete(f, id, offset, length, buffer);
            }
            std::atomic<bool> ok{false};
        } notify;
        char buffer[8];
        file->ReadAsync(0, sizeof buffer, buffer, &notify, nullptr);
        CHILD_CHECK(notify.WaitFor(1));
        CHILD_CHECK(notify.ok);
        file->WaitAll();
        file->Close();
        PlatformShutdown();
    });
}

TEST_F(FileAsyncTest, AShortageIsRetriedInPiecesOfTheLargestTransfer) {
    constexpr uint32_t SIZE = 10u << 20;
    {
        const int fd = open(PathOf("sparse.dat").c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        // Sets the length to 10 MiB without writing data. Such a hole reads as zeros, and the
        // buffer starts out as ones, so a zero in its last byte shows that the retried pieces
        // reached the end.
        ASSERT_EQ(ftruncate(fd, SIZE), 0);
        close(fd);
    }
    IFileAsync* file = Open("sparse.dat", FILE_OPEN_READ, FILE_OPEN_MODE_OPEN_EXISTING);
    ASSERT_NE(file, nullptr);
    static std::vector<uint32_t> lengths;
    static std::atomic<bool> failed{false};
    lengths.clear();
    FileAsyncSetTransferHook([](bool, uint64_t, uint32_t length) -> int {
        lengths.push_back(length);
        // exchange returns the old value, false on the first call alone, so the first transfer
        // fails with ENOBUFS and the ones after it go through.
        return failed.exchange(true) ? 0 : ENOBUFS;
    });
    std::vector<uint8_t> buffer(SIZE, 1);
    file->Read(0, SIZE, buffer.data());
    FileAsyncSetTransferHook(nullptr);
    // The whole, then 4 + 4 + 2 MiB.
    EXPECT_EQ(lengths, (std::vector<uint32_t>{SIZE, FILE_ASYNC_MAX_IO, FILE_ASYNC_MAX_IO, 2u << 20}));
    EXPECT_EQ(buffer[SIZE - 1], 0);
    file->WaitAll();
    file->Close();
}

TEST_F(FileAsyncDeathTest, DiskErrorsPastTheBudgetEndTheProcess) {
    WriteFile(PathOf("e.dat"), std::string(100, 'e'));
    struct Case {
        int error;  // injected on every transfer
        bool write;
        const char* report;
        const char* kind;
    };
    // The handler gets kind 0 for a full disk, 2 for a short transfer and 1 for the two other
    // errors. The short transfer has a code of its own but is reported as 61, the system's number
    // for no data.
    const Case cases[] = {
        {ENOBUFS, false, "Fatal disk-error (105: No buffer space available) on read", "kind 1"},
        {EIO, true, "Fatal disk-error (5: Input/output error) on write", "kind 1"},
        {ENOSPC, true, "Ran out of hard-drive space (28)", "kind 0"},
        {EXE_SYS_ERROR_SHORT_TRANSFER, false, "Fatal disk-error (61: No data available) on read", "kind 2"},
    };
    static int s_error;
    for (const Case& c : cases) {
        // Set before the child starts, so that its hook finds the error of this case.
        s_error = c.error;
        // The kind is matched in what the handler prints to stderr, the report text in the log
        // that the parent reads afterwards. An exit code of 0 would mean that the transfer had
        // returned despite the errors.
        EXPECT_EXIT(
            {
                CFakeClock clock(5000);  // one retry window for every failure
                FileAsyncSetTransferHook([](bool, uint64_t, uint32_t) -> int { return s_error; });
                FileAsyncSetDiskErrorHandler([](const char16_t*, unsigned kind) {
                    std::fprintf(stderr, "kind %u\n", kind);
                });
                IFileAsync* file = Open("e.dat", FILE_OPEN_WRITE, FILE_OPEN_MODE_OPEN_EXISTING);
                char buffer[10] = {};
                if (c.write)
                    file->Write(0, sizeof buffer, buffer);
                else
                    file->Read(0, sizeof buffer, buffer);
                _exit(0);
            },
            testing::ExitedWithCode(1), c.kind);
        EXPECT_NE(ReadReportLog().find(c.report), std::string::npos) << ReadReportLog();
    }
}

TEST_F(FileAsyncDeathTest, TheRetryBudgetIsThirtyShortagesPerWindowAndTheWindowResets) {
    WriteFile(PathOf("b.dat"), std::string(100, 'b'));
    // How many of the coming transfers fail with a shortage, and how many
    // were tried in all.
    static std::atomic<int> s_failNext;
    // The last read must fail on its first transfer: the clock has moved one millisecond less than
    // a window since the second read, whose thirty shortages have used up the budget of the window
    // they opened.
    static std::atomic<int> s_transfers;
    EXPECT_EXIT(
        {
            // A window that a test before opened on the real clock has ended.
            CFakeClock clock(TimeGetMs() + FILE_RETRY_WINDOW_MS + 1);
            FileAsyncSetTransferHook([](bool, uint64_t, uint32_t) -> int {
                s_transfers.fetch_add(1);
                // fetch_sub returns the value from before the step. With 2 set, the calls see 2
                // and 1 and fail, then see 0 and succeed.
                return s_failNext.fetch_sub(1) > 0 ? ENOBUFS : 0;
            });
            FileAsyncSetDiskErrorHandler([](const char16_t*, unsigned kind) {
                std::fprintf(stderr, "kind %u after %d transfers\n", kind, s_transfers.load());
            });
            IFileAsync* file = Open("b.dat", FILE_OPEN_READ, FILE_OPEN_MODE_OPEN_EXISTING);
            char buffer[10] = {};
            const auto readFailingFirst = [&](int failures) {
                // Both counters start afresh for each read, so the printed number belongs to that
                // read alone: 30 shortages and the transfer that works make 31.
                s_failNext = failures;
                s_transfers = 0;
                file->Read(0, sizeof buffer, buffer);
                std::fprintf(stderr, "read after %d transfers\n", s_transfers.load());
            };
            // Thirty shortages within a window are retried.
            readFailingFirst(FILE_RETRIES_PER_WINDOW);
            // A new window starts once the last one has ended: thirty more.
            CFakeClock::AdvanceMs(FILE_RETRY_WINDOW_MS + 1);
            readFailingFirst(FILE_RETRIES_PER_WINDOW);
            // Within it, the thirty-first is the end.
            CFakeClock::AdvanceMs(FILE_RETRY_WINDOW_MS - 1);
            readFailingFirst(1);
            _exit(0);
        },
        testing::ExitedWithCode(1), "read after 31 transfers.*read after 31 transfers.*kind 1 after 1 transfers");
    EXPECT_NE(ReadReportLog().find("Fatal disk-error (105: No buffer space available) on read"), std::string::npos);
}

namespace {

// The event is not set anywhere, so the read cannot have completed when Close runs, whether or not
// a thread has picked it up. Event and buffer are static because the pending read may still use
// them after this function's frame is gone.
void CloseWhileReading(IFileAsync* file) {
    static CEvent never{false, false};
    FileAsyncSetTransferHook([](bool, uint64_t, uint32_t) -> int {
        never.Wait(false);
        return 0;
    });
    static char buffer[10];
    file->ReadAsync(0, sizeof buffer, buffer, nullptr, nullptr);
    file->Close();
}

}  // namespace

TEST_F(FileAsyncDeathTest, ClosingWithAnOperationInFlightIsAnError) {
    WriteFile(PathOf("c.dat"), std::string(100, 'c'));
    // The expected message carries the path of the file, which tells a maintainer which one was
    // closed too early.
    EXPECT_ASSERTION(CloseWhileReading(Open("c.dat", FILE_OPEN_READ, FILE_OPEN_MODE_OPEN_EXISTING)),
                     "CFileAsync::Close, " + PathOf("c.dat"));
}

TEST(Guid, CreatesRandomVersionFourGuids) {
    // Both start as zeros, so a GuidCreate that returned true without filling them in would leave
    // them equal and fail the comparison.
    Guid a = {};
    Guid b = {};
    ASSERT_TRUE(GuidCreate(&a));
    ASSERT_TRUE(GuidCreate(&b));
    EXPECT_NE(std::memcmp(&a, &b, sizeof a), 0);
    // The top four bits of data3 hold the version, 4 for random GUIDs. The top two bits of
    // data4[0] hold the variant, binary 10, so that byte lies between 0x80 and 0xBF.
    EXPECT_EQ(a.data3 >> 12, 4);
    EXPECT_EQ(a.data4[0] & 0xC0, 0x80);
}
