// Install and uninstall as a user meets them: a fresh home, an install into
// a chosen folder by a real process without administrator rights, and an
// uninstall that takes away exactly what the install wrote.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Registry.h"
#include "Engine/Install/InAction.h"
#include "Engine/Install/InInt.h"
#include "Engine/Install/Install.h"
#include "tests/Engine/Install/InTestSupport.h"
#include "tests/Support/TestPlatform.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Support/TestText.h"

namespace fs = std::filesystem;

namespace {

// The installed program: a script that notes how it was started. The note
// gets its name only once it is whole, so that it is never read half written.
constexpr char PROGRAM[] =
    "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$HOME/started.part\"\nmv \"$HOME/started.part\" \"$HOME/started\"\n";

// Installs PROGRAM as argv[1].
TEST_CHILD(InstallsProgram) {
    // Code 10 sets a child that could not give up root apart from 1, an install that ran and
    // failed. The rights go before the platform starts, so that nothing after this point is done
    // as root.
    if (!InTestDropRoot())
        return 10;
    TestPlatformStartup();
    InTestInit();
    // The size leaves out the terminating zero, so the installed file equals the script's text
    // byte for byte.
    return InstallRun(PROGRAM, sizeof PROGRAM - 1, TestWide(argv[1]).c_str()) ? 0 : 1;
}

// The child gets no path: it has to find the program through what an InstallsProgram child
// recorded earlier in the same home.
TEST_CHILD(Uninstalls) {
    if (!InTestDropRoot())
        return 10;
    TestPlatformStartup();
    InTestInit();
    return InstallUninstall(0, true) ? 0 : 1;
}

// Every regular file below the folder with its content.
std::map<std::string, std::string> Files(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // Folders are passed over, so an empty folder left behind does not show when two of these
        // maps are compared. The tests ask for folders with fs::exists instead.
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = InTestRead(entry.path().string());
    }
    return files;
}

