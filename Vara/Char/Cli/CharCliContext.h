#pragma once
// The character client context: the client's registry of every character and
// player the game server announces. Characters are keyed by agent id (an
// array that grows on demand), players by player id (a sparse map: ids come
// from the server), with the character and the player the local user
// controls. It relays server events to the listeners of IContextNotify and
// caches attitudes per frame.
//
// One context per client context thread, in property slot 18
// (CharClientContext); nothing here takes locks.

#include <cstdint>

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Core/Common/Prop.h"
#include "Services/TagList/TagList.h"
#include "Engine/Agent/AgAgent.h"
#include "Vara/Char/Cli/CharCliCombatLog.h"
#include "Vara/Char/Cli/CharCliLookups.h"

namespace CharClient {

struct CharSkillDesc;

class CAccountPrefs;
class CPlayerSummarySource;
class CCharacter;
class CPlayer;

// A map ping: one point.
struct MapPoint {
    float x, y;
};

// Where message 257 goes: the world map shows the agent for that many
// milliseconds. Without a sink the message is dropped with a log line.
using ShowAgentSink = void (*)(uint32_t agentId, uint32_t ms);
void CharCliSetShowAgentSink(ShowAgentSink sink);
// Message 337 (a cinematic definition id and its play flags) goes to the
// cinematic context's preload; without a sink it is dropped.
using PreloadCinematicSink = void (*)(uint32_t definitionId, uint8_t playFlags);
void CharCliSetPreloadCinematicSink(PreloadCinematicSink sink);

// The listeners of the context, in slot order; every operation does nothing
// unless a listener overrides it.
class IContextNotify {
public:
    virtual void OnCharacterFinalized(CCharacter*) {}
    virtual void OnCharacterDied(CCharacter*) {}
    virtual void OnCharacterRemoved(CCharacter*) {}
    virtual void OnCharacterFlagAChanged(CCharacter*, bool) {}
    virtual void OnCharacterPreloadWantedChanged(CCharacter*, bool) {}
    // The character preferences the game server keeps (at most 8064 bytes).
    virtual void OnServerData(const uint8_t*, uint32_t) {}
    virtual void OnCharacterWorldValueChanged(CCharacter*) {}
    virtual void OnControlledCharacterChanged(CCharacter* previous) { (void)previous; }
    virtual void OnControlledPlayerChanged(CPlayer* previous) { (void)previous; }
    virtual void OnServerByte(uint8_t) {}
    virtual void OnServerRecord(uint32_t, uint32_t, const char16_t*, uint32_t keyId) { (void)keyId; }
    // A coded-text record id and up to three strings.
    virtual void OnServerTextList(uint32_t textId, const char16_t* const* texts, unsigned count) {
        (void)textId, (void)texts, (void)count;
    }
    virtual void OnReservedEvent(uint32_t, uint32_t, uint32_t) {}
    virtual void OnPlayerAdded(CPlayer*) {}
    virtual void OnPlayerRemoved(CPlayer*) {}
    virtual void OnPlayerDataReady() {}
    virtual void OnPlayerCharacterFlagChanged(CPlayer*, bool) {}
    virtual void OnPlayerLocationChanged(CPlayer*) {}
    virtual void OnPlayerLocationCleared(CPlayer*) {}
    virtual void OnServerByte2(uint8_t) {}
    virtual void OnMapPoints(const MapPoint*, unsigned count, uint32_t value, bool single) {
        (void)count, (void)value, (void)single;
    }
    virtual void OnMapPointsEx(uint32_t, uint32_t, const MapPoint*, unsigned count, uint32_t) { (void)count; }
    virtual void OnServerValue(float) {}
    virtual void OnServerSignal509() {}
    virtual void OnShowLetter() {}
    virtual void OnServerSignal512() {}
    virtual void OnServerSignal307() {}
    virtual void OnServerSignal306() {}
    virtual void OnCreditsReceived(uint32_t creditsId) { (void)creditsId; }
    virtual void OnServerFlags(uint16_t, bool, bool) {}

protected:
    ~IContextNotify() = default;
};

class CContext {
public:
    CContext();
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // ---- Lookups ----
    // By agent id: any state, or finalized only; null beyond the array.
    CCharacter* CharacterGet(uint32_t agentId) const {
        return agentId < m_characterArray.Count() ? m_characterArray[agentId] : nullptr;
    }
    CCharacter* CharacterFindFinalized(uint32_t agentId) const;
    // Null for a non-character agent or an unfinalized character.
    CCharacter* CharacterFind(const CAgent* agent) const;
    // Any state; null for a non-character agent.
    CCharacter* CharacterFromAgent(const CAgent* agent) const;
    CAgent* GetControlledAgent() const;
    // Finalized only.
    CCharacter* GetControlledCharacter() const;
    CPlayer* GetControlledPlayer() const { return m_controlledPlayer; }
    CCharacter* GetControlledPlayerCharacter() const;
    CPlayer* PlayerFind(uint32_t playerId) const;
    CPlayer* PlayerFindByUserId(const Guid& userId) const;
    // Cursors start at 0; each call returns the next one or null at the end.
    CCharacter* CharacterIterate(unsigned* cursor) const;
    CPlayer* PlayerIterate(unsigned* cursor) const;
    unsigned GetPlayerCount() const { return m_players.Count(); }
    unsigned GetCharacterCount() const;

