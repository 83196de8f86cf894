// The visualizer's markers: colours by occlusion, lifetimes by mode, hidden
// unused sub-emitters, cleared markers on a setting's change, timed lines;
// fed by real emitters on the audio thread.

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuEmitter.h"
#include "Engine/Audio/Services/AuSvVisualizer.h"
#include "tests/Engine/Audio/AuFrameClock.h"

namespace {

using namespace Audio;

unsigned s_segments = 0;
unsigned s_markers = 0;

class AuSvVisualizerTest : public testing::Test {
protected:
    void SetUp() override {
        m_clock.Start();
        ContextGet().m_running.store(true, std::memory_order_release);
        s_segments = s_markers = 0;
        AuVisualizerSetHooks(AuVisualizerHooks{[](const AuVec3&, const AuVec3&, uint32_t) { ++s_segments; },
                                               [](const AuVec3&, float, unsigned, uint32_t) { ++s_markers; }});
        AuSvVisualizerStart(1);
        AuSvVisualizerSetEnabled(true);
    }
    void TearDown() override {
        AuSvVisualizerStop();
        AuVisualizerSetHooks(AuVisualizerHooks{});
        AuEmittersShutdown();
        ContextGet().m_running.store(false, std::memory_order_release);
        m_clock.Stop();
    }
    // One audio frame of the emitters, then the visualizer's tick.
    void Frame(float seconds = 0.1f) {
        m_clock.Frame(static_cast<uint32_t>(seconds * 1000.0f));
        AuEmittersUpdate();
        AuSvVisualizerTick(seconds);
    }
    AuTest::FrameClock m_clock;
};

TEST_F(AuSvVisualizerTest, ColoursByOcclusion) {
    struct Case {
        float occlusion;
        uint32_t colour;
    } cases[] = {{0.0f, AU_VISUALIZER_CLEAR},
                 {0.01f, AU_VISUALIZER_CLEAR},
                 {0.011f, AU_VISUALIZER_OCCLUDED},
                 {1.0f, AU_VISUALIZER_OCCLUDED},
                 {1.5f, AU_VISUALIZER_OCCLUDED},
                 {std::numeric_limits<float>::quiet_NaN(), AU_VISUALIZER_CLEAR}};
    for (const Case& c : cases)
        EXPECT_EQ(AuSvVisualizerColourForOcclusion(c.occlusion), c.colour) << c.occlusion;
}

TEST_F(AuSvVisualizerTest, MarkersLiveWhileTheirSubEmittersReport) {
    CEmitter* e = AudioCreateEmitter(nullptr, true);
    e->SetPosition(AuVec3{1, 2, 3});
    Frame();
    ASSERT_EQ(AuSvVisualizerShapeCount(), 1u);
    const uint32_t key = e->GetSubEmitter(0)->GetSerial();
    AuVisualizerShapeInfo info;
    ASSERT_TRUE(AuSvVisualizerFindShape(key, &info));
    EXPECT_EQ(info.colour, AU_VISUALIZER_CLEAR);
    EXPECT_EQ(info.position.z, 3.0f);
    EXPECT_GT(s_markers, 0u);  // a large marker draws through its own hook
    for (int i = 0; i < 20; ++i)
        Frame();  // refreshed every frame: it stays
    EXPECT_EQ(AuSvVisualizerShapeCount(), 1u);
    e->Release();
    Frame();  // the emitter goes: its sub-emitter is removed
    Frame();
    EXPECT_EQ(AuSvVisualizerShapeCount(), 0u);
}

// A marker not refreshed lives 0.5 s when large and 1.0 s when small.
TEST_F(AuSvVisualizerTest, LifetimesByMode) {
    struct Case {
        uint32_t mode;
        int frames;
    } cases[] = {{AU_VISUALIZER_LARGE, 4}, {AU_VISUALIZER_SMALL, 8}};  // ticks of 1/8 s
    for (const Case& c : cases) {
        AuSvVisualizerSetMode(c.mode);
        CEmitter* e = AudioCreateEmitter(nullptr, true);
        m_clock.Frame(10);
        AuEmittersUpdate();  // one report only
        EXPECT_EQ(AuSvVisualizerShapeCount(), 1u);
        int frames = 0;
        while (AuSvVisualizerShapeCount() && frames < 100) {
            AuSvVisualizerTick(0.125f);
            ++frames;
        }
        EXPECT_EQ(frames, c.frames) << c.mode;
        e->Release();
        AuEmittersShutdown();
    }
    EXPECT_GT(s_segments, 0u);  // small markers draw three segments
}

TEST_F(AuSvVisualizerTest, HiddenUnusedSubEmittersAndClearedSettings) {
    CEmitter* e = AudioCreateEmitter(nullptr, true);
    Frame();
    EXPECT_EQ(AuSvVisualizerShapeCount(), 1u);
    AuSvVisualizerSetFlags(AU_VISUALIZER_HIDE_UNUSED);  // clears the markers
    EXPECT_EQ(AuSvVisualizerShapeCount(), 0u);
    Frame();
    EXPECT_EQ(AuSvVisualizerShapeCount(), 0u);  // not in use: no marker
    e->AcquireSubEmitter(Token64("s"), TOKEN64_INVALID);
    Frame();
    EXPECT_EQ(AuSvVisualizerShapeCount(), 1u);
    AuSvVisualizerSetMarkerSize(40.0f);
    EXPECT_EQ(AuSvVisualizerShapeCount(), 0u);
    AuSvVisualizerAddLine(AuVec3{0, 0, 0}, AuVec3{1, 1, 1}, 0xFFFFFFFF, 0.25f);
    EXPECT_EQ(AuSvVisualizerShapeCount(), 1u);
    AuSvVisualizerSetEnabled(false);
    AuSvVisualizerTick(0.1f);  // disabled: every shape goes
    EXPECT_EQ(AuSvVisualizerShapeCount(), 0u);
    e->ReleaseSubEmitter(Token64("s"), TOKEN64_INVALID);
    e->Release();
}

TEST_F(AuSvVisualizerTest, ANewMarkerSizeClearsEveryMarkerAndTheNextOnesTakeIt) {
    // No marker yet: only the size changes.
    AuSvVisualizerSetMarkerSize(12.0f);
    EXPECT_EQ(AuSvVisualizerShapeCount(), 0u);
    CEmitter* e = AudioCreateEmitter(nullptr, true);
    Frame();
    const uint32_t key = e->GetSubEmitter(0)->GetSerial();
    AuVisualizerShapeInfo info;
    ASSERT_TRUE(AuSvVisualizerFindShape(key, &info));
    EXPECT_EQ(info.size, 12.0f);
    // The same size again still clears.
    AuSvVisualizerSetMarkerSize(12.0f);
    EXPECT_EQ(AuSvVisualizerShapeCount(), 0u);
    AuSvVisualizerSetMarkerSize(30.0f);
    Frame();
    ASSERT_TRUE(AuSvVisualizerFindShape(key, &info));
    EXPECT_EQ(info.key, key);
    EXPECT_EQ(info.size, 30.0f);
    e->Release();
}

}  // namespace
