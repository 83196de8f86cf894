#pragma once
// The guild's teams. Each team is a channel of the guild's portal group named
// "Team<number>"; the team's values and its members' roles are app data on
// that channel. The container turns those values into teams and members,
// tells the guild's listeners about every change, posts a chat notice when the
// local player joins, leaves or changes role, and sends the create, delete
// and role requests.
//
//   guild->GetTeams().OnTeamDataSet("Team3", entry);

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Engine/Text/TextFormat.h"
#include "Services/Guild/GuildTeam.h"
#include "Services/RapidAppData/RapidAppData.h"

namespace GuildClient {

class CGuild;
class CTeam;
class CTeams;

// Longest fallback name message 669 may set.
constexpr unsigned GUILD_TEAM_FALLBACK_NAME_CHARS = 120;
// Most fallback names kept for teams the portal has not shown yet.
constexpr unsigned GUILD_TEAM_PENDING_NAMES = 64;
// Longest team name request 214 carries.
constexpr unsigned GUILD_TEAM_NAME_CHARS = 32;
// The guild permission that manages every team.
constexpr uint32_t GUILD_PERMISSION_MANAGE_TEAMS = 29;

// What the teams ask of their guild: the portal's view of the local player
// and the guild's rights, names, listeners and chat.
class ITeamHost {
public:
    virtual const Guid& GetTeamGroupId() const = 0;
    virtual Guid GetLocalUserId() const = 0;
    // The user ids of the local player's party (the player among them).
    virtual void GetPartyUserIds(TArray<Guid>* out) const = 0;
    virtual bool HasTeamPermission(uint32_t permission) const = 0;
    virtual const char16_t* GetTeamGuildName() const = 0;
    virtual uint32_t NextTeamRequestId() = 0;
    // Listener calls, in the order the guild's listeners take them.
    virtual void OnTeamAdded(CTeam* team) = 0;
    virtual void OnTeamRemoved(CTeam* team) = 0;
    virtual void OnTeamMemberAdded(CTeam* team, const class CTeamMember* member) = 0;
    virtual void OnTeamMemberRemoved(CTeam* team, const class CTeamMember* member) = 0;
    virtual void OnTeamMemberRoleChanged(CTeam* team, const class CTeamMember* member) = 0;
    // A chat notice for the local player (channel 15, kind 11).
    virtual void AddTeamLine(TextCoded text) = 0;

protected:
    ~ITeamHost() = default;
};

class CTeamMember {
public:
    CTeamMember(CTeam* team, const Guid& userId, uint32_t id);

    uint32_t GetId() const { return m_id; }
    const Guid& GetUserId() const { return m_userId; }
    uint32_t GetRole() const { return m_data.role; }
    CTeam* GetTeam() const { return m_team; }
    bool IsAnnounced() const { return !(m_flags & FLAG_NEW); }

private:
    friend class CTeam;
    friend class CTeams;
    static constexpr uint32_t FLAG_NEW = 0x1;

    CTeam* m_team;
    Guid m_userId;
    uint32_t m_id;
    uint32_t m_flags = FLAG_NEW;
    GuildTeamMemberData m_data;
};

class CTeam {
public:
    CTeam(CTeams* container, uint32_t number, uint32_t id);
    ~CTeam();
    CTeam(const CTeam&) = delete;
    CTeam& operator=(const CTeam&) = delete;

    uint32_t GetId() const { return m_id; }
    uint32_t GetNumber() const { return m_number; }
    uint32_t GetType() const { return m_data.type; }
    uint32_t GetState() const { return m_data.state; }
    uint32_t GetTransaction() const { return m_data.transaction; }
    const char16_t* GetRawName() const { return m_data.name.Str(); }
    const char16_t* GetFallbackName() const { return m_fallback.Str(); }
    // The name, else the fallback name, else "".
    const char16_t* GetShownName() const;
    // Coded text 49787 with the shown name quoted.
    TextCoded GetName(TArray<char16_t>* buffer) const;
    // Text 242629 with the guild's name and the team's.
    TextCoded GetDisplayName(TArray<char16_t>* buffer) const;
    CGuild* GetGuild() const;
    GuildTeamId GetTeamId() const;
    const GuildTeamFmsList* GetFmsList() const { return m_fms; }

