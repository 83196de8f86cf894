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

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/Process.h"
#include "Core/Platform/Common/SocketBlocking.h"
#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Engine/Error/Linux/ErrLinux.h"
#include "Engine/Error/Linux/ErrLinuxDump.h"
#include "Engine/Error/Linux/ErrLinuxReporter.h"
#include "tests/Peers/SmtpPeer.h"
#include "tests/Support/TestArgSwitches.h"
#include "tests/Support/TestChild.h"
#include "tests/Support/TestDataHome.h"
#include "tests/Support/TestSanitizer.h"

namespace {

class ErrLinuxCrashTest : public TestDataHome {
protected:
    std::string ReadDumpBytes() const {
        std::ifstream in(DumpPath(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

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
    // Under a sanitizer the address-space limit is the sanitizer's failure,
    // not the heap's: that case is left out there.
    const bool sanitizer = TestUnderSanitizer();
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
        if (sanitizer && c.errorType == ERROR_TYPE_OUT_OF_MEMORY)
            continue;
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
            CrashSetReporterProgram(VL_CRASH_REPORTER);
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

TEST_F(ErrLinuxCrashDeathTest, ReportAndDumpAreNotWrittenThroughALinkInTheirPlace) {
    // Links someone put where the report and the dump go: their targets are
    // neither written nor made private.
    const std::string elsewhere = m_root + "/elsewhere";
    std::filesystem::create_directories(m_root + "/Vorlane 2");
    std::filesystem::create_directories(elsewhere);
    for (const std::string& target : {elsewhere + "/log", elsewhere + "/dump"}) {
        std::ofstream(target) << "untouched";
        chmod(target.c_str(), 0644);
    }
    std::filesystem::create_symlink(elsewhere + "/log", ReportLogPath());
    std::filesystem::create_symlink(elsewhere + "/dump", DumpPath());
    EXPECT_EXIT(
        {
            InstallCrashHandler();
            WriteToBadAddress();
        },
        testing::ExitedWithCode(1), "");
    for (const std::string& target : {elsewhere + "/log", elsewhere + "/dump"}) {
        std::ifstream in(target);
        std::string text;
        std::getline(in, text);
        EXPECT_EQ(text, "untouched") << target;
        struct stat info = {};
        stat(target.c_str(), &info);
        EXPECT_EQ(info.st_mode & 0777, 0644u) << target;
    }
    EXPECT_TRUE(std::filesystem::is_symlink(ReportLogPath()));
    EXPECT_TRUE(std::filesystem::is_symlink(DumpPath()));
}

// The end of the main thread's stack mapping, where the arguments and the
// environment lie.
uintptr_t StackTop() {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.find("[stack]") != std::string::npos)
            return std::stoull(line.substr(line.find('-') + 1), nullptr, 16);
    }
    return 0;
}

// Faults with the stack pointer a whole number of pages (and 16 bytes) below
// the top of the stack: the dump copies the stack from there in whole pages,
// so its copy then reaches the arguments and the environment, as it does in
// many an early crash.
[[gnu::noinline]] void CrashWithTheStackTopInReach() {
    const uintptr_t top = StackTop();
    uintptr_t sp;
    asm volatile("mov %%rsp, %0" : "=r"(sp));
    volatile char* room = static_cast<volatile char*>(alloca(4096 - (top - sp) % 4096 + 16));
    room[0] = 0;
    volatile int* volatile target = reinterpret_cast<int*>(16);
    *target = 1;
}

// Given as "-password <value>", "--password=<value>" and "/TOKEN:<value>",
// and in the environment, as the client gets them.
constexpr const char* TEST_ARGUMENT_SECRETS[] = {"hunter22-pass", "after-an-equals", "token-after-a-colon"};
constexpr char TEST_TOKEN[] = "0123456789abcdef0123456789abcdef";

// Started with the secrets on its command line and TEST_TOKEN in the
// environment: it reads the token as the client main does, checks what the
// system still shows of them all, and crashes with a registered secret live
// in its frame.
TEST_CHILD(CrashesHoldingSecrets) {
    static const CTestArgSwitches switches;
    InstallCrashHandler();
    char16_t wide[64];
    char token[64];
    EnvGetVariable(u"VL_TEST_ACCESS_TOKEN", 64, wide);
    StrConvertWideToAscii(token, wide, sizeof(token));
    CrashAddSecret(token);
    EnvClearVariable(u"VL_TEST_ACCESS_TOKEN");
    MemClear(wide, sizeof(wide));
    MemClear(token, sizeof(token));

    std::string note;
    for (const char* file : {"/proc/self/cmdline", "/proc/self/environ"}) {
        std::ifstream in(file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bool clean = text.find(TEST_TOKEN) == std::string::npos;
        for (const char* secret : TEST_ARGUMENT_SECRETS)
            clean = clean && text.find(secret) == std::string::npos;
        note += std::string(file) + (clean ? " clean;" : " shows a secret;");
    }
    std::ofstream(std::string(getenv("XDG_DATA_HOME")) + "/note") << note;

    char typed[] = "<typed-into-a-field-1234>";
    CrashAddSecret("typed-into-a-field-1234");
    asm volatile("" : : "r"(typed) : "memory");
    CrashWithTheStackTopInReach();
    return typed[0];
}

TEST_F(ErrLinuxCrashTest, TheDumpHoldsNoSecretOfTheCommandLineTheEnvironmentOrTheStack) {
    const std::string token = TEST_TOKEN;
    const std::vector<std::string> args = TestChildArguments(
        "CrashesHoldingSecrets", {"-password", TEST_ARGUMENT_SECRETS[0], "-email", "a@b.invalid",
                                  std::string("--password=") + TEST_ARGUMENT_SECRETS[1],
                                  std::string("/TOKEN:") + TEST_ARGUMENT_SECRETS[2]});
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    setenv("VL_TEST_ACCESS_TOKEN", token.c_str(), 1);
    CProcess child;
    const bool started = ProcessSpawn(argv[0], argv.data(), nullptr, 0, &child);
    unsetenv("VL_TEST_ACCESS_TOKEN");
    ASSERT_TRUE(started);
    int code = 0;
    ASSERT_TRUE(child.Wait(60000, &code));
    EXPECT_EQ(code, 1);

    std::ifstream in(m_root + "/note");
    std::string note;
    std::getline(in, note);
    EXPECT_EQ(note, "/proc/self/cmdline clean;/proc/self/environ clean;");
    const std::string dump = ReadDumpBytes();
    ASSERT_FALSE(dump.empty());
    // The copy of the main thread's stack reaches the arguments at its top.
    EXPECT_NE(dump.find("CrashesHoldingSecrets"), std::string::npos);
    for (const char* secret : TEST_ARGUMENT_SECRETS)
        EXPECT_EQ(dump.find(secret), std::string::npos) << secret;
    EXPECT_EQ(dump.find(token), std::string::npos);
    // What is no secret stays as it was.
    EXPECT_NE(dump.find(std::string("-email") + '\0' + "a@b.invalid"), std::string::npos);
    // Every value shows as one width of asterisks, whatever its length.
    EXPECT_NE(dump.find(std::string("--password=") + std::string(8, '*') + '\0'), std::string::npos);
    EXPECT_EQ(dump.find("typed-into-a-field-1234"), std::string::npos);
    EXPECT_NE(dump.find("<" + std::string(23, '*') + ">"), std::string::npos);
    EXPECT_NE(ReadReportLog().find("-password *"), std::string::npos);
}

TEST_F(ErrLinuxCrashTest, ReporterActsOnAWholeHandOverWithoutWaitingForTheWriterToClose) {
    CSmtpPeer peer;
    CFd ours;
    CFd theirs;
    ASSERT_TRUE(SocketBlockingCreatePair(&ours, &theirs));
    const std::string descriptor = std::to_string(theirs.Get());
    const char* const argv[] = {VL_CRASH_REPORTER, CRASH_REPORTER_ARGUMENT, descriptor.c_str(), nullptr};
    const int keep = theirs.Get();
    CProcess reporter;
    ASSERT_TRUE(ProcessSpawn(argv[0], argv, &keep, 1, &reporter));
    theirs.Reset();
    CSocketBlocking socket(std::move(ours));
    socket.SetTimeLimit(60000);
    CCrashHandoverWriter writer(&socket);
    const std::string server = peer.Server();
    writer.Field(CRASH_FIELD_MODE, "send");
    writer.Field(CRASH_FIELD_SERVER, server.c_str());
    writer.Field(CRASH_FIELD_RECIPIENTS, "crash@a.invalid");
    writer.Field(CRASH_FIELD_SENDER, "noreply@a.invalid");
    writer.Field(CRASH_FIELD_MAIL_DOMAIN, "a.invalid");
    writer.Field(CRASH_FIELD_REPORT, "the report");
    writer.End();
    ASSERT_TRUE(writer.Ok());
    // The writer's end stays open, as a descriptor another process inherited
    // would keep it.
    int code = -5;
    ASSERT_TRUE(reporter.Wait(60000, &code));
    EXPECT_EQ(code, 0);
    CSmtpPeer::Session session;
    ASSERT_TRUE(peer.WaitSession(&session, 10000));
    EXPECT_NE(session.data.find("\r\n\r\nthe report\r\n"), std::string::npos) << session.data;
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
    const CTestDeathTestStartsThreads threads;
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
