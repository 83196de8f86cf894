// The item stand-in's store of definitions and items.

#include "Vara/Char/Cli/CharCliInvItem.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"

namespace CharClient {

// Two id-keyed tables own the definitions and the items, and every lookup hands out a plain
// pointer into them. An item keeps a pointer to its definition, so AddDef has to run before
// CreateItem for that definition. Adding a known id rewrites its id and type in the same object,
// so existing items' pointers stay valid.
CInvItemDef* CInvItemStore::AddDef(uint32_t id, uint32_t itemType) {
    auto& slot = m_defs[id];
    if (!slot)
        slot.Reset(MemNew<CInvItemDef>(MemCategoryGetCharClient()));
    slot->id = id;
    slot->itemType = itemType;
    return slot.Get();
}

CInvItem* CInvItemStore::CreateItem(uint32_t itemId, uint32_t itemDefId, uint32_t quantity) {
    const CInvItemDef* def = FindItemDef(itemDefId);
    // Tested before the indexing below, so a refused call leaves no empty slot behind; id 0 is
    // refused too.
    if (!def || !itemId || m_items.Get(itemId))
        return nullptr;
    auto& slot = m_items[itemId];
    slot.Reset(MemNew<CInvItem>(MemCategoryGetCharClient(), itemId, def, quantity));
    return slot.Get();
}

unsigned CInvItemStore::ItemCount() const { return m_items.Count(); }

CInvItem* CInvItemStore::FindItem(uint32_t itemId) {
    const TMemOwner<CInvItem>* item = m_items.Get(itemId);
    return item ? item->Get() : nullptr;
}

const CInvItemDef* CInvItemStore::FindItemDef(uint32_t itemDefId) {
    const TMemOwner<CInvItemDef>* def = m_defs.Get(itemDefId);
    return def ? def->Get() : nullptr;
}

void CInvItemStore::ReleaseItem(CInvItem* item) {
    ASSERT(item);
    // A released item is no longer anyone's: its listener must be gone.
    ASSERT(!item->GetNotify());
    m_items.Remove(item->GetId());
}

}  // namespace CharClient
