// The item base: definition, flags, binding, timer, location and the
// messages every kind treats alike; the stack, uses and upgrade parts.

#include "Vara/World/Item/ItCliItem.h"

#include <cstring>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Engine/Text/TextApi.h"
#include "Services/File3/FileId.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/World/Item/ItCliContext.h"

namespace ItemClient {

namespace {

// The inventory model's notification positions (CInventory::OnItemNotify).
constexpr uint32_t INV_RELEASE = 0;
// The words after a position depend on it: INV_BINDING carries the old and the new binding,
// INV_QUANTITY the item id and the old quantity, INV_RELEASE and INV_SKIN the item id alone.
// INV_STATS, INV_UPGRADE and INV_INFUSION carry the new data id before the old one, and the last
// two add a slot.
constexpr uint32_t INV_BINDING = 2;
constexpr uint32_t INV_QUANTITY = 7;
constexpr uint32_t INV_SKIN = 8;
constexpr uint32_t INV_STATS = 10;
constexpr uint32_t INV_UPGRADE = 11;
constexpr uint32_t INV_INFUSION = 12;

// Text 49787 names an item whose definition has no name text by its
// internal name; the default look's model file.
constexpr uint32_t TEXT_UNNAMED_ITEM = 49787;
constexpr uint32_t DEFAULT_SKIN_FILE_ID = 0x01030C52;

ItemCliMailBlockQuery s_mailBlocked = nullptr;

// Reads through the arena's range lookup instead of dereferencing the record. A null record and a
// range the arena refuses both read as 0, so callers here treat 0 as "none".
uint32_t RecordWordAt(const void* record, uint32_t offset) {
    const uint8_t* field = record ? ContentArenaRange(ContentArenaOffsetOf(record) + offset, 4) : nullptr;
    return field ? BytesLoadLe32(field) : 0;
}

// A null record gives data id 0, which is how an emptied stat, upgrade or infusion slot is told to
// the inventory.
uint32_t RecordDataId(const void* record) {
    const uint8_t* field =
        record ? ContentArenaRange(ContentArenaOffsetOf(record) + ContentSchema::RECORD_DATA_ID, 4) : nullptr;
    return field ? BytesLoadLe32(field) : 0;
}

// OnLocationChanged reports moves just for the types listed here. The agent, lootable and vendor
// locations fall to the default, as would a new inventory location until it is added.
bool IsInventoryLocation(uint32_t type) {
    switch (type) {
    case Const::LOCATION_EQUIPMENT:
    case Const::LOCATION_INVENTORY:
    case Const::LOCATION_INVENTORY_ACCOUNT:
    case Const::LOCATION_INVENTORY_BAG_SLOT:
    case Const::LOCATION_INVENTORY_OVERFLOW:
    case Const::LOCATION_INVENTORY_QUICKSLOT:
    case Const::LOCATION_INVENTORY_SHARED:
        return true;
    default:
        return false;
    }
}

}  // namespace

// Null covers both id 0 and an id the content does not have. A caller that must tell them apart
// also tests the id, as Resolve does.
const void* ItemCliFindItemDef(uint32_t id) { return id ? ContentContext()->GetItemDef(id) : nullptr; }
const void* ItemCliFindStats(uint32_t id) { return id ? ContentContext()->GetItemUpgradeDef(id) : nullptr; }
const void* ItemCliFindSkin(uint32_t id) { return id ? ContentContext()->GetSkinDef(id) : nullptr; }

CItem::CItem(uint32_t id, const CharClient::CInvItemDef* invDef) : CInvItem(id, invDef, 1) {
    ASSERTMSG(id, "itemId");
}

// The timer leaves the agent world's queue with the CAgentTimer base.
CItem::~CItem() = default;

// The bound bit decides first: flags 0x2 alone are no binding, 0x4 is account and 0x6 is soul.
// Bits 0x20 and 0x40, which IsItemSoulbound and IsItemAccountBound read, play no part here.
uint32_t CItem::GetBinding() const {
    if (!(m_serverFlags & Const::SERVER_FLAG_BOUND))
        return ConstItem::BINDING_NONE;
    return (m_serverFlags & Const::SERVER_FLAG_BINDING_SOUL) ? ConstItem::BINDING_SOUL : ConstItem::BINDING_ACCOUNT;
}

uint32_t CItem::GetTimeRemaining() const { return IsQueued() ? GetRemaining() : 0; }

// With no skin at this level, GetIconFileName falls back to the definition's icon and
// SyncInventoryView hands the inventory a null skin, unless the kind overrides this.
const void* CItem::GetSkinDef() const { return nullptr; }

TextCoded CItem::GetName() const {
    using namespace ContentSchema;
    // Text id 0 leads to the internal name; an item without a definition record also reads as 0
    // and takes the same way.
    if (const uint32_t text = RecordWordAt(m_itemDef, ITEM_NAME_TEXT))
        return TextEncodeStr(text);
    // The internal name: the record's name record, then its text.
    const uint32_t nameRecord = RecordWordAt(m_itemDef, RECORD_NAME);
    const char16_t* name =
        ItemConstRecordText(nameRecord ? ContentArenaRange(nameRecord, NAME_RECORD_BYTES) : nullptr, NAME_TEXT);
    // The name has to pass validation before it is wrapped as a literal. On failure the item id is
    // logged and the caller still gets a usable text, just without the name parameter.
    if (!DATA_CHECK_OK(name && TextValidateLiteral(name), "item %u: definition without a name", GetId()))
        return TextEncodeStr(TEXT_UNNAMED_ITEM);
    return TextEncodeStrWithParams(TEXT_UNNAMED_ITEM, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(name))});
}

