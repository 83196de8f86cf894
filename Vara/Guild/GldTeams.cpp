/*
 * Keeps a guild's teams and their members as the portal's channel data describes them, and sends
 * the player's team requests to the server. The data callbacks find or make a team by the number
 * in its channel name. New teams and members wait under a flag until Announce reports them to the
 * host; removals and role changes of announced ones are reported at once. A name that comes before
 * its team waits in a pending table, is taken over when the team is made, and TakeNewlyNamed then
 * hands that team out. CTeams owns the teams, and each team its members.
 */
#include "Vara/Guild/GldTeams.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Vara/Guild/GldValues.h"
#include "Vara/World/Frame/WldContext.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Guild/GldRequests.h"
#include "Vara/Services/VaraServices.h"

namespace GuildClient {

namespace {

constexpr uint32_t TEXT_TEAM_NAME = 49787;
constexpr uint32_t TEXT_TEAM_DISPLAY_NAME = 242629;
constexpr uint32_t TEXT_TEAM_JOINED = 629390;
constexpr uint32_t TEXT_TEAM_LEFT = 628762;
constexpr uint32_t TEXT_TEAM_ROLE_CHANGED = 630102;

// Team keys 1001-3002 are the team's; member keys 1001-2001 a member's.
bool IsTeamKey(uint32_t key) { return key >= 1001 && key <= 3002; }
bool IsMemberKey(uint32_t key) { return key >= 1001 && key <= 2001; }

}  // namespace

// ---- CTeamMember ----

CTeamMember::CTeamMember(CTeam* team, const Guid& userId, uint32_t id) : m_team(team), m_userId(userId), m_id(id) {}

// ---- CTeam ----

CTeam::CTeam(CTeams* container, uint32_t number, uint32_t id) : m_container(container), m_number(number), m_id(id) {}

// Members are freed without a word to the host; whoever deletes the team reports the team as a
// whole.
CTeam::~CTeam() {
    for (CTeamMember* member : m_members)
        MemDelete(member);
    MemDelete(m_fms);
}

// The name from the portal's data wins; the fallback shows only while that is empty.
const char16_t* CTeam::GetShownName() const {
    if (!m_data.name.IsEmpty())
        return m_data.name.Str();
    return m_fallback.Str();
}

TextCoded CTeam::GetName(TArray<char16_t>* buffer) const {
    const char16_t* name = GetShownName();
    // The text is appended, so anything the caller left in the buffer has to go first.
    buffer->Clear();
    return TextAppendCodedToBuffer(buffer, VaraServicesQuoteText(name));
}

TextCoded CTeam::GetDisplayName(TArray<char16_t>* buffer) const {
    // Each part has its own buffer, because both coded texts must still be there when the last
    // call joins them.
    TArray<char16_t> guildBuffer;
    TArray<char16_t> teamBuffer;
    const char16_t* guildName = m_container->Host()->GetTeamGuildName();
    const TextCoded guild = TextSetBufferStrWithParams(
        &guildBuffer, TEXT_TEAM_NAME, {TextParam::Literal(7, TextLiteral(guildName ? guildName : u""))});
    const TextCoded team = GetName(&teamBuffer);
    return TextSetBufferStrWithParams(buffer, TEXT_TEAM_DISPLAY_NAME,
                                      {TextParam::Coded(13, guild), TextParam::Coded(14, team)});
}

CGuild* CTeam::GetGuild() const { return m_container ? m_container->GetGuild() : nullptr; }

// Team numbers are counted within one guild, so the group id is needed to tell a team from those
// of other guilds.
GuildTeamId CTeam::GetTeamId() const { return {m_container->Host()->GetTeamGroupId(), m_number}; }

// Gives -1 for a user who is not in the team. An index holds only until the next removal, which
// moves the last member into the gap.
int CTeam::FindMemberIndex(const Guid& userId) const {
    for (unsigned i = 0; i < m_members.Count(); ++i) {
        if (GuidEqual(m_members[i]->m_userId, userId))
            return int(i);
    }
    return -1;
}

const CTeamMember* CTeam::FindMember(const Guid& userId) const {
    const int index = FindMemberIndex(userId);
    return index < 0 ? nullptr : m_members[unsigned(index)];
}

bool CTeam::HasCaptain() const {
    return std::any_of(m_members.begin(), m_members.end(),
                       [](const CTeamMember* member) { return member->m_data.role == TEAM_ROLE_CAPTAIN; });
}

// A captain may manage this team without the guild permission, but only this one.
bool CTeam::CanManage() const {
    ITeamHost* host = m_container->Host();
    if (host->HasTeamPermission(GUILD_PERMISSION_MANAGE_TEAMS))
        return true;
    const CTeamMember* self = FindMember(host->GetLocalUserId());
    return self && self->m_data.role == TEAM_ROLE_CAPTAIN;
}

// Counts the party's users who belong to this team. With excluded it answers whether the team
// would still do without that user: if 3 are needed and 3 are present, leaving one out gives 2 and
// false. A type whose minimum is 0 is never ready.
bool CTeam::HasEnoughPartyMembers(const Guid* excluded) const {
    TArray<Guid> party;
    m_container->Host()->GetPartyUserIds(&party);
    unsigned present = 0;
    for (const Guid& user : party) {
        if (excluded && GuidEqual(user, *excluded))
            continue;
        if (FindMemberIndex(user) >= 0)
            ++present;
    }
    const unsigned needed = GuildTeamGetMinPresent(m_data.type);
    return needed && present >= needed;
}

// TEAM_ROLES itself is let through, as it stands for no role. The role is set here at once, with
// the member added if needed, and the request follows; the result tells only whether that was
// sent.
bool CTeam::SetMemberRole(const Guid& userId, uint32_t role) {
    DATA_CHECK(!GuidIsZero(userId) && role <= TEAM_ROLES, false, "guild team %u: no role %u for that user",
               m_number, role);
    SetRole(FindOrAddMember(userId), role);
    GuildRequest request;
    request.id = GUILD_REQUEST_TEAM_ROLE;
    request.groupId = m_container->Host()->GetTeamGroupId();
    request.userId = userId;
    request.enable = uint8_t(role);
    request.teamNumber = m_number;
    return GldSendRequest(request);
}

CTeamMember* CTeam::FindOrAddMember(const Guid& userId) {
    const int index = FindMemberIndex(userId);
    if (index >= 0)
        return m_members[unsigned(index)];
    CTeamMember* member =
        MemNew<CTeamMember>(WldMemCategory(), this, userId, m_container->Host()->NextTeamRequestId());
    m_members.Add(member);
    return member;
}

void CTeam::SetRole(CTeamMember* member, uint32_t role) {
    const uint32_t previous = member->m_data.role;
    member->m_data.role = role;
    // A member not yet announced changes silently, because Announce will show it with the role it
    // has by then.
    if (previous == role || !member->IsAnnounced())
        return;
    m_container->Host()->OnTeamMemberRoleChanged(this, member);
    // The player is told only of a change between two real roles. Getting a first role or losing
    // it goes through TEAM_ROLES and posts no line.
    if (IsLocalUser(member->m_userId) && previous != TEAM_ROLES && role != TEAM_ROLES)
        PostNotice(TEXT_TEAM_ROLE_CHANGED);
}

void CTeam::RemoveMemberAt(unsigned index) {
    CTeamMember* member = m_members[index];
    if ((m_flags & FLAG_ANNOUNCED) && IsLocalUser(member->m_userId))
        PostNotice(TEXT_TEAM_LEFT);
    // The last member fills the gap, so the order is not kept: removing A from A, B, C leaves C,
    // B.
    m_members[index] = m_members[m_members.Count() - 1];
    m_members.SetCount(m_members.Count() - 1);
    // The host is told when the member is out of the list but not yet freed, so it can still read
    // the member while the team already counts without it.
    if (member->IsAnnounced())
        m_container->Host()->OnTeamMemberRemoved(this, member);
    MemDelete(member);
}

bool CTeam::IsLocalUser(const Guid& userId) const {
    const Guid self = m_container->Host()->GetLocalUserId();
    // A zero id means that the local user is not known; it must not match, even against another
    // zero id.
    return !GuidIsZero(self) && GuidEqual(self, userId);
}

void CTeam::PostNotice(uint32_t textId) const {
    ITeamHost* host = m_container->Host();
    const char16_t* guildName = host->GetTeamGuildName();
    TArray<char16_t> buffer;
    const TextCoded line = TextSetBufferStrWithParams(
        &buffer, textId,
        {TextParam::Literal(7, TextLiteral(GetShownName())), TextParam::Literal(8, TextLiteral(guildName ? guildName : u""))});
    host->AddTeamLine(line);
}

// ---- CTeams ----

CTeams::~CTeams() { Clear(); }

// Posts no line about leaving, unlike RemoveTeam, and leaves the waiting names in place.
void CTeams::Clear() {
    TArray<uint32_t> numbers;
    for (auto& entry : m_teams)
        numbers.Add(entry.key);
    // The numbers are gathered first, since removing entries while walking the table would upset
    // the walk. Each team leaves the table before the host hears of it, so a lookup from the host
    // no longer finds it.
    for (uint32_t number : numbers) {
        CTeam** team = m_teams.Get(number);
        CTeam* gone = *team;
        m_teams.Remove(number);
        // A team still marked new was not reported as added, so its removal is not reported
        // either.
        if (!(gone->m_flags & CTeam::FLAG_NEW))
            m_host->OnTeamRemoved(gone);
        MemDelete(gone);
    }
}

void CTeams::CollectTeams(TArray<CTeam*>* out) const {
    for (auto& entry : const_cast<TDictionary<uint32_t, CTeam*>&>(m_teams))
        out->Add(entry.value);
    // The dictionary's order means nothing to callers, so teams go by number. The sort covers the
    // whole of out, including what the caller had in it.
    std::sort(out->begin(), out->end(), [](const CTeam* a, const CTeam* b) { return a->m_number < b->m_number; });
}

CTeam* CTeams::FindTeam(uint32_t number) const {
    CTeam* const* team = m_teams.Get(number);
    return team ? *team : nullptr;
}

bool CTeams::HasReadyTeamOfType(uint32_t type) const {
    for (auto& entry : const_cast<TDictionary<uint32_t, CTeam*>&>(m_teams)) {
        if (entry.value->GetType() == type && entry.value->HasEnoughPartyMembers())
            return true;
    }
    return false;
}

// Only asks the server; the team itself appears when the portal's data reaches OnTeamDataSet. The
// request points at the caller's name without copying it.
bool CTeams::CreateTeam(const char16_t* name, uint32_t type) {
    DATA_CHECK(type < TEAM_TYPES, false, "guild team not created: no team type %u", type);
    DATA_CHECK(name && *name, false, "guild team not created: no name");
    GuildRequest request;
    request.id = GUILD_REQUEST_TEAM_CREATE;
    request.groupId = m_host->GetTeamGroupId();
    request.enable = uint8_t(type);
    request.texts[0] = name;
    return GldSendRequest(request);
}

bool CTeams::DeleteTeam(const CTeam* team) {
    DATA_CHECK(team, false, "guild team not deleted: no team");
    // Compares the pointer, not just the number, so a team of another container with the same
    // number is refused.
    if (FindTeam(team->m_number) != team)
        return false;
    GuildRequest request;
    request.id = GUILD_REQUEST_TEAM_DELETE;
    request.groupId = m_host->GetTeamGroupId();
    request.teamNumber = team->m_number;
    return GldSendRequest(request);
}

// Numbers start at 1. A name without a number, or with 0 or less, gives false and leaves out
// unwritten.
bool CTeams::TeamNumber(const char* channelName, uint32_t* out) {
    int32_t number = -1;
    if (!channelName || !GuildTeamNumberFromName(channelName, &number) || number <= 0)
        return false;
    *out = uint32_t(number);
    return true;
}

CTeam* CTeams::FindOrCreateTeam(uint32_t number) {
    if (CTeam* team = FindTeam(number))
        return team;
    CTeam* team = MemNew<CTeam>(WldMemCategory(), this, number, m_host->NextTeamRequestId());
    m_teams.Add(number, team);
    // The waiting name moves into the team and frees its place among the limited pending ones. The
    // flag lets TakeNewlyNamed pass the name on, as nobody could be told of it for this team
    // before.
    if (TString<char16_t>* pending = m_pendingNames.Get(number)) {
        team->m_fallback = std::move(*pending);
        team->m_flags |= CTeam::FLAG_TOOK_FALLBACK;
        m_pendingNames.Remove(number);
    }
    return team;
}

// The line about leaving is posted first, as it needs the team's name. Then the team leaves the
// table, the host is told, and only after that is it freed.
void CTeams::RemoveTeam(uint32_t number) {
    CTeam* team = FindTeam(number);
    if (!team)
        return;
    // The local player leaves with the team.
    if (team->FindMemberIndex(m_host->GetLocalUserId()) >= 0 && !GuidIsZero(m_host->GetLocalUserId()))
        team->PostNotice(TEXT_TEAM_LEFT);
    m_teams.Remove(number);
    if (!(team->m_flags & CTeam::FLAG_NEW))
        m_host->OnTeamRemoved(team);
    MemDelete(team);
}

// The key is checked before the team is looked up, so a foreign key does not make a team.
void CTeams::OnTeamDataSet(const char* channelName, const CRadEntry& entry) {
    uint32_t number;
    if (!IsTeamKey(entry.keyId) || !TeamNumber(channelName, &number))
        return;
    CTeam* team = FindOrCreateTeam(number);
    if (entry.keyId == GUILD_TEAM_KEY_FMS) {
        if (team->m_fms)
            team->m_fms->OnSet(entry);
        return;
    }
    team->m_data.OnSet(entry);
    // The name is shown to the player, so control characters go from it as they do from fallback
    // names.
    if (entry.keyId == GUILD_TEAM_KEY_NAME)
        TextDropControlChars(&team->m_data.name);
    // Only teams of this type get the list, and an entry for it is ignored while there is none.
    // Once made, the list stays until the team is deleted.
    if (entry.keyId == GUILD_TEAM_KEY_TYPE && !team->m_fms && team->m_data.type == TEAM_TYPE_DELVANE)
        team->m_fms = MemNew<GuildTeamFmsList>(WldMemCategory());
}

void CTeams::OnTeamDataRemoved(const char* channelName, const CRadEntry& entry) {
    uint32_t number;
    if (!IsTeamKey(entry.keyId) || !TeamNumber(channelName, &number))
        return;
    CTeam* team = FindTeam(number);
    if (!team)
        return;
    // Losing any one key from type to state ends the whole team; other keys only clear their own
    // value. A removal does not make a team that is unknown.
    if (entry.keyId >= GUILD_TEAM_KEY_TYPE && entry.keyId <= GUILD_TEAM_KEY_STATE) {
        RemoveTeam(number);
        return;
    }
    if (entry.keyId == GUILD_TEAM_KEY_FMS) {
        if (team->m_fms)
            team->m_fms->OnClear(entry);
        return;
    }
    team->m_data.OnClear(entry);
}

// Member data may come before the team's own, so it makes the team as well. Any member key adds
// the user, even one that sets no role.
void CTeams::OnMemberDataSet(const char* channelName, const Guid& userId, const CRadEntry& entry) {
    uint32_t number;
    if (!IsMemberKey(entry.keyId) || !TeamNumber(channelName, &number) || GuidIsZero(userId))
        return;
    CTeam* team = FindOrCreateTeam(number);
    team->m_flags |= CTeam::FLAG_MEMBERS_UPDATED;
    CTeamMember* member = team->FindOrAddMember(userId);
    // A role name that is not known becomes TEAM_ROLES, meaning no role.
    if (entry.keyId == GUILD_TEAM_KEY_ROLE)
        team->SetRole(member, uint32_t(TokenFindIdOr(entry.value.Str(), GuildTeamRoleTokens(), TEAM_ROLES)));
}

// The role key carries the membership: when it goes, the member goes. Other member keys are
// ignored here.
void CTeams::OnMemberDataRemoved(const char* channelName, const Guid& userId, const CRadEntry& entry) {
    uint32_t number;
    if (entry.keyId != GUILD_TEAM_KEY_ROLE || !TeamNumber(channelName, &number))
        return;
    CTeam* team = FindTeam(number);
    const int index = team ? team->FindMemberIndex(userId) : -1;
    // A user who is not in the team has nothing to remove.
    if (index >= 0)
        team->RemoveMemberAt(unsigned(index));
}

// Only the member lists change, not the table of teams, so the walk over it is not disturbed.
void CTeams::OnUserLeftGroup(const Guid& userId) {
    for (auto& entry : m_teams) {
        const int index = entry.value->FindMemberIndex(userId);
        if (index >= 0)
            entry.value->RemoveMemberAt(unsigned(index));
    }
}

// Runs in two passes so that the host knows every new team before it hears of any member. A team's
// new flag therefore lasts until the second pass.
void CTeams::Announce() {
    TArray<CTeam*> teams;
    CollectTeams(&teams);
    for (CTeam* team : teams) {
        if (team->m_flags & CTeam::FLAG_NEW)
            m_host->OnTeamAdded(team);
    }
    for (CTeam* team : teams) {
        for (CTeamMember* member : team->m_members) {
            if (member->m_flags & CTeamMember::FLAG_NEW) {
                // Cleared before the host is told, so that code called from there does not take
                // the member for new.
                member->m_flags &= ~CTeamMember::FLAG_NEW;
                m_host->OnTeamMemberAdded(team, member);
                // Only a team already shown with its members tells the
                // player that they joined it.
                if ((team->m_flags & CTeam::FLAG_ANNOUNCED) && team->IsLocalUser(member->m_userId))
                    team->PostNotice(TEXT_TEAM_JOINED);
            }
        }
        // Read before the flags are cleared. Only a team that has received member data becomes
        // announced, and only after its members were gone through: the first batch posts no joined
        // line, while a local player added in a later batch gets one.
        const bool updated = team->m_flags & CTeam::FLAG_MEMBERS_UPDATED;
        team->m_flags &= ~(CTeam::FLAG_NEW | CTeam::FLAG_MEMBERS_UPDATED);
        if (updated)
            team->m_flags |= CTeam::FLAG_ANNOUNCED;
    }
}

// Hands out each team once for a name it took over, since the flag is cleared on the way; the
// teams are appended in order of number.
void CTeams::TakeNewlyNamed(TArray<CTeam*>* out) {
    TArray<CTeam*> teams;
    CollectTeams(&teams);
    for (CTeam* team : teams) {
        if (team->m_flags & CTeam::FLAG_TOOK_FALLBACK) {
            team->m_flags &= ~CTeam::FLAG_TOOK_FALLBACK;
            out->Add(team);
        }
    }
}

// Stores the name in the team if there is one, otherwise among the waiting names. The returned
// pointer lies in the stored name and holds until that is replaced, moved to its team or freed.
// Null means that the name was refused.
const char16_t* CTeams::SetFallbackName(uint32_t number, const char16_t* text) {
    DATA_CHECK(number != 0, nullptr, "guild team: no team 0");
    TString<char16_t> name;
    // The length limit applies before control characters are dropped, so the kept name may be
    // shorter than the limit.
    name.Assign(text ? text : u"", 0, GUILD_TEAM_FALLBACK_NAME_CHARS);
    TextDropControlChars(&name);
    if (CTeam* team = FindTeam(number)) {
        // The caller tells this name now: a waiting one it replaces is not
        // told again.
        team->m_flags &= ~CTeam::FLAG_TOOK_FALLBACK;
        team->m_fallback = std::move(name);
        return team->m_fallback.Str();
    }
    // Kept apart until the portal's team data makes the team.
    DATA_CHECK(m_pendingNames.Get(number) || m_pendingNames.Count() < GUILD_TEAM_PENDING_NAMES, nullptr,
               "guild team: no room for the name of team %u", number);
    // Adds the entry if there is none. A number already waiting has its name replaced and takes no
    // further place, so that works even when the table is full.
    TString<char16_t>& pending = m_pendingNames[number];
    pending = std::move(name);
    return pending.Str();
}

}  // namespace GuildClient
