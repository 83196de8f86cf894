/*
 * Checks the environment calls against the state of the real process: its command line, current
 * folder, variables, standard folders and names. CEnvVar puts back the variables a test changes,
 * and EnvTest adds the data home of TestDataHome, whose m_root the expected folder paths are built
 * from. Clearing a secret is checked in a second process: the parent sets three variables in a
 * fixed order, spawns the child, and reads the verdict from its exit code. The current folder and
 * the variables belong to the whole process, so a test that changes them must restore them for the
 * tests that follow.
 */
#include "Core/Platform/Common/Env.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Process.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestChild.h"
#include "tests/Support/TestSanitizer.h"
#include "tests/Support/TestDataHome.h"
#include "tests/Support/TestText.h"

namespace {

std::string Cwd() {
    char path[ENV_MAX_PATH];
    return getcwd(path, sizeof path) ? path : "";
}

// The zeroed struct makes a path that cannot be read give mode 0, which fails a comparison with
// 0700 instead of comparing garbage.
unsigned ModeOf(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 0777;
}

// Restores an environment variable when the test ends.
class CEnvVar {
public:
    // Keeps the name as a pointer, so it must outlive the object; the tests pass literals. An
    // unset variable is remembered apart from an empty one, because the destructor has to unset
    // the first and set the second.
    explicit CEnvVar(const char* name) : m_name(name) {
        const char* value = getenv(name);
        m_had = value != nullptr;
        if (m_had)
            m_value = value;
    }
    ~CEnvVar() {
        if (m_had)
            setenv(m_name, m_value.c_str(), 1);
        else
            unsetenv(m_name);
    }
    void Set(const char* value) { setenv(m_name, value, 1); }
    void Unset() { unsetenv(m_name); }

private:
    const char* m_name;
    bool m_had;
    std::string m_value;
};

class EnvTest : public TestDataHome {};

using EnvDeathTest = EnvTest;

}  // namespace

TEST(Env, CommandLineWithoutTheProgramName) {
    struct Case {
        const char16_t* line;
        const char* arguments;
    };
    // The program name ends at its closing quote or, unquoted, at the first blank, and the blanks
    // after it are dropped. A quote that is never closed takes the whole line as the name, so no
    // arguments are left.
    const Case cases[] = {
        {u"\"C:\\Program Files\\Vl2.exe\"   -arg", "-arg"},
        {u"Vl2.exe\t-a -b", "-a -b"},
        {u"Vl2.exe", ""},
        {u"\"unclosed quote", ""},
        {u"", ""},
    };
    for (const Case& c : cases) {
        EnvSetCommandLine(c.line);
        EXPECT_EQ(TestNarrow(EnvGetCommandLine(true)), TestNarrow(c.line));
        EXPECT_EQ(TestNarrow(EnvGetCommandLine(false)), c.arguments) << TestNarrow(c.line);
    }
    // Arguments are joined so that they can be told apart again: one with a space gets quotes,
    // inner quotes get a backslash, and an empty one becomes "". The last has backslashes but no
    // space, so it stays as it is.
    const char* argv[] = {"/opt/my game/Vl2", "-x", "say \"hi\"", "", "a\\b\\"};
    EnvSetCommandLineArgs(5, argv);
    EXPECT_EQ(TestNarrow(EnvGetCommandLine(true)), "\"/opt/my game/Vl2\" -x \"say \\\"hi\\\"\" \"\" a\\b\\");
    EXPECT_EQ(TestNarrow(EnvGetCommandLine(false)), "-x \"say \\\"hi\\\"\" \"\" a\\b\\");
}

