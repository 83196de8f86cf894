/*
 * Turns the text entries of a guild's app data into typed team, member and FMS values. OnSet
 * parses an entry into its field and OnClear returns that field to its initial value. Types,
 * states and roles go through token tables that GuildTeamStartup builds, so it must run before
 * such an entry arrives; the accessors assert this. An enum's count value, such as TEAM_TYPES,
 * stands for unset or unrecognised.
 */
#include "Services/Guild/GuildTeam.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Services/TokenTable/TokenTable.h"

const RadKeyDef g_guildTeamGroupKeys[4] = {{GUILD_TEAM_KEY_TYPE, "TeamType"},
                                           {GUILD_TEAM_KEY_NAME, "TeamName"},
                                           {GUILD_TEAM_KEY_STATE, "TeamState"},
                                           {GUILD_TEAM_KEY_TRANSACTION, "_TeamTransaction"}};
const RadKeyDef g_guildTeamFmsKeys[1] = {{GUILD_TEAM_KEY_FMS, "TeamFMS"}};
// Id 1001 is also TeamType among the group keys. The two do not clash because member entries have
// their own handler, GuildTeamMemberData; feeding it group entries would read a type as a role.
const RadKeyDef g_guildTeamMemberKeys[1] = {{GUILD_TEAM_KEY_ROLE, "TeamRole"}};

namespace {

constexpr TokenTableEntry s_typeTokens[] = {{"Pvp", TEAM_TYPE_PVP}, {"Delvane", TEAM_TYPE_DELVANE}};
constexpr TokenTableEntry s_stateTokens[] = {
    {"Creating", TEAM_STATE_CREATING}, {"Active", TEAM_STATE_ACTIVE}, {"Deleting", TEAM_STATE_DELETING}};
constexpr TokenTableEntry s_roleTokens[] = {{"Captain", TEAM_ROLE_CAPTAIN}, {"Member", TEAM_ROLE_MEMBER}};

CTokenTable* s_typeTable;
CTokenTable* s_stateTable;
CTokenTable* s_roleTable;

// Runs at exit through StartupRegisterExit. Clearing the pointers lets a later GuildTeamStartup
// build the tables anew, as it tests s_typeTable.
void GuildTeamShutdown() {
    MemDelete(s_typeTable);
    MemDelete(s_stateTable);
    MemDelete(s_roleTable);
    s_typeTable = s_stateTable = s_roleTable = nullptr;
}

uint32_t RadValueUnsigned(const CRadEntry& entry) { return StrToUnsigned(entry.value.Str(), nullptr, 0); }

}  // namespace

void GuildTeamStartup() {
    // One pointer stands for all three, since they are created and destroyed together. A repeated
    // call therefore neither leaks tables nor registers the exit function twice.
    if (s_typeTable)
        return;
    // The counts are written out by hand and must be changed along with the token arrays.
    s_typeTable = MemNew<CTokenTable>(MemCategoryGetServices(), 2u, s_typeTokens);
    s_stateTable = MemNew<CTokenTable>(MemCategoryGetServices(), 3u, s_stateTokens);
    s_roleTable = MemNew<CTokenTable>(MemCategoryGetServices(), 2u, s_roleTokens);
    StartupRegisterExit(GuildTeamShutdown);
}

const CTokenTable& GuildTeamTypeTokens() {
    ASSERT(s_typeTable);
    return *s_typeTable;
}
const CTokenTable& GuildTeamStateTokens() {
    ASSERT(s_stateTable);
    return *s_stateTable;
}
const CTokenTable& GuildTeamRoleTokens() {
    ASSERT(s_roleTable);
    return *s_roleTable;
}

int32_t TokenFindIdOr(const char* text, const CTokenTable& table, int32_t defaultId, unsigned length) {
    if (!text)
        return defaultId;
    int32_t id;
    if (length == STR_ALL)
        return table.FindId(text, &id) ? id : defaultId;
    // FindId takes a terminated string, so the leading characters are copied out: "Pvp:1" with
    // length 3 is looked up as "Pvp".
    TString<char> cut;
    cut.Assign(text, 0, length);
    return table.FindId(cut.Str(), &id) ? id : defaultId;
}

unsigned GuildTeamGetMaxMembers(uint32_t type) {
    // A team whose type text was unknown carries TEAM_TYPES (2), fails this check and gets 0.
    DATA_CHECK(type == TEAM_TYPE_PVP || type == TEAM_TYPE_DELVANE, 0, "guild team: no member limit for type %u",
               type);
    return 5;
}

