/*
 * Holds a map's modules in a table indexed by module id and drives them from the camera. Update
 * stores the view, publishes it through the hooks and calls Advance, which steps the modules
 * present in a fixed order: the environment runs before the water, lights and cube maps that read
 * its state. The flags word links the frames, marking whether the map has advanced yet and whether
 * the opening camera positions were compared. Queries go to the module concerned and fall back to
 * a neutral value when it is absent. The table has to be sized with SetModuleCount before
 * SetModule can fill it.
 */
#include "Engine/Map/Map.h"

#include <atomic>
#include <cmath>
#include <limits>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Math.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Area/AreaContext.h"
#include "Engine/Map/Audio/MapAudioManager.h"
#include "Engine/Map/Block/Block.h"
#include "Engine/Map/CubeMap/CubeMap.h"
#include "Engine/Map/Decal/MapDecalModule.h"
#include "Engine/Map/Env/EnvData.h"
#include "Engine/Map/Env/EnvTargets.h"
#include "Engine/Map/Light/LightModule.h"
#include "Engine/Map/Prop/PropContext.h"
#include "Engine/Map/MapDebug.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/MapParams.h"
#include "Engine/Map/MapPrefs.h"
#include "Engine/Map/Shadow/Shadow.h"
#include "Engine/Map/MapQueries.h"
#include "Engine/Map/River/RiRiver.h"
#include "Engine/Map/Water/Water.h"

namespace {

// Relaxed order is enough, since the scale is a lone value that publishes no other data between
// threads.
std::atomic<float> s_globalScale{1.0f};

constexpr int DENSITY_MIN = 4;
constexpr int DENSITY_MAX = 20;

}  // namespace

void MapSetGlobalScale(float scale) { s_globalScale.store(scale, std::memory_order_relaxed); }

float MapGetGlobalScale() { return s_globalScale.load(std::memory_order_relaxed); }

CMap::CMap(const char16_t* name, const Matrix43& transform, unsigned mapType, unsigned project)
    : m_name(StrDup(name ? name : u"")), m_mapType(mapType), m_project(project), m_transform(transform),
      m_inverse(transform) {
    ASSERT(mapType < MAP_TYPES);
    // m_inverse starts as a copy of the transform and is inverted in place, so the two agree only
    // as long as both are changed together.
    m_inverse.Invert();
    SetDetail(MapGetEnvironmentDetail());
    // Undrawn maps keep no file names of environment or lighting data.
    if (m_mapType != 2)
        MapFileNamePoolAddRef();
}

CMap::~CMap() {
    // Runs while the modules still exist; they are destroyed next, and the table that held them is
    // freed last.
    ReleaseGraphics();
    if (m_modules) {
        MapModulesDestroy(m_mapType, m_moduleCount, m_modules);
        MemFree(m_modules, __FILE__, __LINE__);
    }
    // Gives back the reference the constructor took, under the same map type test so the counts
    // balance, and only after the modules are gone.
    if (m_mapType != 2)
        MapFileNamePoolRelease();
    MemFree(m_name, __FILE__, __LINE__);
}

// Reads the rotation about z from the first column of the transform. With m[0][0] = 0 and m[1][0]
// = -1 the angle is -pi/2, which gives 3. An angle that is no quarter turn within 1e-4, such as 45
// degrees, gives 0 just like no rotation.
unsigned CMap::GetQuarterTurns() const {
    const float angle = std::atan2(m_transform.m[1][0], m_transform.m[0][0]);
    constexpr float HALF_PI = 1.5707963f;
    if (std::fabs(angle - HALF_PI) < 1e-4f)
        return 1;
    // A half turn may come out of atan2 as +pi or -pi depending on the sign of a zero, so the sign
    // is dropped.
    if (std::fabs(std::fabs(angle) - 2 * HALF_PI) < 1e-4f)
        return 2;
    if (std::fabs(angle + HALF_PI) < 1e-4f)
        return 3;
    return 0;
}

