// The character client context: characters by agent id, players by player
// id, control, notifications and the per-frame advance.

#include "Vara/Char/Cli/CharCliContext.h"

#include "Vara/Char/Cli/CharCliCharSkill.h"
#include "Vara/Char/Cli/CharCliSummary.h"
#include "Vara/Char/Cli/CharCliSummarySource.h"

#include <cstring>
#include <utility>

#include "Core/Basics/DataCheck.h"
#include "Engine/Agent/AgTypes.h"
#include "Core/Common/Prop.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Char/Cli/CharCliAgents.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliMission.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliRequest.h"
#include "Vara/Char/Cli/CharCliRewardTrack.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Pref/Pref.h"

namespace {

// Owns the client's characters and players and tells listeners when they come, go or change
// control. Characters sit in an array indexed by agent id, with null for free slots, and players
// in an array sorted by player id; the controlled character and controlled player are pointers
// into these sets. Attitudes toward agents are cached per agent id and forgotten at the end of
// each Advance. Text lists from the server wait in a queue until FlushQueuedNotifications opens
// delivery, and RemoveAll closes it again. Removal detaches an object from whatever still refers
// to it before deleting it, so the order of steps there matters.
void* CreateContext() { return MemNew<CharClient::CContext>(MemCategoryGetCharClient()); }
void DestroyContext(void* context) { MemDelete(static_cast<CharClient::CContext*>(context)); }

}  // namespace

