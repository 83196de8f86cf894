#pragma once
// The typed scratch containers. A TScratchArray<T> takes a TArray<T> from the
// calling thread's pool when it is built and gives it back when it goes.

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Set.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/ScratchCollection/ScContext.h"

namespace ScratchCollection {

// For the leak report: the pool's name as the compiler spells it.
void ReportPoolLeak(const char* poolName);

template <class C>
struct TPooledContainer : CPooledNode {
    C container;
};

// What a pool needs of its containers beyond Clear and Free: the room they
// hold.
template <class T>
unsigned ScContainerCapacity(const TArray<T>& container) {
    return container.Alloc();
}
template <class K>
unsigned ScContainerCapacity(const TSetBasic<K>& container) {
    return container.Capacity();
}

// The pool of one container type C of elements T. A container given back
// is emptied with its storage kept (a set's used slots are marked free), so
// the next user finds it grown already.
template <class T, class C = TArray<T>>
class TScratchTypedCollectionPool final : public CCollectionPool {
    using Node = TPooledContainer<C>;

public:
    ~TScratchTypedCollectionPool() override {
        while (CPooledNode* node = m_free.Head())
            DestroyNode(node);
        if (m_lent.Head())
            ReportPoolLeak(__PRETTY_FUNCTION__);
    }

    CPooledNode* Create() override {
        Node* node = MemNew<Node>(MemCategoryGetServices());
        node->maxUsed = 0;
        node->lent = false;
        return node;
    }
    void DestroyNode(CPooledNode* node) override { MemDelete(static_cast<Node*>(node)); }
    unsigned ElementSize() const override { return sizeof(T); }
    void Shrink(CPooledNode* node) override { Container(node).Free(); }
    void Reset(CPooledNode* node) override { Container(node).Clear(); }
    unsigned Capacity(const CPooledNode* node) const override { return ScContainerCapacity(Container(node)); }
    unsigned Count(const CPooledNode* node) const override { return Container(node).Count(); }

    static C& Container(CPooledNode* node) { return static_cast<Node*>(node)->container; }
    static const C& Container(const CPooledNode* node) { return static_cast<const Node*>(node)->container; }
};

template <class T>
class TScratchArray {
    using Pool = TScratchTypedCollectionPool<T>;

public:
    TScratchArray() {
        m_node = ScContextAcquire(TypeId());
        if (!m_node) {
            Pool* pool = MemNew<Pool>(MemCategoryGetServices());
            m_node = pool->Create();
            ScCollectionAddAndRegister(pool, TypeId(), m_node);
        }
    }
    ~TScratchArray() { ScContextRelease(TypeId(), m_node); }
    TScratchArray(const TScratchArray&) = delete;
    TScratchArray& operator=(const TScratchArray&) = delete;

    TArray<T>& operator*() { return Pool::Container(m_node); }
    TArray<T>* operator->() { return &Pool::Container(m_node); }

    static uint32_t TypeId() {
        static const uint32_t s_typeId = ScCollectionNextTypeId();
        return s_typeId;
    }

private:
    CPooledNode* m_node;
};

template <class K>
class TScratchSet {
    using Pool = TScratchTypedCollectionPool<K, TSetBasic<K>>;

public:
    TScratchSet() {
        m_node = ScContextAcquire(TypeId());
        if (!m_node) {
            Pool* pool = MemNew<Pool>(MemCategoryGetServices());
            m_node = pool->Create();
            ScCollectionAddAndRegister(pool, TypeId(), m_node);
        }
    }
    ~TScratchSet() { ScContextRelease(TypeId(), m_node); }
    TScratchSet(const TScratchSet&) = delete;
    TScratchSet& operator=(const TScratchSet&) = delete;

    TSetBasic<K>& operator*() { return Pool::Container(m_node); }
    TSetBasic<K>* operator->() { return &Pool::Container(m_node); }

    static uint32_t TypeId() {
        static const uint32_t s_typeId = ScCollectionNextTypeId();
        return s_typeId;
    }

private:
    CPooledNode* m_node;
};

}  // namespace ScratchCollection
