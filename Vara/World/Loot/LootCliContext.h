#pragma once
// The loot context: the lootables the server announces near the player (a
// defeated creature's drop, a chest), each with the items and currencies it
// offers, and the player's loot requests: everything nearby, open one, take
// an item or a currency, take all, close. It hears the input actions
// "MiscAoELoot" (97) and "MiscInteract" (98).
//
//   LootClient::CContext* loot = LootClient::LootClientContext();
//   if (LootClient::CLootable* lootable = loot->GetLootingLootable())
//       lootable->TakeAll();
//
// Lootables are kept in a hash table by lootable id. One context per client
// context thread (property slot 46); everything runs on that thread.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Char/Cli/CharCliInvItem.h"
#include "Vara/World/Frame/WldContext.h"
#include "Vara/World/Input/IbContext.h"

namespace LootClient {

constexpr uint32_t LOOT_NEARBY_MAX = 32;
constexpr uint32_t LOOT_REQUEST_GAP_MS = 1000;
constexpr float LOOT_FIXED_RANGE = 900.0f;
// The loot-nearby request's flag: the inventory's loot range was used.
constexpr uint8_t LOOT_REQUEST_INVENTORY_RANGE = 8;
// The chat line of a full inventory that finds loot.
constexpr uint32_t LOOT_TEXT_INVENTORY_FULL = 49338;
constexpr uint32_t INPUT_ACTION_AOE_LOOT = 97;
constexpr uint32_t INPUT_ACTION_INTERACT = 98;

struct LootItem {
    uint32_t itemId;
    uint32_t playerId;
};
struct LootCurrency {
    uint32_t currencyId;
    uint32_t amount;
};

class CLootable;

class IContextNotify {
public:
    virtual void OnLootableAdded(CLootable* lootable) { (void)lootable; }
    // Before it is freed.
    virtual void OnLootableRemoved(CLootable* lootable) { (void)lootable; }
    virtual void OnLootItemAdded(CLootable* lootable, uint32_t itemId, uint32_t playerId) {
        (void)lootable, (void)itemId, (void)playerId;
    }
    virtual void OnLootCurrencyAdded(CLootable* lootable, uint32_t currencyId, uint32_t amount) {
        (void)lootable, (void)currencyId, (void)amount;
    }
    virtual void OnLootOpened(CLootable* lootable) { (void)lootable; }
    virtual void OnLootClosed(CLootable* lootable) { (void)lootable; }
    virtual void OnLootStatusChanged(CLootable* lootable, uint32_t value, uint32_t status) {
        (void)lootable, (void)value, (void)status;
    }
    virtual void OnLootOwnerChanged(CLootable* lootable, uint32_t ownerId) { (void)lootable, (void)ownerId; }
    virtual void OnLootItemRemoved(CLootable* lootable, LootItem item) { (void)lootable, (void)item; }
    virtual void OnLootClosedByClient(CLootable* lootable) { (void)lootable; }
    virtual void OnLootEntryUpdate(CLootable* lootable, uint32_t id, uint8_t value) {
        (void)lootable, (void)id, (void)value;
    }
    // Every lootable is about to be dropped.
    virtual void OnLootCleared() {}

protected:
    ~IContextNotify() = default;
};

class CContext;
// The loot context also hears the input bindings, whose listener shares the name.
using LootNotify = IContextNotify;

class CLootable {
public:
    enum : uint32_t {
        BIT_OTHER_OWNER = 0x1,
        BIT_IS_LOOTING = 0x2,
        BIT_CLOSED_BY_CLIENT = 0x4,
        BIT_OPENED = 0x8,
    };
    CLootable(CContext* owner, uint32_t lootableId, uint32_t agentId, uint32_t lootType);

    uint32_t GetId() const { return m_lootableId; }
    uint32_t GetCoins() const { return m_coins; }
    // Null past the end.
    const LootItem* GetItem(unsigned index) const { return index < m_items.Count() ? &m_items[index] : nullptr; }
    unsigned GetItemCount() const { return m_items.Count(); }
    const LootCurrency* GetCurrency(unsigned index) const {
        return index < m_currencies.Count() ? &m_currencies[index] : nullptr;
    }
    unsigned GetCurrencyCount() const { return m_currencies.Count(); }
    uint32_t GetStatus() const { return m_status; }
    uint32_t GetLootType() const { return m_lootType; }
    uint32_t GetAgentId() const { return m_agentId; }
    uint32_t GetOwnerId() const { return m_ownerId; }
    bool IsOwnedByOther() const { return (m_flags & BIT_OTHER_OWNER) != 0; }
    bool WasOpened() const { return (m_flags & BIT_OPENED) != 0; }
    bool IsClosedByClient() const { return (m_flags & BIT_CLOSED_BY_CLIENT) != 0; }
    bool IsLooting() const { return (m_flags & BIT_IS_LOOTING) != 0; }
    bool IsEmptyAndFree() const { return !m_ownerId && HasStatus(false) && !m_items.Count(); }
    // With strict set, status 2 and up; else any status but 0.
    bool HasStatus(bool strict) const { return strict ? m_status >= 2 : m_status != 0; }

