/*
 * Checks what a report leaves behind: an exit code, records in the log and notes written by
 * handlers. A call that ends the process runs inside EXPECT_EXIT, in a child, so handlers set
 * there vanish with it and files carry the results back. A test whose handler takes notes sets
 * s_seenPath before the child starts. Children of one test add to the same files, so the expected
 * texts list them in the order they ran.
 */
#include "Core/Platform/Linux/Exe/Error/ExeError.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/Support/TestDataHome.h"
#include "tests/Support/TestOpaque.h"


namespace {

class ExeErrorTest : public TestDataHome {
protected:
    std::string LogPath() const { return ReportLogPath(); }
    std::string ReadLog() const { return ReadReportLog(); }

    // Counts records by their "App: " label, resuming each search one character past the last hit.
    static size_t Records(const std::string& log) {
        size_t count = 0;
        for (size_t at = log.find("App: "); at != std::string::npos; at = log.find("App: ", at + 1))
            ++count;
        return count;
    }
};

using ExeErrorDeathTest = ExeErrorTest;

// A handler of the test's own writes what it saw to a file next to the log.
std::string s_seenPath;

// Opens, appends and closes on each call with plain system calls: nothing waits in a buffer that
// would be lost when the process ends right after, and O_APPEND keeps the notes of earlier
// children.
void Note(const std::string& text) {
    const int fd = open(s_seenPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd >= 0) {
        [[maybe_unused]] ssize_t wrote = write(fd, text.data(), text.size());
        close(fd);
    }
}

std::string Seen() {
    std::ifstream in(s_seenPath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// An address with no object behind it: it may be compared, as NotingHandler does, but a handler
// that called OnReport through it would crash.
ErrorReportCallback* const GUARD_CALLBACK = reinterpret_cast<ErrorReportCallback*>(0x1234);

// Builds one note per report, such as "Fatal:inside:guarded;" for a fatal error with the text
// "inside" raised within a CErrorGuard. It does not pass the record on to the default handler, so
// nothing reaches the log.
bool NotingHandler(ErrorRecord* record) {
    Note(std::string(ErrorTypeName(record->GetType())) + ":" + record->GetText() +
         (record->GetReportCallback() == GUARD_CALLBACK ? ":guarded" : "") +
         (ErrorHasReported() ? ":counted" : "") + ";");
    return false;
}

bool OutOfMemoryAgainHandler(ErrorRecord* record) {
    Note(std::string(record->GetText()) + ";");
    ErrorFatal(ERROR_TYPE_OUT_OF_MEMORY, "again", __FILE__, __LINE__, nullptr);
    Note("returned;");
    return false;
}

}  // namespace

// The constructor calls the pure function through a function the optimiser
// may not look into, on classes of external linkage: seen inline, the object
// is known to be a Base; in an anonymous namespace, Derived is known to be the
// only class that can be called. Either way the call is resolved at compile
// time and never reaches the runtime's pure-call hook.
namespace ExeErrorPureCall {

struct Base;
void CallPure(Base* object);

struct Base {
    Base() { CallPure(this); }
    virtual ~Base() = default;
    virtual void Pure() = 0;
};
// The override makes Derived a class that can be created. It is not the function called, because
// during Base's constructor the object still dispatches as a Base.
struct Derived : Base {
    void Pure() override {}
};

TEST_OPAQUE void CallPure(Base* object) {
    object->Pure();
}

}  // namespace ExeErrorPureCall

TEST_F(ExeErrorDeathTest, FailedAssertionWritesOneRecordAndEndsWithCodeOne) {
    ASSERT_FALSE(ErrorHasReported());
    EXPECT_EXIT(ASSERT(1 + 1 == 3), testing::ExitedWithCode(1), "");
    const std::string log = ReadLog();
    EXPECT_EQ(Records(log), 1u) << log;
    EXPECT_NE(log.find("Fatal error (0): 1 + 1 == 3\r\nException Code: 0 (0 0)\r\nWhen: "), std::string::npos) << log;
    EXPECT_NE(log.find("File: tests/Core/Platform/Linux/Exe/Error/ExeErrorTest.cpp("), std::string::npos) << log;
    EXPECT_EQ(std::filesystem::status(LogPath()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(ExeErrorDeathTest, AssertionTextsAndPaths) {
    EXPECT_EXIT(ErrorAssertFailed("no path", nullptr, 7), testing::ExitedWithCode(1), "");
    EXPECT_EXIT(ErrorAssertFailedFormat("here.cpp", 9, "%s", std::string(600, 'x').c_str()),
                testing::ExitedWithCode(1), "");
    const std::string log = ReadLog();
    EXPECT_EQ(Records(log), 2u);
    // With a null path the record names the error module's own source but keeps the caller's line,
    // 7.
    EXPECT_NE(log.find("Error/ExeError.cpp(7)"), std::string::npos) << log;
    // Of the 600 characters 511 survive, as many as a 512-byte buffer holds beside its terminator.
    EXPECT_NE(log.find(": " + std::string(511, 'x') + "\r\n"), std::string::npos);
    EXPECT_EQ(log.find(std::string(512, 'x')), std::string::npos);
    EXPECT_NE(log.find("File: here.cpp(9)"), std::string::npos);
}

TEST_F(ExeErrorDeathTest, FatalErrorCarriesTypeAndDetail) {
    EXPECT_EXIT(ErrorFatal(ERROR_TYPE_FATAL, "Broken", "mod.cpp", 12, "more words"), testing::ExitedWithCode(1), "");
    EXPECT_EXIT(ErrorFatal(ERROR_TYPE_OUT_OF_MEMORY, "Heap, bytes=5", nullptr, 0, nullptr), testing::ExitedWithCode(1),
                "");
    const std::string log = ReadLog();
    EXPECT_EQ(Records(log), 2u);
    EXPECT_NE(log.find("Fatal error (3): Broken\r\n"), std::string::npos);
    EXPECT_NE(log.find("File: mod.cpp(12)\r\nmore words\r\n"), std::string::npos);
    EXPECT_NE(log.find("Fatal error (5): Heap, bytes=5\r\n"), std::string::npos);
}

// The inner report ends the process with code 1 before the handler runs again, so neither "again;"
// nor "returned;" follows the first note.
TEST_F(ExeErrorDeathTest, SecondOutOfMemoryOnTheReportingThreadEndsAtOnce) {
    s_seenPath = m_root + "/seen";
    EXPECT_EXIT(
        {
            ErrorSetHandler(OutOfMemoryAgainHandler, nullptr, 0, 0);
            ErrorFatal(ERROR_TYPE_OUT_OF_MEMORY, "first", __FILE__, __LINE__, nullptr);
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EQ(Seen(), "first;");
}

// A handle leak is held back: ErrorFatal returns and the record is written by ErrorShutdown. The
// string arguments are temporaries, gone by then, so their text has to be copied, cut to 31, 63
// and 127 characters. Had the log held a record too early, the child would skip the shutdown and
// leave with 0, failing the test.
TEST_F(ExeErrorDeathTest, HandleLeakIsReportedAtShutdownTruncated) {
    EXPECT_EXIT(
        {
            ErrorFatal(ERROR_TYPE_HANDLE_LEAK, std::string(40, 't').c_str(), std::string(80, 'p').c_str(), 3,
                       std::string(200, 'd').c_str());
            if (ReadLog().empty())
                ErrorShutdown();
            _exit(0);
        },
        testing::ExitedWithCode(1), "");
    const std::string log = ReadLog();
    EXPECT_EQ(Records(log), 1u);
    EXPECT_NE(log.find("Fatal error (7): " + std::string(31, 't') + "\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("File: " + std::string(63, 'p') + "(3)\r\n" + std::string(127, 'd') + "\r\n"),
              std::string::npos);
}

TEST_F(ExeErrorDeathTest, HandlerIsReplacedOnceWithCheckedBehaviours) {
    s_seenPath = m_root + "/seen";
    EXPECT_EXIT(
        {
            ErrorSetHandler(NotingHandler, nullptr, 0, 0);
            ErrorSetHandler(NotingHandler, nullptr, 0, 0);
        },
        testing::ExitedWithCode(1), "");
    // The second call asserts that the default handler is still in place. That assertion goes to
    // the NotingHandler of the first call, and ":counted" shows that a report is counted before
    // its handler runs.
    EXPECT_EQ(Seen(), "Assertion:s_errorHandler == PlatformDefaultErrorReportHandler:counted;");
    EXPECT_EQ(ReadLog(), "");
    // The behaviour is checked before the handler is replaced, so this failure still reaches the
    // default handler and lands in the log.
    EXPECT_EXIT(ErrorSetHandler(NotingHandler, nullptr, 3, 0), testing::ExitedWithCode(1), "");
    EXPECT_NE(ReadLog().find("assertBehavior < ERROR_ASSERT_BEHAVIORS"), std::string::npos);
}

TEST_F(ExeErrorDeathTest, GuardedBlockLendsItsCallbackInBehaviourTwo) {
    s_seenPath = m_root + "/seen";
    EXPECT_EXIT(
        {
            ErrorSetHandler(NotingHandler, nullptr, 2, 0);
            CErrorGuard guard(GUARD_CALLBACK);
            ErrorFatal(ERROR_TYPE_FATAL, "inside", __FILE__, __LINE__, nullptr);
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EXIT(
        {
            ErrorSetHandler(NotingHandler, nullptr, 0, 0);
            CErrorGuard guard(GUARD_CALLBACK);
            ErrorFatal(ERROR_TYPE_FATAL, "plain", __FILE__, __LINE__, nullptr);
        },
        testing::ExitedWithCode(1), "");
    // The guard is the same in both children; behaviour 2 puts its callback into the record,
    // behaviour 0 leaves it out.
    EXPECT_EQ(Seen(), "Fatal:inside:guarded;Fatal:plain;");
}

TEST_F(ExeErrorDeathTest, RuntimeHooks) {
    EXPECT_EXIT(ExeErrorPureCall::Derived(), testing::ExitedWithCode(1), "");
    EXPECT_EXIT(
        {
            ErrorInstallRuntimeHandlers();
            abort();
        },
        testing::ExitedWithCode(3), "");
    const std::string log = ReadLog();
    EXPECT_EQ(Records(log), 2u);
    EXPECT_NE(log.find("Fatal error (0): A pure virtual function is called.\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Fatal error (2): Exception\r\nException Code: 6 ("), std::string::npos) << log;
}

TEST_F(ExeErrorTest, DefaultHandlerWritesExceptionCodeOnlyForExceptions) {
    const ErrorExceptionInfo fault = {11, {2, 4096}};
    const ErrorExceptionPointers pointers = {&fault, nullptr};
    ErrorRecord record;
    record.m_type = ERROR_TYPE_EXCEPTION;
    record.m_text = "Exception";
    record.m_file = "x.cpp";
    record.m_line = 5;
    record.m_exception = &pointers;
    EXPECT_TRUE(PlatformDefaultErrorReportHandler(&record));
    record.m_type = ERROR_TYPE_FATAL;
    record.m_text = "Fatal one";
    // m_exception still points at the fault, yet a record of the fatal type shows code 0 (0 0):
    // the type decides, not the pointer.
    EXPECT_TRUE(PlatformDefaultErrorReportHandler(&record));
    const std::string log = ReadLog();
    EXPECT_EQ(Records(log), 2u);
    EXPECT_NE(log.find("Fatal error (2): Exception\r\nException Code: 11 (2 4096)\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Fatal error (3): Fatal one\r\nException Code: 0 (0 0)\r\n"), std::string::npos) << log;

    // A link in the log's place is not followed: its target stays as it was.
    const std::string target = m_root + "/target";
    std::ofstream(target) << "untouched";
    std::filesystem::remove(LogPath());
    std::filesystem::create_symlink(target, LogPath());
    EXPECT_FALSE(PlatformDefaultErrorReportHandler(&record));
    std::ifstream in(target);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "untouched");

    // A folder that cannot be made leaves the handler without its file.
    setenv("XDG_DATA_HOME", (LogPath() + "/below-a-file").c_str(), 1);
    EXPECT_FALSE(PlatformDefaultErrorReportHandler(&record));
}

TEST(ExeError, SystemMessages) {
    char text[64];
    ErrorFormatSystemMessage(ENOENT, text, sizeof(text));
    EXPECT_STREQ(text, "No such file or directory");
    // Size 3 leaves room for two characters and the terminator.
    ErrorFormatSystemMessage(ENOENT, text, 3);
    EXPECT_STREQ(text, "No");
    EXPECT_STREQ(ErrorTypeName(ERROR_TYPE_LOGGING_THREADS), "Logging Threads");
    // ERROR_TYPES has no name; the answer is an empty string and not null, so it can go straight
    // into a std::string, as in NotingHandler.
    EXPECT_STREQ(ErrorTypeName(ERROR_TYPES), "");
}
