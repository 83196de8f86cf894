// The client as its own crash reporter: a crashed child hands its report to
// Vl2 started again, whose dialog front end skips the dialog on a machine
// without a display and leaves the report and the dump.

#include <stdlib.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Engine/Error/Linux/ErrLinux.h"
#include "Engine/Error/Linux/ErrLinuxDump.h"
#include "tests/Peers/SmtpPeer.h"
#include "tests/Support/TestDataHome.h"

namespace {

using MainCrashReportDeathTest = TestDataHome;

TEST_F(MainCrashReportDeathTest, WithoutADisplayTheDialogIsSkippedAndTheDumpWritten) {
    // A machine without a display: no X or Wayland server to reach, and SDL
    // left to its own choice, which then falls back to drawing offscreen.
    CSmtpPeer peer;
    const std::string server = peer.Server();
    EXPECT_EXIT(
        {
            ErrorInstallExceptionFilter();
            ErrorInstallRuntimeHandlers();
            ErrLinuxStartup();
            CrashSetFlags(0);
            CrashSetReporterProgram(VL2_PROGRAM);
            CrashSetReportServer(server.c_str());
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("SDL_VIDEODRIVER");
            ASSERT(!"shown to nobody");
        },
        testing::ExitedWithCode(1), "");
    EXPECT_NE(ReadReportLog().find("Assertion: !\"shown to nobody\" \r\n"), std::string::npos);
    std::ifstream in(DumpPath(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CrashDump dump;
    const char* error = nullptr;
    ASSERT_TRUE(CrashDumpRead(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &dump, &error))
        << (error ? error : "");
    EXPECT_EQ(dump.errorType, static_cast<uint32_t>(ERROR_TYPE_ASSERTION));
    CSmtpPeer::Session session;
    EXPECT_FALSE(peer.WaitSession(&session, 200));
}

}  // namespace
