#pragma once
// The hardware self-test: a fixed integer and floating-point workload over a
// 4 MiB buffer, run in small slices while the view waits (about 5 ms a
// frame). A machine whose processor or memory computes a different result
// than a known-good one is faulty or overheating, and the client ends with
// a message rather than play on corrupted state.
//
// The buffer holds eight segments of 65536 doubles. A step either fills one
// segment (value k + 1 at index k) or runs one pass of 1024 rounds over one
// segment with that segment's running word; after a pass the word must
// equal the expected word of the pass, the same for every segment. After
// 1024 passes the segments are filled again and the test starts over.

#include <cstdint>

constexpr unsigned HWTEST_SEGMENTS = 8;
constexpr unsigned HWTEST_SEGMENT_DOUBLES = 65536;
constexpr unsigned HWTEST_PASSES = 1024;
constexpr unsigned HWTEST_NAME_CHARS = 256;
constexpr unsigned HWTEST_MESSAGE_CHARS = 512;
// The support page the failure message opens (the gameplay support page).
constexpr unsigned HWTEST_SUPPORT_URL_ID = 8;

// The words a correctly working machine holds after each pass
// (SysInfoHwTable.cpp, written by tools/HwTestGen).
extern const uint32_t g_hwTestExpected[HWTEST_PASSES];

// The two kinds of step, on one segment of HWTEST_SEGMENT_DOUBLES doubles.
void HwTestFillSegment(double* segment);
// One pass from the running word; returns the new word.
uint32_t HwTestPass(double* segment, uint32_t word);

// The self-test's state, against a table of expected words (the machine's
// own table outside tests).
class CHwTest {
public:
    explicit CHwTest(const uint32_t* expected = g_hwTestExpected);
    ~CHwTest();
    CHwTest(const CHwTest&) = delete;
    CHwTest& operator=(const CHwTest&) = delete;

    // One step: a fill or a pass. False on a mismatch (and ever after).
    bool Step();
    // Steps for about the budget, sized by what earlier calls measured:
    // false once a mismatch was found, also on every later call.
    bool Run(uint32_t budgetMs);

    bool HasFailed() const { return m_failed; }
    // The segment of the next step, and the pass (HWTEST_PASSES or more:
    // the next step fills).
    uint32_t GetSegment() const { return m_segment; }
    uint32_t GetPass() const { return m_pass; }
    uint32_t GetWord(unsigned segment) const { return m_words[segment]; }

private:
    const uint32_t* m_expected;
    void* m_allocation = nullptr;
    double* m_buffer = nullptr;
    uint32_t m_segment = 0;
    uint32_t m_pass = 0xFFFFFFFF;
    uint32_t m_words[HWTEST_SEGMENTS] = {};
    bool m_failed = false;
    uint32_t m_stepsDone = 0;
    uint32_t m_msSpent = 0;
};

// The process's self-test. The name (cut to HWTEST_NAME_CHARS - 1
// characters) titles the failure message; "The application" until set.
void HwTestSetAppName(const char* name, uint32_t value);
const char* HwTestGetAppName();
uint32_t HwTestGetAppValue();
// Runs the process's self-test for about the budget; false once it failed.
bool HwTestRun(uint32_t budgetMs);
// The failure message for the application name, into chars characters.
void HwTestFormatMessage(const char* appName, unsigned chars, char* out);
// Ends the process with exit code 1; when asked, first opens the support
// page (with an application name) and shows the failure message.
[[noreturn]] void HwTestFail(bool showMessage);
