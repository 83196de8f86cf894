// The reverb on the manual null sink: the test plays the game side, casting the requested rays at an
// analytic box room, and drives audio frames on its own clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Engine/Audio/AuReverb.h"
#include "Engine/Audio/AuSettings.h"
#include "Engine/Audio/AuSettingsData.h"
#include "tests/Engine/Audio/AuFrameClock.h"
#include "tests/Engine/Audio/AuTestSupport.h"

namespace {

float Millibels(float x) { return 2000.0f * std::log10(x); }

ReverbData Preset(const char* name, float room, float decayTime) {
    ReverbData p{};
    p.name = Token64(name);
    p.room = room;
    p.roomHF = -100.0f;
    p.decayTime = decayTime;
    p.decayHFRatio = 0.83f;
    p.referenceHF = 5000.0f;
    p.referenceLF = 250.0f;
    p.echoDryMix = 1.0f;
    return p;
}

class AuReverbTest : public AuTest::MixFixture {
protected:
    void SetUp() override {
        MixFixture::SetUp();
        m_clock.Start();
        m_materials = {MaterialData{Token64("stone"), 0, 0.2f, 0.4f, 0.6f, 0.0f},
                       MaterialData{Token64("felt"), 0, 0.5f, 0.5f, 0.5f, 0.0f}};
        m_presets = {Preset("hall", -1000.0f, 2.1f), Preset("cave", -500.0f, 4.1f), Preset("room", -2000.0f, 1.1f),
                     Preset("cellar", -3000.0f, 8.1f), Preset("hall2", -999.5f, 2.1f)};
        auto byName = [](const auto& a, const auto& b) { return a.name.Bits() < b.name.Bits(); };
        std::sort(m_materials.begin(), m_materials.end(), byName);
        std::sort(m_presets.begin(), m_presets.end(), byName);
        m_settings.material = {static_cast<uint32_t>(m_materials.size()), m_materials.data()};
        m_settings.reverb = {static_cast<uint32_t>(m_presets.size()), m_presets.data()};
        ReverbInitialize(&m_settings);
    }
    void TearDown() override {
        ReverbShutdown();
        m_clock.Stop();
        MixFixture::TearDown();
    }
    void Frame(uint32_t ms = 100) {
        m_clock.Frame(ms);
        ReverbUpdate();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            Frame();
    }
    // The game side: every waiting ray cast at a cube of half-size h around
    // the origin, walls of one material.
    void CastAtBox(float h, const char* material) {
        ReverbScanRequest request;
        while (ReverbTakeScanRequest(&request)) {
            EXPECT_EQ(request.kind, 1u);
            ReverbScanResult result{1, Token64(material), {}, {}, {}};
            std::copy(request.start, request.start + 3, result.start);
            std::copy(request.end, request.end + 3, result.end);
            float t = 1.0f;  // of the ray's length
            for (int k = 0; k < 3; ++k) {
                const float d = request.end[k] - request.start[k];
                if (d != 0.0f)
                    t = std::min(t, (d > 0 ? h - request.start[k] : -h - request.start[k]) / d);
            }
            for (int k = 0; k < 3; ++k)
                result.point[k] = request.start[k] + t * (request.end[k] - request.start[k]);
            ReverbPutScanResult(result);
        }
    }
    // A ray along a cell's own direction that hit at exactly a distance (the
    // hit point need not lie on the ray: its distance is what counts).
    static ReverbScanResult HitInCell(unsigned cell, float distance, const char* material) {
        float d[3];
        ReverbCellDirection(cell, d);
        return ReverbScanResult{1, Token64(material), {distance, 0, 0}, {0, 0, 0}, {d[0] * 200, d[1] * 200, d[2] * 200}};
    }
    ReverbData Applied() {
        ReverbData applied;
        EXPECT_TRUE(ReverbGetApplied(&applied));
        return applied;
    }

