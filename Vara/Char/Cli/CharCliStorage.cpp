// Material storage collections of a player.

#include "Vara/Char/Cli/CharCliStorage.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliRequest.h"

namespace CharClient {

namespace {

// A plain pointer shared by all the managers; the installer keeps ownership and must keep the
// content alive while it is set. While it is null, definition lookups find nothing, so deposits
// and withdrawals are refused and GetStoredCountOfItem answers 0, but GetStoredCount still works
// because it reads only the held counts.
ICollectionContent* s_collectionContent = nullptr;

const CollectionDef* FindCollectionDef(uint32_t collectionId) {
    return s_collectionContent ? s_collectionContent->FindCollection(collectionId) : nullptr;
}

// Searches in slot order and returns the first match. The result points into the content's own
// slot array, so it is valid only as long as that array is.
const CollectionSlotDef* FindSlot(const CollectionDef& collection, uint32_t collectibleId) {
    for (uint32_t i = 0; i < collection.slotCount; ++i)
        if (collection.slots[i].collectibleId == collectibleId)
            return &collection.slots[i];
    return nullptr;
}

// Null when there is no player, when the player has no owned character or when that character has
// no inventory; CanWithdraw turns each of these into a refusal.
CInventory* OwnedInventory(const CPlayer* player) {
    const CCharacter* own = player ? player->GetCharOwned() : nullptr;
    return own ? own->GetInventory() : nullptr;
}

}  // namespace

void CharSetCollectionContent(ICollectionContent* content) { s_collectionContent = content; }

CCollectionMgr::~CCollectionMgr() {
    // Runs while the members still exist, so a listener can read the counts one last time. Every
    // listener has to unregister by the end of this call, or the assertion below fires.
    m_notify.Notify(&ICollectionMgrNotify::OnCollectionMgrDestroyed, this);
    ASSERTMSG(m_notify.IsEmpty(), "m_notify.IsEmpty()");
}

// The rule check behind CanDeposit, which passes an amount already cut to the free room. The item
// must be the one the slot is defined for; a matching collectible id alone is not enough.
bool CCollectionMgr::DepositAllowed(const CollectionDef& collection, uint32_t collectibleId, uint32_t itemDefId,
                                    uint32_t amount) const {
    // A collection that forbids withdrawing refuses deposits as well.
    if (collection.flags & (COLLECTION_FLAG_NO_WITHDRAW | COLLECTION_FLAG_NO_DEPOSIT) || !HasCollection(collection.id))
        return false;
    const CollectionSlotDef* slot = FindSlot(collection, collectibleId);
    if (!slot || slot->itemDefId != itemDefId)
        return false;
    const uint32_t stored = GetStoredCount(collection.id, collectibleId);
    // Tested before the no-limit flag, so an unlimited collection still refuses to top up a slot
    // that holds something. An empty slot of a no-top-up collection can be filled once.
    if ((collection.flags & COLLECTION_FLAG_SPECIAL_ACCESS) || (stored > 0 && (collection.flags & COLLECTION_FLAG_NO_TOP_UP)))
        return false;
    if (collection.flags & COLLECTION_FLAG_NO_LIMIT)
        return true;
    return stored + amount <= m_capacity;
}

bool CCollectionMgr::CanDeposit(uint32_t collectionId, uint32_t collectibleId, uint32_t itemDefId,
                                uint32_t stackCount) const {
    const CollectionDef* collection = FindCollectionDef(collectionId);
    if (!collection || !HasCollection(collectionId))
        return false;
    // A stack that fits only in part still passes. With a capacity of 250 and 200 stored, a stack
    // of 100 is tested as 50; with 250 stored the amount becomes 0 and the answer is false.
    uint32_t amount = stackCount;
    if (!(collection->flags & COLLECTION_FLAG_NO_LIMIT)) {
        const uint32_t stored = GetStoredCount(collectionId, collectibleId);
        // The capacity comparison keeps the unsigned subtraction from wrapping when more is stored
        // than the capacity allows.
        if (stored + amount > m_capacity)
            amount = m_capacity > stored ? m_capacity - stored : 0;
    }
    return amount && DepositAllowed(*collection, collectibleId, itemDefId, amount);
}

bool CCollectionMgr::CanWithdraw(uint32_t collectionId, uint32_t collectibleId, uint32_t count, uint32_t destLocation,
                                 uint32_t destSlot) const {
    const CollectionDef* collection = FindCollectionDef(collectionId);
    if (!collection || (collection->flags & COLLECTION_FLAG_NO_WITHDRAW) || !IsCollectionAccessible(*collection))
        return false;
    const CollectionSlotDef* slot = FindSlot(*collection, collectibleId);
    if (!slot || !slot->itemDefId || !HasCollection(collectionId))
        return false;
    // Unlimited collections skip the stored count test, so their slots can be withdrawn from even
    // with a stored count of 0.
    if (!(collection->flags & COLLECTION_FLAG_NO_LIMIT) && GetStoredCount(collectionId, collectibleId) < count)
        return false;
    // The destination is checked last, against the inventory of the player's owned character. A
    // missing item context or an unknown item definition refuses the withdrawal.
    const CInventory* inventory = OwnedInventory(m_player);
    IItemContext* items = CharCliGetItemContext();
    const CInvItemDef* def = items ? items->FindItemDef(slot->itemDefId) : nullptr;
    return inventory && def && inventory->CanAddItemDef(def, count, destLocation, destSlot);
}

// A collection not held and a collectible without an entry both read as 0; use HasCollection to
// tell them apart.
uint32_t CCollectionMgr::GetStoredCount(uint32_t collectionId, uint32_t collectibleId) const {
    const TMemOwner<Counts>* counts = m_collections.Get(collectionId);
    const uint16_t* count = counts ? (*counts)->Get(collectibleId) : nullptr;
    return count ? *count : 0;
}

uint32_t CCollectionMgr::GetStoredCountOfItem(uint32_t itemDefId) const {
    uint32_t total = 0;
    // Walks the dictionary's places by index, so unused ones have to be skipped before the key is
    // read.
    for (unsigned i = 0; i < m_collections.Capacity(); ++i) {
        if (!m_collections.IsUsed(i))
            continue;
        const uint32_t collectionId = m_collections.At(i).key;
        const CollectionDef* collection = FindCollectionDef(collectionId);
        if (!collection)
            continue;
        for (uint32_t s = 0; s < collection->slotCount; ++s) {
            if (collection->slots[s].itemDefId == itemDefId) {
                total += GetStoredCount(collectionId, collection->slots[s].collectibleId);
                // Stops at the first slot of this item even if it holds 0, so a second slot of the
                // same item in this collection adds nothing.
                break;
            }
        }
    }
    return total;
}

uint32_t CCollectionMgr::GetStoredSlotCount(uint32_t collectionId) const {
    const TMemOwner<Counts>* counts = m_collections.Get(collectionId);
    return counts ? (*counts)->Count() : 0;
}

bool CCollectionMgr::IsCollectionAccessible(const CollectionDef& collection) const {
    if (!m_player)
        return false;
    const CInteractionAgents& agents = m_player->GetInteractionAgents();
    // The flag replaces the station requirement rather than adding to it: a crafting station does
    // not open a special collection.
    if (collection.flags & COLLECTION_FLAG_SPECIAL_ACCESS)
        return agents.HasInteractionAgent(COLLECTION_SPECIAL_INTERACTION);
    return agents.HasInteractionAgent(COLLECTION_STATION_INTERACTION);
}

bool CCollectionMgr::Deposit(uint32_t collectionId, uint32_t collectibleId, uint32_t itemId, uint32_t itemDefId,
                             uint32_t quantity) {
    // The short circuit means a refused deposit sends no request. The stored count is not touched
    // here; it changes through SetStoredCount.
    return CanDeposit(collectionId, collectibleId, itemDefId, quantity) &&
           CharRequestCollectionTake(collectionId, collectibleId, itemId, quantity);
}

bool CCollectionMgr::Withdraw(uint32_t collectionId, uint32_t collectibleId, uint32_t count, uint32_t destLocation,
                              uint32_t destSlot) {
    if (!CanWithdraw(collectionId, collectibleId, count, destLocation, destSlot))
        return false;
    // The test above used the full count, while the request is capped: 400 with 400 stored and
    // room for them asks for 250.
    const uint32_t quantity = count < COLLECTION_WITHDRAW_MAX ? count : COLLECTION_WITHDRAW_MAX;
    return CharRequestCollectionStore(collectionId, collectibleId, destLocation, destSlot, quantity);
}

void CCollectionMgr::RegisterNotify(ICollectionMgrNotify* notify) {
    ASSERTMSG(notify && !m_notify.IsRegistered(notify), "handler");
    m_notify.Add(notify);
}
void CCollectionMgr::UnregisterNotify(ICollectionMgrNotify* notify) { m_notify.Remove(notify); }

void CCollectionMgr::SetStoredCount(uint32_t collectionId, uint32_t collectibleId, uint32_t count) {
    TMemOwner<Counts>* counts = m_collections.Get(collectionId);
    if (!counts)
        return;
    // Read before the table changes, since the listeners are given the old count.
    const uint32_t previous = GetStoredCount(collectionId, collectibleId);
    if (count)
        (*counts)->Add(collectibleId, static_cast<uint16_t>(count));
    else
        (*counts)->Remove(collectibleId);
    const CollectionDef* collection = FindCollectionDef(collectionId);
    // Sent even when the count is the same as before. Listeners must accept a null collection as
    // well as a null slot, because the definition may be unknown.
    m_notify.Notify(&ICollectionMgrNotify::OnStoredCountChanged, this, collection,
                    collection ? FindSlot(*collection, collectibleId) : nullptr, previous, count);
}

bool CCollectionMgr::AddCollection(uint32_t collectionId, const uint32_t* words, unsigned wordCount,
                                   const uint16_t* counts, unsigned countCount) {
    DATA_CHECK(!HasCollection(collectionId), false, "!m_collections.Contains(collectionDataId): %u", collectionId);
    // The set bits must equal the number of counts before anything is built; the fill loop below
    // reads one count per bit and has no bound check of its own.
    unsigned bits = 0;
    for (unsigned w = 0; w < wordCount; ++w)
        bits += static_cast<unsigned>(__builtin_popcount(words[w]));
    DATA_CHECK(bits == countCount, false, "collection %u: %u present slots, %u counts", collectionId, bits,
               countCount);
    // The smallest power of two, from 8 up, that is at least twice the number of entries: 4 counts
    // give 8, 5 give 16.
    unsigned capacity = 8;
    while (capacity < 2 * countCount)
        capacity *= 2;
    TMemOwner<Counts> table(MemNew<Counts>(MemCategoryGetCharClient(), capacity));
    // Takes set bits from lowest to highest, clearing each in turn, so the counts must be in
    // ascending id order. If only bits 0 and 2 of the second word are set, ids 32 and 34 get the
    // first and second count.
    unsigned next = 0;
    for (unsigned w = 0; w < wordCount; ++w)
        for (uint32_t bitsLeft = words[w]; bitsLeft; bitsLeft &= bitsLeft - 1)
            table->Add(w * 32 + static_cast<uint32_t>(__builtin_ctz(bitsLeft)), counts[next++]);
    // Hands the finished table to the dictionary. Listeners are not notified of the new
    // collection.
    m_collections.Add(collectionId, std::move(table));
    return true;
}

}  // namespace CharClient
