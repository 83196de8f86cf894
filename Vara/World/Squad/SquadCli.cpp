// The squad context: the portal's squad channel turned into subgroups and
// ready flags, the server's markers, and the squad window's size.

#include "Vara/World/Squad/SquadCli.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Engine/Agent/AgAgent.h"
#include "Vara/AgentView/AvCharacter.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Content/ContentValue.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextDecode.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/World/Config/CfgTable.h"
#include "Vara/World/Frame/WldChat.h"
#include "Vara/World/AgentSelection/AsContext.h"
#include "Vara/World/Mission/MsCliApi.h"
#include "Vara/World/Mission/MsCliMap.h"

namespace SquadClient {

namespace {

// Mirrors the squad channel in m_channel, m_members (a state per user) and m_subgroups (users by
// number); TakeUp rebuilds them and the portal callbacks keep them current. Requests run the other
// way: ready toggles, moves and marker keys send to the server and leave the mirrored state alone
// until a callback or server message reports the change. Changes are told to two listener lists,
// m_broadcast and m_ui. StartUp finds the portal and registers for its callbacks, and ShutDown
// undoes that. Opening a squad to everyone spans several portal replies, tracked by
// m_pendingRequests and m_asked.
constexpr uint32_t KEY_SUBGROUP = 0;
constexpr uint32_t KEY_READY = 1;
constexpr uint32_t KEY_LEECH = 2;
// Read from the channel's own data, while the three keys above are read from a member's data, so
// the shared value 0 does not clash.
constexpr uint32_t CHANNEL_KEY_LOCKED_GROUPS = 0;
constexpr uint32_t ACCOUNT_FLAG_SQUADS = 32;
// The leech percentage's configuration entry (an integer).
constexpr uint32_t CONFIG_LEECH_PERCENT = 582;
constexpr uint32_t CONTENT_TYPE_INTEGER = 338;

// A notice on a chat channel, with a name as its first coded parameter when
// one is given (characters a literal may not hold shown as spaces).
void SquadNotice(uint32_t channel, uint32_t textId, const char16_t* name = nullptr) {
    if (!name) {
        WldChatAddCoded(channel, 0, TextEncodeStr(textId));
        return;
    }
    // Changed as a copy, since the name belongs to the caller's player or user object.
    std::u16string shown = name;
    for (char16_t& c : shown)
        if (c < STRING_CHAR_FIRST)
            c = u' ';
    TArray<char16_t> nameWords;
    const TextCoded coded = TextSetBufferStrWithParams(
        &nameWords, WLD_TEXT_LITERAL, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(shown.c_str()))});
    WldChatAddCoded(channel, 0, TextEncodeStrWithParams(textId, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, coded)}));
}

// A member value's number: decimal digits only; anything else is 0.
uint32_t ValueNumber(const char* text) {
    if (!text || !*text)
        return 0;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    // The number must end at the terminator and fit 16 bits: "12" gives 12, while "3x" and "70000"
    // give 0. The minus sign is tested by itself because strtoul accepts it and wraps the result,
    // so a negative text could otherwise land in the valid range.
    return *end || text[0] == '-' || value > 0xFFFF ? 0 : static_cast<uint32_t>(value);
}

// The subgroup a "Subgroup" value names: missing or out of range is 0.
uint32_t SubgroupOf(const CRadEntry* entry) {
    // 0 is a real subgroup as well as the fallback, so a member with an unusable value is still
    // placed somewhere.
    const uint32_t subgroup = entry ? ValueNumber(entry->value.Str()) : 0;
    return subgroup < SquadCommon::MAX_SUBGROUPS ? subgroup : 0;
}

// Finds the user's record in the channel and looks the key up in its data. Null stands for no
// channel, a user without a record there, a record without data, or a missing key; callers treat
// these alike.
const CRadEntry* MemberValue(const PortalClient::CChannel* channel, const PortalClient::CUser* user, uint32_t key) {
    const int index = channel ? channel->FindMember(user) : -1;
    if (index < 0)
        return nullptr;
    const PortalClient::MemberRecord& record = channel->MemberAt(static_cast<unsigned>(index));
    return record.appData ? record.appData->Data().FindFirst(key) : nullptr;
}

// Tells whether at least one role takes applications; ReadSettings reads invitation mode when none
// does.
bool AnyRoleApplies(const PortalClient::CChannel* channel) {
    for (unsigned i = 0; i < channel->RoleCount(); ++i)
        if (channel->RoleAt(i).flags & PORTAL_ROLE_FLAG_APPLIED)
            return true;
    return false;
}

// Null until SquadSetMarkerOptions gives one; MarkerOption answers false as long as it is null.
constinit IMarkerOptions* s_markerOptions = nullptr;

bool MarkerOption(uint32_t flag) { return s_markerOptions && s_markerOptions->IsUiFlagSet(flag); }

// Where a portal user plays: the map and the server of it.
bool SameLocation(const PortalClient::PlUserGameData& a, const PortalClient::PlUserGameData& b) {
    return a.xM == b.xM && a.xS == b.xS;
}

void CompletionTextDecoded(void* param, const char16_t* text) {
    // param is the context that StartUp passed along, which is why ShutDown cancels the decoding.
    static_cast<CContext*>(param)->OnTextDecoded(SQUAD_TEXT_READY_COMPLETE, text);
}

}  // namespace

// ---- Life ----

void CContext::StartUp() {
    // A second call must not register the listeners again.
    if (m_started)
        return;
    m_started = true;
    // Set before TakeUp, because ReadSettings leaves the mode as it is when the roles match none
    // of its cases.
    m_joinMode = JOIN_MODE_OPEN;
    m_portal = PortalClientContextGet();
    if (m_portal) {
        m_portal->RegisterChannelNotify(this);
        m_portal->RegisterContextNotify(&m_portalListener);
    }
    if (CPrefContext* prefs = PrefContextFind())
        prefs->AddNotify(this);
    if (AgentView::CContext* views = AgentView::AgentViewContextGet())
        views->AddNotify(this);
    InputBinding::InputBindingContext()->AddNotify(this);
    // OnClientJoined covers squads joined from now on; one the client is already in has to be
    // taken up here.
    if (PortalClient::CChannel* squad = m_portal ? m_portal->GetClientSquad() : nullptr)
        if (squad->GetType() == PORTAL_CHANNEL_TYPE_SQUAD2)
            TakeUp(squad);
    // A thread without its texts (a tool, a test) posts no completion text.
    if (m_completionText.empty() && TextGetSource())
        TextDecodeAsync(TextEncodeStr(SQUAD_TEXT_READY_COMPLETE), &CompletionTextDecoded, this);
}

