/*
 * Turns the coverage bytes of a zone's chunk or of a painted page into placements: position,
 * rotation, scale, model and flags for each instance that grows. The two entry points at the end
 * walk the vertices, reseed one random generator for each vertex that grows something, and pass
 * the byte to a placer, which decodes it, draws the numbers and appends the results. Alongside,
 * the placer fills one setup per layer with the material, fade distances and flags its batch
 * needs. Because the seed comes from the vertex and not from its neighbours, the order and number
 * of draws within one vertex are part of the result: an added, dropped or moved draw shifts what
 * follows it there.
 */
#include "Engine/Map/Zones/ZnPlacement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Math.h"
#include "Core/Basics/MathCommon.h"
#include "Engine/Map/MapQueries.h"
#include "Services/Random/RandomGenerators.h"

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float DEG = PI / 180.0f;
constexpr float HALF_CELL = MAP_ZONE_VERTEX_UNITS / 2;  // 24
constexpr float NORMAL_RADIUS = 15.0f;

// A fixed mix for the tables' filler values.
constexpr uint32_t Mix(uint32_t v) {
    // Each step can be undone (xor-shifts and products with odd constants), so different inputs
    // give different words.
    v ^= v >> 16;
    v *= 0x7feb352dU;
    v ^= v >> 15;
    v *= 0x846ca68bU;
    v ^= v >> 16;
    return v;
}

constexpr std::array<uint32_t, 256> MakeSeedTable() {
    std::array<uint32_t, 256> table{};
    constexpr uint32_t HEAD[8] = {0x35a9260d, 0x15ce3e30, 0x223df0c1, 0x2c97d363,
                                  0x22b5231b, 0x02659c70, 0x1f1cfc5e, 0x1c3d7526};
    // The mask applies to the mixed entries only; the eight fixed ones already fit in 30 bits.
    for (unsigned i = 0; i < 256; ++i)
        table[i] = i < 8 ? HEAD[i] : Mix(0x9e3779b9u * (i + 1)) & 0x3fffffff;
    return table;
}

// A value in [lo, hi] from a mixed word, in steps of 1/100.
constexpr float Spread(uint32_t word, float lo, float hi) {
    // The cast cuts to whole hundredths. For -24 to 24, a remainder of 5000 gives 2400, hence
    // 24.00 above lo, which is 0; the largest, 9999, gives 23.99.
    return lo + static_cast<float>(static_cast<int>((word % 10000u) * (hi - lo) / 100.0f)) / 100.0f;
}

using Patterns = std::array<std::array<std::array<std::array<float, 2>, 4>, 25>, 3>;

// Two instances: one coordinate of each on opposite cell edges, the other
// anywhere in the cell; three: one coordinate at -32, 0, +32, the other
// within -55..58; four: one coordinate at -24, -24, +24, +24, the other
// within -91..86. Even patterns fix x, odd ones y.
constexpr Patterns MakePatterns() {
    // Indexed by instance count minus 2, then pattern, then instance. Rows for two or three
    // instances leave their last offsets at zero, so a reader must stop at the count.
    Patterns p{};
    constexpr float FIXED[3][4] = {{-24, 24, 0, 0}, {-32, 0, 32, 0}, {-24, -24, 24, 24}};
    constexpr float RANGE[3][2] = {{-24, 24}, {-55, 58}, {-91, 86}};
    for (unsigned size = 0; size < 3; ++size)
        for (unsigned pattern = 0; pattern < 25; ++pattern)
            for (unsigned i = 0; i < size + 2; ++i) {
                // The key is different for every coordinate: i + 1 stays below 10 and pattern * 10
                // below 1000, so the three parts never overlap.
                const float free = Spread(Mix(size * 1000 + pattern * 10 + i + 1), RANGE[size][0], RANGE[size][1]);
                const bool fixX = pattern % 2 == 0;
                p[size][pattern][i] = fixX ? std::array<float, 2>{FIXED[size][i], free}
                                           : std::array<float, 2>{free, FIXED[size][i]};
            }
    // The first patterns as the tables have always begun.
    p[0][0] = {{{-24.0f, -19.92f}, {24.0f, -4.86f}}};
    p[0][1] = {{{22.46f, -24.0f}, {14.89f, 24.0f}}};
    // This row fixes y at -32, 0 and 32 although its index is even; the even and odd rule holds
    // for the generated rows.
    p[1][0] = {{{-29.68f, -32.0f}, {38.66f, 0.0f}, {-20.67f, 32.0f}}};
    p[2][0] = {{{-24.0f, 19.3f}, {-24.0f, -40.2f}, {24.0f, 45.69f}, {24.0f, 10.34f}}};
    return p;
}

