// The PvP game model: states and timers, players, teams, configuration.

#include "Vara/World/Pvp/PvpContext.h"

#include <algorithm>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Services/RapidXml/XParser.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/Content.h"
#include "Vara/World/Frame/WldContext.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/Pvp/PvpConst.h"

namespace PvpVaraCommon {

// Both parts are required: a nonzero guildTeam and a guild id with at least one nonzero byte. An
// all-zero id counts as no guild.
bool PlayerIdentity::HasGuildTeam() const {
    if (!guildTeam)
        return false;
    for (uint8_t b : guild)
        if (b)
            return true;
    return false;
}

CPlayer::CPlayer(CContext* owner, const PlayerIdentity& identity) : PlayerIdentity(identity), m_owner(owner) {
    if (identity.bot)
        m_flags |= FLAG_BOT;
}

// Setting the id it already has does nothing, so OnAgentIdChanged runs only on a real change and
// can already read the new id. SetPlayerId works the same way.
void CPlayer::SetAgentId(uint32_t id) {
    if (id == m_agentId)
        return;
    m_agentId = id;
    OnAgentIdChanged();
}

void CPlayer::SetPlayerId(uint32_t id) {
    if (id == m_playerId)
        return;
    m_playerId = id;
    OnPlayerIdChanged();
}

// Unlike the id setters, this calls its hook even when the bit already had that value, so a
// handler must cope with repeats. SetFlagBit3 does the same.
void CPlayer::SetFlagBit2(bool on) {
    m_flags = on ? m_flags | FLAG_BIT2 : m_flags & ~FLAG_BIT2;
    OnFlagBit2(on);
}

void CPlayer::SetFlagBit3(bool on) {
    m_flags = on ? m_flags | FLAG_BIT3 : m_flags & ~FLAG_BIT3;
    OnFlagBit3(on);
}

void CPlayer::SetAdmin(bool on) { m_flags = on ? m_flags | FLAG_ADMIN : m_flags & ~FLAG_ADMIN; }

// Uses timer key 0 of the player's own timers; OnTimer answers that key with
// OnRespawnCountdownEnded.
void CPlayer::StartRespawnCountdown(uint32_t ms) {
    Add(0, ms, nullptr);
    OnRespawnCountdownStarted(ms);
}

void CPlayer::OnTimer(uint32_t key, ICallback*) {
    if (key == 0)
        OnRespawnCountdownEnded();
}

void CPlayer::SetValues(uint8_t a, uint32_t b, uint32_t c, uint32_t d) {
    m_valueA = a;
    m_values[0] = b, m_values[1] = c, m_values[2] = d;
    OnValuesChanged();
}

void CPlayer::SetStat(const void* statDef, uint32_t value) {
    m_stats[statDef] = value;
    OnStatChanged(statDef);
}

// Looks up with Get and not with the index operator, so asking for a stat never set adds no entry
// and gives 0.
uint32_t CPlayer::GetStat(const void* statDef) const {
    const uint32_t* value = m_stats.Get(statDef);
    return value ? *value : 0;
}

// Weighs each count by the points the current map gives it. With 3 of a stat worth 5 and 4 of a
// stat the map doesn't list, the score is 3 * 5 + 4 * 0 = 15. The const_cast is there for the
// iteration alone; nothing is changed.
uint32_t CPlayer::GetStatScore() const {
    uint32_t score = 0;
    for (const auto& entry : const_cast<CPlayer*>(this)->m_stats)
        score += entry.value * m_owner->GetStatValue(entry.key);
    return score;
}

bool CPlayer::IsOnNeutralTeam() const {
    // The record is tested for null first because PvpGetNeutralTeamDef can answer null too, and
    // two nulls would otherwise count as a match.
    return m_team && m_team->GetTeamDef().record && m_team->GetTeamDef().record == PvpGetNeutralTeamDef();
}

// Views the identity bytes as a Guid without copying, so the reference lives only as long as the
// player. The assertion keeps the two sizes equal.
const Guid& CPlayer::GetIdentity() const {
    static_assert(sizeof(Guid) == sizeof identity);
    return *reinterpret_cast<const Guid*>(identity);
}

// Keeps the player's team pointer and the teams' player lists in step, so a team change should go
// through here. Null takes the player off its team. False means a bot was refused the neutral
// team, and its present team stays.
bool CPlayer::SetTeam(CPvpTeam* team) {
    if (IsBot() && team && team == m_owner->GetNeutralTeam())
        return false;
    if (team == m_team)
        return true;
    if (m_team)
        m_team->RemovePlayer(this);
    m_team = team;
    if (team)
        team->AddPlayer(this);
    OnTeamChanged(team);
    return true;
}

namespace {

// Answers the list's Count when the item is absent, so callers test the result against Count
// before using it as an index.
template <class T>
unsigned IndexOf(const TArray<T*>& list, const T* item) {
    unsigned index = 0;
    while (index < list.Count() && list[index] != item)
        ++index;
    return index;
}

// The state's own timer (state 4's is 2); 0 for none.
uint32_t StateTimer(uint32_t state) {
    // Indexed by state: state 5 uses timer 3 and state 7 timer 5. These are keys for Add, Remove
    // and GetRemaining, not durations, so a new state needs an entry here and its key in
    // SetVaraState's removal list.
    static constexpr uint32_t TIMERS[] = {0, 7, 4, 1, 2, 3, 6, 5};
    return state <= STATE_LAST ? TIMERS[state] : 0;
}

// An unsigned number in decimal, hexadecimal (0x) or octal (leading 0);
// what follows the digits is ignored, no digits give 0.
uint32_t ParseUnsigned(const char* text, unsigned length) {
    unsigned base = 10, i = 0;
    if (length >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        base = 16, i = 2;
    else if (length >= 1 && text[0] == '0')
        base = 8, i = 1;
    uint64_t value = 0;
    for (; i < length; ++i) {
        const char c = text[i];
        // Starts at 16, which no base accepts, so a character that is no digit ends the number.
        // "0x1F" gives 31, "017" gives 15, and "09" gives 0 because 9 is no octal digit.
        unsigned digit = 16;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        if (digit >= base)
            break;
        // Clamped after each digit, so the 64-bit product can't overflow however long the text is;
        // too large a number ends at 0xFFFFFFFF.
        value = std::min<uint64_t>(value * base + digit, 0xFFFFFFFFu);
    }
    return static_cast<uint32_t>(value);
}

// The attribute as a number; the default when absent.
bool Attribute(const IXmlNode* node, const char* name, uint32_t* value) {
    unsigned length = 0;
    const char* text = node->AttributeValue(name, &length);
    if (!text)
        return false;
    *value = ParseUnsigned(text, length);
    return true;
}

// Compares length and bytes, so the match is exact and case-sensitive, and the attribute's text
// needs no terminating zero.
bool AttributeIs(const IXmlNode* node, const char* name, const char* expected) {
    unsigned length = 0;
    const char* text = node->AttributeValue(name, &length);
    return text && length == std::strlen(expected) && std::memcmp(text, expected, length) == 0;
}

bool AttributeGuid(const IXmlNode* node, const char* name, Guid* guid) {
    unsigned length = 0;
    const char* text = node->AttributeValue(name, &length);
    // GuidFromStr gets a zero-terminated copy, since an attribute comes as pointer and length.
    // Text of 64 characters or more is refused to leave room for the terminator.
    char buffer[64];
    if (!text || length >= sizeof buffer)
        return false;
    std::memcpy(buffer, text, length);
    buffer[length] = 0;
    return GuidFromStr(buffer, guid);
}

// Minutes or seconds as milliseconds, saturated.
uint32_t Scaled(uint32_t value, uint32_t factor) {
    // The product is formed in 64 bits before clamping. 71582 minutes still fit as 4294920000 ms;
    // 71583 would pass 32 bits and gives 0xFFFFFFFF.
    return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{value} * factor, 0xFFFFFFFFu));
}

struct MatchFlagName {
    uint32_t bit;
    const char* name;
};
constexpr MatchFlagName MATCH_FLAGS[] = {
    {0x1, "Autobalance"}, {0x2, "LockGear"},       {0x4, "LockSkills"},      {0x8, "DisableStats"},   {0x10, "ReadyButton"},
    {0x20, "Spectators"}, {0x80, "Password"},      {0x200, "TournCommands"}, {0x400, "ForceRespawn"},
};
// Shares the match bits with MATCH_FLAGS but has no attribute name there: it is set from the
// root's Glory attribute, so its value must stay clear of the table's bits.
constexpr uint32_t MATCH_NO_GLORY = 0x100;

}  // namespace