// The entry may be null for an id inside the table, which is why callers here test HasModule
// first.
IMapModule* CMap::GetModule(uint32_t id) const {
    ASSERTMSG(id < m_moduleCount, "index < m_count");
    return m_modules[id];
}

void CMap::SetModule(uint32_t id, IMapModule* module) {
    ASSERTMSG(id < m_moduleCount, "index < m_count");
    m_modules[id] = module;
}

// Takes the highest id, not a count: 5 makes six slots. The table only grows, so a smaller id
// leaves it as it is, and modules already registered keep their ids.
void CMap::SetModuleCount(uint32_t maxId) {
    const unsigned count = maxId + 1;
    if (count <= m_moduleCount)
        return;
    auto* table = static_cast<IMapModule**>(
        MemAlloc(1, count * sizeof(IMapModule*), 0, true, __FILE__, __LINE__, MemCategoryGetMapAssets()));
    // Only the old entries are copied. The loops over the table take a non-null slot for a module,
    // so the added slots must be null from the allocation.
    for (unsigned i = 0; i < m_moduleCount; ++i)
        table[i] = m_modules[i];
    MemFree(m_modules, __FILE__, __LINE__);
    m_modules = table;
    m_moduleCount = count;
}

// The position is required; target and up may be null when the caller does not want them.
void CMap::GetView(Coord3f* position, Coord3f* target, Coord3f* up) const {
    ASSERT(position);
    *position = m_position;
    if (target)
        *target = m_target;
    if (up)
        *up = m_up;
}

void CMap::SetView(const Coord3f& position, const Coord3f& target, const Coord3f& up) {
    m_position = position;
    m_target = target;
    m_up = up;
}

MapViewRecord CMap::MakeViewRecord(uint32_t flags) const {
    MapViewRecord view = {};
    Coord3f d = {m_target.x - m_position.x, m_target.y - m_position.y, m_target.z - m_position.z};
    const float lengthSq = d.x * d.x + d.y * d.y + d.z * d.z;
    // The limit is on the squared length, so it stands for a distance of 1e-6. A target on top of
    // the camera gives a zero direction instead of a division by zero. A target at offset (0, 3,
    // 4) has squared length 25 and gives (0, 0.6, 0.8).
    if (lengthSq >= 1e-12f) {
        const float scale = 1.0f / std::sqrt(lengthSq);
        d = {d.x * scale, d.y * scale, d.z * scale};
    } else {
        d = {0, 0, 0};
    }
    // Position, direction and up lie one after another, three floats each, which is what the
    // offsets 3 and 6 in the loop pick out.
    const float values[] = {m_position.x, m_position.y, m_position.z, d.x, d.y, d.z, m_up.x, m_up.y, m_up.z};
    for (unsigned i = 0; i < 3; ++i) {
        view.position[i] = values[i];
        view.direction[i] = values[3 + i];
        view.up[i] = values[6 + i];
    }
    // Measured at the camera, since the environment's limit depends on height.
    view.viewDistance = GetViewDistance(m_position);
    view.flags = flags;
    return view;
}

// Also replaces the stored view, so queries that read the camera afterwards see this one. Modules
// are called in the order of their ids.
void CMap::PrepareModules(const Coord3f& position, const Coord3f& target, const Coord3f& up, bool flag) {
    SetView(position, target, up);
    const MapViewRecord view = MakeViewRecord(flag ? 1 : 0);
    for (unsigned id = 0; id < m_moduleCount; ++id)
        if (m_modules[id])
            m_modules[id]->PrepareFrame(view);
}

void CMap::PrepareModulesForQuery(const Coord3f& position, const Coord3f& target, const Coord3f& up) {
    SetView(position, target, up);
    const MapViewRecord view = MakeViewRecord(0);
    // The same record is passed for both views.
    for (unsigned id = 0; id < m_moduleCount; ++id)
        if (m_modules[id])
            m_modules[id]->PrepareQuery(view, view);
}

