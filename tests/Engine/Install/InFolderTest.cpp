// Choosing and checking the installation folder: the picker the program
// draws, the folder checks with their messages, the space text and the copy
// of the running program into a private temporary folder.

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Engine/Install/InFolder.h"
#include "Engine/Install/InFolderPicker.h"
#include "Engine/Install/Install.h"
#include "tests/Engine/Install/InTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestDisplay.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Support/TestText.h"

namespace fs = std::filesystem;

namespace {

// Runs the folder code against a real temporary folder that each test fills for itself. The picker
// is driven through OnCommand, with the numbers its buttons and rows have, and is then asked for
// its shown folder, location and subfolders. The checks and the program copy are called directly
// on UTF-16 paths, which TestWide and TestNarrow convert, and refusals are read from the captured
// log. What a check leaves on disk matters as much as its answer, so several tests look for
// leftovers.
class InstallFolderTest : public testing::Test {
protected:
    void SetUp() override {
        TestPlatformStartup();
        InstallShutdown();
        InTestInit();
    }
    void TearDown() override { InstallShutdown(); }

    CTestOffscreen m_display;
    CTestTempFolder m_root;
};

std::vector<std::string> Narrow(const TArray<TString<char16_t>>& names) {
    std::vector<std::string> out;
    for (const TString<char16_t>& name : names)
        out.push_back(TestNarrow(name.Str()));
    return out;
}

TEST_F(InstallFolderTest, ThePickerStepsThroughFoldersAndTakesTheLocationOnlyWhenItIsUsable) {
    const std::string top = m_root.Path() + "/top";
    for (const char* folder : {"b", "C", "a", ".hidden"})
        fs::create_directories(top + "/" + folder);
    InTestWrite(top + "/file", "not a folder");

    // A location that does not exist yet shows its nearest existing folder.
    CInFolderPicker picker(TestWide(top + "/new/Vorlane 2").c_str(), 0);
    EXPECT_EQ(TestNarrow(picker.GetShownFolder()), top);
    EXPECT_EQ(TestNarrow(picker.GetLocation()), top + "/new/Vorlane 2");
    // The order ignores case, as C would come first by character value. The hidden folder and the
    // plain file are left out.
    EXPECT_EQ(Narrow(picker.GetSubfolders()), (std::vector<std::string>{"a", "b", "C"}));

    // The second row of the sorted list is b. Choosing it replaces the folder part of the location
    // and keeps the last name, while the missing folder "new" is dropped.
    picker.OnCommand(IN_PICKER_FIRST_ROW + 1);
    EXPECT_EQ(TestNarrow(picker.GetShownFolder()), top + "/b");
    EXPECT_EQ(TestNarrow(picker.GetLocation()), top + "/b/Vorlane 2");
    EXPECT_EQ(picker.GetSubfolders().Count(), 0u);
    // b has no subfolders, so this row has nothing behind it and the command must change nothing.
    picker.OnCommand(IN_PICKER_FIRST_ROW + 5);  // an empty row
    EXPECT_EQ(TestNarrow(picker.GetShownFolder()), top + "/b");
    picker.OnCommand(IN_PICKER_UP);
    EXPECT_EQ(TestNarrow(picker.GetShownFolder()), top);
    EXPECT_EQ(TestNarrow(picker.GetLocation()), top + "/Vorlane 2");

    // OK checks the location and leaves nothing of the check behind.
    picker.OnCommand(IN_PICKER_OK);
    EXPECT_TRUE(picker.IsAccepted());
    EXPECT_TRUE(picker.IsDone());
    EXPECT_EQ(TestNarrow(picker.GetLocation()), top + "/Vorlane 2");
    EXPECT_FALSE(fs::exists(top + "/Vorlane 2"));
}

TEST_F(InstallFolderTest, ManySubfoldersArePaged) {
    for (int i = 0; i < 15; ++i) {
        char name[16];  // "f" and any int
        // Two digits make the sorted order the numeric one; unpadded, f10 would come before f2.
        std::snprintf(name, sizeof name, "f%02d", i);
        fs::create_directories(m_root.Path() + "/" + name);
    }
    CInFolderPicker picker(TestWide(m_root.Path()).c_str(), 0);
    ASSERT_EQ(picker.GetSubfolders().Count(), 15u);
    picker.OnCommand(IN_PICKER_NEXT);
    EXPECT_EQ(picker.GetFirstRow(), IN_PICKER_ROWS);
    // The second page already reaches the end of the list, so another step stays there.
    picker.OnCommand(IN_PICKER_NEXT);
    EXPECT_EQ(picker.GetFirstRow(), IN_PICKER_ROWS);
    // Rows count from the page's first entry: row 2 gives f14, the fifteenth folder, as the page
    // starts at entry 12.
    picker.OnCommand(IN_PICKER_FIRST_ROW + 2);
    EXPECT_EQ(TestNarrow(picker.GetShownFolder()), m_root.Path() + "/f14");
    picker.OnCommand(IN_PICKER_UP);
    // Changing folders starts the list at its first page again.
    EXPECT_EQ(picker.GetFirstRow(), 0u);
}

TEST_F(InstallFolderTest, UnusableFoldersAreRefusedWithTheirReasonBeforeAnythingIsMade) {
    InTestWrite(m_root.Path() + "/file", "x");
    struct Case {
        std::string path;
        const char* reason;  // the start of the message
        unsigned code;
    };
    // The long path is built to exactly 213 characters whatever the temporary folder's length: the
    // root, one slash, and x for the rest. That is one more than the 212 accepted further down.
    const Case cases[] = {
        {"", "Invalid folder name", ENOENT},
        {m_root.Path() + "/" + std::string(213 - m_root.Path().size() - 1, 'x'), "Error: unable to create folder.",
         ENAMETOOLONG},
        {m_root.Path() + "/file", "Error: unable to create folder.", ENOTDIR},
    };
    for (const Case& test : cases) {
        ASSERT_TRUE(test.path.empty() || test.path.size() == 213 || test.code != ENAMETOOLONG);
        CLogCapture log;
        char16_t path[4096];
        StrCopy(path, TestWide(test.path).c_str(), 4096);
        EXPECT_FALSE(InFolderValidate(0, 4096, path)) << test.path;
        std::string all;
        for (const std::string& line : CLogCapture::Take())
            all += line + "\n";
        EXPECT_NE(all.find(test.reason), std::string::npos) << all;
        // The message carries the errno value in brackets, which tells apart the two cases that
        // share a text.
        EXPECT_NE(all.find("(" + std::to_string(test.code) + ")"), std::string::npos) << all;
    }
    // The one entry is the file written above, so no refused path left a folder behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_root.Path()), fs::directory_iterator{}), 1);

    // 212 characters are taken; the folders made for the check go again.
    const std::string fits = m_root.Path() + "/a/" + std::string(212 - m_root.Path().size() - 3, 'y');
    char16_t path[4096];
    StrCopy(path, TestWide(fits).c_str(), 4096);
    // Two levels are missing here, a and the long name below it, so the check has to remove both
    // again.
    EXPECT_TRUE(InFolderValidate(0, 4096, path));
    EXPECT_EQ(TestNarrow(path), fits);
    EXPECT_FALSE(fs::exists(m_root.Path() + "/a"));
}

TEST_F(InstallFolderTest, TheSpaceTextNamesWhatIsNeededAndWhatIsFree) {
    char16_t text[1024] = u"";
    // A need of 0 bytes fits on any volume.
    EXPECT_TRUE(InFolderCheckSpace(TestWide(m_root.Path()).c_str(), text, 0, 1024));
    // More than any disk here holds: 2^50 bytes are 1073741824 whole MiB,
    // shown in thousands.
    EXPECT_FALSE(InFolderCheckSpace(TestWide(m_root.Path()).c_str(), text, 1ull << 50, 1024));
    unsigned required = 0, available = 0;
    char unit[8] = {};
    ASSERT_EQ(std::sscanf(TestNarrow(text).c_str(), "Required:  %u GB\nAvailable: %u %7s", &required, &available, unit),
              3)
        << TestNarrow(text);
    // The division drops the remainder: 1073741824 / 1000 is shown as 1073741.
    EXPECT_EQ(required, 1073741824u / 1000);
    struct statvfs volume = {};
    ASSERT_EQ(statvfs(m_root.Path().c_str(), &volume), 0);
    // The cast comes first so that the product is formed in 64 bits; the shift then applies to the
    // whole product and gives MiB.
    const uint64_t freeMiB = uint64_t{volume.f_bavail} * volume.f_frsize >> 20;
    // The unit changes at 1000 MiB, not at 1024.
    EXPECT_EQ(std::string(unit), freeMiB >= 1000 ? "GB" : "MB");
}

TEST_F(InstallFolderTest, TheCopyOfTheProgramGoesIntoAPrivateFolderOfItsOwn) {
    CTestEnvironment env;
    // Makes the test's own folder the temporary folder, so the planted file lies where the copy
    // might look.
    env.Set("TMPDIR", m_root.Path().c_str());
    // What another user could have placed under the old fixed name is never used.
    InTestWrite(m_root.Path() + "/Vl2China", "planted");
    char16_t copy[4096];
    ASSERT_TRUE(InFolderCopySelfToTemp(4096, copy));
    const fs::path path = TestNarrow(copy);
    EXPECT_EQ(path.filename(), "Vl2China");
    // The copy must sit in a folder other than the temporary folder itself, because the file there
    // has the same name.
    EXPECT_NE(path.parent_path(), fs::path(m_root.Path()));
    struct stat info = {};
    ASSERT_EQ(stat(path.parent_path().c_str(), &info), 0);
    // The mask drops the file type bits; 0700 leaves access to the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(InTestRead(path.string()), InTestRead(TestProgramPath()));
    // The planted file must be neither used nor overwritten.
    EXPECT_EQ(InTestRead(m_root.Path() + "/Vl2China"), "planted");
}

}  // namespace
