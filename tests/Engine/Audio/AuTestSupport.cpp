// Signals, encoders, reference decoders and the device fixture.

#include "tests/Engine/Audio/AuTestSupport.h"

#include <lame/lame.h>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include <cstdlib>
#include <cstring>

#include "tests/Support/TestPlatformStartup.h"

namespace AuTest {

// Each channel runs c radians ahead of the one before, so the channels carry different samples and
// a swap or a mix-up between them shows. At the default amplitude of 0.5, frame 0 is 0 on channel
// 0 and about 0.42 on channel 1.
std::vector<float> Sine(unsigned frames, unsigned channels, double frequency, double rate, float amplitude) {
    std::vector<float> out(static_cast<size_t>(frames) * channels);
    for (unsigned n = 0; n < frames; ++n)
        for (unsigned c = 0; c < channels; ++c)
            out[n * channels + c] = amplitude * static_cast<float>(std::sin(2 * PI * frequency * n / rate + c));
    return out;
}

std::vector<float> Sweep(unsigned frames, unsigned channels, double f0, double f1, double rate, float amplitude) {
    std::vector<float> out(static_cast<size_t>(frames) * channels);
    double phase = 0;
    // The phase is summed step by step because the frequency changes on every frame; computing it
    // as f * n / rate would give the wrong pitch. The end frequency is approached but not reached:
    // 100 frames from 0 to 1000 Hz end at 990 Hz.
    for (unsigned n = 0; n < frames; ++n) {
        const double f = f0 + (f1 - f0) * n / frames;
        phase += 2 * PI * f / rate;
        for (unsigned c = 0; c < channels; ++c)
            out[n * channels + c] = amplitude * static_cast<float>(std::sin(phase + c * 0.5));
    }
    return out;
}

std::vector<uint8_t> EncodeMp3(const std::vector<float>& pcm, unsigned channels, unsigned rate) {
    lame_global_flags* lame = lame_init();
    lame_set_num_channels(lame, static_cast<int>(channels));
    lame_set_in_samplerate(lame, static_cast<int>(rate));
    lame_set_out_samplerate(lame, static_cast<int>(rate));
    lame_set_brate(lame, 192);
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_quality(lame, 2);
    EXPECT_EQ(lame_init_params(lame), 0);
    const unsigned frames = static_cast<unsigned>(pcm.size() / channels);
    std::vector<float> left(frames), right(frames);
    for (unsigned n = 0; n < frames; ++n) {
        left[n] = pcm[n * channels];
        // Mono input has no second sample to read, so the right channel repeats the left.
        right[n] = pcm[n * channels + (channels > 1 ? 1 : 0)];
    }
    // LAME's worst case for one encode call is 1.25 bytes per sample plus 7200; the other 16384
    // leave room for the flush, which appends to the same buffer. For 48000 frames this is 83584
    // bytes.
    std::vector<uint8_t> out(frames * 5 / 4 + 7200 + 16384);
    int bytes = lame_encode_buffer_ieee_float(lame, left.data(), right.data(), static_cast<int>(frames), out.data(),
                                              static_cast<int>(out.size()));
    EXPECT_GE(bytes, 0);
    const int flushed = lame_encode_flush(lame, out.data() + bytes, static_cast<int>(out.size()) - bytes);
    out.resize(static_cast<size_t>(bytes + flushed));
    // The LAME tag frame at the start tells decoders the delay and padding.
    std::vector<uint8_t> tag(8192);
    // Asked for only after the flush, when the totals it records are final. It overwrites the
    // placeholder frame that LAME put at the start of the stream, so the length of the output does
    // not change.
    const size_t tagBytes = lame_get_lametag_frame(lame, tag.data(), tag.size());
    if (tagBytes && tagBytes <= out.size())
        std::memcpy(out.data(), tag.data(), tagBytes);
    lame_close(lame);
    return out;
}

// Returns an empty vector when the stream cannot be opened, and then leaves *channels unwritten.
std::vector<float> DecodeStbVorbis(const std::vector<uint8_t>& bytes, unsigned* channels) {
    int error = 0;
    stb_vorbis* vorbis = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &error, nullptr);
    std::vector<float> out;
    if (!vorbis)
        return out;
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
    *channels = static_cast<unsigned>(info.channels);
    std::vector<float> chunk(4096 * info.channels);
    for (;;) {
        // The size passed in counts floats over all channels, but the result counts frames, hence
        // the multiplication below. For stereo, a full chunk is 8192 floats and returns 4096.
        const int got = stb_vorbis_get_samples_float_interleaved(vorbis, info.channels, chunk.data(),
                                                                 static_cast<int>(chunk.size()));
        if (got <= 0)
            break;
        out.insert(out.end(), chunk.begin(), chunk.begin() + got * info.channels);
    }
    stb_vorbis_close(vorbis);
    return out;
}