void CContext::ShutDown() {
    if (!m_started)
        return;
    m_started = false;
    // The portal is still needed to unregister, so m_portal is cleared further down.
    if (m_portal) {
        m_portal->UnregisterChannelNotify(this);
        m_portal->UnregisterContextNotify(&m_portalListener);
    }
    // With the ids forgotten, OnPortalReply ignores late replies to requests sent before the
    // shutdown.
    m_pendingRequests.clear();
    // A decoding still under way holds this context as its parameter and would call into it
    // afterwards.
    if (TextGetSource())
        TextDecodeCancel(&CompletionTextDecoded, this);
    if (CPrefContext* prefs = PrefContextFind())
        prefs->RemoveNotify(this);
    if (AgentView::CContext* views = AgentView::AgentViewContextGet())
        views->RemoveNotify(this);
    InputBinding::InputBindingContext()->RemoveNotify(this);
    m_portal = nullptr;
    m_channel = nullptr;
}

PortalClient::CChannel* CContext::GetSquadChannel() const { return m_channel; }

// ---- Members and subgroups ----

const MemberState* CContext::FindState(const Guid& user) const {
    // A linear search. The result points into m_members, so adding or erasing a member can make it
    // invalid.
    for (const Member& member : m_members)
        if (GuidEqual(member.user, user))
            return &member.state;
    return nullptr;
}

// Finds the user's state or adds a default one. Code that must tell a new member from a known one
// has to ask first, as PlaceMember does.
MemberState& CContext::GetMemberState(const Guid& user) {
    if (const MemberState* state = FindState(user))
        return *const_cast<MemberState*>(state);
    m_members.push_back({user, {}});
    return m_members.back().state;
}

// Drops the state but not the user's place in m_subgroups; OnUserLeft clears that first with
// TakeOutOfAnySubgroup.
void CContext::EraseState(const Guid& user) {
    std::erase_if(m_members, [&](const Member& m) { return GuidEqual(m.user, user); });
}

std::vector<uint32_t> CContext::GetSubgroups() const {
    std::vector<uint32_t> out;
    for (const auto& [number, members] : m_subgroups)
        out.push_back(number);
    return out;
}

const std::vector<Guid>* CContext::GetSubgroupMembers(uint32_t subgroup) const {
    // TakeOutOfSubgroup erases a subgroup with its last member, so a number nobody is in gives
    // null rather than an empty list.
    auto it = m_subgroups.find(subgroup);
    return it == m_subgroups.end() ? nullptr : &it->second;
}

// Reads the member's state, not m_subgroups: between being taken out and placed again, a member
// still reports the old subgroup.
int32_t CContext::GetMemberSubgroup(const Guid& user) const {
    const MemberState* state = FindState(user);
    return state ? state->subgroup : SquadCommon::SUBGROUP_NONE;
}

int32_t CContext::GetLocalSubgroup() const {
    return m_portal ? GetMemberSubgroup(m_portal->GetClientUserId()) : SquadCommon::SUBGROUP_NONE;
}

bool CContext::IsInLocalSubgroup(const Guid& user) const {
    const int32_t local = GetLocalSubgroup();
    // Without a subgroup of his own the local user shares none, so two users who both have
    // SUBGROUP_NONE do not count as together.
    return local != SquadCommon::SUBGROUP_NONE && local == GetMemberSubgroup(user);
}

uint32_t CContext::GetLargestSubgroupSize() const {
    size_t largest = 0;
    for (const auto& [number, members] : m_subgroups)
        largest = std::max(largest, members.size());
    return static_cast<uint32_t>(largest);
}

// Drops the lists at once, without SubgroupRemoved or MemberLeftSubgroup notices for what was in
// them.
void CContext::ClearSubgroups() { m_subgroups.clear(); }

// Appends the user to the subgroup and announces it. It does not look for an older place, so a
// member who moves must first go through TakeOutOfAnySubgroup or he would be listed twice.
void CContext::PlaceMember(const Guid& user, uint32_t subgroup) {
    // The index operator creates a missing subgroup, so the count in the SubgroupAdded notice
    // already includes it.
    std::vector<Guid>& members = m_subgroups[subgroup];
    if (members.empty())
        m_broadcast.Notify(&ISquadBroadcastNotify::SubgroupAdded, subgroup, GetSubgroupCount());
    members.push_back(user);
    // Asked before GetMemberState, which would add the user. A user without a state reports
    // SUBGROUP_NONE as the previous subgroup; one moved from 2 to 5 reports 2, because taking him
    // out left state.subgroup as it was.
    const bool known = HasMemberState(user);
    MemberState& state = GetMemberState(user);
    const int32_t previous = known ? state.subgroup : SquadCommon::SUBGROUP_NONE;
    state.subgroup = static_cast<int32_t>(subgroup);
    m_broadcast.Notify(&ISquadBroadcastNotify::MemberSubgroupChanged, user, state.subgroup, previous);
    m_ui.Notify(&ISquadUiNotify::LayoutChanged);
}

// Removes the user from one subgroup and returns whether he was in it. MemberLeftSubgroup goes out
// while the subgroup still exists; if he was the last one, the subgroup is then erased and
// SubgroupRemoved carries the count without it. The number in his state stays, for PlaceMember to
// report.
bool CContext::TakeOutOfSubgroup(const Guid& user, uint32_t subgroup) {
    auto it = m_subgroups.find(subgroup);
    if (it == m_subgroups.end())
        return false;
    auto member = std::find_if(it->second.begin(), it->second.end(), [&](const Guid& g) { return GuidEqual(g, user); });
    if (member == it->second.end())
        return false;
    it->second.erase(member);
    m_broadcast.Notify(&ISquadBroadcastNotify::MemberLeftSubgroup, user, subgroup);
    if (it->second.empty()) {
        m_subgroups.erase(it);
        m_broadcast.Notify(&ISquadBroadcastNotify::SubgroupRemoved, subgroup, GetSubgroupCount());
    }
    m_ui.Notify(&ISquadUiNotify::LayoutChanged);
    return true;
}

bool CContext::TakeOutOfAnySubgroup(const Guid& user) {
    // TakeOutOfSubgroup may erase the entry being walked. The loops survive this because they
    // return at once, and number is passed by value.
    for (const auto& [number, members] : m_subgroups)
        for (const Guid& g : members)
            if (GuidEqual(g, user))
                return TakeOutOfSubgroup(user, number);
    return false;
}

// ---- Ready checks ----

bool CContext::IsLocalUser(const Guid& user) const {
    return m_portal && GuidEqual(user, m_portal->GetClientUserId());
}

