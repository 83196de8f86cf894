#pragma once
// The item context: every item the client knows of (in the inventories and
// equipment, lying in the world, offered by a vendor, in a loot window), by
// the 32-bit id the game server gives it. The item messages (ItCliMsg.h)
// create items of the definition's kind, change them and destroy them
// through here; other code finds items with GetItem.
//
//   ItemClient::CContext* items = ItemClientContext();
//   if (ItemClient::CItem* item = items->GetItem(itemId))
//       quantity = item->GetStackQuantity();
//
// Items are kept in a hash table by id: the server's ids are not dense, and
// one id near 2^32 must not cost a table of that size. The context is also
// the inventory's item context (CharClient::IItemContext): the inventory
// finds the world's items by id and hands back those it removes.
//
// Items that lie in the world are agents of type 15: the context registers
// their factory with the agent world when it is made, and each such agent
// gets a CItemAgent as its client object.
//
// One context per client context thread (property slot 43); everything
// runs on that thread.

#include <cstdint>

#include "Core/Collections/Dictionary.h"
#include "Engine/Agent/AgAgent.h"
#include "Vara/World/Item/ItCliKinds.h"

namespace ItemClient {

constexpr uint32_t AGENT_TYPE_ITEM = 15;
// The agent events an item agent takes: an event behaviour whose first byte
// is the kind, followed by its data: the agent was bound to the item, and
// its data (a flag byte and the owner's 16-byte Guid).
constexpr uint32_t ITEM_AGENT_EVENT_BOUND = 1;
constexpr uint32_t ITEM_AGENT_EVENT_DATA = 2;
constexpr uint32_t ITEM_AGENT_DATA_BYTES = 17;

class IContextNotify {
public:
    // The item now lies in the world as an item agent.
    virtual void OnItemAgentAdded(CItem* item) { (void)item; }
    // The item is about to be destroyed; it is still valid during the call.
    virtual void OnItemDestroyed(CItem* item) { (void)item; }

protected:
    ~IContextNotify() = default;
};

class IItemAgentNotify {
public:
    virtual void OnItemAgentRemoved() {}
    virtual void OnItemAgentOwner(const ItMsgGuid* owner) { (void)owner; }

protected:
    ~IItemAgentNotify() = default;
};

// The listener of one item agent; it deletes itself when its agent lets
// go of it.
class CItemAgent final : public IAgentNotify {
public:
    CItemAgent(CAgent* agent, CItem* item, uint32_t lifetimeMs);
    ~CItemAgent();
    CItemAgent(const CItemAgent&) = delete;
    CItemAgent& operator=(const CItemAgent&) = delete;

    float GetLifetime() const { return m_lifetime; }
    // Weapons (not flagged 0x400) may be picked up; kinds 17 and 18 only
    // when the controlled character's inventory takes them as a bundle
    // (ItemCliSetBundleCheck; none installed: no).
    bool IsWeaponPickupAllowed() const;
    CAgent* GetAgent() const { return m_agent; }
    CItem* GetItem() const { return m_item; }
    // The context destroyed the item while the agent still holds it (the
    // game left before its agents went).
    void ForgetItem() { m_item = nullptr; }
    // Registering twice is harmless.
    void RegisterNotify(IItemAgentNotify* notify);
    void UnregisterNotify(IItemAgentNotify* notify);
    // Message 709 (or the agent's data): the owner's Guid, kept for a view
    // made after it came.
    void OnOwner(const ItMsgGuid& owner);
    // The last owner told, null before any.
    const ItMsgGuid* GetOwner() const { return m_hasOwner ? &m_owner : nullptr; }

    void OnDetached() override;
    void OnEvent(uint32_t flags, const AgentBehavior& behavior) override;

private:
    CAgent* m_agent;
    CItem* m_item;
    float m_lifetime;
    ItMsgGuid m_owner = {};
    bool m_hasOwner = false;
    TWorldListeners<IItemAgentNotify> m_notifier;
};

using ItemCliBundleCheck = bool (*)(const CItem* item);
void ItemCliSetBundleCheck(ItemCliBundleCheck check);

// The items by id: open addressing over slots of one item pointer each
// (the id is the item's own), probed linearly from the id's Fibonacci hash,
// at most half full. Eight bytes a slot keep a table of thousands of items
// within a few cache lines of what an array indexed by the id would touch;
// the core's dictionary stores a key and a hash beside each value.
class CItemTable {
public:
    CItemTable() = default;
    ~CItemTable();
    CItemTable(const CItemTable&) = delete;
    CItemTable& operator=(const CItemTable&) = delete;

