/*
 * Checks the mapping between numeric file IDs and the short wide-character paths that carry them.
 * Known paths are decoded first, then IDs are encoded and decoded again, which holds both
 * directions to the same numbers. Display names and the refusal of ID 0 come last.
 */
#include "Services/File3/FileId.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/Support/TestAssertion.h"

TEST(FileId, PathsThatEncodeIds) {
    struct Case {
        std::u16string path;
        uint32_t id;
        unsigned stream;
    };
    // The first two units are digits counted from 0x100, low digit first, in base 0xFF00, and the
    // ID is their value plus one. So U+FFFF U+0100 gives 0xFEFF + 0 + 1 = 0xFF00, and U+0100
    // U+0101 gives 0 + 0xFF00 + 1 = 0xFF01.
    const Case cases[] = {
        {u"\u0100\u0100", 1, 0},
        {u"\u0100\u0100\u0105", 1, 5},
        {u"\u0100\u0100\u01FF", 1, 255},
        {u"\u0100\u0100\u0300", 1, 0},  // the stream is the low 8 bits
        {u"\u0100\u0100A", 0, 0},       // an ordinary path
        {u"\u0100\u0100\u0105A", 0, 0},
        {u"A\u0100", 0, 0},
        {u"\u0100A", 0, 0},
        {u"\u0100", 0, 0},
        {u"", 0, 0},
        {u"Local.dat", 0, 0},
        {u"\uFFFF\u0100", 0xFF00, 0},
        {u"\u0100\u0101", 0xFF01, 0},
        // Surrogate units are plain numbers here.
        {std::u16string{char16_t(0xD800), char16_t(0xDC00), char16_t(0x101)},
         0xFF00u * (0xDC00 - 0x100) + 0xD800 - 0x100 + 1, 1},
        {u"\uFFFF\uFFFF", FILE_ID_MAX_ENCODABLE, 0},
    };
    for (const Case& c : cases) {
        // Starts at a value that no case expects, so the check below proves that an ordinary path
        // sets the stream to 0.
        unsigned stream = 99;
        EXPECT_EQ(FileConvertPathToId(c.path.c_str(), &stream), c.id) << std::string(c.path.begin(), c.path.end());
        EXPECT_EQ(stream, c.stream);
        EXPECT_EQ(ExtractArchiveFileId(c.path.c_str(), nullptr), c.id);
    }
    EXPECT_EQ(FileConvertPathToId(nullptr, nullptr), 0u);
}

TEST(FileId, IdsToPathsAndBack) {
    char16_t path[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(0xFF00, 0, path);
    EXPECT_EQ(std::u16string(path), u"\uFFFF\u0100");
    FileConvertIdToPath(0xFF01, 0, path);
    EXPECT_EQ(std::u16string(path), u"\u0100\u0101");
    FileConvertIdToPath(1, 5, path);
    EXPECT_EQ(std::u16string(path), u"\u0100\u0100\u0105");

    for (uint32_t id : {1u, 2u, 0xFEFFu, 0xFF00u, 0xFF01u, 0x12345678u, 0xABCDEF01u, FILE_ID_MAX_ENCODABLE}) {
        for (unsigned stream : {0u, 1u, 200u, 255u}) {
            FileConvertIdToPath(id, stream, path);
            unsigned back = 999;
            EXPECT_EQ(FileConvertPathToId(path, &back), id);
            EXPECT_EQ(back, stream);
        }
    }
}

TEST(FileId, DisplayNames) {
    char16_t name[32];
    char16_t path[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(0x1234, 3, path);
    FileGetDisplayName(path, 32, name);
    EXPECT_EQ(std::u16string(name), u"0x1234");
    FileGetDisplayName(u"Local.dat", 32, name);
    EXPECT_EQ(std::u16string(name), u"Local.dat");
    // Four units leave room for three characters and the terminator.
    FileGetDisplayName(u"Local.dat", 4, name);
    EXPECT_EQ(std::u16string(name), u"Loc");
}

class FileIdDeath : public TestDataHome {};

TEST_F(FileIdDeath, IdZeroIsFatal) {
    char16_t path[FILE_ID_PATH_CHARS];
    // Decoding returns 0 for an ordinary path, so 0 can't also stand for a file.
    EXPECT_ASSERTION(FileConvertIdToPath(0, 0, path), "Found bad file ID for ");
}
