#pragma once
// A player (an account in play) that the game server announced: its id, name
// and portal user id, the characters it owns and controls, its per-player
// state (target, location, countdown, flags, server values), its account
// manager and play-time tracker. Every change is announced to the listeners
// of IPlayerNotify.
//
// The progression managers of the player (achievements, collections,
// rewards, skills and the rest) belong to their own modules and are not
// embedded yet.

#include <cstdint>

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Engine/Text/TextFormat.h"
#include "Services/TagList/TagList.h"
#include "Vara/Char/Cli/CharCliAccount.h"
#include "Vara/Char/Cli/CharCliAccountBonus.h"
#include "Vara/Char/Cli/CharCliAchieve.h"
#include "Vara/Char/Cli/CharCliBuild.h"
#include "Vara/Char/Cli/CharCliBiography.h"
#include "Vara/Char/Cli/CharCliAdventure.h"
#include "Vara/Char/Cli/CharCliCollections.h"
#include "Vara/Char/Cli/CharCliCharSkill.h"
#include "Vara/Char/Cli/CharCliCombatLog.h"
#include "Vara/Char/Cli/CharCliCraft.h"
#include "Vara/Char/Cli/CharCliInstrument.h"
#include "Vara/Char/Cli/CharCliCurrency.h"
#include "Vara/Char/Cli/CharCliGuide.h"
#include "Vara/Char/Cli/CharCliSkillMgr.h"
#include "Vara/Char/Cli/CharCliSkillShells.h"
#include "Vara/Char/Cli/CharCliStorage.h"
#include "Vara/Char/Cli/CharCliSurvey.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Char/Cli/CharCliProgressStates.h"
#include "Vara/Char/Cli/CharCliQuest.h"
#include "Vara/Char/Cli/CharCliReward.h"
#include "Vara/Char/Cli/CharCliTraining.h"
#include "Vara/Char/Cli/CharCliTask.h"
#include "Vara/Char/Cli/CharCliTransform.h"
#include "Vara/Char/Cli/CharCliUnlock.h"
#include "Vara/Char/Cli/CharCliWvwAbility.h"