constexpr std::array<uint32_t, 256> SEED_TABLE = MakeSeedTable();
constexpr Patterns PATTERNS = MakePatterns();


// The shifts put the zone or page seed at bit 8 and the row and column mix from bit 14 up. That
// mix alone repeats, as row 1, column 0 and row 0, column 4 both give 4; the table word, picked by
// index and col * row, helps to tell such vertices apart.
uint32_t VertexSeed(uint32_t row, uint32_t col, uint8_t seed, uint32_t index) {
    return (((((row * 4) ^ col) << 6) ^ seed) << 8) ^ SEED_TABLE[(index + col * row) % 256];
}

// Without a terrain module the ground is at 0, so placement still works on a map that has none.
float Height(const MapZonePlaceContext& context, float x, float y) {
    float h = 0;
    if (context.terrain)
        (void)context.terrain->GetHeightAtPoint({x, y, 0}, &h);
    return h;
}

// Level ground is the answer both without a terrain client and when the query fails; n is set
// again after a failure so that nothing the query wrote to it is used.
Coord3f GroundNormal(const MapZonePlaceContext& context, float x, float y) {
    Coord3f n{0, 0, -1};
    if (context.terrainClient && !context.terrainClient->GetAverageNormal({x, y, 0}, NORMAL_RADIUS, &n))
        n = {0, 0, -1};  // heights that are not there are level ground, as the height query answers 0
    return n;
}

// What one coverage byte's placement needs besides the byte.
struct Vertex {
    Coord3f position;
    uint32_t zoneFlags;
    // Set only when zoneFlags has MAP_ZONE_FLAG_COLLIDE; Position and Rotation read it under that
    // flag alone, and pages pass null with no flags.
    const MapZoneCollide* collide;
};

// Places what one byte asks for. It keeps references and pointers to its arguments, so they must
// outlive it, and it never seeds the generator: the caller does that before each call of Tiled or
// Single.
class CPlacer {
public:
    CPlacer(const MapZonePlaceContext& context, const MapZoneDef& def, int level, CRandom& rng,
            TArray<MapZoneLayerSetup>* setups, TArray<MapZonePlacement>* out)
        : m_context(context), m_def(def), m_level(level), m_rng(rng), m_setups(setups), m_out(out) {}

    void Tiled(uint8_t byte, const Vertex& vertex);
    void Single(uint8_t byte, const Vertex& vertex);

private:
    bool Resolve(uint8_t byte, const MapZoneLayer** layer, unsigned* model);
    void Position(MapZonePlacement* p, float x, float y, float zOff, uint32_t flags, const Vertex& vertex);
    void Rotation(MapZonePlacement* p, const MapZoneLayer& layer, uint32_t flags, const Vertex& vertex);
    float Scale(const MapZoneLayer& layer);
    void Orient(MapZonePlacement* p) const;
    // One instance at (x, y): position, rotation, scale and model, in the numbers' order.
    void Instance(MapZonePlacement* p, float x, float y, float zOff, uint32_t flags, const MapZoneLayer& layer,
                  unsigned model, uint8_t layerIndex, const Vertex& vertex) {
        // Position comes first because Rotation reads the ground normal at the final, jittered and
        // clamped point. Orient comes last because it rewrites the finished angles.
        Position(p, x, y, zOff, flags, vertex);
        Rotation(p, layer, flags, vertex);
        p->scale = Scale(layer);
        p->model = layer.models[model].model;
        p->flags = flags;
        p->layerIndex = layerIndex;
        Orient(p);
    }
    // Grows the output and writes behind what is there, so placements of earlier vertices stay.
    void Append(const MapZonePlacement* local, unsigned count) {
        const unsigned at = m_out->Count();
        m_out->SetCount(at + count);
        for (unsigned i = 0; i < count; ++i)
            (*m_out)[at + i] = local[i];
    }

