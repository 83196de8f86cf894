/*
 * Checks how the art and tools roots are found from environment variables, how the result is
 * cached, and how paths are joined to the root or stripped of it. The first lookup fixes the
 * answer until ArtRootReset, so the fixture clears the variables and resets before and after each
 * test, and a test sets its variables before it asks.
 */
#include "Services/ArtRoot/ArtRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class ArtRoot : public testing::Test {
protected:
    void SetUp() override {
        unsetenv("ArtRoot");
        unsetenv("ArtRoot2");
        unsetenv("ToolsRoot");
        ArtRootReset();
    }
    void TearDown() override { SetUp(); }
};

std::u16string S(const char16_t* text) { return text; }

}  // namespace

TEST_F(ArtRoot, Resolution) {
    EXPECT_EQ(S(ArtRootGet()), u"R:\\");
    EXPECT_EQ(S(ToolsRootGet()), u"R:\\Tools\\");

    ArtRootReset();
    setenv("ArtRoot2", "/src", 1);
    EXPECT_EQ(S(ArtRootGet()), u"/src\\");
    // Without ToolsRoot the tools directory hangs below the art root.
    EXPECT_EQ(S(ToolsRootGet()), u"/src\\Tools\\");

    ArtRootReset();
    setenv("ArtRoot", "/data/art/", 1);
    setenv("ToolsRoot", "/opt/tools", 1);
    EXPECT_EQ(S(ArtRootGet()), u"/data/art/");
    EXPECT_EQ(S(ToolsRootGet()), u"/opt/tools\\");
    // Cached: a later change of the environment is not seen.
    setenv("ArtRoot", "/elsewhere", 1);
    EXPECT_EQ(S(ArtRootGet()), u"/data/art/");
    char16_t path[64];
    ArtRootMakePath(u"maps\\a.png", 64, path);
    EXPECT_EQ(S(path), u"\\data\\art\\maps\\a.png");
}

TEST_F(ArtRoot, StripsOnlyALeadingRoot) {
    setenv("ArtRoot", "/data/art", 1);
    char16_t out[64] = u"untouched";
    ArtRootStripPath(u"/DATA/art\\maps\\a.png", 64, out);
    EXPECT_EQ(S(out), u"maps\\a.png");
    ArtRootStripPath(u"/backup/data/art/maps/a.png", 64, out);
    EXPECT_EQ(S(out), u"/backup/data/art/maps/a.png");
    // The text begins with the root, but no separator follows it, so nothing is stripped.
    ArtRootStripPath(u"/data/artwork.png", 64, out);
    EXPECT_EQ(S(out), u"/data/artwork.png");
    char16_t small[8] = u"kept";
    // The path has 11 characters and the buffer room for 8: the output is left alone, although the
    // stripped "x" would fit.
    ArtRootStripPath(u"/data/art/x", 8, small);
    EXPECT_EQ(S(small), u"kept");
}
