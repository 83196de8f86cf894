#pragma once
// The adventure the controlled player is in (a timed activity with a
// leaderboard): its leaderboard and name, its objectives, whether it runs,
// and the player's stored result per adventure; it sends the four
// adventure requests. Records are named by their data id (0: none).

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Services/TagList/TagList.h"

namespace CharClient {

class CAdventureMgr;

constexpr uint32_t CONTENT_TYPE_ADVENTURE_LEADERBOARD = 197;
constexpr unsigned ADVENTURE_NAME_CHARS = 64;
// The server fills the objectives and results entry by entry; past this
// many it is refused.
constexpr uint32_t ADVENTURE_TABLE_MAX = 0x10000;

// The leaderboard records and the objectives of the competitive objective
// context, which the game installs (tools and tests their own). The default
// has the content database's leaderboards, without names, and no objectives.
class IAdventureWorld {
public:
    // The leaderboard's decoded name (empty when it has none); false when
    // the content has no such leaderboard.
    virtual bool FindLeaderboard(uint32_t leaderboardId, const char16_t** name) = 0;
    virtual bool HasObjective(uint32_t objectiveId) = 0;
    // The adventure began: each of its objectives hears it.
    virtual void OnAdventureStarted(uint32_t objectiveId) = 0;
    // The manager starts or stops listening to an objective; while it
    // listens, the context calls CAdventureMgr::OnObjectiveGone when the
    // objective goes.
    virtual void ListenToObjective(uint32_t objectiveId, CAdventureMgr* manager, bool listen) = 0;

protected:
    ~IAdventureWorld() = default;
};
void CharSetAdventureWorld(IAdventureWorld* world);

class IAdventureMgrNotify {
public:
    virtual void OnAdventureStarted() {}
    virtual void OnAdventureEnded(uint8_t value) { (void)value; }
    // Listeners unregister here.
    virtual void OnAdventureMgrDestroyed() {}
    virtual void OnAdventureValue(uint8_t value) { (void)value; }

protected:
    ~IAdventureMgrNotify() = default;
};

class CAdventureMgr {
public:
    CAdventureMgr() = default;
    ~CAdventureMgr();
    CAdventureMgr(const CAdventureMgr&) = delete;
    CAdventureMgr& operator=(const CAdventureMgr&) = delete;

    bool IsAdventureRunning() const { return (m_flags & FLAG_RUNNING) != 0; }
    // The leaderboard whose id is stored for the adventure, when the
    // content has it; 0 otherwise.
    uint32_t GetAdventureResult(uint32_t adventureId) const;
    const char16_t* GetAdventureName() const { return m_name; }
    uint32_t GetLeaderboard() const { return m_leaderboard; }
    const uint32_t* GetObjectives() const { return m_objectives.Data(); }
    unsigned GetObjectiveCount() const { return m_objectives.Count(); }
    void RegisterNotify(IAdventureMgrNotify* notify);
    void UnregisterNotify(IAdventureMgrNotify* notify);
    // Requests 27, 29, 28 and 30, without fields; false: not sent.
    bool RequestAdventure27();
    bool RequestAdventure29();
    bool RequestAdventure28();
    bool RequestAdventure30();

    // An objective the manager listens to went: it leaves the list (the
    // last entry takes its place).
    void OnObjectiveGone(uint32_t objectiveId);

    // ---- The server's messages 17-19 and 21-23; false: refused (logged) ----
    void Start();
    void End(uint8_t value);
    bool SetLeaderboard(uint32_t leaderboardId);
    bool AddObjective(uint32_t objectiveId);
    void Value(uint8_t value);
    bool StoreResult(uint32_t adventureId, uint32_t value);

private:
    static constexpr uint32_t FLAG_RUNNING = 0x1;
    void ReleaseObjectives();

    char16_t m_name[ADVENTURE_NAME_CHARS + 1] = {};
    uint32_t m_flags = 0;
    uint32_t m_leaderboard = 0;
    TArray<uint32_t> m_objectives{64};
    TDictionary<uint32_t, uint32_t> m_results{8};
    TTagList<IAdventureMgrNotify> m_notify;
};

}  // namespace CharClient
