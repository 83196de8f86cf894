// Audio scripts and emitters against their floors: syncing and updating 2000
// emitters per frame against a plain loop that copies the same blocks and
// measures the same distances; a handler making 10 built-in calls against
// the same 10 calls made directly. Each Vl/Peer pair gets its ratio printed
// after the run (below 1: ours is faster).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Core/Platform/Common/Thread.h"
#include "Engine/Audio/AuCache.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuEmitter.h"
#include "Engine/Audio/AuSchemas.h"
#include "Engine/Audio/AuScript.h"
#include "Engine/Audio/AuScriptData.h"
#include "Engine/Audio/AuScriptFunctions.h"
#include "Engine/Audio/AuThreads.h"
#include "Services/Packfile/Packfile.h"
#include "Services/Script/ScriptContext.h"
#include "bench/Support/BenchPlatform.h"
#include "tests/Engine/Audio/AuPackFiles.h"

namespace {

#define BENCH_CALL __attribute__((noinline))

constexpr unsigned EMITTERS = 2000;

void AudioThreadStart() {
    BenchPlatformStartup();
    AuSetAudioThread(ThreadGetCurrentId());
    AuTimeReset();
}

// ---- Emitters ----

void EmittersUpdateVl(benchmark::State& state) {
    AudioThreadStart();
    std::vector<Audio::CEmitter*> emitters;
    for (unsigned i = 0; i < EMITTERS; ++i)
        emitters.push_back(Audio::AudioCreateEmitter(nullptr, true));
    float t = 0.0f;
    for (auto _ : state) {
        t += 0.01f;
        for (unsigned i = 0; i < EMITTERS; ++i)
            emitters[i]->SetPosition(AuVec3{t, static_cast<float>(i), 1.0f});
        AuTimeUpdate();
        Audio::AuEmittersUpdate();
    }
    for (Audio::CEmitter* e : emitters)
        e->Release();
    Audio::AuEmittersUpdate();
    AuResetThreads();
}

// What an emitter's frame cannot do without: the game's block written, then
// copied to the audio side, and the distances to listener and focus.
struct FloorEmitter {
    float gamePosition[3];
    float gameBounds[4];
    uint32_t gameActive;
    float position[3];
    float bounds[4];
    uint32_t active;
    float listenerDistance;
    float focusDistance;
};

BENCH_CALL void FloorFrame(FloorEmitter* emitters, float t) {
    for (unsigned i = 0; i < EMITTERS; ++i) {
        FloorEmitter& e = emitters[i];
        e.gamePosition[0] = t;
        e.gamePosition[1] = static_cast<float>(i);
        e.gamePosition[2] = 1.0f;
    }
    for (unsigned i = 0; i < EMITTERS; ++i) {
        FloorEmitter& e = emitters[i];
        std::memcpy(e.position, e.gamePosition, sizeof e.position);
        std::memcpy(e.bounds, e.gameBounds, sizeof e.bounds);
        e.active = e.gameActive;
        e.listenerDistance = std::sqrt(e.position[0] * e.position[0] + e.position[1] * e.position[1] +
                                       e.position[2] * e.position[2]);
        e.focusDistance = e.listenerDistance;
    }
}

void EmittersUpdatePeer(benchmark::State& state) {
    std::vector<FloorEmitter> emitters(EMITTERS);
    float t = 0.0f;
    for (auto _ : state) {
        t += 0.01f;
        FloorFrame(emitters.data(), t);
        benchmark::DoNotOptimize(emitters.data());
    }
}

// ---- Handlers ----

// A script of one handler whose code makes ten built-in calls.
std::vector<uint8_t> HandlerCode() {
    std::vector<uint8_t> code;
    auto push = [&code](float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        code.insert(code.end(), {SOP_PUSH4, SCRIPT_TYPE_FLOAT});
        for (int i = 0; i < 4; ++i)
            code.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    };
    auto call = [&code](const char16_t* name) {
        const int index = AuScriptFunctionIndex(name);
        code.insert(code.end(), {SOP_CALL, static_cast<uint8_t>(index), static_cast<uint8_t>(index >> 8)});
    };
    for (int i = 0; i < 5; ++i) {
        push(2.0f);
        push(3.0f);
        call(u"MathMax");
        code.push_back(SOP_POP);
        push(-6.0f);
        call(u"MathDbToRatio");
        code.push_back(SOP_POP);
    }
    return code;
}

void HandlerCallsVl(benchmark::State& state) {
    AudioThreadStart();
    Audio::ContextGet().m_running.store(true, std::memory_order_release);
    AudioCacheStartup();
    std::vector<uint8_t> code = HandlerCode();
    HandlerData handler{};
    handler.name = Token64("bench");
    handler.byteCode = {static_cast<uint32_t>(code.size()), code.data()};
    ScriptFileData record{};
    record.volume = 1.0f;
    record.handler = {1, &handler};
    const std::vector<uint8_t> file = AuTest::WriteScript(record);
    Audio::CScript* script = Audio::CScript::Create();
    script->InitFromBuffer(file.data(), static_cast<uint32_t>(file.size()), nullptr);
    Audio::AuScriptsUpdate();
    for (auto _ : state) {
        script->Update();  // a new update: the handler allowance starts again
        benchmark::DoNotOptimize(script->RunHandlerByName(Token64("bench")));
    }
    script->Release();
    Audio::AuScriptsShutdown();
    AudioCacheFlush();
    Audio::ContextGet().m_running.store(false, std::memory_order_release);
    AuResetThreads();
}

BENCH_CALL float DirectMax(float a, float b) { return a > b ? a : b; }
BENCH_CALL float DirectDbToRatio(float db) { return AuDbToLinear(db); }

void HandlerCallsPeer(benchmark::State& state) {
    float a = 2.0f;
    float b = 3.0f;
    float db = -6.0f;
    for (auto _ : state) {
        float sum = 0.0f;
        for (int i = 0; i < 5; ++i) {
            benchmark::DoNotOptimize(a);
            benchmark::DoNotOptimize(db);
            sum += DirectMax(a, b);
            sum += DirectDbToRatio(db);
        }
        benchmark::DoNotOptimize(sum);
    }
}

}  // namespace

BENCHMARK(EmittersUpdateVl)->Name("Emitters2000/Vl");
BENCHMARK(EmittersUpdatePeer)->Name("Emitters2000/Peer");
BENCHMARK(HandlerCallsVl)->Name("HandlerTenCalls/Vl");
BENCHMARK(HandlerCallsPeer)->Name("HandlerTenCalls/Peer");
