// The item context: the table of items by id, the factory of item kinds and
// of item agents, destruction, the double report and the dye lookup.

#include "Vara/World/Item/ItCliContext.h"

#include <algorithm>
#include <bit>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Time.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"

namespace ItemClient {

namespace {

using CItemSlot = TWorldContextSlot<CContext, PROP_SLOT_ITEM_CLIENT>;

ItemCliBundleCheck s_bundleCheck = nullptr;

constexpr uint32_t DYE_CONSUMABLE_TYPE = 10;
constexpr uint32_t DYE_UNLOCK_TYPE = 4;
constexpr uint32_t DEF_FLAG_HIDDEN = 0x1;

uint32_t ArenaWord(uint32_t offset) {
    const uint8_t* field = offset ? ContentArenaRange(offset, 4) : nullptr;
    return field ? BytesLoadLe32(field) : 0;
}

uint32_t RecordWord(const void* record, uint32_t at) {
    return record ? ArenaWord(ContentArenaOffsetOf(record) + at) : 0;
}

}  // namespace

CContext* ItemClientContext() { return CItemSlot::Get(); }

// ---- Item agents ----

void ItemCliSetBundleCheck(ItemCliBundleCheck check) { s_bundleCheck = check; }

CItemAgent::CItemAgent(CAgent* agent, CItem* item, uint32_t lifetimeMs)
    : m_agent(agent), m_item(item), m_lifetime(static_cast<float>(lifetimeMs) / 1000.0f) {}

CItemAgent::~CItemAgent() = default;

bool CItemAgent::IsWeaponPickupAllowed() const {
    if (!m_item || !m_item->HasDef())
        return false;
    const ItemConstDef& def = m_item->GetDef();
    if ((def.flags & ConstItem::ITEM_FLAG_NO_WEAPON_PICKUP) || def.itemType != ConstItem::ITEM_TYPE_WEAPON)
        return false;
    if (def.weaponType != 17 && def.weaponType != 18)
        return true;
    return s_bundleCheck && s_bundleCheck(m_item);
}

void CItemAgent::RegisterNotify(IItemAgentNotify* notify) {
    if (notify && !m_notifier.IsRegistered(notify))
        m_notifier.Add(notify);
}

void CItemAgent::UnregisterNotify(IItemAgentNotify* notify) { m_notifier.Remove(notify); }

void CItemAgent::OnOwner(const ItMsgGuid& owner) {
    m_owner = owner;
    m_hasOwner = true;
    m_notifier.Notify(&IItemAgentNotify::OnItemAgentOwner, &owner);
}

void CItemAgent::OnDetached() {
    m_notifier.Notify(&IItemAgentNotify::OnItemAgentRemoved);
    // The item stays with the context: the server removes it (728) or
    // another location takes it.
    if (m_item && m_item->GetItemAgent() == this) {
        m_item->ClearLocation();
        if (CContext* context = ItemClientContext())
            context->ReleaseOrphan(m_item);
    }
    MemDelete(this);
}

void CItemAgent::OnEvent(uint32_t, const AgentBehavior& behavior) {
    if (!behavior.size)
        return;
    const uint8_t* bytesIn = behavior.Data() + 1;
    const uint32_t event = behavior.Data()[0];
    const uint32_t bytes = behavior.size - 1;
    if (event == ITEM_AGENT_EVENT_BOUND) {
        if (!m_item)
            return;
        m_item->SetLocationAgent(this);
        if (CContext* context = ItemClientContext())
            context->NotifyItemAgentAdded(m_item);
        return;
    }
    if (event != ITEM_AGENT_EVENT_DATA)
        return;
    DATA_CHECK_VOID(bytes == ITEM_AGENT_DATA_BYTES, "item agent %u: data of %u bytes, not 17", m_agent->GetAgentId(),
                    bytes);
    if (bytesIn[0] != 0)
        return;
    ItMsgGuid owner;
    for (unsigned i = 0; i < sizeof owner.bytes; ++i)
        owner.bytes[i] = bytesIn[1 + i];
    OnOwner(owner);
}

// ---- The table ----

CItemTable::~CItemTable() {
    if (m_slots)
        MemFree(m_slots, __FILE__, __LINE__);
}

CItem* CItemTable::Put(CItem* item) {
    if (2 * (m_count + 1) > m_mask + 1 || !m_slots)
        Grow();
    for (uint32_t i = Home(item->GetId());; i = (i + 1) & m_mask) {
        CItem* held = m_slots[i];
        if (!held) {
            m_slots[i] = item;
            ++m_count;
            return nullptr;
        }
        if (held->GetId() == item->GetId()) {
            m_slots[i] = item;
            return held;
        }
    }
}

bool CItemTable::Remove(uint32_t id) {
    if (!m_count)
        return false;
    uint32_t i = Home(id);
    for (;; i = (i + 1) & m_mask) {
        if (!m_slots[i])
            return false;
        if (m_slots[i]->GetId() == id)
            break;
    }
    // Shifts the rest of the probe run back over the hole, so that no
    // lookup stops short at it.
    for (uint32_t j = (i + 1) & m_mask; m_slots[j]; j = (j + 1) & m_mask) {
        const uint32_t home = Home(m_slots[j]->GetId());
        // The entry at j may fill the hole at i when its home is not in (i, j].
        if (((j - home) & m_mask) >= ((j - i) & m_mask)) {
            m_slots[i] = m_slots[j];
            i = j;
        }
    }
    m_slots[i] = nullptr;
    --m_count;
    return true;
}

CItem* CItemTable::Any() const {
    for (uint32_t i = 0; m_count && i <= m_mask; ++i)
        if (m_slots[i])
            return m_slots[i];
    return nullptr;
}

void CItemTable::Grow() {
    CItem** const old = m_slots;
    const uint32_t oldCapacity = old ? m_mask + 1 : 0;
    const uint32_t capacity = oldCapacity ? 2 * oldCapacity : 16;
    m_slots = static_cast<CItem**>(MEM_ALLOC_ZERO(size_t{capacity} * sizeof(CItem*), WldMemCategory()));
    m_mask = capacity - 1;
    m_shift = 64 - static_cast<uint32_t>(std::countr_zero(capacity));
    m_count = 0;
    for (uint32_t i = 0; i < oldCapacity; ++i)
        if (old[i])
            (void)Put(old[i]);
    if (old)
        MemFree(old, __FILE__, __LINE__);
}

// ---- The context ----

CContext::CContext() {
    if (AgentContextGet() && !AgentGetFactory(AGENT_TYPE_ITEM))
        AgentRegisterFactory(AGENT_TYPE_ITEM, &m_factory);
}

CContext::~CContext() {
    if (AgentGetFactory(AGENT_TYPE_ITEM) == &m_factory)
        AgentUnregisterFactory(AGENT_TYPE_ITEM);
    if (CharClient::CharCliGetItemContext() == this)
        CharClient::CharCliSetItemContext(nullptr);
    // Items still here go without listener calls.
    while (CItem* item = m_items.Any()) {
        m_items.Remove(item->GetId());
        MemDelete(item);
    }
}

bool CContext::CanStack(const CItem* source, const CItem* dest) const {
    ASSERTMSG(source, "sourceItem");
    ASSERTMSG(dest, "destItem");
    if (!source || !dest || !source->GetStackable())
        return false;
    return source->GetDefRecord() && source->GetDefRecord() == dest->GetDefRecord();
}

CItemAgent* CContext::GetItemAgent(uint32_t agentId) const {
    if (!agentId)
        return nullptr;
    const CAgent* agent = AgentGet(agentId);
    if (!agent || agent->GetType() != AGENT_TYPE_ITEM)
        return nullptr;
    const CItem* item = GetItem(agent->GetOwnerValue());
    return item ? item->GetItemAgent() : nullptr;
}

CItemAgent* CContext::FindItemAgent(uint32_t agentId) const {
    if (CItemAgent* bound = GetItemAgent(agentId))
        return bound;
    const CAgent* agent = agentId ? AgentGet(agentId) : nullptr;
    if (!agent || agent->GetType() != AGENT_TYPE_ITEM)
        return nullptr;
    return dynamic_cast<CItemAgent*>(agent->GetNotify());
}


const CharClient::CInvItemDef* CContext::FindItemDef(uint32_t itemDefId) {
    if (TMemOwner<CharClient::CInvItemDef>* known = m_invDefs.Get(itemDefId))
        return known->Get();
    const void* record = ItemCliFindItemDef(itemDefId);
    ItemConstDef def;
    if (!ItemConstReadDef(record, &def))
        return nullptr;
    auto* inv = MemNew<CharClient::CInvItemDef>(WldMemCategory());
    inv->id = itemDefId;
    inv->itemType = def.itemType;
    inv->rarity = def.rarity;
    inv->itemFlags = def.flags;
    inv->value = ItemConstGetVendorValue(def);
    inv->stackable = ItemConstIsStackable(def);
    inv->twoHanded = ItemConstIsWeapon(def) && ItemConstIsTwoHandedWeapon(def.weaponType);
    inv->record = record;
    inv->toolKind = def.itemType == ConstItem::ITEM_TYPE_TOOL ? def.kindSubType : 0;
    inv->consumableKind = def.itemType == ConstItem::ITEM_TYPE_CONSUMABLE ? def.consumableType : 0;
    inv->level = def.requiredLevel;
    // The inventory keeps a bag to the slots a bag can have.
    inv->bagSize = def.bagSlots;
    // An apply request names an upgrade position (a plain component) or an
    // infusion slot (a component with slot kinds): both are the item's.
    inv->upgradeSlotMask =
        (1u << std::max(ItemConstGetUpgradeSlotCount(def), ItemConstGetInfusionSlotCount(def))) - 1;
    m_invDefs[itemDefId].Reset(inv);
    if (def.itemType == ConstItem::ITEM_TYPE_CONTAINER)
        ReadContainerWindow(inv, def);
    return inv;
}

// A container that opens in a window, with the window's record and both of
// the chest's pictures; anything less is a plain container (logged). The
// key is found by its data id once the container itself is known, so a
// container that names itself as its key ends.
void CContext::ReadContainerWindow(CharClient::CInvItemDef* inv, const ItemConstDef& def) {
    if (def.containerType != CharClient::ItemContainerType::OPEN_UI)
        return;
    if (!def.containerBaseImage || !def.containerLidImage) {
        LogPrintfA(LOG_ERROR, "item: container %u opens in a window without its pictures", inv->id);
        return;
    }
    auto* ui = MemNew<CharClient::ContainerUiDef>(WldMemCategory());
    ui->keyCount = def.containerKeyCount;
    ui->baseImage = def.containerBaseImage;
    ui->lidImage = def.containerLidImage;
    m_containerUis[inv->id].Reset(ui);
    inv->containerType = CharClient::ItemContainerType::OPEN_UI;
    inv->containerUi = ui;
    if (const uint8_t* keyId = def.containerKey ? ContentArenaRange(ContentArenaOffsetOf(def.containerKey) +
                                                                        ContentSchema::RECORD_DATA_ID, 4)
                                                : nullptr)
        ui->keyItemDef = FindItemDef(BytesLoadLe32(keyId));
}

CItem* CContext::GetOrCreateItem(uint32_t itemId, uint32_t itemDefId) {
    DATA_CHECK(itemId, nullptr, "item: itemId 0");
    const void* record = ItemCliFindItemDef(itemDefId);
    const CharClient::CInvItemDef* invDef = FindItemDef(itemDefId);
    DATA_CHECK(record && invDef, nullptr, "item %u: itemDef %u", itemId, itemDefId);
    ItemConstDef def;
    (void)ItemConstReadDef(record, &def);
    CItem* item = ItemCliMakeKind(itemId, invDef, def);
    if (!item)
        return nullptr;
    CItem* const old = m_items.Put(item);
    if (!old)
        return item;
    // The character owning the old item's inventory is the inventory's to
    // know; the line names the location instead (agent id 0).
    const uint32_t oldLocation = old->GetLocationType();
    LogPrintfA(LOG_ERROR, "Item Double Report: Id = %u; OldLocation = %u; OldItemDef = %u; NewItemDef = %u; AgentId = %u;",
               itemId, oldLocation, old->HasDef() ? RecordWord(old->GetDefRecord(), ContentSchema::RECORD_DATA_ID) : 0u,
               itemDefId, 0u);
    if (!m_doubleReportId) {
        m_doubleReportId = itemId;
        m_doubleReportTime = TimeGetMs();
    }
    // The old object stays with whatever holds it (its location owner may
    // still refer to it); with no location and no listener nothing does.
    if (oldLocation == Const::LOCATION_NONE && !old->HasListeners())
        MemDelete(old);
    return item;
}

void CContext::DestroyItem(CItem* item) {
    DATA_CHECK_VOID(item, "item: DestroyItem of none");
    const uint32_t id = item->GetId();
    // An object a double report pushed out of the table is not ours to find,
    // but it is freed all the same when its holder lets go of it.
    const bool inTable = m_items.Find(id) == item;
    if (inTable && id == m_doubleReportId) {
        LogPrintfA(LOG_ERROR, "Item Collision: Id = %u; Time In Between Junk %u; Item Location: %u; Item Name: %u;", id,
                   TimeGetMs() - m_doubleReportTime, item->GetLocationType(),
                   item->HasDef() ? RecordWord(item->GetDefRecord(), ContentSchema::RECORD_DATA_ID) : 0u);
        m_doubleReportId = 0;
    }
    m_notifier.Notify(&IContextNotify::OnItemDestroyed, item);
    if (inTable)
        m_items.Remove(id);
    item->Notify(&IItemNotify::OnItemDestroyed);
    ASSERTMSG(!item->HasListeners(), "m_notifier.IsEmpty()");
    if (CItemAgent* agent = item->GetItemAgent())
        agent->ForgetItem();
    MemDelete(item);
}

void CContext::DestroyAll() {
    // Lowest item id first, whatever the table's layout: the listeners hear
    // the removals in one order in every build.
    TArray<uint32_t> ids;
    while (m_items.Count()) {
        ids.Clear();
        m_items.ForEach([&](CItem* item) { ids.Add(item->GetId()); });
        ids.Sort();
        for (const uint32_t id : ids)
            if (CItem* item = m_items.Find(id))
                DestroyItem(item);
    }
}

void CContext::ReleaseOrphan(CItem* item) {
    if (item && GetItem(item->GetId()) != item)
        DestroyItem(item);
}

void CContext::ReleaseItem(CharClient::CInvItem* item) {
    // Every item the inventory holds came from this context.
    DestroyItem(static_cast<CItem*>(item));
}

void CContext::OnStatusMsg(uint32_t itemId, uint32_t status) {
    CItem* item = GetItem(itemId);
    if (!item)
        return;
    item->SetStatus(status);
    if (item->GetLocationType() == Const::LOCATION_NONE)
        item->Destroy();
}

IAgentNotify* CContext::MakeItemAgent(CAgent* agent) {
    DATA_CHECK(agent && agent->GetCategory() == AGENT_CATEGORY_KEYFRAMED, nullptr,
               "item agent: category is not AGENT_CATEGORY_KEYFRAMED");
    CItem* item = GetItem(agent->GetOwnerValue());
    DATA_CHECK(item, nullptr, "item agent %u: no item %u", agent->GetAgentId(), agent->GetOwnerValue());
    return MemNew<CItemAgent>(WldMemCategory(), agent, item, 0u);
}

const void* CContext::GetDyeItemDef(uint32_t dyeId) {
    using namespace ContentSchema;
    if (!m_dyeLookupBuilt) {
        m_dyeLookupBuilt = true;
        Content::CContext* content = ContentContext();
        uint32_t cursor = 0;
        while (const void* record = content->GetNext(Content::CONTENT_TYPE_ITEM, &cursor)) {
            ItemConstDef def;
            if (!ItemConstReadDef(record, &def) || (def.flags & DEF_FLAG_HIDDEN) ||
                def.itemType != ConstItem::ITEM_TYPE_CONSUMABLE || def.consumableType != DYE_CONSUMABLE_TYPE ||
                def.unlockType != DYE_UNLOCK_TYPE)
                continue;
            const uint32_t unlocked = ArenaWord(RecordWord(record, ITEM_TYPE_DATA) + CONSUMABLE_DATA_UNLOCKED);
            const uint32_t dye = unlocked ? ArenaWord(unlocked + RECORD_DATA_ID) : 0;
            if (dye)
                m_dyeLookup[dye] = RecordWord(record, RECORD_DATA_ID);
        }
    }
    const uint32_t* defId = m_dyeLookup.Get(dyeId);
    return defId ? ItemCliFindItemDef(*defId) : nullptr;
}

}  // namespace ItemClient

void ItemCliContextStartup() { ItemClient::CItemSlot::Register(); }

void ItemCliInstallForInventory() { CharClient::CharCliSetItemContext(ItemClient::ItemClientContext()); }
