// The job manager's indexed free lists and queues.

#include "Services/JobManager/JobManagerInt.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"

namespace {

constexpr uintptr_t MEMORY_ALLOCATION_ALIGNMENT = 16;

// A thread's private run of one stashed list to take from: the list, its
// next index, the records left and the list's generation it was taken in. A
// run of another list or of an earlier generation is dropped.
struct JmStash {
    const CJmFreeList* list;
    uint32_t head;
    uint32_t left;
    uint32_t generation;
};

// A thread's run of records given back to one stashed list, newest first.
struct JmGiven {
    CJmFreeList* list;
    uint32_t first;
    uint32_t last;
    uint32_t count;
    uint32_t generation;
};

constinit thread_local JmStash t_stashes[JM_STASH_SLOTS] = {};
constinit thread_local JmGiven t_given[JM_STASH_SLOTS] = {};

}  // namespace

CJmFreeList::Link* CJmFreeList::LinkAt(uint32_t index) const {
    unsigned char* segment = m_segments[index >> SEGMENT_SHIFT].load(std::memory_order_acquire);
    return reinterpret_cast<Link*>(segment + size_t{index & (SEGMENT_RECORDS - 1)} * Stride());
}

void* CJmFreeList::At(uint32_t index) const { return LinkAt(index) + 1; }

uint32_t CJmFreeList::IndexOf(const void* record) const {
    const Link* link = static_cast<const Link*>(record) - 1;
    return link->index;
}

void CJmFreeList::PushChain(uint32_t first, uint32_t last) {
    Link* tail = LinkAt(last);
    uint64_t head = m_head.load(std::memory_order_acquire);
    do {
        tail->next.store(JmIndex(head), std::memory_order_relaxed);
    } while (!m_head.compare_exchange_weak(head, JmWord(first, JmTag(head) + 1), std::memory_order_acq_rel,
                                           std::memory_order_acquire));
}

void CJmFreeList::PushRuns(uint32_t first, uint32_t count) {
    // The records are linked in index order already: mark where each run ends.
    for (uint32_t at = 0; at < count; at += STASH_BATCH) {
        const uint32_t length = std::min<uint32_t>(STASH_BATCH, count - at);
        Link* link = LinkAt(first + at);
        link->runLast.store(first + at + length - 1, std::memory_order_relaxed);
        link->runLength.store(length, std::memory_order_relaxed);
    }
    PushChain(first, first + count - 1);
}

void* CJmFreeList::Grow(unsigned count, bool keepOne) {
    // Whole segments, so that every segment lies inside one heap block.
    const unsigned records = std::max(1u, (count + SEGMENT_RECORDS - 1) / SEGMENT_RECORDS) * SEGMENT_RECORDS;
    const uint32_t base = m_next.fetch_add(records, std::memory_order_acq_rel);
    ASSERTMSG(base + records <= MAX_SEGMENTS * SEGMENT_RECORDS && base + records > base, "Out of job records");
    auto* block = static_cast<unsigned char*>(
        MemAlloc(1, records * Stride(), 0, true, __FILE__, __LINE__, MemCategoryGetJobs()));
    const unsigned segments = records / SEGMENT_RECORDS;
    for (unsigned s = 0; s < segments; ++s) {
        const unsigned segment = (base >> SEGMENT_SHIFT) + s;
        m_chunkStart[segment].store(s == 0, std::memory_order_relaxed);
        m_segments[segment].store(block + size_t{s} * SEGMENT_RECORDS * Stride(), std::memory_order_release);
    }
    for (unsigned i = 0; i < records; ++i) {
        Link* link = LinkAt(base + i);
        link->index = base + i;
        link->next.store(i + 1 < records ? base + i + 1 : JM_NIL, std::memory_order_relaxed);
        link->runLast.store(base + i, std::memory_order_relaxed);
        link->runLength.store(1, std::memory_order_relaxed);
        if (m_init)
            m_init(link + 1);
    }
    const unsigned pushed = keepOne ? records - 1 : records;
    if (pushed && m_stashSlot != JM_NO_STASH)
        PushRuns(base, pushed);
    else if (pushed)
        PushChain(base, base + pushed - 1);
    return keepOne ? At(base + records - 1) : nullptr;
}

void CJmFreeList::Reserve(unsigned count) {
    if (count)
        Grow(count, false);
}

