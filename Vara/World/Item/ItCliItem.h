#pragma once
// The client's picture of one item the game server named by its 32-bit id:
// its definition (an item record of the content, content type 25), where it
// is, the per-item flags the server sends, an optional timer, its parts and
// its listeners. Every item kind (ItCliKinds.h) derives from CItem; the item
// context (ItCliContext.h) builds, finds and destroys items.
//
// An item is also the inventory's item (CharClient::CInvItem): the
// inventory keeps its own model of where items are and moves them with
// SetLocation, which tells the item's listeners when something changed.
//
// Server messages reach an item through its On*Msg operations. An operation
// the item's kind does not take (710 for a weapon, say) drops the message
// with a data-check line naming it; nothing of the item changes.
//
// Everything runs on the client context thread.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Agent/AgTimer.h"
#include "Vara/Char/Cli/CharCliInvItem.h"
#include "Vara/World/Frame/WldContext.h"
#include "Vara/World/Item/ItCliMsg.h"
#include "Vara/World/Item/ItemConst.h"

namespace ItemClient {

class CItem;
class CItemAgent;
class CStackable;
class CUses;
class CUpgradeable;
class CItemArmor;
class CItemBag;
class CItemContainer;
class CItemGathering;
class CItemGizmo;
class CItemWeapon;

namespace Const {
using namespace CharClient::ConstItem;
constexpr uint32_t LOCATION_MAX_SLOT = 4095;
constexpr uint32_t MAX_ITEM_ANIMATION_INDEX = 5;
constexpr uint32_t STATUS_INITIAL = 9;
// Server flags.
constexpr uint32_t SERVER_FLAG_0 = 0x1;
constexpr uint32_t SERVER_FLAG_BINDING_SOUL = 0x2;  // with bit 2: soul, else account
constexpr uint32_t SERVER_FLAG_BOUND = 0x4;
constexpr uint32_t SERVER_FLAG_NOT_TRADABLE = 0x8;
constexpr uint32_t SERVER_FLAG_4 = 0x10;
constexpr uint32_t SERVER_FLAG_SOULBOUND = 0x20;
constexpr uint32_t SERVER_FLAG_ACCOUNT_BOUND = 0x40;
constexpr uint32_t BINDING_TRIGGER_ON_ACQUIRE = 0;
constexpr uint32_t BINDING_TRIGGER_ON_USE = 1;
}  // namespace Const

// What an item tells its listeners; each operation does nothing unless the
// listener replaces it. The item is always the first argument.
class IItemNotify {
public:
    virtual void OnItemReleaseChanged(CItem* item) { (void)item; }
    virtual void OnItemAnimationIndexChanged(CItem* item, uint32_t index) { (void)item, (void)index; }
    virtual void OnItemBindingChanged(CItem* item, uint32_t oldBinding, uint32_t newBinding) {
        (void)item, (void)oldBinding, (void)newBinding;
    }
    virtual void OnItemColorsChanged(CItem* item) { (void)item; }
    virtual void OnItemFlagsChanged(CItem* item) { (void)item; }
    virtual void OnItemLocationChanged(CItem* item, CharClient::CInventory* oldOwner, uint32_t oldType,
                                       uint32_t oldSlot) {
        (void)item, (void)oldOwner, (void)oldType, (void)oldSlot;
    }
    virtual void OnItemQuantityChanged(CItem* item, uint32_t oldQuantity) { (void)item, (void)oldQuantity; }
    virtual void OnItemSkinChanged(CItem* item) { (void)item; }
    virtual void OnItemDestroyed(CItem* item) { (void)item; }
    // Records of the content: stat records (type 26) and item definitions.
    virtual void OnItemStatsChanged(CItem* item, const void* newStats, const void* oldStats) {
        (void)item, (void)newStats, (void)oldStats;
    }
    virtual void OnItemInfusionChanged(CItem* item, const void* newInfusion, const void* oldInfusion, uint32_t index) {
        (void)item, (void)newInfusion, (void)oldInfusion, (void)index;
    }
    virtual void OnItemUpgradeChanged(CItem* item, const void* newUpgrade, const void* oldUpgrade, bool primary) {
        (void)item, (void)newUpgrade, (void)oldUpgrade, (void)primary;
    }
    virtual void OnItemUsesChanged(CItem* item, uint32_t oldUses) { (void)item, (void)oldUses; }

protected:
    ~IItemNotify() = default;
};

class CItem : public CharClient::CInvItem, public CAgentTimer {
public:
    // invDef: the inventory's view of the definition (the item context's).
    CItem(uint32_t id, const CharClient::CInvItemDef* invDef);
    ~CItem() override;
    CItem(const CItem&) = delete;
    CItem& operator=(const CItem&) = delete;