struct CharMsgPos;
namespace CharClient {

struct PlayerFeatures;

class CCharacter;
class CPlayer;
class CPvpMgr;
class CRewardTrackMgr;

// Player names and similar texts are at most 32 units with the terminator.
constexpr unsigned PLAYER_NAME_CHARS = 32;
constexpr unsigned PLAYER_WAYPOINT_TYPES = 4;
constexpr uint32_t PLAYER_LOCATION_NONE = 3;

class IPlayerNotify {
public:
    virtual void OnStorageTabCountChanged(CPlayer*) {}
    virtual void OnCollectionChanged(CPlayer*) {}
    virtual void OnAccountTimesChanged(CPlayer*) {}
    virtual void OnRestrictionEnded(CPlayer*) {}
    virtual void OnAccountTripletChanged(CPlayer*, uint32_t, uint32_t, uint32_t) {}
    virtual void OnAccountSharedSlotsChanged(CPlayer*) {}
    virtual void OnAccountCountdownStarted(CPlayer*) {}
    virtual void OnVipProgressChanged(CPlayer*) {}
    virtual void OnVipPointsChanged(CPlayer*) {}
    virtual void OnVipLevelChanged(CPlayer*) {}
    virtual void OnVipCooldownsChanged(CPlayer*) {}
    virtual void OnVipSkillUsed(CPlayer*, uint32_t skill) { (void)skill; }
    virtual void OnAccountCountdownChanged(CPlayer*) {}
    virtual void OnAccountCountdownElapsed(CPlayer*) {}
    virtual void OnCommerceWeeklyLimitChanged(CPlayer*, uint32_t oldLimit) { (void)oldLimit; }
    virtual void OnAccountValueChanged(CPlayer*, uint32_t oldValue) { (void)oldValue; }
    virtual void OnReservedPlayerEvent(CPlayer*) {}
    virtual void OnGroupStateChanged() {}
    virtual void OnSecondIdChanged(CPlayer*, const Guid& oldId) { (void)oldId; }
    virtual void OnMarkerStateChanged(CPlayer*) {}
    // The player goes away: listeners unregister here.
    virtual void OnPlayerDeleted(CPlayer*) {}
    virtual void OnCountdownChanged(CPlayer*, uint32_t duration) { (void)duration; }
    virtual void OnThirdIdChanged(CPlayer*, const Guid& oldId) { (void)oldId; }
    virtual void OnStoryTemplateChanged(CPlayer*) {}
    virtual void OnCharOwnedSet(CPlayer*) {}
    virtual void OnStatusChanged(CPlayer*, uint32_t value, bool bit) { (void)value, (void)bit; }
    virtual void OnQuestStateChanged(CPlayer*) {}
    // The server asks for the story page of the hero panel.
    virtual void OnStoryPageWanted(CPlayer*) {}
    // An interaction of a kind opened with an agent (0: none) and the
    // message's values, and one closed.
    virtual void OnInteractionAgentSet(CPlayer*, uint8_t kind, uint32_t agentId, uint32_t a, uint32_t b) {
        (void)kind, (void)agentId, (void)a, (void)b;
    }
    virtual void OnInteractionAgentCleared(CPlayer*, uint8_t kind) { (void)kind; }
    virtual void OnLocationSet(CPlayer*) {}
    virtual void OnLocationCleared(CPlayer*) {}
    virtual void OnTargetChanged(CPlayer*, uint32_t playerId, uint32_t agentId) { (void)playerId, (void)agentId; }
    virtual void OnRecordValueChanged(CPlayer*, uint32_t oldValue) { (void)oldValue; }
    virtual void OnFlag7Changed(CPlayer*, bool) {}
    virtual void OnFlag1Changed(CPlayer*, bool) {}

protected:
    ~IPlayerNotify() = default;
};

class CPlayer {
public:
    // value bit 0: the player starts with a location (state 2).
    CPlayer(uint32_t playerId, const char16_t* name, const Guid& portalUserId, uint32_t value);
    ~CPlayer();
    CPlayer(const CPlayer&) = delete;
    CPlayer& operator=(const CPlayer&) = delete;

