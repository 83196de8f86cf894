// The B-tree's nodes, insertion with splits, removal with borrowing and
// merging, and the descending iterator.

#include "Services/Btree/Btree.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"

// Records 0..count-1 ascend; children[i] holds the records between
// records[i-1] and records[i]. A leaf has no children.
struct CBtree::Node {
    unsigned count;
    Node* children[ORDER + 1];
    void* records[ORDER];

    bool IsLeaf() const { return !children[0]; }
};

// What a split hands up to the parent: the middle record and the new right node.
struct CBtree::Split {
    void* record;
    Node* right;
};

namespace {

unsigned SpareObjectSize(unsigned recordSize) {
    return recordSize < sizeof(void*) ? static_cast<unsigned>(sizeof(void*)) : recordSize;
}

template <class T>
void ShiftUp(T* items, unsigned at, unsigned count) {
    for (unsigned i = count; i > at; --i)
        items[i] = items[i - 1];
}

template <class T>
void ShiftDown(T* items, unsigned at, unsigned count) {
    for (unsigned i = at; i + 1 < count; ++i)
        items[i] = items[i + 1];
}

}  // namespace

CBtree::CBtree(BtreeCompareProc compare, unsigned recordSize)
    : m_compare(compare), m_records("BTreeSpare", SpareObjectSize(recordSize), 0, 1, MemCategoryGetBTree()),
      m_recordSize(recordSize) {
    ASSERT(compare);
    ASSERT(recordSize);
}

CBtree::~CBtree() {
    ASSERT(!m_iterators);
    FreeSubtree(m_root);
    m_root = nullptr;
    m_records.Destroy(false);
}

CBtree::Node* CBtree::NewNode() {
    return static_cast<Node*>(MemAlloc(1, sizeof(Node), 0, true, __FILE__, __LINE__, MemCategoryGetBTree()));
}

void CBtree::FreeNode(Node* node) { MemFree(node, __FILE__, __LINE__); }

void CBtree::FreeSubtree(Node* node) {
    if (!node)
        return;
    for (unsigned i = 0; i < node->count; ++i)
        m_records.Free(node->records[i]);
    if (!node->IsLeaf()) {
        for (unsigned i = 0; i <= node->count; ++i)
            FreeSubtree(node->children[i]);
    }
    FreeNode(node);
}

namespace {

// The number of records that order at or before the key: the child to
// descend into. *found tells whether the last of them equals the key. A
// binary search: the same answer as scanning down from the last record.
template <class NodeT>
unsigned SearchNode(const NodeT* node, const void* key, BtreeCompareProc compare, void* userData, bool* found) {
    unsigned low = 0;
    unsigned high = node->count;
    bool equal = false;
    while (low < high) {
        const unsigned mid = (low + high) / 2;
        const int order = compare(key, node->records[mid], userData);
        if (order >= 0) {
            low = mid + 1;
            equal = order == 0;
        } else {
            high = mid;
        }
    }
    // The last record at or before the key was compared when low last moved;
    // a later move replaces the answer with its own.
    *found = low > 0 && equal;
    return low;
}

}  // namespace

void* CBtree::Find(const void* key, BtreeCompareProc compare, void* userData) const {
    for (const Node* node = m_root; node;) {
        bool found;
        const unsigned position = SearchNode(node, key, compare, userData, &found);
        if (found)
            return node->records[position - 1];
        node = node->children[position];
    }
    return nullptr;
}

void CBtree::Insert(const void* record) {
    ASSERT(!m_iterators);
    void* copy = m_records.Alloc();
    MemCopy(copy, record, m_recordSize);
    if (!m_root) {
        m_root = NewNode();
        m_root->count = 1;
        m_root->records[0] = copy;
        return;
    }
    Split split;
    if (InsertInto(m_root, copy, &split)) {
        Node* root = NewNode();
        root->count = 1;
        root->records[0] = split.record;
        root->children[0] = m_root;
        root->children[1] = split.right;
        m_root = root;
    }
}