    void Refresh();
    void RequestOpen(uint8_t flags);
    void RequestOpenDefault() { RequestOpen(0); }
    void Close();
    void TakeCurrency(uint32_t currencyId);
    void TakeItem(uint32_t itemId);
    void TakeAll();

    // The server's side.
    void AddItem(uint32_t itemId, uint32_t playerId);
    void AddCurrency(uint32_t currencyId, uint32_t amount);
    void Open(uint32_t coins);
    void CloseFromServer();
    void SetStatus(uint8_t status, uint32_t value);
    void SetOwner(uint32_t ownerId);
    void RemoveItem(uint32_t itemId);

private:
    CContext* m_owner;
    TArray<LootItem> m_items{32};
    TArray<LootCurrency> m_currencies{32};
    uint32_t m_flags = 0;
    uint32_t m_coins = 0;
    uint32_t m_ownerId = 0;
    uint32_t m_lootableId;
    uint32_t m_agentId;
    uint32_t m_status = 0;
    uint32_t m_lootType;
};

class CContext final : public InputBinding::IContextNotify {
public:
    CContext();
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // Listens to the input-binding context (and stops).
    void StartUp();
    void ShutDown();
    void SetInteractLoots(bool on) { m_flags = on ? (m_flags | 2) : (m_flags & ~2u); }
    // The interface options the loot requests follow: interact loots (the
    // interact action may loot nearby) and the open flag 2 of requests.
    void SetInterfaceOptions(bool interactLoots, bool openFlag2) {
        m_optionInteract = interactLoots;
        m_optionOpenFlag2 = openFlag2;
    }
    bool GetOptionOpenFlag2() const { return m_optionOpenFlag2; }
    // Whether lootables of other types open when they arrive.
    void SetOpenOnArrival(bool on) { m_openOnArrival = on; }
    bool LootNearbyInRange() { return LootNearby(false, true); }
    // False when nothing was asked for (too soon, nothing in range, or a
    // full inventory).
    bool LootNearby(bool forced, bool inventoryRange);
    void RegisterNotify(LootNotify* notify) {
        if (!m_notifier.IsRegistered(notify))
            m_notifier.Add(notify);
    }
    void UnregisterNotify(LootNotify* notify) { m_notifier.Remove(notify); }
    CLootable* GetLootableByAgentId(uint32_t agentId) const;
    CLootable* GetLootable(uint32_t lootableId) const;
    CLootable* GetLootingLootable() const { return m_looting; }
    bool IsLootRequestPending() const { return (m_flags & 1) != 0; }
    unsigned GetLootableCount() const { return m_lootables.Count(); }

    // The server's side; false (nothing changed) for an id 0 or one known.
    bool AddLootable(uint32_t lootableId, uint32_t agentId, uint32_t lootType);
    bool RemoveLootable(uint32_t lootableId);
    void ClearRequestPending() { m_flags &= ~1u; }
    void SetLooting(CLootable* lootable) { m_looting = lootable; }
    template <class M, class... A>
    void Notify(M method, A&&... args) {
        m_notifier.Notify(method, args...);
    }

    void OnActionActivate(uint32_t action) override;

private:
    void FreeAll();
    uint32_t m_flags = 0;
    TWorldListeners<LootNotify> m_notifier;
    uint32_t m_lastRequestMs = 1000;
    bool m_hasRequested = false;
    TDictionary<uint32_t, TMemOwner<CLootable>, CharClient::InvIdKey> m_lootables{8};
    CLootable* m_looting = nullptr;
    bool m_optionInteract = false;
    bool m_optionOpenFlag2 = false;
    bool m_openOnArrival = false;
    bool m_listening = false;
};

CContext* LootClientContext();

}  // namespace LootClient

constexpr unsigned PROP_SLOT_LOOT_CLIENT = 46;

void LootCliContextStartup();

// The module's requests (LootCliMsg.cpp); false without a game connection.
bool LootSendRefresh(uint32_t lootableId);
bool LootSendClose(uint32_t lootableId);
bool LootSendTakeCurrency(uint32_t lootableId, uint32_t currencyId);
bool LootSendTakeItem(uint32_t lootableId, uint32_t itemId);
bool LootSendOpen(uint32_t lootableId, uint8_t flags);
bool LootSendNearby(const uint32_t* lootableIds, uint8_t count, uint8_t flags);
void LootCliMsgStartup();
