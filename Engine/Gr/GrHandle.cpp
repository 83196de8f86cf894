/*
 * Drops references to a counted object and destroys it at zero.
 */
#include "Engine/Gr/GrHandle.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemNew.h"

uint32_t CGrHandle::Release() {
    unsigned left;
    if (m_refCount.Release(&left))
        Destroy();
    // A local, because Destroy may have deleted this object.
    return left;
}

CGrHandle::~CGrHandle() { ASSERTMSG(!m_refCount.Count(), "!m_refCount"); }

void CGrHandle::Destroy() { MemDelete(this); }
