#pragma once
// The one intrusive reference count of objects that several holders share
// and that go away when the last holder lets go. Every such count takes and
// drops references with the same memory orders:
// - taking one orders nothing (relaxed): its taker reaches the object
//   through a reference it already holds;
// - dropping one is acquire-release: the last holder, which destroys the
//   object, sees every write the other holders made before they let go.
//
//   void CThing::AddRef() { m_refCount.AddRef(); }
//   void CThing::Release() {
//       if (m_refCount.Release())
//           MemDelete(this);
//   }

#include <atomic>

#include "Core/Basics/Assert.h"

class CRefCount {
public:
    constexpr explicit CRefCount(unsigned initial) : m_count(initial) {}
    CRefCount(const CRefCount&) = delete;
    CRefCount& operator=(const CRefCount&) = delete;

    // The count after this reference.
    unsigned AddRef() { return m_count.fetch_add(1, std::memory_order_relaxed) + 1; }

    // A reference, unless the last one has already gone (an object found in a
    // registry while another thread drops it): false then.
    bool TryAddRef() {
        unsigned count = m_count.load(std::memory_order_relaxed);
        while (count)
            if (m_count.compare_exchange_weak(count, count + 1, std::memory_order_acquire, std::memory_order_relaxed))
                return true;
        return false;
    }

    // Drops one reference; true when it was the last, and the caller then
    // destroys the object. *left, when given, gets the references that remain.
    // Dropping a reference nobody holds is the caller's fault: it asserts
    // `text` and changes nothing (the count never wraps).
    bool Release(unsigned* left = nullptr, const char* text = "m_refCount.count") {
        unsigned count = m_count.load(std::memory_order_relaxed);
        do {
            if (!count) {
                ASSERTMSG(false, text);
                if (left)
                    *left = 0;
                return false;
            }
        } while (!m_count.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel,
                                                std::memory_order_relaxed));
        if (left)
            *left = count - 1;
        return count == 1;
    }

    // Starts the count again for an object that a pool hands out anew; nobody
    // else may hold it.
    void Reset(unsigned count) { m_count.store(count, std::memory_order_relaxed); }

    // The count at some recent moment (reports, tests and assertions).
    unsigned Count() const { return m_count.load(std::memory_order_acquire); }

private:
    std::atomic<unsigned> m_count;
};