// The index into NAMES is the result, and ParseTournamentConfig switches on it, so reordering the
// names changes the meaning of its cases. Null or an unknown name gives ~0u.
uint32_t TournamentTypeNumber(const char* name) {
    static constexpr const char* NAMES[] = {"Activity", "Auto", "AutoRegister", "FreePlay", "Rented", "Scheduled"};
    for (uint32_t i = 0; i < sizeof NAMES / sizeof *NAMES; ++i)
        if (name && std::strcmp(name, NAMES[i]) == 0)
            return i;
    return ~0u;
}

CContext::CContext() : m_admins(8) {}

CContext::~CContext() { DestroyAll(); }

// Deletes the players, the teams and the neutral team, which are all owned here. The lists are
// emptied and the pointer nulled so that a second call, such as the destructor's after Reset,
// finds nothing to delete twice.
void CContext::DestroyAll() {
    for (CPlayer* player : m_players)
        MemDelete(player);
    m_players.Clear();
    for (CPvpTeam* team : m_teams)
        MemDelete(team);
    m_teams.Clear();
    if (m_neutralTeam)
        MemDelete(m_neutralTeam);
    m_neutralTeam = nullptr;
}

// Enters a state, restarting its timer when durationMs isn't 0. Without a duration the state is
// untimed, and GetStateTimeRemaining has no timer of it to read.
bool CContext::SetVaraState(uint32_t state, uint32_t durationMs) {
    const uint32_t limit = m_config.TimeLimit;
    // The elapsed time must be saved before the timers are removed below, since it is derived from
    // what timer 2 has left. With a limit of 600000 ms and 200000 left, the clock becomes 400000.
    // The min keeps a remainder longer than the limit from wrapping below zero.
    if (m_varaState == STATE_RUNNING && Contains(2))
        m_gameClock = limit - std::min(limit, GetRemaining(2));
    else if (m_varaState == STATE_OVERTIME && Contains(3))
        m_gameClock = Scaled(limit, 1) + OVERTIME_MS - std::min(GetRemaining(3), OVERTIME_MS);
    // States only move forward until Reset; setting the current one again is allowed and restarts
    // its timer. A refused call has still refreshed m_gameClock above.
    if (state < m_varaState)
        return false;
    m_varaState = state;
    // Clears the timers of all states, not just the current one's, so none left from an earlier
    // state can fire in the new one. The countdown isn't among the keys cleared by name here.
    for (uint32_t timer : {1u, 2u, 3u, 4u, 6u, 5u, 7u})
        Remove(timer);
    if (state == STATE_RUNNING) {
        if (durationMs)
            Add(2, durationMs, nullptr);
        m_runningSince = TimeGetFileTimeUtc();
        if (m_config.RespawnType == RESPAWN_TYPE_WAVE)
            Add(TIMER_WAVE, m_config.RespawnTime, nullptr);
    } else if (const uint32_t timer = StateTimer(state); timer && durationMs) {
        Add(timer, durationMs, nullptr);
    }
    OnVaraStateChanged(state);
    return true;
}

