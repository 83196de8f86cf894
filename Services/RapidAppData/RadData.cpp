/*
 * Keeps one owner's app data entries in an array of pointers sorted by key id, and owns them.
 * Updates only find or create entries and set flags on them; Flush later turns the flags into
 * listener calls and deletions. ApplyAppData runs the whole path, from reader through ApplyUpdate
 * to Flush. Code that calls ApplyUpdate or MarkAllRemoved directly must call Flush itself, and
 * until then removed entries are still counted and found.
 */
#include "Services/RapidAppData/RapidAppData.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

#include <cstring>

CRadData::CRadData(const CRadKeyDefs* keyDefs) : m_keyDefs(keyDefs) { ASSERT(m_keyDefs); }

CRadData::~CRadData() {
    for (CRadEntry* entry : m_entries)
        MemDelete(entry);
}

// The index just past the last entry of the id. With ids 3, 5, 5, 9, asking for 5 gives 3 and
// asking for 4 gives 1. Inserting there keeps the order sorted and equal ids in creation order.
unsigned CRadData::UpperBound(uint32_t keyId) const {
    unsigned low = 0;
    unsigned high = m_entries.Count();
    while (low < high) {
        const unsigned mid = (low + high) / 2;
        if (m_entries[mid]->keyId <= keyId)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

const CRadEntry* CRadData::FindFirst(uint32_t keyId) const {
    unsigned low = 0;
    unsigned high = m_entries.Count();
    while (low < high) {
        const unsigned mid = (low + high) / 2;
        // Strictly less, unlike UpperBound, so the search stops at the first of equal ids: index 1
        // for 5 in 3, 5, 5, 9.
        if (m_entries[mid]->keyId < keyId)
            low = mid + 1;
        else
            high = mid;
    }
    return (low < m_entries.Count() && m_entries[low]->keyId == keyId) ? m_entries[low] : nullptr;
}

namespace {

bool RadTextMatches(const TString<char>& held, const char* wanted) {
    if (!wanted)
        return true;
    // An empty but non-null wanted text matches no entry; pass null to accept any.
    return !held.IsEmpty() && std::strcmp(held.Str(), wanted) == 0;
}

// An update names one entry: no sub key or scope is the entry without one.
bool RadTextEquals(const TString<char>& held, const char* wanted) {
    return wanted && *wanted ? !held.IsEmpty() && std::strcmp(held.Str(), wanted) == 0 : held.IsEmpty();
}

}  // namespace

CRadEntry* CRadData::FindBy(uint32_t keyId, const char* subKey, const char* scope,
                            bool (*match)(const TString<char>&, const char*)) {
    // Steps back from the end of the id's run to its start, then scans forward, so the oldest
    // matching entry wins.
    const unsigned end = UpperBound(keyId);
    unsigned i = end;
    while (i > 0 && m_entries[i - 1]->keyId == keyId)
        --i;
    for (; i < end; ++i) {
        CRadEntry* entry = m_entries[i];
        if (match(entry->subKey, subKey) && match(entry->scope, scope))
            return entry;
    }
    return nullptr;
}

CRadEntry* CRadData::Find(uint32_t keyId, const char* subKey, const char* scope) {
    return FindBy(keyId, subKey, scope, RadTextMatches);
}

CRadEntry* CRadData::FindExact(uint32_t keyId, const char* subKey, const char* scope) {
    return FindBy(keyId, subKey, scope, RadTextEquals);
}

CRadEntry* CRadData::FindOrCreate(uint32_t keyId, const char* subKey, const char* scope) {
    // Null arguments are wildcards in this search, so the entry returned may carry a sub key or
    // scope that was not asked for.
    if (CRadEntry* entry = Find(keyId, subKey, scope))
        return entry;
    return Create(keyId, subKey, scope);
}

// Does not look for an existing entry: callers search first, or the id would hold duplicates.
CRadEntry* CRadData::Create(uint32_t keyId, const char* subKey, const char* scope) {
    CRadEntry* entry = MemNew<CRadEntry>(MemCategoryGetServices());
    entry->keyId = keyId;
    if (subKey)
        entry->subKey.Assign(subKey);
    if (scope)
        entry->scope.Assign(scope);
    m_entries.InsertAt(UpperBound(keyId)) = entry;
    return entry;
}

// Marking everything, applying a full set of updates and flushing leaves only the entries the set
// named, since an update with a value clears the mark.
void CRadData::MarkAllRemoved() {
    for (CRadEntry* entry : m_entries)
        entry->flags |= RAD_ENTRY_FLAG_REMOVED;
}

void CRadData::ApplyUpdate(const RadUpdate& update) {
    if (!update.name)
        return;
    // The full name is tried first, so a defined key that contains an underscore is not split.
    uint32_t keyId = m_keyDefs->FindId(update.name);
    const char* subKey = nullptr;
    TString<char> baseName;
    if (keyId == RAD_KEY_ID_INVALID) {
        // "Name_suffix": the entry of Name with the suffix as its sub key.
        const char* underscore = std::strrchr(update.name, '_');
        if (!underscore || !underscore[1])
            return;
        // Split at the last underscore: "A_B_3" looks up "A_B" with sub key "3". "A_" has no
        // suffix and was dropped above.
        baseName.Assign(update.name, 0, unsigned(underscore - update.name));
        keyId = m_keyDefs->FindId(baseName.Str());
        if (keyId == RAD_KEY_ID_INVALID)
            return;
        subKey = underscore + 1;
    }
    // An update without scope or sub key is the entry without them: a
    // team's scoped value or a suffixed entry keeps its own.
    if (update.value) {
        CRadEntry* entry = FindExact(keyId, subKey, update.scope);
        if (!entry)
            entry = Create(keyId, subKey, update.scope);
        entry->value.Assign(update.value);
        // Cancels a pending removal. The old value is not compared, so setting the same text again
        // is also reported as a change.
        entry->flags = (entry->flags & ~RAD_ENTRY_FLAG_REMOVED) | RAD_ENTRY_FLAG_CHANGED;
    } else if (CRadEntry* entry = FindExact(keyId, subKey, update.scope)) {
        entry->flags |= RAD_ENTRY_FLAG_REMOVED;
    }
}

void CRadData::ApplyAppData(const IXmlNode* updateRoot) {
    ASSERT(updateRoot);
    CRadReader reader(updateRoot);
    RadUpdate update;
    while (reader.Next()) {
        reader.GetUpdate(&update);
        // Must finish before the next reader.Next(), which clears the texts that the update points
        // to.
        ApplyUpdate(update);
    }
    Flush();
}

void CRadData::Flush() {
    // Survivors move down in place; kept never passes i, so no unread entry is overwritten. The
    // array is inconsistent during the loop, so a listener must not add, remove or flush entries
    // from its callbacks.
    unsigned kept = 0;
    for (unsigned i = 0; i < m_entries.Count(); ++i) {
        CRadEntry* entry = m_entries[i];
        if (entry->flags & RAD_ENTRY_FLAG_REMOVED) {
            if (m_listener)
                m_listener->OnRemoved(*entry);
            MemDelete(entry);
            continue;
        }
        if (entry->flags & RAD_ENTRY_FLAG_CHANGED) {
            entry->flags &= ~RAD_ENTRY_FLAG_CHANGED;
            if (m_listener)
                m_listener->OnChanged(*entry);
        }
        m_entries[kept++] = entry;
    }
    // Cuts off the tail, whose pointers are deleted or already moved down.
    m_entries.SetCount(kept);
}
