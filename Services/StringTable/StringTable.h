#pragma once
// Two ways of keeping one shared copy of each distinct wide text.
//
// CStringTable: reference-counted strings in a reference-counted table; Add
// counts a reference on the table's copy, ReleaseString drops one, and the
// copy goes with its last reference. Each entry remembers the source place
// that created it, so strings still referenced when the table goes are
// logged as leaks with their origin. Comparison is exact.
//
// CStringPool: an interning pool without counts; texts compare ignoring
// ASCII case (the first spelling interned is the one returned), copies live
// in a temporary heap and are all dropped at once.
//
// Neither locks. Entry counts are interlocked, but adding, finding and
// destroying belong to one thread at a time.

#include <cstdint>

#include "Core/Collections/Hash.h"
#include "Core/Platform/Common/RefCount.h"
#include <atomic>

#include "Services/TempHeap/TempHeap.h"

class CStringTable {
public:
    // The last release destroys the table.
    virtual unsigned Release();
    virtual unsigned AddRef();
    virtual unsigned GetRefCount() const;
    virtual ~CStringTable();
    // The shared copy with one more reference; null for a null text.
    virtual const char16_t* Add(const char16_t* text, const char* sourcePath, unsigned line);
    // The shared copy or null; no reference is taken.
    virtual const char16_t* Find(const char16_t* text) const;
    // Drops one reference of the text's entry.
    virtual void ReleaseString(const char16_t* text);
    // Drops every reference of every entry.
    virtual void ReleaseAll();

    unsigned Count() const { return m_entries.Count(); }

private:
    friend CStringTable* StringTableCreate();
    friend struct MemAccess;
    struct Entry;

    CStringTable();
    void FreeEntry(Entry* entry);

    CRefCount m_refCount{1};
    THash<Entry, const char16_t*> m_entries;
};

// A new table holding one reference for the caller.
CStringTable* StringTableCreate();

class CStringPool {
public:
    virtual ~CStringPool();
    // The pooled copy; null for a null text.
    virtual const char16_t* Intern(const char16_t* text);
    // Forgets every text and frees the heap blocks.
    virtual void Clear();

    unsigned Count() const { return m_nodes.Count(); }

private:
    friend CStringPool* StringPoolCreate();
    friend struct MemAccess;
    struct Node;

    CStringPool();

    THash<Node, const char16_t*, THashKeyI<const char16_t*>> m_nodes;
    CTempHeap m_heap;
};

CStringPool* StringPoolCreate();
void StringPoolDestroy(CStringPool* pool);
