// vl2-mapgen DIR: writes DIR/test.map, a map of type 1 for the map tools and
// tests: 2 x 2 terrain chunks of analytic hills with a lake below sea level
// (heights above 0: z grows downward), terrain materials and a terrain
// image, and areas, layers, surfaces and an expansion property. Its
// project-1 twin DIR/test_p1.map holds the same and a block list naming its
// block files by their archive file ids (MAPGEN_BLOCK_FILE_ID on, written as
// DIR/content/<id>, which the content server serves with the map): a row of
// MAPGEN_STREAM_BLOCKS blocks from the map's west edge, so its rectangle
// runs that far east along the road; the first block carries the terrain
// heights as a streamed map reads them, the others are open ground that
// streams in as the camera goes east. Both carry
// ground cover: grass over the dry land out of the river's bed (run-length
// rows), bushes with berries here and there, and a painted page of
// flowers; and
// an environment chunk with every section: zones of every shape, two script
// zones (one bound to the other) and every sky object; a river; four
// cube-map probes around the map's centre, whose day, night and (for the
// first) script cube images it writes to DIR/CubeMaps; map audio regions
// along vl2-map's circle and three decals; and props: rocks over the map
// and along a road running far east, a turning mill and a fence of posts
// merged into one instance prop. DIR/content holds the sound content the
// map's ambience plays (MapGenSounds.h) and the characters' skinned models
// with their animations and the animation pack (MapGenCharArt.h).

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Core/Collections/Array.h"
#include "Engine/Map/Block/Block.h"
#include "Engine/Map/Format/MapWriter.h"
#include "Engine/Map/Format/MapFormatProps.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Map/Env/EnvData.h"
#include "Services/File3/FileId.h"
#include "tests/Engine/Map/Env/EnvTestChunk.h"
#include "tests/Engine/Map/Collide/CoChunkFixture.h"
#include "tests/Engine/Map/CubeMap/CubeMapTestFiles.h"
#include "tests/Engine/Map/Shadow/ShadowTestChunk.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tools/MapGen/MapGenAudioDecals.h"
#include "tools/MapGen/MapGenGround.h"
#include "tools/MapGen/MapGenCharArt.h"
#include "tools/MapGen/MapGenFonts.h"
#include "tools/MapGen/MapGenHudOrnaments.h"
#include "tools/MapGen/MapGenLookup.h"
#include "tools/MapGen/MapGenObjects.h"
#include "tools/MapGen/MapGenPropArt.h"
#include "tools/MapGen/MapGenPropTags.h"
#include "tools/MapGen/MapGenRiverArt.h"
#include "tools/MapGen/MapGenTerrainArt.h"
#include "tools/MapGen/MapGenUiArt.h"
#include "tools/MapGen/MapGenWorldMapArt.h"
#include "tools/MapGen/MapGenVideoArt.h"

namespace {

constexpr unsigned VERTS = 64;
// The key of the ferry prop (vl2-map's walk moves it).
constexpr uint64_t MAPGEN_FERRY_KEY = 0xF0001;
constexpr unsigned VERTS_PER_SIDE = VERTS;
constexpr float HALF = VERTS * TRN_TILE_SIZE / 2;  // the map is centred on the origin

// A prop record: the model, where it stands, its bounds' half size and its
// broadphase id (boxes are made from the bounds on load).
PackMapPropObjV21 MakeProp(uint64_t guid, const char16_t* model, float x, float y, float half, uint16_t broadId) {
    PackMapPropObjV21 prop = {};
    prop.filename = model;
    prop.guid = guid;
    const float bounds[4] = {x - half, y - half, x + half, y + half};
    std::memcpy(prop.bounds, bounds, sizeof(bounds));
    const float position[3] = {x, y, MapGenGroundHeight(x, y)};  // standing on the ground
    std::memcpy(prop.position, position, sizeof(position));
    std::memset(prop.color, 0x80, sizeof(prop.color));
    prop.scale = 1;
    prop.lod2 = 4000;
    prop.broadId = broadId;
    prop.bucketId = MAP_PROP_NO_BUCKET;
    return prop;
}

// The props' model files by their file ids (vl2-mapgen writes them into content/).
const MapGenArtName s_rockModel(MAPGEN_ART_ROCK_MODEL_ID), s_milestoneModel(MAPGEN_ART_MILESTONE_MODEL_ID),
    s_millModel(MAPGEN_ART_MILL_MODEL_ID), s_postModel(MAPGEN_ART_POST_MODEL_ID), s_treeModel(MAPGEN_ART_TREE_MODEL_ID);

// The props that stand in a character's and the camera's way, and the
// shape of their collision: a flat block in a rock, a column in a tree's
// trunk and in the mill's tower, and two blocks in a tree's crown, a wide
// one over its lowest cone's base (100 above the ground, where a character
// walks under it) and a narrower one above, each twice (the second turned
// an eighth of a turn) so that together they fill the cones' octagons and
// the camera stops short of the leaves.
enum MapGenSolidShape : uint32_t {
    MAPGEN_SOLID_BLOCK = 1,
    MAPGEN_SOLID_COLUMN = 2,
    MAPGEN_SOLID_CROWN = 3,
    MAPGEN_SOLID_CROWN_TOP = 4,
};
struct MapGenSolidProp {
    uint64_t guid;
    const char16_t* model;
    float x, y, half;  // where it stands and its bounds' half size
    uint32_t shape;
    float scale;
};

// The rocks on a grid over the map (but for the start's meadow), the milestones along the road east,
// two trees near the walk's start and one on the lake's shore, and the mill.
std::vector<MapGenSolidProp> MapGenSolidProps() {
    std::vector<MapGenSolidProp> props;
    uint16_t id = 1;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c, ++id) {
            const float x = -HALF + 384 + 768 * static_cast<float>(c), y = -HALF + 384 + 768 * static_cast<float>(r);
            // The meadow where the walk starts is open ground (the grid's
            // four rocks nearest the middle stay out; their ids stay unused).
            if (std::fabs(x) < 600 && std::fabs(y) < 600)
                continue;
            props.push_back({0x7000u + id, s_rockModel.text, x, y, 60, MAPGEN_SOLID_BLOCK, 1.0f});
        }
    // The road east: the camera's query takes these in and lets them go.
    for (int i = 0; i < 24; ++i, ++id)
        props.push_back({0x7000u + id, s_milestoneModel.text, HALF + 1000 * static_cast<float>(i + 1), 0, 40,
                         MAPGEN_SOLID_BLOCK, 0.5f});
    const float trees[3][2] = {{300, 420}, {520, 120}, {420, -700}};
    for (const auto& tree : trees)
        props.push_back({0x7400u + id, s_treeModel.text, tree[0], tree[1], 120, MAPGEN_SOLID_COLUMN, 1.0f}), ++id;
    return props;
}
constexpr uint64_t MAPGEN_MILL_GUID = 0x7100;
constexpr float MAPGEN_MILL_AT[2] = {-1200, 1200};

