// Monitors of configuration files: one per file name, its documents, its
// watch handles and the delivery of changes.

#include "Services/StsLib/StsMonitor.h"

#include <atomic>
#include <cstddef>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Hash.h"
#include "Core/Collections/List.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/RefCount.h"
#include "Core/Platform/Common/Sync.h"
#include "Core/Platform/Common/Thread.h"
#include "Services/Config/Config.h"
#include "Services/StsLib/StsMain.h"
#include "Services/StsLib/StsPlatformInt.h"
#include "Services/StsLib/StsTimer.h"

namespace {

// One version of a watched file.
class CStsDocument {
public:
    // Whoever uses a document outside the monitor's lock holds a reference of its own, so Run may
    // replace m_current while another thread still delivers the old version.
    void AddRef() { m_refCount.AddRef(); }
    void Release() {
        if (m_refCount.Release())
            MemDelete(this);
    }
    ~CStsDocument() {
        ConfigDestroy(config);
        StsXmlFree(xml);
    }

    // Read fills exactly one of config and xml, and the document owns whichever it is.
    Config* config = nullptr;
    CStsXml* xml = nullptr;
    // The write time the poll saw just before this version was read; it stays 0 for the empty
    // documents made without server configuration.
    FileTime lastWrite = 0;

private:
    // Starts at 1 for the creator; that reference passes to m_current or m_pending.
    CRefCount m_refCount{1};
};

// The xml holder, not its root, chooses the call, so an XML file whose text did not parse still
// reaches OnXml, with a null root.
void MonitorDeliver(CStsDocument* document, IStsMonitorNotify* notify) {
    if (document->xml)
        notify->OnXml(StsXmlGetRoot(document->xml));
    else
        notify->OnConfig(document->config);
}

}  // namespace

class CStsMonitor;

// A registered handle. While open it sits in one of its monitor's two lists: m_have once the
// current document has been handed to it, m_waiting while a delivery is due. CloseWatch frees it.
class CStsWatch {
public:
    IStsMonitorNotify* notify = nullptr;
    CStsMonitor* monitor = nullptr;
    TLink<CStsWatch> link;
};

namespace {

constexpr int MONITOR_WATCH_LINK = static_cast<int>(offsetof(CStsWatch, link));

// Checks the file's last-write time every STS_MONITOR_POLL_MS.
class CStsPollTask final : public CStsTask {
public:
    // The task is a member of the monitor it points to, so the pointer needs no ownership.
    explicit CStsPollTask(CStsMonitor* monitor) : m_monitor(monitor) {}
    ~CStsPollTask() { StsTaskDestroyTimer(this); }
    int32_t Run() override;

private:
    CStsMonitor* m_monitor;
};

}  // namespace

// Lives from its first StsMonitorAdd until StsMonitorCloseAll. Its own task
// delivers the current document to the handles that wait for it.
class CStsMonitor final : public CStsTask {
public:
    explicit CStsMonitor(const char16_t* fileName) : m_poll(this) {
        StrCopy(m_name, fileName, STS_MONITOR_NAME_CHARS);
        m_kind = StsFileGetKind(fileName);
        StsAppGetConfigPath(ENV_MAX_PATH, m_path, fileName);
    }
    ~CStsMonitor() {
        // The delivery task comes off the timer before the documents are released, because Run
        // uses both of them.
        StsTaskDestroyTimer(this);
        if (m_current)
            m_current->Release();
        if (m_pending)
            m_pending->Release();
    }

    const char16_t* GetKey() const { return m_name; }

    // The first document: read from disk and polled from then on with
    // server configuration, else the empty one.
    void Start() {
        // Without server configuration no poll is scheduled, so this empty document stays current
        // for the monitor's whole life.
        if (!StsAppWithServerConfig()) {
            CCriticalSectionScope scope(m_lock);
            m_current = Read(true);
            return;
        }
        // Read does not open a trigger file, so its last-write time is all that can signal a
        // change.
        if (m_kind == STS_FILE_KIND_DEPLOY && !FileExists(m_path))
            StsPlatformCreateEmptyFile(m_path);
        // The first Poll finds no current document and therefore reads one at once; GetCurrent
        // relies on m_current being set when Start returns.
        Poll();
        StsTaskSchedule(&m_poll, STS_MONITOR_POLL_MS, false);
    }

