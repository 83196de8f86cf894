// The client installs and uninstalls itself as a user runs it: Vl2 started
// with -allowInstall by an ordinary user in a fresh home, without a
// display, answering the folder question on its terminal.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Patch/Patch.h"
#include "Vara/Main/MainLayers.h"
#include "tests/Engine/Install/InTestSupport.h"
#include "tests/Services/LaunchExe/TestSigning.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Support/TestDisplay.h"

namespace fs = std::filesystem;

namespace {

// Runs the program in argv[1] with the arguments that follow, as an
// ordinary user.
TEST_CHILD(RunsProgramAsUser) {
    if (!InTestDropRoot())
        return 10;
    execv(argv[1], argv + 1);
    return 127;
}

bool WaitForText(const std::string& path, const std::string& text) {
    // A safety net only: the installed copy starts at once.
    for (int i = 0; i < 6000; ++i) {
        if (InTestRead(path).find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(MainInstall, TheClientInstallsIntoTheFolderGivenAndUninstallsItself) {
    CTestNoDisplay display;
    CInTestUser user;
    const std::string folder = user.Root() + "/games/Vorlane 2";
    const std::string program = folder + "/Vl2China";

    ASSERT_EQ(user.RunChild("RunsProgramAsUser", {VL2_PROGRAM, "-allowInstall"}, folder + "\n"), 0)
        << InTestRead(user.Root() + "/stdout");
    EXPECT_EQ(InTestRead(program), InTestRead(VL2_PROGRAM));
    EXPECT_TRUE(fs::exists(user.Applications() + "/vl2china.desktop"));
    EXPECT_TRUE(fs::exists(user.Applications() + "/vl2china-url.desktop"));
    EXPECT_NE(InTestRead(user.Settings()).find("\"Path\"=\"" + program + "\""), std::string::npos)
        << InTestRead(user.Settings());
    // The installed copy was started; it runs to the end of its launch.
    EXPECT_TRUE(WaitForText(user.Root() + "/stdout", "no launcher page could be created"))
        << InTestRead(user.Root() + "/stdout");

    ASSERT_EQ(user.RunChild("RunsProgramAsUser", {program, "-uninstallSilent"}), 0)
        << InTestRead(user.Root() + "/stdout");
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(fs::exists(user.Applications() + "/vl2china.desktop"));
    EXPECT_FALSE(fs::exists(user.Applications() + "/vl2china-url.desktop"));
    EXPECT_EQ(InTestRead(user.Settings()).find("Path"), std::string::npos);
}

}  // namespace

namespace {

// A newer build whose signature does not verify is refused: nothing is
// written in the program's folder, the player reads why.
TEST(MainInstall, ATamperedNewBuildIsRefusedWithItsMessage) {
    CTestNoDisplay display;
    TestPlatformStartup();
    const std::string folder = fs::path(TestProgramPath()).parent_path().string();
    const auto before = std::distance(fs::directory_iterator(folder), fs::directory_iterator{});
    std::vector<uint8_t> bytes = TestSign(std::vector<uint8_t>{'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'});
    bytes[0] ^= 1;
    CLogCapture log;
    ASSERT_NE(MainGetLayerHooks().patchWriteNewExe, nullptr);
    EXPECT_EQ(MainGetLayerHooks().patchWriteNewExe(bytes.data(), bytes.size(), 64), 4u);
    PatchMutexRelease();
    std::string all;
    for (const std::string& line : CLogCapture::Take())
        all += line + "\n";
    EXPECT_NE(all.find("Unable to verify the Vorlane 2 executable."), std::string::npos) << all;
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}), before);
    InstallShutdown();
}

}  // namespace
