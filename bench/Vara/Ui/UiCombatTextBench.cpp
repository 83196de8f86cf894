// One hit of the combat tracker on the Wolf made into a rising number and
// placed over it: the floater manager's combat text, with the live
// floaters at their cap (each new one ends the oldest), against a bare
// frame made, placed and destroyed in the same parent (floor: what any
// floater's frame costs). The ratio is the combat text's own work: its
// type, its text, its live list and its placement.
// Each Vl/Peer pair gets its ratio printed after the run (below 1: ours is faster).

#include <benchmark/benchmark.h>

#include <cmath>

#include "Core/Common/Prop.h"
#include "Core/Common/Random.h"
#include "Engine/Frame/FrameInt.h"
#include "Vara/Ui/Services/CombatTracker/CombatTracker.h"
#include "Vara/Ui/Widgets/AgentStatus/AsCombatEventManager.h"
#include "Vara/Ui/Widgets/AgentStatus/AsController.h"
#include "Vara/Ui/Widgets/AgentStatus/AsEnv.h"
#include "Vara/Ui/Widgets/AgentStatus/AsFloaterManager.h"
#include "bench/Engine/Frame/FrameBenchSystem.h"

namespace {

using namespace Ui::AgentStatus;

constexpr auto TEXT_BENCH_TREE = static_cast<FrameBenchTree>(0x4354);
constexpr auto BARE_BENCH_TREE = static_cast<FrameBenchTree>(0x4355);
constexpr uint32_t HERO = 50, WOLF = 51;

// The hero and the Wolf 400 units before a camera that looks along +y.
class CBenchWorld final : public IAsEnv {
public:
    bool Facts(uint32_t agentId, AsAgentFacts* out) override {
        if (agentId != HERO && agentId != WOLF)
            return false;
        *out = AsAgentFacts{};
        out->id = agentId;
        out->hasCharacter = true;
        out->attitude = agentId == WOLF ? AS_ATTITUDE_HOSTILE : AS_ATTITUDE_FRIENDLY;
        Place(agentId, &out->position, &out->height);
        out->hasHealth = true;
        out->health = out->shownHealth = 0.8f;
        return true;
    }
    // Where an agent stands, as the game's world answers it without the
    // rest of its facts.
    bool Place(uint32_t agentId, Coord3f* position, float* height) override {
        if (agentId != HERO && agentId != WOLF)
            return false;
        *position = agentId == WOLF ? Coord3f{-100, 400, 0} : Coord3f{0, 0, 0};
        *height = 100;
        return true;
    }
    void Agents(TArray<uint32_t>* out) override { out->Clear(); }
    uint32_t ControlledAgent() override { return HERO; }
    bool Project(const Coord3f& p, Coord2f* screen, float* depth) override {
        *depth = p.y + 1000;
        *screen = Coord2f{p.x / (*depth * 0.8f), -(p.z + 150) / (*depth * 0.55f)};
        return true;
    }
};

CBenchWorld s_world;
PropContext* s_props = nullptr;
RandomContext s_random{};

void StartWorld() {
    // Benchmarks run before this one may have put their own context in
    // place: the world's is set again on every run.
    if (s_props) {
        PropContextSet(s_props);
        return;
    }
    s_props = PropContextCreate(0);
    PropContextSet(s_props);
    // The numbers' spread draws from the thread's state.
    RandomMinStdInit(&s_random.minStd, 1);
    RandomMwcInit(&s_random.mwc, 0x1F123BB5, 0x159A55E5);
    s_props->slots[PROP_SLOT_RANDOM] = &s_random;
    AsSetEnv(&s_world);
    AsControllerGet()->Initialize();
}

AsCombatInput Hit(uint32_t n) {
    AsCombatInput in;
    in.kind = Ui::COMBAT_TRACKER_EVENT_TYPE_HEALTH_ADJUSTMENT;
    in.source = HERO;
    in.target = WOLF;
    in.health = -1.0f - static_cast<float>(n % 500);
    return in;
}

const Rect2f SCREEN{0, 0, 1024, 768};

// What the start of a frame's update does with the frames destroyed since
// the last one: their records go back to the pool. In play that happens
// every frame; without it both loops would grow the pool (and fault in new
// pages) for as long as they run.
constexpr uint32_t EVENTS_PER_FRAME = 16;
void EndOfFrame(uint32_t n) {
    if (n % EVENTS_PER_FRAME == 0) {
        FrameTableFreeReleased();
        FrameFreeDeadRecords();
    }
}

void CombatText(benchmark::State& state) {
    FrameBenchDevice();
    StartWorld();
    static uint32_t manager = 0;
    if (FrameBenchUseTree(TEXT_BENCH_TREE)) {
        manager = FrameCreate(FrameGetRootId(), 0, 20, AsFloaterManagerProc, nullptr);
        FrameSetPosSize(manager, Coord2f{0, 0}, Coord2f{1024, 768});
        FrameUpdate(0, 0, 0);
    }
    auto* text = static_cast<CAsCombatEventManager*>(
        static_cast<CAsFloaterManager*>(FrameGetInstance(manager))->GetSubManager(AS_FLOATER_COMBAT_TEXT));
    uint32_t n = 0;
    for (auto _ : state) {
        const uint32_t floater = text->OnCombatEvent(Hit(n++));
        text->PlaceChild(floater, SCREEN);
        benchmark::DoNotOptimize(floater);
        EndOfFrame(n);
    }
    state.counters["live"] = static_cast<double>(text->LiveCount());
}

void BareFrame(benchmark::State& state) {
    FrameBenchDevice();
    static uint32_t parent = 0;
    static uint32_t frames[AS_COMBAT_EVENT_MAX_LIVE] = {};
    if (FrameBenchUseTree(BARE_BENCH_TREE)) {
        parent = FrameCreate(FrameGetRootId(), 0, 20, FrameDefaultProc, nullptr);
        FrameSetPosSize(parent, Coord2f{0, 0}, Coord2f{1024, 768});
        for (uint32_t& frame : frames)
            frame = 0;
        FrameUpdate(0, 0, 0);
    }
    uint32_t n = 0;
    for (auto _ : state) {
        // As many live as the combat text keeps: the oldest makes way.
        uint32_t& slot = frames[n % AS_COMBAT_EVENT_MAX_LIVE];
        if (slot)
            FrameDestroy(slot);
        slot = FrameCreate(parent, 0, 100001 + n % 100000, FrameDefaultProc, nullptr);
        FrameSetPosSize(slot, Coord2f{static_cast<float>(n % 900), 300}, Coord2f{60, 24});
        ++n;
        benchmark::DoNotOptimize(slot);
        EndOfFrame(n);
    }
}

}  // namespace

BENCHMARK(CombatText)->Name("Ui/CombatTextFloater/Vl");
BENCHMARK(BareFrame)->Name("Ui/CombatTextFloater/Peer");
