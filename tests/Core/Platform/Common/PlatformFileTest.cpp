/*
 * Exercises shared file objects on real files in the test's own folder. Opening hands out a
 * reference to one object per path and starts a load in the background; locking waits until the
 * content is there, and each lock and each reference must be given back. Writing goes through the
 * same object and is then compared with what is on disk. Other tests hold back a transfer, race
 * opening against closing, and have a second holder refuse write access. The last one runs startup
 * and shutdown in a child process.
 */
#include "Core/Platform/Common/PlatformFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Core/Platform/Linux/Exe/ExeFileInt.h"
#include "tests/Support/TestDataHome.h"
#include "tests/Support/TestPlatform.h"

namespace {

class PlatformFileTest : public TestPlatformFixture {
protected:
    // The hook is global, so it is cleared here as well as in the test that sets it; a failed
    // ASSERT leaves that test early and would otherwise pass the hook on to the next one. It goes
    // before the base class takes its own set-up down.
    void TearDown() override {
        FileAsyncSetTransferHook(nullptr);
        TestPlatformFixture::TearDown();
    }
    std::string PathOf(const std::string& name) const { return m_root + "/" + name; }
    void WriteFile(const std::string& name, const std::string& content) {
        std::ofstream out(PathOf(name), std::ios::binary);
        out << content;
    }
    std::string ReadFile(const std::string& name) {
        std::ifstream in(PathOf(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

using PlatformFileDeathTest = PlatformFileTest;

}  // namespace

TEST_F(PlatformFileTest, OneObjectPerPathWhateverTheLetterCase) {
    WriteFile("Config.txt", "hello");
    CPlatformFile* first = nullptr;
    CPlatformFile* second = nullptr;
    // Starts at a value that is not expected, so the check below proves that a successful open
    // also writes the error.
    unsigned error = 99;
    ASSERT_TRUE(FileOpen(TestWide(PathOf("Config.txt")).c_str(), FILE_OPEN_READ, FILE_OPEN_MODE_OPEN_EXISTING, &first,
                         &error));
    EXPECT_EQ(error, FILE_ERROR_NONE);
    // The file on disk is "Config.txt", yet the upper-case path finds it and gives the object
    // already open. The error pointer may be null.
    ASSERT_TRUE(FileOpen(TestWide(PathOf("CONFIG.TXT")).c_str(), FILE_OPEN_READ, FILE_OPEN_MODE_OPEN_EXISTING, &second,
                         nullptr));
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->GetWriteOpenError(), 0u);

    // The load runs in the background; a lock waits for it.
    uint32_t size = 0;
    const uint8_t* data = first->Lock(&size);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(first->IsLoaded());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), "hello");
    // Two zero bytes follow the content without being counted in size, so the data can be read as
    // terminated text of one-byte or two-byte characters.
    EXPECT_EQ(data[size], 0);
    EXPECT_EQ(data[size + 1], 0);
    first->Unlock(data);
    // Both callers' references; the load's own is gone with the load.
    EXPECT_EQ(first->GetRefCount(), 2u);

    TArray<uint8_t> bytes;
    // ReadAll appends: the '>' already in the array stays in front of the content.
    bytes.Add('>');
    EXPECT_TRUE(second->ReadAll(&bytes));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Count()), ">hello");
    second->Release();
    first->Release();
}

