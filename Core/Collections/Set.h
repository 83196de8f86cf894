#pragma once
// TSetBasic: a set of keys in an open-addressing table (slots {key, hash}).

#include "Core/Collections/HashTable.h"

int MemCategoryGetSet();

template <class K>
struct TSetEntry {
    K key;
};

template <class K, class Traits = THashKey<K>>
class TSetBasic : public THashTableBase<TSetEntry<K>, Traits, MemCategoryGetSet> {
    using Base = THashTableBase<TSetEntry<K>, Traits, MemCategoryGetSet>;

public:
    using Base::Base;

    // Whether the key was new.
    bool Add(const K& key) {
        bool existed;
        Base::FindOrAdd(key, &existed);
        return !existed;
    }
    bool Contains(const K& key) const { return Base::Lookup(key) != nullptr; }
};