namespace CharClient {

namespace {
// The gadget context's answer for gadget and attack-target agents.
CharGadgetAttitudeLookup s_gadgetAttitude = nullptr;
}  // namespace

void CharCliSetGadgetAttitudeLookup(CharGadgetAttitudeLookup lookup) { s_gadgetAttitude = lookup; }

// The context is made after the agent context of its property context, so
// its character agents find the factory from the start, and its world runs
// while the model does.
CContext::CContext()
    : m_accountPrefs(MemNew<CAccountPrefs>(MemCategoryGetCharClient())),
      m_summarySource(MemNew<CPlayerSummarySource>(MemCategoryGetCharClient(), this, m_accountPrefs)) {
    // The two objects refer to each other: the source received the preferences in its constructor,
    // and the preferences get the source here. The initialiser needs m_accountPrefs set first,
    // which the declaration order in the class decides.
    m_accountPrefs->SetSource(m_summarySource);
    CharCliRegisterCharacterFactory();
    CharCliAgentsStart();
}

CContext::~CContext() {
    // The link goes first, so that no change of named values reaches a context that is being taken
    // down.
    if (m_missionLink)
        MemDelete(std::exchange(m_missionLink, nullptr));
    VaraShutdown();
    // PlayerRemove still uses the summary source and the account preferences, so both are deleted
    // only after this.
    RemoveAll();
    CharCliUnregisterCharacterFactory();
    MemDelete(m_summarySource);
    MemDelete(m_accountPrefs);
    for (const SkillDescEntry& entry : m_skillDescs)
        MemDelete(entry.desc);
    ASSERTMSG(m_notifier.IsEmpty(), "m_notifier.IsEmpty()");
}

// Hides a character whose creation is not finished; CharacterGet alone would return it.
CCharacter* CContext::CharacterFindFinalized(uint32_t agentId) const {
    CCharacter* character = CharacterGet(agentId);
    return character && character->IsFinalized() ? character : nullptr;
}

CCharacter* CContext::CharacterFromAgent(const CAgent* agent) const {
    ASSERTMSG(agent, "agent");
    if (agent->GetCategory() != AGENT_CATEGORY_CHAR)
        return nullptr;
    CCharacter* character = CharacterGet(agent->GetAgentId());
    // The id alone is not enough: the slot's character must belong to this very agent object. The
    // result may be unfinalized, which CharacterFind filters out.
    return character && character->GetAgent() == agent ? character : nullptr;
}

CCharacter* CContext::CharacterFind(const CAgent* agent) const {
    CCharacter* character = CharacterFromAgent(agent);
    return character && character->IsFinalized() ? character : nullptr;
}

CAgent* CContext::GetControlledAgent() const {
    // Unlike GetControlledCharacter, this does not ask whether the character is finalized.
    return m_controlledCharacter ? m_controlledCharacter->GetAgent() : nullptr;
}

CCharacter* CContext::GetControlledCharacter() const {
    return m_controlledCharacter && m_controlledCharacter->IsFinalized() ? m_controlledCharacter : nullptr;
}

CCharacter* CContext::GetControlledPlayerCharacter() const {
    // The character the player owns, which can differ from the controlled one;
    // SetControlledCharacter handles that case.
    return m_controlledPlayer ? m_controlledPlayer->GetCharOwned() : nullptr;
}

CPlayer* CContext::PlayerFind(uint32_t playerId) const {
    auto* entry = const_cast<TSortedArray<CPlayer*>&>(m_players).Find(playerId);
    return entry ? entry->value : nullptr;
}

CPlayer* CContext::PlayerFindByUserId(const Guid& userId) const {
    for (unsigned i = 0; i < m_players.Count(); ++i) {
        CPlayer* player = m_players[i].value;
        if (std::memcmp(player->GetPortalUserId(), &userId, sizeof userId) == 0)
            return player;
    }
    return nullptr;
}

// Start with a cursor of 0. With slots null, A, unfinalized B and C, the calls return A (cursor
// 2), C (cursor 4) and then null. Removing a character only empties its slot, so the cursor stays
// valid.
CCharacter* CContext::CharacterIterate(unsigned* cursor) const {
    while (*cursor < m_characterArray.Count()) {
        CCharacter* character = m_characterArray[(*cursor)++];
        if (character && character->IsFinalized())
            return character;
    }
    return nullptr;
}

// Removing a player shifts the later entries down, so a walk that removes the player just returned
// would step over the next one.
CPlayer* CContext::PlayerIterate(unsigned* cursor) const {
    return *cursor < m_players.Count() ? m_players[(*cursor)++].value : nullptr;
}

// Counts unfinalized characters too, so it can exceed what CharacterIterate returns.
unsigned CContext::GetCharacterCount() const {
    unsigned count = 0;
    for (const CCharacter* character : m_characterArray)
        count += character != nullptr;
    return count;
}

uint32_t CContext::ComputeAttitude(const CAgent* agent) {
    const uint32_t id = agent->GetAgentId();
    uint32_t attitude = ATTITUDE_OTHER_AGENT;
    if (agent->GetCategory() == AGENT_CATEGORY_CHAR) {
        // A character agent whose character has not finished its creation
        // has no attitude yet.
        const CCharacter* character = CharacterFind(agent);
        attitude = character ? character->GetAttitudeTowardControlled() : 0;
    } else if (s_gadgetAttitude && !s_gadgetAttitude(agent, &attitude)) {
        // The lookup may have written to attitude before it answered false, so the default is put
        // back.
        attitude = ATTITUDE_OTHER_AGENT;
    }
    if (id >= m_attitudes.Count()) {
        const unsigned before = m_attitudes.Count();
        m_attitudes.SetCount(id + 1);
        // New bytes must read as unknown, not as an attitude. Growing from 4 entries for id 9 sets
        // the count to 10 and fills the 6 bytes from index 4 on.
        std::memset(m_attitudes.Data() + before, ATTITUDE_UNKNOWN, id + 1 - before);
    }
    m_attitudes[id] = static_cast<uint8_t>(attitude);
    return attitude;
}

uint32_t CContext::GetCharacterRelation(CCharacter* character) {
    ASSERTMSG(character, "character");
    if (character == m_controlledCharacter)
        return RELATION_LOCAL;
    const uint32_t attitude = GetAttitudeToward(character->GetAgent());
    // Only attitudes 0 and 3 get the special player relations, and a running countdown takes
    // precedence over the VIP one. Players with other attitudes fall through to the general
    // mapping.
    if (character->IsPlayer() && (attitude == 0 || attitude == 3)) {
        const CPlayer* player = character->GetPlayer();
        if (player && player->GetCountdownRemaining())
            return RELATION_PLAYER_COUNTDOWN;
        return player && player->GetAccountMgr().IsVipCountdownRunning() ? RELATION_PLAYER_VIP : RELATION_PLAYER;
    }
    return RelationOfAttitude(attitude, character->GetValue60() != CHAR_VALUE60_UNSET);
}

uint32_t CContext::GetAgentRelation(const CAgent* agent) {
    ASSERTMSG(agent, "agent");
    if (agent->GetCategory() == AGENT_CATEGORY_CHAR) {
        CCharacter* character = CharacterFind(agent);
        // An unfinalized character is not found and so counts as attitude 3.
        return character ? GetCharacterRelation(character) : RELATION_ATTITUDE_3;
    }
    // Gadgets and attack targets answer through the gadget context, which is
    // not built yet: they count as other agents.
    return RELATION_ATTITUDE_3;
}

uint32_t CContext::RelationOfAttitude(uint32_t attitude, bool value60Set) {
    switch (attitude) {
        case 0:
            return RELATION_ATTITUDE_0;
        case 1:
            return RELATION_ATTITUDE_1;
        case 3:
            return RELATION_ATTITUDE_3;
        default:
            // Attitude 2 and values without a case of their own land here; a character whose value
            // 60 is set is then treated like attitude 1.
            return value60Set ? RELATION_ATTITUDE_1 : RELATION_ATTITUDE_2;
    }
}

void CContext::ToggleFlag() {
    m_flags ^= FLAG_TOGGLE;
    OnAccountSettingsChanged();
}

void CContext::Advance(uint32_t elapsedMs) {
    // The count is read anew and the slot tested on each pass, because a character's advance may
    // add or remove others.
    for (unsigned i = 0; i < m_characterArray.Count(); ++i) {
        if (CCharacter* character = m_characterArray[i])
            character->Advance(elapsedMs);
    }
    // Attitudes cached since the last frame are dropped here, so the next query computes them
    // again.
    ForgetAttitudes();
}

void CContext::ForgetAttitudes() {
    // Keeps the array's size and only marks its entries; an empty array may have no storage to
    // pass to memset.
    if (m_attitudes.Count())
        std::memset(m_attitudes.Data(), ATTITUDE_UNKNOWN, m_attitudes.Count());
}

namespace {
IMissionClient* s_missionClient = nullptr;

// A named value with its default: the mission client's when installed, else
// the world query's (which answers 0 for a value never set).
uint32_t NamedValue(const char* name, uint32_t fallback) {
    if (s_missionClient) {
        // Preset to the fallback, so a client that leaves the value untouched yields the fallback.
        // Without a client the fallback is not used at all.
        uint32_t value = fallback;
        s_missionClient->GetNamedValue(name, &value);
        return value;
    }
    return CharWorld().GetServerValue(name);
}
}  // namespace

uint32_t CharCliNamedValue(const char* name, uint32_t fallback) { return NamedValue(name, fallback); }

void CharCliSetMissionClient(IMissionClient* client) { s_missionClient = client; }
IMissionClient* CharCliGetMissionClient() { return s_missionClient; }

// Ties the registration with the mission client to the link's lifetime. It remembers the client it
// registered with, so it unregisters from the same one even if another has been installed since;
// that client must outlive the link.
class CContext::CMissionLink final : public IMissionClientNotify {
public:
    CMissionLink(CContext* context, IMissionClient* client) : m_context(context), m_client(client) {
        client->AddNotify(this);
    }
    ~CMissionLink() { m_client->RemoveNotify(this); }
    void OnNamedValuesChanged() override { m_context->OnNamedValuesChanged(); }

private:
    CContext* m_context;
    IMissionClient* m_client;
};

void CContext::OnVaraConnect() {
    // A repeated connect keeps the existing link instead of registering twice. A client installed
    // after this call is linked at the next connect.
    if (s_missionClient && !m_missionLink)
        m_missionLink = MemNew<CMissionLink>(MemCategoryGetCharClient(), this, s_missionClient);
    OnNamedValuesChanged();
}

void CContext::OnVaraDisconnect() {
    if (m_missionLink)
        MemDelete(std::exchange(m_missionLink, nullptr));
    RemoveAll();
}

void CContext::OnNamedValuesChanged() {
    // Without a mission client an absent "AgentBlindEnable" cannot be told
    // from 0: blindness then keeps its setting.
    if (s_missionClient)
        AgentWorldEnableBlindness(NamedValue("AgentBlindEnable", 1) != 0);
    // Both blocks apply to the objects controlled at the moment of the call; with none, the value
    // is read again at the next connect or change.
    if (m_controlledCharacter) {
        if (CInventory* inventory = m_controlledCharacter->GetInventory())
            inventory->SetSpendFromStorageEnabled(NamedValue(SPEND_FROM_STORAGE_VALUE, 0) != 0);
    }
    if (m_controlledPlayer)
        m_controlledPlayer->GetAccountMgr().SetCommerceWeeklyLimit(NamedValue("CommerceMaxLimitedCoinsPerWeek", 0));
}

void CContext::FlushQueuedNotifications() {
    // Lists queued while delivering go out in order too.
    for (unsigned i = 0; i < m_queuedTextLists.Count(); ++i)
        DeliverTextList(m_queuedTextLists[i]);
    m_queuedTextLists.Free();
    // Set last: until then RelayTextList still queues, so a list relayed by a listener during the
    // loop does not overtake those waiting.
    m_flags |= FLAG_NOTIFY_READY;
}

void CContext::OnAccountSettingsChanged() {
    if (m_controlledPlayer)
        m_controlledPlayer->NotifyBare(&IPlayerNotify::OnGroupStateChanged);
}

void CContext::SendTimedOut() { CharRequestTimedOut(); }

void CContext::StorePreferences(const uint8_t* data, uint32_t bytes) { CharRequestStorePreferences(data, bytes); }

void CContext::VaraInitialize() {
    // VaraInitialize may be called again without attaching the preferences twice.
    if (!m_accountPrefs->IsAttached())
        m_accountPrefs->Attach(PrefContextGet());
}

void CContext::VaraShutdown() { m_accountPrefs->Detach(); }

void CContext::ServerData(const uint8_t* data, uint32_t bytes) {
    // Listeners get the data before the preference context, which receives it only while the
    // account preferences are attached.
    Notify(&IContextNotify::OnServerData, data, bytes);
    if (m_accountPrefs->IsAttached())
        PrefContextGet()->OnCharacterData(data, bytes);
}

void CContext::AddNotify(IContextNotify* notify) {
    ASSERTMSG(notify, "notify");
    // A listener added twice is still called once per event, and a single RemoveNotify takes it
    // off.
    if (!m_notifier.IsRegistered(notify))
        m_notifier.Add(notify);
}

bool CContext::RemoveNotify(IContextNotify* notify) { return m_notifier.Remove(notify); }

CCharacter* CContext::CharacterCreate(CAgent* agent) {
    ASSERTMSG(agent->GetCategory() == AGENT_CATEGORY_CHAR, "agent->GetCategory() == AGENT_CATEGORY_CHAR");
    const uint32_t agentId = agent->GetAgentId();
    // The id is checked before it sizes the array, which bounds the growth below. A slot in use is
    // refused as well, since overwriting it would lose the character it owns.
    DATA_CHECK(agentId < AGENT_ID_COUNT, nullptr, "character context: agent id %u past %u", agentId, AGENT_ID_COUNT);
    DATA_CHECK(m_characterArray.Count() <= agentId || !m_characterArray[agentId], nullptr,
               "character context: agent %u has a character already", agentId);
    CCharacter* character = MemNew<CCharacter>(MemCategoryGetCharClient(), agent);
    if (agentId >= m_characterArray.Count()) {
        const unsigned before = m_characterArray.Count();
        m_characterArray.SetCount(agentId + 1);
        // Free slots must be null, as the walks over the array test for it. An array of 3 slots
        // that receives agent 7 grows to 8, and slots 3 to 7 are cleared.
        for (unsigned i = before; i <= agentId; ++i)
            m_characterArray[i] = nullptr;
    }
    m_characterArray[agentId] = character;
    return character;
}

void CContext::CharacterRemove(CCharacter* character) {
    const uint32_t agentId = character->GetAgentId();
    ASSERTMSG(agentId < m_characterArray.Count() && m_characterArray[agentId] == character,
              "m_characterArray[agentId] == character");
    // A controlled character can carry another player's id as an override, so its player is taken
    // from m_controlledPlayer and not looked up by id.
    CPlayer* player = character->IsControlled() ? m_controlledPlayer : PlayerFind(character->GetPlayerId());
    if (player)
        player->ForgetCharacter(character);
    // Players may hold it without being found that way (a changed override).
    for (unsigned i = 0; i < m_players.Count(); ++i)
        m_players[i].value->ForgetCharacter(character);
    // Unfinalized characters were not announced by OnCharacterFinalized, so their removal is not
    // announced either. During this call the character is still in its slot.
    if (character->IsFinalized())
        Notify(&IContextNotify::OnCharacterRemoved, character);
    if (character == m_controlledCharacter) {
        // Cleared before the notification, so listeners that ask for the controlled character get
        // null; the old one comes as the argument.
        m_controlledCharacter = nullptr;
        Notify(&IContextNotify::OnControlledCharacterChanged, character);
        character->SetControlled(false, 0);
    }
    m_characterArray[agentId] = nullptr;
    // The agent may live on after its character, so it must drop the pointer before the delete.
    if (CAgent* agent = character->GetAgent())
        agent->ForgetNotify(character);
    MemDelete(character);
}

CPlayer* CContext::PlayerCreate(uint32_t playerId, const char16_t* name, const Guid& accountKey, uint32_t userId) {
    DATA_CHECK(!PlayerFind(playerId), nullptr, "character context: player %u exists already", playerId);
    // The strict comparison leaves room for the terminator within PLAYER_NAME_CHARS.
    DATA_CHECK(name && StrLen(name) < PLAYER_NAME_CHARS && TextValidateLiteral(name), nullptr,
               "character context: player %u with a bad name", playerId);
    CPlayer* player = MemNew<CPlayer>(MemCategoryGetCharClient(), playerId, name, accountKey, userId);
    // Inserted before the notification, so that listeners can already find the player by id.
    m_players.Insert(playerId).value = player;
    Notify(&IContextNotify::OnPlayerAdded, player);
    return player;
}

void CContext::PlayerRemove(CPlayer* player) {
    unsigned at = 0;
    ASSERTMSG(m_players.Find(player->GetPlayerId(), &at) && m_players[at].value == player, "m_playerArray[playerId]");
    m_accountPrefs->RefreshAccountSummary(nullptr);
    // Has to come before m_controlledPlayer is cleared, because RefreshPlayTime hands the time to
    // the account only for the controlled player.
    RefreshPlayTime(player);
    Notify(&IContextNotify::OnPlayerRemoved, player);
    if (player == m_controlledPlayer) {
        // The summary source must let go of this player's managers before the player is deleted.
        m_summarySource->Follow(nullptr);
        player->GetPlayerStats().SetControlled(false);
        m_controlledPlayer = nullptr;
        Notify(&IContextNotify::OnControlledPlayerChanged, player);
    }
    // Listeners may have removed players: find the entry again.
    if (m_players.Find(player->GetPlayerId(), &at))
        m_players.RemoveAt(at);
    // The player's own listeners hear of it last, when the context no longer finds the player but
    // the object is still valid.
    player->Notify(&IPlayerNotify::OnPlayerDeleted);
    MemDelete(player);
}

void CContext::RemoveAll() {
    // Characters go before players, because CharacterRemove makes the players forget each
    // character.
    for (unsigned i = 0; i < m_characterArray.Count(); ++i) {
        if (CCharacter* character = m_characterArray[i]) {
            CharacterRemove(character);
        }
    }
    m_characterArray.Free();
    // Taking the last entry and reading the count anew keeps the loop right when a listener
    // removes players as well.
    while (m_players.Count())
        PlayerRemove(m_players[m_players.Count() - 1].value);
    m_players.Entries().Free();
    m_queuedTextLists.Free();
    m_attitudes.Free();
    // Text lists relayed from now on are queued again until the next FlushQueuedNotifications.
    m_flags &= ~FLAG_NOTIFY_READY;
    // Lines still waiting for their timer are dropped, not sent.
    m_combatLog.Clear();
}

void CContext::SetControlledCharacter(CCharacter* character) {
    if (character == m_controlledCharacter)
        return;
    ASSERTMSG(!character || character->IsFinalized(), "!m_controlledCharacter || m_controlledCharacter->IsFinalized()");
    CCharacter* previous = m_controlledCharacter;
    m_controlledCharacter = character;
    if (character) {
        // The player id is passed on only when the controlled player owns a different character.
        // Player 12 controlling a character not his own gives SetControlled(true, 12); with his
        // own, or with no controlled player, it is 0.
        const bool otherOwned = m_controlledPlayer && m_controlledPlayer->GetCharOwned() != character;
        character->SetControlled(true, otherOwned ? m_controlledPlayer->GetPlayerId() : 0);
    }
    Notify(&IContextNotify::OnControlledCharacterChanged, previous);
    // The content guide measures from the controlled character.
    if (m_controlledPlayer)
        m_controlledPlayer->GetContentDirectionMgr().OnControlledCharacterChanged(character);
    // The previous character is released last, so while listeners run it has not yet been told
    // that it lost control.
    if (previous)
        previous->SetControlled(false, 0);
}

void CContext::SetControlledPlayer(CPlayer* player) {
    if (player == m_controlledPlayer)
        return;
    CPlayer* previous = m_controlledPlayer;
    // Switched before the notification below, whose argument is the previous player; listeners ask
    // the context for the new one. Null leaves no player controlled.
    m_controlledPlayer = player;
    // The summary listens to the managers of the controlled player only, so
    // a switch leaves the previous player's managers.
    m_summarySource->Follow(player);
    // Only the controlled player's magic find follows its progress.
    if (previous)
        previous->GetPlayerStats().SetControlled(false);
    if (player)
        player->GetPlayerStats().SetControlled(true);
    Notify(&IContextNotify::OnControlledPlayerChanged, previous);
}

// Only the controlled player's play time is the account's: another player's
// tracker never runs, and handing it over would clear the account's.
void CContext::RefreshPlayTime(CPlayer* player) {
    CPlayTime& playTime = player->GetPlayTime();
    playTime.Refresh();
    if (player != m_controlledPlayer)
        return;
    // -1 stands for a tracker that is not running, as 0 would be a valid play time.
    m_accountPrefs->SetSummaryTimer(playTime.IsActive() ? static_cast<int32_t>(playTime.GetPlayTime()) : -1);
    m_accountPrefs->RequestSummarySave();
}

void CContext::OnPlayerDataReady() {
    Notify(&IContextNotify::OnPlayerDataReady);
    // The content guide loads its settings and starts a second later.
    if (m_controlledPlayer)
        m_controlledPlayer->GetContentDirectionMgr().OnCharacterDataComplete();
    // The controlled character's slot skills and the reward-track slots
    // start over from what the player has now.
    if (CCharacter* character = GetControlledCharacter())
        if (CSkillbar* bar = character->GetSkillbar())
            bar->RebuildSlotSkills();
    if (m_controlledPlayer && m_controlledPlayer->GetRewardTrackMgr())
        m_controlledPlayer->GetRewardTrackMgr()->RefreshAllSlots();
    // Raised after the listeners and the managers above have run, so during their calls it does
    // not yet reflect this event.
    m_flags |= FLAG_PLAYER_DATA_READY;
    m_accountPrefs->RefreshAccountSummary(nullptr);
}

void CContext::OnCharacterFinalized(CCharacter* character) {
    Notify(&IContextNotify::OnCharacterFinalized, character);
}

void CContext::RelayTextList(uint32_t textId, const char16_t* const* texts, unsigned count) {
    ASSERT(count <= TEXT_LIST_MAX);
    // The texts are copied because a queued list can wait long after the caller's pointers are
    // gone. A null text becomes an empty string, so listeners get no null among the first count
    // entries.
    QueuedTextList list = {};
    list.textId = textId;
    list.count = count;
    for (unsigned i = 0; i < count; ++i)
        StrCopy(list.texts[i], texts[i] ? texts[i] : u"", TEXT_CHARS_MAX);
    if (m_flags & FLAG_NOTIFY_READY)
        DeliverTextList(list);
    else
        m_queuedTextLists.Add(list);
}

void CContext::DeliverTextList(const QueuedTextList& list) {
    // The pointers lead into the list's own buffers, so a listener that wants to keep a text must
    // copy it.
    const char16_t* texts[TEXT_LIST_MAX] = {};
    for (unsigned i = 0; i < list.count; ++i)
        texts[i] = list.texts[i];
    Notify(&IContextNotify::OnServerTextList, list.textId, static_cast<const char16_t* const*>(texts), list.count);
}

// Clears the stored object only if it is the given one, so an outdated owner cannot clear its
// successor's. The return value is what was stored before, equal to object when the two matched.
void* CContext::ClearViewObject(void* object) {
    void* stored = m_viewObject;
    if (stored == object)
        m_viewObject = nullptr;
    return stored;
}

}  // namespace CharClient

void CharCliContextStartup() {
    // The model's characters are the listeners of the thread's agents.
    AgentStartup();
    // Only the functions are registered here; the context itself is made when the property system
    // calls the creator for this slot.
    PropRegisterCreator(PROP_SLOT_CHAR_CLIENT, CreateContext);
    PropRegisterDestroyer(PROP_SLOT_CHAR_CLIENT, DestroyContext);
}
