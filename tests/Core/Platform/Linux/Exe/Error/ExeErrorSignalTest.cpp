// Faults as the error module sees them: signals on alternate stacks, one
// report at a time, nested reports, foreign breakpoints and the report of
// all threads.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Core/Platform/Linux/Exe/Error/ExeErrorInt.h"
#include "Core/include/CoreThread.h"
#include "tests/Support/TestDataHome.h"
#include "tests/Support/TestOpaque.h"
#include "tests/Support/TestSanitizer.h"

namespace {

std::string s_notePath;

void Note(const std::string& text) {
    const int fd = open(s_notePath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd >= 0) {
        [[maybe_unused]] ssize_t wrote = write(fd, text.data(), text.size());
        close(fd);
    }
}

class ExeErrorSignalDeathTest : public TestDataHome {
protected:
    void SetUp() override {
        TestDataHome::SetUp();
        s_notePath = m_root + "/note";
    }
    std::string Seen() const {
        std::ifstream in(s_notePath);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

[[gnu::noinline]] void WriteTo(uintptr_t address) {
    volatile int* volatile target = reinterpret_cast<volatile int*>(address);
    *target = 1;
}
[[gnu::noinline]] int ReadFrom(uintptr_t address) {
    volatile int* volatile source = reinterpret_cast<volatile int*>(address);
    return *source;
}
// The quotient goes to a volatile sink: a division whose result nobody uses
// is dead code to the optimiser, trap or not.
TEST_OPAQUE void Divide(int value) {
    volatile int zero = 0;
    volatile int quotient = value / zero;
    (void)quotient;
}

[[gnu::noinline]] unsigned Recurse(unsigned depth) {
    volatile char frame[512];
    frame[depth % sizeof(frame)] = static_cast<char>(depth);
    return depth == 0xFFFFFFFF ? 0 : Recurse(depth + 1) + frame[depth % sizeof(frame)];
}

bool SlowHandler(ErrorRecord* record) {
    Note(std::string("begin ") + record->GetText() + ";");
    for (int i = 0; i < 2000; ++i)
        sched_yield();
    Note("end;");
    return false;
}

bool FaultingHandler(ErrorRecord*) {
    Note("begin;");
    WriteTo(16);
    Note("end;");
    return false;
}

bool NotingThreadsHandler(ErrorRecord* record) {
    std::string text = std::string(ErrorTypeName(record->GetType())) + ":" + record->GetText() +
                       ":threads=" + std::to_string(record->GetThreadCount()) +
                       ":current=" + std::to_string(record->m_currentThread);
    for (unsigned i = 0; i < record->GetThreadCount(); ++i)
        text += record->GetThreadTrace(i) && record->GetThreadTrace(i)->frameCount ? ":traced" : ":untraced";
    const ErrorExceptionPointers* pointers = record->GetExceptionPointers();
    if (pointers && pointers->exception && pointers->exception->code == ERROR_CODE_POSSIBLE_DEADLOCK)
        text += ":deadlock-code";
    Note(text + ";");
    return true;
}

// The reporting thread lists itself and one spinning thread as blocked.
void ReportWithABlockedThread() {
    ErrorInstallExceptionFilter();
    ErrorSetHandler(NotingThreadsHandler, nullptr, 0, 0);
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> id{0};
    std::thread blocked([&stop, &id] {
        id = static_cast<uint64_t>(gettid());
        while (!stop.load())
            sched_yield();
    });
    while (!id.load())
        sched_yield();
    const uint64_t ids[2] = {static_cast<uint64_t>(gettid()), id.load()};
    const char16_t* const names[2] = {u"Reporter", u"Stuck"};
    ErrorReportThreads(2, ids, names, 1, true);
    stop.store(true);
    blocked.join();
}

void FilterThenReportAgain() {
    ErrorInstallExceptionFilter();
    ErrorSetHandler(SlowHandler, nullptr, 0, 0);
    const ErrorExceptionInfo fault = {SIGSEGV, {0, 16}};
    const ErrorExceptionPointers pointers = {&fault, nullptr};
    Note(ErrorExceptionFilter(&pointers, nullptr) == 1 ? "terminate;" : "go on;");
    ErrorFatal(ERROR_TYPE_FATAL, "late", __FILE__, __LINE__, nullptr);
    Note("returned;");
    _exit(0);
}

}  // namespace

TEST_F(ExeErrorSignalDeathTest, FaultsReachTheHandlerWithTheirCodes) {
    if (TestUnderSanitizer())
        GTEST_SKIP() << "the sanitizer's own handlers take the fault signals";
    // The default handler answers "go on", so after its record the fault
    // passes on to the system, which ends the process by the signal.
    struct Case {
        const char* name;
        void (*fail)();
        int signal;
        const char* record;
    } cases[] = {
        {"write", [] { WriteTo(16); }, SIGSEGV, "Fatal error (2): Exception\r\nException Code: 11 (1 16)\r\n"},
        {"read", [] { ReadFrom(32); }, SIGSEGV, "Fatal error (2): Exception\r\nException Code: 11 (0 32)\r\n"},
        {"divide by zero", [] { Divide(7); }, SIGFPE, "Fatal error (2): Exception\r\nException Code: 8 ("},
        {"illegal instruction", [] { __builtin_trap(); }, SIGILL,
         "Fatal error (2): Exception\r\nException Code: 4 ("},
        // A stack overflow on a thread the program started: its report runs on
        // the thread's alternate stack.
        {"stack overflow on a thread",
         [] {
             CoreThread thread;
             thread.Start([](void*) { Recurse(0); }, nullptr, 256 * 1024, "Deep");
             thread.Join();
         },
         SIGSEGV, "Fatal error (2): Exception\r\nException Code: 3221225725 ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(ReportLogPath());
        EXPECT_EXIT(
            {
                ErrorInstallExceptionFilter();
                c.fail();
                _exit(0);
            },
            testing::KilledBySignal(c.signal), "");
        EXPECT_NE(ReadReportLog().find(c.record), std::string::npos) << ReadReportLog();
    }
}

TEST_F(ExeErrorSignalDeathTest, OneReportAtATime) {
    const CTestDeathTestStartsThreads threads;
    EXPECT_EXIT(
        {
            ErrorInstallExceptionFilter();
            ErrorSetHandler(SlowHandler, nullptr, 0, 0);
            std::thread other([] { ErrorFatal(ERROR_TYPE_FATAL, "second", __FILE__, __LINE__, nullptr); });
            ErrorFatal(ERROR_TYPE_FATAL, "first", __FILE__, __LINE__, nullptr);
            other.join();
        },
        testing::ExitedWithCode(1), "");
    // Whichever came first, its report ran whole and ended the process.
    const std::string seen = Seen();
    EXPECT_TRUE(seen == "begin first;end;" || seen == "begin second;end;") << seen;
}

TEST_F(ExeErrorSignalDeathTest, AReportThatEndsTheProcessKeepsTheReportLockToTheEnd) {
    // A filter that answers "terminate" leaves the end to its caller; until
    // then no other report may run, so a report made meanwhile (here on the
    // same thread) ends the process at once instead of reporting again.
    EXPECT_EXIT(FilterThenReportAgain(), testing::ExitedWithCode(1), "");
    EXPECT_EQ(Seen(), "begin Exception;end;terminate;");
}

TEST_F(ExeErrorSignalDeathTest, AReportInsideTheHandlerEndsTheProcessAtOnce) {
    EXPECT_EXIT(
        {
            ErrorInstallExceptionFilter();
            ErrorSetHandler(FaultingHandler, nullptr, 0, 0);
            ErrorFatal(ERROR_TYPE_FATAL, "outer", __FILE__, __LINE__, nullptr);
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EQ(Seen(), "begin;");
}

TEST_F(ExeErrorSignalDeathTest, ForeignBreakpointIsSteppedOver) {
    EXPECT_EXIT(
        {
            ErrorInstallExceptionFilter();
            asm volatile("int3");
            raise(SIGTRAP);
            _exit(0);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadReportLog(), "");
}

TEST_F(ExeErrorSignalDeathTest, BlockedThreadMakesADeadlockReportThatEndsTheProcess) {
    const CTestDeathTestStartsThreads threads;
    EXPECT_EXIT(
        {
            ReportWithABlockedThread();
            _exit(0);
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EQ(Seen(), "Deadlock:Deadlock:threads=2:current=1:traced:traced:deadlock-code;");
}
