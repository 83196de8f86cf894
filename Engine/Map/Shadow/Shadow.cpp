/*
 * Gives a map its sun shadow in two ranges: a stored far shadow, kept as tiles and shown through a
 * movable window texture, and a near shadow map rendered around a target. Load fills the tiles,
 * sun frame and texel matrix from the map's pack or a side file, and LoadChunk then creates the
 * window at the size ApplyPrefs chose. Update drives the rest: UpdateFarWindow places the window
 * and records m_farRect, then the near map is drawn, then PreCombine reuses m_farRect. Rendering
 * goes through MapHooks, where each hook is tested before its call and may be absent. The window
 * works on m_tiles, so it has to be destroyed before they are cleared.
 */
#include "Engine/Map/Shadow/Shadow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Env/EnvData.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Format/MapFormatCollide.h"
#include "Engine/Map/Format/MapWriter.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/MapPrefs.h"
#include "Services/File3/File.h"
#include "Services/File3/FileArchive.h"
#include "Services/Packfile/Packfile.h"

namespace {

// ApplyPrefs accepts 0 to 4 here and 0 to 2 for the detail below. Both are shared by all CShadow
// objects, which act on a change in size only when ApplyPrefs runs.
constinit uint32_t s_shadowPref = 2;
constinit uint32_t s_shadowDimsPref = 1;

constexpr unsigned PAGE = SHADOW_PAGE_TEXELS;
// Shadow sizes past this many texels a side are refused: their tile grid
// could not be stored in a chunk anyway.
constexpr uint32_t MAX_SHADOW_DIMS = 1u << 20;
// Depth range of a near cascade's view; the eye sits half of it in front of the cascade's centre.
constexpr float NEAR_DEPTH = 20000.0f;
// Passed as the second render target when only the first is wanted.
constexpr unsigned NO_TARGET = ~0u;

void Bind(unsigned stage, void* texture) {
    if (MapHooksGet().shadowBindTexture)
        MapHooksGet().shadowBindTexture(stage, texture);
}

void SetConstant(uint32_t token, float x, float y, float z, float w) {
    const float value[4] = {x, y, z, w};
    if (MapHooksGet().setShaderConstant)
        MapHooksGet().setShaderConstant(token, value);
}

void SetBias(float bias) {
    if (MapHooksGet().shadowSetBias)
        MapHooksGet().shadowSetBias(bias);
}

void SetViewport(float x0, float y0, float x1, float y1) {
    const float rect[4] = {x0, y0, x1, y1};
    if (MapHooksGet().shadowSetViewport)
        MapHooksGet().shadowSetViewport(rect);
}

void SizeTargets(unsigned window, unsigned nearWidth, unsigned nearHeight) {
    if (MapHooksGet().shadowPostSizeTargets)
        MapHooksGet().shadowPostSizeTargets(window, window, nearWidth, nearHeight);
}

// A missing caps hook counts as a device without shadow maps, so Update then binds m_white to the
// near stage.
bool DeviceHasShadowMaps() {
    return MapHooksGet().deviceCaps && (MapHooksGet().deviceCaps() & SHADOW_DEVCAP_SHADOWMAP);
}

uint32_t MapShadowMode() { return MapHooksGet().shadowMapMode ? MapHooksGet().shadowMapMode() : 0; }

// The fallback is returned as it is, not normalised, so a caller who needs a unit vector must pass
// one.
Coord3f Unit(const Coord3f& v, const Coord3f& fallback) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Written as a negated greater-than so that a NaN length fails the test too; infinite lengths
    // are caught by isfinite.
    if (!(length > 1e-6f) || !std::isfinite(length))
        return fallback;
    return {v.x / length, v.y / length, v.z / length};
}

// Chunk values that are not numbers become 0: they then reach no cast.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

int64_t ToTexel(float ndc, bool flip, uint32_t dims) {
    const double v = flip ? (0.5 - ndc * 0.5) : (ndc * 0.5 + 0.5);
    const double texel = v * dims;
    if (!std::isfinite(texel))
        return 0;
    // The clamp keeps the value well inside the range of int64_t, so the rounding is defined and
    // later differences of two texels cannot overflow.
    return std::llround(std::clamp(texel, -1e12, 1e12));
}

// Expects a unit vector. The Z axis is crossed with dir unless dir lies within about 26 degrees of
// it (cosine 0.9), where Y is used instead; the cross product therefore never comes close to zero
// length.
Coord3f Perpendicular(const Coord3f& dir) {
    const Coord3f axis = std::fabs(dir.z) < 0.9f ? Coord3f{0, 0, 1} : Coord3f{0, 1, 0};
    return Unit(MathCross(axis, dir), {1, 0, 0});
}

}  // namespace

// ---- preferences ---------------------------------------------------------------

uint32_t ShadowPrefGet(unsigned id) {
    switch (id) {
    case MAP_PREF_SHADOW:
        return s_shadowPref;
    case MAP_PREF_SHADOW_DETAIL:
        return s_shadowDimsPref;
    default:
        ASSERT_NO_VALID_CASE(id);
        return 0;
    }
}

// Stores the value without a range check; ApplyPrefs asserts on one it does not know. Live modules
// keep their sizes until their ApplyPrefs is called.
void ShadowPrefSet(unsigned id, uint32_t value) {
    switch (id) {
    case MAP_PREF_SHADOW: {
        s_shadowPref = value;
        const MapHooks& hooks = MapHooksGet();
        // The shadow setting is mirrored into device metric 14 in modes 0 and 2, and a missing
        // mode hook counts as mode 0. PreCombine reads that metric back to decide whether it
        // draws.
        const uint32_t mode = hooks.shadowDeviceMode ? hooks.shadowDeviceMode() : 0;
        if ((mode == 0 || mode == 2) && hooks.shadowSetDeviceMetric)
            hooks.shadowSetDeviceMetric(14, value);
        break;
    }
    case MAP_PREF_SHADOW_DETAIL:
        s_shadowDimsPref = value;
        break;
    default:
        ASSERT_NO_VALID_CASE(id);
        break;
    }
}

