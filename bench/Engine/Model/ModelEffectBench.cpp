// Model effects against what a user would otherwise write:
// - a morph of 10,000 vertices (position and normal) by 8 targets that each
//   move every vertex, against the same work as a plain loop over structs
//   and as a loop over Eigen's 3-vectors; items are vertex-target pairs;
// - the effect-light pool's per-frame update of 30 lights over 9 scene
//   lights (priorities only while a slot is free, changed values only),
//   against ranking all 30 by a full sort every frame and sending the 9
//   best their values.

#include <benchmark/benchmark.h>

#include <Eigen/Core>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Engine/Model/ModelEffect.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"
#include "bench/Support/BenchPlatform.h"
#include "tests/Engine/Model/ModelQuietScenePort.h"

namespace {

// Measures two pieces of effect work against hand-written peers: blending morph targets into a
// vertex buffer, and keeping a pool of lights assigned to scene lights. The three morph benchmarks
// share one static data set, read its base and deltas, and rewrite its output from the base in
// every iteration. The two pool benchmarks move their lights along the same path with PoolMove and
// send the results to a port that ignores them, so the time goes to choosing and updating lights
// and not to a renderer.
constexpr uint32_t MORPH_VERTICES = 10000;
constexpr uint32_t MORPH_TARGETS = 8;

// Six packed floats, 24 bytes. MorphApplyTargets reads it as raw bytes described by MORPH_FVF and
// the Eigen peer as a column of six, so order and size must not change without them.
struct MorphVertex {
    float position[3];
    float normal[3];
};

// Holds the inputs of all morph benchmarks. The targets point into the delta vectors, so those
// must not be resized once the constructor is done.
struct MorphData {
    MorphData() : base(MORPH_VERTICES), out(MORPH_VERTICES), deltas(MORPH_TARGETS) {
        for (uint32_t v = 0; v < MORPH_VERTICES; ++v)
            base[v] = {{std::sin(0.01f * v), std::cos(0.013f * v), 0.001f * v}, {0, 0, 1}};
        for (uint32_t t = 0; t < MORPH_TARGETS; ++t) {
            deltas[t].resize(MORPH_VERTICES);
            // The index is 16 bits wide, which 10,000 vertices fit. The y offset is never zero, so
            // every target really moves every vertex; z repeats every seven vertices, giving 0.006
            // for v = 9.
            for (uint32_t v = 0; v < MORPH_VERTICES; ++v)
                deltas[t][v] = {static_cast<uint16_t>(v), {0.01f * t, -0.02f, 0.003f * (v % 7)}};
            targets[t] = {};
            // Set after the resize above, which would otherwise move the storage away from this
            // pointer.
            targets[t].positions = deltas[t].data();
            targets[t].positionsCount = MORPH_VERTICES;
            // Weights run from 0.1 to 0.8, so no target has a zero weight that could be skipped.
            weights[t] = 0.1f + 0.1f * t;
        }
    }
    std::vector<MorphVertex> base, out;
    std::vector<std::vector<ModelMeshMorphVertV66>> deltas;
    ModelMeshMorphTargetV66 targets[MORPH_TARGETS];
    float weights[MORPH_TARGETS];
};

// Built on the first call. The benchmarks call it ahead of their timing loop, so the construction
// is not measured.
MorphData& Morph() {
    static MorphData data;
    return data;
}

constexpr uint32_t MORPH_FVF = 0x1 | 0x8;  // position, normal

void BM_Morph_Vl(benchmark::State& state) {
    MorphData& d = Morph();
    for (auto _ : state) {
        // Made anew in each iteration, with the same starting box as in the peers, because the
        // call receives it by pointer.
        Coord3f lo{-1, -1, 0}, hi{1, 1, 10};
        MorphApplyTargets(MORPH_TARGETS, d.targets, d.weights, reinterpret_cast<const uint8_t*>(d.base.data()),
                          MORPH_FVF, reinterpret_cast<uint8_t*>(d.out.data()), MORPH_FVF, MORPH_VERTICES, &lo, &hi);
        benchmark::DoNotOptimize(d.out.data());
        benchmark::DoNotOptimize(lo);
    }
    // 10,000 x 8 = 80,000 pairs per iteration, counted alike in the three morph benchmarks so
    // their rates compare directly.
    state.SetItemsProcessed(state.iterations() * MORPH_VERTICES * MORPH_TARGETS);
}

void BM_MorphPlain_Peer(benchmark::State& state) {
    MorphData& d = Morph();
    for (auto _ : state) {
        float lo[3] = {-1, -1, 0}, hi[3] = {1, 1, 10};
        // Starts again from the base each time; without it the offsets would pile up over the
        // iterations. It also brings the normals across, which the loop below does not touch.
        std::memcpy(d.out.data(), d.base.data(), sizeof(MorphVertex) * MORPH_VERTICES);
        for (uint32_t t = 0; t < MORPH_TARGETS; ++t) {
            const float w = d.weights[t];
            for (const ModelMeshMorphVertV66& delta : d.deltas[t]) {
                float* p = d.out[delta.index].position;
                for (int k = 0; k < 3; ++k) {
                    // For vertex 9 and target 1, with weight 0.2, this adds 0.2 * (0.01, -0.02,
                    // 0.006) = (0.002, -0.004, 0.0012).
                    p[k] += w * delta.vector[k];
                    // The box is widened after every target, so it also covers the positions
                    // between targets and can be larger than the final shape needs.
                    lo[k] = std::min(lo[k], p[k]);
                    hi[k] = std::max(hi[k], p[k]);
                }
            }
        }
        benchmark::DoNotOptimize(d.out.data());
        benchmark::DoNotOptimize(lo);
    }
    state.SetItemsProcessed(state.iterations() * MORPH_VERTICES * MORPH_TARGETS);
}

void BM_MorphEigen_Peer(benchmark::State& state) {
    MorphData& d = Morph();
    using Vertices = Eigen::Map<Eigen::Matrix<float, 6, Eigen::Dynamic>>;
    // A view on the existing buffer and not a copy. Eigen stores columns one after another by
    // default, so each column of six floats is one MorphVertex.
    Vertices out(reinterpret_cast<float*>(d.out.data()), 6, MORPH_VERTICES);
    const Eigen::Map<const Eigen::Matrix<float, 6, Eigen::Dynamic>> base(reinterpret_cast<const float*>(d.base.data()),
                                                                         6, MORPH_VERTICES);
    for (auto _ : state) {
        Eigen::Vector3f lo(-1, -1, 0), hi(1, 1, 10);
        // Assigning one map to another copies the values; out goes on viewing d.out.
        out = base;
        for (uint32_t t = 0; t < MORPH_TARGETS; ++t) {
            const float w = d.weights[t];
            for (const ModelMeshMorphVertV66& delta : d.deltas[t]) {
                // p is an expression that refers to the first three rows of the column, so the +=
                // below writes into the output buffer itself.
                auto p = out.col(delta.index).head<3>();
                p += w * Eigen::Map<const Eigen::Vector3f>(delta.vector);
                lo = lo.cwiseMin(p);
                hi = hi.cwiseMax(p);
            }
        }
        benchmark::DoNotOptimize(d.out.data());
        benchmark::DoNotOptimize(lo.data());
    }
    state.SetItemsProcessed(state.iterations() * MORPH_VERTICES * MORPH_TARGETS);
}

// A scene that takes every call and does nothing with it.
class CNullEffectPort final : public IModelEffectPort {
public:
    // The handle is the address of the counter: not null, so it can pass for a created light, and
    // never followed by this class. Every light shares it, and it is good only while the port
    // lives.
    ModelSceneLight* LightCreate(uint32_t) override { return reinterpret_cast<ModelSceneLight*>(&m_calls); }
    // Nothing to free, as LightCreate allocates nothing.
    void LightRelease(ModelSceneLight*) override {}
    void LightSetEnabled(ModelSceneLight*, bool) override { ++m_calls; }
    void LightSetColor(ModelSceneLight*, float, float, float) override { ++m_calls; }
    void LightSetRange(ModelSceneLight*, float, float) override { ++m_calls; }
    void LightSetPosition(ModelSceneLight*, const Coord3f&) override { ++m_calls; }
    void LightSetScene(ModelSceneLight*, GrScene*) override { ++m_calls; }
    ModelSceneWind* WindCreate() override { return reinterpret_cast<ModelSceneWind*>(&m_calls); }
    void WindRelease(ModelSceneWind*) override {}
    void WindSetEnabled(ModelSceneWind*, bool) override { ++m_calls; }
    void WindSetStrength(ModelSceneWind*, float) override { ++m_calls; }
    void WindSetRange(ModelSceneWind*, float, float) override { ++m_calls; }
    void WindSetPosition(ModelSceneWind*, const Coord3f&) override { ++m_calls; }
    void WindSetScene(ModelSceneWind*, GrScene*) override { ++m_calls; }
    ModelSoftBody* SoftBodyCreate(uint32_t, uint32_t, const void*, uint32_t, const uint16_t*, uint32_t, const uint32_t*,
                                  uint32_t) override {
        // Reports that no body was made; GeosetLockVertices likewise hands out no vertices.
        return nullptr;
    }
    void SoftBodyRelease(ModelSoftBody*) override {}
    uint8_t* GeosetLockVertices(ModelGeoset*, uint32_t, uint32_t*) override { return nullptr; }
    void GeosetUnlockVertices(ModelGeoset*, const Coord3f&, const Coord3f&) override {}

private:
    uint64_t m_calls = 0;
};

// More than three times the nine slots, so 21 lights are always left without a scene light and the
// ranking matters.
constexpr uint32_t POOL_LIGHTS = 30;
// Must be of unit length: the peer divides its dot product by the distance alone to get a cosine.
const Coord3f POOL_VIEW{1, 0, 0};
const Coord3f POOL_EYE{0, 0, 0};

// Thirty lights on a ring around the eye that each frame moves a little.
void PoolMove(EffectLightData* const* lights, uint32_t frame) {
    for (uint32_t i = 0; i < POOL_LIGHTS; ++i) {
        // Neighbours are 0.2 radians apart, so the 30 lights span 5.8 radians, just short of a
        // full circle. Each frame turns them by 0.001 radians, about 2 units at this radius. All
        // stay equally far from the eye, so the order depends mainly on where they lie relative to
        // the view.
        const float a = 0.2f * i + 0.001f * frame;
        lights[i]->position = {2000.0f * std::cos(a), 2000.0f * std::sin(a), 100.0f};
    }
}

void BM_PoolUpdate_Vl(benchmark::State& state) {
    BenchPlatformStartup();
    CNullEffectPort port;
    CModelQuietScenePort scene;  // quality level 3: nine light slots
    // Both ports are set before the manager is created and cleared after it is destroyed. They are
    // locals of this function, so the global pointers must not outlive it.
    ModelSetEffectPort(&port);
    ModelSetScenePort(&scene);
    EffectLightManagerCreate();
    EffectLightData* lights[POOL_LIGHTS];
    for (uint32_t i = 0; i < POOL_LIGHTS; ++i) {
        lights[i] = EffectLightAcquire();
        *lights[i] = {0xFFFFFFFFu, 400.0f, 1.0f + i * 0.01f, 100.0f, {}, nullptr};
    }
    uint32_t frame = 0;
    for (auto _ : state) {
        PoolMove(lights, ++frame);
        // Timed together with PoolMove, which the peer also runs inside its loop.
        EffectLightUpdate(POOL_VIEW, POOL_EYE, 1.0f / 60);
    }
    EffectLightManagerDestroy();
    ModelSetEffectPort(nullptr);
    ModelSetScenePort(nullptr);
}

// The same lights, ranked by a full sort every frame; the 9 best get their
// scene light's colour, range, position and scene.
void BM_PoolUpdate_Peer(benchmark::State& state) {
    CNullEffectPort port;
    std::vector<EffectLightData> storage(POOL_LIGHTS);
    // Pointers into storage, which keeps its size, so that PoolMove can take the same kind of
    // array as in the pool benchmark.
    EffectLightData* lights[POOL_LIGHTS];
    ModelSceneLight* sceneLights[9];
    for (uint32_t i = 0; i < POOL_LIGHTS; ++i) {
        lights[i] = &storage[i];
        *lights[i] = {0xFFFFFFFFu, 400.0f, 1.0f + i * 0.01f, 100.0f, {}, nullptr};
    }
    for (ModelSceneLight*& light : sceneLights)
        light = port.LightCreate(8);
    uint32_t frame = 0;
    for (auto _ : state) {
        PoolMove(lights, ++frame);
        struct Ranked {
            float priority;
            // Sorting moves the entries, so each one carries the number of its light.
            uint32_t index;
        } ranked[POOL_LIGHTS];
        for (uint32_t i = 0; i < POOL_LIGHTS; ++i) {
            const EffectLightData& l = *lights[i];
            const Coord3f d{l.position.x - POOL_EYE.x, l.position.y - POOL_EYE.y, l.position.z - POOL_EYE.z};
            const float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            // Cosine between view and light, from -1 behind to 1 straight ahead. A light at the
            // eye has no direction and gets 0 instead of a division by zero.
            const float facing = dist > 0 ? (POOL_VIEW.x * d.x + POOL_VIEW.y * d.y + POOL_VIEW.z * d.z) / dist : 0;
            const float half = (l.farDistance - l.nearDistance) * 0.5f;
            // Stays 0 up to half the light's span and reaches 1 at 12000 beyond it. With a span of
            // 300 and the ring's distance of about 2002, t is (2002 - 150) / 12000, or 0.15, and
            // the nearness term is 8 * 0.85 = 6.8.
            const float t = std::clamp((dist - half) / 12000.0f, 0.0f, 1.0f);
            ranked[i] = {5 * facing + 8 * (1 - t) + 3 * std::min(l.intensity, 1.0f) + 3 * std::min(half * 0.000125f, 1.0f),
                         i};
        }
        // Highest priority first. The comparison is strict, as std::sort requires; lights of equal
        // priority may come out in any order.
        std::sort(ranked, ranked + POOL_LIGHTS,
                  [](const Ranked& a, const Ranked& b) { return a.priority > b.priority; });
        for (uint32_t s = 0; s < 9; ++s) {
            const EffectLightData& l = *lights[ranked[s].index];
            // All four values go out for each of the nine slots whether they changed or not, 36
            // calls a frame. Slots follow the rank, so a light can move to another scene light
            // when the order changes.
            port.LightSetColor(sceneLights[s], l.intensity, l.intensity, l.intensity);
            port.LightSetRange(sceneLights[s], l.nearDistance, l.farDistance);
            port.LightSetPosition(sceneLights[s], l.position);
            port.LightSetScene(sceneLights[s], l.scene);
        }
        benchmark::DoNotOptimize(ranked);
    }
}

}  // namespace

// One morph benchmark serves as the "/Vl" side of both the plain and the Eigen comparison.
BENCHMARK(BM_Morph_Vl)->Name("BM_MorphPlain/Vl");
BENCHMARK(BM_MorphPlain_Peer)->Name("BM_MorphPlain/Peer");
BENCHMARK(BM_Morph_Vl)->Name("BM_MorphEigen/Vl");
BENCHMARK(BM_MorphEigen_Peer)->Name("BM_MorphEigen/Peer");
BENCHMARK(BM_PoolUpdate_Vl)->Name("BM_PoolUpdate/Vl");
BENCHMARK(BM_PoolUpdate_Peer)->Name("BM_PoolUpdate/Peer");
