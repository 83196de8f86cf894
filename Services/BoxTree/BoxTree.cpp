// The quantized box tree.

#include "Services/BoxTree/BoxTree.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// Minimum above maximum marks a box holding nothing. It is the neutral start for Union: the first
// real box merged in replaces all six values.
constexpr int16_t EMPTY_MIN = 0x7FFF;
constexpr int16_t EMPTY_MAX = -0x8000;
constexpr uint32_t RANDOM_SEED = 0x10000;
constexpr uint32_t CREDIT_MIN = 15;
constexpr uint32_t CREDIT_MAX = 30;

// Shared by every tree, and trees may run on different threads, hence atomic even though one tree
// takes no locks.
std::atomic<unsigned> s_maxQueryDepth{0};

}  // namespace

// The leaf flag decides what entries[].ptr points to: an Item in a leaf, a child Node otherwise.
// Removal leaves holes, so scans test ptr, while count holds the number of slots in use. The
// parent is null only for the root.
struct CBoxTree::Node {
    uint32_t leaf;
    QBox box;
    uint32_t count;
    Node* parent;
    Entry entries[NODE_ENTRIES];
};

namespace {

// The box of everything in two boxes.
template <class Q>
[[gnu::always_inline]] inline Q Union(const Q& a, const Q& b) {
    Q out;
    for (unsigned axis = 0; axis < 3; ++axis) {
        out.v[2 * axis] = std::min(a.v[2 * axis], b.v[2 * axis]);
        out.v[2 * axis + 1] = std::max(a.v[2 * axis + 1], b.v[2 * axis + 1]);
    }
    return out;
}

// How much the extents of a grow to hold b: x + y + 2 z.
template <class Q>
int64_t Growth(const Q& a, const Q& b) {
    const Q u = Union(a, b);
    int64_t cost = 0;
    for (unsigned axis = 0; axis < 3; ++axis) {
        // An inverted (empty) box counts as extent 0. For example, z going from 0..10 to 0..14
        // adds 2 * (14 - 10) = 8 to the cost.
        const int64_t before = a.v[2 * axis + 1] >= a.v[2 * axis] ? int64_t{a.v[2 * axis + 1]} - a.v[2 * axis] : 0;
        const int64_t after = int64_t{u.v[2 * axis + 1]} - u.v[2 * axis];
        cost += (axis == 2 ? 2 : 1) * (after - before);
    }
    return cost;
}

template <class Q>
bool SameBox(const Q& a, const Q& b) {
    return std::equal(std::begin(a.v), std::end(a.v), std::begin(b.v));
}

// Strict comparisons, so boxes that merely touch count as overlapping.
template <class Q>
bool Overlaps(const Q& a, const Q& b) {
    for (unsigned axis = 0; axis < 3; ++axis)
        if (a.v[2 * axis] > b.v[2 * axis + 1] || b.v[2 * axis] > a.v[2 * axis + 1])
            return false;
    return true;
}

}  // namespace

CBoxTree::CBoxTree(const float worldMin[3], const float worldMax[3])
    : m_nodes("BoxTree nodes"), m_items("BoxTree items"), m_random(RANDOM_SEED) {
    for (unsigned axis = 0; axis < 3; ++axis) {
        m_centre[axis] = (worldMin[axis] + worldMax[axis]) * 0.5f;
        m_half[axis] = (worldMax[axis] - worldMin[axis]) * 0.5f;
        const float extent = worldMax[axis] - worldMin[axis];
        // Maps the world extent onto the 65536 steps of an int16_t. For a world of 0..65535 the
        // centre is 32767.5 and the scale 1, so 0 floors to -32768 and 65535 to 32767. A flat axis
        // gets scale 0: every coordinate on it becomes 0 and it separates no boxes.
        m_scale[axis] = extent > 0 ? 65535.0f / extent : 0.0f;
    }
    m_root = NewNode(true, nullptr);
}

CBoxTree::~CBoxTree() {
    // Frees every node and item left, depth first.
    TArray<Node*> pending;
    pending.Add(m_root);
    while (pending.Count()) {
        Node* node = pending.Pop();
        for (Entry& entry : node->entries) {
            if (!entry.ptr)
                continue;
            if (node->leaf)
                m_items.Delete(static_cast<Item*>(entry.ptr));
            else
                pending.Add(static_cast<Node*>(entry.ptr));
        }
        m_nodes.Delete(node);
    }
}

unsigned CBoxTree::MaxQueryDepth() { return s_maxQueryDepth.load(std::memory_order_relaxed); }
bool CBoxTree::IsLeaf(const Node* node) { return node->leaf; }
unsigned CBoxTree::EntryCount(const Node* node) { return node->count; }
const CBoxTree::Node* CBoxTree::Child(const Node* node, unsigned entry) {
    return static_cast<const Node*>(node->entries[entry].ptr);
}