// Inserts below node; true when node split, with its upper half in *split.
bool CBtree::InsertInto(Node* node, void* record, Split* split) {
    bool found;
    unsigned position = SearchNode(node, record, m_compare, nullptr, &found);
    Node* right = nullptr;
    if (!node->IsLeaf()) {
        Split below;
        if (!InsertInto(node->children[position], record, &below))
            return false;
        record = below.record;
        right = below.right;
    }

    if (node->count < ORDER) {
        ShiftUp(node->records, position, node->count);
        node->records[position] = record;
        if (right) {
            ShiftUp(node->children, position + 1, node->count + 1);
            node->children[position + 1] = right;
        }
        ++node->count;
        return false;
    }

    // Full: the 17 records split 8 | 1 up | 8, the 18 children 9 | 9.
    void* records[ORDER + 1];
    Node* children[ORDER + 2];
    for (unsigned i = 0, j = 0; i <= ORDER; ++i)
        records[i] = i == position ? record : node->records[j++];
    for (unsigned i = 0, j = 0; i <= ORDER + 1; ++i)
        children[i] = i == position + 1 ? right : node->children[j++];

    Node* upper = NewNode();
    node->count = MIN_RECORDS;
    upper->count = MIN_RECORDS;
    for (unsigned i = 0; i < MIN_RECORDS; ++i) {
        node->records[i] = records[i];
        upper->records[i] = records[MIN_RECORDS + 1 + i];
    }
    if (right || children[0]) {
        for (unsigned i = 0; i <= MIN_RECORDS; ++i) {
            node->children[i] = children[i];
            upper->children[i] = children[MIN_RECORDS + 1 + i];
        }
    }
    for (unsigned i = MIN_RECORDS + 1; i <= ORDER; ++i)
        node->children[i] = nullptr;
    split->record = records[MIN_RECORDS];
    split->right = upper;
    return true;
}

bool CBtree::Remove(const void* key) {
    ASSERT(!m_iterators);
    if (!m_root)
        return false;
    void* removed = RemoveFrom(m_root, key);
    if (!removed)
        return false;
    if (!m_root->count) {
        Node* old = m_root;
        m_root = old->children[0];
        FreeNode(old);
    }
    m_records.Free(removed);
    return true;
}

// Removes one record equal to the key from node's subtree and returns it
// (null when none is there). Children left short are repaired on the way up.
void* CBtree::RemoveFrom(Node* node, const void* key) {
    bool found;
    const unsigned position = SearchNode(node, key, m_compare, nullptr, &found);
    if (node->IsLeaf()) {
        if (!found)
            return nullptr;
        void* record = node->records[position - 1];
        ShiftDown(node->records, position - 1, node->count);
        --node->count;
        return record;
    }
    if (found) {
        // Trade places with the successor, the smallest record to the right,
        // and take it out of the leaf where it now sits.
        Node* leaf = node->children[position];
        while (!leaf->IsLeaf())
            leaf = leaf->children[0];
        void* record = node->records[position - 1];
        node->records[position - 1] = leaf->records[0];
        leaf->records[0] = record;
    }
    void* removed = RemoveFrom(node->children[position], key);
    if (removed && node->children[position]->count < MIN_RECORDS)
        Repair(node, position);
    return removed;
}

void CBtree::Repair(Node* parent, unsigned child) {
    Node* node = parent->children[child];
    Node* left = child ? parent->children[child - 1] : nullptr;
    Node* right = child < parent->count ? parent->children[child + 1] : nullptr;
    const bool leaf = node->IsLeaf();

    auto borrowLeft = [&] {
        ShiftUp(node->records, 0, node->count);
        node->records[0] = parent->records[child - 1];
        if (!leaf) {
            ShiftUp(node->children, 0, node->count + 1);
            node->children[0] = left->children[left->count];
            left->children[left->count] = nullptr;
        }
        ++node->count;
        parent->records[child - 1] = left->records[--left->count];
    };
    auto borrowRight = [&] {
        node->records[node->count] = parent->records[child];
        if (!leaf)
            node->children[node->count + 1] = right->children[0];
        ++node->count;
        parent->records[child] = right->records[0];
        ShiftDown(right->records, 0, right->count);
        if (!leaf) {
            ShiftDown(right->children, 0, right->count + 1);
            right->children[right->count] = nullptr;
        }
        --right->count;
    };
    // Pulls the separator at `at` down between children at and at + 1 and
    // frees the right one.
    auto merge = [&](unsigned at) {
        Node* a = parent->children[at];
        Node* b = parent->children[at + 1];
        a->records[a->count] = parent->records[at];
        for (unsigned i = 0; i < b->count; ++i)
            a->records[a->count + 1 + i] = b->records[i];
        if (!leaf) {
            for (unsigned i = 0; i <= b->count; ++i)
                a->children[a->count + 1 + i] = b->children[i];
        }
        a->count += b->count + 1;
        ShiftDown(parent->records, at, parent->count);
        ShiftDown(parent->children, at + 1, parent->count + 1);
        parent->children[parent->count] = nullptr;
        --parent->count;
        FreeNode(b);
    };

    if (child == 0) {
        if (right->count > MIN_RECORDS)
            borrowRight();
        else
            merge(0);
    } else if (child == parent->count) {
        if (left->count > MIN_RECORDS)
            borrowLeft();
        else
            merge(child - 1);
    } else if (left->count > MIN_RECORDS) {
        borrowLeft();
    } else if (right->count > MIN_RECORDS) {
        borrowRight();
    } else {
        merge(child);
    }
}

