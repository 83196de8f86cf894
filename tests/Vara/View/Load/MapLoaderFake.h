/*
 * Answers the map loader's calls from public fields or fixed values and records many of them in
 * counters and lists, so a test steps a load by changing fields between the loader's updates.
 * MapThunkRebuild makes one stream and one tile for each file and links them; MapFileCreateStream
 * then hands out that stream with the loader's buffer, and TakeTile hands out its tile. The host
 * holds tracker, streams and tiles by value, so a stream or tile pointer is good only until the
 * next rebuild, and none outlives the host. Status, completion and time don't move by themselves.
 */
#pragma once
// A scripted client for the map loader: a portal loader, a download tracker,
// map file streams and tiles whose answers the test sets, with a record of
// what the loader asked of them.

#include <string>
#include <vector>

#include "Core/Platform/Common/Mem.h"
#include "Vara/View/Load/MapLoader.h"

namespace maploadtest {

struct FakeTile final : IMapLoaderTile {
    // Starts at -1, which no fraction equals, so a detail set to 0 can be told from one that was
    // not set.
    float detail = -1;
    uint32_t mapId = 0;
    uint32_t loadState = 0;
    // Assets read as complete unless the test lowers this.
    float assets = 1.0f;
    unsigned renders = 0;
    std::vector<float> viewWeights;
    std::vector<Coord3f> streamedAround;
    void SetDetail(float fraction) override { detail = fraction; }
    void SetMapId(uint32_t id) override { mapId = id; }
    void SetMissionMap(uint32_t, uint32_t) override {}
    void SetLoadState(uint32_t state) override { loadState = state; }
    float AssetCompletion() override { return assets; }
    void SetViewpoint(const Coord3f&, const Coord3f&, const Coord3f&) override {}
    void UpdateView(float weight, const Coord3f&, const Coord3f&, const Coord3f&) override {
        viewWeights.push_back(weight);
    }
    void Render(float, uint32_t, uint32_t) override { ++renders; }
    void StreamAround(const Coord3f& point) override { streamedAround.push_back(point); }
};

// Advance only counts, so the stream stays at STATUS_STARTED until the test sets another status.
struct FakeStream final : IMapLoaderStream {
    uint32_t status = STATUS_STARTED;
    void* buffer = nullptr;
    FakeTile* tile = nullptr;
    unsigned advances = 0;
    // Optional flag outside the stream, which keeps the news of Destroy after a rebuild has
    // overwritten the stream itself.
    bool* destroyed = nullptr;
    uint32_t GetStatus() override { return status; }
    void Advance(uint32_t) override { ++advances; }
    // The tile stays in the host's vector and the pointer is not cleared, so asking twice gives
    // the same tile.
    IMapLoaderTile* TakeTile() override { return tile; }
    // Frees the buffer the stream was created with but not the stream, which is an element of the
    // host's vector. Clearing the pointer keeps a second call from freeing the same block again.
    void Destroy() override {
        MemFree(buffer, __FILE__, __LINE__);
        buffer = nullptr;
        if (destroyed)
            *destroyed = true;
    }
};

struct FakeTracker final : IMapLoaderTracker {
    bool error = false;
    bool finished = false;
    uint32_t done = 0, total = 0;
    unsigned releases = 0;
    // Counts only: the tracker is a member of the host and can be handed out again after its
    // release.
    void Release() override { ++releases; }
    void Advance() override {}
    bool HasError() override { return error; }
    bool IsFinished() override { return finished; }
    uint32_t FilesDone() override { return done; }
    uint32_t FilesTotal() override { return total; }
    uint64_t BytesDone() override { return 1234; }
};

// Everything but the world view, the device and the clock, over either the
// bare interface or the world view's part of the client.
template <class Base>
struct TFakeHostCore : Base {
    using Event = IMapLoaderHost::Event;
    uint32_t view = MAP_LOADER_VIEW_VARA_LOAD;
    int mapDef = 0;
    uint32_t defFlags = 0;
    bool portalReady = true;
    bool hasTracker = true;
    FakeTracker tracker;
    int manifestIndex = -1;
    float portalCompletion = 0;
    std::u16string heldMap;
    uint32_t modelsLoaded = 0, modelsTotal = 0;
    bool controlled = true;
    bool worldReady = true;
    uint32_t agentsLoading = 0;

    // Files of the next rebuild; each gets a stream and a tile.
    unsigned files = 0;
    // The loader gets pointers to these elements, so neither vector may be resized while a load is
    // using them.
    std::vector<FakeStream> streams;
    std::vector<FakeTile> tiles;
    // Makes the direct load of file 1 fail while the others succeed; with fewer than two files it
    // has no effect.
    bool failLoadOf1 = false;

