// The device against peers: its decoding against stb_vorbis and LAME's hip
// decoder, its resampling against libsamplerate's best sinc, and SDL's disk
// driver against the manual null render.

#include <SDL.h>
#include <gtest/gtest.h>
#include <samplerate.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tests/Engine/Audio/AuTestSupport.h"
#include "tests/Support/TestTempFolder.h"
#include "tests/Support/TestPlatform.h"

namespace {

using AuTest::MixFixture;

// Encodes generated sweeps and tones in memory, plays them through the mixer device and compares
// the output with what other libraries make of the same bytes. The decoding and resampling tests
// get their output from PlayWhole, whose rendering is driven by the test, so frame n of the output
// can be set against frame n of the reference. The two SDL tests reconfigure the output through
// environment variables, which needs a shut-down device and a closed SDL audio subsystem;
// afterwards they put the manual null output back and start the device again. The tolerance is two
// steps of a 16-bit sample, 2/32768.
constexpr float TOLERANCE = 1.0f / 16384.0f;

// PlayWhole uses EXPECT because gtest's ASSERT macros return without a value and so fit only void
// functions.
class AuPeerTest : public MixFixture {
protected:
    // Plays a source to its end and returns the output.
    std::vector<float> PlayWhole(const std::vector<uint8_t>& bytes, uint8_t format, uint32_t flags, unsigned frames) {
        // The source is created from the fixture's copy, so its bytes last beyond this call
        // whatever the caller does with its own vector.
        m_bytes.push_back(bytes);
        AuSource* source = nullptr;
        EXPECT_TRUE(m_device->CreateSource(u"peer", m_bytes.back().data(), static_cast<uint32_t>(bytes.size()), flags,
                                           format, &source));
        EXPECT_EQ(m_device->WaitForSource(source), SOURCE_STATUS_READY);
        AuChannel* channel = PlayPaused(source);
        m_device->Play(channel);
        // The result is interleaved stereo whatever the source's channel count: frame n has its
        // left sample at 2n and its right at 2n + 1.
        std::vector<float> out = Render(frames);
        m_device->Stop(channel);
        // Another 480 frames, 10 ms at 48 kHz, are rendered and thrown away so that the mixer runs
        // once more between the stop and the release of the source.
        Render(480);
        Release(source);
        return out;
    }
    // The resampling quality is an argument of Initialize, so changing it takes a full restart.
    // Sources made before this call must already be released, as PlayWhole does. A failed ASSERT
    // here leaves only this helper, not the calling test.
    void Restart(int quality) {
        m_device->ShutDown();
        ASSERT_TRUE(m_device->Initialize(Guid{}, quality, false, 64));
    }
};

TEST_F(AuPeerTest, VorbisSweepsDecodeLikeStbVorbis) {
    for (unsigned channels : {1u, 2u}) {
        const std::vector<uint8_t> bytes =
            AuTest::EncodeVorbis(AuTest::Sweep(96000, channels, 20.0, 20000.0, 48000), channels, 48000);
        unsigned refChannels = 0;
        const std::vector<float> ref = AuTest::DecodeStbVorbis(bytes, &refChannels);
        ASSERT_EQ(refChannels, channels);
        for (uint32_t flags : {uint32_t{SOURCE_FLAG_UNCOMPRESSED}, uint32_t{SOURCE_FLAG_STREAMING}}) {
            // The reference is interleaved, so its size is divided by the channel count: 192000
            // stereo samples are 96000 frames.
            const unsigned frames = static_cast<unsigned>(ref.size() / channels);
            const std::vector<float> out = PlayWhole(bytes, SOURCE_FORMAT_VORBIS, flags, frames);
            // A mono source sits 3 dB down in each side at the centre.
            const float gain = channels == 1 ? 0.70710678f : 1.0f;
            // Tracks the largest single error rather than a mean, so one bad sample fails the
            // case. Only the left output is compared, against the reference's first channel.
            float worst = 0;
            for (unsigned n = 0; n < frames; ++n)
                worst = std::fmax(worst, std::fabs(out[2 * n] - gain * ref[n * channels]));
            EXPECT_LE(worst, TOLERANCE) << channels << " channels, flags " << flags;
        }
    }
}

TEST_F(AuPeerTest, Mp3SweepsDecodeLikeLameHip) {
    const std::vector<uint8_t> bytes = AuTest::EncodeMp3(AuTest::Sweep(96000, 2, 20.0, 16000.0, 48000), 2, 48000);
    unsigned channels = 0;
    const std::vector<float> ref = AuTest::DecodeHip(bytes, &channels);
    ASSERT_EQ(channels, 2u);
    const std::vector<float> out = PlayWhole(bytes, SOURCE_FORMAT_MP3, SOURCE_FLAG_UNCOMPRESSED, 90000);
    // hip keeps the encoder's and decoder's delay that the LAME tag lets
    // libmpg123 drop: find that offset, then compare sample by sample.
    unsigned bestOffset = 0;
    // Tries each shift from 0 to 3999 frames and keeps the one with the smallest summed error over
    // 2000 left samples. A shift of 1000, for instance, sets output frame 10000 against reference
    // frame 11000. The strict comparison keeps the smallest shift on a tie.
    double bestError = 1e30;
    for (unsigned offset = 0; offset < 4000; ++offset) {
        double error = 0;
        for (unsigned n = 10000; n < 12000; ++n)
            error += std::fabs(out[2 * n] - ref[2 * (n + offset)]);
        if (error < bestError) {
            bestError = error;
            bestOffset = offset;
        }
    }
    float worst = 0;
    // The bound checks the right sample's index, the higher of the pair, so the shifted reference
    // is not read past its end if it is shorter than 80000 frames plus the offset.
    for (unsigned n = 0; n < 80000 && 2 * (n + bestOffset) + 1 < ref.size(); ++n)
        for (unsigned c = 0; c < 2; ++c)
            worst = std::fmax(worst, std::fabs(out[2 * n + c] - ref[2 * (n + bestOffset) + c]));
    EXPECT_LE(worst, TOLERANCE) << "offset " << bestOffset;
}

TEST_F(AuPeerTest, ResamplingErrorAgainstTheBestSincFallsWithQuality) {
    // A 44.1 kHz source of tones up to 5 kHz, resampled to 48 kHz.
    const unsigned frames = 44100;
    // The amplitudes add up to at most 0.45, well short of full scale, and the 5 kHz tone is
    // shifted by one radian in the right channel so that the two sides differ.
    std::vector<float> pcm(frames * 2);
    for (unsigned n = 0; n < frames; ++n)
        for (unsigned c = 0; c < 2; ++c)
            pcm[2 * n + c] = static_cast<float>(0.3 * std::sin(2 * AuTest::PI * 440.0 * n / 44100) +
                                                0.15 * std::sin(2 * AuTest::PI * 5000.0 * n / 44100 + c));
    const std::vector<uint8_t> bytes = AuTest::EncodeVorbis(pcm, 2, 44100);
    unsigned channels = 0;
    // The reference is resampled from the decoded Vorbis, not from the original tones, so the
    // codec's loss is in both signals and the difference measures the resampling.
    std::vector<float> decoded = AuTest::DecodeStbVorbis(bytes, &channels);
    const unsigned inFrames = static_cast<unsigned>(decoded.size() / 2);
    // Room for the converted length plus 64 spare frames: 44100 frames in would give 48000 + 64
    // out. libsamplerate counts frames, hence the halved sizes below.
    std::vector<float> ref(static_cast<size_t>(inFrames * 48000.0 / 44100.0 + 64) * 2);
    SRC_DATA data{};
    data.data_in = decoded.data();
    data.input_frames = inFrames;
    data.data_out = ref.data();
    data.output_frames = static_cast<long>(ref.size() / 2);
    data.src_ratio = 48000.0 / 44100.0;
    ASSERT_EQ(src_simple(&data, SRC_SINC_BEST_QUALITY, 2), 0);
    struct Case {
        int quality;
        double maxRms;
    };
    // Linear, cubic and the six-point spline.
    const Case cases[] = {{AUDIO_QUALITY_LOWEST, 2e-2}, {AUDIO_QUALITY_NORMAL, 4e-3}, {AUDIO_QUALITY_HIGH, 1e-3}};
    // Each quality must beat both its own limit and the one before it, so the cases have to stay
    // ordered from worst to best. The starting 1.0 lets the first case through.
    double previous = 1.0;
    for (const Case& c : cases) {
        Restart(c.quality);
        const std::vector<float> out = PlayWhole(bytes, SOURCE_FORMAT_VORBIS, SOURCE_FLAG_UNCOMPRESSED, 40000);
        double sum = 0;
        unsigned count = 0;
        // Leaves out the first 2000 and last 2000 of the 40000 frames, keeping the edges of the
        // signal out of the mean. The 36000 frames left give 72000 samples, hence 2 * count below.
        for (unsigned n = 2000; n < 38000; ++n, ++count)
            for (unsigned ch = 0; ch < 2; ++ch)
                sum += (out[2 * n + ch] - ref[2 * n + ch]) * (out[2 * n + ch] - ref[2 * n + ch]);
        const double rms = std::sqrt(sum / (2 * count));
        EXPECT_LT(rms, c.maxRms) << "quality " << c.quality;
        EXPECT_LT(rms, previous) << "quality " << c.quality;
        previous = rms;
    }
}

TEST_F(AuPeerTest, SdlDiskDriverWritesWhatTheNullSinkRenders) {
    const std::vector<uint8_t> bytes = AuTest::EncodeVorbis(AuTest::Sine(9600, 2, 500.0, 48000), 2, 48000);
    // Rendered while the manual null output is still in place, as the shutdown that follows ends
    // that setup.
    const std::vector<float> expected = PlayWhole(bytes, SOURCE_FORMAT_VORBIS, SOURCE_FLAG_UNCOMPRESSED, 9600);
    m_device->ShutDown();

    CTestTempFolder folder;
    const std::string file = folder.Path() + "/disk.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    // SDL picks its driver when the audio subsystem starts, so it is closed here to make the next
    // start read the variables just set.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    AuOutputSetChoice(AU_OUTPUT_AUTO);
    ASSERT_TRUE(m_device->Initialize(Guid{}, AUDIO_QUALITY_NORMAL, false, 64));
    // Kept in a variable and asserted only after the environment and the null output are restored,
    // so a driver that fails to open does not leave them changed for later tests.
    const bool onDisk = !m_device->IsOutputTypeNoSound();
    if (onDisk) {
        m_bytes.push_back(bytes);
        AuSource* source = nullptr;
        ASSERT_TRUE(m_device->CreateSource(u"disk", m_bytes.back().data(), static_cast<uint32_t>(bytes.size()),
                                           SOURCE_FLAG_UNCOMPRESSED, SOURCE_FORMAT_VORBIS, &source));
        m_device->WaitForSource(source);
        AuChannel* channel = PlayPaused(source);
        m_device->Play(channel);
        // SDL's own thread pulls the audio here, so the test cannot render a set number of frames;
        // it keeps updating the device until the channel is no longer playing.
        TestWaitUntil([&] {
            m_device->Update();
            return m_device->GetStatus(channel) != CHANNEL_STATUS_PLAYING;
        });
        m_device->Stop(channel);
        Release(source);
    }
    // The device is closed before the file is read, so that what it wrote is complete.
    m_device->ShutDown();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
    AuOutputSetChoice(AU_OUTPUT_NULL_MANUAL);
    ASSERT_TRUE(m_device->Initialize(Guid{}, AUDIO_QUALITY_NORMAL, false, 64));
    ASSERT_TRUE(onDisk) << "SDL's disk driver did not open";

    std::ifstream in(file, std::ios::binary);
    const std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t count = raw.size() / sizeof(float);
    std::vector<float> written(count);
    std::memcpy(written.data(), raw.data(), count * sizeof(float));
    // The voice starts on a block of the mixer's, but the file does not:
    // SDL writes device buffers of silence of its own until the device is
    // unpaused, as many as its thread gets round to. So the voice is found
    // by its first sound, which lies as far into the file's voice as into
    // the rendered one.
    const auto firstSound = [](const float* samples, size_t samplesCount) {
        // Counts samples, not frames, and returns samplesCount if all are silent; the checks below
        // reject that result for either buffer.
        size_t at = 0;
        while (at < samplesCount && samples[at] == 0.0f)
            ++at;
        return at;
    };
    const size_t leading = firstSound(expected.data(), expected.size());
    ASSERT_LT(leading, expected.size());
    const size_t sound = firstSound(written.data(), count);
    ASSERT_GE(sound, leading);
    // If the render has 2 silent samples before its first sound and the file has 4098, the voice
    // starts at sample 4096. The check above keeps this unsigned subtraction from wrapping.
    const size_t start = sound - leading;
    ASSERT_GE(count, start + expected.size());
    // No tolerance: both paths run the same mixer on the same source, so the samples must be
    // equal.
    EXPECT_EQ(AuTest::MaxAbsDiff(written.data() + start, expected.data(), expected.size()), 0.0f);
}

TEST_F(AuPeerTest, ADeviceThatWillNotOpenFallsBackToTheNullSink) {
    m_device->ShutDown();
    // The disk driver lists its device but cannot open a file in a missing folder.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/nonexistent-folder/sub/disk.raw", 1);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    AuOutputSetChoice(AU_OUTPUT_AUTO);
    // The results are collected first and checked at the end, once the null output is back.
    // Starting must succeed even though the file cannot be opened, with the driver still listed
    // and the output reported as silent.
    const bool started = m_device->Initialize(Guid{}, AUDIO_QUALITY_NORMAL, false, 64);
    const int drivers = m_device->GetDriverCount();
    const bool silent = m_device->IsOutputTypeNoSound();
    m_device->ShutDown();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    AuOutputSetChoice(AU_OUTPUT_NULL_MANUAL);
    ASSERT_TRUE(m_device->Initialize(Guid{}, AUDIO_QUALITY_NORMAL, false, 64));
    EXPECT_TRUE(started);
    EXPECT_GE(drivers, 1);
    EXPECT_TRUE(silent);
}

}  // namespace
