/*
 * Tests how obstacles, each a bottom and a top ring of corners with flags and a token, are stored,
 * listed, loaded from a map file and turned into triangle meshes. The fixture obtains a module in
 * two ways: with no pack, so that a test adds records by hand, or from bytes just produced by a
 * map writer with an obstacle chunk of a chosen version. Either way the module is set on a new map
 * which the fixture keeps until the test ends, so tests can hold raw module and obstacle pointers
 * throughout their body.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Engine/Map/Format/MapFormatObstacle.h"
#include "Engine/Map/Format/MapWriter.h"
#include "Engine/Map/Obstacle/Obstacle.h"
#include "tests/Engine/Map/MapTestFiles.h"
#include "tests/Engine/Map/MapTestModules.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestDataHome.h"
#include "tests/Engine/Map/MapPackedValue.h"

namespace {

TArray<Coord3f> Ring(std::initializer_list<Coord3f> points) {
    TArray<Coord3f> ring;
    for (const Coord3f& p : points)
        ring.Add(p);
    return ring;
}

// Makes a straight prism: the top ring repeats the bottom ring corner for corner with height
// subtracted from z, so up is towards negative z. A bottom at z 0 with height 50 gets its top at
// -50. Both rings have the same count, which BuildMesh requires.
ObRecord Record(uint32_t token, uint32_t flags, const TArray<Coord3f>& bottom, float height) {
    ObRecord record;
    record.token = token;
    record.flags = flags;
    record.bottom = bottom;
    for (const Coord3f& p : bottom)
        record.top.Add({p.x, p.y, p.z - height});
    return record;
}

// Twice the signed (x, y) area of a triangle.
float TriangleArea2(const Coord3f& a, const Coord3f& b, const Coord3f& c) {
    // The sign gives the winding: (0, 0), (100, 0), (100, 100) gives 100 * 100 - 0 * 100 = 10000,
    // and the same corners in reverse order give -10000. z plays no part.
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

const TArray<Coord3f> SQUARE = Ring({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}});

class MapObstacleTest : public TestDataHome {
protected:
    void SetUp() override {
        // The base is set up first and torn down last, so the maps of this fixture are made and
        // destroyed within its lifetime. The modules are registered before Load or Empty asks for
        // the greatest module id.
        TestDataHome::SetUp();
        maptest::RegisterTestModules();
    }
    void TearDown() override {
        for (CMap* map : m_maps)
            MapDestroy(map);
        TestDataHome::TearDown();
    }
    // Reads the bytes as a pack and runs the obstacle loader on it with the given placement. The
    // reference to the pack is dropped before returning, so tests look at the module after the
    // load is over.
    CObData* Load(const std::vector<uint8_t>& bytes, const Matrix43& placement = maptest::Identity()) {
        CMap* map = MapCreate(u"ob.map", placement, 0, 0);
        map->SetModuleCount(MapModulesGetMaxId());
        m_maps.push_back(map);
        IPackFile* pack = maptest::OpenTestPack(bytes, 0);
        // An EXPECT, since gtest's ASSERT macros can't be used in a function that returns a value.
        // Execution goes on after a failure, which is why the release below checks for null.
        EXPECT_NE(pack, nullptr);
        const MapModuleLoadArgs args = {{MAP_DEFAULT_DIMS, MAP_DEFAULT_DIMS}, {}, 0};
        auto* module = static_cast<CObData*>(ObstacleModuleLoad(map, args, pack));
        map->SetModule(MAP_MODULE_OBSTACLE, module);
        if (pack)
            pack->Release();
        return module;
    }
    // The loader gets a null pack here, so the obstacles in this module are the ones the test adds
    // itself.
    CObData* Empty() {
        CMap* map = MapCreate(u"ob.map", maptest::Identity(), 0, 0);
        map->SetModuleCount(MapModulesGetMaxId());
        m_maps.push_back(map);
        const MapModuleLoadArgs args = {{MAP_DEFAULT_DIMS, MAP_DEFAULT_DIMS}, {}, 0};
        auto* module = static_cast<CObData*>(ObstacleModuleLoad(map, args, nullptr));
        map->SetModule(MAP_MODULE_OBSTACLE, module);
        return module;
    }
    // A map of type 0 whose 'obs' chunk holds the records at the version
    // (older versions keep the fields they had).
    static std::vector<uint8_t> ObstacleMap(std::vector<PackMapEditCollision> records, unsigned version = 2) {
        CMapWriter writer(0, 0);
        MapParam params = {{-6144, -6144, 6144, 6144}, 0, {}};
        writer.WriteParams(params);
        const auto count = static_cast<uint32_t>(records.size());
        std::vector<PackMapEditCollisionV0> v0;
        std::vector<PackMapEditCollisionV1> v1;
        // Version 1 lacks the last field of version 2, and version 0 lacks the name as well. The
        // copies are shallow: they point at the caller's vertices and names, which must stay alive
        // until the buffer is written.
        for (const PackMapEditCollision& r : records) {
            v0.push_back({r.token, r.flags, r.bottmVertexCount, r.bottmVertices, r.topVertexCount, r.topVertices});
            v1.push_back(
                {r.token, r.flags, r.bottmVertexCount, r.bottmVertices, r.topVertexCount, r.topVertices, r.name});
        }
        const MapObstacles chunk2 = {count, records.data()};
        const MapObstaclesOf<PackMapEditCollisionV1> chunk1 = {count, v1.data()};
        const MapObstaclesOf<PackMapEditCollisionV0> chunk0 = {count, v0.data()};
        // The version number, the layout description and the struct must belong together, because
        // each version has its own record size. Any version other than 1 or 2 is written as 0.
        if (version == 2)
            writer.WriteChunk(MAP_CHUNK_OBS, 2, MAP_OBSTACLES_V2, &chunk2);
        else if (version == 1)
            writer.WriteChunk(MAP_CHUNK_OBS, 1, MAP_OBSTACLES_V1, &chunk1);
        else
            writer.WriteChunk(MAP_CHUNK_OBS, 0, MAP_OBSTACLES_V0, &chunk0);
        TArray<uint8_t> bytes;
        writer.WriteToBuffer(&bytes);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }

    // Every map made by Load and Empty, destroyed in TearDown. Tests don't free maps or modules
    // themselves.
    std::vector<CMap*> m_maps;
};

TEST_F(MapObstacleTest, WallsAndPrismsBuildTheirMeshes) {
    CObData* module = Empty();
    const TArray<Coord3f> line = Ring({{0, 0, 0}, {10, 0, 0}, {20, 5, 0}, {30, 0, 0}});
    struct MeshCase {
        const char* what;
        TArray<Coord3f> ring;
        uint32_t flags;
        unsigned vertices, indices;
    };
    // An open wall has 2 vertices a corner and 6 indices a segment: 4 corners give 8 and 3 * 6 =
    // 18. A closed ring adds two caps whose triangles share no vertices: the square has 2 caps * 2
    // triangles * 3 = 12 cap vertices plus 4 * 2 for the sides, 20 in all, and 12 + 4 * 6 = 36
    // indices.
    const MeshCase cases[] = {
        {"open wall of 4", line, OB_FLAG_OPEN_WALL, 8, 18},
        {"open wall of 1: no wall", Ring({{0, 0, 0}}), OB_FLAG_OPEN_WALL, 0, 0},
        {"open wall of 0", Ring({}), OB_FLAG_OPEN_WALL, 0, 0},
        {"closed square", SQUARE, 0, 20, 36},
        {"closed L of 6: four cap triangles", Ring({{0, 0, 0}, {200, 0, 0}, {200, 100, 0}, {100, 100, 0},
                                                    {100, 200, 0}, {0, 200, 0}}),
         0, 12 + 12 + 12, 12 + 12 + 36},
    };
    for (const MeshCase& c : cases) {
        // Token 0 asks the module to choose one; a returned 0 would mean that nothing was added.
        // Even the walls with one corner or none are accepted, and their BuildMesh succeeds with
        // an empty mesh.
        const uint32_t token = module->AddObstacle(Record(0, c.flags, c.ring, 50));
        ASSERT_NE(token, 0u) << c.what;
        TArray<Coord3f> vertices;
        TArray<uint16_t> indices;
        ASSERT_TRUE(module->FindObstacle(token)->BuildMesh(&vertices, &indices)) << c.what;
        EXPECT_EQ(vertices.Count(), Val(c.vertices)) << c.what;
        EXPECT_EQ(indices.Count(), Val(c.indices)) << c.what;
        for (uint16_t index : indices)
            ASSERT_LT(index, vertices.Count()) << c.what;
    }

    // The wall's first segment and the square's caps and closing segment.
    TArray<Coord3f> vertices;
    TArray<uint16_t> indices;
    module->FindObstacle(module->AddObstacle(Record(0, OB_FLAG_OPEN_WALL, line, 50)))->BuildMesh(&vertices, &indices);
    EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.begin() + 6), (std::vector<uint16_t>{0, 1, 3, 3, 2, 0}));
    EXPECT_EQ(Val(vertices[0].z), -50.0f);  // vertex 0 is the top of the first corner
    // Emptied so that the positions checked below count from 0, whatever BuildMesh does with
    // elements already in the arrays.
    vertices.Clear();
    indices.Clear();
    module->FindObstacle(module->AddObstacle(Record(0, 0, SQUARE, 50)))->BuildMesh(&vertices, &indices);
    // The two caps take indices 0 to 11 and vertices 0 to 11, so the first side starts at 12 in
    // both arrays.
    EXPECT_EQ(std::vector<uint16_t>(indices.begin() + 12, indices.begin() + 18),
              (std::vector<uint16_t>{12, 13, 15, 15, 14, 12}));
    // The last side joins the fourth corner, at vertices 12 + 2 * 3 = 18 and 19, back to the first
    // at 12 and 13, which closes the ring.
    EXPECT_EQ(std::vector<uint16_t>(indices.end() - 6, indices.end()), (std::vector<uint16_t>{18, 19, 13, 13, 12, 18}));
    // The caps face away from each other, and each covers the square.
    float topArea = 0, bottomArea = 0;
    // Each cap has two triangles: the first cap at indices 0 to 5, the second at 6 to 11. Opposite
    // signs of the summed areas show opposite winding.
    for (unsigned i = 0; i < 6; i += 3) {
        topArea += TriangleArea2(vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]]);
        bottomArea += TriangleArea2(vertices[indices[6 + i]], vertices[indices[7 + i]], vertices[indices[8 + i]]);
    }
    EXPECT_FLOAT_EQ(topArea, 2 * 100 * 100);
    EXPECT_FLOAT_EQ(bottomArea, -2 * 100 * 100);

    // Rings of different sizes are misuse.
    ObRecord uneven = Record(0, 0, SQUARE, 50);
    // AddObstacle accepts uneven rings and the mismatch only shows in BuildMesh, whereas the file
    // loader drops such a record.
    uneven.top.SetCount(3);
    CObObstacle* bad = module->FindObstacle(module->AddObstacle(uneven));
    EXPECT_ASSERTION(bad->BuildMesh(&vertices, &indices), "m_topVertices.Count() == m_botVertices.Count()");
}

TEST_F(MapObstacleTest, TokensAreUniqueAndObstaclesListed) {
    CObData* module = Empty();
    EXPECT_EQ(module->GetUniqueToken(0), 1u);  // 0 is skipped
    EXPECT_EQ(module->GetUniqueToken(0), 2u);
    // A new module, because the two calls above moved the first one's counter on although nothing
    // was added.
    CObData* other = Empty();
    EXPECT_EQ(other->AddObstacle(Record(1, 0, SQUARE, 10)), 1u);
    EXPECT_EQ(other->AddObstacle(Record(2, 0x7F, SQUARE, 10)), 2u);
    // A non-zero token comes back unchanged if it is free and as 0 if it is taken.
    EXPECT_EQ(other->GetUniqueToken(2), 0u);
    EXPECT_EQ(other->GetUniqueToken(5), 5u);
    EXPECT_EQ(other->AddObstacle(Record(0, 0, SQUARE, 10)), 3u);  // past the tokens in use
    // A token that is taken adds nothing.
    EXPECT_EQ(other->AddObstacle(Record(2, 0, SQUARE, 10)), 0u);
    EXPECT_EQ(other->GetCount(), 3u);
    ObRecord back;
    other->FindObstacle(2)->ToRecord(&back);
    // Of the seven bits in 0x7F the low five are kept.
    EXPECT_EQ(Val(back.flags), 0x1Fu);
    EXPECT_EQ(back.top.Count(), 4u);
    std::vector<uint32_t> order;
    // Passing null starts the walk, and a null result ends it.
    for (CObObstacle* o = other->GetNextObstacle(nullptr); o; o = other->GetNextObstacle(o))
        order.push_back(o->GetToken());
    EXPECT_EQ(order, (std::vector<uint32_t>{1, 2, 3}));
    other->RemoveObstacle(2);
    other->RemoveObstacle(9);  // absent: nothing
    EXPECT_EQ(other->FindObstacle(2), nullptr);
    EXPECT_EQ(other->GetCount(), 2u);
    order.clear();
    for (CObObstacle* o = other->GetNextObstacle(nullptr); o; o = other->GetNextObstacle(o))
        order.push_back(o->GetToken());
    EXPECT_EQ(order, (std::vector<uint32_t>{1, 3}));
}

TEST_F(MapObstacleTest, EveryChunkVersionLoadsAndPlacesItsObstacles) {
    float bottom[3][3] = {{1.1f, 2.2f, 3.3f}, {40.7f, 2.2f, 3.3f}, {20.3f, 50.9f, 3.3f}};
    float top[3][3] = {{1.1f, 2.2f, -96.7f}, {40.7f, 2.2f, -96.7f}, {20.3f, 50.9f, -96.7f}};
    const std::u16string name = u"gate";
    for (unsigned version = 0; version < 3; ++version) {
        const PackMapEditCollision record = {7, 0x6 | OB_FLAG_OPEN_WALL, 3, bottom, 3, top, name.c_str(), 99};
        // The rings are swapped here, so a loader that mixed up top and bottom would fail the
        // check on token 8.
        const PackMapEditCollision second = {8, 0, 3, top, 3, bottom, nullptr, 0};
        CObData* module = Load(ObstacleMap({second, record}, version));
        ASSERT_NE(module, nullptr);
        ASSERT_EQ(module->GetCount(), 2u) << version;
        ASSERT_NE(module->FindObstacle(8), nullptr) << version;
        EXPECT_EQ(module->FindObstacle(8)->GetBottom()[2].z, top[2][2]) << version;
        const CObObstacle* obstacle = module->FindObstacle(7);
        ASSERT_NE(obstacle, nullptr) << version;
        // The file's 0x6 sets bits 1 and 2, and bit 2 is dropped on loading. AddObstacle keeps
        // more: five bits, as the token test shows.
        EXPECT_EQ(obstacle->GetFlags(), 0x3u);  // bits 0 and 1 only
        // The identity placement keeps the values exactly.
        EXPECT_EQ(std::memcmp(&obstacle->GetTop()[2], top[2], sizeof(top[2])), 0) << version;
        EXPECT_EQ(std::memcmp(&obstacle->GetBottom()[1], bottom[1], sizeof(bottom[1])), 0) << version;
    }
    // A pure shift by 1000 in x and -5 in z: bottom x 1.1 becomes 1001.1 and top z -96.7 becomes
    // -101.7.
    Matrix43 moved = maptest::Identity();
    moved.m[0][3] = 1000;
    moved.m[2][3] = -5;
    const PackMapEditCollision record = {7, 0, 3, bottom, 3, top, nullptr, 0};
    CObData* placed = Load(ObstacleMap({record}), moved);
    const CObObstacle* obstacle = placed->FindObstacle(7);
    ASSERT_NE(obstacle, nullptr);
    EXPECT_FLOAT_EQ(obstacle->GetBottom()[0].x, 1001.1f);
    EXPECT_FLOAT_EQ(obstacle->GetTop()[0].z, -101.7f);

    // The copy callback carries the chunk over (not for maps of type 2).
    IPackFile* source = maptest::OpenTestPack(ObstacleMap({record}), 0);
    IPackFile* destination = PackFileCreateEmpty(MapFileType(0, 0));
    const uint32_t type0[] = {0}, type2[] = {2};
    EXPECT_TRUE(ObstacleModuleCopy(type0, source, destination));
    EXPECT_EQ(destination->GetChunkVersion(MAP_CHUNK_OBS), 2);
    EXPECT_FALSE(ObstacleModuleCopy(type2, source, destination));
    source->Release();
    destination->Release();
}

TEST_F(MapObstacleTest, RecordsThatCannotMakeAnObstacleAreDropped) {
    float ring4[4][3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    float ring4Top[4][3] = {{0, 0, -9}, {10, 0, -9}, {10, 10, -9}, {0, 10, -9}};
    const std::vector<PackMapEditCollision> records = {
        {1, 0, 4, ring4, 4, ring4Top, nullptr, 0},                  // kept
        {20, 0, 4, ring4, 3, ring4Top, nullptr, 0},                 // rings of different sizes
        {30, 0, 2, ring4, 2, ring4Top, nullptr, 0},                 // closed with 2 vertices
        {1, 0, 4, ring4, 4, ring4Top, nullptr, 0},                  // token 1 again
        {4, OB_FLAG_OPEN_WALL, 1, ring4, 1, ring4Top, nullptr, 0},  // kept, but no wall
        {0, OB_FLAG_OPEN_WALL, 2, ring4, 2, ring4Top, nullptr, 0},  // no token: one is chosen
    };
    // Must exist before the load, whose messages it collects: one for each of the three dropped
    // records.
    CLogCapture capture;
    CObData* module = Load(ObstacleMap(records));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(CLogCapture::Take().size(), 3u);
    EXPECT_EQ(module->GetCount(), 3u);
    EXPECT_EQ(module->FindObstacle(20), nullptr);
    EXPECT_EQ(module->FindObstacle(30), nullptr);
    TArray<Coord3f> vertices;
    TArray<uint16_t> indices;
    EXPECT_TRUE(module->FindObstacle(4)->BuildMesh(&vertices, &indices));
    EXPECT_EQ(vertices.Count() + indices.Count(), 0u);
    // The chosen token isn't known in advance, so the obstacle is reached by stepping on from
    // token 4, whose record comes just before it in the file.
    const CObObstacle* chosen = module->GetNextObstacle(module->FindObstacle(4));
    ASSERT_NE(chosen, nullptr);
    EXPECT_NE(chosen->GetToken(), 0u);
    EXPECT_EQ(module->FindObstacle(chosen->GetToken()), chosen);
}

}  // namespace
