// The support library's threads and events over pthreads.

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <new>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Core/include/CoreThread.h"

// Wraps the platform's event and pthreads in start, signal and join calls. Create rebuilds the
// event in place to choose its reset mode, so no thread may be using it then. A started thread
// publishes its index and id, then signals that it is running before it enters the callable.
void CoreEvent::Create(bool autoReset) {
    m_event.~CEvent();
    new (&m_event) CEvent(false, autoReset);
}

void CoreEvent::Signal() { m_event.Set(); }

void CoreEvent::Reset() { m_event.Reset(); }

// Any negative time waits without limit.
bool CoreEvent::Wait(int milliseconds) {
    return m_event.WaitTimeout(milliseconds < 0 ? SYNC_WAIT_INFINITE : static_cast<uint32_t>(milliseconds), false);
}

void* CoreThread::Run(void* self) {
    CoreThread* thread = static_cast<CoreThread*>(self);
    void* signalStack = ErrorSignalStackInstall();
    CoreThreadTraceBegin();
    // The index and id are stored before m_running is set, so both are readable once Start returns
    // true.
    AtomicStoreRelease(&thread->m_index, CoreThreadGetIndex());
    AtomicStoreRelease(&thread->m_id, static_cast<int64_t>(syscall(SYS_gettid)));
    // Debuggers read the kernel's name of the thread.
    if (thread->m_name[0])
        pthread_setname_np(pthread_self(), thread->m_name);
    thread->m_running.Set();
    thread->m_callable(thread->m_context);
    CoreThreadTraceEnd();
    ErrorSignalStackRemove(signalStack);
    return nullptr;
}

bool CoreThread::Start(Callable callable, void* context, size_t stackBytes, const char* name) {
    if (m_started || !callable)
        return false;
    m_callable = callable;
    m_context = context;
    // The name is copied because the new thread reads it from the object.
    StrCopy(m_name, name ? name : "", sizeof(m_name));
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (stackBytes)
        pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_t handle;
    const int error = pthread_create(&handle, &attributes, &CoreThread::Run, this);
    pthread_attr_destroy(&attributes);
    if (error)
        return false;
    m_handle = static_cast<uintptr_t>(handle);
    m_started = true;
    // The id is known once the thread runs.
    m_running.Wait(false);
    return true;
}

// Returns at once when no thread is started, so a second Join does nothing.
void CoreThread::Join() {
    if (!m_started)
        return;
    pthread_join(static_cast<pthread_t>(m_handle), nullptr);
    m_started = false;
}
