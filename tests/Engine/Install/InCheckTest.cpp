// The installation check at start-up against a real second process that
// holds the install mutex, and the stored territory.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Platform/Common/NamedMutex.h"
#include "Core/Platform/Common/Process.h"
#include "Core/Platform/Common/Registry.h"
#include "Engine/Install/Install.h"
#include "tests/Engine/Install/InTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestDisplay.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Support/TestText.h"

namespace {

// Holds the install mutex of program 111, says so on the descriptor in
// argv[1] and waits to be killed.
TEST_CHILD(HoldsInstallMutex) {
    // The mutex is a local of a function that never returns once it is held, so it stays held
    // until the process is killed.
    CNamedMutex mutex;
    bool heldElsewhere = true;
    if (!mutex.Create(u"TL-Mutex-Install-111", &heldElsewhere) || heldElsewhere)
        return 1;
    const char byte = 1;
    // The byte goes out only after the mutex is taken, so the parent's read doubles as the wait
    // for it.
    if (write(atoi(argv[1]), &byte, 1) != 1)
        return 2;
    // pause returns after a handled signal, hence the loop.
    for (;;)
        pause();
}

class InstallCheckTest : public testing::Test {
protected:
    void SetUp() override {
        TestPlatformStartup();
        InstallShutdown();
        InTestInit();
    }
    void TearDown() override { InstallShutdown(); }

    CTestNoDisplay m_display;
};

TEST_F(InstallCheckTest, AnotherRunningCopyStopsOnlyAnUninstallOrASetup) {
    EXPECT_FALSE(InstallCheck(false, false));
    // Let go here, or the child would find the mutex held elsewhere and return 1.
    InstallMutexRelease();

    int ends[2];
    // Close-on-exec keeps both ends out of spawned processes; the write end alone is passed on
    // through the keep list.
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    CFd readEnd(ends[0]), writeEnd(ends[1]);
    const std::vector<std::string> args = TestChildArguments("HoldsInstallMutex", {std::to_string(writeEnd.Get())});
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    const int keep = writeEnd.Get();
    CProcess holder;
    ASSERT_TRUE(ProcessSpawn(argv[0], argv.data(), &keep, 1, &holder));
    // With the parent's copy closed, a child that dies early makes the read return 0 and the
    // assertion fail, where an open copy would leave it blocked for good.
    writeEnd.Reset();
    char byte = 0;
    ASSERT_EQ(read(readEnd.Get(), &byte, 1), 1);

    struct Case {
        bool uninstall;
        bool setup;
        bool stops;
    };
    // An ordinary start goes on beside the running copy; only the other two modes are stopped.
    for (const Case& test : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}}) {
        CLogCapture log;
        EXPECT_EQ(InstallCheck(test.uninstall, test.setup), test.stops) << test.uninstall << test.setup;
        std::string all;
        for (const std::string& line : CLogCapture::Take())
            all += line + "\n";
        // The message must appear exactly when the check stops the start, not merely be logged
        // each time.
        EXPECT_EQ(all.find("Already running.") != std::string::npos, test.stops) << all;
        InstallMutexRelease();
    }
    kill(holder.GetId(), SIGKILL);
    int code = 0;
    // Reaps the killed child.
    holder.Wait(PROCESS_WAIT_INFINITE, &code);
}

TEST_F(InstallCheckTest, AStoredTerritoryOutsideOneToEightIsReplacedByTheDefault) {
    CInTestUser user;
    ASSERT_TRUE(RegCreateKey(REG_ROOT_USER, InstallGetRegistryFolder()));
    ASSERT_TRUE(RegWriteString(REG_ROOT_USER, InstallGetRegistryFolder(), u"Path", u"/opt/Vorlane 2/Vl2China"));
    struct Case {
        uint32_t stored;
        uint32_t answer;
    };
    // 0 and 9 lie just outside the range and become the default 3; 1 and 8 are its ends and stay
    // as stored.
    for (const Case& test : {Case{0, 3}, Case{9, 3}, Case{1, 1}, Case{8, 8}}) {
        ASSERT_TRUE(RegWriteDword(REG_ROOT_USER, InstallGetRegistryFolder(), u"Territory", test.stored));
        EXPECT_EQ(InstallEnsureTerritory(3), test.answer) << test.stored;
        uint32_t now = 0;
        // The corrected value must also be written back, not just returned.
        EXPECT_TRUE(RegReadDword(REG_ROOT_USER, InstallGetRegistryFolder(), u"Territory", &now));
        EXPECT_EQ(now, test.answer) << test.stored;
    }
    // Not installed: nothing is stored.
    ASSERT_TRUE(RegDeleteKey(REG_ROOT_USER, InstallGetRegistryFolder()));
    // The default is still the answer, but asking for it must not create the key again.
    EXPECT_EQ(InstallEnsureTerritory(3), 3u);
    EXPECT_FALSE(RegKeyExists(REG_ROOT_USER, InstallGetRegistryFolder()));
}

}  // namespace