// Counts the game time of a running state that has no timer 2. With the timer present the time
// comes from its remainder, and adding ms as well would count it twice.
void CContext::AdvanceVaraClock(uint32_t ms) {
    if (!Contains(2) && m_varaState == STATE_RUNNING)
        m_gameClock += ms;
}

void CContext::StartCountdown(uint32_t ms) {
    Add(TIMER_COUNTDOWN, ms, nullptr);
    OnCountdownStarted();
}

// The hook gets false for a countdown that was stopped and true, from OnTimer, for one that ran
// out. With no countdown running, nothing is reported.
void CContext::StopCountdown() {
    if (!Contains(TIMER_COUNTDOWN))
        return;
    Remove(TIMER_COUNTDOWN);
    OnCountdownEnded(false);
}

void CContext::OnTimer(uint32_t key, ICallback*) {
    switch (key) {
    case TIMER_COUNTDOWN: OnCountdownEnded(true); break;
    // Once the timer has run out there is no remainder to read, so the clock is set to the full
    // limit for GetVaraTime to fall back on.
    case 2: m_gameClock = m_config.TimeLimit; break;
    case 3: m_gameClock = Scaled(m_config.TimeLimit, 1) + OVERTIME_MS; break;
    // Adds itself again for the next wave, so waves repeat at the configured respawn time.
    case TIMER_WAVE: Add(TIMER_WAVE, m_config.RespawnTime, nullptr); break;
    default: break;  // the other states' timers drive a server's game
    }
}