    CItem* Find(uint32_t id) const {
        if (!m_count)
            return nullptr;
        for (uint32_t i = Home(id);; i = (i + 1) & m_mask) {
            CItem* item = m_slots[i];
            if (!item || item->GetId() == id)
                return item;
        }
    }
    // Stores the item under its id; answers the item it replaced, or null.
    CItem* Put(CItem* item);
    // Removes the item stored under id; false when none was.
    bool Remove(uint32_t id);
    unsigned Count() const { return m_count; }
    template <class F>
    void ForEach(F fn) const {
        for (uint32_t i = 0; m_count && i <= m_mask; ++i)
            if (m_slots[i])
                fn(m_slots[i]);
    }
    // Any item, or null when empty.
    CItem* Any() const;

private:
    uint32_t Home(uint32_t id) const { return static_cast<uint32_t>((uint64_t{id} * 0x9E3779B97F4A7C15ull) >> m_shift); }
    void Grow();
    CItem** m_slots = nullptr;
    uint32_t m_mask = 0;
    uint32_t m_shift = 63;
    unsigned m_count = 0;
};

class CContext final : public CharClient::IItemContext {
public:
    CContext();
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // False without a stack on the source; else whether both share the
    // definition. Null items are the caller's mistake (false).
    bool CanStack(const CItem* source, const CItem* dest) const;
    // The item agent of the agent, when its item lies in the world.
    CItemAgent* GetItemAgent(uint32_t agentId) const;
    // The item agent of the agent, also before it has bound its item.
    CItemAgent* FindItemAgent(uint32_t agentId) const;
    // Null for id 0 and ids without an item.
    CItem* GetItem(uint32_t itemId) const { return itemId ? m_items.Find(itemId) : nullptr; }
    unsigned GetItemCount() const { return m_items.Count(); }
    // Calls fn(CItem*) for every item, in no particular order; fn must not
    // add or remove items.
    template <class F>
    void ForEachItem(F fn) const {
        m_items.ForEach(fn);
    }
    // Destroys every item (as DestroyItem does, listeners told), as when the
    // client leaves the game server.
    void DestroyAll();
    // A holder lets go of an item: one a double report pushed out of the
    // table (no longer found by its id) is destroyed, any other stays.
    void ReleaseOrphan(CItem* item);
    // The item of the id, made of the definition's kind when there is none.
    // A live id is logged as a double report and gets a new item (the first
    // such id is remembered with its time). Null (logged) for id 0, a
    // definition id naming no item definition, or an item type without a
    // kind.
    CItem* GetOrCreateItem(uint32_t itemId, uint32_t itemDefId);
    // Removes and frees the item; its listeners are told first. An item
    // whose id was reported twice reports the collision (logged) and goes
    // all the same.
    void DestroyItem(CItem* item);
    // The consumable that unlocks the dye colour record of the id; null for
    // none. The lookup is built on first use.
    const void* GetDyeItemDef(uint32_t dyeId);
    // The double report: the first id reported twice while alive (0 none)
    // and when (TimeGetMs).
    uint32_t GetDoubleReportId() const { return m_doubleReportId; }
    uint32_t GetDoubleReportTime() const { return m_doubleReportTime; }

    // Message 728: stores the status; an item without a location goes.
    void OnStatusMsg(uint32_t itemId, uint32_t status);

    void RegisterNotify(IContextNotify* notify) { m_notifier.Add(notify); }
    void UnregisterNotify(IContextNotify* notify) { m_notifier.Remove(notify); }
    void NotifyItemAgentAdded(CItem* item) { m_notifier.Notify(&IContextNotify::OnItemAgentAdded, item); }

    // The listener of a new agent of type 15 (the agent's owner value names
    // its item). Null (logged) for another category or an unknown item.
    IAgentNotify* MakeItemAgent(CAgent* agent);

    // The inventory's side.
    CharClient::CInvItem* FindItem(uint32_t itemId) override { return GetItem(itemId); }
    const CharClient::CInvItemDef* FindItemDef(uint32_t itemDefId) override;
    void ReleaseItem(CharClient::CInvItem* item) override;

private:
    using IdKey = CharClient::InvIdKey;
    void ReadContainerWindow(CharClient::CInvItemDef* inv, const ItemConstDef& def);
    CItemTable m_items;
    // The inventory's view of each definition an item used.
    TDictionary<uint32_t, TMemOwner<CharClient::CInvItemDef>, IdKey> m_invDefs;
    // The windows of the containers that open in one, by container id.
    TDictionary<uint32_t, TMemOwner<CharClient::ContainerUiDef>, IdKey> m_containerUis;
    TDictionary<uint32_t, uint32_t, IdKey> m_dyeLookup;
    bool m_dyeLookupBuilt = false;
    uint32_t m_doubleReportId = 0;
    uint32_t m_doubleReportTime = 0;
    TWorldListeners<IContextNotify> m_notifier;
    // The thread's agent factory of item agents, while this context holds the type.
    class CFactory final : public IAgentFactory {
    public:
        explicit CFactory(CContext* owner) : m_owner(owner) {}
        IAgentNotify* Create(CAgent* agent, const void*) override { return m_owner->MakeItemAgent(agent); }

    private:
        CContext* m_owner;
    };
    CFactory m_factory{this};
};

// The calling thread's context, or null.
CContext* ItemClientContext();

}  // namespace ItemClient

constexpr unsigned PROP_SLOT_ITEM_CLIENT = 43;

// Registers the context's slot (WldContextsStartup calls it).
void ItemCliContextStartup();
// Makes the calling thread's item context the inventory's item context
// (CharCliSetItemContext); the context undoes it when it goes.
void ItemCliInstallForInventory();
