#pragma once
// The common part of the launch's content tasks: a thread that runs the
// task once, then settles the final state; state, result and the cancel
// flag are atomic words, and the progress block is copied under the task's
// lock. Included by the task sources only.

#include <atomic>

#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Sync.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/Time.h"
#include "Services/Asset/Downloader/AssetDownloader.h"
#include "Services/Asset/Http/AssetHttpRequest.h"
#include "Vara/Main/Launch/LaunchTask.h"

constexpr uint32_t TASK_RESULT_NOT_STARTED = 1;
constexpr uint32_t TASK_RESULT_BAD_DATA = 3;
constexpr uint32_t TASK_RETRY_MS = 1000;
// A query's retries wait one step more each time, up to this many steps.
constexpr uint32_t TASK_RETRY_STEPS = 10;
constexpr uint32_t TASK_POLL_MS = 10;

// The common part of every content task over the interface it answers to.
template <class TInterface>
class TContentTask : public TInterface {
public:
    ~TContentTask() override { StopThread(); }
    void Cancel() override { m_cancel.store(true, std::memory_order_release); }
    ApPatcherState GetState() override { return static_cast<ApPatcherState>(m_state.load(std::memory_order_acquire)); }
    uint32_t GetResult() override { return m_result.load(std::memory_order_acquire); }
    void GetProgress(ApProgress* progress) override {
        CCriticalSectionScope scope(m_lock);
        *progress = m_progress;
    }

protected:
    // Starts the thread that runs Run once, then settles the final state.
    void StartThread(const char16_t* name) {
        if (!ThreadCreate(ThreadMain, this, name, &m_thread)) {
            LogPrintf(LOG_ERROR, u"Could not start the thread %s.", name);
            Fail(TASK_RESULT_NOT_STARTED);
            m_state.store(AP_STATE_FAILED, std::memory_order_release);
        }
    }
    virtual void Run() = 0;
    // Every task's destructor stops the thread before its own fields go.
    void StopThread() {
        m_cancel.store(true, std::memory_order_release);
        if (m_thread) {
            m_thread->StopAndWait();
            m_thread->Release();
            m_thread = nullptr;
        }
    }

    bool Cancelled() const { return m_cancel.load(std::memory_order_acquire); }
    void SetState(ApPatcherState state) { m_state.store(state, std::memory_order_release); }
    void Fail(uint32_t result) {
        m_result.store(result, std::memory_order_release);
        m_failed.store(true, std::memory_order_release);
    }
    bool Failed() const { return m_failed.load(std::memory_order_acquire); }
    void SetProgress(const ApProgress& progress) {
        CCriticalSectionScope scope(m_lock);
        m_progress = progress;
    }

    // Waits for a download batch; false on cancel or failure (stored).
    bool WaitBatch(IDownloadBatch* batch) {
        for (;;) {
            DownloadProgress p;
            batch->GetProgress(&p);
            SetProgress({p.bytesReceived, p.filesTotal - p.filesDone, 0});
            if (batch->IsComplete())
                return true;
            if (batch->IsFailed() || Cancelled()) {
                if (batch->IsFailed() && !Cancelled())
                    Fail(batch->GetError());
                AssetDownloaderRemoveBatch(batch);
                return false;
            }
            ThreadSleep(TASK_POLL_MS);
        }
    }

    // Waits for a content-server request, retrying a failed one every
    // second for as long as the task runs. Null on cancel; else a finished
    // request the caller releases.
    template <class TStart>
    IAssetDownload* WaitQuery(const char* what, TStart start) {
        uint32_t retries = 0;
        for (;;) {
            IAssetDownload* started = nullptr;
            start(&started);
            TRef<IAssetDownload> request = TRef<IAssetDownload>::Adopt(started);
            while (request && !request->IsComplete() && !request->IsFailed() && !Cancelled()) {
                SetProgress({request->GetBytesReceived(), 0, 0});
                ThreadSleep(TASK_POLL_MS);
            }
            if (!request || Cancelled()) {
                if (request)
                    request->Cancel();
                return nullptr;
            }
            if (request->IsComplete())
                return request.Detach();
            StsError error;
            request->GetError(&error);
            LogPrintfA(LOG_ERROR, "%s [error: %u:%u:%u:%u]", what, error.code, error.server, error.module, error.line);
            request.Reset();
            // Each retry waits a step longer, as the downloader's do.
            if (retries < TASK_RETRY_STEPS)
                ++retries;
            const uint32_t waitMs = retries * TASK_RETRY_MS;
            AssetHttpNoteRetry(waitMs);
            for (const uint32_t start = TimeGetMs(); TimeGetMs() - start < waitMs && !Cancelled();)
                ThreadSleep(TASK_POLL_MS);
            if (AssetHttpIsFailed())
                AssetHttpReset();
        }
    }

private:
    static unsigned ThreadMain(IThread*, void* argument) {
        auto* task = static_cast<TContentTask*>(argument);
        task->SetState(AP_STATE_WORKING);
        task->Run();
        const ApPatcherState final =
            task->Cancelled() ? AP_STATE_CANCELLED : task->Failed() ? AP_STATE_FAILED : AP_STATE_SUCCEEDED;
        task->SetState(final);
        return 0;
    }

    std::atomic<uint32_t> m_state{AP_STATE_NEW};
    std::atomic<uint32_t> m_result{AP_RESULT_NO_ERROR};
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_failed{false};
    CCriticalSection m_lock;
    ApProgress m_progress = {};
    CThread* m_thread = nullptr;
};

ApPatcher* LaunchContentCreateAnalyzer(const char16_t* folder, bool full);
ApPatcher* LaunchContentCreateVerifier(const char16_t* logPath, bool repair);