    const MapZonePlaceContext& m_context;
    const MapZoneDef& m_def;
    int m_level;
    CRandom& m_rng;
    TArray<MapZoneLayerSetup>* m_setups;
    TArray<MapZonePlacement>* m_out;
};

// Decodes a byte: the high nibble is the layer plus one, bits 1 to 3 the model. 0x25 names layer
// 1, model 2, with the tiled bit set. A high nibble of 0 wraps to the largest unsigned value,
// which the test against the setup count refuses. On false the outputs must not be used.
bool CPlacer::Resolve(uint8_t byte, const MapZoneLayer** layer, unsigned* model) {
    const unsigned layerIndex = (byte >> 4) - 1u;
    // A byte may name a layer or model that the definition lacks (a slot left
    // empty by a refused model, a short definition): nothing grows there.
    *layer = m_def.Layer(layerIndex);
    *model = (byte >> 1) & 7u;
    return *layer && *model < (*layer)->models.Count() && layerIndex < m_setups->Count();
}

void CPlacer::Position(MapZonePlacement* p, float x, float y, float zOff, uint32_t flags, const Vertex& vertex) {
    if (!(flags & MAP_ZONE_PLACE_NO_JITTER)) {
        // Moves the point by up to half a cell either way: a unit of 0.25 gives 24 - 12 = +12.
        // Placements without jitter draw no numbers here.
        x += HALF_CELL - MAP_ZONE_VERTEX_UNITS * MapZoneNextUnit(m_rng);
        y += HALF_CELL - MAP_ZONE_VERTEX_UNITS * MapZoneNextUnit(m_rng);
    }
    // Clamping comes before the height query, so the height belongs to the point that is stored.
    x = std::fmin(std::fmax(x, m_context.clamp.x0), m_context.clamp.x1);
    y = std::fmin(std::fmax(y, m_context.clamp.y0), m_context.clamp.y1);
    float h = Height(m_context, x, y);
    // The first matching case wins. Flag 0x8000 lowers ground above 0 to 0, but at or below 0 it
    // falls through, so a collide zone then still uses its recorded height. With 0x40 and 0x4000
    // together the height is a random share of the ground's, at least 120: on ground at 400, a
    // unit of 0.5 gives 200 and one of 0.2 gives 120.
    if ((flags & 0x8000) && h > 0)
        h = 0;
    else if (vertex.zoneFlags & MAP_ZONE_FLAG_COLLIDE)
        h = vertex.collide->zPos;
    else if ((flags & 0x40) && (flags & 0x4000))
        h = std::fmax(120.0f, MapZoneNextUnit(m_rng) * Height(m_context, x, y));
    p->position[0] = x;
    p->position[1] = y;
    p->position[2] = h + zOff;
}