// Must match the initial values of the two statics. As with ShadowPrefSet, live modules follow at
// their next ApplyPrefs.
void ShadowPrefReset() {
    s_shadowPref = 2;
    s_shadowDimsPref = 1;
}

// ---- camera maths ----------------------------------------------------------------

ShadowView ShadowViewMake(const Coord3f& position, const Coord3f& direction, const Coord3f& up, float farDistance,
                          float fieldOfView, float aspect) {
    const Coord3f forward = Unit(direction, {1, 0, 0});
    // With up parallel to forward the cross product vanishes, and any perpendicular serves as the
    // right axis. Right and forward are then unit length and at right angles, so upright needs no
    // normalising.
    Coord3f right = Unit(MathCross(up, forward), Perpendicular(forward));
    const Coord3f upright = MathCross(forward, right);
    // The angle is the full vertical one, in radians. At a distance of 1000, 90 degrees and aspect
    // 2, the half height is 1000 and the half width 2000.
    const float halfHeight = farDistance * std::tan(fieldOfView * 0.5f);
    const float halfWidth = halfHeight * aspect;
    ShadowView view;
    view.eye = position;
    const Coord3f centre = {position.x + forward.x * farDistance, position.y + forward.y * farDistance,
                            position.z + forward.z * farDistance};
    // The signs walk round the rectangle, so neighbouring entries share an edge. Callers here use
    // only the corners' bounds and their average, which do not depend on the order.
    const float sx[4] = {-1, 1, 1, -1}, sy[4] = {1, 1, -1, -1};
    for (int i = 0; i < 4; ++i)
        view.farCorners[i] = {centre.x + right.x * halfWidth * sx[i] + upright.x * halfHeight * sy[i],
                              centre.y + right.y * halfWidth * sx[i] + upright.y * halfHeight * sy[i],
                              centre.z + right.z * halfWidth * sx[i] + upright.z * halfHeight * sy[i]};
    return view;
}

void ShadowOrthoViewProjection(const Coord3f& eye, const Coord3f& direction, const Coord3f& up, float left,
                               float right, float bottom, float top, float nearDepth, float farDepth, float out[16]) {
    // Each row of out, dotted with (x, y, z, 1), gives one output: x and y run from -1 to 1
    // between the given sides, depth from 0 to 1 between near and far. With left -100 and right
    // 100, a point 50 along the x axis gives 0.5. This is the other way round from
    // m_worldToShadow, which ProjectToTexels reads by columns.
    const Coord3f z = Unit(direction, {0, 0, 1});
    const Coord3f x = Unit(MathCross(up, z), Perpendicular(z));
    const Coord3f y = MathCross(z, x);
    // An empty extent is replaced by 1 so that the divisions below stay finite.
    const float width = right - left != 0 ? right - left : 1.0f;
    const float height = top - bottom != 0 ? top - bottom : 1.0f;
    const float depth = farDepth - nearDepth != 0 ? farDepth - nearDepth : 1.0f;
    const float sx = 2.0f / width, sy = 2.0f / height, sz = 1.0f / depth;
    const float ox = -(right + left) / width, oy = -(top + bottom) / height, oz = -nearDepth / depth;
    const Coord3f axes[3] = {x, y, z};
    const float scale[3] = {sx, sy, sz}, offset[3] = {ox, oy, oz};
    for (int r = 0; r < 3; ++r) {
        out[r * 4 + 0] = axes[r].x * scale[r];
        out[r * 4 + 1] = axes[r].y * scale[r];
        out[r * 4 + 2] = axes[r].z * scale[r];
        // Moves the eye to the origin before scaling: the axis dotted with the eye is subtracted,
        // scaled, and the range's own offset added.
        out[r * 4 + 3] = -MathDot(axes[r], eye) * scale[r] + offset[r];
    }
    out[12] = out[13] = out[14] = 0;
    out[15] = 1;
}

// ---- the module ------------------------------------------------------------------

CShadow::CShadow(CMap* map) : m_map(map) {
    const MapHooks& hooks = MapHooksGet();
    void* context = map ? map->GetGraphicsContext() : nullptr;
    // Camera 0 draws the first near cascade and the PreCombine view, camera 1 the second cascade.
    // Without the create hook no camera is made here.
    if (hooks.cameraCreate)
        for (void*& camera : m_cameras)
            camera = hooks.cameraCreate(context);
    // Bound by Update wherever no real shadow texture can be used.
    m_white = hooks.shadowTextureSolid ? hooks.shadowTextureSolid(0xFFFFFFFF) : nullptr;
    ApplyPrefs();
}

CShadow::~CShadow() {
    const MapHooks& hooks = MapHooksGet();
    // Unbound first because this stage may still hold the window's texture, which ClearShadow
    // destroys below.
    Bind(SHADOW_STAGE_FAR, nullptr);
    for (void* camera : m_cameras)
        if (camera && hooks.cameraRelease)
            hooks.cameraRelease(camera);
    if (m_white && hooks.shadowRelease)
        hooks.shadowRelease(m_white);
    ClearShadow();
}

// Only the call that takes the count from 1 to 0 deletes. The acquire-release order makes writes
// by other threads that released earlier visible to the destructor.
void CShadow::Release() {
    if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        MemDelete(this);
}

void CShadow::ClearShadow() {
    // The window waits for its jobs before the tiles they read go away.
    MemDelete(m_window);
    m_window = nullptr;
    m_tiles.FlipJobs();
    m_tiles.FlipJobs();
    m_tiles.Clear();
    // Zero dimensions mean "no shadow": Update then binds m_white, and SetWindowSize stores its
    // size without creating a window.
    m_dims[0] = m_dims[1] = 0;
}

void CShadow::SetScene(void* context) {
    if (MapHooksGet().cameraBind)
        for (void* camera : m_cameras)
            if (camera)
                MapHooksGet().cameraBind(camera, context);
}