    // ---- Getters ----
    uint32_t GetPlayerId() const { return m_playerId; }
    const char16_t* GetName() const { return m_name; }
    const Guid* GetPortalUserId() const { return &m_portalUserId; }
    const Guid* GetSecondId() const { return &m_secondId; }
    const Guid* GetThirdId() const { return &m_thirdId; }
    // Finalized characters only.
    CCharacter* GetCharControlled() const;
    CCharacter* GetCharOwned() const;
    uint32_t GetServerValue(unsigned index) const { return index < 3 ? m_serverValues[index] : 0; }
    uint32_t GetTargetAgentId() const { return m_targetAgentId; }
    uint32_t GetStatusValue() const { return m_statusValue; }
    uint32_t GetRecordValue() const { return m_recordValue; }
    uint32_t GetFlags() const { return m_flags; }
    uint32_t GetLocationMapId() const { return m_locationMapId; }
    uint32_t GetLocationAgentId() const { return m_locationAgentId; }
    uint32_t GetLocationState() const { return m_locationState; }
    bool HasLocation() const { return m_locationState != PLAYER_LOCATION_NONE; }
    uint32_t GetCountdownRemaining() const;
    // The name as coded text for display (a literal parameter of its text);
    // a player without a name shows the fixed text for withheld names.
    TextCoded GetDisplayName() const;
    bool IsLocalPlayer() const { return (m_flags & FLAG_LOCAL) != 0; }
    // The player's feature states (CharCliMsgFeature.h), made on first use.
    PlayerFeatures& GetFeatures();
    // Everything counts as unlocked for the player: bit 0 of the mad-lib
    // flags the server sets (message 253).
    bool IsUnlockAll() const;
    bool IsFlag1() const { return (m_flags & FLAG_1) != 0; }
    bool IsFlag7() const { return (m_flags & FLAG_7) != 0; }
    bool IsStatusBelowFive() const { return (m_flags & FLAG_STATUS) && m_statusValue < 5; }
    CAccountMgr& GetAccountMgr() { return m_accountMgr; }
    const CAccountMgr& GetAccountMgr() const { return m_accountMgr; }
    CPlayTime& GetPlayTime() { return m_playTime; }
    CSkillMgr& GetSkillMgr() { return m_skillMgr; }
    const CSkillMgr& GetSkillMgr() const { return m_skillMgr; }
    CSpecializationMgr& GetSpecializationMgr() { return m_specializationMgr; }
    CTraitMgr& GetTraitMgr() { return m_traitMgr; }
    CProgressMgr& GetProgressMgr() { return m_progressMgr; }
    const CProgressMgr& GetProgressMgr() const { return m_progressMgr; }
    CUnlockMgr& GetUnlockMgr() { return m_unlockMgr; }
    const CUnlockMgr& GetUnlockMgr() const { return m_unlockMgr; }
    CAchievementMgr& GetAchievementMgr() { return m_achievementMgr; }
    const CAchievementMgr& GetAchievementMgr() const { return m_achievementMgr; }
    CWvwAbilityMgr& GetWvwAbilityMgr() { return m_wvwAbilityMgr; }
    CTaskMgr& GetTaskMgr() { return m_taskMgr; }
    CProgressStates& GetProgressStates() { return m_progressStates; }
    // Answers the story messages from the server's first report (396) on.
    CQuestMgr& GetQuestMgr() { return m_questMgr; }
    CContentDirectionMgr& GetContentDirectionMgr() { return m_contentDirectionMgr; }
    bool IsQuestMgrReported() const { return m_questMgr.IsInitialized(); }
    CRewardMgr& GetRewardMgr() { return m_rewardMgr; }
    CTrainingMgr& GetTrainingMgr() { return m_trainingMgr; }
    const CTrainingMgr& GetTrainingMgr() const { return m_trainingMgr; }
    CDyeMgr& GetDyeMgr() { return m_dyeMgr; }
    const CDyeMgr& GetDyeMgr() const { return m_dyeMgr; }
    CMinipetCollection& GetMinipetCollection() { return m_minipets; }
    const CMinipetCollection& GetMinipetCollection() const { return m_minipets; }
    CAdventureMgr& GetAdventureMgr() { return m_adventureMgr; }
    const CAdventureMgr& GetAdventureMgr() const { return m_adventureMgr; }
    CPvpHeroCollection& GetPvpHeroCollection() { return m_pvpHeroes; }
    const CPvpHeroCollection& GetPvpHeroCollection() const { return m_pvpHeroes; }
    CTransformationMgr& GetTransformationMgr() { return m_transformationMgr; }
    CSurveyMgr& GetSurveyMgr() { return m_surveyMgr; }
    CMadLibMgr& GetMadLibMgr() { return m_madLibMgr; }
    CInstrumentMgr& GetInstrumentMgr() { return m_instrumentMgr; }
    CAccountBonusMgr& GetAccountBonusMgr() { return m_accountBonusMgr; }
    CPlayerStats& GetPlayerStats() { return m_playerStats; }
    CCraftingMgr& GetCraftingMgr() { return m_craftingMgr; }
    const CCraftingMgr& GetCraftingMgr() const { return m_craftingMgr; }
    CCollectionMgr& GetCollectionMgr() { return m_collectionMgr; }
    const CCollectionMgr& GetCollectionMgr() const { return m_collectionMgr; }
    // The open interactions (crafting stations and the like) by kind.
    CInteractionAgents& GetInteractionAgents() { return m_interactionAgents; }
    const CInteractionAgents& GetInteractionAgents() const { return m_interactionAgents; }
    CCurrencyMgr& GetCurrencyMgr() { return m_currencyMgr; }
    CLadderMgr& GetLadderMgr() { return m_ladderMgr; }
    // Only while the server keeps the player in its PvP mode (375 to 376).
    CPvpMgr* GetPvpMgr() const { return m_pvpMgr; }
    // Null when the player has one already.
    CPvpMgr* CreatePvpMgr();
    // False when there was none.
    bool DestroyPvpMgr();
    // Null until the game server asks for one (message 419).
    CRewardTrackMgr* GetRewardTrackMgr() const { return m_rewardTrackMgr; }
    CRewardTrackMgr* CreateRewardTrackMgr();

