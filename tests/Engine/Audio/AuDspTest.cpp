// The effect units, measured on the manual null sink: filter cutoffs, reverb
// decay time, echo delay, compressor gain reduction, the spectrum against a
// direct DFT, and custom units.

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <complex>

#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Audio/Mix/AuMixDsp.h"
#include "tests/Engine/Audio/AuTestSupport.h"

namespace {

using AuTest::MixFixture;

// A 16-bit stereo producer of a sine, or of one impulse.
class SignalProducer final : public IAuPcmProducer {
public:
    double frequency = 0.0;  // 0: an impulse
    double amplitude = 0.5;
    void Fill(int channels, void* buffer, unsigned bytes) override {
        int16_t* out = static_cast<int16_t*>(buffer);
        // Counts whole frames of 16-bit samples: 1920 bytes of stereo are 480 frames. m_frame
        // carries over between calls, so the sine keeps its phase from block to block.
        for (unsigned i = 0; i < bytes / 2 / static_cast<unsigned>(channels); ++i, ++m_frame) {
            double v = frequency > 0 ? amplitude * std::sin(2 * AuTest::PI * frequency * m_frame / 48000.0)
                                     : (m_frame == 0 ? amplitude : 0.0);
            const int16_t s = static_cast<int16_t>(std::lround(v * 32767.0));
            for (int c = 0; c < channels; ++c)
                out[i * channels + c] = s;
        }
    }

private:
    // Never reset, so the impulse comes out once in a producer's life; a second run needs a new
    // producer.
    uint64_t m_frame = 0;
};

class AuDspTest : public MixFixture {
protected:
    // Renders a signal through one unit on the master group.
    std::vector<float> Through(AuDspUnit* unit, SignalProducer& signal, unsigned frames) {
        AuChannelGroup* master = nullptr;
        m_device->GetMasterSubMix(&master);
        // The unit goes on before the source plays, so an impulse in the very first frame already
        // passes through it. A null unit gives the dry reference.
        if (unit)
            m_device->AddDSP(master, unit);
        AuSource* source = nullptr;
        EXPECT_TRUE(m_device->CreateSource(u"signal", &signal, 0, SOURCE_FLAG_DSP_STREAM, 0, &source));
        AuChannel* channel = PlayPaused(source);
        m_device->Play(channel);
        std::vector<float> out = Render(frames);
        m_device->Stop(channel);
        // The unit is given back here, so a caller can pass it only once and must not touch the
        // pointer afterwards.
        if (unit)
            m_device->Release(unit);
        Render(480);
        Release(source);
        return out;
    }
    AuDspUnit* Unit(int type, std::initializer_list<std::pair<int, float>> params) {
        AuDspUnit* unit = nullptr;
        EXPECT_TRUE(m_device->CreateDSP(&unit, type, nullptr, nullptr, 0));
        for (const auto& p : params)
            m_device->SetDspParameter(unit, p.first, p.second);
        return unit;
    }
    // Reads the left channel of interleaved stereo from the given frame on. The render must be
    // longer than that, or the mean divides by zero or by a wrapped count.
    static double Rms(const std::vector<float>& out, unsigned from) {
        double sum = 0;
        for (size_t i = from * 2; i < out.size(); i += 2)
            sum += out[i] * out[i];
        return std::sqrt(sum / static_cast<double>(out.size() / 2 - from));
    }
    // Dividing by a plain run of the same sine cancels its level. The first 4800 frames, 100 ms,
    // are skipped to let the filter settle; the 19200 left hold whole cycles, 380 at 950 Hz and
    // 420 at 1050 Hz.
    double GainAt(int type, float cutoff, double frequency) {
        SignalProducer signal;
        signal.frequency = frequency;
        const double in = Rms(Through(nullptr, signal, 24000), 4800);
        SignalProducer filtered;
        filtered.frequency = frequency;
        return Rms(Through(Unit(type, {{0, cutoff}}), filtered, 24000), 4800) / in;
    }
};

TEST_F(AuDspTest, FilterCutoffsWithinFivePercent) {
    const double half = std::sqrt(0.5);  // -3 dB
    // A lowpass gain falls with frequency: above 0.707 at 950 Hz and below it at 1050 Hz puts the
    // -3 dB point between them, within 5% of 1000 Hz.
    for (int type : {AU_DSP_LOWPASS, AU_DSP_LOWPASS_SIMPLE}) {
        EXPECT_GT(GainAt(type, 1000.0f, 950.0), half) << type;
        EXPECT_LT(GainAt(type, 1000.0f, 1050.0), half) << type;
    }
    for (int type : {AU_DSP_HIGHPASS, AU_DSP_HIGHPASS_SIMPLE}) {
        EXPECT_LT(GainAt(type, 1000.0f, 950.0), half) << type;
        EXPECT_GT(GainAt(type, 1000.0f, 1050.0), half) << type;
    }
}

TEST_F(AuDspTest, ReverbDecayTimeWithinFifteenPercent) {
    for (float decay : {0.8f, 2.0f}) {
        // Dry signal and reflections are turned right down so that the late tail alone is
        // measured; an HF ratio of 1 keeps its slope the same at high frequencies.
        AuDspUnit* reverb = Unit(AU_DSP_SFX_REVERB, {{AU_REVERB_DRY_LEVEL, -10000.0f},
                                                     {AU_REVERB_ROOM, 0.0f},
                                                     {AU_REVERB_REFLECTIONS, -10000.0f},
                                                     {AU_REVERB_LEVEL, 0.0f},
                                                     {AU_REVERB_DECAY_TIME, decay},
                                                     {AU_REVERB_DECAY_HF_RATIO, 1.0f}});
        SignalProducer impulse;
        const std::vector<float> out = Through(reverb, impulse, static_cast<unsigned>(48000 * decay * 1.5f));
        // Schroeder's backward integral of the energy, fitted from -5 to -25 dB.
        std::vector<double> energy(out.size() / 2);
        double sum = 0;
        // Going backward makes energy[n] the energy from frame n to the end, a curve that never
        // rises. Testing before the decrement lets the unsigned index reach 0 and stop.
        for (size_t n = energy.size(); n-- > 0;) {
            sum += out[2 * n] * out[2 * n] + out[2 * n + 1] * out[2 * n + 1];
            energy[n] = sum;
        }
        // 0 doubles as not found yet: frame 0 is the 0 dB reference and cannot itself be at -5 dB.
        // A silent render gives NaN, leaves both at 0 and fails the assertion below.
        size_t at5 = 0, at25 = 0;
        for (size_t n = 0; n < energy.size(); ++n) {
            const double db = 10 * std::log10(energy[n] / energy[0]);
            if (!at5 && db <= -5)
                at5 = n;
            if (!at25 && db <= -25)
                at25 = n;
        }
        ASSERT_GT(at25, at5);
        // The 20 dB between the marks is a third of 60 dB, hence the factor. A 2 s decay falls 20
        // dB in 32000 frames, and 3 * 32000 / 48000 gives 2.0.
        const double t60 = 3.0 * static_cast<double>(at25 - at5) / 48000.0;
        EXPECT_NEAR(t60, decay, 0.15 * decay) << decay;
    }
}

TEST_F(AuDspTest, EchoDelayIsExact) {
    // A delay of 100 ms is 4800 frames at 48000 Hz, so the impulse must come back at exactly that
    // frame; the direct signal at frame 0 has to be silent too.
    AuDspUnit* echo = Unit(AU_DSP_ECHO, {{0, 100.0f}, {1, 0.0f}, {3, 0.0f}, {4, 1.0f}});
    SignalProducer impulse;
    const std::vector<float> out = Through(echo, impulse, 9600);
    for (unsigned n = 0; n < 9600; ++n) {
        if (n == 4800) {
            EXPECT_NEAR(out[2 * n], 0.5f, 1e-4f);
        } else {
            ASSERT_EQ(out[2 * n], 0.0f) << n;
        }
    }
}

TEST_F(AuDspTest, CompressorHoldsALoudSineAtItsThreshold) {
    AuDspUnit* compressor = Unit(AU_DSP_COMPRESSOR, {{0, -12.0f}, {1, 10.0f}, {2, 200.0f}, {3, 0.0f}});
    SignalProducer sine;
    sine.frequency = 500.0;
    sine.amplitude = 0.99;
    const std::vector<float> out = Through(compressor, sine, 48000);
    float peak = 0;
    for (size_t i = 2 * 24000; i < out.size(); i += 2)
        peak = std::fmax(peak, std::fabs(out[i]));
    // -12 dB is about 0.251, so the 0.99 peak has to come down by nearly 12 dB.
    EXPECT_NEAR(peak, std::pow(10.0f, -12.0f / 20.0f), 0.03f);
}

TEST_F(AuDspTest, SpectrumPeakMatchesADirectDft) {
    AuDspUnit* oscillator = Unit(AU_DSP_OSCILLATOR, {{0, 0.0f}, {1, 3000.0f}});
    AuChannelGroup* master = nullptr;
    m_device->GetMasterSubMix(&master);
    m_device->AddDSP(master, oscillator);
    // 9600 frames are well past the 2048 analysed, so the start of the sine is left behind.
    // Nothing is rendered between the two reads below, so both describe the same output.
    Render(9600);
    std::vector<float> spectrum(1024);
    m_device->GetSpectrumAverage(spectrum.data(), 1024);
    std::vector<float> wave(2048);
    ASSERT_TRUE(m_device->GetWaveData(wave.data(), 2048, 0));
    size_t peak = 0;
    for (size_t k = 1; k < spectrum.size(); ++k)
        if (spectrum[k] > spectrum[peak])
            peak = k;
    double best = 0;
    size_t dftPeak = 0;
    std::vector<double> dft(1024);
    for (size_t k = 0; k < 1024; ++k) {
        std::complex<double> sum = 0;
        for (size_t n = 0; n < 2048; ++n)
            sum += static_cast<double>(wave[n]) * std::polar(1.0, -2 * AuTest::PI * static_cast<double>(k * n) / 2048);
        // A real sine splits evenly between a bin and its mirror, so 2 / N brings back its
        // amplitude.
        dft[k] = 2 * std::abs(sum) / 2048;
        if (dft[k] > best) {
            best = dft[k];
            dftPeak = k;
        }
    }
    EXPECT_EQ(peak, dftPeak);
    EXPECT_EQ(peak, 128u);  // 3000 Hz at 48000 / 2048 Hz per bin
    EXPECT_NEAR(spectrum[peak], dft[dftPeak], 1e-3);
    m_device->Release(oscillator);
    Render(480);
}

// Halves the signal; counts its create and release calls.
class HalfObject final : public IAuDspObject {
public:
    int creates = 0;
    int releases = 0;
    void OnCreate(AuDspUnit*) override { ++creates; }
    void OnRelease(AuDspUnit*) override { ++releases; }
    // length counts frames, not samples. The output channel count is ignored: out is filled in the
    // layout of in.
    void Process(const float* in, float* out, unsigned length, int inChannels, int) override {
        for (unsigned i = 0; i < length * static_cast<unsigned>(inChannels); ++i)
            out[i] = in[i] * 0.5f;
    }
};

TEST_F(AuDspTest, CustomUnitsRunTheEngineObject) {
    HalfObject half;
    AuDspUnit* unit = nullptr;
    // half has to outlive the unit, which calls back into it on release. The 3 is the parameter
    // count read back below.
    ASSERT_TRUE(m_device->CreateDSP(&unit, AU_DSP_VOICE, &half, u"voice", 3));
    EXPECT_EQ(half.creates, 1);
    EXPECT_EQ(m_device->GetDspNumParams(unit), 3);
    SignalProducer impulse;
    const std::vector<float> out = Through(unit, impulse, 960);
    EXPECT_NEAR(out[0], 0.25f, 1e-4f);
    // Through has already released the unit; by the end of this update the callback must have come
    // exactly once.
    m_device->Update();
    EXPECT_EQ(half.releases, 1);
}

// A sound can stop after the device went (the scripts are destroyed as the
// audio thread ends): the device took its units and sources along, and
// waiting for a source or giving one back then does nothing.
TEST_F(AuDspTest, AUnitOrSourceGivenBackAfterTheDeviceShutDownIsLeftAlone) {
    auto liveBlocks = [] { return MemCategoryRegistryGet()->GetStats(MemCategoryGetAudioFMOD())->Blocks(); };
    const uint32_t before = liveBlocks();
    AuDspUnit* unit = nullptr;
    ASSERT_TRUE(m_device->CreateDSP(&unit, AU_DSP_LOWPASS, nullptr, nullptr, 0));
    AuSource* source = VorbisSource(AuTest::EncodeVorbis(std::vector<float>(4800, 0.25f), 1, 48000), SOURCE_FLAG_UNCOMPRESSED);
    ASSERT_NE(source, nullptr);
    m_device->ShutDown();
    // What a sound's source asks as it goes: the freed source is not read.
    EXPECT_EQ(m_device->WaitForSource(source), SOURCE_STATUS_NONE);
    // Both pointers are stale by now, so these calls must not follow them.
    m_device->Release(unit);
    m_device->Release(source);
    ASSERT_TRUE(m_device->Initialize(Guid{}, m_quality, false, 64));
    // The unit went with the device that made it.
    EXPECT_EQ(liveBlocks(), before);
}

TEST(AuDspParamsTest, EveryTypeProcessesSilenceToSilenceOrItsOwnSignal) {
    for (int type = 0; type < AU_DSP_TYPES; ++type) {
        float params[32];
        AuDspDefaults(type, params);
        AuDspState* state = AuDspStateCreate(type);
        std::vector<float> block(960, 0.0f);
        AuDspProcess(type, state, params, block.data(), block.data(), 480);
        for (float v : block)
            ASSERT_TRUE(std::isfinite(v)) << type;
        // The oscillator makes sound from no input, so it is checked for finite values alone; the
        // others start from fresh state with no earlier sound to ring out.
        if (type != AU_DSP_OSCILLATOR) {
            EXPECT_EQ(*std::max_element(block.begin(), block.end()), 0.0f) << type;
        }
        AuDspStateDestroy(state);
    }
}

}  // namespace
