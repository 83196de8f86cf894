// The portal loader against manifests written with the pack writer, a map
// description, manifest loads and content downloads of the test's own, and
// model preloads recorded through the map hooks.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Engine/Map/MapHooks.h"
#include "Engine/Map/PortalLoader/PoManager.h"
#include "Engine/Map/PortalLoader/PoManifest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Engine/Map/MapPackedValue.h"

namespace {

using MapGuidBytes = std::array<uint8_t, 16>;

// Sets the first and last byte, so two ids differ at both ends of a 16-byte compare. The fake
// description relies on this scheme: map key 1 yields map A's id, and byte 0 alone tells B from
// the others.
MapGuidBytes MakeGuid(uint8_t n) {
    MapGuidBytes guid = {};
    guid[0] = n;
    guid[15] = n;
    return guid;
}
const MapGuidBytes MAP_A = MakeGuid(1), MAP_B = MakeGuid(2), MAP_C = MakeGuid(3);

// ---- model hooks --------------------------------------------------------------

struct ModelLog {
    std::vector<std::u16string> added, released;
    // Runs parallel to added: entry i is the permutation passed with name i.
    std::vector<uint64_t> addedPermutations;
    std::vector<std::u16string> prefetch;
    // Tells a prefetch list that was set to empty from one that was never set.
    unsigned prefetchCalls = 0;
    // Input rather than record: a test puts names here to make the loaded hook answer true for
    // them.
    std::vector<std::u16string> loaded;
};
// Global because the hooks are lambdas without captures and so have no other way to reach the
// test's state.
ModelLog g_models;

void InstallModelHooks() {
    g_models = {};
    MapHooks hooks = {};
    hooks.modelPreloadAdd = [](const char16_t* name, uint64_t permutation) {
        // Stores a copy of the text, so the log doesn't depend on how long the caller's pointer
        // stays valid.
        g_models.added.emplace_back(name);
        g_models.addedPermutations.push_back(permutation);
    };
    hooks.modelPreloadRelease = [](const char16_t* name, uint64_t) { g_models.released.emplace_back(name); };
    hooks.modelPreloadIsLoaded = [](const char16_t* name, uint64_t) {
        for (const std::u16string& loaded : g_models.loaded)
            if (loaded == name)
                return true;
        return false;
    };
    hooks.modelPrefetchSet = [](unsigned count, const char16_t* const* names, const uint64_t*) {
        ++g_models.prefetchCalls;
        // Replaces the former list, so prefetch shows just the latest call.
        g_models.prefetch.assign(names, names + count);
    };
    MapHooksSet(&hooks);
}

// ---- manifest files and their loads ---------------------------------------------

std::vector<uint8_t> ManifestFile(std::vector<ContentMap> maps) {
    // Writes the maps into a complete pack and returns its bytes. The ContentMap entries point at
    // redirectors, starts and models of the caller, which are needed only during this call; SetUp
    // builds them as locals.
    const ContentPortalManifest manifest = {static_cast<uint32_t>(maps.size()), maps.data()};
    IPackFile* pack = PackFileCreateEmpty(PackFourCC("PMFT"));
    pack->WriteChunk(PO_CHUNK_MFST, PO_MFST_VERSION, CONTENT_PORTAL_MANIFEST_V2, &manifest);
    TArray<uint8_t> bytes;
    pack->WriteToBuffer(&bytes, PACK_BITNESS_32);
    pack->Release();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// A manifest load that becomes ready when the test says so. It starts with one reference, for
// whoever opened it, and counting down to 0 doesn't delete it: World owns the object, so tests can
// still read refs and cancels afterwards.
class CFakeLoad final : public IPoManifestLoad {
public:
    explicit CFakeLoad(const std::vector<uint8_t>& bytes) {
        m_pack = PackFileCreate(0, static_cast<uint32_t>(bytes.size()), bytes.data());
    }
    void AddRef() override { ++refs; }
    void Release() override {
        // Catches one release too many, which would otherwise wrap the unsigned count.
        ASSERT_GT(refs, 0u);
        --refs;
    }
    bool IsReady() override { return ready; }
    IPackFile* GetPackFile() override { return m_pack; }
    void Cancel() override { ++cancels; }
    ~CFakeLoad() {
        if (m_pack)
            m_pack->Release();
    }
    unsigned refs = 1;
    unsigned cancels = 0;
    bool ready = false;

private:
    IPackFile* m_pack;
};

// A download whose Cancel only takes effect at the next Tick: that is when finished becomes true.
// Whoever cancels it must therefore go on ticking to see it end. Release just sets a flag, so the
// state can be checked later.
class CFakePreparer final : public IPoPreparer {
public:
    bool CanStart() override { return true; }
    void Start() override { ++starts; }
    void Tick() override {
        ++ticks;
        if (cancelled)
            finished = true;
    }
    bool IsFinished() override { return finished; }
    void Cancel() override { cancelled = true; }
    uint64_t GetBytesDone() override { return 1000; }
    uint32_t GetFilesLeft() override { return 2; }
    void Release() override { released = true; }
    unsigned starts = 0, ticks = 0;
    bool finished = false, cancelled = false, released = false;
};

// The maps' manifests and content manifest ids, and what was asked of them.
struct World {
    std::map<std::u16string, std::vector<uint8_t>> files;
    // Filled when the loader opens a manifest. Indexing a name that was not opened would insert an
    // empty pointer, so tests use count to check that a load is absent.
    std::map<std::u16string, std::unique_ptr<CFakeLoad>> loads;
    std::map<uint32_t, std::unique_ptr<CFakePreparer>> preparers;
};
// Reached through a global for the same reason as g_models; SetUp points it at the fixture's own
// World.
World* g_world;

PoServices FakeServices() {
    return {[](uint32_t id) -> IPoPreparer* {
                auto& preparer = g_world->preparers[id];
                // Indexing has just made an empty entry for a new id. A filled one means that the
                // id was requested twice, which fails the test.
                EXPECT_FALSE(preparer) << "one preparer per id";
                preparer = std::make_unique<CFakePreparer>();
                return preparer.get();
            },
            [](const char16_t* name) -> IPoManifestLoad* {
                auto file = g_world->files.find(name);
                // Decided before loads is indexed, so a manifest with no file leaves no entry
                // there.
                if (file == g_world->files.end())
                    return nullptr;
                auto& load = g_world->loads[name];
                EXPECT_FALSE(load) << "one load per manifest";
                load = std::make_unique<CFakeLoad>(file->second);
                return load.get();
            }};
}

class CDescription final : public IPoMapDescription {
public:
    const char16_t* GetManifestName(const PoGuid& map) override {
        for (const auto& [guid, name] : names)
            if (std::memcmp(guid.data(), map, 16) == 0)
                return name.c_str();
        return nullptr;
    }
    uint32_t GetContentManifestId(const PoGuid& map, unsigned which) override {
        // For B the ids are 100 for which 0 and 101 for which 1.
        return map[0] == MAP_B[0] ? 100 + which : 0;  // B has two, the others none
    }
    void GetMapGuid(uint32_t mapKey, PoGuid* out) override { std::memcpy(*out, MakeGuid(uint8_t(mapKey)).data(), 16); }
    // C has a manifest name but no file in World, so its lookup succeeds here and opening it then
    // returns null.
    std::vector<std::pair<MapGuidBytes, std::u16string>> names = {{MAP_A, u"a.mfst"}, {MAP_B, u"b.mfst"}, {MAP_C, u"c.mfst"}};
};

// Map A: two start points and three redirectors (two to B, which share its
// downloads and manifest; one to C, which has no manifest file). Map B: the
// arrival point of token 7.
class MapPortalLoaderTest : public testing::Test {
protected:
    void SetUp() override {
        InstallModelHooks();
        g_world = &m_world;
        // The three models take different paths: m1 is preloaded and prefetched, m2 with its 0 in
        // the second field is only prefetched, and m3 with 1 in the third field is left out of
        // both. The last field is the permutation.
        ContentMapModel startModels[3] = {{u"m1.mdl", 1, 0, 11}, {u"m2.mdl", 0, 0, 12}, {u"m3.mdl", 1, 1, 13}};
        ContentMapModel farModels[1] = {{u"m4.mdl", 1, 0, 14}};
        ContentMapStart starts[2] = {{1, 3, startModels, {0, 0, 0}, 700.0f}, {2, 1, farModels, {5000, 0, 0}, 100.0f}};
        ContentMapRedirector redirectors[3] = {{{}, 7, {10000, 0, 0}, 100.0f},
                                               {{}, 7, {-10000, 0, 0}, 100.0f},
                                               {{}, 1, {0, 10000, 0}, 100.0f}};
        std::memcpy(redirectors[0].mapGUID, MAP_B.data(), 16);
        std::memcpy(redirectors[1].mapGUID, MAP_B.data(), 16);
        std::memcpy(redirectors[2].mapGUID, MAP_C.data(), 16);
        ContentMap a = {{}, 3, redirectors, 2, starts};
        std::memcpy(a.mapGUID, MAP_A.data(), 16);
        m_world.files[u"a.mfst"] = ManifestFile({a});

        // Placed ahead of the arrival point, so that token 7 has to be found by its value and not
        // by being first.
        ContentMapStart other = {3, 0, nullptr, {0, 0, 0}, 10.0f};
        // Takes its models from the fixture, so a test can change m_arrivalModels and call SetUp
        // again to get new manifests.
        ContentMapStart arrival = {7, static_cast<uint32_t>(m_arrivalModels.size()), m_arrivalModels.data(), {1, 2, 3},
                                   50.0f};
        ContentMapStart starts2[2] = {other, arrival};
        ContentMap b = {{}, 0, nullptr, 2, starts2};
        std::memcpy(b.mapGUID, MAP_B.data(), 16);
        m_world.files[u"b.mfst"] = ManifestFile({b});
    }
    void TearDown() override {
        // The manager goes first: destroying it releases models through the hooks, which are
        // removed only afterwards, and it uses the fakes in m_world, which outlive TearDown.
        if (m_manager)
            PoManagerDestroy(m_manager);
        MapHooksSet(nullptr);
    }

    // Loads map A's manifest with every load finished.
    void LoadA() {
        Matrix43 placement;
        placement.SetIdentity();
        placement.m[0][3] = 1000.0f;  // world x + 1000 in map space
        m_manager = PoManagerCreate(&m_description, placement, FakeServices());
        m_manager->LoadManifest(1);
        m_world.loads[u"a.mfst"]->ready = true;
        // This update reads A's manifest and opens B's. B's load doesn't exist before it, so its
        // ready flag can be set only afterwards; the second update then reads the arrival point.
        m_manager->Update({0, 0, 0}, 0.1f);
        m_world.loads[u"b.mfst"]->ready = true;
        m_manager->Update({0, 0, 0}, 0.1f);
        ASSERT_TRUE(m_manager->IsReady());
    }

    std::vector<ContentMapModel> m_arrivalModels = {
        {u"b1.mdl", 1, 0, 21}, {u"b2.mdl", 0, 0, 22}, {u"b3.mdl", 1, 0, 23}};
    World m_world;
    CDescription m_description;
    IPoManager* m_manager = nullptr;
};

TEST_F(MapPortalLoaderTest, ManifestBuildsRedirectorsThatShareTheNeighboursLoadAndDownloads) {
    m_manager = PoManagerCreate(&m_description, Matrix43{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}}, FakeServices());
    EXPECT_TRUE(m_manager->IsReady());
    m_manager->LoadManifest(1);
    EXPECT_FALSE(m_manager->IsReady());
    m_manager->Update({0, 0, 0}, 0.1f);  // A's manifest still loading
    EXPECT_EQ(m_world.loads.count(u"b.mfst"), 0u);
    m_world.loads[u"a.mfst"]->ready = true;
    m_manager->Update({0, 0, 0}, 0.1f);
    EXPECT_EQ(Val(m_world.loads[u"a.mfst"]->refs), 0u);  // read and dropped
    // One load of B's manifest for both redirectors (C has no file), held by
    // them alone; B's two content manifests started.
    ASSERT_EQ(m_world.loads.count(u"b.mfst"), 1u);
    EXPECT_EQ(m_world.loads.count(u"c.mfst"), 0u);
    // One reference for each of the two redirectors. The one held by the opener is already given
    // up.
    EXPECT_EQ(Val(m_world.loads[u"b.mfst"]->refs), 2u);
    ASSERT_EQ(m_world.preparers.size(), 2u);
    EXPECT_EQ(Val(m_world.preparers[100]->starts), 1u);
    EXPECT_EQ(Val(m_world.preparers[101]->starts), 1u);
    EXPECT_FALSE(m_manager->IsReady());  // the redirectors wait for B's arrival point
    m_world.loads[u"b.mfst"]->ready = true;
    m_manager->Update({0, 0, 0}, 0.1f);
    EXPECT_EQ(Val(m_world.loads[u"b.mfst"]->refs), 0u);
    EXPECT_TRUE(m_manager->IsReady());
    EXPECT_EQ(Val(m_world.preparers[100]->starts), 1u);  // started once, ticked every update
    // The first update came before the downloads existed. The second started and ticked them, the
    // third ticked them again.
    EXPECT_EQ(Val(m_world.preparers[100]->ticks), 2u);
}

TEST_F(MapPortalLoaderTest, MapWithoutManifestIsReadyAtOnce) {
    // Without names the description returns null for map A, so there is nothing to load and no
    // start point to find.
    m_description.names.clear();
    m_manager = PoManagerCreate(&m_description, Matrix43{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}}, FakeServices());
    m_manager->LoadManifest(1);
    EXPECT_TRUE(m_manager->IsReady());
    EXPECT_EQ(m_manager->PreloadStart({0, 0, 0}, false), -1);
}

