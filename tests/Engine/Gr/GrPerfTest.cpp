// Performance counters over the one-second frame history (time from the
// core's clock override) and the task timeline drawn on a recording canvas.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Platform/Common/Startup.h"
#include "Engine/Gr/GrPerf.h"
#include "tests/Support/FakeClock.h"
#include "tests/Support/TestDataHome.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestExitMark.h"

namespace {

class GrPerfTest : public TestDataHome {
protected:
    TestExitMark m_exits;
    void SetUp() override {
        TestDataHome::SetUp();
        // A fresh history for each test: the previous test's TearDown ended
        // the one it started.
        GrPerfStartup();
    }
    void TearDown() override {
        m_exits.Run();
        TestDataHome::TearDown();
    }

    // Ends frames every `ms` milliseconds, adding `add` to counter 2 in each.
    void Frames(unsigned count, uint32_t ms, uint32_t add) {
        for (unsigned i = 0; i < count; ++i) {
            GrPerfAddCounter(2, add);
            CFakeClock::AdvanceMs(ms);
            GrPerfEndFrame();
        }
    }

    CFakeClock m_clock{1000};
};

struct CanvasCall {
    std::string what;
    uint32_t x0, y0, x1, y1, color;
    std::u16string text;
};

class CRecordingCanvas final : public IGrPerfCanvas {
public:
    void Begin() override { calls.push_back({"begin", 0, 0, 0, 0, 0, {}}); }
    uint32_t GetLineHeight() override { return 10; }
    uint32_t GetTargetWidth() override { return 1016; }
    uint32_t GetTextWidth(const char16_t* text) override { return 6 * static_cast<uint32_t>(std::u16string(text).size()); }
    void FillRect(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint32_t color) override {
        calls.push_back({"fill", x0, y0, x1, y1, color, {}});
    }
    void FrameRect(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint32_t color) override {
        calls.push_back({"frame", x0, y0, x1, y1, color, {}});
    }
    void DrawText(uint32_t x, uint32_t y, uint32_t color, const char16_t* text) override {
        calls.push_back({"text", x, y, 0, 0, color, text});
    }
    void Render() override { calls.push_back({"render", 0, 0, 0, 0, 0, {}}); }

    std::vector<CanvasCall> calls;
};

// Burns processor time on the calling thread, so that a task has a length.
void Work() {
    volatile uint64_t sink = 0;
    for (uint32_t i = 0; i < 2000000; ++i)
        sink = sink + i * i;
}

}  // namespace

TEST_F(GrPerfTest, EveryPeriodReadsZeroAtStartUp) {
    for (uint32_t period = 0; period < GR_PERIODS; ++period)
        EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_FRAMES, period), 0u) << period;
}

TEST_F(GrPerfTest, PeriodsReadTheHistoryOfTheLastSecond) {
    // 25 frames a second for two seconds, 3 draws a frame.
    Frames(50, 40, 3);
    GrPerfAddCounter(2, 5);
    // The oldest record kept is the newest one at least a second old: 26 in all.
    EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_FRAMES, GR_PERIOD_HISTORY), 25u);
    EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_FRAMES, GR_PERIOD_AVERAGE), 1u);
    EXPECT_EQ(GrPerfGetCounter(2, GR_PERIOD_AVERAGE), 3u);
    EXPECT_EQ(GrPerfGetCounter(2, GR_PERIOD_HISTORY), 75u);
    EXPECT_EQ(GrPerfGetCounter(2, GR_PERIOD_LAST_FRAME), 3u);
    EXPECT_EQ(GrPerfGetCounter(2, GR_PERIOD_CURRENT), 5u);
    EXPECT_EQ(GrPerfGetCounter(2, GR_PERIOD_TOTAL), 150u);
    // A long frame leaves only itself and the one before in the history.
    Frames(1, 3000, 7);
    EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_FRAMES, GR_PERIOD_HISTORY), 1u);
    EXPECT_EQ(GrPerfGetCounter(2, GR_PERIOD_AVERAGE), 12u);
}

