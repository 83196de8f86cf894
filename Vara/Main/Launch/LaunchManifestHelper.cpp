/*
 * Lets client code ask for a manifest by name and follow its preparation without meeting the
 * threads that do the work. The preparer's reports are queued under a lock; MhProcessFrame, run by
 * the frame event, empties each live helper's queue and tells the listeners. Releasing a helper
 * only marks it and MhProcessFrame deletes it later, so it does not vanish under a listener that
 * is being called. The shared list is made with the first helper and goes with the last, together
 * with the two event handlers.
 */
#include "Vara/Main/Launch/LaunchManifestHelper.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Event/Evt.h"
#include "Services/Asset/MultiArchive/MultiManifest.h"
#include "Services/TagList/TagList.h"

namespace {

constexpr unsigned HELPER_NAME_CHARS = 256;
constexpr unsigned HELPER_DEFAULT_PRIORITY = 4;

enum HelperFlag : uint32_t {
    HELPER_PREPARE_WAITING = 0x1,
    HELPER_READY = 0x2,
    HELPER_RELEASED = 0x4,
    // Set once patching was requested, so that Release knows there is a request to stop.
    HELPER_STARTED = 0x8,
};

enum HelperReport : uint32_t { REPORT_READY = 0, REPORT_PROGRESS = 1, REPORT_FAILED = 2 };

// One queued report; value and total are filled for progress and are zero for the other two types.
struct HelperEntry {
    uint32_t type;
    uint32_t value;
    uint32_t total;
};

class CHelper;
// The live helpers; touched on the client thread only.
constinit TArray<CHelper*>* s_helpers = nullptr;

void MhOnFrame(EvtArgs&, const void*) { MhProcessFrame(); }
void MhOnShutdown(EvtArgs&, const void*) { MhShutdown(); }

class CHelper final : public CManifestHelper, public IManifestPreparerNotify {
public:
    explicit CHelper(CManifestPreparer* preparer) : m_preparer(preparer) {
        // Listens before it looks at the state, so a preparer that finishes in between is still
        // reported.
        m_preparer->AddListener(this);
        if (m_preparer->IsInitialized() && m_preparer->GetState() == MOUNT_STATE_PATCHED)
            m_flags |= HELPER_READY;
    }

    // The flag is set before the listeners hear, so a second release from inside OnReleased
    // returns at once.
    void Release() override {
        if (m_flags & HELPER_RELEASED)
            return;
        if (m_flags & HELPER_STARTED)
            m_preparer->StopPatching(m_priority);
        m_flags |= HELPER_RELEASED;
        Notify(&IManifestHelperNotify::OnReleased);
    }
    uint32_t GetProgressValue() override {
        DownloadProgress progress;
        m_preparer->GetProgress(&progress);
        return progress.filesDone;
    }
    uint32_t GetProgressTotal() override {
        DownloadProgress progress;
        m_preparer->GetProgress(&progress);
        return progress.filesTotal;
    }
    bool IsInitialized() override { return m_preparer->IsInitialized(); }
    bool IsPrepared() override { return m_preparer->GetState() == MOUNT_STATE_PATCHED; }
    void AddListener(IManifestHelperNotify* listener) override {
        if (m_listeners.IsRegistered(listener))
            return;
        m_listeners.Add(listener);
        // The flag follows the delivered report, not the preparer: a listener added after the
        // finish but before the next frame is told by Frame instead.
        if (m_flags & HELPER_READY)
            listener->OnReady(this);
    }
    void RemoveListener(IManifestHelperNotify* listener) override { m_listeners.Remove(listener); }
    void Prepare(unsigned priority) override {
        m_priority = priority;
        if (!m_preparer->IsInitialized()) {
            // Frame sees this flag and calls Prepare again with the stored priority once the
            // preparer is initialised.
            m_flags |= HELPER_PREPARE_WAITING;
            return;
        }
        m_flags &= ~HELPER_PREPARE_WAITING;
        if (IsPrepared() || (m_flags & HELPER_STARTED))
            return;
        m_flags |= HELPER_STARTED;
        m_preparer->RequestPatching(priority);
    }

    // The preparer's reports (asset threads).
    void OnInitialized(CManifestPreparer*) override {}
    void OnProgress(CManifestPreparer*, uint32_t processed, uint32_t total) override {
        Queue({REPORT_PROGRESS, processed, total});
    }
    // One call covers both outcomes; the preparer's state at this moment decides which report is
    // queued.
    void OnFinished(CManifestPreparer* preparer) override {
        Queue({preparer->GetState() == MOUNT_STATE_PATCHED ? REPORT_READY : REPORT_FAILED, 0, 0});
    }