void WritePropChunk(CMapWriter* writer) {
    std::vector<PackMapPropObjV21> rocks;
    uint16_t id = 1;
    for (const MapGenSolidProp& solid : MapGenSolidProps())
        rocks.push_back(MakeProp(solid.guid, solid.model, solid.x, solid.y, solid.half, id++));
    PackMapPropObjAnimSeqV21 mill = {};
    const PackMapPropObjV21 millHead =
        MakeProp(MAPGEN_MILL_GUID, s_millModel.text, MAPGEN_MILL_AT[0], MAPGEN_MILL_AT[1], 300, id++);
    std::memcpy(&mill, &millHead, sizeof(millHead));
    mill.animSequence = 0x7475726E;
    PackMapPropTransformV21 posts[5];
    uint64_t postIds[5];
    for (unsigned i = 0; i < 5; ++i) {
        const float px = 800 + 100 * static_cast<float>(i);
        posts[i] = {{px, -900, MapGenGroundHeight(px, -900)}, {0, 0, 0}, 1};
        postIds[i] = 0x7201 + i;
    }
    PackMapPropObjInstanceV21 fence = {};
    const PackMapPropObjV21 fenceHead = MakeProp(0x7200, s_postModel.text, 1300, -900, 20, id++);
    std::memcpy(&fence, &fenceHead, sizeof(fenceHead));
    fence.transformCount = 5;
    fence.transforms = posts;
    fence.origGuidCount = 5;
    fence.origGuidArray = postIds;
    PackMapPropV21 chunk = {};
    chunk.propCount = static_cast<uint32_t>(rocks.size());
    chunk.propArray = rocks.data();
    chunk.propAnimCount = 1;
    chunk.propAnimArray = &mill;
    chunk.propInstanceCount = 1;
    chunk.propInstanceArray = &fence;
    chunk.nextBroadId = id;
    writer->WriteProps(chunk);

    // The props' tags: the trees are the gate the map layers hide and
    // show, the mill the wheel they turn.
    std::vector<uint64_t> gate;
    for (const MapGenSolidProp& solid : MapGenSolidProps())
        if (solid.model == s_treeModel.text)
            gate.push_back(solid.guid);
    uint64_t wheel[] = {MAPGEN_MILL_GUID};
    PackMapPropTagGuidV0 gateTag, wheelTag;
    std::memcpy(gateTag.guid, &MAPGEN_TAG_GATE_GUID, sizeof gateTag.guid);
    std::memcpy(wheelTag.guid, &MAPGEN_TAG_WHEEL_GUID, sizeof wheelTag.guid);
    PackMapPropTagKeyV0 keys[] = {
        {MAPGEN_PROP_KEY_GATE, 1, &gateTag, static_cast<uint32_t>(gate.size()), gate.data()},
        {MAPGEN_PROP_KEY_WHEEL, 1, &wheelTag, 1, wheel},
    };
    writer->WritePropTags({2, keys});
}

// The height of terrain vertex (column c, row r).
float GenHeight(int c, int r) {
    return MapGenGroundHeight(-HALF + TRN_TILE_SIZE * static_cast<float>(c), HALF - TRN_TILE_SIZE * static_cast<float>(r));
}