// Prefers the live timers and uses the stored clock only when neither runs. Overtime counts on
// from the limit: with 10000 ms of overtime used, the answer is the limit plus 10000.
uint32_t CContext::GetVaraTime() const {
    const uint32_t limit = m_config.TimeLimit;
    if (Contains(2))
        return limit - std::min(limit, GetRemaining(2));
    if (Contains(3))
        return limit + OVERTIME_MS - std::min(GetRemaining(3), OVERTIME_MS);
    return m_gameClock;
}

uint32_t CContext::GetStateTimeRemaining() const {
    const uint32_t timer = StateTimer(m_varaState);
    return timer ? GetRemaining(timer) : 0;
}

// Takes ownership on success: RemovePlayer or DestroyAll deletes the player later. Null or a
// player already listed is refused, and the caller keeps it.
bool CContext::AddPlayer(CPlayer* player, CPvpTeam* team) {
    if (!player || IndexOf(m_players, player) < m_players.Count())
        return false;
    m_players.Add(player);
    bool admin = false;
    // AddAdmin may have listed the Guid before the player joined, so the list is checked here. The
    // flag and the team are set before OnPlayerAdded, so its handler sees both.
    for (const Guid& guid : m_admins)
        admin = admin || GuidEqual(guid, player->GetIdentity());
    player->SetAdmin(admin);
    // The result isn't looked at: a bot offered the neutral team is still added, but keeps the
    // team it had.
    player->SetTeam(team);
    OnPlayerAdded(player);
    return true;
}

bool CContext::RemovePlayer(CPlayer* player) {
    const unsigned index = IndexOf(m_players, player);
    if (index >= m_players.Count())
        return false;
    // The last player fills the gap, so removal doesn't keep the list's order and an index held by
    // a caller may now mean another player.
    m_players[index] = m_players.Top();
    m_players.Pop();
    // The team must drop its pointer before the player is deleted. OnPlayerRemoved runs in
    // between, with the player valid but already off its team; afterwards the caller's pointer is
    // dead.
    player->SetTeam(nullptr);
    OnPlayerRemoved(player);
    MemDelete(player);
    return true;
}

bool CContext::AddTeam(CPvpTeam* team) {
    if (!team || IndexOf(m_teams, team) < m_teams.Count())
        return false;
    m_teams.Add(team);
    // Keeps m_teams in order of team number whatever order they arrive in; teams with equal
    // numbers stay in the order they were added.
    std::stable_sort(m_teams.begin(), m_teams.end(),
                     [](const CPvpTeam* a, const CPvpTeam* b) { return a->GetTeamDef().number < b->GetTeamDef().number; });
    return true;
}

// The first call decides. The separate m_victorSet lets a null team count as a result too, so a
// later call with a real team is still refused.
bool CContext::SetVictor(CPvpTeam* team) {
    if (m_victorSet)
        return false;
    m_victorSet = true;
    m_victor = team;
    OnVictor(team);
    return true;
}

// The Guid is kept even when no such player is present, so that AddPlayer can grant the flag on
// joining. A player already here gets it at once.
void CContext::AddAdmin(const Guid& guid) {
    bool present = false;
    for (const Guid& admin : m_admins)
        present = present || GuidEqual(admin, guid);
    if (!present)
        m_admins.Add(guid);
    if (CPlayer* player = FindPlayer(guid))
        player->SetAdmin(true);
}

