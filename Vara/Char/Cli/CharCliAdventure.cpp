// The controlled player's adventure: running state, leaderboard, objectives,
// results and the adventure requests.

#include "Vara/Char/Cli/CharCliAdventure.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Char/Cli/CharCliCollections.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliRequest.h"

namespace CharClient {

namespace {

// Stands in until CharSetAdventureWorld installs another world. HasObjective answers false here,
// so AddObjective refuses every id while this one is in place.
class CDatabaseAdventureWorld final : public IAdventureWorld {
public:
    bool FindLeaderboard(uint32_t id, const char16_t** name) override {
        *name = u"";
        return id && CharCollectionContentHas(CONTENT_TYPE_ADVENTURE_LEADERBOARD, id);
    }
    bool HasObjective(uint32_t) override { return false; }
    void OnAdventureStarted(uint32_t) override {}
    void ListenToObjective(uint32_t, CAdventureMgr*, bool) override {}
};
CDatabaseAdventureWorld s_adventureDatabase;
IAdventureWorld* s_adventureWorld = &s_adventureDatabase;

}  // namespace

// Null puts the default back, so s_adventureWorld is never null and the manager calls it without a
// check.
void CharSetAdventureWorld(IAdventureWorld* world) { s_adventureWorld = world ? world : &s_adventureDatabase; }

// Listeners are told first, while the members are still intact, so they can unregister inside the
// callback; the assert then expects an empty list. Releasing the objectives last ends the
// listening that AddObjective began with this manager's pointer.
CAdventureMgr::~CAdventureMgr() {
    m_notify.Notify(&IAdventureMgrNotify::OnAdventureMgrDestroyed);
    ASSERTMSG(m_notify.IsEmpty(), "m_notify.IsEmpty()");
    ReleaseObjectives();
}

// The stored value is looked up again on each read, because StoreResult accepts any value: one
// without a leaderboard in the content reads as 0.
uint32_t CAdventureMgr::GetAdventureResult(uint32_t adventureId) const {
    const uint32_t* stored = m_results.Get(adventureId);
    const char16_t* name = nullptr;
    return stored && s_adventureWorld->FindLeaderboard(*stored, &name) ? *stored : 0;
}

void CAdventureMgr::RegisterNotify(IAdventureMgrNotify* notify) {
    ASSERTMSG(notify && !m_notify.IsRegistered(notify), "handler");
    m_notify.Add(notify);
}
void CAdventureMgr::UnregisterNotify(IAdventureMgrNotify* notify) { m_notify.Remove(notify); }

bool CAdventureMgr::RequestAdventure27() { return CharRequestSend(CharMsgCli27{27}); }
bool CAdventureMgr::RequestAdventure29() { return CharRequestSend(CharMsgCli29{29}); }
bool CAdventureMgr::RequestAdventure28() { return CharRequestSend(CharMsgCli28{28}); }
bool CAdventureMgr::RequestAdventure30() { return CharRequestSend(CharMsgCli30{30}); }

void CAdventureMgr::OnObjectiveGone(uint32_t objectiveId) {
    for (unsigned i = 0; i < m_objectives.Count(); ++i)
        if (m_objectives[i] == objectiveId) {
            s_adventureWorld->ListenToObjective(objectiveId, this, false);
            // Order is not kept: removing 5 from [5, 7, 9] leaves [9, 7]. Only the first match
            // goes, so an id added twice keeps its other entry.
            m_objectives[i] = m_objectives[m_objectives.Count() - 1];
            m_objectives.SetCount(m_objectives.Count() - 1);
            return;
        }
}

void CAdventureMgr::ReleaseObjectives() {
    for (unsigned i = 0; i < m_objectives.Count(); ++i)
        s_adventureWorld->ListenToObjective(m_objectives[i], this, false);
    m_objectives.Clear();
}

void CAdventureMgr::Start() {
    // Set before the calls below, so objectives and listeners already see IsAdventureRunning as
    // true.
    m_flags |= FLAG_RUNNING;
    for (unsigned i = 0; i < m_objectives.Count(); ++i)
        s_adventureWorld->OnAdventureStarted(m_objectives[i]);
    m_notify.Notify(&IAdventureMgrNotify::OnAdventureStarted);
}

void CAdventureMgr::End(uint8_t value) {
    m_flags &= ~FLAG_RUNNING;
    m_notify.Notify(&IAdventureMgrNotify::OnAdventureEnded, value);
}

bool CAdventureMgr::SetLeaderboard(uint32_t leaderboardId) {
    const char16_t* name = nullptr;
    // An unknown leaderboard leaves the current name, flags and objectives untouched.
    if (!s_adventureWorld->FindLeaderboard(leaderboardId, &name))
        return false;
    unsigned n = 0;
    // Longer names are cut at 64 units; the buffer holds 65, so the terminator fits even at n =
    // 64. A null name gives an empty one.
    for (; name && name[n] && n < ADVENTURE_NAME_CHARS; ++n)
        m_name[n] = name[n];
    m_name[n] = 0;
    // This also clears the running flag, without OnAdventureEnded being sent.
    m_flags = 0;
    m_leaderboard = leaderboardId;
    // A new adventure: the previous one's objectives go.
    ReleaseObjectives();
    return true;
}

bool CAdventureMgr::AddObjective(uint32_t objectiveId) {
    if (!s_adventureWorld->HasObjective(objectiveId))
        return false;
    DATA_CHECK(m_objectives.Count() < ADVENTURE_TABLE_MAX, false, "adventure: more than %u objectives",
               ADVENTURE_TABLE_MAX);
    // Listed before listening starts, so OnObjectiveGone can find the entry from the first
    // callback on.
    m_objectives.Add(objectiveId);
    s_adventureWorld->ListenToObjective(objectiveId, this, true);
    return true;
}

void CAdventureMgr::Value(uint8_t value) { m_notify.Notify(&IAdventureMgrNotify::OnAdventureValue, value); }

bool CAdventureMgr::StoreResult(uint32_t adventureId, uint32_t value) {
    // A known adventure is overwritten even when the table is full; the limit applies to new ids
    // only.
    if (uint32_t* stored = m_results.Get(adventureId)) {
        *stored = value;
        return true;
    }
    DATA_CHECK(m_results.Count() < ADVENTURE_TABLE_MAX, false, "adventure: more than %u results", ADVENTURE_TABLE_MAX);
    m_results.Add(adventureId, value);
    return true;
}

}  // namespace CharClient
