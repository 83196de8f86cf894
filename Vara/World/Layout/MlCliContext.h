#pragma once
// The map layout context: where the current map sits in the world's layout
// (continent, floor, region, layout map of every map, from content) and
// where the player stands in it (the floor of the controlled character,
// followed every frame from the map's surfaces), with the map's navigation
// graph. The world map, the compass, the hero and WvW panels and the map
// loader read it; the view advances it once a frame.
//
//   MapLayoutClient::CContext* layout = MapLayoutClientContext();
//   const void* continent = nullptr;
//   const void* layoutMap = layout->FindMap(mapId, &continent);
//   layout->AddNotify(&floorListener);       // OnFloorChanged
//
// Continents, floors, regions and layout maps are content records
// (MlSchema.h); MlConst.h reads their fields and converts coordinates. One
// context per client context thread, in property slot 49; nothing here
// takes locks.

#include <climits>
#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Text/TextFormat.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/World/Cinematic/MapCinematic.h"
#include "Vara/World/Floor/FloorChanger.h"
#include "Vara/World/Frame/WldContext.h"
#include "Vara/World/Layout/MlCache.h"
#include "Vara/World/Layout/MlCliNavigation.h"

namespace MapLayoutClient {

constexpr int32_t FLOOR_NONE = INT_MAX;
constexpr uint64_t SURFACE_NONE = ~uint64_t{0};
// The floor flag that says the map's default floor applies.
constexpr uint32_t FLOOR_FLAG_DEFAULT = 0x100;
// Surface query kinds: walking (movement mode 1) and otherwise.
constexpr uint32_t SURFACE_KIND_MODE_1 = 4;
constexpr uint32_t SURFACE_KIND_OTHER = 8;

// In slot order; every operation does nothing unless a listener overrides it.
class IContextNotify {
public:
    // The floor changed; the arguments are the ones before.
    virtual void OnFloorChanged(int32_t oldFloor, uint64_t oldSurfaceId, uint32_t oldFloorFlags) {
        (void)oldFloor, (void)oldSurfaceId, (void)oldFloorFlags;
    }
    virtual void OnMapCinematicShown(const void* cinematic, uint32_t value) { (void)cinematic, (void)value; }

protected:
    ~IContextNotify() = default;
};

// What the context asks of the world: the controlled character's agent and
// the current map's floor query. The view installs it; without one the
// character has no position and the map no floor query.
class IWorld {
public:
    // The position of the character's agent and its movement mode; false
    // when the character has no agent.
    virtual bool GetCharacterPosition(const void* character, Coord3f* position, uint32_t* movementMode) = 0;
    // Whether the current map has a floor query.
    virtual bool HasFloorQuery() = 0;
    // The surface at a world position (SURFACE_NONE for none).
    virtual uint64_t FindSurface(const Coord3f& position, uint64_t hint, uint32_t kind) = 0;
    // The flags word and floor number of a surface; false for an unknown one.
    virtual bool DescribeSurface(uint64_t surfaceId, uint32_t* flags, int32_t* floor) = 0;

protected:
    ~IWorld() = default;
};

void MapLayoutCliSetWorld(IWorld* world);
IWorld* MapLayoutCliGetWorld();

// The name of a WvW map, which the WvW context supplies (until it is
// installed, the map definition's own name).
using MapLayoutWvwNameProc = TextCoded (*)(const void* mapDef);
void MapLayoutCliSetWvwNameProc(MapLayoutWvwNameProc proc);

class CContext {
public:
    CContext();
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // ---- Layout (cached per map id) ----
    const void* FindMap(uint32_t mapId, const void** outContinent = nullptr) { return m_cache.FindMap(mapId, outContinent); }
    const MapLayoutRects* FindMapRects(uint32_t mapId) { return m_cache.FindMapRects(mapId); }
    // Of the session's current map; null without one.
    const void* GetCurrentContinent();
    const void* GetCurrentLayoutMap();
    unsigned GetContinentCount() { return m_cache.GetContinentCount(); }
    const void* GetContinent(unsigned index) { return m_cache.GetContinent(index); }

    // ---- Floor tracking ----
    // Once a frame: asks the map for the surface under the controlled
    // character after a move of more than 60 units or a change of movement
    // mode, and tells listeners when the surface's floor is a new one.
    void Advance();
    // The override while one is set, else the current floor (FLOOR_NONE for none).
    int32_t GetFloor() const { return m_floorOverride != FLOOR_NONE ? m_floorOverride : m_floor; }
    uint32_t GetFloorFlags() const { return m_floorFlags; }
    uint64_t GetSurfaceId() const { return m_surfaceId; }
    void ClearFloorOverride() { m_floorOverride = FLOOR_NONE; }
    void SetFloorOverride(int32_t floor) { m_floorOverride = floor; }
    // The character context's controlled character changed (from what the
    // context holds to the new one, null for none).
    void OnControlledCharacterChanged(const void* previous, const void* controlled);

    // ---- Map life ----
    // The game world starts: follows the character context and builds the
    // navigation graph from the map's content.
    void OnMapEnter();
    // Builds the navigation graph from the map's content alone (OnMapEnter
    // does it too).
    void BuildNavigation();
    void ClearNavigation();
    // Returns the context to empty.
    void OnMapLeave();

