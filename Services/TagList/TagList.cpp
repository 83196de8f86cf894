// The listener list's node pool, links and notification walk.

#include "Services/TagList/TagList.h"

#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"

namespace {

// Offset of the first node in a block; it must cover the Block fields. With 8-byte pointers a node
// takes 24 bytes, so a full block is 16 + 2730 * 24 = 65536 bytes.
constexpr size_t BLOCK_HEADER = 16;

}  // namespace

void TagListReportLeak(const char* listName) { LogPrintfA(LOG_ERROR, "TagList Leak: %s", listName); }

unsigned CTagListBase::BlockCount() const {
    unsigned n = 0;
    for (const Block* b = m_blocks; b; b = b->next)
        ++n;
    return n;
}

// Index 0 is the oldest block, at the far end of the chain: with three blocks it takes two steps,
// and index 2 takes none.
unsigned CTagListBase::BlockNodes(unsigned index) const {
    // Blocks are chained newest first.
    const unsigned count = BlockCount();
    ASSERT(index < count);
    const Block* b = m_blocks;
    for (unsigned i = count - 1; i > index; --i)
        b = b->next;
    return b->count;
}

void CTagListBase::Destroy(const char* listName) {
    bool leaked = false;
    // Null tags are notification markers, not listeners, so they don't count as leaks.
    for (const Node* node = m_head; node; node = node->next)
        leaked |= node->tag != nullptr;
    if (leaked)
        TagListReportLeak(listName);
    while (Block* block = m_blocks) {
        m_blocks = block->next;
        MemFree(block, __FILE__, __LINE__);
    }
    m_head = m_tail = m_free = nullptr;
    m_lastBlockNodes = 0;
}

CTagListBase::Node* CTagListBase::AddBlock() {
    // Sizes run 21, 42, 84 and so on up to 2688; the next doubling, 5376, is cut to 2730.
    unsigned count = m_lastBlockNodes ? 2 * m_lastBlockNodes : FIRST_BLOCK_NODES;
    if (count > MAX_BLOCK_NODES)
        count = MAX_BLOCK_NODES;
    auto* block = static_cast<Block*>(MemAlloc(1, BLOCK_HEADER + count * sizeof(Node), 0, false, __FILE__, __LINE__,
                                               MemCategoryGetList()));
    block->next = m_blocks;
    block->count = count;
    m_blocks = block;
    m_lastBlockNodes = count;
    Node* nodes = reinterpret_cast<Node*>(reinterpret_cast<unsigned char*>(block) + BLOCK_HEADER);
    // Pushed from last to first, so that nodes are handed out in address order.
    for (unsigned i = count; i-- > 0;) {
        nodes[i].next = m_free;
        m_free = nodes + i;
    }
    return m_free;
}

// A null before appends at the tail; the head and tail pointers are updated when the node has no
// neighbour on that side.
void CTagListBase::LinkBefore(Node* node, Node* before) {
    node->next = before;
    node->prev = before ? before->prev : m_tail;
    if (node->prev)
        node->prev->next = node;
    else
        m_head = node;
    if (before)
        before->prev = node;
    else
        m_tail = node;
}

// Duplicates aren't checked: a tag added twice has two nodes and is notified twice.
void CTagListBase::AddTag(void* tag, Node* before) {
    Node* node = TakeNode();
    node->tag = tag;
    LinkBefore(node, before);
}

CTagListBase::Node* CTagListBase::FindTag(const void* tag) const {
    for (Node* node = m_head; node; node = node->next) {
        if (node->tag == tag)
            return node;
    }
    return nullptr;
}

bool CTagListBase::HasTag(const void* tag) const { return FindTag(tag) != nullptr; }

bool CTagListBase::RemoveTag(void* tag) {
    Node* node = FindTag(tag);
    if (!node)
        return false;
    // Unlinking comes first because PutNode overwrites the node's links. A listener may remove
    // itself while being notified, as the walk resumes from its marker and not from this node.
    UnlinkNode(node);
    PutNode(node);
    return true;
}
