// The registry of directory change monitors.
//
// Nothing here waits on the system's change notifications, so a deletion
// never waits for a thread to finish it: it completes on the caller's
// thread, and a signal returns at once.

#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/List.h"
#include "Core/Platform/Common/ChangeMonitor.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Core/Platform/Common/Sync.h"

// Keeps reference-counted monitors for directory paths and takes them apart in two steps. A live
// monitor sits in one list; an explicit delete, or the release of its last reference, gives it a
// deletion id and moves it to a second list. That list is drained on the calling thread: each
// monitor's notify is let go outside the lock, and the monitor is freed once no references remain.
// Counts, lists and ids share the module's lock, and ExeChangeStartup must run before any monitor
// is created.
class CChangeMonitor {
public:
    TLink<CChangeMonitor> liveLink;
    TLink<CChangeMonitor> deleteLink;
    unsigned refCount = 1;  // under the module lock
    IChangeNotify* notify = nullptr;
    char16_t* path = nullptr;
    // Zero while the monitor is live. Once set it is not cleared, so it also serves as the mark
    // that deletion has begun.
    uint32_t deleteId = 0;
    bool changed = false;

    CChangeMonitor() = default;
    // The links unlink themselves.
    ~CChangeMonitor() { MemFree(path, __FILE__, __LINE__); }
    CChangeMonitor(const CChangeMonitor&) = delete;
    CChangeMonitor& operator=(const CChangeMonitor&) = delete;
};

namespace {

struct ChangeModule {
    CCriticalSection lock;
    TList<CChangeMonitor> monitors{static_cast<int>(offsetof(CChangeMonitor, liveLink))};
    TList<CChangeMonitor> deletions{static_cast<int>(offsetof(CChangeMonitor, deleteLink))};
    uint32_t lastDeleteId = 0;
    uint32_t lastProcessedId = 0;
};

constinit ChangeModule* s_module = nullptr;

// Under the lock: from the live list to the deletion list, with an id.
void QueueDeletion(ChangeModule* module, CChangeMonitor* monitor) {
    // Zero is skipped when the counter wraps, since a monitor with id 0 counts as live.
    if (++module->lastDeleteId == 0)
        ++module->lastDeleteId;
    monitor->deleteId = module->lastDeleteId;
    monitor->liveLink.Unlink();
    module->deletions.InsertTail(monitor);
}

// Lets go of the notify objects of queued deletions, outside the lock.
// Monitors nobody references any more are destroyed.
void ProcessDeletions(ChangeModule* module) {
    for (;;) {
        CChangeMonitor* monitor;
        TRef<IChangeNotify> notify;
        {
            CCriticalSectionScope scope(module->lock);
            monitor = module->deletions.Head();
            if (!monitor)
                return;
            ASSERTMSG(monitor->deleteId, "m_deleteId");
            monitor->deleteLink.Unlink();
            // Taking the pointer out under the lock makes sure the notify is let go once, even if
            // several threads drain the list.
            notify = TRef<IChangeNotify>::Adopt(std::exchange(monitor->notify, nullptr));
            // This extra reference keeps the monitor alive while the lock is open. If another
            // thread drops the last outside reference meanwhile, the count stays at 1 and the
            // monitor is destroyed below instead.
            ++monitor->refCount;
        }
        // Letting go of the notify can run its destructor, which may call back into this module,
        // so the lock must not be held here.
        notify.Reset();
        bool destroy;
        {
            CCriticalSectionScope scope(module->lock);
            module->lastProcessedId = monitor->deleteId;
            destroy = --monitor->refCount == 0;
        }
        if (destroy)
            MemDelete(monitor);
    }
}

}  // namespace