// Works from the stored view, so SetView must have run for this frame. The order matters where one
// module reads another: the environment is updated before its water state and time of day are
// handed on.
void CMap::Advance(float elapsed) {
    // Modules absent from this map (or from this build) are skipped: a map
    // type or a partial load may lack any of them.
    if (m_project == 0 && HasModule(MAP_MODULE_AREA)) {
        CMapMarker marker("MapAreas");
        static_cast<CAreaContext*>(GetModule(MAP_MODULE_AREA))->Advance(elapsed);
    }
    Coord3f direction = {m_target.x - m_position.x, m_target.y - m_position.y, m_target.z - m_position.z};
    // Normalize fails when camera and target coincide; the modules then get a zero direction, as
    // in MakeViewRecord.
    if (!direction.Normalize(1e-6f))
        direction = {0, 0, 0};
    // Tools and tests may register stand-ins under the audio module's id.
    if (auto* audio = HasModule(MAP_MODULE_AUDIO) ? dynamic_cast<MapAudioManager*>(GetModule(MAP_MODULE_AUDIO))
                                                  : nullptr) {
        CMapMarker marker("MapAudio");
        audio->Advance(elapsed, m_position, direction, m_up, 0.333f * GetViewDistance(m_position), m_target);
    }
    if (HasModule(MAP_MODULE_BLOCK)) {
        CMapMarker marker("MapBlock");
        static_cast<CBlockContext*>(GetModule(MAP_MODULE_BLOCK))->UpdateFocus(m_target);
    }
    if (auto* decals = HasModule(MAP_MODULE_DECAL) ? dynamic_cast<CDecalModule*>(GetModule(MAP_MODULE_DECAL))
                                                   : nullptr) {
        CMapMarker marker("MapDecal");
        // Half the view distance, but at least 6144, a floor that applies up to a view distance of
        // 12288: 10000 gives 6144, while 20000 gives 10000.
        decals->Update(elapsed, m_position, std::fmax(GetViewDistance(m_position) * 0.5f, 6144.0f));
    }
    // Kept for the rest of the function, because the water, the lights and the cube maps read from
    // it below.
    auto* environment = HasModule(MAP_MODULE_ENVIRONMENT)
                            ? static_cast<IMapEnvironment*>(GetModule(MAP_MODULE_ENVIRONMENT))
                            : nullptr;
    if (environment) {
        CMapMarker marker("MapEnvironment");
        environment->UpdateFrame(elapsed, m_position, direction, m_target);
    }
    // A registry may hold another module under the water's id (tools and
    // tests register stand-ins): only the sea itself advances here.
    if (auto* water = HasModule(MAP_MODULE_WATER) ? dynamic_cast<CWater*>(GetModule(MAP_MODULE_WATER)) : nullptr) {
        CMapMarker marker("MapWaterAdvance");
        // Stays zeroed when there is no environment or it has no water state; the sea still
        // advances with that.
        WaterSettings settings = {};
        if (const EnvWaterTarget* state = environment ? environment->GetWaterState() : nullptr) {
            const EnvWaterTarget& target = *state;
            // The environment resolves the under-water records for z > 0.
            water->SetMaterialFromEnvironment(target.Water().material, !(m_position.z > 0));
            water->SetReflectionParams(target.Reflection());
            settings = WaterSettingsFromEnv(target.Water());
        }
        water->Advance(elapsed, m_position, direction, settings);
    }
    // The lights blend their day and night groups by the environment's time
    // of day (day without an environment); the module sets its own marker.
    if (auto* lights = HasModule(MAP_MODULE_LIGHT) ? dynamic_cast<CLightModule*>(GetModule(MAP_MODULE_LIGHT)) : nullptr) {
        // The cast gives null for a missing environment and also for an IMapEnvironment that is
        // not an EnvContext, so both cases count as full day.
        const auto* context = dynamic_cast<const EnvContext*>(environment);
        lights->Update(m_target, elapsed, context ? context->TimeOfDay() : 1.0f);
    }
    // The far shadow's window follows the view out to the terrain's draw
    // distance; the module sets its own marker.
    if (auto* shadow = HasModule(MAP_MODULE_SHADOW) ? dynamic_cast<CShadow*>(GetModule(MAP_MODULE_SHADOW)) : nullptr)
        shadow->Update(ShadowViewMake(m_position, direction, m_up, GetTerrainClientDistance(), SHADOW_VIEW_FIELD,
                                      SHADOW_VIEW_ASPECT),
                       m_target);
    // The props come within the view distance of the camera.
    if (auto* props = HasModule(MAP_MODULE_PROP) ? dynamic_cast<MapPropContext*>(GetModule(MAP_MODULE_PROP)) : nullptr) {
        CMapMarker marker("MapPropAdvance");
        props->Update(elapsed, m_position, GetMapRect(), GetViewDistance(m_position), 0);
    }
    if (HasModule(MAP_MODULE_TERRAIN_CLIENT)) {
        CMapMarker marker("MapTrnUpdate");
        // The static_cast checks nothing, so whatever is registered under this id has to implement
        // IMapTerrainClient. The view is set before the step that uses it.
        auto* client = static_cast<IMapTerrainClient*>(GetModule(MAP_MODULE_TERRAIN_CLIENT));
        client->UpdateView(m_position, m_target, true);
        client->Advance(elapsed);
    }
    // The reflection cube follows the camera and the time of day (day
    // without an environment); the module sets its own marker.
    if (auto* cubeMaps = HasModule(MAP_MODULE_CUBEMAP) ? dynamic_cast<CCubeMapManager*>(GetModule(MAP_MODULE_CUBEMAP))
                                                       : nullptr) {
        const auto* context = dynamic_cast<const EnvContext*>(environment);
        cubeMaps->Update(m_position, CUBE_MAP_SEARCH_RADIUS, elapsed, context ? context->TimeOfDay() : 1.0f);
    }
    if (auto* rivers = HasModule(MAP_MODULE_RIVER) ? dynamic_cast<CRiverModule*>(GetModule(MAP_MODULE_RIVER))
                                                   : nullptr) {
        CMapMarker marker("MapRiverAdvance");
        rivers->Update(elapsed);
    }
    if (HasModule(MAP_MODULE_ZONE)) {
        CMapMarker marker("MapZoneAdvance");
        // Flag 2 marks the first advance after creation, UpdateRestart or ReapplyStates. It can be
        // seen here because Update sets FLAG_ADVANCED only after Advance returns.
        MapViewRecord record = MakeViewRecord(m_flags & FLAG_ADVANCED ? 0 : 2);
        static_cast<IMapZone*>(GetModule(MAP_MODULE_ZONE))->Advance(record, elapsed);
    }
}