// Fills m_config from the tournament's XML, the Vara element overriding the Match element. False
// means one of these two is missing; what was read up to then, such as owner, ids and the owner's
// admin right, stays in place.
bool CContext::ParseTournamentConfig(const IXmlNode* root) {
    m_config.Clear();
    if (const void* mapDef = MissionCliGetMapDef())
        std::memcpy(&m_config.MapId, mapDef, sizeof m_config.MapId);
    m_config.MinPlayers = 0;
    uint32_t value = 5;
    Attribute(root, "TeamSize", &value);
    m_config.TeamSize = static_cast<int32_t>(std::min<uint32_t>(value, TEAM_SIZE_MAX));
    Guid guid{};
    if (AttributeGuid(root, "OwnerId", &guid)) {
        m_ownerId = guid;
        AddAdmin(guid);
    }
    if (AttributeGuid(root, "TournId", &guid))
        m_tournamentId = guid;
    if (AttributeGuid(root, "MatchId", &guid))
        m_config.MatchId = guid;
    unsigned typeLength = 0;
    if (const char* type = root->AttributeValue("TournamentType", &typeLength)) {
        // The attribute is copied to get a terminating zero. At most 31 characters are taken, and
        // the zeroed array supplies the end; a longer text matches no name and falls to the
        // default type 0.
        char name[32] = {};
        std::memcpy(name, type, std::min<unsigned>(typeLength, sizeof name - 1));
        switch (TournamentTypeNumber(name)) {
        case 0: m_config.Type = 4; break;
        case 1:
        case 5: m_config.Type = 1; break;
        case 3:
        case 4: m_config.Type = 3; break;
        default: m_config.Type = 0; break;
        }
    }
    uint32_t glory = 0;
    // A missing Glory attribute counts as 0. Either way the bit set here turns CONFIG_STATS off
    // below, whatever DisableStats says.
    uint32_t match = !Attribute(root, "Glory", &glory) || glory == 0 ? MATCH_NO_GLORY : 0;
    const IXmlNode* matchNode = XmlChild(root, "Match");
    if (!matchNode) {
        (void)DATA_CHECK_OK(false, "TournSrvContext: Missing match config");
        return false;
    }
    for (const MatchFlagName& flag : MATCH_FLAGS) {
        uint32_t on = 0;
        // An attribute that is absent leaves its bit alone; one that is present sets or clears it.
        if (Attribute(matchNode, flag.name, &on))
            match = on ? match | flag.bit : match & ~flag.bit;
    }
    uint32_t flags = 0;
    flags |= match & 0x1 ? CONFIG_AUTOBALANCE : 0;
    flags |= match & 0x400 ? CONFIG_FORCE_RESPAWN : 0;
    // Either lock is enough: LockGear 1 with LockSkills 0 gives 0x2, and 0x2 & 0x6 isn't zero. The
    // configuration doesn't tell the two apart.
    flags |= match & 0x6 ? CONFIG_LOCKED_BUILDS : 0;
    flags |= match & (0x8 | MATCH_NO_GLORY) ? 0 : CONFIG_STATS;
    flags |= match & 0x10 ? CONFIG_READY_BUTTON : 0;
    flags |= match & 0x20 ? CONFIG_SPECTATORS : 0;
    flags |= match & 0x200 ? CONFIG_TOURNAMENT_COMMANDS : 0;
    m_config.Flags = flags;
    value = 0;
    Attribute(matchNode, "TimeLimit", &value);
    m_config.TimeLimit = Scaled(value, 60000);
    value = 0;
    Attribute(matchNode, "RespawnTime", &value);
    m_config.RespawnTime = Scaled(value, 1000);
    // Any text but exactly "Wave", or none, gives type 1.
    m_config.RespawnType = AttributeIs(matchNode, "RespawnType", "Wave") ? 2 : 1;
    value = 500;
    Attribute(matchNode, "ScoreLimit", &value);
    m_config.ScoreLimit = static_cast<int32_t>(std::min<uint32_t>(value, INT32_MAX));
    value = 0;
    Attribute(matchNode, "MinPlayers", &value);
    m_config.MinPlayers = static_cast<int32_t>(std::min<uint32_t>(value, INT32_MAX));
    m_config.RatingType = 0;
    const IXmlNode* vara = XmlChild(root, "Vara");
    if (!vara) {
        (void)DATA_CHECK_OK(false, "TournSrvContext: Missing game config");
        return false;
    }
    // Replaces the Match element's limit only when given, again in minutes.
    if (Attribute(vara, "TimeLimit", &value))
        m_config.TimeLimit = Scaled(value, 60000);
    unsigned scoreLength = 0;
    if (const char* score = vara->AttributeValue("ScoreLimit", &scoreLength)) {
        // A limit that doesn't begin with a digit, such as an empty text or "-5", becomes 500 and
        // still replaces the Match element's value. "0" is readable and gives 0.
        const bool readable = scoreLength && score[0] >= '0' && score[0] <= '9';
        value = readable ? ParseUnsigned(score, scoreLength) : 500;
        m_config.ScoreLimit = static_cast<int32_t>(std::min<uint32_t>(value, INT32_MAX));
    }
    if (const IXmlNode* admins = XmlChild(root, "Admins")) {
        for (const IXmlNode* player = XmlChild(admins, "Player"); player; player = XmlNextSibling(player, "Player")) {
            const char* text = player->Value();
            const unsigned length = player->ValueLength();
            char buffer[64];
            // An entry that is too long or is no Guid is skipped without failing the whole
            // configuration.
            if (length < sizeof buffer) {
                std::memcpy(buffer, text, length);
                buffer[length] = 0;
                if (GuidFromStr(buffer, &guid))
                    AddAdmin(guid);
            }
        }
    }
    return true;
}

