// Codec bytes through every source mode of the device, with random loop
// points and seeks, rendered on the manual null sink; and through the
// decoders directly with random seeks. Damaged data must fail the source or
// end the stream, never crash or read outside the bytes.
//
// Input: mode byte (bits 0-1 source mode: decompressed, in place, streamed;
// bit 2 MP3), a seek byte per pass, then the codec bytes.

#include <cstdint>
#include <cstring>
#include <vector>

#include "Engine/Audio/AuDevice.h"
#include "Engine/Audio/Mix/AuMixCodec.h"
#include "Engine/Audio/Mix/AuOutput.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Engine/Audio/AuTestSupport.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

IAudioDevice* Device() {
    static IAudioDevice* s_device = [] {
        TestPlatformStartup();
        AuOutputSetChoice(AU_OUTPUT_NULL_MANUAL);
        AudioDeviceSetUpdateActive(true);
        IAudioDevice* device = AudioDeviceGet();
        device->Initialize(Guid{}, AUDIO_QUALITY_HIGH, false, 16);
        return device;
    }();
    return s_device;
}

void Decode(const std::vector<uint8_t>& bytes, uint8_t format, uint8_t seeks) {
    IAuDecoder* decoder = AuDecoderOpen(bytes.data(), static_cast<uint32_t>(bytes.size()), format, seeks & 1);
    if (!decoder)
        return;
    float chunk[1024 * AU_MAX_SOURCE_CHANNELS];
    for (unsigned pass = 0; pass < 4; ++pass) {
        for (unsigned i = 0; i < 8 && decoder->Read(chunk, 1024); ++i) {
        }
        decoder->Seek((static_cast<uint64_t>(seeks) << (pass * 3)) % 500000);
    }
    AuDecoderClose(decoder);
}

}  // namespace

// Seeds: short tones and sweeps in both codecs, encoded with the tests'
// encoders (libvorbisenc, LAME), behind mode and seek bytes that take them
// through each source mode and loop mode.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        const std::vector<uint8_t> vorbisMono = AuTest::EncodeVorbis(AuTest::Sine(2000, 1, 440, 8000), 1, 8000);
        const std::vector<uint8_t> vorbisStereo =
            AuTest::EncodeVorbis(AuTest::Sweep(2205, 2, 200, 4000, 22050), 2, 22050);
        const std::vector<uint8_t> mp3Mono = AuTest::EncodeMp3(AuTest::Sine(2400, 1, 300, 8000), 1, 8000);
        const std::vector<uint8_t> mp3Stereo = AuTest::EncodeMp3(AuTest::Sweep(2205, 2, 100, 3000, 22050), 2, 22050);
        // Mode: bits 0-1 source mode, bit 2 MP3, bits 3-4 loop mode, bits 5-7 pitch.
        seeds.Add(FuzzJoin({0, 3}, vorbisMono));
        seeds.Add(FuzzJoin({1 | 1 << 3, 40}, vorbisMono));
        seeds.Add(FuzzJoin({2 | 2 << 3 | 1 << 5, 9}, vorbisStereo));
        seeds.Add(FuzzJoin({3, 200}, vorbisStereo));
        seeds.Add(FuzzJoin({4, 5}, mp3Mono));
        seeds.Add(FuzzJoin({4 | 2 | 1 << 3, 77}, mp3Mono));
        seeds.Add(FuzzJoin({4 | 1 | 1 << 5, 1}, mp3Stereo));
        seeds.Add(FuzzJoin({4 | 3, 130}, mp3Stereo));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > (1u << 20))
        return 0;
    const uint8_t mode = data[0];
    const uint8_t seeks = data[1];
    const std::vector<uint8_t> bytes(data + 2, data + size);
    const uint8_t format = mode & 4 ? SOURCE_FORMAT_MP3 : SOURCE_FORMAT_VORBIS;
    Decode(bytes, format, seeks);

    IAudioDevice* device = Device();
    static constexpr uint32_t FLAGS[] = {SOURCE_FLAG_UNCOMPRESSED, 0, SOURCE_FLAG_STREAMING, SOURCE_FLAG_ACCURATE_TIME};
    AuSource* source = nullptr;
    if (!device->CreateSource(u"fuzz", bytes.data(), static_cast<uint32_t>(bytes.size()), FLAGS[mode & 3], format,
                              &source))
        return 0;
    if (device->WaitForSource(source) == SOURCE_STATUS_READY) {
        AuChannel* channel = nullptr;
        int error = 0;
        if (device->CreateChannel(u"fuzz", source, nullptr, &channel, &error)) {
            device->SetLoopMode(channel, (mode >> 3) & 3);
            device->SetLoopPoints(channel, seeks * 97u, seeks * 13u);
            device->SetCurrentTime(channel, static_cast<float>(seeks) / 16.0f);
            device->SetPitch(channel, 0.5f + static_cast<float>(mode >> 5));
            device->Play(channel);
            float out[480 * 2 * 4];
            AuOutputGetManual()->Render(out, 480 * 4);
            device->SetPaused(channel, true);
            device->SetCurrentTime(channel, static_cast<float>(seeks) / 7.0f);
            device->SetPaused(channel, false);
            AuOutputGetManual()->Render(out, 480 * 4);
            device->Stop(channel);
            AuOutputGetManual()->Render(out, 480);
        }
    }
    device->Release(source);
    device->Update();
    return 0;
}
