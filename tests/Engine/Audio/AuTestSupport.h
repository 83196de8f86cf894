#pragma once
// Shared pieces of the audio tests: signals, encoders and reference decoders
// (libvorbisenc, LAME, stb_vorbis, LAME's hip decoder), and fixtures that run
// the device or the whole engine on the manual null sink.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuDevice.h"
#include "Engine/Audio/AuThreads.h"
#include "Engine/Audio/Mix/AuOutput.h"
#include "tests/Engine/Audio/AuVorbisEncode.h"

namespace AuTest {

constexpr double PI = 3.14159265358979323846;

// Interleaved float frames.
std::vector<float> Sine(unsigned frames, unsigned channels, double frequency, double rate, float amplitude = 0.5f);
// A rising sweep from f0 to f1 Hz.
std::vector<float> Sweep(unsigned frames, unsigned channels, double f0, double f1, double rate, float amplitude = 0.5f);

std::vector<uint8_t> EncodeMp3(const std::vector<float>& pcm, unsigned channels, unsigned rate);
// Reference decodes: interleaved floats.
std::vector<float> DecodeStbVorbis(const std::vector<uint8_t>& bytes, unsigned* channels);
std::vector<float> DecodeHip(const std::vector<uint8_t>& bytes, unsigned* channels);

// An endless stream of one 16-bit level on every channel.
class LevelProducer final : public IAuPcmProducer {
public:
    explicit LevelProducer(int16_t level) : m_level(level) {}
    void Fill(int, void* buffer, unsigned bytes) override {
        int16_t* out = static_cast<int16_t*>(buffer);
        for (unsigned i = 0; i < bytes / 2; ++i)
            out[i] = m_level;
    }

private:
    int16_t m_level;
};

// The device alone, bound to the test thread, on the manual null sink.
class MixFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Interleaved stereo: the first frames of whole 480-frame blocks.
    std::vector<float> Render(unsigned frames);
    // A decoded (in-memory, decompressed) source of the test's own Vorbis bytes.
    AuSource* VorbisSource(const std::vector<uint8_t>& bytes, uint32_t flags);
    AuChannel* PlayPaused(AuSource* source, AuChannelGroup* group = nullptr);
    void Release(AuSource* source);

    IAudioDevice* m_device = nullptr;
    std::vector<std::vector<uint8_t>> m_bytes;
    int m_quality = AUDIO_QUALITY_NORMAL;
};

// A source that produces exact samples: a stereo ramp through a PCM producer
// is not exact (16 bits), so exact checks use this table of decoded Vorbis.
float MaxAbsDiff(const float* a, const float* b, size_t count);

}  // namespace AuTest
