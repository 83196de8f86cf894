#pragma once
// The PvP game client context: the game model (PvpContext.h) with what only
// the client has: the listeners the PvP panels, the scoreboard, the HUD and
// the world map register with, the values the server sends for display,
// the custom values, the spectator controls and the requests to the server.
// Its client teams and players turn every change of the model into a
// notification. Client context thread only.
//
//   PvpVaraClientContext()->AddNotify(listener);
//   PvpVaraClientContext()->RequestJoinTeam(team);   // 255 when the rules allow it

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Engine/Text/TextApi.h"
#include "Services/TagList/TagList.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/World/Frame/WldContext.h"
#include "Vara/World/Input/IbContext.h"
#include "Vara/World/Pvp/PvpContext.h"

namespace CharClient {
class CPlayer;
}  // namespace CharClient
namespace GuildClient {
class CGuild;
}  // namespace GuildClient

namespace PvpVaraClient {

class CTeam;
class CPlayer;
using PvpPlayer = CPlayer;

class IContextNotify {
public:
    // A team stat was set: the team record's id, the key and the value.
    virtual void OnTeamValueChanged(const uint32_t& teamId, const uint32_t& key, const uint32_t& value) {
        (void)teamId, (void)key, (void)value;
    }
    // The countdown ended: expired, or stopped early.
    virtual void OnCountdownEnded(bool expired) { (void)expired; }
    virtual void OnCountdownStarted() {}
    // Whatever shows the game should read it again.
    virtual void OnRefresh() {}
    virtual void OnNotify4() {}
    virtual void OnNotify5() {}
    virtual void OnVaraStateChanged(uint32_t state) { (void)state; }
    // The winning team was named (null: a team the game does not hold).
    virtual void OnVictorSet(CTeam* team) { (void)team; }
    // A stat the server announces for display (nothing is stored).
    virtual void OnStatAnnounced(uint8_t kind, uint16_t value, const void* statDef) {
        (void)kind, (void)value, (void)statDef;
    }
    virtual void OnCustomValueStored(const void* teamDef, uint16_t a, uint16_t b, uint32_t value) {
        (void)teamDef, (void)a, (void)b, (void)value;
    }
    // The configuration arrived, or the game was torn down.
    virtual void OnConfigChanged() {}
    virtual void OnPlayerAdded(CPlayer* player) { (void)player; }
    // Name, agent or player id changed or were cleared.
    virtual void OnPlayerInfoChanged(CPlayer* player) { (void)player; }
    virtual void OnPlayerValuesChanged(CPlayer* player) { (void)player; }
    virtual void OnPlayerFlagBit2Changed(CPlayer* player) { (void)player; }
    virtual void OnPlayerFlagBit3Changed(CPlayer* player) { (void)player; }
    virtual void OnPlayerRemoved(CPlayer* player) { (void)player; }
    virtual void OnRespawnCountdownEnded(CPlayer* player) { (void)player; }
    virtual void OnRespawnCountdownStarted(CPlayer* player) { (void)player; }
    virtual void OnPlayerStatChanged(CPlayer* player, const void* statDef) { (void)player, (void)statDef; }
    virtual void OnPlayerTeamChanged(CPlayer* player, CTeam* team) { (void)player, (void)team; }
    virtual void OnDisplayValueChanged() {}
    // The game state changed; whether locked builds are in force.
    virtual void OnBuildsLockChanged(uint32_t locked) { (void)locked; }
    virtual void OnTeamInfoChanged(CTeam* const& team, const void* const& record) { (void)team, (void)record; }
    virtual void OnContextDestroying() {}
    // The game's play area was set or cleared.
    virtual void OnVaraChanged() {}
    // The match began or stopped being shown to the player as its observer.
    virtual void OnMatchViewChanged(bool on) { (void)on; }

protected:
    ~IContextNotify() = default;
};

// A team's emblem by its parts: the background and foreground part ids,
// the dye colour ids of the background, the foreground's first and its
// second colour, and the mirror flags (bits 0-1 the background's, bit 2 the
// foreground's first axis).
struct PvpTeamEmblem {
    uint32_t background = 0;
    uint32_t emblem = 0;
    uint32_t colours[3] = {};
    uint32_t flipFlags = 0;
    friend bool operator==(const PvpTeamEmblem&, const PvpTeamEmblem&) = default;
};

// The nameless player's text, shown for a player of whom nothing is known.
constexpr uint32_t PVP_TEXT_PLAYER_NAMELESS = 49800;

class CTeam final : public CPvpTeam {
public:
    CTeam(const PvpTeamDef& def, const void* listEntry, unsigned entrySize) : CPvpTeam(def, listEntry, entrySize) {}

