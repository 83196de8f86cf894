// The launcher's archive copy and verify dialogs, GBK texts and text bitmaps.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Engine/Dialog/DialogLaunch.h"
#include "Engine/Window/Win.h"
#include "tests/Support/TestDisplay.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Support/TestTempFolder.h"

namespace {

// Archive copying, the verify progress dialog, GBK conversion and text bitmaps are checked here,
// the dialogs on an offscreen display. The fixture sets up a temporary folder with a "medium"
// subfolder as the copy source, and the tests judge a copy by the files it leaves. Open windows
// are counted to see that a dialog appears and goes away again. The text tests need neither
// display nor folder and use no fixture.
class DialogLaunch : public testing::Test {
protected:
    void SetUp() override {
        TestPlatformStartup();
        std::filesystem::create_directory(m_folder.Path() + "/medium");
        m_archive = m_folder.Wide("Vl2.dat");
        m_medium = m_folder.Wide("medium");
    }
    void WriteSource(size_t bytes) {
        std::ofstream(m_folder.Path() + "/medium/Vl2.dat", std::ios::binary) << std::string(bytes, 'a');
    }
    bool Exists(const char* name) { return std::filesystem::exists(m_folder.Path() + "/" + name); }

    CTestOffscreen m_display;
    CTestTempFolder m_folder;
    std::u16string m_archive;
    std::u16string m_medium;
};

TEST_F(DialogLaunch, TheArchiveIsCopiedOnceAndMarked) {
    WriteSource(300000);
    EXPECT_TRUE(DatCopyFromMedia(m_archive.c_str(), m_medium.c_str(), u"Vl2"));
    ASSERT_TRUE(Exists("Vl2.dat"));
    EXPECT_EQ(std::filesystem::file_size(m_folder.Path() + "/Vl2.dat"), 300000u) << "the last progress call keeps the copy";
    EXPECT_TRUE(Exists("Vl2.cop"));
    EXPECT_EQ(WinCountWindows(), 0u);
    // With the marker the medium is never read again.
    std::filesystem::remove(m_folder.Path() + "/Vl2.dat");
    // The archive is gone, yet the call succeeds and copies nothing: the .cop marker alone
    // decides.
    EXPECT_TRUE(DatCopyFromMedia(m_archive.c_str(), m_medium.c_str(), u"Vl2"));
    EXPECT_FALSE(Exists("Vl2.dat"));
}

TEST_F(DialogLaunch, NothingIsCopiedWithoutASourceOrOntoItself) {
    // Having nothing to copy counts as success: first there is no medium path, then a medium
    // without the file. Neither leaves a marker that would block a later copy.
    EXPECT_TRUE(DatCopyFromMedia(m_archive.c_str(), u"", u"Vl2"));
    EXPECT_TRUE(DatCopyFromMedia(m_archive.c_str(), m_medium.c_str(), u"Vl2"));
    WriteSource(10);
    // Source and target are the same file here, so copying could overwrite what it reads.
    const std::u16string self = m_folder.Wide("medium/Vl2.dat");
    EXPECT_TRUE(DatCopyFromMedia(self.c_str(), m_medium.c_str(), u"Vl2"));
    EXPECT_FALSE(Exists("medium/Vl2.cop"));
    EXPECT_FALSE(Exists("Vl2.cop"));
}

TEST_F(DialogLaunch, TheVerifyDialogOpensMovesAndCloses) {
    VerifyProgress(0, 10);
    EXPECT_EQ(WinCountWindows(), 1u);
    VerifyProgress(5, 10);
    VerifyProgress(10, 10);
    EXPECT_EQ(WinCountWindows(), 0u);
    // A first call that is already complete opens no window.
    VerifyProgress(1, 1);
    EXPECT_EQ(WinCountWindows(), 0u);
}

TEST_F(DialogLaunch, AVerifyWithNoTotalYetShowsItsDialogWithoutABar) {
    // A total of 0 must not be divided by. The dialog still opens at 3 of 0 and closes once done
    // equals the total, at 0 of 0.
    VerifyProgress(3, 0);
    EXPECT_EQ(WinCountWindows(), 1u);
    VerifyProgress(0, 0);
    EXPECT_EQ(WinCountWindows(), 0u);
}

// A pair outside the accepted ranges, such as A7 A1, and a lead byte at the end of the text become
// one character per byte with the same value.
TEST(DialogLaunchText, GbkPairsAreTakenOnlyForTheirCharacterRanges) {
    const struct {
        const char* in;
        std::u16string out;
    } cases[] = {
        {"abc", u"abc"},
        {"\xd6\xd0\xce\xc4", u"\u4e2d\u6587"},
        {"\xa3\xc1", u"\uff21"},
        {"\xa1\xad", u"\u2026"},
        {"\xa7\xa1", std::u16string{u'\xa7', u'\xa1'}},
        {"a\xd6", std::u16string{u'a', u'\xd6'}},
    };
    for (const auto& c : cases) {
        TString<char16_t> out;
        ASSERT_TRUE(GbkToWide(c.in, &out));
        EXPECT_EQ(std::u16string(out.Str()), c.out) << c.in;
    }
    const std::string longest(1024, 'x');
    TString<char16_t> out;
    EXPECT_TRUE(GbkToWide(longest.c_str(), &out));
    // 1024 bytes is the longest text taken. One more fails and also empties the output, which
    // still held the previous result.
    EXPECT_FALSE(GbkToWide((longest + "x").c_str(), &out));
    EXPECT_EQ(out.Length(), 0u);
}

TEST(DialogLaunchText, TextBitmapsCarryTheColourScaledByCoverage) {
    LaunchBitmap bitmap;
    ASSERT_TRUE(TextBitmap("Ready", 15, false, 0x0000FF, &bitmap));
    ASSERT_GT(bitmap.width, 0);
    ASSERT_EQ(bitmap.pixels.Count(), static_cast<unsigned>(bitmap.width * bitmap.height));
    bool full = false;
    for (uint32_t pixel : bitmap.pixels) {
        const uint32_t c = pixel >> 24;
        // The colour is given with red in its low byte, while the pixel holds red in bits 16 to 23
        // under the coverage. Scaling divides by 256, so full coverage 255 gives 255 * 255 / 256 =
        // 254.
        EXPECT_EQ((pixel >> 16) & 0xFF, c * 255 / 256);
        EXPECT_EQ(pixel & 0xFFFF, 0u);
        full = full || c == 255;
    }
    // At least one pixel must be fully covered; a blank bitmap would pass the checks in the loop.
    EXPECT_TRUE(full);
    EXPECT_FALSE(TextBitmap("", 15, false, 0x0000FF, &bitmap));
}

}  // namespace
