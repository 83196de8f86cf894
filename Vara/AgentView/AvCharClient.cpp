/*
 * Carries what the character client reports into the agent views. One static link listens to the
 * client context and keeps a CAvClientCharSource per character, indexed by agent id; each source
 * listens to its character's parts and looks the view up anew for every event, so events that find
 * no view are dropped. Item, skill, buff and species records pass through the installed content
 * object before the view gets them. A source is made first, then announced to the agent-view
 * context, and only then is its equipment filled in, because filling needs the view.
 */
#include "Vara/AgentView/AvCharClient.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Engine/Agent/AgTypes.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgAgent.h"
#include "Vara/AgentView/AvCharEffect.h"
#include "Vara/AgentView/AvCharacter.h"
#include "Vara/AgentView/AvContext.h"
#include "Vara/Char/CharEquipSlots.h"
#include "Vara/Char/Cli/CharCliInvItem.h"

namespace AgentView {

using CharClient::CCharacter;

namespace {

class CNeutralCharContent final : public IAvCharContent {};

CNeutralCharContent s_neutralContent;
// Never null: AvSetCharContent puts the neutral object back when given null, so the calls below
// use it without a test.
IAvCharContent* s_content = &s_neutralContent;

// The inventory's name for this listener.
constexpr const char16_t* INVENTORY_LISTENER = u"AgentView";

// The character ranking bits of the client's character flags.
constexpr uint32_t RANK_FLAGS = AV_CHAR_RANK_FLAG_2 | AV_CHAR_RANK_FLAG_800 | AV_CHAR_RANK_FLAG_1000 |
                                AV_CHAR_RANK_FLAG_20000000;

// The agent-view context's side of the character client context: one
// character record per announced character, by agent id.
class CCharClientLink final : public CharClient::IContextNotify {
public:
    // Does nothing more when there is no client context; m_context then stays null and Disconnect
    // has nothing to undo.
    void Connect() {
        m_context = CharClientContext();
        if (!m_context)
            return;
        // Listening starts before the walk over the existing characters. A character that arrives
        // both ways still gets a single record, because OnCharacterFinalized returns when the id
        // already has one.
        m_context->AddNotify(this);
        unsigned cursor = 0;
        while (CCharacter* character = m_context->CharacterIterate(&cursor))
            OnCharacterFinalized(character);
    }
    // Stops only the context's announcements. The records stay in m_sources, still listening to
    // their characters, until Release deletes them.
    void Disconnect() {
        if (m_context)
            m_context->RemoveNotify(this);
        m_context = nullptr;
    }
    // Each record's destructor unregisters from its character and the parts it still holds, so
    // those must still exist when this runs.
    void Release() {
        for (unsigned i = 0; i < m_sources.Count(); ++i)
            MemDelete(m_sources[i]);
        m_sources.Free();
    }
    // An id past the end of the array answers null, the same as an id inside it without a record.
    CAvClientCharSource* SourceOf(uint32_t agentId) const {
        return agentId < m_sources.Count() ? m_sources[agentId] : nullptr;
    }
    // Counts the sources that answer true, each adding 1. Null entries are ids without a character
    // and add nothing.
    unsigned GuildEmblemChanged(const Guid& guild, bool gone) {
        unsigned views = 0;
        for (CAvClientCharSource* source : m_sources)
            views += source && source->OnGuildEmblemChanged(guild, gone);
        return views;
    }