bool CContext::ParseVaraConfig(const IXmlNode* element) { return m_config.Read(element); }

// Returns the model to state 0, which SetVaraState can't do since it refuses to go back. The
// victor is only a pointer to a team, so it is dropped along with the teams.
void CContext::Reset() {
    m_admins.Free();
    m_tournamentId = {};
    m_gameClock = 0;
    m_runningSince = 0;
    m_varaState = 0;
    m_config.Clear();
    m_victor = nullptr;
    m_victorSet = false;
    DestroyAll();
    Clear();
    m_progressStats.Clear();
}

namespace {

// A stat definition's record at a slot, with its progress definition;
// null (logged) for a slot that names no stat or a stat that counts none.
const void* StatAt(const void* slotHolder, uint32_t slotOffset, const void** progress) {
    using namespace ContentSchema;
    const void* statDef = CharClient::ProgressContentSlot(slotHolder, slotOffset, PVP_STAT_RECORD_BYTES);
    if (!DATA_CHECK_OK(statDef && CharClient::ProgressContentU32(statDef, RECORD_TYPE) == PVP_CONTENT_TYPE_STAT,
                       "statDef"))
        return nullptr;
    *progress = CharClient::ProgressContentSlot(statDef, PVP_STAT_PROGRESS, RECORD_HEADER_BYTES);
    return DATA_CHECK_OK(*progress, "statDef->GetProgress()") ? statDef : nullptr;
}

}  // namespace

