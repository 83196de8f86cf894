// The single-client check between two real processes: the first client
// holds the mutex and is asked to the front by the second, which then ends;
// a first client that was killed leaves the next one free to run.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Process.h"
#include "Vara/Main/MainInstance.h"
#include "tests/Support/TestChild.h"
#include "tests/Support/TestText.h"

namespace {

int s_reportFd = -1;

void Report(char byte) {
    if (write(s_reportFd, &byte, 1) != 1)
        ProcessExitNow(4);
}

// A first client of the title in the first argument: reports 'F' once it is
// the first, then 'W' each time it is asked to bring its window to the front.
TEST_CHILD(RunsAsFirstClient) {
    s_reportFd = atoi(argv[2]);
    bool timedOut = true;
    if (WindowMutexCheck(TestWide(argv[1]).c_str(), &timedOut) || timedOut)
        return 1;
    Report('F');
    for (;;) {
        WindowMutexAnswer([] { Report('W'); });
        usleep(5000);
    }
}

TEST(MainInstance, ASecondClientAsksTheFirstToTheFrontAndAKilledFirstLeavesItFree) {
    const std::string title = "Vorlane Test " + std::to_string(getpid());
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    CFd readEnd(ends[0]), writeEnd(ends[1]);
    const std::vector<std::string> args = TestChildArguments("RunsAsFirstClient", {title, std::to_string(ends[1])});
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    const int keep = writeEnd.Get();
    CProcess first;
    ASSERT_TRUE(ProcessSpawn(argv[0], argv.data(), &keep, 1, &first));
    writeEnd.Reset();
    char byte = 0;
    ASSERT_EQ(read(readEnd.Get(), &byte, 1), 1);
    ASSERT_EQ(byte, 'F');

    // The second client: another one runs (1), and it was asked to the front.
    bool timedOut = true;
    EXPECT_TRUE(WindowMutexCheck(TestWide(title).c_str(), &timedOut));
    EXPECT_FALSE(timedOut);
    const int fd = readEnd.Get();
    ASSERT_EQ(FdWaitReadable(&fd, 1, 10000), 1u) << "the first client was never asked to the front";
    ASSERT_EQ(read(readEnd.Get(), &byte, 1), 1);
    EXPECT_EQ(byte, 'W');

    // The first ends without letting go: the next client is the first (0).
    kill(first.GetId(), SIGKILL);
    int code = 0;
    first.Wait(PROCESS_WAIT_INFINITE, &code);
    timedOut = true;
    EXPECT_FALSE(WindowMutexCheck(TestWide(title).c_str(), &timedOut));
    EXPECT_FALSE(timedOut);
    // Now this process answers; nobody has rung.
    EXPECT_EQ(WindowMutexAnswer(nullptr), 0u);
}

}  // namespace
