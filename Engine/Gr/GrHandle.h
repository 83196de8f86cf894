#pragma once
// The counted base of the graphics objects that commands and the deferred
// release list hold: texture handles and the id objects (GrId.h). The count
// is interlocked; the release that takes it to zero runs Destroy, which
// deletes the object (MemNew/MemDelete) unless a derived class returns it
// to a pool of its own.

#include <atomic>
#include <cstdint>

struct MemAccess;

class CGrHandle {
public:
    CGrHandle(const CGrHandle&) = delete;
    CGrHandle& operator=(const CGrHandle&) = delete;

    // The count after the call.
    uint32_t AddRef() { return m_refCount.fetch_add(1, std::memory_order_relaxed) + 1; }
    // Asserts "m_refCount.count"; the last release destroys.
    uint32_t Release();
    uint32_t GetRefCount() const { return m_refCount.load(std::memory_order_acquire); }

protected:
    CGrHandle() = default;
    // Asserts "!m_refCount".
    virtual ~CGrHandle();
    // Runs when the last reference goes: deletes the object.
    virtual void Destroy();

private:
    friend struct MemAccess;
    std::atomic<uint32_t> m_refCount{0};
};
