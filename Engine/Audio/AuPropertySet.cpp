// Named number and token properties of the audio engine.

#include "Engine/Audio/AuPropertySet.h"

#include <cmath>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

namespace {

// Counts the sets alive, across threads, against AU_PROPERTY_SET_POOL.
std::atomic<unsigned> s_setsInUse{0};

constexpr float CHANGE_TOLERANCE = 0.001f;

}  // namespace

unsigned PropertySet::AddRef() { return m_refCount.AddRef(); }

unsigned PropertySet::Release() {
    unsigned left;
    if (m_refCount.Release(&left)) {
        MemDelete(this);
        // Touches no member, as the set is gone by now; the counter is a static and the returned
        // count a local.
        s_setsInUse.fetch_sub(1, std::memory_order_acq_rel);
    }
    return left;
}

PropertySet::~PropertySet() {
    // The table holds plain pointers, so the set owns its entries and deletes them itself.
    for (auto& entry : m_properties)
        MemDelete(entry.value);
    m_properties.Free();
}

PropertyEntry* PropertySet::Find(Token64 name) {
    PropertyEntry** slot = m_properties.Get(name.Bits());
    return slot ? *slot : nullptr;
}

// Does not look for an existing entry, so callers must try Find first. m_count has to follow each
// addition, because the count and the lookup by index rely on it.
PropertyEntry* PropertySet::Add(Token64 name) {
    PropertyEntry* entry = MemNew<PropertyEntry>(MemCategoryGetAudio());
    entry->name = name;
    m_properties.Add(name.Bits(), entry);
    ++m_count;
    return entry;
}

PropertySet* PropertySetCreate() {
    // Adding before checking keeps two threads from both taking the last place. The old value
    // decides: 8191 passes, 8192 is undone and gives null.
    if (s_setsInUse.fetch_add(1, std::memory_order_acq_rel) >= AU_PROPERTY_SET_POOL) {
        s_setsInUse.fetch_sub(1, std::memory_order_acq_rel);
        return nullptr;
    }
    return MemNew<PropertySet>(MemCategoryGetAudio());
}

bool PropertySetSetFloat(PropertySet* set, Token64 name, float value) {
    if (!set || !AudioIsRunning())
        return false;
    PropertyEntry* entry = set->Find(name);
    if (!entry) {
        entry = set->Add(name);
        entry->floatValue = value;
        return true;
    }
    const bool changed =
        entry->tokenValue != TOKEN64_INVALID || std::fabs(entry->floatValue - value) >= CHANGE_TOLERANCE;
    // Stored even when the change is too small to report: 0.5 to 0.5005 returns false, yet the
    // next write compares with 0.5005.
    entry->floatValue = value;
    entry->tokenValue = TOKEN64_INVALID;
    return changed;
}

bool PropertySetSetToken(PropertySet* set, Token64 name, Token64 token) {
    if (!set || !AudioIsRunning())
        return false;
    PropertyEntry* entry = set->Find(name);
    if (!entry) {
        entry = set->Add(name);
        entry->tokenValue = token;
        return true;
    }
    const bool changed = entry->tokenValue != token;
    entry->tokenValue = token;
    // Clears the number, so reading a token property as a float succeeds and gives 0.
    entry->floatValue = 0.0f;
    return changed;
}

bool PropertySetGetFloat(PropertySet* set, Token64 name, float* out) {
    *out = 0.0f;
    if (!set || !AudioIsRunning())
        return false;
    const PropertyEntry* entry = set->Find(name);
    if (!entry)
        return false;
    *out = entry->floatValue;
    return true;
}

bool PropertySetGetToken(PropertySet* set, Token64 name, Token64* out) {
    *out = TOKEN64_INVALID;
    if (!set || !AudioIsRunning())
        return false;
    const PropertyEntry* entry = set->Find(name);
    if (!entry)
        return false;
    *out = entry->tokenValue;
    return true;
}

// Walks the table from its start on each call, so listing a whole set by index takes quadratic
// time.
Token64 PropertySetGetNameAt(PropertySet* set, unsigned index) {
    if (!set || !AudioIsRunning() || index >= set->m_count)
        return TOKEN64_INVALID;
    unsigned k = 0;
    for (auto& entry : set->m_properties) {
        if (k++ == index)
            return entry.value->name;
    }
    return TOKEN64_INVALID;
}

// The set must not be null here, unlike in the other functions. The caller gets the entry itself,
// so what it writes there goes without a change report.
PropertyEntry* PropertySetFindOrAdd(PropertySet* set, Token64 name) {
    PropertyEntry* entry = set->Find(name);
    return entry ? entry : set->Add(name);
}

bool PropertySetContains(PropertySet* set, Token64 name) { return set && set->Find(name) != nullptr; }

unsigned PropertySetCount(PropertySet* set) { return set && AudioIsRunning() ? set->m_count : 0; }