    // The team's players in arrival order; null past the last.
    CPlayer* GetPlayer(unsigned index) const;
    bool IsNeutralTeam() const;
    // The team's guild team: the first player's valid one (false: none).
    bool GetGuildTeam(Guid* guild, uint32_t* number) const;
    // The guild of the team's guild team, when the guild context knows it.
    const GuildClient::CGuild* GetTeamGuild() const;
    // The team guild's name (empty words without one).
    TextCoded GetGuildText(TArray<char16_t>* buffer) const;
    // The team's name: the guild most of its players play for (more than
    // half), else its first player's name; empty words without players.
    TextCoded GetNameText(TArray<char16_t>* buffer) const;
    // The team's emblem: its guild's when the guild has one; else drawn
    // from the team's look with the team's seed, so every client shows the
    // same (false without a look).
    bool GetAppearance(PvpTeamEmblem* out) const;
    // The team's look (content type 268) on maps that choose one, or null.
    const void* GetAppearanceDef() const { return m_appearanceDef; }
    void SetAppearanceDef(const void* def) { m_appearanceDef = def; }

private:
    void OnValueChanged(uint32_t key, uint32_t value) override;
    void OnTeamInfoSet(uint32_t value, const void* record) override;

    const void* m_appearanceDef = nullptr;
};

// The area a PvP game is played in: entries of location type 1 are 16 bytes
// that start with a point (two floats), those of type 3 are points.
struct PvpPlayArea {
    static constexpr uint32_t LOCATION_ENTRY_POINTS = 1;
    static constexpr uint32_t LOCATION_POINTS = 3;
    uint32_t locationType;
    const void* entries;
    uint32_t count;
};

// What the spectator keys ask of the world's view. The client's view
// installs it while it shows the world (PvpSetSpectatorView).
class ISpectatorView {
public:
    virtual bool GetViewPosition(float out[3]) = 0;
    // The point's screen position (on screen in [-1, 1) on both axes); false
    // when it cannot be shown.
    virtual bool GetScreenPoint(const float world[3], float out[2]) = 0;
    virtual bool HasLineOfSight(const float from[3], const float to[3]) = 0;
    // The view moves to the chosen camera's point.
    virtual void MoveViewTo(const float at[3]) = 0;

protected:
    ~ISpectatorView() = default;
};
void PvpSetSpectatorView(ISpectatorView* view);

// A player of the game on the client: its name as the server sends it and
// the character model's player and character of its ids.
class CPlayer final : public PvpVaraCommon::CPlayer {
public:
    CPlayer(PvpVaraCommon::CContext* owner, const PvpVaraCommon::PlayerIdentity& identity)
        : PvpVaraCommon::CPlayer(owner, identity) {}