    // ---- Attitude (cached per frame) and relation ----
    // The attitude toward the controlled character (0 to 3): a character's
    // own; a gadget's own and an attack target's gadget's, through the
    // gadget lookup; 3 for other agents; 0 for a character agent whose
    // character is not finalized. Computed once per agent per frame.
    uint32_t GetAttitudeToward(const CAgent* agent) {
        ASSERTMSG(agent, "agent");
        const uint32_t id = agent->GetAgentId();
        if (id < m_attitudes.Count() && m_attitudes[id] != ATTITUDE_UNKNOWN)
            return m_attitudes[id];
        return ComputeAttitude(agent);
    }
    // Relation classes: 0 the local character; 1 a player with a running
    // countdown; 2 and 3 players of the local user's two group kinds (3 also
    // the local character's pets); 4 and 10 other players (10 with a running
    // VIP countdown); 5, 6, 7 attitudes 0, 3 and 1; 8 and 9 attitude 2.
    uint32_t GetCharacterRelation(CCharacter* character);
    uint32_t GetAgentRelation(const CAgent* agent);

    // ---- Flags and life cycle ----
    bool IsPlayerDataReady() const { return (m_flags & FLAG_PLAYER_DATA_READY) != 0; }
    bool IsToggleFlag() const { return (m_flags & FLAG_TOGGLE) != 0; }
    void ToggleFlag();
    // The toggle flag, else the account configuration flag 60.
    bool IsToggleOrAccountFlag() const;
    // The portal's value for the group of the character's user; 7 when the
    // character has no player, or the portal no user or group for it.
    uint32_t GetCharacterGroupValue(const CCharacter* character) const;
    // Once per frame: every character advances, then the attitude cache
    // empties.
    void Advance(uint32_t elapsedMs);
    void OnVaraConnect();
    // The game connection went: every character and player is removed.
    void OnVaraDisconnect();
    void FlushQueuedNotifications();
    void OnAccountSettingsChanged();
    // Sends the request that the client timed out.
    void SendTimedOut();
    // The server's preferences request: at most 8064 bytes.
    void StorePreferences(const uint8_t* data, uint32_t bytes);
    // The preference context's listener, from VaraInitialize to
    // VaraShutdown: the account location's chunks ("plrs", "gusu") are the
    // account preferences', what the character location packs goes to the
    // server (StorePreferences), and the server's copy (message 336,
    // ServerData) goes back to it.
    void VaraInitialize();
    void VaraShutdown();
    // Message 336: the listeners hear the bytes, then the preference context
    // imports them.
    void ServerData(const uint8_t* data, uint32_t bytes);
    CCombatLog& GetCombatLog() { return m_combatLog; }
    // The guesting state and the account summary with their chunks.
    CAccountPrefs& GetAccountPrefs() { return *m_accountPrefs; }