    AuTest::FrameClock m_clock;
    std::vector<MaterialData> m_materials;
    std::vector<ReverbData> m_presets;
    AudioSettingsData m_settings{};
    ReverbTracker m_zones[4];
};

TEST_F(AuReverbTest, EveryCellsDirectionMapsBackAndDirectionsOutsideTheBandClamp) {
    for (unsigned cell = 0; cell < REVERB_CELLS; ++cell) {
        float d[3];
        ReverbCellDirection(cell, d);
        EXPECT_EQ(ReverbCellOf(d), cell);
    }
    const struct {
        float direction[3];
        unsigned cell;
    } cases[] = {
        {{0, 0, -1}, 10 * REVERB_HORIZONTAL_SLICES},      // straight up: the top row
        {{0, 0, 1}, 0},                                   // straight down: the bottom row
        {{1, -0.0001f, 0}, 2 * REVERB_HORIZONTAL_SLICES + 15},  // just below azimuth 0
        {{0, 0, 0}, 2 * REVERB_HORIZONTAL_SLICES},       // a zero-length ray: level, azimuth 0
        {{NAN, 0, 0}, 2 * REVERB_HORIZONTAL_SLICES},      // not a number: azimuth slice 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReverbCellOf(c.direction), c.cell) << c.direction[0] << " " << c.direction[1] << " " << c.direction[2];
}

TEST_F(AuReverbTest, WithoutZonesOrResultsTheScannedPresetIsTheTemplate) {
    Frame();
    const ReverbData& p = ReverbGetScanned();
    EXPECT_NEAR(p.room, Millibels(0.3f), 0.01f);
    EXPECT_EQ(p.decayTime, 0.0f);
    EXPECT_EQ(p.reflections, -10000.0f);
    EXPECT_NEAR(p.echoDelay, 0.1f, 1e-6f);
    EXPECT_NEAR(p.echoDecayRatio, 0.1f, 1e-6f);
    EXPECT_NEAR(p.echoWetMix, 0.3f * AudioGetEchoLevel(), 1e-6f);
    // Seven rays wait, from the listener outwards, the cursor moving 23 cells each.
    ReverbScanRequest request;
    unsigned taken = 0;
    while (ReverbTakeScanRequest(&request)) {
        float d[3];
        ReverbCellDirection(23 * ++taken % REVERB_CELLS, d);
        EXPECT_NEAR(request.end[0], 200.0f * d[0], 1e-3f);
        EXPECT_NEAR(request.end[2], 200.0f * d[2], 1e-3f);
    }
    EXPECT_EQ(taken, 7u);
}

TEST_F(AuReverbTest, ABoxRoomOfOneMaterialGivesItsPreset) {
    for (int i = 0; i < 40; ++i) {
        Frame();
        CastAtBox(5.0f, "stone");
    }
    // Every ray hits, all nearer than 15: hit = ramp(1, 0.5, 1.25) = 2/3.
    const float hit = 2.0f / 3.0f;
    EXPECT_NEAR(ReverbGetDerived(0), 0.8f * 0.8f * hit, 1e-4f);
    EXPECT_NEAR(ReverbGetDerived(1), 0.6f * 0.6f * hit, 1e-4f);
    EXPECT_NEAR(ReverbGetDerived(2), 0.4f * 0.4f * hit, 1e-4f);
    EXPECT_NEAR(ReverbGetDerived(5), 0.6f, 1e-4f);  // 1 - mean absorption, all near
    EXPECT_NEAR(ReverbGetDerived(8), 1.0f, 1e-4f);  // no far hit
    EXPECT_EQ(ReverbGetDerived(9), 0.0f);
    const ReverbData& p = ReverbGetScanned();
    EXPECT_NEAR(p.room, Millibels(0.95f * 0.36f * hit + 0.3f), 0.05f);
    EXPECT_NEAR(p.roomLF, Millibels(0.95f * 0.64f * hit + 0.3f), 0.05f);
    EXPECT_NEAR(p.roomHF, Millibels(0.95f * 0.16f * hit + 0.3f), 0.05f);
    EXPECT_NEAR(p.reflections, Millibels(0.6f), 0.05f);
    EXPECT_NEAR(p.echoDecayRatio, 0.55f, 1e-4f);
}

TEST_F(AuReverbTest, StatisticsNeedFifteenFreshCellsAndAHitAtFifteenIsFar) {
    for (unsigned cell = 0; cell < 14; ++cell)
        ReverbPutScanResult(HitInCell(cell, 15.0f, "felt"));
    // Unknown materials and rays that are not numbers leave no cell.
    ReverbPutScanResult(HitInCell(14, 15.0f, "glass"));
    ReverbScanResult bad = HitInCell(14, 15.0f, "felt");
    bad.point[1] = NAN;
    ReverbPutScanResult(bad);
    Frame();
    Frames(10);
    EXPECT_EQ(ReverbGetValidCellCount(), 14u);
    EXPECT_EQ(ReverbGetDerived(8), 0.0f);
    ReverbPutScanResult(HitInCell(14, 15.0f, "felt"));
    Frames(10);
    EXPECT_EQ(ReverbGetValidCellCount(), 15u);
    // Far: D8 = 1 - far mean absorption; a near hit would give D5 instead.
    EXPECT_NEAR(ReverbGetDerived(8), 0.5f, 1e-4f);
    EXPECT_EQ(ReverbGetDerived(5), 0.0f);
}

TEST_F(AuReverbTest, ZonesBlendByWeightAndAFourthIsIgnored) {
    const float offDecay = 0.1f;
    m_zones[0] = {Token64("hall"), 0.25f};
    ReverbAddTracker(&m_zones[0]);
    Frame();
    const ReverbData& scanned = ReverbGetScanned();
    ReverbData applied = Applied();
    EXPECT_NEAR(applied.room, -10000.0f + 0.75f * (scanned.room + 10000.0f) + 0.25f * 9000.0f, 0.01f);
    EXPECT_NEAR(applied.decayTime, offDecay + 0.75f * (0.0f - offDecay) + 0.25f * 2.0f, 1e-5f);

    // 0.8 and 0.6: the scan weighs nothing, the zones divide by 1.4.
    ReverbInitialize(&m_settings);
    m_zones[0].weight = 0.8f;
    m_zones[1] = {Token64("cave"), 0.6f};
    ReverbAddTracker(&m_zones[1]);
    Frame();
    applied = Applied();
    EXPECT_NEAR(applied.decayTime, offDecay + 0.8f / 1.4f * 2.0f + 0.6f / 1.4f * 4.0f, 1e-5f);
    EXPECT_NEAR(applied.room, -10000.0f + 0.8f / 1.4f * 9000.0f + 0.6f / 1.4f * 9500.0f, 0.01f);

    // Four zones of 0.25: the first three count, the scan keeps 0.25.
    ReverbInitialize(&m_settings);
    m_zones[0].weight = m_zones[1].weight = 0.25f;
    m_zones[2] = {Token64("room"), 0.25f};
    m_zones[3] = {Token64("cellar"), 0.25f};
    ReverbAddTracker(&m_zones[2]);
    ReverbAddTracker(&m_zones[3]);
    Frame();
    applied = Applied();
    EXPECT_NEAR(applied.decayTime, offDecay + 0.25f * (0.0f - offDecay) + 0.25f * (2.0f + 4.0f + 1.0f), 1e-5f);
}

TEST_F(AuReverbTest, TheDeviceGetsAChangeAtMostEveryThreeSecondsAndOnlyBeyondItsStep) {
    m_zones[0] = {Token64("hall"), 1.0f};
    ReverbAddTracker(&m_zones[0]);
    Frame();
    EXPECT_EQ(Applied().room, -1000.0f);
    m_zones[0].name = Token64("cave");
    Frames(29);
    EXPECT_EQ(Applied().room, -1000.0f);
    Frames(2);
    EXPECT_EQ(Applied().room, -500.0f);
    m_zones[0].name = Token64("hall");
    Frames(31);
    EXPECT_EQ(Applied().room, -1000.0f);
    // Half a millibel is below the step: never handed on.
    m_zones[0].name = Token64("hall2");
    Frames(40);
    EXPECT_EQ(Applied().room, -1000.0f);
    // A zone that stops takes its preset with it.
    ReverbRemoveTracker(&m_zones[0]);
    EXPECT_FALSE(m_zones[0].linked);
}

}  // namespace