// Does its work on two calls: the first records the camera position and arms the check, the second
// compares against it and disarms. Later calls return early, and since UpdateRestart leaves both
// position flags alone, a restart does not repeat the check.
void CMap::CheckFramePosition() {
    if (!(m_flags & FLAG_POSITION_RECORDED)) {
        if (MapHooksGet().deviceFinish)
            MapHooksGet().deviceFinish();
        m_firstPosition = m_position;
        m_flags |= FLAG_POSITION_RECORDED | FLAG_POSITION_CHECK;
        return;
    }
    if (!(m_flags & FLAG_POSITION_CHECK))
        return;
    const float dx = m_position.x - m_firstPosition.x;
    const float dy = m_position.y - m_firstPosition.y;
    const float dz = m_position.z - m_firstPosition.z;
    // Compared as squares, which saves the root. The result is only a log line; the view is used
    // as given.
    if (dx * dx + dy * dy + dz * dz > POSITION_CHECK_DISTANCE_SQ)
        LogPrintf(2, u"First and second frame positions reported to map are more than 50 feet apart.");
    m_flags &= ~FLAG_POSITION_CHECK;
}

void CMap::Update(float elapsed, const Coord3f& position, const Coord3f& target, const Coord3f& up) {
    CMapMarker marker("MapUpdate");
    SetView(position, target, up);
    const MapViewRecord view = MakeViewRecord(0);
    const MapHooks& hooks = MapHooksGet();
    // The hooks get the view and the environment value before the modules advance, so the
    // environment value is the one left by the previous frame.
    if (hooks.publishView)
        hooks.publishView(view.position, view.direction);
    if (HasModule(MAP_MODULE_ENVIRONMENT) && hooks.publishEnvironmentValue)
        hooks.publishEnvironmentValue(GetEnvironmentValue());
    // Read before the flag is set below. A first frame of 0.05 seconds advances the modules by
    // 10.05, so fades and blends do not play out on screen.
    const bool first = !(m_flags & FLAG_ADVANCED);
    // A first update lets time-driven modules settle at once.
    Advance(first ? elapsed + 10.0f : elapsed);
    CheckFramePosition();
    // Must follow Advance, whose zone step tests this flag to recognise a first frame.
    m_flags |= FLAG_ADVANCED;
    MapDebugUpdate(this, position, target, up);
}