CBoxTree::QBox CBoxTree::Quantize(const BoxTreeBox& box) const {
    QBox q;
    for (unsigned axis = 0; axis < 3; ++axis) {
        const float corners[2] = {box.min[axis], box.max[axis]};
        for (unsigned side = 0; side < 2; ++side) {
            const float offset = std::clamp(corners[side] - m_centre[axis], -m_half[axis], m_half[axis]);
            // Both corners round down. Rounding keeps their order, so boxes that overlap before
            // quantizing still overlap after it; boxes a fraction of a step apart may be reported
            // as overlapping too.
            const float scaled = std::floor(offset * m_scale[axis]);
            q.v[2 * axis + side] = static_cast<int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
        }
    }
    return q;
}

CBoxTree::Node* CBoxTree::NewNode(bool leaf, Node* parent) {
    Node* node = m_nodes.New();
    node->leaf = leaf;
    for (unsigned axis = 0; axis < 3; ++axis) {
        node->box.v[2 * axis] = EMPTY_MIN;
        node->box.v[2 * axis + 1] = EMPTY_MAX;
    }
    node->count = 0;
    node->parent = parent;
    // Only ptr is reset; an entry's box means something only where ptr is set.
    for (Entry& entry : node->entries)
        entry.ptr = nullptr;
    return node;
}

// Walks down to the child whose box grows least, the earlier slot winning a tie. Needs at least
// one entry in every inner node, or best would stay null; RemoveEntry keeps that true.
CBoxTree::Node* CBoxTree::ChooseLeaf(const QBox& box) const {
    Node* node = m_root;
    while (!node->leaf) {
        Node* best = nullptr;
        int64_t bestCost = 0;
        for (Entry& entry : node->entries) {
            if (!entry.ptr)
                continue;
            const int64_t cost = Growth(entry.box, box);
            if (!best || cost < bestCost) {
                best = static_cast<Node*>(entry.ptr);
                bestCost = cost;
            }
        }
        node = best;
    }
    return node;
}

// The node's box and its entry in the parent, up to the root. A node whose
// box comes out as it was leaves its ancestors' boxes as they were: each is
// made of its children's boxes alone.
void CBoxTree::UpdateBounds(Node* node) {
    for (; node; node = node->parent) {
        QBox box;
        for (unsigned axis = 0; axis < 3; ++axis) {
            box.v[2 * axis] = EMPTY_MIN;
            box.v[2 * axis + 1] = EMPTY_MAX;
        }
        for (const Entry& entry : node->entries)
            if (entry.ptr)
                box = Union(box, entry.box);
        if (SameBox(box, node->box))
            return;
        node->box = box;
        // Split calls this for halves that the parent does not list yet. No slot matches then, and
        // the walk ends at the parent, whose box comes out unchanged.
        if (Node* parent = node->parent)
            for (Entry& entry : parent->entries)
                if (entry.ptr == node)
                    entry.box = box;
    }
}

// Sets the link back from an entry to its node. It must follow every change of node, since Move
// and RemoveEntry start from item->leaf and the bounds update climbs by parent.
void CBoxTree::Attach(Node* node, const Entry& entry) {
    if (node->leaf)
        static_cast<Item*>(entry.ptr)->leaf = node;
    else
        static_cast<Node*>(entry.ptr)->parent = node;
}

// A full node is replaced and deleted by Split, so callers must not use node afterwards.
void CBoxTree::AddEntry(Node* node, const Entry& entry) {
    if (node->count == NODE_ENTRIES) {
        Split(node, entry);
        return;
    }
    for (Entry& slot : node->entries) {
        if (!slot.ptr) {
            slot = entry;
            break;
        }
    }
    ++node->count;
    Attach(node, entry);
    UpdateBounds(node);
}

