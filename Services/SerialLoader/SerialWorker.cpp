// The serial worker's threads and queues.

#include "Services/SerialLoader/SerialWorker.h"

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Thread.h"

namespace {

// Constant-initialized, so it is ready before any constructor that runs at startup could ask for
// it.
constinit CSerialWorker s_serialLoader;

}  // namespace

CSerialWorker* SerialLoaderGet() { return &s_serialLoader; }

void SerialLoaderInitialize() { s_serialLoader.Initialize(u"SerialLoader", 1); }

void SerialLoaderShutdown() { s_serialLoader.Shutdown(); }

bool CSerialWorker::IsInitialized() {
    CCriticalSectionScope lock(m_lock);
    return m_threads.Count() != 0;
}

// The lock is held until every thread is in the array. A thread that wakes early waits for it in
// Run before looking at the lists.
void CSerialWorker::Initialize(const char16_t* baseName, unsigned count) {
    CCriticalSectionScope lock(m_lock);
    if (m_threads.Count())
        return;
    // A base name of 61 characters, a two-digit index and the terminator fill the 64 exactly.
    ASSERTMSG(StrLen(baseName) < SERIAL_NAME_CHARS - 2, "StrLen(threadName) < arrsize(nameBuffer) - 2");
    for (unsigned i = 0; i < count; ++i) {
        char16_t name[SERIAL_NAME_CHARS];
        StrPrintf(name, SERIAL_NAME_CHARS, u"%s%u", baseName, i);
        CThread* thread = nullptr;
        const bool created = ThreadCreate(ThreadProc, this, name, &thread);
        ASSERT(created && thread);
        m_threads.Add(thread);
    }
}

void CSerialWorker::Add(SerialWorkItem* item, unsigned listIndex) {
    CCriticalSectionScope lock(m_lock);
    ASSERTFMT(m_threads.Count(), "CSerialWorker::Initialize was not called.");
    ASSERTMSG(item, "node != existingNode");
    ASSERT(listIndex < SERIAL_WORK_LISTS);
    m_workLists[listIndex].InsertTail(item);
    // While paused nobody is woken; the item waits in its list for the wake that the last Resume
    // sends.
    if (!m_pauseRef)
        for (CThread* thread : m_threads)
            thread->Wake();
}

// False also covers an item a thread has already taken, since TakeNext unlinks it before it runs.
// It may be running at that moment, so false alone does not mean the item can be freed.
bool CSerialWorker::Remove(SerialWorkItem* item) {
    CCriticalSectionScope lock(m_lock);
    if (!item->link.IsLinked())
        return false;
    item->link.Unlink();
    return true;
}

// Pauses nest, and an item already running is not waited for.
void CSerialWorker::Pause() {
    CCriticalSectionScope lock(m_lock);
    ++m_pauseRef;
}

void CSerialWorker::Resume() {
    CCriticalSectionScope lock(m_lock);
    ASSERTMSG(m_pauseRef, "m_pauseRef");
    // After two Pauses the first Resume leaves the count at 1 and wakes nobody; the second starts
    // work again.
    if (--m_pauseRef == 0)
        for (CThread* thread : m_threads)
            thread->Wake();
}

void CSerialWorker::Shutdown() {
    TArray<CThread*> threads;
    {
        CCriticalSectionScope lock(m_lock);
        // The threads are taken out under the lock but waited for without it: Run needs the lock
        // again after each item, so waiting while holding it would deadlock.
        threads = static_cast<TArray<CThread*>&&>(m_threads);
    }
    for (CThread* thread : threads) {
        thread->StopAndWait();
        thread->Release();
    }
    // Work queued as the program ends (a load asked for as the player quits)
    // never runs; it stays queued, so its owner can still take it back.
    CCriticalSectionScope lock(m_lock);
    unsigned left = 0;
    for (auto& list : m_workLists)
        for (SerialWorkItem* item = list.Head(); item; item = list.Next(item))
            ++left;
    if (left)
        LogPrintf(LOG_ERROR, u"Serial loader: %u queued operations never ran", left);
}

// The caller holds m_lock. Each call starts again from list 0, which is what lets a newly added
// urgent item go ahead of older ones.
SerialWorkItem* CSerialWorker::TakeNext() {
    if (m_pauseRef)
        return nullptr;
    for (auto& list : m_workLists) {
        if (SerialWorkItem* item = list.Head()) {
            list.Unlink(item);
            return item;
        }
    }
    return nullptr;
}

void CSerialWorker::Run(IThread* thread) {
    while (thread->Sleep(SYNC_WAIT_INFINITE) != THREAD_SLEEP_STOP) {
        m_lock.Enter();
        // One wake can stand for several added items, so the thread keeps taking until the lists
        // are empty or the worker is paused.
        while (SerialWorkItem* item = TakeNext()) {
            // Gives up the lock for the call and takes it back at the end of the loop body, before
            // the next TakeNext. The item is not touched after func returns, so func may free the
            // object holding it.
            CCriticalSectionUnscope unlocked(m_lock);
            item->func(item->param);
        }
        m_lock.Leave();
    }
}

unsigned CSerialWorker::ThreadProc(IThread* thread, void* argument) {
    static_cast<CSerialWorker*>(argument)->Run(thread);
    return 0;
}
