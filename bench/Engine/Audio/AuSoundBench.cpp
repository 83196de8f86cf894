// The per-frame update of 500 playing sounds (distance envelopes, category
// and group volumes, the priority, and the device setters that skip
// unchanged values), against the loop a user would write without the
// engine: each voice's gain as the inverse of its distance, set on the same
// device. Both move every emitter a little each frame.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Engine/Audio/AuCache.h"
#include "Engine/Audio/AuCategories.h"
#include "Engine/Audio/AuMixer.h"
#include "Engine/Audio/AuSound.h"
#include "Engine/Audio/AuVolume.h"
#include "Engine/Audio/Mix/AuOutput.h"
#include "bench/Support/BenchPlatform.h"
#include "tests/Engine/Audio/AuFrameClock.h"
#include "tests/Engine/Audio/AuSettingsBuilder.h"

namespace {

constexpr unsigned SOUNDS = 500;

class BenchEmitter final : public Audio::IAuSoundEmitter {
public:
    float GetDistance(Token64) override { return distance; }
    AuVec3 GetPosition(Token64) override { return AuVec3{distance, 0.0f, 0.0f}; }
    float GetFocus() override { return 1.0f; }
    bool IsImportant() override { return false; }
    void AddSound() override {}
    void RemoveSound() override {}
    float distance = 1.0f;
};

class BenchParent final : public Audio::IAuSoundParent {
public:
    Token64 GetMemoryPool() override { return TOKEN64_INVALID; }
    bool MayUseFocusPool() override { return false; }
    float GetVolume(bool) override { return 1.0f; }
    float GetAudibilityReduction() override { return 0.0f; }
    bool IsAudibilityDisabled() override { return false; }
    float GetDistanceScale() override { return 1.0f; }
    float GetLowPass() override { return 0.0f; }
    float GetPitch() override { return 1.0f; }
    Audio::IAuSoundEmitter* GetEmitter() override { return emitter; }
    void OnLoopCancelled() override {}
    void FireEndCue() override {}
    AuPoolSound GetPoolSettings() override { return AuPoolSound{}; }
    Audio::IAuSoundEmitter* emitter = nullptr;
};

// The device on the manual null sink, this thread as the audio thread.
class BenchEngine {
public:
    BenchEngine() {
        BenchPlatformStartup();
        AuOutputSetChoice(AU_OUTPUT_NULL_MANUAL);
        AudioDeviceSetUpdateActive(true);
        device = AudioDeviceGet();
        device->Initialize(Guid{}, AUDIO_QUALITY_HIGHEST, false, SOUNDS + 16);
        clock.Start();
        AudioCacheStartup();
        VolumeGroupsInitialize();
    }
    ~BenchEngine() {
        std::vector<float> flush(480 * 2);
        AuOutputGetManual()->Render(flush.data(), 480);
        device->Update();
        AudioCacheFlush();
        VolumeGroupsShutdown();
        clock.Stop();
        device->ShutDown();
        AudioDeviceSetUpdateActive(false);
        AudioDeviceUnbindThread();
    }
    IAudioDevice* device = nullptr;
    AuTest::FrameClock clock;
};

// Distance volume: full to 10 units, silent at 100.
const EnvelopePointData POINTS[] = {{10.0f, 1.0f}, {100.0f, 0.0f}};
const EnvelopeData ENVELOPE{TOKEN64_INVALID, 2, POINTS, AU_OFFSET_DISTANCE};

float Distance(unsigned i, unsigned frame) { return 1.0f + static_cast<float>((i * 7 + frame) % 120); }

void SoundsUpdateVl(benchmark::State& state) {
    BenchEngine engine;
    AttenuationData attenuation{};
    attenuation.volumeA = DynamicParamData{&ENVELOPE, nullptr, 1.0f, AU_PARAM_ENVELOPE};
    attenuation.volumeB.value = 1.0f;
    attenuation.pan3D.value = 1.0f;
    attenuation.reverb.value = 1.0f;
    AuTest::SettingsBuilder builder;
    builder.AddBuss("master", nullptr);
    CategoryData& category = builder.AddCategory("world", "effects", SOUNDS);
    category.attenuation = &attenuation;
    category.outputBussName = Token64("master");
    builder.AddSnapshot({Token64("normal"), 0, 0.0f, 0.0f, {AuTest::BussEntry("master", 1.0f)},
                         {AuTest::CategoryEntry("world", 1.0f)}});
    const AudioSettingsData* settings = builder.Build("normal");
    AuCategoriesCreate(settings);
    MixerInitialize(settings);
    MetaSoundData meta{};
    meta.category = Token64("world");
    meta.playbackMode = AU_PLAYBACK_MODE_DSP_STREAM;
    meta.volume.value = 1.0f;
    meta.pitch.value = 1.0f;
    meta.loopCount = 1;
    Audio::AuSoundParams params;
    params.category = AuCategoryFind(Token64("world"));
    params.metaSound = &meta;
    std::vector<BenchEmitter> emitters(SOUNDS);
    std::vector<BenchParent> parents(SOUNDS);
    std::vector<Audio::CSound*> sounds(SOUNDS);
    for (unsigned i = 0; i < SOUNDS; ++i) {
        parents[i].emitter = &emitters[i];
        emitters[i].distance = Distance(i, 0);
        sounds[i] = Audio::CSound::Create();
        sounds[i]->Initialize(params, &parents[i], false);
        sounds[i]->Play();
    }
    for (int frame = 0; frame < 4; ++frame)
        for (Audio::CSound* sound : sounds)
            sound->Update();
    unsigned playing = 0;
    for (Audio::CSound* sound : sounds)
        playing += sound->GetState() == Audio::SOUND_STATE_PLAYING;
    if (playing != SOUNDS)
        state.SkipWithError("not every sound plays");
    unsigned frame = 0;
    for (auto _ : state) {
        ++frame;
        for (unsigned i = 0; i < SOUNDS; ++i)
            emitters[i].distance = Distance(i, frame);
        engine.clock.Frame(16);
        VolumeGroupsUpdate();
        AuCategoriesUpdate();
        for (Audio::CSound* sound : sounds)
            sound->Update();
    }
    for (Audio::CSound* sound : sounds) {
        sound->Stop();
        sound->Release();
    }
    MixerShutdown();
    AuCategoriesDestroy();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * SOUNDS);
}

