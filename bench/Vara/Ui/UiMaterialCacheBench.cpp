// The interface's material cache answering 2,000 distinct requests (file
// name and shader, the names differing from the cached ones in the case of
// their letters, as panels spell art names), each material handed back
// with a reference the caller releases, against the std::unordered_map a
// developer would otherwise reach for (peer: the name lower-cased into a
// string key with the shader, looked up, the same reference taken and
// released). Both hold the same 2,000 materials, built before the run (the
// cache also any art that other benchmarks' panels left in it). The ratio is
// printed after the run.

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/Gr/GrMat.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "bench/Engine/Frame/FrameBenchSystem.h"
#include "bench/Support/BenchPlatform.h"

namespace {

constexpr unsigned LOOKUPS = 2000;

struct CRequests {
    std::vector<std::u16string> asked;  // as panels spell them
    std::vector<uint32_t> shaders;
    std::unordered_map<std::u16string, GrMaterial*> peer;
};

std::u16string Name(unsigned i, bool upper) {
    std::string text = (upper ? "UI/Art/Panel_" : "ui/art/panel_") + std::to_string(i) + (upper ? ".DDS" : ".dds");
    return std::u16string(text.begin(), text.end());
}

// Shaders of one texture, the common art shader most of all.
uint32_t ShaderOf(unsigned i) {
    static constexpr uint32_t ONE_TEXTURE[] = {2, 2, 2, 3, 16, 44};
    return ONE_TEXTURE[i % 6];
}

std::u16string PeerKey(const std::u16string& name, uint32_t shader) {
    std::u16string key = name;
    for (char16_t& c : key)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    key.push_back(static_cast<char16_t>(shader + 1));
    return key;
}

CRequests& Requests() {
    static CRequests requests = [] {
        FrameBenchDevice();
        CRequests r;
        if (!MaterialCacheGet()->IsInitialized())
            MaterialCacheGet()->Initialize();
        for (unsigned i = 0; i < LOOKUPS; ++i) {
            const std::u16string stored = Name(i, false);
            const uint32_t shader = ShaderOf(i);
            GrMaterial* material = MaterialCacheGet()->GetFileMaterial(stored.c_str(), shader);
            r.peer.emplace(PeerKey(stored, shader), material);  // the peer keeps this reference
            r.asked.push_back(Name(i, true));
            r.shaders.push_back(shader);
        }
        return r;
    }();
    return requests;
}

void CacheLookups(benchmark::State& state) {
    CRequests& r = Requests();
    CMaterialCache* cache = MaterialCacheGet();
    // Another benchmark's interface may have run between the requests and
    // this side, in the shuffled order: its tree's rebuild stops the cache
    // and its panels add their own art. The 2,000 are asked for again, so
    // the cache holds each of them whatever ran before.
    if (!cache->IsInitialized())
        cache->Initialize();
    for (unsigned i = 0; i < LOOKUPS; ++i) {
        if (GrMaterial* material = cache->GetFileMaterial(Name(i, false).c_str(), ShaderOf(i)))
            material->Release();
    }
    if (cache->MaterialCount() < LOOKUPS) {
        state.SkipWithError("the cache was not filled");
        return;
    }
    for (auto _ : state) {
        for (unsigned i = 0; i < LOOKUPS; ++i) {
            GrMaterial* material = cache->GetFileMaterial(r.asked[i].c_str(), r.shaders[i]);
            benchmark::DoNotOptimize(material);
            if (material)
                material->Release();
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * LOOKUPS);
}

void MapLookups(benchmark::State& state) {
    CRequests& r = Requests();
    for (auto _ : state) {
        for (unsigned i = 0; i < LOOKUPS; ++i) {
            auto found = r.peer.find(PeerKey(r.asked[i], r.shaders[i]));
            GrMaterial* material = found != r.peer.end() ? found->second : nullptr;
            if (material)
                material->AddRef();
            benchmark::DoNotOptimize(material);
            if (material)
                material->Release();
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * LOOKUPS);
}

}  // namespace

BENCHMARK(CacheLookups)->Name("Ui/MaterialCache2000Lookups/VsUnorderedMap/Vl")->Unit(benchmark::kMicrosecond);
BENCHMARK(MapLookups)->Name("Ui/MaterialCache2000Lookups/VsUnorderedMap/Peer")->Unit(benchmark::kMicrosecond);
