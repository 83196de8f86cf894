// The network usage monitor: the scales follow a burst and forget it after
// eleven quieter periods, a quiet monitor draws every bar one unit long, a
// frame draws the calls below, and a canvas or period of zero draws nothing.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Vara/Net/NetMon.h"

namespace {

class CRecordingCanvas final : public INetMonCanvas {
public:
    void FillRect(float x, float y, float width, float height, const uint8_t (&c)[4]) override {
        Add("rect %g %g %g %g %s", x, y, width, height, Colour(c).c_str());
        widths.push_back(width);
    }
    void Line(float x0, float y0, float x1, float y1, const uint8_t (&c)[4]) override {
        Add("line %g %g %g %g %s", x0, y0, x1, y1, Colour(c).c_str());
    }
    void Text(float x, float y, const char* text, const uint8_t (&c)[4]) override {
        char line[256];
        std::snprintf(line, sizeof line, "text %g %g \"%s\" %s", static_cast<double>(x), static_cast<double>(y), text,
                      Colour(c).c_str());
        calls.push_back(line);
    }
    void Invalidate() override { ++invalidated; }

    std::vector<std::string> calls;
    std::vector<float> widths;
    unsigned invalidated = 0;

private:
    static std::string Colour(const uint8_t (&c)[4]) {
        char hex[9];
        std::snprintf(hex, sizeof hex, "%02x%02x%02x%02x", c[0], c[1], c[2], c[3]);
        return hex;
    }
    template <class... A>
    void Add(const char* format, A... values) {
        char line[256];
        std::snprintf(line, sizeof line, format, static_cast<double>(values)...);
        calls.push_back(line);
    }
    void Add(const char* format, float a, float b, float c, float d, const char* colour) {
        char line[256];
        std::snprintf(line, sizeof line, format, static_cast<double>(a), static_cast<double>(b), static_cast<double>(c),
                      static_cast<double>(d), colour);
        calls.push_back(line);
    }
};

class NetMonTest : public testing::Test {
protected:
    void SetUp() override {
        m_monitor.OnResize(200, 300);
        m_monitor.SetCanvas(&m_canvas);
    }
    // One refresh period ending at the time.
    void Period(uint32_t nowMs) {
        m_monitor.MarkDirty();
        m_canvas.calls.clear();
        m_canvas.widths.clear();
        m_monitor.OnPaint(m_canvas, nowMs);
    }
    CNetMon m_monitor;
    CRecordingCanvas m_canvas;
};

TEST_F(NetMonTest, ABurstSetsTheScalesAtOnceAndIsForgottenAfterElevenQuieterPeriods) {
    for (int i = 0; i < 40; ++i)
        m_monitor.Count(2, 25);
    m_monitor.Count(0, 7);
    Period(5000);
    EXPECT_EQ(m_monitor.GetMsgScale(), 40u);
    EXPECT_EQ(m_monitor.GetByteScale(), 1000u);
    EXPECT_EQ(m_monitor.GetTotalMsgs(), 41u);
    EXPECT_EQ(m_monitor.GetMaxIndex(), 2u);
    EXPECT_FLOAT_EQ(m_monitor.GetPeriodSeconds(), 5.0f);
    // Quieter periods: one message of id 1 each; the burst's scale holds for eleven.
    for (uint32_t period = 1; period <= 11; ++period) {
        m_monitor.Count(1, 3);
        Period(5000 + period * 5000);
        ASSERT_EQ(m_monitor.GetMsgScale(), 40u) << period;
    }
    m_monitor.Count(1, 3);
    Period(65000);
    EXPECT_EQ(m_monitor.GetMsgScale(), 1u);
    EXPECT_EQ(m_monitor.GetByteScale(), 3u);
    EXPECT_EQ(m_monitor.GetMaxIndex(), 1u);
    // No traffic at all: the scales come down to 1 and every bar is one unit long.
    for (uint32_t period = 0; period < 12; ++period)
        Period(70000 + period * 5000);
    EXPECT_EQ(m_monitor.GetMsgScale(), 1u);
    EXPECT_EQ(m_monitor.GetByteScale(), 1u);
    EXPECT_EQ(m_canvas.widths, (std::vector<float>(6, 1.0f)));
    EXPECT_EQ(m_canvas.invalidated, 25u);
}

TEST_F(NetMonTest, AFrameDrawsTheMarksTheBarsAndTheTextsOfTheHoveredId) {
    for (int i = 0; i < 2; ++i)
        m_monitor.Count(0, 50);
    for (int i = 0; i < 4; ++i)
        m_monitor.Count(1, 25);
    m_monitor.OnMouseMove(20, 200);
    Period(1000);
    // Four messages a second is the scale: a message mark every 10 would
    // lie past the half width, so only the bytes' mark at 100 is drawn.
    const std::vector<std::string> golden = {
        "line 200 0 200 300 606060ff",
        "text 200 284 \"100\" 606060ff",
        "rect 50 0 50 150 800000ff",
        "rect 100 0 100 150 800000ff",
        "rect 0 150 100 150 00ff00ff",
        "rect 100 150 100 150 00ff00ff",
        // The totals are wider than their halves: both start at the left
        // edge, the bytes' a line down.
        "text 0 16 \"200.00 Bytes Recv/sec (scale:100.00)\" 606060ff",
        "text 0 0 \"6.00 Messages Recv/sec (scale:4.00)\" 606060ff",
        "text 20 200 \"MsgId:1 -  4.00 Msg/sec 100.00 Bytes/sec\" 606060ff",
    };
    EXPECT_EQ(m_canvas.calls, golden);
    // Forty messages of id 1 in the next second: marks every 25 units to the left.
    for (int i = 0; i < 40; ++i)
        m_monitor.Count(1, 0);
    Period(2000);
    const std::vector<std::string> marks(m_canvas.calls.begin(), m_canvas.calls.begin() + 8);
    EXPECT_EQ(marks, (std::vector<std::string>{"line 75 0 75 300 606060ff", "text 75 284 \"10\" 606060ff",
                                               "line 50 0 50 300 606060ff", "text 50 284 \"20\" 606060ff",
                                               "line 25 0 25 300 606060ff", "text 25 284 \"30\" 606060ff",
                                               "line 0 0 0 300 606060ff", "text 0 284 \"40\" 606060ff"}));
    // A canvas wide enough has them meet at the centre on one line.
    m_monitor.OnResize(600, 300);
    Period(3000);
    ASSERT_GE(m_canvas.calls.size(), 3u);
    EXPECT_EQ(m_canvas.calls[m_canvas.calls.size() - 3], "text 300 0 \"0.00 Bytes Recv/sec (scale:100.00)\" 606060ff");
    EXPECT_EQ(m_canvas.calls[m_canvas.calls.size() - 2], "text 48 0 \"0.00 Messages Recv/sec (scale:40.00)\" 606060ff");
}

TEST_F(NetMonTest, ACanvasWithoutHeightOrAPeriodOfNoTimeDrawsNothing) {
    m_monitor.Count(3, 9);
    Period(0);  // the first sample at the clock's start: a period of 0 s
    EXPECT_TRUE(m_canvas.calls.empty());
    m_monitor.Count(3, 9);
    Period(5000);
    EXPECT_FALSE(m_canvas.calls.empty());
    m_monitor.OnResize(200, 0);
    Period(10000);
    EXPECT_TRUE(m_canvas.calls.empty());
    // Before any sample nothing is drawn either.
    CNetMon fresh;
    fresh.OnResize(100, 100);
    fresh.OnPaint(m_canvas, 5000);
    EXPECT_TRUE(m_canvas.calls.empty());
}

}  // namespace
