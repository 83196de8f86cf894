// The file layer's handles: routing of paths and ids to the default archive,
// the custom opener and loose files, write permission, verification callbacks.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/Services/File3/FileTestArchive.h"

namespace {

// Opens files through the layer's handle functions and checks what serves them: the default
// archive for ids and encoded paths, a loose file for other paths, or a custom opener once one is
// installed. A handle is opened, locked, unlocked and released; LockAll does the middle pair and
// returns a copy. The default archive, the switch that turns writes off and the custom opener are
// settings of the whole layer, so the order in which a test sets them matters, and the opener is
// tried out in a child process.
std::u16string IdPath(uint32_t fileId, unsigned stream) {
    char16_t path[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(fileId, stream, path);
    return path;
}

// An empty result can mean a failed lock or an empty stream, so tests that expect a failure call
// FileLock themselves.
std::vector<uint8_t> LockAll(CFileHandle* handle) {
    uint32_t size = 0;
    const auto* data = static_cast<const uint8_t*>(FileLock(handle, &size));
    if (!data)
        return {};
    // Copied before the unlock, as the pointer is not to be used after it.
    std::vector<uint8_t> out(data, data + size);
    FileUnlock(handle, data);
    return out;
}

}  // namespace

using FileHandle = FileTestArchive;

TEST_F(FileHandle, EncodedPathsUseTheDefaultArchive) {
    // Before an archive is mounted an encoded name is a file not found.
    unsigned unmounted = 99;
    // The error starts at 99, so that a call that leaves it alone is noticed.
    EXPECT_EQ(FileOpenHandle(IdPath(7, 0).c_str(), FILE_OPEN_FLAG_READ, &unmounted), nullptr);
    EXPECT_EQ(unmounted, FILE_OPEN_ERROR_NOT_FOUND);
    Open();
    FileSetDefaultArchive(m_fs);
    const std::vector<uint8_t> zero = FileTestText(5000, 1);
    const std::vector<uint8_t> five = TestRandomBytes(700, 2);
    Write(7, 0, zero);
    Write(7, 5, five);

    unsigned error = 99;
    CFileHandle* handle = FileOpenHandle(IdPath(7, 5).c_str(), FILE_OPEN_FLAG_READ, &error);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(error, 0u);
    EXPECT_EQ(LockAll(handle), five);
    unsigned status = 99;
    EXPECT_TRUE(FileIsReadDone(handle, false, &status));
    EXPECT_EQ(status, FILE_READ_OK);
    FileHandleRelease(handle);

    EXPECT_TRUE(FileExistsEx(IdPath(7, 0).c_str()));
    // Id 7 exists but has no stream 1, and that is enough for the name not to exist.
    EXPECT_FALSE(FileExistsEx(IdPath(7, 1).c_str()));
    EXPECT_FALSE(FileExistsEx(IdPath(8, 0).c_str()));
    EXPECT_EQ(FileOpenHandle(IdPath(8, 0).c_str(), FILE_OPEN_FLAG_READ, &error), nullptr);
    EXPECT_EQ(error, FILE_OPEN_ERROR_NOT_FOUND);

    // Without read or write the stream must exist.
    handle = FileOpenArchiveId(7, 0, &error);
    ASSERT_NE(handle, nullptr);
    FileHandleRelease(handle);
    EXPECT_EQ(FileOpenArchiveFile(m_fs, 7, 2, 0, &error), nullptr);
    // The id is there and the stream is not, which has an error of its own, unlike the missing id
    // 8 above.
    EXPECT_EQ(error, FILE_OPEN_ERROR_NO_STREAM);

    // Deleting an encoded name with a stream deletes the whole id.
    EXPECT_TRUE(FileDeleteEx(IdPath(7, 5).c_str()));
    // A null archive means the default one. Stream 0 is gone although the deleted name said stream
    // 5.
    EXPECT_FALSE(FileExistsArchiveId(nullptr, 7, 0));
    EXPECT_FALSE(FileDeleteEx(IdPath(7, 0).c_str()));
}

TEST_F(FileHandle, WritesThroughHandles) {
    Open();
    FileSetDefaultArchive(m_fs);
    const std::vector<uint8_t> first = FileTestText(20000, 3);
    const std::vector<uint8_t> second = TestRandomBytes(30000, 4);

    // Read and write on a stream that does not exist yet: no read, a write.
    unsigned error = 99;
    CFileHandle* handle = FileOpenArchiveId(12, FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, &error);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(error, 0u);
    uint32_t size = 5;
    // The opening succeeds without content to read, so the failure shows at the lock.
    EXPECT_EQ(FileLock(handle, &size), nullptr);
    FileWrite(handle, first.data(), static_cast<uint32_t>(first.size()), 0);
    FileHandleRelease(handle);

    // No flush comes between the write and this opening, so the content must be found even if it
    // is still on its way to disk.
    handle = FileOpenArchiveId(12, FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, &error);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(LockAll(handle), first);
    FileWrite(handle, second.data(), static_cast<uint32_t>(second.size()), FILE_WRITE_NO_COMPRESS);
    EXPECT_EQ(LockAll(handle), second);  // the handle's stream was read again
    FileHandleRelease(handle);
    m_fs->Flush();
    EXPECT_TRUE(m_fs->IsIdle());

    // Writes can be switched off for the whole layer.
    FileSetWritesDisallowed(true);
    EXPECT_EQ(FileOpenArchiveId(12, FILE_OPEN_FLAG_WRITE, &error), nullptr);
    EXPECT_EQ(error, FILE_OPEN_ERROR_WRITES_OFF);
    EXPECT_FALSE(FileDeleteArchiveId(nullptr, 12));
    // Must be switched back, or later writes in this process would be refused. The delete that
    // follows succeeds, which shows that the refused one left the file in place.
    FileSetWritesDisallowed(false);
    EXPECT_TRUE(FileDeleteArchiveId(nullptr, 12));

    uint32_t lowest, highest;
    Write(20, 0, first);
    ASSERT_TRUE(m_fs->LinkFileId(21, 20));
    // Asked about the linked id 21, the range covers the ids that share its content, from 20 to
    // 21.
    EXPECT_TRUE(FileGetArchiveIdRange(nullptr, 21, &lowest, &highest));
    EXPECT_EQ(lowest, 20u);
    EXPECT_EQ(highest, 21u);
}

TEST_F(FileHandle, LooseFilesAndVerification) {
    const std::string name = m_root + "/loose.txt";
    std::ofstream(name, std::ios::binary) << "loose file content";
    const std::u16string path = Wide(name);

    unsigned error = 99;
    CFileHandle* handle = FileOpenHandle(path.c_str(), FILE_OPEN_FLAG_READ, &error);
    ASSERT_NE(handle, nullptr);
    const std::vector<uint8_t> content = LockAll(handle);
    EXPECT_EQ(std::string(content.begin(), content.end()), "loose file content");
    FileHandleRelease(handle);
    EXPECT_TRUE(FileExistsEx(path.c_str()));

    // A verification callback sees the whole file and may refuse it.
    struct Verify {
        std::vector<unsigned> modes;
        // 1 refuses the content and 0 accepts it. The test changes it between two locks of one
        // handle.
        unsigned answer = 1;
        static unsigned Call(const void*, uint32_t size, uint32_t, uint32_t total, unsigned mode, void* user) {
            auto* self = static_cast<Verify*>(user);
            self->modes.push_back(mode);
            // A single call that is both first and last must carry the whole file, so its size
            // equals the total.
            if (mode == (FILE_DATA_FIRST | FILE_DATA_LAST)) {
                EXPECT_EQ(size, total);
            }
            return self->answer;
        }
    } verify;
    handle = FileOpenHandleEx(path.c_str(), FILE_OPEN_FLAG_READ, Verify::Call, nullptr, &verify, &error);
    ASSERT_NE(handle, nullptr);
    uint32_t size = 9;
    // The refused lock gives null and sets the size to 0, but the handle stays usable: the next
    // lock asks the callback again and gets the 18 bytes.
    EXPECT_EQ(FileLock(handle, &size), nullptr);
    EXPECT_EQ(size, 0u);
    verify.answer = 0;
    EXPECT_EQ(LockAll(handle).size(), 18u);
    FileHandleRelease(handle);  // released unlocked: the refusal unlocked it
    // One call for each of the two locks, then a last one that ends the handle's use of the
    // callback.
    EXPECT_EQ(verify.modes, (std::vector<unsigned>{3, 3, FILE_DATA_ABORTED}));

    EXPECT_TRUE(FileDeleteEx(path.c_str()));
    EXPECT_FALSE(FileExistsEx(path.c_str()));
    EXPECT_EQ(FileOpenHandle(path.c_str(), FILE_OPEN_FLAG_READ, &error), nullptr);
    EXPECT_NE(error, 0u);
}

namespace {

// A custom opener that serves every file as "<kind>:<name>".
class CTestOpener final : public ICustomOpener {
public:
    // Deletes itself in Release and has a private destructor, so it has to be made with new, as
    // both Open methods do, and nobody else can delete it.
    class CServed final : public IFilePlatform {
    public:
        explicit CServed(std::string text) : m_text(std::move(text)) {}
        void Release() override { delete this; }
        const void* Lock(uint32_t* size) override {
            *size = static_cast<uint32_t>(m_text.size());
            // Points into m_text, so it holds until the next Write or the Release; Unlock
            // therefore has nothing to do.
            return m_text.data();
        }
        void Unlock(const void*) override {}
        void Write(uint32_t size, const void* data) override { m_text.assign(static_cast<const char*>(data), size); }
        bool IsLoaded() override { return true; }

