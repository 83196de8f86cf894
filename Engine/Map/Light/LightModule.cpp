// The Light map module.

#include "Engine/Map/Light/LightModule.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapHooks.h"
#include "Services/Packfile/Packfile.h"

namespace {

// Indexed by the light capability level, in world units around the target.
constexpr float QUERY_RADII[] = {15360.0f, 3072.0f, 9216.0f, 15360.0f, 15360.0f};

// Copies bytewise, so p may point into a packed record without regard to alignment.
Coord3f ModuleLoad3(const float* p) {
    Coord3f v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

// Makes a light of a record and hands it to the module; false when it was left out.
template <class Light, class Record, class Init>
void ImportLight(CLightModule* module, const Record& record, bool storeParams, const char* kind, Init init) {
    auto* light = MemNew<Light>(MemCategoryGetMap());
    // Until AddLight is called the light belongs to this function, so a failed init deletes it
    // here.
    if (!init(light)) {
        LogPrintfA(LOG_ERROR, "lght: %s light %llu left out", kind, static_cast<unsigned long long>(record.guid));
        MemDelete(light);
        return;
    }
    // Must come before AddLight, which chooses by this id between a box of the map's own
    // broadphase and a new one.
    light->SetBroadId(record.broadId);
    // AddLight takes the light over whatever the result. On failure it has already deleted it, so
    // only the record may be used for the message.
    if (!module->AddLight(light, storeParams))
        LogPrintfA(LOG_ERROR, "lght: %s light %llu left out (id %u)", kind,
                   static_cast<unsigned long long>(record.guid), static_cast<unsigned>(record.broadId));
}

}  // namespace

// A map's lights run their curves on a clock that starts with the map: what
// the lights of the maps before it ran up would set where every flicker is.
CLightModule::CLightModule(CMap* map) : m_map(map), m_params(8), m_leavingLights(64) { LightSetTime(0); }

CLightModule::~CLightModule() {
    DestroyLights();
    m_broadphase.Destroy();
}

// Levels beyond the table fall back to the radius of level 0.
float CLightModule::QueryRadius(unsigned level) { return QUERY_RADII[level < 5 ? level : 0]; }

// m_lights owns the lights; m_active, m_leavingLights and m_byGuid hold plain pointers to the same
// objects. They have to be emptied together or they would dangle.
void CLightModule::DestroyLights() {
    for (LiInt* light : m_lights) {
        light->Release();
        MemDelete(light);
    }
    m_lights.Free();
    m_active.Free();
    m_leavingLights.Clear();
    m_byGuid.Clear();
    m_params.Clear();
    ASSERTMSG(m_params.Count() == 0, "m_count == 0");
}

// Takes ownership of the light: on false it has been deleted and the caller must not touch it
// again.
bool CLightModule::AddLight(LiInt* light, bool storeParams) {
    // Lets lights be added to a module that never imported a chunk.
    if (!m_broadphase.IsInitialized())
        m_broadphase.Init(0, nullptr, 0, this);
    const uint64_t guid = light->GetGuid();
    // A GUID already present refuses the new light and keeps the old one.
    bool placed = !m_byGuid.Get(guid);
    if (placed) {
        // A non-zero id names a box that should already exist, and the light is placed on it. With
        // id 0 the light is entered as a new item, and an id still 0 afterwards means that failed.
        if (light->GetBroadId()) {
            placed = m_broadphase.PlaceItem(light, light->GetBroadId());
        } else {
            m_broadphase.UpdateItem(light);
            placed = light->GetBroadId() != 0;
        }
    }
    if (!placed) {
        MemDelete(light);
        return false;
    }
    m_byGuid.Add(guid, light);
    m_lights.Add(light);
    // These are the values ReapplyParams later puts back.
    if (storeParams) {
        LightParams params;
        light->GetParams(&params);
        m_params.Add(guid, params);
    }
    // Without this a light added near a resting target would stay out of m_active until the target
    // moved far enough.
    m_flags |= FLAG_REQUERY;
    return true;
}

// Replaces whatever lights the module had. False means there was no chunk to read; the module is
// then empty but still has a working broadphase.
bool CLightModule::Import(IPackFile* pack) {
    DestroyLights();
    const auto* chunk =
        pack ? static_cast<const PackMapLights*>(MapLockChunk(pack, MAP_CHUNK_LGHT, MAP_LGHT_VERSION, sizeof(PackMapLights)))
             : nullptr;
    if (!chunk) {
        if (!m_broadphase.IsInitialized())
            m_broadphase.Init(0, nullptr, 0, this);
        return false;
    }
    // The broadphase is rebuilt from the chunk's serialized block before any light is made,
    // because the records' broadIds refer to the boxes in it.
    m_broadphase.Destroy();
    m_broadphase.Init(chunk->broadPhase.broadphaseDataCount, chunk->broadPhase.broadphaseData, chunk->maxBroadId, this);
    m_broadphase.BeginPlacing();
    // Without a map the lights keep their positions as stored, through an identity transform.
    const Matrix43& placement = m_map ? m_map->GetTransform() : [] {
        static Matrix43 identity;
        identity.SetIdentity();
        return identity;
    }();
    for (uint32_t i = 0; i < chunk->pointLightCount; ++i) {
        const PackMapPointLightgroups& record = chunk->pointLights[i];
        ImportLight<CMapPointLight>(this, record, true, "point", [&](CMapPointLight* light) {
            // With an unexpected group count lights[0] is not read, and InitPoint gets a default
            // position instead.
            if (record.lightCount != MAP_LIGHT_GROUPS)
                return light->InitPoint(record, {});
            PackMapLight day;
            std::memcpy(&day, &record.lights[0], sizeof(day));
            return light->InitPoint(record, MathTransformPoint(placement, ModuleLoad3(day.position)));
        });
    }
    for (uint32_t i = 0; i < chunk->portalLightCount; ++i) {
        const PackMapPortalLight& record = chunk->portalLights[i];
        // Portal lights are imported without stored parameters, so ReapplyParams passes over them.
        ImportLight<CMapPortalLight>(this, record, false, "portal",
                                     [&](CMapPortalLight* light) { return light->InitPortal(record, placement); });
    }
    for (uint32_t i = 0; i < chunk->spotLightCount; ++i) {
        const PackMapSpotLightgroups& record = chunk->spotLights[i];
        ImportLight<CMapSpotLight>(this, record, true, "spot",
                                   [&](CMapSpotLight* light) { return light->InitSpot(record, placement); });
    }
    for (uint32_t i = 0; i < chunk->volumeLightCount; ++i) {
        const PackMapVolumeLight& record = chunk->volumeLights[i];
        ImportLight<CMapVolumeLight>(this, record, true, "volume", [&](CMapVolumeLight* light) {
            const Coord3f position = MathTransformPoint(placement, ModuleLoad3(record.position));
            // Extents turn with the map but don't move with it, hence the vector transform. A
            // quarter turn about z makes (10, 4, 2) into (-4, 10, 2); the absolute values restore
            // a valid size of (4, 10, 2).
            const Coord3f turned = MathTransformVector(placement, ModuleLoad3(record.extents));
            return light->InitVolume(record, position,
                                     {std::fabs(turned.x), std::fabs(turned.y), std::fabs(turned.z)});
        });
    }
    m_broadphase.EndPlacing();
    // Unlocked only after the last record was read, since the records are used in place.
    pack->UnlockChunk(MAP_CHUNK_LGHT);
    m_flags |= FLAG_REQUERY;
    return true;
}

// The last entry fills the gap, so the index stays put to test the light moved there. The order of
// the list is not kept.
void CLightModule::RemoveLeaving(LiInt* light) {
    for (unsigned i = 0; i < m_leavingLights.Count();) {
        if (m_leavingLights[i] == light) {
            m_leavingLights[i] = m_leavingLights[m_leavingLights.Count() - 1];
            m_leavingLights.SetCount(m_leavingLights.Count() - 1);
        } else {
            ++i;
        }
    }
}

void CLightModule::BpEnter(uint32_t id) {
    auto* light = static_cast<LiInt*>(m_broadphase.GetItem(id));
    if (!light)
        return;  // a box of the map's block that no light took
    light->OnEnter();
    // A light that comes back while fading must leave this list, or Update would advance it twice,
    // once as active and once as leaving.
    RemoveLeaving(light);
}

void CLightModule::BpLeave(uint32_t id) {
    auto* light = static_cast<LiInt*>(m_broadphase.GetItem(id));
    if (!light)
        return;
    // A light that is off has nothing to fade, so it is released at once.
    if (light->TestFlags(LIGHT_STATE_OFF)) {
        light->Release();
        return;
    }
    // The test keeps a light that is already fading from entering the list a second time.
    if (!light->TestFlags(LIGHT_STATE_FADING_OUT)) {
        light->OnLeave();
        m_leavingLights.Add(light);
    }
}

// Advances the shared light clock, refreshes the active set if needed, then advances active and
// leaving lights. The set is queried again only after enough movement or a change of radius, so
// between queries it may lag behind the target by up to m_requeryDistance.
void CLightModule::Update(const Coord3f& target, float dt, float timeOfDay) {
    CMapMarker marker("MapLights");
    LightAddTime(dt);
    const MapHooks& hooks = MapHooksGet();
    const float radius = QueryRadius(hooks.lightCapabilityLevel ? hooks.lightCapabilityLevel() : 0);
    const Coord3f d = target - m_lastTarget;
    const float limit = m_requeryDistance;
    // Distances are compared squared, which saves the root. m_lastTarget changes only here, so
    // many small steps add up until they pass the limit.
    if (d.x * d.x + d.y * d.y + d.z * d.z > limit * limit || std::fabs(radius - m_lastRadius) > limit) {
        m_lastTarget = target;
        m_lastRadius = radius;
        m_rect = {target.x - radius, target.y - radius, target.x + radius, target.y + radius};
        m_flags |= FLAG_REQUERY;
    }
    // If the broadphase isn't ready or the rectangle is empty, the flag stays set and the query is
    // tried again on the next Update.
    if ((m_flags & FLAG_REQUERY) && m_broadphase.IsInitialized() && !MathRectIsEmpty(m_rect)) {
        ++m_queries;
        m_broadphase.Query(m_rect);
        m_ids.Clear();
        m_broadphase.CopyIds(&m_ids);
        m_active.Clear();
        // Ids whose box no light took give null and are skipped.
        for (const uint32_t id : m_ids)
            if (IMapBroadItem* item = m_broadphase.GetItem(id))
                m_active.Add(static_cast<LiInt*>(item));
        // Ordered by address, so the same set of lights is advanced in the same order however the
        // query lists its ids.
        std::sort(m_active.begin(), m_active.end());
        m_flags &= ~FLAG_REQUERY;
    }
    for (LiInt* light : m_active)
        light->Advance(target, dt, timeOfDay);
    // Leaving lights still need advancing to finish their fade. Once faded out they are released
    // but not deleted: m_lights keeps them, and they can enter again.
    for (unsigned i = 0; i < m_leavingLights.Count();) {
        LiInt* light = m_leavingLights[i];
        light->Advance(target, dt, timeOfDay);
        if (light->TestFlags(LIGHT_STATE_FADED_OUT)) {
            light->Release();
            m_leavingLights[i] = m_leavingLights[m_leavingLights.Count() - 1];
            m_leavingLights.SetCount(m_leavingLights.Count() - 1);
        } else {
            ++i;
        }
    }
}

// Null starts the walk; the last light, or one the module doesn't hold, ends it. Each step
// searches from the front, so walking n lights costs on the order of n squared comparisons.
LiInt* CLightModule::GetNextLight(const LiInt* previous) const {
    if (!previous)
        return m_lights.Count() ? m_lights[0] : nullptr;
    for (unsigned i = 0; i + 1 < m_lights.Count(); ++i)
        if (m_lights[i] == previous)
            return m_lights[i + 1];
    return nullptr;
}

LiInt* CLightModule::FindLight(uint64_t guid) const {
    LiInt* const* light = m_byGuid.Get(guid);
    return light ? *light : nullptr;
}

// Lights added without stored parameters are left as they are.
void CLightModule::ReapplyParams() {
    for (LiInt* light : m_lights)
        if (const LightParams* params = m_params.Get(light->GetGuid()))
            light->ApplyParams(*params);
}

void CLightModule::Broadcast(uintptr_t value) {
    for (LiInt* light : m_lights)
        light->Notify(value);
}

IMapModule* LightModuleLoad(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack) {
    (void)args;
    auto* module = MemNew<CLightModule>(MemCategoryGetMap(), map);
    // Called even for a null pack, as Import then sets up the empty broadphase. Its result is
    // ignored because a map without lights still gets its module.
    module->Import(pack);
    // Has to follow Import: Broadcast reaches only the lights that exist when it runs.
    if (pack)
        module->Broadcast(reinterpret_cast<uintptr_t>(map ? map->GetGraphicsContext() : nullptr));
    return module;
}

bool LightModuleCopy(const uint32_t* copyRecord, IPackFile* source, IPackFile* destination) {
    // A copy record whose first word is 2 refuses the copy before either pack is touched.
    if (copyRecord && copyRecord[0] == 2)
        return false;
    const auto* chunk =
        static_cast<const PackMapLights*>(MapLockChunk(source, MAP_CHUNK_LGHT, MAP_LGHT_VERSION, sizeof(PackMapLights)));
    // Having no lights to copy is a success, unlike the refusal above.
    if (!chunk)
        return true;
    destination->WriteChunk(MAP_CHUNK_LGHT, MAP_LGHT_VERSION, PACK_MAP_LIGHTS, chunk);
    source->UnlockChunk(MAP_CHUNK_LGHT);
    return true;
}
