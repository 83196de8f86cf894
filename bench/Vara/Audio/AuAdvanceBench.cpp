// The game's sound step of a frame in which nothing happens: the audio
// context's Advance with every queue empty (the engine's two audio-to-game
// queues, the band manager's notes, the debug console's captured lines, no
// map for the rays) against an empty frame, the floor: the two pops of the
// empty queues that any frame of the engine's user must make. The engine
// runs on the null sink, its frames only when woken, so nothing arrives.
// The forced pair adds to the floor, written plainly on one struct, what the
// step must still look at every frame when nothing happens: the debug lines
// to age (none) and the terrain probe's countdown with its switch, the camera
// height and the first sound agent of the snapshot check, the time-of-day
// clock, the effect volumes against the level last given to the engine, the
// band's notes for the game (a game-thread check, then the pending flag), the
// captured console lines, the MIDI input, the debug commands' pending flag,
// and the DSP presets (which thread's side, then its port).

#include <benchmark/benchmark.h>

#include <atomic>
#include <vector>

#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuMessage.h"
#include "Engine/Audio/AuModules.h"
#include "Engine/Audio/AuThreads.h"
#include "Engine/Audio/Mix/AuOutput.h"
#include "Vara/Audio/AuVaraContext.h"
#include "bench/Support/BenchPlatform.h"
#include "tests/Engine/Audio/AuPackFiles.h"

namespace {

void EngineStart() {
    BenchPlatformStartup();
    // The data, empty, served from memory (installed once for the process).
    static AuTest::MemoryAssets s_assets;
    AuOutputSetChoice(AU_OUTPUT_NULL_MANUAL);
    AuModulesInstall();
    const Audio::DeviceConfig config;
    AudioInitialize(u"", u"", &config, nullptr);
}

void EngineStop() {
    AudioContext().Shutdown();
    AuOutputSetChoice(AU_OUTPUT_AUTO);
}

void AdvanceEmptyOwn(benchmark::State& state) {
    EngineStart();
    {
        Au::CVaraContext context;
        context.Initialize();
        for (auto _ : state)
            context.Advance(0.016f);
        context.Shutdown();
    }
    EngineStop();
}

void AdvanceEmptyPeer(benchmark::State& state) {
    EngineStart();
    for (auto _ : state) {
        uint32_t id = 0;
        AuMessageData* data = nullptr;
        uint64_t parameter = 0;
        benchmark::DoNotOptimize(AuMessagePopToVara(&id, &data, &parameter));
        benchmark::DoNotOptimize(AuMessagePopToVara2(&id, &data, &parameter));
    }
    EngineStop();
}

// What an empty frame's step looks at besides the two queues.
struct ForcedFrame {
    std::vector<float> lineLives;
    float probeWait = 0.5f;
    bool scan = false;
    bool (*cameraHeight)(float* height) = nullptr;
    const void* firstSoundAgent = nullptr;
    const void* clock = nullptr;
    float masterVolume = 1.0f;
    float effectVolume = 0.75f;
    float storedVolumes = 0.75f;
    std::atomic<bool> bandPending{false};
    std::atomic<bool> captureAny{false};
    const void* midiInput = nullptr;
    std::atomic<bool> consolePending{false};
    std::atomic<const void*> presetPorts[2] = {nullptr, nullptr};
    bool underWater = false;
    bool instrument = false;
};

void AdvanceEmptyForced(benchmark::State& state) {
    EngineStart();
    ForcedFrame frame;
    benchmark::DoNotOptimize(&frame);
    int changes = 0;
    for (auto _ : state) {
        const float seconds = 0.016f;
        uint32_t id = 0;
        AuMessageData* data = nullptr;
        uint64_t parameter = 0;
        benchmark::DoNotOptimize(AuMessagePopToVara(&id, &data, &parameter));
        benchmark::DoNotOptimize(AuMessagePopToVara2(&id, &data, &parameter));
        for (size_t i = frame.lineLives.size(); i-- > 0;)
            frame.lineLives[i] -= seconds;
        frame.probeWait -= seconds;
        if (frame.scan && frame.probeWait <= 0.0f)
            ++changes;
        float height = 0.0f;
        const bool underWater = frame.cameraHeight && frame.cameraHeight(&height) && height > 0.0f;
        const bool instrument = frame.firstSoundAgent != nullptr;
        if (underWater != frame.underWater || instrument != frame.instrument)
            ++changes;
        if (frame.clock)
            ++changes;
        if (frame.masterVolume * frame.effectVolume != frame.storedVolumes)
            ++changes;
        if (!AuIsVaraThread() || frame.bandPending.load(std::memory_order_acquire))
            ++changes;
        if (frame.captureAny.load(std::memory_order_acquire))
            ++changes;
        if (frame.midiInput)
            ++changes;
        if (frame.consolePending.load(std::memory_order_acquire))
            ++changes;
        if (frame.presetPorts[AuIsAudioThread()].load(std::memory_order_acquire))
            ++changes;
        benchmark::ClobberMemory();
    }
    if (changes)
        state.SkipWithError("the forced frame saw a change");
    EngineStop();
}

}  // namespace

BENCHMARK(AdvanceEmptyOwn)->Name("Audio/AdvanceEmpty/Vl");
BENCHMARK(AdvanceEmptyPeer)->Name("Audio/AdvanceEmpty/Peer");
BENCHMARK(AdvanceEmptyOwn)->Name("Audio/AdvanceEmptyForced/Vl");
BENCHMARK(AdvanceEmptyForced)->Name("Audio/AdvanceEmptyForced/Peer");
