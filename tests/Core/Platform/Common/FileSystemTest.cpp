/*
 * Checks the file calls on real files below the temporary m_root of TestDataHome. Fixtures are
 * mostly made and inspected through the standard library and plain system calls, so that a mistake
 * in the calls under test does not hide itself. At and Path name the same place, the first as the
 * UTF-16 text the calls take and the second for the standard library. Searches report through
 * CCollect, which turns each result into a short text that can be compared with a sorted list.
 * Links, modes and leftovers of failed calls get special care, since errors there damage or expose
 * files outside the one named.
 */
#include "Core/Platform/Common/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestDataHome.h"
#include "tests/Support/TestText.h"

namespace {

namespace fs = std::filesystem;

// Creates the parent folders as well, so a test can write straight to a nested path.
void Write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class CCollect final : public IFileFindNotify {
public:
    explicit CCollect(std::string root) : m_root(std::move(root)) {}

    void FileFound(unsigned kind, uint32_t sizeLow, uint32_t sizeHigh, uint32_t, uint32_t,
                   const char16_t* fullPath) override {
        std::string path = TestNarrow(fullPath);
        std::replace(path.begin(), path.end(), '\\', '/');
        // Cuts the root and the slash after it. A path outside the root stays whole and so fails
        // the comparison visibly.
        if (path.rfind(m_root, 0) == 0)
            path = path.substr(m_root.size() + 1);
        std::string entry = path + ":" + std::to_string(kind);
        // The high half is widened before the shift, as shifting a 32-bit value by 32 is
        // undefined.
        if (kind & FILE_KIND_FILE)
            entry += ":" + std::to_string(static_cast<uint64_t>(sizeHigh) << 32 | sizeLow);
        m_found.push_back(entry);
    }

    std::vector<std::string> Sorted() {
        // A folder lists its entries in no fixed order, so they are sorted before comparison; the
        // expected lists must be in byte order, with "." before letters.
        std::sort(m_found.begin(), m_found.end());
        return m_found;
    }

private:
    std::string m_root;
    std::vector<std::string> m_found;
};

class FileSystemTest : public TestDataHome {
protected:
    std::u16string At(const std::string& relative) const { return TestWide(m_root + "/" + relative); }
    std::string Path(const std::string& relative) const { return m_root + "/" + relative; }
};

using FileSystemDeathTest = FileSystemTest;
using Found = std::vector<std::string>;

}  // namespace