TEST_F(MapPortalLoaderTest, PreloadsTheStartPointThatHoldsTheArrival) {
    // Created before LoadA, because the message about m3 is logged while the manifest is read.
    CLogCapture log;
    LoadA();
    EXPECT_FALSE(CLogCapture::Take().empty());  // m3's kind 1 is left out
    EXPECT_EQ(m_manager->PreloadProgress(), 0.0f);
    // Radius 700 counts as 500, plus the margin of 100; world x -1000 is map x 0.
    struct Case {
        float worldX;
        int start;
    };
    // Start 0 reaches 500 + 100 = 600 around map x 0: 599 on either side is inside, 601 outside.
    // World 4150 is map 5150, 150 from the second start point, whose reach is 100 + 100 = 200. The
    // result is an index, not a token.
    for (const Case& c : {Case{-1000 + 599, 0}, Case{-1000 - 599, 0}, Case{-1000 + 601, -1}, Case{4000 + 150, 1}}) {
        g_models = {};
        EXPECT_EQ(m_manager->PreloadStart({c.worldX, 0, 0}, true), Val(c.start)) << c.worldX;
        if (c.start == 0) {
            EXPECT_EQ(Val(g_models.added), (std::vector<std::u16string>{u"m1.mdl"}));
            EXPECT_EQ(Val(g_models.addedPermutations), (std::vector<uint64_t>{11}));
            EXPECT_EQ(Val(g_models.prefetch), (std::vector<std::u16string>{u"m1.mdl", u"m2.mdl"}));
            EXPECT_EQ(m_manager->ModelPreloadCount(), 1u);
            EXPECT_EQ(m_manager->PreloadProgress(), 0.0f);
            // Progress counts preloaded models only: m1 alone brings it to 1, although m2 is in
            // the prefetch list and not loaded.
            g_models.loaded = {u"m1.mdl"};
            EXPECT_EQ(m_manager->PreloadProgress(), 1.0f);
        } else if (c.start < 0) {
            EXPECT_EQ(Val(g_models.prefetchCalls), 1u);  // emptied
            EXPECT_TRUE(g_models.prefetch.empty());
            EXPECT_EQ(m_manager->ModelPreloadCount(), 0u);
        }
        m_manager->PreloadFlush();
        m_manager->PreloadStop();
        EXPECT_EQ(Val(g_models.released), Val(g_models.added));
        EXPECT_EQ(m_manager->ModelPreloadCount(), 0u);
    }
}