    void Advance(uint32_t elapsedMs);

    // ---- Setters of the player messages; false: refused ----
    bool SetCharOwned(uint32_t agentId);
    bool SetCharControlled(uint32_t agentId);
    // The character goes away: references to it are dropped.
    void ForgetCharacter(const CCharacter* character);
    void SetServerValues(uint32_t a, uint32_t b, uint32_t c);
    void SetStatus(uint32_t status, bool flag);
    void SetFlag0(bool flag);
    void SetFlag1(bool flag);
    void SetFlag2(bool flag);
    void SetFlag7(bool flag);
    void SetFlags35(uint8_t bits);
    void SetRecordValue(uint32_t value);
    void SetSecondId(const Guid& id);
    void SetThirdId(const Guid& id);
    void SetCountdown(uint32_t duration);
    void SetLocation(uint32_t agentId, uint32_t mapId, uint32_t state);
    void ClearLocation();
    void SetTargetAgent(uint32_t playerId, uint32_t agentId);
    // False (name kept) for a name that is not a valid literal text.
    bool SetName(const char16_t* name);
    void SetMemberByte(uint8_t value) { m_memberByte = value; }
    // The game server opens and closes the player's interactions by kind
    // (the crafting station is kind 4); listeners hear of each.
    void SetInteraction(uint8_t kind, uint32_t agentId, uint32_t a, uint32_t b) {
        m_interactionAgents.SetInteractionAgentId(kind, agentId);
        Notify(&IPlayerNotify::OnInteractionAgentSet, kind, agentId, a, b);
    }
    void ClearInteraction(uint8_t kind) {
        m_interactionAgents.ClearInteractionAgent(kind);
        Notify(&IPlayerNotify::OnInteractionAgentCleared, kind);
    }

    // ---- Requests ----
    void SetTarget(uint32_t agentId);
    void ClearWaypoint(uint32_t type);
    void SetWaypoint(float x, float y, uint32_t type);
    void RequestRecordValue(uint32_t value);
    void ClearRecordValueRequest();
    // Removes the waypoint markers of types 1 to 3 (type 0 stays).
    void ClearWaypointMarkers();
    // Message 115, only while the owned character's marker is active.
    bool SendRequest115();
    bool SendRequest116(uint32_t a, const CharMsgPos& position, float b);
    // Messages 39, 40 and 41 toward another user, a parcel and a channel;
    // false (logged) for this player's own user, parcel 0 or an empty
    // channel name.
    bool SendToUser(uint8_t kind, const Guid& targetUserId);
    bool SendToParcel(uint8_t kind, uint32_t targetParcelId);
    bool SendToChannel(uint8_t kind, const char16_t* channelName, const char16_t* b, const char16_t* c,
                       const char16_t* d, uint32_t value);
    bool IsFlag3() const { return (m_flags & FLAG_3) != 0; }
    // Not on maps running a non-default mode other than PvP; else the
    // context's toggle or account flag, or flag 0 of the controlled player.
    bool IsInGroupWithLocal() const;
    // The owned character's combat state changed: state 28 tells the
    // listeners while flag 2 is set.
    void OnCharacterMarkerState(uint32_t state);
    bool IsFlag5() const { return (m_flags & FLAG_5) != 0; }
    // The marker handle of a waypoint type (0: none).
    uint32_t GetWaypointMarker(uint32_t type) const {
        return type < PLAYER_WAYPOINT_TYPES ? m_waypointMarkers[type] : 0;
    }