const char16_t* CContext::MemberName(const PortalClient::CUser* user) const {
    // The member's character, else the account's display name.
    const CharClient::CPlayer* player = m_portal ? m_portal->GetUserPlayer(user) : nullptr;
    // A player with an empty name falls back to the display name too.
    if (player && player->GetName() && player->GetName()[0])
        return player->GetName();
    return user->GetDisplayName();
}

bool CContext::LocalLeads() const {
    const PortalClient::CUser* client = m_portal ? m_portal->GetClientUser() : nullptr;
    // The test for a client user comes first, so a missing client is not taken for the equally
    // missing leader of a squad without one.
    return client && m_channel && m_portal->GetLeaderMember(m_channel) == client;
}

bool CContext::IsLeaderReady() const {
    const PortalClient::CUser* leader = m_portal && m_channel ? m_portal->GetLeaderMember(m_channel) : nullptr;
    // No leader, or no state for him, reads as not ready.
    const MemberState* state = leader ? FindState(leader->GetUserId()) : nullptr;
    return state && state->ready;
}

// Run when a ready flag arrives or a member leaves, and completes the check once nobody is
// unready. LocalLeads also ensures that m_portal and m_channel are set for the code below.
void CContext::EvaluateReadyCheck() {
    // Only the leader's client, once the mission has the player's flags.
    if (!LocalLeads() || m_members.empty() || !MissionCliHasPlayerFlags())
        return;
    // One unready member ends the call. With no members the loop would pass, hence the test for an
    // empty list above.
    for (const Member& member : m_members)
        if (!member.state.ready)
            return;
    // Everyone is ready: the leader's own flag goes back; without the squad
    // channel the player hears it on the system channel.
    const PortalClient::CChannel* squad = m_portal->GetClientSquad();
    if (squad && squad->GetType() == PORTAL_CHANNEL_TYPE_SQUAD2) {
        if (!m_completionText.empty())
            m_portal->SendChannelText(squad, m_completionText.c_str());
        // When the cleared flag comes back through OnMemberAppDataChanged, the next evaluation
        // stops at the leader, so the completion text is not sent again.
        SquadSendFlag(0);
    } else
        SquadNotice(WLD_CHAT_CHANNEL_SYSTEM, SQUAD_TEXT_READY_NO_CHANNEL);
}

void CContext::ToggleReady() {
    const MemberState* local = m_portal ? FindState(m_portal->GetClientUserId()) : nullptr;
    // Sends the opposite of the stored flag and changes nothing here; the state follows when the
    // portal reports the new value. A user without a state counts as not ready, so for him the
    // flag is sent as set.
    SquadSendFlag(!(local && local->ready));
}

void CContext::BeginReadyCheck() {
    // Stands until the lead changes hands or a new status or ready value of the leader is
    // reported; those callbacks clear it.
    m_flags |= FLAG_READY_CHECK;
    m_broadcast.Notify(&ISquadBroadcastNotify::ReadyCheckBegun);
}

// ---- Leeching ----

uint32_t CContext::LeechPercent() const {
    const uint32_t multiplier = MissionCliGetClientValue("SquadLeechPercentMultiplier", 1);
    // Stays 0 while the configuration is not built or lacks the entry, which gives a leech
    // capacity of 0.
    int32_t value = 0;
    if (CfgTableIsBuilt() && CfgTableHasValue(CONFIG_LEECH_PERCENT))
        value = ContentValueGetInteger(*CfgTableGetValue(CONFIG_LEECH_PERCENT, CONTENT_TYPE_INTEGER));
    // Content's value: a negative one counts as none.
    DATA_CHECK(value >= 0, 0u, "squad leech percentage %d below 0", value);
    // Multiplied in 64 bits so that a large multiplier cannot wrap before the cap: 3 times 20
    // gives 60, while 3 times 50 gives 150 and is cut to 100.
    const uint64_t percent = uint64_t{multiplier} * static_cast<uint32_t>(value);
    return static_cast<uint32_t>(std::min<uint64_t>(percent, 100));
}

uint32_t CContext::GetLeechCapacity() const {
    if (!m_channel)
        return 0;
    // Whole places, rounded down: 25 members at 10 percent give 250 / 100 = 2.
    return m_channel->MemberCount() * LeechPercent() / 100;
}

uint32_t CContext::GetLeechCount() const {
    uint32_t count = 0;
    // The presence of the key makes a leech; its value is not read, here or in IsMemberLeech.
    for (unsigned i = 0; m_channel && i < m_channel->MemberCount(); ++i)
        if (MemberValue(m_channel, m_channel->MemberAt(i).user, KEY_LEECH))
            ++count;
    return count;
}

bool CContext::IsMemberLeech(const Guid& user) const {
    if (!m_channel || !m_portal)
        return false;
    const PortalClient::CUser* member = m_portal->FindUser(user);
    return member && m_channel->FindMember(member) >= 0 && MemberValue(m_channel, member, KEY_LEECH);
}

bool CContext::IsSubgroupLocked(uint32_t subgroup) const {
    // The entry's value is a text of numbers separated by spaces. For "1 4 7" and subgroup 4 the
    // second pass returns true. A missing entry means that no subgroup is locked.
    const CRadEntry* entry = m_channel ? m_channel->AppData().FindFirst(CHANNEL_KEY_LOCKED_GROUPS) : nullptr;
    const char* text = entry ? entry->value.Str() : nullptr;
    while (text && *text) {
        while (*text == ' ')
            ++text;
        char* end = nullptr;
        const unsigned long number = std::strtoul(text, &end, 10);
        // strtoul leaves end at the start when it finds no number; without this test the loop
        // would not advance. Reading therefore stops at the first other character: in "3,5" just
        // the 3 counts. Trailing spaces end here as well.
        if (end == text)
            break;
        if (number == subgroup)
            return true;
        text = end;
    }
    return false;
}

// ---- Requests ----

void CContext::SetSubgroupLocked(uint32_t subgroup, bool locked) {
    if (subgroup <= SquadCommon::MAX_SUBGROUPS)
        SquadSendSubgroupLock(subgroup, locked);
}

void CContext::SetMemberLeech(const Guid& user, bool on) { SquadSendMemberFlag(user, on); }

bool CContext::MayMove(const Guid& user) const {
    // The member is the squad's; the local user leads it, is one of its
    // lieutenants or moves himself.
    const PortalClient::CUser* target = m_portal ? m_portal->FindUser(user) : nullptr;
    const PortalClient::CUser* local = m_portal ? m_portal->GetClientUser() : nullptr;
    if (!target || !local || !m_channel || m_channel->GetType() != PORTAL_CHANNEL_TYPE_SQUAD2 ||
        !PortalConstIsMember(target->GetChannelRole(m_channel)))
        return false;
    return m_portal->GetLeaderMember(m_channel) == local ||
           local->GetChannelRole(m_channel) == PORTAL_CHANNEL_ROLE_CAPTAIN || target == local;
}

