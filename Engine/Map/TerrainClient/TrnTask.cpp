/*
 * Keeps one linked list of nodes per task type, with a node array and a free list common to them
 * all, and a cursor of active type and stamp that says what to serve next. CurrentStamp sets the
 * cursor when it is idle; the caller then reads Head of the active type and calls Pop, which moves
 * the cursor on once that queue has no more work of the stamp. RemoveChunk can move the cursor in
 * the same way.
 */
#include "Engine/Map/TerrainClient/TrnTask.h"

#include "Core/Basics/Assert.h"
#include "Engine/Map/TerrainClient/TrnChunk.h"

void CTrnTaskQueue::Add(unsigned type, uint32_t stamp, CTrnChunk* chunk) {
    // A nonzero entry is the chunk flag that stops a second queuing. Nothing in this class clears
    // it, not even Pop or Clear, so the chunk is refused until the flag is cleared from outside.
    static constexpr uint32_t ONCE[TASKS] = {CHUNK_FLAG_BUILD_QUEUED, CHUNK_FLAG_LOD_QUEUED, 0, CHUNK_FLAG_MATERIAL_QUEUED, 0};
    if (type == TASK_TRIANGULATION || type >= TASKS) {
        ErrorAssertFailed("No valid case for switch variable 'taskType'", __FILE__, __LINE__);
        return;
    }
    if (ONCE[type]) {
        if (chunk->FlagTest(ONCE[type])) return;
        chunk->FlagSet(ONCE[type]);
    }
    Append(type, {stamp, uint32_t(chunk->m_coord.x), uint32_t(chunk->m_coord.y), 0, 0, TRN_TASK_END});
}

void CTrnTaskQueue::AddTriangulation(uint32_t stamp) {
    Append(TASK_TRIANGULATION, {stamp, 0, 0, 0, 0, TRN_TASK_END});
}

void CTrnTaskQueue::Append(unsigned type, const TrnTaskNode& node) {
    uint32_t index = m_free;
    if (index != TRN_TASK_END) {
        // A free node's next links the free list, so it must be read before the copy overwrites
        // it.
        m_free = m_nodes[index].next;
        m_nodes[index] = node;
    } else {
        index = m_nodes.Add(node);
    }
    Queue& q = m_queue[type];
    if (q.tail == TRN_TASK_END) {
        q.head = index;
        q.headStamp = node.stamp;
    } else {
        m_nodes[q.tail].next = index;
    }
    q.tail = index;
    ++q.count;
    ++m_total;
}

void CTrnTaskQueue::FreeNode(uint32_t index) {
    m_nodes[index].next = m_free;
    m_free = index;
    --m_total;
}

uint32_t CTrnTaskQueue::CurrentStamp() {
    if (m_active == TASK_NONE && m_total) ChooseBest();
    return m_stamp;
}

void CTrnTaskQueue::ChooseBest() {
    unsigned best = TASK_NONE;
    // On equal stamps the strict comparison keeps the lower type; a head stamp of 0xFFFFFFFF is
    // never chosen.
    for (unsigned type = 0; type < TASKS; ++type) {
        const Queue& q = m_queue[type];
        if (!q.count || q.headStamp == 0xFFFFFFFFu) continue;
        if (best == TASK_NONE || q.headStamp < m_queue[best].headStamp) best = type;
    }
    ASSERTMSG(best != TASK_NONE, "bestTask != TASK_NONE");
    m_active = best;
    m_stamp = m_queue[best].headStamp;
}

void CTrnTaskQueue::Advance() {
    ASSERTMSG(m_active < TASKS, "m_activeTask < TASKS");
    // Later types alone are tried: while stamp 7 is at type 2, new type 0 work of stamp 7 waits
    // for ChooseBest. Running off the end leaves TASK_NONE.
    for (++m_active; m_active < TASKS; ++m_active) {
        if (m_queue[m_active].count && m_queue[m_active].headStamp == m_stamp) return;
    }
    ASSERTMSG(m_active <= TASK_NONE, "m_activeTask <= TASK_NONE");
    if (!m_total) {
        m_stamp = 0;
        return;
    }
    ChooseBest();
}

TrnTaskNode* CTrnTaskQueue::Head(unsigned type) {
    const Queue& q = m_queue[type];
    return q.head == TRN_TASK_END ? nullptr : &m_nodes[q.head];
}

void CTrnTaskQueue::Pop(unsigned type) {
    Queue& q = m_queue[type];
    if (!q.count) return;
    const uint32_t index = q.head;
    q.head = m_nodes[index].next;
    if (q.head == TRN_TASK_END) q.tail = TRN_TASK_END;
    q.headStamp = q.head == TRN_TASK_END ? 0 : m_nodes[q.head].stamp;
    --q.count;
    // The node is freed before Advance, which reads m_total to tell whether the cursor goes idle.
    FreeNode(index);
    if (type != m_active) return;
    if (q.count && q.headStamp == m_stamp) return;
    Advance();
}

void CTrnTaskQueue::RemoveChunk(unsigned type, Coord2u coord) {
    Queue& q = m_queue[type];
    uint32_t prev = TRN_TASK_END;
    for (uint32_t index = q.head; index != TRN_TASK_END;) {
        // FreeNode overwrites next, so the link is taken first.
        const uint32_t next = m_nodes[index].next;
        if (m_nodes[index].cx == coord.x && m_nodes[index].cy == coord.y) {
            if (prev == TRN_TASK_END) q.head = next;
            else m_nodes[prev].next = next;
            if (q.tail == index) q.tail = prev;
            --q.count;
            FreeNode(index);
        } else {
            prev = index;
        }
        index = next;
    }
    q.headStamp = q.head == TRN_TASK_END ? 0 : m_nodes[q.head].stamp;
    if (type == m_active && (!q.count || q.headStamp != m_stamp)) Advance();
}

void CTrnTaskQueue::Clear() {
    for (Queue& q : m_queue) q = Queue{};
    m_nodes.Clear();
    m_free = TRN_TASK_END;
    m_total = 0;
    m_stamp = 0;
    m_active = TASK_NONE;
}