TEST_F(MapPortalLoaderTest, RedirectorWarmsItsArrivalModelsWhileNearAndReleasesThemTwentySecondsAfter) {
    LoadA();
    g_models = {};
    const Coord3f nearB = {10000, 150, 0}, away = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
        m_manager->Update(nearB, 0.1f);  // one request a frame; b2 is not for preloading
    EXPECT_EQ(Val(g_models.added), (std::vector<std::u16string>{u"b1.mdl", u"b3.mdl"}));
    // Models warmed by a redirector are requested with permutation 0, not with the 21 and 23 from
    // the manifest; a start point does pass on its own, as 11 above.
    EXPECT_EQ(Val(g_models.addedPermutations), (std::vector<uint64_t>{0, 0}));

    // While a preload runs, redirectors stand still.
    ASSERT_EQ(m_manager->PreloadStart({-1000, 0, 0}, false), 0);
    // 50 seconds away, well over the 20 that would release the models. Had the countdown run
    // meanwhile, b1 and b3 would be gone already and the releases expected below would not come.
    for (int i = 0; i < 10; ++i)
        m_manager->Update(away, 5.0f);
    m_manager->PreloadFlush();
    m_manager->PreloadStop();
    // Forgets m1, which the preload added and released, so that only the redirector's releases are
    // counted.
    g_models = {};

    for (int i = 0; i < 3; ++i)
        m_manager->Update(away, 5.0f);  // 20 s after leaving: 15, 10, 5 left
    EXPECT_TRUE(g_models.released.empty());
    // The fourth step of 5 s uses up the 20 s, and the first model goes in that same update. The
    // others follow in later frames, not all at once.
    m_manager->Update(away, 5.0f);
    EXPECT_EQ(Val(g_models.released), (std::vector<std::u16string>{u"b1.mdl"}));
    m_manager->Update(away, 5.0f);
    m_manager->Update(away, 5.0f);
    EXPECT_EQ(Val(g_models.released), (std::vector<std::u16string>{u"b1.mdl", u"b3.mdl"}));
}