bool CContext::MoveMemberToSubgroup(const Guid& user, int32_t subgroup) {
    if (!CharWorld().AccountConfigFlag(ACCOUNT_FLAG_SQUADS) || !MayMove(user))
        return false;
    bool automatic = false;
    if (subgroup == SquadCommon::SUBGROUP_NONE) {
        // A negative mark for nothing found yet, on which the search goes on. With subgroups 0, 1
        // and 3 in use the loop stops at 2, the lowest free number.
        subgroup = -2;
        for (uint32_t n = 0; n < SquadCommon::MAX_SUBGROUPS && subgroup < 0; ++n)
            if (!HasSubgroup(n))
                subgroup = static_cast<int32_t>(n);
        // With each number below MAX_SUBGROUPS in use there is no place to pick, and no request is
        // sent.
        if (subgroup < 0)
            return false;
        automatic = true;
    }
    if (subgroup < 0 || static_cast<uint32_t>(subgroup) > SquadCommon::MAX_SUBGROUPS)
        return false;
    // On a map whose subgroups are fixed, moving a defeated member is worth
    // a word to the player; the request goes all the same.
    if (MissionCliGetMapDef() && MissionCurrentMapFlag25()) {
        const CharClient::CContext* characters = CharClientContext();
        const CharClient::CPlayer* player = characters ? characters->PlayerFindByUserId(user) : nullptr;
        const CharClient::CCharacter* character = player ? player->GetCharOwned() : nullptr;
        if (character && !character->IsAlive())
            SquadNotice(SQUAD_CHANNEL_INFO, SQUAD_TEXT_MOVED_DEFEATED);
    }
    // The last argument says whether the number was picked here rather than given by the caller.
    // m_subgroups is not touched: the move shows when the member's new subgroup value arrives.
    return SquadSendMemberValues(user, static_cast<uint32_t>(subgroup), automatic ? 1 : 0);
}

// ---- The marker keys ----

bool CContext::MayMark() const {
    const PortalClient::CUser* local = m_portal ? m_portal->GetClientUser() : nullptr;
    if (!local || !m_channel || m_channel->GetType() != PORTAL_CHANNEL_TYPE_SQUAD2)
        return false;
    const EPortalChannelRole role = local->GetChannelRole(m_channel);
    if (role != PORTAL_CHANNEL_ROLE_CAPTAIN && role != PORTAL_CHANNEL_ROLE_ADMIN)
        return false;
    // For the leader himself both sides are the same user's data; a lieutenant has to play where
    // the leader does.
    const PortalClient::CUser* leader = m_portal->GetLeaderMember(m_channel);
    return leader && SameLocation(leader->GetGameData(), local->GetGameData());
}

void CContext::OnActionActivate(uint32_t action) {
    // The method relies on the order of the action values: the keys placing world markers,
    // clear-all-world, the keys marking agents, clear-all-agent. The comparisons and subtractions
    // below split the range by that order.
    if (action < ACTION_MARKER_PLACE_WORLD_1 || action > ACTION_MARKER_CLEAR_ALL_AGENT)
        return;
    if (!MayMark()) {
        SquadNotice(SQUAD_CHANNEL_INFO, SQUAD_TEXT_MARK_NOT_ALLOWED);
        return;
    }
    // Bits of one mask. Without the clear-both option a clear key sends 1 for locations or 2 for
    // agents; with it either key sends 1 | 2 = 3.
    constexpr uint32_t CLEAR_LOCATIONS = 1, CLEAR_AGENTS = 2;
    const uint32_t both = MarkerOption(UI_FLAG_MARKERS_CLEAR_BOTH) ? CLEAR_LOCATIONS | CLEAR_AGENTS : 0;
    if (action == ACTION_MARKER_CLEAR_ALL_WORLD) {
        SquadSendId(both | CLEAR_LOCATIONS);
        return;
    }
    if (action == ACTION_MARKER_CLEAR_ALL_AGENT) {
        SquadSendId(both | CLEAR_AGENTS);
        return;
    }
    AgentSelection::CContext* selection = AgentSelection::AgentSelectionContext();
    if (action < ACTION_MARKER_CLEAR_ALL_WORLD) {
        // The point under the cursor; nothing there, no marker.
        const AgentSelection::AsPick& pick = selection->PickAtCursor();
        // The marker slot counts from 0, so ACTION_MARKER_PLACE_WORLD_1 sends slot 0.
        if (pick.hit)
            SquadSendPositionMark({pick.point.x, pick.point.y, pick.point.z, 0}, action - ACTION_MARKER_PLACE_WORLD_1);
        return;
    }
    // With automatic targeting on, the current target is marked, otherwise the locked selection; a
    // result of 0 leads to the fallback below.
    uint32_t agent =
        MarkerOption(UI_FLAG_AUTO_TARGETING) ? selection->GetTarget() : selection->GetLockedSelection();
    if (!agent) {
        // No target: the player marks his own character.
        const CharClient::CContext* characters = CharClientContext();
        const CharClient::CCharacter* own = characters ? characters->GetControlledCharacter() : nullptr;
        agent = own ? own->GetAgentId() : 0;
    }
    // Still 0 when the player controls no character, and then nothing is sent.
    if (agent)
        SquadSendAgentMark(agent, action - ACTION_MARKER_SET_AGENT_1);
}

void CContext::ToggleSubgroupDisplay() {
    m_flags ^= FLAG_SUBGROUP_DISPLAY;
    m_ui.Notify(&ISquadUiNotify::SubgroupDisplayToggled);
}

void CContext::OnTextDecoded(uint32_t textId, const char16_t* text) {
    // A null text leaves m_completionText as it was. While that is empty, EvaluateReadyCheck
    // clears the leader's flag without posting a text.
    if (textId == SQUAD_TEXT_READY_COMPLETE && text)
        m_completionText = text;
}

// ---- The leader's channel settings ----

uint32_t CContext::RoleFlags(EPortalChannelRole role) const {
    // The channel's roles are found by name, so the role is turned into its text first. Without a
    // channel, or without a role of that name, the result is 0, which reads as no flag set.
    const char* name = PortalConstGetRoleText(role);
    for (unsigned i = 0; m_channel && i < m_channel->RoleCount(); ++i)
        if (std::strcmp(m_channel->RoleAt(i).name.Str(), name) == 0)
            return m_channel->RoleAt(i).flags;
    return 0;
}