// Clears first, so a refused chunk leaves no shadow, not the previous one. When block is given,
// shadow may lie inside it, as it does in Load; fields are still read after m_tiles.Load has been
// handed the block, so its memory must stay at the same address through that call.
bool CShadow::LoadChunk(const PackMapShadow& shadow, TArray<uint8_t>* block) {
    ClearShadow();
    DATA_CHECK(shadow.tileDims[0] == PAGE && shadow.tileDims[1] == PAGE, false,
               "shadow: tiles of %u x %u texels (only 64 x 64 decode); the map has no shadow", shadow.tileDims[0],
               shadow.tileDims[1]);
    DATA_CHECK(shadow.shadowDims[0] <= MAX_SHADOW_DIMS && shadow.shadowDims[1] <= MAX_SHADOW_DIMS, false,
               "shadow: %u x %u texels; the map has no shadow", shadow.shadowDims[0], shadow.shadowDims[1]);
    // Either both sides are zero or neither is. A 0 x 0 shadow passes and simply gets no window.
    DATA_CHECK((shadow.shadowDims[0] == 0) == (shadow.shadowDims[1] == 0), false,
               "shadow: %u x %u texels; the map has no shadow", shadow.shadowDims[0], shadow.shadowDims[1]);
    if (shadow.tileCount) {
        // Rounds up so that a partly filled last tile counts: 100 texels need (100 + 63) / 64 = 2
        // tiles. The sum and the product are taken in 64 bits, so they cannot wrap and match
        // tileCount by accident.
        const uint64_t tilesX = (uint64_t{shadow.shadowDims[0]} + PAGE - 1) / PAGE;
        const uint64_t tilesY = (uint64_t{shadow.shadowDims[1]} + PAGE - 1) / PAGE;
        DATA_CHECK(tilesX * tilesY == shadow.tileCount, false,
                   "shadow: %u tiles for a grid of %u x %u; the map has no shadow", shadow.tileCount,
                   static_cast<unsigned>(tilesX), static_cast<unsigned>(tilesY));
        m_tiles.Load(shadow, static_cast<unsigned>(tilesX), static_cast<unsigned>(tilesY), block);
    }
    for (int i = 0; i < 2; ++i) {
        m_s[i] = Finite(shadow.s[i]);
        m_t[i] = Finite(shadow.t[i]);
        m_u[i] = Finite(shadow.u[i]);
    }
    // The sun vectors are moved into the world by the map's transform, or left alone when there is
    // no map. Direction and up go through the vector form, which leaves out the translation; the
    // eye is a point and needs it.
    const Matrix43& placement = m_map ? m_map->GetTransform() : Matrix43{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
    const Coord3f dir = {Finite(shadow.shadowDir[0]), Finite(shadow.shadowDir[1]), Finite(shadow.shadowDir[2])};
    const Coord3f eye = {Finite(shadow.shadowEye[0]), Finite(shadow.shadowEye[1]), Finite(shadow.shadowEye[2])};
    const Coord3f up = {Finite(shadow.shadowUp[0]), Finite(shadow.shadowUp[1]), Finite(shadow.shadowUp[2])};
    m_sunDir = MathTransformVector(placement, dir);
    m_sunEye = MathTransformPoint(placement, eye);
    m_sunUp = MathTransformVector(placement, up);
    for (int i = 0; i < 16; ++i)
        m_worldToShadow[i] = Finite(shadow.worldToShadow[i]);
    m_dims[0] = shadow.shadowDims[0];
    m_dims[1] = shadow.shadowDims[1];
    // Comes last because the window is built from m_dims and m_tiles, which have to be filled by
    // now.
    if (m_dims[0])
        CreateWindow();
    return true;
}

// Tries the shadow chunk in the pack first, then a chunk naming a side file. Every path returns
// true: a missing or refused shadow leaves the map without one but does not fail the map's load.
bool CShadow::Load(IPackFile* pack) {
    if (!pack)
        return true;
    const auto* shadow =
        static_cast<const PackMapShadow*>(MapLockChunk(pack, MAP_CHUNK_SHAD, MAP_SHAD_VERSION, sizeof(PackMapShadow)));
    if (shadow) {
        // The tiles are kept as the chunk holds them: its block moves out
        // of the pack (which may outlive the load: the environment holds
        // it) rather than being copied, and the chunk leaves the pack.
        pack->UnlockChunk(MAP_CHUNK_SHAD);
        TArray<uint8_t> block;
        if (pack->TakeChunk(MAP_CHUNK_SHAD, MAP_SHAD_VERSION, &block)) {
            LoadChunk(*reinterpret_cast<const PackMapShadow*>(block.Data()), &block);
        } else {
            // The block could not be taken, so the chunk is locked again; the pointer from the
            // first lock is not used after its unlock. LoadChunk then works without a block, and
            // the chunk stays locked until it is done.
            shadow = static_cast<const PackMapShadow*>(
                MapLockChunk(pack, MAP_CHUNK_SHAD, MAP_SHAD_VERSION, sizeof(PackMapShadow)));
            if (shadow) {
                LoadChunk(*shadow);
                pack->UnlockChunk(MAP_CHUNK_SHAD);
            }
        }
        return true;
    }
    const auto* ext = static_cast<const PackMapShadowExt*>(
        MapLockChunk(pack, MAP_CHUNK_SHEX, MAP_SHEX_VERSION, sizeof(PackMapShadowExt)));
    if (!ext)
        return true;
    char16_t name[520];
    // The name is copied out because ext points into the chunk, which is unlocked on the next
    // line. The failure is checked after the unlock so that no path leaves the chunk locked.
    const bool fits = PackTextCopy(ext->filename, name, sizeof(name) / sizeof(name[0]));
    pack->UnlockChunk(MAP_CHUNK_SHEX);
    if (!DATA_CHECK_OK(fits && name[0], "shadow: the side file's name is empty or too long; the map has no shadow"))
        return true;
    uint32_t type = 0;
    IPackFile* file = PackFileLoad(name, 0, &type, 9, MemCategoryGetMap());
    if (!file)
        return true;
    unsigned filterCount = 0;
    const PackFilter* filters = MapShadowFileFilters(&filterCount);
    // The type is tested first, and CanFilter before Filter, so a file of another kind or a newer
    // version is never converted. All outcomes fall through to the single Release below.
    if (DATA_CHECK_OK(type == MAP_SHADOW_FILE_TYPE, "shadow: %S is not a shadow file; the map has no shadow", name) &&
        DATA_CHECK_OK(file->CanFilter(filterCount, filters), "shadow: %S is newer than this program", name)) {
        file->Filter(filterCount, filters, nullptr);
        shadow = static_cast<const PackMapShadow*>(
            MapLockChunk(file, MAP_CHUNK_SHAD, MAP_SHAD_VERSION, sizeof(PackMapShadow)));
        if (DATA_CHECK_OK(shadow, "shadow: %S holds no shadow; the map has no shadow", name)) {
            // The chunk belongs to the side file, so this runs while it is locked and before the
            // file is released.
            LoadChunk(*shadow);
            file->UnlockChunk(MAP_CHUNK_SHAD);
        }
    }
    file->Release();
    return true;
}

bool CShadow::Save(IPackFile* destination) const {
    // No tiles means no chunk is written, which still counts as success.
    if (!m_tiles.TileCount())
        return true;
    TArray<PackMapShadowTile> tiles;
    tiles.SetCount(m_tiles.TileCount());
    for (unsigned i = 0; i < tiles.Count(); ++i) {
        const ShadowTile& tile = m_tiles.Tile(i);
        // Only the pointer to the tile's bytes is stored, so m_tiles must not change until
        // WriteChunk returns. The const_cast is there because the chunk's struct holds a plain
        // pointer.
        tiles[i] = {tile.mode, tile.byteCount, const_cast<uint8_t*>(tile.bytes)};
    }
    PackMapShadow shadow = {};
    shadow.shadowDims[0] = m_dims[0];
    shadow.shadowDims[1] = m_dims[1];
    shadow.tileDims[0] = shadow.tileDims[1] = PAGE;
    shadow.tileCount = tiles.Count();
    shadow.tiles = tiles.begin();
    std::memcpy(shadow.worldToShadow, m_worldToShadow, sizeof(m_worldToShadow));
    for (int i = 0; i < 2; ++i) {
        shadow.s[i] = m_s[i];
        shadow.t[i] = m_t[i];
        shadow.u[i] = m_u[i];
    }
    const Coord3f* vectors[3] = {&m_sunEye, &m_sunDir, &m_sunUp};
    float* fields[3] = {shadow.shadowEye, shadow.shadowDir, shadow.shadowUp};
    for (int i = 0; i < 3; ++i) {
        fields[i][0] = vectors[i]->x;
        fields[i][1] = vectors[i]->y;
        fields[i][2] = vectors[i]->z;
    }
    destination->WriteChunk(MAP_CHUNK_SHAD, MAP_SHAD_VERSION, PACK_MAP_SHADOW, &shadow);
    return true;
}

// The old window is destroyed before its successor is made, so both never use m_tiles at once.
void CShadow::CreateWindow() {
    MemDelete(m_window);
    m_window = MemNew<CShadowPageWindow>(MemCategoryGetMap(), m_dims, m_windowSize, &m_tiles);
}

void CShadow::SetWindowSize(unsigned size) {
    // The size alone is not enough to skip: with a shadow loaded but no window, one still has to
    // be created.
    if (size == m_windowSize && m_window)
        return;
    m_windowSize = size;
    if (m_dims[0])
        CreateWindow();
}

// Turns the two preferences into sizes. Setting 4 also forces the largest window, whatever the
// detail preference says. Settings 0 and 1 keep only a 4 texel near target, since Update draws no
// near map for them.
void CShadow::ApplyPrefs() {
    uint32_t dimsPref = s_shadowDimsPref;
    switch (s_shadowPref) {
    case 0:
    case 1:
        m_nearSize = 4;
        m_nearTexel = 2.0f;
        break;
    case 2:
        m_nearSize = 512;
        m_nearTexel = 2.0f;
        break;
    case 3:
        m_nearSize = 1024;
        m_nearTexel = 1.5f;
        break;
    case 4:
        m_nearSize = 1024;
        m_nearTexel = 1.0f;
        dimsPref = 2;
        break;
    default:
        // Returns before anything is assigned, so the sizes in use stay as they were.
        ASSERTMSG(false, "No valid case for switch variable 'shadowPref'");
        return;
    }
    // The reach of the near shadow in world units: half the map's width for one cascade, such as
    // 2.0 * 512 * 0.5 = 512 for setting 2 and 768 for setting 3. Setting 4 gives 3 * 1024 = 3072,
    // the far edge of the second cascade in UpdateNearShadowTexture.
    m_nearRange = s_shadowPref == 4 ? 3.0f * static_cast<float>(m_nearSize)
                                    : m_nearTexel * static_cast<float>(m_nearSize) * 0.5f;
    // The post-processing shadow map follows the size switch below (512
    // for settings 0 and 1, 2048 for 2).
    unsigned window = 0;
    switch (dimsPref) {
    case 0:
        window = 512;
        break;
    case 1:
        window = 1024;
        break;
    case 2:
        window = 2048;
        break;
    default:
        ASSERTMSG(false, "No valid case for switch variable 'shadowDimsPref'");
        return;
    }
    // Has to run before SizeTargets, which is passed the new m_windowSize.
    SetWindowSize(window);
    if (MapHooksGet().shadowPostSizeSwitch)
        MapHooksGet().shadowPostSizeSwitch(dimsPref == 2 ? 1 : 0);
    SizeTargets(m_windowSize, m_nearSize, m_nearSize);
}

// Bit 0 of the mode turns filtering off. The same bit makes UpdateFarWindow drop the page offsets
// and lets Update call PreCombine.
bool CShadow::FilterPages() const { return !(MapShadowMode() & 1); }

// Prefers the environment's current sun over the direction stored with the shadow, and falls back
// to +Z if neither has a usable length. The result points the way the light travels: callers step
// against it to reach the sun's side.
Coord3f CShadow::SunDirection() const {
    if (m_map && m_map->HasModule(MAP_MODULE_ENVIRONMENT))
        if (const auto* env = dynamic_cast<const EnvContext*>(m_map->GetModule(MAP_MODULE_ENVIRONMENT)))
            return Unit(env->GetSunDirection(), Unit(m_sunDir, {0, 0, 1}));
    return Unit(m_sunDir, {0, 0, 1});
}

void CShadow::ProjectToTexels(const Coord3f& p, int64_t* x, int64_t* y) const {
    // The matrix is read by columns, with the translation in elements 12 and 13. There is no
    // division by w, so it has to be affine. The vertical axis is flipped because texel rows count
    // down from the top.
    const float* m = m_worldToShadow;
    const float xn = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    const float yn = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    *x = ToTexel(xn, false, m_dims[0]);
    *y = ToTexel(yn, true, m_dims[1]);
}

void CShadow::FarViewProjection(const int rect[4], float out[16]) const {
    // Converts a texel rectangle into the sun's view extents. With 2048 texels over s of -1000 to
    // 1000, column 512 becomes 512 / 2048 * 2000 - 1000 = -500. Expects non-zero m_dims, as both
    // divide.
    const float dx = static_cast<float>(m_dims[0]), dy = static_cast<float>(m_dims[1]);
    const float left = static_cast<float>(rect[0]) / dx * (m_s[1] - m_s[0]) + m_s[0];
    const float right = static_cast<float>(rect[2]) / dx * (m_s[1] - m_s[0]) + m_s[0];
    // Rows are counted from the top, so the larger row gives the smaller value: with t of -1000 to
    // 1000 and rows 0 to 1024 of 2048, top is 0 and bottom is 1000. That is why top is passed as
    // the bottom argument below.
    const float top = (dy - static_cast<float>(rect[3])) / dy * (m_t[1] - m_t[0]) + m_t[0];
    const float bottom = (dy - static_cast<float>(rect[1])) / dy * (m_t[1] - m_t[0]) + m_t[0];
    const float depth = m_u[1] - m_u[0];
    // Texel row y0 is the window's top: the larger world value of the
    // vertical axis lies at the top of the view.
    ShadowOrthoViewProjection(m_sunEye, m_sunDir, m_sunUp, left, right, top, bottom, depth * 0.0009765625f, depth,
                              out);
}

void CShadow::UpdateFarWindow(const ShadowView& view) {
    // One page is held back because the window can only start on a page boundary, up to 63 texels
    // before the box it must cover.
    const int64_t limit = static_cast<int64_t>(m_windowSize) - PAGE;
    int64_t eyeX, eyeY;
    ProjectToTexels(view.eye, &eyeX, &eyeY);
    int64_t bound[4] = {eyeX, eyeY, eyeX, eyeY};
    float lo = 0.0f, hi = 1.0f;
    // Bisects for the largest part of the view, measured from the eye, whose box in shadow texels
    // fits the limit. The interval halves from 1 to 1/4096, which takes 12 rounds. If every probe
    // fits, hi stays 1 and the whole view is covered.
    while (hi - lo > 0.000244140625f) {
        const float f = (lo + hi) * 0.5f;
        int64_t b[4] = {eyeX, eyeY, eyeX, eyeY};
        for (const Coord3f& corner : view.farCorners) {
            // The corners are pulled towards the eye by f; since b starts at the eye's texel, the
            // box covers the shortened view including its tip.
            const Coord3f p = {view.eye.x + (corner.x - view.eye.x) * f, view.eye.y + (corner.y - view.eye.y) * f,
                               view.eye.z + (corner.z - view.eye.z) * f};
            int64_t x, y;
            ProjectToTexels(p, &x, &y);
            b[0] = std::min(b[0], x);
            b[1] = std::min(b[1], y);
            b[2] = std::max(b[2], x);
            b[3] = std::max(b[3], y);
        }
        if (b[2] - b[0] > limit || b[3] - b[1] > limit)
            hi = f;
        else
            lo = f;
        std::copy(b, b + 4, bound);
    }
    m_farFraction = hi;
    m_window->Upload();
    const int64_t size = m_windowSize;
    // Page positions become texels in 64 bits, so they compare with the bounds without overflow.
    const int64_t x0 = int64_t{m_window->GetPositionX()} * PAGE, y0 = int64_t{m_window->GetPositionY()} * PAGE;
    // While the box stays inside the window, the window is left where it is; only a box that
    // sticks out causes a move.
    const bool inside = bound[0] >= x0 && bound[1] >= y0 && bound[2] <= x0 + size && bound[3] <= y0 + size;
    for (int i = 0; i < 4; ++i)
        m_lastBound[i] = static_cast<int>(std::clamp<int64_t>(bound[i], INT32_MIN, INT32_MAX));
    if (m_window->GetPositionX() < 0 || !inside) {
        // A map smaller than the window keeps it at page 0.
        const int64_t maxX = m_dims[0] > m_windowSize ? (m_dims[0] - m_windowSize) / PAGE : 0;
        const int64_t maxY = m_dims[1] > m_windowSize ? (m_dims[1] - m_windowSize) / PAGE : 0;
        // Starts the window at the page holding the box's low edge. A box from 700 to 1660 is at
        // the 960 limit of a 1024 window: 700 / 64 = 10, so the window covers 640 to 1664 and
        // holds it. With a 4096 texel shadow the last allowed page is 3072 / 64 = 48.
        const int64_t px = std::clamp<int64_t>(bound[0] >= 0 ? bound[0] / PAGE : 0, 0, maxX);
        const int64_t py = std::clamp<int64_t>(bound[1] >= 0 ? bound[1] / PAGE : 0, 0, maxY);
        m_window->MoveTo(static_cast<int>(px), static_cast<int>(py), FilterPages());
        m_tiles.FlipJobs();
    }
    // Kept as a member because PreCombine renders the same rectangle later in the same Update.
    m_farRect[0] = m_window->GetPositionX() * static_cast<int>(PAGE);
    m_farRect[1] = m_window->GetPositionY() * static_cast<int>(PAGE);
    m_farRect[2] = m_farRect[0] + static_cast<int>(m_windowSize);
    m_farRect[3] = m_farRect[1] + static_cast<int>(m_windowSize);
    float vp[16];
    FarViewProjection(m_farRect, vp);
    const bool mapShadows = MapShadowMode() & 1;
    // Expresses the window's page offset as a fraction of its width, to be added to the texture
    // coordinate: 4 of 16 pages shift it by 0.25.
    const float ox = mapShadows ? 0.0f : static_cast<float>(m_window->GetOffsetX()) / static_cast<float>(m_window->GetPages());
    const float oy = mapShadows ? 0.0f : static_cast<float>(m_window->GetOffsetY()) / static_cast<float>(m_window->GetPages());
    // Halving and adding 0.5 turns -1..1 into 0..1. Row 1 is also negated, so that the top of the
    // view lands on coordinate 0. Depth in row 2 is already 0 to 1 and passes unchanged.
    SetConstant(SHADOW_CONST_FAR_ROW0, vp[0] / 2, vp[1] / 2, vp[2] / 2, vp[3] / 2 + 0.5f + ox);
    SetConstant(SHADOW_CONST_FAR_ROW1, -vp[4] / 2, -vp[5] / 2, -vp[6] / 2, -vp[7] / 2 + 0.5f + oy);
    SetConstant(SHADOW_CONST_FAR_ROW2, vp[8], vp[9], vp[10], vp[11]);
    const float distance = m_map ? m_map->GetTerrainClientDistance() : 1.0f;
    // A distance times this factor, minus 99, is 0 at 99 percent of the covered range and 1 at its
    // end. For a range of 10000 the factor is 0.01: 9900 gives 0 and 10000 gives 1. An empty range
    // gives 0 instead of dividing by zero.
    const float fade = distance * hi > 0 ? 100.0f / (distance * hi) : 0.0f;
    SetConstant(SHADOW_CONST_FAR_FADE, fade, -99.0f, 0, 0);
}

void CShadow::Update(const ShadowView& view, const Coord3f& target) {
    CMapMarker marker("MapShadows");
    void* farTexture = m_window ? m_window->GetTexture() : nullptr;
    if (!m_dims[0] || !farTexture) {
        Bind(SHADOW_STAGE_FAR, m_white);
        Bind(SHADOW_STAGE_NEAR, m_white);
        return;
    }
    // While tile jobs run, the window is not moved and the constants from the last full update
    // stay in force. Its texture is bound only if it already has pages.
    if (m_tiles.InFlight()) {
        Bind(SHADOW_STAGE_FAR, m_window->HasPages() ? farTexture : m_white);
        return;
    }
    UpdateFarWindow(view);
    // The near map needs both device support and a setting of at least 2. It is drawn after the
    // far window has been placed and its constants set.
    if (DeviceHasShadowMaps() && s_shadowPref > 1) {
        UpdateNearShadowTexture(view, target);
        if (MapHooksGet().shadowBindPostTarget)
            MapHooksGet().shadowBindPostTarget(SHADOW_STAGE_NEAR, SHADOW_POST_TARGET_NEAR);
    } else {
        Bind(SHADOW_STAGE_NEAR, m_white);
    }
    const bool passFlag = MapHooksGet().shadowPassFlag && MapHooksGet().shadowPassFlag();
    if ((MapShadowMode() & 1) && !passFlag) {
        Coord3f centre = {0, 0, 0};
        // ShadowView holds no direction, so it is recovered from the eye to the average of the
        // four far corners.
        for (const Coord3f& c : view.farCorners) {
            centre.x += c.x * 0.25f;
            centre.y += c.y * 0.25f;
            centre.z += c.z * 0.25f;
        }
        const Coord3f viewDir =
            Unit({centre.x - view.eye.x, centre.y - view.eye.y, centre.z - view.eye.z}, {1, 0, 0});
        const Coord3f sun = SunDirection();
        // Goes 1500 units ahead of the eye, then 1500 back towards the sun. From an eye at the
        // origin looking along +X with the sun direction at +Z, the origin becomes (1500, 0,
        // -1500).
        const float origin[3] = {view.eye.x + 1500 * viewDir.x - 1500 * sun.x,
                                 view.eye.y + 1500 * viewDir.y - 1500 * sun.y,
                                 view.eye.z + 1500 * viewDir.z - 1500 * sun.z};
        const float direction[3] = {sun.x, sun.y, sun.z};
        if (MapHooksGet().shadowSetCasterRegion)
            MapHooksGet().shadowSetCasterRegion(origin, direction, 1800.0001f);
        // Depends on m_farRect, so it may only follow UpdateFarWindow.
        PreCombine(target);
    }
    // Bound last because UpdateNearShadowTexture clears both stages.
    Bind(SHADOW_STAGE_FAR, farTexture);
}

void CShadow::UpdateNearShadowTexture(const ShadowView& view, const Coord3f& target) {
    CMapMarker marker("UpdateNearShadowTexture");
    const MapHooks& hooks = MapHooksGet();
    // The near target may still be bound for reading from the previous update, and it is about to
    // be drawn into.
    Bind(SHADOW_STAGE_NEAR, nullptr);
    Bind(SHADOW_STAGE_FAR, nullptr);
    const unsigned cascades = s_shadowPref == 4 ? 2 : 1;
    const float size = static_cast<float>(m_nearSize);
    unsigned width = m_nearSize, height = m_nearSize;
    if (hooks.shadowPostTargetSize)
        hooks.shadowPostTargetSize(SHADOW_POST_TARGET_NEAR, &width, &height);
    const float W = static_cast<float>(std::max(width, 1u)), H = static_cast<float>(std::max(height, 1u));
    // fx and fy are the shares of the target that one cascade fills. A 1024 map in a 2048 x 1024
    // target gives 0.5 and 1.
    float fx = size / W, fy = size / H;
    // Two cascades lie side by side, so each may take at most half the width; a target too small
    // for that is asked to double its width.
    if (cascades == 2 && (fx > 0.5f || fy > 1.0f)) {
        SizeTargets(m_windowSize, 2 * m_nearSize, m_nearSize);
        fx = 0.5f;
        fy = 1.0f;
    } else if (fx > 1.0f || fy > 1.0f) {
        SizeTargets(m_windowSize, m_nearSize, m_nearSize);
        fx = fy = 1.0f;
    }
    if (hooks.shadowPostBegin)
        hooks.shadowPostBegin();
    if (hooks.shadowSetRenderTargets)
        hooks.shadowSetRenderTargets(SHADOW_POST_TARGET_NEAR, SHADOW_POST_TARGET_NEAR);
    if (hooks.shadowClear)
        hooks.shadowClear(false, 0, true);
    const Coord3f sun = SunDirection();
    // The bias grows as texels shrink: 1.75 for texels of 2.0 and 3.5 for texels of 1.0. It stays
    // set for both cascades and must go back to 0 at the end of the method.
    SetBias(0.000175f / m_nearTexel * 20000.0f);

    // Cascade 1: centred on the target, the sun looking through it.
    auto cascade = [&](const Coord3f& centre, float texel, float out[16]) {
        // Half the map's side in world units: 2.0 * 512 * 0.5 = 512 to each side of the centre.
        const float half = texel * size * 0.5f;
        // Steps half the depth range back towards the sun, which puts the centre at depth 0.5 and
        // covers 10000 units in front of it and behind it.
        const Coord3f eye = {centre.x - sun.x * NEAR_DEPTH * 0.5f, centre.y - sun.y * NEAR_DEPTH * 0.5f,
                             centre.z - sun.z * NEAR_DEPTH * 0.5f};
        ShadowOrthoViewProjection(eye, sun, Perpendicular(sun), -half, half, -half, half, 0.0f, NEAR_DEPTH, out);
    };
    float first[16];
    cascade(target, m_nearTexel, first);
    // Maps -1..1 to 0..fx across and, negated, to 0..fy down, so lookups stay in the first
    // cascade's part of the target. These rows and the viewport below must describe the same area.
    SetConstant(SHADOW_CONST_NEAR_ROW0, first[0] * fx / 2, first[1] * fx / 2, first[2] * fx / 2,
                first[3] * fx / 2 + fx / 2);
    SetConstant(SHADOW_CONST_NEAR_ROW1, first[4] * -fy / 2, first[5] * -fy / 2, first[6] * -fy / 2,
                first[7] * -fy / 2 + fy / 2);
    SetConstant(SHADOW_CONST_NEAR_ROW2, first[8], first[9], first[10], first[11]);
    SetConstant(SHADOW_CONST_NEAR_TEXEL, 1.0f / fx, 1.0f / fy, 1.0f / W, 1.0f / H);
    // The second value is three times the first, the same ratio as the texel sizes of the two
    // cascades.
    SetConstant(SHADOW_CONST_NEAR_FILTER, 0.0001125f * m_nearTexel, 3 * 0.0001125f * m_nearTexel, 0, 0);
    float second[16];
    if (cascades == 2) {
        // If the target coincides with the eye there is no direction; the zero fallback then
        // centres the second cascade on the target.
        const Coord3f away = Unit({target.x - view.eye.x, target.y - view.eye.y, target.z - view.eye.z}, {0, 0, 0});
        // With size 1024 and texel 1.0 the centre lies 1536 beyond the target and the half width
        // is 3 * 1024 / 2 = 1536. Where the view runs across the sunlight, the cascade reaches
        // from the target out to 3072, which is m_nearRange for setting 4.
        const Coord3f centre = {target.x + away.x * 1.5f * size, target.y + away.y * 1.5f * size,
                                target.z + away.z * 1.5f * size};
        cascade(centre, 3 * m_nearTexel, second);
        // Rows that map the first cascade's shadow coordinates into the second's.
        Matrix44 a, b, inverse = {}, product;
        std::memcpy(a.m, first, sizeof(a.m));
        std::memcpy(b.m, second, sizeof(b.m));
        // A matrix that cannot be inverted leaves a zero one, so the rows below reduce to their
        // constant offsets instead of holding undefined values.
        if (!MathMatrixInvert(&inverse, a))
            inverse = {};
        MathMatrixMultiply(&product, b, inverse);
        const float* rows = &product.m[0][0];
        // The offset of 3 * fx / 2 moves -1..1 to fx..2 * fx, the half next to the first cascade.
        // With fx at 0.5 that is 0.5 to 1, the area the second viewport covers.
        SetConstant(SHADOW_CONST_SECOND_ROW0, rows[0] * fx / 2, rows[1] * fx / 2, rows[2] * fx / 2,
                    rows[3] * fx / 2 + 3 * fx / 2);
        SetConstant(SHADOW_CONST_SECOND_ROW1, rows[4] * -fy / 2, rows[5] * -fy / 2, rows[6] * -fy / 2,
                    rows[7] * -fy / 2 + fy / 2);
        SetConstant(SHADOW_CONST_SECOND_ROW2, rows[8], rows[9], rows[10], rows[11]);
    }
    SetViewport(0, 1 - fy, fx, 1);
    if (hooks.shadowRenderCamera)
        hooks.shadowRenderCamera(m_cameras[0], first, 0);
    if (cascades == 2) {
        SetViewport(fx, 1 - fy, 2 * fx, 1);
        if (hooks.shadowRenderCamera)
            hooks.shadowRenderCamera(m_cameras[1], second, 0);
    }
    // The full viewport and, below, the zero bias are restored so that later drawing does not
    // inherit the cascade's state.
    SetViewport(0, 0, 1, 1);
    if (hooks.shadowPostEnd)
        hooks.shadowPostEnd();
    SetBias(0);
}

void CShadow::PreCombine(const Coord3f& target) {
    (void)target;
    CMapMarker marker("ShadowPreCombine");
    const MapHooks& hooks = MapHooksGet();
    if (hooks.shadowPostBegin)
        hooks.shadowPostBegin();
    if (DeviceHasShadowMaps() && hooks.shadowSetRenderTargets)
        hooks.shadowSetRenderTargets(SHADOW_POST_TARGET_COMBINE, NO_TARGET);
    unsigned width = 512, height = 512;
    if (hooks.shadowPostTargetSize)
        hooks.shadowPostTargetSize(SHADOW_POST_TARGET_COMBINE, &width, &height);
    // The share of the target's width to use, with at least 512 texels wanted: a near size of 1024
    // in a 2048 wide target gives 0.5. The viewport applies the same share to both axes.
    float e = static_cast<float>(std::max(512u, m_nearSize)) / static_cast<float>(std::max(width, 1u));
    if (e > 1) {
        SizeTargets(m_windowSize, m_nearSize, m_nearSize);
        e = 1;
    }
    SetViewport(0, 1 - e, e, 1);
    if (hooks.shadowClear)
        hooks.shadowClear(true, 0xFFFFFFFF, false);
    // Reads what ShadowPrefSet mirrored into the device, or the preference itself without the
    // hook. Above 2 the far view is not drawn and the target only receives the clear.
    const uint32_t mirrored = hooks.deviceGetMetric ? hooks.deviceGetMetric(14) : s_shadowPref;
    if (mirrored <= 2) {
        float vp[16];
        // Uses the rectangle UpdateFarWindow stored, so the view matches the window whose
        // constants were just set.
        FarViewProjection(m_farRect, vp);
        SetBias(0.000175f / m_nearTexel * 20000.0f);
        if (hooks.shadowRenderCamera)
            hooks.shadowRenderCamera(m_cameras[0], vp, 0x2018);
        SetBias(0);
    }
    if (hooks.shadowPostEnd)
        hooks.shadowPostEnd();
}

// ---- entries ---------------------------------------------------------------------

IMapModule* ShadowModuleCreate(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack) {
    (void)args;
    auto* module = MemNew<CShadow>(MemCategoryGetMap(), map);
    // A null pack is allowed and gives a module without a shadow.
    if (pack && !module->Load(pack)) {
        module->Release();
        return nullptr;
    }
    return module;
}

void ShadowModuleRelease(IMapModule* module) {
    // The cast is unchecked, so the module must be one that ShadowModuleCreate returned.
    if (module)
        static_cast<CShadow*>(module)->Release();
}

// Replaces the path's extension with the shadow file's. The result is cut to fit and always
// terminated, so chars must be at least 1. A null path yields the extension alone.
void ShadowFileName(const char16_t* mapPath, char16_t* out, unsigned chars) {
    size_t length = 0;
    while (mapPath && mapPath[length])
        ++length;
    size_t stem = length;
    // Searches backwards for the last dot and stops at a separator, so a dot in a folder name is
    // ignored: in "maps.v2/town" nothing is cut. The test before the decrement lets index 0 be
    // visited without the unsigned counter wrapping inside the loop.
    for (size_t i = length; i-- > 0;) {
        if (mapPath[i] == u'/' || mapPath[i] == u'\\')
            break;
        if (mapPath[i] == u'.') {
            stem = i;
            break;
        }
    }
    size_t n = 0;
    // One character is kept free for the terminator here and in the loop below.
    for (size_t i = 0; i < stem && n + 1 < chars; ++i)
        out[n++] = mapPath[i];
    for (const char16_t* e = MAP_SHADOW_FILE_EXTENSION; *e && n + 1 < chars; ++e)
        out[n++] = *e;
    out[n] = 0;
}

// Moves the shadow out of the source pack into a side file next to the map and leaves a chunk with
// its name in the destination, which CShadow::Load follows. Returns false only for map type 2; a
// map without a shadow and a failed write both return true.
bool ShadowStripChunk(const uint32_t* stripState, IPackFile* source, IPackFile* destination) {
    const auto* state = reinterpret_cast<const MapStripState*>(stripState);
    if (state->mapType == 2)
        return false;
    const auto* shadow = static_cast<const PackMapShadow*>(
        MapLockChunk(source, MAP_CHUNK_SHAD, MAP_SHAD_VERSION, sizeof(PackMapShadow)));
    if (!shadow)
        return true;
    TArray<uint8_t> bytes;
    const bool made = MapShadowWriteFile(*shadow, &bytes);
    char16_t name[520];
    ShadowFileName(state->mapPath, name, sizeof(name) / sizeof(name[0]));
    bool written = false;
    if (made) {
        unsigned error = 0;
        if (CFileHandle* file = FileOpenHandle(name, FILE_OPEN_FLAG_WRITE, &error)) {
            FileWrite(file, bytes.begin(), bytes.Count(), 0);
            FileHandleRelease(file);
            written = FileExistsEx(name);
        }
    }
    if (written) {
        // The struct points at the local name buffer, so it is good only until WriteChunk returns.
        // The dimensions come from the source chunk, which is why that is unlocked last.
        const PackMapShadowExt ext = {name, {shadow->shadowDims[0], shadow->shadowDims[1]}};
        destination->WriteChunk(MAP_CHUNK_SHEX, MAP_SHEX_VERSION, PACK_MAP_SHADOW_EXT, &ext);
    } else {
        // No chunk is written in this case, so the destination never names a side file that is not
        // there.
        LogPrintfA(LOG_ERROR, "shadow: could not write %S; the stripped map has no shadow", name);
    }
    source->UnlockChunk(MAP_CHUNK_SHAD);
    return true;
}
