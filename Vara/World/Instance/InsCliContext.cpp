// The instance context: flags, joinables, the pending vote, guild tracking,
// the custom managers and the leave predicate.

#include "Vara/World/Instance/InsCliContext.h"

#include <cstring>
#include <utility>

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/World/Instance/InsConst.h"
#include "Vara/World/Instance/InsCliMsg.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/Vote/VoteCli.h"

namespace InstanceClient {

namespace {

// Stands in while no world is installed, so s_world is never null and the methods below call
// through it without a test.
class CNoWorld final : public IInstanceWorld {};
CNoWorld s_noWorld;
IInstanceWorld* s_world = &s_noWorld;

// Returns 0 without a mission context, and the callers treat 0 as no map at all rather than as an
// id that could match.
uint32_t CurrentMapId() {
    MissionClient::CContext* mission = MissionClientContext();
    return mission ? mission->GetMapId() : 0;
}

bool OnInstanceMap() {
    const void* mapDef = MissionCliGetMapDef();
    return mapDef && MissionMapDefGetType(mapDef) == MissionMap::MAP_TYPE_INSTANCE;
}

// Map definition flags of a counted instance.
constexpr uint32_t COUNTED_MAP_FLAGS = (1u << 11) | (1u << 21) | (1u << 25);
// The group kinds whose instances carry map flag 25.
constexpr uint32_t GROUP_KIND_FLAG25 = 7;

// Puts back the empty state, in which the group index is JOINABLE_NONE. The join progress in
// m_joinState is not part of the joinable, so whoever clears the server's joinable has to reset it
// as well.
void ClearJoinable(InstanceJoinable* joinable) {
    joinable->instanceEntryGroupIndex = JOINABLE_NONE;
    joinable->position = {};
    joinable->owner = {};
    joinable->value = 0;
    joinable->byteValue = 0;
    joinable->name[0] = 0;
    joinable->description[0] = 0;
    joinable->entries.Clear();
}

}  // namespace

bool IInstanceWorld::HasVote(uint32_t voteId) {
    const VoteClient::CContext* votes = VoteClientContext();
    return votes && votes->GetVote(voteId);
}

// Passing null goes back to the empty world. The pointer is only stored, so the caller keeps
// ownership and the world has to outlive its use here. It is one pointer for the whole process,
// shared by the contexts of all threads.
void InstanceClientSetWorld(IInstanceWorld* world) { s_world = world ? world : &s_noWorld; }
IInstanceWorld* InstanceClientGetWorld() { return s_world; }

CInfiniteDungeon::CInfiniteDungeon() {
    const uint32_t hub = s_world->GetInfiniteDungeonHubMap();
    // The test for a nonzero hub matters because CurrentMapId also gives 0 when there is no
    // mission context. Without it, 0 == 0 would mark an unknown map as the hub.
    if (hub && hub == CurrentMapId())
        flags |= FLAG_HUB_MAP;
}

CContext::CContext() = default;

CContext::~CContext() {
    // The watch is registered with a vote that can outlive this context, so it has to be taken off
    // before the members go away, or the vote would be left calling a destroyed listener.
    m_voteWatch.Stop();
    FreeManager();
    // Each call removes the entry it is given, which ends the loop, and each guild given to
    // TrackGuild gets its matching UntrackGuild.
    while (m_trackedGuilds.Count())
        InsUntrackGuild(m_trackedGuilds[m_trackedGuilds.Count() - 1]);
}

void CContext::FreeManager() {
    if (m_customInstanceManager)
        MemDelete(m_customInstanceManager);
    // Set to null so that a second call does nothing and the getters below report no manager.
    m_customInstanceManager = nullptr;
}

// The hall lives inside the manager, so the pointer is good only until FreeManager runs, which
// happens when the map is left and on each new instance information message. Don't keep it across
// either.
CGuildHall* CContext::GetGuildHall() const {
    return m_customInstanceManager ? m_customInstanceManager->AsGuildHall() : nullptr;
}

CInfiniteDungeon* CContext::GetInfiniteDungeon() const {
    return m_customInstanceManager ? m_customInstanceManager->AsInfiniteDungeon() : nullptr;
}

// ---- The view ----

void CContext::InsCheckJoinPrompt() {
    // The prompt needs two things in either order: the group lies ahead of the view (JOIN_AHEAD,
    // set here) and the server has sent the full list (JOIN_LIST_COMPLETE, set by
    // CompleteJoinable). Whichever comes second sends OnJoinableReady. Once JOIN_AHEAD is set this
    // returns at once, so repeated calls don't repeat the notice.
    if (m_instanceJoinable.instanceEntryGroupIndex == JOINABLE_NONE || (m_joinState & JOIN_AHEAD))
        return;
    if (!s_world->HasControlledCharacter())
        return;
    if (!s_world->IsCharacterReady()) {
        m_joinState &= ~JOIN_AHEAD;
        return;
    }
    // Without a world view there is no direction to judge, and the group counts as ahead.
    if (s_world->HasWorldView()) {
        InsPosition camera, target, character;
        if (!s_world->GetCamera(&camera, &target) || !s_world->GetCharacterPosition(&character))
            return;
        const InsPosition group = s_world->ToWorld(m_instanceJoinable.position);
        const float lookX = target.x - camera.x, lookY = target.y - camera.y;
        const float toX = group.x - character.x, toY = group.y - character.y;
        // The sign of the dot product, in the ground plane only, tells front from back. With a
        // look of (10, 0) and a group at (-3, 3) from the character it is -30, so the group is
        // behind and nothing happens yet. A group exactly to the side gives 0 and passes.
        if (lookX * toX + lookY * toY < 0)
            return;
    }
    m_joinState |= JOIN_AHEAD;
    if (m_joinState & JOIN_LIST_COMPLETE)
        m_notify.Notify(&IContextNotify::OnJoinableReady, static_cast<const InstanceJoinable&>(m_instanceJoinable));
}

void CContext::OnMapLeft() {
    FreeManager();
    // The instance information was the map's: a boundary left behind would
    // stand on the next map.
    m_mapPoints.Clear();
    m_entrance.Reset();
    // The bits are cleared directly rather than through SetFlag4 and SetFlag7, so leaving a map
    // doesn't send the listeners a removal or boundary notice.
    m_flags &= ~(FLAG_4 | FLAG_7);
    ClearJoinable(&m_instanceJoinable);
    m_joinState = 0;
    while (m_trackedGuilds.Count())
        InsUntrackGuild(m_trackedGuilds[m_trackedGuilds.Count() - 1]);
    // OnMapEntered asserts that this bit is down, so the two calls have to alternate.
    m_flags &= ~INSTANCE_CLIENT_BIT_PORTAL_REGISTERED;
}

void CContext::OnMapEntered() {
    InsUpdatePartyJoinable();
    ASSERTMSG(!(m_flags & INSTANCE_CLIENT_BIT_PORTAL_REGISTERED), "!m_flags.TestBit(INSTANCE_CLIENT_BIT_PORTAL_REGISTERED)");
    m_flags |= INSTANCE_CLIENT_BIT_PORTAL_REGISTERED;
}

// ---- Requests ----

bool CContext::Send222(uint32_t value) { return InsSendValue222(value); }

bool CContext::JoinWithOwnerRecord(int group, uint16_t entry, uint32_t c, uint32_t d, const OwnerRecord& record) {
    // A party joinable is entered by its entry alone; the remaining arguments are not sent.
    if (group == JOINABLE_PARTY)
        return InsSendEnterPartyInstance(entry);
    // The server's group must be the one still on offer. JOINABLE_NONE is refused by name because
    // an empty joinable holds that same value and would otherwise match.
    if (group == JOINABLE_NONE || group != m_instanceJoinable.instanceEntryGroupIndex)
        return false;
    // The value arrives as 32 bits but travels as one byte: 255 is sent, 256 is refused instead of
    // being cut to 0.
    if (!DATA_CHECK_OK(d <= 0xFF, "instance join refused: value %u does not fit a byte", d))
        return false;
    // The fields are given by position. This form fills the third and the last three and leaves
    // the middle ones zero, while JoinWithGuid fills the middle ones and leaves these zero. A
    // change to the field order in the message struct has to be followed in both.
    return InsSendJoin({group, entry, c, 0, 0, {}, static_cast<uint8_t>(d), record.guid, record.value});
}

bool CContext::HubAdjust(uint32_t value, uint8_t byteValue, const OwnerRecord& record) {
    return InsSendHubAdjust(value, byteValue, record.guid, record.value);
}

bool CContext::JoinWithGuid(int group, uint16_t entry, uint32_t c, uint8_t d, const Guid& guid) {
    if (group == JOINABLE_PARTY)
        return InsSendEnterPartyInstance(entry);
    if (group == JOINABLE_NONE || group != m_instanceJoinable.instanceEntryGroupIndex)
        return false;
    return InsSendJoin({group, entry, 0, c, d, guid, 0, {}, 0});
}

bool CContext::Leave() {
    if (!DATA_CHECK_OK(OnInstanceMap(), "instance leave refused: not on an instance map"))
        return false;
    return InsSendLeave();
}

bool CContext::Exit() {
    if (!DATA_CHECK_OK(OnInstanceMap() || MissionIsCurrentMapActivity(),
                       "instance exit refused: not on an instance or activity map"))
        return false;
    return InsSendExit();
}

bool CContext::ReturnToLastMap() { return InsSendExit(); }
bool CContext::LeaveInstance() { return InsSendLeave(); }

// ---- Queries ----

bool CContext::IsInCountedInstance() const {
    const void* mapDef = MissionCliGetMapDef();
    // The map has to be of the instance type in either case; flag 0 only replaces the test of the
    // map definition's bits.
    return mapDef && MissionMapDefGetType(mapDef) == MissionMap::MAP_TYPE_INSTANCE &&
           (HasFlag0() || (MissionMapDefGetFlags(mapDef) & COUNTED_MAP_FLAGS));
}

bool CContext::InsCanLeave() const {
    // Without a controlled, ready character in a counted instance the answer is no, whatever the
    // flags say.
    if (!s_world->HasControlledCharacter() || !s_world->IsCharacterReady() || !IsInCountedInstance())
        return false;
    // With flag 0 set, flag 3 alone decides. Otherwise one of three is enough: the map is guild
    // owned, flag 3 is set, or no character fails the player test.
    if (HasFlag0())
        return HasFlag3();
    return s_world->IsMapGuildOwned() || HasFlag3() || !s_world->AnyCharacterFailsPlayerTest();
}

// FLAG_CAN_LEAVE remembers the last answer given to the listeners, so they hear of changes only.
// If the bit is clear and the answer becomes true, the bit is set and OnRemovalState(true) goes
// out; a second call with the same answer does nothing. Call it after a change to whatever
// InsCanLeave reads.
void CContext::RecomputeCanLeave() {
    const bool canLeave = InsCanLeave();
    if (canLeave == ((m_flags & FLAG_CAN_LEAVE) != 0))
        return;
    m_flags = canLeave ? m_flags | FLAG_CAN_LEAVE : m_flags & ~FLAG_CAN_LEAVE;
    m_notify.Notify(&IContextNotify::OnRemovalState, canLeave);
}

uint32_t CContext::GetSpawnedCount(const DecorationDef* decoration) const {
    const CGuildHall* hall = GetGuildHall();
    return hall ? hall->GetSpawnedCount(decoration) : 0;
}

// One null argument leaves the other outputs unwritten. Without a guild hall or a selected
// decoration they become null, 0 and 0.
void CContext::GetDecorationPreview(const char16_t** model, float* orientation, uint32_t* animation) const {
    ASSERTMSG(model, "outPreviewModel");
    ASSERTMSG(orientation, "outOrientation");
    ASSERTMSG(animation, "outAnimation");
    if (!model || !orientation || !animation)
        return;
    const CGuildHall* hall = GetGuildHall();
    const DecorationDef* selected = hall ? hall->GetSelectedDecoration() : nullptr;
    *model = selected ? selected->previewModel : nullptr;
    *orientation = selected ? selected->orientation : 0;
    *animation = selected ? selected->animation : 0;
}

// The 2 equals the starting valueA of a new CInfiniteDungeon, so callers can't tell a missing
// manager from a fresh one by this value.
uint8_t CContext::GetInfiniteDungeonA() const { return GetInfiniteDungeon() ? GetInfiniteDungeon()->valueA : 2; }
uint32_t CContext::GetInfiniteDungeonB() const { return GetInfiniteDungeon() ? GetInfiniteDungeon()->valueB : 0; }
uint32_t CContext::GetInfiniteDungeonC() const { return GetInfiniteDungeon() ? GetInfiniteDungeon()->valueC : 0; }
uint8_t CContext::GetInfiniteDungeonD() const { return GetInfiniteDungeon() ? GetInfiniteDungeon()->valueD : 0; }
const OwnerRecord* CContext::GetInfiniteDungeonOwner() const {
    return GetInfiniteDungeon() ? &GetInfiniteDungeon()->owner : nullptr;
}
uint32_t CContext::GetInfiniteDungeonE() const { return GetInfiniteDungeon() ? GetInfiniteDungeon()->valueE : 0; }

// Points into the context itself: the next StartJoinable, EndJoinable or map change alters what
// the caller sees, so copy what has to last.
const InstanceJoinable* CContext::GetServerJoinable() const {
    return m_instanceJoinable.instanceEntryGroupIndex == JOINABLE_NONE ? nullptr : &m_instanceJoinable;
}
const InstanceJoinable* CContext::GetPartyJoinable() const {
    return m_partyJoinable.instanceEntryGroupIndex == JOINABLE_NONE ? nullptr : &m_partyJoinable;
}

uint32_t CContext::GetPendingVoteEntryValue() const {
    // No test of the pending mark is needed, because OnVoteEnded resets the whole record and with
    // it the definition.
    return m_pending.entryDef ? s_world->GetInstanceEntryValue(m_pending.entryDef) : 0;
}

bool CContext::GetPendingVote(uint32_t* voteId) const {
    if (m_pending.pending && voteId)
        *voteId = m_pending.voteId;
    return m_pending.pending;
}

uint32_t CContext::GetPendingMapId() const {
    InsEntryDef def;
    // The order of the conditions matters: def is read only after a vote is known to be pending
    // and its definition was read successfully.
    return m_pending.pending && InsEntryDefRead(m_pending.entryDef, &def) ? def.targetMap : 0;
}

VoteClient::CVote* CContext::GetPendingVoteObject() const {
    const VoteClient::CContext* votes = m_pending.pending ? VoteClientContext() : nullptr;
    return votes ? votes->FindVote(m_pending.voteId) : nullptr;
}

bool CContext::IsFlaggedInstanceMap() const {
    // Differs from COUNTED_MAP_FLAGS in one bit, 17 in place of 21. An instance map with only bit
    // 17 is flagged but not counted, and one with only bit 21 is counted but not flagged, unless
    // flag 0 makes it both.
    constexpr uint32_t FLAGGED_MAP_FLAGS = (1u << 11) | (1u << 17) | (1u << 25);
    const void* mapDef = MissionCliGetMapDef();
    return mapDef && MissionMapDefGetType(mapDef) == MissionMap::MAP_TYPE_INSTANCE &&
           (HasFlag0() || (MissionMapDefGetFlags(mapDef) & FLAGGED_MAP_FLAGS));
}

bool CContext::HasGadgetDecoration(uint32_t sourceId) const { return GetGuildHall() && GetGuildHall()->HasGadget(sourceId); }
bool CContext::HasPropDecoration(uint32_t sourceId) const { return GetGuildHall() && GetGuildHall()->HasProp(sourceId); }
bool CContext::TestDecorationArea(float radius, float height, const InsPosition& at) const {
    return DATA_CHECK_OK(GetGuildHall(), "decoration area test without a guild hall") &&
           GetGuildHall()->TestArea(radius, height, at);
}
bool CContext::TestDecorationDensity(const InsPosition& at, const DensityLists& lists) const {
    return DATA_CHECK_OK(GetGuildHall(), "decoration density test without a guild hall") &&
           GetGuildHall()->TestDensity(at, lists);
}

bool CContext::IsInfiniteDungeonHubMap() const {
    return GetInfiniteDungeon() && (GetInfiniteDungeon()->flags & CInfiniteDungeon::FLAG_HUB_MAP);
}
bool CContext::IsInfiniteDungeonValueBKnown() const {
    return GetInfiniteDungeon() && (GetInfiniteDungeon()->flags & CInfiniteDungeon::FLAG_VALUE_B_KNOWN);
}
bool CContext::IsInfiniteDungeonValueBDifferent() const {
    if (!IsInfiniteDungeonValueBKnown())
        return false;
    bool marked = false;
    const uint32_t reference = s_world->GetInfiniteDungeonReference(&marked);
    // A marked reference counts as different even when the numbers agree: value 40 against
    // reference 40 gives false unmarked and true marked.
    return marked || reference != GetInfiniteDungeon()->valueB;
}

void CContext::GetBoundary(TArray<Coord2f>* out) const {
    // Cleared before the count is tested, so a caller that reuses its array gets an empty one and
    // not the previous outline.
    out->Clear();
    if (m_mapPoints.Count() < 3)
        return;
    for (const MapPoint& point : m_mapPoints)
        out->Add({static_cast<float>(point.a), static_cast<float>(point.b)});
}

// ---- Server messages ----

void CContext::SetFlag7(bool on) {
    // The bit is stored before the notice, so a listener that asks HasFlag7 sees the new state.
    // The notice goes out on every call, changed or not.
    m_flags = on ? m_flags | FLAG_7 : m_flags & ~FLAG_7;
    m_notify.Notify(on ? &IContextNotify::OnBoundaryReached : &IContextNotify::OnBoundaryCleared);
}

void CContext::SetFlag4(bool on) {
    m_flags = on ? m_flags | FLAG_4 : m_flags & ~FLAG_4;
    m_notify.Notify(on ? &IContextNotify::OnRemovalNotice : &IContextNotify::OnRemovalUpdate);
}

void CContext::OnInstanceInfo(uint8_t flags, const MapPoint* points, unsigned pointCount, const Guid& owner) {
    m_mapPoints.SetCount(pointCount);
    for (unsigned i = 0; i < pointCount; ++i)
        m_mapPoints[i] = points[i];
    // Only the low four bits come from the server; the context's own bits above them survive. With
    // m_flags 0x68 and a message value of 0x15 the result is 0x60 | 0x5 = 0x65.
    m_flags = (m_flags & ~FLAG_INSTANCE_BITS) | (flags & FLAG_INSTANCE_BITS);
    m_owner = owner;
    // Listeners already see the new flags, points and owner here. The custom manager is chosen
    // further down, so during this call GetCustomManager still gives the earlier state.
    m_notify.Notify(&IContextNotify::OnInstanceInfo);

    m_playerCharacter = s_world->HasControlledCharacter();
    DATA_CHECK_VOID(m_playerCharacter, "instance information without a controlled character");
    for (unsigned i = 0; i < s_world->GetPlayerGuildCount(); ++i) {
        const Guid guild = s_world->GetPlayerGuild(i);
        if (s_world->HasGuild(guild))
            InsTrackGuild(guild);
    }
    m_entrance.Refresh(HasFlag0());

    // A second information message replaces the manager it made.
    FreeManager();
    const bool owned = !GuidIsZero(m_owner);
    // The order decides when a map carries several of these flags, and the first two kinds need an
    // owner. A map with flags 23 and 11 gets a guild hall when owned, but an infinite dungeon when
    // the owner is zero. If nothing fits, the manager stays null.
    if (MissionCurrentMapFlag23() && owned)
        m_customInstanceManager = MemNew<CGuildHallManager>(WldMemCategory(), m_owner);
    else if (MissionCurrentMapFlag21() && owned)
        m_customInstanceManager = MemNew<CTumblewick>(WldMemCategory());
    else if (MissionCurrentMapFlag11())
        m_customInstanceManager = MemNew<CInfiniteDungeon>(WldMemCategory());
    InsWatchOwnerGuid();
}

// Gets the owning guild tracked, either at once when the portal already knows it or later, when
// OnPortalGuild brings the answer to the request made here.
void CContext::InsWatchOwnerGuid() {
    if (GuidIsZero(m_owner))
        return;
    if (s_world->IsPortalGuild(m_owner)) {
        if (s_world->HasGuild(m_owner))
            InsTrackGuild(m_owner);
        return;
    }
    // 0xFFFFFFFF means no request is running. Only one runs at a time, so an owner that arrives
    // meanwhile is not asked for.
    if (m_pendingOwnerRequest != 0xFFFFFFFF)
        return;
    // Kept apart from m_owner, which another information message may replace before the answer
    // comes. The answer is matched against the guild that was asked for.
    m_pendingOwner = m_owner;
    m_pendingOwnerRequest = s_world->RequestPortalGuild(m_owner);
}

// Answers are matched by guild and not by request number; one that nobody here is waiting for is
// ignored.
void CContext::OnPortalGuild(const Guid& guild) {
    if (m_pendingOwnerRequest == 0xFFFFFFFF || !GuidEqual(guild, m_pendingOwner))
        return;
    m_pendingOwnerRequest = 0xFFFFFFFF;
    m_pendingOwner = {};
    if (s_world->HasGuild(guild))
        InsTrackGuild(guild);
}

void CContext::OnPartyMemberGuild(uint32_t memberKind, const Guid& guild) {
    if (memberKind == 1 && s_world->HasGuild(guild))
        InsTrackGuild(guild);
}

void CContext::InsTrackGuild(const Guid& guild) {
    // A guild is held once however many sources report it (the player's guilds, the owner, a party
    // member), so a single untrack is enough to release it.
    for (const Guid& held : m_trackedGuilds)
        if (GuidEqual(held, guild))
            return;
    m_trackedGuilds.Add(guild);
    s_world->TrackGuild(guild);
}

void CContext::InsUntrackGuild(const Guid& guild) {
    for (unsigned i = 0; i < m_trackedGuilds.Count(); ++i)
        if (GuidEqual(m_trackedGuilds[i], guild)) {
            // The argument is often a reference to this very array element, as in the loops of
            // OnMapLeft and the destructor. RemoveAt changes what it refers to, so the guild is
            // copied first.
            const Guid copy = m_trackedGuilds[i];
            m_trackedGuilds.RemoveAt(i);
            s_world->UntrackGuild(copy);
            return;
        }
}

bool CContext::StartJoinable(int groupIndex, const InsPosition& position, const Guid& owner, uint16_t value,
                             uint8_t byteValue, const char16_t* name, const char16_t* description) {
    // A new offer drops the old one whole, entries and progress included, so both join conditions
    // have to be met again. The entries then follow through AddJoinableEntry and the list is
    // closed by CompleteJoinable, each naming this same group.
    ClearJoinable(&m_instanceJoinable);
    m_joinState = 0;
    m_instanceJoinable.instanceEntryGroupIndex = groupIndex;
    m_instanceJoinable.position = position;
    m_instanceJoinable.owner = owner;
    m_instanceJoinable.value = value;
    m_instanceJoinable.byteValue = byteValue;
    StrCopy(m_instanceJoinable.name, name ? name : u"", JOINABLE_NAME_CHARS);
    StrCopy(m_instanceJoinable.description, description ? description : u"", JOINABLE_DESCRIPTION_CHARS);
    return true;
}

bool CContext::AddJoinableEntry(int groupIndex, const InstanceJoinableEntry& entry) {
    // Entries for a group that is no longer on offer are dropped. An empty joinable also holds
    // JOINABLE_NONE, so that value has to be refused separately.
    if (groupIndex == JOINABLE_NONE || groupIndex != m_instanceJoinable.instanceEntryGroupIndex)
        return false;
    m_instanceJoinable.entries.Add(entry);
    return true;
}

bool CContext::CompleteJoinable(int groupIndex) {
    if (groupIndex == JOINABLE_NONE || groupIndex != m_instanceJoinable.instanceEntryGroupIndex)
        return false;
    m_joinState |= JOIN_LIST_COMPLETE;
    // If the group is not ahead yet, InsCheckJoinPrompt sends the notice later.
    if (m_joinState & JOIN_AHEAD)
        m_notify.Notify(&IContextNotify::OnJoinableReady, static_cast<const InstanceJoinable&>(m_instanceJoinable));
    return true;
}

void CContext::EndJoinable(int groupIndex) {
    if (groupIndex == m_instanceJoinable.instanceEntryGroupIndex) {
        ClearJoinable(&m_instanceJoinable);
        m_joinState = 0;
    }
    // Sent even when the group is not the one held here, so listeners have to compare the index
    // with what they show.
    m_notify.Notify(&IContextNotify::OnJoinableEnded, groupIndex);
}

void CContext::OnVoteRequested(uint32_t voteId, uint32_t entryKey, uint32_t value) {
    // The first vote wins: while it is pending, further requests are ignored, and listeners are
    // not told of them.
    if (m_pending.pending)
        return;
    const void* entryDef = s_world->FindInstanceEntryDef(entryKey);
    DATA_CHECK_VOID(s_world->HasVote(voteId), "instance vote %u unknown to the vote context", voteId);
    DATA_CHECK_VOID(entryDef, "instance vote %u names no instance entry %u", voteId, entryKey);
    m_pending = {entryDef, value, voteId, true};
    m_voteWatch.Watch(voteId);
    m_notify.Notify(&IContextNotify::OnEntryVoteStarted, voteId, entryDef);
}

void CContext::OnVoteEnded(uint32_t voteId) {
    ASSERTMSG(m_pending.pending && m_pending.voteId == voteId, "m_pendingInstance.vote == vote");
    // The condition is tested again so that a stray vote id leaves the running vote alone where
    // execution goes on past the assertion.
    if (m_pending.pending && m_pending.voteId == voteId) {
        m_pending = {};
        m_voteWatch.Stop();
    }
}

void CContext::CPendingVoteWatch::Watch(uint32_t voteId) {
    // Leaves at most one vote holding this listener.
    Stop();
    // A world of its own may know votes the thread's vote context does not:
    // those end only through OnVoteEnded.
    VoteClient::CContext* votes = VoteClientContext();
    m_vote = votes ? votes->FindVote(voteId) : nullptr;
    if (m_vote)
        m_vote->AddVoteNotify(this);
}

void CContext::CPendingVoteWatch::Stop() {
    // m_vote is emptied before the call, so stopping twice, as happens when Ended leads to
    // OnVoteEnded, removes the listener only once.
    if (VoteClient::CVote* vote = std::exchange(m_vote, nullptr))
        vote->RemoveVoteNotify(this);
}

void CContext::CPendingVoteWatch::VoteEnded(VoteClient::CVote* vote, uint32_t) { Ended(vote); }

void CContext::CPendingVoteWatch::VoteDestroyed(VoteClient::CVote* vote) { Ended(vote); }

// Both ways a vote can go meet here. The vote still has to answer GetVoteId and RemoveVoteNotify
// during the callback, also when it is being destroyed.
void CContext::CPendingVoteWatch::Ended(VoteClient::CVote* vote) {
    if (vote != m_vote)
        return;
    const uint32_t voteId = vote->GetVoteId();
    Stop();
    // The pending record may already be empty or belong to another vote; checking first keeps
    // OnVoteEnded's assertion from firing.
    if (m_owner->m_pending.pending && m_owner->m_pending.voteId == voteId)
        m_owner->OnVoteEnded(voteId);
}

void CContext::OnFlag3FromServer() {
    // Set before RecomputeCanLeave, which reads it through InsCanLeave. Listeners get OnFlag3Set
    // first and then, if the answer changed, OnRemovalState.
    m_flags |= FLAG_3;
    m_notify.Notify(&IContextNotify::OnFlag3Set);
    RecomputeCanLeave();
}

// ---- Other contexts ----

void CContext::OnCharacterChanged() {
    m_playerCharacter = s_world->HasControlledCharacter();
    InsUpdatePartyJoinable();
    RecomputeCanLeave();
}

void CContext::OnCharacterGone() {
    m_playerCharacter = false;
    // InsCanLeave asks the world for the character and doesn't look at m_playerCharacter, so the
    // world should already report it gone when this is called.
    m_flags &= ~FLAG_3;
    RecomputeCanLeave();
}

void CContext::OnLeaveStateChanged() { RecomputeCanLeave(); }

// Rebuilds the joinable made from a party member's instance whose entrance is on the current map.
// The first fitting instance in the world's order wins, and a group kind of 0 means there is
// nothing to search.
void CContext::InsUpdatePartyJoinable() {
    const uint32_t currentMap = CurrentMapId();
    const uint32_t groupKind = s_world->GetPartyGroupKind();
    bool found = false;
    PartyInstance match = {};
    for (unsigned i = 0; groupKind && i < s_world->GetPartyInstanceCount() && !found; ++i) {
        const PartyInstance instance = s_world->GetPartyInstance(i);
        if (!currentMap || instance.entranceMapId != currentMap)
            continue;
        const uint32_t flags = instance.instanceMapFlags;
        const bool flag25 = flags & (1u << 25);
        // Bit 0 must be set, bit 21 must not, and bit 25 must be set exactly when the group kind
        // is 7. Flags 0x02000001 fit kind 7 only, while flags 0x1 fit every other nonzero kind.
        if ((flags & 1) && !(flags & (1u << 21)) && flag25 == (groupKind == GROUP_KIND_FLAG25)) {
            match = instance;
            found = true;
        }
    }
    const uint32_t foundMap = found ? match.instanceMapId : 0;
    // Nothing is sent while both the presence of a match and its instance map stay the same, so
    // frequent party updates don't repeat the notices.
    if (found == (m_partyJoinable.instanceEntryGroupIndex != JOINABLE_NONE) && foundMap == m_partyMapId)
        return;
    // Read before the clearing. When no match is left, the check above has let through only a
    // joinable that was held, so listeners receive JOINABLE_PARTY. A change from one map to
    // another sends no end notice, just the new OnJoinableReady.
    const int previous = m_partyJoinable.instanceEntryGroupIndex;
    ClearJoinable(&m_partyJoinable);
    m_partyMapId = foundMap;
    if (!found) {
        m_notify.Notify(&IContextNotify::OnJoinableEnded, previous);
        return;
    }
    m_partyJoinable.instanceEntryGroupIndex = JOINABLE_PARTY;
    uint16_t valueA = 0;
    uint8_t valueB = 0;
    // Without a record the joinable keeps its cleared owner and values; the entry below still
    // carries the instance's map and guid.
    if (s_world->GetInstanceRecord(match.instanceGuid, &valueA, &valueB)) {
        m_partyJoinable.value = valueA;
        m_partyJoinable.byteValue = valueB;
        m_partyJoinable.owner = match.instanceGuid;
    }
    InstanceJoinableEntry entry;
    entry.value = match.instanceMapId;
    entry.guid = match.instanceGuid;
    m_partyJoinable.entries.Add(entry);
    m_notify.Notify(&IContextNotify::OnJoinableReady, static_cast<const InstanceJoinable&>(m_partyJoinable));
}

}  // namespace InstanceClient

void InsCliContextStartup() { CInstanceContextSlot::Register(); }
