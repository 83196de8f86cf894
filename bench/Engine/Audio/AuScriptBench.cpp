// Audio scripts and emitters against their floors. Syncing and updating 2000
// emitters per frame: against a plain loop over plain structs that does what
// an emitter's frame cannot do without (the game's write and the four reads
// of its block under striped std::mutex locks, the fade, the distances, one
// sub-emitter's velocity, occlusion glide and scan gate), and against a bare
// copy of the blocks. A handler making 10 built-in calls: against a plain
// switch loop that decodes the same bytecode onto a typed byte stack and
// reaches the built-ins through a table, against that loop with the rules a
// handler run must keep besides (HandlerTenCallsForced), and against the same
// 10 calls made directly. Each Vl/Peer pair gets its ratio printed after the run (below 1:
// ours is faster).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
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

// Thousands of emitters coming and going at once (a crowd streamed in, a
// map left): each made, its first frame attaching its sub-emitter's
// occlusion scanner (which borrows the state of a near neighbour), then all
// released. The time per emitter must stay flat as the crowd grows: the
// complexity fit printed after the run reads O(N), not O(N^2).
void EmittersAttachRelease(benchmark::State& state) {
    AudioThreadStart();
    const unsigned count = static_cast<unsigned>(state.range(0));
    std::vector<Audio::CEmitter*> emitters(count);
    for (auto _ : state) {
        for (unsigned i = 0; i < count; ++i) {
            emitters[i] = Audio::AudioCreateEmitter(nullptr, true);
            const float x = static_cast<float>(i % 64) * 3.0f, y = static_cast<float>(i / 64) * 3.0f;
            emitters[i]->SetPosition(AuVec3{x, y, 1.0f});
        }
        Audio::AuEmittersUpdate();
        for (Audio::CEmitter* e : emitters)
            e->Release();
        Audio::AuEmittersUpdate();
    }
    state.SetComplexityN(state.range(0));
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

// The same frame as a plain loop: the work the emitters' rules leave, with
// nothing of our own in between.
struct alignas(64) FloorLock {
    std::mutex lock;
};
FloorLock s_floorLocks[Audio::EMITTER_LOCKS];

struct FloorRamp {
    float start = 0.0f;
    float current = 0.0f;
    float target = 0.0f;
    float elapsed = 0.0f;
    float duration = 0.0f;
    void Start(float to, float seconds) {
        start = current;
        target = to;
        elapsed = 0.0f;
        duration = seconds;
    }
    void Advance(float dt) {
        elapsed = std::fmin(elapsed + dt, duration);
        current = duration > 0.0f ? start + (target - start) * (elapsed / duration) : target;
    }
};

struct FloorSub {
    float position[3];
    float previous[3];
    float velocity[3];
    float previousTime;
    float focusDistance;
    float scanTarget[3];
    float scanSize;
    FloorRamp occlusion;
    float scanElapsed;
};

struct FloorLockedEmitter {
    unsigned lock;
    uint32_t gameActive;
    float gameBounds[4];
    float gamePosition[3];
    uint32_t gameVector[3];
    uint32_t active;
    float bounds[4];
    float position[3];
    uint32_t vector[3];
    FloorRamp fader;
    float listenerDistance;
    float focusDistance;
    FloorSub sub;
};

float FloorDistance(const float* a, const float* b) {
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

void FloorSubUpdate(FloorSub& s, const float* focus, float now, float dt) {
    s.focusDistance = FloorDistance(focus, s.position);
    const float step = now - s.previousTime;
    if (step > 0.0f) {
        const float speed = FloorDistance(s.position, s.previous) / step;
        if (speed < 500.0f)
            for (int k = 0; k < 3; ++k)
                s.velocity[k] = (s.position[k] - s.previous[k]) / step;
    }
    std::memcpy(s.previous, s.position, sizeof s.previous);
    s.previousTime = now;
    // The occlusion's height term, gliding over 0.2 s when it changes.
    const float gap = std::fabs(focus[2] - (s.scanTarget[2] - 2.5f));
    const float target = gap <= 1.0f ? 0.0f : gap >= 5.0f ? 0.95f : (gap - 1.0f) * 0.2375f;
    if (target != s.occlusion.target)
        s.occlusion.Start(target, 0.2f);
    s.occlusion.Advance(dt);
    s.scanElapsed += dt;
}

BENCH_CALL void FloorLockedFrame(FloorLockedEmitter* emitters, float t, float now, unsigned* cursor) {
    constexpr float dt = 0.01f;
    const float listener[3] = {0.0f, 0.0f, 0.0f};
    const float focus[3] = {0.0f, 0.0f, 0.0f};
    for (unsigned i = 0; i < EMITTERS; ++i) {
        FloorLockedEmitter& e = emitters[i];
        std::lock_guard<std::mutex> hold(s_floorLocks[e.lock].lock);
        e.gamePosition[0] = t;
        e.gamePosition[1] = static_cast<float>(i);
        e.gamePosition[2] = 1.0f;
    }
    for (unsigned i = 0; i < EMITTERS; ++i) {
        FloorLockedEmitter& e = emitters[i];
        std::mutex& lock = s_floorLocks[e.lock].lock;
        lock.lock();
        const uint32_t active = e.gameActive;
        lock.unlock();
        if (active != e.active) {
            e.active = active;
            e.fader.Start(active ? 1.0f : 0.0f, 0.5f);
        }
        lock.lock();
        std::memcpy(e.position, e.gamePosition, sizeof e.position);
        lock.unlock();
        lock.lock();
        std::memcpy(e.bounds, e.gameBounds, sizeof e.bounds);
        lock.unlock();
        lock.lock();
        std::memcpy(e.vector, e.gameVector, sizeof e.vector);
        lock.unlock();
        e.fader.Advance(dt);
        e.listenerDistance = FloorDistance(listener, e.position);
        e.focusDistance = FloorDistance(focus, e.position);
        FloorSub& s = e.sub;
        std::memcpy(s.position, e.position, sizeof s.position);
        const bool noCentre = e.bounds[0] == 0.0f && e.bounds[1] == 0.0f && e.bounds[2] == 0.0f;
        std::memcpy(s.scanTarget, noCentre ? e.position : e.bounds, sizeof s.scanTarget);
        s.scanSize = e.bounds[3];
        FloorSubUpdate(s, focus, now, dt);
    }
    // The scan round: on from where the last frame stopped, at most 7 rays.
    unsigned issued = 0;
    for (unsigned visited = 0; visited < EMITTERS && issued < 7; ++visited) {
        const FloorSub& s = emitters[*cursor].sub;
        *cursor = (*cursor + 1) % EMITTERS;
        const float d = s.focusDistance;
        if (d < 3.0f || d > 250.0f)
            continue;
        if (s.scanElapsed >= 1.0f + 29.0f * (d - 3.0f) / 247.0f)
            ++issued;
    }
}

void EmittersLockedPeer(benchmark::State& state) {
    std::vector<FloorLockedEmitter> emitters(EMITTERS);
    for (unsigned i = 0; i < EMITTERS; ++i)
        emitters[i].lock = i & (Audio::EMITTER_LOCKS - 1);
    float t = 0.0f;
    unsigned cursor = 0;
    for (auto _ : state) {
        t += 0.01f;
        FloorLockedFrame(emitters.data(), t, t, &cursor);
        benchmark::DoNotOptimize(emitters.data());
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
    unsigned runs = 0;
    for (auto _ : state) {
        // An update now and then gives the allowance of runs per update back.
        if (++runs == Audio::SCRIPT_HANDLER_RUNS_PER_UPDATE / 2) {
            runs = 0;
            script->Update();
        }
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

// The handler as a plain switch loop: the same bytecode decoded instruction
// by instruction onto a byte stack of typed values (room and argument types
// checked), the built-ins reached through a table by index.
struct FloorMachine {
    uint8_t stack[SCRIPT_STACK_BYTES];
    unsigned bytes = 0;
    bool failed = false;

    void PushFloat(float value) {
        if (bytes + 5 >= SCRIPT_STACK_BYTES) {
            failed = true;
            return;
        }
        std::memcpy(stack + bytes, &value, 4);
        stack[bytes + 4] = SCRIPT_TYPE_FLOAT;
        bytes += 5;
    }
    float PopFloat() {
        if (bytes < 5 || stack[bytes - 1] != SCRIPT_TYPE_FLOAT) {
            failed = true;
            return 0.0f;
        }
        bytes -= 5;
        float value;
        std::memcpy(&value, stack + bytes, 4);
        return value;
    }
};

using FloorFunction = void (*)(FloorMachine*);

void FloorMax(FloorMachine* m) {
    const float b = m->PopFloat();
    const float a = m->PopFloat();
    m->PushFloat(DirectMax(a, b));
}

void FloorDbToRatio(FloorMachine* m) { m->PushFloat(DirectDbToRatio(m->PopFloat())); }

BENCH_CALL bool FloorRun(FloorMachine* m, const std::vector<FloorFunction>& table, const uint8_t* code,
                         unsigned length) {
    for (unsigned at = 0; at < length && !m->failed;) {
        switch (code[at]) {
            case SOP_PUSH4:
                if (code[at + 1] == SCRIPT_TYPE_FLOAT) {
                    float value;
                    std::memcpy(&value, code + at + 2, 4);
                    m->PushFloat(value);
                } else {
                    m->failed = true;
                }
                at += 6;
                break;
            case SOP_POP: {
                const unsigned size = m->bytes ? SCRIPT_PAYLOAD_SIZES[m->stack[m->bytes - 1] & 3] + 1u : 0u;
                if (!size)
                    m->failed = true;
                m->bytes -= size;
                at += 1;
                break;
            }
            case SOP_CALL: {
                const unsigned index = code[at + 1] | unsigned{code[at + 2]} << 8;
                if (index >= table.size() || !table[index])
                    m->failed = true;
                else
                    table[index](m);
                at += 3;
                break;
            }
            default: m->failed = true; break;
        }
    }
    return !m->failed;
}

void HandlerCallsLoopPeer(benchmark::State& state) {
    const std::vector<uint8_t> code = HandlerCode();
    std::vector<FloorFunction> table(static_cast<size_t>(AuScriptFunctionIndex(u"MathMax")) + 1);
    table.resize(std::max(table.size(), static_cast<size_t>(AuScriptFunctionIndex(u"MathDbToRatio")) + 1));
    table[static_cast<size_t>(AuScriptFunctionIndex(u"MathMax"))] = FloorMax;
    table[static_cast<size_t>(AuScriptFunctionIndex(u"MathDbToRatio"))] = FloorDbToRatio;
    FloorMachine machine;
    for (auto _ : state) {
        machine.bytes = 0;
        benchmark::DoNotOptimize(FloorRun(&machine, table, code.data(), static_cast<unsigned>(code.size())));
    }
}

// The same switch loop with what a handler run must do besides: the handler
// found by name (binary search of the script's sorted handlers), its name on
// the handler-name stack, the nesting and per-update run limits, and the
// machine's own run rules (call depth and variable frame, the step limit,
// each instruction's length checked against the end of the block, the error
// state checked after each one).
struct ForcedHandler {
    uint64_t name;
    const uint8_t* code;
    unsigned length;
};

struct ForcedHost {
    std::vector<ForcedHandler> handlers;  // sorted by name
    std::vector<uint64_t> names;
    unsigned handlerDepth = 0;
    unsigned runs = 0;
    unsigned machineDepth = 0;
    unsigned frameBase = 0;
    unsigned frameUsed = 0;
};

BENCH_CALL bool ForcedLoop(FloorMachine* m, const std::vector<FloorFunction>& table, const uint8_t* code,
                           unsigned length) {
    unsigned steps = 0;
    for (unsigned at = 0;;) {
        if (++steps >= SCRIPT_MAX_STEPS) {
            m->failed = true;
            break;
        }
        if (at >= length)
            break;
        // Each case checks its own (constant) length against the end.
        const unsigned room = length - at;
        switch (code[at]) {
            case SOP_PUSH4:
                if (room < 6 || code[at + 1] != SCRIPT_TYPE_FLOAT) {
                    m->failed = true;
                } else {
                    float value;
                    std::memcpy(&value, code + at + 2, 4);
                    m->PushFloat(value);
                }
                at += 6;
                break;
            case SOP_POP: {
                const unsigned size = m->bytes ? SCRIPT_PAYLOAD_SIZES[m->stack[m->bytes - 1] & 3] + 1u : 0u;
                if (!size)
                    m->failed = true;
                m->bytes -= size;
                at += 1;
                break;
            }
            case SOP_CALL: {
                const unsigned index = room < 3 ? ~0u : code[at + 1] | unsigned{code[at + 2]} << 8;
                if (index >= table.size() || !table[index])
                    m->failed = true;
                else
                    table[index](m);
                at += 3;
                break;
            }
            default: m->failed = true; break;
        }
        if (m->failed)
            break;
    }
    return !m->failed;
}

BENCH_CALL bool ForcedRun(ForcedHost* host, FloorMachine* m, const std::vector<FloorFunction>& table, uint64_t name) {
    size_t low = 0;
    size_t high = host->handlers.size();
    while (low < high) {
        const size_t middle = (low + high) / 2;
        if (host->handlers[middle].name < name)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == host->handlers.size() || host->handlers[low].name != name)
        return false;
    const ForcedHandler& handler = host->handlers[low];
    host->names.push_back(name);
    if (host->runs >= Audio::SCRIPT_HANDLER_RUNS_PER_UPDATE || host->handlerDepth >= Audio::SCRIPT_HANDLER_DEPTH_MAX) {
        host->names.pop_back();
        return false;
    }
    ++host->runs;
    ++host->handlerDepth;
    m->failed = ++host->machineDepth > SCRIPT_MAX_DEPTH;
    const unsigned savedUsed = host->frameUsed;
    host->frameBase += savedUsed;
    host->frameUsed = 0;
    const bool ran = !m->failed && ForcedLoop(m, table, handler.code, handler.length);
    host->frameBase -= savedUsed;
    host->frameUsed = savedUsed;
    --host->machineDepth;
    host->names.pop_back();
    --host->handlerDepth;
    return ran;
}

void HandlerCallsForcedPeer(benchmark::State& state) {
    const std::vector<uint8_t> code = HandlerCode();
    std::vector<FloorFunction> table(static_cast<size_t>(AuScriptFunctionIndex(u"MathMax")) + 1);
    table.resize(std::max(table.size(), static_cast<size_t>(AuScriptFunctionIndex(u"MathDbToRatio")) + 1));
    table[static_cast<size_t>(AuScriptFunctionIndex(u"MathMax"))] = FloorMax;
    table[static_cast<size_t>(AuScriptFunctionIndex(u"MathDbToRatio"))] = FloorDbToRatio;
    ForcedHost host;
    host.handlers.push_back(ForcedHandler{Token64("bench").Bits(), code.data(), static_cast<unsigned>(code.size())});
    host.names.reserve(Audio::SCRIPT_HANDLER_DEPTH_MAX);
    FloorMachine machine;
    for (auto _ : state) {
        if (host.runs == Audio::SCRIPT_HANDLER_RUNS_PER_UPDATE / 2)
            host.runs = 0;
        machine.bytes = 0;
        benchmark::DoNotOptimize(ForcedRun(&host, &machine, table, Token64("bench").Bits()));
    }
}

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
BENCHMARK(EmittersLockedPeer)->Name("Emitters2000/Peer");
BENCHMARK(EmittersUpdateVl)->Name("Emitters2000Copy/Vl");
BENCHMARK(EmittersUpdatePeer)->Name("Emitters2000Copy/Peer");
BENCHMARK(EmittersAttachRelease)
    ->Name("EmittersAttachRelease")
    ->RangeMultiplier(4)
    ->Range(512, 8192)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);
BENCHMARK(HandlerCallsVl)->Name("HandlerTenCalls/Vl");
BENCHMARK(HandlerCallsLoopPeer)->Name("HandlerTenCalls/Peer");
BENCHMARK(HandlerCallsVl)->Name("HandlerTenCallsForced/Vl");
BENCHMARK(HandlerCallsForcedPeer)->Name("HandlerTenCallsForced/Peer");
BENCHMARK(HandlerCallsVl)->Name("HandlerTenCallsDirect/Vl");
BENCHMARK(HandlerCallsPeer)->Name("HandlerTenCallsDirect/Peer");
