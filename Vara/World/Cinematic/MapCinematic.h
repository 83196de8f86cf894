#pragma once
// Map cinematics: short presentations over the map that the game server
// starts (message 767, or 768 to repeat a known one): groups of named
// objects at points of the continent, optionally tied to content keys that
// unlock protected assets, and a list of map sectors. The cache keeps the
// map's cinematics by id, tells its listeners when one starts and, when a
// server-started one ends, answers the server (message 272).
//
// The cache belongs to the map layout context (property slot 49), which
// empties it when the map goes; MapCinematicContext reaches it. A cinematic
// can also be shown from content (a map cinematic definition, below) once
// IsMapCinematicAllowed says the current map allows it. Nothing here takes
// locks.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Vara/World/Frame/WldContext.h"

namespace MapCinematic {

// A map cinematic definition of the content: its record id and cinematic
// id, and its groups, each with two name texts (the second when set, else
// the first) and objects that name a text and a point of interest. Texts
// are slots of strings in the content arena.
namespace Schema {
constexpr uint32_t DEF_RECORD_ID = 36;   // u32
constexpr uint32_t DEF_ID = 40;          // u32: the cinematic id
constexpr uint32_t DEF_GROUPS = 44;      // slot: group entries
constexpr uint32_t DEF_GROUP_COUNT = 48; // u32
constexpr uint32_t DEF_BYTES = 52;
constexpr uint32_t GROUP_TEXT_1 = 0;       // slot: string
constexpr uint32_t GROUP_TEXT_2 = 4;       // slot: string (0 for none)
constexpr uint32_t GROUP_OBJECTS = 8;      // slot: object entries
constexpr uint32_t GROUP_OBJECT_COUNT = 12;
constexpr uint32_t GROUP_BYTES = 20;
constexpr uint32_t OBJECT_TEXT = 0;  // slot: string
constexpr uint32_t OBJECT_POI = 4;   // slot: point-of-interest definition (0 for none)
constexpr uint32_t OBJECT_BYTES = 12;
}  // namespace Schema

// Whether the current map allows the definition's cinematic: not on a map
// with flag bit 0, only on maps of type 4, 5, 13 and 16, and only when every
// point of interest it names lies on the current continent.
bool IsMapCinematicAllowed(const void* mapCinematicDef);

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
    // Shows the definition's cinematic (built from content and cached on
    // first use; its objects stand where the layout puts their points of
    // interest): listeners hear it with value 0. Nothing while one shows.
    void ShowMapCinematic(const void* mapCinematicDef);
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

// The calling thread's map layout context's cache; null without one.
MapCinematic::CContext* MapCinematicContext();

// Client message 272 (the cinematic ended), through the game connection.
bool MapCinematicSendFinished(uint32_t id);
