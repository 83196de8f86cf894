// A frame of the map's audio over 10,000 ambient sphere regions spread over
// the world, the listener walking a circle: the module re-queries its box
// tree only when the listener's cells change and updates the regions found
// (weights, the priority mix, the players' springs; no audio engine behind
// the hooks). The peer is the loop a program without the module would run:
// every frame, every region's box against the listener's reach, and the
// weight and the same spring for each region inside it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Engine/Map/Audio/MapAudioManager.h"

namespace {

constexpr unsigned SIDE = 100;  // 100 x 100 regions
constexpr float SPACING = 1000;
constexpr float RANGE = 3000;
constexpr unsigned FRAMES = 256;

Coord3f Centre(unsigned i) {
    return {(static_cast<float>(i % SIDE) - SIDE / 2.0f) * SPACING,
            (static_cast<float>(i / SIDE) - SIDE / 2.0f) * SPACING, -10};
}

Coord3f Listener(unsigned frame) {
    const float a = 6.2831853f * static_cast<float>(frame % FRAMES) / FRAMES;
    return {20000 * std::cos(a), 20000 * std::sin(a), -10};
}

void Frame_Vl(benchmark::State& state) {
    MapAudioManager manager(nullptr);
    for (unsigned i = 0; i < SIDE * SIDE; ++i) {
        MapAudioRegionDesc desc;
        desc.type = MAP_AUDIO_SPHERE_AMBIENT;
        desc.overrideMode = i % 2;
        desc.ambientScript = u"amb.scr";
        desc.priority = static_cast<int32_t>(i % 7);
        desc.position = Centre(i);
        desc.radius = 300;
        desc.fadeBand = 400;
        desc.verticalFadeScale = 1;
        manager.AddRegion(desc, i + 1);
    }
    unsigned frame = 0;
    for (auto _ : state) {
        const Coord3f at = Listener(frame++);
        manager.Advance(0.033f, at, {1, 0, 0}, {0, 0, -1}, RANGE, at);
        benchmark::DoNotOptimize(manager.ActiveRegions().Count());
    }
}

struct PeerRegion {
    Coord3f centre;
    float current, velocity;
};

void Frame_Peer(benchmark::State& state) {
    std::vector<PeerRegion> regions(SIDE * SIDE);
    for (unsigned i = 0; i < SIDE * SIDE; ++i)
        regions[i] = {Centre(i), 0, 0};
    unsigned frame = 0;
    for (auto _ : state) {
        const Coord3f at = Listener(frame++);
        float global = 1;
        for (PeerRegion& r : regions) {
            const float reach = 300 + 400;
            if (std::fabs(r.centre.x - at.x) > RANGE + reach || std::fabs(r.centre.y - at.y) > RANGE + reach)
                continue;
            const float dx = at.x - r.centre.x, dy = at.y - r.centre.y, dz = at.z - r.centre.z;
            const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
            const float w = d < 300 ? 1.0f : (d < 700 ? 1 - (d - 300) / 400 : 0.0f);
            global -= w * global;
            const float x = 4 * 0.033f, k = 1 / (1 + x + x * x / 2 + x * x * x / 6);
            const float change = r.current - w, temp = (r.velocity + 4 * change) * 0.033f;
            r.velocity = (r.velocity - 4 * temp) * k;
            r.current = w + (change + temp) * k;
        }
        benchmark::DoNotOptimize(global);
    }
}

}  // namespace

BENCHMARK(Frame_Vl)->Name("MapAudio/Frame/Vl");
BENCHMARK(Frame_Peer)->Name("MapAudio/Frame/Peer");
