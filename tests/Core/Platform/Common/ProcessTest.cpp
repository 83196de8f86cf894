// Child processes started through the platform layer: real children of the
// test program (TestChild.h), their arguments, descriptors, signals, waits
// and ends.

#include "Core/Platform/Common/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/Support/TestChild.h"
#include "tests/Support/TestSanitizer.h"

namespace {

std::string Drain(int fd) {
    std::string text;
    char piece[256];
    for (ssize_t got; (got = read(fd, piece, sizeof(piece))) > 0;)
        text.append(piece, static_cast<size_t>(got));
    return text;
}

void WriteText(int fd, const std::string& text) {
    [[maybe_unused]] const ssize_t wrote = write(fd, text.data(), text.size());
}

struct CPipe {
    CPipe() {
        int ends[2] = {-1, -1};
        EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
        read.Reset(ends[0]);
        write.Reset(ends[1]);
    }
    CFd read;
    CFd write;
};

// Spawns a child of this test program; the vector keeps the strings alive.
bool SpawnChild(const std::string& name, const std::vector<std::string>& extra, const std::vector<int>& keep,
                CProcess* process) {
    const std::vector<std::string> args = TestChildArguments(name, extra);
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    return ProcessSpawn(argv[0], argv.data(), keep.data(), static_cast<unsigned>(keep.size()), process);
}

}  // namespace

// Writes its arguments, one per line, to the descriptor named by the first,
// then whether the descriptor named by the second is open; exits with 7.
TEST_CHILD(ReportsArgumentsAndDescriptors) {
    const int out = atoi(argv[1]);
    const int other = atoi(argv[2]);
    std::string text;
    for (int i = 3; i < argc; ++i)
        text += std::string(argv[i]) + "\n";
    text += fcntl(other, F_GETFD) < 0 ? "other closed" : "other open";
    WriteText(out, text);
    return 7;
}

// Writes whether any signal is blocked and whether SIGINT is ignored.
TEST_CHILD(ReportsSignals) {
    sigset_t blocked;
    sigprocmask(SIG_BLOCK, nullptr, &blocked);
    struct sigaction interrupt = {};
    sigaction(SIGINT, nullptr, &interrupt);
    const bool anyBlocked = sigismember(&blocked, SIGTERM) || sigismember(&blocked, SIGUSR1);
    WriteText(atoi(argv[1]), std::string(anyBlocked ? "blocked" : "none blocked") +
                                 (interrupt.sa_handler == SIG_IGN ? ", SIGINT ignored" : ", SIGINT default"));
    return 0;
}

// Waits until its input (the descriptor named by the first argument) ends.
TEST_CHILD(WaitsForItsInput) {
    char byte;
    while (read(atoi(argv[1]), &byte, 1) > 0) {
    }
    return 0;
}

TEST_CHILD(RaisesSigsegv) {
    raise(SIGSEGV);
    return 0;
}

