#pragma once
// The counted base of the graphics objects that commands and the deferred
// release list hold: texture handles and the id objects (GrId.h). The count
// is interlocked; the release that takes it to zero runs Destroy, which
// deletes the object (MemNew/MemDelete) unless a derived class returns it
// to a pool of its own.

#include <atomic>
#include <cstdint>
#include "Core/Platform/Common/RefCount.h"

struct MemAccess;

class CGrHandle {
public:
    CGrHandle(const CGrHandle&) = delete;
    CGrHandle& operator=(const CGrHandle&) = delete;

    // The count after the call.
    uint32_t AddRef() { return m_refCount.AddRef(); }
    // Asserts "m_refCount.count"; the last release destroys.
    uint32_t Release();
    uint32_t GetRefCount() const { return m_refCount.Count(); }

protected:
    CGrHandle() = default;
    // Asserts "!m_refCount".
    virtual ~CGrHandle();
    // Runs when the last reference goes: deletes the object.
    virtual void Destroy();

private:
    friend struct MemAccess;
    CRefCount m_refCount{0};
};