std::vector<float> DecodeHip(const std::vector<uint8_t>& bytes, unsigned* channels) {
    hip_t hip = hip_decode_init();
    std::vector<float> out;
    std::vector<short> left(1152 * 8), right(1152 * 8);
    mp3data_struct data{};
    size_t at = 0;
    *channels = 0;
    // The bound includes the end itself, so one last call with no bytes is made before the loop
    // breaks. 2500 bytes go in as 1024, 1024, 452 and 0.
    while (at <= bytes.size()) {
        const size_t chunk = bytes.size() - at < 1024 ? bytes.size() - at : 1024;
        int got = hip_decode1_headers(hip, const_cast<unsigned char*>(bytes.data() + at), chunk, left.data(),
                                      right.data(), &data);
        at += chunk;
        while (got > 0) {
            if (!*channels)
                *channels = static_cast<unsigned>(data.stereo);
            for (int n = 0; n < got; ++n) {
                out.push_back(left[n] / 32768.0f);
                if (*channels > 1)
                    out.push_back(right[n] / 32768.0f);
            }
            // One call yields at most one MP3 frame, while a chunk may complete several; empty
            // input drains the rest before more bytes go in.
            got = hip_decode1_headers(hip, nullptr, 0, left.data(), right.data(), &data);
        }
        if (chunk == 0)
            break;
    }
    hip_decode_exit(hip);
    return out;
}

float MaxAbsDiff(const float* a, const float* b, size_t count) {
    float worst = 0.0f;
    for (size_t i = 0; i < count; ++i)
        worst = std::fmax(worst, std::fabs(a[i] - b[i]));
    return worst;
}

// A failed Initialize skips the test body, but gtest still runs TearDown. A derived fixture that
// wants another quality must set m_quality before this runs.
void MixFixture::SetUp() {
    TestPlatformStartup();
    AuOutputSetChoice(AU_OUTPUT_NULL_MANUAL);
    AudioDeviceSetUpdateActive(true);
    m_device = AudioDeviceGet();
    ASSERT_TRUE(m_device->Initialize(Guid{}, m_quality, false, 64));
}

void MixFixture::TearDown() {
    m_device->ShutDown();
    AudioDeviceSetUpdateActive(false);
    AudioDeviceUnbindThread();
    // The output choice outlives the fixture, so it is put back for later tests in the same
    // process.
    AuOutputSetChoice(AU_OUTPUT_AUTO);
}

// The mix advances by whole blocks even though fewer frames are returned: Render(100) mixes 480
// and drops 380, so the next call starts at frame 480, not 100.
std::vector<float> MixFixture::Render(unsigned frames) {
    // Whole 10 ms blocks, so that a change made after this call reaches the
    // first frame of the next one.
    const unsigned blocks = (frames + 479) / 480;
    std::vector<float> out(static_cast<size_t>(blocks) * 480 * 2);
    AuOutputGetManual()->Render(out.data(), blocks * 480);
    m_device->Update();
    out.resize(static_cast<size_t>(frames) * 2);
    return out;
}

AuSource* MixFixture::VorbisSource(const std::vector<uint8_t>& bytes, uint32_t flags) {
    // The fixture keeps its own copy so that the pointer given to the device stays valid until the
    // fixture is destroyed. Later additions may move the inner vectors, but their buffers stay
    // where they are.
    m_bytes.push_back(bytes);
    AuSource* source = nullptr;
    EXPECT_TRUE(m_device->CreateSource(u"test", m_bytes.back().data(), static_cast<uint32_t>(bytes.size()), flags,
                                       SOURCE_FORMAT_VORBIS, &source));
    EXPECT_EQ(m_device->WaitForSource(source), SOURCE_STATUS_READY);
    return source;
}

// Hands back the channel just as CreateChannel leaves it; starting it is up to the test.
AuChannel* MixFixture::PlayPaused(AuSource* source, AuChannelGroup* group) {
    AuChannel* channel = nullptr;
    int error = -1;
    EXPECT_TRUE(m_device->CreateChannel(u"test", source, group, &channel, &error));
    EXPECT_EQ(error, CHANNEL_ERROR_NONE);
    return channel;
}

void MixFixture::Release(AuSource* source) { m_device->Release(source); }

}  // namespace AuTest
