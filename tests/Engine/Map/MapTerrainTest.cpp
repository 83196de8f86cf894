/*
 * Tests the map terrain by writing small map files in memory, loading them through the real
 * terrain loader and comparing its answers with brute-force calculations over the same height
 * functions. Load and TerrainMap are the path from a fixture to a live terrain, and the fixture
 * class keeps each map it creates so that TearDown can destroy it. OracleHeight, SampledLowest and
 * OracleRay walk the triangles directly, so they share no lookup code with the terrain. The
 * remaining tests cover the edges: rejected chunks, pin counts, sharing between maps, the default
 * terrain, map placement and iterators. Up is -z throughout, so "lowest" means the smallest z,
 * which is the highest ground.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "Engine/Map/MapParams.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "tests/Engine/Map/MapTestFiles.h"
#include "tests/Engine/Map/MapTestModules.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestDataHome.h"

namespace {

using maptest::HillHeight;

// The test map's rectangle is {-6144, -6144, 6144, 6144}; a 64 x 64 terrain
// keeps its top-left corner and so covers x in [-6144, 0), y in [0, 6144].
constexpr float X0 = -6144.0f;
// Columns grow with x but rows grow as y falls, so vertex (c, r) lies at (X0 + 96 c, Y1 - 96 r).
// Vertex (40, 7), for example, is at (-2304, 5472).
constexpr float Y1 = 6144.0f;

float FlatHeight(int, int) { return -100.0f; }
// One plane: every tile's two triangles are coplanar.
float SlopeHeight(int c, int r) { return 3.0f * static_cast<float>(c) - 2.0f * static_cast<float>(r); }

// Owns the maps that the tests create. A test that destroys a map itself must also erase it from
// m_maps, or TearDown destroys it a second time.
class MapTerrainTest : public TestDataHome {
protected:
    void SetUp() override {
        TestDataHome::SetUp();
        maptest::RegisterTestModules();
    }
    void TearDown() override {
        for (CMap* map : m_maps) {
            if (map->HasModule(MAP_MODULE_TERRAIN) && m_keep)
                continue;
            MapDestroy(map);
        }
        TestDataHome::TearDown();
    }

    // A map of the given type holding Params from the file and the terrain (or null).
    CTrnTerrain* Load(const std::vector<uint8_t>& bytes, unsigned mapType = 1, CMap** outMap = nullptr,
                      const Matrix43& placement = maptest::Identity()) {
        CMap* map = MapCreate(u"test.map", placement, mapType, 0);
        map->SetModuleCount(MapModulesGetMaxId());
        // Recorded before anything can fail, so the map is still destroyed when the pack does not
        // open or the terrain is rejected.
        m_maps.push_back(map);
        IPackFile* pack = maptest::OpenTestPack(bytes, mapType);
        EXPECT_NE(pack, nullptr);
        if (!pack)
            return nullptr;
        const MapModuleLoadArgs args = {{MAP_DEFAULT_DIMS, MAP_DEFAULT_DIMS}, {}, 0};
        // The terrain chunk written by the fixtures has no rectangle; that is in Params, so Params
        // go onto the map before the terrain is loaded.
        map->SetModule(MAP_MODULE_PARAMS, MapParamsLoad(map, args, pack));
        auto* terrain = static_cast<CTrnTerrain*>(TrnTerrainLoad(map, args, pack));
        // Callers often pass a temporary byte vector, which dies with the statement that calls
        // Load. The terrain is queried after that, so it has to stand on its own without this pack
        // reference or those bytes.
        pack->Release();
        if (terrain)
            map->SetModule(MAP_MODULE_TERRAIN, terrain);
        if (outMap)
            *outMap = map;
        return terrain;
    }
    // Writes only Params and the terrain, so a test controls the terrain content entirely through
    // the fixture. Chunk() hands out pointers into the fixture's vectors, which must stay alive
    // and unresized until WriteToBuffer has run.
    static std::vector<uint8_t> TerrainMap(maptest::TerrainFixture& fixture) {
        CMapWriter writer(1, 0);
        MapParam params = {{-6144, -6144, 6144, 6144}, 0, {}};
        writer.WriteParams(params);
        writer.WriteTerrain(fixture.Chunk());
        TArray<uint8_t> bytes;
        writer.WriteToBuffer(&bytes);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }

    std::vector<CMap*> m_maps;
    bool m_keep = false;
};

// The height of the triangle under (x, y), found by trying every triangle.
bool OracleHeight(float (*height)(int, int), unsigned vertX, unsigned vertY, float x, float y, float* out) {
    for (unsigned r = 0; r < vertY; ++r) {
        for (unsigned c = 0; c < vertX; ++c) {
            const float ax = X0 + 96.0f * c, ay = Y1 - 96.0f * r;
            const int ci = static_cast<int>(c), ri = static_cast<int>(r);
            struct P {
                float x, y, z;
            };
            // In the last column and row this asks for vertex 64, one past the vertex count. The
            // fixture fills the border ring of its chunks from the same function, so both sides
            // agree on the outermost tiles.
            const P h00 = {ax, ay, height(ci, ri)}, h10 = {ax + 96, ay, height(ci + 1, ri)};
            const P h01 = {ax, ay - 96, height(ci, ri + 1)}, h11 = {ax + 96, ay - 96, height(ci + 1, ri + 1)};
            // The tile is cut along the diagonal from h10 to h01. The expected heights in these
            // tests depend on that choice.
            const P tris[2][3] = {{h00, h10, h01}, {h10, h11, h01}};
            for (const auto& tri : tris) {
                // Barycentric weights of (x, y) in the triangle. The divisor is twice the signed
                // area, which is -96 * 96 = -9216 for both triangles of a tile, so it cannot be
                // zero.
                const float d = (tri[1].y - tri[2].y) * (tri[0].x - tri[2].x) + (tri[2].x - tri[1].x) * (tri[0].y - tri[2].y);
                const float l0 = ((tri[1].y - tri[2].y) * (x - tri[2].x) + (tri[2].x - tri[1].x) * (y - tri[2].y)) / d;
                const float l1 = ((tri[2].y - tri[0].y) * (x - tri[2].x) + (tri[0].x - tri[2].x) * (y - tri[2].y)) / d;
                const float l2 = 1 - l0 - l1;
                // The small tolerance keeps points on an edge from falling between two triangles.
                // Neighbours have the same height along a shared edge, so it does not matter which
                // one is found first.
                if (l0 >= -1e-4f && l1 >= -1e-4f && l2 >= -1e-4f) {
                    *out = l0 * tri[0].z + l1 * tri[1].z + l2 * tri[2].z;
                    return true;
                }
            }
        }
    }
    return false;
}

TEST_F(MapTerrainTest, HeightsMatchTheTriangleOracle) {
    CTrnTerrain* terrain = Load(maptest::WriteTestMap());
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(terrain->GetVertDims().x, 64u);
    // The corner (x0, y1) is fixed and the size follows from the vertices: -6144 + 64 * 96 = 0 for
    // x1, and 6144 - 64 * 96 = 0 for y0.
    EXPECT_EQ(terrain->GetRect().x1, 0.0f);
    EXPECT_EQ(terrain->GetRect().y0, 0.0f);
    // The fixed seed repeats the same points on every run, so a failure can be reproduced.
    std::mt19937 random(61);
    std::uniform_real_distribution<float> ux(X0, 0.0f), uy(0.0f, Y1);
    for (unsigned i = 0; i < 300; ++i) {
        const float x = ux(random), y = uy(random);
        float expected = 0, actual = 0;
        ASSERT_TRUE(OracleHeight(HillHeight, 64, 64, x, y, &expected));
        ASSERT_TRUE(terrain->GetHeightAtPoint({x, y, 0}, &actual)) << x << "," << y;
        EXPECT_NEAR(actual, expected, 2e-3f) << x << "," << y;
    }
    // Vertices, tile centres, diagonals and the edges of the rectangle.
    float h = 0;
    EXPECT_TRUE(terrain->GetHeightAtPoint({X0 + 96 * 40, Y1 - 96 * 7, 0}, &h));
    EXPECT_FLOAT_EQ(h, HillHeight(40, 7));
    EXPECT_TRUE(terrain->GetHeightAtPoint({X0 + 96 * 40 + 48, Y1 - 96 * 7 - 48, 0}, &h));
    // The centre of tile (40, 7) lies halfway along its diagonal, so only vertices (41, 7) and
    // (40, 8) count, each by half. The next point is 24 across and 72 down, which gives them the
    // weights 0.25 and 0.75.
    EXPECT_NEAR(h, (HillHeight(41, 7) + HillHeight(40, 8)) / 2, 1e-3f);
    EXPECT_TRUE(terrain->GetHeightAtPoint({X0 + 96 * 40 + 24, Y1 - 96 * 7 - 72, 0}, &h));  // on the diagonal
    EXPECT_NEAR(h, 0.75f * HillHeight(40, 8) + 0.25f * HillHeight(41, 7), 1e-3f);
    EXPECT_TRUE(terrain->GetHeightAtPoint({X0, 10, 0}, &h));  // x0 and y0 inclusive
    EXPECT_TRUE(terrain->GetHeightAtPoint({-10, 0, 0}, &h));
    for (const Coord3f outside : {Coord3f{0, 10, 0}, Coord3f{-10, Y1, 0}, Coord3f{X0 - 1, 10, 0},
                                  Coord3f{std::numeric_limits<float>::quiet_NaN(), 10, 0}}) {
        // The far edges x1 and y1 are exclusive, unlike x0 and y0. A failed lookup must also
        // overwrite the old value with 0, which the 5 makes visible.
        h = 5;
        EXPECT_FALSE(terrain->GetHeightAtPoint(outside, &h));
        EXPECT_EQ(h, 0.0f);
    }
}

TEST_F(MapTerrainTest, NearestVertexRoundsToEven) {
    CTrnTerrain* terrain = Load(maptest::WriteTestMap());
    ASSERT_NE(terrain, nullptr);
    struct Case {
        float dx;
        uint32_t column;
    };
    // Offsets are divided by the 96-unit spacing and ties go to the even column: 48 / 96 = 0.5
    // gives 0, while 144 / 96 = 1.5 gives 2. The y offset of 10 stays well within row 0.
    for (const Case& c : {Case{47.9f, 0}, Case{48.1f, 1}, Case{48.0f, 0}, Case{144.0f, 2}}) {
        Coord2u coord = {99, 99};
        ASSERT_TRUE(terrain->GetNearestVertex({X0 + c.dx, Y1 - 10, 0}, false, &coord));
        EXPECT_EQ(coord.x, c.column) << c.dx;
        EXPECT_EQ(coord.y, 0u);
    }
    std::mt19937 random(7);
    // The range reaches 200 units past the rectangle so that some points have no vertex. The last
    // column is 63, at x = -96, so even a point with x between -48 and 0 is inside the rectangle
    // and must still find nothing.
    std::uniform_real_distribution<float> ux(X0 - 200, 200), uy(-200, Y1 + 200);
    for (unsigned i = 0; i < 200; ++i) {
        const Coord3f p = {ux(random), uy(random), 0};
        float best = std::numeric_limits<float>::infinity();
        Coord2u expected = {};
        for (uint32_t r = 0; r < 64; ++r)
            for (uint32_t c = 0; c < 64; ++c) {
                const float dx = p.x - (X0 + 96.0f * c), dy = p.y - (Y1 - 96.0f * r);
                // A vertex counts only within half a tile on both axes; best stays infinite when
                // there is none, which is the expected "not found".
                if (std::fabs(dx) <= 48 && std::fabs(dy) <= 48 && dx * dx + dy * dy < best) {
                    best = dx * dx + dy * dy;
                    expected = {c, r};
                }
            }
        Coord2u coord = {};
        const bool found = terrain->GetNearestVertex(p, false, &coord);
        EXPECT_EQ(found, best < std::numeric_limits<float>::infinity()) << p.x << "," << p.y;
        if (found) {
            EXPECT_EQ(coord.x, expected.x);
            EXPECT_EQ(coord.y, expected.y);
        }
    }
}

// The lowest height under a disk by sampling the disk densely with the oracle.
float SampledLowest(float (*height)(int, int), float cx, float cy, float radius) {
    // Samples a 49 x 49 grid over the bounding square, skipping points outside the disk or off the
    // terrain. The result is infinity when no sample hits the terrain.
    float lowest = std::numeric_limits<float>::infinity();
    const unsigned steps = 48;
    for (unsigned i = 0; i <= steps; ++i)
        for (unsigned j = 0; j <= steps; ++j) {
            const float x = cx - radius + 2 * radius * i / steps, y = cy - radius + 2 * radius * j / steps;
            float h;
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius &&
                OracleHeight(height, 64, 64, x, y, &h))
                lowest = std::fmin(lowest, h);
        }
    // On a sloping triangle the minimum lies on the rim, which the grid mostly misses, so the rim
    // is sampled every half degree. The factor 0.9999 keeps rounding from placing a sample outside
    // the disk.
    for (unsigned k = 0; k < 720; ++k) {
        const float a = 6.2831853f * k / 720;
        float h;
        if (OracleHeight(height, 64, 64, cx + radius * 0.9999f * std::cos(a), cy + radius * 0.9999f * std::sin(a), &h))
            lowest = std::fmin(lowest, h);
    }
    return lowest;
}

TEST_F(MapTerrainTest, LowestUnderCircleMatchesSampling) {
    CTrnTerrain* terrain = Load(maptest::WriteTestMap());
    ASSERT_NE(terrain, nullptr);
    std::mt19937 random(3);
    // Centres stay 300 units from the edges and radii end at 250, so each disk lies wholly on the
    // terrain.
    std::uniform_real_distribution<float> ux(X0 + 300, -300), uy(300, Y1 - 300), ur(5, 250);
    for (unsigned i = 0; i < 12; ++i) {
        const float x = ux(random), y = uy(random), radius = ur(random);
        float h = 0;
        Coord3f normal = {};
        ASSERT_TRUE(terrain->GetLowestUnderCircle({x, y, 0}, radius, &h, &normal));
        const float sampled = SampledLowest(HillHeight, x, y, radius);
        // The exact minimum is at most the sampled one, and close to it.
        EXPECT_LE(h, sampled + 1e-2f) << x << "," << y << " r " << radius;
        // The allowed gap grows with the radius because the grid step does: 2 * radius / 48 is
        // about 0.042 * radius.
        EXPECT_GE(h, sampled - 0.05f * radius) << x << "," << y << " r " << radius;
        EXPECT_NEAR(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z, 1.0f, 1e-4f);
        EXPECT_LT(normal.z, 0.0f);  // up is -z
    }
    // A small disk around a vertex that is a peak (smallest z) reports the peak.
    for (uint32_t r = 2; r < 62; ++r)
        for (uint32_t c = 2; c < 62; ++c) {
            // These six neighbours are the vertices joined to (c, r) by a triangle edge, given the
            // diagonal from h10 to h01. The corners (c + 1, r + 1) and (c - 1, r - 1) share no
            // triangle with it and need no check.
            const float here = HillHeight(c, r);
            if (here < HillHeight(c + 1, r) && here < HillHeight(c - 1, r) && here < HillHeight(c, r + 1) &&
                here < HillHeight(c, r - 1) && here < HillHeight(c + 1, r - 1) && here < HillHeight(c - 1, r + 1)) {
                float h = 0;
                // The centre is 2 units off the peak, so the answer has to come from a vertex
                // inside the disk and not from the height at its centre. A null normal is
                // accepted.
                ASSERT_TRUE(terrain->GetLowestUnderCircle({X0 + 96.0f * c + 2, Y1 - 96.0f * r, 0}, 10, &h, nullptr));
                EXPECT_FLOAT_EQ(h, here) << c << "," << r;
                return;
            }
        }
    // Reached only when no vertex qualified; without this failure the peak check could be skipped
    // unnoticed.
    ADD_FAILURE() << "the hills have no peak";
}

TEST_F(MapTerrainTest, LowestUnderCircleEdgeCases) {
    maptest::TerrainFixture flat(64, 64, FlatHeight);
    CTrnTerrain* flatTerrain = Load(TerrainMap(flat));
    ASSERT_NE(flatTerrain, nullptr);
    float h = 0;
    Coord3f normal = {};
    ASSERT_TRUE(flatTerrain->GetLowestUnderCircle({-3000, 3000, 0}, 500, &h, &normal));
    EXPECT_EQ(h, -100.0f);
    EXPECT_NEAR(normal.z, -1.0f, 1e-6f);
    EXPECT_NEAR(normal.x, 0.0f, 1e-6f);

    // On failure the height is reset to 0 but the normal keeps what the caller had. The sentinels
    // 5 and 7 tell the two apart.
    normal = {7, 7, 7};
    h = 5;
    EXPECT_FALSE(flatTerrain->GetLowestUnderCircle({5000, 5000, 0}, 100, &h, &normal));  // wholly outside
    EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(normal.x, 7.0f);

    maptest::TerrainFixture slope(64, 64, SlopeHeight);
    CTrnTerrain* slopeTerrain = Load(TerrainMap(slope));
    ASSERT_NE(slopeTerrain, nullptr);
    // Inside one triangle of a plane: the lowest point is on the rim, downhill.
    const float cx = X0 + 96 * 10 + 20, cy = Y1 - 96 * 10 - 20;
    // The centre is 20 units right of and below vertex (10, 10). With radius 5 the two offsets add
    // up to less than the 96 at which the diagonal starts, so the disk stays in the tile's first
    // triangle.
    ASSERT_TRUE(slopeTerrain->GetLowestUnderCircle({cx, cy, 0}, 5, &h, nullptr));
    // z = 3 c - 2 r with c = (x - x0) / 96 and r = (y1 - y) / 96: the gradient is (3, 2) / 96 per unit.
    const float centre = 3.0f * (cx - X0) / 96 - 2.0f * (Y1 - cy) / 96;
    // The centre height is 980 / 96 = 10.208. The steepest slope is sqrt(13) / 96 per unit, so
    // five units of it take off 0.188 and leave about 10.020.
    EXPECT_NEAR(h, centre - 5.0f * std::sqrt(13.0f) / 96, 1e-3f);
    // A radius below 1 counts as 1.
    float small = 0, one = 0;
    ASSERT_TRUE(slopeTerrain->GetLowestUnderCircle({cx, cy, 0}, 0.25f, &small, nullptr));
    ASSERT_TRUE(slopeTerrain->GetLowestUnderCircle({cx, cy, 0}, 1.0f, &one, nullptr));
    EXPECT_EQ(small, one);
    EXPECT_ASSERTION(slopeTerrain->GetLowestUnderCircle({cx, cy, 0}, -1.0f, &h, nullptr), "circle.radius >= 0");
}

TEST_F(MapTerrainTest, CreateSizesAndRejectedChunks) {
    struct SizeCase {
        float width;
        uint32_t dims;
    };
    // Widths are given in tiles times 96: 100 tiles grow to 128, 64 and 4096 stay as they are, and
    // an empty width still yields 64.
    for (const SizeCase& c : {SizeCase{100 * 96, 128}, SizeCase{64 * 96, 64}, SizeCase{0, 64},
                              SizeCase{4096 * 96, 4096}}) {
        Coord2u dims = {};
        MapRect rect = {};
        ASSERT_TRUE(TrnCreate({10, 20, 10 + c.width, 20 + 96 * 32}, &dims, &rect)) << c.width;
        EXPECT_EQ(dims.x, c.dims) << c.width;
        EXPECT_EQ(rect.x0, 10.0f);
        EXPECT_EQ(rect.y1, 20.0f + 96 * 32);
        // x0 and y1 are kept and x1 is worked out again from the final size. A request for 100
        // tiles from x = 10 therefore ends at 10 + 96 * 128 = 12298.
        EXPECT_EQ(rect.x1, 10.0f + 96.0f * static_cast<float>(c.dims));
    }
    Coord2u dims = {};
    MapRect rect = {};
    EXPECT_FALSE(TrnCreate({0, 0, 4097 * 96, 96}, &dims, &rect));

    // Describes one damaged header. The deltas change only the stated counts, not the arrays, so
    // -1 on the tile words claims 255 where 64 * 64 / 16 = 256 are needed.
    struct RejectCase {
        const char* what;
        uint32_t x, y;
        float swap;
        int heightDelta;
        int tileDelta;
    };
    const RejectCase rejects[] = {
        {"32 x 33", 32, 33, 0, 0, 0},           {"too many vertices", 8192, 4096, 0, 0, 0},
        {"negative swap distance", 64, 64, -1, 0, 0}, {"one height short", 64, 64, 0, -1, 0},
        {"one tile word short", 64, 64, 0, 0, -1},    {"no vertices", 0, 64, 0, 0, 0},
    };
    for (const RejectCase& c : rejects) {
        maptest::TerrainFixture fixture(64, 64);
        PackMapTerrainV14 chunk = fixture.Chunk();
        chunk.dims[0] = c.x;
        chunk.dims[1] = c.y;
        chunk.swapDistance = c.swap;
        chunk.heightMapCount += c.heightDelta;
        chunk.tileFlagCount += c.tileDelta;
        CMapWriter writer(1, 0);
        MapParam params = {{-6144, -6144, 6144, 6144}, 0, {}};
        writer.WriteParams(params);
        writer.WriteTerrain(chunk);
        TArray<uint8_t> bytes;
        writer.WriteToBuffer(&bytes);
        // Starts after the file has been written, so what it collects belongs to the load. A
        // rejected chunk must both yield no terrain and leave a log message.
        CLogCapture log;
        EXPECT_EQ(Load(std::vector<uint8_t>(bytes.begin(), bytes.end())), nullptr) << c.what;
        EXPECT_FALSE(CLogCapture::Take().empty()) << c.what;
    }
}

TEST_F(MapTerrainTest, ChunkTableTileLayersAndSurfaces) {
    maptest::TerrainFixture fixture(64, 64);
    fixture.chunks[0].chunkFlags = 0;
    fixture.chunks[1].chunkFlags = 1;
    fixture.chunks[2].chunkFlags = 15;
    fixture.chunks[3].surfaceIndexCount = 0;
    fixture.chunks[3].surfaceIndexArray = nullptr;
    CTrnTerrain* terrain = Load(TerrainMap(fixture));
    ASSERT_NE(terrain, nullptr);
    // Chunks are numbered x + 2 * y here. The lowest flag bit is reported inverted: 0 reads as 1,
    // 1 as 0 and 15 as 14.
    EXPECT_EQ(terrain->GetChunkFlags({0, 0}), 1u);
    EXPECT_EQ(terrain->GetChunkFlags({1, 0}), 0u);
    EXPECT_EQ(terrain->GetChunkFlags({0, 1}), 14u);
    EXPECT_EQ(terrain->GetSurface({1, 1}, 2), 0u);  // no surface indices: zeros
    EXPECT_EQ(terrain->GetSurface({1, 0}, 2), (1 + 2) % 3);

    // The far corner reads the tile before it.
    EXPECT_EQ(terrain->GetTileLayer({64, 64}), terrain->GetTileLayer({63, 63}));
    EXPECT_EQ(terrain->GetTileLayer({9, 17}), (9 / 8 + 17 / 8) % 4u);
    uint32_t index = 99;
    ASSERT_TRUE(terrain->GetSurfaceIndex(X0 + 96 * 40, Y1 - 96 * 3, &index));  // chunk (1, 0), tile (40, 3)
    // Tile (40, 3) is in layer (5 + 0) % 4 = 1, and the fixture gives layer 1 of chunk 1 the
    // surface (1 + 1) % 3 = 2.
    EXPECT_EQ(index, (1 + (40 / 8 + 3 / 8) % 4) % 3u);
    EXPECT_FALSE(terrain->GetSurfaceIndex(100, 100, &index));

    MapRect box;
    float low = 0, high = 0;
    // Chunk (1, 1) starts 32 tiles in, and 32 * 96 = 3072. Vertex (40, 40) belongs to it, so the
    // reported range must enclose that height.
    terrain->GetChunkRange({1, 1}, &box, &low, &high);
    EXPECT_EQ(box.x0, X0 + 3072);
    EXPECT_EQ(box.y1, Y1 - 3072);
    EXPECT_LE(low, HillHeight(40, 40));
    EXPECT_GE(high, HillHeight(40, 40));

    // A file without chunk entries leaves the table zero.
    maptest::TerrainFixture bare(64, 64);
    PackMapTerrainV14 chunk = bare.Chunk();
    chunk.chunkCount = 0;
    chunk.chunkArray = nullptr;
    CMapWriter writer(1, 0);
    MapParam params = {{-6144, -6144, 6144, 6144}, 0, {}};
    writer.WriteParams(params);
    writer.WriteTerrain(chunk);
    TArray<uint8_t> bytes;
    writer.WriteToBuffer(&bytes);
    CTrnTerrain* bareTerrain = Load(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_NE(bareTerrain, nullptr);
    // This differs from an entry whose flags are 0, which reads as 1: the inversion applies to
    // entries from the file, not to an empty table.
    EXPECT_EQ(bareTerrain->GetChunkFlags({0, 0}), 0u);
}

TEST_F(MapTerrainTest, PinsCountAndFree) {
    CTrnTerrain* terrain = Load(maptest::WriteTestMap());
    ASSERT_NE(terrain, nullptr);
    // Both ends of a pin rectangle are inclusive, so this covers exactly chunk (0, 0). Loading
    // leaves a count of 1; the pin and unpin go to 2 and back, the second unpin reaches 0, and one
    // more asserts.
    const TrnVertexRect firstChunk = {0, 0, 31, 31};
    EXPECT_TRUE(terrain->IsPinned({0, 0}));  // loaded whole
    terrain->PinRect(firstChunk);
    terrain->UnpinRect(firstChunk);
    EXPECT_TRUE(terrain->IsPinned({0, 0}));
    terrain->UnpinRect(firstChunk);
    EXPECT_FALSE(terrain->IsPinned({0, 0}));
    EXPECT_TRUE(terrain->IsPinned({1, 0}));
    float h = 5;
    EXPECT_FALSE(terrain->GetHeightAtPoint({X0 + 10, Y1 - 10, 0}, &h));  // not pinned: no height, no crash
    EXPECT_ASSERTION(terrain->UnpinRect(firstChunk), "m_chunkRefs[index] > 0");
}

TEST_F(MapTerrainTest, TypeTwoMapsShareTerrainsByGuid) {
    const std::vector<uint8_t> bytes = maptest::WriteTestMap(2, 0);
    CMap* first = nullptr;
    CMap* second = nullptr;
    CTrnTerrain* a = Load(bytes, 2, &first);
    CTrnTerrain* b = Load(bytes, 2, &second);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->GetRefCount(), 2u);
    // Clearing the slot does not drop the reference: the count falls from 2 to 1 only together
    // with the explicit Release that follows.
    second->SetModule(MAP_MODULE_TERRAIN, nullptr);
    a->Release();  // the second map lets go; the first keeps it
    EXPECT_EQ(a->GetRefCount(), 1u);
    float h = 0;
    EXPECT_TRUE(a->GetHeightAtPoint({X0 + 96, Y1 - 96, 0}, &h));
    MapDestroy(first);  // the last reference: unshared and destroyed
    // The first map is already gone, so TearDown must not see it. It was loaded first and is
    // therefore at the front of the list.
    m_maps.erase(m_maps.begin());
    CTrnTerrain* c = Load(bytes, 2);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetRefCount(), 1u);
    // Type-1 maps never share.
    CTrnTerrain* d = Load(maptest::WriteTestMap());
    CTrnTerrain* e = Load(maptest::WriteTestMap());
    EXPECT_NE(d, e);
}

TEST_F(MapTerrainTest, DefaultTerrainIsFlat) {
    // Built by hand because Load needs a pack file, while a null pack is what selects the default
    // terrain.
    CMap* map = MapCreate(u"none", maptest::Identity(), 1, 0);
    map->SetModuleCount(MapModulesGetMaxId());
    m_maps.push_back(map);
    const MapModuleLoadArgs args = {{MAP_DEFAULT_DIMS, MAP_DEFAULT_DIMS}, {}, 0};
    map->SetModule(MAP_MODULE_PARAMS, MapParamsLoad(map, args, nullptr));
    auto* terrain = static_cast<CTrnTerrain*>(TrnTerrainLoad(map, args, nullptr));
    ASSERT_NE(terrain, nullptr);
    map->SetModule(MAP_MODULE_TERRAIN, terrain);
    EXPECT_EQ(terrain->GetVertDims().x, 64u);
    float h = 0;
    // The point is far outside the terrain; the clamped query moves it to the terrain instead of
    // failing as GetHeightAtPoint does.
    EXPECT_TRUE(map->GetClampedTerrainHeight({-99999, 99999, 0}, &h));
    EXPECT_EQ(h, TRN_DEFAULT_HEIGHT);
}

// The first front-facing hit of start -> end over every triangle of a
// terrain at the test map's corner, in doubles: the fraction, or a negative
// value without a hit.
double OracleRay(float (*height)(int, int), unsigned vertX, unsigned vertY, const Coord3f& start, const Coord3f& end,
                 double minFraction) {
    struct D {
        double x, y, z;
    };
    auto sub = [](D a, D b) { return D{a.x - b.x, a.y - b.y, a.z - b.z}; };
    auto cross = [](D a, D b) { return D{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; };
    auto dot = [](D a, D b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    const D o = {start.x, start.y, start.z};
    // Not normalized, so a hit parameter is directly the fraction of the way from start to end,
    // with 1 at the end.
    const D seg = {double{end.x} - start.x, double{end.y} - start.y, double{end.z} - start.z};
    double best = -1;
    for (unsigned r = 0; r < vertY; ++r) {
        for (unsigned c = 0; c < vertX; ++c) {
            const double x = X0 + 96.0 * c, y = Y1 - 96.0 * r;
            const int ci = static_cast<int>(c), ri = static_cast<int>(r);
            const D h00 = {x, y, height(ci, ri)}, h10 = {x + 96, y, height(ci + 1, ri)};
            const D h01 = {x, y - 96, height(ci, ri + 1)}, h11 = {x + 96, y - 96, height(ci + 1, ri + 1)};
            const D tris[2][3] = {{h00, h10, h01}, {h10, h11, h01}};
            for (const auto& t : tris) {
                // Moeller-Trumbore on the segment; front faces only (up is -z).
                const D e1 = sub(t[1], t[0]), e2 = sub(t[2], t[0]);
                // For a flat tile this normal is (0, 0, -9216), pointing up. A segment with a
                // positive dot product is leaving through the underside, so it does not count as a
                // hit.
                const D n = cross(sub(t[2], t[1]), sub(t[0], t[1]));
                if (dot(n, seg) > 0)
                    continue;
                const D pv = cross(seg, e2);
                const double det = dot(e1, pv);
                if (std::fabs(det) < 1e-12)
                    continue;
                const D tv = sub(o, t[0]);
                const double u = dot(tv, pv) / det;
                const D qv = cross(tv, e1);
                const double v = dot(seg, qv) / det;
                const double f = dot(e2, qv) / det;
                // The slack of 1e-9 closes the seam between adjoining triangles. Hits before the
                // minimum fraction or past the end of the segment are dropped one by one, so a
                // later triangle can still supply the answer.
                if (u < -1e-9 || v < -1e-9 || u + v > 1 + 1e-9 || f < minFraction || f > 1)
                    continue;
                if (best < 0 || f < best)
                    best = f;
            }
        }
    }
    return best;
}

TEST_F(MapTerrainTest, RaysMatchTheTriangleOracle) {
    CTrnTerrain* terrain = Load(maptest::WriteTestMap());
    ASSERT_NE(terrain, nullptr);
    std::mt19937 random(1711);
    // Origins above and below the hills, some outside the terrain; long and
    // short rays in every direction, some with a minimum distance.
    std::uniform_real_distribution<float> ux(X0 - 2000, 2000), uy(-2000, Y1 + 2000), uz(-700, 100);
    std::uniform_real_distribution<float> unit(-1, 1), length(100, 20000);
    unsigned hits = 0;
    for (unsigned i = 0; i < 400; ++i) {
        const Coord3f origin = {ux(random), uy(random), uz(random)};
        // Two rays in three get 0.5 added to z, which makes them point down (+z) or level. The
        // rest lie between upward and downward, so misses are covered too.
        Coord3f direction = {0.6f * unit(random), 0.6f * unit(random), unit(random) * 0.5f + (i % 3 ? 0.5f : 0.0f)};
        ASSERT_TRUE(direction.Normalize(1e-3f));
        const float maxDistance = length(random);
        const float minDistance = i % 4 == 0 ? maxDistance * 0.3f : 0.0f;
        const Coord3f end = {origin.x + direction.x * maxDistance, origin.y + direction.y * maxDistance,
                             origin.z + direction.z * maxDistance};
        const double expected = OracleRay(HillHeight, 64, 64, origin, end, minDistance / maxDistance);
        // Goes in as the length limit and comes back as the hit distance.
        float distance = maxDistance;
        const bool hit = TrnRayQuery(terrain, origin, direction, &distance, minDistance);
        ASSERT_EQ(hit, expected >= 0) << i << " expected fraction " << expected;
        if (hit) {
            ++hits;
            EXPECT_NEAR(distance, expected * maxDistance, 0.05) << i;
        } else {
            EXPECT_EQ(distance, maxDistance) << i;  // untouched without a hit
        }
    }
    // Agreement on misses alone would prove little, so a fair share of the 400 rays must really
    // hit.
    EXPECT_GT(hits, 60u);
}

TEST_F(MapTerrainTest, RayEdgeCases) {
    maptest::TerrainFixture flat(64, 64, FlatHeight);
    CTrnTerrain* terrain = Load(TerrainMap(flat));
    ASSERT_NE(terrain, nullptr);
    const Coord3f down = {0, 0, 1}, up = {0, 0, -1};
    // A tile's diagonal midpoint lies on both triangles' common edge.
    const float x = X0 + 96 * 5 + 48, y = Y1 - 96 * 9 - 48;
    struct RayCase {
        const char* what;
        Coord3f origin, direction;
        float distance;
        bool hit;
        float expected;  // the distance after the query
    };
    // The ground is at z = -100, so a start at -600 is 500 above it. The slanted ray starts 300
    // units left of the terrain; it drops 300 at 0.6 per unit, so it lands after 500, having moved
    // 400 across and ended 100 inside. On a miss the distance stays as passed in.
    const RayCase cases[] = {
        {"straight down onto the diagonal", {x, y, -600}, down, 1000, true, 500},
        {"a hit within the longest ray", {x, y, -100 - 39000}, down, 50000, true, 39000},
        {"a hit beyond the longest ray", {x, y, -100 - 41000}, down, 50000, false, 50000},
        {"too short to reach", {x, y, -600}, down, 499, false, 499},
        {"up through the ground from below", {x, y, 400}, up, 1000, false, 1000},
        {"in from outside the rectangle", {X0 - 300, Y1 - 500, -400}, {0.8f, 0, 0.6f}, 1000, true, 500},
        {"no length", {x, y, -600}, down, 0, false, 0},
        {"from no number", {std::numeric_limits<float>::quiet_NaN(), y, -600}, down, 1000, false, 1000},
    };
    for (const RayCase& c : cases) {
        float distance = c.distance;
        EXPECT_EQ(TrnRayQuery(terrain, c.origin, c.direction, &distance, 0), c.hit) << c.what;
        EXPECT_NEAR(distance, c.expected, 1e-2f) << c.what;
    }
    // A minimum distance past the ground finds nothing.
    float distance = 1000;
    EXPECT_FALSE(TrnRayQuery(terrain, {x, y, -600}, down, &distance, 501));

    // A ray passing above a chunk's height range never reads its heights:
    // chunk (0, 0) is unpinned here, and reading it again would be fatal.
    terrain->UnpinRect({0, 0, 0, 0});
    ASSERT_FALSE(terrain->IsPinned({0, 0}));
    // It drops about 5 units over its 5000, from z = -300 to about -295, and so stays nearly 200
    // above the ground at -100.
    Coord3f across = {1, 0, 0.001f};
    ASSERT_TRUE(across.Normalize(1e-3f));
    distance = 5000;
    EXPECT_FALSE(TrnRayQuery(terrain, {X0 - 100, Y1 - 1000, -300}, across, &distance, 0));
    EXPECT_EQ(distance, 5000.0f);
}

TEST_F(MapTerrainTest, RaysFollowTheMapPlacement) {
    Matrix43 placed = maptest::Identity();
    placed.m[0][3] = 1000;
    placed.m[1][3] = -2000;
    placed.m[2][3] = 50;
    const std::vector<uint8_t> bytes = maptest::WriteTestMap();
    CTrnTerrain* plain = Load(bytes);
    CTrnTerrain* moved = Load(bytes, 1, nullptr, placed);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(moved, nullptr);
    Coord3f direction = {0.3f, -0.2f, 0.9f};
    ASSERT_TRUE(direction.Normalize(1e-3f));
    const Coord3f origin = {X0 + 2000, Y1 - 2500, -400};
    float a = 8000, b = 8000;
    ASSERT_TRUE(plain->RayQuery(origin, direction, &a));
    // RayQuery takes positions in placed space. Shifting the origin by the map's translation
    // cancels the placement, so both rays must travel the same distance; the direction is
    // unchanged because there is no rotation.
    ASSERT_TRUE(moved->RayQuery({origin.x + 1000, origin.y - 2000, origin.z + 50}, direction, &b));
    EXPECT_NEAR(a, b, 1e-2f);
}

TEST_F(MapTerrainTest, IteratorsWalkPinnedHeights) {
    CTrnTerrain* terrain = Load(maptest::WriteTestMap());
    ASSERT_NE(terrain, nullptr);
    // Across a chunk edge and up to the far edge of the terrain, row by row.
    std::vector<Coord2u> visited;
    // Here the far ends are exclusive, unlike in a pin rectangle: columns 30 to 34 and rows 62 to
    // 64 make 5 * 3 = 15 vertices. Row 64 is one past the vertex count and comes from the border
    // ring.
    for (CTrnVertexIter it = terrain->GetVertexIter({30, 62, 35, 65}); !it.IsDone(); it.Next()) {
        float h = 0;
        ASSERT_TRUE(it.GetHeight(&h));
        const Coord2u v = it.GetVertex();
        EXPECT_FLOAT_EQ(h, HillHeight(static_cast<int>(v.x), static_cast<int>(v.y))) << v.x << "," << v.y;
        visited.push_back(v);
    }
    ASSERT_EQ(visited.size(), 15u);
    EXPECT_EQ(visited[1].x, 31u);
    EXPECT_EQ(visited[5].y, 63u);
    unsigned count = 0;
    for (CTrnChunkIter it = terrain->GetChunkIter({1, 1}); !it.IsDone(); it.Next(), ++count) {
        const Coord2u local = it.GetLocal();
        ASSERT_FLOAT_EQ(it.GetHeight(), HillHeight(static_cast<int>(32 + local.x), static_cast<int>(32 + local.y)));
    }
    // A chunk has 32 x 32 tiles, so its walk includes the closing row and column shared with the
    // next chunk.
    EXPECT_EQ(count, 33u * 33u);
    EXPECT_ASSERTION(terrain->GetVertexIter({0, 0, 66, 1}), "rect.x1 <= m_dims.x + 1");
    EXPECT_ASSERTION(terrain->GetChunkIter({2, 0}), "chunkCoord.x < m_gridDims.x");
    // A rectangle of one vertex still unpins the whole chunk, which makes the iterator's pin
    // assertion fire.
    terrain->UnpinRect({0, 0, 0, 0});
    EXPECT_ASSERTION(terrain->GetChunkIter({0, 0}), "IsPinned(chunkCoord)");
}

}  // namespace
