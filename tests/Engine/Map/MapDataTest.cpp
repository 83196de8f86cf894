/*
 * Drives the map loader over images built in memory and checks its states, its results and its
 * unwinding after a failure. A test hands bytes to Loader, calls Run until Update reports the end,
 * reads the state, and on success may take the map before releasing the loader. The fake modules
 * and the expansion hook record their calls in globals, which SetUp prepares anew and the tests
 * compare with the expected order. Other tests cover file types, keys, absent chunks, unknown
 * chunk versions and a read that does not finish; the last one checks the file type codes without
 * a loader.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Map/Area/AreaContext.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/MapParams.h"
#include "Engine/Map/Surface/Surface.h"
#include "Services/Crypt/CptRc4.h"
#include "tests/Engine/Map/MapTestFiles.h"
#include "tests/Engine/Map/MapTestModules.h"
#include "tests/Support/LogCapture.h"
#include "tests/Engine/Map/MapPackedValue.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

// Globals, because the hook that fills them is a lambda without captures.
uint32_t g_expansionValue;
unsigned g_expansionCalls;

using maptest::Identity;

// A read that never finishes.
class CStuckRead final : public IMapFileRead {
public:
    // Counts the polls, so a test can tell that the loader asked at all.
    bool IsFinished() override {
        ++polls;
        return false;
    }
    bool Succeeded() override { return false; }
    void* TakeImage(uint32_t* outBytes) override {
        *outBytes = 0;
        return nullptr;
    }
    void Stop() override { stopped = true; }
    // Only sets a flag: the object lives on the test's stack and must not delete itself.
    void Release() override { released = true; }
    unsigned polls = 0;
    bool stopped = false;
    bool released = false;
};

class MapDataTest : public testing::Test {
protected:
    void SetUp() override {
        // Maps with an environment read its star file at their first update.
        TestPlatformStartup();
        maptest::RegisterTestModules();
        // Differs from the 5 that the test map carries, so a hook that did not run cannot pass for
        // one that did.
        g_expansionValue = 0xFFFF;
        g_expansionCalls = 0;
        MapHooks hooks = {};
        hooks.applyExpansionFeature = [](uint32_t value) {
            g_expansionValue = value;
            ++g_expansionCalls;
        };
        MapHooksSet(&hooks);
    }
    void TearDown() override { MapHooksSet(nullptr); }

    static CMapData* Loader(const std::vector<uint8_t>& bytes, uint32_t keyLow = 0, uint32_t keyHigh = 0) {
        return MapDataCreate(u"Maps\\test.map", MapFileReadFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size())),
                             1, Identity(), nullptr, keyLow, keyHigh);
    }
    // Updates until the loader is done; the number of calls.
    static unsigned Run(CMapData* loader) {
        unsigned calls = 1;
        while (!loader->Update(100))
            ++calls;
        return calls;
    }
};

TEST_F(MapDataTest, LoadsWriterMadeMapModuleByModule) {
    CMapData* loader = Loader(maptest::WriteTestMap());
    EXPECT_EQ(loader->GetLoadProgress(), 0.0f);
    EXPECT_EQ(loader->Update(100), 0u);
    EXPECT_EQ(loader->GetState(), MAP_DATA_STATE_OPENING);  // a state change ends the call
    EXPECT_EQ(loader->Update(100), 0u);
    EXPECT_EQ(loader->GetState(), MAP_DATA_STATE_LOADING);
    Run(loader);
    ASSERT_EQ(loader->GetState(), MAP_DATA_STATE_COMPLETE);
    EXPECT_EQ(loader->GetLoadProgress(), 1.0f);
    // A finished loader keeps answering 1. The call comes before the hook's count is checked, so
    // it also shows that updating again does not apply the expansion value twice.
    EXPECT_EQ(loader->Update(100), 1u);
    EXPECT_EQ(g_expansionCalls, 1u);
    EXPECT_EQ(g_expansionValue, 5u);  // the last property's low word

    // Taking the map hands it to the test: it outlives the loader released next and needs its own
    // MapDestroy.
    CMap* map = loader->TakeMap();
    loader->Release();
    EXPECT_EQ(map->GetProject(), 0u);
    EXPECT_EQ(map->GetMapRect().x1, 6144.0f);
    EXPECT_EQ(map->GetParamsFlags(), 0x10u);
    EXPECT_EQ(map->GetParamsGuid()[15], 15);
    for (uint32_t id : {MAP_MODULE_PARAMS, MAP_MODULE_BLOCK, MAP_MODULE_TERRAIN, MAP_MODULE_SURFACE,
                        MAP_MODULE_AREA, MAP_MODULE_LAYERS, MAP_MODULE_COLLIDE, MAP_MODULE_WATER})
        EXPECT_TRUE(map->HasModule(id)) << id;
    EXPECT_TRUE(map->HasModule(MAP_MODULE_PROP));  // without a 'prp2' chunk: no props
    float height = 0;
    // Vertices are 96 units apart, with columns counted east from x = -6144 and rows south from y
    // = 6144. Column 3, row 5 is therefore (-5856, 5664).
    EXPECT_TRUE(map->GetTerrainHeight({-6144 + 96 * 3, 6144 - 96 * 5, 0}, &height));
    EXPECT_FLOAT_EQ(height, maptest::HillHeight(3, 5));
    EXPECT_FALSE(map->GetTerrainHeight({10, 10, 0}, &height));  // past the terrain: outside, no assertion
    // The height still held the hill's value from the query before, so the failed query must have
    // written the zero.
    EXPECT_EQ(height, 0.0f);
    EXPECT_EQ(static_cast<CAreaContext*>(map->GetModule(MAP_MODULE_AREA))->GetAreaCount(), 3u);
    MapDestroy(map);
    // Compared after MapDestroy so that the unloads are in the log. Only the two fakes write to
    // it; the built-in modules leave no entry.
    EXPECT_EQ(maptest::g_moduleLog.calls,
              (std::vector<std::string>{"load Collide", "load Water", "unload", "unload"}));
}

TEST_F(MapDataTest, FileKindsDecideProjectOrFailure) {
    struct Case {
        uint32_t fileType;
        unsigned state;
        unsigned project;
    };
    // The last letter decides whether the file loads: c does, r and x do not. The first three pick
    // the project: 0 for map, 1 for ngm, 2 for a prefix that is neither. The project of a failing
    // row is not compared.
    const Case cases[] = {
        {PackFourCC("mapc"), MAP_DATA_STATE_COMPLETE, 0},
        {PackFourCC("ngmc"), MAP_DATA_STATE_COMPLETE, 1},
        {PackFourCC("xyzc"), MAP_DATA_STATE_COMPLETE, 2},
        {PackFourCC("mapr"), MAP_DATA_STATE_FAILED, 0},
        {PackFourCC("mapx"), MAP_DATA_STATE_FAILED, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = maptest::WriteTestMap();
        std::memcpy(bytes.data() + 8, &c.fileType, 4);  // the header's file type
        // Proves that the patch hit the type field; otherwise a case could pass or fail for the
        // wrong reason.
        ASSERT_EQ(PackFileGetType(static_cast<uint32_t>(bytes.size()), bytes.data()), Val(c.fileType));
        CMapData* loader = Loader(bytes);
        Run(loader);
        EXPECT_EQ(loader->GetState(), Val(c.state)) << std::hex << c.fileType;
        if (loader->GetState() == MAP_DATA_STATE_COMPLETE) {
            CMap* map = loader->TakeMap();
            EXPECT_EQ(map->GetProject(), Val(c.project));
            MapDestroy(map);
        }
        loader->Release();
    }
    // Not a pack file at all, and a failed read.
    const std::vector<uint8_t> junk(64, 0x5A);
    CMapData* loader = Loader(junk);
    Run(loader);
    EXPECT_EQ(loader->GetState(), MAP_DATA_STATE_FAILED);
    loader->Release();
    loader = MapDataCreate(u"missing", MapFileReadFromMemory(nullptr, 0), 1, Identity(), nullptr, 0, 0);
    Run(loader);
    EXPECT_EQ(loader->GetState(), MAP_DATA_STATE_FAILED);
    loader->Release();
}

TEST_F(MapDataTest, EncryptedMapNeedsItsKey) {
    std::vector<uint8_t> bytes = maptest::WriteTestMap();
    const uint32_t key[2] = {0x12345678, 0x9ABCDEF0};
    CKeyRc4 rc4;
    rc4.SetKey(8, key);
    // RC4 combines the data with a key stream by XOR, so the same call encrypts and decrypts, and
    // it can work in place. The whole image is covered, header included.
    rc4.Process(bytes.data(), bytes.data(), bytes.size());

    CMapData* withKey = Loader(bytes, key[0], key[1]);
    Run(withKey);
    EXPECT_EQ(withKey->GetState(), MAP_DATA_STATE_COMPLETE);
    withKey->Release();  // destroys the untaken map

    CMapData* withoutKey = Loader(bytes);
    Run(withoutKey);
    EXPECT_EQ(withoutKey->GetState(), MAP_DATA_STATE_FAILED);
    withoutKey->Release();

    // Only the high word set still decrypts.
    std::vector<uint8_t> highOnly = maptest::WriteTestMap();
    // A loader that looked at the low word alone would take this key for no key and fail on the
    // scrambled bytes.
    const uint32_t highKey[2] = {0, 7};
    CKeyRc4 rc4High;
    rc4High.SetKey(8, highKey);
    rc4High.Process(highOnly.data(), highOnly.data(), highOnly.size());
    CMapData* high = Loader(highOnly, 0, 7);
    Run(high);
    EXPECT_EQ(high->GetState(), MAP_DATA_STATE_COMPLETE);
    high->Release();
}

TEST_F(MapDataTest, FailingModuleUnwindsTheOnesBefore) {
    // The built-in modules before it load; Collide fails.
    maptest::g_moduleLog.failCollide = true;
    CMapData* loader = Loader(maptest::WriteTestMap());
    Run(loader);
    EXPECT_EQ(loader->GetState(), MAP_DATA_STATE_FAILED);
    // Loading stops at the failure, so Water is not tried. Collide gave no module, so it gets no
    // unload either.
    EXPECT_EQ(maptest::g_moduleLog.calls, (std::vector<std::string>{"load Collide"}));
    // The expansion value is not applied for a map that fails to load.
    EXPECT_EQ(g_expansionCalls, 0u);
    loader->Release();

    // Water fails after Collide: Collide's unload is the fake's.
    maptest::g_moduleLog = {};
    // The reset above also cleared failCollide, so Collide loads this time and has something to
    // unwind.
    maptest::g_moduleLog.failWater = true;
    loader = Loader(maptest::WriteTestMap());
    Run(loader);
    EXPECT_EQ(loader->GetState(), MAP_DATA_STATE_FAILED);
    EXPECT_EQ(maptest::g_moduleLog.calls, (std::vector<std::string>{"load Collide", "load Water", "unload"}));
    loader->Release();
}

// The client's map types need their environment: without the chunk, or
// with one the import refuses, the load fails and unwinds; the server's
// type loads without it.
TEST_F(MapDataTest, MapsOfTheClientsTypesWithoutAnEnvironmentFailToLoad) {
    {
        CLogCapture log;
        CMapData* loader = Loader(maptest::WriteTestMap(1, 0, maptest::WITH_ALL | maptest::WITHOUT_ENVIRONMENT));
        Run(loader);
        EXPECT_EQ(loader->GetState(), MAP_DATA_STATE_FAILED);
        loader->Release();
        bool logged = false;
        // Searches every captured line, since the load may log other things as well.
        for (const std::string& line : CLogCapture::Take())
            logged |= line.find("has no environment chunk") != std::string::npos;
        EXPECT_TRUE(logged);
    }
    CMapData* loader = Loader(maptest::WriteTestMap(1));
    Run(loader);
    ASSERT_EQ(loader->GetState(), MAP_DATA_STATE_COMPLETE);
    CMap* map = loader->TakeMap();
    loader->Release();
    ASSERT_TRUE(map->HasModule(MAP_MODULE_ENVIRONMENT));
    // The module answers the map's view distance: no fog in the test
    // environment, so the environment's own, which is the terrain's draw
    // distance (not the environment's default of 12000).
    ASSERT_GT(map->GetTerrainClientDistance(), 12000.0f);
    EXPECT_FLOAT_EQ(map->GetViewDistance({0, 0, -100}), map->GetTerrainClientDistance());
    // Nothing is checked afterwards: the update only has to run through with an environment module
    // present.
    map->Update(0.033f, {0, 0, -100}, {10, 0, -100}, {0, 0, -1});
    MapDestroy(map);

    CMap* serverMap = maptest::LoadTestMap(maptest::WriteTestMap(2), 2);
    ASSERT_NE(serverMap, nullptr);
    EXPECT_FALSE(serverMap->HasModule(MAP_MODULE_ENVIRONMENT));
    MapDestroy(serverMap);
}

// Six modules of the test's own, loaded in registration order; the sixth fails.
std::vector<std::string> g_sixLog;

// The registry takes plain functions, so the number is a template argument: each N gives a
// separate function that knows which name to log.
template <unsigned N>
IMapModule* NthLoad(CMap*, const MapModuleLoadArgs&, IPackFile*) {
    // Logged before the result is chosen, so the failing sixth leaves its entry too.
    g_sixLog.push_back("load " + std::to_string(N));
    return N == 6 ? nullptr : MemNew<maptest::CFakeModule>(MemCategoryGetMapAssets());
}
template <unsigned N>
void NthUnload(IMapModule* module) {
    g_sixLog.push_back("unload " + std::to_string(N));
    MemDelete(module);
}

TEST_F(MapDataTest, FailingSixthModuleUnwindsTheFiveBefore) {
    // Drops the modules SetUp registered, so that the log holds these six alone.
    MapRegistryReset();
    const MapModuleInfo six[] = {
        {3, u"One", 0x2, {}, NthLoad<1>, NthUnload<1>, nullptr},   {6, u"Two", 0x2, {}, NthLoad<2>, NthUnload<2>, nullptr},
        {8, u"Three", 0x2, {}, NthLoad<3>, NthUnload<3>, nullptr}, {12, u"Four", 0x2, {}, NthLoad<4>, NthUnload<4>, nullptr},
        {14, u"Five", 0x2, {}, NthLoad<5>, NthUnload<5>, nullptr}, {18, u"Six", 0x2, {}, NthLoad<6>, NthUnload<6>, nullptr},
    };
    for (const MapModuleInfo& info : six)
        MapRegisterModule(info);
    g_sixLog.clear();
    CMapData* loader = Loader(maptest::WriteTestMap());
    Run(loader);
    EXPECT_EQ(loader->GetState(), MAP_DATA_STATE_FAILED);
    // Unwinding runs forward, in load order from 1 to 5, not in reverse. The sixth returned null
    // and is not unloaded.
    EXPECT_EQ(g_sixLog, (std::vector<std::string>{"load 1", "load 2", "load 3", "load 4", "load 5", "load 6", "unload 1",
                                                  "unload 2", "unload 3", "unload 4", "unload 5"}));
    loader->Release();
    // The registry outlives the test, so the usual modules are put back in place of the six.
    maptest::RegisterTestModules();
}

TEST_F(MapDataTest, MapWithoutTerrainFailsToLoad) {
    // Terrain is required, unlike props, whose missing chunk merely gives a map without any.
    CMapData* loader = Loader(maptest::WriteTestMap(1, 0, maptest::WITH_ALL & ~maptest::WITH_TERRAIN));
    Run(loader);
    EXPECT_EQ(loader->GetState(), MAP_DATA_STATE_FAILED);
    loader->Release();
}

TEST_F(MapDataTest, MapWithoutParametersFailsToLoad) {
    CMapData* loader = Loader(maptest::WriteTestMap(1, 0, maptest::WITH_ALL & ~maptest::WITH_PARAMS));
    Run(loader);
    EXPECT_EQ(loader->GetState(), MAP_DATA_STATE_FAILED);
    EXPECT_TRUE(maptest::g_moduleLog.calls.empty());  // Params is the first module
    loader->Release();
}

TEST_F(MapDataTest, ReadIsPolledReleasedAndStoppedWhenUnfinished) {
    CStuckRead stuck;
    CMapData* loader = MapDataCreate(u"stuck", &stuck, 1, Identity(), nullptr, 0, 0);
    // Even a time budget of 0 polls the read once; unfinished, it keeps the loader in the reading
    // state with no progress.
    EXPECT_EQ(loader->Update(0), 0u);
    EXPECT_EQ(loader->GetState(), MAP_DATA_STATE_READING);
    EXPECT_GE(Val(stuck.polls), 1u);
    EXPECT_EQ(loader->GetLoadProgress(), 0.0f);
    // Releasing the loader in the middle of a read has to stop the read and release it. The flags
    // do not record which came first.
    loader->Release();
    EXPECT_TRUE(stuck.stopped);
    EXPECT_TRUE(stuck.released);
}

TEST_F(MapDataTest, ChunksAtVersionsWithoutLayoutAreDroppedNotRead) {
    for (const unsigned version : {0u, 3u}) {  // an old version nothing describes, and a newer one
        // Written without surfaces, so the chunk added below is the only one of its kind.
        std::vector<uint8_t> bytes = maptest::WriteTestMap(1, 0, maptest::WITH_ALL & ~maptest::WITH_SURFACES);
        IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(bytes.size()), bytes.data());
        ASSERT_NE(pack, nullptr);
        maptest::SurfaceFixture surfaces;
        const MapSurfaces chunk = surfaces.Chunk();
        // The body has the version 2 layout whatever number it is labelled with, so the number
        // alone is what the loader can object to.
        pack->WriteChunk(MAP_CHUNK_SURF, version, MAP_SURFACES_V2, &chunk);
        TArray<uint8_t> rewritten;
        ASSERT_TRUE(pack->WriteToBuffer(&rewritten, PACK_BITNESS_32));
        pack->Release();

        CLogCapture log;
        CMapData* loader = Loader(std::vector<uint8_t>(rewritten.begin(), rewritten.end()));
        Run(loader);
        // An unknown version costs the map that chunk, not the whole load.
        ASSERT_EQ(loader->GetState(), MAP_DATA_STATE_COMPLETE) << version;
        CMap* map = loader->TakeMap();
        loader->Release();
        SurfaceAttribute attribute;
        // The surface module is still there, but without the chunk it has no attribute even at
        // index 0.
        EXPECT_FALSE(static_cast<CSurface*>(map->GetModule(MAP_MODULE_SURFACE))->GetSurfaceAttribute(0, &attribute))
            << version;
        EXPECT_FALSE(CLogCapture::Take().empty()) << version;
        MapDestroy(map);
    }
}

TEST(MapFileKindTest, BlockTypesRoundTrip) {
    // Only projects 0 and 1 have block codes; 2 is the answer for a code that belongs to neither,
    // as for mapc below.
    for (unsigned project = 0; project < 2; ++project) {
        for (unsigned type = 0; type < 3; ++type) {
            const uint32_t code = BlockFileType(type, project);
            EXPECT_EQ(BlockFileProject(code), project);
            EXPECT_EQ(BlockFileBlockType(code), type);
        }
    }
    EXPECT_EQ(BlockFileType(1, 1), PackFourCC("ngbc"));
    EXPECT_EQ(BlockFileProject(PackFourCC("mapc")), 2u);
    // Block types 0 to 2 make the round trip above. The letter p gives 4 for a block, although it
    // stands for type 3 in a map's code.
    EXPECT_EQ(BlockFileBlockType(PackFourCC("blkp")), 4u);
    EXPECT_EQ(MapFileType(3, 0), PackFourCC("mapp"));
}

}  // namespace