// Called with a full node only, so all ten slots are copied without testing ptr; with the extra
// entry that makes eleven.
void CBoxTree::Split(Node* node, const Entry& extra) {
    Entry all[NODE_ENTRIES + 1];
    unsigned n = 0;
    for (const Entry& entry : node->entries)
        all[n++] = entry;
    all[n++] = extra;
    QBox bounds = all[0].box;
    for (unsigned i = 1; i < n; ++i)
        bounds = Union(bounds, all[i].box);
    // The axis along which the entries divide most evenly between the sides.
    auto nearLow = [&](const Entry& entry, unsigned axis) {
        // In bounds 0..100 an entry at 10..30 is near the low side, as 10 < 70. Equal gaps count
        // as high.
        return int32_t{entry.box.v[2 * axis]} - bounds.v[2 * axis] <
               int32_t{bounds.v[2 * axis + 1]} - entry.box.v[2 * axis + 1];
    };
    unsigned bestAxis = 0;
    int bestDifference = 0;
    for (unsigned axis = 0; axis < 3; ++axis) {
        int low = 0;
        for (unsigned i = 0; i < n; ++i)
            low += nearLow(all[i], axis);
        // Eight low against three high gives 5, six against five gives 1; the smallest wins, the
        // earlier axis on a tie.
        const int difference = std::abs(low - static_cast<int>(n - low));
        if (axis == 0 || difference < bestDifference) {
            bestAxis = axis;
            bestDifference = difference;
        }
    }
    Node* parent = node->parent;
    Node* first = NewNode(node->leaf, parent);
    Node* second = NewNode(node->leaf, parent);
    for (unsigned i = 0; i < n; ++i) {
        // The limit of 6 leaves each half with at least 5 of the 11 entries. If all are near the
        // low side, first takes six and second the remaining five.
        const bool toFirst =
            (nearLow(all[i], bestAxis) && first->count < SPLIT_LIMIT) || second->count == SPLIT_LIMIT;
        Node* into = toFirst ? first : second;
        into->entries[into->count++] = all[i];
        Attach(into, all[i]);
    }
    // The halves need their boxes before they are entered in the parent, which stores copies of
    // them.
    UpdateBounds(first);
    UpdateBounds(second);
    if (!parent) {
        // The tree gains a level only here, above the old root, so all leaves stay at the same
        // depth.
        m_root = NewNode(false, nullptr);
        AddEntry(m_root, Entry{first->box, first});
        AddEntry(m_root, Entry{second->box, second});
    } else {
        for (Entry& entry : parent->entries) {
            if (entry.ptr == node) {
                // The first half takes over the old slot, so the parent's count stays right.
                entry = Entry{first->box, first};
                break;
            }
        }
        UpdateBounds(parent);
        // Comes last for the parent: this may split it in turn and delete it.
        AddEntry(parent, Entry{second->box, second});
    }
    m_nodes.Delete(node);
}

void CBoxTree::Place(Item* item, const QBox& box) {
    AddEntry(ChooseLeaf(box), Entry{box, item});
    item->moveCredit = m_random.Range(CREDIT_MIN, CREDIT_MAX);
}

CBoxTree::Item* CBoxTree::Insert(void* user, const BoxTreeBox& box) {
    Item* item = m_items.New();
    item->leaf = nullptr;
    item->user = user;
    Place(item, Quantize(box));
    return item;
}

void CBoxTree::Move(Item* item, const BoxTreeBox& box) {
    const QBox q = Quantize(box);
    // With a credit of 15, fifteen moves rewrite the entry where it lies and the sixteenth inserts
    // the item afresh. Until then the leaf's box stretches to follow the item, so queries still
    // find it.
    if (item->moveCredit) {
        for (Entry& entry : item->leaf->entries) {
            if (entry.ptr == item) {
                entry.box = q;
                break;
            }
        }
        UpdateBounds(item->leaf);
        --item->moveCredit;
        return;
    }
    RemoveEntry(item);
    Place(item, q);
}

// Unlinks the item without freeing it: Move places it again, Remove deletes it.
void CBoxTree::RemoveEntry(Item* item) {
    Node* node = item->leaf;
    void* gone = item;
    for (;;) {
        for (Entry& entry : node->entries) {
            if (entry.ptr == gone) {
                entry.ptr = nullptr;
                break;
            }
        }
        --node->count;
        if (node->count || node == m_root)
            break;
        // An empty node leaves its parent.
        Node* parent = node->parent;
        m_nodes.Delete(node);
        gone = node;
        node = parent;
    }
    // Otherwise ChooseLeaf would look for a child in an inner root that has none.
    if (node == m_root && !node->count)
        node->leaf = true;  // an empty root is a leaf again
    UpdateBounds(node);
    item->leaf = nullptr;
}

void CBoxTree::Remove(Item* item) {
    RemoveEntry(item);
    m_items.Delete(item);
}

// The result and stack arrays belong to the tree and are reused, so results last until the next
// query. The filter runs in mid-walk and must not query or change this tree.
void CBoxTree::Query(const BoxTreeBox& box, Filter filter, void* context) {
    const QBox q = Quantize(box);
    m_results.Clear();
    m_stack.Clear();
    m_stack.Add(m_root);
    unsigned deepest = 1;
    while (m_stack.Count()) {
        const Node* node = m_stack.Pop();
        for (const Entry& entry : node->entries) {
            if (!entry.ptr || !Overlaps(entry.box, q))
                continue;
            if (!node->leaf) {
                m_stack.Add(static_cast<const Node*>(entry.ptr));
                deepest = std::max(deepest, m_stack.Count());
                continue;
            }
            void* user = static_cast<Item*>(entry.ptr)->user;
            if (!filter || filter(context, user))
                m_results.Add(user);
        }
    }
    unsigned seen = s_maxQueryDepth.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop ends once the stored maximum is at least
    // deepest; the value never goes down.
    while (deepest > seen && !s_maxQueryDepth.compare_exchange_weak(seen, deepest, std::memory_order_relaxed)) {
    }
}