TEST(Env, FullPathsAreJoinedWithoutChangingTheCurrentFolder) {
    struct Case {
        const char16_t* path;
        const char16_t* base;
        bool ok;
        const char* full;
    };
    // Both kinds of slash separate folders, and "." and ".." are resolved in the text: a/b/../c
    // under /x/y gives /x/y/a/c. A trailing separator is kept, an absolute path ignores the base,
    // and an empty path fails.
    const Case cases[] = {
        {u"a/b/../c", u"/x/y", true, "/x/y/a/c"},
        {u"a\\.\\b\\", u"/x/y", true, "/x/y/a/b/"},
        {u"..\\..\\..\\z", u"/x/y", true, "/z"},  // ".." stops at the root
        {u"/abs//./p", u"/x/y", true, "/abs/p"},
        {u"name", u"rel/base", true, nullptr},  // the base itself is made absolute
        {u"", u"/x", false, ""},
        {u".", u"/x/y/..", true, "/x"},
    };
    const std::string before = Cwd();
    for (const Case& c : cases) {
        // Filled with text beforehand, so the failing case shows that the call empties the buffer.
        char16_t full[ENV_MAX_PATH] = u"junk";
        EXPECT_EQ(EnvGetFullPathFrom(c.path, ENV_MAX_PATH, full, c.base), c.ok) << TestNarrow(c.path);
        if (c.full)
            EXPECT_EQ(TestNarrow(full), c.full) << TestNarrow(c.path);
        else
            EXPECT_EQ(TestNarrow(full), before + "/rel/base/name");
    }
    EXPECT_EQ(Cwd(), before);

    char16_t full[ENV_MAX_PATH] = u"sub/file";
    ASSERT_TRUE(EnvGetFullPath(full, ENV_MAX_PATH, full));  // in place
    EXPECT_EQ(TestNarrow(full), before + "/sub/file");
    char16_t small[8];
    // The result would be /x/long/name, 12 characters, which does not fit in 8; the buffer is left
    // empty rather than cut.
    EXPECT_FALSE(EnvGetFullPathFrom(u"long/name", 8, small, u"/x"));
    EXPECT_EQ(small[0], 0);
    const std::u16string tooLong = u"/" + std::u16string(ENV_MAX_PATH, u'a');
    EXPECT_FALSE(EnvGetFullPath(tooLong.c_str(), ENV_MAX_PATH, full));
}

TEST_F(EnvTest, CurrentFolderVariablesAndExpansion) {
    const std::string before = Cwd();
    char16_t current[ENV_MAX_PATH];
    EXPECT_EQ(EnvGetCurrentDirectory(ENV_MAX_PATH, current), before.size());
    EXPECT_EQ(TestNarrow(current), before);
    ASSERT_TRUE(EnvSetCurrentDirectory(TestWide(m_root).c_str()));
    EnvGetCurrentDirectory(ENV_MAX_PATH, current);
    // The system reports the current folder with links resolved, so the expected path must be made
    // canonical too in case m_root is reached through a link.
    EXPECT_EQ(TestNarrow(current), std::filesystem::canonical(m_root).string());
    EXPECT_EQ(EnvGetCurrentDirectory(4, current), 0u);
    EXPECT_EQ(current[0], 0);
    // Goes back before anything else runs, as relative paths in later tests depend on the current
    // folder.
    ASSERT_TRUE(EnvSetCurrentDirectory(TestWide(before).c_str()));
    EXPECT_FALSE(EnvSetCurrentDirectory(u"/no/such/folder"));

    CEnvVar var("VL_ENV_TEST"), missing("VL_ENV_MISSING");
    // The é is two bytes in UTF-8 but one UTF-16 unit, so the value counts as 4 characters and not
    // 5.
    var.Set("caf\xc3\xa9");
    missing.Unset();
    char16_t value[16];
    EXPECT_EQ(EnvGetVariable(u"VL_ENV_TEST", 16, value), 4u);
    EXPECT_EQ(value[3], u'\u00e9');
    // With too little room the result is a needed size, at least 4 characters and the terminator,
    // and the buffer is emptied. A caller must therefore compare the result with its buffer size
    // before using the text.
    EXPECT_GE(EnvGetVariable(u"VL_ENV_TEST", 3, value), 5u);
    EXPECT_EQ(value[0], 0);
    EXPECT_EQ(EnvGetVariable(u"VL_ENV_MISSING", 16, value), 0u);

    char16_t expanded[64];
    const char16_t* source = u"%VL_ENV_TEST%/x %VL_ENV_MISSING% 100%";
    // The count includes the terminator: 6 for café/x, 1 space, 16 for the unknown name with its
    // percent signs, 1 space, 4 for 100%, and 1 make 29. An unknown name and a lone percent sign
    // are copied unchanged.
    EXPECT_EQ(EnvExpandStrings(64, expanded, source), 29u);
    EXPECT_EQ(std::u16string(expanded), u"caf\u00e9/x %VL_ENV_MISSING% 100%");
    // The needed size is the same when the buffer is too small, so a caller can allocate from it
    // and call again.
    EXPECT_EQ(EnvExpandStrings(10, expanded, source), 29u);
    EXPECT_EQ(expanded[0], 0);
}

