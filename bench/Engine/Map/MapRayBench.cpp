// Rays against the ground: 64 rays over a 128 x 128-vertex terrain of hills
// (a map file written and loaded as the client does) through TrnRayQuery,
// against the loop a user without the chunk walk would write: every triangle
// of the same heights tested, keeping the nearest front-facing hit. Both
// sides sum the hit distances.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "Core/Collections/Array.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Format/MapWriter.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapParams.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Services/Packfile/Packfile.h"

namespace {

// Builds a terrain in memory, loads it through the map's module loaders and times 64 fixed rays
// against it. CRayWorld holds the loaded terrain beside a plain height grid sampled from the same
// Height function, so one benchmark queries the terrain and the other walks the grid. Each
// benchmark constructs its own world before its timed loop, and fixed seeding gives both the same
// rays.
constexpr unsigned VERTS = 128;
constexpr unsigned CHUNKS = VERTS / MAP_CHUNK_SIZE;
constexpr unsigned RAYS = 64;
constexpr float SIZE = VERTS * TRN_TILE_SIZE;

// Up is negative z here. Heights stay between about -215 and 150, so rays starting at z -400 begin
// clear of the ground.
float Height(int c, int r) { return -150.0f * std::sin(c * 0.21f) * std::cos(r * 0.17f) - 0.5f * c; }

struct CRayWorld {
    CMap* map = nullptr;
    // Points at the module installed in the map. The destructor passes just the map to MapDestroy
    // and does not release this separately.
    CTrnTerrain* terrain = nullptr;
    std::vector<float> grid;  // (VERTS + 1)^2, row-major
    std::vector<Coord3f> origins, directions;
    float length = 0;

