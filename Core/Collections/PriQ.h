#pragma once
// TPriQ: an intrusive binary-heap priority queue. Each node carries a
// CPriority at the queue's link offset, which holds the node's 64-bit key
// (smaller first by default), its heap index and the queue that holds it.

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"

#include <cstdint>

constexpr unsigned PRIQ_INDEX_NONE = static_cast<unsigned>(-1);

class CPriority {
public:
    bool IsLinked() const { return m_queue != nullptr; }
    uint64_t Key() const { return m_key; }
    unsigned Index() const { return m_index; }

private:
    template <class T, class Less>
    friend class TPriQ;

    uint64_t m_key = 0;
    unsigned m_index = PRIQ_INDEX_NONE;
    const void* m_queue = nullptr;
};

struct TPriQLessKey {
    bool operator()(uint64_t a, uint64_t b) const { return a < b; }
};

// Keys holding a 32-bit millisecond clock compare by signed difference, so
// due times stay in order across the clock's wrap.
struct TPriQLessWrapMs {
    bool operator()(uint64_t a, uint64_t b) const {
        return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)) < 0;
    }
};

template <class T, class Less = TPriQLessKey>
class TPriQ {
public:
    constexpr explicit TPriQ(int linkOffset) : m_linkOffset(linkOffset) {}
    TPriQ(const TPriQ&) = delete;
    TPriQ& operator=(const TPriQ&) = delete;
    ~TPriQ() { Clear(); }

    CPriority* GetLink(const T* node) const {
        return reinterpret_cast<CPriority*>(reinterpret_cast<uintptr_t>(node) + static_cast<uintptr_t>(m_linkOffset));
    }

    unsigned Count() const { return m_heap.Count(); }
    T* Top() const { return m_heap.Count() ? m_heap.Data()[0] : nullptr; }
    T* operator[](unsigned index) const { return m_heap[index]; }

    void Push(T* node, uint64_t key) {
        CPriority* priority = GetLink(node);
        ASSERT(!priority->IsLinked());
        priority->m_key = key;
        priority->m_queue = this;
        priority->m_index = m_heap.Add(node);
        SiftUp(priority->m_index);
    }

    // Removes and returns the top node, or null when empty.
    T* Pop() {
        T* top = Top();
        if (top)
            RemoveAt(0);
        return top;
    }

    // The last node fills the hole and sifts up or down from there.
    void RemoveAt(unsigned index) {
        ASSERT(index < m_heap.Count());
        T* node = m_heap[index];
        T* last = m_heap.Pop();
        if (index < m_heap.Count()) {
            Place(last, index);
            Resift(index);
        }
        CPriority* priority = GetLink(node);
        priority->m_queue = nullptr;
        priority->m_index = PRIQ_INDEX_NONE;
    }
    void Remove(T* node) {
        CPriority* priority = GetLink(node);
        ASSERT(priority->m_queue == this);
        RemoveAt(priority->m_index);
    }

    // Restores the order after the node's key changed.
    void Update(T* node) {
        CPriority* priority = GetLink(node);
        ASSERT(priority->m_queue == this);
        Resift(priority->m_index);
    }
    void SetKey(T* node, uint64_t key) {
        CPriority* priority = GetLink(node);
        priority->m_key = key;
        if (priority->m_queue == this)
            Resift(priority->m_index);
    }

    void Clear() {
        for (T* node : m_heap) {
            CPriority* priority = GetLink(node);
            priority->m_queue = nullptr;
            priority->m_index = PRIQ_INDEX_NONE;
        }
        m_heap.Free();
    }

private:
    bool Before(unsigned a, unsigned b) const {
        return Less()(GetLink(m_heap.Data()[a])->m_key, GetLink(m_heap.Data()[b])->m_key);
    }
    void Place(T* node, unsigned index) {
        m_heap.Data()[index] = node;
        GetLink(node)->m_index = index;
    }
    void Swap(unsigned a, unsigned b) {
        T* nodeA = m_heap.Data()[a];
        Place(m_heap.Data()[b], a);
        Place(nodeA, b);
    }
    void Resift(unsigned index) {
        if (index && Before(index, (index - 1) / 2))
            SiftUp(index);
        else
            SiftDown(index);
    }
    void SiftUp(unsigned index) {
        while (index) {
            const unsigned parent = (index - 1) / 2;
            if (!Before(index, parent))
                break;
            Swap(index, parent);
            index = parent;
        }
    }
    void SiftDown(unsigned index) {
        const unsigned count = m_heap.Count();
        for (;;) {
            const unsigned left = 2 * index + 1;
            if (left >= count)
                break;
            unsigned child = left;
            if (left + 1 < count && Before(left + 1, left))
                child = left + 1;
            if (!Before(child, index))
                break;
            Swap(index, child);
            index = child;
        }
    }

    int m_linkOffset;
    TArray<T*> m_heap;
};