TEST_F(EnvTest, TempFolderFallsBackWhenTheRealOneDoesNotFit) {
    CEnvVar tmp("TMPDIR");
    tmp.Set("/some/long/temporary/place");
    char16_t folder[64];
    EnvGetTempFolder(64, folder);
    EXPECT_EQ(TestNarrow(folder), "/some/long/temporary/place/");
    // The folder's 26 characters and the added slash; the terminator is not counted.
    EXPECT_EQ(EnvGetTempPath(64, folder), 27u);
    // Eight characters cannot hold the 27 of TMPDIR, so EnvGetTempFolder gives /tmp/, while
    // EnvGetTempPath reports the failure as 0.
    EnvGetTempFolder(8, folder);
    EXPECT_EQ(TestNarrow(folder), "/tmp/");
    EXPECT_EQ(EnvGetTempPath(8, folder), 0u);
    tmp.Unset();
    EnvGetTempFolder(64, folder);
    EXPECT_EQ(TestNarrow(folder), "/tmp/");
}

TEST_F(EnvTest, UserDataAndDumpFoldersArePrivateAndReplaceable) {
    EnvInitFolders();
    char16_t folder[ENV_MAX_PATH];
    EnvGetUserDataFolder(ENV_MAX_PATH, folder);
    const std::string product = m_root + "/Vorlane 2";
    EXPECT_EQ(TestNarrow(folder), product);
    EXPECT_EQ(ModeOf(product), 0700u);
    EnvGetDumpFolder(ENV_MAX_PATH, folder);
    EXPECT_EQ(TestNarrow(folder), product);

    const std::string deep = m_root + "/a/b/c";
    EXPECT_EQ(EnvSetUserDataFolder(TestWide(deep).c_str()), 0);
    EnvGetUserDataFolder(ENV_MAX_PATH, folder);
    EXPECT_EQ(TestNarrow(folder), deep);
    // The folders made on the way to the last one must be private as well, not just the last.
    EXPECT_EQ(ModeOf(m_root + "/a"), 0700u);
    EXPECT_EQ(ModeOf(deep), 0700u);

    std::ofstream(m_root + "/file") << "x";
    // A plain file cannot become the dump folder; the call reports it and the earlier folder stays
    // in force.
    EXPECT_EQ(EnvSetDumpFolder(TestWide(m_root + "/file").c_str()), FILE_CREATE_DIR_FILE_EXISTS);
    EnvGetDumpFolder(ENV_MAX_PATH, folder);
    EXPECT_EQ(TestNarrow(folder), product);
    // Initializing again drops the replacement and returns to the default folder.
    EnvInitFolders();
    EnvGetUserDataFolder(ENV_MAX_PATH, folder);
    EXPECT_EQ(TestNarrow(folder), product);
}

TEST_F(EnvTest, StandardFoldersFollowTheBaseDirectoryRules) {
    CEnvVar config("XDG_CONFIG_HOME"), cache("XDG_CACHE_HOME"), runtime("XDG_RUNTIME_DIR"), home("HOME");
    config.Set((m_root + "/cfg").c_str());
    // The base directory rules accept absolute paths only, so this value counts as unset and the
    // cache falls back to .cache under HOME.
    cache.Set("relative/is/ignored");
    runtime.Unset();
    home.Set(m_root.c_str());
    char16_t folder[ENV_MAX_PATH];
    ASSERT_TRUE(EnvGetStandardFolder(ENV_FOLDER_CONFIG, ENV_MAX_PATH, folder));
    EXPECT_EQ(TestNarrow(folder), m_root + "/cfg");
    EXPECT_EQ(ModeOf(m_root + "/cfg"), 0700u);
    ASSERT_TRUE(EnvGetStandardFolder(ENV_FOLDER_CACHE, ENV_MAX_PATH, folder));
    EXPECT_EQ(TestNarrow(folder), m_root + "/.cache");
    ASSERT_TRUE(EnvGetStandardFolder(ENV_FOLDER_DATA, ENV_MAX_PATH, folder));
    EXPECT_EQ(TestNarrow(folder), m_root);
    // The runtime folder has no fallback under HOME: without its variable the call fails and
    // empties the buffer.
    EXPECT_FALSE(EnvGetStandardFolder(ENV_FOLDER_RUNTIME, ENV_MAX_PATH, folder));
    EXPECT_EQ(folder[0], 0);
}

TEST(Env, ProcessFacts) {
    char16_t text[ENV_MAX_PATH];
    const unsigned length = EnvGetModuleFileName(ENV_MAX_PATH, text);
    EXPECT_EQ(length, std::char_traits<char16_t>::length(text));
    EXPECT_NE(TestNarrow(text).find("core_tests"), std::string::npos);
    EXPECT_EQ(EnvGetModuleFileName(4, text), 0u);
    EXPECT_EQ(text[0], 0);
    EXPECT_TRUE(EnvGetComputerName(256, text));
    EXPECT_NE(text[0], 0);
    EXPECT_TRUE(EnvGetUserName(256, text));
    EXPECT_NE(text[0], 0);
}

