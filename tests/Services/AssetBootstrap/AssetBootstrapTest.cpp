// The file layer opening archive files through the asset interface. The
// opener stays installed for the life of a process, so each scenario runs
// in a child process of its own.

#include <gtest/gtest.h>

#include <fstream>

#include "Services/AssetBootstrap/AssetBootstrap.h"
#include "Services/SerialLoader/SerialWorker.h"
#include "tests/Services/Asset/AssetTestArchives.h"

namespace {

// What the two callbacks saw of one open file. The counters are atomic because the test polls them
// while a load may still be running on another thread. The plain fields are written before
// consumed is raised, so they may be read once consumed shows the call.
struct Seen {
    std::atomic<unsigned> consumed{0};
    std::atomic<unsigned> completed{0};
    uint32_t size = 0;
    unsigned mode = 0;
};

// The size and mode are stored before the counter goes up; raising it first would let a waiting
// test read stale values.
unsigned Consume(const void*, uint32_t size, uint32_t, uint32_t, unsigned mode, void* user) {
    auto* seen = static_cast<Seen*>(user);
    seen->size = size;
    seen->mode = mode;
    seen->consumed.fetch_add(1);
    return 0;
}

void Completed(void* user) { static_cast<Seen*>(user)->completed.fetch_add(1); }

// Copies the content out while the lock is held, since the data may not be used after FileUnlock.
// A failed lock gives an empty string, so a caller can't tell it from an empty file.
std::string BootstrapLockText(CFileHandle* handle) {
    uint32_t size = 0;
    const void* data = FileLock(handle, &size);
    std::string text(static_cast<const char*>(data), data ? size : 0);
    if (data)
        FileUnlock(handle, data);
    return text;
}

using AssetBootstrap = AssetTestArchives;

}  // namespace

// The error starts at 99, so finding 0 shows that the open wrote it. The mode must hold both the
// first and the last flag because the whole file arrives in one Consume call. An id in no archive
// must fail both the existence check and the open.
TEST_F(AssetBootstrap, ArchiveFilesComeThroughTheAssetInterface) {
    EXPECT_CHILD_SUCCEEDS({
        Build(3, 3);
        AssetBootstrapInitialize();
        const uint32_t id = MAIN_FIRST + 1;
        unsigned error = 99;
        Seen seen;
        CFileHandle* handle =
            FileOpenHandleEx(AssetTestPath(id).c_str(), FILE_OPEN_FLAG_READ, Consume, Completed, &seen, &error);
        CHILD_CHECK(handle && error == 0);
        uint32_t size = 0;
        const auto* data = static_cast<const uint8_t*>(FileLock(handle, &size));
        CHILD_CHECK(data && std::vector<uint8_t>(data, data + size) == m_content[id]);
        FileUnlock(handle, data);
        CHILD_CHECK(TestWaitUntil([&] { return seen.completed.load() == 1; }));
        CHILD_CHECK(seen.consumed.load() == 1 && seen.size == m_content[id].size());
        CHILD_CHECK(seen.mode == (FILE_DATA_FIRST | FILE_DATA_LAST));
        FileHandleRelease(handle);

        CHILD_CHECK(FileExistsEx(AssetTestPath(LOCAL_FIRST).c_str()));
        CHILD_CHECK(!FileExistsEx(AssetTestPath(31337).c_str()));
        CHILD_CHECK(!FileOpenHandle(AssetTestPath(31337).c_str(), FILE_OPEN_FLAG_READ, &error));
        CHILD_CHECK(error == FILE_OPEN_ERROR_NOT_FOUND);
    });
}

TEST_F(AssetBootstrap, PlainPathsStayWithThePlatform) {
    const std::string plain = m_root + "/plain.txt";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // child process starts.
    std::ofstream(plain) << "loose";
    EXPECT_CHILD_SUCCEEDS({
        Build(3, 3);
        AssetBootstrapInitialize();
        const std::u16string path = Wide(plain);
        CHILD_CHECK(FileExistsEx(path.c_str()));
        unsigned error = 99;
        CFileHandle* handle = FileOpenHandle(path.c_str(), FILE_OPEN_FLAG_READ, &error);
        CHILD_CHECK(handle && BootstrapLockText(handle) == "loose");
        FileHandleRelease(handle);
    });
}

// The serial loader is paused before the open, so the load can't run before the handle is
// released. Drain after Resume lets the queued work finish; without it the zero counts would prove
// nothing.
TEST_F(AssetBootstrap, AFileReleasedBeforeItsLoadHearsNothing) {
    EXPECT_CHILD_SUCCEEDS({
        Build(3, 3);
        AssetBootstrapInitialize();
        Seen seen;
        unsigned error;
        SerialLoaderGet()->Pause();
        CFileHandle* handle = FileOpenHandleEx(AssetTestPath(MAIN_FIRST).c_str(), FILE_OPEN_FLAG_READ, Consume,
                                               Completed, &seen, &error);
        CHILD_CHECK(handle);
        FileHandleRelease(handle);
        SerialLoaderGet()->Resume();
        Drain();
        CHILD_CHECK(seen.consumed.load() == 0 && seen.completed.load() == 0);
    });
}

// The file is stored some time after the writing handle is released, so the test polls for its
// existence before opening it again. The id is new, and the six bytes written at offset 0 must be
// all that is read back.
TEST_F(AssetBootstrap, WritesStoreTheWholeFile) {
    EXPECT_CHILD_SUCCEEDS({
        Build(3, 3);
        AssetBootstrapInitialize();
        unsigned error = 99;
        CFileHandle* handle = FileOpenHandle(AssetTestPath(7777).c_str(), FILE_OPEN_FLAG_WRITE, &error);
        CHILD_CHECK(handle);
        FileWrite(handle, "stored", 6, 0);
        FileHandleRelease(handle);
        CHILD_CHECK(TestWaitUntil([&] { return FileExistsEx(AssetTestPath(7777).c_str()); }));
        handle = FileOpenHandle(AssetTestPath(7777).c_str(), FILE_OPEN_FLAG_READ, &error);
        CHILD_CHECK(handle && BootstrapLockText(handle) == "stored");
        FileHandleRelease(handle);
    });
}