void* CJmFreeList::TakeStashed() {
    JmStash& stash = t_stashes[m_stashSlot];
    const uint32_t generation = m_generation.load(std::memory_order_acquire);
    if (stash.list == this && stash.generation == generation && stash.left) {
        const uint32_t index = stash.head;
        if (--stash.left) {
            stash.head = LinkAt(index)->next.load(std::memory_order_relaxed);
            // The next take's record was last written by the thread that gave
            // it back: fetch its line while this record is in use.
            __builtin_prefetch(LinkAt(stash.head), 1);
        }
        return At(index);
    }
    stash = {this, JM_NIL, 0, generation};
    uint64_t head = m_head.load(std::memory_order_acquire);
    for (;;) {
        const uint32_t first = JmIndex(head);
        if (first == JM_NIL)
            return Grow(m_refill.load(std::memory_order_relaxed) + 1, true);
        // Take the run at the front whole. What is read here may be stale
        // when other threads change the list meanwhile (every value read is
        // still an index of this list); the tag then fails the swap.
        Link* firstLink = LinkAt(first);
        const uint32_t last = firstLink->runLast.load(std::memory_order_relaxed);
        const uint32_t length = firstLink->runLength.load(std::memory_order_relaxed);
        const uint32_t rest = LinkAt(last)->next.load(std::memory_order_relaxed);
        if (m_head.compare_exchange_weak(head, JmWord(rest, JmTag(head) + 1), std::memory_order_acq_rel,
                                         std::memory_order_acquire)) {
            if (length > 1) {
                stash.head = firstLink->next.load(std::memory_order_relaxed);
                stash.left = length - 1;
                __builtin_prefetch(LinkAt(stash.head), 1);
            }
            return At(first);
        }
    }
}

void CJmFreeList::GiveStashed(uint32_t index) {
    JmGiven& given = t_given[m_stashSlot];
    const uint32_t generation = m_generation.load(std::memory_order_acquire);
    if (given.list != this || given.generation != generation || !given.count) {
        // A run of another list sharing the slot goes back to that list.
        if (given.list && given.list != this)
            given.list->FlushGiven();
        given = {this, index, index, 1, generation};
    } else {
        LinkAt(index)->next.store(given.first, std::memory_order_relaxed);
        given.first = index;
        ++given.count;
    }
    if (given.count == STASH_BATCH)
        FlushGiven();
}

void CJmFreeList::FlushGiven() {
    if (m_stashSlot == JM_NO_STASH)
        return;
    JmGiven& given = t_given[m_stashSlot];
    if (given.list == this && given.count && given.generation == m_generation.load(std::memory_order_acquire)) {
        Link* link = LinkAt(given.first);
        link->runLast.store(given.last, std::memory_order_relaxed);
        link->runLength.store(given.count, std::memory_order_relaxed);
        PushChain(given.first, given.last);
    }
    if (given.list == this)
        given.count = 0;
}

void* CJmFreeList::Take() {
    if (m_stashSlot != JM_NO_STASH)
        return TakeStashed();
    uint64_t head = m_head.load(std::memory_order_acquire);
    for (;;) {
        const uint32_t index = JmIndex(head);
        if (index == JM_NIL) {
            m_live.fetch_add(1, std::memory_order_relaxed);
            return Grow(m_refill.load(std::memory_order_relaxed) + 1, true);
        }
        // The record may be taken and reused meanwhile: its link then holds
        // another value, but the tag makes the swap below fail.
        const uint32_t next = LinkAt(index)->next.load(std::memory_order_relaxed);
        if (m_head.compare_exchange_weak(head, JmWord(next, JmTag(head) + 1), std::memory_order_acq_rel,
                                         std::memory_order_acquire)) {
            m_live.fetch_add(1, std::memory_order_relaxed);
            return At(index);
        }
    }
}

void CJmFreeList::Give(void* record) {
    Link* link = static_cast<Link*>(record) - 1;
    ASSERTMSG((reinterpret_cast<uintptr_t>(link) & (MEMORY_ALLOCATION_ALIGNMENT - 1)) == 0,
              "((unsigned_ptr)node & (MEMORY_ALLOCATION_ALIGNMENT - 1)) == 0");
    if (m_stashSlot != JM_NO_STASH) {
        GiveStashed(link->index);
        return;
    }
    m_live.fetch_sub(1, std::memory_order_relaxed);
    PushChain(link->index, link->index);
}

