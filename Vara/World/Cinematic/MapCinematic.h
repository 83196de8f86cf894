#pragma once
// Map cinematics: short presentations over the map that the game server
// starts (message 767, or 768 to repeat a known one): groups of named
// objects at points of the continent, optionally tied to content keys that
// unlock protected assets, and a list of map sectors. The cache keeps the
// map's cinematics by id, tells its listeners when one starts and, when a
// server-started one ends, answers the server (message 272).
//
// The cache stands on its own until the map layout context holds it; it
// lives in property slot 90 (MapCinematicContext). Nothing here takes locks.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Vara/World/Frame/WldContext.h"

namespace MapCinematic {

struct CObject {
    TString<char16_t> name;
    uint32_t word1 = 0;
    uint32_t word2 = 0;
    float continent[2] = {};
};

struct CGroup {
    TString<char16_t> name;
    TArray<CObject*> objects{64};
    uint32_t keyIdA = 0;
    uint32_t keyIdB = 0;
    ~CGroup();
};

class CCinematic {
public:
    CCinematic(uint32_t id, uint32_t value2) : m_id(id), m_value2(value2) {}
    ~CCinematic();
    CCinematic(const CCinematic&) = delete;
    CCinematic& operator=(const CCinematic&) = delete;

    uint32_t GetValue2() const { return m_value2; }
    uint32_t GetId() const { return m_id; }
    unsigned GetGroupCount() const { return m_groups.Count(); }
    const CGroup* GetGroup(unsigned index) const { return index < m_groups.Count() ? m_groups[index] : nullptr; }
    const void* GetSector(unsigned index) const { return index < m_sectors.Count() ? m_sectors[index] : nullptr; }
    unsigned GetSectorCount() const { return m_sectors.Count(); }
    // Every listed sector is revealed.
    bool AreSectorsKnown() const { return m_flags & 1; }

    CGroup* AddGroup();
    void AddSector(const void* sectorDef, bool revealed);

private:
    TArray<CGroup*> m_groups{64};
    uint32_t m_flags = 1;
    TArray<const void*> m_sectors{64};
    uint32_t m_id;
    uint32_t m_value2;
};

class ICinematicNotify {
public:
    virtual void OnCinematicStarted(const CCinematic* cinematic, uint32_t value) { (void)cinematic, (void)value; }

protected:
    ~ICinematicNotify() = default;
};

enum : uint32_t { CINEMATIC_SHOWING = 0x1, CINEMATIC_FROM_SERVER = 0x2 };

class CContext {
public:
    CContext() = default;
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    const CCinematic* FindCinematic(uint32_t id) const;
    // Caches a cinematic the server built; an id already cached keeps the
    // cached one (logged, and the cache still starts it). Takes ownership.
    void AddServerCinematic(CCinematic* cinematic, uint32_t value);
    // False for an id not cached.
    bool ReplayServerCinematic(uint32_t id, uint32_t value);
    // The presentation ended: a server-started one is answered with 272.
    void OnCinematicFinished(uint32_t id);
    uint32_t GetFlags() const { return m_flags; }
    // The map goes: every cinematic goes with it.
    void OnMapLeave();

    void AddListener(ICinematicNotify* notify) { m_notifier.Add(notify); }
    void RemoveListener(ICinematicNotify* notify) { m_notifier.Remove(notify); }

private:
    TSortedArray<CCinematic*> m_cached;
    uint32_t m_flags = 0;
    TWorldListeners<ICinematicNotify> m_notifier;
};

}  // namespace MapCinematic

constexpr unsigned PROP_SLOT_MAP_CINEMATIC = 90;
using CMapCinematicSlot = TWorldContextSlot<MapCinematic::CContext, PROP_SLOT_MAP_CINEMATIC>;

inline MapCinematic::CContext* MapCinematicContext() { return CMapCinematicSlot::Get(); }
void MapCinematicStartup();

// Client message 272 (the cinematic ended), through the game connection.
bool MapCinematicSendFinished(uint32_t id);