bool CBtree::Validate(BtreeStats* stats) const {
    *stats = {};
    if (!m_root)
        return true;
    stats->rootRecords = m_root->count;
    unsigned leafDepth = 0;
    if (!ValidateNode(m_root, nullptr, nullptr, 1, &leafDepth, stats))
        return false;
    stats->height = leafDepth;
    return stats->records == m_records.LiveCount();
}

bool CBtree::ValidateNode(const Node* node, const void* low, const void* high, unsigned depth,
                          unsigned* leafDepth, BtreeStats* stats) const {
    if (!node->count || node->count > ORDER || (node != m_root && node->count < MIN_RECORDS))
        return false;
    ++stats->nodes;
    stats->records += node->count;
    for (unsigned i = 0; i < node->count; ++i) {
        const void* record = node->records[i];
        if ((low && m_compare(record, low, nullptr) < 0) || (high && m_compare(record, high, nullptr) > 0))
            return false;
        if (i && m_compare(record, node->records[i - 1], nullptr) < 0)
            return false;
    }
    if (node->IsLeaf()) {
        for (unsigned i = 0; i <= ORDER; ++i) {
            if (node->children[i])
                return false;
        }
        if (!*leafDepth)
            *leafDepth = depth;
        return *leafDepth == depth;
    }
    for (unsigned i = 0; i <= node->count; ++i) {
        if (!node->children[i])
            return false;
        const void* childLow = i ? node->records[i - 1] : low;
        const void* childHigh = i < node->count ? node->records[i] : high;
        if (!ValidateNode(node->children[i], childLow, childHigh, depth + 1, leafDepth, stats))
            return false;
    }
    for (unsigned i = node->count + 1; i <= ORDER; ++i) {
        if (node->children[i])
            return false;
    }
    return true;
}

void* CBtreeIterator::Begin(CBtree* tree) {
    End();
    if (!tree->m_root)
        return nullptr;
    m_tree = tree;
    ++tree->m_iterators;
    m_depth = 0;
    return DescendLast(tree->m_root);
}

// Walks down the last children to the subtree's greatest record.
void* CBtreeIterator::DescendLast(CBtree::Node* node) {
    while (!node->IsLeaf()) {
        ASSERT(m_depth < MAX_DEPTH);
        m_stack[m_depth++] = {node, node->count};
        node = node->children[node->count];
    }
    ASSERT(m_depth < MAX_DEPTH);
    m_stack[m_depth++] = {node, node->count - 1};
    m_current = node->records[node->count - 1];
    return m_current;
}

// The stack holds the current record's (node, index) on top and, below it,
// each ancestor with the child index that was descended into.
void* CBtreeIterator::Next() {
    if (!m_tree)
        return nullptr;
    Step& top = m_stack[m_depth - 1];
    if (!top.node->IsLeaf())
        return DescendLast(top.node->children[top.index]);
    if (top.index) {
        --top.index;
        m_current = top.node->records[top.index];
        return m_current;
    }
    --m_depth;
    while (m_depth) {
        Step& up = m_stack[m_depth - 1];
        if (up.index) {
            --up.index;
            m_current = up.node->records[up.index];
            return m_current;
        }
        --m_depth;
    }
    End();
    return nullptr;
}

void CBtreeIterator::End() {
    if (m_tree) {
        ASSERT(m_tree->m_iterators);
        --m_tree->m_iterators;
        m_tree = nullptr;
    }
    m_current = nullptr;
    m_depth = 0;
}