// A zero-filling stream for the peer's voices.
class Silence final : public IAuPcmProducer {
public:
    void Fill(int, void* buffer, unsigned bytes) override { std::memset(buffer, 0, bytes); }
};

void SoundsUpdatePeer(benchmark::State& state) {
    BenchEngine engine;
    Silence silence;
    std::vector<AuSource*> sources(SOUNDS);
    std::vector<AuChannel*> channels(SOUNDS);
    std::vector<float> distances(SOUNDS);
    for (unsigned i = 0; i < SOUNDS; ++i) {
        engine.device->CreateSource(u"peer", &silence, 0, SOURCE_FLAG_DSP_STREAM, 0, &sources[i]);
        int error = 0;
        engine.device->CreateChannel(u"peer", sources[i], nullptr, &channels[i], &error);
        engine.device->Play(channels[i]);
    }
    unsigned frame = 0;
    for (auto _ : state) {
        ++frame;
        for (unsigned i = 0; i < SOUNDS; ++i)
            distances[i] = Distance(i, frame);
        engine.clock.Frame(16);
        for (unsigned i = 0; i < SOUNDS; ++i) {
            const float d = distances[i] < 1.0f ? 1.0f : distances[i];
            engine.device->SetVolume(channels[i], 1.0f / d);
        }
    }
    for (unsigned i = 0; i < SOUNDS; ++i) {
        engine.device->Stop(channels[i]);
    }
    std::vector<float> flush(480 * 2);
    AuOutputGetManual()->Render(flush.data(), 480);
    engine.device->Update();
    for (AuSource* source : sources)
        engine.device->Release(source);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * SOUNDS);
}

}  // namespace

BENCHMARK(SoundsUpdateVl)->Name("SoundsUpdate/Vl");
BENCHMARK(SoundsUpdatePeer)->Name("SoundsUpdate/Peer");
