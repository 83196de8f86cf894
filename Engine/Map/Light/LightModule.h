#pragma once
// The Light map module (id 10): the placed lights of a map from its 'lght'
// chunk, kept in a broadphase and switched on and off around the view
// target. Once a frame the module re-queries when the target moved more
// than 88 units or the query radius changed by as much; lights that enter
// the query fade in, lights that leave fade out and are released once they
// finished. Lights whose records are damaged are left out with a log line.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Engine/Map/Light/LightObjects.h"
#include "Engine/Map/Light/MapBroadphase.h"
#include "Engine/Map/MapModule.h"

class CMap;
class IPackFile;

class CLightModule final : public IMapModule, private IBpQueryNotify {
public:
    static constexpr float REQUERY_DISTANCE = 88.0f;
    static constexpr uint32_t FLAG_REQUERY = 0x1;

    explicit CLightModule(CMap* map);
    ~CLightModule() override;

    // A frame (marker "MapLights"): the view target, the time step and the
    // time of day (1 day, 0 night) that the lights blend their groups by.
    void Update(const Coord3f& target, float dt, float timeOfDay);
    LiInt* GetNextLight(const LiInt* previous) const;
    LiInt* FindLight(uint64_t guid) const;
    // Reads the map's 'lght' chunk (false when it has none).
    bool Import(IPackFile* pack);
    // Every light whose guid has stored parameters takes them again.
    void ReapplyParams();
    void Broadcast(uintptr_t value);

    // Takes a light the module then owns, at its broadphase id (0: a new id
    // from its bounds); false (the light deleted) when the id is not usable
    // or the guid is taken.
    bool AddLight(LiInt* light, bool storeParams);
    // The query radius of a device capability level.
    static float QueryRadius(unsigned level);

    unsigned GetLightCount() const { return m_lights.Count(); }
    unsigned GetActiveCount() const { return m_active.Count(); }
    const TArray<LiInt*>& GetActiveLights() const { return m_active; }
    const TArray<LiInt*>& GetLeavingLights() const { return m_leavingLights; }
    CMapBroadphase& GetBroadphase() { return m_broadphase; }
    void RequestQuery() { m_flags |= FLAG_REQUERY; }
    unsigned GetQueryCount() const { return m_queries; }

private:
    void BpEnter(uint32_t id) override;
    void BpLeave(uint32_t id) override;
    void DestroyLights();
    void RemoveLeaving(LiInt* light);

    CMap* m_map;
    uint32_t m_flags = 0;
    TDictionary<uint64_t, LightParams> m_params;
    Coord3f m_lastTarget = {8.0f, 8.0f, 8.0f};
    BpRect m_rect = {0, 0, 0, 0};
    float m_lastRadius = 0.0f;
    float m_requeryDistance = REQUERY_DISTANCE;
    CMapBroadphase m_broadphase;
    TArray<LiInt*> m_leavingLights;
    TArray<LiInt*> m_active;
    TArray<LiInt*> m_lights;
    TDictionary<uint64_t, LiInt*> m_byGuid;
    TArray<uint32_t> m_ids;
    unsigned m_queries = 0;
};

// The module's load callback: the module, and with a pack its lights,
// then a broadcast of the map's graphics context.
IMapModule* LightModuleLoad(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack);
// Copies the 'lght' chunk between packs (false for map type 2).
bool LightModuleCopy(const uint32_t* copyRecord, IPackFile* source, IPackFile* destination);