    // ---- What any item answers ----
    virtual bool CanUse() const { return false; }
    uint32_t GetBinding() const;
    // The definition: its record (null before the first full-state
    // message) and the fields the item rules read. (The inventory's
    // CInvItem::GetDef, its own view of the definition, is the base's.)
    const void* GetDefRecord() const { return m_itemDef; }
    const ItemConstDef& GetDef() const { return m_def; }
    bool HasDef() const { return m_itemDef != nullptr; }
    uint32_t GetServerFlags() const { return m_serverFlags; }
    uint32_t GetStateBits() const { return m_stateBits; }
    // GetId and GetLocationType are the inventory item's.
    uint32_t GetStatus() const { return m_status; }
    void SetStatus(uint32_t status) { m_status = status & 0xFF; }
    // Milliseconds until the item timer fires; 0 when not running or due.
    uint32_t GetTimeRemaining() const;
    bool IsTimerRunning() const { return IsQueued(); }
    // Skin records (content type 49) for display; null where the kind has none.
    virtual const void* GetSkinDef() const;
    virtual const void* GetDefaultSkinDef() const { return nullptr; }
    virtual const void* GetTransmutedSkinDef() const { return nullptr; }
    const void* GetOverrideSkin() const { return m_overrideSkin; }
    // The definition's name text, else text 49787 around its internal name.
    TextCoded GetName() const;
    // The icon of the skin shown, else the definition's; null for none.
    const char16_t* GetIconFileName() const;
    // The two model files of the item's look, as coded file names
    // (FILE_ID_PATH_CHARS characters); false, fileName untouched, for none.
    // Any item has the first (the default look's file); back items, weapons
    // and gathering tools give those of their skin.
    virtual bool GetSkinFileA(char16_t* fileName) const;
    virtual bool GetSkinFileB(char16_t* fileName) const { return (void)fileName, false; }
    uint32_t GetStackQuantity() const;
    const ItMsgGuid& GetGuid() const { return m_guid; }

    bool IsBindingRequired(uint32_t trigger) const { return GetBindingRequired(trigger) != 0; }
    uint32_t GetBindingRequired(uint32_t trigger) const;
    bool IsItemAccountBound() const { return (m_serverFlags & Const::SERVER_FLAG_ACCOUNT_BOUND) != 0; }
    bool IsTimerReleased() const;
    // The mode (0 or 1) does not change the answer.
    bool IsItemTradable(uint32_t mode) const;
    bool IsItemBound() const {
        return (m_serverFlags & (Const::SERVER_FLAG_SOULBOUND | Const::SERVER_FLAG_ACCOUNT_BOUND)) != 0;
    }
    bool IsItemTransferable(uint32_t mode) const { return IsItemTradable(mode); }
    // Tradable, and the controlled player may send mail (ItemCliSetMailBlockQuery).
    bool IsItemMailable(uint32_t mode) const;
    // characterLevel 0: no character (never too low).
    bool IsLevelTooLow(uint32_t characterLevel) const;
    bool IsDefRestricted() const { return m_def.restriction != 0; }
    bool HasServerFlag4() const { return (m_serverFlags & Const::SERVER_FLAG_4) != 0; }
    bool IsItemSoulbound() const { return (m_serverFlags & Const::SERVER_FLAG_SOULBOUND) != 0; }
    bool HasServerFlag0() const { return (m_serverFlags & Const::SERVER_FLAG_0) != 0; }
    bool IsSoulboundWithoutFlag0() const { return IsItemSoulbound() && !HasServerFlag0(); }
    bool IsItemStatSelectable() const;

