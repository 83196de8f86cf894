#pragma once
// The guild-hall manager of the instance context: the guild's placed
// decorations as the server reports them (gadgets and dynamic props by
// source id, with one density value per category of the decoration), how
// many placed decorations use each decoration record, the world-map
// markers the server made active, the decoration the player is about to
// place, and per decoration category the map locations where decorations
// must not stand (exclusions) and where they must (inclusions). The
// ground-targeting code asks whether the selected decoration may stand at
// a position, by area and by density.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Vara/World/Instance/InsGuildHallCommon.h"

class IBroadphase;

namespace InstanceClient {

enum : uint32_t {
    DECORATION_SOURCE_TYPE_GADGET = 0,
    DECORATION_SOURCE_TYPE_DYNAMIC_PROP = 1,
};
// The message's bound on a decoration's categories.
constexpr unsigned DECORATION_CATEGORIES_MAX = 10;

struct DecorationInfo {
    uint32_t sourceType = 0;
    uint32_t id = 0;
    const DecorationDef* decoration = nullptr;
    TArray<uint32_t> categoryDensityRecord;
};

// The four optional lists the density test fills.
struct DensityLists {
    TArray<uint32_t>* gadgetsInRange = nullptr;
    TArray<uint32_t>* gadgetsOverLimit = nullptr;
    TArray<uint32_t>* propsInRange = nullptr;
    TArray<uint32_t>* propsOverLimit = nullptr;
};

class CGuildHall {
public:
    // Builds the category areas from the world's guild settings and tagged
    // locations, and registers with the world-map model.
    explicit CGuildHall(const Guid& guild);
    ~CGuildHall();
    CGuildHall(const CGuildHall&) = delete;
    CGuildHall& operator=(const CGuildHall&) = delete;

    // ---- Active markers ----
    void AddMarker(uint32_t markerId);
    void RemoveMarker(uint32_t markerId);
    void ClearMarkers();
    bool IsMarkerActive(uint32_t markerId) const;
    unsigned GetActiveMarkerCount() const { return m_activeMarkers.Count(); }
    // The world-map model made an item for the marker.
    void OnWorldMapItemAdded(uint32_t markerId);

    // ---- Decorations ----
    // One record of message 690; false when it was refused (logged).
    bool OnDecorationRecord(uint32_t sourceType, uint32_t sourceId, uint32_t decorationKey, const uint32_t* density,
                            unsigned densityCount);
    void SelectDecoration(const DecorationDef* decoration) { m_selected = decoration; }
    const DecorationDef* GetSelectedDecoration() const { return m_selected; }
    uint32_t GetSpawnedCount(const DecorationDef* decoration) const;
    bool HasGadget(uint32_t sourceId) const { return m_gadgets.Get(sourceId) != nullptr; }
    bool HasProp(uint32_t sourceId) const { return m_props.Get(sourceId) != nullptr; }
    const DecorationInfo* FindGadget(uint32_t sourceId) const { return m_gadgets.Get(sourceId); }
    const DecorationInfo* FindProp(uint32_t sourceId) const { return m_props.Get(sourceId); }

    // ---- Placement of the selected decoration ----
    // Whether no category it belongs to excludes the object and every such
    // category with inclusions holds it. True with no decoration selected.
    bool TestArea(float radius, float height, const InsPosition& at) const;
    // Whether no category it belongs to holds more decorations near the
    // position than its limit allows, counting the new one.
    bool TestDensity(const InsPosition& at, const DensityLists& lists) const;

private:
    struct CategoryArea {
        const DecorationCategory* category = nullptr;
        TArray<const MapLocation*> exclusionLocations;
        TArray<const MapLocation*> inclusionLocations;
        IBroadphase* exclusionBroadphase = nullptr;
        IBroadphase* inclusionBroadphase = nullptr;
    };

    static void BuildList(const uint32_t* tags, uint32_t tagCount, TArray<const MapLocation*>* list,
                          IBroadphase** broadphase);
    // The index of the category area of the id, or -1.
    int FindCategory(uint32_t categoryId) const;
    bool CountNear(const CategoryArea& area, const InsPosition& at, bool props, const DensityLists& lists,
                   unsigned* count) const;

    Guid m_guild;
    TArray<uint32_t> m_activeMarkers;  // sorted
    TArray<CategoryArea> m_areas;
    TDictionary<uint32_t, DecorationInfo> m_gadgets;
    TDictionary<uint32_t, DecorationInfo> m_props;
    TDictionary<const DecorationDef*, uint32_t> m_spawned;
    const DecorationDef* m_selected = nullptr;
    uint32_t m_flags = 0;
};

}  // namespace InstanceClient