    // ---- Navigation ----
    bool HasNavigation() const { return m_navigation.GetLinkCount() != 0; }
    const CNavigationGraph& GetNavigation() const { return m_navigation; }
    const CNavigationLink* FindNearestNavigationLink(const Coord3f& position) const {
        return m_navigation.FindNearestLink(position);
    }
    const CNavigationNode* FindNearestNavigationNode(const Coord3f& position) const {
        return m_navigation.FindNearestNode(position);
    }
    // The links from the end back to the start, and the node nearest to the start.
    bool FindNavigationPath(const Coord3f& start, const Coord3f& end, TArray<const CNavigationLink*>* outPath,
                            const CNavigationNode** outStartNode);

    // ---- The map's floor changers and cinematics (emptied when the map goes) ----
    FloorChanger::CSet* GetFloorChangers() { return &m_floorChangers; }
    const FloorChanger::CFloorChanger* FindFloorChanger(uint32_t index) const {
        return m_floorChangers.FindFloorChanger(index);
    }
    const FloorChanger::CFloorChanger* FindNearestFloorChanger(const FloorChanger::Vec3& position) const {
        return m_floorChangers.FindNearestFloorChanger(position);
    }
    // The floor changers to take from A to B, in order; false (the path
    // unchanged) without a way.
    bool FindFloorChangerPath(const FloorChanger::Vec3& pointA, uint32_t floorA, const FloorChanger::Vec3& pointB,
                              uint32_t floorB, TArray<const FloorChanger::CFloorChanger*>* outPath) {
        ASSERTMSG(outPath, "outPath");
        return outPath && m_floorChangers.FindPath(pointA, floorA, pointB, floorB, outPath);
    }
    MapCinematic::CContext* GetCinematics() { return &m_cinematics; }
    // Shows the cinematic of a map cinematic definition (MapCinematic.h);
    // nothing while one is showing.
    void ShowMapCinematic(const void* mapCinematicDef) { m_cinematics.ShowMapCinematic(mapCinematicDef); }
    bool IsMapCinematicAllowed(const void* mapCinematicDef) const {
        return MapCinematic::IsMapCinematicAllowed(mapCinematicDef);
    }

    // ---- Names ----
    // The coded name of a map (a WvW map's from the WvW context) and of a
    // layout map (its own name text).
    TextCoded GetMapName(const void* mapDef) const;
    TextCoded GetLayoutMapName(const void* layoutMap) const;

    // ---- The interior the player is in ----
    // Its key (two words, all bits set: none) and its state word (bit 4
    // dims the world map around it, bit 7 gives it the interior look). No
    // message of the game server names an interior yet: none until one does.
    static constexpr uint32_t INTERIOR_NONE = ~0u;
    void SetInterior(const uint32_t (&key)[2], uint32_t state) {
        m_interiorKey[0] = key[0], m_interiorKey[1] = key[1];
        m_interiorState = state;
    }
    void GetInteriorKey(uint32_t (&key)[2]) const { key[0] = m_interiorKey[0], key[1] = m_interiorKey[1]; }
    uint32_t GetInteriorState() const { return m_interiorState; }
    bool HasInterior() const { return m_interiorKey[0] != INTERIOR_NONE || m_interiorKey[1] != INTERIOR_NONE; }

    void AddNotify(IContextNotify* notify) { m_notifier.Add(notify); }
    void RemoveNotify(IContextNotify* notify) { m_notifier.Remove(notify); }
    bool IsRegistered(const IContextNotify* notify) const { return m_notifier.IsRegistered(notify); }

private:
    // Follows the character context's controlled character.
    class CCharacterListener : public CharClient::IContextNotify {
    public:
        explicit CCharacterListener(CContext* owner) : m_owner(owner) {}
        void OnControlledCharacterChanged(CharClient::CCharacter* previous) override;

    private:
        CContext* m_owner;
    };

    void ResetTracking();
    void SetFloor(uint64_t surfaceId, const Coord3f& position);

    CCharacterListener m_characterListener{this};
    CharClient::CContext* m_characterContext = nullptr;
    Coord3f m_lastPosition;
    uint64_t m_surfaceId = SURFACE_NONE;
    uint32_t m_movementMode = 3;
    const void* m_controlledCharacter = nullptr;
    int32_t m_floor = FLOOR_NONE;
    int32_t m_floorOverride = FLOOR_NONE;
    uint32_t m_floorFlags = 0;
    uint32_t m_interiorKey[2] = {INTERIOR_NONE, INTERIOR_NONE};
    uint32_t m_interiorState = 0;
    CCache m_cache;
    CNavigationGraph m_navigation;
    TWorldListeners<IContextNotify> m_notifier;
    CNavigationPathFinder m_pathFinder;
    FloorChanger::CSet m_floorChangers;
    MapCinematic::CContext m_cinematics;
};

}  // namespace MapLayoutClient

constexpr unsigned PROP_SLOT_MAP_LAYOUT_CLIENT = 49;
using CMapLayoutContextSlot = TWorldContextSlot<MapLayoutClient::CContext, PROP_SLOT_MAP_LAYOUT_CLIENT>;

inline MapLayoutClient::CContext* MapLayoutClientContext() { return CMapLayoutContextSlot::Get(); }
// Registers the context's property slot.
void MlCliContextStartup();