// Needs m_portal and m_channel; the callers have made sure of them through LocalLeads. They pass
// the full set of flags the role shall have, not a difference. With pending set, the transaction
// is remembered so that OnPortalReply can go on when it is answered; an id of 0 is not recorded,
// there being nothing to match a reply with.
void CContext::SetRoleFlags(EPortalChannelRole role, uint32_t flags, bool pending) {
    const uint32_t transactionId = m_portal->SetChannelRoleFlags(m_channel, role, flags);
    if (pending && transactionId)
        m_pendingRequests.insert(transactionId);
}

void CContext::SetMembersAdmin(bool on) {
    if (!CharWorld().AccountConfigFlag(ACCOUNT_FLAG_SQUADS) || !LocalLeads() || on == MembersHaveAdmin())
        return;
    // FLAG_MEMBERS_ADMIN is not changed here; ReadSettings sets or clears it from the roles when
    // the channel reports them.
    const uint32_t admin = on ? uint32_t{PORTAL_ROLE_FLAG_ADMIN} : 0u;
    const uint32_t talkListen = PORTAL_ROLE_FLAG_TALK | PORTAL_ROLE_FLAG_LISTEN;
    SetRoleFlags(PORTAL_CHANNEL_ROLE_MEMBER, talkListen | PORTAL_ROLE_FLAG_JOIN | admin, false);
    // The applied flag has to be repeated while the squad is open: ReadSettings recognises the
    // open mode by this flag on this role.
    SetRoleFlags(PORTAL_CHANNEL_ROLE_SELFINVITED,
                 talkListen | (m_joinMode == JOIN_MODE_OPEN ? uint32_t{PORTAL_ROLE_FLAG_APPLIED} : 0u) | admin, false);
}

void CContext::SetJoinMode(uint32_t mode) {
    // A squad listed in group finding keeps how users come in.
    if (mode > JOIN_MODE_INVITATION || !CharWorld().AccountConfigFlag(ACCOUNT_FLAG_SQUADS) || !LocalLeads() ||
        m_channel->IsListed())
        return;
    // Set before the roles change, since ReadSettings keeps the chosen mode while requests are
    // pending and OnPortalReply goes on only if it is still the open one.
    m_joinMode = mode;
    // Choosing a mode starts the asking afresh, so a user asked under an earlier choice can be
    // asked once more.
    m_asked.clear();
    const uint32_t talkListen = PORTAL_ROLE_FLAG_TALK | PORTAL_ROLE_FLAG_LISTEN;
    // Taken before the role changes below, and used to leave out a request that would change
    // nothing.
    const bool applicantsCome = (RoleFlags(PORTAL_CHANNEL_ROLE_APPLIED) & PORTAL_ROLE_FLAG_APPLIED) != 0;
    switch (mode) {
    case JOIN_MODE_APPLICATION:
        SetRoleFlags(PORTAL_CHANNEL_ROLE_APPLIED, PORTAL_ROLE_FLAG_APPLIED, false);
        break;
    case JOIN_MODE_INVITATION: {
        // Only the users the squad invited itself stay asked.
        std::vector<Guid> dropped;
        // The ids are collected first and the roles changed afterwards, so the walk by index does
        // not depend on what a role change does to the member list.
        for (unsigned i = 0; i < m_channel->MemberCount(); ++i) {
            const PortalClient::CUser* user = m_channel->MemberAt(i).user;
            const EPortalChannelRole role = user ? user->GetChannelRole(m_channel) : PORTAL_CHANNEL_ROLE_NONE;
            if (PortalConstIsInvited(role) && role != PORTAL_CHANNEL_ROLE_INVITED)
                dropped.push_back(user->GetUserId());
        }
        for (const Guid& user : dropped)
            m_portal->SetChannelMemberRole(m_channel, user, PORTAL_CHANNEL_ROLE_NONE);
        if (applicantsCome)
            SetRoleFlags(PORTAL_CHANNEL_ROLE_APPLIED, 0, false);
        if (RoleFlags(PORTAL_CHANNEL_ROLE_SELFINVITED) & PORTAL_ROLE_FLAG_APPLIED)
            SetRoleFlags(PORTAL_CHANNEL_ROLE_SELFINVITED, talkListen, false);
        break;
    }
    default:
        // Opening goes in steps: applications are closed with the reply awaited, waiting users are
        // brought in, and the open flag comes last. If a request is pending at that point,
        // OnPortalReply sets the flag after the last reply instead.
        if (applicantsCome)
            SetRoleFlags(PORTAL_CHANNEL_ROLE_APPLIED, 0, true);
        BringInPending();
        if (m_pendingRequests.empty())
            SetRoleFlags(PORTAL_CHANNEL_ROLE_SELFINVITED, talkListen | PORTAL_ROLE_FLAG_APPLIED, false);
        break;
    }
}

void CContext::BringInPending() {
    // The suggested users are invited and the applicants accepted while the
    // squad has room; each takes a place.
    unsigned members = 0;
    for (unsigned i = 0; i < m_channel->MemberCount(); ++i) {
        const PortalClient::CUser* user = m_channel->MemberAt(i).user;
        if (user && PortalConstIsMember(user->GetChannelRole(m_channel)))
            ++members;
    }
    // Guards the unsigned subtraction: a squad at or above the limit has room for 0, not for a
    // huge wrapped number.
    unsigned room = members < SquadCommon::SQUAD_SIZE_MAX ? SquadCommon::SQUAD_SIZE_MAX - members : 0;
    std::vector<std::pair<Guid, EPortalChannelRole>> pending;
    // A snapshot of ids and roles, because the requests below may change the member list while it
    // is being worked through.
    for (unsigned i = 0; i < m_channel->MemberCount(); ++i)
        if (const PortalClient::CUser* user = m_channel->MemberAt(i).user)
            pending.emplace_back(user->GetUserId(), user->GetChannelRole(m_channel));
    for (const auto& entry : pending) {
        const Guid& user = entry.first;
        const EPortalChannelRole role = entry.second;
        if (!room)
            break;
        if (role != PORTAL_CHANNEL_ROLE_SUGGESTED && role != PORTAL_CHANNEL_ROLE_APPLIED)
            continue;
        // Each user once: a refused request is not sent again and again, nor
        // one whose answer has not come yet.
        if (std::any_of(m_asked.begin(), m_asked.end(), [&](const Guid& g) { return GuidEqual(g, user); }))
            continue;
        // Noted when the request is sent, whatever its answer. This also lets the rounds that
        // OnPortalReply starts come to an end.
        m_asked.push_back(user);
        if (role == PORTAL_CHANNEL_ROLE_SUGGESTED) {
            if (const uint32_t transactionId = m_portal->InviteToChannelForced(m_channel, user))
                m_pendingRequests.insert(transactionId);
        } else {
            m_portal->SetChannelMemberRole(m_channel, user, PORTAL_CHANNEL_ROLE_MEMBER);
        }
        // Counted at the request, not at the answer: with room for two and three new applicants,
        // the third is left for a later round.
        --room;
    }
}

