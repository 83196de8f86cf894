#pragma once
// The agent status controller: the one policy object of the HUD's agent
// floaters. It answers, from the kind of map being played and the
// controlled player's mode, whether names fade with distance, whether team
// colours and team icons show, how large floaters are and which bar mode
// the info bars use; floaters ask it instead of the game contexts and
// listen for changes. One controller per process, switched on when the
// interface enters the game and off when it leaves. Client context thread
// only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/Ui/Widgets/AgentStatus/AsEnv.h"

namespace Ui {

class IAsControllerNotify {
public:
    virtual void OnAsSettingsChanged() {}
    virtual void OnAsScaleChanged() {}
    virtual void OnAsBarModeChanged() {}
    virtual void OnAsTeamIconOptionChanged() {}

protected:
    ~IAsControllerNotify() = default;
};

namespace AgentStatus {

// The policy flags (bit n of the word).
enum AsPolicyFlag : uint32_t {
    AS_FLAG_MODE_NOTIFIED,
    AS_FLAG_PLAYER_MODE_ACTIVE,
    AS_FLAG_TEAM_COLOR_ALLOWED,
    AS_FLAG_OTHER_MODE,
    AS_FLAG_PLAYER_MODE_INACTIVE,
    AS_FLAG_DIM_ALL_AGENTS,
    AS_FLAG_GUILD_TAG_SHOWN,
    AS_FLAG_DEFAULT_PVE_MAP,
    AS_FLAG_PLAIN_MAP,
    AS_FLAG_SPECIAL_MAP,
    AS_FLAG_TEAM_ICON_OPTIONAL,
    AS_FLAG_WVW_MAP,
    AS_FLAG_TITLE_SHOWN,
    AS_FLAG_DEFAULT_ATTITUDES,
    AS_FLAGS,
};

// The visible attitudes a floater shows (the name plate's table).
enum : uint32_t {
    AS_VISIBLE_SELF = 0,
    AS_VISIBLE_FLAGGED = 1,
    AS_VISIBLE_PARTY = 2,
    AS_VISIBLE_SQUAD = 3,
    AS_VISIBLE_PLAYER = 4,
    AS_VISIBLE_FRIENDLY = 5,
    AS_VISIBLE_NEUTRAL = 6,
    AS_VISIBLE_HOSTILE = 7,
    AS_VISIBLE_NONE = 8,
    AS_VISIBLE_SPECIAL = 9,
    AS_VISIBLE_VIP = 10,
};

class CAsController {
public:
    CAsController() = default;
    ~CAsController();
    CAsController(const CAsController&) = delete;
    CAsController& operator=(const CAsController&) = delete;

    void Shutdown();
    void Initialize();
    bool IsInGame() const { return m_inGame; }
    void AddNotify(IAsControllerNotify* listener);
    void RemoveNotify(IAsControllerNotify* listener);
    unsigned ListenerCount() const { return m_listeners.Count(); }

    bool GetPlayerModeNotified() const { return Flag(AS_FLAG_MODE_NOTIFIED); }
    float GetFloaterScale() const;
    bool GetPlayerModeActive() const { return Flag(AS_FLAG_PLAYER_MODE_ACTIVE); }
    float GetFloaterNameMaxWidth() const;
    bool GetFloaterFadesWithDistance(uint32_t visibleAttitude) const;
    int GetFloaterBarMode() const;
    bool GetFloaterShowsTeamColor(uint32_t agentId) const;
    bool GetFloaterTeamIconIsPlayer(uint32_t agentId) const;
    bool GetFloaterShowsStandingIcons(uint32_t agentId) const;
    bool GetPlayerModeInactive() const { return Flag(AS_FLAG_PLAYER_MODE_INACTIVE); }
    bool GetFloaterDimsAgent(uint32_t agentId) const;
    bool GetFloaterShowsGuildTag() const { return Flag(AS_FLAG_GUILD_TAG_SHOWN); }
    bool GetFloaterIsDefaultPveMap() const { return Flag(AS_FLAG_DEFAULT_PVE_MAP); }
    bool GetFloaterIsPlainMap() const { return Flag(AS_FLAG_PLAIN_MAP); }
    bool GetFloaterIsSpecialMap() const { return Flag(AS_FLAG_SPECIAL_MAP); }
    bool GetFloaterShowsNoTeamIcon(uint32_t agentId) const;
    bool GetFloaterReserved(uint32_t agentId) const { return (void)agentId, false; }
    bool GetFloaterShowsTeamIcon(uint32_t agentId) const;
    bool GetFloaterShowsTitle() const { return Flag(AS_FLAG_TITLE_SHOWN); }
    bool GetFloaterKeepsAttitude() const { return Flag(AS_FLAG_DEFAULT_ATTITUDES); }
    bool GetFloaterShowsStandingIcons2(uint32_t agentId) const { return GetFloaterShowsStandingIcons(agentId); }

    uint32_t GetFlags() const { return m_flags; }

    // The character context's notifications of a player's mode: set from
    // the server, or reset to none. Another player's are ignored.
    void OnPlayerModeSet(bool controlledPlayer);
    void OnPlayerModeCleared(bool controlledPlayer);
    // The UI context's team-icon option changed.
    void OnTeamIconOptionChanged();
    // Once a frame in game: the controlled player's mode as the game now
    // has it, told as the two notifications above when it moved.
    void Poll();

private:
    bool Flag(AsPolicyFlag flag) const { return (m_flags >> flag & 1) != 0; }
    void SetFlag(AsPolicyFlag flag, bool on) { m_flags = on ? m_flags | 1u << flag : m_flags & ~(1u << flag); }
    bool PlayerModeLive() const;
    bool TeamIconRule(uint32_t agentId) const;
    void ApplyMode(bool active);

    uint32_t m_flags = 0;
    bool m_inGame = false;
    uint32_t m_lastMode = AS_PLAYER_MODE_NONE;
    TArray<IAsControllerNotify*> m_listeners;
};

CAsController* AsControllerGet();

// The visible attitude of an agent (the name plate's table); 8 without one.
uint32_t AsVisibleAttitude(const AsAgentFacts* facts, uint32_t controlledAgent, uint32_t target);

}  // namespace AgentStatus
}  // namespace Ui