void ChangeMonitorCreate(const char16_t* path, IChangeNotify* notify, CChangeMonitor** outMonitor) {
    ASSERT(path);
    ASSERT(outMonitor);
    ChangeModule* module = s_module;
    ASSERTMSG(module, "ExeChangeStartup");
    if (!path || !outMonitor || !module)
        return;
    CChangeMonitor* monitor = MemNew<CChangeMonitor>(MemCategoryGetFileService());
    // The pointer is stored without adding a reference and is later adopted by ProcessDeletions,
    // so the caller's reference passes to the monitor.
    monitor->notify = notify;
    monitor->path = StrDup(path);
    {
        CCriticalSectionScope scope(module->lock);
        module->monitors.InsertTail(monitor);
    }
    *outMonitor = monitor;
}

void ChangeMonitorAddRef(CChangeMonitor* monitor) {
    CCriticalSectionScope scope(s_module->lock);
    ++monitor->refCount;
}

unsigned ChangeMonitorGetRefCount(CChangeMonitor* monitor) {
    CCriticalSectionScope scope(s_module->lock);
    return monitor->refCount;
}

void ChangeMonitorRelease(CChangeMonitor* monitor) {
    ChangeModule* module = s_module;
    bool destroy = false;
    {
        CCriticalSectionScope scope(module->lock);
        ASSERTMSG(monitor->refCount, "m_refCount.count");
        // The zero test comes first, so that a release too many cannot wrap the count round to a
        // huge value.
        if (!monitor->refCount || --monitor->refCount)
            return;
        // If deletion has begun and the monitor has left the deletion list, nobody else will free
        // it, so it is destroyed here. If it is still in the list, ProcessDeletions finds the
        // count at 0 and frees it.
        if (monitor->deleteId) {
            destroy = !monitor->deleteLink.IsLinked();
        } else {
            // The last reference of a live monitor: it is deleted now.
            QueueDeletion(module, monitor);
        }
    }
    if (destroy)
        MemDelete(monitor);
    else
        ProcessDeletions(module);
}

void ChangeMonitorSignal(CChangeMonitor* monitor, bool wait) {
    (void)wait;
    ChangeModule* module = s_module;
    CCriticalSectionScope scope(module->lock);
    // A monitor that is being deleted must not be put back in the live list.
    if (monitor->deleteId)
        return;
    module->monitors.InsertTail(monitor);
    monitor->changed = true;
}

// Starts the deletion but leaves the caller's own reference in place; that one still has to be
// released. With a count of 1 it goes to 2 here, to 3 and back to 2 in ProcessDeletions, and ends
// at 1.
unsigned ChangeMonitorDelete(CChangeMonitor* monitor) {
    ChangeModule* module = s_module;
    uint32_t id;
    {
        CCriticalSectionScope scope(module->lock);
        ASSERTMSG(!monitor->deleteId, "!m_deleteId");
        if (monitor->deleteId)
            return 0;
        ++monitor->refCount;  // held until this call is done with it
        QueueDeletion(module, monitor);
        id = monitor->deleteId;
    }
    ProcessDeletions(module);
    uint32_t processed;
    {
        CCriticalSectionScope scope(module->lock);
        processed = module->lastProcessedId;
    }
    ChangeMonitorRelease(monitor);
    // Zero when this deletion was the last one processed. If its id is 5 and another thread has
    // meanwhile processed 7, the result is 2.
    return processed - id;
}

// The string belongs to the monitor, so it is valid only while the caller holds a reference.
const char16_t* ChangeMonitorGetPath(CChangeMonitor* monitor) { return monitor->path; }

void ExeChangeShutdown() {
    ChangeModule* module = s_module;
    if (!module)
        return;
    // Must come before the lock is taken, because the notify objects are let go with the lock
    // open.
    ProcessDeletions(module);
    CCriticalSectionScope scope(module->lock);
    ASSERTMSG(!module->monitors.Head(), "!s_monitors.Head()");
}

void ExeChangeStartup() {
    if (s_module)
        return;
    s_module = MemNew<ChangeModule>(MemCategoryGetFileService());
    StartupRegisterExit([] { MemDelete(std::exchange(s_module, nullptr)); });
}