void CContext::OnPortalReply(uint32_t transactionId) {
    // erase comes first, so the id is removed even if a later test ends the call. A reply to a
    // transaction that was not recorded erases nothing and stops here, and so does one that leaves
    // others outstanding.
    if (!m_pendingRequests.erase(transactionId) || !m_pendingRequests.empty() || !LocalLeads() ||
        m_joinMode != JOIN_MODE_OPEN)
        return;
    SetRoleFlags(PORTAL_CHANNEL_ROLE_SELFINVITED,
                 PORTAL_ROLE_FLAG_TALK | PORTAL_ROLE_FLAG_LISTEN | PORTAL_ROLE_FLAG_APPLIED, false);
    // Another round takes in users who applied or were suggested in the meantime. Its forced
    // invitations are pending again, and their last reply leads back here, until nobody is left
    // who has not been asked.
    BringInPending();
}

void CContext::OnPortalUserStatus(const PortalClient::CUser* user) {
    // m_portal needs no test of its own: a channel is taken up only with a portal present, and
    // ShutDown clears both.
    if (!user || !m_channel || m_portal->GetLeaderMember(m_channel) != user)
        return;
    m_flags &= ~FLAG_READY_CHECK;
    m_broadcast.Notify(&ISquadBroadcastNotify::ReadyCheckEnded);
}

void CContext::OnRulesReplaced(PortalClient::CChannel* channel) {
    if (!channel || channel != m_channel)
        return;
    // Read again before the notice, so that a listener asking back sees the new settings.
    ReadSettings();
    m_broadcast.Notify(&ISquadBroadcastNotify::SquadCapacityChanged, SquadCommon::SQUAD_SIZE_MAX);
}

void CContext::ReadSettings() {
    const PortalClient::CChannel* channel = m_channel;
    if (RoleFlags(PORTAL_CHANNEL_ROLE_MEMBER) & PORTAL_ROLE_FLAG_ADMIN)
        m_flags |= FLAG_MEMBERS_ADMIN;
    else
        m_flags &= ~FLAG_MEMBERS_ADMIN;
    // While the leader's opening of the squad is under way its roles pass
    // through states that read as another mode: the chosen one stands.
    if (!m_pendingRequests.empty())
        return;
    // Tested from the most open mode down: if both roles take applications, the squad counts as
    // open.
    if (RoleFlags(PORTAL_CHANNEL_ROLE_SELFINVITED) & PORTAL_ROLE_FLAG_APPLIED)
        m_joinMode = JOIN_MODE_OPEN;
    else if (RoleFlags(PORTAL_CHANNEL_ROLE_APPLIED) & PORTAL_ROLE_FLAG_APPLIED)
        m_joinMode = JOIN_MODE_APPLICATION;
    else if (!AnyRoleApplies(channel))
        m_joinMode = JOIN_MODE_INVITATION;
    // Applications to another role leave the mode as it was.
}

// ---- Layout ----

void CContext::SetTileLayout(float a, float b) {
    m_tile[0] = a;
    m_tile[1] = b;
    m_ui.Notify(&ISquadUiNotify::TileLayoutChanged);
}

void CContext::SetWindowSize(float width, float height) {
    m_window[0] = width;
    m_window[1] = height;
    // The size itself is written later by OnPrefExport; this marks the account's preferences as
    // changed.
    if (CPrefContext* prefs = PrefContextFind())
        prefs->SetDirty(PREF_LOCATION_ACCOUNT, 1);
    m_ui.Notify(&ISquadUiNotify::LayoutChanged);
}

void CContext::AddBroadcastNotify(ISquadBroadcastNotify* notify) {
    // Adding a listener that is already registered has no effect, so it is not told twice.
    if (!m_broadcast.IsRegistered(notify))
        m_broadcast.Add(notify);
}

void CContext::AddUiNotify(ISquadUiNotify* notify) {
    if (!m_ui.IsRegistered(notify))
        m_ui.Add(notify);
}

// ---- Markers ----

bool CContext::SetLocationMarker(uint32_t value, uint32_t slot, const SquadVec4& location) {
    // Slots run from 0 to MARKER_COUNT - 1; anything beyond would write outside the array and is
    // refused with false.
    if (slot >= SquadCommon::MARKER_COUNT)
        return false;
    m_markers.locations[slot] = location;
    m_broadcast.Notify(&ISquadBroadcastNotify::LocationMarkerChanged, value, slot, location);
    return true;
}

bool CContext::SetAgentMarker(uint32_t value, uint32_t slot, uint32_t agentId) {
    if (slot >= SquadCommon::MARKER_COUNT)
        return false;
    // The agent is taken out of whichever slot holds it before it counts as marked in the new one.
    // If that is the requested slot itself, the first branch wins and the marker comes off. With
    // agents 7, 0, 9 in three slots, agent 7 for slot 1 gives 0, 7, 9, and the same request again
    // gives 0, 0, 9. Agent 0 simply empties the slot.
    for (uint32_t i = 0; i < SquadCommon::MARKER_COUNT; ++i) {
        if (agentId && m_markers.agentIds[i] == agentId)
            m_markers.agentIds[i] = 0;
        else if (i == slot)
            m_markers.agentIds[i] = agentId;
    }
    // Of an agent out of this client's world the views hear when it comes.
    if (agentId && !AgentGet(agentId))
        return true;
    // Sends the stored id rather than agentId, as it is 0 when the request has just taken the
    // marker off.
    m_broadcast.Notify(&ISquadBroadcastNotify::AgentMarkerChanged, value, slot, m_markers.agentIds[slot]);
    return true;
}

void CContext::SetAllMarkers(uint32_t value, const SquadMarkerState& state) {
    // Replaces location and agent markers together; OnClientLeft passes a default state to reset
    // them.
    m_markers = state;
    m_broadcast.Notify(&ISquadBroadcastNotify::MarkersReplaced, value, m_markers);
}

