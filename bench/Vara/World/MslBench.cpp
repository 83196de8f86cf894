// Where 2,000 missiles are a frame's time after their last step, asked of
// each missile's motion as the views ask it every frame, against a plain
// loop over a std::vector of the same flights that evaluates the same
// closed forms (arc, straight line, orbit) itself.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "Vara/World/Missile/MslCliMotion.h"
#include "bench/Vara/World/WldBenchContext.h"

namespace {

using MissileClient::CMissileMotion;
using MissileClient::MISSILE_MOTION_ARC;
using MissileClient::MISSILE_MOTION_DIRECT;
using MissileClient::MISSILE_MOTION_ORBIT;

// Times the evaluation of many flights at a moment after their last step, once through
// CMissileMotion and once from plain numbers. CFlights launches the motions and copies each one's
// state into a PlainFlight at the same index, so both loops start from equal values. Both also
// step t in the same way, which keeps their work comparable.
constexpr unsigned MISSILES = 2000;

// A flight's state at its last step. The centre, radius, omega and phase are read only for orbits,
// and phase is a time in seconds, not an angle.
struct PlainFlight {
    uint32_t kind;
    float x, y, z;
    float vx, vy, vz;
    float cx, cy, radius, omega, phase;
};

struct CFlights {
    std::vector<std::unique_ptr<CMissileMotion>> motions;
    std::vector<PlainFlight> plain;
    CFlights() {
        const CBenchUseContext use(WldBenchContext());
        std::mt19937 random(11);
        const uint32_t kinds[] = {MISSILE_MOTION_ARC, MISSILE_MOTION_DIRECT, MISSILE_MOTION_ORBIT};
        for (unsigned i = 0; i < MISSILES; ++i) {
            const SectionPoint from{float(random() % 4000), float(random() % 4000), -float(random() % 300), 0};
            const SectionPoint to{float(random() % 4000), float(random() % 4000), -float(random() % 300), 0};
            // The kinds take turns, so each makes up about a third of the flights and the branch
            // on kind changes from one to the next.
            const uint32_t kind = kinds[i % 3];
            auto motion = std::make_unique<CMissileMotion>(from, 0, 0);
            if (!motion->LaunchAtPoint(kind, to, 300.0f + float(random() % 900), 0, 0,
                                       kind == MISSILE_MOTION_ORBIT ? 50.0f + float(random() % 200) : 0.0f))
                std::abort();
            const SectionPoint& p = motion->GetCurrPoint();
            const Coord3f& v = motion->GetLocalVelocity();
            const SectionPoint c = motion->OrbitCenter();
            // Read back from the motion after launch rather than from the launch arguments, so the
            // plain loop uses what the motion really holds.
            plain.push_back({motion->GetMotion(), p.x, p.y, p.z, v.x, v.y, v.z, c.x, c.y, motion->GetRadius(),
                             motion->OrbitOmega(),
                             float(motion->GetLastStepTime() - motion->GetStartTime()) / 1000.0f});
            // Comes last because the values above are read through motion, which is null once
            // moved from.
            motions.push_back(std::move(motion));
        }
    }
};

CFlights& Flights() {
    // Built on the first call and shared by both benchmarks, so the launches are paid for once.
    static CFlights flights;
    return flights;
}

void PositionsOwn(benchmark::State& state) {
    const CBenchUseContext use(WldBenchContext());
    const std::vector<std::unique_ptr<CMissileMotion>>& motions = Flights().motions;
    float t = 0.0f;
    for (auto _ : state) {
        // Runs 0.016, 0.032 and so on to 0.464, then back to 0: a cycle of 30 values, which keeps
        // the result from being a constant.
        t = t < 0.45f ? t + 0.016f : 0.0f;
        float sum = 0.0f;
        for (const auto& motion : motions) {
            const SectionPoint p = motion->PositionAt(t);
            sum += p.x + p.y + p.z;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * MISSILES);
}

void PositionsPlain(benchmark::State& state) {
    const std::vector<PlainFlight>& plain = Flights().plain;
    float t = 0.0f;
    for (auto _ : state) {
        t = t < 0.45f ? t + 0.016f : 0.0f;
        float sum = 0.0f;
        for (const PlainFlight& f : plain) {
            float x, y, z;
            if (f.kind == MISSILE_MOTION_ORBIT) {
                // Phase is the time already flown at the last step, so at t = 0 the angle is the
                // one reached there.
                const float theta = f.omega * (f.phase + t);
                x = f.cx + f.radius * std::cos(theta);
                y = f.cy + f.radius * std::sin(theta);
                z = f.z + f.vz * t;
            } else {
                x = f.x + f.vx * t;
                y = f.y + f.vy * t;
                // Arc and straight flights differ only in the squared term on z; at t = 0.1 it
                // adds 1.929.
                z = f.z + f.vz * t + (f.kind == MISSILE_MOTION_ARC ? 192.9f * t * t : 0.0f);
            }
            sum += x + y + z;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * MISSILES);
}

}  // namespace

BENCHMARK(PositionsOwn)->Name("MissilePositionAt/VsClosedFormLoop/Vl");
BENCHMARK(PositionsPlain)->Name("MissilePositionAt/VsClosedFormLoop/Peer");
