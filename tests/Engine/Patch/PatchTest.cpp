// The executable's self-update end to end: a signed build written over a
// program by a real process, started, and the successor cleaning up after
// its predecessor has ended; a tampered build refused; a folder the user
// may not write.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Core/Platform/Common/Process.h"
#include "Engine/Install/Install.h"
#include "Engine/Patch/Patch.h"
#include "tests/Engine/Install/InTestSupport.h"
#include "tests/Services/LaunchExe/TestSigning.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestArgSwitches.h"
#include "tests/Support/TestPlatform.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Support/TestText.h"

namespace fs = std::filesystem;

namespace {

constexpr char ROLE_VARIABLE[] = "VL_TEST_PATCH_ROLE";

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::vector<uint8_t> SignedTestProgram() {
    const std::string program = InTestRead(TestProgramPath());
    return TestSign(Bytes(program));
}

// argv[1]: the program folder. The first run writes this test program,
// signed, over <folder>/Vl2 and starts it with its own arguments; the
// started copy runs this child again as the successor: it takes the
// start-up step and notes the answer.
TEST_CHILD(UpdatesItself) {
    TestPlatformStartup();
    InTestInit();
    const std::string folder = argv[1];
    if (const char* role = getenv(ROLE_VARIABLE); role && std::string(role) == "successor") {
        PatchSetArchivePath(TestWide(folder + "/data/Vl2.dat").c_str());
        const bool goOn = PatchStartup(true);
        std::string report = goOn ? "continue" : "stop";
        // The password its predecessor was given must not reach it.
        for (int i = 0; i < argc; ++i) {
            if (std::string(argv[i]) == "-password" || std::string(argv[i]) == "hunter2")
                report += " with the password";
        }
        InTestWrite(folder + "/report.tmp", report);
        fs::rename(folder + "/report.tmp", folder + "/report");
        return 0;
    }
    setenv(ROLE_VARIABLE, "successor", 1);
    // The client knows its secret switches before it forwards its arguments.
    static const CTestArgSwitches switches;
    const std::vector<uint8_t> bytes = SignedTestProgram();
    return static_cast<int>(
        PatchWriteAndRelaunch(bytes.data(), bytes.size(), 64, TestWide(folder + "/Vl2").c_str(), false));
}

// argv[1]: the program. Writes a signed script over it as an ordinary user.
TEST_CHILD(UpdatesAsUser) {
    if (!InTestDropRoot())
        return 10;
    TestPlatformStartup();
    InTestInit();
    const std::vector<uint8_t> bytes = TestSign(Bytes("#!/bin/sh\nexit 0\n"));
    return static_cast<int>(PatchWriteAndRelaunch(bytes.data(), bytes.size(), 64, TestWide(argv[1]).c_str(), false));
}

int RunChild(const std::string& name, const std::vector<std::string>& extra) {
    const std::vector<std::string> args = TestChildArguments(name, extra);
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    CProcess child;
    if (!ProcessSpawn(argv[0], argv.data(), nullptr, 0, &child))
        return -1;
    int code = -1;
    return child.Wait(PROCESS_WAIT_INFINITE, &code) ? code : -1;
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Patch, ASignedBuildReplacesTheProgramAndItsSuccessorRemovesTheLeftovers) {
    CTestTempFolder folder;
    const std::string program = folder.Path() + "/Vl2";
    InTestWrite(program, "the old build");
    chmod(program.c_str(), 0755);
    // What earlier updates left: moved-aside copies (the count stops at the
    // first missing one) and an unfinished temporary file; beside them a
    // file of the player's that only looks alike.
    for (const char* leftover : {"Vl2.000", "Vl2.001", "Vl2.003", "Vl2.tmp-a1B2c3", "Vl2.tmp-notes.txt"})
        InTestWrite(folder.Path() + "/" + leftover, "left");

    ASSERT_EQ(RunChild("UpdatesItself", {folder.Path(), "-password", "hunter2"}), 0);
    // The successor runs once its predecessor has ended.
    const std::string report = folder.Path() + "/report";
    TestWaitUntil([&] { return fs::exists(report); }, 60000);
    EXPECT_EQ(InTestRead(report), "continue");
    // The archive's folder is made; the archive is the archive's own.
    EXPECT_TRUE(fs::is_directory(folder.Path() + "/data"));
    fs::remove(folder.Path() + "/data");

    const std::vector<uint8_t> expected = SignedTestProgram();
    EXPECT_EQ(InTestRead(program), std::string(expected.begin(), expected.end()));
    struct stat info = {};
    ASSERT_EQ(stat(program.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u);
    EXPECT_EQ(Names(folder.Path()), (std::vector<std::string>{"Vl2", "Vl2.003", "Vl2.tmp-notes.txt", "report"}));
}

TEST(Patch, ATamperedBuildIsRefusedAndNothingIsLeftOfIt) {
    TestPlatformStartup();
    InTestInit();
    CTestTempFolder folder;
    const std::string program = folder.Path() + "/Vl2";
    InTestWrite(program, "the old build");
    std::vector<uint8_t> bytes = TestSign(Bytes("#!/bin/sh\nexit 0\n"));
    bytes[3] ^= 1;
    CLogCapture log;
    EXPECT_EQ(PatchWriteAndRelaunch(bytes.data(), bytes.size(), 64, TestWide(program).c_str(), false),
              PATCH_RESULT_UNTRUSTED);
    PatchMutexRelease();
    EXPECT_EQ(InTestRead(program), "the old build");
    EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"Vl2"});
    const std::vector<std::string> lines = CLogCapture::Take();
    const std::string line = "Error:Execute failed for '" + program + "' (size " + std::to_string(bytes.size()) +
                             " error 4)";
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << (lines.empty() ? "" : lines.back());

    // Without bytes the program is only started, and only when it is signed.
    EXPECT_EQ(PatchWriteAndRelaunch(nullptr, 0, 64, TestWide(program).c_str(), false), PATCH_RESULT_UNTRUSTED);
    PatchMutexRelease();
    InstallShutdown();
}

TEST(Patch, AFolderTheUserMayNotWriteIsAccessDenied) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs a folder of another user";
    CInTestUser user;
    // A folder of root's that an ordinary user only reads.
    CTestTempFolder folder;
    chmod(folder.Path().c_str(), 0755);
    const std::string program = folder.Path() + "/Vl2";
    InTestWrite(program, "the old build");
    EXPECT_EQ(user.RunChild("UpdatesAsUser", {program}), static_cast<int>(PATCH_RESULT_ACCESS_DENIED));
    EXPECT_EQ(InTestRead(program), "the old build");
    EXPECT_EQ(Names(folder.Path()), std::vector<std::string>{"Vl2"});
}

}  // namespace