// Ground cover over the map's 128 x 128 zone vertices (two a terrain vertex).
struct GenZones {
    static constexpr uint32_t VERTS = 2 * VERTS_PER_SIDE;
    std::vector<uint8_t> grass, bushes, flowers;
    TArray<uint8_t> runs;
    TArray<PackMapZoneEncodingDataV22> rows;
    PackMapZoneModelV22 models[4] = {};
    PackMapZoneLayerDefV22 layers[3] = {};
    PackMapZonePageV10 page = {};
    PackMapZonePageTableV10 pages = {};
    PackMapZoneDefV22 def = {};
    PackMapZoneV22 zones[2] = {};
    TArray<uint8_t> broadphase;
    const MapGenArtName grassCard{MAPGEN_ART_GRASS_CARD_ID}, tuftCard{MAPGEN_ART_TUFT_CARD_ID},
        bushCard{MAPGEN_ART_BUSH_CARD_ID}, berryCard{MAPGEN_ART_BERRY_CARD_ID};

    PackMapZonesV22 Build() {
        grass.assign(VERTS * VERTS, 0);
        bushes.assign(64 * 64, 0);
        for (uint32_t r = 0; r < VERTS; ++r)
            for (uint32_t c = 0; c < VERTS; ++c)
                if (GenHeight(static_cast<int>(c / 2), static_cast<int>(VERTS - 1 - r) / 2) < -20 &&
                    !MapGenRiverBed(-HALF + TRN_TILE_SIZE * static_cast<float>(c / 2),
                                    HALF - TRN_TILE_SIZE * static_cast<float>((VERTS - 1 - r) / 2)))
                    grass[r * VERTS + c] = static_cast<uint8_t>(0x10 | ((c + r) % 2) << 1 | 1);  // layer 0, tiled
        for (uint32_t i = 0; i < bushes.size(); i += 13)
            bushes[i] = 0x20;  // layer 1, model 0, single
        flowers.assign(1024, 0);
        for (uint32_t i = 0; i < flowers.size(); i += 5)
            flowers[i] = 0x31;  // layer 2, tiled
        MapZoneEncodeRows(grass.data(), VERTS, VERTS, &runs, &rows);
        // The cards' textures by their file ids.
        models[0] = {grassCard.text, 0.5f, 0, {0, 0, 0}, {128, 160}};
        models[1] = {tuftCard.text, 0.5f, 0x4, {0, 0, 0}, {128, 128}};
        models[2] = {bushCard.text, 1.0f, 0x10, {0, 0, 0}, {100, 140}};
        models[3] = {berryCard.text, 0.3f, 0, {0, 0, 0}, {128, 128}};
        const float hsl[4][2] = {{0.2f, 0.3f}, {0.4f, 0.6f}, {0.5f, 0.8f}, {0.8f, 1.0f}};
        for (int l = 0; l < 3; ++l) {
            PackMapZoneLayerDefV22& layer = layers[l];
            layer.type = l == 1 ? 3 : 1;
            layer.tiling = l == 1 ? 0 : 3;
            layer.scaleRange[0] = 0.8f, layer.scaleRange[1] = 1.4f;
            layer.fadeRange[0] = 2500, layer.fadeRange[1] = l == 1 ? 6000.0f : 3500.0f;
            const float rot[3][2] = {{0, 10}, {0, 10}, {0, 360}};
            std::memcpy(layer.rotRange, rot, sizeof(rot));
            std::memcpy(layer.hslRanges, hsl, sizeof(hsl));
            // Coloured; the grass (the tiled layers) with its alpha drawn at
            // random, by which its cards fade out far from the eye.
            layer.layerFlags = 0x8f | (layer.tiling ? 0x100u : 0u);
        }
        layers[0].modelCount = 2, layers[0].modelArray = &models[0];
        layers[1].modelCount = 1, layers[1].modelArray = &models[2], layers[1].subModel = &models[3];
        layers[2].modelCount = 1, layers[2].modelArray = &models[0];
        page = {1024, flowers.data(), {1, 2}, 17, 0, nullptr, nullptr};
        pages = {1, &page, 0};
        def = {nullptr, 0x6201, 3, layers, 0, &pages, nullptr};
        const uint32_t all[4] = {0, 0, VERTS, VERTS}, corner[4] = {64, 0, 128, 64};
        std::memcpy(zones[0].vertRect, all, sizeof(all));
        zones[0].seed = 11, zones[0].defToken = 0x6201;
        zones[0].flagsCount = runs.Count(), zones[0].flags = runs.Data();
        zones[0].encodeDataCount = rows.Count(), zones[0].encodeData = rows.Data();
        zones[0].broadId = 1;
        std::memcpy(zones[1].vertRect, corner, sizeof(corner));
        zones[1].seed = 23, zones[1].defToken = 0x6201;
        zones[1].flagsCount = static_cast<uint32_t>(bushes.size()), zones[1].flags = bushes.data();
        zones[1].broadId = 2;
        MapZoneBuildBroadphase(zones, 2, -HALF, -HALF, &broadphase);
        return {1, &def, 2, zones, {broadphase.Count(), broadphase.Data()}, 3, nullptr};
    }
};

bool WriteFile(const std::string& path, const TArray<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    bool ok = file && std::fwrite(bytes.Data(), 1, bytes.Count(), file) == bytes.Count();
    if (file)
        ok = std::fclose(file) == 0 && ok;
    return ok;
}