const char16_t* CItem::GetIconFileName() const {
    if (const char16_t* icon = ItemConstRecordText(GetSkinDef(), ContentSchema::ITEM_ICON_FILE))
        return icon;
    return m_def.iconFile;
}

bool CItem::GetSkinFileA(char16_t* fileName) const {
    FileConvertIdToPath(DEFAULT_SKIN_FILE_ID, 0, fileName);
    return true;
}

bool ItemCliSkinFile(const void* skin, bool second, char16_t* fileName) {
    const uint32_t fileId = RecordWordAt(skin, second ? ContentSchema::SKIN_FILE_B : ContentSchema::SKIN_FILE_A);
    // A null skin also reads as file id 0, so both cases leave fileName untouched.
    if (!fileId)
        return false;
    FileConvertIdToPath(fileId, 0, fileName);
    return true;
}

void ItemCliSetMailBlockQuery(ItemCliMailBlockQuery query) { s_mailBlocked = query; }

// The query runs on each call and its answer is not kept, since the block can change while the
// item does not. It is skipped for an item that is not tradable.
bool CItem::IsItemMailable(uint32_t mode) const { return IsItemTradable(mode) && !(s_mailBlocked && s_mailBlocked()); }

// An item without a stack part counts as one, while a stackable item answers 0 until its first
// quantity arrives.
uint32_t CItem::GetStackQuantity() const {
    const CStackable* stack = GetStackable();
    return stack ? stack->GetQuantity() : 1;
}

// Answers the binding the trigger would still add, not the one the item has. With flags 0x40, a
// use binding of account gives none, but a use binding of soul is still returned; with 0x20 both
// give none.
uint32_t CItem::GetBindingRequired(uint32_t trigger) const {
    if (IsItemSoulbound())
        return ConstItem::BINDING_NONE;
    uint32_t binding;
    if (trigger == Const::BINDING_TRIGGER_ON_ACQUIRE)
        binding = ItemConstGetAcquireBinding(m_def);
    else if (trigger == Const::BINDING_TRIGGER_ON_USE)
        binding = ItemConstGetUseBinding(m_def);
    else
        return ConstItem::BINDING_NONE;
    if (binding == ConstItem::BINDING_ACCOUNT && IsItemAccountBound())
        return ConstItem::BINDING_NONE;
    return binding;
}