    // ---- CharClient::IContextNotify ----
    void OnCharacterFinalized(CCharacter* character) override {
        ASSERTMSG(character, "character");
        const uint32_t agentId = character->GetAgentId();
        if (SourceOf(agentId))
            return;
        // The id decides how far the array grows, so it is checked against the limit before the
        // growth below.
        DATA_CHECK_VOID(agentId < AGENT_ID_COUNT, "character view: agent id %u past %u", agentId, AGENT_ID_COUNT);
        if (agentId >= m_sources.Count()) {
            const unsigned old = m_sources.Count();
            // The array grows just far enough to index this id, and the new entries are nulled
            // because SourceOf reads null as no record. With 10 entries and id 25 the count
            // becomes 26 and entries 10 to 25 are cleared.
            m_sources.SetCount(agentId + 1);
            for (unsigned i = old; i <= agentId; ++i)
                m_sources[i] = nullptr;
        }
        CAvClientCharSource* source = MemNew<CAvClientCharSource>(MemCategoryGetAgentView(), character);
        // Stored before the context is told, so that SourceOf already finds the record if the
        // announcement leads back here.
        m_sources[agentId] = source;
        AgentViewContextGet()->OnCharacterAdded(source);
        // The source began listening in its constructor, but items worn before that raise no
        // event. They are handed over here, once the context has had its chance to make the view.
        source->SyncEquipment();
    }
    void OnCharacterRemoved(CCharacter* character) override {
        ASSERTMSG(character, "character");
        CAvClientCharSource* source = SourceOf(character->GetAgentId());
        if (!source)
            return;
        // The context hears of the removal while the record is still alive. The entry is then
        // cleared before the delete, so no lookup can return a deleted record.
        AgentViewContextGet()->OnCharacterRemoved(source);
        m_sources[character->GetAgentId()] = nullptr;
        MemDelete(source);
    }
    // The server's presentation switch (message 431): while the character
    // is only wanted for preloading it has no view.
    void OnCharacterPreloadWantedChanged(CCharacter* character, bool wanted) override {
        CAvClientCharSource* source = SourceOf(character->GetAgentId());
        if (!source)
            return;
        // The record and its listeners stay through the switch; only the presentation changes.
        // When it comes back on, the equipment is sent again, since changes made while there was
        // no view were not passed on.
        AgentViewContextGet()->OnCharacterPresentationSwitched(source, wanted ? 1 : 0);
        if (!wanted)
            source->SyncEquipment();
    }
    void OnControlledCharacterChanged(CCharacter* previous) override {
        (void)previous;
        CCharacter* controlled = m_context ? m_context->GetControlledCharacter() : nullptr;
        // The context gets null when no character is controlled, when the link is disconnected, or
        // when the controlled character has no record yet.
        AgentViewContextGet()->OnControlledCharacterChanged(controlled ? SourceOf(controlled->GetAgentId()) : nullptr);
    }

private:
    CharClient::CContext* m_context = nullptr;
    // Indexed directly by agent id, with null for ids without a character. The link owns the
    // records: they are deleted in OnCharacterRemoved or Release.
    TArray<CAvClientCharSource*> m_sources{64};
};

CCharClientLink s_link;

}  // namespace

// Only the pointer is kept, so the content object must outlive its installation. Views that
// already show something are not refreshed by the change.
void AvSetCharContent(IAvCharContent* content) { s_content = content ? content : &s_neutralContent; }

IAvCharContent* AvCharContent() { return s_content; }

void AvCharClientConnect() { s_link.Connect(); }

void AvCharClientDisconnect() { s_link.Disconnect(); }

void AvCharClientRelease() { s_link.Release(); }

unsigned AvCharClientGuildEmblemChanged(const Guid& guild) { return s_link.GuildEmblemChanged(guild, false); }

unsigned AvCharClientGuildGone(const Guid& guild) { return s_link.GuildEmblemChanged(guild, true); }

// The combatant is used at once and so must exist when the character is announced. Inventory, core
// stats and skill bar may still be missing; OnInventoryReady, OnCoreStatsReady and
// OnSkillbarAnnounced pick them up later.
CAvClientCharSource::CAvClientCharSource(CCharacter* character) : m_character(character) {
    m_character->AddNotify(this);
    m_combatant = m_character->GetCombatant();
    m_combatant->AddCombatantNotify(this);
    ListenToInventory();
    ListenToCoreStats();
    ListenToSkillbar();
    m_player = m_character->GetPlayer();
    if (m_player)
        m_player->AddNotify(this);
}

// A part that went away earlier had its pointer nulled in its own callback, so only parts still
// being listened to are unregistered here. The character itself must still be alive.
CAvClientCharSource::~CAvClientCharSource() {
    if (m_player)
        m_player->RemoveNotify(this);
    if (m_skillbar)
        m_skillbar->RemoveNotify(this);
    if (m_coreStats)
        m_coreStats->UnregisterNotify(this);
    if (m_inventory)
        m_inventory->UnregisterNotify(this, INVENTORY_LISTENER);
    if (m_combatant)
        m_combatant->RemoveCombatantNotify(this);
    m_character->RemoveNotify(this);
}

IAgent* CAvClientCharSource::GetAgent() {
    CAgent* agent = m_character->GetAgent();
    return agent ? agent->GetOuter() : nullptr;
}

CAgentChar* CAvClientCharSource::GetAgentChar() {
    CAgent* agent = m_character->GetAgent();
    return agent ? agent->AsChar() : nullptr;
}

const char16_t* CAvClientCharSource::GetName() {
    const char16_t* name = m_character->GetName();
    return name ? name : u"";
}

uint32_t CAvClientCharSource::GetRelation() {
    CharClient::CContext* context = CharClientContext();
    return context ? context->GetCharacterRelation(m_character) : 0;
}

// Other character flags are masked out, so the view sees the ranking bits alone.
uint32_t CAvClientCharSource::GetRankFlags() { return m_character->GetFlags() & RANK_FLAGS; }

uint32_t CAvClientCharSource::GetRace() {
    const CharClient::CCoreStats* stats = m_character->GetCoreStats();
    return stats ? stats->GetRace() : 0;
}

const uint8_t* CAvClientCharSource::GetAppearanceData() {
    const CharClient::CCoreStats* stats = m_character->GetCoreStats();
    return stats ? stats->GetAppearanceData() : nullptr;
}

// Reads the player from the character on each call, not from m_player. A character without a
// player answers the zero Guid.
Guid CAvClientCharSource::GetEmblemGuild() {
    const CharClient::CPlayer* player = m_character->GetPlayer();
    return player ? *player->GetSecondId() : Guid{};
}

void CAvClientCharSource::OnSecondIdChanged(CharClient::CPlayer* player, const Guid&) {
    // The unnamed argument is the old id; the new one is read from the player.
    if (CAvCharacter* view = View(m_character))
        view->GetModelComponent().SetEmblemGuild(*player->GetSecondId());
}

bool CAvClientCharSource::OnGuildEmblemChanged(const Guid& guild, bool gone) {
    // The guild is compared byte for byte with the player's second id, so characters without a
    // player never match.
    if (!m_player || std::memcmp(m_player->GetSecondId(), &guild, sizeof guild) != 0)
        return false;
    CAvCharacter* view = View(m_character);
    if (view)
        view->GetModelComponent().SetEmblemGuild(gone ? Guid{} : guild);
    // A matching character whose presentation is off answers false, and is therefore not counted
    // by GuildEmblemChanged.
    return view != nullptr;
}

void CAvClientCharSource::OnPlayerDeleted(CharClient::CPlayer* player) {
    if (player != m_player)
        return;
    // Unregistered here while the player can still be called; the null pointer then keeps the
    // destructor from touching it again.
    player->RemoveNotify(this);
    m_player = nullptr;
}

uint32_t CAvClientCharSource::GetSex() {
    const CharClient::CCoreStats* stats = m_character->GetCoreStats();
    return stats ? stats->GetSex() : 0;
}

uint32_t CAvClientCharSource::GetProfession() {
    const CharClient::CCoreStats* stats = m_character->GetCoreStats();
    return stats ? stats->GetProfession() : 0;
}

float CAvClientCharSource::GetScale() { return m_character->GetScale(); }

const char16_t* CAvClientCharSource::GetSpeciesModelFile() {
    // Only monsters have a species model; for others the content is not asked.
    return m_character->IsMonster() ? s_content->GetSpeciesModelFile(m_character->GetSpeciesId()) : nullptr;
}

bool CAvClientCharSource::GetSpeciesComposite(Token64* race, Token64* variant) {
    // For a character that is no monster the answer is false and both outputs are left unwritten.
    return m_character->IsMonster() && s_content->GetSpeciesComposite(m_character->GetSpeciesId(), race, variant);
}

// Looked up on each call and not kept, because the view can come and go while this record lives.
// The assert catches an event delivered for another character.
CAvCharacter* CAvClientCharSource::View(const CCharacter* character) const {
    ASSERTMSG(character == m_character, "character == m_character");
    CAgent* agent = m_character->GetAgent();
    return agent ? AvCharacterFromAgent(agent->GetOuter()) : nullptr;
}

// Keeps the inventory it already has, so repeated calls do not register twice. A new one is taken
// only after OnInventoryDestroyed has nulled the pointer.
void CAvClientCharSource::ListenToInventory() {
    if (m_inventory)
        return;
    m_inventory = m_character->GetInventory();
    if (m_inventory)
        m_inventory->RegisterNotify(this, INVENTORY_LISTENER);
}

// Same rule as for the inventory: new core stats are taken only after OnCoreStatsUnreport has
// dropped the old ones.
void CAvClientCharSource::ListenToCoreStats() {
    if (m_coreStats)
        return;
    m_coreStats = m_character->GetCoreStats();
    if (m_coreStats)
        m_coreStats->RegisterNotify(this);
}

void CAvClientCharSource::FillSlot(CAvCharacter* view, uint32_t equipSlot) {
    // The slot indexes m_items and m_lastItem, so slots the view does not have are ignored.
    if (equipSlot >= AV_EQUIP_SLOTS)
        return;
    const CharClient::CInvItem* item = m_inventory ? m_inventory->GetEquippedItem(equipSlot) : nullptr;
    const AvItemDef* def = item ? s_content->GetItemDef(item->GetDef()) : nullptr;
    // An item the content does not describe shows nothing: the slot is empty
    // for the view.
    if (!def) {
        // m_lastItem is left alone here, so the slot's next item still gets a different address
        // from the last one shown.
        view->OnEquipmentChanged(equipSlot, nullptr);
        return;
    }
    // Flips between the slot's two records. m_lastItem starts at 0, so the first item goes to
    // m_items[1], the second to m_items[0], the third to m_items[1] again.
    const uint8_t next = m_lastItem[equipSlot] ^ 1;
    m_lastItem[equipSlot] = next;
    AvItem& record = m_items[next][equipSlot];
    // Cleared first, because GetItemDyes leaves channels the item does not name untouched and they
    // would otherwise keep the dyes of an older item.
    record = AvItem{};
    record.def = def;
    s_content->GetItemDyes(item, record.dyes);
    view->OnEquipmentChanged(equipSlot, &record);
}

void CAvClientCharSource::FillWeaponSet(CAvCharacter* view) {
    if (!m_inventory)
        return;
    // The inventory gives the number of the active set; the view wants the equipment slots of its
    // main hand and off hand.
    const uint32_t set = m_inventory->GetActiveWeaponSet();
    view->OnWeaponSlotsChanged(ConstCharWeaponSetMainhandSlot(set), ConstCharWeaponSetOffhandSlot(set));
}

void CAvClientCharSource::SyncEquipment() {
    CAvCharacter* view = View(m_character);
    if (!view || !m_inventory)
        return;
    // Empty slots are skipped, not reported as cleared. Each filled slot goes to its other record,
    // so a repeated sync hands the view a new address even for the same item.
    for (uint32_t slot = 0; slot < AV_EQUIP_SLOTS; ++slot)
        if (m_inventory->GetEquippedItem(slot))
            FillSlot(view, slot);
    // Comes last, so the weapons are in their slots before the view is told which ones are active.
    FillWeaponSet(view);
}

// ---- CharClient::ICharacterNotify ----

void CAvClientCharSource::OnControlledChanged(CCharacter* character, bool on) {
    // The bar is listened to before the view preloads what is on it, and
    // after the view has let it go.
    if (on)
        ListenToSkillbar();
    if (CAvCharacter* view = View(character))
        view->SetControlled(on);
    // ListenToSkillbar asks the character and not the argument, so the character must already
    // count as not controlled here for the bar to be dropped.
    if (!on)
        ListenToSkillbar();
}

// Brings m_skillbar in line with the character's present state: its bar while it is controlled,
// otherwise null. It can be called at any time, since an unchanged bar returns early.
void CAvClientCharSource::ListenToSkillbar() {
    CharClient::CSkillbar* bar = m_character->IsControlled() ? m_character->GetSkillbar() : nullptr;
    if (bar == m_skillbar)
        return;
    if (m_skillbar)
        m_skillbar->RemoveNotify(this);
    // A bar that refuses the listener is not kept, so a later call tries it again.
    m_skillbar = bar && bar->AddNotify(this) ? bar : nullptr;
}

// Answers only from the bar being listened to; without one, each slot is empty.
const AvCharSkillDef* CAvClientCharSource::GetSkillBarSkill(uint32_t slot) {
    const void* record = m_skillbar ? m_skillbar->GetSlotSkillDef(slot) : nullptr;
    return record ? s_content->GetSkillDef(record) : nullptr;
}

void CAvClientCharSource::OnSkillbarAnnounced(CCharacter* character) {
    if (m_skillbar || !m_character->IsControlled())
        return;
    // A bar that comes after control: the preload made without it (which
    // loaded no skill of a bar) is redone over what the bar already holds.
    CAvCharacter* view = View(character);
    if (view)
        view->GetGear().Effects().UnloadSkillBarEffects();
    // Placed between unload and preload: the unload still sees no bar, as the earlier preload did,
    // and the new preload can read the slots through GetSkillBarSkill.
    ListenToSkillbar();
    if (view)
        view->GetGear().Effects().PreloadSkillBarEffects();
}

void CAvClientCharSource::OnSlotSkillChanged(CCharacter* character, uint32_t slot, const void* oldSkill) {
    // The old skill is passed along because the bar may no longer tell it; null means the slot had
    // none, or none the content describes.
    if (CAvCharacter* view = View(character))
        view->GetGear().Effects().OnSkillBarSlotChanged(slot, oldSkill ? s_content->GetSkillDef(oldSkill) : nullptr);
}

void CAvClientCharSource::OnSlot18SkillChanged(CCharacter* character, const void* skill, const void* oldSkill) {
    (void)skill;
    // This slot has an event of its own. It is the last index of the bar and is handled like the
    // others.
    OnSlotSkillChanged(character, CharClient::CHAR_SKILLBAR_SLOTS - 1, oldSkill);
}

void CAvClientCharSource::OnSkillbarDestroyed(CCharacter* character) {
    // The bar still answers while it goes: its skills are let go first.
    if (CAvCharacter* view = View(character))
        view->GetGear().Effects().UnloadSkillBarEffects();
    if (m_skillbar)
        m_skillbar->RemoveNotify(this);
    // With the pointer nulled, a later bar differs from it and ListenToSkillbar takes it up.
    m_skillbar = nullptr;
}

void CAvClientCharSource::OnDied(CCharacter* character, uint32_t previousLifeState) {
    (void)previousLifeState;
    // The character keeps no death flags or damage kind: the plain death.
    if (CAvCharacter* view = View(character))
        view->OnDeath(0, 0);
}

void CAvClientCharSource::OnDowned(CCharacter* character, uint32_t previousLifeState) {
    (void)previousLifeState;
    if (CAvCharacter* view = View(character))
        view->OnDowned(0);
}

void CAvClientCharSource::OnRevived(CCharacter* character, uint32_t previousLifeState, uint8_t) {
    if (CAvCharacter* view = View(character))
        view->OnRevive(previousLifeState);
}

void CAvClientCharSource::OnEmote(CCharacter* character, uint32_t emoteId, uint32_t targetAgentId, uint32_t value) {
    (void)targetAgentId;
    if (CAvCharacter* view = View(character))
        view->OnEmote(emoteId, value);
}

void CAvClientCharSource::OnCharacterEvent14(CCharacter* character, float amount, float extra, const void* skill,
                                             int32_t, int32_t, CAgent* source, uint8_t damageType,
                                             uint16_t hitFlags) {
    if (CAvCharacter* view = View(character))
        view->OnHit(amount, extra, skill ? s_content->GetSkillDef(skill) : nullptr, source ? source->GetAgentId() : 0,
                    damageType, hitFlags);
}

void CAvClientCharSource::OnState40Changed(CCharacter* character, uint32_t bits) {
    if (CAvCharacter* view = View(character))
        view->OnWeaponStateChanged(bits);
}

void CAvClientCharSource::OnScaleChanged(CCharacter* character, float scale) {
    if (CAvCharacter* view = View(character))
        view->OnScaleChanged(scale);
}

void CAvClientCharSource::OnCharacterEvent4(CCharacter* character, uint32_t agentId, uint32_t value) {
    (void)agentId, (void)value;
    if (CAvCharacter* view = View(character))
        view->OnBlowout();
}

void CAvClientCharSource::OnCharacterEvent5(CCharacter* character) {
    if (CAvCharacter* view = View(character))
        view->OnBlowoutEnd();
}

void CAvClientCharSource::OnCharacterEvent6(CCharacter* character) {
    if (CAvCharacter* view = View(character))
        view->OnBlowoutRecover();
}

void CAvClientCharSource::OnCharacterEvent56(CCharacter* character, uint32_t agentId, uint32_t value) {
    // The value travels unsigned but is read as signed before it becomes a float: 0xFFFFFFFF gives
    // -1, not about 4.29 billion.
    if (CAvCharacter* view = View(character))
        view->OnKnockback(agentId, static_cast<float>(static_cast<int32_t>(value)));
}

void CAvClientCharSource::OnCharacterEvent59(CCharacter* character, uint32_t agentId, uint32_t value) {
    // Any value other than 0 counts as true.
    if (CAvCharacter* view = View(character))
        view->OnKnockdown(agentId, value != 0);
}

void CAvClientCharSource::OnCharacterEvent60(CCharacter* character) {
    if (CAvCharacter* view = View(character))
        view->OnKnockdownEnd();
}

void CAvClientCharSource::OnCharacterEvent61(CCharacter* character) {
    if (CAvCharacter* view = View(character))
        view->OnKnockdownRecover();
}

void CAvClientCharSource::OnCharacterEvent73(CCharacter* character, uint32_t direction) {
    if (CAvCharacter* view = View(character))
        view->OnEvade(direction);
}

void CAvClientCharSource::OnCharacterEvent125(CCharacter* character, uint32_t targetAgent, uint32_t mode) {
    if (CAvCharacter* view = View(character))
        view->OnStun(mode, targetAgent);
}

void CAvClientCharSource::OnCharacterEvent126(CCharacter* character, uint32_t mode) {
    if (CAvCharacter* view = View(character))
        view->OnStunEnd(mode);
}

void CAvClientCharSource::OnInventoryReady(CCharacter* character) {
    (void)View(character);
    // Items may have been put on before the listener was registered, so the whole equipment is
    // sent after it.
    ListenToInventory();
    SyncEquipment();
}

void CAvClientCharSource::OnCoreStatsReady(CCharacter* character) {
    CAvCharacter* view = View(character);
    ListenToCoreStats();
    if (view)
        view->OnCoreStatsChanged();
}

// ---- CharClient::ICoreStatsNotify ----

void CAvClientCharSource::OnAppearanceChanged(CCharacter* character, const uint8_t* previous) {
    (void)previous;
    if (CAvCharacter* view = View(character))
        view->OnCoreStatsChanged();
}

void CAvClientCharSource::OnCoreStatsUnreport(CCharacter* character) {
    // The server may withdraw the core stats while the view shows the
    // character: the view keeps what it built from them.
    (void)DATA_CHECK_OK(false, "character view %u: core stats withdrawn", character->GetAgentId());
    // Unregistering and nulling lets ListenToCoreStats accept new core stats at the next
    // OnCoreStatsReady, and leaves the destructor nothing to undo.
    m_coreStats->UnregisterNotify(this);
    m_coreStats = nullptr;
}

// ---- CombatClient::ICombatantNotify ----

void CAvClientCharSource::OnBuffAdded(CombatClient::ICombatant* combatant, const CombatClient::BuffData& data) {
    (void)combatant;
    AvBuff buff;
    // The content decides first whether the buff shows at all; with the neutral content none does.
    if (!s_content->GetBuff(data, &buff))
        return;
    if (CAvCharacter* view = View(m_character))
        view->OnBuffAdded(buff);
}

void CAvClientCharSource::OnBuffRemoved(CombatClient::ICombatant* combatant, const CombatClient::BuffData& data) {
    (void)combatant;
    AvBuff buff;
    // The buff is translated again from the removal's own data, so the content should answer for
    // it as it did when the buff was added.
    if (!s_content->GetBuff(data, &buff))
        return;
    if (CAvCharacter* view = View(m_character))
        view->OnBuffRemoved(buff);
}

void CAvClientCharSource::OnCombatantDestroyed(CombatClient::ICombatant* combatant) {
    // The combatant is fetched only in the constructor, so from here on this record receives no
    // more buff events.
    combatant->RemoveCombatantNotify(this);
    m_combatant = nullptr;
}

// ---- CharClient::IInventoryNotify ----

void CAvClientCharSource::OnItemEquipped(CCharacter* character, uint32_t equipSlot) {
    if (CAvCharacter* view = View(character))
        FillSlot(view, equipSlot);
}

void CAvClientCharSource::OnItemUnequipped(CCharacter* character, CharClient::CInvItem* item, uint32_t equipSlot) {
    (void)item;
    CAvCharacter* view = View(character);
    if (!view || equipSlot >= AV_EQUIP_SLOTS)
        return;
    // The slot's record keeps its contents and m_lastItem its value; the next item takes the other
    // record.
    view->OnEquipmentChanged(equipSlot, nullptr);
}

void CAvClientCharSource::OnItemColorsChanged(CCharacter* character, uint32_t itemId) {
    CAvCharacter* view = View(character);
    if (!view || !m_inventory)
        return;
    // The event names the item and not its slot, so the worn items are searched by id, and the
    // first match ends the search.
    for (uint32_t slot = 0; slot < AV_EQUIP_SLOTS; ++slot) {
        const CharClient::CInvItem* item = m_inventory->GetEquippedItem(slot);
        if (!item || item->GetId() != itemId)
            continue;
        // The worn record takes the new colours in place: the item is the
        // same, only its dyes changed.
        AvItem& record = m_items[m_lastItem[slot]][slot];
        if (!record.def)
            return;
        // A channel the item no longer dyes goes back to neutral.
        for (CompositeColor& dye : record.dyes)
            dye = COMPOSITE_COLOR_NEUTRAL;
        // Writes only the channels the item dyes, which is why all were reset above. If channels 0
        // and 1 were dyed and now only 0 is, channel 1 ends up neutral.
        s_content->GetItemDyes(item, record.dyes);
        // The record's address has not changed, so the view would not see a new item; the colour
        // change has a call of its own.
        view->OnEquipmentColorsChanged(slot, &record);
        return;
    }
}

void CAvClientCharSource::OnActiveWeaponSetChanged(CCharacter* character, uint32_t oldMainSlot, uint32_t oldOffSlot) {
    (void)oldMainSlot, (void)oldOffSlot;
    if (CAvCharacter* view = View(character))
        FillWeaponSet(view);
}

void CAvClientCharSource::OnInventoryDestroyed(CCharacter* character) {
    CAvCharacter* view = View(character);
    if (m_inventory)
        m_inventory->UnregisterNotify(this, INVENTORY_LISTENER);
    // Cleared even when there is no view, so that OnInventoryReady can listen to a new inventory.
    m_inventory = nullptr;
    if (!view)
        return;
    // Clears every slot, worn or not, since the inventory can no longer be asked what was in them.
    for (uint32_t slot = 0; slot < AV_EQUIP_SLOTS; ++slot)
        view->OnEquipmentChanged(slot, nullptr);
}

}  // namespace AgentView
