#pragma once
// The agent views over the character client: while the agent-view context
// is connected it listens to the character client context, makes a view
// for every character the client announces (and switches it off and on as
// the server asks), follows the controlled character, and listens to each
// character, its combatant and its inventory for what the view shows:
// control, death, downing, revival, emotes, hits, weapon states, knock-downs,
// knock-backs, blow-outs, evades, equipment, weapon sets, buffs and the
// appearance of the core stats.
//
// What the views read of content records (item, skill, buff and emote
// records, species model files) comes through IAvCharContent, which the
// program installs where its content layer is known; until then each
// answers "none": items without a model, no buff, no emote.

#include <cstdint>

#include "Services/Token/Token.h"
#include "Vara/AgentView/AvCharSource.h"
#include "Vara/AgentView/AvGear.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliCombatant.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Char/Cli/CharCliStats.h"

namespace AgentView {

class CAvCharacter;
struct AvBuff;

// An emote record as the views play it: its animation token, its blend
// times and the content flags that decide which equipment it hides.
struct AvCharEmote {
    Token64 token;
    float blendIn = 0.25f;
    float blendOut = 0.25f;
    uint32_t contentFlags = 0;
};

class IAvCharContent {
public:
    // The view's record of an item definition (null: the item shows nothing).
    virtual const AvItemDef* GetItemDef(const CharClient::CInvItemDef* def) {
        (void)def;
        return nullptr;
    }
    // The colours of an armour item's four dye channels (what it does not
    // name stays as given: neutral, undyed).
    virtual void GetItemDyes(const CharClient::CInvItem* item, CompositeColor dyes[4]) { (void)item, (void)dyes; }
    // The skill record of a hit (null: none).
    virtual const AvCharSkillDef* GetSkillDef(const void* skillRecord) {
        (void)skillRecord;
        return nullptr;
    }
    // Whether the configuration has an entry, and the skill an entry names
    // (null: none), as the controlled character preloads them.
    virtual bool HasConfigEntry(uint32_t entry) {
        (void)entry;
        return false;
    }
    virtual const AvCharSkillDef* GetConfigSkill(uint32_t entry) {
        (void)entry;
        return nullptr;
    }
    // A buff as the effects know it; false: the buff shows nothing.
    virtual bool GetBuff(const CombatClient::BuffData& data, AvBuff* out) {
        (void)data, (void)out;
        return false;
    }
    // The emote record of an id; false: the id has none.
    virtual bool GetEmote(uint32_t emoteId, AvCharEmote* out) {
        (void)emoteId, (void)out;
        return false;
    }
    // The model file of a species (null: none).
    virtual const char16_t* GetSpeciesModelFile(uint32_t speciesId) {
        (void)speciesId;
        return nullptr;
    }
    // The appearance variant a species is composited from (false: none).
    virtual bool GetSpeciesComposite(uint32_t speciesId, Token64* race, Token64* variant) {
        (void)speciesId, (void)race, (void)variant;
        return false;
    }

protected:
    ~IAvCharContent() = default;
};

// Installs the content answers (null: the neutral ones again).
void AvSetCharContent(IAvCharContent* content);
IAvCharContent* AvCharContent();

// One client character as its view reads it, and the listener that routes
// what the character, its combatant and its inventory say into the view.
// It lives from the character's announcement to its removal, while the
// view itself may come and go with the character's presentation.
class CAvClientCharSource final : public IAvCharSource,
                                  public CharClient::ICharacterNotify,
                                  public CombatClient::ICombatantNotify,
                                  public CharClient::IInventoryNotify,
                                  public CharClient::ICoreStatsNotify,
                                  public CharClient::ISkillbarNotify,
                                  public CharClient::IPlayerNotify {
public:
    explicit CAvClientCharSource(CharClient::CCharacter* character);
    ~CAvClientCharSource();
    CAvClientCharSource(const CAvClientCharSource&) = delete;
    CAvClientCharSource& operator=(const CAvClientCharSource&) = delete;

    CharClient::CCharacter* GetClientCharacter() const { return m_character; }
    // The view and its equipment: fills every slot the inventory holds and
    // the active weapon set (the view exists now).
    void SyncEquipment();

    // ---- IAvCharSource ----
    IAgent* GetAgent() override;
    CAgentChar* GetAgentChar() override;
    const char16_t* GetName() override;
    bool IsPlayer() override { return m_character->IsPlayer(); }
    bool IsPlayerLike() override { return m_character->IsPlayer(); }
    bool IsMonsterPlayerClone() override { return false; }
    bool IsControlled() override { return m_character->IsControlled(); }
    bool IsModelHidden() override { return false; }
    bool IsFadeExempt() override { return false; }
    uint32_t GetPlayerMode() override { return 3; }
    uint32_t GetAttitude() override { return m_character->GetAttitudeTowardControlled(); }
    uint32_t GetRelation() override;
    // The relation to the player is the colour its outline and ring take.
    uint32_t GetColorClass() override { return GetRelation(); }
    uint32_t GetRankFlags() override;
    uint32_t GetRace() override;
    uint32_t GetSex() override;
    uint32_t GetProfession() override;
    float GetScale() override;
    const char16_t* GetSpeciesModelFile() override;
    bool GetSpeciesComposite(Token64* race, Token64* variant) override;
    uint32_t GetLifeState() override { return m_character->GetLifeState(); }
    uint32_t GetLocale() override { return m_character->GetLocale(); }
    uint32_t GetOwnerAgentId() override { return m_character->GetMasterAgentId(); }
    const AvCharSkillDef* GetSkillBarSkill(uint32_t slot) override;
    const uint8_t* GetAppearanceData() override;
    Guid GetEmblemGuild() override;

    // ---- CharClient::ICharacterNotify ----
    void OnControlledChanged(CharClient::CCharacter* character, bool on) override;
    void OnDied(CharClient::CCharacter* character, uint32_t previousLifeState) override;
    void OnDowned(CharClient::CCharacter* character, uint32_t previousLifeState) override;
    void OnRevived(CharClient::CCharacter* character, uint32_t previousLifeState, uint8_t) override;
    void OnEmote(CharClient::CCharacter* character, uint32_t emoteId, uint32_t targetAgentId, uint32_t value) override;
    void OnCharacterEvent14(CharClient::CCharacter* character, float amount, float extra, const void* skill,
                            int32_t, int32_t, CAgent* source, uint8_t damageType, uint16_t hitFlags) override;
    void OnState40Changed(CharClient::CCharacter* character, uint32_t bits) override;
    void OnScaleChanged(CharClient::CCharacter* character, float scale) override;
    // The server's order kinds 63 (blow-out), 79 (knock-back), 80
    // (knock-down) and 87 (evade) reach the character as these slots.
    void OnCharacterEvent4(CharClient::CCharacter* character, uint32_t agentId, uint32_t value) override;
    void OnCharacterEvent5(CharClient::CCharacter* character) override;
    void OnCharacterEvent6(CharClient::CCharacter* character) override;
    void OnCharacterEvent56(CharClient::CCharacter* character, uint32_t agentId, uint32_t value) override;
    void OnCharacterEvent59(CharClient::CCharacter* character, uint32_t agentId, uint32_t value) override;
    void OnCharacterEvent60(CharClient::CCharacter* character) override;
    void OnCharacterEvent61(CharClient::CCharacter* character) override;
    void OnCharacterEvent73(CharClient::CCharacter* character, uint32_t direction) override;
    // A channel order's begin (the agent it aims at, its mode) and end: the
    // character's stun of that kind.
    void OnCharacterEvent125(CharClient::CCharacter* character, uint32_t targetAgent, uint32_t mode) override;
    void OnCharacterEvent126(CharClient::CCharacter* character, uint32_t mode) override;
    void OnInventoryReady(CharClient::CCharacter* character) override;
    void OnCoreStatsReady(CharClient::CCharacter* character) override;

    // ---- CombatClient::ICombatantNotify ----
    void OnBuffAdded(CombatClient::ICombatant* combatant, const CombatClient::BuffData& data) override;
    void OnBuffRemoved(CombatClient::ICombatant* combatant, const CombatClient::BuffData& data) override;
    void OnCombatantDestroyed(CombatClient::ICombatant* combatant) override;

    // ---- CharClient::IInventoryNotify ----
    void OnItemEquipped(CharClient::CCharacter* character, uint32_t equipSlot) override;
    void OnItemUnequipped(CharClient::CCharacter* character, CharClient::CInvItem* item, uint32_t equipSlot) override;
    void OnItemColorsChanged(CharClient::CCharacter* character, uint32_t itemId) override;
    void OnActiveWeaponSetChanged(CharClient::CCharacter* character, uint32_t oldMainSlot, uint32_t oldOffSlot) override;
    void OnInventoryDestroyed(CharClient::CCharacter* character) override;

    // ---- CharClient::ICoreStatsNotify ----
    void OnAppearanceChanged(CharClient::CCharacter* character, const uint8_t* previous) override;
    void OnCoreStatsUnreport(CharClient::CCharacter* character) override;
    void OnSkillbarAnnounced(CharClient::CCharacter* character) override;

    // ---- ISkillbarNotify (the controlled character's bar) ----
    void OnSlotSkillChanged(CharClient::CCharacter* character, uint32_t slot, const void* oldSkill) override;
    void OnSlot18SkillChanged(CharClient::CCharacter* character, const void* skill, const void* oldSkill) override;
    void OnSkillbarDestroyed(CharClient::CCharacter* character) override;

    // ---- CharClient::IPlayerNotify (the character's player) ----
    // The player's guild: the view shows that guild's emblem.
    void OnSecondIdChanged(CharClient::CPlayer* player, const Guid& oldId) override;
    void OnPlayerDeleted(CharClient::CPlayer* player) override;

    // The guild's emblem changed (gone: the guild went away, no emblem
    // stays): the view of a character playing for that guild takes it
    // (true).
    bool OnGuildEmblemChanged(const Guid& guild, bool gone);

private:
    // The character's view, or null while its presentation is off.
    CAvCharacter* View(const CharClient::CCharacter* character) const;
    void ListenToInventory();
    void ListenToCoreStats();
    // Listens to the character's skill bar while it is the controlled one.
    void ListenToSkillbar();
    void FillSlot(CAvCharacter* view, uint32_t equipSlot);
    void FillWeaponSet(CAvCharacter* view);

    CharClient::CCharacter* m_character;
    CombatClient::ICombatant* m_combatant = nullptr;
    CharClient::CInventory* m_inventory = nullptr;
    CharClient::CCoreStats* m_coreStats = nullptr;
    CharClient::CSkillbar* m_skillbar = nullptr;
    CharClient::CPlayer* m_player = nullptr;
    // The views' items of the equipment slots, two per slot: the equipment
    // tells a new item from the one it shows by its address, so a slot's new
    // item takes the record its last one did not.
    AvItem m_items[2][AV_EQUIP_SLOTS];
    uint8_t m_lastItem[AV_EQUIP_SLOTS] = {};
};

// Called by the agent-view context: listening starts with Connect (the
// characters the client has already announced get their views) and stops
// with Disconnect; the character records go after the views are deleted.
void AvCharClientConnect();
void AvCharClientDisconnect();
void AvCharClientRelease();

// The guild layer's word that a guild's emblem changed, or that the guild
// went away: every character playing for it shows the new emblem, or none.
// The answer: how many characters' views took it.
unsigned AvCharClientGuildEmblemChanged(const Guid& guild);
unsigned AvCharClientGuildGone(const Guid& guild);

}  // namespace AgentView
