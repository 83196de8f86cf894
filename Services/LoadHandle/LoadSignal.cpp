#include "Services/LoadHandle/LoadSignal.h"

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

CLoadSignal* CLoadSignal::Create() { return MemNew<CLoadSignal>(MemCategoryGetAssetService()); }

void CLoadSignal::Set() {
    m_event.Set();
    Release();
}

void CLoadSignal::Wait() {
    m_event.Wait(false);
    Release();
}

void CLoadSignal::Release() {
    if (m_refCount.Release())
        MemDelete(this);
}