TEST_F(GrPerfTest, RestoreLeavesTheRunningStateCounters) {
    GrPerfAddCounter(2, 1);
    GrPerfAddCounter(44, 1);
    GrPerfSaveCounters();
    GrPerfAddCounter(2, 10);
    GrPerfAddCounter(44, 10);
    GrPerfAddCounter(7, 10);
    GrPerfRestoreCounters();
    EXPECT_EQ(GrPerfGetCounter(2, GR_PERIOD_CURRENT), 1u);
    EXPECT_EQ(GrPerfGetCounter(44, GR_PERIOD_CURRENT), 11u);
    EXPECT_EQ(GrPerfGetCounter(7, GR_PERIOD_CURRENT), 10u);
}

TEST_F(GrPerfTest, MisuseIsAnAssertion) {
    EXPECT_ASSERTION(GrPerfGetCounter(GR_COUNTERS, 0), "counter < GR_COUNTERS");
    EXPECT_ASSERTION(GrPerfGetCounter(0, GR_PERIODS), "period < GR_PERIODS");
    EXPECT_ASSERTION(
        {
            CRecordingCanvas canvas;
            GrPerfDrawTasks(&canvas);
            for (unsigned i = 0; i <= GR_PERF_MAX_TASK_LEVELS; ++i)
                GrPerfBeginTask("deep");
        },
        "s_taskLevel < arrsize(s_taskNameStack)");
}

TEST_F(GrPerfTest, TasksAreTimedOnlyOnceTheTimelineWasDrawnAndDrawnAfterTheirFrame) {
    // Before the first drawing nothing is recorded.
    GrPerfBeginTask("early");
    Work();
    GrPerfEndTask();
    GrPerfEndFrame();
    CRecordingCanvas first;
    GrPerfDrawTasks(&first);
    for (const CanvasCall& call : first.calls)
        EXPECT_TRUE(call.what != "text") << "a task of the frame before the first drawing was shown";

    // A frame with two tasks at level 0 around one at level 1, one task
    // left open and one ended at depth 0 that does nothing.
    GrPerfBeginTask("outer");
    Work();
    GrPerfBeginTask("inner");
    Work();
    GrPerfEndTask();
    GrPerfEndTask();
    GrPerfBeginTask("second");
    Work();
    GrPerfEndTask();
    GrPerfEndTask();  // depth 0
    GrPerfBeginTask("open");
    GrPerfEndFrame();

    CRecordingCanvas canvas;
    GrPerfDrawTasks(&canvas);
    std::vector<const CanvasCall*> labels;
    for (const CanvasCall& call : canvas.calls) {
        if (call.what == "text" && call.y0 >= 17 * 10 + 8)
            labels.push_back(&call);
    }
    ASSERT_EQ(labels.size(), 3u) << "the open task has no length and is not drawn";
    EXPECT_EQ(labels[0]->text.substr(0, 7), u"outer (");
    EXPECT_EQ(labels[1]->text.substr(0, 7), u"inner (");
    EXPECT_EQ(labels[2]->text.substr(0, 8), u"second (");
    EXPECT_EQ(labels[0]->x0, 8u);
    EXPECT_EQ(labels[1]->x0, 24u);
    EXPECT_EQ(labels[1]->y0, labels[0]->y0 + 10);
    // Consecutive tasks at one level take consecutive colours from (1 + level) mod 5.
    EXPECT_EQ(labels[0]->color, 0xFF85FF27u);
    EXPECT_EQ(labels[2]->color, 0xFFFFE70Bu);
    EXPECT_EQ(labels[1]->color, 0xFFFFE70Bu);
    EXPECT_EQ(canvas.calls.front().what, "begin");
    EXPECT_EQ(canvas.calls.back().what, "render");
    // The scale keeps the frame between a quarter and four times the width.
    EXPECT_GT(GrPerfGetTaskScale(), 0.0f);
}

TEST_F(GrPerfTest, AFrameWithoutTasksDrawsOnlyTheBackground) {
    CRecordingCanvas first;
    GrPerfDrawTasks(&first);
    GrPerfEndFrame();
    CRecordingCanvas canvas;
    GrPerfDrawTasks(&canvas);
    ASSERT_EQ(canvas.calls.size(), 3u);
    EXPECT_EQ(canvas.calls[1].what, "fill");
    EXPECT_EQ(canvas.calls[1].color, 0x80000000u);
}
