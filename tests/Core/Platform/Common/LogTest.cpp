/*
 * Checks how a log message is formatted and in which order it reaches the report callback, the
 * error hook and the listeners. The callbacks write into the shared s_trace, which TakeTrace hands
 * over and empties, so a comparison covers the calls since the previous one. Tests that change
 * lasting state or end the process run in a child. A child's memory is lost to the parent, so it
 * leaves its trace in a file below m_root, which the parent reads once the child has ended.
 */
#include "Core/Platform/Common/Log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "Core/Platform/Common/Startup.h"
#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "tests/Support/FakeClock.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestDataHome.h"

namespace {

// What the listeners saw, one "Severity:text" entry per call.
std::mutex s_traceLock;
std::vector<std::string> s_trace;

// Writes one "?" for each unit outside ASCII, so é counts as a single character in the expected
// lines.
std::string Narrow(const char16_t* text) {
    std::string out;
    for (; *text; ++text)
        out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

// Builds entries such as "A.Debug:x" under the lock, which TakeTrace also takes.
void Note(const std::string& who, int severity, const char16_t* text) {
    std::lock_guard<std::mutex> lock(s_traceLock);
    s_trace.push_back(who + LogGetSeverityName(severity) + ":" + Narrow(text));
}

void ListenerA(int severity, const char16_t* text) { Note("A.", severity, text); }
void ListenerB(int severity, const char16_t* text) { Note("B.", severity, text); }
void ReportCallback(int severity, const char16_t* text) { Note("report.", severity, text); }
void OtherCallback(int, const char16_t*) {}
void LogHook(const char* text) {
    std::lock_guard<std::mutex> lock(s_traceLock);
    s_trace.push_back(std::string("hook:") + text);
}
bool QuietHandler(ErrorRecord*) { return false; }

std::vector<std::string> TakeTrace() {
    std::lock_guard<std::mutex> lock(s_traceLock);
    std::vector<std::string> trace;
    trace.swap(s_trace);
    return trace;
}

class LogTest : public TestDataHome {
protected:
    void SetUp() override {
        TestDataHome::SetUp();
        // The children are forks: they inherit the listeners and the trace
        // registered here, whatever style an earlier test left set.
        GTEST_FLAG_SET(death_test_style, "fast");
        // Throws away what an earlier test left in the trace.
        TakeTrace();
        // Registered before any listener of a test, so its entries come first in the expected
        // traces.
        LogRegisterCallback(ListenerA);
    }
    void TearDown() override {
        LogUnregisterCallback(ListenerA);
        TestDataHome::TearDown();
    }

    std::string TracePath() const { return m_root + "/trace"; }

    // For a child process: writes what the listeners saw and ends with code 0.
    void ExitWithTrace() {
        std::ofstream out(TracePath());
        for (const std::string& line : TakeTrace())
            out << line << '\n';
        // _exit runs no destructors, so the stream must be closed by hand or the buffered lines
        // would be lost.
        out.close();
        _exit(0);
    }

    // For the parent, after the child has ended. If the child wrote no file, the result is empty
    // and the comparison fails.
    std::vector<std::string> ReadTrace() const {
        std::ifstream in(TracePath());
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
};

using LogDeathTest = LogTest;
using Lines = std::vector<std::string>;

}  // namespace

TEST_F(LogTest, DispatchFormatsAndCallsEveryListenerInOrder) {
    LogRegisterCallback(ListenerB);
    LogPrintf(LOG_DEBUG, u"%s has %d items", u"bag", 3);
    LogPrintfA(LOG_PERF, "caf\xc3\xa9 %u", 7u);  // UTF-8 é
    LogUnregisterCallback(ListenerB);
    LogPrintf(LOG_FATAL, u"only A");
    EXPECT_EQ(TakeTrace(), (Lines{"A.Debug:bag has 3 items", "B.Debug:bag has 3 items", "A.Perf:caf? 7",
                                  "B.Perf:caf? 7", "A.Fatal:only A"}));

    // Narrow turns é into "?", so this listener records the unit itself: 233 is 0xE9, which proves
    // that the UTF-8 bytes were decoded to one character.
    LogCallback capture = [](int, const char16_t* text) {
        if (text[0] == u'c' && text[1] == u'a')
            s_trace.push_back(std::to_string(text[3]));
    };
    LogRegisterCallback(capture);
    LogPrintfA(LOG_DEBUG, "caf\xc3\xa9");
    LogUnregisterCallback(capture);
    EXPECT_EQ(TakeTrace(), (Lines{"A.Debug:caf?", "233"}));
}

TEST_F(LogTest, LongTextIsCutTo1023Characters) {
    const std::string longText(3000, 'x');
    // Static, because a lambda used as a plain function pointer cannot capture a local variable.
    static size_t s_length;
    LogCallback measure = [](int, const char16_t* text) { s_length = std::char_traits<char16_t>::length(text); };
    LogRegisterCallback(measure);
    LogPrintfA(LOG_DEBUG, "%s", longText.c_str());
    // LOG_MAX_CHARS counts the terminator, which leaves 1023 characters of text.
    EXPECT_EQ(s_length, LOG_MAX_CHARS - 1);
    LogPrintf(LOG_DEBUG, u"%s", longText.c_str());
    EXPECT_EQ(s_length, LOG_MAX_CHARS - 1);
    LogPrintfAtA(LOG_DEBUG, __FILE__, __LINE__, "%s", longText.c_str());
    EXPECT_EQ(s_length, LOG_MAX_CHARS - 1);
    LogUnregisterCallback(measure);
}

TEST_F(LogTest, ListenerTableHoldsFiveAndIgnoresASixth) {
    // With ListenerA already in the table, the first four of these fill it up to five. They pass
    // severity 0, hence the "Debug" in their entries.
    const LogCallback more[] = {
        [](int, const char16_t*) { Note("1", 0, u""); }, [](int, const char16_t*) { Note("2", 0, u""); },
        [](int, const char16_t*) { Note("3", 0, u""); }, [](int, const char16_t*) { Note("4", 0, u""); },
        [](int, const char16_t*) { Note("5", 0, u""); },
    };
    for (LogCallback callback : more)
        LogRegisterCallback(callback);  // the fifth finds no free entry
    LogPrintf(LOG_DEBUG, u"x");
    EXPECT_EQ(TakeTrace(), (Lines{"A.Debug:x", "1Debug:", "2Debug:", "3Debug:", "4Debug:"}));
    LogUnregisterCallback(more[1]);
    LogRegisterCallback(more[4]);  // takes the freed entry
    LogPrintf(LOG_DEBUG, u"y");
    // The new listener is called second, in the place that was freed, so the calling order is that
    // of the table and not of registration.
    EXPECT_EQ(TakeTrace(), (Lines{"A.Debug:y", "1Debug:", "5Debug:", "3Debug:", "4Debug:"}));
    for (LogCallback callback : more)
        LogUnregisterCallback(callback);
}

TEST_F(LogTest, ReportsGoToTheReportCallbackBeforeTheListeners) {
    LogSetReportCallback(ReportCallback);
    LogPrintf(LOG_REPORT, u"disk %d", 9);
    LogResetReportCallback(OtherCallback);  // not the current one: nothing changes
    LogPrintfA(LOG_REPORT, "again");
    LogResetReportCallback(ReportCallback);
    // With the report callback gone, a report still reaches the listeners.
    LogPrintfA(LOG_REPORT, "recorder");
    EXPECT_EQ(TakeTrace(), (Lines{"report.Report:disk 9", "A.Report:disk 9", "report.Report:again", "A.Report:again",
                                  "A.Report:recorder"}));
    EXPECT_STREQ(LogGetSeverityName(LOG_ERROR), "Error");
}

TEST_F(LogDeathTest, ErrorsGoToTheErrorHookBeforeTheListeners) {
    EXPECT_EXIT(
        {
            ErrorSetHandler(QuietHandler, LogHook, 0, 0);
            LogPrintf(LOG_ERROR, u"bad %s", u"thing");
            LogPrintf(LOG_DEBUG, u"fine");
            ExitWithTrace();
        },
        testing::ExitedWithCode(0), "");
    // The hook sees the formatted text before the listeners do, and the debug message does not go
    // to it at all.
    EXPECT_EQ(ReadTrace(), (Lines{"hook:bad thing", "A.Error:bad thing", "A.Debug:fine"}));
}

TEST_F(LogDeathTest, RepeatsOfAPlaceAndTextWithinTenSecondsAreDropped) {
    // A single array, so both calls that use it pass the same pointer and the second one counts as
    // a repeat.
    static const char s_otherPath[] = "Other/Path.cpp";
    EXPECT_EXIT(
        {
            LogStartup();
            CFakeClock clock(0xFFFFFF00);  // the window spans the clock's wrap
            const uint32_t base = clock.Ms();
            const char* path = "Some/Path.cpp";
            for (const uint32_t at : {0u, 5000u, 9999u, 10000u, 19999u, 20000u}) {
                // The clock starts 256 ms before its wrap, so base + 5000 comes out as 4744. Ages
                // must be taken as unsigned differences to stay right across that point.
                clock.SetMs(base + at);
                // Logged at 0, 10000 and 20000. The window runs from the last logged message: 9999
                // is too early, 10000 is allowed and starts a new window, and 19999 lies 9999 into
                // it. Dropped repeats do not extend the window.
                LogPrintfAt(LOG_DEBUG, path, 12, u"tick %u", 1u);
            }
            LogPrintfAt(LOG_DEBUG, path, 12, u"tick %u", 2u);  // other text
            LogPrintfAt(LOG_DEBUG, path, 13, u"tick %u", 1u);  // other line
            LogPrintfAtA(LOG_DEBUG, s_otherPath, 12, "tick %u", 1u);  // other path pointer
            LogPrintfAtA(LOG_DEBUG, s_otherPath, 12, "tick %u", 1u);  // repeat
            LogPrintfAt(LOG_DEBUG, path, 14, u"%s", u"100% done");
            LogPrintfAtA(LOG_DEBUG, path, 15, "caf\xc3\xa9!");  // ASCII only: the é bytes drop
            ExitWithTrace();
        },
        testing::ExitedWithCode(0), "");
    // The first three lines are from the loop; the next three differ in text, line and path
    // pointer, and the repeat after them is missing.
    EXPECT_EQ(ReadTrace(), (Lines{"A.Debug:tick 1", "A.Debug:tick 1", "A.Debug:tick 1", "A.Debug:tick 2",
                                  "A.Debug:tick 1", "A.Debug:tick 1", "A.Debug:100% done", "A.Debug:caf!"}));
}

TEST_F(LogDeathTest, ReportRingKeepsTheLastTenAndLogsThemAtExit) {
    EXPECT_EXIT(
        {
            LogStartup();
            for (int i = 0; i < 11; ++i)
                LogPrintf(LOG_REPORT, u"r%d", i);
            {
                std::ofstream out(TracePath());
                for (const std::string& line : TakeTrace())
                    out << line << '\n';
            }
            LogRegisterCallback([](int severity, const char16_t* text) {
                // Finds the file through the environment, as it can capture nothing. Opening and
                // closing it on each call gets the line written before the exit list ends the
                // process.
                std::ofstream out(std::string(getenv("XDG_DATA_HOME")) + "/trace", std::ios::app);
                out << "exit." << LogGetSeverityName(severity) << ":" << Narrow(text) << '\n';
            });
            StartupRunExitList();
            _exit(0);
        },
        testing::ExitedWithCode(1), "");
    // Eleven reports pass through a ring of ten, so r0 is pushed out and r1 to r10 are logged
    // again at exit, this time as errors. Exit code 1 shows that the exit list ended the child
    // before its _exit(0).
    Lines expected;
    for (int i = 0; i < 11; ++i)
        expected.push_back("A.Report:r" + std::to_string(i));
    for (int i = 1; i < 11; ++i)
        expected.push_back("exit.Error:r" + std::to_string(i));
    EXPECT_EQ(ReadTrace(), expected);
    EXPECT_NE(ReadReportLog().find("Reporting Errors"), std::string::npos) << ReadReportLog();
}

TEST_F(LogDeathTest, AnEmptyRingEndsQuietly) {
    // The whole exit list runs, so the child is a fresh run of this test
    // alone: a fork of a process whose earlier tests started the platform
    // would join threads that the fork does not have.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            LogStartup();
            LogPrintf(LOG_ERROR, u"not a report");
            StartupRunExitList();
            _exit(0);
        },
        testing::ExitedWithCode(0), "");
}

// Severities are valid from 0 up to but not including LOG_NUM_LOGTYPES, so both that value and -1
// must be stopped before they are used as an index.
TEST_F(LogDeathTest, MisuseIsAnAssertion) {
    EXPECT_ASSERTION(LogPrintf(LOG_NUM_LOGTYPES, u"x"), "severity >= 0 && severity < LOG_NUM_LOGTYPES");
    EXPECT_ASSERTION(LogPrintfA(-1, "x"), "severity >= 0 && severity < LOG_NUM_LOGTYPES");
    EXPECT_ASSERTION(LogPrintfAt(LOG_DEBUG, __FILE__, __LINE__, static_cast<const char16_t*>(nullptr)), "format");
    EXPECT_ASSERTION(LogGetSeverityName(LOG_NUM_LOGTYPES), "severity < static_cast<int>(arrsize(s_types))");
    EXPECT_ASSERTION(LogRegisterCallback(nullptr), "callback");
}
