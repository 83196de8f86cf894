/*
 * Checks how rivers are read from a map chunk, shaped into splines and meshes, and handed to the
 * render side. A test describes rivers as RiverData, WriteRivers turns them into file bytes, and
 * the fixture imports those into a CRiverModule. Import is enough to check settings and splines;
 * meshes, materials and models appear after Update, which calls the hooks. The hooks draw nothing
 * and note their arguments in the global g_rec, which SetUp clears. The hooks and default files
 * have to be set before a module loads, and the hooks have to outlast it, because its destruction
 * releases handles through them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Format/MapWriter.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/MapQueries.h"
#include "Engine/Map/River/RiReach.h"
#include "Engine/Map/River/RiRiver.h"
#include "Services/Packfile/Packfile.h"
#include "tests/Engine/Map/MapTestFiles.h"
#include "tests/Engine/Map/MapTestModules.h"
#include "tests/Support/TestPlatformStartup.h"

namespace rivertest {
namespace {

// ---- a recording render side ----

struct Handle {
    std::string kind;  // "tex:<file>", "solid", "mat", "geo", "model"
    // Starts at 1 for the creator and falls with each riverRelease. Nothing here raises it, so a
    // handle counts as live until its first release.
    int refs = 1;
};

// Stands in for the renderer's memory. Handles are plain numbers dressed as pointers and must not
// be dereferenced.
struct Recorder {
    // Entries stay after release with a count of 0, so a leak check can run once the module is
    // gone and the kind of a released handle can still be read.
    std::map<uintptr_t, Handle> handles;
    uintptr_t next = 0x1000;
    // Textures are held as kind strings, not handles, so a test can compare them with a list such
    // as "tex:t0.tex".
    struct Material {
        std::string file;
        std::vector<std::string> textures;
        uint32_t flags;
    };
    std::vector<Material> materials;
    // Sizes and the highest index are enough to check a mesh's layout; vertex contents are read
    // from the reach itself.
    struct Geometry {
        uint32_t fvf;
        unsigned vertexCount, vertexBytes, indexCount;
        unsigned maxIndex;
    };
    std::vector<Geometry> geometries;
    // Raw handles, so a test can compare them with what the reach reports as its own.
    struct Model {
        void* geometry;
        void* material;
        unsigned layer;
        int32_t order;
    };
    std::vector<Model> models;
    // Keyed by token alone: with several models, the last one to set a token decides the value.
    std::map<uint32_t, std::vector<float>> constants;  // last value per token
    // Indexed by texture set, not by model. Eight floats make two rows of four, so elements 3 and
    // 7 are the row ends that the scroll test reads.
    std::vector<std::vector<float>> transforms;         // per set, the last rows

    // Steps the counter before using it, so the first handle is 0x1010 and none is null. Resetting
    // g_rec starts the numbers again, so handles must not be carried from one test to the next.
    void* New(const std::string& kind) {
        next += 0x10;
        handles[next] = {kind, 1};
        return reinterpret_cast<void*>(next);
    }
    const std::string& Kind(void* handle) { return handles[reinterpret_cast<uintptr_t>(handle)].kind; }
    // rfind with position 0 matches only at the start, so "tex" counts every "tex:..." handle. It
    // counts handles with a positive count, not the references they hold.
    int LiveOf(const std::string& prefix) const {
        int live = 0;
        for (const auto& [key, handle] : handles)
            live += handle.refs > 0 && handle.kind.rfind(prefix, 0) == 0;
        return live;
    }
};
// Global because the hook lambdas capture nothing and have no other way to reach the recorder.
Recorder g_rec;

// Cuts each unit to one char, which keeps the ASCII names used here intact. A null pointer gives
// an empty string.
std::string Narrow(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

// Each create hook hands out a new handle with one reference, which its receiver has to give back
// through riverRelease. Fields not set here keep the zero value from the initializer.
MapHooks RecordingHooks() {
    MapHooks hooks = {};
    hooks.riverTextureCreateFromFile = [](const char16_t* file) { return g_rec.New("tex:" + Narrow(file)); };
    hooks.riverTextureCreateSolid = [](uint32_t colour) {
        return g_rec.New(colour == 0xFFFFFFFF ? "solid:white" : "solid:other");
    };
    hooks.riverMaterialCreate = [](const char16_t* file, unsigned count, void* const* textures, uint32_t flags) {
        Recorder::Material material{Narrow(file), {}, flags};
        // The kinds are looked up at creation time. No reference is taken on the textures, so the
        // ones the reach made fall to 0 as soon as the reach releases them.
        for (unsigned i = 0; i < count; ++i)
            material.textures.push_back(g_rec.Kind(textures[i]));
        g_rec.materials.push_back(material);
        return g_rec.New("mat");
    };
    hooks.riverGeometryCreate = [](uint32_t fvf, const void*, unsigned vertexCount, unsigned vertexBytes,
                                   const uint16_t* indices, unsigned indexCount) {
        // The highest index shows whether the index list stays inside the vertices and reaches the
        // last of them. An empty list leaves 0.
        unsigned maxIndex = 0;
        for (unsigned i = 0; i < indexCount; ++i)
            maxIndex = std::max<unsigned>(maxIndex, indices[i]);
        g_rec.geometries.push_back({fvf, vertexCount, vertexBytes, indexCount, maxIndex});
        return g_rec.New("geo");
    };
    hooks.riverModelCreate = [](void* geometry, void* material, unsigned layer, int32_t order) {
        g_rec.models.push_back({geometry, material, layer, order});
        return g_rec.New("model");
    };
    hooks.riverModelSetTextureTransform = [](void*, unsigned set, const float rows[8]) {
        // Sets may arrive in any order, so the list grows to fit the index; sets skipped on the
        // way stay empty.
        if (g_rec.transforms.size() <= set)
            g_rec.transforms.resize(set + 1);
        g_rec.transforms[set].assign(rows, rows + 8);
    };
    hooks.riverModelSetConstant = [](void*, uint32_t token, const float value[4]) {
        g_rec.constants[token].assign(value, value + 4);
    };
    // Lowers the count without erasing the entry, which LiveOf relies on.
    hooks.riverRelease = [](void* handle) { --g_rec.handles[reinterpret_cast<uintptr_t>(handle)].refs; };
    return hooks;
}

// A terrain at a fixed height where x >= 0; none elsewhere.
class CFlatTerrain final : public IMapTerrain {
public:
    bool GetNearestVertex(const Coord3f&, uint32_t*, uint32_t*) override { return false; }
    bool GetSurfaceIndex(float, float, uint32_t*) override { return false; }
    // The result, not the height, tells whether there is ground: for x below 0 it writes 0 and
    // returns false.
    bool GetHeightAtPoint(const Coord3f& point, float* h) const override {
        *h = point.x >= 0 ? height : 0.0f;
        return point.x >= 0;
    }
    // Tests change it before Update, since the vertex colours worked out there depend on it.
    float height = 0;
};

// ---- chunk data ----

uint64_t Bits(float f) {
    // Copies the bit pattern instead of converting the number, then widens it with zeros to the
    // 64-bit property value.
    uint32_t u;
    std::memcpy(&u, &f, sizeof(u));
    return u;
}
PackMapRiverProperty F(uint32_t type, float value) { return {type, Bits(value), nullptr}; }
// Going through uint32_t keeps the upper half zero: -1 is stored as 0xFFFFFFFF, not as 64 set
// bits. Colours with the top bit set, such as 0x80102030, keep their bits the same way.
PackMapRiverProperty I(uint32_t type, int32_t value) { return {type, static_cast<uint32_t>(value), nullptr}; }
// Holds the caller's pointer, so the text has to live until WriteRivers has returned.
PackMapRiverProperty S(uint32_t type, const char16_t* file) { return {type, 0, file}; }

// Points and reaches are separate lists, so a test can give fewer reaches than points.
struct RiverData {
    uint64_t id;
    std::vector<Coord3f> points;
    std::vector<PackMapRiverProperty> properties;
    std::vector<std::vector<PackMapRiverProperty>> reaches;
};

// A map file of the client's type holding the rivers.
std::vector<uint8_t> WriteRivers(std::vector<RiverData> data) {
    // The records written below point into this table and into data. The outer table has its final
    // size from the start, and each inner list is filled before its address is taken; growing one
    // later would leave a river with a stale pointer.
    std::vector<std::vector<MapRiverReach>> reaches(data.size());
    std::vector<MapRiver> rivers;
    for (size_t r = 0; r < data.size(); ++r) {
        for (auto& list : data[r].reaches)
            reaches[r].push_back({static_cast<uint32_t>(list.size()), list.data()});
        MapRiver river = {};
        river.guid = data[r].id;
        river.name = u"river";
        river.propertyCount = static_cast<uint32_t>(data[r].properties.size());
        river.properties = data[r].properties.data();
        river.pointCount = static_cast<uint32_t>(data[r].points.size());
        // Reads the points as rows of three floats, which needs Coord3f to be exactly x, y, z
        // without padding.
        river.points = reinterpret_cast<float(*)[3]>(data[r].points.data());
        river.reachCount = static_cast<uint32_t>(reaches[r].size());
        river.reaches = reaches[r].data();
        rivers.push_back(river);
    }
    CMapWriter writer(1, 0);
    writer.WriteRivers(PackMapRivers{static_cast<uint32_t>(rivers.size()), rivers.data()});
    // The bytes are made while data, reaches and rivers are still alive; the returned vector is a
    // copy that needs none of them.
    TArray<uint8_t> bytes;
    writer.WriteToBuffer(&bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Three points 100 apart along x at height 0, with reaches of the given widths.
RiverData Straight(uint64_t id, std::vector<float> widths, float spacing = 100.0f) {
    // With a spacing of 130 the points lie at x = 0, 130 and 260. The number of widths sets the
    // number of reaches, whatever the number of points.
    RiverData river{id, {{0, 0, 0}, {spacing, 0, 0}, {2 * spacing, 0, 0}}, {}, {}};
    for (float w : widths)
        river.reaches.push_back({F(RIVER_PROP_WIDTH, w)});
    return river;
}

// Gives each test a clean recorder, a map with a flat terrain, and default files whose names the
// tests expect back. At most one river module is held at a time, in m_module.
class RiverTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestPlatformStartup();
        g_rec = {};
        // The table is a member so that its address stays valid until TearDown sets the hooks back
        // to null.
        m_hooks = RecordingHooks();
        MapHooksSet(&m_hooks);
        const char16_t* materials[] = {u"river.mat", u"river2.mat"};
        const char16_t* textures[] = {u"t0.tex", u"t1.tex", u"t2.tex"};
        RiverSetDefaultMaterials(materials, 2);
        RiverSetDefaultTextures(textures, 3);
        m_map = MapCreate(u"river.map", maptest::Identity(), 1, 0);
        m_map->SetModuleCount(MAP_MODULE_AREA);
        m_map->SetModule(MAP_MODULE_TERRAIN, &m_terrain);
    }
    // The order matters. The module goes first, while the map and the hooks it releases through
    // are still there. The terrain is then taken out of the map, because it is a member of the
    // fixture and not the map's to destroy.
    void TearDown() override {
        MemDelete(m_module);
        m_map->SetModule(MAP_MODULE_TERRAIN, nullptr);
        MapDestroy(m_map);
        MapHooksSet(nullptr);
    }
    // Replaces the module of an earlier call, so river and reach pointers from before are dead
    // afterwards. The pack is released here as well, before a test reads any river.
    CRiverModule* Load(std::vector<RiverData> data, const Matrix43& placement = maptest::Identity()) {
        MemDelete(m_module);
        IPackFile* pack = maptest::OpenTestPack(WriteRivers(std::move(data)));
        m_module = MemNew<CRiverModule>(MemCategoryGetRivers(), m_map);
        m_module->Import(pack, placement);
        pack->Release();
        return m_module;
    }
    // Returns the first river of the list, or null if the import refused it.
    CRiver* Only(std::vector<RiverData> data) {
        // Copied before the move, which may leave data empty.
        const uint64_t id = data.front().id;
        Load(std::move(data));
        return m_module->FindRiverById(&id);
    }

    MapHooks m_hooks = {};
    CMap* m_map = nullptr;
    CFlatTerrain m_terrain;
    // Owned by the fixture and null until a test loads something. A test that deletes it must set
    // it back to null.
    CRiverModule* m_module = nullptr;
};

// ---- river data ----

TEST_F(RiverTest, PropertiesSetTheSettingsInOrderOverDefaults) {
    RiverData data = Straight(7, {50});
    // The order of the list is part of the test. A constant takes the four entries after it as its
    // components whatever their types, so the step length of 2 inside the first constant becomes
    // its second component and the setting stays at 20.
    data.properties = {
        F(RIVER_PROP_STEP_LENGTH, 10),       F(RIVER_PROP_STEP_LENGTH, 20),  // the later wins
        F(RIVER_PROP_SCROLL_V1, 0.5f),       I(RIVER_PROP_MATERIAL_MODE, 2),
        I(RIVER_PROP_COLOUR, 0x80102030),    S(RIVER_PROP_TEXTURE_FILE1, u"own1.tex"),
        I(0x12345678, 99),                   // no such setting
        S(RIVER_PROP_TEXTURE_PATH, u"p1"),   S(RIVER_PROP_TEXTURE_PATH, u"p2"),
        I(RIVER_PROP_CONSTANT, 0xABCD),      F(0, 1), F(RIVER_PROP_STEP_LENGTH, 2), F(0, 3), F(0, 4),
        I(RIVER_PROP_CONSTANT, 0xBEEF),      F(0, 5),  // the list ends: missing components are 0
    };
    data.reaches[0].push_back(F(RIVER_PROP_TILT, 15));
    data.reaches[0].push_back(S(RIVER_PROP_REACH_TEXTURE, u"reach.tex"));
    CRiver* river = Only({data});
    ASSERT_NE(river, nullptr);
    const RiverSettings& s = river->Settings();
    EXPECT_EQ(s.stepLength, 20.0f);  // the constant's components are not properties
    // Not in the list, so this is the default; the same goes for scroll[2][1], valueB and
    // reachTextureSlot below.
    EXPECT_EQ(s.widthTiling, 512.0f);
    // The first index is the texture layer, the second the axis: SCROLL_V1 lands in layer 1, axis
    // 1.
    EXPECT_EQ(s.scroll[1][1], 0.5f);
    EXPECT_EQ(s.scroll[2][1], -0.1f);
    EXPECT_EQ(s.materialMode, 2);
    EXPECT_EQ(s.colour, 0x80102030u);
    EXPECT_EQ(s.valueB, 0.9f);
    EXPECT_EQ(s.reachTextureSlot, -1);
    EXPECT_EQ(Narrow(s.materialFile.text), "river.mat");
    EXPECT_EQ(Narrow(s.textureFiles[0].text), "t0.tex");
    // A file property replaces its own slot only; slot 0 above keeps the default name.
    EXPECT_EQ(Narrow(s.textureFiles[1].text), "own1.tex");
    ASSERT_EQ(s.texturePaths.Count(), 2u);
    EXPECT_EQ(Narrow(s.texturePaths[1].text), "p2");
    ASSERT_EQ(s.constants.Count(), 2u);
    EXPECT_EQ(s.constants[0].token, 0xABCDu);
    EXPECT_EQ(std::vector<float>(s.constants[0].value, s.constants[0].value + 4), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(std::vector<float>(s.constants[1].value, s.constants[1].value + 4), (std::vector<float>{5, 0, 0, 0}));
    const RiverReachSettings& reach = river->Reach(0)->Settings();
    EXPECT_EQ(reach.width, 50.0f);
    EXPECT_EQ(reach.tilt, 15.0f);
    EXPECT_EQ(reach.depthFade, 16.0f);
    EXPECT_EQ(reach.fadeDistance, 10000.0f);
    EXPECT_EQ(Narrow(reach.texture.text), "reach.tex");
}

// Duplicate ids and lists of more texture paths than a material takes are
// refused river by river; the other rivers load.
TEST_F(RiverTest, RefusedRiversAreLeftOutAndTheRestLoad) {
    RiverData crowded = Straight(3, {10});
    std::vector<std::u16string> names;
    for (int i = 0; i < 17; ++i)
        names.push_back(u"p" + std::u16string(1, static_cast<char16_t>(u'a' + i)));
    // A second loop on purpose. Taking c_str() while names still grew would leave dangling
    // pointers, since short strings move along with the vector's storage.
    for (const auto& name : names)
        crowded.properties.push_back(S(RIVER_PROP_TEXTURE_PATH, name.c_str()));
    RiverData sixteen = Straight(4, {10});
    // Sixteen paths are the most that load; the seventeenth is what makes river 3 fail.
    sixteen.properties.assign(crowded.properties.begin(), crowded.properties.begin() + 16);
    RiverData again = Straight(1, {99});
    // Ids 1, 1, 3 and 4 go in. The second 1 and the crowded 3 are dropped, which leaves two
    // rivers.
    Load({Straight(1, {10}), again, crowded, sixteen});
    EXPECT_EQ(m_module->RiverCount(), 2u);
    const uint64_t ids[] = {1, 3, 4};
    ASSERT_NE(m_module->FindRiverById(&ids[0]), nullptr);
    EXPECT_EQ(m_module->FindRiverById(&ids[0])->Reach(0)->Settings().width, 10.0f);  // the first stays
    EXPECT_EQ(m_module->FindRiverById(&ids[1]), nullptr);
    ASSERT_NE(m_module->FindRiver(&ids[2]), nullptr);
    EXPECT_EQ(m_module->FindRiver(&ids[2])->Settings().texturePaths.Count(), 16u);
}

TEST_F(RiverTest, EmptyTablesAndMapsWithoutTheChunkFindNothing) {
    CMapWriter writer(1, 0);
    TArray<uint8_t> bytes;
    writer.WriteToBuffer(&bytes);
    IPackFile* pack = maptest::OpenTestPack(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    // Creation has to give a usable module even though nothing was written to the chunk list.
    IMapModule* module = RiverModuleCreate(m_map, {}, pack);
    pack->Release();
    auto* rivers = static_cast<CRiverModule*>(module);
    const uint64_t id = 1;
    EXPECT_EQ(rivers->RiverCount(), 0u);
    EXPECT_EQ(rivers->FindRiverById(&id), nullptr);
    EXPECT_EQ(rivers->FindRiver(&id), nullptr);
    rivers->Update(0.1f);
    // This module is not in m_module, so TearDown would not free it.
    MapModuleUnloadCommon(module);
}

TEST_F(RiverTest, ThePlacementMovesThePoints) {
    Matrix43 placement = maptest::Identity();
    // A quarter turn about z with a shift of 5: the rows become (0, -1, 0), (1, 0, 0) and (0, 0,
    // 1). Point 1 at (100, 0, 0) gives x = 0, y = 100 and z = 0 + 5.
    placement.m[0][0] = placement.m[1][1] = 0;
    placement.m[0][1] = -1;
    placement.m[1][0] = 1;
    placement.m[2][3] = 5;
    Load({Straight(9, {10})}, placement);
    const uint64_t id = 9;
    CRiver* river = m_module->FindRiverById(&id);
    ASSERT_NE(river, nullptr);
    EXPECT_EQ(river->Point(1).x, 0.0f);
    EXPECT_EQ(river->Point(1).y, 100.0f);
    EXPECT_EQ(river->Point(1).z, 5.0f);
}

// ---- splines ----

TEST_F(RiverTest, BanksFollowTheWidthsOfTheReachesAtEachPoint) {
    // Three points, three reaches: segments 0 and 1; reach 2's width shapes the far end.
    CRiver* river = Only({Straight(1, {40, 60, 80})});
    ASSERT_NE(river->Splines(), nullptr);
    const RiverSplines& sp = *river->Splines();
    ASSERT_EQ(sp.centre.SegmentCount(), 2u);
    ASSERT_EQ(sp.banks[0].SegmentCount(), 2u);
    EXPECT_NEAR(sp.centre.Segment(0).length, 100.0f, 0.01f);
    // Flowing along +x with the up vector (0, 0, -1), the first bank lies at +y.
    const float expected[3] = {20, 30, 40};
    for (unsigned i = 0; i < 3; ++i) {
        // Point i is the start of segment i. The last point starts no segment, so it is read as
        // the end of segment 1.
        const Coord3f p = i < 2 ? sp.banks[0].Segment(i).PointAt(0) : sp.banks[0].Segment(1).PointAt(1);
        const Coord3f q = i < 2 ? sp.banks[1].Segment(i).PointAt(0) : sp.banks[1].Segment(1).PointAt(1);
        EXPECT_NEAR(p.x, 100.0f * i, 1e-3f) << i;
        // Each bank lies half a width from the centre: 40, 60 and 80 give 20, 30 and 40.
        EXPECT_NEAR(p.y, expected[i], 1e-3f) << i;
        EXPECT_NEAR(q.y, -expected[i], 1e-3f) << i;
    }
    // A shorter reach list: points past the last reach take its width.
    river = Only({Straight(2, {40})});
    EXPECT_NEAR(river->Splines()->banks[0].Segment(1).PointAt(1).y, 20.0f, 1e-3f);
}

TEST_F(RiverTest, TiltTurnsTheBanksAboutTheFlow) {
    RiverData data = Straight(1, {40, 40});
    for (auto& reach : data.reaches)
        reach.push_back(F(RIVER_PROP_TILT, 90));
    CRiver* river = Only({data});
    const Coord3f p = river->Splines()->banks[0].Segment(0).PointAt(0);
    // A quarter turn moves the half width of 20 from y to z. The next check takes the absolute
    // value, so it leaves the direction of the turn open.
    EXPECT_NEAR(p.y, 0.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(p.z), 20.0f, 1e-3f);
}

TEST_F(RiverTest, ShortOrDegenerateRiversHaveNoSplinesAndDrawNothing) {
    // Two points are too few for a spline. The river below has three, but its first two coincide,
    // so its first segment has no length.
    RiverData two{1, {{0, 0, 0}, {100, 0, 0}}, {}, {{}, {}}};
    RiverData stuck{2, {{0, 0, 0}, {0, 0, 0}, {100, 0, 0}}, {}, {{}, {}, {}}};
    Load({two, stuck});
    for (uint64_t id : {1ull, 2ull}) {
        CRiver* river = m_module->FindRiverById(&id);
        ASSERT_NE(river, nullptr);
        // Such a river is still found by its id; what it lacks is the spline, and Update has to
        // cope with that.
        EXPECT_EQ(river->Splines(), nullptr);
    }
    m_module->Update(0.1f);
    EXPECT_TRUE(g_rec.geometries.empty());
}

// An old-version chunk keeps its points and reach widths; its materials are the defaults.
TEST_F(RiverTest, AnUpgradedRiverKeepsPointsAndWidths) {
    float points[3][3] = {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}};
    // The old record holds just a width per reach, so the other settings have to come from the
    // defaults.
    MapRiverReachV0 reaches[2] = {{30.0f}, {50.0f}};
    MapRiverV1 rivers[1] = {{5, u"old", 3, points, 2, reaches}};
    CMapWriter writer(1, 0);
    const PackMapRiversV0<MapRiverV1> root = {1, rivers};
    writer.WriteChunk(MAP_CHUNK_RIVE, 4, PACK_MAP_RIVERS_V1, &root);
    TArray<uint8_t> bytes;
    writer.WriteToBuffer(&bytes);
    IPackFile* pack = maptest::OpenTestPack(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    // Built by hand because Load writes the current chunk layout. Storing it in m_module leaves
    // the deletion to TearDown.
    m_module = MemNew<CRiverModule>(MemCategoryGetRivers(), m_map);
    m_module->Import(pack, maptest::Identity());
    pack->Release();
    const uint64_t id = 5;
    CRiver* river = m_module->FindRiverById(&id);
    ASSERT_NE(river, nullptr);
    EXPECT_EQ(river->Point(2).x, 200.0f);
    EXPECT_EQ(river->Reach(1)->Settings().width, 50.0f);
    EXPECT_EQ(Narrow(river->Settings().materialFile.text), "river.mat");
    EXPECT_EQ(Narrow(river->Settings().textureFiles[2].text), "t2.tex");
}

// ---- reach meshes ----

TEST_F(RiverTest, StepCountsFollowTheStepLengthAndStayWithin16BitIndices) {
    // Steps are the length over the step length, rounded down and held between 1 and
    // RIVER_STEPS_MAX: 100 / 64 gives 1, 130 / 64 gives 2, and 10 / 64 is raised from 0 to 1. A
    // step length of 0 gives the maximum, while a negative one or NaN gives 1.
    struct Case {
        float spacing, step;
        unsigned steps;
    } cases[] = {
        {100, 64, 1}, {130, 64, 2}, {10, 64, 1}, {100, 0.001f, RIVER_STEPS_MAX}, {100, 0, RIVER_STEPS_MAX},
        {100, -5, 1}, {100, NAN, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // The recorder keeps its entries across loads within a test, so the count below would
        // otherwise include earlier cases.
        g_rec.geometries.clear();
        RiverData data = Straight(1, {40, 40}, c.spacing);
        data.properties = {F(RIVER_PROP_STEP_LENGTH, c.step)};
        CRiver* river = Only({data});
        m_module->Update(0.0f);
        CRiverReach* reach = river->Reach(0);
        // A step has five columns and two rows, so 10 vertices. The four quads between the columns
        // make 8 triangles, or 24 indices.
        EXPECT_EQ(reach->PrimitiveCount(), 8 * c.steps);
        ASSERT_EQ(g_rec.geometries.size(), 1u);  // reach 1 carries the end only
        const auto& g = g_rec.geometries[0];
        EXPECT_EQ(g.fvf, RIVER_FVF);
        EXPECT_EQ(g.vertexBytes, 76u);
        EXPECT_EQ(g.vertexCount, 10 * c.steps);
        EXPECT_EQ(g.indexCount, 24 * c.steps);
        // The last vertex is used and no index goes past it.
        EXPECT_EQ(g.maxIndex, 10 * c.steps - 1);
    }
    // 130 units: two steps of 65 along the centre line.
    RiverData data = Straight(1, {40, 40}, 130);
    CRiver* river = Only({data});
    m_module->Update(0.0f);
    const auto& v = river->Reach(0)->Vertices();
    // Vertices run in pairs along each column, ten to a step, so index 4 is column 2 of the first
    // row and 10 + 4 is the same place one step on.
    EXPECT_NEAR(v[10 + 4].position[0] - v[4].position[0], 65.0f, 0.05f);
    EXPECT_NEAR(v[4].position[1], 0.0f, 1e-3f);  // column 2 runs down the middle
}

// Step lengths are the file's word: many reaches of tiny steps share one
// budget for the map instead of holding RIVER_STEPS_MAX steps each.
TEST_F(RiverTest, AllReachesOfAMapShareOneStepBudget) {
    constexpr unsigned RIVERS = 15;
    std::vector<RiverData> data;
    for (unsigned i = 0; i < RIVERS; ++i) {
        data.push_back(Straight(i + 1, {40, 40}, 100));
        // At 100 / 0.001 each reach asks for far more steps than RIVER_STEPS_MAX, so the shared
        // budget is what runs out.
        data.back().properties = {F(RIVER_PROP_STEP_LENGTH, 0.001f)};
    }
    Load(std::move(data));
    m_module->Update(0.0f);
    unsigned steps = 0, full = 0;
    for (uint64_t id = 1; id <= RIVERS; ++id) {
        const unsigned reachSteps = m_module->FindRiverById(&id)->Reach(0)->PrimitiveCount() / 8;
        // A reach that finds the budget spent still gets one step, so no river vanishes.
        EXPECT_GE(reachSteps, 1u);
        steps += reachSteps;
        full += reachSteps == RIVER_STEPS_MAX;
    }
    EXPECT_EQ(full, RIVER_MODULE_STEPS_MAX / RIVER_STEPS_MAX);
    // Those single steps come on top of the budget, so the total may pass it by at most one per
    // river.
    EXPECT_LE(steps, RIVER_MODULE_STEPS_MAX + RIVERS);
    EXPECT_EQ(m_module->StepsHeld(), steps);
    // A rebuilt reach gives its steps back before it takes what is left.
    const uint64_t first = 1;
    CRiverReach* rebuilt = m_module->FindRiverById(&first)->Reach(0);
    rebuilt->MarkRebuild();
    m_module->Update(0.0f);
    // The first river held a full RIVER_STEPS_MAX, so that much leaves the total before the new
    // count is added.
    EXPECT_EQ(m_module->StepsHeld(), steps - RIVER_STEPS_MAX + rebuilt->PrimitiveCount() / 8);
    // The rebuilt reach gets what the budget has left. If the total had been 3 over the budget, it
    // would come back with RIVER_STEPS_MAX - 3 steps.
    EXPECT_EQ(rebuilt->PrimitiveCount() / 8, RIVER_STEPS_MAX - (steps - RIVER_MODULE_STEPS_MAX));
}

TEST_F(RiverTest, ColoursCarryTheDepthFade) {
    // With its own texture a reach puts the fade value, clamped to 0..255, into the first colour
    // byte: 300 gives 255 and -5 gives 0. Without one, the inner alpha is 255 * depth / fade, cut
    // to a whole number and capped: 8 over 16 gives 127, and 20 over 16 gives 255. The bank alpha
    // is then 0.
    struct Case {
        bool ownTexture;
        float depthFade, terrain;
        uint8_t inner[4], bank[4];
    } cases[] = {
        {true, 300, 0, {255, 255, 255, 255}, {255, 255, 255, 255}},
        {true, -5, 0, {0, 255, 255, 255}, {0, 255, 255, 255}},
        {false, 16, 8, {255, 255, 255, 127}, {255, 255, 255, 0}},   // 8 under the ground
        {false, 16, 20, {255, 255, 255, 255}, {255, 255, 255, 0}},  // deeper than the fade
        {false, 16, -3, {255, 255, 255, 0}, {255, 255, 255, 0}},    // above the ground
        {false, 0, -3, {255, 255, 255, 255}, {255, 255, 255, 0}},   // no fade
        {false, INFINITY, INFINITY, {255, 255, 255, 255}, {255, 255, 255, 0}},  // a fade of no number: none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depthFade);
        m_terrain.height = c.terrain;
        RiverData data = Straight(1, {40, 40});
        for (auto& reach : data.reaches) {
            reach.push_back(F(RIVER_PROP_DEPTH_FADE, c.depthFade));
            if (c.ownTexture)
                reach.push_back(S(RIVER_PROP_REACH_TEXTURE, u"own.tex"));
        }
        CRiver* river = Only({data});
        m_module->Update(0.0f);
        const auto& v = river->Reach(0)->Vertices();
        ASSERT_EQ(v.Count(), 10u);
        for (unsigned i = 0; i < 10; ++i) {
            // i / 2 is the column, since both rows of a column are neighbours. Columns 0 and 4 are
            // the banks.
            const uint8_t* expected = i / 2 == 0 || i / 2 == 4 ? c.bank : c.inner;
            EXPECT_EQ(std::vector<uint8_t>(v[i].colour, v[i].colour + 4), std::vector<uint8_t>(expected, expected + 4))
                << i;
        }
    }
}

// Off the terrain there is no height to compare with: the inner columns stay clear.
TEST_F(RiverTest, WaterOffTheTerrainIsClear) {
    m_terrain.height = 8;
    // All points have a negative x, where CFlatTerrain reports no ground.
    RiverData data{1, {{-300, 0, 0}, {-200, 0, 0}, {-100, 0, 0}}, {}, {{}, {}}};
    CRiver* river = Only({data});
    m_module->Update(0.0f);
    for (const RiverVertex& v : river->Reach(0)->Vertices())
        EXPECT_EQ(v.colour[3], 0);
}

TEST_F(RiverTest, TextureCoordinatesAdvanceByTilingAndLengthScale) {
    for (const float scale : {1.0f, 2.0f}) {
        // Three reaches, because the last one draws no mesh and reach 1 is needed below.
        RiverData data = Straight(1, {40, 40, 40}, 130);
        data.properties = {F(RIVER_PROP_LENGTH_TILING, 100), F(RIVER_PROP_WIDTH_TILING, 80)};
        for (auto& reach : data.reaches)
            reach.push_back(F(RIVER_PROP_LENGTH_SCALE, scale));
        CRiver* river = Only({data});
        m_module->Update(0.0f);
        const auto& v = river->Reach(0)->Vertices();
        // A length of 130 makes two steps of 65. The coordinate along the river is then 65 / 100 =
        // 0.65 at scale 1 and 0.325 at scale 2.
        const float step = river->Splines()->centre.Segment(0).length / 2;
        EXPECT_NEAR(v[1].uv[0][1], step / scale / 100.0f, 1e-4f) << scale;
        // Vertex 10 opens the second step where vertex 1 closed the first. Comparing set 2 with
        // set 0 also shows that the sets share the coordinate along the river.
        EXPECT_NEAR(v[10].uv[2][1], v[1].uv[0][1], 1e-6f);  // steps join
        // Across: the span (width 40 over tiling 80) from +0.25 to -0.25.
        EXPECT_NEAR(v[0].uv[1][0], 0.25f, 1e-4f);
        EXPECT_NEAR(v[8].uv[1][0], -0.25f, 1e-4f);
        // Reach 1 goes on from where reach 0 ended.
        EXPECT_NEAR(river->Reach(1)->Vertices()[0].uv[0][1], v[19].uv[0][1], 1e-5f);
    }
}

TEST_F(RiverTest, TheFirstStepTakesItsOwnFrameAndLaterRowsShareTheirs) {
    // The bend at the second point makes the frames along the river differ, so a row that carries
    // the frame before it can be told from one that uses its own.
    RiverData data{1, {{0, 0, 0}, {100, 0, 0}, {200, 50, 0}, {300, 50, 0}}, {}, {{}, {}, {}, {}}};
    CRiver* river = Only({data});
    m_module->Update(0.0f);
    const auto& a = river->Reach(0)->Vertices();
    const auto& b = river->Reach(1)->Vertices();
    for (unsigned k = 0; k < 3; ++k) {
        EXPECT_EQ(a[0].tangent[k], a[1].tangent[k]);
        EXPECT_EQ(a[0].normal[k], a[1].normal[k]);
        // Reach 1's first row carries reach 0's last frame.
        EXPECT_EQ(b[0].bitangent[k], a[a.Count() - 1].bitangent[k]);
    }
    // Along is (1, 0, 0) and across is (0, 1, 0); their cross product is (0, 0, 1), and the minus
    // sign turns it to -z.
    EXPECT_NEAR(a[0].normal[2], -1.0f, 1e-4f);  // normal = -(along x across): up is -z
    EXPECT_NEAR(a[0].tangent[1], 1.0f, 1e-4f);  // across points from the second bank to the first
}

// ---- materials and models ----

TEST_F(RiverTest, MaterialModesChooseTheirTextures) {
    // Mode 0 takes the three texture files and a white one; mode 1 puts the reach's texture in
    // third place. Mode 2 takes the path list and replaces the entry named by the slot, counted
    // from 1: slot 3 turns p1, p2, p3 into p1, p2, own. A reach without a texture puts white
    // there, and slot 7 lies past the list and changes nothing.
    struct Case {
        int mode;
        int slot;
        bool reachTexture;
        std::vector<std::string> textures;
    } cases[] = {
        {0, -1, false, {"tex:t0.tex", "tex:t1.tex", "tex:t2.tex", "solid:white"}},
        {1, -1, true, {"tex:t0.tex", "tex:t1.tex", "tex:own.tex"}},
        {2, 1, false, {"solid:white", "tex:p2", "tex:p3"}},
        {2, 3, true, {"tex:p1", "tex:p2", "tex:own.tex"}},
        {2, 7, false, {"tex:p1", "tex:p2", "tex:p3"}},
    };
    for (const Case& c : cases) {
        // Joins both numbers into one label: mode 2 with slot 3 shows as 23.
        SCOPED_TRACE(c.mode * 10 + c.slot);
        g_rec.materials.clear();
        RiverData data = Straight(1, {40, 40});
        data.properties = {I(RIVER_PROP_MATERIAL_MODE, c.mode), I(RIVER_PROP_REACH_TEXTURE_SLOT, c.slot),
                           S(RIVER_PROP_TEXTURE_PATH, u"p1"), S(RIVER_PROP_TEXTURE_PATH, u"p2"),
                           S(RIVER_PROP_TEXTURE_PATH, u"p3")};
        if (c.reachTexture)
            data.reaches[0].push_back(S(RIVER_PROP_REACH_TEXTURE, u"own.tex"));
        Only({data});
        m_module->Update(0.0f);
        ASSERT_EQ(g_rec.materials.size(), 1u);
        EXPECT_EQ(g_rec.materials[0].file, "river.mat");
        EXPECT_EQ(g_rec.materials[0].flags, RIVER_MATERIAL_FLAGS);
        EXPECT_EQ(g_rec.materials[0].textures, c.textures);
    }
    // The reaches drop their references once the material holds its own.
    EXPECT_EQ(g_rec.LiveOf("tex"), 0);
    EXPECT_EQ(g_rec.LiveOf("solid"), 0);

    g_rec.materials.clear();
    RiverData odd = Straight(1, {40, 40});
    // A mode outside 0 to 2 gets no material, and this must not stop the mesh.
    odd.properties = {I(RIVER_PROP_MATERIAL_MODE, 3)};
    CRiver* river = Only({odd});
    m_module->Update(0.0f);
    EXPECT_TRUE(g_rec.materials.empty());
    EXPECT_EQ(river->Reach(0)->Material(), nullptr);
    EXPECT_EQ(river->Reach(0)->PrimitiveCount(), 8u);  // the mesh is still built
}

TEST_F(RiverTest, ModelsCarryTheRiverConstantsAndScrollEachFrame) {
    RiverData data = Straight(1, {40, 40});
    data.properties = {I(RIVER_PROP_MATERIAL_MODE, 2), I(RIVER_PROP_COLOUR, 0x40FF8000), F(RIVER_PROP_VALUE_A, 3),
                       I(RIVER_PROP_ORDER_VALUE, 6),   F(RIVER_PROP_SCROLL_U0, 0.3f),     F(RIVER_PROP_SCROLL_V2, -0.25f),
                       I(RIVER_PROP_CONSTANT, 0x77),   F(0, 1), F(0, 2), F(0, 3), F(0, 4)};
    data.reaches[0].push_back(F(RIVER_PROP_FADE_DISTANCE, 500));
    CRiver* river = Only({data});
    // The first call builds the mesh and model, and its time counts as well: 0.5 + 4 = 4.5.
    m_module->Update(0.5f);
    m_module->Update(4.0f);  // the clock runs to 4.5 s
    // Two reaches, but the last one draws nothing, so one model.
    ASSERT_EQ(g_rec.models.size(), 1u);
    EXPECT_EQ(g_rec.models[0].layer, 12u);
    EXPECT_EQ(g_rec.models[0].order, 6);
    EXPECT_EQ(g_rec.models[0].material, river->Reach(0)->Material());
    EXPECT_EQ(g_rec.constants[0x77], (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(g_rec.constants[RIVER_TOKEN_VALUE_A], (std::vector<float>{3, 3, 3, 3}));
    // 0x40FF8000 holds red 0xFF, green 0x80 and blue 0. Its top byte 0x40 does not reach the
    // constant, whose fourth value is 1.
    EXPECT_EQ(g_rec.constants[RIVER_TOKEN_COLOUR], (std::vector<float>{1, 128 / 255.0f, 0, 1}));
    EXPECT_EQ(g_rec.constants[RIVER_TOKEN_VALUE_B], (std::vector<float>{0.9f, 0.9f, 0.9f, 0.9f}));
    EXPECT_EQ(g_rec.constants[RIVER_TOKEN_VALUE_C], (std::vector<float>{0.8f, 0.8f, 0.8f, 0.8f}));
    const CRiverReach* reach = river->Reach(0);
    // Half the width of 40 on either side of the centre line at y = 0.
    EXPECT_NEAR(reach->BoundsMin().y, -20.0f, 1e-3f);
    EXPECT_NEAR(reach->BoundsMax().y, 20.0f, 1e-3f);
    EXPECT_EQ(g_rec.constants[RIVER_TOKEN_BOUNDS_MIN],
              (std::vector<float>{reach->BoundsMin().x, reach->BoundsMin().y, reach->BoundsMin().z, 500}));
    // The fourth value of the lower bound carries the fade distance of 500; that of the upper
    // bound stays 0.
    EXPECT_EQ(g_rec.constants[RIVER_TOKEN_BOUNDS_MAX][3], 0.0f);
    ASSERT_EQ(g_rec.transforms.size(), 3u);
    // Offsets are wrapped to keep their fraction: 0.3 * 4.5 = 1.35 leaves 0.35.
    EXPECT_NEAR(g_rec.transforms[0][3], std::fmod(0.3f * 4.5f, 1.0f), 1e-5f);
    // fmod keeps the sign, so -0.15 * 4.5 stays at -0.675. This speed is a default, as the list
    // does not set it.
    EXPECT_NEAR(g_rec.transforms[1][7], std::fmod(-0.15f * 4.5f, 1.0f), 1e-5f);
    // -0.25 * 4.5 = -1.125 wraps to -0.125.
    EXPECT_NEAR(g_rec.transforms[2][7], std::fmod(-0.25f * 4.5f, 1.0f), 1e-5f);
    EXPECT_EQ(g_rec.geometries.size(), 1u);  // built once, not per frame

    // Destroying the module releases every render object.
    MemDelete(m_module);
    // Keeps TearDown from deleting the module a second time.
    m_module = nullptr;
    EXPECT_EQ(g_rec.LiveOf("model") + g_rec.LiveOf("geo") + g_rec.LiveOf("mat") + g_rec.LiveOf("tex"), 0);
}

// ---- the module entry ----

TEST_F(RiverTest, TheStripCopiesTheChunkUnchanged) {
    IPackFile* source = maptest::OpenTestPack(WriteRivers({Straight(42, {10, 20})}));
    IPackFile* destination = PackFileCreateEmpty(MapFileType(1, 0));
    const uint32_t record[1] = {1};
    EXPECT_TRUE(RiverStripChunk(record, source, destination));
    // Checks the copy's version first; importing it below then shows that the contents came across
    // too.
    EXPECT_EQ(destination->GetChunkVersion(MAP_CHUNK_RIVE), static_cast<int>(MAP_RIVE_VERSION));
    // A local module dies at the end of the test body, before TearDown destroys the map it was
    // given.
    CRiverModule copy(m_map);
    copy.Import(destination, maptest::Identity());
    const uint64_t id = 42;
    ASSERT_NE(copy.FindRiverById(&id), nullptr);
    EXPECT_EQ(copy.FindRiverById(&id)->Reach(1)->Settings().width, 20.0f);
    source->Release();
    destination->Release();

    CMapWriter writer(1, 0);
    TArray<uint8_t> bytes;
    writer.WriteToBuffer(&bytes);
    IPackFile* empty = maptest::OpenTestPack(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    IPackFile* out = PackFileCreateEmpty(MapFileType(1, 0));
    // A source without the chunk is no failure: the strip reports success and adds nothing, which
    // the negative version below shows.
    EXPECT_TRUE(RiverStripChunk(record, empty, out));
    EXPECT_LT(out->GetChunkVersion(MAP_CHUNK_RIVE), 0);
    empty->Release();
    out->Release();
}

// The registry makes and strips rivers in both client map types, and the
// map advances them every frame on one clock.
TEST_F(RiverTest, TheMapRegistersAndAdvancesTheRiverModule) {
    maptest::RegisterTestModules();
    for (unsigned type : {0u, 1u}) {
        unsigned count = 0;
        const MapModuleInfo* list = MapModulesGet(type, &count);
        const MapModuleInfo* river = nullptr;
        for (unsigned i = 0; i < count; ++i)
            if (list[i].id == MAP_MODULE_RIVER)
                river = &list[i];
        ASSERT_NE(river, nullptr) << type;
        EXPECT_EQ(river->loadProc, &RiverModuleCreate);
        EXPECT_EQ(river->copyProc, &RiverStripChunk);
        // The dependencies are kept per map type, and rivers need just the map parameters in both.
        EXPECT_EQ(river->dependencies[type], MapModuleBit(MAP_MODULE_PARAMS));
    }
    IPackFile* pack = maptest::OpenTestPack(WriteRivers({Straight(1, {40, 40})}));
    auto* module = static_cast<CRiverModule*>(RiverModuleCreate(m_map, {}, pack));
    pack->Release();
    // The module goes to the map and m_module stays null, so the fixture does not delete it.
    m_map->SetModule(MAP_MODULE_RIVER, module);
    m_map->Update(0.25f, {0, 0, -100}, {10, 0, -100}, {0, 0, -1});
    m_map->Update(0.25f, {0, 0, -100}, {10, 0, -100}, {0, 0, -1});
    // Two updates of 0.25 s reach the module through the map, not by calling it directly.
    EXPECT_GE(module->Time(), 0.5f);
    // Two updates, one geometry: the second frame reuses the mesh of the first.
    EXPECT_EQ(g_rec.geometries.size(), 1u);
    EXPECT_EQ(g_rec.transforms.size(), 3u);
    maptest::RegisterTestModules();
}

}  // namespace
}  // namespace rivertest
