// The debug overlay: cells of 3072 units within 7680 of the camera, each a
// render model of the steep triangles (steeper than 50 degrees) of the
// terrain tiles and of the collision meshes of the props and zone models in
// it, lifted 1.1 units off their surface. Model files are opened by name
// through the map hooks and kept while one grid update builds its cells.
// Positions and collision meshes come from the world and from files: a cell
// rectangle that cannot be made, or a mesh whose indices run past its
// vertices, is logged and left out.

#include "Engine/Map/MapDebug.h"

#include <cmath>

#include "Core/Basics/Str.h"
#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/MapQueries.h"
#include "Engine/Map/MapThunk.h"

namespace {

// Bounds for the squared length of a unit normal, 0.99 and 1.01 squared, which saves a square root
// in the test.
constexpr float MAP_DEBUG_NORMAL_MIN_SQ = 0.9801f;
constexpr float MAP_DEBUG_NORMAL_MAX_SQ = 1.0201f;
constexpr double MAP_DEBUG_CELL_LIMIT = 1.0e9;  // cell coordinates stay well inside 32 bits

// An open model file under the name it was asked for. MapDebugDropFiles releases it.
struct MapDebugFile {
    TString<char16_t> name;
    void* file;
};

// The models lie in a grid that wraps around: rect tells which cells the slots now stand for, and
// means nothing while hasRect is false. A null model in the rectangle is a cell with nothing to
// draw.
struct MapDebugState {
    bool overlay = false;
    bool hasRect = false;
    int32_t rect[4] = {};  // x0, y0, x1, y1, inclusive
    Coord3f position{0, 0, 0};
    void* models[MAP_DEBUG_GRID_SIDE * MAP_DEBUG_GRID_SIDE] = {};
    TArray<MapDebugFile> files;
};

MapDebugState& State() {
    static MapDebugState s_state;
    return s_state;
}

// The second remainder brings negative coordinates into range: with a side of 6, x = -1 gives -1,
// then 5, then 5. Two cells share a slot only when they lie a multiple of the side apart on both
// axes, which the size check in MapDebugGridUpdate rules out within one rectangle.
uint32_t MapDebugSlot(int32_t x, int32_t y) {
    const int32_t side = MAP_DEBUG_GRID_SIDE;
    return static_cast<uint32_t>(((x % side) + side) % side + side * (((y % side) + side) % side));
}

bool MapDebugInRect(const int32_t rect[4], int32_t x, int32_t y) {
    return x >= rect[0] && x <= rect[2] && y >= rect[1] && y <= rect[3];
}

Coord3f Sub(const Coord3f& a, const Coord3f& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// The normalised cross product of two edges, whose sign follows the order of the corners. A
// triangle without area gives the zero vector instead of a division by zero, and callers must test
// for it.
Coord3f UnitNormal(const Coord3f& a, const Coord3f& b, const Coord3f& c) {
    const Coord3f u = Sub(b, a), v = Sub(c, a);
    Coord3f n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (length > 0.0f)
        n = {n.x / length, n.y / length, n.z / length};
    return n;
}

// Appends nine floats, the three corners all moved by the same offset, so the triangle keeps its
// shape.
void Emit(TArray<float>* out, const Coord3f (&p)[3], const Coord3f& offset) {
    for (const Coord3f& v : p) {
        out->Add(v.x + offset.x);
        out->Add(v.y + offset.y);
        out->Add(v.z + offset.z);
    }
}

// The terrain tiles of the rectangle clipped to the map, two triangles each.
void MapDebugTerrain(CMap* map, const float rect[4], TArray<float>* out) {
    if (!map->HasModule(MAP_MODULE_TERRAIN))
        return;
    auto* terrain = static_cast<IMapTerrain*>(map->GetModule(MAP_MODULE_TERRAIN));
    const MapRect bounds = map->GetMapRect();
    const float x0 = std::max(rect[0], bounds.x0), y0 = std::max(rect[1], bounds.y0);
    const float x1 = std::min(rect[2], bounds.x1), y1 = std::min(rect[3], bounds.y1);
    // A cell beside the map, or one that only touches its edge, has no tiles.
    if (!(x0 < x1) || !(y0 < y1))
        return;
    // Tiles are counted from the map's corner.
    const int32_t c0 = static_cast<int32_t>(std::floor((x0 - bounds.x0) / MAP_DEBUG_TILE_SIZE));
    const int32_t r0 = static_cast<int32_t>(std::floor((y0 - bounds.y0) / MAP_DEBUG_TILE_SIZE));
    // The start rounds down and the exclusive end rounds up, so partly covered tiles count: a span
    // from 2.5 to 4.25 tiles gives tiles 2, 3 and 4.
    const int32_t c1 = static_cast<int32_t>(std::ceil((x1 - bounds.x0) / MAP_DEBUG_TILE_SIZE));
    const int32_t r1 = static_cast<int32_t>(std::ceil((y1 - bounds.y0) / MAP_DEBUG_TILE_SIZE));
    auto corner = [&](int32_t c, int32_t r, Coord3f* p) {
        *p = {bounds.x0 + static_cast<float>(c) * MAP_DEBUG_TILE_SIZE,
              bounds.y0 + static_cast<float>(r) * MAP_DEBUG_TILE_SIZE, 0.0f};
        float height = 0.0f;
        if (!terrain->GetHeightAtPoint(*p, &height))
            return false;
        p->z = height;
        return true;
    };
    for (int32_t r = r0; r < r1; ++r)
        for (int32_t c = c0; c < c1; ++c) {
            Coord3f a, b, d, e;
            // One corner without a terrain height leaves out the whole tile.
            if (!corner(c, r, &a) || !corner(c + 1, r, &b) || !corner(c, r + 1, &d) || !corner(c + 1, r + 1, &e))
                continue;
            // Both triangles share the diagonal from b to d and wind the same way, so their
            // normals point to the same side.
            const Coord3f triangles[2][3] = {{a, b, d}, {d, b, e}};
            for (const auto& t : triangles) {
                const Coord3f n = UnitNormal(t[0], t[1], t[2]);
                // The size of n.z is the cosine of the slope: 60 degrees gives 0.5 and is kept, 30
                // degrees gives 0.87 and is not. A zero normal would pass as steep, so it is ruled
                // out separately.
                if (!(std::fabs(n.z) < MAP_DEBUG_STEEP_COS) || (n.x == 0 && n.y == 0 && n.z == 0))
                    continue;
                Emit(out, t, {n.x * MAP_DEBUG_OFFSET, n.y * MAP_DEBUG_OFFSET, n.z * MAP_DEBUG_OFFSET});
            }
        }
}

// Opens each file once however many models use it, and keeps it in the state, so the caller must
// not release it. A failed open is not remembered, and the name is tried again at its next use.
void* MapDebugFileOf(const char16_t* name) {
    MapDebugState& state = State();
    for (const MapDebugFile& entry : state.files)
        if (!StrCmp(entry.name.Str(), name))
            return entry.file;
    const MapHooks& hooks = MapHooksGet();
    void* file = hooks.modelFileOpen ? hooks.modelFileOpen(name) : nullptr;
    if (file)
        state.files.Add({TString<char16_t>(name), file});
    return file;
}

// Applies the 3x4 matrix to a point: the first three columns turn and scale it, the fourth moves
// it.
Coord3f Place(const Matrix43& m, const float* v) {
    return {m.m[0][0] * v[0] + m.m[0][1] * v[1] + m.m[0][2] * v[2] + m.m[0][3],
            m.m[1][0] * v[0] + m.m[1][1] * v[1] + m.m[1][2] * v[2] + m.m[1][3],
            m.m[2][0] * v[0] + m.m[2][1] * v[1] + m.m[2][2] * v[2] + m.m[2][3]};
}

// The collision meshes of the models a prop or zone module placed in the rectangle.
void MapDebugModels(CMap* map, uint32_t module, const float rect[4], TArray<float>* out) {
    const MapHooks& hooks = MapHooksGet();
    if (!map->HasModule(module) || !hooks.modelFileCollisionMeshes)
        return;
    TArray<MapPlacedModel> placed;
    // The cast fits the prop and zone modules, the two ids that MapDebugBuildCell passes.
    static_cast<IMapDensityModule*>(map->GetModule(module))->ListPlacedModels(rect, &placed);
    for (const MapPlacedModel& model : placed) {
        if (!model.fileName)
            continue;
        void* file = MapDebugFileOf(model.fileName);
        if (!file)
            continue;  // a file that cannot be read is left out
        const MapCollisionMesh* meshes = nullptr;
        const unsigned count = hooks.modelFileCollisionMeshes(file, &meshes);
        for (unsigned m = 0; m < count; ++m) {
            const MapCollisionMesh& mesh = meshes[m];
            // Drops an incomplete last triangle: 10 indices are used as 9.
            const uint32_t indices = mesh.indexCount - mesh.indexCount % 3;
            bool valid = true;
            // Checks all indices before the first triangle is emitted, so a bad mesh adds nothing
            // at all, while the model's other meshes are still drawn.
            for (uint32_t i = 0; i < indices && valid; ++i)
                valid = mesh.indices[i] < mesh.vertexCount;
            if (!valid) {
                LogPrintf(LOG_ERROR, u"Map debug overlay: collision mesh %u of '%s' indexes past its %u vertices",
                          m, model.fileName, mesh.vertexCount);
                continue;
            }
            for (uint32_t i = 0; i < indices; i += 3) {
                const Coord3f t[3] = {Place(model.transform, mesh.vertices + 3 * size_t{mesh.indices[i]}),
                                      Place(model.transform, mesh.vertices + 3 * size_t{mesh.indices[i + 1]}),
                                      Place(model.transform, mesh.vertices + 3 * size_t{mesh.indices[i + 2]})};
                const Coord3f n = UnitNormal(t[0], t[1], t[2]);
                const float lengthSq = n.x * n.x + n.y * n.y + n.z * n.z;
                // Triangles without area have a zero normal and fall below the lower bound.
                // Written as negated comparisons, the tests drop NaN as well.
                if (!(lengthSq >= MAP_DEBUG_NORMAL_MIN_SQ && lengthSq <= MAP_DEBUG_NORMAL_MAX_SQ) ||
                    !(std::fabs(n.z) < MAP_DEBUG_STEEP_COS))
                    continue;
                // Mesh triangles can face either way, so the sign is chosen to shift them towards
                // negative z, the map's default up: normals with z of 0.5 and -0.5 both move by
                // -0.55 in z.
                const float k = n.z >= 0.0f ? -MAP_DEBUG_OFFSET : MAP_DEBUG_OFFSET;
                Emit(out, t, {n.x * k, n.y * k, n.z * k});
            }
        }
    }
}

// Builds the model of one cell; cell (-1, 2) covers x from -3072 to 0 and y from 6144 to 9216.
// Null is a normal result for a cell without steep triangles.
void* MapDebugBuildCell(CMap* map, int32_t x, int32_t y) {
    const float rect[4] = {static_cast<float>(x) * MAP_DEBUG_CELL_SIZE, static_cast<float>(y) * MAP_DEBUG_CELL_SIZE,
                           static_cast<float>(x + 1) * MAP_DEBUG_CELL_SIZE,
                           static_cast<float>(y + 1) * MAP_DEBUG_CELL_SIZE};
    TArray<float> vertices;
    MapDebugTerrain(map, rect, &vertices);
    MapDebugModels(map, MAP_MODULE_PROP, rect, &vertices);
    MapDebugModels(map, MAP_MODULE_ZONE, rect, &vertices);
    const MapHooks& hooks = MapHooksGet();
    if (!vertices.Count() || !hooks.debugOverlayCreate)
        return nullptr;
    // The hook takes a count of vertices, not of floats, hence the division by 3.
    void* model = hooks.debugOverlayCreate(vertices.Data(), vertices.Count() / 3, MAP_DEBUG_LAYER, MAP_DEBUG_COLOUR);
    if (!model)
        LogPrintf(LOG_ERROR, u"Map debug overlay: no model for cell (%d, %d)", x, y);
    return model;
}

void MapDebugReleaseCell(void** slot) {
    if (*slot && MapHooksGet().debugOverlayRelease)
        MapHooksGet().debugOverlayRelease(*slot);
    *slot = nullptr;
}

void MapDebugDropFiles() {
    MapDebugState& state = State();
    const MapHooks& hooks = MapHooksGet();
    for (const MapDebugFile& entry : state.files)
        if (hooks.modelFileRelease)
            hooks.modelFileRelease(entry.file);
    // Emptied so that the next grid update opens its files afresh and does not find released ones.
    state.files.Clear();
}

}  // namespace

// Switching off frees the cells at once; switching on builds nothing until the next
// MapDebugUpdate.
void MapDebugSetOverlay(bool on) {
    State().overlay = on;
    if (!on)
        MapDebugRelease();
}

bool MapDebugGetOverlay() { return State().overlay; }

void MapDebugUpdate(CMap* map, const Coord3f& position, const Coord3f& target, const Coord3f& up) {
    if (State().overlay)
        MapDebugGridUpdate(map, position);
    // The collision module gets its debug update whether the overlay is on or off.
    if (map->HasModule(MAP_MODULE_COLLIDE))
        static_cast<IMapCollide*>(map->GetModule(MAP_MODULE_COLLIDE))->DebugUpdate(position, target, up);
}

// Moves the grid with the camera: cells that left are released, cells that entered are built, and
// the rest keep their models. A change in the map therefore shows in a cell only after it has been
// released and built again.
void MapDebugGridUpdate(CMap* map, const Coord3f& position) {
    MapDebugState& state = State();
    state.position = position;
    // Computed in double, so that large positions lose no precision. At x = 10000 the bounds are
    // 0.76 and 5.76, which gives cells 0 to 5.
    const double bounds[4] = {(double{position.x} - MAP_DEBUG_HALF_SIZE) / MAP_DEBUG_CELL_SIZE,
                              (double{position.y} - MAP_DEBUG_HALF_SIZE) / MAP_DEBUG_CELL_SIZE,
                              (double{position.x} + MAP_DEBUG_HALF_SIZE) / MAP_DEBUG_CELL_SIZE,
                              (double{position.y} + MAP_DEBUG_HALF_SIZE) / MAP_DEBUG_CELL_SIZE};
    // Must come before the conversion to int32_t, which is undefined for values out of range. NaN
    // and infinity fail the comparison too, and the old cells then stay as they are.
    for (double b : bounds)
        if (!(std::fabs(b) < MAP_DEBUG_CELL_LIMIT)) {
            LogPrintf(LOG_ERROR, u"Map debug overlay: no cells around (%f, %f)", double{position.x},
                      double{position.y});
            return;
        }
    int32_t rect[4];
    for (int i = 0; i < 4; ++i)
        rect[i] = static_cast<int32_t>(std::floor(bounds[i]));
    // A rectangle wider than the grid would put two of its cells into one slot.
    if (rect[2] < rect[0] || rect[3] < rect[1] || rect[2] - rect[0] >= MAP_DEBUG_GRID_SIDE ||
        rect[3] - rect[1] >= MAP_DEBUG_GRID_SIDE) {
        LogPrintf(LOG_ERROR, u"Map debug overlay: cell rectangle (%d, %d)-(%d, %d) does not fit the grid", rect[0],
                  rect[1], rect[2], rect[3]);
        return;
    }
    // Leaving cells go first, because an entering cell may need the slot of one that left.
    if (state.hasRect)
        for (int32_t y = state.rect[1]; y <= state.rect[3]; ++y)
            for (int32_t x = state.rect[0]; x <= state.rect[2]; ++x)
                if (!MapDebugInRect(rect, x, y))
                    MapDebugReleaseCell(&state.models[MapDebugSlot(x, y)]);
    for (int32_t y = rect[1]; y <= rect[3]; ++y)
        for (int32_t x = rect[0]; x <= rect[2]; ++x) {
            if (state.hasRect && MapDebugInRect(state.rect, x, y))
                continue;
            void** slot = &state.models[MapDebugSlot(x, y)];
            MapDebugReleaseCell(slot);  // a slot is never left holding a cell that left
            *slot = MapDebugBuildCell(map, x, y);
        }
    // Recorded only after the loops, which compare against the previous rectangle.
    for (int i = 0; i < 4; ++i)
        state.rect[i] = rect[i];
    state.hasRect = true;
    MapDebugDropFiles();
}

void MapDebugRelease() {
    MapDebugState& state = State();
    // Goes through every slot, whatever the rectangle, and the cleared flag makes the next grid
    // update build all its cells.
    for (void*& model : state.models)
        MapDebugReleaseCell(&model);
    state.hasRect = false;
    MapDebugDropFiles();
}

bool MapDebugGetCellRect(int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1) {
    const MapDebugState& state = State();
    if (!state.hasRect)
        return false;
    *x0 = state.rect[0];
    *y0 = state.rect[1];
    *x1 = state.rect[2];
    *y1 = state.rect[3];
    return true;
}

// Null stands both for a cell outside the rectangle and for one with nothing to draw. The grid
// keeps the model, which lasts until its cell leaves or the overlay is released.
void* MapDebugGetCellModel(int32_t x, int32_t y) {
    const MapDebugState& state = State();
    return state.hasRect && MapDebugInRect(state.rect, x, y) ? state.models[MapDebugSlot(x, y)] : nullptr;
}

// Reaches the maps that exist at the time of the call; the radius is not kept for maps created
// later.
void MapSetTerrainFullDetailRadius(float radius) {
    for (CMap* map = MapThunkNextMap(nullptr); map; map = MapThunkNextMap(map))
        if (map->HasModule(MAP_MODULE_TERRAIN_CLIENT))
            static_cast<IMapTerrainClient*>(map->GetModule(MAP_MODULE_TERRAIN_CLIENT))->SetFullDetailRadius(radius);
}

// Without the hook the result is 0, which looks the same as a true count of zero.
uint32_t MapStatModelsAdvanced() {
    return MapHooksGet().modelStatAdvanced ? MapHooksGet().modelStatAdvanced() : 0;
}

uint32_t MapStatModelsAnimated(uint32_t category) {
    return MapHooksGet().modelStatAnimated ? MapHooksGet().modelStatAnimated(category) : 0;
}
