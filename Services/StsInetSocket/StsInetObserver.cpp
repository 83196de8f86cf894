// The global list of message observers.

#include <atomic>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Core/Platform/Common/Sync.h"
#include "Services/StsInetSocket/StsInetInt.h"

namespace {

constinit CCriticalSection s_observerLock;
// Under s_observerLock; made on first use and kept for the process.
constinit TArray<IStsInetObserver*>* s_observers = nullptr;
std::atomic<unsigned> s_observerCount{0};

bool ObserversNone() { return !s_observerCount.load(std::memory_order_acquire); }

void ObserversShutdown() {
    CCriticalSectionScope scope(s_observerLock);
    ASSERTMSG(!s_observers || !s_observers->Count(), "!s_observers.Count()");
    MemDelete(s_observers);
    s_observers = nullptr;
    s_observerCount.store(0, std::memory_order_release);
}

}  // namespace

void StsInetStartup() { StartupRegisterExit(ObserversShutdown); }

void StsInetAddObserver(IStsInetObserver* observer) {
    CCriticalSectionScope scope(s_observerLock);
    if (!s_observers)
        s_observers = MemNew<TArray<IStsInetObserver*>>(MemCategoryGetNetworking());
    s_observers->Add(observer);
    s_observerCount.store(s_observers->Count(), std::memory_order_release);
}

void StsInetRemoveObserver(IStsInetObserver* observer) {
    CCriticalSectionScope scope(s_observerLock);
    if (!s_observers)
        return;
    for (unsigned i = 0; i < s_observers->Count(); ++i) {
        if ((*s_observers)[i] == observer) {
            s_observers->RemoveAt(i);
            break;
        }
    }
    s_observerCount.store(s_observers->Count(), std::memory_order_release);
}

void StsInetObserveWritten(CInetMsgOut* msg, uint32_t optionFlags) {
    if (ObserversNone())
        return;
    CCriticalSectionScope scope(s_observerLock);
    for (IStsInetObserver* observer : *s_observers)
        observer->OnWritten(msg, optionFlags);
}

void StsInetObserveOutgoing(CInetMsgOut* msg, uint8_t* routeInfo, uint8_t* txnInfo) {
    if (ObserversNone())
        return;
    CCriticalSectionScope scope(s_observerLock);
    for (IStsInetObserver* observer : *s_observers) {
        if (observer->TestOutgoing(msg, routeInfo, txnInfo))
            observer->RewriteOutgoing(msg, routeInfo, txnInfo);
    }
}

void StsInetObserveBefore(CInetMsg* msg, const char16_t* managerName, uint8_t* routeInfo, uint8_t* txnInfo) {
    if (ObserversNone())
        return;
    CCriticalSectionScope scope(s_observerLock);
    for (IStsInetObserver* observer : *s_observers)
        observer->BeforeDispatch(msg, managerName, routeInfo, txnInfo);
}

void StsInetObserveAfter(CInetMsg* msg, const char16_t* managerName) {
    if (ObserversNone())
        return;
    CCriticalSectionScope scope(s_observerLock);
    for (IStsInetObserver* observer : *s_observers)
        observer->AfterDispatch(msg, managerName);
}

bool StsInetObserveCheck(CInetMsg* msg, const char16_t* managerName) {
    if (ObserversNone())
        return true;
    CCriticalSectionScope scope(s_observerLock);
    bool agreed = true;
    for (IStsInetObserver* observer : *s_observers)
        agreed = observer->CheckReceived(msg, managerName) && agreed;
    return agreed;
}

void StsInetObserveHeldRun(bool before, const char16_t* managerName, uint8_t* routeInfo, uint8_t* txnInfo) {
    if (ObserversNone())
        return;
    CCriticalSectionScope scope(s_observerLock);
    for (IStsInetObserver* observer : *s_observers) {
        if (before)
            observer->BeforeHeldRun(managerName, routeInfo, txnInfo);
        else
            observer->AfterHeldRun(managerName);
    }
}
