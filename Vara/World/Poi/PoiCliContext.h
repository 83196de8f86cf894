#pragma once
// The point-of-interest context: what the game server says about the
// points of interest the player can travel to, revive at or unlock (the
// resurrection shrines with their owning team and their active and
// available flags, messages 880-885 in PoiCliMsg.h), and the account's
// unlock set. It answers the travel cost of a point, the nearest usable
// shrine and whether a point is unlocked; the world map, the compass, the
// waypoint dialog and the map-completion display read it.
//
//   PointOfInterestClient::CContext* pois = PoiClientContext();
//   if (const CPointOfInterest* shrine = pois->FindNearestResShrine()) ...
//
// Points of interest are content records of type 37 found by data id
// (PoiSchema.h); the data id is also the point's bit in the unlock set. One
// context per client context thread, in property slot 56; nothing here
// takes locks.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/BitArray.h"
#include "Core/Collections/Dictionary.h"
#include "Engine/Text/TextFormat.h"
#include "Vara/World/Frame/WldContext.h"
#include "Vara/World/Marker/MkrCliMarker.h"

namespace PointOfInterestClient {

using SectionPoint = MarkerClient::MarkerPoint;

class CResShrine {
public:
    CResShrine(const void* owner, bool active, bool available, uint32_t defFlags)
        : m_owner(owner), m_active(active), m_available(available), m_defFlags(defFlags) {}
    bool IsUsable() const { return m_active && IsAvailable(); }
    // The team record (content type 320) that holds it; null for none.
    const void* GetTeam() const { return m_owner; }
    bool IsActive() const { return m_active; }
    bool IsAvailable() const { return m_available || (m_defFlags & 2) != 0; }

private:
    friend class CContext;
    const void* m_owner;
    bool m_active;
    bool m_available;
    uint32_t m_defFlags;
};

// A resurrection shrine the server registered.
class CPointOfInterest {
public:
    CPointOfInterest(uint32_t dataId, const void* def, uint32_t mapId, const SectionPoint& position,
                     const CResShrine& shrine)
        : m_dataId(dataId), m_def(def), m_mapId(mapId), m_position(position), m_shrine(shrine) {}
    void GetPosition(SectionPoint* out) const { *out = m_position; }
    const void* GetDef() const { return m_def; }
    uint32_t GetDataId() const { return m_dataId; }
    // The map that holds it (its definition's), 0 for none.
    uint32_t GetMapId() const { return m_mapId; }
    const CResShrine* GetResShrine() const { return &m_shrine; }

private:
    friend class CContext;
    uint32_t m_dataId;
    const void* m_def;
    uint32_t m_mapId;
    SectionPoint m_position;
    CResShrine m_shrine;
};

// In slot order; every operation does nothing unless a listener overrides it.
class IPointOfInterestNotify {
public:
    // The context is going; the listener is still registered.
    virtual void OnContextDestroyed() {}
    virtual void OnPointOfInterestAdded(const CPointOfInterest* poi) { (void)poi; }
    virtual void OnResShrineTeamChanged(const CPointOfInterest* poi, const void* previousOwner) {
        (void)poi, (void)previousOwner;
    }
    virtual void OnUnlocksChanged() {}
    virtual void OnResShrineActiveChanged(const CPointOfInterest* poi) { (void)poi; }
    // The flag is the server's, passed on untouched.
    virtual void OnPointOfInterestUnlocked(const void* poiDef, uint8_t flag) { (void)poiDef, (void)flag; }

protected:
    ~IPointOfInterestNotify() = default;
};

// What travel costs ask of the character that travels: the waypoint dialog
// and the compass fill it from the controlled character.
struct Traveller {
    uint32_t level = 0;
    // The character's travel discount (attribute 97), a percentage.
    int32_t discountPercent = 0;
    uint64_t coinBalance = 0;
    // Where it stands on the current map.
    Coord3f position = {};
};

class CResShrineObserver;

// The coded name of the WvW objective at a point of interest (by its data
// id), which the WvW context supplies; empty when it knows none.
using PoiWvwObjectiveNameProc = TextCoded (*)(uint32_t poiDataId);
void PoiClientSetWvwObjectiveNameProc(PoiWvwObjectiveNameProc proc);

class CContext {
public:
    // The server's unlock set holds at most 125 words (data ids 0 to 3999).
    static constexpr unsigned UNLOCK_WORDS_MAX = 125;

    CContext();
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // Destroys every shrine and frees the unlock set, and resets every
    // observer; tells no one.
    void Reset();
    // A map's content loaded: on another continent the observers of the
    // shrine markers are made again from its layout; on the same one they
    // are only refreshed.
    void SetMap(uint32_t mapId);
    unsigned GetObserverCount() const { return m_observers.Count(); }
    const CResShrineObserver* GetObserver(unsigned index) const {
        return index < m_observers.Count() ? m_observers[index] : nullptr;
    }
    // The point's name text, with the WvW objective's name as its first
    // coded parameter where the WvW context knows one for the point.
    TextCoded GetPointOfInterestName(const void* poiDef) const;