void CPlacer::Rotation(MapZonePlacement* p, const MapZoneLayer& layer, uint32_t flags, const Vertex& vertex) {
    const auto& rot = layer.params.rotRange;
    float rx = (flags & 0x80) ? PI : 0.0f, ry = 0.0f;
    // Drawn even when flag 0x100 replaces it further down, so the draws that follow do not depend
    // on that flag.
    float rz = DEG * (rot[2][0] + MapZoneNextUnit(m_rng) * (rot[2][1] - rot[2][0]));
    // Random tilt takes precedence over following the slope. Flag 0x20 keeps both signs positive
    // and skips their draws; otherwise a unit above 0.5 turns the angle negative. The half turn of
    // 0x80 is added before the sign is applied.
    if (flags & 0x30) {
        const float f = (flags & 0x80) ? 180.0f : 0.0f;
        const float ax = f + rot[0][0] + MapZoneNextUnit(m_rng) * (rot[0][1] - rot[0][0]);
        const float s1 = (flags & 0x20) ? 1.0f : (MapZoneNextUnit(m_rng) > 0.5f ? -1.0f : 1.0f);
        const float ay = rot[1][0] + MapZoneNextUnit(m_rng) * (rot[1][1] - rot[1][0]);
        const float s2 = (flags & 0x20) ? 1.0f : (MapZoneNextUnit(m_rng) > 0.5f ? -1.0f : 1.0f);
        rx = DEG * s1 * ax;
        ry = DEG * s2 * ay;
    } else if (flags & 0xe) {
        Coord3f n;
        if (vertex.zoneFlags & MAP_ZONE_FLAG_COLLIDE) {
            const float nx = vertex.collide->normalX, ny = vertex.collide->normalY;
            // Rebuilds z from a unit normal's x and y: 0.6 and 0 give 0.8. The lower bound of 0
            // keeps rounding from handing sqrt a negative number, which would give NaN.
            n = {nx, ny, std::sqrt(std::fmax(0.0f, 1.0f - nx * nx - ny * ny))};
        } else {
            n = GroundNormal(m_context, p->position[0], p->position[1]);
        }
        // Only squares of z enter, so the recorded normals with positive z and the default (0, 0,
        // -1) work alike. A normal of (0.6, 0, 0.8) gives rx 0 and ry about 36.9 degrees. These
        // lines overwrite rx, so the half turn of 0x80 has no effect on this path.
        rx = -std::atan2(n.y, std::sqrt(n.x * n.x + n.z * n.z));
        ry = std::atan2(n.x, std::sqrt(n.y * n.y + n.z * n.z));
        if (flags & 0x100)
            rz = -std::atan2(n.y, n.x) - PI / 2;
        // Adds a quarter turn about the axis of the stronger slope: the 36.9 degrees above become
        // 126.9. On level ground neither component is greater, and the else branch gives rx +90
        // degrees.
        if (flags & 0x4) {
            if (std::fabs(n.x) > std::fabs(n.y))
                ry += n.x > 0 ? PI / 2 : -PI / 2;
            else
                rx += n.y > 0 ? -PI / 2 : PI / 2;
        }
        // Runs after the quarter turn and so shrinks that as well, not just the slope's tilt.
        if (flags & 0x8) {
            rx *= 0.35f;
            ry *= 0.35f;
        }
    }
    p->rotation[0] = rx;
    p->rotation[1] = ry;
    p->rotation[2] = rz;
}

// Rounds the scale to steps of 1/16 counted from the minimum. From 0.8 to 1.2, a unit of 0.6 lies
// 0.24 up, or 3.84 steps, which rounds to 4 and gives 1.05. Rounding can pass the maximum by up to
// 1/32: 1.0 to 1.1 with a unit of 0.99 gives 1.125.
float CPlacer::Scale(const MapZoneLayer& layer) {
    const float smin = layer.params.scaleRange[0], smax = layer.params.scaleRange[1];
    const float s = smin + MapZoneNextUnitExact(m_rng) * (smax - smin);
    return smin + std::nearbyint((s - smin) * 16.0f) / 16.0f;
}

// Adds the map's own rotation to the angles. The positions were transformed before they reached
// the placer, so the translation and scale of the product are dropped and p->scale stays as drawn.
// An identity map keeps the drawn angles exactly, without a round trip through a matrix.
void CPlacer::Orient(MapZonePlacement* p) const {
    if (m_context.identity)
        return;
    Matrix43 rotation, product;
    MathMatrixFromEulerScale(&rotation, {p->rotation[0], p->rotation[1], p->rotation[2]}, 1.0f, {0, 0, 0});
    MathMatrixMultiply(&product, rotation, m_context.matrix);
    Coord3f translation, angles;
    float scale = 1;
    MathMatrixDecomposeEuler(product, &translation, &angles, &scale);
    p->rotation[0] = angles.x;
    p->rotation[1] = angles.y;
    p->rotation[2] = angles.z;
}

