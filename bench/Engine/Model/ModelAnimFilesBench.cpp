// Animation directories, the deferred control's command buffer and the
// per-frame step of animation streaming.
//
// AnimDirectoryFind: a bank directory's lookup (binary search over sorted
// 64-bit tokens) against std::unordered_map of the same tokens, for a bank
// of 512 animations, every token looked up in a shuffled order.
//
// AnimDirectoryFindFloor: the same lookups against std::lower_bound over a
// sorted std::vector of the tokens: directories are searched by halving, so
// this is the floor of what the lookup must do.
//
// DeferredReplay: 64 calls recorded while a play waits for its skeleton and
// replayed onto the real control, against a std::vector of std::function
// closures doing the same calls (what a user would write for a command
// list).
//
// AnimLodUpdate: the streaming step of a frame with 64 cached files ageing
// (none reaching its time), against a plain loop doing what the step must:
// records reached through a list of pointers, each aged and compared with
// the limit, then a walk from the end that applies each record's pending
// state (state changes during a walk are deferred so that removals cannot
// disturb it).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelAnimDeferredControl.h"
#include "Engine/Model/ModelAnimFiles.h"
#include "Engine/Model/ModelAnimLod.h"
#include "Engine/Model/ModelFile.h"
#include "Engine/Model/Kit/KitAnimation.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"
#include "Engine/ModelFileFormat/ModelFormatWriter.h"
#include "Services/Asset/Asset.h"
#include "bench/Support/BenchPlatform.h"

namespace {

// Also the number of lookups in one iteration, since each token is queried once.
constexpr uint32_t BENCH_DIRECTORY_ENTRIES = 512;
// The loops advance by four for the four calls of a round, which makes 16 rounds. The time step
// that goes with each round is not counted as an item.
constexpr uint32_t BENCH_DEFERRED_CALLS = 64;
constexpr uint32_t BENCH_CACHED_FILES = 64;

// One set of tokens in the forms the three lookups need. All of them read the same queries in the
// same order, so only the search differs.
struct DirectoryData {
    CModelAnimDirectory* directory = nullptr;
    std::vector<uint64_t> queries;
    std::unordered_map<uint64_t, float> map;
};

// Built once, on first use, and shared by the benchmarks that follow. The fixed seeds give the
// same tokens and the same query order in every run.
DirectoryData& Directory() {
    static DirectoryData data = [] {
        BenchPlatformStartup();
        DirectoryData made;
        std::mt19937_64 random(11);
        std::vector<uint64_t> tokens;
        std::vector<float> durations;
        for (uint32_t i = 0; i < BENCH_DIRECTORY_ENTRIES; ++i) {
            // Setting the lowest bit keeps a token from ever being zero.
            tokens.push_back(random() | 1);
            // Every entry has its own duration, from 0.5 to 511.5, so a result identifies the
            // entry it came from.
            durations.push_back(0.5f + static_cast<float>(i));
            made.map.emplace(tokens.back(), durations.back());
        }
        made.directory = MemNew<CModelAnimDirectory>(MemCategoryGetModelProgrammer(), u"bench.tmdl2");
        // The tokens go in as generated, not sorted; durations[i] belongs to tokens[i].
        made.directory->SetEntries(BENCH_DIRECTORY_ENTRIES, tokens.data(), durations.data());
        made.queries = tokens;
        // Separates the query order from the order of insertion. Otherwise the map's nodes could
        // be visited in the order they were allocated, which would favour its side.
        std::shuffle(made.queries.begin(), made.queries.end(), std::mt19937(7));
        return made;
    }();
    return data;
}

// Every query is present in the directory, so this measures hits only, 512 per iteration.
void DirectoryVl(benchmark::State& state) {
    DirectoryData& data = Directory();
    for (auto _ : state)
        for (uint64_t token : data.queries) {
            float duration = 0.0f;
            // Both the return value and the duration written through the pointer are kept, so
            // neither part of the lookup can be dropped.
            benchmark::DoNotOptimize(data.directory->FindEntry(token, &duration));
            benchmark::DoNotOptimize(duration);
        }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * data.queries.size()));
}

void DirectoryPeer(benchmark::State& state) {
    DirectoryData& data = Directory();
    for (auto _ : state)
        for (uint64_t token : data.queries) {
            const auto found = data.map.find(token);
            benchmark::DoNotOptimize(found != data.map.end() ? found->second : 0.0f);
        }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * data.queries.size()));
}

