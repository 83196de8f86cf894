// Child processes that fail in each way the crash handler answers: the exit
// code, the report in "Tolmerin.log" and the dump "Crash.dmp".

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Engine/Error/Linux/ErrLinux.h"
#include "Engine/Error/Linux/ErrLinuxDump.h"
#include "tests/Peers/SmtpPeer.h"
#include "tests/Support/TestDataHome.h"

namespace {

class ErrLinuxCrashTest : public TestDataHome {
protected:
    std::string DumpPath() const { return m_root + "/Vorlane 2/Crash.dmp"; }

    CrashDump ReadDump() const {
        std::ifstream in(DumpPath(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        CrashDump dump;
        const char* error = nullptr;
        EXPECT_TRUE(CrashDumpRead(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &dump, &error))
            << (error ? error : "");
        return dump;
    }
};

using ErrLinuxCrashDeathTest = ErrLinuxCrashTest;

size_t Count(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// What a crashing child installs: the platform's filters and the client's
// crash handler, which only writes (no dialog, no mail).
void InstallCrashHandler() {
    ErrorInstallExceptionFilter();
    ErrorInstallRuntimeHandlers();
    ErrLinuxStartup();
    CrashSetFlags(CRASH_FLAG_SILENT);
}

[[gnu::noinline]] void WriteToBadAddress() {
    volatile int* volatile target = reinterpret_cast<int*>(16);
    *target = 1;
}

[[gnu::noinline]] unsigned Recurse(unsigned depth) {
    volatile char frame[256];
    frame[depth % sizeof(frame)] = static_cast<char>(depth);
    return depth == 0xFFFFFFFF ? 0 : Recurse(depth + 1) + frame[depth % sizeof(frame)];
}

void RunOutOfMemory() {
    // An address-space limit just above what the process has makes the heap
    // fail while the report's own pages still fit.
    rlimit limit = {};
    getrlimit(RLIMIT_AS, &limit);
    std::ifstream status("/proc/self/status");
    std::string line;
    rlim_t used = 0;
    while (std::getline(status, line)) {
        if (line.rfind("VmSize:", 0) == 0)
            used = static_cast<rlim_t>(std::stoull(line.substr(7))) * 1024;
    }
    limit.rlim_cur = used + (64u << 20);
    setrlimit(RLIMIT_AS, &limit);
    MemAlloc(1, size_t{1} << 30, 0, false, "oom.cpp", 7, MemCategoryGetUncategorized());
}

struct FailureCase {
    const char* name;
    void (*fail)();
    int exitCode;
    std::vector<std::string> expected;
    bool registers;
    uint32_t errorType;
};

}  // namespace

TEST_F(ErrLinuxCrashDeathTest, EachFailureEndsWithItsCodeAndLeavesReportAndDump) {
    const FailureCase cases[] = {
        {"assertion", [] { ASSERT(sizeof(int) == 3); }, 1,
         {"*--> Crash <--*\r\nAssertion: sizeof(int) == 3 \r\nFile: tests/Engine/Error/Linux/ErrLinuxCrashTest.cpp("},
         true, ERROR_TYPE_ASSERTION},
        {"invalid memory access", WriteToBadAddress, 1,
         {"Exception: 0000000b  \r\nMemory at address 00000010 could not be written\r\n"}, true,
         ERROR_TYPE_EXCEPTION},
        {"stack overflow", [] { Recurse(0); }, 1, {"Exception: c00000fd  \r\n"}, false, ERROR_TYPE_EXCEPTION},
        {"out of memory", RunOutOfMemory, 1, {"OOM: Heap, bytes=1073741824, \r\n"}, true,
         ERROR_TYPE_OUT_OF_MEMORY},
        {"abort", [] { abort(); }, 3, {"Exception: 00000006  \r\n"}, true, ERROR_TYPE_EXCEPTION},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(ReportLogPath());
        std::filesystem::remove(DumpPath());
        EXPECT_EXIT(
            {
                InstallCrashHandler();
                c.fail();
                _exit(0);
            },
            testing::ExitedWithCode(c.exitCode), "");
        const std::string log = ReadReportLog();
        for (const std::string& text : c.expected)
            EXPECT_NE(log.find(text), std::string::npos) << log;
        for (const char* section : {"*--> System <--*", "*--> Memory Category Usage (Inclusive) <--*",
                                    "*--> Memory Category Usage (Exclusive) <--*", "*--> Code <--*",
                                    "*--> Stack <--*", "\r\nPid: ", "\r\nCmdline: ", "\r\nWhen: ", "\r\nUptime: "})
            EXPECT_NE(log.find(section), std::string::npos) << section;
        EXPECT_EQ(Count(log, "*--> Trace <--*"), 1u);
        EXPECT_GE(Count(log, "\r\nPc:"), 2u);
        EXPECT_EQ(Count(log, "*--> Thread registers <--*"), c.registers ? 1u : 0u);

        const CrashDump dump = ReadDump();
        EXPECT_EQ(dump.errorType, c.errorType);
        EXPECT_TRUE(dump.hasException);
        ASSERT_EQ(dump.threads.Count(), 1u);
        EXPECT_EQ(dump.threads[0].registers.Count(), 23u);
        EXPECT_GT(dump.threads[0].frames.Count(), 1u);
        EXPECT_GT(dump.threads[0].stack.Count(), 0u);
        ASSERT_GT(dump.modules.Count(), 1u);
        EXPECT_GT(dump.modules[0].buildId.Count(), 0u);
    }
    const auto mode = [](const std::string& path) {
        struct stat info = {};
        stat(path.c_str(), &info);
        return info.st_mode & 0777;
    };
    EXPECT_EQ(mode(m_root + "/Vorlane 2"), 0700u);
    EXPECT_EQ(mode(ReportLogPath()), 0600u);
    EXPECT_EQ(mode(DumpPath()), 0600u);
}

TEST_F(ErrLinuxCrashDeathTest, ReporterMailsTheMaskedReportToEveryRecipient) {
    CSmtpPeer peer;
    const std::string server = peer.Server();
    EXPECT_EXIT(
        {
            InstallCrashHandler();
            CrashSetFlags(CRASH_FLAG_SEND_AT_ONCE);
            CrashSetReporterProgram(VL2_PROGRAM);
            CrashSetReportServer(server.c_str());
            CrashSetReportAddress(u"first@a.invalid; second@b.invalid");
            CrashSetSenderAddress("noreply@a.invalid");
            CrashAddSecret("hunter22-session");
            CrashLogErrorLine("login failed for token hunter22-session");
            ErrorFatal(ERROR_TYPE_FATAL, "Broken", "Mod.cpp", 42, nullptr);
        },
        testing::ExitedWithCode(1), "");
    CSmtpPeer::Session session;
    ASSERT_TRUE(peer.WaitSession(&session, 10000));
    EXPECT_TRUE(session.serviceByte);
    EXPECT_EQ(session.recipients, (std::vector<std::string>{"first@a.invalid", "second@b.invalid"}));
    EXPECT_EQ(session.from, "noreply@a.invalid");
    EXPECT_NE(session.data.find("\r\nSubject: Error:Fatal core_tests:0 (Mod.cpp:42)\r\n"), std::string::npos)
        << session.data;
    EXPECT_NE(session.data.find("\r\n\r\n*--> Crash <--*\r\nFatal Error: Broken, \r\n"), std::string::npos);
    EXPECT_NE(session.data.find("login failed for token ****************"), std::string::npos);
    EXPECT_EQ(session.data.find("hunter22"), std::string::npos);
    EXPECT_TRUE(session.quit);

    const std::string log = ReadReportLog();
    EXPECT_NE(log.find("*--> Error Logs <--*\r\nlogin failed for token ****************\r\n"), std::string::npos);
    EXPECT_EQ(log.find("hunter22"), std::string::npos);
}

TEST_F(ErrLinuxCrashDeathTest, WithoutADisplayTheDialogIsSkipped) {
    CSmtpPeer peer;
    const std::string server = peer.Server();
    EXPECT_EXIT(
        {
            InstallCrashHandler();
            CrashSetFlags(0);
            CrashSetReporterProgram(VL2_PROGRAM);
            CrashSetReportServer(server.c_str());
            // No video system the reporter can open.
            setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
            ASSERT(!"shown to nobody");
        },
        testing::ExitedWithCode(1), "");
    EXPECT_NE(ReadReportLog().find("Assertion: !\"shown to nobody\" \r\n"), std::string::npos);
    CSmtpPeer::Session session;
    EXPECT_FALSE(peer.WaitSession(&session, 200));
}

// Three named threads that spin until the report of all threads is over.
void ReportThreeWorkers() {
    InstallCrashHandler();
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    static const char16_t* const NAMES[3] = {u"Worker A", u"Worker B", u"Worker C"};
    std::atomic<unsigned> started{0};
    std::atomic<uint64_t> ids[3];
    for (unsigned i = 0; i < 3; ++i) {
        workers.emplace_back([&, i] {
            ids[i] = static_cast<uint64_t>(gettid());
            started.fetch_add(1);
            while (!stop.load())
                sched_yield();
        });
    }
    while (started.load() < 3)
        sched_yield();
    uint64_t listed[3];
    for (unsigned i = 0; i < 3; ++i)
        listed[i] = ids[i].load();
    ErrorReportThreads(3, listed, NAMES, -1, false);
    stop.store(true);
    for (std::thread& worker : workers)
        worker.join();
}

TEST_F(ErrLinuxCrashDeathTest, ReportOfAllThreadsLetsTheProcessRunOn) {
    EXPECT_EXIT(
        {
            ReportThreeWorkers();
            _exit(0);
        },
        testing::ExitedWithCode(0), "");
    const std::string log = ReadReportLog();
    EXPECT_NE(log.find("*--> Crash <--*\r\nFatal Error: Logging threads, \r\n"), std::string::npos) << log;
    EXPECT_EQ(Count(log, "*--> Trace <--*"), 3u);
    for (const char* name : {"*--> Worker A Thread 0x", "*--> Worker B Thread 0x", "*--> Worker C Thread 0x"})
        EXPECT_EQ(Count(log, name), 1u) << name;
    EXPECT_EQ(Count(log, "[Call stack not available]"), 0u);
    EXPECT_EQ(Count(log, "*--> Thread registers <--*"), 3u);
    EXPECT_EQ(Count(log, "THIS ONE IS DEADLOCKED"), 0u);
}