// The probes' cube images: a sky-blue gradient by day and a dark one by
// night, each probe tinted its own way; in DIR/content by their file ids
// (291100 + 4 x probe + kind), as the cube-map module loads them.
bool WriteCubeImages(const std::string& dir, std::vector<std::u16string>* names) {
    for (unsigned probe = 0; probe < 4; ++probe) {
        for (unsigned kind = 0; kind < 4; ++kind) {
            if (probe && (kind == 1 || kind == 3)) {
                names->push_back(u"");
                continue;
            }
            const bool night = kind >= 2;
            const auto tint = static_cast<uint32_t>(40 * probe + (kind & 1) * 80);
            const std::vector<uint8_t> file = cubetest::CubeDds(64, 4, [&](unsigned face, unsigned, uint32_t i) {
                const uint32_t row = i / 64;
                const uint32_t blue = night ? 40 + row / 2 : 160 + row;
                return 0xFF000000u | (tint & 0xFF) << 16 | (night ? 20 : 120 + face * 10) << 8 | (blue & 0xFF);
            });
            const uint32_t fileId = 291100 + 4 * probe + kind;
            if (file.empty() || !MapGenWriteContent(dir, fileId, file))
                return false;
            names->push_back(MapGenArtName(fileId).text);
        }
    }
    return true;
}

// The solid props' collision shapes, added to a collision chunk after its
// own: geometry 1 a block 108 wide and 76 high (a rock's squashed body),
// geometry 2 a column 32 wide and 256 high (a trunk); both centred on the
// ground they stand on (physics units, 32 game units each).
class MapGenSolidShapes {
public:
    explicit MapGenSolidShapes(cotest::CollideChunkFixture& fixture) {
        Box(1.7f, 1.7f, -1.2f, 1.2f, 0);
        Box(0.5f, 0.5f, -4.0f, 4.0f, 1);
        Box(100.0f / 32, 100.0f / 32, 100.0f / 32, 170.0f / 32, 2);  // up from the ground
        Box(75.0f / 32, 75.0f / 32, 170.0f / 32, 300.0f / 32, 3);
        PackMapCollideV14& chunk = fixture.chunk;
        m_collisions.assign(chunk.collisions, chunk.collisions + chunk.collisionCount);
        m_geometries.assign(chunk.geometries, chunk.geometries + chunk.geometryCount);
        m_animations.assign(chunk.animations, chunk.animations + chunk.animationCount);
        for (unsigned i = 0; i < SHAPES; ++i) {
            m_collisionIndex[i] = static_cast<uint32_t>(m_collisions.size());
            m_collisions.push_back({36, m_indices, 8, m_vertices[i], 1, m_surface, {4, m_code}});
            m_geometryAnimation[i] = static_cast<uint32_t>(m_animations.size());
            m_animations.push_back({0, 1, &m_collisionIndex[i], 0, nullptr});
            const float extent = m_half[i] / 4.0f;  // the store's bound is four times the largest
            m_geometries.push_back({{extent, extent, extent}, 1, &m_geometryAnimation[i]});
        }
        chunk.collisionCount = static_cast<uint32_t>(m_collisions.size());
        chunk.collisions = m_collisions.data();
        chunk.geometryCount = static_cast<uint32_t>(m_geometries.size());
        chunk.geometries = m_geometries.data();
        chunk.animationCount = static_cast<uint32_t>(m_animations.size());
        chunk.animations = m_animations.data();
    }

private:
    static constexpr unsigned SHAPES = 4;
    // A box between the heights (physics units, up positive) over its prop's place.
    void Box(float hx, float hy, float low, float high, unsigned at) {
        for (unsigned corner = 0; corner < 8; ++corner) {
            m_vertices[at][corner][0] = corner & 1 ? hx : -hx;
            m_vertices[at][corner][1] = corner & 2 ? hy : -hy;
            m_vertices[at][corner][2] = corner & 4 ? high : low;
        }
        m_half[at] = std::max(hx, std::max(hy, std::max(-low, high)));
    }
    float m_vertices[SHAPES][8][3] = {};
    float m_half[SHAPES] = {};
    // Twelve triangles over the corners numbered by their x, y and z bits,
    // each face wound outwards.
    uint16_t m_indices[36] = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                              2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
    uint32_t m_surface[1] = {7};
    uint8_t m_code[4] = {1, 2, 3, 4};
    uint32_t m_collisionIndex[SHAPES] = {};
    uint32_t m_geometryAnimation[SHAPES] = {};
    std::vector<PackMapCollisionV14> m_collisions;
    std::vector<PackMapCollideGeometryV13> m_geometries;
    std::vector<PackMapCollideAnimationV13> m_animations;
};