TEST_F(PlatformFileTest, LockWaitsForTheLoad) {
    WriteFile("slow.txt", "content");
    // Static, so that the hook below can use it without a capture.
    static CEvent release{false, false};
    release.Reset();  // a manual-reset event: set by an earlier repeat
    // Holds the transfer until the event is set. After the 0 it returns, the read goes on and
    // delivers the content.
    FileAsyncSetTransferHook([](bool, uint64_t, uint32_t) -> int {
        release.Wait(false);
        return 0;
    });
    CPlatformFile* file = nullptr;
    ASSERT_TRUE(FileOpen(TestWide(PathOf("slow.txt")).c_str(), FILE_OPEN_READ, FILE_OPEN_MODE_OPEN_EXISTING, &file,
                         nullptr));
    // Not a matter of timing: the load cannot finish while the hook waits.
    EXPECT_FALSE(file->IsLoaded());
    std::atomic<bool> locked{false};
    // The lock is taken on a second thread because it blocks; on this one the event would never be
    // set.
    std::thread reader([&] {
        uint32_t size = 0;
        const uint8_t* data = file->Lock(&size);
        locked = true;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), "content");
        file->Unlock(data);
    });
    // Holds whether or not the reader has reached Lock yet, since no lock can succeed before the
    // release.
    EXPECT_FALSE(locked);
    // Must come before the join, or both threads would wait for ever.
    release.Set();
    reader.join();
    EXPECT_TRUE(locked);
    FileAsyncSetTransferHook(nullptr);
    file->Release();
}

TEST_F(PlatformFileTest, APathOpensAgainWhileAnotherThreadClosesIt) {
    // Readers on four threads open, read and release the same path over
    // and over: the last reference goes on whichever thread (or the File
    // thread) while another opens the path again, and that open must never
    // meet the lock of a file that is only closing.
    WriteFile("block.bin", std::string(64, 'b'));
    const std::u16string path = TestWide(PathOf("block.bin"));
    // Atomic because the four readers update them at the same time; lastError is only there to
    // explain a failure.
    std::atomic<unsigned> failures{0}, lastError{FILE_ERROR_NONE};
    auto reader = [&] {
        for (unsigned i = 0; i < 4000; ++i) {
            CPlatformFile* file = nullptr;
            unsigned error = FILE_ERROR_NONE;
            // A failed open is counted and skipped, as there is no object to lock or release. Four
            // readers of 4000 rounds make 16000 opens, and not one may fail.
            if (!FileOpen(path.c_str(), FILE_OPEN_READ, FILE_OPEN_MODE_OPEN_EXISTING, &file, &error)) {
                ++failures;
                lastError = error;
                continue;
            }
            uint32_t size = 0;
            const uint8_t* data = file->Lock(&size);
            EXPECT_EQ(size, 64u);
            file->Unlock(data);
            file->Release();
        }
    };
    std::thread readers[] = {std::thread(reader), std::thread(reader), std::thread(reader), std::thread(reader)};
    for (std::thread& thread : readers)
        thread.join();
    EXPECT_EQ(failures.load(), 0u) << "last error " << lastError.load();
    // Nothing is left open once the readers are done.
    CPlatformFile* file = nullptr;
    ASSERT_TRUE(FileOpen(path.c_str(), FILE_OPEN_WRITE, FILE_OPEN_MODE_OPEN_EXISTING, &file, nullptr));
    file->Release();
}

TEST_F(PlatformFileTest, WriteAllReplacesTheContentAndCutsTheFile) {
    WriteFile("data.bin", "a much longer old content");
    CPlatformFile* file = nullptr;
    ASSERT_TRUE(FileOpen(TestWide(PathOf("data.bin")).c_str(), FILE_OPEN_WRITE, FILE_OPEN_MODE_OPEN_ALWAYS, &file,
                         nullptr));
    // The size the file had when it was opened, the 25 characters written above.
    EXPECT_EQ(file->GetInitialSize(), 25u);
    file->WriteAll(3, "new");
    uint32_t size = 0;
    // The lock sees the new content, and the file is compared only after it: 3 bytes, with nothing
    // left of the old 25.
    const uint8_t* data = file->Lock(&size);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), "new");
    file->Unlock(data);
    EXPECT_EQ(ReadFile("data.bin"), "new");

    // Writing nothing is a valid replacement: it empties the file but does not delete it.
    file->WriteAll(0, "");
    data = file->Lock(&size);
    EXPECT_EQ(size, 0u);
    file->Unlock(data);
    EXPECT_EQ(std::filesystem::file_size(PathOf("data.bin")), 0u);
    file->Release();

    // A path that did not exist is created for writing.
    ASSERT_TRUE(FileOpen(TestWide(PathOf("fresh.bin")).c_str(), FILE_OPEN_WRITE, FILE_OPEN_MODE_OPEN_ALWAYS, &file,
                         nullptr));
    file->WriteAll(4, "four");
    // The size pointer may be null when the length is not needed; the returned data goes straight
    // back to Unlock.
    file->Unlock(file->Lock(nullptr));
    file->Release();
    EXPECT_EQ(ReadFile("fresh.bin"), "four");
}

