// The item stand-in's store of definitions and items.

#include "Vara/Char/Cli/CharCliInvItem.h"

#include "Core/Basics/Assert.h"

namespace CharClient {

CInvItemDef* CInvItemStore::AddDef(uint32_t id, uint32_t itemType) {
    auto& slot = m_defs[id];
    if (!slot)
        slot = std::make_unique<CInvItemDef>();
    slot->id = id;
    slot->itemType = itemType;
    return slot.get();
}

CInvItem* CInvItemStore::CreateItem(uint32_t itemId, uint32_t itemDefId, uint32_t quantity) {
    const CInvItemDef* def = FindItemDef(itemDefId);
    if (!def || !itemId || m_items.count(itemId))
        return nullptr;
    auto& slot = m_items[itemId];
    slot = std::make_unique<CInvItem>(itemId, def, quantity);
    return slot.get();
}

unsigned CInvItemStore::ItemCount() const { return static_cast<unsigned>(m_items.size()); }

CInvItem* CInvItemStore::FindItem(uint32_t itemId) {
    auto it = m_items.find(itemId);
    return it == m_items.end() ? nullptr : it->second.get();
}

const CInvItemDef* CInvItemStore::FindItemDef(uint32_t itemDefId) {
    auto it = m_defs.find(itemDefId);
    return it == m_defs.end() ? nullptr : it->second.get();
}

void CInvItemStore::ReleaseItem(CInvItem* item) {
    ASSERT(item);
    // A released item is no longer anyone's: its listener must be gone.
    ASSERT(!item->GetNotify());
    m_items.erase(item->GetId());
}

}  // namespace CharClient
