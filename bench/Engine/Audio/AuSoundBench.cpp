// The per-frame update of 500 playing sounds (distance envelopes, category
// and group volumes, the priority, and the device setters that skip
// unchanged values), against the loop a user would write without the
// engine: each voice's gain as the inverse of its distance, set on the same
// device. Both move every emitter a little each frame.
//
// The second pair measures the same sounds against their floor: a plain
// loop over flat arrays that does only the work every sound needs each
// frame whatever the engine's shape: its fade and play timer, ten levels
// (one distance envelope, nine constants), the category volume (snapshot ×
// group × duck × script, once per frame), the sound's volume product and
// priority, the thresholds on every channel level with the room send in
// millibels, and one batched device call when something moved. It also
// makes the calls the sound's interfaces force on every sound each frame:
// the channel status from the device, the emitter's distance, position,
// focus and importance, and the owner's volume, audibility reduction,
// low-pass and pitch (virtual calls into other modules); touches the cache
// entry of its source (idle eviction), checks whether it should be suspended
// (out of range after five seconds); and the category's pass over its sounds
// for its audible limit (the playing count and the sound it would suspend
// first). The gap between the floor and the
// inverse-distance loop is that forced work; the gap between the engine and
// the floor is the engine's own cost.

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

// The game's emitter and owner live in other modules: their answers are
// real calls for the engine, and the floor must not get them inlined.
#define BENCH_CALL __attribute__((noinline))

class BenchEmitter final : public Audio::IAuSoundEmitter {
public:
    BENCH_CALL float GetDistance(Token64) override { return distance; }
    BENCH_CALL AuVec3 GetPosition(Token64) override { return AuVec3{distance, 0.0f, 0.0f}; }
    BENCH_CALL float GetFocus() override { return 1.0f; }
    BENCH_CALL bool IsImportant() override { return false; }
    void AddSound() override {}
    void RemoveSound() override {}
    float distance = 1.0f;
};

class BenchParent final : public Audio::IAuSoundParent {
public:
    Token64 GetMemoryPool() override { return TOKEN64_INVALID; }
    bool MayUseFocusPool() override { return false; }
    BENCH_CALL float GetVolume(bool) override { return 1.0f; }
    BENCH_CALL float GetAudibilityReduction() override { return 0.0f; }
    bool IsAudibilityDisabled() override { return false; }
    float GetDistanceScale() override { return 1.0f; }
    BENCH_CALL float GetLowPass() override { return 0.0f; }
    BENCH_CALL float GetPitch() override { return 1.0f; }
    Audio::IAuSoundEmitter* GetEmitter() override { return emitter; }
    void OnLoopCancelled() override {}
    bool GetLoopCue(Token64*, uint32_t*) const override { return false; }
    void PostSoundCue(Token64) override {}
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

// Frames of 16 ms run before the measured ones: 6.4 s, past the 5 s after
// which a sound may be suspended, so both sides are measured in the steady
// state of a long-playing sound (and the device's command ring has filled).
constexpr unsigned WARM_FRAMES = 400;

// Outlined, so that an instruction count (callgrind) tells the warm-up's
// frames from the measured ones by their caller.
template <typename Frame>
BENCH_CALL void WarmUp(BenchEngine& engine, std::vector<BenchEmitter>& emitters, const Frame& frame) {
    for (unsigned f = 0; f < WARM_FRAMES; ++f) {
        for (unsigned i = 0; i < SOUNDS; ++i)
            emitters[i].distance = Distance(i, f);
        engine.clock.Frame(16);
        frame();
    }
}

// One frame of the engine's sounds: an outlined function, so that an
// instruction count can be taken of it alone (callgrind --toggle-collect).
BENCH_CALL void VlFrame(Audio::CSound* const* sounds) {
    VolumeGroupsUpdate();
    AuCategoriesUpdate();
    for (unsigned i = 0; i < SOUNDS; ++i)
        sounds[i]->Update();
}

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
    WarmUp(engine, emitters, [&] { VlFrame(sounds.data()); });
    unsigned frame = WARM_FRAMES;
    unsigned playing = 0;
    for (Audio::CSound* sound : sounds)
        playing += sound->GetState() == Audio::SOUND_STATE_PLAYING;
    if (playing != SOUNDS)
        state.SkipWithError("not every sound plays");
    for (auto _ : state) {
        ++frame;
        for (unsigned i = 0; i < SOUNDS; ++i)
            emitters[i].distance = Distance(i, frame);
        engine.clock.Frame(16);
        VlFrame(sounds.data());
    }
    for (Audio::CSound* sound : sounds) {
        sound->Stop();
        sound->Release();
    }
    MixerShutdown();
    AuCategoriesDestroy();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * SOUNDS);
}