TEST_F(FileSystemTest, CreateDirectoryTreeReportsWhatItFound) {
    // Both kinds of slash separate folders here, and the missing parents are created on the way.
    EXPECT_EQ(FileCreateDirectoryTree(At("a/b\\c").c_str(), false), FILE_CREATE_DIR_OK);
    EXPECT_TRUE(fs::is_directory(Path("a/b/c")));
    // The flag decides how an existing folder is reported: true gives ALREADY_EXISTS, false counts
    // it as success.
    EXPECT_EQ(FileCreateDirectoryTree(At("a/b/c").c_str(), true), FILE_CREATE_DIR_ALREADY_EXISTS);
    EXPECT_EQ(FileCreateDirectoryTree(At("a/b/c/").c_str(), false), FILE_CREATE_DIR_OK);
    Write(Path("a/file"), "x");
    EXPECT_EQ(FileCreateDirectoryTree(At("a/file").c_str(), false), FILE_CREATE_DIR_FILE_EXISTS);
    // A file in the middle of the path gives the same result as a file at its end.
    EXPECT_EQ(FileCreateDirectoryTree(At("a/file/below").c_str(), false), FILE_CREATE_DIR_FILE_EXISTS);

    EXPECT_EQ(FileCreateDirectory(At("a/d").c_str(), true), FILE_CREATE_DIR_OK);
    EXPECT_EQ(FileCreateDirectory(At("a/d").c_str(), true), FILE_CREATE_DIR_ALREADY_EXISTS);
    EXPECT_EQ(FileCreateDirectory(At("a/d").c_str(), false), FILE_CREATE_DIR_OK);
    EXPECT_EQ(FileCreateDirectory(At("a/file").c_str(), false), FILE_CREATE_DIR_FILE_EXISTS);
    // The single-folder call does not create parents; that is left to the tree call.
    EXPECT_EQ(FileCreateDirectory(At("missing/d").c_str(), false), FILE_CREATE_DIR_FAILED);
    EXPECT_EQ(FileCreateDirectory(u"", false), FILE_CREATE_DIR_FAILED);

    // A private tree: each new folder 0700, an existing last one made so.
    EXPECT_EQ(FileCreatePrivateDirectoryTree(At("p/q").c_str()), FILE_CREATE_DIR_OK);
    for (const char* folder : {"p", "p/q"})
        EXPECT_EQ(fs::status(Path(folder)).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
    // Opened to everybody first, so the check below proves that an existing folder is tightened
    // and not just accepted.
    fs::permissions(Path("a/d"), fs::perms::all);
    EXPECT_EQ(FileCreatePrivateDirectoryTree(At("a/d").c_str()), FILE_CREATE_DIR_OK);
    EXPECT_EQ(fs::status(Path("a/d")).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(FileCreatePrivateDirectoryTree(At("a/file").c_str()), FILE_CREATE_DIR_FILE_EXISTS);
}

TEST_F(FileSystemTest, AttributesSizesAndTimes) {
    Write(Path("f.bin"), std::string(1000, 'z'));
    fs::create_directory(Path("dir"));
    EXPECT_TRUE(FileExists(At("f.bin").c_str()));
    EXPECT_FALSE(FileExists(At("dir").c_str()));
    EXPECT_FALSE(FileExists(At("none").c_str()));
    EXPECT_TRUE(FileIsDirectory(At("dir").c_str()));
    EXPECT_FALSE(FileIsDirectory(At("f.bin").c_str()));
    EXPECT_EQ(FileGetSize(At("f.bin").c_str()), 1000u);
    // A missing file gives 0, just like an empty one, so the size alone does not tell whether a
    // file exists.
    EXPECT_EQ(FileGetSize(At("none").c_str()), 0u);
    EXPECT_FALSE(FileIsReadOnly(At("f.bin").c_str()));
    chmod(Path("f.bin").c_str(), 0444);
    EXPECT_TRUE(FileIsReadOnly(At("f.bin").c_str()));
    EXPECT_FALSE(FileIsReadOnly(At("none").c_str()));

    // The first entry is the access time and the second the modification time, which is the one
    // read back. A tick is 100 ns, so the 500 ns become the 5 ticks added below.
    const timespec times[2] = {{978307200, 0}, {978307200 + 61, 500}};  // 2001-01-01 00:01:01 UTC
    utimensat(AT_FDCWD, Path("f.bin").c_str(), times, 0);
    EXPECT_EQ(FileGetLastWriteTime(At("f.bin").c_str()), TIME_FILETIME_2001 + 61 * TIME_TICKS_PER_SECOND + 5);
    EXPECT_EQ(FileGetLastWriteTime(At("none").c_str()), 0u);
}

TEST_F(FileSystemTest, CopyMoveAndDelete) {
    // Large enough that the copy with progress below takes more than one step, which the
    // cancelling case needs.
    Write(Path("src.txt"), std::string(200000, 'q'));
    Write(Path("old.txt"), "previous content that is longer");
    EXPECT_TRUE(FileCopy(At("src.txt").c_str(), At("old.txt").c_str()));
    EXPECT_EQ(Read(Path("old.txt")), std::string(200000, 'q'));
    // The copy takes over the time of the source; otherwise it would carry the time of copying.
    EXPECT_EQ(FileGetLastWriteTime(At("old.txt").c_str()), FileGetLastWriteTime(At("src.txt").c_str()));
    EXPECT_FALSE(FileCopy(At("none").c_str(), At("x").c_str()));

    struct Progress {
        uint64_t total = 0;
        int calls = 0;
        int cancelAt = -1;
    };
    // Captures nothing, so that it can be passed as a plain function; its state travels through
    // param. Returning false cancels the copy, and with cancelAt at -1 the call count, which
    // starts at 1, does not match it.
    const auto step = [](uint64_t bytes, void* param) {
        auto* progress = static_cast<Progress*>(param);
        progress->total += bytes;
        return ++progress->calls != progress->cancelAt;
    };
    Progress whole;
    EXPECT_TRUE(FileCopyWithProgress(At("src.txt").c_str(), At("copy.txt").c_str(), step, &whole));
    // The step receives the bytes of one chunk and not a running total, since adding them up gives
    // the file size.
    EXPECT_EQ(whole.total, 200000u);
    EXPECT_GT(whole.calls, 1);
    Progress cancelled;
    // The first call returns true and the second false, so the copy stops after part of the file
    // is written. The unfinished destination must be gone afterwards.
    cancelled.cancelAt = 2;
    EXPECT_FALSE(FileCopyWithProgress(At("src.txt").c_str(), At("cancel.txt").c_str(), step, &cancelled));
    EXPECT_FALSE(fs::exists(Path("cancel.txt")));

    // A move does not replace an existing file, unlike FileCopy above, which overwrote this same
    // one.
    EXPECT_FALSE(FileMove(At("copy.txt").c_str(), At("old.txt").c_str()));  // the destination exists
    EXPECT_TRUE(FileMove(At("copy.txt").c_str(), At("moved.txt").c_str()));
    EXPECT_FALSE(fs::exists(Path("copy.txt")));
    EXPECT_EQ(fs::file_size(Path("moved.txt")), 200000u);

    fs::create_directory(Path("dir"));
    EXPECT_FALSE(FileDelete(At("dir").c_str()));
    EXPECT_TRUE(FileDelete(At("moved.txt").c_str()));
    EXPECT_FALSE(FileDelete(At("moved.txt").c_str()));
}

TEST_F(FileSystemTest, RemovingATreeNeverFollowsLinks) {
    Write(Path("outside/keep.txt"), "keep");
    Write(Path("tree/a.txt"), "a");
    Write(Path("tree/sub/deeper/b.txt"), "b");
    Write(Path("tree/.hidden"), "h");
    // One link to a folder and one to a file, both pointing out of the tree: following either
    // during removal would destroy keep.txt.
    fs::create_directory_symlink(Path("outside"), Path("tree/sub/link"));
    fs::create_symlink(Path("outside/keep.txt"), Path("tree/filelink"));

    EXPECT_FALSE(FileRemoveDirectory(At("tree").c_str()));  // not empty
    // The link points to a folder but is not one itself, so the call for folders refuses it.
    EXPECT_FALSE(FileRemoveDirectory(At("tree/sub/link").c_str()));
    EXPECT_TRUE(FileRemoveDirectoryTree(At("tree").c_str()));
    EXPECT_FALSE(fs::exists(Path("tree")));
    EXPECT_EQ(Read(Path("outside/keep.txt")), "keep");

    fs::create_directory_symlink(Path("outside"), Path("alias"));
    EXPECT_TRUE(FileRemoveDirectoryTree(At("alias").c_str()));  // only the link goes
    // symlink_status looks at the link itself, whereas a plain exists would ask about its target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(Path("alias"))));
    EXPECT_EQ(Read(Path("outside/keep.txt")), "keep");
    fs::create_directory(Path("empty"));
    EXPECT_TRUE(FileRemoveDirectory(At("empty").c_str()));
    // The folder went with the line before, and removing a tree that is not there is a failure.
    EXPECT_FALSE(FileRemoveDirectoryTree(At("empty").c_str()));
}

// A file that holds a secret opens only when it is a plain file of this
// user that nobody else may read or write, reached without a link.
TEST_F(FileSystemTest, OpeningAPrivateFileChecksItsOwnerModeAndKind) {
    Write(Path("secret"), "word\n");
    Write(Path("shared"), "word\n");
    // Modes are set explicitly because those of new files depend on the umask of whoever runs the
    // tests.
    ASSERT_EQ(chmod(Path("secret").c_str(), 0600), 0);
    ASSERT_EQ(chmod(Path("shared").c_str(), 0640), 0);
    ASSERT_EQ(symlink(Path("secret").c_str(), Path("link").c_str()), 0);
    fs::create_directories(Path("folder"));
    ASSERT_EQ(chmod(Path("folder").c_str(), 0700), 0);
    // The bad cases differ from "secret" in one respect each: group read access, a link to the
    // acceptable file itself, a folder with mode 0700, and no file. The third column shows that a
    // normal open refuses just the missing one.
    const struct {
        const char* name;
        bool opensPrivate;
        bool opens;
    } cases[] = {{"secret", true, true}, {"shared", false, true}, {"link", false, true},
                 {"folder", false, true}, {"missing", false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<bool>(FileOpenForRead(At(c.name).c_str(), FILE_OPEN_READ_PRIVATE)), c.opensPrivate)
            << c.name;
        EXPECT_EQ(static_cast<bool>(FileOpenForRead(At(c.name).c_str())), c.opens) << c.name;
    }
    const CFd fd = FileOpenForRead(At("secret").c_str(), FILE_OPEN_READ_PRIVATE);
    char text[16] = {};
    // Five bytes are there although 16 were asked for, and the next read returns 0 for the end of
    // the file. The zero-filled buffer supplies the terminator for the string comparison.
    EXPECT_EQ(FdRead(fd.Get(), text, sizeof text), 5);
    EXPECT_STREQ(text, "word\n");
    EXPECT_EQ(FdRead(fd.Get(), text, sizeof text), 0);
}

TEST_F(FileSystemTest, APrivateFileIsCreatedOrEmptiedForItsOwnerOnly) {
    // Twelve bytes, longer than the three written later, so old text would show behind "new" if
    // the file were not emptied.
    Write(Path("out"), "old and long");
    ASSERT_EQ(chmod(Path("out").c_str(), 0644), 0);
    for (const char* name : {"new", "out"}) {
        const CFd fd = FileCreatePrivate(At(name).c_str());
        ASSERT_TRUE(fd) << name;
        EXPECT_TRUE(FdWriteAll(fd.Get(), "new", 3));
        EXPECT_EQ(Read(Path(name)), "new");
    }
    struct stat st = {};
    ASSERT_EQ(stat(Path("new").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(FileIsRegular(At("new").c_str()));
    EXPECT_FALSE(FileIsRegular(At("missing").c_str()));
    // The parent folder is not created for the caller.
    EXPECT_FALSE(FileCreatePrivate(At("missing/below").c_str()));
}

TEST_F(FileSystemTest, AFileOpenedToAppendToIsPrivateAndNeverALinksTarget) {
    Write(Path("log"), "old");
    ASSERT_EQ(chmod(Path("log").c_str(), 0644), 0);
    ASSERT_EQ(symlink(Path("log").c_str(), Path("link").c_str()), 0);
    // Starts at a value that neither file has, which shows that the call stores the size.
    uint64_t size = 9;
    {
        const CFd fd = FileOpenPrivateForAppend(At("log").c_str(), &size);
        ASSERT_TRUE(fd);
        // This is the size before anything is appended, 3 for "old" and 0 for a file just created.
        EXPECT_EQ(size, 3u);
        EXPECT_TRUE(FdWriteAll(fd.Get(), "+new", 4));
        EXPECT_EQ(Read(Path("log")), "old+new");
        const CFd created = FileOpenPrivateForAppend(At("fresh").c_str(), &size);
        ASSERT_TRUE(created);
        EXPECT_EQ(size, 0u);
    }
    for (const char* name : {"log", "fresh"}) {
        struct stat st = {};
        ASSERT_EQ(stat(Path(name).c_str(), &st), 0);
        // The existing log had 0644, so opening it for appending must also take away the access of
        // others.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
    // Refused although the link leads to a file of the same user, which would itself be accepted.
    EXPECT_FALSE(FileOpenPrivateForAppend(At("link").c_str(), &size));
    EXPECT_FALSE(FileOpenPrivateForAppend(At("missing/below").c_str(), nullptr));
    EXPECT_EQ(Read(Path("log")), "old+new");
}

TEST_F(FileSystemTest, FreeSpace) {
    uint64_t bytes = 1;
    EXPECT_TRUE(FileGetFreeSpace(TestWide(m_root).c_str(), &bytes));
    EXPECT_GT(bytes, 0u);
    EXPECT_FALSE(FileGetFreeSpace(At("none").c_str(), &bytes));
    // The failing call must overwrite the amount left by the successful one, so that a caller does
    // not go on with an old value.
    EXPECT_EQ(bytes, 0u);
}

TEST_F(FileSystemTest, FindFilesMatchesAndRecursesButNotIntoLinks) {
    Write(Path("find/a.txt"), "aa");
    Write(Path("find/b.TXT"), "b");
    Write(Path("find/.hidden.txt"), "h");
    Write(Path("find/c.bin"), "c");
    Write(Path("find/sub/d.txt"), "dddd");
    Write(Path("find/.hsub/e.txt"), "e");
    Write(Path("elsewhere/f.txt"), "f");
    fs::create_directory_symlink(Path("elsewhere"), Path("find/link"));
    // A pipe is neither a regular file nor a folder; its name matches *.txt, so that only its kind
    // keeps it out of the ordinary searches.
    mkfifo(Path("find/pipe.txt").c_str(), 0600);
    const std::string root = m_root + "/find";

    struct Case {
        const char* pattern;
        unsigned flags;
        Found found;
    };
    // Kinds are sums of bits: 1 for a file, 2 for a folder, 4 more for a hidden name and 8 more
    // for the pipe. Hidden goes by the entry's own name, so .hsub/e.txt has kind 1. Matching
    // ignores case, and ** searches subfolders without the recurse flag. The link is listed as a
    // folder but not entered, so elsewhere/f.txt does not appear.
    const Case cases[] = {
        {"find/*.txt", FILE_FIND_FILES, {"a.txt:1:2", "b.TXT:1:1"}},
        {"find/*.txt", FILE_FIND_FILES | FILE_FIND_RECURSE, {"a.txt:1:2", "b.TXT:1:1", "sub/d.txt:1:4"}},
        {"find/*.txt",
         FILE_FIND_FILES | FILE_FIND_RECURSE | FILE_FIND_HIDDEN,
         {".hidden.txt:5:1", ".hsub/e.txt:1:1", "a.txt:1:2", "b.TXT:1:1", "sub/d.txt:1:4"}},
        {"find/**.txt", FILE_FIND_FILES, {"a.txt:1:2", "b.TXT:1:1", "sub/d.txt:1:4"}},
        {"find/*", FILE_FIND_FOLDERS, {"link:2", "sub:2"}},
        {"find/*", FILE_FIND_FOLDERS | FILE_FIND_HIDDEN, {".hsub:6", "link:2", "sub:2"}},
        {"find/?.*", FILE_FIND_FILES, {"a.txt:1:2", "b.TXT:1:1", "c.bin:1:1"}},
        {"find/*.txt", FILE_FIND_FILES | FILE_FIND_SYSTEM, {"a.txt:1:2", "b.TXT:1:1", "pipe.txt:9:0"}},
        {"find/none/*", FILE_FIND_FILES, {}},
        {"find/a.txt/*", FILE_FIND_FILES, {}},
    };
    for (const Case& c : cases) {
        CCollect collect(root);
        FileFindFiles(TestWide(m_root + "/" + c.pattern).c_str(), c.flags, &collect);
        EXPECT_EQ(collect.Sorted(), c.found) << c.pattern << " flags " << c.flags;
    }
}

TEST_F(FileSystemDeathTest, MissingArgumentsAreAssertions) {
    EXPECT_ASSERTION(FileGetFreeSpace(u"/", nullptr), "freeSpace");
    EXPECT_ASSERTION(FileCopy(nullptr, u"x"), "src");
    EXPECT_ASSERTION(FileMove(u"x", nullptr), "dst");
    EXPECT_ASSERTION(FileFindFiles(u"*", 1, nullptr), "notify");
}