    void SetName(const char16_t* name, uint8_t nameFlag);
    // The server's name; else the character model's player's; else empty.
    const char16_t* GetName() const;
    // The name as shown: the server's, else the character model's player's,
    // else the display name of that player's account; the nameless
    // player's text when none of them has one.
    TextCoded GetNameText(TArray<char16_t>* buffer) const;
    uint8_t GetNameFlag() const { return m_nameFlag; }
    CTeam* GetClientTeam() const { return static_cast<CTeam*>(GetTeam()); }
    CharClient::CPlayer* GetCharPlayer() const;
    // The character of the player's agent id, else the one its player record owns.
    CharClient::CCharacter* GetCharacter() const;

private:
    void OnAgentIdChanged() override {}
    void OnPlayerIdChanged() override {}
    void OnFlagBit2(bool on) override;
    void OnFlagBit3(bool on) override;
    void OnRespawnCountdownStarted(uint32_t ms) override;
    void OnRespawnCountdownEnded() override;
    void OnValuesChanged() override;
    void OnStatChanged(const void* statDef) override;
    void OnTeamChanged(CPvpTeam* team) override;

    TString<char16_t> m_name;
    uint8_t m_nameFlag = 0;
};

class CContext final : public PvpVaraCommon::CContext, private InputBinding::IContextNotify {
public:
    CContext() = default;
    ~CContext() override;
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // The view's steps: entering the game, the map loaded (the controlled
    // character is followed from then), every frame, leaving the game.
    void Attach();
    void EnterMap();
    void Advance(uint32_t ms) { AdvanceVaraClock(ms); }
    void Detach();
    void RaiseNotify4() { m_notifier.Notify(&PvpVaraClient::IContextNotify::OnNotify4); }
    void RaiseNotify5() { m_notifier.Notify(&PvpVaraClient::IContextNotify::OnNotify5); }

    void AddNotify(PvpVaraClient::IContextNotify* notify) {
        if (!m_notifier.IsRegistered(notify))
            m_notifier.Add(notify);
    }
    void RemoveNotify(PvpVaraClient::IContextNotify* notify) { m_notifier.Remove(notify); }
    TTagList<PvpVaraClient::IContextNotify>& Listeners() { return m_notifier; }

    // Requests to the game server; false when nothing went out.
    bool SendPlayerRequest248(const CharClient::CPlayer* player);
    bool SendPlayerRequest249(const CharClient::CPlayer* player);
    bool SendPlayerRequest250(const CharClient::CPlayer* player);
    bool SendRequest251();
    bool RequestLeave301();
    bool Request290();
    bool Request291();
    bool RequestJoinTeam(const CTeam* team);
    bool RequestSwitchTeam();
    bool SendRequest254();
    void SetClientFlag0() { m_clientFlags |= CLIENT_FLAG_0; }
    bool SendByte252(uint8_t value);
    bool SendByte253(uint8_t value);
    // Watching from a camera: the camera sent is the observed one until a
    // player is watched or the game is left.
    bool SelectCamera(const void* cameraDef);
    bool SpectatePlayer(const CharClient::CPlayer* player);
    const void* GetObservedCamera() const { return m_observedCamera; }
    // Whether the match is shown to the player as its observer (its camera
    // points then stand on the maps). No message of the game says so: off
    // until its owner turns it on, and off again when the game is left.
    bool IsMatchView() const { return m_matchView; }
    void SetMatchView(bool on);
    bool SpectateRandomPlayer();
    // The spectator keys' choices: the nearest camera in sight (within
    // SPECTATE_RANGE of the view), and the player off the neutral team in
    // sight and on screen nearest the screen's (0.5, 0.5); null for none.
    const void* FindNearestCamera() const;
    const CharClient::CPlayer* FindPlayerInView() const;
    static constexpr float SPECTATE_RANGE = 4000;
    bool CanLeave() const;
    bool CanJoinTeam(const CTeam* team) const;
    bool IsPvpMap() const;
    bool CanRequest291() const;
    bool CanSwitchTeam() const;

