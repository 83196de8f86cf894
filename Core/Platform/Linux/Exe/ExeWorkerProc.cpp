// The lock-free list of worker procedures.
//
// Nodes are ordered by procedure address between a head node (procedure 0)
// and a tail node (the largest address); neither is ever called. A removed
// node carries a mark in bit 0 of its next pointer until a walk unlinks it.
// Unlinked nodes go to a free list and are reused, never returned to the
// heap while the process runs, so a thread still walking an old node reads
// valid memory.

#include <atomic>
#include <cstdint>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Core/Platform/Common/WorkerProc.h"
#include "Core/Platform/Linux/Exe/Error/ExeError.h"

namespace {

constexpr uintptr_t NODE_REMOVED = 1;
constexpr uintptr_t PROC_HEAD = 0;
constexpr uintptr_t PROC_TAIL = UINTPTR_MAX;
constexpr unsigned REFILL_BATCH = 64;

struct WorkerNode {
    // Every node ever made, chained for the teardown: the free stacks keep
    // their heads tagged, which leak checkers do not read as pointers.
    WorkerNode* allNext = nullptr;
    std::atomic<WorkerNode*> freeNext{nullptr};
    std::atomic<uintptr_t> next{0};
    std::atomic<uintptr_t> proc{0};
};

WorkerNode* NodeOf(uintptr_t link) { return reinterpret_cast<WorkerNode*>(link & ~NODE_REMOVED); }

// The free list: a stack whose head word carries a 16-bit change count in
// its top bits, so that a pop never takes a stale head (user addresses fit
// in 48 bits).
class CFreeStack {
public:
    void Push(WorkerNode* node) {
        uint64_t old = m_head.load(std::memory_order_seq_cst);
        for (;;) {
            node->freeNext.store(Pointer(old), std::memory_order_seq_cst);
            const uint64_t desired = Pack(node, Tag(old) + 1);
            if (m_head.compare_exchange_weak(old, desired, std::memory_order_seq_cst))
                return;
        }
    }
    // Takes the whole stack; the nodes stay chained through freeNext.
    WorkerNode* TakeAll() {
        uint64_t old = m_head.load(std::memory_order_seq_cst);
        while (!m_head.compare_exchange_weak(old, Pack(nullptr, Tag(old) + 1), std::memory_order_seq_cst)) {
        }
        return Pointer(old);
    }
    WorkerNode* Pop() {
        uint64_t old = m_head.load(std::memory_order_seq_cst);
        for (;;) {
            WorkerNode* node = Pointer(old);
            if (!node)
                return nullptr;
            const uint64_t desired = Pack(node->freeNext.load(std::memory_order_seq_cst), Tag(old) + 1);
            if (m_head.compare_exchange_weak(old, desired, std::memory_order_seq_cst))
                return node;
        }
    }

private:
    static constexpr unsigned TAG_SHIFT = 48;
    static WorkerNode* Pointer(uint64_t word) {
        return reinterpret_cast<WorkerNode*>(word & ((uint64_t{1} << TAG_SHIFT) - 1));
    }
    static uint64_t Tag(uint64_t word) { return word >> TAG_SHIFT; }
    static uint64_t Pack(WorkerNode* node, uint64_t tag) {
        return reinterpret_cast<uint64_t>(node) | (tag << TAG_SHIFT);
    }

    std::atomic<uint64_t> m_head{0};
};

struct WorkerProcList {
    WorkerNode* head = nullptr;
    std::atomic<WorkerNode*> all{nullptr};
    CFreeStack free;
    CFreeStack retired;
    std::atomic<unsigned> walkers{0};
};

// Counts a walk of the list for as long as it may hold nodes.
class CWalkScope {
public:
    explicit CWalkScope(WorkerProcList* list) : m_list(list) {
        m_list->walkers.fetch_add(1, std::memory_order_seq_cst);
    }
    ~CWalkScope() { m_list->walkers.fetch_sub(1, std::memory_order_seq_cst); }
    CWalkScope(const CWalkScope&) = delete;
    CWalkScope& operator=(const CWalkScope&) = delete;

private:
    WorkerProcList* m_list;
};

void PushChain(CFreeStack* stack, WorkerNode* node) {
    while (node) {
        WorkerNode* next = node->freeNext.load(std::memory_order_seq_cst);
        stack->Push(node);
        node = next;
    }
}

// Every node taken here was unlinked before the take; when the calling walk
// is the only one left, every walk that might have held such a node has
// ended, and later walks cannot reach them.
void Recycle(WorkerProcList* list) {
    WorkerNode* retired = list->retired.TakeAll();
    if (!retired)
        return;
    PushChain(list->walkers.load(std::memory_order_seq_cst) == 1 ? &list->free : &list->retired, retired);
}

constinit WorkerProcList* s_list = nullptr;

WorkerNode* AllocNode(WorkerProcList* list) {
    WorkerNode* node = MemNew<WorkerNode>(MemCategoryGetUncategorized());
    ASSERT((reinterpret_cast<uintptr_t>(node) & 15) == 0);
    WorkerNode* first = list->all.load(std::memory_order_seq_cst);
    do {
        node->allNext = first;
    } while (!list->all.compare_exchange_weak(first, node, std::memory_order_seq_cst));
    return node;
}

WorkerNode* TakeNode(WorkerProcList* list) {
    if (WorkerNode* node = list->free.Pop())
        return node;
    for (unsigned i = 0; i < REFILL_BATCH; ++i)
        list->free.Push(AllocNode(list));
    return AllocNode(list);
}

// The first node whose procedure is not below `key`, and the link that leads
// to it. Marked nodes met on the way are unlinked.
WorkerNode* Find(WorkerProcList* list, uintptr_t key, std::atomic<uintptr_t>** outPrev) {
restart:
    std::atomic<uintptr_t>* prev = &list->head->next;
    WorkerNode* node = NodeOf(prev->load(std::memory_order_seq_cst));
    for (;;) {
        if (!node) {
            ErrorFatal(ERROR_TYPE_FATAL, "CWorkerProc::FindWindow", __FILE__, __LINE__, nullptr);
            return nullptr;
        }
        const uintptr_t next = node->next.load(std::memory_order_seq_cst);
        if (next & NODE_REMOVED) {
            uintptr_t expected = reinterpret_cast<uintptr_t>(node);
            if (!prev->compare_exchange_strong(expected, next & ~NODE_REMOVED, std::memory_order_seq_cst))
                goto restart;
            list->retired.Push(node);
            node = NodeOf(next);
            continue;
        }
        if (node->proc.load(std::memory_order_seq_cst) >= key) {
            *outPrev = prev;
            return node;
        }
        prev = &node->next;
        node = NodeOf(next);
    }
}

void WorkerProcTeardown() {
    WorkerProcList* list = s_list;
    if (!list)
        return;
    s_list = nullptr;
    // Every node is in the list, on a free stack or retired; the chain of all
    // nodes frees each once.
    list->free.TakeAll();
    list->retired.TakeAll();
    for (WorkerNode* node = list->all.load(std::memory_order_seq_cst); node;) {
        WorkerNode* next = node->allNext;
        MemDelete(node);
        node = next;
    }
    ASSERTMSG(!list->free.Pop(), "InterlockedPopEntrySList(&m_head) == NULL");
    MemDelete(list);
}

}  // namespace

