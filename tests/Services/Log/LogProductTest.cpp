/*
 * Checks both places where a printed line goes: the open log files, and a queue in memory that
 * several readers go through at their own pace. The module is started once for all tests, and its
 * queue settings and open files are shared by the whole process, so the fixture resets the
 * settings before each test and closes leftover files after it. Readers are not cleaned up that
 * way: each test destroys its own. Several tests count live memory blocks to show when a queued
 * line is freed.
 */
#include "Services/Log/LogProduct.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "tests/Support/FakeClock.h"
#include "tests/Support/TestTempFolder.h"
#include "tests/Support/TestText.h"

namespace {


std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every line the reader has now, as "severity:text".
std::vector<std::string> ReadAll(LogQueueReader* reader) {
    std::vector<std::string> lines;
    int severity = 0;
    while (const char16_t* text = LogQueueRead(reader, &severity))
        lines.push_back(std::to_string(severity) + ":" + TestNarrow(text));
    // With nothing left to read, the severity has to be the no-line value and not that of the last
    // line.
    EXPECT_EQ(severity, LOG_QUEUE_NO_LINE);
    return lines;
}

// Each reader and each queued line counts as one block. Other allocations may share the category,
// so tests compare with a count taken at their start.
uint32_t LiveQueueBlocks() { return MemCategoryRegistryGet()->GetStats(MemCategoryGetDebugging())->Blocks(); }

class LogProductTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The file's time stamps count from the module's start.
        CFakeClock clock(0);
        LogProductStartup();
    }
    void SetUp() override {
        LogQueueSetMinSeverity(LOG_DEBUG);
        LogQueueSetFilter(nullptr);
        LogQueueSetReaderLimit(LOG_QUEUE_READER_LINES);
    }
    void TearDown() override {
        // Closing the first file moves another into its place, so closing number 1 until none is
        // left reaches them all.
        while (LogFileGetCount())
            LogFileClose(1);
    }
    std::u16string WidePath(const std::string& name) const { return m_temp.Wide(name); }

    // Has to stay above m_folder, which is initialised from it: members are set up in the order of
    // their declaration.
    CTestTempFolder m_temp;
    const std::string m_folder = m_temp.Path();
};

TEST_F(LogProductTest, AnOpenFileGetsEveryLineAsUtf8WithItsTimeAndSeverity) {
    CFakeClock clock(5);
    // Printed with no file open, so it is missing from the file opened next.
    LogPrintf(LOG_ERROR, u"before any file");
    ASSERT_EQ(LogFileOpen(WidePath("Vl2.log").c_str(), false), 1u);
    CFakeClock::SetMs(1234);
    LogPrintf(LOG_ERROR, u"x \u00e9\u4e2d");
    // Nine digits: times are padded to eight, as in 00001234, but a longer one is not cut.
    CFakeClock::SetMs(100000000);
    // The inner line feed also becomes \r\n, and the text after it gets no time or severity of its
    // own.
    LogPrintf(LOG_DEBUG, u"two\nlines");
    LogFileClose(1);
    LogPrintf(LOG_ERROR, u"after the close");
    EXPECT_EQ(ReadFile(m_folder + "/Vl2.log"),
              "00001234: Error: x \xC3\xA9\xE4\xB8\xAD\r\n"
              "100000000: Debug: two\r\nlines\r\n");
}

TEST_F(LogProductTest, ClosingAFileMovesTheLastOneIntoItsPlace) {
    // Opening returns the file's number, counted from 1, so 0 is free to mean failure.
    EXPECT_EQ(LogFileOpen(WidePath("missing/folder.log").c_str(), false), 0u);
    ASSERT_EQ(LogFileOpen(WidePath("a.log").c_str(), true), 1u);
    ASSERT_EQ(LogFileOpen(WidePath("b.log").c_str(), true), 2u);
    LogPrintf(LOG_PERF, u"both");
    // b.log was number 2 and is number 1 from here on, which is why the later close of 1 ends
    // b.log.
    LogFileClose(1);
    LogFileClose(2);  // past the count now: ignored
    LogFileClose(0);
    EXPECT_EQ(LogFileGetCount(), 1u);
    LogPrintf(LOG_PERF, u"second only");
    LogFileClose(1);
    EXPECT_EQ(LogFileGetCount(), 0u);
    const std::string a = ReadFile(m_folder + "/a.log");
    const std::string b = ReadFile(m_folder + "/b.log");
    EXPECT_NE(a.find("Perf: both"), std::string::npos);
    EXPECT_EQ(a.find("second only"), std::string::npos);
    EXPECT_NE(b.find("Perf: both\r\n"), std::string::npos);
    EXPECT_NE(b.find("Perf: second only\r\n"), std::string::npos);
}

// True keeps the line. Codes below 10 are refused, so the bell (7) is caught while a line feed
// (10) passes.
bool NoControlCharacters(const char16_t* text) {
    for (; *text; ++text) {
        if (*text < 10)
            return false;
    }
    return true;
}