    CRayWorld() {
        std::vector<float> heights(CHUNKS * CHUNKS * TRN_CHUNK_HEIGHTS);
        // Each chunk stores 35 x 35 samples: the 33 corners of its 32 tiles plus one sample of
        // border on every side, hence the - 1. Chunk column 1 thus covers grid columns 31 to 65
        // and repeats samples of its neighbours. The literal 32 has to agree with MAP_CHUNK_SIZE.
        for (unsigned cy = 0; cy < CHUNKS; ++cy)
            for (unsigned cx = 0; cx < CHUNKS; ++cx)
                for (int i = 0; i < 35; ++i)
                    for (int j = 0; j < 35; ++j)
                        heights[(cy * CHUNKS + cx) * TRN_CHUNK_HEIGHTS + 35 * i + j] =
                            Height(static_cast<int>(32 * cx) + j - 1, static_cast<int>(32 * cy) + i - 1);
        for (unsigned r = 0; r <= VERTS; ++r)
            for (unsigned c = 0; c <= VERTS; ++c)
                grid.push_back(Height(static_cast<int>(c), static_cast<int>(r)));
        std::vector<uint32_t> tileFlags(VERTS * VERTS / TILE_FLAGS_PER_INDEX, 0);
        // Holds bare pointers into heights and tileFlags, so both vectors must outlive the writing
        // below.
        const PackMapTerrainV14 chunk = {{VERTS, VERTS}, 9000, static_cast<uint32_t>(heights.size()), heights.data(),
                                         static_cast<uint32_t>(tileFlags.size()), tileFlags.data(), 0, nullptr,
                                         nullptr};
        CMapWriter writer(1, 0);
        MapParam params = {{0, 0, SIZE, SIZE}, 0, {}};
        writer.WriteParams(params);
        writer.WriteTerrain(chunk);
        TArray<uint8_t> bytes;
        writer.WriteToBuffer(&bytes);
        IPackFile* pack = PackFileCreate(0, bytes.Count(), bytes.Data());
        MapPrepareChunks(pack, 1, u"bench.map");
        Matrix43 identity;
        identity.SetIdentity();
        map = MapCreate(u"bench.map", identity, 1, 0);
        // The module slots are sized from the highest module id before SetModule fills two of
        // them.
        map->SetModuleCount(MapModulesGetMaxId());
        const MapModuleLoadArgs args = {{MAP_DEFAULT_DIMS, MAP_DEFAULT_DIMS}, {}, 0};
        map->SetModule(MAP_MODULE_PARAMS, MapParamsLoad(map, args, pack));
        terrain = static_cast<CTrnTerrain*>(TrnTerrainLoad(map, args, pack));
        map->SetModule(MAP_MODULE_TERRAIN, terrain);
        pack->Release();

        // Rays from above the hills, sloping down, a few thousand units long.
        std::mt19937 random(17);
        std::uniform_real_distribution<float> u(0, SIZE), unit(-1, 1);
        length = 6000;
        for (unsigned i = 0; i < RAYS; ++i) {
            origins.push_back({u(random), u(random), -400});
            // The fixed 0.3 keeps every ray heading down. After normalising, z is at least 0.3 /
            // sqrt(2.09), about 0.207, so 6000 units descend at least 1245, from -400 to below the
            // lowest ground. A ray can therefore leave the map only sideways.
            Coord3f d = {unit(random), unit(random), 0.3f};
            d.Normalize(1e-3f);
            directions.push_back(d);
        }
    }
    ~CRayWorld() { MapDestroy(map); }
};

void RayQuery_Vl(benchmark::State& state) {
    CRayWorld world;
    for (auto _ : state) {
        float sum = 0;
        for (unsigned i = 0; i < RAYS; ++i) {
            // Goes in as the longest distance to search and comes back as the hit distance, so it
            // must be reset for each ray.
            float distance = world.length;
            if (TrnRayQuery(world.terrain, world.origins[i], world.directions[i], &distance, 0))
                sum += distance;
        }
        benchmark::DoNotOptimize(sum);
    }
}

void RayQuery_Peer(benchmark::State& state) {
    CRayWorld world;
    struct V {
        float x, y, z;
    };
    auto sub = [](V a, V b) { return V{a.x - b.x, a.y - b.y, a.z - b.z}; };
    auto cross = [](V a, V b) { return V{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; };
    auto dot = [](V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    for (auto _ : state) {
        float sum = 0;
        for (unsigned i = 0; i < RAYS; ++i) {
            const V o = {world.origins[i].x, world.origins[i].y, world.origins[i].z};
            const V d = {world.directions[i].x, world.directions[i].y, world.directions[i].z};
            // Starting at the ray length gives the loop the same reach as the query.
            float best = world.length;
            bool hit = false;
            for (unsigned r = 0; r < VERTS; ++r) {
                const float* row = &world.grid[r * (VERTS + 1)];
                for (unsigned c = 0; c < VERTS; ++c) {
                    // Rows run from the high y edge downwards: row 0 lies at y = SIZE and row 128
                    // at y = 0.
                    const float x = TRN_TILE_SIZE * c, y = SIZE - TRN_TILE_SIZE * r;
                    const V h00 = {x, y, row[c]}, h10 = {x + TRN_TILE_SIZE, y, row[c + 1]};
                    const V h01 = {x, y - TRN_TILE_SIZE, row[c + VERTS + 1]};
                    const V h11 = {x + TRN_TILE_SIZE, y - TRN_TILE_SIZE, row[c + VERTS + 2]};
                    // The tile is split along the diagonal from h10 to h01, which both triangles
                    // share.
                    const V tris[2][3] = {{h00, h10, h01}, {h10, h11, h01}};
                    for (const auto& t : tris) {
                        // Moeller-Trumbore, front faces (seen from above) only.
                        const V e1 = sub(t[1], t[0]), e2 = sub(t[2], t[0]);
                        const V pv = cross(d, e2);
                        const float det = dot(e1, pv);
                        if (det > -1e-6f)
                            continue;
                        const V tv = sub(o, t[0]);
                        // uu and vv are the hit's weights towards t[1] and t[2]. Each must be at
                        // least 0 and their sum at most 1; 0.7 and 0.5 would lie in the other half
                        // of the parallelogram.
                        const float uu = dot(tv, pv) / det;
                        if (uu < 0 || uu > 1)
                            continue;
                        const V qv = cross(tv, e1);
                        const float vv = dot(d, qv) / det;
                        if (vv < 0 || uu + vv > 1)
                            continue;
                        const float t0 = dot(e2, qv) / det;
                        // The direction has unit length, so t0 is a distance in world units.
                        // Negative values lie behind the origin, and on a tie the earlier triangle
                        // stays.
                        if (t0 >= 0 && t0 < best) {
                            best = t0;
                            hit = true;
                        }
                    }
                }
            }
            if (hit)
                sum += best;
        }
        benchmark::DoNotOptimize(sum);
    }
}

}  // namespace

BENCHMARK(RayQuery_Vl)->Name("TrnRayQuery/Vl");
BENCHMARK(RayQuery_Peer)->Name("TrnRayQuery/Peer");