bool WorkerProcAdd(WorkerProcFn workerProc) {
    ASSERT(workerProc);
    WorkerProcList* list = s_list;
    ASSERTMSG(list, "WorkerProcStaticInit");
    if (!workerProc || !list)
        return false;
    const uintptr_t key = reinterpret_cast<uintptr_t>(workerProc);
    const CWalkScope walk(list);
    Recycle(list);
    for (;;) {
        std::atomic<uintptr_t>* prev = nullptr;
        WorkerNode* found = Find(list, key, &prev);
        if (found->proc.load(std::memory_order_seq_cst) == key)
            return false;
        WorkerNode* node = TakeNode(list);
        node->next.store(reinterpret_cast<uintptr_t>(found), std::memory_order_seq_cst);
        node->proc.store(key, std::memory_order_seq_cst);
        uintptr_t expected = reinterpret_cast<uintptr_t>(found);
        if (prev->compare_exchange_strong(expected, reinterpret_cast<uintptr_t>(node), std::memory_order_seq_cst))
            return true;
        list->free.Push(node);
    }
}

bool WorkerProcRemove(WorkerProcFn workerProc) {
    ASSERT(workerProc);
    WorkerProcList* list = s_list;
    if (!workerProc || !list)
        return false;
    const uintptr_t key = reinterpret_cast<uintptr_t>(workerProc);
    const CWalkScope walk(list);
    Recycle(list);
    for (;;) {
        std::atomic<uintptr_t>* prev = nullptr;
        WorkerNode* found = Find(list, key, &prev);
        if (found->proc.load(std::memory_order_seq_cst) != key)
            return false;
        uintptr_t next = found->next.load(std::memory_order_seq_cst);
        if (next & NODE_REMOVED)
            return true;
        if (!found->next.compare_exchange_strong(next, next | NODE_REMOVED, std::memory_order_seq_cst))
            continue;
        // One try to unlink; a node that stays linked goes with the next walk.
        uintptr_t expected = reinterpret_cast<uintptr_t>(found);
        if (prev->compare_exchange_strong(expected, next, std::memory_order_seq_cst))
            list->retired.Push(found);
        return true;
    }
}

uint32_t WorkerProcRun(unsigned threadIndex) {
    WorkerProcList* list = s_list;
    uint32_t least = WORKER_PROC_NO_WISH;
    if (!list)
        return least;
    const CWalkScope walk(list);
    std::atomic<uintptr_t>* prev = &list->head->next;
    WorkerNode* node = NodeOf(prev->load(std::memory_order_seq_cst));
    while (node) {
        const uintptr_t proc = node->proc.load(std::memory_order_seq_cst);
        if (proc == PROC_TAIL)
            break;
        const uintptr_t next = node->next.load(std::memory_order_seq_cst);
        if (next & NODE_REMOVED) {
            // Unlinked when nothing changed in front of it; never run again.
            uintptr_t expected = reinterpret_cast<uintptr_t>(node);
            if (prev->compare_exchange_strong(expected, next & ~NODE_REMOVED, std::memory_order_seq_cst))
                list->retired.Push(node);
            node = NodeOf(next);
            continue;
        }
        const uint32_t wait = reinterpret_cast<WorkerProcFn>(proc)(threadIndex);
        if (wait < least)
            least = wait;
        prev = &node->next;
        node = NodeOf(next);
    }
    return least;
}

void ExeWorkerProcStartup() {
    if (s_list)
        return;
    WorkerProcList* list = MemNew<WorkerProcList>(MemCategoryGetUncategorized());
    WorkerNode* head = AllocNode(list);
    WorkerNode* tail = AllocNode(list);
    head->proc.store(PROC_HEAD, std::memory_order_seq_cst);
    tail->proc.store(PROC_TAIL, std::memory_order_seq_cst);
    tail->next.store(0, std::memory_order_seq_cst);
    head->next.store(reinterpret_cast<uintptr_t>(tail), std::memory_order_seq_cst);
    list->head = head;
    s_list = list;
    StartupRegisterExit(WorkerProcTeardown);
}
