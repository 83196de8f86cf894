/*
 * Feeds calls from other threads to one worker thread through a linked queue, and keeps
 * process-wide counts and timings of them. Start returns once Main has published its thread id.
 * After that Call links a job from its own stack and waits for the job's event, while a posted job
 * reaches Enqueue with no event. Main takes jobs from the head under the same lock that guards the
 * tail. Stop raises a flag that Main obeys only when it finds the queue empty.
 */
#include "Engine/Gr/D3d9/Gl/GlThread.h"

#include <SDL2/SDL.h>

#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/Time.h"

namespace {

std::atomic<uint64_t> s_waitCalls{0}, s_creatorCalls{0}, s_postedCalls{0}, s_callerCalls{0};
std::atomic<int64_t> s_waitTicks{0}, s_creatorTicks{0}, s_runTicks{0}, s_callerTicks{0};

}  // namespace

// Each counter is read on its own, so a snapshot taken while calls run can include a call in a
// count before its ticks have been added.
GlThreadWaits GlThreadGetWaits() {
    return {s_waitCalls.load(std::memory_order_relaxed), s_creatorCalls.load(std::memory_order_relaxed),
            s_waitTicks.load(std::memory_order_relaxed), s_creatorTicks.load(std::memory_order_relaxed),
            s_postedCalls.load(std::memory_order_relaxed), s_runTicks.load(std::memory_order_relaxed),
            s_callerCalls.load(std::memory_order_relaxed), s_callerTicks.load(std::memory_order_relaxed)};
}

CGlThread::~CGlThread() { Stop(); }

bool CGlThread::Start(const char16_t* name) {
    if (m_thread)
        return true;
    m_stop = false;
    m_creatorId = ThreadGetCurrentId();
    if (!ThreadCreate(&CGlThread::Main, this, name, &m_thread))
        return false;
    // Main stores its id before it sets this event, so OnThread already gives the right answer
    // when Start returns.
    m_started.Wait(false);
    return true;
}

void CGlThread::StartOnCaller() {
    if (m_thread)
        return;
    m_onCaller = true;
    m_creatorId = ThreadGetCurrentId();
}

void CGlThread::Stop() {
    if (!m_thread)
        return;
    {
        CCriticalSectionScope scope(m_lock);
        m_stop = true;
    }
    m_wake.Set();
    m_thread->StopAndWait();
    m_thread->Release();
    m_thread = nullptr;
    m_threadId.store(0, std::memory_order_release);
}

bool CGlThread::OnThread() const {
    const uint64_t id = m_threadId.load(std::memory_order_acquire);
    return id && ThreadGetCurrentId() == id;
}

// Links the caller's job itself, not a copy, so the job must stay alive until it has run.
void CGlThread::Enqueue(Job* job, bool posted) {
    {
        CCriticalSectionScope scope(m_lock);
        if (m_tail)
            m_tail->next = job;
        else
            m_head = job;
        m_tail = job;
    }
    if (posted)
        s_postedCalls.fetch_add(1, std::memory_order_relaxed);
    m_wake.Set();
}

void CGlThread::Call(void (*proc)(void*), void* argument) {
    if (m_onCaller) {
        const int64_t start = TimeGetPerfCounter();
        proc(argument);
        s_callerCalls.fetch_add(1, std::memory_order_relaxed);
        s_callerTicks.fetch_add(TimeGetPerfCounter() - start, std::memory_order_relaxed);
        return;
    }
    // Waiting here on the GL thread would never end: only that thread could run the job and set
    // its event.
    if (!m_thread || OnThread()) {
        proc(argument);
        return;
    }
    const int64_t start = TimeGetPerfCounter();
    CEvent done{false, false};
    // The job and its event can live on this stack frame because the wait below holds the frame
    // until Main sets the event.
    Job job;
    job.proc = proc;
    job.argument = argument;
    job.done = &done;
    Enqueue(&job, false);
    done.Wait(false);
    const int64_t waited = TimeGetPerfCounter() - start;
    s_waitCalls.fetch_add(1, std::memory_order_relaxed);
    s_waitTicks.fetch_add(waited, std::memory_order_relaxed);
    if (ThreadGetCurrentId() == m_creatorId) {
        s_creatorCalls.fetch_add(1, std::memory_order_relaxed);
        s_creatorTicks.fetch_add(waited, std::memory_order_relaxed);
    }
}

unsigned CGlThread::Main(IThread*, void* argument) {
    CGlThread* self = static_cast<CGlThread*>(argument);
    self->m_threadId.store(ThreadGetCurrentId(), std::memory_order_release);
    self->m_started.Set();
    for (;;) {
        Job* job;
        bool stop;
        {
            CCriticalSectionScope scope(self->m_lock);
            job = self->m_head;
            if (job) {
                self->m_head = job->next;
                // With the tail left on the removed job, the next Enqueue would link behind it and
                // leave the head null.
                if (!self->m_head)
                    self->m_tail = nullptr;
            }
            stop = self->m_stop;
        }
        if (job) {
            // A posted job frees itself as it runs: its event (a waited
            // one's) is read first.
            CEvent* done = job->done;
            const int64_t start = TimeGetPerfCounter();
            job->proc(job->argument);
            s_runTicks.fetch_add(TimeGetPerfCounter() - start, std::memory_order_relaxed);
            if (done)
                done->Set();
            // Going round again before looking at stop drains the queue, so jobs queued before
            // Stop still run.
            continue;
        }
        if (stop) {
            // A window's context makes SDL keep a block for this thread (its
            // current context and error text), which SDL frees only for the
            // threads it started itself.
            SDL_TLSCleanup();
            return 0;
        }
        self->m_wake.Wait(false);
    }
}
