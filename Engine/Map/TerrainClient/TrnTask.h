#pragma once
// The terrain client's work queues: one first-in-first-out queue per task
// type, served in generations. All work of the oldest stamp goes first, and
// within a stamp the types in order (build, level of detail, triangulation,
// material request, material assignment); a type passed over for a stamp is
// not revisited until that stamp is chosen again. Nodes are recycled, so
// queuing allocates nothing once warm.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"

struct CTrnChunk;

enum ETrnTask : unsigned {
    TASK_BUILD = 0,
    TASK_LOD = 1,
    TASK_TRIANGULATION = 2,
    TASK_MATERIAL_REQUEST = 3,
    TASK_MATERIAL_ASSIGN = 4,
    TASKS = 5,
    TASK_NONE = 5,
};

struct TrnTaskNode {
    uint32_t stamp;
    uint32_t cx, cy;
    uint32_t phase;  // build: 0, 1; triangulation: 0, 1, 2
    uint32_t word;
    uint32_t next;   // node index, TRN_TASK_END at the tail
};

constexpr uint32_t TRN_TASK_END = 0xFFFFFFFFu;

class CTrnTaskQueue {
public:
    // Types 0, 1, 3, 4; build, level of detail and material request are queued once per chunk.
    void Add(unsigned type, uint32_t stamp, CTrnChunk* chunk);
    void AddTriangulation(uint32_t stamp);
    // Chooses the oldest work when idle; the stamp being served (0 when idle).
    uint32_t CurrentStamp();
    unsigned ActiveTask() const { return m_active; }
    TrnTaskNode* Head(unsigned type);
    void Pop(unsigned type);
    void RemoveChunk(unsigned type, Coord2u coord);
    void Clear();
    unsigned Count(unsigned type) const { return m_queue[type].count; }
    unsigned Total() const { return m_total; }

private:
    struct Queue {
        uint32_t head = TRN_TASK_END, tail = TRN_TASK_END;
        unsigned count = 0;
        uint32_t headStamp = 0;
    };

    void Append(unsigned type, const TrnTaskNode& node);
    void FreeNode(uint32_t index);
    void ChooseBest();
    void Advance();

    Queue m_queue[TASKS];
    TArray<TrnTaskNode> m_nodes;
    uint32_t m_free = TRN_TASK_END;
    uint32_t m_stamp = 0;
    unsigned m_active = TASK_NONE;
    unsigned m_total = 0;
};