    // ---- Travel ----
    // The coins that travel to the point costs the traveller; when it
    // cannot afford that and the point is the nearest usable shrine, its
    // whole balance (*reducedToBalance true). 0 for a point without content
    // or layout entry (logged).
    uint32_t GetTravelCost(uint32_t poiId, bool revive, const Traveller& traveller,
                           bool* reducedToBalance = nullptr) const;

    // ---- Shrines ----
    const CPointOfInterest* FindPointOfInterest(uint32_t poiId) const;
    // In registration order; the cursor starts at 0. Null after the last.
    const CPointOfInterest* NextPointOfInterest(uint32_t* cursor) const;
    unsigned GetPointOfInterestCount() const { return m_order.Count(); }
    bool HasAvailableResShrine() const;
    // The usable, unlocked shrine on the map nearest to the position
    // (squared distance; the first registered wins a tie), or null.
    const CPointOfInterest* FindNearestResShrine(const Coord3f& position, uint32_t mapId) const;
    // Of the controlled character on the current map; null without one.
    const CPointOfInterest* FindNearestResShrine() const;

    // ---- Map completion ----
    // The points of interest of the type (below 4) on the map, or on every
    // map of the layout without one, that count for completion (map flag
    // 0x200), each data id once: how many there are and how many of them
    // are unlocked. True when all are.
    bool CountRevealed(uint32_t type, const void* mapDef, uint32_t* revealed, uint32_t* total) const;

    // ---- Unlocks ----
    // False past the stored words.
    bool IsUnlocked(uint32_t dataId) const { return m_unlocks.Test(dataId); }
    bool IsPointOfInterestUnlocked(const void* poiDef) const;

    // ---- What the server says (checked by the messages) ----
    // False (and nothing changes) when the data id is already registered.
    bool RegisterResShrine(uint32_t dataId, const void* def, uint32_t mapId, const SectionPoint& position,
                           const void* owner, bool active, bool available, uint32_t defFlags);
    void ReplaceUnlocks(const uint32_t* words, unsigned count);
    // Tells listeners only when the flag changes.
    void SetResShrineActive(CPointOfInterest* poi, bool active);
    void SetUnlocked(const void* poiDef, uint8_t flag);
    // Tells listeners only when the owner differs or force is set.
    void SetResShrineTeam(CPointOfInterest* poi, const void* owner, bool available, bool force);
    CPointOfInterest* FindMutable(uint32_t poiId) const;

    void AddListener(IPointOfInterestNotify* notify) {
        if (notify && !m_notifier.IsRegistered(notify))
            m_notifier.Add(notify);
    }
    void RemoveListener(IPointOfInterestNotify* notify) { m_notifier.Remove(notify); }
    bool IsRegistered(const IPointOfInterestNotify* notify) const { return m_notifier.IsRegistered(notify); }

private:
    // What the nearest-shrine search reads, packed side by side with the
    // shrines in registration order: the compass asks every frame.
    struct Spot {
        float x, y, z;
        uint32_t mapId;
        uint32_t dataId;
        uint32_t available;
    };
    void UpdateSpot(const CPointOfInterest* poi);

    void DestroyObservers();

    TArray<CResShrineObserver*> m_observers{64};
    const void* m_continent = nullptr;
    TDictionary<uint32_t, CPointOfInterest*> m_pointsOfInterest;
    TArray<CPointOfInterest*> m_order{8};
    TArray<Spot> m_spots{8};
    TBitArray m_unlocks{64};
    TWorldListeners<IPointOfInterestNotify> m_notifier;
};

// The definition's fields (PoiSchema.h); 0 or null when absent.
uint32_t PoiDefGetDataId(const void* poiDef);
uint32_t PoiDefGetType(const void* poiDef);
uint32_t PoiDefGetFlags(const void* poiDef);
uint32_t PoiDefGetFloor(const void* poiDef);
const void* PoiDefGetMapDef(const void* poiDef);
uint32_t PoiDefGetMapId(const void* poiDef);

}  // namespace PointOfInterestClient

constexpr unsigned PROP_SLOT_POI_CLIENT = 56;
using CPoiContextSlot = TWorldContextSlot<PointOfInterestClient::CContext, PROP_SLOT_POI_CLIENT>;

inline PointOfInterestClient::CContext* PoiClientContext() { return CPoiContextSlot::Get(); }
// Registers the context's property slot.
void PoiCliContextStartup();
