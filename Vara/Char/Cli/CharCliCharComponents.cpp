// The character's components: core stats, endurance, health, inventory and
// the death-penalty state, their creation and destruction from server
// messages, and what the components ask of their character.

#include <cmath>
#include <cstring>
#include <utility>

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Agent/AgTimer.h"
#include "Vara/Char/CharCommon.h"
#include "Vara/Char/CharVip.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Char/Cli/CharCliAccount.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContent.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliKennel.h"
#include "Vara/Char/Cli/CharCliMsgFeature.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliRequest.h"
#include "Vara/Char/Cli/CharCliWardrobe.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentConfig.h"
#include "Vara/Content/ContentSchema.h"

namespace CharClient {

namespace {

// Configuration entries the components read.
constexpr uint32_t CONFIG_ENDURANCE_SEGMENT = 166;
constexpr uint32_t CONFIG_DECAY_DELAY = 274;
constexpr uint32_t CONFIG_DECAY_BASE = 275;
// Rows of ten VIP account storage slots.
constexpr uint32_t VIP_STORAGE_ROWS = 4;

// Set once by the host through CharCliSetItemContext and not deleted here. While it is null,
// CreateInventory fails.
IItemContext* s_itemContext = nullptr;
// Optional. Without a query, the configuration keeps its default quick slot count.
QuickslotCountQuery s_quickslotCount = nullptr;
const IItemCollections* s_itemCollections = nullptr;

// The components' requests leave on the game connection's queue.
class CGameRequestSender final : public IRequestSender {
public:
    void SendRecord(const void* record, uint32_t bytes) override { CharRequestSendRecord(record, bytes); }
};
// The sender has no state, so one static instance serves the core stats and inventories of all
// characters, which are given its address.
CGameRequestSender s_requestSender;

// The record of the largest bonus experience, a number record, by its Guid
// (these bytes in memory order).
constexpr uint8_t MAX_BONUS_EXPERIENCE_GUID[16] = {0x04, 0x59, 0x45, 0x36, 0x20, 0x3a, 0xa0, 0x40,
                                                   0xae, 0xe2, 0x0b, 0x3c, 0x7f, 0xfa, 0x29, 0x64};

// The content's largest bonus experience; false (logged) when the record is
// missing or not a finite number that is not negative.
bool ReadMaxBonusExperience(float* value) {
    const Content::CContext* content = ContentContext();
    if (!content)
        return false;
    Guid guid;
    // The bytes are copied rather than cast, so the array needs no Guid alignment. The Guid must
    // have the same 16-byte layout.
    std::memcpy(&guid, MAX_BONUS_EXPERIENCE_GUID, sizeof guid);
    const void* config = content->FindByGuid(guid);
    // The type is tested before the value word is read, because that word is taken as a float
    // below and would be nonsense in a record of another type. The null test must stay first.
    DATA_CHECK(config && CharCliContentWord(config, ContentSchema::RECORD_TYPE) == Content::CONTENT_TYPE_NUMBER, false,
               "core stats: %s", "config && config->GetType() == Content::CONTENT_TYPE_NUMBER");
    const uint32_t bits = CharCliContentWord(config, ContentSchema::VALUE_RECORD_VALUE);
    // The word holds the float's bit pattern, so it is copied, not converted: 0x42C80000 gives
    // 100.0, where a numeric conversion would give over a billion.
    float number;
    std::memcpy(&number, &bits, sizeof number);
    DATA_CHECK(std::isfinite(number) && number >= 0.0f, false, "core stats: largest bonus experience %f",
               static_cast<double>(number));
    *value = number;
    return true;
}

}  // namespace

// A new query takes effect when the configuration is next read, that is, at the next creation of a
// component. It does not refresh a configuration a character already holds.
void CharCliSetQuickslotCountQuery(QuickslotCountQuery query) { s_quickslotCount = query; }

// Starts from the defaults of CComponentConfig and replaces an entry only where its source has
// one, so missing content still gives a usable configuration. The storage spending switch is the
// exception: it is overwritten every time.
CComponentConfig CharCliReadComponentConfig() {
    CComponentConfig config;
    // The count is checked only after the query has succeeded. One above CHAR_QUICKSLOTS_MAX is
    // logged and dropped, not cut down to the maximum, so the default stays.
    if (uint32_t count = 0; s_quickslotCount && s_quickslotCount(&count) &&
                            DATA_CHECK_OK(count <= CHAR_QUICKSLOTS_MAX, "character components: %u quick slots", count))
        config.quickslotCount = count;
    if (ContentConfigGetValue(CONFIG_ENDURANCE_SEGMENT))
        config.enduranceSegment = ContentConfigGetInteger(CONFIG_ENDURANCE_SEGMENT);
    if (ContentConfigGetValue(CONFIG_DECAY_DELAY))
        config.decayDelaySeconds = ContentConfigGetNumber(CONFIG_DECAY_DELAY);
    if (ContentConfigGetValue(CONFIG_DECAY_BASE))
        config.decayBase = ContentConfigGetNumber(CONFIG_DECAY_BASE);
    // The result can be ignored because the function writes its output only on success; after a
    // failure the default is still in place.
    ReadMaxBonusExperience(&config.maxBonusExperience);
    config.spendFromStorageEnabled = CharWorld().GetServerValue(SPEND_FROM_STORAGE_VALUE) != 0;
    return config;
}

// An inventory is handed this pointer when it is created, so set it before the first
// CreateInventory. Setting another one later does not change what existing inventories were given.
void CharCliSetItemContext(IItemContext* items) { s_itemContext = items; }
IItemContext* CharCliGetItemContext() { return s_itemContext; }

void CharCliSetItemCollections(const IItemCollections* collections) { s_itemCollections = collections; }

// ---- Owner seam ----

uint32_t CCharacter::COwner::QueryCollectionSlot(const CInvItem* item) const {
    // Zero stands for every way of having no answer: no collections set, no player, or an item
    // definition that belongs to no collection.
    CPlayer* player = m_character->GetPlayer();
    if (!s_itemCollections || !player)
        return 0;
    uint32_t entrySlot = 0;
    // The lookup also fills entrySlot, which QuerySlot needs to tell which place in the collection
    // is meant.
    const void* collection = s_itemCollections->FindCollection(item->GetDef(), &entrySlot);
    return collection ? s_itemCollections->QuerySlot(*player, collection, entrySlot, item) : 0;
}

uint32_t CCharacter::COwner::GetLevel() const {
    // Components can be created in any order, so endurance, health or the inventory may ask before
    // there are core stats. They then get level 1, and profession 0 below.
    return m_character->m_coreStats ? m_character->m_coreStats->GetLevel(false) : 1;
}

uint32_t CCharacter::COwner::GetProfession() const {
    return m_character->m_coreStats ? m_character->m_coreStats->GetProfession() : 0;
}

uint32_t CCharacter::COwner::GetStorageTabCount() const {
    const CPlayer* player = m_character->GetPlayer();
    // Without a player there is still one storage tab, while the shared slots below fall back to
    // none.
    return player ? player->GetAccountMgr().GetStorageTabCount() : 1;
}

uint32_t CCharacter::COwner::GetAccountSharedSlotCount() const {
    const CPlayer* player = m_character->GetPlayer();
    return player ? player->GetAccountMgr().GetAccountSharedSlots() : 0;
}

bool CCharacter::COwner::IsVipActive() const {
    const CPlayer* player = m_character->GetPlayer();
    return player && player->GetAccountMgr().IsVipCountdownRunning();
}

// The content's VIP tables may list more steps than the inventory has
// places for: the rows stop at four (account slots 30 to 69), the bags at two.
uint32_t CCharacter::COwner::GetUnlockedVipRows() const {
    const CPlayer* player = m_character->GetPlayer();
    // No player counts as zero rows. A table that grants six rows is cut to four, which at ten
    // slots each gives the 40 slots from 30 to 69.
    const uint32_t rows = player ? VipGetStorageRowCount(player->GetAccountMgr().GetVipLevel()) : 0;
    return rows < VIP_STORAGE_ROWS ? rows : VIP_STORAGE_ROWS;
}

uint32_t CCharacter::COwner::GetUnlockedVipBagSlots() const {
    const CPlayer* player = m_character->GetPlayer();
    const uint32_t bags = player ? VipGetBagSlotCount(player->GetAccountMgr().GetVipLevel()) : 0;
    return bags < CHAR_INVENTORY_VIP_BAG_COUNT ? bags : CHAR_INVENTORY_VIP_BAG_COUNT;
}

bool CCharacter::COwner::IsMapNonDefaultMode() const { return CharWorld().IsCurrentMapNonDefaultMode(); }

// Both arguments are totals, before and after the change, not the amount gained. A loss or an
// unchanged total is not logged.
void CCharacter::COwner::OnExperienceChanged(uint32_t previous, uint32_t experience, uint32_t bonusPart) {
    // Only the gains of the controlled character reach the combat log.
    if (m_character->IsControlled() && experience > previous)
        CharClientContext()->GetCombatLog().LogGain(m_character->GetAgent(), previous, experience, bonusPart);
}

// These are two separate clocks, so a time difference makes sense only between two readings of the
// same one.
uint32_t CCharacter::COwner::GetTimeMs() const { return TimeGetMs(); }
uint32_t CCharacter::COwner::GetAgentWorldTimeMs() const { return AgentWorldGetTime(); }

// ---- Creation and destruction ----

CCoreStats* CCharacter::CreateCoreStats() {
    // A second creation is refused with null and leaves the existing stats alone. CreateInventory
    // differs: it hands back the inventory it already has.
    DATA_CHECK(!m_coreStats, nullptr, "character %u: %s", m_agentId, "!m_coreStats");
    // The character holds one configuration for its components, and each creation overwrites it
    // with a new reading before the component is built.
    m_componentConfig = CharCliReadComponentConfig();
    m_coreStats = MemNew<CCoreStats>(MemCategoryGetCharClient(), &m_owner, &s_requestSender);
    // The owner's trait points follow the level of its own character.
    if (CPlayer* player = GetPlayer(); player && player->GetCharOwned() == this)
        player->GetTraitMgr().RegisterCoreStats(m_coreStats);
    return m_coreStats;
}

bool CCharacter::DestroyCoreStats() {
    DATA_CHECK(m_coreStats, false, "character %u: %s", m_agentId, "m_coreStats");
    // The member is cleared before the destructor runs. Whatever asks the owner for the level
    // meanwhile finds null and gets 1, instead of reading stats that are half destroyed.
    MemDelete(std::exchange(m_coreStats, nullptr));
    return true;
}

CEndurance* CCharacter::CreateEndurance(uint32_t points, uint32_t maximum, uint32_t effectiveMaximum) {
    DATA_CHECK(!m_endurance, nullptr, "character %u: %s", m_agentId, "!m_endurance");
    m_componentConfig = CharCliReadComponentConfig();
    m_endurance = MemNew<CEndurance>(MemCategoryGetCharClient(), &m_owner, points, maximum, effectiveMaximum);
    return m_endurance;
}

bool CCharacter::DestroyEndurance() {
    DATA_CHECK(m_endurance, false, "character %u: %s", m_agentId, "m_endurance");
    MemDelete(std::exchange(m_endurance, nullptr));
    return true;
}

bool CCharacter::CreateOrUpdateHealth(const HealthValues& values, uint32_t lifeState) {
    // Once health exists, only the values are passed on. The lifeState argument is neither checked
    // nor stored on this path.
    if (m_health)
        return m_health->Update(values);
    // Both checks come before any change, so refused input leaves the character without health and
    // with its earlier life state.
    DATA_CHECK(lifeState <= CHAR_LIFE_DOWNED, false, "character %u: life state %u", m_agentId, lifeState);
    DATA_CHECK(CHealth::Check(values), false, "character %u: %s", m_agentId, "health values");
    m_componentConfig = CharCliReadComponentConfig();
    m_health = MemNew<CHealth>(MemCategoryGetCharClient(), &m_owner, values);
    // Listeners run with m_health already set, but before the life state and FLAG_STATE_2 are
    // stored. Moving this call changes what they see.
    Notify(&ICharacterNotify::OnHealthCreated);
    m_lifeState = lifeState;
    // A player who first appears downed gets the flag at once. Other characters do not, and this
    // code never clears it.
    if (IsPlayer() && lifeState != CHAR_LIFE_ALIVE)
        SetFlag(FLAG_STATE_2, true);
    return true;
}

bool CCharacter::DestroyHealth() {
    DATA_CHECK(m_health, false, "character %u: %s", m_agentId, "m_health");
    MemDelete(std::exchange(m_health, nullptr));
    return true;
}

CInventory* CCharacter::CreateInventory() {
    if (m_inventory)
        return m_inventory;
    IItemContext* items = CharCliGetItemContext();
    // Fails before the configuration is read or anything is allocated, so the call can be repeated
    // once a context has been set.
    DATA_CHECK(items, nullptr, "character %u: no item context for the inventory", m_agentId);
    m_componentConfig = CharCliReadComponentConfig();
    m_inventory = MemNew<CInventory>(MemCategoryGetCharClient(), &m_owner, items, &s_requestSender);
    return m_inventory;
}

bool CCharacter::DestroyInventory() {
    DATA_CHECK(m_inventory, false, "character %u: %s", m_agentId, "m_inventory");
    // The core stats leave the inventory's listeners on its going-away
    // notification.
    MemDelete(std::exchange(m_inventory, nullptr));
    return true;
}

// Unlike the single destroy functions, this accepts components that were never created and reports
// nothing; it relies on the delete calls taking null. The core stats go before the inventory, so
// while the later components are destroyed, the owner already answers with level 1 and profession
// 0.
void CCharacter::DestroyComponents() {
    DestroySkillComponents();
    MemDelete(std::exchange(m_coreStats, nullptr));
    MemDelete(std::exchange(m_endurance, nullptr));
    MemDelete(std::exchange(m_health, nullptr));
    MemDelete(std::exchange(m_inventory, nullptr));
    MemDelete(std::exchange(m_kennel, nullptr));
    CharWardrobeMgrDestroy(std::exchange(m_wardrobeMgr, nullptr));
}

}  // namespace CharClient