TEST_F(LogProductTest, TwoReadersEachGetEveryQueuedLineInOrder) {
    ASSERT_EQ(LogFileOpen(WidePath("Vl2.log").c_str(), false), 1u);
    LogPrintf(LOG_ERROR, u"before the readers");
    // With false a reader starts after the lines already printed, so neither reader sees the line
    // above.
    LogQueueReader* first = LogQueueCreate(false);
    LogQueueReader* second = LogQueueCreate(false);
    LogQueueSetMinSeverity(LOG_ERROR);
    LogQueueSetFilter(&NoControlCharacters);
    LogPrintf(LOG_ERROR, u"one");
    LogPrintf(LOG_DEBUG, u"debug");
    LogPrintf(LOG_PERF, u"perf");
    LogPrintf(LOG_FATAL, u"two");
    LogPrintf(LOG_ERROR, u"bell\a");
    LogPrintf(LOG_REPORT, u"three");
    // "debug" and "perf" fall to the minimum severity and "bell" to the filter. The leading
    // numbers are the severities.
    const std::vector<std::string> expected = {"2:one", "3:two", "4:three"};
    EXPECT_EQ(ReadAll(first), expected);
    EXPECT_EQ(ReadAll(second), expected);
    LogQueueDestroy(first);
    LogQueueDestroy(second);
    LogFileClose(1);
    // The file still gets the lines the queue leaves out.
    const std::string file = ReadFile(m_folder + "/Vl2.log");
    EXPECT_NE(file.find("Debug: debug\r\n"), std::string::npos);
    EXPECT_NE(file.find("Perf: perf\r\n"), std::string::npos);
}

TEST_F(LogProductTest, ALineStaysUntilEveryReaderIsPastIt) {
    const uint32_t before = LiveQueueBlocks();
    LogQueueReader* early = LogQueueCreate(false);
    LogPrintf(LOG_ERROR, u"early");
    // With true a reader starts at the oldest line still queued. "early" is still there because
    // the first reader has not read it.
    LogQueueReader* fromStart = LogQueueCreate(true);
    LogQueueReader* late = LogQueueCreate(false);
    LogPrintf(LOG_ERROR, u"later");
    EXPECT_EQ(LiveQueueBlocks(), before + 5);  // three readers, two lines

    EXPECT_EQ(ReadAll(fromStart), std::vector<std::string>({"2:early", "2:later"}));
    EXPECT_EQ(ReadAll(late), std::vector<std::string>({"2:later"}));
    // Two readers are done with both lines, but the first has read neither, so nothing is freed
    // yet.
    EXPECT_EQ(LiveQueueBlocks(), before + 5);
    int severity = 0;
    EXPECT_EQ(TestNarrow(LogQueueRead(early, &severity)), "early");
    // The last reader has now passed "early", which frees that one line: three readers and one
    // line remain.
    EXPECT_EQ(LiveQueueBlocks(), before + 4);
    // Twice in a row without new lines: the last line once, then nothing.
    EXPECT_EQ(TestNarrow(LogQueueRead(early, &severity)), "later");
    EXPECT_EQ(LogQueueRead(early, &severity), nullptr);
    EXPECT_EQ(severity, LOG_QUEUE_NO_LINE);
    EXPECT_EQ(LiveQueueBlocks(), before + 3);

    LogQueueDestroy(early);
    LogQueueDestroy(fromStart);
    LogQueueDestroy(late);
    EXPECT_EQ(LiveQueueBlocks(), before);
}

TEST_F(LogProductTest, AReaderThatFallsBehindLosesItsOldestLinesAndIsTold) {
    const uint32_t before = LiveQueueBlocks();
    LogQueueSetReaderLimit(3);
    LogQueueReader* idle = LogQueueCreate(false);
    LogQueueReader* busy = LogQueueCreate(false);
    std::vector<std::string> busyLines;
    for (int i = 1; i <= 7; ++i) {
        LogPrintf(LOG_ERROR, u"line %d", i);
        for (const std::string& line : ReadAll(busy))
            busyLines.push_back(line);
    }
    // The idle reader holds only its last three lines: no more stay queued.
    EXPECT_EQ(LiveQueueBlocks(), before + 2 + 3);
    EXPECT_EQ(busyLines.size(), 7u);
    EXPECT_EQ(ReadAll(idle),
              std::vector<std::string>({"2:Log queue: 4 lines dropped", "2:line 5", "2:line 6", "2:line 7"}));
    LogQueueDestroy(idle);
    LogQueueDestroy(busy);
    EXPECT_EQ(LiveQueueBlocks(), before);
}

TEST_F(LogProductTest, LinesFromManyThreadsKeepEachThreadsOrder) {
    LogQueueReader* reader = LogQueueCreate(false);
    constexpr int THREADS = 4;
    constexpr int LINES = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([t] {
            for (int n = 0; n < LINES; ++n)
                LogPrintf(LOG_ERROR, u"%d %d", t, n);
        });
    }
    // The number expected next from each thread. Lines of different threads may mix freely; only
    // the order within one thread is checked.
    int next[THREADS] = {};
    int received = 0;
    bool ordered = true;
    auto drain = [&] {
        int severity;
        while (const char16_t* text = LogQueueRead(reader, &severity)) {
            int t = 0, n = 0;
            // A notice about dropped lines would fail here too, as it does not start with two
            // numbers.
            ASSERT_EQ(sscanf(TestNarrow(text).c_str(), "%d %d", &t, &n), 2);
            ordered = ordered && n == next[t];
            next[t] = n + 1;
            ++received;
        }
    };
    // Reads the first 400 of the 800 lines while the threads may still be printing, so that
    // reading and writing overlap. The rest is read after the joins, when no more can arrive.
    while (received < THREADS * LINES / 2)
        drain();
    for (std::thread& thread : threads)
        thread.join();
    drain();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(received, THREADS * LINES);
    LogQueueDestroy(reader);
}

}  // namespace
