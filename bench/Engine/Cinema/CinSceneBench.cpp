// Opening a scene stored at version 0, which the version steps bring up
// through every layout the chunk has had, against opening the same scene
// stored at the current version (reading without any step), and against
// the floor the format forces: the pack file's conversions through the
// same layouts, without the steps' renumbering and field moves.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "Engine/Cinema/CinSceneFormat.h"

namespace {

// 40 sequences of 12 groups, each with 4 properties and 6 tracks of 8 keys.
struct BenchScene {
    std::vector<CinCurveKeyData> curves = std::vector<CinCurveKeyData>(8);
    std::vector<CinPropertyData> props;
    std::vector<CinTrackData> tracks;
    std::vector<CinTrackGroupData> groups;
    std::vector<CinSequenceData> sequences;
    CinSceneData scene = {};
    TArray<uint8_t> v0, v36;
    BenchScene() {
        for (uint32_t k = 0; k < curves.size(); ++k)
            curves[k] = {float(k), float(k * k), 0.5f, 0.5f};
        props.resize(4);
        for (uint8_t p = 0; p < 4; ++p)
            props[p] = {uint64_t(p) * 7, p == 0 ? u"models/prop.mdl" : nullptr, uint8_t(p + 2)};
        tracks.resize(6);
        for (uint8_t t = 0; t < 6; ++t)
            tracks[t] = {uint64_t(0x50 + t), 8, curves.data(), 0, nullptr, 0, nullptr, uint8_t(t + 1)};
        groups.resize(12);
        for (uint32_t g = 0; g < 12; ++g)
            groups[g] = {0x60 + g, 0, 4, props.data(), 6, tracks.data(), uint8_t(g % 8)};
        sequences.resize(40);
        for (uint32_t s = 0; s < 40; ++s)
            sequences[s] = {0x100 + s, 0, 0, u"env/dawn.dds", u"Vale", nullptr, 10.0f, 0, 12, groups.data()};
        scene.sequenceCount = 40;
        scene.sequence = sequences.data();
        if (!CinSceneWrite(scene, 0, &v0) || !CinSceneWrite(scene, CIN_SCENE_VERSION, &v36))
            std::abort();
    }
};

BenchScene& Scene() {
    static BenchScene scene;
    return scene;
}

void Open(benchmark::State& state, const TArray<uint8_t>& bytes) {
    for (auto _ : state) {
        IPackFile* pack = nullptr;
        benchmark::DoNotOptimize(CinSceneOpen(bytes.Count(), bytes.Data(), &pack));
        CinSceneClose(pack);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.Count());
}

void OpenV0_Vl(benchmark::State& state) { Open(state, Scene().v0); }
void OpenV36_Peer(benchmark::State& state) { Open(state, Scene().v36); }

void ConvertOnly_Floor(benchmark::State& state) {
    PackVersion versions[CIN_SCENE_VERSIONS] = {};
    for (unsigned v = 0; v < CIN_SCENE_VERSIONS; ++v)
        versions[v] = {CinSceneSchema(v), nullptr, 0};
    const PackFilter filter = {CIN_CHUNK_SCENE, CIN_SCENE_VERSIONS, versions};
    const TArray<uint8_t>& bytes = Scene().v0;
    for (auto _ : state) {
        IPackFile* pack = PackFileCreate(0, bytes.Count(), bytes.Data());
        pack->Filter(1, &filter, nullptr);
        uint32_t size = 0;
        benchmark::DoNotOptimize(pack->LockChunk(CIN_CHUNK_SCENE, CIN_SCENE_VERSION, &size));
        pack->UnlockChunk(CIN_CHUNK_SCENE);
        pack->Release();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.Count());
}

}  // namespace

BENCHMARK(OpenV0_Vl)->Name("CinSceneOpenVersion0VsCurrent/Vl")->Unit(benchmark::kMicrosecond);
BENCHMARK(OpenV36_Peer)->Name("CinSceneOpenVersion0VsCurrent/Peer")->Unit(benchmark::kMicrosecond);
BENCHMARK(OpenV0_Vl)->Name("CinSceneOpenVersion0VsConversions/Vl")->Unit(benchmark::kMicrosecond);
BENCHMARK(ConvertOnly_Floor)->Name("CinSceneOpenVersion0VsConversions/Peer")->Unit(benchmark::kMicrosecond);
