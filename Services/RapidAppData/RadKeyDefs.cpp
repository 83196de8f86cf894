/*
 * Fills two dictionaries from one definition table, so that app data names turn into the owner's
 * ids and ids back into names, with a missing entry answered by the invalid id or null.
 */
#include "Services/RapidAppData/RapidAppData.h"

#include "Core/Basics/Assert.h"

void CRadKeyDefs::Build(const RadKeyDef* definitions, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        const RadKeyDef& def = definitions[i];
        ASSERTFMT(def.keyId != RAD_KEY_ID_INVALID, "invalid key id");
        ASSERTFMT(def.keyName && *def.keyName, "empty key name");
        bool existed;
        const unsigned byId = m_idToString.FindOrAdd(def.keyId, &existed);
        ASSERTFMT(!existed, "duplicate app data key id %u", def.keyId);
        // Only the pointer is stored, in both dictionaries, so the definitions' name strings must
        // outlive this table.
        m_idToString.At(byId).value = def.keyName;
        const unsigned byName = m_stringToId.FindOrAdd(def.keyName, &existed);
        ASSERTFMT(!existed, "duplicate app data key name %s", def.keyName);
        m_stringToId.At(byName).value = def.keyId;
    }
    // Equal counts confirm that ids and names pair one to one.
    ASSERT(m_idToString.Count() == m_stringToId.Count());
}

uint32_t CRadKeyDefs::FindId(const char* name) const {
    const uint32_t* id = name ? m_stringToId.Get(name) : nullptr;
    return id ? *id : RAD_KEY_ID_INVALID;
}

const char* CRadKeyDefs::FindName(uint32_t keyId) const {
    const char* const* name = m_idToString.Get(keyId);
    return name ? *name : nullptr;
}