unsigned Mode(const std::string& path) {
    // A path that cannot be read gives 0, which fails a comparison with 0755 just as wrong rights
    // do. The mask drops the file type: 0100755 becomes 0755.
    struct stat info = {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The program runs as a process of its own and may still be writing when the installer's child has
// exited, so the test polls for the note before it reads it.
bool WaitForFile(const std::string& path) {
    // The limit is a safety net only: the started script writes its note at once.
    return TestWaitUntil([&] { return fs::exists(path); }, 30000);
}

class InstallTest : public testing::Test {
protected:
    void SetUp() override {
        // What the user had before: another program's entries and defaults,
        // and a desktop with a file on it.
        InTestWrite(m_user.Applications() + "/other.desktop", "[Desktop Entry]\nType=Application\nName=Other\n");
        // The defaults group stands last here, so the installer's line has to land at the very end
        // of the file and leave the associations above it alone.
        InTestWrite(m_user.Home() + "/.config/mimeapps.list",
                    "[Added Associations]\ntext/plain=other.desktop;\n\n[Default Applications]\n"
                    "text/html=other.desktop\n");
        InTestWrite(m_user.Home() + "/Desktop/notes.txt", "mine");
        // The space and the dollar sign both need care in the entry's Exec line. The folder lies
        // beside the home, not in it, and does not exist yet: the install has to make it and its
        // parent.
        m_folder = m_user.Root() + "/games/Vorlane 2 $Test";
        m_program = m_folder + "/Vl2China";
    }

    // It is built before SetUp runs, so HOME and the XDG folders already point into the temporary
    // folder there. They get their old values back when the fixture goes.
    CInTestUser m_user;
    std::string m_folder;
    std::string m_program;
};

TEST_F(InstallTest, InstallWritesTheProgramSettingsAndEntriesAndUninstallRemovesExactlyThose) {
    // The snapshot takes in the whole temporary root, since the program goes outside the home.
    auto before = Files(m_user.Root());
    before.erase("stdin");
    ASSERT_EQ(m_user.RunChild("InstallsProgram", {m_program}), 0);

    EXPECT_EQ(InTestRead(m_program), PROGRAM);
    EXPECT_EQ(Mode(m_program), 0755u);
    // The installed copy was started with the installer's own arguments.
    ASSERT_TRUE(WaitForFile(m_user.Home() + "/started"));
    // The script prints each argument on a line of its own. The installer's child was called with
    // three (the child marker, its name and the program's path), so the note has three lines.
    EXPECT_EQ(InTestRead(m_user.Home() + "/started"), std::string(TEST_CHILD_ARGUMENT) + "\nInstallsProgram\n" +
                                                          m_program + "\n");

    // The settings record the install for this user only.
    InTestInit();
    char16_t text[REG_TEXT_CHARS];
    // The test reads in its own process what the child wrote, which shows that the values reached
    // the disk and were not just held in the child's memory.
    ASSERT_TRUE(RegReadString(REG_ROOT_USER, u"Software\\Tolmerin\\Vorlane 2", u"Path", REG_TEXT_CHARS, text));
    EXPECT_EQ(TestNarrow(text), m_program);
    ASSERT_TRUE(RegReadString(REG_ROOT_USER, u"Software\\Uninstall\\Vorlane 2", u"UninstallString", REG_TEXT_CHARS,
                              text));
    // Without the quotes, a reader that splits the command at spaces would take the part up to
    // "/games/Vorlane" for the program.
    EXPECT_EQ(TestNarrow(text), "\"" + m_program + "\" -uninstall");
    EXPECT_TRUE(RegReadString(REG_ROOT_USER, u"Software\\Uninstall\\Vorlane 2", u"Publisher", REG_TEXT_CHARS, text));
    EXPECT_EQ(TestNarrow(text), "Tolmerin Publishing");

    // The menu entry, the two web links and the address handler; the
    // program's path is quoted and escaped as the entry format asks.
    const std::string menu = InTestRead(m_user.Applications() + "/vl2china.desktop");
    // The file holds two backslashes before the dollar sign: quoting the argument puts one there,
    // and escaping the entry's string value doubles it.
    const std::string exec = "Exec=\"" + m_user.Root() + "/games/Vorlane 2 \\\\$Test/Vl2China\"\n";
    EXPECT_NE(menu.find("Type=Application\n"), std::string::npos) << menu;
    EXPECT_NE(menu.find(exec), std::string::npos) << menu;
    // Path is a plain value and not a command line, so the folder stands there without quotes and
    // with its dollar sign unescaped.
    EXPECT_NE(menu.find("Path=" + m_folder + "\n"), std::string::npos) << menu;
    EXPECT_NE(InTestRead(m_user.Applications() + "/vl2china-website.desktop").find("URL=https://www.example.com/\n"),
              std::string::npos);
    EXPECT_NE(InTestRead(m_user.Applications() + "/vl2china-support.desktop")
                  .find("URL=https://support.example.com/\n"),
              std::string::npos);
    const std::string handler = InTestRead(m_user.Applications() + "/vl2china-url.desktop");
    EXPECT_NE(handler.find("MimeType=x-scheme-handler/vl2china;\n"), std::string::npos) << handler;
    // The field code stays outside the quotes, where the desktop replaces it with the address that
    // was opened.
    EXPECT_NE(handler.find("/Vl2China\" %u\n"), std::string::npos) << handler;
    // The whole file is compared, so a lost or reordered line of the other program would fail here
    // as well as a missing handler.
    EXPECT_EQ(InTestRead(m_user.Home() + "/.config/mimeapps.list"),
              "[Added Associations]\ntext/plain=other.desktop;\n\n[Default Applications]\n"
              "text/html=other.desktop\nx-scheme-handler/vl2china=vl2china-url.desktop\n");
    EXPECT_EQ(InTestRead(m_user.Home() + "/Desktop/vl2china.desktop"), menu);
    EXPECT_EQ(Mode(m_user.Home() + "/Desktop/vl2china.desktop"), 0755u);
    // Nothing was written for every user.
    EXPECT_FALSE(RegKeyExists(REG_ROOT_MACHINE, u"Software\\Tolmerin\\Vorlane 2"));

    ASSERT_EQ(m_user.RunChild("Uninstalls"), 0);
    // The uninstall ran in a new process, so it could use only what the install had left on disk.
    // The three names taken out next come from running the program and the children.
    auto after = Files(m_user.Root());
    for (const char* run : {"home/started", "stdin", "stdout"})
        after.erase(run);
    // The settings files stay, without anything of the install in them.
    for (const std::string& store : {std::string("home/.config/Vorlane 2/settings.reg"),
                                     std::string("home/.config/Vorlane 2/settings.reg.lock")}) {
        // The search text ends in a bracket, so it finds a bracketed name that ends in the
        // product's and passes over a bare mention of it.
        EXPECT_EQ(after[store].find("Vorlane 2]"), std::string::npos) << after[store];
        after.erase(store);
    }
    // Equality works both ways: it catches a file that the uninstall left behind and one of the
    // user's that it removed or changed. Folders are not in the maps, so they are checked
    // separately below.
    EXPECT_EQ(after, before);
    EXPECT_FALSE(fs::exists(m_folder));
    EXPECT_TRUE(fs::exists(m_user.Applications()));
    // The key above the product's own must be gone too, as nothing else is left in it.
    EXPECT_FALSE(RegKeyExists(REG_ROOT_USER, u"Software\\Tolmerin"));
    InstallShutdown();
}

// Product files and the player's files share the same folders here, so the uninstall has to tell
// them apart one by one and may remove a folder only once it is empty.
TEST_F(InstallTest, UninstallLeavesThePlayersFilesAndTheFolderThatHoldsThem) {
    ASSERT_EQ(m_user.RunChild("InstallsProgram", {m_program}), 0);
    // The product's files, a moved-aside copy, a chunked archive store and
    // the disc copy's marker; beside them the player's own files.
    for (const char* product : {"Vl2China.000", "Vl2China.tmp", "copyTmp", "Vl2.dat/Lock.dat", "Vl2.dat/1-2-3/7.dat"})
        InTestWrite(m_folder + "/" + product, "x");
    // This file lies inside a folder of the archive store; deleting Vl2.dat as a whole would take
    // it along.
    InTestWrite(m_folder + "/Vl2.dat/1-2-3/notes.txt", "mine");
    InTestWrite(m_folder + "/screens/shot.png", "mine");
    InTestWrite(m_folder + "/readme.txt", "mine");

    ASSERT_EQ(m_user.RunChild("Uninstalls"), 0);
    // The exact map shows two things at once: the three files of the player are untouched, and the
    // program and the five product files are gone, even the one beside notes.txt.
    EXPECT_EQ(Files(m_folder), (std::map<std::string, std::string>{
                                   {"Vl2.dat/1-2-3/notes.txt", "mine"},
                                   {"readme.txt", "mine"},
                                   {"screens/shot.png", "mine"},
                               }));
}

// The previous test expects Vl2China.000 to be removed from a folder of the product's own. In the
// home folder, which is protected, the same name is left alone and just the recorded program goes.
TEST_F(InstallTest, UninstallOfAProgramRecordedInTheHomeFolderEmptiesNothingButTheProgram) {
    const std::string program = m_user.Home() + "/Vl2China";
    ASSERT_EQ(m_user.RunChild("InstallsProgram", {program}), 0);
    InTestWrite(m_user.Home() + "/Vl2.dat", "not the product's: it lies in the home folder");
    InTestWrite(m_user.Home() + "/Vl2China.000", "mine");

    ASSERT_EQ(m_user.RunChild("Uninstalls"), 0);
    EXPECT_FALSE(fs::exists(program));
    EXPECT_TRUE(fs::exists(m_user.Home() + "/Vl2.dat"));
    EXPECT_TRUE(fs::exists(m_user.Home() + "/Vl2China.000"));
    EXPECT_TRUE(fs::exists(m_user.Home()));
}

TEST(InstallFolders, HomeRootAndSystemFoldersAreProtected) {
    // The expected answers depend on HOME, so the test user has to exist before the cases are
    // built. It makes neither a Desktop nor a .local/share folder, so those must be protected
    // without being there.
    CInTestUser user;
    struct Case {
        std::string folder;
        bool isProtected;
    };
    // Protection reaches down from a system folder such as /usr, but not from the home: a games
    // folder below it is a fair place to install. A slash at the end must not change the answer.
    const Case cases[] = {
        {"/", true},
        {"/usr", true},
        {"/usr/local/share/applications", true},
        {"/etc/", true},
        {user.Home(), true},
        {user.Home() + "/", true},
        {user.Root(), true},  // above the home folder
        {user.Home() + "/.local/share", true},
        {user.Home() + "/.local/share/applications", true},
        {user.Home() + "/Desktop", true},
        {user.Home() + "/Games/Vorlane 2", false},
        {"/opt/Vorlane 2", false},
    };
    for (const Case& test : cases)
        EXPECT_EQ(InstallIsProtectedFolder(TestWide(test.folder).c_str()), test.isProtected) << test.folder;
}

TEST(InstallDesktopEntries, ExecQuotesAndEscapesTheProgramPath) {
    struct Case {
        const char* program;
        const char* exec;
    };
    // Two rules apply in turn. Quoting puts a backslash before a quote, dollar sign, backquote or
    // backslash, then the string value doubles every backslash: a quote gets two before it, and
    // one backslash in the path ends up as four. A percent sign is doubled because a single one
    // starts a field code.
    const Case cases[] = {
        {"/opt/Vorlane 2/Vl2China", "\"/opt/Vorlane 2/Vl2China\""},
        {"/a\"b", "\"/a\\\\\"b\""},
        {"/a$b`c", "\"/a\\\\$b\\\\`c\""},
        {"/a\\b", "\"/a\\\\\\\\b\""},
        {"/100%/x", "\"/100%%/x\""},
    };
    for (const Case& test : cases) {
        TString<char> exec;
        InDesktopExec(TestWide(test.program).c_str(), nullptr, &exec);
        EXPECT_STREQ(exec.Str(), test.exec) << test.program;
    }
    TString<char> withCode;
    // The code is added after the closing quote and its percent sign is not doubled, unlike one in
    // the path.
    InDesktopExec(u"/x", "%u", &withCode);
    EXPECT_STREQ(withCode.Str(), "\"/x\" %u");
}

TEST(InstallDesktopEntries, TheSchemeDefaultIsTakenBackOnlyWhileItIsOurs) {
    CTestTempFolder folder;
    const std::string file = folder.Path() + "/mimeapps.list";
    const std::u16string wide = TestWide(file);
    // The defaults group comes first here, so the new line belongs in the middle of the file,
    // before the blank line and the next group.
    const std::string original = "[Default Applications]\ntext/html=other.desktop\n\n[Added Associations]\nx=y;\n";
    InTestWrite(file, original);
    ASSERT_TRUE(InMimeDefaultSet(wide.c_str(), "x-scheme-handler/vl2china", "vl2china-url.desktop"));
    EXPECT_EQ(InTestRead(file), "[Default Applications]\ntext/html=other.desktop\n"
                                "x-scheme-handler/vl2china=vl2china-url.desktop\n\n[Added Associations]\nx=y;\n");
    ASSERT_TRUE(InMimeDefaultRemove(wide.c_str(), "x-scheme-handler/vl2china", "vl2china-url.desktop"));
    // Setting and removing must cancel out to the byte, blank line included.
    EXPECT_EQ(InTestRead(file), original);

    // Another program took the scheme over meanwhile: its line stays.
    ASSERT_TRUE(InMimeDefaultSet(wide.c_str(), "x-scheme-handler/vl2china", "vl2china-url.desktop"));
    ASSERT_TRUE(InMimeDefaultSet(wide.c_str(), "x-scheme-handler/vl2china", "other.desktop"));
    // The call names both the scheme and the entry, and a line must match both to be removed. Here
    // the scheme matches but the entry is another program's.
    ASSERT_TRUE(InMimeDefaultRemove(wide.c_str(), "x-scheme-handler/vl2china", "vl2china-url.desktop"));
    EXPECT_NE(InTestRead(file).find("x-scheme-handler/vl2china=other.desktop\n"), std::string::npos);
    // No file: nothing to take back, and none is made.
    fs::remove(file);
    // Having nothing to do counts as success, so an uninstall does not fail for a user without
    // this file.
    EXPECT_TRUE(InMimeDefaultRemove(wide.c_str(), "x-scheme-handler/vl2china", "vl2china-url.desktop"));
    EXPECT_FALSE(fs::exists(file));
}

// An action that notes its Do and Undo in a shared journal.
class CJournalAction : public CInstallAction {
public:
    // The journal is borrowed, so it must outlive the action.
    CJournalAction(uint32_t flags, char name, bool succeeds, std::string* journal)
        : CInstallAction(flags), m_name(name), m_succeeds(succeeds), m_journal(journal) {}
    // The note is made even when the step is set to fail, so the journal tells a step that ran and
    // failed from one that was skipped.
    bool Do() override {
        *m_journal += std::string("+") + m_name;
        return m_succeeds;
    }
    void Undo() override { *m_journal += std::string("-") + m_name; }

private:
    char m_name;
    bool m_succeeds;
    std::string* m_journal;
};

// The first scoped step to succeed settles the scope, and steps of the other scope are skipped
// from then on; steps without a scope run either way. In the first case b fails before any scope
// is chosen, which is no failure of the install: c then settles on the user, d is skipped and e
// runs.
TEST(InstallActions, TheScopeRuleChoosesOneScopeAndAFailureUndoesInReverse) {
    struct Step {
        uint32_t flags;
        bool succeeds;
    };
    constexpr uint32_t M = INSTALL_ACTION_MACHINE, U = INSTALL_ACTION_USER, O = INSTALL_ACTION_OPTIONAL;
    struct Case {
        const char* what;
        std::vector<Step> steps;
        bool result;
        const char* journal;
    };
    const Case cases[] = {
        {"no rights for every user: the user's steps run", {{0, true}, {M, false}, {U, true}, {M, true}, {U, true}},
         true, "+a+b+c+e"},
        {"rights for every user: the user's steps are skipped", {{M, true}, {U, true}, {M, true}}, true, "+a+c"},
        {"a required step fails: the steps before it are undone, it too",
         {{0, true}, {U, true}, {M, true}, {0, false}, {U, true}}, false, "+a+b+d-d-b-a"},
        {"an optional step may fail", {{U, true}, {U | O, false}, {0, true}}, true, "+a+b+c"},
        {"a scoped step fails after the scope is chosen", {{U, true}, {U, false}, {U, true}}, false, "+a+b-b-a"},
    };
    for (const Case& test : cases) {
        // The journal is declared before the list, so it is still there when the list and its
        // actions go.
        std::string journal;
        InstallActionList list;
        char name = 'a';
        // Letters are given to every step in table order, also to those that will be skipped. In
        // "+a+b+d-d-b-a" the missing c is the skipped step, and e was never reached.
        for (const Step& step : test.steps)
            list.Add(MemNew<CJournalAction>(MemCategoryGetInstall(), step.flags, name++, step.succeeds, &journal));
        EXPECT_EQ(InstallActionsRun(&list), test.result) << test.what;
        EXPECT_EQ(journal, test.journal) << test.what;
        // The run empties the list whether it succeeds or fails, so no action is left to run or
        // undo a second time.
        EXPECT_EQ(list.Count(), 0u);
    }
}

}  // namespace