    // ---- Location ----
    // The owner of locations the inventory does not keep; null unless the
    // item is there.
    CItemAgent* GetItemAgent() const;
    void* GetLootable() const;
    void* GetVendor() const;
    // The location setters of the agent, loot and vendor sides change the
    // location silently; a null owner is refused (logged).
    void SetLocationAgent(CItemAgent* agent);
    void SetLocationLootable(void* lootable);
    void SetLocationVendor(void* vendor);
    void SetOverrideSkin(const void* skin);
    // When whether any bit of the mask is set already matches on, nothing
    // changes; else every bit of the mask is set or cleared. Answers whether
    // any bit was set before.
    bool SetStateBit(uint32_t mask, bool on);

    // ---- Listeners ----
    void RegisterNotify(IItemNotify* notify) { m_notifier.Add(notify); }
    void UnregisterNotify(IItemNotify* notify) { m_notifier.Remove(notify); }
    bool HasListeners() const { return !m_notifier.IsEmpty(); }
    template <class M, class... A>
    void Notify(M method, A&&... args) {
        m_notifier.Notify(method, this, args...);
    }
    // Removes the item through its context.
    void Destroy();

    // ---- Kinds and parts; null where the kind has none ----
    virtual CItemArmor* GetItemArmor() { return nullptr; }
    virtual CItemBag* GetItemBag() { return nullptr; }
    virtual CItemContainer* GetItemContainer() { return nullptr; }
    virtual CItemGathering* GetItemGathering() { return nullptr; }
    virtual CItemGizmo* GetItemGizmo() { return nullptr; }
    virtual CItemWeapon* GetItemWeapon() { return nullptr; }
    virtual CStackable* GetStackable() { return nullptr; }
    virtual CUpgradeable* GetUpgradeable() { return nullptr; }
    virtual CUses* GetUses() { return nullptr; }
    const CStackable* GetStackable() const { return const_cast<CItem*>(this)->GetStackable(); }
    const CUpgradeable* GetUpgradeable() const { return const_cast<CItem*>(this)->GetUpgradeable(); }
    const CUses* GetUses() const { return const_cast<CItem*>(this)->GetUses(); }

    // ---- Server messages; each drops what the kind does not take ----
    virtual void OnAnimationIndexMsg(const ItMsgSrv706& msg);
    virtual void OnColorsMsg(const ItMsgSrv707& msg);
    void OnFlagsMsg(const ItMsgSrv708& msg);
    virtual void OnQuantityMsg(const ItMsgSrv710& msg);
    void OnTimerMsg(const ItMsgSrv711& msg);
    virtual void OnItemMsg(const ItMsgSrv712& msg);
    virtual void OnArmorMsg(const ItMsgSrv713& msg);
    virtual void OnBackMsg(const ItMsgSrv714& msg);
    virtual void OnBagMsg(const ItMsgSrv715& msg);
    virtual void OnGatheringMsg(const ItMsgSrv716& msg);
    virtual void OnStackableMsg(const ItMsgSrv721& msg);
    virtual void OnTrinketMsg(const ItMsgSrv722& msg);
    virtual void OnToolMsg(const ItMsgSrv723& msg);
    virtual void OnWeaponMsg(const ItMsgSrv724& msg);
    virtual void OnTeamMsg(const ItMsgSrv725& msg);
    virtual void OnTransmuteMsg(const ItMsgSrv726& msg);
    virtual void OnUpgradesMsg(const ItMsgSrv727& msg);
    virtual void OnUsesMsg(const ItMsgSrv729& msg);

    // The full-state step every kind runs: the item id must be this item's
    // and the definition must exist and not change once set; then the
    // definition, the flags and the Guid (zero without one) are stored.
    // False (dropped, logged) when a check fails: nothing was stored.
    bool ApplyFullState(const ItMsgFullState& msg);
    // A check the full-state handlers run before their parts read anything.
    bool CheckFullState(const ItMsgFullState& msg) const;
    // Brings the inventory's view (CInvItem: binding, skin, upgrades) up to
    // the item's state; the message handlers call it after each message.
    void SyncInventoryView();

protected:
    // A message the kind does not take: a data-check line naming it.
    static void Unsupported(uint32_t msgId, const char* what);
    void OnLocationChanged(CharClient::CInventory* oldOwner, uint32_t oldType, uint32_t oldSlot) override;
    void Fire() override;

private:
    // Inventory notifications the inventory model reacts to (its positions).
    void TellInventory(uint32_t position, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0) { RaiseNotify(position, a, b, c); }
    friend class CStackable;
    friend class CUpgradeable;
    friend class CUses;

