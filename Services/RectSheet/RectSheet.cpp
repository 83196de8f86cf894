/*
 * Packs rectangles into a fixed-size sheet by cutting it into a binary tree, where a node is
 * either a leaf or exactly covered by its two children. Alloc searches from the root, splits a
 * free leaf until one piece fits exactly, and returns that leaf as the handle. Free takes the
 * handle back and merges free sibling leaves, so larger areas become available again. A running
 * count of free texels lets Alloc refuse hopeless requests without walking the tree.
 */
#include "Services/RectSheet/RectSheet.h"

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

struct CRectSheet::Node {
    static constexpr uint32_t GUARD_VALUE = 0xC4EE1C4E;
    uint32_t guardValue;
    Node* parent;
    Node* child[2];  // both or neither
    bool used;
    // Half-open: x1 and y1 lie just outside, so neighbours share an edge value without
    // overlapping.
    RectSheetRect rect;

    uint32_t Width() const { return static_cast<uint32_t>(rect.x1 - rect.x0); }
    uint32_t Height() const { return static_cast<uint32_t>(rect.y1 - rect.y0); }
    bool IsLeaf() const { return !child[0] && !child[1]; }
};

CRectSheet::CRectSheet(const Coord2u& size)
    : m_totalTexels(static_cast<uint64_t>(size.x) * size.y), m_freeTexels(m_totalTexels),
      m_nodes("RectSheet", 0, 1, MemCategoryGetServices()) {
    ASSERT(size.x <= INT32_MAX && size.y <= INT32_MAX);
    m_root = NewNode(nullptr, {0, 0, static_cast<int32_t>(size.x), static_cast<int32_t>(size.y)});
}

CRectSheet::~CRectSheet() {
    FreeTree(m_root);
    m_nodes.Destroy(true);
}

CRectSheet* RectSheetCreate(const Coord2u& size) { return MemNew<CRectSheet>(MemCategoryGetServices(), size); }

void CRectSheet::AddRef() { ++m_refCount; }

void CRectSheet::Release() {
    ASSERT(m_refCount);
    if (--m_refCount == 0)
        MemDelete(this);
}

CRectSheet::Node* CRectSheet::NewNode(Node* parent, const RectSheetRect& rect) {
    return m_nodes.New(Node{Node::GUARD_VALUE, parent, {nullptr, nullptr}, false, rect});
}

void CRectSheet::FreeTree(Node* node) {
    if (!node)
        return;
    ASSERT(node->guardValue == Node::GUARD_VALUE);
    FreeTree(node->child[0]);
    FreeTree(node->child[1]);
    node->guardValue = 0;
    m_nodes.Delete(node);
}

void CRectSheet::GetSize(Coord2u* size) const {
    size->x = m_root->Width();
    size->y = m_root->Height();
}

CRectSheet::Node* CRectSheet::Alloc(const Coord2u& size, RectSheetRect* rect) {
    ASSERT(rect);
    *rect = {};
    const uint64_t texels = static_cast<uint64_t>(size.x) * size.y;
    // Enough free texels is necessary but not sufficient: the space may be split among leaves that
    // are each too small, so Insert can still fail.
    if (!texels || texels > m_freeTexels)
        return nullptr;
    Node* node = Insert(size.x, size.y, m_root);
    if (!node)
        return nullptr;
    *rect = node->rect;
    m_freeTexels -= texels;
    return node;
}

// Iterative over the split chain: each split continues in its first child.
CRectSheet::Node* CRectSheet::Insert(uint32_t w, uint32_t h, Node* node) {
    ASSERT(node);
    if (!node->IsLeaf()) {
        ASSERT(node->child[1]);
        // Try first the child more likely to match in height, then the other one, so no free leaf
        // is missed.
        const int first = h == node->child[0]->Height() ? 0 : 1;
        if (Node* found = Insert(w, h, node->child[first]))
            return found;
        return Insert(w, h, node->child[1 - first]);
    }
    for (;;) {
        if (node->used || node->Width() < w || node->Height() < h)
            return nullptr;
        if (node->Width() == w && node->Height() == h) {
            node->used = true;
            return node;
        }
        const RectSheetRect r = node->rect;
        const bool firstChild = node->parent && node->parent->child[0] == node;
        // Both cuts leave non-empty children, and two cuts at most reach an exact fit. For 30x20
        // in an empty 100x100 sheet, the root is cut at y=20, then the 100x20 strip at x=30,
        // leaving 70x20 and 100x80 free.
        if (h == node->Height() || (firstChild && w != node->Width())) {
            node->child[0] = NewNode(node, {r.x0, r.y0, r.x0 + static_cast<int32_t>(w), r.y1});
            node->child[1] = NewNode(node, {r.x0 + static_cast<int32_t>(w), r.y0, r.x1, r.y1});
        } else {
            node->child[0] = NewNode(node, {r.x0, r.y0, r.x1, r.y0 + static_cast<int32_t>(h)});
            node->child[1] = NewNode(node, {r.x0, r.y0 + static_cast<int32_t>(h), r.x1, r.y1});
        }
        node = node->child[0];
    }
}

// The handle may be deleted by the merge below, so callers must not use it afterwards.
void CRectSheet::Free(Node* node) {
    ASSERT(node);
    ASSERT(node->guardValue == Node::GUARD_VALUE);
    ASSERT(!node->child[0] && !node->child[1]);
    if (node->used) {
        m_freeTexels += static_cast<uint64_t>(node->Width()) * node->Height();
        ASSERT(m_freeTexels <= m_totalTexels);
        node->used = false;
    }
    // Merging climbs while both children of a parent are free leaves.
    while (Node* parent = node->parent) {
        Node* a = parent->child[0];
        Node* b = parent->child[1];
        if (!a->IsLeaf() || !b->IsLeaf() || a->used || b->used)
            break;
        a->guardValue = b->guardValue = 0;
        m_nodes.Delete(a);
        m_nodes.Delete(b);
        parent->child[0] = parent->child[1] = nullptr;
        // The parent is now a free leaf itself, so it may merge with its own sibling; an empty
        // sheet collapses back to the root.
        node = parent;
    }
}
