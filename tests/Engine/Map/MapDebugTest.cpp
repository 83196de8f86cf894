// The map's debug step: forwarding to the collision module, and the overlay
// grid over a terrain with one steep ramp and props and zone models whose
// collision meshes come through the model-file hooks, recorded with their
// vertices; the cell rectangle and collision faults; the panels' services.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapDebug.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/MapParams.h"
#include "Engine/Map/MapQueries.h"
#include "Engine/Map/MapThunk.h"
#include "tests/Engine/Map/MapTestFiles.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPlatform.h"

namespace {

// Flat at 0 west of x = 0, flat at 192 east of x = 96, a ramp of slope 2
// (63 degrees) between.
class CRampTerrain final : public IMapTerrain {
public:
    bool GetNearestVertex(const Coord3f&, uint32_t*, uint32_t*) override { return false; }
    bool GetSurfaceIndex(float, float, uint32_t*) override { return false; }
    bool GetHeightAtPoint(const Coord3f& p, float* height) const override {
        *height = p.x <= 0 ? 0.0f : p.x >= 96 ? 192.0f : 2.0f * p.x;
        return true;
    }
};

class CDebugCollide final : public IMapCollide {
public:
    bool SegmentQuery(const Coord3f&, const Coord3f&, uint32_t, MapCollideHit*) override { return false; }
    void DebugUpdate(const Coord3f& position, const Coord3f&, const Coord3f&) override {
        ++updates;
        last = position;
    }
    int updates = 0;
    Coord3f last{};
};

// Stands in the prop and the zone slots: the map advances its zone module.
class CPlacer final : public IMapZone {
public:
    void SetDensity(unsigned) override {}
    void Advance(const MapViewRecord&, float) override {}
    void ListPlacedModels(const float rect[4], TArray<MapPlacedModel>* out) override {
        for (const MapPlacedModel& model : models) {
            const float x = model.transform.m[0][3], y = model.transform.m[1][3];
            if (x >= rect[0] && x < rect[2] && y >= rect[1] && y < rect[3])
                out->Add(model);
        }
    }
    std::vector<MapPlacedModel> models;
};

struct FakeFile {
    std::vector<std::vector<float>> vertices;
    std::vector<std::vector<uint16_t>> indices;
    std::vector<MapCollisionMesh> meshes;
};
struct FakeOverlay {
    std::vector<float> vertices;
    uint32_t layer, colour;
};
struct DebugWorld {
    std::map<std::u16string, std::unique_ptr<FakeFile>> files;
    int opens = 0, releases = 0, overlaysMade = 0, overlaysReleased = 0;
    std::vector<std::unique_ptr<FakeOverlay>> overlays;
    bool refuseOverlays = false;
};
DebugWorld* s_world = nullptr;

// A quad of two triangles over corners a, b, c, d (a-b-c, c-b-d).
void AddQuad(FakeFile* file, const std::vector<float>& corners, std::vector<uint16_t> indices = {0, 1, 2, 2, 1, 3}) {
    file->vertices.push_back(corners);
    file->indices.push_back(std::move(indices));
}

Matrix43 At(float x, float y) {
    Matrix43 m = maptest::Identity();
    m.m[0][3] = x;
    m.m[1][3] = y;
    return m;
}

class MapDebugTest : public TestPlatformFixture {
protected:
    void SetUp() override {
        TestPlatformFixture::SetUp();
        s_world = &m_world;
        m_hooks.modelFileOpen = [](const char16_t* name) -> void* {
            auto found = s_world->files.find(name);
            if (found == s_world->files.end())
                return nullptr;
            ++s_world->opens;
            FakeFile* file = found->second.get();
            file->meshes.clear();
            for (size_t i = 0; i < file->vertices.size(); ++i)
                file->meshes.push_back({file->vertices[i].data(), uint32_t(file->vertices[i].size() / 3),
                                        file->indices[i].data(), uint32_t(file->indices[i].size())});
            return file;
        };
        m_hooks.modelFileCollisionMeshes = [](void* file, const MapCollisionMesh** meshes) {
            *meshes = static_cast<FakeFile*>(file)->meshes.data();
            return unsigned(static_cast<FakeFile*>(file)->meshes.size());
        };
        m_hooks.modelFileRelease = [](void*) { ++s_world->releases; };
        m_hooks.debugOverlayCreate = [](const float* vertices, unsigned count, uint32_t layer,
                                        uint32_t colour) -> void* {
            if (s_world->refuseOverlays)
                return nullptr;
            ++s_world->overlaysMade;
            s_world->overlays.push_back(std::make_unique<FakeOverlay>(
                FakeOverlay{std::vector<float>(vertices, vertices + count * 3), layer, colour}));
            return s_world->overlays.back().get();
        };
        m_hooks.debugOverlayRelease = [](void*) { ++s_world->overlaysReleased; };
        m_hooks.modelStatAdvanced = [] { return 7u; };
        m_hooks.modelStatAnimated = [](uint32_t category) { return category == 14 ? 30u : category; };
        MapHooksSet(&m_hooks);

        // A 6144-unit map: two chunks each way, [-3072, 3072].
        m_map = MapCreate(u"debug", maptest::Identity(), 1, 0);
        m_map->SetModuleCount(MAP_MODULE_AREA);
        const MapModuleLoadArgs args = {{MAP_DEFAULT_DIMS, MAP_DEFAULT_DIMS}, {}, 0};
        m_params = MapParamsLoad(m_map, args, nullptr);
        m_map->SetModule(MAP_MODULE_PARAMS, m_params);
        m_map->SetModule(MAP_MODULE_TERRAIN, &m_terrain);
        m_map->SetModule(MAP_MODULE_COLLIDE, &m_collide);
        m_map->SetModule(MAP_MODULE_PROP, &m_props);
        m_map->SetModule(MAP_MODULE_ZONE, &m_zones);
    }
    void TearDown() override {
        MapDebugSetOverlay(false);
        for (uint32_t id : {MAP_MODULE_PARAMS, MAP_MODULE_TERRAIN, MAP_MODULE_COLLIDE, MAP_MODULE_PROP, MAP_MODULE_ZONE})
            m_map->SetModule(id, nullptr);
        MemDelete(m_params);
        MapDestroy(m_map);
        MapHooksSet(nullptr);
        s_world = nullptr;
        TestPlatformFixture::TearDown();
    }
    FakeOverlay* Cell(int32_t x, int32_t y) { return static_cast<FakeOverlay*>(MapDebugGetCellModel(x, y)); }

