/*
 * Builds error records by hand, turns them into crash report text and searches that text.
 * CRecordBuilder captures the calling thread's registers and stack once; a test then changes the
 * record, exception or context and calls Report, which creates the report, copies its text and
 * frees it. Tests that need the report object itself call CrashReportCreate and must end with
 * CrashReportFree. The remaining tests check the masking of command lines and secrets, the time
 * zone line and appending to the log file.
 */
#include "Core/Platform/Linux/Exe/ExeCrashReport.h"

#include <signal.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Linux/Exe/ExeDebugHelp.h"
#include "tests/Support/TestArgSwitches.h"
#include "tests/Support/TestDataHome.h"

namespace {

size_t Count(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// A record of the calling thread and, optionally, a second thread that is a
// copy of it; built by hand as the error module would.
class CRecordBuilder {
public:
    // Walks the stack once and lets both thread entries share that context and trace; the second
    // id is just the first plus one. Both entries are filled whatever the count, and m_threadCount
    // decides how many the report sees. The record holds pointers to these members, so a test may
    // change m_exception or m_context afterwards and the next report shows it.
    explicit CRecordBuilder(int type, const char* text = "text", unsigned threads = 1) {
        getcontext(&m_context);
        DebugHelpStackWalk(&m_context, false, &m_trace);
        m_exception.code = 0;
        m_pointers = {&m_exception, &m_context};
        for (unsigned i = 0; i < 2; ++i) {
            m_ids[i] = static_cast<uint64_t>(gettid()) + i;
            m_contexts[i] = &m_context;
            m_traces[i] = &m_trace;
        }
        m_names[0] = u"Main";
        m_names[1] = u"Other";
        record.m_type = type;
        record.m_text = text;
        record.m_file = "Engine/Thing.cpp";
        record.m_line = 77;
        record.m_threadCount = threads;
        record.m_threadIds = m_ids;
        record.m_threadContexts = m_contexts;
        record.m_threadNames = m_names;
        record.m_threadTraces = m_traces;
        record.m_exception = &m_pointers;
    }
    // A copy's record would still point at the members of the builder it was copied from.
    CRecordBuilder(const CRecordBuilder&) = delete;
    CRecordBuilder& operator=(const CRecordBuilder&) = delete;

    // The text belongs to the report, so it is copied by its length before the report is freed. If
    // creation fails, the empty string lets the caller's own checks fail without touching a null
    // report.
    std::string Report(const CrashReportIdentity* identity = nullptr, const char* errorLog = nullptr) {
        CrashReport* report = CrashReportCreate(&record, errorLog, nullptr, identity);
        EXPECT_NE(report, nullptr);
        if (!report)
            return "";
        std::string text(CrashReportGetText(report), CrashReportGetLength(report));
        CrashReportFree(report);
        return text;
    }

    ErrorRecord record;
    ErrorExceptionInfo m_exception = {};
    ucontext_t m_context;
    ErrorThreadTrace m_trace;

private:
    ErrorExceptionPointers m_pointers = {};
    uint64_t m_ids[2];
    const ucontext_t* m_contexts[2];
    const char16_t* m_names[2];
    const ErrorThreadTrace* m_traces[2];
};

class CBigSection final : public ErrorReportCallback {
public:
    // 400 lines of 1,002 bytes come to 400,800, well above the report's 262,144, so the text has
    // to be cut.
    void OnReport(IErrorReportWriter* writer) override {
        writer->BeginSection("Vara Context");
        const std::string line(1000, 'x');
        for (int i = 0; i < 400; ++i)
            writer->Printf("%s\r\n", line.c_str());
    }
};

}  // namespace

TEST(ExeCrashReport, HeadlineFollowsTheType) {
    struct Case {
        int type;
        // Shown in hexadecimal, eight digits wide: SIGSEGV is 11 and appears as 0000000b.
        unsigned long code;
        uint32_t flags;
        const char* headline;
    } cases[] = {
        {ERROR_TYPE_ASSERTION, 0, 0, "*--> Crash <--*\r\nAssertion: text \r\nFile: Engine/Thing.cpp(77)\r\nApp: "},
        {ERROR_TYPE_DEADLOCK, 0, 0, "*--> Crash <--*\r\ntext, \r\nApp: "},
        {ERROR_TYPE_EXCEPTION, SIGSEGV, 0,
         "*--> Crash <--*\r\ntext: 0000000b  \r\nMemory at address 00001000 could not be written\r\nApp: "},
        {ERROR_TYPE_EXCEPTION, SIGFPE, 0, "*--> Crash <--*\r\ntext: 00000008  \r\nApp: "},
        {ERROR_TYPE_FATAL, 0, 0x10, "*--> Crash <--*\r\nFatal Error: text, (Transgaming)\r\nApp: "},
        {ERROR_TYPE_MEM_LEAK, 0, 0, "*--> Crash <--*\r\nMemory Leak: text, \r\nApp: "},
        {ERROR_TYPE_OUT_OF_MEMORY, 0, 0, "*--> Crash <--*\r\nOOM: text, \r\nApp: "},
        {ERROR_TYPE_LOGGING_THREADS, 0, 0, "*--> Crash <--*\r\nFatal Error: text, \r\nApp: "},
        {ERROR_TYPE_HANDLE_LEAK, 0, 0, "*--> Crash <--*\r\nHandle Leak: text, \r\nApp: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headline);
        CRecordBuilder builder(c.type);
        // The same parameters go into each case, but only the SIGSEGV one expects them in its
        // headline: 1 reads as "written" and 0x1000 as address 00001000.
        builder.m_exception = {c.code, {1, 0x1000}};
        CrashReportIdentity identity;
        identity.flags = c.flags;
        const std::string text = builder.Report(&identity);
        // A hit at position 0 means that the text begins with the headline; the search cannot
        // match further in.
        EXPECT_EQ(text.rfind(c.headline, 0), 0u) << text.substr(0, 200);
    }
}

TEST(ExeCrashReport, SectionsInOrderWithIdentityAndModuleOfTheFault) {
    CRecordBuilder builder(ERROR_TYPE_EXCEPTION, "Exception");
    builder.m_exception = {SIGSEGV, {0, 16}};
    // A lone "\n" becomes a space in the report, while "\r\n" stays a line end, so three pieces
    // come out as two lines.
    builder.record.m_detail = "first line\nsecond line\r\nthird";
    CrashReportIdentity identity;
    identity.buildId = 4711;
    identity.programId = 111;
    identity.appName = "Vl2.exe";
    identity.extraInfo = "*--> DirectX Device Info <--*\r\nnone\r\n";
    const std::string text = builder.Report(&identity, "line one\r\nline two\r\n");
    const char* order[] = {"*--> Crash <--*",
                           "\r\nApp: Vl2.exe \r\n",
                           "\r\nProgramId: 111\r\nBuild: 4711\r\n",
                           "\r\nFlags: 0\r\n",
                           "*--> System <--*",
                           "*--> Memory Category Usage (Inclusive) <--*",
                           "*--> Memory Category Usage (Exclusive) <--*",
                           "[libunwind version ",
                           "*--> Main Thread 0x",
                           "*--> Trace <--*",
                           "*--> Thread registers <--*",
                           "*--> Code <--*",
                           "*--> Stack <--*",
                           "*--> Error Logs <--*\r\nline one\r\nline two\r\n",
                           "*--> Description <--*\r\nfirst line second line\r\nthird\r\n",
                           "*--> DirectX Device Info <--*\r\nnone\r\n"};
    size_t at = 0;
    for (const char* part : order) {
        // Each search starts at the previous hit, so a section that exists but stands too early
        // counts as not found. A missing part leaves the position alone, and the ones after it are
        // still checked.
        const size_t found = text.find(part, at);
        EXPECT_NE(found, std::string::npos) << part;
        if (found != std::string::npos)
            at = found;
    }
    // The fault lies in the executable: no module line.
    EXPECT_EQ(text.find("\r\nModule: "), std::string::npos);

    // A fault inside the C library names the library.
    builder.m_context.uc_mcontext.gregs[REG_RIP] = static_cast<greg_t>(reinterpret_cast<uintptr_t>(&getpid));
    // The exception pointers refer to m_context itself, so changing REG_RIP is enough to move the
    // fault; the builder need not be made again.
    EXPECT_NE(builder.Report().find("\r\nModule: libc.so"), std::string::npos);
}

TEST(ExeCrashReport, ThreadSectionsFollowTheRecord) {
    // A stack overflow writes no registers for any thread.
    CRecordBuilder overflow(ERROR_TYPE_EXCEPTION, "Exception", 2);
    overflow.m_exception = {ERROR_CODE_STACK_OVERFLOW, {0, 0}};
    std::string text = overflow.Report();
    EXPECT_EQ(Count(text, "*--> Trace <--*"), 2u);
    EXPECT_EQ(Count(text, "Thread registers"), 0u);

    // A deadlock marks the blocked thread; a thread that could not be walked
    // says so.
    CRecordBuilder deadlock(ERROR_TYPE_DEADLOCK, "Deadlock", 2);
    deadlock.record.m_currentThread = 1;
    // Takes the place of the builder's own array: the first thread has no trace, the second keeps
    // its one. The array must live until Report returns.
    const ErrorThreadTrace* traces[2] = {nullptr, &deadlock.m_trace};
    deadlock.record.m_threadTraces = traces;
    text = deadlock.Report();
    EXPECT_EQ(Count(text, "Thread registers"), 2u);
    EXPECT_EQ(Count(text, "*--> THIS ONE IS DEADLOCKED <--*"), 1u);
    // The mark stands between the two thread headings, ahead of the thread it speaks of, which is
    // index 1, "Other".
    EXPECT_LT(text.find("*--> Main Thread"), text.find("THIS ONE IS DEADLOCKED"));
    EXPECT_LT(text.find("THIS ONE IS DEADLOCKED"), text.find("*--> Other Thread"));
    EXPECT_EQ(Count(text, "[Call stack not available]"), 1u);
}

TEST(ExeCrashReport, AssertionTraceAndRegistersStartAtItsCall) {
    CRecordBuilder builder(ERROR_TYPE_ASSERTION);
    // The site below is made from frames[1], so the walk must have found that many frames.
    ASSERT_GT(builder.m_trace.frameCount, 2u);
    // Pretend the assertion was called from the second frame's caller.
    const ErrorStackFrame& caller = builder.m_trace.frames[1];
    // The values are set a little off those of the walked frame, and 0x1234 is no real frame
    // pointer, so finding them in the report shows that they came from m_callSite and not from the
    // captured context.
    const ErrorCallSite site = {caller.pc - 5, caller.frame - 8, 0x1234};
    builder.record.m_callSite = &site;
    const std::string text = builder.Report();
    char first[64];
    snprintf(first, sizeof(first), "*--> Trace <--*\r\nPc:%08lx ", static_cast<unsigned long>(site.callAddress));
    EXPECT_NE(text.find(first), std::string::npos) << text.substr(text.find("*--> Trace"), 300);
    char rip[32];
    snprintf(rip, sizeof(rip), "rip=%016lx", static_cast<unsigned long>(site.callAddress));
    EXPECT_NE(text.find(rip), std::string::npos);
    EXPECT_NE(text.find("rbp=0000000000001234"), std::string::npos);
}

TEST(ExeCrashReport, TextIsCutAtItsCapacityAndKeepsItsLineEnds) {
    CRecordBuilder builder(ERROR_TYPE_FATAL);
    CBigSection section;
    builder.record.m_callback = &section;
    CrashReport* report = CrashReportCreate(&builder.record, nullptr, nullptr, nullptr);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(CrashReportGetCapacity(report), 256u * 1024u);
    // The last byte is kept for the terminator: 262,143 characters of text, then a 0 at that
    // index.
    EXPECT_EQ(CrashReportGetLength(report), CrashReportGetCapacity(report) - 1);
    EXPECT_EQ(CrashReportGetText(report)[CrashReportGetLength(report)], 0);
    EXPECT_NE(std::string(CrashReportGetText(report)).find("*--> Vara Context <--*"), std::string::npos);
    CrashReportFree(report);
}

TEST(ExeCrashReport, LocalTimeFollowsOnlyOutsideUtc) {
    const char* saved = getenv("TZ");
    // Copied at once, because a later setenv may invalidate what getenv returned; afterwards the
    // pointer only tells whether TZ was set at all.
    const std::string before = saved ? saved : "";
    struct Case {
        // POSIX zone strings count hours west of UTC, so the sign turns round in the report: EST5
        // gives -05:00 and IST-5:30 gives +05:30.
        const char* zone;
        const char* suffix;
    } cases[] = {{"UTC0", "Z\r\nUptime:"}, {"EST5", "-05:00\r\nUptime:"}, {"IST-5:30", "+05:30\r\nUptime:"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        setenv("TZ", c.zone, 1);
        // The report uses the zone captured here, so a change of TZ has to be captured before the
        // next report.
        DebugHelpCaptureTimeZone();
        CRecordBuilder builder(ERROR_TYPE_FATAL);
        EXPECT_NE(builder.Report().find(c.suffix), std::string::npos);
    }
    if (saved)
        setenv("TZ", before.c_str(), 1);
    else
        unsetenv("TZ");
    // Captures the restored zone, or later tests would report in the last one tried.
    DebugHelpCaptureTimeZone();
}

TEST(ExeCrashReport, CommandLineAndSecretsAreMasked) {
    const CTestArgSwitches switches;
    struct Case {
        // The first argument, the program, is left out of the line. A value becomes eight
        // asterisks whatever its length, so "pw123" and "abcdef" look alike, and it is found after
        // a space, "=" or ":" and in either letter case. A last "-password" without a value stays
        // as it is.
        std::vector<const char*> args;
        const char* line;
    } cases[] = {
        {{"/opt/Vl2", "-email", "a@b.invalid", "-password", "pw123", "-autologin"},
         "-email a@b.invalid -password ******** -autologin"},
        // "-tokenish" is the token "ish" to the parser.
        {{"Vl2", "-token=abcdef", "/PASSWORD:xyz", "-tokenish", "x"}, "-token=******** /PASSWORD:******** -token******** x"},
        {{"Vl2", "-password"}, "-password"},
        {{"Vl2"}, ""},
    };
    for (const Case& c : cases) {
        char line[256];
        CrashReportFormatCommandLine(c.args.data(), static_cast<unsigned>(c.args.size()), line, sizeof(line));
        EXPECT_STREQ(line, c.line);
    }

    char text[] = "cookie=s3cr3t-cookie; token s3cr3t-cookie; pin 123";
    // The 13-character secret is replaced in place by 13 asterisks wherever it occurs. "123" is
    // left alone, as the expected text still shows the pin, and the null entry is skipped although
    // the count of 3 includes it.
    const char* secrets[] = {"s3cr3t-cookie", "123", nullptr};
    CrashReportMaskSecrets(text, sizeof(text) - 1, secrets, 3);
    EXPECT_STREQ(text, "cookie=*************; token *************; pin 123");
}

TEST(ExeCrashReport, SecretsInTheMemoryItCopiesShowAsAsterisks) {
    // A secret across two of the 16-byte lines, in the stack dump (which
    // shows characters) and in the memory around a register (words only).
    const std::string secret = "memory-secret-9876";
    alignas(16) char stack[2048] = {};
    alignas(16) char around[256] = {};
    // The 18 bytes start at offset 10, so six fall into the first 16-byte line and twelve into the
    // second.
    MemCopy(stack + 10, secret.data(), secret.size());
    // Starts 8 bytes past the address put into rax, on a word boundary, so an unmasked "memo"
    // would print as one whole word.
    MemCopy(around + 128 + 8, secret.data(), secret.size());
    CRecordBuilder builder(ERROR_TYPE_EXCEPTION, "Exception");
    // The report reads memory through these registers: RSP leads the stack dump into one buffer,
    // and RAX points to the middle of the other, with 128 bytes on either side.
    builder.m_context.uc_mcontext.gregs[REG_RSP] = static_cast<greg_t>(reinterpret_cast<uintptr_t>(stack));
    builder.m_context.uc_mcontext.gregs[REG_RAX] = static_cast<greg_t>(reinterpret_cast<uintptr_t>(around + 128));
    const char* secrets[] = {secret.c_str()};
    CrashReportIdentity identity;
    identity.secrets = secrets;
    identity.secretCount = 1;
    const std::string text = builder.Report(&identity);
    ASSERT_NE(text.find("*--> Stack <--*"), std::string::npos);
    EXPECT_EQ(text.find("memory-s"), std::string::npos);
    EXPECT_EQ(text.find("ecret-98"), std::string::npos);
    EXPECT_NE(text.find("******"), std::string::npos);
    // "memo" as a little-endian word.
    EXPECT_EQ(text.find("6f6d656d"), std::string::npos);
    // Shows that the memory around rax was written at all; without it, the missing word above
    // would prove nothing.
    EXPECT_NE(text.find("rax +0 "), std::string::npos) << text;
}

class ExeCrashReportFileTest : public TestDataHome {};

TEST_F(ExeCrashReportFileTest, AppendsToAPrivateFileInTheDataFolder) {
    CRecordBuilder builder(ERROR_TYPE_FATAL, "first");
    CrashReport* report = CrashReportCreate(&builder.record, nullptr, u"Crash.dmp", nullptr);
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(CrashReportAppendToFile(report, "Tolmerin.log"));
    // Appending leaves the report usable, so the same one goes in twice and the log must hold two
    // headlines.
    ASSERT_TRUE(CrashReportAppendToFile(report, "Tolmerin.log"));
    const std::string log = ReadReportLog();
    EXPECT_EQ(Count(log, "*--> Crash <--*"), 2u);
    EXPECT_EQ(Count(log, "\r\nDumpFile: Crash.dmp\r\n"), 2u);
    struct stat info = {};
    ASSERT_EQ(stat(ReportLogPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // A folder that does not exist makes the append fail with false; the report is still the
    // caller's to free.
    EXPECT_FALSE(CrashReportAppendToFile(report, "/no-such-folder/x.log"));
    CrashReportFree(report);
}
