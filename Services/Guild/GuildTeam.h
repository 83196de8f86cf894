#pragma once
// Guild teams (for PvP and for Delvanes) as the platform keeps them in the
// guild's app data: their ids, the app-data keys of their values, the records
// the guild client keeps per team and per member, and per-type constants.

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Services/RapidAppData/RapidAppData.h"

#include <cstdint>

class CTokenTable;

// The guild's GUID and the team number; compared as five 32-bit words.
struct GuildTeamId {
    Guid guild;
    uint32_t teamNumber;

    bool operator==(const GuildTeamId& other) const;
    bool operator!=(const GuildTeamId& other) const { return !(*this == other); }
};
static_assert(sizeof(GuildTeamId) == 20);

// The guild GUID's text, a colon and the team number: 36 + 1 + 11 + 1 characters.
constexpr unsigned GUILD_TEAM_ID_CHARS = 49;

// Valid: a non-zero GUID and a team number other than 0.
bool GuildTeamIdIsValid(const GuildTeamId& id);
// Reads "GUID:number" (the number is 0 when the text ends after the GUID).
// A text that does not begin with a GUID gives the zero id; true only for a
// valid id.
bool GuildTeamIdFromStr(GuildTeamId* id, const char* text);
void GuildTeamIdToStr(const GuildTeamId& id, char* buffer, unsigned chars);
// "Team<number>" (the app-data scope of a team's values) to the number; out
// is -1 unless a number follows "Team".
bool GuildTeamNumberFromName(const char* name, int32_t* out);

enum : uint32_t { TEAM_TYPE_PVP, TEAM_TYPE_DELVANE, TEAM_TYPES };
enum : uint32_t { TEAM_STATE_CREATING, TEAM_STATE_ACTIVE, TEAM_STATE_DELETING, TEAM_STATES };
enum : uint32_t { TEAM_ROLE_CAPTAIN, TEAM_ROLE_MEMBER, TEAM_ROLES };

// Members a team may have, and members that must be present in the party;
// 0 (and a log line) for a type the app data named wrongly.
unsigned GuildTeamGetMaxMembers(uint32_t type);
unsigned GuildTeamGetMinPresent(uint32_t type);

// App-data key ids of the guild's group data and of its members' data.
enum : uint32_t {
    GUILD_TEAM_KEY_TYPE = 1001,
    GUILD_TEAM_KEY_NAME = 1002,
    GUILD_TEAM_KEY_STATE = 1003,
    GUILD_TEAM_KEY_TRANSACTION = 1004,
    GUILD_TEAM_KEY_FMS = 2002,
    GUILD_TEAM_KEY_ROLE = 1001,
};
// For the guild group type (1): the team keys, the FMS key, and the member key.
extern const RadKeyDef g_guildTeamGroupKeys[4];
extern const RadKeyDef g_guildTeamFmsKeys[1];
extern const RadKeyDef g_guildTeamMemberKeys[1];

// The id of the text in the table, looking only at its first length
// characters unless length is STR_ALL; the default for a null or absent text.
int32_t TokenFindIdOr(const char* text, const CTokenTable& table, int32_t defaultId, unsigned length = STR_ALL);
const CTokenTable& GuildTeamTypeTokens();
const CTokenTable& GuildTeamStateTokens();
const CTokenTable& GuildTeamRoleTokens();

struct GuildTeamData {
    TString<char16_t> name;
    uint32_t state = TEAM_STATES;
    uint32_t transaction = 0;
    uint32_t type = TEAM_TYPES;

    void OnSet(const CRadEntry& entry);
    void OnClear(const CRadEntry& entry);
};

struct GuildTeamMemberData {
    uint32_t role = TEAM_ROLES;

    void OnSet(const CRadEntry& entry);
    void OnClear(const CRadEntry& entry);
};

struct GuildTeamFmsPair {
    int32_t value;
    uint32_t key;
};

// The team's FMS numbers by key (kept for Delvane teams).
class GuildTeamFmsList {
public:
    void OnSet(const CRadEntry& entry);
    void OnClear(const CRadEntry& entry);
    void Set(int32_t value, uint32_t key);
    void Remove(uint32_t key);
    const GuildTeamFmsPair* Find(uint32_t key) const;
    // The pair at *index (which then advances), or null past the end.
    const GuildTeamFmsPair* Next(unsigned* index) const;
    unsigned Count() const { return m_pairs.Count(); }

private:
    TArray<GuildTeamFmsPair> m_pairs{32};
};

// Builds the token tables.
void GuildTeamStartup();