    void Poll() {
        // The time is taken before the content is read. A write that lands in between shows up as
        // a different time at the next poll and is read again.
        const FileTime lastWrite = FileGetLastWriteTime(m_path);
        CCriticalSectionScope scope(m_lock);
        // Compared with the last time polled, not with the current document's time, so a change
        // that is still pending or could not be read is not read again every two seconds.
        if (m_current && lastWrite == m_lastSeen)
            return;
        m_lastSeen = lastWrite;
        OnFileChange(lastWrite);
    }

    // Takes a reference on the current document for the caller.
    CStsDocument* GetCurrent() {
        CCriticalSectionScope scope(m_lock);
        m_current->AddRef();
        return m_current;
    }

    // Both lists are searched, since a handle moves between them with each redelivery.
    bool HasNotify(const IStsMonitorNotify* notify) {
        CCriticalSectionScope scope(m_lock);
        for (const TList<CStsWatch>* list : {&m_have, &m_waiting}) {
            for (const CStsWatch* watch = list->Head(); watch; watch = list->Next(watch)) {
                if (watch->notify == notify)
                    return true;
            }
        }
        return false;
    }

    CStsWatch* AddWatch(IStsMonitorNotify* notify, const CStsDocument* delivered) {
        CStsWatch* watch = MemNew<CStsWatch>(MemCategoryGetNetworking());
        watch->notify = notify;
        watch->monitor = this;
        CCriticalSectionScope scope(m_lock);
        // The caller delivered its document without the lock, so Run may have installed a newer
        // one meanwhile. Such a handle goes to m_waiting and gets the newer version from the task.
        // Comparing pointers is reliable because the caller still holds its reference, so the
        // address cannot have been reused.
        if (m_current != delivered) {
            m_waiting.InsertTail(watch);
            StsTaskSchedule(this, 0, true);
        } else {
            m_have.InsertTail(watch);
        }
        return watch;
    }

    void CloseWatch(CStsWatch* watch) {
        {
            CCriticalSectionScope scope(m_lock);
            // Waits out a delivery to this handle on another thread, opening the lock so that Run
            // can clear m_delivering. A notify that closes its own handle from inside a delivery
            // is on the delivering thread and must not wait, or it would wait for itself.
            while (m_delivering == watch && m_deliveringThread != ThreadGetCurrentId()) {
                CCriticalSectionUnscope unscope(m_lock);
                ThreadSleep(1);
            }
            // Once unlinked, the handle can no longer be picked by Run, so OnWatchClosed is the
            // last call its notify gets through it.
            watch->link.Unlink();
        }
        // Called after the lock is released, so the notify may call back into the monitor.
        watch->notify->OnWatchClosed();
        MemDelete(watch);
    }

    void CloseAllWatches() {
        for (;;) {
            CStsWatch* watch;
            {
                // The lock covers just the choice of a handle; CloseWatch takes it again itself
                // and calls the notify without it. The lists are looked at afresh each round.
                CCriticalSectionScope scope(m_lock);
                watch = m_have.Head() ? m_have.Head() : m_waiting.Head();
            }
            if (!watch)
                return;
            CloseWatch(watch);
        }
    }

    void NotifyAgain(CStsWatch* watch) {
        CCriticalSectionScope scope(m_lock);
        // A handle that CloseWatch has already unlinked must not be put back into a list, as it is
        // about to be freed.
        if (!watch->link.IsLinked())
            return;
        m_waiting.InsertTail(watch);
        StsTaskSchedule(this, 0, true);
    }

    void NotifyAgain() {
        CCriticalSectionScope scope(m_lock);
        MoveAllToWaiting();
        StsTaskSchedule(this, 0, true);
    }