    std::vector<Event> events;
    std::vector<uint32_t> streamingModes;
    unsigned rebuilds = 0, reuses = 0, thunkDestroys = 0, finishes = 0, fileLoads = 0;
    std::vector<bool> reuseAsks;
    unsigned streamArounds = 0;

    uint32_t CurrentView() override { return view; }
    void OnEvent(Event event, uint32_t) override { events.push_back(event); }
    // Gives the same non-null address for any map id; the test varies the flags through defFlags
    // instead.
    const void* GetMapDef(uint32_t) override { return &mapDef; }
    uint32_t MapDefFlags(const void*) override { return defFlags; }
    bool MapDefLoadFlag(const void*) override { return true; }
    void SetStreamingMode(uint32_t mode) override { streamingModes.push_back(mode); }
    bool PortalIsReady() override { return portalReady; }
    // With hasTracker false the loader gets null, the case of a portal without a tracker.
    IMapLoaderTracker* PortalGetTracker(const void*) override { return hasTracker ? &tracker : nullptr; }
    int PortalManifestIndex(const Coord3f&, bool reuse) override {
        reuseAsks.push_back(reuse);
        return manifestIndex;
    }
    float PortalCompletion() override { return portalCompletion; }
    uint32_t PortalModelsToPreload() override { return 7; }
    void PortalFinish() override { ++finishes; }
    // Compares the text, not the pointers. An empty heldMap means no map is held, so even an empty
    // name doesn't match.
    bool MapThunkHoldsMap(const char16_t* name) override { return !heldMap.empty() && heldMap == name; }
    void MapThunkReuse() override { ++reuses; }
    uint32_t MapThunkRebuild(const void*) override {
        ++rebuilds;
        // Both vectors get fresh elements before the loop takes tile addresses, since a later
        // assign could move them. A stream that still holds a buffer must be destroyed before
        // this, because overwriting it drops the pointer without freeing the block.
        streams.assign(files, FakeStream());
        tiles.assign(files, FakeTile());
        for (unsigned i = 0; i < files; ++i)
            streams[i].tile = &tiles[i];
        return files;
    }
    void MapThunkDestroy() override { ++thunkDestroys; }
    void MapThunkRegisterTile(IMapLoaderTile*, uint32_t) override {}
    // Gives each file its own non-zero size: 16 for file 0, 18 for file 2.
    uint32_t MapFileSize(uint32_t index) override { return 16 + index; }
    bool MapFileLoad(uint32_t index, void*, uint32_t) override {
        // Failed loads count too, and the buffer is left unfilled in either case.
        ++fileLoads;
        return !(failLoadOf1 && index == 1);
    }
    IMapLoaderStream* MapFileCreateStream(uint32_t index, void* buffer, uint32_t, uint32_t, uint32_t) override {
        // From here the stream holds the buffer and its Destroy frees it, so the buffer must come
        // from the Mem.h allocator. The index must be below the count the last rebuild returned;
        // it is not checked.
        streams[index].buffer = buffer;
        return &streams[index];
    }
    int DetailParam() override { return 0; }
    bool HighDetail() override { return false; }
    bool MissionMap(uint32_t*, uint32_t*) override { return false; }
    uint32_t ModelsLoaded() override { return modelsLoaded; }
    uint32_t ModelsTotal() override { return modelsTotal; }
    void ModelsAdvance() override {}
    bool HasControlledCharacter() override { return controlled; }
    void AgentsStreamAround(const Coord3f&, float) override { ++streamArounds; }
    uint32_t AgentsLoading() override { return agentsLoading; }
    uint32_t AgentCharacterCount() override { return 3; }
    void AgentAssets(uint32_t* loaded, uint32_t* total) override { *loaded = *total = 0; }
    void WorldReadinessRebuild() override {}
    bool IsWorldReady() override { return worldReady; }
    void PagedImagesAdvance() override {}
};

struct FakeHost final : TFakeHostCore<IMapLoaderHost> {
    bool renderer = false;
    bool camera = true;
    // The clock stands at 1000 until the test moves it, so waits measured in time end only when
    // the test says so.
    uint32_t time = 1000;
    unsigned prepares = 0;
    bool lastKeepStream = false;

    bool WorldViewHasRenderer() override { return renderer; }
    void PrepareVaraRenderer(const Coord3f&, float, bool, bool keepStream) override {
        ++prepares;
        // Keeps the latest call's value only; prepares tells how many calls there were.
        lastKeepStream = keepStream;
    }
    bool WorldViewCamera(MapLoaderCamera* out) override {
        *out = {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0.87f, 640, 480};
        return camera;
    }
    void FlushDevice() override {}
    uint32_t TimeMs() override { return time; }
};

}  // namespace maploadtest