    // The client's view of the game.
    CPlayer* GetPlayer(uint32_t uniqueId) const { return static_cast<CPlayer*>(FindPlayer(uniqueId)); }
    const CPlayer& GetPlayerAt(unsigned index) const {
        return *static_cast<CPlayer*>(PvpVaraCommon::CContext::GetPlayerAt(index));
    }
    CTeam* GetTeam(unsigned index) const { return static_cast<CTeam*>(GetTeamAt(index)); }
    CTeam* GetTeamByNumber(uint32_t number) const { return static_cast<CTeam*>(FindTeamByNumber(number)); }
    CTeam* GetTeamByDef(const void* teamDef) const { return static_cast<CTeam*>(FindTeamByDef(teamDef)); }
    CTeam* GetNeutral() const { return static_cast<CTeam*>(GetNeutralTeam()); }
    CTeam* GetOtherTeam(const CTeam* team) const;
    CTeam* GetVictorTeam() const { return static_cast<CTeam*>(GetVictor()); }
    CPlayer* GetLocalPlayer() const;
    CharClient::CCharacter* GetControlledCharacter() const { return m_controlledCharacter; }
    uint32_t GetDisplayValue() const { return m_displayValue; }
    uint16_t GetDisplayKind() const { return m_displayKind; }
    uint32_t GetTeamStat(const CTeam* team, const void* statRecord) const;
    const uint32_t* GetCustomValue(const void* teamDef, uint16_t a, uint16_t b) const;
    const void* GetGameDef() const { return m_gameDef; }
    uint32_t GetConfigWord() const { return m_configWord; }
    uint32_t GetMapGameMode() const;
    bool IsClientFlag0() const { return (m_clientFlags & CLIENT_FLAG_0) != 0; }
    bool IsClientFlag1Clear() const { return (m_clientFlags & CLIENT_FLAG_1) == 0; }
    // Whether the game has a scoreboard to show: it has players.
    bool HasScoreboard() const { return GetPlayerCount() != 0; }

    // What the server's messages do (PvpCliMsg.cpp).
    // The configuration (its XML text), the game record, the flag and the
    // word that seeds the teams' looks. A text that does not parse is
    // logged and keeps the configuration held (false).
    bool ReceiveConfig(const char* text, unsigned length, const void* gameDef, bool flag, uint32_t configWord);
    void ReceiveDisplayValue(uint16_t kind, uint32_t value);
    void ReceiveStat(uint8_t kind, uint16_t value, const void* statDef) {
        m_notifier.Notify(&PvpVaraClient::IContextNotify::OnStatAnnounced, kind, value, statDef);
    }
    void ReceiveCustomValue(const void* teamDef, uint16_t a, uint16_t b, uint32_t value);
    void NotifyPlayerInfo(CPlayer* player) { m_notifier.Notify(&PvpVaraClient::IContextNotify::OnPlayerInfoChanged, player); }
    void NotifyTeamValue(uint32_t teamDefId, uint32_t key, uint32_t value) {
        m_notifier.Notify(&PvpVaraClient::IContextNotify::OnTeamValueChanged, teamDefId, key, value);
    }
    // The team on the record, made and added when the game lacks it; null
    // for no record.
    CTeam* FindOrAddTeam(const void* teamDef);
    CPlayer* AddNewPlayer(const PvpVaraCommon::PlayerIdentity& identity);
    unsigned GetCustomValueCount() const { return m_customValues.Count(); }

    // Builds are locked in a game that locks them once state 3 is reached.
    static constexpr uint32_t CONFIG_FLAG_LOCKED_BUILDS = PvpVaraCommon::CONFIG_LOCKED_BUILDS;
    void SetConfigFlags(uint32_t flags) { Config().Flags = flags; }
    uint32_t GetConfigFlags() const { return GetConfig().Flags; }
    // Back to no game (state 0, no configuration, no players, no teams, no
    // victor, no play area); the listeners stay.
    void ResetVara();
    // The game's play area (copied), or none; listeners hear of the change.
    void SetPlayArea(const PvpPlayArea* area);
    const PvpPlayArea* GetPlayArea() const { return m_hasPlayArea ? &m_playArea : nullptr; }