TEST_F(PlatformFileTest, AFileHeldReadOnlyElsewhereOpensReadOnly) {
    WriteFile("shared.txt", "xyz");
    const std::u16string path = TestWide(PathOf("shared.txt"));
    // Another holder that lets others read but not write.
    IFileAsync* other = FileOpenAsync(path.c_str(), FILE_OPEN_READ, FILE_OPEN_MODE_OPEN_EXISTING, nullptr, nullptr);
    ASSERT_NE(other, nullptr);

    CPlatformFile* file = nullptr;
    unsigned error = 0;
    ASSERT_TRUE(FileOpen(path.c_str(), FILE_OPEN_READ, FILE_OPEN_MODE_OPEN_EXISTING, &file, &error));
    // A read open succeeds although writing is impossible, and the object keeps the reason. In the
    // first test, where nobody else held the file, this value was 0.
    EXPECT_EQ(file->GetWriteOpenError(), static_cast<unsigned>(FILE_ERROR_SHARING));
    CPlatformFile* writer = nullptr;
    // Asking for write access itself turns the same conflict into a failure: no object, and the
    // reason in error.
    EXPECT_FALSE(FileOpen(path.c_str(), FILE_OPEN_WRITE, FILE_OPEN_MODE_OPEN_EXISTING, &writer, &error));
    EXPECT_EQ(writer, nullptr);
    EXPECT_EQ(error, static_cast<unsigned>(FILE_ERROR_SHARING));
    file->Unlock(file->Lock(nullptr));
    file->Release();
    // The write open below depends on this holder being gone.
    other->Close();

    // Without another holder a write open succeeds; a missing file does not.
    ASSERT_TRUE(FileOpen(path.c_str(), FILE_OPEN_WRITE, FILE_OPEN_MODE_OPEN_EXISTING, &writer, &error));
    writer->Release();
    EXPECT_FALSE(FileOpen(TestWide(PathOf("none.txt")).c_str(), FILE_OPEN_SHARED_READ, FILE_OPEN_MODE_OPEN_EXISTING,
                          &writer, &error));
    // A missing file is told apart from a sharing conflict by its error.
    EXPECT_EQ(error, static_cast<unsigned>(FILE_ERROR_NOT_FOUND));
}

TEST_F(PlatformFileDeathTest, ExitCallbacksRunOnceInOrderBeforeTheLayersStop) {
    // A child process is used because startup and shutdown affect the whole program. The expected
    // "a+b" shows three things: callbacks run in the order they were added, a job queued by the
    // first still gets done, and the later explicit call runs nothing again. Had the pools stopped
    // first, the wait would run out after 20 seconds and leave "ab".
    EXPECT_CHILD_SUCCEEDS({
        static std::string order;
        PlatformInit();
        PlatformAddExitCallback([] {
            order += "a";
            // The pools still run.
            static CEvent done{false, false};
            ThreadPoolQueueCompute([](void*) { done.Set(); }, nullptr);
            if (done.WaitTimeout(20000, false))
                order += "+";
        });
        PlatformAddExitCallback([] { order += "b"; });
        PlatformShutdown();
        CHILD_CHECK(order == "a+b");
        PlatformRunExitCallbacks();
        CHILD_CHECK(order == "a+b");
    });
}
