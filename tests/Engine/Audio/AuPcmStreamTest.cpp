// The game's own sound streams through the running engine and its mixer,
// rendered by the manual null output: what is written is heard, scaled by
// the stream's volume, silent while paused, dropped by a flush, and a
// closed stream's slot serves the next open.
#include "Engine/Audio/AuPcmStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/Mix/AuMixDevice.h"
#include "Engine/Audio/Mix/AuOutput.h"
#include "tests/Engine/Audio/AuFakes.h"

namespace {

class AuPcmStreamTest : public AuTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        AudioDeviceInstall(&m_device);
        Start();
    }
    void TearDown() override {
        EngineFixture::TearDown();
        AudioDeviceInstall(nullptr);
    }
    // A 440 Hz tone at half of full scale.
    void WriteTone(int stream, uint32_t frames) {
        std::vector<int16_t> samples(frames * 2);
        for (uint32_t i = 0; i < frames; ++i) {
            const auto v = static_cast<int16_t>(16384 * std::sin(2 * std::numbers::pi * 440 * (m_written + i) / 48000.0));
            samples[i * 2] = samples[i * 2 + 1] = v;
        }
        m_written += frames;
        AuPcmStreamWrite(stream, samples.data(), frames);
    }
    // The RMS level of the last tenth of a second of the frames rendered.
    double Render(unsigned frames) {
        // The audio thread hands the frame's changes to the mixer first.
        RunFrame();
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        AuOutputGetManual()->Render(out.data(), frames);
        double sum = 0;
        for (size_t i = out.size() - 9600; i < out.size(); ++i)
            sum += static_cast<double>(out[i]) * out[i];
        return std::sqrt(sum / 9600);
    }

    CAuMixDevice m_device;
    uint32_t m_written = 0;
};

TEST_F(AuPcmStreamTest, WrittenFramesAreHeardAtTheStreamsVolumeAndSilentWhilePaused) {
    ASSERT_EQ(AuPcmStreamRate(), 48000u);
    const int stream = AuPcmStreamOpen(u"tone");
    ASSERT_GE(stream, 0);
    RunFrame();  // the audio thread makes the stream's channel
    WriteTone(stream, 60000);
    const double full = Render(14400);
    EXPECT_GT(full, 0.05);
    AuPcmStreamSetVolume(stream, 0.5f);
    const double half = Render(19200);
    EXPECT_NEAR(half / full, 0.5, 0.05);
    AuPcmStreamSetPaused(stream, true);
    EXPECT_LT(Render(19200), full / 100);
    AuPcmStreamSetPaused(stream, false);
    // A flush drops what was written before it: silence until more comes.
    AuPcmStreamFlush(stream);
    EXPECT_LT(Render(19200), full / 100);
    WriteTone(stream, 40000);
    EXPECT_NEAR(Render(19200) / full, 0.5, 0.05);
    const AuPcmStreamCounts counts = AuPcmStreamGetCounts(stream);
    EXPECT_EQ(counts.written, 100000u);
    EXPECT_EQ(counts.dropped, 0u);
    EXPECT_GT(counts.played, 40000u);

    // More than the ring holds is dropped, and counted.
    WriteTone(stream, AU_PCM_STREAM_FRAMES + 1000);
    EXPECT_GE(AuPcmStreamGetCounts(stream).dropped, 1000u);

    AuPcmStreamClose(stream);
    RunFrame();
    EXPECT_EQ(AuPcmStreamOpen(u"again"), stream);
    RunFrame();
    AuPcmStreamClose(stream);
    RunFrame();
}

TEST_F(AuPcmStreamTest, NoStreamOpensWithoutARunningEngine) {
    AudioContext().Shutdown();
    m_started = false;
    EXPECT_EQ(AuPcmStreamOpen(u"late"), -1);
}

}  // namespace