TEST_F(MapPortalLoaderTest, ModelCacheHoldsAtMost128AndRetriesTheRefusedModel) {
    std::vector<std::u16string> names;
    // Makes 130 different names from two letters: i = 0 gives manyAa, 27 gives manyBb and 129
    // gives manyEz. The list is complete before the models below take c_str pointers into it,
    // since growing the vector could move the texts.
    for (int i = 0; i < 130; ++i)
        names.push_back(u"many" + std::u16string(1, char16_t(u'A' + i / 26)) + std::u16string(1, char16_t(u'a' + i % 26)));
    m_arrivalModels.clear();
    for (const std::u16string& name : names)
        m_arrivalModels.push_back({name.c_str(), 1, 0, 0});
    SetUp();  // manifests again with the long arrival list
    LoadA();
    g_models = {};
    // Near the second redirector to B: 128 of its 130 models.
    for (int i = 0; i < 140; ++i)
        m_manager->Update({-10000, 0, 0}, 0.01f);
    // 140 frames would be enough for all 130 models at one a frame, so the stop at 128 comes from
    // the limit. The last one accepted is names[127].
    EXPECT_EQ(g_models.added.size(), PO_MODEL_CACHE_MAX);
    EXPECT_EQ(g_models.added.back(), names[PO_MODEL_CACHE_MAX - 1]);

    // Near the first: refused until the second lets go of its models 20 s
    // later, one a frame; then the first asks again from its first model.
    g_models = {};
    // 1900 * 0.01 s = 19 s, just short of the release time, so the cache is still full.
    for (int i = 0; i < 1900; ++i)
        m_manager->Update({10000, 0, 0}, 0.01f);
    EXPECT_TRUE(g_models.added.empty());
    // 4 more seconds: about 100 frames to reach 20 s, 128 to release and 128 to add, 356 in all,
    // which fits into 400.
    for (int i = 0; i < 400; ++i)
        m_manager->Update({10000, 0, 0}, 0.01f);
    EXPECT_EQ(g_models.released.size(), PO_MODEL_CACHE_MAX);
    ASSERT_EQ(g_models.added.size(), PO_MODEL_CACHE_MAX);
    EXPECT_EQ(g_models.added.front(), names[0]);
}