    // Installs a pending document, then serves m_waiting until it is empty. It does not repeat by
    // itself: each place that fills m_waiting or m_pending schedules it.
    int32_t Run() override {
        CCriticalSectionScope scope(m_lock);
        if (m_pending) {
            // A new version is owed to every handle, including those that already had the old one.
            MoveAllToWaiting();
            m_current->Release();
            m_current = std::exchange(m_pending, nullptr);
        }
        // The head is fetched anew each round because the lock is open during a delivery and
        // handles may be added, closed or queued again.
        while (CStsWatch* watch = m_waiting.Head()) {
            // Moved before the delivery, so that a NotifyAgain arriving during it puts the handle
            // back into m_waiting and is not lost.
            m_have.InsertTail(watch);
            CStsDocument* document = m_current;
            document->AddRef();
            m_delivering = watch;
            m_deliveringThread = ThreadGetCurrentId();
            // Copied while the lock is held: the notify may close its own handle during the call,
            // after which watch is freed and must not be read.
            IStsMonitorNotify* notify = watch->notify;
            {
                CCriticalSectionUnscope unscope(m_lock);
                MonitorDeliver(document, notify);
                document->Release();
            }
            m_delivering = nullptr;
        }
        return STS_TASK_NEVER;
    }

    THashLink<CStsMonitor> m_hashLink;

private:
    void MoveAllToWaiting() {
        // The loop ends because InsertTail takes the handle out of m_have as it joins m_waiting.
        while (CStsWatch* watch = m_have.Head())
            m_waiting.InsertTail(watch);
    }

    // Only INI and XML files are read from disk; other kinds get an empty configuration. With
    // createEmpty false a failed read yields null, and the caller keeps the document it has.
    CStsDocument* Read(bool createEmpty) {
        CStsDocument* document = nullptr;
        const bool fromDisk = StsAppWithServerConfig() != 0;
        if (m_kind == STS_FILE_KIND_XML) {
            CStsXml* xml = fromDisk ? StsFileReadXml(m_path, m_name, createEmpty, STS_MONITOR_MAX_BYTES)
                                    : StsXmlCreateEmpty(m_name);
            if (xml) {
                document = MemNew<CStsDocument>(MemCategoryGetNetworking());
                document->xml = xml;
            }
        } else {
            Config* config = fromDisk && m_kind == STS_FILE_KIND_INI
                                 ? StsFileReadConfig(m_path, m_name, createEmpty, STS_MONITOR_MAX_BYTES)
                                 : ConfigCreate(m_name, u"");
            if (config) {
                document = MemNew<CStsDocument>(MemCategoryGetNetworking());
                document->config = config;
            }
        }
        return document;
    }

    // Under m_lock.
    void OnFileChange(FileTime lastWrite) {
        if (!m_current) {
            m_current = Read(true);
            m_current->lastWrite = lastWrite;
            return;
        }
        // An undelivered version is dropped, so handles skip straight to the newest one.
        if (m_pending)
            std::exchange(m_pending, nullptr)->Release();
        // The file may be back at the time of the delivered version. With times 10, 20, 10 and no
        // Run in between, the version of 20 is dropped above and nothing new is read, as the
        // document of 10 is still current.
        if (lastWrite == m_current->lastWrite)
            return;
        if (CStsDocument* document = Read(false)) {
            document->lastWrite = lastWrite;
            // Installing it is left to Run, which swaps documents and delivers them in one task
            // and so keeps their order.
            m_pending = document;
            StsTaskSchedule(this, 0, true);
        }
    }

    char16_t m_name[STS_MONITOR_NAME_CHARS] = {};
    char16_t m_path[ENV_MAX_PATH] = {};
    unsigned m_kind = STS_FILE_KIND_OTHER;
    // Guards the documents, m_lastSeen, both lists and the delivery marks; it is open while a
    // notify runs.
    CCriticalSection m_lock;
    CStsDocument* m_current = nullptr;
    CStsDocument* m_pending = nullptr;
    FileTime m_lastSeen = 0;
    CStsPollTask m_poll;
    TList<CStsWatch> m_have{MONITOR_WATCH_LINK};
    TList<CStsWatch> m_waiting{MONITOR_WATCH_LINK};
    const CStsWatch* m_delivering = nullptr;
    uint64_t m_deliveringThread = 0;
};

