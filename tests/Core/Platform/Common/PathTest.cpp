/*
 * Checks the path functions on text alone, with no file touched. Tables of inputs go through
 * splitting, through the pointers into a path and through normalized combining, while building,
 * joining and changing extensions are checked call by call. Each result is narrowed to a
 * std::string, so a failure prints readable text and comparison is by content. Splitting hands
 * separators back as written, whereas the functions that build a path turn '/' into '\'. The last
 * test covers calls that break a precondition, which stop at an assertion instead of returning an
 * error.
 */
#include "Core/Platform/Common/Path.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/Support/TestAssertion.h"

namespace {

// Comparing the char16_t arrays directly would compare addresses; a std::string compares and
// prints the characters.
std::string N(const char16_t* text) { return TestNarrow(text); }

using PathDeathTest = TestDataHome;

}  // namespace

TEST(Path, SplitFindsDriveDirectoryNameAndExtension) {
    struct Case {
        const char16_t* path;
        const char* drive;
        const char* dir;
        const char* fname;
        const char* ext;
    };
    // The extension starts at the last dot after the last separator: "file.tar.gz" gives ".gz",
    // the dot in "dir.d\name" gives none, and ".profile" is an extension with an empty name. For a
    // network path the server and share together count as the drive, and "//srv" without a share
    // is still taken whole as the drive.
    const Case cases[] = {
        {u"C:/dir/sub/file.tar.gz", "C:", "/dir/sub/", "file.tar", ".gz"},
        {u"\\\\srv\\share\\a\\b.txt", "\\\\srv\\share", "\\a\\", "b", ".txt"},
        {u"name", "", "", "name", ""},
        {u"dir.d\\name", "", "dir.d\\", "name", ""},
        {u".profile", "", "", "", ".profile"},
        {u"C:", "C:", "", "", ""},
        {u"", "", "", "", ""},
        {u"//srv", "//srv", "", "", ""},
    };
    for (const Case& c : cases) {
        char16_t drive[PATH_COMPONENT_CHARS], dir[PATH_COMPONENT_CHARS], fname[PATH_COMPONENT_CHARS],
            ext[PATH_COMPONENT_CHARS];
        PathSplit(c.path, drive, dir, fname, ext);
        EXPECT_EQ(N(drive), c.drive) << N(c.path);
        EXPECT_EQ(N(dir), c.dir) << N(c.path);
        EXPECT_EQ(N(fname), c.fname) << N(c.path);
        EXPECT_EQ(N(ext), c.ext) << N(c.path);
    }
    // The directory part is 1 + 298 + 1 = 300 characters, more than a component buffer holds, so
    // it is cut to 255 and a terminator.
    std::u16string longDir = u"\\" + std::u16string(298, u'd') + u"\\x.y";
    char16_t dir[PATH_COMPONENT_CHARS];
    // Parts the caller does not want are passed as null and skipped.
    PathSplit(longDir.c_str(), nullptr, dir, nullptr, nullptr);
    EXPECT_EQ(std::char_traits<char16_t>::length(dir), 255u);
}

TEST(Path, MakeAndTheHelpersBuiltOnIt) {
    char16_t out[PATH_MAX_CHARS];
    PathMake(out, PATH_MAX_CHARS, u"C:", u"/dir/sub/", u"file.tar", u".gz");
    EXPECT_EQ(N(out), "C:\\dir\\sub\\file.tar.gz");
    // Missing separators are filled in: a '\' between directory and name, and a '.' before an
    // extension given without one.
    PathMake(out, PATH_MAX_CHARS, nullptr, u"dir", u"name", u"txt");
    EXPECT_EQ(N(out), "dir\\name.txt");
    // A separator that the name already starts with is not doubled.
    PathMake(out, PATH_MAX_CHARS, nullptr, u"dir", u"\\name", u"txt");
    EXPECT_EQ(N(out), "dir\\name.txt");
    PathMake(out, PATH_MAX_CHARS, u"", nullptr, u"name", nullptr);
    EXPECT_EQ(N(out), "name");
    // Eight units leave room for seven characters and the terminator, so the name and extension
    // are lost altogether.
    PathMake(out, 8, nullptr, u"directory", u"name", u"txt");  // cut and terminated
    EXPECT_EQ(N(out), "directo");

    char16_t joined[PATH_MAX_CHARS] = u"base/dir";
    // The destination may be the same buffer as the first part here, or as the second part in the
    // next call; joining must not overwrite an input before it has been read.
    PathJoin(joined, joined, u"file.bin", PATH_MAX_CHARS);
    EXPECT_EQ(N(joined), "base\\dir\\file.bin");
    char16_t name[PATH_MAX_CHARS] = u"leaf.txt";
    PathJoin(name, u"root", name, PATH_MAX_CHARS);
    EXPECT_EQ(N(name), "root\\leaf.txt");

    PathGetDirectory(out, u"C:/a/b/c.txt", PATH_MAX_CHARS);
    EXPECT_EQ(N(out), "C:\\a\\b\\");
    // A path without a directory gives an empty string, not "." or the current folder.
    PathGetDirectory(out, u"c.txt", PATH_MAX_CHARS);
    EXPECT_EQ(N(out), "");
    PathGetFileName(out, u"C:/a/b/c.txt", PATH_MAX_CHARS);
    EXPECT_EQ(N(out), "c.txt");

    char16_t ext[8];
    // The two sizes follow the order of the two buffers: first the path, then the extension. Only
    // the last extension goes, so "b.c.d" keeps ".c".
    PathRemoveExtension(out, ext, u"a/b.c.d", PATH_MAX_CHARS, 8);
    EXPECT_EQ(N(out), "a\\b.c");
    EXPECT_EQ(N(ext), ".d");
    PathSetExtension(out, u"a/b.c", u"png", PATH_MAX_CHARS);
    EXPECT_EQ(N(out), "a\\b.png");
    // The default is used only where the path has no extension: "b.c" keeps its own, while "b"
    // below gets ".png". The new extension may be given with or without its dot.
    PathSetDefaultExtension(out, u"a/b.c", u"png", PATH_MAX_CHARS);
    EXPECT_EQ(N(out), "a\\b.c");
    PathSetDefaultExtension(out, u"a/b", u".png", PATH_MAX_CHARS);
    EXPECT_EQ(N(out), "a\\b.png");
}

