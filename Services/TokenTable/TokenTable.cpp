#include "Services/TokenTable/TokenTable.h"

#include "Core/Basics/Str.h"

CTokenTable::CTokenTable(unsigned count, const TokenTableEntry* entries, uint8_t memoryTag) : m_wide(false) {
    m_nameSlots.SetTag(memoryTag);
    m_idSlots.SetTag(memoryTag);
    Build(count, entries);
}

CTokenTable::CTokenTable(unsigned count, const TokenTableEntryW* entries, uint8_t memoryTag) : m_wide(true) {
    m_nameSlots.SetTag(memoryTag);
    m_idSlots.SetTag(memoryTag);
    Build(count, entries);
}

template <class E>
void CTokenTable::Build(unsigned count, const E* entries) {
    ASSERT(count);
    unsigned slots = 1;
    while (slots < 2 * count)
        slots <<= 1;
    m_slotMask = slots - 1;
    m_nameSlots.SetCount(slots);
    m_idSlots.SetCount(slots);

    m_hashLength = StrLen(entries[0].name);
    for (unsigned i = 1; i < count; ++i) {
        const unsigned length = StrLen(entries[i].name);
        if (length < m_hashLength)
            m_hashLength = length;
    }
    ASSERT(m_hashLength);

    for (unsigned i = 0; i < count; ++i) {
        const uint32_t hash = StrHashI(entries[i].name, m_hashLength);
        unsigned slot = hash & m_slotMask;
        while (m_nameSlots[slot].name)
            slot = (slot + 1) & m_slotMask;
        m_nameSlots[slot] = {entries[i].name, entries[i].id, hash, StrLen(entries[i].name)};
    }
    for (unsigned i = 0; i < count; ++i) {
        unsigned slot = static_cast<uint32_t>(entries[i].id) & m_slotMask;
        while (m_idSlots[slot].name)
            slot = (slot + 1) & m_slotMask;
        m_idSlots[slot] = {entries[i].name, entries[i].id};
    }
}

template <class T>
bool CTokenTable::FindIdT(const T* name, int32_t* outId) const {
    ASSERT(m_wide == (sizeof(T) == 2));
    const uint32_t hash = StrHashI(name, m_hashLength);
    for (unsigned slot = hash & m_slotMask; m_nameSlots[slot].name; slot = (slot + 1) & m_slotMask) {
        const NameSlot& entry = m_nameSlots[slot];
        if (entry.hash == hash && StrCmpI(static_cast<const T*>(entry.name), name) == 0) {
            *outId = entry.id;
            return true;
        }
    }
    *outId = -1;
    return false;
}

template <class T>
bool CTokenTable::FindIdPrefixT(const T** cursor, int32_t* outId) const {
    ASSERT(m_wide == (sizeof(T) == 2));
    const T* text = *cursor;
    const uint32_t hash = StrHashI(text, m_hashLength);
    for (unsigned slot = hash & m_slotMask; m_nameSlots[slot].name; slot = (slot + 1) & m_slotMask) {
        const NameSlot& entry = m_nameSlots[slot];
        if (entry.hash == hash && StrCmpI(static_cast<const T*>(entry.name), text, entry.length) == 0) {
            *outId = entry.id;
            *cursor = text + entry.length;
            return true;
        }
    }
    *outId = -1;
    return false;
}

bool CTokenTable::FindId(const char* name, int32_t* outId) const { return FindIdT(name, outId); }
bool CTokenTable::FindId(const char16_t* name, int32_t* outId) const { return FindIdT(name, outId); }
bool CTokenTable::FindIdPrefix(const char16_t** cursor, int32_t* outId) const { return FindIdPrefixT(cursor, outId); }
bool CTokenTable::FindIdPrefix(const char** cursor, int32_t* outId) const { return FindIdPrefixT(cursor, outId); }

const void* CTokenTable::FindNameSlot(int32_t id) const {
    // The mask keeps every probe inside the slots (their count is the mask
    // plus one), and at most half of them are taken, so a free one ends it.
    const TokenTableIdSlot* slots = m_idSlots.Data();
    for (unsigned slot = static_cast<uint32_t>(id) & m_slotMask; slots[slot].name; slot = (slot + 1) & m_slotMask) {
        if (slots[slot].id == id)
            return slots[slot].name;
    }
    return nullptr;
}

bool CTokenTable::FindName(int32_t id, const char** outName) const {
    ASSERT(!m_wide);
    *outName = static_cast<const char*>(FindNameSlot(id));
    return *outName != nullptr;
}

bool CTokenTable::FindName(int32_t id, const char16_t** outName) const {
    ASSERT(m_wide);
    *outName = static_cast<const char16_t*>(FindNameSlot(id));
    return *outName != nullptr;
}

const TokenTableIdSlot* CTokenTable::Next(unsigned* position) const {
    for (unsigned slot = *position; slot < m_idSlots.Count(); ++slot) {
        if (m_idSlots[slot].name) {
            *position = slot + 1;
            return &m_idSlots[slot];
        }
    }
    *position = m_idSlots.Count();
    return nullptr;
}