namespace {

int32_t CStsPollTask::Run() {
    m_monitor->Poll();
    // The returned interval asks the timer for the next run.
    return STS_MONITOR_POLL_MS;
}

// The link sits at a fixed place of an object with a virtual table: offsetof
// works for it, which the compiler only warns about.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr int MONITOR_HASH_LINK = static_cast<int>(offsetof(CStsMonitor, m_hashLink));
#pragma GCC diagnostic pop

using CStsMonitorHash = THash<CStsMonitor, const char16_t*, THashKeyI<const char16_t*>>;

constinit CCriticalSection s_monitorLock;
constinit CStsMonitorHash s_monitors;

CStsMonitor* MonitorFind(const char16_t* fileName) {
    CCriticalSectionScope scope(s_monitorLock);
    // The table has no slots until the first StsMonitorAdd sets it up, so it is not searched
    // before then.
    return s_monitors.SlotCount() ? s_monitors.Find(fileName) : nullptr;
}

}  // namespace

CStsWatch* StsMonitorAdd(const char16_t* fileName, IStsMonitorNotify* notify) {
    ASSERTMSG(!StsAppStopping(), "!StsAppStopping()");
    ASSERT(notify);
    CStsMonitor* monitor;
    {
        CCriticalSectionScope scope(s_monitorLock);
        if (!s_monitors.SlotCount())
            s_monitors.Setup(16, MONITOR_HASH_LINK);
        monitor = s_monitors.Find(fileName);
        if (!monitor) {
            monitor = MemNew<CStsMonitor>(MemCategoryGetNetworking(), fileName);
            // Started under the registry lock, so a second caller for the same name waits and then
            // finds a monitor that already has its first document.
            monitor->Start();
            s_monitors.Add(monitor);
        }
    }
    ASSERTMSG(!monitor->HasNotify(notify), "monitor->m_notify != notify");
    CStsDocument* document = monitor->GetCurrent();
    MonitorDeliver(document, notify);
    // The document just delivered goes along, so that a change between the two calls is noticed;
    // the reference must last until AddWatch has compared it.
    CStsWatch* watch = monitor->AddWatch(notify, document);
    document->Release();
    return watch;
}

void StsWatchClose(CStsWatch* watch) {
    if (watch)
        watch->monitor->CloseWatch(watch);
}

void StsMonitorNotifyAgain(const char16_t* fileName) {
    if (CStsMonitor* monitor = MonitorFind(fileName))
        monitor->NotifyAgain();
}

void StsWatchNotifyAgain(CStsWatch* watch) {
    if (watch)
        watch->monitor->NotifyAgain(watch);
}

void StsMonitorCloseAll() {
    for (;;) {
        CStsMonitor* monitor;
        {
            CCriticalSectionScope scope(s_monitorLock);
            monitor = s_monitors.Head();
            if (!monitor)
                return;
            // Taken out of the registry first, so lookups no longer find it, and the registry lock
            // is free while the notifies hear OnWatchClosed.
            s_monitors.Remove(monitor);
        }
        monitor->CloseAllWatches();
        MemDelete(monitor);
    }
}

void StsMonitorPollAll() {
    if (!StsAppWithServerConfig())
        return;
    CCriticalSectionScope scope(s_monitorLock);
    // Holding the registry lock here is possible because Poll just reads and schedules; the
    // notifies are called later by each monitor's own task.
    for (CStsMonitor* monitor = s_monitors.Head(); monitor; monitor = s_monitors.Next(monitor))
        monitor->Poll();
}

unsigned StsMonitorGetCount() {
    CCriticalSectionScope scope(s_monitorLock);
    return s_monitors.Count();
}