constexpr char CLEARED_SECRET[] = "0123456789abcdef0123456789abcdef";

// Clears VL_ENV_TEST_SECRET, then reads its own environment block the way
// the sanitizer runtimes read it for their options (entry by entry up to
// the first empty one): 0 when the secret is gone and VL_ENV_TEST_AFTER,
// which follows it in the block, can still be found. Given "overflow", it
// overflows a signed addition instead, which a sanitizer build must report
// with the options that follow the secret in the block.
TEST_CHILD(ClearsASecretFromItsEnvironment) {
    EnvClearVariable(u"VL_ENV_TEST_SECRET");
    if (argc > 1 && std::string(argv[1]) == "overflow") {
        // Volatile keeps the compiler from working out the sum beforehand, so the overflow happens
        // at run time where the sanitizer can see it.
        volatile int largest = 0x7fffffff;
        volatile int one = 1;
        volatile int sum = largest + one;
        return sum == 0 ? 5 : 0;
    }
    if (getenv("VL_ENV_TEST_SECRET"))
        return 2;
    // This file shows the memory of the block the process was started with. It reveals a value
    // that was merely unlinked from the variable list, which getenv would no longer find.
    std::ifstream in("/proc/self/environ", std::ios::binary);
    const std::string block((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (block.find(CLEARED_SECRET) != std::string::npos)
        return 3;
    bool found = false;
    // Stops at an empty entry, as a sanitizer runtime does. If the secret were overwritten with
    // zeros from its first byte, the walk would end there and not reach VL_ENV_TEST_AFTER.
    for (size_t at = 0; at < block.size() && block[at] && !found;) {
        const size_t end = block.find('\0', at);
        found = block.compare(at, end - at, "VL_ENV_TEST_AFTER=kept") == 0;
        at = end == std::string::npos ? block.size() : end + 1;
    }
    return found ? 0 : 4;
}

// Returns the child's exit code, or -1 when it could not be started or waited for. The three
// CEnvVar objects restore the parent's variables on return.
int RunChildWithASecretInItsEnvironment(const std::vector<std::string>& extra) {
    CEnvVar secret("VL_ENV_TEST_SECRET"), after("VL_ENV_TEST_AFTER"), options("UBSAN_OPTIONS");
    // A variable that already exists would keep its old place in the block, so they are removed
    // first to get the order the child relies on.
    secret.Unset();
    after.Unset();
    options.Unset();
    // New variables go to the end of the block in the order they are set.
    secret.Set(CLEARED_SECRET);
    after.Set("kept");
    options.Set("halt_on_error=1:print_stacktrace=0:exitcode=73");
    const std::vector<std::string> args = TestChildArguments("ClearsASecretFromItsEnvironment", extra);
    // These pointers refer to the strings in args, which must stay unchanged until the child is
    // spawned.
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    CProcess child;
    int code = -1;
    if (!ProcessSpawn(argv[0], argv.data(), nullptr, 0, &child) || !child.Wait(PROCESS_WAIT_INFINITE, &code))
        return -1;
    return code;
}

TEST(Env, ClearingAVariableWipesItAndKeepsTheRestOfTheBlockReadable) {
    EXPECT_EQ(RunChildWithASecretInItsEnvironment({}), 0)
        << "2: still set, 3: its value still in the block, 4: what follows it is lost";
}

TEST(Env, ASanitizedProgramKeepsItsOptionsAfterClearingAVariable) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread build has no undefined-behaviour checks";
#endif
    if (!TestUnderSanitizer())
        GTEST_SKIP() << "needs a sanitizer build";
    // 73 is the exit code the options after the secret give; 87, the test
    // main's default, would mean they were lost.
    EXPECT_EQ(RunChildWithASecretInItsEnvironment({"overflow"}), 73);
}

// GoogleTest runs suites whose name ends in DeathTest before the others, which is why the fixture
// has this second name.
TEST_F(EnvDeathTest, TempFolderWithoutABufferIsAnAssertion) {
    EXPECT_ASSERTION(EnvGetTempFolder(8, nullptr), "dest");
    char16_t folder[4];
    EXPECT_ASSERTION(EnvGetTempFolder(0, folder), "chars");
}
