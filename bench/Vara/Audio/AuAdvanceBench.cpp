// The game's sound step of a frame in which nothing happens: the audio
// context's Advance with every queue empty (the engine's two audio-to-game
// queues, the band manager's notes, the debug console's captured lines, no
// map for the rays) against an empty frame, the floor: the two pops of the
// empty queues that any frame of the engine's user must make. The engine
// runs on the null sink, its frames only when woken, so nothing arrives.

#include <benchmark/benchmark.h>

#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuMessage.h"
#include "Engine/Audio/AuModules.h"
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

}  // namespace

BENCHMARK(AdvanceEmptyOwn)->Name("Audio/AdvanceEmpty/Vl");
BENCHMARK(AdvanceEmptyPeer)->Name("Audio/AdvanceEmpty/Peer");