void CContext::OnAgentViewChanged(uint32_t agentId, bool inView) {
    // A view without an agent holds no marker.
    if (!agentId)
        return;
    // m_markers keeps the id while the agent is out of view and the listeners are told 0, so the
    // marker can come back with the agent. The search ends at the first hit, as SetAgentMarker
    // leaves an agent in one slot at most.
    for (uint32_t slot = 0; slot < SquadCommon::MARKER_COUNT; ++slot)
        if (m_markers.agentIds[slot] == agentId) {
            m_broadcast.Notify(&ISquadBroadcastNotify::AgentMarkerChanged, 0u, slot, inView ? agentId : 0u);
            return;
        }
}

void CContext::OnCharacterViewCreated(AgentView::CAvCharacter* view) {
    const IAgent* agent = view ? view->GetAgent() : nullptr;
    OnAgentViewChanged(agent ? agent->GetAgentId() : 0, true);
}

void CContext::OnCharacterViewDestroyed(AgentView::CAvCharacter* view) {
    const IAgent* agent = view ? view->GetAgent() : nullptr;
    OnAgentViewChanged(agent ? agent->GetAgentId() : 0, false);
}

// ---- The portal ----

bool CContext::IsCurrentSquad(const PortalClient::CChannel* channel) const {
    // The type alone is not enough: the portal must also name this very channel as the client's
    // squad.
    return channel && m_portal && channel->GetType() == PORTAL_CHANNEL_TYPE_SQUAD2 &&
           m_portal->GetClientSquad() == channel;
}

void CContext::TakeUp(PortalClient::CChannel* channel) {
    m_channel = channel;
    // Lists and states both go: PlaceMember only appends, and nothing of an earlier squad may
    // remain.
    ClearSubgroups();
    m_members.clear();
    for (unsigned i = 0; i < channel->MemberCount(); ++i) {
        const PortalClient::CUser* user = channel->MemberAt(i).user;
        if (!user)
            continue;
        // A missing ready value counts as not ready. The flag is stored before PlaceMember, so the
        // listeners it notifies already find it.
        const CRadEntry* ready = MemberValue(channel, user, KEY_READY);
        GetMemberState(user->GetUserId()).ready = ready && ValueNumber(ready->value.Str()) ? 1 : 0;
        EvaluateReadyCheck();
        PlaceMember(user->GetUserId(), SubgroupOf(MemberValue(channel, user, KEY_SUBGROUP)));
    }
    // The roles came with the channel, before the client was among its members.
    ReadSettings();
    m_broadcast.Notify(&ISquadBroadcastNotify::SquadCapacityChanged, SquadCommon::SQUAD_SIZE_MAX);
}

void CContext::OnClientJoined(PortalClient::CChannel* channel, PortalClient::CUser*, uint32_t) {
    // Judged by the portal's answer, since m_channel may still be null or an earlier squad at this
    // point.
    if (IsCurrentSquad(channel))
        TakeUp(channel);
}

void CContext::OnClientLeft(PortalClient::CChannel* channel, PortalClient::CUser*, uint32_t) {
    if (!channel || channel != m_channel)
        return;
    // Cleared before the notices below, so a listener that asks back finds no squad.
    m_channel = nullptr;
    ClearSubgroups();
    SetAllMarkers(0, SquadMarkerState{});
    m_broadcast.Notify(&ISquadBroadcastNotify::SquadCapacityChanged, 0u);
}

void CContext::OnContextDestroying(PortalClient::CChannel* channel) {
    if (!channel || channel != m_channel)
        return;
    // Unlike OnClientLeft this sends no notices and leaves the markers; just the pointer and the
    // subgroup lists go.
    m_channel = nullptr;
    ClearSubgroups();
}

// A squad channel the portal deletes (its reset, or a channel left with no
// members) goes from the squad as a leaving does: nothing keeps its pointer.
void CContext::OnChannelDeleted(PortalClient::CChannel* channel) { OnClientLeft(channel, nullptr, 0); }

void CContext::OnUserJoined(PortalClient::CChannel* channel, PortalClient::CUser* user, uint32_t) {
    // A new member starts in subgroup 0; a subgroup value that arrives for him later moves him
    // through OnMemberAppDataChanged.
    if (user && channel && channel == m_channel)
        PlaceMember(user->GetUserId(), 0);
}

void CContext::OnUserLeft(PortalClient::CChannel* channel, PortalClient::CUser* user, uint32_t oldRole) {
    // oldRole is what the user held before leaving. Someone merely invited or applying was no
    // member, so his going changes nothing here.
    if (!user || !channel || channel->GetType() != PORTAL_CHANNEL_TYPE_SQUAD2 ||
        !PortalConstIsMember(static_cast<EPortalChannelRole>(oldRole)))
        return;
    TakeOutOfAnySubgroup(user->GetUserId());
    if (channel == m_channel) {
        // The state must go before the evaluation: if the user who left was the last one not
        // ready, the check completes now.
        EraseState(user->GetUserId());
        EvaluateReadyCheck();
    }
    if (oldRole == PORTAL_CHANNEL_ROLE_ADMIN) {
        m_broadcast.Notify(&ISquadBroadcastNotify::LeaderChanged);
        m_ui.Notify(&ISquadUiNotify::LeaderChanged);
        // The leader left: told to everyone but the leader's own player.
        const CharClient::CContext* characters = CharClientContext();
        const CharClient::CPlayer* player = characters ? characters->GetControlledPlayer() : nullptr;
        if (player && !GuidEqual(*player->GetPortalUserId(), user->GetUserId()))
            SquadNotice(SQUAD_CHANNEL_PARTY_NOTICE, SQUAD_TEXT_LEADER_LEFT);
    }
}

void CContext::OnRoleChanged(PortalClient::CChannel* channel, PortalClient::CUser* user, uint32_t oldRole) {
    if (!user || !channel || channel != m_channel)
        return;
    const uint32_t role = user->GetChannelRole(channel);
    // True for the user who gains the lead as well as for the one who loses it. His ready state
    // starts again at 0, and a running ready check ends.
    if (role == PORTAL_CHANNEL_ROLE_ADMIN || oldRole == PORTAL_CHANNEL_ROLE_ADMIN) {
        m_broadcast.Notify(&ISquadBroadcastNotify::LeaderChanged);
        m_ui.Notify(&ISquadUiNotify::LeaderChanged);
        GetMemberState(user->GetUserId()).ready = 0;
        m_flags &= ~FLAG_READY_CHECK;
        m_broadcast.Notify(&ISquadBroadcastNotify::ReadyCheckEnded);
    }
    // Both roles are compared, as the new one alone would not show that a lieutenant was demoted.
    if (role == PORTAL_CHANNEL_ROLE_CAPTAIN || oldRole == PORTAL_CHANNEL_ROLE_CAPTAIN) {
        SquadNotice(SQUAD_CHANNEL_LIEUTENANTS,
                    role == PORTAL_CHANNEL_ROLE_CAPTAIN ? SQUAD_TEXT_LIEUTENANT_PROMOTED : SQUAD_TEXT_LIEUTENANT_DEMOTED,
                    MemberName(user));
        m_ui.Notify(&ISquadUiNotify::LieutenantsChanged);
    }
    // A change of the local user's own role also withdraws his ready flag at the server, not just
    // in the state kept here.
    if (m_portal && GuidEqual(user->GetUserId(), m_portal->GetClientUserId()))
        SquadSendFlag(0);
}