// Soul binding is tested first, so it outweighs both an unrestricted definition and a running
// timer. A restricted definition counts as released just while the timer is queued, so the answer
// can change without any flags message.
bool CItem::IsTimerReleased() const {
    if (GetBinding() == ConstItem::BINDING_SOUL)
        return false;
    if (!IsDefRestricted())
        return true;
    return IsTimerRunning();
}

bool CItem::IsItemTradable(uint32_t mode) const {
    (void)mode;
    // Flags 0x4 (bound) or 0x8 end tradability whatever the definition says; flags 0x2 alone do
    // not, because GetBinding then answers none.
    return ItemConstIsDefTradable(m_def) && GetBinding() == ConstItem::BINDING_NONE &&
           !(m_serverFlags & Const::SERVER_FLAG_NOT_TRADABLE);
}

bool CItem::IsLevelTooLow(uint32_t characterLevel) const {
    // Reaching the level is enough: with requiredLevel 80, level 79 is too low and level 80 is
    // not.
    return characterLevel != 0 && characterLevel < m_def.requiredLevel;
}

bool CItem::IsItemStatSelectable() const {
    switch (m_def.itemType) {
    case ConstItem::ITEM_TYPE_ARMOR:
    case ConstItem::ITEM_TYPE_BACK:
    case ConstItem::ITEM_TYPE_TRINKET:
    case ConstItem::ITEM_TYPE_WEAPON:
        break;
    default:
        return false;
    }
    const CUpgradeable* upgradeable = GetUpgradeable();
    if (!upgradeable)
        return false;
    // Stats already present rule the choice out, except at rarity 7, where the definition's
    // selectableStats alone still decides.
    if (upgradeable->GetStats() && m_def.rarity != 7)
        return false;
    return m_def.selectableStats != nullptr;
}

// One untyped pointer serves agent, lootable and vendor, and the location type is the only record
// of which it holds. The cast relies on SetLocationAgent having stored a CItemAgent. Moving
// elsewhere does not clear the pointer, so read it through these getters, which test the type.
CItemAgent* CItem::GetItemAgent() const {
    return GetLocationType() == Const::LOCATION_AGENT ? static_cast<CItemAgent*>(m_otherOwner) : nullptr;
}
void* CItem::GetLootable() const { return GetLocationType() == Const::LOCATION_LOOTABLE ? m_otherOwner : nullptr; }
void* CItem::GetVendor() const { return GetLocationType() == Const::LOCATION_VENDOR ? m_otherOwner : nullptr; }

void CItem::SetLocationAgent(CItemAgent* agent) {
    DATA_CHECK_VOID(agent, "item %u: itemAgent", GetId());
    // The owner is stored before the location changes, so code that runs from SetLocation can
    // already find it through GetItemAgent. The lootable and vendor setters keep the same order.
    m_otherOwner = agent;
    SetLocation(Const::LOCATION_AGENT, nullptr, 0);
}

void CItem::SetLocationLootable(void* lootable) {
    DATA_CHECK_VOID(lootable, "item %u: lootable", GetId());
    m_otherOwner = lootable;
    SetLocation(Const::LOCATION_LOOTABLE, nullptr, 0);
}

void CItem::SetLocationVendor(void* vendor) {
    DATA_CHECK_VOID(vendor, "item %u: vendor", GetId());
    m_otherOwner = vendor;
    SetLocation(Const::LOCATION_VENDOR, nullptr, 0);
}

