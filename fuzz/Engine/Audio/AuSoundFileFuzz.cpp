// A damaged sound file through to the device: parsed, its waveform checked
// against its CRC, and what passes made into a source and rendered on the
// manual null sink.

#include "Engine/Audio/AuSoundData.h"
#include "fuzz/Engine/Audio/AuDataFuzz.h"
#include "fuzz/FuzzSeeds.h"

// Registers the input as sound.snd and takes it through sound data, source and channel to rendered
// output. Each stage runs only if the one before it succeeded, so most damage ends the run early.
// What was created is released from the inside out, the source before the sound whose waveform it
// was made from.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(AuFuzz::SeedSound(0));
        seeds.Add(AuFuzz::SeedSound(0x12345678));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    IAudioDevice* device = AuFuzz::Engine();
    AuFuzz::Files()[u"sound.snd"] = std::vector<uint8_t>(data, data + size);
    Audio::CSoundData* sound = Audio::CSoundData::Create();
    if (sound->Open(u"sound.snd", TOKEN64_INVALID, 0) && sound->Poll()) {
        const uint8_t* waveform = sound->GetWaveform();
        AuSource* source = nullptr;
        if (waveform && device->CreateSource(u"fuzz", waveform, sound->GetDataSize(), SOURCE_FLAG_UNCOMPRESSED,
                                             sound->GetFormat(), &source)) {
            if (device->WaitForSource(source) == SOURCE_STATUS_READY) {
                AuChannel* channel = nullptr;
                int error = 0;
                if (device->CreateChannel(u"fuzz", source, nullptr, &channel, &error)) {
                    // The loop points come straight from the file and are set before Play, so the
                    // first render already meets them.
                    device->SetLoopPoints(channel, sound->GetLoopStart(), sound->GetLoopEnd());
                    device->Play(channel);
                    // Holds 1920 floats, two for each of the 960 passed to the first Render.
                    float out[480 * 2 * 2];
                    AuOutputGetManual()->Render(out, 480 * 2);
                    device->Stop(channel);
                    // Renders again after Stop, while the source still exists, to cover the mix
                    // just after a channel stops.
                    AuOutputGetManual()->Render(out, 480);
                }
            }
            // Reached even when the source never became ready or no channel could be made.
            device->Release(source);
            device->Update();
        }
    }
    sound->Release();
    return 0;
}