// Keeps the tokens in an array of their own, parallel to the sorted pairs. The search then touches
// only 8-byte keys, and a duration is read once, after a hit.
void DirectoryFloor(benchmark::State& state) {
    DirectoryData& data = Directory();
    // Pairs compare by their first member, so sorting them orders the entries by token.
    std::vector<std::pair<uint64_t, float>> sorted(data.map.begin(), data.map.end());
    std::sort(sorted.begin(), sorted.end());
    std::vector<uint64_t> tokens;
    for (const auto& entry : sorted)
        tokens.push_back(entry.first);
    for (auto _ : state)
        for (uint64_t token : data.queries) {
            // Yields the first token not less than the one sought, which may be a larger token or
            // the end. The end has to be tested before the value is compared.
            const auto found = std::lower_bound(tokens.begin(), tokens.end(), token);
            benchmark::DoNotOptimize(found != tokens.end() && *found == token
                                         ? sorted[static_cast<size_t>(found - tokens.begin())].second
                                         : 0.0f);
        }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * data.queries.size()));
}

// A control that only counts what it is asked.
class CBenchControl final : public IModelAnimControl {
public:
    CBenchControl() : IModelAnimControl(nullptr, 1, Desc(), 0.0) {}
    // Static because the constructor calls it for an argument of the base class, before the object
    // exists.
    static ModelAnimPlayDesc Desc() {
        ModelAnimPlayDesc request;
        request.Init(1);
        return request;
    }
    // The calls replayed by the benchmarks add to one sum, which is read at the end so that they
    // cannot be optimised away.
    void SetWeight(float w) override { m_sum += w; }
    float GetWeight() const override { return 1.0f; }
    float GetEffectiveWeight() const override { return 1.0f; }
    void SetActive(bool a) override { m_sum += a; }
    bool GetActive() const override { return true; }
    void AdvanceTo(double clock) override { m_clock = clock; }
    void SetLocalTime(double time) override { m_sum += static_cast<float>(time); }
    double GetLocalTime(bool) const override { return 0.0; }
    double GetUnwrappedLocalTime() const override { return 0.0; }
    double GetLoopDuration() const override { return 1.0; }
    int64_t GetLoopIndex() const override { return 0; }
    // Stores the new sum and returns it, as the interface wants a double back.
    double EaseIn(double s, bool) override { return m_sum += static_cast<float>(s); }
    double EaseOut(double s, bool) override { return m_sum += static_cast<float>(s); }
    float GetEaseFactor() const override { return 1.0f; }
    bool IsCompletionSet() const override { return false; }
    bool IsComplete() const override { return false; }
    double GetCompletionTime() const override { return 0.0; }
    void SetCompletionTime(double) override {}
    double GetTotalDuration() const override { return 0.0; }
    double GetRemainingTime() const override { return 0.0; }
    void EaseOutAtEnd(double, bool) override {}
    void CompleteWithEaseOut(double) override {}
    void CompleteWithEaseOutAtTime(double, double) override {}
    void SetTrackMask(uint32_t, const ModelAnimTrackMaskEntry*) override {}
    void ClearTrackMask() override {}
    void SetNamedValue(uint64_t, float v, uint32_t) override { m_sum += v; }
    void RemoveNamedValue(uint64_t) override {}
    bool GetNamedValue(uint64_t, int64_t, float*, uint32_t*) const override { return false; }
    // The benchmarks pass 0, 4, up to 60, all even, so this adds zero; the call itself still takes
    // place.
    void AddBone(uint64_t token) override { m_sum += static_cast<float>(token & 1); }
    void RemoveBone(uint64_t) override {}
    float GetMoveSpeed() const override { return 0.0f; }
    void SetRootTransform(const float*) override {}
    const ModelAnimationDataV33* GetAnimationData() const override { return nullptr; }
    const char* TypeName() const override { return "Bench"; }
    bool HasBoneEntries() const override { return false; }
    float m_sum = 0.0f;
};

// Times the whole life of a deferred play: construction, recording, creation of the real control
// and the replay in Adopt. The peer likewise creates its list and control within the iteration.
void DeferredVl(benchmark::State& state) {
    BenchPlatformStartup();
    ModelAnimPlayDesc request;
    request.Init(7);
    for (auto _ : state) {
        CModelAnimDeferredControl deferred(nullptr, 3, request, 0.0);
        for (uint32_t i = 0; i < BENCH_DEFERRED_CALLS; i += 4) {
            deferred.SetWeight(0.5f);
            // The index serves as the name, so the 16 rounds set 16 different values instead of
            // overwriting one.
            deferred.SetNamedValue(i, 0.25f, 0);
            deferred.AddBone(i);
            deferred.EaseIn(0.1, false);
            // Moves the clock after each round, so calls of different rounds belong to different
            // times. The first two rounds both run at 0, the third at 0.04.
            deferred.AdvanceTo(i * 0.01);
        }
        auto* control = MemNew<CBenchControl>(MemCategoryGetModelGranny());
        // Nothing in this function frees the control after this call, so its sum is read while
        // deferred is still in scope.
        deferred.Adopt(control);
        benchmark::DoNotOptimize(control->m_sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * BENCH_DEFERRED_CALLS));
}

