// The reference-counted string table and the case-folding string pool.

#include "Services/StringTable/StringTable.h"

#include <cstddef>
#include <new>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

namespace {

// Keeps shared copies of strings so that callers can hold one pointer for equal text, in two ways.
// CStringTable counts references: Add finds or creates an entry and raises its count,
// ReleaseString lowers it, and the entry goes when the count reaches zero. CStringPool counts
// nothing; Intern copies text into a block heap, where it stays until Clear. Both find strings by
// hash, the table with StrHash and the pool with StrHashI, through links embedded in their
// entries.
constexpr unsigned TABLE_SLOTS = 256;
constexpr unsigned POOL_SLOTS = 256;
constexpr unsigned POOL_BLOCK_SIZE = 128;

}  // namespace

// One heap block: this header, then the text with its terminator.
struct CStringTable::Entry {
    const char16_t* text;
    uint32_t refCount;
    THashLink<Entry> link;
    unsigned line;
    char* sourcePath;  // a copy, or null

    const char16_t* GetKey() const { return text; }
};

CStringTable::CStringTable() { m_entries.Setup(TABLE_SLOTS, static_cast<int>(offsetof(Entry, link))); }

CStringTable* StringTableCreate() { return MemNew<CStringTable>(MemCategoryGetString()); }

CStringTable::~CStringTable() {
    while (Entry* entry = m_entries.Head()) {
        if (entry->sourcePath)
            LogPrintf(LOG_ERROR, u"%s leaked with %u references remaining.  Originally created by %S at line %u",
                      entry->text, entry->refCount, entry->sourcePath, entry->line);
        else
            LogPrintf(LOG_ERROR, u"%s leaked with %u references remaining", entry->text, entry->refCount);
        FreeEntry(entry);
    }
}

unsigned CStringTable::AddRef() { return m_refCount.AddRef(); }

unsigned CStringTable::GetRefCount() const { return m_refCount.Count(); }

unsigned CStringTable::Release() {
    unsigned left;
    if (m_refCount.Release(&left))
        MemDelete(this);
    return left;
}

const char16_t* CStringTable::Add(const char16_t* text, const char* sourcePath, unsigned line) {
    if (!text)
        return nullptr;
    const uint32_t hash = StrHash(text);
    Entry* entry = m_entries.Find(hash, text);
    if (!entry) {
        const size_t bytes = (size_t{StrLen(text)} + 1) * sizeof(char16_t);
        // The extra bytes hold the text right behind the header: "abc" needs (3 + 1) * 2 = 8.
        entry = MemNewExtra<Entry>(MemCategoryGetString(), bytes);
        auto* copy = reinterpret_cast<char16_t*>(entry + 1);
        MemCopy(copy, text, bytes);
        entry->text = copy;
        // Starts at 0 because the increment below serves new and found entries alike: the first
        // Add gives 1, a second one 2. The source path and line stay those of the first Add.
        entry->refCount = 0;
        entry->line = line;
        entry->sourcePath = sourcePath ? StrDup(sourcePath) : nullptr;
        m_entries.Add(entry, hash);
    }
    AtomicIncrement(&entry->refCount);
    return entry->text;
}

// Takes no reference, so the pointer is good only while a reference from Add lasts, and a Find
// must not be paired with a ReleaseString.
const char16_t* CStringTable::Find(const char16_t* text) const {
    if (!text)
        return nullptr;
    const Entry* entry = m_entries.Find(text);
    return entry ? entry->text : nullptr;
}

void CStringTable::FreeEntry(Entry* entry) {
    MemFree(entry->sourcePath, __FILE__, __LINE__);
    // Unlinked before deletion, because the link is part of the entry's block.
    m_entries.Remove(entry);
    MemDelete(entry);
}

void CStringTable::ReleaseString(const char16_t* text) {
    // Looks up by content, so equal text from another buffer works too. Null or unknown text fails
    // the assertion.
    Entry* obj = text ? m_entries.Find(text) : nullptr;
    ASSERT(obj);
    ASSERTMSG(AtomicLoadAcquire(&obj->refCount), "m_refCount");
    if (!AtomicDecrement(&obj->refCount))
        FreeEntry(obj);
}

// Drops entries whatever their counts and without logging, so pointers from Add are invalid
// afterwards.
void CStringTable::ReleaseAll() {
    while (Entry* entry = m_entries.Head())
        FreeEntry(entry);
}

struct CStringPool::Node {
    THashLink<Node> link;
    const char16_t* text;

    const char16_t* GetKey() const { return text; }
};

CStringPool::CStringPool() : m_heap(POOL_BLOCK_SIZE, 1, MemCategoryGetString()) {
    m_nodes.Setup(POOL_SLOTS, static_cast<int>(offsetof(Node, link)));
}

CStringPool* StringPoolCreate() { return MemNew<CStringPool>(MemCategoryGetString()); }

void StringPoolDestroy(CStringPool* pool) { MemDelete(pool); }

CStringPool::~CStringPool() { Clear(); }

const char16_t* CStringPool::Intern(const char16_t* text) {
    if (!text)
        return nullptr;
    const uint32_t hash = StrHashI(text);
    // A hit returns the stored copy, so the spelling interned first is the one kept.
    if (const Node* node = m_nodes.Find(hash, text))
        return node->text;
    const size_t bytes = (size_t{StrLen(text)} + 1) * sizeof(char16_t);
    auto* copy = static_cast<char16_t*>(m_heap.AllocAligned(bytes, alignof(char16_t)));
    MemCopy(copy, text, bytes);
    Node* node = new (m_heap.AllocAligned(sizeof(Node), alignof(Node))) Node();
    node->text = copy;
    m_nodes.Add(node, hash);
    return copy;
}

void CStringPool::Clear() {
    // The nodes live in the heap: unlink them before its blocks go.
    while (Node* node = m_nodes.Head()) {
        m_nodes.Remove(node);
        // Placement new built the node, so its destructor is called by hand; the memory goes with
        // the heap blocks.
        node->~Node();
    }
    m_heap.FreeAll();
}