TEST(Path, PointersIntoAPathAndItsRoot) {
    struct Case {
        const char16_t* path;
        const char* name;
        const char* ext;
        bool relative;
        const char* pastRoot;
    };
    // A drive does not make a path absolute, a leading separator does: "C:name.txt" is relative
    // and "\x" is not. Skipping the root of a network path passes the server only, so the share
    // stays in the result, unlike in PathSplit, where the share belongs to the drive.
    const Case cases[] = {
        {u"C:\\x\\y.z", "y.z", ".z", false, "x\\y.z"},
        {u"C:name.txt", "name.txt", ".txt", true, "name.txt"},
        {u"\\x", "x", "", false, "x"},
        {u"", "", "", true, ""},
        {u"\\\\srv\\share\\f.e", "f.e", ".e", false, "share\\f.e"},
        {u"dir.v2/file", "file", "", true, "dir.v2/file"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(N(PathGetFileNamePtr(c.path)), c.name) << N(c.path);
        EXPECT_EQ(N(PathGetExtensionPtr(c.path)), c.ext) << N(c.path);
        EXPECT_EQ(PathIsRelative(c.path), c.relative) << N(c.path);
        EXPECT_EQ(N(PathSkipRoot(c.path)), c.pastRoot) << N(c.path);
    }
}

TEST(Path, CombineNormalizedClimbsWithinTheRoot) {
    struct Case {
        const char16_t* base;
        const char16_t* rel;
        unsigned chars;
        bool ok;
        const char* result;
    };
    // Components are resolved one at a time. From "C:\a\b", "..\c\.\d" drops b, adds c, ignores
    // the dot and adds d. Two ".." reach "C:\", which is still valid, but a third would leave the
    // root and fails. A second part that is itself rooted is refused instead of replacing the
    // base, and so are characters such as '?' and '<' on either side. Running out of room is no
    // failure: "C:\abc\def" in 8 units gives "C:\abc\" and true.
    const Case cases[] = {
        {u"C:\\a\\b", u"..\\c\\.\\d", 260, true, "C:\\a\\c\\d"},
        {u"C:\\a\\b", u"..\\..\\..", 260, false, ""},
        {u"C:\\a\\b", u"C:\\x", 260, false, ""},
        {u"C:\\a\\b", u"\\x", 260, false, ""},
        {u"a\\b", u"c", 260, false, ""},  // base not rooted
        {u"C:/a//b/", u"c/d", 260, true, "C:\\a\\b\\c\\d"},
        {u"\\\\srv\\share\\x", u"..\\y", 260, true, "\\\\srv\\share\\y"},
        {u"/root", u"a", 260, true, "\\root\\a"},
        {u"C:\\a", u"b?c", 260, false, ""},
        {u"C:\\a<", u"b", 260, false, ""},
        {u"C:\\a\\b", u"..\\..", 260, true, "C:\\"},
        {u"C:\\abc", u"def", 8, true, "C:\\abc\\"},  // cut to the buffer
        {u"C:\\a", u"b", 0, false, nullptr},
    };
    for (const Case& c : cases) {
        // The buffer starts with text, so an expected "" proves that a refused call cleared it.
        char16_t out[PATH_MAX_CHARS] = u"junk";
        EXPECT_EQ(PathCombineNormalized(out, c.base, c.rel, c.chars), c.ok) << N(c.base) << " + " << N(c.rel);
        // With a size of 0 there is no room even for a terminator, so the buffer's content is not
        // checked.
        if (c.result) {
            EXPECT_EQ(N(out), c.result) << N(c.base) << " + " << N(c.rel);
        }
    }
}

TEST_F(PathDeathTest, MisuseIsAnAssertion) {
    char16_t out[PATH_MAX_CHARS];
    // The drive must come without its trailing separator, as PathSplit gives it: "C:", not "C:\".
    EXPECT_ASSERTION(PathMake(out, PATH_MAX_CHARS, u"C:\\", u"d", nullptr, nullptr), "!IsSlash(path[-1])");
    // Unlike PathJoin, splitting may not write over its own input, and below, the shortened path
    // and its extension need separate buffers.
    EXPECT_ASSERTION(PathSplit(out, out, nullptr, nullptr, nullptr), "path != drive");
    EXPECT_ASSERTION(PathRemoveExtension(out, out, u"a.b", PATH_MAX_CHARS, PATH_MAX_CHARS), "dst != ext");
}