void CPlacer::Tiled(uint8_t byte, const Vertex& vertex) {
    const MapZoneLayer* layer;
    unsigned m;
    if (!Resolve(byte, &layer, &m))
        return;
    const float zOff = layer->RandomZOffset(m, m_rng);
    uint32_t flags = layer->models[m].flags;
    // Models with this flag are left out at level 0. Returning early costs later vertices nothing,
    // since each starts from its own seed.
    if ((flags & 0x100000) && m_level == 0)
        return;
    const uint32_t n = layer->FillCount(m_level);
    ASSERTMSG(n <= MAP_ZONE_MAX_TILING, "fillCount < MAX_TILING");
    // Drawn before the count is known, so a count of 1 also uses up this number and then ignores
    // it.
    const uint32_t pattern = m_rng.Range(0, 24);
    // A layer of tiling 0 grows nothing from a tiled byte.
    if (n == 0)
        return;
    const uint32_t count = m_rng.Range(1, n);
    const std::array<std::array<float, 2>, 4>* offsets = nullptr;
    // PATTERNS starts at two instances, hence count - 2. Its offsets already spread the group, so
    // jitter is switched off; a lone instance keeps its jitter instead.
    if (count >= 2) {
        offsets = &PATTERNS[count - 2][pattern];
        flags |= MAP_ZONE_PLACE_NO_JITTER;
    }
    const uint8_t layerIndex = static_cast<uint8_t>((byte >> 4) - 1);
    MapZoneLayerSetup& setup = (*m_setups)[layerIndex];
    // Written again for each byte of the layer; the values depend only on layer and level, so the
    // repeats agree.
    setup.material = layer->params.material;
    setup.fadeBegin = layer->FadeBegin(m_level);
    setup.fadeEnd = layer->FadeEnd(m_level);
    // The shift moves layer flags 0x40, 0x80 and 0x100 to setup flags 0x10, 0x20 and 0x40.
    setup.flags = static_cast<uint16_t>(MAP_ZONE_SETUP_TILED | (layer->params.type == 1 ? MAP_ZONE_SETUP_NORMAL_MAP : 0) |
                                        ((layer->params.layerFlags >> 2) & 0x70));
    setup.used = 1;
    MapZonePlacement local[MAP_ZONE_MAX_TILING];
    for (uint32_t i = 0; i < count; ++i) {
        const float dx = offsets ? (*offsets)[i][0] : 0.0f, dy = offsets ? (*offsets)[i][1] : 0.0f;
        // The half cell moves the origin from the vertex to the middle of its cell, so an offset
        // of -24 lands on the cell's edge and the jitter of a lone instance covers the cell. All
        // instances of the vertex share one z offset.
        Instance(&local[i], vertex.position.x + dx + HALF_CELL, vertex.position.y + dy + HALF_CELL, zOff, flags,
                 *layer, m, layerIndex, vertex);
    }
    Append(local, count);
}

// Places one instance, jittered around the vertex itself and not the cell's middle, and sometimes
// a second model on the same spot.
void CPlacer::Single(uint8_t byte, const Vertex& vertex) {
    const MapZoneLayer* layer;
    unsigned m;
    if (!Resolve(byte, &layer, &m))
        return;
    const float zOff = layer->RandomZOffset(m, m_rng);
    const uint32_t flags = layer->models[m].flags;
    const uint8_t layerIndex = static_cast<uint8_t>((byte >> 4) - 1);
    MapZonePlacement local[2];
    MapZonePlacement& p = local[0];
    Instance(&p, vertex.position.x, vertex.position.y, zOff, flags, *layer, m, layerIndex, vertex);
    MapZoneLayerSetup& setup = (*m_setups)[layerIndex];
    setup.material = nullptr;
    setup.fadeBegin = layer->FadeBegin(m_level);
    setup.fadeEnd = layer->FadeEnd(m_level);
    const uint32_t layerFlags = layer->params.layerFlags;
    // Unlike the tiled case, layer flag 0x20 passes here as setup flag 0x8, which makes the batch
    // keep its transforms, and 0x40 does not pass.
    setup.flags = static_cast<uint16_t>(((layerFlags & 0x10) ? 0 : MAP_ZONE_SETUP_NO_OWN_LOD) | ((layerFlags >> 2) & 0x68));
    setup.used = 1;
    unsigned count = 1;
    MapZoneSubModel sub;
    // Drawn after the main instance is complete, so a sub-model never changes where or how that
    // one stands. The level 0 exclusion is tested here for the sub-model only.
    if (layer->SubModelFor(m_rng, &sub) && (!(sub.flags & 0x100000) || m_level != 0)) {
        // The copy shares position, rotation, scale and flags with the main instance; of the
        // sub-model's own flags none are carried over.
        local[1] = p;
        local[1].model = sub.model;
        if (layerFlags & MAP_ZONE_PLACE_GREY)
            local[1].flags |= MAP_ZONE_PLACE_GREY;
        count = 2;
    }
    Append(local, count);
}