TEST(Process, ChildGetsItsArgumentsAsWrittenAndOnlyTheKeptDescriptors) {
    CPipe report;
    CPipe other;
    CProcess child;
    // Words a shell would read as commands reach the child unchanged.
    const std::vector<std::string> words = {"two words", "$(false); `true` | *", "", "-password"};
    std::vector<std::string> extra = {std::to_string(report.write.Get()), std::to_string(other.write.Get())};
    extra.insert(extra.end(), words.begin(), words.end());
    ASSERT_TRUE(SpawnChild("ReportsArgumentsAndDescriptors", extra, {report.write.Get()}, &child));
    EXPECT_GT(child.GetId(), 0);
    report.write.Reset();
    other.write.Reset();
    EXPECT_EQ(Drain(report.read.Get()), "two words\n$(false); `true` | *\n\n-password\nother closed");
    int code = 0;
    ASSERT_TRUE(child.Wait(PROCESS_WAIT_INFINITE, &code));
    EXPECT_EQ(code, 7);
    EXPECT_FALSE(child.IsValid());
    // The kept descriptor is close-on-exec again in this program.
    EXPECT_EQ(fcntl(report.read.Get(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
}

TEST(Process, ChildStartsWithoutTheCallersBlockedOrIgnoredSignals) {
    sigset_t block;
    sigset_t old;
    sigemptyset(&block);
    sigaddset(&block, SIGTERM);
    sigaddset(&block, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &block, &old);
    struct sigaction ignore = {};
    struct sigaction previous = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &previous);

    CPipe report;
    CProcess child;
    const bool started =
        SpawnChild("ReportsSignals", {std::to_string(report.write.Get())}, {report.write.Get()}, &child);
    sigaction(SIGINT, &previous, nullptr);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    ASSERT_TRUE(started);
    report.write.Reset();
    EXPECT_EQ(Drain(report.read.Get()), "none blocked, SIGINT default");
    int code = -5;
    EXPECT_TRUE(child.Wait(PROCESS_WAIT_INFINITE, &code));
    EXPECT_EQ(code, 0);
}

TEST(Process, WaitsEndAtTheirLimitAndKillEndsTheChild) {
    CPipe input;
    CProcess child;
    ASSERT_TRUE(SpawnChild("WaitsForItsInput", {std::to_string(input.read.Get())}, {input.read.Get()}, &child));
    int code = 99;
    EXPECT_FALSE(child.Wait(0, &code));
    EXPECT_FALSE(child.Wait(50, &code));
    EXPECT_EQ(code, 99);
    EXPECT_TRUE(child.IsValid());
    const int pid = child.GetId();
    child.Kill();
    EXPECT_FALSE(child.IsValid());
    EXPECT_FALSE(child.Wait(0, &code));
    // Collected: the system knows the id no more.
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);

    // A child that ends once its input closes is collected within a bounded wait.
    ASSERT_TRUE(SpawnChild("WaitsForItsInput", {std::to_string(input.read.Get())}, {input.read.Get()}, &child));
    input.write.Reset();
    EXPECT_TRUE(child.Wait(60000, &code));
    EXPECT_EQ(code, 0);
}

TEST(Process, HolderKillsAndCollectsARunningChild) {
    CPipe input;
    int pid = 0;
    {
        CProcess child;
        ASSERT_TRUE(SpawnChild("WaitsForItsInput", {std::to_string(input.read.Get())}, {input.read.Get()}, &child));
        pid = child.GetId();
        CProcess moved(std::move(child));
        EXPECT_FALSE(child.IsValid());
        EXPECT_EQ(moved.GetId(), pid);
    }
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

TEST(Process, SignalEndsGiveMinusOneAndUnstartableProgramsFail) {
    CProcess child;
    int code = 0;
    const char* missing[] = {"/nonexistent/program", nullptr};
    EXPECT_FALSE(ProcessSpawn(missing[0], missing, nullptr, 0, &child));
    EXPECT_FALSE(child.IsValid());
    const int closed = 1000;
    const char* self[] = {"/proc/self/exe", nullptr};
    EXPECT_FALSE(ProcessSpawn(self[0], self, &closed, 1, &child)) << "a descriptor that is not open cannot be kept";

    // A name without '/' is looked up in PATH.
    const char* truth[] = {"true", nullptr};
    ASSERT_TRUE(ProcessSpawn(truth[0], truth, nullptr, 0, &child));
    EXPECT_TRUE(child.Wait(PROCESS_WAIT_INFINITE, &code));
    EXPECT_EQ(code, 0);

    if (TestUnderSanitizer())
        GTEST_SKIP() << "the sanitizer's own handler takes the child's fault and ends it with an exit code";
    ASSERT_TRUE(SpawnChild("RaisesSigsegv", {}, {}, &child));
    ASSERT_TRUE(child.Wait(PROCESS_WAIT_INFINITE, &code));
    EXPECT_EQ(code, -1);
}
