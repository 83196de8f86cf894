// The hardware self-test's workload, its sliced runner and the failure road.

#include "Engine/SystemInfo/SysInfoHwTest.h"

#include <cstdlib>

#include "Core/Basics/Str.h"
#include "Core/Basics/String.h"
#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/Time.h"
#include "Services/MessageBox/MbDlg.h"
#include "Services/Url/Url.h"

namespace {

constexpr size_t PAGE_BYTES = 4096;
// Widened to size_t first, so the whole product is computed in that type.
constexpr size_t BUFFER_BYTES = size_t{HWTEST_SEGMENTS} * HWTEST_SEGMENT_DOUBLES * sizeof(double);
constexpr char FAILURE_FORMAT[] =
    "%s detected a possible hardware malfunction. This may be due to a faulty or overheating processor or "
    "memory chip. The application will now terminate.";

}  // namespace

// One expected word per pass, shared by all segments. The table is not copied, so it must outlive
// the test.
CHwTest::CHwTest(const uint32_t* expected) : m_expected(expected) {}

CHwTest::~CHwTest() {
    // Frees the block as allocated; m_buffer points inside it.
    if (m_allocation)
        MEM_FREE(m_allocation);
}

// Does one segment's worth of work, so that Run can stop between steps. A round first fills each
// segment, then runs each pass over all segments before the next pass begins; it takes
// HWTEST_SEGMENTS * (HWTEST_PASSES + 1) steps. A failure is final.
bool CHwTest::Step() {
    if (m_failed)
        return false;
    if (!m_buffer) {
        // A page-aligned buffer inside a block one page larger.
        m_allocation = MEM_ALLOC(BUFFER_BYTES + PAGE_BYTES, MemCategoryGetDebugging());
        const uintptr_t start = reinterpret_cast<uintptr_t>(m_allocation);
        // Moves up by 1 to 4096 bytes: 0x10010 and 0x10000 both give 0x11000. The extra page
        // covers the largest move.
        m_buffer = reinterpret_cast<double*>((start + PAGE_BYTES) & ~uintptr_t{PAGE_BYTES - 1});
    }
    double* segment = m_buffer + size_t{m_segment} * HWTEST_SEGMENT_DOUBLES;
    // A pass number at the end marks the filling phase, which also resets the words the passes
    // chain from.
    if (m_pass >= HWTEST_PASSES) {
        HwTestFillSegment(segment);
        if (++m_segment == HWTEST_SEGMENTS) {
            m_segment = 0;
            m_pass = 0;
            for (uint32_t& word : m_words)
                word = 0;
        }
        return true;
    }
    // Each pass starts from the word the segment's previous pass produced, so an error carries
    // forward.
    const uint32_t word = HwTestPass(segment, m_words[m_segment]);
    m_words[m_segment] = word;
    if (word != m_expected[m_pass]) {
        m_failed = true;
        return false;
    }
    if (++m_segment == HWTEST_SEGMENTS) {
        m_segment = 0;
        ++m_pass;
    }
    return true;
}

// Turns the budget into a number of steps from the average speed so far: 400 steps in 50 ms and a
// budget of 2 ms allow 16. The clock is not read between steps.
bool CHwTest::Run(uint32_t budgetMs) {
    if (m_failed)
        return false;
    uint64_t steps = 1;
    // Until a millisecond has been measured there is no rate, and each call does one step.
    if (m_msSpent) {
        steps = uint64_t{m_stepsDone} * budgetMs / m_msSpent;
        // At least one step, so that a small budget still makes progress.
        if (!steps)
            steps = 1;
    }
    const uint32_t start = TimeGetMs();
    uint64_t done = 0;
    while (done < steps && Step())
        ++done;
    const uint32_t elapsed = TimeGetMs() - start;
    const uint32_t doneSteps = done > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(done);
    // If either total would overflow, both restart from this run, which keeps their ratio
    // meaningful.
    if (m_stepsDone > 0xFFFFFFFFu - doneSteps || m_msSpent > 0xFFFFFFFFu - elapsed) {
        m_stepsDone = doneSteps;
        m_msSpent = elapsed;
    } else {
        m_stepsDone += doneSteps;
        m_msSpent += elapsed;
    }
    return !m_failed;
}

namespace {

char s_appName[HWTEST_NAME_CHARS] = "The application";
uint32_t s_appValue = 0;

// The process's test, made on the first run and kept until exit.
alignas(CHwTest) unsigned char s_testStorage[sizeof(CHwTest)];
uint32_t s_testMade = 0;
CHwTest* s_test = nullptr;

void DestroyProcessTest() { s_test->~CHwTest(); }

}  // namespace

void HwTestSetAppName(const char* name, uint32_t value) {
    // A null name becomes empty, which also keeps HwTestFail from opening the support page.
    StrCopy(s_appName, name ? name : "", HWTEST_NAME_CHARS);
    s_appValue = value;
}

const char* HwTestGetAppName() { return s_appName; }
uint32_t HwTestGetAppValue() { return s_appValue; }

bool HwTestRun(uint32_t budgetMs) {
    // The frame loop is the only caller; the exchange keeps a second
    // thread from making a second test all the same.
    if (!AtomicExchange(&s_testMade, 1u)) {
        s_test = new (s_testStorage) CHwTest();
        // The test sits in static storage, so its destructor has to be called explicitly at exit.
        std::atexit(DestroyProcessTest);
    }
    // A second thread can get here before the first has set the pointer; it reports no failure.
    if (!s_test)
        return true;
    return s_test->Run(budgetMs);
}

void HwTestFormatMessage(const char* appName, unsigned chars, char* out) {
    StrPrintf(out, chars, FAILURE_FORMAT, appName);
}

// Does not return. The log line comes first, so it is written whether or not a message is shown.
void HwTestFail(bool showMessage) {
    LogPrintfA(LOG_ERROR, "The hardware self-test failed: the process ends.");
    if (showMessage) {
        if (s_appName[0])
            UrlOpen(HWTEST_SUPPORT_URL_ID);
        char message[HWTEST_MESSAGE_CHARS];
        HwTestFormatMessage(s_appName, sizeof message, message);
        TString<char16_t> title, text;
        title.AssignUtf8(s_appName);
        text.AssignUtf8(message);
        MbShow(title.Str(), text.Str(), u"OK", URL_ID_NONE, 0);
    }
    // Ends at once with status 1, skipping exit handlers and static destructors, so
    // DestroyProcessTest does not run.
    std::_Exit(1);
}