Coord3f Transform(const MapZonePlaceContext& context, const Coord3f& p) {
    return context.identity ? p : MathTransformPoint(context.matrix, p);
}

}  // namespace

// A plain array cannot be initialised from a std::array, so the macros spell out the entries; the
// sixteen rows must go on covering 0 to 255 without gaps.
const uint32_t MAP_ZONE_SEED_TABLE[256] = {
#define VL_ROW(i) SEED_TABLE[i], SEED_TABLE[i + 1], SEED_TABLE[i + 2], SEED_TABLE[i + 3]
#define VL_ROW16(i) VL_ROW(i), VL_ROW(i + 4), VL_ROW(i + 8), VL_ROW(i + 12)
    VL_ROW16(0),   VL_ROW16(16),  VL_ROW16(32),  VL_ROW16(48),  VL_ROW16(64),  VL_ROW16(80),
    VL_ROW16(96),  VL_ROW16(112), VL_ROW16(128), VL_ROW16(144), VL_ROW16(160), VL_ROW16(176),
    VL_ROW16(192), VL_ROW16(208), VL_ROW16(224), VL_ROW16(240),
#undef VL_ROW16
#undef VL_ROW
};

// The local switch affects only the clamp rectangle, which is drawn in by one unit on each side;
// page origins come from the full map rectangle in both cases.
MapZonePlaceContext MapZonePlaceContextFromMap(const CMap* map, bool local) {
    MapZonePlaceContext context;
    if (map->HasModule(MAP_MODULE_TERRAIN_CLIENT))
        context.terrainClient = static_cast<const IMapTerrainClient*>(map->GetModule(MAP_MODULE_TERRAIN_CLIENT));
    if (map->HasModule(MAP_MODULE_TERRAIN))
        context.terrain = static_cast<const IMapTerrain*>(map->GetModule(MAP_MODULE_TERRAIN));
    const MapRect rect = local ? map->GetMapRectLocal() : map->GetMapRect();
    context.clamp = {rect.x0 + 1.0f, rect.y0 + 1.0f, rect.x1 - 1.0f, rect.y1 - 1.0f};
    const MapRect world = map->GetMapRect();
    context.pageOrigin[0] = world.x0;
    context.pageOrigin[1] = world.y0;
    context.matrix = map->GetTransform();
    Matrix43 identity;
    identity.SetIdentity();
    // A bytewise comparison: a matrix that differs only by a negative zero counts as not identity
    // and merely takes the longer path through the transform.
    context.identity = std::memcmp(&identity, &context.matrix, sizeof(identity)) == 0;
    return context;
}

void MapZonePlacementTransform(const MapZonePlacement& p, Matrix43* out) {
    MathMatrixFromEulerScale(out, {p.rotation[0], p.rotation[1], p.rotation[2]}, p.scale,
                             {p.position[0], p.position[1], p.position[2]});
}

// Overwrites every entry, so nothing that an earlier chunk or page set for a layer survives.
void MapZoneResetSetups(TArray<MapZoneLayerSetup>* setups, unsigned count) {
    setups->SetCount(count);
    for (unsigned i = 0; i < count; ++i)
        (*setups)[i] = {nullptr, 0.0f, 0.0f, 0, 0, 255, 0};
}

