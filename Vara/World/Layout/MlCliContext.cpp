// The map layout context: the layout cache, the floor of the controlled
// character, the navigation graph and the listeners.

#include "Vara/World/Layout/MlCliContext.h"

#include <cfloat>

#include "Core/Basics/DataCheck.h"
#include "Services/WorldState/WorldState.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/ContentValue.h"
#include "Vara/World/Layout/MlConst.h"
#include "Vara/World/Layout/MlSchema.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Mission/MsCliMap.h"

namespace MapLayoutClient {

namespace MS = MapLayoutSchema;

namespace {

// Follows the floor under the controlled character and holds the current map's layout cache,
// navigation graph, floor changers and cinematics. OnMapEnter attaches to the character context,
// whose notice supplies the character; Advance then samples its position through the installed
// world and passes a new surface to SetFloor, which tells the listeners. OnMapLeave undoes this.
// The navigation graph has to be emptied before destruction, since the destructor asserts it.
IWorld* s_world = nullptr;
MapLayoutWvwNameProc s_wvwName = nullptr;

// Moves of at most this squared distance (60 units) keep the last surface.
constexpr float RESAMPLE_DISTANCE_SQ = 3600.0f;
constexpr uint32_t MOVEMENT_MODE_NONE = 3;

const void* CurrentMapDef(uint32_t* mapId) {
    const MissionClient::CContext* mission = MissionClientContext();
    *mapId = mission ? mission->GetMapId() : 0;
    return mission ? mission->GetMapDef() : nullptr;
}

TextCoded TextOfField(const void* record, uint32_t offset) {
    const uint32_t textId = CharClient::ProgressContentU32(record, offset);
    return ContentTextEncode(&textId);
}

}  // namespace

void MapLayoutCliSetWorld(IWorld* world) { s_world = world; }
IWorld* MapLayoutCliGetWorld() { return s_world; }
void MapLayoutCliSetWvwNameProc(MapLayoutWvwNameProc proc) { s_wvwName = proc; }

CContext::CContext() { ResetTracking(); }

CContext::~CContext() {
    // The listener is a member of this object, so it must be unregistered before it is destroyed
    // with it.
    if (m_characterContext)
        m_characterContext->RemoveNotify(&m_characterListener);
    ASSERTMSG(!m_navigation.GetLinkCount(), "!m_navigationLinks.Count()");
    ASSERTMSG(!m_navigation.GetNodeCount(), "!m_navigationNodes.Count()");
}

// Also drops a floor override, but leaves m_controlledCharacter to the callers.
void CContext::ResetTracking() {
    m_lastPosition = {FLT_MAX, FLT_MAX, FLT_MAX};
    m_surfaceId = SURFACE_NONE;
    m_movementMode = MOVEMENT_MODE_NONE;
    m_floor = FLOOR_NONE;
    m_floorOverride = FLOOR_NONE;
    m_floorFlags = 0;
}

const void* CContext::GetCurrentContinent() {
    uint32_t mapId = 0;
    if (!CurrentMapDef(&mapId))
        return nullptr;
    // The cache keeps its first answer, so a new map's continent shows only after OnMapLeave has
    // cleared it.
    return m_cache.GetCurrentContinent(mapId);
}

const void* CContext::GetCurrentLayoutMap() {
    uint32_t mapId = 0;
    return CurrentMapDef(&mapId) ? m_cache.FindMap(mapId) : nullptr;
}

void CContext::Advance() {
    if (!m_controlledCharacter || !s_world)
        return;
    Coord3f position;
    uint32_t mode = 0;
    if (!s_world->GetCharacterPosition(m_controlledCharacter, &position, &mode))
        return;
    // Measured from the last queried position, not the last frame, so small steps add up to a
    // query.
    const float dx = position.x - m_lastPosition.x, dy = position.y - m_lastPosition.y,
                dz = position.z - m_lastPosition.z;
    // A first sample (FLT_MAX) overflows to infinity and always queries.
    if (!(dx * dx + dy * dy + dz * dz <= RESAMPLE_DISTANCE_SQ) || mode != m_movementMode) {
        // NaN positions fail the test above and query: they find no surface.
        const uint64_t surfaceId =
            MapLayoutSurfaceAt(position, mode == 1 ? SURFACE_KIND_MODE_1 : SURFACE_KIND_OTHER);
        m_lastPosition = position;
        m_movementMode = mode;
        // A different surface is enough: listeners are told even when its floor number equals the
        // old one.
        if (surfaceId != m_surfaceId)
            SetFloor(surfaceId, position);
    }
}

void CContext::SetFloor(uint64_t surfaceId, const Coord3f& position) {
    // The old values are saved first because listeners receive them as arguments, while the
    // getters already return the new ones.
    const int32_t oldFloor = m_floor;
    const uint64_t oldSurface = m_surfaceId;
    const uint32_t oldFlags = m_floorFlags;
    m_surfaceId = surfaceId;
    m_floor = MapLayoutFloorFromSurface(position, &m_floorFlags, surfaceId);
    WorldStateSetMapFloor(m_floor);
    m_notifier.Notify(&IContextNotify::OnFloorChanged, oldFloor, oldSurface, oldFlags);
}

void CContext::CCharacterListener::OnControlledCharacterChanged(CharClient::CCharacter* previous) {
    CharClient::CContext* characters = CharClientContext();
    // The notice carries only the previous character, so the new one is read from the character
    // context.
    m_owner->OnControlledCharacterChanged(previous, characters ? characters->GetControlledCharacter() : nullptr);
}

void CContext::OnControlledCharacterChanged(const void* previous, const void* controlled) {
    ASSERTMSG(m_controlledCharacter == previous, "m_controlledCharacter == oldControlledCharacter");
    ResetTracking();
    m_controlledCharacter = controlled;
    // Losing the character resets the tracking without telling the listeners.
    if (!controlled)
        return;
    uint32_t mapId = 0;
    const void* mapDef = CurrentMapDef(&mapId);
    // Starting floor until a surface is found: the map's default, or 1 without a definition. A
    // query giving SURFACE_NONE equals the reset value, so this floor stays.
    m_floor = mapDef ? MapLayoutMapDefGetDefaultFloor(mapDef) : 1;
    m_notifier.Notify(&IContextNotify::OnFloorChanged, FLOOR_NONE, SURFACE_NONE, 0u);
}

void CContext::OnMapEnter() {
    CharClient::CContext* characters = CharClientContext();
    // Entering again with the same character context does not register the listener twice; a
    // different one takes over the registration.
    if (characters && characters != m_characterContext) {
        if (m_characterContext)
            m_characterContext->RemoveNotify(&m_characterListener);
        characters->AddNotify(&m_characterListener);
        m_characterContext = characters;
    }
    BuildNavigation();
}

void CContext::BuildNavigation() {
    m_navigation.BuildFromContent();
    // Must follow the build, because the path finder is reset to the new node count.
    m_pathFinder.Reset(m_navigation.GetNodeCount());
}

void CContext::ClearNavigation() {
    m_navigation.Free();
    m_pathFinder.Reset(0);
}

void CContext::OnMapLeave() {
    m_cache.Clear();
    if (m_characterContext) {
        m_characterContext->RemoveNotify(&m_characterListener);
        // Forgotten as well as unregistered, so the next OnMapEnter registers again even with the
        // same context.
        m_characterContext = nullptr;
    }
    ResetTracking();
    // Cleared by hand, since the listener is gone and the next change is asserted against this
    // value.
    m_controlledCharacter = nullptr;
    ClearNavigation();
    m_floorChangers.Clear();
    m_cinematics.OnMapLeave();
}

bool CContext::FindNavigationPath(const Coord3f& start, const Coord3f& end, TArray<const CNavigationLink*>* outPath,
                                  const CNavigationNode** outStartNode) {
    return m_pathFinder.FindPath(m_navigation, start, end, outPath, outStartNode);
}

TextCoded CContext::GetMapName(const void* mapDef) const {
    ASSERTMSG(mapDef, "mapDef");
    // A null definition skips the WvW branch and goes on to the text field read.
    if (mapDef && s_wvwName && MapTypeIsWvw(MissionMapDefGetType(mapDef)))
        return s_wvwName(mapDef);
    return TextOfField(mapDef, MS::MAP_DEF_NAME_TEXT);
}

TextCoded CContext::GetLayoutMapName(const void* layoutMap) const {
    ASSERTMSG(layoutMap, "layoutMap");
    const void* mapDef = MapLayoutMapGetMapDef(layoutMap);
    // The WvW test needs the definition, so a layout map without one returns its own name text
    // here.
    DATA_CHECK(mapDef, TextOfField(layoutMap, MS::MAP_NAME_TEXT), "mapDef");
    if (s_wvwName && MapTypeIsWvw(MissionMapDefGetType(mapDef)))
        return s_wvwName(mapDef);
    return TextOfField(layoutMap, MS::MAP_NAME_TEXT);
}

}  // namespace MapLayoutClient

void MlCliContextStartup() { CMapLayoutContextSlot::Register(); }

FloorChanger::CSet* FloorChangerSet() {
    MapLayoutClient::CContext* layout = MapLayoutClientContext();
    // The set is a member of the layout context, so the pointer is good only while that context
    // lives.
    return layout ? layout->GetFloorChangers() : nullptr;
}

MapCinematic::CContext* MapCinematicContext() {
    MapLayoutClient::CContext* layout = MapLayoutClientContext();
    return layout ? layout->GetCinematics() : nullptr;
}