// The current location type decides, not oldType: a move from an agent into the inventory is
// reported, a move from the inventory to a vendor is not.
void CItem::OnLocationChanged(CharClient::CInventory* oldOwner, uint32_t oldType, uint32_t oldSlot) {
    // Only the inventory's moves are news; the agent, loot and vendor
    // sides place items silently.
    if (IsInventoryLocation(GetLocationType()))
        Notify(&IItemNotify::OnItemLocationChanged, oldOwner, oldType, oldSlot);
}

void CItem::SyncInventoryView() {
    SetBinding(GetBinding(), IsBindingRequired(Const::BINDING_TRIGGER_ON_USE));
    SetSkin(GetSkinDef());
    const CUpgradeable* upgradeable = GetUpgradeable();
    // Binding and skin are already synced at this point. Without a context the content records
    // cannot be turned into inventory definitions, so the upgrade entries keep their former
    // values.
    CContext* context = ItemClientContext();
    if (!upgradeable || !context)
        return;
    // The inventory knows definitions as CInvItemDef, not as content records, so each record is
    // looked up again by its data id. Null stays null and clears the entry.
    const auto invDef = [&](const void* record) {
        return record ? context->FindItemDef(RecordDataId(record)) : nullptr;
    };
    // Slot 0 is the primary upgrade and slot 1 the secondary, the same numbers ApplyUpgradesMsg
    // sends with INV_UPGRADE.
    SetUpgrade(0, invDef(upgradeable->GetSuffixUpgrade(true)));
    SetUpgrade(1, invDef(upgradeable->GetSuffixUpgrade(false)));
    // One entry per infusion slot, null where the slot is empty: the
    // entry's index is the slot an apply request names.
    TArray<const CharClient::CInvItemDef*>& list = GetUpgradeList();
    list.Clear();
    for (const void* infusion : upgradeable->GetInfusions())
        list.Add(invDef(infusion));
}

void CItem::SetOverrideSkin(const void* skin) {
    // The skin is stored and the inventory's view synced before anyone is told, so a listener that
    // reads either finds the new state. Setting the same skin again is reported too.
    m_overrideSkin = skin;
    SyncInventoryView();
    Notify(&IItemNotify::OnItemSkinChanged);
    TellInventory(INV_SKIN, GetId());
}

bool CItem::SetStateBit(uint32_t mask, bool on) {
    // With several bits in the mask, one set bit counts as set: with state 0x1, mask 0x3 and on
    // true, nothing changes and bit 0x2 stays clear. Pass single bits to be sure of the result.
    const bool wasSet = (m_stateBits & mask) != 0;
    if (wasSet != on)
        m_stateBits = on ? (m_stateBits | mask) : (m_stateBits & ~mask);
    return wasSet;
}

void CItem::Destroy() {
    // Removal belongs to the context; without one the call does nothing and the item stays.
    if (CContext* context = ItemClientContext())
        context->DestroyItem(this);
}

// File and line are those of this function whichever handler calls it, so the message id and the
// text are what tell the log lines apart.
void CItem::Unsupported(uint32_t msgId, const char* what) { (void)WldMsgDropAt(__FILE__, __LINE__, msgId, what); }

void CItem::OnAnimationIndexMsg(const ItMsgSrv706& msg) {
    Unsupported(msg.msgId, "Animation index reporting not supported on this item.");
}
void CItem::OnColorsMsg(const ItMsgSrv707& msg) { Unsupported(msg.msgId, "Color reporting not supported on this item."); }
void CItem::OnQuantityMsg(const ItMsgSrv710& msg) {
    Unsupported(msg.msgId, "Quantity reporting not supported on this item.");
}
void CItem::OnTeamMsg(const ItMsgSrv725& msg) { Unsupported(msg.msgId, "Team setting not supported on this item."); }
void CItem::OnTransmuteMsg(const ItMsgSrv726& msg) { Unsupported(msg.msgId, "Transmuting not supported on this item."); }
void CItem::OnUpgradesMsg(const ItMsgSrv727& msg) {
    Unsupported(msg.msgId, "Upgrade reporting not supported on this item.");
}
void CItem::OnUsesMsg(const ItMsgSrv729& msg) { Unsupported(msg.msgId, "Uses reporting not supported on this item."); }