unsigned GuildTeamGetMinPresent(uint32_t type) {
    DATA_CHECK(type == TEAM_TYPE_PVP || type == TEAM_TYPE_DELVANE, 0, "guild team: no presence rule for type %u",
               type);
    return 3;
}

// An unknown token does not keep the old value: after "Active" (1), an unrecognised state text
// sets TEAM_STATES (3). Keys handled elsewhere, such as the FMS key, are ignored.
void GuildTeamData::OnSet(const CRadEntry& entry) {
    switch (entry.keyId) {
    case GUILD_TEAM_KEY_TYPE:
        type = uint32_t(TokenFindIdOr(entry.value.Str(), GuildTeamTypeTokens(), TEAM_TYPES));
        break;
    case GUILD_TEAM_KEY_NAME:
        name.AssignUtf8(entry.value.Str());
        break;
    case GUILD_TEAM_KEY_STATE:
        state = uint32_t(TokenFindIdOr(entry.value.Str(), GuildTeamStateTokens(), TEAM_STATES));
        break;
    case GUILD_TEAM_KEY_TRANSACTION:
        transaction = RadValueUnsigned(entry);
        break;
    default:
        break;
    }
}

// The values restored here must match the member initialisers, so that a cleared field looks like
// one never set.
void GuildTeamData::OnClear(const CRadEntry& entry) {
    switch (entry.keyId) {
    case GUILD_TEAM_KEY_TYPE:
        type = TEAM_TYPES;
        break;
    case GUILD_TEAM_KEY_NAME:
        name.Free();
        break;
    case GUILD_TEAM_KEY_STATE:
        state = TEAM_STATES;
        break;
    case GUILD_TEAM_KEY_TRANSACTION:
        transaction = 0;
        break;
    default:
        break;
    }
}

void GuildTeamMemberData::OnSet(const CRadEntry& entry) {
    // An unrecognised role text gives TEAM_ROLES, the same as no role.
    if (entry.keyId == GUILD_TEAM_KEY_ROLE)
        role = uint32_t(TokenFindIdOr(entry.value.Str(), GuildTeamRoleTokens(), TEAM_ROLES));
}

void GuildTeamMemberData::OnClear(const CRadEntry& entry) {
    if (entry.keyId == GUILD_TEAM_KEY_ROLE)
        role = TEAM_ROLES;
}

void GuildTeamFmsList::OnSet(const CRadEntry& entry) {
    if (entry.keyId != GUILD_TEAM_KEY_FMS)
        return;
    // All FMS entries share one key id; the subkey tells them apart and becomes the pair's key,
    // while the value is the signed number.
    Set(StrToLong(entry.value.Str(), nullptr, 0), StrToUnsigned(entry.subKey.Str(), nullptr, 0));
}

void GuildTeamFmsList::OnClear(const CRadEntry& entry) {
    if (entry.keyId == GUILD_TEAM_KEY_FMS)
        Remove(StrToUnsigned(entry.subKey.Str(), nullptr, 0));
}

// Overwrites an existing pair, so a key occurs at most once. Remove and Find rely on this when
// they stop at the first match.
void GuildTeamFmsList::Set(int32_t value, uint32_t key) {
    for (GuildTeamFmsPair& pair : m_pairs) {
        if (pair.key == key) {
            pair.value = value;
            return;
        }
    }
    m_pairs.Add({value, key});
}

void GuildTeamFmsList::Remove(uint32_t key) {
    for (unsigned i = 0; i < m_pairs.Count(); ++i) {
        if (m_pairs[i].key == key) {
            // The last pair fills the gap, so order is not kept: removing 7 from 7, 8, 9 leaves 9,
            // 8. If the match is itself the last pair, it is copied onto itself and then cut off.
            m_pairs[i] = m_pairs[m_pairs.Count() - 1];
            m_pairs.SetCount(m_pairs.Count() - 1);
            return;
        }
    }
}

// The pointer leads into the array, so a later Set or Remove may move or replace what it refers
// to.
const GuildTeamFmsPair* GuildTeamFmsList::Find(uint32_t key) const {
    for (const GuildTeamFmsPair& pair : m_pairs) {
        if (pair.key == key)
            return &pair;
    }
    return nullptr;
}

// Start with *index at 0. Removing a pair already visited moves the last one into its slot, behind
// the index, and the walk then misses it.
const GuildTeamFmsPair* GuildTeamFmsList::Next(unsigned* index) const {
    ASSERT(index);
    if (*index >= m_pairs.Count())
        return nullptr;
    return &m_pairs[(*index)++];
}
