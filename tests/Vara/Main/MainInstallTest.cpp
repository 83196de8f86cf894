// The client installs and uninstalls itself as a user runs it: Vl2 started
// with -allowInstall by an ordinary user in a fresh home, without a
// display, answering the folder question on its terminal.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Patch/Patch.h"
#include "Vara/Main/MainLayers.h"
#include "tests/Engine/Install/InTestSupport.h"
#include "tests/Services/LaunchExe/TestSigning.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPlatform.h"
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
    return TestWaitUntil([&] { return InTestRead(path).find(text) != std::string::npos; }, 60000);
}

// A player without administrator rights whose program lives in a folder
// they cannot write (a package under /usr): the client starts and keeps its
// archive with their data. When that folder cannot be written either, the
// start fails and says why. (The program's folder asked for administrator
// rights and ended every such start, with status 0.)
TEST(MainInstall, APlayerWhoCannotWriteTheProgramsFolderStillStarts) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs a folder of another user";
    CTestNoDisplay display;
    CInTestUser user;
    CTestTempFolder installed;
    chmod(installed.Path().c_str(), 0755);
    const std::string program = installed.Path() + "/Vl2";
    fs::copy_file(VL2_PROGRAM, program);
    const std::string out = user.Root() + "/stdout";
    const std::string data = user.Home() + "/.local/share";

    EXPECT_EQ(user.RunChild("RunsProgramAsUser", {program, "-nopatchui", "-nopatch"}), 0) << InTestRead(out);
    EXPECT_NE(InTestRead(out).find("Vl2: ready to play\n"), std::string::npos) << InTestRead(out);
    EXPECT_TRUE(fs::exists(data + "/Vorlane 2/Vl2.dat")) << InTestRead(out);
    // Nothing was written beside the program.
    EXPECT_EQ(std::distance(fs::directory_iterator(installed.Path()), fs::directory_iterator()), 1);

    fs::remove_all(data);
    fs::create_directories(data);
    chmod(data.c_str(), 0555);
    InTestWrite(out, "");
    EXPECT_EQ(user.RunChild("RunsProgramAsUser", {program, "-nopatchui", "-nopatch"}), 1) << InTestRead(out);
    EXPECT_NE(InTestRead(out).find("Vl2: the folder of the archive, " + data + "/Vorlane 2, cannot be written: the "
                                   "client ends\n"),
              std::string::npos)
        << InTestRead(out);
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

    // The installed copy ends on its own once its launch is over; until it
    // has, an uninstall only says so and fails, uninstalling nothing, as a
    // player's uninstall run meanwhile would, and is run again.
    const std::string out = user.Root() + "/stdout";
    EXPECT_TRUE(TestWaitUntil(
        [&] {
            InTestWrite(out, "");
            const int code = user.RunChild("RunsProgramAsUser", {program, "-uninstallSilent"});
            const bool refused = InTestRead(out).find("another copy of the client is running") != std::string::npos;
            EXPECT_EQ(code, refused ? 1 : 0) << InTestRead(out);
            if (refused) {
                EXPECT_TRUE(fs::exists(program));
            }
            return !refused;
        },
        60000))
        << InTestRead(out);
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
    const fs::path program = TestProgramPath();
    // What a patch writes is named after the program (its replacement, its
    // temporary files); the folder itself is shared with tests running
    // beside this one, so only those names are compared.
    const auto patchFiles = [&] {
        std::set<std::string> names;
        const std::string stem = program.filename().string();
        for (const fs::directory_entry& entry : fs::directory_iterator(program.parent_path()))
            if (entry.path().filename().string().starts_with(stem))
                names.insert(entry.path().filename().string());
        return names;
    };
    const std::set<std::string> before = patchFiles();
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
    EXPECT_EQ(patchFiles(), before);
    InstallShutdown();
}

}  // namespace