// 712 is the plain full state any item takes. The full-state messages of
// the other kinds carry fields (a quantity, upgrades, skins) this item has
// no room for: such a message is the server's mistake and is dropped whole,
// rather than half applied.
void CItem::OnItemMsg(const ItMsgSrv712& msg) {
    (void)ApplyFullState({msg.msgId, msg.itemId, msg.itemDefId, msg.flags, msg.guid});
}
void CItem::OnArmorMsg(const ItMsgSrv713& msg) { Unsupported(msg.msgId, "Armor state not supported on this item."); }
void CItem::OnBackMsg(const ItMsgSrv714& msg) { Unsupported(msg.msgId, "Back state not supported on this item."); }
void CItem::OnBagMsg(const ItMsgSrv715& msg) { Unsupported(msg.msgId, "Bag state not supported on this item."); }
void CItem::OnGatheringMsg(const ItMsgSrv716& msg) {
    Unsupported(msg.msgId, "Gathering state not supported on this item.");
}
void CItem::OnStackableMsg(const ItMsgSrv721& msg) {
    Unsupported(msg.msgId, "Stack state not supported on this item.");
}
void CItem::OnTrinketMsg(const ItMsgSrv722& msg) {
    Unsupported(msg.msgId, "Trinket state not supported on this item.");
}
void CItem::OnToolMsg(const ItMsgSrv723& msg) { Unsupported(msg.msgId, "Tool state not supported on this item."); }
void CItem::OnWeaponMsg(const ItMsgSrv724& msg) { Unsupported(msg.msgId, "Weapon state not supported on this item."); }

// Stores nothing, so a kind can run it first and then let its parts apply their fields, knowing
// the shared step will not refuse afterwards.
bool CItem::CheckFullState(const ItMsgFullState& msg) const {
    if (!WLD_MSG_CHECK(msg.itemId == GetId(), msg.msgId, "msg.itemId == GetId()"))
        return false;
    const void* def = ItemCliFindItemDef(msg.itemDefId);
    if (!WLD_MSG_CHECK(def, msg.msgId, "m_itemDef"))
        return false;
    // Definitions are compared by record address. The first full state passes because m_itemDef is
    // still null; later ones must resolve to that same record.
    return WLD_MSG_CHECK(!m_itemDef || def == m_itemDef, msg.msgId, "!oldDef || m_itemDef == oldDef");
}

bool CItem::ApplyFullState(const ItMsgFullState& msg) {
    if (!CheckFullState(msg))
        return false;
    const void* def = ItemCliFindItemDef(msg.itemDefId);
    // True on the first full state only, since the check above refuses a different definition
    // later; m_def is therefore read once.
    if (def != m_itemDef) {
        m_itemDef = def;
        (void)ItemConstReadDef(def, &m_def);
    }
    // Unlike OnFlagsMsg, this reports no binding or release change; the inventory's binding
    // follows when the handler calls SyncInventoryView.
    m_serverFlags = msg.flags;
    if (msg.guid)
        m_guid = *msg.guid;
    else
        m_guid = {};
    return true;
}

void CItem::OnFlagsMsg(const ItMsgSrv708& msg) {
    // Both old answers are derived from m_serverFlags, so they must be taken before it is
    // overwritten. For an unrestricted item going from flags 0 to 0x6, binding goes from none to
    // soul and release from true to false, so both are reported, then the flags.
    const bool wasReleased = IsTimerReleased();
    const uint32_t oldBinding = GetBinding();
    m_serverFlags = msg.flags;
    const uint32_t binding = GetBinding();
    if (binding != oldBinding) {
        Notify(&IItemNotify::OnItemBindingChanged, oldBinding, binding);
        TellInventory(INV_BINDING, oldBinding, binding);
    }
    if (IsTimerReleased() != wasReleased) {
        Notify(&IItemNotify::OnItemReleaseChanged);
        TellInventory(INV_RELEASE, GetId());
    }
    // Sent for each flags message, even one that repeats the current flags.
    Notify(&IItemNotify::OnItemFlagsChanged);
}