    // ---- Listeners ----
    // Appends unless already registered.
    void AddNotify(IContextNotify* notify);
    bool RemoveNotify(IContextNotify* notify);
    // Arguments are taken by value: fields of packed records are copied.
    template <class M, class... A>
    void Notify(M method, A... args) {
        m_notifier.Notify(method, args...);
    }

    // ---- Changes from the server and the agent world ----
    // Called by the agent factory; null (nothing stored) when the slot of
    // the agent id is taken.
    CCharacter* CharacterCreate(CAgent* agent);
    void CharacterRemove(CCharacter* character);
    // Null when a player with the id exists already or the name is not a
    // valid literal text.
    CPlayer* PlayerCreate(uint32_t playerId, const char16_t* name, const Guid& accountKey, uint32_t userId);
    void PlayerRemove(CPlayer* player);
    void RemoveAll();
    void SetControlledCharacter(CCharacter* character);
    void SetControlledPlayer(CPlayer* player);
    void OnPlayerDataReady();
    // Brings the player's play time up to now; the controlled player's goes
    // to the account summary (cleared when it is not running) to be saved.
    void RefreshPlayTime(CPlayer* player);
    // A character ended its creation phase.
    void OnCharacterFinalized(CCharacter* character);
    // Message 305: delivered at once after the first flush, queued before.
    void RelayTextList(uint32_t textId, const char16_t* const* texts, unsigned count);

    // The named values of the mission client: "AgentBlindEnable" and
    // "CommerceMaxLimitedCoinsPerWeek".
    void OnNamedValuesChanged();

    // ---- Content lookups ----
    // Builds the lookups over the loaded content; again after a reload. A
    // definition whose number has no place is logged and left out.
    void OnContentLoaded();
    void OnContentReloaded() { OnContentLoaded(); }
    // The profession definition of a profession type (below 11), the race
    // definition of a race (below 5); null when the content has none. Built
    // with the other lookups, on first use as they are.
    const void* GetProfessionDef(uint32_t profession);
    const void* GetRaceDef(uint32_t race);
    // The other lookups over the content (collections, reward tiers,
    // achievements, challenge points, worlds, unlocks); built here when the
    // content is loaded, or on first use once the common content is there.
    CContentLookups& GetLookups();
    // What the orders read of the skill of the content with the id (null
    // when the content has none), made on first use and kept while the
    // context lives: orders hold it (CharCliContentSkillDesc).
    const CharSkillDesc* GetSkillDesc(uint32_t skillId);
    const void* ItemFindOwnerRecord(const void* itemDef) { return GetLookups().ItemFindOwnerRecord(itemDef); }
    unsigned FillSortedContent(IContentListFill* list) { return GetLookups().FillSortedContent(list); }
    static constexpr uint32_t PROFESSION_TYPES = 11;
    static constexpr uint32_t RACES = 5;

    void SetViewObject(void* object) { m_viewObject = object; }
    void* ClearViewObject(void* object);

    static constexpr uint32_t ATTITUDE_OTHER_AGENT = 3;
    static constexpr uint32_t CHAR_VALUE60_UNSET = 0x80000000;
    static constexpr uint32_t RELATION_LOCAL = 0;
    static constexpr uint32_t RELATION_PLAYER_COUNTDOWN = 1;
    static constexpr uint32_t RELATION_PLAYER = 4;
    static constexpr uint32_t RELATION_ATTITUDE_0 = 5;
    static constexpr uint32_t RELATION_ATTITUDE_3 = 6;
    static constexpr uint32_t RELATION_ATTITUDE_1 = 7;
    static constexpr uint32_t RELATION_ATTITUDE_2 = 8;
    static constexpr uint32_t RELATION_PLAYER_VIP = 10;

