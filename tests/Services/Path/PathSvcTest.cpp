#include "Services/Path/PathSvc.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/Support/TestTempFolder.h"

namespace {

namespace fs = std::filesystem;

std::string Narrow(const char16_t* text) {
    std::string out;
    for (; *text; ++text)
        out += static_cast<char>(*text == u'\\' ? u'/' : *text);
    return out;
}

class PathSvcTest : public testing::Test {
protected:
    std::u16string At(const std::string& relative) const { return m_folder.Wide(relative); }

    CTestTempFolder m_folder;
    const std::string m_root = m_folder.Path();
};

TEST_F(PathSvcTest, TheProgramsFileAndFolderAreThoseOfTheExecutable) {
    char16_t file[260];
    char16_t folder[260];
    PathGetProgramFile(file, 260);
    PathGetProgramDirectory(folder, 260);
    const std::string expected = fs::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(Narrow(file), expected);
    EXPECT_EQ(Narrow(folder), fs::path(expected).parent_path().string() + "/");
    // A buffer too small still gets a terminated prefix.
    char16_t small[4];
    PathGetProgramFile(small, 4);
    EXPECT_EQ(std::u16string(small).size(), 3u);
}

TEST_F(PathSvcTest, FolderCreationAnswersWithItsResultCode) {
    std::ofstream(m_root + "/file") << "x";
    const struct {
        const char* path;
        unsigned flags;
        unsigned result;
    } cases[] = {
        {"a/b/c", 0, PATH_DIR_FAILED},                           // parents missing
        {"a/b/c", PATH_CREATE_PARENTS, PATH_DIR_DONE},           // makes a, b and c
        {"a/b/c", 0, PATH_DIR_DONE},                             // exists: done
        {"a/b/c", PATH_CREATE_REPORT_EXISTING, PATH_DIR_ALREADY_EXISTS},
        {"a/b/c", PATH_CREATE_PARENTS | PATH_CREATE_REPORT_EXISTING, PATH_DIR_ALREADY_EXISTS},
        {"file", 0, PATH_DIR_FILE_EXISTS},
        {"file/sub", PATH_CREATE_PARENTS, PATH_DIR_FILE_EXISTS},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathCreateDirectory(At(c.path).c_str(), c.flags), c.result) << c.path << " " << c.flags;
    EXPECT_TRUE(fs::is_directory(m_root + "/a/b/c"));
}

TEST_F(PathSvcTest, RemovingWithParentsStopsAtTheFirstFolderThatIsNotEmpty) {
    fs::create_directories(m_root + "/x/y/z");
    std::ofstream(m_root + "/x/other") << "x";
    EXPECT_TRUE(PathRemoveDirectory(At("x/y/z").c_str(), PATH_REMOVE_PARENTS));
    EXPECT_FALSE(fs::exists(m_root + "/x/y"));
    EXPECT_TRUE(fs::exists(m_root + "/x/other"));

    fs::create_directories(m_root + "/p/q");
    EXPECT_TRUE(PathRemoveDirectory(At("p/q").c_str(), 0));
    EXPECT_TRUE(fs::exists(m_root + "/p"));
    EXPECT_FALSE(PathRemoveDirectory(At("x").c_str(), 0));  // not empty
}

TEST_F(PathSvcTest, ALinkToAFolderIsNotRemoved) {
    fs::create_directories(m_root + "/target");
    fs::create_directory_symlink(m_root + "/target", m_root + "/link");
    EXPECT_FALSE(PathRemoveDirectory(At("link").c_str(), 0));
    EXPECT_TRUE(fs::is_symlink(m_root + "/link"));
    EXPECT_TRUE(PathRemoveDirectoryTree(At("target").c_str()));
    EXPECT_FALSE(fs::exists(m_root + "/target"));
}

TEST_F(PathSvcTest, FoundFilesCarryTheirKindSizeAndPath) {
    fs::create_directories(m_root + "/d/sub");
    std::ofstream(m_root + "/d/one.txt") << "12345";
    std::ofstream(m_root + "/d/sub/two.txt") << "12";
    std::ofstream(m_root + "/d/three.dat") << "1";
    TArray<PathFoundFile> found;
    PathFindFiles(&found, At("d/*.txt").c_str(), 0x11);
    EXPECT_GE(found.Chunk(), 64u);
    ASSERT_EQ(found.Count(), 2u);
    std::string names[2] = {Narrow(found[0].name), Narrow(found[1].name)};
    if (names[0] > names[1])
        std::swap(names[0], names[1]);
    EXPECT_EQ(names[0], m_root + "/d/one.txt");
    EXPECT_EQ(names[1], m_root + "/d/sub/two.txt");
    for (const PathFoundFile& file : found) {
        EXPECT_EQ(file.kindFlags & 1u, 1u);
        EXPECT_EQ(file.sizeLow, Narrow(file.name).ends_with("one.txt") ? 5u : 2u);
    }
}

}  // namespace