// Until the delay has passed the timer counts as queued, which IsTimerReleased reads for a
// restricted definition.
void CItem::OnTimerMsg(const ItMsgSrv711& msg) { Start(msg.delayMs); }

void CItem::Fire() {
    // A bound item's timer ends without a word. For an unbound one the change is reported without
    // comparing the release state before and after.
    if (GetBinding() != ConstItem::BINDING_NONE)
        return;
    Notify(&IItemNotify::OnItemReleaseChanged);
    TellInventory(INV_RELEASE, GetId());
}

// ---- Stack ----

void CStackable::Store(uint32_t quantity) {
    // The quantity is kept twice, here and in the inventory's item. Write it through this method
    // so that the two stay equal; the range check is the caller's duty.
    m_quantity = quantity;
    m_item->SetQuantity(quantity);
}

void CStackable::ApplyQuantity(const ItMsgSrv710& msg) {
    if (msg.quantity == m_quantity)
        return;
    if (!WLD_MSG_CHECK(msg.quantity <= ConstItem::MAX_STACK_QUANTITY, msg.msgId,
                       "msg.quantity <= ConstItem::MAX_STACK_QUANTITY"))
        return;
    // Listeners and the inventory receive the old quantity and read the new one from the item, so
    // the old value is saved before Store and they are told after it.
    const uint32_t old = m_quantity;
    Store(msg.quantity);
    m_item->Notify(&IItemNotify::OnItemQuantityChanged, old);
    m_item->TellInventory(INV_QUANTITY, m_item->GetId(), old);
}

bool CStackable::ApplyFullState(uint32_t msgId, uint32_t quantity) {
    if (!WLD_MSG_CHECK(quantity <= ConstItem::MAX_STACK_QUANTITY, msgId, "msg.quantity <= ConstItem::MAX_STACK_QUANTITY"))
        return false;
    Store(quantity);
    return true;
}

// ---- Uses ----

void CUses::Apply(uint32_t uses) {
    // Uses have no inventory position, so a change reaches just the item's own listeners.
    if (uses == m_usesLeft)
        return;
    const uint32_t old = m_usesLeft;
    m_usesLeft = uses;
    m_item->Notify(&IItemNotify::OnItemUsesChanged, old);
}

// ---- Upgrades ----

bool CUpgradeable::Resolve(uint32_t msgId, const ItMsgUpgrades& msg, Resolved* out) {
    *out = {};
    // Ids are turned into records in out alone and the part is not touched, so the callers can
    // store all of a message or none of it. After a false answer out may be partly filled and must
    // not be used.
    out->stats = ItemCliFindStats(msg.statId);
    if (!WLD_MSG_CHECK(out->stats || !msg.statId, msgId, "stats"))
        return false;
    const uint32_t ids[2] = {msg.upgradePrimary, msg.upgradeSecondary};
    const void** slots[2] = {&out->primary, &out->secondary};
    const char* checks[2] = {
        "!m_suffixUpgradePrimary || m_suffixUpgradePrimary->GetItemType() == Content::ITEM_TYPE_UPGRADE_COMPONENT",
        "!m_suffixUpgradeSecondary || m_suffixUpgradeSecondary->GetItemType() == Content::ITEM_TYPE_UPGRADE_COMPONENT"};
    for (int i = 0; i < 2; ++i) {
        const void* upgrade = ItemCliFindItemDef(ids[i]);
        ItemConstDef def;
        // Id 0 means no upgrade and passes with a null record. Any other id must read as a
        // definition and be an upgrade component.
        const bool fits = !ids[i] || (ItemConstReadDef(upgrade, &def) && def.itemType == ConstItem::ITEM_TYPE_UPGRADE_COMPONENT);
        if (!WLD_MSG_CHECK(fits, msgId, checks[i]))
            return false;
        *slots[i] = upgrade;
    }
    // This must precede the loop: out->infusions has room for ITEM_CLI_INFUSIONS_MAX entries. A
    // null id list is accepted only with a count of 0.
    if (!WLD_MSG_CHECK(msg.infusions.count <= ITEM_CLI_INFUSIONS_MAX && (msg.infusions.ids || !msg.infusions.count),
                       msgId, "infusions"))
        return false;
    out->infusionCount = msg.infusions.count;
    for (unsigned i = 0; i < out->infusionCount; ++i) {
        // Id 0 keeps its place as an empty slot: ids 5, 0, 9 give three entries with null in the
        // middle. A nonzero id the content lacks refuses the whole message.
        const uint32_t id = msg.infusions.ids[i].id;
        out->infusions[i] = ItemCliFindItemDef(id);
        if (!WLD_MSG_CHECK(out->infusions[i] || !id, msgId, "infusion"))
            return false;
    }
    return true;
}

