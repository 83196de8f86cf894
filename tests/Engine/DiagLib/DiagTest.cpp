// The diagnostic utility's commands, line ends and cancel.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "Engine/DiagLib/Diag.h"
#include <SDL2/SDL.h>

#include "tests/Peers/TcpPeer.h"
#include "tests/Support/TestDisplay.h"
#include "tests/Support/TestPlatform.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Support/TestTempFolder.h"

namespace {

// Commands are run as child processes with their output collected as text, line ends are converted
// for the log, and whole diagnostic runs are cancelled to see how the log ends. The command tests
// write small shell scripts into a temporary folder and hand their paths to DiagExec through Run.
// Both full runs use the loopback address for their hosts and end in a cancel, one set beforehand
// and one pressed in the window. Where a call blocks until its work is over, a second thread
// delivers the cancel.
class Diag : public testing::Test {
protected:
    void SetUp() override { TestPlatformStartup(); }

    // A script of the test's own, run as a command.
    std::string Script(const char* name, const char* body) {
        const std::string path = m_folder.Path() + "/" + name;
        // The unnamed stream closes at the end of this statement, so the script is complete on
        // disk before it is made executable and run.
        std::ofstream(path) << "#!/bin/sh\n" << body;
        chmod(path.c_str(), 0755);
        return path;
    }
    // With the default null cancel the command runs to its own end.
    std::string Run(const std::string& command, DiagCancel* cancel = nullptr) {
        CDiagOutput output;
        DiagExec(command.c_str(), &output, cancel);
        return output.Text().Str();
    }
    CTestTempFolder m_folder;
};

TEST_F(Diag, ACommandsOutputFollowsItsHeaderAndAFailedExitIsReported) {
    const std::string ok = Script("ok", "echo out\necho err >&2\nexit 0\n");
    const std::string text = Run(ok);
    // Searching backwards from position 0 can match only there, so this tests that the text starts
    // with the header.
    EXPECT_EQ(text.rfind("*--> " + ok + " <--*\n", 0), 0u) << text;
    EXPECT_NE(text.find("out\n"), std::string::npos);
    // Both output streams of the command are collected; their order is left open.
    EXPECT_NE(text.find("err\n"), std::string::npos);
    EXPECT_EQ(text.find("exit code"), std::string::npos);
    const std::string three = Script("three", "printf 'no line end'\nexit 3\n");
    const std::string failed = Run(three);
    EXPECT_NE(failed.find("no line end"), std::string::npos) << "output without a final line feed arrives";
    const std::string tail = "'" + three + "' exit code 3";
    // Without this the subtraction below could wrap around on a short text and substr would throw.
    ASSERT_GE(failed.size(), tail.size());
    EXPECT_EQ(failed.substr(failed.size() - tail.size()), tail) << "no line end after the exit code";
}

TEST_F(Diag, AMissingCommandIsReportedAndTheArgumentsAreNeverAShell) {
    const std::string text = Run("no-such-command-here a b");
    EXPECT_NE(text.find("Exec() failed"), std::string::npos) << text;
    const std::string marker = m_folder.Path() + "/touched";
    // The line is split into words and passed on as arguments: echo prints ";touch" and the path.
    // A shell would have run touch and left the marker file.
    const std::string echo = Run("echo ;touch " + marker);
    EXPECT_NE(echo.find(";touch"), std::string::npos);
    EXPECT_FALSE(std::ifstream(marker).good());
}

TEST_F(Diag, ACancelEndsTheRunningCommandAtOnce) {
    // The marker comes after the first line: once it is there, the line is
    // in the pipe and the cancel finds the command running.
    const std::string marker = m_folder.Path() + "/running";
    // The exec puts sleep in the place of the shell, so ending the command ends the sleep too; as
    // a child of the shell it could live on and hold the pipe open.
    const std::string slow = Script("slow", ("echo started\ntouch '" + marker + "'\nexec sleep 30\n").c_str());
    DiagCancel cancel;
    std::thread canceller([&cancel, &marker] {
        EXPECT_TRUE(TestWaitUntil([&] { return std::ifstream(marker).good(); }));
        cancel.Set();
    });
    const auto start = std::chrono::steady_clock::now();
    const std::string text = Run(slow, &cancel);
    canceller.join();
    // The limit lies well below the script's 30 seconds of sleep, so only a command cut short can
    // pass, with room for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_NE(text.find("started"), std::string::npos);
}

// A line feed gains one carriage return unless it has one, and several before it shrink to one:
// "x\r\r\n" becomes "x\r\n".
TEST_F(Diag, LogLinesEndInCrLfWithoutDoubledCarriageReturns) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a\nb\n", "a\r\nb\r\n"},
        {"a\r\nb", "a\r\nb"},
        {"x\r\r\n", "x\r\n"},
        {"", ""},
    };
    for (const auto& c : cases) {
        TString<char> in(c.in);
        TString<char> out;
        DiagConvertLineEnds(in, &out);
        EXPECT_STREQ(out.Str(), c.out) << c.in;
    }
    // The text is built in pieces because a C string would end at the zero. The conversion drops
    // the zero; if it were kept, the comparison would see only "a".
    TString<char> withNul;
    withNul.Append("a", 0, 1);
    withNul.AppendChar(0);
    withNul.Append("b\n");
    TString<char> out;
    DiagConvertLineEnds(withNul, &out);
    EXPECT_STREQ(out.Str(), "ab\r\n");
}

