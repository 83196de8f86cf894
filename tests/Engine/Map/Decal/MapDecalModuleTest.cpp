/*
 * Runs the decal module against a fake decal manager that is plugged in through the map hooks. Map
 * files are built in memory and loaded as a whole map or imported straight into a module, and the
 * fake records what the module sends: descriptions, enables, removals, update radii. For
 * projection the path turns round: a test calls the callbacks the module gave when it created the
 * manager, and the module answers from the terrain and the prop models. The hooks reach the
 * running fixture's record through one global pointer, which must be set before a module is made
 * and stay set until the map is destroyed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Core/Basics/MathCommon.h"
#include "Engine/Map/Decal/MapDecalModule.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/MapPrefs.h"
#include "Services/Packfile/Packfile.h"
#include "tests/Engine/Map/Decal/DecalTestChunk.h"
#include "tests/Engine/Map/Env/EnvTestChunk.h"
#include "tests/Engine/Map/MapTestFiles.h"
#include "tests/Engine/Map/TerrainClient/TrnTestMaterials.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestDataHome.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

using decaltestchunk::PROP_A;
using decaltestchunk::PROP_B;

// The map is placed off the origin, so a value left in the map's frame shows up: x 100 in the file
// must arrive as 1100.
constexpr float DECAL_PLACE_X = 1000.0f;

// A decal manager that records what the module hands it.
struct FakeDecals {
    // Copied when the manager is created. The context inside belongs to the module, so the tests
    // call these only while the map is loaded.
    MapDecalCallbacks callbacks = {};
    uint32_t capacity = 0;
    int created = 0, destroyed = 0, clears = 0;
    std::vector<MapDecalDesc> added;
    std::vector<std::u16string> materials;
    std::vector<std::vector<std::u16string>> textures;
    std::vector<std::vector<uint64_t>> props;
    std::vector<std::pair<uint64_t, bool>> enables;
    std::vector<uint64_t> removed;
    std::vector<uint64_t> inRect;  // the rectangle query's answer
    std::vector<float> radii;
    std::vector<std::pair<void*, void*>> modelDecals;
    // Read with operator[], so a model no test has marked counts as not loaded.
    std::map<void*, bool> modelLoaded;
    // The id of the next decal added. Ids follow the order of adding, so the first three decals of
    // a fresh fixture are 100, 101 and 102.
    uint64_t next = 100;
};
// Points at the running fixture's m_fake and owns nothing. It is null between tests.
FakeDecals* g_fake = nullptr;

// Only its address matters: it serves as the manager handle, which the tests compare with what the
// map returns.
int s_decalManager;

// Hooks not assigned here stay zero from the initialisation. The lambdas capture nothing and go
// through g_fake, so a call made while that is null would crash.
MapHooks DecalFakeHooks() {
    MapHooks hooks = {};
    hooks.decalManagerCreate = [](const MapDecalCallbacks& callbacks, uint32_t capacity) -> void* {
        g_fake->callbacks = callbacks;
        g_fake->capacity = capacity;
        ++g_fake->created;
        return &s_decalManager;
    };
    hooks.decalManagerDestroy = [](void*) { ++g_fake->destroyed; };
    hooks.decalAdd = [](void*, const MapDecalDesc& decal) {
        // This copy keeps the description's pointers as they were. Names and prop ids are
        // therefore copied into lists of their own, at the same index, and the tests read those
        // after the call has ended.
        g_fake->added.push_back(decal);
        g_fake->materials.emplace_back(decal.materialName);
        std::vector<std::u16string> names;
        for (unsigned i = 0; i < decal.textureCount; ++i)
            names.emplace_back(decal.textureNames[i]);
        g_fake->textures.push_back(names);
        g_fake->props.emplace_back(decal.propIds, decal.propIds + decal.propCount);
        return g_fake->next++;
    };
    hooks.decalRemove = [](void*, uint64_t id) { g_fake->removed.push_back(id); };
    hooks.decalEnable = [](void*, uint64_t id, bool on) { g_fake->enables.emplace_back(id, on); };
    // Ignores the rectangle and reports the ids in inRect, so a test picks the answer itself.
    hooks.decalQueryInRect = [](void*, const float*, void (*found)(void*, uint64_t), void* context) {
        for (uint64_t id : g_fake->inRect)
            found(context, id);
    };
    hooks.decalClear = [](void*) { ++g_fake->clears; };
    hooks.decalUpdate = [](void*, float, const float*, float radius) { g_fake->radii.push_back(radius); };
    hooks.decalModelIsLoaded = [](void* model) { return g_fake->modelLoaded[model]; };
    hooks.decalModelAddDecal = [](void* model, void* decal) { g_fake->modelDecals.emplace_back(model, decal); };
    return hooks;
}

// The prop module's side: a model per prop, counting references.
class CFakeProps final : public IMapModule, public IMapPropModels {
public:
    struct Model {
        int refs = 0;
    };
    // Uses find rather than operator[], so an unknown guid gives null and leaves no entry behind.
    // Each model handed out adds a reference that ReleasePropModel must take off again.
    void* AcquirePropModel(uint64_t guid) override {
        auto it = m_models.find(guid);
        if (it == m_models.end())
            return nullptr;
        ++it->second.refs;
        return &it->second;
    }
    void ReleasePropModel(void* model) override { --static_cast<Model*>(model)->refs; }
    // A std::map keeps its elements in place when others are added, so a pointer to a Model can
    // serve as the model's handle.
    std::map<uint64_t, Model> m_models;
};

// A whole map with environment, terrain, materials and decals. Its bounds run from -3072 to 3072,
// which the fixture's placement moves to -2072 to 4072 in x.
std::vector<uint8_t> WriteDecalFullMap() {
    CMapWriter writer(1, 0);
    envtest::WriteTestEnvironment(&writer);
    writer.WriteParams({{-3072, -3072, 3072, 3072}, 0, {}});
    maptest::TerrainFixture terrain(64, 64);
    trntest::MaterialFixture materials(4);
    trntest::WriteTerrainWithMaterials(&writer, terrain.Chunk(), &materials);
    decaltestchunk::WriteDecals(&writer);
    TArray<uint8_t> bytes;
    writer.WriteToBuffer(&bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Gives null when no pack can be made of the bytes. Otherwise the chunks are prepared before
// anything reads them, and the caller releases the pack.
IPackFile* DecalOpenPack(const std::vector<uint8_t>& bytes) {
    IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(bytes.size()), bytes.data());
    if (pack)
        MapPrepareChunks(pack, 1, u"test.map");
    return pack;
}

// Holds the fake, the hooks and the map of one test. Tests either call Load for a full map or
// build a CMap of their own with the identity placement from SetUp.
class MapDecalModuleTest : public TestDataHome {
protected:
    void SetUp() override {
        TestDataHome::SetUp();
        TestPlatformStartup();
        MapPrefReset();
        MapPrefSet(MAP_PREF_DECALS, 1);
        MapRegistryReset();
        MapRegisterModules(nullptr, 0);
        // Set before the hooks are installed, since each hook writes through it.
        g_fake = &m_fake;
        m_hooks = DecalFakeHooks();
        MapHooksSet(&m_hooks);
        m_placement.SetIdentity();
    }
    void TearDown() override {
        if (m_map) {
            // The module the map loaded goes back, to be unloaded with it.
            if (m_propsSet)
                m_map->SetModule(MAP_MODULE_PROP, m_loadedProps);
            // Must come before the hooks and g_fake are cleared: destroying the map destroys the
            // decal manager, and that hook counts in g_fake.
            MapDestroy(m_map);
        }
        MapHooksSet(nullptr);
        g_fake = nullptr;
        MapPrefReset();
        TestDataHome::TearDown();
    }
    // Loads the full map at DECAL_PLACE_X and keeps the map and its decal module for the test. The
    // placement must be set before the loader is made, because the loader takes it as an argument.
    void Load() {
        const std::vector<uint8_t> bytes = WriteDecalFullMap();
        MathMatrixFromTranslation(&m_placement, {DECAL_PLACE_X, 0, 0});
        CMapData* loader = MapDataCreate(u"decal.map", MapFileReadFromMemory(bytes.data(), uint32_t(bytes.size())), 1,
                                         m_placement, nullptr, 0, 0);
        while (!loader->Update(100)) {
        }
        ASSERT_EQ(loader->GetState(), MAP_DATA_STATE_COMPLETE);
        // The map is taken out before the loader is released. From here the fixture owns it, and
        // TearDown or the test destroys it.
        m_map = loader->TakeMap();
        loader->Release();
        ASSERT_TRUE(m_map->HasModule(MAP_MODULE_DECAL));
        m_module = static_cast<CDecalModule*>(m_map->GetModule(MAP_MODULE_DECAL));
    }
    // Swaps the map's prop module for the fake one. Only the first call notes the loaded module; a
    // second would otherwise note the fake itself, and TearDown could not put the real one back.
    void SetProps() {
        if (!m_propsSet)
            m_loadedProps = m_map->HasModule(MAP_MODULE_PROP) ? m_map->GetModule(MAP_MODULE_PROP) : nullptr;
        m_propsSet = true;
        m_map->SetModule(MAP_MODULE_PROP, &m_props);
        // operator[] creates the entry with no references, which makes the guid known to
        // AcquirePropModel.
        m_props.m_models[PROP_A];
        m_props.m_models[PROP_B];
    }
    // The same address that AcquirePropModel returns for the guid, so it can be a key of
    // modelLoaded and be compared with the recorded pairs.
    void* ModelOf(uint64_t guid) { return &m_props.m_models[guid]; }

    FakeDecals m_fake;
    MapHooks m_hooks = {};
    Matrix43 m_placement;
    CFakeProps m_props;
    CMap* m_map = nullptr;
    CDecalModule* m_module = nullptr;
    IMapModule* m_loadedProps = nullptr;
    bool m_propsSet = false;
};

TEST_F(MapDecalModuleTest, TheChunksDecalsReachTheManagerTurnedWithTheMapAndDamagedOnesAreLeftOut) {
    CLogCapture log;
    Load();
    EXPECT_EQ(m_fake.created, 1);
    EXPECT_EQ(m_fake.capacity, 100u);
    EXPECT_EQ(m_map->GetDecalManager(), &s_decalManager);
    // The file holds five records. The fourth has a position that is not a number and the fifth a
    // constant token without a value, so the first three remain, with ids 100 to 102.
    ASSERT_EQ(m_fake.added.size(), 3u);
    const std::vector<std::string> lines = CLogCapture::Take();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("left out") != std::string::npos; }),
              2);

    const MapDecalDesc& first = m_fake.added[0];
    EXPECT_FLOAT_EQ(first.position[0], DECAL_PLACE_X + 100);
    EXPECT_FLOAT_EQ(first.position[1], 200);
    EXPECT_FLOAT_EQ(first.extents[0], 50);
    // The record's 0x1, 0x2 and 0x100 become 0x10000, 0x20000 and 4, as the table in the flags
    // test has them.
    EXPECT_EQ(first.flags, 0x10000u | 0x20000u | 4u);
    // In spite of its name the word is 1 for a decal that is shown: this record lacks bit 0x80,
    // and ReapplyStates below enables it.
    EXPECT_EQ(first.hidden, 1u);
    EXPECT_EQ(first.projection, 1u);
    EXPECT_EQ(first.surfaceId, 77u);
    EXPECT_FLOAT_EQ(first.uvScale1[0], 2);
    EXPECT_FLOAT_EQ(first.uvOffset1[0], 0.5f);
    // With no rotation the decal's axes are those of the map, and a placement that only moves
    // leaves them so.
    EXPECT_FLOAT_EQ(first.axis1[0], 1);
    EXPECT_FLOAT_EQ(first.axis2[1], 1);
    EXPECT_EQ(m_fake.materials[0], u"decal\\blood.tmat");
    EXPECT_EQ(m_fake.textures[0], (std::vector<std::u16string>{u"decal\\a.dds", u"decal\\b.dds"}));
    EXPECT_EQ(first.constantCount, 1u);
    // Decals of one material description share a key; the textures are part of it.
    EXPECT_NE(first.materialKey, m_fake.added[1].materialKey);
    // Builds the third decal's key by hand from its material name and flags alone. The file's
    // decal also has a position, extents and a projection, so equal keys show that those do not
    // count. One more flag does change the key.
    MapDecalDesc same = {};
    same.materialName = u"decal\\blood.tmat";
    same.flags = 0x100000;
    EXPECT_EQ(DecalMaterialKey(same), m_fake.added[2].materialKey);
    same.flags |= 8;
    EXPECT_NE(DecalMaterialKey(same), m_fake.added[2].materialKey);

    // A turned decal keeps an orthonormal frame.
    const MapDecalDesc& turned = m_fake.added[1];
    // The record turns by 1.5707964, a quarter circle, so the first axis has left x entirely. The
    // sign is left open; the dot product then checks that the two axes are still at right angles.
    EXPECT_NEAR(std::fabs(turned.axis1[0]), 0, 1e-5);
    EXPECT_NEAR(turned.axis1[0] * turned.axis2[0] + turned.axis1[1] * turned.axis2[1] + turned.axis1[2] * turned.axis2[2], 0,
                1e-5);
    // The repeated id arrives as the file has it. Repeats are dropped only when the decal is
    // projected.
    EXPECT_EQ(m_fake.props[2], (std::vector<uint64_t>{PROP_A, PROP_B, PROP_A}));
    EXPECT_EQ(m_fake.added[2].flags, 0x100000u);

    // The table: the decal with record bit 7 is disabled, and the map's
    // reset shows and hides every decal as the file had them.
    EXPECT_EQ(m_module->GetDecalCount(), 3u);
    ASSERT_NE(m_module->FindDecal(101), nullptr);
    EXPECT_EQ(*m_module->FindDecal(101), 0u);
    EXPECT_EQ(*m_module->FindDecal(100), 1u);
    m_map->ReapplyStates();
    // Sorted because the order of the calls is not part of the contract. The list was not emptied
    // after loading, so an exact match also shows that loading sent no enables.
    std::sort(m_fake.enables.begin(), m_fake.enables.end());
    EXPECT_EQ(m_fake.enables, (std::vector<std::pair<uint64_t, bool>>{{100, true}, {101, false}, {102, true}}));

    // Every frame the manager runs around the camera, at least 6144 units far.
    m_map->Update(0.1f, {DECAL_PLACE_X, 0, -500}, {DECAL_PLACE_X + 10, 0, -500}, {0, 0, -1});
    ASSERT_EQ(m_fake.radii.size(), 1u);
    // Half the view distance, but never under 6144: a view distance of 10000 would give 5000 and
    // so 6144, one of 20000 gives 10000.
    EXPECT_FLOAT_EQ(m_fake.radii[0], std::fmax(0.5f * m_map->GetViewDistance({DECAL_PLACE_X, 0, -500}), 6144.0f));

    // Destroyed here so that the counts can be read while the fake still stands. Clearing m_map
    // keeps TearDown from destroying it twice.
    MapDestroy(m_map);
    m_map = nullptr;
    EXPECT_EQ(m_fake.destroyed, 1);
    EXPECT_GE(m_fake.clears, 1);
}

// Calls the module's create function directly. Both cases must give a module with no decals rather
// than null.
TEST_F(MapDecalModuleTest, LoadFlagBitZeroOrAMissingChunkGiveAnEmptyModule) {
    CMap map(u"t", m_placement, 1, 0);
    const std::vector<uint8_t> bytes = decaltestchunk::WriteDecalMap();
    IPackFile* pack = DecalOpenPack(bytes);
    ASSERT_NE(pack, nullptr);
    MapModuleLoadArgs args = {};
    // The pack does hold three good decals, as the second load shows, so the zero count comes from
    // this flag alone.
    args.flags = 1;
    IMapModule* skipped = DecalModuleCreate(&map, args, pack);
    ASSERT_NE(skipped, nullptr);
    EXPECT_EQ(static_cast<CDecalModule*>(skipped)->GetDecalCount(), 0u);
    MapModuleUnloadCommon(skipped);
    args.flags = 0;
    IMapModule* loaded = DecalModuleCreate(&map, args, pack);
    EXPECT_EQ(static_cast<CDecalModule*>(loaded)->GetDecalCount(), 3u);
    MapModuleUnloadCommon(loaded);
    pack->Release();

    // A map of parameters only, with no decal chunk to find.
    CMapWriter writer(1, 0);
    writer.WriteParams({{-1024, -1024, 1024, 1024}, 0, {}});
    TArray<uint8_t> empty;
    writer.WriteToBuffer(&empty);
    IPackFile* without = DecalOpenPack(std::vector<uint8_t>(empty.begin(), empty.end()));
    IMapModule* none = DecalModuleCreate(&map, args, without);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(static_cast<CDecalModule*>(none)->GetDecalCount(), 0u);
    MapModuleUnloadCommon(none);
    without->Release();
}

TEST_F(MapDecalModuleTest, AnOldChunkArrivesUpgradedWithBothTextureTransforms) {
    CMap map(u"t", m_placement, 1, 0);
    IPackFile* pack = DecalOpenPack(decaltestchunk::WriteOldDecalMap());
    CDecalModule module(&map);
    ASSERT_TRUE(module.Import(pack));
    pack->Release();
    ASSERT_EQ(m_fake.added.size(), 2u);
    const MapDecalDesc& d = m_fake.added[0];
    // The old record has one scale, 2 by 3, and one offset, 0.25 by 0.5; both transforms must
    // carry them. It has no surface bias, so the 1 checked below comes from the upgrade.
    EXPECT_FLOAT_EQ(d.uvScale0[1], 3);
    EXPECT_FLOAT_EQ(d.uvScale1[1], 3);
    EXPECT_FLOAT_EQ(d.uvOffset0[1], 0.5f);
    EXPECT_FLOAT_EQ(d.uvOffset1[1], 0.5f);
    EXPECT_FLOAT_EQ(d.surfaceBias, 1);
    EXPECT_EQ(module.GetDecalCount(), 2u);

    // Version 7 reaches version 9 with its fields and an empty material.
    m_fake.added.clear();
    // The fake's lists grow over imports, so they are emptied to put the next decal at index 0.
    m_fake.materials.clear();
    IPackFile* v7 = DecalOpenPack(decaltestchunk::WriteV7DecalMap());
    ASSERT_TRUE(module.Import(v7));
    v7->Release();
    ASSERT_EQ(m_fake.added.size(), 1u);
    EXPECT_FLOAT_EQ(m_fake.added[0].uvScale1[0], 2);
    EXPECT_FLOAT_EQ(m_fake.added[0].uvOffset1[0], 0.5f);
    EXPECT_FLOAT_EQ(m_fake.added[0].surfaceBias, 0.75f);
    EXPECT_EQ(m_fake.materials[0], u"");
    // One and not three: a second import into the same module replaces the decals of the first.
    EXPECT_EQ(module.GetDecalCount(), 1u);
}

TEST_F(MapDecalModuleTest, ADecalOnPropsWaitsUntilEveryModelHasLoadedAndTakesEachModelOnce) {
    Load();
    SetProps();
    int decal = 0;
    const uint64_t ids[3] = {PROP_A, PROP_B, PROP_A};
    // Prop A is named twice on purpose. 0x40000 asks for no terrain, which goes with the null
    // point callback.
    MapDecalProjection projection = {&decal, {0, 0}, 10, ids, 3, 0x40000, nullptr, nullptr};
    const MapDecalCallbacks& cb = m_fake.callbacks;
    // Decals are off in the preferences: nothing is projected, and that is no failure.
    MapPrefSet(MAP_PREF_DECALS, 0);
    EXPECT_TRUE(cb.project(cb.context, projection));
    MapPrefSet(MAP_PREF_DECALS, 1);
    m_fake.modelLoaded[ModelOf(PROP_A)] = true;
    // False tells the manager to try again later. A is loaded but B is not, and A must not get the
    // decal yet, or the later try would add it a second time.
    EXPECT_FALSE(cb.project(cb.context, projection));
    EXPECT_FALSE(cb.propsReady(cb.context, ids, 3));
    EXPECT_TRUE(m_fake.modelDecals.empty());
    m_fake.modelLoaded[ModelOf(PROP_B)] = true;
    EXPECT_TRUE(cb.propsReady(cb.context, ids, 3));
    EXPECT_TRUE(cb.project(cb.context, projection));
    // Three ids give two pairs, in the order in which the ids first appear.
    const std::vector<std::pair<void*, void*>> taken = {{ModelOf(PROP_A), &decal}, {ModelOf(PROP_B), &decal}};
    EXPECT_EQ(m_fake.modelDecals, taken);
    // The flag that ignores props, and a prop without a model.
    projection.flags |= 0x80000;
    m_fake.modelDecals.clear();
    EXPECT_TRUE(cb.project(cb.context, projection));
    EXPECT_TRUE(m_fake.modelDecals.empty());
    const uint64_t missing[1] = {0xDEAD};
    projection = {&decal, {0, 0}, 10, missing, 1, 0x40000, nullptr, nullptr};
    // A guid without a model gets the same answer as one still loading.
    EXPECT_FALSE(cb.project(cb.context, projection));
    EXPECT_FALSE(cb.propsReady(cb.context, missing, 1));
    // Each path above, failed or not, must have given back the models it acquired.
    for (const auto& [guid, model] : m_props.m_models)
        EXPECT_EQ(model.refs, 0) << guid;
}

// The count is in points of three floats each, and calls append, so the module may deliver the
// triangles in several pieces.
void DecalCollectPoints(void* sink, const float* points, unsigned count) {
    auto* out = static_cast<std::vector<float>*>(sink);
    out->insert(out->end(), points, points + 3 * count);
}

TEST_F(MapDecalModuleTest, TheTerrainUnderADecalIsCollectedWithinTheMapBounds) {
    Load();
    std::vector<float> points;
    // The centre is 500 units inside the map's low x edge: -1572 in the world, -2572 in the map's
    // frame.
    MapDecalProjection projection = {nullptr, {DECAL_PLACE_X - 3072 + 500, 0}, 8, nullptr, 0, 0,
                                     &DecalCollectPoints, &points};
    const MapDecalCallbacks& cb = m_fake.callbacks;
    EXPECT_TRUE(cb.project(cb.context, projection));
    // The circle and its 192-unit margin in the map's frame, as the terrain
    // client answers it, and the triangles back in the world.
    const float r = 8 + 192;
    // With r at 200 this spans x from -2772 to -2372 and y from -200 to 200, in the map's frame
    // because the terrain client is asked directly.
    const float rect[4] = {-3072 + 500 - r, -r, -3072 + 500 + r, r};
    TArray<Coord3f> expected;
    static_cast<IMapTerrainClient*>(m_map->GetModule(MAP_MODULE_TERRAIN_CLIENT))->CollectTrianglesInRect(rect, &expected);
    ASSERT_GT(expected.Count(), 0u);
    // Points come in sixes, two triangles at a time.
    EXPECT_EQ(expected.Count() % 6, 0u);
    ASSERT_EQ(points.size(), 3u * expected.Count());
    EXPECT_FLOAT_EQ(points[0], expected[0].x + DECAL_PLACE_X);
    EXPECT_FLOAT_EQ(points[1], expected[0].y);
    EXPECT_FLOAT_EQ(points[2], expected[0].z);
    float minX = points[0], maxX = points[0];
    for (size_t i = 0; i < points.size(); i += 3)
        minX = std::min(minX, points[i]), maxX = std::max(maxX, points[i]);
    // Triangles are delivered whole, not cut at the rectangle, so they may reach past it; the
    // check allows 96 units on either side.
    EXPECT_GE(minX, DECAL_PLACE_X - 3072 + 500 - r - 96);
    EXPECT_LE(maxX, DECAL_PLACE_X - 3072 + 500 + r + 96);
    // No terrain for a decal that asks for none, or one outside the map.
    points.clear();
    projection.flags = 0x40000;
    EXPECT_TRUE(cb.project(cb.context, projection));
    // 9000 units from the map's centre, while the map ends at 3072. This counts as done, not as a
    // failure to be tried again.
    projection = {nullptr, {DECAL_PLACE_X + 9000, 0}, 8, nullptr, 0, 0, &DecalCollectPoints, &points};
    EXPECT_TRUE(cb.project(cb.context, projection));
    EXPECT_TRUE(points.empty());
}

TEST_F(MapDecalModuleTest, RemovalsAndClearReachTheManagerAndTheTable) {
    Load();
    // The fake reports these two whatever the rectangle is, so only decal 101 stays in the table.
    m_fake.inRect = {100, 102};
    const float rect[4] = {0, 0, 1, 1};
    m_module->RemoveInRect(rect);
    EXPECT_EQ(m_fake.removed, (std::vector<uint64_t>{100, 102}));
    EXPECT_EQ(m_module->GetDecalCount(), 1u);
    // Nothing is checked after this call; it only has to return.
    m_module->RefreshInBox({1, 2, 3}, {4, 5, 6}, PROP_A);
    m_module->Clear();
    EXPECT_EQ(m_module->GetDecalCount(), 0u);
    m_fake.enables.clear();
    // With the table empty the reset has no decal to show or hide.
    m_module->Reset();
    EXPECT_TRUE(m_fake.enables.empty());
}

// One case for each of the low twelve bits, then the bits above them, which are dropped, then all
// twelve at once. Bit 0x40 maps to nothing, so 0xFFF gives eleven flags, 0x7F000F.
TEST(MapDecalFlagsTest, RecordBitsMapToTheManagersFlags) {
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0x1, 0x10000},    {0x2, 0x20000},   {0x4, 1},          {0x8, 0x40000},  {0x10, 0x80000}, {0x20, 0x100000},
        {0x40, 0},         {0x80, 2},        {0x100, 4},        {0x200, 8},      {0x400, 0x200000}, {0x800, 0x400000},
        {0xFFFFF000u, 0},  {0xFFF, 0x7F000F},
    };
    for (const auto& [record, manager] : cases)
        EXPECT_EQ(DecalFlagsRemap(record), manager) << std::hex << record;
}

}  // namespace