    unsigned MemberCount() const { return m_members.Count(); }
    const CTeamMember* MemberAt(unsigned index) const { return m_members[index]; }
    const CTeamMember* FindMember(const Guid& userId) const;
    bool HasCaptain() const;
    // The guild's team permission, or the local player a captain here.
    bool CanManage() const;
    // Enough of the local party (but the excluded user) are members here.
    bool HasEnoughPartyMembers(const Guid* excluded = nullptr) const;
    // Records the role at once, then sends request 216.
    bool SetMemberRole(const Guid& userId, uint32_t role);

private:
    friend class CTeams;
    static constexpr uint32_t FLAG_NEW = 0x1;
    static constexpr uint32_t FLAG_MEMBERS_UPDATED = 0x2;
    static constexpr uint32_t FLAG_ANNOUNCED = 0x4;
    // Took a stand-in name that waited for it; not yet told.
    static constexpr uint32_t FLAG_TOOK_FALLBACK = 0x8;

    int FindMemberIndex(const Guid& userId) const;
    CTeamMember* FindOrAddMember(const Guid& userId);
    void SetRole(CTeamMember* member, uint32_t role);
    void RemoveMemberAt(unsigned index);
    bool IsLocalUser(const Guid& userId) const;
    void PostNotice(uint32_t textId) const;

    CTeams* m_container;
    uint32_t m_number;
    uint32_t m_id;
    uint32_t m_flags = FLAG_NEW;
    GuildTeamData m_data;
    TString<char16_t> m_fallback;
    TArray<CTeamMember*> m_members{4};
    GuildTeamFmsList* m_fms = nullptr;
};

class CTeams {
public:
    CTeams(ITeamHost* host, CGuild* guild) : m_host(host), m_guild(guild) {}
    ~CTeams();
    // Every team goes without the player's notices: the portal's session
    // ended, so no team was left.
    void Clear();
    CTeams(const CTeams&) = delete;
    CTeams& operator=(const CTeams&) = delete;

    // The teams by number (order of the table).
    void CollectTeams(TArray<CTeam*>* out) const;
    CTeam* FindTeam(uint32_t number) const;
    unsigned TeamCount() const { return m_teams.Count(); }
    bool HasReadyTeamOfType(uint32_t type) const;
    // Request 214 (false for no name, a name too long or a type past the types).
    bool CreateTeam(const char16_t* name, uint32_t type);
    // Request 215, only for a team of this container.
    bool DeleteTeam(const CTeam* team);

    // ---- The portal's app data on a team channel; other channels and keys
    // are ignored ----
    void OnTeamDataSet(const char* channelName, const CRadEntry& entry);
    void OnTeamDataRemoved(const char* channelName, const CRadEntry& entry);
    void OnMemberDataSet(const char* channelName, const Guid& userId, const CRadEntry& entry);
    void OnMemberDataRemoved(const char* channelName, const Guid& userId, const CRadEntry& entry);
    // The user left the guild's group: out of every team.
    void OnUserLeftGroup(const Guid& userId);
    // The guild's app data is complete: new teams and members are announced.
    void Announce();
    // Message 669: the team's name until it has its own. A team the portal
    // has not shown yet is not made up: it takes the name when it appears.
    // The name as kept; null when it was dropped.
    const char16_t* SetFallbackName(uint32_t number, const char16_t* text);
    unsigned PendingFallbackCount() const { return m_pendingNames.Count(); }
    // The teams that took a waiting stand-in name since the last call.
    void TakeNewlyNamed(TArray<CTeam*>* out);

    ITeamHost* Host() const { return m_host; }
    CGuild* GetGuild() const { return m_guild; }

private:
    friend class CTeam;
    CTeam* FindOrCreateTeam(uint32_t number);
    void RemoveTeam(uint32_t number);
    static bool TeamNumber(const char* channelName, uint32_t* out);

    ITeamHost* m_host;
    CGuild* m_guild;
    TDictionary<uint32_t, CTeam*> m_teams{8};
    TDictionary<uint32_t, TString<char16_t>> m_pendingNames{4};
};

}  // namespace GuildClient
