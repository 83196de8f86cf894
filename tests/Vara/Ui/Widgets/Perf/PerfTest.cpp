// The performance overlay's lines, colours and frame.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "Engine/Gr/GrPerf.h"
#include "Vara/Ui/Widgets/Perf/Perf.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace Ui {
namespace {

// The numbers the lines read, set by each case.
struct PerfWorld {
    std::map<unsigned, uint32_t> counters;
    float cpu[2] = {0, 0};
    uint32_t serverAgents[2] = {0, 0}, clientAgents[2] = {0, 0};
    bool mapLoaded = false;
    uint32_t mapType = 0;
    bool detailed = false;
};
PerfWorld g_perfWorld;

void InstallWorld() {
    PerfSources sources;
    sources.counter = [](unsigned counter, uint32_t) {
        const auto it = g_perfWorld.counters.find(counter);
        return it == g_perfWorld.counters.end() ? 0u : it->second;
    };
    sources.serverCpu = [](unsigned which) { return g_perfWorld.cpu[which]; };
    sources.modelsAdvanced = [] { return 0u; };
    sources.modelsAnimated = [](uint32_t) { return 0u; };
    sources.messageRate = [](unsigned) { return 0u; };
    sources.download = [](unsigned, bool inFlight) { return inFlight ? 0xFFFFFFFDu : 0u; };
    sources.agents = [](unsigned kind, bool server) {
        return server ? g_perfWorld.serverAgents[kind] : g_perfWorld.clientAgents[kind];
    };
    sources.mapType = [](uint32_t* type) {
        *type = g_perfWorld.mapType;
        return g_perfWorld.mapLoaded;
    };
    sources.detailed = [] { return g_perfWorld.detailed; };
    PerfSetSources(sources);
}

std::u16string Line(unsigned line, uint32_t* color) {
    TArray<char16_t> text;
    *color = PerfBuildLine(line, &text);
    return std::u16string(text.Data());
}

class PerfTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        g_perfWorld = PerfWorld{};
        InstallWorld();
    }
    void TearDown() override {
        FrameDestroyIfValid(m_overlay);
        PerfResetSources();
        UiCtlTest::TearDown();
    }
    // A frame drawn: the refresh reaches the overlay's subscription.
    static void Refresh() {
        Update();
        FrameRender();
    }
    static void Key(uint32_t code, uint32_t modifiers) {
        FrameKeyRecord key{code, 0, 0, modifiers};
        FrameDispatchInput(EVENT_KEY_DOWN, &key, sizeof key);
        FrameDispatchInput(EVENT_KEY_UP, &key, sizeof key);
    }
    uint32_t m_overlay = 0;
};

constexpr unsigned LINE_FPS = 0, LINE_CPU = 1, LINE_CHARS = 56, LINE_GADGETS = 57;

TEST_F(PerfTest, FrameRateColoursAndTheInFlightLinesAreAlwaysGreen) {
    struct Case {
        uint32_t fps;
        uint32_t color;
        const char16_t* text;
    };
    for (const Case& c : {Case{24, PERF_RED, u"FPS: 24 (41ms)"}, Case{25, PERF_YELLOW, u"FPS: 25 (40ms)"},
                          Case{29, PERF_YELLOW, u"FPS: 29 (34ms)"}, Case{30, PERF_GREEN, u"FPS: 30 (33ms)"},
                          Case{0, PERF_RED, u"FPS: 0 (1000ms)"}}) {
        g_perfWorld.counters[GR_COUNTER_FRAMES] = c.fps;
        uint32_t color = 0;
        EXPECT_EQ(Line(LINE_FPS, &color), c.text) << c.fps;
        EXPECT_EQ(color, c.color) << c.fps;
    }
    // Every "-in-flight" line: thresholds of the two largest numbers.
    for (unsigned line = 47; line <= 55; line += 2) {
        uint32_t color = 0;
        EXPECT_EQ(Line(line, &color), u"    -in-flight: 4294967293") << line;
        EXPECT_EQ(color, PERF_GREEN) << line;
    }
}