    static constexpr uint32_t FLAG_PLAYER_DATA_READY = 0x1;
    static constexpr uint32_t FLAG_TOGGLE = 0x2;
    static constexpr uint32_t FLAG_NOTIFY_READY = 0x4;
    // Text lists and their strings are kept with these limits.
    static constexpr unsigned TEXT_LIST_MAX = 3;
    static constexpr unsigned TEXT_CHARS_MAX = 128;

private:
    struct QueuedTextList {
        uint32_t textId;
        unsigned count;
        char16_t texts[TEXT_LIST_MAX][TEXT_CHARS_MAX];
    };
    static uint32_t RelationOfAttitude(uint32_t attitude, bool value60Set);
    void ForgetAttitudes();
    // The attitude of an agent not asked for yet this frame, cached.
    uint32_t ComputeAttitude(const CAgent* agent);
    static constexpr uint8_t ATTITUDE_UNKNOWN = 0xFF;
    void DeliverTextList(const QueuedTextList& list);

    TArray<CCharacter*> m_characterArray{64};
    TSortedArray<CPlayer*> m_players;
    CCharacter* m_controlledCharacter = nullptr;
    CPlayer* m_controlledPlayer = nullptr;
    CCombatLog m_combatLog;
    CAccountPrefs* m_accountPrefs;
    // The summary's view of the controlled player.
    CPlayerSummarySource* m_summarySource;
    uint32_t m_flags = 0;
    TTagList<IContextNotify> m_notifier;
    void* m_viewObject = nullptr;
    TArray<QueuedTextList> m_queuedTextLists{10};
    // The attitude of each agent id computed this frame; ATTITUDE_UNKNOWN
    // where none was.
    TArray<uint8_t> m_attitudes{256};
    const void* m_professionLookup[PROFESSION_TYPES] = {};
    const void* m_raceLookup[RACES] = {};
    CContentLookups m_lookups;
    // The skills' descriptions for the orders (owned), with their records.
    struct SkillDescEntry {
        const void* record;
        CharSkillDesc* desc;
    };
    TArray<SkillDescEntry> m_skillDescs{16};
    // The context's listener on the mission client, while connected.
    class CMissionLink;
    CMissionLink* m_missionLink = nullptr;
};

// The attitude of a gadget agent (its gadget's) or of an attack target's
// agent (its gadget's): false when the gadget context does not know it,
// or the attack target has no gadget.
using CharGadgetAttitudeLookup = bool (*)(const CAgent* agent, uint32_t* attitude);
void CharCliSetGadgetAttitudeLookup(CharGadgetAttitudeLookup lookup);

// The portal model's group value of a user (false: no user or no group).
using CharUserGroupValueQuery = bool (*)(const Guid& userId, uint32_t* value);
void CharCliSetUserGroupValueQuery(CharUserGroupValueQuery query);

// A value the server set by name (the mission client's, else the world's).
uint32_t CharCliNamedValue(const char* name, uint32_t fallback);

}  // namespace CharClient

// The property slot of the character context.
constexpr unsigned PROP_SLOT_CHAR_CLIENT = 18;
// Every character message looks the context up: inline, from the thread's
// own property context when it has one.
inline CharClient::CContext* CharClientContext() {
    PropContext* context = PropContextGet();
    return static_cast<CharClient::CContext*>((context ? context : PropContextGetSafe())->slots[PROP_SLOT_CHAR_CLIENT]);
}
// The character the player controls, or null before the context exists or
// while no character is controlled.
inline CharClient::CCharacter* CharClientControlled() {
    CharClient::CContext* context = CharClientContext();
    return context ? context->GetControlledCharacter() : nullptr;
}
// Registers the context's property slot.
void CharCliContextStartup();