TEST_F(MapPortalLoaderTest, DestroyingReleasesModelsCancelsLoadsAndEndsDownloads) {
    m_manager = PoManagerCreate(&m_description, Matrix43{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}}, FakeServices());
    m_manager->LoadManifest(1);
    m_world.loads[u"a.mfst"]->ready = true;
    m_manager->Update({10000, 0, 0}, 0.1f);  // B's manifest still loading
    ASSERT_EQ(Val(m_world.loads[u"b.mfst"]->refs), 2u);
    PoManagerDestroy(m_manager);
    // Keeps TearDown from destroying the manager a second time.
    m_manager = nullptr;
    EXPECT_EQ(Val(m_world.loads[u"b.mfst"]->refs), 0u);
    EXPECT_GE(Val(m_world.loads[u"b.mfst"]->cancels), 1u);
    for (auto& [id, preparer] : m_world.preparers) {
        EXPECT_TRUE(preparer->cancelled) << id;
        // The fake finishes only in a Tick after Cancel, so this shows that destruction kept
        // ticking the cancelled downloads.
        EXPECT_TRUE(preparer->finished) << id;
        EXPECT_TRUE(preparer->released) << id;
    }

    // The old manager is gone but its fakes remain. They are cleared because the new manager opens
    // the same names and ids, which would trip the checks for duplicates.
    m_world.loads.clear();
    m_world.preparers.clear();
    LoadA();
    g_models = {};
    m_manager->Update({10000, 0, 0}, 0.1f);
    ASSERT_EQ(g_models.added.size(), 1u);
    // Unlike destruction, this leaves a manager that can still be used: its models are released
    // and it reports ready.
    m_manager->Reset();
    EXPECT_EQ(Val(g_models.released), Val(g_models.added));
    EXPECT_TRUE(m_manager->IsReady());
}

}  // namespace