class CRecordingProgress final : public IDiagProgress {
public:
    void OnRow(unsigned, bool) override {}
    void OnEnd(bool completed) override { ended = completed ? 1 : 0; }
    // The start value -1 tells a run that never reported its end from one that was cancelled (0)
    // or completed (1).
    int ended = -1;
};

TEST_F(Diag, ACancelledRunStillWritesItsLogEndingInCanceled) {
    DiagConfig config;
    config.buildId = 7;
    config.programId = 111;
    config.diagHost = "127.0.0.1";
    config.traceHost = "127.0.0.1";
    config.echoHost = "127.0.0.1";
    config.serviceHost = "127.0.0.1";
    config.httpPort = 9;
    config.gamePort = 9;
    DiagCancel cancel;
    // The cancel is set before the run starts, so the log's heading and closing lines have to be
    // written even on the earliest way out.
    cancel.Set();
    CRecordingProgress progress;
    const std::u16string log = m_folder.Wide("NetworkDiag.log");
    EXPECT_FALSE(DiagRunTests(config, log.c_str(), &cancel, &progress));
    EXPECT_EQ(progress.ended, 0);
    // Binary mode keeps the carriage returns as stored, since they are part of what is compared.
    std::ifstream in(m_folder.Path() + "/NetworkDiag.log", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string written = text.str();
    EXPECT_EQ(written.rfind("Tolmerin diagnostic utility [7]\r\n", 0), 0u) << written;
    const std::string end = "Test canceled\r\n<EOF>\r\n";
    ASSERT_GE(written.size(), end.size());
    EXPECT_EQ(written.substr(written.size() - end.size()), end);
}

}  // namespace

namespace {

TEST_F(Diag, TheWindowsButtonCancelsTheRunAndTheLogSaysSo) {
    CTestXvfb xvfb;
    ASSERT_TRUE(xvfb.Ok());
    DiagConfig config;
    config.buildId = 7;
    config.programId = 111;
    config.title = "Vorlane 2";
    // A peer that takes connections and never closes them keeps the connect
    // test waiting, so the cancel finds the run busy.
    CTcpPeerListener holder;
    config.diagHost = config.traceHost = config.echoHost = config.serviceHost = "127.0.0.1";
    config.httpPort = holder.Port();
    config.gamePort = holder.Port();
    // From the press: the window may take long to show in a slow build.
    std::chrono::steady_clock::time_point pressed;
    // DiagRun holds the test's thread until the window is done, so a second thread waits for the
    // window and queues the key press.
    std::thread driver([&pressed] {
        uint32_t window = 0;
        TestWaitUntil([&] { return (window = DiagGetShownWindow()) != 0; }, 10000);
        pressed = std::chrono::steady_clock::now();
        // The button gets a full key stroke, press and then release, addressed to the window by
        // its id.
        for (const bool down : {true, false}) {
            SDL_Event event = {};
            event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            event.key.windowID = window;
            event.key.keysym.scancode = SDL_SCANCODE_RETURN;
            SDL_PushEvent(&event);
        }
    });
    const std::u16string log = m_folder.Wide("NetworkDiag.log");
    EXPECT_EQ(DiagRun(config, log.c_str()), 0);
    const auto ended = std::chrono::steady_clock::now();
    // The join must come before pressed is read: the driver thread writes it, and the join makes
    // the value visible here.
    driver.join();
    EXPECT_LT(ended - pressed, std::chrono::seconds(8)) << "the cancel cut the waits short";
    std::ifstream in(m_folder.Path() + "/NetworkDiag.log", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string written = text.str();
    // Run through the window, the log closes with the same lines as after a cancel set in code.
    const std::string end = "Test canceled\r\n<EOF>\r\n";
    ASSERT_GE(written.size(), end.size()) << written;
    EXPECT_EQ(written.substr(written.size() - end.size()), end);
}

}  // namespace