// Makes this update count as a first one again, with the 10 extra seconds and the zone's
// first-frame flag, for example after the camera has jumped.
void CMap::UpdateRestart(float elapsed, const Coord3f& position, const Coord3f& target, const Coord3f& up) {
    m_flags &= ~FLAG_ADVANCED;
    Update(elapsed, position, target, up);
}

void CMap::ReapplyStates() {
    // Lights take their stored parameters, audio regions their stored
    // states, then decals are shown and hidden as the map file had them.
    if (auto* lights = HasModule(MAP_MODULE_LIGHT) ? dynamic_cast<CLightModule*>(GetModule(MAP_MODULE_LIGHT)) : nullptr)
        lights->ReapplyParams();
    if (auto* audio = HasModule(MAP_MODULE_AUDIO) ? dynamic_cast<MapAudioManager*>(GetModule(MAP_MODULE_AUDIO)) : nullptr)
        audio->ReapplyRegionStates();
    if (auto* decals = HasModule(MAP_MODULE_DECAL) ? dynamic_cast<CDecalModule*>(GetModule(MAP_MODULE_DECAL)) : nullptr)
        decals->Reset();
    // The next Update then counts as a first one, and the extra time lets the reapplied states
    // settle.
    m_flags &= ~FLAG_ADVANCED;
}

// The plain mean over the modules present: 1.0 and 0.5 give 0.75. Each call also advances the
// model system through its hook, so polling the progress is not free of side effects.
float CMap::GetLoadProgress() {
    if (MapHooksGet().modelSystemAdvance)
        MapHooksGet().modelSystemAdvance();
    float sum = 0;
    unsigned count = 0;
    for (unsigned id = 0; id < m_moduleCount; ++id) {
        if (m_modules[id]) {
            sum += m_modules[id]->GetLoadProgress();
            ++count;
        }
    }
    // With no modules the result is not a number, and every ordered comparison with it is false; a
    // caller waiting for progress >= 1 would never see it.
    return count ? sum / static_cast<float>(count) : std::numeric_limits<float>::quiet_NaN();
}

// Without the params module the rectangle is all zeros.
MapRect CMap::GetMapRect() const {
    return HasModule(MAP_MODULE_PARAMS) ? static_cast<CMapParams*>(GetModule(MAP_MODULE_PARAMS))->GetMapRect()
                                        : MapRect{};
}

MapRect CMap::GetMapRectLocal() const {
    return HasModule(MAP_MODULE_PARAMS) ? static_cast<CMapParams*>(GetModule(MAP_MODULE_PARAMS))->GetMapRectLocal()
                                        : MapRect{};
}

