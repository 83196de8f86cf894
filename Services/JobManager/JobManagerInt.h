#pragma once
// The job manager's lock-free building blocks. Records live in segments that
// stay allocated while the manager holds any record, so a record is named by
// a 32-bit index and a thread that reads a stale index still reads mapped
// memory. List heads and queue ends pair an index with a change tag in one
// 64-bit word, swapped by one compare-exchange, which rules out ABA.

#include <atomic>
#include <cstddef>
#include <cstdint>

constexpr uint32_t JM_NIL = 0xFFFFFFFF;
constexpr size_t JM_CACHE_LINE = 64;
// Free lists whose records a thread takes from a private stash (the queue
// node lists, one per priority); JM_NO_STASH for the others.
constexpr unsigned JM_STASH_SLOTS = 3;
constexpr unsigned JM_NO_STASH = JM_STASH_SLOTS;

// Records of one size with a free list (a lock-free stack). Each record is
// preceded by its 16-byte link: the next free index and its own index.
//
// A list with a stash slot works in runs of up to STASH_BATCH records. A
// thread gives records into a private run and pushes the run onto the shared
// list whole once it is full (or when `FlushGiven` is called); a thread takes
// records from a private run that it pops off the shared list whole, with one
// compare-exchange and without walking it. The thread that queues jobs then
// takes its nodes without meeting the workers that give them back, and
// neither side pulls the other's records into its cache before it uses
// them. A thread that ends strands at most one run of each kind until the
// list is released; such a list counts no live records.
class CJmFreeList {
public:
    using InitProc = void (*)(void* record);

    // Records are padded to 16 bytes, so that every link and record after
    // the first keeps the heap block's 16-byte alignment.
    constexpr CJmFreeList(unsigned recordBytes, InitProc init, unsigned stashSlot = JM_NO_STASH)
        : m_recordBytes((recordBytes + 15) & ~15u), m_init(init), m_stashSlot(stashSlot) {}
    CJmFreeList(const CJmFreeList&) = delete;
    CJmFreeList& operator=(const CJmFreeList&) = delete;

    // The batch a refill makes when the list runs dry.
    void SetRefill(unsigned count) { m_refill.store(count, std::memory_order_relaxed); }
    // Makes `count` records ready on the list.
    void Reserve(unsigned count);
    void* Take();
    void Give(void* record);
    // Pushes this thread's run of given records onto the shared list (lists
    // with a stash slot; the others give every record at once).
    void FlushGiven();
    // Records made so far; records handed out and not given back (lists
    // without a stash).
    unsigned Made() const { return m_next.load(std::memory_order_acquire); }
    unsigned Live() const { return m_live.load(std::memory_order_acquire); }
    // Changes with every release: a record kept aside from an earlier
    // generation is gone.
    uint32_t Generation() const { return m_generation.load(std::memory_order_acquire); }
    // Frees every segment; no record may be in use.
    void Release();

    void* At(uint32_t index) const;
    uint32_t IndexOf(const void* record) const;

private:
    struct Link {
        std::atomic<uint32_t> next;
        uint32_t index;
        // On the first record of a run on the shared list of a stashed list:
        // the run's last record and its length. Always some record's index,
        // so that a stale read stays inside the list.
        std::atomic<uint32_t> runLast;
        std::atomic<uint32_t> runLength;
    };
    static constexpr unsigned STASH_BATCH = 64;
    static constexpr unsigned SEGMENT_SHIFT = 8;
    static constexpr unsigned SEGMENT_RECORDS = 1u << SEGMENT_SHIFT;
    static constexpr unsigned MAX_SEGMENTS = 1u << 14;  // 4M records

    size_t Stride() const { return sizeof(Link) + m_recordBytes; }
    Link* LinkAt(uint32_t index) const;
    // A run of new records: all but the last go onto the list.
    void* Grow(unsigned count, bool keepOne);
    void PushChain(uint32_t first, uint32_t last);
    // Links records [first, first + count) into runs and pushes them.
    void PushRuns(uint32_t first, uint32_t count);
    void* TakeStashed();
    void GiveStashed(uint32_t index);

    // The head and the live count change with every take and give: each has
    // a cache line of its own, away from the segment table that every
    // index look-up reads.
    alignas(JM_CACHE_LINE) std::atomic<uint64_t> m_head{JM_NIL};  // index, and the tag in the high word
    alignas(JM_CACHE_LINE) std::atomic<uint32_t> m_live{0};
    alignas(JM_CACHE_LINE) unsigned m_recordBytes;
    InitProc m_init;
    unsigned m_stashSlot;
    // Changes with every release, so that a stash of released records is dropped.
    std::atomic<uint32_t> m_generation{1};
    std::atomic<uint32_t> m_next{0};  // the next index to make
    std::atomic<unsigned> m_refill{256};
    std::atomic<unsigned char*> m_segments[MAX_SEGMENTS] = {};
    std::atomic<bool> m_chunkStart[MAX_SEGMENTS] = {};  // a segment that begins a heap block
};

// The two-ended queue of Michael and Scott over indexed nodes, one dummy
// node at the head. Each queue has its own node free list.
class CJmQueue {
public:
    constexpr explicit CJmQueue(unsigned stashSlot) : m_nodes(sizeof(Node), InitNode, stashSlot) {}
    CJmQueue(const CJmQueue&) = delete;
    CJmQueue& operator=(const CJmQueue&) = delete;

    void Init();
    void Enqueue(void* item);
    // The oldest item, or null.
    void* Dequeue();
    // Empties the queue; its nodes go back to the node list.
    void Drain();
    // Frees the nodes: the queue must be re-initialised before use.
    void Release();
    CJmFreeList& Nodes() { return m_nodes; }

private:
    struct Node {
        std::atomic<uint64_t> next;  // index and tag
        std::atomic<void*> item;
    };
    static void InitNode(void* record);
    Node* NodeAt(uint32_t index) const { return static_cast<Node*>(m_nodes.At(index)); }

    CJmFreeList m_nodes;
    // Producers swap the tail, consumers the head: apart, they do not share a line.
    alignas(JM_CACHE_LINE) std::atomic<uint64_t> m_head{JM_NIL};
    alignas(JM_CACHE_LINE) std::atomic<uint64_t> m_tail{JM_NIL};
};

inline uint32_t JmIndex(uint64_t word) { return static_cast<uint32_t>(word); }
inline uint32_t JmTag(uint64_t word) { return static_cast<uint32_t>(word >> 32); }
inline uint64_t JmWord(uint32_t index, uint32_t tag) { return (uint64_t{tag} << 32) | index; }