    private:
        ~CServed() = default;
        std::string m_text;
    };

    bool Exists(const char16_t*) override { return true; }
    // Says yes to one id, so that a test can tell the opener's answer from the archive's.
    bool Exists(uint32_t fileId, unsigned) override { return fileId == 77; }
    IFilePlatform* Open(const char16_t*, unsigned, FileDataCallback, FileCompletionProc, void*, unsigned*) override {
        return new CServed("path");
    }
    // Puts the id and stream into the text, so the content proves that an encoded path arrived
    // here decoded and not at the path version.
    IFilePlatform* Open(uint32_t fileId, unsigned stream, unsigned, FileDataCallback, FileCompletionProc, void*,
                        unsigned*) override {
        return new CServed("id:" + std::to_string(fileId) + ":" + std::to_string(stream));
    }
    bool Delete(const char16_t*) override { return false; }
    bool Delete(uint32_t fileId) override { return fileId == 77; }
};

// Releases the handle as well, so it must be given one that is not used again.
std::string LockText(CFileHandle* handle) {
    const std::vector<uint8_t> bytes = LockAll(handle);
    FileHandleRelease(handle);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// The opener is installed once per process: the checks run in a child,
// which runs the test afresh (with its own I/O threads) in this data home.
TEST_F(FileHandle, CustomOpener) {
    const auto run = [this] {
        Open();
        FileSetDefaultArchive(m_fs);
        Write(5, 0, FileTestText(10, 0));
        // Static, because the layer keeps using the opener after this call for as long as the
        // process runs.
        static CTestOpener opener;
        FileSetCustomOpener(&opener);
        // Id 5 is in the archive with 10 bytes. Once excluded it must come from there, where the
        // opener would give "id:5:0", which is 6 characters long.
        const uint32_t excluded[] = {5};
        FileExcludeCustomOpenerIds(1, excluded);
        unsigned error;
        // The results are gathered in ok, since the parent sees just the exit code: 2 for a failed
        // check, 0 if the second installation returns, 1 if it is stopped as expected.
        bool ok = LockText(FileOpenHandle(u"any/where.txt", FILE_OPEN_FLAG_READ, &error)) == "path";
        ok &= LockText(FileOpenHandle(IdPath(77, 2).c_str(), FILE_OPEN_FLAG_READ, &error)) == "id:77:2";
        ok &= LockText(FileOpenHandle(IdPath(5, 0).c_str(), FILE_OPEN_FLAG_READ, &error)).size() == 10;
        ok &= FileExistsArchiveId(nullptr, 77, 0) && !FileExistsArchiveId(nullptr, 78, 0);
        ok &= FileExistsArchiveId(nullptr, 5, 0) && FileDeleteArchiveId(nullptr, 77);
        ok &= FileExistsEx(u"no such file");
        // An archive named explicitly is used as it is.
        ok &= FileOpenArchiveFile(m_fs, 77, 0, FILE_OPEN_FLAG_READ, &error) == nullptr;
        if (!ok)
            _exit(2);
        FileSetCustomOpener(&opener);  // a second installation
        _exit(0);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(1), "");
    // Ties the exit code 1 to the check on a second installation, as another failure could end the
    // child with the same code.
    EXPECT_NE(ReadReportLog().find("!s_customOpener"), std::string::npos);
}