void CJmFreeList::Release() {
    const uint32_t made = m_next.load(std::memory_order_acquire);
    for (uint32_t segment = 0; segment < (made >> SEGMENT_SHIFT); ++segment) {
        unsigned char* block = m_segments[segment].exchange(nullptr, std::memory_order_acq_rel);
        if (m_chunkStart[segment].load(std::memory_order_relaxed))
            MemFree(block, __FILE__, __LINE__);
    }
    m_head.store(JM_NIL, std::memory_order_release);
    m_next.store(0, std::memory_order_release);
    m_live.store(0, std::memory_order_release);
    m_generation.fetch_add(1, std::memory_order_acq_rel);
}

// ---------------------------------------------------------------------------

void CJmQueue::InitNode(void* record) {
    Node* node = static_cast<Node*>(record);
    new (&node->next) std::atomic<uint64_t>(JM_NIL);
    new (&node->item) std::atomic<void*>(nullptr);
}

void CJmQueue::Init() {
    void* dummy = m_nodes.Take();
    const uint32_t index = m_nodes.IndexOf(dummy);
    Node* node = static_cast<Node*>(dummy);
    node->next.store(JmWord(JM_NIL, JmTag(node->next.load(std::memory_order_relaxed)) + 1), std::memory_order_relaxed);
    m_head.store(JmWord(index, 0), std::memory_order_release);
    m_tail.store(JmWord(index, 0), std::memory_order_release);
}

void CJmQueue::Enqueue(void* item) {
    Node* node = static_cast<Node*>(m_nodes.Take());
    const uint32_t index = m_nodes.IndexOf(node);
    node->item.store(item, std::memory_order_relaxed);
    node->next.store(JmWord(JM_NIL, JmTag(node->next.load(std::memory_order_relaxed)) + 1), std::memory_order_release);
    uint64_t tail;
    for (;;) {
        tail = m_tail.load(std::memory_order_acquire);
        Node* last = NodeAt(JmIndex(tail));
        uint64_t next = last->next.load(std::memory_order_acquire);
        if (tail != m_tail.load(std::memory_order_acquire))
            continue;
        if (JmIndex(next) == JM_NIL) {
            if (last->next.compare_exchange_weak(next, JmWord(index, JmTag(next) + 1), std::memory_order_acq_rel))
                break;
        } else {
            // The tail lags behind: help it along.
            m_tail.compare_exchange_weak(tail, JmWord(JmIndex(next), JmTag(tail) + 1), std::memory_order_acq_rel);
        }
    }
    m_tail.compare_exchange_strong(tail, JmWord(index, JmTag(tail) + 1), std::memory_order_acq_rel);
}

void* CJmQueue::Dequeue() {
    for (;;) {
        uint64_t head = m_head.load(std::memory_order_acquire);
        Node* first = NodeAt(JmIndex(head));
        const uint64_t next = first->next.load(std::memory_order_acquire);
        // The head must not pass the tail, which lags at most one node behind
        // the last: once a node follows `next`, the tail has reached `next`,
        // and the producers' tail line need not be read at all.
        const bool empty = JmIndex(next) == JM_NIL;
        const bool nextIsLast =
            !empty && JmIndex(NodeAt(JmIndex(next))->next.load(std::memory_order_acquire)) == JM_NIL;
        const uint64_t tail = nextIsLast ? m_tail.load(std::memory_order_acquire) : JmWord(JM_NIL, 0);
        // Every read above saw the head's node in this one turn in the queue:
        // not yet taken out and used again.
        if (head != m_head.load(std::memory_order_acquire))
            continue;
        if (empty)
            return nullptr;
        if (JmIndex(tail) == JmIndex(head)) {
            uint64_t expected = tail;
            m_tail.compare_exchange_weak(expected, JmWord(JmIndex(next), JmTag(tail) + 1), std::memory_order_acq_rel);
            continue;
        }
        // Read before the swap: once the head moves on, the node may be reused.
        void* item = NodeAt(JmIndex(next))->item.load(std::memory_order_relaxed);
        if (m_head.compare_exchange_weak(head, JmWord(JmIndex(next), JmTag(head) + 1), std::memory_order_acq_rel)) {
            m_nodes.Give(first);
            return item;
        }
    }
}

void CJmQueue::Drain() {
    while (Dequeue()) {
    }
}

void CJmQueue::Release() {
    m_nodes.Release();
    m_head.store(JM_NIL, std::memory_order_release);
    m_tail.store(JM_NIL, std::memory_order_release);
}
