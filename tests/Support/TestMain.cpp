// The main of every test program: the user's folders and $TMPDIR point into a
// temporary folder before anything runs, so that no test writes into the real
// user's data, settings or caches and nothing a test leaves outlives the run; child programs (TestChild.h) run instead of the
// tests when asked for.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "Core/Platform/Common/Startup.h"
#include "tests/Support/TestChild.h"

// A sanitizer's own report must never pass for the program's exit code 1
// (the error handler's) or 3 (an abort): each sanitizer ends with its own.
extern "C" const char* __asan_default_options() { return "exitcode=86"; }
extern "C" const char* __ubsan_default_options() { return "exitcode=87"; }
extern "C" const char* __tsan_default_options() { return "exitcode=88"; }
extern "C" const char* __lsan_default_options() { return "exitcode=89"; }

namespace {

// Set to the temporary root for child processes, which use it as it is.
constexpr char TEST_USER_ROOT_VARIABLE[] = "VL_TEST_USER_ROOT";

TestChildRecord* s_children;

struct UserFolder {
    const char* variable;
    const char* folder;
};
constexpr UserFolder s_userFolders[] = {
    {"XDG_DATA_HOME", "data"},   {"XDG_CONFIG_HOME", "config"}, {"XDG_CACHE_HOME", "cache"},
    {"XDG_STATE_HOME", "state"}, {"XDG_RUNTIME_DIR", "runtime"}, {"HOME", "home"},
    {"TMPDIR", "tmp"},
};

// The root this process made, removed at the end; empty when inherited.
std::string s_ownedRoot;

bool IsFolder(const char* path) {
    struct stat info = {};
    return path && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

void PointUserFoldersAtTemporaryFolder() {
    if (IsFolder(getenv(TEST_USER_ROOT_VARIABLE)))
        return;
    char pattern[] = "/tmp/vl-user-XXXXXX";
    if (!mkdtemp(pattern)) {
        perror("mkdtemp");
        _exit(2);
    }
    s_ownedRoot = pattern;
    // The temporary folder is shared as /tmp is: tests that run a program as
    // another user hand it folders made there.
    chmod(s_ownedRoot.c_str(), 0711);
    for (const UserFolder& folder : s_userFolders) {
        const std::string path = s_ownedRoot + "/" + folder.folder;
        const bool shared = std::strcmp(folder.variable, "TMPDIR") == 0;
        mkdir(path.c_str(), 0700);
        if (shared)
            chmod(path.c_str(), 01777);
        setenv(folder.variable, path.c_str(), 1);
    }
    setenv(TEST_USER_ROOT_VARIABLE, s_ownedRoot.c_str(), 1);
}

void RemoveTemporaryFolder() {
    if (s_ownedRoot.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(s_ownedRoot, ignored);
}

}  // namespace

bool TestChildRegister(TestChildRecord* record) {
    record->next = s_children;
    s_children = record;
    return true;
}

int TestChildRun(const char* name, int argc, char** argv) {
    for (const TestChildRecord* child = s_children; child; child = child->next) {
        if (std::strcmp(child->name, name) == 0)
            return child->entry(argc, argv);
    }
    return 127;
}

std::string TestProgramPath() {
    char path[4096];
    const ssize_t got = readlink("/proc/self/exe", path, sizeof(path) - 1);
    return std::string(path, got > 0 ? static_cast<size_t>(got) : 0);
}

std::vector<std::string> TestChildArguments(const std::string& name, const std::vector<std::string>& extra) {
    std::vector<std::string> args = {TestProgramPath(), TEST_CHILD_ARGUMENT, name};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

int main(int argc, char** argv) {
    PointUserFoldersAtTemporaryFolder();
    int result;
    if (argc >= 3 && std::strcmp(argv[1], TEST_CHILD_ARGUMENT) == 0) {
        result = TestChildRun(argv[2], argc - 2, argv + 2);
    } else {
        testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    // The modules the tests started end as the program's would, last started
    // first: their threads stop before the statics they use are destroyed.
    StartupRunExitList();
    RemoveTemporaryFolder();
    return result;
}