    bool IsReleased() const { return m_flags & HELPER_RELEASED; }

    void Frame() {
        if ((m_flags & HELPER_PREPARE_WAITING) && m_preparer->IsInitialized())
            Prepare(m_priority);
        // The queue is taken over in one step and delivered outside the lock, so asset threads
        // need not wait for listeners to finish before they can queue more.
        TArray<HelperEntry> entries;
        {
            CCriticalSectionScope scope(m_lock);
            entries = m_queue;
            m_queue.Clear();
        }
        for (const HelperEntry& entry : entries) {
            switch (entry.type) {
            case REPORT_READY:
                m_flags |= HELPER_READY;
                Notify(&IManifestHelperNotify::OnReady);
                break;
            case REPORT_PROGRESS: {
                CManifestHelper* self = this;
                m_listeners.Notify(&IManifestHelperNotify::OnProgress, self, entry.value, entry.total);
                break;
            }
            case REPORT_FAILED: Notify(&IManifestHelperNotify::OnFailed); break;
            default: ASSERT_NO_VALID_CASE(entry.type);
            }
        }
    }

private:
    friend struct ::MemAccess;
    ~CHelper() override {
        // Reports write into this object, so it leaves the preparer's listeners before it gives up
        // the preparer.
        m_preparer->RemoveListener(this);
        m_preparer->Release();
        if (!(m_flags & HELPER_RELEASED))
            Notify(&IManifestHelperNotify::OnReleased);
        // The listener list reports listeners left behind as it goes.
    }

    void Queue(const HelperEntry& entry) {
        CCriticalSectionScope scope(m_lock);
        m_queue.Add(entry);
    }
    // A listener may remove itself while it is told.
    void Notify(void (IManifestHelperNotify::*call)(CManifestHelper*)) {
        CManifestHelper* self = this;
        m_listeners.Notify(call, self);
    }

    CManifestPreparer* m_preparer;
    CCriticalSection m_lock;
    TArray<HelperEntry> m_queue;
    TTagList<IManifestHelperNotify> m_listeners;
    uint32_t m_flags = 0;
    unsigned m_priority = HELPER_DEFAULT_PRIORITY;
};

}  // namespace

CManifestHelper* MhHelperCreate(const char16_t* name) {
    const uint32_t id = ManifestFindByName(name);
    if (!id) {
        LogPrintf(LOG_ERROR, u"No manifest is named '%s'.", name);
        return nullptr;
    }
    CManifestPreparer* preparer = ManifestGetPreparer(id);
    ASSERTMSG(preparer, "m_preparer != NULL");
    if (!preparer)
        return nullptr;
    // The shared list owns the helper; the caller ends it with Release and must not delete it.
    CHelper* helper = MemNew<CHelper>(MemCategoryGetVara(), preparer);
    if (!s_helpers)
        s_helpers = MemNew<TArray<CHelper*>>(MemCategoryGetVara());
    s_helpers->Add(helper);
    if (s_helpers->Count() == 1) {
        EvtRegisterHandler(EVENT_FRAME_BEGIN, MhOnFrame, 0);
        EvtRegisterHandler(EVENT_QUIT, MhOnShutdown, -1);
    }
    return helper;
}

CManifestHelper* MhHelperCreateForMap(const char16_t* mapName) {
    char16_t name[HELPER_NAME_CHARS];
    StrPrintf(name, HELPER_NAME_CHARS, u"Map%s", mapName);
    return MhHelperCreate(name);
}

void MhProcessFrame() {
    if (!s_helpers)
        return;
    // The index moves only past helpers that stay, because a removal puts another one at i. The
    // count is read anew each round, so a helper that a listener creates during the pass is served
    // in the same pass.
    for (unsigned i = 0; i < s_helpers->Count();) {
        CHelper* helper = (*s_helpers)[i];
        if (helper->IsReleased()) {
            s_helpers->RemoveAt(i);
            MemDelete(helper);
            continue;
        }
        helper->Frame();
        ++i;
    }
    if (!s_helpers->Count()) {
        EvtUnregisterHandler(EVENT_FRAME_BEGIN, MhOnFrame);
        EvtUnregisterHandler(EVENT_QUIT, MhOnShutdown);
        MemDelete(s_helpers);
        s_helpers = nullptr;
    }
}

void MhShutdown() {
    if (!s_helpers)
        return;
    // Release only marks the helpers; the pass below then destroys them, which also drops the list
    // and the event handlers.
    for (unsigned i = 0; i < s_helpers->Count(); ++i)
        (*s_helpers)[i]->Release();
    MhProcessFrame();
}

unsigned MhGetHelperCount() { return s_helpers ? s_helpers->Count() : 0; }