    // A key binding's action: 71 the nearest camera, 72 the player in view,
    // 73 to 82 a team's player, 83 asks for 257.
    void OnActionActivate(uint32_t action) override;

private:
    static constexpr uint32_t CLIENT_FLAG_0 = 0x1;
    static constexpr uint32_t CLIENT_FLAG_1 = 0x2;

    CPvpTeam* CreateTeam(const void* teamDef) override;
    void OnPlayerAdded(PvpVaraCommon::CPlayer* player) override;
    void OnCountdownEnded(bool expired) override;
    void OnCountdownStarted() override;
    void OnPlayerRemoved(PvpVaraCommon::CPlayer* player) override;
    void OnVaraStateChanged(uint32_t state) override;
    void OnVictor(CPvpTeam* team) override;
    bool SendPlayerId(uint16_t msgId, const CharClient::CPlayer* player);
    void UnlinkCharacter();

    // The controlled character's changes that change what the game offers
    // the player (its life state and the flag that holds it in place).
    class CCharacterWatch final : public CharClient::ICharacterNotify {
    public:
        explicit CCharacterWatch(CContext* owner) : m_owner(owner) {}
        void OnDied(CharClient::CCharacter*, uint32_t) override { Refresh(); }
        void OnDowned(CharClient::CCharacter*, uint32_t) override { Refresh(); }
        void OnRevived(CharClient::CCharacter*, uint32_t, uint8_t) override { Refresh(); }
        void OnState20Changed(CharClient::CCharacter*, bool) override { Refresh(); }
        void OnCharacterDestroyed(CharClient::CCharacter* character) override;

    private:
        void Refresh();
        CContext* m_owner;
    };

    CCharacterWatch m_characterWatch{this};
    CharClient::CCharacter* m_controlledCharacter = nullptr;
    bool m_attached = false;
    uint32_t m_clientFlags = 0;
    TTagList<PvpVaraClient::IContextNotify> m_notifier;
    const void* m_gameDef = nullptr;
    uint32_t m_configWord = 0;
    uint32_t m_displayValue = 0;
    uint16_t m_displayKind = 0;
    // Keyed by the three numbers themselves (PvpCustomValueKey), so that no
    // two of them share a value.
    TDictionary<uint64_t, uint32_t, THashKeyFast<uint64_t>> m_customValues{8};
    TArray<uint8_t> m_playAreaBytes;
    PvpPlayArea m_playArea = {};
    bool m_hasPlayArea = false;
    bool m_matchView = false;
    const void* m_observedCamera = nullptr;
};

// The seed of a team's look: the hash of the configuration word and the
// team record's id, in this order, so that every client of the game picks
// the same one.
uint32_t PvpTeamSeed(uint32_t configWord, uint32_t teamDefId);
// A look (content type 268) that none of the taken ones is, drawn with the
// seed in content order; null when none is left.
const void* PvpChooseAppearance(uint32_t seed, const TArray<const void*>& taken);

// The key of a custom value: the team record's id and the two values.
constexpr uint64_t PvpCustomValueKey(uint32_t teamDefId, uint16_t a, uint16_t b) {
    return uint64_t{teamDefId} << 32 | uint32_t{a} << 16 | b;
}

}  // namespace PvpVaraClient

constexpr unsigned PROP_SLOT_PVP_VARA_CLIENT = 61;
using CPvpVaraClientSlot = TWorldContextSlot<PvpVaraClient::CContext, PROP_SLOT_PVP_VARA_CLIENT>;

inline PvpVaraClient::CContext* PvpVaraClientContext() { return CPvpVaraClientSlot::Get(); }
// The game model of the same context, or null without one.
inline PvpVaraCommon::CContext* PvpVaraGame() { return PvpVaraClientContext(); }
void PvpCliContextStartup();
