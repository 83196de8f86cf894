#pragma once
// The big battle context: for large battles the game server merges worlds
// and tells the client, per playlist, which world counts as which (message
// 74). The context keeps these merge sets and the worlds the client knows
// by id, answers which world another one stands for and whether a set
// merges a world into a given one, and offers the debug commands "s" and
// "merge [names]".
//
//   Guid target;
//   BigBattleContextGet()->ResolveWorld(&target, playlist, homeWorld);
//
// A playlist's set is replaced whole by each 74; the sets are bounded
// (BIGB_MERGE_SETS_MAX playlists): a 74 for one playlist more is dropped.
// One context per client context thread, in property slot 16; no locks.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Dictionary.h"
#include "Vara/World/Frame/WldContext.h"

namespace BigBattle {

constexpr unsigned MERGE_SETS_MAX = 64;

// A world the client knows by its Guid: world objects add themselves to the
// context and remove themselves before they go.
class IWorld {
public:
    virtual const Guid& GetWorldGuid() const = 0;
    // The world's name (never null).
    virtual const char16_t* GetWorldName() const = 0;

protected:
    ~IWorld() = default;
};

// A playlist's merge set: each world to the world it is merged into.
class CMergeSet {
public:
    bool Add(const Guid& world, const Guid& target);
    void Clear() { m_entries.Clear(); }
    const Guid* Find(const Guid& world) const { return m_entries.Get(world); }
    bool HasTarget(const Guid& target) const;
    unsigned Count() const { return m_entries.Count(); }
    template <class F>
    void ForEach(F f) const {
        for (const auto& entry : const_cast<CMergeSet*>(this)->m_entries)
            f(entry.key, entry.value);
    }

private:
    TDictionary<Guid, Guid> m_entries{8};
};

class CContext {
public:
    CContext() = default;
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    void AddWorld(IWorld* world);
    void RemoveWorld(const Guid& id);
    void RefreshWorld(IWorld* world);
    // The debug commands; true when the text was one.
    bool HandleCommand(const char16_t* text);
    IWorld* FindWorld(const Guid& id) const;
    const CMergeSet* FindMergeSet(const Guid& playlist) const;
    // The world that world is merged into under the playlist, or world.
    void ResolveWorld(Guid* out, const Guid& playlist, const Guid& world) const;
    bool IsMergeTarget(const Guid& playlist, const Guid& world) const;
    // Replaces the playlist's set by the pairs (ids[0], ids[1]), (ids[2],
    // ids[3]), ...; an odd last id is ignored. False when the set is new
    // and the sets are full (nothing kept).
    bool SetMergeSet(const Guid& playlist, unsigned count, const Guid* ids);

    unsigned GetMergeSetCount() const { return m_mergeSets.Count(); }
    unsigned GetWorldCount() const { return m_worlds.Count(); }

private:
    void PrintMergeSets(bool names) const;

    TDictionary<Guid, IWorld*> m_worlds{8};
    TDictionary<Guid, CMergeSet*> m_mergeSets{8};
};

}  // namespace BigBattle

constexpr unsigned PROP_SLOT_BIG_BATTLE_CLIENT = 16;
using CBigBattleContextSlot = TWorldContextSlot<BigBattle::CContext, PROP_SLOT_BIG_BATTLE_CLIENT>;
inline BigBattle::CContext* BigBattleContextGet() { return CBigBattleContextSlot::Get(); }
void BigbCliContextStartup();

// The messages of module 6: 73 (taken and ignored), 74 (a merge set); the
// client's request 21 (the "s" command).
constexpr uint32_t BIGB_MSG_MODULE = 6;
constexpr uint16_t BIGB_MSG_CLI_COMMAND = 21;
constexpr unsigned BIGB_MERGE_IDS_MAX = 255;
#pragma pack(push, 1)
struct BigbMsgSrv73 {
    uint16_t msgId;
    uint8_t byte;
    uint32_t value;
};
struct BigbMsgSrv74 {
    uint16_t msgId;
    Guid playlist;
    uint8_t count;
    const Guid* ids;
};
struct BigbMsgCli21 {
    uint16_t msgId;
    uint32_t value;
};
#pragma pack(pop)
void BigbCliMsgStartup();
