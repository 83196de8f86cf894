#include "Engine/Gr/GrHandle.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemNew.h"

uint32_t CGrHandle::Release() {
    const uint32_t before = m_refCount.fetch_sub(1, std::memory_order_acq_rel);
    ASSERTMSG(before, "m_refCount.count");
    if (before == 1)
        Destroy();
    return before - 1;
}

CGrHandle::~CGrHandle() { ASSERTMSG(!m_refCount.load(std::memory_order_relaxed), "!m_refCount"); }

void CGrHandle::Destroy() { MemDelete(this); }