// Builds the way from a progress definition to its stat, for GetProgressStat, and the points per
// stat, for GetStatValue. Only the map's own stats get points; those from the PvP definition can
// be counted but add nothing to a score unless the map lists them too.
void CContext::BuildStatTables() {
    namespace MS = PvpMapSchema;
    m_progressStats.Clear();
    const void* mapDef = MissionCliGetMapDef();
    if (!DATA_CHECK_OK(mapDef, "mapDef"))
        return;
    // Map records are read at their whole size: the loader pads a shorter
    // one with zeros, which reads as no stats.
    const uint32_t count = CharClient::ProgressContentCount(mapDef, MS::MAP_STAT_COUNT);
    for (uint32_t i = 0; i < count; ++i) {
        const void* entry = CharClient::ProgressContentElement(mapDef, MS::MAP_STATS, i, MS::STAT_BYTES);
        const void* progress = nullptr;
        const void* statDef = entry ? StatAt(entry, MS::STAT_DEF, &progress) : nullptr;
        // An entry past the content ends the loop, since those after it would lie further out
        // still. A readable entry without a usable stat is only skipped; StatAt has logged it.
        if (!DATA_CHECK_OK(entry, "map stat %u of %u past the content", i, count))
            break;
        if (!statDef)
            continue;
        m_progressStats[progress] = statDef;
        m_statValues[statDef] = CharClient::ProgressContentU32(entry, MS::STAT_VALUE);
    }
    const Content::CContext* content = ContentContext();
    const void* pvpDef = content ? content->GetPvpDef() : nullptr;
    // Without a PvP definition the map's stats gathered above remain in use.
    if (!DATA_CHECK_OK(pvpDef, "pvpDef"))
        return;
    for (uint32_t list = 0; list < PVP_DEF_STAT_LIST_COUNT; ++list) {
        // Each list takes 8 bytes, a slot and then its count, so list 2 has its slot at +16 and
        // its count at +20 from PVP_DEF_STAT_LISTS.
        const uint32_t slot = PVP_DEF_STAT_LISTS + list * 8;
        const uint32_t stats = CharClient::ProgressContentCount(pvpDef, slot + 4);
        for (uint32_t i = 0; i < stats; ++i) {
            const void* element = CharClient::ProgressContentElement(pvpDef, slot, i, 4);
            if (!DATA_CHECK_OK(element, "pvpDef list %u: stat %u of %u past the content", list, i, stats))
                break;
            const void* progress = nullptr;
            // A progress definition already entered, by the map or an earlier list, is overwritten
            // here: the last stat to name it wins.
            if (const void* statDef = StatAt(element, 0, &progress))
                m_progressStats[progress] = statDef;
        }
    }
}

const void* CContext::GetProgressStat(const void* progressDef) const {
    const void* const* statDef = m_progressStats.Get(progressDef);
    return statDef ? *statDef : nullptr;
}

CPlayer* CContext::FindPlayer(uint32_t uniqueId) const {
    for (CPlayer* player : m_players)
        if (player->uniqueId == uniqueId)
            return player;
    return nullptr;
}

CPlayer* CContext::FindPlayer(const Guid& identity) const {
    for (CPlayer* player : m_players)
        if (GuidEqual(player->GetIdentity(), identity))
            return player;
    return nullptr;
}

CPvpTeam* CContext::FindTeamByNumber(uint32_t number) const {
    for (CPvpTeam* team : m_teams)
        if (team->GetTeamDef().number == number)
            return team;
    return nullptr;
}

CPvpTeam* CContext::FindTeamByDef(const void* teamDef) const {
    if (!teamDef)
        return nullptr;
    // The neutral team is kept outside m_teams, so the loop below wouldn't find it. The null test
    // above keeps a team without a record from matching a null teamDef.
    if (m_neutralTeam && teamDef == m_neutralTeam->GetTeamDef().record)
        return m_neutralTeam;
    for (CPvpTeam* team : m_teams)
        if (team->GetTeamDef().record == teamDef)
            return team;
    return nullptr;
}

// Can be called repeatedly: it makes the team once, and does nothing while the content lacks the
// neutral definition, so m_neutralTeam may still be null afterwards.
void CContext::MakeNeutralTeam() {
    if (m_neutralTeam)
        return;
    if (const void* def = PvpGetNeutralTeamDef())
        m_neutralTeam = CreateTeam(def);
}

unsigned CContext::GetCameraCount() const {
    const Content::CContext* content = ContentContext();
    return content ? content->Count(PVP_CONTENT_TYPE_CAMERA) : 0;
}

// Answers false wherever PvpRulesApply does, even for a Guid the configuration lists.
bool CContext::IsListedPlayer(const Guid& guid) const { return PvpRulesApply() && m_config.FindPlayer(guid); }

// A stat the map gives no points is worth 0, which makes GetStatScore pass over it.
uint32_t CContext::GetStatValue(const void* statDef) const {
    const uint32_t* value = m_statValues.Get(statDef);
    return value ? *value : 0;
}

bool CContext::PvpRulesApply() const { return MissionIsCurrentMapNonDefaultMode() && !MissionIsCurrentMapPvp(); }

}  // namespace PvpVaraCommon
