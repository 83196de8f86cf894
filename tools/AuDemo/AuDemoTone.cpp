// Tones as the audio engine's sound files: interleaved stereo 48 kHz
// samples, Ogg Vorbis encoded (the tests' encoder, AuVorbisEncode.cpp) and
// wrapped in a sound pack file by the pack writer. Shared by the audio demo
// and vl2-mapgen, whose map plays one as its ambience; and the script that
// loops one.

#include <cmath>
#include <cstdint>
#include <vector>

#include "Core/Collections/Array.h"
#include "Engine/Audio/AuDevice.h"
#include "Engine/Audio/AuSchemas.h"
#include "Engine/Audio/AuScriptData.h"
#include "Engine/Audio/AuSettingsData.h"
#include "Services/Packfile/Packfile.h"
#include "tests/Engine/Audio/AuVorbisEncode.h"
#include "tools/AuDemo/AuDemo.h"

namespace {

constexpr unsigned RATE = 48000;

}  // namespace

// Interleaved stereo tones: a chord with a slow swell, or a short melody.
std::vector<float> AuDemoTone(double seconds, const std::vector<double>& notes, bool melody) {
    const unsigned frames = static_cast<unsigned>(seconds * RATE);
    std::vector<float> pcm(static_cast<size_t>(frames) * 2);
    for (unsigned i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / RATE;
        double v = 0.0;
        if (melody) {
            const size_t n = static_cast<size_t>(t / 0.25) % notes.size();
            const double local = std::fmod(t, 0.25);
            v = 0.4 * std::sin(2 * M_PI * notes[n] * t) * std::exp(-6.0 * local);
        } else {
            for (double f : notes)
                v += 0.12 * std::sin(2 * M_PI * f * t);
            v *= 0.75 + 0.25 * std::sin(2 * M_PI * t / seconds);
        }
        pcm[2 * i] = pcm[2 * i + 1] = static_cast<float>(v);
    }
    return pcm;
}

std::vector<uint8_t> AuDemoSoundFile(const std::vector<float>& pcm) {
    std::vector<uint8_t> audio = AuTest::EncodeVorbis(pcm, 2, RATE, 0.5f, 7);
    WaveformData w{};
    w.length = static_cast<float>(pcm.size() / 2) / RATE;
    w.format = SOURCE_FORMAT_VORBIS;
    w.numChannels = 2;
    w.numSamples = static_cast<uint32_t>(pcm.size() / 2);
    w.audioData = {static_cast<uint32_t>(audio.size()), audio.data()};
    return AuDemoPackFile(AU_FILE_TYPE_SOUND, AU_CHUNK_SOUND, AU_SOUND_VERSION, AU_SCHEMA_SOUND, &w);
}

std::vector<uint8_t> AuDemoPackFile(uint32_t type, uint32_t chunk, unsigned version, const PackFieldDef* schema,
                                    const void* data) {
    IPackFile* pack = PackFileCreateEmpty(type);
    pack->WriteChunk(chunk, version, schema, data);
    TArray<uint8_t> buffer;
    pack->WriteToBuffer(&buffer, PACK_BITNESS_DEFAULT);
    pack->Release();
    return std::vector<uint8_t>(buffer.begin(), buffer.end());
}

std::vector<uint8_t> AuDemoToneFile(double seconds, const std::vector<double>& notes) {
    return AuDemoSoundFile(AuDemoTone(seconds, notes, false));
}

std::vector<uint8_t> AuDemoLoopScriptFile(const char16_t* soundPath, const char* name, const char* category) {
    FileNameData file{};
    file.fileName = soundPath;
    file.volume = 1.0f;
    file.weight = 1.0f;
    MetaSoundData loop{};
    loop.name = Token64(name);
    loop.category = Token64(category);
    loop.fileName = {1, &file};
    loop.flags = 0x1 | 0x10;  // plays when the script starts, loops for good
    loop.loopMode = 1;
    loop.loopCount = 1;
    loop.volume.value = 1.0f;
    loop.pitch.value = 1.0f;
    loop.fadeInTime = 0.3f;
    ScriptFileData script{};
    script.volume = 1.0f;
    script.metaSound = {1, &loop};
    return AuDemoPackFile(AU_CHUNK_SETTINGS, AU_CHUNK_SETTINGS, AU_SETTINGS_VERSION, AU_SCHEMA_SCRIPT, &script);
}
