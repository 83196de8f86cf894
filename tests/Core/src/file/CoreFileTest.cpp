/*
 * Checks a file stream, a fixed-buffer writer, stdout writing, path clean-up and string growth
 * against literal expected results. The file tests work in a temporary folder made for each test
 * and removed afterwards, and they check contents by reopening the path through a second stream,
 * so what counts is what reached the file. Errors travel in a CoreError passed as the first
 * argument. Once set it stays set and stops later calls that receive it, so a new failure is
 * probed with a fresh or still clean one.
 */
#include "Core/include/CoreFile.h"
#include "tests/Support/TestTempFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <string>

namespace {

class CoreFileTest : public testing::Test {
protected:
    void SetUp() override {
        m_root = TestMakeTempFolder("vl-corefile");
        ASSERT_FALSE(m_root.empty());
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }
    std::string Path(const char* name) const { return m_root + "/" + name; }

    std::string m_root;
};

// Returns at most the first 256 bytes. A file shorter than the buffer sets an end-of-stream error,
// but that error is local and dropped, so the caller's own CoreError is untouched. A failed open
// gives an empty string, because the read then returns 0.
std::string ReadWhole(const std::string& path) {
    CoreFileStream file;
    CoreError error;
    file.Open(&error, path.c_str(), CORE_FILE_READ);
    char buffer[256] = {};
    const size_t got = file.Read(&error, buffer, sizeof(buffer));
    return std::string(buffer, got);
}

// Keeps just the nine permission bits. The structure starts zeroed, so a path that stat cannot
// examine reads as mode 0 and fails the comparisons.
unsigned Mode(const std::string& path) {
    struct stat info = {};
    stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

}  // namespace

TEST_F(CoreFileTest, ModesCreateTruncateAndAppend) {
    const std::string path = Path("a.bin");
    CoreError error;
    {
        CoreFileStream file;
        ASSERT_TRUE(file.Open(&error, path.c_str(), CORE_FILE_CREATE));
        EXPECT_EQ(file.Write(&error, "hello world", 11), 11u);
        // Offset 6 is the start of "world", so the next five bytes overwrite it in place and the
        // position returns to 11. The later seeks follow from that: 11 - 2 = 9, then 9 + 1 = 10.
        EXPECT_EQ(file.Seek(&error, 6, CORE_SEEK_START), 6);
        EXPECT_EQ(file.Write(&error, "there", 5), 5u);
        EXPECT_EQ(file.Tell(&error), 11);
        EXPECT_EQ(file.Seek(&error, -2, CORE_SEEK_END), 9);
        EXPECT_EQ(file.Seek(&error, 1, CORE_SEEK_CURRENT), 10);
    }
    EXPECT_TRUE(CoreErrorIsOk(error));
    EXPECT_EQ(ReadWhole(path), "hello there");

    // The rows run in order on one file and build on each other's contents, so reordering them
    // changes the expected texts.
    const struct {
        int mode;
        const char* written;
        const char* result;
    } cases[] = {
        {CORE_FILE_READ_WRITE, "J", "Jello there"},  // kept, written from the start
        {CORE_FILE_APPEND, "!", "Jello there!"},
        {CORE_FILE_READ_APPEND, "?", "Jello there!?"},
        {CORE_FILE_TRUNCATE, "new", "new"},
    };
    for (const auto& c : cases) {
        CoreFileStream file;
        ASSERT_TRUE(file.Open(&error, path.c_str(), c.mode));
        file.Write(&error, c.written, strlen(c.written));
        file.Close();
        file.Close();  // idempotent
        EXPECT_EQ(ReadWhole(path), c.result) << c.mode;
    }
    EXPECT_TRUE(CoreErrorIsOk(error));

    // Any other mode only reads: the descriptor refuses writes.
    CoreFileStream file;
    ASSERT_TRUE(file.Open(&error, path.c_str(), 9));
    EXPECT_EQ(file.Write(&error, "x", 1), 0u);
    EXPECT_STREQ(CoreErrorGetText(error), "file: file locked");
}

TEST_F(CoreFileTest, NewFilesFollowTheUmask) {
    // The umask belongs to the whole process, so it is saved here and put back before the modes
    // are compared. Under 022 a plain new file ends at 0644, while the extra true argument brings
    // it down to 0600; under 077 the plain call gives 0600 too.
    const mode_t saved = umask(022);
    CoreError error;
    {
        CoreFileStream shared;
        CoreFileStream secret;
        ASSERT_TRUE(shared.Open(&error, Path("shared").c_str(), CORE_FILE_CREATE));
        ASSERT_TRUE(secret.Open(&error, Path("secret").c_str(), CORE_FILE_CREATE, true));
    }
    umask(077);
    {
        CoreFileStream tight;
        ASSERT_TRUE(tight.Open(&error, Path("tight").c_str(), CORE_FILE_CREATE));
    }
    umask(saved);
    EXPECT_EQ(Mode(Path("shared")), 0644u);
    EXPECT_EQ(Mode(Path("secret")), 0600u);
    EXPECT_EQ(Mode(Path("tight")), 0600u);
}

TEST_F(CoreFileTest, ErrorsHaveTheirTextsAndStick) {
    CoreError error;
    CoreFileStream file;
    EXPECT_FALSE(file.Open(&error, Path("missing").c_str(), CORE_FILE_READ));
    EXPECT_STREQ(CoreErrorGetText(error), "file: not found");
    // A sticking error makes every later call do nothing.
    EXPECT_FALSE(file.Open(&error, Path("made").c_str(), CORE_FILE_CREATE));
    EXPECT_FALSE(std::filesystem::exists(Path("made")));
    CoreErrorClear(&error);

    const struct {
        const char* what;
        const char* text;
    } cases[] = {
        {"read closed", "end of file/stream"}, {"write closed", "file: closed"},
        {"seek closed", "file: closed"},       {"tell closed", "file: closed"},
        {"open twice", "file: already open"},  {"short read", "end of file/stream"},
        {"disk full", "file: out of space"},   {"open a folder for writing", "file: open failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CoreError e;
        CoreFileStream stream;
        char buffer[8];
        const std::string what = c.what;
        if (what == "read closed") {
            EXPECT_EQ(stream.Read(&e, buffer, 1), 0u);
        } else if (what == "write closed") {
            stream.Write(&e, "x", 1);
        } else if (what == "seek closed") {
            stream.Seek(&e, 0, CORE_SEEK_START);
        } else if (what == "tell closed") {
            stream.Tell(&e);
        } else if (what == "open twice") {
            stream.Open(&e, Path("twice").c_str(), CORE_FILE_CREATE);
            stream.Open(&e, Path("twice").c_str(), CORE_FILE_CREATE);
        } else if (what == "short read") {
            stream.Open(&e, Path("twice").c_str(), CORE_FILE_CREATE);
            stream.Write(&e, "abc", 3);
            stream.Seek(&e, 0, CORE_SEEK_START);
            // Eight bytes are asked for and three exist: the three are delivered and the
            // end-of-stream error is set as well.
            EXPECT_EQ(stream.Read(&e, buffer, sizeof(buffer)), 3u);
        } else if (what == "disk full") {
            // /dev/full is a Linux device that opens normally and fails writes for lack of space.
            // The text is compared while the stream is still open, so the error has to come from
            // Write and not from a later close.
            stream.Open(&e, "/dev/full", CORE_FILE_READ_WRITE);
            stream.Write(&e, "x", 1);
        } else {
            stream.Open(&e, m_root.c_str(), CORE_FILE_READ_WRITE);
        }
        EXPECT_STREQ(CoreErrorGetText(e), c.text);
    }
}

TEST(CoreStreams, BufferWriterKeepsWhatFitsAndStdoutFlushes) {
    char buffer[4];
    CoreBufferWriter writer(buffer, sizeof(buffer));
    CoreError error;
    EXPECT_EQ(writer.Write(&error, "ab", 2), 2u);
    // Two of the four bytes are still free, so "cd" is stored, 2 is returned and the error becomes
    // full. The write after it takes nothing and leaves the used count at 4.
    EXPECT_EQ(writer.Write(&error, "cdef", 4), 2u);
    EXPECT_STREQ(CoreErrorGetText(error), "io buffer: full");
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    EXPECT_EQ(writer.Write(&error, "g", 1), 0u);
    EXPECT_EQ(writer.GetUsed(), 4u);

    CoreError ok;
    EXPECT_EQ(CoreStdoutWrite(&ok, "", 0), 0u);
    EXPECT_TRUE(CoreErrorIsOk(ok));
}

TEST(CoreStreams, PathNormalization) {
    // A ".." cancels the part before it; with none left it stays in a relative path and vanishes
    // at a root. So "a/../../b" spends one ".." on "a" and keeps the other, while "/../x" becomes
    // "/x". A leading "./" is kept, inner ones go.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"c:\\Games\\Vl2\\..\\Data", "C:/Games/Data"},
        {"//a///b//", "/a/b/"},
        {"./a/./b/.", "./a/b/"},
        {"a/../../b", "../b"},
        {"/../x", "/x"},
        {"C:/../x", "C:/x"},
        {"../..", "../.."},
        {"a/b/../../c", "c"},
        {"", ""},
    };
    for (const auto& c : cases) {
        char path[64];
        strcpy(path, c.in);
        CorePathNormalize(path);
        EXPECT_STREQ(path, c.out) << c.in;
    }
}

TEST(CoreStreams, StringGrowth) {
    // Requests of at least twice the capacity are granted exactly, as 300 from 100. Smaller growth
    // is rounded up with room to spare: 300 from 200 gives 384, and a request already at 384 moves
    // on to 512.
    const struct {
        size_t request;
        size_t capacity;
        size_t grown;
    } cases[] = {
        {10, 0, 10},      {300, 200, 384},  {384, 200, 512},  {300, 100, 300},
        {11, 10, 32},     {150, 100, 256},  {20, 16, 32},     {1000, 800, 1024},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CoreStringGrowCapacity(c.request, c.capacity), c.grown) << c.request << " from " << c.capacity;
}