uint32_t CMap::GetParamsFlags() const {
    return HasModule(MAP_MODULE_PARAMS) ? static_cast<CMapParams*>(GetModule(MAP_MODULE_PARAMS))->GetParamsFlags()
                                        : 0;
}

const uint8_t* CMap::GetParamsGuid() const {
    // Static, so the pointer returned without a params module stays valid and can be read for 16
    // bytes.
    static constexpr uint8_t NO_GUID[16] = {};
    return HasModule(MAP_MODULE_PARAMS) ? static_cast<CMapParams*>(GetModule(MAP_MODULE_PARAMS))->GetParamsGuid()
                                        : NO_GUID;
}

bool CMap::GetTerrainHeight(const Coord3f& point, float* height) const {
    *height = 0;
    if (!HasModule(MAP_MODULE_TERRAIN))
        return false;
    return static_cast<const IMapTerrain*>(GetModule(MAP_MODULE_TERRAIN))->GetHeightAtPoint(point, height);
}

// Pulls the point to at least 1 unit inside the map's edges before asking the terrain, so points
// beyond the border get the height near it. On a map from 0 to 1000, x = 1200 is sampled at 999; z
// is passed on unchanged.
bool CMap::GetClampedTerrainHeight(const Coord3f& point, float* height) const {
    const MapRect rect = GetMapRect();
    const Coord3f clamped = {std::fmin(std::fmax(point.x, rect.x0 + 1.0f), rect.x1 - 1.0f),
                             std::fmin(std::fmax(point.y, rect.y0 + 1.0f), rect.y1 - 1.0f), point.z};
    return GetTerrainHeight(clamped, height);
}

void CMap::NotifyListenerA(uintptr_t a, uintptr_t b, uintptr_t c) {
    if (m_listener)
        m_listener->OnMapNotifyA(a, b, c);
}

void CMap::NotifyListenerB(uintptr_t a, uintptr_t b, uintptr_t c) {
    if (m_listener)
        m_listener->OnMapNotifyB(a, b, c);
}

// The nearer of the environment's and the terrain's limits, times the detail scale: 8000 and 6000
// at a scale of 0.5 give 3000.
float CMap::GetViewDistance(const Coord3f& point) const {
    float distance = std::numeric_limits<float>::max();
    bool limited = false;
    if (HasModule(MAP_MODULE_ENVIRONMENT)) {
        distance = static_cast<IMapEnvironment*>(GetModule(MAP_MODULE_ENVIRONMENT))->GetViewDistance(point.z);
        limited = true;
    }
    if (HasModule(MAP_MODULE_TERRAIN_CLIENT)) {
        // Asked only when the terrain client exists; its fallback of 1.0 would otherwise pull the
        // minimum down to 1.
        distance = std::fmin(distance, GetTerrainClientDistance());
        limited = true;
    }
    // With neither module the largest float is returned unscaled, as a scale above 1 would
    // overflow it to infinity.
    return limited ? distance * m_detailScale : distance;
}

// Without a collide module this is a miss and hit is not written.
bool CMap::CollideQuery(const Coord3f& start, const Coord3f& end, uint32_t mask, MapCollideHit* hit) const {
    return HasModule(MAP_MODULE_COLLIDE) &&
           static_cast<IMapCollide*>(GetModule(MAP_MODULE_COLLIDE))->SegmentQuery(start, end, mask, hit);
}

bool CMap::CollideRayQuery(const Coord3f& start, const Coord3f& end, Coord3f* point) const {
    ASSERT(point);
    MapCollideHit hit = {};
    // All mask bits are set, so no kind of surface is filtered out by the mask. On a miss the
    // caller's point keeps its value.
    if (!CollideQuery(start, end, ~0u, &hit))
        return false;
    *point = hit.position;
    return true;
}

