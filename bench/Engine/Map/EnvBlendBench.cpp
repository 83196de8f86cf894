// One frame of the environment blend: ten overlapping zones with every
// category of their own, through the grid, the resolves and the five targets
// (hooks empty), against what a program without blending would do: a plain
// copy of the global environment's records into the frame's state. The
// floor pair does what the blend forces, written plainly over flat float
// records: each zone's sphere weight, its day and night records blended by
// the time of day, the weighted sums of every category's 160 values, the
// division by the total and the light rig's three directions.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Env/EnvTargets.h"
#include "Engine/Map/Shape/MapShape.h"

namespace {

constexpr unsigned ZONES = 10;
constexpr uint32_t ALL = ENV_DATA_EFFECT | ENV_DATA_HAZE | ENV_DATA_LIGHTING | ENV_DATA_LIGHTING_CHAR |
                         ENV_DATA_WATER | ENV_DATA_WIND;

void Fill(EnvEnvironment* env, float f) {
    for (unsigned g = 0; g < ENV_GROUPS; ++g) {
        EnvHaze haze = {};
        haze.distRange[0] = 100 * f, haze.distRange[1] = 9000 + f;
        haze.nearColor = {0.2f, 0.3f, 0.4f, 1};
        env->SetHaze(g, haze);
        EnvLighting lighting = {};
        for (unsigned i = 0; i < 3; ++i) {
            lighting.present[i] = 1;
            lighting.colors[i] = {0.5f, 0.5f, 0.5f, 1};
            lighting.intensities[i] = f;
            lighting.elevations[i] = 10 * f;
        }
        env->SetLighting(g, lighting);
        EnvEffect effect = {};
        effect.saturation = f;
        env->SetEffect(g, effect);
        EnvWater water = {};
        water.patternTile = f;
        env->SetWater(g, water);
        env->SetWind(g, {f, 0, 1, 0.5f, 2, 0.1f, 3});
    }
}

struct CBlendWorld {
    EnvContext context;
    CBlendWorld() {
        Fill(context.Global(), 1);
        for (unsigned z = 0; z < ZONES; ++z) {
            EnvEnvironment* env = context.CreateEnvironment(z + 1, ENV_ZONE_SHAPE);
            env->AddFlags(ALL);
            Fill(env, 2.0f + static_cast<float>(z));
            env->SetShape(MemNew<CMapShapeSphere>(MemCategoryGetMapAssets(), Coord3f{0, 0, 0}, 0.1f, 1000.0f));
        }
        context.SetTimeOfDay(0.6f);
    }
};

void Blend_Vl(benchmark::State& state) {
    CBlendWorld world;
    for (auto _ : state) {
        world.context.Update(0.016f, {10, 10, -100}, {1, 0, 0}, {10, 10, 0});
        benchmark::DoNotOptimize(world.context.GetFogDistance(-100));
    }
}

struct CFrameCopy {
    EnvEffect effect;
    EnvHaze haze;
    EnvLighting lighting;
    EnvCharLighting charLighting;
    EnvWater water;
    EnvWind wind;
    EnvEyeAdaptation eye;
};

void Blend_Peer(benchmark::State& state) {
    CBlendWorld world;
    const EnvEnvironment& g = *world.context.Global();
    CFrameCopy frame;
    for (auto _ : state) {
        frame.effect = g.Effect(MAP_ENV_GROUP_DAY);
        frame.haze = g.Haze(MAP_ENV_GROUP_DAY);
        frame.lighting = g.Lighting(MAP_ENV_GROUP_DAY);
        frame.charLighting = g.CharLighting(0);
        frame.water = g.Water(MAP_ENV_GROUP_DAY);
        frame.wind = g.Wind(MAP_ENV_GROUP_DAY);
        frame.eye = g.EyeAdaptation();
        benchmark::DoNotOptimize(frame);
        benchmark::ClobberMemory();
    }
}

constexpr unsigned FLAT = 26 + 19 + 63 + 45 + 7;

void BlendFloor_Peer(benchmark::State& state) {
    struct Zone {
        float day[FLAT], night[FLAT];
        float center[3], outer;
    } zones[ZONES];
    for (unsigned z = 0; z < ZONES; ++z) {
        for (unsigned i = 0; i < FLAT; ++i) {
            zones[z].day[i] = static_cast<float>(z + i);
            zones[z].night[i] = static_cast<float>(z * i);
        }
        zones[z].center[0] = zones[z].center[1] = zones[z].center[2] = 0;
        zones[z].outer = 1000;
    }
    float sums[FLAT], out[FLAT];
    const float focus[3] = {10, 10, 0};
    const float t = 0.6f;
    for (auto _ : state) {
        float total = 0;
        for (float& s : sums)
            s = 0;
        for (const Zone& zone : zones) {
            const float dx = focus[0] - zone.center[0], dy = focus[1] - zone.center[1], dz = focus[2] - zone.center[2];
            const float d2 = dx * dx + dy * dy + dz * dz;
            if (d2 >= zone.outer * zone.outer)
                continue;
            const float w = std::min(1.0f, (zone.outer * zone.outer - d2) / (zone.outer * zone.outer - 0.01f));
            for (unsigned i = 0; i < FLAT; ++i)
                sums[i] += (zone.day[i] * t + zone.night[i] * (1 - t)) * w;
            total += w;
        }
        for (unsigned i = 0; i < FLAT; ++i)
            out[i] = sums[i] / total;
        float rig[3][3];
        for (unsigned l = 0; l < 3; ++l) {
            const float az = out[46 + l] * 0.01745329f, el = out[54 + l] * 0.01745329f;
            rig[l][0] = std::cos(el) * std::cos(az);
            rig[l][1] = std::cos(el) * std::sin(az);
            rig[l][2] = std::sin(el);
        }
        benchmark::DoNotOptimize(out);
        benchmark::DoNotOptimize(rig);
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(Blend_Vl)->Name("EnvBlend/TenZonesVsFloor/Vl");
BENCHMARK(BlendFloor_Peer)->Name("EnvBlend/TenZonesVsFloor/Peer");
BENCHMARK(Blend_Vl)->Name("EnvBlend/TenZones/Vl");
BENCHMARK(Blend_Peer)->Name("EnvBlend/TenZones/Peer");