// Records closures in a vector and runs them in order on a fresh control, which this function owns
// and deletes itself.
void DeferredPeer(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<std::function<void(IModelAnimControl*)>> calls;
        double localTime = 0.0;
        for (uint32_t i = 0; i < BENCH_DEFERRED_CALLS; i += 4) {
            // The time is captured by value because localTime changes at the end of each round; a
            // reference would replay the last time everywhere. One SetLocalTime per round is
            // enough, as the time is constant within it.
            calls.push_back([t = localTime](IModelAnimControl* c) {
                c->SetLocalTime(t);
                c->SetWeight(0.5f);
            });
            calls.push_back([i](IModelAnimControl* c) { c->SetNamedValue(i, 0.25f, 0); });
            calls.push_back([i](IModelAnimControl* c) { c->AddBone(i); });
            calls.push_back([](IModelAnimControl* c) { c->EaseIn(0.1, false); });
            localTime = i * 0.01;
        }
        auto* control = new CBenchControl();
        for (const auto& call : calls)
            call(control);
        benchmark::DoNotOptimize(control->m_sum);
        delete control;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * BENCH_DEFERRED_CALLS));
}

// Files served at once from memory, for the streaming step.
std::vector<uint8_t> s_benchStreamed;

// Answers for every name alike: the file is present and has the size of the one image in memory.
// Either output may be null.
bool BenchInfo(const char16_t*, uint64_t* size, bool* present) {
    if (size)
        *size = s_benchStreamed.size();
    if (present)
        *present = true;
    return true;
}

// Completes the load before it returns, so a request made through this backend needs no later step
// to receive its data.
void BenchLoad(const char16_t*, uint32_t offset, uint32_t length, void* destination, ILoadNotify* notify,
               CLoadHandle** handle, unsigned, FileDataCallback, void*) {
    CLoadHandle* load =
        MemNew<CLoadHandleFailable>(MemCategoryGetModelGranny(), destination, offset, length, notify);
    // This function's own reference, held until the Release at the end, so that the handle
    // outlives Complete whatever the other holders do.
    load->AddRef();
    if (handle) {
        // A second reference for the caller. The handle is stored before Complete, so it is
        // already filled in should completion call back at once.
        load->AddRef();
        *handle = load;
    }
    // If the load does not begin, nothing is copied and it is not completed; only the local
    // reference is dropped.
    if (load->Begin()) {
        std::memcpy(destination, s_benchStreamed.data(), length);
        load->Complete();
    }
    load->Release();
}

// The address of each element is passed to a request, so the vector must keep its size. The
// destructor's body runs before members are destroyed, so the shutdown happens while these slots
// still exist.
struct CachedFiles {
    std::vector<ModelAnimationDataV33> parents = std::vector<ModelAnimationDataV33>(BENCH_CACHED_FILES);
    // At the program's exit the cached files go, as at the module's end.
    ~CachedFiles() { AnimLodShutdown(); }
};

