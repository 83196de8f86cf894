#pragma once
// A bounding-volume tree of axis-aligned boxes (an R-tree with 16-bit
// quantized coordinates) over a fixed world box: which items' boxes overlap
// a query box. Nodes hold up to 10 entries. Items move often: a move is
// written in place, and only after a random number (15 to 30) of in-place
// moves is the item removed and inserted again, so the tree stays tight.
// One owner at a time; no locks.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/SpareList.h"
#include "Services/Random/RandomGenerators.h"

struct BoxTreeBox {
    float min[3];
    float max[3];
};

class CBoxTree {
public:
    static constexpr unsigned NODE_ENTRIES = 10;
    static constexpr unsigned SPLIT_LIMIT = 6;  // entries a split node takes at most

    struct Node;
    // An inserted item; valid until Remove.
    struct Item {
        Node* leaf;
        void* user;
        uint32_t moveCredit;
    };
    using Filter = bool (*)(void* context, void* item);

    // Boxes outside the world box are clamped to its border.
    CBoxTree(const float worldMin[3], const float worldMax[3]);
    ~CBoxTree();
    CBoxTree(const CBoxTree&) = delete;
    CBoxTree& operator=(const CBoxTree&) = delete;

    Item* Insert(void* user, const BoxTreeBox& box);
    void Move(Item* item, const BoxTreeBox& box);
    void Remove(Item* item);
    // Fills Results() with every item whose box overlaps the query box
    // (borders included) and that the filter (when given) accepts.
    void Query(const BoxTreeBox& box, Filter filter, void* context);
    const TArray<void*>& Results() const { return m_results; }

    // The deepest query stack seen, over every tree.
    static unsigned MaxQueryDepth();
    // For tests: the root and the leaf an item lies in.
    const Node* Root() const { return m_root; }
    static bool IsLeaf(const Node* node);
    static unsigned EntryCount(const Node* node);
    static const Node* Child(const Node* node, unsigned entry);

private:
    struct QBox {
        int16_t v[6];  // x min, x max, y min, y max, z min, z max
    };
    struct Entry {
        QBox box;
        void* ptr;  // a child node, or an Item in a leaf; null: free
    };

    QBox Quantize(const BoxTreeBox& box) const;
    Node* NewNode(bool leaf, Node* parent);
    void Place(Item* item, const QBox& box);
    Node* ChooseLeaf(const QBox& box) const;
    void AddEntry(Node* node, const Entry& entry);
    void Split(Node* node, const Entry& extra);
    void Attach(Node* node, const Entry& entry);
    void UpdateBounds(Node* node);
    void RemoveEntry(Item* item);

    float m_centre[3];
    float m_half[3];
    float m_scale[3];
    TSpareList<Node> m_nodes;
    TSpareList<Item> m_items;
    CRandom m_random;
    TArray<void*> m_results;
    TArray<const Node*> m_stack;
    Node* m_root;
};