bool WriteMap(const std::string& dir, unsigned project) {
    CMapWriter writer(1, project);
    // The streamed twin reaches east over its whole block row; the terrain
    // keeps its place at the north-west corner.
    const float east = project == 1 ? -HALF + BLOCK_SIZE * MAPGEN_STREAM_BLOCKS : HALF;
    MapParam params = {{-HALF, -HALF, east, HALF}, 0, {}};
    for (uint8_t i = 0; i < 16; ++i)
        params.guid[i] = static_cast<uint8_t>(0x61 + i);
    writer.WriteParams(params);

    std::vector<float> heights(4 * TRN_CHUNK_HEIGHTS);
    for (unsigned cy = 0; cy < 2; ++cy)
        for (unsigned cx = 0; cx < 2; ++cx)
            for (int i = 0; i < 35; ++i)
                for (int j = 0; j < 35; ++j)
                    heights[(2 * cy + cx) * TRN_CHUNK_HEIGHTS + 35 * i + j] =
                        GenHeight(static_cast<int>(32 * cx) + j - 1, static_cast<int>(32 * cy) + i - 1);
    std::vector<uint32_t> tileFlags(VERTS * VERTS / TILE_FLAGS_PER_INDEX, 0);
    for (unsigned r = 0; r < VERTS; ++r)
        for (unsigned c = 0; c < VERTS; ++c) {
            const unsigned index = c + VERTS * r;
            const unsigned layer = GenHeight(c, r) > 0 ? 3 : (c / 16 + r / 16) % 3;
            tileFlags[index / 16] |= layer << (2 * (index % 16));
        }
    uint16_t surfaces[4][4] = {{0, 1, 2, 3}, {1, 2, 0, 3}, {2, 0, 1, 3}, {0, 2, 1, 3}};
    PackMapTerrainChunkV14 chunks[4];
    // Chunk 0's UVs move (flag 8); chunk 3 projects its texture set 1 on steep ground (flag 1).
    for (unsigned i = 0; i < 4; ++i)
        chunks[i] = {i == 0 ? 8u : i == 3 ? 1u : 0u, 4, surfaces[i], 0, nullptr};
    MapGenTerrainArt art(4);
    const PackMapTerrainV14 terrain = {{VERTS, VERTS},
                                       9216.0f,
                                       static_cast<uint32_t>(heights.size()),
                                       heights.data(),
                                       static_cast<uint32_t>(tileFlags.size()),
                                       tileFlags.data(),
                                       4,
                                       chunks,
                                       nullptr};
    art.Write(&writer, terrain);
    // The collision chunk: the collision tests' box geometry as an obstacle,
    // a turned and scaled prop and a zone on the hills.
    cotest::CollideChunkFixture collide;
    const float obstacle[3] = {-1000, 1000, -150}, prop[3] = {800, -600, -100}, zone[3] = {1500, 1500, -120};
    for (unsigned i = 0; i < 3; ++i) {
        collide.obstacles[0].translate[i] = obstacle[i];
        collide.props[0].translate[i] = prop[i];
        collide.zones[0].translate[i] = zone[i];
    }
    // And the ferry: an unturned prop of twice the box's size below the lake's
    // rim, its top 10 above the shore, that vl2-map --walk moves as a
    // platform across the lake.
    std::vector<PackMapCollideModelPropV14> collideProps = {
        collide.props[0], {MAPGEN_FERRY_KEY, 0, 2.0f, {640, -760, 118}, {0, 0, 0}, 0}};
    // The solid props: their shapes beside the fixture's box, each standing
    // on the ground where its model stands.
    MapGenSolidShapes shapes(collide);
    for (const MapGenSolidProp& solid : MapGenSolidProps()) {
        const float ground = MapGenGroundHeight(solid.x, solid.y);
        collideProps.push_back({solid.guid, 0, solid.scale, {solid.x, solid.y, ground}, {0, 0, 0}, solid.shape});
        // The crown's blocks are props of their own keys (the scene refuses a
        // repeated one): the tree's key and a part step each, so that a map
        // layer hiding the tree takes all of its collision.
        if (solid.model == s_treeModel.text)
            for (uint32_t i = 0; i < 4; ++i)
                collideProps.push_back({solid.guid + MAP_COLLIDE_PROP_PART_STEP * (i + 1), 0, solid.scale,
                                        {solid.x, solid.y, ground}, {0, 0, i % 2 ? 0.7853982f : 0.0f},
                                        i < 2 ? MAPGEN_SOLID_CROWN : MAPGEN_SOLID_CROWN_TOP});
    }
    collideProps.push_back({MAPGEN_MILL_GUID, 0, 3.0f,
                            {MAPGEN_MILL_AT[0], MAPGEN_MILL_AT[1], MapGenGroundHeight(MAPGEN_MILL_AT[0], MAPGEN_MILL_AT[1])},
                            {0, 0, 0}, MAPGEN_SOLID_COLUMN});
    collide.chunk.propModelCount = static_cast<uint32_t>(collideProps.size());
    collide.chunk.propModels = collideProps.data();
    MapGenSoundWall wall;  // between the fountain and the walk's north side
    wall.AddTo(&collide.chunk);
    writer.WriteChunk(MAP_CHUNK_HAVK, MAP_HAVK_VERSION, PACK_MAP_COLLIDE_V14, &collide.chunk);
    if (project == 1) {
        // The blocks are named by their file ids in the archive; the first
        // holds the terrain, the rest are empty blocks of the map's kind.
        char16_t blockNames[MAPGEN_STREAM_BLOCKS][FILE_ID_PATH_CHARS];
        PackMapBlockRecord records[MAPGEN_STREAM_BLOCKS];
        for (uint32_t i = 0; i < MAPGEN_STREAM_BLOCKS; ++i) {
            FileConvertIdToPath(MAPGEN_BLOCK_FILE_ID + i, 0, blockNames[i]);
            records[i] = {blockNames[i]};
            TArray<uint8_t> block;
            if (i == 0) {
                if (!BlockFileWriteTerrain(terrain, 0, 0, 1, 1, &block))
                    return false;
            } else {
                IPackFile* empty = PackFileCreateEmpty(BlockFileType(1, 1));
                const bool written = empty->WriteToBuffer(&block, PACK_BITNESS_32);
                empty->Release();
                if (!written)
                    return false;
            }
            if (!MapGenWriteContent(dir, MAPGEN_BLOCK_FILE_ID + i, block.Data(), block.Count()))
                return false;
            std::printf("%s/content/%u: %u bytes\n", dir.c_str(), MAPGEN_BLOCK_FILE_ID + i, block.Count());
        }
        writer.WriteBlocks({{MAPGEN_STREAM_BLOCKS, 1}, MAPGEN_STREAM_BLOCKS, records});
    }

    float meadow[4][3] = {{-2000, -2000, 0}, {0, -2000, 0}, {0, 0, 0}, {-2000, 0, 0}};
    float shore[5][3] = {{300, -300, 0}, {2100, -300, 0}, {2100, -2100, 0}, {300, -2100, 0}, {200, -1200, 0}};
    PackMapAreaPortalV4 door = {{500, 500, 0}, {40, 4, 80}, {0, 0, 0}};
    PackMapAreaV4 areas[3] = {};
    areas[0].token = 0x6101;
    areas[0].flags = 1;
    areas[0].polygon = {4, meadow, 200};
    areas[1].token = 0x6102;
    areas[1].flags = 2;
    areas[1].polygon = {5, shore, 100};
    areas[2].token = 0x6103;
    areas[2].type = 1;
    areas[2].volume = {1, &door, {500, 500, -100}, {200, 200, 100}, {500, 500, -50}, {800, 500, -50}};
    writer.WriteAreas({3, areas, 0, nullptr});

    uint32_t propLayers[2][1] = {{0x3}, {0x4}};
    PackMapLayerProp props[2] = {{0xB0001, 1, propLayers[0]}, {0xB0002, 1, propLayers[1]}};
    uint32_t meta[1][4] = {{1, 2, 3, 4}};
    PackMapLayer layers[3] = {{0, 1, meta}, {1, 0, nullptr}, {2, 0, nullptr}};
    writer.WriteLayers({2, props, 3, layers});

    MapSurfaceAttribute attributes[4] = {{0x5101, 0x5201, 0}, {0x5102, 0x5202, 0}, {0x5103, 0x5203, 0},
                                         {0x5104, 0x5204, 1}};
    uint32_t bits[2] = {0x1, 0x10};
    MapSurfaceOverride tile = {0x5299, 2, bits};
    MapSurfaceTerrainOverride terrainOverride = {{1, 1}, 1, &tile};
    MapSurfaceOverride part = {0x5298, 1, bits};
    MapSurfacePropOverride propOverride = {0xB0001, 1, &part};
    writer.WriteSurfaces({4, attributes, 0, nullptr, 1, &terrainOverride, 1, &propOverride});

    PackMapInterestPoint points[2] = {{{-3000, 3000, 0}, {1, 0, 0}, u"Hill top"},
                                      {{-1500, 1500, 0}, {0, 1, 0}, u"Lake shore"}};
    const PackMapMission mission = {2, points};
    writer.WriteChunk(MAP_CHUNK_MSN, MAP_MSN_VERSION, PACK_MAP_MISSION_V2, &mission);

    GenZones zones;
    writer.WriteZones(zones.Build());

    // Lights: a flickering lamp on the hill (out by day: its day group's
    // intensity -1 switches it off; a warm yellow by night), a spot light
    // over the lake by day and night, and a light volume around the shore's
    // hut.
    PackMapLight lamp[2] = {{{-1500, 1500, -200}, {40, 160, 255}, -1.0f, 10, 400, 0},
                            {{-1500, 1500, -200}, {90, 190, 255}, 1.0f, 10, 400, 0}};
    PackMapCurve flicker = {0.5f, 1.0f, 0.2f, 2.0f, 0.0f, 1.0f, 0x8};
    PackMapPointLightgroups lamps[1] = {{0x6C01, 2, lamp, 1, &flicker, 0}};
    PackMapSpotLight beam[2] = {};
    for (PackMapSpotLight& light : beam) {
        const float at[3] = {1200, -1200, -400}, down[3] = {0, 0, 1};
        std::memcpy(light.position, at, sizeof(at));
        std::memcpy(light.direction, down, sizeof(down));
        light.color[0] = light.color[1] = light.color[2] = 255;
        light.nearDistance = 10;
        light.farDistance = 600;
        light.innerAngle = 0.3f;
        light.outerAngle = 0.6f;
        light.flags = 0x2;
    }
    beam[0].textureName = u"lake_day.dds";
    beam[1].textureName = u"lake_night.dds";
    PackMapSpotLightgroups spots[1] = {{0x6C02, 2, beam, 1, &flicker, 0}};
    PackMapVolumeImage volumeImages[4] = {};
    for (PackMapVolumeImage& image : volumeImages)
        image = {u"hut_volume.dds", {16, 16}, PackFourCC("DXT1"), 0, nullptr};
    PackMapVolumeLight volumes[1] = {};
    volumes[0].guid = 0x6C03;
    const float hut[3] = {500, 500, -100}, hutExtents[3] = {200, 200, 100};
    std::memcpy(volumes[0].position, hut, sizeof(hut));
    std::memcpy(volumes[0].extents, hutExtents, sizeof(hutExtents));
    volumes[0].intensities[0] = 0.5f;
    volumes[0].intensities[1] = 1.0f;
    volumes[0].name = u"hut";
    volumes[0].imageCount = 4;
    volumes[0].images = volumeImages;
    // Broadphase ids 0: the light module gives every light a box of its own.
    writer.WriteLights({1, lamps, 0, nullptr, 1, spots, 1, volumes, {0, nullptr}, 0});

    MapExpansionProperty property = {MAP_EXPANSION_RENDER_FEATURE, 1, nullptr};
    writer.WriteExpansion({1, &property});

    // Night gets a low sun of its own and a nearer fog, so a time sweep
    // shows both move.
    envtest::EnvTestChunk environment;
    // The day's sun high in the south-west, as the ground is lit: the
    // direction its light travels (z grows downward), which the shadows
    // are cast along.
    const float sun[3] = {-0.45f, 0.35f, 0.82f};
    const float sunLength = std::sqrt(sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2]);
    for (int k = 0; k < 3; ++k)
        environment.lights[0].direction[k] = sun[k] / sunLength;
    // By day a warm white sun and a pale blue sky from above; by night a
    // dim blue moon below the hills and a dark blue sky, so that the
    // ground's colour follows the time of day (colours blue, green, red).
    const uint8_t daySun[3] = {128, 148, 158}, daySky[3] = {128, 112, 102};
    std::memcpy(environment.lights[0].color, daySun, 3);
    environment.lights[0].intensity = 1.0f;
    environment.lights[1] = {{daySky[0], daySky[1], daySky[2]}, 1.0f, {0, 0, 1}};
    // The rig lights the ground as it stands: no character lighting's
    // scales and fills over it.
    for (auto& group : environment.charEntries)
        for (PackMapEnvDataLightingCharV46& entry : group)
            entry.flags = 0;
    PackMapEnvDataLightV75 nightLights[2] = {{{110, 70, 60}, 0.5f, {0.6f, 0.6f, -0.5f}}, {{64, 36, 30}, 1.0f, {0, 0, 1}}};
    PackMapEnvDataLightV75* nightRefs[2] = {&nightLights[0], &nightLights[1]};
    environment.lighting[MAP_ENV_GROUP_NIGHT].lights = nightRefs;
    environment.hazes[MAP_ENV_GROUP_NIGHT].distRange[1] = 1200;
    // The sky's, the clouds' and the sea's art by file ids: each weather's
    // sky-box faces, the cloud layer, the moon by day and night, the sky
    // card's texture; the sea with its built-in material over the bump map
    // and the pattern.
    std::vector<MapGenArtName> skyNames;
    for (uint32_t i = 0; i < 12; ++i)
        skyNames.emplace_back(MAPGEN_ART_SKY_FIRST_ID + i);
    for (unsigned m = 0; m < 4; ++m)
        environment.skyModes[m] = {skyNames[3 * m].text, skyNames[3 * m + 1].text, skyNames[3 * m + 2].text};
    const MapGenArtName clouds(MAPGEN_ART_CLOUDS_ID), moon(MAPGEN_ART_MOON_ID), moonNight(MAPGEN_ART_MOON_NIGHT_ID),
        card(MAPGEN_ART_SKY_CARD_ID), bump(MAPGEN_ART_WATER_BUMP_ID), pattern(MAPGEN_ART_WATER_PATTERN_ID);
    environment.cloudLayer.texture = clouds.text;
    // The sky card draws with its built-in material; the particle fields' flakes are the cloud layer's.
    environment.cardMaterial.filename = nullptr;
    for (PackMapEnvDataPFieldV75& field : environment.fields)
        field.texPath = clouds.text;
    environment.cardTexture.filename = card.text;
    for (PackMapEnvDataSkyCardV75& c : environment.cards) {
        c.day.texture = moon.text;
        c.night.texture = moonNight.text;
        c.day.lensFlare = c.night.lensFlare = nullptr;
    }
    // The sun's card where the day's light comes from, gone below the
    // horizon by night, and its lens flare: a glow on the sun, then halos
    // and small discs along the line to the view centre and past it.
    const MapGenArtName sunDisc(MAPGEN_ART_SUN_ID), glare(MAPGEN_ART_GLARE_ID);
    PackMapEnvLensFlareAtomV46 sunAtoms[6] = {
        {1, 1, 0, 0, 0x90FFF4E0, {0.0f, 0}, {3.0f, 3.0f}, 0, 0, 0},
        {1, 1, 0, 0, 0x60FFC070, {0.25f, 0}, {0.6f, 0.6f}, 0, 0, 0},
        {1, 1, 0, 0, 0x5080FF90, {0.5f, 0}, {0.35f, 0.35f}, 0, 0, 0},
        {1, 1, 0, 0, 0x5070A0FF, {0.8f, 0}, {0.9f, 0.9f}, 0, 0, 0},
        {1, 1, 0, 0, 0x40FF80C0, {1.2f, 0}, {0.5f, 0.5f}, 0, 0, 0},
        {1, 1, 0, 0, 0x48A0C0FF, {1.6f, 0}, {1.4f, 1.4f}, 0, 0, 0}};
    PackMapEnvLensFlareTextureV46 sunFlareTexture = {glare.text};
    PackMapEnvLensFlareV46 sunFlare = {};
    sunFlare.atomCount = 6;
    sunFlare.atoms = sunAtoms;
    sunFlare.textureCount = 1;
    sunFlare.textures = &sunFlareTexture;
    sunFlare.fadeBand[0] = 0.8f;
    sunFlare.fadeBand[1] = 1.0f;
    sunFlare.opacityCoeff = 1.0f;
    sunFlare.flags = 1;  // the sprites grow as the sun leaves the view centre
    PackMapEnvDataSkyCardV75 skyCards[3] = {environment.cards[0], environment.cards[1], {}};
    PackMapEnvDataSkyCardV75& sunCard = skyCards[2];
    // The azimuth and height of the sun seen from the ground: against the
    // light's direction.
    const float toSun[3] = {-sun[0] / sunLength, -sun[1] / sunLength, -sun[2] / sunLength};
    sunCard.day.azimuth = std::atan2(toSun[1], toSun[0]);
    sunCard.day.latitude = std::asin(-toSun[2]) / 1.5707963f;
    sunCard.day.scale[0] = sunCard.day.scale[1] = 0.5f;
    sunCard.day.texture = sunDisc.text;
    const float wholeTexture[4] = {0, 1, 0, 1};
    std::memcpy(sunCard.day.textureUV, wholeTexture, sizeof(wholeTexture));
    sunCard.day.brightness = 1;
    sunCard.day.density = 1;
    sunCard.day.lensFlare = &sunFlare;
    sunCard.night = sunCard.day;
    sunCard.night.latitude = -0.4f;
    sunCard.night.lensFlare = nullptr;
    sunCard.flags = 0x2;  // the sun
    sunCard.name = u"sun";
    environment.skyCards = {3, skyCards};
    // Every effect record grades the frame through the look-up image.
    const MapGenArtName lookup(MAPGEN_ART_LOOKUP_ID);
    for (PackMapEnvDataEffectV75& effect : environment.effects)
        effect.clutTexturePath = lookup.text;
    const char16_t* seaTextures[3] = {nullptr, bump.text, pattern.text};
    for (PackMapEnvDataWaterV75& w : environment.waters) {
        w.materialFilename = nullptr;
        w.textureFilenames = seaTextures;
    }
    writer.WriteEnvironment(environment.root);

    MapGenWriteRiver(&writer);
    MapGenWriteAudioAndDecals(&writer, HALF);

    // Cube-map probes on the circle vl2-map's camera follows, a quarter
    // turn apart; the first also has script images.
    std::vector<std::u16string> cubeNames;
    if (!WriteCubeImages(dir, &cubeNames))
        return false;
    PackMapCubeMapSample probes[4] = {};
    const float ring = 0.8f * HALF;
    for (unsigned i = 0; i < 4; ++i) {
        const float angle = 1.5707963f * static_cast<float>(i);
        probes[i].position[0] = ring * std::cos(angle);
        probes[i].position[1] = ring * std::sin(angle);
        probes[i].position[2] = -300;
        const auto name = [&](unsigned kind) {
            return cubeNames[4 * i + kind].empty() ? nullptr : cubeNames[4 * i + kind].c_str();
        };
        probes[i].filenameDayDefault = name(0);
        probes[i].filenameDayScript = name(1);
        probes[i].filenameNightDefault = name(2);
        probes[i].filenameNightScript = name(3);
    }
    PackMapCubeMapParams grading = {0xFFFFFFFF, 1.0f, 1.0f, 0, nullptr};
    writer.WriteCubeMaps({4, probes, 1, &grading});

    // A baked sun shadow of 32 x 32 difference-coded tiles over the map,
    // twice the default far window on a side: open ground at one depth and
    // the rings of taller ground nearer the sun, in 1/256 steps.
    shadowtest::ShadowFixture shadow(32, 32, 2, HALF, [](unsigned tx, unsigned ty, unsigned x, unsigned y) {
        const float u = static_cast<float>(tx * 64 + x) / 2048.0f - 0.5f, v = static_cast<float>(ty * 64 + y) / 2048.0f - 0.5f;
        const float ring = std::fabs(std::sin(20.0f * std::sqrt(u * u + v * v)));
        return ring > 0.8f ? std::round((0.3f + 0.2f * ring) * 256.0f) / 256.0f : 0.75f;
    });
    writer.WriteShadow(shadow.shadow);

    WritePropChunk(&writer);

    TArray<uint8_t> bytes;
    const std::string path = dir + (project ? "/test_p1.map" : "/test.map");
    std::error_code made;
    std::filesystem::create_directories(dir, made);
    if (!writer.WriteToBuffer(&bytes) || !WriteFile(path, bytes)) {
        std::fprintf(stderr, "vl2-mapgen: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%s: %u bytes\n", path.c_str(), bytes.Count());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vl2-mapgen DIR\n");
        return 2;
    }
    TestPlatformStartup();
    const bool written =
        WriteMap(argv[1], 0) && WriteMap(argv[1], 1) && MapGenWriteSounds(argv[1]) && MapGenWriteCharArt(argv[1]) &&
        MapGenWriteTerrainArt(argv[1], HALF) && MapGenWritePropArt(argv[1]) && MapGenWriteRiverArt(argv[1]) &&
        MapGenWriteObjectModels(argv[1]) && MapGenWriteLookup(argv[1]) &&
        MapGenWriteFonts(argv[1]) && MapGenWriteUiArt(argv[1]) && MapGenWriteVideoArt(argv[1]) &&
        MapGenWriteWorldMapArt(argv[1]) &&
        MapGenWriteHudOrnaments(argv[1]);
    return written ? 0 : 1;
}