// Appends to placements but resets setups. When chunk and zone do not overlap it returns before
// the reset and leaves both untouched. The zone's definition must be present in data, as def is
// used without a test.
void MapZonePlaceChunk(const MapZone& zone, uint32_t cx, uint32_t cy, const MapZonePlaceContext& context,
                       const MapZoneData& data, int level, TArray<MapZoneLayerSetup>* setups,
                       TArray<MapZonePlacement>* placements) {
    const MapZoneRect& v = zone.VertRect();
    const uint32_t x0 = std::max(cx * MAP_ZONE_CHUNK_VERTS, v.x0), x1 = std::min(cx * MAP_ZONE_CHUNK_VERTS + MAP_ZONE_CHUNK_VERTS, v.x1);
    const uint32_t y0 = std::max(cy * MAP_ZONE_CHUNK_VERTS, v.y0), y1 = std::min(cy * MAP_ZONE_CHUNK_VERTS + MAP_ZONE_CHUNK_VERTS, v.y1);
    if (x0 >= x1 || y0 >= y1)
        return;
    const MapZoneDef* def = data.FindDef(zone.DefToken());
    MapZoneResetSetups(setups, def->LayerCount());
    // Collide records exist only for non-zero bytes, in row order, so the cursor starts at this
    // chunk's first record and moves on with each such byte.
    uint32_t cursor = (zone.Flags() & MAP_ZONE_FLAG_COLLIDE) ? zone.CollideCursor(cx, cy) : 0;
    CRandom rng;
    CPlacer placer(context, *def, level, rng, setups, placements);
    uint8_t row[MAP_ZONE_CHUNK_VERTS];
    for (uint32_t y = y0; y < y1; ++y) {
        // Columns and rows are relative to the zone here. A row that cannot be read ends the
        // chunk, and the placements made so far remain.
        if (!zone.ReadRow(y - v.y0, x0 - v.x0, x1 - v.x0, row))
            return;
        for (uint32_t x = x0; x < x1; ++x) {
            const uint32_t r = y - v.y0, c = x - v.x0;
            rng.Seed(VertexSeed(r, c, zone.Seed(), zone.VertexIndex(x, y)));
            const uint8_t byte = row[x - x0];
            if (!byte)
                continue;
            Vertex vertex = {Transform(context, zone.VertexToWorld(x, y)), zone.Flags(), nullptr};
            if (zone.Flags() & MAP_ZONE_FLAG_COLLIDE) {
                ASSERTMSG(cursor < zone.Collide().Count(), "collideData");
                vertex.collide = &zone.Collide()[cursor];
            }
            if (byte & 1)
                placer.Tiled(byte, vertex);
            else
                placer.Single(byte, vertex);
            // Also counts bytes that the placer refused; skipping those would give later vertices
            // the wrong record.
            ++cursor;
        }
    }
}

// Pages hold tiled cover only, so each non-zero byte goes to Tiled whatever its lowest bit says.
void MapZonePlacePage(const MapZonePage& page, const MapZonePlaceContext& context, const MapZoneDef& def, int level,
                      TArray<MapZoneLayerSetup>* setups, TArray<MapZonePlacement>* placements) {
    MapZoneResetSetups(setups, def.LayerCount());
    CRandom rng;
    CPlacer placer(context, def, level, rng, setups, placements);
    for (uint32_t r = 0; r < MAP_ZONE_CHUNK_VERTS; ++r)
        for (uint32_t c = 0; c < MAP_ZONE_CHUNK_VERTS; ++c) {
            const uint8_t byte = page.bytes[r * MAP_ZONE_CHUNK_VERTS + c];
            if (!byte)
                continue;
            // Row, column and index are local to the page, so two pages with equal seeds and bytes
            // draw the same numbers.
            rng.Seed(VertexSeed(r, c, page.seed, r * MAP_ZONE_CHUNK_VERTS + c));
            const Coord3f position = {
                context.pageOrigin[0] + MAP_ZONE_VERTEX_UNITS * static_cast<float>(c) + MAP_ZONE_CHUNK_UNITS * static_cast<float>(page.cx),
                context.pageOrigin[1] + MAP_ZONE_VERTEX_UNITS * static_cast<float>(r) + MAP_ZONE_CHUNK_UNITS * static_cast<float>(page.cy),
                0.0f};
            placer.Tiled(byte, {Transform(context, position), 0, nullptr});
        }
}