    const void* m_itemDef = nullptr;
    ItemConstDef m_def;
    ItMsgGuid m_guid = {};
    // The owner of an agent, loot or vendor location.
    void* m_otherOwner = nullptr;
    uint32_t m_status = Const::STATUS_INITIAL;
    uint32_t m_serverFlags = 0;
    uint32_t m_stateBits = 0;
    const void* m_overrideSkin = nullptr;
    TWorldListeners<IItemNotify> m_notifier;
};

// ---- Parts ----

// A stack of at most MAX_STACK_QUANTITY (0 until the first full state).
class CStackable {
public:
    explicit CStackable(CItem* item) : m_item(item) {}
    uint32_t GetQuantity() const { return m_quantity; }
    // 710: an unchanged quantity does nothing; one above the maximum is
    // dropped; else stored and reported.
    void ApplyQuantity(const ItMsgSrv710& msg);
    // 721's quantity, stored silently; false (dropped) above the maximum.
    bool ApplyFullState(uint32_t msgId, uint32_t quantity);

private:
    void Store(uint32_t quantity);
    CItem* m_item;
    uint32_t m_quantity = 0;
};

// Uses left of tools and gathering tools; the maximum is the definition's.
class CUses {
public:
    explicit CUses(CItem* item) : m_item(item) {}
    uint32_t GetMaxUses() const { return m_item->GetDef().maxUses; }
    uint32_t GetUsesLeft() const { return m_usesLeft; }
    bool IsUsed() const { return m_usesLeft != GetMaxUses(); }
    void SetSilently(uint32_t uses) { m_usesLeft = uses; }
    // 729: when changed, stored and reported.
    void Apply(uint32_t uses);

private:
    CItem* m_item;
    uint32_t m_usesLeft = 0;
};

// Stats and upgrades of armour, back items, trinkets, weapons and gathering
// tools. Stat records are content type 26; upgrades and infusions item
// definitions (content type 25), upgrades of item type 17.
class CUpgradeable {
public:
    // defaultStats: the definition's default stat record until a message
    // names another.
    explicit CUpgradeable(CItem* item, const void* defaultStats) : m_item(item), m_stats(defaultStats) {}
    const void* GetStats() const { return m_stats; }
    const TArray<const void*>& GetInfusions() const { return m_infusions; }
    const void* GetSuffixUpgrade(bool primary) const { return primary ? m_primary : m_secondary; }
    const void* GetAnySuffixUpgrade() const { return m_primary ? m_primary : m_secondary; }
    // Checks every id first (false, dropped: nothing stored); then stores
    // stats and upgrades silently and reports changed infusions.
    bool ApplyFullState(uint32_t msgId, const ItMsgUpgrades& msg);
    // 727: each change reported; a shorter infusion list drops the tail
    // silently, entries added by a longer one start as none.
    bool ApplyUpgradesMsg(uint32_t msgId, const ItMsgUpgrades& msg);

private:
    struct Resolved {
        const void* stats;
        const void* primary;
        const void* secondary;
        const void* infusions[ITEM_CLI_INFUSIONS_MAX];
        unsigned infusionCount;
    };
    static bool Resolve(uint32_t msgId, const ItMsgUpgrades& msg, Resolved* out);
    void StoreInfusions(const Resolved& r);
    CItem* m_item;
    const void* m_stats;
    TArray<const void*> m_infusions;
    const void* m_primary = nullptr;
    const void* m_secondary = nullptr;
};

// The content records the messages name; null for id 0 or none.
const void* ItemCliFindItemDef(uint32_t id);
const void* ItemCliFindStats(uint32_t id);
const void* ItemCliFindSkin(uint32_t id);
// Whether the controlled player may not send items by mail (none
// installed: it may).
using ItemCliMailBlockQuery = bool (*)();
void ItemCliSetMailBlockQuery(ItemCliMailBlockQuery query);
// The skin's first or second model file as a coded file name; false for
// no skin or no such file.
bool ItemCliSkinFile(const void* skin, bool second, char16_t* fileName);

}  // namespace ItemClient