float CMap::GetTerrainClientDistance() const {
    return HasModule(MAP_MODULE_TERRAIN_CLIENT)
               ? static_cast<IMapTerrainClient*>(GetModule(MAP_MODULE_TERRAIN_CLIENT))->GetViewDistance()
               : 1.0f;
}

float CMap::GetEnvironmentValue() const {
    return HasModule(MAP_MODULE_ENVIRONMENT)
               ? static_cast<IMapEnvironment*>(GetModule(MAP_MODULE_ENVIRONMENT))->GetEnvironmentValue()
               : 0.0f;
}

float CMap::GetDecalValue() const {
    return HasModule(MAP_MODULE_DECAL) ? static_cast<IMapDecal*>(GetModule(MAP_MODULE_DECAL))->GetDecalValue() : 0.0f;
}

void* CMap::GetDecalManager() const {
    auto* decals = HasModule(MAP_MODULE_DECAL) ? dynamic_cast<CDecalModule*>(GetModule(MAP_MODULE_DECAL)) : nullptr;
    return decals ? decals->GetManager() : nullptr;
}

float CMap::GetShadowValue() const {
    return HasModule(MAP_MODULE_SHADOW) ? static_cast<IMapShadow*>(GetModule(MAP_MODULE_SHADOW))->GetShadowValue()
                                        : 0.0f;
}

// Only these five modules are told to refresh their settings; the others are left as they are.
void CMap::RefreshGraphics() {
    for (const uint32_t id :
         {MAP_MODULE_TERRAIN_CLIENT, MAP_MODULE_DECAL, MAP_MODULE_PROP, MAP_MODULE_ZONE, MAP_MODULE_SHADOW})
        if (HasModule(id))
            GetModule(id)->RefreshSettings();
}

void CMap::ForwardToModule8(uintptr_t a, uintptr_t b) {
    if (HasModule(MAP_MODULE_8))
        static_cast<IMapModule8*>(GetModule(MAP_MODULE_8))->Forward(a, b);
}

void CMap::SetDensity(int density) {
    // Clamped to 4..20 while still signed, so -1 becomes 4 instead of wrapping to a huge unsigned
    // value, and 25 becomes 20. The value is kept even when neither module is there to take it.
    m_density = static_cast<unsigned>(density < DENSITY_MIN ? DENSITY_MIN : density > DENSITY_MAX ? DENSITY_MAX : density);
    for (const uint32_t id : {MAP_MODULE_PROP, MAP_MODULE_ZONE})
        if (HasModule(id))
            static_cast<IMapDensityModule*>(GetModule(id))->SetDensity(m_density);
}

// Raises the terrain client's lowest budget level to 1 until EndTerrainBoost puts it back to 0.
// The flag is set even without a terrain client.
void CMap::BeginTerrainBoost() {
    m_flags |= FLAG_TERRAIN_BOOST;
    if (HasModule(MAP_MODULE_TERRAIN_CLIENT))
        static_cast<IMapTerrainClient*>(GetModule(MAP_MODULE_TERRAIN_CLIENT))->SetMinBudgetLevel(1);
}

void CMap::EndTerrainBoost() {
    m_flags &= ~FLAG_TERRAIN_BOOST;
    if (HasModule(MAP_MODULE_TERRAIN_CLIENT)) {
        auto* client = static_cast<IMapTerrainClient*>(GetModule(MAP_MODULE_TERRAIN_CLIENT));
        client->SetMinBudgetLevel(0);
        // Ending the boost also turns the client's updates on, which BeginTerrainBoost has no
        // counterpart for.
        client->EnableUpdates();
    }
}

// The constructor duplicates the name, so the caller keeps its own string. The map comes from
// MemNew and has to be released through MapDestroy.
CMap* MapCreate(const char16_t* name, const Matrix43& transform, unsigned mapType, unsigned project) {
    return MemNew<CMap>(MemCategoryGetMapAssets(), name, transform, mapType, project);
}

void MapDestroy(CMap* map) { MemDelete(map); }