    DebugWorld m_world;
    MapHooks m_hooks{};
    CMap* m_map = nullptr;
    IMapModule* m_params = nullptr;
    CRampTerrain m_terrain;
    CDebugCollide m_collide;
    CPlacer m_props, m_zones;
};

TEST_F(MapDebugTest, WithTheOverlayOffTheStepOnlyForwardsToTheCollisionModule) {
    EXPECT_FALSE(MapDebugGetOverlay());  // off from the start
    m_map->Update(0.1f, {10, 20, 30}, {11, 20, 30}, {0, 0, -1});
    EXPECT_EQ(m_collide.updates, 1);
    EXPECT_EQ(m_collide.last.y, 20.0f);
    int32_t x0, y0, x1, y1;
    EXPECT_FALSE(MapDebugGetCellRect(&x0, &y0, &x1, &y1));
    EXPECT_EQ(m_world.overlaysMade, 0);
}

TEST_F(MapDebugTest, TheGridMarksSteepTerrainAndCollisionTrianglesAndFollowsTheCamera) {
    auto wall = std::make_unique<FakeFile>();
    // A vertical wall (marked), a floor (not), a 51-degree slope (marked) and
    // a 49-degree one (not), 100 units wide.
    const float t51 = std::tan(51.0f * 3.14159265f / 180.0f), t49 = std::tan(49.0f * 3.14159265f / 180.0f);
    AddQuad(wall.get(), {0, 0, 0, 100, 0, 0, 0, 0, 100, 100, 0, 100});
    AddQuad(wall.get(), {0, 0, 0, 100, 0, 0, 0, 100, 0, 100, 100, 0});
    AddQuad(wall.get(), {0, 0, 0, 100, 0, 0, 0, 100, 100 * t51, 100, 100, 100 * t51});
    AddQuad(wall.get(), {0, 0, 0, 100, 0, 0, 0, 100, 100 * t49, 100, 100, 100 * t49});
    m_world.files[u"wall.tmdl2"] = std::move(wall);
    m_props.models = {{u"wall.tmdl2", At(-1500, -1500)}, {u"none.tmdl2", At(-1400, -1500)}};
    m_zones.models = {{u"wall.tmdl2", At(-1500, 1500)}};

    MapDebugSetOverlay(true);
    MapDebugGridUpdate(m_map, {0, 0, 0});
    int32_t x0, y0, x1, y1;
    ASSERT_TRUE(MapDebugGetCellRect(&x0, &y0, &x1, &y1));
    EXPECT_EQ((std::vector<int32_t>{x0, y0, x1, y1}), (std::vector<int32_t>{-3, -3, 2, 2}));
    // The ramp's tile column in cells (0, -1) and (0, 0): 32 tiles of two
    // triangles each; flat terrain and cells off the map have no model.
    for (int32_t y : {-1, 0}) {
        SCOPED_TRACE(y);
        ASSERT_NE(Cell(0, y), nullptr);
        EXPECT_EQ(Cell(0, y)->vertices.size(), 32u * 2 * 3 * 3);
        EXPECT_EQ(Cell(0, y)->layer, 3u);
        EXPECT_EQ(Cell(0, y)->colour, 0x96FF1414u);
    }
    // Lifted 1.1 units along the ramp's normal (-2, 0, 1) / sqrt 5.
    const std::vector<float>& ramp = Cell(0, 0)->vertices;
    EXPECT_NEAR(ramp[0], -2.2f / std::sqrt(5.0f), 1e-4f);
    EXPECT_NEAR(std::fabs(ramp[2]), 1.1f / std::sqrt(5.0f), 1e-4f);
    EXPECT_EQ(Cell(1, 0), nullptr);
    EXPECT_EQ(Cell(-3, -3), nullptr);
    // The prop's wall and 51-degree slope, two triangles each, placed at
    // the prop; the missing file is left out. The zone model's too.
    for (FakeOverlay* cell : {Cell(-1, -1), Cell(-1, 0)}) {
        ASSERT_NE(cell, nullptr);
        ASSERT_EQ(cell->vertices.size(), 4u * 3 * 3);
    }
    // The wall faces -y (n.z = 0): moved by -1.1 n, to +y.
    EXPECT_NEAR(Cell(-1, -1)->vertices[0], -1500.0f, 1e-3f);
    EXPECT_NEAR(Cell(-1, -1)->vertices[1], -1500.0f + 1.1f, 1e-3f);
    // The files are dropped once the update is done.
    EXPECT_EQ(m_world.opens, m_world.releases);
    const int made = m_world.overlaysMade;

    // One cell east: the west column goes, the east one comes, the rest stay.
    MapDebugGridUpdate(m_map, {3072, 0, 0});
    ASSERT_TRUE(MapDebugGetCellRect(&x0, &y0, &x1, &y1));
    EXPECT_EQ(x0, -2);
    EXPECT_EQ(x1, 3);
    EXPECT_EQ(m_world.overlaysMade, made);  // the new column has nothing steep
    EXPECT_NE(Cell(0, 0), nullptr);
    // Moving away releases the models; switching off releases the rest.
    MapDebugGridUpdate(m_map, {30720, 30720, 0});
    EXPECT_EQ(m_world.overlaysReleased, made);
    EXPECT_EQ(Cell(0, 0), nullptr);
}

TEST_F(MapDebugTest, BadPositionsAndCollisionIndicesPastTheVerticesAreLoggedAndLeftOut) {
    auto bad = std::make_unique<FakeFile>();
    AddQuad(bad.get(), {0, 0, 0, 100, 0, 0, 0, 0, 100, 100, 0, 100}, {0, 1, 2, 2, 1, 4});  // 4 of 4 vertices
    AddQuad(bad.get(), {0, 0, 0, 100, 0, 0, 0, 0, 100, 100, 0, 100});
    m_world.files[u"bad.tmdl2"] = std::move(bad);
    m_props.models = {{u"bad.tmdl2", At(-1500, -1500)}};
    MapDebugSetOverlay(true);
    CLogCapture capture;
    MapDebugGridUpdate(m_map, {0, 0, 0});
    ASSERT_NE(Cell(-1, -1), nullptr);
    EXPECT_EQ(Cell(-1, -1)->vertices.size(), 2u * 3 * 3);  // the good mesh only
    struct Case {
        const char* name;
        Coord3f position;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {{"not a number", {nan, 0, 0}},
                          {"infinite", {0, std::numeric_limits<float>::infinity(), 0}},
                          {"beyond any cell", {1e30f, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapDebugGridUpdate(m_map, c.position);
        int32_t x0, y0, x1, y1;
        ASSERT_TRUE(MapDebugGetCellRect(&x0, &y0, &x1, &y1));
        EXPECT_EQ(x0, -3);  // the grid stays where it was
        EXPECT_NE(Cell(-1, -1), nullptr);
    }
    unsigned meshLines = 0, cellLines = 0;
    for (const std::string& line : CLogCapture::Take()) {
        meshLines += line.find("collision mesh 0 of 'bad.tmdl2' indexes past its 4 vertices") != std::string::npos;
        cellLines += line.find("Map debug overlay: no cells around") != std::string::npos;
    }
    EXPECT_EQ(meshLines, 1u);
    EXPECT_EQ(cellLines, 3u);
    // A cell whose overlay cannot be made is logged and stays empty.
    MapDebugRelease();
    m_world.refuseOverlays = true;
    MapDebugGridUpdate(m_map, {0, 0, 0});
    EXPECT_EQ(Cell(0, 0), nullptr);
    bool refused = false;
    for (const std::string& line : CLogCapture::Take())
        refused |= line.find("no model for cell (0, 0)") != std::string::npos;
    EXPECT_TRUE(refused);
}

class CDetailClient final : public IMapTerrainClient {
public:
    float GetViewDistance() override { return 1.0f; }
    void SetMinBudgetLevel(unsigned) override {}
    void EnableUpdates() override {}
    void SetFullDetailRadius(float r) override { radius = r; }
    float radius = -1.0f;
};

TEST_F(MapDebugTest, PanelServicesReachTheTerrainClientAndTheModelCounters) {
    CDetailClient client;
    m_map->SetModule(MAP_MODULE_TERRAIN_CLIENT, &client);
    MapThunkReset();
    MapThunkSetMap(m_map, 0);
    MapSetTerrainFullDetailRadius(4096.0f);
    EXPECT_EQ(client.radius, 4096.0f);
    MapThunkReset();  // the map stays the test's
    m_map->SetModule(MAP_MODULE_TERRAIN_CLIENT, nullptr);
    EXPECT_EQ(MapStatModelsAdvanced(), 7u);
    EXPECT_EQ(MapStatModelsAnimated(14), 30u);
    MapHooksSet(nullptr);
    EXPECT_EQ(MapStatModelsAdvanced(), 0u);
    MapHooksSet(&m_hooks);
}

}  // namespace