    void AddNotify(IPlayerNotify* notify);
    void RemoveNotify(IPlayerNotify* notify);
    // Arguments are taken by value: fields of packed records are copied.
    template <class M, class... A>
    void Notify(M method, A... args) {
        m_notifyList.Notify(method, this, args...);
    }
    template <class M, class... A>
    void NotifyBare(M method, A... args) {
        m_notifyList.Notify(method, args...);
    }

    static constexpr uint32_t FLAG_0 = 0x1;
    static constexpr uint32_t FLAG_1 = 0x2;
    static constexpr uint32_t FLAG_2 = 0x4;
    static constexpr uint32_t FLAG_3 = 0x8;
    static constexpr uint32_t FLAG_STATUS = 0x10;
    static constexpr uint32_t FLAG_5 = 0x20;
    static constexpr uint32_t FLAG_LOCAL = 0x40;
    static constexpr uint32_t FLAG_7 = 0x80;

private:
    bool IsValidTarget(uint32_t agentId) const;
    bool IsOwnedCharacterMarkerActive() const;

    Guid m_secondId = {};
    CCharacter* m_charControlled = nullptr;
    CCharacter* m_charOwned = nullptr;
    Guid m_thirdId = {};
    uint32_t m_serverValues[3] = {};
    uint32_t m_targetAgentId = 0;
    char16_t m_name[PLAYER_NAME_CHARS] = {};
    uint32_t m_statusValue = 0;
    uint32_t m_playerId;
    Guid m_portalUserId;
    uint32_t m_recordValue = 0;
    uint32_t m_flags = 0;
    uint8_t m_memberByte = 0;
    TTagList<IPlayerNotify> m_notifyList;
    bool m_waypoints[PLAYER_WAYPOINT_TYPES] = {};
    uint32_t m_waypointMarkers[PLAYER_WAYPOINT_TYPES] = {};
    void AddWaypointMarker(float x, float y, uint32_t type);
    void RemoveWaypointMarker(uint32_t type);
    uint32_t m_locationMapId = 0;
    uint32_t m_locationAgentId = 0;
    uint32_t m_locationState = PLAYER_LOCATION_NONE;
    uint32_t m_countdownMs = 0;
    uint32_t m_countdownStart = 0;
    CAccountMgr m_accountMgr{this};
    CPlayTime m_playTime;
    CSkillMgr m_skillMgr{this};
    CTraitMgr m_traitMgr{this};
    CSpecializationMgr m_specializationMgr{this};
    PlayerFeatures* m_features = nullptr;
    // Progression managers; later ones read the earlier ones.
    CProgressMgr m_progressMgr;
    CUnlockMgr m_unlockMgr{&m_progressMgr};
    CAchievementMgr m_achievementMgr{this};
    CWvwAbilityMgr m_wvwAbilityMgr{this};
    CTaskMgr m_taskMgr;
    CProgressStates m_progressStates;
    CQuestMgr m_questMgr{this};
    CContentDirectionMgr m_contentDirectionMgr{this};  // listens to the quest manager
    CRewardMgr m_rewardMgr{this};
    CTrainingMgr m_trainingMgr{this};
    CRewardTrackMgr* m_rewardTrackMgr = nullptr;
    // Account unlocks.
    CDyeMgr m_dyeMgr{this};
    CMinipetCollection m_minipets;
    CPvpHeroCollection m_pvpHeroes{this};
    CPvpMgr* m_pvpMgr = nullptr;
    CCurrencyMgr m_currencyMgr;
    CLadderMgr m_ladderMgr;
    CInteractionAgents m_interactionAgents;
    CCollectionMgr m_collectionMgr{this};
    // Reads the collections: after them, so it goes first.
    CCraftingMgr m_craftingMgr{this};
    CTransformationMgr m_transformationMgr{this};
    CSurveyMgr m_surveyMgr;
    CMadLibMgr m_madLibMgr;
    CInstrumentMgr m_instrumentMgr{this};
    CAdventureMgr m_adventureMgr;
    CAccountBonusMgr m_accountBonusMgr;
    CPlayerStats m_playerStats{this};
};

}  // namespace CharClient
