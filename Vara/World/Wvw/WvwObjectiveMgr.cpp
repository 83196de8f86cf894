// The WvW objective manager: ownership, capture times, scores and standings.

#include "Vara/World/Wvw/WvwObjectiveMgr.h"

#include <cfloat>

#include "Core/Basics/Assert.h"

namespace WvwClient {

namespace {

// The position of the id in a sorted list, and whether it is there.
template <class T, class K>
unsigned WvwLowerBound(const TArray<T>& list, uint32_t id, K key, bool* found) {
    // Everything before lo stays below the id and everything from hi on is not below it, so lo
    // ends at the first key not below the id. In 10, 20, 30 the id 20 gives 1 and found; 25 gives
    // 2 and not found, the place where an insert keeps the order.
    unsigned lo = 0, hi = list.Count();
    while (lo < hi) {
        const unsigned mid = (lo + hi) / 2;
        if (key(list[mid]) < id)
            lo = mid + 1;
        else
            hi = mid;
    }
    *found = lo < list.Count() && key(list[lo]) == id;
    return lo;
}
uint32_t WvwIdOf(uint32_t id) { return id; }
uint32_t WvwDataIdOf(const ObjectiveData& data) { return data.objectiveId; }

// Team 0 sorts before every team and team 4 after every team.
template <class Less>
void WvwSortTeams(uint32_t order[WVW_TEAM_IDS], Less less) {
    for (uint32_t i = 0; i < WVW_TEAM_IDS; ++i)
        order[i] = i;
    auto before = [&](uint32_t a, uint32_t b) {
        // Inequality, not plain true, so that a team never sorts before itself; less is asked only
        // about teams 1 to 3.
        if (a == 0 || b == WVW_TEAM_IDS - 1)
            return a != b;
        if (b == 0 || a == WVW_TEAM_IDS - 1)
            return false;
        return less(a, b);
    };
    // Insertion sort: it swaps only on a strict "before", so teams that less cannot tell apart
    // stay in id order.
    for (uint32_t i = 1; i < WVW_TEAM_IDS; ++i)
        for (uint32_t j = i; j > 0 && before(order[j], order[j - 1]); --j) {
            const uint32_t t = order[j];
            order[j] = order[j - 1];
            order[j - 1] = t;
        }
}

constexpr uint32_t WvwOBJECTIVE_TYPE_TIE_BREAKER = 1;

}  // namespace

CObjectiveMgr::CObjectiveMgr() {
    // This is what zeroes the second standing, which ResetTeams does not set. Until
    // ComputeSecondStanding has run, every team therefore has standing 0.
    for (Team& team : m_teams)
        team = Team{};
    ResetTeams();
}

void CObjectiveMgr::SetNotify(IOwnerNotify* notify) {
    // The owner can be set only once; a further call trips the assertion, even with null.
    ASSERTMSG(!m_notify, "!m_notify");
    m_notify = notify;
}

void CObjectiveMgr::Initialize() {
    // The total is read once and kept, so SetLookup has to come first; without a lookup it is 0.
    m_totalPoints = m_lookup ? m_lookup->GetTotalPoints() : 0;
    ResetTeams();
}

void CObjectiveMgr::ResetTeams() {
    for (uint32_t t = 0; t < WVW_TEAM_IDS; ++t) {
        Team& team = m_teams[t];
        // Ranks start out as the team ids, so each rank 0 to 4 belongs to exactly one team from
        // the beginning.
        team.scoreRank = team.previousScoreRank = t;
        team.score = team.value = team.pointsPerTick = 0;
        for (uint32_t map = 0; map < WVW_MAPS; ++map) {
            team.mapPointsPerTick[map] = 0;
            team.owned[map].Clear();
        }
    }
}

// Also drops positions and capture times, which ResetTeams keeps. A pending choice survives both.
void CObjectiveMgr::Reset() {
    ResetTeams();
    for (TArray<ObjectiveData>& list : m_objectiveData)
        list.Clear();
}

// The reference points into the list, and a later insert shifts the entries behind it, so use it
// at once.
ObjectiveData& CObjectiveMgr::FindOrAddData(uint32_t objectiveId, uint32_t map) {
    TArray<ObjectiveData>& list = m_objectiveData[map];
    bool found = false;
    const unsigned at = WvwLowerBound(list, objectiveId, WvwDataIdOf, &found);
    if (found)
        return list[at];
    ObjectiveData& data = list.InsertAt(at);
    // Position and capture time arrive through separate calls in either order, so both start as
    // not reported.
    data = {objectiveId, WVW_POSITION_NOT_REPORTED, WVW_POSITION_NOT_REPORTED, WVW_CAPTURE_NONE};
    return data;
}

bool CObjectiveMgr::SetOwner(uint32_t owner, uint32_t map, uint32_t objectiveId, uint32_t ageSeconds, uint32_t now) {
    ObjectiveInfo info{};
    if (owner >= WVW_TEAM_IDS || map >= WVW_MAPS || !m_lookup || !m_lookup->FindObjective(objectiveId, &info))
        return false;
    // The same figure is added on gain and subtracted on loss, so the sums hold only while the
    // lookup keeps giving one value per objective.
    const uint32_t points = info.pointsPerTick;
    // One pass takes the objective from its old owner and gives it to the new one. If one worth 5
    // goes from team 1 to team 3 on map 2, team 1 loses 5 both on that map and in total, and team
    // 3 gains the same. A repeated report for the same owner changes no points.
    for (uint32_t t = 0; t < WVW_TEAM_IDS; ++t) {
        Team& team = m_teams[t];
        bool held = false;
        const unsigned at = WvwLowerBound(team.owned[map], objectiveId, WvwIdOf, &held);
        if (held && t != owner) {
            team.owned[map].RemoveAt(at);
            team.mapPointsPerTick[map] -= points;
            // Hub objectives count in the hub's own map figure but not in the team total that the
            // standings compare.
            if (map != WVW_MAP_HUB)
                team.pointsPerTick -= points;
        } else if (!held && t == owner) {
            team.owned[map].InsertAt(at) = objectiveId;
            team.mapPointsPerTick[map] += points;
            if (map != WVW_MAP_HUB)
                team.pointsPerTick += points;
        }
    }
    // An age of 30 at time 1000 stores 970; an age of 1000 or more stores 0 instead of wrapping
    // around. WVW_CAPTURE_NONE leaves the stored time as it was.
    if (ageSeconds != WVW_CAPTURE_NONE)
        FindOrAddData(objectiveId, map).captureTime = ageSeconds < now ? now - ageSeconds : 0;
    // Both standings compare points per tick, so both are due; the sorting waits for Update,
    // however many owners change before it.
    m_dirty |= DIRTY_SCORE | DIRTY_STANDING;
    return true;
}

void CObjectiveMgr::SetObjectivePosition(uint32_t objectiveId, uint32_t map, float x, float y) {
    if (map >= WVW_MAPS)
        return;
    ObjectiveData& data = FindOrAddData(objectiveId, map);
    data.x = x;
    data.y = y;
}

void CObjectiveMgr::SetTeamValue(uint32_t team, uint32_t value) {
    // No dirty bit is set, as neither standing reads this value.
    if (team < WVW_TEAM_IDS)
        m_teams[team].value = value;
}

void CObjectiveMgr::SetScore(uint32_t team, uint32_t score) {
    if (team >= WVW_TEAM_IDS)
        return;
    m_teams[team].score = score;
    // The second standing does not look at scores, so only the first is due.
    m_dirty |= DIRTY_SCORE;
}

void CObjectiveMgr::SetChoice(uint32_t id, uint32_t secondValue, unsigned optionCount, const uint16_t* options,
                              unsigned valueCount, const uint8_t* values) {
    m_choice.id = id;
    m_choice.secondValue = secondValue;
    // A null list counts as empty and a long one is cut: of 12 options the first 8 are kept.
    m_choice.optionCount = options && optionCount < WVW_CHOICE_ENTRIES_MAX ? optionCount
                           : options                                       ? WVW_CHOICE_ENTRIES_MAX
                                                                           : 0;
    for (unsigned i = 0; i < m_choice.optionCount; ++i)
        m_choice.options[i] = options[i];
    m_choice.valueCount = values && valueCount < WVW_CHOICE_ENTRIES_MAX ? valueCount
                          : values                                      ? WVW_CHOICE_ENTRIES_MAX
                                                                        : 0;
    m_choice.flags = 0;
    for (unsigned i = 0; i < m_choice.valueCount; ++i) {
        // The top bit moves into flags and the low seven stay as the value: 0x85 at index 2 stores
        // 5 and sets flag bit 2.
        m_choice.values[i] = values[i] & 0x7F;
        if (values[i] & 0x80)
            m_choice.flags |= 1u << i;
    }
    if (m_notify)
        m_notify->OnMgrChoiceOffered();
}

bool CObjectiveMgr::ClearChoice() {
    if (!m_choice.id)
        return false;
    // Cleared before the notification, so GetChoice already answers null inside the callback.
    m_choice.id = 0;
    if (m_notify)
        m_notify->OnMgrChoiceWithdrawn();
    return true;
}

bool CObjectiveMgr::OwnsTypeOnFirstMap(uint32_t team, uint32_t type) const {
    return CountOwnedOfTypeOnMap(team, 0, type) != 0;
}

void CObjectiveMgr::ComputeScoreStanding() {
    uint32_t order[WVW_TEAM_IDS];
    WvwSortTeams(order, [&](uint32_t a, uint32_t b) {
        const Team &ta = m_teams[a], &tb = m_teams[b];
        // With scores 300, 300, 150 and points 20, 35, 50 for teams 1, 2, 3, team 2 takes rank 1,
        // team 1 rank 2 and team 3 rank 3.
        if (ta.score != tb.score)
            return ta.score > tb.score;
        if (ta.pointsPerTick != tb.pointsPerTick)
            return ta.pointsPerTick > tb.pointsPerTick;
        return ta.previousScoreRank < tb.previousScoreRank;
    });
    for (uint32_t rank = 0; rank < WVW_TEAM_IDS; ++rank) {
        Team& team = m_teams[order[rank]];
        // The previous rank changes only when the team moves, so it holds the last different rank,
        // not the one from the last pass.
        if (team.scoreRank != rank) {
            team.previousScoreRank = team.scoreRank;
            team.scoreRank = rank;
        }
    }
}

void CObjectiveMgr::ComputeSecondStanding() {
    uint32_t order[WVW_TEAM_IDS];
    WvwSortTeams(order, [&](uint32_t a, uint32_t b) {
        const Team &ta = m_teams[a], &tb = m_teams[b];
        if (ta.pointsPerTick != tb.pointsPerTick)
            return ta.pointsPerTick > tb.pointsPerTick;
        // Reached only on equal points: a team holding at least one such objective on map 0 goes
        // ahead, and how many it holds does not matter.
        const bool aHolds = OwnsTypeOnFirstMap(a, WvwOBJECTIVE_TYPE_TIE_BREAKER);
        const bool bHolds = OwnsTypeOnFirstMap(b, WvwOBJECTIVE_TYPE_TIE_BREAKER);
        if (aHolds != bHolds)
            return aHolds;
        return ta.previousStanding < tb.previousStanding;
    });
    for (uint32_t rank = 0; rank < WVW_TEAM_IDS; ++rank) {
        Team& team = m_teams[order[rank]];
        if (team.standing != rank) {
            team.previousStanding = team.standing;
            team.standing = rank;
        }
    }
}

void CObjectiveMgr::Update() {
    if (m_dirty & DIRTY_SCORE) {
        ComputeScoreStanding();
        // Cleared before the callback, so a change made inside it marks the standing again. With
        // both bits set the owner is told twice, the first time while the second standing is still
        // the old one.
        m_dirty &= ~DIRTY_SCORE;
        if (m_notify)
            m_notify->OnMgrStandingsChanged();
    }
    if (m_dirty & DIRTY_STANDING) {
        ComputeSecondStanding();
        m_dirty &= ~DIRTY_STANDING;
        if (m_notify)
            m_notify->OnMgrStandingsChanged();
    }
}

const ObjectiveData* CObjectiveMgr::FindObjectiveData(uint32_t objectiveId, uint32_t map) const {
    if (map >= WVW_MAPS)
        return nullptr;
    bool found = false;
    const unsigned at = WvwLowerBound(m_objectiveData[map], objectiveId, WvwDataIdOf, &found);
    // Points into the list, so it must not be kept across calls that add entries or reset the
    // manager.
    return found ? &m_objectiveData[map][at] : nullptr;
}

Coord2f CObjectiveMgr::GetObjectivePosition(uint32_t objectiveId, uint32_t map) const {
    const ObjectiveData* data = FindObjectiveData(objectiveId, map);
    // A missing entry reads the same as one with no reported position.
    return data ? Coord2f{data->x, data->y} : Coord2f{FLT_MAX, FLT_MAX};
}

uint32_t CObjectiveMgr::GetSecondsSinceCapture(uint32_t objectiveId, uint32_t map, uint32_t now) const {
    const ObjectiveData* data = FindObjectiveData(objectiveId, map);
    // A capture time at or after now also gives 0, which keeps the unsigned subtraction from
    // wrapping.
    if (!data || data->captureTime == WVW_CAPTURE_NONE || data->captureTime >= now)
        return 0;
    return now - data->captureTime;
}

uint32_t CObjectiveMgr::GetOwnerTeam(uint32_t objectiveId, uint32_t map) const {
    // The map test sits in the loop condition, so a map out of range falls through to
    // WVW_TEAM_IDS, just like an objective nobody owns.
    for (uint32_t t = 0; map < WVW_MAPS && t < WVW_TEAM_IDS; ++t) {
        bool held = false;
        WvwLowerBound(m_teams[t].owned[map], objectiveId, WvwIdOf, &held);
        if (held)
            return t;
    }
    return WVW_TEAM_IDS;
}

uint32_t CObjectiveMgr::CountOwnedOfTypeOnMap(uint32_t team, uint32_t map, uint32_t type) const {
    if (team >= WVW_TEAM_IDS || map >= WVW_MAPS || !m_lookup)
        return 0;
    uint32_t count = 0;
    const TArray<uint32_t>& owned = m_teams[team].owned[map];
    for (unsigned i = 0; i < owned.Count(); ++i) {
        ObjectiveInfo info{};
        // Adds 1 or 0; the type is read only after the lookup succeeds, so unknown ids are not
        // counted.
        count += m_lookup->FindObjective(owned[i], &info) && info.type == type;
    }
    return count;
}

uint32_t CObjectiveMgr::CountOwnedOfType(uint32_t team, uint32_t type, bool includeHub) const {
    uint32_t count = 0;
    for (uint32_t map = 0; map < WVW_MAPS; ++map)
        if (map != WVW_MAP_HUB || includeHub)
            count += CountOwnedOfTypeOnMap(team, map, type);
    return count;
}

uint32_t CObjectiveMgr::FindTeamByScoreRank(uint32_t rank) const {
    ASSERTMSG(rank < WVW_TEAM_IDS, "rank < WVW_TEAM_IDS");
    // Ranks are always a rearrangement of 0 to 4, so each valid rank finds its team.
    for (uint32_t t = 0; t < WVW_TEAM_IDS; ++t)
        if (m_teams[t].scoreRank == rank)
            return t;
    return 0;
}

uint32_t CObjectiveMgr::FindTeamByStanding(uint32_t rank) const {
    ASSERTMSG(rank < WVW_TEAM_IDS, "rank < WVW_TEAM_IDS");
    // Before the first second standing all teams hold 0, so every rank answers team 0.
    for (uint32_t t = 0; t < WVW_TEAM_IDS; ++t)
        if (m_teams[t].standing == rank)
            return t;
    return 0;
}

}  // namespace WvwClient