// Every level a sound keeps per frame, laid out flat for the floor.
struct FloorSound {
    AuChannel* channel = nullptr;
    Audio::IAuSoundEmitter* emitter = nullptr;
    Audio::IAuSoundParent* parent = nullptr;
    AuFade fade;
    AuTimer playTimer;
    float params[10] = {};  // volume, volumeA, volumeB, pitch, pan, lowPass, highPass, pan3D, reverb, spread
    float offset[3] = {};
    float sent[12] = {};    // volume, pitch, direct, room, pan3D, spread, pan, lowCut, highCut, x, y, z
    float audible = 0.0f;
    float maxDistance = 100.0f;
    int priority = 0;
    bool loopsWithPlayLength = false;  // as the benchmark's metasound: no
    bool suspended = false;
};

// The cache's record of a sound's source: touched every frame.
struct FloorCacheEntry {
    bool listed = true;
    float idle = 0.0f;
};

bool FloorChanged(float* sent, float value, float step) {
    if (std::fabs(*sent - value) <= step)
        return false;
    *sent = value;
    return true;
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

// One frame of the floor, outlined like the engine's.
BENCH_CALL void FloorFrame(FloorSound* sounds, FloorCacheEntry* cache, IAudioDevice* device) {
    // The category's four factors, one product per frame.
    const float snapshot = 1.0f, group = 1.0f, duck = 1.0f, script = 1.0f;
    const float base = 1.0f, pitchScale = 1.0f, nonFocusGain = 1.0f;
    const float lowPass = 0.0f, highPass = 0.0f, reverbDirect = 0.0f, reverbRoom = 0.0f;
    const int channelPriority = 0, categoryPriority = 0;
    const float dt = AuTimeGetDelta();
    const float category = snapshot * group * duck * script;
    // The category's pass for its audible limit.
    unsigned playing = 0;
    int stealing = -1;
    float stealScore = 0.0f;
    for (unsigned i = 0; i < SOUNDS; ++i) {
        const FloorSound& s = sounds[i];
        ++playing;
        const float score = static_cast<float>(s.priority + 1) * s.audible;
        if (s.playTimer.elapsed >= 5.0f && s.loopsWithPlayLength && (stealing < 0 || score < stealScore)) {
            stealing = static_cast<int>(i);
            stealScore = score;
        }
    }
    benchmark::DoNotOptimize(playing);
    benchmark::DoNotOptimize(stealing);
    for (unsigned i = 0; i < SOUNDS; ++i) {
        FloorSound& s = sounds[i];
        if (cache[i].listed)
            cache[i].idle = 0.0f;
        benchmark::DoNotOptimize(device->GetStatus(s.channel));
        s.fade.Advance(dt);
        s.playTimer.Advance(dt);
        const float distance = s.emitter->GetDistance(TOKEN64_INVALID);
        s.params[1] = AuEnvelopeEvaluate(&ENVELOPE, distance, s.params[1]);
        float* p = s.params;
        const float owner = s.parent->GetVolume(false);
        const float focus = s.emitter->GetFocus() * (1.0f - nonFocusGain) + nonFocusGain;
        float level = category * p[0] * focus * p[1] * owner * p[2] * base;
        level = level < 0.0f ? 0.0f : (level > 1.0f ? 1.0f : level);
        s.audible = level;
        const float volume = s.fade.current * level;
        const int step = level > 0.8f ? 4 : level > 0.6f ? 3 : level > 0.4f ? 2 : level > 0.2f ? 1 : 0;
        const int important = s.emitter->IsImportant() ? 3 : 1;
        const int priority = (channelPriority + categoryPriority + 2 * step + important) / 5;
        s.priority = priority < 4 ? priority : 4;
        if (s.playTimer.elapsed >= 5.0f && s.loopsWithPlayLength &&
            (distance >= 1.1f * s.maxDistance || s.parent->GetAudibilityReduction() >= 0.99f)) {
            s.suspended = true;
            continue;
        }
        AuChannelFrame out;
        const AuVec3 at = s.emitter->GetPosition(TOKEN64_INVALID);
        bool moved = FloorChanged(&s.sent[9], at.x - s.offset[0], 0.01f);
        moved = FloorChanged(&s.sent[10], at.y - s.offset[1], 0.01f) || moved;
        moved = FloorChanged(&s.sent[11], at.z - s.offset[2], 0.01f) || moved;
        if (moved) {
            out.fields |= AU_CHANNEL_FRAME_POSITION;
            out.position = AuVector{s.sent[9], s.sent[10], s.sent[11]};
        }
        const float reduction = s.parent->GetAudibilityReduction();
        const float lowUnit = (1.0f - lowPass) * (1.0f - p[5]) * (1.0f - s.parent->GetLowPass()) * (1.0f - reduction);
        if (FloorChanged(&s.sent[7], lowUnit, 0.0001f))
            benchmark::DoNotOptimize(lowUnit);
        const float highUnit = 1.0f - (1.0f - highPass) * (1.0f - p[6]);
        if (FloorChanged(&s.sent[8], highUnit, 0.0001f))
            benchmark::DoNotOptimize(highUnit);
        if (FloorChanged(&s.sent[0], volume, 0.001f)) {
            out.fields |= AU_CHANNEL_FRAME_VOLUME;
            out.volume = volume;
        }
        const float raw = p[3] + (s.parent->GetPitch() - 1.0f);
        const float pitch = raw < 0.25f ? 0.25f : (raw > 4.0f ? 4.0f : raw);
        if (FloorChanged(&s.sent[1], pitchScale * pitch, 0.001f)) {
            out.fields |= AU_CHANNEL_FRAME_PITCH;
            out.pitch = s.sent[1];
        }
        const float room = AuLinearToMillibel(p[8] * volume * (1.0f - reduction)) + reverbRoom;
        const bool direct = FloorChanged(&s.sent[2], reverbDirect, 1.0f);
        if (FloorChanged(&s.sent[3], room, 1.0f) || direct) {
            out.fields |= AU_CHANNEL_FRAME_REVERB;
            out.reverbDirect = s.sent[2];
            out.reverbRoom = s.sent[3];
        }
        if (FloorChanged(&s.sent[4], p[7], 0.001f)) {
            out.fields |= AU_CHANNEL_FRAME_PAN3D;
            out.pan3D = p[7];
        }
        if (FloorChanged(&s.sent[5], p[9], 0.001f)) {
            out.fields |= AU_CHANNEL_FRAME_SPREAD;
            out.spread = p[9];
        }
        if (FloorChanged(&s.sent[6], p[4], 0.001f)) {
            out.fields |= AU_CHANNEL_FRAME_PAN;
            out.pan = p[4];
        }
        if (out.fields)
            device->SetChannelFrame(s.channel, out);
    }
}

void SoundsUpdateFloor(benchmark::State& state) {
    BenchEngine engine;
    Silence silence;
    std::vector<AuSource*> sources(SOUNDS);
    std::vector<FloorSound> sounds(SOUNDS);
    std::vector<BenchEmitter> emitters(SOUNDS);
    std::vector<BenchParent> parents(SOUNDS);
    std::vector<FloorCacheEntry> cache(SOUNDS);
    const float unsent = std::nanf("");
    for (unsigned i = 0; i < SOUNDS; ++i) {
        engine.device->CreateSource(u"floor", &silence, 0, SOURCE_FLAG_DSP_STREAM, 0, &sources[i]);
        int error = 0;
        FloorSound& sound = sounds[i];
        parents[i].emitter = &emitters[i];
        sound.emitter = &emitters[i];
        sound.parent = &parents[i];
        engine.device->CreateChannel(u"floor", sources[i], nullptr, &sound.channel, &error);
        engine.device->Play(sound.channel);
        sound.fade.SetValue(1.0f);
        sound.playTimer.StartOpen();
        const float params[10] = {1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f};
        std::memcpy(sound.params, params, sizeof params);
        for (float& sent : sound.sent)
            sent = unsent;
    }
    WarmUp(engine, emitters, [&] { FloorFrame(sounds.data(), cache.data(), engine.device); });
    unsigned frame = WARM_FRAMES;
    for (auto _ : state) {
        ++frame;
        for (unsigned i = 0; i < SOUNDS; ++i)
            emitters[i].distance = Distance(i, frame);
        engine.clock.Frame(16);
        FloorFrame(sounds.data(), cache.data(), engine.device);
    }
    for (FloorSound& sound : sounds)
        engine.device->Stop(sound.channel);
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
BENCHMARK(SoundsUpdateVl)->Name("SoundsUpdateVsFloor/Vl");
BENCHMARK(SoundsUpdateFloor)->Name("SoundsUpdateVsFloor/Peer");