TEST_F(PerfTest, TheServersNumbersAreClampedAndAnUnknownMapTypeHasNoLimit) {
    g_perfWorld.cpu[0] = 0.1235f;
    g_perfWorld.cpu[1] = 0.5f;
    uint32_t color = 0;
    // Hundredths of the fractions, shown as hundredths again.
    EXPECT_EQ(Line(LINE_CPU, &color), u"SrvCpu: 0.12% / 0.50%");
    EXPECT_EQ(color, PERF_GREEN);  // 12 below 50
    // Fractions far out of range, or not numbers, saturate.
    EXPECT_EQ(PerfHundredths(NAN), 0u);
    EXPECT_EQ(PerfHundredths(-2.0f), 0u);
    EXPECT_EQ(PerfHundredths(1e30f), 0xFFFFFFFFu);
    EXPECT_EQ(PerfHundredths(0.125f), 13u);
    g_perfWorld.cpu[0] = 1e30f;
    g_perfWorld.cpu[1] = 1e30f;
    EXPECT_EQ(Line(LINE_CPU, &color), u"SrvCpu: 42949672.95% / 42949672.95%");

    // The limit by map type, and none past the table.
    const std::pair<uint32_t, uint32_t> limits[] = {{0, 10}, {1, 10}, {2, 100}, {3, 10}, {4, 50}, {5, 1400},
                                                    {6, 100}, {7, 200}, {8, 100}, {16, 500}, {18, 1400},
                                                    {19, 0}, {0xFFFFFFFF, 0}};
    for (const auto& [type, limit] : limits)
        EXPECT_EQ(PerfAgentLimit(type), limit) << type;

    // Without a map the limit is 0: red while the server counts none, green
    // once it counts more than the client holds.
    g_perfWorld.clientAgents[0] = 2;
    EXPECT_EQ(Line(LINE_CHARS, &color), u"Chars (S/C)0 - 2");
    EXPECT_EQ(color, PERF_RED);
    g_perfWorld.serverAgents[0] = 3;
    EXPECT_EQ(Line(LINE_CHARS, &color), u"Chars (S/C)3 - 2");
    EXPECT_EQ(color, PERF_GREEN);
    // A map of a type past the table counts as no map.
    g_perfWorld.mapLoaded = true;
    g_perfWorld.mapType = 40;
    g_perfWorld.serverAgents[1] = 0;
    EXPECT_EQ(Line(LINE_GADGETS, &color), u"Gadget (S/C)0 - 0");
    EXPECT_EQ(color, PERF_RED);
}

TEST_F(PerfTest, SixLinesWithoutTheDetailedFormAndCtrlShiftPSwitchesTheTimeline) {
    m_overlay = FrameCreate(m_parent, 0x10, 36, PerfProc, nullptr);
    EXPECT_EQ(FrameMeasure(m_overlay, Coord2f{0, 0}).x, PERF_WIDTH);
    FrameSetPosSize(m_overlay, Coord2f{0, 0}, Coord2f{200, 400});
    Refresh();
    EXPECT_EQ(PerfDrawnLines(), 6u);
    unsigned always = 0;
    for (unsigned i = 0; i < PERF_LINES; ++i)
        always += PerfLineAlways(i);
    EXPECT_EQ(always, 6u);
    EXPECT_TRUE(PerfLineAlways(0) && PerfLineAlways(1) && PerfLineAlways(28) && PerfLineAlways(32) &&
                PerfLineAlways(56) && PerfLineAlways(57));
    g_perfWorld.detailed = true;
    Refresh();
    EXPECT_EQ(PerfDrawnLines(), PERF_LINES);
    // Hidden: nothing drawn.
    FrameShow(m_overlay, false);
    Refresh();
    EXPECT_EQ(PerfDrawnLines(), 0u);

    // The keys reach the overlay through its registrations: Alt+Shift+P
    // does nothing, Ctrl+Shift+P switches the timeline.
    const bool before = PerfTaskGraphOn();
    Key('P', 0x1 | 0x4);
    EXPECT_EQ(PerfTaskGraphOn(), before);
    Key('P', 0x2 | 0x4);
    EXPECT_NE(PerfTaskGraphOn(), before);
    Key('P', 0x2 | 0x4);
    EXPECT_EQ(PerfTaskGraphOn(), before);
}

}  // namespace
}  // namespace Ui