void CUpgradeable::StoreInfusions(const Resolved& r) {
    // Value-initialised: entries added by growing start as no infusion.
    m_infusions.SetCount(r.infusionCount);
    // Going from A, B, C to A, D cuts the count to 2, drops C unreported and reports index 1 as B
    // to D. Growing from A to A, none reports nothing, because the added entry is already null.
    for (unsigned i = 0; i < r.infusionCount; ++i) {
        const void* old = m_infusions[i];
        if (old == r.infusions[i])
            continue;
        m_infusions[i] = r.infusions[i];
        m_item->Notify(&IItemNotify::OnItemInfusionChanged, r.infusions[i], old, uint32_t{i});
        m_item->TellInventory(INV_INFUSION, RecordDataId(r.infusions[i]), RecordDataId(old), i);
    }
}

bool CUpgradeable::ApplyFullState(uint32_t msgId, const ItMsgUpgrades& msg) {
    Resolved r;
    if (!Resolve(msgId, msg, &r))
        return false;
    m_stats = r.stats;
    m_primary = r.primary;
    m_secondary = r.secondary;
    // Shared with ApplyUpgradesMsg, so infusion changes are reported even on this otherwise silent
    // path.
    StoreInfusions(r);
    return true;
}

bool CUpgradeable::ApplyUpgradesMsg(uint32_t msgId, const ItMsgUpgrades& msg) {
    Resolved r;
    if (!Resolve(msgId, msg, &r))
        return false;
    // Each part is stored and reported before the next is touched, so a listener told of new stats
    // still sees the old upgrades and infusions.
    if (r.stats != m_stats) {
        const void* old = m_stats;
        m_stats = r.stats;
        m_item->Notify(&IItemNotify::OnItemStatsChanged, r.stats, old);
        m_item->TellInventory(INV_STATS, RecordDataId(r.stats), RecordDataId(old));
    }
    // Index 0 is primary in both arrays. If only the secondary changes, there is one report, with
    // primary false for the listeners and slot 1 for the inventory.
    const void** slots[2] = {&m_primary, &m_secondary};
    const void* wanted[2] = {r.primary, r.secondary};
    for (int i = 0; i < 2; ++i) {
        if (*slots[i] == wanted[i])
            continue;
        const void* old = *slots[i];
        *slots[i] = wanted[i];
        m_item->Notify(&IItemNotify::OnItemUpgradeChanged, wanted[i], old, i == 0);
        m_item->TellInventory(INV_UPGRADE, RecordDataId(wanted[i]), RecordDataId(old), i == 0 ? 0u : 1u);
    }
    StoreInfusions(r);
    // True means the message was accepted, not that anything changed.
    return true;
}

}  // namespace ItemClient
