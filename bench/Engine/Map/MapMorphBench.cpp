// A morph-region frame: 100 sources, each a row of 90 splats from near the
// focus out to 3000 units (some crossing the texture's edges), built into the
// splat arrays and handed to a draw hook that only reads them, against the
// plain loop a user would write for the same splats: the same steps, the
// same distance, facing and height fades and the same wrap, into reserved
// std::vectors.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/MapMorphRegion.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

// Times the region's own Update against a hand-written rebuild of the same splats. Both benchmarks
// go through World(), which on first use starts the test platform, installs stub draw hooks and
// creates the sources, so this setup stays outside the timed loops. Update reaches the sources
// through the region, while the plain loop reads the end points, radius and strength straight from
// the kept pointers.
constexpr int SOURCES = 100;
constexpr Coord3f FOCUS{3072, 3072, 0};
constexpr Coord3f VIEW{1, 0, 0};
int s_resources = 0;

struct CMorphWorld {
    std::vector<MorphSource*> sources;
    MapHooks hooks{};

    CMorphWorld() {
        TestPlatformStartup();
        hooks.deviceCaps = [] { return MORPH_CAPS_QUALITY_1 | 2u; };
        // Any non-null pointer will do as the resource handle, because the other stub hooks ignore
        // the one they are given.
        hooks.morphCreate = [](uint32_t, uint32_t, const uint8_t*, uint32_t) -> void* { return &s_resources; };
        hooks.morphBegin = [](void*, uint32_t, const float*) {};
        // A vertex is five floats, so count * 5 - 1 is the last float of the last vertex. The
        // count must be at least 1, or the unsigned index wraps.
        hooks.morphDraw = [](void*, const float* vertices, unsigned count, const uint16_t* indices, unsigned) {
            benchmark::DoNotOptimize(vertices[count * 5 - 1]);
            benchmark::DoNotOptimize(indices[0]);
        };
        hooks.morphEnd = [](void*, const float*) {};
        MapHooksSet(&hooks);
        for (int i = 0; i < SOURCES; ++i) {
            const float a = static_cast<float>(i) * 0.0628f;
            MorphSource* source = MorphRegionGet().CreateSource();
            source->Set({FOCUS.x + 10 * std::cos(a), FOCUS.y + 10 * std::sin(a), 0},
                        {FOCUS.x + 3000 * std::cos(a), FOCUS.y + 3000 * std::sin(a), 40}, 24, 1);
            sources.push_back(source);
        }
    }
};

CMorphWorld& World() {
    static CMorphWorld s_world;
    return s_world;
}

void MorphSplats_Vl(benchmark::State& state) {
    World();
    for (auto _ : state) {
        MorphRegionGet().Update(0.0f, FOCUS, VIEW, true);
        benchmark::DoNotOptimize(MorphRegionGet().Vertices().Count());
    }
}

// A NaN comes out as 0, because std::max keeps its first argument when the comparison fails.
float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

void MorphSplats_Peer(benchmark::State& state) {
    CMorphWorld& world = World();
    std::vector<MorphVertex> vertices;
    std::vector<uint16_t> indices;
    vertices.reserve(1 << 16);
    indices.reserve(1 << 17);
    const float s = MORPH_TEXTURE_WORLD_SIZE, R = MORPH_RADIUS;
    for (auto _ : state) {
        vertices.clear();
        indices.clear();
        for (const MorphSource* source : world.sources) {
            const Coord3f a = source->p0, b = source->p1;
            Coord3f d{b.x - a.x, b.y - a.y, b.z - a.z};
            const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            d = {d.x / length, d.y / length, d.z / length};
            // With a radius of 24 the step is 33.6, so neighbouring quads, 48 wide, overlap by
            // 14.4 along the row.
            const float r = source->radius, step = 1.4f * r;
            for (float t = 0; t <= length; t += step) {
                const Coord3f p{a.x + d.x * t, a.y + d.y * t, a.z + d.z * t};
                const float tx = FOCUS.x - p.x, ty = FOCUS.y - p.y, dist = std::sqrt(tx * tx + ty * ty);
                const float f = Clamp01((dist + r) / R), h = Clamp01(std::fabs(p.z - FOCUS.z) / 1024.0f);
                // The facing test uses the point one radius nearer the focus, not the centre. At
                // 10 units out with radius 24 that point lies 14 units beyond the focus, so the
                // direction flips.
                float ex = p.x + tx / dist * r - FOCUS.x, ey = p.y + ty / dist * r - FOCUS.y;
                const float el = std::sqrt(ex * ex + ey * ey);
                ex /= el;
                ey /= el;
                // Facing is the cosine to the view plus 1, clamped: full weight across the front
                // half, falling to 0 straight behind.
                const float w = (1 - h * h) * Clamp01(ex * VIEW.x + ey * VIEW.y + 1) * (1 - f * f) * source->strength;
                // Written as a negated test so that a NaN weight is dropped along with zero.
                if (!(w > 0))
                    continue;
                // fmod keeps the sign of its first argument, so s is added first to keep positions
                // down to -s from going negative.
                const float x = std::fmod(p.x + s, s), y = std::fmod(p.y + s, s);
                // The second entry is the copy one texture size away, used when the quad crosses
                // that edge. A quad over a corner is written four times.
                const float xs[2] = {x, x - r < 0 ? x + s : x - s}, ys[2] = {y, y - r < 0 ? y + s : y - s};
                const int nx = (x - r < 0 || x + r > s) ? 2 : 1, ny = (y - r < 0 || y + r > s) ? 2 : 1;
                for (int i = 0; i < nx; ++i)
                    for (int j = 0; j < ny; ++j) {
                        // Indices are 16-bit, so a frame must stay within 65536 vertices, the same
                        // number that was reserved.
                        const uint16_t base = static_cast<uint16_t>(vertices.size());
                        vertices.push_back({xs[i] - r, ys[j] + r, w, 0, 0});
                        vertices.push_back({xs[i] + r, ys[j] + r, w, 1, 0});
                        vertices.push_back({xs[i] - r, ys[j] - r, w, 0, 1});
                        vertices.push_back({xs[i] + r, ys[j] - r, w, 1, 1});
                        for (uint16_t k : {0, 1, 2, 2, 1, 3})
                            indices.push_back(static_cast<uint16_t>(base + k));
                    }
            }
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
    }
}

}  // namespace

BENCHMARK(MorphSplats_Vl)->Name("MorphSplats/Vl");
BENCHMARK(MorphSplats_Peer)->Name("MorphSplats/Peer");