void CContext::OnAppDataRemoved(PortalClient::CChannel* channel, const CRadEntry& entry) {
    // Whether the list of locked subgroups changed or went away, a listener has to do the same:
    // ask IsSubgroupLocked again. OnAppDataChanged therefore ends here too.
    if (channel && channel == m_channel && entry.keyId == CHANNEL_KEY_LOCKED_GROUPS)
        m_ui.Notify(&ISquadUiNotify::LockedGroupsChanged);
}

void CContext::OnAppDataChanged(PortalClient::CChannel* channel, const CRadEntry& entry) {
    OnAppDataRemoved(channel, entry);
}

void CContext::OnMemberAppDataChanged(PortalClient::CChannel* channel, PortalClient::CUser* user,
                                      const CRadEntry& entry) {
    if (!user || !channel || channel != m_channel)
        return;
    const Guid id = user->GetUserId();
    switch (entry.keyId) {
    case KEY_SUBGROUP:
        // Needed before PlaceMember, which would otherwise list the member in both subgroups. His
        // state survives the step and supplies the previous number for the notice.
        TakeOutOfAnySubgroup(id);
        PlaceMember(id, SubgroupOf(&entry));
        break;
    case KEY_READY: {
        // Stored before the evaluation, which reads it: the flag of the last unready member
        // completes the check right here.
        GetMemberState(id).ready = ValueNumber(entry.value.Str()) ? 1 : 0;
        EvaluateReadyCheck();
        if (m_portal && m_portal->GetLeaderMember(channel) == user) {
            m_flags &= ~FLAG_READY_CHECK;
            m_broadcast.Notify(&ISquadBroadcastNotify::ReadyCheckEnded);
        }
        m_broadcast.Notify(&ISquadBroadcastNotify::MemberReadyChanged, id, GetMemberSubgroup(id));
        break;
    }
    case KEY_LEECH:
        // The chat notice concerns the player's own flag; listeners hear of other members as well.
        if (IsLocalUser(id))
            SquadNotice(SQUAD_CHANNEL_INFO, SQUAD_TEXT_LEECH_ON);
        m_ui.Notify(&ISquadUiNotify::MemberLeechChanged, id, true);
        break;
    default:
        break;
    }
}

void CContext::OnMemberAppDataRemoved(PortalClient::CChannel* channel, PortalClient::CUser* user,
                                      const CRadEntry& entry) {
    if (!user || !channel || channel != m_channel)
        return;
    const Guid id = user->GetUserId();
    if (entry.keyId == KEY_SUBGROUP) {
        TakeOutOfAnySubgroup(id);
        // Without a subgroup value a member belongs to 0, the same fallback as in SubgroupOf.
        PlaceMember(id, 0);
    } else if (entry.keyId == KEY_LEECH) {
        if (IsLocalUser(id))
            SquadNotice(SQUAD_CHANNEL_INFO, SQUAD_TEXT_LEECH_OFF);
        m_ui.Notify(&ISquadUiNotify::MemberLeechChanged, id, false);
    }
}

// ---- Preferences ----

void CContext::OnPrefImport(EPrefLocation location, IPackFile* pack) {
    if (location != PREF_LOCATION_ACCOUNT)
        return;
    // Set first, so that a pack without the chunk, or with one too short, gives the default size
    // rather than leaving an earlier one in place.
    m_window[0] = m_window[1] = WINDOW_SIZE_DEFAULT;
    uint32_t bytes = 0;
    const void* chunk = pack ? pack->LockChunk(PREF_CHUNK_SQUAD, PREF_SQUAD_VERSION, &bytes) : nullptr;
    if (!chunk)
        return;
    // A longer chunk passes as well; the bytes after the record are ignored.
    if (DATA_CHECK_OK(bytes >= sizeof(PrefPackSquad), "sqwd chunk: %u bytes", bytes)) {
        PrefPackSquad record;
        // Copied out, because the chunk need not be aligned for the record and is given back
        // below.
        std::memcpy(&record, chunk, sizeof record);
        m_window[0] = record.width;
        m_window[1] = record.height;
    }
    // Reached whether or not the size was right, so a successful lock is matched by an unlock.
    pack->UnlockChunk(PREF_CHUNK_SQUAD);
}

void CContext::OnPrefExport(EPrefLocation location, IPackFile* writer, CTempHeap*) {
    if (location != PREF_LOCATION_ACCOUNT || !writer)
        return;
    // The record holds whole 16-bit numbers, so a size does not always come back exactly: a width
    // of 300.4 is imported as 300.
    const PrefPackSquad record = SquadPackWindowSize(m_window[0], m_window[1]);
    writer->WriteChunk(PREF_CHUNK_SQUAD, PREF_SQUAD_VERSION, PREF_PACK_SQUAD_V0, &record);
}

}  // namespace SquadClient

PrefPackSquad SquadPackWindowSize(float width, float height) {
    // nearbyint follows the current rounding mode. In the default one a half goes to the even
    // neighbour: 300.5 packs as 300 and 301.5 as 302.
    const auto pack = [](float value) {
        // NaN packs as 0, like any value below the range.
        const float rounded = std::nearbyint(value);
        // Limited before the cast, since converting a float outside the target's range is
        // undefined in C++: 70000 packs as 65535 and -3 as 0. NaN fails both comparisons and so
        // ends at 0.
        return static_cast<uint16_t>(rounded >= 65535.0f ? 65535.0f : rounded > 0.0f ? rounded : 0.0f);
    };
    return PrefPackSquad{pack(width), pack(height)};
}

void SquadCliContextStartup() { CSquadContextSlot::Register(); }

// The same account flag that MoveMemberToSubgroup, SetMembersAdmin and SetJoinMode test, so
// callers can learn beforehand whether those would turn them away.
bool SquadCliSquadsAllowed() { return CharWorld().AccountConfigFlag(SquadClient::ACCOUNT_FLAG_SQUADS); }

// Keeps the pointer without owning the object, which must stay alive until another one or null is
// set. Null makes the marker options read as off.
void SquadClient::SquadSetMarkerOptions(IMarkerOptions* options) { s_markerOptions = options; }
