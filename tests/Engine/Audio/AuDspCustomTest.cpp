// The engine's own effect units: the voice level's slopes, the echo's delay
// changes without a click, and the noise generator's bounds; and one unit
// run by the device on the manual null sink.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Engine/Audio/Dsp/AuDspCustom.h"
#include "tests/Engine/Audio/AuFrameClock.h"
#include "tests/Engine/Audio/AuTestSupport.h"

namespace {

constexpr unsigned UNIT_RATE = 48000;
constexpr unsigned UNIT_BLOCK = 480;

TEST(AuDspCustomTest, VoiceLevelRisesAndFallsWithinItsSlopes) {
    AuDspVoice voice;
    voice.SetFormat(UNIT_RATE, 2);
    const float t = static_cast<float>(UNIT_BLOCK) / (2.0f * UNIT_RATE);  // the unit's time per block
    std::vector<float> loud(UNIT_BLOCK * 2, 0.9f), silence(UNIT_BLOCK * 2, 0.0f), out(UNIT_BLOCK * 2);
    float last = 0.0f;
    unsigned blocks = 0;
    while (voice.GetParam(0) < 1.0f && blocks < 1000) {
        voice.Process(loud.data(), out.data(), UNIT_BLOCK, 2, 2);
        const float level = voice.GetParam(0);
        ASSERT_LE(level - last, 2.65f * t + 1e-6f) << "block " << blocks;
        ASSERT_GE(level, last);
        last = level;
        ++blocks;
    }
    EXPECT_EQ(out, loud);  // the audio passes unchanged
    EXPECT_GE(static_cast<float>(blocks) * t, 1.0f / 2.65f);
    blocks = 0;
    while (voice.GetParam(0) > 0.0f && blocks < 2000) {
        voice.Process(silence.data(), out.data(), UNIT_BLOCK, 2, 2);
        const float level = voice.GetParam(0);
        ASSERT_LE(last - level, 1.6f * t + 1e-6f) << "block " << blocks;
        last = level;
        ++blocks;
    }
    EXPECT_EQ(voice.GetParam(0), 0.0f);
    voice.Reset();
    EXPECT_EQ(voice.GetParam(0), 0.0f);
}

// Interleaved stereo through the echo in blocks.
std::vector<float> RunEcho(AuDspEnvEcho& echo, const std::vector<float>& in) {
    std::vector<float> out(in.size());
    for (size_t at = 0; at < in.size(); at += UNIT_BLOCK * 2)
        echo.Process(in.data() + at, out.data() + at, UNIT_BLOCK, 2, 2);
    return out;
}

TEST(AuDspCustomTest, EchoRepeatsAfterItsDelayAndChangesItWithoutAClick) {
    AuDspEnvEcho echo;
    echo.SetFormat(UNIT_RATE, 2);
    echo.SetParam(AuDspEnvEcho::FEEDBACK, 0.0f);
    std::vector<float> impulse(UNIT_RATE * 2, 0.0f);
    impulse[0] = 1.0f;
    std::vector<float> out = RunEcho(echo, impulse);
    EXPECT_EQ(out[0], 1.0f);  // dry
    const unsigned delay = static_cast<unsigned>(0.25f * 2 * UNIT_RATE);
    size_t first = 0;
    for (size_t i = 1; i < out.size() && !first; ++i)
        if (std::fabs(out[i]) > 1e-6f)
            first = i;
    EXPECT_NEAR(static_cast<double>(first), delay, 2.0);
    EXPECT_NEAR(out[first], 0.5f, 1e-6f);  // wet level

    // A sine through a delay change: no step larger than the sine's own.
    std::vector<float> sine(UNIT_RATE * 2 * 3);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = 0.5f * static_cast<float>(std::sin(2.0 * AuTest::PI * 441.0 * static_cast<double>(i / 2) / UNIT_RATE));
    echo.SetParam(AuDspEnvEcho::FEEDBACK, 0.3f);
    std::vector<float> before(sine.begin(), sine.begin() + UNIT_RATE * 2);
    std::vector<float> after(sine.begin() + UNIT_RATE * 2, sine.end());
    std::vector<float> a = RunEcho(echo, before);
    echo.SetParam(AuDspEnvEcho::DELAY, 0.1f);
    std::vector<float> b = RunEcho(echo, after);
    a.insert(a.end(), b.begin(), b.end());
    float worst = 0.0f;
    size_t worstAt = 0;
    for (size_t i = 2; i < a.size(); i += 2)
        if (std::fabs(a[i] - a[i - 2]) > worst) {
            worst = std::fabs(a[i] - a[i - 2]);
            worstAt = i;
        }
    // Switching the delay from 0.25 s to 0.1 s at once would make the echo
    // (wet 0.5 of a 0.5 sine) jump by up to 2 · 0.25 · sin(π · 441 · 0.15) ≈ 0.23
    // on top of the signal's own step.
    const float sineStep = 0.5f * static_cast<float>(2.0 * AuTest::PI * 441.0 / UNIT_RATE);
    EXPECT_LT(worst, sineStep + 0.09f) << "at " << worstAt / 2.0 / UNIT_RATE << " s";

    // Within 0.5 s of the change the new delay is in place.
    echo.SetParam(AuDspEnvEcho::FEEDBACK, 0.0f);
    RunEcho(echo, std::vector<float>(UNIT_RATE * 2, 0.0f));
    out = RunEcho(echo, impulse);
    first = 0;
    for (size_t i = 1; i < out.size() && !first; ++i)
        if (std::fabs(out[i]) > 1e-6f)
            first = i;
    EXPECT_NEAR(static_cast<double>(first), 0.1 * 2 * UNIT_RATE, 2.0);
}

TEST(AuDspCustomTest, NoiseStaysWithinItsBoundsAndModeThreeWritesNothing) {
    struct Case {
        float mode;
        float bound;
    } cases[] = {{0.0f, 0.5f}, {1.0f, 0.5625f}, {2.0f, 0.5f}};
    for (const Case& c : cases) {
        AuDspNoise noise;
        noise.SetFormat(UNIT_RATE, 2);
        noise.SetParam(0, c.mode);
        std::vector<float> in(UNIT_BLOCK * 2, 0.25f), out(UNIT_BLOCK * 2);
        float low = 0.0f, high = 0.0f;
        for (int block = 0; block < 400; ++block) {
            noise.Process(in.data(), out.data(), UNIT_BLOCK, 2, 2);
            for (float v : out) {
                low = std::min(low, v);
                high = std::max(high, v);
            }
        }
        EXPECT_GE(low, -c.bound) << c.mode;
        EXPECT_LE(high, c.bound) << c.mode;
        EXPECT_LT(low, -0.05f) << c.mode;  // it is noise, not a constant
        EXPECT_GT(high, 0.05f) << c.mode;
    }
    AuDspNoise quiet;
    quiet.SetFormat(UNIT_RATE, 2);
    quiet.SetParam(0, 3.0f);
    std::vector<float> in(UNIT_BLOCK * 2, 0.25f), out(UNIT_BLOCK * 2, 0.25f);
    quiet.Process(out.data(), out.data(), UNIT_BLOCK, 2, 2);
    EXPECT_EQ(out, in);
}

class AuDspCustomDeviceTest : public AuTest::MixFixture {};

TEST_F(AuDspCustomDeviceTest, NoiseOnTheMasterReplacesSilence) {
    AuDsp* noise = AuDspCustomCreate(AU_DSP_NOISE);
    ASSERT_NE(noise, nullptr);
    AuDspUnit* unit = nullptr;
    ASSERT_TRUE(m_device->CreateDSP(&unit, AU_DSP_NOISE, noise, u"NOISE", 1));
    AuChannelGroup* master = nullptr;
    ASSERT_TRUE(m_device->GetMasterSubMix(&master));
    m_device->AddDSP(master, unit);
    const std::vector<float> out = Render(4800);
    float energy = 0.0f;
    for (float v : out) {
        EXPECT_LE(std::fabs(v), 0.5f);
        energy += v * v;
    }
    EXPECT_GT(energy / static_cast<float>(out.size()), 0.05f);  // white noise of ±0.5 has 1/12
    m_device->Release(unit);
    Render(480);
    AuDspCustomDestroy(noise);
    EXPECT_EQ(AuDspCustomCreate(7), nullptr);
}

// Device effects come from the fixed pool: ramps start at the defaults,
// every update writes them to the device unit, and destroyed units return.
class AuDspUnitTest : public AuTest::MixFixture {
protected:
    void SetUp() override {
        MixFixture::SetUp();
        m_clock.Start();
    }
    void TearDown() override {
        m_clock.Stop();
        MixFixture::TearDown();
    }
    AuTest::FrameClock m_clock;
};

TEST_F(AuDspUnitTest, PooledDeviceEffectsRampTheirParametersOnTheDevice) {
    const unsigned before = AuDspPoolInUse();
    AuDsp* echo = AuDspCreate(AU_DSP_ECHO, 7);
    ASSERT_NE(echo, nullptr);
    EXPECT_EQ(AuDspPoolInUse(), before + 1);
    EXPECT_EQ(echo->GetId(), 7);
    EXPECT_TRUE(echo->IsCreated());
    ASSERT_EQ(echo->GetParamCount(), 5u);
    EXPECT_EQ(echo->GetParam(0), 50.0f);  // Delay's default
    EXPECT_EQ(echo->GetParam(3), 1.0f);   // DryMix's default
    EXPECT_EQ(echo->GetParam(5), 0.0f);   // past the count
    echo->SetParam(5, 3.0f, 0.0f);        // ignored
    echo->SetParam(0, 550.0f, 1.0f);
    for (int i = 0; i < 5; ++i) {
        m_clock.Frame(100);
        echo->Update();
    }
    EXPECT_NEAR(echo->GetParam(0), 300.0f, 0.5f);
    EXPECT_NEAR(echo->GetUnit()->params[0], 300.0f, 0.5f);
    EXPECT_EQ(echo->GetUnit()->params[3], 1.0f);  // the defaults went back, not a placeholder
    echo->Destroy();
    EXPECT_EQ(AuDspPoolInUse(), before);

    // The pool is fixed: when it is empty a request fails instead of growing.
    std::vector<AuDsp*> units;
    while (AuDsp* unit = AuDspCreate(AU_DSP_LOWPASS_SIMPLE, 0))
        units.push_back(unit);
    EXPECT_EQ(units.size(), AU_DSP_POOL_UNITS - before);
    for (AuDsp* unit : units)
        unit->Destroy();
    EXPECT_EQ(AuDspPoolInUse(), before);
    EXPECT_EQ(AuDspCreate(AU_DSP_TYPE_NONE, 0), nullptr);
}

// The device's reads: equal channel counts process and count the block,
// differing counts leave the output untouched, and a change of input
// channels prepares the unit again (its parameters back to the defaults).
TEST_F(AuDspUnitTest, ReadsCountBlocksAndPrepareAgainOnAChannelChange) {
    AuDsp* echo = AuDspCreate(AU_DSP_ENV_ECHO, 1);
    ASSERT_NE(echo, nullptr);
    ASSERT_EQ(echo->GetParamCount(), 4u);
    EXPECT_EQ(echo->GetParam(AuDspEnvEcho::DELAY), 0.25f);
    echo->SetParam(AuDspEnvEcho::DELAY, 0.5f, 0.0f);
    EXPECT_EQ(echo->GetParam(AuDspEnvEcho::DELAY), 0.5f);

    std::vector<float> in(UNIT_BLOCK * 2, 0.25f);
    std::vector<float> out(UNIT_BLOCK * 2, -1.0f);
    echo->Read(in.data(), out.data(), UNIT_BLOCK, 2, 2);
    EXPECT_EQ(echo->GetLastIncrement(), UNIT_RATE * UNIT_BLOCK * 2 / 1000);
    EXPECT_EQ(echo->GetBlockCounter(), uint64_t{UNIT_RATE} * UNIT_BLOCK * 2 / 1000);
    EXPECT_EQ(out[0], 0.25f);  // dry 1, nothing echoed yet
    EXPECT_EQ(echo->GetParam(AuDspEnvEcho::DELAY), 0.5f);

    std::fill(out.begin(), out.end(), -1.0f);
    echo->Read(in.data(), out.data(), UNIT_BLOCK, 1, 2);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == -1.0f; }));
    EXPECT_EQ(echo->GetBlockCounter(), uint64_t{UNIT_RATE} * UNIT_BLOCK * 2 / 1000);
    EXPECT_EQ(echo->GetParam(AuDspEnvEcho::DELAY), 0.25f);  // prepared again

    echo->Destroy();
    Render(480);  // the device lets go of the unit, and with it the object
}

}  // namespace
