#pragma once
// TDictionary: a map from keys to values in an open-addressing table (slots
// {key, value, hash}); values may be objects, which the table constructs,
// moves and destroys. THashTable: the same table over an entry type of the
// owner's, whose first member is the key.

#include "Core/Collections/HashTable.h"

template <class K, class V>
struct TDictionaryEntry {
    K key;
    V value;
};

template <class TEntry, class Traits = THashKey<std::remove_cv_t<decltype(TEntry::key)>>>
using THashTable = THashTableBase<TEntry, Traits>;

template <class K, class V, class Traits = THashKey<K>>
class TDictionary : public THashTableBase<TDictionaryEntry<K, V>, Traits> {
    using Base = THashTableBase<TDictionaryEntry<K, V>, Traits>;

public:
    using Base::Base;

    // Sets the key's value, adding the key when absent; returns the value.
    V& Add(const K& key, V value) {
        V& slot = Base::At(Base::FindOrAdd(key)).value;
        slot = std::move(value);
        return slot;
    }
    // The key's value, added value-initialised when absent.
    V& operator[](const K& key) { return Base::At(Base::FindOrAdd(key)).value; }
    // The same; a key that is added is moved in, not copied.
    V& operator[](K&& key) { return Base::At(Base::FindOrAdd(std::move(key))).value; }
    // The key's value, or null.
    V* Get(const K& key) {
        auto* entry = Base::Lookup(key);
        return entry ? &entry->value : nullptr;
    }
    const V* Get(const K& key) const {
        auto* entry = Base::Lookup(key);
        return entry ? &entry->value : nullptr;
    }
};
