// The reward-track manager of a player.

#include "Vara/Char/Cli/CharCliRewardTrack.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliRequest.h"
#include "Vara/Char/Cli/CharCliSkillMgr.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Content/Content.h"

namespace CharClient {

namespace RTS = CharRewardTrackSchema;

namespace {

// The values a prerequisite's type word can hold: a progress definition to complete, a minimum for
// the account triplet's first number, or another track to complete.
constexpr uint32_t PREREQ_TYPE_PROGRESS = 0;
constexpr uint32_t PREREQ_TYPE_ACCOUNT = 263;
constexpr uint32_t PREREQ_TYPE_TRACK = 280;
// GetCycleFraction measures its cycle as this many widths of the current tier.
constexpr uint32_t CYCLE_TIERS = 5;

// The player's skill manager holds the points a track advance spends.
uint32_t PlayerSkillPoints(CPlayer* player) { return player ? player->GetSkillMgr().GetSkillPoints() : 0; }

// Shared by the managers of all players, and not null: RewardTrackSetSkillPointsQuery puts the
// default back when it is given null, so CanAdvance calls it unchecked.
RewardTrackSkillPointsQuery s_skillPoints = &PlayerSkillPoints;

uint32_t TrackKind(const void* track) { return ProgressContentU32(track, RTS::KIND); }
uint32_t TrackTierCount(const void* track) { return ProgressContentU32(track, RTS::TIER_COUNT); }
uint32_t TrackTierWord(const void* track, uint32_t tier, uint32_t offset) {
    return ProgressContentU32(ProgressContentElement(track, RTS::TIERS, tier, RTS::TIER_BYTES), offset);
}
// Two steps: the list holds 4-byte slots, and each slot leads to a prerequisite record. Null when
// the list has no such element.
const void* Prereq(const void* track, uint32_t index) {
    const void* slot = ProgressContentElement(track, RTS::PREREQS, index, 4);
    return slot ? ProgressContentSlot(slot, 0, RTS::PREREQ_BYTES) : nullptr;
}

}  // namespace

void RewardTrackSetSkillPointsQuery(RewardTrackSkillPointsQuery query) {
    s_skillPoints = query ? query : &PlayerSkillPoints;
}

// The player must not be null here. Both registrations last until the destructor or
// OnPlayerDeleted undoes them, whichever comes first.
CRewardTrackMgr::CRewardTrackMgr(CPlayer* player) : m_player(player) {
    m_player->GetProgressMgr().AddNotify(this);
    m_player->AddNotify(this);
}

// Listeners hear of the end first, while the manager can still answer them. After OnPlayerDeleted
// m_player is null and both registrations are already gone, so nothing is removed twice.
CRewardTrackMgr::~CRewardTrackMgr() {
    m_notify.Notify(&IRewardTrackNotify::OnRewardTrackMgrDestroyed, this);
    if (m_player) {
        m_player->GetProgressMgr().RemoveNotify(this);
        m_player->RemoveNotify(this);
    }
}

void CRewardTrackMgr::AddNotify(IRewardTrackNotify* notify) {
    // Adding a listener again has no effect, so one that registers twice still needs only one
    // RemoveNotify.
    if (!m_notify.IsRegistered(notify))
        m_notify.Add(notify);
}

void CRewardTrackMgr::RemoveNotify(IRewardTrackNotify* notify) { m_notify.Remove(notify); }

// The stored snapshot, not a live reading: the track, its last gain and the points before that
// gain, as RefreshSlot or OnProgressLifetimeChanged left them. Its track can differ from
// GetSlotTrack after the slot was given a new one.
const CRewardTrackMgr::SlotState& CRewardTrackMgr::State(uint32_t slot) const {
    ASSERTMSG(slot < CHAR_REWARD_TRACK_SLOTS, "slot < CHAR_REWARD_TRACK_SLOTS");
    return m_slots[slot];
}

const void* CRewardTrackMgr::GetSlotTrack(uint32_t slot) const {
    ASSERTMSG(slot < CHAR_REWARD_TRACK_SLOTS, "slot < arrsize(m_tracks)");
    return m_tracks[slot];
}

bool CRewardTrackMgr::IsSlotBitSet(uint32_t slot) const {
    ASSERTMSG(slot < CHAR_REWARD_TRACK_SLOTS, "slot < CHAR_REWARD_TRACK_SLOTS");
    // The shift binds tighter than the mask, so this reads bit number slot. ClaimSlot sets the
    // bit; SetSlotTrack and SetSlotTracks clear it.
    return m_slotBits >> slot & 1;
}

// Level 0 stands for no player, no controlled character or no stats, so a track or tier with a
// minimum level above 0 fails its check until a character is there.
uint32_t CRewardTrackMgr::PlayerLevel() const {
    const CCharacter* character = m_player ? m_player->GetCharControlled() : nullptr;
    const CCoreStats* stats = character ? character->GetCoreStats() : nullptr;
    return stats ? stats->GetLevel() : 0;
}

// The points are the maximum value of the track's progress record; a track without a definition or
// a record yet has 0.
uint32_t CRewardTrackMgr::GetTrackPoints(const void* track) const {
    const void* def = ProgressContentSlot(track, RTS::PROGRESS);
    const CProgress* record = def && m_player ? m_player->GetProgressMgr().FindByDef(def) : nullptr;
    return record ? record->GetMaxValue() : 0;
}

bool CRewardTrackMgr::IsRecordComplete(const void* def) const {
    const CProgress* record = def && m_player ? m_player->GetProgressMgr().FindByDef(def) : nullptr;
    return record && record->IsComplete();
}

// Thresholds are running totals, and a tier ends when its threshold is reached. With thresholds
// 100 and 250, 99 points give tier 0, 100 give tier 1, and 250 give -1, or 0 on a repeating track.
int32_t CRewardTrackMgr::GetTierIndex(uint32_t points, const void* track) const {
    ASSERTMSG(track, "rewardTrack");
    const uint32_t count = TrackTierCount(track);
    for (uint32_t tier = 0; tier < count; ++tier) {
        if (TrackTierWord(track, tier, RTS::TIER_THRESHOLD) > points)
            return static_cast<int32_t>(tier);
    }
    return ProgressContentU32(track, RTS::REPEAT) ? 0 : -1;
}

// The bounds of the points' tier: the previous threshold (0 for the first
// tier) and the tier's own; past the last tier, the last tier's.
static bool TrackTierBounds(const void* track, int32_t index, uint32_t* lower, uint32_t* upper) {
    const uint32_t count = TrackTierCount(track);
    if (!count)
        return false;
    // Index -1, which GetTierIndex returns past the end, falls back to the last tier: with
    // thresholds 100 and 250 the bounds are then 100 and 250.
    const uint32_t tier = index < 0 || static_cast<uint32_t>(index) >= count ? count - 1 : static_cast<uint32_t>(index);
    *upper = TrackTierWord(track, tier, RTS::TIER_THRESHOLD);
    *lower = tier ? TrackTierWord(track, tier - 1, RTS::TIER_THRESHOLD) : 0;
    return true;
}

float CRewardTrackMgr::GetCycleFraction(uint32_t points, const void* track) const {
    uint32_t lower = 0, upper = 0;
    // The null test must stay first, since GetTierIndex asserts on a null track.
    if (!track || !TrackTierBounds(track, GetTierIndex(points, track), &lower, &upper))
        return 0.0f;
    // Multiplied in 64 bits, so five times a wide tier cannot wrap. For a tier from 700 to 800 the
    // cycle is 500 points: 730 points leave a remainder of 230, a fraction of 0.46.
    const uint64_t width = uint64_t{CYCLE_TIERS} * (upper - lower);
    if (!width)
        return 0.0f;
    return static_cast<float>(points % width) / static_cast<float>(width);
}

// A tier whose threshold is 0, or equal to the one before it, has no width:
// its fraction is 0 (the remainder of a division by 0 has no value).
float CRewardTrackMgr::GetTierFraction(const void* track) const {
    uint32_t lower = 0, upper = 0;
    const uint32_t points = GetTrackPoints(track);
    if (!track || !TrackTierBounds(track, GetTierIndex(points, track), &lower, &upper) || upper == 0 || upper == lower)
        return 0.0f;
    // Inside a tier the points are below upper, so the remainder leaves them as they are: 175
    // points between 100 and 250 give 75 / 150 = 0.5.
    return (static_cast<float>(points % upper) - static_cast<float>(lower)) / (static_cast<float>(upper) - lower);
}

uint64_t CRewardTrackMgr::GetExpiry(const void* track) const {
    auto* values = const_cast<TSortedArray<ServerValue>*>(&m_serverValues);
    const auto* entry = track ? values->Find(ProgressContentId(track)) : nullptr;
    // Widened before the multiplication: an expiry of 5,000,000 becomes 5,000,000,000, which 32
    // bits cannot hold. 0 means that the server sent no value for the track.
    return entry ? uint64_t{entry->value.expiry} * 1000 : 0;
}

// The result tells a stored 0 from no entry at all, which IsTrackVisibleFor relies on. Without an
// entry *value is left untouched, so callers set it beforehand.
bool CRewardTrackMgr::GetServerValue(const void* track, uint32_t* value) const {
    auto* values = const_cast<TSortedArray<ServerValue>*>(&m_serverValues);
    const auto* entry = track ? values->Find(ProgressContentId(track)) : nullptr;
    if (entry)
        *value = entry->value.value;
    return entry != nullptr;
}

const void* CRewardTrackMgr::GetMapTrack(uint32_t mapId) const {
    auto* tracks = const_cast<TSortedArray<const void*>*>(&m_mapTracks);
    const auto* entry = tracks->Find(mapId);
    // Null both for a map that was never set and for one whose stored track is null.
    return entry ? entry->value : nullptr;
}

// A track's kind is also the index of the slot it belongs in, so only that one slot is compared.
bool CRewardTrackMgr::IsInItsSlot(const void* track) const {
    const uint32_t kind = TrackKind(track);
    return track && kind < CHAR_REWARD_TRACK_SLOTS && m_tracks[kind] == track;
}

bool CRewardTrackMgr::IsTrackComplete(const void* track) const {
    return IsRecordComplete(ProgressContentSlot(track, RTS::PROGRESS));
}

// Asks for completion of the unlocking definition in the account lifetime alone, where
// IsTrackVisibleFor accepts what IsComplete reports.
bool CRewardTrackMgr::IsUnlockedForLifetime8(const void* track) const {
    const void* def = ProgressContentSlot(track, RTS::UNLOCK);
    const CProgress* record = def && m_player ? m_player->GetProgressMgr().FindByDef(def) : nullptr;
    return record && record->IsCompleteFor(PROGRESS_LIFETIME_ACCOUNT);
}

bool CRewardTrackMgr::IsPrereqMet(const void* prereq) const {
    const uint32_t type = ProgressContentU32(prereq, RTS::PREREQ_TYPE);
    switch (type) {
    case PREREQ_TYPE_PROGRESS:
        return IsRecordComplete(ProgressContentSlot(prereq, RTS::PREREQ_DEF));
    case PREREQ_TYPE_ACCOUNT:
        return m_player && m_player->GetAccountMgr().GetTripletFirst() >= ProgressContentU32(prereq, RTS::PREREQ_MINIMUM);
    case PREREQ_TYPE_TRACK: {
        // Either is enough: the named track is complete, or the further definition's record has a
        // count other than 0 in the account lifetime.
        if (IsTrackComplete(ProgressContentSlot(prereq, RTS::PREREQ_DEF)))
            return true;
        const void* further = ProgressContentSlot(prereq, RTS::PREREQ_FURTHER);
        const CProgress* record = further && m_player ? m_player->GetProgressMgr().FindByDef(further) : nullptr;
        return record && record->GetCount(PROGRESS_LIFETIME_ACCOUNT) != 0;
    }
    default:
        return DataCheckFailed(__FILE__, __LINE__, "reward track prerequisite: type %u", type);
    }
}

// The checks run in turn and the first failure decides: the unlock, the levels, the main
// prerequisite, then the listed ones, which must all be met.
bool CRewardTrackMgr::IsAvailable(const void* track) const {
    if (!track || !m_player)
        return false;
    const CUnlockMgr& unlocks = m_player->GetUnlockMgr();
    // A track the unlock manager has no entry for needs no unlock, so only an entry that is still
    // locked stops it.
    if (unlocks.HasEntry(track) && !unlocks.IsUnlocked(track))
        return false;
    // Tracks of the own kind skip the level checks here; CanAdvance makes them instead, so such a
    // track can be available before the player has the level to advance it.
    if (TrackKind(track) != REWARD_TRACK_KIND_OWN) {
        const uint32_t level = PlayerLevel();
        if (level < ProgressContentU32(track, RTS::MIN_LEVEL))
            return false;
        const int32_t tier = GetCurrentTier(track);
        // The tier is negative once the points pass the last threshold; no tier level applies
        // then, and the cast must not turn -1 into an index.
        if (tier >= 0 && static_cast<uint32_t>(tier) < TrackTierCount(track) &&
            level < TrackTierWord(track, static_cast<uint32_t>(tier), RTS::TIER_MIN_LEVEL))
            return false;
    }
    // The main prerequisite has a slot of its own and is not part of the counted list, so it is
    // tested even when the count is 0.
    if (const void* main = ProgressContentSlot(track, RTS::PREREQ, RTS::PREREQ_BYTES); main && !IsPrereqMet(main))
        return false;
    const uint32_t count = ProgressContentU32(track, RTS::PREREQ_COUNT);
    for (uint32_t i = 0; i < count; ++i) {
        const void* prereq = Prereq(track, i);
        if (prereq && !IsPrereqMet(prereq))
            return false;
    }
    return true;
}

bool CRewardTrackMgr::IsTrackVisibleFor(const void* track, bool relaxed) const {
    ASSERTMSG(track, "rewardTrack");
    // Relaxed lifts the availability and completion checks for tracks of the own kind only; the
    // server value below still applies to them.
    if (!(relaxed && TrackKind(track) == REWARD_TRACK_KIND_OWN)) {
        if (!IsAvailable(track))
            return false;
        if (IsTrackComplete(track) && !ProgressContentU32(track, RTS::REPEAT))
            return false;
    }
    uint32_t value = 0;
    // A track the server sent no value for passes, as does one with a value other than 0. A stored
    // 0 hides the track unless its unlocking definition is complete.
    if (!GetServerValue(track, &value) || value != 0)
        return true;
    return IsRecordComplete(ProgressContentSlot(track, RTS::UNLOCK));
}

// Null asks about the track in the own-kind slot. Tracks of other kinds cannot be advanced this
// way.
bool CRewardTrackMgr::CanAdvance(const void* track) const {
    if (!track)
        track = m_tracks[REWARD_TRACK_KIND_OWN];
    if (!track || TrackKind(track) != REWARD_TRACK_KIND_OWN || !IsAvailable(track) || IsTrackComplete(track))
        return false;
    // Not a repeat of IsAvailable, which leaves the levels of own-kind tracks unchecked.
    const uint32_t level = PlayerLevel();
    const int32_t tier = GetCurrentTier(track);
    if (level < ProgressContentU32(track, RTS::MIN_LEVEL) || tier < 0 || static_cast<uint32_t>(tier) >= TrackTierCount(track))
        return false;
    if (level < TrackTierWord(track, static_cast<uint32_t>(tier), RTS::TIER_MIN_LEVEL))
        return false;
    const uint32_t threshold = TrackTierWord(track, static_cast<uint32_t>(tier), RTS::TIER_THRESHOLD);
    const uint32_t points = GetTrackPoints(track);
    // Compared before subtracting, as the unsigned difference would wrap. With a threshold of 250
    // and 175 points, 75 are missing, and the player needs at least 75 skill points.
    const uint32_t missing = threshold > points ? threshold - points : 0;
    return s_skillPoints(m_player) >= missing;
}

void CRewardTrackMgr::RefreshSlot(uint32_t slot) {
    ASSERTMSG(slot < CHAR_REWARD_TRACK_SLOTS, "slot < CHAR_REWARD_TRACK_SLOTS");
    // Starts the snapshot afresh: no gain yet, and the present points as the value that later
    // gains are shown against.
    m_slots[slot] = {m_tracks[slot], 0, GetTrackPoints(m_tracks[slot])};
}

void CRewardTrackMgr::RefreshAllSlots() {
    for (uint32_t slot = 0; slot < CHAR_REWARD_TRACK_SLOTS; ++slot)
        RefreshSlot(slot);
}

void CRewardTrackMgr::ClaimSlot(const void* track, uint32_t slot) {
    ASSERTMSG(track, "rewardTrackDef");
    ASSERTMSG(slot < CHAR_REWARD_TRACK_SLOTS, "slot < CHAR_REWARD_TRACK_SLOTS");
    // Set at once, without waiting for the server, and kept until the slot is next given a track.
    // m_tracks itself does not change here.
    m_slotBits |= 1u << slot;
    CharRequestSend(CharMsgCli141{141, ProgressContentId(track), static_cast<uint8_t>(slot)});
}

bool CRewardTrackMgr::SelectTrack(const void* track) {
    // The test is on the track now in the own-kind slot, not on the one passed in: if that slot is
    // empty or its track cannot advance, nothing is sent.
    if (!track || !CanAdvance(nullptr))
        return false;
    CharRequestSend(CharMsgCli140{140, ProgressContentId(track)});
    return true;
}

void CRewardTrackMgr::SendTrackChoice(const void* track, uint32_t value) {
    ASSERTMSG(track, "rewardTrackDef");
    // The message carries the value as one byte; 256 would go out as 0.
    ASSERTMSG(value <= 0xFF, "value <= MAX_BYTE");
    CharRequestSend(CharMsgCli142{142, ProgressContentId(track), static_cast<uint8_t>(value)});
}

void CRewardTrackMgr::SetSlotTracks(const uint32_t (&trackIds)[CHAR_REWARD_TRACK_SLOTS]) {
    for (uint32_t slot = 0; slot < CHAR_REWARD_TRACK_SLOTS; ++slot) {
        m_tracks[slot] = ContentContext()->FindByDataId(Content::CONTENT_TYPE_REWARD_TRACK, trackIds[slot]);
        m_slotBits &= ~(1u << slot);
        // Sent slot by slot: a listener called for slot 0 still finds the former tracks in the
        // later slots.
        m_notify.Notify(&IRewardTrackNotify::OnSlotTrackSet, slot);
        // Only an empty snapshot is filled. One that holds a track keeps it, with its gain, until
        // RefreshSlot or new progress replaces it.
        if (!m_slots[slot].track)
            RefreshSlot(slot);
    }
}

bool CRewardTrackMgr::SetSlotTrack(uint32_t trackId, uint32_t slot) {
    // Checked before anything else, because the slot serves both as a shift count and as an array
    // index below.
    DATA_CHECK(slot < CHAR_REWARD_TRACK_SLOTS, false, "reward track: slot < arrsize(m_tracks) (%u)", slot);
    m_slotBits &= ~(1u << slot);
    m_tracks[slot] = ContentContext()->FindByDataId(Content::CONTENT_TYPE_REWARD_TRACK, trackId);
    m_notify.Notify(&IRewardTrackNotify::OnSlotTrackSet, slot);
    if (!m_slots[slot].track)
        RefreshSlot(slot);
    return true;
}

void CRewardTrackMgr::SetServerValue(uint32_t trackId, uint32_t value, uint32_t expiry) {
    unsigned at = 0;
    // On a miss, Find leaves in at the place where the id belongs, so InsertAt keeps the array
    // sorted for later lookups.
    auto* entry = m_serverValues.Find(trackId, &at);
    if (!entry)
        entry = &m_serverValues.InsertAt(at, trackId);
    // Stored before the listeners are told, so they can already read it through GetServerValue. A
    // value of 0 keeps its entry, since a stored 0 and a missing one mean different things to
    // IsTrackVisibleFor.
    entry->value = {value, expiry};
    const void* track = ContentContext()->FindByDataId(Content::CONTENT_TYPE_REWARD_TRACK, trackId);
    if (value)
        m_notify.Notify(&IRewardTrackNotify::OnServerValueSet, track, value, expiry);
    else
        m_notify.Notify(&IRewardTrackNotify::OnServerValueCleared, track, value, expiry);
}

// Passes the three numbers on to the listeners and keeps nothing.
void CRewardTrackMgr::NotifyTrackEvent(uint32_t a, uint32_t b, uint32_t c) {
    m_notify.Notify(&IRewardTrackNotify::OnTrackEvent, a, b, c);
}

bool CRewardTrackMgr::SetMapTrack(uint32_t mapId, uint32_t trackIndex) {
    const void* map = ContentContext()->FindByDataId(Content::CONTENT_TYPE_MAP, mapId);
    DATA_CHECK(map, false, "reward track: mapDef (%u)", mapId);
    // Both checks come before the store, so a bad map id or index leaves the map's earlier track
    // in place.
    DATA_CHECK(ProgressContentU32(map, RTS::MAP_TRACK_COUNT) > trackIndex, false,
               "reward track: mapDef->GetRewardTrackCount() > trackIndex (%u)", trackIndex);
    const void* slot = ProgressContentElement(map, RTS::MAP_TRACKS, trackIndex, 4);
    unsigned at = 0;
    auto* entry = m_mapTracks.Find(mapId, &at);
    if (!entry)
        entry = &m_mapTracks.InsertAt(at, mapId);
    entry->value = slot ? ProgressContentSlot(slot, 0) : nullptr;
    return true;
}

// A track names the definition as its unlocking definition, in its main or
// listed prerequisites of type 0 (either definition), or as the progress
// definition of a track of a type-280 prerequisite.
bool CRewardTrackMgr::NamesDefinition(const void* track, const void* def) const {
    if (ProgressContentSlot(track, RTS::UNLOCK) == def)
        return true;
    const uint32_t count = ProgressContentU32(track, RTS::PREREQ_COUNT);
    // Index 0 is the main prerequisite and i - 1 indexes the list, hence the <=: with a count of
    // 2, the passes read the main one, then entries 0 and 1.
    for (uint32_t i = 0; i <= count; ++i) {
        const void* prereq = i == 0 ? ProgressContentSlot(track, RTS::PREREQ, RTS::PREREQ_BYTES) : Prereq(track, i - 1);
        const uint32_t type = ProgressContentU32(prereq, RTS::PREREQ_TYPE);
        if (!prereq)
            continue;
        if (type == PREREQ_TYPE_PROGRESS &&
            (ProgressContentSlot(prereq, RTS::PREREQ_DEF) == def || ProgressContentSlot(prereq, RTS::PREREQ_FURTHER) == def))
            return true;
        // Two hops: the prerequisite names a track, and it is that track's progress definition
        // that is compared.
        if (type == PREREQ_TYPE_TRACK && ProgressContentSlot(ProgressContentSlot(prereq, RTS::PREREQ_DEF), RTS::PROGRESS) == def)
            return true;
    }
    return false;
}

bool CRewardTrackMgr::HasAccountPrereqAbove(const void* track, const void* oldFirst) const {
    // Passed as an untyped pointer so that this method has the same signature as NamesDefinition
    // and AnnounceTracks can take either.
    const uint32_t old = *static_cast<const uint32_t*>(oldFirst);
    const uint32_t count = ProgressContentU32(track, RTS::PREREQ_COUNT);
    for (uint32_t i = 0; i < count; ++i) {
        const void* prereq = Prereq(track, i);
        // The first listed prerequisite of this type decides; later ones are not read. With an old
        // value of 100, a minimum of 120 returns true and one of 100, already met before, returns
        // false.
        if (ProgressContentU32(prereq, RTS::PREREQ_TYPE) == PREREQ_TYPE_ACCOUNT)
            return ProgressContentU32(prereq, RTS::PREREQ_MINIMUM) > old;
    }
    return false;
}

// Walks the content's reward tracks and announces those that the given test picks and that are
// visible now. The test finds tracks the change could concern; the strict visibility check
// confirms that nothing else holds them back.
void CRewardTrackMgr::AnnounceTracks(bool (CRewardTrackMgr::*names)(const void*, const void*) const,
                                     const void* arg) {
    uint32_t cursor = 0;
    while (const void* track = ContentContext()->GetNext(Content::CONTENT_TYPE_REWARD_TRACK, &cursor)) {
        if ((this->*names)(track, arg) && IsTrackVisibleFor(track, false))
            m_notify.Notify(&IRewardTrackNotify::OnTrackAvailable, track);
    }
}

void CRewardTrackMgr::OnProgressLifetimeChanged(CProgress* record, uint32_t, uint32_t oldValue) {
    // No early exit: each slot whose track uses this definition gets its own snapshot and notice.
    for (uint32_t slot = 0; slot < CHAR_REWARD_TRACK_SLOTS; ++slot) {
        const void* track = m_tracks[slot];
        if (!track || ProgressContentSlot(track, RTS::PROGRESS) != record->GetDefinition())
            continue;
        // A value that went down counts as no gain.
        const uint32_t now = GetTrackPoints(track);
        // From 120 to 150 points this stores a gain of 30 over 120; from 150 down to 20, a gain of
        // 0 over 150. It is stored before the notice, so listeners can read it through State.
        m_slots[slot] = {track, now > oldValue ? now - oldValue : 0, oldValue};
        m_notify.Notify(&IRewardTrackNotify::OnSlotProgress, track, slot);
    }
    // The player's specializations unlock their tiers along their own
    // tracks, whether or not a slot holds them.
    m_player->GetSpecializationMgr().OnTrackProgressRecord(record->GetDefinition());
}

void CRewardTrackMgr::OnProgressChanged(CProgress* record) {
    // Only a completed record can newly meet a prerequisite or an unlock, so partial progress
    // skips the walk over the tracks.
    if (record->IsComplete())
        AnnounceTracks(&CRewardTrackMgr::NamesDefinition, record->GetDefinition());
}

void CRewardTrackMgr::OnAccountTripletChanged(CPlayer*, uint32_t first, uint32_t, uint32_t) {
    // Taken as the number before the change, while visibility uses the account's present one.
    // Going from 100 to 150 announces a track with a minimum of 120, but not one of 90, met
    // before, or 200, still unmet. The pointer to the parameter is used only during this call.
    AnnounceTracks(&CRewardTrackMgr::HasAccountPrereqAbove, &first);
}

void CRewardTrackMgr::OnPlayerDeleted(CPlayer* player) {
    ASSERTMSG(player == m_player, "player == m_player");
    m_player->GetProgressMgr().RemoveNotify(this);
    m_player->RemoveNotify(this);
    // Cleared last, after both removals have used it. The destructor then skips them, and lookups
    // that test m_player answer with 0 or false.
    m_player = nullptr;
}

}  // namespace CharClient
