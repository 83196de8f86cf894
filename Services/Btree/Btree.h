#pragma once
// CBtree: an in-memory B-tree of order 16 over copies of fixed-size records,
// ordered by the caller's comparison. Equal records may be stored more than
// once (a new one goes after those already there). Lookups may use another
// comparison as long as it orders the records the same way. CBtreeIterator
// walks the records from the greatest down; while one is attached the tree
// must not change.

#include <cstdint>

#include "Core/Collections/SpareList.h"

// Negative when the key orders before the record, 0 when equal, positive after.
using BtreeCompareProc = int (*)(const void* key, const void* record, void* userData);

struct BtreeStats {
    unsigned records;
    unsigned nodes;
    unsigned height;       // 0 for an empty tree
    unsigned rootRecords;  // 0 for an empty tree
};

class CBtree {
public:
    static constexpr unsigned ORDER = 16;          // records per node at most
    static constexpr unsigned MIN_RECORDS = 8;     // records per node but the root at least

    CBtree(BtreeCompareProc compare, unsigned recordSize);
    CBtree(const CBtree&) = delete;
    CBtree& operator=(const CBtree&) = delete;
    ~CBtree();

    // Stores a copy of recordSize bytes of the record.
    void Insert(const void* record);
    // Removes one record equal to the key under the default comparison; a key
    // that is not stored changes nothing. True when a record was removed.
    bool Remove(const void* key);
    // The stored record equal to the key, or null.
    void* Find(const void* key) const { return Find(key, m_compare, nullptr); }
    void* Find(const void* key, BtreeCompareProc compare, void* userData) const;

    bool IsEmpty() const { return !m_root; }
    unsigned RecordSize() const { return m_recordSize; }

    // Checks every invariant (order inside and across nodes, fill, equal leaf
    // depth) and fills the stats; false when one is broken.
    bool Validate(BtreeStats* stats) const;

private:
    friend class CBtreeIterator;
    struct Node;
    struct Split;

    Node* NewNode();
    void FreeNode(Node* node);
    void FreeSubtree(Node* node);
    bool InsertInto(Node* node, void* record, Split* split);
    void* RemoveFrom(Node* node, const void* key);
    void Repair(Node* parent, unsigned child);
    bool ValidateNode(const Node* node, const void* low, const void* high, unsigned depth, unsigned* leafDepth,
                      BtreeStats* stats) const;

    Node* m_root = nullptr;
    BtreeCompareProc m_compare;
    CSpareList m_records;
    unsigned m_recordSize;
    unsigned m_iterators = 0;
};

class CBtreeIterator {
public:
    CBtreeIterator() = default;
    CBtreeIterator(const CBtreeIterator&) = delete;
    CBtreeIterator& operator=(const CBtreeIterator&) = delete;
    ~CBtreeIterator() { End(); }

    // The greatest record, attaching the iterator; null (and not attached)
    // for an empty tree.
    void* Begin(CBtree* tree);
    // The next smaller record; null at the end, where the iterator detaches.
    void* Next();
    // Detaches the iterator if it is attached.
    void End();

private:
    static constexpr unsigned MAX_DEPTH = 24;  // 9^23 records would not fit in memory
    struct Step {
        CBtree::Node* node;
        unsigned index;
    };
    void* DescendLast(CBtree::Node* node);

    CBtree* m_tree = nullptr;
    void* m_current = nullptr;
    Step m_stack[MAX_DEPTH];
    unsigned m_depth = 0;
};