// Prepares the streaming state once: writes a small animation file to memory, installs the backend
// that serves it, starts the model module, opens an owner file, then requests and releases each
// file. The order matters, since a request needs the bytes, the backend and the owner in place.
CachedFiles& Cached() {
    static CachedFiles files = [] {
        BenchPlatformStartup();
        CModelFileBuilder builder(PACK_BITNESS_32);
        // Only name, duration and time step are set; with no tracks the file stays small, and
        // ageing does not depend on its content.
        KitAnimation animation = {};
        animation.name = "full";
        animation.duration = 1.0f;
        animation.timeStep = 1.0f / 30.0f;
        auto* chunk = builder.New<ModelFileAnimationV25>();
        builder.Blob(animation, &chunk->anim);
        ModelFileContent content;
        content.Set(MODEL_CHUNK_ANIM, chunk);
        TArray<uint8_t> bytes;
        ModelFileWrite(content, PACK_BITNESS_32, &bytes);
        // Copied out of the local array, which ends with this lambda, while the backend reads the
        // bytes on every load.
        s_benchStreamed.assign(bytes.begin(), bytes.end());
        AssetClearBackend();
        AssetSetBackend(&BenchInfo, &BenchLoad, nullptr, nullptr, nullptr);
        CModelFileBuilder ownerBuilder(PACK_BITNESS_32);
        ModelFileContent ownerContent;
        ModelSampleBuild(&ownerBuilder, &ownerContent);
        TArray<uint8_t> ownerBytes;
        ModelFileWrite(ownerContent, PACK_BITNESS_32, &ownerBytes);
        // Has to run before the file manager is fetched in the next statement.
        BenchStartOnce<ModelStartup>();  // the model module, with its file manager
        CModelFile* owner = ModelFileManagerGet()->GetModelFile(u"owner.tmdl2", ownerBytes.Data(), ownerBytes.Count(),
                                                                0, 0, 0, ModelMemCategoriesDefault(), 1);
        // Keeps the owner alive through all the requests below.
        owner->AddRef();
        owner->Advance(true);
        CachedFiles made;
        for (uint32_t i = 0; i < BENCH_CACHED_FILES; ++i) {
            // The names differ in one character, counted up from A, so that each request asks for
            // a file of its own.
            const std::u16string name = u"bench" + std::u16string(1, static_cast<char16_t>(u'A' + i)) + u".tanim";
            AnimLod* lod = AnimLodRequest(name.c_str(), owner, &made.parents[i], true);
            AnimLodRelease(lod);  // loaded at once: cached
        }
        return made;
    }();
    return files;
}

// Checks first that all 64 files are in the cached state; otherwise the update would have fewer
// records to age and the time would mean little. After SkipWithError the timed loop does not run.
void UpdateVl(benchmark::State& state) {
    Cached();
    if (AnimLodCountInState(ANIM_LOD_CACHED) != BENCH_CACHED_FILES)
        state.SkipWithError("the files did not load");
    // One microsecond per update, so a million iterations age a file by about one second. A larger
    // step could bring files to their limit during the run and leave later iterations less to do.
    for (auto _ : state)
        AnimLodUpdate(1e-6f);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * BENCH_CACHED_FILES));
}

// Three 4-byte fields and the padding make 124 bytes, so walking the records touches memory spread
// out over many cache lines instead of one dense array.
struct FloorRecord {
    int32_t state = ANIM_LOD_CACHED;
    int32_t pending = ANIM_LOD_CACHED;
    float time = 0.0f;
    char rest[112];  // the other fields of a record
};

void UpdatePeer(benchmark::State& state) {
    // Sized once; the list holds pointers to the elements, which growth would invalidate.
    std::vector<FloorRecord> records(BENCH_CACHED_FILES);
    std::vector<FloorRecord*> list;
    for (FloorRecord& record : records)
        list.push_back(&record);
    for (auto _ : state) {
        for (FloorRecord* record : list) {
            record->time += 1e-6f;
            // Only marks the record. The state itself changes in the second walk, so the first
            // never alters what it is walking over.
            if (record->time >= ANIM_LOD_CACHE_SECONDS)
                record->pending = ANIM_LOD_FREED;
        }
        // The test compares before it decrements, so the body sees 63 down to 0 and an empty list
        // is skipped, although the index is unsigned.
        for (size_t i = list.size(); i-- > 0;)
            if (list[i]->pending != list[i]->state)
                list[i]->state = list[i]->pending;
        benchmark::DoNotOptimize(list.data());
        // Forces the updated times out to memory, so the additions of successive iterations cannot
        // be merged.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * BENCH_CACHED_FILES));
}

}  // namespace

// Registered a second time below under the floor's prefix, so the same measurement is set against
// both the hash map and the plain binary search.
BENCHMARK(DirectoryVl)->Name("AnimDirectoryFind/Vl");
BENCHMARK(DirectoryPeer)->Name("AnimDirectoryFind/Peer");
BENCHMARK(DirectoryVl)->Name("AnimDirectoryFindFloor/Vl");
BENCHMARK(DirectoryFloor)->Name("AnimDirectoryFindFloor/Peer");
BENCHMARK(DeferredVl)->Name("DeferredReplay/Vl");
BENCHMARK(DeferredPeer)->Name("DeferredReplay/Peer");
BENCHMARK(UpdateVl)->Name("AnimLodUpdate/Vl");
BENCHMARK(UpdatePeer)->Name("AnimLodUpdate/Peer");
