// The file-name table: loading a table written with the pack-file writer,
// rewriting names onto this machine's art root, lookups, redirection, and
// names that must not be used.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Core/Basics/Str.h"
#include "Services/ArtRoot/ArtRoot.h"
#include "Services/File3/File.h"
#include "Services/FileNameTable/FileNameTable.h"
#include "Services/Packfile/Packfile.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPlatform.h"

namespace {

// A built name: the building machine's root in a 64-character field, then the rest.
std::u16string Built(const std::u16string& rest, size_t rootChars = FILE_NAME_TABLE_ROOT_CHARS) {
    std::u16string root = u"D:\\build\\art\\";
    root.resize(rootChars, u' ');
    return root + rest;
}

std::u16string TableIdPath(uint32_t id) {
    char16_t path[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(id, 0, path);
    return path;
}

bool Logged(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

using FileNameTable = TestPlatformFixture;

}  // namespace

TEST_F(FileNameTable, LoadsRewritesLooksUpAndRedirects) {
    FileStartup();
    // Without a table every call passes through.
    EXPECT_FALSE(FileNameTableIsActive());
    EXPECT_EQ(FileNameTableLookup(10), nullptr);
    EXPECT_EQ(std::u16string(FileNameTableRedirectPath(TableIdPath(10).c_str())), TableIdPath(10));

    const std::string art = m_root + "/art";
    std::filesystem::create_directories(art + "/maps");
    std::ofstream(art + "/maps/present.dat") << "x";
    const std::u16string names[] = {
        Built(u"maps/present.dat"), Built(u"maps/absent.dat"), u"short", Built(u"../escape.dat"),
        Built(u"/etc/passwd"),      Built(u"maps/../../up.dat"),
    };
    const FileNameTableSource entries[] = {{10, names[0].c_str()}, {20, names[1].c_str()}, {30, names[2].c_str()},
                                           {40, names[3].c_str()}, {50, names[4].c_str()}, {60, names[5].c_str()}};
    IPackFile* pack = FileNameTableBuild(6, entries);
    TArray<uint8_t> bytes;
    pack->WriteToBuffer(&bytes, PACK_BITNESS_DEFAULT);
    pack->Release();
    std::ofstream(m_root + "/FileDb111_data.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.Data()), bytes.Count());
    setenv("FILE_NAME_TABLE_PATH", m_root.c_str(), 1);
    setenv("ToolsRoot", (m_root + "/no-tools").c_str(), 1);

    CLogCapture log;
    // An art root longer than the table's root field fails the load.
    const std::string longRoot = m_root + "/" + std::string(80, 'a');
    std::filesystem::create_directories(longRoot);
    setenv("ArtRoot", longRoot.c_str(), 1);
    ArtRootReset();
    FileNameTableEnable(111);
    EXPECT_FALSE(FileNameTableIsActive());
    EXPECT_TRUE(Logged(log.Take(), "length is too long"));

    setenv("ArtRoot", art.c_str(), 1);
    ArtRootReset();
    FileNameTableEnable(111);
    ASSERT_TRUE(FileNameTableIsActive());
    // Names come out in the path module's separators.
    auto under = [](const std::u16string& rest) {
        std::u16string name = std::u16string(ArtRootGet()) + rest;
        std::replace(name.begin(), name.end(), u'/', u'\\');
        return name;
    };
    ASSERT_NE(FileNameTableLookup(10), nullptr);
    EXPECT_EQ(std::u16string(FileNameTableLookup(10)), under(u"maps/present.dat"));
    EXPECT_EQ(std::u16string(FileNameTableLookup(20)), under(u"maps/absent.dat"));
    EXPECT_EQ(FileNameTableLookup(15), nullptr);  // between two entries
    // Names too short for their root field, or leaving the art root, are not used.
    for (uint32_t id : {30u, 40u, 50u, 60u})
        EXPECT_EQ(FileNameTableLookup(id), nullptr) << id;
    EXPECT_EQ(std::u16string(FileNameTableRedirectPath(TableIdPath(10).c_str())), under(u"maps/present.dat"));
    EXPECT_EQ(std::u16string(FileNameTableRedirectPath(TableIdPath(20).c_str())), TableIdPath(20));
    EXPECT_EQ(std::u16string(FileNameTableRedirectPath(u"maps/present.dat")), u"maps/present.dat");
    EXPECT_EQ(std::u16string(FileNameTableRedirectPath(u"")), u"");

    // Unloaded, redirection alone does not load it again.
    FileNameTableUnload();
    FileNameTableEnableRedirect(111);
    EXPECT_FALSE(FileNameTableIsActive());

    unsetenv("FILE_NAME_TABLE_PATH");
    unsetenv("ArtRoot");
    unsetenv("ToolsRoot");
    ArtRootReset();
}
